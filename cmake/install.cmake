# What `cmake --install` puts under the prefix, and the Debian package made of
# it by CPack (`cmake --build BUILD --target package`).
#
# The library is installed as tskfuzzy (libtsk belongs to The Sleuth Kit):
# shared and static, each holding the system's code and the substitute MEX host
# that the FIS bridge calls, so that a program needs nothing else. Its headers
# go under include/tskfuzzy, which is the include directory that the CMake
# package (TskFuzzy::tskfuzzy, TskFuzzy::tskfuzzy_static) and the pkg-config
# file (tskfuzzy) give: sources include "algorithms/utilities.h" as in this tree.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TSK_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/tskfuzzy)
set(TSK_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/TskFuzzy)
# The MEX files' folder, which MATLAB users add to the path, is the same under
# every prefix, whichever folder the libraries go to (lib/x86_64-linux-gnu in
# the Debian package, lib64 elsewhere).
set(TSK_INSTALL_MEXDIR lib/tskfuzzy/matlab)

get_target_property(host_dir tsk_host SOURCE_DIR)
get_target_property(host_sources tsk_host SOURCES)
list(TRANSFORM host_sources PREPEND ${host_dir}/ REGEX "^[^/]")

foreach(kind SHARED STATIC)
  if(kind STREQUAL SHARED)
    set(target tskfuzzy)
  else()
    set(target tskfuzzy_static)
  endif()
  # The evaluation plan without SLEEF, so that the library needs only the C++
  # runtime and threads (its fast mode then computes exactly).
  add_library(${target} ${kind} $<TARGET_OBJECTS:tsk_objects> $<TARGET_OBJECTS:tsk_api_objects>
                                $<TARGET_OBJECTS:tsk_plan_exact_objects>
                                $<TARGET_OBJECTS:tsk_fit_objects>
                                $<TARGET_OBJECTS:tsk_simulation_objects>
                                $<TARGET_OBJECTS:tsk_fis_builtins> ${host_sources})
  target_link_libraries(${target} PRIVATE Threads::Threads)
  target_include_directories(${target} PRIVATE ${host_dir}/include)
  target_include_directories(${target} INTERFACE $<INSTALL_INTERFACE:${TSK_INSTALL_INCLUDEDIR}>)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME tskfuzzy EXPORT_NAME ${target})
endforeach()
set_target_properties(tskfuzzy PROPERTIES VERSION ${PROJECT_VERSION}
                                           SOVERSION ${PROJECT_VERSION_MAJOR})
if(WIN32)
  # The import library of the DLL and the static library would share a name.
  set_target_properties(tskfuzzy_static PROPERTIES OUTPUT_NAME tskfuzzy_static)
endif()

install(TARGETS tskfuzzy tskfuzzy_static EXPORT TskFuzzyTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS tsk_program RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (install/strip, the Debian package) strips the static
# library's debugging sections too, which CMake leaves in archives, and the
# compiler's .comment, with the archive's dates and owners set to zero.
if(CMAKE_STRIP AND NOT WIN32)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug --remove-section=.comment
        --enable-deterministic-archives
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:tskfuzzy_static>\")
    endif()")
endif()

# The public headers, in this tree's layout, and the version header.
foreach(folder api model algorithms matlab)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${folder}/ DESTINATION ${TSK_INSTALL_INCLUDEDIR}/${folder}
          FILES_MATCHING PATTERN "*.h")
endforeach()
install(FILES ${host_dir}/include/mex.h ${PROJECT_BINARY_DIR}/generated/tsk_version.h
        DESTINATION ${TSK_INSTALL_INCLUDEDIR})

# For MATLAB: the MEX files, their help files and the membership functions the
# toolkit calls by type name, in one folder to add to the path.
install(TARGETS subsystem LIBRARY DESTINATION ${TSK_INSTALL_MEXDIR}
                          RUNTIME DESTINATION ${TSK_INSTALL_MEXDIR})
if(TARGET subsistema)
  install(TARGETS subsistema LIBRARY DESTINATION ${TSK_INSTALL_MEXDIR})
endif()
foreach(name tsknormalize ${TSK_FUNCTIONS})
  install(TARGETS ${name} LIBRARY DESTINATION ${TSK_INSTALL_MEXDIR}
                          RUNTIME DESTINATION ${TSK_INSTALL_MEXDIR})
endforeach()
file(GLOB toolbox_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/toolbox/*.m)
list(FILTER toolbox_files EXCLUDE REGEX "/build_subsystem\\.m$")
install(FILES ${toolbox_files} DESTINATION ${TSK_INSTALL_MEXDIR})

set(TSK_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/tskfuzzy)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${TSK_INSTALL_DOCDIR})
file(GLOB example_models CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.fis
                                           ${PROJECT_SOURCE_DIR}/examples/*.txt)
install(FILES ${example_models} ${PROJECT_SOURCE_DIR}/examples/reduce_plant.cpp
        DESTINATION ${CMAKE_INSTALL_DATADIR}/tskfuzzy/examples)

# The CMake package: find_package(TskFuzzy) and TskFuzzy::tskfuzzy.
install(EXPORT TskFuzzyTargets NAMESPACE TskFuzzy:: DESTINATION ${TSK_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TskFuzzyConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TskFuzzyConfig.cmake INSTALL_DESTINATION ${TSK_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/TskFuzzyConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/TskFuzzyConfig.cmake
              ${PROJECT_BINARY_DIR}/TskFuzzyConfigVersion.cmake
        DESTINATION ${TSK_INSTALL_CMAKEDIR})

# The pkg-config file: pkg-config --cflags --libs tskfuzzy. Its prefix is
# found from where the file lies, so that the tree may be installed anywhere.
file(RELATIVE_PATH TSK_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/tskfuzzy.pc.in ${PROJECT_BINARY_DIR}/tskfuzzy.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/tskfuzzy.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

set(CPACK_PACKAGE_CONTACT "tsk-fuzzy maintainers <maintainers@tsk-fuzzy.invalid>")

# What a Debian system expects beside the files: the copyright file (the
# licence in Debian's machine-readable form, made from LICENSE), the changelog
# in Debian's form (made from CHANGELOG.md, which must have a section for this
# version), the manual page tsk(1) (made from what tsk --help and each verb's
# --help print, so that it says what the installed tsk does) and the lintian
# overrides of the package. Elsewhere, LICENSE itself.
if(UNIX AND NOT APPLE AND NOT CMAKE_CROSSCOMPILING)
  set(debian_dir ${PROJECT_BINARY_DIR}/debian)
  set(debian_scripts ${CMAKE_CURRENT_LIST_DIR}/debian)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  string(REGEX MATCH "\nCopyright \\(c\\) ([^\n]+)\n+(.*[^\n])\n*$" found "${license}")
  if(NOT found)
    message(FATAL_ERROR "LICENSE has no line 'Copyright (c) YEAR HOLDER' before the licence text")
  endif()
  set(TSK_COPYRIGHT ${CMAKE_MATCH_1})
  string(REGEX REPLACE "\n\n+" "\n.\n" TSK_LICENSE_TEXT "${CMAKE_MATCH_2}")
  string(REGEX REPLACE "\n" "\n " TSK_LICENSE_TEXT " ${TSK_LICENSE_TEXT}")
  configure_file(${debian_scripts}/copyright.in ${debian_dir}/copyright @ONLY)
  # The postinst does nothing without the Python module (see the package's
  # maintainer scripts below).
  set(TSK_EMPTY_POSTINST "")
  if(NOT TSK_HAVE_PYTHON)
    set(TSK_EMPTY_POSTINST "tskfuzzy: maintainer-script-empty [postinst]")
  endif()
  configure_file(${debian_scripts}/lintian-overrides.in ${debian_dir}/lintian-overrides @ONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

  # The release date of this version, for the manual page.
  string(REPLACE "." "\\." version_re "${PROJECT_VERSION}")
  file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md heading ENCODING UTF-8 REGEX "^## ${version_re} .*[0-9]-[0-9][0-9]$")
  string(REGEX MATCH "[0-9]+-[0-9]+-[0-9]+$" TSK_RELEASE_DATE "${heading}")
  if(NOT TSK_RELEASE_DATE)
    set(TSK_RELEASE_DATE unreleased)  # and the changelog is not made: it says why
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)

  # Each written plain, then compressed as Debian wants it: gzip -9, no name or
  # date inside, so that the same sources give the same package.
  set(write_then_gzip [[out=$1 && shift && "$@" >"$out" && gzip -9nkf "$out"]])
  add_custom_command(OUTPUT ${debian_dir}/changelog.gz
    COMMAND sh -c ${write_then_gzip} sh ${debian_dir}/changelog
            sh ${debian_scripts}/changelog.sh ${PROJECT_SOURCE_DIR}/CHANGELOG.md tskfuzzy
            ${PROJECT_VERSION} ${CPACK_PACKAGE_CONTACT}
    DEPENDS ${debian_scripts}/changelog.sh ${PROJECT_SOURCE_DIR}/CHANGELOG.md
    COMMENT "Writing the Debian changelog" VERBATIM)
  add_custom_command(OUTPUT ${debian_dir}/tsk.1.gz
    COMMAND sh -c ${write_then_gzip} sh ${debian_dir}/tsk.1
            sh ${debian_scripts}/man_page.sh $<TARGET_FILE:tsk_program> ${TSK_RELEASE_DATE}
    DEPENDS ${debian_scripts}/man_page.sh tsk_program
    COMMENT "Writing the manual page tsk(1) from tsk's help" VERBATIM)
  add_custom_target(debian_files ALL DEPENDS ${debian_dir}/changelog.gz ${debian_dir}/tsk.1.gz)

  install(FILES ${debian_dir}/copyright ${debian_dir}/changelog.gz DESTINATION ${TSK_INSTALL_DOCDIR})
  install(FILES ${debian_dir}/tsk.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${debian_dir}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME tskfuzzy)
else()
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${TSK_INSTALL_DOCDIR})
endif()

# A stripped install (the Debian package) also drops the compiler's .comment
# and .note sections from the programs, libraries and MEX files, as Debian's
# own packages do.
if(CMAKE_STRIP AND NOT WIN32)
  set(elf_files ${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:tsk_program>
                ${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:tskfuzzy>)
  foreach(name subsystem subsistema tsknormalize ${TSK_FUNCTIONS})
    if(TARGET ${name})
      list(APPEND elf_files ${TSK_INSTALL_MEXDIR}/$<TARGET_FILE_NAME:${name}>)
    endif()
  endforeach()
  if(TSK_HAVE_PYTHON)
    list(APPEND elf_files ${TSK_PYTHON_INSTALL_DIR}/tskfuzzy/$<TARGET_FILE_NAME:_tskfuzzy>)
  endif()
  list(TRANSFORM elf_files PREPEND "\"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/")
  list(TRANSFORM elf_files APPEND "\"")
  list(JOIN elf_files " " elf_files)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              ${elf_files} RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR \"${CMAKE_STRIP} failed on the installed programs and libraries\")
      endif()
    endif()")
endif()

# The Debian package: the command line, the library, its headers and the rest
# of the installed tree, as one package named tskfuzzy.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tskfuzzy)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Takagi-Sugeno-Kang fuzzy models: command tsk, library, MEX files")
set(tsk_python_text "")
if(TSK_HAVE_PYTHON)
  set(tsk_python_text ",\nand the Python module tskfuzzy")
endif()
set(CPACK_PACKAGE_DESCRIPTION "\
Tools for first-order Takagi-Sugeno-Kang (TSK) fuzzy models: keep chosen
rules of a multi-output model (subsystem), evaluate it, linearize it at an
operating point, list its rules, convert it between FIS and TXT model files
and draw it.

This package holds the command tsk, the library tskfuzzy (shared and static,
with headers, a CMake package and a pkg-config file), the MEX files subsystem
and subsistema with the other MEX functions and m-files for MATLAB${tsk_python_text}.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs, the library and the Python module load, found
# by dpkg-shlibdeps. It warns that it finds no package for the MEX files'
# libmex and libmx, which MATLAB (or Octave) brings.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The shlibs file, for programs built against libtskfuzzy.so.1 (any release of
# this major version will do), and the trigger that runs ldconfig once after
# dpkg has installed or removed the library. The postrm does nothing: without
# it CPack would write one that calls ldconfig. With the Python module, the
# postinst compiles its byte code and the prerm removes it again, as Debian's
# dh-python has its packages do (py3compile, py3clean), so that the
# __pycache__ a root import writes is gone after a purge too.
if(debian_dir)
  file(WRITE ${debian_dir}/control/shlibs
       "libtskfuzzy ${PROJECT_VERSION_MAJOR} tskfuzzy (>= ${PROJECT_VERSION})\n")
  file(WRITE ${debian_dir}/control/triggers "activate-noawait ldconfig\n")
  set(postinst "#!/bin/sh\nset -e\n")
  file(WRITE ${debian_dir}/control/postrm "#!/bin/sh\nset -e\n")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${debian_dir}/control/shlibs ${debian_dir}/control/triggers
      ${debian_dir}/control/postinst ${debian_dir}/control/postrm)
  if(TSK_HAVE_PYTHON)
    string(APPEND postinst "if command -v py3compile >/dev/null 2>&1; then\n"
           "\tpy3compile -p tskfuzzy\nfi\n")
    file(WRITE ${debian_dir}/control/prerm "#!/bin/sh\nset -e\n"
         "if command -v py3clean >/dev/null 2>&1; then\n\tpy3clean -p tskfuzzy\nfi\n")
    list(APPEND CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${debian_dir}/control/prerm)
  endif()
  file(WRITE ${debian_dir}/control/postinst "${postinst}")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
if(TSK_HAVE_PYTHON)
  # The Python module tskfuzzy is built for one Python release.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${TSK_PYTHON_DEPENDS}")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)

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
set(TSK_INSTALL_MEXDIR ${CMAKE_INSTALL_LIBDIR}/tskfuzzy/matlab)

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
  add_library(${target} ${kind} $<TARGET_OBJECTS:tsk_objects>
                                $<TARGET_OBJECTS:tsk_plan_exact_objects> $<TARGET_OBJECTS:tsk_files>
                                ${host_sources})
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
# library's debugging sections too, which CMake leaves in archives.
if(CMAKE_STRIP AND NOT WIN32)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:tskfuzzy_static>\")
    endif()")
endif()

# The public headers, in this tree's layout, and the version header.
foreach(folder model algorithms matlab)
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

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${PROJECT_SOURCE_DIR}/CHANGELOG.md
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tskfuzzy)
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

# The Debian package: the command line, the library, its headers and the rest
# of the installed tree, as one package named tskfuzzy.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tskfuzzy)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "First-order TSK fuzzy models: the tsk command, the library and the MEX function subsystem")
set(CPACK_PACKAGE_DESCRIPTION
    "The command tsk (subsystem, eval, linearize, list, convert, show, plot), the library tskfuzzy (shared and\nstatic, with headers, a CMake package and a pkg-config file) and the MEX files subsystem and\nsubsistema with their m-files.")
set(CPACK_PACKAGE_CONTACT "tsk-fuzzy maintainers <maintainers@tsk-fuzzy.invalid>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# Written out rather than found by dpkg-shlibdeps, which would look for the
# MEX files' libmex and libmx: MATLAB brings those.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
if(TSK_HAVE_CAIRO)
  # tsk plot draws with cairo and finds fonts with fontconfig.
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libcairo2, libfontconfig1")
endif()
if(TSK_HAVE_SLEEF)
  # tsk evaluates through the plan built with SLEEF's vector exp.
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libsleef3")
endif()
if(TSK_HAVE_PYTHON)
  # The Python module tskfuzzy is built for one Python release.
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${TSK_PYTHON_DEPENDS}")
endif()
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)

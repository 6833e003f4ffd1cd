# MEX files: shared libraries that a MEX host loads at run time, named with the
# platform's MEX extension and kept with the host libraries and mexload in
# TSK_MEX_DIR (on Windows a program finds its DLLs beside it).
set(TSK_MEX_DIR ${CMAKE_BINARY_DIR}/mex)
if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    set(TSK_MEX_EXTENSION mexw32)
  else()
    set(TSK_MEX_EXTENSION mexw64)
  endif()
elseif(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(TSK_MEX_EXTENSION mexglx)
else()
  set(TSK_MEX_EXTENSION mexa64)
endif()
set(TSK_MEX_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR})
# What a MEX file may need: the host libraries and the system's C and C++ runtimes.
if(WIN32)
  set(TSK_MEX_IMPORTS_ALLOWED "^(libmex|libmx|KERNEL32|msvcrt)\\.dll$")
  set(TSK_MEX_IMPORTS libmex.dll,libmx.dll)
else()
  set(TSK_MEX_IMPORTS_ALLOWED
      "^(libmex\\.so|libmx\\.so|lib(stdc\\+\\+|m|gcc_s|c|asan|ubsan)\\.so\\.[0-9]+)$")
  set(TSK_MEX_IMPORTS libmex.so,libmx.so)
endif()
# Runtime DLLs the host libraries need (see the toolchain file), copied beside them.
foreach(dll ${TSK_HOST_RUNTIME_DLLS})
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(COPY ${path} DESTINATION ${TSK_MEX_DIR})
endforeach()

# tsk_keep_in_mex_dir(target...): builds the targets into TSK_MEX_DIR.
function(tsk_keep_in_mex_dir)
  set_target_properties(${ARGN} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${TSK_MEX_DIR}
    LIBRARY_OUTPUT_DIRECTORY ${TSK_MEX_DIR})
endfunction()

# tsk_add_mex(name source...): the MEX file NAME.TSK_MEX_EXTENSION, linked
# against the host libraries libmex and libmx, exporting mexFunction alone.
function(tsk_add_mex name)
  add_library(${name} MODULE ${ARGN})
  target_link_libraries(${name} PRIVATE mex mx)
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".${TSK_MEX_EXTENSION}")
  tsk_keep_in_mex_dir(${name})
  if(WIN32)
    target_sources(${name} PRIVATE ${TSK_MEX_SUPPORT_DIR}/mexFunction.def)
  else()
    target_link_options(${name} PRIVATE
      -Wl,--version-script=${TSK_MEX_SUPPORT_DIR}/mexFunction.map -Wl,--no-undefined)
  endif()
endfunction()

# tsk_add_mexload_test(name mex status expected word...): a test that runs
# mexload on the MEX target with the words (calls and their arguments), from
# tests/data, and compares its output with the file EXPECTED (relative to
# tests/data) and its exit status with STATUS.
function(tsk_add_mexload_test name mex status expected)
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DEXPECTED=${PROJECT_SOURCE_DIR}/tests/data/${expected}
            -DSTATUS=${status} "-DEMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
            -P ${TSK_MEX_SUPPORT_DIR}/mexload_compare.cmake
            $<TARGET_FILE:mexload> $<TARGET_FILE:${mex}> ${ARGN})
  set_tests_properties(${name} PROPERTIES WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/tests/data)
endfunction()

# tsk_add_exports_test(name target arg...): a test that checks the exports and
# imports of the shared library TARGET; the arguments are check_exports.cmake's
# definitions (EXPORTS=a,b ONLY=ON NOT_EXPORTED=REGEX IMPORTS=a,b IMPORTS_ALLOWED=REGEX).
function(tsk_add_exports_test name target)
  set(definitions)
  foreach(arg ${ARGN})
    list(APPEND definitions "-D${arg}")
  endforeach()
  if(WIN32)
    set(nm)
  else()
    set(nm ${CMAKE_NM})
  endif()
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:${target}> -DOBJDUMP=${CMAKE_OBJDUMP}
            -DNM=${nm} ${definitions} -P ${TSK_MEX_SUPPORT_DIR}/check_exports.cmake)
endfunction()

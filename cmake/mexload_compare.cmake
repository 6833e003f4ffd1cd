# cmake -DEXPECTED=FILE -DSTATUS=N [-DEMULATOR=PROGRAM] -P mexload_compare.cmake MEXLOAD ARG...
# Runs MEXLOAD with the arguments (through EMULATOR when given) and compares
# its standard output with FILE byte for byte and its exit status with N.
# With TSK_UPDATE_EXPECTED set in the environment, writes the output to FILE instead.
cmake_minimum_required(VERSION 3.16)

set(command ${EMULATOR})
math(EXPR last "${CMAKE_ARGC} - 1")
set(first 0)
foreach(i RANGE 1 ${last})
  if(first)
    string(REPLACE ";" "\\;" arg "${CMAKE_ARGV${i}}")
    list(APPEND command "${arg}")
  elseif(CMAKE_ARGV${i} MATCHES "mexload_compare.cmake$")
    set(first 1)
  endif()
endforeach()

execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
if(DEFINED ENV{TSK_UPDATE_EXPECTED})
  file(WRITE "${EXPECTED}" "${output}")
endif()
file(READ "${EXPECTED}" expected)
if(NOT status STREQUAL STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${STATUS}\nstandard error:\n${errors}")
endif()
if(NOT output STREQUAL expected)
  message(FATAL_ERROR "output differs from ${EXPECTED}\n--- output:\n${output}--- expected:\n${expected}---")
endif()

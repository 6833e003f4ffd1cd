# 32-bit Linux (x86) with the host's multilib g++: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/linux-i686.cmake
# Doubles are computed with SSE2, as on x86-64, so that results agree bit for
# bit with the 64-bit build instead of depending on x87 extended precision.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_C_FLAGS_INIT "-m32 -msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-m32 -msse2 -mfpmath=sse")
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-m32")
endforeach()

# Debian's GoogleTest libraries are built for the host only: build it from its sources.
set(TSK_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build with the target compiler")

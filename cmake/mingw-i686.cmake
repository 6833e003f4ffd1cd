# 32-bit Windows with the i686-w64-mingw32 cross compiler, programs run under wine:
# cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

# The posix thread model: GoogleTest needs std::mutex, which GCC's win32 model lacks.
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# SSE2 doubles as on x86-64. printf and scanf are MinGW's C99-conforming ones
# (g++ selects them by default; stated here so a C runtime's own conventions,
# such as three exponent digits, never leak into printed numbers).
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -D__USE_MINGW_ANSI_STDIO=1")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -D__USE_MINGW_ANSI_STDIO=1")
# Programs and MEX files have GCC's runtimes (libgcc, libstdc++, winpthread)
# linked in, so they import only Windows' own DLLs and the host libraries.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
# The host libraries (libmex, libmx) share libgcc's DLL, which is copied beside
# them with the winpthread DLL it needs: an error raised in libmex then unwinds through the frames of a
# statically linked MEX file (whose start-up code registers its unwind tables
# with that DLL once it is loaded). libstdc++ and winpthread stay linked in
# (-Bstatic for the libraries g++ adds) and are not exported.
set(CMAKE_SHARED_LINKER_FLAGS_INIT
    "-shared-libgcc -Wl,--exclude-libs=libstdc++.a:libpthread.a")
set(CMAKE_CXX_STANDARD_LIBRARIES "-Wl,-Bstatic" CACHE STRING "Libraries linked into every C++ target")
set(TSK_HOST_RUNTIME_DLLS libgcc_s_dw2-1.dll libwinpthread-1.dll)

# CTest and GoogleTest's test discovery run the programs through wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)

set(TSK_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build with the target compiler")

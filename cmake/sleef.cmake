# SLEEF (Debian's libsleef-dev), for the evaluation plan's fast exp: found
# through pkg-config and checked to compile and link for the target, so that
# cross builds without it leave the fast mode out. Sets TSK_HAVE_SLEEF and,
# when found, the imported target tsk_sleef.
option(TSK_USE_SLEEF "Use SLEEF for the evaluation plan's fast exp when it is found" ON)
set(TSK_HAVE_SLEEF OFF)
if(TSK_USE_SLEEF AND NOT CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(SLEEF QUIET IMPORTED_TARGET sleef)
  endif()
  if(SLEEF_FOUND)
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_INCLUDES ${SLEEF_INCLUDE_DIRS})
    set(CMAKE_REQUIRED_LIBRARIES ${SLEEF_LINK_LIBRARIES})
    check_cxx_source_compiles([[
      #include <emmintrin.h>
      #include <sleef.h>
      int main() {
        double out[2];
        _mm_storeu_pd(out, Sleef_expd2_u10(_mm_set1_pd(0.5)));
        return out[0] > 1.0 ? 0 : 1;
      }]] TSK_SLEEF_LINKS)
    unset(CMAKE_REQUIRED_INCLUDES)
    unset(CMAKE_REQUIRED_LIBRARIES)
    if(TSK_SLEEF_LINKS)
      set(TSK_HAVE_SLEEF ON)
      add_library(tsk_sleef INTERFACE IMPORTED)
      target_link_libraries(tsk_sleef INTERFACE PkgConfig::SLEEF)
    endif()
  endif()
endif()
if(TSK_HAVE_SLEEF)
  message(STATUS "SLEEF found: the evaluation plan has its fast exp mode")
else()
  message(STATUS "SLEEF not used: the evaluation plan's fast exp mode computes exactly")
endif()

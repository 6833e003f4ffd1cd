# oneTBB (Debian's libtbb-dev), for the evaluation plan's threads: its
# workers stay from one batch to the next, where threads of our own would be
# started afresh for each batch. Found through its CMake package; builds
# without it (cross builds) start std::threads for each batch, as do the MEX
# files and the installed library, which use the plan built without it. Sets
# TSK_HAVE_TBB.
option(TSK_USE_TBB "Use oneTBB for the evaluation plan's threads when it is found" ON)
set(TSK_HAVE_TBB OFF)
if(TSK_USE_TBB AND NOT CMAKE_CROSSCOMPILING)
  find_package(TBB QUIET CONFIG)
  if(TBB_FOUND AND TARGET TBB::tbb)
    set(TSK_HAVE_TBB ON)
  endif()
endif()
if(TSK_HAVE_TBB)
  message(STATUS "oneTBB found: the evaluation plan's batches run on its workers")
else()
  message(STATUS "oneTBB not used: the evaluation plan's batches start their own threads")
endif()

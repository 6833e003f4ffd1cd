# oneTBB (Debian's libtbb-dev), an option for the evaluation plan's threads:
# its workers stay from one batch to the next, where the plan's own threads
# are started afresh for each batch, which tells on small batches and on a
# busy machine. Off by default: oneTBB ends the process when one of its
# workers cannot start another (a limit on threads or on address space), and
# a tsk run or a Python session must not end that way; the plan's own
# threads start as many as they can and leave the rest of a batch to the
# calling thread. On a quiet machine the two scale alike. The MEX files and
# the installed library never use it. Sets TSK_HAVE_TBB.
option(TSK_USE_TBB "Run the evaluation plan's batches on oneTBB's workers when it is found" OFF)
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

# The problem store, sum bounds, implied bounds, the postsolve stack and
# its undo, rule analysis, compaction, the driver and the component.
list(APPEND LINH_PRESOLVE_SOURCES
  HgLinearSumBounds.cpp
  HgPostsolveMerge.cpp
  HgPostsolveStack.cpp
  HgPostsolveUndo.cpp
  HgPresolve.cpp
  HgPresolveAnalysis.cpp
  HgPresolveDriver.cpp
  HgPresolveImplied.cpp
  HgPresolveShrink.cpp
  PresolveComponent.cpp)
# The driver reads the dispatcher's "global_timer" (the process's stop signal).
list(APPEND LINH_PRESOLVE_DEPS velmar::events)
list(APPEND LINH_PRESOLVE_TEST_SOURCES
  tests/analysis_test.cpp
  tests/compaction_test.cpp
  tests/driver_test.cpp
  tests/implied_test.cpp
  tests/postsolve_test.cpp
  tests/store_test.cpp
  tests/sum_bounds_test.cpp)

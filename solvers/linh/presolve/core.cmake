# The problem store, sum bounds, implied bounds, the postsolve stack and
# its undo, rule analysis, compaction, the driver and the component.
list(APPEND LINH_PRESOLVE_SOURCES
  HgLinearSumBounds.cpp
  HgPostsolveMerge.cpp
  HgPostsolveStack.cpp
  HgPresolve.cpp
  HgPresolveAnalysis.cpp
  HgPresolveImplied.cpp)

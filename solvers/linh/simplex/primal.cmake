# The primal simplex, the simplex analysis record with its clocks, progress
# reports and statistics.
list(APPEND LINH_SIMPLEX_SOURCES
  HgSimplexAnalysis.cpp)

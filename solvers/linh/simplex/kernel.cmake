# The simplex kernel SimplexDataK and its numerical linear algebra layer.
list(APPEND LINH_SIMPLEX_SOURCES
  HgSimplexNla.cpp
  HgSimplexNlaDebug.cpp
  HgSpx.cpp
  HgSpxFactor.cpp
  HgSpxCostBound.cpp
  HgSpxWeight.cpp
  HgSpxBadBasis.cpp
  HgSpxDualize.cpp
  HgSpxDebug.cpp)
list(APPEND LINH_SIMPLEX_DEPS velmar::events)
list(APPEND LINH_SIMPLEX_TEST_SOURCES
  tests/nla_test.cpp
  tests/kernel_test.cpp
  tests/kernel_solve_test.cpp)

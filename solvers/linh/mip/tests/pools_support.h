#pragma once
// Names shared by the tests of the pools, conflict analysis and reduced-cost
// fixing: the solver-data fixture and short names for model data.
#include "solvers/linh/mip/tests/mip_fixture.h"

namespace linh::pools_testing {

using testing::MipFixture;
using testing::TinyMip;
using testing::tinyMip;

using testing::kCont;
using testing::kInf;
using testing::kInt;

}  // namespace linh::pools_testing

// All presolve rules on the small netlib LPs of the benchmark corpus: the
// reduced LP's optimum carried back must be optimal in the original LP, with
// the objective of an unpresolved solve and a basis the simplex method
// accepts.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/testing/corpus.h"
#include "solvers/linh/facade/tests/presolve_round_trip.h"
#include "solvers/linh/simplex/tests/netlib_fixture.h"

namespace linh {
namespace {

TEST(linh_presolve_netlib, small_lps_postsolve_to_the_unpresolved_optimum) {
    ZB_REQUIRE_CORPUS("lp");
    testing::forEachNetlibLp(testing::smallNetlibLps(), "velmar_linh_presolve_netlib",
                             [](const char* name, const std::string&, const HgLp& lp) {
                                 SCOPED_TRACE(name);
                                 HgOptions options;
                                 options.output_flag = false;
                                 options.time_limit = 60;
                                 const testing::RoundTrip trip = testing::presolveAndPostsolve(lp, options);
                                 ASSERT_TRUE(trip.presolveStatus == HgPresolveStatus::kReduced ||
                                             trip.presolveStatus == HgPresolveStatus::kReducedToEmpty);
                                 testing::expectOptimalInOriginal(lp, trip, options, false);
                             });
}

}  // namespace
}  // namespace linh

// All presolve rules on the small netlib LPs of the benchmark corpus: the
// reduced LP's optimum carried back must be optimal in the original LP, with
// the objective of an unpresolved solve and a basis the simplex method
// accepts.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "core/fs/file_system.h"
#include "core/store/param_manager.h"
#include "core/testing/corpus.h"
#include "core/testing/file_fixtures.h"
#include "core/testing/gunzip.h"
#include "core/testing/test_root.h"
#include "solvers/linh/facade/tests/presolve_round_trip.h"
#include "solvers/linh/simplex/tests/netlib_fixture.h"

namespace linh {
namespace {

TEST(linh_presolve_netlib, small_lps_postsolve_to_the_unpresolved_optimum) {
    ZB_REQUIRE_CORPUS("lp");
    zb::fs::file_system files;
    zb::store::param_manager params;
    zb::service_table services;
    services.file_system = &files;
    services.param_manager = &params;
    zb::testing::test_root root(services);
    params.init();
    const std::filesystem::path folder = zb::testing::make_test_folder("velmar_linh_presolve_netlib");
    for (const char* name : {"afiro", "sc50a", "sc50b", "sc105", "adlittle", "blend", "kb2", "recipe", "share2b",
                             "boeing2", "scagr7", "stocfor1", "agg", "bore3d", "capri", "sctap1"}) {
        SCOPED_TRACE(name);
        const std::string relative = std::string("lp/netlib_") + name + ".mps.gz";
        const std::string mps = (folder / (std::string(name) + ".mps")).string();
        ASSERT_TRUE(zb::testing::gunzip(zb::testing::corpus_path(relative), mps));
        const HgLp lp = testing::readLp(mps);
        ASSERT_GT(lp.num_row_, 0);
        HgOptions options;
        options.output_flag = false;
        options.time_limit = 60;
        const testing::RoundTrip trip = testing::presolveAndPostsolve(lp, options);
        ASSERT_TRUE(trip.presolveStatus == HgPresolveStatus::kReduced ||
                    trip.presolveStatus == HgPresolveStatus::kReducedToEmpty);
        testing::expectOptimalInOriginal(lp, trip, options, false);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace linh

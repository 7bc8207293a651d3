// Small netlib LPs of the benchmark corpus solved through the component:
// the iteration counts and objectives are fixed figures of the solver as it
// was before its solves and weight initialisations were made sparse. Work
// saved must not change a pivot: the same count and the same objective.
// The files are gzip-compressed; they are unpacked into a scratch folder.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>

#include "core/testing/gunzip.h"
#include "core/fs/file_system.h"
#include "core/store/param_manager.h"
#include "core/testing/corpus.h"
#include "core/testing/file_fixtures.h"
#include "core/testing/test_root.h"
#include "model/lp_model.h"
#include "solvers/kova/kova_algorithm_impl.h"
#include "solvers/kova/model/kova_param.h"
#include "solvers/kova/simplex/simplex_solver.h"
#include "solvers/kova/simplex/tests/simplex_test_support.h"
#include "solvers/kova/tests/component_support.h"

namespace zb::kova::testing {
namespace {

struct netlib_case {
    const char* name;
    unsigned long long iterations;
    double objective;  // as printed with 13 significant digits
};

// Dual simplex, steepest edge (the defaults). Reduced costs within the dual
// tolerance whose sign the duals in double length prove, and which move the
// objective over their ranges by more than the round-off of its sum, go back
// to the primal simplex: boeing2 takes 2 more pivots so, scsd1 4 and sctap1
// none (the duals in doubles had them take 5 and 25 on noise); the
// objectives are the same to 13 digits.
const netlib_case c_cases[] = {
    {"afiro", 12, -4.647531428571e+02},    {"sc50a", 38, -6.457507705856e+01},    {"sc50b", 36, -7.000000000000e+01},
    {"sc105", 76, -5.220206121171e+01},    {"adlittle", 91, 2.254949631624e+05},  {"blend", 61, -3.081214984583e+01},
    {"kb2", 41, -1.749900129906e+03},      {"recipe", 45, -2.666160000000e+02},   {"share2b", 102, -4.157322407414e+02},
    {"boeing2", 143, -3.150187280152e+02}, {"israel", 231, -8.966448218630e+05},  {"lotfi", 161, -2.526470606188e+01},
    {"bore3d", 145, 1.373080394208e+03},   {"capri", 190, 2.690012913768e+03},    {"scagr7", 181, -2.331389824331e+06},
    {"e226", 322, -1.163892906637e+01},    {"brandy", 217, 1.518509896488e+03},   {"agg", 119, -3.599176728658e+07},
    {"stocfor1", 85, -4.113197621944e+04}, {"scsd1", 95, 8.666666674333e+00},     {"sctap1", 251, 1.412250000000e+03},
    {"vtpbase", 159, 1.298314624614e+05},  {"share1b", 152, -7.658931857919e+04}, {"scsd6", 247, 5.050000007714e+01},
};

// A root with a file system (the component reads the file itself) and
// KOVA's parameters at their defaults.
struct kova_root {
    zb::fs::file_system files;
    zb::store::param_manager params;
    zb::service_table services = table_of(files, params);
    zb::testing::test_root root{services};

    kova_root() {
        params.init();
        kova_param::init_map(params);
    }
    static zb::service_table table_of(zb::fs::file_system& f, zb::store::param_manager& p) {
        zb::service_table t;
        t.file_system = &f;
        t.param_manager = &p;
        return t;
    }
};

// Solves every case of the table through the component with the KOVA
// settings at their defaults and `settings` over them; `check` gets each
// case and its solved model.
template <typename Check>
void solve_every_case(const std::map<std::string, std::string>& settings, Check check) {
    ZB_REQUIRE_CORPUS("lp");
    kova_root run;
    zb::store::param_manager& params = run.params;
    params.set_values_from_str_map({{"kova.time_limit", "60"}});
    params.set_values_from_str_map(settings);
    const std::filesystem::path folder = zb::testing::make_test_folder("velmar_kova_netlib");
    for (const netlib_case& c : c_cases) {
        SCOPED_TRACE(c.name);
        const std::string gz = zb::testing::corpus_path(std::string("lp/netlib_") + c.name + ".mps.gz");
        const std::string mps = (folder / (std::string(c.name) + ".mps")).string();
        ASSERT_TRUE(zb::testing::gunzip(gz, mps));
        kova_algorithm_impl impl(inert_pmip_controllers());
        ASSERT_TRUE(impl.init_memory() && impl.init());
        impl.set_lp_file_name(mps);
        EXPECT_EQ(impl.app_main(), 30);
        const auto model = impl.get_lp_model();
        ASSERT_TRUE(model);
        check(c, *model);
        impl.destroy();
    }
    std::filesystem::remove_all(folder);
}

// The figures were taken without scaling: the pivots of that road stay.
TEST(simplex_netlib, iteration_counts_and_objectives_stay_as_they_were) {
    solve_every_case({{"kova.use_scaling", "false"}}, [](const netlib_case& c, const zb::lp::lp_model& model) {
        EXPECT_EQ(model.get_solution_info().total_iterations, c.iterations);
        EXPECT_NEAR(model.get_objective_value(), c.objective, 1e-12 * std::fabs(c.objective) + 1e-12);
    });
}

// On the default road (scaled) the pivots differ, the optima do not.
TEST(simplex_netlib, the_default_scaled_road_reaches_the_same_optima) {
    solve_every_case({}, [](const netlib_case& c, const zb::lp::lp_model& model) {
        EXPECT_NEAR(model.get_objective_value(), c.objective, 1e-9 * std::fabs(c.objective) + 1e-9);
    });
}

// netlib's infeasible LPs whose first ray does not confirm the claim on one
// road or both: a solve with the other scaling or by the other simplex, or
// the ray without its round-off dust, settles them INFEASIBLE.
TEST(simplex_netlib, infeasible_lps_stay_infeasible_on_both_roads) {
    ZB_REQUIRE_CORPUS("lp-infeasible");
    kova_root run;
    zb::store::param_manager& params = run.params;
    const std::filesystem::path folder = zb::testing::make_test_folder("velmar_kova_netlib_infeasible");
    for (const char* scaling : {"true", "false"}) {
        params.set_values_from_str_map({{"kova.time_limit", "60"}, {"kova.use_scaling", scaling}});
        for (const char* name : {"gran", "klein3", "pilot4i", "qual"}) {
            SCOPED_TRACE(std::string(name) + ", kova.use_scaling " + scaling);
            const std::string gz = zb::testing::corpus_path(std::string("lp-infeasible/netlib_") + name + ".mps.gz");
            const std::string mps = (folder / (std::string(name) + ".mps")).string();
            ASSERT_TRUE(zb::testing::gunzip(gz, mps));
            kova_algorithm_impl impl(inert_pmip_controllers());
            ASSERT_TRUE(impl.init_memory() && impl.init());
            impl.set_lp_file_name(mps);
            EXPECT_EQ(impl.app_main(), 20);
            impl.destroy();
        }
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zb::kova::testing

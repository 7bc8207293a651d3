// The small netlib LPs of the benchmark corpus presolved by PLPS with every
// method, the reduced model solved by KOVA and the solution postsolved onto
// the input model: the optimum of MANIFEST.tsv and a point feasible in the
// original model. One and two threads reduce every model to the same sizes
// when both collect a round's reductions before applying them.
// The corpus must be there: a missing file fails the test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/testing/corpus.h"
#include "core/testing/file_fixtures.h"
#include "core/testing/gunzip.h"
#include "formats/lp_parser_system.h"
#include "model/lp_model.h"
#include "model/lp_solution.h"
#include "model/lp_storage.h"
#include "solvers/kova/kova_algorithm_impl.h"
#include "solvers/kova/model/kova_param.h"
#include "solvers/kova/tests/component_support.h"
#include "solvers/plps/plps_wrapper.h"
#include "solvers/plps/presolve/tests/plps_env.h"
#include "solvers/testing/lp_check.h"

namespace plps::testing {
namespace {

// The small netlib LPs that KOVA solves in well under a second each.
const char* const c_lps[] = {"afiro",   "sc50a",   "sc50b",    "sc105", "adlittle", "blend",   "kb2",     "recipe",
                             "share2b", "boeing2", "israel",   "lotfi", "bore3d",   "capri",   "scagr7",  "e226",
                             "brandy",  "agg",     "stocfor1", "scsd1", "sctap1",   "vtpbase", "share1b", "scsd6"};

// The presolver's test root with KOVA's parameters beside PLPS's.
struct netlib_env : plps_env {
    netlib_env() {
        zb::kova::kova_param::init_map(params());
        set({{"kova.time_limit", "60"}});
    }
};

struct corpus_file {
    std::filesystem::path folder = zb::testing::make_test_folder("velmar_plps_netlib");
    ~corpus_file() { std::filesystem::remove_all(folder); }
    // The unpacked MPS file of lp/netlib_<name>.mps.gz.
    std::string unpack(const std::string& name) const {
        const std::string gz = zb::testing::corpus_path("lp/netlib_" + name + ".mps.gz");
        const std::string mps = (folder / (name + ".mps")).string();
        EXPECT_TRUE(std::filesystem::exists(gz)) << "corpus file missing: " << gz;
        EXPECT_TRUE(zb::testing::gunzip(gz, mps));
        return mps;
    }
};

std::shared_ptr<zb::lp::lp_model> read_model(const std::string& mps) {
    zb::kova::lp_parser_system readers;
    EXPECT_TRUE(readers.init());
    const std::shared_ptr<zb::lp::lp_storage> storage = readers.load_file_data(mps);
    if (!storage) return nullptr;
    auto model = std::make_shared<zb::lp::lp_model>();
    EXPECT_TRUE(model->init_from_storage(storage, false));
    return model;
}

// A solution of the reduced model: KOVA's where rows are left; otherwise
// each remaining column at the bound its cost prefers.
bool solve_reduced(const zb::lp::lp_model& reduced, zb::lp::lp_solution& out) {
    const std::shared_ptr<zb::lp::lp_storage>& s = reduced.get_storage();
    if (s->get_row_count() == 0) {
        out.init(s->get_col_count());
        for (std::size_t j = 0; j < s->get_col_count(); ++j) {
            const double c = s->get_objective_coef(j);
            const double lo = s->get_lower_var_bound(j);
            const double up = s->get_upper_var_bound(j);
            const double x = c > 0 ? lo : c < 0 ? up : std::isfinite(lo) ? lo : std::isfinite(up) ? up : 0.0;
            if (!std::isfinite(x)) return false;
            out.set_x(j, x);
        }
        out.set_valid(true);
        return true;
    }
    zb::kova::kova_algorithm_impl kova(zb::kova::testing::inert_pmip_controllers());
    if (!kova.init_memory() || !kova.init()) return false;
    kova.set_lp_storage(s);
    const int code = kova.app_main();
    EXPECT_EQ(code, 30);
    const bool ok = code == 30 && kova.get_lp_model();
    if (ok) out = kova.get_lp_model()->get_solution();
    kova.destroy();
    return ok;
}

TEST(plps_netlib, presolved_solved_and_postsolved_lps_keep_the_optimum_and_feasibility) {
    const std::map<std::string, double> optima = zb::testing::manifest_optima();
    ASSERT_FALSE(optima.empty()) << "no optimum read from " << zb::testing::corpus_path("MANIFEST.tsv");
    const corpus_file files;
    for (const char* name : c_lps) {
        SCOPED_TRACE(name);
        const auto expected = optima.find(std::string("lp/netlib_") + name + ".mps.gz");
        ASSERT_NE(expected, optima.end());
        netlib_env env;
        env.set({{"plps.max_threads", "2"}});
        const std::shared_ptr<zb::lp::lp_model> input = read_model(files.unpack(name));
        ASSERT_TRUE(input);
        plps_wrapper wrapper;
        ASSERT_TRUE(wrapper.load_from_lp_model(input));
        const std::shared_ptr<zb::lp::lp_model> reduced = wrapper.run_presolver();
        ASSERT_TRUE(reduced);
        zb::lp::lp_solution solution;
        ASSERT_TRUE(solve_reduced(*reduced, solution));
        ASSERT_TRUE(wrapper.run_postsolver(solution));

        const zb::lp::lp_storage& original = *input->get_storage();
        const zb::lp::lp_solution& full = input->get_solution();
        ASSERT_EQ(full.get_x_size(), original.get_col_count());
        std::vector<double> x(original.get_col_count());
        for (std::size_t j = 0; j < x.size(); ++j) x[j] = full.get_x(j);
        // Bounds and row sides by the excess relative to their magnitude.
        const zb::testing::solution_check check = zb::testing::check_solution(
            zb::testing::model_of(original), x, zb::testing::violation_measure::relative_to_limit);
        // The stated optima leave the objective constant out.
        const double cx = check.objective - original.get_objective_offset();
        EXPECT_NEAR(cx, expected->second, 1e-6 * std::max(1.0, std::fabs(expected->second)));
        EXPECT_LE(check.worst(), 1e-6);
        EXPECT_FALSE(env.contains_part("Postsolve feasibility check reported a violation"));
    }
}

TEST(plps_netlib, one_and_two_threads_reduce_to_the_same_sizes) {
    const corpus_file files;
    for (const char* name : c_lps) {
        SCOPED_TRACE(name);
        const std::string mps = files.unpack(name);
        std::vector<std::tuple<std::size_t, std::size_t, std::size_t>> sizes;
        for (const char* threads : {"1", "2"}) {
            netlib_env env;
            // One thread applies each method's reductions at once unless told
            // not to; the sizes are the same only when both runs collect a
            // class's reductions before applying them.
            env.set({{"plps.max_threads", threads}, {"plps.apply_res_immediat_sequent", "false"}});
            const std::shared_ptr<zb::lp::lp_model> input = read_model(mps);
            ASSERT_TRUE(input);
            plps_wrapper wrapper;
            ASSERT_TRUE(wrapper.load_from_lp_model(input));
            const std::shared_ptr<zb::lp::lp_model> reduced = wrapper.run_presolver();
            ASSERT_TRUE(reduced);
            const zb::lp::lp_storage& s = *reduced->get_storage();
            sizes.emplace_back(s.get_row_count(), s.get_col_count(), s.get_cell_count());
        }
        EXPECT_EQ(sizes[0], sizes[1]);
    }
}

}  // namespace
}  // namespace plps::testing

// Small netlib LPs of the benchmark corpus solved by the serial dual simplex
// on the simplex kernel, against the optimal objectives that the corpus
// manifest states. The files are gzip-compressed MPS, unpacked into a
// scratch folder and read with the tree's MPS reader.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/fs/file_system.h"
#include "core/store/param_manager.h"
#include "core/testing/corpus.h"
#include "core/testing/file_fixtures.h"
#include "core/testing/gunzip.h"
#include "core/testing/test_root.h"
#include "formats/mps_parser.h"
#include "model/lp_storage.h"
#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgTimer.h"

namespace linh {
namespace {

// The stated optimum of every LP file of the manifest, by file name.
std::map<std::string, double> manifestObjectives() {
    std::map<std::string, double> objectives;
    std::ifstream manifest(zb::testing::corpus_path("MANIFEST.tsv"));
    std::string line;
    while (std::getline(manifest, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream stream(line);
        std::string field;
        while (std::getline(stream, field, '\t')) fields.push_back(field);
        if (fields.size() < 5 || fields[1] != "lp" || fields[4].empty()) continue;
        objectives[fields[0]] = std::stod(fields[4]);
    }
    return objectives;
}

double finite(double v) {
    // The reader's infinite bounds.
    if (v >= 1e30) return kHgInf;
    if (v <= -1e30) return -kHgInf;
    return v;
}

// The LP of an MPS file in LINH's form (minimisation, column-wise matrix).
HgLp readLp(const std::string& file) {
    zb::kova::mps_parser parser;
    HgLp lp;
    if (!parser.parse_file_data(file)) return lp;
    const zb::lp::lp_storage& s = *parser.storage;
    const double sense = s.get_maximization() ? -1 : 1;
    lp.num_row_ = static_cast<int>(s.get_row_count());
    lp.num_col_ = static_cast<int>(s.get_col_count());
    for (zb::u64 j = 0; j < s.get_col_count(); j++) {
        lp.col_cost_.push_back(sense * s.get_objective_coef(j));
        lp.col_lower_.push_back(finite(s.get_lower_var_bound(j)));
        lp.col_upper_.push_back(finite(s.get_upper_var_bound(j)));
    }
    for (zb::u64 i = 0; i < s.get_row_count(); i++) {
        lp.row_lower_.push_back(finite(s.get_row_left_border(i)));
        lp.row_upper_.push_back(finite(s.get_row_right_border(i)));
    }
    lp.offset_ = sense * s.get_objective_offset();
    std::vector<std::vector<std::pair<int, double>>> cols(static_cast<size_t>(lp.num_col_));
    for (const auto& cell : s.get_cells())
        if (cell.value != 0) cols[cell.col].emplace_back(static_cast<int>(cell.row), cell.value);
    HgSparseMatrix& a = lp.a_matrix_;
    a.num_col_ = lp.num_col_;
    a.num_row_ = lp.num_row_;
    a.start_.assign(1, 0);
    for (auto& col : cols) {
        std::sort(col.begin(), col.end());
        for (const auto& [row, value] : col) {
            a.index_.push_back(row);
            a.value_.push_back(value);
        }
        a.start_.push_back(static_cast<int>(a.index_.size()));
    }
    return lp;
}

TEST(linh_dual_netlib, small_lps_reach_the_stated_optimum) {
    ZB_REQUIRE_CORPUS("lp");
    zb::fs::file_system files;
    zb::store::param_manager params;
    zb::service_table services;
    services.file_system = &files;
    services.param_manager = &params;
    zb::testing::test_root root(services);
    params.init();
    const std::map<std::string, double> objectives = manifestObjectives();
    const std::filesystem::path folder = zb::testing::make_test_folder("velmar_linh_dual_netlib");
    for (const char* name : {"afiro", "sc50a", "sc50b", "sc105", "adlittle", "blend", "kb2", "recipe", "share2b",
                             "boeing2", "scagr7", "stocfor1", "agg", "bore3d", "capri", "sctap1"}) {
        SCOPED_TRACE(name);
        const std::string relative = std::string("lp/netlib_") + name + ".mps.gz";
        const auto expected = objectives.find(relative);
        ASSERT_NE(expected, objectives.end());
        const std::string mps = (folder / (std::string(name) + ".mps")).string();
        ASSERT_TRUE(zb::testing::gunzip(zb::testing::corpus_path(relative), mps));
        HgOptions options;
        options.output_flag = false;
        options.time_limit = 60;
        HgTimer timer;
        HgCallback callback;
        SimplexDataK kernel;
        kernel.setPointers(&callback, &options, &timer);
        kernel.lp_ = readLp(mps);
        ASSERT_GT(kernel.lp_.num_row_, 0);
        EXPECT_EQ(kernel.solve(), HgStatus::kOk);
        EXPECT_EQ(kernel.model_status_, HgModelStatus::kOptimal);
        const double objective = kernel.info_.primal_objective_value;
        EXPECT_NEAR(objective, expected->second, 1e-6 * std::max(1.0, std::fabs(expected->second)));
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace linh

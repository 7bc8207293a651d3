#pragma once
// Netlib LPs of the benchmark corpus for the simplex tests: the optimal
// objectives that the corpus manifest states, and an MPS file read with the
// tree's reader into LINH's form (minimisation, column-wise matrix).

#include <gtest/gtest.h>

#include <algorithm>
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
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh::testing {

// The stated optimum of every file of the manifest of the given class ("lp",
// "mip"), by file name.
inline std::map<std::string, double> manifestObjectives(const std::string& fileClass = "lp") {
    return zb::testing::manifest_optima(fileClass);
}

inline double finite(double v) {
    // The reader's infinite bounds.
    if (v >= 1e30) return kHgInf;
    if (v <= -1e30) return -kHgInf;
    return v;
}

// The LP of an MPS file in LINH's form (minimisation, column-wise matrix).
inline HgLp readLp(const std::string& file) {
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

// The small netlib LPs of the corpus that the LINH tests solve.
inline const std::vector<const char*>& smallNetlibLps() {
    static const std::vector<const char*> names = {"afiro", "sc50a",  "sc50b",   "sc105",   "adlittle", "blend",
                                                   "kb2",   "recipe", "share2b", "boeing2", "scagr7",   "stocfor1",
                                                   "agg",   "bore3d", "capri",   "sctap1"};
    return names;
}

// Reads each named netlib LP of the corpus, unpacked into a scratch folder
// under the services a corpus read needs, and calls visit(name, relative
// corpus path, lp) for it; the folder is removed afterwards. A file that
// cannot be unpacked or read fails the test.
template <typename Visit>
void forEachNetlibLp(const std::vector<const char*>& names, const char* folder_name, Visit visit) {
    zb::fs::file_system files;
    zb::store::param_manager params;
    zb::service_table services;
    services.file_system = &files;
    services.param_manager = &params;
    zb::testing::test_root root(services);
    params.init();
    const std::filesystem::path folder = zb::testing::make_test_folder(folder_name);
    for (const char* name : names) {
        const std::string relative = std::string("lp/netlib_") + name + ".mps.gz";
        const std::string mps = (folder / (std::string(name) + ".mps")).string();
        EXPECT_TRUE(zb::testing::gunzip(zb::testing::corpus_path(relative), mps)) << name;
        const HgLp lp = readLp(mps);
        EXPECT_GT(lp.num_row_, 0) << name;
        if (lp.num_row_ > 0) visit(name, relative, lp);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace linh::testing

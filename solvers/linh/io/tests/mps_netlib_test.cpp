// LINH's MPS readers against the tree's MPS reader on the netlib LPs of the
// benchmark corpus: the free reader and the fixed reader must give the model
// that the tree's reader gives (names, costs, bounds, rows, matrix, sense and
// objective constant). The files are gzip-compressed, unpacked into a scratch
// folder first.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/fs/file_system.h"
#include "core/store/param_manager.h"
#include "core/testing/corpus.h"
#include "core/testing/file_fixtures.h"
#include "core/testing/gunzip.h"
#include "core/testing/test_root.h"
#include "formats/mps_parser.h"
#include "model/lp_storage.h"
#include "solvers/linh/io/FilereaderMps.h"
#include "solvers/linh/lp/HgHessian.h"

namespace linh {
namespace {

// The tree's reader holds infinite bounds as +-1e30 and more.
double infinite(double v) {
    // Both limits are inclusive, so 1e30 itself becomes kHgInf. The bounds are later compared with
    // ==, which would fail if the two readers marked "no bound" by different numbers.
    if (v >= 1e30) return kHgInf;
    if (v <= -1e30) return -kHgInf;
    return v;
}

using Cells = std::vector<std::tuple<int, int, double>>;

// Flattens the column-wise matrix into (column, row, value) triples. start_ must hold num_col_ + 1
// offsets: with {0, 2, 3}, column 0 owns entries 0 and 1, and column 1 owns entry 2.
Cells linhCells(const HgLp& lp) {
    Cells cells;
    for (int j = 0; j < lp.num_col_; j++)
        for (int k = lp.a_matrix_.start_[static_cast<size_t>(j)]; k < lp.a_matrix_.start_[static_cast<size_t>(j) + 1];
             k++)
            cells.emplace_back(j, lp.a_matrix_.index_[static_cast<size_t>(k)],
                               lp.a_matrix_.value_[static_cast<size_t>(k)]);
    // Sorting makes the order of entries within a column irrelevant. Repeated entries stay, so a
    // duplicate on one side alone still shows as a difference.
    std::sort(cells.begin(), cells.end());
    return cells;
}

// Compares values exactly, without a tolerance. A failed ASSERT leaves only this function; the
// caller carries on with its next reader.
void expectSameModel(const zb::lp::lp_storage& s, const HgLp& lp) {
    // The size checks are fatal because the loops below index LINH's arrays by the tree's counts.
    ASSERT_EQ(static_cast<size_t>(lp.num_col_), s.get_col_count());
    ASSERT_EQ(static_cast<size_t>(lp.num_row_), s.get_row_count());
    EXPECT_EQ(lp.sense_ == ObjSense::kMaximize, s.get_maximization());
    EXPECT_EQ(lp.offset_, s.get_objective_offset());
    ASSERT_EQ(lp.col_names_.size(), static_cast<size_t>(lp.num_col_));
    ASSERT_EQ(lp.row_names_.size(), static_cast<size_t>(lp.num_row_));
    // One budget of five reports covers columns and rows together, so five bad columns leave the
    // row loop unrun. The matrix is compared regardless.
    int differences = 0;
    for (size_t j = 0; j < s.get_col_count() && differences < 5; j++) {
        const bool same = lp.col_names_[j] == s.get_var_name(j) && lp.col_cost_[j] == s.get_objective_coef(j) &&
                          lp.col_lower_[j] == infinite(s.get_lower_var_bound(j)) &&
                          lp.col_upper_[j] == infinite(s.get_upper_var_bound(j));
        if (!same) {
            differences++;
            ADD_FAILURE() << "column " << j << " " << lp.col_names_[j] << " cost " << lp.col_cost_[j] << " bounds ["
                          << lp.col_lower_[j] << ", " << lp.col_upper_[j] << "]; tree: " << s.get_var_name(j)
                          << " cost " << s.get_objective_coef(j) << " bounds [" << s.get_lower_var_bound(j) << ", "
                          << s.get_upper_var_bound(j) << "]";
        }
    }
    for (size_t i = 0; i < s.get_row_count() && differences < 5; i++) {
        const bool same = lp.row_names_[i] == s.get_row_name(i) &&
                          lp.row_lower_[i] == infinite(s.get_row_left_border(i)) &&
                          lp.row_upper_[i] == infinite(s.get_row_right_border(i));
        if (!same) {
            differences++;
            ADD_FAILURE() << "row " << i << " " << lp.row_names_[i] << " [" << lp.row_lower_[i] << ", "
                          << lp.row_upper_[i] << "]; tree: " << s.get_row_name(i) << " [" << s.get_row_left_border(i)
                          << ", " << s.get_row_right_border(i) << "]";
        }
    }
    Cells tree;
    // Zeros are dropped on the tree's side only, so a zero stored in LINH's matrix counts as a
    // difference. The triple puts the column first, as linhCells does.
    for (const auto& cell : s.get_cells())
        if (cell.value != 0) tree.emplace_back(static_cast<int>(cell.col), static_cast<int>(cell.row), cell.value);
    std::sort(tree.begin(), tree.end());
    // Comparing to a bool keeps whole matrices out of the failure message.
    EXPECT_TRUE(linhCells(lp) == tree) << "matrices differ";
}

TEST(linh_mps_netlib, readers_agree_with_the_tree_reader) {
    ZB_REQUIRE_CORPUS("lp");
    // These objects are declared before root, so they are destroyed after it and the pointers in
    // services stay valid for its lifetime.
    zb::fs::file_system files;
    zb::store::param_manager params;
    zb::service_table services;
    services.file_system = &files;
    services.param_manager = &params;
    zb::testing::test_root root(services);
    params.init();
    std::vector<std::string> names;
    for (const zb::testing::manifest_entry& row : zb::testing::read_manifest()) {
        const std::string& field = row.file;
        // rfind from position 0 is a prefix test. The prefix has 10 characters, so size() - 7
        // cannot wrap below zero.
        if (field.rfind("lp/netlib_", 0) == 0 && field.size() > 7 && field.compare(field.size() - 7, 7, ".mps.gz") == 0)
            names.push_back(field);
    }
    // Without this, an empty list would pass with nothing compared.
    ASSERT_FALSE(names.empty());
    zb::testing::temp_dir folder("velmar_linh_netlib");
    for (const std::string& relative : names) {
        SCOPED_TRACE(relative);
        // The path is the same for each model, so the tree's parser and both LINH readers must
        // finish with it before the next unpack.
        const std::string mps = folder / "model.mps";
        ASSERT_TRUE(zb::testing::gunzip(zb::testing::corpus_path(relative), mps));
        zb::kova::mps_parser tree;
        ASSERT_TRUE(tree.parse_file_data(mps));
        // The tree's parse is done once and serves both readers, while options, model and reader
        // are new on each pass so that nothing carries over.
        for (const bool free : {true, false}) {
            SCOPED_TRACE(free ? "free reader" : "fixed reader");
            HgOptions options;
            options.output_flag = false;
            options.mps_parser_type_free = free;
            HgModel model;
            FilereaderMps reader;
            const FilereaderRetcode code = reader.readModelFromFile(options, mps, model);
            // A warning still yields a model to compare. Another code ends the whole test,
            // including the models not yet read.
            ASSERT_TRUE(code == FilereaderRetcode::kOk || code == FilereaderRetcode::kWarning);
            expectSameModel(*tree.storage, model.lp_);
        }
    }
}

}  // namespace
}  // namespace linh

// LINH's model read back into the portfolio's types, and the edges of the
// conversion into LINH: models without a storage, empty matrices, long
// names, tiny costs, column kinds and the Hessian's two formats.

#include "solvers/linh/wrapper/hg_zb_converter.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/testing/service_env.h"
#include "model/lp_storage.h"
#include "solvers/linh/wrapper/linh_param.h"

namespace {

using linh::HgVarType;
using linhg::hg_zb_converter;
using zb::lp::c_infinity;
using zb::lp::var_type;

// Gives the converter the services and parameter rows it runs with, and lets a test look up the
// level of a logged message. The looped tests build one per case, so each case is checked against
// its own messages.
struct converter_env : zb::testing::service_env {
    converter_env() : zb::testing::service_env(linhg::linh_param::rows()) {}
};

// max 2 x0 + 1e-17 x1 + 5 s.t. 1 <= x0 + 3 x1 <= 4 (r0), x1 >= -1 (r1), x0
// integer in [0, 5], x1 implicit integer.
linh::HgModel small_hg_model() {
    linh::HgModel model;
    linh::HgLp& lp = model.lp_;
    lp.num_col_ = 2;
    lp.num_row_ = 2;
    lp.model_name_ = "hg";
    lp.sense_ = linh::ObjSense::kMaximize;
    lp.offset_ = 5.0;
    lp.col_cost_ = {2.0, 1e-17};
    lp.col_lower_ = {0.0, -c_infinity};
    lp.col_upper_ = {5.0, c_infinity};
    lp.row_lower_ = {1.0, -1.0};
    lp.row_upper_ = {4.0, c_infinity};
    lp.col_names_ = {"x0", std::string(300, 'y')};
    lp.row_names_ = {"r0", "r1"};
    lp.integrality_ = {HgVarType::kInteger, HgVarType::kImplicitInteger};
    lp.a_matrix_.format_ = linh::MatrixFormat::kColwise;
    lp.a_matrix_.num_col_ = 2;
    lp.a_matrix_.num_row_ = 2;
    // Column j owns the entries from start[j] up to start[j + 1]: column 0 has entry 0 (row 0,
    // value 1), column 1 has entries 1 and 2 (row 0, value 3; row 1, value 1).
    lp.a_matrix_.start_ = {0, 1, 3};
    lp.a_matrix_.index_ = {0, 0, 1};
    lp.a_matrix_.value_ = {1.0, 3.0, 1.0};
    return model;
}

TEST(hg_zb_converter, linh_model_reads_back_with_cut_names_tiny_costs_dropped_and_kinds_mapped) {
    converter_env env;
    zb::lp::lp_model out;
    ASSERT_TRUE(hg_zb_converter().convert_to_lp_model(small_hg_model(), out));
    const auto& storage = out.get_storage();
    ASSERT_TRUE(storage);
    EXPECT_EQ(storage->get_model_name(), "hg");
    EXPECT_TRUE(out.get_maximization());
    EXPECT_EQ(out.get_objective_offset(), 5.0);
    EXPECT_EQ(out.get_objective_vector().get(0), 2.0);
    EXPECT_EQ(out.get_objective_vector().get(1), 0.0) << "a cost of 1e-17 comes back as 0";
    // Names are cut to 250 characters and the rest is lost, so two long names that differ only
    // after that point would come back the same.
    EXPECT_EQ(std::string(storage->get_var_name(1)), std::string(250, 'y'));
    EXPECT_EQ(storage->get_var_type(0), var_type::integer);
    EXPECT_EQ(storage->get_var_type(1), var_type::floating) << "implicit integers come back floating";
    EXPECT_EQ(out.get_upper_limit(0), 5.0);
    EXPECT_EQ(out.get_lower_limit(1), -c_infinity);
    EXPECT_EQ(out.get_left_border(0), 1.0);
    EXPECT_EQ(out.get_right_border(1), c_infinity);
    // The row kind is derived from the borders: row 1 has a finite lower side and an infinite
    // upper one, so it reads back as greater-or-equal.
    EXPECT_EQ(storage->get_row_info(1).ineq_type, zb::lp::ineq_type::greater_equal);
    // These match the smallest and largest matrix values of the fixture, 1 and 3.
    EXPECT_EQ(storage->get_variable_min(), 1.0);
    EXPECT_EQ(storage->get_variable_max(), 3.0);
    // The placeholder cell the model builder needs is gone.
    EXPECT_EQ(out.get_cells(), 3u);
    EXPECT_EQ(storage->get_cell_count(), 3u);
    EXPECT_EQ(out.get_constraint_matrix().get(0, 1), 3.0);
    EXPECT_EQ(out.get_constraint_matrix().get(1, 1), 1.0);
    // A position without an entry reads as 0, which also shows that no stray cell stayed behind in
    // the second row.
    EXPECT_EQ(out.get_constraint_matrix().get(1, 0), 0.0);
}

// Spoils one thing at a time in an otherwise good model, so each refusal has a single cause.
// Arrays of the wrong length count as missing: with two columns and one upper bound the model is
// turned down before it is read.
TEST(hg_zb_converter, a_linh_model_without_columns_rows_costs_or_names_is_refused) {
    const struct {
        const char* name;
        std::function<void(linh::HgLp&)> spoil;
    } cases[] = {
        {"no_columns", [](linh::HgLp& lp) { lp.num_col_ = 0; }},
        {"no_rows", [](linh::HgLp& lp) { lp.num_row_ = 0; }},
        {"no_costs", [](linh::HgLp& lp) { lp.col_cost_.clear(); }},
        {"no_column_names", [](linh::HgLp& lp) { lp.col_names_.clear(); }},
        {"no_row_names", [](linh::HgLp& lp) { lp.row_names_.clear(); }},
        {"short_bounds", [](linh::HgLp& lp) { lp.col_upper_.resize(1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        converter_env env;
        linh::HgModel model = small_hg_model();
        c.spoil(model.lp_);
        zb::lp::lp_model out;
        EXPECT_FALSE(hg_zb_converter().convert_to_lp_model(model, out));
        // The different causes share one message, logged as an error, so the log does not tell
        // which part was missing.
        EXPECT_EQ(env.level_of("Input Hg-model is empty"), zb::logs::level_type::error);
    }
}

// The expected values are the coefficients of the products themselves, while the Hessian stands
// for half of x'Qx. In the triangular case the diagonal 6 becomes 3, and the off-diagonal 3,
// stored once for two symmetric entries, stays 3. In the square case the two entries of 4 give
// half of 8, so 4 in one cell.
TEST(hg_zb_converter, the_hessian_reads_back_by_its_format) {
    const struct {
        const char* name;
        int dim;
        linh::HgHessianFormat format;
        std::vector<int> start, index;
        std::vector<double> value;
        double diagonal, off_diagonal;
        // Null where no warning is looked for. The square case warns merely because two entries
        // became one cell, though its values are right.
        const char* warning;
    } cases[] = {
        {"triangular_halves_the_diagonal",
         2,
         linh::HgHessianFormat::kTriangular,
         {0, 2, 2},
         {0, 1},
         {6.0, 3.0},
         3.0,
         3.0,
         nullptr},
        {"square_pairs_share_one_cell",
         2,
         linh::HgHessianFormat::kSquare,
         {0, 1, 2},
         {1, 0},
         {4.0, 4.0},
         0.0,
         4.0,
         "HG-ZB converter: input Hg quadratic cells (2) != LP storage non-zero cells (1)"},
        {"a_dimension_other_than_the_columns_is_left_out",
         1,
         linh::HgHessianFormat::kTriangular,
         {0, 1},
         {0},
         {6.0},
         0.0,
         0.0,
         "Input Hg-model has Hessian dim (1) != vars (2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        converter_env env;
        linh::HgModel model = small_hg_model();
        model.hessian_.dim_ = c.dim;
        model.hessian_.format_ = c.format;
        model.hessian_.start_ = c.start;
        model.hessian_.index_ = c.index;
        model.hessian_.value_ = c.value;
        zb::lp::lp_model out;
        // A Hessian of the wrong dimension does not fail the conversion: the model comes back
        // without its quadratic part, and the warning is the only sign of it.
        ASSERT_TRUE(hg_zb_converter().convert_to_lp_model(model, out));
        EXPECT_EQ(out.get_objective_quad_item(0, 0), c.diagonal);
        EXPECT_EQ(out.get_objective_quad_item(1, 0), c.off_diagonal);
        if (c.warning != nullptr) {
            EXPECT_EQ(env.level_of(c.warning), zb::logs::level_type::warning);
        }
    }
}

// A model built without a storage: 2 rows, 3 columns, cells given.
zb::lp::lp_model bare_model(const std::vector<std::pair<std::size_t, std::size_t>>& cells) {
    zb::lp::lp_model model;
    EXPECT_TRUE(model.init_memory(2, 3, false));
    for (const auto& [row, col] : cells) model.load_cell_to_constraint_matrix(row, col, 1.0);
    EXPECT_TRUE(model.rebuild_constraint_matrix_mesh());
    return model;
}

TEST(hg_zb_converter, a_model_without_a_storage_names_its_columns_and_rows_by_position) {
    converter_env env;
    linh::HgModel hg;
    ASSERT_TRUE(hg_zb_converter().read_hg_model_from_lp_model(bare_model({{0, 0}, {1, 2}}), hg));
    EXPECT_EQ(hg.lp_.col_names_, (std::vector<std::string>{"var_0", "var_1", "var_2"}));
    EXPECT_EQ(hg.lp_.row_names_, (std::vector<std::string>{"row_0", "row_1"}));
    EXPECT_TRUE(hg.lp_.integrality_.empty());
    EXPECT_TRUE(hg.lp_.model_name_.empty());
    // Column 1 has no cells, so its start is repeated: 0, 1, 1, 2. The array has one entry more
    // than there are columns, the last being the cell count.
    EXPECT_EQ(hg.lp_.a_matrix_.start_, (std::vector<int>{0, 1, 1, 2}));
}

TEST(hg_zb_converter, a_model_with_an_empty_matrix_is_refused_without_a_message) {
    converter_env env;
    linh::HgModel hg;
    EXPECT_FALSE(hg_zb_converter().read_hg_model_from_lp_model(bare_model({}), hg));
    // The refusal shows in the returned false alone, unlike the reverse direction, which logs an
    // error for a model it cannot use.
    EXPECT_TRUE(env.problems().empty());
}

}  // namespace

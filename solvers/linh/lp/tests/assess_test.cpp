/*
 * Feeds small dense LPs to the LP record, to the assessment functions and to the bound cleaners,
 * then compares the returned status, the changed LP and the log text. The record tests need no
 * fixture; the assessment tests share one that captures the log and supplies the options. Several
 * functions change the LP they are given, so a test builds a new LP for each case or undoes the
 * change before it compares. Limits are pinned by values on either side of them, such as crossings
 * of 1e-8 and 1e-6.
 */
#include <gtest/gtest.h>

#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/util/tests/log_fixture.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::denseLp;
using testing::kInf;
using testing::smallLp;

TEST(linh_lp_record, default_record_and_queries) {
    HgLp lp;
    EXPECT_EQ(lp.sense_, ObjSense::kMinimize);
    EXPECT_EQ(lp.cost_row_location_, -1);
    EXPECT_EQ(lp.scale_.cost, 0.0);
    EXPECT_FALSE(lp.isMip());

    lp = denseLp({1e-14, -2e-14, 0}, {0, 0, 0}, {1, 1, 1}, {}, {}, {});
    EXPECT_EQ(lp.non_zero_cost_count(true), 1);  // 1e-14 is not above the threshold
    // Column 1 is continuous and keeps its cost of -2e-14, yet it stops counting once types are
    // present. The one non-continuous column, column 2, has cost 0, so the count falls from 1 to
    // 0.
    lp.integrality_ = {HgVarType::kContinuous, HgVarType::kContinuous, HgVarType::kImplicitInteger};
    EXPECT_TRUE(lp.isMip());
    EXPECT_EQ(lp.non_zero_cost_count(true), 0);

    // Equality ignores the integrality and the origin name but compares the bounds, so two LPs
    // that differ in column types can still be equal.
    HgLp other = lp;
    other.integrality_.clear();
    other.origin_name_ = "original";
    EXPECT_TRUE(lp == other);
    other.col_upper_[0] = 2;
    EXPECT_FALSE(lp == other);
}

TEST(linh_lp_record, apply_scale_only_once_and_only_with_factors) {
    HgLp lp = smallLp();
    lp.applyScale();
    EXPECT_FALSE(lp.is_scaled_);
    // Costs are multiplied by the column factors {2, 0.5} and row bounds by the row factors {4,
    // 1}: a cost of -1 becomes -2, a row upper bound of 4 becomes 16. A second application that
    // was not ignored would give -4 and 64. The factors are powers of two, so undoing them
    // restores the values exactly.
    lp.scale_ = {2, true, 2, 2, 1.0, {2, 0.5}, {4, 1}};
    lp.applyScale();
    lp.applyScale();
    EXPECT_TRUE(lp.is_scaled_);
    EXPECT_EQ(lp.col_cost_, (std::vector<double>{-2, -0.5}));
    EXPECT_EQ(lp.row_upper_, (std::vector<double>{16, 6}));
    lp.unapplyScale();
    EXPECT_TRUE(lp.equalButForScalingAndNames(smallLp()));
}

TEST(linh_lp_record, delete_columns_and_name_hash) {
    HgLp lp = denseLp({1, 2, 3, 4, 5, 6, 7}, std::vector<double>(7, 0), std::vector<double>(7, 1), {}, {}, {});
    HgIndexCollection tail;
    // Both ends of the interval belong to it: 5 to 6 out of 7 columns deletes two and leaves five.
    // The next collection must be created with the new dimension 5, not 7.
    create(tail, 5, 6, 7);
    lp.deleteCols(tail);
    EXPECT_EQ(lp.num_col_, 5);
    EXPECT_EQ(lp.col_cost_, (std::vector<double>{1, 2, 3, 4, 5}));
    HgIndexCollection all;
    create(all, 0, 4, 5);
    lp.deleteCols(all);
    EXPECT_EQ(lp.num_col_, 0);
    EXPECT_TRUE(lp.col_cost_.empty());

    HgNameHash hash;
    // A name that occurs twice maps to -1 instead of to one of its indices, so a lookup must treat
    // -1 as ambiguous. The duplicate check leaves the map empty, which is why it is formed again
    // before the update.
    hash.form({"a", "b", "a"});
    EXPECT_EQ(hash.name2index.at("a"), -1);
    EXPECT_EQ(hash.name2index.at("b"), 1);
    EXPECT_TRUE(hash.hasDuplicate({"a", "b", "a"}));
    EXPECT_TRUE(hash.name2index.empty());
    hash.form({"x"});
    // Name "x" already belongs to index 0, so giving it to index 2 as well makes it ambiguous. The
    // old name need not be in the map.
    hash.update(2, "absent", "x");
    EXPECT_EQ(hash.name2index.at("x"), -1);
}

TEST(linh_lp_record, unapply_mods_restores_semi_types) {
    HgLp lp = denseLp({0, 0}, {0, 0}, {7, 7}, {}, {}, {});
    lp.integrality_ = {HgVarType::kInteger, HgVarType::kContinuous};
    // The list holds semi-variables whose type was made ordinary. Undoing picks the semi type from
    // the current one, integer to semi-integer and continuous to semi-continuous, then empties the
    // record so that it cannot be applied twice.
    lp.mods_.zero_lower_semi_index = {0, 1};
    lp.unapplyMods();
    EXPECT_EQ(lp.integrality_[0], HgVarType::kSemiInteger);
    EXPECT_EQ(lp.integrality_[1], HgVarType::kSemiContinuous);
    EXPECT_TRUE(lp.mods_.isClear());
}

class linh_lp_assess : public ::testing::Test {
protected:
    linh_lp_assess() { options.log_dev_level = 0; }
    testing::linh_log_root root;
    HgOptions options;
};

TEST_F(linh_lp_assess, costs_and_bounds_at_the_infinity_options_become_infinite) {
    // The values sit exactly on the limit of 1e20, which shows that the comparison includes
    // equality. The row's upper bound of 1e21 lies beyond it.
    HgLp lp = denseLp({1e20, -1e20}, {-1e20, -kInf}, {1e20, 3}, {-1e20}, {1e21}, {{1, 1}});
    EXPECT_EQ(assessLp(lp, options), HgStatus::kOk);
    EXPECT_EQ(lp.col_cost_, (std::vector<double>{kInf, -kInf}));
    EXPECT_TRUE(lp.has_infinite_cost_);
    EXPECT_EQ(lp.col_lower_[0], -kInf);
    EXPECT_EQ(lp.col_upper_[0], kInf);
    EXPECT_TRUE(
        root.log().contains_part("2 |cost| values greater than or equal to        1e+20 are treated as Infinity"));
    // The column lower bound that was already infinite is not counted.
    EXPECT_TRUE(root.log().contains_part(
        "Cols:           1 lower bounds    less than or equal to       -1e+20 are treated as -Infinity"));
}

struct refusal_case {
    const char* name;
    double lower, upper;
    HgStatus status;
    const char* text;
};

TEST_F(linh_lp_assess, bounds_that_make_the_model_meaningless_are_refused) {
    // An infinite lower bound or a minus infinite upper bound leaves no finite value for the
    // column and is an error. Crossed bounds such as [2, 1] still describe a model, though an
    // infeasible one, and give a warning.
    const refusal_case cases[] = {
        {"lower_infinite", kInf, kInf, HgStatus::kError,
         "Col             0 has lower bound of          inf >=        1e+20"},
        {"upper_minus_infinite", -kInf, -kInf, HgStatus::kError,
         "Col             0 has upper bound of         -inf <=       -1e+20"},
        {"crossing", 2, 1, HgStatus::kWarning,
         "Col             0 has inconsistent bounds [           2,            1]"},
    };
    for (const auto& c : cases) {
        // Without the reset, text logged for an earlier case could satisfy the check of a later
        // one.
        root.log().reset();
        HgLp lp = denseLp({1}, {c.lower}, {c.upper}, {0}, {1}, {{1}});
        EXPECT_EQ(assessLp(lp, options), c.status) << c.name;
        EXPECT_TRUE(root.log().contains_part(c.text)) << c.name;
    }
}

// A tiny entry is dropped only where its term cannot pass the feasibility
// tolerance (1e-7) within its column's bounds: `k + 1e-9 f <= 40.5` with f
// free is another row than `k <= 40.5`.
TEST_F(linh_lp_assess, a_tiny_entry_is_kept_where_its_term_can_pass_the_tolerance) {
    // The test is entry times bound: 1e-9 * 50 = 5e-8 stays below 1e-7 and is dropped, while 1e-9
    // * 1e12 = 1000 is kept, as is any entry whose bound is infinite. The last case is kept
    // although its term is at most 2e-9, because an entry above the small value is not a candidate
    // for dropping.
    const struct {
        const char* name;
        double entry, lower, upper;
        bool kept;
    } cases[] = {
        {"a free column", 1e-9, -kInf, kInf, true},
        {"a column bounded below only", -1e-10, 0, kInf, true},
        {"a column bounded above only", 1e-12, -kInf, 0, true},
        {"a column up to 1e12", 1e-9, 0, 1e12, true},
        {"a column in [-50, 50]", 1e-9, -50, 50, false},
        {"an entry above the small value", 2e-9, 0, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HgLp lp = denseLp({-1, 0}, {0, c.lower}, {100, c.upper}, {-kInf}, {40.5}, {{1, c.entry}});
        const HgStatus status = assessLp(lp, options);
        EXPECT_EQ(status, c.kept ? HgStatus::kOk : HgStatus::kWarning);
        EXPECT_EQ(lp.a_matrix_.numNz(), c.kept ? 2 : 1);
    }
}

TEST_F(linh_lp_assess, rows_without_columns_only_warn) {
    // The crossed row bounds [3, 1] are logged, but the status stays OK, unlike crossed column
    // bounds, which return a warning.
    HgLp lp = denseLp({}, {}, {}, {3}, {1}, {{}});
    EXPECT_EQ(assessLp(lp, options), HgStatus::kOk);
    EXPECT_TRUE(root.log().contains_part("Row             0 has inconsistent bounds"));
}

TEST_F(linh_lp_assess, dimension_failures_are_all_reported) {
    // Three independent faults are put into one LP to show that the check goes on after the first.
    // Scale factors for an LP without scaling are a fault too: the expected size is then 0.
    HgLp lp = smallLp();
    lp.col_lower_.pop_back();
    lp.a_matrix_.format_ = MatrixFormat::kRowwisePartitioned;
    lp.scale_.col = {1, 1};
    EXPECT_FALSE(lpDimensionsOk("unit", lp, options.log_options));
    EXPECT_TRUE(root.log().contains_part("LP dimension validation (unit) fails on col_lower.size() = 1 < 2 = num_col"));
    EXPECT_TRUE(root.log().contains_part("LP dimension validation (unit) fails on a_matrix_.format"));
    EXPECT_TRUE(root.log().contains_part("LP dimension validation (unit) fails on scale_.col.size() = 2 == 0"));
    EXPECT_TRUE(root.log().contains_part("LP dimension validation (unit) fails"));
    HgLp bad = smallLp();
    bad.num_col_ = -1;
    EXPECT_EQ(assessLp(bad, options), HgStatus::kError);
}

TEST_F(linh_lp_assess, semi_variables_are_fixed_made_ordinary_or_tightened) {
    // Column 0 has its lower bound 5 above its upper bound 3, so zero is its one remaining value
    // and it is fixed there. Column 1 has lower bound 0, so its range already contains zero and it
    // becomes continuous. Column 2 has its upper bound cut from 200000 to 100000. Column 3 is an
    // ordinary integer.
    HgLp lp = denseLp({0, 0, 0, 1}, {5, 0, 5000, 0}, {3, 7, 200000, 1}, {}, {}, {});
    lp.integrality_ = {HgVarType::kSemiContinuous, HgVarType::kSemiContinuous, HgVarType::kSemiInteger,
                       HgVarType::kInteger};
    bool made_mods = false;
    EXPECT_EQ(assessSemiVariables(lp, options, made_mods), HgStatus::kWarning);
    EXPECT_TRUE(made_mods);
    EXPECT_EQ(lp.col_lower_[0], 0);
    EXPECT_EQ(lp.col_upper_[0], 0);
    EXPECT_EQ(lp.integrality_[1], HgVarType::kContinuous);
    EXPECT_EQ(lp.col_upper_[2], 100000);
    // The old bounds and types are kept in the LP's modification record, from which they are
    // restored.
    lp.unapplyMods();
    EXPECT_EQ(lp.col_lower_[0], 5);
    EXPECT_EQ(lp.integrality_[1], HgVarType::kSemiContinuous);
    EXPECT_EQ(lp.col_upper_[2], 200000);

    // A lower bound of 20000 is below 100000 and still too large for the upper bound to be
    // tightened, whereas 5000 above was accepted. On this error the LP and its record stay
    // unchanged.
    HgLp unmovable = denseLp({0}, {20000}, {200000}, {}, {}, {});
    unmovable.integrality_ = {HgVarType::kSemiInteger};
    EXPECT_EQ(assessSemiVariables(unmovable, options, made_mods), HgStatus::kError);
    EXPECT_EQ(unmovable.col_upper_[0], 200000);
    EXPECT_TRUE(unmovable.mods_.isClear());
}

TEST_F(linh_lp_assess, clean_bounds_repairs_only_small_crossings) {
    // A crossing of 1e-8 is closed by making both bounds equal, with a warning; one of 1e-6 is too
    // wide to be rounding and is an error.
    HgLp lp = denseLp({0}, {1 + 1e-8}, {1}, {}, {}, {});
    EXPECT_EQ(cleanBounds(options, lp), HgStatus::kWarning);
    EXPECT_EQ(lp.col_lower_[0], lp.col_upper_[0]);
    lp = denseLp({0}, {1 + 1e-6}, {1}, {}, {}, {});
    EXPECT_EQ(cleanBounds(options, lp), HgStatus::kError);
}

}  // namespace
}  // namespace linh

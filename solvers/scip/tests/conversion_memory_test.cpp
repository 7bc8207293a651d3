// The room a block's form takes, estimated before it is built: a form that
// fits is built, one that does not is skipped where the block's whole row
// is refused by its own check, and the model is refused with the sizes and
// the limit where only the whole row would fit.

#include "solvers/scip/sc_conversion_memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solvers/scip/tests/scip_test_support.h"

namespace {

using scipa::block_form;
using scipa::form_room;

constexpr double c_mb = 1048576.0;

struct room_case {
    const char* name;
    scipa::block_sizes sizes;
    block_form form;
    double memory_mb;
    form_room expected;
    // The limit as a refusal names it.
    const char* limit = nullptr;
};

// A dense block of 300 columns (45,150 entries of its upper triangle) in a
// model of one row: its factor takes about 1.4 MB, its split 3.6 MB, its
// whole row's curvature check 2.1 MB.
constexpr scipa::block_sizes c_block_300{1, 300, 300, 300, 45150, 37};
// A block of 100 columns in a model of 10^6 entries (12 MB of them).
constexpr scipa::block_sizes c_large_model{100000, 100000, 1000000, 100, 5050, 16};

const room_case c_room_cases[] = {
    {"factor_fits", c_block_300, block_form::dense_factor, 100.0, form_room::fits},
    {"split_fits", c_block_300, block_form::split, 4.0, form_room::fits},
    {"split_beyond_while_whole_fits", c_block_300, block_form::split, 2.5, form_room::refused, "more than the 2.5 MB"},
    {"split_and_whole_beyond", c_block_300, block_form::split, 1.0, form_room::too_large},
    {"whole_beyond", c_block_300, block_form::whole, 2.0, form_room::too_large},
    {"whole_fits", c_block_300, block_form::whole, 2.5, form_room::fits},
    {"factor_beyond_for_the_model", c_large_model, block_form::dense_factor, 4.0, form_room::refused,
     "more than the 4 MB"},
    {"factor_and_whole_beyond", c_block_300, block_form::dense_factor, 0.5, form_room::too_large},
};

TEST(scip_conversion_memory, a_form_is_built_skipped_or_refused_by_its_estimate) {
    for (const room_case& c : c_room_cases) {
        SCOPED_TRACE(c.name);
        scipa::testing::scip_env env;
        EXPECT_EQ(scipa::room_for_form(c.sizes, c.form, c.memory_mb * c_mb), c.expected);
        // Only a refusal is logged, as an error that names the sizes and
        // the limit.
        const std::vector<std::string> problems = env.problems();
        ASSERT_EQ(problems.size(), c.expected == form_room::refused ? 1u : 0u);
        if (c.expected != form_room::refused) continue;
        const std::string columns = "A block of " + std::to_string(c.sizes.block_columns) + " columns";
        EXPECT_NE(problems[0].find(columns), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find(c.limit), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find("the model is refused."), std::string::npos) << problems[0];
    }
}

// The estimates grow with the block and the model, and a split holds more
// dense copies than the factor.
TEST(scip_conversion_memory, the_estimates_follow_the_sizes) {
    const double factor = scipa::form_bytes(c_block_300, block_form::dense_factor);
    EXPECT_GT(factor, 300.0 * 300.0 * sizeof(double));
    EXPECT_GT(scipa::form_bytes(c_block_300, block_form::split), 4.0 * 300.0 * 300.0 * sizeof(double));
    EXPECT_DOUBLE_EQ(scipa::form_bytes(c_block_300, block_form::whole), 3.0 * 300.0 * 300.0 * sizeof(double));
    scipa::block_sizes larger_model = c_block_300;
    larger_model.entries += 1000;
    EXPECT_GT(scipa::form_bytes(larger_model, block_form::dense_factor), factor);
    scipa::block_sizes larger_rank = c_block_300;
    larger_rank.rank += 1;
    EXPECT_GT(scipa::form_bytes(larger_rank, block_form::dense_factor), factor);
}

}  // namespace

// Name repairs before a file is written, the LP name check and the choice of
// an objective name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solvers/linh/io/HgModelUtils.h"
#include "solvers/linh/lp/HgHessian.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh {
namespace {

using name_list = std::vector<std::string>;

// One call of normaliseNames: in, count, suffix and type go in, the rest is expected afterwards.
// count may differ from in.size(); surplus names are then dropped and missing ones treated as
// blank.
struct normalise_case {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* id;
    name_list in;
    int count;
    int suffix;
    HgFileType type;
    name_list out;
    HgStatus status;
    const char* warning;  // the one warning logged, or null
    // Null means the same as "keep": the caller's prefix is left as it was.
    const char* prefix;
    int next_suffix;
};

class linh_names_normalise : public ::testing::TestWithParam<normalise_case> {};

TEST_P(linh_names_normalise, repairs_names_and_reports_the_repair) {
    const normalise_case& c = GetParam();
    testing::linh_log_root root;
    // The names are repaired in place, so the call gets a copy of the constant parameter.
    name_list list = c.in;
    // A marker no repair produces, which shows whether the call wrote a prefix.
    std::string prefix = "keep";
    int suffix = c.suffix;
    HgNameHash hash;
    // Filled beforehand so that the check for an empty map proves the call clears it, even where
    // the names need no repair.
    hash.form(name_list{"stale"});
    EXPECT_EQ(normaliseNames(root.options, true, c.count, prefix, suffix, list, hash, c.type), c.status);
    EXPECT_EQ(list, c.out);
    EXPECT_TRUE(hash.name2index.empty());
    if (c.warning == nullptr) {
        EXPECT_TRUE(root.log().problems().empty());
    } else {
        // The whole list is compared, so a second message would fail the case too.
        EXPECT_EQ(root.log().problems(), name_list{c.warning});
    }
    EXPECT_EQ(prefix, c.prefix == nullptr ? "keep" : c.prefix);
    EXPECT_EQ(suffix, c.next_suffix);
}

// Names suffix 0 whatever suffix the caller passed, because a rebuild starts numbering afresh.
const char* const kRebuilt =
    "Column names are not present, or contain duplicates: using names with prefix <c>, beginning with suffix 0";

// Two repairs number differently. A rebuild, caused by a repeat or by having no non-empty name,
// ignores the given suffix: 4 goes in, c0 and c1 come out, and 2 is left as the next. Filling
// blanks among real names continues from it: 5 gives c_uq5 and leaves 6. So {"", ""} is rebuilt,
// while {"a"} with count 3 keeps "a" and gains c_uq0 and c_uq1.
INSTANTIATE_TEST_SUITE_P(
    cases, linh_names_normalise,
    ::testing::Values(
        normalise_case{
            "good_names_untouched", {"x", "y"}, 2, 3, HgFileType::kLp, {"x", "y"}, HgStatus::kOk, nullptr, nullptr, 3},
        normalise_case{"mps_space_to_underscore",
                       {"x y", "z"},
                       2,
                       0,
                       HgFileType::kMps,
                       {"x_y", "z"},
                       HgStatus::kWarning,
                       "Replaced spaces in 1 column name by underscores",
                       "keep",
                       0},
        // Names the LP format cannot hold are left to the LP writer, which
        // changes only them.
        normalise_case{"lp_space_left_to_the_writer",
                       {"x y", "z"},
                       2,
                       0,
                       HgFileType::kLp,
                       {"x y", "z"},
                       HgStatus::kOk,
                       nullptr,
                       nullptr,
                       0},
        normalise_case{
            "lp_minus_left_to_the_writer", {"a-b"}, 1, 0, HgFileType::kLp, {"a-b"}, HgStatus::kOk, nullptr, nullptr, 0},
        normalise_case{
            "lp_leading_digit_passes", {"1x"}, 1, 0, HgFileType::kLp, {"1x"}, HgStatus::kOk, nullptr, nullptr, 0},
        normalise_case{"repeat_rebuilds_mps",
                       {"a", "a"},
                       2,
                       4,
                       HgFileType::kMps,
                       {"c0", "c1"},
                       HgStatus::kWarning,
                       kRebuilt,
                       "c",
                       2},
        normalise_case{"repeat_rebuilds_none",
                       {"a", "a"},
                       2,
                       4,
                       HgFileType::kNone,
                       {"c0", "c1"},
                       HgStatus::kWarning,
                       kRebuilt,
                       "c",
                       2},
        normalise_case{"blank_gets_unique_name",
                       {"a", "", "b"},
                       3,
                       5,
                       HgFileType::kNone,
                       {"a", "c_uq5", "b"},
                       HgStatus::kWarning,
                       "Replaced 1 blank column name by one with prefix <c_uq>, beginning with suffix 5",
                       "c_uq",
                       6},
        normalise_case{"extra_name_dropped",
                       {"a", "b", "c"},
                       2,
                       0,
                       HgFileType::kNone,
                       {"a", "b"},
                       HgStatus::kOk,
                       nullptr,
                       nullptr,
                       0},
        normalise_case{"missing_names_are_blanks",
                       {"a"},
                       3,
                       0,
                       HgFileType::kNone,
                       {"a", "c_uq0", "c_uq1"},
                       HgStatus::kWarning,
                       "Replaced 2 blank column names by ones with prefix <c_uq>, beginning with suffix 0",
                       "c_uq",
                       2},
        normalise_case{
            "absent_names_built", {}, 2, 7, HgFileType::kNone, {"c0", "c1"}, HgStatus::kWarning, kRebuilt, "c", 2},
        normalise_case{"all_empty_names_built",
                       {"", ""},
                       2,
                       7,
                       HgFileType::kNone,
                       {"c0", "c1"},
                       HgStatus::kWarning,
                       kRebuilt,
                       "c",
                       2}),
    [](const ::testing::TestParamInfo<normalise_case>& param_info) { return std::string(param_info.param.id); });

// This overload handles columns and then rows. The row list stays empty, yet its pass still logs a
// warning, hence two problems with the row message last.
TEST(linh_names, model_without_names_gets_both_kinds_rebuilt) {
    testing::linh_log_root root;
    HgLp lp;
    lp.num_col_ = 2;
    EXPECT_EQ(normaliseNames(root.options, lp, HgFileType::kMps), HgStatus::kWarning);
    EXPECT_EQ(lp.col_names_, (name_list{"c0", "c1"}));
    EXPECT_TRUE(lp.row_names_.empty());
    EXPECT_EQ(root.log().problems().size(), 2u);
    // The extra spaces after "Row" pad it to the width of "Column ", and the comparison is exact.
    EXPECT_EQ(root.log().problems().back(),
              "Row    names are not present, or contain duplicates: using names with prefix <r>, beginning with "
              "suffix 0");
}

// An empty list and an empty name both pass. Bytes outside ASCII are not judged alike: the two
// three-byte sequences pass, while \xC3\xA9 below is refused.
TEST(linh_names, lp_name_character_set) {
    EXPECT_FALSE(hasIllegalNameForLpFile({}));
    EXPECT_FALSE(hasIllegalNameForLpFile({"", "az_AZ09.!\"#$%&(),;?@{}~", "\xE2\x80\x98q\xE2\x80\x99"}));
    // Each bad name follows a good one, so a check that stopped at the first name would fail here.
    // The space and the minus are refused although normaliseNames leaves them in place for kLp.
    for (const char* bad : {"a b", "a\tb", "a'b", "a*b", "a+b", "a-b", "a/b", "a:b", "a<b", "a=b", "a>b", "a[b", "a\\b",
                            "a]b", "a^b", "a`b", "a|b", "\xC3\xA9"})
        EXPECT_TRUE(hasIllegalNameForLpFile({"ok", bad})) << bad;
}

TEST(linh_names, spaces_and_lengths) {
    testing::linh_log_root root;
    std::string name = "a b\tc ";
    // The result tells whether anything changed, so the second call returns false. Only spaces are
    // replaced: the tab stays, and the trailing space becomes an underscore.
    EXPECT_TRUE(replaceSpacesByUnderscores(name));
    EXPECT_EQ(name, "a_b\tc_");
    EXPECT_FALSE(replaceSpacesByUnderscores(name));
    HgLp lp;
    lp.col_names_ = {"x", "long name"};
    lp.row_names_ = {"r", "longest row"};
    EXPECT_TRUE(hasNamesWithSpaces(root.options, lp));
    // The maximum runs over both lists: "long name" has 9 characters and "longest row" has 11.
    EXPECT_EQ(maxNameLength(lp), 11);
    EXPECT_EQ(maxNameLength(name_list{}), 0);
    lp.col_names_ = {"x"};
    lp.row_names_ = {"r"};
    EXPECT_FALSE(hasNamesWithSpaces(root.options, lp));
}

// The base name depends on whether the model has an objective, and a number is added until no row
// name matches after trimming.
TEST(linh_names, objective_name_avoids_trimmed_row_names) {
    HgLp lp;
    lp.num_col_ = 1;
    lp.col_cost_ = {0.0};
    lp.num_row_ = 3;
    lp.row_names_ = {" Obj\t", "Obj1", "NoObj"};
    // All costs are zero and there is no Hessian, so the base is "NoObj". A row already has it,
    // which gives "NoObj1".
    EXPECT_EQ(findModelObjectiveName(&lp, nullptr), "NoObj1");
    HgHessian hessian;
    // A Hessian of non-zero dimension counts as an objective even with zero costs. " Obj\t" trims
    // to "Obj" and "Obj1" is taken as well, so the result is "Obj2".
    hessian.dim_ = 1;
    EXPECT_EQ(findModelObjectiveName(&lp, &hessian), "Obj2");
    // A NaN cost counts as non-zero, so the base is "Obj" without a Hessian too.
    lp.col_cost_ = {std::nan("")};
    EXPECT_EQ(findModelObjectiveName(&lp, nullptr), "Obj2");
    // The comparison is case-sensitive: a row "obj" does not block "Obj".
    lp.row_names_ = {"obj", "x", "y"};
    EXPECT_EQ(findModelObjectiveName(&lp, nullptr), "Obj");
    // Only the first num_row_ names count, so with no rows the leftover "Obj" blocks nothing.
    lp.num_row_ = 0;
    lp.row_names_ = {"Obj"};
    EXPECT_EQ(findModelObjectiveName(&lp, nullptr), "Obj");
    // A name stored in the model is returned as it stands, even when a row bears the same one.
    lp.objective_name_ = "obj";
    lp.num_row_ = 1;
    lp.row_names_ = {"obj"};
    EXPECT_EQ(findModelObjectiveName(&lp, nullptr), "obj");
}

}  // namespace
}  // namespace linh

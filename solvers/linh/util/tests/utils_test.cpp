/*
 * Checks index collections (interval, set or mask), the walk over their runs, and small numeric,
 * transpose and checking helpers. Collections are normally built by create, which validates its
 * arguments and returns a code; the tests of ok fill the fields directly to reach states that
 * create would refuse. The walk keeps its position in variables owned by the caller, starting from
 * limits and passing them to updateOutInIndex again and again. Messages are read from the log of a
 * linh_log_root made before the call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "solvers/linh/util/HgIndexCollection.h"
#include "solvers/linh/util/HgUtils.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh {
namespace {

// An input set and the code create returns for it: 0 for a valid set, 3 for entries that do not
// strictly increase, and -(k + 1) when entry k lies outside [0, dimension).
struct SetCreateCase {
    const char* name;
    std::vector<int> set;
    int dimension;
    int result;
};

class linh_index_set_create : public ::testing::TestWithParam<SetCreateCase> {};

TEST_P(linh_index_set_create, returns_its_code) {
    const SetCreateCase& c = GetParam();
    HgIndexCollection collection;
    EXPECT_EQ(create(collection, static_cast<int>(c.set.size()), c.set.data(), c.dimension), c.result);
}

// In {0, 5} with dimension 5 the bad entry is number 1, which gives -2; in {-1, 2} it is number 0,
// which gives -1. The offset of one keeps a bad first entry distinct from success.
INSTANTIATE_TEST_SUITE_P(linh_utils, linh_index_set_create,
                         ::testing::Values(SetCreateCase{"valid", {0, 3, 4}, 5, 0}, SetCreateCase{"empty", {}, 5, 0},
                                           SetCreateCase{"repeated", {2, 2}, 5, 3},
                                           SetCreateCase{"decreasing", {3, 1}, 5, 3},
                                           SetCreateCase{"second_at_dimension", {0, 5}, 5, -2},
                                           SetCreateCase{"negative_first", {-1, 2}, 5, -1}),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(linh_utils, interval_and_mask_creation_check_their_arguments) {
    HgIndexCollection collection;
    // Both interval ends are inclusive, so with dimension 5 the largest upper end is 4.
    EXPECT_EQ(create(collection, 0, 5, 5), 1);
    // A refused create does not leave the collection marked as an interval.
    EXPECT_FALSE(collection.is_interval_);
    EXPECT_EQ(create(collection, -1, 2, 5), 1);
    EXPECT_EQ(create(collection, 0, 4, 5), 0);
    EXPECT_TRUE(collection.is_interval_);
    EXPECT_EQ(dataSize(collection), 5);

    HgIndexCollection empty_interval;
    // An upper end just below the lower one is a valid empty interval, not an error.
    EXPECT_EQ(create(empty_interval, 3, 2, 5), 0);
    EXPECT_EQ(dataSize(empty_interval), 0);

    HgIndexCollection mask;
    const int bits[] = {1, 0, 1};
    EXPECT_EQ(create(mask, bits, -1), 1);
    EXPECT_EQ(create(mask, bits, 3), 0);
    EXPECT_EQ(mask.mask_, (std::vector<int>{1, 0, 1}));
    // For a mask the data size is its dimension, 3, not the number of set bits, 2.
    EXPECT_EQ(dataSize(mask), 3);

    // The value 7 makes it visible that limits leaves both arguments alone for an undefined
    // collection.
    int from = 7;
    int to = 7;
    HgIndexCollection none;
    limits(none, from, to);
    EXPECT_EQ(from, 7);
    EXPECT_EQ(to, 7);
    limits(mask, from, to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 2);
}

// The runs of selected ("out") and unselected ("in") indices the walk yields.
std::vector<std::pair<int, int>> runs(const HgIndexCollection& collection) {
    std::vector<std::pair<int, int>> result;
    // This empty range stays in place when limits writes nothing, so an undefined collection
    // yields no runs.
    int from = 0;
    int to = -1;
    limits(collection, from, to);
    // These variables carry the walk from one call to the next and must not be reset inside the
    // loop. in_to starts at -1, just before index 0.
    int out_from = 0, out_to = 0, in_from = 0, in_to = -1, current = 0;
    for (int k = from; k <= to; k++) {
        updateOutInIndex(collection, out_from, out_to, in_from, in_to, current);
        result.emplace_back(out_from, out_to);
        result.emplace_back(in_from, in_to);
        // The range from limits is an upper bound on the steps. The six-entry mask below is
        // finished after three passes, and going on would add runs past the end.
        if (in_to >= collection.dimension_ - 1) break;
    }
    return result;
}

TEST(linh_utils, walk_yields_alternating_selected_and_unselected_runs) {
    HgIndexCollection set;
    const int entries[] = {1, 2, 3, 7};
    ASSERT_EQ(create(set, 4, entries, 10), 0);
    // The walk starts at the first selected entry, so index 0 appears in no run. Then 1 to 3 are
    // selected, 4 to 6 are not, 7 is, and 8 to 9 are not.
    EXPECT_EQ(runs(set), (std::vector<std::pair<int, int>>{{1, 3}, {4, 6}, {7, 7}, {8, 9}}));

    HgIndexCollection mask;
    const int bits[] = {0, 0, 1, 1, 0, 1};
    ASSERT_EQ(create(mask, bits, 6), 0);
    // A mask is walked from index 0. Since that index is not selected, the first selected run is
    // the empty {0, -1}. Index 5 is selected, so the last unselected run is the empty {6, 5},
    // whose end of 5 stops the loop.
    EXPECT_EQ(runs(mask), (std::vector<std::pair<int, int>>{{0, -1}, {0, 1}, {2, 3}, {4, 4}, {5, 5}, {6, 5}}));

    HgIndexCollection interval;
    ASSERT_EQ(create(interval, 2, 4, 8), 0);
    // As with the set, the indices before the first selected one, here 0 and 1, are not reported.
    EXPECT_EQ(runs(interval), (std::vector<std::pair<int, int>>{{2, 4}, {5, 7}}));
}

struct OkCase {
    const char* name;
    HgIndexCollection collection;
    const char* message;  // null: valid
};

// Fills the fields without any check, so that contradictory or out-of-range collections can be
// handed to ok. The entries go into the set fields whatever the kind, and into the mask as well
// when mask is true.
HgIndexCollection makeCollection(bool interval, bool set, bool mask, int dimension, int from, int to,
                                 std::vector<int> entries) {
    HgIndexCollection c;
    c.dimension_ = dimension;
    c.is_interval_ = interval;
    c.from_ = from;
    c.to_ = to;
    c.is_set_ = set;
    c.set_num_entries_ = static_cast<int>(entries.size());
    c.set_ = entries;
    c.is_mask_ = mask;
    // The move has to come last, because the count and set_ above are taken from the same vector.
    if (mask) c.mask_ = std::move(entries);
    return c;
}

class linh_index_collection_ok : public ::testing::TestWithParam<OkCase> {};

TEST_P(linh_index_collection_ok, names_the_first_fault) {
    const OkCase& c = GetParam();
    testing::linh_log_root root;
    EXPECT_EQ(ok(c.collection), c.message == nullptr);
    const auto entries = root.log().entries();
    if (c.message == nullptr) {
        EXPECT_TRUE(entries.empty());
        return;
    }
    // Exactly one message is expected: ok stops at the first fault it finds.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, c.message);
    EXPECT_EQ(entries[0].level, zb::logs::level_type::info);
}

// Limits in the messages are inclusive, so dimension 5 shows as an upper bound of 4. A clash of
// kinds is reported first: interval_and_mask has one mask entry for dimension 5, yet the message
// names the clash.
INSTANTIATE_TEST_SUITE_P(
    linh_utils, linh_index_collection_ok,
    ::testing::Values(OkCase{"interval", makeCollection(true, false, false, 5, 0, 4, {}), nullptr},
                      OkCase{"interval_and_set", makeCollection(true, true, false, 5, 0, 4, {1}),
                             "Index collection is both interval and set"},
                      OkCase{"interval_and_mask", makeCollection(true, false, true, 5, 0, 4, {1}),
                             "Index collection is both interval and mask"},
                      OkCase{"interval_below_zero", makeCollection(true, false, false, 5, -1, 4, {}),
                             "Index interval lower limit is -1 < 0"},
                      OkCase{"interval_to_dimension", makeCollection(true, false, false, 5, 0, 5, {}),
                             "Index interval upper limit is 5 > 4"},
                      OkCase{"set_and_mask", makeCollection(false, true, true, 5, 0, 0, {1}),
                             "Index collection is both set and mask"},
                      OkCase{"empty_set", makeCollection(false, true, false, 5, 0, 0, {}), "Index set is NULL"},
                      OkCase{"set_out_of_bounds", makeCollection(false, true, false, 5, 0, 0, {1, 5}),
                             "Index set entry set[1] = 5 is out of bounds [0, 4]"},
                      OkCase{"set_not_increasing", makeCollection(false, true, false, 5, 0, 0, {2, 2}),
                             "Index set entry set[1] = 2 is not greater than previous entry 2"},
                      OkCase{"set", makeCollection(false, true, false, 5, 0, 0, {0, 4}), nullptr},
                      OkCase{"empty_mask", makeCollection(false, false, true, 5, 0, 0, {}), "Index mask is NULL"},
                      OkCase{"undefined", HgIndexCollection{}, "Undefined index collection"}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

TEST(linh_utils, sparse_transpose_lists_columns_increasingly_in_every_row) {
    // Columns: 0 = {row 2: 1, row 0: 2}, 1 = {}, 2 = {row 0: 3, row 1: 4}.
    const std::vector<int> start = {0, 2, 2, 4};
    // Column 0 lists row 2 before row 0, so the input need not be sorted within a column.
    const std::vector<int> index = {2, 0, 0, 1};
    const std::vector<double> value = {1, 2, 3, 4};
    std::vector<int> ar_start;
    std::vector<int> ar_index;
    std::vector<double> ar_value;
    hgSparseTranspose(3, 3, start, index, value, ar_start, ar_index, ar_value);
    // Row 0 has two entries and rows 1 and 2 have one each, giving the starts 0, 2, 3, 4. Row 0
    // then holds columns 0 and 2 with values 2 and 3, row 1 holds column 2 with 4, and row 2 holds
    // column 0 with 1.
    EXPECT_EQ(ar_start, (std::vector<int>{0, 2, 3, 4}));
    EXPECT_EQ(ar_index, (std::vector<int>{0, 2, 2, 0}));
    EXPECT_EQ(ar_value, (std::vector<double>{2, 3, 4, 1}));
}

TEST(linh_utils, user_data_checks_log_only_for_null) {
    testing::linh_log_root root;
    const int ints[] = {1};
    const double doubles[] = {1};
    const HgVarType types[] = {HgVarType::kInteger};
    // The result is an error flag: false for a usable pointer, true for null.
    EXPECT_FALSE(intUserDataNotNull(root.options, ints, "column indices"));
    EXPECT_FALSE(doubleUserDataNotNull(root.options, doubles, "costs"));
    EXPECT_FALSE(hgVarTypeUserDataNotNull(root.options, types, "types"));
    EXPECT_TRUE(root.log().entries().empty());
    EXPECT_TRUE(intUserDataNotNull(root.options, nullptr, "column indices"));
    EXPECT_TRUE(doubleUserDataNotNull(root.options, nullptr, "costs"));
    EXPECT_TRUE(hgVarTypeUserDataNotNull(root.options, nullptr, "integrality"));
    EXPECT_EQ(root.log().level_of("User-supplied column indices are NULL"), zb::logs::level_type::error);
    EXPECT_TRUE(root.log().contains("User-supplied costs are NULL"));
    EXPECT_TRUE(root.log().contains("User-supplied integrality are NULL"));
}

TEST(linh_utils, numeric_helpers) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(getNorm2({}), 0.0);
    // This is the sum of squares, 9 + 16, with no square root taken.
    EXPECT_EQ(getNorm2({3, -4}), 25.0);
    EXPECT_TRUE(hg_isInfinity(kInf));
    // Positive infinity alone passes: negative infinity, the largest finite double and NaN do not.
    EXPECT_FALSE(hg_isInfinity(-kInf));
    EXPECT_FALSE(hg_isInfinity(std::numeric_limits<double>::max()));
    EXPECT_FALSE(hg_isInfinity(std::nan("")));
    EXPECT_EQ(hgRelativeDifference(0, 0.5), 0.5);
    // The results fit a divisor of at least 1 that negative values do not raise: 2 / 1 here, 0.5 /
    // 1 above and 5 / 10 below.
    EXPECT_EQ(hgRelativeDifference(-4, -2), 2.0);
    EXPECT_EQ(hgRelativeDifference(10, 5), 0.5);
    // The scale brings the magnitude into (0.5, 1]: 8 becomes 1, 5 becomes 0.625 and 0.3 becomes
    // 0.6. So 5 is scaled by 1/8 and not by 1/4. The sign is ignored, and zero gets the neutral
    // scale 1.
    const std::vector<std::pair<double, double>> scales = {{8, 0.125}, {5, 0.125},  {0.3, 2},
                                                           {0, 1},     {-8, 0.125}, {1, 1}};
    for (const auto& [value, scale] : scales) EXPECT_EQ(nearestPowerOfTwoScale(value), scale) << value;
}

TEST(linh_utils, assert_logs_an_error_and_pause_returns_its_flag) {
    testing::linh_log_root root;
    hgAssert(true, "fine");
    EXPECT_TRUE(root.log().entries().empty());
    // A failed check is logged and control returns to the caller; the lines below depend on that.
    hgAssert(false, "basis size");
    EXPECT_EQ(root.log().level_of("Failing hgAssert(\"basis size\")"), zb::logs::level_type::error);
    EXPECT_EQ(root.log().entries().size(), 1u);  // the debug hook writes nothing
    EXPECT_TRUE(hgPause(true, "here"));
    EXPECT_FALSE(hgPause(false, "here"));
    EXPECT_EQ(root.log().entries().size(), 1u);
}

}  // namespace
}  // namespace linh

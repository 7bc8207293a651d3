// Checks of matrices from outside: refusals with their messages, compaction, duplicates, small and large values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "solvers/linh/la/HgMatrixAssess.h"
#include "solvers/linh/la/HgSparseMatrix.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh {
namespace {

using zb::logs::level_type;

// One call of assessMatrix with the outcome expected of it: the returned status, the log lines
// and, where given, the arrays as the call leaves them. The drop tolerance 1e-12 and the
// large-value limit 1e15 are fixed in the test body, so the values of a case are chosen around
// those two numbers.
struct AssessCase {
    // Also becomes the name of the gtest case, so it must be unique within the table and hold only
    // letters, digits and underscores.
    const char* name;
    // Legal indices run from 0 to vec_dim - 1; with vec_dim 3 the index 3 is already refused.
    int vec_dim;
    int num_vec;
    // Offsets of the vectors, normally num_vec + 1 of them. The last one is taken as the number of
    // nonzeros, whatever the lengths of index and value.
    std::vector<int> start;
    std::vector<int> index;
    std::vector<double> value;
    bool sum_duplicates;
    HgStatus status;
    std::vector<std::string> messages;  // in order, all of them
    // Compared only when at least one message was logged; cases without messages put unknown here.
    level_type last_level;
    // After a run that is not refused: the compacted arrays.
    std::vector<int> kept_start;
    // Holds just the entries that survive, in their stored order, which need not be increasing:
    // duplicate_summed expects 3 before 1.
    std::vector<int> kept_index;
    std::vector<double> kept_value;
};

// Adds no state of its own; it ties the test body to the table of cases instantiated under the
// same name.
class linh_assess_matrix : public ::testing::TestWithParam<AssessCase> {};

// Runs one case in three stages: status, then log, then arrays. A status mismatch does not stop
// the later stages, so a failing case still shows which messages came out.
TEST_P(linh_assess_matrix, reports_and_compacts) {
    const AssessCase& c = GetParam();
    testing::linh_log_root root;
    // The parameter is const and shared, while assessMatrix compacts its arguments in place, hence
    // working copies.
    std::vector<int> start = c.start;
    std::vector<int> index = c.index;
    std::vector<double> value = c.value;
    EXPECT_EQ(assessMatrix(root.options, "Constraint", c.vec_dim, c.num_vec, start, index, value, 1e-12, 1e15,
                           c.sum_duplicates),
              c.status);
    const auto entries = root.log().entries();
    // An ASSERT because the loop below indexes messages by the position of a log entry; with more
    // entries than messages it would read past the end.
    ASSERT_EQ(entries.size(), c.messages.size());
    for (size_t k = 0; k < entries.size(); k++) EXPECT_EQ(entries[k].text, c.messages[k]);
    if (!entries.empty()) {
        EXPECT_EQ(entries.back().level, c.last_level);
    }
    // An empty kept_start means the arrays are not examined. This depends on the case and not on
    // its status: large_value_kept_and_refused expects kError and still lists the arrays, which
    // must come back unchanged.
    if (c.kept_start.empty()) return;
    EXPECT_EQ(start, c.kept_start);
    // Only the first start.back() entries are compared, so the test accepts index and value arrays
    // that are longer than the compacted matrix.
    const size_t num_nz = static_cast<size_t>(start.back());
    EXPECT_EQ(std::vector<int>(index.begin(), index.begin() + static_cast<long>(num_nz)), c.kept_index);
    EXPECT_EQ(std::vector<double>(value.begin(), value.begin() + static_cast<long>(num_nz)), c.kept_value);
}

constexpr HgStatus kOk = HgStatus::kOk;
constexpr HgStatus kError = HgStatus::kError;
constexpr HgStatus kWarning = HgStatus::kWarning;

// In duplicate_summed, vector 0 holds (3, 1.0), (1, 2.0), (3, 4.0): the second 3 is added at the
// position of the first, giving 5.0, and vector 1 moves from offset 3 to 2. In
// duplicates_cancel_and_drop, 1.0 - 0.5 - 0.5 leaves 0, which is dropped without a warning. Both
// limits are inclusive: -1e-12 is dropped and 1e15 counts as large. In arrays_too_short the start
// of 1 is not complained about, since the size checks come first and report both arrays. In
// last_start_beyond_nonzeros the count is 2, the last start, although three entries are stored.
INSTANTIATE_TEST_SUITE_P(
    linh_assess, linh_assess_matrix,
    ::testing::Values(
        AssessCase{"no_vectors", 3, 0, {0}, {}, {}, false, kOk, {}, level_type::unknown, {0}, {}, {}},
        AssessCase{"start_not_zero",
                   3,
                   1,
                   {1, 1},
                   {0},
                   {1.0},
                   false,
                   kError,
                   {"Constraint matrix start vector begins with 1 rather than 0"},
                   level_type::error,
                   {},
                   {},
                   {}},
        AssessCase{"arrays_too_short",
                   3,
                   0,
                   {1},
                   {},
                   {},
                   false,
                   kError,
                   {"Matrix dimension validation fails on index size = 0 < 1 = number of nonzeros",
                    "Matrix dimension validation fails on value size = 0 < 1 = number of nonzeros"},
                   level_type::error,
                   {},
                   {},
                   {}},
        AssessCase{"start_array_short",
                   3,
                   3,
                   {0, 1, 2},
                   {0, 1},
                   {1.0, 1.0},
                   false,
                   kError,
                   {"Matrix dimension validation fails on start size = 3 < 4 = num vectors + 1"},
                   level_type::error,
                   {},
                   {},
                   {}},
        AssessCase{"negative_vectors",
                   3,
                   -1,
                   {0},
                   {},
                   {},
                   false,
                   kError,
                   {"Matrix dimension validation fails on number of vectors = -1 < 0"},
                   level_type::error,
                   {},
                   {},
                   {}},
        AssessCase{"start_decreases",
                   3,
                   3,
                   {0, 2, 1, 3},
                   {0, 1, 2},
                   {1.0, 1.0, 1.0},
                   false,
                   kError,
                   {"Constraint matrix packed vector 2 has illegal start of 1 < 2 = previous start"},
                   level_type::error,
                   {},
                   {},
                   {}},
        AssessCase{"last_start_beyond_nonzeros",
                   3,
                   2,
                   {0, 3, 2},
                   {0, 1, 2},
                   {1.0, 1.0, 1.0},
                   false,
                   kError,
                   {"Constraint matrix packed vector 2 has illegal start of 3 > 2 = number of nonzeros"},
                   level_type::error,
                   {},
                   {},
                   {}},
        AssessCase{"negative_index",
                   3,
                   1,
                   {0, 1},
                   {-1},
                   {1.0},
                   false,
                   kError,
                   {"Constraint matrix packed vector 0, entry 0, is illegal index -1"},
                   level_type::error,
                   {},
                   {},
                   {}},
        AssessCase{
            "index_at_dimension",
            3,
            1,
            {0, 2},
            {0, 3},
            {1.0, 1.0},
            false,
            kError,
            {"Constraint matrix packed vector 0, entry 1, is illegal index            3 >= 3 = vector dimension"},
            level_type::error,
            {},
            {},
            {}},
        AssessCase{
            "negative_dimension",
            -1,
            1,
            {0, 1},
            {0},
            {1.0},
            false,
            kError,
            {"Constraint matrix packed vector 0, entry 0, is illegal index            0 >= -1 = vector dimension"},
            level_type::error,
            {},
            {},
            {}},
        AssessCase{"duplicate_refused",
                   5,
                   1,
                   {0, 3},
                   {3, 1, 3},
                   {1.0, 2.0, 4.0},
                   false,
                   kError,
                   {"Constraint matrix packed vector 0, entry 2, is duplicate index 3"},
                   level_type::error,
                   {},
                   {},
                   {}},
        AssessCase{"duplicate_summed",
                   5,
                   2,
                   {0, 3, 4},
                   {3, 1, 3, 0},
                   {1.0, 2.0, 4.0, 7.0},
                   true,
                   kOk,
                   {"Constraint matrix packed vector contains 1 duplicate entry: summed"},
                   level_type::info,
                   {0, 2, 3},
                   {3, 1, 0},
                   {5.0, 2.0, 7.0}},
        AssessCase{"duplicates_cancel_and_drop",
                   5,
                   1,
                   {0, 3},
                   {2, 2, 2},
                   {1.0, -0.5, -0.5},
                   true,
                   kOk,
                   {"Constraint matrix packed vector contains 2 duplicate entries: summed"},
                   level_type::info,
                   {0, 0},
                   {},
                   {}},
        AssessCase{"small_values_dropped",
                   4,
                   2,
                   {0, 3, 4},
                   {0, 1, 2, 3},
                   {0.0, 1e-13, 3.0, -1e-12},
                   false,
                   kWarning,
                   {"Constraint matrix packed vector contains 3 |value| in [0, 1e-12] less than or equal to 1e-12: "
                    "ignored"},
                   level_type::warning,
                   {0, 1, 1},
                   {2},
                   {3.0}},
        AssessCase{"zeros_dropped_silently",
                   4,
                   1,
                   {0, 2},
                   {0, 1},
                   {0.0, 5.0},
                   false,
                   kOk,
                   {},
                   level_type::unknown,
                   {0, 1},
                   {1},
                   {5.0}},
        AssessCase{"large_value_kept_and_refused",
                   4,
                   1,
                   {0, 2},
                   {0, 1},
                   {1e15, -2e15},
                   false,
                   kError,
                   {"Constraint matrix packed vector contains 2 |value| in [1e+15, 2e+15] greater than 1e+15"},
                   level_type::error,
                   {0, 2},
                   {0, 1},
                   {1e15, -2e15}},
        AssessCase{"nan_refused",
                   4,
                   1,
                   {0, 2},
                   {0, 1},
                   {1.0, std::numeric_limits<double>::quiet_NaN()},
                   false,
                   kError,
                   {"Constraint matrix packed vector 0, entry 1, is NaN"},
                   level_type::error,
                   {},
                   {},
                   {}}),
    [](const auto& case_info) { return std::string(case_info.param.name); });

// For a partitioned matrix a dropped value is an error, not a warning, and each partition end must
// not lie before the start of its vector.
TEST(linh_assess, partitioned_matrices_refuse_dropped_values_and_bad_partition_ends) {
    testing::linh_log_root root;
    std::vector<int> start = {0, 2, 3};
    // One end per vector plus a closing entry, as absolute positions: vector 0 spans entries 0 and
    // 1 and is split at 1, while vector 1 spans entry 2 and has an empty first part.
    std::vector<int> p_end = {1, 2, 3};
    std::vector<int> index = {0, 1, 0};
    // The zero at entry 1 is the only value within the tolerance of 1e-9. A matrix without
    // partition drops a lone zero silently, as zeros_dropped_silently expects; here it is enough
    // for kError.
    std::vector<double> value = {1.0, 0.0, 2.0};
    EXPECT_EQ(assessMatrix(root.options, "Partitioned", 2, 2, true, start, p_end, index, value, 1e-9, 1e20, false),
              HgStatus::kError);
    EXPECT_EQ(root.log().level_of("Partitioned matrix packed partitioned vector contains 1 |value| in [0, 0] less "
                                  "than or equal to 1e-09: ignored"),
              level_type::error);
    EXPECT_EQ(root.log().entries().size(), 1u);  // zeros alone: no warning line

    // Emptied so that the next lookup can only match a line of the second call.
    root.log().reset();
    // Both offset arrays are set afresh, whereas index and value go in as the first call left
    // them. Only the end of vector 1 is wrong now: 0 lies before its start of 2.
    start = {0, 2, 3};
    p_end = {1, 0, 3};
    EXPECT_EQ(assessMatrix(root.options, "Partitioned", 2, 2, true, start, p_end, index, value, 1e-9, 1e20, false),
              HgStatus::kError);
    // The two blanks before "start" belong to the expected text.
    EXPECT_TRUE(root.log().contains("Partitioned matrix packed vector 1 has illegal partition end of 0 < 2 =  start"));
}

// Calls the size checks without the rest of the assessment, so no tolerance, name or vector
// dimension is involved.
TEST(linh_assess, dimension_check_on_its_own) {
    testing::linh_log_root root;
    // Two vectors need three partition ends, and only two are given.
    EXPECT_EQ(assessMatrixDimensions(root.options, 2, true, {0, 1, 2}, {0, 1}, {0, 1}, {1.0, 1.0}), HgStatus::kError);
    EXPECT_TRUE(root.log().contains("Matrix dimension validation fails on p_end size = 2 < 3 = num vectors + 1"));
    // With the partitioned flag off, p_end is not checked, so an empty one passes.
    EXPECT_EQ(assessMatrixDimensions(root.options, 2, false, {0, 1, 2}, {}, {0, 1}, {1.0, 1.0}), HgStatus::kOk);
    root.log().reset();
    // The nonzero count is read from start[num_vec], here start[1] = -1.
    EXPECT_EQ(assessMatrixDimensions(root.options, 1, false, {0, -1}, {}, {}, {}), HgStatus::kError);
    EXPECT_TRUE(root.log().contains("Matrix dimension validation fails on number of nonzeros = -1 < 0"));
}

// Builds a matrix from raw arrays without checking them, so that tests can hold broken ones.
// format_ keeps its default, and start must not be empty, as it determines the number of columns.
HgSparseMatrix columns(std::vector<int> start, std::vector<int> index, std::vector<double> value, int num_row) {
    HgSparseMatrix m;
    // Has to be read before start is moved from below.
    m.num_col_ = static_cast<int>(start.size()) - 1;
    m.num_row_ = num_row;
    m.start_ = std::move(start);
    m.index_ = std::move(index);
    m.value_ = std::move(value);
    return m;
}

// Covers the members that check the matrix's own arrays: the full assessment, which may change
// them, then the separate checks of starts, index bounds and large values.
TEST(linh_assess, matrix_checks_of_its_own_arrays) {
    testing::linh_log_root root;
    // Column 0 holds 1.0 and 1e-10, column 1 holds 2.0. With tolerance 1e-9 the second entry goes,
    // so the starts 0, 2, 3 become 0, 1, 2.
    HgSparseMatrix m = columns({0, 2, 3}, {0, 1, 1}, {1.0, 1e-10, 2.0}, 2);
    EXPECT_EQ(m.assess(root.options, "Hessian", 1e-9, 1e20), HgStatus::kWarning);
    EXPECT_EQ(m.start_, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(root.log().contains(
        "Hessian matrix packed vector contains 1 |value| in [1e-10, 1e-10] less than or equal to 1e-09: ignored"));

    // Run on the compacted matrix, so these also confirm that the assessment left starts and
    // indices consistent.
    EXPECT_EQ(m.assessStart(root.options), HgStatus::kOk);
    EXPECT_EQ(m.assessIndexBounds(root.options), HgStatus::kOk);
    HgSparseMatrix bad_start = columns({1, 2, 3}, {0, 1, 1}, {1, 1, 1}, 2);
    EXPECT_EQ(bad_start.assessStart(root.options), HgStatus::kError);
    EXPECT_TRUE(root.log().contains("Matrix start[0] = 1, not 0"));
    // The bound is the last start, 3, so start[1] = 4 is reported against it.
    HgSparseMatrix beyond = columns({0, 4, 3}, {0, 1, 1}, {1, 1, 1}, 2);
    EXPECT_EQ(beyond.assessStart(root.options), HgStatus::kError);
    EXPECT_TRUE(root.log().contains("Matrix start[1] = 4 > 3 = number of nonzeros"));
    HgSparseMatrix bad_index = columns({0, 1}, {-1}, {1}, 2);
    EXPECT_EQ(bad_index.assessIndexBounds(root.options), HgStatus::kError);
    EXPECT_TRUE(root.log().contains("Matrix index[0] = -1 is not in legal range of [0, 2)"));

    // An empty matrix has no large value. Otherwise magnitudes count and the limit is inclusive:
    // -1e20 is large for a limit of 1e20, -1e19 is not.
    EXPECT_FALSE(HgSparseMatrix().hasLargeValue(1e20));
    EXPECT_TRUE(columns({0, 1}, {0}, {-1e20}, 1).hasLargeValue(1e20));
    EXPECT_FALSE(columns({0, 1}, {0}, {-1e19}, 1).hasLargeValue(1e20));
}

// The smallest magnitude is 1e-11, so a threshold of 1e-12 finds nothing and 1e-10 finds one
// entry. The matrix is const, so both calls see the same values.
TEST(linh_assess, small_values_are_profiled_in_the_developer_log) {
    testing::linh_log_root root;
    root.log_dev_level = 1;
    const HgSparseMatrix m = columns({0, 3}, {0, 1, 2}, {0.5, 1e-11, 5.0}, 3);
    m.assessSmallValues(root.options, 1e-12);
    EXPECT_TRUE(root.log().entries().empty());  // nothing at or below the threshold
    m.assessSmallValues(root.options, 1e-10);
    // Matches a part of the line only, leaving the rest of the profile unchecked.
    EXPECT_TRUE(root.log().contains_part("Small values in matrix of dimension 3 with 3 nonzeros (100%)"));
}

}  // namespace
}  // namespace linh

// Dense-vector helpers, permutations, the stopwatch and the two graph searches.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "solvers/linh/ipt/sparse_utils.h"
#include "solvers/linh/ipt/tests/common.h"
#include "solvers/linh/ipt/utils.h"

namespace linh::ipt {
namespace {

using testing::kInf;
using testing::kNaN;

TEST(ipt_vector, norms_of_empty_and_special_vectors) {
    const Vector empty;
    EXPECT_EQ(Onenorm(empty), 0.0);
    EXPECT_EQ(Twonorm(empty), 0.0);
    EXPECT_EQ(Infnorm(empty), 0.0);
    EXPECT_EQ(Dot(empty, empty), 0.0);
    EXPECT_TRUE(AllFinite(empty));
    EXPECT_EQ(FindMaxAbs(empty), 0);

    // NaN compares false with everything, so wherever it stands it cannot replace the running
    // maximum, and 2.0 survives in both orders.
    EXPECT_EQ(Infnorm(Vector{kNaN, 2.0}), 2.0);
    EXPECT_EQ(Infnorm(Vector{2.0, kNaN}), 2.0);
    EXPECT_FALSE(AllFinite(Vector{1.0, kInf}));
    EXPECT_FALSE(AllFinite(Vector{kNaN}));
    EXPECT_EQ(Twonorm(Vector{3.0, -4.0}), 5.0);
    EXPECT_EQ(Onenorm(Vector{3.0, -4.0}), 7.0);
    // The first argument sets the length: 1*3 + 2*4 = 11, and the trailing 100 is not read.
    EXPECT_EQ(Dot(Vector{1.0, 2.0}, Vector{3.0, 4.0, 100.0}), 11.0);
}

struct MaxAbsCase {
    std::string name;
    Vector x;
    int expected;
};

class ipt_find_max_abs : public ::testing::TestWithParam<MaxAbsCase> {};

// An index moves only on a strictly larger magnitude. In {3, -5, 5} index 1 sets the record at 5
// and index 2 merely equals it; in {NaN, 0, -1} the first two entries fail the test against 0, so
// index 2 is the first to win.
TEST_P(ipt_find_max_abs, first_strictly_largest) { EXPECT_EQ(FindMaxAbs(GetParam().x), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(cases, ipt_find_max_abs,
                         ::testing::Values(MaxAbsCase{"tie_keeps_first", {3.0, -5.0, 5.0}, 1},
                                           MaxAbsCase{"all_zero", {0.0, 0.0}, 0},
                                           MaxAbsCase{"nan_never_wins", {kNaN, 0.0, -1.0}, 2},
                                           MaxAbsCase{"last", {1.0, 2.0, -3.0}, 2}),
                         [](const auto& param_info) { return param_info.param.name; });

TEST(ipt_perm, permute_inverse_and_back) {
    const std::vector<int> perm = {2, 0, 1};
    // Each position is stored under its target: inverse[2] = 0, inverse[0] = 1, inverse[1] = 2.
    EXPECT_EQ(InversePerm(perm), (std::vector<int>{1, 2, 0}));
    const Vector x = {10.0, 20.0, 30.0};
    Vector y(3);
    // Permute scatters: y[2] = 10, y[0] = 20, y[1] = 30.
    Permute(perm, x, y);
    EXPECT_EQ(std::vector<double>(y.begin(), y.end()), (std::vector<double>{20.0, 30.0, 10.0}));
    Vector z(3);
    // Gathering through the same perm, not its inverse, restores the original order.
    PermuteBack(perm, y, z);
    EXPECT_EQ(std::vector<double>(z.begin(), z.end()), (std::vector<double>{10.0, 20.0, 30.0}));
}

TEST(ipt_perm, inverse_refuses_entries_out_of_range) {
    EXPECT_THROW(InversePerm({0, 3}), std::out_of_range);
    EXPECT_THROW(InversePerm({-1, 0}), std::out_of_range);
}

TEST(ipt_perm, sortperm_breaks_ties_by_index_both_ways) {
    const double values[] = {2.0, 1.0, 2.0, 0.0};
    // The two 2.0 entries sit at indices 0 and 2. Ascending order lists 0 before 2, and the
    // reversed order is the exact mirror, so it lists 2 before 0.
    EXPECT_EQ(Sortperm(4, values, false), (std::vector<int>{3, 1, 0, 2}));
    EXPECT_EQ(Sortperm(4, values, true), (std::vector<int>{2, 0, 1, 3}));
    EXPECT_EQ(Sortperm(3, nullptr, false), (std::vector<int>{0, 1, 2}));
    // A null array returns the identity before the reverse flag is looked at, so both directions
    // agree.
    EXPECT_EQ(Sortperm(3, nullptr, true), (std::vector<int>{0, 1, 2}));
}

TEST(ipt_perm, sortperm_with_nan_values_is_a_permutation) {
    std::vector<double> values;
    // Every third entry is NaN and the rest take only the values 0 to 10, so the sort meets NaN
    // against NaN, NaN against numbers and many ties.
    for (int i = 0; i < 200; i++) values.push_back(i % 3 == 0 ? kNaN : static_cast<double>((i * 37) % 11));
    std::vector<int> perm = Sortperm(200, values.data(), false);
    std::vector<int> seen(200, 0);
    for (int k : perm) seen[static_cast<std::size_t>(k)]++;
    for (int s : seen) EXPECT_EQ(s, 1);
}

TEST(ipt_timer, reset_keeps_or_drops_the_finished_interval) {
    Timer timer(5.0);
    // Moving the start back fakes elapsed time without sleeping; the 0.5 tolerances absorb the
    // real time the test takes.
    timer.start -= 2.0;  // as if two seconds had passed
    timer.Reset(false);
    EXPECT_NEAR(timer.offset, 7.0, 0.5);
    EXPECT_LT(timer.Elapsed(), 0.5);
    timer.start -= 3.0;
    // With first true the 3 seconds are thrown away, so the offset stays near 7 instead of growing
    // to 10.
    timer.Reset(true);
    EXPECT_NEAR(timer.offset, 7.0, 0.5);
    EXPECT_GE(timer.Total(), timer.offset);
}

// Graph of a matrix given column-wise: column j lists the successors of node j.
struct Graph {
    std::vector<int> Ap;
    std::vector<int> Ai;
};

TEST(ipt_dfs, node_without_successors) {
    const Graph g{{0, 0, 0}, {}};
    std::vector<int> xi(2), marked(2, 0), pstack(2);
    // The output stack is filled downwards from the given top: starting at 2, one reached node
    // lands in xi[1] and the new top 1 is returned. The 7 is the stamp written to the marks.
    EXPECT_EQ(DepthFirstSearch(1, g.Ap.data(), g.Ai.data(), nullptr, 2, xi.data(), marked.data(), 7, pstack.data()), 1);
    EXPECT_EQ(xi[1], 1);
    EXPECT_EQ(marked[1], 7);
    EXPECT_EQ(marked[0], 0);
}

TEST(ipt_dfs, chain_lists_nodes_in_topological_order) {
    const Graph g{{0, 1, 2, 2}, {1, 2}};  // 0 -> 1 -> 2
    std::vector<int> xi(3), marked(3, 0), pstack(3);
    EXPECT_EQ(DepthFirstSearch(0, g.Ap.data(), g.Ai.data(), nullptr, 3, xi.data(), marked.data(), 1, pstack.data()), 0);
    EXPECT_EQ(xi, (std::vector<int>{0, 1, 2}));
}

TEST(ipt_dfs, marked_nodes_and_mapped_columns_are_not_entered) {
    // Columns: 0 -> {1, 2}, 1 -> {2}, 2 -> {}. Node 2 was reached earlier.
    const Graph g{{0, 2, 3, 3}, {1, 2, 2}};
    // Node 2 already carries the stamp 4 that this search uses, so it counts as visited; only
    // nodes 0 and 1 are listed and the top stops at 1.
    std::vector<int> xi(3), marked = {0, 0, 4}, pstack(3);
    const int top =
        DepthFirstSearch(0, g.Ap.data(), g.Ai.data(), nullptr, 3, xi.data(), marked.data(), 4, pstack.data());
    EXPECT_EQ(top, 1);
    EXPECT_EQ(xi[1], 0);
    EXPECT_EQ(xi[2], 1);
    // With a column map node i reads column jmap[i]; -1 means no successors.
    const std::vector<int> jmap = {-1, 0, 1};
    // Fresh marks are needed because the previous search left its stamps in the other array.
    std::vector<int> marked2(3, 0);
    const int top2 =
        DepthFirstSearch(1, g.Ap.data(), g.Ai.data(), jmap.data(), 3, xi.data(), marked2.data(), 1, pstack.data());
    EXPECT_EQ(top2, 1);  // 1 -> (column 0) {1, 2}; 2 -> (column 1) {2}; 0 is not reached
    EXPECT_EQ(xi[1], 1);
    EXPECT_EQ(xi[2], 2);
    EXPECT_EQ(marked2, (std::vector<int>{0, 1, 1}));
}

// Runs the matching over all columns and returns the number matched.
int MatchAll(const Graph& g, int m, std::vector<int>& jmatch) {
    const int n = static_cast<int>(g.Ap.size()) - 1;
    // Both arrays must outlive the single calls. The cheap pointers start at each column's first
    // entry and only their advanced state is carried on, while the marks start at -1 because a
    // search stamps with its column number, which begins at 0.
    std::vector<int> cheap(g.Ap.begin(), g.Ap.end() - 1), marked(static_cast<std::size_t>(n), -1);
    std::vector<int> istack(static_cast<std::size_t>(m) + 1), jstack(static_cast<std::size_t>(m) + 1),
        pstack(static_cast<std::size_t>(m) + 1);
    int matched = 0;
    for (int k = 0; k < n; k++)
        matched += AugmentingPath(k, g.Ap.data(), g.Ai.data(), jmatch.data(), cheap.data(), marked.data(),
                                  istack.data(), jstack.data(), pstack.data());
    return matched;
}

TEST(ipt_matching, augmenting_paths_reach_a_perfect_matching) {
    // Column 0 takes row 0 cheaply; column 1 only has row 0 and must push
    // column 0 to row 1; column 2 has rows 1 and 2.
    const Graph g{{0, 2, 3, 5}, {0, 1, 0, 1, 2}};
    // An entry of -1 is a row that is still free.
    std::vector<int> jmatch(3, -1);
    EXPECT_EQ(MatchAll(g, 3, jmatch), 3);
    // The result is indexed by row: row 0 belongs to column 1, row 1 to column 0, row 2 to column
    // 2.
    EXPECT_EQ(jmatch, (std::vector<int>{1, 0, 2}));
}

TEST(ipt_matching, excluded_rows_are_never_used) {
    const Graph g{{0, 2}, {0, 1}};
    // Values below -1 take a row out of the matching, in contrast to -1, which offers it.
    std::vector<int> jmatch = {-2, -5};
    std::vector<int> cheap = {0}, marked = {-1}, istack(3), jstack(3), pstack(3);
    EXPECT_FALSE(AugmentingPath(0, g.Ap.data(), g.Ai.data(), jmatch.data(), cheap.data(), marked.data(), istack.data(),
                                jstack.data(), pstack.data()));
    EXPECT_EQ(jmatch, (std::vector<int>{-2, -5}));
    // The cheap pointer has run to the end of the column, entry 2, although neither row could be
    // taken.
    EXPECT_EQ(cheap[0], 2);
    EXPECT_EQ(marked[0], 0);
}

TEST(ipt_matching, structurally_singular_leaves_one_column_unmatched) {
    // Columns 0 and 1 both only see row 0.
    const Graph g{{0, 1, 2, 3}, {0, 0, 1}};
    std::vector<int> jmatch(2, -1);
    // Three columns share two rows, so two matches are the most possible: one of columns 0 and 1
    // on row 0, and column 2 on row 1.
    EXPECT_EQ(MatchAll(g, 2, jmatch), 2);
    EXPECT_EQ(jmatch[1], 2);
    // Which of the two rivals holds row 0 is deliberately left open.
    EXPECT_TRUE(jmatch[0] == 0 || jmatch[0] == 1);
}

}  // namespace
}  // namespace linh::ipt

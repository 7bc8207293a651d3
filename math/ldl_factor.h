#pragma once
// Factors A = L D L' of a symmetric matrix A, L unit lower triangular, D
// diagonal, for the solvers' convexity tests, preconditioners, Newton steps
// and sums of squares.
//
// sparse_ldl factors a sparse A in its given order, without pivoting, row by
// row ("up-looking") over the elimination tree. analyse() finds the tree and
// the count of each column of L from the pattern alone, so that a caller can
// decline a factor beyond a fill limit before any arithmetic; factor()
// computes L and D under a pivot rule; solve() and the column view read them.
//
// pivoted_ldl factors a dense semidefinite A with symmetric diagonal
// pivoting: the largest remaining diagonal is the next pivot, and the factor
// ends once every remaining diagonal is rounding. A of rank r then ends after
// r pivots whatever the order of its columns, where the fixed order of
// sparse_ldl may meet a pivot of rounding's size before the r-th (two nearly
// parallel columns first leave a pivot of 1e-12 of the largest diagonal that
// nothing tells apart from rounding).
//
// The matrix comes as its diagonal and its strict upper triangle stored by
// columns (start, index, value: column k holds the entries
// index[start[k]..start[k+1]) with their values). Of column k only the
// entries of a row index less than k and a non-zero value are read, so a full
// symmetric matrix, or its upper triangle with the diagonal in it, may be
// passed as it is; the diagonal is always the vector passed. Indexes are int,
// as in the solvers' own compressed columns.
//
//   zb::math::sparse_ldl ldl;
//   if (ldl.analyse(n, start, index, value, fill_limit)) {
//       const auto outcome = ldl.factor(start, index, value, diagonal, zb::math::ldl_pivot_rule::positive());
//       if (outcome.factored()) ldl.solve(x);  // x := A^-1 x
//   }

#include <cstdint>
#include <span>
#include <vector>

namespace zb::math {

enum class ldl_pivot_kind {
    // Every pivot d_k must be finite and exceed floor + share * |a_kk|; the
    // first that does not ends the factor.
    positive,
    // With t = share * max_k |a_kk|, a pivot within t of zero is zero (its
    // column spans nothing of A and stays out of L D L'), and no later row
    // may reach the column of a zero pivot by more than t. A pivot below -t,
    // or such a reach, ends the factor: A is not semidefinite beyond the
    // rounding of its largest diagonal.
    semidefinite,
};

struct ldl_pivot_rule {
    ldl_pivot_kind kind = ldl_pivot_kind::positive;
    double share = 0.0;
    double floor = 0.0;

    static constexpr ldl_pivot_rule positive(double share = 0.0, double floor = 0.0) {
        return {ldl_pivot_kind::positive, share, floor};
    }
    static constexpr ldl_pivot_rule semidefinite(double share) { return {ldl_pivot_kind::semidefinite, share, 0.0}; }
};

// The share of the largest diagonal below which a semidefinite factor takes
// a pivot, or what a pivot leaves behind, as rounding.
inline constexpr double c_ldl_semidefinite_share = 1e-11;

enum class ldl_status {
    factored,
    // The pivot rule refused a pivot (ldl_outcome says which).
    refused,
    // A value read is not finite (ldl_outcome::column is its column).
    not_finite,
    // The factor would hold more than its limit.
    too_much_fill,
};

struct ldl_outcome {
    ldl_status status = ldl_status::factored;
    // Refused: the column whose pivot was refused and the pivot. Where a row
    // reached the column of a zero pivot instead, `reached` is that column
    // and `pivot` the entry that reached it.
    int column = -1;
    double pivot = 0.0;
    int reached = -1;

    bool factored() const { return status == ldl_status::factored; }
};

class sparse_ldl {
public:
    // The elimination tree and the column counts of L for an n x n pattern.
    // False, with nothing analysed, where L would hold more than max_below
    // entries below its diagonal.
    bool analyse(int n, std::span<const int> start, std::span<const int> index, std::span<const double> value,
                 int64_t max_below = INT64_MAX);
    int size() const { return n_; }
    // Entries of L below its diagonal, and the multiply-adds its factor takes.
    int64_t entries_below() const { return entries_below_; }
    double work() const { return work_; }

    // Factors the analysed matrix (the same pattern) under `rule`. Whatever
    // the outcome, L and D are only to be read after one that factored.
    ldl_outcome factor(std::span<const int> start, std::span<const int> index, std::span<const double> value,
                       std::span<const double> diagonal, const ldl_pivot_rule& rule);
    // x := A^-1 x after a factor under the positive rule. After a
    // semidefinite one the components of zero pivots are set to 0 (x is
    // then a solution where the system has one).
    void solve(std::span<double> x) const;

    // Column j of L below its unit diagonal, rows rising (entries of the
    // pattern whose value came out 0 included), and the pivot d_j.
    std::span<const int> column_rows(int j) const;
    std::span<const double> column_values(int j) const;
    double pivot(int j) const { return pivot_[static_cast<std::size_t>(j)]; }

private:
    int n_ = 0;
    int64_t entries_below_ = 0;
    double work_ = 0.0;
    std::vector<int> parent_;
    // Column j of L: rows l_index_[l_start_[j]..l_start_[j+1]) rising, with
    // their multipliers.
    std::vector<int64_t> l_start_;
    std::vector<int> l_index_;
    std::vector<double> l_value_;
    std::vector<double> pivot_;
};

// A = P L D L' P' by diagonal pivoting: the pivots' columns in their order,
// each pivot d_k above the rounding threshold, and column k of L by the
// columns of A (n values a pivot: 1 at order[k], 0 at the earlier pivots'
// columns). x'Ax = sum_k d_k (l_k'x)^2 to rounding.
struct pivoted_ldl_factor {
    int n = 0;
    std::vector<int> order;
    std::vector<double> pivots;
    std::vector<double> l;

    int rank() const { return static_cast<int>(pivots.size()); }
    std::span<const double> column(int k) const {
        return {l.data() + static_cast<std::size_t>(k) * static_cast<std::size_t>(n), static_cast<std::size_t>(n)};
    }
};

// Factors a semidefinite A (input as for sparse_ldl) by diagonal pivoting,
// with t = share * max_k |a_kk|: it ends when the largest remaining diagonal
// is at most t, where every remaining entry must lie within t of zero
// (refused otherwise: A is not semidefinite beyond rounding; `column` and
// `reached` are the entry's row and column, `pivot` its value), and is too
// much fill where it would take more than max_rank pivots. It works on a
// dense copy of A (n^2 doubles): meant for blocks that are dense already.
// `factor` is left empty on any outcome but factored.
ldl_outcome pivoted_ldl(int n, std::span<const int> start, std::span<const int> index, std::span<const double> value,
                        std::span<const double> diagonal, double share, int max_rank, pivoted_ldl_factor& factor);

}  // namespace zb::math

/*
 * Finds rows that are multiples of one another and replaces each group by a single row carrying
 * the tightest sides. Rows are sorted by support id and coefficient hash, findParallelRows filters
 * every run of equal keys against its first row, combine_group folds the sides of the group into
 * one survivor, and record_group writes the result as one transaction. Sides that contradict each
 * other end the search as infeasible. Throughout the folding, the combined sides are kept in the
 * scale of the current survivor, so survivor, leading coefficient and sides have to change
 * together.
 */
#include "solvers/plps/presolve/parallel_rows.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_invoke.h>
#include <pdqsort.h>

#include <cmath>
#include <numeric>
#include <tuple>

#include "solvers/plps/presolve/parallel_detection.h"

namespace plps {

namespace {

// One side of the combined row: its value, whether it is infinite and the
// row that provided it.
struct Side {
    // Meaningful only while infinite is false; the comparisons test the flag first.
    double value = 0.0;
    bool infinite = true;
    // Stays with the side through rescaling and changes of survivor, so that record_group can name
    // the row a new side came from.
    int provider = -1;
};

// Combines the sides of a group into its survivor; false when the group's
// sides contradict each other.
struct GroupCombination {
    int survivor = -1;
    // Leading coefficient of the current survivor, which defines the scale of lhs and rhs.
    double lead = 0.0;
    Side lhs;
    Side rhs;
    // Once an equation has joined the group this stays true, and only another equation can take
    // over as survivor.
    bool equation = false;
};

bool combine_group(const Num& num, const ConstraintMatrix& matrix, const std::vector<int>& group,
                   GroupCombination& out) {
    const double eps = num.epsilon;
    const auto side_of = [&](int row, bool left) {
        const RowFlags f = matrix.rowFlagList[at(row)];
        return Side{left ? matrix.leftSides[at(row)] : matrix.rightSides[at(row)],
                    f.test(left ? RowFlag::kLhsInfinite : RowFlag::kRhsInfinite), row};
    };
    const auto lead_of = [&](int row) { return matrix.getRowCoefficients(row).values[0]; };
    GroupCombination& g = out;
    g.survivor = group[0];
    g.lead = lead_of(group[0]);
    g.lhs = side_of(group[0], true);
    g.rhs = side_of(group[0], false);
    g.equation = matrix.rowFlagList[at(group[0])].test(RowFlag::kEquality);
    for (std::size_t k = 1; k < group.size(); ++k) {
        const int i = group[k];
        const double o = lead_of(i);
        const Side u = side_of(i, true);
        const Side t = side_of(i, false);
        // Multiplying row i by rho turns it into the survivor's row, and a negative rho swaps its
        // sides. With survivor lead 2, row lead -1 and right side 3, rho is -2 and the row becomes
        // a lower bound of -6.
        const double rho = g.lead / o;
        // Row i's sides in the survivor's scale.
        const Side lower = rho >= 0 ? Side{rho * u.value, u.infinite, i} : Side{rho * t.value, t.infinite, i};
        const Side upper = rho >= 0 ? Side{rho * t.value, t.infinite, i} : Side{rho * u.value, u.infinite, i};
        const bool iEquation = matrix.rowFlagList[at(i)].test(RowFlag::kEquality);
        // Only a clearly larger coefficient changes the survivor; on a tie the earlier row stays.
        const bool iLarger = std::fabs(g.lead) - std::fabs(o) < -eps;
        const auto become_survivor = [&] {
            g.survivor = i;
            g.lead = o;
            g.lhs = u;
            g.rhs = t;
        };
        // Two equations must agree on their value within feastol. Comparing one side is enough,
        // because both sides of an equation are the same.
        if (iEquation && g.equation) {
            if (std::fabs(num.scaled_difference(g.rhs.value, upper.value)) > num.feastol) return false;
            if (iLarger) become_survivor();
        } else if (iEquation) {
            // An equation replaces the inequalities gathered so far whatever its size, provided
            // its value lies within their combined sides. They add nothing to it afterwards, so
            // its own sides are taken unchanged.
            if ((!g.rhs.infinite && g.rhs.value - upper.value < -eps) ||
                (!g.lhs.infinite && g.lhs.value - lower.value > eps))
                return false;
            become_survivor();
            g.equation = true;
            g.lhs.infinite = false;
            g.rhs.infinite = false;
        } else if (g.equation) {
            // The survivor is already an equation, so row i only has to admit its value and is
            // then dropped, even if its coefficient is larger.
            if ((!upper.infinite && upper.value - g.rhs.value < -eps) ||
                (!lower.infinite && lower.value - g.lhs.value > eps))
                return false;
        } else {
            // The two intervals must overlap up to epsilon: sides [0, 2] and [3, 5] fail because 2
            // - 3 is negative.
            if ((!g.rhs.infinite && !lower.infinite && g.rhs.value - lower.value < -eps) ||
                (!g.lhs.infinite && !upper.infinite && upper.value - g.lhs.value < -eps))
                return false;
            if (!iLarger) {
                // A side is replaced only when the new one is tighter by more than epsilon. Near
                // ties keep the old value and provider, which spares a recorded side change.
                if (!upper.infinite && (g.rhs.infinite || upper.value - g.rhs.value < -eps)) g.rhs = upper;
                if (!lower.infinite && (g.lhs.infinite || lower.value - g.lhs.value > eps)) g.lhs = lower;
            } else {
                // Row i's leading coefficient is larger: it survives and the
                // combined sides move into its scale.
                const double sigma = o / g.lead;
                // Needs the old g.lead, so it has to come before the survivor is replaced. With
                // old lead 2, new lead -4 and sides [1, 3], sigma is -2 and the sides become [-6,
                // -2], left and right swapped.
                const Side scaledLhs{g.lhs.value * sigma, g.lhs.infinite, g.lhs.provider};
                const Side scaledRhs{g.rhs.value * sigma, g.rhs.infinite, g.rhs.provider};
                const Side oldLower = sigma >= 0 ? scaledLhs : scaledRhs;
                const Side oldUpper = sigma >= 0 ? scaledRhs : scaledLhs;
                // Row i's own sides are the starting point, and the older ones win only when
                // clearly tighter, so unchanged sides still equal the matrix values exactly.
                Side newRhs = t;
                if (!oldUpper.infinite && (t.infinite || oldUpper.value - t.value < -eps)) newRhs = oldUpper;
                Side newLhs = u;
                if (!oldLower.infinite && (u.infinite || oldLower.value - u.value > eps)) newLhs = oldLower;
                g.survivor = i;
                g.lead = o;
                g.lhs = newLhs;
                g.rhs = newRhs;
            }
        }
    }
    return true;
}

void record_group(const ConstraintMatrix& matrix, const std::vector<int>& group, const GroupCombination& g,
                  Reductions& reductions) {
    const int s = g.survivor;
    const RowFlags f = matrix.rowFlagList[at(s)];
    reductions.startTransaction();
    reductions.lockRow(s);
    for (const int row : group)
        if (row != s) reductions.lockRow(row);
    reductions.parallel_remaining_row(s);
    // The exact comparison is intended: a side the survivor kept is a plain copy of the matrix
    // value, so any difference means that another row supplied it. The provider is recorded ahead
    // of the change it explains.
    if (g.lhs.infinite != f.test(RowFlag::kLhsInfinite) || g.lhs.value != matrix.leftSides[at(s)]) {
        reductions.bound_change_caused_by_row(s, g.lhs.provider);
        reductions.change_row_lhs_parallel(s, g.lhs.value);
    }
    if (g.rhs.infinite != f.test(RowFlag::kRhsInfinite) || g.rhs.value != matrix.rightSides[at(s)]) {
        reductions.bound_change_caused_by_row(s, g.rhs.provider);
        reductions.change_row_rhs_parallel(s, g.rhs.value);
    }
    // The other rows become redundant only after the survivor has received their sides. All of it
    // shares one transaction, since dropping a row without tightening the survivor would lose a
    // constraint.
    for (const int row : group)
        if (row != s) reductions.markRowRedundant(row);
    reductions.closeTransaction();
}

}  // namespace

ParallelRowDetection::ParallelRowDetection() {
    setName("parallelrows");
    setTiming(ComplexityClass::medium);
    setArgumentType(ArgumentType::kParallelRow);
}

void ParallelRowDetection::computeSupportId(const ConstraintMatrix& matrix, std::vector<std::uint32_t>& ids) {
    compute_support_ids(matrix.rowStore, ids);
}

void ParallelRowDetection::computeRowHashes(const ConstraintMatrix& matrix, std::vector<std::uint32_t>& hashes) {
    const int rows = matrix.getNRows();
    hashes.assign(at(rows), 0);
    tbb::parallel_for(tbb::blocked_range<int>(0, rows, 1), [&](const tbb::blocked_range<int>& range) {
        for (int r = range.begin(); r != range.end(); ++r) {
            const SparseVectorView row = matrix.getRowCoefficients(r);
            hashes[at(r)] = coefficient_hash(row.values, row.length);
        }
    });
}

void ParallelRowDetection::findParallelRows(const Num& num, const int* run, int length, const ConstraintMatrix& matrix,
                                            std::vector<int>& parallel) {
    parallel.clear();
    const SparseVectorView first = matrix.getRowCoefficients(run[0]);
    const int n = first.length;
    // Rows with fewer than two entries are not treated here; the cleared vector tells the caller
    // there is no group.
    if (n < 2) return;
    parallel.push_back(run[0]);
    const double a0 = first.values[0];
    for (int i = 1; i < length; ++i) {
        const SparseVectorView other = matrix.getRowCoefficients(run[i]);
        const double b0 = other.values[0];
        bool match = true;
        // The row with the smaller leading coefficient is scaled up to the other, so the ratio has
        // magnitude of about 1 or more and epsilon applies at the larger scale. For leads 2 and 4
        // the first row is doubled instead of the second being halved.
        if (std::fabs(a0) - std::fabs(b0) >= -num.epsilon) {
            const double ratio = a0 / b0;
            for (int k = 1; k < n && match; ++k)
                match = std::fabs(first.values[k] - other.values[k] * ratio) <= num.epsilon;
        } else {
            const double ratio = b0 / a0;
            for (int k = 1; k < n && match; ++k)
                match = std::fabs(first.values[k] * ratio - other.values[k]) <= num.epsilon;
        }
        if (match) parallel.push_back(run[i]);
    }
    // The first row alone is no group, so the result is either empty or has at least two rows.
    if (parallel.size() == 1) parallel.clear();
}

PresolveStatus ParallelRowDetection::execute(const Problem& problem, const ProblemUpdate& update, const Num& num,
                                             Reductions& reductions, const Timer& /*timer*/, int& /*cause*/) {
    // Every execution passes the method over as many later runs as it has
    // been called so far.
    addSkipRounds(getNCalls());
    const ConstraintMatrix& matrix = problem.matrix;
    const int rows = problem.getNRows();
    std::vector<std::uint32_t> ids;
    std::vector<std::uint32_t> hashes;
    std::vector<int> order(at(rows));
    tbb::parallel_invoke([&] { std::iota(order.begin(), order.end(), 0); }, [&] { computeRowHashes(matrix, hashes); },
                         [&] { computeSupportId(matrix, ids); });
    const std::vector<int>& tieBreak = update.random_row_permutation();
    // The permutation decides which row leads a run. That matters because the others are compared
    // with the leader only, and it survives among rows of equal size.
    pdqsort(order.begin(), order.end(), [&](int a, int b) {
        return std::make_tuple(ids[at(a)], hashes[at(a)], tieBreak[at(a)]) <
               std::make_tuple(ids[at(b)], hashes[at(b)], tieBreak[at(b)]);
    });
    PresolveStatus result = PresolveStatus::unchanged;
    std::vector<int> group;
    for (std::size_t start = 0; start < order.size();) {
        std::size_t end = start + 1;
        const int head = order[start];
        while (end < order.size() && ids[at(order[end])] == ids[at(head)] && hashes[at(order[end])] == hashes[at(head)])
            ++end;
        if (end - start >= 2) {
            findParallelRows(num, &order[start], static_cast<int>(end - start), matrix, group);
            if (!group.empty()) {
                GroupCombination combined;
                // Returns at once on a contradiction; groups handled earlier have already been
                // written to reductions.
                if (!combine_group(num, matrix, group, combined)) return PresolveStatus::infeasible;
                record_group(matrix, group, combined, reductions);
                result = PresolveStatus::reduced;
            }
        }
        start = end;
    }
    return result;
}

}  // namespace plps

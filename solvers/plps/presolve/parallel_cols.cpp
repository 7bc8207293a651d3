/*
 * Finds columns that are multiples of one another, cost included, and records merges of one into
 * the other. The search computes a support id and a coefficient hash per column, sorts the column
 * indices so that active columns agreeing in both lie side by side, and hands every run of two or
 * more to findParallelCols. Ids and hashes only nominate candidates; the coefficients and costs
 * are compared within epsilon before a pair is recorded. The pair tests depend on the sort order:
 * within a run, active continuous columns precede integral ones, and smaller cost magnitudes come
 * first within each kind.
 */
#include "solvers/plps/presolve/parallel_cols.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_invoke.h>
#include <pdqsort.h>

#include <cmath>
#include <numeric>
#include <utility>

#include "core/services/log.h"
#include "solvers/plps/presolve/parallel_detection.h"
#include "solvers/plps/problem/plps_param.h"

namespace plps {

namespace {

// The column tests of one run, all against the run's matrix and objective.
struct ColumnRun {
    const Num& num;
    const ConstraintMatrix& matrix;
    const std::vector<double>& objective;
    const VariableDomains& domains;

    // The first coefficient serves as dividend and divisor of the ratios, so the column must not
    // be empty; findParallelCols returns early for columns with fewer than two entries.
    double lead(int col) const { return matrix.getColumnCoefficients(col).values[0]; }
    bool integral(int col) const { return domains.flags[at(col)].test(ColFlag::kIntegerCol); }
    bool unbounded(int col) const {
        return domains.flags[at(col)].test(ColFlag::kLowerInfinite, ColFlag::kUpperInfinite);
    }
    // |later_j - q * earlier_j| <= eps for every entry after the leading one.
    bool entries_match(int later, int earlier, double q) const {
        // The loop takes its bound from the later column and pairs entries by position. That holds
        // because a run shares one support id, hence the same length and row indices. Entry 0 is
        // left out since q is the quotient of the leading entries.
        const SparseVectorView l = matrix.getColumnCoefficients(later);
        const SparseVectorView e = matrix.getColumnCoefficients(earlier);
        for (int k = 1; k < l.length; ++k)
            if (std::fabs(l.values[k] - q * e.values[k]) > num.epsilon) return false;
        return true;
    }
    bool objectives_match(int later, int earlier, double q) const {
        return std::fabs(objective[at(later)] - q * objective[at(earlier)]) <= num.epsilon;
    }
    // Two integral columns merge when the ratio is integral and the earlier
    // column's range can absorb the later one.
    bool integral_pair(int earlier, int later) const {
        // The sort puts the smaller magnitude first, so for parallel columns |q| is at least 1 up
        // to rounding and the later column is the multiple of the earlier one. Swapping the
        // arguments would turn a ratio of 3 into 1/3 and fail the integrality test.
        const double q = lead(later) / lead(earlier);
        if (std::fabs(q - std::floor(q + 0.5)) > num.epsilon) return false;
        if (!objectives_match(later, earlier, q) || !entries_match(later, earlier, q)) return false;
        // The merged variable stands for x + q * y, which must reach every integer between its
        // bounds. With q = 3 and x in [0, 1], x + 3y yields 0, 1, 3, 4 and misses 2: 1 - (3 - 1) =
        // -1, so the pair is refused. With x in [0, 2] the result is 0 and the pair passes.
        const double width = domains.upper_bounds[at(earlier)] - domains.lower_bounds[at(earlier)];
        return width - (std::fabs(q) - 1.0) >= -num.epsilon;
    }
};

// The argument order matters: the column that disappears comes first, the one that stays second.
// Locks and merge share one transaction, so each pair forms a unit of its own.
void record_pair(Reductions& reductions, int removed, int kept) {
    reductions.startTransaction();
    reductions.lockCol(removed);
    reductions.lockCol(kept);
    reductions.mark_parallel_cols(removed, kept);
    reductions.closeTransaction();
}

}  // namespace

ParallelColDetection::ParallelColDetection() {
    setName("parallelcols");
    setTiming(ComplexityClass::medium);
}

bool ParallelColDetection::initialize(const Problem& problem) {
    // The method is only ever switched off here, not on again. execute_symmetries needs it
    // switched off, so the search can still be reached for a pseudo-Boolean problem.
    if (plps_param::get_int(plps_param::dual_reduct_mode) < 2 || problem.test_flag(ProblemFlag::kPseudoBoolean))
        setEnabled(false);
    return false;
}

void ParallelColDetection::computeSupportId(const ConstraintMatrix& matrix, std::vector<std::uint32_t>& ids) {
    compute_support_ids(matrix.colStore, ids);
}

void ParallelColDetection::computeColHashes(const ConstraintMatrix& matrix, const std::vector<double>& objective,
                                            std::vector<std::uint32_t>& hashes) {
    const int cols = matrix.getNCols();
    hashes.assign(at(cols), 0);
    // Each iteration writes only its own slot of hashes, which is sized beforehand, so the loop
    // needs no locking.
    tbb::parallel_for(tbb::blocked_range<int>(0, cols, 1), [&](const tbb::blocked_range<int>& range) {
        for (int c = range.begin(); c != range.end(); ++c) {
            const SparseVectorView col = matrix.getColumnCoefficients(c);
            std::uint32_t h = coefficient_hash(col.values, col.length);
            const double cost = objective[at(c)];
            // The cost is folded in like one more entry, divided by the same leading coefficient,
            // so proportional columns with unproportional costs usually land in different runs. A
            // zero cost leaves the hash alone.
            if (col.length >= 2 && cost != 0.0)
                h = coefficient_hash_step(h, cost * (0.6180339887498948 / col.values[0]));
            hashes[at(c)] = h;
        }
    });
}

void ParallelColDetection::findParallelCols(const Num& num, const int* run, int length, const ConstraintMatrix& matrix,
                                            const std::vector<double>& objective, const VariableDomains& domains,
                                            bool pseudoBoolean, Reductions& reductions) {
    // All columns of a run have the same length, so looking at the first one is enough.
    if (matrix.getColumnCoefficients(run[0]).length < 2) return;
    const ColumnRun r{num, matrix, objective, domains};
    const auto pairwise = [&](int from) {
        // Every integral column with finite bounds against every later one.
        for (int i = from; i < length; ++i) {
            if (r.unbounded(run[i])) continue;
            for (int k = i + 1; k < length; ++k)
                if (!r.unbounded(run[k]) && r.integral_pair(run[i], run[k])) record_pair(reductions, run[k], run[i]);
        }
    };
    // Continuous columns sort before integral ones, so a continuous last column means the whole
    // run is continuous. No range test is needed then, because the sum of two intervals has no
    // gaps. Each column is compared with run[0] only.
    if (!r.integral(run[length - 1])) {
        const int p = run[0];
        for (int i = 1; i < length; ++i) {
            const double q = r.lead(run[i]) / r.lead(p);
            if (r.objectives_match(run[i], p, q) && r.entries_match(run[i], p, q)) record_pair(reductions, run[i], p);
        }
        return;
    }
    // An integral first column means the whole run is integral. After a failed pair the later
    // columns also take their turn as the kept one. With leading coefficients 2, 3 and 6, the 3
    // fails against the 2, so the 6 can be recorded both with the 2 and later with the 3.
    if (r.integral(run[0])) {
        int first = -1;
        bool failed = false;
        for (int i = 0; i < length; ++i) {
            if (r.unbounded(run[i])) continue;
            if (first < 0) first = i;
            // Without a pseudo-Boolean problem the search ends once every
            // column matched the first one.
            if (i == first + 1 && !pseudoBoolean && !failed) return;
            for (int k = i + 1; k < length; ++k) {
                if (r.unbounded(run[k])) continue;
                if (r.integral_pair(run[i], run[k]))
                    record_pair(reductions, run[k], run[i]);
                else
                    failed = true;
            }
        }
        return;
    }
    // Mixed run: continuous columns first, then the integral ones from z on.
    const int p = run[0];
    // The scan needs no bound: run[0] is continuous and the last column is known to be integral,
    // so it stops inside the run.
    int zPos = 1;
    while (!r.integral(run[zPos])) ++zPos;
    const int z = run[zPos];
    std::vector<int> collected;
    for (int i = 1; i < zPos; ++i) {
        const double q = r.lead(run[i]) / r.lead(p);
        if (r.objectives_match(run[i], p, q) && r.entries_match(run[i], p, q)) collected.push_back(run[i]);
    }
    // The ratio now runs the other way round, p as a multiple of the integral column z, because
    // the continuous column is the one to disappear into z.
    const double q = r.lead(p) / r.lead(z);
    const double width = domains.upper_bounds[at(p)] - domains.lower_bounds[at(p)];
    // The range of p must bridge the gap between neighbouring integer values of z, which is 1 in
    // the scale of z. With q = 0.5, p in [0, 2] spans 1 and passes, while p in [0, 1] spans 0.5
    // and does not. The absolute value covers negative ratios.
    if ((r.unbounded(p) || std::fabs(width * q) >= 1.0 - num.epsilon) &&
        std::fabs(objective[at(p)] - q * objective[at(z)]) <= num.epsilon && r.entries_match(p, z, q)) {
        reductions.startTransaction();
        reductions.lockCol(p);
        for (const int col : collected) reductions.lockCol(col);
        reductions.lockCol(z);
        // The width test above read the bounds of p, so they are locked along with the columns.
        reductions.lockColBounds(p);
        // The collected columns go into p before p goes into z; in the reverse order they would be
        // merged into a column that is already gone.
        for (const int col : collected) reductions.mark_parallel_cols(col, p);
        reductions.mark_parallel_cols(p, z);
        reductions.closeTransaction();
    } else {
        for (const int col : collected) record_pair(reductions, col, p);
    }
    // The integral columns are still paired among themselves, z included, whether or not p was
    // merged into it.
    pairwise(zPos);
}

PresolveStatus ParallelColDetection::execute(const Problem& problem, const ProblemUpdate& update, const Num& num,
                                             Reductions& reductions, const Timer& /*timer*/, int& /*cause*/) {
    addSkipRounds(getNCalls());
    const ConstraintMatrix& matrix = problem.matrix;
    const VariableDomains& domains = problem.domains;
    const int cols = problem.getNCols();
    std::vector<std::uint32_t> ids;
    std::vector<std::uint32_t> hashes;
    std::vector<int> order(at(cols));
    // The three tasks fill separate vectors and only read the problem, so they can run side by
    // side; the sort needs all three results.
    tbb::parallel_invoke([&] { std::iota(order.begin(), order.end(), 0); },
                         [&] { computeColHashes(matrix, problem.objective, hashes); },
                         [&] { computeSupportId(matrix, ids); });
    const std::vector<int>& tieBreak = update.random_col_permutation();
    const auto inactive = [&](int c) { return domains.flags[at(c)].test(ColFlag::kInactive); };
    pdqsort(order.begin(), order.end(), [&](int a, int b) {
        const bool ia = inactive(a);
        const bool ib = inactive(b);
        // Inactive columns go to the front, ordered by index, before ids or hashes are looked at.
        if (ia || ib) return ia && ib ? a < b : ia;
        if (ids[at(a)] != ids[at(b)]) return ids[at(a)] < ids[at(b)];
        if (hashes[at(a)] != hashes[at(b)]) return hashes[at(a)] < hashes[at(b)];
        const bool inta = domains.flags[at(a)].test(ColFlag::kIntegerCol);
        const bool intb = domains.flags[at(b)].test(ColFlag::kIntegerCol);
        if (inta != intb) return intb;
        const double ca = std::fabs(problem.objective[at(a)]);
        const double cb = std::fabs(problem.objective[at(b)]);
        if (ca != cb) return ca < cb;
        // Costs of equal nonzero magnitude already imply equal leading magnitudes for parallel
        // columns. With zero costs nothing is known about the scale, so the leading coefficient
        // has to put the smaller column first.
        if (ca == 0.0) {
            const double la = std::fabs(matrix.getColumnCoefficients(a).values[0]);
            const double lb = std::fabs(matrix.getColumnCoefficients(b).values[0]);
            if (la != lb) return la < lb;
        }
        // pdqsort is not stable, so the permutation settles which of two otherwise equal columns
        // comes first and is thus kept.
        return tieBreak[at(a)] < tieBreak[at(b)];
    });
    // findParallelCols returns nothing, and the log may already hold records, so success is read
    // from its growth.
    const std::size_t before = reductions.size();
    const bool pseudoBoolean = problem.test_flag(ProblemFlag::kPseudoBoolean);
    for (std::size_t start = 0; start < order.size();) {
        const int head = order[start];
        std::size_t end = start + 1;
        while (end < order.size() && ids[at(order[end])] == ids[at(head)] && hashes[at(order[end])] == hashes[at(head)])
            ++end;
        if (end - start >= 2)
            findParallelCols(num, &order[start], static_cast<int>(end - start), matrix, problem.objective, domains,
                             pseudoBoolean, reductions);
        start = end;
    }
    return reductions.size() > before ? PresolveStatus::reduced : PresolveStatus::unchanged;
}

PresolveStatus ParallelColDetection::execute_symmetries(const Problem& problem, const ProblemUpdate& update,
                                                        const Num& num, Reductions& reductions, const Timer& timer) {
    if (!plps_param::get_bool(plps_param::parall_cols_symmetry_mode)) return PresolveStatus::unchanged;
    // The pairs are meant as symmetries here, so the search refuses to run while the same method
    // may also merge them.
    if (isEnabled()) {
        ZB_LOG_TO(plps, warning, "For Symmetries parallel columns need to be disabled!");
        return PresolveStatus::unchanged;
    }
    int cause = -1;
    return execute(problem, update, num, reductions, timer, cause);
}

}  // namespace plps

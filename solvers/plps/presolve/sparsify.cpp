/*
 * Finds, for each equation, the rows in which adding a multiple of it removes more entries than it
 * creates, and records them as one transaction per equation. Equations are scanned in parallel: a
 * thread counts by row how many of the equation's columns it shares, drops rows that share too
 * few, and looks for the most frequent ratio in the others. Finds gather in per-thread lists,
 * which must outlive the sequential step that sorts and records them. The problem itself is only
 * read.
 */
#include "solvers/plps/presolve/sparsify.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/enumerable_thread_specific.h>
#include <oneapi/tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "solvers/plps/problem/plps_param.h"

namespace plps {

Sparsify::Sparsify() {
    setName("sparsify");
    setTiming(ComplexityClass::exhaustive);
    setDelayed(true);
}

namespace {

// Rows hit by the columns of one equation; counters are 16-bit because the
// equations used have at most 65535 entries.
constexpr int kMaxEquationLength = std::numeric_limits<std::uint16_t>::max();

// A slice of the thread's target list, kept as positions because that list may reallocate while
// later equations append to it.
struct EquationTargets {
    int equation;
    int first;  // into the thread's target list
    int end;
};

// The working data of one thread, reused for every equation it handles.
struct SparsifyData {
    // One counter per row of the problem; zero also means "not a candidate", so all counters must
    // be back at zero between equations.
    std::vector<std::uint16_t> hits;
    std::vector<int> candidates;
    // Pairs of row and scale for all equations this thread has scanned; appended to and never
    // cleared.
    std::vector<std::pair<int, double>> targets;
    std::vector<EquationTargets> equations;
    std::vector<double> scales;
};

bool is_binary(const Problem& problem, int col) {
    const ColFlags f = problem.domains.flags[at(col)];
    return f.test(ColFlag::kIntegerCol) && !f.test(ColFlag::kLowerInfinite, ColFlag::kUpperInfinite) &&
           problem.domains.lower_bounds[at(col)] == 0.0 && problem.domains.upper_bounds[at(col)] == 1.0;
}

// Handles one equation per call of run, which needs the borrowed counters at zero on entry and
// leaves them so on exit.
class EquationScan {
public:
    EquationScan(const Problem& problem, const Num& num, SparsifyData& data, double maxScale)
        : m_problem(problem), m_num(num), m_data(data), m_max_scale(maxScale) {}

    void run(int eq) {
        const SparseVectorView e = m_problem.matrix.getRowCoefficients(eq);
        const int length = e.length;
        m_eq = eq;
        bool indicator = true;
        if (m_problem.integer_count == 0) {
            // A row lacking at most one column must contain one of the first two, so only these
            // register candidates. With length 4, a row without both reaches at most 2 of the 3
            // hits needed.
            for (int k = 0; k < length; ++k) visit(e.indices[k], k < 2);
            keep(length - 1);
        } else {
            // p counts the continuous and binary columns, of which a target may lack one; q counts
            // the general integers, all of which it must contain.
            int p = 0;
            int q = 0;
            bool binary = false;
            for (int k = 0; k < length; ++k) {
                const int col = e.indices[k];
                if (!m_problem.domains.flags[at(col)].test(ColFlag::kIntegerCol)) {
                    visit(col, p < 2);
                    ++p;
                } else if (is_binary(m_problem, col)) {
                    binary = true;
                    visit(col, p < 2);
                    ++p;
                } else {
                    ++q;
                }
            }
            // With continuous columns only, one may be missing as before, but the target loop
            // below then also looks at the row's own integral columns.
            if (q == 0 && !binary) {
                keep(length - 1);
                indicator = false;
            } else {
                keep(p - 1);
                // Levels the counters at p, so that counting the q general integers brings exactly
                // the rows containing all of them to length = p + q. With p = 3 and q = 2, a row
                // sharing two of the three and both integers ends at 5 and stays.
                for (int r : m_data.candidates) m_data.hits[at(r)] = static_cast<std::uint16_t>(p);
                if (q > 0) {
                    // Registering at k == 0 matters when p is 0 and no candidates exist yet; with
                    // p > 0 a row first registered here reaches at most q < length and is dropped.
                    for (int k = 0; k < length; ++k) {
                        const int col = e.indices[k];
                        if (m_problem.domains.flags[at(col)].test(ColFlag::kIntegerCol) && !is_binary(m_problem, col))
                            visit(col, k == 0);
                    }
                    keep(length);
                }
            }
        }

        const int first = static_cast<int>(m_data.targets.size());
        for (int r : m_data.candidates) {
            // A row lacking one column would gain a continuous entry; that is accepted only if the
            // row has no integral column.
            if (!indicator && m_data.hits[at(r)] != length && has_integral_column(r)) continue;
            double scale = 0.0;
            if (best_scale(e, r, scale)) m_data.targets.emplace_back(r, scale);
        }
        // Only surviving candidates still have nonzero counters, so this restores the all-zero
        // state without touching every row.
        for (int r : m_data.candidates) m_data.hits[at(r)] = 0;
        m_data.candidates.clear();
        const int end = static_cast<int>(m_data.targets.size());
        if (end > first) m_data.equations.push_back({eq, first, end});
    }

private:
    // Registers (may add a candidate) or counts (only raises a candidate's
    // counter) every row of the column except the equation.
    void visit(int col, bool registering) {
        const SparseVectorView column = m_problem.matrix.getColumnCoefficients(col);
        for (int k = 0; k < column.length; ++k) {
            const int r = column.indices[k];
            // The equation would otherwise be its own best target, cancelling entirely at scale
            // -1.
            if (r == m_eq) continue;
            std::uint16_t& hit = m_data.hits[at(r)];
            if (hit == 0) {
                if (!registering) continue;
                m_data.candidates.push_back(r);
            }
            ++hit;
        }
    }

    // Keeps the candidates hit at least `minimum` times, in their order.
    void keep(int minimum) {
        // Compacts in place; a dropped row's counter is cleared here because the final reset in
        // run no longer reaches it.
        std::size_t kept = 0;
        for (int r : m_data.candidates) {
            if (static_cast<int>(m_data.hits[at(r)]) >= minimum)
                m_data.candidates[kept++] = r;
            else
                m_data.hits[at(r)] = 0;
        }
        m_data.candidates.resize(kept);
    }

    bool has_integral_column(int row) const {
        const SparseVectorView r = m_problem.matrix.getRowCoefficients(row);
        for (int k = 0; k < r.length; ++k)
            if (m_problem.domains.flags[at(r.indices[k])].test(ColFlag::kIntegerCol)) return true;
        return false;
    }

    // The scale with the largest gain (entries cancelled beyond the fill-in)
    // for adding the equation to `row`; false when no scale gains.
    bool best_scale(const SparseVectorView& e, int row, double& scale) {
        const SparseVectorView r = m_problem.matrix.getRowCoefficients(row);
        std::vector<double>& t = m_data.scales;
        // Entries left at 0.0 mark columns the row lacks.
        t.assign(at(e.length), 0.0);
        int fillin = 0;
        // One forward walk over both rows, which relies on column indices ascending in each.
        int j = 0;
        for (int k = 0; k < e.length; ++k) {
            while (j < r.length && r.indices[j] < e.indices[k]) ++j;
            if (j < r.length && r.indices[j] == e.indices[k])
                t[at(k)] = -r.values[j] / e.values[k];
            else
                ++fillin;
        }
        // Sorting puts nearly equal ratios side by side, so each group can be counted by looking
        // ahead from its smallest member.
        std::sort(t.begin(), t.end());
        int bestGain = 0;
        for (int k = 0; k + 1 < e.length; ++k) {
            const double s = t[at(k)];
            if (s == 0.0 || std::fabs(s) > m_max_scale) continue;
            int equal = 0;
            for (int l = k + 1; l < e.length && std::fabs(s - t[at(l)]) <= m_num.epsilon; ++l) ++equal;
            // The entry that supplies s is not in equal, so a gain of 1 takes two cancellations
            // without fill-in, or three with one. For x + y + z + v = 1 and a row 3x + 3y + 3z,
            // the ratios are -3, -3, -3, 0: equal is 2, fillin 1, gain 1, and the row shrinks to
            // -3v.
            const int gain = equal - fillin;
            if (gain > bestGain) {
                bestGain = gain;
                scale = s;
            }
        }
        return bestGain >= 1;
    }

    const Problem& m_problem;
    const Num& m_num;
    SparsifyData& m_data;
    double m_max_scale;
    int m_eq = -1;
};

}  // namespace

PresolveStatus Sparsify::execute(const Problem& problem, const ProblemUpdate& update, const Num& num,
                                 Reductions& reductions, const Timer& /*timer*/, int& /*cause*/) {
    // After its k-th call the method passes over its next k runs.
    addSkipRounds(getNCalls());

    const ConstraintMatrix& matrix = problem.matrix;
    std::vector<int> equations;
    for (int i = 0; i < problem.getNRows(); ++i) {
        const RowFlags f = matrix.rowFlagList[at(i)];
        const int length = matrix.rowLengths[at(i)];
        // A longer equation could wrap a 16-bit counter back to zero, which would read as "not a
        // candidate".
        if (f.test(RowFlag::kEquality) && !f.test(RowFlag::kRedundantRow) && length >= 2 &&
            length <= kMaxEquationLength)
            equations.push_back(i);
    }
    if (equations.empty()) return PresolveStatus::unchanged;

    const int nrows = problem.getNRows();
    // The initializer runs once for each thread, at its first call of local().
    tbb::enumerable_thread_specific<SparsifyData> perThread([nrows] {
        SparsifyData data;
        data.hits.assign(at(nrows), 0);
        return data;
    });
    tbb::parallel_for(tbb::blocked_range<int>(0, static_cast<int>(equations.size()), 1),
                      [&](const tbb::blocked_range<int>& range) {
                          SparsifyData& data = perThread.local();
                          EquationScan scan(problem, num, data, plps_param::get_double(plps_param::sparsify_max_scale));
                          for (int k = range.begin(); k != range.end(); ++k) scan.run(equations[at(k)]);
                      });

    struct Found {
        int equation;
        int n;
        const std::pair<int, double>* targets;
    };
    // The pointers are taken only after the parallel loop, when the target lists no longer grow,
    // and stay valid while perThread lives.
    std::vector<Found> found;
    for (const SparsifyData& data : perThread)
        for (const EquationTargets& et : data.equations)
            found.push_back({et.equation, et.end - et.first, data.targets.data() + et.first});
    if (found.empty()) return PresolveStatus::unchanged;

    // The recording order does not depend on which thread found what.
    const std::vector<int>& perm = update.random_row_permutation();
    // Short equations come first, then those with more targets; the permutation settles what is
    // left.
    std::sort(found.begin(), found.end(), [&](const Found& a, const Found& b) {
        const int la = matrix.rowLengths[at(a.equation)];
        const int lb = matrix.rowLengths[at(b.equation)];
        if (la != lb) return la < lb;
        if (a.n != b.n) return a.n > b.n;
        return perm[at(a.equation)] < perm[at(b.equation)];
    });
    for (const Found& f : found) {
        // Each equation gets its own transaction, with its row locked because the scales were
        // computed from its present coefficients.
        reductions.startTransaction();
        reductions.lockRow(f.equation);
        reductions.sparsify(f.equation, f.n, f.targets);
        reductions.closeTransaction();
    }
    return PresolveStatus::reduced;
}

}  // namespace plps

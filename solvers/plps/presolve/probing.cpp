/*
 * Probes binary columns in parallel batches and records what the two branches of a probe imply.
 * Rows are first scanned to rank the candidates, then each thread probes on a ProbingView of its
 * own and leaves its findings there. After a batch the calling thread merges the views, charges
 * their work to a budget that findings refill, and sizes the next batch from the result.
 * Reductions are written only after the last batch. Probe counts outlive a call and move columns
 * already probed back in the order.
 */
#include "solvers/plps/presolve/probing.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/concurrent_vector.h>
#include <oneapi/tbb/enumerable_thread_specific.h>
#include <oneapi/tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "solvers/plps/presolve/probing_view.h"
#include "solvers/plps/problem/plps_param.h"

namespace plps {

Probing::Probing() {
    setName("probing");
    setTiming(ComplexityClass::exhaustive);
    setColumnRequirement(ColumnRequirement::integral);
}

// Returning true is what gets compress called; without it the counts would stay at the old column
// numbers after a renumbering.
bool Probing::initialize(const Problem& problem) {
    m_nprobed.assign(at(problem.getNCols()), 0);
    return true;
}

void Probing::compress(const std::vector<int>& /*rowMap*/, const std::vector<int>& colMap) {
    compress_vector(colMap, m_nprobed);
}

namespace {

// The bounds must be exactly 0 and 1, so a fixed column fails. Requiring entries also keeps the
// divisions by the column length in execute away from zero.
bool is_candidate(const Problem& problem, int col) {
    const ColFlags f = problem.domains.flags[at(col)];
    return !f.test(ColFlag::kLowerInfinite, ColFlag::kUpperInfinite) && f.test(ColFlag::kIntegerCol) &&
           problem.matrix.colLengths[at(col)] > 0 && problem.domains.lower_bounds[at(col)] == 0.0 &&
           problem.domains.upper_bounds[at(col)] == 1.0;
}

// For each binary column: over all rows, how many other binary columns of
// the row have a coefficient too large for the slack left once this
// column's coefficient is used up.
void count_implications(const Problem& problem, const Num& num, std::vector<std::atomic<int>>& counter) {
    const ConstraintMatrix& matrix = problem.matrix;
    // A column can occur in rows handled by different threads, hence the atomic counters. Relaxed
    // order is enough because they are read only after the loop has joined.
    tbb::parallel_for(tbb::blocked_range<int>(0, problem.getNRows(), 1), [&](const tbb::blocked_range<int>& range) {
        std::vector<std::pair<double, int>> entries;
        for (int i = range.begin(); i != range.end(); ++i) {
            const RowFlags rf = matrix.rowFlagList[at(i)];
            if (rf.test(RowFlag::kRedundantRow)) continue;
            const RowActivity& act = problem.activities[at(i)];
            // A side is usable only if it is finite and the activity measured against it has no
            // infinite contribution; otherwise there is no finite slack to compare with.
            const bool rhsUsable = act.minInfCount == 0 && !rf.test(RowFlag::kRhsInfinite);
            const bool lhsUsable = act.maxInfCount == 0 && !rf.test(RowFlag::kLhsInfinite);
            if (!rhsUsable && !lhsUsable) continue;
            const SparseVectorView row = matrix.getRowCoefficients(i);
            entries.clear();
            for (int k = 0; k < row.length; ++k)
                if (is_candidate(problem, row.indices[k]))
                    entries.emplace_back(std::fabs(row.values[k]), row.indices[k]);
            // Falling order puts the entries that exceed a slack directly behind k, so the count
            // below can stop at the first one that fits.
            std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            const int n = static_cast<int>(entries.size());
            for (int k = 0; k < n; ++k) {
                const double e = entries[at(k)].first;
                // s becomes the smallest slack the usable sides leave after e is spent, capped at
                // e. For 5x + 4y + 2z <= 6 over binaries, x leaves 1, which 4 and 2 both exceed,
                // so x gets 2. y leaves 2, which z does not exceed, so the row ends there.
                double s = e;
                if (rhsUsable) s = std::min(s, matrix.rightSides[at(i)] - act.minActivity - e);
                if (lhsUsable) s = std::min(s, act.maxActivity - e - matrix.leftSides[at(i)]);
                // If e itself fits the slack, the smaller coefficients after it leave even more
                // room and force nothing, so the rest of the row is skipped.
                if (num.scaled_difference(e, s) <= num.feastol || k == n - 1) break;
                int m = 0;
                // Only entries behind k are counted: in x + y + z <= 1 the first column gets 2,
                // the second 1 and the last 0.
                for (int l = k + 1; l < n && num.scaled_difference(entries[at(l)].first, s) > num.feastol; ++l) ++m;
                if (m == 0) break;
                counter[at(entries[at(k)].second)].fetch_add(m, std::memory_order_relaxed);
            }
        }
    });
}

// The merged results of all views: bound changes indexed by (column, side),
// substitutions keyed by (col, implcol), the first for a pair winning.
struct MergedResults {
    std::vector<ProbingBoundChg> bounds;
    std::vector<int> slot;  // 2 * col + upper -> position + 1, 0 for none
    std::vector<ProbingSubstitution> substitutions;
    std::unordered_map<std::int64_t, int> substitutionIndex;
    std::int64_t work = 0;
    int nfix = 0;
    int nbnd = 0;

    explicit MergedResults(int ncols) : slot(at(2 * ncols), 0) {
        bounds.reserve(at(ncols));
        substitutionIndex.max_load_factor(1.0f);
    }

    // Call it from one thread after the batch has joined, as it fills shared tables without a
    // lock. It empties the view at the end so that the next batch does not count the same findings
    // again.
    void merge(const Problem& problem, ProbingView& view, bool veripb) {
        work += view.work;
        const int ncols = problem.getNCols();
        for (const ProbingSubstitution& sub : view.probingSubstitutions) {
            // Since implcol is below ncols, each pair gets its own key: with 100 columns (7, 3)
            // becomes 703. The product is formed in 64 bits because it can exceed an int.
            const std::int64_t key = static_cast<std::int64_t>(sub.col) * ncols + sub.implcol;
            if (substitutionIndex.emplace(key, static_cast<int>(substitutions.size())).second)
                substitutions.push_back(sub);
        }
        for (const ProbingBoundChg& chg : view.probingBoundChanges) {
            const int col = static_cast<int>(chg.col);
            const double lb = problem.domains.lower_bounds[at(col)];
            const double ub = problem.domains.upper_bounds[at(col)];
            int& s = slot[at(2 * col + static_cast<int>(chg.upper))];
            if (s != 0) {
                ProbingBoundChg& entry = bounds[at(s - 1)];
                // A later finding for the same side counts only if it is tighter. It then adds to
                // nfix when it reaches the opposite bound of the problem, but not to nbnd.
                if (chg.upper && chg.bound < entry.bound) {
                    entry.bound = chg.bound;
                    if (chg.bound == lb) ++nfix;
                    if (veripb && chg.probingCol == -1) entry.probingCol = -1;
                } else if (!chg.upper && chg.bound > entry.bound) {
                    entry.bound = chg.bound;
                    if (chg.bound == ub) ++nfix;
                }
                continue;
            }
            bounds.push_back(chg);
            s = static_cast<int>(bounds.size());
            // Landing on the opposite bound of the problem fixes the column: an upper bound of 0
            // on 0..1 adds to nfix, an upper bound of 4 on 0..10 to nbnd.
            if (chg.bound == (chg.upper ? lb : ub))
                ++nfix;
            else
                ++nbnd;
        }
        view.probingBoundChanges.clear();
        view.probingSubstitutions.clear();
        view.work = 0;
    }
};

// The size of the first batch: the leading candidates whose columns and
// rows fit a tenth of twice the entries, within the initial cap, and at
// least the minimal batch size.
std::int64_t first_batch_size(const Problem& problem, const std::vector<int>& candidates) {
    const ConstraintMatrix& matrix = problem.matrix;
    const auto ncand = static_cast<std::int64_t>(candidates.size());
    const auto nnz = static_cast<std::int64_t>(problem.getNnz());
    // With 1000 entries the budget is 200. A column of 4 entries in rows of 11 costs 4 + 4 * 10 =
    // 44, so the fifth such candidate overdraws it and the batch holds five, that one included.
    std::int64_t budget0 = static_cast<std::int64_t>(0.1 * static_cast<double>(2 * nnz));
    std::int64_t counted = ncand;
    const std::int64_t maxInitial = plps_param::get_int(plps_param::prob_max_initial_badge_size);
    for (std::int64_t j = 1; j <= ncand; ++j) {
        const int col = candidates[at(static_cast<int>(j - 1))];
        bool stop = j >= maxInitial;
        if (!stop) {
            budget0 -= matrix.colLengths[at(col)];
            stop = budget0 <= 0;
        }
        const SparseVectorView column = matrix.getColumnCoefficients(col);
        for (int k = 0; k < column.length && !stop; ++k) {
            budget0 -= matrix.rowLengths[at(column.indices[k])] - 1;
            stop = budget0 <= 0;
        }
        if (stop) {
            counted = j;
            break;
        }
    }
    // Neither value exceeds the number of candidates, which execute relies on when it indexes the
    // first batch.
    return std::max(std::min<std::int64_t>(plps_param::get_int(plps_param::prob_min_badge_size), ncand), counted);
}

// Records the merged bound changes (with their probing reasons for the proof
// log) and one substitution per column; true when anything was recorded.
bool write_records(MergedResults& merged, bool veripb, Reductions& reductions) {
    bool recorded = false;
    for (const ProbingBoundChg& chg : merged.bounds) {
        const int col = static_cast<int>(chg.col);
        if (chg.upper) {
            // A probingCol of -1 comes from a probe with one infeasible branch. A probing reason
            // is recorded only for bounds found by comparing two feasible branches.
            if (veripb && chg.probingCol != -1) reductions.reason_probing_upper_bound_change(chg.probingCol, col);
            reductions.changeColUB(col, chg.bound, -1);
        } else {
            if (veripb && chg.probingCol != -1) reductions.reason_probing_lower_bound_change(chg.probingCol, col);
            reductions.changeColLB(col, chg.bound, -1);
        }
        recorded = true;
    }
    auto& subs = merged.substitutions;
    std::sort(subs.begin(), subs.end(), [](const ProbingSubstitution& a, const ProbingSubstitution& b) {
        if (a.col != b.col) return a.col > b.col;
        return a.implcol > b.implcol;
    });
    // The order places the substitutions of one column side by side, highest implcol first, and
    // only that first one is used: of (7, 5) and (7, 3), column 7 is replaced through 5.
    for (std::size_t k = 0; k < subs.size(); ++k) {
        if (k > 0 && subs[k].col == subs[k - 1].col) continue;
        reductions.replaceCol(subs[k].col, subs[k].implcol, subs[k].factor, subs[k].offset);
        recorded = true;
    }
    return recorded;
}

}  // namespace

PresolveStatus Probing::execute(const Problem& problem, const ProblemUpdate& update, const Num& num,
                                Reductions& reductions, const Timer& timer, int& cause) {
    if (problem.integer_count == 0) return PresolveStatus::unchanged;
    const int ncols = problem.getNCols();
    std::vector<int> candidates;
    for (int j = 0; j < ncols; ++j)
        if (is_candidate(problem, j)) candidates.push_back(j);
    if (candidates.empty()) return PresolveStatus::unchanged;
    // If the stored counts do not match the number of columns, the history is dropped rather than
    // read at wrong positions.
    if (m_nprobed.size() != at(ncols)) m_nprobed.assign(at(ncols), 0);

    const ConstraintMatrix& matrix = problem.matrix;
    std::vector<std::atomic<int>> counter(at(ncols));
    count_implications(problem, num, counter);

    // Columns with many implications and not yet probed first.
    const std::vector<int>& perm = update.random_col_permutation();
    std::vector<std::pair<double, double>> score(at(ncols));
    for (int j : candidates) {
        const double c = counter[at(j)].load();
        const double len = matrix.colLengths[at(j)];
        const int p = m_nprobed[at(j)];
        // With 6 implications and length 3, an unprobed column scores (2, 6) and one probed once
        // scores (0, 6 / 4 = 1.5). The second part sinks further with each probe.
        score[at(j)] = {p == 0 && c > 0 ? c / len : 0.0, c / (len * p + 1)};
    }
    std::sort(candidates.begin(), candidates.end(), [&](int a, int b) {
        if (score[at(a)].first != score[at(b)].first) return score[at(a)].first > score[at(b)].first;
        if (score[at(a)].second != score[at(b)].second) return score[at(a)].second > score[at(b)].second;
        return perm[at(a)] < perm[at(b)];
    });

    const auto ncand = static_cast<std::int64_t>(candidates.size());
    const auto nnz = static_cast<std::int64_t>(problem.getNnz());

    std::int64_t batchSize = first_batch_size(problem, candidates);
    const int maxBatch = plps_param::get_int(plps_param::prob_max_badge_size);
    const double minContDomainRed = plps_param::get_double(plps_param::prob_min_cont_domain_red);
    const bool veripb = plps_param::get_bool(plps_param::verify_veripb);
    const auto timeUp = [&] { return presolve_time_is_up(timer); };

    // One view per thread, merged in the order the views were made.
    tbb::concurrent_vector<ProbingView*> viewOrder;
    // Owns the views for the whole call, so a thread copies the domains once and reuses them in
    // later batches, and the raw pointers in viewOrder stay valid.
    tbb::enumerable_thread_specific<std::unique_ptr<ProbingView>> views;
    std::atomic<bool> infeasible{false};
    std::atomic<int> infeasibleCol{-1};
    MergedResults merged(ncols);

    double budget = static_cast<double>(2 * nnz);
    double noProgress = 0.0;
    std::int64_t begin = 0;
    while (true) {
        // end stays within ncand: the first batch is no larger than ncand and each later one no
        // larger than what remains.
        const std::int64_t end = begin + batchSize;
        tbb::parallel_for(tbb::blocked_range<std::int64_t>(begin, end, 1),
                          [&](const tbb::blocked_range<std::int64_t>& range) {
                              std::unique_ptr<ProbingView>& local = views.local();
                              if (!local) {
                                  local = std::make_unique<ProbingView>(problem, num);
                                  local->minContDomainRed = minContDomainRed;
                                  viewOrder.push_back(local.get());
                              }
                              ProbingView& view = *local;
                              for (std::int64_t pos = range.begin(); pos != range.end(); ++pos) {
                                  // Both early returns lie where the view has already been reset,
                                  // so no half-applied fixing stays behind.
                                  if (infeasible.load() || timeUp()) return;
                                  const int x = candidates[at(static_cast<int>(pos))];
                                  view.probingCol = x;
                                  view.probingValue = true;
                                  view.changeLb(x, 1.0);
                                  view.propagateDomains();
                                  // The bounds of the 1-branch are saved before the reset wipes
                                  // them; analyzeImplications later compares them with the
                                  // 0-branch, which must still be in the view at that point.
                                  view.storeImplications();
                                  view.reset();
                                  if (infeasible.load()) return;
                                  // reset has set probingCol back to -1, so it is set again for
                                  // the second branch.
                                  view.probingCol = x;
                                  view.probingValue = false;
                                  view.changeUb(x, 0.0);
                                  view.propagateDomains();
                                  const bool both = view.analyzeImplications();
                                  view.reset();
                                  // Each candidate has one position in the list, so no two threads
                                  // write the same count.
                                  ++m_nprobed[at(x)];
                                  if (both) {
                                      infeasible.store(true);
                                      infeasibleCol.exchange(x);
                                      return;
                                  }
                              }
                          });
        // When time runs out during a batch, nothing is recorded, not even findings of earlier
        // batches. The time check at the end of the loop instead leaves with what has been merged.
        if (timeUp()) return PresolveStatus::unchanged;
        if (infeasible.load()) {
            cause = infeasibleCol.load();
            return PresolveStatus::infeasible;
        }

        // These three cover the current batch only, while the bounds and substitutions pile up
        // over all batches.
        merged.work = 0;
        merged.nfix = 0;
        merged.nbnd = 0;
        const std::size_t substitutionsBefore = merged.substitutions.size();
        for (ProbingView* view : viewOrder) merged.merge(problem, *view, veripb);

        const auto newSubst = static_cast<double>(merged.substitutions.size() - substitutionsBefore);
        const auto work = static_cast<double>(merged.work);
        if (newSubst == 0 && merged.nfix == 0 && merged.nbnd == 0)
            noProgress += work;
        else
            noProgress = 0.0;
        // With 1000 entries, 3 fixings, 2 new substitutions and 10 other bound changes give (0.5 +
        // 0.1) * 1000 = 600. A budget of 2000 charged with 800 then stands at 1800, and after a
        // batch of 20 the estimate is (600 + 1800) * 20 / 800 = 60 candidates.
        const double gain =
            std::trunc((0.1 * (merged.nfix + newSubst) + 0.01 * merged.nbnd) * static_cast<double>(nnz));
        budget = budget - work + gain;
        const auto remaining = static_cast<double>(ncand - end);
        // Probes that changed no activity cost nothing: the budget then
        // allows every remaining candidate.
        const double estimate =
            work > 0 ? std::ceil((gain + budget) * static_cast<double>(batchSize) / work) : remaining;
        double next = std::min(remaining, estimate);
        // A maximum of zero or less means no cap.
        if (maxBatch > 0) next = std::min(next, static_cast<double>(maxBatch));
        begin = end;
        if (noProgress >= static_cast<double>(2 * nnz) || budget < 0 || next <= 0 || timeUp()) break;
        batchSize = static_cast<std::int64_t>(next);
    }

    return write_records(merged, veripb, reductions) ? PresolveStatus::reduced : PresolveStatus::unchanged;
}

}  // namespace plps

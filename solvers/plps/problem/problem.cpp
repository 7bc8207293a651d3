/*
 * Keeps the data derived from a problem's matrix and domains in step with them, and carries out
 * changes that span several members. Row activities and column locks are rebuilt in parallel from
 * the matrix, the activities also from the bounds. Redundant bounds are dropped on flags and
 * activities supplied by the caller, while objective substitution edits the problem itself.
 * Compression lets the matrix decide the new numbering, applies it to the other members and
 * returns the maps for holders of old indices.
 */
#include "solvers/plps/problem/problem.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>

namespace plps {

Problem::Problem(Problem&& other) noexcept { *this = std::move(other); }

// Clears the source's containers explicitly, since a moved-from string or vector has an
// unspecified value. Without the self-assignment test those clears would wipe the object itself.
Problem& Problem::operator=(Problem&& other) noexcept {
    if (this == &other) return *this;
    name = std::move(other.name);
    objective_name = std::move(other.objective_name);
    objective = std::move(other.objective);
    offset = other.offset;
    matrix = std::move(other.matrix);
    domains = std::move(other.domains);
    flags = other.flags;
    maximise = other.maximise;
    continuous_count = other.continuous_count;
    integer_count = other.integer_count;
    col_names = std::move(other.col_names);
    row_names = std::move(other.row_names);
    activities = std::move(other.activities);
    locks = std::move(other.locks);
    symmetries = std::move(other.symmetries);
    other.name.clear();
    other.objective_name.clear();
    other.objective.clear();
    other.col_names.clear();
    other.row_names.clear();
    other.activities.clear();
    other.locks.clear();
    other.symmetries.symmetries.clear();
    other.matrix = ConstraintMatrix{};
    other.domains = VariableDomains{};
    return *this;
}

void Problem::setVariableDomains(VariableDomains d) {
    if (&d.flags != &domains.flags) domains = std::move(d);
    integer_count = 0;
    for (const ColFlags f : domains.flags)
        if (f.test(ColFlag::kIntegerCol)) ++integer_count;
    // Columns without the integer flag count as continuous, whatever their other flags: 5 columns
    // with 2 integer ones give 3.
    continuous_count = static_cast<int>(domains.flags.size()) - integer_count;
}

void Problem::recomputeAllActivities() {
    const int rows = getNRows();
    // Sized before the loop, so the parallel tasks write separate slots and nothing reallocates.
    activities.resize(at(rows));
    tbb::parallel_for(0, rows, [&](int i) {
        const SparseVectorView row = matrix.getRowCoefficients(i);
        activities[at(i)] = compute_row_activity(row.values, row.indices, row.length, domains);
    });
}

// A lock counts a finite row side that moving the variable in that direction pushes towards. For
// -2x <= 4, lowering x raises the activity towards the right side, so x gets a down lock. A row
// with both sides finite adds one lock each way.
void Problem::recomputeLocks() {
    const int cols = getNCols();
    locks.assign(at(cols), Locks{});
    tbb::parallel_for(0, cols, [&](int j) {
        const SparseVectorView col = matrix.getColumnCoefficients(j);
        Locks& l = locks[at(j)];
        for (int k = 0; k < col.length; ++k) {
            const RowFlags f = matrix.rowFlagList[at(col.indices[k])];
            const bool lhs = !f.test(RowFlag::kLhsInfinite);
            const bool rhs = !f.test(RowFlag::kRhsInfinite);
            if (col.values[k] < 0) {
                l.upLocks += lhs;
                l.downLocks += rhs;
            } else {
                l.downLocks += lhs;
                l.upLocks += rhs;
            }
        }
    });
}

// Frees columns whose finite bounds are all implied by rows, and returns bounds removed and
// columns freed. The results go to colFlags and acts, which must agree on entry. Updating acts
// after a column is freed stops later columns from relying on bounds that are already gone.
std::pair<int, int> Problem::removeRedundantBounds(const Num& num, std::vector<ColFlags>& colFlags,
                                                   std::vector<RowActivity>& acts) const {
    const int cols = getNCols();
    // Shorter columns first, then lower dynamism, then lower index.
    std::vector<std::tuple<int, double, int>> order;
    order.reserve(at(cols));
    for (int j = 0; j < cols; ++j) {
        const SparseVectorView c = matrix.getColumnCoefficients(j);
        double dynamism = 0.0;
        if (c.length > 0) {
            double lo = std::fabs(c.values[0]);
            double hi = lo;
            for (int k = 1; k < c.length; ++k) {
                lo = std::min(lo, std::fabs(c.values[k]));
                hi = std::max(hi, std::fabs(c.values[k]));
            }
            dynamism = hi / lo;
        }
        // Coefficients 2 and -8 give dynamism 4. The index makes the order unique, so results are
        // repeatable.
        order.emplace_back(c.length, dynamism, j);
    }
    std::sort(order.begin(), order.end());
    const auto scaled = [&](double b, double bound) {
        const double d = b - bound;
        return num.use_abs_feasibility ? d : d / std::max({std::fabs(b), std::fabs(bound), 1.0});
    };
    int removed = 0;
    int freed = 0;
    for (const auto& entry : order) {
        const int j = std::get<2>(entry);
        ColFlags& f = colFlags[at(j)];
        if (f.test(ColFlag::kInactive)) continue;
        const bool lbInf = f.test(ColFlag::kLowerInfinite);
        const bool ubInf = f.test(ColFlag::kUpperInfinite);
        if (!lbInf && !ubInf) continue;
        const double l = domains.lower_bounds[at(j)];
        const double u = domains.upper_bounds[at(j)];
        // Huge bounds are treated like infinite ones: they are represented in the activity's
        // infinity count, not in its sum.
        const bool lUnusable = f.test(ColFlag::kLowerInfinite, ColFlag::kLowerHuge);
        const bool uUnusable = f.test(ColFlag::kUpperInfinite, ColFlag::kUpperHuge);
        // An infinite side needs no proof, so the row scan below has to justify the finite sides
        // alone.
        bool lowerRedundant = lbInf;
        bool upperRedundant = ubInf;
        const SparseVectorView c = matrix.getColumnCoefficients(j);
        for (int k = 0; k < c.length && !(lowerRedundant && upperRedundant); ++k) {
            const int r = c.indices[k];
            const RowFlags rf = matrix.rowFlagList[at(r)];
            if (rf.test(RowFlag::kRedundantRow)) continue;
            const double a = c.values[k];
            const RowActivity& act = acts[at(r)];
            const bool lhsFinite = !rf.test(RowFlag::kLhsInfinite);
            const bool rhsFinite = !rf.test(RowFlag::kRhsInfinite);
            const double lhs = matrix.leftSides[at(r)];
            const double rhs = matrix.rightSides[at(r)];
            // The residual activity without this column's contribution.
            const auto residual = [&](bool maxSide, double bound, bool boundUnusable, bool& ok) {
                const int count = maxSide ? act.maxInfCount : act.minInfCount;
                const double sum = maxSide ? act.maxActivity : act.minActivity;
                ok = true;
                // With no infinite contribution, the column's own share is taken out. If the sole
                // infinite one is this column's, the sum already lacks it; otherwise another
                // variable is unbounded and nothing follows.
                if (count == 0) return sum - a * bound;
                if (count == 1 && boundUnusable) return sum;
                ok = false;
                return 0.0;
            };
            // For 2x + y >= 4 with x <= 5 and y <= 2, the maximum activity is 12, the residual 12
            // - 10 = 2 and the implied bound (4 - 2) / 2 = 1, so a lower bound of 0 is redundant.
            if (!lowerRedundant) {
                bool ok = false;
                double implied = 0.0;
                if (a > 0 && lhsFinite) {
                    const double R = residual(true, u, uUnusable, ok);
                    implied = (lhs - R) / a;
                } else if (a < 0 && rhsFinite) {
                    const double R = residual(false, u, uUnusable, ok);
                    implied = (rhs - R) / a;
                }
                if (ok && scaled(implied, l) >= -num.feastol) lowerRedundant = true;
            }
            if (!upperRedundant) {
                bool ok = false;
                double implied = 0.0;
                if (a > 0 && rhsFinite) {
                    const double R = residual(false, l, lUnusable, ok);
                    implied = (rhs - R) / a;
                } else if (a < 0 && lhsFinite) {
                    const double R = residual(true, l, lUnusable, ok);
                    implied = (lhs - R) / a;
                }
                if (ok && scaled(implied, u) <= num.feastol) upperRedundant = true;
            }
        }
        // A column with one side unproven keeps both bounds.
        if (!(lowerRedundant && upperRedundant)) continue;
        int here = 0;
        const auto drop = [&](bool lower) {
            const bool usable = lower ? !lUnusable : !uUnusable;
            const double bound = lower ? l : u;
            f.set(lower ? ColFlag::kLowerInfinite : ColFlag::kUpperInfinite);
            ++here;
            // An unusable bound is already in the infinity counts; changing acts would count it
            // twice.
            if (!usable) return;
            for (int k = 0; k < c.length; ++k) {
                const double a = c.values[k];
                RowActivity& act = acts[at(c.indices[k])];
                // A lower bound with a positive coefficient, or an upper one with a negative,
                // feeds the minimum. With a = -3 and u = 2, the minimum loses its -6 and gains one
                // infinite contribution.
                if (lower == (a >= 0)) {
                    act.minActivity -= a * bound;
                    ++act.minInfCount;
                } else {
                    act.maxActivity -= a * bound;
                    ++act.maxInfCount;
                }
            }
        };
        if (!lbInf) drop(true);
        if (!ubInf) drop(false);
        removed += here;
        if (here > 0) ++freed;
    }
    return {removed, freed};
}

// Requires `row` to be an equation, since its left side serves as the constant. With objective 3x
// + 2y and x + 2y = 4, f is -3, y's cost becomes 2 - 6 = -4 and the offset grows by 12.
void Problem::substituteVarInObj(const Num& num, int col, int row) {
    const double c = objective[at(col)];
    if (c == 0.0) return;
    const SparseVectorView r = matrix.getRowCoefficients(row);
    // The binary search relies on ascending indices and on col being present in the row.
    const int* pos = std::lower_bound(r.indices, r.indices + r.length, col);
    const double f = -c / r.values[pos - r.indices];
    objective[at(col)] = 0.0;
    for (int k = 0; k < r.length; ++k) {
        if (r.indices[k] == col) continue;
        double& ck = objective[at(r.indices[k])];
        ck += f * r.values[k];
        // Snaps cancellation residue to an exact zero.
        if (std::fabs(ck) <= num.epsilon) ck = 0.0;
    }
    offset -= f * matrix.leftSides[at(row)];
}

std::pair<std::vector<int>, std::vector<int>> Problem::compress(bool full) {
    // The matrix goes first because it produces the maps; the tasks after it read them and write
    // separate members.
    auto maps = matrix.compress(full);
    const std::vector<int>& rowMap = maps.first;
    const std::vector<int>& colMap = maps.second;
    tbb::parallel_invoke([&] { compress_vector(colMap, objective, full); }, [&] { domains.compress(colMap, full); },
                         [&] { symmetries.compress(colMap, full); }, [&] { compress_vector(rowMap, activities, full); },
                         [&] { compress_vector(colMap, locks, full); });
    return maps;
}

}  // namespace plps

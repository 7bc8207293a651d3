// The repair heuristics that start from an LP solution: shifting and the
// feasibility pump.
#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_set>

#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/heuristics/HgPrimalHeuristics.h"
#include "solvers/linh/mip/heuristics/HgPrimalHeuristicsRows.h"
#include "solvers/linh/util/HgHashHelpers.h"

namespace linh {

// Casting a NaN or an out-of-range double to int is undefined, so NaN becomes 0 and large values,
// infinities included, stop at INT_MAX or INT_MIN. In-range values are cut toward zero: 2.9 gives
// 2 and -2.9 gives -2. The feasibility pump uses the result for its reference points and for the
// simplex iteration limit.
int heuristicIntImage(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

namespace {

// Hashes the integers themselves, so two reference points with equal entries meet in the same
// bucket and the set's vector comparison decides.
struct ReferencePointHash {
    std::size_t operator()(const std::vector<int>& point) const {
        return static_cast<std::size_t>(HgHashHelpers::vector_hash(point.data(), point.size()));
    }
};

// The violated rows of a point in row order, kept up to date as single
// columns move.
class ViolatedRows {
public:
    // The activities must be summed before violation() can be asked. Scanning rows upwards leaves
    // the list sorted, which the binary search in columnMoved relies on.
    ViolatedRows(const HgMipSolverData& data, const std::vector<double>& x) : rows(data), model(*data.mipSolver.model) {
        rows.computeAll(x);
        for (int row = 0; row < model.num_row_; ++row)
            if (rows.violation(static_cast<std::size_t>(row)).first != 0) list.push_back(row);
    }
    // x must already hold the new value of col. The activities are summed again first, and only
    // then is each row of the column put into or taken out of the list.
    void columnMoved(int col, const std::vector<double>& x) {
        rows.columnMoved(col, x);
        const auto j = static_cast<std::size_t>(col);
        for (auto k = static_cast<std::size_t>(model.a_matrix_.start_[j]);
             k < static_cast<std::size_t>(model.a_matrix_.start_[j + 1]); ++k) {
            const int row = model.a_matrix_.index_[k];
            const bool violated = rows.violation(static_cast<std::size_t>(row)).first != 0;
            // Inserting at the lower bound keeps the list sorted and free of duplicates: with {2,
            // 7} listed, a newly violated row 5 lands before 7 and gives {2, 5, 7}.
            const auto pos = std::lower_bound(list.begin(), list.end(), row);
            const bool listed = pos != list.end() && *pos == row;
            if (violated && !listed)
                list.insert(pos, row);
            else if (!violated && listed)
                list.erase(pos);
        }
    }
    std::pair<int, double> violation(int row) const { return rows.violation(static_cast<std::size_t>(row)); }

    RowActivities rows;
    const HgLp& model;
    std::vector<int> list;
};

}  // namespace

// Moves one column per iteration: while rows are violated it shifts or rounds a column of one such
// row, otherwise it rounds a fractional integer column. The fractional columns come from
// data.lpRelaxation, so the point has to be that relaxation's solution. A point of the wrong
// length is ignored.
void HgPrimalHeuristics::shifting(const std::vector<double>& point) {
    const HgMipClockScope clock(mipsolver.analysis, kMipClockPrimalHeuristics);
    HgMipSolverData& data = *mipsolver.mipData;
    const HgLp& model = *mipsolver.model;
    const auto numCol = static_cast<std::size_t>(model.num_col_);
    if (point.size() != numCol) return;
    const double t = data.feasibilityTolerance;
    std::vector<double> x = point;
    std::vector<std::pair<int, double>> fractional = data.lpRelaxation.getFractionalIntegers();
    // A flag per column that mirrors the fractional list, so that row scans need no search. Both
    // must change together, which dropFractional takes care of.
    std::vector<char> inFractional(numCol, 0);
    for (const auto& entry : fractional) inFractional[static_cast<std::size_t>(entry.first)] = 1;
    ViolatedRows violated(data, x);
    if (violated.list.empty() && fractional.empty()) {
        data.trySolution(x, kSolutionSourceShifting);
        return;
    }

    const double objSign = mipsolver.origModel->sense_ == ObjSense::kMaximize ? -1.0 : 1.0;
    const auto isInteger = [&](std::size_t j) { return model.integrality_[j] == HgVarType::kInteger; };
    // The column must still be listed, because the search result is erased unchecked. It also
    // invalidates iterators into the list, so it may not be called from inside a loop over
    // fractional.
    const auto dropFractional = [&](int col) {
        inFractional[static_cast<std::size_t>(col)] = 0;
        fractional.erase(std::find_if(fractional.begin(), fractional.end(),
                                      [col](const std::pair<int, double>& e) { return e.first == col; }));
    };
    // For each column, the iterations at which it was shifted, signed by direction: -4 means moved
    // down in iteration 4. Iterations count from 1 because a 0 could carry no sign.
    std::vector<std::vector<int>> history(numCol);
    const auto maxIteration = static_cast<std::int64_t>(data.integerCols.size());
    int stall = 0;
    for (std::int64_t iteration = 1; iteration <= maxIteration + 1; ++iteration) {
        bool progress = false;
        const std::size_t violatedBefore = violated.list.size();
        if (!violated.list.empty()) {
            int row = -1;
            // Takes the first violated row that contains a fractional column, since rounding such
            // a column also brings the point closer to integrality.
            for (const int r : violated.list) {
                const auto i = static_cast<std::size_t>(r);
                for (auto k = static_cast<std::size_t>(data.rowStart[i]);
                     k < static_cast<std::size_t>(data.rowStart[i + 1]) && row < 0; ++k)
                    if (inFractional[static_cast<std::size_t>(data.rowIndex[k])]) row = r;
                if (row >= 0) break;
            }
            // No violated row holds a fractional column, so one is drawn at random. The list is
            // not empty in this branch, so the range is at least 1.
            if (row < 0) row = violated.list[randgen.integer(static_cast<unsigned>(violated.list.size()))];
            const auto [side, amount] = violated.violation(row);

            // The lowest score wins. The comparison is strict, so on a tie the earlier entry of
            // the row stays, and the upward move comes before the downward one.
            double bestScore = kHgInf;
            int bestCol = -1;
            double bestCoef = 0.0;
            int bestDir = 0;
            const auto i = static_cast<std::size_t>(row);
            for (auto k = static_cast<std::size_t>(data.rowStart[i]);
                 k < static_cast<std::size_t>(data.rowStart[i + 1]); ++k) {
                const int col = data.rowIndex[k];
                const auto j = static_cast<std::size_t>(col);
                const double a = data.rowValue[k];
                if (model.col_lower_[j] == model.col_upper_[j]) continue;
                for (const int d : {1, -1}) {
                    const int locks = d > 0 ? data.downLocks[j] : data.upLocks[j];
                    const bool atBound =
                        d > 0 ? std::fabs(model.col_upper_[j] - x[j]) <= t : std::fabs(x[j] - model.col_lower_[j]) <= t;
                    // A row below its lower bound needs a move with d * a > 0, a row above its
                    // upper bound one with d * a < 0. For side +1 and a = -2 only d = +1 passes,
                    // as it lowers the activity by 2 per unit.
                    if (side < 0 && (d * a < 0 || atBound)) continue;
                    if (side > 0 && (d * a > 0 || atBound)) continue;
                    double score;
                    if (inFractional[j]) {
                        // Lies between -1 and 0 and falls as the lock count grows: 0 locks give 0,
                        // 1 lock gives -0.5, 3 locks give -0.75.
                        score = 1.0 / (locks + 1.0) - 1.0;
                    } else if (!history[j].empty()) {
                        score = 0.0;
                        // Only earlier shifts in direction d add to the score, and recent ones
                        // weigh more. In iteration 5, a shift made in iteration 3 adds 1.1^-2,
                        // about 0.83. Integer columns pay 1 on top, so continuous ones are
                        // preferred.
                        for (const int shift : history[j])
                            if (static_cast<std::int64_t>(shift) * d > 0)
                                score += std::pow(
                                    1.1, static_cast<double>(static_cast<std::int64_t>(shift) * d - iteration));
                        if (isInteger(j)) score += 1.0;
                    } else {
                        score = d * model.col_cost_[j] * objSign;
                        if (isInteger(j)) score += 1.0;
                    }
                    if (score < bestScore) {
                        bestScore = score;
                        bestCol = col;
                        bestCoef = a;
                        bestDir = d;
                    }
                }
            }
            // If no column of the row can move, nothing changes and the iteration counts toward
            // the stall limit.
            if (bestCol >= 0) {
                const auto j = static_cast<std::size_t>(bestCol);
                if (inFractional[j]) {
                    dropFractional(bestCol);
                    // The tolerance keeps a value that is integral up to noise where it is: with t
                    // = 1e-6, 3.0000001 rounds up to 3, not 4.
                    x[j] = bestDir > 0 ? std::ceil(x[j] - t) : std::floor(x[j] + t);
                    progress = true;
                } else {
                    // The step that would repair the row exactly: an excess of 3 with coefficient
                    // -2 gives 1.5. Continuous columns take it as far as their bound plus
                    // tolerance allows, integer columns move by one unit whatever its size.
                    const double step = amount / std::fabs(bestCoef);
                    if (bestDir > 0)
                        x[j] = isInteger(j) ? x[j] + 1 : std::min(model.col_upper_[j] + t, x[j] + step);
                    else
                        x[j] = isInteger(j) ? x[j] - 1 : std::max(model.col_lower_[j] - t, x[j] - step);
                    history[j].push_back(static_cast<int>(bestDir * iteration));
                }
                violated.columnMoved(bestCol, x);
            }
        } else {
            // No row is violated here, so fractional cannot be empty: the loop would have ended
            // otherwise. As bestKey starts below every lock count, the first candidate is accepted
            // and bestCol is always set.
            int bestCol = -1;
            double bestValue = 0.0;
            int bestKey = -1;
            double bestChange = kHgInf;
            for (const auto& [col, v] : fractional) {
                const auto j = static_cast<std::size_t>(col);
                const double cost = model.col_cost_[j];
                const double downValue = std::floor(v + t);
                const double upValue = std::ceil(v - t);
                // Rounding down is keyed by upLocks and rounding up by downLocks; the larger key
                // wins and a tie goes to the smaller cost change. With 3 up-locks and 1 down-lock,
                // 2.4 is rounded to 2.
                const std::pair<int, double> candidates[2] = {{data.upLocks[j], (downValue - v) * cost},
                                                              {data.downLocks[j], (upValue - v) * cost}};
                for (int c = 0; c < 2; ++c) {
                    const auto [key, change] = candidates[c];
                    if (key > bestKey || (key == bestKey && change < bestChange)) {
                        bestKey = key;
                        bestChange = change;
                        bestCol = col;
                        bestValue = c == 0 ? downValue : upValue;
                    }
                }
            }
            x[static_cast<std::size_t>(bestCol)] = bestValue;
            dropFractional(bestCol);
            violated.columnMoved(bestCol, x);
            progress = true;
        }
        if (violated.list.empty() && fractional.empty()) break;
        // Counts iterations in a row that neither rounded a fractional column nor shortened the
        // violated list; the sixth ends the search.
        stall = progress || violated.list.size() < violatedBefore ? 0 : stall + 1;
        if (stall >= 6) break;
    }
    // What is left decides the finish: violated rows go to tryRoundedPoint, a row-feasible point
    // with fractional columns goes to ziRound, and a point with neither is offered as it stands.
    if (!violated.list.empty())
        tryRoundedPoint(x, kSolutionSourceShifting);
    else if (!fractional.empty())
        ziRound(x);
    else
        data.trySolution(x, kSolutionSourceShifting);
}

// Alternates between rounding the LP point and solving the LP again under costs derived from the
// rounded point, until the LP point is integral or a limit stops it. It works on its own copy of
// the relaxation, whose costs and options it overwrites.
void HgPrimalHeuristics::feasibilityPump() {
    const HgMipClockScope clock(mipsolver.analysis, kMipClockPrimalHeuristics);
    HgMipSolverData& data = *mipsolver.mipData;
    const auto numCol = static_cast<std::size_t>(mipsolver.model->num_col_);
    const double t = data.feasibilityTolerance;
    HgLpRelaxation pump(data.lpRelaxation);
    // Iterations the relaxation had already counted before the copy are subtracted, so only the
    // pump's own work is added to lpIterations.
    const std::int64_t iterationsAtCopy = pump.getNumLpIterations();
    HgLpRelaxation::Status status = pump.resolveLp();
    std::int64_t counted = pump.getNumLpIterations();
    lpIterations += counted - iterationsAtCopy;

    linh_solver& solver = pump.getLpSolver();
    solver.setOptionValue("simplex_strategy", 4);
    pump.setObjectiveLimit(kHgInf);
    solver.setOptionValue("primal_simplex_bound_perturbation_multiplier", 0.0);
    // With an average of 200 iterations, one solve may take 1000, and the check further down ends
    // the pump once 2000 are spent in total.
    const double perSolve = 5.0 * data.averageLpIterations;
    solver.setOptionValue("simplex_iteration_limit", heuristicIntImage(perSolve));

    const std::vector<int>& integerCols = data.integerCols;
    // Reference points already visited. Their entries follow the order of integerCols, so entry i
    // belongs to integerCols[i]; the flips below depend on this.
    std::unordered_set<std::vector<int>, ReferencePointHash> seen;
    seen.max_load_factor(1.0);
    std::vector<double> cost(numCol, 0.0);
    const std::vector<int> mask(numCol, 1);
    std::vector<int> reference;
    while (!pump.getFractionalIntegers().empty()) {
        const std::vector<double>& lpPoint = pump.getSolution().col_value;
        std::vector<double> rounded = lpPoint;
        reference.clear();
        HgDomain localdom(data.domain);
        for (const int col : integerCols) {
            const auto j = static_cast<std::size_t>(col);
            // If u = uniformFraction() lies between 0 and 1, the value added runs from 0.4 to 0.6,
            // so only fractions near one half are decided by chance. 2.5 becomes 2 with u = 0.25
            // (2.95) and 3 with u = 0.75 (3.05).
            double r = std::floor(rounded[j] + 0.4 + 0.19999999999999996 * uniformFraction());
            r = std::min(localdom.colUpper[col], std::max(localdom.colLower[col], r));
            rounded[j] = r;
            reference.push_back(heuristicIntImage(r));
            // Once localdom is infeasible no more columns are fixed, but the rounding goes on so
            // that the reference point is complete.
            if (!localdom.infeasible && !fixColumn(localdom, col, r)) localdom.conflictAnalysis(data.conflictPool);
        }
        // A failed insertion means the pump has come back to an earlier reference point and would
        // cycle. Up to two rounds of ten random flips look for a new one; the second round builds
        // on the flips of the first.
        if (!seen.insert(reference).second) {
            bool fresh = false;
            for (int attempt = 0; attempt < 2 && !fresh; ++attempt) {
                for (int flip = 0; flip < 10; ++flip) {
                    const unsigned i = randgen.integer(static_cast<unsigned>(integerCols.size()));
                    const int col = integerCols[i];
                    const auto j = static_cast<std::size_t>(col);
                    const double value = lpPoint[j];
                    double changed;
                    // Moves the entry to the other side of the LP value: 2.4 rounded to 2 becomes
                    // 3, and a second draw of the same column turns it back. An entry equal to the
                    // LP value has no other side and jumps to a bound instead.
                    if (rounded[j] > value)
                        changed = std::floor(value);
                    else if (rounded[j] < value)
                        changed = std::ceil(value);
                    else
                        changed = rounded[j] < data.domain.colUpper[col] ? data.domain.colUpper[col]
                                                                         : data.domain.colLower[col];
                    rounded[j] = changed;
                    reference[i] = heuristicIntImage(changed);
                }
                fresh = seen.insert(reference).second;
            }
            if (!fresh) return;
        }
        if (linesearchRounding(lpPoint, rounded, kSolutionSourceFeasibilityPump)) return;
        if (static_cast<double>(pump.getNumLpIterations() - iterationsAtCopy) >= perSolve + 1000) return;

        std::fill(cost.begin(), cost.end(), 0.0);
        for (const int col : integerCols) {
            const auto j = static_cast<std::size_t>(col);
            // A column without locks in one direction can be rounded that way without breaking a
            // row, so its cost stays 0.
            if (data.upLocks[j] == 0 || data.downLocks[j] == 0) continue;
            // The random part is tiny beside the unit term added next, so it separates equal costs
            // without changing their sign.
            cost[j] = 0.0002 * uniformFraction() - 0.0001;
            cost[j] += pump.getSolution().col_value[j] > rounded[j] - t ? -1.0 : 1.0;
        }
        solver.changeColsCost(mask.data(), cost.data());
        status = pump.resolveLp();
        const std::int64_t now = pump.getNumLpIterations();
        // Without a new simplex iteration the LP point has not moved, so a point that is still
        // fractional would only repeat the same round.
        if (now == counted) {
            if (!pump.getFractionalIntegers().empty()) return;
            break;
        }
        lpIterations += now - counted;
        counted = now;
    }
    // Reached only when the LP point has no fractional integer column. The status is checked as
    // well, since a solve stopped early may leave a point that breaks rows.
    if (status == HgLpRelaxation::Status::kOptimal || status == HgLpRelaxation::Status::kPrimalFeasibleOnly)
        data.addIncumbent(pump.getSolution().col_value, pump.getObjective(), kSolutionSourceFeasibilityPump, true,
                          false);
}

}  // namespace linh

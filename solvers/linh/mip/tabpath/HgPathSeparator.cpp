/*
 * Adds up tight LP rows along short paths and turns the sums into cuts. From each tight row the
 * search adds one row at a time, each chosen to cancel a continuous column that lies off its
 * bound, and offers every sum to cut generation with both signs. The setup step sorts the rows and
 * builds per-column lists that the path steps read. When a path has collected at least two sums, a
 * last step tries to combine them into one cut. The aggregator and transformed LP are shared with
 * the caller, so the aggregator is cleared after each path.
 */
#include "solvers/linh/mip/tabpath/HgPathSeparator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "solvers/linh/la/HgSparseMatrix.h"
#include "solvers/linh/mip/cuts/HgCutGeneration.h"
#include "solvers/linh/mip/pools/HgCutPool.h"
#include "solvers/linh/mip/cuts/HgLpAggregator.h"
#include "solvers/linh/mip/lprelax/HgLpRelaxation.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/cuts/HgTransformedLp.h"
#include "solvers/linh/util/HgCDouble.h"
#include "solvers/linh/util/HgHashTable.h"

namespace linh {

namespace {

// Counts the start row but not substitution rows. The loop stops as soon as the sixth row is
// added, so cuts are tried on sums of up to five path rows.
constexpr int kMaxPathLength = 6;

// How a row may take part in paths.
enum RowType : std::int8_t {
    kUnusable = -2,  // not tight, or the substitution row of a column
    kAtLower = -1,   // tight at its lower side
    kEquality = 0,
    kAtUpper = 1,  // tight at its upper side (or at both)
};

struct Arc {
    int row;
    double coef;
};

// The arcs of one kind of every column: column c owns [start[c], start[c + 1]).
struct ArcList {
    // The arcs of all columns stand one after another; start needs one entry more than there are
    // columns, so that size works for the last one.
    std::vector<Arc> arcs;
    std::vector<int> start;
    int size(int col) const { return start[static_cast<size_t>(col) + 1] - start[static_cast<size_t>(col)]; }
};

// A continuous column that could extend the path.
struct Candidate {
    // A col of -1 means no candidate. value is the column's coefficient in the current sum and
    // distance its bound distance.
    int col = -1;
    double value = 0.0;
    double distance = 0.0;
};

// The working data of one call.
class PathSearch {
public:
    PathSearch(const HgMipSolver& solver, HgLpRelaxation& lpRelaxation, HgLpAggregator& lpAggregator,
               HgTransformedLp& transformedLp, HgCutPool& cutpool, HgRandom& generator, std::int64_t& liftedCuts)
        : mipsolver(solver),
          mipdata(*solver.mipData),
          lp(lpRelaxation),
          aggregator(lpAggregator),
          transLp(transformedLp),
          cutGen(lpRelaxation, cutpool),
          random(generator),
          numLiftedCuts(liftedCuts),
          feastol(mipdata.feasibilityTolerance),
          numCol(lp.numCols()),
          numRow(lp.numRows()) {}

    void setup();
    void run();

private:
    // Integer columns need not be cancelled, and neither do columns with bound distance 0.
    bool movable(int col) const {
        return !lp.isColIntegral(col) && transLp.boundDistance[static_cast<size_t>(col)] != 0.0;
    }
    bool onPath(int row) const { return std::find(path.begin(), path.end(), row) != path.end(); }
    // Runs a path from `start` with weight `weight`; true when a path in the
    // other direction is worth a try.
    bool runPath(int start, double weight);
    // Whether the column has an arc of the list into a row off the path.
    bool usable(const ArcList& list, int col) const;
    // The row and weight eliminating the column's value through one of its
    // arcs, scanned from a random offset; row -1 when no arc qualifies.
    std::pair<int, double> chooseArc(const ArcList& list, const Candidate& candidate);
    // Hands a copy of the aggregation in inds/vals to cut generation.
    bool tryCut();
    void liftPath();

    const HgMipSolver& mipsolver;
    HgMipSolverData& mipdata;
    HgLpRelaxation& lp;
    HgLpAggregator& aggregator;
    HgTransformedLp& transLp;
    HgCutGeneration cutGen;
    HgRandom& random;
    std::int64_t& numLiftedCuts;
    const double feastol;
    const int numCol;
    const int numRow;

    std::vector<std::int8_t> rowType;
    std::vector<std::pair<int, double>> substitution;  // (row, coefficient) per column; row -1 for none
    ArcList inArcs;
    ArcList outArcs;
    // Rows in the order they were added, beginning with the start row. Substitution rows are left
    // out, so onPath does not see them.
    std::vector<int> path;
    // The negated sums of the current path, oldest first, as liftPath expects them.
    std::vector<std::pair<std::vector<int>, std::vector<double>>> aggregations;
    std::vector<int> inds;
    std::vector<double> vals;
    std::vector<int> cutInds;
    std::vector<double> cutVals;
};

// The order of the steps matters: rows are classified first, then substitution rows are taken out,
// and the arc lists are built last so that they skip those rows.
void PathSearch::setup() {
    const std::vector<double>& rowValue = lp.getSolution().row_value;
    rowType.assign(static_cast<size_t>(numRow), kUnusable);
    for (int r = 0; r < numRow; ++r) {
        const double lower = lp.slackLower(r);
        const double upper = lp.slackUpper(r);
        if (lower == upper) {
            rowType[static_cast<size_t>(r)] = kEquality;
            continue;
        }
        // A missing side lies infinitely far away.
        const double lowerDist = lower == -kHgInf ? kHgInf : rowValue[static_cast<size_t>(r)] - lower;
        const double upperDist = upper == kHgInf ? kHgInf : upper - rowValue[static_cast<size_t>(r)];
        // A row away from both sides stays unusable, and so does a free row, whose distances are
        // both infinite.
        if (lowerDist > feastol && upperDist > feastol) continue;
        // The nearer side wins and a tie goes to the upper side. A row between 0 and 10 with value
        // 10 has distances 10 and 0 and becomes kAtUpper.
        rowType[static_cast<size_t>(r)] = upperDist > lowerDist ? kAtLower : kAtUpper;
    }

    // Filled just when the LP matrix is stored by rows. The pointer below may refer to it, so it
    // has to live as long as the entries helper is used.
    HgSparseMatrix colwiseCopy;
    const HgSparseMatrix* colwise = &lp.getLp().a_matrix_;
    if (!colwise->isColwise()) {
        colwiseCopy = *colwise;
        colwiseCopy.ensureColwise();
        colwise = &colwiseCopy;
    }
    auto entries = [&](int col, auto&& visit) {
        for (int k = colwise->start_[static_cast<size_t>(col)]; k < colwise->start_[static_cast<size_t>(col) + 1]; ++k)
            visit(colwise->index_[static_cast<size_t>(k)], colwise->value_[static_cast<size_t>(k)]);
    };

    std::vector<int> continuousCount(static_cast<size_t>(numRow), 0);
    for (int col : mipdata.continuousCols)
        if (movable(col)) entries(col, [&](int row, double) { ++continuousCount[static_cast<size_t>(row)]; });

    // An equality row with a single movable continuous column serves only to
    // eliminate that column.
    substitution.assign(static_cast<size_t>(numCol), {-1, 0.0});
    for (int r = 0; r < numRow; ++r) {
        if (rowType[static_cast<size_t>(r)] != kEquality || continuousCount[static_cast<size_t>(r)] != 1) continue;
        int len = 0;
        const int* rowInds = nullptr;
        const double* rowVals = nullptr;
        lp.getLpRow(r).get(mipsolver, len, rowInds, rowVals);
        for (int k = 0; k < len; ++k) {
            if (!movable(rowInds[k])) continue;
            std::pair<int, double>& sub = substitution[static_cast<size_t>(rowInds[k])];
            // A column keeps the first substitution row found. A later equality row with the same
            // single column stays an ordinary equality row and can still be part of paths.
            if (sub.first == -1) {
                sub = {r, rowVals[k]};
                rowType[static_cast<size_t>(r)] = kUnusable;
            }
            // The count was 1, so there is no second movable column to look for.
            break;
        }
    }

    inArcs.arcs.clear();
    outArcs.arcs.clear();
    inArcs.start.assign(static_cast<size_t>(numCol) + 1, 0);
    outArcs.start.assign(static_cast<size_t>(numCol) + 1, 0);
    // Marks the columns that get arcs. Those with a substitution get none, since runPath removes
    // them before it looks for candidates. The flags let the next loop go by column index, which
    // start requires, whatever the order of continuousCols.
    std::vector<char> hasArcs(static_cast<size_t>(numCol), 0);
    for (int col : mipdata.continuousCols)
        if (movable(col) && substitution[static_cast<size_t>(col)].first == -1) hasArcs[static_cast<size_t>(col)] = 1;
    for (int col = 0; col < numCol; ++col) {
        // Set for columns without arcs too, which gives them an empty range instead of a stale
        // one.
        inArcs.start[static_cast<size_t>(col)] = static_cast<int>(inArcs.arcs.size());
        outArcs.start[static_cast<size_t>(col)] = static_cast<int>(outArcs.arcs.size());
        if (!hasArcs[static_cast<size_t>(col)]) continue;
        entries(col, [&](int row, double coef) {
            switch (rowType[static_cast<size_t>(row)]) {
                case kAtUpper: (coef < 0 ? inArcs : outArcs).arcs.push_back({row, coef}); break;
                case kAtLower: (coef > 0 ? inArcs : outArcs).arcs.push_back({row, coef}); break;
                // An equality row can be used with either sign, so it goes into both lists.
                case kEquality:
                    inArcs.arcs.push_back({row, coef});
                    outArcs.arcs.push_back({row, coef});
                    break;
                default: break;
            }
        });
    }
    inArcs.start[static_cast<size_t>(numCol)] = static_cast<int>(inArcs.arcs.size());
    outArcs.start[static_cast<size_t>(numCol)] = static_cast<int>(outArcs.arcs.size());
}

void PathSearch::run() {
    const std::vector<double>& rowDual = lp.getSolution().row_dual;
    for (int r = 0; r < numRow; ++r) {
        // Row 0 passes this test, so the limits are checked before the first path and then after
        // every 256 rows.
        if (r % 256 == 0 && mipdata.checkLimits()) return;
        const std::int8_t type = rowType[static_cast<size_t>(r)];
        if (type == kUnusable) continue;
        // A row tight at its lower side gets weight -1, which turns it into a less-or-equal row.
        // For equality rows the sign of the dual value decides.
        double direction = type == kAtUpper ? 1.0 : -1.0;
        if (type == kEquality) direction = rowDual[static_cast<size_t>(r)] <= mipdata.zeroTolerance ? 1.0 : -1.0;
        const bool reverse = runPath(r, direction);
        // runPath leaves its rows in the aggregator; without clearing, the next path would start
        // from the old sum.
        aggregator.clear();
        if (mipdata.domain.infeasible) return;
        if (reverse) {
            runPath(r, -direction);
            aggregator.clear();
            if (mipdata.domain.infeasible) return;
        }
    }
}

bool PathSearch::usable(const ArcList& list, int col) const {
    const int n = list.size(col);
    if (n == 0) return false;
    // A column's arcs lie in different rows, so a path with fewer rows than that cannot hold them
    // all. Three arcs and a path of two rows leave at least one free.
    if (static_cast<int>(path.size()) < n) return true;
    const int begin = list.start[static_cast<size_t>(col)];
    for (int k = begin; k < begin + n; ++k)
        if (!onPath(list.arcs[static_cast<size_t>(k)].row)) return true;
    return false;
}

// The weight is chosen so that the column cancels: value 3 and coefficient -2 give 1.5, and 3 +
// 1.5 * -2 = 0. The candidate must have at least one arc, which usable has checked.
std::pair<int, double> PathSearch::chooseArc(const ArcList& list, const Candidate& candidate) {
    const int n = list.size(candidate.col);
    const int begin = list.start[static_cast<size_t>(candidate.col)];
    const int offset = n == 1 ? 0
                              : static_cast<int>(random.drawUniform(
                                    static_cast<unsigned>(n), HgRandom::bitWidth(static_cast<std::uint64_t>(n - 1))));
    // Starts at the random offset and wraps around, so each arc is tried once: offset 2 of 3 gives
    // 2, 0, 1.
    for (int i = 0; i < n; ++i) {
        const Arc& arc = list.arcs[static_cast<size_t>(begin + (offset + i) % n)];
        if (onPath(arc.row)) continue;
        const double weight = -candidate.value / arc.coef;
        const double magnitude = std::abs(weight);
        // Very small or very large weights would make the sum numerically poor. A tolerance of
        // 1e-6 admits magnitudes from 1e-6 to 1e6.
        if (magnitude >= feastol && magnitude <= 1.0 / feastol) return {arc.row, weight};
    }
    return {-1, 0.0};
}

// Works on copies because inds and vals are still needed afterwards, for the stored aggregations.
// The right-hand side starts at 0, as the slacks are part of the sum.
bool PathSearch::tryCut() {
    cutInds.assign(inds.begin(), inds.end());
    cutVals.assign(vals.begin(), vals.end());
    double rhs = 0.0;
    return cutGen.generateCut(transLp, cutInds, cutVals, rhs);
}

// Each round reads the current sum and removes columns that have a substitution row. When none is
// left, it tries both signs for a cut and then adds the row that cancels the candidate farthest
// from its bound. It ends on a cut, on a missing candidate or arc, or at the length limit.
bool PathSearch::runPath(int start, double weight) {
    aggregator.addRow(start, weight);
    path.assign(1, start);
    aggregations.clear();
    bool reverse = false;
    // Each substitution removes a column for good, so a path substitutes at
    // most once per column.
    int substitutionsLeft = numCol;

    while (static_cast<int>(path.size()) < kMaxPathLength) {
        aggregator.getCurrentAggregation(inds, vals, false);
        Candidate in;
        Candidate out;
        bool substituted = false;
        for (size_t k = 0; k < inds.size(); ++k) {
            const int col = inds[k];
            // Indices from numCol on stand for row slacks, which are not eliminated.
            if (col >= numCol || !movable(col)) continue;
            const std::pair<int, double>& sub = substitution[static_cast<size_t>(col)];
            if (sub.first != -1) {
                // A coefficient 3 with substitution coefficient 2 gets weight -1.5, and 3 - 1.5 *
                // 2 = 0. The substitution row holds no other movable continuous column, so the
                // values read for the remaining ones stay right.
                aggregator.addRow(sub.first, -vals[k] / sub.second);
                substituted = true;
                continue;
            }
            // The sum has changed, so candidates from this pass would be stale. The pass just
            // finishes the other substitutions, and the next one reads the sum afresh.
            if (substituted) continue;
            const bool isIn = vals[k] < 0;
            const ArcList& own = isIn ? inArcs : outArcs;
            // Decided while the path is still the start row alone: a column with an arc in the
            // other list, into a row other than start, makes a second run worthwhile.
            if (path.size() == 1) {
                const ArcList& other = isIn ? outArcs : inArcs;
                const int n = other.size(col);
                if (n > 1 ||
                    (n == 1 && other.arcs[static_cast<size_t>(other.start[static_cast<size_t>(col)])].row != start))
                    reverse = true;
            }
            if (!usable(own, col)) continue;
            Candidate& best = isIn ? in : out;
            const double distance = transLp.boundDistance[static_cast<size_t>(col)];
            if (best.col == -1 || distance > best.distance) best = {col, vals[k], distance};
        }
        if (substituted) {
            if (--substitutionsLeft < 0) break;
            continue;
        }

        const bool hasCandidate = in.col != -1 || out.col != -1;
        const bool found = tryCut();
        // Overwrites inds and vals with the negated sum. The candidates keep the values they took
        // before, which chooseArc needs because the aggregator still holds the sum with its first
        // sign.
        aggregator.getCurrentAggregation(inds, vals, true);
        // A start row that leads nowhere is not stored, so it causes no lifting.
        if (hasCandidate || !aggregations.empty()) aggregations.emplace_back(inds, vals);
        const bool foundNegated = tryCut();
        if (mipdata.domain.infeasible) return false;
        if (found || foundNegated || !hasCandidate) break;

        std::pair<int, double> next{-1, 0.0};
        // The column farther from its bound goes first, and a near tie within feastol goes to the
        // in side. hasCandidate holds here, so the one chosen exists.
        if (out.col == -1 || (in.col != -1 && in.distance >= out.distance - feastol)) {
            next = chooseArc(inArcs, in);
            if (next.first == -1 && out.col != -1) next = chooseArc(outArcs, out);
        } else {
            next = chooseArc(outArcs, out);
        }
        if (next.first == -1) break;
        aggregator.addRow(next.first, next.second);
        path.push_back(next.first);
    }

    // Also reached after a cut was found, since the sums gathered up to then may still combine.
    if (aggregations.size() >= 2) liftPath();
    return reverse;
}

// Combines the successive aggregations of a path, whose transformed
// right-hand sides fall from one to the next, into one cut.
void PathSearch::liftPath() {
    struct Transformed {
        std::vector<int> inds;
        std::vector<double> vals;
        std::vector<double> solval;
        double rhs;
    };
    std::vector<Transformed> accepted;
    std::vector<double> upper;
    bool lastTransformAccepted = true;
    for (const std::pair<std::vector<int>, std::vector<double>>& aggregation : aggregations) {
        // A copy, because transform rewrites its arguments and the untouched sum may be needed
        // again below.
        Transformed t{aggregation.first, aggregation.second, {}, 0.0};
        bool integersPositive = false;
        lastTransformAccepted = false;
        if (!transLp.transform(t.vals, upper, t.solval, t.inds, t.rhs, integersPositive, false)) break;
        if (accepted.empty()) {
            // The first right-hand side must not be positive, and a tiny negative one becomes
            // exactly 0. Each later one must fall by more than feastol. The loop stops at the
            // first that fails, so the accepted sums are a prefix of aggregations.
            if (t.rhs > 1e-14) break;
            if (t.rhs >= -feastol) t.rhs = 0.0;
        } else if (t.rhs >= accepted.back().rhs - feastol) {
            break;
        }
        lastTransformAccepted = true;
        accepted.push_back(std::move(t));
    }
    // A single sum has nothing to be combined with, and tryCut has already been given it.
    if (accepted.size() < 2) return;

    // Merge the positions of the accepted aggregations.
    HgHashTable<int, int> positionOf(128);
    std::vector<int> positions;
    std::vector<double> solval;
    std::vector<char> integral;
    double largest = 1.0;
    for (const Transformed& t : accepted) {
        largest = std::max(largest, std::abs(t.rhs));
        for (size_t k = 0; k < t.inds.size(); ++k) {
            const int pos = t.inds[k];
            const bool isIntegral =
                pos < numCol ? lp.isColIntegral(pos) : lp.getLpRow(pos - numCol).isIntegral(mipsolver);
            if (isIntegral) largest = std::max(largest, std::abs(t.vals[k]));
            // A new key reads as 0, so the table stores the position plus one; the lookup further
            // down takes that one off again.
            int& slot = positionOf[pos];
            if (slot != 0) continue;
            positions.push_back(pos);
            solval.push_back(t.solval[k]);
            integral.push_back(isIntegral ? 1 : 0);
            slot = static_cast<int>(positions.size());
        }
    }

    // Rounds up to a power of two above the largest integer-column coefficient and right-hand
    // side: 5 gives log2(6), about 2.58, hence 2^3 = 8. Scaled values of that kind then lie
    // strictly between -1 and 1. As largest is at least 1, the scale is at least 2.
    const double scale = std::ldexp(1.0, static_cast<int>(std::ceil(std::log2(largest + 1.0))));
    const double factor = -1.0 / scale;
    const size_t numPos = positions.size();
    std::vector<double> coef(numPos, 0.0);
    std::vector<double> maxFrac(numPos, 0.0);
    std::vector<HgCDouble> sumF(numPos);
    std::vector<HgCDouble> sumD(numPos);
    HgCDouble rhs;
    double previousR = 0.0;
    for (size_t j = 0; j < accepted.size(); ++j) {
        const Transformed& t = accepted[j];
        const double r = t.rhs * factor;
        // The factor is negative and the right-hand sides fall, so r rises and the steps are not
        // negative. Right-hand sides 0, -2, -5 with scale 8 give r = 0, 0.25, 0.625 and steps 0,
        // 0.25, 0.375, which add up to the last r.
        const HgCDouble d = HgCDouble(r) - previousR;
        previousR = r;
        for (size_t k = 0; k < t.inds.size(); ++k) {
            const size_t p = static_cast<size_t>(*positionOf.find(t.inds[k]) - 1);
            const double a = t.vals[k] * factor;
            if (!integral[p]) {
                // A continuous column takes its largest scaled coefficient so far, and at least 0
                // because coef starts there.
                coef[p] = std::max(coef[p], a);
                continue;
            }
            const double f = std::floor(a);
            maxFrac[p] = std::max(maxFrac[p], a - f);
            sumF[p] += d * f;
            sumD[p] += d;
            // Sums the rounded-down parts weighted by step, then adds the smaller of the step
            // total and the largest fraction. Step 0.25 with a = -0.25 gives f = -1 and fraction
            // 0.75, so -0.25 + 0.25 = 0. Step 0.375 with a = 0.5 then gives -0.25 + min(0.625,
            // 0.75) = 0.375.
            coef[p] = static_cast<double>(sumF[p] + std::min(static_cast<double>(sumD[p]), maxFrac[p]));
        }
        rhs += d;
        // The first sum alone combines nothing; from the second on, the first prefix with enough
        // violation becomes the cut.
        if (j == 0) continue;

        HgCDouble violation = rhs;
        for (size_t p = 0; p < numPos; ++p) violation -= coef[p] * solval[p];
        // The combined inequality asks for coef times solution to reach rhs. Multiplying by scale
        // measures the shortfall in the unscaled size: with rhs 0.625, coefficient 0.375 and
        // solution 1 it is 0.25 * 8 = 2.
        if (static_cast<double>(violation) * scale <= 10.0 * feastol) continue;

        cutInds.clear();
        cutVals.clear();
        for (size_t p = 0; p < numPos; ++p) {
            // Undoes the scaling and flips the sign to get a less-or-equal cut: 0.375 x >= 0.625
            // becomes -3 x <= -5.
            const double v = -scale * coef[p];
            if (std::abs(v) <= mipdata.zeroTolerance) continue;
            cutInds.push_back(positions[p]);
            cutVals.push_back(v);
        }
        double cutRhs = -scale * static_cast<double>(rhs);
        // Untransforming reads the bound types of the last transform: make
        // that the last accepted aggregation.
        if (!lastTransformAccepted) {
            // The index is valid because accepted sums are a prefix of aggregations. The stored
            // sum is used as transform needs untransformed input.
            Transformed last{
                aggregations[accepted.size() - 1].first, aggregations[accepted.size() - 1].second, {}, 0.0};
            bool integersPositive = false;
            if (!transLp.transform(last.vals, upper, last.solval, last.inds, last.rhs, integersPositive, false)) return;
        }
        // The counter rises when both steps succeed. Either way the path is done, so it yields at
        // most one lifted cut.
        if (transLp.untransform(cutVals, cutInds, cutRhs, false) && cutGen.finalizeAndAddCut(cutInds, cutVals, cutRhs))
            ++numLiftedCuts;
        return;
    }
}

}  // namespace

// Builds the working data anew for each call, since tight rows and bound distances depend on the
// current LP solution. The random generator and the cut counter belong to the separator and carry
// over between calls.
void HgPathSeparator::separateLpSolution(HgLpRelaxation& lpRelaxation, HgLpAggregator& lpAggregator,
                                         HgTransformedLp& transLp, HgCutPool& cutpool) {
    HgMipSolverData& mipdata = *mipsolver.mipData;
    if (mipdata.checkLimits()) return;
    PathSearch search(mipsolver, lpRelaxation, lpAggregator, transLp, cutpool, random, numLiftedCuts);
    search.setup();
    search.run();
}

}  // namespace linh

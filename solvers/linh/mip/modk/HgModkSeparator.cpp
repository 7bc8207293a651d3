#include "solvers/linh/mip/modk/HgModkSeparator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "solvers/linh/mip/cuts/HgCutGeneration.h"
#include "solvers/linh/mip/pools/HgCutPool.h"
#include "solvers/linh/mip/modk/HgGFkSolve.h"
#include "solvers/linh/mip/cuts/HgIntegers.h"
#include "solvers/linh/mip/cuts/HgLpAggregator.h"
#include "solvers/linh/mip/lprelax/HgLpRelaxation.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/cuts/HgTransformedLp.h"
#include "solvers/linh/util/HgHashTable.h"

namespace linh {

namespace {

using SolutionSet = HgHashTable<std::vector<HgGFkSolve::SolutionEntry>>;

// The integer system: one column per selected LP row (its coefficients on the
// LP columns off their bounds and, in row `numLpCols`, its right-hand side).
struct ModkSystem {
    std::vector<int64_t> coef;
    std::vector<int> index;
    std::vector<int> start{0};
};

// Half away from zero, to a 64-bit integer.
int64_t roundToInt64(double x) { return static_cast<int64_t>(x + std::copysign(0.5, x)); }

// Solves the system over GF(k) and hands each solution to reportSolution;
// true when the pool's number of live cuts changed.
template <unsigned k, typename ReportSolution, typename LimitsReached>
bool separateModKCuts(const ModkSystem& system, const HgCutPool& cutPool, int numLpCols, ReportSolution& reportSolution,
                      LimitsReached& limitsReached) {
    const int numCutsBefore = cutPool.getNumCuts();
    HgGFkSolve solver;
    solver.fromCSC<k>(system.coef, system.index, system.start, numLpCols + 1);
    solver.rhs[static_cast<size_t>(numLpCols)] = 1;
    solver.interruptCheck = limitsReached;
    solver.solve<k>([&](std::vector<HgGFkSolve::SolutionEntry>& solution) { reportSolution(solution, k); });
    return cutPool.getNumCuts() != numCutsBefore;
}

// The system's LP rows, each with the scale that made it integral, and how
// many of them have a right-hand side that is nonzero.
struct ModkRows {
    ModkSystem system;
    std::vector<std::pair<int, double>> selected;
    int rhsRowCount = 0;
};

// Marks the continuous columns off their bounds; true when there is one.
bool markContinuousColsOffBound(const HgMipSolverData& mipdata, const HgTransformedLp& transLp,
                                std::vector<uint8_t>& colOffBound) {
    bool anyOffBound = false;
    for (const int col : mipdata.continuousCols) {
        const double distance = transLp.boundDistance[static_cast<size_t>(col)];
        if (distance != 0.0 || std::isnan(distance)) {
            colOffBound[static_cast<size_t>(col)] = 1;
            anyOffBound = true;
        }
    }
    return anyOffBound;
}

// Puts every LP row that is tight at the LP solution, holds no continuous
// column off its bound and transforms to an integral row (after scaling) into
// the system as a column: its integer columns off their bounds and its
// right-hand side. False when the limits are reached on the way.
bool selectTightRows(const HgMipSolver& mipsolver, HgLpRelaxation& lpRelaxation, HgTransformedLp& transLp,
                     const std::vector<uint8_t>& colOffBound, bool anyOffBound, ModkRows& rows) {
    const HgMipSolverData& mipdata = *mipsolver.mipData;
    const HgLp& lp = lpRelaxation.getLp();
    const int numLpCols = lp.num_col_;
    const int numLpRows = lp.num_row_;
    const double feastol = mipdata.feasibilityTolerance;
    const double epsilon = mipdata.zeroTolerance;
    const int maxRowLength = static_cast<int>(0.1 * numLpCols + 1000.0);

    const std::vector<double>& activity = lpRelaxation.getSolution().row_value;
    ModkSystem& system = rows.system;
    std::vector<int> inds;
    std::vector<double> vals;
    std::vector<double> upper;
    std::vector<double> solval;
    std::vector<double> scaleVals;

    for (int row = 0; row < numLpRows; ++row) {
        if (row % 1024 == 0 && mipdata.checkLimits(0)) return false;
        const HgLpRelaxation::LpRow& lpRow = lpRelaxation.getLpRow(row);
        int len;
        const int* rowInds;
        const double* rowVals;
        lpRow.get(mipsolver, len, rowInds, rowVals);
        if (anyOffBound &&
            std::any_of(rowInds, rowInds + len, [&](int col) { return colOffBound[static_cast<size_t>(col)] != 0; }))
            continue;

        const size_t r = static_cast<size_t>(row);
        double sign;
        double rhs;
        if (feastol >= lp.row_upper_[r] - activity[r]) {
            sign = 1.0;
            rhs = lp.row_upper_[r];
        } else if (feastol >= activity[r] - lp.row_lower_[r]) {
            sign = -1.0;
            rhs = -lp.row_lower_[r];
        } else {
            continue;
        }
        inds.assign(rowInds, rowInds + len);
        vals.resize(static_cast<size_t>(len));
        for (int i = 0; i < len; ++i) vals[static_cast<size_t>(i)] = sign * rowVals[i];

        bool integralPositive = false;
        if (!transLp.transform(vals, upper, solval, inds, rhs, integralPositive, true)) continue;

        const int transLen = static_cast<int>(inds.size());
        auto offBoundInteger = [&](int i) {
            return solval[static_cast<size_t>(i)] > feastol && lpRelaxation.isColIntegral(inds[static_cast<size_t>(i)]);
        };
        if (transLen > maxRowLength) {
            int numOffBound = 0;
            for (int i = 0; i < transLen; ++i) numOffBound += offBoundInteger(i) ? 1 : 0;
            if (numOffBound > maxRowLength || (numOffBound == 0 && std::abs(rhs) <= epsilon)) continue;
        }

        double scale;
        int64_t intRhs;
        if (lpRow.isIntegral(mipsolver)) {
            scale = 1.0;
            for (int i = 0; i < transLen; ++i) {
                if (solval[static_cast<size_t>(i)] <= feastol) continue;
                system.index.push_back(inds[static_cast<size_t>(i)]);
                system.coef.push_back(roundToInt64(vals[static_cast<size_t>(i)]));
            }
            intRhs = roundToInt64(rhs);
        } else {
            scaleVals.clear();
            for (int i = 0; i < transLen; ++i)
                if (offBoundInteger(i)) scaleVals.push_back(vals[static_cast<size_t>(i)]);
            if (std::abs(rhs) > epsilon) scaleVals.push_back(-rhs);
            if (scaleVals.empty()) continue;
            scale = HgIntegers::integralScale(scaleVals, feastol, epsilon);
            if (scale == 0.0 || scale > 1000000.0) continue;
            for (int i = 0; i < transLen; ++i) {
                if (!offBoundInteger(i)) continue;
                system.index.push_back(inds[static_cast<size_t>(i)]);
                system.coef.push_back(roundToInt64(vals[static_cast<size_t>(i)] * scale));
            }
            intRhs = roundToInt64(rhs * scale);
        }
        system.index.push_back(numLpCols);
        system.coef.push_back(intRhs);
        if (intRhs != 0) ++rows.rhsRowCount;
        system.start.push_back(static_cast<int>(system.coef.size()));
        rows.selected.emplace_back(row, scale);
    }
    return true;
}

// Solves the system over GF(2), GF(3), GF(5) and GF(7) in turn, each new
// solution aggregated into base inequalities for the cut generator, until a
// modulus adds a cut to the pool or the limits are reached.
void separateModuli(const HgMipSolverData& mipdata, const ModkRows& rows, int numLpCols, HgLpAggregator& lpAggregator,
                    HgTransformedLp& transLp, HgCutGeneration& cutGen, const HgCutPool& cutpool) {
    const std::vector<std::pair<int, double>>& selectedRows = rows.selected;
    SolutionSet seenSolutions(128);
    std::vector<int> cutInds;
    std::vector<double> cutVals;
    auto generate = [&](bool negate) {
        lpAggregator.getCurrentAggregation(cutInds, cutVals, negate);
        double cutRhs = 0.0;
        cutGen.generateCut(transLp, cutInds, cutVals, cutRhs, true);
    };
    auto reportSolution = [&](std::vector<HgGFkSolve::SolutionEntry>& solution, unsigned k) {
        if (solution.empty()) return;
        std::sort(solution.begin(), solution.end());
        if (!seenSolutions.insert(solution)) return;

        const double kInv = 1.0 / static_cast<double>(k);
        for (const HgGFkSolve::SolutionEntry& e : solution) {
            const auto& [row, scale] = selectedRows[static_cast<size_t>(e.index)];
            lpAggregator.addRow(row, static_cast<double>(((k - 1) * e.weight) % k) * kInv * scale);
        }
        generate(false);
        if (k != 2) {
            lpAggregator.clear();
            for (const HgGFkSolve::SolutionEntry& e : solution) {
                const auto& [row, scale] = selectedRows[static_cast<size_t>(e.index)];
                lpAggregator.addRow(row, static_cast<double>(e.weight) * kInv * scale);
            }
        }
        generate(true);
        lpAggregator.clear();
    };
    std::function<bool()> limitsReached = [&mipdata] { return mipdata.checkLimits(0); };
    const ModkSystem& system = rows.system;

    if (mipdata.checkLimits(0)) return;
    if (separateModKCuts<2>(system, cutpool, numLpCols, reportSolution, limitsReached)) return;
    if (mipdata.checkLimits(0)) return;
    seenSolutions.clear();
    if (separateModKCuts<3>(system, cutpool, numLpCols, reportSolution, limitsReached)) return;
    if (mipdata.checkLimits(0)) return;
    seenSolutions.clear();
    if (separateModKCuts<5>(system, cutpool, numLpCols, reportSolution, limitsReached)) return;
    if (mipdata.checkLimits(0)) return;
    seenSolutions.clear();
    separateModKCuts<7>(system, cutpool, numLpCols, reportSolution, limitsReached);
}

}  // namespace

void HgModkSeparator::separateLpSolution(HgLpRelaxation& lpRelaxation, HgLpAggregator& lpAggregator,
                                         HgTransformedLp& transLp, HgCutPool& cutpool) {
    const HgMipSolverData& mipdata = *mipsolver.mipData;
    if (mipdata.checkLimits(0)) return;

    const HgLp& lp = lpRelaxation.getLp();
    const int numLpCols = lp.num_col_;
    const int numLpRows = lp.num_row_;

    // A row holding a continuous column off its bound cannot enter the system:
    // that column would have to vanish modulo k.
    std::vector<uint8_t> colOffBound(static_cast<size_t>(numLpCols), 0);
    const bool anyOffBound = markContinuousColsOffBound(mipdata, transLp, colOffBound);

    HgCutGeneration cutGen(lpRelaxation, cutpool);
    ModkRows rows;
    rows.system.coef.reserve(static_cast<size_t>(lp.a_matrix_.numNz()) + static_cast<size_t>(numLpRows));
    rows.system.start.reserve(static_cast<size_t>(numLpRows) + 1);
    if (numLpRows == 0) return;

    if (!selectTightRows(mipsolver, lpRelaxation, transLp, colOffBound, anyOffBound, rows)) return;
    if (rows.selected.empty() || rows.rhsRowCount == 0) return;
    separateModuli(mipdata, rows, numLpCols, lpAggregator, transLp, cutGen, cutpool);
}

}  // namespace linh

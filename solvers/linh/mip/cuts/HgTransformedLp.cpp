/*
 * Moves inequalities between the model's variables and a space where each variable is a
 * nonnegative distance from one of its bounds. The constructor records, at the current LP
 * solution, how far each column and row slack lies from its simple and variable bounds. The
 * forward transform picks a bound per entry, stores the choice in a shared table and rewrites the
 * row; the reverse one reads that table, so it must follow the transform of the same row before
 * another transform overwrites the choices. Both accumulate in one sparse sum, which each exit
 * leaves empty for the next call.
 */
#include "solvers/linh/mip/cuts/HgTransformedLp.h"

#include <algorithm>
#include <cmath>

#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/mip/lprelax/HgLpRelaxation.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"

namespace linh {

namespace {

// A distance at most the feasibility tolerance counts as sitting on the bound.
double distance(double d, double feastol) { return d <= feastol ? 0.0 : d; }

}  // namespace

HgTransformedLp::HgTransformedLp(const HgLpRelaxation& lp, HgImplications& implications) : lpRelaxation(lp) {
    const HgMipSolverData& mipdata = *lp.getMipSolver().mipData;
    const HgDomain& domain = mipdata.domain;
    const double feastol = mipdata.feasibilityTolerance;
    const int numCol = lp.numCols();
    const int numRow = lp.numRows();
    const size_t numPos = static_cast<size_t>(numCol + numRow);

    // An index of -1 marks a position without a variable bound. Row slacks keep it for good, so
    // they are measured only from simple bounds.
    columnVub.assign(numPos, VarBoundEntry(-1, HgImplications::VarBound{0.0, 0.0}));
    columnVlb.assign(numPos, VarBoundEntry(-1, HgImplications::VarBound{0.0, 0.0}));
    simpleLowerDistance.assign(numPos, 0.0);
    simpleUpperDistance.assign(numPos, 0.0);
    lowerDistance.assign(numPos, 0.0);
    upperDistance.assign(numPos, 0.0);
    boundDistance.assign(numPos, 0.0);
    boundTypes.assign(numPos, BoundType::kSimpleUpper);
    vectorSum.setDimension(numCol + numRow);

    const HgSolution& sol = lp.getSolution();
    const std::vector<double>& x = sol.col_value;
    // Without an LP solution every position keeps distance 0.
    if (x.size() < static_cast<size_t>(numCol) || sol.row_value.size() < static_cast<size_t>(numRow)) return;

    // Best variable bounds of column c; u and l start at the simple bounds.
    auto chooseVarBounds = [&](int c, double lb, double ub) {
        const size_t k = static_cast<size_t>(c);
        double u = ub;
        columnVub[k] = implications.getBestVub(c, sol, u);
        double l = lb;
        columnVlb[k] = implications.getBestVlb(c, sol, l);
        lowerDistance[k] = distance(x[k] - l, feastol);
        upperDistance[k] = distance(u - x[k], feastol);
        boundDistance[k] = std::min(lowerDistance[k], upperDistance[k]);
    };

    for (int c : mipdata.continuousCols) {
        implications.cleanupVarbounds(c);
        // Cleaning variable bounds can expose an infeasible global domain; the remaining positions
        // then keep distance 0.
        if (domain.infeasible) return;
        const double lb = domain.colLower[c];
        const double ub = domain.colUpper[c];
        // A fixed column keeps distance 0 on both sides; the transform substitutes its value.
        if (lb == ub) continue;
        const size_t k = static_cast<size_t>(c);
        simpleUpperDistance[k] = distance(ub - x[k], feastol);
        simpleLowerDistance[k] = distance(x[k] - lb, feastol);
        chooseVarBounds(c, lb, ub);
    }

    for (int c : mipdata.integralCols) {
        const double lb = domain.colLower[c];
        const double ub = domain.colUpper[c];
        implications.cleanupVarbounds(c);
        if (domain.infeasible) return;
        const size_t k = static_cast<size_t>(c);
        simpleUpperDistance[k] = distance(ub - x[k], feastol);
        simpleLowerDistance[k] = distance(x[k] - lb, feastol);
        const double m = std::min(simpleUpperDistance[k], simpleLowerDistance[k]);
        // An integral column uses variable bounds only if its LP value is integral and lies
        // strictly between its simple bounds. For example, x = 2 in [0, 5] has m = 2 and is tried
        // against variable bounds, while x = 2.4 or x = 5 stays with the simple ones.
        const bool useSimple = [&] {
            if (m <= 0.0 || std::abs(x[k] - std::round(x[k])) >= feastol) return true;
            chooseVarBounds(c, lb, ub);
            if (boundDistance[k] <= m + feastol) return false;
            // The rejected variable bounds are erased, since later code takes any index other than
            // -1 as a bound it may substitute.
            columnVub[k].first = -1;
            columnVlb[k].first = -1;
            return true;
        }();
        if (useSimple) {
            lowerDistance[k] = simpleLowerDistance[k];
            upperDistance[k] = simpleUpperDistance[k];
            boundDistance[k] = m;
        }
    }

    for (int r = 0; r < numRow; ++r) {
        const double lower = lp.slackLower(r);
        const double upper = lp.slackUpper(r);
        // The slack of an equality row is fixed, so its distances stay 0.
        if (lower == upper) continue;
        const size_t k = static_cast<size_t>(numCol + r);
        const double activity = sol.row_value[static_cast<size_t>(r)];
        lowerDistance[k] = simpleLowerDistance[k] = distance(activity - lower, feastol);
        upperDistance[k] = simpleUpperDistance[k] = distance(upper - activity, feastol);
        boundDistance[k] = std::min(lowerDistance[k], upperDistance[k]);
    }
}

double HgTransformedLp::lowerOf(int pos) const {
    const int numCol = lpRelaxation.numCols();
    return pos < numCol ? lpRelaxation.getMipSolver().mipData->domain.colLower[pos]
                        : lpRelaxation.slackLower(pos - numCol);
}

double HgTransformedLp::upperOf(int pos) const {
    const int numCol = lpRelaxation.numCols();
    return pos < numCol ? lpRelaxation.getMipSolver().mipData->domain.colUpper[pos]
                        : lpRelaxation.slackUpper(pos - numCol);
}

bool HgTransformedLp::isIntegral(int pos) const {
    const int numCol = lpRelaxation.numCols();
    return pos < numCol ? lpRelaxation.isColIntegral(pos)
                        : lpRelaxation.getLpRow(pos - numCol).isIntegral(lpRelaxation.getMipSolver());
}

// The transformed range of an entry is taken as ub - lb even when it is measured from a variable
// bound, which holds only if that bound stays within the simple ones. Global bounds can tighten
// after the tables were built, so the stored bound is adjusted here. With x <= 2 + 6z and z
// binary, the largest value is 8; if ub is now 5, the bound is stale and gets tightened.
void HgTransformedLp::tightenStaleVarBounds(int pos, double lb, double ub, double feastol) {
    HgImplications& implications = lpRelaxation.getMipSolver().mipData->implications;
    const size_t k = static_cast<size_t>(pos);
    bool redundant = false;
    bool infeasible = false;
    if (columnVub[k].first != -1) {
        HgImplications::VarBound& vub = columnVub[k].second;
        if ((HgCDouble(vub.constant) + std::max(vub.coef, 0.0)).value() > ub + feastol)
            implications.cleanupVub(pos, columnVub[k].first, vub, ub, redundant, infeasible, false);
    }
    if (columnVlb[k].first != -1) {
        HgImplications::VarBound& vlb = columnVlb[k].second;
        if ((HgCDouble(vlb.constant) + std::min(vlb.coef, 0.0)).value() < lb - feastol)
            implications.cleanupVlb(pos, columnVlb[k].first, vlb, lb, redundant, infeasible, false);
    }
}

// The nearer bound wins when the distances differ by more than the tolerance. For continuous
// entries a variable bound on that side is used if preferred by the caller, if the sign of a lets
// the entry be relaxed away, or if it is clearly closer than the simple bound. On a tie the sign
// of a decides: a positive coefficient looks to the lower side first, a negative one to the upper
// side, so that the entry can drop out.
HgTransformedLp::BoundType HgTransformedLp::chooseBound(int pos, double a, bool integral, bool preferVbds,
                                                        double feastol) const {
    const size_t k = static_cast<size_t>(pos);
    const bool hasVub = columnVub[k].first != -1;
    const bool hasVlb = columnVlb[k].first != -1;
    const double dl = lowerDistance[k];
    const double du = upperDistance[k];
    if (integral) {
        // The caller ensures that some distance is 0 while both simple distances are not, so the
        // zero comes from a variable bound and the nearer side has one.
        if (!hasVlb || dl - feastol > du) return BoundType::kVariableUpper;
        if (du - feastol > dl || !hasVub) return BoundType::kVariableLower;
        return a > 0 ? BoundType::kVariableUpper : BoundType::kVariableLower;
    }
    if (du - feastol > dl)
        return hasVlb && (preferVbds || a > 0 || simpleLowerDistance[k] > dl + feastol) ? BoundType::kVariableLower
                                                                                        : BoundType::kSimpleLower;
    if (dl - feastol > du)
        return hasVub && (preferVbds || a < 0 || simpleUpperDistance[k] > du + feastol) ? BoundType::kVariableUpper
                                                                                        : BoundType::kSimpleUpper;
    if (a > 0)
        return hasVlb                 ? BoundType::kVariableLower
               : preferVbds && hasVub ? BoundType::kVariableUpper
                                      : BoundType::kSimpleLower;
    return hasVub                 ? BoundType::kVariableUpper
           : preferVbds && hasVlb ? BoundType::kVariableLower
                                  : BoundType::kSimpleUpper;
}

// A column can be in the row and also be the binary of one or more substituted variable bounds;
// summing merges these into a single coefficient.
void HgTransformedLp::mergeVarBoundColumns(std::vector<double>& vals, std::vector<int>& inds, double tol) {
    for (size_t i = 0; i < inds.size(); ++i)
        if (vals[i] != 0.0) vectorSum.add(inds[i], vals[i]);
    std::vector<int>& nz = vectorSum.nonzeroIndices;
    // Walking backwards makes swap-and-pop removal sound: the index moved into slot j comes from
    // the end and has already been examined. The value is zeroed too, because its index leaves the
    // nonzero list.
    for (size_t j = nz.size(); j-- > 0;) {
        HgCDouble& v = vectorSum.values[static_cast<size_t>(nz[j])];
        if (std::abs(v.value()) <= tol) {
            v = HgCDouble();
            nz[j] = nz.back();
            nz.pop_back();
        }
    }
    inds = nz;
    vals.resize(inds.size());
    for (size_t j = 0; j < inds.size(); ++j) vals[j] = vectorSum.getValue(inds[j]);
    vectorSum.clear();
}

// Works in three steps: substitute or drop entries, merge in the binaries of variable bounds, then
// choose bounds for integral entries and shift everything. The right-hand side is kept in extended
// precision, as many shifts of different size can cancel. On entry integersPositive asks for
// positive integral coefficients; on return it says whether that was achieved.
bool HgTransformedLp::transform(std::vector<double>& vals, std::vector<double>& upper, std::vector<double>& solval,
                                std::vector<int>& inds, double& rhs, bool& integersPositive, bool preferVbds) {
    const HgMipSolver& mipsolver = lpRelaxation.getMipSolver();
    const double feastol = mipsolver.mipData->feasibilityTolerance;
    const double tol = mipsolver.options->small_matrix_value;

    HgCDouble tmpRhs = rhs;
    int numNz = static_cast<int>(inds.size());

    // Bound shifts, complements and variable-bound substitutions per entry.
    for (int i = 0; i < numNz;) {
        const int col = inds[static_cast<size_t>(i)];
        const size_t k = static_cast<size_t>(col);
        double a = vals[static_cast<size_t>(i)];
        const double lb = lowerOf(col);
        const double ub = upperOf(col);
        const BoundType oldType = boundTypes[k];
        // Fills the slot with the last entry, so the loop must not advance after a drop. The old
        // bound type is restored because the entry is no longer part of the row.
        auto drop = [&] {
            boundTypes[k] = oldType;
            --numNz;
            inds[static_cast<size_t>(i)] = inds[static_cast<size_t>(numNz)];
            vals[static_cast<size_t>(i)] = vals[static_cast<size_t>(numNz)];
        };

        // A fixed entry becomes a constant: 3x with x = 2 lowers the right-hand side by 6.
        if (ub - lb < tol) {
            tmpRhs -= HgCDouble(a) * std::min(lb, ub);
            drop();
            continue;
        }
        // A free variable has no bound to be measured from. The sum may already hold binaries from
        // earlier entries, so it is cleared before leaving.
        if (lb == -kHgInf && ub == kHgInf) {
            vectorSum.clear();
            return false;
        }
        tightenStaleVarBounds(col, lb, ub, feastol);

        const bool integral = isIntegral(col);
        if (integral) {
            // True for a general integer (range of at least 2) that sits on a variable bound but
            // on neither simple bound. Binaries fail the range test and so never get a variable
            // bound type, which the later loop relies on for binaries brought in by substitution.
            const bool onVarBoundOnly = ub - lb > 1.5 && boundDistance[k] == 0.0 && simpleLowerDistance[k] != 0.0 &&
                                        simpleUpperDistance[k] != 0.0 &&
                                        (columnVub[k].first != -1 || columnVlb[k].first != -1);
            if (!onVarBoundOnly) {
                // Settled by the final bound choice below.
                boundTypes[k] = BoundType::kSimpleLower;
                ++i;
                continue;
            }
        }
        const BoundType type = chooseBound(col, a, integral, preferVbds, feastol);
        // For 2y + w <= 10 with y >= 3, writing y = 3 + y' gives 2y' + w <= 4, and since 2y' >= 0
        // the row w <= 4 is valid without y.
        if ((type == BoundType::kSimpleLower && a > 0) || (type == BoundType::kSimpleUpper && a < 0)) {
            // The bound term moves to the rhs; the rest is relaxed away.
            tmpRhs -= HgCDouble(a) * (a > 0 ? lb : ub);
            drop();
            continue;
        }

        boundTypes[k] = type;
        if (type == BoundType::kVariableUpper || type == BoundType::kVariableLower) {
            const VarBoundEntry& vbd = type == BoundType::kVariableUpper ? columnVub[k] : columnVlb[k];
            // With x <= 2 + 6z and slack s, x = 2 + 6z - s. An entry 3x then lowers the right-hand
            // side by 6, adds 18 to the coefficient of z and leaves -3 on s. For a variable lower
            // bound the slack is added, so its coefficient keeps its sign.
            tmpRhs -= HgCDouble(a) * vbd.second.constant;
            vectorSum.add(vbd.first, a * vbd.second.coef);
            if (type == BoundType::kVariableUpper) {
                a = -a;
                vals[static_cast<size_t>(i)] = a;
            }
            // A nonnegative slack with a positive coefficient only adds to the left side, so
            // leaving it out keeps the inequality valid.
            if (a > 0) {
                drop();
                continue;
            }
        }
        ++i;
    }
    inds.resize(static_cast<size_t>(numNz));
    vals.resize(static_cast<size_t>(numNz));

    // Substituted variable bounds put their binary columns into the row.
    if (!vectorSum.nonzeroIndices.empty()) mergeVarBoundColumns(vals, inds, tol);
    numNz = static_cast<int>(inds.size());

    // Integral entries are settled only now, because the merge can add binaries or change a
    // coefficient's sign. Entries already measured from a variable bound are left alone.
    for (int i = 0; i < numNz; ++i) {
        const int col = inds[static_cast<size_t>(i)];
        const size_t k = static_cast<size_t>(col);
        if (!isIntegral(col) || boundTypes[k] == BoundType::kVariableUpper ||
            boundTypes[k] == BoundType::kVariableLower)
            continue;
        const double lb = lowerOf(col);
        const double ub = upperOf(col);
        const double a = vals[static_cast<size_t>(i)];
        // Complementing at a finite upper bound turns a negative coefficient positive: -3x with x
        // in [0, 4] becomes 3x' with x' = 4 - x, and the right-hand side grows by 12. Without this
        // request the nearer bound is taken.
        if (integersPositive)
            boundTypes[k] =
                ub < kHgInf && (lb == -kHgInf || a <= 0) ? BoundType::kSimpleUpper : BoundType::kSimpleLower;
        else
            boundTypes[k] = upperDistance[k] > lowerDistance[k] ? BoundType::kSimpleLower : BoundType::kSimpleUpper;
    }

    upper.resize(static_cast<size_t>(numNz));
    solval.resize(static_cast<size_t>(numNz));
    // An emptied row reads 0 <= rhs, so it is of use only when rhs is negative beyond the
    // tolerance, which makes it a contradiction.
    if (numNz == 0) {
        rhs = tmpRhs.value();
        return rhs < -feastol;
    }

    for (int i = 0; i < numNz; ++i) {
        const size_t idx = static_cast<size_t>(i);
        const int col = inds[idx];
        const size_t k = static_cast<size_t>(col);
        const double lb = lowerOf(col);
        const double ub = upperOf(col);
        upper[idx] = ub - lb;
        // Entries on variable bounds had their constant and sign handled at substitution, so only
        // their LP value is set here. Simple bounds are shifted now.
        switch (boundTypes[k]) {
            case BoundType::kSimpleUpper:
                tmpRhs -= HgCDouble(vals[idx]) * ub;
                vals[idx] = -vals[idx];
                solval[idx] = simpleUpperDistance[k];
                break;
            case BoundType::kSimpleLower:
                tmpRhs -= HgCDouble(vals[idx]) * lb;
                solval[idx] = simpleLowerDistance[k];
                break;
            case BoundType::kVariableUpper: solval[idx] = upperDistance[k]; break;
            case BoundType::kVariableLower: solval[idx] = lowerDistance[k]; break;
        }
        // Once one integral coefficient is not positive, the flag stays false for the rest of the
        // row.
        if (integersPositive && isIntegral(col)) integersPositive = vals[idx] > 0;
    }

    rhs = tmpRhs.value();
    return true;
}

// Replaces each transformed variable by its definition, using the recorded bound types. With x' =
// 4 - x, a term 3x' adds -3x and lowers the right-hand side by 12, undoing the transform's shift.
// Terms for the same column add up in the shared sum.
bool HgTransformedLp::untransform(std::vector<double>& vals, std::vector<int>& inds, double& rhs, bool integral) {
    const HgMipSolver& mipsolver = lpRelaxation.getMipSolver();
    const HgMipSolverData& mipdata = *mipsolver.mipData;
    const double feastol = mipdata.feasibilityTolerance;
    const double tol = mipsolver.options->small_matrix_value;
    const int numCol = lpRelaxation.numCols();
    HgCDouble tmpRhs = rhs;

    for (size_t i = 0; i < inds.size(); ++i) {
        const double a = vals[i];
        if (a == 0.0) continue;
        const int col = inds[i];
        const size_t k = static_cast<size_t>(col);
        if (col < numCol) {
            switch (boundTypes[k]) {
                case BoundType::kSimpleUpper:
                    tmpRhs -= HgCDouble(a) * mipdata.domain.colUpper[col];
                    vectorSum.add(col, -a);
                    break;
                case BoundType::kSimpleLower:
                    tmpRhs += HgCDouble(a) * mipdata.domain.colLower[col];
                    vectorSum.add(col, a);
                    break;
                case BoundType::kVariableUpper:
                    tmpRhs -= HgCDouble(a) * columnVub[k].second.constant;
                    vectorSum.add(columnVub[k].first, a * columnVub[k].second.coef);
                    vectorSum.add(col, -a);
                    break;
                case BoundType::kVariableLower:
                    tmpRhs += HgCDouble(a) * columnVlb[k].second.constant;
                    vectorSum.add(columnVlb[k].first, -a * columnVlb[k].second.coef);
                    vectorSum.add(col, a);
                    break;
            }
            // Model columns are done here; what follows handles row slacks.
            continue;
        }
        const int row = col - numCol;
        int len = 0;
        const int* rowInds = nullptr;
        const double* rowVals = nullptr;
        // A slack stands for the activity of its LP row, so it is replaced by the row's
        // coefficients, negated when it was measured from the upper side. This leaves model
        // columns only.
        lpRelaxation.getLpRow(row).get(mipsolver, len, rowInds, rowVals);
        double factor = a;
        if (boundTypes[k] == BoundType::kSimpleUpper) {
            tmpRhs -= HgCDouble(a) * lpRelaxation.slackUpper(row);
            factor = -a;
        } else {
            tmpRhs += HgCDouble(a) * lpRelaxation.slackLower(row);
        }
        for (int j = 0; j < len; ++j) vectorSum.add(rowInds[j], factor * rowVals[j]);
    }

    bool usable = true;
    std::vector<int>& nz = vectorSum.nonzeroIndices;
    for (size_t j = nz.size(); j-- > 0;) {
        const int col = nz[j];
        HgCDouble& v = vectorSum.values[static_cast<size_t>(col)];
        const double val = v.value();
        bool remove = false;
        if (integral) {
            // Such a coefficient would round to 0 below.
            remove = std::abs(val) < 0.5;
        } else if (std::abs(val) <= tol) {
            remove = true;
        } else if (std::abs(val) <= feastol) {
            // A small positive coefficient is removed by assuming the column at its lower bound, a
            // negative one at its upper bound, so the cut stays valid. For instance, 1e-7 on a
            // column with lower bound 100 lowers the right-hand side by 1e-5. An infinite bound
            // makes this impossible.
            const double bound = val > 0 ? mipdata.domain.colLower[col] : mipdata.domain.colUpper[col];
            if (std::isinf(bound))
                usable = false;
            else
                tmpRhs -= HgCDouble(val) * bound;
            remove = true;
        }
        if (remove) {
            v = HgCDouble();
            nz[j] = nz.back();
            nz.pop_back();
        }
    }
    // Tested after the loop, so the sum is cleared in one place; vals, inds and rhs are still as
    // the caller passed them.
    if (!usable) {
        vectorSum.clear();
        return false;
    }

    rhs = integral ? std::round(tmpRhs.value()) : tmpRhs.value();
    inds = nz;
    vals.resize(inds.size());
    for (size_t j = 0; j < inds.size(); ++j) {
        const double v = vectorSum.getValue(inds[j]);
        vals[j] = integral ? std::round(v) : v;
    }
    vectorSum.clear();
    return true;
}

}  // namespace linh

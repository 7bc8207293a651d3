// HgLpRelaxation: dual proofs of infeasible and cut-off LPs, duals of
// degenerate basic integer columns, the degeneracy measure and the best
// estimate of a node.
#include <algorithm>
#include <cmath>
#include <vector>

#include "math/certificate.h"
#include "solvers/linh/lp/HgLpCertificate.h"
#include "solvers/linh/lp/HgModelStatus.h"
#include "solvers/linh/mip/clique/HgCliqueTable.h"
#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/mip/lprelax/HgLpRelaxation.h"
#include "solvers/linh/mip/lprelax/HgLpRelaxationData.h"
#include "solvers/linh/mip/search/HgPseudocost.h"
#include "solvers/linh/util/HgCDouble.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

using lprelax::data;
using lprelax::model;
using lprelax::options;

namespace {

// The dual of an LP row as far as it weights a finite side: positive duals
// weight the lower side, negative ones the upper side.
double sideDual(const HgLp& lp, const std::vector<double>& rowDual, size_t row) {
    // A dual that weights an infinite side counts as 0, which drops the row from the proof. This
    // keeps infinite products out of the sums. Dropping is sound because each row is a valid
    // inequality by itself.
    const double y = rowDual[row];
    if ((y > 0 && lp.row_lower_[row] == -kHgInf) || (y < 0 && lp.row_upper_[row] == kHgInf)) return 0.0;
    return y;
}

// `start` plus `sign` (1 or -1) times each row's side dual times the side it
// weights, added one row at a time in double-double.
HgCDouble weightedSides(const HgLp& lp, const std::vector<double>& rowDual, HgCDouble start, double sign) {
    // For y > 0 the row gives y * activity >= y * lower, and for y < 0 it gives y * activity >= y
    // * upper. With y = -2 and an upper side of 5 the term is -10. Rows whose side dual is 0 add
    // nothing.
    for (size_t r = 0; r < static_cast<size_t>(lp.num_row_); ++r) {
        const double y = sideDual(lp, rowDual, r);
        if (y > 0)
            start += sign * (y * lp.row_lower_[r]);
        else if (y < 0)
            start += sign * (y * lp.row_upper_[r]);
    }
    return start;
}

// Column j's reduced cost under the side duals, summed in double-double; the
// matrix column-wise.
double sideReducedCost(const HgLp& lp, const std::vector<double>& rowDual, size_t j) {
    // The duals go through sideDual here exactly as in weightedSides. Both must drop the same
    // rows, or the coefficients and the right-hand side of a proof would come from different
    // combinations.
    const HgSparseMatrix& a = lp.a_matrix_;
    HgCDouble reducedCost = lp.col_cost_[j];
    for (int p = a.start_[j]; p < a.start_[j + 1]; ++p)
        reducedCost -= sideDual(lp, rowDual, static_cast<size_t>(a.index_[static_cast<size_t>(p)])) *
                       a.value_[static_cast<size_t>(p)];
    return reducedCost.value();
}

}  // namespace

void HgLpRelaxation::sizeProofScratch() {
    const int numLpRows = numRows();
    // The scratch only grows: a vector already long enough for the LP's rows is kept, so repeated
    // calls between cut rounds cost nothing.
    if (dualRayVector.size >= numLpRows) return;
    dualRayVector.setup(numLpRows);
    const int numCol = numCols();
    if (static_cast<int>(proofAccumulator.values.size()) < numCol) {
        proofAccumulator.setDimension(numCol);
        dualProofValues.reserve(static_cast<size_t>(numCol));
        dualProofColumns.reserve(static_cast<size_t>(numCol));
    }
}

// Entries added to the accumulator sum onto what it holds, so a new combination of rows has to
// start from this call.
void HgLpRelaxation::clearProofAccumulator() { proofAccumulator.clear(); }

// Aggregates the LP rows with their duals y into one inequality over the columns. From cost * x <=
// upperbound and y * activity >= y * side follows (cost - y * A) * x <= upperbound - sum of y *
// side. Columns are then either kept with their reduced cost or relaxed to a global bound. On
// false the inds and vals may be partly filled and rhs is untouched, so callers must ignore them.
bool HgLpRelaxation::computeDualProof(const HgDomain& globaldomain, double upperbound, std::vector<int>& inds,
                                      std::vector<double>& vals, double& rhs, bool extractCliques) const {
    const HgLp& lp = lpSolver.getLp();
    const HgSolution& sol = lpSolver.getSolution();
    // The solve leaves the matrix column-wise; rows added since then leave no duals to prove with.
    if (!lp.a_matrix_.isColwise() || static_cast<int>(sol.row_dual.size()) < lp.num_row_) return false;
    const HgMipSolverData& mipdata = data(mipsolver);
    const double feastol = mipdata.feasibilityTolerance;
    const double zeroTolerance = options(mipsolver).small_matrix_value;

    // objective <= upperbound, minus each row's dual times its weighted side.
    HgCDouble upper = weightedSides(lp, sol.row_dual, upperbound, -1.0);

    inds.clear();
    vals.clear();
    inds.reserve(static_cast<size_t>(lp.num_col_));
    vals.reserve(static_cast<size_t>(lp.num_col_));
    for (int j = 0; j < lp.num_col_; ++j) {
        const size_t jj = static_cast<size_t>(j);
        const double c = sideReducedCost(lp, sol.row_dual, jj);
        if (std::abs(c) <= zeroTolerance) continue;
        // Tiny reduced costs are relaxed into the right-hand side. Unfixed integer columns stay in
        // the proof. A continuous or globally fixed column is relaxed only when the LP point sits
        // at the global bound that would be used, since otherwise that bound would weaken the
        // proof.
        bool toRhs;
        if (std::abs(c) <= feastol)
            toRhs = true;
        else if (isColIntegral(j) && globaldomain.colLower[j] != globaldomain.colUpper[j])
            toRhs = false;
        else
            toRhs = (c > 0 && sol.col_value[jj] - globaldomain.colLower[j] <= feastol) ||
                    (c <= 0 && globaldomain.colUpper[j] - sol.col_value[jj] <= feastol);
        if (!toRhs) {
            inds.push_back(j);
            vals.push_back(c);
            continue;
        }
        // The bound that minimises c * x is the one that may replace the column. With c = 2 and
        // bounds [1, 5], 2x is at least 2, so the right-hand side drops by 2. With c = -2 it is at
        // least -10, so the right-hand side rises by 10.
        const double bound = c >= 0 ? globaldomain.colLower[j] : globaldomain.colUpper[j];
        // With an infinite bound the term has no finite minimum, so no valid inequality is left.
        if (std::isinf(bound)) return false;
        upper -= c * bound;
    }
    rhs = upper.value();
    const int len = static_cast<int>(inds.size());
    globaldomain.tightenCoefficients(inds.data(), vals.data(), len, rhs);
    // The clique table belongs to the MIP's shared data, which this const method reaches through
    // mipsolver. Pass extractCliques as false to leave it out.
    if (extractCliques)
        data(mipsolver).cliqueTable.extractCliquesFromCut(mipsolver, inds.data(), vals.data(), len, rhs);
    return true;
}

double HgLpRelaxation::computeDualBound() const {
    const HgLp& lp = lpSolver.getLp();
    const HgSolution& sol = lpSolver.getSolution();
    if (!sol.dual_valid || static_cast<int>(sol.row_dual.size()) < lp.num_row_ ||
        static_cast<int>(sol.col_value.size()) < lp.num_col_)
        return -kHgInf;
    // The one dual bound of the certificates, with the bound of its own
    // round-off, over the node's column bounds as the LP holds them: the
    // point enters only where a reduced cost within the round-off of its
    // sum faces an infinite bound. The tolerance is infinite since
    // only the bound is asked for, not whether the LP's objective meets it.
    const HgLpCells cells(lp.a_matrix_);
    const zb::math::certificate_check check = zb::math::check_dual_bound(
        certificateView(lp, cells), sol.col_value.data(), sol.row_dual.data(), kHgInf,
        std::max(zb::math::c_certificate_round_off, lpSolver.getOptions().dual_feasibility_tolerance));
    // A NaN bound proves nothing and would make comparisons with a cutoff meaningless, so it is
    // reported as the weakest bound.
    return std::isnan(check.bound) ? -kHgInf : check.bound;
}

// Proves over the global domain that no point beats the current cutoff, and stores the result in
// the same members as storeDualInfProof. The later call replaces the earlier proof.
bool HgLpRelaxation::storeDualUBProof() {
    dualProofColumns.clear();
    dualProofValues.clear();
    if (lpSolver.getSolution().dual_valid) {
        const HgMipSolverData& mipdata = data(mipsolver);
        hasDualProof = computeDualProof(mipdata.domain, mipdata.cutoffBound, dualProofColumns, dualProofValues,
                                        dualProofRhs, true);
        if (hasDualProof) return true;
    } else {
        hasDualProof = false;
    }
    // A failed attempt may leave some columns listed. The infinite right-hand side makes them a
    // vacuous inequality, and hasDualProof is false.
    dualProofRhs = kHgInf;
    return false;
}

// Builds the proof from a dual ray instead of the duals, so no objective or cutoff enters. The row
// x + y >= 3 with ray value 1 gives -x - y <= -3, which two columns bounded by [0, 1] cannot meet
// because their smallest activity is -2.
void HgLpRelaxation::storeDualInfProof() {
    hasDualProof = false;
    if (lpSolver.getInfo().basis_validity == kBasisValidityInvalid) return;
    const HgMipSolverData& mipdata = data(mipsolver);
    sizeProofScratch();
    lpSolver.getDualRaySparse(hasDualProof, dualRayVector);
    // On this return the columns, values and right-hand side of an earlier proof stay in place, so
    // readers must test hasDualProof first.
    if (!hasDualProof) {
        hgLogDev(options(mipsolver).log_options, HgLogType::kVerbose, "no dual ray stored\n");
        return;
    }
    dualProofColumns.clear();
    dualProofValues.clear();
    dualProofRhs = kHgInf;
    clearProofAccumulator();

    const HgLp& lp = lpSolver.getLp();
    const double feastol = mipdata.feasibilityTolerance;
    const double epsilon = mipdata.zeroTolerance;
    HgCDouble upper = 0.0;
    for (int k = 0; k < dualRayVector.count; ++k) {
        const int r = dualRayVector.index[static_cast<size_t>(k)];
        const size_t rr = static_cast<size_t>(r);
        const double v = dualRayVector.array[rr];
        if (v == 0.0) continue;
        const LpRow& lprow = lpRows[rr];
        // The ray value is judged together with the row's largest coefficient, so a small
        // multiplier on a badly scaled row still counts. Skipping happens before both the side and
        // the entries are added, which keeps the two consistent.
        if (std::abs(v) * lprow.getMaxAbsVal(mipsolver) <= epsilon) continue;
        const double side = v >= 0 ? lp.row_lower_[rr] : lp.row_upper_[rr];
        if (std::isinf(side)) continue;
        upper -= v * side;
        int len = 0;
        const int* inds = nullptr;
        const double* vals = nullptr;
        // The entries come from the row's origin, the model or the cut pool, so the row can be
        // read directly whatever the orientation of the LP matrix. This relies on lpRows matching
        // the LP rows index by index.
        lprow.get(mipsolver, len, inds, vals);
        for (int p = 0; p < len; ++p) proofAccumulator.add(inds[p], -v * vals[p]);
    }

    const HgDomain& globaldom = mipdata.domain;
    for (int col : proofAccumulator.getNonzeros()) {
        const size_t cc = static_cast<size_t>(col);
        const double c = proofAccumulator.getValue(col);
        if (std::abs(c) <= epsilon) continue;
        // Unlike computeDualProof, this decides by comparing the LP's column bounds with the
        // global ones, not by where an LP point lies, because an infeasible LP has no feasible
        // point to test.
        bool toRhs = std::abs(c) <= feastol;
        if (!toRhs && (!isColIntegral(col) || globaldom.colLower[col] == globaldom.colUpper[col])) {
            // A local bound tighter than the global one stays in the proof for conflict analysis.
            toRhs = c > 0 ? lp.col_lower_[cc] - globaldom.colLower[col] <= feastol
                          : globaldom.colUpper[col] - lp.col_upper_[cc] <= feastol;
        }
        if (!toRhs) {
            dualProofColumns.push_back(col);
            dualProofValues.push_back(c);
            continue;
        }
        const double bound = c >= 0 ? globaldom.colLower[col] : globaldom.colUpper[col];
        if (std::isinf(bound)) {
            // The right-hand side still holds the infinity set above, so the columns gathered so
            // far state nothing.
            hasDualProof = false;
            return;
        }
        upper -= c * bound;
    }
    dualProofRhs = upper.value();
    const int len = static_cast<int>(dualProofColumns.size());
    globaldom.tightenCoefficients(dualProofColumns.data(), dualProofValues.data(), len, dualProofRhs);
    data(mipsolver).cliqueTable.extractCliquesFromCut(mipsolver, dualProofColumns.data(), dualProofValues.data(), len,
                                                      dualProofRhs);
}

// Tests that the stored proof really cuts off the LP's current column bounds, which can be tighter
// than the global ones the proof was built with. True is also returned when no proof is stored.
bool HgLpRelaxation::checkDualProof() const {
    if (!hasDualProof) return true;
    if (dualProofRhs == kHgInf) return false;
    const HgLp& lp = lpSolver.getLp();
    // Sums the smallest activity minus the right-hand side. For -x - y <= -3 over [0, 1] this is 3
    // - 1 - 1 = 1, a clear violation. A result within the feasibility tolerance does not count.
    HgCDouble violation = -dualProofRhs;
    const size_t len = dualProofColumns.size();
    for (size_t k = 0; k < len; ++k) {
        const size_t col = static_cast<size_t>(dualProofColumns[k]);
        const double c = dualProofValues[k];
        const double bound = c > 0 ? lp.col_lower_[col] : lp.col_upper_[col];
        if (std::isinf(bound)) return false;
        violation += c * bound;
    }
    return violation.value() > data(mipsolver).feasibilityTolerance;
}

bool HgLpRelaxation::computeDualInfProof(const HgDomain& /*globaldomain*/, std::vector<int>& inds,
                                         std::vector<double>& vals, double& rhs) const {
    // Only copies what storeDualInfProof or storeDualUBProof left behind, so one of them must have
    // run for this LP. The outputs stay unchanged on false.
    if (!hasDualProof) return false;
    inds = dualProofColumns;
    vals = dualProofValues;
    rhs = dualProofRhs;
    return true;
}

// A basic column has reduced cost 0, yet at a degenerate vertex another dual solution may give it
// a larger one. For each basic integer column at a bound, a ratio test along its tableau row finds
// how far its dual can move while the other duals keep valid signs. Results of at least threshold
// are written into the LP solver's own solution, so col_dual is no longer zero for these basic
// columns.
void HgLpRelaxation::computeBasicDegenerateDuals(double threshold, HgDomain* localdom) {
    const HgMipSolverData& mipdata = data(mipsolver);
    if (!lpSolver.hasInvert() || mipdata.integralCols.empty()) return;
    const HgLp& lp = lpSolver.getLp();
    const HgBasis& basis = lpSolver.getBasis();
    HgSolution& sol = lpSolver.getSolutionMutable();
    const double feastol = mipdata.feasibilityTolerance;
    const double epsilon = mipdata.zeroTolerance;
    const int numCol = lp.num_col_;
    if (static_cast<int>(basis.col_status.size()) < numCol || static_cast<int>(sol.col_dual.size()) < numCol) return;

    // Mark the basic integer columns that sit at a bound: +1 at the lower, -1 at the upper bound.
    int numMarked = 0;
    for (int j : mipdata.integralCols) {
        const size_t jj = static_cast<size_t>(j);
        if (basis.col_status[jj] != HgBasisStatus::kBasic) continue;
        const double lower = lp.col_lower_[jj];
        const double upper = lp.col_upper_[jj];
        // A column whose bounds nearly coincide has nothing left for reduced-cost fixing.
        if (upper - lower < feastol) continue;
        const double x = sol.col_value[jj];
        if (std::min(x - lower, upper - x) > feastol) continue;
        // The dual slot doubles as the mark. With bounds [0, 1], x = 0 gives 1 and x = 1 gives -1.
        sol.col_dual[jj] = upper - x > x - lower ? 1.0 : -1.0;
        ++numMarked;
    }
    if (numMarked == 0) return;

    sizeProofScratch();
    const int* basicVariables = lpSolver.getBasicVariablesArray();
    std::vector<double> proofValues;
    for (int i = 0; i < lp.num_row_ && numMarked > 0; ++i) {
        const int var = basicVariables[i];
        // Indices from numCol on stand for row variables, which carry no mark.
        if (var >= numCol) continue;
        const size_t vv = static_cast<size_t>(var);
        const double mark = sol.col_dual[vv];
        if (std::abs(mark) != 1.0) continue;

        lpSolver.getBasisInverseRowSparse(i, dualRayVector);
        // Clearing the mark at once means that each early continue below leaves the usual dual of
        // 0, and that no mark survives the loop as a false dual.
        sol.col_dual[vv] = 0.0;
        --numMarked;

        // How far the row duals allow the column's dual to grow.
        double rowRatio = kHgInf;
        for (int k = 0; k < dualRayVector.count && rowRatio >= threshold; ++k) {
            const size_t r = static_cast<size_t>(dualRayVector.index[static_cast<size_t>(k)]);
            // The dual of an equality row may take either sign, so it sets no limit.
            if (lp.row_lower_[r] == lp.row_upper_[r]) continue;
            const double ar = -mark * dualRayVector.array[r];
            if (ar == 0.0) continue;
            // A row away from its lower side needs a dual of at most 0, and one away from its
            // upper side a dual of at least 0. With mark 1, inverse entry -0.5 and dual -2 at the
            // upper side, ar is 0.5 and the limit is 2 / 0.5 = 4.
            if ((ar > 0 && sol.row_value[r] - lp.row_lower_[r] > feastol) ||
                (ar < 0 && lp.row_upper_[r] - sol.row_value[r] > feastol))
                rowRatio = std::min(rowRatio, -sol.row_dual[r] / ar);
        }
        if (rowRatio < threshold) continue;

        // The column's tableau row.
        clearProofAccumulator();
        for (int k = 0; k < dualRayVector.count; ++k) {
            const size_t r = static_cast<size_t>(dualRayVector.index[static_cast<size_t>(k)]);
            const double weight = dualRayVector.array[r];
            if (weight == 0.0) continue;
            int len = 0;
            const int* inds = nullptr;
            const double* vals = nullptr;
            lpRows[r].get(mipsolver, len, inds, vals);
            for (int p = 0; p < len; ++p) proofAccumulator.add(inds[p], weight * vals[p]);
        }
        // Drop the negligible entries behind the kept ones (they stay listed for the next clear).
        std::vector<int>& listed = proofAccumulator.nonzeroIndices;
        int numKept = static_cast<int>(listed.size());
        // Walking backwards means the entry swapped into place k was already tested. With listed
        // columns 3, 7, 9 and a negligible 7, the order becomes 3, 9, 7 with two kept.
        for (int k = numKept - 1; k >= 0; --k) {
            if (std::abs(proofAccumulator.getValue(listed[static_cast<size_t>(k)])) <= epsilon) {
                --numKept;
                std::swap(listed[static_cast<size_t>(k)], listed[static_cast<size_t>(numKept)]);
            }
        }

        double ratio = rowRatio;
        // The same ratio test on the columns, starting from the rows' limit. A column at its upper
        // bound with dual -3 and t = 0.5 allows 6. Columns still marked are basic, so apart from
        // round-off their entries in this tableau row are 0 and their marks do not disturb the
        // test.
        for (int k = 0; k < numKept && ratio >= threshold; ++k) {
            const int col = listed[static_cast<size_t>(k)];
            const size_t cc = static_cast<size_t>(col);
            if (col == var || lp.col_lower_[cc] == lp.col_upper_[cc]) continue;
            const double t = mark * proofAccumulator.getValue(col);
            if ((t > epsilon && sol.col_value[cc] - lp.col_lower_[cc] > feastol) ||
                (t < -epsilon && lp.col_upper_[cc] - sol.col_value[cc] > feastol))
                ratio = std::min(ratio, -sol.col_dual[cc] / t);
        }
        if (ratio < threshold) continue;

        if (localdom != nullptr && ratio == kHgInf) {
            // No LP-feasible move takes the column off its bound: learn that as a conflict.
            HgCDouble activityBound = 0.0;
            // Bounds the marked combination of row activities from above: the upper side where s
            // is positive, the lower side where it is negative. An infinite ratio means those
            // sides are met within the tolerance, so they are finite.
            for (int k = 0; k < dualRayVector.count; ++k) {
                const size_t r = static_cast<size_t>(dualRayVector.index[static_cast<size_t>(k)]);
                const double s = mark * dualRayVector.array[r];
                if (lp.row_lower_[r] == lp.row_upper_[r] || s > epsilon)
                    activityBound += lp.row_upper_[r] * s;
                else if (s < -epsilon)
                    activityBound += lp.row_lower_[r] * s;
                else
                    activityBound += s * sol.row_value[r];
            }
            proofValues.resize(static_cast<size_t>(numKept));
            for (int k = 0; k < numKept; ++k)
                proofValues[static_cast<size_t>(k)] = mark * proofAccumulator.getValue(listed[static_cast<size_t>(k)]);
            // The implied change fixes the column where it sits. With bounds [0, 1], mark 1 yields
            // x <= 0 and mark -1 yields x >= 1.
            const HgDomainChange change = mark == 1.0 ? HgDomainChange{lp.col_lower_[vv], var, HgBoundType::kUpper}
                                                      : HgDomainChange{lp.col_upper_[vv], var, HgBoundType::kLower};
            localdom->conflictAnalyzeReconvergence(change, listed.data(), proofValues.data(), numKept,
                                                   activityBound.value(), data(mipsolver).conflictPool);
            continue;
        }
        // The sign follows the bound: positive at the lower, negative at the upper. Without a
        // localdom an unlimited ratio ends up here as an infinite dual.
        sol.col_dual[vv] = mark * ratio;
    }
}

// Returns a factor of at least 1 that grows with the share of nonbasic variables whose dual is
// zero. Without valid duals and a valid basis it returns the neutral 1.
double HgLpRelaxation::computeLPDegneracy(const HgDomain& localdomain) const {
    const HgSolution& sol = lpSolver.getSolution();
    const HgBasis& basis = lpSolver.getBasis();
    if (!sol.dual_valid || !basis.valid) return 1.0;
    const HgLp& lp = lpSolver.getLp();
    // Duals no larger than the solve's own worst dual infeasibility cannot be told from zero.
    const double tolerance = lpSolver.getInfo().max_dual_infeasibility;

    int numInequalities = 0;
    int numBasicEqualities = 0;
    int numNonbasicRowsWithDual = 0;
    for (int r = 0; r < lp.num_row_; ++r) {
        const size_t rr = static_cast<size_t>(r);
        const bool basic = basis.row_status[rr] == HgBasisStatus::kBasic;
        if (lp.row_lower_[rr] != lp.row_upper_[rr]) {
            ++numInequalities;
            if (!basic && std::abs(sol.row_dual[rr]) > tolerance) ++numNonbasicRowsWithDual;
        } else if (basic) {
            ++numBasicEqualities;
        }
    }
    int numNonbasicColsWithDual = 0;
    int numFixedNonbasicCols = 0;
    for (int j = 0; j < lp.num_col_; ++j) {
        const size_t jj = static_cast<size_t>(j);
        if (basis.col_status[jj] == HgBasisStatus::kBasic) continue;
        if (std::abs(sol.col_dual[jj]) > tolerance)
            ++numNonbasicColsWithDual;
        else if (localdomain.colLower[j] == localdomain.colUpper[j])
            ++numFixedNonbasicCols;
    }
    // As many variables are basic as there are rows, so this counts the nonbasic ones without
    // nonbasic equality rows and fixed columns of zero dual. With 10 columns, 6 rows, 4
    // inequalities, 1 basic equality and 1 such fixed column, n = 4 + 1 + 10 - 6 - 1 = 8. Six
    // nonzero duals then give a degeneracy of 1 - 6/8 = 0.25.
    const int n = numInequalities + numBasicEqualities + lp.num_col_ - lp.num_row_ - numFixedNonbasicCols;
    const double dualDegeneracy =
        n >= 1 ? 1.0 - static_cast<double>(numNonbasicColsWithDual + numNonbasicRowsWithDual) / n : 0.0;
    // Relates the variables not held by a nonzero dual or a fixing to the number of rows. In the
    // same example it is (4 + 1 + 10 - 6 - 1) / 6, about 1.33, which is below 2 and so adds no
    // weight.
    const double ratio = lp.num_row_ > 0 ? static_cast<double>(numInequalities + numBasicEqualities + lp.num_col_ -
                                                               numNonbasicRowsWithDual - numFixedNonbasicCols -
                                                               numNonbasicColsWithDual) /
                                               lp.num_row_
                                         : 1.0;
    // The factor jumps from 1 to 10 at a degeneracy of 0.8 and reaches 100 at 0.9.
    const double factor = dualDegeneracy < 0.8 ? 1.0 : std::pow(10.0, (dualDegeneracy - 0.7) * 10.0);
    return (ratio < 2.0 ? 1.0 : 10.0 * ratio) * factor;
}

// Adds to the LP objective the cheaper expected rounding cost of each fractional column. It reads
// objective and fractionalIntegers as the last solve left them.
double HgLpRelaxation::computeBestEstimate(const HgPseudocost& ps) const {
    if (fractionalIntegers.empty()) return objective;
    const HgMipSolverData& mipdata = data(mipsolver);
    // The small offset makes a column with zero pseudocosts still count by its fractionality. Its
    // scale is split over the integer columns, so the total stays near the tolerance relative to
    // the objective.
    const double offset = std::max(1.0, std::abs(objective)) * mipdata.feasibilityTolerance /
                          static_cast<double>(mipdata.integralCols.size());
    HgCDouble estimate = objective;
    // For a value of 2.3 with down cost 4 and up cost 1, and leaving the offset aside, rounding
    // down costs 4 * 0.3 = 1.2 and rounding up 1 * 0.7 = 0.7, so 0.7 is added.
    for (const auto& [col, value] : fractionalIntegers) {
        const double upCost = ps.weightedUpCost(col);
        const double downCost = ps.weightedDownCost(col);
        estimate +=
            std::min((downCost + offset) * (value - std::floor(value)), (upCost + offset) * (std::ceil(value) - value));
    }
    return estimate.value();
}

}  // namespace linh

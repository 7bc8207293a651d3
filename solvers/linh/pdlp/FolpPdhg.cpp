/*
 * Runs the arithmetic of a first-order primal-dual method for a linear program whose first nEqs
 * rows are equations and whose other rows are >= rows. Each iteration reads the current slot of a
 * two-slot iterate store and writes the other; the parity of nIter decides which is which, so
 * advancing nIter is what publishes a step. Weighted sums of the steps give an average iterate,
 * and residuals of both iterates drive the tests for optimality, infeasibility and restart.
 * Residuals must be computed before those tests, and the cached products ax and aty must match x
 * and y whenever they are read.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "solvers/linh/pdlp/FolpRecords.h"

namespace linh::folp {

namespace {

// The slots alternate with nIter: at nIter 7 the current slot is 1 and the next is 0, at nIter 8
// the reverse. No vector is copied to accept a step.
int cur(const FOLP_SOLVER* s) { return s->timers->nIter % 2; }
int nxt(const FOLP_SOLVER* s) { return (s->timers->nIter + 1) % 2; }
bool scaled(const FOLP_SOLVER* s) { return s->scaling != nullptr && s->scaling->ifScaled == 1; }
double* d(FOLP_VEC& v) { return v.data.data(); }

// xN, axN, yN, atyN from the current slot with steps tau and sigma.
void pdhgStep(FOLP_SOLVER* solver, double tau, double sigma) {
    // Only the next slot is written, so a step can be retried with other sizes from the same
    // start. ax[c] and aty[c] must already belong to x[c] and y[c].
    FOLP_ITERATES& it = *solver->iterates;
    const int c = cur(solver);
    const int n = nxt(solver);
    PDHG_primalGradientStep(solver, d(it.x[n]), d(it.x[c]), d(it.aty[c]), tau);
    // The dual step extrapolates from the new primal point, so the product with x[n] has to exist
    // before it runs.
    Ax(solver, &it.ax[n], &it.x[n]);
    PDHG_dualGradientStep(solver, d(it.y[n]), d(it.y[c]), d(it.ax[c]), d(it.ax[n]), sigma);
    ATy(solver, &it.aty[n], &it.y[n]);
}

// The 1 keeps the denominator away from zero when both objectives vanish. Primal 10 and dual 8
// give 2 / 19, about 0.105.
double relGap(double primal, double dual) {
    return std::fabs(primal - dual) / (1.0 + std::fabs(primal) + std::fabs(dual));
}

// The feasibility limits grow with the size of the data: a right-hand side norm of 9 and a
// tolerance of 1e-4 give a limit of 1e-3. The comparisons are strict, so a NaN in any measure
// counts as not optimal. The norms come from the scaling record, which has to be present here.
bool optimal(const FOLP_SOLVER* solver, double pf, double df, double gap, int log) {
    const FOLP_SETTINGS& s = *solver->settings;
    const double pt = (1.0 + solver->scaling->dNormRhs) * s.dPrimalTol;
    const double dt = (1.0 + solver->scaling->dNormCost) * s.dDualTol;
    if (log != 0) {
        char line[folp_line];
        std::snprintf(line, sizeof line, "Termination check: %e|%e  %e|%e  %e|%e", pf, pt, df, dt, gap, s.dGapTol);
        logc_i(line);
    }
    return pf < pt && df < dt && gap < s.dGapTol;
}

// The target keeps its size and must already be at least as long as the source.
void copyVec(FOLP_VEC& dst, const FOLP_VEC& src) { std::copy(src.data.begin(), src.data.end(), dst.data.begin()); }

}  // namespace

// Works in place on nCols values, with the lower bounds applied last.
void PDHG_Project_Bounds(FOLP_SOLVER* solver, double* x) {
    const FOLP_PROBLEM& p = *solver->problem;
    folp_projub(x, p.upper.data(), p.nCols);
    folp_projlb(x, p.lower.data(), p.nCols);
}

// Moves x against the reduced cost, x - tau * (cost - aty), then returns it to its bounds. With x
// 1, cost 2, aty 5 and tau 0.1 the unprojected value is 1 - 0.2 + 0.5 = 1.3. The caller passes aty
// for the current y.
void PDHG_primalGradientStep(FOLP_SOLVER* solver, double* xN, const double* x, const double* aty, double tau) {
    const FOLP_PROBLEM& p = *solver->problem;
    for (int j = 0; j < p.nCols; ++j) xN[j] = x[j] - tau * p.cost[static_cast<std::size_t>(j)] + tau * aty[j];
    PDHG_Project_Bounds(solver, xN);
}

// Computes y + sigma * (rhs - (2 axN - ax)), where 2 axN - ax is the row activity at the
// extrapolated point 2 xN - x. With y 0, rhs 4, ax 1, axN 2 and sigma 0.5 the result is 0.5 * (4 -
// 3) = 0.5.
void PDHG_dualGradientStep(FOLP_SOLVER* solver, double* yN, const double* y, const double* ax, const double* axN,
                           double sigma) {
    const FOLP_PROBLEM& p = *solver->problem;
    for (int i = 0; i < p.nRows; ++i)
        yN[i] = y[i] + sigma * p.rhs[static_cast<std::size_t>(i)] - 2.0 * sigma * axN[i] + sigma * ax[i];
    // The multiplier of a >= row may not be negative, while that of an equation has either sign,
    // so the clipping starts at nEqs.
    for (int i = p.nEqs; i < p.nRows; ++i) yN[i] = std::max(yN[i], 0.0);
}

void PDHG_Update_Iterate_Constant_Step_Size(FOLP_SOLVER* solver) {
    FOLP_ITERATES& it = *solver->iterates;
    const FOLP_STEPSIZE& st = *solver->stepsize;
    const int c = cur(solver);
    // Both products are rebuilt from x[c] and y[c] before they are used, so nothing left in these
    // slots, such as the scratch values of PDHG_Power_Method, reaches the step.
    Ax(solver, &it.ax[c], &it.x[c]);
    ATy(solver, &it.aty[c], &it.y[c]);
    pdhgStep(solver, st.dPrimalStep, st.dDualStep);
}

// Tries step sizes until one is short enough for the distance it moved. Returns 0 with the next
// slot filled and the steps for the following iteration stored, or 1 when time runs out after a
// rejected trial, in which case the stored steps are unchanged.
int PDHG_Update_Iterate_Adaptive_Step_Size(FOLP_SOLVER* solver) {
    FOLP_STEPSIZE& st = *solver->stepsize;
    const double omega = std::sqrt(st.dWeightSquared);
    // The two steps are handled as one size eta and one weight omega: primal eta / omega, dual eta
    // * omega. Their product is eta squared and their quotient is the squared weight, so changing
    // eta leaves the balance alone.
    double eta = std::sqrt(st.dPrimalStep * st.dDualStep);
    while (true) {
        // The count runs on over all calls, not per iteration, which makes the factors below
        // approach 1 as the solve proceeds.
        const int k = ++st.nStepTrials;
        pdhgStep(solver, eta / omega, eta * omega);
        double movement = 0.0;
        double interaction = 0.0;
        folp_compute_interaction_and_movement(solver, &movement, &interaction);
        // The largest step this move would have allowed. Without interaction there is nothing to
        // limit it, and the infinite value also avoids a division by zero.
        const double limit = interaction != 0.0 ? movement / std::fabs(interaction) : folp_infinity;
        const double kk = static_cast<double>(k) + 1.0;
        // The first factor stays a little below the limit, the second bounds the growth. On trial
        // 1, kk is 2 and the factors are about 0.188 and 1.660, so eta 1 with limit 10 gives
        // min(1.88, 1.66) = 1.66.
        const double eta_new = std::min((1.0 - std::pow(kk, -0.3)) * limit, (1.0 + std::pow(kk, -0.6)) * eta);
        // The trial itself ran with eta and is kept as it is; eta_new is only stored for the next
        // iteration.
        if (limit >= eta) {
            st.dPrimalStep = eta_new / omega;
            st.dDualStep = eta_new * omega;
            return 0;
        }
        // The clock is consulted only after a rejection, so an accepted step is never thrown away
        // for lack of time.
        if (PDHG_Time_Is_Up(solver)) return 1;
        // A rejection means limit < eta, and eta_new is at most a fraction of limit, so the next
        // trial is strictly shorter.
        eta = eta_new;
    }
}

void PDHG_Update_Iterate_Malitsky_Pock() {
    logc_e("Malitsky-Pock is not implemented");
    char line[folp_line];
    std::snprintf(line, sizeof line, "     use %d and %d instead", LINE_SEARCH_FIXED, LINE_SEARCH_ADAPTIVE);
    logc_e(line);
}

// Adds the next slot to the running sums, so it must run after the step and before nIter advances.
// The division by the total weight is left to PDHG_Compute_Average_Iterate: values 2 and 5 with
// weights 0.5 and 1 leave a sum of 6 and a weight of 1.5, hence an average of 4.
void PDHG_Update_Average(FOLP_SOLVER* solver) {
    FOLP_STEPSIZE& st = *solver->stepsize;
    FOLP_ITERATES& it = *solver->iterates;
    const int n = nxt(solver);
    const double w = std::sqrt(st.dPrimalStep * st.dDualStep);
    folp_axpy(solver, it.nCols, &w, d(it.x[n]), it.xSum.data());
    folp_axpy(solver, it.nRows, &w, d(it.y[n]), it.ySum.data());
    st.dSumPrimalStep += w;
    st.dSumDualStep += w;
}

// Leaves the violation of each row in residual and its norm in feas. The objective is turned back
// by dSense and dOffset, so it is not the bare product of cost and x.
void PDHG_Compute_Primal_Feasibility(FOLP_SOLVER* solver, double* residual, const double* ax, const double* x,
                                     double* feas, double* obj) {
    const FOLP_PROBLEM& p = *solver->problem;
    *obj = Dotprod(p.cost.data(), x, p.nCols) * p.dSense + p.dOffset;
    for (int i = 0; i < p.nRows; ++i) residual[i] = ax[i] - p.rhs[static_cast<std::size_t>(i)];
    // A >= row is violated only where ax falls short of rhs, that is, where the difference is
    // negative; equations count in both directions and are left out of this projection.
    folp_projNeg(residual + p.nEqs, p.nRows - p.nEqs);
    // The row factors bring the residual back to the units before scaling, so the limits in
    // optimal() do not depend on how the rows were scaled.
    if (scaled(solver)) folp_edot(residual, solver->rowScale.data(), p.nRows);
    *feas = twoNorm(residual, p.nRows);
}

// Splits the reduced cost into multipliers for the bounds that exist; what no bound can absorb is
// the dual residual. The slacks stay in solver units and are read again by
// PDHG_Compute_Infeas_Residuals.
void PDHG_Compute_Dual_Feasibility(FOLP_SOLVER* solver, double* residual, const double* aty, const double* /*x*/,
                                   const double* y, double* feas, double* obj, double* /*spare*/, double* slack_pos,
                                   double* slack_neg) {
    const FOLP_PROBLEM& p = *solver->problem;
    const FOLP_RESOBJ& r = *solver->resobj;
    double o = Dotprod(p.rhs.data(), y, p.nRows);
    for (int j = 0; j < p.nCols; ++j) {
        const auto jj = static_cast<std::size_t>(j);
        const double rc = p.cost[jj] - aty[j];
        // hasLower and hasUpper act as factors. A reduced cost of -3 on a column with an upper
        // bound gives slack_neg 3 and residual 0; without that bound slack_neg is 0 and the
        // residual stays -3.
        slack_pos[j] = std::max(rc, 0.0) * p.hasLower[jj];
        slack_neg[j] = std::max(-rc, 0.0) * p.hasUpper[jj];
        residual[j] = rc - slack_pos[j] + slack_neg[j];
    }
    // The filtered bounds are used because a zero slack times an infinite bound would be NaN and
    // spoil the whole objective.
    o += Dotprod(slack_pos, r.dLowerFiltered.data(), p.nCols);
    o -= Dotprod(slack_neg, r.dUpperFiltered.data(), p.nCols);
    *obj = o * p.dSense + p.dOffset;
    if (scaled(solver)) folp_edot(residual, solver->colScale.data(), p.nCols);
    *feas = twoNorm(residual, p.nCols);
}

// Tests the dual iterate as a ray that proves the primal infeasible: the combined row and bound
// multipliers should cancel while their objective is positive. The slacks and dual_obj must come
// from PDHG_Compute_Dual_Feasibility for the same y. Offset and sense are taken out of the
// objective first: 12 with offset 2, sense 1 and length 5 becomes 2.
void PDHG_Compute_Primal_Infeasibility(FOLP_SOLVER* solver, const double* y, const double* slack_pos,
                                       const double* slack_neg, const double* aty, double dual_obj, double* obj_out,
                                       double* res_out) {
    const FOLP_PROBLEM& p = *solver->problem;
    FOLP_RESOBJ& r = *solver->resobj;
    double s =
        std::sqrt(twoNormSquared(y, p.nRows) + twoNormSquared(slack_pos, p.nCols) + twoNormSquared(slack_neg, p.nCols));
    // A ray of almost no length is left unscaled rather than blown up by a tiny divisor.
    if (s < 1e-8) s = 1.0;
    for (int i = 0; i < p.nRows; ++i) r.infeasY[static_cast<std::size_t>(i)] = y[i] / s;
    for (int j = 0; j < p.nCols; ++j) {
        const auto jj = static_cast<std::size_t>(j);
        r.infeasSlackPos[jj] = slack_pos[j] / s;
        r.infeasSlackNeg[jj] = slack_neg[j] / s;
        // The cost is absent on purpose: along a ray only aty plus the bound multipliers has to
        // vanish.
        r.infeasAty[jj] = aty[j] / s + r.infeasSlackPos[jj] - r.infeasSlackNeg[jj];
    }
    *obj_out = (dual_obj - p.dOffset) / p.dSense / s;
    if (scaled(solver)) folp_edot(r.infeasAty.data(), solver->colScale.data(), p.nCols);
    *res_out = twoNorm(r.infeasAty.data(), p.nCols);
}

// Tests x as a direction of unbounded improvement: it should keep the rows satisfied, respect the
// finite bounds and have a negative objective. The row part and both bound parts are collected as
// squares in sum, and the root is taken once at the end.
void PDHG_Compute_Dual_Infeasibility(FOLP_SOLVER* solver, const double* x, const double* ax, double* obj_out,
                                     double* res_out, double primal_obj) {
    const FOLP_PROBLEM& p = *solver->problem;
    FOLP_RESOBJ& r = *solver->resobj;
    double s = twoNorm(x, p.nCols);
    if (s < 1e-8) s = 1.0;
    for (int j = 0; j < p.nCols; ++j) r.infeasX[static_cast<std::size_t>(j)] = x[j] / s;
    *obj_out = (primal_obj - p.dOffset) / p.dSense / s;
    for (int i = 0; i < p.nRows; ++i) r.infeasAx[static_cast<std::size_t>(i)] = ax[i] / s;
    // Along a direction the right-hand side drops out, so a >= row asks for a product that is not
    // negative, and an equation for zero.
    folp_projNeg(r.infeasAx.data() + p.nEqs, p.nRows - p.nEqs);
    if (scaled(solver)) folp_edot(r.infeasAx.data(), solver->rowScale.data(), p.nRows);
    double sum = twoNormSquared(r.infeasAx.data(), p.nRows);
    // infeasBound is used twice, first for lower and then for upper bounds. A component of -0.6
    // violates an existing lower bound and adds 0.36 when unscaled; without that bound it adds
    // nothing.
    for (int side = 0; side < 2; ++side) {
        for (int j = 0; j < p.nCols; ++j) {
            const auto jj = static_cast<std::size_t>(j);
            r.infeasBound[jj] = side == 0 ? std::min(r.infeasX[jj], 0.0) * p.hasLower[jj]
                                          : std::max(r.infeasX[jj], 0.0) * p.hasUpper[jj];
        }
        // These are values of x, not residuals, so the column factors divide here where they
        // multiply a dual residual.
        if (scaled(solver)) folp_ediv(r.infeasBound.data(), solver->colScale.data(), p.nCols);
        sum += twoNormSquared(r.infeasBound.data(), p.nCols);
    }
    *res_out = std::sqrt(sum);
}

// Prepares the current slot and empties the averages. With a nonzero warm_start flag, x and y must
// already be in the current slot and are kept; a null pointer means a cold start from zero.
void PDHG_Init_Variables(const int* warm_start, FOLP_SOLVER* solver) {
    FOLP_ITERATES& it = *solver->iterates;
    const int c = cur(solver);
    const bool warm = warm_start != nullptr && *warm_start != 0;
    if (!warm) folp_initvec(d(it.x[c]), it.nCols, 0.0);
    // Zero need not lie within the bounds, and neither need a warm start, so the projection
    // applies to both.
    PDHG_Project_Bounds(solver, d(it.x[c]));
    if (solver->settings->nLogLevel > 0) {
        char line[folp_line];
        std::snprintf(line, sizeof line, "||x0||_2 = %e\n", twoNorm(d(it.x[c]), it.nCols));
        logc_d(line);
    }
    if (!warm) folp_initvec(d(it.y[c]), it.nRows, 0.0);
    // Later steps and residuals read these products without recomputing them, so they must follow
    // the final x and y.
    Ax(solver, &it.ax[c], &it.x[c]);
    ATy(solver, &it.aty[c], &it.y[c]);
    std::fill(it.xSum.begin(), it.xSum.end(), 0.0);
    std::fill(it.ySum.begin(), it.ySum.end(), 0.0);
    std::fill(it.xAverage.data.begin(), it.xAverage.data.end(), 0.0);
    std::fill(it.yAverage.data.begin(), it.yAverage.data.end(), 0.0);
    PDHG_Project_Bounds(solver, it.xSum.data());
    PDHG_Project_Bounds(solver, d(it.xAverage));
    solver->stepsize->dSumPrimalStep = 0.0;
    solver->stepsize->dSumDualStep = 0.0;
    // The reference point is the origin, also after a warm start, so the first restart measures
    // the distance from zero.
    std::fill(it.xLastRestart.begin(), it.xLastRestart.end(), 0.0);
    std::fill(it.yLastRestart.begin(), it.yLastRestart.end(), 0.0);
}

// Estimates the largest eigenvalue of A times its transpose, the squared norm of the matrix, in 20
// rounds. For a single entry 3, q stays 1 and the value is 9. It uses ax and aty of the current
// slot as scratch, so these no longer match x and y afterwards.
void PDHG_Power_Method(FOLP_SOLVER* solver, double* lambda) {
    FOLP_ITERATES& it = *solver->iterates;
    const int c = cur(solver);
    if (solver->settings->nLogLevel > 0) logc_i("Power Method:");
    FOLP_VEC& q = *solver->vecQ;
    folp_initvec(d(q), q.len, 1.0);
    double value = 0.0;
    for (int iter = 0; iter < 20; ++iter) {
        ATy(solver, &it.aty[c], &q);
        Ax(solver, &it.ax[c], &it.aty[c]);
        const double norm = twoNorm(d(it.ax[c]), it.nRows);
        // A zero matrix makes norm zero and the quotients NaN; PDHG_Init_Step_Sizes finds that
        // through its test for finite steps.
        for (int i = 0; i < it.nRows; ++i)
            q.data[static_cast<std::size_t>(i)] = it.ax[c].data[static_cast<std::size_t>(i)] / norm;
        ATy(solver, &it.aty[c], &q);
        value = twoNormSquared(d(it.aty[c]), it.nCols);
    }
    *lambda = value;
}

// Sets the weight and the first pair of steps. Returns 1 if no finite positive primal step
// results, otherwise 0.
int PDHG_Init_Step_Sizes(FOLP_SOLVER* solver) {
    FOLP_STEPSIZE& st = *solver->stepsize;
    const FOLP_PROBLEM& p = *solver->problem;
    const double cost_sq = twoNormSquared(p.cost.data(), p.nCols);
    const double rhs_sq = twoNormSquared(p.rhs.data(), p.nRows);
    // The weight is the ratio of the cost norm to the right-hand side norm, both squared: 16 and 4
    // give 4, so omega is 2. If either is nearly zero the ratio says nothing, and 1 is used.
    st.dWeightSquared = std::min(cost_sq, rhs_sq) > 1e-6 ? cost_sq / rhs_sq : 1.0;
    const double omega = std::sqrt(st.dWeightSquared);
    if (st.eLineSearchMethod != LINE_SEARCH_FIXED) {
        st.dRatio = 1.0;
        // A bold first guess that the line search can cut down. With a largest entry of 4 and
        // omega 2 the primal step is 0.125 and the dual step 0.125 * 4 = 0.5. This path needs the
        // column form with dMaxAbs filled.
        st.dPrimalStep = 1.0 / (p.data->csc->dMaxAbs * omega);
        st.dDualStep = st.dPrimalStep * st.dWeightSquared;
    } else {
        double lambda = 0.0;
        PDHG_Power_Method(solver, &lambda);
        // The product of both steps and lambda is 0.64. The method needs it below 1, and the
        // margin matters because the power method approaches the true value from below and a fixed
        // step is never rejected.
        st.dPrimalStep = 0.8 / (std::sqrt(lambda) * omega);
        st.dDualStep = 0.8 * omega / std::sqrt(lambda);
        if (solver->settings->nLogLevel >= 2) {
            char line[folp_line];
            std::snprintf(line, sizeof line,
                          "Initial step sizes from power method lambda = %g: primal = %g; dual = %g\n", lambda,
                          st.dPrimalStep, st.dDualStep);
            logc_d(line);
        }
    }
    solver->iterates->iLastRestartIter = 0;
    st.dSumPrimalStep = 0.0;
    st.dSumDualStep = 0.0;
    // An empty or zero matrix leaves no usable step.
    if (!std::isfinite(st.dPrimalStep) || !std::isfinite(st.dDualStep) || !(st.dPrimalStep > 0.0)) return 1;
    return 0;
}

// Measures how far the step from the current to the next slot went and how strongly its primal and
// dual parts interact through the matrix. With omega 2 and squared distances 3 and 4, movement is
// 3 + 1 = 4.
void folp_compute_interaction_and_movement(FOLP_SOLVER* solver, double* movement, double* interaction) {
    FOLP_ITERATES& it = *solver->iterates;
    const int c = cur(solver);
    const int n = nxt(solver);
    double* b1 = solver->buffer.data();
    double* b2 = solver->buffer2.data();
    for (int j = 0; j < it.nCols; ++j)
        b1[j] = it.x[c].data[static_cast<std::size_t>(j)] - it.x[n].data[static_cast<std::size_t>(j)];
    for (int i = 0; i < it.nRows; ++i)
        b2[i] = it.y[c].data[static_cast<std::size_t>(i)] - it.y[n].data[static_cast<std::size_t>(i)];
    const double omega = std::sqrt(solver->stepsize->dWeightSquared);
    *movement = 0.5 * omega * twoNormSquared(b1, it.nCols) + twoNormSquared(b2, it.nRows) / (2.0 * omega);
    // buffer2 is reused here with column length, so movement must be finished by now. Taking the
    // difference of the cached aty vectors saves a matrix product.
    for (int j = 0; j < it.nCols; ++j)
        b2[j] = it.aty[c].data[static_cast<std::size_t>(j)] - it.aty[n].data[static_cast<std::size_t>(j)];
    *interaction = Dotprod(b1, b2, it.nCols);
}

// Makes one step into the next slot but does not advance nIter. Returns 1 only when the adaptive
// search ran out of time.
int PDHG_Update_Iterate(FOLP_SOLVER* solver) {
    const double start = getTimeStamp();
    ++solver->timers->nUpdateIteratesCalls;
    switch (solver->stepsize->eLineSearchMethod) {
        case LINE_SEARCH_FIXED: PDHG_Update_Iterate_Constant_Step_Size(solver); break;
        case LINE_SEARCH_ADAPTIVE:
            // Leaving here skips the average, so a rejected trial never enters the sums.
            if (PDHG_Update_Iterate_Adaptive_Step_Size(solver) == 1) return 1;
            break;
        default: PDHG_Update_Iterate_Malitsky_Pock(); return 0;
    }
    PDHG_Update_Average(solver);
    solver->timers->dUpdateIteratesTime += getTimeStamp() - start;
    return 0;
}

// Divides the sums by their weights and rebuilds the products for the result. It has to run before
// PDHG_Compute_Residuals if the average measures are to be up to date.
void PDHG_Compute_Average_Iterate(FOLP_SOLVER* solver) {
    FOLP_ITERATES& it = *solver->iterates;
    const FOLP_STEPSIZE& st = *solver->stepsize;
    // Right after a restart the weight is zero; the factor 1 then avoids a division by zero.
    const double pw = st.dSumPrimalStep > 0.0 ? 1.0 / st.dSumPrimalStep : 1.0;
    const double dw = st.dSumDualStep > 0.0 ? 1.0 / st.dSumDualStep : 1.0;
    for (int j = 0; j < it.nCols; ++j)
        it.xAverage.data[static_cast<std::size_t>(j)] = it.xSum[static_cast<std::size_t>(j)] * pw;
    for (int i = 0; i < it.nRows; ++i)
        it.yAverage.data[static_cast<std::size_t>(i)] = it.ySum[static_cast<std::size_t>(i)] * dw;
    Ax(solver, &it.axAverage, &it.xAverage);
    ATy(solver, &it.atyAverage, &it.yAverage);
}

// Rebalances the steps by how far x and y moved since the last restart, keeping their product. It
// must run while xLastRestart and yLastRestart still hold the old point.
void PDHG_Compute_Step_Size_Ratio(FOLP_SOLVER* solver) {
    FOLP_STEPSIZE& st = *solver->stepsize;
    FOLP_ITERATES& it = *solver->iterates;
    const int c = cur(solver);
    const double eta = std::sqrt(st.dPrimalStep * st.dDualStep);
    double dx = 0.0;
    double dy = 0.0;
    folp_diffTwoNorm(solver, d(it.x[c]), it.xLastRestart.data(), it.nCols, &dx);
    folp_diffTwoNorm(solver, d(it.y[c]), it.yLastRestart.data(), it.nRows, &dy);
    double omega = std::sqrt(st.dWeightSquared);
    // If either side hardly moved, the quotient and its logarithm would be useless, so the old
    // weight stays.
    if (std::min(dx, dy) > 1e-10) {
        // The geometric mean of the old weight and dy / dx damps the change. With dx 1, dy 4 and
        // omega 1 it gives 2; eta 0.5 then yields steps 0.25 and 1, whose product is still 0.25.
        omega = std::exp(0.5 * std::log(dy / dx) + 0.5 * std::log(omega));
        st.dWeightSquared = omega * omega;
    }
    st.dPrimalStep = eta / omega;
    st.dDualStep = st.dPrimalStep * st.dWeightSquared;
    st.dRatio = 1.0;
}

// Fills the measures of the current and the average iterate from cached products alone. The
// termination, infeasibility and restart tests read what it leaves.
void PDHG_Compute_Residuals(FOLP_SOLVER* solver) {
    const double start = getTimeStamp();
    ++solver->timers->nComputeResidualsCalls;
    FOLP_ITERATES& it = *solver->iterates;
    FOLP_RESOBJ& r = *solver->resobj;
    const int c = cur(solver);
    PDHG_Compute_Primal_Feasibility(solver, r.primalResidual.data(), d(it.ax[c]), d(it.x[c]), &r.dPrimalFeas,
                                    &r.dPrimalObj);
    PDHG_Compute_Dual_Feasibility(solver, r.dualResidual.data(), d(it.aty[c]), d(it.x[c]), d(it.y[c]), &r.dDualFeas,
                                  &r.dDualObj, nullptr, r.dSlackPos.data(), r.dSlackNeg.data());
    PDHG_Compute_Primal_Feasibility(solver, r.primalResidualAverage.data(), d(it.axAverage), d(it.xAverage),
                                    &r.dPrimalFeasAverage, &r.dPrimalObjAverage);
    PDHG_Compute_Dual_Feasibility(solver, r.dualResidualAverage.data(), d(it.atyAverage), d(it.xAverage),
                                  d(it.yAverage), &r.dDualFeasAverage, &r.dDualObjAverage, nullptr,
                                  r.dSlackPosAverage.data(), r.dSlackNegAverage.data());
    r.dDualityGap = r.dPrimalObj - r.dDualObj;
    r.dRelDualityGap = relGap(r.dPrimalObj, r.dDualObj);
    r.dDualityGapAverage = r.dPrimalObjAverage - r.dDualObjAverage;
    r.dRelDualityGapAverage = relGap(r.dPrimalObjAverage, r.dDualObjAverage);
    solver->timers->dComputeResidualsTime += getTimeStamp() - start;
}

// Must follow PDHG_Compute_Residuals for the same iterates, since it takes their slacks and
// objectives. The dual objective feeds the primal test and the primal objective the dual one.
void PDHG_Compute_Infeas_Residuals(FOLP_SOLVER* solver) {
    FOLP_ITERATES& it = *solver->iterates;
    FOLP_RESOBJ& r = *solver->resobj;
    const int c = cur(solver);
    PDHG_Compute_Primal_Infeasibility(solver, d(it.y[c]), r.dSlackPos.data(), r.dSlackNeg.data(), d(it.aty[c]),
                                      r.dDualObj, &r.dPrimalInfeasObj, &r.dPrimalInfeasRes);
    PDHG_Compute_Dual_Infeasibility(solver, d(it.x[c]), d(it.ax[c]), &r.dDualInfeasObj, &r.dDualInfeasRes,
                                    r.dPrimalObj);
    PDHG_Compute_Primal_Infeasibility(solver, d(it.yAverage), r.dSlackPosAverage.data(), r.dSlackNegAverage.data(),
                                      d(it.atyAverage), r.dDualObjAverage, &r.dPrimalInfeasObjAverage,
                                      &r.dPrimalInfeasResAverage);
    PDHG_Compute_Dual_Infeasibility(solver, d(it.xAverage), d(it.axAverage), &r.dDualInfeasObjAverage,
                                    &r.dDualInfeasResAverage, r.dPrimalObjAverage);
}

int PDHG_Check_Termination(FOLP_SOLVER* solver, int log) {
    const FOLP_RESOBJ& r = *solver->resobj;
    return optimal(solver, r.dPrimalFeas, r.dDualFeas, r.dRelDualityGap, log) ? 1 : 0;
}

int PDHG_Check_Termination_Average(FOLP_SOLVER* solver, int log) {
    const FOLP_RESOBJ& r = *solver->resobj;
    return optimal(solver, r.dPrimalFeasAverage, r.dDualFeasAverage, r.dRelDualityGapAverage, log) ? 1 : 0;
}

// The residual is judged relative to the objective of the ray: objective 2 and dFeasTol 1e-8
// require a residual below 2e-8. A zero or negative objective proves nothing.
int PDHG_Check_Primal_Infeasibility(FOLP_SOLVER* solver, double objective, double residual) {
    return objective > 0.0 && residual < objective * solver->resobj->dFeasTol ? INFEASIBLE : FEASIBLE;
}

int PDHG_Check_Dual_Infeasibility(FOLP_SOLVER* solver, double objective, double residual) {
    return objective < 0.0 && residual < -solver->resobj->dFeasTol * objective ? INFEASIBLE : FEASIBLE;
}

// Checks both iterates for both kinds of proof. The average comes last, so it is the one named
// when both succeed. The codes are only set here, never cleared; the return value depends on this
// call alone.
int PDHG_Check_Infeasibility(FOLP_SOLVER* solver, int log) {
    FOLP_RESOBJ& r = *solver->resobj;
    auto primal = [solver](double obj, double res) {
        return PDHG_Check_Primal_Infeasibility(solver, obj, res) == INFEASIBLE;
    };
    auto dual = [solver](double obj, double res) {
        return PDHG_Check_Dual_Infeasibility(solver, obj, res) == INFEASIBLE;
    };
    bool any = false;
    if (primal(r.dPrimalInfeasObj, r.dPrimalInfeasRes)) {
        r.primalCode = INFEASIBLE;
        r.terminationInfeasIterate = LAST_ITERATE;
        any = true;
    }
    if (dual(r.dDualInfeasObj, r.dDualInfeasRes)) {
        r.dualCode = INFEASIBLE;
        r.terminationInfeasIterate = LAST_ITERATE;
        any = true;
    }
    if (primal(r.dPrimalInfeasObjAverage, r.dPrimalInfeasResAverage)) {
        r.primalCode = INFEASIBLE;
        r.terminationInfeasIterate = AVERAGE_ITERATE;
        any = true;
    }
    if (dual(r.dDualInfeasObjAverage, r.dDualInfeasResAverage)) {
        r.dualCode = INFEASIBLE;
        r.terminationInfeasIterate = AVERAGE_ITERATE;
        any = true;
    }
    if (log != 0) {
        char line[folp_line];
        logc_i("Last iter:");
        std::snprintf(line, sizeof line, "  Primal obj = %+.4e, res = %+.4e", r.dPrimalInfeasObj, r.dPrimalInfeasRes);
        logc_i(line);
        std::snprintf(line, sizeof line, "  Dual   obj = %+.4e, res = %+.4e", r.dDualInfeasObj, r.dDualInfeasRes);
        logc_i(line);
        logc_i("Average iter:");
        std::snprintf(line, sizeof line, "  Primal obj = %+.4e, res = %+.4e", r.dPrimalInfeasObjAverage,
                      r.dPrimalInfeasResAverage);
        logc_i(line);
        std::snprintf(line, sizeof line, "  Dual   obj = %+.4e, res = %+.4e", r.dDualInfeasObjAverage,
                      r.dDualInfeasResAverage);
        logc_i(line);
    }
    return any ? INFEASIBLE_OR_UNBOUNDED : FEASIBLE;
}

// Combines the three errors into one number, smaller being better. With squared weight 4, primal
// 1, dual 2 and gap 2 it is the root of 4 + 1 + 4, which is 3. The squared weight must be
// positive.
double PDHG_Restart_Score_GPU(double weight_squared, double primal_feas, double dual_feas, double gap) {
    return std::sqrt(weight_squared * primal_feas * primal_feas + dual_feas * dual_feas / weight_squared + gap * gap);
}

// Returns 0 for no restart, 1 to restart from the current iterate and 2 from the average.
int PDHG_Check_Restart_GPU(FOLP_SOLVER* solver) {
    FOLP_RESOBJ& r = *solver->resobj;
    const int n = solver->timers->nIter;
    const int last = solver->iterates->iLastRestartIter;
    const double w2 = solver->stepsize->dWeightSquared;
    // At the restart iteration itself there is no progress to judge, so the present errors become
    // the reference for later checks.
    if (n == last) {
        r.dPrimalFeasLastRestart = r.dPrimalFeasLastCandidate = r.dPrimalFeas;
        r.dDualFeasLastRestart = r.dDualFeasLastCandidate = r.dDualFeas;
        r.dDualityGapLastRestart = r.dDualityGapLastCandidate = r.dDualityGap;
        return 0;
    }
    const double mu_cur = PDHG_Restart_Score_GPU(w2, r.dPrimalFeas, r.dDualFeas, r.dDualityGap);
    const double mu_avg = PDHG_Restart_Score_GPU(w2, r.dPrimalFeasAverage, r.dDualFeasAverage, r.dDualityGapAverage);
    const bool to_current = mu_cur < mu_avg;
    const double mu_cand = to_current ? mu_cur : mu_avg;
    int restart = 0;
    // A long run forces a restart: at iteration 100 a last restart at 60 qualifies, one at 70 does
    // not. While last is 0 this holds at every later check, so the first of them restarts.
    if (static_cast<double>(n - last) >= 0.36 * static_cast<double>(n)) {
        restart = 1;
    } else {
        // The old errors are stored unweighted and scored again with today's weight, so that all
        // scores are comparable.
        const double mu_last =
            PDHG_Restart_Score_GPU(w2, r.dPrimalFeasLastRestart, r.dDualFeasLastRestart, r.dDualityGapLastRestart);
        const double mu_prev = PDHG_Restart_Score_GPU(w2, r.dPrimalFeasLastCandidate, r.dDualFeasLastCandidate,
                                                      r.dDualityGapLastCandidate);
        // Restarts after a large gain, or after a moderate one that has begun to fade. With
        // mu_last 10, a candidate of 1.9 is enough alone; 7 is enough only if the previous
        // candidate scored below 7.
        if (mu_cand < 0.2 * mu_last || (mu_cand < 0.8 * mu_last && mu_cand > mu_prev)) restart = 1;
    }
    // Recorded even without a restart, because the next check compares against this candidate.
    r.dPrimalFeasLastCandidate = to_current ? r.dPrimalFeas : r.dPrimalFeasAverage;
    r.dDualFeasLastCandidate = to_current ? r.dDualFeas : r.dDualFeasAverage;
    r.dDualityGapLastCandidate = to_current ? r.dDualityGap : r.dDualityGapAverage;
    if (restart == 0) return 0;
    if (solver->settings->nLogLevel >= 2) {
        char line[folp_line];
        std::snprintf(line, sizeof line, "Last restart was iter %d: %s", last, to_current ? "current" : "average");
        logc_i(line);
    }
    return to_current ? 1 : 2;
}

// Dual feasibility plays no part, and both the gap and the primal error must be more than twice
// those of the average.
int PDHG_Check_Restart_Merit_Function(FOLP_SOLVER* solver) {
    const FOLP_RESOBJ& r = *solver->resobj;
    return std::fabs(r.dDualityGap) > 2.0 * std::fabs(r.dDualityGapAverage) &&
                   r.dPrimalFeas > 2.0 * r.dPrimalFeasAverage
               ? 1
               : 0;
}

void PDHG_Restart_Iterate(FOLP_SOLVER* solver) {
    if (solver->settings->eRestartMethod == 1) PDHG_Restart_Iterate_GPU(solver);
}

// Begins a new averaging period from the chosen iterate. The residuals and averages must be up to
// date when it is called, as the decision and the copies rest on them.
void PDHG_Restart_Iterate_GPU(FOLP_SOLVER* solver) {
    const int kind = PDHG_Check_Restart_GPU(solver);
    if (kind == 0) return;
    FOLP_STEPSIZE& st = *solver->stepsize;
    FOLP_ITERATES& it = *solver->iterates;
    FOLP_RESOBJ& r = *solver->resobj;
    st.dSumPrimalStep = 0.0;
    st.dSumDualStep = 0.0;
    std::fill(it.xSum.begin(), it.xSum.end(), 0.0);
    std::fill(it.ySum.begin(), it.ySum.end(), 0.0);
    const int c = cur(solver);
    // The products move with the vectors, so the current slot stays consistent without new matrix
    // products.
    if (kind == 2) {
        r.dPrimalFeasLastRestart = r.dPrimalFeasAverage;
        r.dDualFeasLastRestart = r.dDualFeasAverage;
        r.dDualityGapLastRestart = r.dDualityGapAverage;
        copyVec(it.x[c], it.xAverage);
        copyVec(it.y[c], it.yAverage);
        copyVec(it.ax[c], it.axAverage);
        copyVec(it.aty[c], it.atyAverage);
    } else {
        r.dPrimalFeasLastRestart = r.dPrimalFeas;
        r.dDualFeasLastRestart = r.dDualFeas;
        r.dDualityGapLastRestart = r.dDualityGap;
    }
    // The new weight depends on the distance to the previous restart point, so this has to come
    // before that point is overwritten.
    PDHG_Compute_Step_Size_Ratio(solver);
    std::copy(it.x[c].data.begin(), it.x[c].data.end(), it.xLastRestart.begin());
    std::copy(it.y[c].data.begin(), it.y[c].data.end(), it.yLastRestart.begin());
    it.iLastRestartIter = solver->timers->nIter;
    // The current slot may now hold the average, so its old measures would be stale.
    PDHG_Compute_Residuals(solver);
}

}  // namespace linh::folp

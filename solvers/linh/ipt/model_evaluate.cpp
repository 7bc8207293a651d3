// Evaluation of interior and basic solutions against the caller's program,
// and measures of a point on the solver form.
#include <algorithm>
#include <cmath>

#include "solvers/linh/ipt/model.h"

namespace linh::ipt {

namespace {

bool Finite(double v) { return std::isfinite(v); }

}  // namespace

// Adds to lhs without clearing it, so callers can build a residual in steps. In the primal form
// 'N' spreads each column over lhs and 'T' takes one dot product per column; in the dual form the
// stored columns are the user's rows, so the two swap.
void Model::MultiplyWithScaledMatrix(const Vector& rhs, double alpha, Vector& lhs, char trans) const {
    const int* Ap = AI_.colptr();
    const int* Ai = AI_.rowidx();
    const double* Ax = AI_.values();
    const bool transposed = trans == 'T' || trans == 't';
    // In the primal form the user's matrix is the first n columns of AI, in
    // the dual form its transpose is the first m columns.
    const bool column_products = dualized_ != transposed;
    // Stops before the columns for boxed variables and the identity block, which are not part of
    // the user matrix.
    const int ncols = dualized_ ? num_constr_ : num_var_;
    for (int j = 0; j < ncols; j++) {
        if (column_products) {
            double d = 0.0;
            for (int p = Ap[j]; p < Ap[j + 1]; p++) d += Ax[p] * rhs[Ai[p]];
            lhs[j] += alpha * d;
        } else {
            const double t = alpha * rhs[j];
            for (int p = Ap[j]; p < Ap[j + 1]; p++) lhs[Ai[p]] += t * Ax[p];
        }
    }
}

// Maps the point back to the scaled user form, forms the residuals there and unscales them before
// taking norms. Objectives and complementarity are computed on the scaled data, since column and
// row factors and sign flips cancel in these products.
void Model::EvaluateInteriorSolution(const Vector& x_solver, const Vector& xl_solver, const Vector& xu_solver,
                                     const Vector& y_solver, const Vector& zl_solver, const Vector& zu_solver,
                                     Info* info) const {
    const int m = num_constr_;
    const int n = num_var_;
    Vector x(n), xl(n), xu(n), slack(m), y(m), zl(n), zu(n);
    DualizeBackInteriorSolution(x_solver, xl_solver, xu_solver, y_solver, zl_solver, zu_solver, x, xl, xu, slack, y, zl,
                                zu);

    Vector rl(n), ru(n), rb(m), rc(n);
    // The bound residuals are lb - x + xl and ub - x - xu. For an infinite bound they stay at
    // their initial zero, as there is no equation to satisfy.
    for (int j = 0; j < n; j++) {
        if (Finite(scaled_lbuser_[j])) rl[j] = scaled_lbuser_[j] - x[j] + xl[j];
        if (Finite(scaled_ubuser_[j])) ru[j] = scaled_ubuser_[j] - x[j] - xu[j];
    }
    // Builds rb = rhs - slack - A * x, and then rc = obj - A'y - zl + zu, by accumulating into
    // vectors that start at zero.
    MultiplyWithScaledMatrix(x, -1.0, rb, 'N');
    rb -= slack;
    rb += scaled_rhs_;
    MultiplyWithScaledMatrix(y, -1.0, rc, 'T');
    for (int j = 0; j < n; j++) rc[j] -= zl[j] - zu[j];
    rc += scaled_obj_;
    // The norms below must see residuals in the caller's units, because they are later divided by
    // norms of the unscaled data.
    ScaleBackResiduals(rb, rc, rl, ru);
    const double presidual = std::max({Infnorm(ru), Infnorm(rl), Infnorm(rb)});
    const double dresidual = Infnorm(rc);

    const double pobjective = obj_offset_ + Dot(scaled_obj_, x);
    double dobjective = obj_offset_ + Dot(scaled_rhs_, y);
    for (int j = 0; j < n; j++) {
        // Infinite bounds are skipped: infinity times a zero multiplier would be NaN and spoil the
        // whole sum.
        if (Finite(scaled_lbuser_[j])) dobjective += scaled_lbuser_[j] * zl[j];
        if (Finite(scaled_ubuser_[j])) dobjective -= scaled_ubuser_[j] * zu[j];
    }
    // The gap is relative to the mean of both objectives, and the added 1 keeps the divisor away
    // from zero. Objectives 102 and 98 give 4 / 101, about 0.04. The sign is kept, so a dual
    // objective above the primal one gives a negative gap.
    const double objgap = (pobjective - dobjective) / (1.0 + 0.5 * std::fabs(pobjective + dobjective));

    double complementarity = 0.0;
    for (int j = 0; j < n; j++) {
        if (Finite(scaled_lbuser_[j])) complementarity += xl[j] * zl[j];
        if (Finite(scaled_ubuser_[j])) complementarity += xu[j] * zu[j];
    }
    // For a '<' row the slack is nonnegative and y nonpositive, for a '>' row the reverse.
    // Subtracting the product thus adds a nonnegative term when the signs are right.
    for (int i = 0; i < m; i++) complementarity -= y[i] * slack[i];

    // Overwrites the point in place, so it has to follow the products with scaled data above; the
    // norms of x, y and z are then in the caller's units.
    ScaleBackInteriorSolution(x, xl, xu, slack, y, zl, zu);
    info->abs_presidual = presidual;
    info->abs_dresidual = dresidual;
    info->rel_presidual = presidual / (1.0 + norm_rhs_);
    info->rel_dresidual = dresidual / (1.0 + norm_obj_);
    info->pobjval = pobjective;
    info->dobjval = dobjective;
    info->rel_objgap = objgap;
    info->complementarity = complementarity;
    info->normx = Infnorm(x);
    info->normy = Infnorm(y);
    info->normz = std::max(Infnorm(zl), Infnorm(zu));
}

// Violations are collected per component in the scaled user form and then scaled back like the
// solution itself, so that the reported maxima are in the caller's units.
void Model::EvaluateBasicSolution(const Vector& x_solver, const Vector& y_solver, const Vector& z_solver,
                                  const std::vector<int>& basic_status_solver, Info* info) const {
    const int m = num_constr_;
    const int n = num_var_;
    Vector x(n), slack(m), y(m), z(n);
    std::vector<int> cbasis(usz(m)), vbasis(usz(n));
    BasicSolutionToScaledUser(x_solver, y_solver, z_solver, basic_status_solver, x, slack, y, z, cbasis, vbasis);

    const double objective = Dot(scaled_obj_, x);
    Vector xinfeas(n), sinfeas(m), yinfeas(m), zinfeas(n);
    for (int j = 0; j < n; j++) {
        // Comparisons with infinite bounds are false, so no separate finiteness test is needed. An
        // x of 5.5 with upper bound 5 is recorded as 0.5.
        if (x[j] < scaled_lbuser_[j]) xinfeas[j] = x[j] - scaled_lbuser_[j];
        if (x[j] > scaled_ubuser_[j]) xinfeas[j] = x[j] - scaled_ubuser_[j];
        const int status = vbasis[usz(j)];
        // The basis status, not the value of x, decides which sign of z is allowed: positive at
        // the lower bound, negative at the upper. For other statuses any nonzero z counts in full.
        if (z[j] > 0.0 && status != IPT_nonbasic_lb) zinfeas[j] = z[j];
        if (z[j] < 0.0 && status != IPT_nonbasic_ub) zinfeas[j] = z[j];
    }
    for (int i = 0; i < m; i++) {
        const char type = constr_type_[usz(i)];
        // A '<' row needs slack >= 0 and y <= 0, a '>' row the opposite. The multiplier of an
        // equality row may have either sign and is not measured.
        if (type == '<') {
            if (slack[i] < 0.0) sinfeas[i] = slack[i];
            if (y[i] > 0.0) yinfeas[i] = y[i];
        } else if (type == '>') {
            if (slack[i] > 0.0) sinfeas[i] = slack[i];
            if (y[i] < 0.0) yinfeas[i] = y[i];
        }
    }
    ScaleBackBasicSolution(xinfeas, sinfeas, yinfeas, zinfeas);
    info->primal_infeas = std::max(Infnorm(xinfeas), Infnorm(sinfeas));
    info->dual_infeas = std::max(Infnorm(yinfeas), Infnorm(zinfeas));
    info->objval = objective;
}

// Largest bound violation over all components of x. Infinite bounds contribute minus infinity,
// which never beats the starting 0, so a feasible point returns 0.
double PrimalInfeasibility(const Model& model, const Vector& x) {
    const Vector& lb = model.lb();
    const Vector& ub = model.ub();
    double infeas = 0.0;
    for (int j = 0; j < x.size(); j++) {
        infeas = std::max(infeas, lb[j] - x[j]);
        infeas = std::max(infeas, x[j] - ub[j]);
    }
    return infeas;
}

// A positive z is acceptable only where x is not above its lower bound, a negative z only where x
// is not below its upper bound. With lb = 0, no upper bound and z = 0.3, x = 0 adds nothing while
// x = 2 adds 0.3. Strictly between its bounds x needs z = 0, and at a fixed variable either sign
// passes.
double DualInfeasibility(const Model& model, const Vector& x, const Vector& z) {
    const Vector& lb = model.lb();
    const Vector& ub = model.ub();
    double infeas = 0.0;
    for (int j = 0; j < x.size(); j++) {
        if (x[j] > lb[j]) infeas = std::max(infeas, z[j]);
        if (x[j] < ub[j]) infeas = std::max(infeas, -z[j]);
    }
    return infeas;
}

// Largest absolute entry of b - AI * x. Going through the transpose finishes one row at a time, so
// no work vector is needed. x must cover the slack columns too.
double PrimalResidual(const Model& model, const Vector& x) {
    const SparseMatrix& AIt = model.AIt();
    const Vector& b = model.b();
    double res = 0.0;
    for (int i = 0; i < model.rows(); i++) {
        double r = b[i];
        for (int p = AIt.begin(i); p < AIt.end(i); p++) r -= x[AIt.index(p)] * AIt.value(p);
        res = std::max(res, std::fabs(r));
    }
    return res;
}

// Largest absolute entry of c - z - AI'y. The loop includes the identity columns, where the
// product is just y[i], so z needs an entry for each slack as well.
double DualResidual(const Model& model, const Vector& y, const Vector& z) {
    const SparseMatrix& AI = model.AI();
    const Vector& c = model.c();
    double res = 0.0;
    for (int j = 0; j < AI.cols(); j++) {
        double r = c[j] - z[j];
        for (int p = AI.begin(j); p < AI.end(j); p++) r -= y[AI.index(p)] * AI.value(p);
        res = std::max(res, std::fabs(r));
    }
    return res;
}

}  // namespace linh::ipt

/*
 * Holds the current point of the interior point method, with a state for each variable, and
 * derives residuals, objectives and complementarity from it. The state says whether a variable has
 * barrier terms, is free, is fixed or has an implied bound. Changing the point or a state clears
 * evaluated_, and the accessors recompute on the next read. Initialize sets the point, Update
 * moves it, and Postprocess fills in what fixed and implied variables left open. Other methods
 * judge the point for termination and round it to a complementary solution.
 */
#include "solvers/linh/ipt/iterate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace linh::ipt {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

bool Finite(double v) { return std::isfinite(v); }

}  // namespace

// Starts with unit slacks and multipliers. A missing bound is stored as an infinite slack with a
// zero multiplier, and the step computation depends on this: dividing by that slack yields 0.
Iterate::Iterate(const Model& model)
    : bound_norm_factor_(1.0 + model.norm_bounds()), cost_norm_factor_(1.0 + model.norm_c()), model_(model) {
    const int m = model.rows();
    const int nn = m + model.cols();
    const Vector& lb = model.lb();
    const Vector& ub = model.ub();
    x_ = Vector(nn);
    xl_ = Vector(nn);
    xu_ = Vector(nn);
    y_ = Vector(m);
    zl_ = Vector(nn);
    zu_ = Vector(nn);
    rb_ = Vector(m);
    rl_ = Vector(nn);
    ru_ = Vector(nn);
    rc_ = Vector(nn);
    variable_state_.resize(usz(nn));
    for (int j = 0; j < nn; j++) {
        const bool has_lb = Finite(lb[j]);
        const bool has_ub = Finite(ub[j]);
        StateDetail& state = variable_state_[usz(j)];
        if (has_lb && has_ub) {
            state = StateDetail::kBarrierBoxed;
            xl_[j] = xu_[j] = zl_[j] = zu_[j] = 1.0;
        } else if (has_lb) {
            state = StateDetail::kBarrierLower;
            xl_[j] = 1.0, xu_[j] = kInf, zl_[j] = 1.0, zu_[j] = 0.0;
        } else if (has_ub) {
            state = StateDetail::kBarrierUpper;
            xl_[j] = kInf, xu_[j] = 1.0, zl_[j] = 0.0, zu_[j] = 1.0;
        } else {
            state = StateDetail::kFree;
            xl_[j] = xu_[j] = kInf;
            zl_[j] = zu_[j] = 0.0;
        }
    }
}

// Derives the states afresh from the bounds, so earlier fixed or implied marks are lost. Equal
// finite bounds give a boxed variable here, not a fixed one; that state comes from make_fixed.
// Slacks and multipliers of finite bounds should arrive positive.
void Iterate::Initialize(const Vector& x, const Vector& xl, const Vector& xu, const Vector& y, const Vector& zl,
                         const Vector& zu) {
    x_ = x;
    xl_ = xl;
    xu_ = xu;
    y_ = y;
    zl_ = zl;
    zu_ = zu;
    const Vector& lb = model_.lb();
    const Vector& ub = model_.ub();
    for (int j = 0; j < x_.size(); j++) {
        const bool has_lb = Finite(lb[j]);
        const bool has_ub = Finite(ub[j]);
        StateDetail state = StateDetail::kFree;
        if (lb[j] == ub[j] || (has_lb && has_ub))
            state = StateDetail::kBarrierBoxed;
        else if (has_lb)
            state = StateDetail::kBarrierLower;
        else if (has_ub)
            state = StateDetail::kBarrierUpper;
        variable_state_[usz(j)] = state;
    }
    evaluated_ = false;
    postprocessed_ = false;
}

// sp scales the moves of x and its slacks, sd those of y and the multipliers. A null direction
// leaves its part unchanged.
void Iterate::Update(double sp, const double* dx, const double* dxl, const double* dxu, double sd, const double* dy,
                     const double* dzl, const double* dzu) {
    const int nn = x_.size();
    if (dx != nullptr)
        for (int j = 0; j < nn; j++)
            if (!is_fixed(j)) x_[j] += sp * dx[j];
    for (int j = 0; j < nn; j++) {
        if (has_barrier_lb(j)) {
            // The floor keeps slacks and multipliers positive, as later divisions need. A slack
            // held there may differ from x - lb, which rl then shows.
            if (dxl != nullptr) xl_[j] = std::max(xl_[j] + sp * dxl[j], kBarrierMin);
            if (dzl != nullptr) zl_[j] = std::max(zl_[j] + sd * dzl[j], kBarrierMin);
        }
        if (has_barrier_ub(j)) {
            if (dxu != nullptr) xu_[j] = std::max(xu_[j] + sp * dxu[j], kBarrierMin);
            if (dzu != nullptr) zu_[j] = std::max(zu_[j] + sd * dzu[j], kBarrierMin);
        }
    }
    if (dy != nullptr)
        for (int i = 0; i < y_.size(); i++) y_[i] += sd * dy[i];
    evaluated_ = false;
}

// Zero slacks and multipliers go with the fixed state; x keeps its value and Update no longer
// moves it.
void Iterate::make_fixed(int j) {
    xl_[j] = xu_[j] = zl_[j] = zu_[j] = 0.0;
    variable_state_[usz(j)] = StateDetail::kFixed;
    evaluated_ = false;
}

void Iterate::make_fixed(int j, double value) {
    x_[j] = value;
    make_fixed(j);
}

// Infinite slacks remove the barrier, while zl and zu keep their values for ComputeObjectives
// until Postprocess replaces them.
void Iterate::make_implied_lb(int j) {
    xl_[j] = xu_[j] = kInf;
    variable_state_[usz(j)] = StateDetail::kImpliedLower;
    evaluated_ = false;
}

void Iterate::make_implied_ub(int j) {
    xl_[j] = xu_[j] = kInf;
    variable_state_[usz(j)] = StateDetail::kImpliedUpper;
    evaluated_ = false;
}

// Here the multipliers are cleared too, since the side that carries the reduced cost is settled
// only in Postprocess.
void Iterate::make_implied_eq(int j) {
    xl_[j] = xu_[j] = kInf;
    zl_[j] = zu_[j] = 0.0;
    variable_state_[usz(j)] = StateDetail::kImpliedEqual;
    evaluated_ = false;
}

// Rebuilds the slacks of fixed and implied variables from x, and their multipliers from the
// reduced cost c - AI' y where a bound can carry it. Barrier and free variables are not touched.
void Iterate::Postprocess() {
    const SparseMatrix& AI = model_.AI();
    const Vector& c = model_.c();
    const Vector& lb = model_.lb();
    const Vector& ub = model_.ub();
    auto reduced_cost = [&](int j) {
        double z = c[j];
        for (int p = AI.begin(j); p < AI.end(j); p++) z -= AI.value(p) * y_[AI.index(p)];
        return z;
    };
    for (int j = 0; j < x_.size(); j++) {
        if (is_fixed(j)) {
            xl_[j] = x_[j] - lb[j];
            xu_[j] = ub[j] - x_[j];
            // With equal bounds either sign is admissible: z = -3 becomes zu = 3, while zl keeps
            // the 0 from make_fixed. Between different bounds both multipliers stay 0.
            if (lb[j] == ub[j]) {
                const double z = reduced_cost(j);
                if (z >= 0.0)
                    zl_[j] = z;
                else
                    zu_[j] = -z;
            }
        } else if (is_implied(j)) {
            const double z = reduced_cost(j);
            switch (state(j)) {
                // The implied bound takes the whole reduced cost, and x is put on it, so the slack
                // computed below is 0.
                case StateDetail::kImpliedLower:
                    zl_[j] = z;
                    zu_[j] = 0.0;
                    x_[j] = lb[j];
                    break;
                case StateDetail::kImpliedUpper:
                    zl_[j] = 0.0;
                    zu_[j] = -z;
                    x_[j] = ub[j];
                    break;
                default:
                    zl_[j] = std::max(z, 0.0);
                    zu_[j] = std::max(-z, 0.0);
                    x_[j] = lb[j];
                    break;
            }
            xl_[j] = x_[j] - lb[j];
            xu_[j] = ub[j] - x_[j];
        }
    }
    // From now on ComputeResiduals counts fixed columns in rc, and ComputeObjectives uses plain
    // sums with a zero offset.
    postprocessed_ = true;
    evaluated_ = false;
}

// Fills the cached values at most once for each change of the point, so repeated reads are cheap.
void Iterate::Evaluate() const {
    if (evaluated_) return;
    ComputeResiduals();
    ComputeObjectives();
    ComputeComplementarity();
    evaluated_ = true;
}

void Iterate::ComputeResiduals() const {
    const SparseMatrix& AI = model_.AI();
    const Vector& b = model_.b();
    const Vector& c = model_.c();
    const Vector& lb = model_.lb();
    const Vector& ub = model_.ub();
    const int nn = x_.size();
    rb_ = b;
    MultiplyAdd(AI, x_, -1.0, rb_, 'N');
    for (int j = 0; j < nn; j++) rc_[j] = c[j] - zl_[j] + zu_[j];
    MultiplyAdd(AI, y_, -1.0, rc_, 'T');
    // Until Postprocess a fixed variable has no multiplier to balance its reduced cost, which
    // would otherwise pass for dual infeasibility.
    if (!postprocessed_)
        for (int j = 0; j < nn; j++)
            if (is_fixed(j)) rc_[j] = 0.0;
    for (int j = 0; j < nn; j++) {
        // Measures how far slack and x disagree: lb = 1, x = 3, xl = 2.5 gives 0.5. Without a
        // barrier the slack may be infinite, so the entry is set to 0.
        rl_[j] = has_barrier_lb(j) ? lb[j] - x_[j] + xl_[j] : 0.0;
        ru_[j] = has_barrier_ub(j) ? ub[j] - x_[j] - xu_[j] : 0.0;
    }
    presidual_ = std::max({Infnorm(rb_), Infnorm(rl_), Infnorm(ru_)});
    dresidual_ = Infnorm(rc_);
}

void Iterate::ComputeObjectives() const {
    const SparseMatrix& AI = model_.AI();
    const Vector& b = model_.b();
    const Vector& c = model_.c();
    const Vector& lb = model_.lb();
    const Vector& ub = model_.ub();
    const double K = model_.offset();
    const int nn = x_.size();
    // offset_ collects what fixed and implied variables contribute outside the objectives being
    // compared; pobjective_ + offset_ is always K + c' x.
    offset_ = 0.0;
    if (postprocessed_) {
        pobjective_ = K + Dot(c, x_);
        dobjective_ = K + Dot(b, y_);
        for (int j = 0; j < nn; j++) {
            // The finite test matters: an infinite bound times a zero multiplier would be NaN.
            if (Finite(lb[j])) dobjective_ += lb[j] * zl_[j];
            if (Finite(ub[j])) dobjective_ -= ub[j] * zu_[j];
        }
        return;
    }
    pobjective_ = K;
    for (int j = 0; j < nn; j++) {
        if (is_fixed(j)) {
            offset_ += c[j] * x_[j];
        } else {
            pobjective_ += c[j] * x_[j];
            if (is_implied(j)) {
                // For c = 5, zl - zu = 2 and x = 3, the objective keeps 15 - 6 = 9 and the offset
                // takes 6.
                const double moved = (zl_[j] - zu_[j]) * x_[j];
                pobjective_ -= moved;
                offset_ += moved;
            }
        }
    }
    dobjective_ = K + Dot(b, y_);
    for (int j = 0; j < nn; j++) {
        if (has_barrier_lb(j)) dobjective_ += lb[j] * zl_[j];
        if (has_barrier_ub(j)) dobjective_ -= ub[j] * zu_[j];
        if (is_fixed(j)) {
            double aty = 0.0;
            for (int p = AI.begin(j); p < AI.end(j); p++) aty += AI.value(p) * y_[AI.index(p)];
            // Together with c[j] * x_[j] in offset_ this makes x[j] times the reduced cost, the
            // bound term that a fixed variable lacks so far.
            dobjective_ -= x_[j] * aty;
        }
    }
}

void Iterate::ComputeComplementarity() const {
    const int nn = x_.size();
    double sum = 0.0;
    double smallest = kInf;
    double largest = 0.0;
    int terms = 0;
    for (int j = 0; j < nn; j++) {
        if (has_barrier_lb(j)) {
            const double product = xl_[j] * zl_[j];
            sum += product;
            smallest = std::min(smallest, product);
            largest = std::max(largest, product);
            terms++;
        }
    }
    for (int j = 0; j < nn; j++) {
        if (has_barrier_ub(j)) {
            const double product = xu_[j] * zu_[j];
            sum += product;
            smallest = std::min(smallest, product);
            largest = std::max(largest, product);
            terms++;
        }
    }
    // Without barrier terms the mean would be 0 / 0 and the minimum infinite, so all four values
    // become 0.
    if (terms == 0) {
        complementarity_ = mu_ = mu_min_ = mu_max_ = 0.0;
        return;
    }
    complementarity_ = sum;
    mu_ = sum / terms;
    mu_min_ = smallest;
    mu_max_ = largest;
}

// Returns a reference into the cache; after a change of the point the next evaluation overwrites
// its contents.
const Vector& Iterate::rb() const {
    Evaluate();
    return rb_;
}
const Vector& Iterate::rl() const {
    Evaluate();
    return rl_;
}
const Vector& Iterate::ru() const {
    Evaluate();
    return ru_;
}
const Vector& Iterate::rc() const {
    Evaluate();
    return rc_;
}
double Iterate::pobjective() const {
    Evaluate();
    return pobjective_;
}
double Iterate::dobjective() const {
    Evaluate();
    return dobjective_;
}
double Iterate::pobjective_after_postproc() const {
    Evaluate();
    return pobjective_ + offset_;
}
double Iterate::dobjective_after_postproc() const {
    Evaluate();
    return dobjective_ + offset_;
}
double Iterate::presidual() const {
    Evaluate();
    return presidual_;
}
double Iterate::dresidual() const {
    Evaluate();
    return dresidual_;
}
double Iterate::complementarity() const {
    Evaluate();
    return complementarity_;
}
double Iterate::mu() const {
    Evaluate();
    return mu_;
}
double Iterate::mu_min() const {
    Evaluate();
    return mu_min_;
}
double Iterate::mu_max() const {
    Evaluate();
    return mu_max_;
}

// The limits grow with the problem data, through 1 plus the norm of the bounds or of the costs.
bool Iterate::feasible() const {
    Evaluate();
    return presidual_ <= feasibility_tol_ * bound_norm_factor_ && dresidual_ <= feasibility_tol_ * cost_norm_factor_;
}

// The gap is relative to the mean objective, plus 1 so that it works near zero: p = 100, d = 102
// compares 2 with the tolerance times 102.
bool Iterate::optimal() const {
    const double p = pobjective_after_postproc();
    const double d = dobjective_after_postproc();
    return std::fabs(p - d) <= optimality_tol_ * (1.0 + std::fabs((p + d) / 2.0));
}

// The largest of the three test values over their limits; about 1 is where feasible() and
// optimal() both start to hold.
double Iterate::termination_ratio() const {
    Evaluate();
    const double p = pobjective_after_postproc();
    const double d = dobjective_after_postproc();
    const double gap = std::fabs(p - d) / (optimality_tol_ * (1.0 + std::fabs((p + d) / 2.0)));
    return std::max({presidual_ / (feasibility_tol_ * bound_norm_factor_),
                     dresidual_ / (feasibility_tol_ * cost_norm_factor_), gap});
}

bool Iterate::term_crit_reached() const {
    if (!feasible() || !optimal()) return false;
    // A tolerance of 0 or less turns the dropping test off. Otherwise the point must also stay
    // nearly feasible after rounding to complementarity.
    if (start_crossover_tol_ <= 0.0) return true;
    double pres = 0.0;
    double dres = 0.0;
    ResidualsFromDropping(&pres, &dres);
    return pres <= (1.0 + model_.norm_bounds()) * start_crossover_tol_ &&
           dres <= (1.0 + model_.norm_c()) * start_crossover_tol_;
}

double Iterate::ScalingFactor(int j) const {
    switch (state(j)) {
        // Without a barrier nothing limits the variable, hence infinity; a fixed one cannot move,
        // hence 0.
        case StateDetail::kFree:
        case StateDetail::kImpliedLower:
        case StateDetail::kImpliedUpper:
        case StateDetail::kImpliedEqual: return kInf;
        case StateDetail::kFixed: return 0.0;
        default: break;
    }
    // xl = 0.5 and zl = 2 without an upper bound give d = 4 and a factor of 0.5, so variables
    // close to an active bound get small factors.
    double d = 0.0;
    if (has_barrier_lb(j)) d += zl_[j] / xl_[j];
    if (has_barrier_ub(j)) d += zu_[j] / xu_[j];
    return 1.0 / std::sqrt(d);
}

void Iterate::ResidualsFromDropping(double* pres, double* dres) const {
    const SparseMatrix& AI = model_.AI();
    const Vector& lb = model_.lb();
    const Vector& ub = model_.ub();
    double primal = 0.0;
    double dual = 0.0;
    for (int j = 0; j < x_.size(); j++) {
        double pchange = 0.0;
        double dchange = 0.0;
        bool lower_side = false;
        bool upper_side = false;
        switch (state(j)) {
            case StateDetail::kBarrierLower: lower_side = true; break;
            case StateDetail::kBarrierUpper: upper_side = true; break;
            case StateDetail::kBarrierBoxed:
                // A boxed variable is assigned to the bound with the larger z / x; a tie goes to
                // the lower one.
                if (zl_[j] / xl_[j] >= zu_[j] / xu_[j])
                    lower_side = true;
                else
                    upper_side = true;
                break;
            default: break;
        }
        if (lower_side) {
            // If the multiplier is at least the slack, x would move to the bound and disturb AI x
            // = b; otherwise the multiplier would be dropped and disturb the dual equation. xl =
            // 0.01, zl = 2 gives a primal change only.
            if (zl_[j] >= xl_[j])
                pchange = x_[j] - lb[j];
            else
                dchange = zl_[j] - zu_[j];
        } else if (upper_side) {
            if (zu_[j] >= xu_[j])
                pchange = x_[j] - ub[j];
            else
                dchange = zl_[j] - zu_[j];
        }
        // Measures the largest residual entry this column alone can change; changes from several
        // columns in one row are not added up.
        if (pchange != 0.0) {
            double colmax = 0.0;
            for (int p = AI.begin(j); p < AI.end(j); p++) colmax = std::max(colmax, std::fabs(AI.value(p)));
            primal = std::max(primal, std::fabs(pchange) * colmax);
        }
        dual = std::max(dual, std::fabs(dchange));
    }
    if (pres != nullptr) *pres = primal;
    if (dres != nullptr) *dres = dual;
}

void Iterate::EvaluatePostsolved(Info* info) const {
    model_.EvaluateInteriorSolution(x_, xl_, xu_, y_, zl_, zu_, info);
}

// Carries out the rounding whose effect ResidualsFromDropping estimates. x_out and z_out are
// filled by index, so they must already have an entry for each variable.
void Iterate::DropToComplementarity(Vector& x_out, Vector& y_out, Vector& z_out) const {
    const Vector& lb = model_.lb();
    const Vector& ub = model_.ub();
    y_out = y_;
    for (int j = 0; j < x_.size(); j++) {
        // x can lie outside its bounds while rl or ru is not zero, so it is clipped first.
        const double clipped = std::min(ub[j], std::max(lb[j], x_[j]));
        if (lb[j] == ub[j]) {
            // With equal bounds z may have either sign and is passed on unclipped.
            x_out[j] = lb[j];
            z_out[j] = zl_[j] - zu_[j];
        } else if (Finite(lb[j]) && (!Finite(ub[j]) || xu_[j] * zl_[j] >= xl_[j] * zu_[j])) {
            // At the lower bound z must not be negative, hence the max; if the slack is larger,
            // the bound counts as inactive and z is 0.
            if (zl_[j] >= xl_[j]) {
                x_out[j] = lb[j];
                z_out[j] = std::max(zl_[j] - zu_[j], 0.0);
            } else {
                x_out[j] = clipped;
                z_out[j] = 0.0;
            }
        } else if (Finite(ub[j]) && zu_[j] >= xu_[j]) {
            // Reached without a lower bound, or when the upper side has the larger z / x. Here z
            // must not be positive, hence the min.
            x_out[j] = ub[j];
            z_out[j] = std::min(zl_[j] - zu_[j], 0.0);
        } else {
            x_out[j] = clipped;
            z_out[j] = 0.0;
        }
    }
}

}  // namespace linh::ipt

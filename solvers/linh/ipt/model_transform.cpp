// Points, solutions and bases between the caller's program, the scaled user
// form and the solver form.
#include <cmath>
#include <initializer_list>
#include <limits>

#include "solvers/linh/ipt/model.h"

namespace linh::ipt {

namespace {

// Marks an absent bound: a distance of kInf in xl or xu pairs with a bound that does not exist,
// and PresolveIPMStartingPoint checks that pairing.
constexpr double kInf = std::numeric_limits<double>::infinity();

bool Finite(double v) { return std::isfinite(v); }

// Later scaling works on the copy, so the caller's array stays unchanged. A null array stands for
// zeros, which relies on Vector(n) starting out zero-filled.
Vector CopyOrZero(const double* values, int n) {
    Vector v(n);
    if (values != nullptr)
        for (int i = 0; i < n; i++) v[i] = values[i];
    return v;
}

// v[i] /= s[i] for every v of `divide` and v[i] *= s[i] for every v of
// `multiply`; nothing when s is empty (the program was not scaled).
void DivideMultiply(const Vector& s, std::initializer_list<Vector*> divide, std::initializer_list<Vector*> multiply) {
    if (s.size() == 0) return;
    for (Vector* v : divide)
        for (int i = 0; i < s.size(); i++) (*v)[i] /= s[i];
    for (Vector* v : multiply)
        for (int i = 0; i < s.size(); i++) (*v)[i] *= s[i];
}

void CopyOut(const Vector& v, double* out) {
    if (out == nullptr) return;
    for (int i = 0; i < v.size(); i++) out[i] = v[i];
}

}  // namespace

// Primal and dual values scale in opposite directions, so x[j] * z[j] is kept: with a column scale
// of 2, x = 6 and z = 5 become 3 and 10. Rows do the same with slack and y. ScaleBackBasicSolution
// is the inverse.
void Model::ScalePoint(Vector& x, Vector& slack, Vector& y, Vector& z) const {
    DivideMultiply(colscale_, {&x}, {&z});
    DivideMultiply(rowscale_, {&y}, {&slack});
    for (int j : flipped_vars_) {
        x[j] = -x[j];
        z[j] = -z[j];
    }
}

// Here xl and xu are distances to the bounds, and zl and zu their multipliers. Negating a variable
// turns its upper bound into a lower one: x = 3 under a bound of 5 has xu = 2, and becomes x = -3
// above -5 with xl = 2.
void Model::ScalePoint(Vector& x, Vector& xl, Vector& xu, Vector& slack, Vector& y, Vector& zl, Vector& zu) const {
    DivideMultiply(colscale_, {&x, &xl, &xu}, {&zl, &zu});
    DivideMultiply(rowscale_, {&y}, {&slack});
    for (int j : flipped_vars_) {
        x[j] = -x[j];
        // The upper side must be saved in xl and zl before it is overwritten. Afterwards the
        // variable counts as having no upper bound: infinite distance, zero multiplier.
        xl[j] = xu[j];
        xu[j] = kInf;
        zl[j] = zu[j];
        zu[j] = 0.0;
    }
}

void Model::ScaleBackInteriorSolution(Vector& x, Vector& xl, Vector& xu, Vector& slack, Vector& y, Vector& zl,
                                      Vector& zu) const {
    DivideMultiply(colscale_, {&zl, &zu}, {&x, &xl, &xu});
    DivideMultiply(rowscale_, {&slack}, {&y});
    for (int j : flipped_vars_) {
        x[j] = -x[j];
        xu[j] = xl[j];
        xl[j] = kInf;
        zu[j] = zl[j];
        zl[j] = 0.0;
    }
}

// rb scales back like slack and rc like z, while the bound residuals rl and ru scale like x. For a
// flipped variable rl moves to ru with its sign reversed, unlike the distance xl in
// ScaleBackInteriorSolution, which moves unchanged.
void Model::ScaleBackResiduals(Vector& rb, Vector& rc, Vector& rl, Vector& ru) const {
    DivideMultiply(colscale_, {&rc}, {&rl, &ru});
    DivideMultiply(rowscale_, {&rb}, {});
    for (int j : flipped_vars_) {
        rc[j] = -rc[j];
        ru[j] = -rl[j];
        rl[j] = 0.0;
    }
}

void Model::ScaleBackBasicSolution(Vector& x, Vector& slack, Vector& y, Vector& z) const {
    DivideMultiply(colscale_, {&z}, {&x});
    DivideMultiply(rowscale_, {&slack}, {&y});
    for (int j : flipped_vars_) {
        x[j] = -x[j];
        z[j] = -z[j];
    }
}

// Scaling changes no status, so only flipped variables need work: the lower bound of the negated
// variable is the upper bound of the caller's. Basic and superbasic entries stay as they are.
void Model::ScaleBackBasis(std::vector<int>& /*cbasis*/, std::vector<int>& vbasis) const {
    for (int j : flipped_vars_)
        if (vbasis[usz(j)] == IPT_nonbasic_lb) vbasis[usz(j)] = IPT_nonbasic_ub;
}

// When dualized, solver rows belong to user variables, and solver columns come in three groups:
// constraints from 0, boxed variables from m, slack columns from nc. Primal and dual trade places,
// so y_solver is -x_user, and x_solver takes y_user and z_user.
void Model::DualizeBasicSolution(const Vector& x_user, const Vector& slack_user, const Vector& y_user,
                                 const Vector& z_user, Vector& x_solver, Vector& y_solver, Vector& z_solver) const {
    const int m = num_constr_;
    const int n = num_var_;
    if (!dualized_) {
        for (int j = 0; j < n; j++) x_solver[j] = x_user[j];
        for (int i = 0; i < m; i++) x_solver[n + i] = slack_user[i];
        for (int i = 0; i < m; i++) y_solver[i] = y_user[i];
        for (int j = 0; j < n; j++) z_solver[j] = z_user[j];
        for (int i = 0; i < m; i++) z_solver[n + i] = c_[n + i] - y_solver[i];
        return;
    }
    const int nc = num_cols_;
    const int nb = static_cast<int>(boxed_vars_.size());
    for (int j = 0; j < n; j++) y_solver[j] = -x_user[j];
    for (int i = 0; i < m; i++) z_solver[i] = -slack_user[i];
    // The extra column of a boxed variable enters its row with the opposite sign to that row's
    // slack column, hence plus y here and minus y in the next loop.
    for (int k = 0; k < nb; k++) z_solver[m + k] = c_[m + k] + y_solver[boxed_vars_[usz(k)]];
    for (int j = 0; j < n; j++) z_solver[nc + j] = c_[nc + j] - y_solver[j];
    for (int i = 0; i < m; i++) x_solver[i] = y_user[i];
    for (int j = 0; j < n; j++) x_solver[nc + j] = z_user[j];
    // Splits z_user into two nonnegative parts for a boxed variable: z = -3 puts 3 in the boxed
    // column and 0 in the slack column, while z = 4 keeps the 4 already stored at nc + j and puts
    // 0 in the boxed column.
    for (int k = 0; k < nb; k++) {
        const int j = boxed_vars_[usz(k)];
        if (z_user[j] < 0.0) {
            x_solver[m + k] = -z_user[j];
            x_solver[nc + j] = 0.0;
        } else {
            x_solver[m + k] = 0.0;
        }
    }
}

void Model::DualizeBackBasicSolution(const Vector& x_solver, const Vector& y_solver, const Vector& z_solver,
                                     Vector& x_user, Vector& slack_user, Vector& y_user, Vector& z_user) const {
    const int m = num_constr_;
    const int n = num_var_;
    if (!dualized_) {
        for (int j = 0; j < n; j++) x_user[j] = x_solver[j];
        for (int i = 0; i < m; i++) slack_user[i] = x_solver[n + i];
        for (int i = 0; i < m; i++) y_user[i] = y_solver[i];
        for (int j = 0; j < n; j++) z_user[j] = z_solver[j];
        return;
    }
    const int nc = num_cols_;
    for (int j = 0; j < n; j++) x_user[j] = -y_solver[j];
    for (int i = 0; i < m; i++) slack_user[i] = -z_solver[i];
    for (int i = 0; i < m; i++) y_user[i] = x_solver[i];
    for (int j = 0; j < n; j++) z_user[j] = x_solver[nc + j];
    // Undoes the split made by DualizeBasicSolution: 0 in the slack column and 3 in the boxed one
    // give z = -3.
    for (std::size_t k = 0; k < boxed_vars_.size(); k++) z_user[boxed_vars_[k]] -= x_solver[m + static_cast<int>(k)];
}

// Basic and nonbasic trade places under dualization: a basic solver column i makes constraint i
// nonbasic, and a nonbasic slack column nc + j makes variable j basic. Constraints get just two
// statuses, so without dualization a slack that is not basic is reported as IPT_nonbasic_lb,
// whichever bound it sits at.
void Model::DualizeBackBasis(const std::vector<int>& basic_status_solver, std::vector<int>& cbasis_user,
                             std::vector<int>& vbasis_user) const {
    const int m = num_constr_;
    const int n = num_var_;
    const int* status = basic_status_solver.data();
    if (!dualized_) {
        for (int i = 0; i < m; i++) cbasis_user[usz(i)] = status[n + i] != IPT_basic ? IPT_nonbasic_lb : IPT_basic;
        for (int j = 0; j < n; j++) vbasis_user[usz(j)] = status[j];
        return;
    }
    const int nc = num_cols_;
    for (int i = 0; i < m; i++) cbasis_user[usz(i)] = status[i] == IPT_basic ? IPT_nonbasic_lb : IPT_basic;
    for (int j = 0; j < n; j++) {
        // Without a finite lower bound there is no bound to rest on, so the variable becomes
        // superbasic instead.
        if (status[nc + j] != IPT_basic)
            vbasis_user[usz(j)] = IPT_basic;
        else
            vbasis_user[usz(j)] = Finite(scaled_lbuser_[j]) ? IPT_nonbasic_lb : IPT_superbasic;
    }
    // Must follow the loop above because it overrides it: a basic boxed column means the upper
    // bound is active, even where a nonbasic slack column has just given IPT_basic.
    for (std::size_t k = 0; k < boxed_vars_.size(); k++)
        if (status[m + static_cast<int>(k)] == IPT_basic) vbasis_user[usz(boxed_vars_[k])] = IPT_nonbasic_ub;
}

void Model::DualizeIPMStartingPoint(const Vector& x_user, const Vector& xl_user, const Vector& xu_user,
                                    const Vector& slack_user, const Vector& y_user, const Vector& zl_user,
                                    const Vector& zu_user, Vector& x_solver, Vector& xl_solver, Vector& xu_solver,
                                    Vector& y_solver, Vector& zl_solver, Vector& zu_solver) const {
    if (dualized_) return;
    const int m = num_constr_;
    const int n = num_var_;
    for (int j = 0; j < n; j++) {
        x_solver[j] = x_user[j];
        xl_solver[j] = xl_user[j];
        xu_solver[j] = xu_user[j];
        zl_solver[j] = zl_user[j];
        zu_solver[j] = zu_user[j];
    }
    for (int i = 0; i < m; i++) {
        x_solver[n + i] = slack_user[i];
        y_solver[i] = y_user[i];
        // The slack of a '<' row has lower bound 0, that of a '>' row upper bound 0, and zl - zu =
        // -y. On a '<' row, slack 2 and y -3 give xl 2 and zl 3; on a '>' row, slack -2 and y 3
        // give xu 2 and zu 3.
        switch (constr_type_[usz(i)]) {
            case '<':
                xl_solver[n + i] = slack_user[i];
                xu_solver[n + i] = kInf;
                zl_solver[n + i] = -y_user[i];
                zu_solver[n + i] = 0.0;
                break;
            case '>':
                xl_solver[n + i] = kInf;
                xu_solver[n + i] = -slack_user[i];
                zl_solver[n + i] = 0.0;
                zu_solver[n + i] = y_user[i];
                break;
            default:
                xl_solver[n + i] = 0.0;
                xu_solver[n + i] = 0.0;
                zl_solver[n + i] = 0.0;
                zu_solver[n + i] = 0.0;
                break;
        }
    }
}

// In the dualized case distances and multipliers trade roles: the solver's xl becomes the user's
// zl, and its zl the user's xl.
void Model::DualizeBackInteriorSolution(const Vector& x_solver, const Vector& xl_solver, const Vector& xu_solver,
                                        const Vector& y_solver, const Vector& zl_solver, const Vector& zu_solver,
                                        Vector& x_user, Vector& xl_user, Vector& xu_user, Vector& slack_user,
                                        Vector& y_user, Vector& zl_user, Vector& zu_user) const {
    const int m = num_constr_;
    const int n = num_var_;
    if (!dualized_) {
        for (int j = 0; j < n; j++) {
            x_user[j] = x_solver[j];
            xl_user[j] = xl_solver[j];
            xu_user[j] = xu_solver[j];
            zl_user[j] = zl_solver[j];
            zu_user[j] = zu_solver[j];
        }
        for (int i = 0; i < m; i++) {
            // Inequality rows read y and slack from the slack column's multiplier and distance,
            // not from y_solver and x_solver. Nonnegative solver values then give the signs that
            // PresolveIPMStartingPoint demands: y <= 0 and slack >= 0 for '<', the reverse for
            // '>'.
            switch (constr_type_[usz(i)]) {
                case '<':
                    y_user[i] = -zl_solver[n + i];
                    slack_user[i] = xl_solver[n + i];
                    break;
                case '>':
                    y_user[i] = zu_solver[n + i];
                    slack_user[i] = -xu_solver[n + i];
                    break;
                default:
                    y_user[i] = y_solver[i];
                    slack_user[i] = 0.0;
                    break;
            }
        }
        return;
    }
    const int nc = num_cols_;
    for (int j = 0; j < n; j++) {
        x_user[j] = -y_solver[j];
        const bool has_lb = Finite(scaled_lbuser_[j]);
        zl_user[j] = has_lb ? xl_solver[nc + j] : 0.0;
        xl_user[j] = has_lb ? zl_solver[nc + j] : kInf;
        // The upper side starts as absent; the loop over boxed_vars_ must come later, or these
        // defaults would wipe out its values.
        zu_user[j] = 0.0;
        xu_user[j] = kInf;
    }
    for (std::size_t k = 0; k < boxed_vars_.size(); k++) {
        const int j = boxed_vars_[k];
        zu_user[j] = xl_solver[m + static_cast<int>(k)];
        xu_user[j] = zl_solver[m + static_cast<int>(k)];
    }
    for (int i = 0; i < m; i++) {
        // Solver column i carries y itself, with upper bound 0 for '<' and lower bound 0 for '>':
        // xu = 3 gives y = -3, and the multiplier zu gives the slack. For an equality row y may
        // have either sign and is read from x_solver directly.
        switch (constr_type_[usz(i)]) {
            case '<':
                y_user[i] = -xu_solver[i];
                slack_user[i] = zu_solver[i];
                break;
            case '>':
                y_user[i] = xl_solver[i];
                slack_user[i] = -zl_solver[i];
                break;
            default:
                y_user[i] = x_solver[i];
                slack_user[i] = 0.0;
                break;
        }
    }
}

// Replaces computed values by those the basis implies, so a nonbasic x of 0.9999999 at a bound of
// 1 becomes 1. Values and statuses must still be in the scaled user form, which the bounds used
// here belong to. Superbasic variables keep their values.
void Model::CorrectScaledBasicSolution(Vector& x, Vector& slack, Vector& y, Vector& z, const std::vector<int>& cbasis,
                                       const std::vector<int>& vbasis) const {
    for (int j = 0; j < num_var_; j++) {
        switch (vbasis[usz(j)]) {
            case IPT_basic: z[j] = 0.0; break;
            case IPT_nonbasic_lb: x[j] = scaled_lbuser_[j]; break;
            case IPT_nonbasic_ub: x[j] = scaled_ubuser_[j]; break;
            default: break;
        }
    }
    for (int i = 0; i < num_constr_; i++) {
        if (cbasis[usz(i)] == IPT_nonbasic_lb) slack[i] = 0.0;
        if (cbasis[usz(i)] == IPT_basic) y[i] = 0.0;
    }
}

// Scaling comes first because DualizeBasicSolution expects the scaled user form. Each input may be
// null and then counts as zeros.
void Model::PresolveStartingPoint(const double* x_user, const double* slack_user, const double* y_user,
                                  const double* z_user, Vector& x_solver, Vector& y_solver, Vector& z_solver) const {
    Vector x = CopyOrZero(x_user, num_var_);
    Vector slack = CopyOrZero(slack_user, num_constr_);
    Vector y = CopyOrZero(y_user, num_constr_);
    Vector z = CopyOrZero(z_user, num_var_);
    ScalePoint(x, slack, y, z);
    DualizeBasicSolution(x, slack, y, z, x_solver, y_solver, z_solver);
}

// Returns 0 or an error code. The outputs are written only by the final call, so an error leaves
// them untouched. Unlike in PresolveStartingPoint, all seven arrays are required.
int Model::PresolveIPMStartingPoint(const double* x_user, const double* xl_user, const double* xu_user,
                                    const double* slack_user, const double* y_user, const double* zl_user,
                                    const double* zu_user, Vector& x_solver, Vector& xl_solver, Vector& xu_solver,
                                    Vector& y_solver, Vector& zl_solver, Vector& zu_solver) const {
    if (!x_user || !xl_user || !xu_user || !slack_user || !y_user || !zl_user || !zu_user)
        return IPT_ERROR_argument_null;
    if (dualized_) return IPT_ERROR_starting_point_dualized;
    const int m = num_constr_;
    const int n = num_var_;
    Vector x = CopyOrZero(x_user, n);
    Vector xl = CopyOrZero(xl_user, n);
    Vector xu = CopyOrZero(xu_user, n);
    Vector slack = CopyOrZero(slack_user, m);
    Vector y = CopyOrZero(y_user, m);
    Vector zl = CopyOrZero(zl_user, n);
    Vector zu = CopyOrZero(zu_user, n);
    ScalePoint(x, xl, xu, slack, y, zl, zu);

    for (int j = 0; j < n; j++)
        if (!Finite(x[j])) return IPT_ERROR_invalid_vector;
    for (int j = 0; j < n; j++) {
        // The negated comparison also rejects NaN. xl must be infinite exactly when the scaled
        // lower bound is: xl = 4 without a lower bound fails, and so does an infinite xl with a
        // finite one.
        if (!(xl[j] >= 0.0)) return IPT_ERROR_invalid_vector;
        if ((xl[j] == kInf) != (scaled_lbuser_[j] == -kInf)) return IPT_ERROR_invalid_vector;
    }
    for (int j = 0; j < n; j++) {
        if (!(xu[j] >= 0.0)) return IPT_ERROR_invalid_vector;
        if ((xu[j] == kInf) != (scaled_ubuser_[j] == kInf)) return IPT_ERROR_invalid_vector;
    }
    for (int i = 0; i < m; i++) {
        if (!Finite(slack[i])) return IPT_ERROR_invalid_vector;
        const char type = constr_type_[usz(i)];
        // NaN would pass these comparisons, so the finiteness test has to come before them. An
        // equality slack must be exactly 0, while the y of such a row may have either sign.
        if ((type == '<' && slack[i] < 0.0) || (type == '>' && slack[i] > 0.0) || (type == '=' && slack[i] != 0.0))
            return IPT_ERROR_invalid_vector;
    }
    for (int i = 0; i < m; i++) {
        if (!Finite(y[i])) return IPT_ERROR_invalid_vector;
        const char type = constr_type_[usz(i)];
        if ((type == '>' && y[i] < 0.0) || (type == '<' && y[i] > 0.0)) return IPT_ERROR_invalid_vector;
    }
    for (int j = 0; j < n; j++) {
        if (!Finite(zl[j]) || zl[j] < 0.0) return IPT_ERROR_invalid_vector;
        if (zl[j] != 0.0 && !Finite(scaled_lbuser_[j])) return IPT_ERROR_invalid_vector;
    }
    for (int j = 0; j < n; j++) {
        if (!Finite(zu[j]) || zu[j] < 0.0) return IPT_ERROR_invalid_vector;
        if (zu[j] != 0.0 && !Finite(scaled_ubuser_[j])) return IPT_ERROR_invalid_vector;
    }
    DualizeIPMStartingPoint(x, xl, xu, slack, y, zl, zu, x_solver, xl_solver, xu_solver, y_solver, zl_solver,
                            zu_solver);
    return 0;
}

// Undoes the presolve steps in reverse order, dualization first and scaling second; null outputs
// are skipped.
void Model::PostsolveInteriorSolution(const Vector& x_solver, const Vector& xl_solver, const Vector& xu_solver,
                                      const Vector& y_solver, const Vector& zl_solver, const Vector& zu_solver,
                                      double* x_user, double* xl_user, double* xu_user, double* slack_user,
                                      double* y_user, double* zl_user, double* zu_user) const {
    const int m = num_constr_;
    const int n = num_var_;
    Vector x(n), xl(n), xu(n), slack(m), y(m), zl(n), zu(n);
    DualizeBackInteriorSolution(x_solver, xl_solver, xu_solver, y_solver, zl_solver, zu_solver, x, xl, xu, slack, y, zl,
                                zu);
    ScaleBackInteriorSolution(x, xl, xu, slack, y, zl, zu);
    CopyOut(x, x_user);
    CopyOut(xl, xl_user);
    CopyOut(xu, xu_user);
    CopyOut(slack, slack_user);
    CopyOut(y, y_user);
    CopyOut(zl, zl_user);
    CopyOut(zu, zu_user);
}

// The correction reads the statuses, so DualizeBackBasis must run before it. The result stays in
// the scaled user form, where a flipped variable at its bound is still listed at the lower one.
void Model::BasicSolutionToScaledUser(const Vector& x_solver, const Vector& y_solver, const Vector& z_solver,
                                      const std::vector<int>& basic_status_solver, Vector& x, Vector& slack, Vector& y,
                                      Vector& z, std::vector<int>& cbasis, std::vector<int>& vbasis) const {
    DualizeBackBasicSolution(x_solver, y_solver, z_solver, x, slack, y, z);
    DualizeBackBasis(basic_status_solver, cbasis, vbasis);
    CorrectScaledBasicSolution(x, slack, y, z, cbasis, vbasis);
}

void Model::PostsolveBasicSolution(const Vector& x_solver, const Vector& y_solver, const Vector& z_solver,
                                   const std::vector<int>& basic_status_solver, double* x_user, double* slack_user,
                                   double* y_user, double* z_user) const {
    const int m = num_constr_;
    const int n = num_var_;
    Vector x(n), slack(m), y(m), z(n);
    std::vector<int> cbasis(usz(m)), vbasis(usz(n));
    BasicSolutionToScaledUser(x_solver, y_solver, z_solver, basic_status_solver, x, slack, y, z, cbasis, vbasis);
    ScaleBackBasicSolution(x, slack, y, z);
    CopyOut(x, x_user);
    CopyOut(slack, slack_user);
    CopyOut(y, y_user);
    CopyOut(z, z_user);
}

void Model::PostsolveBasis(const std::vector<int>& basic_status_solver, int* cbasis_user, int* vbasis_user) const {
    std::vector<int> cbasis(usz(num_constr_)), vbasis(usz(num_var_));
    DualizeBackBasis(basic_status_solver, cbasis, vbasis);
    ScaleBackBasis(cbasis, vbasis);
    if (cbasis_user != nullptr) std::copy(cbasis.begin(), cbasis.end(), cbasis_user);
    if (vbasis_user != nullptr) std::copy(vbasis.begin(), vbasis.end(), vbasis_user);
}

}  // namespace linh::ipt

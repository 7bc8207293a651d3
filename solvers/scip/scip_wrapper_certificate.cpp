// The library's proofs of its last answer to an LP: the rows' duals, the
// rows' Farkas multipliers and the primal ray, read from the transformed
// problem and its last LP and carried to the model's units and sense; the
// last LP solved on warm for them; and the symmetry handling each problem
// starts with, off for an LP's solves (its rows are none of the model's).

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "solvers/scip/scip_wrapper.h"

namespace scipa {

namespace {

// The handles of a problem built from a model (`built`, when the problem
// was built: `from_model`), else the library's own list of `listed` of them;
// empty when their count is not `count`.
template <typename Handle>
std::vector<Handle*> handles(bool from_model, const std::vector<Handle*>& built, int listed, Handle** all,
                             std::size_t count) {
    if (from_model) return built.size() == count ? built : std::vector<Handle*>();
    if (listed < 0 || static_cast<std::size_t>(listed) != count || all == nullptr) return {};
    return std::vector<Handle*>(all, all + listed);
}

// Whether `cons` is a constraint of the library's linear kind.
bool is_linear(const scip_function_owner& f, SCIP_Cons* cons) {
    SCIP_Conshdlr* handler = cons != nullptr ? SCIPconsGetHdlr1(f, cons) : nullptr;
    const char* kind = handler != nullptr ? f.SCIPconshdlrGetName(handler) : nullptr;
    return kind != nullptr && std::strcmp(kind, "linear") == 0;
}

// The transformed linear constraint of the model's row `cons`; null where
// there is none (a row the presolve upgraded to another kind of constraint
// has no row of the LP the adapter can read).
SCIP_Cons* transformed_linear(const scip_function_owner& f, Scip* scip, SCIP_Cons* cons) {
    SCIP_Cons* transformed = nullptr;
    if (cons == nullptr || f.SCIPgetTransformedCons(scip, cons, &transformed) != c_scip_okay) return nullptr;
    return is_linear(f, transformed) ? transformed : nullptr;
}

}  // namespace

std::vector<SCIP_Cons*> scip_wrapper::row_constraints(std::size_t rows) const {
    const scip_function_owner& f = *function_owner;
    return handles(!problem.vars.empty(), problem.conss, f.SCIPgetNOrigConss(scip), f.SCIPgetOrigConss(scip), rows);
}

std::vector<SCIP_Var*> scip_wrapper::column_variables(std::size_t cols) const {
    const scip_function_owner& f = *function_owner;
    return handles(!problem.vars.empty(), problem.vars, f.SCIPgetNOrigVars(scip), f.SCIPgetOrigVars(scip), cols);
}

bool scip_wrapper::all_constraints_linear() const {
    if (scip == nullptr) return false;
    const scip_function_owner& f = *function_owner;
    const int m = f.SCIPgetNOrigConss(scip);
    SCIP_Cons** conss = f.SCIPgetOrigConss(scip);
    for (int i = 0; i < m; ++i) {
        if (conss == nullptr || !is_linear(f, conss[i])) return false;
    }
    return true;
}

std::vector<double> scip_wrapper::primal_ray() const {
    if (scip == nullptr) return {};
    const scip_function_owner& f = *function_owner;
    if (f.SCIPgetStage(scip) != c_scip_stage_solved || f.SCIPhasPrimalRay(scip) == 0u) return {};
    const std::size_t cols =
        !problem.vars.empty() ? problem.vars.size() : static_cast<std::size_t>(std::max(f.SCIPgetNOrigVars(scip), 0));
    const std::vector<SCIP_Var*> vars = column_variables(cols);
    std::vector<double> ray(vars.size(), 0.0);
    for (std::size_t j = 0; j < vars.size(); ++j) {
        if (vars[j] == nullptr) return {};
        ray[j] = f.SCIPgetPrimalRayVal(scip, vars[j]);
    }
    return ray;
}

zb::lp::answer_certificate scip_wrapper::lp_certificate(zb::result_status status, std::size_t rows,
                                                        std::size_t cols) const {
    zb::lp::answer_certificate proof;
    if (status == zb::result_status::unbounded && !open_ray.empty()) {
        if (open_ray.size() == cols) proof.ray = open_ray;
        return proof;
    }
    if (scip == nullptr || settled_without_point) return proof;
    const scip_function_owner& f = *function_owner;
    if (f.SCIPgetStage(scip) != c_scip_stage_solved) return proof;
    if (status == zb::result_status::unbounded) {
        proof.ray = primal_ray();
        if (proof.ray.size() != cols) proof.ray.clear();
        return proof;
    }
    const bool optimum = status == zb::result_status::optimum;
    if (!optimum && status != zb::result_status::infeasible) return proof;
    const std::vector<SCIP_Cons*> conss = row_constraints(rows);
    if (conss.size() != rows || rows == 0) return proof;
    // The library minimises the costs times the objective's scale (and
    // times -1 when maximising): its duals, in that sense and scale, are
    // brought back to the model's (c - A'y its reduced costs).
    const double sense = f.SCIPgetObjsense(scip) == c_scip_maximize ? -1.0 : 1.0;
    const double scale = optimum ? sense / problem.objective_factor : 1.0;
    std::vector<double> values(rows, 0.0);
    for (std::size_t i = 0; i < rows; ++i) {
        SCIP_Cons* transformed = transformed_linear(f, scip, conss[i]);
        if (transformed == nullptr) return proof;
        const double value =
            optimum ? f.SCIPgetDualsolLinear(scip, transformed) : f.SCIPgetDualfarkasLinear(scip, transformed);
        if (!std::isfinite(value)) return proof;
        values[i] = value * scale;
    }
    (optimum ? proof.row_duals : proof.farkas) = std::move(values);
    return proof;
}

bool scip_wrapper::resolve_lp_warm(double tolerance, double seconds, std::size_t rows, std::size_t cols,
                                   std::vector<double>& point, std::vector<double>& row_duals) const {
    if (scip == nullptr || settled_without_point || !function_owner->warm_lp_bound()) return false;
    const scip_function_owner& f = *function_owner;
    if (f.SCIPgetStage(scip) != c_scip_stage_solved || point.size() != cols) return false;
    SCIP_LPi* lpi = nullptr;
    int lp_rows = 0;
    int lp_cols = 0;
    if (f.SCIPgetLPI(scip, &lpi) != c_scip_okay || lpi == nullptr || f.SCIPlpiIsOptimal(lpi) == 0u ||
        f.SCIPlpiGetNRows(lpi, &lp_rows) != c_scip_okay || f.SCIPlpiGetNCols(lpi, &lp_cols) != c_scip_okay ||
        lp_rows < 0 || lp_cols < 0)
        return false;
    // The LP solver holds the library's dual tolerance under the code the
    // adapter sets: where it reads another value, the code is not that
    // parameter's.
    double library_tolerance = 0.0;
    double lp_tolerance = 0.0;
    double lp_time_limit = 0.0;
    if (!get_real_param(c_library_dual_tolerance, library_tolerance) ||
        f.SCIPlpiGetRealpar(lpi, c_scip_lpi_dual_tolerance, &lp_tolerance) != c_scip_okay ||
        !(std::fabs(lp_tolerance - library_tolerance) <= 1e-6 * library_tolerance) ||
        f.SCIPlpiGetRealpar(lpi, c_scip_lpi_time_limit, &lp_time_limit) != c_scip_okay)
        return false;
    // The basis set again is the start of the solve: the LP solver judges
    // it anew at the tighter tolerance instead of taking its last answer
    // for solved.
    std::vector<int> column_status(static_cast<std::size_t>(lp_cols));
    std::vector<int> row_status(static_cast<std::size_t>(lp_rows));
    if (f.SCIPlpiGetBase(lpi, column_status.data(), row_status.data()) != c_scip_okay ||
        f.SCIPlpiSetBase(lpi, column_status.data(), row_status.data()) != c_scip_okay)
        return false;
    bool solved = f.SCIPlpiSetRealpar(lpi, c_scip_lpi_dual_tolerance, tolerance) == c_scip_okay &&
                  f.SCIPlpiSetRealpar(lpi, c_scip_lpi_time_limit, std::min(seconds, lp_time_limit)) == c_scip_okay &&
                  f.SCIPlpiSolvePrimal(lpi) == c_scip_okay && f.SCIPlpiIsOptimal(lpi) != 0u;
    std::vector<double> x(static_cast<std::size_t>(lp_cols), 0.0);
    std::vector<double> y(static_cast<std::size_t>(lp_rows), 0.0);
    solved = solved && f.SCIPlpiGetSol(lpi, nullptr, x.data(), y.data(), nullptr, nullptr) == c_scip_okay;
    f.SCIPlpiSetRealpar(lpi, c_scip_lpi_dual_tolerance, lp_tolerance);
    f.SCIPlpiSetRealpar(lpi, c_scip_lpi_time_limit, lp_time_limit);
    if (!solved) return false;
    const std::vector<SCIP_Cons*> conss = row_constraints(rows);
    const std::vector<SCIP_Var*> vars = column_variables(cols);
    if (conss.size() != rows || vars.size() != cols) return false;
    // As lp_certificate: the library's duals brought to the model's sense
    // and units.
    const double scale = (f.SCIPgetObjsense(scip) == c_scip_maximize ? -1.0 : 1.0) / problem.objective_factor;
    std::vector<double> duals(rows, 0.0);
    for (std::size_t i = 0; i < rows; ++i) {
        SCIP_Cons* transformed = transformed_linear(f, scip, conss[i]);
        if (transformed == nullptr) return false;
        SCIP_Row* row = f.SCIPgetRowLinear(scip, transformed);
        const int at = row != nullptr ? f.SCIProwGetLPPos(row) : -1;
        if (at >= lp_rows) return false;
        if (at >= 0) duals[i] = y[static_cast<std::size_t>(at)] * scale;
    }
    std::vector<double> values(point);
    for (std::size_t j = 0; j < cols; ++j) {
        SCIP_Var* variable = vars[j] != nullptr ? f.SCIPvarGetTransVar(vars[j]) : nullptr;
        if (variable == nullptr) return false;
        if (f.SCIPvarGetStatus(variable) != c_scip_var_status_column) continue;
        SCIP_Col* column = f.SCIPvarGetCol(variable);
        const int at = column != nullptr ? f.SCIPcolGetLPPos(column) : -1;
        if (at >= lp_cols) return false;
        if (at >= 0) values[j] = x[static_cast<std::size_t>(at)];
    }
    point = std::move(values);
    row_duals = std::move(duals);
    return true;
}

}  // namespace scipa

#include "solvers/scip/sc_zb_converter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/services/log.h"
#include "model/lp_model.h"
#include "model/lp_solution.h"
#include "model/lp_storage.h"
#include "solvers/scip/scip_wrapper.h"

namespace scipa {

namespace {

constexpr double c_inf = std::numeric_limits<double>::infinity();
// Objective coefficients within this band are taken as zero.
constexpr double c_zero_band = 0x1p-51;
// Names are kept to the length of a column or row name.
constexpr std::size_t c_name_length = 250;

scip_var_type to_library_type(zb::lp::var_type kind) {
    switch (kind) {
        case zb::lp::var_type::binary: return scip_var_type::binary;
        case zb::lp::var_type::integer:
        case zb::lp::var_type::semi_int: return scip_var_type::integer;
        default: return scip_var_type::continuous;
    }
}

bool is_semi_kind(zb::lp::var_type kind) {
    return kind == zb::lp::var_type::semi || kind == zb::lp::var_type::semi_int;
}

// One library call of add_semi_switch: true when it answered success (and
// made its handle); else the failure is logged.
bool semi_step(int code, bool made, const char* what, const std::string& name) {
    if (code == c_scip_okay && made) return true;
    ZB_LOG_AS(scip, error, "add_semi_switch", "Unable to %s of semi-continuous column <%s>! (error code = %d)", what,
              name, code);
    return false;
}

// A semi-continuous (semi-integer) column z takes 0 or a value in [l, u].
// Where 0 lies outside [l, u], a binary switch s carries that meaning: z
// gets the box that holds 0 and [l, u], and the rows z - u s <= 0 and
// z - l s >= 0 hold it at 0 (s = 0) or within [l, u] (s = 1). Both limits
// must then be finite (the caller checks).
bool add_semi_switch(const zb::lp::column_info& column, double lower, double upper, SCIP_Var* var,
                     scip_wrapper& wrapper) {
    const scip_function_owner& f = *wrapper.functions();
    Scip* scip = wrapper.instance();
    const std::string name = column.name.c_str();
    SCIP_Var* on = nullptr;
    const int code = f.SCIPcreateVarBasic(scip, &on, ("semi_switch_" + name).c_str(), 0.0, 1.0, 0.0,
                                          static_cast<int>(scip_var_type::binary));
    if (!semi_step(code, on != nullptr, "create the switch", name)) return false;
    wrapper.add_helper_var(on);
    if (!semi_step(f.SCIPaddVar(scip, on), true, "add the switch", name)) return false;
    const double infinity = get_infinity_value(f, scip);
    const double limits[2] = {upper, lower};
    for (int k = 0; k < 2; ++k) {
        SCIP_Var* pair[2] = {var, on};
        double values[2] = {1.0, -limits[k]};
        SCIP_Cons* row = nullptr;
        const int made =
            f.SCIPcreateConsBasicLinear(scip, &row, ((k == 0 ? "semi_upper_" : "semi_lower_") + name).c_str(), 2, pair,
                                        values, k == 0 ? -infinity : 0.0, k == 0 ? 0.0 : infinity);
        if (!semi_step(made, row != nullptr, "create a row", name)) return false;
        wrapper.add_helper_cons(row);
        if (!semi_step(f.SCIPaddCons(scip, row), true, "add a row", name)) return false;
    }
    return true;
}

// A library value at or beyond the library's infinity becomes infinite.
double from_library_value(double v, double library_infinity) {
    if (v >= library_infinity) return c_inf;
    if (v <= -library_infinity) return -c_inf;
    return v;
}

std::string cut_name(const char* text) {
    if (text == nullptr) return std::string();
    return std::string(text, std::min(std::strlen(text), c_name_length));
}

// True when the instance holds an original problem to read: the library's
// readers of it fail hard in any other stage (before a problem exists).
bool holds_problem(const scip_function_owner& f, Scip* scip) {
    const int stage = f.SCIPgetStage(scip);
    return stage >= c_scip_stage_problem && stage <= c_scip_stage_freetrans;
}

// One library call of add_quadratic_objective: true when it answered
// success (and made its handle); else the failure is logged.
bool quadratic_step(int code, bool made, const char* what) {
    if (code == c_scip_okay && made) return true;
    ZB_LOG_AS(scip, error, "add_quadratic_objective", "Unable to %s of the quadratic objective! (error code = %d)",
              what, code);
    return false;
}

// The cells q_rc x_r x_c of one part of a quadratic objective, as the
// library's quadratic row takes them.
struct quadratic_part {
    std::vector<SCIP_Var*> first;
    std::vector<SCIP_Var*> second;
    std::vector<double> coefficients;
};

// The root of column j in a forest of columns, halving the paths it walks.
std::size_t part_root(std::vector<std::size_t>& parent, std::size_t j) {
    while (parent[j] != j) {
        parent[j] = parent[parent[j]];
        j = parent[j];
    }
    return j;
}

// The cells of a quadratic objective q(x), grouped into parts that share no
// column: q is the sum of one form per connected block of its matrix, and
// the blocks, in the order of their first cell, fill parts of up to
// `part_columns` columns (a larger block is a part of its own).
std::vector<quadratic_part> split_quadratic_objective(const zb::lp::lp_model& model, const std::vector<SCIP_Var*>& vars,
                                                      std::size_t part_columns) {
    const auto& columns = model.get_objective_quad().get_columns();
    const std::size_t n = std::min(columns.size(), vars.size());
    const auto kept = [&](std::size_t row, double value) { return row < n && value != 0.0; };
    std::vector<std::size_t> parent(n);
    std::vector<bool> touched(n, false);
    for (std::size_t j = 0; j < n; ++j) parent[j] = j;
    for (std::size_t c = 0; c < n; ++c) {
        for (const auto& cell : columns[c].cells) {
            if (!kept(cell.row, cell.value)) continue;
            touched[c] = touched[cell.row] = true;
            parent[part_root(parent, cell.row)] = part_root(parent, c);
        }
    }
    std::vector<std::size_t> block_columns(n, 0);
    for (std::size_t j = 0; j < n; ++j)
        if (touched[j]) ++block_columns[part_root(parent, j)];
    constexpr std::size_t c_no_part = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> part_of_root(n, c_no_part);
    std::vector<quadratic_part> parts;
    std::size_t open_columns = 0;
    for (std::size_t c = 0; c < n; ++c) {
        for (const auto& cell : columns[c].cells) {
            if (!kept(cell.row, cell.value)) continue;
            const std::size_t root = part_root(parent, c);
            std::size_t& index = part_of_root[root];
            if (index == c_no_part) {
                if (parts.empty() || open_columns + block_columns[root] > part_columns) {
                    parts.emplace_back();
                    open_columns = 0;
                }
                index = parts.size() - 1;
                open_columns += block_columns[root];
            }
            quadratic_part& part = parts[index];
            part.first.push_back(vars[cell.row]);
            part.second.push_back(vars[c]);
            part.coefficients.push_back(cell.value);
        }
    }
    return parts;
}

// The library's objective is linear, so a quadratic objective part q(x)
// reaches it through more columns t_k, free, of cost 1, each tied to one
// part q_k(x) of q by one quadratic row: q_k(x) - t_k <= 0 when minimising
// (t_k >= q_k(x), and the solve pushes t_k down to q_k(x)), q_k(x) - t_k >= 0
// when maximising. The optimum of c'x + sum t_k is then that of c'x + q(x).
// The parts share no column (split_quadratic_objective): one row over all of
// a large separable q would hold the solve for minutes in the library's
// curvature check, which takes no interrupt, while rows of a bounded part
// each take it a moment. q(x) is the sum over the model's stored
// cells q_rc x_r x_c, the same sum the model evaluates its objective with.
// The wrapper keeps the t_k and their rows apart from the model's columns
// and rows, so no solution shows them.
bool add_quadratic_objective(const zb::lp::lp_model& model, scip_wrapper& wrapper) {
    const scip_function_owner& f = *wrapper.functions();
    Scip* scip = wrapper.instance();
    std::vector<quadratic_part> parts =
        split_quadratic_objective(model, wrapper.get_vars(), wrapper.get_quadratic_part_columns());
    const double infinity = get_infinity_value(f, scip);
    const double lhs = model.get_maximization() ? 0.0 : -infinity;
    const double rhs = model.get_maximization() ? infinity : 0.0;
    for (quadratic_part& part : parts) {
        SCIP_Var* epigraph = nullptr;
        int code = f.SCIPcreateVarBasic(scip, &epigraph, "quadratic_objective", -infinity, infinity, 1.0,
                                        static_cast<int>(scip_var_type::continuous));
        if (!quadratic_step(code, epigraph != nullptr, "create the SCIP variable")) return false;
        wrapper.add_objective_var(epigraph);
        if (!quadratic_step(f.SCIPaddVar(scip, epigraph), true, "add the SCIP variable")) return false;
        double minus_one = -1.0;
        SCIP_Cons* row = nullptr;
        code = f.SCIPcreateConsBasicQuadraticNonlinear(scip, &row, "quadratic_objective", 1, &epigraph, &minus_one,
                                                       static_cast<int>(part.coefficients.size()), part.first.data(),
                                                       part.second.data(), part.coefficients.data(), lhs, rhs);
        if (!quadratic_step(code, row != nullptr, "create the SCIP constraint")) return false;
        wrapper.add_objective_cons(row);
        if (!quadratic_step(f.SCIPaddCons(scip, row), true, "add the SCIP constraint")) return false;
    }
    return true;
}

}  // namespace

bool sc_zb_converter::read_sc_model_from_lp_model(const zb::lp::lp_model& model, scip_wrapper& wrapper) const {
    const std::shared_ptr<zb::lp::lp_storage>& storage = model.get_storage();
    if (model.is_empty() || !storage) {
        ZB_LOG_TO(scip, error, "Unable to load LP model to SCIP wrapper: LP storage is empty.");
        return false;
    }
    Scip* scip = wrapper.instance();
    if (scip == nullptr || wrapper.functions() == nullptr) {
        ZB_LOG_TO(scip, warning, "Unable to load LP model to SCIP wrapper: SCIP solver is not initialized.");
        return false;
    }
    const scip_function_owner& f = *wrapper.functions();

    const std::string& name = storage->get_model_name();
    int code = f.SCIPcreateProbBasic(scip, name.c_str());
    if (code != c_scip_okay)
        ZB_LOG_TO(scip, warning, "Unable to set sc_model name <%s>! (error code = %d)", name, code);
    code = f.SCIPsetObjsense(scip, model.get_maximization() ? c_scip_maximize : c_scip_minimize);
    if (code != c_scip_okay) ZB_LOG_TO(scip, warning, "Unable to set objective sense! (error code = %d)", code);
    code = f.SCIPfreeTransform(scip);
    if (code != c_scip_okay) ZB_LOG_TO(scip, warning, "Unable to free transform! (error code = %d)", code);

    const std::size_t n = model.get_cols();
    const std::size_t m = model.get_rows();
    std::vector<SCIP_Var*>& vars = wrapper.get_vars();
    std::vector<SCIP_Cons*>& conss = wrapper.get_conss();
    vars.assign(n, nullptr);
    conss.assign(m, nullptr);
    bool result = true;

    const std::size_t objective_count = model.get_objective_vector().size();
    for (std::size_t j = 0; j < n; ++j) {
        const zb::lp::column_info& column = storage->get_col_info(j);
        if (j >= objective_count) {
            ZB_LOG_TO(scip, error, "Variable index(%zd) >= objective coefficient count(%zd)", j, objective_count);
            result = false;
            break;
        }
        double lower = model.get_lower_limit(j);
        double upper = model.get_upper_limit(j);
        const bool semi_switch = is_semi_kind(column.var_type) && (lower > 0.0 || upper < 0.0);
        if (semi_switch) {
            if (!std::isfinite(lower) || !std::isfinite(upper)) {
                ZB_LOG_TO(scip, error,
                          "Column <%s> is semi-continuous with the limits [%g, %g]: SCIP is given such a column "
                          "only with finite limits.",
                          column.name, lower, upper);
                result = false;
                continue;
            }
            lower = std::min(lower, 0.0);
            upper = std::max(upper, 0.0);
        }
        SCIP_Var* var = nullptr;
        code = f.SCIPcreateVarBasic(scip, &var, column.name.c_str(), lower, upper, model.get_objective_coef(j),
                                    static_cast<int>(to_library_type(column.var_type)));
        if (code != c_scip_okay || var == nullptr) {
            ZB_LOG_TO(scip, error, "Unable to create SCIP variable <%zd>! (error code = %d)", j, code);
            result = false;
            continue;
        }
        vars[j] = var;
        code = f.SCIPaddVar(scip, var);
        if (code != c_scip_okay) {
            ZB_LOG_TO(scip, error, "Unable to add variable <%zd> to SCIP solver! (error code = %d)", j, code);
            result = false;
        }
        if (semi_switch && !add_semi_switch(column, model.get_lower_limit(j), model.get_upper_limit(j), var, wrapper))
            result = false;
    }

    const double offset = model.get_objective_offset();
    code = f.SCIPaddOrigObjoffset(scip, offset);
    if (code != c_scip_okay)
        ZB_LOG_TO(scip, warning, "Unable to set objective offset <%f>! (error code = %d)", offset, code);
    // Only with every column in place: a missing one has failed the load.
    if (result && model.get_objective_quad_count() != 0 && !add_quadratic_objective(model, wrapper)) result = false;

    std::vector<scip_linear_constraint> rows(m);
    bool cells_sound = true;
    for (const auto& cell : storage->get_cells()) {
        if (cell.row >= conss.size()) {
            ZB_LOG_TO(scip, error, "Error in row index of sparse matrix cell: {row <%d>, col <%d>, value <%f>}",
                      static_cast<int>(cell.row), static_cast<int>(cell.col), cell.value);
            cells_sound = false;
            break;
        }
        if (cell.col >= vars.size()) {
            ZB_LOG_TO(scip, error, "Error in column index of sparse matrix cell: {row <%d>, col <%d>, value <%f>}",
                      static_cast<int>(cell.row), static_cast<int>(cell.col), cell.value);
            cells_sound = false;
            break;
        }
        // A column whose variable could not be made has failed the load
        // already; its cells stay out so no empty handle reaches the library.
        if (vars[cell.col] == nullptr) continue;
        rows[cell.row].add_var_data(vars[cell.col], cell.value);
    }
    if (!cells_sound) return false;

    for (std::size_t i = 0; i < m; ++i) {
        scip_linear_constraint& row = rows[i];
        SCIP_Cons* cons = nullptr;
        code = f.SCIPcreateConsBasicLinear(scip, &cons, storage->get_row_info(i).name.c_str(),
                                           static_cast<int>(row.vars.size()), row.vars.data(), row.values.data(),
                                           model.get_left_border(i), model.get_right_border(i));
        if (code != c_scip_okay || cons == nullptr) {
            ZB_LOG_TO(scip, error, "Unable to create SCIP constraint <%zd>! (error code = %d)", i, code);
            result = false;
            continue;
        }
        conss[i] = cons;
        code = f.SCIPaddCons(scip, cons);
        if (code != c_scip_okay) {
            ZB_LOG_TO(scip, error, "Unable to add constraint <%zd> to SCIP solver! (error code = %d)", i, code);
            result = false;
        }
    }
    return result;
}

bool sc_zb_converter::convert_to_lp_model(const scip_wrapper& wrapper, zb::lp::lp_model& model) const {
    Scip* scip = wrapper.instance();
    if (scip == nullptr || wrapper.functions() == nullptr) {
        ZB_LOG_TO(scip, error, "Unable to convert SCIP model to LP: SCIP solver is not initialized.");
        return false;
    }
    const scip_function_owner& f = *wrapper.functions();
    if (!holds_problem(f, scip)) {
        ZB_LOG_TO(scip, error, "Unable to convert SCIP model to LP: SCIP holds no problem.");
        return false;
    }
    const int n = f.SCIPgetNOrigVars(scip);
    const int m = f.SCIPgetNOrigConss(scip);
    if (n <= 0 || m <= 0) {
        ZB_LOG_TO(scip, error, "SCIP model is empty (vars = %d, constraints = %d).", n, m);
        return false;
    }
    SCIP_Var** vars = f.SCIPgetOrigVars(scip);
    SCIP_Cons** conss = f.SCIPgetOrigConss(scip);
    const double library_infinity = get_infinity_value(f, scip);

    auto storage = std::make_shared<zb::lp::lp_storage>();
    const char* problem_name = f.SCIPgetProbName(scip);
    storage->set_model_name(problem_name != nullptr ? problem_name : "");
    storage->set_maximization(f.SCIPgetObjsense(scip) == c_scip_maximize);
    storage->set_objective_offset(f.SCIPgetOrigObjoffset(scip));

    for (int j = 0; j < n; ++j) {
        SCIP_Var* var = vars[j];
        const std::uint64_t index = storage->add_var(cut_name(SCIPvarGetName1(f, var)));
        zb::lp::column_info& column = storage->col_info(index);
        const double lower = from_library_value(SCIPvarGetLbOriginal1(f, var), library_infinity);
        const double upper = from_library_value(SCIPvarGetUbOriginal1(f, var), library_infinity);
        column.set_var_bound(lower, upper);
        switch (static_cast<scip_var_type>(SCIPvarGetType1(f, var))) {
            case scip_var_type::binary: column.set_var_type(zb::lp::var_type::binary); break;  // bounds [0, 1]
            case scip_var_type::integer: column.set_var_type(zb::lp::var_type::integer); break;
            default: column.set_var_type(zb::lp::var_type::floating); break;
        }
        storage->update_objective_size(static_cast<std::uint64_t>(j) + 1);
        const double c = SCIPvarGetObj1(f, var);
        if (c < -c_zero_band || c > c_zero_band) storage->add_objective_item(index, c);
    }

    std::vector<zb::lp::lp_storage::cell_type> cells;
    double smallest = 0.0;
    double largest = 0.0;
    for (int i = 0; i < m; ++i) {
        SCIP_Cons* cons = conss[i];
        SCIP_Conshdlr* handler = SCIPconsGetHdlr1(f, cons);
        const char* handler_name = handler != nullptr ? f.SCIPconshdlrGetName(handler) : nullptr;
        const bool linear = handler_name != nullptr && std::strcmp(handler_name, "linear") == 0;
        const std::string name = cut_name(SCIPconsGetName1(f, cons));
        const std::uint64_t row = storage->add_row_info(zb::lp::ineq_type::unknown, name);
        if (!linear) {
            ZB_LOG_TO(scip, warning, "SCIP constraint <%s> has non-linear handler <%s>: coefficients skipped.", name,
                      handler_name != nullptr && handler_name[0] != '\0' ? handler_name : "(empty)");
            continue;
        }
        storage->set_row_borders(row, from_library_value(f.SCIPgetLhsLinear(scip, cons), library_infinity),
                                 from_library_value(f.SCIPgetRhsLinear(scip, cons), library_infinity));
        const int count = f.SCIPgetNVarsLinear(scip, cons);
        SCIP_Var** row_vars = f.SCIPgetVarsLinear(scip, cons);
        const double* row_values = f.SCIPgetValsLinear(scip, cons);
        for (int k = 0; k < count; ++k) {
            const int p = SCIPvarGetProbindex1(f, row_vars[k]);
            if (p < 0 || p >= n) {
                ZB_LOG_TO(scip, warning, "SCIP cell with bad variable probindex (%d) in row <%d>.", p, i);
                continue;
            }
            const double v = row_values[k];
            if (cells.empty()) {
                smallest = largest = v;
            } else {
                smallest = std::min(smallest, v);
                largest = std::max(largest, v);
            }
            cells.emplace_back(row, static_cast<std::uint64_t>(p), v);
        }
    }
    storage->create_ineq_type_by_borders();

    // The model is built from the storage with its cells; a problem without
    // a single cell passes the builder's emptiness test with one placeholder
    // cell, which is taken out again.
    if (cells.empty()) {
        storage->add_cell(0, 0, 1.0);
        storage->validate_data();
        model.init_from_storage(storage, false);
        model.clear_constraint_matrix();
        storage->clear_cells();
    } else {
        for (const auto& cell : cells) storage->add_mat_cell(cell);
        storage->validate_data();
        model.init_from_storage(storage, false);
    }
    // The value range is that of the collected cells alone (0 without any).
    storage->set_variable_min(smallest);
    storage->set_variable_max(largest);
    if (!model.rebuild_constraint_matrix_mesh()) {
        ZB_LOG_TO(scip, warning, "Error rebuilding constraint matrix mesh from SCIP model <%s>",
                  problem_name != nullptr ? problem_name : "");
        return false;
    }
    return true;
}

bool sc_zb_converter::convert_to_lp_solution(const scip_wrapper& wrapper, zb::lp::lp_solution& solution) const {
    Scip* scip = wrapper.instance();
    if (scip == nullptr || wrapper.functions() == nullptr) {
        ZB_LOG_TO(scip, warning, "Unable to load LP model to SCIP wrapper: SCIP solver is not initialized.");
        return false;
    }
    const scip_function_owner& f = *wrapper.functions();
    if (!holds_problem(f, scip)) {
        ZB_LOG_TO(scip, warning, "No solution from SCIP solver: SCIP holds no problem.");
        return false;
    }
    const int n = f.SCIPgetNOrigVars(scip);
    if (n == 0) {
        ZB_LOG_TO(scip, warning, "Unable to load LP model to SCIP wrapper: SCIP variable count = 0");
        return false;
    }
    SCIP_Sol* best = f.SCIPgetBestSol(scip);
    if (best == nullptr) {
        ZB_LOG_TO(scip, warning, "No best solution from SCIP solver.");
        return false;
    }
    SCIP_Bool feasible = 0;
    int code = f.SCIPcheckSolOrig(scip, best, &feasible, 1u, 1u);
    if (code != c_scip_okay) {
        ZB_LOG_TO(scip, warning, "Error checking SCIP solution! (error code = %d)", code);
        return false;
    }
    SCIP_Sol* finite = nullptr;
    SCIP_Bool success = 0;
    code = f.SCIPcreateFiniteSolCopy(scip, &finite, best, &success);
    SCIP_Sol* chosen = best;
    if (code == c_scip_okay && success != 0 && finite != nullptr) {
        chosen = finite;
    } else {
        ZB_LOG_TO(scip, info,
                  "Unable to create finite solution, using best solution. (code = %d; copying success = %s)", code,
                  success != 0 ? "true" : "false");
    }
    // The library keeps its variables sorted by kind. A problem built from a
    // model is read through the handles the wrapper keeps per column, so the
    // values follow the model's columns (a variable the library holds beside
    // them, that of a quadratic objective, is no column); a problem the
    // library read itself was converted in the library's order, which its
    // own list gives.
    const std::vector<SCIP_Var*>& columns = wrapper.get_vars();
    const bool by_column = !columns.empty();
    const std::size_t count = by_column ? columns.size() : static_cast<std::size_t>(n);
    zb::math::vec_t<double> values(static_cast<unsigned long long>(count), 0.0);
    SCIP_Var** vars = f.SCIPgetOrigVars(scip);
    for (std::size_t i = 0; i < count; ++i) {
        SCIP_Var* var = by_column ? columns[i] : vars[i];
        if (var != nullptr) values.set(static_cast<unsigned long long>(i), f.SCIPgetSolVal(scip, chosen, var));
    }
    const double objective = f.SCIPgetSolOrigObj(scip, chosen);
    if (finite != nullptr) {
        code = f.SCIPfreeSol(scip, &finite);
        if (code != c_scip_okay)
            ZB_LOG_TO(scip, error, "Unable to free memory of SCIP solution! (error code = %d)", code);
    }
    solution.set_full_x(values);
    solution.set_objective_value(objective);
    solution.set_valid(true);
    return true;
}

}  // namespace scipa

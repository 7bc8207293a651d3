#include "solvers/scip/sc_zb_converter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/services/log.h"
#include "math/ldl_factor.h"
#include "math/objective_scale.h"
#include "model/lp_model.h"
#include "model/lp_solution.h"
#include "model/lp_storage.h"
#include "solvers/scip/sc_conversion_memory.h"
#include "solvers/scip/sc_quadratic_matrix.h"

namespace scipa {

namespace {

constexpr double c_inf = std::numeric_limits<double>::infinity();
// The library's default dual feasibility tolerance, which the shared cost
// rule measures the costs against.
constexpr double c_library_dual_tolerance = 1e-7;
// Objective coefficients within this band are taken as zero.
constexpr double c_zero_band = 0x1p-51;
// Names are kept to the length of a column or row name.
constexpr std::size_t c_name_length = 250;
// A block's matrix goes as its sum of squares only where its factor is
// sparse: at most this many entries per entry of the matrix's upper
// triangle, and at most this many per column on average (the rows of the
// linear forms; a dense block would only trade its one dense row for many).
constexpr std::size_t c_factor_fill_share = 4;
constexpr std::size_t c_factor_column_entries = 16;
// A block whose upper triangle is at least 1 / this share full is dense: its
// factor pivots on the diagonal, on a dense copy of the matrix (fewer than
// four doubles per entry of the block's upper triangle).
constexpr std::size_t c_factor_dense_share = 2;
// A block goes as its sum of squares only where it has more columns than
// this many parts take. The library's cuts of one row are dense over its
// columns: with a block of 1002 columns in one row, an LP of such cuts took
// its factorization over a minute, past the time limit and any interrupt;
// a block of 349 still solves better in its own row than as squares (its
// point at a limit of 20 s 1.4e-5 relative above the optimum, against
// 1.1e-4 as squares).
constexpr std::size_t c_factor_form_parts = 4;
// A split's rank may reach the block's columns over this share: its rank
// dense linear forms then hold at most a quarter of the entries of the
// block's upper triangle, and the library's LP gets rank rows of the
// block's width instead of a row of all its products. (A covariance of 19
// factors over 300 assets went whole with a bound of 16 on the rank: the
// library took its rounding for a nonconvex row, 12 GB and no point.)
constexpr std::size_t c_split_rank_share = 8;
// The split meets the matrix to this many halves of a unit of its cells'
// last written decimal (an entry's own rounding is one).
constexpr double c_rounding_units = 4.0;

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
                     const scip_library& library, scip_problem& problem) {
    const scip_function_owner& f = *library.functions;
    Scip* scip = library.instance;
    const std::string name = column.name.c_str();
    SCIP_Var* on = nullptr;
    const int code = f.SCIPcreateVarBasic(scip, &on, ("semi_switch_" + name).c_str(), 0.0, 1.0, 0.0,
                                          static_cast<int>(scip_var_type::binary));
    if (!semi_step(code, on != nullptr, "create the switch", name)) return false;
    problem.helper_vars.push_back(on);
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
        problem.helper_conss.push_back(row);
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

// One cell q x_r x_c of a quadratic objective, as the library's quadratic
// row takes it; a part's row takes its terms by rising `order`.
struct quadratic_term {
    SCIP_Var* first;
    SCIP_Var* second;
    double coefficient;
    std::size_t order;
};

// The cells of one connected block of a quadratic objective's matrix, or of
// one of its stand-ins, and how many columns they touch.
struct quadratic_block {
    std::vector<std::size_t> columns;
    std::vector<quadratic_term> terms;
};

// The terms of one part of a quadratic objective, one row in the library.
using quadratic_part = std::vector<quadratic_term>;

// The root of column j in a forest of columns, halving the paths it walks.
std::size_t part_root(std::vector<std::size_t>& parent, std::size_t j) {
    while (parent[j] != j) {
        parent[j] = parent[parent[j]];
        j = parent[j];
    }
    return j;
}

// The cells of a quadratic objective q(x), grouped into the connected blocks
// of its matrix (q is the sum of one form per block), in the order of each
// block's first cell; each block lists its columns rising.
std::vector<quadratic_block> quadratic_blocks(const zb::lp::lp_model& model, const std::vector<SCIP_Var*>& vars) {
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
    constexpr std::size_t c_no_block = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> block_of_root(n, c_no_block);
    std::vector<quadratic_block> blocks;
    std::size_t model_terms = 0;
    for (std::size_t c = 0; c < n; ++c) {
        for (const auto& cell : columns[c].cells) {
            if (!kept(cell.row, cell.value)) continue;
            std::size_t& index = block_of_root[part_root(parent, c)];
            if (index == c_no_block) {
                index = blocks.size();
                blocks.emplace_back();
            }
            blocks[index].terms.push_back({vars[cell.row], vars[c], cell.value, model_terms++});
        }
    }
    for (std::size_t j = 0; j < n; ++j)
        if (touched[j]) blocks[block_of_root[part_root(parent, j)]].columns.push_back(j);
    return blocks;
}

// The blocks, in their order, fill parts of up to `part_columns` columns; a
// larger block is a part of its own. Each part keeps its terms in the
// model's order of its cells.
std::vector<quadratic_part> fill_quadratic_parts(std::vector<quadratic_block>& blocks, std::size_t part_columns) {
    std::vector<quadratic_part> parts;
    std::size_t open_columns = 0;
    for (quadratic_block& block : blocks) {
        if (parts.empty() || open_columns + block.columns.size() > part_columns) {
            parts.emplace_back();
            open_columns = 0;
        }
        open_columns += block.columns.size();
        parts.back().insert(parts.back().end(), block.terms.begin(), block.terms.end());
    }
    for (quadratic_part& part : parts)
        std::stable_sort(part.begin(), part.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
    return parts;
}

// A block's form as a sum of weighted squares x'Sx = sum_k d_k (l_k'x)^2:
// for each square, its pivot's column of the block, d_k, and the form's
// entries (column of the block, multiplier).
struct block_squares {
    struct square {
        std::size_t column;
        double pivot;
        std::vector<std::pair<std::size_t, double>> form;
    };
    std::vector<square> squares;
    std::size_t entries_below = 0;
    // A split's own squares d_a x_a^2 (column of the block, d_a), and the
    // most its residual moves the objective within the columns' bounds.
    std::vector<std::pair<std::size_t, double>> column_squares;
    double largest_residual = 0.0;
    double residual_bound = 0.0;
};

// The squares of a sparse S from its factor in the block's order: l_k is
// column k of L (1 at k).
bool sparse_squares(const block_matrix& matrix, std::size_t fill_limit, block_squares& out) {
    zb::math::sparse_ldl ldl;
    if (!ldl.analyse(matrix.n, matrix.start, matrix.index, matrix.value, static_cast<int64_t>(fill_limit)))
        return false;
    const zb::math::ldl_pivot_rule rule = zb::math::ldl_pivot_rule::semidefinite(zb::math::c_ldl_semidefinite_share);
    if (!ldl.factor(matrix.start, matrix.index, matrix.value, matrix.diagonal, rule).factored()) return false;
    for (int k = 0; k < matrix.n; ++k) {
        if (ldl.pivot(k) == 0.0) continue;
        block_squares::square square{static_cast<std::size_t>(k), ldl.pivot(k), {{static_cast<std::size_t>(k), 1.0}}};
        const auto rows = ldl.column_rows(k);
        const auto values = ldl.column_values(k);
        for (std::size_t e = 0; e < rows.size(); ++e)
            square.form.emplace_back(static_cast<std::size_t>(rows[e]), values[e]);
        out.entries_below += rows.size();
        out.squares.push_back(std::move(square));
    }
    return true;
}

// The squares of a dense S by diagonal pivoting: a semidefinite S of rank r
// gives r squares whatever the order of its columns (the block's order of
// a least-squares Hessian M'M of rank 2 met a second pivot of 7.5e-13 of the
// first, which rounding could also leave, and refused the block).
bool dense_squares(const block_matrix& matrix, std::size_t fill_limit, block_squares& out) {
    const std::size_t columns = static_cast<std::size_t>(std::max(matrix.n, 1));
    const int max_rank = static_cast<int>(std::min<std::size_t>(fill_limit / columns, INT32_MAX));
    zb::math::pivoted_ldl_factor factor;
    if (!zb::math::pivoted_ldl(matrix.n, matrix.start, matrix.index, matrix.value, matrix.diagonal,
                               zb::math::c_ldl_semidefinite_share, max_rank, factor)
             .factored())
        return false;
    for (int k = 0; k < factor.rank(); ++k) {
        const std::size_t pivot_column = static_cast<std::size_t>(factor.order[static_cast<std::size_t>(k)]);
        block_squares::square square{pivot_column, factor.pivots[static_cast<std::size_t>(k)], {{pivot_column, 1.0}}};
        const auto l = factor.column(k);
        for (std::size_t i = 0; i < l.size(); ++i) {
            if (i == pivot_column || l[i] == 0.0) continue;
            square.form.emplace_back(i, l[i]);
        }
        out.entries_below += square.form.size() - 1;
        out.squares.push_back(std::move(square));
    }
    return true;
}

// The squares of a dense S that is a diagonal plus a matrix of low rank to
// the rounding its cells were written with (split_low_rank): the low rank
// part's squares of dense linear forms and one square of a column per
// diagonal entry, of rank at most `rank_bound`.
bool low_rank_squares(const zb::lp::lp_model& model, const std::vector<std::size_t>& columns,
                      const block_matrix& matrix, std::size_t rank_bound, block_squares& out) {
    const std::size_t n = columns.size();
    double largest = 0.0;
    for (const double d : matrix.diagonal) largest = std::max(largest, std::fabs(d));
    const double rounding =
        std::max(zb::math::c_ldl_semidefinite_share * largest, c_rounding_units * written_rounding(model, columns));
    std::vector<double> magnitude(n);
    for (std::size_t a = 0; a < n; ++a)
        magnitude[a] =
            std::max(std::fabs(model.get_lower_limit(columns[a])), std::fabs(model.get_upper_limit(columns[a])));
    const int max_rank = static_cast<int>(std::min<std::size_t>(rank_bound, INT32_MAX));
    low_rank_split split;
    if (!split_low_rank(matrix, rounding, max_rank, magnitude, split)) return false;
    // The residual left out must be bounded over the columns' bounds: it is
    // taken off the library's dual bound.
    if (!std::isfinite(split.residual_bound)) return false;
    for (int k = 0; k < split.factor.rank(); ++k) {
        const std::size_t pivot_column = static_cast<std::size_t>(split.factor.order[static_cast<std::size_t>(k)]);
        block_squares::square square{
            pivot_column, split.factor.pivots[static_cast<std::size_t>(k)], {{pivot_column, 1.0}}};
        const auto l = split.factor.column(k);
        for (std::size_t i = 0; i < l.size(); ++i)
            if (i != pivot_column && l[i] != 0.0) square.form.emplace_back(i, l[i]);
        out.entries_below += square.form.size() - 1;
        out.squares.push_back(std::move(square));
    }
    for (std::size_t a = 0; a < n; ++a)
        if (split.diagonal[a] > 0.0) out.column_squares.emplace_back(a, split.diagonal[a]);
    out.largest_residual = split.largest_residual;
    out.residual_bound = split.residual_bound;
    return true;
}

// A new column of the library (free, of cost `cost`), kept in the problem
// apart from the model's columns; null after a failure (logged).
SCIP_Var* add_hidden_var(const scip_library& library, scip_problem& problem, const std::string& name, double cost,
                         bool objective) {
    const scip_function_owner& f = *library.functions;
    Scip* scip = library.instance;
    const double infinity = get_infinity_value(f, scip);
    SCIP_Var* var = nullptr;
    const int code = f.SCIPcreateVarBasic(scip, &var, name.c_str(), -infinity, infinity, cost,
                                          static_cast<int>(scip_var_type::continuous));
    if (!quadratic_step(code, var != nullptr, "create the SCIP variable")) return nullptr;
    if (objective) {
        problem.objective_vars.push_back(var);
    } else {
        problem.helper_vars.push_back(var);
    }
    return quadratic_step(f.SCIPaddVar(scip, var), true, "add the SCIP variable") ? var : nullptr;
}

// A block of more columns than a few parts take, written as a sum of
// weighted squares where its matrix has a factor with few entries: x'Sx =
// sum_k d_k y_k^2 with the new free columns y = L'x, each tied to x by one
// linear row. Each square is then a block of one column, so the parts stay
// bounded and the library's cuts of each part are sparse, where the block's
// own row would give it cuts over all of the block's columns (dense LPs
// whose factorization takes no interrupt) and, for a dense block, a
// presolve of that row that takes none either. A sparse block is factored
// in its order, a dense one by diagonal pivoting (dense_squares), or, where
// that has too many pivots or finds the matrix not semidefinite, as its
// split into a diagonal and a low rank to the rounding of its written cells
// (low_rank_squares); a smaller block (`small`) goes as that split only, and
// only where its matrix is not semidefinite as it is. The block stays as it
// is (not_taken) where its matrix is not semidefinite (or, maximising, its
// negative) or the factor would fill in far beyond the matrix; failed after
// a failure of the library (logged); refused where no form the block may
// take fits the memory the library may take (logged).
enum class factor_form { taken, not_taken, failed, refused };

// The squares of a dense block: its factor by diagonal pivoting where that
// takes it (a small block, semidefinite as it is, then stays whole), else
// its split. Each is estimated before it is built (room_for_form): a form
// that does not fit `memory` is not built, and the block stays whole where
// its row's own check refuses it, or else the model is refused.
factor_form dense_block_squares(const zb::lp::lp_model& model, const std::vector<std::size_t>& columns,
                                const block_matrix& matrix, std::size_t fill_limit, bool small, double memory,
                                block_squares& out) {
    const std::size_t n = columns.size();
    const std::size_t factor_rank = fill_limit / std::max<std::size_t>(n, 1);
    const auto room = [&](block_form form, std::size_t rank) {
        switch (room_for_form(sizes_of_block(model, n, matrix.entries, rank), form, memory)) {
            case form_room::fits: return factor_form::taken;
            case form_room::too_large: return factor_form::not_taken;
            case form_room::refused: return factor_form::refused;
        }
        return factor_form::refused;
    };
    if (const factor_form fits = room(block_form::dense_factor, factor_rank); fits != factor_form::taken) return fits;
    if (dense_squares(matrix, fill_limit, out)) return small ? factor_form::not_taken : factor_form::taken;
    out = block_squares();
    const std::size_t split_rank = std::max(factor_rank, n / c_split_rank_share);
    if (const factor_form fits = room(block_form::split, split_rank); fits != factor_form::taken) return fits;
    return low_rank_squares(model, columns, matrix, split_rank, out) ? factor_form::taken : factor_form::not_taken;
}

factor_form add_factor_form(const zb::lp::lp_model& model, const scip_library& library, scip_problem& problem,
                            const quadratic_block& block, bool small, double memory,
                            std::vector<quadratic_block>& squares) {
    const double sign = model.get_maximization() ? -1.0 : 1.0;
    const block_matrix matrix = block_upper_matrix(model, block.columns, sign);
    const std::size_t n = block.columns.size();
    const std::size_t fill_limit = std::min(c_factor_fill_share * matrix.entries, c_factor_column_entries * n);
    const bool dense = c_factor_dense_share * matrix.entries >= n * (n + 1) / 2;
    block_squares form;
    // A block a few parts take stays whole where its matrix is semidefinite
    // as it is; a dense one that is so only to the rounding of its written
    // cells (which the library would take for a nonconvex row, each product
    // a column and rows of its own) goes as its split.
    if (dense) {
        const factor_form found = dense_block_squares(model, block.columns, matrix, fill_limit, small, memory, form);
        if (found != factor_form::taken) return found;
    } else if (small || !sparse_squares(matrix, fill_limit, form)) {
        return factor_form::not_taken;
    }
    const scip_function_owner& f = *library.functions;
    Scip* scip = library.instance;
    const std::vector<SCIP_Var*>& vars = problem.vars;
    for (const block_squares::square& square : form.squares) {
        const std::size_t column = block.columns[square.column];
        const std::string name = "quadratic_form_" + std::to_string(column);
        SCIP_Var* y = add_hidden_var(library, problem, name, 0.0, false);
        if (y == nullptr) return factor_form::failed;
        // y_k - sum_i l_ik x_i = 0.
        scip_linear_constraint row;
        row.add_var_data(y, 1.0);
        for (const auto& [i, l] : square.form) row.add_var_data(vars[block.columns[i]], -l);
        SCIP_Cons* cons = nullptr;
        const int code = f.SCIPcreateConsBasicLinear(scip, &cons, name.c_str(), static_cast<int>(row.vars.size()),
                                                     row.vars.data(), row.values.data(), 0.0, 0.0);
        if (!quadratic_step(code, cons != nullptr, "create the SCIP constraint")) return factor_form::failed;
        problem.helper_conss.push_back(cons);
        if (!quadratic_step(f.SCIPaddCons(scip, cons), true, "add the SCIP constraint")) return factor_form::failed;
        // After the model's own cells, in the order of the columns.
        const std::size_t order = model.get_objective_quad_count() + column;
        squares.push_back({{column}, {{y, y, sign * square.pivot, order}}});
    }
    for (const auto& [a, d] : form.column_squares) {
        SCIP_Var* x = vars[block.columns[a]];
        squares.push_back(
            {{block.columns[a]}, {{x, x, sign * d, model.get_objective_quad_count() + block.columns[a]}}});
    }
    if (form.column_squares.empty() && form.residual_bound == 0.0) {
        ZB_LOG_TO(scip, info,
                  "A block of %zd columns of the quadratic objective goes to SCIP as a sum of squares of %zd %s linear "
                  "forms (%zd entries below the factor's diagonal).",
                  n, form.squares.size(), dense ? "dense" : "sparse", form.entries_below);
        return factor_form::taken;
    }
    problem.objective_slack += form.residual_bound;
    ZB_LOG_TO(scip, info,
              "A block of %zd columns of the quadratic objective goes to SCIP as a sum of squares of %zd dense linear "
              "forms and %zd single columns (a diagonal plus a matrix of rank %zd, %zd entries below its factor's "
              "diagonal), which meets its matrix to %.3g per entry (its cells' last written digit): within the "
              "columns' bounds the objective moves by at most %.3g, taken off the dual bound.",
              n, form.squares.size(), form.column_squares.size(), form.squares.size(), form.entries_below,
              form.largest_residual, form.residual_bound);
    return factor_form::taken;
}

// The columns one part of the objective touches.
std::size_t distinct_columns(const quadratic_part& part) {
    std::vector<SCIP_Var*> columns;
    for (const quadratic_term& term : part) {
        columns.push_back(term.first);
        columns.push_back(term.second);
    }
    std::sort(columns.begin(), columns.end());
    return static_cast<std::size_t>(std::unique(columns.begin(), columns.end()) - columns.begin());
}

// The library's objective is linear, so a quadratic objective part q(x)
// reaches it through more columns t_k, free, of cost 1, each tied to one
// part q_k(x) of q by one quadratic row: q_k(x) - t_k <= 0 when minimising
// (t_k >= q_k(x), and the solve pushes t_k down to q_k(x)), q_k(x) - t_k >= 0
// when maximising. The optimum of c'x + sum t_k is then that of c'x + q(x).
// The parts share no column (quadratic_blocks): one row over all of a large
// separable q would hold the solve for minutes in the library's curvature
// check, which takes no interrupt, while rows of a bounded part each take
// it a moment; a block too large for a few parts goes as its sum of
// squares where it has one (add_factor_form). q(x) is the sum over the
// model's stored cells q_rc x_r x_c, the same sum the model evaluates its
// objective with. The problem keeps the t_k, the y_k and their rows apart
// from the model's columns and rows, so no solution shows them.
bool add_quadratic_objective(const zb::lp::lp_model& model, const scip_library& library, scip_problem& problem) {
    const scip_function_owner& f = *library.functions;
    Scip* scip = library.instance;
    const std::size_t part_columns = problem.quadratic_part_columns;
    std::vector<quadratic_block> blocks;
    std::vector<quadratic_block> model_blocks = quadratic_blocks(model, problem.vars);
    // The model's own cells, in its order, whatever form a block goes in:
    // the objective of an answer is then q at the answer's point, not at
    // the linear forms of a sum of squares, which meet x only within the
    // library's tolerance.
    std::vector<quadratic_term> cells;
    for (const quadratic_block& block : model_blocks) cells.insert(cells.end(), block.terms.begin(), block.terms.end());
    std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
    for (const quadratic_term& cell : cells)
        problem.objective_terms.push_back({cell.first, cell.second, cell.coefficient});
    const double memory = memory_limit(library);
    for (quadratic_block& block : model_blocks) {
        const bool small = block.columns.size() <= c_factor_form_parts * part_columns;
        const factor_form form = add_factor_form(model, library, problem, block, small, memory, blocks);
        if (form == factor_form::failed || form == factor_form::refused) return false;
        if (form == factor_form::not_taken) blocks.push_back(std::move(block));
    }
    const double infinity = get_infinity_value(f, scip);
    const double lhs = model.get_maximization() ? 0.0 : -infinity;
    const double rhs = model.get_maximization() ? infinity : 0.0;
    std::vector<quadratic_part> parts = fill_quadratic_parts(blocks, part_columns);
    for (const quadratic_part& part : parts) problem.objective_row_columns.push_back(distinct_columns(part));
    if (!fits_memory(problem.objective_row_columns, memory)) return false;
    for (quadratic_part& part : parts) {
        SCIP_Var* epigraph = add_hidden_var(library, problem, "quadratic_objective", 1.0, true);
        if (epigraph == nullptr) return false;
        std::vector<SCIP_Var*> first;
        std::vector<SCIP_Var*> second;
        std::vector<double> coefficients;
        for (const quadratic_term& term : part) {
            first.push_back(term.first);
            second.push_back(term.second);
            coefficients.push_back(term.coefficient);
        }
        double minus_one = -1.0;
        SCIP_Cons* row = nullptr;
        const int code = f.SCIPcreateConsBasicQuadraticNonlinear(
            scip, &row, "quadratic_objective", 1, &epigraph, &minus_one, static_cast<int>(coefficients.size()),
            first.data(), second.data(), coefficients.data(), lhs, rhs);
        if (!quadratic_step(code, row != nullptr, "create the SCIP constraint")) return false;
        problem.objective_conss.push_back(row);
        if (!quadratic_step(f.SCIPaddCons(scip, row), true, "add the SCIP constraint")) return false;
    }
    return true;
}

// The model's own objective at a solution of the library: its linear part
// and offset as the library has them (c'x + sum t_k, less the t_k), plus
// q(x) from the cells.
double own_objective(const scip_library& library, const scip_problem& problem, SCIP_Sol* sol) {
    const scip_function_owner& f = *library.functions;
    Scip* scip = library.instance;
    double objective = f.SCIPgetSolOrigObj(scip, sol);
    for (SCIP_Var* epigraph : problem.objective_vars) objective -= f.SCIPgetSolVal(scip, sol, epigraph);
    for (const auto& term : problem.objective_terms)
        objective +=
            term.coefficient * f.SCIPgetSolVal(scip, sol, term.first) * f.SCIPgetSolVal(scip, sol, term.second);
    return objective;
}

// The values of `sol` by the model's columns. The library keeps its
// variables sorted by kind. A problem built from a model is read through the
// handles the problem keeps per column, so the values follow the model's
// columns (a variable the library holds beside them, that of a quadratic
// objective, is no column); a problem the library read itself is read in the
// library's order, which its own list gives.
std::vector<double> column_values(const scip_library& library, const scip_problem& problem, SCIP_Sol* sol) {
    const scip_function_owner& f = *library.functions;
    Scip* scip = library.instance;
    const std::vector<SCIP_Var*>& columns = problem.vars;
    const bool by_column = !columns.empty();
    const std::size_t count = by_column ? columns.size() : static_cast<std::size_t>(f.SCIPgetNOrigVars(scip));
    std::vector<double> values(count, 0.0);
    SCIP_Var** vars = f.SCIPgetOrigVars(scip);
    for (std::size_t i = 0; i < count; ++i) {
        SCIP_Var* var = by_column ? columns[i] : vars[i];
        if (var != nullptr) values[i] = f.SCIPgetSolVal(scip, sol, var);
    }
    return values;
}

// The library's best solution, or, for a quadratic objective, the one of
// its solutions that is best by the model's own objective among those that
// `holds` passes. The library ranks them by c'x + sum t_k, which undercuts
// the objective by as much as the rows q_k(x) - t_k <= 0 are left violated
// within its tolerance: a point of its last LP, whose t_k undercut their
// parts by 6e-7, displaced an exact point of its NLP solver as the best, and
// the answer went out 2.4e-6 relative above the optimum. Which of them holds
// is the caller's verdict, not the library's own check.
SCIP_Sol* best_by_own_objective(const scip_library& library, const scip_problem& problem,
                                const sc_zb_converter::point_judge& holds) {
    const scip_function_owner& f = *library.functions;
    Scip* scip = library.instance;
    SCIP_Sol* best = f.SCIPgetBestSol(scip);
    if (best == nullptr || problem.objective_terms.empty() || !holds) return best;
    double best_objective = own_objective(library, problem, best);
    const double sense = f.SCIPgetObjsense(scip) == c_scip_maximize ? -1.0 : 1.0;
    const int count = f.SCIPgetNSols(scip);
    SCIP_Sol** sols = f.SCIPgetSols(scip);
    SCIP_Sol* chosen = best;
    for (int k = 0; k < count && sols != nullptr; ++k) {
        if (sols[k] == best) continue;
        const double objective = own_objective(library, problem, sols[k]);
        if (!std::isfinite(objective) || sense * objective >= sense * best_objective) continue;
        if (!holds(column_values(library, problem, sols[k]))) continue;
        chosen = sols[k];
        best_objective = objective;
    }
    if (chosen != best)
        ZB_LOG_TO(scip, info,
                  "The answer is the solution of SCIP that is best by the model's own objective (%.12g), not the one "
                  "SCIP ranks best by its epigraph columns.",
                  best_objective);
    return chosen;
}

}  // namespace

bool sc_zb_converter::read_sc_model_from_lp_model(const zb::lp::lp_model& model, const scip_library& library,
                                                  scip_problem& problem) const {
    const std::shared_ptr<zb::lp::lp_storage>& storage = model.get_storage();
    if (model.is_empty() || !storage) {
        ZB_LOG_TO(scip, error, "Unable to load LP model to SCIP wrapper: LP storage is empty.");
        return false;
    }
    Scip* scip = library.instance;
    if (scip == nullptr || library.functions == nullptr) {
        ZB_LOG_TO(scip, warning, "Unable to load LP model to SCIP wrapper: SCIP solver is not initialized.");
        return false;
    }
    const scip_function_owner& f = *library.functions;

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
    std::vector<SCIP_Var*>& vars = problem.vars;
    std::vector<SCIP_Cons*>& conss = problem.conss;
    vars.assign(n, nullptr);
    conss.assign(m, nullptr);
    bool result = true;

    const std::size_t objective_count = model.get_objective_vector().size();
    // Tiny and huge linear costs are scaled by the power of two of the rule
    // the solvers share before the library sees them: it takes costs within
    // its epsilon (1e-9) as zero, and its dual tolerance meets huge ones only
    // in absolute terms. A quadratic objective goes as it is.
    const double factor =
        model.get_objective_quad_count() != 0
            ? 1.0
            : std::ldexp(1.0, zb::math::objective_scale_exponent(model.get_objective_vector().get_data(),
                                                                 objective_count, c_library_dual_tolerance));
    problem.objective_factor = factor;
    if (factor != 1.0)
        ZB_LOG_TO(scip, info,
                  "Objective scaled by %g before SCIP sees it; its values are reported in the model's units.", factor);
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
        code = f.SCIPcreateVarBasic(scip, &var, column.name.c_str(), lower, upper, model.get_objective_coef(j) * factor,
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
        if (semi_switch &&
            !add_semi_switch(column, model.get_lower_limit(j), model.get_upper_limit(j), var, library, problem))
            result = false;
    }

    const double offset = model.get_objective_offset() * factor;
    code = f.SCIPaddOrigObjoffset(scip, offset);
    if (code != c_scip_okay)
        ZB_LOG_TO(scip, warning, "Unable to set objective offset <%f>! (error code = %d)", offset, code);
    // Only with every column in place: a missing one has failed the load.
    if (result && model.get_objective_quad_count() != 0 && !add_quadratic_objective(model, library, problem))
        result = false;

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

bool sc_zb_converter::convert_to_lp_model(const scip_library& library, zb::lp::lp_model& model) const {
    Scip* scip = library.instance;
    if (scip == nullptr || library.functions == nullptr) {
        ZB_LOG_TO(scip, error, "Unable to convert SCIP model to LP: SCIP solver is not initialized.");
        return false;
    }
    const scip_function_owner& f = *library.functions;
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

bool sc_zb_converter::convert_to_lp_solution(const scip_library& library, const scip_problem& problem,
                                             zb::lp::lp_solution& solution, const point_judge& holds) const {
    Scip* scip = library.instance;
    if (scip == nullptr || library.functions == nullptr) {
        ZB_LOG_TO(scip, warning, "Unable to load LP model to SCIP wrapper: SCIP solver is not initialized.");
        return false;
    }
    const scip_function_owner& f = *library.functions;
    if (!holds_problem(f, scip)) {
        ZB_LOG_TO(scip, warning, "No solution from SCIP solver: SCIP holds no problem.");
        return false;
    }
    const int n = f.SCIPgetNOrigVars(scip);
    if (n == 0) {
        ZB_LOG_TO(scip, warning, "Unable to load LP model to SCIP wrapper: SCIP variable count = 0");
        return false;
    }
    SCIP_Sol* best = best_by_own_objective(library, problem, holds);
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
    const std::vector<double> columns = column_values(library, problem, chosen);
    zb::math::vec_t<double> values(static_cast<unsigned long long>(columns.size()), 0.0);
    for (std::size_t i = 0; i < columns.size(); ++i) values.set(static_cast<unsigned long long>(i), columns[i]);
    // With a quadratic objective, the point's own value, not the library's
    // c'x + sum t_k.
    const double objective = problem.objective_terms.empty()
                                 ? f.SCIPgetSolOrigObj(scip, chosen) / problem.objective_factor
                                 : own_objective(library, problem, chosen);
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

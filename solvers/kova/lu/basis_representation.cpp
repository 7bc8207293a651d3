/*
 * Keeps the simplex basis as a heading, which names the variable at each basis position, together
 * with the factors that solve systems with its matrix. init chooses a starting heading and
 * factorises it; update then replaces one variable at a time and either extends the factors by the
 * configured rule or factorises again. ftran solves with the matrix and btran with its transpose.
 * They share the state update_count: -1 forces a factorisation, 0 means the LU alone describes the
 * heading, and a positive count means the stored updates must be applied as well. While
 * factorization_failed is set, the solves refuse to run.
 */
#include "solvers/kova/lu/basis_representation.h"

#include <algorithm>
#include <vector>
#include <cmath>
#include <limits>

#include "core/services/log.h"
#include "model/lp_storage.h"
#include "solvers/kova/model/dual_model.h"
#include "solvers/kova/model/kova_param.h"
#include "solvers/kova/model/engine_log.h"
#include "solvers/kova/model/var_types.h"
#include "solvers/kova/model/vec_access.h"

namespace zb::kova {

namespace {

// Changes only the ASCII letters A to Z, so matching a parameter value does not depend on the
// locale.
std::string lowered(const std::string& text) {
    std::string out = text;
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

// An unknown name falls back to product_form without a message here. init logs the configured text
// beside the name of the rule in use, which is where a misspelt value shows.
update_basis_type get_update_basis_type(const std::string& text) {
    const std::string name = lowered(text);
    if (name == "product_form" || name == "pf") return update_basis_type::product_form;
    if (name == "middle_product_form" || name == "mpf") return update_basis_type::middle_product_form;
    if (name == "alternative_product_form" || name == "apf") return update_basis_type::alternative_product_form;
    if (name == "forrest_tomlin" || name == "ft" || name == "fts") return update_basis_type::forrest_tomlin;
    return update_basis_type::product_form;
}

// An unknown name means no crash, so the solve starts from the all-slack basis.
initial_basis_rule get_initial_basis_rule(const std::string& text) {
    const std::string name = lowered(text);
    if (name == "none") return initial_basis_rule::none;
    if (name == "bixby") return initial_basis_rule::bixby;
    if (name == "triangular" || name == "triang") return initial_basis_rule::triangular;
    if (name == "maros") return initial_basis_rule::maros;
    return initial_basis_rule::none;
}

const char* get_update_basis_type_name(update_basis_type type) {
    switch (type) {
        case update_basis_type::middle_product_form:
            return "middle_product_form";
        case update_basis_type::alternative_product_form:
            return "alternative_product_form";
        case update_basis_type::forrest_tomlin:
            return "forrest_tomlin";
        default:
            return "product_form";
    }
}

zb::u64 BasisRepresentation::row_count() const { return model ? model->get_rows() : 0; }

zb::u64 BasisRepresentation::structural_count() const { return model ? model->get_cols() : 0; }

// Reads the parameters, builds the starting heading and factorises it. It returns nothing: whether
// the factorisation worked is left in factorization_failed, which makes the later solves return
// false. With a null model the parameters are taken over, but the model, heading and factors stay
// as they were.
void BasisRepresentation::init(std::shared_ptr<dual_model>& a_model, std::shared_ptr<variables_info>& a_variables,
                               bool only_zero_cost_columns) {
    refactor_period = kova_param::get_uint(kova_param::basis_refactor_period);
    const std::string initial_text = kova_param::get_string(kova_param::initial_basis_rule);
    const std::string update_text = kova_param::get_string(kova_param::update_basis_rule);
    initial_rule = get_initial_basis_rule(initial_text);
    update_type = get_update_basis_type(update_text);
    const bool use_scaling = kova_param::get_bool(kova_param::use_scaling);
    const u64 period = refactor_period;
    ZB_LOG_TO(kova, info, "Basis refactoring period = %zd; initial basis rule = <%s>; update basis rule = <%s>(%s)", period,
                    initial_text, update_text, get_update_basis_type_name(update_type));

    if (!a_model) {
        ZB_LOG_TO(kova, error, "Input LP model is empty!");
        return;
    }
    model = a_model;
    lu.init_param();
    variables = a_variables;

    const u64 m = row_count();
    const u64 n = structural_count();
    index_list heading;
    // The start is the all-slack basis, with variable n + i at position i. A crash only replaces
    // slacks that are fixed, so if there are none the heading stays as it is.
    heading.fill_range(m, n);

    crash_zero_cost_only = only_zero_cost_columns;
    if (initial_rule == initial_basis_rule::bixby || initial_rule == initial_basis_rule::triangular) {
        const u64 emptied = empty_fixed_logicals(heading);
        if (emptied == 0) {
            const int rule = static_cast<int>(initial_rule);
            ZB_LOG_TO(kova, warning,
                            "Crash is set to (%d) but there is no equality rows to remove from initial all slack basis. "
                            "Starting from there.",
                            rule);
        } else {
            ZB_LOG_TO(kova, info, "Trying to remove %zd fixed variables from the initial basis.", emptied);
            if (initial_rule == initial_basis_rule::triangular) {
                complete_triangular_basis(heading, only_zero_cost_columns, 1000.0, 0.001);
            } else if (use_scaling) {
                const u64 candidates = heading.size();
                kova_log_as(zb::logs::level_type::error, "complete_bixby_basis",
                            "complete_bixby_basis is not implemented. Candidates size = %zd", candidates);
            } else {
                ZB_LOG_TO(kova, warning,
                                "Bixby initial basis algorithm requires the problem to be scaled. Skipping Bixby's algorithm.");
            }
        }
    } else if (initial_rule == initial_basis_rule::maros) {
        const int flag = only_zero_cost_columns ? 1 : 0;
        kova_log_as(zb::logs::level_type::error, "complete_maros_basis",
                    "complete_maros_basis() is not implemented: only_allow_zero_cost_column = %d", flag);
    }
    // Positions that the crash emptied but did not fill get the slack of their own row back. With
    // n = 5, an empty position 2 takes variable 7. The heading must be complete here, as
    // empty_position is no variable the matrix could be built from.
    for (u64 i = 0; i < m; ++i)
        if (heading[i] == empty_position) heading[i] = n + i;

    basis_heading = heading;
    // A new start always factorises, whatever the previous solve left.
    rank_one_etas.clear();
    update_count = -1;
    factorization_failed = false;
    refactorization();
}

// Measures how accurately the current factors solve. The right-hand side is the sum of the basis
// columns, so the exact solution is all ones and the largest distance from 1 is the error. Columns
// (2, 1) and (0, 4) give the right-hand side (2, 5); a computed (1, 0.99) reports about 0.01.
// Infinity means that the heading does not have one variable per row or that ftran refused.
double BasisRepresentation::solve_error_of_ones() const {
    const u64 m = row_count();
    const u64 n = structural_count();
    if (basis_heading.size() != m) return std::numeric_limits<double>::infinity();
    std::vector<double> sums(m, 0.0);
    const auto& columns = model->get_constraint_matrix().get_columns();
    for (const u64 j : basis_heading) {
        if (j < n) {
            for (const auto& cell : columns[j].cells) sums[cell.row] = sums[cell.row] + cell.value;
        } else if (j < n + m) {
            sums[j - n] = sums[j - n] + 1.0;
        }
    }
    vec_type x(m, 0.0);
    for (u64 k = 0; k < m; ++k) x.set(k, sums[k]);
    if (!ftran(x)) return std::numeric_limits<double>::infinity();
    double error = 0.0;
    for (u64 k = 0; k < m; ++k) {
        const double e = std::fabs(x.get(k) - 1.0);
        if (!(e <= error)) error = e;  // a NaN is kept too
    }
    return error;
}

// Marks the positions whose variable has the status fixed_value and returns how many there were.
// Such a slack has no room to move, so the crash tries to put another column in its place. Without
// variable information nothing is emptied.
zb::u64 BasisRepresentation::empty_fixed_logicals(index_list& heading) const {
    u64 emptied = 0;
    for (u64 i = 0; i < heading.size(); ++i) {
        if (variables && heading[i] < variables->size() &&
            variables->statuses[heading[i]] == variable_status::fixed_value) {
            heading[i] = empty_position;
            ++emptied;
        }
    }
    return emptied;
}

// Repeats the triangular crash of init, this time with a growth limit. It returns false with the
// current basis untouched when the rule is not triangular or no slack is fixed. A false after that
// point means that the new heading is in place but could not be factorised.
bool BasisRepresentation::start_from_bounded_crash(double growth_limit) {
    if (initial_rule != initial_basis_rule::triangular) return false;
    const u64 m = row_count();
    const u64 n = structural_count();
    index_list heading;
    heading.fill_range(m, n);
    if (empty_fixed_logicals(heading) == 0) return false;
    complete_triangular_basis(heading, crash_zero_cost_only, 1000.0, 0.001, growth_limit);
    for (u64 i = 0; i < m; ++i)
        if (heading[i] == empty_position) heading[i] = n + i;
    // The heading is replaced only now, once it is complete; until here the work was done on a
    // local copy.
    basis_heading = heading;
    rank_one_etas.clear();
    factorization_failed = false;
    return force_refactorization();
}

// Falls back to the basis of slacks alone. Its matrix is the identity, so no pivot can be missing,
// which makes it the start to take when another basis cannot be factorised.
bool BasisRepresentation::start_from_logical_basis() {
    const u64 m = row_count();
    const u64 n = structural_count();
    basis_heading.fill_range(m, n);
    rank_one_etas.clear();
    factorization_failed = false;
    return force_refactorization();
}

// A count of -1 gets past the early return in refactorization, which takes 0 to mean that the
// factors already match the heading. It must be called after a change to basis_heading that the
// factors do not follow.
bool BasisRepresentation::force_refactorization() {
    update_count = -1;
    return refactorization();
}

// Factorises the matrix of the current heading and drops the updates collected since the last
// time. It returns true at once when nothing changed since a successful factorisation. The count
// ends at 0 even after a singular basis, so the count alone does not prove that factors exist;
// factorization_failed has to be read with it.
bool BasisRepresentation::refactorization() {
    // After a failed factorisation the count reads 0 but no factors of the
    // heading exist: factorise again rather than report fresh factors.
    if (update_count == 0 && !factorization_failed) return true;
    // The basis matrix is built in place in the model's slot (the
    // factorisation takes its one copy from there); assigning the slot to
    // itself only resets its orders.
    if (!get_basis_matrix(model->basis_matrix)) return false;
    model->basis_matrix.assign_matrix(model->basis_matrix);
    const bool ok = lu.initialize(model);
    factorization_failed = !ok;
    // The diagnostics write out the whole basis matrix, so they run for the first singular basis
    // only and not again while the flag is set.
    if (!ok && !s_singular_dumped) {
        s_singular_dumped = true;
        run_singular_diagnostics();
    }
    // The stored updates describe changes relative to the previous factors. The new LU is made
    // from the heading that already contains them, so keeping them would apply each change twice.
    rank_one_etas.clear();
    if (!model->multi_basis) model->multi_basis = std::make_shared<zb::lp::multi_basis_t<double>>();
    model->multi_basis->init(row_count());
    bool result = ok;
    if (ok && update_type == update_basis_type::forrest_tomlin) result = build_fts_from_lu();
    update_count = 0;
    return result;
}

// Builds B so that its column p is the column of variable basis_heading[p]. With n = 5 and heading
// 2, 6, column 0 is the model's column 2 and column 1 has a single 1 in row 1. An empty model or
// heading leaves B cleared and returns false. When the model has a storage behind it, that must be
// filled too.
bool BasisRepresentation::get_basis_matrix(zb::math::sparse_matrix_t<double>& B) const {
    bool ready = model && !model->get_objective_vector().is_empty() &&
                 model->get_constraint_matrix().get_cell_count() != 0 && model->get_rows() > 0 &&
                 model->get_cols() > 0;
    if (ready && model->get_storage()) {
        const zb::lp::lp_storage& storage = *model->get_storage();
        ready = !storage.get_objective().empty() && storage.get_row_count() > 0 && storage.get_col_count() > 0 &&
                storage.get_cell_count() > 0;
    }
    if (!ready) {
        ZB_LOG_TO(kova, error, "LP model not initialized");
        B.clear();
        return false;
    }
    const u64 m = row_count();
    const u64 n = structural_count();
    if (basis_heading.empty()) {
        B.clear();
        return false;
    }
    if (B.get_rows() == m && B.get_cols() == m) {
        // Same shape as last time: empty the blocks but keep their memory.
        B.clear();
        B.set_default_zero_count_threshold();
        B.set_initial_cell_count(basis_heading.size());
    } else {
        B.init(m, m, basis_heading.size());
    }
    const auto& columns = model->get_constraint_matrix().get_columns();
    for (u64 p = 0; p < basis_heading.size(); ++p) {
        const u64 j = basis_heading[p];
        if (j < n) {
            for (const auto& cell : columns[j].cells)
                if (!is_zero_value(cell.value)) B.load_cell(cell.row, p, cell.value);
        } else if (j < n + m) {
            B.load_cell(j - n, p, 1.0);
        }
    }
    // The columns were filled in order: no relaying of their blocks.
    B.rebuild_mesh_from_column_data(false);
    return true;
}

// Writes the column of variable j as a dense vector over the rows, a unit vector for a slack. The
// assign to zero matters because callers pass a scratch vector that still holds the previous
// column.
void BasisRepresentation::load_column(u64 j, vec_type& out) const {
    const u64 m = row_count();
    const u64 n = structural_count();
    out.assign(m, 0.0);
    double* values = raw_data(out);
    if (j < n) {
        for (const auto& cell : model->get_constraint_matrix().get_columns()[j].cells) values[cell.row] = cell.value;
    } else if (j < n + m) {
        values[j - n] = 1.0;
    }
}

// Puts `entering` at `position` and brings the factors in line. alpha must be the entering column
// already solved with the basis before the swap: the product form takes its pivot from it, the
// middle product form uses only its length, and Forrest-Tomlin does not read it. True means that
// the factors match the new heading, by an update or by a fresh factorisation.
bool BasisRepresentation::update(u64 entering, u64 position, const vec_type& alpha) {
    if (!model) return false;
    if (position >= basis_heading.size()) {
        ZB_LOG_TO(kova, error, "Basis update position %zd is outside the basis (%zd positions).", position,
                        static_cast<u64>(basis_heading.size()));
        return false;
    }
    // The heading changes first, so that each fallback below factorises the new basis and not the
    // old one.
    basis_heading[position] = entering;
    // With a period of 100, the first 100 swaps after a factorisation are updates and the next one
    // factorises. This limits both the work per solve and the build-up of rounding errors.
    if (update_count >= static_cast<std::int64_t>(refactor_period)) return force_refactorization();

    switch (update_type) {
        case update_basis_type::product_form: {
            // A pivot too small to invert leaves no eta that could keep the
            // factors in step with the heading: refactorise instead.
            if (position >= alpha.size()) return force_refactorization();
            const double pivot = alpha.get(position);
            if (is_zero_value(pivot)) return force_refactorization();
            // The eta column undoes the swap in one sweep. For alpha = (2, 4) and position 1 the
            // pivot is 4, and the eta becomes (-0.5, 0.25): minus alpha over the pivot, with the
            // inverse of the pivot at the position itself.
            const double factor = -1.0 / pivot;
            m_column.assign(alpha.size(), 0.0);
            double* eta = raw_data(m_column);
            const double* values = alpha.get_data();
            for (u64 i = 0; i < alpha.size(); ++i) eta[i] = values[i] * factor;
            eta[position] = 1.0 / pivot;
            if (!model->multi_basis || !model->multi_basis->add_iteration(position, m_column))
                return force_refactorization();
            ++update_count;
            return true;
        }
        case update_basis_type::middle_product_form: {
            // The entering column is taken through L and the earlier rank-one factors but not
            // through U, because the new factor is inserted between them and U.
            load_column(entering, m_column);
            lu.ftran_for_lower(m_column);
            for (const auto& factor : rank_one_etas) factor.ftran(m_column);
            // The replaced basis position sits in column col_inv(position) of U.
            const u64 u_col = lu.factor_position_of_column(position);
            if (u_col < lu.dimension()) {
                double* w = raw_data(m_column);
                // Subtracting the old column of U leaves the change that the swap makes at this
                // point of the product. Rows up to u_col are the part of the column that belongs
                // to U.
                for (const auto& cell : lu.factor_data.column_cells(u_col))
                    if (cell.row <= u_col) w[cell.row] = w[cell.row] - cell.value;
            }
            // This gives the row part of the factor: the unit vector of the replaced position
            // solved with the transpose of U. Together with the column above it forms a rank-one
            // change of the identity.
            m_row.assign(alpha.size(), 0.0);
            if (position < m_row.size()) m_row.set(position, 1.0);
            lu.btran_for_upper(m_row);
            // New factors go to the end, and the solves rely on that order: ftran runs from oldest
            // to newest, btran from newest to oldest.
            rank_one_etas.emplace_back(m_column, m_row);
            ++update_count;
            // A singular factor cannot be solved with: refactorise instead.
            if (rank_one_etas.back().is_singular()) return force_refactorization();
            return true;
        }
        case update_basis_type::alternative_product_form:
            ZB_LOG_TO(kova, error, "alternative_product_form update type not implemented");
            return false;
        case update_basis_type::forrest_tomlin: {
            load_column(entering, m_column);
            if (fts.update(position, m_column) != fts_basis::status_updated) return force_refactorization();
            // Checks the update just made. The entering column is now column `position` of the
            // basis, so solving with it must give the unit vector of that position. After 1 is
            // subtracted there, each entry should be near zero; more than 1e-9 anywhere leads to a
            // factorisation.
            if (!fts.ftran(m_column)) return force_refactorization();
            double* w = raw_data(m_column);
            if (position < m_column.size()) w[position] = w[position] - 1.0;
            double largest = 0.0;
            for (u64 i = 0; i < m_column.size(); ++i) largest = std::max(largest, std::fabs(w[i]));
            if (largest > 1e-9) return force_refactorization();
            ++update_count;
            return true;
        }
    }
    const int type = static_cast<int>(update_type);
    ZB_LOG_TO(kova, error, "Unknown update type (%d)", type);
    return false;
}

// For swaps where no update of the factors is to be tried. A position outside the heading leaves
// the heading unchanged, and the basis is then factorised as it stands.
bool BasisRepresentation::update_with_force_refactorization(u64 entering, u64 position) {
    if (position < basis_heading.size()) basis_heading[position] = entering;
    return force_refactorization();
}

// Solves with the basis matrix in place: x enters as the right-hand side, indexed by row, and
// leaves as the solution, indexed by basis position. The stored updates have to be applied in the
// order in which they were made.
bool BasisRepresentation::ftran(vec_type& x) const {
    if (factorization_failed) return false;
    // Right after a factorisation there is nothing to add to the LU, whatever the update rule.
    if (update_count == 0) return lu.ftran(x);
    switch (update_type) {
        case update_basis_type::product_form: {
            if (!lu.ftran(x)) return false;
            if (!model || !model->multi_basis) return true;
            const auto& history = *model->multi_basis;
            double* values = raw_data(x);
            for (u64 k = 0; k < history.get_count(); ++k) {
                const auto& eta = history.get_iteration(k);
                const u64 r = eta.get_position();
                // The old entry at r drives the whole sweep, so it is saved before the loop
                // changes it. With eta (-0.5, 0.25) at r = 1 and x = (3, 8), a is 8 and x becomes
                // (3 - 4, 2) = (-1, 2).
                const double a = values[r];
                // A zero here means the entering column has no share in the solution, so the eta
                // would change nothing. Storing an exact 0.0 also keeps rounding dust from
                // spreading through later etas.
                if (is_zero_value(a)) {
                    values[r] = 0.0;
                    continue;
                }
                // Every index appears once: the entry at r is overwritten
                // after the sweep with its own value (eta_r times the old x_r).
                const auto* entries = eta.entries();
                const u64 count = eta.get_entry_count();
                for (u64 t = 0; t < count; ++t) {
                    const u64 index = entries[t].row;
                    values[index] = values[index] + entries[t].value * a;
                }
                const u64 place = eta.get_position_entry();
                if (place < count) values[r] = entries[place].value * a;
            }
            return true;
        }
        case update_basis_type::middle_product_form:
            // The basis is L, then the rank-one factors, then U, and the solve takes them from
            // left to right.
            lu.ftran_for_lower(x);
            for (const auto& factor : rank_one_etas)
                if (!factor.ftran(x)) return false;
            return lu.ftran_for_upper(x);
        case update_basis_type::alternative_product_form:
            ZB_LOG_TO(kova, error, "alternative_product_form update type not implemented");
            return false;
        case update_basis_type::forrest_tomlin:
            return fts.ftran(x);
    }
    const int type = static_cast<int>(update_type);
    ZB_LOG_TO(kova, error, "Unknown update type (%d)", type);
    return false;
}

namespace {

// Compares with exactly 0.0 and not with a tolerance, so that code which walks the index list
// misses no entry still present in the vector.
void collect_nonzero_indices(const zb::math::vec_t<double>& v, zb::zb_vector<unsigned long long>& out) {
    out.clear();
    for (unsigned long long r = 0; r < v.size(); ++r)
        if (v.get(r) != 0.0) out.push_back(r);
}

}  // namespace

// Only the fresh LU makes use of the index list `in`. Once updates exist, the dense ftran runs and
// its result is scanned, so `out` is filled on either path, at the cost of a pass over the whole
// vector.
bool BasisRepresentation::ftran_sparse(vec_type& x, const index_list& in, index_list& out) const {
    if (factorization_failed) return false;
    if (update_count == 0) return lu.ftran_sparse(x, in, out);
    if (!ftran(x)) return false;
    collect_nonzero_indices(x, out);
    return true;
}

// Works as ftran_sparse does, for the transposed system.
bool BasisRepresentation::btran_sparse(vec_type& y, const index_list& in, index_list& out) const {
    if (factorization_failed) return false;
    if (update_count == 0) return lu.btran_sparse(y, in, out);
    if (!btran(y)) return false;
    collect_nonzero_indices(y, out);
    return true;
}

// Solves with the transposed basis matrix in place: y enters indexed by basis position and leaves
// indexed by row. Transposing reverses the product, so the updates run from newest to oldest and,
// for the product form, before the LU.
bool BasisRepresentation::btran(vec_type& y) const {
    if (factorization_failed) return false;
    if (update_count == 0) return lu.btran(y);
    switch (update_type) {
        case update_basis_type::product_form: {
            if (model && model->multi_basis) {
                const auto& history = *model->multi_basis;
                double* values = raw_data(y);
                for (u64 k = history.get_count(); k-- > 0;) {
                    const auto& eta = history.get_iteration(k);
                    const auto* entries = eta.entries();
                    // A transposed eta changes one entry only, the one at its position, which
                    // becomes the dot product of eta and y. With eta (-0.5, 0.25) at position 1
                    // and y = (4, 2) the sum is -1.5, and y becomes (4, -1.5). The old entry takes
                    // part in the sum, so it is overwritten after the loop.
                    double sum = 0.0;
                    for (u64 t = 0; t < eta.get_entry_count(); ++t)
                        sum = sum + entries[t].value * values[entries[t].row];
                    values[eta.get_position()] = sum;
                }
            }
            return lu.btran(y);
        }
        case update_basis_type::middle_product_form:
            // The mirror image of ftran: U first, then the rank-one factors from the newest back,
            // then L.
            if (!lu.btran_for_upper(y)) return false;
            for (u64 k = rank_one_etas.size(); k-- > 0;)
                if (!rank_one_etas[k].btran(y)) return false;
            lu.btran_for_lower(y);
            return true;
        case update_basis_type::alternative_product_form:
            ZB_LOG_TO(kova, error, "alternative_product_form update type not implemented");
            return false;
        case update_basis_type::forrest_tomlin:
            return fts.btran(y);
    }
    const int type = static_cast<int>(update_type);
    ZB_LOG_TO(kova, error, "Unknown update type (%d)", type);
    return false;
}

// Makes a singular basis regular by replacing each column the LU could not pivot with the slack of
// a row left without a pivot. It uses the lists of the failed factorisation, so it must run before
// any other one. On return removed[k] is the variable that gave way to added[k]; after a false
// they list the swaps made up to then.
bool BasisRepresentation::repair_singular_basis(index_list& removed, index_list& added) {
    removed.clear();
    added.clear();
    const auto& columns = lu.factor_data.unpivoted_cols;
    const auto& rows = lu.factor_data.unpivoted_rows;
    // Empty lists mean there is nothing to repair, and lists of different length cannot be paired.
    if (columns.empty() || columns.size() != rows.size()) return false;
    const u64 m = row_count();
    const u64 n = structural_count();
    for (u64 k = 0; k < columns.size(); ++k) {
        const u64 p = columns[k];
        const u64 r = rows[k];
        if (p >= basis_heading.size() || r >= m) return false;
        // With n = 5, an unpivoted column at position 3 and an unpivoted row 2, variable 7 takes
        // position 3.
        const u64 s = n + r;
        const auto found = std::find(basis_heading.begin(), basis_heading.end(), s);
        // Entering a slack that is already basic would put two equal columns into the matrix,
        // which would be singular again.
        if (found != basis_heading.end()) {
            const u64 q = static_cast<u64>(found - basis_heading.begin());
            ZB_LOG_TO(kova, warning,
                            "Singular-basis repair: slack var %zd (row %zd) already basic at pos %zd; cannot repair safely.",
                            s, r, q);
            return false;
        }
        removed.push_back(basis_heading[p]);
        added.push_back(s);
        basis_heading[p] = s;
    }
    if (force_refactorization()) return true;
    // `columns` refers to the LU's own list, which the factorisation just tried may have
    // rewritten, so the count comes from `added`.
    const u64 substituted = added.size();
    ZB_LOG_TO(kova, error, "Singular-basis repair: re-factorization still singular after substituting %zd logical column(s).",
                    substituted);
    return false;
}

// Bounds the condition number by the largest row sum of |B| times an upper bound on the same norm
// of the inverse. The second factor comes from the LU alone, which describes the current basis
// only while no update has been made; otherwise the answer is infinity.
double BasisRepresentation::compute_upper_bound_condition_number() const {
    if (update_count != 0) {
        const long long updates = update_count;
        ZB_LOG_TO(kova, error, "Basis should be refactorized! (updates = %zd)", updates);
        return std::numeric_limits<double>::infinity();
    }
    const u64 m = row_count();
    const u64 n = structural_count();
    double norm = 0.0;
    if (m > 0 && !basis_heading.empty()) {
        // Row sums of |B| accumulated position by position, as a row-wise
        // sweep over the positions would add them.
        m_row.assign(m, 0.0);
        // m_row is scratch space shared with update, which fills it again before use, so nothing
        // may be expected to survive in it between calls.
        double* sums = raw_data(m_row);
        const auto& columns = model->get_constraint_matrix().get_columns();
        for (const u64 j : basis_heading) {
            if (j < n) {
                for (const auto& cell : columns[j].cells) sums[cell.row] = sums[cell.row] + std::fabs(cell.value);
            } else if (j < n + m) {
                sums[j - n] = sums[j - n] + 1.0;
            }
        }
        // For a basis with rows (2, -3) and (0, 4) the sums are 5 and 4, so the norm is 5.
        for (u64 i = 0; i < m; ++i) norm = std::max(norm, sums[i]);
    }
    // An empty basis, or one whose entries are all zero, reports 0 without asking the LU for a
    // bound on the inverse.
    if (is_zero_value(norm)) return 0.0;
    return norm * lu.compute_upper_bound_inverse_infinity_norm();
}

}  // namespace zb::kova

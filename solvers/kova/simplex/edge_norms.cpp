/*
 * Supplies the weights that primal and dual simplex pricing use, and keeps them current from pivot
 * to pivot. Initialization marks the weights stale, and the first reader of a kind computes it.
 * After that, update_before_basis_pivot carries them over each exchange and must run while the
 * basis still holds the old factors. test_precision swaps one updated weight for its exact value
 * and, on too much drift, marks the steepest-edge set stale and tells the listeners. Exact
 * steepest-edge weights are computed only while the basis has an update count of zero, so a stale
 * set calls for a refactorization first.
 */
#include "solvers/kova/simplex/edge_norms.h"

#include <algorithm>
#include <cmath>

#include "core/services/log.h"
#include "solvers/kova/lu/basis_representation.h"
#include "solvers/kova/model/dual_model.h"
#include "solvers/kova/model/kova_param.h"
#include "solvers/kova/model/var_types.h"

namespace zb::kova {

// Folds ASCII letters only, so the locale plays no part; an unknown word is not reported.
pricing_rule get_pricing_rule(const std::string& text) {
    std::string lowered = text;
    for (char& c : lowered)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lowered == "dantzig") return pricing_rule::dantzig;
    if (lowered == "devex") return pricing_rule::devex;
    return pricing_rule::steepest_edge;
}

namespace {

double sum_of_squares(const zb::math::vec_t<double>& v) {
    double sum = 0.0;
    const double* data = v.get_data();
    for (unsigned long long i = 0; i < v.size(); ++i) sum = sum + data[i] * data[i];
    return sum;
}

// Every index of v, ascending: the fallback of a sparse solve.
void collect_all(const zb::math::vec_t<double>& v, zb::zb_vector<unsigned long long>& out) {
    out.clear();
    for (unsigned long long i = 0; i < v.size(); ++i) out.push_back(i);
}

// A null basis counts as not fresh, so the exact computations stop before they use the pointer.
bool is_fresh(const BasisRepresentation* basis) { return basis != nullptr && basis->update_count == 0; }

}  // namespace

// ---- primal

bool primal_edge_norms::initialize(std::shared_ptr<dual_model>& working_model, std::shared_ptr<variables_info>& variables,
                                   BasisRepresentation* basis_representation) {
    // Stored before the check: a failed call leaves the model empty and the other fields as they
    // were.
    model = working_model;
    if (!model) {
        ZB_LOG_TO(kova, error, "Primal edge norms: work model is empty");
        return false;
    }
    recompute_threshold = kova_param::get_double(kova_param::recomp_edges_norm_threshold);
    init_devex_with_column_norms = kova_param::get_bool(kova_param::init_devex_col_norms);
    devex_reset_period = kova_param::get_uint(kova_param::devex_weight_reset_period);
    info = variables;
    basis = basis_representation;
    variable_count = model->get_cols() + model->get_rows();
    edge_squared_norms.resize(variable_count, 0.0);
    column_norms.resize(variable_count, 0.0);
    devex_weights.resize(variable_count, 0.0);
    // Listeners of an earlier initialization are dropped, so they have to register after this
    // call.
    callbacks.clear();
    column_norms_invalid = true;
    edge_norms_invalid = true;
    devex_reset_pending = true;
    devex_update_count = 0;
    return true;
}

void primal_edge_norms::add_callback(const std::function<void()>& callback) { callbacks.push_back(callback); }

void primal_edge_norms::notify_callbacks() {
    for (const std::function<void()>& callback : callbacks) callback();
}

// Only steepest edge asks for this, because devex weights and column norms are built without
// solving with the basis.
bool primal_edge_norms::needs_basis_refactorization() const {
    return rule == pricing_rule::steepest_edge && edge_norms_invalid;
}

// A logical variable's column is the unit vector of its row, so the product is one entry of w:
// with n = 5, j = 7 reads w[2].
double primal_edge_norms::column_dot(u64 j, const vec_type& w) const {
    const u64 n = model->get_cols();
    if (j >= n) return w.get(j - n);
    double sum = 0.0;
    for (const auto& cell : model->get_constraint_matrix().get_columns()[j].cells)
        sum = sum + cell.value * w.get(cell.row);
    return sum;
}

// Solves B d = a_j for each non-basic j, which makes this far dearer than an update. On a basis
// that is not fresh it returns false and leaves the weights and the stale flag untouched.
bool primal_edge_norms::compute_edge_squared_norms() {
    if (!is_fresh(basis)) {
        ZB_LOG_TO(kova, error, "Basis should be refactorized!");
        return false;
    }
    const u64 n = model->get_cols();
    const u64 m = model->get_rows();
    edge_squared_norms.fill_all_zeros();
    m_work.assign(m, 0.0);
    const auto& columns = model->get_constraint_matrix().get_columns();
    // Each column is solved as a sparse right-hand side; its squares are
    // summed over the result's possible non-zeros in index order, which adds
    // the same terms in the same order as a sum over the whole vector (the
    // other terms are +0).
    for (u64 j = 0; j < variable_count; ++j) {
        // Basic variables keep the zero written by the fill above.
        if (info->statuses[j] == variable_status::basic) continue;
        m_in.clear();
        if (j < n) {
            for (const auto& cell : columns[j].cells) {
                if (cell.row >= m) continue;
                m_work.set(cell.row, cell.value);
                m_in.push_back(cell.row);
            }
        } else {
            m_work.set(j - n, 1.0);
            m_in.push_back(j - n);
        }
        // The dense solve runs on the same vector, so it relies on a refused sparse solve leaving
        // the right-hand side in place.
        if (!basis->ftran_sparse(m_work, m_in, m_out)) {
            basis->ftran(m_work);
            collect_all(m_work, m_out);
        }
        double sum = 0.0;
        for (const u64 i : m_out) sum = sum + m_work.get(i) * m_work.get(i);
        // The 1 stands for the variable's own unit step: d = (2, 0, -1) gives 1 + 4 + 1 = 6.
        edge_squared_norms.set(j, 1.0 + sum);
        // Clearing just the listed entries restores the all-zero vector the next column needs,
        // without a pass over all m rows.
        for (const u64 i : m_out) m_work.set(i, 0.0);
        if (m_work.size() != m) m_work.assign(m, 0.0);
    }
    edge_norms_invalid = false;
    return true;
}

// The norms stay squared: a column with cells 3 and 4 gets 25.
void primal_edge_norms::compute_matrix_column_norms() {
    const u64 n = model->get_cols();
    const auto& columns = model->get_constraint_matrix().get_columns();
    column_norms.resize(variable_count, 0.0);
    for (u64 j = 0; j < variable_count; ++j) {
        if (j < n) {
            double sum = 0.0;
            for (const auto& cell : columns[j].cells) sum = sum + cell.value * cell.value;
            column_norms.set(j, sum);
        } else {
            column_norms.set(j, 1.0);
        }
    }
    column_norms_invalid = false;
}

// Column norms depend on the matrix alone, so pivots leave them valid and only initialize marks
// them stale.
const primal_edge_norms::vec_type& primal_edge_norms::get_matrix_column_norms() {
    if (column_norms_invalid) compute_matrix_column_norms();
    return column_norms;
}

const primal_edge_norms::vec_type& primal_edge_norms::get_edge_squared_norms() {
    if (edge_norms_invalid) compute_edge_squared_norms();
    return edge_squared_norms;
}

// Clearing the pending flag also lets update_before_basis_pivot maintain the devex weights again.
void primal_edge_norms::reset_devex_weights() {
    if (init_devex_with_column_norms)
        devex_weights.assign_from(get_matrix_column_norms());
    else
        devex_weights.assign(variable_count, 1.0);
    devex_update_count = 0;
    devex_reset_pending = false;
}

const primal_edge_norms::vec_type& primal_edge_norms::get_devex_weights() {
    if (devex_reset_pending) reset_devex_weights();
    return devex_weights;
}

// The result refers to a live member, so its values change with the next update, reset or
// recomputation.
const primal_edge_norms::vec_type& primal_edge_norms::squared_norms() {
    switch (rule) {
        case pricing_rule::devex: return get_devex_weights();
        case pricing_rule::dantzig: return get_matrix_column_norms();
        default: break;
    }
    if (edge_norms_invalid) compute_edge_squared_norms();
    return edge_squared_norms;
}

// The flag goes up before the listeners run, so one that asks already finds the weights stale.
void primal_edge_norms::set_recompute_edge_squared_norms() {
    edge_norms_invalid = true;
    notify_callbacks();
}

bool primal_edge_norms::update_before_basis_pivot(u64 leaving_row, u64 leaving, u64 entering,
                                                  const vec_type& alpha_r, const vec_type& alpha_q,
                                                  const index_list* row_nonzeros) {
    if (leaving == entering) {
        ZB_LOG_TO(kova, error, "Leaving and entering columns (%zd) don't have to match", static_cast<std::size_t>(entering));
        return false;
    }
    if (!edge_norms_invalid) {
        // One solve gives w = B^-T alpha_q, and a_j . w then equals (B^-1 a_j) . alpha_q, the
        // inner product the update needs, without a separate solve for each j.
        m_work.assign_from(alpha_q);
        basis->btran(m_work);
        const double pivot = alpha_q.get(leaving_row);
        // Checked before any weight is written, since the formulas below divide by the pivot.
        if (std::fabs(pivot) <= c_zero_tolerance) {
            ZB_LOG_TO(kova, error, "Pivot cannot be zero! Leaving row = %zd", static_cast<std::size_t>(leaving_row));
            return false;
        }
        // The leaving variable's new weight, read before the loop can overwrite the entering
        // entry. An entering weight of 8 with pivot 2 gives 2; with pivot 4 it gives 0.5, raised
        // to 1.
        const double e = std::max(1.0, edge_squared_norms.get(entering) / (pivot * pivot));
        const auto update_one = [&](u64 j) {
            const double a = alpha_r.get(j);
            const double f = column_dot(j, m_work);
            // With pivot 2, e = 2, a = 2, f = 3 and an old weight of 6, this gives 6 + 2 * (4 - 3)
            // = 8.
            double gamma = edge_squared_norms.get(j) + a * (a * e - 2.0 * f / pivot);
            const double ratio = a / pivot;
            // After the exchange, the pivot-row entry of column j is a / pivot, so the true weight
            // cannot be smaller than this. The floor catches round-off from the subtraction above.
            const double floor = 1.0 + ratio * ratio;
            if (floor > gamma) gamma = floor;
            edge_squared_norms.set(j, gamma);
        };
        // A variable whose pivot-row entry is zero keeps its weight (every
        // non-basic weight is at least 1), so only the listed ones change.
        if (row_nonzeros != nullptr) {
            for (u64 j : *row_nonzeros) update_one(j);
        } else {
            for (u64 j = 0; j < variable_count; ++j) update_one(j);
        }
        // Written after the loop, which may have changed this entry.
        edge_squared_norms.set(leaving, e);
    }
    if (!devex_reset_pending) {
        ++devex_update_count;
        // With a period of 100, the 101st update only requests a reset; the old weights stay until
        // get_devex_weights is next called.
        if (devex_update_count > devex_reset_period) {
            devex_reset_pending = true;
        } else {
            const double sum = sum_of_squares(alpha_q);
            const double norm = sum > 0.0 ? std::sqrt(sum) : 0.0;
            const double e = std::max(1.0, norm / std::fabs(alpha_q.get(leaving_row)));
            const auto update_one = [&](u64 j) {
                const double v = std::fabs(alpha_r.get(j)) * e;
                // A candidate can only raise a weight. For alpha_q = (3, 4) with pivot 4, e is 5 /
                // 4 = 1.25, so a = 2 proposes 2.5 squared, 6.25.
                if (v * v > devex_weights.get(j)) devex_weights.set(j, v * v);
            };
            if (row_nonzeros != nullptr) {
                for (u64 j : *row_nonzeros) update_one(j);
            } else {
                for (u64 j = 0; j < variable_count; ++j) update_one(j);
            }
            devex_weights.set(leaving, e);
        }
    }
    return true;
}

// The entering column is already solved, so its exact weight costs one sum. The result is false
// when the old weight was under a quarter of it: for an exact 8, 2 passes and 1.9 fails. Stale
// weights pass, as there is nothing to compare.
bool primal_edge_norms::test_precision(u64 entering, const vec_type& alpha_q) {
    if (edge_norms_invalid) return true;
    const double old = edge_squared_norms.get(entering);
    const double exact = 1.0 + sum_of_squares(alpha_q);
    edge_squared_norms.set(entering, exact);
    const double root = std::sqrt(exact);
    // Drift is relative and measured on the roots: exact 4 against old 1 gives 0.5. The exact
    // weight is at least 1, so the divisor is not zero.
    if (std::fabs((root - std::sqrt(old)) / root) > recompute_threshold) set_recompute_edge_squared_norms();
    return !(0.25 * exact > old);
}

// ---- dual

void dual_edge_norms::initialize(BasisRepresentation* basis_representation) {
    basis = basis_representation;
    // Without a basis there are no rows, and the loops over them do nothing.
    row_count = basis != nullptr ? basis->row_count() : 0;
    edge_squared_norms.resize(row_count, 0.0);
    callbacks.clear();
    edge_norms_invalid = true;
    m_floor_all_pending = false;
    m_floor_pending.clear();
    recompute_threshold = kova_param::get_double(kova_param::recomp_edges_norm_threshold);
}

void dual_edge_norms::add_callback(const std::function<void()>& callback) { callbacks.push_back(callback); }

void dual_edge_norms::notify_callbacks() {
    for (const std::function<void()>& callback : callbacks) callback();
}

bool dual_edge_norms::needs_basis_refactorization() const {
    return rule == pricing_rule::steepest_edge && edge_norms_invalid;
}

// Row i of B^-1 comes from a transposed solve with the unit vector of i, one solve per row. An
// identity basis gives each row weight 1.
bool dual_edge_norms::compute_edge_squared_norms() {
    if (!is_fresh(basis)) {
        ZB_LOG_TO(kova, error, "Basis should be refactorized!");
        return false;
    }
    // Unit right-hand sides solved sparsely; squares summed over the
    // result's possible non-zeros in index order (the same sum as over the
    // whole vector, whose other terms are +0).
    m_work.assign(row_count, 0.0);
    for (u64 i = 0; i < row_count; ++i) {
        m_work.set(i, 1.0);
        m_in.assign(1, i);
        if (!basis->btran_sparse(m_work, m_in, m_out)) {
            basis->btran(m_work);
            collect_all(m_work, m_out);
        }
        double sum = 0.0;
        for (const u64 k : m_out) sum = sum + m_work.get(k) * m_work.get(k);
        edge_squared_norms.set(i, sum);
        for (const u64 k : m_out) m_work.set(k, 0.0);
        if (m_work.size() != row_count) m_work.assign(row_count, 0.0);
    }
    edge_norms_invalid = false;
    // Makes the next update visit each row even when it is given a column pattern, which also
    // covers the rows listed so far.
    m_floor_all_pending = true;
    m_floor_pending.clear();
    return true;
}

bool dual_edge_norms::update_before_basis_pivot(u64 leaving_row, const vec_type& alpha_q, const vec_type& rho_r,
                                                double lower, const index_list* column_nonzeros) {
    if (edge_norms_invalid) return false;
    // The solve turns rho_r, the leaving row of B^-1, into its inner products with all rows of
    // B^-1.
    m_work.assign_from(rho_r);
    basis->ftran(m_work);
    const double pivot = alpha_q.get(leaving_row);
    // Taken before the loop, which overwrites the leaving row's weight.
    const double f = edge_squared_norms.get(leaving_row) / (pivot * pivot);
    const auto update_one = [&](u64 i) {
        const double a = alpha_q.get(i);
        // With pivot 2, f = 2, a = 2, a work entry of 3 and an old weight of 5, this gives 5 + 2 *
        // (4 - 3) = 7.
        edge_squared_norms.set(i, std::max(lower, edge_squared_norms.get(i) + a * (a * f - 2.0 * m_work.get(i) / pivot)));
    };
    if (column_nonzeros == nullptr || m_floor_all_pending) {
        for (u64 i = 0; i < row_count; ++i) update_one(i);
    } else {
        for (u64 i : *column_nonzeros) update_one(i);
        // A zero entry of the column only brings its weight up to the bound.
        for (u64 i : m_floor_pending) edge_squared_norms.set(i, std::max(lower, edge_squared_norms.get(i)));
    }
    m_floor_all_pending = false;
    m_floor_pending.clear();
    // Replaces the loop's value with one that has not met the bound, so the row is queued for the
    // next update.
    edge_squared_norms.set(leaving_row, f);
    m_floor_pending.push_back(leaving_row);
    return true;
}

// Here exactly a quarter fails, unlike the primal test: for an exact 8 the old weight must exceed
// 2.
bool dual_edge_norms::test_precision(u64 leaving_row, const vec_type& rho_r) {
    if (edge_norms_invalid) return true;
    const double exact = sum_of_squares(rho_r);
    const double old = edge_squared_norms.get(leaving_row);
    const double root = std::sqrt(exact);
    if (std::fabs((root - std::sqrt(old)) / root) > recompute_threshold) set_recompute_edge_squared_norms();
    edge_squared_norms.set(leaving_row, exact);
    m_floor_pending.push_back(leaving_row);
    return old > 0.25 * exact;
}

dual_edge_norms::vec_type dual_edge_norms::squared_norms() {
    if (rule == pricing_rule::devex) return get_devex_weights();
    if (rule == pricing_rule::dantzig) return vec_type(row_count, 1.0);
    if (edge_norms_invalid) compute_edge_squared_norms();
    return edge_squared_norms;
}

dual_edge_norms::vec_type dual_edge_norms::get_edge_squared_norms() {
    if (edge_norms_invalid) compute_edge_squared_norms();
    return edge_squared_norms;
}

dual_edge_norms::vec_type dual_edge_norms::get_devex_weights() {
    ZB_LOG_TO(kova, error, "get_devex_weights not implemented for dual_edge_norms");
    return vec_type();
}

// Nothing is recomputed here; that waits for a reader or refresh, which leaves time to
// refactorize.
void dual_edge_norms::set_recompute_edge_squared_norms() {
    edge_norms_invalid = true;
    notify_callbacks();
}

void dual_edge_norms::refresh() {
    if (rule != pricing_rule::dantzig && rule != pricing_rule::devex && edge_norms_invalid)
        compute_edge_squared_norms();
}

// Reads the stored weight without a staleness check, which keeps it cheap inside row loops.
double dual_edge_norms::weight(u64 row) {
    if (rule == pricing_rule::dantzig || rule == pricing_rule::devex) return 1.0;
    return edge_squared_norms.get(row);
}

}  // namespace zb::kova

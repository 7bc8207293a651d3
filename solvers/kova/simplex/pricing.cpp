/*
 * Ranks the candidates for the next simplex pivot through a price vector that the primal and the
 * dual object each fill in their own way and hand to one shared choice. The initialize methods
 * must run first: they store pointers to the solver's parts, size the vector and hook recompute()
 * to change notices. From then on a choice rebuilds the vector if a recomputation is pending,
 * while recompute_at touches only the listed entries and leaves them alone as long as one is
 * pending. Prices may thus be stale between a notice and the next choice.
 */
#include "solvers/kova/simplex/pricing.h"

#include <algorithm>
#include <cmath>

#include "core/services/log.h"
#include "solvers/kova/lu/basis_representation.h"
#include "solvers/kova/lu/var_values.h"
#include "solvers/kova/model/kova_param.h"
#include "solvers/kova/model/var_types.h"
#include "solvers/kova/simplex/edge_norms.h"
#include "solvers/kova/simplex/reduced_costs.h"

namespace zb::kova {

// Sorts a copy, so that equal values become neighbours and the caller's list keeps its order.
bool are_elements_unique(const zb::zb_vector<unsigned long long>& list) {
    if (list.size() < 2) return true;
    // One buffer per thread: the check runs after every pivot and must not
    // allocate each time.
    thread_local zb::zb_vector<unsigned long long> sorted;
    sorted.assign(list.begin(), list.end());
    std::sort(sorted.begin(), sorted.end());
    return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

// ---- base

void base_price::add_callback(const std::function<void()>& callback) { callbacks.push_back(callback); }

void base_price::notify_callbacks() {
    for (const std::function<void()>& callback : callbacks) callback();
}

// The first pass finds the maximum, the second gathers the positive prices tied with it in rising
// index order, so the front is the lowest index. Prices 0, 4, 1, 4 give the ties 1 and 3.
zb::u64 base_price::choose_best() {
    const u64 count = prices.size();
    const double* p = prices.get_data();
    double best = -1.7976931348623157e308;
    bool any = false;
    // Only valid candidates have a price, and a valid candidate lies beyond
    // the feasibility tolerance: any positive price is a candidate, however
    // small its square over a large weight has become.
    for (u64 i = 0; i < count; ++i) {
        if (p[i] > 0.0) any = true;
        if (p[i] > best) best = p[i];
    }
    if (!any) return c_no_index;
    m_ties.clear();
    for (u64 i = 0; i < count; ++i)
        if (p[i] > 0.0 && is_zero_value(p[i] - best)) m_ties.push_back(i);
    // A finite maximum ties with itself, its difference being 0. An infinite one gives infinity
    // minus infinity, which is not a number, so the list is checked before an element is taken
    // from it.
    if (m_ties.empty()) return c_no_index;
    if (use_random) return m_ties[random.pick_vector_index(m_ties.size())];
    return m_ties.front();
}

// ---- primal

void primal_prices::initialize(std::shared_ptr<variables_info>& variables, reduced_costs& reduced,
                               primal_edge_norms& edge_norms) {
    use_random = kova_param::get_bool(kova_param::use_random_generator);
    info = variables;
    costs = &reduced;
    norms = &edge_norms;
    prices.assign(norms->variable_count, 0.0);
    // The callbacks hold a raw pointer to this object, which must therefore stay at its address
    // for as long as the costs or the norms can call them.
    costs->add_callback([this]() { recompute(); });
    norms->add_callback([this]() { recompute(); });
    random.set_seed(kova_param::get_uint(kova_param::simplex_random_seed));
    recompute_pending = true;
}

zb::u64 primal_prices::get_best_entering_column() {
    if (recompute_pending) recompute_prices();
    return choose_best();
}

void primal_prices::recompute_prices() {
    prices.fill_all_zeros();
    m_relevant.clear();
    const u64 count = std::min<u64>(prices.size(), info->is_relevant.size());
    for (u64 j = 0; j < count; ++j)
        if (info->is_relevant[j]) m_relevant.push_back(j);
    // Called directly, because recompute_at does nothing while the pending flag is still set.
    if (!m_relevant.empty()) update_entering_candidates(m_relevant);
    // Cleared last, so a notice raised while this pass reads the costs and norms does not force a
    // second full pass.
    recompute_pending = false;
}

void primal_prices::recompute_at(const index_list& columns) {
    if (!recompute_pending) update_entering_candidates(columns);
}

// Zeroes the listed prices first and then fills in the valid ones, so a column that stopped being
// a candidate loses its old price. m_valid runs parallel to the list: m_valid[k] belongs to
// columns[k], not to column k.
bool primal_prices::update_entering_candidates(const index_list& columns) {
    costs->is_valid_primal_entering_candidate(m_valid, columns);
    bool any = false;
    for (std::size_t k = 0; k < columns.size(); ++k) {
        prices.set(columns[k], 0.0);
        if (m_valid[k]) any = true;
    }
    if (!any) return true;
    const vec_type& d = costs->get_reduced_costs();
    const vec_type& w = norms->squared_norms();
    for (std::size_t k = 0; k < columns.size(); ++k) {
        if (!m_valid[k]) continue;
        const u64 j = columns[k];
        // A column without entries has weight 0 under some rules; it is
        // priced by its reduced cost alone rather than left out.
        const double weight = is_zero_value(w.get(j)) ? 1.0 : w.get(j);
        // The square drops the sign of the reduced cost: d = -3 with weight 4.5 gives 9 / 4.5 = 2.
        prices.set(j, d.get(j) * d.get(j) / weight);
    }
    return true;
}

// ---- dual

void dual_prices::initialize(BasisRepresentation& basis_representation, variable_values& variable_values_ref,
                             dual_edge_norms& edge_norms) {
    basis = &basis_representation;
    values = &variable_values_ref;
    norms = &edge_norms;
    use_random = kova_param::get_bool(kova_param::use_random_generator);
    infeasibility_tolerance = kova_param::get_double(kova_param::primal_feasib_tolerance);
    prior_norm = kova_param::get_bool(kova_param::dual_price_prior_norm);
    random.set_seed(kova_param::get_uint(kova_param::simplex_random_seed));
    prices.resize(norms->row_count, 0.0);
    norms->add_callback([this]() { recompute(); });
    recompute_pending = true;
    m_devex_reported = false;
}

zb::u64 dual_prices::get_best_leaving_row() {
    if (recompute_pending) recompute_prices();
    return choose_best();
}

// The violation is the larger of the two distances past a bound and is negative strictly inside
// them. With bounds 0 and 10, value 12 and weight 4 it is 2, priced 4 / 4 = 1, or 2 / 4 = 0.5 with
// prior_norm.
double dual_prices::price_of(u64 row) {
    const u64 j = basis->basis_heading[row];
    const variables_info& info = *values->info;
    const double x = values->get_value(j);
    const double v = std::max(x - info.upper_bounds[j], info.lower_bounds[j] - x);
    // Written as a negated comparison so that a violation that is not a number also gets price 0.
    if (!(v > infeasibility_tolerance)) return 0.0;
    double w = norms->weight(row);
    if (is_zero_value(w)) w = 1.0;
    return prior_norm ? v / w : v * v / w;
}

void dual_prices::recompute_prices() {
    if (norms->rule == pricing_rule::devex && !m_devex_reported) {
        // There are no dual devex weights: the rows are priced with unit weights.
        norms->get_devex_weights();
        m_devex_reported = true;
    }
    norms->refresh();
    const u64 rows = std::min<u64>(prices.size(), basis->basis_heading.size());
    for (u64 i = 0; i < rows; ++i) prices.set(i, price_of(i));
    recompute_pending = false;
}

bool dual_prices::recompute_at(const index_list& rows) {
    if (recompute_pending) return true;
    // Repeated rows are found with a stamp per row: no sorting, no allocation.
    if (m_stamps.size() < prices.size()) m_stamps.resize(prices.size(), 0);
    // A new stamp value outdates the marks of earlier calls without clearing them. For the list 4,
    // 7, 4 the third entry finds the current stamp on row 4 and the call fails.
    ++m_stamp;
    for (u64 i : rows) {
        if (i >= m_stamps.size()) return false;
        if (m_stamps[i] == m_stamp) {
            ZB_LOG_TO(kova, error, "All row indexes (size = %zd) should be unique!", rows.size());
            return false;
        }
        m_stamps[i] = m_stamp;
    }
    // Reached only once the whole list has passed, so a rejected list leaves the prices untouched.
    norms->refresh();
    for (u64 i : rows) prices.set(i, price_of(i));
    return true;
}

}  // namespace zb::kova

#pragma once
// Pricing of the simplex method: the entering column of the primal simplex
// (primal_prices) and the leaving row of the dual simplex (dual_prices).
//
// Each object keeps one price per candidate (a price is 0 or positive),
// recomputes the whole vector lazily after recompute() (the change callback
// it registers with the reduced costs or the edge norms), re-prices a given
// list after each pivot, and returns the candidate of largest price. Prices
// within 2^-51 of the largest are tied; ties go to a draw of the object's
// seeded generator, or to the lowest index.
//
//   primal: price_j = d_j^2 / w_j for a valid entering candidate, else 0;
//   dual:   price_i = v_i^2 / w_i (v_i / w_i with prior_norm) for a basic
//           variable whose bound violation v_i exceeds the tolerance, else 0.
//
// A zero weight counts as 1, so a candidate is never dropped for it.

#include <functional>
#include <memory>

#include "core/base/basic_types.h"
#include "core/base/random.h"
#include "core/base/zb_vector.h"
#include "math/vec.h"

namespace zb::kova {

class variables_info;
class reduced_costs;
class primal_edge_norms;
class dual_edge_norms;
class BasisRepresentation;
class variable_values;

// True when no value occurs twice in the list.
bool are_elements_unique(const zb::zb_vector<unsigned long long>& list);

class base_price {
public:
    using vec_type = zb::math::vec_t<double>;
    using index_list = zb::zb_vector<unsigned long long>;

    base_price() = default;
    virtual ~base_price() = default;

    // Marks the whole price vector for recomputation before the next choice.
    void recompute() { recompute_pending = true; }
    void add_callback(const std::function<void()>& callback);
    void notify_callbacks();

    vec_type prices;
    bool recompute_pending = true;
    bool use_random = true;
    zb::random_generator random;
    zb::zb_vector<std::function<void()>> callbacks;

protected:
    // The index of the largest price (ties as described above), or the
    // all-ones index when every price counts as zero.
    u64 choose_best();

    index_list m_ties;
};

class primal_prices : public base_price {
public:
    void initialize(std::shared_ptr<variables_info>& info, reduced_costs& costs, primal_edge_norms& norms);
    u64 get_best_entering_column();
    void recompute_prices();
    // Re-prices the listed columns unless a full recomputation is pending.
    void recompute_at(const index_list& columns);
    bool update_entering_candidates(const index_list& columns);

    std::shared_ptr<variables_info> info;
    reduced_costs* costs = nullptr;
    primal_edge_norms* norms = nullptr;

private:
    index_list m_relevant;
    zb::zb_vector<bool> m_valid;
};

class dual_prices : public base_price {
public:
    void initialize(BasisRepresentation& basis, variable_values& values, dual_edge_norms& norms);
    u64 get_best_leaving_row();
    void recompute_prices();
    // Re-prices the listed rows unless a full recomputation is pending;
    // false for a list that repeats a row.
    bool recompute_at(const index_list& rows);

    double infeasibility_tolerance = 0.0;
    bool prior_norm = false;
    BasisRepresentation* basis = nullptr;
    variable_values* values = nullptr;
    dual_edge_norms* norms = nullptr;

private:
    double price_of(u64 row);

    bool m_devex_reported = false;
    zb::zb_vector<u64> m_stamps;
    u64 m_stamp = 0;
};

}  // namespace zb::kova

#pragma once
// cdst::linear_constraint: one pseudo-Boolean row over solver literals with
// non-negative real coefficients: the sum of the coefficients of the true
// literals must not exceed the bound (or, as an equality, must equal it).
//
// The pseudo-Boolean propagator owns the constraints and drives them: each
// time one of a constraint's literals becomes true it calls `propagate`,
// which returns the literals the constraint now forces false; `justify`
// gives the reason of such a literal, `abandon` and `unassign` undo on
// backtracking, and `falsified_by` / `explain_failure` check a complete
// model. The constraint keeps a running sum of the true coefficients and an
// upper bound on the largest unassigned coefficient, so most assignments
// cost O(1). Two forms: weighted (one reason per implied literal) and
// unweighted, for equal coefficients (one common reason).
//
// Every per-literal table is a flat array by the literal's position in the
// constraint; the propagator's watch and origin tables carry that position.
// Comparisons with the bound use one relative tolerance, the same in
// propagation and in the model check.

#include <cstddef>
#include <cstdint>

#include "core/base/zb_vector.h"

namespace cdst {

// Marks an unassigned variable in the value table.
inline constexpr int c_undefined_lit = 2147483647;

// Relative tolerance of every comparison with the bound.
inline constexpr double c_relative_tolerance = 1e-9;

class linear_constraint {
public:
    // Per variable: v when v is true, c_undefined_lit when unassigned, any
    // other value (the propagator stores -v) when false.
    using value_table = zb::zb_vector<int>;

    struct watch {
        linear_constraint* constraint = nullptr;
        unsigned position = 0;
    };
    // Per literal index (2 * variable, plus 1 for a negative literal).
    using watch_table = zb::zb_vector<zb::zb_vector<watch>>;

    static std::size_t lit_index(int lit) {
        return 2u * static_cast<std::size_t>(lit < 0 ? -static_cast<long long>(lit) : lit) + (lit < 0 ? 1u : 0u);
    }

    // Variables only (positive literals); a literal below 1 is refused with
    // an error. False also for an empty literal or coefficient list.
    bool init(const zb::zb_vector<int>& lits, const zb::zb_vector<double>& weights, double bound, bool is_equality);
    // As `init`, but negative literals (complemented variables) are accepted;
    // only 0 and the smallest int are refused. The propagator uses it for
    // rows whose negative coefficients it rewrote over the complement.
    bool init_literals(const zb::zb_vector<int>& lits, const zb::zb_vector<double>& weights, double bound,
                       bool is_equality);

    // Enters this constraint under each of its literals. The table grows to
    // cover them.
    void register_watched(watch_table& table);
    void attach_values(const value_table* values) { m_lit_values = values; }
    // Whether the per-assignment notice lines are written.
    void set_notice_logging(bool on) { m_log_notice = on; }

    // `lit`, one of the constraint's literals, became true: the literals
    // implied false (negations of constraint literals), with their
    // positions in `implied_positions()`.
    const zb::zb_vector<int>& propagate(int lit);
    const zb::zb_vector<int>& propagate_at(unsigned position);
    const zb::zb_vector<unsigned>& implied_positions() const { return m_entail_pos; }

    // The reason literals of the implied literal `lit` (without `lit`).
    const zb::zb_vector<int>& justify(int lit);
    const zb::zb_vector<int>& justify_at(unsigned position);
    void abandon(int lit);
    void abandon_at(unsigned position);
    // `lit` became unassigned; false only when the sum check fails.
    bool unassign(int lit);
    bool unassign_at(unsigned position);

    // `model` is a table by variable of model literals (v or -v). True when
    // the model violates the constraint; the constraint's part of the model
    // is then kept for `explain_failure`.
    bool falsified_by(const value_table& model);
    // A clause that the stored model falsifies and every solution of the
    // constraint satisfies (empty when none can be given).
    zb::zb_vector<int> explain_failure() const;

    // Read access.
    const zb::zb_vector<int>& literals() const { return m_lits; }
    const zb::zb_vector<double>& coefficients() const { return m_coefs; }
    double bound() const { return m_bound; }
    double weight_sum() const { return m_weight_sum; }
    bool is_weighted() const { return m_weighted; }
    bool is_equality() const { return m_is_equality; }
    bool all_assigned() const { return m_all_assigned; }
    // Position of `lit` among the constraint's literals (by variable), or -1.
    long position_of(int lit) const;

private:
    bool setup(const zb::zb_vector<int>& lits, const zb::zb_vector<double>& weights, double bound, bool is_equality,
               bool accept_negated);
    const zb::zb_vector<int>& propagate_weighted(unsigned position);
    const zb::zb_vector<int>& propagate_unweighted(unsigned position);
    bool sum_out_of_range(int lit, double weight, const char* function);
    int value(std::size_t i) const;

    zb::zb_vector<int> m_lits;        // literals, ascending by variable
    zb::zb_vector<double> m_coefs;    // coefficient per position
    double m_bound = 0;
    double m_tolerance = c_relative_tolerance;
    double m_weight_sum = 0;
    const value_table* m_lit_values = nullptr;
    zb::zb_vector<int> m_false_model;  // model literal per position, last violation
    zb::zb_vector<int> m_reason_unweighted;
    zb::zb_vector<zb::zb_vector<int>> m_reason_weighted;  // per position
    double m_abs_weight_sum = 0;
    double m_max_weight = 0;
    zb::zb_vector<int> m_expl;
    zb::zb_vector<int> m_to_entail;
    zb::zb_vector<unsigned> m_entail_pos;
    zb::zb_vector<unsigned char> m_assign_stat;  // per position: counted in the sum
    double m_false_value = 0;
    bool m_weighted = false;
    bool m_all_assigned = false;
    bool m_is_equality = false;
    bool m_log_notice = false;
};

}  // namespace cdst

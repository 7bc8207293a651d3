#pragma once
// cdst::propagator_one: lets the CDCL search enforce linear pseudo-Boolean
// rows without encoding them into clauses. It is an ExternalPropagator: the
// search notifies it of assignments of its variables, of new decision
// levels and of backtracks, asks it for implied literals and their reasons,
// and submits complete models; a violated row comes back as a clause.
//
// Usage: construct, `init` with the storage's propagator data, connect it to
// the solver (`cd_solver::connect_external_propagator`), then
// `connect_solver`, which makes every row variable observed. Lazy mode only
// checks complete models; adaptive mode switches propagation off above the
// root level while it yields little.
//
// Rows are normalised before they reach the constraints: at-least rows are
// negated into at-most rows and every negative coefficient a·x is rewritten
// as a + |a|·(not x), so every constraint has non-negative coefficients.
// All per-variable and per-literal tables are flat arrays.

#include <cstddef>
#include <cstdint>

#include "core/base/zb_vector.h"
#include "solvers/cdst/core/external.h"
#include "solvers/cdst/pb/linear_constraint.h"

namespace zb::sat {
class propagator_data;
}

namespace cdst {

class cd_solver;

class propagator_one : public ExternalPropagator {
public:
    propagator_one() = default;
    ~propagator_one() override = default;

    // Builds the constraints; false (with a message) for an unsupported
    // row kind or a row that cannot be set up. `frequency` is at least 1.
    bool init(const zb::sat::propagator_data& data, bool adaptive, bool lazy_mode, int frequency);
    // Remembers the solver and makes every row variable observed.
    void connect_solver(cd_solver* solver);

    void enable();
    void disable();
    bool is_active() const { return !m_disabled; }

    void notify_assignment(int lit, bool is_fixed) override;
    void notify_new_decision_level() override;
    void notify_backtrack(int new_level) override;
    bool cb_check_found_model(const zb::zb_vector<int>& model) override;
    int cb_decide() override { return 0; }
    int cb_propagate() override;
    int cb_add_reason_clause_lit(int propagated_lit) override;
    bool cb_has_external_clause() override;
    int cb_add_external_clause_lit() override;

    // Read access.
    const zb::zb_vector<int>& variables() const { return m_variables; }
    const zb::zb_vector<linear_constraint>& constraints() const { return m_constraints; }
    int failed_constraint() const { return m_failed_constraint; }
    // A row without terms whose bound cannot hold was given: no model exists.
    bool has_false_row() const { return m_false_row; }
    bool is_lazy() const { return m_lazy; }
    bool at_root_level() const { return m_at_root_level; }
    // check_model calls of every propagator of the process.
    static std::uint64_t check_count();

private:
    struct origin {
        linear_constraint* constraint = nullptr;
        unsigned position = 0;
    };

    void on_assignment(int lit, bool is_fixed);
    void on_new_level();
    void on_backtrack(int new_level);
    void run_propagation();
    const zb::zb_vector<int>& provide_reason(int lit);
    bool check_model(const zb::zb_vector<int>& model);
    void adaptive_update(bool accepted);
    void refresh_logging();
    bool in_range(int lit) const;
    int take_last(zb::zb_vector<int>& buffer);

    zb::zb_vector<int> m_variables;
    zb::zb_vector<linear_constraint> m_constraints;
    linear_constraint::watch_table m_watches;
    zb::zb_vector<unsigned char> m_fixed;          // per variable
    linear_constraint::value_table m_values;       // per variable
    zb::zb_vector<int> m_trail;
    zb::zb_vector<int> m_trail_limits;
    zb::zb_vector<zb::zb_vector<int>> m_propagations;  // per trail literal index
    int m_trail_head = c_undefined_lit;
    int m_decision_level = 0;
    int m_failed_constraint = -1;
    zb::zb_vector<int> m_level;                    // per variable
    zb::zb_vector<origin> m_origin;                // per implied literal index
    cd_solver* m_solver = nullptr;
    int m_period_implied = 0;
    int m_period_runs = 0;
    float m_rate = 0.0f;
    float m_rate_decay = 2.0f;
    float m_disable_threshold = 0.2f;
    float m_failure_score = 0.0f;
    float m_failure_decay = 2.0f;
    float m_enable_threshold = 2.0f;
    int m_assignment_count = 0;
    int m_frequency = 10;
    zb::zb_vector<int> m_reason_clause;
    zb::zb_vector<int> m_conflict_clause;
    zb::zb_vector<int> m_propagated_lits;
    zb::zb_vector<int> m_reason_scratch;
    linear_constraint::value_table m_model_values;  // per variable, the model being checked
    bool m_adaptive = false;
    bool m_disabled = false;
    bool m_enable_pending = false;
    bool m_disable_pending = false;
    bool m_at_root_level = true;
    bool m_lazy = false;
    bool m_log_notice = false;
    bool m_false_row = false;
};

}  // namespace cdst

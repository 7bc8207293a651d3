// The pseudo-Boolean propagator: loading rows, the protocol with the search,
// and the adaptive switch.
#include "solvers/cdst/pb/propagator_one.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/services/log.h"
#include "model/cnf_storage.h"
#include "model/linear_expression.h"
#include "solvers/cdst/facade/cd_solver.h"

namespace cdst {

namespace {

// Shared by every propagator object in the process: check_model increments it and init does not
// reset it, so the counts in the log run across solver instances.
std::uint64_t s_call_count = 0;

// The smallest int has no positive counterpart, so it must not be passed in; in_range tests for it
// before calling here.
int var_of(int lit) { return lit < 0 ? -lit : lit; }

bool notice_passes() {
    return zb::logs::log_passes(zb::logs::level_type::notice, zb::logs::module_type::cdst, 0);
}

// One row as a constraint over literals with non-negative coefficients:
// an at-least row is negated into an at-most row, and a negative
// coefficient a on x becomes |a| on (not x) with the bound raised by |a|
// (a·x = a − a·(not x)). A zero coefficient adds nothing to any sum: its
// term is dropped, so a row may come out without terms. False when a term
// index or a number is unusable.
bool normalise_row(const zb::lp::linear_expression& e, zb::zb_vector<int>& lits, zb::zb_vector<double>& coefs,
                   double& bound) {
    lits.clear();
    coefs.clear();
    const double sign = e.get_ineq_type() == zb::lp::ineq_type::greater_equal ? -1.0 : 1.0;
    // Example: 2x - 3y >= -1 with constant 0 has sign -1, so the bound starts at 1 and the terms
    // become -2x and 3y. The negative one turns into 2 on (not x) and raises the bound to 3,
    // giving 2(not x) + 3y <= 3.
    bound = sign * (e.get_right_border() - e.get_constant());
    if (!std::isfinite(bound)) return false;
    for (const auto& cell : e.get_linear_coefficients().get_cells()) {
        // An index becomes a signed int literal: 0 has no sign to carry the negation, and anything
        // above INT_MAX would not fit.
        if (cell.idx == 0 || cell.idx > static_cast<zb::u64>(INT_MAX)) return false;
        const double c = sign * cell.value;
        if (!std::isfinite(c)) return false;
        if (c == 0.0) continue;
        const int v = static_cast<int>(cell.idx);
        if (c < 0) {
            // c is negative here, so the subtraction raises the bound by |c|. An equality stays an
            // equality, as both sides shift by the same amount.
            bound -= c;
            lits.push_back(-v);
            coefs.push_back(-c);
        } else {
            lits.push_back(v);
            coefs.push_back(c);
        }
    }
    // Tested again because finite coefficients can still push the bound to infinity while they are
    // being added.
    return std::isfinite(bound);
}

}  // namespace

std::uint64_t propagator_one::check_count() { return s_call_count; }

// Turns each row into a linear_constraint, then sizes the tables by the largest variable seen and
// links the constraints to them. Rows and variables are appended, so it expects an object that has
// not been loaded before. One unusable row makes the whole load fail.
bool propagator_one::init(const zb::sat::propagator_data& data, bool adaptive, bool lazy_mode, int frequency) {
    m_adaptive = adaptive;
    if (adaptive) ZB_LOG_AS(cdst, info, "init", "Propagator is working in adaptive mode");
    m_lazy = lazy_mode;
    if (lazy_mode) ZB_LOG_AS(cdst, info, "init", "Propagator is working in lazy mode");
    // The frequency is the divisor of a modulo in on_assignment, so it must be at least 1.
    m_frequency = std::max(1, frequency);
    ZB_LOG_AS(cdst, info, "init", "Propagation frequency: %d", m_frequency);
    refresh_logging();
    std::size_t min_length = std::numeric_limits<std::size_t>::max();
    std::size_t max_length = 0;
    zb::zb_vector<int> lits;
    zb::zb_vector<double> coefs;
    int max_var = 0;
    std::size_t number = 0;
    for (const zb::lp::linear_expression& e : data.get_linear_expressions()) {
        ++number;
        // Taken from the row as stored, before zero coefficients are dropped, so the logged
        // lengths can exceed the number of literals the constraint holds.
        const auto length = static_cast<std::size_t>(e.get_var_count());
        min_length = std::min(min_length, length);
        max_length = std::max(max_length, length);
        const zb::lp::ineq_type kind = e.get_ineq_type();
        if (kind != zb::lp::ineq_type::equality && kind != zb::lp::ineq_type::less_equal &&
            kind != zb::lp::ineq_type::greater_equal) {
            ZB_LOG_AS(cdst, info, "init", "Unsupported comparison type(%d)!", static_cast<int>(kind));
            return false;
        }
        double bound = 0;
        linear_constraint c;
        c.set_notice_logging(m_log_notice);
        if (!normalise_row(e, lits, coefs, bound)) {
            ZB_LOG_AS(cdst, warning, "init", "Failed to load constraint #%zu", number);
            return false;
        }
        if (lits.empty()) {
            // No terms (none stored, or only zero coefficients): the row
            // reads 0 <= bound (or 0 = bound), true or false by its bound
            // alone, within the tolerance of every row.
            const double slack = c_relative_tolerance * std::max(1.0, std::fabs(bound));
            // With a bound of -1e-10 the slack is 1e-9 and an at-most row still holds; with -0.5
            // it does not. An at-least row was negated already, so it takes the same test.
            const bool holds = kind == zb::lp::ineq_type::equality ? std::fabs(bound) <= slack : bound >= -slack;
            if (!holds) {
                ZB_LOG_AS(cdst, info, "init", "Constraint #%zu has no terms and its bound cannot hold: no model exists",
                          number);
                // A row that cannot hold is recorded rather than treated as a load failure: the
                // loop goes on and init can still return true.
                m_false_row = true;
            }
            continue;
        }
        if (!c.init_literals(lits, coefs, bound, kind == zb::lp::ineq_type::equality)) {
            ZB_LOG_AS(cdst, warning, "init", "Failed to load constraint #%zu", number);
            return false;
        }
        m_constraints.push_back(c);
        for (int l : lits) max_var = std::max(max_var, var_of(l));
    }
    // One more than the largest variable, so a variable indexes its table entry directly and entry
    // 0 stays unused.
    const auto n = static_cast<std::size_t>(max_var) + 1;
    // Marking first and collecting afterwards gives every variable once, in ascending order,
    // however many rows share it.
    zb::zb_vector<unsigned char> present(n, 0);
    for (const linear_constraint& c : m_constraints)
        for (int l : c.literals()) present[static_cast<std::size_t>(var_of(l))] = 1;
    for (std::size_t v = 1; v < n; ++v)
        if (present[v]) m_variables.push_back(static_cast<int>(v));
    m_values.assign(n, c_undefined_lit);
    m_model_values.assign(n, 0);
    m_fixed.assign(n, 0);
    m_level.assign(n, c_undefined_lit);
    // Literal tables are indexed by lit_index. With a largest variable of 3, n is 4, literal -3
    // has index 7, and the 10 entries cover it.
    m_watches.assign(2 * n + 2, {});
    m_propagations.assign(2 * n + 2, {});
    m_origin.assign(2 * n + 2, {});
    // Only now do the constraints stay at their addresses.
    for (linear_constraint& c : m_constraints) {
        // From here on the watches point into m_constraints and the constraints point at m_values.
        // Adding a constraint or moving this object afterwards would leave those pointers
        // dangling.
        c.register_watched(m_watches);
        c.attach_values(&m_values);
    }
    ZB_LOG_AS(cdst, info, "init", "Loaded %zu constraints with %zu literals", m_constraints.size(), m_variables.size());
    ZB_LOG_AS(cdst, info, "init", "Minimal constraint length %zu; maximum constraint length %zu", min_length,
              max_length);
    return true;
}

void propagator_one::connect_solver(cd_solver* solver) {
    ZB_LOG_AS(cdst, notice, "connect_solver", "%s()", "connect_solver");
    m_solver = solver;
    refresh_logging();
    if (solver == nullptr) return;
    for (int v : m_variables) solver->add_observed_var(v);
}

// Caches the log level test so that the frequent callbacks check one bool. It is renewed on
// connecting, on a backtrack to the root and at a model check, so a changed log level takes effect
// at those points.
void propagator_one::refresh_logging() {
    m_log_notice = notice_passes();
    for (linear_constraint& c : m_constraints) c.set_notice_logging(m_log_notice);
}

bool propagator_one::in_range(int lit) const {
    return lit != 0 && lit != INT_MIN && static_cast<std::size_t>(var_of(lit)) < m_values.size();
}

// While disabled, new levels are not recorded, so switching on in mid-search would leave
// m_trail_limits out of step with the search. Above the root the request therefore waits until
// on_new_level next leaves the root. It also cancels a pending disable.
void propagator_one::enable() {
    ZB_LOG_AS(cdst, info, "enable", "Propagator was enabled");
    if (m_at_root_level || !m_disabled) {
        m_disabled = false;
        m_enable_pending = false;
    } else {
        m_enable_pending = true;
    }
    m_disable_pending = false;
}

// Once disabled, on_backtrack returns before undoing anything. Switching off above the root would
// leave the sums and origins of the open levels in place, so the request waits for the backtrack
// to level 0. It also cancels a pending enable.
void propagator_one::disable() {
    ZB_LOG_AS(cdst, info, "disable", "Propagator was disabled");
    if (m_at_root_level || m_disabled) {
        m_disabled = true;
        m_disable_pending = false;
    } else {
        m_disable_pending = true;
    }
    m_enable_pending = false;
}

// In lazy mode assignments, levels and backtracks are all ignored, so nothing is propagated and
// the rows are enforced through check_model alone.
void propagator_one::notify_assignment(int lit, bool is_fixed) {
    if (!m_lazy) on_assignment(lit, is_fixed);
}

void propagator_one::notify_new_decision_level() {
    if (!m_lazy) on_new_level();
}

void propagator_one::notify_backtrack(int new_level) {
    if (!m_lazy) on_backtrack(new_level);
}

void propagator_one::on_assignment(int lit, bool is_fixed) {
    if (m_log_notice)
        ZB_LOG_AS(cdst, notice, "on_assignment", "%s( %d , %d )", "on_assignment", lit, is_fixed ? 1 : 0);
    // Root and fixed assignments are recorded even while disabled, since they outlast the levels
    // that a disabled propagator does not follow.
    if (!m_at_root_level && m_disabled && !is_fixed) return;
    if (!in_range(lit)) return;
    const auto v = static_cast<std::size_t>(var_of(lit));
    m_level[v] = m_decision_level;
    // The head is unset after a backtrack; the first assignment recorded afterwards becomes the
    // place where propagation resumes.
    if (m_trail_head == c_undefined_lit) m_trail_head = static_cast<int>(m_trail.size());
    m_trail.push_back(lit);
    if (is_fixed) m_fixed[v] = 1;
    ++m_assignment_count;
    if (m_log_notice) {
        ZB_LOG_AS(cdst, notice, "on_assignment", "%d-th on_assignment call", m_assignment_count);
        // The tables are flat arrays by variable or literal: their sizes
        // stand for the entry counts.
        ZB_LOG_AS(cdst, notice, "on_assignment", "m_variables = %zu", m_variables.size());
        ZB_LOG_AS(cdst, notice, "on_assignment", "m_variable_set = %zu", m_variables.size());
        ZB_LOG_AS(cdst, notice, "on_assignment", "m_constraints = %zu", m_constraints.size());
        ZB_LOG_AS(cdst, notice, "on_assignment", "m_watches_list = %zu:", m_watches.size());
        ZB_LOG_AS(cdst, notice, "on_assignment", "m_trail = %zu", m_trail.size());
        ZB_LOG_AS(cdst, notice, "on_assignment", "m_trail_limits = %zu", m_trail_limits.size());
        ZB_LOG_AS(cdst, notice, "on_assignment", "m_propagations = %zu:", m_propagations.size());
        ZB_LOG_AS(cdst, notice, "on_assignment", "m_level = %zu", m_level.size());
        ZB_LOG_AS(cdst, notice, "on_assignment", "m_origin = %zu", m_origin.size());
        ZB_LOG_AS(cdst, notice, "on_assignment", "m_reason_clause = %zu", m_reason_clause.size());
        ZB_LOG_AS(cdst, notice, "on_assignment", "m_conflict_clause = %zu", m_conflict_clause.size());
        ZB_LOG_AS(cdst, notice, "on_assignment", "m_propagated_lits = %zu", m_propagated_lits.size());
    }
    // With a frequency of 3, propagation runs at the 3rd, 6th and 9th recorded assignment and
    // works through all literals from the head on. If the queue is not yet drained at the 6th,
    // terminating 0 included, the work waits for the 9th.
    if (m_assignment_count % m_frequency == 0 && m_propagated_lits.empty()) run_propagation();
}

// Processes the recorded literals from the trail head on and queues what the
// constraints imply.
void propagator_one::run_propagation() {
    if (m_log_notice) ZB_LOG_AS(cdst, notice, "propagate", "%s()", "propagate");
    const std::size_t before = m_propagated_lits.size();
    if ((!m_at_root_level && m_disabled) || m_trail_head == c_undefined_lit) return;
    while (static_cast<std::size_t>(m_trail_head) < m_trail.size()) {
        const int lit = m_trail[static_cast<std::size_t>(m_trail_head)];
        // The search assigned a literal some constraint implied the other
        // way: its reason clause settles that conflict first.
        if (m_origin[linear_constraint::lit_index(-lit)].constraint != nullptr) break;
        const auto v = static_cast<std::size_t>(var_of(lit));
        // A fixed variable keeps its value across backtracking and can appear on the trail again.
        // Passing it to the constraints a second time would count its coefficient twice.
        if (m_values[v] == c_undefined_lit) {
            m_values[v] = lit;
            const std::size_t li = linear_constraint::lit_index(lit);
            for (const linear_constraint::watch& w : m_watches[li]) {
                const zb::zb_vector<int>& implied = w.constraint->propagate_at(w.position);
                // Parallel to the implied literals: entry k is the position of implied[k] in the
                // constraint, which later lets justify_at and abandon_at work without a search.
                const zb::zb_vector<unsigned>& positions = w.constraint->implied_positions();
                for (std::size_t k = 0; k < implied.size(); ++k) {
                    const int q = implied[k];
                    origin& o = m_origin[linear_constraint::lit_index(q)];
                    // The first constraint to imply a literal stays its origin. This queues the
                    // literal once and gives it a single reason, even when several rows force it.
                    if (o.constraint != nullptr) continue;
                    o = {w.constraint, positions[k]};
                    m_propagated_lits.push_back(q);
                    // Filed under the literal that triggered it, so that on_backtrack can withdraw
                    // the implication when that literal leaves the trail.
                    m_propagations[li].push_back(q);
                }
            }
        } else {
            ZB_LOG_AS(cdst, info, "propagate", "var = %d was already assigned with value %d", static_cast<int>(v),
                      m_values[v]);
        }
        ++m_trail_head;
    }
    if (m_adaptive) {
        m_period_implied += static_cast<int>(m_propagated_lits.size() - before);
        ++m_period_runs;
    }
}

// Hands out a buffer from the back and ends it with a 0: {5, 7} yields 7, 5, 0 over three calls.
// The 0 is pushed when the last literal leaves, so the buffer counts as empty only after the
// caller has read the terminator. The buffer must not be empty on entry.
int propagator_one::take_last(zb::zb_vector<int>& buffer) {
    const int lit = buffer.back();
    buffer.pop_back();
    if (lit != 0 && buffer.empty()) buffer.push_back(0);
    return lit;
}

int propagator_one::cb_propagate() {
    if (m_log_notice) ZB_LOG_AS(cdst, notice, "cb_propagate", "%s()", "cb_propagate");
    if (m_lazy || m_propagated_lits.empty()) return 0;
    return take_last(m_propagated_lits);
}

// Builds the clause for an implied literal: the literal itself, then the reasons its origin
// constraint gives. Above the root a disabled propagator returns an empty clause. The result is a
// scratch buffer that the next call overwrites.
const zb::zb_vector<int>& propagator_one::provide_reason(int lit) {
    if (m_log_notice) ZB_LOG_AS(cdst, notice, "provide_reason", "%s( %d )", "provide_reason", lit);
    m_reason_scratch.clear();
    if (!m_at_root_level && m_disabled) return m_reason_scratch;
    if (in_range(lit)) {
        const origin& o = m_origin[linear_constraint::lit_index(lit)];
        if (o.constraint != nullptr) {
            const zb::zb_vector<int>& why = o.constraint->justify_at(o.position);
            m_reason_scratch.assign(why.begin(), why.end());
        }
    }
    m_reason_scratch.insert(m_reason_scratch.begin(), lit);
    return m_reason_scratch;
}

int propagator_one::cb_add_reason_clause_lit(int propagated_lit) {
    if (m_log_notice)
        ZB_LOG_AS(cdst, notice, "cb_add_reason_clause_lit", "%s( %d )", "cb_add_reason_clause_lit", propagated_lit);
    if (m_lazy) return 0;
    // An empty buffer means a new clause starts. The caller must read up to the 0 before asking
    // about another literal, or it would receive the rest of the previous clause.
    if (m_reason_clause.empty()) {
        const zb::zb_vector<int>& reason = provide_reason(propagated_lit);
        m_reason_clause.assign(reason.begin(), reason.end());
        if (m_reason_clause.empty()) return 0;
    }
    return take_last(m_reason_clause);
}

void propagator_one::on_new_level() {
    if (m_log_notice) ZB_LOG_AS(cdst, notice, "on_new_level", "%s( %d )", "on_new_level", m_decision_level);
    if (m_enable_pending && m_at_root_level) {
        m_disabled = false;
        m_enable_pending = false;
    }
    m_at_root_level = false;
    if (m_disabled) return;
    ++m_decision_level;
    // Entry k holds the trail size at the start of level k + 1, which is the length the trail
    // returns to when that level is undone.
    m_trail_limits.push_back(static_cast<int>(m_trail.size()));
}

void propagator_one::on_backtrack(int new_level) {
    if (m_log_notice) ZB_LOG_AS(cdst, notice, "on_backtrack", "%s( %d )", "on_backtrack", new_level);
    if (new_level == 0) refresh_logging();
    if (m_disabled) {
        m_at_root_level = new_level == 0;
        if (m_disable_pending && new_level == 0) m_disable_pending = false;
        return;
    }
    // Drops what the search has not fetched yet, since those literals may rest on assignments that
    // are about to be undone.
    m_propagated_lits.clear();
    // With limits {3, 5} and new_level 1, the trail is cut to 5 entries and {3} remains, so the
    // literals of level 1 stay. Level 0 would cut it to 3.
    while (new_level >= 0 && static_cast<std::size_t>(new_level) < m_trail_limits.size()) {
        const auto limit = static_cast<std::size_t>(m_trail_limits.back());
        while (m_trail.size() > limit) {
            const int lit = m_trail.back();
            m_trail.pop_back();
            const auto v = static_cast<std::size_t>(var_of(lit));
            // A trail literal may not have reached the constraints yet, because propagation can
            // lag behind; its value is then still undefined and there is nothing to take back.
            // Fixed variables stay counted in the sums.
            if (m_values[v] != c_undefined_lit && !m_fixed[v]) {
                for (const linear_constraint::watch& w : m_watches[linear_constraint::lit_index(lit)])
                    w.constraint->unassign_at(w.position);
                m_values[v] = c_undefined_lit;
            }
            m_level[v] = c_undefined_lit;
            zb::zb_vector<int>& implied = m_propagations[linear_constraint::lit_index(lit)];
            for (int q : implied) {
                origin& o = m_origin[linear_constraint::lit_index(q)];
                if (o.constraint == nullptr) continue;
                // Releases the reason held by the constraint and then clears the origin, so the
                // literal can be implied afresh later, possibly by another row.
                o.constraint->abandon_at(o.position);
                o.constraint = nullptr;
            }
            implied.clear();
        }
        m_trail_limits.pop_back();
    }
    m_decision_level = new_level;
    m_trail_head = c_undefined_lit;
    m_at_root_level = new_level == 0;
    // All levels above the root have just been undone, so a postponed disable can take effect
    // without leaving stale assignments behind.
    if (m_disable_pending && new_level == 0) {
        m_disabled = true;
        m_disable_pending = false;
    }
}

bool propagator_one::cb_check_found_model(const zb::zb_vector<int>& model) { return check_model(model); }

// Tests the complete model against the rows in order and stops at the first violated one. This
// does not depend on propagation, so it also holds in lazy mode and while disabled. The index of
// the violated row is kept, and the search then fetches its clause through the external clause
// callbacks.
bool propagator_one::check_model(const zb::zb_vector<int>& model) {
    ++s_call_count;
    refresh_logging();
    if (m_log_notice) ZB_LOG_AS(cdst, notice, "check_model", "%s: #%zu", "check_model", s_call_count);
    for (int lit : model) {
        if (in_range(lit)) m_model_values[static_cast<std::size_t>(var_of(lit))] = lit;
    }
    bool accepted = true;
    for (std::size_t i = 0; i < m_constraints.size(); ++i) {
        // On a violation the constraint keeps its own part of the model, so the clause can still
        // be built after the shared table is cleared below.
        if (!m_constraints[i].falsified_by(m_model_values)) continue;
        if (m_log_notice) ZB_LOG_AS(cdst, notice, "check_model", "Constraint #%zd was violated", i);
        m_failed_constraint = static_cast<int>(i);
        accepted = false;
        break;
    }
    // Resets just the entries written above, so the table is all zero for the next model without a
    // pass over every variable.
    for (int lit : model) {
        if (in_range(lit)) m_model_values[static_cast<std::size_t>(var_of(lit))] = 0;
    }
    if (m_adaptive) adaptive_update(accepted);
    if (accepted) {
        ZB_LOG_AS(cdst, info, "check_model", "check model was called by %zu times", s_call_count);
        return true;
    }
    if (s_call_count % 1000 == 0)
        ZB_LOG_AS(cdst, info, "check_model", "%zu-th call of check_model, result = ( %d ), model size = %zu",
                  s_call_count, 0, model.size());
    return false;
}

bool propagator_one::cb_has_external_clause() {
    if (m_log_notice) ZB_LOG_AS(cdst, notice, "cb_has_external_clause", "cb_has_external_clause()");
    // Stays true while a clause is partly read, since the buffer then still holds literals or the
    // final 0.
    return m_failed_constraint != -1 || !m_conflict_clause.empty();
}

int propagator_one::cb_add_external_clause_lit() {
    if (m_log_notice) ZB_LOG_AS(cdst, notice, "cb_add_external_clause_lit", "%s()", "cb_add_external_clause_lit");
    if (m_conflict_clause.empty()) {
        if (m_failed_constraint == -1) return 0;
        m_conflict_clause = m_constraints[static_cast<std::size_t>(m_failed_constraint)].explain_failure();
        // Cleared as soon as the clause is requested, so one violation is explained once, even if
        // no clause could be given.
        m_failed_constraint = -1;
        if (m_conflict_clause.empty()) {
            ZB_LOG_AS(cdst, info, "cb_add_external_clause_lit", "Empty conflict clause");
            return 0;
        }
        if (m_log_notice)
            ZB_LOG_AS(cdst, notice, "cb_add_external_clause_lit", "Conflict clause size %zu", m_conflict_clause.size());
    }
    return take_last(m_conflict_clause);
}

// Runs after each model check in adaptive mode. An accepted model switches propagation off if it
// implied too few literals per run in the period: 12 literals in 4 runs give a rate of 3, and no
// runs give 0. A rejected model switches it back on once the failure score passes its threshold.
void propagator_one::adaptive_update(bool accepted) {
    const float runs = static_cast<float>(m_period_runs);
    if (m_rate / m_rate_decay + runs == 0.0f)
        m_rate = 0.0f;
    else
        m_rate = runs == 0.0f ? 0.0f : static_cast<float>(m_period_implied) / runs;
    // Older rejections fade: with a decay of 2, three rejections in a row give 1, 1.5 and 1.75,
    // and an accepted model then halves the score to 0.875.
    m_failure_score = m_failure_score / m_failure_decay + (accepted ? 0.0f : 1.0f);
    if (accepted && !m_disabled && m_rate < m_disable_threshold) disable();
    if (!accepted && m_disabled && m_failure_score > m_enable_threshold) enable();
    m_period_implied = 0;
    m_period_runs = 0;
}

}  // namespace cdst

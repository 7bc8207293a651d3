// One pseudo-Boolean row: incremental sum, implications and model checks.
#include "solvers/cdst/pb/linear_constraint.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "core/services/log.h"

namespace cdst {

namespace {

// Negating INT_MIN would overflow, so setup rejects that value before any literal reaches a row.
int var_of(int lit) { return lit < 0 ? -lit : lit; }

// propagate calls of every constraint of the process.
std::uint64_t s_prop_call_count = 0;

}  // namespace

// Accepts positive variables only, so a single negative entry makes setup refuse the whole row.
bool linear_constraint::init(const zb::zb_vector<int>& lits, const zb::zb_vector<double>& weights, double bound,
                             bool is_equality) {
    return setup(lits, weights, bound, is_equality, false);
}

// Also accepts negated literals. The coefficient of -3 counts towards the sum when variable 3 is
// false.
bool linear_constraint::init_literals(const zb::zb_vector<int>& lits, const zb::zb_vector<double>& weights,
                                      double bound, bool is_equality) {
    return setup(lits, weights, bound, is_equality, true);
}

// Builds the row in the form the other methods depend on: one term per variable, ascending by
// variable, with m_lits, m_coefs, m_assign_stat and m_reason_weighted parallel by position.
// Returns false on an empty list or an unusable literal.
bool linear_constraint::setup(const zb::zb_vector<int>& lits, const zb::zb_vector<double>& weights, double bound,
                              bool is_equality, bool accept_negated) {
    if (lits.empty() || weights.empty()) return false;
    m_is_equality = is_equality;
    // Pairs by position; a shorter coefficient list counts the missing ones as 0.
    struct term {
        int lit;
        double coef;
        std::size_t order;
    };
    zb::zb_vector<term> terms;
    terms.reserve(lits.size());
    for (std::size_t i = 0; i < lits.size(); ++i) {
        const int lit = lits[i];
        if (lit == 0 || lit == INT_MIN || (!accept_negated && lit < 0)) {
            ZB_LOG_AS(cdst, error, "init", "Variable (%d) is less than zero!", lit);
            return false;
        }
        terms.push_back({lit, i < weights.size() ? weights[i] : 0.0, i});
    }
    // Ascending by variable; a repeated variable keeps its last occurrence.
    std::stable_sort(terms.begin(), terms.end(),
                     [](const term& a, const term& b) { return var_of(a.lit) < var_of(b.lit); });
    m_lits.clear();
    m_coefs.clear();
    for (std::size_t i = 0; i < terms.size(); ++i) {
        if (i + 1 < terms.size() && var_of(terms[i + 1].lit) == var_of(terms[i].lit)) continue;
        m_lits.push_back(terms[i].lit);
        m_coefs.push_back(terms[i].coef);
    }
    double min_weight = weights[0];
    double max_weight = weights[0];
    m_abs_weight_sum = 0;
    for (double c : m_coefs) {
        min_weight = std::min(min_weight, c);
        max_weight = std::max(max_weight, c);
        m_abs_weight_sum += std::fabs(c);
    }
    m_max_weight = max_weight;
    ZB_LOG_AS(cdst, info, "init", "min_weight = %f; max_weight = %f; m_abs_weight_sum = %f", min_weight, max_weight,
              m_abs_weight_sum);
    // Selects the propagation scheme. With equal coefficients one shared reason serves all implied
    // literals; otherwise a reason is kept per position.
    m_weighted = !(min_weight == max_weight);
    m_bound = bound;
    // The slack scales with the size of the numbers and never falls below c_relative_tolerance
    // itself. An absolute sum of 500 with bound 200 gives 500 times that constant.
    m_tolerance = c_relative_tolerance * std::max({1.0, m_abs_weight_sum, std::fabs(bound)});
    // From here on, a status of 1 means the coefficient at that position is included in
    // m_weight_sum, and 0 means it is not. Propagation and unassignment must change the two
    // together.
    m_assign_stat.assign(m_lits.size(), 0);
    m_reason_weighted.assign(m_lits.size(), {});
    m_weight_sum = 0;
    m_all_assigned = false;
    return true;
}

// Watches each row literal in the polarity that adds its coefficient. The entry stores this
// object's address and the position, so the row must stay at the same address, and must not be set
// up again with other literals, while the table is in use.
void linear_constraint::register_watched(watch_table& table) {
    if (m_log_notice) ZB_LOG_AS(cdst, notice, "register_watched", "%s(...)", "register_watched");
    for (std::size_t i = 0; i < m_lits.size(); ++i) {
        const std::size_t li = lit_index(m_lits[i]);
        if (li >= table.size()) table.resize(li + 2);
        table[li].push_back({this, static_cast<unsigned>(i)});
    }
}

// Binary search by variable that relies on the order made by setup. The sign is ignored, so 2 and
// -2 find the same position; callers that care about polarity must compare the literal themselves.
// Returns -1 if the variable is not in the row.
long linear_constraint::position_of(int lit) const {
    const int v = var_of(lit);
    const auto it = std::lower_bound(m_lits.begin(), m_lits.end(), v,
                                     [](int l, int var) { return var_of(l) < var; });
    if (it == m_lits.end() || var_of(*it) != v) return -1;
    return static_cast<long>(it - m_lits.begin());
}

// The table stores signed literals by variable, so a result equal to m_lits[i] means that the row
// literal is true. Without a table, or past its end, the variable counts as unassigned.
int linear_constraint::value(std::size_t i) const {
    const std::size_t v = static_cast<std::size_t>(var_of(m_lits[i]));
    if (m_lit_values == nullptr || v >= m_lit_values->size()) return c_undefined_lit;
    return (*m_lit_values)[v];
}

// Sanity check on the running sum: coefficients counted at most once each cannot exceed the sum of
// their absolute values. A larger sum points to broken bookkeeping, and the statuses are logged.
bool linear_constraint::sum_out_of_range(int lit, double weight, const char* function) {
    if (!(std::fabs(m_weight_sum) > m_abs_weight_sum + m_tolerance)) return false;
    ZB_LOG_AS(cdst, info, function,
              "Something went wrong during propagation with lit %d weight %f m_weight_sum > m_abs_weight_sum: %f > %f",
              lit, weight, m_weight_sum, m_abs_weight_sum);
    for (std::size_t i = 0; i < m_lits.size(); ++i)
        ZB_LOG_AS(cdst, info, function, "%d: %d", var_of(m_lits[i]), static_cast<int>(m_assign_stat[i]));
    return true;
}

const zb::zb_vector<int>& linear_constraint::propagate(int lit) {
    const long pos = position_of(lit);
    m_to_entail.clear();
    m_entail_pos.clear();
    // Only the polarity stored in the row adds weight. The opposite literal leaves the sum alone
    // and implies nothing here.
    if (pos < 0 || m_lits[static_cast<std::size_t>(pos)] != lit) return m_to_entail;
    return propagate_at(static_cast<unsigned>(pos));
}

// The returned reference is to m_to_entail, which the next propagation overwrites. m_entail_pos
// holds the matching row positions in the same order.
const zb::zb_vector<int>& linear_constraint::propagate_at(unsigned position) {
    ++s_prop_call_count;
    if (m_log_notice) {
        const std::size_t n = m_lits.size();
        const std::size_t values = m_lit_values != nullptr ? m_lit_values->size() : 0;
        ZB_LOG_AS(cdst, notice, "propagate", "%zu-th cs.propagate call", static_cast<std::size_t>(s_prop_call_count));
        ZB_LOG_AS(cdst, notice, "propagate", "m_lits = %zu", n);
        ZB_LOG_AS(cdst, notice, "propagate", "m_weights = %zu", n + 1);
        ZB_LOG_AS(cdst, notice, "propagate", "m_lit_set = %zu", n + 1);
        ZB_LOG_AS(cdst, notice, "propagate", "m_lit_values = %zu", values);
        ZB_LOG_AS(cdst, notice, "propagate", "m_false_model = %zu", m_false_model.size());
        ZB_LOG_AS(cdst, notice, "propagate", "m_reason_unweighted = %zu", m_reason_unweighted.size());
        ZB_LOG_AS(cdst, notice, "propagate", "m_reason_weighted = %zu", m_reason_weighted.size());
        ZB_LOG_AS(cdst, notice, "propagate", "m_assigns = %zu", std::size_t{0});
        ZB_LOG_AS(cdst, notice, "propagate", "m_unassigns = %zu", std::size_t{0});
        ZB_LOG_AS(cdst, notice, "propagate", "m_prop_fail_stats = %zu", std::size_t{6});
        ZB_LOG_AS(cdst, notice, "propagate", "m_expl = %zu", m_expl.size());
        ZB_LOG_AS(cdst, notice, "propagate", "m_to_entail = %zu", m_to_entail.size());
        ZB_LOG_AS(cdst, notice, "propagate", "m_assign_stat = %zu", m_assign_stat.size());
    }
    return m_weighted ? propagate_weighted(position) : propagate_unweighted(position);
}

// Adds the literal's coefficient, then looks for unassigned literals whose own coefficient would
// push the sum over the bound. Only the upper side is propagated, for equalities too; falling
// short of an equality is detected in falsified_by. The value table should already show the new
// literal as true, since reasons are built from that table and not from m_assign_stat.
const zb::zb_vector<int>& linear_constraint::propagate_weighted(unsigned position) {
    const int lit = m_lits[position];
    if (m_log_notice) ZB_LOG_AS(cdst, notice, "propagate_weighted", "%s( %d )", "propagate_weighted", lit);
    m_to_entail.clear();
    m_entail_pos.clear();
    // An assignment skipped here keeps status 0, so a later unassign_at will not subtract a
    // coefficient that was never added.
    if (m_all_assigned || m_assign_stat[position] != 0) return m_to_entail;
    m_assign_stat[position] = 1;
    const double w = m_coefs[position];
    m_weight_sum += w;
    if (sum_out_of_range(lit, w, "propagate_weighted")) return m_to_entail;
    // Cheap exit before the scan. With coefficients 2, 3, 4 and bound 6, making the first literal
    // true gives 2 + 4 = 6, which still fits. Making the second true gives 5 + 4 = 9, so the scan
    // runs and implies the third literal false.
    if (m_bound + m_tolerance >= m_weight_sum + m_max_weight) {
        if (m_log_notice)
            ZB_LOG_AS(cdst, notice, "propagate_weighted", "Skip propagation due to %f + %f <= %f", m_weight_sum,
                      m_max_weight, m_bound);
        return m_to_entail;
    }
    m_expl.clear();
    std::size_t unassigned = 0;
    for (std::size_t i = 0; i < m_lits.size(); ++i) {
        const int l = m_lits[i];
        const int v = value(i);
        // True literals enter the explanation negated. In the 2, 3, 4 example the reason for the
        // third literal consists of the negations of the first two.
        if (v == l) {
            m_expl.push_back(-l);
        } else if (v == c_undefined_lit) {
            ++unassigned;
            const double c = m_coefs[i];
            // A non-empty reason marks a literal that was already implied, so it is not reported
            // again until abandon_at clears that reason.
            if (m_weight_sum + c > m_bound + m_tolerance && m_reason_weighted[i].empty()) {
                m_to_entail.push_back(-l);
                m_entail_pos.push_back(static_cast<unsigned>(i));
            }
            m_max_weight = std::max(m_max_weight, c);
        }
    }
    // Each literal still unassigned has just been implied false, so further calls can return at
    // once until unassign_at resets the flag.
    if (m_to_entail.size() == unassigned) {
        m_all_assigned = true;
        m_max_weight = 0;
    }
    // Reasons are copied only after the scan, because a true literal may stand later in the row
    // than the one it helps to imply.
    for (unsigned p : m_entail_pos) m_reason_weighted[p].assign(m_expl.begin(), m_expl.end());
    return m_to_entail;
}

// Equal coefficients: once one more true literal would exceed the bound,
// every unassigned literal is implied false under one common reason.
const zb::zb_vector<int>& linear_constraint::propagate_unweighted(unsigned position) {
    const int lit = m_lits[position];
    if (m_log_notice)
        ZB_LOG_AS(cdst, notice, "propagate_unweighted", "%s( %d ), reason.size = %zu", "propagate_unweighted", lit,
                  m_reason_unweighted.size());
    m_to_entail.clear();
    m_entail_pos.clear();
    if (m_assign_stat[position] != 0) return m_to_entail;
    // The assignment is counted even while an earlier implication stands, so
    // the sum stays exact for the passes after it is abandoned.
    const double w = m_coefs[position];
    m_weight_sum += w;
    m_assign_stat[position] = 1;
    // A non-empty common reason means the unassigned literals were already implied, so there is
    // nothing new to report.
    if (!m_reason_unweighted.empty()) return m_to_entail;
    if (std::fabs(m_weight_sum) > m_abs_weight_sum + m_tolerance) {
        ZB_LOG_AS(cdst, warning, "propagate_unweighted",
                  "Something went wrong during propagation lit %d with weight %f: m_weight_sum > m_abs_weight_sum: %f > %f",
                  lit, w, m_weight_sum, m_abs_weight_sum);
        for (std::size_t i = 0; i < m_lits.size(); ++i)
            ZB_LOG_AS(cdst, warning, "propagate_unweighted", "%d: %d", var_of(m_lits[i]),
                      static_cast<int>(m_assign_stat[i]));
        return m_to_entail;
    }
    // Any coefficient would do here, as they are all equal. With coefficients 1, 1, 1 and bound 1,
    // the first true literal gives 1 + 1 > 1 and both others are implied false.
    if (!(m_weight_sum + m_coefs[0] > m_bound + m_tolerance)) return m_to_entail;
    for (std::size_t i = 0; i < m_lits.size(); ++i) {
        const int l = m_lits[i];
        const int v = value(i);
        if (v == l) {
            m_reason_unweighted.push_back(-l);
        } else if (v == c_undefined_lit) {
            m_to_entail.push_back(-l);
            m_entail_pos.push_back(static_cast<unsigned>(i));
        }
    }
    // With nothing implied, a leftover reason would look like a standing implication and block
    // later passes at the check above.
    if (m_to_entail.empty()) m_reason_unweighted.clear();
    return m_to_entail;
}

// Returns the stored reason for an implied literal. The lookup ignores the sign, so the implied
// literal, which is the negation of the row's, can be passed directly. A variable outside the row
// gets an empty explanation in the weighted case.
const zb::zb_vector<int>& linear_constraint::justify(int lit) {
    const long pos = position_of(lit);
    if (pos < 0) {
        m_expl.clear();
        return m_weighted ? m_expl : m_reason_unweighted;
    }
    return justify_at(static_cast<unsigned>(pos));
}

// Returns a reference to the stored reason, not a copy, so its contents are gone once the
// implication is abandoned.
const zb::zb_vector<int>& linear_constraint::justify_at(unsigned position) {
    if (!m_weighted) {
        if (m_log_notice)
            ZB_LOG_AS(cdst, notice, "justify_unweighted", "%s( %d ): reason.size = %zu", "justify_unweighted",
                      -m_lits[position], m_reason_unweighted.size());
        return m_reason_unweighted;
    }
    if (m_log_notice)
        ZB_LOG_AS(cdst, notice, "justify_weighted", "%s( %d ); reason.size = %zu", "justify_weighted",
                  -m_lits[position], m_reason_weighted[position].size());
    return m_reason_weighted[position];
}

void linear_constraint::abandon(int lit) {
    const long pos = position_of(lit);
    if (pos >= 0) abandon_at(static_cast<unsigned>(pos));
}

// Withdraws an implication so that it can be derived again. The running sum is not touched; that
// is the job of unassign_at.
void linear_constraint::abandon_at(unsigned position) {
    if (!m_weighted) {
        if (m_log_notice)
            ZB_LOG_AS(cdst, notice, "abandon_unweighted", "%s( %d ): reason.size: %zu", "abandon_unweighted",
                      -m_lits[position], m_reason_unweighted.size());
        // The reason is shared, so abandoning one literal withdraws it for all literals implied
        // with it.
        m_reason_unweighted.clear();
        return;
    }
    if (m_log_notice)
        ZB_LOG_AS(cdst, notice, "abandon_weighted", "%s( %d ); reason.size = %zu", "abandon_weighted",
                  -m_lits[position], m_reason_weighted[position].size());
    m_reason_weighted[position].clear();
}

bool linear_constraint::unassign(int lit) {
    const long pos = position_of(lit);
    if (pos < 0) {
        ZB_LOG_AS(cdst, info, "unassign", "Lit %d is not found in m_weights during unassign", lit);
        return true;
    }
    return unassign_at(static_cast<unsigned>(pos));
}

// Reverses the counting done by propagation. Returns false only if the sum is out of range
// afterwards.
bool linear_constraint::unassign_at(unsigned position) {
    const int lit = m_lits[position];
    if (m_log_notice) ZB_LOG_AS(cdst, notice, "unassign", "%s( %d )", "unassign", lit);
    // Covers literals that were never counted, such as row literals that became false, as well as
    // a repeated unassign.
    if (m_assign_stat[position] != 1) return true;
    const double c = m_coefs[position];
    if (m_log_notice)
        ZB_LOG_AS(cdst, notice, "unassign", "m_weight_sum -= m_wght_it->second, %f -= %f", m_weight_sum, c);
    m_assign_stat[position] = 0;
    m_weight_sum -= c;
    if (std::fabs(m_weight_sum) > m_abs_weight_sum + m_tolerance) {
        ZB_LOG_AS(cdst, info, "unassign",
                  "Something went wrong during unassign of lit %d with weight %f m_weight_sum > m_abs_weight_sum: %f > %f",
                  lit, c, m_weight_sum, m_abs_weight_sum);
        for (std::size_t i = 0; i < m_lits.size(); ++i)
            ZB_LOG_AS(cdst, info, "unassign", "%d: %d", var_of(m_lits[i]), static_cast<int>(m_assign_stat[i]));
        return false;
    }
    m_max_weight = std::max(m_max_weight, c);
    m_all_assigned = false;
    return true;
}

// Checks a complete model by summing from scratch, independently of m_weight_sum and the statuses.
// An equality must match on both sides, any other row only has to stay at or below the bound. On
// failure the model and its total are kept for explain_failure.
bool linear_constraint::falsified_by(const value_table& model) {
    double total = 0;
    for (std::size_t i = 0; i < m_lits.size(); ++i) {
        const auto v = static_cast<std::size_t>(var_of(m_lits[i]));
        if (v < model.size() && model[v] == m_lits[i]) total += m_coefs[i];
    }
    const bool holds = m_is_equality ? std::fabs(total - m_bound) <= m_tolerance : !(total > m_bound + m_tolerance);
    if (holds) return false;
    if (m_log_notice) ZB_LOG_AS(cdst, notice, "falsified_by", "falsified_by(): value vs bound: %f vs %f", total, m_bound);
    m_false_model.resize(m_lits.size());
    for (std::size_t i = 0; i < m_lits.size(); ++i) {
        const int v = var_of(m_lits[i]);
        const auto u = static_cast<std::size_t>(v);
        // Variables beyond the end of the model are recorded as false, in line with the sum above.
        // Entries are signed variables, parallel to m_lits.
        m_false_model[i] = u < model.size() && model[u] == v ? v : -v;
    }
    m_false_value = total;
    return true;
}

// Above the bound no solution has all the true literals at once; below the
// bound of an equality one of the false literals must become true.
zb::zb_vector<int> linear_constraint::explain_failure() const {
    if (m_log_notice) ZB_LOG_AS(cdst, notice, "explain_failure", "%s()", "explain_failure");
    zb::zb_vector<int> clause;
    // Needs the state left by a falsified_by call that returned true. Only an equality can fail
    // from below.
    const bool below = m_is_equality && m_false_value < m_bound;
    for (std::size_t i = 0; i < m_false_model.size(); ++i) {
        // Matching signs mean the row literal held in the model. For literals 1 and -2 with
        // coefficients 2 and 3 and bound 4, a model with 1 true and 2 false totals 5, and the
        // clause becomes -1, 2.
        const bool is_true = (m_lits[i] > 0) == (m_false_model[i] > 0);
        if (below) {
            if (!is_true) clause.push_back(m_lits[i]);
        } else if (is_true) {
            clause.push_back(-m_lits[i]);
        }
    }
    if (clause.empty()) {
        // Nothing true and still above the bound, or everything true and
        // still below it: the row cannot hold at all, so any clause the model
        // falsifies is sound.
        ZB_LOG_AS(cdst, info, "explain_failure", "Empty conflict clause!");
        // Negating each recorded value gives a clause that is false under the whole stored model.
        for (std::size_t i = 0; i < m_false_model.size(); ++i) clause.push_back(-m_false_model[i]);
    }
    return clause;
}

}  // namespace cdst

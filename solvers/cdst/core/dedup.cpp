// Binary implication lists, and the removal of duplicated binary clauses in
// one pass over the watch lists: a second copy of a binary clause goes (an
// irredundant copy is kept when there is one), and a pair (l | x), (l | -x)
// makes l a root unit.
#include "solvers/cdst/core/elim.h"
#include "solvers/cdst/param/cdst_param.h"

namespace cdst {

// One list per literal, so two slots for each variable up to var_capacity. The table is only ever
// grown here, and lists that already exist keep their entries.
void InternalState::init_bins() {
    if (binary_lists.size() < 2 * var_capacity) binary_lists.resize(2 * var_capacity);
}

void InternalState::reset_bins() {
    while (!binary_lists.empty()) binary_lists.pop_back();
    binary_lists.shrink_to_fit();
}

// Each list is scanned with the other literals of its earlier binary clauses marked. Meeting a
// marked literal again means a copy, meeting its negation means a unit: in the list of 3, (3 | 5)
// followed by (3 | -5) yields the unit 3.
void InternalState::mark_duplicated_binary_clauses_as_garbage() {
    if (!cdst_param::get_bool(param_id::deduplicate_use) || inconsistent || terminated_asynchronously()) return;
    start_simplifier(profile_module::deduplicate, mode_deduplicate);
    ++stats.deduplications;
    const std::int64_t found_before = stats.deduplicated + stats.failed;
    zb::zb_vector<int> stack;
    for (int idx = 1; idx <= max_var && !inconsistent; ++idx) {
        if (!flags(idx).active_var()) continue;
        int unit = 0;
        for (const int lit : {-idx, idx}) {
            if (unit != 0) break;
            zb::zb_vector<Watch>& ws = watch_list(lit);
            std::size_t j = 0;
            for (std::size_t i = 0; i < ws.size(); ++i) {
                const Watch w = ws[i];
                // The watch is kept first and taken back with --j when its clause is dropped, so
                // slot j - 1 holds the current watch while the clause is examined.
                ws[j++] = w;
                if (w.size != 2) continue;
                const int other = w.blocking_literal;
                Clause* c = w.clause;
                const int m = marked(other);
                if (m > 0) {
                    if (c->garbage()) {
                        --j;
                        continue;
                    }
                    Clause* removed = c;
                    // An irredundant copy wins over the earlier one: its watch moves into the
                    // earlier slot and the earlier clause goes instead. The bound k + 1 < j leaves
                    // out the slot just written for c itself.
                    if (!c->redundant()) {
                        for (std::size_t k = 0; k + 1 < j; ++k) {
                            Watch& earlier = ws[k];
                            if (earlier.size != 2 || earlier.blocking_literal != other || earlier.clause->garbage())
                                continue;
                            removed = earlier.clause;
                            earlier = w;
                            break;
                        }
                    }
                    ++stats.subsumed;
                    ++stats.deduplicated;
                    mark_garbage(removed);
                    --j;
                } else if (m < 0) {
                    // With the unit negated, c forces `other`, which falsifies the earlier clause
                    // holding -other; hence this order in the chain.
                    if (lrat()) {
                        lrat_chain.push_back(c->id);
                        for (std::size_t k = 0; k + 1 < j; ++k) {
                            const Watch& earlier = ws[k];
                            if (earlier.size == 2 && earlier.blocking_literal == -other &&
                                !earlier.clause->garbage()) {
                                lrat_chain.push_back(earlier.clause->id);
                                break;
                            }
                        }
                    }
                    unit = lit;
                    // Every clause watched here contains `lit`, which is about to become true at
                    // the root, so the whole list can go.
                    j = 0;
                    break;
                } else if (!c->garbage()) {
                    mark(other);
                    stack.push_back(other);
                }
            }
            ws.resize(j);
            if (j == 0) ws.shrink_to_fit();
            // The marks belong to the list of one literal and must be gone before the next list is
            // read.
            for (int other : stack) unmark(other);
            stack.clear();
        }
        if (unit != 0) {
            ++stats.failed;
            ++stats.hyper_unary;
            assign_unit(unit);
            if (!propagate()) learn_empty_clause();
        }
    }
    stop_simplifier(profile_module::deduplicate, mode_deduplicate);
    if (opts.report_all || stats.deduplicated + stats.failed > found_before) report('2');
}

}  // namespace cdst

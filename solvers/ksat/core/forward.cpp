// Forward subsumption at the start of each elimination round: duplicated
// binary clauses go, then every scheduled irredundant large clause is
// checked, shortest first, against the clauses checked before it through
// one-watched occurrence lists; a subsumed clause is deleted, and a clause
// that resolves with one of them into a subset of itself loses a literal.

#include <algorithm>

#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

// Runs two passes, one over binary clauses and one over large clauses, timed under nested profile
// sections. The binary pass can learn root units and hit a contradiction; the large pass is then
// skipped and the result stays true. Flags on variables decide which clauses take part. The large
// pass clears the subsume flags at its end, sets them again where a check is still due, and
// returns false if it set one while the formula is consistent. Both passes share m_elim_marks,
// indexed by literal, and zero their marks before they propagate, so that the next user finds none
// set.
bool ksat_solver::ksat_forward_subsume_during_elimination() {
    m_profile.start(kis_profile_module::subsume);
    m_profile.start(kis_profile_module::forward);
    m_stats.inc(stat_id::forward_subsumptions);
    remove_all_duplicated_binary_clauses();
    bool complete = true;
    if (!m_inconsistent) complete = forward_subsume_all_clauses();
    m_profile.stop(kis_profile_module::forward);
    m_profile.stop(kis_profile_module::subsume);
    return complete;
}

bool ksat_solver::subsume_candidate_variable(std::uint32_t idx) const {
    constexpr std::uint8_t wanted = var_flag::active | var_flag::subsume;
    // Comparing with the whole mask demands both bits: a variable that is active but not flagged,
    // or flagged but no longer active, is no candidate.
    return (m_flags[idx] & wanted) == wanted;
}

// Compacts the watch list of `lit` in place, with p reading and q writing. A mark on `other` means
// that the binary clause (lit, other) was already seen in this list, so one scan finds the
// duplicates without comparing pairs. The result counts watches dropped from this list, so one
// duplicate adds one here and one more when the list of its other literal is scanned.
std::uint64_t ksat_solver::remove_duplicated_binaries_with_literal(lit_t lit) {
    std::vector<watch_unit>& stack = m_watch_store.stack_data;
    watch_block& block = m_watches[lit];
    std::uint64_t removed = 0, q = 0;
    for (std::uint64_t p = 0; p < block.size; ++p) {
        const watch_unit u = stack[block.begin + p];
        // Binaries whose other variable is no candidate are kept as they are. The caller visits
        // only candidate variables too, so a duplicate is dropped from both of its lists or from
        // neither.
        if (u.binary() && subsume_candidate_variable(lit_idx(u.value()))) {
            const lit_t other = u.value();
            if (m_elim_marks[other] != 0) {
                // Both lists drop their own watch, but the clause is deleted and counted once,
                // from the side of its smaller literal. For literals 4 and 9, the scan of 4
                // deletes the clause and the scan of 9 only drops the watch.
                if (lit < other) {
                    ksat_delete_binary(false, lit, other);
                    m_stats.inc(stat_id::duplicated);
                    m_stats.inc(stat_id::subsumed);
                }
                ++removed;
                continue;
            }
            // (lit, other) and (lit, -other) together imply `lit`. It is only noted here; the
            // caller learns it after all lists have been scanned.
            if (m_elim_marks[lit_not(other)] != 0) m_delayed_units.push_back(lit);
            m_elim_marks[other] = 1;
        }
        stack[block.begin + q++] = u;
    }
    // Clearing the marks of the kept binaries is enough, because a dropped duplicate has the same
    // other literal as one that was kept.
    for (std::uint64_t p = 0; p < q; ++p) {
        const watch_unit u = stack[block.begin + p];
        if (u.binary()) m_elim_marks[u.value()] = 0;
    }
    ksat_resize_vector(block, q);
    return removed;
}

void ksat_solver::learn_root_unit(lit_t lit) {
    ksat_learned_unit(lit);
}

void ksat_solver::remove_all_duplicated_binary_clauses() {
    if (m_elim_marks.size() < 2 * static_cast<std::size_t>(m_vars)) {
        m_elim_marks.resize(2 * static_cast<std::size_t>(m_vars), 0);
    }
    std::uint64_t removed = 0;
    for (std::uint32_t idx = 0; idx < m_vars; ++idx) {
        if (!subsume_candidate_variable(idx)) continue;
        removed += remove_duplicated_binaries_with_literal(pos_lit(idx));
        removed += remove_duplicated_binaries_with_literal(lit_not(pos_lit(idx)));
    }
    const bool units = !m_delayed_units.empty();
    // A literal can be delayed more than once, and so can its negation. A literal that is already
    // true is skipped, and one that is already false makes the formula inconsistent, as when both
    // a and -a were delayed.
    for (lit_t lit : m_delayed_units) {
        if (val(lit) < 0) {
            root_inconsistent();
            break;
        }
        if (val(lit) == 0) learn_root_unit(lit);
    }
    m_delayed_units.clear();
    if (!m_inconsistent) eliminate_propagate();
    ksat_report(removed == 0 && !units, '2', "remove_duplicates");
}

bool ksat_solver::forward_subsume_all_clauses() {
    std::vector<ref_t>& candidates = m_forward_candidates;
    candidates.clear();
    const auto clause_limit = static_cast<std::uint32_t>(std::max(pint(param_id::subsume_clause_limit), std::int32_t{1}));
    for (ref_t ref = 0; ref < m_arena.size(); ref = static_cast<ref_t>(ref + clause_storage_words(ref))) {
        if (m_last_irredundant != INVALID_REF && ref > m_last_irredundant) break;
        const std::uint32_t size = csize(ref);
        if (size == 0) break;
        if (hdr(ref) & clause_header::garbage) continue;
        // The clause's own subsume bit is wiped before the checks. forward_strengthen sets it
        // again when it shrinks a clause in place, and the last loop over the candidates relies on
        // this to tell such clauses from the others.
        hdr(ref) &= static_cast<std::uint8_t>(~clause_header::subsume);
        if ((hdr(ref) & clause_header::redundant) || size > clause_limit) continue;
        std::uint32_t flagged = 0;
        bool satisfied = false;
        for (std::uint32_t i = 0; i < size && !satisfied; ++i) {
            const lit_t lit = clit(ref, i);
            satisfied = val(lit) > 0;
            flagged += (m_flags[lit_idx(lit)] & var_flag::subsume) != 0;
        }
        if (satisfied) {
            ksat_mark_clause_as_garbage(ref);
            continue;
        }
        // With flags on a and b only, (a b c) is scheduled and (a c d) is not.
        if (flagged >= 2) candidates.push_back(ref);
    }
    const std::size_t n = candidates.size();
    const std::uint64_t irredundant = stat(stat_id::clauses_irredundant);
    ksat_phase("forward", stat_id::forward_subsumptions, "scheduled %zu irredundant clauses %.0f%%", n,
               irredundant != 0 ? 100.0 * static_cast<double>(n) / static_cast<double>(irredundant) : 0.0);
    // A clause can only be subsumed by one connected earlier, so the short ones have to come
    // first. Clauses of equal size keep their arena order, which makes the outcome repeatable.
    std::stable_sort(candidates.begin(), candidates.end(), [this](ref_t a, ref_t b) { return csize(a) < csize(b); });
    const auto limit = static_cast<std::uint64_t>(std::max(pint(param_id::subsume_occur_limit), std::int32_t{0}));
    const std::uint64_t budget = set_effort_limit(param_id::forward_effort, stat_id::forward_steps,
                                                  static_cast<std::uint64_t>(ksat_nlogpown(n + 1, 1)));
    std::size_t checked = 0, subsumed = 0, strengthened = 0;
    m_forward_new_binaries.clear();
    for (ref_t ref : candidates) {
        // Stopping early leaves `checked` as a split point in the sorted candidates: those below
        // that index were checked, those from it on were not and get their variables flagged again
        // further down.
        if (stat(stat_id::forward_steps) > budget || check_terminate(5)) break;
        ++checked;
        bool shortened = false;
        if (forward_subsumed_clause(ref, shortened)) {
            ++subsumed;
        } else if (shortened) {
            ++strengthened;
        }
        if (m_inconsistent) break;
        // This covers more than subsumed clauses: a satisfied clause and one that became a unit or
        // a binary clause are garbage too and must not be connected.
        if (hdr(ref) & clause_header::garbage) continue;
        // Connect the clause to the shortest occurrence list of its literals.
        lit_t best = INVALID_LIT;
        std::uint64_t best_size = 0;
        bool connect = true;
        const std::uint32_t size = csize(ref);
        for (std::uint32_t i = 0; i < size && connect; ++i) {
            const lit_t lit = clit(ref, i);
            if (!(m_flags[lit_idx(lit)] & var_flag::active)) continue;
            // One active literal with an unflagged variable keeps the clause out of the lists. The
            // clause itself was still checked, but it is not used to subsume later ones in this
            // run.
            if (!(m_flags[lit_idx(lit)] & var_flag::subsume)) connect = false;
            const std::uint64_t length = m_watches[lit].size;
            // Ties go to the later literal: with list lengths 4, 2 and 2 the third one is chosen.
            // A single watch is enough because forward_subsumed_clause goes through the lists of
            // the active literals of its clause and of their negations, so the choice made here
            // does not hide the clause from it.
            if (best == INVALID_LIT || length <= best_size) {
                best = lit;
                best_size = length;
            }
        }
        if (connect && best != INVALID_LIT && best_size <= limit) {
            ksat_push_vectors(m_watches[best], watch_unit::make(ref, watch_unit::valid_flag));
        }
    }
    if (!m_quiet) {
        const double checked_share = n != 0 ? 100.0 * static_cast<double>(checked) / static_cast<double>(n) : 0.0;
        const auto share_of_checked = [checked](std::size_t count) {
            return checked != 0 ? 100.0 * static_cast<double>(count) / static_cast<double>(checked) : 0.0;
        };
        if (subsumed > 0) {
            ksat_phase("forward", stat_id::forward_subsumptions, "subsumed %zu clauses %.2f%% of %zu checked %.0f%%",
                       subsumed, share_of_checked(subsumed), checked, checked_share);
        }
        if (strengthened > 0) {
            ksat_phase("forward", stat_id::forward_subsumptions, "strengthened %zu clauses %.2f%% of %zu checked %.0f%%",
                       strengthened, share_of_checked(strengthened), checked, checked_share);
        }
        if (subsumed == 0 && strengthened == 0) {
            ksat_phase("forward", stat_id::forward_subsumptions,
                       "no clause subsumed nor strengthened out of %zu checked %.0f%%", checked, checked_share);
        }
    }
    // The flags that forward_strengthen set during the run go as well. They are rebuilt below from
    // the clauses' subsume bits and from m_forward_new_binaries, so a flag that remains afterwards
    // stands for a check still due.
    for (std::uint32_t idx = 0; idx < m_vars; ++idx) m_flags[idx] &= static_cast<std::uint8_t>(~var_flag::subsume);
    std::size_t unchecked = 0;
    bool flagged = false;
    auto flag_again = [this, &flagged](lit_t lit) {
        std::uint8_t& f = m_flags[lit_idx(lit)];
        if (f & var_flag::subsume) return;
        f |= var_flag::subsume;
        m_stats.inc(stat_id::variables_added);
        flagged = true;
    };
    // Unchecked candidates and clauses strengthened in place are checked
    // again next time, and so are the binary clauses made by strengthening.
    for (std::size_t k = 0; k < n && !m_inconsistent; ++k) {
        const ref_t ref = candidates[k];
        if (hdr(ref) & clause_header::garbage) continue;
        // With 10 candidates and 6 checked, the one at index 2 needs its subsume bit to be flagged
        // again, while those at 6 to 9 are flagged without it.
        if (k < checked && !(hdr(ref) & clause_header::subsume)) continue;
        ++unchecked;
        const std::uint32_t size = csize(ref);
        for (std::uint32_t i = 0; i < size; ++i) flag_again(clit(ref, i));
    }
    if (!m_inconsistent) {
        // New binary clauses are not candidates and are not counted in `unchecked`, so the message
        // can say that all clauses were checked while the method still returns false.
        for (lit_t lit : m_forward_new_binaries) flag_again(lit);
    }
    m_forward_new_binaries.clear();
    if (unchecked > 0) {
        ksat_phase("forward", stat_id::forward_subsumptions, "%zu unchecked clauses remain %.0f%%", unchecked,
                   n != 0 ? 100.0 * static_cast<double>(unchecked) / static_cast<double>(n) : 0.0);
    } else {
        ksat_phase("forward", stat_id::forward_subsumptions, "all %zu scheduled clauses checked", n);
    }
    ksat_report(subsumed == 0, 's', "forward_subsume");
    return !flagged || m_inconsistent;
}

// Marks the unassigned literals of the clause and lets forward_literal compare the marks with
// connected clauses. Only a subsumed clause gives true. A satisfied, unit or strengthened clause
// may be garbage on return as well but gives false, so the caller has to test the garbage bit too.
bool ksat_solver::forward_subsumed_clause(ref_t ref, bool& strengthened) {
    const std::uint32_t size = csize(ref);
    std::uint32_t k = 0;
    lit_t unit = INVALID_LIT;
    for (std::uint32_t i = 0; i < size; ++i) {
        const lit_t lit = clit(ref, i);
        if (val(lit) > 0) {
            for (std::uint32_t j = 0; j < i; ++j) m_elim_marks[clit(ref, j)] = 0;
            ksat_mark_clause_as_garbage(ref);
            return false;
        }
        if (val(lit) < 0) continue;
        m_elim_marks[lit] = 1;
        unit = lit;
        ++k;
    }
    // No unassigned literal means a contradiction, and one means a unit. The marks are cleared
    // first, since this path returns before the common clearing below.
    if (k < 2) {
        for (std::uint32_t i = 0; i < size; ++i) m_elim_marks[clit(ref, i)] = 0;
        if (k == 0) {
            root_inconsistent();
        } else {
            learn_root_unit(unit);
            ksat_mark_clause_as_garbage(ref);
            eliminate_propagate();
        }
        return false;
    }
    const auto limit = static_cast<std::uint64_t>(std::max(pint(param_id::subsume_occur_limit), std::int32_t{0}));
    m_stats.inc(stat_id::forward_steps);
    bool subsumed = false;
    lit_t remove = INVALID_LIT;
    for (std::uint32_t i = 0; i < size && !subsumed; ++i) {
        const lit_t lit = clit(ref, i);
        if (!(m_flags[lit_idx(lit)] & var_flag::active)) continue;
        // Binary clauses are watched from both literals, so the negated list can skip them: for (a
        // b c) and (-a b), the list of b already offers a for removal. A large clause is connected
        // to one literal only, which may be the negated one, so both lists are searched for those.
        // Finding a removal does not end the loop, since a later list may show that the whole
        // clause is subsumed. If several are found, the last one counts.
        subsumed = forward_literal(lit, true, remove, limit) || forward_literal(lit_not(lit), false, remove, limit);
    }
    for (std::uint32_t i = 0; i < size; ++i) m_elim_marks[clit(ref, i)] = 0;
    if (subsumed) {
        ksat_mark_clause_as_garbage(ref);
        m_stats.inc(stat_id::subsumed);
        m_stats.inc(stat_id::forward_subsumed);
        return true;
    }
    if (remove != INVALID_LIT) forward_strengthen(ref, k, remove, strengthened);
    return false;
}

// The clause `ref` with `unassigned` unassigned literals loses `remove`
// (self-subsuming resolution): a unit is learned, a ternary clause becomes
// a binary clause, a longer one shrinks in place. The shorter clause
// reaches proof and checker before the old one is deleted.
void ksat_solver::forward_strengthen(ref_t ref, std::uint32_t unassigned, lit_t remove, bool& strengthened) {
    m_stats.inc(stat_id::strengthened);
    m_stats.inc(stat_id::forward_strengthened);
    const std::uint32_t size = csize(ref);
    if (unassigned == 2) {
        lit_t unit = INVALID_LIT;
        for (std::uint32_t i = 0; i < size; ++i) {
            const lit_t lit = clit(ref, i);
            if (lit != remove && val(lit) == 0) unit = lit;
        }
        learn_root_unit(unit);
        ksat_mark_clause_as_garbage(ref);
        strengthened = true;
        eliminate_propagate();
        return;
    }
    ksat_shrink_clause_in_proof(ref, remove, INVALID_LIT);
    if (!ksat_check_shrink_clause(ref, remove, INVALID_LIT)) return;
    std::uint8_t& removed_flags = m_flags[lit_idx(remove)];
    // The variable has lost an occurrence, so it becomes a candidate for elimination again. The
    // test keeps fixed variables out and counts a variable only when its flag really changes.
    if (!(removed_flags & (var_flag::eliminate | var_flag::fixed))) {
        removed_flags |= var_flag::eliminate;
        m_stats.inc(stat_id::variables_removed);
    }
    auto flag_subsume = [this](lit_t lit) {
        std::uint8_t& f = m_flags[lit_idx(lit)];
        if (f & var_flag::subsume) return;
        f |= var_flag::subsume;
        m_stats.inc(stat_id::variables_added);
    };
    if (unassigned == 3) {
        lit_t kept[2] = {INVALID_LIT, INVALID_LIT};
        std::uint32_t n = 0;
        for (std::uint32_t i = 0; i < size; ++i) {
            const lit_t lit = clit(ref, i);
            if (lit != remove && val(lit) == 0) kept[n++] = lit;
        }
        // The old clause stays in the arena as garbage, hence its whole storage is added to the
        // garbage bytes, while the new binary clause exists only as the two watches pushed below.
        m_stats.add(stat_id::arena_garbage, clause_storage_words(ref) * c_word_bytes);
        hdr(ref) |= clause_header::garbage;
        flag_subsume(kept[0]);
        flag_subsume(kept[1]);
        constexpr std::uint8_t flags = watch_unit::binary_flag | watch_unit::valid_flag;
        ksat_push_vectors(m_watches[kept[0]], watch_unit::make(kept[1], flags));
        ksat_push_vectors(m_watches[kept[1]], watch_unit::make(kept[0], flags));
        m_forward_new_binaries.push_back(kept[0]);
        m_forward_new_binaries.push_back(kept[1]);
        strengthened = true;
        return;
    }
    std::uint32_t kept = 0;
    // Literals that are false at the root are dropped along with `remove`. For six literals with
    // one false, `unassigned` is 5 and four literals end up in slots 0 to 3. Writing in place
    // works because `kept` never runs ahead of i.
    for (std::uint32_t i = 0; i < size; ++i) {
        const lit_t lit = clit(ref, i);
        if (lit == remove || val(lit) != 0) continue;
        set_clit(ref, kept++, lit);
        flag_subsume(lit);
    }
    if (!(hdr(ref) & clause_header::shrunken)) {
        hdr(ref) |= clause_header::shrunken;
        // The marker goes into the last slot of the size before the first shrink, which the loop
        // above cannot have filled because at least `remove` is gone. On a second shrink the size
        // is already smaller, so the bit keeps the first marker where it is.
        set_clit(ref, size - 1, INVALID_LIT);
    }
    set_csize(ref, kept);
    set_searched(ref, 2);
    hdr(ref) |= clause_header::subsume;
}

// Whether a binary clause (only with `binaries`) or a connected large
// clause in the list of `lit` subsumes the marked clause. A clause that
// would subsume it but for one literal whose negation is marked gives that
// negation in `remove`: the marked clause can lose it.
bool ksat_solver::forward_literal(lit_t lit, bool binaries, lit_t& remove, std::uint64_t limit) {
    watch_block& block = m_watches[lit];
    if (block.size == 0 || block.size > limit) return false;
    std::vector<watch_unit>& stack = m_watch_store.stack_data;
    // The scan costs one step plus one per started group of 32 watches: 40 watches give 1 + 71 /
    // 32 = 3. Each large clause adds one more, and the scan stops once the steps exceed the
    // occurrence limit.
    std::uint64_t steps = 1 + (block.size + 31) / 32, checks = 0;
    std::uint64_t p = 0, q = 0;
    bool subsumed = false;
    for (; p < block.size && steps <= limit && !subsumed; ++p) {
        const watch_unit u = stack[block.begin + p];
        if (u.binary()) {
            stack[block.begin + q++] = u;
            if (!binaries) continue;
            const lit_t other = u.value();
            // For the marked clause (a b c), finding (a b) in the list of a subsumes it, while (a
            // -b) lets it lose b.
            if (m_elim_marks[other] != 0) {
                subsumed = true;
            } else if (m_elim_marks[lit_not(other)] != 0) {
                remove = lit_not(other);
                ++p;
                break;
            }
            continue;
        }
        ++steps;
        const ref_t d = u.value();
        // A watch that is not copied back is dropped, so garbage clauses leave the list as it is
        // scanned.
        if (hdr(d) & clause_header::garbage) continue;
        ++checks;
        const std::uint32_t size = csize(d);
        bool passes = true, satisfied = false;
        lit_t candidate = INVALID_LIT;
        for (std::uint32_t i = 0; i < size && passes; ++i) {
            const lit_t x = clit(d, i);
            // Marked and false literals of d are no obstacle. One literal whose negation is marked
            // is tolerated as the candidate; a second one, or an unrelated unassigned literal,
            // rejects d. For the marked (a b c), d = (-a b) gives a, while (-a -b) and (a x) are
            // rejected.
            if (m_elim_marks[x] != 0 || val(x) < 0) continue;
            if (val(x) > 0) {
                satisfied = true;
                break;
            }
            if (candidate == INVALID_LIT && m_elim_marks[lit_not(x)] != 0) {
                candidate = lit_not(x);
                continue;
            }
            passes = false;
        }
        if (satisfied) {
            ksat_mark_clause_as_garbage(d);
            ++p;
            break;
        }
        stack[block.begin + q++] = u;
        if (!passes) continue;
        if (candidate == INVALID_LIT) {
            subsumed = true;
        } else {
            remove = candidate;
        }
    }
    // The unread watches move down behind the kept ones. Without this the resize would cut them
    // off after an early stop, binary clauses included.
    for (; p < block.size; ++p) stack[block.begin + q++] = stack[block.begin + p];
    ksat_resize_vector(block, q);
    m_stats.add(stat_id::subsumption_checks, checks);
    m_stats.add(stat_id::forward_checks, checks);
    m_stats.add(stat_id::forward_steps, steps);
    return subsumed;
}

}  // namespace kis

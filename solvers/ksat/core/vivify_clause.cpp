// Vivifying one learned clause: the negations of its literals are decided
// one after the other (most frequent first) and propagated with the clause
// itself left out. A true literal makes the clause implied, a conflict whose
// analysis stays inside the clause makes it subsumed, and literals found
// false or a conflict give a shorter clause that replaces it. Also the
// simplification of every candidate at scheduling time.

#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

namespace {
constexpr const char* c_simplify_function = "simplify_vivification_candidate";
}

void ksat_solver::vivify_inc_subsume() {
    m_stats.inc(stat_id::vivify_subsumed);
    m_stats.inc(stat_id::subsumed);
}

void ksat_solver::vivify_inc_strengthened() {
    m_stats.inc(stat_id::vivify_strengthened);
    m_stats.inc(stat_id::strengthened);
}

// Returns true when a root-true literal satisfied the clause, which is then garbage. The false
// return covers the rest: a failed precondition, nothing to drop, a clause shortened in place, and
// also a clause replaced by a binary one. So after false the garbage flag still has to be read
// before ref is used. It needs decision level 0, where each assigned value is permanent, and an
// empty m_clause, which serves as scratch space for the unassigned literals.
bool ksat_solver::simplify_vivification_candidate(ref_t ref) {
    if (level() != 0) {
        ZB_LOG_AS(ksat, warning, c_simplify_function, "Simplify vivification: level <%d> != 0",
                  static_cast<int>(level()));
        return false;
    }
    if (!(hdr(ref) & clause_header::redundant)) {
        ZB_LOG_AS(ksat, warning, c_simplify_function, "Simplify vivification: clause is not redundant");
        return false;
    }
    if (!m_clause.empty()) {
        ZB_LOG_AS(ksat, warning, c_simplify_function, "Simplify vivification: clause sstack is not empty.");
        return false;
    }
    const std::uint32_t old_size = csize(ref);
    for (std::uint32_t i = 0; i < old_size; ++i) {
        const lit_t lit = clit(ref, i);
        const std::int8_t v = val(lit);
        if (v > 0) {
            ksat_mark_clause_as_garbage(ref);
            m_clause.clear();
            return true;
        }
        if (v == 0) m_clause.push_back(lit);
    }
    const auto k = static_cast<std::uint32_t>(m_clause.size());
    if (k == old_size) {
        m_clause.clear();
        return false;
    }
    // Two literals left means the clause moves to binary form, which is a new clause and not a
    // shorter version of ref. The old one is therefore marked garbage here, and the in-place
    // shrinking below is skipped.
    if (k == 2) {
        ksat_new_binary_clause(true, m_clause[0], m_clause[1]);
        m_large_after_binary = false;
        ksat_mark_clause_as_garbage(ref);
        m_clause.clear();
        return false;
    }
    // The shorter clause reaches checker and proof before the old one leaves.
    ksat_check_and_add_internal(m_clause.size(), m_clause.data());
    proof_lits(false, m_clause.data(), m_clause.size());
    // The old literals are copied out because the checker and the proof need the full clause,
    // false literals included.
    clause_lits(ref, m_vivify_old);
    ksat_remove_checker_internal(m_vivify_old.size(), m_vivify_old.data());
    proof_lits(true, m_vivify_old.data(), m_vivify_old.size());
    std::uint32_t j = 0;
    // Compacts in place and keeps the order. The write index j cannot pass the read index i, so no
    // literal is overwritten before it is read. With literals a b c d e and c false at the root,
    // the slots become a b d e and j ends at 4.
    for (std::uint32_t i = 0; i < old_size; ++i) {
        const lit_t lit = clit(ref, i);
        if (val(lit) < 0 && m_assigned[lit_idx(lit)].level == 0) continue;
        set_clit(ref, j++, lit);
    }
    m_clause.clear();
    if (j <= 2) {
        ZB_LOG_AS(ksat, warning, c_simplify_function, "Simplify vivification: new size[%d] <= 2", static_cast<int>(j));
        return false;
    }
    if (j != k) {
        ZB_LOG_AS(ksat, warning, c_simplify_function, "Simplify vivification: new size[%d] != non false count[%d]",
                  static_cast<int>(j), static_cast<int>(k));
        return false;
    }
    if (j >= old_size) {
        ZB_LOG_AS(ksat, warning, c_simplify_function, "Simplify vivification: new size[%d] >= ols size[%d]",
                  static_cast<int>(j), static_cast<int>(old_size));
        return false;
    }
    set_csize(ref, j);
    // The saved search position may lie beyond the new end, so it goes back to 2, the first slot
    // after the two leading literals.
    set_searched(ref, 2);
    // Keeps the glue below the clause size. A clause cut from 5 to 4 literals with glue 4 is
    // promoted to glue 3, while glue 2 is left alone.
    if (glue_of(ref) >= j) ksat_promote_clause(ref, j - 1);
    // At the first shrink the last slot of the original extent gets INVALID_LIT. It is free
    // because j is below old_size. Later shrinks must leave the marker where it is, since old_size
    // is then no longer the original length.
    if (!(hdr(ref) & clause_header::shrunken)) {
        hdr(ref) |= clause_header::shrunken;
        set_clit(ref, old_size - 1, INVALID_LIT);
    }
    return false;
}

// Queues a variable at most once. Root-level literals are left out, as they hold without any
// decision and add nothing to a derived clause. The list serves both as the work queue of
// vivify_analyze and as the record of which analyzed flags reset_vivify_analyzed has to clear.
void ksat_solver::vivify_analyze_literal(lit_t lit) {
    assigned_t& a = m_assigned[lit_idx(lit)];
    if (a.level == 0 || a.analyzed) return;
    a.analyzed = true;
    m_vivify_analyzed.push_back(lit);
}

// Seeds the analysis queue with the literals of the conflicting clause. A binary conflict has no
// arena clause: its ref is INVALID_REF and its two literals are kept in the conflict itself.
void ksat_solver::vivify_binary_or_large_conflict() {
    if (m_conflict.ref == INVALID_REF) {
        vivify_analyze_literal(m_conflict.a);
        vivify_analyze_literal(m_conflict.b);
        return;
    }
    const std::uint32_t size = csize(m_conflict.ref);
    for (std::uint32_t i = 0; i < size; ++i) vivify_analyze_literal(clit(m_conflict.ref, i));
}

// Has to run after each analysis, whatever its outcome. A flag left set would make the next
// analysis skip that variable, and literals left in m_clause would end up in the next derived
// clause.
void ksat_solver::reset_vivify_analyzed() {
    for (lit_t lit : m_vivify_analyzed) m_assigned[lit_idx(lit)].analyzed = false;
    m_vivify_analyzed.clear();
    m_clause.clear();
}

// Walks the implication graph back from the conflict to the decisions and collects the false
// decision literals in m_clause. As the decisions are negations of candidate literals, the result
// is a subset of the candidate. On the way it tests whether the conflict or a reason clause lies
// wholly inside the candidate. Returns true for subsumed. The irredundant output is written only
// when it returns false.
bool ksat_solver::vivify_analyze(ref_t ref, bool* irredundant) {
    std::vector<std::int8_t>& marks = m_vivify_marks;
    const std::uint32_t size = csize(ref);
    // The marks are indexed by literal, not by variable, so opposite signs stay apart. They are
    // all zero between calls, which is why they are cleared below before either return.
    for (std::uint32_t i = 0; i < size; ++i) marks[clit(ref, i)] = 1;
    const bool learned = (hdr(ref) & clause_header::redundant) != 0;
    auto root_false = [this](lit_t lit) { return val(lit) < 0 && m_assigned[lit_idx(lit)].level == 0; };

    // The conflicting clause itself may be contained in the candidate.
    bool conflict_irredundant = false;
    bool contained = true;
    if (m_conflict.ref == INVALID_REF) {
        conflict_irredundant = !m_conflict_redundant;
        for (lit_t lit : {m_conflict.a, m_conflict.b}) contained = contained && (root_false(lit) || marks[lit]);
    } else {
        conflict_irredundant = !(hdr(m_conflict.ref) & clause_header::redundant);
        const std::uint32_t n = csize(m_conflict.ref);
        for (std::uint32_t i = 0; i < n && contained; ++i) {
            const lit_t lit = clit(m_conflict.ref, i);
            contained = root_false(lit) || marks[lit];
        }
    }
    // A clause contained in the candidate makes it superfluous: conflict (a c) subsumes candidate
    // (a b c). A learned candidate may give way to any such clause, but an irredundant one only to
    // an irredundant clause, because learned clauses can be deleted later.
    bool subsumed = (learned || conflict_irredundant) && contained;
    bool irred = conflict_irredundant;

    // The queue grows while it is read, so the loop uses an index and copies the literal. An
    // iterator or a reference could dangle after a push.
    for (std::size_t i = 0; i < m_vivify_analyzed.size(); ++i) {
        const lit_t lit = m_vivify_analyzed[i];
        const assigned_t& a = m_assigned[lit_idx(lit)];
        if (a.binary) {
            // For a binary reason the field holds the other literal instead of a clause reference.
            // Here lit is false, so the reason clause consists of the negation of lit and of
            // other, and these are the two literals looked up in the marks.
            const lit_t other = a.reason;
            const bool reason_learned = m_vivify_redundant_reason[lit_idx(lit)] != 0;
            if (reason_learned) irred = false;
            if ((!reason_learned || learned) && marks[lit_not(lit)] && marks[other]) subsumed = true;
            vivify_analyze_literal(other);
        } else if (a.reason == INVALID_REF) {
            // No reason means a decision: its negation was assumed, so lit itself belongs to the
            // derived clause.
            m_clause.push_back(lit);
        } else {
            const ref_t reason = a.reason;
            const bool reason_learned = (hdr(reason) & clause_header::redundant) != 0;
            if (reason_learned) irred = false;
            // Tracks whether this reason is contained in the candidate. The literal it forced true
            // is the negation of lit, so that sign is looked up, and then the remaining literals
            // above the root.
            bool s = marks[lit_not(lit)] != 0;
            const std::uint32_t n = csize(reason);
            for (std::uint32_t j = 0; j < n; ++j) {
                const lit_t other = clit(reason, j);
                if (lit_idx(other) == lit_idx(lit)) continue;
                if (m_assigned[lit_idx(other)].level == 0) continue;
                s = s && marks[other] != 0;
                vivify_analyze_literal(other);
            }
            if (s && (learned || !reason_learned)) subsumed = true;
        }
    }
    for (std::uint32_t i = 0; i < size; ++i) marks[clit(ref, i)] = 0;
    // A derived unit is worth more than dropping the candidate, so with exactly one literal the
    // subsumption is ignored and the caller learns the unit.
    if (subsumed && m_clause.size() != 1) return true;
    *irredundant = irred;
    return false;
}

// Replaces the candidate by the clause in m_clause, according to its length: a root unit, a new
// binary clause, or a shrink in place under the same ref. Returns false if nothing was gained,
// though the trail may have been shortened by then. candidate_size counts the literals that are
// not false at the root, so it can be lower than csize(ref).
bool ksat_solver::vivify_learn(ref_t ref, std::uint32_t candidate_size, bool irredundant, lit_t implied) {
    const std::size_t n = m_clause.size();
    if (n == 0) return false;  // would be the empty clause: never derived above the root
    if (n == 1) {
        // A unit holds without any decision, so it has to be assigned at the root, or backtracking
        // would undo it.
        if (level() > 0) ksat_backtrack_without_updating_phases(0);
        learn_root_unit(m_clause[0]);
        m_iterating = true;
        ksat_mark_clause_as_garbage(ref);
        // A conflict here leaves the solver inconsistent; the units found
        // reach the proof as they are assigned.
        (void)ksat_probing_propagate(INVALID_REF);
        vivify_inc_strengthened();
        m_stats.inc(stat_id::vivify_units);
        return true;
    }
    // Back to where the derived clause is not falsified by more than one level.
    std::uint32_t target = 0;
    bool unassigned = false;
    std::uint32_t highest = 0;
    for (lit_t lit : m_clause) {
        if (val(lit) == 0) {
            unassigned = true;
        } else {
            highest = std::max(highest, m_assigned[lit_idx(lit)].level);
        }
    }
    // With two or more literals unassigned the clause neither propagates nor conflicts, so the
    // current level can stay and its decisions remain usable for the next candidate.
    bool keep_level = false;
    if (unassigned) {
        std::uint32_t open = 0;
        for (lit_t lit : m_clause) {
            if (val(lit) == 0) ++open;
        }
        keep_level = open > 1;
    }
    if (!keep_level) {
        for (lit_t lit : m_clause) {
            if (val(lit) == 0) continue;
            const std::uint32_t lv = m_assigned[lit_idx(lit)].level;
            // Finds the second highest level of the clause. If all literals are false at levels 1,
            // 2 and 4, level 4 is skipped and the target is 2, which frees one literal. If the
            // literal of level 4 has already been unassigned by the caller, the others give the
            // same target 2.
            if (unassigned || lv != highest) target = std::max(target, lv);
        }
        if (target < level()) ksat_backtrack_without_updating_phases(target);
    }
    if (n == 2) {
        ksat_new_redundant_clause(1);
        m_large_after_binary = false;
        ksat_mark_clause_as_garbage(ref);
        vivify_inc_strengthened();
        return true;
    }
    if (n >= candidate_size) return false;
    (void)irredundant;  // only irredundant candidates would keep a clause that rests on learned ones

    ksat_check_and_add_internal(m_clause.size(), m_clause.data());
    proof_lits(false, m_clause.data(), m_clause.size());
    clause_lits(ref, m_vivify_old);
    ksat_remove_checker_internal(m_vivify_old.size(), m_vivify_old.data());
    proof_lits(true, m_vivify_old.data(), m_vivify_old.size());
    // The first two literals are saved because the slots are overwritten below, while the old
    // watches must still be removed under these literals.
    const lit_t old0 = m_vivify_old[0], old1 = m_vivify_old[1];
    std::vector<std::int8_t>& marks = m_vivify_marks;
    for (lit_t lit : m_clause) marks[lit] = 1;
    const auto old_size = static_cast<std::uint32_t>(m_vivify_old.size());
    std::uint32_t j = 0;
    for (lit_t lit : m_vivify_old) {
        // Filtering the old literals through the marks keeps their order and also drops those
        // false at the root, which are absent from m_clause.
        if (lit == implied || marks[lit]) set_clit(ref, j++, lit);
    }
    for (lit_t lit : m_clause) marks[lit] = 0;
    if (!(hdr(ref) & clause_header::shrunken)) {
        hdr(ref) |= clause_header::shrunken;
        set_clit(ref, old_size - 1, INVALID_LIT);
    }
    set_csize(ref, j);
    if (glue_of(ref) >= j) ksat_promote_clause(ref, j - 1);
    set_searched(ref, 2);
    ksat_unwatch_blocking(old0, ref);
    ksat_unwatch_blocking(old1, ref);
    // The leading literals may have changed, so the watches are set anew on slots 0 and 1, each
    // with the other as its blocking literal.
    ksat_watch_blocking(clit(ref, 0), clit(ref, 1), ref);
    ksat_watch_blocking(clit(ref, 1), clit(ref, 0), ref);
    vivify_inc_strengthened();
    return true;
}

// Tries to drop or shorten one candidate. It may start above the root, as the decisions left by
// the previous candidate are reused where they fit. True means that the clause was dropped or
// changed: after a shrink it lives on under ref, otherwise it is garbage. False can also go with a
// garbage clause, when a root-true literal was met. lits is scratch space of the caller and is
// overwritten.
bool ksat_solver::vivify_clause(ref_t ref, std::vector<lit_t>& lits, const std::vector<std::uint32_t>& counts) {
    lits.clear();
    const std::uint32_t size = csize(ref);
    for (std::uint32_t i = 0; i < size; ++i) {
        const lit_t lit = clit(ref, i);
        const std::int8_t v = val(lit);
        if (v != 0 && m_assigned[lit_idx(lit)].level == 0) {
            if (v > 0) {
                ksat_mark_clause_as_garbage(ref);
                break;
            }
            continue;
        }
        lits.push_back(lit);
    }
    if ((hdr(ref) & clause_header::garbage) || lits.size() == 2) return false;
    m_stats.inc(stat_id::vivify_checks);

    // A clause that is the reason of its only true literal would be used by
    // the propagation it is hidden from: undo that assignment first.
    {
        std::uint32_t open = 0, true_count = 0;
        lit_t true_lit = INVALID_LIT;
        for (std::uint32_t i = 0; i < size; ++i) {
            const lit_t lit = clit(ref, i);
            const std::int8_t v = val(lit);
            if (v == 0) ++open;
            if (v > 0) {
                ++true_count;
                true_lit = lit;
            }
        }
        // A clause that forces a literal has all its other literals false, so no other pattern
        // needs a look. Without the backtrack the loop below would meet the true literal and take
        // the clause as implied by the rest, although it had forced that literal itself.
        if (open == 0 && true_count == 1) {
            const assigned_t& a = m_assigned[lit_idx(true_lit)];
            if (!a.binary && a.reason == ref && a.level > 0) ksat_backtrack_without_updating_phases(a.level - 1);
        }
    }
    vivify_sort_lits_by_counts(lits.size(), lits.data(), counts);

    bool result = false;
    bool conflict = false;
    bool implied = false;
    std::uint32_t false_count = 0;
    for (std::size_t k = 0; k < lits.size(); ++k) {
        const lit_t lit = lits[k];
        // Decision k + 1 has to be the negation of literal k to be kept. If the trail holds the
        // decisions -a, -b, -c and the new order is a, b, d, then k = 0 and k = 1 are reused, and
        // at k = 2 the trail is cut back to level 2. A common order by counts makes such shared
        // prefixes likely.
        if (level() > k) {
            if (m_frames[k + 1].decision == lit_not(lit)) {
                m_stats.inc(stat_id::vivify_reused);
                m_stats.inc(stat_id::vivify_probes);
                continue;
            }
            ksat_backtrack_without_updating_phases(static_cast<std::uint32_t>(k));
        }
        const std::int8_t v = val(lit);
        // The negations decided so far already force this literal without help from the candidate.
        // That may rest on other learned clauses, which is enough to drop a learned clause but
        // would not be for an irredundant one.
        if (v > 0) {
            ksat_mark_clause_as_garbage(ref);
            m_stats.inc(stat_id::vivify_implied);
            implied = true;
            break;
        }
        // Already forced false by the earlier decisions, so it needs no decision and can be left
        // out of a shorter clause.
        if (v < 0) {
            ++false_count;
            continue;
        }
        m_stats.inc(stat_id::vivify_probes);
        ksat_internal_assume(lit_not(lit));
        // Passing ref keeps the candidate out of its own propagation; otherwise it could itself
        // force its last literal or raise the conflict.
        if (ksat_probing_propagate(ref)) {
            vivify_binary_or_large_conflict();
            conflict = true;
            break;
        }
    }
    if (implied) {
        result = true;
    } else if (conflict) {
        bool irredundant = false;
        // The analysis reads the levels and reasons of the conflict, so it comes before the
        // backtrack. A decision was just made, so there is at least one level to take back.
        const bool subsumed = vivify_analyze(ref, &irredundant);
        ksat_backtrack_without_updating_phases(level() - 1);
        if (subsumed) {
            ksat_mark_clause_as_garbage(ref);
            vivify_inc_subsume();
            result = true;
        } else {
            result = vivify_learn(ref, static_cast<std::uint32_t>(lits.size()), irredundant, INVALID_LIT);
        }
        reset_vivify_analyzed();
    } else {
        // Each literal was decided without a conflict, so none can be removed. Nothing has been
        // put into m_clause at this point, so no reset is needed.
        if (false_count == 0) return false;
        // Keeps the literals that were decided and drops those that propagation made false. If -a
        // and -b force -c in (a b c d), the clause (a b d) remains.
        for (lit_t lit : lits) {
            const assigned_t& a = m_assigned[lit_idx(lit)];
            if (val(lit) < 0 && a.level > 0 && !a.binary && a.reason == INVALID_REF) {
                vivify_analyze_literal(lit);
                m_clause.push_back(lit);
            }
        }
        result = vivify_learn(ref, static_cast<std::uint32_t>(lits.size()), false, INVALID_LIT);
        reset_vivify_analyzed();
    }
    if (result) m_stats.inc(stat_id::vivified);
    return result;
}

}  // namespace kis

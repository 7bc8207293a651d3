// The solver's side of the internal clause checker: translation of internal
// literals through the export table, the clause events and the model check.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/random.h"
#include "core/base/ssb.h"
#include "core/services/log.h"
#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

// Can be called again at any time: with debug mode off it drops an existing checker, otherwise it
// starts a new one that holds no clauses.
void ksat_solver::ksat_init_checker() {
    if (!m_debug_mode) {
        m_checker.reset();
        return;
    }
    zb::random_generator random;
    random.set_seed(static_cast<unsigned>(m_set.seed));
    std::array<std::uint32_t, 32> nonces{};
    // Setting the lowest bit makes each nonce odd. Multiplication by an odd number is invertible
    // modulo 2^32, so two different literals at the same position never contribute the same term
    // to the hash.
    for (std::uint32_t& nonce : nonces) nonce = static_cast<std::uint32_t>(random.generate_int()) | 1u;
    m_checker = std::make_shared<checker_t>(nonces);
}

void ksat_solver::ksat_release_checker() { m_checker.reset(); }

// Needs an existing checker, so callers ask checker_enabled first. On a false result the current
// line is empty and must not be added or removed, as it would stand for the empty clause.
bool ksat_solver::import_external_line(std::size_t size, const int* elits) {
    checker_t& c = *m_checker;
    c.begin_line();
    if (size > UINT32_MAX) {
        ZB_LOG_AS(ksat, critical, "import_external_literals", "can not check handle original clause of size %zu",
                  size);
        return false;
    }
    for (std::size_t i = 0; i < size; ++i) c.push_external(elits[i]);
    return true;
}

void ksat_solver::import_internal_line(std::size_t size, const unsigned* ilits) {
    checker_t& c = *m_checker;
    c.begin_line();
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned ilit = ilits[i];
        if (ilit > 2 * m_vars) break;
        // Lines are stored in external literals, which keeps them recognizable when internal
        // variables are renumbered. The exported number may itself be negative: if index 3 exports
        // to -5, literal 6 becomes -5 and literal 7 becomes 5.
        const int e = m_exports[lit_idx(ilit)];
        c.push_external((ilit & 1u) ? -e : e);
    }
}

// For clauses that are taken as given, such as input clauses, which need not follow from what the
// checker already holds.
void ksat_solver::ksat_add_unchecked_external(std::size_t size, const int* elits) {
    if (!checker_enabled()) return;
    if (import_external_line(size, elits)) m_checker->add_line();
}

void ksat_solver::ksat_add_unchecked_internal(std::size_t size, const unsigned* ilits) {
    if (!checker_enabled()) return;
    import_internal_line(size, ilits);
    m_checker->add_line();
}

// With the checker off the answer is true, so callers can treat false as a real failure. The line
// is stored even when the check fails.
bool ksat_solver::ksat_check_and_add_internal(std::size_t size, const unsigned* ilits) {
    if (!checker_enabled()) return true;
    import_internal_line(size, ilits);
    return m_checker->check_and_add_line();
}

bool ksat_solver::ksat_check_and_add_binary(unsigned a, unsigned b) {
    const unsigned lits[2] = {a, b};
    return ksat_check_and_add_internal(2, lits);
}

bool ksat_solver::ksat_check_and_add_unit(unsigned ilit) { return ksat_check_and_add_internal(1, &ilit); }

bool ksat_solver::ksat_check_and_add_empty() {
    if (!checker_enabled()) return true;
    m_checker->begin_line();
    return m_checker->check_and_add_line();
}

bool ksat_solver::ksat_remove_checker_internal(std::size_t size, const unsigned* ilits) {
    if (!checker_enabled()) return true;
    import_internal_line(size, ilits);
    return m_checker->remove_current_line();
}

bool ksat_solver::ksat_remove_checker_binary(unsigned a, unsigned b) {
    const unsigned lits[2] = {a, b};
    return ksat_remove_checker_internal(2, lits);
}

bool ksat_solver::ksat_remove_checker_external(std::size_t size, const int* elits) {
    if (!checker_enabled()) return true;
    if (!import_external_line(size, elits)) return false;
    return m_checker->remove_current_line();
}

// Replaces a clause by the copy without `remove` and without root-falsified literals; `keep` stays
// even if it is falsified at the root. The clause in the arena is only read, so this has to be
// called before it is shortened there.
bool ksat_solver::ksat_check_shrink_clause(ref_t ref, lit_t remove, lit_t keep) {
    if (!checker_enabled()) return true;
    const std::uint32_t size = csize(ref);
    std::vector<unsigned> shorter;
    shorter.reserve(size);
    for (std::uint32_t i = 0; i < size; ++i) {
        const lit_t lit = clit(ref, i);
        if (lit == remove) continue;
        if (lit != keep && val(lit) < 0 && m_assigned[lit_idx(lit)].level == 0) continue;
        shorter.push_back(lit);
    }
    // The shorter line is checked while the old one is still stored, because its derivation may
    // need the old one. Both steps run before the results are combined, so a failed check does not
    // leave the old line behind.
    const bool implied = ksat_check_and_add_internal(shorter.size(), shorter.data());
    clause_lits(ref, m_removed_literals);
    const bool removed = ksat_remove_checker_internal(m_removed_literals.size(), m_removed_literals.data());
    return implied && removed;
}

// Answers false with the checker off, unlike the check and remove calls. Overwrites
// m_removed_literals, so a caller must not keep its own data there.
bool ksat_solver::ksat_checker_contains_clause(ref_t ref) {
    if (!checker_enabled()) return false;
    clause_lits(ref, m_removed_literals);
    import_internal_line(m_removed_literals.size(), m_removed_literals.data());
    return m_checker->contains_line();
}

// Works on the recorded original clauses alone and does not consult the checker. The list holds
// external literals with a 0 after each clause: in 1 -2 0 3 0 the first clause spans positions 0
// to 1 and the second is position 3. Literals behind the last 0 are not looked at.
bool ksat_solver::ksat_check_satisfying_assignment() {
    if (!m_debug_mode) return true;
    std::size_t index = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < m_original_literals.size(); ++i) {
        if (m_original_literals[i] != 0) continue;
        ++index;
        bool satisfied = false;
        for (std::size_t j = start; j < i && !satisfied; ++j) {
            const int e = m_original_literals[j];
            if (get_ksat_value(e) == e) satisfied = true;
            // A clause with both a literal and its negation counts as satisfied whatever values
            // are reported, which covers variables without a value.
            for (std::size_t k = start; k < i && !satisfied; ++k) {
                if (m_original_literals[k] == -e) satisfied = true;
            }
        }
        if (!satisfied) {
            std::string text;
            for (std::size_t j = start; j < i; ++j) text += zb::ssb(" %d", m_original_literals[j]).c_str();
            ZB_LOG_AS(ksat, error, "ksat_check_satisfying_assignment",
                      "Error: unsatisfied clause (index = <%zd>): {%s }", index, text.c_str());
            return false;
        }
        start = i + 1;
    }
    ZB_LOG_AS(ksat, info, "ksat_check_satisfying_assignment", "Assignment satisfies all original clauses = %zd",
              index);
    return true;
}

void ksat_solver::ksat_print_checker_statistics(bool verbose) {
    if (m_quiet || !m_checker) return;
    const checker_t& c = *m_checker;
    if (verbose) m_stats.print_stat_param("checker_added", c.added, 1, "%", "");
    m_stats.print_stat_param("checker_checked", c.checked, c.added, "%", "added");
    if (verbose) m_stats.print_stat_param("checker_collisions", c.collisions, c.searches, "%", "per search");
    m_stats.print_stat_param("checker_decisions", c.decisions, 100 * c.checked, "", "per check");
    m_stats.print_stat_param("checker_propagations", c.propagations, 100 * c.checked, "", "per check");
    m_stats.print_stat_param("checker_removed", c.removed, c.added, "%", "added");
    m_stats.print_stat_param("checker_unchecked", c.unchecked, c.added, "%", "added");
}

}  // namespace kis

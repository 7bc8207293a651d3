// Definition extraction: the last and most general gate finder. The
// pivot's clauses, with the pivot left out, go to the kit; when they are
// unsatisfiable together, the clauses of an unsatisfiable core define the
// pivot and become the gate clauses of both sides. A core drawn from one
// side only proves that the pivot's value is implied: it is learned as a
// unit, in debug mode with proof output through the kit's core lemmas.

#include <algorithm>
#include <cstddef>

#include "core/services/log.h"
#include "solvers/ksat/core/kit.h"
#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

// Maps the kit's clause ids back to occurrences: ids below the pivot
// side's count are its occurrences, the rest those of the other side.
class definition_core_extractor final : public definition_extractor {
public:
    definition_core_extractor(ksat_solver& solver, int pivot_side) : m_solver(solver), m_side{pivot_side, 1 - pivot_side} {
        for (int s = 0; s < 2; ++s) m_size[s] = get_watch(s);
    }

    // Number of occurrences of side 0 (the pivot's) or 1 (its negation's).
    std::size_t get_watch(int side) const {
        if (side != 0 && side != 1) {
            ZB_LOG_AS(ksat, error, "get_watch", "Invalid index <%d> for watches in definition_extractor. (Valid = {0, 1})",
                      side);
            return 0;
        }
        const int s = m_side[side];
        return m_solver.m_elim_bin[s].size() + m_solver.m_elim_large[s].size();
    }

    void traverse_definition_core(std::uint32_t id) override {
        int side = 0;
        std::size_t offset = id;
        if (offset >= m_size[0]) {
            side = 1;
            offset -= m_size[0];
        }
        if (offset >= m_size[side]) {
            ZB_LOG_AS(ksat, error, "get_index", "Invalid offset <%zd> - it is larger than watch_block size <%zd>.",
                      static_cast<std::ptrdiff_t>(offset), static_cast<std::ptrdiff_t>(m_size[side]));
            return;
        }
        m_solver.m_gate_flag[m_side[side]][offset] = 1;
        ++m_found[side];
    }

    std::size_t found(int side) const { return m_found[side]; }

private:
    ksat_solver& m_solver;
    int m_side[2];
    std::size_t m_size[2] = {0, 0};
    std::size_t m_found[2] = {0, 0};
};

// Turns the kit's derivation of a one-sided core into lemmas (the unit
// added to each learned core clause) for checker and proof; at the empty
// clause the unit is learned and the lemmas are deleted again.
class lemma_extractor final : public i_lemma_extractor {
public:
    lemma_extractor(ksat_solver& solver, lit_t unit) : m_solver(solver), m_unit(unit) {}

    void traverse(bool learned, std::size_t size, const std::uint32_t* literals) override {
        ksat_solver& s = m_solver;
        if (!learned || !s.m_debug_mode || !s.pbool(param_id::proof_use)) return;
        const bool check = s.m_set.check_level >= 2;
        std::vector<std::uint32_t>& lemmas = s.m_added_lemmas;
        if (size > 0) {
            const std::size_t start = lemmas.size();
            lemmas.push_back(static_cast<std::uint32_t>(size + 1));
            lemmas.push_back(m_unit);
            lemmas.insert(lemmas.end(), literals, literals + size);
            const std::uint32_t* lemma = lemmas.data() + start + 1;
            if (check) s.ksat_check_and_add_internal(size + 1, lemma);
            s.proof_lits(false, lemma, size + 1);
        } else {
            if (s.val(m_unit) == 0) s.learn_root_unit(m_unit);
            for (std::size_t p = 0; p < lemmas.size(); p += 1 + lemmas[p]) {
                const std::uint32_t* lemma = lemmas.data() + p + 1;
                if (check) s.ksat_remove_checker_internal(lemmas[p], lemma);
                s.proof_lits(true, lemma, lemmas[p]);
            }
            lemmas.clear();
        }
        ++m_lemmas;
    }

private:
    ksat_solver& m_solver;
    lit_t m_unit;
    std::uint32_t m_lemmas = 0;
};

bool ksat_solver::ksat_find_definition(int side) {
    if (!pbool(param_id::definitions_use) || !m_kit) return false;
    m_profile.start(kis_profile_module::definition);
    kit& k = *m_kit;
    k.kit_clear();
    m_added_lemmas.clear();
    definition_core_extractor extractor(*this, side);
    k.kit_track_antecedents();
    const lit_t pivot_var_lit = m_elim_pivot & ~1u;
    std::uint32_t next_id = 0;
    for (int i = 0; i < 2; ++i) {
        const int s = i == 0 ? side : 1 - side;
        const lit_t except = pivot_var_lit | static_cast<lit_t>(s);
        for (lit_t other : m_elim_bin[s]) k.kit_clause_with_id_and_exception(next_id++, 1, &other, INVALID_LIT);
        for (ref_t ref : m_elim_large[s]) {
            clause_lits(ref, m_removed_literals);
            k.kit_clause_with_id_and_exception(next_id++, m_removed_literals.size(), m_removed_literals.data(), except);
        }
    }
    m_stats.inc(stat_id::definitions_checked);
    const auto ticks = static_cast<std::uint64_t>(std::max(pint(param_id::definition_ticks), std::int32_t{0}));
    k.kit_set_ticks_limit(ticks);
    bool result = k.kit_solve() == static_cast<std::uint8_t>(zb::result_status::unsat);
    if (result) {
        k.kit_compute_clausal_core(nullptr);
        const std::int32_t cores = pint(param_id::definition_cores);
        for (std::int32_t round = 1; round < cores && result; ++round) {
            k.kit_shrink_to_clausal_core();
            k.kit_shuffle_clauses();
            k.kit_set_ticks_limit(10 * ticks);
            result = k.kit_solve() == static_cast<std::uint8_t>(zb::result_status::unsat);
            if (result) k.kit_compute_clausal_core(nullptr);
        }
    }
    if (result) {
        m_stats.inc(stat_id::definits_extracted);
        k.kit_traverse_core_ids(extractor);
        lit_t unit = INVALID_LIT;
        const lit_t lit = pivot_var_lit | static_cast<lit_t>(side);
        if (extractor.found(1) == 0) {
            unit = lit;
        } else if (extractor.found(0) == 0) {
            unit = lit_not(lit);
        }
        if (unit != INVALID_LIT) {
            m_stats.inc(stat_id::definition_units);
            if (m_debug_mode || (pbool(param_id::proof_use) && m_proof) || m_set.check_level >= 2) {
                lemma_extractor lemmas(*this, unit);
                k.kit_traverse_core_clauses(lemmas);
            } else {
                learn_root_unit(unit);
            }
        }
        m_resolve_gate = true;
    }
    m_analyzed.clear();
    m_profile.stop(kis_profile_module::definition);
    return result;
}

}  // namespace kis

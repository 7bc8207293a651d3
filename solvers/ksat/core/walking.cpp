// Entry of local search: checks, dense mode around one walk.

#include "solvers/ksat/core/ksat_solver.h"
#include "solvers/ksat/core/walk.h"

namespace kis {

namespace {
// Equals walker::c_binary_tag, that is bit 31. References and clause counts below this bound leave
// that bit clear for the tag.
constexpr std::uint64_t c_walk_limit = std::uint64_t{1} << 31;
}

// With no last irredundant clause recorded, the arena size takes its place: a bound that lies past
// every clause reference.
ref_t ksat_solver::walk_last_reference() const {
    return m_last_irredundant != INVALID_REF ? m_last_irredundant : static_cast<ref_t>(m_arena.size());
}

bool ksat_solver::ksat_walking() const {
    return walk_last_reference() < c_walk_limit && stat(stat_id::clauses_irredundant) < c_walk_limit;
}

void ksat_solver::ksat_walk() {
    const ref_t last = walk_last_reference();
    if (last >= c_walk_limit) {
        ksat_phase("walk", stat_id::walks, "last irredundant clause refer %u too large", last);
        return;
    }
    if (stat(stat_id::clauses_irredundant) >= c_walk_limit) {
        ksat_phase("walk", stat_id::walks, "way too many irredundant clauses %zu",
                   static_cast<std::size_t>(stat(stat_id::clauses_irredundant)));
        return;
    }
    // The walk starts from the saved phases, which the warm-up completes.
    if (m_params && pbool(param_id::warm_up_use)) ksat_warmup();
    stop_search_and_start_simplifier(kis_profile_module::walking);
    walking_phase();
    stop_simplifier_and_resume_search(kis_profile_module::walking);
}

void ksat_solver::walking_phase() {
    m_stats.inc(stat_id::walks);
    std::vector<litpair> binaries;
    std::vector<litwatch> redundant;
    // Both vectors must outlive the walk, because ksat_resume_sparse_mode gets them back at the
    // end. The inner block destroys the walker before that, so nothing of it remains when the
    // watches return to sparse mode.
    ksat_enter_dense_mode(&binaries, &redundant);
    {
        walker w(*this);
        w.init_walker();
        w.connect_binary_counters(binaries);
        w.connect_large_counters();
        w.finish_connect();
        w.init_walker_limit();
        w.local_search_round();
        w.save_final_minimum();
        w.release_walker();
    }
    ksat_resume_sparse_mode(false, &binaries, &redundant);
}

}  // namespace kis

#pragma once
// SAT sweeping: variables are taken one at a time from a schedule; the
// clauses around each one (its environment) go to the kit sub-solver, whose
// models and cores prove backbone literals (root units) and equivalent
// literal pairs (one literal is replaced by the other in the clauses
// connected to it). The sweeper is the state of one round; it lives while
// the solver is in dense mode.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "solvers/ksat/core/kit.h"
#include "solvers/ksat/core/types.h"

namespace kis {

class ksat_solver;

// A fresh schedule candidate: the sort value (occurrence count) in the low
// 32 bits, the variable in the high 32 bits.
using sweep_candidate = std::uint64_t;

class sweeper_t final : public i_lemma_extractor {
public:
    sweeper_t() = default;
    ~sweeper_t() override { destroy(); }
    sweeper_t(const sweeper_t&) = delete;
    sweeper_t& operator=(const sweeper_t&) = delete;

    // Set-up and release.
    void init(ksat_solver& owner);
    // Substituted active variables of the round; 0 once released.
    std::uint32_t destroy();
    void set_limit_values(std::uint64_t ticks, std::uint32_t clauses, std::uint32_t depth, std::uint32_t vars);
    void set_kit_ticks_limit();
    bool kit_ticks_limit_hit(const char* label) const;

    // The schedule: an intrusive doubly linked list over variables, swept
    // from `last`.
    void enqueue_variable_last(std::uint32_t var);
    void enqueue_variable_first(std::uint32_t var);
    void dequeue_variable(std::uint32_t var);
    bool scheduled_variable(std::uint32_t var) const;
    bool schedule_variable(std::uint32_t var);
    void schedule_literal(lit_t lit) { schedule_variable(lit_idx(lit)); }
    std::uint32_t reschedule_previously_remaining();
    std::uint32_t schedule_fresh();
    std::uint32_t incomplete_variables() const;
    void mark_all_scheduled_variables_as_incomplete();
    std::uint32_t schedule_sweeping();
    void unschedule_sweeping(std::uint32_t swept, std::uint32_t scheduled);

    // Sweeping one variable; false when interrupted.
    bool sweep_variable(std::uint32_t var);
    void sweep_variable_end();
    lit_t sweep_repr(lit_t lit);
    void add_literal_to_environment(std::uint32_t depth, lit_t lit);
    void sweep_clause(std::uint32_t depth);
    void sweep_binary(std::uint32_t depth, lit_t lit, lit_t other);
    void sweep_reference(std::uint32_t depth, ref_t ref);
    std::uint8_t sweep_solve();
    void init_backbone_and_partition();
    void flip_backbone_literals();
    void sweep_backbone_candidate(lit_t lit);
    void sweep_refine_backbone();
    void sweep_refine_partition();
    void sweep_refine();
    void flip_partition_literals();
    void sweep_equivalence_candidates(lit_t lit, lit_t other);
    void sweep_remove(lit_t lit);
    void clear_sweeper();

    // Cores of unsatisfiable solves.
    void traverse(bool learned, std::size_t size, const std::uint32_t* lits) override;
    void save_core(unsigned k);
    void add_core(unsigned k);
    void clear_core(unsigned k);
    void save_add_clear_core();
    void sweep_empty_clause() { save_add_clear_core(); }

    // Rewrites the clauses connected to `s` in terms of its representative `r`.
    void substitute_connected_clauses(lit_t s, lit_t r);

    ksat_solver* solver = nullptr;
    std::shared_ptr<kis::kit> kit;
    bool checking = false;
    std::vector<std::uint32_t> depths;
    std::vector<lit_t> reprs;
    std::vector<std::uint32_t> prev, next;
    std::uint32_t first = INVALID_LIT, last = INVALID_LIT;
    std::uint32_t encoded = 0;
    unsigned core_target = 0;
    std::vector<std::uint32_t> env_vars;
    std::vector<ref_t> env_refs;
    std::vector<lit_t> scratch_clause;
    std::vector<lit_t> backbone;
    std::vector<lit_t> partition;
    std::vector<lit_t> cores[2];
    std::uint64_t limit_ticks = 0;
    std::uint32_t limit_clauses = 0, limit_depth = 0, limit_vars = 0;

private:
    bool root_assigned(lit_t lit) const;
    bool active(std::uint32_t var) const;
    // Status of the kit is "satisfiable": its model may be read or flipped.
    bool kit_has_model() const;
    // Equivalence proved for `lit` and `other`: the core lemmas and both
    // binary clauses are added, and the larger literal is substituted.
    void add_equivalence(lit_t lit, lit_t other);

    std::vector<sweep_candidate> m_fresh, m_fresh_buffer;
    std::vector<lit_t> m_refined;
};

}  // namespace kis

#pragma once
// Working state of bounded variable elimination: the candidate schedule, a
// heap ordered by occurrence counts, and the queue of clauses that still
// have to be used for backward subsumption. Lives for one elimination round.

#include "solvers/cdst/core/internal.h"

namespace cdst {

// Bits of `InternalState::mode` set while a technique runs.
enum mode_bit : int {
    mode_block = 1,
    mode_condition = 2,
    mode_cover = 4,
    mode_decompose = 8,
    mode_deduplicate = 16,
    mode_elim = 32,
    mode_probe = 128,
    mode_subsume = 1024,
    mode_ternary = 2048,
    mode_transred = 4096,
    mode_vivify = 8192,
};

// Orders the schedule: the front is the variable with the smallest score
// (cheapest to eliminate), the smaller index among equal scores.
struct elim_more {
    const InternalState* state;
    std::int64_t score(unsigned idx) const;
    bool operator()(unsigned a, unsigned b) const;
};

class Eliminator {
public:
    explicit Eliminator(InternalState& s);
    ~Eliminator();
    Eliminator(const Eliminator&) = delete;
    Eliminator& operator=(const Eliminator&) = delete;

    void enqueue(Clause* c);
    Clause* dequeue();

    InternalState& internal;
    heap<elim_more> schedule;
    zb::zb_vector<Clause*> backward;
    std::size_t backward_head = 0;
    zb::zb_vector<Clause*> gates;
    zb::zb_vector<int> marked_literals;
    // "cdst.elim_backward", read once per round.
    bool backward_use = true;
};

// Removes every entry equal to `c`, keeping the order of the others.
void remove_occs(zb::zb_vector<Clause*>& os, Clause* c);

}  // namespace cdst

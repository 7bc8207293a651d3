/*
 * Keeps clauses in one growing block of 32-bit words and names them by word offset, so references
 * survive when the block moves but pointers do not. ClauseAllocator::alloc asks the region for
 * words, which grows through capacity and xrealloc_mem, then fills in the clause. A failed growth
 * sets m_failed, after which ClauseAllocator adds nothing more. For compaction, reloc copies
 * clauses one by one into another arena, and moveTo hands a whole block over.
 */
#include "solvers/glcs/solver_types.h"

#include <cerrno>
#include <cstdlib>

#include "core/services/log.h"

namespace glcs {

RegionAllocator::RegionAllocator(const RegionAllocator& other) : max_capacity(other.max_capacity) {
    if (other.m_cap == 0) return;
    // On failure the copy stays empty with m_failed set, so its owner must check that flag.
    if (!capacity(other.m_cap)) return;
    std::memcpy(m_memory, other.m_memory, static_cast<std::size_t>(other.m_size) * sizeof(std::uint32_t));
    m_size = other.m_size;
    m_wasted = other.m_wasted;
}

RegionAllocator::~RegionAllocator() { std::free(m_memory); }

bool RegionAllocator::xrealloc_mem(unsigned long bytes) {
    void* grown = nullptr;
    // The limit is in words, hence the division. The result goes to a separate pointer because a
    // failed realloc leaves the old block valid and still owned by m_memory.
    if (bytes / sizeof(std::uint32_t) <= max_capacity) grown = std::realloc(m_memory, bytes);
    if (grown == nullptr) {
        ZB_LOG_AS(glcs, error, "xrealloc_mem", "OutOfMemoryException - xrealloc_mem: mem is null");
        return false;
    }
    m_memory = static_cast<std::uint32_t*>(grown);
    return true;
}

bool RegionAllocator::capacity(std::uint32_t minimum) {
    if (m_cap >= minimum) return true;
    const std::uint32_t previous = m_cap;
    std::uint32_t cap = m_cap;
    while (cap < minimum) {
        // Grows by roughly five eighths, rounded to an even step; the 2 gets an empty region
        // started. From 0 the capacities run 2, 4, 8, 14.
        const std::uint32_t step = ((cap >> 1) + (cap >> 3) + 2) & ~1u;
        const std::uint32_t before = cap;
        cap += step;
        // A step that does not grow the value has wrapped around 32 bits.
        if (cap <= before) {
            ZB_LOG_AS(glcs, error, "capacity", "OutOfMemoryException - Capacity: new capacity (%d) < prev capacity (%d)",
                       static_cast<int>(cap), static_cast<int>(previous));
            m_failed = true;
            return false;
        }
    }
    if (!xrealloc_mem(static_cast<unsigned long>(cap) * sizeof(std::uint32_t))) {
        m_failed = true;
        return false;
    }
    m_cap = cap;
    return true;
}

std::uint32_t RegionAllocator::alloc(std::uint32_t words) {
    const std::uint32_t grown = m_size + words;
    if (grown < words) {
        ZB_LOG_AS(glcs, error, "alloc", "OutOfMemoryException - Handle overflow: new size (%d) < prev size (%d)",
                   static_cast<int>(grown), static_cast<int>(m_size));
        m_failed = true;
        // 0 is also the offset of the first allocation, so failure is recognised by m_failed, not
        // by the result.
        return 0;
    }
    if (!capacity(grown)) return 0;
    const std::uint32_t ref = m_size;
    m_size = grown;
    return ref;
}

void RegionAllocator::moveTo(RegionAllocator& to) {
    std::free(to.m_memory);
    to.m_memory = m_memory;
    to.m_size = m_size;
    to.m_cap = m_cap;
    to.m_wasted = m_wasted;
    // Clearing the source leaves a single owner, so the block is not freed twice.
    m_memory = nullptr;
    m_size = m_cap = m_wasted = 0;
}

CRef ClauseAllocator::alloc(const zb::zb_vector<Lit>& lits, bool learnt, bool imported) {
    (void)imported;
    return alloc(lits.data(), static_cast<std::uint32_t>(lits.size()), learnt);
}

CRef ClauseAllocator::alloc(const Lit* lits, std::uint32_t n, bool learnt) {
    // Once the arena has failed, the owner stops using it; nothing is added.
    if (m_failed) return CRef_Undef;
    const std::uint32_t ref = RegionAllocator::alloc(Clause::words_for(n, learnt));
    if (m_failed) return CRef_Undef;
    // The reference is taken only after the allocation, which may move the block. For the same
    // reason `lits` must not point into this arena.
    Clause& c = (*this)[ref];
    c.m_header = Clause::deletable_bit | (learnt ? (Clause::learnt_bit | (1u << Clause::extra_shift)) : 0u);
    c.m_size = n;
    if (n != 0) std::memcpy(c.begin(), lits, static_cast<std::size_t>(n) * sizeof(Lit));
    if (learnt) c.activity() = 0.0f;
    return ref;
}

void ClauseAllocator::reloc(CRef& r, ClauseAllocator& to) {
    Clause& c = (*this)[r];
    // Several references may name one clause. The first call moves it and leaves the new offset
    // behind; later calls only pick that offset up, so the clause is copied once.
    if (c.reloced()) {
        r = c.relocation();
        return;
    }
    const CRef moved = to.alloc(c.begin(), c.size(), c.learnt());
    if (moved == CRef_Undef) return;  // capacity was ensured by the caller
    Clause& d = to[moved];
    d.mark(c.mark());
    if (c.learnt()) {
        d.activity() = c.activity();
        d.set_lbd(c.lbd());
        d.set_simplified(c.simplified());
        d.set_can_be_del(c.can_be_del());
    } else {
        d.set_seen(c.seen());
    }
    // This comes last, since the old clause must stay readable until its fields are copied.
    c.relocate(moved);
    r = moved;
}

}  // namespace glcs

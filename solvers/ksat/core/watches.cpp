// The shared watch stack: every literal's watch list is a block of 6-byte
// units in one array. Blocks grow into free neighbouring slots or move to
// the end with double room; defragmentation packs them from index 1.

#include <algorithm>

#include "solvers/ksat/core/ksat_solver.h"

namespace kis {

// A unit without valid_flag shows ^ in the last place, where the other flags show a dash when
// missing.
std::string watch_unit::to_string() const {
    const std::uint8_t f = flags();
    return zb::ssb("%d (%s%s%s%s)", static_cast<int>(value()), (f & binary_flag) ? "b" : "-",
                   (f & redundant_flag) ? "r" : "-", (f & p_flag) ? "p" : "-", (f & valid_flag) ? "v" : "^")
        .c_str();
}

// The end index is one past the last used unit, so spare capacity is not visible in it: begin 10
// and size 3 print as 10 and 13.
std::string watch_block::to_string() const {
    return zb::ssb("{ begin index = <%zd>, end index = <%zd>, size = [%zu] }", static_cast<std::size_t>(begin),
                   static_cast<std::size_t>(begin + size), static_cast<std::size_t>(size))
        .c_str();
}

bool watch_block::inc_size() {
    if (size >= capacity) {
        ZB_LOG_AS(ksat, warning, "inc_size", "Unable to increase size because size[%zd] >= capacity(%zd).",
                  static_cast<std::size_t>(size), static_cast<std::size_t>(capacity));
        return false;
    }
    ++size;
    return true;
}

bool watch_block::dec_size() {
    if (size == 0) {
        ZB_LOG_AS(ksat, warning, "dec_size", "Unable to decrease size because watch_block is empty.");
        return false;
    }
    --size;
    return true;
}

// Turns an offset inside the block into an index of the shared stack: begin 10 and offset 2 give
// 12. An offset past the used units gives 0, a slot that defragmentation keeps out of the blocks,
// so 0 has to be read as no index.
std::uint64_t watch_block::get_index(std::uint64_t i) const {
    if (i >= size) {
        ZB_LOG_AS(ksat, error, "get_index", "Invalid offset <%zd> - it is larger than watch_block size <%zd>.",
                  static_cast<std::size_t>(i), static_cast<std::size_t>(size));
        return 0;
    }
    return begin + i;
}

// A bad index yields slot 0 rather than a failure, and the reference is writable, so storing
// through it would change slot 0. References from here do not survive a reallocation of the stack.
watch_unit& watch_store::get(std::uint64_t i) {
    if (i >= stack_data.size()) {
        ZB_LOG_AS(ksat, error, "get",
                  "Invalid index <%zd> of stack_data into watch_store. (stack_data size = %zd). Return default unit.",
                  static_cast<std::size_t>(i), stack_data.size());
        return stack_data[0];
    }
    return stack_data[i];
}

const watch_unit& watch_store::get(std::uint64_t i) const {
    if (i >= stack_data.size()) {
        ZB_LOG_AS(ksat, error, "get",
                  "Invalid index <%zd> of stack_data into watch_store. (stack_data size = %zd). Return const default "
                  "unit.",
                  static_cast<std::size_t>(i), stack_data.size());
        return stack_data[0];
    }
    return stack_data[i];
}

// Writes the slot and nothing else. The usable count stays as it was, so a caller that fills a
// free slot must lower it itself, as the push methods do.
void watch_store::set(std::uint64_t i, const watch_unit& unit) {
    if (i >= stack_data.size()) {
        ZB_LOG_AS(ksat, error, "set",
                  "Invalid index <%zd> of stack_data into watch_store for setting value. (stack_data size = %zd).",
                  static_cast<std::size_t>(i), stack_data.size());
        return;
    }
    watch_unit& slot = stack_data[i];
    slot.set_value(unit.value());
    slot.set_flags(unit.flags());
}

void ksat_solver::reserve_watches(std::size_t units) {
    // Reserving can move the whole array. Blocks hold indices and stay valid, but references to
    // units taken before do not.
    if (units > m_watch_store.stack_data.capacity()) m_watch_store.stack_data.reserve(units);
}

// Appends one unit by trying, in turn, the slot behind the block, the emptied block's old place
// and a fresh run of slots at the end; when these fail, the block moves to larger room. Growth in
// place depends on whether the next slot is free, not on the recorded capacity. A free unit is
// refused because that value is what marks a slot as unused.
bool ksat_solver::push_vectors_slow(watch_block& block, const watch_unit& unit) {
    if (unit.is_free()) {
        ZB_LOG_AS(ksat, error, "ksat_push_vectors", "Invalid element for push_vectors(). Watch block: %s",
                  block.to_string().c_str());
        return false;
    }
    std::vector<watch_unit>& stack = m_watch_store.stack_data;
    const std::uint64_t b = block.begin, s = block.size, c = block.capacity;
    const std::uint64_t n = stack.size(), cap = stack.capacity();
    if (b != 0 && s != 0) {
        if (b + s < n) {
            if (!stack[b + s].is_free()) return push_vectors_full_stack(block, unit);
            // The next slot can be free even when the capacity is used up. Taking it extends the
            // block, for example from size 4 and capacity 4 to 5 and 5.
            if (s >= c) block.capacity = s + 1;
            block.size = s + 1;
            m_watch_store.set(b + s, unit);
            --m_watch_store.usable;
        } else {
            // Here the block ends exactly at the stack's end. Pushing directly is limited to the
            // case where no reallocation is needed; otherwise the enlarging path grows the stack
            // and counts it in the statistics.
            if (n == cap) return push_vectors_full_stack(block, unit);
            block.capacity = c + 1;
            block.size = s + 1;
            // This slot is created and filled at once, so usable does not change, unlike in the
            // branch above.
            stack.push_back(c_invalid_unit);
            m_watch_store.set(n, unit);
        }
        return ksat_check_vectors();
    }
    if (b != 0 && s == 0 && b < n && stack[b].is_free()) {
        // An emptied block starts again at its old place while that slot is
        // free (no other block grew into it): the stack does not grow.
        if (c == 0) block.capacity = 1;
        block.size = 1;
        m_watch_store.set(b, unit);
        --m_watch_store.usable;
        return !m_checking_vectors || ksat_check_vectors();
    }
    // A block with a nonzero begin gets here only when it is empty and its old place cannot be
    // used again, so it starts afresh with 4 slots.
    const std::uint64_t d = b != 0 ? 4 : (s < 4 ? 4 : 2 * s);
    if (n + d >= cap) {
        push_vectors_full_stack(block, unit);
        return true;
    }
    block.begin = n;
    block.capacity = d;
    stack.insert(stack.end(), static_cast<std::size_t>(d), c_invalid_unit);
    // All new slots are counted first and the stored unit is taken off below: a fresh block of 4
    // raises usable by 3.
    m_watch_store.usable += d;
    block.size = s + 1;
    m_watch_store.set(n, unit);
    --m_watch_store.usable;
    return true;
}

// Moves the block to new room first, then writes the unit behind the moved ones. A block of size 5
// gets capacity 10, keeps its units at offsets 0 to 4 and receives the new one at offset 5.
bool ksat_solver::push_vectors_full_stack(watch_block& block, const watch_unit& unit) {
    const std::uint64_t old_size = block.size;
    ksat_enlarge_vector(block);
    if (block.size < block.capacity) {
        ++block.size;
        const std::uint64_t at = block.begin + old_size;
        if (!m_watch_store.get(at).is_free()) {
            ZB_LOG_AS(ksat, error, "push_vectors_full_stack",
                      "Unit <%s> != <invalid_value> after enlarging vector. Watch block: %s",
                      m_watch_store.get(at).to_string().c_str(), block.to_string().c_str());
            return false;
        }
        m_watch_store.set(at, unit);
        --m_watch_store.usable;
    }
    return ksat_check_vectors();
}

// Gives the block twice its size, at least 4 slots, at the end of the stack. The old slots stay
// behind as free units, which a neighbour may grow into until defragmentation removes them.
bool ksat_solver::ksat_enlarge_vector(watch_block& block) {
    std::vector<watch_unit>& stack = m_watch_store.stack_data;
    const std::uint64_t a = block.size < 4 ? 4 : 2 * block.size;
    const std::uint64_t n = stack.size();
    const std::uint64_t old_capacity = stack.capacity();
    // Capacity doubles until n + a fits: from 1000 with n = 998 and a = 8, one doubling to 2000 is
    // enough. A capacity of 0 first becomes 1, since doubling 0 would never end.
    if (old_capacity - n < a) {
        std::uint64_t capacity = old_capacity;
        int doublings = 0;
        do {
            capacity = capacity == 0 ? 1 : 2 * capacity;
            ++doublings;
        } while (capacity < n + a);
        const std::uint64_t limit = stack.max_size();
        if (capacity > limit) {
            ZB_LOG_AS(ksat, warning, "ksat_enlarge_vector",
                      "Maximum watch_stack size of 2^64-1 entries <%zd> exhausted", static_cast<std::size_t>(limit));
            capacity = limit;
        }
        m_stats.inc(stat_id::vectors_enlarged);
        ksat_phase("vectors", stat_id::vectors_enlarged,
                   "enlarged stack from <%zd> to <%zd> elements, entries <%zu> bytes (%d)",
                   static_cast<std::size_t>(old_capacity), static_cast<std::size_t>(capacity),
                   static_cast<std::size_t>(capacity * sizeof(watch_unit)), doublings);
        stack.reserve(static_cast<std::size_t>(capacity));
    }
    stack.insert(stack.end(), static_cast<std::size_t>(a), c_invalid_unit);
    m_watch_store.usable += a;
    // The old units are reached by index, so they are still found after reserve or insert has
    // moved the array. The targets start at n, behind all old slots, and cannot overlap the
    // sources.
    for (std::uint64_t i = 0; i < block.size; ++i) {
        stack[n + i] = stack[block.begin + i];
        stack[block.begin + i] = c_invalid_unit;
    }
    // The moved units leave free slots behind and take as many of the new ones.
    block.begin = n;
    block.capacity = a;
    return true;
}

// Shrinks only. Cutting size 6 to 4 frees two slots and adds 2 to usable, while begin and capacity
// stay, so later pushes can fill the slots again.
bool ksat_solver::ksat_resize_vector(watch_block& block, std::uint64_t new_size) {
    if (new_size == block.size) return true;
    if (new_size > block.size) {
        ZB_LOG_AS(ksat, error, "ksat_resize_vector", "Error: block new size [%zd] > old size [%zd]",
                  static_cast<std::size_t>(new_size), static_cast<std::size_t>(block.size));
        return false;
    }
    std::vector<watch_unit>& stack = m_watch_store.stack_data;
    // The cut slots must really be overwritten with the free value, because a push looks at the
    // slot's content to decide whether it may take it.
    for (std::uint64_t i = block.begin + new_size; i < block.begin + block.size; ++i) stack[i] = c_invalid_unit;
    m_watch_store.usable += block.size - new_size;
    block.size = new_size;
    return !m_checking_vectors || ksat_check_vectors();
}

// Removes the first equal unit and shifts the later ones down, which keeps their order. It takes
// out a single unit, so the two units of a blocking watch go through ksat_remove_blocking_watch
// instead.
bool ksat_solver::ksat_remove_from_vector(watch_block& block, const watch_unit& unit) {
    std::vector<watch_unit>& stack = m_watch_store.stack_data;
    for (std::uint64_t i = 0; i < block.size; ++i) {
        if (!(stack[block.begin + i] == unit)) continue;
        for (std::uint64_t j = i + 1; j < block.size; ++j) stack[block.begin + j - 1] = stack[block.begin + j];
        stack[block.begin + block.size - 1] = c_invalid_unit;
        block.dec_size();
        ++m_watch_store.usable;
        return ksat_check_vectors();
    }
    ZB_LOG_AS(ksat, warning, "ksat_remove_from_vector", "This unit <%s> not found.", unit.to_string().c_str());
    return false;
}

void ksat_solver::ksat_defrag_watches_if_needed() {
    const std::uint64_t n = m_watch_store.stack_data.size();
    if (n <= static_cast<std::uint64_t>(m_set.defrag_size)) return;
    // Both limits must be exceeded. With defrag_lim 75 and a stack of 400000 units, packing starts
    // only above 300000 usable ones.
    if (m_watch_store.usable <= static_cast<std::uint64_t>(m_set.defrag_lim) * n / 100) return;
    m_stats.inc(stat_id::vectors_defrags_needed);
    ksat_defrag_vectors(2 * static_cast<std::uint64_t>(m_vars));
}

// Packs the blocks of the literals below `literals` and cuts off the rest of the stack. Blocks of
// higher literals are not carried over, so they must hold no units by then. Begins change, so an
// index into the stack kept by a caller is stale afterwards.
void ksat_solver::ksat_defrag_vectors(std::uint64_t literals) {
    std::vector<watch_unit>& stack = m_watch_store.stack_data;
    if (stack.size() < 2) return;
    profile_wrapper timer(kis_profile_module::defrag, &m_profile);
    m_stats.inc(stat_id::defragmentations);
    std::size_t free_units = 0;
    for (std::size_t i = 1; i < stack.size(); ++i) free_units += stack[i].is_free() ? 1u : 0u;
    ZB_LOG_AS(ksat, notice, "ksat_defrag_vectors",
              "defragmenting watch_store stack_data: size [%zu], capacity {%zu}, usable(free elements) <%zu>(%zd)",
              stack.size(), stack.capacity(), free_units, static_cast<std::size_t>(m_watch_store.usable));
    const std::uint64_t count = std::min<std::uint64_t>(literals, m_watches.size());
    std::vector<std::pair<std::uint64_t, std::uint32_t>>& order = m_defrag_order;
    order.clear();
    for (std::uint64_t lit = 0; lit < count; ++lit) {
        watch_block& block = m_watches[lit];
        if (block.size == 0) {
            // An empty block gives up its old place, which is about to be overwritten by packed
            // units or cut off.
            block = watch_block{};
        } else {
            order.emplace_back(block.begin, static_cast<std::uint32_t>(lit));
        }
    }
    // Beginnings are distinct: ordering by them alone is stable.
    std::sort(order.begin(), order.end());
    // Blocks are taken by rising begin, so `next` never passes the block being moved and the
    // forward copy reads each unit before it is overwritten. Blocks at 5 with size 2 and at 12
    // with size 3 move to 1 and 3, leaving `next` at 6.
    std::uint64_t next = 1;
    for (const auto& [begin, lit] : order) {
        watch_block& block = m_watches[lit];
        if (block.begin != next) {
            for (std::uint64_t i = 0; i < block.size; ++i) stack[next + i] = stack[block.begin + i];
        }
        block.begin = next;
        // No spare room is left: the slot behind the block now belongs to the following one, so
        // its next push normally moves it to the end of the stack.
        block.capacity = block.size;
        next += block.size;
    }
    order.clear();
    const std::uint64_t old_size = stack.size();
    // Slot 0 is part of both numbers and cancels out, so this should equal the free units counted
    // from index 1, which is what usable tracks.
    const std::uint64_t freed = old_size - next;
    ksat_phase("defrag", stat_id::defragmentations, "freed <%zu> usable entries %.0f%% thus %s",
               static_cast<std::size_t>(freed),
               old_size == 0 ? 0.0 : static_cast<double>(freed) * 100.0 / static_cast<double>(old_size),
               ksat_bytes_text(freed * 4).c_str());
    if (freed != m_watch_store.usable) {
        ZB_LOG_AS(ksat, warning, "ksat_defrag_vectors", "Defragmentation error: freed <%zd> != watch_store usable <%zd>",
                  static_cast<std::size_t>(freed), static_cast<std::size_t>(m_watch_store.usable));
    }
    stack.resize(static_cast<std::size_t>(next));
    stack.shrink_to_fit();
    m_watch_store.usable = 0;
    ksat_check_vectors();
}

bool ksat_solver::ksat_check_vector(const watch_block& block) const {
    if (!m_set.check_vectors) return true;
    for (std::uint64_t i = block.begin; i < block.begin + block.size; ++i) {
        if (m_watch_store.get(i).is_free()) {
            ZB_LOG_AS(ksat, warning, "ksat_check_vector", "Failed to validate watch_block. Invalid index = <%zd>",
                      static_cast<std::size_t>(i));
            return false;
        }
    }
    return true;
}

// Checks the two rules that the other methods keep: no slot inside a block's size is free, and
// usable equals the number of free units from index 1 on. It scans the whole stack, and many
// operations call it after a single change, hence the early return when checking is off.
bool ksat_solver::ksat_check_vectors() const {
    if (!m_checking_vectors) return true;
    for (const watch_block& block : m_watches) {
        if (!ksat_check_vector(block)) return false;
    }
    const std::vector<watch_unit>& stack = m_watch_store.stack_data;
    std::size_t free_units = 0;
    for (std::size_t i = 1; i < stack.size(); ++i) free_units += stack[i].is_free() ? 1u : 0u;
    if (free_units != m_watch_store.usable) {
        ZB_LOG_AS(ksat, warning, "ksat_check_vectors",
                  "Failed to validate watch_store stack_data: size [%zu], capacity {%zu}, watch_store.usable <%zd> != "
                  "real usable(free elements) <%zu>",
                  stack.size(), stack.capacity(), static_cast<std::size_t>(m_watch_store.usable), free_units);
        return false;
    }
    return true;
}

// ------------------------------------------------------------ watch operations

bool ksat_solver::ksat_watch_blocking(lit_t lit, lit_t blocking, ref_t ref) {
    // A large clause takes two neighbouring units in the list, the blocking literal and then the
    // reference, neither with binary_flag. Code that walks the list relies on this order and on
    // the pair staying together.
    if (!m_watching) {
        ZB_LOG_AS(ksat, warning, "ksat_watch_blocking",
                  "watching is disabled in watch_blocking(): lit <%u>, blocking <%u>, ref <%u>", lit, blocking, ref);
        return false;
    }
    watch_block& block = m_watches[lit];
    ksat_push_vectors(block, watch_unit::make(blocking, watch_unit::valid_flag));
    ksat_push_vectors(block, watch_unit::make(ref, watch_unit::valid_flag));
    return true;
}

void ksat_solver::ksat_push_blocking_watch(watch_block& block, lit_t blocking, ref_t ref) {
    if (!m_watching) {
        ZB_LOG_AS(ksat, warning, "ksat_push_blocking_watch",
                  "watching is disable in ksat_push_blocking_watch(): blocking <%d>, ref <%u>",
                  static_cast<int>(blocking), ref);
        return;
    }
    ksat_push_vectors(block, watch_unit::make(blocking, watch_unit::valid_flag));
    ksat_push_vectors(block, watch_unit::make(ref, watch_unit::valid_flag));
}

void ksat_solver::ksat_unwatch_blocking(lit_t lit, ref_t ref) {
    if (!m_watching) {
        ZB_LOG_AS(ksat, warning, "ksat_unwatch_blocking", "watching is disabled in unwatch_blocking(): lit <%u>, ref <%u>",
                  lit, ref);
        return;
    }
    ksat_remove_blocking_watch(m_watches[lit], ref);
}

// Walks the list with a step of 1 for a binary unit and 2 for a pair. In a list of one binary unit
// and the pairs (x, r1) and (y, r2), removing r1 matches at offset 1, moves the units from offset
// 3 down to 1 and frees the last two slots.
bool ksat_solver::ksat_remove_blocking_watch(watch_block& block, ref_t ref) {
    if (!m_watching) {
        ZB_LOG_AS(ksat, warning, "ksat_remove_blocking_watch", "watching is disabled in remove_blocking_watch(): ref <%u>",
                  ref);
        return false;
    }
    std::vector<watch_unit>& stack = m_watch_store.stack_data;
    const std::uint64_t b = block.begin;
    // Find the pair first (in debug mode also a second one), then close the gap.
    std::uint64_t match = block.size;
    unsigned visited = 0;
    for (std::uint64_t j = 0; j < block.size;) {
        ++visited;
        if (stack[b + j].binary() || j + 1 >= block.size) {
            ++j;
            continue;
        }
        // Only the second unit of a pair is compared, so a blocking literal that has the same
        // number as the reference is not taken for a match.
        if (stack[b + j + 1].value() == ref) {
            if (match != block.size) {
                ZB_LOG_AS(ksat, warning, "ksat_remove_blocking_watch",
                          "Watch unit already found ahead of time - in remove_blocking_watch(): ref <%u>", ref);
                return false;
            }
            match = j;
            if (!m_debug_mode) break;
        }
        j += 2;
    }
    if (match == block.size) {
        if (m_debug_mode) {
            ZB_LOG_AS(ksat, warning, "ksat_remove_blocking_watch",
                      "Watch unit not found - in remove_blocking_watch(): ref <%u>, find counter <%u>", ref, visited);
        }
        return false;
    }
    for (std::uint64_t k = match + 2; k < block.size; ++k) stack[b + k - 2] = stack[b + k];
    // Taken before the size drops by two, since the slots to free are the last two of the old
    // range.
    const std::uint64_t old_end = b + block.size;
    block.dec_size();
    block.dec_size();
    stack[old_end - 1] = c_invalid_unit;
    stack[old_end - 2] = c_invalid_unit;
    m_watch_store.usable += 2;
    ksat_check_vectors();
    return true;
}

// For the mode without watching, where a large clause is a single unit in the list. The unit is
// replaced where it stands, so size, order and usable stay the same.
bool ksat_solver::ksat_substitute_large_watch(watch_block& block, const watch_unit& old_unit,
                                              const watch_unit& new_unit) {
    if (m_watching) {
        ZB_LOG_AS(ksat, warning, "ksat_substitute_large_watch",
                  "Watching is enabled in substitute_large_watch(): watch unit src = { %s }, watch unit dst = { %s }",
                  old_unit.to_string().c_str(), new_unit.to_string().c_str());
        return false;
    }
    for (std::uint64_t i = block.begin; i < block.begin + block.size; ++i) {
        if (m_watch_store.stack_data[i] == old_unit) {
            m_watch_store.set(i, new_unit);
            return true;
        }
    }
    ZB_LOG_AS(ksat, warning, "ksat_substitute_large_watch",
              "Watch unit not found - in substitute_large_watch(): watch unit src = { %s }, watch unit dst = { %s }",
              old_unit.to_string().c_str(), new_unit.to_string().c_str());
    return false;
}

// Keeps only the binary units of every block, in their order.
void ksat_solver::keep_binary_watches(bool repair) {
    std::vector<watch_unit>& stack = m_watch_store.stack_data;
    for (std::size_t lit = 0; lit < m_watches.size(); ++lit) {
        watch_block& block = m_watches[lit];
        if (repair && block.size > block.capacity) {
            ZB_LOG_AS(ksat, warning, "ksat_flush_large_watches", "Invalid size [%zd] in watch_block <%d>. (capacity = %zd)",
                      static_cast<std::size_t>(block.size), static_cast<int>(lit),
                      static_cast<std::size_t>(block.capacity));
            block.size = block.capacity;
        }
        // q never runs ahead of p, so the kept units can be packed in place. A binary unit, a
        // blocking pair and another binary unit leave q at 2, and the resize then frees the two
        // slots behind them.
        std::uint64_t q = 0;
        for (std::uint64_t p = 0; p < block.size; ++p) {
            const watch_unit u = stack[block.begin + p];
            if (u.binary()) stack[block.begin + q++] = u;
        }
        ksat_resize_vector(block, q);
    }
}

void ksat_solver::ksat_flush_large_watches() { keep_binary_watches(true); }

// Drops the single reference units that ksat_connect_irredundant_large_clauses adds, as they carry
// no binary_flag.
void ksat_solver::ksat_flush_large_connected() { keep_binary_watches(false); }

// Rebuilds the watches of every clause that is not garbage, redundant ones included; a clause for
// which ksat_sort_literals returns false gets none. m_added_literals serves as scratch space and
// is empty afterwards, so it must not hold a clause in progress when this is called.
void ksat_solver::ksat_watch_large_clauses() {
    std::vector<lit_t>& lits = m_added_literals;
    for (ref_t ref = 0; ref < m_arena.size(); ref = static_cast<ref_t>(ref + clause_storage_words(ref))) {
        if (hdr(ref) & clause_header::garbage) continue;
        clause_lits(ref, lits);
        if (!ksat_sort_literals(csize(ref), lits.data())) continue;
        // The sorted order goes back into the arena before watching, so that the watched literals
        // are the clause's first two. The search position is then set to 2, just behind them.
        for (std::uint32_t i = 0; i < lits.size(); ++i) set_clit(ref, i, lits[i]);
        set_searched(ref, 2);
        ksat_push_blocking_watch(m_watches[lits[0]], lits[1], ref);
        ksat_push_blocking_watch(m_watches[lits[1]], lits[0], ref);
        rewatched_at_root(ref, lits);
    }
    lits.clear();
}

// Catches clauses that are already unit or false when they are watched again at level 0. It looks
// at the first two literals alone and so relies on the sorting to put literals that are not false
// in front. If the second is false, an unassigned first literal is assigned with this clause as
// reason, a false one is a root conflict, and a true one needs nothing.
void ksat_solver::rewatched_at_root(ref_t ref, const std::vector<lit_t>& lits) {
    if (level() != 0 || m_inconsistent || lits.size() < 2 || val(lits[1]) >= 0) return;
    if (val(lits[0]) < 0) {
        record_root_conflict();
    } else if (val(lits[0]) == 0) {
        ksat_assign_full(0, false, lits[0], ref, false);
    }
}

// Enters each irredundant clause in the lists of its literals, not just two of them, as one
// reference unit without a blocking literal. Clauses with a true literal become garbage instead.
// If no last irredundant clause is recorded, the loop runs to the end of the arena.
void ksat_solver::ksat_connect_irredundant_large_clauses() {
    for (ref_t ref = 0; ref < m_arena.size(); ref = static_cast<ref_t>(ref + clause_storage_words(ref))) {
        const std::uint8_t flags = hdr(ref);
        // Read before the clause may be marked as garbage, so the stop below does not depend on
        // what that call changes.
        const bool last = ref == m_last_irredundant;
        if (!(flags & (clause_header::redundant | clause_header::garbage))) {
            const std::uint32_t size = csize(ref);
            bool satisfied = false;
            for (std::uint32_t i = 0; i < size && !satisfied; ++i) satisfied = val(clit(ref, i)) > 0;
            if (satisfied) {
                ksat_mark_clause_as_garbage(ref);
            } else {
                for (std::uint32_t i = 0; i < size; ++i) {
                    const lit_t lit = clit(ref, i);
                    if (lit >= 2 * static_cast<std::uint64_t>(m_vars)) break;
                    ksat_push_vectors(m_watches[lit], watch_unit::make(ref, watch_unit::valid_flag));
                }
            }
        }
        if (last) break;
    }
}

}  // namespace kis

// The shared watch stack: block placement and growth, removal, resizing,
// defragmentation and the removal of a large watch.

#include <gtest/gtest.h>

#include "core/testing/service_env.h"
#include "core/testing/test_root.h"
#include "solvers/ksat/tests/ksat_test_util.h"

namespace kis {

// Reaches the watch blocks of an instance for these tests.
struct watch_access {
    ksat_solver& s;
    explicit watch_access(ksat_solver& solver) : s(solver) {
        for (int v = 1; v <= 8; ++v) s.ksat_import_literal(v);
    }
    watch_block& block(lit_t lit) { return s.m_watches[lit]; }
    watch_store& store() { return s.m_watch_store; }
    static watch_unit binary(lit_t other) {
        return watch_unit::make(other, watch_unit::binary_flag | watch_unit::valid_flag);
    }
    bool push(lit_t lit, lit_t other) { return s.ksat_push_vectors(block(lit), binary(other)); }
    bool push_unit(lit_t lit, const watch_unit& u) { return s.ksat_push_vectors(block(lit), u); }
    bool remove(lit_t lit, lit_t other) { return s.ksat_remove_from_vector(block(lit), binary(other)); }
    bool resize(lit_t lit, std::uint64_t n) { return s.ksat_resize_vector(block(lit), n); }
    void defrag() { s.ksat_defrag_vectors(2 * s.m_vars); }
    std::vector<std::uint32_t> values(lit_t lit) {
        std::vector<std::uint32_t> out;
        const watch_block& b = block(lit);
        for (std::uint64_t i = 0; i < b.size; ++i) out.push_back(store().get(b.begin + i).value());
        return out;
    }
    // Free units of the stack outside the reserved one.
    std::uint64_t free_units() {
        std::uint64_t n = 0;
        for (std::size_t i = 1; i < store().stack_data.size(); ++i) n += store().stack_data[i].is_free() ? 1u : 0u;
        return n;
    }
    void large(lit_t lit, lit_t blocking, ref_t ref) { s.ksat_push_blocking_watch(block(lit), blocking, ref); }
    bool remove_large(lit_t lit, ref_t ref) { return s.ksat_remove_blocking_watch(block(lit), ref); }
    std::uint64_t literals() const { return 2 * static_cast<std::uint64_t>(s.m_vars); }
};

}  // namespace kis

namespace {

using kis::watch_access;
using kis::watch_unit;

TEST(ksat_watches, unit_layout_and_text) {
    EXPECT_EQ(sizeof(watch_unit), 6u);
    const watch_unit u = watch_unit::make(7, watch_unit::binary_flag | watch_unit::redundant_flag | watch_unit::valid_flag);
    EXPECT_EQ(u.to_string(), "7 (br-v)");
    EXPECT_EQ(kis::c_invalid_unit.to_string(), "-1 (---^)");
    EXPECT_TRUE(kis::c_invalid_unit.is_free());
    EXPECT_TRUE(watch_unit::make(3, watch_unit::binary_flag).is_free());
    // Assigning flags leaves the high nibble alone; comparison ignores it.
    watch_unit v = u;
    v.bytes[4] = static_cast<unsigned char>(v.bytes[4] | 0xF0);
    EXPECT_EQ(v, u);
    v.set_flags(watch_unit::valid_flag);
    EXPECT_EQ(v.bytes[4], 0xF8);
    const kis::watch_block b{5, 2, 4};
    EXPECT_EQ(b.to_string(), "{ begin index = <5>, end index = <7>, size = [2] }");
}

TEST(ksat_watches, blocks_grow_in_place_or_move_to_the_end) {
    auto solver = ksat_test::make_solver();
    watch_access w(*solver);
    const std::uint64_t end = w.store().stack_data.size();
    // A block never placed gets a 4-unit region at the stack's end; three more pushes stay in it.
    for (kis::lit_t other = 2; other < 6; ++other) ASSERT_TRUE(w.push(0, other));
    EXPECT_EQ(w.block(0).begin, end);
    EXPECT_EQ(w.block(0).capacity, 4u);
    EXPECT_EQ(w.store().usable, 0u);
    // The block ends the stack: the next push takes the slot behind it.
    ASSERT_TRUE(w.push(0, 6));
    EXPECT_EQ(w.block(0).begin, end);
    EXPECT_EQ(w.block(0).capacity, 5u);
    // Another block behind it: block 0 is full and its next slot is taken, so it moves with double room.
    ASSERT_TRUE(w.push(1, 2));
    ASSERT_TRUE(w.push(0, 7));
    EXPECT_EQ(w.block(0).begin, end + 5 + 4);
    EXPECT_EQ(w.block(0).capacity, 10u);
    EXPECT_EQ(w.values(0), (std::vector<std::uint32_t>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(w.values(1), (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(w.store().usable, w.free_units());
    // A full block whose next slot is free (the following block was emptied) grows by one slot.
    for (kis::lit_t other = 2; other < 6; ++other) ASSERT_TRUE(w.push(3, other));
    ASSERT_TRUE(w.push(4, 2));
    ASSERT_TRUE(w.resize(4, 0));
    const std::uint64_t begin3 = w.block(3).begin;
    ASSERT_TRUE(w.push(3, 6));
    EXPECT_EQ(w.block(3).begin, begin3);
    EXPECT_EQ(w.block(3).capacity, 5u);
    EXPECT_EQ(w.values(3), (std::vector<std::uint32_t>{2, 3, 4, 5, 6}));
    EXPECT_EQ(w.store().usable, w.free_units());
    // A free unit is refused.
    EXPECT_FALSE(w.push_unit(2, kis::c_invalid_unit));
}

TEST(ksat_watches, removal_and_resizing) {
    zb::testing::capture_log_manager log;
    zb::service_table services;
    services.log_manager = &log;
    zb::testing::test_root root(services);
    auto solver = ksat_test::make_solver();
    watch_access w(*solver);
    for (kis::lit_t other = 2; other < 6; ++other) w.push(0, other);
    for (kis::lit_t other = 6; other < 9; ++other) w.push(1, other);
    const kis::watch_unit next_first = w.store().get(w.block(1).begin);
    // Removing keeps the order; the last slot of the full block is freed, the next block is untouched.
    ASSERT_TRUE(w.remove(0, 3));
    EXPECT_EQ(w.values(0), (std::vector<std::uint32_t>{2, 4, 5}));
    EXPECT_TRUE(w.store().get(w.block(0).begin + 3).is_free());
    EXPECT_EQ(w.store().get(w.block(1).begin), next_first);
    EXPECT_FALSE(w.remove(0, 3));
    EXPECT_TRUE(log.contains_part("This unit <3 (b--v)> not found."));
    // Resizing to the same size changes nothing; to a larger one fails.
    EXPECT_TRUE(w.resize(0, 3));
    EXPECT_FALSE(w.resize(0, 4));
    EXPECT_TRUE(log.contains_part("Error: block new size [4] > old size [3]"));
    ASSERT_TRUE(w.resize(0, 1));
    EXPECT_EQ(w.values(0), (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(w.store().usable, w.free_units());
}

TEST(ksat_watches, defragmentation_packs_blocks_in_stack_order) {
    zb::testing::capture_log_manager log;
    zb::service_table services;
    services.log_manager = &log;
    zb::testing::test_root root(services);
    {
        // Only the reserved unit: nothing to do.
        auto solver = ksat_test::make_solver();
        watch_access w(*solver);
        w.defrag();
        EXPECT_EQ(solver->stats().value(kis::stat_id::defragmentations), 0u);
    }
    auto solver = ksat_test::make_solver();
    watch_access w(*solver);
    // Block 5 placed first, then 2, then 0; block 1 emptied.
    w.push(5, 9);
    w.push(2, 8);
    w.push(2, 7);
    w.push(1, 3);
    w.push(0, 6);
    w.resize(1, 0);
    const std::uint64_t usable = w.store().usable;
    w.defrag();
    EXPECT_EQ(w.block(5).begin, 1u);
    EXPECT_EQ(w.block(2).begin, 2u);
    EXPECT_EQ(w.block(0).begin, 4u);
    EXPECT_EQ(w.block(1).begin, 0u);
    for (kis::lit_t lit : {0u, 2u, 5u}) EXPECT_EQ(w.block(lit).capacity, w.block(lit).size);
    EXPECT_EQ(w.values(2), (std::vector<std::uint32_t>{8, 7}));
    EXPECT_EQ(w.store().usable, 0u);
    EXPECT_EQ(w.store().stack_data.size(), 5u);
    EXPECT_TRUE(log.contains_part(zb::ssb("freed <%zu> usable entries", static_cast<std::size_t>(usable)).c_str()));
    EXPECT_FALSE(log.contains_part("Defragmentation error"));
}

TEST(ksat_watches, removing_a_large_watch_keeps_the_others_in_order) {
    auto solver = ksat_test::make_solver();
    watch_access w(*solver);
    w.push(0, 2);
    w.large(0, 3, 40);
    w.push(0, 4);
    w.large(0, 5, 80);
    w.large(0, 6, 120);
    ASSERT_TRUE(w.remove_large(0, 80));
    EXPECT_EQ(w.values(0), (std::vector<std::uint32_t>{2, 3, 40, 4, 6, 120}));
    EXPECT_FALSE(w.remove_large(0, 80));
    ASSERT_TRUE(w.remove_large(0, 40));
    EXPECT_EQ(w.values(0), (std::vector<std::uint32_t>{2, 4, 6, 120}));
    EXPECT_EQ(w.store().usable, w.free_units());
}

// Propagation puts a moved watch straight at the end of its new block when
// the slots there are free, and otherwise after the block's scan; checking
// the vectors sends every move the second way. Both must leave every block
// with the same watches in the same order, hence the same search.
TEST(ksat_watches, direct_and_delayed_moves_give_the_same_search) {
    std::mt19937 rng(2024);
    const int sizes[][2] = {{30, 128}, {50, 213}, {60, 256}, {70, 298}};
    for (const auto& [vars, count] : sizes) {
        SCOPED_TRACE(vars);
        const ksat_test::clauses cnf = ksat_test::random_3cnf(rng, vars, count);
        std::uint64_t counters[2][3] = {};
        std::uint8_t results[2] = {};
        std::vector<std::vector<std::uint32_t>> lists[2];
        for (int delayed = 0; delayed < 2; ++delayed) {
            auto solver = ksat_test::make_solver({{"ksat.seed", "3"},
                                                  {"ksat.debug_mode_use", "true"},
                                                  {"ksat.check_vectors_use", delayed ? "true" : "false"}});
            watch_access w(*solver);
            ASSERT_TRUE(ksat_test::load(*solver, cnf));
            results[delayed] = solver->ksat_solve();
            ASSERT_TRUE(results[delayed] == 10 || results[delayed] == 20);
            if (results[delayed] == 10) {
                EXPECT_TRUE(ksat_test::satisfies(*solver, cnf));
            }
            const kis::statistic_store& st = solver->stats();
            counters[delayed][0] = st.value(kis::stat_id::conflicts);
            counters[delayed][1] = st.value(kis::stat_id::decisions);
            counters[delayed][2] = st.value(kis::stat_id::propagations);
            for (kis::lit_t lit = 0; lit < w.literals(); ++lit) {
                const std::vector<std::uint32_t> values = w.values(lit);
                for (std::uint64_t i = 0; i < w.block(lit).size; ++i) {
                    EXPECT_FALSE(w.store().get(w.block(lit).begin + i).is_free()) << "literal " << lit;
                }
                lists[delayed].push_back(values);
            }
            // The free-unit count kept along the way matches the stack.
            EXPECT_EQ(w.store().usable, w.free_units());
        }
        EXPECT_EQ(results[0], results[1]);
        EXPECT_GT(counters[0][0], 0u);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(counters[0][k], counters[1][k]) << "counter " << k;
        EXPECT_EQ(lists[0], lists[1]);
    }
}

}  // namespace

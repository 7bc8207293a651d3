// The clause arena: word counts of clause records, capacity growth and
// shrinking, creation flags, garbage accounting and the literal order used
// before a clause is watched.

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "solvers/ksat/tests/ksat_test_util.h"

namespace kis {

// Reaches the arena of an instance for these tests.
struct layout_access {
    ksat_solver& s;
    lit_t lit(int elit) { return s.ksat_import_literal(elit); }
    std::vector<dsize_t>& arena() { return s.m_arena; }
    ref_t first_reducible() const { return s.m_first_reducible; }
    ref_t large(bool redundant, std::uint32_t glue, const std::vector<int>& elits) {
        s.m_clause.clear();
        for (int e : elits) s.m_clause.push_back(lit(e));
        const ref_t ref = redundant ? s.ksat_new_redundant_clause(glue) : s.ksat_new_irredundant_clause();
        s.m_clause.clear();
        return ref;
    }
    std::uint8_t flags(ref_t ref) const { return s.hdr(ref); }
    std::uint32_t glue(ref_t ref) const { return s.glue_of(ref); }
    std::uint32_t size(ref_t ref) const { return s.csize(ref); }
    std::uint32_t searched(ref_t ref) const { return s.searched_of(ref); }
    lit_t clit(ref_t ref, std::uint32_t i) const { return s.clit(ref, i); }
    void garbage(ref_t ref) { s.ksat_mark_clause_as_garbage(ref); }
    void shrink() { s.ksat_shrink_arena(); }
    std::uint64_t stat(stat_id id) const { return s.stat(id); }
    ref_t last_irredundant() const { return s.m_last_irredundant; }
    void dense_collect() { s.ksat_dense_collect(); }
    // Shortens `ref` to its first `size` literals the way strengthening does:
    // the old last slot marks the end of the storage.
    void shorten(ref_t ref, std::uint32_t size) {
        s.set_clit(ref, s.csize(ref) - 1, INVALID_LIT);
        s.hdr(ref) |= clause_header::shrunken;
        s.set_csize(ref, size);
    }
    std::uint64_t storage(ref_t ref) const { return s.clause_storage_words(ref); }
    // Every watch block and the bytes of every watch unit, in literal order.
    std::vector<std::uint64_t> watch_image() const {
        std::vector<std::uint64_t> image;
        for (const watch_block& b : s.m_watches) {
            image.insert(image.end(), {b.begin, b.size, b.capacity});
            for (std::uint64_t i = 0; i < b.size; ++i) {
                const watch_unit& u = s.m_watch_store.stack_data[b.begin + i];
                std::uint64_t v = 0;
                std::memcpy(&v, u.bytes, sizeof u.bytes);
                image.push_back(v);
            }
        }
        return image;
    }
    std::vector<int> elits(ref_t ref) const {
        std::vector<int> out;
        for (std::uint32_t i = 0; i < s.csize(ref); ++i) {
            const lit_t l = s.clit(ref, i);
            out.push_back((l & 1u) ? -s.m_exports[lit_idx(l)] : s.m_exports[lit_idx(l)]);
        }
        return out;
    }
    // Assigns `elit` at `level` (frames are added as needed).
    void set(int elit, std::uint32_t level) {
        while (s.level() < level) s.ksat_push_frame(INVALID_LIT);
        s.ksat_assign_decision(lit(elit));
    }
    std::vector<int> sorted(const std::vector<int>& elits) {
        std::vector<lit_t> lits;
        for (int e : elits) lits.push_back(lit(e));
        EXPECT_TRUE(s.ksat_sort_literals(static_cast<std::uint32_t>(lits.size()), lits.data()));
        std::vector<int> out;
        for (lit_t l : lits) out.push_back((l & 1u) ? -s.m_exports[lit_idx(l)] : s.m_exports[lit_idx(l)]);
        return out;
    }
};

}  // namespace kis

namespace {

using kis::layout_access;
using kis::stat_id;
namespace ch = kis::clause_header;

TEST(ksat_arena, clause_records_take_whole_words) {
    EXPECT_EQ(sizeof(kis::dsize_t), 16u);
    const std::pair<std::uint64_t, std::uint64_t> cases[] = {{3, 2}, {4, 3}, {7, 3}, {8, 4}, {0, 2}};
    for (const auto& [size, words] : cases) EXPECT_EQ(kis::clause_words(size), words) << size;
}

TEST(ksat_arena, capacity_doubles_and_references_are_word_indices) {
    auto solver = ksat_test::make_solver();
    layout_access a{*solver};
    const kis::ref_t r0 = a.large(false, 0, {1, 2, 3});
    EXPECT_EQ(r0, 0u);
    EXPECT_EQ(a.arena().capacity(), 2u);
    const kis::ref_t r1 = a.large(false, 0, {-1, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(r1, 2u);
    EXPECT_EQ(a.arena().size(), 6u);
    EXPECT_EQ(a.arena().capacity(), 8u);
    EXPECT_EQ(a.stat(stat_id::arena_resized), 2u);
    EXPECT_EQ(a.stat(stat_id::arena_enlarged), 2u);
    // Fields survive the move of the arena; literals are read back unaligned.
    EXPECT_EQ(a.size(r0), 3u);
    EXPECT_EQ(a.size(r1), 8u);
    EXPECT_EQ(a.clit(r1, 0), a.lit(-1));
    EXPECT_EQ(a.clit(r1, 7), a.lit(10));
    EXPECT_EQ(a.searched(r1), 2u);
    EXPECT_EQ(a.flags(r0), ch::keep);  // irredundant: glue 0
    EXPECT_EQ(a.stat(stat_id::clauses_irredundant), 2u);
}

TEST(ksat_arena, creation_flags_and_first_reducible) {
    auto solver = ksat_test::make_solver({{"ksat.tier1", "2"}});
    layout_access a{*solver};
    const kis::ref_t kept = a.large(true, 2, {1, 2, 3});
    EXPECT_EQ(a.flags(kept), ch::redundant | ch::keep);
    EXPECT_EQ(a.first_reducible(), kis::INVALID_REF);
    const kis::ref_t first = a.large(true, 5, {1, 2, 4});
    const kis::ref_t second = a.large(true, 7, {1, 2, 5});
    EXPECT_EQ(a.flags(first), ch::redundant);
    EXPECT_EQ(a.glue(second), 7u);
    EXPECT_EQ(a.first_reducible(), first);
    // A binary clause takes no arena space.
    const std::size_t words = a.arena().size();
    EXPECT_EQ(a.large(true, 1, {6, 7}), kis::INVALID_REF);
    EXPECT_EQ(a.arena().size(), words);
    EXPECT_EQ(a.stat(stat_id::clauses_redundant), 4u);
    // Garbage is accounted in bytes until collected.
    a.garbage(second);
    EXPECT_TRUE(a.flags(second) & ch::garbage);
    EXPECT_EQ(a.stat(stat_id::arena_garbage), 32u);
    EXPECT_EQ(a.stat(stat_id::clauses_redundant), 3u);
    a.garbage(second);
    EXPECT_EQ(a.stat(stat_id::arena_garbage), 32u);
}

TEST(ksat_arena, shrinking_keeps_a_power_of_two) {
    struct shrink_case {
        std::size_t used, capacity, expected;
    };
    const shrink_case cases[] = {{5, 32, 8}, {9, 32, 32}, {0, 8, 1}, {8, 32, 8}};
    for (const auto& c : cases) {
        auto solver = ksat_test::make_solver();
        layout_access a{*solver};
        a.arena().reserve(c.capacity);
        a.arena().resize(c.used);
        a.shrink();
        EXPECT_EQ(a.arena().capacity(), c.expected) << c.used << " of " << c.capacity;
        EXPECT_EQ(a.arena().size(), c.used);
        EXPECT_EQ(a.stat(stat_id::arena_shrunken), c.expected == c.capacity ? 0u : 1u);
    }
}

TEST(ksat_arena, literal_order_before_watching) {
    auto solver = ksat_test::make_solver();
    layout_access a{*solver};
    for (int v = 1; v <= 7; ++v) a.lit(v);
    a.set(6, 1);
    a.set(-1, 2);
    a.set(-2, 3);
    a.set(3, 4);
    a.set(4, 5);
    a.set(-5, 7);
    // Unassigned first, then the true literal, then the false one.
    EXPECT_EQ(a.sorted({2, 4, 7}), (std::vector<int>{7, 4, 2}));
    // Without an unassigned literal: true of the lowest level, then the next by the same rule.
    EXPECT_EQ(a.sorted({1, 5, 3, 6}), (std::vector<int>{6, 3, 5, 1}));
    // Both false: the higher level first.
    EXPECT_EQ(a.sorted({1, 2}), (std::vector<int>{2, 1}));
}

// The dense collection squeezes the garbage clauses out and moves the rest
// down unchanged (a shortened clause gives up its spare words); first
// reducible and last irredundant follow the moved clauses and the watch
// lists stay exactly as they were.
TEST(ksat_arena, dense_collection_squeezes_out_garbage_only) {
    auto solver = ksat_test::make_solver({{"ksat.tier1", "2"}, {"ksat.metrics_use", "true"}});
    layout_access a{*solver};
    const kis::ref_t irr1 = a.large(false, 0, {1, 2, 3});
    const kis::ref_t gone1 = a.large(false, 0, {1, 2, 4, 5});
    const kis::ref_t kept = a.large(true, 2, {1, 3, 5});
    const kis::ref_t reducible = a.large(true, 5, {2, 3, 4, 5, 6});
    const kis::ref_t shortened = a.large(false, 0, {4, 5, 6, 7, 8, 9, 10, 11});
    const kis::ref_t gone2 = a.large(true, 7, {1, 2, 6});
    a.shorten(shortened, 3);
    EXPECT_EQ(a.storage(shortened), 4u);
    ASSERT_EQ(kept, 5u);
    ASSERT_EQ(reducible, 7u);
    ASSERT_EQ(gone2, 14u);
    a.garbage(gone1);
    a.garbage(gone2);
    const std::size_t before = a.arena().size();
    EXPECT_EQ(before, 2u + 3u + 2u + 3u + 4u + 2u);
    const std::vector<std::uint64_t> watches = a.watch_image();
    const std::uint64_t irredundant = a.stat(stat_id::clauses_irredundant);
    const std::uint64_t redundant = a.stat(stat_id::clauses_redundant);

    a.dense_collect();

    EXPECT_EQ(a.stat(stat_id::garbage_collections), 1u);
    EXPECT_EQ(a.stat(stat_id::dense_garbage_colls), 1u);
    EXPECT_EQ(a.stat(stat_id::sparse_garbage_colls), 0u);
    EXPECT_EQ(a.stat(stat_id::clauses_deleted), 2u);
    EXPECT_EQ(a.stat(stat_id::arena_garbage), 0u);
    EXPECT_EQ(a.stat(stat_id::clauses_irredundant), irredundant);
    EXPECT_EQ(a.stat(stat_id::clauses_redundant), redundant);
    // irr1 stays at 0; kept, reducible and the shortened clause move down.
    const kis::ref_t new_kept = irr1 + 2, new_reducible = new_kept + 2, new_shortened = new_reducible + 3;
    ASSERT_EQ(a.arena().size(), new_shortened + 2u);
    EXPECT_EQ(a.elits(irr1), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(a.elits(new_kept), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(a.flags(new_kept), ch::redundant | ch::keep);
    EXPECT_EQ(a.elits(new_reducible), (std::vector<int>{2, 3, 4, 5, 6}));
    EXPECT_EQ(a.glue(new_reducible), 5u);
    EXPECT_EQ(a.elits(new_shortened), (std::vector<int>{4, 5, 6}));
    EXPECT_FALSE(a.flags(new_shortened) & ch::shrunken);
    EXPECT_EQ(a.storage(new_shortened), 2u);
    EXPECT_EQ(a.first_reducible(), new_reducible);
    EXPECT_EQ(a.last_irredundant(), new_shortened);
    EXPECT_EQ(a.watch_image(), watches);
    EXPECT_EQ(a.stat(stat_id::allocated_collected), (before - a.arena().size()) * 16u);

    // Nothing left to collect: the arena stays; all garbage: nothing stays.
    a.dense_collect();
    EXPECT_EQ(a.arena().size(), new_shortened + 2u);
    EXPECT_EQ(a.stat(stat_id::clauses_deleted), 2u);
    for (kis::ref_t r : {irr1, new_kept, new_reducible, new_shortened}) a.garbage(r);
    a.dense_collect();
    EXPECT_TRUE(a.arena().empty());
    EXPECT_EQ(a.arena().capacity(), 1u);  // shrunk once at most a quarter is in use
    EXPECT_EQ(a.first_reducible(), kis::INVALID_REF);
    EXPECT_EQ(a.last_irredundant(), kis::INVALID_REF);
    EXPECT_EQ(a.stat(stat_id::dense_garbage_colls), 3u);
    EXPECT_EQ(a.stat(stat_id::clauses_deleted), 6u);
}

TEST(ksat_arena, collections_keep_search_sound) {
    // Many reductions with collections in between, in every mode: statuses
    // agree with brute force and models satisfy the formula.
    std::mt19937 rng(11);
    std::uint64_t collections = 0;
    for (int round = 0; round < 24; ++round) {
        const ksat_test::clauses cnf = ksat_test::random_3cnf(rng, 20, 88);
        auto solver = ksat_test::make_solver(
            {{"ksat.reduce_init_interval", "2"},
             {"ksat.reduce_interval", "2"},
             {"ksat.tier1", "1"},
             {"ksat.tier2", "1"},
             {"ksat.search_time_limit", "60"}},
            static_cast<std::uint8_t>(round % 6));
        ASSERT_TRUE(ksat_test::load(*solver, cnf));
        const std::uint8_t result = solver->ksat_solve();
        EXPECT_EQ(result, ksat_test::brute_force(cnf)) << round;
        if (result == 10) {
            EXPECT_TRUE(ksat_test::satisfies(*solver, cnf)) << round;
        }
        collections += solver->stats().value(stat_id::sparse_garbage_colls);
    }
    EXPECT_GT(collections, 10u);
}

}  // namespace

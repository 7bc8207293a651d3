/*
 * Checks the data structures under the solver, apart from any search: literal codes, the clause
 * arena, watch lists, the variable order heap and the sliding average window. The arena tests
 * follow a clause from allocation through freeing or relocation, where references are word offsets
 * that change when a clause moves. The watch list tests mark lists first and clean them later in
 * one pass, comparing the batched form with a plain one-by-one reference. The figures expected
 * here pin record layout, growth steps and element order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/testing/test_root.h"
#include "solvers/glcs/solver_types.h"

namespace {

using glcs::ClauseAllocator;
using glcs::CRef;
using glcs::Lit;
using glcs::mkLit;

// A literal's code is twice its variable plus one if negated, so variable 5 negated is 2 * 5 + 1 =
// 11, and a complement flips the lowest bit.
TEST(glcs_literals, codes_complements_and_values) {
    EXPECT_EQ((~mkLit(0)).x, 1);
    EXPECT_EQ((~Lit{1}).x, 0);
    EXPECT_EQ(mkLit(5, true).x, 11);
    EXPECT_EQ(glcs::var(mkLit(5, true)), 5);
    EXPECT_TRUE(glcs::sign(mkLit(5, true)));
    EXPECT_EQ(glcs::lit_Undef.x, -2);
    // Unassigned is any value with bit 1 set: 2 or 3 once a sign is applied.
    EXPECT_TRUE(glcs::is_undef(glcs::l_Undef));
    EXPECT_TRUE(glcs::is_undef(glcs::l_Undef ^ 1));
    EXPECT_FALSE(glcs::is_undef(glcs::l_True));
    EXPECT_FALSE(glcs::is_undef(glcs::l_False));
}

TEST(glcs_arena, grows_by_even_steps_of_about_five_eighths) {
    glcs::RegionAllocator region;
    std::vector<std::uint32_t> seen;
    // Each request is one word more than the capacity reached before it, so each forces exactly
    // one growth step. The figures fit half plus an eighth plus 2, rounded down to even: from 8
    // that is 4 + 1 + 2 = 7, cut to 6, giving 14.
    for (std::uint32_t want : {1u, 3u, 5u, 9u, 15u, 25u, 41u}) {
        ASSERT_TRUE(region.capacity(want));
        seen.push_back(region.get_capacity());
    }
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{2, 4, 8, 14, 24, 40, 66}));
    ASSERT_TRUE(region.capacity(0x100000));
    EXPECT_EQ(region.get_capacity() % 2, 0u);
    // One call repeats the step until the request fits, so the capacity may overshoot what was
    // asked for.
    EXPECT_GE(region.get_capacity(), 0x100000u);
}

TEST(glcs_arena, records_take_three_words_plus_literals_plus_activity) {
    ClauseAllocator ca(16);
    const zb::zb_vector<Lit> three = {mkLit(0), mkLit(1), mkLit(2)};
    const zb::zb_vector<Lit> two = {mkLit(3), mkLit(4, true)};
    const CRef learnt = ca.alloc(three, true);
    const CRef problem = ca.alloc(two, false);
    EXPECT_EQ(learnt, 0u);
    // The learnt clause takes 3 + 3 + 1 = 7 words from offset 0, so the next record starts at 7.
    // Without an activity word that one takes 3 + 2 = 5 and ends at 12.
    EXPECT_EQ(problem, 7u);
    EXPECT_EQ(ca.size(), 12u);
    EXPECT_TRUE(ca[learnt].learnt());
    EXPECT_TRUE(ca[learnt].can_be_del());
    EXPECT_EQ(ca[learnt].activity(), 0.0f);
    EXPECT_EQ(ca[problem].size(), 2u);
    EXPECT_EQ(ca[problem][1], mkLit(4, true));
    ca.free(learnt);
    EXPECT_EQ(ca.wasted(), 7u);
    ca.free(problem);
    EXPECT_EQ(ca.wasted(), 12u);
}

TEST(glcs_arena, relocation_moves_a_clause_once_and_keeps_its_marks) {
    ClauseAllocator from(64);
    const CRef first = from.alloc(zb::zb_vector<Lit>{mkLit(0), mkLit(1), mkLit(2)}, true);
    from[first].set_lbd(4);
    from[first].activity() = 2.5f;
    from[first].set_simplified(true);
    const CRef problem = from.alloc(zb::zb_vector<Lit>{mkLit(3), mkLit(4)}, false);
    from[problem].set_seen(true);

    ClauseAllocator to(64);
    // reloc overwrites the reference it is given, so copies are passed. Moving the second record
    // first also swaps the order: the problem clause goes from 7 to 0 and the learnt one from 0 to
    // 5, so a reference left unchanged would show.
    CRef a = problem;
    CRef b = first;
    CRef c = first;
    from.reloc(a, to);
    from.reloc(b, to);
    from.reloc(c, to);  // follows the forwarding reference
    EXPECT_EQ(b, c);
    // Three calls but only two records: the repeated move of the learnt clause must not copy it
    // again.
    EXPECT_EQ(to.size(), 5u + 7u);
    EXPECT_TRUE(to[a].seen());
    EXPECT_EQ(to[b].lbd(), 4u);
    EXPECT_EQ(to[b].activity(), 2.5f);
    EXPECT_TRUE(to[b].simplified());
    EXPECT_EQ(to[b][2], mkLit(2));
}

TEST(glcs_arena, failures_are_logged_and_reported) {
    zb::testing::log_capture capture;
    glcs::RegionAllocator wraps;
    // Capacities stay even, so this odd maximum cannot be reached without wrapping the 32-bit
    // counter; the request has to be refused instead of ending with a small arena.
    EXPECT_FALSE(wraps.capacity(0xFFFFFFFFu));
    EXPECT_TRUE(wraps.failed());
    EXPECT_EQ(wraps.get_capacity(), 0u);
    EXPECT_TRUE(capture.contains_part("OutOfMemoryException - Capacity: new capacity ("));

    ClauseAllocator bounded(8);
    bounded.max_capacity = 8;
    EXPECT_EQ(bounded.alloc(zb::zb_vector<Lit>{mkLit(0), mkLit(1)}, false), 0u);
    // The first clause used 5 of the 8 words; a second would need 10, so the allocation returns
    // CRef_Undef and the caller must check for it.
    EXPECT_EQ(bounded.alloc(zb::zb_vector<Lit>{mkLit(0), mkLit(1)}, false), glcs::CRef_Undef);
    EXPECT_TRUE(bounded.failed());
    EXPECT_TRUE(capture.contains("OutOfMemoryException - xrealloc_mem: mem is null"));
    for (const auto& e : capture.entries()) {
        EXPECT_EQ(e.level, zb::logs::level_type::error);
        EXPECT_EQ(e.module, zb::logs::module_type::glcs);
    }
}

TEST(glcs_watch_lists, smudged_lists_are_cleaned_once) {
    struct deleted_odd {
        bool operator()(int w) const { return (w % 2) != 0; }
    };
    glcs::OccLists<int> lists;
    lists.init(3);
    for (int w : {1, 2, 3, 4}) lists[mkLit(1)].push_back(w);
    lists.smudge(mkLit(1));
    // Smudging a list twice must enter it only once among the dirty lists.
    lists.smudge(mkLit(1));
    EXPECT_EQ(lists.dirties.size(), 1u);
    lists.cleanAll(deleted_odd{});
    EXPECT_EQ(lists[mkLit(1)].to_vector(), (std::vector<int>{2, 4}));
    EXPECT_FALSE(lists.has_dirties());
}

// A batch of strict detaches cut in one pass leaves every list as erasing
// each clause's watchers in place and appending the new ones would: random
// rounds of "detach a clause, attach it to two lists", cut at random points,
// against the one-by-one reference.
TEST(glcs_watch_lists, batched_detach_keeps_the_order_of_one_by_one_detaches) {
    constexpr int lit_codes = 8;
    constexpr int clause_count = 40;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        std::srand(seed);
        const auto random_below = [](int n) { return std::rand() % n; };
        // Clause c watches the lists of two distinct literal codes.
        std::vector<std::pair<int, int>> watched(clause_count);
        std::vector<std::vector<int>> reference(lit_codes);
        glcs::OccLists<int> batched;
        // init takes the highest literal code, not the number of lists.
        batched.init(lit_codes - 1);
        const auto lit = [](int code) { return glcs::Lit{code}; };
        for (int c = 0; c < clause_count; ++c) {
            const int a = random_below(lit_codes);
            // The offset added to a lies between 1 and 7, so b never equals a: with a = 6 and a
            // draw of 3, b is 10 % 8 = 2.
            const int b = (a + 1 + random_below(lit_codes - 1)) % lit_codes;
            watched[static_cast<std::size_t>(c)] = {a, b};
            for (int code : {a, b}) {
                reference[static_cast<std::size_t>(code)].push_back(c);
                batched[lit(code)].push_back(c);
            }
        }
        std::vector<char> detached(clause_count, 0);
        const auto is_detached = [&](int w) { return detached[static_cast<std::size_t>(w)] != 0; };
        std::vector<int> marked;
        std::vector<int> order(clause_count);
        for (int c = 0; c < clause_count; ++c) order[static_cast<std::size_t>(c)] = c;
        // Shuffles the clauses so that each is detached exactly once per seed, in random order.
        for (int k = clause_count - 1; k > 0; --k)
            std::swap(order[static_cast<std::size_t>(k)], order[static_cast<std::size_t>(random_below(k + 1))]);
        for (int c : order) {
            auto& w = watched[static_cast<std::size_t>(c)];
            for (int code : {w.first, w.second}) {
                auto& ws = reference[static_cast<std::size_t>(code)];
                ws.erase(std::find(ws.begin(), ws.end(), c));
                // The reference erases at once, while the batched list is only noted here and
                // keeps its stale watcher until cutBatch.
                batched.touch(lit(code));
            }
            detached[static_cast<std::size_t>(c)] = 1;
            marked.push_back(c);
            // Most clauses come back, watching the same or other lists.
            if (random_below(5) != 0) {
                if (random_below(2) == 0) {
                    w.first = random_below(lit_codes);
                    w.second = (w.first + 1 + random_below(lit_codes - 1)) % lit_codes;
                }
                for (int code : {w.first, w.second}) {
                    reference[static_cast<std::size_t>(code)].push_back(c);
                    // The new watcher carries the same number c, which is still flagged as
                    // detached, so the predicate alone would cut it too. Touching the list before
                    // the push lets the cut tell old entries from those appended later.
                    batched.touch(lit(code));
                    batched[lit(code)].push_back(c);
                }
            }
            if (random_below(4) == 0) {
                batched.cutBatch(is_detached);
                // Clauses that came back are live again. A flag left set would make the next
                // cutBatch remove their new watchers.
                for (int m : marked) detached[static_cast<std::size_t>(m)] = 0;
                marked.clear();
                for (int code = 0; code < lit_codes; ++code)
                    ASSERT_EQ(batched[lit(code)].to_vector(), reference[static_cast<std::size_t>(code)]) << code;
            }
        }
        // Cuts whatever was detached since the last random cut; the lists match the reference only
        // after that.
        batched.cutBatch(is_detached);
        for (int code = 0; code < lit_codes; ++code)
            EXPECT_EQ(batched[lit(code)].to_vector(), reference[static_cast<std::size_t>(code)]) << code;
        EXPECT_TRUE(batched.batch_lists.empty());
    }
}

TEST(glcs_order_heap, serves_the_most_active_variable_first) {
    std::vector<double> activity = {0.5, 3.0, 1.0, 3.0};
    glcs::Heap heap(&activity);
    for (int v = 0; v < 4; ++v) heap.insert(v);
    activity[0] = 9.0;
    // The heap reads activities through the pointer it was given and does not notice a change by
    // itself, so a raised activity must be followed by increase to restore the order.
    heap.increase(0);
    std::vector<int> order;
    while (!heap.empty()) order.push_back(heap.removeMin());
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], 0);
    // Variables 1 and 3 tie at 3.0, so only their activity is checked, not which comes first.
    EXPECT_EQ(activity[static_cast<std::size_t>(order[1])], 3.0);
    EXPECT_EQ(activity[static_cast<std::size_t>(order[2])], 3.0);
    EXPECT_EQ(order[3], 2);

    heap.build(zb::zb_vector<int>{2, 1});
    EXPECT_EQ(heap.size(), 2u);
    EXPECT_EQ(heap[0], 1);
    heap.build(zb::zb_vector<int>{});
    EXPECT_TRUE(heap.empty());
    // Rebuilding from an empty list must also clear the membership of 1 and 2, or they could not
    // be inserted again properly.
    for (int v = 0; v < 4; ++v) EXPECT_FALSE(heap.inHeap(v));
}

TEST(glcs_windows, keep_the_last_values_and_their_integer_average) {
    glcs::bqueue window;
    window.initSize(3);
    for (std::uint32_t x : {1u, 2u}) window.push(x);
    EXPECT_FALSE(window.isvalid());
    window.push(4);
    EXPECT_TRUE(window.isvalid());
    EXPECT_EQ(window.getavg(), 2u);  // 7 / 3
    window.push(10);                 // drops the 1
    EXPECT_EQ(window.getavg(), 5u);  // 16 / 3
    window.clear();
    EXPECT_EQ(window.size(), 0u);
    // The old sum of 16 has to go together with the values.
    EXPECT_EQ(window.getavg(), 0u);
}

}  // namespace

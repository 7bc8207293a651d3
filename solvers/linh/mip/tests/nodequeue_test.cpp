/*
 * Checks the open-node queue of the branch-and-bound search through the values its calls return:
 * which node is popped, how much weight is reported as pruned, and which counts and bounds remain.
 * Nodes enter with a lower bound, an estimate, a depth and a list of bound changes, and leave by
 * popping, by bounding or by a contradiction with global bounds. A node of depth d weighs 2^(1-d),
 * and that weight is reported once, when the node stops being active. The fixed cases pin down
 * single rules, and the last test replays random operations on the queue and on a plain list that
 * models the same rules. Each test sets the column count before it adds nodes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "solvers/linh/mip/search/HgNodeQueue.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::kInf;

// The aggregate takes the value before the column, the reverse of the argument order used here.
HgDomainChange lowerChange(int col, double value) { return HgDomainChange{value, col, HgBoundType::kLower}; }
HgDomainChange upperChange(int col, double value) { return HgDomainChange{value, col, HgBoundType::kUpper}; }

// Returns what the queue reports for the new node: 0 when it becomes active, or its weight
// 2^(1-depth) when its bound already exceeds the suboptimal limit. The list is taken by value, so
// a caller can reuse its own copy.
double emplace(HgNodeQueue& queue, double lb, double estimate, int depth, std::vector<HgDomainChange> changes = {}) {
    return queue.emplaceNode(std::move(changes), {}, lb, estimate, depth);
}

TEST(linh_node_queue, best_bound_and_hybrid_estimate_orders_with_their_tie_breaks) {
    struct Case {
        const char* name;
        // (lower bound tag, estimate, stack size) per node, emplaced in this order
        std::vector<std::tuple<double, double, int>> nodes;
        std::vector<double> boundOrder;
        // Expected lower bounds in pop order. The estimate choice ranks by half the bound plus
        // half the estimate: in "bounds" the nodes score 3, 5 and 2, so the bounds come out as 2,
        // 3, 1.
        std::vector<double> estimOrder;
    };
    // On equal bounds the best-bound choice takes the shallower stack, the
    // estimate choice the deeper one; full ties go by slot index. The tag
    // in the fraction of the bound tells nodes apart without changing order.
    const Case cases[] = {
        {"bounds", {{3, 3, 0}, {1, 9, 0}, {2, 2, 0}}, {1, 2, 3}, {2, 3, 1}},
        {"stack_size", {{5.0, 5, 3}, {5.0, 5, 1}}, {5, 5}, {5, 5}},
        {"index", {{4, 4, 2}, {4, 4, 2}, {4, 4, 2}}, {4, 4, 4}, {4, 4, 4}},
    };
    for (const Case& c : cases) {
        for (const bool byBound : {true, false}) {
            HgNodeQueue queue;
            queue.setNumCol(4);
            for (const auto& [lb, est, size] : c.nodes) {
                std::vector<HgDomainChange> changes;
                // One change per column, so the list length is the stack size; the largest size,
                // 3, fits the 4 columns set above.
                for (int k = 0; k < size; ++k) changes.push_back(lowerChange(k, 1.0));
                emplace(queue, lb, est, 1 + size, changes);
            }
            std::vector<std::pair<double, std::size_t>> popped;
            // No suboptimal limit is set, so every node is active and the loop drains the queue.
            while (queue.activeNodeCount() > 0) {
                HgNodeQueue::OpenNode node = byBound ? queue.popBestBoundNode() : queue.popBestNode();
                popped.emplace_back(node.lowerBound, node.boundChanges.size());
            }
            std::vector<double> bounds;
            for (const auto& p : popped) bounds.push_back(p.first);
            EXPECT_EQ(bounds, byBound ? c.boundOrder : c.estimOrder) << c.name;
            // Both nodes have bound 5, so the bounds compared above cannot show which came first;
            // the number of bound changes can.
            if (std::string(c.name) == "stack_size") {
                // shallower first by bound, deeper first by estimate
                EXPECT_EQ(popped.front().second, byBound ? 1u : 3u);
            }
        }
    }
}

TEST(linh_node_queue, equal_nodes_are_popped_in_slot_order_and_freed_slots_are_reused_smallest_first) {
    HgNodeQueue queue;
    queue.setNumCol(2);
    // slots 0, 1, 2 with the same key; the depth tells them apart
    for (int depth = 2; depth <= 4; ++depth) emplace(queue, 1.0, 1.0, depth);
    // Bound, estimate and stack size all tie, so both kinds of pop fall through to the slot index.
    // Depth is no part of either key and serves here as a label.
    EXPECT_EQ(queue.popBestNode().depth, 2);
    EXPECT_EQ(queue.popBestBoundNode().depth, 3);
    // slots 0 and 1 are free: the next node takes slot 0 and orders first
    emplace(queue, 1.0, 1.0, 7);
    EXPECT_EQ(queue.openNodeCount(), 2);
    EXPECT_EQ(queue.popBestBoundNode().depth, 7);
    // The node in slot 2 was added before the one of depth 7 but leaves after it: the slot
    // decides, not the time of insertion.
    EXPECT_EQ(queue.popBestNode().depth, 4);
    EXPECT_EQ(queue.openNodeCount(), 0);
}

TEST(linh_node_queue, estimates_are_clamped_but_stay_active) {
    // NaN, infinity and 1e301 all become 1e300, and minus infinity becomes -1e300. NaN < 0 is
    // false, so the check below expects the upper clamp for NaN too.
    for (const double estimate : {std::nan(""), kInf, 1e301, -kInf}) {
        HgNodeQueue queue;
        queue.setNumCol(1);
        EXPECT_EQ(emplace(queue, 0.0, estimate, 1), 0.0);
        EXPECT_EQ(queue.activeNodeCount(), 1);
        const HgNodeQueue::OpenNode node = queue.popBestNode();
        EXPECT_EQ(node.estimate, estimate < 0 ? -1e300 : 1e300);
    }
}

TEST(linh_node_queue, suboptimal_limit_and_bounding) {
    HgNodeQueue queue;
    queue.setNumCol(1);
    queue.setSuboptimalLimit(10.0);
    // exactly at the limit: active; above: suboptimal at once with its weight
    EXPECT_EQ(emplace(queue, 10.0, 10.0, 2), 0.0);
    // Depth 3 gives 2^(1-3) = 0.25.
    EXPECT_EQ(emplace(queue, 11.0, 11.0, 3), 0.25);
    EXPECT_EQ(emplace(queue, 5.0, 5.0, 2), 0.0);
    EXPECT_EQ(queue.openNodeCount(), 3);
    EXPECT_EQ(queue.activeNodeCount(), 2);
    EXPECT_EQ(queue.getBestLowerBound(), 5.0);

    // a limit above the suboptimal limit sets aside the node at the limit
    EXPECT_EQ(queue.performBounding(12.0), 0.5);
    // The node with bound 10 and depth 2 gave 0.5; the one with bound 11 was counted when it was
    // added. Setting a node aside lowers the active count but keeps it open.
    EXPECT_EQ(queue.activeNodeCount(), 1);
    EXPECT_EQ(queue.openNodeCount(), 3);
    // pruning to 10 removes both suboptimal nodes without counting them again
    EXPECT_EQ(queue.performBounding(10.0), 0.0);
    // The node with bound 5 is still active here, which matters because bounding leaves a queue
    // without active nodes untouched.
    EXPECT_EQ(queue.openNodeCount(), 1);
    // a node whose bound equals the limit is pruned
    EXPECT_EQ(queue.performBounding(5.0), 0.5);
    EXPECT_EQ(queue.openNodeCount(), 0);
    // An empty queue answers with the largest values, so a minimum taken over it stays neutral.
    EXPECT_EQ(queue.getBestLowerBound(), kInf);
    EXPECT_EQ(queue.getBestBoundDomchgStackSize(), std::numeric_limits<int>::max());
}

TEST(linh_node_queue, bounding_a_queue_of_suboptimal_nodes_only_changes_nothing) {
    HgNodeQueue queue;
    queue.setNumCol(1);
    queue.setSuboptimalLimit(0.0);
    emplace(queue, 1.0, 1.0, 1);
    emplace(queue, 2.0, 2.0, 1);
    // A limit of 1.5 would prune the node with bound 2 if some node were active. Both bounds
    // exceed the suboptimal limit 0, so nothing is removed and the best lower bound still comes
    // from a set-aside node.
    EXPECT_EQ(queue.performBounding(1.5), 0.0);
    EXPECT_EQ(queue.openNodeCount(), 2);
    EXPECT_EQ(queue.getBestLowerBound(), 1.0);
}

TEST(linh_node_queue, change_sets_follow_linking_and_global_bounds_prune_contradicting_nodes) {
    HgNodeQueue queue;
    queue.setNumCol(3);
    emplace(queue, 1.0, 1.0, 2, {lowerChange(0, 3.0), upperChange(1, 4.0)});  // slot 0
    emplace(queue, 2.0, 2.0, 3, {lowerChange(0, 5.0)});                       // slot 1
    emplace(queue, 3.0, 3.0, 4, {upperChange(1, 1.0), lowerChange(2, 1.0)});  // slot 2
    // Up counts nodes with a lower-bound change on the column, down those with an upper-bound
    // change.
    EXPECT_EQ(queue.numNodesUp(0), 2);
    EXPECT_EQ(queue.numNodesDown(1), 2);
    // Entries are ordered by bound value and carry the slot of their node.
    std::vector<std::pair<double, std::int64_t>> col0(queue.lowerChangeSet(0).begin(), queue.lowerChangeSet(0).end());
    EXPECT_EQ(col0, (std::vector<std::pair<double, std::int64_t>>{{3.0, 0}, {5.0, 1}}));

    struct Case {
        int col;
        double lb, ub;
        double weight;
        std::int64_t left;
    };
    // column 0 with global upper bound 4 cuts off the node needing x0 >= 5;
    // column 1 with global lower bound 2 the node needing x1 <= 1
    const Case cases[] = {{2, 0.0, 1.0, 0.0, 3}, {0, 0.0, 4.0, 0.25, 2}, {1, 2.0, 9.0, 0.125, 1}};
    // The cases run in order on one queue, so the counts left build on each other. The first
    // prunes nothing, since x2 >= 1 still fits an upper bound of 1; the next two remove depths 3
    // and 4, giving 0.25 and 0.125.
    for (const Case& c : cases) {
        HgCDouble weight = 0.0;
        queue.checkGlobalBounds(c.col, c.lb, c.ub, 1e-6, weight);
        EXPECT_EQ(static_cast<double>(weight), c.weight) << c.col;
        EXPECT_EQ(queue.openNodeCount(), c.left) << c.col;
    }
    EXPECT_EQ(queue.numNodesUp(0), 1);
    // Slot 2 was pruned through column 1, yet its entry on column 2 is gone as well: pruning
    // unlinks all changes of a node.
    EXPECT_EQ(queue.numNodesUp(2), 0);
    EXPECT_EQ(queue.numNodesDown(1), 1);
    // popping unlinks the change-set entries
    queue.popBestNode();
    for (int col = 0; col < 3; ++col) EXPECT_EQ(queue.numNodesUp(col) + queue.numNodesDown(col), 0);
}

TEST(linh_node_queue, pruning_a_suboptimal_node_counts_no_weight) {
    HgNodeQueue queue;
    queue.setNumCol(1);
    queue.setSuboptimalLimit(0.0);
    // Bound 1 is above the limit 0, so this node is set aside on entry and its weight of 1 is
    // reported there. The next node, with bound -1, is active.
    emplace(queue, 1.0, 1.0, 1, {upperChange(0, 0.0)});
    emplace(queue, -1.0, 1.0, 2, {upperChange(0, 0.0)});
    HgCDouble weight = 0.0;
    // Fixing x0 to 1 contradicts x0 <= 0 in both nodes. Both go, but just the active one of depth
    // 2 adds its 0.5.
    queue.checkGlobalBounds(0, 1.0, 1.0, 1e-6, weight);
    EXPECT_EQ(static_cast<double>(weight), 0.5);
    EXPECT_EQ(queue.openNodeCount(), 0);
}

TEST(linh_node_queue, set_num_col_and_clear) {
    HgNodeQueue queue;
    queue.setNumCol(2);
    queue.setSuboptimalLimit(3.0);
    emplace(queue, 1.0, 1.0, 2, {lowerChange(1, 1.0)});
    queue.setNumCol(2);  // same count: the linked node keeps its entries
    EXPECT_EQ(queue.numNodesUp(1), 1);
    queue.clear();
    EXPECT_EQ(queue.getNumCol(), 2);
    EXPECT_EQ(queue.openNodeCount(), 0);
    EXPECT_EQ(queue.numNodesUp(1), 0);
    // Clearing keeps the column count but resets the limit, so the node with bound 4 added next is
    // active although it would exceed the old limit of 3.
    EXPECT_EQ(queue.getSuboptimalLimit(), kInf);
    EXPECT_EQ(emplace(queue, 4.0, 4.0, 1, {lowerChange(0, 2.0)}), 0.0);
    EXPECT_EQ(queue.numNodesUp(0), 1);
}

// Random operations against a plain list: chosen nodes, pruned weights and
// the best bound agree at every step.
TEST(linh_node_queue, random_operations_agree_with_a_plain_list) {
    // The model's copy of a node. The slot is predicted rather than read from the queue, because
    // it settles ties; subopt marks nodes that were set aside and whose weight has been counted.
    struct Ref {
        double lb, est;
        int depth;
        std::size_t size;
        std::int64_t slot;
        bool subopt;
    };
    std::mt19937 rng(20261218);
    HgNodeQueue queue;
    const int numCol = 5;
    queue.setNumCol(numCol);
    std::vector<Ref> ref;
    std::vector<std::int64_t> freeSlots;
    std::int64_t nextSlot = 0;
    double limit = kInf;
    const auto clampv = [](double v) { return std::isnan(v) || v > 1e300 ? 1e300 : std::max(v, -1e300); };
    for (int round = 0; round < 3000; ++round) {
        const auto op = rng() % 10;
        if (op < 6 || ref.empty()) {
            Ref r;
            // Small ranges make equal bounds and estimates frequent, so the tie-breaks are
            // exercised.
            r.lb = static_cast<double>(rng() % 20);
            r.est = r.lb + static_cast<double>(rng() % 5);
            r.depth = 1 + static_cast<int>(rng() % 6);
            r.size = rng() % 4;
            std::vector<HgDomainChange> changes;
            // Change k acts on column k, lower for even k and upper for odd k. Hence a node has a
            // lower change on column 0 exactly when its list is not empty, which the last check of
            // each round uses.
            for (std::size_t k = 0; k < r.size; ++k)
                changes.push_back(k % 2 ? upperChange(static_cast<int>(k), static_cast<double>(rng() % 3))
                                        : lowerChange(static_cast<int>(k), static_cast<double>(rng() % 3)));
            if (freeSlots.empty()) {
                r.slot = nextSlot++;
            } else {
                auto it = std::min_element(freeSlots.begin(), freeSlots.end());
                r.slot = *it;
                freeSlots.erase(it);
            }
            // Strictly above: a node at the limit enters as active.
            r.subopt = r.lb > limit;
            const double weight = queue.emplaceNode(std::move(changes), {}, r.lb, r.est, r.depth);
            EXPECT_EQ(weight, r.subopt ? std::ldexp(1.0, 1 - r.depth) : 0.0);
            ref.push_back(r);
        } else if (op < 8) {
            const bool byBound = op == 6;
            std::vector<Ref*> active;
            for (Ref& r : ref)
                if (!r.subopt) active.push_back(&r);
            // Nothing has changed in this round, so skipping the checks at its end loses nothing.
            if (active.empty()) continue;
            // Smaller keys win, so the stack size is negated where the deeper stack goes first.
            // The trailing 0.0 pads the second tuple so that both branches have the same type.
            const auto key = [&](const Ref* r) {
                return byBound ? std::make_tuple(clampv(r->lb), static_cast<double>(r->size), clampv(r->est),
                                                 static_cast<double>(r->slot))
                               : std::make_tuple(clampv(0.5 * r->lb + 0.5 * r->est), -static_cast<double>(r->size),
                                                 static_cast<double>(r->slot), 0.0);
            };
            const Ref* best = *std::min_element(active.begin(), active.end(),
                                                [&](const Ref* a, const Ref* b) { return key(a) < key(b); });
            const HgNodeQueue::OpenNode node = byBound ? queue.popBestBoundNode() : queue.popBestNode();
            ASSERT_EQ(node.lowerBound, best->lb);
            ASSERT_EQ(node.depth, best->depth);
            ASSERT_EQ(node.boundChanges.size(), best->size);
            // Read the slot before the erase below, which shifts the list that best points into.
            freeSlots.push_back(best->slot);
            ref.erase(ref.begin() + (best - ref.data()));
        } else {
            const double upper = static_cast<double>(rng() % 25);
            if (rng() % 2) {
                // The limit can only fall, and bounding follows at once, so nodes that the lower
                // limit affects are reclassified in both places together.
                limit = std::min(limit, upper + static_cast<double>(rng() % 3));
                queue.setSuboptimalLimit(limit);
            }
            double expected = 0.0;
            // Taken once before the loop: pruning the last active node must not stop the rest from
            // being handled.
            const bool anyActive = std::any_of(ref.begin(), ref.end(), [](const Ref& r) { return !r.subopt; });
            std::vector<Ref> kept;
            for (Ref& r : ref) {
                if (!anyActive) {
                    kept.push_back(r);
                    continue;
                }
                if (r.lb >= upper) {
                    if (!r.subopt) expected += std::ldexp(1.0, 1 - r.depth);
                    freeSlots.push_back(r.slot);
                    continue;
                }
                // At least the limit here, unlike on entry: with limit 10 and upper 12, an active
                // node with bound 10 is set aside.
                if (!r.subopt && upper > limit && r.lb >= limit) {
                    r.subopt = true;
                    expected += std::ldexp(1.0, 1 - r.depth);
                }
                kept.push_back(r);
            }
            ref = kept;
            // Exact comparison works because the weights are powers of two from 1 down to 1/32,
            // whose sums carry no rounding here.
            EXPECT_EQ(queue.performBounding(upper), expected);
        }
        ASSERT_EQ(queue.openNodeCount(), static_cast<std::int64_t>(ref.size()));
        double best = kInf;
        // Set-aside nodes count towards the best bound too.
        for (const Ref& r : ref) best = std::min(best, r.lb);
        ASSERT_EQ(queue.getBestLowerBound(), best);
        std::int64_t up0 = 0;
        for (const Ref& r : ref) up0 += r.size > 0 ? 1 : 0;
        ASSERT_EQ(queue.numNodesUp(0), up0);
    }
}

}  // namespace
}  // namespace linh

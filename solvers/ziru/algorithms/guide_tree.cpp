// The guide tree of the binary PartMSU3 variant: partitions with at most one
// soft clause are folded into their most strongly linked neighbour, the
// remaining groups become leaves, and rounds of greedy weighted matching pair
// linked groups under new parent nodes until one root covers everything.

#include <list>
#include <unordered_map>

#include "solvers/ziru/algorithms/part_msu3.h"

namespace omsat {

namespace {

using link_map = std::unordered_map<int, double>;

// Hands the links of `from` to `to`: summed where both had one, each
// neighbour's link to `to` set alike, and `from` dropped from every map.
void hand_over(std::vector<link_map>& conn, int from, int to) {
    // `from` and `to` must differ, and no group may link to itself: the loop below erases from the
    // maps of the neighbours, which must not include the one it walks.
    auto& source = conn[static_cast<std::size_t>(from)];
    auto& target = conn[static_cast<std::size_t>(to)];
    for (const auto& [k, w] : source) {
        // The link between the two groups is dropped, not summed; otherwise `to` would end up
        // linked to itself.
        if (k == to) continue;
        double& mine = target[k];
        // With links of 2 from `from` and 3 from `to` to the same k, both directions between `to`
        // and k become 5.
        mine += w;
        auto& theirs = conn[static_cast<std::size_t>(k)];
        theirs[to] = mine;
        theirs.erase(from);
    }
    source.clear();
    target.erase(from);
}

// Rounds of greedy matching over the groups of `work`, each matched pair
// contracted under a new parent node (the pair's connections handed to the
// survivor), until one group is left.
void contract_by_matching(std::vector<link_map>& conn, std::list<int>& work,
                          std::vector<std::shared_ptr<PartMSU3::TreeNode>>& node) {
    const std::size_t n = node.size();
    // For a group in `work`: -1 is unmatched, a value from 0 up is its partner, and -2 means it
    // was merged into its partner and is about to leave the list.
    std::vector<int> mate(n, 0);
    std::vector<int> stack;
    while (work.size() >= 2) {
        for (int v : work) mate[static_cast<std::size_t>(v)] = -1;
        // Filled in reverse, so groups are popped in list order.
        stack.assign(work.rbegin(), work.rend());
        while (!stack.empty()) {
            const int u = stack.back();
            stack.pop_back();
            const auto ui = static_cast<std::size_t>(u);
            int best = -1;
            double best_weight = -1.0;
            for (const auto& [k, w] : conn[ui]) {
                if (!(w > best_weight)) continue;
                const int m = mate[static_cast<std::size_t>(k)];
                bool free = m == -1 || m == u;
                if (!free && m >= 0) {
                    const auto& other = conn[static_cast<std::size_t>(m)];
                    // A neighbour already matched can be won only by a strictly heavier link:
                    // matched at 2, it leaves for a 3 but not for another 2. A partner without a
                    // link to it came from the fallback below, and any link beats that.
                    const auto found = other.find(k);
                    free = found == other.end() || w > found->second;
                }
                if (free) {
                    best = k;
                    best_weight = w;
                }
            }
            if (best < 0) {
                // With no neighbour to win, an unmatched group takes the first other unmatched
                // one, linked or not. This lets unconnected groups still meet under one root; with
                // an odd count, one group waits for the next round.
                if (mate[ui] != -1) continue;
                for (int v : work) {
                    if (v != u && mate[static_cast<std::size_t>(v)] == -1) {
                        mate[ui] = v;
                        mate[static_cast<std::size_t>(v)] = u;
                        break;
                    }
                }
                continue;
            }
            const auto bi = static_cast<std::size_t>(best);
            if (mate[bi] == u) continue;
            // Partners left behind on either side become unmatched and go back on the stack to
            // look again.
            if (mate[bi] >= 0) {
                const int c = mate[bi];
                mate[static_cast<std::size_t>(c)] = -1;
                stack.push_back(c);
            }
            if (mate[ui] >= 0) {
                const int m = mate[ui];
                mate[static_cast<std::size_t>(m)] = -1;
                stack.push_back(m);
            }
            mate[ui] = best;
            mate[bi] = u;
        }
        // The member of a pair that comes first in the list survives. Its partner stands later, so
        // the -2 set here is met further on in this same pass and the partner is erased.
        for (auto it = work.begin(); it != work.end();) {
            const int v = *it;
            const auto vi = static_cast<std::size_t>(v);
            if (mate[vi] == -2) {
                it = work.erase(it);
                continue;
            }
            if (mate[vi] >= 0) {
                const int c = mate[vi];
                const auto ci = static_cast<std::size_t>(c);
                mate[ci] = -2;
                // The next round thus weighs merged groups by their summed links.
                hand_over(conn, c, v);
                auto parent = std::make_shared<PartMSU3::TreeNode>();
                node[vi]->parent = parent;
                node[ci]->parent = parent;
                parent->partition_indexes.assign_from(node[vi]->partition_indexes);
                parent->partition_indexes.insert_to_end(node[ci]->partition_indexes);
                // The survivor's slot now holds the parent, so the next round builds on top of it.
                node[vi] = parent;
            }
            ++it;
        }
    }
}

}  // namespace

// `leaves` stays empty when there are no partitions, or when there are several and none has a soft
// clause. A single partition becomes a leaf whatever its count.
void PartMSU3::computeGuideTree(std::deque<std::shared_ptr<TreeNode>>& leaves) {
    leaves.clear();
    const auto n = static_cast<std::size_t>(partition_count);
    if (n == 0) return;
    if (n == 1) {
        zb::zb_vector<int> only;
        only.push_back(0);
        leaves.push_back(std::make_shared<TreeNode>(only));
        return;
    }
    std::vector<link_map> conn(n);
    std::list<int> work;
    // Without a graph, or for a partition beyond its end, there are simply no links.
    const Graph* g = communities.graph.get();
    for (std::size_t i = 0; i < n; ++i) {
        if (g != nullptr && i < g->neighbours.size()) {
            const auto& targets = g->neighbours[i];
            const auto& ws = g->weights[i];
            for (std::size_t e = 0; e < targets.size(); ++e) {
                // Self links are left out because hand_over cannot work with them.
                if (targets[e] != static_cast<int>(i)) conn[i][targets[e]] = ws[e];
            }
        }
        work.push_back(static_cast<int>(i));
    }
    std::vector<std::shared_ptr<TreeNode>> node(n);
    zb::zb_vector<int> orphans;
    auto append = [&](int under, int p) {
        auto& slot = node[static_cast<std::size_t>(under)];
        if (slot) {
            slot->partition_indexes.push_back(p);
        } else {
            zb::zb_vector<int> one;
            one.push_back(p);
            slot = std::make_shared<TreeNode>(one);
        }
    };
    // Absorption: partitions with at most one soft clause leave the list.
    for (auto it = work.begin(); it != work.end();) {
        const int p = *it;
        const auto pi = static_cast<std::size_t>(p);
        // The partition's own count decides, not what was folded into it. Its node may already
        // exist: if 0 was folded into 3, node 3 holds {0} and becomes {0, 3} here.
        if (soft_count(p) >= 2) {
            append(p, p);
            ++it;
            continue;
        }
        it = work.erase(it);
        int best = -1;
        double best_weight = 0.0;
        for (const auto& [k, w] : conn[pi]) {
            if (best < 0 || w > best_weight) {
                best = k;
                best_weight = w;
            }
        }
        // Nothing to fold into: the partition, if it has a soft clause, and whatever it had
        // collected wait as orphans. One without soft clauses appears in no leaf.
        if (best < 0) {
            if (soft_count(p) == 1) orphans.push_back(p);
            if (node[pi]) {
                orphans.insert_to_end(node[pi]->partition_indexes);
                node[pi].reset();
            }
            continue;
        }
        hand_over(conn, p, best);
        const auto bi = static_cast<std::size_t>(best);
        // Partitions folded in earlier move along: if 0 went into 1 and 1 now goes into 2, node 2
        // ends up with both.
        if (node[pi]) {
            if (!node[bi]) {
                node[bi] = node[pi];
            } else {
                node[bi]->partition_indexes.insert_to_end(node[pi]->partition_indexes);
            }
            node[pi].reset();
        }
        if (soft_count(p) == 1) append(best, p);
    }
    // Orphans: one joins the first group; several form a group of their own.
    if (orphans.size() == 1 && !work.empty()) {
        node[static_cast<std::size_t>(work.front())]->partition_indexes.push_back(orphans[0]);
    } else if (!orphans.empty()) {
        // The slot of the first orphan is free and has no links, so this group can be matched only
        // through the fallback.
        node[static_cast<std::size_t>(orphans[0])] = std::make_shared<TreeNode>(orphans);
        work.push_back(orphans[0]);
    }
    // The leaves must be collected before the matching, which replaces the entries of `node` with
    // parents.
    for (std::size_t i = 0; i < n; ++i) {
        if (node[i]) leaves.push_back(node[i]);
    }
    contract_by_matching(conn, work, node);
}

}  // namespace omsat

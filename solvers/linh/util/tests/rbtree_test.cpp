/*
 * Runs the intrusive red-black tree against std::set and verifies its structure after each update.
 * Nodes live in a vector and link to each other by index, with -1 for none; the root and the
 * cached first node are kept beside them in Forest. KeyTree is only a view that supplies link
 * access and ordering to the base class, so it can be created for a single call while the state
 * stays in Forest. checkSubtree then walks the links and yields the order to compare.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "solvers/linh/util/HgRbTree.h"

namespace linh {
namespace {

// Nodes in a growable array ordered by (key, index); T is the index type.
template <typename T>
struct Forest {
    struct Node {
        int key = 0;
        linhg::RbTreeLinks<T> links;
    };
    std::vector<Node> nodes;
    T root = -1;
    T first = -1;
};

// The base class calls back into getRbTreeLinks and lessThan. It is given root and first of the
// forest by reference, so updates made through a temporary KeyTree persist.
template <typename T>
class KeyTree : public linhg::CacheMinRbTree<KeyTree<T>, T> {
public:
    explicit KeyTree(Forest<T>& f) : linhg::CacheMinRbTree<KeyTree<T>, T>(f.root, f.first), forest(f) {}
    linhg::RbTreeLinks<T>& getRbTreeLinks(T n) { return forest.nodes[static_cast<size_t>(n)].links; }
    const linhg::RbTreeLinks<T>& getRbTreeLinks(T n) const { return forest.nodes[static_cast<size_t>(n)].links; }
    bool lessThan(T a, T b) const {
        const auto& na = forest.nodes[static_cast<size_t>(a)];
        const auto& nb = forest.nodes[static_cast<size_t>(b)];
        // The index breaks ties, so equal keys still have one definite order, the same one the
        // std::set of pairs uses.
        return std::make_pair(na.key, a) < std::make_pair(nb.key, b);
    }

private:
    Forest<T>& forest;
};

// Checks the red-black properties and the parent links below x; returns
// the black height and appends the nodes in order.
template <typename T>
int checkSubtree(const Forest<T>& f, T x, T parent, std::vector<T>& inorder) {
    // An empty subtree counts as one black level, so a single black node has height 2.
    if (x == -1) return 1;
    const auto& links = f.nodes[static_cast<size_t>(x)].links;
    EXPECT_EQ(links.getParent(), parent);
    if (links.isRed()) {
        for (T c : links.child) {
            if (c != -1) {
                EXPECT_FALSE(f.nodes[static_cast<size_t>(c)].links.isRed()) << "red node with red child";
            }
        }
    }
    const int hl = checkSubtree(f, links.child[0], x, inorder);
    inorder.push_back(x);
    const int hr = checkSubtree(f, links.child[1], x, inorder);
    EXPECT_EQ(hl, hr) << "unequal black heights";
    return hl + (links.isRed() ? 0 : 1);
}

// Mixes insertions and removals, about two to one, and compares the tree with the reference after
// each round. Unlinked nodes stay in the vector, so an index is never reused and the key is still
// there for erasing the reference entry.
template <typename T>
void runAgainstStdSet(uint32_t seed, int rounds, int keyRange) {
    std::mt19937 rng(seed);
    Forest<T> forest;
    std::set<std::pair<int, T>> reference;
    std::vector<T> linked;
    for (int r = 0; r < rounds; ++r) {
        const bool insert = linked.empty() || rng() % 3 != 0;
        if (insert) {
            // the array grows while nodes are linked: links are indices
            forest.nodes.emplace_back();
            const T n = static_cast<T>(forest.nodes.size() - 1);
            forest.nodes.back().key = static_cast<int>(rng() % static_cast<uint32_t>(keyRange));
            KeyTree<T>(forest).link(n);
            reference.emplace(forest.nodes.back().key, n);
            linked.push_back(n);
        } else {
            const size_t pick = rng() % linked.size();
            const T n = linked[pick];
            // Fills the gap with the last entry, since the order of linked does not matter.
            linked[pick] = linked.back();
            linked.pop_back();
            KeyTree<T>(forest).unlink(n);
            reference.erase({forest.nodes[static_cast<size_t>(n)].key, n});
        }
        KeyTree<T> tree(forest);
        std::vector<T> inorder;
        if (forest.root != -1) {
            EXPECT_FALSE(forest.nodes[static_cast<size_t>(forest.root)].links.isRed());
        }
        checkSubtree(forest, forest.root, T(-1), inorder);
        std::vector<T> expected;
        for (const auto& e : reference) expected.push_back(e.second);
        ASSERT_EQ(inorder, expected) << "round " << r;
        EXPECT_EQ(tree.first(), expected.empty() ? T(-1) : expected.front());
        EXPECT_EQ(tree.last(), expected.empty() ? T(-1) : expected.back());
        // neighbours walk the order both ways
        std::vector<T> forward;
        for (T x = tree.first(); x != -1; x = tree.successor(x)) forward.push_back(x);
        EXPECT_EQ(forward, expected);
        std::vector<T> backward;
        for (T x = tree.last(); x != -1; x = tree.predecessor(x)) backward.insert(backward.begin(), x);
        EXPECT_EQ(backward, expected);
    }
}

TEST(linh_rbtree, int64_links_keep_order_colours_and_cached_first_under_random_updates) {
    runAgainstStdSet<std::int64_t>(7, 2000, 50);
}

// With only three keys, the order rests almost entirely on the index.
TEST(linh_rbtree, int32_links_with_many_equal_keys) { runAgainstStdSet<int>(11, 1500, 3); }

TEST(linh_rbtree, ascending_and_descending_insertions_stay_balanced) {
    for (const bool ascending : {true, false}) {
        Forest<int> forest;
        const int n = 1 << 12;
        for (int i = 0; i < n; ++i) {
            forest.nodes.emplace_back();
            // Descending keys run from n down to 1, so the smallest belongs to the node inserted
            // last, index n - 1.
            forest.nodes.back().key = ascending ? i : n - i;
            KeyTree<int>(forest).link(i);
        }
        std::vector<int> inorder;
        const int blackHeight = checkSubtree(forest, forest.root, -1, inorder);
        EXPECT_EQ(inorder.size(), static_cast<size_t>(n));
        // 4096 nodes allow at most 12 black nodes on a path, as 2^12 - 1 = 4095 and 2^13 - 1 =
        // 8191. The empty leaf makes it 13, within the limit.
        EXPECT_LE(blackHeight, 14);
        EXPECT_EQ(forest.first, ascending ? 0 : n - 1);
    }
}

TEST(linh_rbtree, zeroed_links_read_as_an_unlinked_black_root) {
    linhg::RbTreeLinks<int> links;
    links.parentAndColour = 0;
    EXPECT_EQ(links.getParent(), -1);
    EXPECT_FALSE(links.isRed());
    links.setParent(41);
    links.makeRed();
    EXPECT_EQ(links.getParent(), 41);
    EXPECT_TRUE(links.isRed());
    // The parent is stored plus one, 41 + 1 = 0x2a, and the top bit marks red. That is why a zero
    // word means no parent and black.
    EXPECT_EQ(links.parentAndColour, 0x8000002au);
}

}  // namespace
}  // namespace linh

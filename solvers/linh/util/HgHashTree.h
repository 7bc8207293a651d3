/*
 * Stores entries in a trie whose path is taken from successive six-bit pieces of a key's 64-bit
 * hash. The public calls hash the key, start at the root with level 0 and hand hash and level down
 * together; the level must match the depth, because the 16-bit values kept in leaves belong to one
 * level. Insertion and erasure receive the address of the slot pointing to a node, so they can
 * replace that node in place. Leaves grow through the size classes and a full largest leaf splits
 * into a branch; erasure shrinks leaves and merges small children back. Lookups and walks follow
 * the tagged pointers without changing the nodes.
 */
#pragma once
// HgHashTree<K, V>: a hash trie mapping keys to values (a set of keys when V is
// void). An empty tree is one zero word, so large arrays of mostly empty or
// small trees stay cheap (the clique table keeps two per literal).
//
// A tree is a tagged pointer to its root. Nodes are
//   - inner leaves of four size classes (capacity 6, 22, 38, 54) holding their
//     entries sorted by decreasing 16-bit hash value, with a 64-bit mask of the
//     6-bit groups present, so the first entry of a group is found by popcount;
//   - branch nodes dispatching on six hash bits per level, holding only their
//     existing children (storage in 64-byte steps);
//   - list leaves at level 9, for keys whose hashes agree in bits 10..63.
// Leaves keep 16 bits of hash per entry; entries moving to another level are
// rehashed from their keys. Pointers returned by insert and find stay valid
// only until the next insert or erase on the same tree.
#include <bit>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "solvers/linh/util/HgHashHelpers.h"
#include "solvers/linh/util/HgHashTable.h"

namespace linh {

template <typename K, typename V = void>
class HgHashTree {
public:
    using Entry = HgHashTableEntry<K, V>;
    using ValueType = std::conditional_t<std::is_void_v<V>, const K, V>;

private:
    // These values are the low three bits of a NodePtr, and their order matters. Inner leaf class
    // S must have tag S + 1, the four leaf tags must be adjacent for isInnerLeaf, and
    // find_common_recurse sorts its two nodes by tag.
    enum Type : unsigned {
        kEmpty = 0,
        kListLeaf = 1,
        kInnerLeafSize1 = 2,
        kInnerLeafSize2 = 3,
        kInnerLeafSize3 = 4,
        kInnerLeafSize4 = 5,
        kBranchNode = 6,
    };
    // At level 9 hashValue16 would need a shift of 48 - 54 = -6, which is undefined, so inner
    // leaves stop at level 8 and level 9 falls back to comparing whole keys in a list.
    static constexpr int kMaxLevel = 9;  // list leaves only
    static constexpr int kMinLeafSize = 6;
    static constexpr int kMaxLeafSize = 54;

    static const char* unexpectedType() { return "Unexpected type in hash tree"; }

    struct ListNode {
        ListNode* next = nullptr;
        Entry entry;
    };
    // The first node of a chain lives in the leaf itself.
    struct ListLeaf {
        // Holding the first entry inline saves an allocation for a single key, but it means this
        // node cannot be deleted on its own; erasure has to move a successor into it instead.
        ListNode first;
        // Includes the inline node. It starts at 1 because a list leaf is created only when there
        // is an entry to put in it.
        int count = 1;
    };

    // Parallel arrays of hash values and entries, filled from index 0 to size - 1. Entry slots
    // from size onward hold default or left-over objects and must not be read as members of the
    // tree.
    template <int S>
    struct InnerLeaf {
        // Gives 6, 22, 38 and 54 for S = 1 to 4, so moving to the next class adds room for 16
        // entries.
        static constexpr int kCapacity = 16 * S - 10;
        // Bit g is set exactly when some stored value has g as its top six bits. The starting
        // positions of all searches are derived from this mask, so it must be updated with every
        // insertion, erasure and rehash.
        std::uint64_t occupation = 0;
        int size = 0;
        // The additional element is a terminator: hashes[size] is 0, which is never greater than a
        // searched value, so the loops that skip larger values stop without testing the index.
        std::uint64_t hashes[static_cast<std::size_t>(kCapacity) + 1];
        Entry entries[static_cast<std::size_t>(kCapacity)];

        InnerLeaf() { hashes[0] = 0; }
        // Takes over the entries of a leaf of another class that fits.
        template <int S2>
        explicit InnerLeaf(InnerLeaf<S2>&& other) : occupation(other.occupation), size(other.size) {
            // Runs to size inclusive so that the terminating zero is taken over as well. The
            // caller must make sure that size fits this class, and it still has to delete the old
            // leaf.
            for (int i = 0; i <= size; ++i) hashes[i] = other.hashes[i];
            for (int i = 0; i < size; ++i) entries[i] = std::move(other.entries[i]);
        }

        // Position of the first entry not above value v in group g (g's bit set).
        int groupStart(std::uint64_t g) const { return std::popcount(occupation >> g) - 1; }

        // Index of the key, or -1.
        int find_entry(std::uint64_t fullHash, int level, const K& key) const {
            const std::uint64_t v = hashValue16(fullHash, level);
            const std::uint64_t g = v >> 10;
            // A clear bit settles a miss without touching the arrays. It also protects groupStart,
            // whose result is meaningful only for a group that is present.
            if (!((occupation >> g) & 1)) return -1;
            int i = groupStart(g);
            while (hashes[i] > v) ++i;
            // The test against size is needed because a real hash value can be 0 and would then
            // match the terminator. Equal 16-bit values do not prove equal keys, so each candidate
            // is compared in full.
            for (; i < size && hashes[i] == v; ++i)
                if (entries[i].key() == key) return i;
            return -1;
        }

        // Inserts into a leaf with room left; a present key is left unchanged.
        std::pair<ValueType*, bool> insert_entry(std::uint64_t fullHash, int level, Entry&& entry) {
            const std::uint64_t v = hashValue16(fullHash, level);
            const std::uint64_t g = v >> 10;
            int i;
            if ((occupation >> g) & 1) {
                i = groupStart(g);
                while (hashes[i] > v) ++i;
                // Looks through the run of equal values for the key. If it is not there, i ends
                // just past the run, which is where the new entry keeps the order decreasing.
                // Returning early leaves the passed entry unmoved.
                for (; i < size && hashes[i] == v; ++i)
                    if (entries[i].key() == entry.key()) return {&entries[i].value(), false};
            } else {
                // Must be computed before the bit for g is set. With g included the count would be
                // one higher, and when each higher group has a single entry the scan would start
                // beyond the right position.
                i = std::popcount(occupation >> g);
                occupation |= std::uint64_t{1} << g;
                while (hashes[i] > v) ++i;
            }
            // Shifts from the back so that no entry is overwritten before it has been moved. This
            // is why pointers to entries of this leaf do not survive an insertion.
            for (int k = size; k > i; --k) {
                entries[k] = std::move(entries[k - 1]);
                hashes[k] = hashes[k - 1];
            }
            entries[i] = std::move(entry);
            hashes[i] = v;
            ++size;
            // The shift did not carry the terminator along, so it is written again at the new end;
            // the array has capacity + 1 elements for the case of a full leaf.
            hashes[size] = 0;
            return {&entries[i].value(), true};
        }

        bool erase_entry(std::uint64_t fullHash, int level, const K& key) {
            const std::uint64_t v = hashValue16(fullHash, level);
            const std::uint64_t g = v >> 10;
            if (!((occupation >> g) & 1)) return false;
            int i = groupStart(g);
            while ((hashes[i] >> 10) > g) ++i;
            while (hashes[i] > v) ++i;
            for (; i < size && hashes[i] == v; ++i) {
                if (!(entries[i].key() == key)) continue;
                --size;
                for (int k = i; k < size; ++k) {
                    entries[k] = std::move(entries[k + 1]);
                    hashes[k] = hashes[k + 1];
                }
                // After the shift the neighbours of the removed entry sit at i and i - 1. Since
                // groups are contiguous, these two tell whether group g still has an entry. The
                // test i < size matters because hashes[size] still holds an old value here.
                const bool groupLeft = (i < size && (hashes[i] >> 10) == g) || (i > 0 && (hashes[i - 1] >> 10) == g);
                if (!groupLeft) occupation &= ~(std::uint64_t{1} << g);
                hashes[size] = 0;
                return true;
            }
            return false;
        }

        // Recomputes the hash values for another level and restores the decreasing order (stable).
        void rehash(int level) {
            // The mask is rebuilt from nothing because the groups of another level come from
            // different hash bits. The values cannot be derived from the stored ones, since going
            // one level down needs six bits that a leaf does not keep.
            occupation = 0;
            for (int i = 0; i < size; ++i) {
                hashes[i] = hashValue16(keyHash(entries[i].key()), level);
                occupation |= std::uint64_t{1} << (hashes[i] >> 10);
            }
            // Insertion sort in decreasing order. The comparisons are strict, so entries with
            // equal values keep their relative order, and an entry already in place costs one
            // comparison.
            for (int i = 1; i < size; ++i) {
                const std::uint64_t v = hashes[i];
                if (hashes[i - 1] >= v) continue;
                // The entry is taken out first because the loop below shifts larger-index slots
                // over its position.
                Entry moving = std::move(entries[i]);
                int k = i;
                while (k > 0 && hashes[k - 1] < v) {
                    entries[k] = std::move(entries[k - 1]);
                    hashes[k] = hashes[k - 1];
                    --k;
                }
                entries[k] = std::move(moving);
                hashes[k] = v;
            }
            hashes[size] = 0;
        }
    };

    struct BranchNode;

    // One word holding a node address and its type tag. The nodes are aligned to at least eight
    // bytes, which leaves the low three bits free. It has no destructor: copying it does not copy
    // the node, and whoever drops the last slot to a node must free it.
    struct NodePtr {
        std::uintptr_t word = 0;

        NodePtr() = default;
        NodePtr(ListLeaf* p) : word(reinterpret_cast<std::uintptr_t>(p) | kListLeaf) {}
        // Relies on the numbering of Type: class 1 becomes tag 2 and class 4 becomes tag 5.
        template <int S>
        NodePtr(InnerLeaf<S>* p) : word(reinterpret_cast<std::uintptr_t>(p) | static_cast<unsigned>(S + 1)) {}
        NodePtr(BranchNode* p) : word(reinterpret_cast<std::uintptr_t>(p) | kBranchNode) {}

        unsigned type() const { return static_cast<unsigned>(word & 7u); }
        // Clears the tag bits. The typed accessors below cast without checking, so type() has to
        // be tested before one of them is chosen.
        void* ptr() const { return reinterpret_cast<void*>(word & ~std::uintptr_t{7}); }
        ListLeaf* list() const { return static_cast<ListLeaf*>(ptr()); }
        template <int S>
        InnerLeaf<S>* leaf() const {
            return static_cast<InnerLeaf<S>*>(ptr());
        }
        BranchNode* branch() const { return static_cast<BranchNode*>(ptr()); }
    };

    // A branch's mask followed by one child slot per set bit, in decreasing order of chunk.
    struct BranchNode {
        std::uint64_t occupation;
        // The slots lie directly behind the mask in the same allocation, so a branch can only be
        // created by allocateBranch, which reserves space for them.
        NodePtr* children() { return reinterpret_cast<NodePtr*>(this + 1); }
    };

    static std::uint64_t keyHash(const K& key) { return HgHashHelpers::hash(key); }
    // Level 0 takes bits 58 to 63, level 1 bits 52 to 57, and so on down to bits 10 to 15 at level
    // 8.
    static std::uint64_t hashChunk(std::uint64_t h, int level) { return (h >> (58 - 6 * level)) & 63u; }
    // The top six bits of the result are hashChunk for the same level, so value >> 10 names both a
    // leaf group and a branch slot. For example, 0xA3F1 lies in group 40. One level down, its low
    // ten bits become the top ten and six new hash bits follow.
    static std::uint64_t hashValue16(std::uint64_t h, int level) { return (h >> (48 - 6 * level)) & 0xffffu; }

    // Rounds up to a multiple of 64. With eight-byte pointers, 7 children need 8 + 56 = 64 bytes
    // and 8 children need 72, rounded to 128, so a branch is reallocated only when a count crosses
    // such a step.
    static std::size_t branchBytes(int numChildren) {
        const std::size_t raw = sizeof(std::uint64_t) + sizeof(NodePtr) * static_cast<std::size_t>(numChildren);
        return (raw + 63) & ~std::size_t{63};
    }
    static BranchNode* allocateBranch(int numChildren) {
        // Returns raw memory: the caller must set the mask and construct every child slot before
        // the branch is read.
        return static_cast<BranchNode*>(::operator new(branchBytes(numChildren)));
    }
    static void freeBranch(BranchNode* b) { ::operator delete(b); }

    // Applies f to the inner leaf of class 1..4 behind node (its type must be an inner leaf).
    template <typename F>
    static decltype(auto) withLeaf(NodePtr node, F&& f) {
        // The last class is the default, so an empty, list or branch node passed here would be
        // misread as a class 4 leaf. The return type is deduced, hence f must return the same type
        // for all four classes.
        switch (node.type()) {
            case kInnerLeafSize1: return f(node.template leaf<1>());
            case kInnerLeafSize2: return f(node.template leaf<2>());
            case kInnerLeafSize3: return f(node.template leaf<3>());
            default: return f(node.template leaf<4>());
        }
    }
    static bool isInnerLeaf(unsigned type) { return type >= kInnerLeafSize1 && type <= kInnerLeafSize4; }

    // A new empty inner leaf of the smallest class that holds count entries.
    static NodePtr newLeafFor(int count) {
        // Picks the class by arithmetic: 6 gives 15 / 16 + 1 = 1, 7 gives 16 / 16 + 1 = 2, 38
        // gives 3 and 39 gives 4. Counts above 54 also end in class 4, so callers must keep to 54
        // or fewer.
        switch ((count + 9) / 16 + 1) {
            case 1: return NodePtr(new InnerLeaf<1>());
            case 2: return NodePtr(new InnerLeaf<2>());
            case 3: return NodePtr(new InnerLeaf<3>());
            default: return NodePtr(new InnerLeaf<4>());
        }
    }

    // Inserts without growing the leaf, so there must be room for the entry. It serves the split
    // and merge steps, which size their leaves beforehand.
    static std::pair<ValueType*, bool> insertIntoLeafNode(NodePtr node, std::uint64_t h, int level, Entry&& e) {
        return withLeaf(node, [&](auto* leaf) { return leaf->insert_entry(h, level, std::move(e)); });
    }

    // ---- insertion ----

    static std::pair<ValueType*, bool> insert_recurse(NodePtr* slot, std::uint64_t h, int level, Entry&& entry) {
        // slot is the parent's own pointer, or the root. Whenever a node is replaced, the new
        // pointer is written there, so the parent needs no further update.
        switch (slot->type()) {
            case kEmpty: {
                if (level == kMaxLevel) {
                    ListLeaf* leaf = new ListLeaf();
                    leaf->first.entry = std::move(entry);
                    *slot = NodePtr(leaf);
                    return {&leaf->first.entry.value(), true};
                }
                InnerLeaf<1>* leaf = new InnerLeaf<1>();
                *slot = NodePtr(leaf);
                return leaf->insert_entry(h, level, std::move(entry));
            }
            case kListLeaf: {
                ListLeaf* leaf = slot->list();
                ListNode* node = &leaf->first;
                // Compares keys along the whole chain, because keys that reach a list agree in all
                // hash bits used for branching. The walk ends at the tail, where a new key is
                // appended.
                for (;;) {
                    if (node->entry.key() == entry.key()) return {&node->entry.value(), false};
                    if (!node->next) break;
                    node = node->next;
                }
                node->next = new ListNode();
                node->next->entry = std::move(entry);
                ++leaf->count;
                return {&node->next->entry.value(), true};
            }
            case kInnerLeafSize1:
                return insert_into_leaf<1>(slot, slot->template leaf<1>(), h, level, std::move(entry));
            case kInnerLeafSize2:
                return insert_into_leaf<2>(slot, slot->template leaf<2>(), h, level, std::move(entry));
            case kInnerLeafSize3:
                return insert_into_leaf<3>(slot, slot->template leaf<3>(), h, level, std::move(entry));
            case kInnerLeafSize4: {
                InnerLeaf<4>* leaf = slot->template leaf<4>();
                if (leaf->size < InnerLeaf<4>::kCapacity) return leaf->insert_entry(h, level, std::move(entry));
                // A full leaf is searched before it is split, so inserting a key that is already
                // present does not change the structure.
                const int pos = leaf->find_entry(h, level, entry.key());
                if (pos != -1) return {&leaf->entries[pos].value(), false};
                return splitLeaf(slot, leaf, h, level, std::move(entry));
            }
            case kBranchNode: {
                BranchNode* branch = slot->branch();
                const std::uint64_t c = hashChunk(h, level);
                // The new slot is empty at first and the recursion below fills it. The branch may
                // have moved, so its returned address must be used for computing the child.
                if (!((branch->occupation >> c) & 1)) branch = addChildToBranch(slot, branch, c);
                NodePtr* child = &branch->children()[std::popcount(branch->occupation >> c) - 1];
                return insert_recurse(child, h, level + 1, std::move(entry));
            }
            default: throw std::logic_error(unexpectedType());
        }
    }

    // Handles classes 1 to 3. When the leaf is full and the key is new, the entries move to the
    // next class, for example from capacity 6 to 22, and the slot is redirected before the
    // insertion.
    template <int S>
    static std::pair<ValueType*, bool> insert_into_leaf(NodePtr* slot, InnerLeaf<S>* leaf, std::uint64_t h, int level,
                                                        Entry&& entry) {
        if (leaf->size < InnerLeaf<S>::kCapacity) return leaf->insert_entry(h, level, std::move(entry));
        const int pos = leaf->find_entry(h, level, entry.key());
        if (pos != -1) return {&leaf->entries[pos].value(), false};
        InnerLeaf<S + 1>* bigger = new InnerLeaf<S + 1>(std::move(*leaf));
        delete leaf;
        *slot = NodePtr(bigger);
        return bigger->insert_entry(h, level, std::move(entry));
    }

    // Places an entry into a child at level 9: the child becomes or extends a list, the new entry first.
    static ValueType* pushToList(NodePtr* slot, Entry&& entry) {
        if (slot->type() == kEmpty) {
            ListLeaf* leaf = new ListLeaf();
            leaf->first.entry = std::move(entry);
            *slot = NodePtr(leaf);
            return &leaf->first.entry.value();
        }
        ListLeaf* leaf = slot->list();
        // The old first entry moves to a separate node so that the new one can take the inline
        // place without a walk to the tail. Keys are not compared here; the caller guarantees that
        // the entry is not in the list yet.
        ListNode* moved = new ListNode();
        moved->entry = std::move(leaf->first.entry);
        moved->next = leaf->first.next;
        leaf->first.next = moved;
        leaf->first.entry = std::move(entry);
        ++leaf->count;
        return &leaf->first.entry.value();
    }

    // Split of a full class-4 leaf receiving a new key.
    static std::pair<ValueType*, bool> splitLeaf(NodePtr* slot, InnerLeaf<4>* leaf, std::uint64_t h, int level,
                                                 Entry&& entry) {
        const std::uint64_t c = hashChunk(h, level);
        // The leaf's mask at this level already says which children are needed; the chunk of the
        // new key is added because it may not occur in the leaf.
        const std::uint64_t mask = leaf->occupation | (std::uint64_t{1} << c);
        const int n = std::popcount(mask);
        // Maps a chunk to its slot, with the highest chunk first. For a mask with chunks 40, 12
        // and 3 the indices are 0, 1 and 2.
        auto childIndex = [mask](std::uint64_t chunk) { return std::popcount(mask >> chunk) - 1; };
        BranchNode* branch = allocateBranch(n);
        branch->occupation = mask;
        NodePtr* children = branch->children();
        // Starts each slot as empty, since the memory is raw and pushToList reads the slot's type
        // to decide between creating and extending a list.
        for (int i = 0; i < n; ++i) new (&children[i]) NodePtr();
        *slot = NodePtr(branch);
        const int numOld = leaf->size;
        // Children at level 9 must be lists. The stored value still gives each entry's chunk at
        // this level, so the keys need not be hashed again.
        if (level + 1 == kMaxLevel) {
            for (int i = 0; i < numOld; ++i)
                pushToList(&children[childIndex(leaf->hashes[i] >> 10)], std::move(leaf->entries[i]));
            delete leaf;
            return {pushToList(&children[childIndex(c)], std::move(entry)), true};
        }
        if (n == 1) {
            // Everything shares this level's chunk: the leaf moves one level down and splits there if needed.
            leaf->rehash(level + 1);
            children[0] = NodePtr(leaf);
            // The leaf is still full, so the recursion splits it again one level deeper. This ends
            // at the latest when the children reach level 9.
            return insert_recurse(&children[0], h, level + 1, std::move(entry));
        }
        // The limit is 54 - 6 + 2 = 50. The 55 entries, including the new one, are spread over n
        // children with at least one each, so with n = 50 a single child gets at most 55 - 49 = 6.
        // The smallest class then fits everywhere and counting can be skipped.
        if (n >= kMaxLeafSize - kMinLeafSize + 2) {
            for (int i = 0; i < n; ++i) children[i] = NodePtr(new InnerLeaf<1>());
            for (int i = 0; i < numOld; ++i) {
                // The full hash is recomputed from the key because the child's level needs hash
                // bits that the 16-bit value lacks. This has to happen before the entry is moved
                // into its child.
                const std::uint64_t eh = keyHash(leaf->entries[i].key());
                insertIntoLeafNode(children[childIndex(leaf->hashes[i] >> 10)], eh, level + 1,
                                   std::move(leaf->entries[i]));
            }
            delete leaf;
            return insertIntoLeafNode(children[childIndex(c)], h, level + 1, std::move(entry));
        }
        int counts[64] = {};
        for (int i = 0; i < numOld; ++i) ++counts[childIndex(leaf->hashes[i] >> 10)];
        // Counting the new entry too leaves room for it in its child. As there are at least two
        // nonempty children here, no count exceeds 54, the largest capacity.
        ++counts[childIndex(c)];
        for (int i = 0; i < n; ++i) children[i] = newLeafFor(counts[i]);
        for (int i = 0; i < numOld; ++i) {
            const std::uint64_t eh = keyHash(leaf->entries[i].key());
            insertIntoLeafNode(children[childIndex(leaf->hashes[i] >> 10)], eh, level + 1, std::move(leaf->entries[i]));
        }
        delete leaf;
        // The new entry goes in last, so the returned pointer is not disturbed by the
        // redistribution of the old ones.
        return insert_recurse(&children[childIndex(c)], h, level + 1, std::move(entry));
    }

    // Adds an empty child slot for chunk c; returns the (possibly moved) branch.
    static BranchNode* addChildToBranch(NodePtr* slot, BranchNode* branch, std::uint64_t c) {
        const int n = std::popcount(branch->occupation);
        // Chunk c is not in the mask yet, so this counts the children with higher chunks, which is
        // the index of the new slot. With chunks 40 and 3 present, chunk 12 goes to index 1.
        const int location = std::popcount(branch->occupation >> c);
        BranchNode* target = branch;
        // With eight-byte pointers, going from 7 to 8 children passes from 64 to 128 bytes and
        // needs a new block, while going from 8 to 9 stays within 128 and only shifts.
        if (branchBytes(n + 1) != branchBytes(n)) {
            target = allocateBranch(n + 1);
            target->occupation = branch->occupation;
            std::memcpy(static_cast<void*>(target->children()), branch->children(),
                        sizeof(NodePtr) * static_cast<std::size_t>(location));
            // Copies the slots behind the gap. A byte copy is enough because a NodePtr is a plain
            // word, and ownership of the children passes with it since the old block is freed
            // without destroying them.
            std::memcpy(static_cast<void*>(target->children() + location + 1), branch->children() + location,
                        sizeof(NodePtr) * static_cast<std::size_t>(n - location));
            freeBranch(branch);
            *slot = NodePtr(target);
        } else {
            // The ranges overlap by all but one slot, so this must be memmove.
            std::memmove(static_cast<void*>(target->children() + location + 1), target->children() + location,
                         sizeof(NodePtr) * static_cast<std::size_t>(n - location));
        }
        // The slot stays empty only until the caller fills it; copy_recurse throws when it meets
        // an empty child.
        new (&target->children()[location]) NodePtr();
        target->occupation |= std::uint64_t{1} << c;
        return target;
    }

    // ---- erasure ----

    static void erase_recurse(NodePtr* slot, std::uint64_t h, int level, const K& key) {
        switch (slot->type()) {
            case kEmpty: return;
            case kListLeaf: {
                ListLeaf* leaf = slot->list();
                ListNode* prev = nullptr;
                ListNode* node = &leaf->first;
                while (node && !(node->entry.key() == key)) {
                    prev = node;
                    node = node->next;
                }
                if (!node) return;
                --leaf->count;
                // The successor's entry is pulled into this node and the successor is deleted.
                // This treats the inline first node like the others, although it cannot be freed
                // separately. Pointers to the successor's entry become invalid.
                if (node->next) {
                    ListNode* successor = node->next;
                    node->entry = std::move(successor->entry);
                    node->next = successor->next;
                    delete successor;
                } else if (prev) {
                    prev->next = nullptr;
                    delete node;
                } else {
                    delete leaf;
                    *slot = NodePtr();
                }
                return;
            }
            case kInnerLeafSize1: {
                InnerLeaf<1>* leaf = slot->template leaf<1>();
                // The smallest class has nothing to shrink to, so it is given up once its last
                // entry goes. The emptied slot tells the parent branch to remove this child.
                if (leaf->erase_entry(h, level, key) && leaf->size == 0) {
                    delete leaf;
                    *slot = NodePtr();
                }
                return;
            }
            case kInnerLeafSize2: return eraseAndShrink<2>(slot, h, level, key);
            case kInnerLeafSize3: return eraseAndShrink<3>(slot, h, level, key);
            case kInnerLeafSize4: return eraseAndShrink<4>(slot, h, level, key);
            case kBranchNode: {
                BranchNode* branch = slot->branch();
                const std::uint64_t c = hashChunk(h, level);
                if (!((branch->occupation >> c) & 1)) return;
                const int location = std::popcount(branch->occupation >> c) - 1;
                NodePtr* child = &branch->children()[location];
                erase_recurse(child, h, level + 1, key);
                // The branch changes only when the child has become empty. A child that merely
                // shrank or merged has already updated its own slot.
                if (child->type() != kEmpty) return;
                // The bit is cleared before the call because removeChildFromBranchNode takes the
                // popcount as the number of remaining children, while the slots still include the
                // empty one.
                branch->occupation &= ~(std::uint64_t{1} << c);
                *slot = removeChildFromBranchNode(branch, location, h, level);
                return;
            }
            default: throw std::logic_error(unexpectedType());
        }
    }

    template <int S>
    static void eraseAndShrink(NodePtr* slot, std::uint64_t h, int level, const K& key) {
        InnerLeaf<S>* leaf = slot->template leaf<S>();
        if (!leaf->erase_entry(h, level, key)) return;
        // Shrinks as soon as the entries exactly fill the class below: class 2 at 6, class 3 at
        // 22, class 4 at 38. The smaller leaf is then full, so the next new key in it makes it
        // grow again.
        if (leaf->size != InnerLeaf<S - 1>::kCapacity) return;
        InnerLeaf<S - 1>* smaller = new InnerLeaf<S - 1>(std::move(*leaf));
        delete leaf;
        *slot = NodePtr(smaller);
    }

    // A quick figure for deciding whether merging is worth an exact count. Inner leaves report
    // their capacity rather than their size, a list reports 1 whatever its length, and a branch
    // reports 64, which exceeds 54 and so rules out merging.
    static int estimateOf(NodePtr node) {
        switch (node.type()) {
            case kEmpty: return 0;
            case kListLeaf: return 1;
            case kInnerLeafSize1: return InnerLeaf<1>::kCapacity;
            case kInnerLeafSize2: return InnerLeaf<2>::kCapacity;
            case kInnerLeafSize3: return InnerLeaf<3>::kCapacity;
            case kInnerLeafSize4: return InnerLeaf<4>::kCapacity;
            case kBranchNode: return 64;
            default: throw std::logic_error(unexpectedType());
        }
    }
    // The exact number of entries for lists and inner leaves. A branch again gives 64 instead of
    // its real count, which is enough to prevent a merge.
    static int countOf(NodePtr node) {
        switch (node.type()) {
            case kEmpty: return 0;
            case kListLeaf: return node.list()->count;
            case kBranchNode: return 64;
            default:
                if (!isInnerLeaf(node.type())) throw std::logic_error(unexpectedType());
                return withLeaf(node, [](auto* leaf) { return leaf->size; });
        }
    }

    // The branch lost the child at `location` (its bit already cleared): merge the rest into one leaf when
    // they fit, else drop the slot.
    static NodePtr removeChildFromBranchNode(BranchNode* branch, int location, std::uint64_t h, int level) {
        const int n = std::popcount(branch->occupation);
        NodePtr* children = branch->children();
        // Nine inner leaves of the smallest class already give 9 * 6 = 54 and fail the estimate
        // below, so more children are not examined. Up to nine remaining children can still pass
        // when they are lists.
        if (n <= 9) {
            int estimate = 0;
            // Goes up to n inclusive, because there are still n + 1 slots; the erased one is empty
            // and adds 0.
            for (int i = 0; i <= n && estimate <= kMaxLeafSize; ++i) estimate += estimateOf(children[i]);
            if (estimate < kMaxLeafSize) {
                int total = 0;
                for (int i = 0; i <= n; ++i) total += countOf(children[i]);
                // The exact total is checked again because the estimate counts each list as 1. At
                // most 53 entries are merged, so even the largest leaf keeps a free place and the
                // next insertion does not split it at once.
                if (total <= kMaxLeafSize - 1) {
                    NodePtr merged = newLeafFor(total);
                    // The merged leaf stands where the branch stood, so it uses the branch's
                    // level, not that of the children. mergeIntoLeaf frees each child, after which
                    // only the branch's own block remains to be freed.
                    for (int i = 0; i <= n; ++i) mergeIntoLeaf(merged, level, children[i]);
                    freeBranch(branch);
                    return merged;
                }
            }
        }
        // With eight-byte pointers, dropping from 8 to 7 children halves the block from 128 to 64
        // bytes. In that case the slots are copied around the gap; otherwise they are closed up in
        // place.
        if (branchBytes(n) < branchBytes(n + 1)) {
            BranchNode* target = allocateBranch(n);
            target->occupation = branch->occupation;
            std::memcpy(static_cast<void*>(target->children()), children,
                        sizeof(NodePtr) * static_cast<std::size_t>(location));
            std::memcpy(static_cast<void*>(target->children() + location), children + location + 1,
                        sizeof(NodePtr) * static_cast<std::size_t>(n - location));
            freeBranch(branch);
            return NodePtr(target);
        }
        std::memmove(static_cast<void*>(children + location), children + location + 1,
                     sizeof(NodePtr) * static_cast<std::size_t>(n - location));
        return NodePtr(branch);
    }

    // Moves all entries of child into leaf and frees child. The leaf must have room for them, and
    // child must not be a branch, since the default case would treat it as an inner leaf; the
    // estimate of 64 ensures that.
    static void mergeIntoLeaf(NodePtr leaf, int level, NodePtr child) {
        switch (child.type()) {
            case kEmpty: return;
            case kListLeaf: {
                ListLeaf* list = child.list();
                // The std::move here only forms a reference and the entry is moved inside
                // insert_entry, so the key can be hashed in the same argument list.
                insertIntoLeafNode(leaf, keyHash(list->first.entry.key()), level, std::move(list->first.entry));
                ListNode* node = list->first.next;
                while (node) {
                    ListNode* next = node->next;
                    insertIntoLeafNode(leaf, keyHash(node->entry.key()), level, std::move(node->entry));
                    delete node;
                    node = next;
                }
                delete list;
                return;
            }
            default:
                withLeaf(child, [&](auto* src) {
                    for (int i = 0; i < src->size; ++i)
                        insertIntoLeafNode(leaf, keyHash(src->entries[i].key()), level, std::move(src->entries[i]));
                    delete src;
                });
        }
    }

    // ---- lookup ----

    static ValueType* find_recurse(NodePtr node, std::uint64_t h, int level, const K& key) {
        // Descends in a loop instead of recursing. The level rises with each branch passed, so the
        // leaf is searched with the hash value that was stored for its depth.
        for (;;) {
            switch (node.type()) {
                case kEmpty: return nullptr;
                case kListLeaf: {
                    for (ListNode* n = &node.list()->first; n; n = n->next)
                        if (n->entry.key() == key) return &n->entry.value();
                    return nullptr;
                }
                case kBranchNode: {
                    BranchNode* branch = node.branch();
                    const std::uint64_t c = hashChunk(h, level);
                    if (!((branch->occupation >> c) & 1)) return nullptr;
                    node = branch->children()[std::popcount(branch->occupation >> c) - 1];
                    ++level;
                    break;
                }
                default:
                    if (!isInnerLeaf(node.type())) throw std::logic_error(unexpectedType());
                    return withLeaf(node, [&](auto* leaf) -> ValueType* {
                        const int pos = leaf->find_entry(h, level, key);
                        return pos == -1 ? nullptr : &leaf->entries[pos].value();
                    });
            }
        }
    }

    template <typename L>
    static int firstOfGroup(const L* leaf, std::uint64_t g) {
        // groupStart is only a lower bound, so entries of higher groups are skipped to reach the
        // first one of g. Group g must be present in the leaf.
        int i = leaf->groupStart(g);
        while ((leaf->hashes[i] >> 10) > g) ++i;
        return i;
    }

    template <typename LA, typename LB>
    static const Entry* findCommonInLeaves(const LA* a, const LB* b) {
        // Only groups present in both leaves are visited, from the highest down. The two leaves
        // must lie at the same level, otherwise their values would describe different hash bits.
        std::uint64_t groups = a->occupation & b->occupation;
        while (groups) {
            const std::uint64_t g = 63 - static_cast<std::uint64_t>(std::countl_zero(groups));
            groups &= ~(std::uint64_t{1} << g);
            int i = firstOfGroup(a, g);
            int j = firstOfGroup(b, g);
            while (i < a->size && j < b->size && (a->hashes[i] >> 10) == g && (b->hashes[j] >> 10) == g) {
                // Values decrease in both leaves, so the side with the larger value moves on: the
                // other side has nothing left in its run that could equal it.
                if (a->hashes[i] > b->hashes[j]) {
                    ++i;
                } else if (a->hashes[i] < b->hashes[j]) {
                    ++j;
                } else {
                    if (a->entries[i].key() == b->entries[j].key()) return &a->entries[i];
                    ++i;
                    ++j;
                }
            }
        }
        return nullptr;
    }

    template <typename L>
    static const Entry* findCommonInLeaf(const L* leaf, NodePtr other, int level) {
        if (isInnerLeaf(other.type())) return withLeaf(other, [&](auto* b) { return findCommonInLeaves(leaf, b); });
        if (other.type() != kBranchNode) return nullptr;
        BranchNode* branch = other.branch();
        // A leaf group and a branch chunk of the same level are the same six bits, so the
        // intersection leaves just those children in which keys of the leaf could lie.
        std::uint64_t groups = leaf->occupation & branch->occupation;
        while (groups) {
            const std::uint64_t g = 63 - static_cast<std::uint64_t>(std::countl_zero(groups));
            groups &= ~(std::uint64_t{1} << g);
            NodePtr child = branch->children()[std::popcount(branch->occupation >> g) - 1];
            // Each leaf entry of the group is looked up in the child one level down, with its full
            // hash recomputed because the search may go through further branches.
            for (int i = firstOfGroup(leaf, g); i < leaf->size && (leaf->hashes[i] >> 10) == g; ++i)
                if (find_recurse(child, keyHash(leaf->entries[i].key()), level + 1, leaf->entries[i].key()))
                    return &leaf->entries[i];
        }
        return nullptr;
    }

    static const Entry* find_common_recurse(NodePtr a, NodePtr b, int level) {
        // Putting the smaller tag first leaves fewer pairs to handle: an empty node ends the
        // search, and a branch in first place means that both are branches. Because of the swap,
        // the returned entry may belong to either tree, which matters when the values differ.
        if (a.type() > b.type()) std::swap(a, b);
        switch (a.type()) {
            case kEmpty: return nullptr;
            case kListLeaf: {
                for (ListNode* n = &a.list()->first; n; n = n->next)
                    if (find_recurse(b, keyHash(n->entry.key()), level, n->entry.key())) return &n->entry;
                return nullptr;
            }
            case kBranchNode: {
                if (b.type() != kBranchNode) throw std::logic_error(unexpectedType());
                BranchNode* ba = a.branch();
                BranchNode* bb = b.branch();
                // Chunks missing from either branch cannot hold a shared key, so whole subtrees
                // are skipped without being visited.
                std::uint64_t common = ba->occupation & bb->occupation;
                while (common) {
                    const std::uint64_t c = 63 - static_cast<std::uint64_t>(std::countl_zero(common));
                    common &= ~(std::uint64_t{1} << c);
                    const Entry* hit =
                        find_common_recurse(ba->children()[std::popcount(ba->occupation >> c) - 1],
                                            bb->children()[std::popcount(bb->occupation >> c) - 1], level + 1);
                    if (hit) return hit;
                }
                return nullptr;
            }
            default:
                if (!isInnerLeaf(a.type())) throw std::logic_error(unexpectedType());
                return withLeaf(a, [&](auto* leaf) { return findCommonInLeaf(leaf, b, level); });
        }
    }

    // ---- walks, copies, destruction ----

    template <typename F>
    static bool for_each_recurse(NodePtr node, F& f) {
        // True means that f asked to stop, and it is passed up through all levels at once. The
        // order follows the hash, not the order of insertion.
        switch (node.type()) {
            case kEmpty: return false;
            case kListLeaf:
                for (ListNode* n = &node.list()->first; n; n = n->next)
                    if (callEntry(n->entry, f)) return true;
                return false;
            case kBranchNode: {
                BranchNode* branch = node.branch();
                const int n = std::popcount(branch->occupation);
                for (int i = 0; i < n; ++i)
                    if (for_each_recurse(branch->children()[i], f)) return true;
                return false;
            }
            default:
                if (!isInnerLeaf(node.type())) throw std::logic_error(unexpectedType());
                return withLeaf(node, [&](auto* leaf) {
                    for (int i = 0; i < leaf->size; ++i)
                        if (callEntry(leaf->entries[i], f)) return true;
                    return false;
                });
        }
    }

    template <typename F>
    static bool callEntry(Entry& entry, F& f) {
        using R = decltype(entry.forward(f));
        // Only an exact bool return can stop the walk; any other result, such as an int, is
        // discarded and the walk continues.
        if constexpr (std::is_same_v<R, bool>) {
            return entry.forward(f);
        } else {
            entry.forward(f);
            return false;
        }
    }

    static NodePtr copy_recurse(NodePtr node) {
        switch (node.type()) {
            // Callers test for an empty root themselves, so an empty node met here would be an
            // unfilled child slot.
            case kEmpty: throw std::logic_error("Unexpected node type in empty in hash tree");
            case kListLeaf: {
                const ListLeaf* src = node.list();
                ListLeaf* leaf = new ListLeaf();
                leaf->first.entry = src->first.entry;
                leaf->count = src->count;
                ListNode* tail = &leaf->first;
                for (const ListNode* n = src->first.next; n; n = n->next) {
                    tail->next = new ListNode();
                    tail = tail->next;
                    tail->entry = n->entry;
                }
                return NodePtr(leaf);
            }
            case kInnerLeafSize1: return NodePtr(new InnerLeaf<1>(*node.template leaf<1>()));
            case kInnerLeafSize2: return NodePtr(new InnerLeaf<2>(*node.template leaf<2>()));
            case kInnerLeafSize3: return NodePtr(new InnerLeaf<3>(*node.template leaf<3>()));
            case kInnerLeafSize4: return NodePtr(new InnerLeaf<4>(*node.template leaf<4>()));
            case kBranchNode: {
                const BranchNode* src = node.branch();
                const int n = std::popcount(src->occupation);
                BranchNode* branch = allocateBranch(n);
                branch->occupation = src->occupation;
                // All slots are set to empty before the first child is copied. If a later copy
                // throws, destroy_recurse can then walk the whole mask, free the finished children
                // and pass over the rest.
                for (int i = 0; i < n; ++i) new (&branch->children()[i]) NodePtr();
                try {
                    for (int i = 0; i < n; ++i)
                        branch->children()[i] = copy_recurse(const_cast<BranchNode*>(src)->children()[i]);
                } catch (...) {
                    destroy_recurse(NodePtr(branch));
                    throw;
                }
                return NodePtr(branch);
            }
            default: throw std::logic_error(unexpectedType());
        }
    }

    // Frees the node and everything below it but leaves the caller's pointer as it was, so the
    // caller must overwrite or drop that pointer afterwards.
    static void destroy_recurse(NodePtr node) {
        switch (node.type()) {
            case kEmpty: return;
            case kListLeaf: {
                ListLeaf* leaf = node.list();
                ListNode* n = leaf->first.next;
                while (n) {
                    ListNode* next = n->next;
                    delete n;
                    n = next;
                }
                delete leaf;
                return;
            }
            case kInnerLeafSize1: delete node.template leaf<1>(); return;
            case kInnerLeafSize2: delete node.template leaf<2>(); return;
            case kInnerLeafSize3: delete node.template leaf<3>(); return;
            case kInnerLeafSize4: delete node.template leaf<4>(); return;
            case kBranchNode: {
                BranchNode* branch = node.branch();
                const int n = std::popcount(branch->occupation);
                for (int i = 0; i < n; ++i) destroy_recurse(branch->children()[i]);
                freeBranch(branch);
                return;
            }
            default: return;
        }
    }

    static std::size_t size_recurse(NodePtr node) {
        switch (node.type()) {
            case kEmpty: return 0;
            case kListLeaf: return static_cast<std::size_t>(node.list()->count);
            case kBranchNode: {
                BranchNode* branch = node.branch();
                std::size_t total = 0;
                const int n = std::popcount(branch->occupation);
                for (int i = 0; i < n; ++i) total += size_recurse(branch->children()[i]);
                return total;
            }
            default: return static_cast<std::size_t>(withLeaf(node, [](auto* leaf) { return leaf->size; }));
        }
    }

    NodePtr root;

public:
    HgHashTree() = default;
    HgHashTree(const HgHashTree& other) : root(other.root.type() == kEmpty ? NodePtr() : copy_recurse(other.root)) {}
    // Takes over the root word and empties the source, so that only one of the two destructors
    // frees the nodes.
    HgHashTree(HgHashTree&& other) noexcept : root(other.root) { other.root = NodePtr(); }
    HgHashTree& operator=(const HgHashTree& other) {
        if (this != &other) {
            // The copy is finished before the old nodes are freed, so an exception while copying
            // leaves this tree as it was.
            NodePtr copy = other.root.type() == kEmpty ? NodePtr() : copy_recurse(other.root);
            destroy_recurse(root);
            root = copy;
        }
        return *this;
    }
    HgHashTree& operator=(HgHashTree&& other) noexcept {
        if (this != &other) {
            // The old nodes are freed first. The self-assignment test is essential, since
            // otherwise the root taken over would already have been destroyed.
            destroy_recurse(root);
            root = other.root;
            other.root = NodePtr();
        }
        return *this;
    }
    ~HgHashTree() { destroy_recurse(root); }

    bool empty() const { return root.type() == kEmpty; }
    // No running total is kept: the call walks the branches and adds up the leaf sizes, so its
    // cost grows with the number of nodes.
    std::size_t size() const { return size_recurse(root); }
    void clear() {
        destroy_recurse(root);
        root = NodePtr();
    }

    // Stores the entry built from args unless its key is present. Returns the stored value (the key for a set)
    // and whether the key was new.
    template <typename... Args>
    std::pair<ValueType*, bool> insert(Args&&... args) {
        // The entry is built before the search because its key is needed for hashing, so the
        // arguments are forwarded to it even if the key turns out to be present.
        Entry entry(std::forward<Args>(args)...);
        const std::uint64_t h = keyHash(entry.key());
        return insert_recurse(&root, h, 0, std::move(entry));
    }

    // An absent key leaves the tree unchanged, and the caller is not told whether something was
    // removed.
    void erase(const K& key) { erase_recurse(&root, keyHash(key), 0, key); }

    ValueType* find(const K& key) { return find_recurse(root, keyHash(key), 0, key); }
    const ValueType* find(const K& key) const { return find_recurse(root, keyHash(key), 0, key); }
    bool contains(const K& key) const { return find(key) != nullptr; }

    // An entry whose key lies in both trees, or null.
    const Entry* find_common(const HgHashTree& other) const { return find_common_recurse(root, other.root, 0); }

    // Calls f on every entry (key and value, or the key alone); when f returns bool the walk stops at the first
    // true and the result says whether it stopped.
    template <typename F>
    auto for_each(F&& f) const {
        // The callback must not insert into or erase from this tree, because the walk holds node
        // pointers and child counts across the calls.
        if constexpr (std::is_same_v<decltype(callResult(f)), bool>) {
            return for_each_recurse(root, f);
        } else {
            for_each_recurse(root, f);
        }
    }

private:
    // Used only inside decltype to name the return type of the callback, so it needs no body.
    template <typename F>
    static auto callResult(F& f) -> decltype(std::declval<Entry&>().forward(f));
};

}  // namespace linh

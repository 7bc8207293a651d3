/*
 * Collects matrix entries in arrival order while keeping two search trees over the same array, so
 * that either compressed store can be written by one sorted walk. Adding appends an entry and
 * links it into both trees; the links are array indices, which stay valid when the vector grows,
 * while pointers to entries do not. Walks and lookups leave the buffer unchanged, with a walk's
 * position held in the caller's stack. Adding or clearing in the middle of a walk makes that stack
 * useless.
 */
#include "solvers/plps/problem/matrix_buffer.h"

#include <cstdint>

namespace plps {
namespace {

// Order 0 is the row order, keys (row, col); order 1 the column order.
template <int Order>
std::uint64_t key_of(const MatrixEntry& e) {
    // The casts to unsigned come before the widening: a negative minor index would otherwise be
    // sign-extended over the major half. Entry (2, 5) has the key 2 * 2^32 + 5 in order 0 and 5 *
    // 2^32 + 2 in order 1.
    const auto major = static_cast<std::uint32_t>(Order == 0 ? e.row : e.col);
    const auto minor = static_cast<std::uint32_t>(Order == 0 ? e.col : e.row);
    return (static_cast<std::uint64_t>(major) << 32) | minor;
}

// The upper 32 bits of key * 0x9E3779B97F4A7C15 (mod 2^64): a priority that
// spreads the keys, so that the trees stay balanced in expectation whatever
// the order of insertion.
std::uint32_t priority_of(std::uint64_t key) { return static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ULL) >> 32); }

}  // namespace

MatrixBuffer::MatrixBuffer() { m_entries.emplace_back(); }

void MatrixBuffer::clear() {
    m_entries.resize(1);
    m_entries[0] = MatrixEntry{};
    m_root[0] = m_root[1] = 0;
}

void MatrixBuffer::addEntry(int row, int col, double val) {
    MatrixEntry e;
    e.val = val;
    e.row = row;
    e.col = col;
    m_entries.push_back(e);
    // The header occupies index 0, so the first entry gets 1 and 0 is free to mean "no child".
    const int k = static_cast<int>(m_entries.size()) - 1;
    insert<0>(k);
    insert<1>(k);
}

template <int Order>
int MatrixBuffer::splay(int t, int k) {
    // Top-down splay around k's key; a key equal to a node's key counts as
    // greater. The header's two child fields root the assembled left and
    // right trees.
    std::vector<MatrixEntry>& e = m_entries;
    const std::uint64_t key = key_of<Order>(e[at(k)]);
    auto L = [&](int n) -> int& { return e[at(n)].left[Order]; };
    auto R = [&](int n) -> int& { return e[at(n)].right[Order]; };
    auto K = [&](int n) { return key_of<Order>(e[at(n)]); };
    int l = 0;
    int r = 0;
    while (true) {
        if (key < K(t)) {
            if (L(t) == 0) break;
            // Two steps in the same direction: rotate first, which shortens the path just
            // searched.
            if (key < K(L(t))) {
                const int y = L(t);
                L(t) = R(y);
                R(y) = t;
                t = y;
                if (L(t) == 0) break;
            }
            // t and its right subtree lie above the key, so t is hung below the right tree's
            // smallest node r. While r is still 0 this writes the header's field, which thereby
            // records the root of the right tree.
            L(r) = t;
            r = t;
            t = L(t);
        } else {
            if (R(t) == 0) break;
            if (!(key < K(R(t)))) {
                const int y = R(t);
                R(t) = L(y);
                L(y) = t;
                t = y;
                if (R(t) == 0) break;
            }
            R(l) = t;
            l = t;
            t = R(t);
        }
    }
    // The remaining subtrees of t go to the open ends of both trees before t adopts those trees as
    // its children; in the reverse order they would be lost.
    R(l) = L(t);
    L(r) = R(t);
    L(t) = R(0);
    R(t) = L(0);
    L(0) = 0;
    R(0) = 0;
    return t;
}

// Descends by key past nodes of at least the new entry's priority, then splits the subtree found
// there around the key and puts k at its top.
template <int Order>
void MatrixBuffer::insert(int k) {
    std::vector<MatrixEntry>& e = m_entries;
    // Points into m_root or into an entry, so m_entries must not grow during the insertion. splay
    // changes only the nodes from *link downwards and the header, never the link itself.
    int* link = &m_root[Order];
    if (*link == 0) {
        *link = k;
        return;
    }
    const std::uint64_t key = key_of<Order>(e[at(k)]);
    const std::uint32_t prio = priority_of(key);
    while (true) {
        MatrixEntry& n = e[at(*link)];
        // Strict, because equal keys have equal priorities: an earlier entry at the same position
        // does not end the descent, and the new one goes to its right.
        if (priority_of(key_of<Order>(n)) < prio) break;
        int* child = key < key_of<Order>(n) ? &n.left[Order] : &n.right[Order];
        if (*child == 0) {
            *child = k;
            return;
        }
        link = child;
    }
    const int r = splay<Order>(*link, k);
    MatrixEntry& top = e[at(r)];
    MatrixEntry& ek = e[at(k)];
    // splay leaves keys up to k's on top's left and greater ones on its right, so only top itself
    // has to be assigned a side. If (1, 5) with left child (1, 2) is split for (1, 3), top is (1,
    // 2); k takes it as left child and (1, 5) as right child.
    if (key < key_of<Order>(top)) {
        ek.left[Order] = top.left[Order];
        ek.right[Order] = r;
        top.left[Order] = 0;
    } else {
        ek.right[Order] = top.right[Order];
        ek.left[Order] = r;
        top.right[Order] = 0;
    }
    *link = k;
}

template <bool RowMajor>
const MatrixEntry* MatrixBuffer::begin(Stack& stack) const {
    constexpr int O = RowMajor ? 0 : 1;
    stack.clear();
    // The header's index at the bottom is the end marker: once it alone is left, or when the tree
    // is empty, back() yields entry 0, which is end().
    stack.push_back(0);
    for (int n = m_root[O]; n != 0; n = m_entries[at(n)].left[O]) stack.push_back(n);
    return &m_entries[static_cast<std::size_t>(stack.back())];
}

// The stack's top is the current entry; below it wait the ancestors still to be visited. The
// successor is the leftmost node of the right subtree or, without one, the nearest waiting
// ancestor. Must not be called at end(), since that would pop the marker and read an empty stack.
template <bool RowMajor>
const MatrixEntry* MatrixBuffer::next(Stack& stack) const {
    constexpr int O = RowMajor ? 0 : 1;
    const int top = stack.back();
    stack.pop_back();
    for (int n = m_entries[at(top)].right[O]; n != 0; n = m_entries[at(n)].left[O]) stack.push_back(n);
    return &m_entries[static_cast<std::size_t>(stack.back())];
}

// The template bodies are in this source, so other sources can link only to the instantiations
// named here.
template const MatrixEntry* MatrixBuffer::begin<true>(Stack&) const;
template const MatrixEntry* MatrixBuffer::begin<false>(Stack&) const;
template const MatrixEntry* MatrixBuffer::next<true>(Stack&) const;
template const MatrixEntry* MatrixBuffer::next<false>(Stack&) const;

const MatrixEntry* MatrixBuffer::find(int row, int col) const {
    // Equal keys lie to the right of earlier ones: keep going right after a
    // match to reach the last one added.
    MatrixEntry probe;
    probe.row = row;
    probe.col = col;
    const std::uint64_t key = key_of<0>(probe);
    const MatrixEntry* found = nullptr;
    int n = m_root[0];
    while (n != 0) {
        const MatrixEntry& e = m_entries[at(n)];
        const std::uint64_t k = key_of<0>(e);
        if (key < k) {
            n = e.left[0];
        } else {
            if (k == key) found = &e;
            n = e.right[0];
        }
    }
    // Points into m_entries, so a later addEntry can invalidate it.
    return found;
}

// Entries on line `lines` or beyond are left out, because the sorted walk is not followed past the
// last line. A position added twice is written twice.
template <bool RowMajor>
SparseStorage MatrixBuffer::build(int lines, int minors, double ratio, int space) const {
    SparseStorage store(lines, minors, getNnz(), ratio, space);
    Stack stack;
    const MatrixEntry* e = begin<RowMajor>(stack);
    int p = 0;
    int written = 0;
    for (int i = 0; i < lines; ++i) {
        const int start = p;
        int q = start;
        while (e != end() && (RowMajor ? e->row : e->col) == i) {
            store.entryValues[at(q)] = e->val;
            store.entryIndices[at(q)] = RowMajor ? e->col : e->row;
            ++q;
            e = next<RowMajor>(stack);
        }
        const int length = q - start;
        store.lineRanges[at(i)] = {start, q};
        written += length;
        // The stride counts from the line's start and so includes the entries: with ratio 2.0 and
        // space 4, 3 entries from slot 10 end at 13 and the next line begins at 10 + 4 + 6 = 20.
        // It must not be shorter than the line, or the next one would overwrite it. An empty line
        // takes no slots.
        if (length > 0) p = start + space + static_cast<int>(length * ratio);
    }
    // This extra range gives the last line a successor too; deleteRowsAndCols reads the beginSlot
    // of line + 1.
    store.lineRanges[at(lines)] = {store.slotCount, store.slotCount};
    store.entryCount = written;
    return store;
}

SparseStorage MatrixBuffer::buildCSR(int rows, int cols, double ratio, int space) const {
    return build<true>(rows, cols, ratio, space);
}

SparseStorage MatrixBuffer::buildCSC(int rows, int cols, double ratio, int space) const {
    return build<false>(cols, rows, ratio, space);
}

}  // namespace plps

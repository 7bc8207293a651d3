#pragma once
// plps::MatrixBuffer: matrix entries in an append-only array, threaded by two
// ordered trees (row-major and column-major order), so that both compressed
// stores of a matrix are written by one in-order walk each, without sorting.
// Entry 0 is a header that belongs to neither tree. Adding a position twice
// keeps both entries, the later one after the earlier in both orders.
//
//   MatrixBuffer buffer;
//   buffer.addEntry(row, col, value);
//   MatrixBuffer::Stack stack;
//   for (const MatrixEntry* e = buffer.begin<true>(stack); e != buffer.end(); e = buffer.next<true>(stack)) ...

#include <vector>

// GCC 12 reports an impossible overflow inside small_vector's growth path
// (a known false positive of its object-size analysis, fixed in GCC 13).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
#include <boost/container/small_vector.hpp>
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic pop
#endif

#include "solvers/plps/problem/sparse_storage.h"

namespace plps {

struct MatrixEntry {
    double val = 0.0;
    int row = -1;
    int col = -1;
    int left[2] = {0, 0};  // children in the row order [0] and the column order [1]; 0 is none
    int right[2] = {0, 0};
};

class MatrixBuffer {
public:
    using Stack = boost::container::small_vector<int, 32>;

    MatrixBuffer();

    void reserve(int nnz) { m_entries.reserve(at(nnz) + 1); }
    void addEntry(int row, int col, double val);
    int getNnz() const { return static_cast<int>(m_entries.size()) - 1; }
    bool empty() const { return m_entries.size() == 1; }
    // Drops every entry; the header stays.
    void clear();

    // In-order walk of the row order (RowMajor) or the column order on a
    // caller's stack; returns the header (end()) when the walk is over.
    template <bool RowMajor>
    const MatrixEntry* begin(Stack& stack) const;
    template <bool RowMajor>
    const MatrixEntry* next(Stack& stack) const;
    const MatrixEntry* end() const { return m_entries.data(); }

    // The last entry added at (row, col), or nullptr.
    const MatrixEntry* find(int row, int col) const;

    // The row-major or column-major store of the entries with rows < rows
    // (columns < cols), each non-empty line followed by
    // floor(length * ratio) + space spare slots.
    SparseStorage buildCSR(int rows, int cols, double ratio, int space) const;
    SparseStorage buildCSC(int rows, int cols, double ratio, int space) const;

    int rootRow() const { return m_root[0]; }
    int rootCol() const { return m_root[1]; }
    const std::vector<MatrixEntry>& entries() const { return m_entries; }

private:
    template <int Order>
    void insert(int k);
    template <int Order>
    int splay(int root, int k);
    template <bool RowMajor>
    SparseStorage build(int lines, int minors, double ratio, int space) const;

    int m_root[2] = {0, 0};
    std::vector<MatrixEntry> m_entries;
};

}  // namespace plps

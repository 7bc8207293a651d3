// Nonzero counts of the inverse of a basis matrix from its block triangular
// structure: a matching gives a zero-free diagonal, the strong components
// of its graph are the diagonal blocks, and a block of B^-1 is nonzero
// exactly when one block reaches the other.
#include <algorithm>
#include <vector>

#include "solvers/linh/ipt/basis.h"
#include "solvers/linh/ipt/sparse_utils.h"

namespace linh::ipt {

void SymbolicInvert(const Model& model, const std::vector<int>& basic_vars, int* rowcounts, int* colcounts) {
    const int m = model.rows();
    const int n = model.cols();
    const SparseMatrix& AI = model.AI();
    if (m == 0) return;

    // 1. Shuffle the basic columns (the counts do not depend on it; the
    //    matching's work does).
    std::vector<int> shuffled = basic_vars;
    unsigned long state = 1;
    for (int i = 0; i < m; ++i) {
        state = state * 48271UL % 2147483647UL;
        const int k = static_cast<int>(state % static_cast<unsigned long>(m));
        std::swap(shuffled[usz(i)], shuffled[usz(k)]);
    }

    // 2. Maximum matching of rows to the shuffled columns, singletons first.
    std::vector<int> jmatch(usz(m), -1);
    std::vector<int> cheap(AI.colptr(), AI.colptr() + n + m);
    std::vector<int> marked(usz(n + m), -1);
    std::vector<int> work1(usz(m + 1)), work2(usz(m + 1)), work3(usz(m + 1));
    for (int pass = 0; pass < 2; ++pass)
        for (int j : shuffled) {
            const bool singleton = AI.end(j) - AI.begin(j) == 1;
            if (singleton != (pass == 0)) continue;
            AugmentingPath(j, AI.colptr(), AI.rowidx(), jmatch.data(), cheap.data(), marked.data(), work1.data(),
                           work2.data(), work3.data());
        }

    // A structurally singular matrix (never passed by the basis, whose
    // factorisation replaces dependent columns) counts as dense.
    if (std::find(jmatch.begin(), jmatch.end(), -1) != jmatch.end()) {
        if (rowcounts) std::fill(rowcounts, rowcounts + m, m);
        if (colcounts) std::fill(colcounts, colcounts + m, m);
        return;
    }

    // 3. Column r of Bhat is the variable matched to row r.
    const SparseMatrix Bhat = CopyColumns(AI, jmatch);
    const SparseMatrix BhatT = Transpose(Bhat);

    // 4. Strong components by two depth-first passes.
    std::vector<int> mark(usz(m), 0), xi(usz(m)), xi2(usz(m)), stack(usz(m + 1));
    int top = m;
    for (int r = 0; r < m; ++r)
        if (mark[usz(r)] != 1)
            top = DepthFirstSearch(r, AI.colptr(), AI.rowidx(), jmatch.data(), top, xi.data(), mark.data(), 1,
                                   stack.data());
    std::vector<int> block_begin;  // blocks as ranges of xi2, in discovery order
    int top2 = m;
    for (int k = 0; k < m; ++k) {
        const int node = xi[usz(k)];
        if (mark[usz(node)] == 2) continue;
        const int newtop = DepthFirstSearch(node, BhatT.colptr(), BhatT.rowidx(), nullptr, top2, xi2.data(),
                                            mark.data(), 2, stack.data());
        block_begin.push_back(newtop);
        top2 = newtop;
    }
    // Reverse the list of blocks: block b spans xi2[begin[b] .. end[b]).
    const int nblocks = static_cast<int>(block_begin.size());
    std::vector<int> bbegin(usz(nblocks)), bend(usz(nblocks));
    for (int b = 0; b < nblocks; ++b) {
        const int src = nblocks - 1 - b;
        bbegin[usz(b)] = block_begin[usz(src)];
        bend[usz(b)] = src == 0 ? m : block_begin[usz(src - 1)];
    }
    std::vector<int> block(usz(m));
    for (int b = 0; b < nblocks; ++b)
        for (int t = bbegin[usz(b)]; t < bend[usz(b)]; ++t) block[usz(xi2[usz(t)])] = b;

    // 6. Block graph: column b lists b and every block with an edge into b.
    SparseMatrix C(nblocks, 0);
    std::vector<int> pushed(usz(nblocks), -1);
    for (int b = 0; b < nblocks; ++b) {
        for (int t = bbegin[usz(b)]; t < bend[usz(b)]; ++t) {
            const int i = xi2[usz(t)];
            for (int p = BhatT.begin(i); p < BhatT.end(i); ++p) {
                const int cb = block[usz(BhatT.index(p))];
                if (pushed[usz(cb)] != b) {
                    pushed[usz(cb)] = b;
                    C.push_back(cb, 1.0);
                }
            }
        }
        C.add_column();
    }
    std::vector<int> size(usz(nblocks));
    for (int b = 0; b < nblocks; ++b) size[usz(b)] = bend[usz(b)] - bbegin[usz(b)];
    std::vector<int> xi3(usz(nblocks)), marks(usz(nblocks)), stack3(usz(nblocks + 1));
    auto reach_size = [&](const SparseMatrix& G, int b) {
        const int t =
            DepthFirstSearch(b, G.colptr(), G.rowidx(), nullptr, nblocks, xi3.data(), marks.data(), b, stack3.data());
        int s = 0;
        for (int k = t; k < nblocks; ++k) s += size[usz(xi3[usz(k)])];
        return s;
    };
    if (rowcounts) {
        std::vector<int> count(usz(n + m), -1);
        std::fill(marks.begin(), marks.end(), -1);
        for (int b = 0; b < nblocks; ++b) {
            const int s = reach_size(C, b);
            for (int t = bbegin[usz(b)]; t < bend[usz(b)]; ++t) count[usz(jmatch[usz(xi2[usz(t)])])] = s;
        }
        for (int p = 0; p < m; ++p) rowcounts[p] = count[usz(basic_vars[usz(p)])];
    }
    if (colcounts) {
        const SparseMatrix CT = Transpose(C);
        std::fill(marks.begin(), marks.end(), -1);
        for (int b = 0; b < nblocks; ++b) {
            const int s = reach_size(CT, b);
            for (int t = bbegin[usz(b)]; t < bend[usz(b)]; ++t) colcounts[xi2[usz(t)]] = s;
        }
    }
}

}  // namespace linh::ipt

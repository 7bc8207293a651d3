// Compression of the symmetry records and the variable domains.
#include "solvers/plps/problem/constraint_matrix.h"
#include "solvers/plps/problem/symmetry.h"
#include "solvers/plps/problem/variable_domains.h"

#include <tbb/parallel_invoke.h>

namespace plps {

// Compacts in place: kept never passes the record being read, so no unread record is overwritten.
// With colMap {0, -1, 1}, pair (0, 2) becomes (0, 1) and pair (0, 1) is dropped.
void SymmetryStorage::compress(const std::vector<int>& colMap, bool full) {
    std::size_t kept = 0;
    for (const Symmetry& s : symmetries) {
        const int a = colMap[at(s.col1)];
        const int b = colMap[at(s.col2)];
        if (a == -1 || b == -1) continue;
        symmetries[kept++] = {a, b, s.type};
    }
    symmetries.resize(kept);
    if (full) symmetries.shrink_to_fit();
}

void VariableDomains::compress(const std::vector<int>& colMap, bool full) {
    // The three tasks write different vectors and only read colMap, so they need no locking; the
    // call returns after all three have finished.
    tbb::parallel_invoke([&] { compress_vector(colMap, lower_bounds, full); },
                         [&] { compress_vector(colMap, upper_bounds, full); },
                         [&] { compress_vector(colMap, flags, full); });
}

}  // namespace plps

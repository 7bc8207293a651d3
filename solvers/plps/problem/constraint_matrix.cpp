/*
 * Derives the line lengths from the stores when a matrix is built, and renumbers both stores and
 * their side tables together so that one index means the same line everywhere.
 */
#include "solvers/plps/problem/constraint_matrix.h"

#include <tbb/parallel_invoke.h>

#include "solvers/plps/problem/matrix_buffer.h"
#include "solvers/plps/problem/variable_domains.h"

namespace plps {
namespace {

std::vector<int> line_lengths(const SparseStorage& store, int lines) {
    std::vector<int> lengths(at(lines));
    for (int i = 0; i < lines; ++i) lengths[at(i)] = store.lineRanges[at(i)].size();
    return lengths;
}

}  // namespace

ConstraintMatrix::ConstraintMatrix(SparseStorage rows, SparseStorage cols, std::vector<double> lhs,
                                   std::vector<double> rhs, std::vector<RowFlags> rowFlags)
    : rowStore(std::move(rows)),
      colStore(std::move(cols)),
      leftSides(std::move(lhs)),
      rightSides(std::move(rhs)),
      rowFlagList(std::move(rowFlags)) {
    rowLengths = line_lengths(rowStore, rowStore.lineCount);
    colLengths = line_lengths(colStore, rowStore.indexCount);
}

std::pair<std::vector<int>, std::vector<int>> ConstraintMatrix::compress(bool full) {
    std::vector<int> rowMap;
    std::vector<int> colMap;
    // The maps come out crossed: compressing the row store renumbers the column indices, and the
    // column store the row indices. Both tasks use both length vectors, so those are compacted
    // only after both have finished.
    tbb::parallel_invoke([&] { colMap = rowStore.compress(rowLengths, colLengths, full); },
                         [&] { rowMap = colStore.compress(colLengths, rowLengths, full); });
    // Each task writes a different vector and only reads the maps, so they can run side by side.
    tbb::parallel_invoke(
        [&] { compress_vector(colMap, colLengths, full); }, [&] { compress_vector(rowMap, rowLengths, full); },
        [&] { compress_vector(rowMap, leftSides, full); }, [&] { compress_vector(rowMap, rightSides, full); },
        [&] { compress_vector(rowMap, rowFlagList, full); });
    return {std::move(rowMap), std::move(colMap)};
}

}  // namespace plps

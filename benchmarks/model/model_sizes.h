#pragma once
// Model shapes and sizes shared by the model benchmarks: a model of N matrix
// cells has ten cells per row and a square-ish number of columns.

#include <benchmark/benchmark.h>

namespace model_bench {

// Sizes are unsigned: the storage indexes rows and columns with 64-bit
// unsigned numbers.
using size = unsigned long long;

constexpr size cells_per_row = 10;

// Column count for a model of n cells: square-ish, at least the row length.
inline size column_count(size n) {
    size cols = 1;
    while (cols * cols < n) cols *= 2;
    return cols < cells_per_row ? cells_per_row : cols;
}

// Cell counts doubling from 250k up to `Largest`, timed in milliseconds and
// fitted to O(N). Below 250k the heap hands back the memory of the previous
// iteration and the figures flatter the small sizes.
template <long long Largest>
void cell_sizes(benchmark::internal::Benchmark* b) {
    for (long long n = 250'000; n <= Largest; n *= 2) b->Arg(n);
    b->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
}

}  // namespace model_bench

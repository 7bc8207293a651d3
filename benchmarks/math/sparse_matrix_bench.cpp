// Sparse matrix products and appends against plain compressed-row and
// compressed-column loops over the same cells.
//
// The matrix: 100,000 x 100,000 with 1,000,000 non-zeros at random
// positions (10 per row on average). The reference loops are the simplest
// CSR / CSC kernels over flat arrays, written here so that the comparison
// does not depend on any library.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "math/sparse_matrix.h"
#include "math/sparse_vector.h"
#include "math/vec.h"

namespace {

using zb::math::sparse_matrix_t;
using zb::math::sparse_vector_t;
using zb::u64;
using zb::math::vec_t;

// Row and column numbers are stored as 32-bit values in the reference arrays below, so both
// dimensions must stay under 2^32.
constexpr u64 rows = 100000;
constexpr u64 cols = 100000;
constexpr u64 nonzeros = 1000000;

// One cell in coordinate form, the common source from which both the matrix under test and the
// reference arrays are filled.
struct triplet {
    u64 row;
    u64 col;
    double value;
};

// The same cells held three ways, plus the operand vectors. In the CSR part, row i owns the slots
// from row_start[i] up to but not including row_start[i + 1], so row_start has rows + 1 entries
// and an empty row has two equal bounds. The CSC part does the same by column.
struct fixture {
    sparse_matrix_t<double> matrix;
    // CSR
    std::vector<u64> row_start;
    std::vector<std::uint32_t> row_col;
    std::vector<double> row_val;
    // CSC
    std::vector<u64> col_start;
    std::vector<std::uint32_t> col_row;
    std::vector<double> col_val;
    vec_t<double> x_cols;  // one entry per column
    vec_t<double> x_rows;  // one entry per row
    vec_t<double> x_rows_sparse;  // one row in a hundred significant
};

// Draws 1% more cells than needed, 1,010,000, because random positions can collide. Around 50
// collisions are expected among 10^10 positions, so the surplus of 10,000 leaves enough cells
// after duplicates go.
std::vector<triplet> random_cells(std::mt19937_64& rng) {
    std::uniform_int_distribution<u64> pick_row(0, rows - 1), pick_col(0, cols - 1);
    std::uniform_real_distribution<double> value(-1, 1);
    std::vector<triplet> cells;
    cells.reserve(nonzeros + nonzeros / 10);
    while (cells.size() < nonzeros + nonzeros / 100) cells.push_back({pick_row(rng), pick_col(rng), value(rng)});
    std::sort(cells.begin(), cells.end(),
              [](const triplet& a, const triplet& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
    // unique only drops neighbours that compare equal, so it depends on the sort by row and column
    // just before it. One cell per position must remain, since the reference loops would add up
    // duplicates.
    cells.erase(std::unique(cells.begin(), cells.end(),
                            [](const triplet& a, const triplet& b) { return a.row == b.row && a.col == b.col; }),
                cells.end());
    // The min keeps resize from growing the list: a shorter list would otherwise be padded with
    // zero-valued cells all at position (0, 0).
    cells.resize(std::min<std::size_t>(cells.size(), nonzeros));
    return cells;
}

// Built once, on the first call, and then shared read-only. Callers fetch it before their timing
// loop, so the build is not measured there.
const fixture& shared() {
    static const fixture built = [] {
        fixture f;
        std::mt19937_64 rng(2024);
        std::vector<triplet> cells = random_cells(rng);
        std::shuffle(cells.begin(), cells.end(), rng);  // bulk loads come in any order
        f.matrix.init(cells.size(), rows, cols);
        for (const triplet& t : cells) f.matrix.load_cell(t.row, t.col, t.value);
        // Runs once after the last load; mult_through_mesh later reaches the cells through this
        // row mesh.
        f.matrix.rebuild_mesh_from_column_data();

        f.row_start.assign(rows + 1, 0);
        f.col_start.assign(cols + 1, 0);
        // Counts go one slot late so that the running sum turns them into start offsets. Rows with
        // 2, 0 and 3 cells give 0, 2, 0, 3 here and 0, 2, 2, 5 after the sum.
        for (const triplet& t : cells) {
            ++f.row_start[t.row + 1];
            ++f.col_start[t.col + 1];
        }
        for (u64 i = 0; i < rows; ++i) f.row_start[i + 1] += f.row_start[i];
        for (u64 j = 0; j < cols; ++j) f.col_start[j + 1] += f.col_start[j];
        f.row_col.resize(cells.size());
        f.row_val.resize(cells.size());
        f.col_row.resize(cells.size());
        f.col_val.resize(cells.size());
        // Next free slot of each row, advanced while cells are placed. It is a copy because
        // row_start itself must keep the offsets; the final end offset is left out, as no row
        // begins there.
        std::vector<u64> row_fill(f.row_start.begin(), f.row_start.end() - 1);
        std::vector<u64> col_fill(f.col_start.begin(), f.col_start.end() - 1);
        // Undoes the shuffle for the reference arrays only; the matrix has already been loaded in
        // shuffled order.
        std::sort(cells.begin(), cells.end(),
                  [](const triplet& a, const triplet& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
        for (const triplet& t : cells) {
            const u64 k = row_fill[t.row]++;
            f.row_col[k] = static_cast<std::uint32_t>(t.col);
            f.row_val[k] = t.value;
            // Cells arrive in row order, so every column receives its row numbers ascending
            // without a second sort by column.
            const u64 q = col_fill[t.col]++;
            f.col_row[q] = static_cast<std::uint32_t>(t.row);
            f.col_val[q] = t.value;
        }
        std::uniform_real_distribution<double> value(-1, 1);
        f.x_cols.assign(cols, 0.0);
        f.x_rows.assign(rows, 0.0);
        f.x_rows_sparse.assign(rows, 0.0);
        for (u64 j = 0; j < cols; ++j) f.x_cols.set(j, value(rng));
        for (u64 i = 0; i < rows; ++i) f.x_rows.set(i, value(rng));
        // Sets rows 0, 100, 200 and so on, 1,000 entries in total; the others stay exactly 0.0 and
        // fall under the 1e-9 tolerance.
        for (u64 i = 0; i < rows; i += 100) f.x_rows_sparse.set(i, value(rng));
        return f;
    }();
    return built;
}

// The item rate is stored cells per second. The sparse cases also count the whole matrix, although
// only about one cell in a hundred contributes to their result.
void report(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(shared().matrix.get_cell_count()));
}

// ---- A b

void mult(benchmark::State& state) {
    const fixture& f = shared();
    vec_t<double> res;
    for (auto _ : state) {
        f.matrix.mult(res, f.x_cols);
        benchmark::DoNotOptimize(res.get_data());
    }
    report(state);
}
BENCHMARK(mult);

void mult_reference_csr(benchmark::State& state) {
    const fixture& f = shared();
    std::vector<double> y(rows);
    const double* x = f.x_cols.get_data();
    for (auto _ : state) {
        for (u64 i = 0; i < rows; ++i) {
            double s = 0;
            // Each row is summed in a local and stored once, so y needs no clearing between
            // iterations and an empty row yields 0.
            for (u64 k = f.row_start[i]; k < f.row_start[i + 1]; ++k) s = s + f.row_val[k] * x[f.row_col[k]];
            y[i] = s;
        }
        benchmark::DoNotOptimize(y.data());
    }
    report(state);
}
BENCHMARK(mult_reference_csr);

// The same product walked through the row mesh (for comparison with the
// column sweep that `mult` uses).
void mult_through_mesh(benchmark::State& state) {
    const fixture& f = shared();
    const auto& mesh = f.matrix.get_row_mesh();
    const auto& columns = f.matrix.get_columns();
    std::vector<double> y(rows);
    const double* x = f.x_cols.get_data();
    for (auto _ : state) {
        for (u64 i = 0; i < rows; ++i) {
            double s = 0;
            // A mesh item holds only a column number and a position within that column; the value
            // is fetched from the column's own cell array, an extra indirection per cell compared
            // with the CSR loop.
            for (const auto& item : mesh[i].items) s = s + columns[item.column].cells[item.position].value * x[item.column];
            y[i] = s;
        }
        benchmark::DoNotOptimize(y.data());
    }
    report(state);
}
BENCHMARK(mult_through_mesh);

// ---- b A

void btran(benchmark::State& state) {
    const fixture& f = shared();
    vec_t<double> res;
    for (auto _ : state) {
        f.matrix.btran(res, f.x_rows);
        benchmark::DoNotOptimize(res.get_data());
    }
    report(state);
}
BENCHMARK(btran);

void btran_ex1_dense(benchmark::State& state) {
    const fixture& f = shared();
    vec_t<double> res;
    for (auto _ : state) {
        // Same operand as btran, but with a tolerance. The entries are uniform between -1 and 1,
        // so practically none is small enough to be skipped.
        f.matrix.btran_ex1(res, f.x_rows, 1e-9);
        benchmark::DoNotOptimize(res.get_data());
    }
    report(state);
}
BENCHMARK(btran_ex1_dense);

void btran_reference_csc(benchmark::State& state) {
    const fixture& f = shared();
    std::vector<double> y(cols);
    const double* x = f.x_rows.get_data();
    for (auto _ : state) {
        for (u64 j = 0; j < cols; ++j) {
            double s = 0;
            for (u64 k = f.col_start[j]; k < f.col_start[j + 1]; ++k) s = s + f.col_val[k] * x[f.col_row[k]];
            y[j] = s;
        }
        benchmark::DoNotOptimize(y.data());
    }
    report(state);
}
BENCHMARK(btran_reference_csc);

// One row in a hundred significant: the pivot-row case of the simplex.
void btran_ex1_sparse(benchmark::State& state) {
    const fixture& f = shared();
    vec_t<double> res;
    for (auto _ : state) {
        f.matrix.btran_ex1(res, f.x_rows_sparse, 1e-9);
        benchmark::DoNotOptimize(res.get_data());
    }
    report(state);
}
BENCHMARK(btran_ex1_sparse);

void btran_ex1_sparse_reference_csr(benchmark::State& state) {
    const fixture& f = shared();
    std::vector<double> y(cols);
    const double* x = f.x_rows_sparse.get_data();
    for (auto _ : state) {
        // The loop below scatters into y by adding, so old results must be cleared first; this
        // clearing is part of the measured time.
        std::fill(y.begin(), y.end(), 0.0);
        for (u64 i = 0; i < rows; ++i) {
            const double xi = x[i];
            // Skips a row when the magnitude of its multiplier is at most 1e-9, the tolerance
            // btran_ex1_sparse passes. About 1,000 rows of 10 cells remain, roughly 10,000 cells
            // instead of 1,000,000.
            if (1e-9 >= (xi < 0 ? -xi : xi)) continue;
            for (u64 k = f.row_start[i]; k < f.row_start[i + 1]; ++k) y[f.row_col[k]] = f.row_val[k] * xi + y[f.row_col[k]];
        }
        benchmark::DoNotOptimize(y.data());
    }
    report(state);
}
BENCHMARK(btran_ex1_sparse_reference_csr);

// ---- building row by row: the cost per cell must not grow with the size.

sparse_vector_t<double> row_of(std::mt19937_64& rng, u64 width, u64 count) {
    // The loop below runs on the stored cell count, not on the number of draws, so count must be
    // reachable within width. Values lie between 1 and 7, so none is zero.
    sparse_vector_t<double> v;
    v.set_full_size(width);
    while (v.get_cell_count() < count) v.set_cell(rng() % width, 1.0 + static_cast<double>(rng() % 7), false);
    return v;
}

void add_new_row_append(benchmark::State& state) {
    const u64 cells = static_cast<u64>(state.range(0));
    const u64 width = 10000;
    std::mt19937_64 rng(1);
    std::vector<sparse_vector_t<double>> source;
    // The 64 source rows are prepared outside the timing loop and reused in turn, so row 64 is row
    // 0 again and generating them costs no measured time.
    for (u64 n = 0; n < 64; ++n) source.push_back(row_of(rng, width, 10));
    for (auto _ : state) {
        sparse_matrix_t<double> m;
        m.init(0, 1, width);
        for (u64 r = 0; r < cells / 10; ++r) m.add_new_row(source[r % source.size()]);
        benchmark::DoNotOptimize(m.get_cell_count());
    }
    state.SetComplexityN(static_cast<std::int64_t>(cells));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cells));
}
// Sizes double from 131,072 to 1,048,576 cells, and the times are fitted to a linear cost; growth
// in the cost per cell shows up as a poor fit.
BENCHMARK(add_new_row_append)->RangeMultiplier(2)->Range(1 << 17, 1 << 20)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void set_cell_value_row_by_row(benchmark::State& state) {
    const u64 cells = static_cast<u64>(state.range(0));
    const u64 width = 10000;
    for (auto _ : state) {
        sparse_matrix_t<double> m;
        m.init(0, cells / 10, width);
        // The ten columns of a row are distinct because 9 * 997 = 8,973 is below the width. They
        // can wrap: row 200 starts at column 1,400 and its last cell lands on 373, so columns do
        // not always ascend.
        for (u64 r = 0; r < cells / 10; ++r)
            for (u64 k = 0; k < 10; ++k) m.set_cell_value(r, (r * 7 + k * 997) % width, 1.5, false);
        benchmark::DoNotOptimize(m.get_cell_count());
    }
    state.SetComplexityN(static_cast<std::int64_t>(cells));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cells));
}
BENCHMARK(set_cell_value_row_by_row)->RangeMultiplier(2)->Range(1 << 17, 1 << 20)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

void load_cell_row_by_row(benchmark::State& state) {
    const u64 cells = static_cast<u64>(state.range(0));
    const u64 width = 10000;
    for (auto _ : state) {
        sparse_matrix_t<double> m;
        m.init(cells, cells / 10, width);
        for (u64 r = 0; r < cells / 10; ++r)
            for (u64 k = 0; k < 10; ++k) m.load_cell(r, (r * 7 + k * 997) % width, 1.5);
        // Kept inside the timing loop so that the measured cost covers the mesh as well as the
        // loads.
        m.rebuild_mesh_from_column_data();
        benchmark::DoNotOptimize(m.get_cell_count());
    }
    state.SetComplexityN(static_cast<std::int64_t>(cells));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(cells));
}
BENCHMARK(load_cell_row_by_row)->RangeMultiplier(2)->Range(1 << 17, 1 << 20)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();

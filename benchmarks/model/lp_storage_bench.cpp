// Building an LP storage through the C++ API. Each benchmark grows a model
// of N matrix cells (ten cells per row) without reserving memory first, so
// the figures show whether appending rows, columns and cells stays amortised
// constant time: the root-mean-square deviation from a linear fit (the _RMS line) stays small.

#include <benchmark/benchmark.h>

#include <string>

#include "model/linear_expression.h"
#include "benchmarks/model/model_sizes.h"
#include "model/lp_storage.h"
#include "math/sparse_matrix.h"

namespace {

using zb::lp::ineq_type;
using zb::lp::linear_expression;
using zb::lp::lp_storage;
using zb::lp::name_string;

using model_bench::cells_per_row;
using model_bench::column_count;

// Rows, columns and cells one by one.
void build_by_cells(benchmark::State& state) {
    const auto n = static_cast<model_bench::size>(state.range(0));
    const unsigned long long rows = n / cells_per_row;
    const unsigned long long cols = column_count(n);
    for (auto _ : state) {
        lp_storage storage;
        name_string name;
        for (unsigned long long j = 0; j < cols; ++j) {
            name.combine("x%lld", j);
            storage.add_var(name);
        }
        for (unsigned long long i = 0; i < rows; ++i) {
            storage.add_row_info(ineq_type::less_equal, name_string());
            storage.set_row_rhs(i, 1.0);
            for (unsigned long long k = 0; k < cells_per_row; ++k)
                storage.add_cell(i, (i * 7 + k * 13) % cols, 1.0 + static_cast<double>(k));
        }
        for (unsigned long long j = 0; j < cols; ++j) storage.add_objective_item(j, 1.0);
        benchmark::DoNotOptimize(storage.get_cell_count());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
    state.SetComplexityN(static_cast<std::int64_t>(n));
}

// Rows from linear expressions, as the modelling layer adds constraints.
void build_by_expressions(benchmark::State& state) {
    const auto n = static_cast<model_bench::size>(state.range(0));
    const unsigned long long rows = n / cells_per_row;
    const unsigned long long cols = column_count(n);
    for (auto _ : state) {
        state.PauseTiming();
        lp_storage storage;
        storage.create_variable_block(name_string("x"), {static_cast<int>(cols)}, zb::lp::var_type::floating, 0.0,
                                      10.0);
        linear_expression e("", ineq_type::less_equal, -zb::lp::c_infinity, 5.0);
        e.set_var_count(cols);
        state.ResumeTiming();
        for (unsigned long long i = 0; i < rows; ++i) {
            e.clear_data();
            e.set_var_count(cols);
            e.set_ineq_type(ineq_type::less_equal);
            e.set_borders(-zb::lp::c_infinity, 5.0);
            for (unsigned long long k = 0; k < cells_per_row; ++k) e.set_var((i * 7 + k * 13) % cols, 2.0);
            storage.add_row_from_expression(e, name_string());
        }
        benchmark::DoNotOptimize(storage.get_cell_count());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
    state.SetComplexityN(static_cast<std::int64_t>(n));
}

// Columns of a block (names, name map) and the whole-model checks.
void build_block_and_validate(benchmark::State& state) {
    const auto n = static_cast<model_bench::size>(state.range(0));
    for (auto _ : state) {
        lp_storage storage;
        storage.create_variable_block(name_string("y"), {static_cast<int>(n / 1000), 1000},
                                      zb::lp::var_type::integer, 0.0, 1.0);
        storage.validate_data();
        benchmark::DoNotOptimize(storage.get_col_count());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
    state.SetComplexityN(static_cast<std::int64_t>(n));
}

// Many small variable blocks (four columns each), each with a name of its
// own: the duplicate-name check must not walk the blocks made before.
void build_many_blocks(benchmark::State& state) {
    const long long blocks = state.range(0);
    for (auto _ : state) {
        lp_storage storage;
        name_string name;
        for (long long b = 0; b < blocks; ++b) {
            name.combine("b%lld", b);
            benchmark::DoNotOptimize(
                storage.create_variable_block(name, zb::zb_vector<int>{2, 2}, zb::lp::var_type::floating, 0.0, 1.0));
        }
    }
    state.SetComplexityN(blocks);
}

// Bulk loading a matrix whose columns receive their rows in falling order
// (one long column and many short ones): the loaded columns are sorted once,
// so the time stays linear in the cell count.
void load_cells_falling_rows(benchmark::State& state) {
    const auto n = static_cast<unsigned long long>(state.range(0));
    const unsigned long long cols = 8;
    const unsigned long long rows = n / cols;
    for (auto _ : state) {
        zb::math::sparse_matrix_t<double> m;
        m.init(n, rows, cols);
        for (unsigned long long i = rows; i-- > 0;)
            for (unsigned long long j = 0; j < cols; ++j) m.load_cell(i, j, 1.0 + static_cast<double>(j));
        m.rebuild_mesh_from_column_data();
        benchmark::DoNotOptimize(m.get_cell_count());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
    state.SetComplexityN(static_cast<std::int64_t>(n));
}

// An expression filled by set_var in falling index order, then read.
void set_var_falling_indexes(benchmark::State& state) {
    const auto n = static_cast<unsigned long long>(state.range(0));
    for (auto _ : state) {
        linear_expression e;
        for (unsigned long long i = n; i-- > 0;) e.set_var(i, 1.0 + static_cast<double>(i % 7));
        benchmark::DoNotOptimize(e.get_linear_coefficients().get_cell_count());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
    state.SetComplexityN(static_cast<std::int64_t>(n));
}

BENCHMARK(build_by_cells)->Apply(model_bench::cell_sizes<2'000'000>);
BENCHMARK(build_by_expressions)->Apply(model_bench::cell_sizes<2'000'000>);
BENCHMARK(build_block_and_validate)->Apply(model_bench::cell_sizes<1'000'000>);
BENCHMARK(build_many_blocks)
    ->RangeMultiplier(2)
    ->Range(16'384, 262'144)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(load_cells_falling_rows)
    ->RangeMultiplier(4)
    ->Range(65'536, 4'194'304)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(set_var_falling_indexes)
    ->RangeMultiplier(4)
    ->Range(65'536, 4'194'304)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();

// Loading an LP storage into the solver form (lp_model::init_from_storage).
// The storage of N matrix cells (ten per row) is built once per size; each
// iteration loads it into a fresh model. Two cell orders: row by row, as the
// file readers and the modelling layer add them, and shuffled, which the
// loader first brings into row order with a counting sort. Both take a fixed
// number of passes over the cells. In row order the time per cell
// (items_per_second) is flat while the model fits the cache, steps up once
// storage and matrix outgrow it (between 1M and 2M cells on a 32 MiB cache)
// and is flat again beyond; shuffled cells are then read in an order the
// cache cannot follow, so their time per cell keeps rising slowly with size.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "benchmarks/model/model_sizes.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"

namespace {

using zb::lp::ineq_type;
using zb::lp::lp_storage;
using zb::lp::name_string;

using model_bench::cells_per_row;
using model_bench::column_count;

std::shared_ptr<lp_storage> build_storage(unsigned long long n, bool shuffled) {
    const unsigned long long rows = n / cells_per_row;
    const unsigned long long cols = column_count(n);
    auto storage = std::make_shared<lp_storage>();
    name_string name;
    for (unsigned long long j = 0; j < cols; ++j) {
        name.combine("x%lld", j);
        storage->add_var(name);
        storage->set_var_bound_info(j, -1.0, 1.0 + static_cast<double>(j % 3));
    }
    std::vector<std::pair<unsigned long long, unsigned long long>> positions;
    positions.reserve(static_cast<std::size_t>(rows * cells_per_row));
    for (unsigned long long i = 0; i < rows; ++i) {
        name.combine("c%lld", i);
        storage->add_row_info(ineq_type::less_equal, name);
        storage->set_row_rhs(i, 1.0);
        for (unsigned long long k = 0; k < cells_per_row; ++k) positions.emplace_back(i, (i * 7 + k * 13) % cols);
    }
    if (shuffled) std::shuffle(positions.begin(), positions.end(), std::mt19937_64(42));
    storage->reserve_cells_memory(positions.size());
    for (const auto& [i, j] : positions) storage->add_cell(i, j, 1.0 + static_cast<double>((i + j) % 5));
    for (unsigned long long j = 0; j < cols; ++j) storage->add_objective_item(j, 1.0);
    return storage;
}

void load(benchmark::State& state, bool shuffled, bool check) {
    const auto n = static_cast<model_bench::size>(state.range(0));
    const std::shared_ptr<lp_storage> storage = build_storage(n, shuffled);
    for (auto _ : state) {
        zb::lp::lp_model model;
        const bool ok = model.init_from_storage(storage, check);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(model.get_cells());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
    state.SetComplexityN(static_cast<std::int64_t>(n));
}

void load_row_order(benchmark::State& state) { load(state, false, false); }
void load_shuffled(benchmark::State& state) { load(state, true, false); }
void load_row_order_checked(benchmark::State& state) { load(state, false, true); }

BENCHMARK(load_row_order)->Apply(model_bench::cell_sizes<4'000'000>);
BENCHMARK(load_shuffled)->Apply(model_bench::cell_sizes<4'000'000>);
BENCHMARK(load_row_order_checked)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

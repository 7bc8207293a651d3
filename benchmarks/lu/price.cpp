// Row-wise PRICE (the pivotal row y^T A of the simplex) of LINH's sparse matrix beside a plain compressed-row
// loop over the same arrays, on netlib LPs of the benchmark corpus.
//
// Every case runs a batch of 16 row vectors (a fixed seed) whose listed rows make up the given share of the rows:
//   linh_price      result cleared, then priceByRowWithSwitch as the simplex calls it (running density of the
//                   results as the expected density, switch density 0.1); the result keeps its nonzero list
//   plain_csr       a dense result zeroed, then y[j] += a * m over the listed rows; no list
//   linh_price_partitioned  the same PRICE on the partitioned copy with a third of the columns basic
// Arguments: model number (the list below), share of rows in per cent.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/fs/file_system.h"
#include "core/testing/corpus.h"
#include "core/testing/gunzip.h"
#include "core/testing/test_root.h"
#include "formats/mps_parser.h"
#include "model/lp_storage.h"
#include "solvers/linh/la/HgMatrixAssess.h"
#include "solvers/linh/la/HgSparseMatrix.h"

namespace {

using linh::HgSparseMatrix;
using linh::HgVectorBase;

const std::vector<std::string> kModels = {"25fv47", "80bau3b", "d2q06c", "degen3", "fit2p", "pilot87", "greenbea"};
constexpr int kBatch = 16;

// A root with the file system only, for the model reader.
void make_root() {
    static zb::fs::file_system* files = new zb::fs::file_system();
    static zb::testing::test_root* root = [] {
        zb::service_table table;
        table.file_system = files;
        return new zb::testing::test_root(table);
    }();
    (void)root;
}

struct Model {
    HgSparseMatrix rowwise;
    HgSparseMatrix partitioned;
    bool loaded = false;
};

// The model's constraint matrix, column-wise with duplicates summed; empty when the file cannot be read.
Model load(const std::string& name) {
    make_root();
    Model model;
    const std::string packed = zb::testing::corpus_path("lp/netlib_" + name + ".mps.gz");
    const std::string plain = "/tmp/velmar_price_bench_" + name + ".mps";
    if (!zb::testing::gunzip(packed, plain)) return model;
    auto parser = std::make_unique<zb::kova::mps_parser>();
    const bool read = parser->parse_file_data(plain);
    std::remove(plain.c_str());
    if (!read) return model;
    const zb::lp::lp_storage& storage = *parser->get_storage();
    const int num_row = static_cast<int>(storage.get_row_count());
    const int num_col = static_cast<int>(storage.get_col_count());
    std::vector<std::vector<std::pair<int, double>>> columns(static_cast<size_t>(num_col));
    for (const auto& cell : storage.get_cells()) columns[cell.col].emplace_back(static_cast<int>(cell.row), cell.value);
    HgSparseMatrix colwise;
    colwise.num_row_ = num_row;
    colwise.num_col_ = num_col;
    for (const auto& column : columns) {
        for (const auto& [row, value] : column) {
            colwise.index_.push_back(row);
            colwise.value_.push_back(value);
        }
        colwise.start_.push_back(static_cast<int>(colwise.index_.size()));
    }
    linh::HgLogOptions quiet;
    if (colwise.assess(quiet, "Benchmark", 0, 1e300) == linh::HgStatus::kError) return model;
    model.rowwise.createRowwise(colwise);
    std::vector<int8_t> nonbasic(static_cast<size_t>(num_col), 1);
    for (size_t j = 0; j < nonbasic.size(); j += 3) nonbasic[j] = 0;
    model.partitioned.createRowwisePartitioned(colwise, nonbasic.data());
    model.loaded = true;
    return model;
}

const Model& model(size_t number) {
    static std::map<size_t, Model> models;
    auto found = models.find(number);
    if (found == models.end()) found = models.emplace(number, load(kModels[number])).first;
    return found->second;
}

// kBatch row vectors listing `percent` per cent of the rows (at least one), in random order.
std::vector<HgVectorBase<double>> rowVectors(int num_row, int percent) {
    std::mt19937 rng(20261217u + static_cast<unsigned>(percent));
    std::normal_distribution<double> normal;
    std::vector<int> rows(static_cast<size_t>(num_row));
    for (int i = 0; i < num_row; i++) rows[static_cast<size_t>(i)] = i;
    const int count = std::max(1, num_row * percent / 100);
    std::vector<HgVectorBase<double>> vectors(kBatch);
    for (auto& v : vectors) {
        v.setup(num_row);
        std::shuffle(rows.begin(), rows.end(), rng);
        for (int k = 0; k < count; k++) {
            const int r = rows[static_cast<size_t>(k)];
            v.array.data()[r] = normal(rng);
            v.index.data()[v.count++] = r;
        }
    }
    return vectors;
}

void linhPrice(benchmark::State& state, bool partitioned) {
    const Model& m = model(static_cast<size_t>(state.range(0)));
    if (!m.loaded) {
        state.SkipWithError("the model could not be read (corpus missing?)");
        return;
    }
    const HgSparseMatrix& matrix = partitioned ? m.partitioned : m.rowwise;
    const std::vector<HgVectorBase<double>> vectors = rowVectors(matrix.num_row_, static_cast<int>(state.range(1)));
    HgVectorBase<double> result;
    result.setup(matrix.num_col_);
    double density = 0;
    long entries = 0;
    for (auto _ : state) {
        for (const auto& v : vectors) {
            result.clear();
            matrix.priceByRowWithSwitch(false, result, v, density, 0, 0.1);
            density = 0.95 * density + 0.05 * result.count / matrix.num_col_;
            entries += result.count;
        }
        benchmark::DoNotOptimize(result.array.data());
    }
    state.counters["result_nz"] = static_cast<double>(entries) / static_cast<double>(state.iterations() * kBatch);
}

void plainCsr(benchmark::State& state) {
    const Model& m = model(static_cast<size_t>(state.range(0)));
    if (!m.loaded) {
        state.SkipWithError("the model could not be read (corpus missing?)");
        return;
    }
    const HgSparseMatrix& matrix = m.rowwise;
    const std::vector<HgVectorBase<double>> vectors = rowVectors(matrix.num_row_, static_cast<int>(state.range(1)));
    std::vector<double> y(static_cast<size_t>(matrix.num_col_));
    const int* start = matrix.start_.data();
    const int* index = matrix.index_.data();
    const double* value = matrix.value_.data();
    for (auto _ : state) {
        for (const auto& v : vectors) {
            std::fill(y.begin(), y.end(), 0.0);
            const double* x = v.array.data();
            for (int k = 0; k < v.count; k++) {
                const int r = v.index.data()[k];
                const double multiplier = x[r];
                for (int e = start[r]; e < start[r + 1]; e++) y[static_cast<size_t>(index[e])] += value[e] * multiplier;
            }
            benchmark::DoNotOptimize(y.data());
        }
    }
}

void linh_price(benchmark::State& state) { linhPrice(state, false); }
void linh_price_partitioned(benchmark::State& state) { linhPrice(state, true); }
void plain_csr(benchmark::State& state) { plainCsr(state); }

void cases(benchmark::internal::Benchmark* b) {
    for (int64_t number = 0; number < static_cast<int64_t>(kModels.size()); number++)
        for (int64_t percent : {1, 5, 20, 100}) b->Args({number, percent});
    b->ArgNames({"model", "rows_pct"});
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(linh_price)->Apply(cases);
BENCHMARK(plain_csr)->Apply(cases);
BENCHMARK(linh_price_partitioned)->Apply(cases);

}  // namespace

BENCHMARK_MAIN();

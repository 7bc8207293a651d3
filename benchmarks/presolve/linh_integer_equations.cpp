// The on-entry test of LINH's MIP for equations over integer columns without
// an integer point (the model's own equations, and combinations of them that
// cancel their continuous columns), on every MIP of the benchmark corpus
// (tests/data/corpus/mip, or $VELMAR_CORPUS_DIR), each read with LINH's MPS
// reader. Timed: one run of the test on the model as read; the counters give
// the model's rows, nonzeros and equations, and whether the test found one.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "core/testing/corpus.h"
#include "core/testing/gunzip.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/mip/HgPresolveMip.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"

namespace {

struct Model {
    std::string name;
    linh::HgLp lp;
    int equations = 0;
};

// Whether the test found an equation without an integer point.
[[maybe_unused]] bool found(int row) { return row >= 0; }
bool found(const std::vector<int>& rows) { return !rows.empty(); }

bool readModel(const std::string& file, Model& m) {
    const std::string mps = (std::filesystem::temp_directory_path() /
                             ("velmar_integer_equations_bench_" + std::to_string(getpid()) + ".mps"))
                                .string();
    if (!zb::testing::gunzip(zb::testing::corpus_path("mip/" + file), mps)) return false;
    linh::linh_solver solver({.mip = &linh::mipSolverEntry()});
    solver.setOptionValue("output_flag", false);
    const bool read = solver.readModel(mps) != linh::HgStatus::kError;
    std::filesystem::remove(mps);
    if (!read) return false;
    m.name = file.substr(0, file.find(".mps"));
    m.lp = solver.getLp();
    m.lp.a_matrix_.ensureColwise();
    for (int i = 0; i < m.lp.num_row_; ++i)
        m.equations += m.lp.row_lower_[static_cast<std::size_t>(i)] == m.lp.row_upper_[static_cast<std::size_t>(i)];
    return true;
}

void onEntryTest(benchmark::State& state, const Model* m) {
    bool any = false;
    for (auto _ : state) {
        const auto result = linh::presolve::integerEquationWithoutPoint(m->lp, 1e-6);
        any = found(result);
        benchmark::DoNotOptimize(any);
    }
    state.counters["rows"] = m->lp.num_row_;
    state.counters["nonzeros"] = static_cast<double>(m->lp.a_matrix_.numNz());
    state.counters["equations"] = m->equations;
    state.counters["found"] = any ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(zb::testing::corpus_path("mip")))
        if (entry.path().extension() == ".gz") files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    static std::vector<Model> models;
    models.reserve(files.size());
    for (const std::string& file : files) {
        Model m;
        if (!readModel(file, m)) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            continue;
        }
        models.push_back(std::move(m));
    }
    for (const Model& m : models)
        benchmark::RegisterBenchmark(("on_entry/" + m.name).c_str(), onEntryTest, &m)->Unit(benchmark::kMicrosecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The active-set QP solver on a family of generated convex QPs of growing
// size: Q tridiagonal (4 on the diagonal, -1 beside it) plus a few random
// couplings, random costs, bounds [-1, 1] and n / 4 random sparse rows
// sum a_j x_j in [-1, 1]. Each run solves the same problem from scratch
// through the facade (feasibility LP, then the active-set iteration).
#include <benchmark/benchmark.h>

#include <random>
#include <set>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/qp/QpEntry.h"

namespace {

linh::HgModel generatedQp(int n) {
    std::mt19937 random(static_cast<unsigned>(n));
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::uniform_int_distribution<int> column(0, n - 1);
    linh::HgModel model;
    linh::HgLp& lp = model.lp_;
    const int m = n / 4;
    lp.num_col_ = n;
    lp.num_row_ = m;
    for (int j = 0; j < n; j++) {
        lp.col_cost_.push_back(uniform(random));
        lp.col_lower_.push_back(-1.0);
        lp.col_upper_.push_back(1.0);
    }
    // Rows of five distinct random entries, stored by rows and then made column-wise.
    lp.a_matrix_.format_ = linh::MatrixFormat::kRowwise;
    lp.a_matrix_.num_col_ = n;
    lp.a_matrix_.num_row_ = m;
    lp.a_matrix_.start_.assign(1, 0);
    for (int i = 0; i < m; i++) {
        std::set<int> columns;
        while (columns.size() < 5) columns.insert(column(random));
        for (const int j : columns) {
            lp.a_matrix_.index_.push_back(j);
            lp.a_matrix_.value_.push_back(uniform(random));
        }
        lp.a_matrix_.start_.push_back(static_cast<int>(lp.a_matrix_.index_.size()));
        lp.row_lower_.push_back(-1.0);
        lp.row_upper_.push_back(1.0);
    }
    linh::HgHessian& q = model.hessian_;
    q.dim_ = n;
    q.start_.assign(1, 0);
    for (int j = 0; j < n; j++) {
        q.index_.push_back(j);
        q.value_.push_back(4.0);
        if (j + 1 < n) {
            q.index_.push_back(j + 1);
            q.value_.push_back(-1.0);
        }
        q.start_.push_back(static_cast<int>(q.index_.size()));
    }
    return model;
}

void BM_linh_qp(benchmark::State& state) {
    const linh::HgModel model = generatedQp(static_cast<int>(state.range(0)));
    int iterations = 0;
    for (auto _ : state) {
        linh::linh_solver solver({.qp = &linh::qpSolverEntry()});
        solver.setOptionValue("output_flag", false);
        solver.passModel(model);
        solver.run();
        if (solver.getModelStatus() != linh::HgModelStatus::kOptimal) state.SkipWithError("not optimal");
        iterations = solver.getInfo().qp_iteration_count;
    }
    state.counters["qp_iterations"] = iterations;
}

}  // namespace

BENCHMARK(BM_linh_qp)->RangeMultiplier(2)->Range(100, 3200)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

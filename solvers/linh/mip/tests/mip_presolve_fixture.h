#pragma once
// Presolve rules run alone on tiny MIPs: MipPresolve loads a presolve store
// from a MIP whose solver data are initialised, and the helpers list the
// integer points of a small model, so that a test can carry the best point
// of the reduced model back and compare it with the original model's.
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/mip/clique/HgCliqueTable.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/HgPresolveMip.h"
#include "solvers/linh/mip/tests/mip_fixture.h"
#include "solvers/linh/presolve/HgPresolve.h"

namespace linh::testing {

inline constexpr HgVarType kPresolveContinuous = HgVarType::kContinuous;

// The value of row i of a column-wise model at x.
inline double rowActivity(const HgLp& lp, int row, const std::vector<double>& x) {
    double activity = 0.0;
    for (int j = 0; j < lp.num_col_; ++j)
        for (int k = lp.a_matrix_.start_[static_cast<std::size_t>(j)];
             k < lp.a_matrix_.start_[static_cast<std::size_t>(j) + 1]; ++k)
            if (lp.a_matrix_.index_[static_cast<std::size_t>(k)] == row)
                activity += lp.a_matrix_.value_[static_cast<std::size_t>(k)] * x[static_cast<std::size_t>(j)];
    return activity;
}

inline bool feasibleIn(const HgLp& lp, const std::vector<double>& x) {
    for (int j = 0; j < lp.num_col_; ++j) {
        const auto c = static_cast<std::size_t>(j);
        if (x[c] < lp.col_lower_[c] - 1e-9 || x[c] > lp.col_upper_[c] + 1e-9) return false;
        if (lp.integrality_[c] != kPresolveContinuous && std::fabs(x[c] - std::round(x[c])) > 1e-9) return false;
    }
    for (int i = 0; i < lp.num_row_; ++i) {
        const double activity = rowActivity(lp, i, x);
        const auto r = static_cast<std::size_t>(i);
        if (activity < lp.row_lower_[r] - 1e-9 || activity > lp.row_upper_[r] + 1e-9) return false;
    }
    return true;
}

inline double objectiveOf(const HgLp& lp, const std::vector<double>& x) {
    double objective = lp.offset_;
    for (int j = 0; j < lp.num_col_; ++j)
        objective += lp.col_cost_[static_cast<std::size_t>(j)] * x[static_cast<std::size_t>(j)];
    return objective;
}

// Every feasible integer point of a model whose columns are integer with
// small finite bounds.
inline std::vector<std::vector<double>> feasiblePoints(const HgLp& lp) {
    std::vector<std::vector<double>> points;
    std::vector<double> x(static_cast<std::size_t>(lp.num_col_));
    std::function<void(int)> walk = [&](int j) {
        if (j == lp.num_col_) {
            if (feasibleIn(lp, x)) points.push_back(x);
            return;
        }
        const auto c = static_cast<std::size_t>(j);
        for (double v = std::ceil(lp.col_lower_[c]); v <= lp.col_upper_[c]; v += 1.0) {
            x[c] = v;
            walk(j + 1);
        }
    };
    walk(0);
    return points;
}

// The best of the points, or an empty vector.
inline std::vector<double> bestPoint(const HgLp& lp, const std::vector<std::vector<double>>& points) {
    std::vector<double> best;
    for (const std::vector<double>& x : points)
        if (best.empty() || objectiveOf(lp, x) < objectiveOf(lp, best) - 1e-9) best = x;
    return best;
}

// A presolve store loaded from a MIP whose solver data are initialised
// (the domain, clique table and implication store of the model).
class MipPresolve {
public:
    explicit MipPresolve(const TinyMip& m, const std::function<void(HgOptions&)>& configure = {}) : lp(tinyMip(m)) {
        options.output_flag = false;
        options.log_to_console = false;
        options.time_limit = 60.0;
        options.setLogOptions();
        if (configure) configure(options);
        solver = std::make_unique<HgMipSolver>(callback, options, lp, start, false, 0);
        solver->mipData = std::make_unique<HgMipSolverData>(*solver);
        solver->timer.start(HgTimer::kRunClock);
        data().init();
        loaded = rules().okSetInput(store, *solver, -1);
    }
    MipPresolve(const MipPresolve&) = delete;
    MipPresolve& operator=(const MipPresolve&) = delete;

    // The MIP steps the store was loaded with.
    const presolve::HgPresolveMip& rules() const { return presolve::HgPresolveMip::instance(); }
    HgMipSolverData& data() { return *solver->mipData; }
    presolve::HgPostsolveStack& stack() { return data().postsolveStack; }
    HgCliqueTable& cliques() { return data().cliqueTable; }

    // Compacts the store and writes the reduced model.
    const HgLp& reduce() {
        store.shrinkProblem(stack());
        HgSparseMatrix& matrix = solver->mipData->presolvedModel.a_matrix_;
        store.toCSC(matrix.value_, matrix.index_, matrix.start_);
        matrix.format_ = MatrixFormat::kColwise;
        return solver->mipData->presolvedModel;
    }
    // A point of the reduced model carried back to the original one.
    std::vector<double> postsolve(const std::vector<double>& reduced) {
        HgSolution solution;
        solution.col_value = reduced;
        solution.value_valid = true;
        stack().undoPrimal(options, solution, -1, false);
        return solution.col_value;
    }
    // The original column of every reduced column.
    std::vector<int> survivors() {
        std::vector<int> cols;
        for (int j = 0; j < solver->mipData->presolvedModel.num_col_; ++j) cols.push_back(stack().originalCol(j));
        return cols;
    }

    HgOptions options;
    HgCallback callback;
    HgSolution start;
    HgLp lp;
    std::unique_ptr<HgMipSolver> solver;
    presolve::HgPresolve store;
    bool loaded = false;
};

}  // namespace linh::testing

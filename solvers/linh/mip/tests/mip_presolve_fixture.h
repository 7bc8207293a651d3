#pragma once
// Presolve rules run alone on tiny MIPs: MipPresolve loads a presolve store
// from a MIP whose solver data are initialised, and bestPoint picks the best
// of a small model's integer points (listed by the LP/MIP test support), so
// that a test can carry the best point of the reduced model back and compare
// it with the original model's.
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
#include "solvers/testing/linh_lp.h"

namespace linh::testing {

// The best of the points, or an empty vector.
inline std::vector<double> bestPoint(const HgLp& lp, const std::vector<std::vector<double>>& points) {
    const zb::testing::column_model model = columnModel(lp);
    std::vector<double> best;
    double bestObjective = 0.0;
    for (const std::vector<double>& x : points) {
        const double objective = zb::testing::check_solution(model, x).objective;
        if (best.empty() || objective < bestObjective - 1e-9) {
            best = x;
            bestObjective = objective;
        }
    }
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

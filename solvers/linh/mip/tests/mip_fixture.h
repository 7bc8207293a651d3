#pragma once
// Tiny MIPs for unit tests (tinyMip, of the LP/MIP test support, builds an
// HgLp from dense rows), and MipFixture builds an HgMipSolver over it with
// its data set up (init, presolve (off unless configured) and runSetup done;
// no root node, no search), so that a test works on real solver data: the
// global domain, the pools, the clique table, the LP relaxation and the
// row-wise copy.
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/testing/linh_lp.h"

namespace linh::testing {

// Column kinds, short for the integrality lists of the tables.
inline constexpr HgVarType kInt = HgVarType::kInteger;
inline constexpr HgVarType kCont = HgVarType::kContinuous;

// max 5 x1 + 4 x2 + 3 x3 over binaries under three rows: 9 at (1, 1, 0); its
// LP relaxation is fractional.
inline TinyMip binaryKnapsack() {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr HgVarType integer = HgVarType::kInteger;
    return {{5, 4, 3},          {0, 0, 0},  {1, 1, 1}, {integer, integer, integer}, {{2, 3, 1}, {4, 1, 2}, {3, 4, 2}},
            {-inf, -inf, -inf}, {5, 11, 8}, true};
}

// An HgMipSolver over the model with its data set up. The options are
// silent; `configure` may change them before the solver is built.
class MipFixture {
public:
    template <typename Configure>
    MipFixture(HgLp model, Configure&& configure) : lp(std::move(model)) {
        options.output_flag = false;
        options.log_to_console = false;
        // The tests address the model's own rows and columns: presolve keeps
        // them unless a test switches it on.
        options.presolve = "false";
        options.setLogOptions();
        configure(options);
        solver = std::make_unique<HgMipSolver>(callback, options, lp, start, false, 0);
        solver->mipData = std::make_unique<HgMipSolverData>(*solver);
        solver->timer.start(HgTimer::kRunClock);
        HgMipSolverData& d = *solver->mipData;
        d.init();
        d.runMipPresolve(options.presolve_reduction_limit);
        d.runSetup();
    }
    explicit MipFixture(HgLp model) : MipFixture(std::move(model), [](HgOptions&) {}) {}
    MipFixture(const MipFixture&) = delete;
    MipFixture& operator=(const MipFixture&) = delete;

    HgMipSolver& mip() { return *solver; }
    HgMipSolverData& data() { return *solver->mipData; }
    HgDomain& domain() { return solver->mipData->domain; }

    HgOptions options;
    HgCallback callback;
    HgSolution start;
    HgLp lp;
    std::unique_ptr<HgMipSolver> solver;
};

}  // namespace linh::testing

#pragma once
// Tiny MIPs for unit tests: tinyMip builds an HgLp from dense rows, and
// MipFixture builds an HgMipSolver over it with its data set up (init,
// presolve (off unless configured) and runSetup done; no root node, no
// search), so that a test works
// on real solver data: the global domain, the pools, the clique table, the
// LP relaxation and the row-wise copy.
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

namespace linh::testing {

// A model given densely: one cost, bounds and type per column; one row of
// coefficients (one per column) with its two sides per row.
struct TinyMip {
    std::vector<double> cost;
    std::vector<double> lower;
    std::vector<double> upper;
    std::vector<HgVarType> type;
    std::vector<std::vector<double>> rows;
    std::vector<double> rowLower;
    std::vector<double> rowUpper;
    bool maximise = false;
    double offset = 0.0;
};

inline HgLp tinyMip(const TinyMip& m) {
    HgLp lp;
    lp.num_col_ = static_cast<int>(m.cost.size());
    lp.num_row_ = static_cast<int>(m.rows.size());
    lp.col_cost_ = m.cost;
    lp.col_lower_ = m.lower;
    lp.col_upper_ = m.upper;
    lp.row_lower_ = m.rowLower;
    lp.row_upper_ = m.rowUpper;
    lp.integrality_ = m.type;
    lp.sense_ = m.maximise ? ObjSense::kMaximize : ObjSense::kMinimize;
    lp.offset_ = m.offset;
    lp.a_matrix_.format_ = MatrixFormat::kColwise;
    lp.a_matrix_.num_col_ = lp.num_col_;
    lp.a_matrix_.num_row_ = lp.num_row_;
    lp.a_matrix_.start_.assign(1, 0);
    lp.a_matrix_.index_.clear();
    lp.a_matrix_.value_.clear();
    for (std::size_t j = 0; j < m.cost.size(); ++j) {
        for (std::size_t i = 0; i < m.rows.size(); ++i) {
            const double value = m.rows[i][j];
            if (value == 0.0) continue;
            lp.a_matrix_.index_.push_back(static_cast<int>(i));
            lp.a_matrix_.value_.push_back(value);
        }
        lp.a_matrix_.start_.push_back(static_cast<int>(lp.a_matrix_.index_.size()));
    }
    return lp;
}

// max 5 x1 + 4 x2 + 3 x3 over binaries under three rows: 9 at (1, 1, 0); its
// LP relaxation is fractional.
inline TinyMip binaryKnapsack() {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr HgVarType integer = HgVarType::kInteger;
    return {{5, 4, 3},          {0, 0, 0},  {1, 1, 1}, {integer, integer, integer}, {{2, 3, 1}, {4, 1, 2}, {3, 4, 2}},
            {-inf, -inf, -inf}, {5, 11, 8}, true};
}

// Steps x to the next integer point of the box [lower, upper] in
// lexicographic order (first column fastest); false after the last one.
inline bool nextIntegerPoint(std::vector<double>& x, const std::vector<double>& lower,
                             const std::vector<double>& upper) {
    for (std::size_t j = 0; j < x.size(); ++j) {
        if (x[j] < upper[j]) {
            x[j] += 1;
            return true;
        }
        x[j] = lower[j];
    }
    return false;
}

// Whether x satisfies every row of the model (1e-9).
inline bool satisfiesRows(const TinyMip& m, const std::vector<double>& x) {
    for (std::size_t i = 0; i < m.rows.size(); ++i) {
        double activity = 0;
        for (std::size_t j = 0; j < x.size(); ++j) activity += m.rows[i][j] * x[j];
        if (activity < m.rowLower[i] - 1e-9 || activity > m.rowUpper[i] + 1e-9) return false;
    }
    return true;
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

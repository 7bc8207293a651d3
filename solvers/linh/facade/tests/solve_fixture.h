#pragma once
// One silent solve of an LP on a fresh linh_solver, for tests that compare
// a result with re-solves of changed models, and `at` for the int indexes
// those tests read the solver's vectors with.
#include <cstddef>
#include <utility>
#include <vector>

#include "solvers/linh/facade/linh_solver.h"

namespace linh::testing {

inline std::size_t at(int index) { return static_cast<std::size_t>(index); }

struct FreshSolve {
    HgStatus status = HgStatus::kError;
    HgModelStatus model_status = HgModelStatus::kNotset;
    double objective = 0;
    std::vector<double> col_value;
    std::vector<HgBasisStatus> col_status;
    std::vector<HgBasisStatus> row_status;
    bool optimal() const { return model_status == HgModelStatus::kOptimal; }
};

inline FreshSolve solveFresh(HgLp lp) {
    linh_solver solver;
    solver.setOptionValue("output_flag", false);
    FreshSolve solved;
    if (solver.passModel(std::move(lp)) == HgStatus::kError) return solved;
    solved.status = solver.run();
    solved.model_status = solver.getModelStatus();
    solved.objective = solver.getInfo().objective_function_value;
    solved.col_value = solver.getSolution().col_value;
    solved.col_status = solver.getBasis().col_status;
    solved.row_status = solver.getBasis().row_status;
    return solved;
}

}  // namespace linh::testing

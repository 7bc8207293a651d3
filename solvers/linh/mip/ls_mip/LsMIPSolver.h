#pragma once
// LsMIPSolver: turns an HgLp into the LS-MIP model, simplifies it (single-term
// rows become bounds, fixed variables leave the model, rows left without
// terms are checked) and runs one LS-MIP search on it. Rows and columns are
// keyed by their index in the LP, never by name, and the point handed back
// has one value per column of the LP. One object serves one search:
//
//   LsMIPSolver solver(settings);
//   if (solver.load_model(lp) && solver.run(seed, -kHgInf)) {
//       solver.get_solution(point);
//       double objective = solver.get_obj_value();
//   }

#include <cstddef>
#include <vector>

#include "solvers/linh/mip/ls_mip/Common.h"
#include "solvers/linh/mip/ls_mip/LsMIP.h"
#include "solvers/linh/mip/ls_mip/ModelCon.h"
#include "solvers/linh/mip/ls_mip/ModelVar.h"

namespace linh {

class HgLp;

class LsMIPSolver {
public:
    explicit LsMIPSolver(const common_settings& settings);
    LsMIPSolver(const LsMIPSolver&) = delete;
    LsMIPSolver& operator=(const LsMIPSolver&) = delete;

    // Builds and simplifies the model; false (with a log line) when the LP
    // cannot be searched: a free row, a row proven infeasible, crossed bounds.
    bool load_model(const HgLp& lp);
    void clear();
    bool run(std::size_t seed, double objectiveTarget) { return lsMip.LocalSearch(seed, objectiveTarget); }
    void get_solution(std::vector<double>& solution) const { lsMip.get_solution(solution); }
    // In the LP's own sense, its offset excluded.
    double get_obj_value() const { return lsMip.get_obj_value(); }

    // Steps of load_model, each callable alone.
    // The bound that a one-term constraint implies for its variable.
    void TightenBoundVar(const model_con& con);
    // Adds coefficient * x_col to constraint `con`.
    void PushCoeffVarIdx(std::size_t con, double coefficient, std::size_t col);
    bool TightenBound();
    bool TightBoundGlobally();
    bool SetVarType();
    void SetVarIdx2ObjIdx();

    void print_info() const;
    void print_solution() const { lsMip.PrintSol(); }

    common_settings settings;
    model_con_util conUtil;
    model_var_util varUtil;
    ls_mip lsMip;
    std::vector<std::size_t> fixedIdxs;  // fixed variables still to be removed
    std::size_t deleteConNum = 0;        // constraints found always satisfied
    std::size_t deleteVarNum = 0;        // fixed variables removed
    std::size_t inferVarNum = 0;         // variables fixed by removing others
    bool integralityMarker = false;      // every variable is created real

private:
    // Fixes the variable when a tightened bound has closed its range.
    void fixIfClosed(std::size_t var);

    const std::vector<std::string>* colNames = nullptr;  // names of the LP being loaded
};

}  // namespace linh

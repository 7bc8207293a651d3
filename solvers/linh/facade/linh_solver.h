#pragma once
// linh::linh_solver: one LINH solver instance as the adapter drives it: an
// option set, one LP, and the results of its last solve (model status,
// solution, basis, information record), with the simplex kernel that keeps
// its factor between solves.
//
//   linh_solver solver;
//   solver.setOptionValue("time_limit", 10.0);
//   solver.passModel(std::move(lp));
//   if (solver.run() != HgStatus::kError && solver.getModelStatus() == HgModelStatus::kOptimal) ...
//
// LPs are solved by the simplex method; a model with integer columns and
// the "ipm", "pdlp" and "duzero" solvers are refused with a reason in the
// log.

#include <memory>
#include <string>

#include "solvers/linh/facade/HgSubSolverCallTime.h"
#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/lp/HgInfo.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgModelStatus.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgStatus.h"
#include "solvers/linh/util/HgTimer.h"

namespace linh {

class SimplexDataK;

class linh_solver {
public:
    linh_solver();
    ~linh_solver();
    linh_solver(const linh_solver&) = delete;
    linh_solver& operator=(const linh_solver&) = delete;

    // Options back to their defaults; model, solution and solver data cleared.
    void clear();

    // Sets one option; an unknown name or a refused value gives kError and
    // leaves the options as they were.
    HgStatus setOptionValue(const std::string& name, bool value);
    HgStatus setOptionValue(const std::string& name, int value);
    HgStatus setOptionValue(const std::string& name, double value);
    HgStatus setOptionValue(const std::string& name, const std::string& value);
    HgStatus setOptionValue(const std::string& name, const char* value);

    // Takes the model over; results of an earlier solve are dropped.
    HgStatus passModel(HgLp&& lp);
    // Solves the model; the model status, solution, basis and information
    // record hold the outcome.
    HgStatus run();

    const HgOptions& getOptions() const { return options_; }
    const HgLp& getLp() const { return model_; }
    HgModelStatus getModelStatus() const { return model_status_; }
    const HgSolution& getSolution() const { return solution_; }
    const HgBasis& getBasis() const { return basis_; }
    const HgInfo& getInfo() const { return info_; }
    const HgSubSolverCallTime& getSubSolverCallTime() const { return sub_solver_call_time_; }
    std::string modelStatusToString(HgModelStatus status) const { return utilModelStatusToString(status); }
    // Seconds on the run clock, with the current run while it lasts.
    double getRunTime() const { return timer_.read(HgTimer::kRunClock); }

    std::string solver_name = "LINH";

    // ---- model edits, queries, bases, basis solves and rays (linh_solver_edit.cpp) ----
    // ---- end of model edits ----

    // ---- model, solution, basis and options files (linh_solver_files.cpp) ----
    // ---- end of files ----

    // ---- presolve control and postsolve of a caller's solution (linh_solver_presolve.cpp) ----
    // ---- end of presolve control ----

private:
    HgOptions options_;
    HgLp model_;
    HgSolution solution_;
    HgBasis basis_;
    HgInfo info_;
    HgCallback callback_;
    HgTimer timer_;
    HgSubSolverCallTime sub_solver_call_time_;
    HgModelStatus model_status_ = HgModelStatus::kNotset;
    std::unique_ptr<SimplexDataK> kernel_;

    void clearSolverData();

    // ---- private: model edits (linh_solver_edit.cpp) ----
    // ---- end of private: model edits ----

    // ---- private: files (linh_solver_files.cpp) ----
    // ---- end of private: files ----

    // ---- private: presolve control (linh_solver_presolve.cpp) ----
    // ---- end of private: presolve control ----
};

}  // namespace linh

#pragma once
// linh::linh_solver: one LINH solver instance: an option set, one incumbent
// model (an LP and an optional Hessian), and the results of its last solve
// (model status, solution, basis, information record), with the simplex
// kernel that keeps its factor between solves.
//
//   linh_solver solver;
//   solver.setOptionValue("time_limit", 10.0);
//   solver.passModel(std::move(lp));
//   if (solver.run() != HgStatus::kError && solver.getModelStatus() == HgModelStatus::kOptimal) ...
//
// run() reads the optional solution and basis files, applies the user
// scaling, solves through the model dispatch (bounds check, infinite costs,
// the LP road with its KKT check) and writes the optional files; every exit
// removes the user scaling again. optimizeLp() is the solve alone. Models
// with integer columns or a Hessian are refused with an error-level reason
// in this build.
//
// Every public operation that changes the model, the solution or the basis
// ends with returnFromHg, which sizes the solution and basis to the model
// and checks that the retained solver data still fit it.

#include <memory>
#include <string>
#include <vector>

#include "solvers/linh/facade/HgSubSolverCallTime.h"
#include "solvers/linh/la/HgSparseMatrix.h"
#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/lp/HgHessian.h"
#include "solvers/linh/lp/HgInfo.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/lp/HgModelStatus.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/presolve/PresolveComponent.h"
#include "solvers/linh/util/HgOptionAccess.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgStatus.h"
#include "solvers/linh/util/HgTimer.h"

namespace linh {

class SimplexDataK;

class linh_solver {
public:
    linh_solver();
    virtual ~linh_solver();
    linh_solver(const linh_solver&) = delete;
    linh_solver& operator=(const linh_solver&) = delete;

    // ---- life cycle ----
    // Options back to their defaults, then clearModel.
    HgStatus clear();
    // Model and linear objectives emptied, then clearSolver.
    HgStatus clearModel();
    // Derived model data and every result dropped.
    HgStatus clearSolver();
    // Derived model data dropped; model status and info invalidated, the
    // solution and basis kept.
    HgStatus clearSolverDualData();
    // Every option at its default.
    HgStatus resetOptions();
    void copy_callback_data(const HgCallback& callback) { callback_ = callback; }

    void invalidateModelStatus();
    void invalidateInfo();
    // The solution's flags and the info's solution measures.
    void invalidateSolution();
    void invalidateBasis();
    void invalidateSpx();
    void clearStandardFormLp();
    void clearPresolve();
    void invalidateModelStatusAndInfo();
    void invalidateModelStatusSolutionAndInfo();
    void invalidateSolverDualData();
    void invalidateSolverData();
    void clearDerivedModelProperties();
    void setHgModelStatusAndClearSolutionAndBasis(HgModelStatus model_status);

    // The last step of every operation that changes the model, the solution
    // or the basis: may turn the status into an error, never the reverse.
    HgStatus returnFromHg(HgStatus return_status);
    // Solution and basis vectors sized to the model; too short ones lose
    // their validity first.
    void forceHgSolutionBasisSize();
    // The instance's header line, once.
    void logHeader();

    // ---- options and information ----
    // Sets one option; an unknown name or a refused value gives kError and
    // leaves the options as they were.
    HgStatus setOptionValue(const std::string& name, bool value);
    HgStatus setOptionValue(const std::string& name, int value);
    HgStatus setOptionValue(const std::string& name, double value);
    HgStatus setOptionValue(const std::string& name, const std::string& value);
    HgStatus setOptionValue(const std::string& name, const char* value);
    HgStatus passOptions(const HgOptions& options);
    HgStatus setLogOptionsFromGlobal();
    HgStatus getOptionName(int index, std::string* name) const;
    HgStatus getOptionType(const std::string& name, HgOptionType* type) const;
    HgStatus getBoolOptionValues(const std::string& name, bool* current, bool* default_value = nullptr) const;
    HgStatus getIntOptionValues(const std::string& name, int* current, int* min = nullptr, int* max = nullptr,
                                int* default_value = nullptr) const;
    HgStatus getDoubleOptionValues(const std::string& name, double* current, double* min = nullptr,
                                   double* max = nullptr, double* default_value = nullptr) const;
    HgStatus getStringOptionValues(const std::string& name, std::string* current,
                                   std::string* default_value = nullptr) const;
    // kWarning while the info is not valid.
    HgStatus getInfoValue(const std::string& name, int& value) const;
    HgStatus getInfoValue(const std::string& name, long long& value) const;
    HgStatus getInfoValue(const std::string& name, double& value) const;
    HgStatus getInfoType(const std::string& name, HgInfoType& type) const;
    HgStatus writeInfo(const std::string& filename) const;
    // Opens a report file (standard output for an empty name); the type
    // follows the extension: "mps", "lp", "md", else the full text form.
    HgStatus openWriteFile(const std::string& filename, const std::string& method_name, FILE*& file,
                           HgFileType& file_type) const;

    // ---- model and solve ----
    // Takes the model over; results of an earlier solve are dropped.
    HgStatus passModel(HgLp&& lp);
    // The full run: optional files read, user scaling, the solve, optional
    // files written. The model status, solution, basis and information
    // record hold the outcome.
    HgStatus run();
    // The solve alone (no files, no user scaling).
    HgStatus optimizeHg();
    HgStatus optimizeLp();
    // Crossover of a caller's LP solution to a basic solution.
    HgStatus crossover(const HgSolution& solution);
    // Drops the calling thread's task executor; the next solve on the thread
    // makes a new one with the then current "threads" option.
    static void resetGlobalScheduler(bool blocking);
    HgStatus openLogFile(const std::string& log_file);

    // Refuses a claimed optimum when the KKT measures found infeasibilities.
    HgStatus checkOptimality(const std::string& solver_label);
    // Error "No invertible representation for <method_name>".
    HgStatus invertRequirementError(const std::string& method_name) const;
    // Fixes columns with infinite costs at the bound their cost drives them
    // to before a solve; restoreInfCost undoes that after it.
    HgStatus handleInfCost();
    void restoreInfCost(HgStatus& return_status);
    HgStatus optionChangeAction();
    bool aFormatOk(int num_nz, int format);
    bool qFormatOk(int num_nz, int format);
    void clearZeroHessian();
    // Repairs bounds crossing by less than the primal feasibility tolerance;
    // false when some pair crosses by more.
    bool infeasibleBoundsOk();

    const HgOptions& getOptions() const { return options_; }
    const HgLp& getLp() const { return model_.lp_; }
    const HgModel& getModel() const { return model_; }
    const HgModel& getPresolvedModel() const { return presolved_model_; }
    HgModelStatus getModelStatus() const { return model_status_; }
    HgPresolveStatus getPresolveStatus() const { return presolve_status_; }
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
    // Presolves the incumbent model on request (even with "presolve" off);
    // getPresolvedModel() then holds the reduced model.
    HgStatus presolve();
    // Maps a solution of the presolved model (and a basis of it, which makes
    // a clean-up solve of the incumbent LP follow) back to the incumbent
    // model, replacing the solution, basis and model status.
    HgStatus postsolve(const HgSolution& solution);
    HgStatus postsolve(const HgSolution& solution, const HgBasis& basis);
    static std::string presolveStatusToString(HgPresolveStatus status);
    // The per-rule reductions of the last LP presolve (rule logging on).
    const presolve::HgPresolveLog& getPresolveLog() const { return presolve_log_; }
    const PresolveComponent& getPresolveComponent() const { return presolve_; }
    // ---- end of presolve control ----

private:
    HgSolution solution_;
    HgBasis basis_;
    HgModel model_;
    HgModel presolved_model_;
    HgTimer timer_;
    HgCallback callback_;
    HgOptions options_;
    HgInfo info_;
    HgPresolveStatus presolve_status_ = HgPresolveStatus::kNotPresolved;
    HgModelStatus model_status_ = HgModelStatus::kNotset;
    bool sf_valid_ = false;
    double sf_offset_ = 0.0;
    std::vector<double> sf_cost_;
    std::vector<double> sf_rhs_;
    HgSparseMatrix sf_matrix_;
    std::unique_ptr<SimplexDataK> kernel_;
    HgSubSolverCallTime sub_solver_call_time_;
    int max_threads_ = 0;
    bool called_return_from_optimize_model_ = true;
    bool written_log_header_ = false;

    // The model dispatch and its return step.
    HgStatus calledOptimizeModel();
    HgStatus returnFromOptimizeModel(HgStatus run_return_status, bool undo_mods);
    HgStatus callSolveLp(HgLp& lp, const std::string& message);
    HgStatus callSolveQp();
    HgStatus callSolveMip();
    void callLpKktCheck(const HgLp& lp, const std::string& message);
    void reportSolvedLpQpStats();
    // Option save and restore around sub-solves: every value copied, the log
    // settings re-pointed at the instance's own fields.
    void restoreOptions(const HgOptions& saved);
    // Folds the status of a file step of run into the run's status: the
    // worse of the two survives.
    static HgStatus foldFileStatus(HgStatus status, HgStatus file_status);

    // The presolve step of the LP road and its data: the reduced LP, the
    // solution and basis handed to postsolve (and returned by it), the
    // recorded times, and the release of it all. Presolve control provides
    // them; until it does, runPresolve answers kNotPresolved and the LP road
    // solves the incumbent LP.
    HgPresolveStatus runPresolve(bool force_lp_presolve, bool force_presolve);
    HgLp& presolveReducedLp();
    HgSolution& presolveSolution();
    HgBasis& presolveBasis();
    void recordPresolveTimes(double presolve_time, double postsolve_time);
    bool runPostsolve();
    void clearPresolveComponent();

    // ---- private: model edits (linh_solver_edit.cpp) ----
    // ---- end of private: model edits ----

    // ---- private: files (linh_solver_files.cpp) ----
    // ---- end of private: files ----

    // ---- private: presolve control (linh_solver_presolve.cpp) ----
    PresolveComponent presolve_;
    presolve::HgPresolveLog presolve_log_;
    HgStatus callRunPostsolve(const HgSolution& solution, const HgBasis& basis);
    // ---- end of private: presolve control ----
};

}  // namespace linh

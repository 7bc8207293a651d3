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
// removes the user scaling again. optimizeLp() is the solve alone. The MIP
// and QP solvers live in the layers above: a solver is built with the
// entries it hands models with integer columns (HgMipEntry.h) and models
// with a Hessian (HgQpEntry.h, after a convexity test of the Hessian's
// diagonal) to; without the entry such a model is refused with an
// error-level reason.
//
//   linh_solver solver({.mip = &mipSolverEntry(), .qp = &qpSolverEntry()});
//
// Every public operation that changes the model, the solution or the basis
// ends with returnFromHg, which sizes the solution and basis to the model
// and checks that the retained solver data still fit it.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "math/certificate.h"
#include "solvers/linh/lp/HgIis.h"
#include "solvers/linh/facade/HgSubSolverCallTime.h"
#include "solvers/linh/io/HgRanging.h"
#include "solvers/linh/la/HgSparseMatrix.h"
#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/facade/HgOpenStatus.h"
#include "solvers/linh/facade/HgQpEntry.h"
#include "solvers/linh/lp/HgHessian.h"
#include "solvers/linh/lp/HgInfo.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/lp/HgModelStatus.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/lp/HgUserScale.h"
#include "solvers/linh/presolve/PresolveComponent.h"
#include "solvers/linh/util/HgOptionAccess.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgStatus.h"
#include "solvers/linh/util/HgTimer.h"

namespace linh {

class SimplexDataK;
class HgMipEntry;
struct HgMipOutcome;

// The solvers a linh_solver hands models to that the facade does not solve
// itself; each must outlive the solver, and a null one refuses its models.
struct HgSolverEntries {
    const HgMipEntry* mip = nullptr;
    const HgQpEntry* qp = nullptr;
};

// One entry of an ill-conditioning analysis: a row (constraint view) or a
// position in the basic-variable list (column view), with its multiplier
// divided by the 1-norm of all multipliers.
struct HgIllConditioningRecord {
    int index = 0;
    double multiplier = 0;
};

struct HgIllConditioning {
    std::vector<HgIllConditioningRecord> record;
    void clear() { record.clear(); }
};

// One of several linear objectives: weight (blending; in the lexicographic
// mode a positive weight minimises, else maximises), offset, one cost per
// column, the tolerances of the constraint that keeps it after its solve
// (negative: none) and its priority (higher first).
struct HgLinearObjective {
    double weight = 0;
    double offset = 0;
    std::vector<double> coefficients;
    double abs_tol = 0;
    double rel_tol = 0;
    int priority = 0;
    void clear() { *this = HgLinearObjective(); }
};

// The simplex iterations of the last run by algorithm and phase: every
// simplex solve of the run (of a presolved LP, the clean-up after postsolve)
// adds its own.
struct HgSimplexPhaseIterations {
    int primal_phase1 = 0;
    int primal_phase2 = 0;
    int dual_phase1 = 0;
    int dual_phase2 = 0;
};

class linh_solver {
public:
    // A solver of LPs only: it refuses MIPs and QPs.
    linh_solver();
    explicit linh_solver(const HgSolverEntries& entries);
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
    // Takes an LP over as a model without a Hessian (passModel(HgModel)).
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
    // Workers of the task executor when the option threads is 0.
    static int defaultThreadCount();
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
    // The point the last solve with a zero objective found (empty when it
    // found none): the feasible point of an UNBOUNDED that solve settled.
    const std::vector<double>& getZeroObjectivePoint() const { return zero_objective_point_; }
    // The ray of the UNBOUNDED the run's settling of an open status found
    // (the improving column in no row; empty when it found none).
    const std::vector<double>& getOpenStatusRay() const { return open_status_ray_; }
    // The proof of the dual bound that the last QP OPTIMUM's point and row
    // duals were checked with (empty `at` where none proved them): the
    // verdict reads it first instead of searching again.
    const zb::math::qp_bound_proof& getQpBoundProof() const { return qp_bound_proof_; }
    // The one settling of the incumbent model left open between infeasible
    // and unbounded (HgOpenStatus.h), on this solver's options and time
    // limit: every road of the facade that meets "infeasible or unbounded",
    // presolve's "infeasible" of an LP or an improving column in no row
    // settles it here, whether or not the open status is allowed (the
    // option lets the run answer it only where this proves neither). A
    // MIP's search runs on the solver's MIP entry and the thread's task
    // executor.
    HgOpenProof settleOpenStatus(const HgOpenRequest& request);
    // The solution in place, for the MIP's LP relaxation, which raises the duals of degenerate basic columns
    // and installs a repaired primal point without dropping the basis.
    HgSolution& getSolutionMutable() { return solution_; }
    const HgBasis& getBasis() const { return basis_; }
    const HgInfo& getInfo() const { return info_; }
    const HgSimplexPhaseIterations& getSimplexPhaseIterations() const { return simplex_phase_iterations_; }
    const HgSubSolverCallTime& getSubSolverCallTime() const { return sub_solver_call_time_; }
    const std::vector<HgObjectiveSolution>& getSavedMipSolutions() const { return saved_objective_and_solution_; }
    std::string modelStatusToString(HgModelStatus status) const { return utilModelStatusToString(status); }
    // Seconds on the run clock, with the current run while it lasts.
    double getRunTime() const { return timer_.read(HgTimer::kRunClock); }

    std::string solver_name = "LINH";

    // ---- model edits, queries, bases, basis solves and rays (linh_solver_edit.cpp) ----
    // Columns and rows appended to the model. A useful basis grows with it (new columns nonbasic at a bound, new
    // rows basic); the solution, model status and the kernel's factor are dropped.
    HgStatus addCol(double cost, double lower, double upper, int num_new_nz, const int* indices, const double* values);
    HgStatus addCols(int num_new_col, const double* costs, const double* lower, const double* upper, int num_new_nz,
                     const int* starts, const int* indices, const double* values);
    HgStatus addVars(int num_new_var, const double* lower, const double* upper);
    HgStatus addRow(double lower, double upper, int num_new_nz, const int* indices, const double* values);
    HgStatus addRows(int num_new_row, const double* lower, const double* upper, int num_new_nz, const int* starts,
                     const int* indices, const double* values);

    // Changes in place. Columns and rows are chosen by an interval [from, to], a set of n indices (any order,
    // no repeats) or a mask with one int per column (row). Cost and bound changes keep the basis and the
    // kernel's factor for a warm start.
    HgStatus changeObjectiveSense(ObjSense sense);
    HgStatus changeObjectiveOffset(double offset);
    HgStatus changeColIntegrality(int col, HgVarType type);
    HgStatus changeColsIntegrality(int from_col, int to_col, const HgVarType* types);
    HgStatus changeColsIntegrality(int num_set_entries, const int* set, const HgVarType* types);
    HgStatus changeColsIntegrality(const int* mask, const HgVarType* types);
    HgStatus changeColCost(int col, double cost);
    HgStatus changeColsCost(int from_col, int to_col, const double* costs);
    HgStatus changeColsCost(int num_set_entries, const int* set, const double* costs);
    HgStatus changeColsCost(const int* mask, const double* costs);
    HgStatus changeColBounds(int col, double lower, double upper);
    HgStatus changeColsBounds(int from_col, int to_col, const double* lower, const double* upper);
    HgStatus changeColsBounds(int num_set_entries, const int* set, const double* lower, const double* upper);
    HgStatus changeColsBounds(const int* mask, const double* lower, const double* upper);
    HgStatus changeRowBounds(int row, double lower, double upper);
    HgStatus changeRowsBounds(int from_row, int to_row, const double* lower, const double* upper);
    HgStatus changeRowsBounds(int num_set_entries, const int* set, const double* lower, const double* upper);
    HgStatus changeRowsBounds(const int* mask, const double* lower, const double* upper);
    HgStatus changeCoeff(int row, int col, double value);

    // Queries. Every output array may be null; the counts are always written. Sets must be strictly increasing.
    HgStatus getObjectiveSense(ObjSense& sense) const;
    HgStatus getObjectiveOffset(double& offset) const;
    int non_zero_cost_count(bool only_discrete = false) const;
    HgStatus getCols(int from_col, int to_col, int& num_col, double* costs, double* lower, double* upper, int& num_nz,
                     int* starts, int* indices, double* values) const;
    HgStatus getCols(int num_set_entries, const int* set, int& num_col, double* costs, double* lower, double* upper,
                     int& num_nz, int* starts, int* indices, double* values) const;
    HgStatus getCols(const int* mask, int& num_col, double* costs, double* lower, double* upper, int& num_nz,
                     int* starts, int* indices, double* values) const;
    HgStatus getRows(int from_row, int to_row, int& num_row, double* lower, double* upper, int& num_nz, int* starts,
                     int* indices, double* values) const;
    HgStatus getRows(int num_set_entries, const int* set, int& num_row, double* lower, double* upper, int& num_nz,
                     int* starts, int* indices, double* values) const;
    HgStatus getRows(const int* mask, int& num_row, double* lower, double* upper, int& num_nz, int* starts,
                     int* indices, double* values) const;
    HgStatus getCoeff(int row, int col, double& value) const;
    HgStatus getColName(int col, std::string& name) const;
    HgStatus getRowName(int row, std::string& name) const;
    HgStatus getColOrRowName(const HgLp& lp, bool is_col, int index, std::string& name) const;
    HgStatus getColByName(const std::string& name, int& col);
    HgStatus getRowByName(const std::string& name, int& row);
    HgStatus getColIntegrality(int col, HgVarType& type) const;

    // Deletion renumbers the rest densely; the mask form writes each old index's new index (-1 when deleted).
    HgStatus deleteCols(int from_col, int to_col);
    HgStatus deleteCols(int num_set_entries, const int* set);
    HgStatus deleteCols(int* mask);
    HgStatus deleteRows(int from_row, int to_row);
    HgStatus deleteRows(int num_set_entries, const int* set);
    HgStatus deleteRows(int* mask);
    // The column's entries and cost times scale, its bounds divided by it; the row's entries and bounds times
    // scale. A negative scale swaps the bounds and the basis side.
    HgStatus scaleCol(int col, double scale);
    HgStatus scaleRow(int row, double scale);

    // Starting points and events.
    HgStatus setSolution(const HgSolution& solution);
    // A partial solution: columns without a value are undefined (+infinity).
    HgStatus setSolution(int num_entries, const int* index, const double* value);
    HgStatus setBasis(const HgBasis& basis, const std::string& origin = "");
    HgStatus setBasis();
    HgStatus putIterate();
    HgStatus getIterate();
    HgStatus setCallback(HgUserCallback user_callback, void* user_callback_data = nullptr);
    HgStatus setCallback(HgCCallbackType c_callback, void* user_callback_data = nullptr);
    // The user solution that a running callback hands back through `input`
    // (dense or sparse form), checked against the model as the callback
    // does. kError when `input` is not this solver's callback input.
    HgStatus setCallbackSolution(HgCallbackInput* input, int num_entries, const double* values);
    HgStatus setCallbackSolution(HgCallbackInput* input, int num_entries, const int* index, const double* values);
    HgStatus startCallback(int callback_type);
    HgStatus startCallback(HgCallbackType callback_type);
    HgStatus stopCallback(int callback_type);
    HgStatus stopCallback(HgCallbackType callback_type);

    // The basis matrix B of the kernel. Basic variables are numbered columns first, then rows (num_col + i);
    // getBasicVariables reports a basic row i as -(1 + i). count and indices, when given, receive the nonzero
    // positions of the result.
    bool hasInvert() const;
    const int* getBasicVariablesArray() const;
    // The kernel's dual steepest-edge weight of each basis position, or null
    // when it holds no valid weights for the current basis.
    const double* getDualEdgeWeights() const;
    HgStatus getBasicVariables(int* basic_variables);
    HgStatus getBasisInverseRowSparse(int row, HgVectorBase<double>& row_ep);
    HgStatus getBasisInverseRow(int row, double* row_vector, int* row_num_nz = nullptr, int* row_indices = nullptr);
    HgStatus getBasisInverseCol(int col, double* col_vector, int* col_num_nz = nullptr, int* col_indices = nullptr);
    HgStatus getBasisSolve(const double* rhs, double* solution_vector, int* solution_num_nz = nullptr,
                           int* solution_indices = nullptr);
    HgStatus getBasisTransposeSolve(const double* rhs, double* solution_vector, int* solution_num_nz = nullptr,
                                    int* solution_indices = nullptr);
    HgStatus getReducedRow(int row, double* row_vector, int* row_num_nz = nullptr, int* row_indices = nullptr,
                           const double* pass_basis_inverse_row_vector = nullptr);
    HgStatus getReducedColumn(int col, double* col_vector, int* col_num_nz = nullptr, int* col_indices = nullptr);
    HgStatus getKappa(double& kappa, bool exact = false, bool report = false) const;
    // A basis whose nonbasic entries sit where the primal solution meets a bound.
    HgStatus basisForSolution();

    // Certificates: a dual ray y proves primal infeasibility, a primal ray an unbounded LP. Without a record
    // the model is re-solved with settings that produce one, and the settings are put back.
    HgStatus getDualRay(bool& has_dual_ray, double* dual_ray_value = nullptr);
    HgStatus getDualRaySparse(bool& has_dual_ray, HgVectorBase<double>& row_ep);
    HgStatus getDualUnboundednessDirection(bool& has_dual_unboundedness_direction,
                                           double* dual_unboundedness_direction_value = nullptr);
    HgStatus getPrimalRay(bool& has_primal_ray, double* primal_ray_value = nullptr);
    // ---- end of model edits ----

    // ---- model, solution, basis and options files (linh_solver_files.cpp) ----
    // Takes a model (LP and Hessian) over after checking it; results of an
    // earlier solve are dropped.
    HgStatus passModel(HgModel model);
    // A model from arrays: the constraint matrix column-wise (a_format 1) or
    // row-wise (2), a lower-triangular Hessian (q_format 1), sense -1 to
    // maximise. Negative counts and missing arrays are refused before
    // anything is copied.
    HgStatus passModel(int num_col, int num_row, int a_num_nz, int q_num_nz, int a_format, int q_format, int sense,
                       double offset, const double* col_cost, const double* col_lower, const double* col_upper,
                       const double* row_lower, const double* row_upper, const int* a_start, const int* a_index,
                       const double* a_value, const int* q_start, const int* q_index, const double* q_value,
                       const int* integrality);
    HgStatus passModel(int num_col, int num_row, int a_num_nz, int a_format, int sense, double offset,
                       const double* col_cost, const double* col_lower, const double* col_upper,
                       const double* row_lower, const double* row_upper, const int* a_start, const int* a_index,
                       const double* a_value, const int* integrality = nullptr);
    HgStatus passHessian(HgHessian hessian);
    HgStatus passHessian(int dim, int num_nz, int format, const int* start, const int* index, const double* value);
    HgStatus passColName(int col, const std::string& name);
    HgStatus passRowName(int row, const std::string& name);
    HgStatus passModelName(const std::string& name);

    // A model file (".lp" or ".mps") read with LINH's readers; the model is
    // named after the file.
    HgStatus readModel(const std::string& filename);
    // Notes to the user on the last readModel (a cell given twice): the
    // file was read, but not quite as written.
    const std::vector<std::string>& getReadNotes() const { return read_notes_; }
    // What the last model file written tells the user (names written
    // changed).
    const std::vector<std::string>& getWriteNotes() const { return write_notes_; }
    // The row of every matrix entry the last model passed lost as too small
    // to count (zb::math::entry_counts), one per entry.
    const std::vector<int>& getDroppedEntryRows() const { return dropped_entry_rows_; }
    // A basis file; installed only when it forms a basis of the model.
    HgStatus readBasis(const std::string& filename);
    // The model (the presolved model) written with LINH's writers, the kind
    // following the extension; an empty name reports it to the log.
    HgStatus writeModel(const std::string& filename);
    HgStatus writePresolvedModel(const std::string& filename);
    HgStatus writeLocalModel(HgModel& model, const std::string& filename);
    // The basis file; an invalid basis still gives a file (and a warning).
    HgStatus writeBasis(const std::string& filename);
    void reportModel(const HgModel& model);
    // The one-line model statistics every solve starts with.
    void reportModelStats() const;
    // Tells the simplex kernel that a new basis has been installed.
    void newHgBasis();

    // A solution file (raw or sparse raw, style 0 or 4) into the solution
    // and basis; the basis is not marked valid.
    HgStatus readSolution(const std::string& filename, int style);
    // The solution in a style of `write_solution_style` (standard output, that
    // is the log, for an empty name); style 0 adds the basis.
    HgStatus writeSolution(const std::string& filename, int style);
    // An options file read into the options; the options written as an
    // options file (".md": a Markdown reference).
    HgStatus readOptions(const std::string& filename);
    HgStatus writeOptions(const std::string& filename, bool report_only_deviations = false);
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

    // ---- analyses (linh_solver_analyses.cpp) ----
    // Ranging of the last simplex solve (kError without an optimal basis);
    // the record is copied out also when the computation fails.
    HgStatus getRanging(HgRanging& ranging);
    HgStatus getRangingInterface();
    double getGap() const { return info_.mip_gap; }
    // The incumbent MIP with every integer column fixed at its solution value.
    HgStatus getFixedLp(HgLp& lp) const;
    HgStatus getDualObjectiveValue(double& dual_objective_value) const;
    // The user scaling the options' range assessment suggests for the
    // incumbent model; the model and options stay as they are.
    HgStatus getObjectiveBoundScaling(int& suggested_objective_scale, int& suggested_bound_scale);
    HgStatus assessPrimalSolution(bool& valid, bool& integral, bool& feasible) const;
    void zeroIterationCounts();
    std::string solutionStatusToString(int solution_status) const {
        return utilSolutionStatusToString(solution_status);
    }
    std::string basisStatusToString(HgBasisStatus status) const { return utilBasisStatusToString(status); }
    std::string basisValidityToString(int basis_validity) const { return utilBasisValidityToString(basis_validity); }
    std::string presolveRuleTypeToString(int rule_type) const { return utilPresolveRuleTypeToString(rule_type); }
    // The incumbent LP as min c'x + offset, A x = b, x >= 0 (formed on demand
    // and kept until the model changes). Each array is written when given.
    HgStatus getStandardFormLp(int& num_col, int& num_row, int& num_nz, double& offset, double* cost = nullptr,
                               double* rhs = nullptr, int* start = nullptr, int* index = nullptr,
                               double* value = nullptr);
    HgStatus formStandardFormLp();
    // Several linear objectives: blended by weight or solved by priority.
    HgStatus passLinearObjectives(int num_linear_objective, const HgLinearObjective* linear_objective);
    HgStatus addLinearObjective(const HgLinearObjective& linear_objective, int iObj = -1);
    HgStatus clearLinearObjectives();
    bool validLinearObjective(const HgLinearObjective& linear_objective, int iObj) const;
    bool hasRepeatedLinearObjectivePriorities(const HgLinearObjective* linear_objective = nullptr) const;
    HgStatus multiobjectiveSolve();
    // Least weighted violation of the bounds: column lower and upper bounds
    // and row bounds are relaxed at the given penalties (per entry from the
    // arrays when given; negative: not relaxed). The model is restored; the
    // solution, info and IIS record describe the relaxation.
    HgStatus feasibilityRelaxation(double default_lower_penalty, double default_upper_penalty,
                                   double default_row_penalty, const double* lower_penalties = nullptr,
                                   const double* upper_penalties = nullptr, const double* row_penalties = nullptr);
    HgStatus elasticityFilter(double default_lower_penalty, double default_upper_penalty, double default_row_penalty,
                              const double* lower_penalties, const double* upper_penalties, const double* row_penalties,
                              bool find_infeasible_rows);
    // An irreducible infeasible subsystem of the incumbent model, computed
    // once per model (kError when infeasibility cannot be established).
    HgStatus getIis(HgIis& iis);
    HgStatus getIisInterface();
    // The common exit of getIisInterface: puts back the options and the
    // callback flags, then checks the IIS LP and the statuses and reports.
    HgStatus getIisInterfaceReturn(HgStatus status, const HgOptions& options, const std::vector<bool>& callback_flags);
    HgStatus extractIis(int& col_count, int& row_count, int* cols, int* rows, int* col_bounds, int* row_bounds) const;
    const HgIis& getIisRecord() const { return iis_; }
    // The subsystem as an LP model (the listed rows and columns with the
    // bounds that take part), and that model written to a file.
    HgModel iisModel() const;
    HgStatus writeIisModel(const std::string& filename);
    // How close the basis matrix is to singularity, and the rows (constraint
    // view) or basic variables (column view) of the near dependency. Method
    // 0 minimises the residual; method 1 bounds it by ill_conditioning_bound
    // and minimises the multipliers.
    HgStatus getIllConditioning(HgIllConditioning& ill_conditioning, bool constraint, int method = 0,
                                double ill_conditioning_bound = 1e-4);
    HgStatus computeIllConditioning(HgIllConditioning& ill_conditioning, bool constraint, int method,
                                    double ill_conditioning_bound);
    void formIllConditioningLp0(HgLp& ill_lp, std::vector<int>& basic_variables, bool constraint);
    void formIllConditioningLp1(HgLp& ill_lp, std::vector<int>& basic_variables, bool constraint,
                                double ill_conditioning_bound);
    // ---- end of analyses ----

private:
    // Tests reach the records through it.
    friend struct linh_solver_test_access;

    HgSolverEntries entries_;
    HgSolution solution_;
    zb::math::qp_bound_proof qp_bound_proof_;
    HgBasis basis_;
    HgModel model_;
    HgModel presolved_model_;
    HgTimer timer_;
    HgCallback callback_;
    HgOptions options_;
    HgInfo info_;
    HgSimplexPhaseIterations simplex_phase_iterations_;
    HgPresolveStatus presolve_status_ = HgPresolveStatus::kNotPresolved;
    HgModelStatus model_status_ = HgModelStatus::kNotset;
    bool sf_valid_ = false;
    double sf_offset_ = 0.0;
    std::vector<double> sf_cost_;
    std::vector<double> sf_rhs_;
    HgSparseMatrix sf_matrix_;
    std::unique_ptr<SimplexDataK> kernel_;
    HgSubSolverCallTime sub_solver_call_time_;
    // The improving solutions a MIP solve saved (option mip_improving_solution_save).
    std::vector<HgObjectiveSolution> saved_objective_and_solution_;
    int max_threads_ = 0;
    bool called_return_from_optimize_model_ = true;
    bool written_log_header_ = false;

    // The model dispatch and its return step.
    HgStatus calledOptimizeModel();
    // The dispatch's steps. A step that answers an outcome ends the dispatch
    // with it; an empty answer goes on to the next step.
    struct LpRoad;
    // The calling thread's task executor, the thread count and the check
    // that the previous dispatch has returned.
    HgStatus setUpDispatchThreads();
    // Infinite costs fixed, the model resized, the records reset and the run
    // clock started.
    HgStatus prepareModelForDispatch(bool& undo_mods);
    // Empty models, crossing bounds, large matrix values, the debug checks
    // and the semi-variables.
    std::optional<HgStatus> checkModelBeforeDispatch(bool& undo_mods, HgStatus& return_status);
    // Models with a Hessian or integer columns, unless the LP relaxation is
    // solved.
    std::optional<HgStatus> dispatchQpOrMip(bool& undo_mods, HgStatus return_status);
    // The LP road: a solve without presolve, or presolve, the solve of what
    // it leaves, postsolve and the clean-up solve; then the KKT check.
    HgStatus solveLpRoad(bool undo_mods, HgStatus return_status);
    // One LP solve of the road, timed on the solve clock into `time`.
    void timedLpSolve(LpRoad& road, HgLp& lp, const std::string& message, double& time);
    std::optional<HgStatus> solveLpWithoutPresolve(LpRoad& road);
    void presolveLp(LpRoad& road);
    std::optional<HgStatus> solveAfterPresolve(LpRoad& road);
    // Presolve found the LP unbounded or infeasible: settled by
    // settleOpenStatus; where that proves neither, accepted as such when
    // the open status is allowed, else the incumbent LP solved with primal
    // simplex to tell which.
    HgStatus settleUnboundedOrInfeasibleFromPresolve(LpRoad& road);
    // The model settled by settleOpenStatus where `source` left it open
    // (`column`: the column in no row of kEmptyColumn), its status and ray
    // set: whether it was (to INFEASIBLE or UNBOUNDED).
    bool settledOpenLp(HgOpenSource source, int column = -1);
    // A point for settleOpenStatus: the MIP run with its costs at zero (its
    // outcome kept in the proof), or the LP by solveWithZeroObjective; the
    // search's status.
    HgModelStatus searchOpenPoint(HgOpenProof& proof);
    // The seconds the run's limit leaves (all of it outside a run).
    double openStatusTimeLeft() const;
    // The status of the original LP solved with every cost at zero, by a
    // solver of its own on the same options, its output off.
    HgModelStatus solveWithZeroObjective() const;
    mutable std::vector<double> zero_objective_point_;
    std::vector<double> open_status_ray_;
    // Solves the original LP with the primal simplex, which tells an
    // infeasible LP from an unbounded one, and returns from the run.
    HgStatus settleUnboundedOrInfeasible(LpRoad& road);
    std::optional<HgStatus> solvePresolvedLp(LpRoad& road);
    // Presolve removed everything: an empty optimal solution and basis.
    void acceptEmptyPresolvedLp();
    std::optional<HgStatus> postsolveLp(LpRoad& road);
    // The simplex solve of the incumbent LP from the postsolved basis.
    std::optional<HgStatus> cleanUpAfterPostsolve(LpRoad& road);
    HgStatus finishLpRoad(LpRoad& road);
    void reportLpRoadTimes(const LpRoad& road);
    HgStatus returnFromOptimizeModel(HgStatus run_return_status, bool undo_mods);
    HgStatus callSolveLp(HgLp& lp, const std::string& message);
    HgStatus callSolveQp();
    // Runs the QP entry and checks its solution.
    HgStatus solveQpWith(const HgQpEntry& qp);
    // Brings a QP's OPTIMUM to the point and multipliers its dual bound
    // (zb::math::check_qp_dual_bound) proves: the solver's, the refined
    // point of the bound, or the answer of a second solve by `entry`
    // without the regularisation. The claim itself is the verdict's, on the
    // point and row duals left here; what none proves is logged.
    HgStatus refineQpOptimum(const HgQpEntry& entry);
    // The second solve of refineQpOptimum, `first` the check that failed.
    HgStatus resolveQpOptimum(const HgQpEntry& entry, const zb::math::certificate_check& first);
    HgStatus callSolveMip();
    // One run of the MIP entry on the model (its semi-continuous columns
    // turned into column pairs), from the point in solution_.
    HgMipOutcome solveMipOnce();
    // Whether a run that found the model infeasible through presolve is to be settled without presolve: the
    // dual reductions of presolve hold for optima only, so on a MIP whose relaxation is unbounded its finding
    // may stand for "unbounded".
    bool infeasibleMipToSettle(const HgMipOutcome& outcome);
    // Settles a run that ended "infeasible or unbounded" on the model as
    // given by settleOpenStatus: INFEASIBLE, UNBOUNDED, a limit's status or
    // (when the model's own objective is zero) the search's optimal outcome;
    // left open, the outcome stays.
    HgMipOutcome settleUnboundedOrInfeasibleMip(HgMipOutcome outcome);
    // The first column in no row whose cost, of any size, improves towards
    // an infinite bound (-1: none) on a model with a linear objective: the
    // model is unbounded where it has a point. A dual tolerance must not
    // take such a cost for none.
    int emptyColumnRay() const;
    // Where emptyColumnRay finds a column, the model's status from
    // settleOpenStatus: UNBOUNDED with a point, INFEASIBLE without; nothing
    // when it decides neither.
    std::optional<HgStatus> settleEmptyColumnRay(bool undo_mods);
    // Turns a user's partial assignment of a MIP's discrete columns into a
    // full starting solution by a nested solve with those columns fixed.
    HgStatus completeSolutionFromDiscreteAssignment();
    void callLpKktCheck(const HgLp& lp, const std::string& message);
    void reportSolvedLpQpStats();
    // Option save and restore around sub-solves: every value copied, the log
    // settings re-pointed at the instance's own fields.
    void restoreOptions(const HgOptions& saved);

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
    HgStatus addColsInterface(int num_new_col, const double* costs, const double* lower, const double* upper,
                              int num_new_nz, const int* starts, const int* indices, const double* values);
    HgStatus addRowsInterface(int num_new_row, const double* lower, const double* upper, int num_new_nz,
                              const int* starts, const int* indices, const double* values);
    void appendNonbasicColsToBasisInterface(int num_new_col);
    void appendBasicRowsToBasisInterface(int num_new_row);
    HgStatus changeIntegralityInterface(HgIndexCollection& index_collection, const HgVarType* types);
    HgStatus changeCostsInterface(HgIndexCollection& index_collection, const double* costs);
    HgStatus changeColBoundsInterface(HgIndexCollection& index_collection, const double* lower, const double* upper);
    HgStatus changeRowBoundsInterface(HgIndexCollection& index_collection, const double* lower, const double* upper);
    HgStatus changeBoundsInterface(HgIndexCollection& index_collection, const double* lower, const double* upper,
                                   bool columns);
    void setNonbasicStatusInterface(const HgIndexCollection& index_collection, bool columns);
    // Whether the feasible solution stays within the bounds after the selected bounds changed: a feasible
    // point had every value within its bounds, so only the changed entries are looked at.
    bool feasibleWrtBounds(const HgIndexCollection& index_collection, bool columns) const;
    void changeCoefficientInterface(int row, int col, double value);
    void getColsInterface(const HgIndexCollection& index_collection, int& num_col, double* costs, double* lower,
                          double* upper, int& num_nz, int* starts, int* indices, double* values) const;
    void getRowsInterface(const HgIndexCollection& index_collection, int& num_row, double* lower, double* upper,
                          int& num_nz, int* starts, int* indices, double* values) const;
    void getCoefficientInterface(int row, int col, double& value) const;
    void deleteColsInterface(HgIndexCollection& index_collection);
    void deleteRowsInterface(HgIndexCollection& index_collection);
    void deleteInterface(HgIndexCollection& index_collection, bool columns);
    HgStatus scaleColInterface(int col, double scale);
    HgStatus scaleRowInterface(int row, double scale);
    HgStatus scaleInterface(int index, double scale, bool columns);
    HgStatus basisSolveInterface(const std::vector<double>& rhs, double* solution_vector, int* solution_num_nz,
                                 int* solution_indices, bool transpose);
    HgStatus getBasicVariablesInterface(int* basic_variables);
    HgStatus switchCallback(int callback_type, bool start);
    // The checks and the solve of getBasisInverseRow (transpose) and getBasisInverseCol.
    HgStatus unitBasisSolve(int index, double* solution_vector, int* solution_num_nz, int* solution_indices,
                            bool transpose);
    // The checks and the solve of getBasisTransposeSolve (transpose) and getBasisSolve.
    HgStatus checkedBasisSolve(const double* rhs, double* solution_vector, int* solution_num_nz, int* solution_indices,
                               bool transpose);
    HgStatus getDualRayInterface(bool& has_dual_ray, double* dual_ray_value);
    HgStatus getPrimalRayInterface(bool& has_primal_ray, double* primal_ray_value);
    // The user scaling of run: applied to the model and the solution before the solve, removed after it.
    HgStatus userScale(HgUserScaleData& data);
    // The power of two by which the solver scales the incumbent model's tiny costs itself (run and presolve on
    // request): 0 where the user chose an objective scale or gave objective values in the model's units.
    int ownObjectiveScale() const;
    HgStatus userScaleModel(HgUserScaleData& data);
    bool userScaleSolution(HgUserScaleData& data, bool unscale = false);
    HgStatus userUnscale(HgUserScaleData& data);
    void applyUserScale(HgUserScaleData& data);
    // ---- end of private: model edits ----

    // ---- private: files (linh_solver_files.cpp) ----
    // A column or row name, checked, stored and hashed.
    HgStatus passName(bool column, int index, const std::string& name);
    // Opens a basis or solution file (standard output for an empty name) and
    // makes the model's names complete and usable, as for an MPS file.
    HgStatus openFileWithNames(const std::string& filename, const std::string& method_name, FILE*& file);
    std::vector<std::string> read_notes_;
    std::vector<std::string> write_notes_;
    std::vector<int> dropped_entry_rows_;
    // ---- end of private: files ----

    // ---- private: presolve control (linh_solver_presolve.cpp) ----
    PresolveComponent presolve_;
    presolve::HgPresolveLog presolve_log_;
    HgStatus callRunPostsolve(const HgSolution& solution, const HgBasis& basis);
    // ---- end of private: presolve control ----

    // ---- private: analyses (linh_solver_analyses.cpp) ----
    HgRanging ranging_;
    std::vector<HgLinearObjective> multi_linear_objective_;
    HgStatus returnFromLexicographicOptimization(HgStatus return_status, int base_num_row);
    void setLinearObjective(double offset, const std::vector<double>& cost, ObjSense sense);
    HgIis iis_;
    // The model data the elasticity filter saves at entry and restores.
    struct ElasticEntry {
        std::string model_name;
        HgModelStatus model_status = HgModelStatus::kNotset;
        int num_col = 0;
        int num_row = 0;
        std::vector<double> cost;
        std::vector<double> lower;
        std::vector<double> upper;
        std::vector<HgVarType> integrality;
    };
    HgStatus elasticitySolve(HgIis& working);
    void elasticColumnRelaxation(const ElasticEntry& entry, double default_lower_penalty, double default_upper_penalty,
                                 const double* lower_penalties, const double* upper_penalties, bool has_col_names,
                                 std::vector<int>& col_of_elastic);
    void elasticRowRelaxation(const ElasticEntry& entry, double default_row_penalty, const double* row_penalties,
                              bool has_row_names, std::vector<int>& row_of_elastic,
                              std::vector<bool>& elastic_is_lower);
    HgStatus elasticityFilterReturn(HgStatus status, const ElasticEntry& entry);
    void completeElasticIis(HgIis& working, const ElasticEntry& entry, const std::vector<int>& row_of_elastic,
                            const std::vector<bool>& elastic_is_lower, int first_row_elastic);
    void illConditioningMatrix(std::vector<std::vector<std::pair<int, double>>>& columns,
                               std::vector<int>& basic_variables, bool constraint);
    void reportIllConditioning(const HgIllConditioning& ill_conditioning, const std::vector<int>& basic_variables,
                               bool constraint);
    // ---- end of private: analyses ----
};

}  // namespace linh

// The bookkeeping of fixed columns, the root basis handed to a sub-MIP and
// the way a point of the presolved model becomes a solution of the model the
// solver was given (postsolve, check, one repair LP), and restarts from the
// root on a re-presolved model that keeps the relaxation's cuts.
#include <algorithm>
#include <cmath>

#include "core/base/integer_bounds.h"
#include "math/row_rule.h"
#include "solvers/linh/lp/HgLpUtils.h"

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace {

// The LP over the columns of `model` that are neither integer nor fixed by
// their bounds, the others at their values in `point` with their terms moved
// to the row sides (summed in long double): the rows as the row rule judges
// them, so that s0 - s2 + 1e8 y <= 99999985 at y = 1 is s0 - s2 <= -15. A
// row left without a column is judged by the rule at once and dropped; false
// when one is broken. `restCols` lists the model's columns of the LP's.
bool continuousRestLp(const HgLp& model, const std::vector<double>& point, double tolerance, HgLp& rest,
                      std::vector<int>& restCols) {
    // A copy, since ensureColwise may rearrange the storage and the caller's model is const.
    HgSparseMatrix matrix = model.a_matrix_;
    matrix.ensureColwise();
    const auto cols = static_cast<std::size_t>(model.num_col_);
    const auto rows = static_cast<std::size_t>(model.num_row_);
    // Per row, settled gathers the terms of the columns held at their values and restCount counts
    // the entries of the columns left to the LP. Together they decide below whether a row is
    // judged now or gets moved sides.
    std::vector<zb::math::row_sum> settled(rows);
    std::vector<int> restCount(rows, 0);
    rest = HgLp();
    rest.sense_ = model.sense_;
    rest.a_matrix_.format_ = MatrixFormat::kColwise;
    rest.a_matrix_.num_row_ = model.num_row_;
    restCols.clear();
    for (std::size_t j = 0; j < cols; ++j) {
        // A settled column sends its terms to the row sums; any other column is copied into the LP
        // with its cost and bounds.
        const zb::math::settled_value value = settleColumn(model, j, point[j]);
        const bool keep = !value.settled;
        const auto first = static_cast<std::size_t>(matrix.start_[j]);
        const auto last = static_cast<std::size_t>(matrix.start_[j + 1]);
        for (std::size_t k = first; k < last; ++k) {
            const auto i = static_cast<std::size_t>(matrix.index_[k]);
            if (!keep) {
                settled[i].add(matrix.value_[k], value);
                continue;
            }
            ++restCount[i];
            rest.a_matrix_.index_.push_back(matrix.index_[k]);
            rest.a_matrix_.value_.push_back(matrix.value_[k]);
        }
        if (!keep) continue;
        // Column k of the LP is column restCols[k] of the model, which is how repairAtIntegers
        // writes the LP's values back.
        restCols.push_back(static_cast<int>(j));
        rest.col_cost_.push_back(model.col_cost_[j]);
        rest.col_lower_.push_back(model.col_lower_[j]);
        rest.col_upper_.push_back(model.col_upper_[j]);
        rest.a_matrix_.start_.push_back(static_cast<int>(rest.a_matrix_.index_.size()));
    }
    rest.num_col_ = static_cast<int>(restCols.size());
    rest.num_row_ = model.num_row_;
    rest.a_matrix_.num_col_ = rest.num_col_;
    rest.row_lower_.resize(rows);
    rest.row_upper_.resize(rows);
    for (std::size_t i = 0; i < rows; ++i) {
        const double lower = model.row_lower_[i];
        const double upper = model.row_upper_[i];
        if (restCount[i] == 0) {
            // The rule gets the model's own sides together with the settled terms, not sides
            // already moved. On false, rest is left half built and must not be solved.
            if (zb::math::judge_row(settled[i], lower, upper, tolerance).broken) return false;
            // The row stays in the LP as a free row, so that the row indices copied into the
            // matrix remain those of the model.
            rest.row_lower_[i] = -kHgInf;
            rest.row_upper_[i] = kHgInf;
            continue;
        }
        // An infinite side stays as it is. A finite one is shifted before it is rounded to double:
        // a side of 10 with settled terms of 4 leaves 6 for the remaining columns.
        const long double moved = settled[i].moved;
        rest.row_lower_[i] =
            std::isfinite(lower) ? static_cast<double>(static_cast<long double>(lower) - moved) : lower;
        rest.row_upper_[i] =
            std::isfinite(upper) ? static_cast<double>(static_cast<long double>(upper) - moved) : upper;
    }
    return true;
}

}  // namespace

// Maps a point of the original columns to the presolved ones. A point of the wrong length, an
// empty one for instance, gives a zero for each presolved column instead of being read out of
// range.
std::vector<double> reducedPrimalSolution(presolve::HgPostsolveStack& stack, const std::vector<double>& originalPoint) {
    if (originalPoint.size() != static_cast<std::size_t>(stack.getOrigNumCol()))
        return std::vector<double>(stack.getOrigColsIndex().size(), 0.0);
    return stack.getReducedPrimalSolution(originalPoint);
}

// runSetup fixes numIntegerCols, while integerCols shrinks as columns become fixed. With 200
// integer columns at setup, 120 still listed and 20 clique substitutions, 100 are active and the
// result is 50. The early return avoids a division by zero.
double HgMipSolverData::percentageInactiveIntegers() const {
    if (numIntegerCols == 0) return 0.0;
    const auto active =
        static_cast<double>(integerCols.size()) - static_cast<double>(cliqueTable.getSubstitutions().size());
    return 100.0 * (1.0 - active / numIntegerCols);
}

// An integer column stands in both integerCols and integralCols, so each list is filtered on its
// own. The test is exact equality of the domain's bounds, and the order of the remaining columns
// is kept. numIntegerCols is left alone, since percentageInactiveIntegers measures against it.
void HgMipSolverData::removeFixedIndices() {
    const auto fixed = [this](int col) { return domain.colLower[col] == domain.colUpper[col]; };
    integralCols.erase(std::remove_if(integralCols.begin(), integralCols.end(), fixed), integralCols.end());
    integerCols.erase(std::remove_if(integerCols.begin(), integerCols.end(), fixed), integerCols.end());
    impliedIntegerCols.erase(std::remove_if(impliedIntegerCols.begin(), impliedIntegerCols.end(), fixed),
                             impliedIntegerCols.end());
    continuousCols.erase(std::remove_if(continuousCols.begin(), continuousCols.end(), fixed), continuousCols.end());
}

// The given basis is indexed by original rows and columns, and each presolved row and column picks
// its status through the postsolve stack. The given basis must therefore cover each original index
// asked for here, as performRestart ensures for the one it builds. Without a given basis
// firstRootBasis is left untouched.
void HgMipSolverData::basisTransfer() {
    const HgBasis* given = mipSolver.rootBasis;
    if (given == nullptr) return;
    const HgLp& model = *mipSolver.model;
    firstRootBasis.col_status.assign(static_cast<std::size_t>(model.num_col_), HgBasisStatus::kNonbasic);
    firstRootBasis.row_status.assign(static_cast<std::size_t>(model.num_row_), HgBasisStatus::kNonbasic);
    firstRootBasis.valid = true;
    // Statuses picked for the surviving rows and columns need not contain as many basic ones as
    // there are rows, so the basis is marked alien.
    firstRootBasis.alien = true;
    firstRootBasis.useful = true;
    for (int i = 0; i < model.num_row_; ++i)
        firstRootBasis.row_status[static_cast<std::size_t>(i)] =
            given->row_status[static_cast<std::size_t>(postsolveStack.originalRow(i))];
    for (int i = 0; i < model.num_col_; ++i)
        firstRootBasis.col_status[static_cast<std::size_t>(i)] =
            given->col_status[static_cast<std::size_t>(postsolveStack.originalCol(i))];
}

// Carries the bounds, the pseudocosts, the cuts and the root basis over to a new presolve, then
// either closes the bounds because presolve settled the problem or runs the setup again. Both
// rootBasis and pscostInit are locals that mipSolver points to meanwhile, so those pointers must
// be taken back before the return.
void HgMipSolverData::performRestart() {
    const HgOptions& options = *mipSolver.options;
    HgBasis rootBasis;
    // Built while pseudocost and the stack still describe the old presolved model: presolve adds
    // to the stack and runSetup replaces pseudocost.
    HgPseudocostInitialization pscostInit(pseudocost, options.mip_pscost_minreliable, postsolveStack);
    mipSolver.pscostInit = &pscostInit;

    // Raised before presolve and setup, which use numRestarts == 0 to recognise the first run, for
    // instance when reporting the reductions.
    ++numRestarts;
    // The totals run on across restarts; these snapshots mark where the new run begins.
    numNodesBeforeRun = numNodes;
    numLeavesBeforeRun = numLeaves;
    totalLpIterationsBeforeRun = totalLpIterations;
    heuristicLpIterationsBeforeRun = heuristicLpIterations;
    separationLpIterationsBeforeRun = separationLpIterations;
    strongBranchLpIterationsBeforeRun = strongBranchLpIterations;

    // The cuts of the LP relaxation become rows of the model to presolve;
    // they get original row indices beyond the model's own.
    const int numCuts = lpRelaxation.numRows() - mipSolver.model->num_row_;
    if (numCuts > 0) postsolveStack.appendCutsToModel(numCuts);

    // Saved before presolvedModel is overwritten: it is put back into the new model and also
    // shifts the bounds below.
    const double offset = mipSolver.model->offset_;
    {
        // The column types are moved out first, because the assignment of the relaxation's LP
        // would overwrite them.
        std::vector<HgVarType> integrality = std::move(presolvedModel.integrality_);
        presolvedModel = lpRelaxation.getLp();
        presolvedModel.integrality_ = std::move(integrality);
        presolvedModel.offset_ = offset;
        presolvedModel.sense_ = ObjSense::kMinimize;
        presolvedModel.a_matrix_.ensureColwise();
    }
    mipSolver.model = &presolvedModel;

    // The root basis in the original indices, for the presolved model that
    // follows.
    if (firstRootBasis.valid) {
        // Rows and columns that presolve has removed have no status to copy: such a column starts
        // at its lower bound and such a row is basic.
        rootBasis.col_status.assign(static_cast<std::size_t>(postsolveStack.getOrigNumCol()), HgBasisStatus::kLower);
        rootBasis.row_status.assign(static_cast<std::size_t>(postsolveStack.getOrigNumRow()), HgBasisStatus::kBasic);
        rootBasis.valid = true;
        rootBasis.useful = true;
        for (int i = 0; i < presolvedModel.num_col_; ++i)
            rootBasis.col_status[static_cast<std::size_t>(postsolveStack.originalCol(i))] =
                firstRootBasis.col_status[static_cast<std::size_t>(i)];
        // The model has the cuts as rows by now, so it can have more rows than firstRootBasis; the
        // rows beyond it keep the basic status given above.
        for (int i = 0; i < presolvedModel.num_row_ && static_cast<std::size_t>(i) < firstRootBasis.row_status.size();
             ++i)
            rootBasis.row_status[static_cast<std::size_t>(postsolveStack.originalRow(i))] =
                firstRootBasis.row_status[static_cast<std::size_t>(i)];
        // basisTransfer reads this pointer during runSetup.
        mipSolver.rootBasis = &rootBasis;
    }

    // The bounds include the objective offset while presolve may change it.
    cutoffBound += offset;
    optimalityBound += offset;
    lowerBound += offset;
    upperBound += offset;

    // The incumbent and the queued nodes speak of the old presolved columns. takeStartSolution
    // builds the incumbent anew from the solution kept in original columns.
    incumbent.clear();
    prunedTreeWeight = 0;
    nodeQueue.clear();
    globalOrbits.reset();

    // The stack keeps the reductions of earlier runs, so they are added to the option to leave it
    // counting new ones: an option of 100 with 2500 reductions on the stack gives 2600. A negative
    // option is passed on as -1.
    const int limit = options.restart_presolve_reduction_limit < 0
                          ? -1
                          : options.restart_presolve_reduction_limit + static_cast<int>(postsolveStack.numReductions());
    runMipPresolve(limit);

    // Presolve alone decided the problem. runSetup is skipped, so the new offset is taken off the
    // bounds here.
    if (mipSolver.modelStatus != HgModelStatus::kNotset) {
        const double newOffset = mipSolver.model->offset_;
        cutoffBound -= newOffset;
        optimalityBound -= newOffset;
        // lowerBound still includes the old offset; taking that off gives the value it had before
        // the restart, which the primal-dual integral needs.
        const double oldLowerBound = lowerBound - offset;
        if (mipSolver.modelStatus == HgModelStatus::kOptimal) {
            // An empty model's objective without its offset is 0. The empty point is then
            // postsolved into a full solution and stored if it passes the rules there, and the
            // bounds meet at its value.
            upperBound = 0;
            transformNewIntegerFeasibleSolution(std::vector<double>(), true);
            lowerBound = upperBound;
        } else {
            // Nothing is left to search, so the lower bound moves up to the upper one.
            upperBound -= newOffset;
            lowerBound = upperBound;
        }
        if (!mipSolver.submip && lowerBound != oldLowerBound)
            updatePrimalDualIntegral(oldLowerBound, lowerBound, lowerBound, lowerBound);
        // With a solution in hand, infeasible means that the reduced problem holds nothing better,
        // so the solve ends as optimal.
        if (mipSolver.solutionObjective != kHgInf && mipSolver.modelStatus == HgModelStatus::kInfeasible)
            mipSolver.modelStatus = HgModelStatus::kOptimal;
    } else {
        runSetup();
        // The condition reads terminationStatus, which terminatorTerminated fills in, and not
        // modelStatus: a limit reached during setup does not keep the cuts from being removed.
        if (mipSolver.terminationStatus == HgModelStatus::kNotset && numCuts > 0)
            postsolveStack.removeCutsFromModel(numCuts);
    }

    mipSolver.pscostInit = nullptr;
    // The comparison leaves a basis given from outside in place, which is what the pointer still
    // holds when firstRootBasis was not valid.
    if (mipSolver.rootBasis == &rootBasis) mipSolver.rootBasis = nullptr;
}

// Works on a copy, so that point changes only on success; after false the caller still has the
// values it passed in. The point needs one value for each column of the model.
bool HgMipSolverData::repairAtIntegers(const HgLp& model, std::vector<double>& point) {
    const HgOptions& options = *mipSolver.options;
    // A value rounds to the nearest integer within the column's bounds
    // rounded inward, so that a fractional bound (x >= 0.3) never becomes
    // the fixed value.
    std::vector<double> settled = point;
    const bool hasIntegrality = !model.integrality_.empty();
    for (int col = 0; col < model.num_col_; ++col) {
        const auto j = static_cast<std::size_t>(col);
        // A fixed column takes its bound exactly, which removes any small drift that postsolve
        // left in its value.
        if (model.col_lower_[j] == model.col_upper_[j]) settled[j] = model.col_lower_[j];
        if (!hasIntegrality || model.integrality_[j] != HgVarType::kInteger) continue;
        const double lower = zb::integer_lower_bound(model.col_lower_[j], feasibilityTolerance);
        const double upper = zb::integer_upper_bound(model.col_upper_[j], feasibilityTolerance);
        // With bounds [0.3, 5] a value of 0.4 rounds to 0 and is then lifted to 1. If no integer
        // lies between the bounds, the upper one wins here.
        settled[j] = std::min(std::max(std::round(point[j]), lower), upper);
    }
    std::vector<int> restCols;
    HgLp repair;
    // A row made up of settled columns alone that is broken cannot be mended by the others, so no
    // LP is solved.
    if (!continuousRestLp(model, settled, feasibilityTolerance, repair, restCols)) return false;
    if (restCols.empty()) {
        // Every column settled, and every row held by the rule.
        point = std::move(settled);
        return true;
    }
    ++totalRepairLps;
    linh_solver lpSolver;
    lpSolver.setOptionValue("output_flag", false);
    // The LP gets the time that is left but at least 0.1: with a limit of 60 and the clock at
    // 59.98 it still has 0.1 to run.
    lpSolver.setOptionValue("time_limit", std::max(0.1, options.time_limit - mipSolver.timer.read(HgTimer::kRunClock)));
    lpSolver.setOptionValue("primal_feasibility_tolerance", options.mip_feasibility_tolerance);
    lpSolver.copy_callback_data(*mipSolver.callback);
    lpSolver.setOptionValue("presolve", options.mip_root_presolve_only ? "false" : "auto");
    repair.integrality_.clear();
    lpSolver.passModel(std::move(repair));
    // The iteration total below is read from the simplex count.
    lpSolver.setOptionValue("solver", "simplex");
    lpSolver.run();
    if (!mipSolver.submip) {
        mipSolver.analysis.addSubSolverCallTime(lpSolver.getSubSolverCallTime(), false);
        mipSolver.analysis.mipTimerUpdate(lpSolver.getSubSolverCallTime(), false, !options.mip_root_presolve_only,
                                          false);
    }
    totalRepairLpIterations += lpSolver.getInfo().simplex_iteration_count;
    // A feasible point is enough, optimal or not, because the repair is after feasibility first.
    if (lpSolver.getInfo().primal_solution_status != kSolutionStatusFeasible) return false;
    ++totalRepairLpsFeasible;
    const std::vector<double>& rest = lpSolver.getSolution().col_value;
    // Columns outside restCols keep their settled values, so integers and fixed columns come
    // through the LP unchanged.
    for (std::size_t k = 0; k < restCols.size() && k < rest.size(); ++k)
        settled[static_cast<std::size_t>(restCols[k])] = rest[k];
    point = std::move(settled);
    return true;
}

// Takes a point of the presolved model back to the original one, checks it there and repairs it at
// most once. The result is the objective in the presolved minimisation without its offset, so that
// it compares with upperBound. An empty reducedPoint stands for a model whose columns are all
// gone.
double HgMipSolverData::transformNewIntegerFeasibleSolution(const std::vector<double>& reducedPoint,
                                                            bool possiblyStore) {
    const HgOptions& options = *mipSolver.options;
    const HgLp& origModel = *mipSolver.origModel;
    HgSolution solution;
    solution.col_value = reducedPoint;
    solution.value_valid = true;
    postsolveStack.undoPrimal(options, solution, -1, false);
    calculateRowValuesQuad(origModel, solution);

    bool allowRepair = true;
    bool feasible = false;
    double boundViolation = 0;
    double integralityViolation = 0;
    double rowViolation = 0;
    HgCDouble objective = 0;
    // Runs at most twice: the first check may lead to a repair, and clearing allowRepair makes the
    // second check final. The violations and the objective kept are those of the last check.
    for (;;) {
        feasible = mipSolver.solutionFeasible(&origModel, solution.col_value, boundViolation, rowViolation,
                                              integralityViolation, objective);
        if (feasible || !allowRepair) break;
        // Repair: the integer columns at their integers and the fixed
        // columns keep their values and the rest is solved again in its own
        // scale (repairAtIntegers, the same repair the search's candidates
        // get).
        if (!repairAtIntegers(origModel, solution.col_value)) break;
        calculateRowValuesQuad(origModel, solution);
        allowRepair = false;
    }

    HgCallback& callback = *mipSolver.callback;
    // The user sees feasible points of the main solve, in original columns. The output is cleared
    // before mip_solution is filled, since clearing afterwards would lose it, and the callback's
    // answer is not used.
    if (feasible && !mipSolver.submip && callback.user_callback &&
        callback.callbackActive(kCallbackMipFeasibleSolution)) {
        callback.clearHgCallbackOutput();
        callback.data_out.mip_solution = solution.col_value;
        setCallbackDataOut(static_cast<double>(objective));
        callback.callbackAction(kCallbackMipFeasibleSolution, "Feasible solution");
    }

    const double sense = origModel.sense_ == ObjSense::kMaximize ? -1.0 : 1.0;
    // For a maximisation with objective 70 and a presolved offset of -20 this gives -70 + 20 =
    // -50.
    HgCDouble transformed = objective * sense;
    transformed -= mipSolver.model->offset_;
    double result = static_cast<double>(transformed);
    // An empty point passes without being better, because performRestart sets upperBound to 0 just
    // before it hands one over.
    if (possiblyStore && (result < upperBound || reducedPoint.empty())) {
        const double tol = feasibilityTolerance;
        // A feasible point is stored, while an infeasible one is stored just as long as no
        // solution within the tolerances is held. It thus never displaces a feasible solution.
        const bool storeIt = feasible || !(mipSolver.solutionObjective != kHgInf && mipSolver.boundViolation <= tol &&
                                           mipSolver.integralityViolation <= tol && mipSolver.rowViolation <= tol);
        if (!feasible) {
            hgLogUser(options.log_options, HgLogType::kWarning,
                      "Solution with objective %g has untransformed violations: bound = %.4g; integrality = %.4g; "
                      "row = %.4g\n",
                      static_cast<double>(objective), boundViolation, integralityViolation, rowViolation);
            // kHgInf keeps the caller from taking the point's objective as a bound.
            result = kHgInf;
        }
        if (storeIt) {
            mipSolver.boundViolation = boundViolation;
            mipSolver.integralityViolation = integralityViolation;
            mipSolver.rowViolation = rowViolation;
            mipSolver.solution = solution.col_value;
            // Stored in the original model's sense and with its offset, unlike the returned value.
            mipSolver.solutionObjective = static_cast<double>(objective);
        }
    }
    return result;
}

}  // namespace linh

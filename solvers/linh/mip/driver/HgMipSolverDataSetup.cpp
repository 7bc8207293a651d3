// The setup of a MIP solve: the presolve step and every structure derived
// from the presolved model.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/driver/HgKnownPoint.h"
#include "solvers/linh/mip/HgPresolveMip.h"
#include "solvers/linh/presolve/HgPresolve.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgUtils.h"

namespace linh {

// Sets modelStatus and presolveStatus together on every path. A model status other than kNotset
// afterwards means that presolve has already settled the solve, which performRestart tests before
// it goes on to the setup.
void HgMipSolverData::runMipPresolve(int presolveReductionLimit) {
    // LINH's presolve with the MIP's rules reduces the solver's model into
    // presolvedModel, recording every reduction on postsolveStack (which
    // keeps the reductions of every restart as well).
    HgTimer& timer = mipSolver.timer;
    const int clock = timer.presolve_clock;
    // A clock that a caller has already started is left running, and a negative clock number means
    // none. Just the call that started the clock stops it again.
    const bool startClock = clock >= 0 && !timer.running(clock);
    if (startClock) timer.start(clock);
    // Tells checkLimits to ask the user's callback under the presolve type; it has to be lowered
    // again once presolve is done.
    inMipPresolve = true;
    {
        const presolve::HgPresolveMip& mipRules = presolve::HgPresolveMip::instance();
        presolve::HgPresolve presolve;
        if (!mipRules.okSetInput(presolve, mipSolver, presolveReductionLimit)) {
            mipSolver.modelStatus = HgModelStatus::kMemoryLimit;
            presolveStatus = HgPresolveStatus::kOutOfMemory;
        } else if (integerColumnWithoutValue >= 0) {
            reportIntegerColumnWithoutValue();
            mipSolver.modelStatus = HgModelStatus::kInfeasible;
            presolveStatus = HgPresolveStatus::kInfeasible;
        } else if (!equationRowsWithoutIntegerPoint.empty()) {
            reportIntegerEquationWithoutPoint();
            mipSolver.modelStatus = HgModelStatus::kInfeasible;
            presolveStatus = HgPresolveStatus::kInfeasible;
        } else {
            mipSolver.modelStatus = presolve.run(postsolveStack);
            presolveStatus = presolve.getPresolveStatus();
        }
    }
    // Done after each outcome, as the code that follows walks the matrix by columns.
    presolvedModel.a_matrix_.ensureColwise();
    inMipPresolve = false;
    if (startClock) timer.stop(clock);
    const HgOptions& options = *mipSolver.options;
    // A restart presolves a model that is already reduced, so the comparison with the original is
    // reported for the first run alone.
    if (options.presolve != "false" && numRestarts == 0)
        reportPresolveReductions(options.log_options, presolveStatus, *mipSolver.origModel, presolvedModel,
                                 mipSolver.solverName);
}

void HgMipSolverData::reportIntegerColumnWithoutValue() const {
    const HgLp& model = *mipSolver.origModel;
    const auto j = static_cast<std::size_t>(integerColumnWithoutValue);
    // The name list may be empty or too short; column 7 is then called c7.
    const std::string name = j < model.col_names_.size() ? model.col_names_[j] : "c" + std::to_string(j);
    hgLogUser(mipSolver.options->log_options, HgLogType::kInfo,
              "Integer column %s has no integer value within its bounds [%.12g, %.12g]: the MIP is infeasible\n",
              name.c_str(), model.col_lower_[j], model.col_upper_[j]);
}

// A single row is at fault by itself, while several rows contradict integrality only in
// combination, so the two cases get different messages.
void HgMipSolverData::reportIntegerEquationWithoutPoint() const {
    const HgLp& model = *mipSolver.origModel;
    const auto nameOf = [&](int row) {
        const auto i = static_cast<std::size_t>(row);
        return i < model.row_names_.size() ? model.row_names_[i] : "r" + std::to_string(row);
    };
    const std::vector<int>& rows = equationRowsWithoutIntegerPoint;
    if (rows.size() == 1) {
        // An example is 2x + 4y = 5: the greatest common divisor is 2 and 5 is no multiple of it.
        hgLogUser(mipSolver.options->log_options, HgLogType::kInfo,
                  "Equation %s over integer columns has no integer point (its side %.12g is no multiple of the "
                  "greatest common divisor of its coefficients): the MIP is infeasible\n",
                  nameOf(rows[0]).c_str(), model.row_lower_[static_cast<std::size_t>(rows[0])]);
        return;
    }
    constexpr std::size_t kNamesShown = 8;
    std::string names;
    for (std::size_t k = 0; k < rows.size() && k < kNamesShown; ++k) names += (k > 0 ? ", " : "") + nameOf(rows[k]);
    // With eleven rows the message lists eight names and ends with "and 3 more".
    if (rows.size() > kNamesShown) names += " and " + std::to_string(rows.size() - kNamesShown) + " more";
    hgLogUser(mipSolver.options->log_options, HgLogType::kInfo,
              "Equations %s combined cancel their continuous columns and leave an equation over integer columns "
              "with no integer point (its side is no multiple of the greatest common divisor of its "
              "coefficients): the MIP is infeasible\n",
              names.c_str());
}

// Stores the model's column matrix by rows. It has to run again whenever the matrix changes and
// before computeMaxAbsRowCoef or computeLocksAndRowData, which walk rowStart, rowIndex and
// rowValue.
void HgMipSolverData::buildRowMatrix() {
    const HgLp& model = *mipSolver.model;
    rowStart.clear();
    hgSparseTranspose(model.num_row_, model.num_col_, model.a_matrix_.start_, model.a_matrix_.index_,
                      model.a_matrix_.value_, rowStart, rowIndex, rowValue);
}

// The entries of row i lie from rowStart[i] up to but not including rowStart[i + 1]. A row without
// entries gets 0.
void HgMipSolverData::computeMaxAbsRowCoef() {
    const auto numRow = static_cast<std::size_t>(mipSolver.model->num_row_);
    maxAbsRowCoef.assign(numRow, 0.0);
    for (std::size_t i = 0; i < numRow; ++i)
        for (auto k = static_cast<std::size_t>(rowStart[i]); k < static_cast<std::size_t>(rowStart[i + 1]); ++k)
            maxAbsRowCoef[i] = std::max(std::fabs(rowValue[k]), maxAbsRowCoef[i]);
}

// The solver's start solution, mapped into the presolved space, becomes the
// incumbent vector and, when feasible and better, the incumbent.
void HgMipSolverData::takeStartSolution() {
    const HgLp& model = presolvedModel;
    const HgOptions& options = *mipSolver.options;
    const HgLogOptions& log_options = options.log_options;
    const HgLp& origModel = *mipSolver.origModel;
    // If the solver's solution does not have the original length, reducedPrimalSolution returns
    // zeros, so the vector still fits the presolved columns.
    incumbent = reducedPrimalSolution(postsolveStack, mipSolver.solution);
    const double sense = origModel.sense_ == ObjSense::kMaximize ? -1.0 : 1.0;
    // Brought into the sense and offset of upperBound. For a maximisation with objective 12 and a
    // presolved offset of -2 this is -12 + 2 = -10.
    const double objective = sense * mipSolver.solutionObjective - model.offset_;
    // Judged by the violations stored along with the solution on the original model; the mapped
    // point is not checked again.
    const bool feasible = mipSolver.boundViolation <= feasibilityTolerance &&
                          mipSolver.integralityViolation <= feasibilityTolerance &&
                          mipSolver.rowViolation <= feasibilityTolerance;
    if (numRestarts == 0)
        hgLogUser(log_options, HgLogType::kInfo, "\nMIP start solution is %s, objective value is %.12g\n",
                  feasible ? "feasible" : "infeasible", mipSolver.userObjective(mipSolver.solutionObjective));
    // The comparison is valid because runSetup has already taken the offset off the bounds. An
    // infeasible start still leaves its values in incumbent but moves no bound.
    if (feasible && objective < upperBound) {
        const double previous = upperBound;
        upperBound = objective;
        if (!mipSolver.submip && previous != upperBound)
            updatePrimalDualIntegral(lowerBound, lowerBound, previous, upperBound);
        const double candidate = computeNewUpperLimit(objective, 0.0, 0.0);
        saveReportMipSolution(candidate);
        // The cutoff may only tighten. It is computed with zero gaps, while optimalityBound allows
        // for the user's gaps; the node queue gets the latter as its limit.
        if (candidate < cutoffBound) {
            cutoffBound = candidate;
            optimalityBound = computeNewUpperLimit(objective, options.mip_abs_gap, options.mip_rel_gap);
            nodeQueue.setSuboptimalLimit(optimalityBound);
        }
    }
    HgCallback& callback = *mipSolver.callback;
    if (feasible && !mipSolver.submip && callback.user_callback &&
        callback.callbackActive(kCallbackMipFeasibleSolution)) {
        // Cleared before mip_solution is set, as in transformNewIntegerFeasibleSolution. The
        // solution goes out in the original columns.
        callback.clearHgCallbackOutput();
        callback.data_out.mip_solution = mipSolver.solution;
        setCallbackDataOut(mipSolver.solutionObjective);
        callback.callbackAction(kCallbackMipFeasibleSolution, "Feasible solution");
    }
}

// Per column its up and down locks; per row its largest |coefficient| and
// whether it is integral, an integral row's sides rounded inwards.
void HgMipSolverData::computeLocksAndRowData() {
    HgLp& model = presolvedModel;
    const auto numCol = static_cast<std::size_t>(model.num_col_);
    const auto numRow = static_cast<std::size_t>(model.num_row_);
    upLocks.assign(numCol, 0);
    downLocks.assign(numCol, 0);
    for (std::size_t j = 0; j < numCol; ++j) {
        for (auto k = static_cast<std::size_t>(model.a_matrix_.start_[j]);
             k < static_cast<std::size_t>(model.a_matrix_.start_[j + 1]); ++k) {
            const auto row = static_cast<std::size_t>(model.a_matrix_.index_[k]);
            const double value = model.a_matrix_.value_[k];
            // A lock counts the rows that moving the column in that direction could break. In -2x
            // + y >= 3 raising x lowers the row towards its side, so x gets an up lock and y a
            // down lock. The upper side works the other way round, so a row with both sides gives
            // each of its columns one lock in each direction.
            if (model.row_lower_[row] != -kHgInf) {
                if (value < 0)
                    ++upLocks[j];
                else
                    ++downLocks[j];
            }
            if (model.row_upper_[row] != kHgInf) {
                if (value < 0)
                    ++downLocks[j];
                else
                    ++upLocks[j];
            }
        }
    }

    maxAbsRowCoef.resize(numRow);
    // The flags start at 0 and are written once per row below.
    rowIntegral.assign(numRow, 0);
    const bool hasIntegrality = !model.integrality_.empty();
    for (std::size_t i = 0; i < numRow; ++i) {
        double maxAbs = 0.0;
        bool integral = true;
        for (auto k = static_cast<std::size_t>(rowStart[i]); k < static_cast<std::size_t>(rowStart[i + 1]); ++k) {
            const double value = rowValue[k];
            maxAbs = std::max(std::fabs(value), maxAbs);
            const auto col = static_cast<std::size_t>(rowIndex[k]);
            // Implied integer columns count as integral here, because just kContinuous rules a row
            // out. Each coefficient must also lie within zeroTolerance of an integer.
            if (integral && (!hasIntegrality || model.integrality_[col] == HgVarType::kContinuous ||
                             std::fabs(value - std::round(value)) > zeroTolerance))
                integral = false;
        }
        maxAbsRowCoef[i] = maxAbs;
        if (integral) {
            // An integral row takes integer values, so x + y >= 2.5 becomes x + y >= 3. The
            // tolerance guards against rounding noise: with 1e-6, a side of 3.0000000001 stays at
            // 3 instead of moving up to 4. runSetup computes the row activities after this, so
            // propagation works with the tightened sides.
            if (model.row_lower_[i] != -kHgInf)
                model.row_lower_[i] = std::ceil(model.row_lower_[i] - feasibilityTolerance);
            if (model.row_upper_[i] != kHgInf)
                model.row_upper_[i] = std::floor(model.row_upper_[i] + feasibilityTolerance);
        }
        rowIntegral[i] = integral ? 1 : 0;
    }
}

// The column lists by type, the tree size estimate and the counts of
// binaries and domain-fixed columns; false (infeasible) when a fixed integer
// column is fractional.
bool HgMipSolverData::classifyColumns(int& numBinary, int& numDomainFixed) {
    // The lists and treeSizeLog2 are added to, not reset, so runSetup empties them beforehand. On
    // false the model status is already set and the lists are incomplete.
    const HgLp& model = presolvedModel;
    const HgLogOptions& log_options = mipSolver.options->log_options;
    const bool hasIntegrality = !model.integrality_.empty();
    for (int col = 0; col < model.num_col_; ++col) {
        const auto j = static_cast<std::size_t>(col);
        // Fixing is judged by the domain's bounds, which propagation may have tightened beyond the
        // model's.
        const double lower = domain.colLower[col];
        const double upper = domain.colUpper[col];
        const HgVarType type = hasIntegrality ? model.integrality_[j] : HgVarType::kContinuous;
        if (type == HgVarType::kSemiContinuous || type == HgVarType::kSemiInteger) {
            hgLogUser(log_options, HgLogType::kError,
                      "Semicontinuous or semiinteger variables should have been reformulated away before "
                      "HgMipSolverData::runSetup() is called.");
            // The branches below have no meaning for these types, so an earlier step that left one
            // in the model is treated as a programming error.
            throw std::logic_error("Unexpected variable type");
        }
        // A fixed column enters none of the lists and is counted just for the log line.
        if (lower == upper) {
            ++numDomainFixed;
            if (type == HgVarType::kInteger && std::fabs(lower - std::round(lower)) > feasibilityTolerance) {
                mipSolver.modelStatus = HgModelStatus::kInfeasible;
                // An infinite lower bound together with a pruned weight of 1 marks the whole tree
                // as done.
                updateLowerBound(kHgInf);
                prunedTreeWeight = 1.0;
                return false;
            }
            continue;
        }
        switch (type) {
            case HgVarType::kContinuous: continuousCols.push_back(col); break;
            case HgVarType::kInteger: {
                integerCols.push_back(col);
                integralCols.push_back(col);
                // Estimates the number of integer values in the column's range, capped at 1024 so
                // that a wide or infinite range adds at most 10. For [0, 5] there are 6 values,
                // log2 is about 2.58 and the column adds 3; a binary adds 1.
                const double range = std::min(1024.0, model.col_upper_[j] + 1.0 - model.col_lower_[j]);
                treeSizeLog2 += static_cast<int>(std::ceil(std::log2(range)));
                if (model.col_lower_[j] == 0.0 && model.col_upper_[j] == 1.0) ++numBinary;
                break;
            }
            default:
                // Implied integers go into integralCols as well, but not into integerCols, and add
                // nothing to the tree size.
                impliedIntegerCols.push_back(col);
                integralCols.push_back(col);
                break;
        }
    }
    return true;
}

// Rebuilds what depends on the presolved model, at the start and after each restart. The limits
// are asked between the costly steps, and a stop returns at once with the later structures not yet
// set up, so the caller has to look at the status before it searches.
void HgMipSolverData::runSetup() {
    HgLp& model = presolvedModel;
    const HgLogOptions& log_options = mipSolver.options->log_options;

    lpRelaxation.setFirstSolveTimed(false);
    displayTime = 0;
    lastDisplayTime = -kHgInf;

    // The bounds come in with the offset included, and from here on they are those of the
    // presolved model without it. This must come before takeStartSolution, which compares with
    // upperBound.
    cutoffBound -= model.offset_;
    optimalityBound -= model.offset_;
    lowerBound -= model.offset_;
    upperBound -= model.offset_;
    if (knownPoint != nullptr) knownPoint->map(postsolveStack, model);

    // kHgInf is the mark of having no solution yet.
    if (mipSolver.solutionObjective != kHgInf) takeStartSolution();

    // With no columns left the empty point is the one candidate, and its objective is 0 because
    // the constant sits in the offset.
    if (model.num_col_ == 0) addIncumbent(std::vector<double>(), 0, kSolutionSourceEmptyMip);

    redcostFixing = HgRedcostFixing();
    pseudocost = HgPseudocost(mipSolver);
    nodeQueue.setNumCol(model.num_col_);
    nodeQueue.setSuboptimalLimit(optimalityBound);

    // classifyColumns appends to these lists, so a restart would otherwise keep columns of the old
    // model.
    continuousCols.clear();
    integerCols.clear();
    impliedIntegerCols.clear();
    integralCols.clear();
    rowMatrixBuilt = true;

    // Has to come before computeLocksAndRowData, which reads the rows.
    buildRowMatrix();

    computeLocksAndRowData();

    if (checkLimits()) return;
    // Gives the clique table the same check, so that its own work can ask whether to stop.
    cliqueTable.setLimitReached([this]() { return checkLimits(); });
    objectiveFunction.setupCliquePartition(domain, cliqueTable);
    if (checkLimits()) return;
    // The activities are computed before propagate, which derives bounds from them, and after the
    // integral rows' sides were rounded.
    domain.setupObjectivePropagation();
    domain.computeRowActivities();
    if (checkLimits()) return;
    domain.propagate();
    if (checkLimits()) return;
    // Propagation alone has proved that no point exists, so the whole tree counts as pruned.
    if (domain.infeasible) {
        mipSolver.modelStatus = HgModelStatus::kInfeasible;
        updateLowerBound(kHgInf);
        prunedTreeWeight = 1.0;
        return;
    }
    if (checkLimits()) return;
    // Tested after infeasibility, so a model without columns is called optimal just when
    // propagation found no contradiction in its rows.
    if (model.num_col_ == 0) {
        mipSolver.modelStatus = HgModelStatus::kOptimal;
        return;
    }
    // The loop needs the list of changed columns, so the list is cleared after it.
    for (const int col : domain.changedCols) implications.cleanupVarbounds(col);
    domain.clearChangedCols();

    lpRelaxation.getLpSolver().setOptionValue("presolve", "false");
    lpRelaxation.getLpSolver().setOptionValue("simplex_initial_condition_check", false);

    checkObjIntegrality();
    rootLpSolution.clear();
    firstLpSolution.clear();
    // classifyColumns adds to the estimate column by column.
    treeSizeLog2 = 0;

    int numBinary = 0;
    int numDomainFixed = 0;
    if (!classifyColumns(numBinary, numDomainFixed)) return;

    if (checkLimits()) return;
    // Runs once the model's rows and columns are final for this run, since it sizes firstRootBasis
    // by them.
    basisTransfer();

    // The reference count for percentageInactiveIntegers, taken before removeFixedIndices shortens
    // the list.
    numIntegerCols = static_cast<int>(integerCols.size());
    // The flag is switched off here but not on again, so it also stays off if a later restart
    // finds binaries.
    if (numBinary == 0) symmetryDetectionEnabled = false;
    numCliqueEntriesAfterPresolve = cliqueTable.getNumEntries();
    if (numRestarts == 0) numCliqueEntriesAfterFirstPresolve = numCliqueEntriesAfterPresolve;

    hgLogUser(log_options, HgLogType::kInfo,
              "%s %6d rows; %6d cols (%d binaries, %d integers, %d implied integers, %d continuous, %d domain "
              "fixed); %7d nonzeros cells;\n",
              numRestarts == 0 ? "Input MIP model :" : "After restart   : MIP model has", model.num_row_,
              model.num_col_, numBinary, numIntegerCols - numBinary, static_cast<int>(impliedIntegerCols.size()),
              static_cast<int>(continuousCols.size()), numDomainFixed, model.a_matrix_.numNz());

    if (checkLimits()) return;
    primalHeuristics.setupIntCols();

    // While a finite cutoff exists, the mark that the analytic center was computed survives a
    // restart, although the center itself is cleared below.
    if (cutoffBound == kHgInf) analyticCenterComputed = false;
    analyticCenterStatus = HgModelStatus::kNotset;
    analyticCenter.clear();
    symmetries.clear();
}

// Sets up just what propagation on the current model needs, without the limits, cliques and column
// lists of runSetup. The rows come first because the coefficient maxima are read from them, and
// the domain is replaced before its activities are computed.
void HgMipSolverData::setupDomainPropagation() {
    buildRowMatrix();
    pseudocost = HgPseudocost(mipSolver);
    computeMaxAbsRowCoef();
    domain = HgDomain(mipSolver);
    domain.computeRowActivities();
}

}  // namespace linh

// HgLpRelaxation: one solve of the LP (run) and the re-solve of the search
// (resolveLp) with the fractional integer columns, the rounded incumbent and
// the primal repair.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "solvers/linh/lp/HgModelStatus.h"
#include "solvers/linh/mip/clique/HgCliqueTable.h"
#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/mip/lprelax/HgLpRelaxation.h"
#include "solvers/linh/mip/lprelax/HgLpRelaxationData.h"
#include "solvers/linh/mip/symmetry/HgSymmetry.h"
#include "solvers/linh/util/HgCDouble.h"
#include "solvers/linh/util/HgHashTable.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgOptionAccess.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh {

using lprelax::data;
using lprelax::model;
using lprelax::options;

// Solves the LP relaxation and turns the outcome into data for the branching search. resolveLp
// drives it: it flushes a domain's bound changes into the LP, calls run, gathers the fractional
// integer columns and solves again while that gathering leaves bound changes in the domain. run
// maps the solver's model status to a Status and retries a failed solve once; on an iteration
// limit it may hand over to runIpmStart, which calls run back with retries off. The rounding and
// repair steps read the solution still held in lpSolver, so they must follow the solve directly.
HgLpRelaxation::Status HgLpRelaxation::run(bool resolve_on_error) {
    const HgOptions& mipOptions = options(mipsolver);
    HgMipSolverData& mipdata = data(mipsolver);
    const HgLogOptions& logOptions = mipOptions.log_options;
    const double feastol = mipdata.feasibilityTolerance;

    // The LP gets the MIP's remaining time on its own accumulating clock.
    const double mipTime = mipsolver.timer.read(HgTimer::kRunClock);
    // getRunTime grows over the solves, so the limit is the time already used plus what the MIP
    // has left. With 40 s on the LP clock, a MIP limit of 100 and 70 s spent, it becomes 70, which
    // leaves this solve 30 s.
    lpSolver.setOptionValue("time_limit", std::max(0.0, lpSolver.getRunTime() + mipOptions.time_limit - mipTime));

    const bool withBasis = lpSolver.getBasis().valid;
    const bool timeFirstSolve = mipsolver.analysis.analyseMipTime && !mipsolver.submip && !firstSolveTimed;
    if (timeFirstSolve)
        hgLogDev(logOptions, HgLogType::kInfo, "MIP-Timing: %11.2g - start first LP solve (with%s basis)\n",
                 mipsolver.timer.read(HgTimer::kRunClock), withBasis ? "" : "out");

    std::string savedSolver;
    lpSolver.getStringOptionValues("solver", &savedSolver);
    const bool ipmChosen = !withBasis && useIpm(mipOptions.mip_lp_solver);
    lpSolver.setOptionValue("solver", ipmChosen ? kIptString : "simplex");
    HgStatus callStatus = lpSolver.optimizeLp();
    // Cleared only when the interior point delivers the result; a simplex solve, the fallback
    // included, has an iteration count to read below.
    bool countIterations = true;
    if (ipmChosen) {
        if (callStatus != HgStatus::kError) {
            countIterations = false;
        } else {
            hgLogDev(logOptions, HgLogType::kInfo, "HgLpRelaxation::run VoDO has failed : status = %s Try IPM2\n",
                     lpSolver.modelStatusToString(lpSolver.getModelStatus()).c_str());
            lpSolver.setOptionValue("solver", "simplex");
            callStatus = lpSolver.optimizeLp();
        }
    }
    // The choice above holds for this solve alone, so the previous solver option is restored
    // before any return.
    lpSolver.setOptionValue("solver", savedSolver);

    std::string presolveValue;
    lpSolver.getStringOptionValues("presolve", &presolveValue);
    lprelax::addCallTimes(mipsolver, lpSolver, withBasis, presolveValue != "false");
    if (mipsolver.analysis.analyseMipTime && !mipsolver.submip && !firstSolveTimed)
        hgLogDev(logOptions, HgLogType::kInfo, "MIP-Timing: %11.2g - finish first LP solve\n",
                 mipsolver.timer.read(HgTimer::kRunClock));
    firstSolveTimed = true;

    int64_t iterations = -1;
    if (countIterations) {
        iterations = std::max(0, lpSolver.getInfo().simplex_iteration_count);
        lpIterationCount += iterations;
    }

    if (callStatus == HgStatus::kError) {
        lpSolver.clearSolver();
        // The retry passes false, so a second error falls through to the basis recovery below
        // instead of recursing again.
        if (resolve_on_error) {
            // One retry with the dual simplex after presolve.
            lpSolver.setOptionValue("simplex_strategy", 1);
            lpSolver.setOptionValue("presolve", "true");
            const Status retried = run(false);
            lpSolver.setOptionValue("presolve", "false");
            return retried;
        }
        if (storedBasis) {
            lpSolver.setBasis(*storedBasis, "HgLpRelaxation::recoverBasis");
            basisSaved = true;
        }
        return Status::kError;
    }

    // The mean is updated in place: at 100 over four solves, a fifth with 150 iterations gives 100
    // + 50 / 5 = 110. The counter is raised first because it is the divisor.
    const auto countSolve = [&]() {
        ++countedSolves;
        if (iterations >= 0)
            averageSolveIterations +=
                (static_cast<double>(iterations) - averageSolveIterations) / static_cast<double>(countedSolves);
    };
    const HgInfo& info = lpSolver.getInfo();
    // The status comes from the measured infeasibilities, not from the solver's verdict: a
    // kOptimal model that misses feastol on the primal side alone is returned as
    // kDualFeasibleOnly. The flag decides the case where both sides miss, an error after kUnknown
    // and kNeitherFeasible after kOptimal.
    const auto solvedStatus = [&](bool neitherIsError) {
        const bool primalFeasible = info.max_primal_infeasibility <= feastol;
        const bool dualFeasible = info.max_dual_infeasibility <= feastol;
        if (primalFeasible && dualFeasible) return Status::kOptimal;
        if (primalFeasible) return Status::kPrimalFeasibleOnly;
        if (dualFeasible) return Status::kDualFeasibleOnly;
        return neitherIsError ? Status::kError : Status::kNeitherFeasible;
    };

    const HgModelStatus modelStatus = lpSolver.getModelStatus();
    switch (modelStatus) {
        case HgModelStatus::kOptimal: countSolve(); return solvedStatus(false);
        case HgModelStatus::kUnknown:
            if (info.basis_validity == kBasisValidityInvalid) return Status::kError;
            countSolve();
            return solvedStatus(true);
        case HgModelStatus::kInfeasible:
            countSolve();
            storeDualInfProof();
            return Status::kInfeasible;
        case HgModelStatus::kUnbounded:
            if (info.basis_validity == kBasisValidityInvalid)
                hgLogUser(logOptions, HgLogType::kWarning,
                          "HgLpRelaxation::run LP is unbounded with no basis, but not returning Status::kError\n");
            if (info.primal_solution_status == kSolutionStatusFeasible)
                mipdata.trySolution(lpSolver.getSolution().col_value, kSolutionSourceUnbounded);
            return Status::kUnbounded;
        // resolveLp treats an LP stopped at the objective bound like an infeasible one; only the
        // stored proof differs.
        case HgModelStatus::kObjectiveBound:
            countSolve();
            storeDualUBProof();
            return Status::kInfeasible;
        case HgModelStatus::kTimeLimit: return Status::kError;
        case HgModelStatus::kIterationLimit:
            // resolve_on_error is false when runIpmStart calls back, so a second iteration limit
            // ends as an error and the two methods cannot call each other endlessly.
            if (resolve_on_error && !mipsolver.submip) return runIpmStart();
            return Status::kError;
        default:
            hgLogUser(logOptions, HgLogType::kWarning, "LP solved to unexpected status: %s. MIP solver <%s>",
                      lpSolver.modelStatusToString(modelStatus).c_str(), mipsolver.solverName.c_str());
            return Status::kError;
    }
}

// Works on a separate solver instance, so lpSolver keeps its own options and takes over nothing
// but a valid basis. With that basis in place, the following run starts the simplex from it.
HgLpRelaxation::Status HgLpRelaxation::runIpmStart() {
    const HgOptions& mipOptions = options(mipsolver);
    {
        // The interior point, capped at the simplex iterations the failed solve spent, seeds a new basis.
        linh_solver ipm;
        ipm.setOptionValue("output_flag", false);
        ipm.setOptionValue("presolve", mipOptions.mip_root_presolve_only ? "false" : "auto");
        ipm.setOptionValue("solver", kIptString);
        ipm.setOptionValue("ipm_iteration_limit", 200);
        ipm.passModel(HgLp(lpSolver.getLp()));
        ipm.setOptionValue("simplex_iteration_limit", lpSolver.getInfo().simplex_iteration_count);
        ipm.copy_callback_data(*mipsolver.callback);
        ipm.optimizeLp();
        lprelax::addCallTimes(mipsolver, ipm, false, !mipOptions.mip_root_presolve_only);
        if (ipm.getBasis().valid) lpSolver.setBasis(ipm.getBasis(), "HgLpRelaxation::run IPM basis");
    }
    return run(false);
}

// Fills fractionalIntegers with one entry per branching candidate. Returns false when a bound
// change makes the domain infeasible, and true with the list still empty when the domain holds
// changes, so that resolveLp solves again. brokenAtFixed reports a point that breaks a row at its
// integers while no column is left to branch on.
bool HgLpRelaxation::collectFractionalIntegers(HgDomain* domain, bool& roundable, bool& brokenAtFixed) {
    brokenAtFixed = false;
    HgMipSolverData& mipdata = data(mipsolver);
    const HgCliqueTable& cliqueTable = mipdata.cliqueTable;
    const auto& colSubstitution = cliqueTable.getColSubstitution();
    const double feastol = mipdata.feasibilityTolerance;
    const HgLp& lp = lpSolver.getLp();
    const HgSolution& sol = lpSolver.getSolution();
    const HgBasis& basis = lpSolver.getBasis();
    const HgDomain& globaldom = mipdata.domain;
    const int numModelRows = getNumModelRows();

    // Summed values and counts per column, sized from the largest count seen so that it rarely grows.
    const int expected = std::max(128, 8 * maxFractionalCount / 7);
    // Rounded up to a power of two: a largest count of 700 gives 800 expected entries and a
    // capacity of 1024.
    uint64_t capacity = 1;
    while (capacity < static_cast<uint64_t>(expected)) capacity <<= 1;
    HgHashTable<int, std::pair<double, int>> fracTable(capacity);
    roundable = true;

    for (int j : mipdata.integralCols) {
        const size_t jj = static_cast<size_t>(j);
        const double rawValue = sol.col_value[jj];
        // Clamping first makes a column beyond its bound count as sitting on it: 1.2 with upper
        // bound 1 is taken as 1 and is not fractional.
        const double value = std::max(std::min(rawValue, lp.col_upper_[jj]), lp.col_lower_[jj]);
        if (std::abs(value - lprelax::roundHalfAway(value)) > feastol) {
            int col = j;
            double x = value;
            if (roundable) roundable = mipdata.upLocks[jj] == 0 || mipdata.downLocks[jj] == 0;
            int k = j;
            // Follows the substitution chain to the column that stands for j, so that linked
            // columns gather on one candidate. Entries hold the index plus one, with 0 for no
            // substitution.
            while (colSubstitution[static_cast<size_t>(k)] != 0) {
                const HgCliqueTable::Substitution& subst =
                    cliqueTable.getSubstitutions()[static_cast<size_t>(colSubstitution[static_cast<size_t>(k)] - 1)];
                const int r = static_cast<int>(subst.replacement.col);
                const bool positive = subst.replacement.val != 0;
                // The value r takes when k has x: for a complemented replacement, 0.3 on k means
                // 0.7 on r.
                const double y = positive ? x : 1.0 - x;
                const size_t rr = static_cast<size_t>(r);
                if (lp.col_lower_[rr] != lp.col_upper_[rr]) {
                    if (domain == nullptr) {
                        col = r;
                        x = y;
                        k = r;
                        continue;
                    }
                } else {
                    if (domain == nullptr) break;
                    // The substituting column is fixed in the LP: so is the substituted one.
                    const double fixval = positive ? lp.col_lower_[rr] : 1.0 - lp.col_lower_[rr];
                    // A bound is changed only where it tightens, so a column already fixed in the
                    // domain adds nothing that would cause another solve. With r complemented and
                    // fixed at 1, k is fixed at 0. The upper bound is compared after the
                    // propagation, which may have moved it already.
                    if (fixval > domain->colLower[k]) {
                        domain->changeBound(HgBoundType::kLower, k, fixval, HgDomain::Reason::unspecified());
                        if (domain->infeasible) return false;
                        domain->propagate();
                    }
                    if (domain->infeasible) return false;
                    if (fixval < domain->colUpper[k]) {
                        domain->changeBound(HgBoundType::kUpper, k, fixval, HgDomain::Reason::unspecified());
                        if (domain->infeasible) return false;
                    }
                }
                // Reached only with a domain, as both paths without one have left by now. If the
                // value does not fit the domain's bounds of r, the fraction stays on the column
                // reached so far.
                if (y < domain->colLower[r] - feastol || y > domain->colUpper[r] + feastol) break;
                col = r;
                x = y;
                k = r;
            }
            if (mapToOrbitopeBranching && !mipdata.symmetries.orbitopeOfColumn.empty()) {
                // A column of an orbitope with packing rows is branched through the orbitope's choice.
                const int* orbitope = mipdata.symmetries.orbitopeOfColumn.find(col);
                if (orbitope != nullptr) {
                    const HgOrbitopeMatrix& matrix =
                        mipdata.symmetries.orbitopeMatrices[static_cast<size_t>(*orbitope)];
                    if (matrix.numPackingRows != 0) col = matrix.getBranchingColumn(lp.col_lower_, lp.col_upper_, col);
                }
            }
            // Several columns can end on the same candidate, so values are summed and counted here
            // and averaged at the end: 0.4 and 0.6 give 0.5.
            std::pair<double, int>& entry = fracTable[col];
            entry.first += x;
            entry.second += 1;
        } else if (basis.col_status.size() > jj && lp.a_matrix_.isColwise() &&
                   basis.col_status[jj] != HgBasisStatus::kBasic &&
                   std::min(rawValue - globaldom.colLower[j], globaldom.colUpper[j] - rawValue) > feastol) {
            // j sits at a local bound: the cut rows binding at it are in use.
            const HgSparseMatrix& a = lp.a_matrix_;
            for (int p = a.start_[jj]; p < a.start_[jj + 1]; ++p) {
                const int row = a.index_[static_cast<size_t>(p)];
                // Rows below numModelRows belong to the model; only the cuts behind them get their
                // age reset here.
                if (row < numModelRows) continue;
                LpRow& lprow = lpRows[static_cast<size_t>(row)];
                if (lprow.age != 0 &&
                    sol.row_value[static_cast<size_t>(row)] >= lp.row_upper_[static_cast<size_t>(row)] - feastol)
                    lprow.age = 0;
            }
        }
    }
    // Bounds that went into the domain call for another solve first.
    if (domain != nullptr && !domain->changedCols.empty()) return true;
    // A point integral within the tolerance is a solution only when the
    // rows hold at its integers: a column whose rounding breaks a row is
    // branched on like a fractional one.
    // A column the LP fixes is no candidate: branching on it changes no
    // bound. Its value still sits off its bound by up to the LP's tolerance,
    // which a big M turns into a broken row: such a point is no solution of
    // the node, and the node's LP is not primal feasible at its integers.
    if (fracTable.empty()) {
        std::vector<int> breaking;
        mipdata.integerColumnsBreakingRows(sol.col_value, breaking);
        for (const int col : breaking) {
            const size_t cc = static_cast<size_t>(col);
            if (lp.col_lower_[cc] == lp.col_upper_[cc])
                brokenAtFixed = true;
            else
                fracTable[col] = {sol.col_value[cc], 1};
        }
        std::vector<double> rounded;
        // Covers the case where no single column is named: the point with all its integer columns
        // rounded together may still break a row, and then there is nothing to branch on.
        if (breaking.empty() && mipdata.roundIntegerColumns(sol.col_value, rounded) &&
            !mipdata.solutionRowFeasible(rounded))
            brokenAtFixed = true;
        // One free candidate is enough to go on by branching, so the point keeps its status.
        if (!fracTable.empty()) brokenAtFixed = false;
    }
    maxFractionalCount = std::max(maxFractionalCount, static_cast<int>(fracTable.size()));
    fractionalIntegers.reserve(fracTable.size());
    fracTable.for_each([&](int col, const std::pair<double, int>& entry) {
        fractionalIntegers.emplace_back(col, entry.first / entry.second);
    });
    return true;
}

void HgLpRelaxation::offerRoundedPoint() {
    HgMipSolverData& mipdata = data(mipsolver);
    const HgLp& mipModel = model(mipsolver);
    const std::vector<double>& cost = mipModel.col_cost_;
    const HgLp& lp = lpSolver.getLp();
    const double feastol = mipdata.feasibilityTolerance;
    // Every fractional column rounds towards a side without locks.
    std::vector<double> roundsol = lpSolver.getSolution().col_value;
    for (const auto& [col, x] : fractionalIntegers) {
        const size_t cc = static_cast<size_t>(col);
        // Up is taken when it has no locks and either lowers the cost or is the only side without
        // locks. With x = 2.3 and no locks at all, cost -1 gives 3 and cost 1 gives 2. With a
        // tolerance of 1e-6, subtracting it keeps 3.0000001 at 3 instead of 4. Each direction is
        // capped at the bound on its side.
        if (mipdata.upLocks[cc] == 0 && (cost[cc] < 0 || mipdata.downLocks[cc] != 0))
            roundsol[cc] = std::min(std::ceil(x - feastol), std::floor(lp.col_upper_[cc] + feastol));
        else
            roundsol[cc] = std::max(std::floor(x + feastol), std::ceil(lp.col_lower_[cc] - feastol));
    }
    const auto& substitutions = mipdata.cliqueTable.getSubstitutions();
    // Substituted columns are recomputed from their replacements. Walking backwards means that a
    // replacement which a later entry replaces in turn already has its final value when it is
    // read.
    for (auto it = substitutions.rbegin(); it != substitutions.rend(); ++it) {
        const double replacementValue = roundsol[static_cast<size_t>(it->replacement.col)];
        roundsol[static_cast<size_t>(it->column)] =
            it->replacement.val != 0 ? replacementValue : 1.0 - replacementValue;
    }
    HgCDouble roundObjective = 0.0;
    for (int col = 0; col < mipModel.num_col_; ++col)
        roundObjective += cost[static_cast<size_t>(col)] * roundsol[static_cast<size_t>(col)];
    mipdata.addIncumbent(roundsol, roundObjective.value(), kSolutionSourceSolveLp, true, false);
}

// Tries to turn a point that is not primal feasible into a MIP solution. If checkSolution rejects
// the result, the LP solution and the status stay as they were.
void HgLpRelaxation::repairPrimalSolution() {
    const HgLp& mipModel = model(mipsolver);
    const HgLp& lp = lpSolver.getLp();
    // The point pushed into its bounds and rounded on the integer columns.
    std::vector<double> repaired = lpSolver.getSolution().col_value;
    for (int col = 0; col < mipModel.num_col_; ++col) {
        const size_t cc = static_cast<size_t>(col);
        if (repaired[cc] < lp.col_lower_[cc])
            repaired[cc] = lp.col_lower_[cc];
        else if (repaired[cc] > lp.col_upper_[cc])
            repaired[cc] = lp.col_upper_[cc];
        else if (mipModel.integrality_[cc] != HgVarType::kContinuous)
            repaired[cc] = lprelax::roundHalfAway(repaired[cc]);
    }
    if (!data(mipsolver).checkSolution(repaired)) return;
    lpSolver.getSolutionMutable().col_value = std::move(repaired);
    // The repair changes only the primal side: kDualFeasibleOnly becomes kOptimal, and
    // kNeitherFeasible, the other status sent here, becomes kPrimalFeasibleOnly.
    status = status == Status::kDualFeasibleOnly ? Status::kOptimal : Status::kPrimalFeasibleOnly;
}

// Each pass flushes, solves and collects anew, and repeats only when collecting left bound changes
// in the domain. A null domain gives a single pass over the LP as it stands. On infeasibility
// objective is kHgInf and fractionalIntegers is empty; for a status that scaledOptimal rejects,
// objective keeps its earlier value.
HgLpRelaxation::Status HgLpRelaxation::resolveLp(HgDomain* domain) {
    const HgLp& mipModel = model(mipsolver);
    for (;;) {
        fractionalIntegers.clear();
        if (domain != nullptr) flushDomain(*domain, false);
        status = run(true);
        if (status == Status::kInfeasible) {
            objective = kHgInf;
            return status;
        }
        if (!scaledOptimal(status)) return status;

        bool roundable = true;
        bool brokenAtFixed = false;
        if (!collectFractionalIntegers(domain, roundable, brokenAtFixed)) {
            objective = kHgInf;
            status = Status::kInfeasible;
            return status;
        }
        if (domain != nullptr && !domain->changedCols.empty()) continue;
        // brokenAtFixed implies that there are no fractional candidates, so an optimal point
        // downgraded here goes on to repairPrimalSolution below.
        if (brokenAtFixed) status = status == Status::kOptimal ? Status::kDualFeasibleOnly : Status::kNeitherFeasible;

        if (roundable && !fractionalIntegers.empty()) offerRoundedPoint();
        const std::vector<double>& x = lpSolver.getSolution().col_value;
        // Summed before the repair, which replaces the values that x refers to.
        HgCDouble lpObjective = 0.0;
        for (int col = 0; col < mipModel.num_col_; ++col)
            lpObjective += mipModel.col_cost_[static_cast<size_t>(col)] * x[static_cast<size_t>(col)];
        // Unscaled primal infeasibilities: the objective stays that of the LP solution.
        if (fractionalIntegers.empty() && (status == Status::kDualFeasibleOnly || status == Status::kNeitherFeasible))
            repairPrimalSolution();
        objective = lpObjective.value();
        return status;
    }
}

}  // namespace linh

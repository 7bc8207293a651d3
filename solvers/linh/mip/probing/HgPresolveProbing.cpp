// Probing in MIP presolve: binary columns are tentatively fixed to 0 and to 1
// through the MIP solver's implication store and domain propagation, and what
// this finds becomes presolve reductions: tightened and fixed columns,
// substitutions of one binary column by another, rows extended by clique
// literals and, through lifting, rows removed or strengthened. The work of a
// pass is bounded by contingents that successful probes enlarge.
#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "solvers/linh/mip/clique/HgCliqueTable.h"
#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/mip/implications/HgImplications.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/HgPresolveMip.h"
#include "solvers/linh/presolve/HgPresolve.h"
#include "solvers/linh/presolve/HgPresolveRuleUtils.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgRandom.h"

namespace linh::presolve {

namespace {

// A probing candidate: (-score, -secondary score, random draw, column).
using ProbingCandidate = std::tuple<int64_t, int, unsigned, int>;

// The binary columns of the domain, best first: higher score, more
// implications, then the random draw; counts the live and the continuous
// columns on the way.
std::vector<ProbingCandidate> rankBinaries(HgPresolve& presolve, const HgIntVector<uint8_t>& colDeleted,
                                           const HgDomain& domain, HgRandom& random, int& numLiveCols,
                                           int& numContinuous) {
    std::vector<ProbingCandidate> candidates;
    // Both counters are added to, never reset, so the caller passes zeros. They count columns
    // before the bounds test below; a live integer column that is not a candidate still enters
    // numLiveCols.
    for (int col = 0; col < colDeleted.ssize(); ++col) {
        if (colDeleted[col]) continue;
        ++numLiveCols;
        if (presolve.integrality(col) == HgVarType::kContinuous) {
            ++numContinuous;
            continue;
        }
        // A binary that propagation has already fixed fails this test, as does an integer column
        // with other bounds.
        if (domain.colLower[col] != 0.0 || domain.colUpper[col] != 1.0) continue;
        const auto [score, secondary] = HgPresolveMip::instance().computeProbingScore(presolve, col);
        // Scores are negated so that an ascending sort puts the best column first. The column
        // index comes last in the tuple, so no two candidates compare equal and the order depends
        // only on the scores and the draws.
        candidates.emplace_back(-score, -secondary, random.drawUniform(0x80000000u, 31), col);
    }
    std::sort(candidates.begin(), candidates.end());
    return candidates;
}

// The progress line of a long probing pass, at most one every 5 s, rate in
// seconds per column.
void logProbingProgress(const HgLogOptions& logOptions, int considered, int numCandidates, int probed, double now,
                        double loopStart, double& lastMessageTime, int& lastMessageCount) {
    // The count test keeps probed above lastMessageCount, so the divisor below is at least 1; the
    // starting value -1 gives 2 for the first probe.
    if (probed - 1 < lastMessageCount || now - lastMessageTime <= 5.0) return;
    // The slower of two averages is used, over the whole loop and since the last message. With 100
    // probes in 20 s, but the last 10 of them in 6 s, the rates are 0.2 and 0.6, so 0.6 is taken;
    // with 200 candidates the expected finish is 0.6 * 100 + 20 = 80 s.
    const double rate = std::max((now - loopStart) / probed, (now - lastMessageTime) / (probed - lastMessageCount));
    lastMessageTime = now;
    lastMessageCount = probed;
    const std::string rateText = " (rate " + hgTimeToString(rate * 1000) + "/ms";
    const std::string finishText =
        " => expected probing finish time " + hgTimeSecondToString(rate * (numCandidates - probed) + now) + ")";
    hgLogUser(logOptions, HgLogType::kInfo, "   Considered %d / %d binaries; %d probed %s%s", considered, numCandidates,
              probed, rateText.c_str(), finishText.c_str());
}

// Has each probe report the rows it made redundant as lifting candidates.
template <typename Candidates>
void collectLiftingOpportunities(Candidates& candidates, HgImplications& implications, int64_t& count) {
    // The callback holds references to the caller's container and counter, so it must be reset
    // before either goes out of scope. The key (col, val) lets liftingForProbing look up the
    // opposite value (col, 1 - val) in the same row. The count rises with each report, whether or
    // not the key is new.
    implications.probeCallback = [&candidates, &count](int row, int col, int val, double delta) {
        candidates[row].insert(std::make_pair(col, val), delta);
        ++count;
    };
}

}  // namespace

// The product favours columns with implications for both values: 100 and 80 give 8000, capped at
// 5000, and one earlier probe halves that to 2500. With 300 and 0 the score is 0, and only the
// secondary score, capped at 100, ranks the column. Dividing by the probe count lets columns not
// probed yet move ahead in later passes.
std::pair<int64_t, int> HgPresolveMip::computeProbingScore(HgPresolve& presolve, int col) const {
    const HgCliqueTable& cliqueTable = presolve.mipsolver->mipData->cliqueTable;
    const int64_t up = cliqueTable.getNumImplications(col, true);
    const int64_t down = cliqueTable.getNumImplications(col, false);
    const int64_t score = std::min<int64_t>(up * down, 5000) / (presolve.probeCount[col] + 1);
    const int secondary = static_cast<int>(std::min<int64_t>(up + down, 100));
    return {score, secondary};
}

// Brings the store, the domain and the clique table into step before probing or enumeration.
// firstCall is an output that the caller must hand on to finaliseProbing, which uses it to decide
// whether cliques still have to be extracted. A result other than kOk means the caller must not go
// on.
HgPresolveMip::Result HgPresolveMip::prepareProbing(HgPresolve& presolve, HgPostsolveStack& postsolve,
                                                    bool& firstCall) const {
    HgMipSolverData& mipdata = *presolve.mipsolver->mipData;
    if (presolve.compactionEnabled) {
        presolve.shrinkProblem(postsolve);
        HgSparseMatrix& matrix = presolve.model->a_matrix_;
        // The compacted store is written back to the model by columns, and the store is then
        // rebuilt from that matrix. If the rebuild reports failure, the flag goes off and this
        // block is skipped for as long as it stays off.
        presolve.toCSC(matrix.value_, matrix.index_, matrix.start_);
        matrix.format_ = MatrixFormat::kColwise;
        if (!presolve.okFromCSC(matrix.value_, matrix.index_, matrix.start_)) presolve.compactionEnabled = false;
    }
    // With 50,000 live nonzeros the cap is 2,500,000 entries. runProbing compares the table's size
    // with this cap before the pass and again before each probe.
    mipdata.cliqueTable.setMaxEntries(2000000 + 10 * presolve.liveNonzeros());

    // Implied bounds of moderate magnitude become column bounds.
    const double hugeBound = presolve.primalFeasTol / 1e-14;
    for (int col = 0; col < presolve.model->num_col_; ++col) {
        if (presolve.colDeleted[col]) continue;
        // With a feasibility tolerance of 1e-6 the limit is 1e-6 / 1e-14 = 1e8. Larger implied
        // bounds, infinite ones included, are not copied, and neither are those that do not
        // tighten the column.
        if (presolve.implColLower[col] > presolve.colLower(col) && std::abs(presolve.implColLower[col]) <= hugeBound)
            HPRESOLVE_CHECKED_CALL(presolve.changeColLower(col, presolve.implColLower[col]));
        if (presolve.implColUpper[col] < presolve.colUpper(col) && std::abs(presolve.implColUpper[col]) <= hugeBound)
            HPRESOLVE_CHECKED_CALL(presolve.changeColUpper(col, presolve.implColUpper[col]));
    }

    mipdata.setupDomainPropagation();
    HgDomain& domain = mipdata.domain;
    // Read before the flag is set below, so it is true only for the call that does the first
    // extraction.
    firstCall = !mipdata.cliquesExtracted;
    // Propagation reports a conflict through domain.infeasible, not through a return value, so the
    // flag is tested after each step that can tighten the domain.
    domain.propagate();
    if (domain.infeasible) return Result::kPrimalInfeasible;
    if (firstCall) {
        mipdata.cliquesExtracted = true;
        mipdata.cliqueTable.extractCliques(*presolve.mipsolver, true);
        if (domain.infeasible) return Result::kPrimalInfeasible;
        if (mipdata.cutoffBound < kHgInf) {
            const double cutoff = mipdata.cutoffBound;
            // The objective cliques are extracted against a cutoff without the model's constant
            // term: a cutoff of 12 with offset 2 is seen as 10.
            mipdata.cutoffBound -= presolve.model->offset_;
            mipdata.cliqueTable.extractObjCliques(*presolve.mipsolver);
            // Restored before the infeasibility test, so that the early return also leaves the
            // cutoff as it was.
            mipdata.cutoffBound = cutoff;
            if (domain.infeasible) return Result::kPrimalInfeasible;
        }
        // Extraction may have fixed columns, and their consequences are propagated before the
        // table is cleaned up.
        domain.propagate();
        if (domain.infeasible) return Result::kPrimalInfeasible;
    }
    mipdata.cliqueTable.cleanupFixed(domain);
    return domain.infeasible ? Result::kPrimalInfeasible : Result::kOk;
}

// Takes the substitutions found by the implication store first, then those of the clique table. A
// pair is skipped once either of its columns is deleted, so if x3 has been replaced by x1, a later
// entry replacing x3 by x5 does nothing. numSubstituted is added to, not reset.
HgPresolveMip::Result HgPresolveMip::applyConflictGraphSubstitutions(HgPresolve& presolve, HgPostsolveStack& postsolve,
                                                                     int& numSubstituted) const {
    HgMipSolverData& mipdata = *presolve.mipsolver->mipData;
    // x_s = offset + scale * x_k, recorded as the equation x_s - scale * x_k = offset.
    auto apply = [&](int s, int k, double scale, double offset) -> Result {
        ++numSubstituted;
        // The record reads the bounds of s, so it must be made before the column is marked deleted
        // and substituted out. The equation belongs to no row of the model, hence the row index -1
        // and the empty slice.
        postsolve.doubletonEquation(-1, s, k, 1.0, -scale, offset, presolve.colLower(s), presolve.colUpper(s), 0.0,
                                    false, false, HgPostsolveStack::RowType::kEquality, HgMatrixSlice<HgEmptySlice>());
        presolve.markColDeleted(s);
        presolve.substitute(s, k, offset, scale);
        return presolve.checkLimits(postsolve);
    };

    auto& probingSubstitutions = mipdata.implications.probingSubstitutions;
    for (const HgSubstitution& subst : probingSubstitutions) {
        if (presolve.colDeleted[subst.substCol] || presolve.colDeleted[subst.keptCol]) continue;
        HPRESOLVE_CHECKED_CALL(apply(subst.substCol, subst.keptCol, subst.scale, subst.offset));
    }
    // Emptied once applied, since runProbing counts the length of this list as deletions and would
    // otherwise count these again in the next pass.
    probingSubstitutions.clear();

    // The clique table keeps its substitution list (its columns index it);
    // the substituted columns are deleted here, so a later call skips them.
    for (const HgCliqueTable::Substitution& subst : mipdata.cliqueTable.getSubstitutions()) {
        const int s = subst.column;
        const int k = subst.replacement.col;
        if (presolve.colDeleted[s] || presolve.colDeleted[k]) continue;
        // A replacement literal with value 1 means x_s = x_k, so scale 1 and offset 0. Value 0
        // means x_s = 1 - x_k, so scale -1 and offset 1, which apply records as x_s + x_k = 1.
        const bool positive = subst.replacement.val == 1;
        HPRESOLVE_CHECKED_CALL(apply(s, k, positive ? 1.0 : -1.0, positive ? 0.0 : 1.0));
    }
    return Result::kOk;
}

// Moves what the domain and the clique table have learnt into the presolve store; runProbing and
// enumerateSolutions both end with it. The order matters: cliques are merged first because merging
// yields the row removals and extensions, and substitutions come last so that they see which
// columns the bound transfer has deleted. The four counters are added to, so callers start them at
// 0.
HgPresolveMip::Result HgPresolveMip::finaliseProbing(HgPresolve& presolve, HgPostsolveStack& postsolve, bool firstCall,
                                                     int& numFixed, int& numBoundChanges, int& numSubstituted,
                                                     int& numCliqueEntries) const {
    HgMipSolverData& mipdata = *presolve.mipsolver->mipData;
    HgDomain& domain = mipdata.domain;
    HgCliqueTable& cliqueTable = mipdata.cliqueTable;

    cliqueTable.cleanupFixed(domain);
    // On the first call prepareProbing has already extracted the cliques.
    if (!firstCall) cliqueTable.extractCliques(*presolve.mipsolver, false);
    cliqueTable.runCliqueMerging(domain);
    // Cleaning up, extracting and merging cliques can fix columns, so a conflict may first show
    // here.
    if (domain.infeasible) return Result::kPrimalInfeasible;

    // Rows that the merged cliques made redundant.
    for (const int row : cliqueTable.getRemovedOrigins())
        if (row >= 0 && row < presolve.model->num_row_ && !presolve.rowDeleted[row]) presolve.removeRow(row);
    // The list is used up here; left in place, its row numbers would be applied again by the next
    // pass.
    cliqueTable.getRemovedOrigins().clear();

    // Rows extended by a clique literal: x adds +1, 1 - x adds -1 and
    // lowers the sides by 1.
    auto& extensions = cliqueTable.getOriginExtensions();
    // Starts from the full number and takes off the entries skipped below. runProbing later uses
    // the result to decide whether lifting may run.
    numCliqueEntries += static_cast<int>(extensions.size());
    for (const auto& [row, literal] : extensions) {
        if (row < 0 || row >= presolve.model->num_row_ || presolve.rowDeleted[row]) {
            --numCliqueEntries;
            continue;
        }
        if (literal.val == 1) {
            presolve.addToMatrix(row, literal.col, 1.0);
        } else {
            // For example, x1 + x2 <= 1 extended by 1 - x3 reads x1 + x2 + 1 - x3 <= 1, stored as
            // x1 + x2 - x3 <= 0. Infinite sides stay infinite.
            presolve.addToMatrix(row, literal.col, -1.0);
            if (presolve.rowLower(row) != -kHgInf) presolve.rowLower(row) -= 1.0;
            if (presolve.rowUpper(row) != kHgInf) presolve.rowUpper(row) -= 1.0;
        }
    }
    // Must be emptied, because applying an extension twice would add its coefficient twice.
    extensions.clear();

    // The domain's bounds and fixings go to the store.
    for (int col = 0; col < presolve.model->num_col_; ++col) {
        if (presolve.colDeleted[col]) continue;
        const double lower = domain.colLower[col];
        const double upper = domain.colUpper[col];
        int changed = 0;
        // Only strict improvements are passed on, as the store may already hold a tighter bound
        // than the domain.
        if (lower > presolve.colLower(col)) {
            HPRESOLVE_CHECKED_CALL(presolve.changeColLower(col, lower));
            ++changed;
        }
        if (upper < presolve.colUpper(col)) {
            HPRESOLVE_CHECKED_CALL(presolve.changeColUpper(col, upper));
            ++changed;
        }
        // A fixed column counts once in numFixed and its bound changes are left out of
        // numBoundChanges: a binary raised to [1, 1] adds 1 to the former and 0 to the latter.
        if (domain.isFixed(col)) {
            ++numFixed;
            // The postsolve record is made while the column still exists. removeFixedCol is given
            // no value, so the bound changes above have to reach the store first.
            postsolve.removedFixedCol(col, lower, 0.0, HgMatrixSlice<HgEmptySlice>());
            presolve.removeFixedCol(col);
        } else {
            numBoundChanges += changed;
        }
        HPRESOLVE_CHECKED_CALL(presolve.checkLimits(postsolve));
    }

    HPRESOLVE_CHECKED_CALL(applyConflictGraphSubstitutions(presolve, postsolve, numSubstituted));
    return presolve.checkLimits(postsolve);
}

// Probes the ranked binaries one by one until the list or a work limit is exhausted, then
// transfers the findings and, if the rows are still as they were probed, lifts them. Leaving the
// loop by break still runs finaliseProbing, whereas a return from inside it, on a time limit or
// infeasibility, does not. Each return goes through finish.
HgPresolveMip::Result HgPresolveMip::runProbing(HgPresolve& presolve, HgPostsolveStack& postsolve) const {
    HgMipSolverData& mipdata = *presolve.mipsolver->mipData;
    const HgMipAnalysis& timing = presolve.mipsolver->analysis;
    timing.mipTimerStart(kMipClockProbingPresolve);
    auto finish = [&](Result result) {
        // The callback refers to a counter local to this method, so it must not outlive the call.
        mipdata.implications.probeCallback = nullptr;
        presolve.rowLiftingCandidates.clear();
        timing.mipTimerStop(kMipClockProbingPresolve);
        return result;
    };
    presolve.probingAborted = false;
    // probedCount runs on across passes; the difference from this value gives the probes of this
    // pass.
    const int probedAtStart = presolve.probedCount;

    bool firstCall = false;
    if (const Result result = prepareProbing(presolve, postsolve, firstCall); result != Result::kOk)
        return finish(result);

    HgDomain& domain = mipdata.domain;
    HgCliqueTable& cliqueTable = mipdata.cliqueTable;
    HgImplications& implications = mipdata.implications;
    auto cliqueTableFull = [&] { return cliqueTable.getNumEntries() >= cliqueTable.getMaxEntries(); };
    if (cliqueTableFull()) return finish(presolve.checkLimits(postsolve));

    HgRandom random(static_cast<std::uint64_t>(presolve.options->random_seed));
    int numLiveCols = 0;
    int numContinuous = 0;
    const std::vector<ProbingCandidate> candidates =
        rankBinaries(presolve, presolve.colDeleted, domain, random, numLiveCols, numContinuous);
    if (candidates.empty()) return finish(presolve.checkLimits(postsolve));

    std::size_t changedColsSeen = 0;
    // The index remembers how far changedCols has been read, so a call looks only at entries added
    // since the previous one. This relies on the list only growing during the pass.
    auto countNewFixings = [&] {
        for (; changedColsSeen < domain.changedCols.size(); ++changedColsSeen)
            if (domain.isFixed(domain.changedCols[changedColsSeen])) ++presolve.probingDeletedCols;
    };
    // Called before the baseline below is taken, so columns fixed during preparation enter the
    // overall count but do not pass for a success of the first probe.
    countNewFixings();
    const int numCliquesStart = cliqueTable.numCliques();
    const int64_t numImplicationsStart = implications.getNumImplications();
    const int probingDeletedColsStart = presolve.probingDeletedCols;
    auto numSubstitutions = [&] {
        return static_cast<int>(cliqueTable.getSubstitutions().size() + implications.probingSubstitutions.size());
    };
    // The clique table keeps its substitutions between passes, so the count may start above 0.
    // With 3 present, a probe that fixes one column gives 1 + 3 = 4 > 3 and counts as a success.
    int numDel = numSubstitutions();
    const int64_t liveNz = presolve.liveNonzeros();
    // An absolute limit on the table's query counter, hence the current count in the sum. With
    // 5,000 live nonzeros the allowance is 100,000 queries, or 50,000 in a sub-MIP, which has no
    // fixed minimum.
    int64_t splayContingent =
        cliqueTable.getNumQueries() + std::max<int64_t>(presolve.mipsolver->submip ? 0 : 100000, 10 * liveNz);
    // Applies separately to new cliques and to new implications: 800,000 live nonzeros allow
    // 1,600,000 of each.
    const int64_t growthLimit = std::max<int64_t>(1000000, 2 * liveNz);
    const int64_t liftingLimit = std::max<int64_t>(100000, 10 * static_cast<int64_t>(presolve.model->num_row_));
    // A probe costs about the bound changes it derives, a large share of the
    // columns for a binary in long set partitioning rows, where probes delete
    // nothing: the pass ends once its probes derived changeLimit, or the ones
    // since the last that deleted a column (cliques added do not count)
    // derived more than probingPassIdle allows; on the corpus such runs stay
    // below 75,000.
    const int64_t changeLimit = implications.getNumProbedChanges() + 500000 + liveNz;
    int64_t changesAtSuccess = implications.getNumProbedChanges();

    // Lifting opportunities: rows made redundant by a probe.
    int64_t numLiftingOpportunities = 0;
    // Lifting data is gathered only when at least 2% of the live columns are continuous: 20 of
    // 1,000 are enough, 19 are not.
    const bool collectLifting =
        presolve.options->mip_lifting_for_probing != -1 && 100 * numContinuous >= 2 * numLiveCols;
    if (collectLifting)
        collectLiftingOpportunities(presolve.rowLiftingCandidates, implications, numLiftingOpportunities);

    const double timeLimit = presolve.options->time_limit;
    const bool progressLog = !presolve.silentLog() && !presolve.options->timeless_log;
    // Without a timer the clock reads 0 throughout, so no progress line is printed.
    const double loopStart = presolve.timer != nullptr ? presolve.timer->read(HgTimer::kRunClock) : 0.0;
    double lastMessageTime = loopStart;
    int lastMessageCount = -1;
    const int numCandidates = static_cast<int>(candidates.size());
    int considered = 0;
    int probed = 0;
    int failures = 0;
    for (const auto& candidate : candidates) {
        const int col = std::get<3>(candidate);
        if (const Result result = presolve.checkTimeLimit(); result != Result::kOk) return finish(result);
        ++considered;
        // The ranking was made before the loop, and earlier probes may since have fixed or
        // substituted this column.
        if (cliqueTable.getSubstitution(col) != nullptr || !domain.isBinary(col)) continue;
        const double now = presolve.timer != nullptr ? presolve.timer->read(HgTimer::kRunClock) : 0.0;
        if (timeLimit < kHgInf && now > timeLimit) {
            hgLogUser(presolve.options->log_options, HgLogType::kInfo,
                      "Time limit reached in probing: consider not using probing by setting option "
                      "presolve_rule_off to 2^%-d = %d\n",
                      static_cast<int>(kPresolveRuleProbing), 1 << kPresolveRuleProbing);
            return finish(Result::kStopped);
        }
        // Counts attempts for the progress line, including those where the implication store
        // declines to probe; probedCount rises only after a completed probe.
        ++probed;
        if (progressLog)
            logProbingProgress(presolve.options->log_options, considered, numCandidates, probed, now, loopStart,
                               lastMessageTime, lastMessageCount);

        const int numProbedInPass = presolve.probedCount - probedAtStart;
        const int sizeShare = (presolve.model->num_row_ + presolve.model->num_col_) / 20;
        // The size share is a raise at first and a cap later. With 100,000 rows and columns it is
        // 5,000, so the limit is 5,000 deletions for the first 2,500 probes and 1,000 afterwards;
        // with 4,000 it is 200, and the limit goes from 1,000 to 200.
        const int abortLimit = numProbedInPass < 2500 ? std::max(1000, sizeShare) : std::min(1000, sizeShare);
        presolve.probingAborted = numDel > abortLimit;
        if (presolve.probingAborted || cliqueTableFull()) break;
        if (cliqueTable.numCliques() - numCliquesStart > growthLimit ||
            implications.getNumImplications() - numImplicationsStart > growthLimit)
            break;
        // The budget is compared with the probes of all passes together, and the bound changes and
        // deletions found below enlarge it.
        if (cliqueTable.getNumQueries() > splayContingent || presolve.probingBudget < presolve.probedCount) break;
        if (implications.getNumProbedChanges() > changeLimit ||
            probingPassIdle(implications.getNumProbedChanges() - changesAtSuccess, liveNz))
            break;

        const int cliquesBefore = cliqueTable.numCliques();
        int numBoundChanges = 0;
        // A false return leaves the counters and contingents as they were, so the attempt counts
        // neither as a failure nor as a probe of the column.
        if (!implications.runProbing(col, numBoundChanges)) continue;
        presolve.probingBudget += numBoundChanges;
        countNewFixings();
        // The number of cliques can also fall during a probe, and such a drop counts as no new
        // clique.
        const int newCliques = std::max(0, cliqueTable.numCliques() - cliquesBefore);
        const int newNumDel = presolve.probingDeletedCols - probingDeletedColsStart + numSubstitutions();
        if (newNumDel > numDel) {
            // Adds the deletions known before this probe, since numDel is updated only further
            // down: going from 3 to 5 adds 3.
            presolve.probingBudget += numDel;
            if (!presolve.mipsolver->submip)
                splayContingent += 100 * (presolve.probingDeletedCols + numSubstitutions()) + 1000 * newCliques;
            failures = 0;
            changesAtSuccess = implications.getNumProbedChanges();
            numDel = newNumDel;
        } else if (presolve.mipsolver->submip || newCliques == 0) {
            // The penalty grows with the run of failures: 0, 100, 200 and so on, so ten in a row
            // cost 4,500 queries, or 11,250 once 2,500 probes are done. In a sub-MIP new cliques
            // do not prevent the penalty.
            splayContingent -= static_cast<int64_t>(failures) * (numProbedInPass < 2500 ? 100 : 250);
            ++failures;
        } else {
            // New cliques alone extend the query contingent and end the run of failures, but leave
            // changesAtSuccess and numDel alone.
            splayContingent += 1000 * newCliques;
            failures = 0;
        }
        ++presolve.probedCount;
        ++presolve.probeCount[col];
        // Only further reports stop; the opportunities gathered so far remain for
        // liftingForProbing.
        if (collectLifting && numLiftingOpportunities >= liftingLimit) implications.probeCallback = nullptr;
        if (domain.infeasible) return finish(Result::kPrimalInfeasible);
    }

    int numFixed = 0, numBoundChanges = 0, numSubstituted = 0, numCliqueEntries = 0;
    if (const Result result = finaliseProbing(presolve, postsolve, firstCall, numFixed, numBoundChanges, numSubstituted,
                                              numCliqueEntries);
        result != Result::kOk)
        return finish(result);
    // During the pass substitutions were counted through the lengths of their lists; those
    // actually applied now join the running total.
    presolve.probingDeletedCols += numSubstituted;
    hgLogDev(presolve.options->log_options, HgLogType::kInfo,
             "%d probing evaluations: %d deleted rows, %d deleted columns, %d lifted nonzeros\n",
             presolve.probedCount - probedAtStart, presolve.deletedRowCount, presolve.deletedColCount,
             numCliqueEntries);

    if (presolve.options->mip_lifting_for_probing != -1) {
        implications.probeCallback = nullptr;
        // The slacks were measured on the rows as probed, and a removed row, a removed column or
        // an added clique literal could make them stale. Tightened bounds alone do not prevent
        // lifting.
        if (presolve.deletedRowCount == 0 && presolve.deletedColCount == 0 && numCliqueEntries == 0)
            if (const Result result = liftingForProbing(presolve, postsolve); result != Result::kOk)
                return finish(result);
    }
    return finish(presolve.checkLimits(postsolve));
}

}  // namespace linh::presolve

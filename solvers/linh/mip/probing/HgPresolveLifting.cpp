// Lifting for probing: a probe reports every row that becomes redundant when
// a binary column is fixed, with the slack it leaves. After the probing pass a
// row redundant for both values of one column is removed; other rows gain
// literal terms (x, or 1 - x) whose coefficients use up that slack, choosing
// per row the single literal or clique of literals that changes the row most.
// Lifting stays valid when the slack rests on bounds the probe derived from
// the row itself: those bounds hold at every feasible point with the probed
// value, and the lifted row implies the original one.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "solvers/linh/mip/clique/HgCliqueTable.h"
#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/HgPresolveMip.h"
#include "solvers/linh/presolve/HgPresolve.h"
#include "solvers/linh/util/HgCDouble.h"
#include "solvers/linh/util/HgIO.h"

namespace linh::presolve {

namespace {

using CliqueVar = HgCliqueTable::CliqueVar;

struct LiftingLiteral {
    CliqueVar literal;
    double delta;
    double coef;  // the column's coefficient in the row, 0 for a new entry
    bool isNew;
};

struct LiftingCandidate {
    int row;
    std::vector<LiftingLiteral> chosen;
    double score;
    int numNew;
    double priority = 0.0;
};

}  // namespace

HgPresolveMip::Result HgPresolveMip::liftingForProbing(HgPresolve& presolve, HgPostsolveStack& postsolve) const {
    HgMipSolverData& mipdata = *presolve.mipsolver->mipData;
    const HgDomain& domain = mipdata.domain;
    HgCliqueTable& cliqueTable = mipdata.cliqueTable;
    const bool allowNewEntries = presolve.options->mip_lifting_for_probing > 0;

    int removedRows = 0;
    std::vector<LiftingCandidate> candidates;
    double maxScore = 0.0;
    std::vector<LiftingLiteral> literals;
    std::vector<CliqueVar> cliqueVars;
    // A new entry is made only when it tightens the row by more than the
    // matrix's zero tolerance. A probe that leaves no slack reports delta 0,
    // and a stored zero is not inert: rules read every stored entry as a
    // coefficient, so a forcing row would fix the column by the sign of 0
    // though the row never constrained it. The lifted term's coefficient
    // (on x for value 1, on 1 - x for value 0) must lower what an upper side
    // allows or raise what a lower side requires; a slack of the wrong sign,
    // within the probe's tolerance, would loosen the row.
    auto newEntryTightens = [&](int row, int val, double delta) {
        const double termCoef = val == 1 ? delta : -delta;
        const double slack = presolve.rowUpper(row) != kHgInf ? termCoef : -termCoef;
        return slack > presolve.options->small_matrix_value;
    };
    for (const auto& [row, opportunities] : presolve.rowLiftingCandidates) {
        if (row < 0 || row >= presolve.model->num_row_ || presolve.rowDeleted[row]) continue;
        const bool longRow =
            presolve.rowSize[row] > std::max(1000, (presolve.model->num_col_ - presolve.deletedColCount) / 20);
        bool redundant = false;
        literals.clear();
        opportunities.for_each([&](const std::pair<int, int>& key, double delta) {
            const auto [col, val] = key;
            if (opportunities.contains(std::make_pair(col, 1 - val))) redundant = true;
            if (longRow || col < 0 || col >= presolve.model->num_col_ || presolve.colDeleted[col] ||
                domain.isFixed(col))
                return;
            const int pos = presolve.findNonzero(row, col);
            if (pos == -1 && !(allowNewEntries && newEntryTightens(row, val, delta))) return;
            literals.push_back(
                LiftingLiteral{CliqueVar(col, val), delta, pos == -1 ? 0.0 : presolve.nzValue[pos], pos == -1});
        });
        // A probe may find the row redundant only through bounds it derived
        // from the row itself (x0 = 1 in y + 2 x0 <= 2 gives y <= 0, after
        // which the row looks redundant); dropping the row would lose them.
        // The row goes only when the store's own bounds make it redundant.
        if (redundant && presolve.isRedundant(row)) {
            postsolve.redundantRow(row);
            presolve.removeRow(row);
            ++removedRows;
            if (presolve.checkLimits(postsolve) == Result::kStopped) return Result::kStopped;
            continue;
        }
        if (literals.empty()) continue;

        // Literals by column, then value.
        std::sort(literals.begin(), literals.end(), [](const LiftingLiteral& a, const LiftingLiteral& b) {
            return std::make_pair(a.literal.col, a.literal.val) < std::make_pair(b.literal.col, b.literal.val);
        });
        auto gain = [](const LiftingLiteral& l) { return std::fabs(l.delta - l.coef); };
        std::size_t best = 0;
        for (std::size_t i = 1; i < literals.size(); ++i)
            if (gain(literals[i]) > gain(literals[best])) best = i;
        LiftingCandidate candidate{row, {literals[best]}, gain(literals[best]), literals[best].isNew ? 1 : 0};
        if (literals.size() >= 2) {
            cliqueVars.clear();
            for (const LiftingLiteral& l : literals) cliqueVars.push_back(l.literal);
            for (const std::vector<CliqueVar>& clique :
                 cliqueTable.computeMaximalCliques(cliqueVars, presolve.primalFeasTol)) {
                HgCDouble score = 0.0;
                std::vector<LiftingLiteral> members;
                int numNew = 0;
                for (const CliqueVar v : clique) {
                    const auto it = std::lower_bound(
                        literals.begin(), literals.end(), v, [](const LiftingLiteral& l, const CliqueVar& key) {
                            return std::make_pair(l.literal.col, l.literal.val) < std::make_pair(key.col, key.val);
                        });
                    if (it == literals.end() || it->literal != v) continue;
                    score += gain(*it);
                    members.push_back(*it);
                    numNew += it->isNew ? 1 : 0;
                }
                if (double(score) > candidate.score) {
                    candidate.chosen = std::move(members);
                    candidate.score = double(score);
                    candidate.numNew = numNew;
                }
            }
        }
        maxScore = std::max(maxScore, candidate.score);
        candidates.push_back(std::move(candidate));
    }

    // Best first: a large share of the largest score and few new entries.
    for (LiftingCandidate& c : candidates) {
        const double numChosen = static_cast<double>(c.chosen.size());
        const double scoreShare = maxScore > 0.0 ? c.score / maxScore : 0.0;
        c.priority = 0.5 * scoreShare + 0.5 * (numChosen - c.numNew) / numChosen;
    }
    std::sort(candidates.begin(), candidates.end(), [](const LiftingCandidate& a, const LiftingCandidate& b) {
        if (a.priority != b.priority) return a.priority > b.priority;
        return a.row < b.row;
    });

    const int64_t limit = std::max<int64_t>(10 * static_cast<int64_t>(candidates.size()),
                                            static_cast<int64_t>(presolve.liveNonzeros()) / 100);
    int64_t added = 0;
    int modifiedRows = 0;
    int modifiedExisting = 0;
    for (const LiftingCandidate& c : candidates) {
        if (added + c.numNew > limit) break;
        HgCDouble shift = 0.0;
        for (const LiftingLiteral& l : c.chosen) {
            presolve.addToMatrix(c.row, l.literal.col, l.delta);
            if (l.literal.val == 0) shift += l.delta;
        }
        if (presolve.rowLower(c.row) != -kHgInf) presolve.rowLower(c.row) += double(shift);
        if (presolve.rowUpper(c.row) != kHgInf) presolve.rowUpper(c.row) += double(shift);
        added += c.numNew;
        ++modifiedRows;
        modifiedExisting += static_cast<int>(c.chosen.size()) - c.numNew;
    }

    hgLogDev(presolve.options->log_options, HgLogType::kInfo,
             "Lifting for probing removed %d and modified %d row(s), added %d new and modified %d existing "
             "nonzero(s)\n",
             removedRows, modifiedRows, static_cast<int>(added), modifiedExisting);
    return Result::kOk;
}

}  // namespace linh::presolve

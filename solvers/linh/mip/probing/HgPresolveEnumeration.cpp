// Enumeration presolve: for short rows whose unfixed columns are all binary
// (at most 8 of them), every 0/1 assignment of those columns is propagated in
// the MIP domain. What holds in every feasible assignment is learnt: cliques
// among the row's columns, equalities and complementarities of pairs, and
// bounds that every assignment tightens the same way. The MIP domain and the
// clique table receive it; the probing finalisation hands it to the presolve
// store with its postsolve records.
#include <algorithm>
#include <cstdint>
#include <tuple>
#include <utility>
#include <vector>

#include "solvers/linh/mip/clique/HgCliqueTable.h"
#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/probing/HgSignatureBit.h"
#include "solvers/linh/mip/HgPresolveMip.h"
#include "solvers/linh/presolve/HgPresolve.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgRandom.h"

namespace linh::presolve {

namespace {

constexpr int kMaxEnumerationCols = 8;
constexpr int kMaxAssignments = 1 << kMaxEnumerationCols;
constexpr int kMaxEnumerationRows = 400;
constexpr int kMaxRowsWithoutProgress = 5;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// A candidate row: (-average implication score, -average clique degree,
// random tie-break, row, column signature); the smallest tuple is the best.
using Candidate = std::tuple<double, double, unsigned, int, std::uint32_t>;

// The unfixed columns of a row, ascending; false when the row holds an
// unfixed column that is not binary or more than 8 unfixed columns.
bool collectRowCols(const HgMipSolverData& mipdata, const HgLp& model, int row, std::vector<int>& cols) {
    const HgDomain& domain = mipdata.domain;
    cols.clear();
    for (int k = mipdata.rowStart[at(row)]; k < mipdata.rowStart[at(row) + 1]; ++k) {
        const int col = mipdata.rowIndex[at(k)];
        if (domain.colLower[col] == domain.colUpper[col]) continue;
        if (domain.colLower[col] != 0.0 || domain.colUpper[col] != 1.0 ||
            model.integrality_[at(col)] == HgVarType::kContinuous)
            return false;
        if (static_cast<int>(cols.size()) == kMaxEnumerationCols) return false;
        cols.push_back(col);
    }
    std::sort(cols.begin(), cols.end());
    return true;
}

// The rows worth enumerating, best first: many implications and a high
// clique degree of their columns, the random draw breaking ties.
std::vector<Candidate> rankRows(const HgMipSolverData& mipdata, const HgLp& model,
                                const HgIntVector<uint16_t>& probeCount, HgRandom& random) {
    std::vector<Candidate> candidates;
    std::vector<int> cols;
    for (int row = 0; row < model.num_row_; ++row) {
        if (mipdata.domain.isRedundantRow(row)) continue;
        if (!collectRowCols(mipdata, model, row, cols) || cols.empty()) continue;
        std::int64_t implicationScore = 0;
        std::int64_t degreeScore = 0;
        std::uint32_t signature = 0;
        for (int col : cols) {
            const std::int64_t up = mipdata.cliqueTable.getNumImplications(col, true);
            const std::int64_t down = mipdata.cliqueTable.getNumImplications(col, false);
            implicationScore += std::min<std::int64_t>(up * down, 5000) / (probeCount[col] + 1);
            degreeScore += std::min<std::int64_t>(up + down, 100);
            signature |= 1u << signatureBit(col);
        }
        const double numCols = static_cast<double>(cols.size());
        candidates.emplace_back(-static_cast<double>(implicationScore) / numCols,
                                -static_cast<double>(degreeScore) / numCols, random.drawUniform(0x80000000u, 31), row,
                                signature);
    }
    std::sort(candidates.begin(), candidates.end());
    return candidates;
}

// Drops the rows sharing more than half of their columns with a better
// ranked row and keeps at most 400. Every candidate's columns are collected
// once (the domain does not change here), and the candidates overlapping a
// pivot are reached through a column index.
void pruneOverlappingRows(std::vector<Candidate>& candidates, const HgMipSolverData& mipdata, const HgLp& model) {
    const int numCandidates = static_cast<int>(candidates.size());
    if (numCandidates < 2) return;
    std::vector<int> colStart(at(numCandidates) + 1, 0);
    std::vector<int> candCols;
    std::vector<int> cols;
    for (int i = 0; i < numCandidates; ++i) {
        collectRowCols(mipdata, model, std::get<3>(candidates[at(i)]), cols);
        candCols.insert(candCols.end(), cols.begin(), cols.end());
        colStart[at(i) + 1] = static_cast<int>(candCols.size());
    }
    std::vector<int> indexStart(at(model.num_col_) + 1, 0);
    for (int col : candCols) ++indexStart[at(col) + 1];
    for (int col = 0; col < model.num_col_; ++col) indexStart[at(col) + 1] += indexStart[at(col)];
    std::vector<int> indexCand(candCols.size());
    std::vector<int> fill(indexStart.begin(), indexStart.end() - 1);
    for (int i = 0; i < numCandidates; ++i)
        for (int k = colStart[at(i)]; k < colStart[at(i) + 1]; ++k) indexCand[at(fill[at(candCols[at(k)])]++)] = i;
    auto numColsOf = [&](int i) { return colStart[at(i) + 1] - colStart[at(i)]; };

    std::vector<uint8_t> removed(at(numCandidates), 0);
    std::vector<int> common(at(numCandidates), 0);
    std::vector<int> touched;
    int numLive = numCandidates;
    int liveUpToPivot = 0;
    int numPivots = 0;
    for (int pivot = 0; pivot < numCandidates; ++pivot) {
        if (removed[at(pivot)]) continue;
        if (numPivots == kMaxEnumerationRows - 1) break;
        ++numPivots;
        ++liveUpToPivot;
        touched.clear();
        for (int k = colStart[at(pivot)]; k < colStart[at(pivot) + 1]; ++k) {
            const int col = candCols[at(k)];
            for (int e = indexStart[at(col)]; e < indexStart[at(col) + 1]; ++e) {
                const int other = indexCand[at(e)];
                if (other <= pivot || removed[at(other)]) continue;
                if (common[at(other)]++ == 0) touched.push_back(other);
            }
        }
        for (int other : touched) {
            const int shared = common[at(other)];
            common[at(other)] = 0;
            if (100 * shared / std::min(numColsOf(pivot), numColsOf(other)) >= 51) {
                removed[at(other)] = 1;
                --numLive;
            }
        }
        if (numLive - liveUpToPivot < 2) break;
    }
    std::size_t kept = 0;
    for (int i = 0; i < numCandidates; ++i)
        if (!removed[at(i)]) candidates[kept++] = candidates[at(i)];
    candidates.resize(std::min<std::size_t>(kept, kMaxEnumerationRows));
}

// The enumeration of one row's binary columns at a time, with what every
// feasible assignment has in common.
class RowEnumeration {
public:
    RowEnumeration(HgDomain& globalDomain, int numCol)
        : domain(globalDomain),
          solutions(at(kMaxEnumerationCols * kMaxAssignments)),
          minLower(at(numCol), kHgInf),
          maxUpper(at(numCol), -kHgInf),
          refLower(globalDomain.colLower.begin(), globalDomain.colLower.end()),
          refUpper(globalDomain.colUpper.begin(), globalDomain.colUpper.end()) {
        branches.reserve(kMaxEnumerationCols);
        domain.clearChangedCols();
    }

    // Depth-first over the assignments of the columns, propagating each
    // complete one; the domain is left as it was found.
    void enumerate(const std::vector<int>& rowCols) {
        cols = &rowCols;
        numSolutions = 0;
        minOnes = kMaxEnumerationCols + 1;
        maxOnes = -1;
        branches.clear();
        for (;;) {
            if (!domain.infeasible) {
                const auto open = std::find_if(rowCols.begin(), rowCols.end(),
                                               [&](int col) { return domain.colLower[col] != domain.colUpper[col]; });
                if (open != rowCols.end()) {
                    branches.push_back(Branch{static_cast<int>(domain.changedCols.size()), *open, false});
                    domain.changeBound(HgDomainChange{0.0, *open, HgBoundType::kUpper}, HgDomain::Reason::branching());
                    continue;
                }
                domain.propagate();
                if (!domain.infeasible) record();
            }
            if (!backtrack()) break;
        }
    }

    // Tightens the bounds that every feasible assignment changed the same way.
    void applyCommonBounds() {
        for (int col : rowChangedCols) {
            if (!domain.infeasible && minLower[at(col)] > domain.colLower[col])
                domain.changeBound(HgDomainChange{minLower[at(col)], col, HgBoundType::kLower},
                                   HgDomain::Reason::unspecified());
            if (!domain.infeasible && maxUpper[at(col)] < domain.colUpper[col])
                domain.changeBound(HgDomainChange{maxUpper[at(col)], col, HgBoundType::kUpper},
                                   HgDomain::Reason::unspecified());
            minLower[at(col)] = kHgInf;
            maxUpper[at(col)] = -kHgInf;
        }
        rowChangedCols.clear();
    }

    // Whether columns p and q take the same (or opposite) values in every
    // feasible assignment.
    void comparePair(int p, int q, bool& same, bool& opposite) const {
        same = true;
        opposite = true;
        for (int s = 0; s < numSolutions && (same || opposite); ++s) {
            const bool equal = value(p, s) == value(q, s);
            same = same && equal;
            opposite = opposite && !equal;
        }
    }

    // The columns the domain changed since the last call become the
    // reference bounds; true when there were any.
    bool refreshReference() {
        const bool changed = !domain.changedCols.empty();
        for (int col : domain.changedCols) {
            refLower[at(col)] = domain.colLower[col];
            refUpper[at(col)] = domain.colUpper[col];
        }
        domain.clearChangedCols();
        return changed;
    }

    int numSolutions = 0;
    int minOnes = 0;
    int maxOnes = 0;

private:
    struct Branch {
        int changedColsLen;
        int col;
        bool up;
    };

    int value(int p, int s) const { return solutions[at(p * kMaxAssignments + s)]; }

    // Back to the newest branch with its up side left, which it takes; false
    // when none is left.
    bool backtrack() {
        while (!branches.empty()) {
            Branch& top = branches.back();
            domain.backtrack();
            domain.clearChangedCols(top.changedColsLen);
            if (!top.up) {
                top.up = true;
                domain.changeBound(HgDomainChange{1.0, top.col, HgBoundType::kLower}, HgDomain::Reason::branching());
                return true;
            }
            branches.pop_back();
        }
        return false;
    }

    // Keeps the columns whose bounds every assignment so far changed, with
    // the hull of those bounds, and stores the assignment.
    void record() {
        if (numSolutions == 0) {
            rowChangedCols.assign(domain.changedCols.begin(), domain.changedCols.end());
            for (int col : rowChangedCols) {
                minLower[at(col)] = domain.colLower[col];
                maxUpper[at(col)] = domain.colUpper[col];
            }
        } else {
            for (std::size_t i = 0; i < rowChangedCols.size();) {
                const int col = rowChangedCols[i];
                bool drop = !domain.changedColFlags[col];
                if (!drop) {
                    minLower[at(col)] = std::min(minLower[at(col)], domain.colLower[col]);
                    maxUpper[at(col)] = std::max(maxUpper[at(col)], domain.colUpper[col]);
                    drop = minLower[at(col)] <= refLower[at(col)] && maxUpper[at(col)] >= refUpper[at(col)];
                }
                if (drop) {
                    minLower[at(col)] = kHgInf;
                    maxUpper[at(col)] = -kHgInf;
                    rowChangedCols[i] = rowChangedCols.back();
                    rowChangedCols.pop_back();
                } else {
                    ++i;
                }
            }
        }
        int ones = 0;
        for (std::size_t p = 0; p < cols->size(); ++p) {
            const int v = domain.colLower[(*cols)[p]] != 0.0 ? 1 : 0;
            solutions[p * kMaxAssignments + at(numSolutions)] = v;
            ones += v;
        }
        minOnes = std::min(minOnes, ones);
        maxOnes = std::max(maxOnes, ones);
        ++numSolutions;
    }

    HgDomain& domain;
    const std::vector<int>* cols = nullptr;
    std::vector<int> solutions;
    std::vector<Branch> branches;
    std::vector<int> rowChangedCols;
    std::vector<double> minLower;
    std::vector<double> maxUpper;
    std::vector<double> refLower;
    std::vector<double> refUpper;
};

}  // namespace

HgPresolveMip::Result HgPresolveMip::enumerateSolutions(HgPresolve& presolve, HgPostsolveStack& postsolve) const {
    HgMipSolverData& mipdata = *presolve.mipsolver->mipData;
    const HgMipAnalysis& timing = presolve.mipsolver->analysis;
    timing.mipTimerStart(kMipClockEnumerationPresolve);
    auto finish = [&](Result result) {
        timing.mipTimerStop(kMipClockEnumerationPresolve);
        return result;
    };

    bool firstCall = false;
    if (const Result result = prepareProbing(presolve, postsolve, firstCall); result != Result::kOk)
        return finish(result);

    HgDomain& domain = mipdata.domain;
    HgCliqueTable& cliqueTable = mipdata.cliqueTable;
    const HgLp& mipModel = *presolve.mipsolver->model;
    HgRandom random(static_cast<std::uint64_t>(presolve.options->random_seed));
    std::vector<Candidate> candidates = rankRows(mipdata, mipModel, presolve.probeCount, random);
    pruneOverlappingRows(candidates, mipdata, mipModel);

    RowEnumeration enumeration(domain, mipModel.num_col_);
    auto progressState = [&] {
        return std::make_pair(cliqueTable.numCliques(), cliqueTable.getSubstitutions().size());
    };
    int rowsWithoutProgress = 0;
    std::vector<int> cols;
    std::vector<HgCliqueTable::CliqueVar> clique;
    for (const Candidate& candidate : candidates) {
        const int row = std::get<3>(candidate);
        if (domain.isRedundantRow(row)) continue;
        if (!collectRowCols(mipdata, mipModel, row, cols) || cols.empty()) continue;
        const auto before = progressState();
        const int numK = static_cast<int>(cols.size());
        enumeration.enumerate(cols);
        if (enumeration.numSolutions == 0) return finish(Result::kPrimalInfeasible);

        // A clique of the row's literals when every assignment has at most
        // one 1 (or at most one 0).
        if (enumeration.maxOnes == 1 || enumeration.minOnes == numK - 1) {
            const int value = enumeration.maxOnes == 1 ? 1 : 0;
            clique.clear();
            for (int col : cols) clique.emplace_back(col, value);
            cliqueTable.addClique(*presolve.mipsolver, clique.data(), numK, enumeration.minOnes == enumeration.maxOnes,
                                  HgCliqueTable::kNoRow);
            if (domain.infeasible) return finish(Result::kPrimalInfeasible);
        }

        enumeration.applyCommonBounds();
        if (domain.infeasible) return finish(Result::kPrimalInfeasible);

        // Pairs equal or complementary in every feasible assignment.
        for (int p = 0; p < numK; ++p) {
            for (int q = p + 1; q < numK; ++q) {
                if (domain.isFixed(cols[at(p)]) || domain.isFixed(cols[at(q)])) continue;
                bool same = false;
                bool opposite = false;
                enumeration.comparePair(p, q, same, opposite);
                if (!same && !opposite) continue;
                HgCliqueTable::CliqueVar pair[2] = {HgCliqueTable::CliqueVar(cols[at(p)], 0),
                                                    HgCliqueTable::CliqueVar(cols[at(q)], same ? 1 : 0)};
                cliqueTable.addClique(*presolve.mipsolver, pair, 2, true, HgCliqueTable::kNoRow);
                if (domain.infeasible) return finish(Result::kPrimalInfeasible);
            }
        }

        const bool boundsChanged = enumeration.refreshReference();
        if (boundsChanged || progressState() != before) {
            rowsWithoutProgress = 0;
        } else {
            if (rowsWithoutProgress > kMaxRowsWithoutProgress) break;
            ++rowsWithoutProgress;
        }
    }

    int numFixed = 0;
    int numBoundChanges = 0;
    int numSubstituted = 0;
    int numCliqueEntries = 0;
    if (const Result result = finaliseProbing(presolve, postsolve, firstCall, numFixed, numBoundChanges, numSubstituted,
                                              numCliqueEntries);
        result != Result::kOk)
        return finish(result);
    if (numFixed > 0 || numBoundChanges > 0 || numSubstituted > 0)
        hgLogDev(presolve.options->log_options, HgLogType::kInfo,
                 "Enumeration presolve fixed %d columns, tightened %d bounds and performed %d substitutions\n",
                 numFixed, numBoundChanges, numSubstituted);
    return finish(presolve.checkLimits(postsolve));
}

}  // namespace linh::presolve

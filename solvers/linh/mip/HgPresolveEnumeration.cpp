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
#include <vector>

#include "solvers/linh/mip/HgCliqueTable.h"
#include "solvers/linh/mip/HgDomain.h"
#include "solvers/linh/mip/HgMipSolver.h"
#include "solvers/linh/mip/HgMipSolverData.h"
#include "solvers/linh/mip/HgSignatureBit.h"
#include "solvers/linh/presolve/HgPresolve.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgRandom.h"

namespace linh::presolve {

namespace {

constexpr int kMipClockEnumerationPresolve = 14;
// Bounds the work per row: 8 columns give at most 1 << 8 = 256 assignments. The size of the
// solution table and the reserve of the branch stack follow from it.
constexpr int kMaxEnumerationCols = 8;
constexpr int kMaxAssignments = 1 << kMaxEnumerationCols;
constexpr int kMaxEnumerationRows = 400;
// The counter is tested before it is raised, so six rows in a row may bring nothing and the
// seventh ends the loop.
constexpr int kMaxRowsWithoutProgress = 5;

}  // namespace

// Works in four phases: rank the short rows, thin out overlapping ones, enumerate the survivors
// best first while feeding each row's findings into the domain and clique table, then let
// finaliseProbing carry the result over. Later rows therefore see what earlier rows taught. An
// infeasible domain at any of the checks ends the method with kPrimalInfeasible, before
// finalisation.
HgPresolve::Result HgPresolve::enumerateSolutions(HgPostsolveStack& postsolve) {
    HgMipSolverData& mipdata = *mipsolver->mipData;
    const HgMipAnalysis& timing = mipsolver->analysis;
    timing.mipTimerStart(kMipClockEnumerationPresolve);
    // Stops the clock on the way out. A return added after the timer start has to go through it,
    // or the clock keeps running.
    auto finish = [&](Result result) {
        timing.mipTimerStop(kMipClockEnumerationPresolve);
        return result;
    };

    bool firstCall = false;
    // firstCall is handed on unchanged to finaliseProbing at the end, so the two calls belong
    // together.
    if (const Result result = prepareProbing(postsolve, firstCall); result != Result::kOk) return finish(result);

    HgDomain& domain = mipdata.domain;
    HgCliqueTable& cliqueTable = mipdata.cliqueTable;
    const HgLp& mipModel = *mipsolver->model;
    const int numRow = mipModel.num_row_;
    const int numCol = mipModel.num_col_;
    HgRandom random(static_cast<std::uint64_t>(options->random_seed));

    // The unfixed columns of a row, ascending; false when the row holds an
    // unfixed column that is not binary or more than 8 unfixed columns.
    auto collectRowCols = [&](int row, std::vector<int>& cols) {
        // The buffer is shared by the callers and may hold a partial list after a false return, so
        // its contents count only when the result is true.
        cols.clear();
        for (int k = mipdata.rowStart[static_cast<std::size_t>(row)];
             k < mipdata.rowStart[static_cast<std::size_t>(row) + 1]; ++k) {
            const int col = mipdata.rowIndex[static_cast<std::size_t>(k)];
            if (domain.colLower[col] == domain.colUpper[col]) continue;
            if (domain.colLower[col] != 0.0 || domain.colUpper[col] != 1.0 ||
                mipModel.integrality_[static_cast<std::size_t>(col)] == HgVarType::kContinuous)
                return false;
            // The test comes before the push: the eighth column is still taken, the ninth rejects
            // the row.
            if (static_cast<int>(cols.size()) == kMaxEnumerationCols) return false;
            cols.push_back(col);
        }
        std::sort(cols.begin(), cols.end());
        return true;
    };

    // Candidate rows: (-average implication score, -average clique degree,
    // random tie-break, row, signature), best first.
    using Candidate = std::tuple<double, double, unsigned, int, std::uint32_t>;
    std::vector<Candidate> candidates;
    std::vector<int> cols;
    for (int row = 0; row < numRow; ++row) {
        if (domain.isRedundantRow(row)) continue;
        // A row whose columns are all fixed gives an empty list. It has nothing to enumerate, and
        // the averages below would divide by zero.
        if (!collectRowCols(row, cols) || cols.empty()) continue;
        std::int64_t implicationScore = 0;
        std::int64_t degreeScore = 0;
        std::uint32_t signature = 0;
        for (int col : cols) {
            const std::int64_t up = cliqueTable.getNumImplications(col, true);
            const std::int64_t down = cliqueTable.getNumImplications(col, false);
            // The product favours columns with implications on both sides; one side without any
            // gives 0. The cap keeps a single column from dominating, and earlier probing lowers
            // the score: 100 up and 80 down give 8000, capped to 5000, and a probe count of 1
            // halves that to 2500.
            implicationScore += std::min<std::int64_t>(up * down, 5000) / (probeCount[col] + 1);
            degreeScore += std::min<std::int64_t>(up + down, 100);
            signature |= 1u << signatureBit(col);
        }
        const double numCols = static_cast<double>(cols.size());
        // Scores are negated so that the ascending sort puts the highest first, and averaged so
        // that a row does not rank high merely for being longer.
        candidates.emplace_back(-static_cast<double>(implicationScore) / numCols,
                                -static_cast<double>(degreeScore) / numCols, random.drawUniform(0x80000000u, 31), row,
                                signature);
    }
    std::sort(candidates.begin(), candidates.end());

    // Rows sharing more than half of their columns with a better-ranked row
    // are dropped. Every candidate's columns are collected once (the domain
    // does not change here), and the candidates overlapping a pivot are
    // reached through a column index.
    if (candidates.size() >= 2) {
        const int numCandidates = static_cast<int>(candidates.size());
        // Candidate i owns candCols from colStart[i] up to colStart[i + 1].
        std::vector<int> colStart(static_cast<std::size_t>(numCandidates) + 1, 0);
        std::vector<int> candCols;
        for (int i = 0; i < numCandidates; ++i) {
            // The result can be ignored: these rows passed the same test above and the bounds have
            // not moved since.
            collectRowCols(std::get<3>(candidates[static_cast<std::size_t>(i)]), cols);
            candCols.insert(candCols.end(), cols.begin(), cols.end());
            colStart[static_cast<std::size_t>(i) + 1] = static_cast<int>(candCols.size());
        }
        // The reverse map, built by counting: entries per column, prefix sums, then a fill through
        // moving cursors. The candidates that hold column c end up in indexCand from indexStart[c]
        // up to indexStart[c + 1].
        std::vector<int> indexStart(static_cast<std::size_t>(numCol) + 1, 0);
        for (int col : candCols) ++indexStart[static_cast<std::size_t>(col) + 1];
        for (int col = 0; col < numCol; ++col)
            indexStart[static_cast<std::size_t>(col) + 1] += indexStart[static_cast<std::size_t>(col)];
        std::vector<int> indexCand(candCols.size());
        {
            std::vector<int> fill(indexStart.begin(), indexStart.end() - 1);
            for (int i = 0; i < numCandidates; ++i)
                for (int k = colStart[static_cast<std::size_t>(i)]; k < colStart[static_cast<std::size_t>(i) + 1]; ++k)
                    indexCand[static_cast<std::size_t>(
                        fill[static_cast<std::size_t>(candCols[static_cast<std::size_t>(k)])]++)] = i;
        }
        auto numColsOf = [&](int i) {
            return colStart[static_cast<std::size_t>(i) + 1] - colStart[static_cast<std::size_t>(i)];
        };

        std::vector<uint8_t> removed(static_cast<std::size_t>(numCandidates), 0);
        // Columns shared with the current pivot, per candidate. It must be all zero when a pivot
        // starts, which is why the loop over touched resets each entry it reads.
        std::vector<int> common(static_cast<std::size_t>(numCandidates), 0);
        std::vector<int> touched;
        int numLive = numCandidates;
        int liveUpToPivot = 0;
        int numPivots = 0;
        for (int pivot = 0; pivot < numCandidates; ++pivot) {
            if (removed[static_cast<std::size_t>(pivot)]) continue;
            // At most 400 rows are kept. After 399 pivots the next surviving row has already been
            // compared with every better one, so a further pivot could only remove rows beyond the
            // cut.
            if (numPivots == kMaxEnumerationRows - 1) break;
            ++numPivots;
            ++liveUpToPivot;
            touched.clear();
            for (int k = colStart[static_cast<std::size_t>(pivot)]; k < colStart[static_cast<std::size_t>(pivot) + 1];
                 ++k) {
                const int col = candCols[static_cast<std::size_t>(k)];
                for (int e = indexStart[static_cast<std::size_t>(col)];
                     e < indexStart[static_cast<std::size_t>(col) + 1]; ++e) {
                    const int other = indexCand[static_cast<std::size_t>(e)];
                    // Skips the pivot itself and better-ranked candidates, which have already been
                    // settled.
                    if (other <= pivot || removed[static_cast<std::size_t>(other)]) continue;
                    if (common[static_cast<std::size_t>(other)]++ == 0) touched.push_back(other);
                }
            }
            const int pivotCols = numColsOf(pivot);
            for (int other : touched) {
                const int shared = common[static_cast<std::size_t>(other)];
                common[static_cast<std::size_t>(other)] = 0;
                // The share is taken of the shorter row, in integer division. With two rows of 8
                // columns, 4 shared give 50 and both stay, while 5 shared give 62 and the
                // lower-ranked one goes. A short row contained in a longer one gives 100.
                if (100 * shared / std::min(pivotCols, numColsOf(other)) >= 51) {
                    removed[static_cast<std::size_t>(other)] = 1;
                    --numLive;
                }
            }
            // With fewer than two live rows behind the pivot there is no pair left to compare.
            if (numLive - liveUpToPivot < 2) break;
        }
        // Compacts in place, so the survivors keep their ranking and the resize cuts off the
        // worst.
        std::size_t kept = 0;
        for (int i = 0; i < numCandidates; ++i)
            if (!removed[static_cast<std::size_t>(i)]) candidates[kept++] = candidates[static_cast<std::size_t>(i)];
        candidates.resize(std::min<std::size_t>(kept, kMaxEnumerationRows));
    }

    // Enumeration state, allocated once.
    std::vector<int> solutions(static_cast<std::size_t>(kMaxEnumerationCols * kMaxAssignments));
    auto solutionValue = [&](int p, int s) -> int& {
        return solutions[static_cast<std::size_t>(p * kMaxAssignments + s)];
    };
    struct Branch {
        int stackPos;
        // Length of domain.changedCols before the branch was taken; backtracking trims the list to
        // it.
        int changedColsLen;
        int col;
        // False while the column is tried at 0, true once it has been moved to 1.
        bool up;
    };
    std::vector<Branch> branches;
    branches.reserve(kMaxEnumerationCols);
    // The columns whose bounds are tightened in every feasible assignment of the current row seen
    // so far. It starts from the first assignment and can only shrink after that.
    std::vector<int> rowChangedCols;
    // Weakest bounds over the assignments seen, meaningful for the columns in rowChangedCols.
    // Other entries stay at the +inf and -inf start values, and code that takes a column off the
    // list has to restore them.
    std::vector<double> minLower(static_cast<std::size_t>(numCol), kHgInf);
    std::vector<double> maxUpper(static_cast<std::size_t>(numCol), -kHgInf);
    // The bounds in force before the current row is enumerated, against which a tightening is
    // measured.
    std::vector<double> refLower(domain.colLower.begin(), domain.colLower.end());
    std::vector<double> refUpper(domain.colUpper.begin(), domain.colUpper.end());
    // The enumeration reads changedCols as the list of its own changes, so older entries have to
    // go first.
    domain.clearChangedCols();

    // Folds one feasible assignment into the row's summary. It must run while the domain still
    // holds that assignment, before the backtrack.
    auto recordAssignment = [&](int numSolutions, const std::vector<int>& rowCols, int& minOnes, int& maxOnes) {
        if (numSolutions == 0) {
            rowChangedCols.assign(domain.changedCols.begin(), domain.changedCols.end());
            for (int col : rowChangedCols) {
                minLower[static_cast<std::size_t>(col)] = domain.colLower[col];
                maxUpper[static_cast<std::size_t>(col)] = domain.colUpper[col];
            }
        } else {
            for (std::size_t i = 0; i < rowChangedCols.size();) {
                const int col = rowChangedCols[i];
                const auto c = static_cast<std::size_t>(col);
                // A column this assignment left alone keeps its reference bounds here, so no
                // tightening is common to all assignments.
                bool drop = !domain.changedColFlags[col];
                if (!drop) {
                    minLower[c] = std::min(minLower[c], domain.colLower[col]);
                    maxUpper[c] = std::max(maxUpper[c], domain.colUpper[col]);
                    // Dropped once the hull of the ranges is as wide as the reference. From [0,
                    // 10], ranges [2, 10] and [0, 7] span [0, 10] and teach nothing, while [0, 5]
                    // and [0, 7] leave the upper bound 7. A row column that takes both 0 and 1
                    // drops out the same way.
                    drop = minLower[c] <= refLower[c] && maxUpper[c] >= refUpper[c];
                }
                if (drop) {
                    minLower[c] = kHgInf;
                    maxUpper[c] = -kHgInf;
                    // The last entry moves into the gap, so i stays put to examine it next.
                    rowChangedCols[i] = rowChangedCols.back();
                    rowChangedCols.pop_back();
                } else {
                    ++i;
                }
            }
        }
        int ones = 0;
        for (std::size_t p = 0; p < rowCols.size(); ++p) {
            // All of the row's columns are fixed at this point, so the lower bound is the value.
            const int value = domain.colLower[rowCols[p]] != 0.0 ? 1 : 0;
            solutionValue(static_cast<int>(p), numSolutions) = value;
            ones += value;
        }
        minOnes = std::min(minOnes, ones);
        maxOnes = std::max(maxOnes, ones);
    };

    // Depth-first enumeration of the row's columns; the domain is left as
    // it was found. Returns the number of feasible assignments.
    auto enumerateRow = [&](const std::vector<int>& rowCols, int& minOnes, int& maxOnes) {
        int numSolutions = 0;
        // Start values outside the possible range of 0 to 8 ones, so the first recorded assignment
        // replaces both.
        minOnes = kMaxEnumerationCols + 1;
        maxOnes = -1;
        branches.clear();
        for (;;) {
            // Set when the bound change of the last branch already failed; the subtree below it is
            // then skipped.
            bool backtrack = domain.infeasible;
            if (!backtrack) {
                int branchCol = -1;
                for (int col : rowCols)
                    if (domain.colLower[col] != domain.colUpper[col]) {
                        branchCol = col;
                        break;
                    }
                if (branchCol != -1) {
                    // The length is taken before the bound change, so that trimming to it also
                    // removes what this branch changes. The column is tried at 0 first.
                    branches.push_back(Branch{static_cast<int>(domain.changeStack.size()),
                                              static_cast<int>(domain.changedCols.size()), branchCol, false});
                    domain.changeBound(HgDomainChange{0.0, branchCol, HgBoundType::kUpper},
                                       HgDomain::Reason::branching());
                    continue;
                }
                // Runs once the row's columns are all fixed, to carry the assignment into the rest
                // of the model. If that fails, the assignment is not counted. For x + y <= 1, the
                // assignments 00, 01 and 10 can be recorded and 11 cannot.
                domain.propagate();
                if (!domain.infeasible) recordAssignment(numSolutions++, rowCols, minOnes, maxOnes);
                backtrack = true;
            }
            // Backtrack to the newest branch that has its up branch left.
            bool resumed = false;
            while (!branches.empty()) {
                Branch& top = branches.back();
                domain.backtrack();
                // Without the trim, columns changed only in the abandoned branch would still be
                // flagged and pass for changed in the next assignment.
                domain.clearChangedCols(top.changedColsLen);
                if (!top.up) {
                    // Marks the second value as used, so that the next visit pops the branch.
                    top.up = true;
                    domain.changeBound(HgDomainChange{1.0, top.col, HgBoundType::kLower},
                                       HgDomain::Reason::branching());
                    resumed = true;
                    break;
                }
                branches.pop_back();
            }
            if (!resumed) break;
        }
        return numSolutions;
    };

    // Compared before and after a row to see whether it added to the clique table; bound changes
    // are tracked separately.
    auto progressState = [&]() {
        return std::make_pair(cliqueTable.numCliques(), cliqueTable.getSubstitutions().size());
    };

    int rowsWithoutProgress = 0;
    std::vector<HgCliqueTable::CliqueVar> clique;
    for (const Candidate& candidate : candidates) {
        const int row = std::get<3>(candidate);
        // Tested again because bounds learnt from earlier rows may have made the row redundant or
        // fixed some of its columns since the ranking.
        if (domain.isRedundantRow(row)) continue;
        if (!collectRowCols(row, cols) || cols.empty()) continue;
        const auto before = progressState();
        const int numK = static_cast<int>(cols.size());
        int minOnes = 0;
        int maxOnes = 0;
        const int numSolutions = enumerateRow(cols, minOnes, maxOnes);
        // The assignments cover every value of the row's columns, so if none survives the model
        // has no feasible point.
        if (numSolutions == 0) return finish(Result::kPrimalInfeasible);

        // A clique of the row's literals when every assignment has at most
        // one 1 (or at most one 0).
        if (maxOnes == 1 || minOnes == numK - 1) {
            // At most one 1 makes a clique of the literals x = 1; at most one 0 makes one of the
            // literals x = 0. With 110, 101 and 011, minOnes is 2 = 3 - 1, so the zeros form the
            // clique. If the number of ones never varies, exactly one literal holds, which the
            // minOnes == maxOnes argument passes on.
            const int value = maxOnes == 1 ? 1 : 0;
            clique.clear();
            for (int col : cols) clique.emplace_back(col, value);
            cliqueTable.addClique(*mipsolver, clique.data(), numK, minOnes == maxOnes, HgCliqueTable::kNoRow);
            if (domain.infeasible) return finish(Result::kPrimalInfeasible);
        }

        // Bounds that every feasible assignment tightens.
        for (int col : rowChangedCols) {
            const auto c = static_cast<std::size_t>(col);
            // Compared with the current bound rather than the reference, since adding the clique
            // may have changed the domain in the meantime.
            if (minLower[c] > domain.colLower[col])
                domain.changeBound(HgDomainChange{minLower[c], col, HgBoundType::kLower},
                                   HgDomain::Reason::unspecified());
            if (!domain.infeasible && maxUpper[c] < domain.colUpper[col])
                domain.changeBound(HgDomainChange{maxUpper[c], col, HgBoundType::kUpper},
                                   HgDomain::Reason::unspecified());
            minLower[c] = kHgInf;
            maxUpper[c] = -kHgInf;
            // Columns behind the break keep their summary values, but the check after the loop
            // then leaves the method.
            if (domain.infeasible) break;
        }
        rowChangedCols.clear();
        if (domain.infeasible) return finish(Result::kPrimalInfeasible);

        // Pairs equal or complementary in every feasible assignment.
        for (int p = 0; p < numK; ++p) {
            for (int q = p + 1; q < numK; ++q) {
                const int colP = cols[static_cast<std::size_t>(p)];
                const int colQ = cols[static_cast<std::size_t>(q)];
                // The bounds applied above may have fixed one of the two, and then the pair has no
                // relation left to record.
                if (domain.isFixed(colP) || domain.isFixed(colQ)) continue;
                bool same = true;
                bool opposite = true;
                for (int s = 0; s < numSolutions && (same || opposite); ++s) {
                    const bool equal = solutionValue(p, s) == solutionValue(q, s);
                    same = same && equal;
                    opposite = opposite && !equal;
                }
                if (!same && !opposite) continue;
                // Exactly one of the two literals holds. For an equal pair they are P = 0 and Q =
                // 1: P = 0 rules out Q = 1, so Q = 0, and P = 1 forces Q = 1. For a complementary
                // pair they are P = 0 and Q = 0, so one column is 0 and the other 1.
                HgCliqueTable::CliqueVar pair[2] = {HgCliqueTable::CliqueVar(colP, 0),
                                                    HgCliqueTable::CliqueVar(colQ, same ? 1 : 0)};
                cliqueTable.addClique(*mipsolver, pair, 2, true, HgCliqueTable::kNoRow);
                if (domain.infeasible) return finish(Result::kPrimalInfeasible);
            }
        }

        const bool boundsChanged = !domain.changedCols.empty();
        // The enumeration has trimmed its own entries, so what is listed here are the lasting
        // changes made from this row's findings. The reference takes them over for the next row.
        for (int col : domain.changedCols) {
            refLower[static_cast<std::size_t>(col)] = domain.colLower[col];
            refUpper[static_cast<std::size_t>(col)] = domain.colUpper[col];
        }
        // Empties the list and its flags for the next enumeration; a flag left set would make an
        // untouched column look changed.
        domain.clearChangedCols();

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
    // Also reached when no row qualified or the loop stopped early, so the work begun by
    // prepareProbing is completed on these paths too.
    if (const Result result =
            finaliseProbing(postsolve, firstCall, numFixed, numBoundChanges, numSubstituted, numCliqueEntries);
        result != Result::kOk)
        return finish(result);
    if (numFixed > 0 || numBoundChanges > 0 || numSubstituted > 0)
        hgLogDev(options->log_options, HgLogType::kInfo,
                 "Enumeration presolve fixed %d columns, tightened %d bounds and performed %d substitutions\n",
                 numFixed, numBoundChanges, numSubstituted);
    return finish(checkLimits(postsolve));
}

}  // namespace linh::presolve

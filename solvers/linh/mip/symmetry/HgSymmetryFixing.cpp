// Using the symmetries in the search: orbitope row types and orbitope fixing
// (only lexicographically decreasing matrix columns are kept, looking at the
// rows branched on, in branching order), the orbits of the stabiliser of a
// node's branching decisions, and orbital fixing over those orbits.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/mip/clique/HgCliqueTable.h"
#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/symmetry/HgSymmetry.h"

namespace linh {

namespace {

using Reason = HgDomain::Reason;

// Judged by the model's bounds, not the domain's, so a column still counts as binary after
// branching has fixed it.
bool isBinaryIn(const HgLp& lp, int column) {
    const std::size_t c = static_cast<std::size_t>(column);
    const HgVarType type = lp.integrality_.empty() ? HgVarType::kContinuous : lp.integrality_[c];
    return type != HgVarType::kContinuous && lp.col_lower_[c] == 0.0 && lp.col_upper_[c] == 1.0;
}

bool isPackingStatus(HgOrbitopeMatrix::RowPackingStatus status) {
    return status == HgOrbitopeMatrix::kPacking || status == HgOrbitopeMatrix::kComplementPacking;
}

}  // namespace

// ---- orbitope row types ----

void HgOrbitopeMatrix::determineOrbitopeType(HgCliqueTable& cliqueTable) {
    rowOfColumn.clear();
    for (int c = 0; c < width; ++c)
        for (int r = 0; r < height; ++r) rowOfColumn.insert(entry(r, c), r);
    rowPacking.assign(static_cast<std::size_t>(height), kUnknown);
    numPackingRows = 0;
    // Without a pair of columns there is nothing to test, and every row stays kUnknown.
    if (width < 2) return;

    const std::vector<HgCliqueTable::CliqueVar>& entries = cliqueTable.getEntries();
    // One pass over the pairs of a row at literal value `val`; true once
    // every row is a packing row of some kind.
    auto pass = [&](int val, RowPackingStatus success) {
        for (int i = 1; i < width; ++i)
            for (int j = 0; j < i; ++j)
                for (int r = 0; r < height; ++r) {
                    RowPackingStatus& status = rowPacking[static_cast<std::size_t>(r)];
                    if (status != kUnknown) continue;
                    if (entries.empty()) {
                        status = kNoPacking;
                        continue;
                    }
                    // A clique shared by one pair is a candidate, accepted if it holds all width
                    // entries of the row at this value. With width 3, a clique holding two of them
                    // leaves the row kUnknown and the next pair may find another; a pair without a
                    // common clique settles the row as kNoPacking.
                    const int id = cliqueTable.findCommonCliqueId(HgCliqueTable::CliqueVar(entry(r, j), val),
                                                                  HgCliqueTable::CliqueVar(entry(r, i), val));
                    if (id == -1) {
                        status = kNoPacking;
                        continue;
                    }
                    const HgCliqueTable::Clique& clique = cliqueTable.getCliques()[static_cast<std::size_t>(id)];
                    int count = 0;
                    for (int k = clique.start; k < clique.end; ++k) {
                        const HgCliqueTable::CliqueVar v = entries[static_cast<std::size_t>(k)];
                        if (static_cast<int>(v.val) != val) continue;
                        const int* row = rowOfColumn.find(v.col);
                        if (row != nullptr && *row == r) ++count;
                    }
                    if (count == width) {
                        status = success;
                        if (++numPackingRows == height) return true;
                    }
                }
        return false;
    };
    // The first pass looks for rows in which at most one entry can be 1. Rows that failed are
    // reopened for the second, where at most one entry can be 0; rows already found keep their
    // status.
    if (pass(1, kPacking)) return;
    for (RowPackingStatus& status : rowPacking)
        if (status == kNoPacking) status = kUnknown;
    pass(0, kComplementPacking);
}

// In a packing row the request moves to the leftmost unfixed entry before it: in a row of columns
// 4, 7, 9 with 4 fixed, a request for 9 yields 7. Columns outside the orbitope or in other kinds
// of row come back unchanged.
int HgOrbitopeMatrix::getBranchingColumn(const std::vector<double>& lower, const std::vector<double>& upper,
                                         int column) const {
    const int* row = rowOfColumn.find(column);
    if (row == nullptr || !isPackingStatus(rowPacking[static_cast<std::size_t>(*row)])) return column;
    for (int c = 0; c < width; ++c) {
        const int x = entry(*row, c);
        if (x == column) return column;
        if (lower[static_cast<std::size_t>(x)] != upper[static_cast<std::size_t>(x)]) return x;
    }
    return column;
}

// ---- orbitope fixing ----

int HgSymmetries::propagateOrbitopes(HgDomain& domain) const {
    if (orbitopeOfColumn.empty() || domain.branchPos.empty()) return 0;
    // The set visits each orbitope once and in index order, however often its columns were
    // branched on, so the order of fixings is reproducible.
    std::set<int> branched;
    for (const int pos : domain.branchPos) {
        const int* orbitope = orbitopeOfColumn.find(domain.changeStack[static_cast<std::size_t>(pos)].column);
        if (orbitope != nullptr) branched.insert(*orbitope);
    }
    int total = 0;
    for (const int index : branched) {
        total += orbitopeMatrices[static_cast<std::size_t>(index)].orbitalFixing(domain);
        if (domain.infeasible) break;
    }
    return total;
}

// Each row is listed once, in the order of its first branching, and this list is the order of
// significance when columns are compared. Branching on rows 2, 5, 2 gives 2, 5. A single row
// without packing status sends the whole list to the general method.
int HgOrbitopeMatrix::orbitalFixing(HgDomain& domain) const {
    std::vector<int> rows;
    std::vector<std::uint8_t> seen(static_cast<std::size_t>(height), 0);
    bool allPacking = true;
    for (const int pos : domain.branchPos) {
        const int* row = rowOfColumn.find(domain.changeStack[static_cast<std::size_t>(pos)].column);
        if (row == nullptr || seen[static_cast<std::size_t>(*row)]) continue;
        seen[static_cast<std::size_t>(*row)] = 1;
        rows.push_back(*row);
        if (!isPackingStatus(rowPacking[static_cast<std::size_t>(*row)])) allPacking = false;
    }
    if (rows.empty()) return 0;
    return allPacking ? orbitalFixingForPackingOrbitope(rows, domain) : orbitalFixingForFullOrbitope(rows, domain);
}

// An entry is marked when it has the value that at most one entry of its row can take: 1 in a
// packing row, 0 in a complement row. Ordered columns then form a staircase: the first listed row
// can be marked in column 0 alone, and the reach grows by one column after each row that can be
// marked at the current limit.
int HgOrbitopeMatrix::orbitalFixingForPackingOrbitope(const std::vector<int>& rows, HgDomain& domain) const {
    const int m = static_cast<int>(rows.size());
    auto packing = [&](int i) {
        return rowPacking[static_cast<std::size_t>(rows[static_cast<std::size_t>(i)])] == kPacking;
    };
    auto colOf = [&](int i, int c) { return entry(rows[static_cast<std::size_t>(i)], c); };
    auto isMarked = [&](int i, int x) { return packing(i) ? domain.colLower[x] > 0.5 : domain.colUpper[x] < 0.5; };
    auto canBeMarked = [&](int i, int x) { return packing(i) ? domain.colUpper[x] > 0.5 : domain.colLower[x] < 0.5; };
    int count = 0;
    // Fixes entry x of listed row i to its unmarked value unless it has it; false on infeasibility.
    auto fixUnmarked = [&](int i, int x) {
        if (packing(i)) {
            if (domain.colUpper[x] == 0.0) return true;
            domain.changeBound(HgBoundType::kUpper, x, 0.0, Reason::unspecified());
        } else {
            if (domain.colLower[x] == 1.0) return true;
            domain.changeBound(HgBoundType::kLower, x, 1.0, Reason::unspecified());
        }
        ++count;
        return !domain.infeasible;
    };

    std::vector<int> first(static_cast<std::size_t>(m), -1);
    for (int i = 0; i < m; ++i)
        for (int c = 0; c < width; ++c)
            if (isMarked(i, colOf(i, c))) {
                first[static_cast<std::size_t>(i)] = c;
                break;
            }

    // The rightmost column in which row i may be marked; a first mark beyond it rules out every
    // ordered matrix.
    int last = 0;
    for (int i = 0; i < m; ++i) {
        if (first[static_cast<std::size_t>(i)] > last) {
            domain.setInfeasible(Reason::unspecified());
            return count;
        }
        const int x = colOf(i, last);
        if (!canBeMarked(i, x)) continue;
        // Here k is the reach later rows would have if x stayed unmarked; a first mark beyond it
        // forces x to be marked. With width 3, two packing rows and entry (1, 1) at 1, row 1
        // exceeds k = 0, so entry (0, 0) is fixed to 1, and later (0, 1), (0, 2) and (1, 2) to 0.
        int k = last;
        for (int i2 = i + 1; i2 < m; ++i2) {
            if (first[static_cast<std::size_t>(i2)] > k) {
                if (packing(i))
                    domain.changeBound(HgBoundType::kLower, x, 1.0, Reason::unspecified());
                else
                    domain.changeBound(HgBoundType::kUpper, x, 0.0, Reason::unspecified());
                ++count;
                if (domain.infeasible) return count;
                break;
            }
            if (canBeMarked(i2, colOf(i2, k)) && ++k == width) break;
        }
        // The next column opens for later rows, but rows up to i cannot be marked there.
        if (++last == width) break;
        for (int r = 0; r <= i; ++r)
            if (!fixUnmarked(r, colOf(r, last))) return count;
    }
    // Columns past the final limit are out of reach for every listed row.
    for (int c = last + 1; c < width; ++c)
        for (int i = 0; i < m; ++i)
            if (!fixUnmarked(i, colOf(i, c))) return count;
    if (count > 0 && !domain.infeasible) domain.propagate();
    return count;
}

// Builds the lexicographically smallest and largest ordered matrices that agree with the current
// bounds, and fixes the entries on which these two settle the value. It does not use the packing
// status of the rows.
int HgOrbitopeMatrix::orbitalFixingForFullOrbitope(const std::vector<int>& rows, HgDomain& domain) const {
    const int n = width;
    const int m = static_cast<int>(rows.size());
    constexpr std::int8_t kFree = -1;
    // Tables column by column: value of entry (row i, matrix column c) at c * m + i.
    std::vector<std::int8_t> fixed(static_cast<std::size_t>(n) * static_cast<std::size_t>(m));
    auto cell = [m](std::vector<std::int8_t>& table, int c, int i) -> std::int8_t& {
        return table[static_cast<std::size_t>(c) * static_cast<std::size_t>(m) + static_cast<std::size_t>(i)];
    };
    for (int c = 0; c < n; ++c)
        for (int i = 0; i < m; ++i) {
            const int x = entry(rows[static_cast<std::size_t>(i)], c);
            cell(fixed, c, i) = domain.colLower[x] == 1.0 ? 1 : domain.colUpper[x] == 0.0 ? 0 : kFree;
        }

    // The smallest ordered completion (raise 1) fills the last column's free
    // entries with 0 and makes each earlier column the smallest one not below
    // its right neighbour; the largest (raise 0) fills the first column's
    // free entries with 1 and makes each later column the largest one not
    // above its left neighbour. False when no completion exists.
    auto complete = [&](std::vector<std::int8_t>& table, std::int8_t raise) {
        const std::int8_t rest = static_cast<std::int8_t>(1 - raise);
        const int first = raise == 1 ? n - 1 : 0;
        const int step = raise == 1 ? -1 : 1;
        for (int i = 0; i < m; ++i)
            if (cell(table, first, i) == kFree) cell(table, first, i) = rest;
        for (int c = first + step; c >= 0 && c < n; c += step) {
            const int neighbour = c - step;
            int differ = -1;
            // The first row where a fixed entry prevents copying the neighbour. The column must
            // then become strictly larger (raise 1) or smaller (raise 0) at a row k no later than
            // this, and the nearest such row changes it least. With raise 1, neighbour 0, 1 and
            // column free, 0, differ is 1, k moves to 0 and the column becomes 1, 0.
            for (int i = 0; i < m && differ == -1; ++i)
                if (cell(table, c, i) != kFree && cell(table, c, i) != cell(table, neighbour, i)) differ = i;
            int k = differ;
            if (differ != -1) {
                while (k >= 0 && !(cell(table, c, k) != rest && cell(table, neighbour, k) == rest)) --k;
                if (k < 0) return false;
            }
            for (int i = 0; i < m; ++i) {
                std::int8_t& value = cell(table, c, i);
                if (differ == -1 || i < k) {
                    if (value == kFree) value = cell(table, neighbour, i);
                } else if (i == k) {
                    value = raise;
                } else if (value == kFree) {
                    value = rest;
                }
            }
        }
        return true;
    };
    // The copy has to come before the move, which gives up the contents of fixed.
    std::vector<std::int8_t> smallest = fixed;
    std::vector<std::int8_t> largest = std::move(fixed);
    if (!complete(smallest, 1) || !complete(largest, 0)) {
        domain.setInfeasible(Reason::unspecified());
        return 0;
    }

    // Entries where both completions agree, down each column while they do,
    // are the same in every ordered completion.
    int count = 0;
    // The scan of a column stops at the first disagreement because rows below it are not settled:
    // with 1, 0, 0 and 1, 1, 0 just the first entry is fixed, although the third agrees.
    for (int c = 0; c < n; ++c)
        for (int i = 0; i < m && cell(smallest, c, i) == cell(largest, c, i); ++i) {
            const int x = entry(rows[static_cast<std::size_t>(i)], c);
            if (domain.colLower[x] == domain.colUpper[x]) continue;
            if (cell(smallest, c, i) == 1)
                domain.changeBound(HgBoundType::kLower, x, 1.0, Reason::unspecified());
            else
                domain.changeBound(HgBoundType::kUpper, x, 0.0, Reason::unspecified());
            ++count;
            if (domain.infeasible) return count;
        }
    domain.propagate();
    return count;
}

// ---- the symmetry record ----

void HgSymmetries::clear() {
    domainColumns.clear();
    generators.clear();
    columnSlot.clear();
    orbitopeMatrices.clear();
    orbitopeOfColumn.clear();
    numKeptGenerators = 0;
    numFoundGenerators = 0;
}

// Returns a slot of domainColumns, not a column number, or -1 for a column that has no slot.
int HgSymmetries::getOrbit(int column, std::vector<int>& orbitParent, std::vector<int>& compressStack) const {
    const int slot = getPosition(column);
    return slot == -1 ? -1 : hgFindRoot(orbitParent, compressStack, slot);
}

// Union by size. Sizes are kept up to date at roots alone, so an orbit's size has to be read at
// the slot that getOrbit returns.
void HgSymmetries::mergeOrbits(int column1, int column2, std::vector<int>& orbitParent, std::vector<int>& orbitSize,
                               std::vector<int>& compressStack) const {
    if (column1 == column2) return;
    const int a = getOrbit(column1, orbitParent, compressStack);
    const int b = getOrbit(column2, orbitParent, compressStack);
    if (a == b || a == -1 || b == -1) return;
    const std::size_t ua = static_cast<std::size_t>(a);
    const std::size_t ub = static_cast<std::size_t>(b);
    if (orbitSize[ua] <= orbitSize[ub]) {
        orbitParent[ua] = b;
        orbitSize[ub] += orbitSize[ua];
    } else {
        orbitParent[ub] = a;
        orbitSize[ua] += orbitSize[ub];
    }
}

// ---- stabiliser orbits ----

std::shared_ptr<const StabilizerOrbits> HgSymmetries::computeStabilizerOrbits(
    const HgDomain& domain, StabilizerOrbitWorkspace& workspace) const {
    const HgLp& lp = *domain.mipsolver->model;
    std::vector<int> branchedSlots;
    for (const int pos : domain.branchPos) {
        const HgDomainChange& change = domain.changeStack[static_cast<std::size_t>(pos)];
        const int slot = getPosition(change.column);
        if (slot == -1) continue;
        // Lowering the upper bound of a binary column keeps the symmetry.
        if (change.boundType == HgBoundType::kLower || !isBinaryIn(lp, change.column)) branchedSlots.push_back(slot);
    }

    const std::size_t n = domainColumns.size();
    // The workspace is reset by each call, so it can be reused from node to node but not shared by
    // two calls running at once.
    workspace.orbitParent.resize(n);
    workspace.orbitSize.assign(n, 1);
    workspace.compressStack.clear();
    for (std::size_t j = 0; j < n; ++j) workspace.orbitParent[j] = static_cast<int>(j);
    // Generator p occupies n consecutive entries, the images of domainColumns in order. Those that
    // fix every branched slot generate a subgroup of the stabiliser, so the orbits built here can
    // be finer than the true ones but not coarser.
    for (int p = 0; p < numKeptGenerators; ++p) {
        const int* image = &generators[static_cast<std::size_t>(p) * n];
        bool fixesBranched = true;
        for (const int slot : branchedSlots)
            if (image[slot] != domainColumns[static_cast<std::size_t>(slot)]) {
                fixesBranched = false;
                break;
            }
        if (!fixesBranched) continue;
        for (std::size_t j = 0; j < n; ++j)
            if (image[j] != domainColumns[j])
                mergeOrbits(domainColumns[j], image[j], workspace.orbitParent, workspace.orbitSize,
                            workspace.compressStack);
    }

    auto orbits = std::make_shared<StabilizerOrbits>();
    std::vector<std::pair<int, int>> grouped;
    for (const int x : domainColumns) {
        const std::size_t c = static_cast<std::size_t>(x);
        // Integer columns alone in their orbit become stable, and binary ones in larger orbits are
        // grouped for fixing. Continuous columns and other integers in larger orbits enter neither
        // list, so isStabilized returns false for them.
        if (lp.integrality_.empty() || lp.integrality_[c] == HgVarType::kContinuous) continue;
        const int root = getOrbit(x, workspace.orbitParent, workspace.compressStack);
        if (workspace.orbitSize[static_cast<std::size_t>(root)] == 1)
            orbits->stableColumns.push_back(x);
        else if (isBinaryIn(lp, x))
            grouped.emplace_back(root, x);
    }
    std::sort(orbits->stableColumns.begin(), orbits->stableColumns.end());
    // Sorting by root, then column, makes each orbit a contiguous run. Pairs (2, 5), (2, 9), (4,
    // 1), (4, 3), (4, 7) give orbitColumns 5, 9, 1, 3, 7 and orbitBegin 0, 2, 5, whose last entry
    // closes the final orbit.
    std::sort(grouped.begin(), grouped.end());
    orbits->orbitColumns.reserve(grouped.size());
    for (std::size_t k = 0; k < grouped.size(); ++k) {
        if (k == 0 || grouped[k].first != grouped[k - 1].first) orbits->orbitBegin.push_back(static_cast<int>(k));
        orbits->orbitColumns.push_back(grouped[k].second);
    }
    if (!grouped.empty()) orbits->orbitBegin.push_back(static_cast<int>(grouped.size()));
    // This is a plain pointer, so the symmetry object has to outlive the orbits, and clearing it
    // makes them stale.
    orbits->symmetries = this;
    return orbits;
}

// A column without a slot is not moved by the recorded symmetries and counts as stabilised. The
// search relies on stableColumns being sorted.
bool StabilizerOrbits::isStabilized(int column) const {
    if (symmetries == nullptr || symmetries->getPosition(column) == -1) return true;
    return std::binary_search(stableColumns.begin(), stableColumns.end(), column);
}

// Handles the orbitopes first, then gives each orbit that contains a fixed column that column's
// value throughout. The result counts the bound changes made by these two steps, not those that
// propagation adds.
int StabilizerOrbits::orbitalFixing(HgDomain& domain) const {
    int total = symmetries != nullptr ? symmetries->propagateOrbitopes(domain) : 0;
    // Without grouped columns orbitBegin is empty as well, and numOrbits would come out as -1.
    if (domain.infeasible || orbitColumns.empty()) return total;
    const int numOrbits = static_cast<int>(orbitBegin.size()) - 1;
    int i = 0;
    while (i < numOrbits) {
        const int begin = orbitBegin[static_cast<std::size_t>(i)];
        const int end = orbitBegin[static_cast<std::size_t>(i) + 1];
        int fixedColumn = -1;
        for (int k = begin; k < end && fixedColumn == -1; ++k) {
            const int x = orbitColumns[static_cast<std::size_t>(k)];
            if (domain.colLower[x] == domain.colUpper[x]) fixedColumn = x;
        }
        if (fixedColumn == -1) {
            ++i;
            continue;
        }
        // Taken before the changes so that further growth shows what propagation added: with 3
        // changes and a stack going from 40 to 45, two more bounds moved and the scan restarts at
        // orbit 0. Each restart follows at least one new fixing, so the loop ends.
        const std::size_t stackBefore = domain.changeStack.size();
        const bool toOne = domain.colLower[fixedColumn] == 1.0;
        int changes = 0;
        for (int k = begin; k < end; ++k) {
            const int x = orbitColumns[static_cast<std::size_t>(k)];
            if (toOne) {
                if (domain.colLower[x] == 1.0) continue;
                domain.changeBound(HgBoundType::kLower, x, 1.0, HgDomain::Reason::unspecified());
            } else {
                if (domain.colUpper[x] == 0.0) continue;
                domain.changeBound(HgBoundType::kUpper, x, 0.0, HgDomain::Reason::unspecified());
            }
            ++total;
            ++changes;
            if (domain.infeasible) return total;
        }
        if (changes == 0) {
            ++i;
            continue;
        }
        domain.propagate();
        if (domain.infeasible) return total;
        // Propagation fixed more: earlier orbits may now hold a fixed column.
        if (domain.changeStack.size() - stackBefore > static_cast<std::size_t>(changes))
            i = 0;
        else
            ++i;
    }
    return total;
}

}  // namespace linh

// The objective data of a MIP solve: cost columns in a fixed order, their clique partition and integral scale.
#include "solvers/linh/mip/domain/HgObjectiveFunction.h"

#include <pdqsort.h>

#include <algorithm>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/mip/clique/HgCliqueTable.h"
#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/mip/cuts/HgIntegers.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/util/HgHashHelpers.h"

namespace linh {

namespace {

// Reorders [begin, end) so that the columns satisfying pred come first, by swapping the first column that
// fails from the front with the last that holds from the back; returns the end of the first part.
template <typename Pred>
int twoEndedPartition(presolve::HgIntVector<int>& cols, int begin, int end, Pred pred) {
    int front = begin;
    int back = end - 1;
    while (true) {
        while (front <= back && pred(cols[front])) ++front;
        while (back >= front && !pred(cols[back])) --back;
        if (front >= back) break;
        std::swap(cols[front], cols[back]);
    }
    return front;
}

}  // namespace

HgObjectiveFunction::HgObjectiveFunction(const HgMipSolver& mipsolver) : model(mipsolver.model) {
    const HgLp& lp = *model;
    const double* cost = lp.col_cost_.data();
    colPartitionPos.assign(static_cast<std::size_t>(lp.num_col_), -1);
    partitionStart.assign(1, 0);
    for (int c = 0; c < lp.num_col_; ++c)
        if (cost[c] != 0.0) costColumns.push_back(c);
    if (costColumns.empty()) {
        costScale = 1.0;
        return;
    }
    const bool anyIntegrality = !lp.integrality_.empty();
    auto integral = [&](int c) { return anyIntegrality && lp.integrality_.data()[c] != HgVarType::kContinuous; };
    auto binary = [&](int c) { return lp.col_lower_.data()[c] == 0.0 && lp.col_upper_.data()[c] == 1.0; };
    const int numCost = static_cast<int>(costColumns.size());
    numIntegralCosts = twoEndedPartition(costColumns, 0, numCost, integral);
    numBinaryCosts = twoEndedPartition(costColumns, 0, numIntegralCosts, binary);
    costValues.resize(costColumns.size());
    for (std::size_t j = 0; j < costColumns.size(); ++j) costValues[j] = cost[costColumns[j]];
}

void HgObjectiveFunction::setupCliquePartition(const HgDomain& globaldom, HgCliqueTable& cliqueTable) {
    if (numBinaryCosts <= 1) return;
    const auto numBinary = static_cast<std::size_t>(numBinaryCosts);
    std::vector<HgCliqueTable::CliqueVar> literals;
    literals.reserve(numBinary);
    for (std::size_t j = 0; j < numBinary; ++j) literals.emplace_back(costColumns[j], costValues[j] < 0 ? 1 : 0);
    std::vector<int> cliqueStart;
    cliqueTable.cliquePartition(model->col_cost_, literals, cliqueStart);

    const std::size_t numCliques = cliqueStart.size() - 1;
    partitionStart.assign(1, 0);
    int position = 0;
    for (std::size_t k = 0; k < numCliques; ++k) {
        const int begin = cliqueStart[k];
        const int end = cliqueStart[k + 1];
        if (end - begin < 2) continue;
        for (int i = begin; i < end; ++i)
            colPartitionPos[static_cast<int>(literals[static_cast<std::size_t>(i)].col)] = position++;
        partitionStart.push_back(position);
    }
    if (partitionStart.size() == 1) return;

    // Partition members by their position; the other binaries after them in an order fixed by their hash.
    pdqsort(costColumns.begin(), costColumns.begin() + numBinaryCosts, [&](int a, int b) {
        const auto pa = static_cast<unsigned>(colPartitionPos[a]);
        const auto pb = static_cast<unsigned>(colPartitionPos[b]);
        if (pa != pb) return pa < pb;
        return HgHashHelpers::hash(a) < HgHashHelpers::hash(b);
    });
    for (std::size_t j = 0; j < numBinary; ++j) costValues[j] = model->col_cost_.data()[costColumns[j]];
}

void HgObjectiveFunction::checkIntegrality(double epsilon) {
    if (numIntegralCosts != static_cast<int>(costColumns.size())) return;
    if (costColumns.empty()) {
        costScale = 1.0;
        return;
    }
    costScale = HgIntegers::integralScale(costValues, epsilon, epsilon);
    if (epsilon < costScale * 1e-14) costScale = 0.0;
}

}  // namespace linh

#pragma once
// HgObjectiveFunction: the objective data of one MIP solve. The columns with a nonzero cost are kept in a
// fixed order (binary columns of kept clique partitions, each partition contiguous; other binaries; other
// integers; continuous columns), with the clique partition of the binary cost columns and the integral scale of
// the objective. The domain's objective propagation is built from it.
#include <cstdint>
#include <vector>

#include "solvers/linh/presolve/HgIntVector.h"

namespace linh {

class HgMipSolver;
class HgDomain;
class HgCliqueTable;
class HgLp;

class HgObjectiveFunction {
public:
    explicit HgObjectiveFunction(const HgMipSolver& mipsolver);

    // Groups the binary cost columns into cliques of the clique table; keeps the cliques of two or more.
    void setupCliquePartition(const HgDomain& globaldom, HgCliqueTable& cliqueTable);
    // Sets the integral scale of the objective: 0 when it is not integral (or the scale is too large).
    void checkIntegrality(double epsilon);

    const HgLp* getModel() const { return model; }
    double getCostScale() const { return costScale; }
    bool isIntegral() const { return costScale != 0.0; }
    bool isZero() const { return costColumns.empty(); }
    int getNumIntegralCosts() const { return numIntegralCosts; }
    int getNumBinaryCosts() const { return numBinaryCosts; }
    const presolve::HgIntVector<int>& getCostColumns() const { return costColumns; }
    const presolve::HgIntVector<double>& getCostValues() const { return costValues; }
    const presolve::HgIntVector<int>& getPartitionStart() const { return partitionStart; }
    int getNumPartitions() const { return static_cast<int>(partitionStart.size()) - 1; }
    const presolve::HgIntVector<int>& getColPartitionPos() const { return colPartitionPos; }

private:
    const HgLp* model = nullptr;
    double costScale = 0.0;
    int numIntegralCosts = 0;
    int numBinaryCosts = 0;
    presolve::HgIntVector<int> costColumns;
    presolve::HgIntVector<double> costValues;
    presolve::HgIntVector<int> partitionStart;
    presolve::HgIntVector<int> colPartitionPos;
};

}  // namespace linh

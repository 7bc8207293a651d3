#pragma once
// Symmetry handling of the MIP solver: detected symmetries, orbitopes and the
// orbits of stabilisers. Detection comes with a later stage of the solver;
// here it never finds a symmetry, so every column takes part in none and
// orbital fixing and orbitope propagation do nothing.
#include <cstdint>
#include <memory>
#include <vector>

#include "solvers/linh/util/HgHashTable.h"

namespace linh {

class HgDomain;
class HgLp;
class HgCliqueTable;

// Scratch of computeStabilizerOrbits, overwritten by every call.
struct StabilizerOrbitWorkspace {
    std::vector<int> orbitParent;
    std::vector<int> orbitSize;
    std::vector<int> compressStack;
};

struct StabilizerOrbits {
    std::vector<int> orbitCols;
    std::vector<int> orbitStarts;
    std::vector<int> stabilizedCols;

    bool isStabilized(int col) const { return true; }
    // Fixes columns by orbital fixing; returns the number fixed.
    int orbitalFixing(HgDomain& domain) const { return 0; }
};

struct HgOrbitopeMatrix {
    int rowLength = 0;
    int numRows = 0;
    int numPackingRows = 0;
    void determineOrbitopeType(HgCliqueTable& cliquetable) {}
    // The column to branch on in place of col within the orbitope.
    int getBranchingColumn(const std::vector<double>& colLower, const std::vector<double>& colUpper, int col) const {
        return col;
    }
};

class HgSymmetries {
public:
    void clear() {
        permutationColumns.clear();
        permutations.clear();
        orbitPartition.clear();
        orbitSize.clear();
        columnPosition.clear();
        orbitopes.clear();
        columnToOrbitope.clear();
        numPerms = 0;
        numGenerators = 0;
    }
    std::shared_ptr<const StabilizerOrbits> computeStabilizerOrbits(const HgDomain& localdom,
                                                                    StabilizerOrbitWorkspace& workspace) const {
        return std::make_shared<const StabilizerOrbits>();
    }
    // Propagates the orbitopes in the domain; returns the number of changes.
    int propagateOrbitopes(HgDomain& domain) const { return 0; }
    // Position of a column in the symmetry data, -1 when it takes part in none.
    int getPosition(int col) const {
        return columnPosition.empty() ? -1 : columnPosition[static_cast<std::size_t>(col)];
    }
    int numOrbitopeColumns() const { return 0; }

    std::vector<int> permutationColumns;
    std::vector<int> permutations;
    std::vector<int> orbitPartition;
    std::vector<int> orbitSize;
    std::vector<int> columnPosition;
    std::vector<HgOrbitopeMatrix> orbitopes;
    // Orbitope of each column that lies in one.
    HgHashTable<int, int> columnToOrbitope;
    int numPerms = 0;
    int numGenerators = 0;
};

class HgSymmetryDetection {
public:
    void loadModelAsGraph(const HgLp& model, double epsilon) {}
    // False when no symmetry can exist; detection is not built yet.
    bool initializeDetection() { return false; }
    void run(HgSymmetries& symmetries) {}
};

}  // namespace linh

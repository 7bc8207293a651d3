#include "solvers/linh/mip/HgCliqueTable.h"

namespace linh {

HgCliqueTable::HgCliqueTable(int numCol)
    : largeCliqueSets(2 * static_cast<std::size_t>(numCol)),
      pairCliqueSets(2 * static_cast<std::size_t>(numCol)),
      literalCliqueCount(2 * static_cast<std::size_t>(numCol)),
      colSubstitution(static_cast<std::size_t>(numCol)),
      colRetired(static_cast<std::size_t>(numCol)) {}

HgCliqueTable::~HgCliqueTable() = default;

// Clique extraction from rows, cuts and the objective cutoff comes with the MIP strength work; until then the
// table learns cliques only from its other producers.
void HgCliqueTable::extractCliques(const HgMipSolver&, std::vector<int>&, std::vector<double>&,
                                   std::vector<signed char>&, double, int, std::vector<int>&, std::vector<CliqueVar>&,
                                   double) {}
void HgCliqueTable::extractCliques(HgMipSolver&, bool) {}
void HgCliqueTable::extractCliquesFromCut(const HgMipSolver&, const int*, const double*, int, double) {}
void HgCliqueTable::extractObjCliques(HgMipSolver&) {}

}  // namespace linh

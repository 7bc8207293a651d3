#pragma once
// Literals of the clique-table tests: pos(j) stands for x_j = 1, neg(j) for
// x_j = 0, and kNoRow marks a clique that no model row gave.
#include "solvers/linh/mip/clique/HgCliqueTable.h"

namespace linh::testing {

inline constexpr int kNoRow = HgCliqueTable::kNoRow;

inline HgCliqueTable::CliqueVar pos(int col) { return HgCliqueTable::CliqueVar(col, 1); }
inline HgCliqueTable::CliqueVar neg(int col) { return HgCliqueTable::CliqueVar(col, 0); }

}  // namespace linh::testing

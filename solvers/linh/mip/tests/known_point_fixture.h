#pragma once
// Point files for the MIP solver's known-point check (the option
// mip_known_point_file): writeKnownPoint writes a point of a model as the
// check reads it, one `column value` line per nonzero value, the columns by
// name or as c<index> when the model has no names.
//
//   zb::testing::temp_dir dir("known_point");
//   solver.setOptionValue("mip_known_point_file", writeKnownPoint(dir / "opt.sol", lp, x));
//   // a step that removes x ends the solve with HgModelStatus::kSolveError
#include <cstddef>
#include <fstream>
#include <string>
#include <vector>

#include "solvers/linh/lp/HgLp.h"

namespace linh::testing {

// Writes x for the columns of lp to `path` and returns the path.
inline std::string writeKnownPoint(const std::string& path, const HgLp& lp, const std::vector<double>& x) {
    std::ofstream out(path);
    out.precision(17);
    for (std::size_t j = 0; j < x.size(); ++j) {
        if (x[j] == 0.0) continue;
        out << (lp.col_names_.empty() ? "c" + std::to_string(j) : lp.col_names_[j]) << ' ' << x[j] << '\n';
    }
    return path;
}

}  // namespace linh::testing

#pragma once
// Ranging records of an optimal simplex solve and their text form.
//
// Each record has four parallel vectors: the cost or bound at the end of the
// range (+-infinity when unlimited), the objective there, and the variables
// that enter and leave the basis there (-1 when none). Variables are numbered
// as in the simplex kernel: columns first, then row i as num_col + i.
#include <cstdio>
#include <vector>

#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

struct HgRangingRecord {
    std::vector<double> value;
    std::vector<double> objective;
    std::vector<int> entering;
    std::vector<int> leaving;

    void clear() {
        value.clear();
        objective.clear();
        entering.clear();
        leaving.clear();
    }
    void resize(int size) {
        const auto n = static_cast<std::size_t>(size);
        value.assign(n, 0.0);
        objective.assign(n, 0.0);
        entering.assign(n, 0);
        leaving.assign(n, 0);
    }
};

struct HgRanging {
    bool valid = false;
    // The cost records have num_col + num_row entries, of which the column
    // entries carry results; the bound records one entry per column or row.
    HgRangingRecord cost_up;
    HgRangingRecord cost_down;
    HgRangingRecord col_bound_up;
    HgRangingRecord col_bound_down;
    HgRangingRecord row_bound_up;
    HgRangingRecord row_bound_down;

    void invalidate() { valid = false; }
    void clear() {
        valid = false;
        cost_up.clear();
        cost_down.clear();
        col_bound_up.clear();
        col_bound_down.clear();
        row_bound_up.clear();
        row_bound_down.clear();
    }
};

// The record in the pretty style (style 1) or the raw style (any other
// value). The LP needs a name for every column and row, and the basis and
// solution must fit it.
void writeRangingFile(FILE* file, const HgLogOptions& log_options, const HgLp& lp, double objective_function_value,
                      const HgBasis& basis, const HgSolution& solution, const HgRanging& ranging, int style);

}  // namespace linh

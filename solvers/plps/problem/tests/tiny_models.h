#pragma once
// Tiny problems shared by the presolver's tests: each is small enough to
// reduce and postsolve by hand. Rows and columns are given as dense lists
// so that a test reads like the model it builds.

#include <limits>
#include <string>
#include <vector>

#include "solvers/plps/problem/postsolve_storage.h"
#include "solvers/plps/problem/problem_builder.h"

namespace plps::testing {

inline constexpr double inf = std::numeric_limits<double>::infinity();

// A dense description of a problem; an infinite side or bound is +-inf.
struct TinyModel {
    std::vector<double> objective;
    std::vector<double> lower;
    std::vector<double> upper;
    std::vector<bool> integral;             // empty: all continuous
    std::vector<std::vector<double>> rows;  // dense coefficients, one list per row
    std::vector<double> lhs;
    std::vector<double> rhs;
    double offset = 0.0;
    bool maximise = false;
};

inline Problem build(const TinyModel& m) {
    ProblemBuilder b;
    const int cols = static_cast<int>(m.objective.size());
    const int rows = static_cast<int>(m.rows.size());
    b.setNumCols(cols);
    b.setNumRows(rows);
    b.setObjOffset(m.offset);
    b.setMaximise(m.maximise);
    for (int j = 0; j < cols; ++j) {
        const auto c = at(j);
        b.setObj(j, m.objective[c]);
        b.setColBounds(j, m.lower[c], m.upper[c]);
        b.setColIntegral(j, !m.integral.empty() && m.integral[c]);
        b.setColName(j, "x" + std::to_string(j));
    }
    for (int i = 0; i < rows; ++i) {
        const auto r = at(i);
        b.setRowBounds(i, m.lhs[r], m.rhs[r]);
        b.setRowName(i, "r" + std::to_string(i));
        for (int j = 0; j < cols; ++j)
            if (m.rows[r][at(j)] != 0.0) b.addEntry(i, j, m.rows[r][at(j)]);
    }
    return b.build();
}

// x0 + x1 >= 1, x0 - x1 <= 1 and 2 x0 + x1 = 3 (an equation), x in [0, 4]:
// three rows of every kind, no reduction by trivial presolve alone.
inline TinyModel three_row_lp() {
    return {{1.0, 2.0},       {0.0, 0.0},     {4.0, 4.0}, {}, {{1.0, 1.0}, {1.0, -1.0}, {2.0, 1.0}},
            {1.0, -inf, 3.0}, {inf, 1.0, 3.0}};
}

// A singleton equation 2 x0 = 4 fixes x0 at 2; x1 sits in no row (an empty
// column) with cost 1 and bounds [1, 5], so it goes to 1; the row
// x0 + x2 <= 10 with x2 in [0, 3] is redundant (activity at most 5).
inline TinyModel fixings_lp() {
    return {{3.0, 1.0, -1.0}, {0.0, 1.0, 0.0}, {5.0, 5.0, 3.0}, {}, {{2.0, 0.0, 0.0}, {1.0, 0.0, 1.0}},
            {4.0, -inf},      {4.0, 10.0}};
}

// three_row_lp with a postsolve storage whose mappings look as after one
// renumbering: current column c is original column 1 - c, current row r is
// original row (r + 1) mod 3. Records written into it carry original
// indices that differ from the current ones, so a reader that forgets the
// mapping is caught.
struct RemappedStorage {
    Problem problem = build(three_row_lp());
    PostsolveStorage storage{problem, Num{}};

    explicit RemappedStorage(PostsolveType type) {
        storage.postsolve_type = type;
        storage.original_col_mapping = {1, 0};
        storage.original_row_mapping = {1, 2, 0};
    }
};

}  // namespace plps::testing

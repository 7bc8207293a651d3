#pragma once
// plps::Problem: the presolver's own problem, a linear or mixed-integer
// program in minimisation form. The matrix is held twice (constraint_matrix.h);
// column bounds and flags sit in the variable domains; names stay in the
// numbering of the input problem. Row activities and locks are kept by the
// problem update during a presolve. Built only by ProblemBuilder.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "solvers/plps/problem/activity.h"
#include "solvers/plps/problem/constraint_matrix.h"
#include "solvers/plps/problem/symmetry.h"
#include "solvers/plps/problem/types.h"
#include "solvers/plps/problem/variable_domains.h"

namespace plps {

class Problem {
public:
    Problem() = default;
    Problem(const Problem&) = default;
    Problem& operator=(const Problem&) = default;
    // Takes every array and text; the source is left empty.
    Problem(Problem&& other) noexcept;
    Problem& operator=(Problem&& other) noexcept;

    int getNRows() const { return matrix.getNRows(); }
    int getNCols() const { return matrix.getNCols(); }
    int getNnz() const { return matrix.getNnz(); }
    bool test_flag(ProblemFlag flag) const { return (flags & static_cast<std::uint8_t>(flag)) != 0; }
    void set_flag(ProblemFlag flag) { flags = static_cast<std::uint8_t>(flags | static_cast<std::uint8_t>(flag)); }

    // Replaces the bounds and flags, then recounts the continuous and the
    // integral columns.
    void setVariableDomains(VariableDomains domains);

    // Activities of every row from scratch.
    void recomputeAllActivities();
    // Locks of every column from scratch.
    void recomputeLocks();
    // Flags column bounds that the rows already imply as infinite (for a
    // column that has one infinite bound); returns (bounds removed, new free
    // columns). Changes only the flags and activities passed in.
    std::pair<int, int> removeRedundantBounds(const Num& num, std::vector<ColFlags>& colFlags,
                                              std::vector<RowActivity>& activities) const;
    // Removes column `col` from the objective through equation row `row`.
    void substituteVarInObj(const Num& num, int col, int row);
    // Renumbers rows and columns densely; returns (row map, column map).
    std::pair<std::vector<int>, std::vector<int>> compress(bool full);

    std::string name;
    std::string objective_name;
    std::vector<double> objective;  // always of a minimisation
    double offset = 0.0;
    ConstraintMatrix matrix;
    VariableDomains domains;
    std::uint8_t flags = 0;  // ProblemFlag bits
    bool maximise = false;   // coefficients and offset were negated on the way in
    int continuous_count = 0;
    int integer_count = 0;
    std::vector<std::string> col_names;
    std::vector<std::string> row_names;
    std::vector<RowActivity> activities;
    std::vector<Locks> locks;
    SymmetryStorage symmetries;
};

}  // namespace plps

#include "solvers/plps/problem/problem_builder.h"

#include <cmath>

namespace plps {

void ProblemBuilder::reserve(int nnz, int rows, int cols) {
    m_buffer.reserve(nnz);
    const auto r = at(rows);
    const auto c = at(cols);
    m_objective.reserve(c);
    m_domains.lower_bounds.reserve(c);
    m_domains.upper_bounds.reserve(c);
    m_domains.flags.reserve(c);
    m_col_names.reserve(c);
    m_lhs.reserve(r);
    m_rhs.reserve(r);
    m_row_flags.reserve(r);
    m_row_names.reserve(r);
}

void ProblemBuilder::setNumCols(int n) {
    const auto c = at(n);
    m_objective.resize(c, 0.0);
    m_domains.lower_bounds.resize(c, 0.0);
    m_domains.upper_bounds.resize(c, 0.0);
    m_domains.flags.resize(c);
    m_col_names.resize(c);
}

void ProblemBuilder::setNumRows(int n) {
    const auto r = at(n);
    m_lhs.resize(r, 0.0);
    m_rhs.resize(r, 0.0);
    m_row_flags.resize(r);
    m_row_names.resize(r);
}

void ProblemBuilder::setColLbInf(int col, bool infinite) {
    ColFlags& f = m_domains.flags[at(col)];
    infinite ? f.set(ColFlag::kLowerInfinite) : f.unset(ColFlag::kLowerInfinite);
}

void ProblemBuilder::setColUbInf(int col, bool infinite) {
    ColFlags& f = m_domains.flags[at(col)];
    infinite ? f.set(ColFlag::kUpperInfinite) : f.unset(ColFlag::kUpperInfinite);
}

void ProblemBuilder::setColIntegral(int col, bool integral) {
    ColFlags& f = m_domains.flags[at(col)];
    integral ? f.set(ColFlag::kIntegerCol) : f.unset(ColFlag::kIntegerCol);
}

void ProblemBuilder::setRowLhsInf(int row, bool infinite) {
    RowFlags& f = m_row_flags[at(row)];
    if (infinite) {
        f.set(RowFlag::kLhsInfinite);
        f.unset(RowFlag::kEquality);
    } else {
        f.unset(RowFlag::kLhsInfinite);
    }
}

void ProblemBuilder::setRowRhsInf(int row, bool infinite) {
    RowFlags& f = m_row_flags[at(row)];
    if (infinite) {
        f.set(RowFlag::kRhsInfinite);
        f.unset(RowFlag::kEquality);
    } else {
        f.unset(RowFlag::kRhsInfinite);
    }
}

void ProblemBuilder::setRowBounds(int row, double lhs, double rhs) {
    const bool lhsInf = std::isinf(lhs) && lhs < 0;
    const bool rhsInf = std::isinf(rhs) && rhs > 0;
    setRowLhsInf(row, lhsInf);
    setRowRhsInf(row, rhsInf);
    setRowLhs(row, lhsInf ? 0.0 : lhs);
    setRowRhs(row, rhsInf ? 0.0 : rhs);
}

void ProblemBuilder::setColBounds(int col, double lower, double upper) {
    const bool lbInf = std::isinf(lower) && lower < 0;
    const bool ubInf = std::isinf(upper) && upper > 0;
    setColLbInf(col, lbInf);
    setColUbInf(col, ubInf);
    setColLb(col, lbInf ? 0.0 : lower);
    setColUb(col, ubInf ? 0.0 : upper);
}

Problem ProblemBuilder::build() {
    Problem problem;
    problem.name = std::move(m_name);
    problem.objective_name = std::move(m_objective_name);
    problem.maximise = m_maximise;

    const int rows = getNumRows();
    const int cols = getNumCols();
    SparseStorage rowStore = m_buffer.buildCSR(rows, cols, 2.0, 4);
    SparseStorage colStore = m_buffer.buildCSC(rows, cols, 2.0, 4);
    problem.matrix = ConstraintMatrix(std::move(rowStore), std::move(colStore), std::move(m_lhs), std::move(m_rhs),
                                      std::move(m_row_flags));
    m_lhs.clear();
    m_rhs.clear();
    m_row_flags.clear();
    m_buffer.clear();

    problem.objective = m_objective;
    problem.offset = m_offset;
    problem.setVariableDomains(std::move(m_domains));
    m_domains = VariableDomains{};
    problem.col_names = std::move(m_col_names);
    problem.row_names = std::move(m_row_names);
    m_col_names.clear();
    m_row_names.clear();

    ConstraintMatrix& m = problem.matrix;
    for (std::size_t i = 0; i < m.rowFlagList.size(); ++i) {
        RowFlags& f = m.rowFlagList[i];
        if (!f.test(RowFlag::kLhsInfinite, RowFlag::kRhsInfinite) && m.leftSides[i] == m.rightSides[i])
            f.set(RowFlag::kEquality);
    }
    if (problem.integer_count == 0) problem.set_flag(ProblemFlag::kContinuous);
    return problem;
}

}  // namespace plps

#pragma once
// plps::ProblemBuilder: collects a problem column by column and row by row,
// with its non-zeros in any order, and builds the plps::Problem. The
// non-zeros go into a MatrixBuffer, from which both stores are written in
// the trees' order with room factor 2.0 and 4 spare slots per line.
//
//   ProblemBuilder b;
//   b.setNumCols(n); b.setNumRows(m);
//   b.setColBounds(j, 0.0, inf); b.setObj(j, 1.0);
//   b.setRowBounds(i, 1.0, inf); b.addEntry(i, j, 2.0);
//   Problem p = b.build();
//
// Entries are kept in the order added and sorted into both stores by stable
// counting sorts, which gives the order of MatrixBuffer's tree walks (by
// line, then minor index, then order of addition) in linear time.

#include <string>
#include <utility>
#include <vector>

#include "solvers/plps/problem/problem.h"

namespace plps {

class ProblemBuilder {
public:
    void reserve(int nnz, int rows, int cols);
    void setNumCols(int n);
    void setNumRows(int n);
    int getNumCols() const { return static_cast<int>(m_objective.size()); }
    int getNumRows() const { return static_cast<int>(m_lhs.size()); }

    void setProblemName(std::string name) { m_name = std::move(name); }
    void setObjectiveName(std::string name) { m_objective_name = std::move(name); }
    void setMaximise(bool maximise) { m_maximise = maximise; }
    void setObj(int col, double value) { m_objective[at(col)] = value; }
    void setObjOffset(double offset) { m_offset = offset; }

    void setColLb(int col, double value) { m_domains.lower_bounds[at(col)] = value; }
    void setColUb(int col, double value) { m_domains.upper_bounds[at(col)] = value; }
    void setColLbInf(int col, bool infinite);
    void setColUbInf(int col, bool infinite);
    void setColIntegral(int col, bool integral);
    // Both bounds at once, infinity flags taken from the borders.
    void setColBounds(int col, double lower, double upper);
    void setColName(int col, std::string name) { m_col_names[at(col)] = std::move(name); }

    void setRowLhs(int row, double value) { m_lhs[at(row)] = value; }
    void setRowRhs(int row, double value) { m_rhs[at(row)] = value; }
    void setRowLhsInf(int row, bool infinite);
    void setRowRhsInf(int row, bool infinite);
    // Both sides at once, infinity flags taken from the borders: -inf on the
    // left or +inf on the right sets that side's flag; a ranged row keeps
    // both sides, a free row gets both flags.
    void setRowBounds(int row, double lhs, double rhs);
    void setRowName(int row, std::string name) { m_row_names[at(row)] = std::move(name); }

    void addEntry(int row, int col, double value) { m_entries.push_back({value, row, col}); }
    int getNnz() const { return static_cast<int>(m_entries.size()); }

    // The finished problem; everything but the objective coefficients and
    // offset is moved out and the entries are dropped. Entries outside the
    // row and column counts are not stored.
    Problem build();

private:
    struct Entry {
        double value;
        int row;
        int col;
    };
    // Both stores with room factor `ratio` and `space` spare slots per line.
    std::pair<SparseStorage, SparseStorage> build_stores(double ratio, int space) const;

    std::vector<Entry> m_entries;
    std::vector<double> m_objective;
    double m_offset = 0.0;
    VariableDomains m_domains;
    std::vector<double> m_lhs;
    std::vector<double> m_rhs;
    std::vector<RowFlags> m_row_flags;
    std::vector<std::string> m_row_names;
    std::vector<std::string> m_col_names;
    std::string m_name;
    std::string m_objective_name;
    bool m_maximise = false;
};

}  // namespace plps

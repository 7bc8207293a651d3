/*
 * Collects a linear or mixed-integer program in per-column and per-row arrays plus an unsorted
 * list of non-zeros, and turns them into a Problem. The size calls come before the setters, which
 * index straight into the arrays those calls have sized. build() sorts the entries into a row
 * store and a column store, hands the arrays over, and then decides which rows are equations and
 * whether the problem is purely continuous. Afterwards the builder holds no rows, entries or
 * names.
 */
#include "solvers/plps/problem/problem_builder.h"

#include <cmath>

namespace plps {

void ProblemBuilder::reserve(int nnz, int rows, int cols) {
    m_entries.reserve(at(nnz));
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

// Keeps the column arrays at one length, since getNumCols reads the count from m_objective alone.
// A new column starts with cost 0 and both bounds 0.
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
    m_domains.flags[at(col)].set_to(infinite, ColFlag::kLowerInfinite);
}

void ProblemBuilder::setColUbInf(int col, bool infinite) {
    m_domains.flags[at(col)].set_to(infinite, ColFlag::kUpperInfinite);
}

void ProblemBuilder::setColIntegral(int col, bool integral) {
    m_domains.flags[at(col)].set_to(integral, ColFlag::kIntegerCol);
}

// An infinite side is never part of an equation.
void ProblemBuilder::setRowLhsInf(int row, bool infinite) {
    RowFlags& f = m_row_flags[at(row)];
    f.set_to(infinite, RowFlag::kLhsInfinite);
    if (infinite) f.unset(RowFlag::kEquality);
}

void ProblemBuilder::setRowRhsInf(int row, bool infinite) {
    RowFlags& f = m_row_flags[at(row)];
    f.set_to(infinite, RowFlag::kRhsInfinite);
    if (infinite) f.unset(RowFlag::kEquality);
}

// An infinite side is stored as 0.0 beside its flag: (-inf, 5) becomes lhs 0.0 with kLhsInfinite
// and rhs 5. The stored number has no meaning while the flag is set. Equal sides do not set
// kEquality here; build() does that.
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

namespace {

// Stable counting sort of `order` by key(entry): O(n + keys).
template <typename Key>
std::vector<int> counting_sort(const std::vector<int>& order, int keys, Key key) {
    // Keys must lie in [0, keys). Counts go one slot up, so the prefix sum turns start[k] into the
    // first position of key k. Entries 0, 1, 2 with keys 1, 0, 1 give start = {0, 1, 3} and the
    // result {1, 0, 2}.
    std::vector<int> start(at(keys) + 1, 0);
    for (int e : order) ++start[at(key(e)) + 1];
    for (int k = 0; k < keys; ++k) start[at(k) + 1] += start[at(k)];
    std::vector<int> sorted(order.size());
    for (int e : order) sorted[at(start[at(key(e))]++)] = e;
    return sorted;
}

// Writes the entries of `order` (sorted by line) into a store of `lines`
// lines, each non-empty line followed by floor(length * ratio) + space
// spare slots.
template <typename Line, typename Minor, typename Value>
SparseStorage fill_store(const std::vector<int>& order, int lines, int minors, double ratio, int space, Line line,
                         Minor minor, Value value) {
    SparseStorage store(lines, minors, static_cast<int>(order.size()), ratio, space);
    std::size_t e = 0;
    int p = 0;
    for (int i = 0; i < lines; ++i) {
        int q = p;
        for (; e < order.size() && line(order[e]) == i; ++e, ++q) {
            store.entryValues[at(q)] = value(order[e]);
            store.entryIndices[at(q)] = minor(order[e]);
        }
        store.lineRanges[at(i)] = {p, q};
        // With ratio 2.0 and space 4, a line of 3 entries at slot 0 fills slots 0 to 2 and the
        // next line starts at 4 + 6 = 10. An empty line takes no room and shares its start with
        // the next one.
        if (q > p) p += space + static_cast<int>((q - p) * ratio);
    }
    return store;
}

}  // namespace

std::pair<SparseStorage, SparseStorage> ProblemBuilder::build_stores(double ratio, int space) const {
    const int rows = getNumRows();
    const int cols = getNumCols();
    std::vector<int> kept;
    kept.reserve(m_entries.size());
    // Indices are checked here and not in addEntry, so entries may be added before the counts are
    // set. Two entries for the same row and column both stay, next to each other.
    for (std::size_t k = 0; k < m_entries.size(); ++k) {
        const Entry& e = m_entries[k];
        if (e.row >= 0 && e.row < rows && e.col >= 0 && e.col < cols) kept.push_back(static_cast<int>(k));
    }
    const auto row_of = [&](int k) { return m_entries[at(k)].row; };
    const auto col_of = [&](int k) { return m_entries[at(k)].col; };
    const auto value_of = [&](int k) { return m_entries[at(k)].value; };
    // By row, then stably by column: (column, row, addition) order; stably
    // by row again: (row, column, addition) order.
    const std::vector<int> colOrder = counting_sort(counting_sort(kept, rows, row_of), cols, col_of);
    const std::vector<int> rowOrder = counting_sort(colOrder, rows, row_of);
    return {fill_store(rowOrder, rows, cols, ratio, space, row_of, col_of, value_of),
            fill_store(colOrder, cols, rows, ratio, space, col_of, row_of, value_of)};
}

Problem ProblemBuilder::build() {
    Problem problem;
    problem.name = std::move(m_name);
    problem.objective_name = std::move(m_objective_name);
    // No sign is changed here, so the costs and the offset must already be those of the
    // minimisation.
    problem.maximise = m_maximise;

    // Must run before m_lhs is moved out, because the row count is read from its size.
    auto [rowStore, colStore] = build_stores(2.0, 4);
    problem.matrix = ConstraintMatrix(std::move(rowStore), std::move(colStore), std::move(m_lhs), std::move(m_rhs),
                                      std::move(m_row_flags));
    // A moved-from vector has an unspecified state; clearing makes it surely empty.
    m_lhs.clear();
    m_rhs.clear();
    m_row_flags.clear();
    m_entries.clear();

    // Copied, so getNumCols keeps its count while the other column arrays are emptied; call
    // setNumCols again before reusing the builder.
    problem.objective = m_objective;
    problem.offset = m_offset;
    problem.setVariableDomains(std::move(m_domains));
    m_domains = VariableDomains{};
    problem.col_names = std::move(m_col_names);
    problem.row_names = std::move(m_row_names);
    m_col_names.clear();
    m_row_names.clear();

    ConstraintMatrix& m = problem.matrix;
    // The infinity test is needed because a free row stores 0.0 on both sides and would otherwise
    // pass as an equation.
    for (std::size_t i = 0; i < m.rowFlagList.size(); ++i) {
        RowFlags& f = m.rowFlagList[i];
        if (!f.test(RowFlag::kLhsInfinite, RowFlag::kRhsInfinite) && m.leftSides[i] == m.rightSides[i])
            f.set(RowFlag::kEquality);
    }
    // Relies on the count made by setVariableDomains above.
    if (problem.integer_count == 0) problem.set_flag(ProblemFlag::kContinuous);
    return problem;
}

}  // namespace plps

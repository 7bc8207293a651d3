#include "solvers/plps/problem/problem.h"

#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>

namespace plps {

Problem::Problem(Problem&& other) noexcept { *this = std::move(other); }

Problem& Problem::operator=(Problem&& other) noexcept {
    if (this == &other) return *this;
    name = std::move(other.name);
    objective_name = std::move(other.objective_name);
    objective = std::move(other.objective);
    offset = other.offset;
    matrix = std::move(other.matrix);
    domains = std::move(other.domains);
    flags = other.flags;
    maximise = other.maximise;
    continuous_count = other.continuous_count;
    integer_count = other.integer_count;
    col_names = std::move(other.col_names);
    row_names = std::move(other.row_names);
    activities = std::move(other.activities);
    locks = std::move(other.locks);
    symmetries = std::move(other.symmetries);
    other.name.clear();
    other.objective_name.clear();
    other.objective.clear();
    other.col_names.clear();
    other.row_names.clear();
    other.activities.clear();
    other.locks.clear();
    other.symmetries.symmetries.clear();
    other.matrix = ConstraintMatrix{};
    other.domains = VariableDomains{};
    return *this;
}

void Problem::setVariableDomains(VariableDomains d) {
    if (&d.flags != &domains.flags) domains = std::move(d);
    integer_count = 0;
    for (const ColFlags f : domains.flags)
        if (f.test(ColFlag::kIntegerCol)) ++integer_count;
    continuous_count = static_cast<int>(domains.flags.size()) - integer_count;
}

void Problem::recomputeAllActivities() {
    const int rows = getNRows();
    activities.resize(at(rows));
    tbb::parallel_for(0, rows, [&](int i) {
        const SparseVectorView row = matrix.getRowCoefficients(i);
        activities[at(i)] = compute_row_activity(row.values, row.indices, row.length, domains);
    });
}

void Problem::recomputeLocks() {
    const int cols = getNCols();
    locks.assign(at(cols), Locks{});
    tbb::parallel_for(0, cols, [&](int j) {
        const SparseVectorView col = matrix.getColumnCoefficients(j);
        Locks& l = locks[at(j)];
        for (int k = 0; k < col.length; ++k) {
            const RowFlags f = matrix.rowFlagList[at(col.indices[k])];
            const bool lhs = !f.test(RowFlag::kLhsInfinite);
            const bool rhs = !f.test(RowFlag::kRhsInfinite);
            if (col.values[k] < 0) {
                l.upLocks += lhs;
                l.downLocks += rhs;
            } else {
                l.downLocks += lhs;
                l.upLocks += rhs;
            }
        }
    });
}

std::pair<int, int> Problem::removeRedundantBounds(const Num&, std::vector<ColFlags>&,
                                                   std::vector<RowActivity>&) const {
    return {0, 0};
}

void Problem::substituteVarInObj(const Num&, int, int) {}

std::pair<std::vector<int>, std::vector<int>> Problem::compress(bool full) {
    auto maps = matrix.compress(full);
    const std::vector<int>& rowMap = maps.first;
    const std::vector<int>& colMap = maps.second;
    tbb::parallel_invoke([&] { compress_vector(colMap, objective, full); }, [&] { domains.compress(colMap, full); },
                         [&] { symmetries.compress(colMap, full); }, [&] { compress_vector(rowMap, activities, full); },
                         [&] { compress_vector(colMap, locks, full); });
    return maps;
}

}  // namespace plps

#include <algorithm>
#include <numeric>

#include "solvers/plps/presolve/component_solver.h"

namespace plps {

namespace {

int find_root(std::vector<int>& parent, int c) {
    int root = c;
    while (parent[at(root)] != root) root = parent[at(root)];
    // Point every column on the path straight at the root.
    while (parent[at(c)] != root) {
        const int next = parent[at(c)];
        parent[at(c)] = root;
        c = next;
    }
    return root;
}

// Sorts `items` stably by `number` (a counting sort: the order within one
// component follows the index order), fills `start` (k + 1 entries) and
// replaces each item's number by its position within its component.
void group_by_component(int k, std::vector<int>& number, std::vector<int>& items, std::vector<int>& start) {
    const int n = static_cast<int>(number.size());
    start.assign(static_cast<std::size_t>(k) + 1, 0);
    for (int i = 0; i < n; ++i) ++start[at(number[at(i)] + 1)];
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<int> fill(start.begin(), start.end() - 1);
    items.assign(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < n; ++i) items[at(fill[at(number[at(i)])]++)] = i;
    for (int c = 0; c < k; ++c)
        for (int p = start[at(c)]; p < start[at(c + 1)]; ++p) number[at(items[at(p)])] = p - start[at(c)];
}

}  // namespace

int Components::detectComponents(const Problem& problem) {
    const int n = problem.getNCols();
    const int m = problem.getNRows();
    const ConstraintMatrix& matrix = problem.matrix;

    std::vector<int> parent(static_cast<std::size_t>(n));
    std::iota(parent.begin(), parent.end(), 0);
    std::vector<int> height(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < m; ++i) {
        const SparseVectorView row = matrix.getRowCoefficients(i);
        if (row.length < 2) continue;
        int r = find_root(parent, row.indices[0]);
        for (int k = 1; k < row.length; ++k) {
            r = find_root(parent, r);
            const int s = find_root(parent, row.indices[k]);
            if (r == s) continue;
            if (height[at(s)] < height[at(r)]) {
                parent[at(s)] = r;
            } else {
                parent[at(r)] = s;
                if (height[at(s)] == height[at(r)]) ++height[at(s)];
            }
        }
    }

    // Components are numbered in the order of their lowest column.
    std::vector<int> number_of_root(static_cast<std::size_t>(n), -1);
    std::vector<int> col_number(static_cast<std::size_t>(n));
    int k = 0;
    for (int c = 0; c < n; ++c) {
        const int root = find_root(parent, c);
        if (number_of_root[at(root)] < 0) number_of_root[at(root)] = k++;
        col_number[at(c)] = number_of_root[at(root)];
    }
    if (k < 2) return k;

    std::vector<int> row_number(static_cast<std::size_t>(m), 0);
    for (int i = 0; i < m; ++i) {
        const SparseVectorView row = matrix.getRowCoefficients(i);
        // A row without entries has no component of its own; trivial
        // presolve removes such rows before components are looked for.
        row_number[at(i)] = row.length > 0 ? col_number[at(row.indices[0])] : 0;
    }

    component_info.assign(static_cast<std::size_t>(k), ComponentInfo{});
    for (int j = 0; j < k; ++j) component_info[at(j)].component_id = j;
    for (int c = 0; c < n; ++c) {
        ComponentInfo& info = component_info[at(col_number[at(c)])];
        if (problem.domains.flags[at(c)].test(ColFlag::kIntegerCol))
            ++info.integral_cols;
        else
            ++info.continuous_cols;
        info.nonzeros += matrix.getColumnCoefficients(c).length;
    }

    col_position = std::move(col_number);
    row_position = std::move(row_number);
    group_by_component(k, col_position, component_cols, component_col_start);
    group_by_component(k, row_position, component_rows, component_row_start);
    std::sort(component_info.begin(), component_info.end());
    return k;
}

}  // namespace plps

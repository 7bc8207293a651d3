#pragma once
// HgSpxDualViews: the kernel state that the dual simplex's row objects
// (HgSpxDualRow, HgSpxDualRHS) read and write. The dual binds it from its
// kernel once per solve; the row objects hold only this record, so they work
// on any set of arrays of the right sizes. Arrays are held through their
// vectors because the kernel may resize some (edge weights) after binding.

#include <cstdint>
#include <vector>

namespace linh {

class HgRandom;
class HgSparseMatrix;

struct HgSpxDualViews {
    int num_col = 0;
    int num_row = 0;
    // Column-wise constraint matrix; logical variables are unit columns.
    const HgSparseMatrix* a_matrix = nullptr;

    // Over the num_col + num_row variables.
    std::vector<int8_t>* nonbasic_move = nullptr;
    const std::vector<int8_t>* nonbasic_flag = nullptr;
    std::vector<double>* work_dual = nullptr;
    std::vector<double>* work_value = nullptr;
    const std::vector<double>* work_lower = nullptr;
    const std::vector<double>* work_upper = nullptr;
    const std::vector<double>* work_range = nullptr;
    const std::vector<int>* devex_index = nullptr;
    // Random permutation of the variables, for tie-breaks.
    const std::vector<int>* variable_permutation = nullptr;

    // Over the num_row rows.
    std::vector<double>* base_value = nullptr;
    const std::vector<double>* base_lower = nullptr;
    const std::vector<double>* base_upper = nullptr;
    const std::vector<double>* dual_edge_weight = nullptr;
    // num_col + num_row doubles of scratch space.
    std::vector<double>* scattered_dual_edge_weight = nullptr;

    const int* update_count = nullptr;
    const double* cost_scale = nullptr;
    double* updated_dual_objective_value = nullptr;
    // Primal infeasibilities are stored squared when set.
    const bool* store_squared_primal_infeasibility = nullptr;
    HgRandom* random = nullptr;

    double primal_feasibility_tolerance = 1e-7;
    double dual_feasibility_tolerance = 1e-7;

    int numTot() const { return num_col + num_row; }
};

// Pivot tolerance of the ratio test: tighter right after a factorisation,
// looser as updates accumulate.
inline double dualPivotTolerance(int update_count) {
    if (update_count < 10) return 1e-9;
    if (update_count < 20) return 3e-8;
    return 1e-6;
}

}  // namespace linh

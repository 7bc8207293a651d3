/*
 * Extracts selected vectors of an LP, with up to three data arrays and their part of the matrix,
 * into plain arrays. getSubVectors serves vectors that lie along the storage direction of the
 * matrix and copies whole runs, while getSubVectorsTranspose serves those that lie across it and
 * has to sort entries by vector. Both set the two counts even when output arrays are null, so a
 * caller can ask for the sizes first.
 */
#include "solvers/linh/lp/HgLpUtils.h"

namespace linh {

namespace {
// Calls run(from, to) for each maximal run of selected indices, in order.
template <typename Run>
void forSelectedRuns(const HgIndexCollection& index_collection, int dimension, Run run) {
    // limits sets the range of k; each step of the loop then produces one run, so k counts steps
    // and is not an index.
    int from_k = 0;
    int to_k = -1;
    limits(index_collection, from_k, to_k);
    int out_from = -1;
    int out_to = -1;
    int in_from = -1;
    int in_to = -1;
    // Carries the position in the selection from one call of updateOutInIndex to the next.
    int current_set_entry = 0;
    for (int k = from_k; k <= to_k; k++) {
        updateOutInIndex(index_collection, out_from, out_to, in_from, in_to, current_set_entry);
        // The out range holds the selected indices and may be empty, in which case from exceeds to
        // and the step is skipped.
        if (out_from <= out_to) run(out_from, out_to);
        // Once either range has reached the last index, no further run can follow.
        if (out_to >= dimension - 1 || in_to >= dimension - 1) break;
    }
}

// Does nothing when the input or the output array is absent, so callers can pass null for data
// they lack or do not want.
void copyData(const double* data, double* sub_data, int from, int to) {
    if (data != nullptr && sub_data != nullptr) sub_data[to] = data[from];
}
}  // namespace

void getSubVectors(const HgIndexCollection& index_collection, int data_dim, const double* data0, const double* data1,
                   const double* data2, const HgSparseMatrix& matrix, int& num_sub_vector, double* sub_vector_data0,
                   double* sub_vector_data1, double* sub_vector_data2, int& sub_matrix_num_nz, int* sub_matrix_start,
                   int* sub_matrix_index, double* sub_matrix_value) {
    // The starts must belong to the selected kind of vector, that is, columns of a column-wise
    // matrix or rows of a row-wise one.
    num_sub_vector = 0;
    sub_matrix_num_nz = 0;
    const std::vector<int>& start = matrix.start_;
    forSelectedRuns(index_collection, data_dim, [&](int from, int to) {
        const int run_start = start[static_cast<std::size_t>(from)];
        for (int i = from; i <= to; i++) {
            copyData(data0, sub_vector_data0, i, num_sub_vector);
            copyData(data1, sub_vector_data1, i, num_sub_vector);
            copyData(data2, sub_vector_data2, i, num_sub_vector);
            // Shifts the start from its old run to the output position. With starts 0, 2, 5, 9 and
            // vectors 0 and 2 selected, vector 2 gets 5 - 5 + 2 = 2. The nonzero count stays fixed
            // within this loop and is raised only below.
            if (sub_matrix_start != nullptr)
                sub_matrix_start[num_sub_vector] = start[static_cast<std::size_t>(i)] - run_start + sub_matrix_num_nz;
            num_sub_vector++;
        }
        // Vectors of a run are adjacent in storage, so their entries are copied in one sweep.
        const int run_end = start[static_cast<std::size_t>(to) + 1];
        for (int el = run_start; el < run_end; el++) {
            if (sub_matrix_index != nullptr)
                sub_matrix_index[sub_matrix_num_nz] = matrix.index_[static_cast<std::size_t>(el)];
            if (sub_matrix_value != nullptr)
                sub_matrix_value[sub_matrix_num_nz] = matrix.value_[static_cast<std::size_t>(el)];
            sub_matrix_num_nz++;
        }
    });
}

void getSubVectorsTranspose(const HgIndexCollection& index_collection, int data_dim, const double* data0,
                            const double* data1, const double* data2, const HgSparseMatrix& matrix, int& num_sub_vector,
                            double* sub_vector_data0, double* sub_vector_data1, double* sub_vector_data2,
                            int& sub_matrix_num_nz, int* sub_matrix_start, int* sub_matrix_index,
                            double* sub_matrix_value) {
    // Works in two sweeps over the whole matrix: the first counts the entries of each selected
    // vector, the second places them.
    num_sub_vector = 0;
    sub_matrix_num_nz = 0;
    // New position of each selected vector, -1 for the others.
    std::vector<int> new_index(static_cast<std::size_t>(data_dim), -1);
    if (index_collection.is_mask_) {
        for (int i = 0; i < data_dim; i++)
            if (index_collection.mask_[static_cast<std::size_t>(i)])
                new_index[static_cast<std::size_t>(i)] = num_sub_vector++;
    } else {
        forSelectedRuns(index_collection, data_dim, [&](int from, int to) {
            for (int i = from; i <= to; i++) new_index[static_cast<std::size_t>(i)] = num_sub_vector++;
        });
    }
    if (num_sub_vector == 0) return;
    for (int i = 0; i < data_dim; i++) {
        const int to = new_index[static_cast<std::size_t>(i)];
        if (to < 0) continue;
        copyData(data0, sub_vector_data0, i, to);
        copyData(data1, sub_vector_data1, i, to);
        copyData(data2, sub_vector_data2, i, to);
    }
    // The stored vectors run across the selected ones, so selected rows mean walking the columns.
    const int num_outer = matrix.isColwise() ? matrix.num_col_ : matrix.num_row_;
    std::vector<int> count(static_cast<std::size_t>(num_sub_vector), 0);
    for (int outer = 0; outer < num_outer; outer++) {
        for (int el = matrix.start_[static_cast<std::size_t>(outer)];
             el < matrix.start_[static_cast<std::size_t>(outer) + 1]; el++) {
            const int to = new_index[static_cast<std::size_t>(matrix.index_[static_cast<std::size_t>(el)])];
            if (to >= 0) count[static_cast<std::size_t>(to)]++;
        }
    }
    // The total is set before the returns below, so it is available even without output arrays.
    for (int c : count) sub_matrix_num_nz += c;
    // Without a start array the entries are not written either, even if their arrays are given.
    if (sub_matrix_start == nullptr) return;
    // The next free position of each vector. Counts of 2, 0 and 3 give starts 0, 2 and 2, so an
    // empty vector shares its start with its successor.
    std::vector<int> next(static_cast<std::size_t>(num_sub_vector), 0);
    int position = 0;
    for (int k = 0; k < num_sub_vector; k++) {
        sub_matrix_start[k] = position;
        next[static_cast<std::size_t>(k)] = position;
        position += count[static_cast<std::size_t>(k)];
    }
    if (sub_matrix_index == nullptr && sub_matrix_value == nullptr) return;
    for (int outer = 0; outer < num_outer; outer++) {
        for (int el = matrix.start_[static_cast<std::size_t>(outer)];
             el < matrix.start_[static_cast<std::size_t>(outer) + 1]; el++) {
            const int to = new_index[static_cast<std::size_t>(matrix.index_[static_cast<std::size_t>(el)])];
            if (to < 0) continue;
            // The outer index ascends, so the entries of each extracted vector come out in
            // ascending index order.
            const int at = next[static_cast<std::size_t>(to)]++;
            if (sub_matrix_index != nullptr) sub_matrix_index[at] = outer;
            if (sub_matrix_value != nullptr) sub_matrix_value[at] = matrix.value_[static_cast<std::size_t>(el)];
        }
    }
}

}  // namespace linh

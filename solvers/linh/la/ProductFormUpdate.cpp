/*
 * Keeps each basis change as one column of an eta file: the pivot is held apart, and the other
 * entries of change k lie between eta_start_ k and k + 1 in the shared index and value arrays.
 * ftran divides by the pivot and then subtracts multiples of the column, while btran subtracts a
 * dot product first and divides last. Both do nothing until setup has run. Since setup appends the
 * leading zero start without emptying the arrays, clear has to come before it when the object is
 * reused.
 */
#include "solvers/linh/la/ProductFormUpdate.h"

#include <cmath>

namespace linh {

void ProductFormUpdate::clear() {
    valid_ = false;
    dim_ = 0;
    update_count_ = 0;
    pivot_index_.clear();
    pivot_value_.clear();
    eta_start_.clear();
    eta_index_.clear();
    eta_value_.clear();
}

void ProductFormUpdate::setup(int num_row, double expected_density) {
    valid_ = true;
    dim_ = num_row;
    update_count_ = 0;
    eta_start_.push_back(0);
    const int reserve = static_cast<int>(50 * num_row * expected_density + 1000);
    if (reserve > 0) {
        eta_index_.reserve(static_cast<size_t>(reserve));
        eta_value_.reserve(static_cast<size_t>(reserve));
    }
}

int ProductFormUpdate::update(HgVectorBase<double>* column, int* row_out) {
    if (update_count_ >= kUpdateLimit) return kProductFormUpdateLimitReached;
    const int pivot_row = *row_out;
    const double pivot = column->array.data()[pivot_row];
    // Tested before anything is stored, so a refused change leaves the recorded ones intact.
    if (std::fabs(pivot) < kMinPivot) return kProductFormPossiblySingularBasis;
    pivot_index_.push_back(pivot_row);
    pivot_value_.push_back(pivot);
    for (int k = 0; k < column->count; k++) {
        const int i = column->index.data()[k];
        if (i == pivot_row) continue;
        eta_index_.push_back(i);
        eta_value_.push_back(column->array.data()[i]);
    }
    eta_start_.push_back(static_cast<int>(eta_index_.size()));
    update_count_++;
    return kProductFormOk;
}

void ProductFormUpdate::ftran(HgVectorBase<double>& rhs) const {
    if (!valid_) return;
    rhs.hyperSparseWork();
    char* mark = rhs.charWork.data();
    int* index = rhs.index.data();
    double* array = rhs.array.data();
    for (int k = 0; k < rhs.count; k++) mark[index[k]] = 1;
    for (int k = 0; k < update_count_; k++) {
        const int p = pivot_index_.data()[k];
        double x = array[p];
        if (std::fabs(x) > kHgTiny) {
            x /= pivot_value_.data()[k];
            array[p] = x;
            for (int e = eta_start_.data()[k]; e < eta_start_.data()[k + 1]; e++) {
                const int i = eta_index_.data()[e];
                array[i] = eta_value_.data()[e] * (-x) + array[i];
                // Marks, not values, tell whether a row is listed, because a listed entry can
                // cancel to zero.
                if (!mark[i]) {
                    mark[i] = 1;
                    index[rhs.count++] = i;
                }
            }
        } else {
            array[p] = 0;
        }
    }
    for (int k = 0; k < rhs.count; k++) mark[index[k]] = 0;
}

void ProductFormUpdate::btran(HgVectorBase<double>& rhs) const {
    if (!valid_) return;
    int* index = rhs.index.data();
    double* array = rhs.array.data();
    for (int k = update_count_ - 1; k >= 0; k--) {
        const int p = pivot_index_.data()[k];
        const double x = array[p];
        double y = x;
        for (int e = eta_start_.data()[k]; e < eta_start_.data()[k + 1]; e++)
            y -= eta_value_.data()[e] * array[eta_index_.data()[e]];
        if (x == 0) index[rhs.count++] = p;
        y /= pivot_value_.data()[k];
        // Row p is listed by now, so a tiny result becomes 1e-100 rather than 0: an earlier change
        // with the same pivot row would read 0 as unlisted and list it twice.
        array[p] = std::fabs(y) < kHgTiny ? 1e-100 : y;
    }
}

}  // namespace linh

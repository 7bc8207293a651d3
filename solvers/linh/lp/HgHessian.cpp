/*
 * Stores a quadratic cost matrix by column and evaluates it, then joins it with an LP into a model
 * with an objective and gradient. Column j owns the entries from start_[j] up to, but not
 * including, start_[j + 1]. In the triangular format an off-diagonal pair is stored once, so
 * products mirror each such entry, while the objective sums count it in full against half the
 * diagonal. Those sums expect the diagonal first in each column, a form that completeHessian
 * extends to columns the matrix lacks.
 */
#include "solvers/linh/lp/HgHessian.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace {

size_t sz(int value) { return static_cast<size_t>(value); }

}  // namespace

void HgHessian::clear() {
    dim_ = 0;
    format_ = HgHessianFormat::kTriangular;
    start_.assign(1, 0);
    index_.clear();
    value_.clear();
}

void HgHessian::exactResize() {
    if (dim_ <= 0) {
        clear();
        return;
    }
    // start_ is sized first because its entry at dim_ gives the number of entries to keep in the
    // other two arrays.
    start_.resize(sz(dim_) + 1, 0);
    const size_t num_nz = sz(start_[sz(dim_)]);
    index_.resize(num_nz, 0);
    value_.resize(num_nz, 0.0);
}

// Builds a map from old to new column numbers, then compacts the entries in place. Deleting
// columns 1 and 3 of 5 maps 0, 2, 4 to 0, 1, 2; an entry is dropped when its column or its row is
// deleted.
void HgHessian::deleteCols(const HgIndexCollection& index_collection) {
    if (dim_ == 0) return;
    int from_k = 0;
    int to_k = -1;
    limits(index_collection, from_k, to_k);
    if (to_k < from_k) return;
    // Old to new index of every column: -1 for a deleted one.
    std::vector<int> new_index(sz(dim_), -1);
    std::vector<int> kept;
    kept.reserve(sz(dim_));
    int delete_from = 0;
    int delete_to = 0;
    int keep_from = 0;
    int keep_to = -1;
    int current_set_entry = 0;
    int new_num_col = 0;
    for (int k = from_k; k <= to_k; k++) {
        updateOutInIndex(index_collection, delete_from, delete_to, keep_from, keep_to, current_set_entry);
        if (k == from_k) {
            for (int col = 0; col < delete_from; col++) {
                new_index[sz(col)] = new_num_col++;
                kept.push_back(col);
            }
        }
        for (int col = keep_from; col <= keep_to; col++) {
            new_index[sz(col)] = new_num_col++;
            kept.push_back(col);
        }
        if (keep_to >= dim_ - 1) break;
    }
    // The old starts are still read while start_ is being rewritten. index_ and value_ need no
    // copy, since the write position num_nz cannot overtake the read position el.
    const std::vector<int> old_start = start_;
    int num_nz = 0;
    int num_nonzero_value = 0;
    for (size_t k = 0; k < kept.size(); k++) {
        const int col = kept[k];
        for (int el = old_start[sz(col)]; el < old_start[sz(col) + 1]; el++) {
            const int row = new_index[sz(index_[sz(el)])];
            if (row < 0) continue;
            const double value = value_[sz(el)];
            index_[sz(num_nz)] = row;
            value_[sz(num_nz)] = value;
            if (value != 0.0) num_nonzero_value++;
            num_nz++;
        }
        start_[k + 1] = num_nz;
    }
    dim_ = new_num_col;
    // If nothing but explicit zeros survives, the matrix becomes empty and dim_ falls to 0 even
    // when columns remain. Otherwise dim_ has to be set before exactResize, which trims the arrays
    // to it.
    if (num_nonzero_value > 0) {
        exactResize();
    } else {
        clear();
    }
}

// The factor is 2 to the power hessian_scale, so 3 multiplies by 8. Both limits are exclusive, and
// the negated test makes a NaN fail.
bool HgHessian::scaleOk(int hessian_scale, double small_matrix_value, double large_matrix_value) const {
    if (dim_ == 0) return true;
    const double scale = std::ldexp(1.0, hessian_scale);
    const int num_nz = numNz();
    for (int el = 0; el < num_nz; el++) {
        const double value = std::fabs(value_[sz(el)] * scale);
        if (!(value > small_matrix_value && value < large_matrix_value)) return false;
    }
    return true;
}

void HgHessian::print1() const {
    std::string line =
        hgFormatToString("%s Hessian of dimension %d and %d entries",
                         format_ == HgHessianFormat::kTriangular ? "Triangular" : "Square", dim_, numNz());
    inner_log_i(line.c_str());
    line = hgFormatToString("Start; Index; Value of sizes %d; %d; %d", static_cast<int>(start_.size()),
                            static_cast<int>(index_.size()), static_cast<int>(value_.size()));
    inner_log_i(line.c_str());
    if (dim_ <= 0) return;
    char buffer[250];
    line = " Row|";
    for (int i = 0; i < dim_; i++) {
        std::snprintf(buffer, sizeof(buffer), " %4d", i);
        line += buffer;
    }
    inner_log_i(line.c_str());
    line.clear();
    for (int i = 0; i <= dim_; i++) line += "-----";
    inner_log_i(line.c_str());
    std::vector<double> column(sz(dim_), 0.0);
    std::vector<char> present(sz(dim_), 0);
    for (int col = 0; col < dim_; col++) {
        std::snprintf(buffer, sizeof(buffer), "%4d|", col);
        line = buffer;
        for (int el = start_[sz(col)]; el < start_[sz(col) + 1]; el++) {
            column[sz(index_[sz(el)])] = value_[sz(el)];
            present[sz(index_[sz(el)])] = 1;
        }
        for (int row = 0; row < dim_; row++) {
            char cell[250] = "";
            if (present[sz(row)]) std::snprintf(cell, sizeof(cell), "%4g", column[sz(row)]);
            std::snprintf(buffer, sizeof(buffer), " %4s", cell);
            line += buffer;
        }
        for (int el = start_[sz(col)]; el < start_[sz(col) + 1]; el++) present[sz(index_[sz(el)])] = 0;
        inner_log_i(line.c_str());
    }
}

// format_ is not compared, so equal arrays in different formats count as equal.
bool HgHessian::operator==(const HgHessian& other) const {
    return dim_ == other.dim_ && start_ == other.start_ && index_ == other.index_ && value_ == other.value_;
}

// For the matrix [2 1; 1 4] stored as a triangle and x = (1, 3), the single entry 1 adds 3 to y[0]
// and 1 to y[1], giving y = (5, 13). x and y must be distinct vectors, as y is zeroed first; with
// dimension 0, y is left as it was.
void HgHessian::product(const std::vector<double>& x, std::vector<double>& y) const {
    if (dim_ <= 0) return;
    y.assign(sz(dim_), 0.0);
    const bool triangular = format_ == HgHessianFormat::kTriangular;
    for (int col = 0; col < dim_; col++) {
        for (int el = start_[sz(col)]; el < start_[sz(col) + 1]; el++) {
            const int row = index_[sz(el)];
            const double value = value_[sz(el)];
            y[sz(row)] += value * x[sz(col)];
            if (triangular && row != col) y[sz(col)] += value * x[sz(row)];
        }
    }
}

// Adds to y without zeroing it, so y must already hold dim_ entries.
void HgHessian::alphaProductPlusY(double alpha, const std::vector<double>& x, std::vector<double>& y) const {
    if (dim_ <= 0) return;
    const bool triangular = format_ == HgHessianFormat::kTriangular;
    for (int col = 0; col < dim_; col++) {
        for (int el = start_[sz(col)]; el < start_[sz(col) + 1]; el++) {
            const int row = index_[sz(el)];
            const double value = value_[sz(el)] * alpha;
            y[sz(row)] += value * x[sz(col)];
            if (triangular && row != col) y[sz(col)] += value * x[sz(row)];
        }
    }
}

// The first entry of a column is taken as its diagonal without looking at the index, so each
// column needs at least one entry. An off-diagonal stands for two equal terms, which cancels the
// half: [2 1; 1 4] with x = (1, 3) gives 1 + 3 + 18 = 22.
double HgHessian::objectiveValue(const std::vector<double>& x) const {
    double objective = 0.0;
    for (int col = 0; col < dim_; col++) {
        int el = start_[sz(col)];
        objective += 0.5 * x[sz(col)] * value_[sz(el)] * x[sz(col)];
        for (el++; el < start_[sz(col) + 1]; el++) objective += value_[sz(el)] * x[sz(col)] * x[sz(index_[sz(el)])];
    }
    return objective;
}

HgCDouble HgHessian::objectiveCDoubleValue(const std::vector<double>& x) const {
    HgCDouble objective = 0.0;
    for (int col = 0; col < dim_; col++) {
        int el = start_[sz(col)];
        objective += 0.5 * x[sz(col)] * value_[sz(el)] * x[sz(col)];
        for (el++; el < start_[sz(col) + 1]; el++) objective += value_[sz(el)] * x[sz(col)] * x[sz(index_[sz(el)])];
    }
    return objective;
}

bool HgHessian::isDiagonal() const {
    for (int col = 0; col < dim_; col++) {
        for (int el = start_[sz(col)]; el < start_[sz(col) + 1]; el++) {
            if (index_[sz(el)] != col) return false;
        }
    }
    return true;
}

// Gives each added column an explicit zero on the diagonal, which the objective sums rely on.
// Going from 2 columns with 3 entries to 4 columns, start_ gains 4 and 5. Cutting the arrays to
// num_nz first makes push_back land at the right position.
void completeHessian(int num_col, HgHessian& hessian) {
    if (hessian.dim_ >= num_col) return;
    int num_nz = hessian.numNz();
    hessian.start_.resize(sz(hessian.dim_) + 1);
    for (int col = hessian.dim_; col < num_col; col++) {
        hessian.index_.resize(sz(num_nz));
        hessian.value_.resize(sz(num_nz));
        hessian.index_.push_back(col);
        hessian.value_.push_back(0.0);
        num_nz++;
        hessian.start_.push_back(num_nz);
    }
    hessian.dim_ = num_col;
}

bool HgModel::operator==(const HgModel& other) const {
    return lp_.equalButForNames(other.lp_) && hessian_ == other.hessian_ && lp_.equalNames(other.lp_);
}

bool HgModel::equalButForNames(const HgModel& other) const {
    return lp_.equalButForNames(other.lp_) && hessian_ == other.hessian_;
}

void HgModel::clear() {
    lp_.clear();
    hessian_.clear();
}

double HgModel::objectiveValue(const std::vector<double>& col_value) const {
    return hessian_.objectiveValue(col_value) + lp_.objectiveValue(col_value);
}

void HgModel::objectiveGradient(const std::vector<double>& col_value, std::vector<double>& gradient) const {
    if (hessian_.dim_ > 0) {
        hessian_.product(col_value, gradient);
        // product sizes gradient to the Hessian's dimension, so columns beyond it get a zero
        // before their cost is added.
        if (gradient.size() < sz(lp_.num_col_)) gradient.resize(sz(lp_.num_col_), 0.0);
    } else {
        gradient.assign(sz(lp_.num_col_), 0.0);
    }
    for (int col = 0; col < lp_.num_col_; col++) gradient[sz(col)] += lp_.col_cost_[sz(col)];
}

}  // namespace linh

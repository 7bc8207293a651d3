#pragma once
// HgHessian: the symmetric matrix Q of a quadratic objective c'x + ½ x'Qx,
// stored column-wise either as its lower triangle (each off-diagonal pair
// once) or whole. HgModel: an LP and its Hessian, the model the solver facade
// loads, edits and solves. Both are plain value types.
//
// Normal form (what the checks establish and the objective value assumes):
// triangular, nothing above the diagonal, every column non-empty with its
// diagonal entry first, and index/value holding exactly start[dim] entries.
#include <cstdint>
#include <vector>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/util/HgCDouble.h"
#include "solvers/linh/util/HgIndexCollection.h"

namespace linh {

enum class HgHessianFormat : int32_t {
    kTriangular = 1,
    kSquare = 2,
};

class HgHessian {
public:
    HgHessian() { clear(); }

    int dim_ = 0;
    HgHessianFormat format_ = HgHessianFormat::kTriangular;
    std::vector<int> start_;
    std::vector<int> index_;
    std::vector<double> value_;

    void clear();
    // Lists sized to the dimension and the stored entries (zeros appended);
    // a zero dimension clears.
    void exactResize();
    // Removes the selected columns and the rows of the same indices.
    void deleteCols(const HgIndexCollection& index_collection);
    // Every stored value v has small < |v * 2^hessian_scale| < large.
    bool scaleOk(int hessian_scale, double small_matrix_value, double large_matrix_value) const;
    int numNz() const { return start_.empty() ? 0 : start_[static_cast<size_t>(dim_)]; }
    // A dump of the matrix to the log at info level.
    void print1() const;
    // Dimension and entries equal; the format is not compared.
    bool operator==(const HgHessian& other) const;

    // y := Q x (y untouched without a quadratic term).
    void product(const std::vector<double>& x, std::vector<double>& y) const;
    // y += alpha Q x; y keeps its size, at least dim.
    void alphaProductPlusY(double alpha, const std::vector<double>& x, std::vector<double>& y) const;
    // ½ x'Qx of a Hessian in normal form; 0 without a quadratic term.
    double objectiveValue(const std::vector<double>& x) const;
    HgCDouble objectiveCDoubleValue(const std::vector<double>& x) const;
    bool empty() const { return dim_ <= 0; }
    bool isDiagonal() const;
    // The diagonal of a column in normal form.
    double diag(int col) const { return value_[static_cast<size_t>(start_[static_cast<size_t>(col)])]; }
};

// Extends a Hessian of lower dimension to num_col columns, each new column
// holding an explicit zero diagonal entry; nothing when the sizes agree.
void completeHessian(int num_col, HgHessian& hessian);

class HgModel {
public:
    HgLp lp_;
    HgHessian hessian_;

    bool operator==(const HgModel& other) const;
    bool equalButForNames(const HgModel& other) const;
    void clear();
    bool isQp() const { return !hessian_.empty(); }
    // offset + c'x + ½ x'Qx.
    double objectiveValue(const std::vector<double>& col_value) const;
    // g := Q x + c.
    void objectiveGradient(const std::vector<double>& col_value, std::vector<double>& gradient) const;
};

}  // namespace linh

#pragma once
// ProductFormUpdate: basis changes recorded as product-form factors on top of
// an LU factor that stays unchanged (a frozen basis). Each change keeps its
// pivot column expressed in the basis before it; ftran applies the changes
// first to last after a solve with the factor, btran applies them
// transposed, last to first, before one. At most 50 changes are kept.

#include <vector>

#include "solvers/linh/util/HgVectorBase.h"

namespace linh {

// Why a recorded change was refused and the owner should refactor.
enum ProductFormRebuildReason : int {
    kProductFormOk = 0,
    kProductFormUpdateLimitReached = 1,
    kProductFormPossiblySingularBasis = 7,
};

class ProductFormUpdate {
public:
    static constexpr int kUpdateLimit = 50;
    static constexpr double kMinPivot = 1e-8;

    void clear();
    void setup(int num_row, double expected_density);
    // Records the change with pivot column `column` in row *row_out; returns
    // 0 or the rebuild reason.
    int update(HgVectorBase<double>* column, int* row_out);
    void ftran(HgVectorBase<double>& rhs) const;
    void btran(HgVectorBase<double>& rhs) const;

    bool valid() const { return valid_; }
    int updateCount() const { return update_count_; }

private:
    bool valid_ = false;
    int dim_ = 0;
    int update_count_ = 0;
    std::vector<int> pivot_index_;
    std::vector<double> pivot_value_;
    std::vector<int> eta_start_;
    std::vector<int> eta_index_;
    std::vector<double> eta_value_;
};

}  // namespace linh

#pragma once
// HgSimplexNla: the simplex kernel's numerical linear algebra. It owns the
// LU factor of the scaled basis matrix R B S and applies the row and column
// scale factors around the factor's solves, so that callers solve with the
// unscaled basis matrix B (ftran, btran), or work in the factor's scaled
// space directly (ftranInScaledSpace, btranInScaledSpace) and convert single
// values. It also keeps one saved iterate (basis, factor, edge weights).
//
// Reports print nothing to standard output: they go to the developer log.

#include <cstdint>
#include <string>
#include <vector>

#include "solvers/linh/la/HgFactor.h"
#include "solvers/linh/la/HgScale.h"
#include "solvers/linh/la/ProductFormUpdate.h"
#include "solvers/linh/util/HgDebug.h"
#include "solvers/linh/util/HgTimer.h"
#include "solvers/linh/util/HgVectorBase.h"

namespace linh {

class HgLp;
class HgSparseMatrix;
class HgSimplexAnalysis;
class HgOptions;

// The simplex basis: the variable basic in each row, and per variable the
// nonbasic flag (1 nonbasic, 0 basic) and move (+1 at lower bound, -1 at
// upper bound, 0 fixed, free or basic). `hash` depends only on the set of
// basic variables.
struct SimplexBasis {
    std::vector<int> basicIndex_;
    std::vector<int8_t> nonbasicFlag_;
    std::vector<int8_t> nonbasicMove_;
    uint64_t hash = 0;
    int debug_id = -1;
    int debug_update_count = -1;
    std::string debug_origin_name = "None";

    // hash 0; basicIndex_ sized to num_row, flags and moves to
    // num_col + num_row (existing entries kept, new ones 0).
    void setup(int num_col, int num_row);
    void clear();
};

// One saved iterate: basis, factor and dual edge weights.
struct SimplexIterate {
    bool valid_ = false;
    SimplexBasis basis_;
    InvertibleRepresentation invert_;
    std::vector<double> dual_edge_weight_;
    void clear();
};

// Debug check thresholds of the solve and residual errors.
inline constexpr double kSolveExcessiveError = 1e-4;
inline constexpr double kResidualExcessiveError = 1e-4;

class HgSimplexNla {
public:
    HgSimplexNla() = default;

    void setup(const HgLp* lp, int* basic_index, const HgOptions* options, HgTimer* timer, HgSimplexAnalysis* analysis,
               const HgSparseMatrix* factor_a_matrix, double factor_pivot_threshold);
    void setLpAndScalePointers(const HgLp* lp);
    void addCols(const HgLp* lp) { setLpAndScalePointers(lp); }
    void setBasicIndexPointers(int* basic_index);
    void setPointers(const HgLp* lp, const HgSparseMatrix* factor_a_matrix = nullptr, int* basic_index = nullptr,
                     const HgOptions* options = nullptr, HgTimer* timer = nullptr,
                     HgSimplexAnalysis* analysis = nullptr);
    void addRows(const HgLp* lp, int* basic_index, const HgSparseMatrix* ar_matrix);
    void clear();
    bool setPivotThreshold(double new_pivot_threshold);

    // Builds the factor; returns the rank deficiency (0 when nonsingular).
    int invert();
    void update(HgVectorBase<double>* column, HgVectorBase<double>* row_ep, int* row_out, int* hint);
    void transformForUpdate(HgVectorBase<double>* column, HgVectorBase<double>* row_ep, int variable_in, int row_out);

    // Solves with B (ftran) and B^T (btran) in unscaled space.
    void ftran(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock = nullptr) const;
    void btran(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock = nullptr) const;
    void ftranInScaledSpace(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock = nullptr) const;
    void btranInScaledSpace(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock = nullptr) const;
    void applyBasisMatrixRowScale(HgVectorBase<double>& rhs) const;
    void unapplyBasisMatrixRowScale(HgVectorBase<double>& rhs) const;
    void applyBasisMatrixColScale(HgVectorBase<double>& rhs) const;

    double variableScaleFactor(int variable) const;
    double basicColScaleFactor(int row) const;
    double pivotInScaledSpace(const HgVectorBase<double>* column, int variable_in, int row_out) const;
    double rowEp2NormInScaledSpace(int row_out, const HgVectorBase<double>& row_ep) const;
    // True (loop over the index list) when 0 <= count < 40% of dim; to_entry
    // is then count, else dim.
    bool sparseLoopStyle(int count, int dim, int& to_entry) const;

    void putInvert();
    void getInvert();

    // Developer-log reports of work vectors (only with report_ or force).
    void reportArray(const std::string& message, const HgVectorBase<double>* vector, bool force = false) const;
    void reportArray(const std::string& message, int offset, const HgVectorBase<double>* vector,
                     bool force = false) const;
    void reportArraySparse(const std::string& message, const HgVectorBase<double>* vector, bool force = false) const;
    void reportArraySparse(const std::string& message, int offset, const HgVectorBase<double>* vector,
                           bool force = false) const;
    void reportVector(const std::string& message, int num_index, const std::vector<double>& vector_value,
                      const std::vector<int>& vector_index, bool force) const;
    void reportPackValue(const std::string& message, const HgVectorBase<double>* vector, bool force = false) const;

    // Checks of the factor's matrix and of the accuracy of its solves.
    HgDebugStatus debugCheckData(const std::string& message = "") const;
    HgDebugStatus debugCheckInvert(const std::string& message, int alt_debug_level = -1) const;
    HgDebugStatus debugReportInvertSolutionError(bool transposed, const HgVectorBase<double>& true_solution,
                                                 const HgVectorBase<double>& solution, HgVectorBase<double>& residual,
                                                 bool force) const;
    double debugInvertResidualError(bool transposed, const HgVectorBase<double>& solution,
                                    HgVectorBase<double>& residual) const;
    HgDebugStatus debugReportInvertSolutionError(const std::string& source, bool transposed, double solve_error_norm,
                                                 double residual_error_norm, bool force) const;

    const HgLp* lp_ = nullptr;
    const HgScale* scale_ = nullptr;
    int* basic_index_ = nullptr;
    const HgOptions* options_ = nullptr;
    HgTimer* timer_ = nullptr;
    HgSimplexAnalysis* analysis_ = nullptr;
    HgFactor factor_;
    bool report_ = false;
    double build_synthetic_tick_ = 0;
    ProductFormUpdate product_form_update_;
    SimplexIterate simplex_iterate_;

private:
    // Multiplies (or divides) the entries of rhs by their rows' factors,
    // over the index list when it is short.
    void scaleByRowFactors(HgVectorBase<double>& rhs, bool divide) const;
    // Adds column r of the unscaled basis matrix, times multiplier, to the
    // dense values of vector (no index list kept).
    void addBasisColumn(int r, double multiplier, HgVectorBase<double>& vector) const;
    double basisColumnDot(int r, const HgVectorBase<double>& vector) const;
    void logReport(const std::string& text) const;
};

}  // namespace linh

#pragma once
// HgSparseMatrix: LINH's one sparse matrix, column-wise, row-wise, or row-wise partitioned.
//
// A vector is a column in the column-wise format and a row in the row-wise formats; the entries of vector k lie
// at positions start_[k] .. start_[k+1]-1. In the partitioned format row r holds first, up to p_end_[r], the
// entries of the columns in the partition (the nonbasic columns of the simplex), then the others. index_ and
// value_ may be longer than the number of nonzeros; only the first numNz() entries count.
#include <cstdint>
#include <string>
#include <vector>

#include "solvers/linh/util/HgCDouble.h"
#include "solvers/linh/util/HgIndexCollection.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgSparseVectorSum.h"
#include "solvers/linh/util/HgStatus.h"
#include "solvers/linh/util/HgVectorBase.h"

namespace linh {

struct SmallEntryColumns;

struct HgScale;

enum class MatrixFormat : int { kColwise = 1, kRowwise = 2, kRowwisePartitioned = 3 };

class HgSparseMatrix {
public:
    MatrixFormat format_ = MatrixFormat::kColwise;
    int num_col_ = 0;
    int num_row_ = 0;
    std::vector<int> start_ = {0};
    std::vector<int> p_end_;
    std::vector<int> index_;
    std::vector<double> value_;

    bool operator==(const HgSparseMatrix& other) const;
    bool equivalent(const HgSparseMatrix& other) const;
    bool isColwise() const { return format_ == MatrixFormat::kColwise; }
    bool isRowwise() const { return format_ != MatrixFormat::kColwise; }
    void ensureColwise();
    void ensureRowwise();
    void setFormat(MatrixFormat format);
    void clear();
    void exactResize();
    int numNz() const { return start_.data()[numVec()]; }
    void range(double& min_value, double& max_value) const;

    void addVec(int num_nz, const int* index, const double* value, double multiplier = 1.0);
    void addCols(HgSparseMatrix new_cols, const int8_t* in_partition = nullptr);
    void addRows(HgSparseMatrix new_rows, const int8_t* in_partition = nullptr);
    void getCol(int col, int& num_nz, int* index, double* value) const;
    void getRow(int row, int& num_nz, int* index, double* value) const;
    // The rows of a collection, one after the other (start has a slot per selected row), in increasing column
    // order within each row: getRow of each, from one row-wise copy of a column-wise matrix.
    void getRows(const HgIndexCollection& rows, int& num_nz, int* start, int* index, double* value) const;
    void deleteCols(const HgIndexCollection& index_collection);
    void deleteRows(const HgIndexCollection& index_collection);

    void createSlice(const HgSparseMatrix& matrix, int from_col, int to_col);
    void createRowwise(const HgSparseMatrix& matrix);
    void createColwise(const HgSparseMatrix& matrix);
    void createRowwisePartitioned(const HgSparseMatrix& matrix, const int8_t* in_partition = nullptr);
    bool debugPartitionOk(const int8_t* in_partition) const;
    // After a basis change: moves the entering column out of, and the leaving column into, the partition of the
    // rows that hold them. Variables from num_col_ on are rows and need nothing.
    void update(int var_in, int var_out, const HgSparseMatrix& matrix);

    void considerColScaling(int max_scale_factor_exponent, double* col_scale);
    void considerRowScaling(int max_scale_factor_exponent, double* row_scale);
    void scaleCol(int col, double col_scale);
    void scaleRow(int row, double row_scale);
    void applyScale(const HgScale& scale);
    void applyColScale(const HgScale& scale);
    void applyRowScale(const HgScale& scale);
    void unapplyScale(const HgScale& scale);

    // Checks of matrices that come from outside.
    HgStatus assess(const HgLogOptions& log_options, const std::string& matrix_name, double small_matrix_value,
                    double large_matrix_value, const SmallEntryColumns* columns = nullptr);
    HgStatus assessStart(const HgLogOptions& log_options) const;
    HgStatus assessIndexBounds(const HgLogOptions& log_options) const;
    void assessSmallValues(const HgLogOptions& log_options, double small_matrix_value) const;
    bool hasLargeValue(double large_matrix_value) const;

    // Products (vectors of the right length; results resized).
    void product(std::vector<double>& result, const std::vector<double>& x) const;
    void productTranspose(std::vector<double>& result, const std::vector<double>& x) const;
    void productQuad(std::vector<double>& result, const std::vector<double>& x, int debug_report = -2) const;
    void productTransposeQuad(std::vector<double>& result, const std::vector<double>& x, int debug_report = -2) const;
    void productTransposeQuad(std::vector<double>& result_value, std::vector<int>& result_index,
                              const HgVectorBase<double>& column, int debug_report = -2) const;
    void alphaProductPlusY(double alpha, const std::vector<double>& x, std::vector<double>& y,
                           bool transpose = false) const;

    // PRICE: the result (cleared on entry) becomes row_vector^T A, with its nonzero list.
    void priceByColumn(bool quad_precision, HgVectorBase<double>& result, const HgVectorBase<double>& row_vector,
                       int debug_report = -2) const;
    // The same over the columns whose flag is nonzero: the other columns stay zero and unlisted.
    void priceByColumn(bool quad_precision, HgVectorBase<double>& result, const HgVectorBase<double>& row_vector,
                       const int8_t* column_flag, int debug_report = -2) const;
    void priceByRow(bool quad_precision, HgVectorBase<double>& result, const HgVectorBase<double>& row_vector,
                    int debug_report = -2) const;
    void priceByRowWithSwitch(bool quad_precision, HgVectorBase<double>& result, const HgVectorBase<double>& row_vector,
                              double expected_density, int from_index, double switch_density,
                              int debug_report = -2) const;
    void priceByRowDenseResult(std::vector<double>& result, const HgVectorBase<double>& row_vector, int from_index,
                               int debug_report = -2) const;
    void priceByRowDenseResult(std::vector<HgCDouble>& result, const HgVectorBase<double>& row_vector, int from_index,
                               int debug_report = -2) const;
    double computeDot(const std::vector<double>& x, int var) const;
    void collectAj(HgVectorBase<double>& column, int var, double multiplier) const;

    void debugReportRowPrice(int row, double multiplier, int to_entry, HgSparseVectorSum& sum) const;
    void debugReportRowPrice(int row, double multiplier, int to_entry, const std::vector<double>& result) const;
    void debugReportRowPrice(int row, double multiplier, int to_entry, const std::vector<HgCDouble>& result) const;

private:
    int numVec() const { return isColwise() ? num_col_ : num_row_; }
    int vecDim() const { return isColwise() ? num_row_ : num_col_; }
    // End of the part of row r that PRICE scans: the partition end in the partitioned format.
    int priceEnd(int row) const {
        return format_ == MatrixFormat::kRowwisePartitioned ? p_end_.data()[row] : start_.data()[row + 1];
    }
    void transposeFrom(const HgSparseMatrix& source, MatrixFormat target);
    void convertTo(MatrixFormat target);
    void considerScaling(int max_scale_factor_exponent, double* scale);
    template <typename Op>
    void forEachEntry(Op op);
    void invalidateSlotMap() { slot_of_entry_.clear(); }

    // For a partitioned copy made by createRowwisePartitioned: the slot of each entry of the source's
    // column-wise arrays in this matrix, and the reverse, so update() swaps without searching the rows.
    std::vector<int> slot_of_entry_;
    std::vector<int> entry_of_slot_;
};

}  // namespace linh

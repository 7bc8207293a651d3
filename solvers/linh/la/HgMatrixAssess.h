#pragma once
// Checks of packed (compressed column or row) matrices that come from outside: array sizes, starts, partition
// ends, indices and duplicates are validated; entries too small to keep are dropped and duplicates optionally
// summed, compacting the arrays in place; entries too large to accept are reported. Messages go to the user log.
#include <string>
#include <vector>

#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgStatus.h"

namespace linh {

// The bounds of the columns of a matrix of a model: an entry of magnitude at
// most the small matrix value is dropped only where its term cannot reach
// `tolerance` within its column's bounds (zb::math::entry_counts). Without
// them every such entry is dropped (a Hessian's entries have no column
// bounds to be judged by).
struct SmallEntryColumns {
    const double* lower = nullptr;  // per column
    const double* upper = nullptr;
    double tolerance = 0;
    bool vectorsAreColumns = true;  // the packed vectors are columns (else rows, their indices columns)
    // When given, the row of every entry dropped as small, one per entry.
    std::vector<int>* droppedRows = nullptr;
};

HgStatus assessMatrix(const HgLogOptions& log_options, const std::string& matrix_name, int vec_dim, int num_vec,
                      bool partitioned, std::vector<int>& matrix_start, const std::vector<int>& matrix_p_end,
                      std::vector<int>& matrix_index, std::vector<double>& matrix_value, double small_matrix_value,
                      double large_matrix_value, bool sum_duplicates = false,
                      const SmallEntryColumns* columns = nullptr);
HgStatus assessMatrix(const HgLogOptions& log_options, const std::string& matrix_name, int vec_dim, int num_vec,
                      std::vector<int>& matrix_start, std::vector<int>& matrix_index, std::vector<double>& matrix_value,
                      double small_matrix_value, double large_matrix_value, bool sum_duplicates = false);
HgStatus assessMatrix(const HgLogOptions& log_options, const std::string& matrix_name, int vec_dim, int num_vec,
                      std::vector<int>& matrix_start, const std::vector<int>& matrix_p_end,
                      std::vector<int>& matrix_index, std::vector<double>& matrix_value, double small_matrix_value,
                      double large_matrix_value, bool sum_duplicates = false);
// Whether the arrays are long enough for what the start array claims.
HgStatus assessMatrixDimensions(const HgLogOptions& log_options, int num_vec, bool partitioned,
                                const std::vector<int>& matrix_start, const std::vector<int>& matrix_p_end,
                                const std::vector<int>& matrix_index, const std::vector<double>& matrix_value);

}  // namespace linh

#pragma once
// Checks of packed (compressed column or row) matrices that come from outside: array sizes, starts, partition
// ends, indices and duplicates are validated; entries too small to keep are dropped and duplicates optionally
// summed, compacting the arrays in place; entries too large to accept are reported. Messages go to the user log.
#include <string>
#include <vector>

#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgStatus.h"

namespace linh {

HgStatus assessMatrix(const HgLogOptions& log_options, const std::string& matrix_name, int vec_dim, int num_vec,
                      bool partitioned, std::vector<int>& matrix_start, const std::vector<int>& matrix_p_end,
                      std::vector<int>& matrix_index, std::vector<double>& matrix_value, double small_matrix_value,
                      double large_matrix_value, bool sum_duplicates = false);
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

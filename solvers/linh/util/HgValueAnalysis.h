#pragma once
// Development reports about the numbers LINH works with: the magnitude profile of a vector, the column and row
// counts of a sparse matrix, and value distributions accumulated over a run. Every line goes to the developer log
// at information level.
#include <string>
#include <vector>

#include "solvers/linh/util/HgIO.h"

namespace linh {

struct HgValueDistribution {
    std::string distribution_name_;
    std::string value_name_;
    int num_limits_ = -1;  // negative: not initialised, updates and reports do nothing
    int num_zero_ = 0;
    int num_one_ = 0;
    double min_value_ = 0;
    double max_value_ = 0;
    std::vector<double> limits_;  // increasing interval limits
    std::vector<int> bin_count_;  // bin k < num_limits_: below limit k; the last bin: from the last limit on
    int num_values_ = 0;
};

// Magnitude bins of the first vec_dim values (nothing for vec_dim 0; nothing written without log options).
void analyseVectorValues(const HgLogOptions* log_options, const std::string& message, int vec_dim,
                         const std::vector<double>& vec, bool analyse_value_list = false,
                         const std::string& model_name = "Unknown");
void analyseVectorValues(const HgLogOptions* log_options, const std::string& message, int vec_dim,
                         const std::vector<int>& vec, const std::string& model_name = "Unknown");
// Column and row counts of a column-wise matrix.
void analyseMatrixSparsity(const HgLogOptions& log_options, const char* message, int num_col, int num_row,
                           const std::vector<int>& a_start, const std::vector<int>& a_index);

bool initialiseValueDistribution(const std::string& distribution_name, const std::string& value_name,
                                 double min_value_limit, double max_value_limit, double base_value_limit,
                                 HgValueDistribution& value_distribution);
bool updateValueDistribution(double value, HgValueDistribution& value_distribution);
bool logValueDistribution(const HgLogOptions& log_options, const HgValueDistribution& value_distribution,
                          int reference_count = 0);

double doublePercentage(int of, int in);
int integerPercentage(int of, int in);

}  // namespace linh

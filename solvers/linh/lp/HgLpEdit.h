#pragma once
// Edits and reads of an LP record on behalf of the solver's model editing: growing the vectors for new columns
// and rows, compacting scale factors after a deletion, one matrix coefficient, column types, costs and bounds of
// a selection, the number of integer columns, and readable reports of the LP in the user log. The callers check
// selections, indices and sizes; these functions do not.
#include <string>
#include <vector>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgIndexCollection.h"
#include "solvers/linh/util/HgStatus.h"
#include "solvers/linh/util/HgVarType.h"

namespace linh {

// Grows the column (row) vectors, and the names and types when the LP keeps them, by the given entries; the new
// names are empty and the new columns continuous. num_col_ (num_row_) is left for the caller to raise.
void appendColsToLpVectors(HgLp& lp, int num_new_col, const std::vector<double>& cost, const std::vector<double>& lower,
                           const std::vector<double>& upper);
void appendRowsToLpVectors(HgLp& lp, int num_new_row, const std::vector<double>& lower,
                           const std::vector<double>& upper);

// Copies the kept factors down after the selected ones are deleted; the vector keeps its length.
void deleteScale(std::vector<double>& scale, const HgIndexCollection& index_collection);

// Sets, creates or (zero_new_value) removes the entry (row, col) of the column-wise matrix.
void changeLpMatrixCoefficient(HgLp& lp, int row, int col, double new_value, bool zero_new_value);
// The selected columns take the new types; an LP left without non-continuous columns keeps no types.
HgStatus changeLpIntegrality(HgLp& lp, const HgIndexCollection& index_collection,
                             const std::vector<HgVarType>& new_integrality);
// The selected costs take the new values; a set infinite-cost flag is refreshed (it may clear, never set).
void changeLpCosts(HgLp& lp, const HgIndexCollection& index_collection, const std::vector<double>& new_col_cost,
                   double infinite_cost);
void changeLpColBounds(HgLp& lp, const HgIndexCollection& index_collection, const std::vector<double>& new_col_lower,
                       const std::vector<double>& new_col_upper);
void changeLpRowBounds(HgLp& lp, const HgIndexCollection& index_collection, const std::vector<double>& new_row_lower,
                       const std::vector<double>& new_row_upper);
void changeBounds(std::vector<double>& lower, std::vector<double>& upper, const HgIndexCollection& index_collection,
                  const std::vector<double>& new_lower, const std::vector<double>& new_upper);

// Columns of type integer (not semi or implicit integer).
int getNumInt(const HgLp& lp);
// Entries from_col .. to_col into costs[0 ..]; an output may be null.
void getLpCosts(const HgLp& lp, int from_col, int to_col, double* costs);
void getLpColBounds(const HgLp& lp, int from_col, int to_col, double* lower, double* upper);
void getLpRowBounds(const HgLp& lp, int from_row, int to_row, double* lower, double* upper);
// The entry (row, col) of the column-wise matrix, 0 when absent.
void getLpMatrixCoefficient(const HgLp& lp, int row, int col, double* value);

std::string hgVarTypeToString(HgVarType type);
std::string hgVarTypeToString(int type);

// Dimensions and sense; with report_level detailed also the column and row vectors, above it the matrix.
void reportLp(const HgLogOptions& log_options, const HgLp& lp, HgLogType report_level = HgLogType::kInfo);
void reportLpBrief(const HgLogOptions& log_options, const HgLp& lp);
void reportLpDimensions(const HgLogOptions& log_options, const HgLp& lp);
void reportLpObjSense(const HgLogOptions& log_options, const HgLp& lp);
void reportLpColVectors(const HgLogOptions& log_options, const HgLp& lp);
void reportLpRowVectors(const HgLogOptions& log_options, const HgLp& lp);
void reportLpColMatrix(const HgLogOptions& log_options, const HgLp& lp);
void reportMatrix(const HgLogOptions& log_options, const std::string& message, int num_col, int num_nz,
                  const int* start, const int* index, const double* value);

}  // namespace linh

#pragma once
// Free functions on an LP record and its solutions: assessment, scaling, row activities and column duals in
// compensated arithmetic, primal assessment, user data checks, reductions reports, LiDSE suitability,
// semi-variable rewriting, singleton-row folding, extraction of sub-vectors, and the size predicates of
// solutions and bases.
#include <limits>
#include <string>
#include <vector>

#include "math/row_rule.h"
#include "solvers/linh/lp/HgBasis.h"
#include "solvers/linh/lp/HgInfo.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgModelStatus.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgIndexCollection.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgStatus.h"

namespace linh {

class HgLpSolverObject;

enum class HgPresolveStatus : int {
    kNotPresolved = -1,
    kNotReduced = 0,
    kInfeasible = 1,
    kUnboundedOrInfeasible = 2,
    kReduced = 3,
    kReducedToEmpty = 4,
    kTimeout = 5,
    kNotSet = 8,       // while presolve runs
    kOutOfMemory = 9,  // loading the presolve store ran out of memory
};

// Assessment.
// `droppedRows`, when given, receives the row of every matrix entry dropped
// as too small to count (zb::math::entry_counts), one per entry.
HgStatus assessLp(HgLp& lp, const HgOptions& options, std::vector<int>* droppedRows = nullptr);
bool lpDimensionsOk(const std::string& message, const HgLp& lp, const HgLogOptions& log_options);
HgStatus assessCosts(const HgOptions& options, int ml_ix_os, const HgIndexCollection& index_collection,
                     std::vector<double>& cost, bool& has_infinite_cost, double infinite_cost);
HgStatus assessBounds(const HgOptions& options, const char* type, int ml_ix_os,
                      const HgIndexCollection& index_collection, std::vector<double>& lower, std::vector<double>& upper,
                      double infinite_bound, const HgVarType* integrality = nullptr);
// Semi-variable upper bounds above this count as large; one can be lowered to it only when ten times the
// lower bound does not exceed it.
inline constexpr double kMaxSemiVariableUpper = 1e5;
HgStatus assessSemiVariables(HgLp& lp, const HgOptions& options, bool& made_semi_variable_mods);
void relaxSemiVariables(HgLp& lp, bool& made_semi_variable_mods);
// The semi-variables whose lowered upper bound the point col_value reaches
// (within the primal feasibility tolerance), and the smallest margin to its
// lowered bound among the others.
struct ModifiedUpperBoundUse {
    int num_active = 0;
    double min_margin = std::numeric_limits<double>::infinity();
};
ModifiedUpperBoundUse modifiedUpperBoundUse(const HgOptions& options, const HgLp& lp,
                                            const std::vector<double>& col_value);
// Whether the point reaches a lowered upper bound, reported to the user.
bool activeModifiedUpperBounds(const HgOptions& options, const HgLp& lp, const std::vector<double>& col_value);
HgStatus cleanBounds(const HgOptions& options, HgLp& lp);
// Rounds the bounds of the integer columns inward once, each after the
// tolerance (a lower bound of 0.3 becomes 1, one of 2.9999999 becomes 3, an
// upper bound of 7.9 becomes 7); the first integer column whose rounded
// bounds cross (no integer value lies within its bounds), else -1.
int roundIntegerBoundsInward(HgLp& lp, double tolerance);

// Scaling.
bool considerScaling(const HgOptions& options, HgLp& lp);
void scaleLp(const HgOptions& options, HgLp& lp, bool force_scaling = false);
bool equilibrationScaleMatrix(const HgOptions& options, HgLp& lp, int use_scale_strategy);
bool maxValueScaleMatrix(const HgOptions& options, HgLp& lp);
void analyseLp(const HgLogOptions& log_options, const HgLp& lp);
void unscaleSolution(HgSolution& solution, const HgScale& scale);

// Solution utilities.
HgStatus calculateRowValuesQuad(const HgLp& lp, const std::vector<double>& col_value, std::vector<double>& row_value,
                                int report_row = -1);
HgStatus calculateRowValuesQuad(const HgLp& lp, HgSolution& solution, int report_row = -1);
// Integer and semi-integer columns: an answer holds them to integers.
bool isIntegerLike(HgVarType type);
// How column j of `lp` counts at `x` in the row rule (zb::math::settle): an
// integer or semi-integer column of a model with types at its nearest
// integer, a column fixed by its bounds where it is; both settled.
zb::math::settled_value settleColumn(const HgLp& lp, std::size_t j, double x);
// Each row's terms at col_value for the one row rule (math/row_rule.h):
// the integer and semi-integer columns at their nearest integers and the
// columns fixed by their bounds settled (their terms moved to the side).
void calculateRowSums(const HgLp& lp, const std::vector<double>& col_value, std::vector<zb::math::row_sum>& sums);
// The primal infeasibilities of a MIP's point as its search judges an
// incumbent: a column beyond a bound by more than `tolerance` (a
// semi-continuous one also within it of 0 is none), a row broken by the row
// rule at `tolerance` (calculateRowSums). Sets the counts, maximum and sum
// of the primal infeasibilities in `info` and the primal solution status.
void countMipPrimalInfeasibilities(const HgLp& lp, const std::vector<double>& col_value, double tolerance,
                                   HgInfo& info);
// The matrix of `lp` by columns: itself where it is so, else `copy` made so.
const HgSparseMatrix& colwiseMatrix(const HgLp& lp, HgSparseMatrix& copy);
// How an answer holds column j of `lp` (zb::math::column_kind): by its type
// where the model has one per column, continuous otherwise (an implicit
// integer column too: nothing holds it to integers but the rows).
zb::math::column_kind columnKind(const HgLp& lp, std::size_t j);
// Whether `x` is a point of `lp` by zb::math::point_holds: one finite value
// per column, each integer column within `tolerance` of its nearest integer,
// every bound (a semi- column's also at 0) and every row by the row rule.
bool pointHoldsByRowRule(const HgLp& lp, const std::vector<double>& x, double tolerance);
HgStatus calculateColDualsQuad(const HgLp& lp, HgSolution& solution);
void assessColPrimalSolution(const HgOptions& options, double value, double lower, double upper, HgVarType type,
                             double& col_infeasibility, double& integer_infeasibility);
HgStatus assessLpPrimalSolution(const std::string& message, const HgOptions& options, const HgLp& lp,
                                const HgSolution& solution, bool& valid, bool& integral, bool& feasible);
bool isColDataNull(const HgLogOptions& log_options, const double* usr_col_cost, const double* usr_col_lower,
                   const double* usr_col_upper);
bool isRowDataNull(const HgLogOptions& log_options, const double* usr_row_lower, const double* usr_row_upper);
bool isMatrixDataNull(const HgLogOptions& log_options, const int* usr_matrix_start, const int* usr_matrix_index,
                      const double* usr_matrix_value);
bool isLessInfeasibleDSECandidate(const HgLogOptions& log_options, const HgLp& lp);
// Rows, columns and nonzeros before and after presolve, for the statuses that reduced (or did not reduce) the LP.
void reportPresolveReductions(const HgLogOptions& log_options, HgPresolveStatus presolve_status, const HgLp& lp,
                              const HgLp& presolve_lp, const std::string& name);
// A copy of the LP in which each semi column x in [l, u] becomes an ordinary column with a binary y and the rows
// x - l y >= 0 and x - u y <= 0; a valid solution is carried over. A semi-integer column's limits round as an
// integer column's bounds do, at integer_tolerance.
HgLp withoutSemiVariables(const HgLp& lp, HgSolution& solution, double primal_feasibility_tolerance,
                          double integer_tolerance);
// The data and matrix vectors that a selection picks, for vectors stored along the matrix's orientation (columns
// of a column-wise matrix, rows of a row-wise one). Every output may be null.
void getSubVectors(const HgIndexCollection& index_collection, int data_dim, const double* data0, const double* data1,
                   const double* data2, const HgSparseMatrix& matrix, int& num_sub_vector, double* sub_vector_data0,
                   double* sub_vector_data1, double* sub_vector_data2, int& sub_matrix_num_nz, int* sub_matrix_start,
                   int* sub_matrix_index, double* sub_matrix_value);
// The same for vectors stored across the matrix's orientation (columns of a row-wise matrix, for instance).
void getSubVectorsTranspose(const HgIndexCollection& index_collection, int data_dim, const double* data0,
                            const double* data1, const double* data2, const HgSparseMatrix& matrix, int& num_sub_vector,
                            double* sub_vector_data0, double* sub_vector_data1, double* sub_vector_data2,
                            int& sub_matrix_num_nz, int* sub_matrix_start, int* sub_matrix_index,
                            double* sub_matrix_value);
// Folds every row with a single entry into its column's bounds and removes it.
void removeRowsOfCountOne(const HgLogOptions& log_options, HgLp& lp);

// Size and consistency predicates of solutions and bases against an LP.
bool isBasisRightSize(const HgLp& lp, const HgBasis& basis);
bool isBasisConsistent(const HgLp& lp, const HgBasis& basis);
bool isColPrimalSolutionRightSize(const HgLp& lp, const HgSolution& solution);
bool isRowPrimalSolutionRightSize(const HgLp& lp, const HgSolution& solution);
bool isPrimalSolutionRightSize(const HgLp& lp, const HgSolution& solution);
bool isColDualSolutionRightSize(const HgLp& lp, const HgSolution& solution);
bool isRowDualSolutionRightSize(const HgLp& lp, const HgSolution& solution);
bool isDualSolutionRightSize(const HgLp& lp, const HgSolution& solution);
bool isSolutionRightSize(const HgLp& lp, const HgSolution& solution);

// Model status to Not_set, objective and solution statuses to 0, KKT measures unknown.
void resetModelStatusAndHgInfo(HgModelStatus& model_status, HgInfo& info);
void resetModelStatusAndHgInfo(HgLpSolverObject& solver_object);

}  // namespace linh

#pragma once
// User scaling of an LP by powers of two: costs by 2^user_objective_scale, the finite bounds of rows and
// continuous columns by 2^user_bound_scale, and the matrix entries and costs of non-continuous columns by
// 2^user_bound_scale instead of their bounds. A dry run counts the values the scaling would push past the
// infinity and matrix-value options; the status reports them, and only a scaling without errors is applied.
// The explicit scaling of one column or one row by any nonzero factor lives here too.
#include <cstdint>
#include <string>
#include <vector>

#include "solvers/linh/lp/HgHessian.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgStatus.h"

namespace linh {

struct HgUserScaleData {
    int32_t user_objective_scale = 0;
    int32_t user_bound_scale = 0;
    double infinite_cost = 0;
    double infinite_bound = 0;
    double small_matrix_value = 0;
    double large_matrix_value = 0;
    int32_t num_infinite_costs = 0;
    int32_t num_infinite_hessian_values = 0;
    int32_t num_infinite_col_bounds = 0;
    int32_t num_infinite_row_bounds = 0;
    int32_t num_small_matrix_values = 0;
    int32_t num_large_matrix_values = 0;
    // Nonzero values that the scaling would turn into zero (an error: the model would lose them).
    int32_t num_zeroed_values = 0;
    int32_t suggested_user_objective_scale = 0;
    int32_t suggested_user_bound_scale = 0;
    // The share of user_objective_scale that the solver chose itself (automaticObjectiveScale), not the user.
    int32_t automatic_objective_scale = 0;
    // Whether the objective offset was scaled with the costs (only without a bound scale, where the scaled
    // objective is the user's times the cost factor, offset included): a relative gap or tolerance of the scaled
    // model is then the user's, which an unscaled offset beside scaled costs would shrink or swell.
    bool offset_scaled = false;
    bool applied = false;

    void initialise(int user_objective_scale_, int user_bound_scale_, double infinite_cost_, double infinite_bound_,
                    double small_matrix_value_, double large_matrix_value_);
    // 2^user_objective_scale and 2^user_bound_scale, exact.
    double costScale() const;
    double boundScale() const;
    // Whether both factors and their inverses are normal doubles: not zero, infinite or subnormal.
    bool scaleFactorsOk() const;
    // True, with the text in message, when the counts call for a warning (error).
    bool scaleWarning(std::string& message) const;
    bool scaleError(std::string& message) const;
};

void initialiseUserScaleData(const HgOptions& options, HgUserScaleData& data);

// The power of two by which the solver itself scales the costs of an LP or MIP (zb::math::objective_scale_exponent,
// the rule every solver that scales its costs shares): the dual tolerances compare reduced costs with an absolute
// value, so a cost near the dual feasibility tolerance (a cost of 1e-7 beside one of 1) would be lost, and costs of
// 1e9 and more leave dual values the ratio test cannot work with. Tiny costs are raised to at least 1000 times that
// tolerance as far as the largest stays below 1e6, and costs above 1e6 are brought down to it; 0 when the costs need
// no scaling or have no room for it. Costs of at least `infinite_cost` (read as infinite, their columns fixed for
// the solve) take no part.
int automaticObjectiveScale(const std::vector<double>& cost, double dual_feasibility_tolerance,
                            double infinite_cost = kHgInf);

// The four scalers in order, each with apply.
void userScaleLp(HgLp& lp, HgUserScaleData& data, bool apply);
// Counts, reports, and applies when the status is not an error; the LP is unchanged on error.
HgStatus userScaleLp(HgLp& lp, HgUserScaleData& data, const HgLogOptions& log_options);
void userScaleCosts(const std::vector<HgVarType>& integrality, std::vector<double>& cost, HgUserScaleData& data,
                    bool apply);
void userScaleColBounds(const std::vector<HgVarType>& integrality, std::vector<double>& lower,
                        std::vector<double>& upper, HgUserScaleData& data, bool apply);
void userScaleMatrix(const std::vector<HgVarType>& integrality, HgSparseMatrix& matrix, HgUserScaleData& data,
                     bool apply);
void userScaleRowBounds(std::vector<double>& lower, std::vector<double>& upper, HgUserScaleData& data, bool apply);
// Counts the Hessian values that the scaling (2^user_objective_scale / 2^user_bound_scale) would make larger
// than the infinite cost, or would turn from nonzero to zero; with apply also scales them.
void userScaleHessian(HgHessian& hessian, HgUserScaleData& data, bool apply);
// Logs the warning and the error of the counts; OK, warning or error.
HgStatus userScaleStatus(const HgLogOptions& log_options, const HgUserScaleData& data);

// The column's entries and cost times factor, its bounds divided by it (swapped for a negative factor); error
// for a zero factor or a column out of range. The row form scales the row's entries and bounds by factor.
HgStatus applyScalingToLpCol(HgLp& lp, int col, double factor);
HgStatus applyScalingToLpRow(HgLp& lp, int row, double factor);

}  // namespace linh

#pragma once
// The ranges of a model's coefficients, written to the log before a solve,
// with power-of-two scalings of the objective and of the bounds that would
// bring excessively large or small costs and bounds into a comfortable
// range. The suggestions are stored in the scale data beside the exponents
// already applied.
#include "solvers/linh/lp/HgHessian.h"
#include "solvers/linh/lp/HgUserScale.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

void assessExcessiveObjectiveBoundScaling(HgLogOptions log_options, const HgModel& model,
                                          HgUserScaleData& user_scale_data);

}  // namespace linh

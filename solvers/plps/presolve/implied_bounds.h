#pragma once
// The bound one row side implies for one of the row's columns, from the
// residual activity of the row's other entries.

#include <optional>

#include "solvers/plps/problem/activity.h"

namespace plps {

// For column x with coefficient a in a row with side value `side` and
// activity `act`: the implied upper bound (upper) or lower bound. The
// residual activity leaves out x's own contribution; when that contribution
// is the one infinite one (x's bound on that side is open, i.e. infinite or
// huge), the activity's finite part is the residual. None when more is
// infinite.
inline std::optional<double> implied_column_bound(bool upper, double a, double side, const RowActivity& act, double l,
                                                  double u, bool lowerOpen, bool upperOpen) {
    const bool fromMin = upper ? a > 0 : a < 0;
    const double bound = upper ? l : u;
    const bool open = upper ? lowerOpen : upperOpen;
    const int infinite = fromMin ? act.minInfCount : act.maxInfCount;
    const double activity = fromMin ? act.minActivity : act.maxActivity;
    double residual = 0.0;
    if (infinite == 0)
        residual = activity - a * bound;
    else if (infinite == 1 && open)
        residual = activity;
    else
        return std::nullopt;
    return (side - residual) / a;
}

}  // namespace plps

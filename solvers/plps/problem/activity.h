#pragma once
// Row activities and column locks. A row's activity is the smallest and the
// largest value its left side can take under the current column bounds,
// with infinite and huge bounds counted apart; a column's locks count the
// rows that keep it from moving down or up.

#include <functional>
#include <vector>

#include "solvers/plps/problem/types.h"

namespace plps {

struct VariableDomains;

enum class ActivityChange { kMinActivity, kMaxActivity };
enum class BoundChange { kLowerBound, kUpperBound };

// The verdict of RowActivity::checkStatus on one row.
enum class RowActivityStatus {
    kActInfeasible = 0,
    kActRedundant = 1,
    kActLhsRedundant = 2,
    kActRhsRedundant = 3,
    kActUndecided = 4,
};

struct RowActivity {
    double minActivity = 0.0;
    double maxActivity = 0.0;
    int minInfCount = 0;
    int maxInfCount = 0;
    int lastRound = -1;  // round in which the activity last changed

    // Judges one row with sides lhs, rhs and flags by this activity. A side
    // is redundant within the row's own tolerance (Num::row_feastol of the
    // row's largest |coefficient|); infeasibility keeps the plain one.
    RowActivityStatus checkStatus(const Num& num, RowFlags flags, double lhs, double rhs, double maxAbsCoef) const;
    friend bool operator==(const RowActivity&, const RowActivity&) = default;
};

struct Locks {
    int downLocks = 0;
    int upLocks = 0;
    friend bool operator==(const Locks&, const Locks&) = default;
};

// The activity of one row from scratch (lastRound -1).
RowActivity compute_row_activity(const double* values, const int* indices, int length, const VariableDomains& domains);

// Lists `row` in `changedActivities` once per round.
inline void register_activity_row(int row, RowActivity& activity, std::vector<int>& changedActivities, int round) {
    if (activity.lastRound == round) return;
    activity.lastRound = round;
    changedActivities.push_back(row);
}

// Called for each side of an activity that may now propagate.
using ActivityCallback = std::function<void(ActivityChange, RowActivity&)>;

// Keeps `activity` right after the coefficient of column `col` in the row
// went from oldCoef to newCoef; the row (as it is at that moment) is read
// only when a same-sign change reaches the huge value.
void update_activity_after_coeffchange(const VariableDomains& domains, int col, double oldCoef, double newCoef,
                                       RowActivity& activity, int rowLength, const int* rowIndices,
                                       const double* rowValues, const Num& num, const ActivityCallback& callback);

// The same for the activity of row `row`, whose entries are `rowView`,
// registering the row in `changedActivities` once per round.
void update_row_activity(const VariableDomains& domains, int row, int col, double oldCoef, double newCoef,
                         RowActivity& activity, const SparseVectorView& rowView, const Num& num,
                         std::vector<int>& changedActivities, int round);

}  // namespace plps

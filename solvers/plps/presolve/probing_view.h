#pragma once
// plps::ProbingView: the workspace of one probing thread. It holds its own
// copy of the column domains and row activities, applies one tentative
// bound, propagates it through the rows, remembers what the first branch
// implied, compares it with the second, and returns to the problem's state
// for the next probe at the cost of what the probe changed. The problem is
// only read.
//
//   view.probingCol = x; view.probingValue = true;
//   view.changeLb(x, 1); view.propagateDomains(); view.storeImplications(); view.reset();
//   view.probingCol = x; view.probingValue = false;
//   view.changeUb(x, 0); view.propagateDomains();
//   bool bothInfeasible = view.analyzeImplications(); view.reset();

#include <cstdint>
#include <vector>

#include "solvers/plps/problem/problem.h"

namespace plps {

// A bound found by probing: `upper` selects the side; probingCol is the
// probed column whose branches imply it, -1 when it holds for the problem.
struct ProbingBoundChg {
    double bound = 0.0;
    std::uint32_t col : 31;
    std::uint32_t upper : 1;
    int probingCol = -1;

    ProbingBoundChg(double b, int c, bool isUpper, int probed)
        : bound(b), col(static_cast<std::uint32_t>(c) & 0x7fffffffU), upper(isUpper ? 1U : 0U), probingCol(probed) {}
    friend bool operator==(const ProbingBoundChg& a, const ProbingBoundChg& b) {
        return a.bound == b.bound && a.col == b.col && a.upper == b.upper && a.probingCol == b.probingCol;
    }
};

// col = factor * implcol + offset.
struct ProbingSubstitution {
    double factor = 0.0;
    double offset = 0.0;
    int col = -1;
    int implcol = -1;
    friend bool operator==(const ProbingSubstitution&, const ProbingSubstitution&) = default;
};

class ProbingView {
public:
    ProbingView(const Problem& problem, const Num& num);

    void changeLb(int col, double value);
    void changeUb(int col, double value);
    void activityChanged(ActivityChange change, int row, RowActivity& activity);
    // Propagates the rows whose activity changed until none is left or the
    // branch is infeasible.
    void propagateDomains();
    // Keeps the first branch's bound changes and infeasibility.
    void storeImplications();
    // Compares the second branch (still in the view) with the stored one and
    // fills the result lists; true when both branches are infeasible.
    bool analyzeImplications();
    // Puts the view back into the problem's state.
    void reset();

    bool isInfeasible() const { return infeasible; }
    double lowerBound(int col) const { return lowerBounds[at(col)]; }
    double upperBound(int col) const { return upperBounds[at(col)]; }
    ColFlags flags(int col) const { return colFlags[at(col)]; }
    const RowActivity& activity(int row) const { return activities[at(row)]; }

    double minIntDomainRed;
    double minContDomainRed = 0.3;
    int probingCol = -1;
    bool probingValue = false;
    std::vector<ProbingBoundChg> probingBoundChanges;
    std::vector<ProbingSubstitution> probingSubstitutions;
    std::int64_t work = 0;

private:
    void change_bound(int col, double value, bool upper);
    // A candidate bound from propagation, filtered by the domain reduction
    // it brings; may set `infeasible`.
    void propagated(BoundChange kind, int col, double value);
    void recompute_activity(int row, RowActivity& activity) const;

    const Problem& problem;
    const Num& num;
    std::vector<int> changedLbs;  // column, or ~column when the bound was infinite or huge
    std::vector<int> changedUbs;
    std::vector<int> changedActivities;
    std::vector<double> lowerBounds;
    std::vector<double> upperBounds;
    std::vector<ColFlags> colFlags;
    std::vector<RowActivity> activities;
    std::vector<int> propRows;
    std::vector<int> nextPropRows;
    bool infeasible = false;
    int propRound = -2;
    std::vector<ProbingBoundChg> storedImplications;
    bool storedInfeasible = false;
};

}  // namespace plps

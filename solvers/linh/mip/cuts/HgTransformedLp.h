#pragma once
// HgTransformedLp: the LP relaxation's columns and row slacks measured from
// their simple or variable bounds at the current LP solution. Built once per
// separation round; `transform` rewrites a base inequality over variables with
// lower bound 0 (bound shifts, complements, substituted variable bounds) and
// `untransform` maps a cut found there back to model columns. Position k <
// numCol is a column, numCol + r the slack (activity) of LP row r.

#include <cstdint>
#include <utility>
#include <vector>

#include "solvers/linh/mip/implications/HgImplications.h"
#include "solvers/linh/util/HgSparseVectorSum.h"

namespace linh {

class HgLpRelaxation;

class HgTransformedLp {
public:
    enum class BoundType : std::uint8_t {
        kSimpleUpper = 0,
        kSimpleLower = 1,
        kVariableUpper = 2,
        kVariableLower = 3,
    };

    // Builds the distance tables for the relaxation's current solution. Stops
    // early, leaving the rest at distance 0, when cleaning variable bounds
    // makes the global domain infeasible: callers test the domain after it.
    HgTransformedLp(const HgLpRelaxation& lpRelaxation, HgImplications& implications);

    // Rewrites sum vals[i] x[inds[i]] <= rhs; on success upper and solval hold
    // each variable's range and LP value in the transformed space. False for a
    // free entry or an empty row that is not violated.
    bool transform(std::vector<double>& vals, std::vector<double>& upper, std::vector<double>& solval,
                   std::vector<int>& inds, double& rhs, bool& integersPositive, bool preferVbds = false);

    // Maps a cut over the positions of the last transform back to model
    // columns; with `integral` coefficients and rhs are rounded. False when a
    // negligible coefficient would have to be relaxed against an infinite bound.
    bool untransform(std::vector<double>& vals, std::vector<int>& inds, double& rhs, bool integral = false);

    double boundDistanceOf(int position) const { return boundDistance[static_cast<size_t>(position)]; }

private:
    using VarBoundEntry = std::pair<int, HgImplications::VarBound>;

    // Global bounds of a column or the slack bounds of a row.
    double lowerOf(int pos) const;
    double upperOf(int pos) const;
    bool isIntegral(int pos) const;
    // Tightens a chosen variable bound whose range leaves the simple bounds.
    void tightenStaleVarBounds(int pos, double lb, double ub, double feastol);
    // The bound an entry is measured from; for an integral entry one of its
    // variable bounds (the caller has checked that it sits on one).
    BoundType chooseBound(int pos, double a, bool integral, bool preferVbds, double feastol) const;
    // Adds the remaining entries to the variable-bound columns summed so far
    // and rebuilds the row from the sum, without negligible entries.
    void mergeVarBoundColumns(std::vector<double>& vals, std::vector<int>& inds, double tol);

    const HgLpRelaxation& lpRelaxation;
    std::vector<VarBoundEntry> columnVub;
    std::vector<VarBoundEntry> columnVlb;
    std::vector<double> simpleLowerDistance;
    std::vector<double> simpleUpperDistance;
    std::vector<double> lowerDistance;
    std::vector<double> upperDistance;

public:
    // min(lowerDistance, upperDistance) per position; separators read it.
    std::vector<double> boundDistance;

private:
    std::vector<BoundType> boundTypes;
    HgSparseVectorSum vectorSum;
};

}  // namespace linh

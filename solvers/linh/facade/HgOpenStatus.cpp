// The one settling of a model left open between "infeasible" and
// "unbounded" (HgOpenStatus.h). It reads the model and the proofs of
// math/certificate and calls back to its caller for the solves it needs.
#include "solvers/linh/facade/HgOpenStatus.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "math/certificate.h"
#include "solvers/linh/lp/HgLpCertificate.h"
#include "solvers/linh/lp/HgLpUtils.h"

namespace linh {

namespace {

// How close a scaled ray entry must come to a whole number.
constexpr double kIntegralDirectionTolerance = 1e-6;
// The largest factor tried on a ray whose largest entry is 1.
constexpr int kMaxRayScale = 1000;
// Ray entries below this (relative to the largest) count as 0.
constexpr double kRayZero = 1e-9;

std::size_t at(int i) { return static_cast<std::size_t>(i); }

// Whether `d` is a ray of `lp` along which its objective improves, by the
// one ray check of the certificates.
bool isImprovingRay(const HgLp& lp, const std::vector<double>& d) {
    if (d.size() != at(lp.num_col_)) return false;
    const HgLpCells cells(lp.a_matrix_);
    return zb::math::check_ray(certificateView(lp, cells), d.data()).holds;
}

bool isLimit(HgModelStatus status) {
    return status == HgModelStatus::kTimeLimit || status == HgModelStatus::kIterationLimit ||
           status == HgModelStatus::kSolutionLimit || status == HgModelStatus::kInterrupt;
}

HgOpenProof openBecause(HgOpenProof proof, const char* reason) {
    proof.status = HgModelStatus::kNotset;
    proof.reason = reason;
    return proof;
}

void logInfo(const HgOpenReading& reading, const char* text) {
    if (reading.log_options != nullptr) hgLogUser(*reading.log_options, HgLogType::kInfo, "%s", text);
}

// The ray of a MIP whose relaxation is unbounded: scaled to whole numbers
// on the integer columns where a small factor does it, else the relaxation's
// own (the model's data are rational, so it bounds nothing either); empty
// when neither holds.
std::vector<double> mipRay(const HgLp& lp, std::vector<double> ray) {
    std::vector<bool> integer(at(lp.num_col_), false);
    for (std::size_t j = 0; j < integer.size() && j < lp.integrality_.size(); ++j)
        integer[j] = isIntegerLike(lp.integrality_[j]);
    std::vector<double> whole = ray;
    if (scaleToIntegralDirection(whole, integer) && isImprovingRay(lp, whole)) return whole;
    if (isImprovingRay(lp, ray)) return ray;
    return {};
}

}  // namespace

bool hasNoObjective(const HgLp& lp) {
    return std::all_of(lp.col_cost_.begin(), lp.col_cost_.end(), [](double cost) { return cost == 0; });
}

bool scaleToIntegralDirection(std::vector<double>& direction, const std::vector<bool>& integer) {
    double largest = 0.0;
    for (double v : direction) largest = std::max(largest, std::fabs(v));
    if (!(largest > 0.0) || !std::isfinite(largest)) return false;
    double smallest = kHgInf;
    for (std::size_t j = 0; j < direction.size(); ++j) {
        direction[j] /= largest;
        if (std::fabs(direction[j]) < kRayZero) direction[j] = 0.0;
        if (j < integer.size() && integer[j] && direction[j] != 0.0)
            smallest = std::min(smallest, std::fabs(direction[j]));
    }
    if (smallest == kHgInf) return true;  // the integer columns do not move
    for (int k = 1; k <= kMaxRayScale; ++k) {
        const double factor = k / smallest;
        bool whole = true;
        for (std::size_t j = 0; j < direction.size() && whole; ++j) {
            if (j >= integer.size() || !integer[j]) continue;
            const double v = direction[j] * factor;
            whole = std::fabs(v - std::round(v)) <= kIntegralDirectionTolerance;
        }
        if (!whole) continue;
        for (std::size_t j = 0; j < direction.size(); ++j) {
            direction[j] *= factor;
            if (j < integer.size() && integer[j]) direction[j] = std::round(direction[j]);
        }
        return true;
    }
    return false;
}

HgOpenProof settleOpenStatus(const HgLp& lp, const HgOpenReading& reading, const HgOpenSearch& search,
                             const HgOpenRequest& request) {
    const bool mip = reading.mip;
    const bool no_objective = hasNoObjective(lp);
    HgOpenProof proof;
    // A MIP's column in no row is left to its search.
    if (mip && request.source == HgOpenSource::kEmptyColumn)
        return openBecause(std::move(proof), "the MIP's column in no row is left to its search");
    // Of an LP without an objective, presolve's finding is already the
    // status of a zero objective; its "infeasible or unbounded" there is
    // left to the primal simplex.
    if (!mip && no_objective && request.source != HgOpenSource::kEmptyColumn) {
        if (request.source == HgOpenSource::kPresolveInfeasible) {
            proof.status = HgModelStatus::kInfeasible;
            return proof;
        }
        return openBecause(std::move(proof), "an LP without an objective is left to the primal simplex");
    }
    HgRelaxation relaxed;
    if (mip) {
        relaxed = search.relaxation();
        if (relaxed.status == HgModelStatus::kInfeasible) {
            logInfo(reading, "The relaxation of the MIP is infeasible: so is the MIP\n");
            proof.status = HgModelStatus::kInfeasible;
            return proof;
        }
    }
    // A point: a given one that holds by the row rule, or the optimal point
    // of the search with a zero objective where it holds by the same rule.
    bool has_point = false;
    if (request.point != nullptr) {
        has_point = pointHoldsByRowRule(lp, *request.point, reading.tolerance);
        if (has_point) proof.point = *request.point;
    } else if (request.search) {
        logInfo(reading, "Solving the model with a zero objective to settle infeasible or unbounded\n");
        const HgModelStatus found = search.point(proof);
        if (found == HgModelStatus::kInfeasible || isLimit(found)) {
            // No point, or a limit ended the search: the run ends at that limit.
            proof.status = found;
            return proof;
        }
        // An optimum of the zero objective says that a point exists only
        // where its point keeps the model's bounds and rows.
        has_point = found == HgModelStatus::kOptimal && pointHoldsByRowRule(lp, proof.point, reading.tolerance);
        if (!has_point) proof.point.clear();
        if (found == HgModelStatus::kOptimal && !has_point)
            return openBecause(std::move(proof),
                               "the zero objective's optimal point breaks the model's bounds or rows");
    }
    if (!has_point) return openBecause(std::move(proof), "no feasible point is known");
    if (no_objective) {
        proof.status = HgModelStatus::kOptimal;
        return proof;
    }
    if (request.source == HgOpenSource::kPresolveInfeasible)
        return openBecause(std::move(proof), "the LP has a point: presolve's infeasible is not borne out");
    if (request.source == HgOpenSource::kEmptyColumn) {
        const std::size_t j = at(request.column);
        proof.ray.assign(at(lp.num_col_), 0.0);
        proof.ray[j] = zb::math::improving_direction(lp.col_cost_[j], lp.sense_ == ObjSense::kMaximize);
    } else if (mip) {
        if (relaxed.status == HgModelStatus::kOptimal)
            return openBecause(std::move(proof), "the model has a feasible point and a bounded relaxation");
        proof.ray = mipRay(lp, std::move(relaxed.ray));
        if (proof.ray.empty()) return openBecause(std::move(proof), "the relaxation has no unbounded ray that holds");
    }
    if (!proof.ray.empty() && !isImprovingRay(lp, proof.ray))
        return openBecause(std::move(proof), "the model's ray does not hold");
    proof.status = HgModelStatus::kUnbounded;
    return proof;
}

}  // namespace linh

#pragma once
// The one settling of a model left open between "infeasible" and
// "unbounded" (settleOpenStatus below): by a solve of the MIP, by presolve,
// or by a column in no row whose cost improves towards an infinite bound.
// Neither finding proves anything, so it is settled with proofs:
//
// - a MIP's relaxation (integrality dropped) solved by the primal simplex
//   without presolve: infeasible, the model is; unbounded, its ray (checked
//   by zb::math::check_ray on the model's own data, and scaled to whole
//   numbers on the integer columns where a factor up to 1000 does it) is
//   the model's, since the data are rational; bounded, the model is not
//   unbounded;
// - a feasible point: given (and judged by the row rule), else searched for
//   by a solve with every cost at zero, whose "infeasible" proves there is
//   none, whose limits end the settling at that limit and whose optimum
//   counts only where its point holds by the row rule;
// - with the point: a model without an objective is optimal there; an LP
//   that its solve or presolve left open (its dual has no point) and a
//   model with the improving empty column are unbounded; a MIP is
//   unbounded along its relaxation's ray; an LP that presolve alone found
//   infeasible is not (its status is left to the primal simplex).
// Anything else is left open with the reason.
//
// The settling reads the model and calls back for its two solves
// (HgOpenSearch): the run that meets an open status calls it, never the
// other way round. linh.allow_unbounded_or_infeasible does not choose
// whether it runs: it only permits the run to answer the open status where
// the settling proves neither.

#include <cstddef>
#include <functional>
#include <vector>

#include "solvers/linh/facade/HgMipEntry.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgModelStatus.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

// What left the model open.
enum class HgOpenSource {
    // A solve (or presolve) ended "infeasible or unbounded".
    kSolve,
    // The LP presolve found the LP infeasible: its dual reductions hold for
    // optima only, so on an unbounded LP it may be wrong.
    kPresolveInfeasible,
    // A column in no row whose cost improves towards an infinite bound
    // (`column`): the model is unbounded where it has a point.
    kEmptyColumn,
};

struct HgOpenRequest {
    HgOpenSource source = HgOpenSource::kSolve;
    // For kEmptyColumn: the column.
    int column = -1;
    // A known point of the model (judged before it is used), or null.
    const std::vector<double>* point = nullptr;
    // Whether a point may be searched for when none is known.
    bool search = true;
};

struct HgOpenProof {
    // kInfeasible, kUnbounded, kOptimal (a model without an objective, at
    // `point`), the status of a limit that ended the search, or kNotset when
    // it stays open.
    HgModelStatus status = HgModelStatus::kNotset;
    // The feasible point the verdict rests on, where it holds by the row
    // rule (empty: none, or the search's optimum gave one that does not).
    std::vector<double> point;
    // Of an UNBOUNDED: the ray, in the model's columns (empty: none, an LP
    // whose solve left it open has its ray from a solve by the simplex).
    std::vector<double> ray;
    // Of a MIP whose point came from its search: that run's outcome.
    HgMipOutcome search;
    // Why it stays open; empty when settled.
    const char* reason = "";
};

struct HgRelaxation {
    HgModelStatus status = HgModelStatus::kNotset;
    // An unbounded ray in the model's columns, when the status is kUnbounded
    // (empty when the solve gave none).
    std::vector<double> ray;
};

// The two solves the settling asks of the run that calls it.
struct HgOpenSearch {
    // The MIP's relaxation solved as solveRelaxation does.
    std::function<HgRelaxation()> relaxation;
    // A point of the model: the MIP searched with its costs at zero (that
    // run's outcome kept in `proof.search`) or the LP solved with a zero
    // objective; its point, where it has one, in `proof.point`. Returns the
    // search's status.
    std::function<HgModelStatus(HgOpenProof& proof)> point;
};

// How the settling reads the model: as a MIP (false: its relaxation, or an
// LP), the tolerance a point is held to, and where it logs.
struct HgOpenReading {
    bool mip = false;
    double tolerance = 1e-7;
    const HgLogOptions* log_options = nullptr;
};

// Settles `lp`, left open as `request` says, by the proofs above; the
// solves it needs come from `search`.
HgOpenProof settleOpenStatus(const HgLp& lp, const HgOpenReading& reading, const HgOpenSearch& search,
                             const HgOpenRequest& request);

// The relaxation of `lp` (integrality dropped) by the primal simplex without
// presolve, so that an unbounded relaxation leaves its ray in the model's own
// columns; silent, on the thread's task executor, within `time_limit`
// seconds (infinite: none). A run of a solver of its own, it lives with the
// run's side of the settling (linh_solver_open_settling.cpp).
HgRelaxation solveRelaxation(HgLp lp, double time_limit);

// Whether every cost of `lp` is zero: each point is then optimal.
bool hasNoObjective(const HgLp& lp);

// A direction of `count` values whose entries at `integer` columns are
// scaled, by the smallest factor that does it, to whole numbers within
// 1e-6; false when no factor up to 1000 (after scaling the largest entry to
// 1) does.
bool scaleToIntegralDirection(std::vector<double>& direction, const std::vector<bool>& integer);

}  // namespace linh

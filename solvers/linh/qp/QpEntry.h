#pragma once
// The active-set QP solver as the facade's QP entry.
#include "solvers/linh/facade/HgQpEntry.h"
#include "solvers/linh/qp/QpRecords.h"

namespace linh {

// The entry a linh_solver that solves QPs is built with (it holds no state
// and lives as long as the program).
const HgQpEntry& qpSolverEntry();

namespace qp {

// The QP problem of a LINH model: Hessian made square, a maximisation
// negated (costs and Hessian).
Instance makeInstance(const HgModel& model);
// The solver's controls from LINH's options.
Settings makeSettings(const HgOptions& options);
// The facade's QP call: instance, settings and log writers, then solveqp.
int solveQpRun(HgQpRun& run);

}  // namespace qp
}  // namespace linh

#pragma once
// The parts of the MIP solver that the LP relaxation's sources read, in one
// place: the options, the model the search works on and the solve's data.
#include <cmath>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh::lprelax {

inline const HgOptions& options(const HgMipSolver& mipsolver) { return *mipsolver.options; }
inline const HgLp& model(const HgMipSolver& mipsolver) { return *mipsolver.model; }
inline HgMipSolverData& data(const HgMipSolver& mipsolver) { return *mipsolver.mipData; }
// The relaxation holds its solver by const reference (several relaxations
// share one); the timing records it adds to are the solver's own.
inline HgMipAnalysis& analysis(const HgMipSolver& mipsolver) { return const_cast<HgMipSolver&>(mipsolver).analysis; }

// Adds an LP solver's sub-solver call times to the MIP's timing records (not for sub-MIPs).
inline void addCallTimes(const HgMipSolver& mipsolver, const linh_solver& solver, bool validBasis, bool presolve) {
    if (mipsolver.submip) return;
    HgMipAnalysis& records = analysis(mipsolver);
    records.addSubSolverCallTime(solver.getSubSolverCallTime(), false);
    records.mipTimerUpdate(solver.getSubSolverCallTime(), validBasis, presolve, false);
}

// Nearest integer, halves away from zero.
inline double roundHalfAway(double v) { return std::trunc(v + std::copysign(0.49999999999999994, v)); }

}  // namespace linh::lprelax

#pragma once
// The parts of the MIP solver that the LP relaxation's sources read, in one
// place: the options, the model the search works on and the solve's data.
#include <cmath>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/mip/HgMipSolver.h"
#include "solvers/linh/mip/HgMipSolverData.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh::lprelax {

inline const HgOptions& options(const HgMipSolver& mipsolver) { return *mipsolver.options; }
inline const HgLp& model(const HgMipSolver& mipsolver) { return *mipsolver.model; }
inline HgMipSolverData& data(const HgMipSolver& mipsolver) { return *mipsolver.mipData; }
// The relaxation holds its solver by const reference (several relaxations
// share one); the timing records it adds to are the solver's own.
inline HgMipAnalysis& analysis(const HgMipSolver& mipsolver) { return const_cast<HgMipSolver&>(mipsolver).analysis; }

// Nearest integer, halves away from zero.
inline double roundHalfAway(double v) { return std::trunc(v + std::copysign(0.49999999999999994, v)); }

}  // namespace linh::lprelax

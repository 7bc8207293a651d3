#pragma once
// HgSubSolverCallTime: how often each kind of sub-solver ran in one solver
// and for how long in total. A solve path subtracts the run-clock reading
// from a kind's time when the sub-solve starts and adds it back when it
// ends, so the time accumulates the sub-solve's duration.

#include <array>
#include <string>

namespace linh {

struct HgLogOptions;
class HgOptions;
struct HgInfo;

// The sub-solver kinds by index.
enum class HgSubSolverKind : int {
    kMip = 0,
    kSimplexDualBasis = 1,
    kSimplexDualNoBasis = 2,
    kSimplexPrimalBasis = 3,
    kSimplexPrimalNoBasis = 4,
    kVodo = 5,
    kIpm = 6,
    kVodoAc = 7,
    kIpmAc = 8,
    kPdlp = 9,
    kQpAsm = 10,
    kSubMip = 11,
};
inline constexpr int kNumSubSolverKinds = 12;

struct HgSubSolverCallTime {
    std::array<std::string, kNumSubSolverKinds> name;
    std::array<int, kNumSubSolverKinds> num_call{};
    std::array<double, kNumSubSolverKinds> run_time{};

    HgSubSolverCallTime() { initialise(); }
    // Every count and time 0, every name its display name.
    void initialise();
    // Adds `other` into this record; with `analytic_centre` its interior
    // point entries count as the analytic-centre entries.
    void add(const HgSubSolverCallTime& other, bool analytic_centre);

    int& calls(HgSubSolverKind kind) { return num_call[static_cast<std::size_t>(kind)]; }
    double& time(HgSubSolverKind kind) { return run_time[static_cast<std::size_t>(kind)]; }
};

// Writes the record to the log as a table; with MIP time, each entry's
// share of it and the total outside the analytic-centre entries.
void reportSubSolverCallTime(const HgLogOptions& log_options, const HgSubSolverCallTime& record);

// Whether the KKT measures in `solver_info` are close enough to the
// tolerances for a clean-up of a first-order solution to be tried; then
// `allowance` is set from the iteration count in `info`.
bool tryPdlpCleanup(const HgOptions& options, const HgInfo& solver_info, int& allowance, const HgInfo& info);

}  // namespace linh

#pragma once

// DuZERO's plain records: the enumerations its parts share, the parameter
// record, the measures of one iterate and the restart state.

#include <cstdint>
#include <cstdio>
#include <limits>
#include <utility>

#include "solvers/linh/util/HgIO.h"

namespace linh::duzero {

enum TerminationStatus : std::int32_t {
    NOT_SET = 0,
    OPTIMAL = 1,
    INFEASIBLE = 2,
    UNBOUNDED = 3,
    MAXITER = 4,
    TIMEOUT = 5,
    ERROR = 6
};

enum RestartStrategy : std::int32_t { NO_RESTART = 0, FIXED_RESTART = 1, ADAPTIVE_RESTART = 2 };

enum StepSizeStrategy : std::int32_t { FIXED = 0, ADAPTIVE = 1, MALITSKY_POCK = 2, PID = 3 };

// A row of the caller's LP by its bounds.
enum ConstraintType : std::int32_t { EQ = 0, LEQ = 1, GEQ = 2, BOUND = 3, FREE = 4 };

struct MalitskyPockParams {
    double step_size_interpolation = 0.5;
    double step_size_downscaling_factor = 0.7;
    double linesearch_contraction_factor = 0.99;
    void initialise();
};

// Exponents of the adaptive step-size rule.
struct AdaptiveLinesearchParams {
    double reduction_exponent = 0.3;
    double growth_exponent = 0.6;
    void initialise();
};

struct PrimalDualParams {
    double eta = 0.0;
    double omega = 0.0;
    double tolerance = 0.0;
    std::int32_t max_iterations = 0;
    double time_limit = 3600.0;
    RestartStrategy restart_strategy = NO_RESTART;
    std::int32_t fixed_restart_interval = 0;
    bool use_halpern_restart = false;
    double reflection_coefficient = 1.0;
    bool use_ruiz_scaling = false;
    bool use_pc_scaling = false;
    bool use_l2_scaling = false;
    std::int32_t ruiz_iterations = 10;
    double ruiz_norm = std::numeric_limits<double>::infinity();
    double pc_alpha = 1.0;
    StepSizeStrategy step_size_strategy = FIXED;
    double pid_kp = 0.99;
    double pid_ki = 0.01;
    double pid_kd = 0.0;
    double pid_integral_decay = 0.3;
    MalitskyPockParams malitsky_pock;
    AdaptiveLinesearchParams adaptive_linesearch;
    HgLogOptions log_options;

    // Every field to its reset value; pid_integral_decay keeps its value.
    void initialise();
};

// The measures of one iterate.
struct SolverResults {
    TerminationStatus status = TIMEOUT;
    double primal_obj = 0.0;
    double dual_obj = 0.0;
    double duality_gap = 0.0;
    double primal_feasibility = 0.0;
    double dual_feasibility = 0.0;
    double relative_obj_gap = 0.0;
};

class RestartScheme {
public:
    // Strategy, interval and weight from the parameters; restart at 0.
    void initialize(const SolverResults& results);
    // Score-based restart decision: (restart now, restart to the average).
    std::pair<bool, bool> check(int iteration, const SolverResults& current, const SolverResults& average);

    std::int32_t last_restart_iteration_ = 0;
    double last_restart_primal_feasibility_ = 0.0;
    double last_restart_dual_feasibility_ = 0.0;
    double last_restart_gap_ = 0.0;
    PrimalDualParams* params_ = nullptr;
    FILE* debug_file_ = nullptr;
    RestartStrategy strategy_ = NO_RESTART;
    std::int32_t fixed_interval_ = 100;
    double beta_ = 1.0;
    double last_candidate_primal_feasibility_ = 0.0;
    double last_candidate_dual_feasibility_ = 0.0;
    double last_candidate_gap_ = 0.0;
    double beta_sufficient_ = 0.2;
    double beta_necessary_ = 0.8;
    double beta_artificial_ = 0.36;

private:
    double score(double primal_feasibility, double dual_feasibility, double gap) const;
};

}  // namespace linh::duzero

#pragma once

// QCrash: a crash procedure for LPs. From a point inside the column bounds
// it pushes every row activity towards the row's upper bound by a quadratic
// penalty or augmented-Lagrangian method whose subproblems are minimised
// approximately by cyclic coordinate descent. The point it returns is not
// basic; crossover turns it into a basis.

#include <cstdint>
#include <string>
#include <vector>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgStatus.h"

namespace linh {

enum class QCrashStrategy : std::int32_t {
    kPenalty = 0,
    kAdmm = 1,
    kIca = 2,
    kUpdatePenalty = 3,
    kUpdateAdmm = 4,
};

struct QCrashOptions {
    bool dualize = false;
    QCrashStrategy strategy = QCrashStrategy::kIca;
    double starting_weight = 0.001;
    int iterations = 30;
    int approximate_minimization_iterations = 50;
    bool exact = false;
    bool breakpoints = false;
    HgLogOptions log_options;
};

struct QCrashIterationDetails {
    int iteration = 0;
    double weight = 0;
    double lambda_sum_squares = 0;
    double linear_objective = 0;
    double quadratic_objective = 0;
    double residual_sum_squares = 0;
    double time = 0;
};

struct QCrashInfo {
    int iteration_count = 0;
    double final_linear_objective = 0;
    double final_quadratic_objective = 0;
    double final_residual_sum_squares = 0;
    double starting_weight = 0;
    double final_weight = 0;
    std::vector<QCrashIterationDetails> details;
    std::vector<double> column_values;
    double total_time = 0;
};

// The working state of one run.
struct Quadratic {
    HgLp lp;
    QCrashOptions options;
    std::vector<QCrashIterationDetails> details;
    HgSolution point;
    double linear_objective = 0;
    double quadratic_objective = 0;
    std::vector<double> residual;
    double residual_sum_squares = 0;
    double weight = 0;
    std::vector<double> lambda;
};

// Trims blanks, lower-cases and matches a strategy's parse text; false
// (strategy unchanged) for any other text.
bool parseQCrashStrategy(std::string const& text, QCrashStrategy& strategy);
std::string QCrashtrategyToString(QCrashStrategy strategy);
// QCrash's options from LINH's "qcrash_..." options and log settings; false
// (after the error "QCrash error: unknown strategy.") when
// "qcrash_strategy" names no strategy.
bool getQCrashOptions(const HgOptions& options, QCrashOptions& qcrash);

// Runs QCrash on lp. An LP with a row whose upper bound is infinite is not
// crashed (every row is driven to its upper bound): the result is a
// warning and `result` is left as it was.
HgStatus callQCrash(HgLp const& lp, QCrashOptions const& options, QCrashInfo& result);

bool checkOptions(HgLp const& lp, QCrashOptions options);
Quadratic parseOptions(HgLp const& lp, QCrashOptions options);
void reportOptions(QCrashOptions const& options);
bool initialize(Quadratic& state, QCrashOptions const& options);
void update(Quadratic& state);
QCrashIterationDetails fillDetails(int iteration, Quadratic const& state);
void fillQCrashInfo(int iteration, QCrashInfo& info);
void updateParameters(Quadratic& state, QCrashOptions const& options, int iteration);
bool solveSubproblem(Quadratic& state, QCrashOptions const& options);
void reportSubproblem(QCrashOptions options, Quadratic const& state, int iteration);
double getQuadraticObjective(Quadratic const& state);

}  // namespace linh

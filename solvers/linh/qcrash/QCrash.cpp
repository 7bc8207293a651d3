/*
 * Searches for a point with small row residuals by repeatedly minimising a penalised objective,
 * one column at a time. callQCrash copies the LP into a Quadratic state that the other functions
 * read and change in turn. In each iteration updateParameters adjusts the weight or the
 * multipliers from the previous point, solveSubproblem sweeps over the columns, and update
 * computes the objective and residual afresh. The loop ends on a small residual, a residual that
 * has grown too large, an expired timer or the iteration limit, and the result is filled in only
 * after a loop that ended without an error.
 */
#include "solvers/linh/qcrash/QCrash.h"

#include <chrono>
#include <cmath>
#include <iomanip>
#include <memory>
#include <sstream>
#include <utility>

#include "core/events/dispatcher.h"
#include "core/events/timer.h"
#include "core/services/global_root.h"
#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/qcrash/QCrashUtil.h"
#include "solvers/linh/util/HgStringUtil.h"
#include "solvers/linh/util/HgUtils.h"

namespace linh {

namespace {

constexpr double kExitTolerance = 1e-8;

// The parse text is compared with lower-cased input, so it must be lower case itself. The display
// text is for output and need not parse back: "UpdatePenalty" becomes "updatepenalty", which does
// not match "update_penalty".
struct StrategyName {
    QCrashStrategy strategy;
    const char* parse;
    const char* display;
};
constexpr StrategyName kStrategies[] = {
    {QCrashStrategy::kPenalty, "penalty", "Penalty"},
    {QCrashStrategy::kAdmm, "admm", "ADMM"},
    {QCrashStrategy::kIca, "ica", "ICA"},
    {QCrashStrategy::kUpdatePenalty, "update_penalty", "UpdatePenalty"},
    {QCrashStrategy::kUpdateAdmm, "update_admm", "UpdateAdmm"},
};

void info(const HgLogOptions& log_options, const std::string& text) {
    // The text goes through "%s" so that a percent sign in it is not read as a format.
    hgLogUser(log_options, HgLogType::kInfo, "%s", text.c_str());
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One sweep visits every column with a matrix entry in increasing order.
template <typename Step>
void sweeps(Quadratic& state, int count, Step step) {
    const HgSparseMatrix& a = state.lp.a_matrix_;
    // Equal neighbouring start values mean an empty column: with start = {0, 2, 2, 5} the step
    // runs for columns 0 and 2. An empty column has no effect on any row activity, so the penalty
    // term gives it nothing to minimise.
    for (int sweep = 0; sweep < count; ++sweep)
        for (int j = 0; j < state.lp.num_col_; ++j)
            if (a.start_[static_cast<std::size_t>(j) + 1] > a.start_[static_cast<std::size_t>(j)]) step(j);
}

}  // namespace

bool parseQCrashStrategy(std::string const& text, QCrashStrategy& strategy) {
    std::string value = text;
    trim(value);
    tolower(value);
    for (const StrategyName& s : kStrategies) {
        if (value == s.parse) {
            strategy = s.strategy;
            return true;
        }
    }
    return false;
}

// A value outside the table gives an error text in place of a name, so the result can be printed
// in either case.
std::string QCrashtrategyToString(QCrashStrategy strategy) {
    for (const StrategyName& s : kStrategies)
        if (s.strategy == strategy) return s.display;
    return "QCrashError: Unknown strategy.\n";
}

bool getQCrashOptions(const HgOptions& options, QCrashOptions& qcrash) {
    // This is set before the strategy is parsed, so it changes even when the function returns
    // false. The fields assigned after the parse then keep their old values.
    qcrash.log_options = options.log_options;
    if (!parseQCrashStrategy(options.qcrash_strategy, qcrash.strategy)) {
        hgLogUser(options.log_options, HgLogType::kError, "QCrash error: unknown strategy.\n");
        return false;
    }
    qcrash.dualize = options.qcrash_dualize;
    qcrash.starting_weight = options.qcrash_starting_weight;
    qcrash.iterations = options.qcrash_iterations;
    qcrash.approximate_minimization_iterations = options.qcrash_approx_iter;
    qcrash.exact = options.qcrash_exact;
    qcrash.breakpoints = options.qcrash_breakpoints;
    return true;
}

bool checkOptions(HgLp const&, QCrashOptions options) {
    const HgLogOptions& log = options.log_options;
    if (options.exact) {
        info(log, "QCrashError: exact subproblem solution not available at the moment.\n");
        return false;
    }
    if (options.breakpoints) {
        info(log, options.dualize ? "QCrashError: breakpoints does not support dualize option.\n"
                                  : "QCrashError: breakpoints not implemented yet.\n");
        return false;
    }
    return true;
}

Quadratic parseOptions(HgLp const& lp, QCrashOptions options) {
    Quadratic state;
    // The conversion to minimisation works on this copy and leaves the caller's LP as it is.
    // Objective values reported later belong to the converted copy.
    state.lp = lp;
    convertToMinimization(state.lp);
    state.options = std::move(options);
    return state;
}

void reportOptions(QCrashOptions const& options) {
    std::ostringstream text;
    text << "QCrashOptions \n"
         << "dualize: " << (options.dualize ? "true" : "false") << "\n"
         << "strategy: " << QCrashtrategyToString(options.strategy) << "\n"
         << "starting_weight: " << std::scientific << std::setprecision(6) << options.starting_weight << "\n"
         << "iterations: " << options.iterations << "\n";
    if (options.exact) {
        text << "exact: true\n";
    } else {
        text << "approximate_minimization_iterations: " << options.approximate_minimization_iterations << "\n"
             << "breakpoints: " << (options.breakpoints ? "true" : "false") << "\n";
    }
    text << "\n";
    info(options.log_options, text.str());
}

bool initialize(Quadratic& state, QCrashOptions const& options) {
    // This calls the overload that sets up the starting point and the multipliers. The weight must
    // also be set before the first update, because the quadratic objective divides by it.
    if (!initialize(state.lp, state.point, state.lambda)) return false;
    state.weight = options.starting_weight;
    return true;
}

// Adds c'x, the multiplier term and the penalty r'r / (2 * weight), so a smaller weight penalises
// the residual more. With c'x = 3, zero multipliers, a residual sum of squares of 0.002 and weight
// 0.001, the value is 3 + 0.002 / 0.002 = 4. The weight must not be zero.
double getQuadraticObjective(Quadratic const& state) {
    return state.linear_objective + vectorProduct(state.lambda, state.residual) +
           state.residual_sum_squares / (2.0 * state.weight);
}

// The order matters: the residual is computed after the row values, its norm after the residual,
// and the quadratic objective last, since it reads the three values stored before it. This also
// replaces whatever the sweeps left in the linear objective and the residual.
void update(Quadratic& state) {
    state.linear_objective = vectorProduct(state.lp.col_cost_, state.point.col_value);
    calculateRowValuesQuad(state.lp, state.point);
    updateResidual(false, state.lp, state.point, state.residual);
    state.residual_sum_squares = getNorm2(state.residual);
    state.quadratic_objective = getQuadraticObjective(state);
}

QCrashIterationDetails fillDetails(int iteration, Quadratic const& state) {
    QCrashIterationDetails d;
    d.iteration = iteration;
    d.weight = state.weight;
    d.lambda_sum_squares = getNorm2(state.lambda);
    d.linear_objective = state.linear_objective;
    d.quadratic_objective = state.quadratic_objective;
    d.residual_sum_squares = state.residual_sum_squares;
    // callQCrash overwrites this with the measured time of the subproblem; the entry for the
    // starting point keeps 0.
    d.time = 0;
    return d;
}

// result.details must already hold at least one entry, since front() and back() are undefined on
// an empty vector. The first entry is recorded before any parameter change, so its weight is the
// starting weight. After zero iterations the first and last entries are the same.
void fillQCrashInfo(int iteration, QCrashInfo& result) {
    result.iteration_count = iteration;
    const QCrashIterationDetails& last = result.details.back();
    result.final_linear_objective = last.linear_objective;
    result.final_quadratic_objective = last.quadratic_objective;
    result.final_residual_sum_squares = last.residual_sum_squares;
    result.starting_weight = result.details.front().weight;
    result.final_weight = last.weight;
}

// Iteration 1 runs with the starting values. Afterwards kPenalty cuts the weight every time, while
// kIca, kUpdatePenalty and kUpdateAdmm cut it at each third iteration. From 0.001, kUpdatePenalty
// thus uses 0.001 in iterations 1 and 2, 0.0001 in 3 to 5 and 0.00001 from 6. A cut to a tenth
// makes the penalty on the same residual ten times as large.
void updateParameters(Quadratic& state, QCrashOptions const& options, int iteration) {
    if (iteration == 1) return;
    const bool third = iteration % 3 == 0;
    switch (options.strategy) {
        case QCrashStrategy::kPenalty: state.weight *= 0.1; break;
        case QCrashStrategy::kAdmm:
            info(options.log_options, "QCrashError: ADMM parameter update not implemented yet.");
            break;
        case QCrashStrategy::kIca: {
            if (third) {
                state.weight *= 0.1;
                break;
            }
            // Between weight cuts the multipliers are replaced by weight times the residual at the
            // point the last iteration reached. A local vector is used, so state.residual stays as
            // update left it.
            std::vector<double> residual(static_cast<std::size_t>(state.lp.num_row_));
            updateResidualIca(state.lp, state.point, residual);
            for (std::size_t i = 0; i < residual.size(); ++i) state.lambda[i] = state.weight * residual[i];
            break;
        }
        case QCrashStrategy::kUpdatePenalty:
            if (third) state.weight *= 0.1;
            break;
        case QCrashStrategy::kUpdateAdmm: {
            if (third) {
                state.weight *= 0.1;
                break;
            }
            // The row values are refreshed before updateResidualFast, as in the kPenalty
            // subproblem. Unlike kIca, this strategy adds to the multipliers, so they build up
            // over the iterations.
            calculateRowValuesQuad(state.lp, state.point);
            std::vector<double> residual(static_cast<std::size_t>(state.lp.num_row_));
            updateResidualFast(state.lp, state.point, residual);
            for (std::size_t i = 0; i < residual.size(); ++i) state.lambda[i] += state.weight * residual[i];
            break;
        }
    }
}

bool solveSubproblem(Quadratic& state, QCrashOptions const& options) {
    const int count = options.approximate_minimization_iterations;
    switch (options.strategy) {
        case QCrashStrategy::kPenalty:
            calculateRowValuesQuad(state.lp, state.point);
            state.residual.assign(static_cast<std::size_t>(state.lp.num_row_), 0.0);
            updateResidualFast(state.lp, state.point, state.residual);
            // Each step gets the state's own residual and point, so the columns of a sweep work on
            // shared values and not on a snapshot. The multipliers play no part in this strategy.
            sweeps(state, count, [&](int j) {
                minimizeComponentQP(j, state.weight, state.lp, state.linear_objective, state.residual, state.point);
            });
            return true;
        case QCrashStrategy::kIca:
        case QCrashStrategy::kUpdatePenalty:
        case QCrashStrategy::kUpdateAdmm:
            // These three strategies share one subproblem and differ only in how updateParameters
            // changes the weight and the multipliers. kUpdatePenalty leaves the multipliers as
            // initialize set them.
            state.residual.assign(static_cast<std::size_t>(state.lp.num_row_), 0.0);
            updateResidualIca(state.lp, state.point, state.residual);
            sweeps(state, count, [&](int j) {
                minimizeComponentIca(j, state.weight, state.lambda, state.lp, state.linear_objective, state.residual,
                                     state.point);
            });
            return true;
        default: info(options.log_options, "QCrashError: not implemented yet.\n"); return false;
    }
}

void reportSubproblem(QCrashOptions options, Quadratic const& state, int iteration) {
    std::ostringstream text;
    if (iteration == 0) {
        text << "Iteration " << std::setw(3) << 0 << ": objective " << std::setw(3) << std::fixed
             << std::setprecision(2) << state.linear_objective << " residual " << std::setw(5) << std::scientific
             << state.residual_sum_squares << std::endl;
    } else {
        text << "Iter " << std::setw(3) << iteration << ", mu " << state.weight << std::scientific
             << std::setprecision(5) << ", c'x " << state.linear_objective << ", res " << state.residual_sum_squares
             << ", quad_obj " << state.quadratic_objective << std::endl;
    }
    info(options.log_options, text.str());
}

HgStatus callQCrash(HgLp const& lp, QCrashOptions const& options, QCrashInfo& result) {
    if (!checkOptions(lp, options)) return HgStatus::kError;
    // Every row is driven to its upper bound: without a finite one there
    // is nothing to drive it to.
    for (int i = 0; i < lp.num_row_; ++i) {
        if (!std::isinf(lp.row_upper_[static_cast<std::size_t>(i)])) continue;
        info(options.log_options, hgFormatToString("QCrash skipped: row %d has no finite upper bound\n", i));
        return HgStatus::kWarning;
    }
    Quadratic state = parseOptions(lp, options);
    reportOptions(options);
    // A column whose start cannot be set (a NaN bound) leaves nothing the
    // later steps could use.
    if (!initialize(state, options)) return HgStatus::kError;
    update(state);
    reportSubproblem(options, state, 0);
    state.details.push_back(fillDetails(0, state));
    // The limit is relative to the starting point: a start at 2 allows up to 10. A start at 0
    // gives a limit of 0, so the tolerance test in the loop has to come first, or a tiny residual
    // such as 1e-12 would count as growth.
    const double growth_limit = 5 * state.residual_sum_squares;
    const auto start = std::chrono::steady_clock::now();
    // The process's stop signal (Ctrl-C) ends the iterations early; the
    // point reached so far is the result.
    std::shared_ptr<zb::events::timer> global_timer;
    if (zb::global_root* root = zb::current_root(); root != nullptr && root->dispatcher() != nullptr)
        global_timer = root->dispatcher()->find_timer("global_timer");
    int iteration = 0;
    for (int k = 1; k <= options.iterations; ++k) {
        // The timer is tested before anything changes, so the state still matches the last
        // completed iteration. If it has expired before the first one, the starting point is
        // returned with an iteration count of 0.
        if (global_timer && global_timer->is_expired()) break;
        updateParameters(state, options, k);
        const auto subproblem_start = std::chrono::steady_clock::now();
        if (!solveSubproblem(state, options)) return HgStatus::kError;
        const double time = seconds(subproblem_start);
        update(state);
        reportSubproblem(options, state, k);
        QCrashIterationDetails details = fillDetails(k, state);
        details.time = time;
        state.details.push_back(details);
        iteration = k;
        if (state.residual_sum_squares < kExitTolerance) {
            info(options.log_options,
                 hgFormatToString("Solution feasible within exit tolerance: %g\n", kExitTolerance));
            break;
        }
        if (state.residual_sum_squares > growth_limit) {
            info(options.log_options, "Residual growing too large: exit qCrash\n");
            return HgStatus::kError;
        }
    }
    // The details are moved before fillQCrashInfo, which reads them from the result. kOk means
    // that the loop ended without an error; after the iteration limit or an expired timer the
    // residual may still be above the tolerance.
    result.details = std::move(state.details);
    fillQCrashInfo(iteration, result);
    result.column_values = state.point.col_value;
    result.total_time = seconds(start);
    info(options.log_options, hgFormatToString("\nQCrash finished successfully after: %.3g sec.\n", result.total_time));
    return HgStatus::kOk;
}

}  // namespace linh

/*
 * Drives the presolve: methods propose reductions, and the update object applies them to the
 * problem and records what the postsolve needs. Control climbs from the fast class of methods to
 * the medium and exhaustive ones while little is gained, and drops back to fast after a productive
 * pass. Methods of one class may run in parallel on an unchanged problem; their reductions are
 * applied afterwards, one method after another. Status, reductions and counters are kept in arrays
 * indexed by a method's position after sorting, so the method list must not change during a run.
 * At the end come symmetries, compression and separately solvable components.
 */
#include "solvers/plps/presolve/presolve.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <string>

#include "core/events/timer.h"
#include "core/services/global_root.h"
#include "core/services/i_dispatcher.h"
#include "core/services/log.h"
#include "solvers/plps/presolve/clique_merging.h"
#include "solvers/plps/presolve/coefficient_strengthening.h"
#include "solvers/plps/presolve/dominated_cols.h"
#include "solvers/plps/presolve/doubleton_equations.h"
#include "solvers/plps/presolve/dual_fix.h"
#include "solvers/plps/presolve/dual_infer.h"
#include "solvers/plps/presolve/fix_continuous.h"
#include "solvers/plps/presolve/implied_integer.h"
#include "solvers/plps/presolve/parallel_cols.h"
#include "solvers/plps/presolve/parallel_rows.h"
#include "solvers/plps/presolve/probing.h"
#include "solvers/plps/presolve/propagation.h"
#include "solvers/plps/presolve/simple_probing.h"
#include "solvers/plps/presolve/simplify_inequalities.h"
#include "solvers/plps/presolve/singleton_cols.h"
#include "solvers/plps/presolve/singleton_stuffing.h"
#include "solvers/plps/presolve/sparsify.h"
#include "solvers/plps/presolve/substitution.h"
#include "solvers/plps/presolve/veripb.h"
#include "solvers/plps/problem/plps_param.h"

namespace plps {

// Takes a plain int because the statistics table also has rows that are not method classes:
// run_rounds passes 5 for the trivial step. Callers that cast a Delegator rely on its values
// matching these numbers.
const char* delegator_name(int value) {
    switch (value) {
        case 1: return "Fast";
        case 2: return "Medium";
        case 3: return "Exhaustive";
        case 4: return "Final";
        case 5: return "Trivial";
        default: return "Undefined";
    }
}

// Exhaustive is the last class, so it leads to exceeded, which handle_case_exceeded turns into
// another fast round or a stop.
Delegator successor(Delegator value) {
    switch (value) {
        case Delegator::fast: return Delegator::medium;
        case Delegator::medium: return Delegator::exhaustive;
        default: return Delegator::exceeded;
    }
}

const char* presolve_status_text(PresolveStatus status) {
    switch (status) {
        case PresolveStatus::unchanged: return "unchanged";
        case PresolveStatus::reduced: return "reduced";
        case PresolveStatus::unbounded_or_infeasible: return "detected unbounded or infeasible problem";
        case PresolveStatus::unbounded: return "detected unbounded problem";
        case PresolveStatus::infeasible: return "detected infeasible problem";
    }
    return "finished";
}

// Starting with an empty certificate keeps the pointer valid, so that calls to the certificate
// need no null test.
Presolve::Presolve() : m_certificate(std::make_unique<EmptyCertificate>()) {}

Presolve::~Presolve() = default;

void Presolve::addDefaultPresolvers() {
    // The presolve methods in the order of the method table; the driver's
    // stable sort by complexity class keeps that order within each class.
    addPresolveMethod(std::make_unique<SingletonCols>());
    addPresolveMethod(std::make_unique<CoefficientStrengthening>());
    addPresolveMethod(std::make_unique<ConstraintPropagation>());
    addPresolveMethod(std::make_unique<FixContinuous>());
    addPresolveMethod(std::make_unique<SimpleProbing>());
    addPresolveMethod(std::make_unique<ParallelRowDetection>());
    addPresolveMethod(std::make_unique<ParallelColDetection>());
    addPresolveMethod(std::make_unique<SingletonStuffing>());
    addPresolveMethod(std::make_unique<DualFix>());
    addPresolveMethod(std::make_unique<SimplifyInequalities>());
    addPresolveMethod(std::make_unique<SimpleSubstitution>());
    addPresolveMethod(std::make_unique<CliqueMerging>());
    addPresolveMethod(std::make_unique<ImplIntDetection>());
    addPresolveMethod(std::make_unique<DominatedCols>());
    addPresolveMethod(std::make_unique<DualInfer>());
    addPresolveMethod(std::make_unique<Probing>());
    addPresolveMethod(std::make_unique<Substitution>());
    addPresolveMethod(std::make_unique<Sparsify>());
}

// Takes ownership. Methods have to be added before apply, since order_methods sizes the arrays
// kept per method; adding the defaults twice would run them twice.
void Presolve::addPresolveMethod(std::unique_ptr<PresolveMethod> method) { m_methods.push_back(std::move(method)); }

// Fixed or substituted columns stay in the arrays until the next compress, so getNCols may be
// larger than this count. The flags are scanned on each call, which costs time linear in the
// number of columns.
int Presolve::active_cols(const Problem& problem) {
    int active = 0;
    for (const ColFlags& flags : problem.domains.flags)
        if (!flags.test(ColFlag::kInactive)) ++active;
    return active;
}

int Presolve::active_rows(const Problem& problem) {
    int active = 0;
    for (const RowFlags& flags : problem.matrix.rowFlagList)
        if (!flags.test(RowFlag::kRedundantRow)) ++active;
    return active;
}

// The global timer, where there is one, overrides the presolve's own limit. The largest double
// stands for no limit; the comparison includes equality, so a limit of 0 is up at once.
bool Presolve::is_time_up(const Timer& timer) const {
    if (m_global_timer && m_global_timer->is_expired()) return true;
    const double limit = plps_param::get_double(plps_param::time_limit);
    if (limit == std::numeric_limits<double>::max()) return false;
    return timer.elapsed() >= limit;
}

// Runs the whole presolve inside one task arena, so the parallel loops started from it share the
// same cap on threads. A max_threads of 0 or less leaves the arena size to the library; 64 with
// only 16 allowed becomes 16.
PresolveResult Presolve::apply(Problem& problem, bool dual_postsolve_requested) {
    int threads = plps_param::get_int(plps_param::max_threads);
    // An arena asked for more threads than the process may run gets no more
    // (the task library would say so on the terminal): the presolve takes
    // what it may, and the log says so.
    const auto allowed = tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism);
    if (threads > 0 && allowed > 0 && static_cast<std::size_t>(threads) > allowed) {
        ZB_LOG_TO(plps, info, "plps.max_threads = %d is more than the %zd threads the process may run: %zd are used.",
                  threads, allowed, allowed);
        threads = static_cast<int>(allowed);
    }
    // One slot is reserved for the calling thread, which joins the arena.
    tbb::task_arena arena(threads > 0 ? threads : tbb::task_arena::automatic, 1);
    PresolveResult result;
    // execute returns only when the lambda has finished, so capturing the locals by reference is
    // sound.
    arena.execute([&] { result = apply_in_arena(problem, dual_postsolve_requested); });
    if (arena.is_active()) arena.terminate();
    return result;
}

// Sets up the state of one run, in an order that matters: tolerances and statistics first, then
// the storage, then the certificate and the method order, and last the update object that refers
// to them all.
PresolveResult Presolve::apply_in_arena(Problem& problem, bool dual_postsolve_requested) {
    m_tolerances.epsilon = plps_param::get_double(plps_param::epsilon_tolerance);
    m_tolerances.feastol = plps_param::get_double(plps_param::feasibility_tolerance);
    m_tolerances.hugeval = plps_param::get_double(plps_param::huge_value);
    m_tolerances.use_abs_feasibility = plps_param::get_bool(plps_param::use_abs_feasibility);
    RunSettings settings;
    settings.time_limit = plps_param::get_double(plps_param::time_limit);
    settings.bound_relax = plps_param::get_bool(plps_param::bound_relax);
    settings.component_max_int = plps_param::get_int(plps_param::component_max_int);
    settings.max_rounds = plps_param::get_int(plps_param::max_rounds);
    m_global_timer = find_global_timer();

    m_statistics = Statistics{};
    const Timer timer(m_statistics.presolve_time);

    PresolveResult result;
    // Built before the first reduction, so the storage sees the problem as it was handed in.
    result.postsolve = PostsolveStorage(problem, m_tolerances);
    result.status = PresolveStatus::unchanged;
    PostsolveStorage& postsolve = result.postsolve;

    start_run(problem, postsolve, dual_postsolve_requested, settings);
    const PhaseRanges ranges = order_methods();

    // The update owns the certificate for the run; a later run gets an empty one.
    if (!m_certificate) m_certificate = std::make_unique<EmptyCertificate>();
    ProblemUpdate update(problem, postsolve, m_statistics, m_tolerances, std::move(m_certificate));
    // The member points at a local object, so the guard below clears it on each way out, early
    // returns and exceptions included. It is declared after the update and therefore destroyed
    // before it, which leaves no moment with a dangling pointer.
    m_update = &update;
    struct reset_update {
        Presolve& self;
        ~reset_update() { self.m_update = nullptr; }
    } reset{*this};

    start_rounds(problem, update);
    // A true result means the status in result is already final, for example infeasible, and the
    // closing steps must be skipped.
    if (run_rounds(problem, update, ranges, settings.max_rounds, timer, result)) return result;
    result.status = finish_run(problem, update, postsolve, settings, timer);
    return result;
}

// Must run before the update is created: the postsolve type decides what is recorded from the
// first reduction on, and the certificate chosen here is moved into the update.
void Presolve::start_run(const Problem& problem, PostsolveStorage& postsolve, bool dual_postsolve_requested,
                         const RunSettings& settings) {
    // Every reduction of an LP keeps what its dual postsolve needs; a
    // component is solved apart only where its solver gives its row duals
    // and reduced costs (run_components).
    if (dual_postsolve_requested && problem.test_flag(ProblemFlag::kContinuous))
        postsolve.postsolve_type = PostsolveType::dual;
    // A pseudo-Boolean problem may be presolved with a VeriPB proof log.
    if (plps_param::get_bool(plps_param::verify_veripb) && problem.test_flag(ProblemFlag::kPseudoBoolean)) {
        m_certificate = std::make_unique<VeriPb>(problem, m_tolerances);
        m_certificate->print_header();
    }

    ZB_LOG_TO(plps, info, "Starting presolve of problem <%s> with dual-postsolve %sactivated:", problem.name,
              postsolve.postsolve_type == PostsolveType::dual ? "" : "de-");
    ZB_LOG_TO(plps, info, "     rows       : %d", problem.getNRows());
    ZB_LOG_TO(plps, info, "     columns    : %d", problem.getNCols());
    ZB_LOG_TO(plps, info, "     int cols   : %d", problem.integer_count);
    ZB_LOG_TO(plps, info, "     contn cols : %d", problem.continuous_count);
    ZB_LOG_TO(plps, info, "     A nonzeros : %d", problem.getNnz());
    printRoundStatsHeader();
}

// Sorts the methods by class and returns the half-open index range of each class. With 3 fast, 2
// medium and 4 exhaustive methods the ranges are 0 to 3, 3 to 5 and 5 to 9; a class without
// methods gets an empty range. The sort must come before the arrays below are sized and used,
// since their index is the sorted position.
Presolve::PhaseRanges Presolve::order_methods() {
    std::stable_sort(m_methods.begin(), m_methods.end(),
                     [](const std::unique_ptr<PresolveMethod>& a, const std::unique_ptr<PresolveMethod>& b) {
                         return a->getTiming() < b->getTiming();
                     });
    const int n_methods = static_cast<int>(m_methods.size());
    // Walks to the first method of another class. This works only because the list is already
    // sorted and each search starts where the previous class ended.
    auto class_end = [&](int from, ComplexityClass c) {
        while (from < n_methods && m_methods[at(from)]->getTiming() == c) ++from;
        return from;
    };
    const int fast_end = class_end(0, ComplexityClass::fast);
    const int medium_end = class_end(fast_end, ComplexityClass::medium);
    const int exhaustive_end = class_end(medium_end, ComplexityClass::exhaustive);

    m_method_reductions.assign(static_cast<std::size_t>(n_methods), Reductions{});
    m_method_status.assign(static_cast<std::size_t>(n_methods), PresolveStatus::unchanged);
    m_method_tsx_counts.assign(static_cast<std::size_t>(n_methods), {0, 0});
    return {{0, fast_end}, {fast_end, medium_end}, {medium_end, exhaustive_end}};
}

// Methods that answer true from initialize are registered to hear of a compress. The update keeps
// a raw pointer, which stays valid because the methods belong to this object and outlive the run.
void Presolve::start_rounds(Problem& problem, ProblemUpdate& update) {
    for (const auto& method : m_methods) {
        if (!method->isEnabled()) continue;
        if (method->initialize(problem)) update.add_compress_listener(method.get());
    }

    // The flags start as true so that the first climb through the classes is not mistaken for one
    // that achieved nothing. Only an enabled method that is still delayed clears
    // m_delayed_released.
    m_productive_since_restart = true;
    m_delayed_released = true;
    m_round_changed = true;
    m_trivial_pending = true;
    m_delegator = Delegator::fast;
    for (const auto& method : m_methods)
        if (method->isEnabled() && method->isDelayed()) m_delayed_released = false;
}

// Each turn does the pending trivial reductions, runs one class of methods and lets
// evaluate_and_apply pick the next class. It returns true when the status ends the presolve, and
// false when the rounds ran out normally and finish_run should follow.
bool Presolve::run_rounds(Problem& problem, ProblemUpdate& update, const PhaseRanges& ranges, int max_rounds,
                          const Timer& timer, PresolveResult& result) {
    for (;;) {
        // Taken before the trivial presolve, so the gains of that step count towards the success
        // of the class that runs after it.
        const Statistics snapshot = m_statistics;
        if (is_time_up(timer)) m_delegator = Delegator::stop;
        if (m_trivial_pending) {
            // A limit of -1 means no limit. The step counter grows with each fast pass: with a
            // limit of 3, three rounds may start, and the next trivial step finds 3 >= 3 and
            // stops. The trivial presolve below is still carried out, so changes already made are
            // cleaned up.
            if (max_rounds != -1 && m_statistics.step >= max_rounds) {
                ZB_LOG_TO(plps, info, "Maximum round <%d> reached. Finishing.", max_rounds);
                m_delegator = Delegator::stop;
            }
            const PresolveStatus trivial = update.trivialPresolve();
            if (m_statistics.step == 0) printRoundStats(delegator_name(5));
            if (ends_presolve(trivial)) {
                result.status = trivial;
                return true;
            }
            // With no column or no row left the methods have nothing to work on; the run still
            // goes through finish_run.
            if (active_cols(problem) == 0 || active_rows(problem) == 0) m_delegator = Delegator::stop;
            m_trivial_pending = false;
        }
        bool applied_sequentially = false;
        switch (m_delegator) {
            case Delegator::fast:
                // Only the fast class opens a new round. The medium and exhaustive passes continue
                // the same one, so the step counter and m_round_changed are not touched for them.
                update.clearChangeInfo();
                ++m_statistics.step;
                m_round_changed = false;
                run_presolvers(problem, ranges.fast, update, applied_sequentially, timer);
                break;
            case Delegator::medium: run_presolvers(problem, ranges.medium, update, applied_sequentially, timer); break;
            case Delegator::exhaustive:
                run_presolvers(problem, ranges.exhaustive, update, applied_sequentially, timer);
                break;
            default: break;
        }
        if (m_delegator == Delegator::stop || m_delegator == Delegator::exceeded) {
            if (m_delegator == Delegator::exceeded) {
                m_delegator = handle_case_exceeded(Delegator::exceeded);
                if (m_delegator != Delegator::stop) continue;
            }
            return false;
        }
        // The methods have run, but in parallel mode nothing they proposed is in the problem yet;
        // this call applies it and chooses the next class.
        const PresolveStatus status =
            evaluate_and_apply(timer, problem, result, update, snapshot, applied_sequentially);
        if (ends_presolve(status)) {
            result.status = status;
            return true;
        }
    }
}

// The closing steps build on each other: symmetries are searched on the final problem, the
// compress then settles the column numbering, and only after that does the certificate get the
// symmetries together with the column mapping.
PresolveStatus Presolve::finish_run(Problem& problem, ProblemUpdate& update, PostsolveStorage& postsolve,
                                    const RunSettings& settings, const Timer& timer) {
    if (problem.getNCols() > 0 && !m_methods.empty()) symmetry_pass(problem, update, timer);
    printPresolversStats();
    update.compress(true);
    CertificateInterface& certificate = update.certificate();
    certificate.symmetries(problem.symmetries, problem.col_names, postsolve.original_col_mapping);
    certificate.flush();
    // Copied out because the certificate belongs to the update, which is destroyed when the run
    // returns.
    m_row_scaling_factors = certificate.getRowScalingFactor();

    const Statistics& s = m_statistics;
    // If no counter moved, the model is the input model and is reported as unchanged; bound
    // relaxing and the separate component solves are then left out as well.
    if (s.tsx_applied < 1 && s.changed_bounds < 1 && s.changed_coeffs < 1 && s.deleted_cols < 1 && s.deleted_rows < 1 &&
        s.changed_sides < 1) {
        logStatus(update, postsolve);
        return PresolveStatus::unchanged;
    }
    if (settings.bound_relax && problem.integer_count == 0) {
        const std::pair<int, int> removed =
            problem.removeRedundantBounds(m_tolerances, problem.domains.flags, problem.activities);
        if (removed.first != 0)
            ZB_LOG_TO(plps, info, "removed <%d> redundant column bounds, got <%d> new free variables", removed.first,
                      removed.second);
    }
    // Components are solved apart only if the setting is not -1, dual reductions are fully enabled
    // and active columns remain. A problem with integer columns also needs a MIP solver maker.
    if (settings.component_max_int != -1 && plps_param::get_int(plps_param::dual_reduct_mode) == 2 &&
        active_cols(problem) > 0 &&
        (m_mip_solver_maker || (problem.integer_count == 0 && (m_lp_solver_maker || problem.continuous_count == 0))))
        run_components(problem, update, postsolve, timer, settings.time_limit);
    logStatus(update, postsolve);
    // Stored last, so that bounds, sides and costs are those of the model as it leaves the
    // presolve, after any components have been fixed and removed.
    if (postsolve.postsolve_type == PostsolveType::dual) {
        const ConstraintMatrix& matrix = problem.matrix;
        postsolve.storeReducedBoundsAndCost(problem.domains.lower_bounds, problem.domains.upper_bounds,
                                            matrix.leftSides, matrix.rightSides, problem.objective, matrix.rowFlagList,
                                            problem.domains.flags);
    }
    return PresolveStatus::reduced;
}

// The worst status among the methods decides, which relies on the enumerators growing in severity.
// Unchanged moves on to the next class, reduced applies the proposals and weighs their effect, and
// the rest end the presolve.
PresolveStatus Presolve::evaluate_and_apply(const Timer& timer, Problem& problem, PresolveResult& result,
                                            ProblemUpdate& update, const Statistics& snapshot,
                                            bool applied_sequentially) {
    PresolveStatus status = PresolveStatus::unchanged;
    for (PresolveStatus s : m_method_status) status = std::max(status, s);
    result.status = status;
    switch (status) {
        case PresolveStatus::unchanged:
            m_delegator = is_time_up(timer) ? Delegator::stop : handle_case_exceeded(successor(m_delegator));
            return status;
        case PresolveStatus::reduced: {
            // In sequential mode each method's reductions went in right after it ran; applying
            // them again here would count and change things twice.
            if (!applied_sequentially) {
                const PresolveStatus applied = apply_all_presolver_reductions(update, timer);
                if (ends_presolve(applied)) {
                    update.certificate().infeasible(result.postsolve.original_col_mapping, problem.col_names);
                    return applied;
                }
            }
            const Statistics delta = m_statistics - snapshot;
            // The verdict comes before finishRound, because that call may compress the problem and
            // so alter the sizes the thresholds are measured against.
            m_delegator = is_time_up(timer) ? Delegator::stop
                                            : handle_case_exceeded(increase_round_if_last_run_was_not_successfull(
                                                  problem, update, delta, false));
            finishRound(update);
            return status;
        }
        case PresolveStatus::unbounded_or_infeasible:
        case PresolveStatus::unbounded: printPresolversStats(); return status;
        case PresolveStatus::infeasible:
            update.certificate().infeasible(result.postsolve.original_col_mapping, problem.col_names);
            printPresolversStats();
            return status;
    }
    return status;
}

// Chooses the next class from what the last pass gained. A small gain still moves on to the next
// class, but any change at all marks the round as changed and asks for a trivial step, since even
// one new bound can make a row redundant. A real gain restarts at fast, where the cheapest methods
// go first.
Delegator Presolve::increase_round_if_last_run_was_not_successfull(const Problem& problem, const ProblemUpdate& update,
                                                                   const Statistics& delta, bool skip_evaluation) {
    if (skip_evaluation) return successor(m_delegator);
    if (are_applied_tsx_negligible(problem, update, delta, m_delegator)) {
        if (delta.changed_sides > 0 || delta.changed_bounds > 0 || delta.deleted_cols > 0 || delta.deleted_rows > 0) {
            m_trivial_pending = true;
            m_round_changed = true;
        } else {
            m_trivial_pending = delta.changed_coeffs > 0;
            if (m_trivial_pending) m_round_changed = true;
        }
        return successor(m_delegator);
    }
    printRoundStats(delegator_name(static_cast<int>(m_delegator)));
    m_productive_since_restart = true;
    m_round_changed = true;
    m_trivial_pending = true;
    return Delegator::fast;
}

// Compares the gains with shares of the current problem size, using separate factors per class and
// for problems with and without integer columns. It also updates the counter of passes in a row
// that only changed bounds or sides, so it has to be called once per pass.
bool Presolve::are_applied_tsx_negligible(const Problem& problem, const ProblemUpdate& /*update*/,
                                          const Statistics& delta, Delegator current) {
    const bool integral = problem.integer_count != 0;
    double factor = 0.0;
    switch (current) {
        case Delegator::fast:
            factor =
                plps_param::get_double(integral ? plps_param::abort_factor_fast : plps_param::lp_abort_factor_fast);
            break;
        case Delegator::medium:
            factor =
                plps_param::get_double(integral ? plps_param::abort_factor_medium : plps_param::lp_abort_factor_medium);
            break;
        case Delegator::exhaustive:
            factor = plps_param::get_double(integral ? plps_param::abort_factor_exhaust
                                                     : plps_param::lp_abort_factor_exhaust);
            break;
        default: break;
    }
    const int bound_only_limit = plps_param::get_int(plps_param::max_consec_rounds_bound_chan);
    // A negative limit switches this off. The old counter value is compared: with a limit of 2,
    // the first two such passes see 0 and 1 and are judged by size below, while the third sees 2
    // and is negligible however many bounds it changed.
    if (delta.deleted_cols == 0 && delta.deleted_rows == 0 && delta.changed_coeffs == 0 && bound_only_limit >= 0) {
        const int before = m_statistics.bound_only_rounds++;
        if (before >= bound_only_limit) return true;
    } else {
        m_statistics.bound_only_rounds = 0;
    }
    // A bound change weighs a tenth of a deleted column. With 1000 active columns and a factor of
    // 0.01 the threshold is 10: 50 bounds and 4 columns give 9 and do not pass it, 60 bounds and 5
    // columns give 11 and do.
    if (active_cols(problem) * factor < 0.1 * delta.changed_bounds + delta.deleted_cols) return false;
    if (active_rows(problem) * factor < static_cast<double>(delta.deleted_rows + delta.changed_sides)) return false;
    return delta.changed_coeffs <= factor * problem.getNnz();
}

// Decides what follows once the exhaustive class is used up; any other proposal passes through.
// Delayed methods are released the first time, which earns them a further climb. Clearing
// m_productive_since_restart makes sure the loop ends: if the next climb has no productive pass,
// the second test stops the run.
Delegator Presolve::handle_case_exceeded(Delegator proposed) {
    if (proposed != Delegator::exceeded) return proposed;
    if (m_delayed_released && (!m_round_changed || !m_productive_since_restart)) return Delegator::stop;
    if (m_round_changed) printRoundStats(delegator_name(static_cast<int>(Delegator::exhaustive)));
    if (!m_delayed_released) {
        for (const auto& method : m_methods) method->setDelayed(false);
        m_delayed_released = true;
    }
    m_productive_since_restart = false;
    return Delegator::fast;
}

// Runs one class of methods in one of two ways. Sequentially, each method's reductions are applied
// before the next method starts, so later methods see the smaller problem. In parallel, the
// methods see the same unchanged problem and only fill their own reductions, which
// evaluate_and_apply has applied afterwards.
void Presolve::run_presolvers(const Problem& problem, std::pair<int, int> range, ProblemUpdate& update,
                              bool& applied_sequentially, const Timer& timer) {
    const bool sequential = plps_param::get_bool(plps_param::apply_res_immediat_sequent) &&
                            plps_param::get_int(plps_param::max_threads) == 1;
    if (sequential) {
        // Nothing else is waiting to be applied in this mode, so substitutions need not be held
        // back as they are after a parallel pass.
        update.set_hold_substitutions(false);
        int cause = -1;
        for (int i = range.first; i < range.second; ++i) {
            m_method_status[at(i)] =
                m_methods[at(i)]->run(problem, update, m_tolerances, m_method_reductions[at(i)], timer, cause);
            apply_result_sequential(i, update, applied_sequentially);
            if (ends_presolve(m_method_status[at(i)])) return;
            update.reset_states();
            if (active_cols(problem) == 0 || active_rows(problem) == 0) return;
        }
        return;
    }
    // An empty class leaves the statuses unchanged, and the caller simply moves on to the next
    // class.
    if (range.first >= range.second) return;
    int cause = -1;
    // With a grain of 1 and the simple partitioner each method becomes a task of its own, so a
    // slow one does not hold others in its block. Status and reductions are written only at the
    // method's own index, so these writes need no lock.
    tbb::parallel_for(
        tbb::blocked_range<int>(range.first, range.second, 1),
        [&](const tbb::blocked_range<int>& block) {
            for (int i = block.begin(); i != block.end(); ++i) {
                m_method_status[at(i)] =
                    m_methods[at(i)]->run(problem, update, m_tolerances, m_method_reductions[at(i)], timer, cause);
                if (m_method_status[at(i)] == PresolveStatus::infeasible && m_methods[at(i)]->getName() == "probing")
                    update.certificate().setInfeasibleCause(cause);
            }
        },
        tbb::simple_partitioner());
}

// Applies one method's reductions and flushes the consequences. The flag tells evaluate_and_apply
// that the work is done. Both a failed application and a flush that ends the presolve are written
// back as the method's status, because that is what the callers look at.
void Presolve::apply_result_sequential(int index, ProblemUpdate& update, bool& applied_sequentially) {
    applied_sequentially = true;
    if (m_method_status[at(index)] == PresolveStatus::reduced) {
        const auto answer = applyReductions(index, m_method_reductions[at(index)], update);
        if (!answer.first) {
            m_method_status[at(index)] = PresolveStatus::infeasible;
        } else {
            m_method_tsx_counts[at(index)].first += answer.second.first;
            m_method_tsx_counts[at(index)].second += answer.second.second;
        }
    }
    // Buffered coefficient changes go into the matrix first, so that the flush works on current
    // rows and columns.
    if (!update.coefficient_buffer().empty()) update.flushChangedCoeffs();
    const PresolveStatus flushed = update.flush(false);
    if (ends_presolve(flushed)) m_method_status[at(index)] = flushed;
}

// Applies what the methods of a parallel pass proposed, in list order, so of two clashing
// proposals the earlier method's is tried first. Substitutions are held back until the other
// reductions are in, and then tried by applyPostponed.
PresolveStatus Presolve::apply_all_presolver_reductions(ProblemUpdate& update, const Timer& timer) {
    update.set_hold_substitutions(true);
    // The offsets mark where each method's postponed transactions begin: those of method i run
    // from entry i up to entry i + 1. Offsets 0, 0, 2 mean that the first method postponed none
    // and the second postponed two.
    m_postponed_offsets.push_back(0);
    for (int i = 0; i < static_cast<int>(m_methods.size()); ++i) {
        if (is_time_up(timer)) break;
        if (m_method_status[at(i)] == PresolveStatus::reduced) {
            const auto answer = applyReductions(i, m_method_reductions[at(i)], update);
            if (!answer.first) {
                m_method_status[at(i)] = PresolveStatus::infeasible;
            } else {
                m_method_tsx_counts[at(i)].first += answer.second.first;
                m_method_tsx_counts[at(i)].second += answer.second.second;
            }
        }
        m_postponed_offsets.push_back(static_cast<int>(m_postponed_transactions.size()));
    }
    PresolveStatus status = PresolveStatus::unchanged;
    for (PresolveStatus s : m_method_status) status = std::max(status, s);
    if (ends_presolve(status)) return status;
    if (!update.coefficient_buffer().empty()) update.flushChangedCoeffs();
    applyPostponed(update, timer);
    return update.flush(true);
}

// Returns whether the problem is still feasible, then the numbers of transactions tried and
// applied. Records inside a transaction are handed over together, the others singly: six records
// with transactions over 1 to 3 and 4 to 6, ends excluded, make four tries. The transactions must
// be in rising order and must not overlap.
std::pair<bool, std::pair<int, int>> Presolve::applyReductions(int index, const Reductions& reductions,
                                                               ProblemUpdate& update) {
    const ArgumentType type = m_methods[at(index)]->getArgumentType();
    const int applied_before = m_statistics.tsx_applied;
    int counter = 0;
    const std::vector<Reduction>& records = reductions.records();
    const Reduction* base = records.data();
    bool infeasible = false;
    auto apply_one = [&](int first, int end) {
        ++counter;
        switch (update.applyTransaction(base + first, base + end, type)) {
            case TsxResult::kApplied: ++m_statistics.tsx_applied; break;
            case TsxResult::kConflict: ++m_statistics.tsx_conflicts; break;
            // Only pointers into the method's records are kept, so those reductions must not be
            // cleared or extended until applyPostponed is through.
            case TsxResult::kPostponed: m_postponed_transactions.emplace_back(base + first, base + end); break;
            case TsxResult::kInfeasible: infeasible = true; break;
        }
        return !infeasible;
    };
    int next = 0;
    for (const Reductions::Transaction& tsx : reductions.transactions()) {
        // Records outside every transaction are applied one by one.
        for (; next < tsx.start; ++next)
            if (!apply_one(next, next + 1)) return {false, {counter, 0}};
        if (!apply_one(tsx.start, tsx.end)) return {false, {counter, 0}};
        next = tsx.end;
    }
    for (; next < static_cast<int>(records.size()); ++next)
        if (!apply_one(next, next + 1)) return {false, {counter, 0}};
    // The applied count is the growth of the shared counter, so postponed and conflicting
    // transactions count as tried but not as applied.
    return {true, {counter, m_statistics.tsx_applied - applied_before}};
}

// Gives the held substitutions their turn. Only the applied count of the method is raised here,
// because applyReductions already counted the try. Once time is up the remaining ones are booked
// as conflicts and dropped.
void Presolve::applyPostponed(ProblemUpdate& update, const Timer& timer) {
    update.set_hold_substitutions(false);
    for (int i = 0; i + 1 < static_cast<int>(m_postponed_offsets.size()); ++i) {
        for (int j = m_postponed_offsets[at(i)]; j < m_postponed_offsets[at(i + 1)]; ++j) {
            if (is_time_up(timer)) {
                ++m_statistics.tsx_conflicts;
                continue;
            }
            const auto& tsx = m_postponed_transactions[at(j)];
            switch (update.applyTransaction(tsx.first, tsx.second, ArgumentType::kPrimal)) {
                case TsxResult::kApplied:
                    ++m_statistics.tsx_applied;
                    ++m_method_tsx_counts[at(i)].second;
                    break;
                case TsxResult::kConflict: ++m_statistics.tsx_conflicts; break;
                default: break;
            }
        }
    }
    // The pointers become stale as soon as finishRound clears the reductions, so they are dropped
    // here.
    m_postponed_transactions.clear();
    m_postponed_offsets.clear();
}

// Prepares the next pass after reductions were applied. The problem is compressed only when it is
// large enough and enough of it is gone: with a factor of 0.8 and 1000 columns, 799 active ones
// trigger it and 800 do not. A factor of 0 turns this off.
void Presolve::finishRound(ProblemUpdate& update) {
    update.reset_states();
    const double factor = plps_param::get_double(plps_param::compress_factor);
    const Problem& problem = update.problem();
    if (factor != 0.0 && ((problem.getNCols() > 100 && active_cols(problem) < problem.getNCols() * factor) ||
                          (problem.getNRows() > 100 && active_rows(problem) < factor * problem.getNRows())))
        update.compress(false);
    for (Reductions& reductions : m_method_reductions) reductions.clear();
    // Without this reset, a class that does not run in the next pass would bring its old status
    // into the maximum taken by evaluate_and_apply.
    std::fill(m_method_status.begin(), m_method_status.end(), PresolveStatus::unchanged);
}

// Asks the methods that can search for symmetries and stores the pairs of columns they find; the
// columns themselves are not removed here. Once one method has stored symmetries, the findings of
// later ones are skipped.
void Presolve::symmetry_pass(Problem& problem, ProblemUpdate& update, const Timer& timer) {
    for (int i = 0; i < static_cast<int>(m_methods.size()); ++i) {
        PresolveMethod& method = *m_methods[at(i)];
        if (!method.runsSymmetrySearch()) continue;
        Reductions& reductions = m_method_reductions[at(i)];
        const auto start = std::chrono::steady_clock::now();
        const PresolveStatus status = method.execute_symmetries(problem, update, m_tolerances, reductions, timer);
        method.addExecutionTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (status == PresolveStatus::unchanged) continue;
        if (problem.symmetries.size() != 0) {
            ZB_LOG_TO(plps, info, "Currently only 1 presolver can search for symmetries. Skipping symmetries (%zd)",
                      problem.symmetries.size());
            continue;
        }
        const int transactions = static_cast<int>(reductions.transactions().size());
        // Tried and applied grow alike, since a symmetry is only recorded and cannot conflict.
        m_method_tsx_counts[at(i)].first += transactions;
        m_method_tsx_counts[at(i)].second += transactions;
        for (const Reduction& record : reductions.records()) {
            if (record.row != kColParallel) continue;
            // In these records one column index travels in the value field, hence the cast back
            // from double.
            const int first = static_cast<int>(record.value);
            const int second = record.col;
            // Parallel columns differ by one common factor, so their first entries are enough to
            // find it. Entries 3 and 3 give a ratio of 1 and a plain swap, -3 and 3 give -1 and a
            // swap with complementing. Both columns need at least one entry.
            const double a = problem.matrix.getColumnCoefficients(second).values[0];
            const double b = problem.matrix.getColumnCoefficients(first).values[0];
            problem.symmetries.addSymmetry(first, second,
                                           a / b == 1.0 ? SymmetryType::kSwap : SymmetryType::kSwapComplemented);
        }
        update.reset_states();
        reductions.clear();
    }
}

// Solves independent parts of the reduced problem on their own, fixes their columns at the values
// found and removes their rows. A part that gets no solver, runs out of time or is not solved
// simply stays in the problem.
void Presolve::run_components(Problem& problem, ProblemUpdate& update, PostsolveStorage& postsolve, const Timer& timer,
                              double time_limit) {
    Components components;
    const int k = components.detectComponents(problem);
    if (k < 2) return;
    // The last entry is taken as the largest, so this relies on the list being sorted by rising
    // size.
    const ComponentInfo& largest = components.info().back();
    ZB_LOG_TO(plps, info, "found <%d> disconnected components", k);
    ZB_LOG_TO(plps, info, "largest component has %d cols (%d integral, %d cont.) and <%d> nonzeros",
              largest.integral_cols + largest.continuous_cols, largest.integral_cols, largest.continuous_cols,
              largest.nonzeros);

    const bool dual = postsolve.postsolve_type == PostsolveType::dual;
    Solution solution;
    // Sized for the whole problem and shared by the solvers. Components have no column or row in
    // common, so each solver's results belong to separate entries.
    solution.primal_values.assign(static_cast<std::size_t>(problem.getNCols()), 0.0);
    if (dual) {
        solution.type = PostsolveType::dual;
        solution.row_duals.assign(static_cast<std::size_t>(problem.getNRows()), 0.0);
        solution.reduced_costs.assign(static_cast<std::size_t>(problem.getNCols()), 0.0);
        solution.col_basis.assign(static_cast<std::size_t>(problem.getNCols()), VarBasisStatus::unset);
    }
    // One char per component rather than vector<bool>, whose elements share bytes: tasks setting
    // neighbouring flags at the same time would then race.
    std::vector<char> solved(static_cast<std::size_t>(k), 0);
    const int max_int = plps_param::get_int(plps_param::component_max_int);
    const bool limited = time_limit != std::numeric_limits<double>::max();

    tbb::parallel_for(
        tbb::blocked_range<int>(0, k - 1, 1),
        [&](const tbb::blocked_range<int>& block) {
            for (int i = block.begin(); i != block.end(); ++i) {
                // The position in this list need not be the component's number; solved and the
                // lookups of columns and rows go by component_id.
                const ComponentInfo& info = components.info()[at(i)];
                std::unique_ptr<ComponentSolver> solver;
                // The LP solver is preferred where a component has no integer columns. Without an
                // LP maker such a component goes to the MIP solver, as 0 integer columns are
                // within the limit.
                if (m_lp_solver_maker && info.integral_cols == 0) {
                    solver = m_lp_solver_maker->make();
                } else if (m_mip_solver_maker && info.integral_cols <= max_int) {
                    solver = m_mip_solver_maker->make();
                    // The second limit grows as the component's share shrinks: 10000 nonzeros in
                    // all and 500 in the component give 20. The maximum with 1 avoids dividing by
                    // zero for a component without nonzeros.
                    solver->set_limits(0, problem.getNnz() / std::max(1, info.nonzeros));
                }
                if (!solver) continue;
                solver->setup(problem, postsolve.original_row_mapping, postsolve.original_col_mapping, components,
                              info);
                if (limited) {
                    // Worked out just before the solve, since earlier components and the setup
                    // have used up part of the time.
                    const double remaining = time_limit - timer.elapsed();
                    if (remaining <= 0.0) return;
                    solver->setTimeLimit(remaining);
                }
                solver->solve();
                // With dual postsolve a component without duals stays in the
                // reduced model, whose solve gives them.
                if (solver->status() == 1 && solver->getPrimalSolution(components, info.component_id, solution) &&
                    (!dual || solver->getDualSolution(components, info.component_id, solution)))
                    solved[at(info.component_id)] = 1;
            }
        },
        tbb::simple_partitioner());

    const int deleted_cols = m_statistics.deleted_cols;
    const int deleted_rows = m_statistics.deleted_rows;
    int count = 0;
    // The changes are made one after another once the parallel loop is over, because the update
    // and the postsolve storage are shared.
    for (int j = 0; j < k; ++j) {
        if (solved[at(j)] == 0) continue;
        ++count;
        const int* cols = components.componentCols(j);
        for (int p = 0; p < components.componentColCount(j); ++p) {
            const int c = cols[p];
            // Setting both bounds to the solution value fixes the column; this must come before
            // markColFixed, which relies on them.
            problem.domains.lower_bounds[at(c)] = solution.primal_values[at(c)];
            problem.domains.upper_bounds[at(c)] = solution.primal_values[at(c)];
            // Both bounds are finite now, so that the fixed column's value
            // is stored for the postsolve also where a bound was infinite.
            problem.domains.flags[at(c)].unset(ColFlag::kLowerInfinite, ColFlag::kUpperInfinite, ColFlag::kLowerHuge,
                                               ColFlag::kUpperHuge);
            update.markColFixed(c);
            // The dual records are undone after the fixed columns' (which
            // come later): the solver's reduced costs and row duals are the
            // ones the postsolve carries on, by the input model's indices.
            if (dual)
                postsolve.storeDualValue(true, postsolve.original_col_mapping[at(c)], solution.reduced_costs[at(c)]);
        }
        const int* rows = components.componentRows(j);
        for (int p = 0; p < components.componentRowCount(j); ++p) {
            const int r = rows[p];
            if (dual) postsolve.storeDualValue(false, postsolve.original_row_mapping[at(r)], solution.row_duals[at(r)]);
            update.markRowRedundant(r, ArgumentType::kPrimal);
        }
    }
    if (count == 0) return;
    // The flush comes before the compress, and both only after the loop: until then the column and
    // row numbers held by the components and the solution, and the mappings looked up with them,
    // still fit the problem.
    update.flush(true);
    update.compress(false);
    ZB_LOG_TO(plps, info, "solved <%d> components: <%d> cols fixed, <%d> rows deleted", count,
              m_statistics.deleted_cols - deleted_cols, m_statistics.deleted_rows - deleted_rows);
}

}  // namespace plps

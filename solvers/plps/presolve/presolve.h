#pragma once
// plps::Presolve: the round driver. apply() runs inside a oneTBB task arena
// of "plps.max_threads" threads (0: automatic): it lets the methods record
// reductions in phases of rising cost (fast, medium, exhaustive), has the
// problem update apply them, decides after each phase whether to go on with
// the next class, restart with the cheapest or stop, and finishes with a
// symmetry pass, compression, optional bound relaxation, component solving
// and the report. The problem given to apply() is the reduced problem
// afterwards; the result holds the postsolve storage and the status.
//
//   Presolve presolve;
//   presolve.addDefaultPresolvers();
//   PresolveResult result = presolve.apply(problem, false);
//
// The driver stops early once "plps.time_limit" seconds have passed since
// apply() began, or when the run's "global_timer" has run out (the run's
// own limit or Ctrl-C), and then finishes normally with what was applied.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "solvers/plps/presolve/component_solver.h"
#include "solvers/plps/presolve/presolve_method.h"
#include "solvers/plps/problem/certificate.h"
#include "solvers/plps/problem/presolve_result.h"
#include "solvers/plps/problem/problem.h"
#include "solvers/plps/problem/problem_update.h"
#include "solvers/plps/problem/reductions.h"
#include "solvers/plps/problem/status.h"
#include "solvers/plps/problem/types.h"

namespace zb::events {
class timer;
}

namespace plps {

// The round-line name of a delegator value; 5 is "Trivial", anything outside
// 1 to 5 "Undefined".
const char* delegator_name(int value);
// medium after fast, exhaustive after medium, exceeded after anything else.
Delegator successor(Delegator value);
// The status text of the presolve's closing line.
const char* presolve_status_text(PresolveStatus status);

class Presolve {
public:
    Presolve();
    ~Presolve();
    Presolve(const Presolve&) = delete;
    Presolve& operator=(const Presolve&) = delete;

    // Appends the presolve methods this build has, in their fixed order.
    void addDefaultPresolvers();
    void addPresolveMethod(std::unique_ptr<PresolveMethod> method);

    // The whole presolve inside a task arena of "plps.max_threads".
    PresolveResult apply(Problem& problem, bool dual_postsolve_requested);

    void setCertificate(std::unique_ptr<CertificateInterface> certificate) { m_certificate = std::move(certificate); }
    void setLpSolverMaker(std::unique_ptr<ComponentSolverMaker> maker) { m_lp_solver_maker = std::move(maker); }
    void setMipSolverMaker(std::unique_ptr<ComponentSolverMaker> maker) { m_mip_solver_maker = std::move(maker); }
    void setTolerances(const Num& num) { m_tolerances = num; }

    const Num& getTolerances() const { return m_tolerances; }
    const Statistics& getStatistics() const { return m_statistics; }
    double getPresolveTime() const { return m_statistics.presolve_time; }
    const std::vector<std::unique_ptr<PresolveMethod>>& getMethods() const { return m_methods; }
    const std::vector<std::pair<int, int>>& getMethodTsxCounts() const { return m_method_tsx_counts; }
    const std::vector<int>& getRowScalingFactors() const { return m_row_scaling_factors; }

    // ---- the phases (public for the driver's tests)
    PresolveStatus evaluate_and_apply(const Timer& timer, Problem& problem, PresolveResult& result,
                                      ProblemUpdate& update, const Statistics& snapshot, bool applied_sequentially);
    Delegator increase_round_if_last_run_was_not_successfull(const Problem& problem, const ProblemUpdate& update,
                                                             const Statistics& delta, bool skip_evaluation);
    bool are_applied_tsx_negligible(const Problem& problem, const ProblemUpdate& update, const Statistics& delta,
                                    Delegator current);
    Delegator handle_case_exceeded(Delegator proposed);

    void run_presolvers(const Problem& problem, std::pair<int, int> range, ProblemUpdate& update,
                        bool& applied_sequentially, const Timer& timer);
    void apply_result_sequential(int index, ProblemUpdate& update, bool& applied_sequentially);
    PresolveStatus apply_all_presolver_reductions(ProblemUpdate& update, const Timer& timer);
    // (transactions, applied), or false in .first on an infeasible one.
    std::pair<bool, std::pair<int, int>> applyReductions(int index, const Reductions& reductions,
                                                         ProblemUpdate& update);
    void applyPostponed(ProblemUpdate& update, const Timer& timer);
    void finishRound(ProblemUpdate& update);

    // ---- reports
    void printRoundStatsHeader() const;
    void printRoundStats(const char* name) const;
    void printPresolversStats() const;
    void logStatus(ProblemUpdate& update, const PostsolveStorage& postsolve) const;

    Delegator getDelegator() const { return m_delegator; }
    void setDelegator(Delegator value) { m_delegator = value; }

    // True once "plps.time_limit" has passed or the run's stop timer has run out.
    bool is_time_up(const Timer& timer) const;
    // Columns (rows) not yet deleted in the problem the update works on.
    static int active_cols(const Problem& problem);
    static int active_rows(const Problem& problem);

private:
    // The settings a run reads once when it starts.
    struct RunSettings {
        double time_limit = 0.0;
        bool bound_relax = false;
        int component_max_int = 0;
        int max_rounds = 0;
    };
    // The method index ranges of the fast, medium and exhaustive classes.
    struct PhaseRanges {
        std::pair<int, int> fast;
        std::pair<int, int> medium;
        std::pair<int, int> exhaustive;
    };

    PresolveResult apply_in_arena(Problem& problem, bool dual_postsolve_requested);
    // Chooses dual postsolve when asked and possible, starts a VeriPB proof
    // log for a pseudo-Boolean problem when asked, and logs the problem's size.
    void start_run(const Problem& problem, PostsolveStorage& postsolve, bool dual_postsolve_requested,
                   const RunSettings& settings);
    // Sorts the methods by complexity class (stable) and clears their
    // per-run records.
    PhaseRanges order_methods();
    // Initializes the enabled methods and resets the round state.
    void start_rounds(Problem& problem, ProblemUpdate& update);
    // The rounds until the delegator stops; true when presolve ended with the
    // status now in result (infeasible or unbounded).
    bool run_rounds(Problem& problem, ProblemUpdate& update, const PhaseRanges& ranges, int max_rounds,
                    const Timer& timer, PresolveResult& result);
    // The final phase: symmetries, compression, the certificate's close,
    // bound relaxation, components and the report; returns unchanged or
    // reduced.
    PresolveStatus finish_run(Problem& problem, ProblemUpdate& update, PostsolveStorage& postsolve,
                              const RunSettings& settings, const Timer& timer);
    void run_components(Problem& problem, ProblemUpdate& update, PostsolveStorage& postsolve, const Timer& timer,
                        double time_limit);
    void symmetry_pass(Problem& problem, ProblemUpdate& update, const Timer& timer);

    std::vector<PresolveStatus> m_method_status;
    std::vector<std::unique_ptr<PresolveMethod>> m_methods;
    std::vector<Reductions> m_method_reductions;
    Delegator m_delegator = Delegator::fast;
    std::vector<std::pair<const Reduction*, const Reduction*>> m_postponed_transactions;
    std::vector<int> m_postponed_offsets;
    std::unique_ptr<CertificateInterface> m_certificate;
    std::vector<int> m_row_scaling_factors;
    Num m_tolerances;
    Statistics m_statistics;
    std::unique_ptr<ComponentSolverMaker> m_lp_solver_maker;
    std::unique_ptr<ComponentSolverMaker> m_mip_solver_maker;
    std::vector<std::pair<int, int>> m_method_tsx_counts;
    bool m_productive_since_restart = false;
    bool m_delayed_released = false;
    bool m_round_changed = false;
    bool m_trivial_pending = false;
    // Set while apply() runs: the update (for the reports) and the run's
    // stop timer, looked up once per presolve.
    ProblemUpdate* m_update = nullptr;
    std::shared_ptr<const zb::events::timer> m_global_timer;
};

}  // namespace plps

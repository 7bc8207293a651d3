#pragma once
// scipa::scip_algorithm_impl: the implementation of the scip component. The
// application's runner calls, on one thread: init_memory (loads the library
// named by "scip.lib_scip_path"), init (binds it and creates the library's
// instance), hands over the input LP file name, then app_main: the file is
// read (by the system's readers into an LP model that is built into the
// library's problem, or by the library's own reader and converted back,
// as "scip.use_zb_reader" says), solved, and the best solution and the
// solve figures land in the component's LP model. A storage handed to the
// manager is not used: the model always comes from the run's file.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/algorithm_general.h"
#include "core/base/library_loader.h"
#include "model/answer_verdict.h"

namespace scipa {

class scip_wrapper;

// SCIP's default of "numerics/feastol".
inline constexpr double c_default_feasibility_tolerance = 1e-6;
// SCIP's default of "numerics/dualfeastol".
inline constexpr double c_default_dual_tolerance = 1e-7;

// Why a model handed over as a storage, with no file, is not solved.
inline constexpr const char* c_model_files_only =
    "The scip component reads model files only: a model handed over as a storage (a fennox LinearModel) is not "
    "solved. Give SCIP the model as an LP or MPS file (-lp=FILE, manager.set_lp_file), or solve it with LINH";

class scip_algorithm_impl : public zb::algorithm_general {
public:
    scip_algorithm_impl();
    ~scip_algorithm_impl() override;

    static std::string get_name() { return "SCIP"; }

    bool init_memory() override;
    bool init() override;
    int app_main() override;
    void destroy() override;
    std::string get_full_name() const override;
    std::string get_lib_version() const override;
    std::string get_copyright() const override;
    // The "scip_" configuration keys the library refuses, asked of a library
    // loaded for the purpose; only while the component is enabled, since
    // only an enabled component loads the library. Empty when the library
    // cannot be loaded: the run reports that itself.
    std::vector<zb::refused_setting> check_settings() const override;

    bool load_scip_library();
    bool load_file_data_to_storage();
    bool save_scip_statistics();

    const std::shared_ptr<scip_wrapper>& get_wrapper() const { return wrapper; }
    // For tests: called with every proof of an LP answer before the verdict
    // judges it (a wrong dual planted shows what a failed proof does).
    using proof_filter = std::function<void(zb::result_status, zb::lp::answer_certificate&)>;
    void set_proof_filter(proof_filter filter) { m_proof_filter = std::move(filter); }

private:
    // The result of one solve, copied into the LP model, reported and
    // written out.
    zb::result_status solve_and_collect();
    // The verdict on the answer SCIP gave (zb::lp::settle_answer) at SCIP's
    // feasibility tolerance: a claimed point that fails the check makes the
    // status an error, an unclaimed one is dropped. The status that stands.
    zb::result_status settle_answer(zb::result_status status);
    // settle_answer, and for a QP's OPTIMUM whose certificate fails (by the
    // library's multipliers and those the verdict fits to the point) one
    // more solve within the run's time limit without the library's presolve
    // and propagation (unless the user set them: the rows they remove or
    // change leave no duals), at a hundredth of its feasibility and dual
    // tolerances and no gap (all set back after it): its OPTIMUM stands
    // where its own certificate holds; else the first answer and its
    // figures are judged as settle_answer does (UNKNOWN).
    zb::result_status settle_qp_answer(zb::result_status status);
    // UNBOUNDED for a kept point of a model with a column in no row whose
    // cost improves without a bound, as the verdict settles it with the
    // point and the column's ray (UNKNOWN where they fail); the status
    // unchanged otherwise.
    zb::result_status unbounded_by_a_column_in_no_row(zb::result_status status);
    // The column of unbounded_by_a_column_in_no_row for an OPTIMUM or
    // FEASIBLE at a kept point (the change logged), else -1.
    std::int64_t improving_column_at_point(zb::result_status status);
    // Whether the model is an LP: a linear objective and no integer, binary
    // or semi-continuous column (and, for a problem the library read, no
    // constraint other than linear ones).
    bool is_lp() const;
    // The answer to an LP held to its certificate on the model as read
    // (zb::lp::settle_answer with the library's proof, lp_proof): where the
    // claim's proof fails, an optimum of a solve without the library's
    // presolve and propagation is first solved on warm (solve_warm); then
    // the LP is solved once more another way (without the library's
    // presolve and propagation, or by the other simplex where they are off
    // already), and that answer is held to its own proof, else UNKNOWN with
    // the reason. The model holds the point of the answer that
    // stands (none without one); the status that stands.
    zb::result_status certify_lp_answer(zb::result_status status);
    // An LP whose first solve ended in an error of the library: solved again
    // without the library's own check of the primal feasibility of its LP
    // solutions (the verdict judges the point on the model as read), where
    // the user left that check on; the status of that solve (UNKNOWN where
    // it does not run).
    zb::result_status solve_past_library_error();
    // The run's first solve, its open answer settled: an LP (is_lp) without
    // the library's presolve, propagation and symmetry handling (which adds
    // rows of its own to the LP), unless the user set one of
    // them, since what they remove or change leaves no proof of the rows
    // (its duals, its Farkas multipliers) and the answer would be solved
    // again without them; any other model as the library is set.
    zb::result_status first_solve();
    // The library's proof of `status` for the model (scip_wrapper::lp_certificate),
    // with the point of an UNBOUNDED settled by a zero objective, and a unit
    // ray along a column in no row whose cost improves without a bound where
    // the library gives none (an OPTIMUM at a point with such a column
    // becomes UNBOUNDED along it, in `status`).
    zb::lp::answer_certificate lp_proof(zb::result_status& status);
    // The library's optimum of an LP whose proof failed (`reason`, the
    // verdict's text) solved on from its final basis at the tighter dual
    // tolerance (scip_wrapper::resolve_lp_warm) within the run's time
    // limit: true, the model holding that solve's point and `proof` its row
    // duals (the rows of one entry completed, the tests' filter applied),
    // when it ends optimal; false, both untouched, otherwise.
    bool solve_warm(const std::string& reason, zb::lp::answer_certificate& proof);
    // lp_proof before the tests' filter.
    zb::lp::answer_certificate library_proof(zb::result_status& status);
    // Farkas multipliers of the model's rows for an INFEASIBLE claim, from
    // the row duals of the model's elastic LP (every row given a slack of
    // each sign at cost 1, the columns' costs 0) solved by the library
    // without its presolve and propagation: a positive optimum of it proves
    // the rows and bounds contradict, its duals say how. Empty where that
    // LP gives no optimum or no duals. The library's problem is the model
    // again after it, with the figures of the model's solve.
    std::vector<double> elastic_farkas();
    // The library's point of its last solve into the model (reset when it
    // holds none); whether there was one.
    bool take_library_point();
    // SCIP's claim on its answers: its feasibility tolerance for both readings
    // (the first solve's, once read into m_claim_tolerance).
    zb::lp::answer_claim claim() const;
    // The library's feasibility tolerance as it is set now.
    double library_tolerance() const;
    // A claimed point of a model with integer columns that breaks the row
    // rule, or lies off a bound by more than the verdict allows, is solved
    // again by the library with the integer columns fixed at
    // their printed integers and the continuous rest free: true when the
    // model now holds the point of that solve (OPTIMUM when it meets the
    // first solve's dual bound, else FEASIBLE, in `status`). False, the
    // point untouched, when it holds (nothing to do), has no continuous
    // column to move, or the second solve gives no optimum.
    bool repair_point(zb::result_status& status, double dual_bound);
    // The first step of the repair: the whole model solved again at a
    // tighter tolerance of the library; true (the model holding the new
    // point, its status in `status`) when that point keeps the rule at the
    // first solve's tolerance.
    bool solve_tighter(zb::result_status& status);
    // Whether a row of the model holds an integer column whose entry
    // outweighs the row's smallest by 1 / tolerance or more (a switch of a
    // big M), where the library's tolerance on the row, relative to its
    // sides, passes the row's small terms.
    bool has_big_m_row(double tolerance) const;
    // The library's OPTIMUM of such a model checked by a solve without its
    // cuts (unless the user set them): its cuts of a row of 1e9 cut off
    // points of the model, and an optimum 65 stood where 54.9 was right.
    // Where that solve's point passes the verdict and beats the first by
    // more than the optimality tolerance, the model holds it and the status
    // is that solve's; else the first answer and its figures stand.
    zb::result_status check_big_m_optimum(zb::result_status status);
    // The library's OPTIMUM or FEASIBLE point of a MIP whose objective holds
    // costs too small beside its largest for the library's dual tolerance
    // once scaled (zb::math::seen_cost_columns): the columns of the others
    // held at the point's values, the rest solved again with their own
    // costs. Where that point passes the verdict and is better, the model
    // holds it, the bound moving to it where it passes the bound; else the
    // first answer and its figures stand.
    zb::result_status check_small_costs(zb::result_status status);
    // The library's UNBOUNDED for a model with a quadratic objective, held
    // against the model as read (scip_recession.h): UNBOUNDED where a
    // direction of its recession cone confirms it (`point` false: the
    // library holds no point of the model). Else the model is solved again,
    // its quadratic objective as its sum of squares, then with the
    // library's presolve off, and the first answer that passes the verdict
    // stands (`point` true: the library holds that solve); else ERROR with
    // the reason logged (`point` false).
    zb::result_status check_unbounded_claim(bool& point);
    // The direction LP solved by the library and its point checked; the
    // library then holds that LP. Why it fails, or empty when confirmed.
    std::string confirm_recession_direction();
    // One more solve of the model as the caller prepared the library (`how`
    // names that in the log), within what the first solve left of the run's
    // time limit: true, its status in `status`, when its answer is an
    // optimum or a feasible point that passes the verdict, or a stop at a
    // limit.
    bool solve_unbounded_again(const char* how, zb::result_status& status);
    // One further solve of the library's problem as the caller prepared it,
    // within what the solves since the run's first left of the run's time
    // limit (the library's own limit is set to that rest for the solve and
    // set back after it), its open answer settled (settle_open_answer).
    // Every solve after the first goes through here.
    zb::result_status solve_again();
    // What the solves since the run's first left of the run's time limit
    // (the library's "limits/time"), in seconds; infinite without one.
    double seconds_left() const;
    // The library's solve within what is left of the run's time limit, as
    // solve_again, without settling an open answer.
    zb::result_status solve_within_run_limit();
    // The library's "infeasible or unbounded" or "unbounded" of the solve
    // just ended (scip_wrapper::open_answer) settled by the model solved
    // again with a zero objective, within the run's time limit; `status`
    // unchanged when the answer is not open.
    zb::result_status settle_open_answer(zb::result_status status);
    // The input figures of the storage, for the statistics file.
    void record_input_statistics();

    zb::library_loader loader;
    std::shared_ptr<scip_wrapper> wrapper;
    // The tolerance of the first solve's claim (0 before it is read).
    double m_claim_tolerance = 0;
    // When the run's first solve started (a reading of the system clock).
    std::uint64_t m_solve_start = 0;
    // Whether a repair set the library's tolerance away from the run's.
    bool m_tolerance_changed = false;
    // Whether the run's first solve ran without the library's presolve and
    // propagation that the library is set to run (first_solve).
    bool m_first_solve_search_off = false;
    proof_filter m_proof_filter;
};

}  // namespace scipa

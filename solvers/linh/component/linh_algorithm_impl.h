#pragma once
// linhg::linh_algorithm_impl: the implementation of the linh component. The
// application's runner calls, on the calling thread, init_memory, init,
// hands over the LP storage or the input LP file name, and calls app_main:
// the storage (or the file, read through the LP parser system) becomes the
// component's LP model. The run then optionally presolves it with PLPS
// ("linh.plps_use"), solves the work model directly through the wrapper or,
// for a MIP when "linh.pmip_use" asks for it, through the parallel-MIP
// controller, maps a presolved solution back, verifies the solution and
// writes the solution and statistics files. The solution and its result
// status end in the component's model, where the portfolio reads them. The
// LINH task executor is made on the thread that runs app_main and reset by
// destroy.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/algorithm_general.h"
#include "model/answer_verdict.h"
#include "solvers/linh/wrapper/linh_wrapper.h"

namespace linh {
class linh_solver;
}
namespace plps {
class plps_wrapper;
}
namespace zb::kova::pmip {
class pm_controller;
}

namespace linhg {

// The proof of `status` the solver holds for the model it solved last: its
// row duals, its ray and point, or its Farkas ray.
zb::lp::answer_certificate solver_certificate(linh::linh_solver& solver, zb::result_status status);

// A tolerance of the solver looser than LINH's default, and the value it had.
struct loose_tolerance {
    const char* name;
    double value;
};

// For its lifetime, each feasibility and optimality tolerance of the solver
// that is looser than LINH's default is set to the default; its end puts the
// looser values back.
class default_tolerances_scope {
public:
    explicit default_tolerances_scope(linh::linh_solver& solver);
    ~default_tolerances_scope();
    default_tolerances_scope(const default_tolerances_scope&) = delete;
    default_tolerances_scope& operator=(const default_tolerances_scope&) = delete;
    // The tolerances it set, with the values they had; empty when none was loose.
    const std::vector<loose_tolerance>& loose() const { return loose_; }
    // "linh.<name>=<value>, ..." of those tolerances.
    std::string text() const;

private:
    linh::linh_solver& solver_;
    std::vector<loose_tolerance> loose_;
};

// The solver solves an LP by the simplex: asked to, or left to choose (it
// chooses the simplex for an LP).
bool simplex_road(const linh::HgOptions& options);

// Sets the solver's basis to the one a crossover finds from the optimal
// point `model` holds (the solver holding that LP); true when there is one.
// A MIP or a QP has none.
bool warm_start_from_point(linh::linh_solver& solver, const zb::lp::lp_model& model);
// The same from the column values `values` of the LP the solver holds.
bool warm_start_from_values(linh::linh_solver& solver, std::vector<double> values);

struct repair_way;

// Why a ladder solves an LP again: a claim whose certificate failed, a
// claimed point that failed its check, an LP the solver left infeasible or
// unbounded, or an interior-point or first-order solve that ended without
// an answer.
enum class repair_cause { certificate, point, open_status, no_answer };

class linh_algorithm_impl : public zb::algorithm_general {
public:
    linh_algorithm_impl();
    ~linh_algorithm_impl() override;

    bool init_memory() override;
    bool init() override;
    int app_main() override;
    void destroy() override;
    std::string get_full_name() const override;
    std::string get_lib_version() const override;
    std::string get_copyright() const override;
    // The values of the "linh." options that LINH's own option table would
    // refuse (refused_options), and a file to read
    // ("linh.read_solution_file", "linh.read_basis_file",
    // "linh.mip_known_point_file") that cannot be read; a run refuses them
    // as well. (The words of "linh.pmip_use" are its key's own, which the
    // manager holds values to.)
    std::vector<zb::refused_setting> check_settings() const override;

    // Reads the LP file into the storage, the component's model and the solver.
    bool load_file_data_to_storage();
    // The system's readers into the storage, the model and the solver.
    bool load_with_zb_reader(const std::string& name);
    // Once the solver holds the component's model, gives back the model's
    // matrix when no later step reads it (an LP solved by LINH directly:
    // the solution check then reads the storage's cells).
    void release_model_matrix();
    // Checks the loaded model and logs its size.
    bool check_storage();
    // Writes the solver's presolved model to `file`, or notes why it could not.
    void write_presolved_model(const std::string& file);
    // Tells the user of matrix entries the solver drops as too small.
    void note_dropped_small_entries();
    // work_model := the PLPS-presolved copy of the component's model.
    bool presolve();
    // Solves work_model (directly or on the parallel path) and sets the
    // result status; true when it left a solution.
    bool solve();
    // Maps the solution of the presolved work_model onto the component's model.
    bool postsolve();
    bool save_linh_statistics();

    static std::string get_name() { return "LINH"; }

    const linh_wrapper& get_wrapper() const { return wrapper; }
    bool is_pmip_in_use() const { return pmip_in_use; }

private:
    std::shared_ptr<zb::kova::pmip::pm_controller> controller;
    std::shared_ptr<plps::plps_wrapper> presolver;
    linh_wrapper wrapper;
    std::shared_ptr<zb::lp::lp_model> work_model;
    bool pmip_in_use = false;
    bool executor_made = false;
    // True while the solver holds the component's LP model as passed to it,
    // so that solving that model needs no second pass.
    bool solver_holds_model = false;
    // Microseconds of one app_main spent outside the component's own work:
    // reading the model file, the solver's run (LINH or the parallel-MIP
    // controller) and PLPS's presolve and postsolve. The rest of the run is
    // the component's own (model building and conversion, verification,
    // solution and statistics files), logged at the end of the run.
    struct foreign_times {
        std::uint64_t reading = 0;
        std::uint64_t solver = 0;
        std::uint64_t plps = 0;
    };
    foreign_times m_foreign;

    // The solve pipeline of app_main after the checks: presolve, solve,
    // postsolve, verification, report and solution file.
    void run_pipeline();
    // Whether the solve of PLPS's reduced model ended without a point by a
    // status (infeasible, unbounded, or "infeasible or unbounded") that its
    // reductions need not keep.
    bool reduced_model_claims_no_point() const;
    // Whether the LP optimum of PLPS's reduced model maps back to a point
    // that fails its check on the model as read: a point solved only to a
    // first-order method's tolerance may miss a bound by the residual that
    // the postsolve of an eliminated column multiplies.
    bool postsolved_point_fails() const;
    // Whether the LP of PLPS's reduced model goes to LINH's first-order
    // method (a road whose solve may run to its limit without an answer).
    bool first_order_on_reduced_lp() const;
    // The share of the time limit the first-order solve of PLPS's reduced
    // LP gets (set on the solver before it, put back by the caller): half,
    // so that where it ends without an answer the model as read is solved
    // with the half left.
    void share_time_with_model_as_read();
    // Whether PLPS's reduced LP has no answer that holds on the model as
    // read: its first-order solve ended without one (unknown, a solve error,
    // the time limit of its share), or its postsolved point fails its check.
    bool reduced_lp_without_answer() const;
    // The model as read solved after its reduced LP had no answer, by the
    // simplex where the road was the first-order method (which just ended
    // without an answer on the same LP), with what is left of the time
    // limit; the solve's result.
    bool solve_model_as_read();
    bool solve_parallel();
    bool solve_direct();
    // Reads the start files the options name into the solver before its
    // run and takes them off its options; a file that does not fit the
    // model is set aside with a note, and the model is solved without it.
    void read_start_files();
    void read_start_solution(const std::string& file);
    // Logs and notes that the start `file` of the parameter `key` is not
    // used, and why.
    void set_start_file_aside(const std::string& key, const std::string& file, const std::string& reason);
    // The same for each start file the parameters name, for a road that
    // reads none.
    void set_start_files_aside(const std::string& reason);
    // After a run that ended without an answer (a solve error, or unknown:
    // LINH drops an optimum whose errors exceed its checks), where a tolerance
    // is looser than LINH's default: one solve again at the defaults within
    // what is left of "linh.time_limit" after `elapsed` seconds, the looser
    // values put back after it. True when it ran and the run succeeded.
    bool solve_again_at_default_tolerances(double elapsed);
    // Tells the user, after an LP run by the road `road` (another than the
    // simplex) that ended without an answer, that the simplex may give one.
    void note_road_without_answer(const std::string& road);
    // Whether an LP run that ends without an answer is solved again by the
    // simplex (settle_certified): the solver solved the LP as read itself.
    // On the simplex road that is the ladder of an optimum (from the final
    // basis at tight tolerances, without presolve, the other simplex).
    bool simplex_takes_over() const;
    // Whether the solver's last run of an LP, by any road, ended without an
    // answer (unknown, or a solve error).
    bool lp_without_answer() const;
    // The same for a road other than the simplex.
    bool road_without_answer() const;
    // The verdict on the answer with the solver's certificate where the
    // solver solved the model itself as an LP (no PLPS, no parallel MIP). A
    // claim whose certificate fails, or an optimum whose point fails its
    // check, is repaired before it is UNKNOWN: an optimum whose reduced cost
    // asks for an infinite bound is tried as UNBOUNDED along that column's
    // edge; then it is solved again in a ladder of ways (optimum_ways,
    // no_point_ways) until one holds by its certificate. `elapsed` is the
    // run's time so far (seconds): each solve runs within what is left of
    // "linh.time_limit", and the answer is TIMEOUT when nothing is left. An
    // LP left infeasible or unbounded is solved for a proof of either and
    // keeps that status where neither holds. An LP whose interior-point or
    // first-order solve ended without an answer climbs the optimum's ladder
    // (the crossover of its point where it left one, else the simplex from
    // the start).
    zb::result_status settle_certified(bool presolved, double elapsed);
    // A MIP's OPTIMUM or FEASIBLE point (the search's, PLPS's postsolved
    // point or the parallel MIP's) polished on the model as read
    // (linhg::polish_mip_point) within what is left of "linh.time_limit"
    // after `elapsed` seconds; the polished point replaces the answer where
    // it holds and is better, the dual bound and gap following it.
    void polish_mip_answer(double elapsed);
    // The verdict on an answer of a road that did not solve the model as
    // read (`road`: PLPS's reduced model, the parallel MIP): an LP claim (an
    // LP's or a relaxation's) gets its certificate from a solve of the model
    // as read within what is left of "linh.time_limit" (TIMEOUT when nothing
    // is left): an optimum whose point keeps the dual bound of that solve's
    // duals stands; else that solve's answer is held to its own certificate
    // and answers UNKNOWN when it fails. A MIP's answer is only checked.
    zb::result_status settle_by_direct_solve(const char* road, double elapsed);
    // The verdict on an OPTIMUM of PLPS's reduced model with the row duals
    // PLPS's postsolve mapped back onto the model as read: true (and the
    // settled status in `settled`) when the verdict certifies the point by
    // their dual bound; false, the model untouched, when no duals came back,
    // the answer is no LP optimum, or their bound does not prove it.
    bool settle_by_postsolved_duals(zb::result_status& settled);
    // One solve again `way` (its options set) within `left` seconds, and the
    // verdict on it (settle_solver_answer); `cause` why it runs;
    // `infeasible_without_ray` when it claims infeasibility without a Farkas
    // ray again.
    zb::result_status solve_another_way(const repair_way& way, zb::result_status claimed, double left,
                                        repair_cause cause, bool& infeasible_without_ray);
    // The verdict on the answer `status` of the solver's last solve of the
    // model as read, with its certificate: an OPTIMUM whose dual bound fails
    // at a column whose reduced cost asks for its infinite bound is then
    // held as UNBOUNDED to its point and the ray along that column's edge of
    // the final basis, and is that where the ray holds.
    zb::result_status settle_solver_answer(zb::result_status status);
    // The verdict INFEASIBLE by the Farkas ray of the model's rows and
    // bounds (a QP's, whose solve gives none), found within `left` seconds;
    // false, the model untouched, where none holds.
    bool settle_by_rows_farkas_ray(double left);
    // The ladder of an LP whose interior-point or first-order solve ended
    // without an answer (settle_certified), each way at `defaults`, within
    // `time_left` seconds; the note that the simplex may answer where none
    // of them does.
    zb::result_status settle_without_answer(const default_tolerances_scope& defaults,
                                            const std::function<double()>& time_left);
    // Whether the solver left the LP it solved directly (no PLPS in front,
    // no parallel MIP, no integrality) infeasible or unbounded.
    bool open_lp(bool presolved) const;
    // The ladder `ways` of a claim that failed, each within what is left
    // (`time_left` seconds, read before each), the solver's options restored
    // after; the status the last way settled (`cause`: why the first way
    // runs; after a failed point check, a later way runs for a failed
    // certificate).
    zb::result_status climb_ladder(const std::vector<repair_way>& ways, zb::result_status claimed, repair_cause cause,
                                   const std::function<double()>& time_left);

    // With "linh.saving_statistics", the input storage's figures go into
    // the statistics (every road: the system's readers, LINH's own reader,
    // the caller's storage), without which no statistics file is written.
    void record_input_statistics() const;

    int finish(zb::result_status status);
    // INFEASIBLE for crossed bounds or borders of the input, as the verdict
    // settles it by its exact argument on the model as read, integrality
    // and all (the model keeps its matrix for it: release_model_matrix
    // leaves the matrix of such a model).
    zb::result_status settle_input_infeasible();
    // Logs the component's own share of a run of `total` microseconds.
    void log_own_time(std::uint64_t total) const;
};

}  // namespace linhg

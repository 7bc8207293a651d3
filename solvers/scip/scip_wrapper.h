#pragma once
// scipa::scip_wrapper: one instance of an outside SCIP library, loaded at
// run time, with the library's functions bound by name, the handles of the
// problem built for it, the bridge of its messages into the log (module
// "scip") and the figures of its last solve.
//
//   zb::library_loader lib;  lib.load_dynamic_library(path);
//   scipa::scip_wrapper w;
//   if (w.init(lib)) {                      // binds, creates, configures
//       w.set_scip_params();                // "scip_<name>" configuration keys
//       w.load_model(model);                // or load_model_from_file + get_main_lp_model
//       zb::result_status s = w.solve();
//       zb::lp::lp_solution x;  w.get_solution(x);
//   }
//   w.destroy_scip_objects();               // also run by the destructor
//
// The library calls the message callbacks back on the thread that called it,
// so one wrapper is driven by one thread. The loader must outlive the
// wrapper's instance: the bound functions live in the loaded library.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/base/static_string.h"
#include "core/services/algorithm_types.h"
#include "core/services/types.h"
#include "model/answer_verdict.h"
#include "model/lp_model.h"
#include "solvers/scip/sc_zb_converter.h"
#include "solvers/scip/scip_function_owner.h"
#include "solvers/scip/scip_problem.h"

namespace zb {
class library_loader;
namespace lp {
class lp_solution;
}
}  // namespace zb

namespace scipa {

// The library version and interface number the adapter is made for.
inline constexpr int c_scip_link_major = 10;
inline constexpr int c_scip_link_minor = 0;
inline constexpr int c_scip_link_tech = 1;
inline constexpr int c_scip_link_api = 156;

// The library's own parameters the adapter reads and sets by name, and the
// library's time limit where none is set.
inline constexpr char c_library_feasibility_tolerance[] = "numerics/feastol";
inline constexpr char c_library_zero_threshold[] = "numerics/epsilon";
inline constexpr char c_library_presolve_rounds[] = "presolving/maxrounds";
inline constexpr char c_library_time_limit[] = "limits/time";
inline constexpr char c_library_propagation_rounds[] = "propagating/maxrounds";
inline constexpr char c_library_root_propagation_rounds[] = "propagating/maxroundsroot";
inline constexpr char c_library_initial_lp_algorithm[] = "lp/initalgorithm";
inline constexpr char c_library_dual_tolerance[] = "numerics/dualfeastol";
// The library's symmetry handling (0: off), which adds rows of its own to
// the LP.
inline constexpr char c_library_symmetry[] = "misc/usesymmetry";
// The absolute gap at which the library stops, on the objective it is given.
inline constexpr char c_library_absolute_gap[] = "limits/absgap";
inline constexpr double c_library_no_time_limit = 1e20;

class scip_wrapper {
public:
    scip_wrapper();
    ~scip_wrapper();
    scip_wrapper(const scip_wrapper&) = delete;
    scip_wrapper& operator=(const scip_wrapper&) = delete;

    // Binds the library held by `loader`, checks its version, creates an
    // instance with the default plugins, parameters, heuristics and
    // presolving and installs the message bridge. A previous instance is
    // freed first. True when the instance is ready.
    bool init(zb::library_loader& loader);
    // Records every bound name in the loader; true when all were found.
    bool init_function_names(zb::library_loader& loader);
    // A fresh function table filled from the loader's records.
    bool init_function_owner(zb::library_loader& loader);
    // Releases the variables, the constraints and the instance, and detaches
    // the library's error hook from this wrapper. True when every release
    // succeeded (and when there was nothing to release).
    bool destroy_scip_objects();

    std::string get_scip_wrap_version() const;
    std::string get_scip_dlib_version() const;

    bool load_model_from_file(const std::string& path);
    // Builds the model in the library. With a quadratic objective the
    // library's NLP solver gets an ordering of its own (see
    // settle_nlp_pivot_order).
    bool load_model(const zb::lp::lp_model& model);
    // Solves the loaded problem. While it runs, an expired "global_timer" of
    // the dispatcher (the process's stop signal) and the library's own time
    // limit, once passed, interrupt the library. The library's "infeasible
    // or unbounded" (UNKNOWN) and its "unbounded" (UNBOUNDED) stay open for
    // the caller to settle (open_answer).
    zb::result_status solve();
    // Whether the last solve's answer is the library's "infeasible or
    // unbounded" or its "unbounded", which a solve with a zero objective
    // settles: prepare_zero_objective, one more solve, finish_zero_objective.
    bool open_answer() const { return open; }
    // Sets every cost of the library's problem to zero, the costs kept; false
    // when there is nothing to solve (the library's transformed problem
    // could not be freed or a cost not be changed).
    bool prepare_zero_objective();
    // After the solve with a zero objective (`solved`: it ran): the costs
    // put back, and the status the open answer settles as: the zero
    // objective's optimum is the model's optimum when all costs are zero,
    // else UNBOUNDED without a point (a feasible model whose relaxation the
    // library found unbounded or open); its INFEASIBLE is the model's.
    zb::result_status finish_zero_objective(bool solved);
    // The point of the zero objective's solve that settled an open answer as
    // UNBOUNDED (a feasible point of the model, one entry per column), empty
    // otherwise.
    const std::vector<double>& get_zero_objective_point() const { return zero_objective_point; }
    // The library's proof of its last answer to an LP, in the model's units
    // and sense (zb::lp::answer_certificate): the rows' duals of an optimum,
    // the ray of an unbounded LP, the rows' Farkas multipliers of an
    // infeasible one, each read for `rows` rows and `cols` columns of the
    // problem built or read; an entry stays empty where the library holds
    // no value for every row or column (a row its presolve removed or
    // changed, no ray kept, no solved problem).
    zb::lp::answer_certificate lp_certificate(zb::result_status status, std::size_t rows, std::size_t cols) const;
    // The library's last LP, solved to optimality, solved again by its LP
    // solver's primal simplex from its final basis at the LP solver's dual
    // feasibility tolerance `tolerance` within `seconds`; its LP solver's
    // own tolerances are set back after it. True, with that solve's point
    // in `point` (a column outside the LP keeps the value it had there) and
    // its rows' duals in `row_duals` (0 for a row outside the LP), in the
    // model's units and sense, for `rows` rows and `cols` columns, when it
    // ends optimal. False where the calls are not bound, the library's LP
    // solver does not read its dual tolerance as the library's own (its
    // parameter codes are not those the adapter is made for), the last
    // solve was not of an LP of the problem or that solve does not end
    // optimal; then the library's figures and solution are its last solve's.
    bool resolve_lp_warm(double tolerance, double seconds, std::size_t rows, std::size_t cols,
                         std::vector<double>& point, std::vector<double>& row_duals) const;
    // Whether every constraint of the library's original problem is linear:
    // a problem the library read with others (a semi-continuous column's)
    // comes back with them as free rows, no model of the problem.
    bool all_constraints_linear() const;
    // The figures of a solve (its status, stop cause, bounds, gap, time and
    // iterations), kept across a solve of another problem and put back.
    struct solve_figures {
        zb::result_status status;
        zb::lp::end_cause cause;
        double primal;
        double dual;
        double gap;
        double time;
        std::int64_t iterations;
    };
    solve_figures get_figures() const {
        return {result_status, stop_cause, primal_bound, dual_bound, gap, solving_time, lp_iterations};
    }
    void set_figures(const solve_figures& kept) {
        result_status = kept.status;
        stop_cause = kept.cause;
        primal_bound = kept.primal;
        dual_bound = kept.dual;
        gap = kept.gap;
        solving_time = kept.time;
        lp_iterations = kept.iterations;
    }
    // The seconds the library's init-solve stage, which takes no interrupt,
    // is expected to take for the quadratic rows of the objective.
    double init_solve_seconds() const;
    // A stop by one of the library's limits or by an interrupt answers
    // timeout, like its time limit: the best point found stands, unproven.
    static zb::result_status scip_status_to_result_status(int status);
    // What stopped the solve for such a status; none for the others.
    static zb::lp::end_cause scip_status_to_end_cause(int status);
    zb::lp::lp_model& get_main_lp_model();
    bool get_solution(zb::lp::lp_solution& solution) const;
    // The verdict that judges the library's other solutions before one
    // replaces its best (sc_zb_converter::convert_to_lp_solution).
    void set_point_judge(sc_zb_converter::point_judge judge) { point_judge = std::move(judge); }

    // Hands the "scip_<name>" configuration keys to the library, in key
    // order; stops at the first the library refuses.
    bool set_scip_params();
    // Sets one library parameter from its text, converted to the parameter's
    // own type.
    bool set_param(const std::string& name, const std::string& value);
    bool exist_param(const std::string& name) const;
    // Why the library refuses the configuration key "scip_<name>" with the
    // text `value`: it has no such parameter, or the value is not of the
    // parameter's type or outside what it allows. Empty when it takes it (and
    // then the value is set). Needs a successful init.
    std::string check_param(const std::string& name, const std::string& value);

    bool set_bool_param(const std::string& name, bool value);
    bool set_int_param(const std::string& name, int value);
    bool set_longint_param(const std::string& name, std::int64_t value);
    bool set_real_param(const std::string& name, double value);
    bool set_char_param(const std::string& name, char value);
    bool set_string_param(const std::string& name, const std::string& value);
    bool get_bool_param(const std::string& name, bool& value) const;
    bool get_int_param(const std::string& name, int& value) const;
    bool get_longint_param(const std::string& name, std::int64_t& value) const;
    bool get_real_param(const std::string& name, double& value) const;
    bool get_char_param(const std::string& name, char& value) const;
    bool get_string_param(const std::string& name, std::string& value) const;

    bool init_scip_log_handler();
    // True when the configuration or a caller set the library parameter
    // `name` (without the "scip_" prefix) since init.
    bool param_set_by_user(const std::string& name) const { return user_params.count(name) != 0; }

    // ---- state read by the conversion and the component
    const scip_function_owner* functions() const { return function_owner.get(); }
    Scip* instance() const { return scip; }
    // The instance and its function table, as the conversion takes them.
    scip_library library() const { return {function_owner.get(), scip}; }
    // The handles of the problem built from a model (see scip_problem); the
    // variables and rows apart from the model's columns and rows are
    // released with the others.
    std::vector<SCIP_Var*>& get_vars() { return problem.vars; }
    std::vector<SCIP_Cons*>& get_conss() { return problem.conss; }
    const std::vector<SCIP_Var*>& get_vars() const { return problem.vars; }
    const std::vector<SCIP_Cons*>& get_conss() const { return problem.conss; }
    const std::vector<SCIP_Var*>& get_objective_vars() const { return problem.objective_vars; }
    void set_quadratic_part_columns(std::size_t columns) { problem.quadratic_part_columns = columns; }
    std::size_t get_quadratic_part_columns() const { return problem.quadratic_part_columns; }
    zb::result_status get_result_status() const { return result_status; }
    zb::lp::end_cause get_stop_cause() const { return stop_cause; }
    // The last solve ended in an error of the library (its LP solver's
    // numerical trouble that it could not resolve, among others).
    bool ended_in_error() const { return library_error; }
    double get_primal_bound() const { return primal_bound; }
    double get_dual_bound() const { return dual_bound; }
    double get_gap() const { return gap; }
    double get_solving_time() const { return solving_time; }
    std::int64_t get_lp_iterations() const { return lp_iterations; }

    // Collects one library message into log_line and logs a line once it
    // ends (see print_scip_log).
    zb::static_string_t<2042>& line_buffer() { return log_line; }

private:
    sc_zb_converter::point_judge point_judge;
    // SCIP's call for one parameter from its configuration text; the code
    // the library answered, or the adapter's own code for an unknown name or
    // a value that does not scan.
    // Also records the name among the user's parameters when it is set.
    int set_param_from_text(const std::string& name, const std::string& value);
    int scan_and_set_param(const std::string& name, const std::string& value);
    // Records `name` among the user's parameters when `set`; returns `set`.
    bool note_user_param(const std::string& name, bool set);
    void reset_figures();
    // The bounds, gap and iterations of the solve just ended (library status
    // `status`, `duration` microseconds), in the model's units.
    void read_figures(int status, std::uint64_t duration);
    // The library's constraint of each row and variable of each column of
    // the problem (the handles of a problem built from a model, else the
    // library's own lists); empty when the counts differ from `rows`, `cols`.
    std::vector<SCIP_Cons*> row_constraints(std::size_t rows) const;
    std::vector<SCIP_Var*> column_variables(std::size_t cols) const;
    // The library's ray of its unbounded LP by the problem's columns, empty
    // without one.
    std::vector<double> primal_ray() const;
    // The library's solve of the loaded problem under its time limit (from
    // `start`): where the init-solve stage is expected to take long, the
    // presolve runs alone first, and that stage starts only where the time
    // left pays for it (else the solve ends at its time limit).
    int solve_within(double time_limit, std::uint64_t start);
    // Releases the handles of the problem built from a model and forgets
    // them (the problem itself stays with the instance); true when every
    // release succeeded.
    bool release_problem();
    // The library's heuristics hand a model with a quadratic objective to
    // its bundled NLP solver, whose sparse factorization, with its default
    // ordering of the pivots, corrupts the heap and aborts the whole process
    // on some of the corpus models. For such a model the NLP solver reads an
    // options file the adapter writes (its pivots ordered by minimum degree),
    // unless the user named one; a later model without a quadratic objective
    // gets the library's default back.
    void settle_nlp_pivot_order(bool quadratic_objective);
    // For a model with a quadratic objective the library presolves no linear
    // row (it scales them, and its NLP solver's points keep the scaled rows
    // to 1e-9 only), unless the user set that parameter; a later model
    // without one gets the library's default back.
    void settle_linear_presolve(bool quadratic_objective);
    // Each problem loaded starts with the symmetry handling the library had
    // before the first one (the user's where set): an LP's solves turn it
    // off for themselves, and the library takes it back only before a
    // problem is solved. A model with a quadratic objective goes without
    // it, unless the user set it.
    void settle_symmetry(bool quadratic_objective);
    // The user's absolute gap is in the model's units; the library reads it
    // on the objective it is given, the model's times its factor: each
    // problem loaded gets the user's gap times that factor.
    void settle_absolute_gap();
    // For a model with a row entry the library would take for zero while its
    // term can pass the feasibility tolerance within its column's bounds, the
    // library's zero threshold goes below the smallest such entry, unless the
    // user set it; a later model without one gets the library's value back.
    void settle_zero_threshold(const zb::lp::lp_model& model);
    // Sets the library's lowest zero threshold for its readers, unless the
    // user set one; whether it did.
    bool lower_zero_threshold_for_reading();
    // Removes the options file settle_nlp_pivot_order wrote, if any.
    void drop_nlp_options_file();

    std::unique_ptr<scip_function_owner> function_owner;
    Scip* scip = nullptr;
    scip_problem problem;
    // The library parameters set through set_param_from_text since init.
    std::set<std::string> user_params;
    // The options file of the NLP solver that settle_nlp_pivot_order wrote
    // and the library reads; empty while there is none.
    std::string nlp_options_file;
    // The library's zero threshold before settle_zero_threshold first read it
    // (0: not read yet).
    double library_zero_threshold = 0.0;
    // The library's symmetry handling as it was before the first problem
    // or the user's last setting of it (-1 before it is read).
    int library_symmetry = -1;
    // The absolute gap the user set, in the model's units (NaN: none read
    // since the user set it).
    double user_absolute_gap = std::numeric_limits<double>::quiet_NaN();
    zb::static_string_t<2042> log_line;
    zb::lp::lp_model main_lp_model;
    zb::result_status result_status = zb::result_status::unknown;
    zb::lp::end_cause stop_cause = zb::lp::end_cause::none;
    double primal_bound;
    double dual_bound;
    double gap;
    double solving_time = 0.0;
    std::int64_t lp_iterations = 0;
    // The status came from a solve with a zero objective whose costs were
    // put back after: the instance holds no solved problem, so no point and
    // no bounds are read from it.
    bool settled_without_point = false;
    // The last solve stopped after the presolve, before the init-solve
    // stage that its time left could not pay for.
    bool stopped_before_init_solve = false;
    // The last solve's answer awaits the zero objective (open_answer), and
    // the library's status of that solve (-1: none).
    bool open = false;
    int last_library_status = -1;
    bool library_error = false;
    // The costs prepare_zero_objective set to zero, by the library's
    // original variables.
    std::vector<double> saved_costs;
    std::vector<double> zero_objective_point;
    // The library's ray of the open answer's solve (primal_ray), read before
    // the zero objective's solve replaces it.
    std::vector<double> open_ray;
};

// The message bridge: the library calls these with text that may be part of
// a line; print_scip_log collects it per wrapper and logs whole lines.
void scp_message_warning(SCIP_Messagehdlr* handler, std::FILE* stream, const char* text);
void scp_message_dialog(SCIP_Messagehdlr* handler, std::FILE* stream, const char* text);
void scp_message_info(SCIP_Messagehdlr* handler, std::FILE* stream, const char* text);
void scp_message_error(void* data, std::FILE* stream, const char* text);
void print_scip_log(SCIP_Messagehdlr* handler, std::FILE* stream, const char* text, zb::logs::level_type level);

// The library's accessor print_scip_log reads a handler's user data with; set
// by the wrapper that installs the bridge (it is the same function for every
// handler of the loaded library).
using handler_data_reader = SCIP_MessagehdlrData* (*)(SCIP_Messagehdlr*);
void set_handler_data_reader(handler_data_reader reader);

}  // namespace scipa

#pragma once
// zb::base_factory: the manager of the solver portfolio (Python: brisel's
// class manager). It is an application that owns one component per
// algorithm type, the witness interpreter that maps solver answers back to
// the caller's variables, and the formula encoders made through it.
//
//   zb::base_factory manager;            // creates the root of this manager
//   manager.init({{"glcs.algorithm_enable", "true"}, {"cnf", "model.cnf"}});
//   int status = manager.run();           // smallest non-zero result_status
//   manager.stop();                       // init may run again afterwards
//
// A run prepares each enabled component, hands it the input storages or file
// names and runs it. The SAT-side components (types 0 to 3) run on the
// caller's thread one after the other in ascending type order; the LP
// components after them run side by side, each on a thread of its own, when
// more than one is enabled (one alone runs on the caller's thread). Once an
// LP component ends with an answer its certificate proves (of the model
// itself, not of its relaxation), the others still running are stopped
// through the dispatcher's "global_timer", as an interrupt stops them, but
// the run is not interrupted: its status is the outcome of what ran, and a
// component stopped so competes only with a certified answer of its own.
// Only components that ran in this run compete for the outcome, by the
// rule of choose_run_outcome, whatever order they ended in.
//
// Several managers in one process: components read their parameters through
// the process-wide root, so init and run make this manager's root the
// process-wide one first, and init, run and stop of all managers take one
// process-wide lock. Meanwhile the root is held: a manager made or freed on
// another thread does not take its place. Each manager thus runs with its own
// parameter values and log, whichever threads the managers live on, but the
// managers take turns: while one manager's init, run or stop works, those of
// every other manager wait, so runs on several threads solve one model at a
// time. Only the worker threads a solver starts inside its own run work in
// parallel. Models solved side by side need one process each.
//
// Interrupts: request_interrupt (safe in a signal handler) asks the running
// manager to stop; its control thread then expires the dispatcher's
// "global_timer", the solvers' own stop path, and no further component
// starts. was_interrupted tells the caller afterwards. stop() on another
// thread during a run takes the same path for this manager's run before it
// tears down (see stop).

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/algorithm_base.h"
#include "core/services/algorithm_types.h"
#include "app/application.h"
#include "app/run_outcome.h"
#include "core/events/timer.h"
#include "core/services/types.h"
#include "encoder/formula/formula_encoder.h"

namespace zb {

namespace wit {
class witness_interpreter;
class witness_data;
}  // namespace wit
namespace lp {
class lp_solution;
}
namespace events {
class i_dispatcher;
}
struct pb_rows;

class base_factory : public application {
public:
    using key_map = std::map<std::string, std::string>;
    using algorithm_map = std::map<algorithm_type, std::shared_ptr<algorithm_base>>;

    base_factory();
    ~base_factory() override;

    // One-time initialisation: services, core parameters, the eight
    // components with their tables, then the key map and the configuration
    // file. True at once while initialised; false (logged) when the services
    // or the components cannot be made, or when a value of the keys or the
    // file does not read as its parameter's type (the manager then stays
    // uninitialised).
    bool init(const key_map& keys);
    // For a caller that takes back every refused value of init's keys and
    // file (withdraw_refused_values): an out-of-range value is then never
    // stored, and the log says so, instead of storing the nearest limit, and
    // a value that does not read as its type leaves the manager initialised
    // with the parameter's earlier value.
    void refuse_out_of_range_at_init(bool refuse) { m_refuse_out_of_range = refuse; }
    // init with the command line turned into a key map by stru::parse_cmd_args.
    bool init_arg(int argc, char** argv);
    // Makes one component per algorithm type, replacing any stored one.
    virtual bool create_algorithms();

    bool set_params(const key_map& keys);
    // set_params with the checks of the Python init: a key that names no
    // parameter sets nothing, and a value the command refuses (one that
    // does not read as its type, one out of its range, one a component
    // refuses) is taken back, so its parameter keeps the value it had
    // before. One text per such key, naming it and what it takes.
    std::vector<std::string> set_params_checked(const key_map& keys);
    bool set_params_from_json(const std::string& json_text);
    bool save_config_file(const std::string& config_file_name, bool show_param_help);
    void use_witness_interpreter(bool use);
    std::shared_ptr<wit::witness_interpreter> get_witness_interpreter() const { return witness_interpreter; }
    void set_witness_interpreter(const std::shared_ptr<wit::witness_interpreter>& interpreter) {
        witness_interpreter = interpreter;
    }
    std::shared_ptr<enc::formula_encoder> create_formula_encoder(const std::string& name);
    std::shared_ptr<enc::formula_encoder> get_formula_encoder(const std::string& name) const;
    bool send_common_message(const std::string& text);

    bool start() override;
    // Destroys the components, drops the interpreter and the encoders, stops
    // the application and always leaves the manager uninitialised.
    // Called on another thread while this manager's run works, it first asks
    // that run to end as an interrupt does (the solvers stop, the run returns
    // the status they stopped with, was_stopped() is true) and tears down once
    // the run has ended; the answers of that run (get_witness_data,
    // get_lp_storage, get_lp_solution) stay readable until the next init.
    void stop() override;

    // start, then run_all_solvers; -5 when the application cannot start;
    // error (101), running nothing, when components exist from an init that
    // failed.
    int run();
    // Why a run would have nothing to do: the manager is not initialised or
    // has no model (no input storage, no file name). Empty when it can run.
    std::string get_run_blocker() const;
    // run for callers that must not get a silent empty answer: when
    // get_run_blocker names a reason, logs it as an error and answers error
    // (101) without running.
    int run_checked();

    // Async-signal-safe: asks the current run to stop (see above).
    static void request_interrupt() noexcept;
    static bool is_interrupt_requested() noexcept;
    static void clear_interrupt() noexcept;
    // True when the last run was stopped by an interrupt request or by stop().
    bool was_interrupted() const { return m_interrupted.load(); }
    // True when it was stop() on another thread that stopped the last run.
    bool was_stopped() const { return m_stopped_by_request.load(); }
    // True when, in the last run, an LP component's certified answer stopped
    // the other LP components still running (no interrupt).
    bool was_ended_by_certificate() const { return m_ended_by_certificate.load(); }
    // The control thread's step: the application's tick, then the interrupt check.
    void tick() override;
    int run_all_solvers();
    bool apply_sat_witness_data(result_status status, algorithm_type type);
    // The model's clauses the last run checked its SAT-side answer against
    // (the input storage, or the DIMACS file read again); empty when none.
    std::shared_ptr<sat::cnf_storage> get_checked_clauses() const { return m_checked_clauses; }
    // The rows of the OPB model it was checked against instead; empty when none.
    std::shared_ptr<pb_rows> get_checked_rows() const { return m_checked_rows; }
    // Why the last run's answer failed that check (it became ERROR), naming
    // the clause; empty when it passed or was not checked.
    const std::string& get_witness_failure() const { return m_witness_failure; }
    bool apply_lp_solution_data(result_status status, algorithm_type type);

    // Results of the component of `type` (not of the winner); empty when
    // there is no such component or it holds nothing.
    std::shared_ptr<wit::witness_data> get_witness_data(algorithm_type type) const;
    std::shared_ptr<lp::lp_storage> get_lp_storage(algorithm_type type) const;
    // A copy of the solution held by the component's LP model.
    std::shared_ptr<lp::lp_solution> get_lp_solution(algorithm_type type) const;

    const algorithm_map& get_algorithms() const { return algorithms; }
    // What each component, in ascending type order, says of the current
    // parameter values before a run: one line per value it would refuse or
    // could not use (algorithm_general::check_settings). Empty when none.
    std::vector<std::string> check_settings();
    // The same, each with the key that holds the refused value.
    std::vector<refused_setting> refused_settings();
    // After init: every value of its keys and configuration file that the
    // command would refuse (one that does not read as its type, one outside
    // its range, one a component refuses) is taken back, so its parameter
    // keeps the value it had before the init; one line per refusal, saying
    // so. A refused key of the outside SCIP library is no longer passed on.
    std::vector<std::string> withdraw_refused_values();
    bool is_initialised() const { return m_initialised.load(); }
    // The outcome of the last run: status and winning type.
    run_outcome get_last_outcome() const { return m_last_outcome; }
    // The types of the components that ran in the last run, ascending.
    const std::vector<algorithm_type>& get_last_contenders() const { return m_last_contenders; }

    // The module's log functions: the text goes unchanged to the log manager
    // of the process-wide root; without a root it is dropped.
    static void log(const std::string& text);
    static void logl(const std::string& text, logs::level_type level);
    static void log_py_encoder(const std::string& text, logs::level_type level);

protected:
    algorithm_map algorithms;
    std::shared_ptr<wit::witness_interpreter> witness_interpreter;
    std::map<std::string, std::shared_ptr<enc::formula_encoder>> formula_encoders;

private:
    // The answers of a component that a stop during its run keeps readable.
    struct kept_result {
        std::shared_ptr<wit::witness_data> witness;
        std::shared_ptr<lp::lp_storage> storage;
        std::shared_ptr<lp::lp_solution> solution;
    };
    static kept_result results_of(const algorithm_base& algorithm);
    // Sets the parameter `key` back to its value before the last init (a key
    // of the outside library: forgets it); false when it cannot.
    bool restore_value(const std::string& key);
    const kept_result* find_kept(algorithm_type type) const;

    // Runs one component through the application's runner; true when its
    // app_main ran (so its status belongs to this run).
    bool run_component(algorithm_base& algorithm);
    bool get_core_flag(store::param id) const;
    // stop's work with this manager's root as the process-wide one; the root
    // that was current before comes back when `restore_current` is set.
    void teardown(bool restore_current);
    // Makes this manager's root the process-wide one unless that one already
    // serves this manager's parameters.
    void activate();
    // Expires the dispatcher's "global_timer" once per run after an
    // interrupt request.
    void apply_interrupt();
    // Expires the dispatcher's "global_timer": the solvers' stop path.
    void expire_stop_timer();
    // The LP components of a run, each with whether it ran now (its status
    // belongs to this run) and whether it ended after a certified answer of
    // another had stopped it.
    struct lp_run {
        algorithm_type type = algorithm_type::kova;
        std::shared_ptr<algorithm_base> algorithm;
        bool ran = false;
        bool stopped_by_certificate = false;
    };
    // Runs the LP components side by side and joins them all; an exception
    // of one is thrown again here once every thread has ended.
    void run_side_by_side(std::vector<lp_run>& runs);
    // One LP component's run (on its thread when `beside_others`); one that
    // ends with a certified answer logs it and stops the others.
    void run_lp_component(lp_run& run, bool beside_others);
    // The run's components (the control thread started first): those whose
    // status belongs to this run go to `contenders`, the LP ones to
    // `lp_runs` with whether they ran.
    void run_components(algorithm_map& contenders, std::vector<lp_run>& lp_runs);
    // Two LP components of the run that write their solution files into one
    // folder under one prefix write one file: the run's answer is written
    // into it once more after all of them ended, so a component that ended
    // later (one stopped by the winner's certificate) does not leave its
    // own answer there.
    void keep_answer_file(const std::vector<lp_run>& lp_runs);
    // The end of a run, also when a component threw (`failed`): the control
    // thread joined, a stop timer the run made deleted, one it found given
    // back as `timer_before` unless an interrupt expired it.
    void end_run(events::i_dispatcher* dispatcher, bool own_timer, const events::timer& timer_before, bool failed);

    bool m_refuse_out_of_range = false;
    // The witness of the winner of `type` against the model's clauses, or
    // the rows and objective of an OPB model: the text naming the first
    // clause or row it breaks, empty when it breaks none or there is nothing
    // to check it against.
    std::string check_sat_answer(algorithm_type type);
    // The check against the OPB file's rows; a file the check cannot read is
    // a failure (the solver read it): `dimacs_error`, when set, is why the
    // file was not read as DIMACS either.
    std::string check_pb_answer(const std::string& file, const wit::witness_data& data, algorithm_type type,
                                const char* dimacs_error = nullptr);
    // The cost of a SAT-side component's witness on the run's weighted
    // model (its soft clauses' weights it falsifies), for the run's choice;
    // the model is read once, on the first call.
    answer_cost_fn sat_answer_cost();
    // The CNF or WCNF model file of the run: the one set, else the key's.
    std::string cnf_model_file() const;
    // The model's clauses: the input storage, or the model file read again.
    std::shared_ptr<sat::cnf_storage> read_model_clauses() const;
    std::shared_ptr<sat::cnf_storage> m_checked_clauses;
    std::shared_ptr<pb_rows> m_checked_rows;
    std::string m_witness_failure;
    run_outcome m_last_outcome;
    std::vector<algorithm_type> m_last_contenders;
    std::atomic<bool> m_interrupted{false};
    // A run is working (run_all_solvers); stop() asked it to end; the last
    // run was ended by that request rather than by an interrupt.
    std::atomic<bool> m_run_active{false};
    std::atomic<bool> m_stop_requested{false};
    std::atomic<bool> m_stopped_by_request{false};
    // An LP component's certified answer stopped the others in this run.
    std::atomic<bool> m_ended_by_certificate{false};
    std::shared_ptr<events::timer> m_stop_timer;
    // Guards the component map and the kept answers between a teardown and
    // the getters, which a caller may use on another thread right after its
    // run returned.
    mutable std::mutex m_results_mutex;
    std::map<algorithm_type, kept_result> m_kept_results;
    // Every parameter value as the last init found it, before its keys.
    std::shared_ptr<store::param_store> m_values_before_init;
};

// The printed name of an algorithm type: its log module's name.
const char* get_algorithm_type_name(algorithm_type type);

}  // namespace zb

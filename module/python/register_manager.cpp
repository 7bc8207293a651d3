// The class manager over zb::base_factory, the attributes infin and
// no_index, the log functions and the class formula_encoder; also the
// private entry of the `velmar` command.

#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include <vector>

#include <pybind11/stl.h>
#include <unistd.h>

#include "core/services/global_root.h"
#include "core/services/i_param_manager.h"
#include "model/cnf_storage.h"
#include "model/lp_model.h"
#include "model/lp_solution.h"
#include "model/lp_storage.h"
#include "model/lp_types.h"
#include "model/var_mapping.h"
#include "model/wcnf_storage.h"
#include "model/witness_data.h"
#include "model/witness_interpreter.h"
#include "module/base_factory.h"
#include "module/python/binding_helpers.h"
#include "module/python/bindings.h"
#include "module/command_line.h"
#include "encoder/formula/formula_encoder.h"

namespace zb::py_api {

namespace {

using key_map = std::map<std::string, std::string>;

// While a run goes on without the interpreter lock, Ctrl-C (SIGINT) asks the
// manager to stop through the solvers' own stop path instead of waiting for
// the interpreter, which would see it only after the run. Installed only on
// the main thread, the one Python delivers signals to, and not when Ctrl-C
// is ignored; the previous handler comes back afterwards.
class sigint_guard {
public:
    // `second_ends_process`: the command's run, where a second Ctrl-C ends
    // the process at once (exit code 130). A solver deep in a step that
    // polls nothing (an outside library in a stage that refuses an
    // interrupt) would otherwise keep it running after the first; a
    // program that uses the manager keeps its process.
    explicit sigint_guard(bool second_ends_process = false) {
        s_second_ends_process = second_ends_process;
        zb::base_factory::clear_interrupt();
        py::module_ threading = py::module_::import("threading");
        if (!threading.attr("current_thread")().is(threading.attr("main_thread")())) return;
        // A program that ignores Ctrl-C keeps ignoring it.
        struct sigaction current {};
        if (sigaction(SIGINT, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
        struct sigaction action {};
        action.sa_handler = &on_sigint;
        sigemptyset(&action.sa_mask);
        m_installed = sigaction(SIGINT, &action, &m_previous) == 0;
    }
    ~sigint_guard() {
        if (m_installed) sigaction(SIGINT, &m_previous, nullptr);
    }
    sigint_guard(const sigint_guard&) = delete;
    sigint_guard& operator=(const sigint_guard&) = delete;

private:
    static void on_sigint(int) {
        if (s_second_ends_process && zb::base_factory::is_interrupt_requested()) {
            static constexpr char text[] = "velmar: interrupted again: the process ends without the solvers\n";
            // Only async-signal-safe calls here; the text may not get out.
            [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, sizeof(text) - 1);
            _exit(130);
        }
        zb::base_factory::request_interrupt();
    }

    static inline volatile std::sig_atomic_t s_second_ends_process = 0;

    struct sigaction m_previous {};
    bool m_installed = false;
};

// manager.run(): the interpreter lock is released while the solvers work
// (nothing in a run calls back into Python); a run stopped by Ctrl-C ends
// in KeyboardInterrupt once the solvers have stopped.
int run_manager(zb::base_factory& self) {
    int status = 0;
    {
        sigint_guard guard;
        py::gil_scoped_release unlocked;
        status = self.run_checked();
    }
    // A run that stop() ended on another thread answers with its status.
    if (self.was_interrupted() && !self.was_stopped()) {
        PyErr_SetNone(PyExc_KeyboardInterrupt);
        throw py::error_already_set();
    }
    return status;
}

// The category of the warnings of manager.init: a key that names no
// parameter, so init set nothing for it, or a value the command would refuse
// (set when the module registers).
PyObject* s_parameter_warning = nullptr;

void warn_parameter(const std::string& text) {
    if (PyErr_WarnEx(s_parameter_warning, text.c_str(), 1) != 0) throw py::error_already_set();
}

// manager.init(keys): the manager's init, then one ParameterWarning per key
// of the map and of the configuration file that names no parameter, and one
// per value the command refuses (a value that does not read as its type, one
// outside its range, one a component refuses), with the key and what it
// takes. A refused value is not applied: its parameter keeps the value it had
// before, and the warning says so. The warnings come after init has stored
// what it stores; under "error" the first one raises.
bool init_manager(zb::base_factory& self, const key_map& keys) {
    const bool was_initialised = self.is_initialised();
    self.refuse_out_of_range_at_init(true);
    const bool initialised = self.init(keys);
    self.refuse_out_of_range_at_init(false);
    // A manager initialised before applied none of these keys.
    zb::global_root* root = self.get_root();
    zb::store::i_param_manager* params = root != nullptr ? root->param_manager() : nullptr;
    if (was_initialised || params == nullptr) return initialised;
    for (const zb::store::unknown_key& unknown : params->get_unknown_keys()) {
        // Reserved keys init leaves in the map (a file was set already).
        if (unknown.file.empty() && (unknown.name == "cnf" || unknown.name == "lp")) continue;
        warn_parameter(zb::store::unknown_key_text(*params, unknown) + ": nothing was set for it");
    }
    // Taken back before any warning: one turned into an exception may run
    // Python code that uses the manager.
    const std::vector<std::string> refused = self.withdraw_refused_values();
    const std::vector<std::string> repeated = params->get_repeated_keys();
    for (const std::string& text : repeated) warn_parameter(text);
    for (const std::string& text : refused) warn_parameter(text);
    return initialised;
}

// manager.set_params(keys): the same checks and warnings as init, for a
// manager already initialised.
bool set_manager_params(zb::base_factory& self, const key_map& keys) {
    const std::vector<std::string> refused = self.set_params_checked(keys);
    for (const std::string& text : refused) warn_parameter(text);
    return refused.empty();
}

constexpr const char* c_set_params_doc =
    "set_params(keys) -> bool: sets parameters by key (str to str) on an initialised manager, for the next run.\n\n"
    "A key that names no parameter sets nothing, and a value the command would refuse (one that does not read as "
    "its type, one out of its range, a word the solver does not take) is not applied: the parameter keeps the value "
    "it had before. Each gives a brisel.ParameterWarning that names the key and what it takes, as init() does. "
    "True when every key was applied.";

constexpr const char* c_manager_doc =
    "The solver portfolio: init with parameter keys, a model file or storage, run, the answers, stop.\n\n"
    "Managers on different threads take turns: one process-wide lock is held through each manager's init, run "
    "and stop, so while one manager runs, the others wait, and runs on several threads solve one model at a "
    "time. Within one run, the enabled LP solvers work side by side on one model, and the first answer its "
    "certificate proves stops the others; besides, the worker threads a solver starts inside its own run (for "
    "example \"linh.pmip_threads\") work in parallel. To solve models side by side, use one process for each "
    "(multiprocessing, concurrent.futures.ProcessPoolExecutor).";

constexpr const char* c_stop_doc =
    "Destroys the components and leaves the manager uninitialised (init may run again).\n\n"
    "Called from another thread while run() works, it first asks that run to end as Ctrl-C does: the solvers "
    "stop, and run() returns the status they stopped with (102 for a search stopped with its best point) "
    "instead of raising KeyboardInterrupt. stop() then waits until the run has ended and tears down; the "
    "answers of that run (get_lp_solution, get_witness_data, get_lp_storage) stay readable until the next "
    "init.";

void register_manager_class(py::module_& m) {
    s_parameter_warning = PyErr_NewExceptionWithDoc(
        "velmar.brisel.ParameterWarning",
        "manager.init was given a key (or its configuration file a name) that names no parameter.", PyExc_UserWarning,
        nullptr);
    if (s_parameter_warning == nullptr) throw py::error_already_set();
    m.add_object("ParameterWarning", py::handle(s_parameter_warning));

    // The application's operations are called through its interface, so the
    // manager's own overrides are the ones that run.
    py::class_<zb::base_factory>(m, "manager", c_manager_doc)
        .def(py::init<>())
        .def("init", &init_manager)
        .def("set_params", &set_manager_params, py::arg("keys"), c_set_params_doc)
        .def("set_params_from_json", &zb::base_factory::set_params_from_json)
        .def("save_config_file", &zb::base_factory::save_config_file, py::arg("config_file_name"),
             py::arg("show_param_help") = false)
        .def("set_cnf_file", [](zb::base_factory& self,
                                const std::string& name) { static_cast<i_application&>(self).set_cnf_file(name); })
        .def("set_lp_file", [](zb::base_factory& self,
                               const std::string& name) { static_cast<i_application&>(self).set_lp_file(name); })
        .def("get_input_cnf_storage",
             [](const zb::base_factory& self) {
                 return static_cast<const i_application&>(self).get_input_cnf_storage();
             })
        .def("set_input_cnf_storage",
             [](zb::base_factory& self, const std::shared_ptr<zb::sat::cnf_storage>& storage) {
                 static_cast<i_application&>(self).set_input_cnf_storage(storage);
             })
        .def(
            "get_input_lp_storage",
            [](const zb::base_factory& self) { return static_cast<const i_application&>(self).get_input_lp_storage(); })
        .def("set_input_lp_storage",
             [](zb::base_factory& self, const std::shared_ptr<zb::lp::lp_storage>& storage) {
                 static_cast<i_application&>(self).set_input_lp_storage(storage);
             })
        .def("get_lp_storage", &zb::base_factory::get_lp_storage)
        .def("get_lp_solution", &zb::base_factory::get_lp_solution)
        // A copy of what the component of `type` recorded of its last solve
        // (status, gap, bound, what ended it); None without its model.
        .def("get_lp_solution_info",
             [](const zb::base_factory& self, zb::algorithm_type type) -> py::object {
                 const auto& algorithms = self.get_algorithms();
                 const auto it = algorithms.find(type);
                 if (it == algorithms.end() || !it->second) return py::none();
                 const std::shared_ptr<zb::lp::lp_model> model = it->second->get_lp_model();
                 if (!model) return py::none();
                 return py::cast(zb::lp::lp_solution_info(model->get_solution_info()));
             })
        .def("run", &run_manager)
        .def("get_witness_data", &zb::base_factory::get_witness_data)
        // The component whose outcome the last run returned; None when no
        // component reported one.
        .def("get_last_algorithm",
             [](const zb::base_factory& self) -> py::object {
                 const zb::run_outcome outcome = self.get_last_outcome();
                 if (outcome.status == zb::result_status::unknown) return py::none();
                 return py::cast(outcome.type);
             })
        .def(
            "get_last_outcome",
            [](const zb::base_factory& self) {
                const zb::run_outcome outcome = self.get_last_outcome();
                py::dict answer;
                answer["status"] = py::cast(outcome.status);
                answer["algorithm"] =
                    outcome.status == zb::result_status::unknown ? py::none() : py::cast(outcome.type);
                answer["relaxation"] = outcome.relaxation;
                answer["bound"] = outcome.bound ? py::cast(*outcome.bound) : py::none();
                return answer;
            },
            "get_last_outcome() -> dict: the last run's one answer, as the command prints it: 'status' "
            "(result_status), 'algorithm' (the solver that gave it, None when none reported one), 'relaxation' "
            "(True for an answer of the LP relaxation of a model with integer or semi-continuous columns) and "
            "'bound' (the best bound on the objective any LP solver proved, None when none proved one).")
        .def("get_witness_interpreter", &zb::base_factory::get_witness_interpreter)
        .def("set_witness_interpreter", &zb::base_factory::set_witness_interpreter)
        .def("get_formula_encoder", &zb::base_factory::get_formula_encoder)
        .def("create_formula_encoder", &zb::base_factory::create_formula_encoder)
        .def("use_witness_interpreter", &zb::base_factory::use_witness_interpreter)
        // While a run of this manager works on another thread, stop asks it to
        // end and waits for it without the interpreter lock, which that
        // run's return needs.
        .def(
            "stop",
            [](zb::base_factory& self) {
                py::gil_scoped_release unlocked;
                static_cast<i_application&>(self).stop();
            },
            c_stop_doc);
}

void register_log_functions(py::module_& m) {
    m.attr("infin") = zb::lp::c_infinity;
    m.attr("no_index") = py::int_(zb::c_no_index);
    m.def("log", &zb::base_factory::log);
    m.def("logl", &zb::base_factory::logl);
    m.def("log_encoder", &zb::base_factory::log_py_encoder);
}

void register_formula_encoder(py::module_& m) {
    using zb::enc::formula_encoder;
    py::class_<formula_encoder, std::shared_ptr<formula_encoder>>(m, "formula_encoder")
        .def(py::init<>())
        .def("init_encoder", &formula_encoder::init_encoder)
        .def("set_force_wcnf_mode", &formula_encoder::set_force_wcnf_mode)
        .def("get_model_name", &formula_encoder::get_model_name)
        .def("get_cnf_storage", &formula_encoder::get_cnf_storage)
        .def("set_witness",
             [](formula_encoder& self, const std::vector<int>& witness) { self.set_witness(to_zb_vector(witness)); })
        .def("set_another_witness",
             [](formula_encoder& self, const std::vector<int>& witness) {
                 self.set_another_witness(to_zb_vector(witness));
             })
        // A refused block raises ValueError with the log's text: constraints
        // on it could only fail later, far from the cause.
        .def("create_variables",
             [](formula_encoder& self, const std::string& name, const std::vector<int>& shape) {
                 const std::string refusal = self.create_variables(name, to_zb_vector(shape));
                 if (!refusal.empty()) throw py::value_error(refusal);
             })
        .def("get_business_var_count", &formula_encoder::get_business_var_count)
        .def("append_hard_constraint_str_to_file", &formula_encoder::append_hard_constraint_str_to_file)
        .def("append_soft_constraint_str_to_file", &formula_encoder::append_soft_constraint_str_to_file)
        .def("add_to_file_constraint", &formula_encoder::add_to_file_constraint)
        .def("add_constraint", &formula_encoder::add_constraint)
        .def("add_target", &formula_encoder::add_target)
        .def("add_soft_constraint", &formula_encoder::add_soft_constraint)
        .def("generate_cnf", &formula_encoder::generate_cnf)
        .def("check_another_witness", &formula_encoder::check_another_witness)
        .def("run_print", &formula_encoder::run_print)
        .def("reset", &formula_encoder::reset)
        .def("save_metrics_json", &formula_encoder::save_metrics_json)
        .def("save_metrics_csv", &formula_encoder::save_metrics_csv)
        .def("get_var_mapping", &formula_encoder::get_var_mapping);
}

// The command's texts may carry bytes of its arguments or of a model file
// that are not UTF-8; they reach Python with those bytes replaced (U+FFFD)
// instead of failing the conversion.
py::str readable_text(const std::string& text) {
    PyObject* decoded = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "replace");
    if (decoded == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(decoded);
}

py::list readable_texts(const std::vector<std::string>& texts) {
    py::list list;
    for (const std::string& text : texts) list.append(readable_text(text));
    return list;
}

// The `velmar` command's run: (exit code, answer lines for standard output,
// detail lines for standard error, one-line reason). Ctrl-C stops the run
// and gives exit code 130 instead of KeyboardInterrupt.
void register_command_entry(py::module_& m) {
    m.def("_run_command_line", [](const std::vector<std::string>& args, bool all_values) {
        zb::cli::command_options options;
        options.all_values = all_values;
        zb::cli::command_report report;
        {
            sigint_guard guard(true);
            py::gil_scoped_release unlocked;
            report = zb::cli::run_command(args, options);
        }
        // The log's console lines go through C stdio; they come out before
        // what Python prints.
        std::fflush(stdout);
        std::fflush(stderr);
        const auto answer = [](const zb::cli::command_report& r) {
            return py::make_tuple(r.exit_code, readable_texts(r.lines), readable_texts(r.details),
                                  readable_text(r.reason));
        };
        try {
            return answer(report);
        } catch (const py::error_already_set& error) {
            if (!error.matches(PyExc_MemoryError)) throw;
        } catch (const std::bad_alloc&) {}
        // The answer's lines (the values of a huge model) do not fit as
        // Python strings: they are let go, and the run ends as out of memory.
        report = zb::cli::out_of_memory_report();
        return answer(report);
    });
}

}  // namespace

void register_manager(py::module_& m) {
    register_manager_class(m);
    register_log_functions(m);
    register_formula_encoder(m);
    register_command_entry(m);
}

}  // namespace zb::py_api

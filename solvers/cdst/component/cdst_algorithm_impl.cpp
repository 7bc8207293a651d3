/*
 * Drives one solver run from input to witness. The solver made by init_memory must exist before
 * app_main, which wraps run and turns an allocation failure into the error status. The run takes
 * its formula from a storage already in memory or parses the DIMACS file, connects the optional
 * propagator, feeds the literals and then either checks a given solution or searches. The reader
 * is shared with the solver, so settings made on it here govern the parse. The witness object
 * comes from the solver and is also kept in the base class's field for the caller.
 */
#include "solvers/cdst/component/cdst_algorithm_impl.h"

#include <algorithm>
#include <new>

#include "core/store/core_params.h"
#include "core/store/param_table.h"
#include "core/services/global_root.h"
#include "formats/cnf_parser.h"
#include "model/cnf_storage.h"
#include "model/witness_data.h"
#include "core/services/log.h"
#include "solvers/cdst/facade/cd_solver.h"
#include "solvers/cdst/param/cdst_param.h"
#include "solvers/cdst/pb/propagator_one.h"

namespace cdst {

namespace {

// The status number that the error messages quote.
constexpr int error_code = static_cast<int>(zb::result_status::error);

// With no root or file system, every path counts as unreadable, so a named input file is refused,
// while a storage in memory can still be solved.
bool readable(const std::string& path) {
    zb::global_root* root = zb::global_root::s_instance;
    if (root == nullptr || root->file_system() == nullptr) return false;
    return root->file_system()->access_to_file_or_dir(path, zb::fs::access_mode::readable);
}

}  // namespace

cdst_algorithm_impl::cdst_algorithm_impl() : zb::algorithm_general(get_name()) {}

cdst_algorithm_impl::~cdst_algorithm_impl() { solver.reset(); }

std::string cdst_algorithm_impl::get_copyright() const {
    return "Copyright (c) the velmar developers. CDST CDCL SAT solver.";
}

bool cdst_algorithm_impl::init_memory() {
    if (!zb::algorithm_general::init_memory()) return false;
    if (solver) ZB_LOG_AS(cdst, notice, "init_memory", "Previous <cd_solver> will be destroyed.");
    // This reference is dropped before the new solver is allocated, so the component itself does
    // not hold two at once.
    solver.reset();
    try {
        solver = std::make_shared<cd_solver>();
    } catch (const std::bad_alloc&) {
        // An exception leaves the pointer empty, and the test below reports the failure.
        solver.reset();
    }
    if (!solver) {
        ZB_LOG_AS(cdst, error, "init_memory", "Memory allocation error for cd_solver!");
        return false;
    }
    solver->solver_name = m_name + "_algorithm";
    // This is the reader that parse_input configures and from which run later takes the storage.
    solver->input = m_cnf_reader;
    return true;
}

bool cdst_algorithm_impl::init() {
    input_strictness = 1;
    // A missing solver is no failure at this point, since run tests for it and returns the error
    // status.
    if (solver) solver->init();
    m_running.exchange(true);
    return true;
}

void cdst_algorithm_impl::destroy() {
    solver.reset();
    m_running.exchange(false);
}

bool cdst_algorithm_impl::parse_input() {
    // Only the reader and the file name are tested here; the solver is used without a test, so the
    // caller must have made sure it exists, as run does.
    if (!m_cnf_reader || m_cnf_file_name.empty()) {
        ZB_LOG_AS(cdst, error, "parse_input", "Input CNF file is empty.");
        return false;
    }
    solver->section("parsing input");
    // Strictness and file name have to be set before read_dimacs, which starts the parse.
    m_cnf_reader->strictness = input_strictness;
    m_cnf_reader->cnf_file = m_cnf_file_name;
    if (!solver->read_dimacs()) {
        ZB_LOG_AS(cdst, error, "parse_input", "Reading DIMACS file failed: <%s>", m_cnf_file_name);
        return false;
    }
    m_cnf_reader->check_input_data_format(zb::sat::input_sat_format::cnf, m_name);
    // Reading the file without error is not enough, as the reader's final check decides the
    // result.
    return m_cnf_reader->final_check();
}

// Every literal of the storage goes to the solver. The reservations come
// from the storage's counts, capped by what its literal list can back, so a
// header claiming a huge formula does not reserve memory for it.
bool cdst_algorithm_impl::feed(zb::sat::cnf_storage& storage) {
    const zb::zb_vector<int>& lits = storage.get_input_lits();
    // A literal beyond the variable limit is refused before any table is
    // reserved for it.
    for (const int lit : lits) {
        if (lit != 0 && !variable_in_range(lit)) {
            // The smallest int has no absolute value that fits an int, so it gets its own message
            // instead of one about the limit. It is written as a difference because 2147483648 is
            // not an int constant.
            if (lit == -2147483647 - 1) {
                ZB_LOG_AS(cdst, error, "app_main", "Input CNF storage holds an invalid literal: %d", lit);
            } else {
                ZB_LOG_AS(cdst, error, "app_main", "Variable of literal <%d> is too large (limit %d)", lit,
                          c_max_variable);
            }
            return false;
        }
    }
    // A list that ends inside a clause holds no formula: the solver would
    // stop at the open clause with no answer.
    if (!lits.empty() && lits.back() != 0) {
        ZB_LOG_AS(cdst, error, "app_main", "Input CNF storage ends inside a clause: the last clause has no closing 0");
        return false;
    }
    // If the header claims 1000000 variables, the largest one received is 5 and the list has 12
    // entries, backed is 12 and so is the reservation.
    const std::uint64_t backed = std::max<std::uint64_t>(storage.get_received_variable_max_value(), lits.size());
    const std::uint64_t vars =
        std::min<std::uint64_t>({storage.get_variable_count(), backed, static_cast<std::uint64_t>(c_max_variable)});
    solver->reserve_vars(static_cast<int>(vars));
    // Each clause takes at least its closing 0, so the list length bounds the number of clauses it
    // can hold.
    solver->reserve_clauses(std::min<std::uint64_t>(storage.get_clause_count(), lits.size()));
    // The zeros are passed on too, as they close the clauses. All refusals come before this loop,
    // so a refused storage adds nothing to the solver.
    for (const int lit : lits) solver->add(lit);
    return true;
}

int cdst_algorithm_impl::app_main() {
    m_result_status = zb::result_status::unknown;
    // Only allocation failures are caught here; other exceptions pass through to the caller with
    // the status still unknown.
    try {
        m_result_status = run();
    } catch (const std::bad_alloc&) {
        ZB_LOG_AS(cdst, error, "app_main", "Memory allocation error while solving. (%d)", error_code);
        m_result_status = zb::result_status::error;
    }
    return static_cast<int>(m_result_status);
}

// Serves the path where a solution file was confirmed and no search ran, so the witness is filled
// from the external solution values. It expects read_solution to have returned sat.
void cdst_algorithm_impl::fill_witness_from_solution() {
    const std::shared_ptr<zb::wit::witness_data>& w = solver->get_witness();
    const External& ext = *solver->get_external();
    // Old contents are cleared first, since the object belongs to the solver and the fields below
    // are set afresh.
    w->reset_data();
    w->log_output = cdst_param::get_bool(param_id::witness_output);
    w->file_output = cdst_param::get_bool(param_id::witness_in_file);
    w->binary_format = cdst_param::get_bool(param_id::witness_binary_format);
    w->variable_count = static_cast<std::uint64_t>(ext.max_external_var);
    w->res_status = zb::result_status::sat;
    w->algorithm_name = "cdst";
    w->input_file_name = m_cnf_file_name;
    // Variables are added in ascending order from 1, and one is entered as negative only if its
    // solution value is below zero.
    for (int v = 1; v <= ext.max_external_var; ++v) w->add_witness_item(ext.get_solution_value(static_cast<std::size_t>(v)) < 0 ? -v : v);
    m_witness_data = w;
    if (w->variable_count > 0 && (w->log_output || w->file_output)) {
        w->print([](const char* line) { ZB_LOG_AS(cdst, info, "operator()", "%s", line); });
    }
}

// Order matters throughout: input is validated before the propagator is built, clauses are fed
// before phases are set, and the storage is cleared only after its last literal has been read.
// Each failed step returns the error status, and nothing after it runs.
zb::result_status cdst_algorithm_impl::run() {
    using zb::result_status;
    if (!solver || !m_cnf_reader) return result_status::error;
    std::shared_ptr<zb::sat::cnf_storage> storage;
    bool read = false;
    if (m_cnf_storage) {
        // A storage without clauses is the empty formula, not a missing one.
        m_cnf_file_name = m_cnf_storage->get_model_name();
        m_cnf_reader->storage = m_cnf_storage;
        read = true;
        storage = m_cnf_storage;
    } else {
        // An empty name passes this test and is refused in parse_input, which logs its own
        // message.
        if (!m_cnf_file_name.empty() && !readable(m_cnf_file_name)) {
            ZB_LOG_AS(cdst, error, "app_main", "DIMACS input file <%s> does not exist. (%d)", m_cnf_file_name, error_code);
            return result_status::error;
        }
        read = parse_input();
        storage = m_cnf_reader->storage;
    }
    // This test comes before the one on read, so a parse that fails without leaving a storage is
    // reported as an empty storage.
    if (!storage) {
        ZB_LOG_AS(cdst, error, "app_main", "CNF storage is empty. (%d)", error_code);
        return result_status::error;
    }
    if (!read) {
        ZB_LOG_AS(cdst, error, "app_main", "Failed to parse input CNF file <%s>. (%d)", m_cnf_file_name, error_code);
        return result_status::error;
    }
    const std::string solution_file = zb::store::read_string(zb::core_param::rows(), zb::core_param::input_solut_file);
    // Readability is tested early, so a wrong path is refused before clauses are built.
    if (!solution_file.empty() && !readable(solution_file)) {
        ZB_LOG_AS(cdst, error, "app_main", "Solution file <%s> does not exist.", solution_file);
        return result_status::error;
    }
    const bool check = cdst_param::get_bool(param_id::check_internal);
    const bool quiet = cdst_param::get_bool(param_id::quiet_mode);
    if (cdst_param::get_int(param_id::verbose_level) > 0 && !quiet) solver->section("proof tracing");
    const bool use = cdst_param::get_bool(param_id::extern_propagator_use);
    const bool lazy = cdst_param::get_bool(param_id::propagat_lazy);
    const int frequency = cdst_param::get_int(param_id::propagat_freq);
    // Dropping the propagator of an earlier run keeps its false row out of this formula when the
    // option is now off.
    pb_propagator.reset();
    if (use) {
        pb_propagator = std::make_shared<propagator_one>();
        const std::shared_ptr<zb::sat::propagator_data> data = storage->get_propagator_data();
        // Propagator data without a single row counts as none.
        if (data && data->get_linear_expression_count() != 0) {
            if (!pb_propagator->init(*data, true, lazy, frequency)) {
                ZB_LOG_AS(cdst, warning, "app_main", "Failed to initialize external propagator");
                return result_status::error;
            }
            solver->connect_external_propagator(pb_propagator);
            // The solver receives the shared pointer, while the propagator gets a raw one that is
            // valid only as long as this solver object lives.
            pb_propagator->connect_solver(solver.get());
        }
    }
    solver->section("creating clauses");
    if (!feed(*storage)) return result_status::error;
    // A row no assignment satisfies joins the formula as its empty clause.
    if (pb_propagator && pb_propagator->has_false_row()) solver->add(0);
    if (cdst_param::get_bool(param_id::prefatory_use) && storage->get_prefatory_size() != 0) {
        for (const int lit : storage->get_prefatory_set()) solver->do_phase(lit);
        ZB_LOG_AS(cdst, info, "app_main", "Prefatory values (count = %zd) were added to solver (as phases).",
                 static_cast<std::size_t>(storage->get_prefatory_size()));
    }
    // The count is taken before the clauses may be cleared, because the log line and
    // cover_variables need it after the search.
    const std::uint64_t variable_count = storage->get_variable_count();
    if (storage->is_cleaning_clauses()) storage->clear_clauses();
    // Both conditions are needed: with the internal check off, a solution file only had to be
    // readable and the normal search runs.
    if (!solution_file.empty() && check) {
        solver->section("parsing solution");
        const auto checked = static_cast<result_status>(solver->read_solution(solution_file));
        if (checked == result_status::error) {
            ZB_LOG_AS(cdst, error, "app_main", "Reading solution error.");
            return result_status::error;
        }
        solver->section("exit");
        // A solution that fails the check proves nothing about the formula:
        // it is an input error, never an unsatisfiable answer. A confirmed
        // one is reported with its values as the witness.
        if (checked != result_status::sat) return result_status::error;
        fill_witness_from_solution();
        return result_status::sat;
    }
    ZB_LOG_AS(cdst, info, "app_main", "%s Solver search time limit = %.1f (sec)", "CDST", solver->get_search_time_limit());
    solver->section("solving");
    const auto result = static_cast<result_status>(solver->solve());
    solver->statistics();
    solver->resources();
    solver->section("result");
    // The witness is taken over whatever the result is, so callers must go by the returned status
    // before they read values from it.
    m_witness_data = solver->get_witness();
    ZB_LOG_AS(cdst, info, "app_main", "Number of variables = %d", static_cast<int>(variable_count));
    if (result == result_status::sat) solver->print_witness(result_status::sat);
    // The solver holds the variables the clauses use; the answer covers
    // those the formula declares (within the variable limit).
    if (result == result_status::sat && m_witness_data &&
        variable_count <= static_cast<std::uint64_t>(c_max_variable)) {
        m_witness_data->cover_variables(variable_count);
    }
    return result;
}

}  // namespace cdst

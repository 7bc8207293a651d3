/*
 * Loads a CNF formula into a CDCL solver, runs one solve on it and publishes the status and the
 * witness. The calls build on each other: init_memory creates the solver and binds it to the
 * reader, init configures it, and app_main takes either a storage that was handed over or the one
 * parse_input produces, then copies it in through add_clauses_to_solver. The solver is shared
 * state, so init, the loading step and app_main each check that it exists before using it. A
 * failure while loading ends in the error status before solving starts.
 */
#include "solvers/glcs/glcs_algorithm_impl.h"

#include <climits>
#include <cstdlib>
#include <new>

#include "core/base/time.h"
#include "core/events/timer.h"
#include "core/services/log.h"
#include "formats/cnf_parser.h"
#include "model/cnf_storage.h"
#include "model/sat_limits.h"
#include "model/witness_data.h"
#include "solvers/glcs/glcs_param.h"
#include "solvers/glcs/gs_solver.h"

namespace glcs {

namespace {

// The largest variable accepted: the solver sizes its tables from the
// largest variable named.
constexpr auto max_variables = static_cast<zb::u64>(zb::sat::c_max_variable);

}  // namespace

glcs_algorithm_impl::glcs_algorithm_impl() : zb::algorithm_general(get_name()) {}

glcs_algorithm_impl::~glcs_algorithm_impl() { m_solver.reset(); }

std::string glcs_algorithm_impl::get_copyright() const {
    return "Copyright (c) the velmar developers. GLCS CDCL SAT solver.";
}

bool glcs_algorithm_impl::init_memory() {
    if (!zb::algorithm_general::init_memory()) return false;
    if (m_solver) ZB_LOG_AS(glcs, notice, "init_memory", "Previous <gs_solver> will be destroyed.");
    const std::string solver_name = m_name + "_algorithm";
    // Releasing the old solver before building the new one lets its memory go first, unless a
    // caller still holds a copy of the pointer from get_solver.
    m_solver.reset();
    try {
        m_solver = std::make_shared<gs_solver>(solver_name);
    } catch (const std::bad_alloc&) {
        // Running out of memory becomes an empty pointer, which the check below turns into a
        // logged false. Other exceptions from the constructor pass through to the caller.
        m_solver.reset();
    }
    if (!m_solver) {
        ZB_LOG_AS(glcs, error, "init_memory", "Memory allocation error for gs_solver!");
        return false;
    }
    // The binding has to follow the base call at the top, which supplies the reader. A solver
    // bound to an earlier reader would not see the storage that app_main takes from this one.
    m_solver->set_cnf_reader(m_cnf_reader);
    return true;
}

bool glcs_algorithm_impl::init() {
    if (!m_solver) {
        ZB_LOG_AS(glcs, error, "init", "gs_solver is not initialized");
        return false;
    }
    // The base class is initialised even when the solver's own init fails. The returned value is
    // the solver's result alone.
    const bool result = m_solver->init();
    zb::algorithm_general::init();
    return result;
}

void glcs_algorithm_impl::destroy() {
    m_solver.reset();
    zb::algorithm_general::destroy();
}

bool glcs_algorithm_impl::parse_input() {
    if (!m_cnf_reader || m_cnf_file_name.empty()) {
        ZB_LOG_AS(glcs, error, "parse_input", "CNF file name is empty");
        return false;
    }
    m_cnf_reader->cnf_file = m_cnf_file_name;
    ZB_LOG_AS(glcs, notice, "parse_input",
                    "----- ------------------------------ [SECTION = parsing] -------------------------------------------");
    const std::uint64_t start = zb::get_system_time();
    bool parsed = false;
    // The option is read at call time, so it can still be changed after init. The shared reader
    // works without a solver, while the other branch counts a missing solver as a failed parse. In
    // both cases app_main picks the formula up from the reader's storage.
    if (glcs_param::get_bool(glcs_param::univ_cnf_parser_use)) {
        parsed = m_cnf_reader->parse_cnf_data();
    } else {
        parsed = m_solver && m_solver->parse_dimacs();
    }
    const std::uint64_t end = zb::get_system_time();
    ZB_LOG_AS(glcs, info, "parse_input", "Parsing is finished. Parsing duration = %s",
                    zb::events::duration_text(end - start));
    if (parsed) {
        m_cnf_reader->check_input_data_format(zb::sat::input_sat_format::cnf, m_name);
        // A parse that succeeded can still be rejected here, and the caller then sees the same
        // false as for an unreadable file.
        return m_cnf_reader->final_check();
    }
    ZB_LOG_AS(glcs, error, "parse_input", "Parsing DIMACS file failed: <%s>", m_cnf_file_name);
    return false;
}

bool glcs_algorithm_impl::add_clauses_to_solver(std::shared_ptr<zb::sat::cnf_storage>& storage) {
    if (!storage) {
        ZB_LOG_AS(glcs, error, "add_clauses_to_solver", "CNF storage is missing!");
        return false;
    }
    if (!m_solver) {
        ZB_LOG_AS(glcs, error, "add_clauses_to_solver", "gs_solver is missing!");
        return false;
    }
    gs_solver& solver = *m_solver;
    const zb::zb_vector<int>& lits = storage->get_input_lits();
    // The declared count comes from outside (a header, a caller): only the
    // variables the clauses use are worth room, so a larger count is bounded
    // by them rather than reserved.
    const zb::u64 used_vars = storage->get_received_variable_max_value();
    zb::u64 declared_vars = storage->get_variable_count();
    if (declared_vars > used_vars) {
        ZB_LOG_AS(glcs, warning, "add_clauses_to_solver",
                  "Input CNF storage declares %zd variables but its clauses use %zd: the solver takes %zd.",
                  static_cast<std::size_t>(declared_vars), static_cast<std::size_t>(used_vars),
                  static_cast<std::size_t>(used_vars));
        declared_vars = used_vars;
    }
    // After the clamp this equals used_vars. With 40 declared and 50 used, room is reserved for
    // 50, the loop below creates 40, and the remaining 10 appear when a literal first needs them.
    // With 1000 declared and 50 used, all 50 are created up front.
    const zb::u64 needed_vars = std::max(declared_vars, used_vars);
    if (needed_vars > max_variables) {
        ZB_LOG_AS(glcs, error, "add_clauses_to_solver", "Variable of literal <%zd> is too large (limit %d)",
                  static_cast<std::size_t>(needed_vars), zb::sat::c_max_variable);
        return false;
    }
    try {
        // The declared clause count comes from outside: the literal list
        // bounds the room worth reserving.
        solver.reserve_vars(static_cast<unsigned long>(needed_vars));
        solver.reserve_clauses(static_cast<unsigned long>(std::min<zb::u64>(storage->get_clause_count(),
                                                                                  lits.size())));
        for (zb::u64 i = 0; i < declared_vars; ++i) solver.newVar(true, true);

        zb::zb_vector<Lit> clause;
        // The literals form one flat list in which 0 ends a clause. The list 1 -3 0 2 0 gives two
        // clauses, the first over indices 0 and 2 with the second literal negated, the other over
        // index 1.
        for (const int v : lits) {
            if (v == 0) {
                if (clause.empty()) {
                    ZB_LOG_AS(glcs, warning, "add_clauses_to_solver", "Input CNF storage contents two zeros!");
                    // An explicit empty clause cannot be satisfied.
                    solver.addEmptyClause();
                    continue;
                }
                solver.addClause_g(clause);
                clause.clear();
                continue;
            }
            // INT_MIN is tested first because its absolute value does not fit in an int, so
            // std::abs must not see it.
            if (v == INT_MIN || static_cast<zb::u64>(std::abs(v)) > max_variables) {
                ZB_LOG_AS(glcs, error, "add_clauses_to_solver", "Input CNF storage holds an invalid literal: %d", v);
                return false;
            }
            const int index = std::abs(v) - 1;
            // A literal beyond the declared count brings the variables it needs.
            while (solver.nVars() <= index) solver.newVar(true, true);
            clause.push_back(mkLit(index, v < 0));
        }
    } catch (const std::bad_alloc&) {
        ZB_LOG_AS(glcs, error, "add_clauses_to_solver", "Memory allocation error while loading the CNF storage.");
        return false;
    }
    if (storage->is_cleaning_clauses()) storage->clear_clauses();
    return true;
}

int glcs_algorithm_impl::app_main() {
    zb::algorithm_general::app_main();
    if (!m_solver) {
        ZB_LOG_AS(glcs, error, "app_main", "gs_solver is missing!");
        m_result_status = zb::result_status::error;
        return static_cast<int>(m_result_status);
    }
    std::shared_ptr<zb::sat::cnf_storage> storage = m_cnf_storage;
    bool usable = false;
    if (!storage) {
        usable = parse_input();
        // The storage is fetched even after a failed parse, so that a missing storage and a
        // formula that could not be parsed are reported separately.
        storage = m_cnf_reader ? m_cnf_reader->storage : nullptr;
    } else {
        // A storage given by the caller is a formula, one without clauses
        // (the empty formula, satisfiable) included; its counts need not be set.
        m_cnf_file_name = storage->get_model_name();
        if (m_cnf_reader) m_cnf_reader->storage = storage;
        usable = true;
    }
    if (!storage) {
        ZB_LOG_AS(glcs, error, "app_main", "CNF storage is empty. (%d)", 101);
        m_result_status = zb::result_status::error;
        return static_cast<int>(m_result_status);
    }
    if (!usable) {
        ZB_LOG_AS(glcs, error, "app_main", "Failed to parse input CNF file <%s>. (%d)", m_cnf_file_name, 101);
        m_result_status = zb::result_status::error;
        return static_cast<int>(m_result_status);
    }
    if (!add_clauses_to_solver(storage)) {
        m_result_status = zb::result_status::error;
        return static_cast<int>(m_result_status);
    }

    // Budgets and assumptions left over from earlier use would change the meaning of the answer:
    // with assumptions set, an unsatisfiable result would hold only under them, not for the
    // formula itself.
    m_solver->budgetOff();
    m_solver->get_assumptions().clear();
    m_result_status = m_solver->solve_(true, false);

    ZB_LOG_AS(glcs, notice, "app_main",
                    "----- ------------------------------ [SECTION = result] --------------------------------------------");
    ZB_LOG_AS(glcs, info, "app_main", "%s solving total time = %.3f (sec)", m_name, m_solver->get_last_solve_time());
    m_witness_data = m_solver->get_witness();
    m_solver->printStats();
    if (m_result_status == zb::result_status::sat) m_solver->print_model(zb::result_status::sat);
    // The solver holds the variables the clauses use; the answer covers
    // those the formula declares (within the variable limit).
    if (m_result_status == zb::result_status::sat && m_witness_data && storage->get_variable_count() <= max_variables) {
        // If the formula declares 10 variables and its clauses use 7, the solver knows 7 and the
        // record is widened to 10.
        m_witness_data->cover_variables(storage->get_variable_count());
    }
    return static_cast<int>(m_result_status);
}

}  // namespace glcs

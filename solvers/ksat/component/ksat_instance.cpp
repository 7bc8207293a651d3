/*
 * Runs one solver from thread start to final status and afterwards turns its values into witness
 * data. application_start launches thread_body, which calls run_application and converts
 * exceptions into an error status. run_application opens the proof, lets init_input feed in the
 * literals of the shared storage, searches and reports. Parser, signal and load share have to be
 * set before the start, because the new thread reads those members without a lock. Instances agree
 * on releasing the clauses through the mutex and counter of the load share.
 */
#include "solvers/ksat/component/ksat_instance.h"

#include <algorithm>
#include <exception>
#include <new>
#include <system_error>

#include "core/base/system_info.h"
#include "core/base/time.h"
#include "core/events/timer.h"
#include "core/services/algorithm_types.h"
#include "core/services/global_root.h"
#include "core/services/log.h"
#include "formats/cnf_parser.h"
#include "model/cnf_storage.h"
#include "model/witness_data.h"

namespace kis {

namespace {

void flush_log() {
    zb::global_root* root = zb::global_root::s_instance;
    if (root != nullptr && root->log_manager() != nullptr) root->log_manager()->flush_log_file();
}

bool global_bool(param_id p) { return ksat_param::get_bool(p); }

void print_section(const char* name, std::uint32_t id) {
    ZB_LOG_AS(ksat, notice, "print_section",
              "------------------------------ %-22s ------------------------------ [id = %d]",
              zb::ssb("[section = %s]", name).c_str(), id);
}

}  // namespace

ksat_instance::ksat_instance(std::uint32_t id, std::uint8_t mode, std::vector<user_param> params, std::uint64_t run)
    : m_solver(std::make_unique<ksat_solver>()) {
    m_solver->id = id;
    m_solver->configuration_mode = mode;
    m_solver->user_params = std::move(params);
    // Distinct names across runs and instances of one run.
    m_thread_name = zb::ssb("ksat_solving_thread_%zu_%u", static_cast<std::size_t>(run), id).c_str();
}

ksat_instance::~ksat_instance() {
    // The flag goes first to ask a running search to stop. The join has to follow, because
    // destroying a joinable std::thread terminates the process.
    abort();
    wait_for_result();
}

bool ksat_instance::application_start() {
    if (m_started) return false;  // an instance runs once
    m_started = true;
    try {
        m_thread = std::thread([this] { thread_body(); });
    } catch (const std::system_error&) {
        ZB_LOG_AS(ksat, warning, "application_start", "Unable to create thread <%s>", m_thread_name.c_str());
        // No thread exists that could set a status, so it is set here; otherwise a portfolio
        // waiting on the signal would not learn that this instance has ended.
        finish(static_cast<std::uint8_t>(zb::result_status::error));
        return false;
    }
    return true;
}

std::uint8_t ksat_instance::wait_for_result() {
    // joinable() is false before a start and after an earlier join, so repeated calls just return
    // the status.
    if (m_thread.joinable()) m_thread.join();
    return status();
}

void ksat_instance::finish(std::uint8_t value) {
    // The value is stored before the signal is raised, so a waiter woken by it finds the status
    // already in place.
    m_solver->status.exchange(value);
    if (m_signal) m_signal->raise();
}

void ksat_instance::thread_body() {
    zb::user_and_system_info info;
    const std::uint64_t tid = info.get_cur_thread_id();
    const std::uint32_t id = m_solver->id;
    ZB_LOG_AS(ksat, notice, "operator()", "Solving thread is started. [tid = %zu] \t[solver id = %d]",
              static_cast<std::size_t>(tid), id);
    bool ok = false;
    // An exception leaving a thread's function would terminate the process, so standard exceptions
    // become a failed run here. The handler for std::bad_alloc has to stand before the one for its
    // base std::exception, or the out-of-memory flag would never be set.
    try {
        ok = run_application();
    } catch (const std::bad_alloc&) {
        ZB_LOG_AS(ksat, error, "operator()", "Solving stopped: out of memory [solver id = %d]", id);
        m_out_of_memory.store(true);
        ok = false;
    } catch (const std::exception& e) {
        ZB_LOG_AS(ksat, error, "operator()", "Solving stopped by an exception: %s [solver id = %d]", e.what(), id);
        ok = false;
    }
    if (ok) {
        ZB_LOG_AS(ksat, notice, "operator()",
                  "Solving thread is finished successfully. [tid = %zu] \t[solver id = %d]. Result = %d (%s)",
                  static_cast<std::size_t>(tid), id, status(), zb::get_result_status_name(status()));
    } else {
        ZB_LOG_AS(ksat, error, "operator()", "Solving failed. [tid = %zu] \t[solver id = %d]",
                  static_cast<std::size_t>(tid), id);
        // Where run_application returns false it has already set the error status. A status of 0
        // remains when an exception cut the run short, and only then is it set here, so the signal
        // is not raised twice.
        if (status() == 0) finish(static_cast<std::uint8_t>(zb::result_status::error));
    }
    flush_log();
}

bool ksat_instance::run_application() {
    ksat_solver& s = *m_solver;
    const std::uint64_t run_start = zb::get_system_time();
    m_witness = std::make_shared<zb::wit::witness_data>();
    s.init();
    if (s.proving()) {
        const bool opened = s.write_proof(m_start.proof_path, m_start.proof_format);
        if (!opened || (!m_start.proof_path.empty() && !s.proof())) {
            if (opened) ZB_LOG_AS(ksat, error, "write_proof", "Failed to create proof.");
            // init_input, whose guard normally leaves the loading count, is not reached on this
            // path. Passing false also marks the share incomplete, which keeps the clauses.
            leave_loading(false);
            finish(static_cast<std::uint8_t>(zb::result_status::error));
            return false;
        }
        if (s.proof() && !s.quiet()) print_section("proving", s.id);
    }
    bool loaded = false;
    try {
        loaded = init_input();
    } catch (...) {
        // The exception travels on to thread_body, which sets the status. The guard in init_input
        // has already left the loading count by now.
        s.ksat_release_proof();
        throw;
    }
    if (!loaded) {
        s.ksat_release_proof();
        finish(static_cast<std::uint8_t>(zb::result_status::error));
        return false;
    }
    print_section("solving", s.id);
    std::uint8_t r = s.ksat_solve();
    // The assignment is checked only for a sat result with checking enabled; a failed check turns
    // the result into an error.
    if (r == static_cast<std::uint8_t>(zb::result_status::sat) && s.checking() &&
        !s.ksat_check_satisfying_assignment()) {
        r = static_cast<std::uint8_t>(zb::result_status::error);
    }
    if (r != 0) print_section("result", s.id);
    if (r != static_cast<std::uint8_t>(zb::result_status::sat) && r != static_cast<std::uint8_t>(zb::result_status::unsat)) {
        s.dump_all();
    }
    ZB_LOG_AS(ksat, info, "run_application", "Solver (id = %d) exit code = %d (%s)", s.id, r,
              zb::get_result_status_name(r));
    if (!s.quiet() && s.profile().enabled && s.profile().level > 0) {
        print_section("profiling", s.id);
        // One line per admitted module, by increasing time, with its share
        // of the instance's total time.
        const auto listed = s.profile().print_profiles();
        // The total is the denominator of the shares: 2.5 out of 10 prints as 25.00 %. A total of
        // zero prints 0 instead of dividing by it.
        const double total = s.profile().data(kis::kis_profile_module::total).time;
        for (const kis::profile_data* d : listed) {
            ZB_LOG_AS(ksat, info, "print_profiles", "%12.2f %7.2f %% %s", d->time,
                      total > 0.0 ? 100.0 * d->time / total : 0.0, d->name);
        }
        ZB_LOG_AS(ksat, info, "print_profiles", "%12.2f %7.2f %% %s", total, 100.0, "total");
    }
    if (!s.quiet()) {
        ZB_LOG_AS(ksat, notice, "ksat_print_statistics", "Number of variables = %d (size = %d)",
                  static_cast<int>(s.variables()), static_cast<int>(s.external_variables()));
    }
    if (!s.quiet() && s.settings().statistics) {
        print_section("statistics", s.id);
        s.stats().print_statistics(true);
        if (s.proving()) {
            print_section("proof", s.id);
            s.ksat_print_proof_statistics(true);
        }
        if (s.debug_mode() && s.settings().check_level > 1 && s.checker()) {
            print_section("checker", s.id);
            s.ksat_print_checker_statistics(true);
        }
    }
    print_section("resources", s.id);
    ZB_LOG_AS(ksat, info, "ksat_print_resources", "run time of the instance : %s",
              zb::events::duration_text(zb::get_system_time() - run_start));
    // The checker and the proof are released before the status is set, because whoever waits for
    // the status may then go on to use the solver.
    s.ksat_release_checker();
    s.ksat_release_proof();
    finish(r);
    return true;
}

bool ksat_instance::init_input() {
    ksat_solver& s = *m_solver;
    // Every path leaves the loading count; the last instance may drop the clauses.
    struct leave_guard {
        ksat_instance& self;
        // Stays false until the clauses are completely in, so an early return or an exception
        // below counts as not loaded.
        bool loaded = false;
        ~leave_guard() { self.leave_loading(loaded); }
    } guard{*this};
    if (!m_parser || !m_parser->storage) return false;
    const std::shared_ptr<zb::sat::cnf_storage> storage = m_parser->storage;
    // A storage without clauses loads nothing: the empty formula is satisfiable.
    print_section("input", s.id);
    const std::uint64_t start = zb::get_system_time();
    const zb::zb_vector<int>& lits = storage->get_input_lits();
    const std::size_t n = lits.size();
    // The header's count only sizes the reserve, capped by the literals present.
    const auto reserve = static_cast<std::int64_t>(std::min<std::uint64_t>(storage->get_variable_count(), n));
    // With a header count of 1000000 and 12 literals, room for 12 variables is requested.
    if (!s.ksat_reserve(reserve)) {
        ZB_LOG_AS(ksat, error, "init_input", "Parsing error: unable to reserve variables! Invalid variable count = <%d>",
                  static_cast<int>(reserve));
        return false;
    }
    s.reserve_arena(n);
    s.reserve_watches(2 * n);
    // A negative setting becomes 0, which switches the progress lines off and keeps the modulo
    // below from dividing by zero. With a setting of 1000 and 4000 literals, lines appear at 25,
    // 50 and 75 %.
    const auto counter = static_cast<std::size_t>(std::max(0, s.input_lits_counter()));
    for (std::size_t i = 0; i < n; ++i) {
        if (!s.ksat_add(lits[i])) {
            ZB_LOG_AS(ksat, error, "init_input", "Unable to add lit <%d> to store: error in ksat_add.", lits[i]);
            return false;
        }
        if (counter != 0 && i != 0 && i % counter == 0) {
            ZB_LOG_AS(ksat, notice, "init_input", "processed input lit variables: %zu of %zu = %.2f %%", i, n,
                      100.0 * static_cast<double>(i) / static_cast<double>(n));
        }
    }
    s.defrag_after_loading();
    guard.loaded = true;
    if (!s.quiet()) {
        ZB_LOG_AS(ksat, info, "init_input", "Completed clauses data input after %.3f (seconds)",
                  static_cast<double>(zb::get_system_time() - start) / 1e6);
    }
    return true;
}

void ksat_instance::leave_loading(bool loaded) {
    // A second call must not lower the count again: the counter is unsigned and shared, so it
    // would reach 0 too early or wrap around.
    if (!m_share || m_left) return;
    m_left = true;
    std::lock_guard<std::mutex> lock(m_share->mutex);
    if (!loaded) m_share->incomplete = true;
    const std::shared_ptr<zb::sat::cnf_storage> storage = m_parser ? m_parser->storage : nullptr;
    // With three instances loading, the first two only lower the count; the third reaches 0 and
    // clears, unless one of them left without loading. Clearing earlier would take the literals
    // from an instance still iterating over them in init_input.
    if (--m_share->loading == 0 && !m_share->incomplete && storage && storage->is_cleaning_clauses())
        storage->clear_clauses();
}

unsigned ksat_instance::print_witness(zb::result_status result, int count) {
    if (!m_witness) {
        ZB_LOG_AS(ksat, error, "print_witness", "Ksat witness data was not created [id = %d]", m_solver->id);
        return 0;
    }
    zb::wit::witness_data& w = *m_witness;
    w.reset_data();
    w.set_log_output(global_bool(param_id::witness_output));
    w.set_file_output(global_bool(param_id::witness_in_file));
    w.set_binary_format(global_bool(param_id::witness_binary_format));
    w.variable_count = static_cast<std::uint64_t>(static_cast<std::int64_t>(count));
    w.set_res_status(result);
    w.algorithm_name = "ksat";
    if (m_parser && m_parser->storage && !m_parser->storage->get_model_name().empty()) {
        w.input_file_name = m_parser->storage->get_model_name();
    }
    for (int i = 1; i <= count; ++i) {
        int v = m_solver->get_ksat_value(i);
        // A variable without a value stays 0 in a partial witness. Otherwise it is reported as
        // true, so variable 7 is written as 7.
        if (v == 0) v = m_start.partial ? 0 : i;
        w.add_witness_item(v);
    }
    if (w.variable_count != 0 && (w.get_log_output() || w.get_file_output())) {
        // The result is 1 only after successful printing. The filled data stay available through
        // witness() even when 0 is returned.
        return w.print([](const char* line) { ZB_LOG_AS(ksat, info, "operator()", "%s", line); }) ? 1u : 0u;
    }
    return 0;
}

}  // namespace kis

#include "solvers/ksat/component/ksat_algorithm_impl.h"

#include <chrono>
#include <new>

#include "core/base/time.h"
#include "core/events/timer.h"
#include "core/store/core_params.h"
#include "core/store/param_table.h"
#include "core/services/global_root.h"
#include "core/services/i_dispatcher.h"
#include "core/services/log.h"
#include "formats/cnf_parser.h"
#include "model/cnf_storage.h"
#include "model/sat_limits.h"
#include "model/witness_data.h"
#include "solvers/ksat/param/ksat_param.h"

namespace kis {

namespace {

constexpr int error_code = static_cast<int>(zb::result_status::error);

bool decisive(std::uint8_t status) {
    using zb::result_status;
    return status == static_cast<std::uint8_t>(result_status::sat) ||
           status == static_cast<std::uint8_t>(result_status::unsat) ||
           status == static_cast<std::uint8_t>(result_status::unsat_core);
}

bool ended(std::uint8_t status) {
    using zb::result_status;
    return status == static_cast<std::uint8_t>(result_status::error) ||
           status == static_cast<std::uint8_t>(result_status::timeout) ||
           status == static_cast<std::uint8_t>(result_status::abort);
}

// The manager's stop timer of this run, when there is one: it runs out on
// the run's time limit and at once on an interrupt (Ctrl-C).
std::shared_ptr<const zb::events::timer> find_global_timer() {
    zb::global_root* root = zb::global_root::s_instance;
    if (root == nullptr || root->dispatcher() == nullptr) return nullptr;
    return root->dispatcher()->find_timer("global_timer");
}

// The answer of a portfolio whose instances all ended without one: an error
// of any instance first, else a time-out (the time limit of an instance or
// the run's global timer, which also holds when the portfolio aborted its
// instances because that timer ran out), else an abort.
std::uint8_t without_answer(const std::vector<std::shared_ptr<ksat_instance>>& instances, bool run_timer_expired) {
    using zb::result_status;
    bool timed_out = run_timer_expired;
    for (const auto& instance : instances) {
        const std::uint8_t status = instance ? instance->status() : static_cast<std::uint8_t>(result_status::error);
        if (status == static_cast<std::uint8_t>(result_status::error)) return status;
        timed_out = timed_out || status == static_cast<std::uint8_t>(result_status::timeout);
    }
    if (instances.empty()) return static_cast<std::uint8_t>(result_status::error);
    return static_cast<std::uint8_t>(timed_out ? result_status::timeout : result_status::abort);
}

}  // namespace

ksat_algorithm_impl::ksat_algorithm_impl() : zb::algorithm_general("KSAT") {}

ksat_algorithm_impl::~ksat_algorithm_impl() { release_instances(); }

std::string ksat_algorithm_impl::get_copyright() const {
    return "Copyright (c) the velmar developers. KSAT CDCL SAT solver.";
}

bool ksat_algorithm_impl::init_memory() { return zb::algorithm_general::init_memory(); }

std::vector<zb::refused_setting> ksat_algorithm_impl::check_settings() const {
    if (!ksat_param::get_bool(param_id::one_plus_one_use) || ksat_param::get_int(param_id::instance) < 2) return {};
    const std::string pcs = zb::store::read_string(zb::core_param::rows(), zb::core_param::input_pcs_file);
    zb::input_data data;
    // A missing or empty file only leaves the portfolio at one instance.
    if (pcs.empty() || !data.read_region_from_file(pcs) || data.parse_pcs_data("ksat.") || data.pcs_error.empty())
        return {};
    // The file's contents are refused: the setting that names it is the key.
    zb::global_root* root = zb::global_root::s_instance;
    const std::string key = root != nullptr && root->param_manager() != nullptr
                                ? root->param_manager()->get_param_name(zb::core_param::input_pcs_file)
                                : std::string();
    return {{key, data.pcs_error}};
}

void ksat_algorithm_impl::release_instances() {
    for (auto& instance : m_solvers) {
        if (instance) {
            instance->abort();
            instance->wait_for_result();
        }
    }
    m_solvers.clear();
}

bool ksat_algorithm_impl::init() {
    // A new run answers for its own input: the instances of an earlier run
    // are stopped, joined and dropped first.
    release_instances();
    ++m_runs;
    std::uint32_t count = 1;
    std::vector<zb::opo::result_set> configs;
    m_pcs_refusal.clear();
    init_multi_instance(count, configs);
    if (!m_pcs_refusal.empty()) {
        // A damaged PCS file is refused, as a bad value on the command line is.
        ZB_LOG_AS(ksat, error, "init_multi_instance", "%s", m_pcs_refusal);
        return false;
    }
    if (init_solvers(count, configs) && m_cnf_reader) {
        // No answer yet: an empty witness, as every SAT solver gives one (a
        // search stopped before an answer leaves it so).
        m_witness_data = std::make_shared<zb::wit::witness_data>();
        const int profile = ksat_param::get_int(param_id::profile_level);
        if (profile < 1) {
            ZB_LOG_AS(ksat, notice, "print_options", "Profiling system disabled.");
        } else {
            ZB_LOG_AS(ksat, notice, "print_options", "Profiling system enabled. Profile level = %d", profile);
        }
        m_running.exchange(true);
        return true;
    }
    return false;
}

bool ksat_algorithm_impl::init_multi_instance(std::uint32_t& count, std::vector<zb::opo::result_set>& configs) {
    if (!ksat_param::get_bool(param_id::one_plus_one_use) || !m_cnf_reader) return false;
    ZB_LOG_AS(ksat, notice, "init_multi_instance", "Will use <1+1> method");
    const std::string pcs = zb::store::read_string(zb::core_param::rows(), zb::core_param::input_pcs_file);
    // A portfolio asked for but not given: the run goes on with one
    // instance, and the user is told why.
    const auto single = [&](const char* why) {
        const int asked = ksat_param::get_int(param_id::instance);
        if (asked < 2) return false;
        const std::string note =
            zb::ssb("KSAT runs one instance, not %d: the PCS file <%s> %s", asked, pcs, why).c_str();
        ZB_LOG_AS(ksat, warning, "init_multi_instance", "%s", note);
        add_user_note(note);
        return false;
    };
    if (!m_cnf_reader->read_region_from_file(pcs)) return single("is missing or empty (input_pcs_file)");
    if (!m_cnf_reader->parse_pcs_data("ksat.")) {
        if (!m_cnf_reader->pcs_error.empty()) {
            m_pcs_refusal = m_cnf_reader->pcs_error;
            return false;
        }
        return single("names no KSAT parameter");
    }
    const int n = ksat_param::get_int(param_id::instance);
    if (n < 2) return false;
    count = static_cast<std::uint32_t>(n);
    if (n < 4) return false;
    if (!m_generator.init(m_cnf_reader->regions)) return false;
    return m_generator.generate(configs, static_cast<std::uint64_t>(n - 3));
}

bool ksat_algorithm_impl::init_solvers(std::uint32_t count, const std::vector<zb::opo::result_set>& configs) {
    if (count == 0) {
        ZB_LOG_AS(ksat, warning, "init_solvers", "Number of concurrent instances of <%s> solver is zero!", m_name);
        return false;
    }
    ZB_LOG_AS(ksat, notice, "init_solvers", "Number of concurrent instances of <%s> solver = %d", m_name,
              static_cast<int>(count));
    const bool opo = ksat_param::get_bool(param_id::one_plus_one_use);
    for (std::uint32_t i = 0; i < count; ++i) {
        config_mode mode = config_mode::none;
        std::vector<user_param> set;
        if (i == 0) {
            mode = opo ? config_mode::default_mode : config_mode::none;
        } else if (i == 1) {
            mode = config_mode::sat;
        } else if (i == 2) {
            mode = config_mode::unsat;
        } else if (i - 3 < configs.size()) {
            mode = config_mode::user;
            set = configs[i - 3];
        } else {
            break;  // no generated parameter set for this instance
        }
        auto instance = std::make_shared<ksat_instance>(i + 1, static_cast<std::uint8_t>(mode), std::move(set), m_runs);
        m_solvers.push_back(instance);
    }
    return true;
}

bool ksat_algorithm_impl::parse_input() {
    if (!m_cnf_reader || m_cnf_file_name.empty()) {
        ZB_LOG_AS(ksat, error, "parse_input", "Input CNF file name is empty");
        return false;
    }
    m_cnf_reader->cnf_file = m_cnf_file_name;
    ZB_LOG_AS(ksat, notice, "parse_input",
              "------------------------------ [SECTION = parsing] ------------------------------");
    const std::uint64_t start = zb::get_system_time();
    const bool ok = ksat_param::get_bool(param_id::univ_cnf_parser_use) ? m_cnf_reader->parse_cnf_data() : parse_dimacs();
    if (!m_quiet) {
        ZB_LOG_AS(ksat, info, "parse_input", "Parsing is finished. Parsing duration = %s",
                  zb::events::duration_text(zb::get_system_time() - start));
    }
    if (!ok) {
        ZB_LOG_AS(ksat, error, "parse_input", "Parsing DIMACS file failed: <%s>", m_cnf_file_name);
        return false;
    }
    m_cnf_reader->check_input_data_format(zb::sat::input_sat_format::cnf, m_name);
    return m_cnf_reader->final_check();
}

int ksat_algorithm_impl::app_main() {
    using zb::result_status;
    m_result_status = result_status::unknown;
    bool ok = false;
    std::shared_ptr<zb::sat::cnf_storage> storage;
    if (!m_cnf_storage) {
        ok = parse_input();
        if (m_cnf_reader) storage = m_cnf_reader->storage;
    } else {
        // A storage without clauses is the empty formula, not a missing one.
        storage = m_cnf_storage;
        m_cnf_file_name = m_cnf_storage->get_model_name();
        if (m_cnf_reader) m_cnf_reader->storage = m_cnf_storage;
        ok = m_cnf_reader != nullptr;
    }
    if (!storage) {
        ZB_LOG_AS(ksat, error, "app_main", "CNF storage is empty. (%d)", error_code);
        m_result_status = result_status::error;
        return error_code;
    }
    if (!ok) {
        ZB_LOG_AS(ksat, error, "app_main", "Failed to parse input CNF file <%s>. (%d)", m_cnf_file_name, error_code);
        m_result_status = result_status::error;
        return error_code;
    }
    if (ksat_param::get_bool(param_id::proof_use) && m_start_param.proof_path.empty()) {
        ZB_LOG_AS(ksat, warning, "app_main", "ksat.proof_use is on but no proof path is given: no proof is written.");
    }
    m_signal = std::make_shared<portfolio_signal>();
    m_global_timer = find_global_timer();
    if (!start_instances()) {
        m_result_status = result_status::unknown;
        return 0;
    }
    m_result_status = static_cast<result_status>(waiting_for_result());
    if (m_result_status == result_status::error && m_solvers.size() > 1 && all_out_of_memory()) {
        // The instances ran out of memory side by side (each holds its own
        // copy of the formula): the portfolio fails only when one instance
        // alone cannot run, so the first configuration runs again alone.
        const std::string note =
            zb::ssb("KSAT ran out of memory with %zu instances: it runs one instance", m_solvers.size()).c_str();
        ZB_LOG_AS(ksat, warning, "app_main", "%s", note);
        add_user_note(note);
        auto first = std::make_shared<ksat_instance>(1, m_solvers.front()->solver().configuration_mode,
                                                     m_solvers.front()->solver().user_params, ++m_runs);
        release_instances();
        m_solvers.push_back(first);
        m_signal = std::make_shared<portfolio_signal>();
        start_instances();
        m_result_status = static_cast<result_status>(waiting_for_result());
    }
    ZB_LOG_AS(ksat, info, "app_main", "Number of variables = %d", static_cast<int>(storage->get_variable_count()));
    return static_cast<int>(m_result_status);
}

bool ksat_algorithm_impl::start_instances() {
    auto share = std::make_shared<load_share>();
    share->loading = static_cast<std::uint32_t>(m_solvers.size());
    for (auto& instance : m_solvers) {
        if (!instance) {
            ZB_LOG_AS(ksat, error, "app_main", "%s solver is null!", m_name);
            return false;
        }
        instance->set_cnf_parser(m_cnf_reader);
        instance->set_start_param(m_start_param);
        instance->set_signal(m_signal);
        instance->set_load_share(share);
        instance->set_global_timer(m_global_timer);
        if (m_instance_params) instance->set_param_store(m_instance_params);
        instance->application_start();
    }
    return true;
}

bool ksat_algorithm_impl::all_out_of_memory() const {
    bool any = false;
    for (const auto& instance : m_solvers) {
        if (!instance || instance->status() != static_cast<std::uint8_t>(zb::result_status::error)) return false;
        any = any || instance->out_of_memory();
    }
    // The clauses must still be there to load again.
    const std::shared_ptr<zb::sat::cnf_storage> storage = m_cnf_reader ? m_cnf_reader->storage : nullptr;
    return any && storage && (storage->get_input_lit_count() != 0 || storage->get_received_clause_count() == 0);
}

std::uint8_t ksat_algorithm_impl::waiting_for_result() {
    std::uint8_t result = 0;
    std::uint32_t best_id = 0;
    std::uint64_t seen = 0;
    bool stopping = false;
    while (true) {
        {
            // Wake at once when an instance sets its status; poll at least every 100 ms.
            std::unique_lock<std::mutex> lock(m_signal->mutex);
            m_signal->changed.wait_for(lock, std::chrono::milliseconds(100), [&] { return m_signal->count != seen; });
            seen = m_signal->count;
        }
        std::size_t done = 0;
        for (const auto& instance : m_solvers) {
            if (!instance) {
                ++done;
                continue;
            }
            const std::uint8_t status = instance->status();
            if (decisive(status)) {
                result = status;
                best_id = instance->id();
                ZB_LOG_AS(ksat, info, "waiting_for_result", "Solver (id = %d) finished first with result = %d",
                          best_id, status);
                break;
            }
            if (ended(status)) ++done;
        }
        if (result != 0) break;
        if (done >= m_solvers.size()) {
            result = without_answer(m_solvers, m_global_timer && m_global_timer->is_expired());
            break;
        }
        // An instance busy outside its search loop (loading, inprocessing)
        // sees the abort flag sooner than the timer.
        if (!stopping && m_global_timer && m_global_timer->is_expired()) {
            stopping = true;
            for (auto& instance : m_solvers) {
                if (instance) instance->abort();
            }
        }
    }
    // A satisfiable answer whose witness cannot be written is no answer.
    if (!abort_all_solvers_except_best(best_id)) result = static_cast<std::uint8_t>(zb::result_status::error);
    return result;
}

bool ksat_algorithm_impl::abort_all_solvers_except_best(std::uint32_t best_id) {
    std::shared_ptr<zb::sat::cnf_storage> storage = m_cnf_reader ? m_cnf_reader->storage : nullptr;
    if (!storage) return true;
    bool written = true;
    for (auto& instance : m_solvers) {
        if (!instance) continue;
        if (instance->id() != best_id) {
            instance->abort();
            instance->wait_for_result();
        } else if (instance->status() == static_cast<std::uint8_t>(zb::result_status::sat)) {
            // The winner publishes its status last; join it before reading its tables.
            instance->wait_for_result();
            // One value per variable of the storage; a header beyond any
            // representable variable is not trusted for the witness's length.
            std::uint64_t count = storage->get_variable_count();
            if (count > static_cast<std::uint64_t>(zb::sat::c_max_variable))
                count = storage->get_received_variable_max_value();
            try {
                instance->print_witness(zb::result_status::sat, static_cast<int>(count));
                m_witness_data = instance->witness();
            } catch (const std::bad_alloc&) {
                // The values of a huge model need memory of their own, after
                // the search: the run ends as out of memory, not with an
                // exception through the manager's caller.
                ZB_LOG_AS(ksat, error, "abort_all_solvers_except_best",
                          "Memory allocation error while writing the witness of %llu variables.",
                          static_cast<unsigned long long>(count));
                m_witness_data.reset();
                written = false;
            }
        }
    }
    for (auto& instance : m_solvers) {
        if (!instance) continue;
        ZB_LOG_AS(ksat, info, "abort_all_solvers_except_best", "Solver (id = %d)%s finished (after abort) with result = %d",
                  instance->id(), instance->id() == best_id ? "{best}" : "", instance->status());
    }
    return written;
}

void ksat_algorithm_impl::destroy() {
    release_instances();
    m_running.exchange(false);
}

}  // namespace kis

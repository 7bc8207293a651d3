#pragma once
// kis::ksat_instance: one solver of the KSAT portfolio with its run on a
// thread of its own: per-run initialisation, loading of the shared input
// storage, the search, the end-of-run report and the status byte, which is
// written last. The portfolio waits on a shared signal that every instance
// raises when its status is set.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/services/algorithm_types.h"
#include "solvers/ksat/core/ksat_solver.h"

namespace zb::sat {
class cnf_parser;
}
namespace zb::wit {
class witness_data;
}

namespace kis {

// Start parameters handed to every instance (the component passes an empty record).
struct start_param {
    std::string proof_path;
    std::int32_t proof_format = 0;
    bool partial = false;
};

// Raised by an instance when its status is set; the portfolio waits on it.
struct portfolio_signal {
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t count = 0;
    void raise() {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++count;
        }
        changed.notify_all();
    }
};

// Instances still loading the shared storage; the last one to finish may
// drop the storage's clauses (clean-clauses setting).
struct load_share {
    std::mutex mutex;
    std::uint32_t loading = 0;
    // An instance stopped before it had loaded: the clauses stay, so that
    // the portfolio can run again.
    bool incomplete = false;
};

class ksat_instance {
public:
    ksat_instance(std::uint32_t id, std::uint8_t mode, std::vector<user_param> params, std::uint64_t run);
    ~ksat_instance();
    ksat_instance(const ksat_instance&) = delete;
    ksat_instance& operator=(const ksat_instance&) = delete;

    void set_cnf_parser(const std::shared_ptr<zb::sat::cnf_parser>& parser) { m_parser = parser; }
    void set_start_param(const start_param& param) { m_start = param; }
    void set_signal(std::shared_ptr<portfolio_signal> signal) { m_signal = std::move(signal); }
    void set_load_share(std::shared_ptr<load_share> share) { m_share = std::move(share); }
    void set_global_timer(std::shared_ptr<const zb::events::timer> timer) {
        m_solver->set_global_timer(std::move(timer));
    }
    // Uses this parameter copy instead of cloning the global parameters (tests).
    void set_param_store(std::shared_ptr<zb::store::param_store> store) { m_solver->set_param_store(std::move(store)); }

    // Starts the run on its own thread; a thread that cannot be started
    // leaves the status 101, so the portfolio counts the instance as ended.
    bool application_start();
    // Waits for the thread; the status.
    std::uint8_t wait_for_result();
    bool run_application();
    bool init_input();
    // Fills (and prints, as the witness parameters ask) the witness data.
    unsigned print_witness(zb::result_status status, int count);

    std::uint32_t id() const { return m_solver->id; }
    std::uint8_t status() const { return m_solver->status.load(); }
    void abort() { m_solver->abort_flag.exchange(true); }
    ksat_solver& solver() { return *m_solver; }
    const std::shared_ptr<zb::wit::witness_data>& witness() const { return m_witness; }
    const std::string& thread_name() const { return m_thread_name; }
    // The run stopped because memory ran out.
    bool out_of_memory() const { return m_out_of_memory.load(); }

private:
    void thread_body();
    void finish(std::uint8_t status);
    // Leaves the count of loading instances once; the last one drops the
    // storage's clauses when the storage asks for it.
    void leave_loading(bool loaded = true);

    std::unique_ptr<ksat_solver> m_solver;
    std::shared_ptr<zb::sat::cnf_parser> m_parser;
    std::shared_ptr<zb::wit::witness_data> m_witness;
    std::shared_ptr<portfolio_signal> m_signal;
    std::shared_ptr<load_share> m_share;
    start_param m_start;
    std::string m_thread_name;
    std::thread m_thread;
    bool m_started = false;
    bool m_left = false;
    std::atomic<bool> m_out_of_memory{false};
};

}  // namespace kis

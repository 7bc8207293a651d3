#pragma once
// Small solver components for the manager's tests: each follows a script
// (enabled or not, set-up failures, the status and answer of its run) and
// records the inputs it was handed. A manager subclass puts them in place
// of the real components.

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "app/algorithm_base.h"
#include "app/algorithm_general.h"
#include "model/lp_model.h"
#include "model/lp_solution.h"
#include "model/witness_data.h"
#include "core/events/timer.h"
#include "core/services/global_root.h"
#include "core/services/i_dispatcher.h"
#include "core/services/log.h"
#include "module/base_factory.h"

namespace zb::testing {

struct script {
    bool enabled = true;
    bool memory_ok = true;
    bool init_ok = true;
    result_status status = result_status::unknown;
    std::vector<int> witness;          // witness literals; the count is their number
    std::optional<std::int64_t> objective;  // the objective reported with the witness
    std::shared_ptr<lp::lp_model> model;  // handed out as the component's LP model
    std::vector<std::string> errors;      // logged at level error during the run, in order
    // The run works until the dispatcher's "global_timer" expires (at most
    // 60 s), as a solver's search does; `working` is set meanwhile.
    bool until_stopped = false;
    std::atomic<bool> working{false};
    // The run throws (a component's failure) once its status is set.
    bool throws = false;
};

class scripted_impl : public algorithm_general {
public:
    scripted_impl(const std::string& name, std::shared_ptr<script> plan)
        : algorithm_general(name), m_plan(std::move(plan)) {}

    bool init_memory() override { return algorithm_general::init_memory() && m_plan->memory_ok; }
    bool init() override { return algorithm_general::init() && m_plan->init_ok; }
    int app_main() override {
        algorithm_general::app_main();
        ++runs;
        inputs = "cnf_file=<" + m_cnf_file_name + "> lp_file=<" + m_lp_file_name + "> cnf_storage=" +
                 (m_cnf_storage ? "yes" : "no") + " lp_storage=" + (m_lp_storage ? "yes" : "no");
        if (m_plan->until_stopped) wait_for_the_stop_timer();
        m_result_status = m_plan->status;
        if (m_plan->throws) throw std::runtime_error("scripted failure");
        for (const std::string& text : m_plan->errors)
            ZB_LOG(logs::level_type::error, logs::module_type::core, 0, "%s", text);
        if (!m_plan->witness.empty()) {
            m_witness_data = std::make_shared<wit::witness_data>();
            m_witness_data->variable_count = m_plan->witness.size();
            for (int literal : m_plan->witness) m_witness_data->add_witness_item(literal);
            if (m_plan->objective) {
                m_witness_data->optimum_value = *m_plan->objective;
                m_witness_data->optimum_set = true;
            }
        }
        m_lp_model = m_plan->model;
        return static_cast<int>(m_plan->status);
    }
    std::string get_full_name() const override { return m_name; }
    std::string get_lib_version() const override { return "1.0"; }
    std::string get_copyright() const override { return ""; }

    int runs = 0;
    std::string inputs;

private:
    void wait_for_the_stop_timer() {
        global_root* root = global_root::s_instance;
        const std::shared_ptr<events::timer> stop =
            root != nullptr && root->dispatcher() != nullptr ? root->dispatcher()->find_timer("global_timer") : nullptr;
        m_plan->working.store(true);
        for (int step = 0; step < 6000 && stop && !stop->is_expired(); ++step)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        m_plan->working.store(false);
    }

    std::shared_ptr<script> m_plan;
};

class scripted_component : public algorithm_base {
public:
    scripted_component(const std::string& name, std::shared_ptr<script> plan)
        : algorithm_base(std::make_shared<scripted_impl>(name, plan)), m_plan(std::move(plan)) {}
    bool is_enabled() const override { return m_plan->enabled; }
    scripted_impl* impl() const { return static_cast<scripted_impl*>(m_impl.get()); }

private:
    std::shared_ptr<script> m_plan;
};

// A manager whose components are scripted: one per entry of `plans`; the
// scripts stay shared with the test, so a test can change them between runs.
class scripted_manager : public base_factory {
public:
    std::map<algorithm_type, std::shared_ptr<script>> plans;
    bool creation_ok = true;   // what create_algorithms answers
    bool make_nothing = false;  // create_algorithms makes no component

    // Without scripts the manager makes its real components.
    bool create_algorithms() override {
        if (make_nothing) return creation_ok;
        if (plans.empty()) return base_factory::create_algorithms();
        for (const auto& [type, plan] : plans)
            algorithms[type] = std::make_shared<scripted_component>(get_algorithm_type_name(type), plan);
        return creation_ok;
    }
    scripted_component* component(algorithm_type type) const {
        auto it = algorithms.find(type);
        return it == algorithms.end() ? nullptr : static_cast<scripted_component*>(it->second.get());
    }
};

}  // namespace zb::testing

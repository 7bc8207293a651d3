#pragma once
// A tiny solver component for the tests: its implementation records every
// phase it goes through and the inputs it was handed, and ends its run with
// a status chosen by the test.

#include <memory>
#include <string>
#include <vector>

#include "app/algorithm_base.h"
#include "app/algorithm_general.h"
#include "core/services/log.h"

namespace zb::testing {

struct component_script {
    bool enabled = true;
    // When set, the component is enabled by this boolean parameter, read
    // through the process-wide root as real components do.
    store::param enable_param = 0;
    bool init_ok = true;
    bool memory_ok = true;
    result_status status = result_status::unknown;
    int main_result = 7;
};

class test_component_impl : public algorithm_general {
public:
    test_component_impl(const std::string& name, const component_script& script, std::vector<std::string>& journal)
        : algorithm_general(name), m_script(script), m_journal(journal) {}

    bool init_memory() override {
        if (!algorithm_general::init_memory()) return false;
        m_journal.push_back(get_name() + " init_memory");
        return m_script.memory_ok;
    }
    bool init() override {
        algorithm_general::init();
        m_journal.push_back(get_name() + " init");
        // Logged too, so tests can place it among the banner lines.
        ZB_LOG_CORE(info, "%s own init", get_name());
        return m_script.init_ok;
    }
    int app_main() override {
        algorithm_general::app_main();
        m_journal.push_back(get_name() + " app_main cnf_file=<" + m_cnf_file_name + "> lp_file=<" + m_lp_file_name +
                            "> cnf_storage=" + (m_cnf_storage ? "yes" : "no") +
                            " lp_storage=" + (m_lp_storage ? "yes" : "no"));
        m_result_status = m_script.status;
        return m_script.main_result;
    }
    void destroy() override {
        algorithm_general::destroy();
        m_journal.push_back(get_name() + " destroy");
    }
    std::string get_full_name() const override { return get_name() + " full"; }
    std::string get_lib_version() const override { return "1.2.3"; }
    std::string get_copyright() const override { return "(c) test"; }

    void set_status(result_status status) { m_result_status = status; }
    void set_lp_model(std::shared_ptr<lp::lp_model> model) { m_lp_model = std::move(model); }

private:
    component_script m_script;
    std::vector<std::string>& m_journal;
};

class test_component : public algorithm_base {
public:
    test_component(const std::string& name, const component_script& script, std::vector<std::string>& journal)
        : algorithm_base(std::make_shared<test_component_impl>(name, script, journal)),
          m_enabled(script.enabled),
          m_enable_param(script.enable_param) {}
    ~test_component() override = default;

    bool is_enabled() const override {
        if (m_enable_param == 0) return m_enabled;
        global_root* root = global_root::s_instance;
        return root != nullptr && root->param_manager() != nullptr && root->param_manager()->get_bool(m_enable_param);
    }
    // The implementation, while the facade still has one.
    test_component_impl* impl() const { return static_cast<test_component_impl*>(m_impl.get()); }

private:
    bool m_enabled;
    store::param m_enable_param;
};

}  // namespace zb::testing

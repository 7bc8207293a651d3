#pragma once
// A manager under test with a capturing view of its log: the manager's real
// services serve everything, while a root published after it (and so the
// process-wide root) shares them but records every message. Files the
// manager writes go below a temporary folder, which is also the current
// folder during the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "core/testing/file_fixtures.h"
#include "core/testing/test_root.h"
#include "model/lp_model.h"
#include "model/lp_solution.h"
#include "model/lp_storage.h"
#include "module/tests/scripted_component.h"

namespace zb::testing {

// The infinite bound of the LP models the tests hand to the manager.
inline constexpr double c_inf = lp::c_infinity;

class manager_fixture : public ::testing::Test {
protected:
    using key_map = std::map<std::string, std::string>;

    void SetUp() override {
        m_folder = make_test_folder("velmar_module");
        // A manager reads and writes files relative to the current folder
        // (its default configuration file, its log folder).
        m_previous_dir = std::filesystem::current_path();
        std::filesystem::current_path(m_folder);
        make_manager();
    }

    void TearDown() override {
        drop_manager();
        std::filesystem::current_path(m_previous_dir);
        std::filesystem::remove_all(m_folder);
    }

    // A new manager (and log view) in place of the current one.
    void make_manager() {
        drop_manager();
        m_log.reset();
        m_manager = std::make_unique<scripted_manager>();
        m_view = std::make_unique<test_root>(with_log(*m_manager->get_root(), &m_log));
    }

    void drop_manager() {
        // The view shares the manager's services, so it goes first.
        m_view.reset();
        m_manager.reset();
    }

    store::i_param_manager& params() const { return *m_manager->get_root()->param_manager(); }
    std::string path(const std::string& name) const { return (m_folder / name).string(); }

    // Keys every test starts from: logs below the temporary folder, no console
    // output, no configuration file.
    key_map keys(const key_map& extra = {}) const { return quiet_keys(path("logs"), extra); }

    std::shared_ptr<script> plan(algorithm_type type, result_status status, bool enabled = true) {
        auto entry = std::make_shared<script>();
        entry->status = status;
        entry->enabled = enabled;
        m_manager->plans[type] = entry;
        return entry;
    }

    std::filesystem::path m_folder;
    std::filesystem::path m_previous_dir;
    capture_log_manager m_log;
    std::unique_ptr<scripted_manager> m_manager;
    std::unique_ptr<test_root> m_view;
};

// A two-column LP: x[0] + x[1] <= 4, minimise x[0] + 2 x[1].
inline std::shared_ptr<lp::lp_storage> make_two_column_lp() {
    auto storage = std::make_shared<lp::lp_storage>();
    storage->create_variable_block("x", zb_vector<int>{2}, lp::var_type::floating, 0.0, lp::c_infinity);
    storage->add_row_info(lp::ineq_type::less_equal, "r");
    storage->set_row_borders(0, -lp::c_infinity, 4.0);
    storage->add_cell(0, 0, 1.0);
    storage->add_cell(0, 1, 1.0);
    storage->add_objective_item(0, 1.0);
    storage->add_objective_item(1, 2.0);
    return storage;
}

// A model of `storage` (the two-column LP above) holding the solution
// x = (1, 0) with objective 1.
inline std::shared_ptr<lp::lp_model> make_two_column_lp_model(const std::shared_ptr<lp::lp_storage>& storage) {
    auto model = std::make_shared<lp::lp_model>();
    model->init_from_storage(storage, false);
    lp::lp_solution solution;
    solution.init(2);
    solution.set_x(0, 1.0);
    solution.set_objective_value(1.0);
    solution.set_valid(true);
    model->set_solution(solution, false);
    return model;
}

}  // namespace zb::testing

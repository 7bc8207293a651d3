#pragma once
// The fixture of the SAT components' tests: a real application (root,
// services, parameters) seen through a root that shares its services but
// captures the log, one component of type Algorithm, and a scratch folder
// for files. Derive a fixture from it with the folder tag and the
// application's name:
//
//   class cdst_component_test : public zb::testing::sat::component_fixture<cdst::cdst_algorithm> {
//   protected:
//       cdst_component_test() : component_fixture("velmar_cdst", "cdst_test") {}
//   };

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "core/services/algorithm_types.h"
#include "core/testing/file_fixtures.h"
#include "core/testing/test_root.h"
#include "model/cnf_storage.h"

namespace zb::testing::sat {

template <class Algorithm>
class component_fixture : public ::testing::Test {
protected:
    using key_map = std::map<std::string, std::string>;

    component_fixture(std::string folder_tag, std::string app_name)
        : m_folder_tag(std::move(folder_tag)), m_app_name(std::move(app_name)) {}

    void SetUp() override {
        m_folder = zb::testing::make_test_folder(m_folder_tag);
        m_app = std::make_unique<zb::application>();
        m_app->set_app_name(m_app_name);
        m_view = std::make_unique<zb::testing::test_root>(zb::testing::with_log(*m_app->get_root(), &m_log));
        ASSERT_TRUE(m_app->main_init());
        m_alg = std::make_unique<Algorithm>();
    }

    void TearDown() override {
        m_alg.reset();
        m_view.reset();
        m_app.reset();
        std::filesystem::remove_all(m_folder);
    }

    // Sets the parameters by name, with the log kept in the scratch folder.
    void apply(const key_map& extra = {}) {
        ASSERT_TRUE(m_app->init_from_parameters(zb::testing::quiet_keys(path("logs"), extra)));
    }

    zb::store::i_param_manager& params() const { return *m_app->get_root()->param_manager(); }
    std::string path(const std::string& name) const { return (m_folder / name).string(); }
    std::string write_file(const std::string& name, const std::string& text) const {
        zb::testing::write_bytes(path(name), text);
        return path(name);
    }

    // A storage with the given header counts and flat literal list (clauses
    // closed by 0), named "tiny".
    static std::shared_ptr<zb::sat::cnf_storage> storage(std::uint64_t vars, std::uint64_t clauses,
                                                         const std::vector<int>& lits) {
        auto s = std::make_shared<zb::sat::cnf_storage>();
        s->set_variable_count(vars);
        s->set_clause_count(clauses);
        for (int v : lits) s->add_int(v);
        s->set_model_name("tiny");
        return s;
    }

    zb::result_status run_storage(const std::shared_ptr<zb::sat::cnf_storage>& s) {
        m_app->set_input_cnf_storage(s);
        m_app->run_algorithm_solvers(*m_alg);
        return m_alg->get_result_status();
    }

    zb::result_status run_file(const std::string& file) {
        m_app->set_input_cnf_storage(nullptr);
        m_alg->set_cnf_storage(nullptr);  // a storage of an earlier run stays with the component
        m_app->set_cnf_file(file);
        m_app->run_algorithm_solvers(*m_alg);
        return m_alg->get_result_status();
    }

    std::string m_folder_tag;
    std::string m_app_name;
    std::filesystem::path m_folder;
    zb::testing::capture_log_manager m_log;
    std::unique_ptr<zb::application> m_app;
    std::unique_ptr<zb::testing::test_root> m_view;
    std::unique_ptr<Algorithm> m_alg;
};

}  // namespace zb::testing::sat

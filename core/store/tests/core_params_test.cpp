#include "core/store/core_params.h"

#include <gtest/gtest.h>

#include <string>

#include "core/store/tests/store_fixture.h"
#include "core/testing/file_fixtures.h"

namespace zb::store::testing {
namespace {

class core_params_fixture : public store_fixture {
protected:
    core_params_fixture() {
        zb::core_param::init_map(manager);
        log.reset();
    }
};

TEST_F(core_params_fixture, every_row_is_registered_with_its_name_and_default) {
    using namespace zb::core_param;
    struct row {
        param id;
        const char* name;
        value_type type;
        const char* value;
    };
    constexpr value_type b = value_type::bool_type;
    constexpr value_type s = value_type::string_type;
    const row rows[] = {
        {log_file_enable, "log_file_enable", b, "true"},
        {log_vs_enable, "log_vs_enable", b, "false"},
        {log_console_enable, "log_console_enable", b, "true"},
        {log_stdout_dumped, "log_stdout_dumped", b, "false"},
        {log_debug_info, "log_debug_info", b, "false"},
        {log_func_name, "log_func_name", b, "false"},
        {log_thread_id, "log_thread_id", b, "false"},
        {log_time, "log_time", b, "true"},
        {log_global_time, "log_global_time", b, "false"},
        {log_os_ext_folder, "log_os_ext_folder", b, "false"},
        {log_console_output_level, "log_console_output_level", s, "info"},
        {log_file_output_level, "log_file_output_level", s, "info"},
        {log_syslog_output_level, "log_syslog_output_level", s, "info"},
        {log_file_folder, "log_file_folder", s, "logs"},
        {syslog_server, "syslog_server", s, ""},
        {show_file_load_info, "show_file_load_info", b, "false"},
        {show_parameters, "show_parameters", b, "false"},
        {show_parameters_help, "show_parameters_help", b, "false"},
        {input_cnf_file, "input_cnf_file", s, ""},
        {input_lp_file, "input_lp_file", s, ""},
        {input_pcs_file, "input_pcs_file", s, ""},
        {input_solut_file, "input_solut_file", s, ""},
        {cnf_storage_clean_clauses, "cnf_storage_clean_clauses", b, "false"},
        {show_var_mapping, "show_var_mapping", b, "false"},
        {py_module_mode, "py_module_mode", b, "false"},
        {witness_interpreter_use, "witness_interpreter_use", b, "false"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(manager.get_inverse_param(r.name), r.id) << r.name;
        const param_desc& desc = manager.get_param_desc(r.id);
        EXPECT_EQ(desc.type, r.type) << r.name;
        EXPECT_FALSE(desc.read_only) << r.name;
        EXPECT_EQ(desc.min, r.type == b ? "false" : "") << r.name;
        EXPECT_EQ(desc.max, r.type == b ? "true" : "") << r.name;
        std::string value;
        EXPECT_TRUE(manager.get_value_as_string(r.id, value)) << r.name;
        EXPECT_EQ(value, r.value) << r.name;
    }
    EXPECT_EQ(message_count(), 0u);
    // 11 and 16 are gaps in the table.
    EXPECT_EQ(manager.get_param_desc(11).name, "un-known");
    EXPECT_EQ(manager.get_param_desc(16).name, "un-known");
}

TEST_F(core_params_fixture, descriptions_as_listed_for_users) {
    EXPECT_EQ(manager.get_param_desc(zb::core_param::log_debug_info).description,
              "Enable/disable debug mode fot log system");
    EXPECT_EQ(manager.get_param_desc(zb::core_param::py_module_mode).description,
              "Python module mode (*.PYD, *.SO): <import brisel>");
    EXPECT_EQ(manager.get_param_desc(zb::core_param::input_lp_file).description,
              "Input LP (lp, mps, zblp) file for all LP algorithms (Linear programming)");
}

TEST_F(core_params_fixture, names_carry_no_prefix_and_kinds_are_enforced) {
    EXPECT_EQ(manager.get_inverse_param("show_parameters"), 19u);
    EXPECT_EQ(manager.get_inverse_param("core.show_parameters"), 0u);
    EXPECT_FALSE(manager.set_int64(zb::core_param::show_parameters, 1));
    EXPECT_TRUE(logged("This setting parameter <show_parameters>(19) is missing in map of <integer>."));
}

TEST_F(core_params_fixture, a_second_registration_adds_nothing) {
    manager.set_bool(zb::core_param::log_time, false);
    zb::core_param::init_map(manager);
    EXPECT_EQ(message_count(), 26u);
    EXPECT_TRUE(logged("Such key(28) already exists in map. Value<witness_interpreter_use> will not be added."));
    EXPECT_FALSE(manager.get_bool(zb::core_param::log_time));
}

TEST_F(core_params_fixture, clones_always_carry_the_core_values) {
    manager.set_string(zb::core_param::input_cnf_file, "model.cnf");
    auto copy = manager.clone_store([](param) { return false; });
    EXPECT_EQ(copy->get_string(zb::core_param::input_cnf_file), "model.cnf");
    EXPECT_TRUE(copy->get_bool(zb::core_param::log_file_enable));
    EXPECT_FALSE(copy->is_value_exist(count_id, value_type::int_type));
}

TEST_F(core_params_fixture, a_quoted_folder_keeps_its_blanks) {
    const zb::testing::temp_dir dir("velmar_core");
    ASSERT_FALSE(dir.path().empty());
    const std::string file = dir / "app.cfg";
    ASSERT_TRUE(files.write_str_to_file(file, "log_file_folder = \"my logs\"  # where\n"));
    EXPECT_TRUE(manager.init_config(file));
    EXPECT_EQ(manager.get_string(zb::core_param::log_file_folder), "my logs");
}

}  // namespace
}  // namespace zb::store::testing

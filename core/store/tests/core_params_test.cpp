/*
 * Checks the core parameter table on its own and as registered with a manager. The fixture
 * registers the table on top of the sample parameters of the store fixture and then empties the
 * log, so a test sees only the messages it causes itself. The tests cover the ids left out, names
 * and kinds, repeated registration, cloning and a quoted value read from a file.
 */
#include "core/store/core_params.h"

#include <gtest/gtest.h>

#include <string>

#include "core/store/tests/store_fixture.h"
#include "core/testing/file_fixtures.h"
#include "core/testing/param_table_sweep.h"

namespace zb::store::testing {
namespace {

class core_params_fixture : public store_fixture {
protected:
    core_params_fixture() {
        zb::core_param::init_map(manager);
        log.reset();
    }
};

TEST(core_params, every_row_is_sound) {
    // Ids 11 and 16 are left out of the table.
    const param gaps[] = {11, 16};
    zb::testing::sweep_param_table(zb::core_param::rows(), "", gaps);
}

TEST_F(core_params_fixture, ids_11_and_16_stay_unregistered) {
    // An id without a descriptor resolves to the placeholder, so its name is what shows that
    // nothing is registered.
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
    // A failed search by name gives id 0, the id of the placeholder.
    EXPECT_EQ(manager.get_inverse_param("core.show_parameters"), 0u);
    EXPECT_FALSE(manager.set_int64(zb::core_param::show_parameters, 1));
    EXPECT_TRUE(logged("This setting parameter <show_parameters>(19) is missing in map of <integer>."));
}

TEST_F(core_params_fixture, a_second_registration_adds_nothing) {
    manager.set_bool(zb::core_param::log_time, false);
    zb::core_param::init_map(manager);
    // One warning for each refused row: 28 ids less the two gaps leave 26.
    EXPECT_EQ(message_count(), 26u);
    EXPECT_TRUE(logged("Such key(28) already exists in map. Value<witness_interpreter_use> will not be added."));
    // The value set before the second registration survives; the table's default does not come
    // back.
    EXPECT_FALSE(manager.get_bool(zb::core_param::log_time));
}

TEST_F(core_params_fixture, clones_always_carry_the_core_values) {
    manager.set_string(zb::core_param::input_cnf_file, "model.cnf");
    auto copy = manager.clone_store([](param) { return false; });
    EXPECT_EQ(copy->get_string(zb::core_param::input_cnf_file), "model.cnf");
    EXPECT_TRUE(copy->get_bool(zb::core_param::log_file_enable));
    // The sample parameter lies above id 28, so the filter decides about it and refuses.
    EXPECT_FALSE(copy->is_value_exist(count_id, value_type::int_type));
}

TEST_F(core_params_fixture, a_quoted_folder_keeps_its_blanks) {
    const zb::testing::temp_dir dir("velmar_core");
    ASSERT_FALSE(dir.path().empty());
    const std::string file = dir / "app.cfg";
    // The quotes keep the inner blank, and what follows the closing quote is dropped, so the note
    // does not end up in the folder name.
    ASSERT_TRUE(files.write_str_to_file(file, "log_file_folder = \"my logs\"  # where\n"));
    EXPECT_TRUE(manager.init_config(file));
    EXPECT_EQ(manager.get_string(zb::core_param::log_file_folder), "my logs");
}

}  // namespace
}  // namespace zb::store::testing

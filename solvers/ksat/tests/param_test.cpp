// The KSAT parameter table: every row sound, ids by name, the mix of types
// and the manager's clamping of out-of-range values.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/store/param_manager.h"
#include "core/testing/param_table_sweep.h"
#include "core/testing/test_root.h"
#include "solvers/ksat/param/ksat_param.h"

namespace {

using kis::ksat_param;
using kis::param_id;
using zb::store::value_type;

// Checks the parameter table on its own and then through a param_manager. The first two tests read
// the rows directly. The others use a fixture that initialises a manager, passes it to a test root
// and registers the table before each test, so they see names, defaults, clamping and repeated
// registration as the manager handles them.
TEST(ksat_param, every_row_is_sound) { zb::testing::sweep_param_table(ksat_param::rows(), "ksat."); }

TEST(ksat_param, rows_by_type_and_block) {
    // Indexed by the numeric value of value_type, which must therefore stay within 0 to 3. The
    // expected counts add up to the table size: 43 + 68 + 1 + 2 = 114.
    int counts[4] = {0, 0, 0, 0};
    for (const auto& row : ksat_param::rows()) ++counts[static_cast<int>(row.type)];
    EXPECT_EQ(counts[static_cast<int>(value_type::bool_type)], 43);
    EXPECT_EQ(counts[static_cast<int>(value_type::int_type)], 68);
    EXPECT_EQ(counts[static_cast<int>(value_type::double_type)], 1);
    EXPECT_EQ(counts[static_cast<int>(value_type::string_type)], 2);
    EXPECT_EQ(ksat_param::rows().size(), 114u);
}

// Member order matters: the initialiser of root calls services(), which initialises manager and
// takes the addresses of log and manager, so both must be constructed first. The rows are
// registered later, in SetUp.
struct manager_fixture : ::testing::Test {
    zb::testing::capture_log_manager log;
    zb::store::param_manager manager;
    zb::testing::test_root root{services()};
    zb::service_table services() {
        manager.init();
        zb::service_table table;
        table.log_manager = &log;
        table.param_manager = &manager;
        return table;
    }
    void SetUp() override { ksat_param::init_map(manager); }
};

TEST_F(manager_fixture, defaults_and_names) {
    EXPECT_EQ(manager.get_int64(ksat_param::raw(param_id::instance)), 1);
    EXPECT_EQ(manager.get_int64(ksat_param::raw(param_id::seed)), 0);
    EXPECT_DOUBLE_EQ(manager.get_double(ksat_param::raw(param_id::search_time_limit)), 86400.0);
    EXPECT_EQ(manager.get_string(ksat_param::raw(param_id::configuration)), "none");
    EXPECT_EQ(manager.get_string(ksat_param::raw(param_id::statistics_show_type)), "");
    EXPECT_FALSE(manager.get_bool(ksat_param::raw(param_id::algorithm_enable)));
    const struct {
        const char* key;
        zb::store::param id;
    } names[] = {{"ksat.tier2", 2100}, {"ksat.probing_use", 2057}, {"ksat.probe_init_interval", 2058},
                 {"ksat.bump_use", 2009}, {"ksat.bump_reasons_use", 2010}, {"ksat.bump_reasons_limit", 2011},
                 {"ksat.witness_binary_format", 2114}};
    // Pins the numeric ids behind the key names, so renumbering a listed parameter fails here even
    // if its name still resolves.
    for (const auto& n : names) EXPECT_EQ(manager.get_inverse_param(n.key), n.id) << n.key;
}

TEST_F(manager_fixture, out_of_range_values_are_clamped) {
    const struct {
        param_id id;
        std::int64_t set;
        // The value expected after clamping: instance is held to 1 to 32, so 0 becomes 1 and 40
        // becomes 32. The minimize_depth case is accepted unchanged.
        std::int64_t stored;
    } cases[] = {{param_id::instance, 0, 1},
                 {param_id::instance, 40, 32},
                 {param_id::reluctant_limit, 2000000000, 1073741824},
                 {param_id::minimize_depth, 1000000, 1000000}};
    for (const auto& c : cases) {
        manager.set_int64(ksat_param::raw(c.id), c.set);
        EXPECT_EQ(manager.get_int64(ksat_param::raw(c.id)), c.stored) << c.set;
    }
    manager.set_double(ksat_param::raw(param_id::search_time_limit), 0.5);
    EXPECT_DOUBLE_EQ(manager.get_double(ksat_param::raw(param_id::search_time_limit)), 1.0);
}

TEST_F(manager_fixture, second_registration_keeps_values) {
    manager.set_int64(ksat_param::raw(param_id::seed), 77);
    // Drops what the registration in SetUp logged, so that only the second one is counted.
    log.reset();
    ksat_param::init_map(manager);
    EXPECT_EQ(manager.get_int64(ksat_param::raw(param_id::seed)), 77);
    std::size_t repeated = 0;
    for (const auto& e : log.entries()) {
        if (e.text.find("already exists in map") != std::string::npos) ++repeated;
    }
    // One message per table row, so this number must change together with the row count above.
    EXPECT_EQ(repeated, 114u);
}

}  // namespace

// The parameter tables of the core, GLCS and KOVA together, as users and
// files see them: the saved configuration file and every descriptor stay
// byte for byte what the files in data/ hold (saved from the tables as they
// were before they moved onto the shared table helper).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/store/param_desc.h"
#include "core/testing/service_env.h"
#include "solvers/glcs/glcs_param.h"
#include "solvers/kova/model/kova_param.h"

namespace {

using zb::store::param;
using zb::store::param_desc;

std::string fixture_path(const char* name) {
    return (std::filesystem::path(VELMAR_MODULE_TEST_DATA) / name).string();
}

// Every registered descriptor, one tab-separated line per id in id order.
std::string descriptor_listing(zb::store::param_manager& params) {
    std::string out;
    for (param id = 1; id < 4000; ++id) {
        const param_desc& desc = params.get_param_desc(id);
        if (desc.name == zb::store::param_manager::unknown_name) continue;
        out += std::to_string(id) + '\t' + desc.name + '\t' + zb::store::value_type_name(desc.type) + '\t' +
               desc.default_value + '\t' + desc.min + '\t' + desc.max + '\t' + (desc.read_only ? "ro" : "rw") +
               '\t' + desc.description + '\n';
    }
    return out;
}

class param_tables_fixture : public ::testing::Test {
protected:
    param_tables_fixture() {
        glcs::glcs_param::init_map(env.params());
        zb::kova::kova_param::init_map(env.params());
        env.log().reset();
    }
    zb::testing::service_env env{{}, "velmar_param_tables"};
};

TEST_F(param_tables_fixture, saved_configuration_file_is_unchanged) {
    const std::string file = env.path("all.cfg");
    ASSERT_TRUE(env.params().save_config_file(file, true, {}, true));
    const std::string saved = zb::testing::read_bytes(file);
    EXPECT_EQ(saved, zb::testing::read_bytes(fixture_path("param_tables.cfg")));
}

TEST_F(param_tables_fixture, every_descriptor_is_unchanged) {
    const std::string listing = descriptor_listing(env.params());
    EXPECT_EQ(listing, zb::testing::read_bytes(fixture_path("param_tables.desc")));
}

}  // namespace

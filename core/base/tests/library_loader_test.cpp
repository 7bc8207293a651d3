#include "core/base/library_loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/testing/test_root.h"

namespace {

// The math library of this host, by path where it is found in a usual place.
std::string math_library_path() {
    for (const char* path : {"/lib/x86_64-linux-gnu/libm.so.6", "/usr/lib/x86_64-linux-gnu/libm.so.6",
                             "/lib/aarch64-linux-gnu/libm.so.6", "/usr/lib/aarch64-linux-gnu/libm.so.6",
                             "/lib64/libm.so.6", "/usr/lib64/libm.so.6"}) {
        if (access(path, R_OK) == 0) return path;
    }
    return "libm.so.6";
}

TEST(library_loader, empty_path_is_refused_and_keeps_the_stored_path) {
    zb::testing::log_capture capture;
    zb::library_loader loader;
    loader.set_lib_path("/opt/x/libkeep.so");
    EXPECT_FALSE(loader.load_dynamic_library(""));
    EXPECT_TRUE(capture.contains("Dynamic library path for loading is empty."));
    EXPECT_EQ(capture.log().level_of("Dynamic library path for loading is empty."), zb::logs::level_type::warning);
    EXPECT_EQ(loader.get_lib_path(), "/opt/x/libkeep.so");
    EXPECT_EQ(loader.get_lib_name(), "libkeep.so");
}

TEST(library_loader, failed_load_keeps_path_and_name_of_the_attempt) {
    zb::testing::log_capture capture;
    zb::library_loader loader;
    EXPECT_FALSE(loader.load_dynamic_library("/nonexistent/dir/libnothing.so"));
    EXPECT_FALSE(loader.is_loaded());
    EXPECT_EQ(loader.get_lib_path(), "/nonexistent/dir/libnothing.so");
    EXPECT_EQ(loader.get_lib_name(), "libnothing.so");
    EXPECT_TRUE(capture.contains_part("Dynamic library <libnothing.so> cannot be opened"));
    EXPECT_FALSE(loader.free_library());
}

TEST(library_loader, a_failed_load_keeps_the_platform_loaders_reason) {
    zb::testing::log_capture capture;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("velmar_loader_reasons_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string text_file = (folder / "libtext.so").string();
    // Longer than an ELF header, so its first bytes are read and refused.
    std::ofstream(text_file) << std::string(4, '\n') + std::string(200, 'x') + "\n";
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {"", "the library path is empty"},
        {(folder / "libmissing.so").string(), "No such file or directory"},
        {folder.string(), "Is a directory"},
        {text_file, "invalid ELF header"},
    };
    zb::library_loader loader;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_FALSE(loader.load_dynamic_library(c.path));
        EXPECT_NE(loader.get_load_error().find(c.reason), std::string::npos) << loader.get_load_error();
    }
    ASSERT_TRUE(loader.load_dynamic_library(math_library_path()));
    EXPECT_EQ(loader.get_load_error(), "");
    std::filesystem::remove_all(folder);
}

TEST(library_loader, lookups_without_a_library) {
    zb::testing::log_capture capture;
    zb::library_loader loader;
    EXPECT_EQ(loader.get_function_link(""), nullptr);
    EXPECT_TRUE(capture.contains("Function name is empty."));
    EXPECT_EQ(capture.log().level_of("Function name is empty."), zb::logs::level_type::error);

    EXPECT_EQ(loader.get_function_link("cos"), nullptr);
    const std::string not_loaded = "Unable to get function <cos> because Dynamic library <> is not loaded.";
    EXPECT_TRUE(capture.contains(not_loaded));
    EXPECT_EQ(capture.log().level_of(not_loaded), zb::logs::level_type::error);

    capture.log().reset();
    EXPECT_FALSE(loader.add_function_to_map("cos"));
    const auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, not_loaded);
    EXPECT_EQ(entries[1].text, "Function <cos> in dynamic library <> not found.");
    EXPECT_EQ(entries[1].level, zb::logs::level_type::warning);
    EXPECT_EQ(entries[1].function, "add_function_to_map");

    EXPECT_EQ(loader.get_function_from_map("cos"), nullptr);
    EXPECT_TRUE(capture.contains("Function <cos> in map not found."));
}

TEST(library_loader, loads_a_system_library_and_records_its_functions) {
    zb::testing::log_capture capture;
    zb::library_loader loader;
    const std::string path = math_library_path();
    ASSERT_TRUE(loader.load_dynamic_library(path)) << path;
    EXPECT_TRUE(loader.is_loaded());
    EXPECT_EQ(loader.get_lib_name(), "libm.so.6");

    ASSERT_TRUE(loader.add_function_to_map("cos"));
    using unary = double (*)(double);
    const auto cosine = reinterpret_cast<unary>(loader.get_function_from_map("cos"));
    ASSERT_NE(cosine, nullptr);
    EXPECT_EQ(cosine(0.0), 1.0);
    EXPECT_TRUE(capture.entries().empty());

    EXPECT_FALSE(loader.add_function_to_map("cos"));
    EXPECT_TRUE(capture.contains("Function <cos> already exists in dynamic library <libm.so.6>."));

    capture.log().reset();
    EXPECT_FALSE(loader.add_function_to_map("no_such_function_in_libm"));
    const auto entries = capture.entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, "Function <no_such_function_in_libm> in dynamic library <libm.so.6> not found.");
    EXPECT_EQ(loader.get_function_from_map("no_such_function_in_libm"), nullptr);

    EXPECT_TRUE(loader.free_library());
    EXPECT_FALSE(loader.is_loaded());
    EXPECT_EQ(loader.get_lib_path(), "");
    EXPECT_EQ(loader.get_lib_name(), "");
    EXPECT_EQ(loader.get_function_from_map("cos"), nullptr);
    EXPECT_FALSE(loader.free_library());
}

TEST(library_loader, loading_again_replaces_the_open_library) {
    zb::testing::log_capture capture;
    zb::library_loader loader;
    ASSERT_TRUE(loader.load_dynamic_library(math_library_path()));
    ASSERT_TRUE(loader.add_function_to_map("sqrt"));
    EXPECT_FALSE(loader.load_dynamic_library("/nonexistent/libother.so"));
    EXPECT_FALSE(loader.is_loaded());
    EXPECT_EQ(loader.get_lib_name(), "libother.so");
    // The functions of the closed library are gone with it.
    EXPECT_EQ(loader.get_function_from_map("sqrt"), nullptr);
}

}  // namespace

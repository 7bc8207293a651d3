/*
 * Checks how a running interpreter's version text is matched against the series the module was
 * built for, and pins the exact texts and version string the module reports.
 */
#include <gtest/gtest.h>

#include "module/version_info.h"

namespace {

using namespace zb::module_info;

TEST(version_info, only_the_built_for_interpreter_series_is_accepted) {
    struct series_case {
        const char* series;
        const char* running;
        bool accepted;
    };
    // A common prefix is not enough: "3.130" and "3.11.2" start with "3.13" and "3.1", but a
    // further digit follows. A dot, a plus or the end of the text closes the series.
    const series_case cases[] = {
        {"3.13", "3.13.0 (main, Oct  7 2024, 05:02:14) [GCC 12.2.0]", true},
        {"3.13", "3.13.9", true},
        {"3.13", "3.13.10", true},
        {"3.13", "3.13", true},
        {"3.13", "3.12.7", false},
        {"3.13", "3.14.0", false},
        {"3.13", "3.130", false},
        {"3.1", "3.11.2", false},
        {"3.11", "3.11.7+", true},
        {"3.11", "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(interpreter_matches(c.series, c.running), c.accepted) << c.series << " / " << c.running;
    }
    // A null on either side is a mismatch.
    EXPECT_FALSE(interpreter_matches(nullptr, "3.11.7"));
    EXPECT_FALSE(interpreter_matches("3.11", nullptr));
}

TEST(version_info, texts_name_the_module_and_the_interpreters) {
    EXPECT_EQ(interpreter_mismatch_message("3.11", "3.12.4 (main)"),
              "Python version mismatch: module was compiled for Python 3.11, but the interpreter version is "
              "incompatible: 3.12.4 (main).");
    EXPECT_EQ(module_text("brisel"), "module <brisel> - SAT & LP solvers and encoders.");
    EXPECT_EQ(submodule_text("brisel", "bxpr"), "submodule <brisel.bxpr>");
    // This literal must change together with module_version.
    EXPECT_STREQ(module_version, "0.3.1.2975");
}

}  // namespace

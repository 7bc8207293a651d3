// Where the tests find the benchmark corpus, and that its absence fails
// them (the corpus lives in the repository).

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "core/testing/corpus.h"
#include "core/testing/file_fixtures.h"

namespace {

// Sets (or clears) an environment variable for one scope, restoring it after.
class scoped_env {
public:
    scoped_env(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~scoped_env() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    scoped_env(const scoped_env&) = delete;
    scoped_env& operator=(const scoped_env&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

struct corpus_case {
    const char* name;
    bool folder_exists;
    std::optional<std::string> ci;
};

// CI's variable changes nothing: a missing folder is reported either way.
const corpus_case c_cases[] = {
    {"present_outside_ci", true, std::nullopt},  {"present_under_ci", true, "true"},
    {"missing_outside_ci", false, std::nullopt}, {"missing_with_ci_false", false, "false"},
    {"missing_under_ci", false, "true"},
};

class corpus_table : public ::testing::TestWithParam<corpus_case> {};

TEST_P(corpus_table, reports_the_missing_folder) {
    const corpus_case& c = GetParam();
    zb::testing::temp_dir dir("velmar_corpus");
    if (c.folder_exists) std::filesystem::create_directory(dir.path() + "/lp");
    const scoped_env corpus("VELMAR_CORPUS_DIR", dir.path() + "/");
    const scoped_env ci("CI", c.ci);
    EXPECT_EQ(zb::testing::corpus_dir(), dir.path());
    EXPECT_EQ(zb::testing::corpus_path("lp"), dir.path() + "/lp");
    const zb::testing::corpus_state state = zb::testing::check_corpus("lp");
    if (!c.folder_exists) {
        EXPECT_NE(state.missing.find("no benchmark corpus at " + dir.path() + "/lp"), std::string::npos)
            << state.missing;
        EXPECT_NE(state.missing.find("VELMAR_CORPUS_DIR"), std::string::npos) << state.missing;
    } else {
        EXPECT_EQ(state.missing, "");
    }
}

INSTANTIATE_TEST_SUITE_P(cases, corpus_table, ::testing::ValuesIn(c_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(corpus, an_empty_variable_leaves_the_configured_folder) {
    const scoped_env corpus("VELMAR_CORPUS_DIR", std::nullopt);
    const std::string configured = zb::testing::corpus_dir();
    ASSERT_FALSE(configured.empty());
    const scoped_env empty("VELMAR_CORPUS_DIR", std::string());
    EXPECT_EQ(zb::testing::corpus_dir(), configured);
}

// Only a test labelled unit may not read the corpus; outside ctest (no
// label) and under the corpus label the macro goes on to the folder check.
struct label_case {
    const char* name;
    std::optional<std::string> label;
    bool refused;
};

const label_case c_label_cases[] = {
    {"no_label", std::nullopt, false},
    {"corpus", "corpus", false},
    {"unit", "unit", true},
    {"empty", "", false},
};

class corpus_label_table : public ::testing::TestWithParam<label_case> {};

TEST_P(corpus_label_table, a_unit_test_that_reads_the_corpus_is_refused) {
    const label_case& c = GetParam();
    const scoped_env label("VELMAR_TEST_LABEL", c.label);
    const std::string fault = zb::testing::corpus_label_fault();
    if (c.refused) {
        EXPECT_NE(fault.find("labels it unit"), std::string::npos) << fault;
        EXPECT_NE(fault.find("CORPUS"), std::string::npos) << fault;
    } else {
        EXPECT_EQ(fault, "");
    }
}

INSTANTIATE_TEST_SUITE_P(cases, corpus_label_table, ::testing::ValuesIn(c_label_cases),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The macro fails under the unit label even where the folder is there.
TEST(corpus, the_macro_fails_a_test_labelled_unit) {
    zb::testing::temp_dir dir("velmar_corpus");
    std::filesystem::create_directory(dir.path() + "/lp");
    const scoped_env corpus("VELMAR_CORPUS_DIR", dir.path());
    const scoped_env label("VELMAR_TEST_LABEL", std::string("unit"));
    EXPECT_FATAL_FAILURE(ZB_REQUIRE_CORPUS("lp"), "labels it unit");
}

// A missing corpus fails the test, outside CI too: it is never skipped.
TEST(corpus, the_macro_fails_a_test_whose_corpus_is_missing) {
    zb::testing::temp_dir dir("velmar_corpus");
    const scoped_env corpus("VELMAR_CORPUS_DIR", dir.path());
    const scoped_env ci("CI", std::nullopt);
    const scoped_env label("VELMAR_TEST_LABEL", std::nullopt);
    EXPECT_FATAL_FAILURE(ZB_REQUIRE_CORPUS("lp"), "no benchmark corpus at");
}

}  // namespace

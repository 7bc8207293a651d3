/*
 * Exercises the table of option records behind HgOptions: its size and defaults, and the calls
 * that read, write, copy, check and reset options by name. The fixture passes root.options to the
 * table calls for their messages, while options is the set under test, so a test can compare both
 * the returned status and the logged text. A record points at a member of its own set, so a write
 * through the records shows in the plain members. Counts, positions and messages are spelled out,
 * so adding, moving or rewording an option means changing them here too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <variant>

#include "core/testing/file_fixtures.h"
#include "solvers/linh/util/HgOptionAccess.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh {
namespace {

using Value = std::variant<bool, int, double, std::string>;

// gtest builds this object anew for each test, so no value or log entry carries over. The root is
// declared first and is therefore built before the option set and destroyed after it.
class linh_options : public ::testing::Test {
protected:
    // Sets an option from text through the option set's own table.
    OptionStatus setText(const std::string& name, const std::string& text) {
        // The set's own log_options go in with its records, because setting log_file by text also
        // changes the stream kept there. The status is returned unchecked so that refusals can be
        // tested too.
        return setLocalOptionValue(root.options, name, options.log_options, options.records, text);
    }
    // Reads an option whose kind the caller need not know: it asks the table for the type, then
    // calls the reader overload for exactly that type, since a reader of another kind is refused.
    // The active alternative of the result records the kind, so comparing two Values tells 1 from
    // 1.0.
    Value value(const std::string& name) {
        HgOptionType type = HgOptionType::kBool;
        // A failed expectation does not stop the test, so type has a starting value and the switch
        // below has something defined to work on.
        EXPECT_EQ(getLocalOptionType(root.options, name, options.records, &type), OptionStatus::kOk) << name;
        switch (type) {
            case HgOptionType::kBool: {
                bool v = false;
                getLocalOptionValues(root.options, name, options.records, &v, nullptr);
                return v;
            }
            case HgOptionType::kInt: {
                int v = 0;
                getLocalOptionValues(root.options, name, options.records, &v, nullptr, nullptr, nullptr);
                return v;
            }
            case HgOptionType::kDouble: {
                double v = 0;
                getLocalOptionValues(root.options, name, options.records, &v, nullptr, nullptr, nullptr);
                return v;
            }
            case HgOptionType::kString: {
                std::string v;
                getLocalOptionValues(root.options, name, options.records, &v, nullptr);
                return v;
            }
        }
        return false;
    }
    // Keeps only the texts, in the order they were logged. Comparing the whole list also catches
    // an extra, missing or reordered message; levels are dropped.
    std::vector<std::string> logged() {
        std::vector<std::string> texts;
        for (const auto& entry : root.log().entries()) texts.push_back(entry.text);
        return texts;
    }

    testing::linh_log_root root;
    HgOptions options;
};

// The counts by kind must add up to the table size: 40 + 61 + 38 + 21 = 160. A new option changes
// the total and one kind, and the advanced count as well if it is an advanced one.
TEST_F(linh_options, fresh_set_holds_every_record_and_default) {
    // Fatal, because the fixed position 33 below would read past the end of a shorter table.
    ASSERT_EQ(options.records.size(), 160u);
    // Indexed by the numeric value of HgOptionType, so its values must stay within 0 to 3.
    int kinds[4] = {0, 0, 0, 0};
    int advanced = 0;
    for (const OptionRecord* record : options.records) {
        kinds[static_cast<int>(record->type)]++;
        advanced += record->advanced ? 1 : 0;
    }
    EXPECT_EQ(kinds[0], 40);
    EXPECT_EQ(kinds[1], 61);
    EXPECT_EQ(kinds[2], 38);
    EXPECT_EQ(kinds[3], 21);
    EXPECT_EQ(advanced, 61);
    // Three names pin the order of the table; later tests rely on it through positions 37 and 154.
    EXPECT_EQ(options.records.front()->name, "presolve");
    EXPECT_EQ(options.records[33]->name, "output_flag");
    EXPECT_EQ(options.records.back()->name, "centring_ratio_tolerance");
    EXPECT_EQ(checkOptions(root.options, options.records), OptionStatus::kOk);
    EXPECT_TRUE(root.log().contains("checkOptions: Options are OK"));

    const double inf = kHgInf;
    // Strings are wrapped in std::string because a bare literal is a pointer, which a variant may
    // store as bool. Numbers choose their alternative by literal type, so 128 demands an int
    // option and 1e-7 a double one: the loop checks the kind together with the value.
    const std::pair<const char*, Value> defaults[] = {
        {"time_limit", inf},
        {"objective_bound", inf},
        {"objective_target", -inf},
        {"dual_steepest_edge_weight_error_tolerance", inf},
        {"kkt_tolerance", 1e-7},
        {"mip_feasibility_tolerance", 1e-6},
        {"simplex_iteration_limit", 2147483647},
        {"analysis_level", 128},
        {"log_dev_level", 0},
        {"keep_n_rows", -1},
        {"output_flag", true},
        {"mip_heuristic_run_zi_round", false},
        {"presolve", std::string("auto")},
        {"vodo_parallel_type", std::string("both")},
        {"run_crossover", std::string("true")},
        {"ranging", std::string("false")},
        {"qcrash_strategy", std::string("ICA")},
        {"log_file", std::string()},
        {"mip_improving_solution_file", std::string()},
    };
    for (const auto& [name, expected] : defaults) EXPECT_EQ(value(name), expected) << name;
    EXPECT_EQ(options.log_options.log_stream, nullptr);
    EXPECT_EQ(options.log_options.output_flag, &options.output_flag);
    EXPECT_EQ(options.log_options.log_dev_level, &options.log_dev_level);
}

// One row of the case table. stored must use the alternative that matches the option's kind, such
// as 100.0 and not 100 for time_limit, or the comparison fails although the number is right.
struct text_case {
    const char* name;
    const char* option;
    // Surrounding spaces are dropped and solver words lowered, so " SIMPLEX " is stored as
    // simplex, while a file name such as Model.MPS keeps its case.
    const char* text;
    OptionStatus status;
    Value stored;         // the value afterwards (the default when refused)
    const char* message;  // the one logged text, or null for none
};

class linh_option_texts : public linh_options, public ::testing::WithParamInterface<text_case> {};

// Sets the text, reads the value back and only then compares the complete log, so the read through
// value() must stay silent too.
TEST_P(linh_option_texts, text_is_read_by_the_option_kind) {
    const text_case& c = GetParam();
    root.log_dev_level = 1;
    EXPECT_EQ(setText(c.option, c.text), c.status);
    EXPECT_EQ(value(c.option), c.stored);
    if (c.message == nullptr) {
        // The streamed part is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(logged().empty()) << logged().front();
    } else {
        EXPECT_EQ(logged(), std::vector<std::string>{c.message});
    }
}

constexpr OptionStatus kOk = OptionStatus::kOk;
constexpr OptionStatus kBad = OptionStatus::kIllegalValue;

// A number must use up its whole text: for threads, 1e3 scans as 1 from 1 of 3 characters and is
// refused. Bounds are inclusive, so 1 passes for mip_heuristic_effort, while 1.0000001 fails even
// though its message prints it rounded to 1. A message does not imply refusal: presolve accepts
// mip and still logs that it is not a listed word. The lambda makes the name field part of the
// test name, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    cases, linh_option_texts,
    ::testing::Values(
        text_case{"double_with_spaces", "time_limit", "  100  ", kOk, 100.0,
                  "setLocalOptionValue: Value = <100> converts via atoi as 100 so is 100 as double, and 100 via atof"},
        text_case{"double_inf", "time_limit", "INF", kOk, kHgInf, nullptr},
        text_case{"double_plus_inf", "objective_target", "+inf", kOk, kHgInf, nullptr},
        text_case{"double_minus_inf", "objective_bound", "-Inf", kOk, -kHgInf, nullptr},
        text_case{"double_exponent", "time_limit", "1e-3", kOk, 0.001, nullptr},
        text_case{"double_letters", "time_limit", "abc", kBad, kHgInf, nullptr},
        text_case{"double_two_points", "time_limit", "1.2.3", kBad, kHgInf, nullptr},
        text_case{"double_sign_only", "time_limit", "-", kBad, kHgInf, nullptr},
        text_case{"double_empty", "time_limit", "  ", kBad, kHgInf, nullptr},
        text_case{"double_nan", "time_limit", "nan", kBad, kHgInf, nullptr},
        text_case{"double_below", "time_limit", "-0.5", kBad, kHgInf,
                  "checkOptionValue: Value -0.5 for option <time_limit> is below lower bound of 0"},
        text_case{"double_at_bound", "mip_heuristic_effort", "1", kOk, 1.0,
                  "setLocalOptionValue: Value = <1> converts via atoi as 1 so is 1 as double, and 1 via atof"},
        text_case{"double_above", "mip_heuristic_effort", "1.0000001", kBad, 0.05,
                  "checkOptionValue: Value 1 for option <mip_heuristic_effort> is above upper bound of 1"},
        text_case{"int_plain", "threads", "4", kOk, 4, nullptr},
        text_case{"int_point", "threads", "4.0", kBad, 0, nullptr},
        text_case{"int_exponent", "threads", "1e3", kBad, 0,
                  "setLocalOptionValue: Value = <1e3> converts via sscanf as 1 by scanning 1 of 3 characters"},
        text_case{"int_sign_only", "threads", "+", kBad, 0,
                  "setLocalOptionValue: Value = <+> converts via sscanf as 0 by scanning 0 of 1 characters"},
        text_case{"int_empty", "threads", "", kBad, 0, nullptr},
        text_case{"int_too_large", "threads", "99999999999", kBad, 0,
                  "setLocalOptionValue: Value <99999999999> is outside the range of an integer"},
        text_case{"int_range_top", "simplex_crash_strategy", "9", kOk, 9, nullptr},
        text_case{"int_range_above", "simplex_crash_strategy", "10", kBad, 0,
                  "checkOptionValue: Value 10 for option <simplex_crash_strategy> is above upper bound of 9"},
        text_case{"int_most_negative", "user_objective_scale", "-2147483647", kOk, -2147483647, nullptr},
        text_case{"int_below_range", "user_bound_scale", "-2147483648", kBad, 0,
                  "checkOptionValue: Value -2147483648 for option <user_bound_scale> is below lower bound of "
                  "-2147483647"},
        text_case{"bool_false_word", "output_flag", "False", kOk, false, nullptr},
        text_case{"bool_letter", "mip_allow_restart", "F", kOk, false, nullptr},
        text_case{"bool_one", "mip_detect_symmetry", " 1 ", kOk, true, nullptr},
        text_case{"bool_no", "output_flag", "no", kBad, true,
                  "setLocalOptionValue: Value <no> cannot be interpreted as a bool"},
        text_case{"bool_empty", "output_flag", "", kBad, true,
                  "setLocalOptionValue: Value <> cannot be interpreted as a bool"},
        text_case{"string_lowered", "solver", " SIMPLEX ", kOk, std::string("simplex"), nullptr},
        text_case{"file_name_keeps_case", "write_model_file", "Model.MPS", kOk, std::string("Model.MPS"), nullptr},
        text_case{"presolve_mip", "presolve", "mip", kOk, std::string("mip"),
                  "Value <mip> for presolve option is not one of <false>, <auto> or <true>"},
        text_case{"presolve_on", "presolve", "on", kBad, std::string("auto"),
                  "Value <on> for presolve option is not one of <false>, <auto> or <true>"},
        text_case{"solver_vodo", "solver", "vodo", kBad, std::string("auto"), nullptr},
        text_case{"solver_ipt", "solver", "ipt", kBad, std::string("auto"),
                  "Value <ipt> for solver option is not one of <auto>, <simplex>, <ipm>, <ipm2>, <pdlp>, <qpasm> or "
                  "<duzero>"},
        text_case{"mip_lp_simplex", "mip_lp_solver", "simplex", kOk, std::string("simplex"), nullptr},
        text_case{"mip_lp_vodo", "mip_lp_solver", "vodo", kBad, std::string("auto"), nullptr},
        text_case{"mip_ipm_simplex", "mip_ipm_solver", "simplex", kBad, std::string("auto"),
                  "Value <simplex> for MIP IPM solver (\"mip_ipm_solver\") option is not one of <auto>, <ipm> or "
                  "<ipm2>"},
        text_case{"ranging_auto", "ranging", "auto", kBad, std::string("false"),
                  "Value <auto> for ranging option is not one of <false> or <true>"},
        text_case{"parallel_on", "parallel", "TRUE", kOk, std::string("true"), nullptr},
        text_case{"vodo_ordering_auto", "vodo_ordering", "auto", kOk, std::string("auto"), nullptr},
        text_case{"vodo_system_bad", "vodo_system", "cholesky", kBad, std::string("auto"),
                  "Value <cholesky> for vodo_system option is not one of <normaleq>, <augmented> or <auto>"},
        text_case{"vodo_parallel_bad", "vodo_parallel_type", "all", kBad, std::string("both"),
                  "Value <all> for vodo_parallel_type option is not one of <tree>, <node> or <both>"},
        text_case{"free_string", "qcrash_strategy", "anything", kOk, std::string("anything"), nullptr}),
    [](const ::testing::TestParamInfo<text_case>& param_info) { return std::string(param_info.param.name); });

// Names match exactly, including case: Time_Limit does not find time_limit. model_file has no
// record, so it is refused like an invented name.
TEST_F(linh_options, unknown_names_and_model_file_are_refused) {
    EXPECT_EQ(setText("model_file", "a.mps"), OptionStatus::kUnknownOption);
    EXPECT_EQ(setLocalOptionValue(root.options, "Time_Limit", options.records, 3.0), OptionStatus::kUnknownOption);
    int index = 0;
    EXPECT_EQ(getOptionIndex(root.options, "nothing", options.records, index), OptionStatus::kUnknownOption);
    // A failed lookup leaves the table size in index, one past the last position, so the status
    // has to be checked before index is used.
    EXPECT_EQ(index, 160);
    EXPECT_EQ(logged(), (std::vector<std::string>{"getOptionIndex: Option <model_file> is unknown",
                                                  "getOptionIndex: Option <Time_Limit> is unknown",
                                                  "getOptionIndex: Option <nothing> is unknown"}));
    EXPECT_EQ(getOptionIndex(root.options, "use_original_HFactor_logic", options.records, index), OptionStatus::kOk);
    EXPECT_EQ(index, 154);
}

// The type of the last argument picks the overload, which is then held against the record's kind.
// An int given to a double option is widened, 30 becoming 30.0, while a bool or double given to an
// int option is refused, although C++ itself would convert it.
TEST_F(linh_options, typed_setters_check_kind_and_range) {
    EXPECT_EQ(setLocalOptionValue(root.options, "time_limit", options.records, 30), OptionStatus::kOk);
    EXPECT_EQ(options.time_limit, 30.0);
    EXPECT_EQ(setLocalOptionValue(root.options, "threads", options.records, 8), OptionStatus::kOk);
    EXPECT_EQ(options.threads, 8);
    EXPECT_EQ(setLocalOptionValue(root.options, "output_flag", options.records, false), OptionStatus::kOk);
    EXPECT_FALSE(options.output_flag);
    // Drops whatever the accepted calls logged, so the list at the end holds the refusals alone.
    root.log().reset();

    EXPECT_EQ(setLocalOptionValue(root.options, "threads", options.records, true), OptionStatus::kIllegalValue);
    EXPECT_EQ(setLocalOptionValue(root.options, "presolve", options.records, 1), OptionStatus::kIllegalValue);
    EXPECT_EQ(setLocalOptionValue(root.options, "threads", options.records, 2.0), OptionStatus::kIllegalValue);
    EXPECT_EQ(setLocalOptionValue(root.options, "threads", options.records, -1), OptionStatus::kIllegalValue);
    // A nan compares false with both bounds and would slip through a plain range test, so it has a
    // check and a message of its own.
    EXPECT_EQ(setLocalOptionValue(root.options, "time_limit", options.records, std::nan("")),
              OptionStatus::kIllegalValue);
    // A refused call must not write: the values set earlier are still in place.
    EXPECT_EQ(options.threads, 8);
    EXPECT_EQ(options.time_limit, 30.0);
    EXPECT_EQ(logged(),
              (std::vector<std::string>{"setLocalOptionValue: Option <threads> cannot be assigned a bool",
                                        "setLocalOptionValue: Option <presolve> cannot be assigned an int",
                                        "setLocalOptionValue: Option <threads> cannot be assigned a double",
                                        "checkOptionValue: Value -1 for option <threads> is below lower bound of 0",
                                        "checkOptionValue: Value nan for option <time_limit> is not a number"}));
}

// Reading never converts in these cases, not even an int option into a double, although the setter
// accepts an int for a double option.
TEST_F(linh_options, readers_refuse_the_wrong_kind) {
    double as_double = 0;
    int as_int = 0;
    bool as_bool = false;
    std::string as_string;
    EXPECT_EQ(getLocalOptionValues(root.options, "threads", options.records, &as_double, nullptr, nullptr, nullptr),
              OptionStatus::kIllegalValue);
    EXPECT_EQ(getLocalOptionValues(root.options, "time_limit", options.records, &as_int, nullptr, nullptr, nullptr),
              OptionStatus::kIllegalValue);
    EXPECT_EQ(getLocalOptionValues(root.options, "solver", options.records, &as_bool, nullptr),
              OptionStatus::kIllegalValue);
    EXPECT_EQ(getLocalOptionValues(root.options, "threads", options.records, &as_string, nullptr),
              OptionStatus::kIllegalValue);
    EXPECT_EQ(logged(), (std::vector<std::string>{
                            "getLocalOptionValue: Option <threads> requires value of type int, not double",
                            "getLocalOptionValue: Option <time_limit> requires value of type double, not HgInt",
                            "getLocalOptionValue: Option <solver> requires value of type string, not bool",
                            "getLocalOptionValue: Option <threads> requires value of type int, not string"}));
    // The extra pointers receive lower bound, upper bound and default, in that order. upper goes
    // from 0 to 4 and fallback from 7 to 1, which shows that both were written.
    int lower = 0, upper = 0, fallback = 7;
    EXPECT_EQ(
        getLocalOptionValues(root.options, "simplex_strategy", options.records, &as_int, &lower, &upper, &fallback),
        OptionStatus::kOk);
    EXPECT_EQ(std::vector<int>({as_int, lower, upper, fallback}), std::vector<int>({1, 0, 4, 1}));
}

// Follows one open log file through copying, assignment and renaming. A copy takes over the FILE
// pointer itself, but its records and the pointers inside log_options must aim at its own members;
// otherwise setting threads on the copy would change the source.
TEST_F(linh_options, copies_own_their_records_and_share_the_log_stream) {
    zb::testing::temp_dir dir("linh_options");
    const std::string log_name = dir / "run.log";
    ASSERT_EQ(setText("log_file", log_name), OptionStatus::kOk);
    // Kept so that later checks compare identity: the same stream, not a second one opened on the
    // same file.
    FILE* const stream = options.log_options.log_stream;
    ASSERT_NE(stream, nullptr);

    HgOptions copy(options);
    EXPECT_EQ(copy.log_options.log_stream, stream);
    EXPECT_EQ(copy.log_options.output_flag, &copy.output_flag);
    ASSERT_EQ(copy.records.size(), 160u);
    // The static_cast is unchecked, so position 37 must remain the string record of log_file; the
    // size asserted above guards only the index.
    EXPECT_EQ(static_cast<OptionRecordString*>(copy.records[37])->value, &copy.log_file);
    ASSERT_EQ(setLocalOptionValue(root.options, "threads", copy.records, 6), OptionStatus::kOk);
    EXPECT_EQ(copy.threads, 6);
    EXPECT_EQ(options.threads, 0);

    HgOptions assigned;
    assigned = copy;
    EXPECT_EQ(assigned.threads, 6);
    EXPECT_EQ(assigned.log_file, log_name);
    EXPECT_EQ(assigned.log_options.log_stream, stream);
    EXPECT_EQ(assigned.log_options.log_to_console, &assigned.log_to_console);

    // The same name keeps the stream; an empty name closes it.
    ASSERT_EQ(setText("log_file", log_name), OptionStatus::kOk);
    EXPECT_EQ(options.log_options.log_stream, stream);
    ASSERT_EQ(setText("log_file", ""), OptionStatus::kOk);
    EXPECT_EQ(options.log_options.log_stream, nullptr);
    EXPECT_EQ(options.log_file, "");
}

// Members of source are assigned directly, which checks nothing, so passLocalOptions is where a
// bad value has to be caught.
TEST_F(linh_options, pass_checks_everything_before_copying_and_reset_restores_defaults) {
    HgOptions source;
    source.threads = 3;
    source.solver = "ipm";
    source.output_flag = false;
    ASSERT_EQ(passLocalOptions(root.options, source, options), OptionStatus::kOk);
    EXPECT_EQ(options.threads, 3);
    EXPECT_EQ(options.solver, "ipm");
    EXPECT_FALSE(options.output_flag);

    // 5 is fine for threads, but 99 exceeds the upper bound 4 of simplex_strategy. That
    // options.threads stays 3 shows the good value was not copied ahead of the bad one.
    source.threads = 5;
    source.simplex_strategy = 99;
    EXPECT_EQ(passLocalOptions(root.options, source, options), OptionStatus::kIllegalValue);
    EXPECT_EQ(options.threads, 3);
    // Legal again, so the next refusal can come only from ranging, which must be false or true.
    source.simplex_strategy = 1;
    source.ranging = "maybe";
    EXPECT_EQ(passLocalOptions(root.options, source, options), OptionStatus::kIllegalValue);
    EXPECT_EQ(options.threads, 3);

    // Needs only the records: they point at the members of options, which therefore change along
    // with them.
    resetLocalOptions(options.records);
    EXPECT_EQ(options.threads, 0);
    EXPECT_EQ(options.solver, "auto");
    EXPECT_TRUE(options.output_flag);
}

// Builds small tables over local variables instead of a full set. After the value pointer come
// lower bound, default and upper bound, as the logged [0, 3] and [2, 1] confirm.
TEST_F(linh_options, table_check_reports_duplicates_from_both_sides_and_bad_bounds) {
    int a = 0, b = 5;
    OptionRecordInt first("twin", "first", false, &a, 0, 0, 3);
    OptionRecordInt second("twin", "second", false, &b, 0, 1, 3);
    // Assigned after construction, so the check meets 5 whatever the record's constructor left in
    // b.
    b = 5;
    std::vector<OptionRecord*> table = {&first, &second};
    // Each record is compared with the other, so one shared name is reported twice. The check does
    // not stop there: it goes on to find 5 outside [0, 3].
    EXPECT_EQ(checkOptions(root.options, table), OptionStatus::kIllegalValue);
    EXPECT_EQ(logged(),
              (std::vector<std::string>{"checkOptions: Option 0 (\"twin\") has the same name as option 1 <twin>",
                                        "checkOptions: Option 1 (\"twin\") has the same name as option 0 <twin>",
                                        "checkOption: Option <twin> has value 5 inconsistent with bounds [0, 3]"}));
    // The first equal name wins a lookup in any table.
    int index = -1;
    EXPECT_EQ(getOptionIndex(root.options, "twin", table, index), OptionStatus::kOk);
    EXPECT_EQ(index, 0);

    root.log().reset();
    double x = 0;
    OptionRecordDouble inverted("inverted", "bounds the wrong way", false, &x, 2.0, 1.0, 1.0);
    // Two options over one variable would overwrite each other, so an equal value pointer counts
    // as an error just as an equal name does.
    OptionRecordDouble shared("shared", "same member", false, &x, 0.0, 1.0, 2.0);
    std::vector<OptionRecord*> bad = {&inverted, &shared};
    EXPECT_EQ(checkOptions(root.options, bad), OptionStatus::kIllegalValue);
    EXPECT_TRUE(root.log().contains("checkOption: Option <inverted> has inconsistent bounds [2, 1]"));
    EXPECT_TRUE(root.log().contains(
        "checkOptions: Option 1 (\"shared\") has the same value pointer as option 0 (\"inverted\")"));
    EXPECT_FALSE(root.log().contains("checkOptions: Options are OK"));
}

// A solver word may suit one kind of model and not another: qpasm passes for QP but not for LP.
// The family checks group words, so ipm2 counts as IPM and duzero as PDLP.
TEST_F(linh_options, solver_values_are_classified_per_model_kind) {
    EXPECT_TRUE(solverValidForLp("pdlp"));
    EXPECT_TRUE(solverValidForLp("vodo"));
    EXPECT_FALSE(solverValidForLp("qpasm"));
    EXPECT_TRUE(solverValidForMip("auto"));
    EXPECT_FALSE(solverValidForMip("simplex"));
    EXPECT_TRUE(solverValidForQp("qpasm"));
    EXPECT_FALSE(solverValidForQp("simplex"));
    EXPECT_TRUE(useIpm("ipm2"));
    EXPECT_FALSE(usePdlp("ipm2"));
    EXPECT_TRUE(usePdlp("duzero"));

    options.solver = "qpasm";
    options.output_flag = true;
    // Takes the whole option set instead of root.options and reads the solver word from it. An
    // unsuitable solver is only a warning here, as the text says the option is ignored.
    warnSolverInvalid(options, "LP");
    EXPECT_EQ(root.log().level_of("Solver <qpasm> is not available for LP. Option <solver> ignored"),
              zb::logs::level_type::warning);
}

}  // namespace
}  // namespace linh

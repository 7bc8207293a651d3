// The wrapper: which "linh." values reach the solver as options, the two
// status mappings, and the conversion of models and solutions.

#include "solvers/linh/wrapper/linh_wrapper.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/testing/service_env.h"
#include "model/lp_storage.h"
#include "core/base/stru.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/util/HgOptionAccess.h"
#include "solvers/testing/linh_lp.h"
#include "solvers/linh/wrapper/hg_zb_converter.h"
#include "solvers/linh/wrapper/linh_param.h"

namespace {

using linh::HgModelStatus;
using linhg::linh_param;
using linhg::linh_wrapper;
using zb::result_status;
using zb::lp::c_infinity;

// The reasons of the values LINH's option table refuses, in order.
std::vector<std::string> refused_texts() {
    std::vector<std::string> texts;
    for (linhg::refused_option& refused : linhg::refused_options()) texts.push_back(std::move(refused.reason));
    return texts;
}

struct wrapper_env : zb::testing::service_env {
    wrapper_env() : zb::testing::service_env(linh_param::rows()) {}
    void set(const std::map<std::string, std::string>& keys) { params().set_values_from_str_map(keys); }
};

TEST(linh_wrapper, only_values_that_differ_from_their_defaults_become_options) {
    wrapper_env env;
    env.set({{"linh.simplex_strategy", "4"},
             {"linh.primal_feasibility_tolerance", "1e-6"},
             {"linh.log_to_console", "false"},
             {"linh.simplex_dualize_strategy", "1"},
             {"linh.write_model_file", "model.mps"}});
    linh_wrapper wrapper;
    ASSERT_TRUE(wrapper.init(false));
    const linh::HgOptions& options = wrapper.solver->getOptions();
    EXPECT_EQ(options.simplex_strategy, 4);
    EXPECT_EQ(options.primal_feasibility_tolerance, 1e-6);
    EXPECT_FALSE(options.log_to_console);
    EXPECT_EQ(options.simplex_dualize_strategy, 1);
    // Registered defaults leave the solver's own defaults in place.
    EXPECT_EQ(options.analysis_level, linh::HgOptions().analysis_level);
    EXPECT_EQ(options.time_limit, c_infinity);
    EXPECT_FALSE(env.logged_part("write_model_file")) << "a text key with an empty default is never passed";
}

TEST(linh_wrapper, time_limits_pass_unless_they_equal_the_infinite_default) {
    const struct {
        const char* text;
        double expected;
    } cases[] = {{"1e+300", c_infinity}, {"1e300", c_infinity}, {"2.5", 2.5}, {"0", 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        wrapper_env env;
        env.set({{"linh.time_limit", c.text}});
        linh_wrapper wrapper;
        ASSERT_TRUE(wrapper.init(false));
        // The store reads 1e+300 as infinity, which is the default: nothing passes.
        EXPECT_EQ(wrapper.solver->getOptions().time_limit, c.expected);
    }
}

TEST(linh_wrapper, a_changed_file_prefix_is_refused_by_the_solver_and_nothing_else_changes) {
    wrapper_env env;
    env.set({{"linh.statistics_prefix", "mine"}});
    linh_wrapper wrapper;
    ASSERT_TRUE(wrapper.init(false));
    EXPECT_TRUE(env.logged_part("Option <statistics_prefix> is unknown"));
    EXPECT_EQ(wrapper.solver->getOptions().simplex_strategy, linh::HgOptions().simplex_strategy);
}

// The wrapper passes a value on only where it differs from the row's
// default, so every row's default must be LINH's own default of the option
// the row names: otherwise the value a listing shows is not the one used.
// The last rows name the adapter's files and no option, and three rows name
// no option of LINH (the solver refuses them when set); every other row
// names one, of its own type (or text that LINH scans as its integer).
TEST(linh_wrapper, every_option_row_defaults_to_linhs_own_default) {
    const linh::HgOptions solver_options;
    std::vector<std::string> differing;
    std::vector<std::string> without_option;
    for (const zb::store::param_row& row : linh_param::rows()) {
        if (row.id < linh_param::first_option_id || row.id >= linh_param::write_solution_prefix) continue;
        const std::string name = std::string(row.key).substr(5);
        const linh::OptionRecord* record = nullptr;
        for (const linh::OptionRecord* candidate : solver_options.records)
            if (candidate->name == name) record = candidate;
        if (record == nullptr) {
            without_option.push_back(row.key);
            continue;
        }
        bool error = false;
        const std::string text = row.default_value;
        std::string linh_default;
        bool same = false;
        switch (record->type) {
            case linh::HgOptionType::kBool: {
                const bool value = static_cast<const linh::OptionRecordBool*>(record)->default_value;
                linh_default = value ? "true" : "false";
                same = row.type == zb::store::value_type::bool_type && zb::stru::scan_bool(text, error) == value;
                break;
            }
            case linh::HgOptionType::kInt: {
                // A text row passes its text, which LINH scans as an integer.
                const int value = static_cast<const linh::OptionRecordInt*>(record)->default_value;
                linh_default = std::to_string(value);
                same =
                    (row.type == zb::store::value_type::int_type || row.type == zb::store::value_type::string_type) &&
                    zb::stru::scan_int(text, error) == value;
                break;
            }
            case linh::HgOptionType::kDouble: {
                const double value = static_cast<const linh::OptionRecordDouble*>(record)->default_value;
                linh_default = std::to_string(value);
                const double scanned = zb::stru::scan_double(text, error);
                const double registered = scanned == 1e300 ? c_infinity : scanned == -1e300 ? -c_infinity : scanned;
                same = row.type == zb::store::value_type::double_type && registered == value;
                break;
            }
            case linh::HgOptionType::kString:
                linh_default = static_cast<const linh::OptionRecordString*>(record)->default_value;
                same = row.type == zb::store::value_type::string_type && text == linh_default;
                break;
        }
        if (!same || error) differing.push_back(std::string(row.key) + ": " + text + " (LINH " + linh_default + ")");
    }
    EXPECT_EQ(differing, std::vector<std::string>{});
    EXPECT_EQ(without_option,
              (std::vector<std::string>{"linh.pdlp_scaling", "linh.user_cost_scale", "linh.pdlp_e_restart_method"}));
}

// Every option row against LINH's own option of the same name: no key
// takes a value its option would refuse. The keys whose registered range
// once went past the option's now read the option's: a value beyond it is
// refused where the key is read, naming the option's range, while the
// option's own bounds pass both the key and the solver.
TEST(linh_wrapper, no_key_takes_a_value_beyond_the_range_of_linhs_own_option) {
    const linh::HgOptions solver_options;
    std::vector<std::string> wider;
    for (const zb::store::param_row& row : linh_param::rows()) {
        if (row.id < linh_param::first_option_id) continue;
        const std::string name = std::string(row.key).substr(5);
        for (const linh::OptionRecord* record : solver_options.records) {
            if (record->name != name) continue;
            bool error = false;
            if (record->type == linh::HgOptionType::kInt && row.type == zb::store::value_type::int_type) {
                const auto* numbers = static_cast<const linh::OptionRecordInt*>(record);
                if (zb::stru::scan_int(std::string(row.min), error) < numbers->lower_bound ||
                    zb::stru::scan_int(std::string(row.max), error) > numbers->upper_bound)
                    wider.push_back(row.key);
            }
            if (record->type == linh::HgOptionType::kDouble && row.type == zb::store::value_type::double_type) {
                const auto* numbers = static_cast<const linh::OptionRecordDouble*>(record);
                const auto bound = [](const std::string& text) {
                    bool scan_error = false;
                    const double value = zb::stru::scan_double(text, scan_error);
                    return value == 1e300 ? c_infinity : value == -1e300 ? -c_infinity : value;
                };
                if (bound(std::string(row.min)) < numbers->lower_bound ||
                    bound(std::string(row.max)) > numbers->upper_bound)
                    wider.push_back(row.key);
            }
            EXPECT_FALSE(error) << row.key;
        }
    }
    EXPECT_EQ(wider, std::vector<std::string>{});

    const struct {
        const char* key;
        const char* refused;
        const char* taken;
        const char* reason;
    } cases[] = {
        {"linh.log_dev_level", "4", "3", "it takes an integer from 0 to 3"},
        {"linh.simplex_scale_strategy", "5", "4", "it takes an integer from 0 to 4"},
        {"linh.mip_heuristic_ls_mip_speed_lb", "100.5", "100", "it takes a number from 0 to 100"},
        {"linh.pdlp_optimality_tolerance", "5e-11", "1e-10", "it takes a number from 1e-10 to 1"},
        {"linh.start_crossover_tolerance", "2", "1", "it takes a number from 1e-12 to 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        wrapper_env env;
        env.params().set_refuse_out_of_range(true);
        env.set({{c.key, c.refused}});
        EXPECT_EQ(env.params().get_out_of_range_values(),
                  std::vector<std::string>{std::string("invalid value <") + c.refused + "> for parameter <" + c.key +
                                           ">: " + c.reason});
        env.set({{c.key, c.taken}});
        EXPECT_EQ(env.params().get_out_of_range_values().size(), 1u) << "the option's own bound is taken";
        EXPECT_TRUE(refused_texts().empty());
    }
}

// A text key of an option with a fixed set of words: its help lists the
// words LINH's check takes (for "linh.presolve" also <mip>), as the option's
// own description does, and every listed word is taken.
TEST(linh_wrapper, a_word_key_lists_in_its_help_the_words_linh_takes) {
    const linh::HgOptions solver_options;
    for (const zb::store::param id : {linh_param::presolve, linh_param::solver}) {
        const zb::store::param_row* row = zb::store::find_row(linh_param::rows(), id);
        ASSERT_NE(row, nullptr);
        SCOPED_TRACE(row->key);
        const std::string name = std::string(row->key).substr(5);
        const std::vector<std::string> words = linh::optionValueWords(name);
        ASSERT_FALSE(words.empty());
        std::string listed;
        for (std::size_t i = 0; i < words.size(); i++)
            listed += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + ("<" + words[i] + ">");
        EXPECT_NE(std::string(row->help).find(listed), std::string::npos) << row->help;
        for (const linh::OptionRecord* record : solver_options.records)
            if (record->name == name) {
                EXPECT_NE(record->description.find(listed), std::string::npos);
            }
        for (const std::string& word : words) {
            wrapper_env env;
            env.set({{row->key, word}});
            EXPECT_TRUE(refused_texts().empty()) << word;
        }
    }
}

// The help of "linh.solver" lists the values its refusal lists, and what it
// says of them holds for each: an LP is solved, a MIP keeps its integrality
// and a QP its quadratic term whatever the value, and only <ipm> is refused
// for a QP.
TEST(linh_wrapper, the_solver_key_lists_its_values_and_never_drops_integrality_or_the_quadratic_term) {
    const std::vector<std::string> words = linh::optionValueWords("solver");
    std::string listed;
    for (std::size_t i = 0; i < words.size(); i++)
        listed += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + ("<" + words[i] + ">");
    const zb::store::param_row* row = zb::store::find_row(linh_param::rows(), linh_param::solver);
    ASSERT_NE(row, nullptr);
    EXPECT_NE(std::string(row->help).find(listed), std::string::npos) << row->help;
    const linh::HgOptions solver_options;
    for (const linh::OptionRecord* record : solver_options.records)
        if (record->name == "solver") {
            EXPECT_EQ(record->description, row->help) << "one text for both";
        }

    // min -x - y over x + 2y <= 4, 3x + y <= 6, x, y >= 0: -2.8 at (1.6, 1.2),
    // and -2 at the integer points (0, 2), (1, 1) and (2, 0).
    const linh::HgLp lp = linh::testing::smallLp();
    linh::HgLp mip = lp;
    mip.integrality_ = {linh::HgVarType::kInteger, linh::HgVarType::kInteger};
    // The same with x^2 + y^2 added: -0.5 at (0.5, 0.5), inside the rows.
    linh::HgModel qp;
    qp.lp_ = lp;
    qp.hessian_.dim_ = 2;
    qp.hessian_.start_ = {0, 1, 2};
    qp.hessian_.index_ = {0, 1};
    qp.hessian_.value_ = {2.0, 2.0};
    const auto solve = [](linh::HgModel model, const std::string& word, double& objective) {
        linh::linh_solver solver(linhg::solver_entries());
        solver.setOptionValue("output_flag", false);
        solver.setOptionValue("solver", word);
        if (solver.passModel(std::move(model)) == linh::HgStatus::kError) return linh::HgModelStatus::kNotset;
        solver.run();
        objective = solver.getInfo().objective_function_value;
        return solver.getModelStatus();
    };
    for (const std::string& word : words) {
        SCOPED_TRACE(word);
        double objective = 0.0;
        linh::HgModel model;
        model.lp_ = lp;
        ASSERT_EQ(solve(model, word, objective), HgModelStatus::kOptimal);
        EXPECT_NEAR(objective, -2.8, 1e-6);
        model.lp_ = mip;
        ASSERT_EQ(solve(model, word, objective), HgModelStatus::kOptimal);
        EXPECT_NEAR(objective, -2.0, 1e-6);
        if (word == "ipm") {
            EXPECT_EQ(solve(qp, word, objective), HgModelStatus::kModelError);
            continue;
        }
        ASSERT_EQ(solve(qp, word, objective), HgModelStatus::kOptimal);
        EXPECT_NEAR(objective, -0.5, 1e-6);
    }
}

// Values LINH would drop with a message of its own and go on with its
// default, found before a run: words outside an option's vocabulary (after
// LINH's own lower-casing), a text row of an integer option that is no
// integer, a key that names no option of LINH.
TEST(linh_wrapper, values_linh_would_drop_are_named_before_a_run) {
    const struct {
        const char* key;
        const char* value;
        const char* reason;  // empty: taken
    } cases[] = {
        {"linh.solver", "foo", "LINH takes one of auto, simplex, ipm, ipm2, pdlp, qpasm, duzero"},
        {"linh.solver", "vodo", "LINH takes one of auto, simplex, ipm, ipm2, pdlp, qpasm, duzero"},
        {"linh.solver", " SIMPLEX ", ""},
        {"linh.presolve", "maybe", "LINH takes one of false, auto, true, mip"},
        {"linh.presolve", "mip", ""},
        {"linh.ranging", "auto", "LINH takes one of false, true"},
        {"linh.simplex_dualize_strategy", "true", "LINH takes an integer from -1 to 1"},
        {"linh.simplex_permute_strategy", "-1", ""},
        {"linh.pdlp_scaling", "false", "LINH has no option <pdlp_scaling> to take it"},
        {"linh.statistics_prefix", "mine", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        wrapper_env env;
        env.set({{c.key, c.value}});
        const std::vector<std::string> refused = refused_texts();
        if (std::string(c.reason).empty()) {
            EXPECT_TRUE(refused.empty()) << refused.front();
            continue;
        }
        EXPECT_EQ(refused, std::vector<std::string>{std::string("invalid value <") + c.value + "> for parameter <" +
                                                    c.key + ">: " + c.reason});
    }
}

TEST(linh_wrapper, model_statuses_map_to_result_statuses) {
    const struct {
        HgModelStatus status;
        bool has_values;
        result_status expected;
        bool takes_solution;
    } cases[] = {
        {HgModelStatus::kNotset, false, result_status::unknown, false},
        {HgModelStatus::kLoadError, false, result_status::error, false},
        {HgModelStatus::kSolveError, false, result_status::error, false},
        {HgModelStatus::kModelEmpty, false, result_status::error, false},
        {HgModelStatus::kOptimal, true, result_status::optimum, true},
        {HgModelStatus::kInfeasible, false, result_status::infeasible, false},
        // Neither proves infeasibility: unknown, never infeasible.
        {HgModelStatus::kUnboundedOrInfeasible, false, result_status::unknown, false},
        {HgModelStatus::kObjectiveBound, false, result_status::unknown, false},
        {HgModelStatus::kUnbounded, false, result_status::unbounded, false},
        {HgModelStatus::kObjectiveTarget, true, result_status::feasible, true},
        {HgModelStatus::kTimeLimit, true, result_status::timeout, true},
        {HgModelStatus::kIterationLimit, true, result_status::timeout, true},
        {HgModelStatus::kUnknown, false, result_status::unknown, false},
        {HgModelStatus::kSolutionLimit, true, result_status::timeout, true},
        {HgModelStatus::kInterrupt, true, result_status::timeout, true},
        {HgModelStatus::kInterrupt, false, result_status::error, false},
        {HgModelStatus::kMemoryLimit, false, result_status::error, false},
        {HgModelStatus::kInterruptedBySolver, false, result_status::unknown, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(linh::utilModelStatusToString(c.status) + (c.has_values ? " with values" : ""));
        EXPECT_EQ(linhg::result_status_from_model_status(c.status, c.has_values), c.expected);
        EXPECT_EQ(linhg::model_status_takes_solution(c.status, c.has_values), c.takes_solution);
    }
}

// The result a tree node reads: an optimum first, then any feasible primal
// point, then errors, infeasibility and timeouts; everything else unknown.
TEST(linh_wrapper, model_statuses_map_to_node_results) {
    const struct {
        HgModelStatus status;
        result_status without_point;
    } cases[] = {
        {HgModelStatus::kNotset, result_status::unknown},
        {HgModelStatus::kLoadError, result_status::unknown},
        {HgModelStatus::kModelError, result_status::error},
        {HgModelStatus::kPresolveError, result_status::unknown},
        {HgModelStatus::kSolveError, result_status::error},
        {HgModelStatus::kPostsolveError, result_status::unknown},
        {HgModelStatus::kModelEmpty, result_status::unknown},
        {HgModelStatus::kOptimal, result_status::optimum},
        {HgModelStatus::kInfeasible, result_status::infeasible},
        {HgModelStatus::kUnboundedOrInfeasible, result_status::unknown},
        {HgModelStatus::kUnbounded, result_status::unknown},
        {HgModelStatus::kObjectiveBound, result_status::unknown},
        {HgModelStatus::kObjectiveTarget, result_status::unknown},
        {HgModelStatus::kTimeLimit, result_status::timeout},
        {HgModelStatus::kIterationLimit, result_status::unknown},
        {HgModelStatus::kUnknown, result_status::unknown},
        {HgModelStatus::kSolutionLimit, result_status::unknown},
        {HgModelStatus::kInterrupt, result_status::timeout},
        {HgModelStatus::kMemoryLimit, result_status::unknown},
        {HgModelStatus::kInterruptedBySolver, result_status::unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(linh::utilModelStatusToString(c.status));
        EXPECT_EQ(linhg::node_status_from_model_status(c.status, false), c.without_point);
        const result_status with_point =
            c.status == HgModelStatus::kOptimal ? result_status::optimum : result_status::feasible;
        EXPECT_EQ(linhg::node_status_from_model_status(c.status, true), with_point);
    }
}

TEST(linh_wrapper, a_nan_value_differs_from_every_default_and_is_passed) {
    wrapper_env env;
    env.params().set_double(linh_param::mip_rel_gap, std::numeric_limits<double>::quiet_NaN());
    linh_wrapper wrapper;
    ASSERT_TRUE(wrapper.init(false));
    // LINH is asked and judges the value itself: it refuses a NaN and keeps its default.
    EXPECT_TRUE(env.logged_part("Value nan for option <mip_rel_gap> is not a number"));
    EXPECT_EQ(wrapper.solver->getOptions().mip_rel_gap, linh::HgOptions().mip_rel_gap);
}

// min x0 + 2 x1 s.t. x0 + x1 >= 1 (r0), x1 <= 3 (r1), with `described` of
// the two columns named in the storage.
std::shared_ptr<zb::lp::lp_model> small_model(zb::lp::var_type kind = zb::lp::var_type::floating) {
    auto st = std::make_shared<zb::lp::lp_storage>();
    st->set_model_name("small");
    st->add_var("x0");
    st->add_var("x1");
    st->set_var_bound_info(0, 0.0, 10.0);
    st->set_var_bound_info(1, -c_infinity, 3.0);
    st->col_info(1).set_var_type(kind);
    st->update_objective_size(2);
    st->add_objective_item(0, 1.0);
    st->add_objective_item(1, 2.0);
    st->add_row_info(zb::lp::ineq_type::greater_equal, "r0");
    st->set_row_borders(0, 1.0, c_infinity);
    st->add_row_info(zb::lp::ineq_type::less_equal, "r1");
    st->set_row_borders(1, -c_infinity, 3.0);
    st->add_cell(0, 0, 1.0);
    st->add_cell(0, 1, 1.0);
    st->add_cell(1, 1, 1.0);
    st->validate_data();
    auto model = std::make_shared<zb::lp::lp_model>();
    EXPECT_TRUE(model->init_from_storage(st, true));
    return model;
}

TEST(hg_zb_converter, an_lp_model_becomes_a_column_wise_hg_lp) {
    wrapper_env env;
    linh::HgLp lp;
    ASSERT_TRUE(linhg::hg_zb_converter().read_hg_model_from_lp_model(*small_model(), lp));
    EXPECT_EQ(lp.num_col_, 2);
    EXPECT_EQ(lp.num_row_, 2);
    EXPECT_EQ(lp.model_name_, "small");
    EXPECT_EQ(lp.sense_, linh::ObjSense::kMinimize);
    EXPECT_EQ(lp.col_cost_, (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(lp.col_lower_, (std::vector<double>{0.0, -c_infinity}));
    EXPECT_EQ(lp.col_upper_, (std::vector<double>{10.0, 3.0}));
    EXPECT_EQ(lp.row_lower_, (std::vector<double>{1.0, -c_infinity}));
    EXPECT_EQ(lp.row_upper_, (std::vector<double>{c_infinity, 3.0}));
    EXPECT_EQ(lp.col_names_, (std::vector<std::string>{"x0", "x1"}));
    EXPECT_EQ(lp.row_names_, (std::vector<std::string>{"r0", "r1"}));
    EXPECT_TRUE(lp.integrality_.empty()) << "a pure LP has no integrality list";
    EXPECT_EQ(lp.a_matrix_.start_, (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(lp.a_matrix_.index_, (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(lp.a_matrix_.value_, (std::vector<double>{1.0, 1.0, 1.0}));
}

TEST(hg_zb_converter, lines_grown_past_the_storage_are_named_by_position_and_a_used_lp_is_refilled) {
    wrapper_env env;
    // First filled from a MIP of the same names, then from the small LP
    // grown by a column x2 in [1, 4] (cell in r1) and a row 0 <= x0 + x2 <= 5.
    linh::HgLp lp;
    ASSERT_TRUE(linhg::hg_zb_converter().read_hg_model_from_lp_model(*small_model(zb::lp::var_type::integer), lp));
    ASSERT_EQ(lp.integrality_.size(), 2u);
    std::shared_ptr<zb::lp::lp_model> model = small_model();
    zb::math::sparse_vector_t<double> column;
    column.set_full_size(2);
    column.set_cell(1, 2.0, true);
    ASSERT_TRUE(model->add_column_to_constraint_matrix(column, 1.0, 4.0));
    zb::math::sparse_vector_t<double> row;
    row.set_full_size(3);
    row.set_cell(0, 1.0, true);
    row.set_cell(2, 1.0, true);
    ASSERT_TRUE(model->add_row_to_constraint_matrix(row, 0.0, 5.0));
    ASSERT_TRUE(linhg::hg_zb_converter().read_hg_model_from_lp_model(*model, lp));
    EXPECT_EQ(lp.num_col_, 3);
    EXPECT_EQ(lp.num_row_, 3);
    EXPECT_EQ(lp.col_names_, (std::vector<std::string>{"x0", "x1", "var_2"}));
    EXPECT_EQ(lp.row_names_, (std::vector<std::string>{"r0", "r1", "row_2"}));
    EXPECT_EQ(lp.col_cost_, (std::vector<double>{1.0, 2.0, 0.0}));
    EXPECT_EQ(lp.col_lower_, (std::vector<double>{0.0, -c_infinity, 1.0}));
    EXPECT_EQ(lp.col_upper_, (std::vector<double>{10.0, 3.0, 4.0}));
    EXPECT_EQ(lp.row_lower_, (std::vector<double>{1.0, -c_infinity, 0.0}));
    EXPECT_EQ(lp.row_upper_, (std::vector<double>{c_infinity, 3.0, 5.0}));
    EXPECT_TRUE(lp.integrality_.empty());
    EXPECT_EQ(lp.a_matrix_.start_, (std::vector<int>{0, 2, 4, 6}));
    EXPECT_EQ(lp.a_matrix_.index_, (std::vector<int>{0, 2, 0, 1, 1, 2}));
}

TEST(hg_zb_converter, the_quadratic_objective_doubles_its_diagonal_on_the_way_in_and_halves_it_out) {
    wrapper_env env;
    // Cells (0, 0) = 3 and (1, 0) = 3: the objective term 3 x0^2 + 3 x0 x1.
    std::shared_ptr<zb::lp::lp_model> model = small_model();
    model->set_objective_quad_item(0, 0, 3.0);
    model->set_objective_quad_item(1, 0, 3.0);
    linh::HgModel hg_model;
    ASSERT_TRUE(linhg::hg_zb_converter().read_hg_model_from_lp_model(*model, hg_model));
    EXPECT_EQ(hg_model.hessian_.dim_, 2);
    EXPECT_EQ(hg_model.hessian_.format_, linh::HgHessianFormat::kTriangular);
    EXPECT_EQ(hg_model.hessian_.start_, (std::vector<int>{0, 2, 2}));
    EXPECT_EQ(hg_model.hessian_.index_, (std::vector<int>{0, 1}));
    EXPECT_EQ(hg_model.hessian_.value_, (std::vector<double>{6.0, 3.0}));
    // Both forms give one objective value at x = (1, 2): 3 + 6 = 9.
    std::vector<double> qx;
    hg_model.hessian_.product({1.0, 2.0}, qx);
    EXPECT_DOUBLE_EQ(0.5 * (qx[0] * 1.0 + qx[1] * 2.0), 9.0);

    zb::lp::lp_model back;
    ASSERT_TRUE(linhg::hg_zb_converter().read_lp_model_from_hg_model(hg_model, "back", back));
    EXPECT_EQ(back.get_objective_quad_item(0, 0), 3.0);
    EXPECT_EQ(back.get_objective_quad_item(1, 0), 3.0);
    EXPECT_EQ(back.get_objective_quad_count(), 2u);

    // A square Hessian keeps each symmetric pair in one cell.
    linh::HgModel square = hg_model;
    square.hessian_.format_ = linh::HgHessianFormat::kSquare;
    square.hessian_.start_ = {0, 1, 2};
    square.hessian_.index_ = {1, 0};
    square.hessian_.value_ = {4.0, 4.0};
    zb::lp::lp_model from_square;
    ASSERT_TRUE(linhg::hg_zb_converter().read_lp_model_from_hg_model(square, "square", from_square));
    EXPECT_EQ(from_square.get_objective_quad_item(1, 0), 4.0);
    EXPECT_TRUE(env.logged("HG-ZB converter: input Hg quadratic cells (2) != LP storage non-zero cells (1)"));
}

TEST(hg_zb_converter, column_kinds_travel_both_ways) {
    wrapper_env env;
    const struct {
        zb::lp::var_type kind;
        linh::HgVarType hg;
        zb::lp::var_type back;
    } cases[] = {
        {zb::lp::var_type::integer, linh::HgVarType::kInteger, zb::lp::var_type::integer},
        {zb::lp::var_type::binary, linh::HgVarType::kInteger, zb::lp::var_type::integer},
        {zb::lp::var_type::semi, linh::HgVarType::kSemiContinuous, zb::lp::var_type::semi},
        {zb::lp::var_type::semi_int, linh::HgVarType::kSemiInteger, zb::lp::var_type::semi_int},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(zb::lp::get_var_type_name(c.kind));
        linh::HgLp lp;
        ASSERT_TRUE(linhg::hg_zb_converter().read_hg_model_from_lp_model(*small_model(c.kind), lp));
        ASSERT_EQ(lp.integrality_.size(), 2u) << "one kind other than continuous gives a full list";
        EXPECT_EQ(lp.integrality_[0], linh::HgVarType::kContinuous);
        EXPECT_EQ(lp.integrality_[1], c.hg);
        EXPECT_EQ(linhg::convert_hg_var_type(c.hg), c.back);
    }
    EXPECT_EQ(linhg::convert_hg_var_type(linh::HgVarType::kImplicitInteger), zb::lp::var_type::floating);
}

TEST(hg_zb_converter, solutions_carry_column_values_only) {
    wrapper_env env;
    linhg::hg_zb_converter converter;
    linh::HgSolution hg;
    zb::lp::lp_solution zb_solution;
    EXPECT_FALSE(converter.convert_to_lp_solution(hg, zb_solution));
    EXPECT_TRUE(env.logged("H-solution has invalid values."));
    hg.value_valid = true;
    EXPECT_FALSE(converter.convert_to_lp_solution(hg, zb_solution));
    EXPECT_TRUE(env.logged("H-solution is empty."));
    hg.col_value = {1.5, -2.0};
    ASSERT_TRUE(converter.convert_to_lp_solution(hg, zb_solution));
    EXPECT_EQ(zb_solution.get_x_size(), 2u);
    EXPECT_EQ(zb_solution.get_x(1), -2.0);
    EXPECT_FALSE(zb_solution.is_valid()) << "the model recomputes the objective";

    linh::HgSolution back;
    ASSERT_TRUE(converter.convert_to_hg_solution(zb_solution, back));
    EXPECT_TRUE(back.value_valid);
    EXPECT_EQ(back.col_value, hg.col_value);
    EXPECT_FALSE(converter.convert_to_hg_solution(zb::lp::lp_solution(), back));
    EXPECT_TRUE(env.logged("Input LP solution is empty."));
}

// min -x0 - 2 x1 - 3 x2 + x3 over x >= 0 s.t. x0 + x1 + x2 + x3 >= 2,
// x0 + 2 x1 + x2 <= 10, x1 + 3 x2 + x3 <= 12, 2 x0 + x2 <= 8: the slack
// basis is neither primal feasible (the first row) nor dual feasible (the
// negative costs), so either simplex starts in its phase 1.
std::shared_ptr<zb::lp::lp_model> two_phase_model() {
    auto st = std::make_shared<zb::lp::lp_storage>();
    st->set_model_name("two_phase");
    const double costs[] = {-1.0, -2.0, -3.0, 1.0};
    st->update_objective_size(4);
    for (zb::u64 j = 0; j < 4; ++j) {
        st->add_var("x" + std::to_string(j));
        st->set_var_bound_info(j, 0.0, c_infinity);
        st->add_objective_item(j, costs[j]);
    }
    const struct {
        zb::lp::ineq_type kind;
        double lower;
        double upper;
        std::vector<double> row;
    } rows[] = {
        {zb::lp::ineq_type::greater_equal, 2.0, c_infinity, {1, 1, 1, 1}},
        {zb::lp::ineq_type::less_equal, -c_infinity, 10.0, {1, 2, 1, 0}},
        {zb::lp::ineq_type::less_equal, -c_infinity, 12.0, {0, 1, 3, 1}},
        {zb::lp::ineq_type::less_equal, -c_infinity, 8.0, {2, 0, 1, 0}},
    };
    for (zb::u64 i = 0; i < 4; ++i) {
        st->add_row_info(rows[i].kind, "r" + std::to_string(i));
        st->set_row_borders(i, rows[i].lower, rows[i].upper);
        for (zb::u64 j = 0; j < 4; ++j)
            if (rows[i].row[j] != 0.0) st->add_cell(i, j, rows[i].row[j]);
    }
    st->validate_data();
    auto model = std::make_shared<zb::lp::lp_model>();
    EXPECT_TRUE(model->init_from_storage(st, true));
    return model;
}

// The simplex counts of a solve by phase: they add up to its total and the
// simplex asked for did the work. A second solve starts from the optimal
// basis of the first and counts only its own iterations.
TEST(linh_wrapper, simplex_iterations_are_counted_by_phase) {
    const struct {
        const char* name;
        const char* strategy;
        const char* presolve;
        bool dual;
    } cases[] = {
        {"dual", "1", "false", true},
        {"primal", "4", "false", false},
        {"dual after presolve", "1", "true", true},
        {"primal after presolve", "4", "true", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wrapper_env env;
        env.set({{"linh.simplex_strategy", c.strategy}, {"linh.presolve", c.presolve}});
        linh_wrapper wrapper;
        ASSERT_TRUE(wrapper.init(false));
        ASSERT_TRUE(wrapper.set_model_from_lp_model(*two_phase_model()));
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run == 0 ? "first solve" : "second solve");
            ASSERT_TRUE(wrapper.do_solve());
            EXPECT_EQ(wrapper.get_model_status(), static_cast<int>(HgModelStatus::kOptimal));
            const linhg::simplex_result_info info = wrapper.get_simplex_result_info();
            EXPECT_EQ(info.primal_phase1_iterations + info.primal_phase2_iterations + info.dual_phase1_iterations +
                          info.dual_phase2_iterations,
                      info.total_iterations);
            if (run > 0) continue;
            const std::uint64_t phase1 = c.dual ? info.dual_phase1_iterations : info.primal_phase1_iterations;
            const std::uint64_t phase2 = c.dual ? info.dual_phase2_iterations : info.primal_phase2_iterations;
            EXPECT_GT(phase1, 0u);
            EXPECT_GT(phase2, 0u);
        }
    }
}

// A MIP handed to presolve first, with no solve before it in the process:
// the MIP solver's presolve is there all the same.
TEST(linh_wrapper, a_mip_presolves_without_an_earlier_solve) {
    wrapper_env env;
    linh_wrapper wrapper;
    ASSERT_TRUE(wrapper.init(true));
    EXPECT_TRUE(wrapper.do_presolve(*small_model(zb::lp::var_type::integer)));
    EXPECT_FALSE(env.logged_part("no MIP presolve in this build"));
    EXPECT_NE(wrapper.solver->getPresolveStatus(), linh::HgPresolveStatus::kNotPresolved);
}

}  // namespace

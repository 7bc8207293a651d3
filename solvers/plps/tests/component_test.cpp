// The plps component and its wrapper: a presolve run on a handed-over
// storage, refusals (no storage, no cells, contradictory input, models the
// presolver cannot carry), presolves ending infeasible or unbounded, the
// model conversion both ways, presolve cycles with their change measure and
// postsolve back onto the input model, and the numerical statistics.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "model/lp_model.h"
#include "model/lp_storage.h"
#include "solvers/plps/plps_algorithm.h"
#include "solvers/plps/plps_algorithm_impl.h"
#include "solvers/plps/plps_wrapper.h"
#include "solvers/plps/presolve/tests/plps_env.h"
#include "solvers/plps/presolve_run.h"
#include "solvers/plps/problem/problem_builder.h"
#include "solvers/plps/problem/tests/tiny_models.h"
#include "solvers/plps/tests/lp_fixtures.h"

namespace plps::testing {
namespace {

// Drives the component as a caller would: memory and init first, then the input, then app_main,
// whose code is returned. impl stays a member so that a test can query the result after the run.
// EXPECT is used because the ASSERT macros need a function that returns void.
struct component_run {
    plps_algorithm_impl impl;
    int run(const std::shared_ptr<zb::lp::lp_storage>& storage, const std::string& file = {}) {
        EXPECT_TRUE(impl.init_memory());
        EXPECT_TRUE(impl.init());
        impl.set_lp_storage(storage);
        impl.set_lp_file_name(file);
        return impl.app_main();
    }
};

// Wraps a fixture in the model form that plps_wrapper loads. A failed conversion is reported but
// the model is still returned.
std::shared_ptr<zb::lp::lp_model> model_of(const lp_case& lp) {
    auto model = std::make_shared<zb::lp::lp_model>();
    EXPECT_TRUE(model->init_from_storage(lp.storage(), false));
    return model;
}

// Runs one LP that keeps a 3 by 3 core and one that vanishes, and expects the same success code
// and the same labels on the reduced storage for both.
TEST(plps_component, a_feasible_lp_gives_its_presolved_model_with_status_10) {
    struct presolved_case {
        lp_case lp;
        std::size_t rows;
        std::size_t cols;
        double offset;
    };
    // A model presolved entirely is a success too: its reduced storage has
    // no rows and no columns, and the offset holds the optimum.
    const presolved_case cases[] = {{partly_reducible_lp(), 3, 3, 1.0}, {feasible_lp(), 0, 0, 2.0}};
    for (const presolved_case& c : cases) {
        SCOPED_TRACE(c.lp.name);
        // Each case gets its own environment, so the messages looked up below come from this run
        // alone.
        plps_env env;
        component_run run;
        EXPECT_EQ(run.run(c.lp.storage()), 10);
        EXPECT_EQ(run.impl.get_result_status(), zb::result_status::feasible);
        // The pointers are asserted before use, since a null model or storage would otherwise
        // crash the test instead of failing it.
        const std::shared_ptr<zb::lp::lp_model> model = run.impl.get_lp_model();
        ASSERT_TRUE(model);
        ASSERT_TRUE(model->get_storage());
        const zb::lp::lp_storage& out = *model->get_storage();
        EXPECT_EQ(out.get_model_name(), c.lp.name + "_presolved");
        EXPECT_EQ(out.get_file_name(), "plps");
        EXPECT_EQ(run.impl.get_lp_storage(), model->get_storage()) << "the storage handed out is the reduced one";
        EXPECT_FALSE(model->get_solution().is_valid()) << "the component does not solve";
        EXPECT_EQ(out.get_row_count(), c.rows);
        EXPECT_EQ(out.get_col_count(), c.cols);
        // The offset is read from the storage and from the model, because both forms must carry
        // the cost of the columns that were removed.
        EXPECT_DOUBLE_EQ(out.get_objective_offset(), c.offset);
        EXPECT_DOUBLE_EQ(model->get_objective_offset(), c.offset);
        EXPECT_EQ(model->get_cols(), c.cols) << "the solver form holds what is left";
        // A model reduced to nothing must not be reported like an empty input, which is an error.
        EXPECT_FALSE(env.contains_part("is empty"));
        EXPECT_TRUE(env.contains("PLPS presolving is finished: steps(cycles) = 1"));
        EXPECT_EQ(run.impl.get_full_name(), "Parallel Linear Pre-Solver");
    }
}

// A model whose rows all go but whose columns stay (no dual reductions, so
// the columns left without rows are not fixed): the reduced storage has no
// rows and keeps every column with its bounds, kind and cost.
TEST(plps_component, a_model_reduced_to_columns_without_rows_keeps_them) {
    plps_env env;
    // With dual reductions x0 would be fixed at 0 by its cost of 1, and x2, with cost -1 and no
    // upper bound, would end the presolve as unbounded or infeasible.
    env.set({{"plps.dual_reduct_mode", "0"}});
    // Both rows are redundant by their activities: x0 + x1 is at most 3 + 5 = 8 <= 100, and x1 +
    // x2 is at least 1 - 2 = -1 >= -5.
    const lp_case lp{"columns_only",
                     false,
                     0.0,
                     {{0, 3, 1}, {1, 5, 0, zb::lp::var_type::integer}, {-2, lp_inf, -1}},
                     {{-lp_inf, 100, {1, 1, 0}}, {-5, lp_inf, {0, 1, 1}}}};
    component_run run;
    EXPECT_EQ(run.run(lp.storage()), 10);
    const std::shared_ptr<zb::lp::lp_model> model = run.impl.get_lp_model();
    ASSERT_TRUE(model);
    ASSERT_TRUE(model->get_storage());
    const zb::lp::lp_storage& out = *model->get_storage();
    EXPECT_EQ(out.get_row_count(), 0u);
    ASSERT_EQ(out.get_col_count(), 3u);
    const double lower[] = {0, 1, -2};
    const double upper[] = {3, 5, lp_inf};
    const double cost[] = {1, 0, -1};
    for (std::size_t j = 0; j < 3; ++j) {
        SCOPED_TRACE(j);
        // The names show that the columns kept their identity and order, which equal counts alone
        // would not.
        EXPECT_EQ(std::string(out.get_var_name(j)), "x" + std::to_string(j));
        EXPECT_EQ(out.get_lower_var_bound(j), lower[j]);
        EXPECT_EQ(out.get_upper_var_bound(j), upper[j]);
        EXPECT_EQ(out.get_objective_coef(j), cost[j]);
    }
    EXPECT_EQ(out.get_var_type(1), zb::lp::var_type::integer);
}

// Goes through inputs that yield no presolved model and ties each to its code, its message and the
// question whether presolving began. Code 20 is infeasible, 0 is no definite answer and 101 is an
// input that cannot be used. A level of -1 marks the cases that do reach the presolver.
TEST(plps_component, refusals_and_definite_answers_without_a_model) {
    struct refusal_case {
        const char* name;
        std::shared_ptr<zb::lp::lp_storage> storage;
        std::string file;
        int code;
        const char* message;
        int level;  // of the message
    };
    lp_case contradictory = feasible_lp();
    // Lower bound 5 above upper bound 1: found while the data are read, before any presolve step.
    contradictory.cols[0] = {5, 1, 1};
    lp_case quadratic = feasible_lp();
    lp_case semi = feasible_lp();
    semi.cols[1].kind = zb::lp::var_type::semi;
    lp_case infeasible = feasible_lp();
    infeasible.rows[0] = {30, lp_inf, {1, 1, 0}};  // x0 + x1 reaches 20 at most
    lp_case unbounded = feasible_lp();
    unbounded.cols.push_back({0, lp_inf, -1});  // in no row, cost -1: no finite optimum if feasible
    // The rows are dense, so they need a coefficient for the added column; the 0 keeps it out of
    // the rows.
    for (auto& row : unbounded.rows) row.coefficients.push_back(0.0);

    auto with_quadratic = quadratic.storage();
    // Sized for the three columns, but a single cell is set, which is the count the message
    // reports.
    with_quadratic->init_objective_quad(3);
    with_quadratic->set_objective_quad_item(0, 0, 1.0);

    const int error = 3;
    const int notice = 5;
    const refusal_case cases[] = {
        {"file name alone", nullptr, "model.lp", 101,
         "PLPS presolves an input LP storage only: the input file <model.lp> is not read by this component.", error},
        {"no input at all", nullptr, "", 101, "PLPS has no input LP storage to presolve.", error},
        {"storage without cells", std::make_shared<zb::lp::lp_storage>(), "", 0, "Input LP model is empty.", error},
        {"contradictory bounds", contradictory.storage(), "", 20,
         "Model <feasible> is infeasible by its input data (contradictory bounds or borders): solving is not started.",
         notice},
        {"quadratic objective", with_quadratic, "", 0,
         "Input LP model <feasible> has a quadratic objective part (1 cells): PLPS presolves linear models only.",
         error},
        {"semi-continuous column", semi.storage(), "", 0,
         "Input LP model <feasible> has a semi-continuous or semi-integer column <x1> (1): PLPS cannot carry it.",
         error},
        {"presolve proves infeasibility", infeasible.storage(), "", 20,
         "PLPS presolving detected infeasible problem after", -1},
        {"presolve finds unbounded or infeasible", unbounded.storage(), "", 0,
         "PLPS presolving detected unbounded or infeasible problem after", -1},
    };
    for (const refusal_case& c : cases) {
        SCOPED_TRACE(c.name);
        plps_env env;
        component_run run;
        EXPECT_EQ(run.run(c.storage, c.file), c.code);
        // The return code and the result status are the same number, so the two ways of asking
        // cannot disagree.
        EXPECT_EQ(static_cast<int>(run.impl.get_result_status()), c.code);
        if (c.level >= 0) {
            // Refusals have a fixed text and are looked up whole with their level. The presolve
            // messages continue after the quoted part, so there a partial match is used.
            EXPECT_EQ(env.level_of(c.message), c.level);
        } else {
            EXPECT_TRUE(env.contains_part(c.message));
        }
        // The start message tells a refusal on input from an answer the presolver found itself;
        // the code cannot, since 0 and 20 occur in both groups.
        const bool presolved = env.contains_part("PLPS started - step 1");
        EXPECT_EQ(presolved, c.level < 0) << "only a loaded, consistent model is presolved";
        if (c.code != 10 && run.impl.get_lp_model()) {
            // The file name "plps" is the label of a reduced storage, so its absence shows that a
            // model handed back here is not one.
            EXPECT_NE(run.impl.get_lp_model()->get_storage() ? run.impl.get_lp_model()->get_storage()->get_file_name()
                                                             : std::string(),
                      "plps")
                << "no presolved model comes back";
        }
    }
}

// The presolve's INFEASIBLE and UNBOUNDED stand only by a certificate on the
// model as read (an exact argument, the Farkas ray of a row out of its
// reach, a point and the ray of an improving column in no row); a claim
// without one is UNKNOWN, with the reason.
TEST(plps_component, a_presolve_answer_without_a_model_holds_by_its_certificate) {
    // Pairs each claim with the answer that may be given for it. The certified flag and the
    // message must agree with that answer: a definite status goes with a certificate that holds,
    // unknown with one that fails.
    struct certified_case {
        const char* name;
        lp_case lp;
        zb::result_status answer;
        bool certified;
        const char* message;
    };
    lp_case crossed = feasible_lp();
    crossed.cols[0] = {5, 1, 1};
    lp_case empty_row = feasible_lp();
    empty_row.rows.push_back({1, lp_inf, {0, 0, 0}});  // 0 >= 1
    // 5 <= x0 + x1 <= 4: each side alone is in the reach of x0, x1 in [0, 10].
    lp_case crossed_row = feasible_lp();
    crossed_row.rows[0] = {5, 4, {1, 1, 0}};
    lp_case out_of_reach = feasible_lp();
    out_of_reach.rows[0] = {30, lp_inf, {1, 1, 0}};  // x0 + x1 reaches 20 at most
    // min -x3, x3 in no row with no upper bound; x = 0 keeps every row.
    const lp_case unbounded{"open",
                            false,
                            0.0,
                            {{0, 10, 1}, {0, 10, 1}, {0, 2, 0}, {0, lp_inf, -1}},
                            {{-lp_inf, 4, {1, 1, 0, 0}}, {-lp_inf, 3, {0, 1, 1, 0}}}};
    // The same column, but x = 0 breaks x0 + x1 >= 1: no point to start the
    // ray from.
    lp_case no_point = unbounded;
    no_point.rows[0] = {1, 4, {1, 1, 0, 0}};
    // x0 + x1 >= 3 beside x0 + x1 <= 1: each row reaches its side alone.
    const lp_case two_rows{
        "two_rows", false, 0.0, {{0, 10, 1}, {0, 10, 1}}, {{3, lp_inf, {1, 1}}, {-lp_inf, 1, {1, 1}}}};
    const certified_case cases[] = {
        {"crossed bounds", crossed, zb::result_status::infeasible, true, "holds by its certificate"},
        {"a row without entries", empty_row, zb::result_status::infeasible, true, "holds by its certificate"},
        {"a crossed row", crossed_row, zb::result_status::infeasible, true, "holds by its certificate"},
        {"a row out of its reach", out_of_reach, zb::result_status::infeasible, true, "holds by its certificate"},
        {"an improving column in no row", unbounded, zb::result_status::unbounded, true, "holds by its certificate"},
        {"no feasible point for the ray", no_point, zb::result_status::unknown, false, "fails"},
        {"infeasible by two rows together", two_rows, zb::result_status::unknown, false, "fails"},
    };
    for (const certified_case& c : cases) {
        SCOPED_TRACE(c.name);
        plps_env env;
        component_run run;
        // The return code is left aside, as the status is compared next.
        run.run(c.lp.storage());
        EXPECT_EQ(run.impl.get_result_status(), c.answer);
        // Even without a presolved model there is one to ask, because the solution info with the
        // certified flag is read from it.
        ASSERT_TRUE(run.impl.get_lp_model());
        EXPECT_EQ(run.impl.get_lp_model()->get_solution_info().certified, c.certified);
        EXPECT_TRUE(env.contains_part(c.message));
    }
}

// Tests the translation by itself, without a presolve run. A status such as reduced or unchanged
// promises a model, so meeting it without one is an error rather than an answer. The combined
// status stays unknown, because it does not say which of the two holds.
TEST(plps_component, a_presolve_without_a_model_answers_by_its_status) {
    struct status_case {
        PresolveStatus status;
        zb::result_status answer;
    };
    const status_case cases[] = {
        {PresolveStatus::infeasible, zb::result_status::infeasible},
        {PresolveStatus::unbounded, zb::result_status::unbounded},
        {PresolveStatus::unbounded_or_infeasible, zb::result_status::unknown},
        {PresolveStatus::reduced, zb::result_status::error},
        {PresolveStatus::unchanged, zb::result_status::error},
    };
    for (const status_case& c : cases)
        EXPECT_EQ(plps_algorithm_impl::answer_without_model(c.status), c.answer) << static_cast<int>(c.status);
}

TEST(plps_component, an_objective_scale_factor_is_refused) {
    plps_env env;
    auto model = model_of(feasible_lp());
    auto storage = feasible_lp().storage();
    // The factor is set on a second storage of the same LP, so the scale factor is the sole
    // difference between the refused and the accepted model.
    storage->set_objective_scale_factor(2.0);
    auto scaled = std::make_shared<zb::lp::lp_model>();
    ASSERT_TRUE(scaled->init_from_storage(storage, false));
    plps_wrapper wrapper;
    EXPECT_FALSE(wrapper.load_from_lp_model(scaled));
    EXPECT_TRUE(env.contains(
        "Input LP model <feasible> has an objective scale factor of 2: PLPS presolves models with factor 1 only."));
    EXPECT_FALSE(wrapper.run_presolver()) << "a refused model leaves nothing to presolve";
    // A refusal must not spoil the wrapper: the plain model loads into the same object afterwards.
    EXPECT_TRUE(wrapper.load_from_lp_model(model));
}

TEST(plps_component, is_enabled_by_its_switch_and_names_itself) {
    plps_env env;
    plps_algorithm component;
    // The component exists before the switch is set, so the second query also shows that the
    // setting is not frozen at construction.
    EXPECT_FALSE(component.is_enabled());
    env.set({{"plps.algorithm_enable", "true"}});
    EXPECT_TRUE(component.is_enabled());
    EXPECT_EQ(plps_algorithm::get_name(), "PLPS");
    EXPECT_EQ(component.get_lib_version(), "3.0.0");
}

// The presolver minimises, so loading turns max 3 x0 + 2 into min -3 x0 - 2. Converting back must
// undo both signs and restore the direction, while row sides stay as they are.
TEST(plps_wrapper, a_maximisation_with_offset_goes_in_negated_and_comes_back_as_it_was) {
    plps_env env;
    // max 3 x0 + 2 with x0 + x1 <= 4 (ranged: 1 <= x0 + x1 <= 4).
    lp_case lp{"max", true, 2.0, {{0, 4, 3}, {0, 4, 0}}, {{1, 4, {1, 1}}}};
    plps_wrapper wrapper;
    ASSERT_TRUE(wrapper.load_from_lp_model(model_of(lp)));
    ASSERT_TRUE(wrapper.run_presolver());
    // Read after the presolve, yet still expected to hold the loaded costs and sides: the presolve
    // must leave the input problem unreduced.
    const Problem& problem = *wrapper.input_problem();
    EXPECT_TRUE(problem.maximise);
    EXPECT_DOUBLE_EQ(problem.objective[0], -3.0);
    EXPECT_DOUBLE_EQ(problem.offset, -2.0);
    EXPECT_FALSE(problem.matrix.rowFlagList[0].test(RowFlag::kLhsInfinite)) << "a ranged row keeps both sides";
    EXPECT_FALSE(problem.matrix.rowFlagList[0].test(RowFlag::kRhsInfinite));

    const std::shared_ptr<zb::lp::lp_model> back = wrapper.get_lp_model_from_problem(problem);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->get_maximization());
    EXPECT_DOUBLE_EQ(back->get_objective_coef(0), 3.0);
    EXPECT_DOUBLE_EQ(back->get_objective_offset(), 2.0);
    EXPECT_DOUBLE_EQ(back->get_left_border(0), 1.0);
    EXPECT_DOUBLE_EQ(back->get_right_border(0), 4.0);
}

// A transport LP whose demand equations carry penalty slacks (cost 1e7) for
// unmet demand: presolving it must not spread a penalty over the shipping
// columns of its row, which would leave the solver a reduced objective of
// terms near 1e7 that cancel at the optimum.
TEST(plps_wrapper, penalty_slacks_of_an_lp_keep_their_costs_to_themselves) {
    plps_env env;
    const double penalty = 1e7;
    // Columns x11, x12, x21, x22 (shipping costs 1, 3, 2, 1) and the slacks
    // p1, p2; supplies x11 + x12 <= 3 and x21 + x22 <= 3, demands
    // x11 + x21 + p1 = 4 and x12 + x22 + p2 = 2.
    lp_case lp{
        "transport",
        false,
        0.0,
        {{0, lp_inf, 1}, {0, lp_inf, 3}, {0, lp_inf, 2}, {0, lp_inf, 1}, {0, lp_inf, penalty}, {0, lp_inf, penalty}},
        {{-lp_inf, 3, {1, 1, 0, 0, 0, 0}},
         {-lp_inf, 3, {0, 0, 1, 1, 0, 0}},
         {4, 4, {1, 0, 1, 0, 1, 0}},
         {2, 2, {0, 1, 0, 1, 0, 1}}}};
    plps_wrapper wrapper;
    ASSERT_TRUE(wrapper.load_from_lp_model(model_of(lp)));
    const std::shared_ptr<zb::lp::lp_model> reduced = wrapper.run_presolver();
    ASSERT_TRUE(reduced);
    const zb::lp::lp_storage& out = *reduced->get_storage();
    // Without rows the loop below could pass while proving nothing about the demands.
    ASSERT_GT(out.get_row_count(), 0u) << "the demands stay rows";
    for (std::size_t j = 0; j < out.get_col_count(); ++j) {
        const double c = out.get_objective_coef(j);
        // Replacing p1 by 4 - x11 - x21 would turn the cost 1 of x11 into 1 - 1e7, which fails
        // both conditions. Allowed are costs up to 3, the largest shipping cost, and the penalty
        // itself, unchanged.
        EXPECT_TRUE(std::fabs(c) <= 3.0 || c == penalty) << out.get_col_info(j).get_name().c_str() << ": " << c;
    }
}

// A row without finite sides restricts nothing. It is carried into the problem, so row indices
// still match the input, and is dropped on the way out: two rows go in, one comes back.
TEST(plps_wrapper, a_free_row_enters_with_both_flags_and_is_left_out_of_the_output) {
    plps_env env;
    lp_case lp{"free", false, 0.0, {{0, 4, 1}, {0, 4, 1}}, {{1, lp_inf, {1, 1}}, {-lp_inf, lp_inf, {1, -1}}}};
    plps_wrapper wrapper;
    ASSERT_TRUE(wrapper.load_from_lp_model(model_of(lp)));
    ASSERT_TRUE(wrapper.run_presolver());
    const Problem& problem = *wrapper.input_problem();
    EXPECT_TRUE(problem.matrix.rowFlagList[1].test(RowFlag::kLhsInfinite));
    EXPECT_TRUE(problem.matrix.rowFlagList[1].test(RowFlag::kRhsInfinite));
    const auto out = wrapper.get_lp_model_from_problem(problem);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->get_rows(), 1u);
}

TEST(plps_wrapper, integrality_and_names_come_back_by_the_column_flags) {
    plps_env env;
    // Columns 0 and 1 are integer with upper bounds 1 and 2, column 2 is continuous. This
    // separates binary from general integer and leaves column 2 for the implied flag set below.
    TinyModel m{{1, 1, 1}, {0, 0, 0}, {1, 2, 3}, {true, true, false}, {{1, 1, 1}}, {1}, {inf}};
    Problem problem = build(m);
    problem.domains.flags[2].set(ColFlag::kImpliedIntegerCol);
    problem.name = "named";
    plps_wrapper wrapper;
    const auto model = wrapper.get_lp_model_from_problem(problem);
    ASSERT_TRUE(model);
    const zb::lp::lp_storage& st = *model->get_storage();
    EXPECT_EQ(st.get_var_type(0), zb::lp::var_type::binary);
    EXPECT_EQ(st.get_var_type(1), zb::lp::var_type::integer) << "bounds 0 and 2";
    EXPECT_EQ(st.get_var_type(2), zb::lp::var_type::integer) << "an implied integer column";
    EXPECT_STREQ(st.get_var_name(1), "x1");
    EXPECT_EQ(st.get_model_name(), "named");
    // The implied column is written as integer but is not part of the problem's integer count, so
    // the totals 3 and 2 differ and the difference is logged.
    EXPECT_TRUE(env.contains("Integer variables(3) in LP storage != Integer variables(2) in Problem"));
}

TEST(plps_wrapper, change_measure_is_the_smallest_relative_reduction) {
    ProblemBuilder before_builder;
    struct measure_case {
        const char* name;
        TinyModel before;
        TinyModel after;
        double expected;
    };
    const TinyModel two_by_two{{1, 1}, {0, 0}, {1, 1}, {}, {{1, 1}, {1, -1}}, {0, -inf}, {inf, 1}};
    const TinyModel one_row{{1, 1}, {0, 0}, {1, 1}, {}, {{1, 1}}, {0}, {inf}};
    const TinyModel no_row{{1, 1}, {0, 0}, {1, 1}, {}, {}, {}, {}};
    // The measure is the minimum over rows, columns and nonzeros. From two_by_two to one_row, rows
    // go from 2 to 1 and nonzeros from 4 to 2, half each, but no column goes, so the result is 0.
    // Growth gives 1 instead of a negative number.
    const measure_case cases[] = {
        {"nothing removed", two_by_two, two_by_two, 0.0},
        {"half the rows and nonzeros, no column", two_by_two, one_row, 0.0},
        {"every row removed", two_by_two, no_row, 0.0},
        {"a row added", one_row, two_by_two, 1.0},
    };
    for (const measure_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(plps_wrapper::get_max_diff_problems(build(c.before), build(c.after)), c.expected);
    }
}

TEST(plps_wrapper, two_cycles_are_postsolved_newest_first_onto_the_input_model) {
    plps_env env;
    env.set({{"plps.presolve_cycles", "2"}});
    // Kept in a variable because the postsolver writes the full solution into this model, where it
    // is read at the end.
    const auto input = model_of(feasible_lp());
    plps_wrapper wrapper;
    ASSERT_TRUE(wrapper.load_from_lp_model(input));
    const std::shared_ptr<zb::lp::lp_model> reduced = wrapper.run_presolver();
    ASSERT_TRUE(reduced);
    EXPECT_EQ(wrapper.results().size(), 2u) << "threshold 0: the second cycle runs even without change";
    // The first cycle removes every row and column, the second presolves the
    // empty problem; a solution of no x values maps back through both.
    EXPECT_EQ(reduced->get_storage()->get_row_count(), 0u);
    EXPECT_EQ(reduced->get_storage()->get_col_count(), 0u);
    EXPECT_DOUBLE_EQ(reduced->get_objective_offset(), 2.0);
    zb::lp::lp_solution solution;
    // The reduced model has no columns, so the solution is empty and the loop does not run; it
    // would supply x0 = 1 if columns were left.
    solution.init(reduced->get_cols());
    for (std::size_t j = 0; j < reduced->get_cols(); ++j) {
        const std::string name = reduced->get_storage()->get_var_name(j);
        solution.set_x(j, name == "x0" ? 1.0 : 0.0);
    }
    // The solution is marked valid before it is handed over, since it was filled by hand and not
    // by a solver.
    solution.set_valid(true);
    ASSERT_TRUE(wrapper.run_postsolver(solution));
    const zb::lp::lp_solution& full = input->get_solution();
    ASSERT_EQ(full.get_x_size(), 3u);
    // The three values come entirely from the two postsolve records. Their objective of 2 must
    // equal the offset of the reduced model, as no cost was left outside it.
    EXPECT_DOUBLE_EQ(full.get_x(0), 1.0);
    EXPECT_DOUBLE_EQ(full.get_x(1), 0.0);
    EXPECT_DOUBLE_EQ(full.get_x(2), 1.0);
    EXPECT_DOUBLE_EQ(input->get_objective_value(), 2.0);
    // The postsolver reports violations and objective mismatches in the log, so a true return
    // value is not enough.
    EXPECT_FALSE(env.contains_part("Postsolve feasibility check reported a violation"));
    EXPECT_FALSE(env.contains_part("!= objective value in LP model"));
}

TEST(plps_wrapper, cycles_go_on_while_they_reduce_by_the_threshold) {
    struct cycle_case {
        const char* threshold;
        std::size_t records;
    };
    // The first cycle shrinks rows, columns and nonzeros by a quarter (this
    // needs a model that presolve does not remove entirely); the later ones
    // change nothing.
    for (const cycle_case c : {cycle_case{"0", 3}, cycle_case{"1", 1}}) {
        SCOPED_TRACE(c.threshold);
        plps_env env;
        env.set({{"plps.presolve_cycles", "3"}, {"plps.cycle_threshold", c.threshold}});
        plps_wrapper wrapper;
        ASSERT_TRUE(wrapper.load_from_lp_model(model_of(partly_reducible_lp())));
        EXPECT_TRUE(wrapper.run_presolver());
        EXPECT_EQ(wrapper.results().size(), c.records);
        EXPECT_TRUE(env.contains("PLPS presolving is finished: steps(cycles) = " + std::to_string(c.records)));
    }
}

TEST(plps_wrapper, postsolve_without_a_presolve_says_so) {
    plps_env env;
    plps_wrapper wrapper;
    zb::lp::lp_solution solution;
    EXPECT_FALSE(wrapper.run_postsolver(solution));
    // Level 4 lies between the error level 3 and the notice level 5 used for the refusals above.
    EXPECT_EQ(env.level_of("PLPS result list is empty."), 4);
}

TEST(plps_statistics, one_row_two_and_eight) {
    plps_env env;
    // One row, 2 x0 + 8 x1 <= 3, with costs 0 and 1 and both columns in [0, 1]. Zeros and infinite
    // sides stay out of the ranges, so the smallest cost is 1 and the smallest side is 3.
    const Problem problem = build({{0, 1}, {0, 0}, {1, 1}, {}, {{2, 8}}, {-inf}, {3}});
    const NumericalStatistics s(problem);
    EXPECT_DOUBLE_EQ(s.matrix_min, 2.0);
    EXPECT_DOUBLE_EQ(s.matrix_max, 8.0);
    // Row dynamism is the ratio of the largest to the smallest entry in a row, 8 / 2 = 4. Each
    // column has a single entry, so the variables' dynamism printed below is 1.
    EXPECT_DOUBLE_EQ(s.row_dynamism, 4.0);
    EXPECT_DOUBLE_EQ(s.objective_min, 1.0);
    EXPECT_DOUBLE_EQ(s.sides_min, 3.0);
    EXPECT_DOUBLE_EQ(s.bounds_max, 1.0);
    s.printStatistics();
    EXPECT_TRUE(
        env.contains(" Num statistics : Matrix range = {2, 8}; Objective range = {1, 1}; Bounds range = {1, "
                     "1}; RHS range = {3, 3}; Dynamism variables = 1; Dynamism rows = 4"));
}

}  // namespace
}  // namespace plps::testing

// The check of range counters after parsing: a counter introduced again
// inside its own scope and a range whose counter is never read are warned
// about; the check fails only for a tree it cannot read. Also the messages
// of the later stages that name what is missing.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/testing/service_env.h"
#include "encoder/formula/ast/expression.h"
#include "encoder/formula/compiler/compiler.h"
#include "encoder/formula/tests/formula_test_util.h"

namespace zb::enc::testing {
namespace {

constexpr const char* c_already_used = "already used in the expression";
constexpr const char* c_not_using = "not using";

std::size_t count_part(const zb::testing::service_env& env, const std::string& part) {
    std::size_t n = 0;
    for (const auto& entry : env.log().entries())
        if (entry.text.find(part) != std::string::npos) ++n;
    return n;
}

TEST(same_index_check, warns_about_reused_and_unused_counters_and_still_passes) {
    struct row {
        const char* name;
        const char* text;
        std::vector<std::string> warnings;  // exact texts, in order
        std::size_t already_used;
        std::size_t not_using;
    };
    const row rows[] = {
        {"nested_generators_over_one_counter",
         "bx.and_s([bx.or_s([x[i] for i in range(0, 2)]) for i in range(0, 3)])",
         {"In constraint:", "range with counter <i> in expression <elem_array_expr>, already used in the expression <or_s>"},
         1, 0},
        {"sibling_generators_over_one_counter",
         "bx.and_s([bx.or_s([x[i] for i in range(0, 2)]), bx.or_s([y[i, 0] for i in range(0, 2)])])", {}, 0, 0},
        {"a_generator_reusing_a_forall_counter", "bx.and_s([x[i] for i in range(0, 2)])\nForalls: {i: range(0, 3)}", {},
         0, 0},
        {"a_counter_read_only_in_an_index_sum", "bx.and_s([x[i + 1] for i in range(0, 2)])", {}, 0, 0},
        {"an_unused_counter", "bx.and_s([x[0] for i in range(0, 2)])", {"range with counter <i> not using"}, 0, 1},
        // Reporting stops below the node that reported: j is not warned about.
        {"unused_counters_reported_once",
         "bx.and_s([bx.or_s([x[0] for j in range(0, 2)]) for i in range(0, 2)])",
         {"range with counter <i> not using"}, 0, 1},
    };
    for (const auto& r : rows) {
        zb::testing::service_env env;
        compiler c(type_expr::hard);
        ASSERT_TRUE(c.create_mission(r.text)) << r.name << ": " << c.failure();
        EXPECT_TRUE(c.check_ast()) << r.name;
        for (const auto& text : r.warnings) {
            EXPECT_TRUE(env.logged(text)) << r.name << ": " << text;
            EXPECT_EQ(env.level_of(text), logs::level_type::warning) << r.name;
        }
        EXPECT_EQ(count_part(env, c_already_used), r.already_used) << r.name;
        EXPECT_EQ(count_part(env, c_not_using), r.not_using) << r.name;
    }
}

TEST(same_index_check, fails_for_a_missing_node_or_a_kind_that_its_class_does_not_match) {
    zb::testing::service_env env;
    std::map<std::string, std::string> counters{{"k", "formula"}};
    EXPECT_FALSE(compiler::check_ast_formula_same_one_index(nullptr, counters, true));
    // A plain node tagged as a function, a Boolean builder or a statement.
    for (auto kind : {bformula_type::function, bformula_type::bx_expression, bformula_type::foralls_stmt})
        EXPECT_FALSE(compiler::check_ast_formula_same_one_index(std::make_shared<base_expression>(kind), counters, true));

    // A generator's counter is in scope below it only: the map comes back
    // as it went in.
    auto generator = std::make_shared<operation_expr>();
    generator->operation = operation_expr::op::ranged;
    auto i = std::make_shared<range>(range_type::bounds);
    i->name = "i";
    generator->ranges.push_back(i);
    auto element = std::make_shared<elem_array_expr>();
    element->array_name = "x";
    element->indexes.push_back(make_math_var("i"));
    generator->add_expression(element);
    EXPECT_TRUE(compiler::check_ast_formula_same_one_index(generator, counters, true));
    EXPECT_EQ(counters, (std::map<std::string, std::string>{{"k", "formula"}}));
    EXPECT_EQ(count_part(env, c_not_using), 0u);

    // Only what lies below a node counts as a use.
    EXPECT_TRUE(compiler::check_ast_not_using_index(nullptr, "i"));
    EXPECT_TRUE(compiler::check_ast_not_using_index(generator, "i"));
    EXPECT_FALSE(compiler::check_ast_not_using_index(generator, "j"));
    auto counter = std::make_shared<var_stmt>();
    counter->name = "i";
    EXPECT_FALSE(compiler::check_ast_not_using_index(counter, "i"));
}

// Shapes the analysis refuses, and what the template stage cannot compile
// (an element outside its block, resolved at once without foralls; a name in
// a sum that no generator binds), each with an error in the log; each fails
// its constraint and with it the generation.
TEST_F(formula_fixture, analysis_and_template_stage_log_what_they_refuse) {
    struct refused {
        const char* text;
        const char* message;
    };
    const refused cases[] = {
        {"bx.or_s([*x for i in range(0, 2)])", "Unknown operation! (0)"},
        {"bx.or_s([x[i] for i in range(0, 3) if i > 0])", "unknown situation!"},
        {"bx.foo([x[0]])", "Unknown bx_expression!   foo"},
        {"x[3]", "Compiling element array: invalid index for var: x(3)"},
        {"y[1, -1]", "Compiling element array: invalid index for var: y(1,-1)"},
        {"FormulaPB(x[0] + k, pb.Comparator_type.LEQ, 1)", "m_cur_index_arr.find  get_name(k) is wrong"},
    };
    for (const auto& c : cases) {
        env.log().reset();
        reinit();
        encoder.add_constraint(c.text, "");
        EXPECT_FALSE(encoder.generate_cnf()) << c.text;
        EXPECT_TRUE(env.logged(c.message)) << c.text;
        EXPECT_EQ(env.level_of(c.message), logs::level_type::error) << c.text;
    }
    // A generator with one body logs nothing of the kind.
    env.log().reset();
    reinit();
    encoder.add_constraint("bx.or_s([x[i] for i in range(0, 3)])", "");
    EXPECT_TRUE(encoder.generate_cnf());
    EXPECT_FALSE(env.logged_part("Unknown operation!"));
}

// An element inside its block is its unit clause, with no template.
TEST_F(formula_fixture, an_element_inside_its_block_is_its_unit_clause) {
    reinit();
    encoder.add_constraint("y[1, 0]", "");
    ASSERT_TRUE(encoder.generate_cnf());
    EXPECT_EQ(hard_clauses(*encoder.get_cnf_storage()), (clauses{{6}}));
    EXPECT_FALSE(env.logged_part("Compiling element array"));
}

// Messages of the pipeline beside the failure that the constraint reports.
TEST_F(formula_fixture, stage_messages_name_what_is_missing) {
    // A forall range whose values do not evaluate.
    encoder.add_constraint("x[i]", "Foralls: {i: range(0, 5 / 0)}");
    EXPECT_FALSE(encoder.generate_cnf());
    EXPECT_TRUE(env.logged_part("cannot get data for foralls. (Foralls data is empty)"));
    EXPECT_TRUE(env.logged_part("index division by zero"));

    // Elements outside their block, as the literal of a unit clause and
    // negated inside a wider clause.
    encoder.add_constraint("x[i]", "Foralls: {i: range(2, 4)}");
    encoder.add_constraint("bx.or_s([x[0], ~x[i + 1]])", "Foralls: {i: range(1, 3)}");
    EXPECT_FALSE(encoder.generate_cnf());
    EXPECT_TRUE(env.logged("Generating constraint iteration (IS_VAR arg): invalid index for var: x[3]"));
    EXPECT_TRUE(env.logged("Generating constraint iteration (IS_COMP): invalid index for var: x[3]"));

    // Generation without a parsed constraint.
    compiler unparsed(type_expr::hard);
    EXPECT_FALSE(unparsed.generate_all_constraints());
    EXPECT_TRUE(env.logged("Generate: mission is null!"));

    // An element position without indexes.
    EXPECT_EQ(var_specification("z", zb_vector<int>{2}).get_inner_serial_index(nullptr, 0), -1);
    EXPECT_TRUE(env.logged("Indexes dims is empty."));
}

TEST_F(formula_fixture, debug_mode_reports_each_declared_block) {
    env.params().set_bool(encoder_param::debug_mode_use, true);
    reinit();
    encoder.create_variables("grid", zb_vector<int>{2, 3});
    EXPECT_TRUE(env.logged("    add new var : grid[2, 3]"));
    encoder.add_constraint("grid[1, 2]", "");
    EXPECT_TRUE(encoder.generate_cnf());
    EXPECT_FALSE(env.logged("Invalid inverse map in var dictionary"));
}

}  // namespace
}  // namespace zb::enc::testing

#pragma once
// Turns the parse tree of a constraint text into the expression tree of its
// mission. Statements of the text:
//   Foralls: {i: range(0, n), k: [1, 3, 7]}      the foralls statement
//   bx.or_s([x[i, j] for j in range(0, 3)])      the expression statement
// The vocabulary of the expression line: bx.<op>(...) Boolean builders,
// elements x[i, j] (or x(i, j) of a declared block), ~ negation, list
// displays and generators, Sum(...), FormulaPB(sum, pb.Comparator_type.X,
// bound) and comparisons sum == k, sum < k, sum > k inside other forms.
//
// Refused shapes are recorded in the mission's errors; the walk over long
// operator chains is iterative and the nesting depth is bounded.

#include <cstddef>

#include "TParser2.h"
#include "TParser2BaseListener.h"
#include "encoder/formula/ast/mission.h"

namespace zb::enc {

// Deepest nesting of the expression tree that the analysis accepts.
inline constexpr std::size_t c_max_nesting_depth = 200;

class formula_analyzer {
public:
    explicit formula_analyzer(mission* target) : m(target) {}

    // Analyses one statement of the text into the mission.
    void parse_statement(antlr_pp::TParser2::StmtContext* statement);

    expr_ptr parse_test(antlr_pp::TParser2::TestContext* test);
    expr_ptr parse_expr(antlr_pp::TParser2::ExprContext* expr);
    math_ptr parse_math_test(antlr_pp::TParser2::TestContext* test);
    math_ptr parse_math(antlr_pp::TParser2::ExprContext* expr);

private:
    struct depth_guard {
        formula_analyzer& owner;
        explicit depth_guard(formula_analyzer& a) : owner(a) { ++owner.depth; }
        ~depth_guard() { --owner.depth; }
        depth_guard(const depth_guard&) = delete;
        depth_guard& operator=(const depth_guard&) = delete;
    };
    bool too_deep();
    expr_ptr fail(const std::string& text);

    void parse_foralls(antlr_pp::TParser2::Assign_partContext* assign, foralls_stmt& target);
    std::shared_ptr<range> parse_range_value(const std::string& counter, antlr_pp::TParser2::TestContext* value);
    bool read_range_call(antlr_pp::TParser2::TrailerContext* trailer, range& target);
    expr_ptr parse_comparison(antlr_pp::TParser2::ComparisonContext* comparison);
    expr_ptr parse_binary(antlr_pp::TParser2::ExprContext* expr);
    expr_ptr parse_atom_expr(antlr_pp::TParser2::ExprContext* expr);
    expr_ptr parse_bx_call(antlr_pp::TParser2::TrailerContext* trailer);
    expr_ptr parse_call(const std::string& name, antlr_pp::TParser2::ExprContext* expr);
    expr_ptr parse_element(const std::string& name, antlr_pp::TParser2::ArgumentsContext* arguments);
    expr_ptr parse_formula_pb(antlr_pp::TParser2::ArglistContext* arglist);
    expr_ptr parse_display(antlr_pp::TParser2::AtomContext* atom);
    bool parse_for_clauses(antlr_pp::TParser2::Comp_forContext* clause, operation_expr& target);
    std::shared_ptr<range> parse_iterable(const std::string& counter, antlr_pp::TParser2::Logical_testContext* test);

    mission* m;
    std::size_t depth = 0;
    bool depth_reported = false;
};

// The listener that the compiler walks over the parse tree.
class main_formula_listener : public antlr_pp::TParser2BaseListener {
public:
    explicit main_formula_listener(mission* target) : analyzer(target) {}
    void enterStmt(antlr_pp::TParser2::StmtContext* statement) override { analyzer.parse_statement(statement); }

private:
    formula_analyzer analyzer;
};

}  // namespace zb::enc

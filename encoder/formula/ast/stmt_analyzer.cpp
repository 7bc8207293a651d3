/*
 * Sorts a statement of the constraint text into ranges, a formula or neither, and stores the
 * resulting node in the mission that the analyzers share. The decision rests on the first small
 * statement, so further ones in the same statement are not looked at. The tree getters answer null
 * when a shape does not match and accept null from one another, which lets them be chained without
 * checks in between. Ranges are read through ranges_analyzer, formulas through
 * expression_analyzer.
 */
#include "encoder/formula/ast/stmt_analyzer.h"

#include "encoder/formula/ast/check_type_formula.h"
#include "encoder/formula/ast/expression_analyzer.h"
#include "encoder/formula/ast/ranges_analyzer.h"
#include "encoder/formula/ast/utils_analyzeer.h"

namespace zb::enc {

using P = antlr_pp::TParser2;
using u = utils_analyzeer;

namespace {

P::Expr_stmtContext* first_expr_stmt(P::StmtContext* statement) {
    if (statement == nullptr || statement->simple_stmt() == nullptr) return nullptr;
    auto smalls = statement->simple_stmt()->small_stmt();
    if (smalls.empty()) return nullptr;
    return dynamic_cast<P::Expr_stmtContext*>(smalls[0]);
}

}  // namespace

P::Assign_partContext* stmt_analyzer::get_assign_part_from_stmt(P::StmtContext* statement) {
    P::Expr_stmtContext* expr_stmt = first_expr_stmt(statement);
    return expr_stmt != nullptr ? expr_stmt->assign_part() : nullptr;
}

P::TestContext* stmt_analyzer::get_test_from_stmt(P::StmtContext* statement) {
    P::Expr_stmtContext* expr_stmt = first_expr_stmt(statement);
    return expr_stmt != nullptr ? u::single_test(expr_stmt->testlist_star_expr()) : nullptr;
}

P::AtomContext* stmt_analyzer::get_atom_from_stmt(P::StmtContext* statement) {
    return u::top_atom(get_test_from_stmt(statement));
}

P::DictorsetmakerContext* stmt_analyzer::get_dictorsetmaker_from_assign_part(P::Assign_partContext* assign) {
    // Only the annotation form "Foralls: {...}" carries ranges.
    if (assign == nullptr || assign->COLON() == nullptr || assign->test() == nullptr) return nullptr;
    P::ExprContext* e = u::plain_expr(assign->test());
    if (e == nullptr || e->atom() == nullptr) return nullptr;
    return e->atom()->dictorsetmaker();
}

bool stmt_analyzer::check_is_foralls(P::StmtContext* statement) {
    if (get_assign_part_from_stmt(statement) == nullptr) return false;
    P::AtomContext* atom = get_atom_from_stmt(statement);
    return atom != nullptr && u::name_text(atom->name()) == "Foralls";
}

// A name is excluded because a bare identifier is also an atom with a single child; check_is_expr
// relies on this to let it through as an expression.
bool stmt_analyzer::check_is_comment(P::StmtContext* statement) {
    P::AtomContext* atom = get_atom_from_stmt(statement);
    return atom != nullptr && atom->children.size() == 1 && atom->name() == nullptr;
}

bool stmt_analyzer::check_is_expr(P::StmtContext* statement) {
    return get_atom_from_stmt(statement) != nullptr && !check_is_comment(statement);
}

// The display's tests alternate between key and value: {i: range(0, n), k: [1, 3]} gives four
// tests, and k visits the values at 1 and 3. A pair whose key has no top atom, or whose value
// yields no range, is left out while the result stays true.
bool stmt_analyzer::parse_foralls(P::StmtContext* statement, std::vector<std::shared_ptr<range>>& ranges) {
    P::DictorsetmakerContext* display = get_dictorsetmaker_from_assign_part(get_assign_part_from_stmt(statement));
    if (display == nullptr) return false;
    auto tests = display->test();
    ranges_analyzer reader(m);
    for (std::size_t k = 1; k < tests.size(); k += 2) {
        P::AtomContext* key = u::top_atom(tests[k - 1]);
        if (key == nullptr) continue;
        std::string counter = key->getText();
        // A quoted key names the same counter as a bare one, so 'i' becomes i. The size test keeps
        // an empty pair of quotes from being cut down to nothing.
        if (counter.size() > 2 && (counter.front() == '\'' || counter.front() == '"') && counter.back() == counter.front())
            counter = counter.substr(1, counter.size() - 2);
        auto values = reader.parse_range(cut_name(counter), tests[k]);
        if (values) ranges.push_back(values);
    }
    return true;
}

void stmt_analyzer::parse_main_expr(P::StmtContext* statement) {
    auto statement_node = std::make_shared<foralls_stmt>();
    statement_node->expression = formula_analyzer(m).parse_formula(statement);
    m->expression_statement = statement_node;
}

// The foralls test must come before the general assignment test, which would otherwise drop the
// ranges. The new node is stored even if parse_foralls read nothing, so it still replaces the
// ranges of an earlier statement.
void stmt_analyzer::parse_expr_ctx(P::StmtContext* statement) {
    if (check_is_foralls(statement)) {
        auto foralls = std::make_shared<foralls_stmt>();
        parse_foralls(statement, foralls->foralls);
        m->foralls_statement = foralls;
        return;
    }
    // Other assignments are no constraint.
    if (get_assign_part_from_stmt(statement) != nullptr) return;
    if (check_is_expr(statement)) parse_main_expr(statement);
}

// An empty result is still wrapped and stored by parse_main_expr;
// compiler::parse_python_constraint is where the missing formula turns into a failure.
expr_ptr formula_analyzer::parse_formula(antlr4::tree::ParseTree* statement) {
    auto* stmt = dynamic_cast<P::StmtContext*>(statement);
    if (stmt == nullptr) return {};
    // Only a plain expression (no comparison at the top) is a formula.
    if (check_type_formula::check_is_formula_type(u::get_first_element<P::TestlistContext>(stmt)) !=
        bformula_type::foralls_stmt)
        return {};
    return expression_analyzer(m).parse_test(stmt_analyzer::get_test_from_stmt(stmt));
}

}  // namespace zb::enc

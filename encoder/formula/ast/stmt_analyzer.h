#pragma once
// The statements of a constraint text and the listener that walks them.
//   Foralls: {i: range(0, n), k: [1, 3, 7]}      the foralls statement
//   bx.or_s([x[i, j] for j in range(0, 3)])      the expression statement
// A later statement of a kind replaces the earlier one; comments, lone
// tokens, assignments other than Foralls and statements whose top is an
// operator or a comparison are ignored.

#include <memory>
#include <vector>

#include "TParser2.h"
#include "TParser2BaseListener.h"
#include "encoder/formula/ast/base_analyzer.h"

namespace zb::enc {

class stmt_analyzer : public base_analyzer {
public:
    using P = antlr_pp::TParser2;
    using base_analyzer::base_analyzer;

    // Analyses one statement into the mission.
    void parse_expr_ctx(P::StmtContext* statement);

    // The statement is the annotation or assignment whose target is the
    // name "Foralls".
    bool check_is_foralls(P::StmtContext* statement);
    // Reads the ranges of the foralls statement; false when the statement
    // has no dictionary display in the annotation form "Foralls: {...}".
    bool parse_foralls(P::StmtContext* statement, std::vector<std::shared_ptr<range>>& ranges);
    // The statement has an atom at its top (looking through ~) that is more
    // than a lone token.
    bool check_is_expr(P::StmtContext* statement);
    // The atom at the top is a lone token: a string, None, True, ...
    bool check_is_comment(P::StmtContext* statement);
    // Builds and stores the expression statement.
    void parse_main_expr(P::StmtContext* statement);

    static P::Assign_partContext* get_assign_part_from_stmt(P::StmtContext* statement);
    static P::AtomContext* get_atom_from_stmt(P::StmtContext* statement);
    static P::DictorsetmakerContext* get_dictorsetmaker_from_assign_part(P::Assign_partContext* assign);
    // The single test of the statement's first small statement.
    static P::TestContext* get_test_from_stmt(P::StmtContext* statement);
};

class formula_analyzer : public base_analyzer {
public:
    using base_analyzer::base_analyzer;

    // The formula of an expression statement; empty when there is none.
    expr_ptr parse_formula(antlr4::tree::ParseTree* statement);
};

// The listener that the compiler walks over the parse tree.
class main_formula_listener : public antlr_pp::TParser2BaseListener, public base_analyzer {
public:
    explicit main_formula_listener(mission* target) : base_analyzer(target) {}
    ~main_formula_listener() override = default;
    void enterStmt(antlr_pp::TParser2::StmtContext* statement) override { stmt_analyzer(m).parse_expr_ctx(statement); }
    void exitStmt(antlr_pp::TParser2::StmtContext*) override {}
};

}  // namespace zb::enc

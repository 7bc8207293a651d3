// Diagnostics of the constraint-language parser: a rule that finds no
// alternative logs the failure under its own name and returns null instead
// of throwing, the runtime's texts reach the log through the hooks, and
// long operator chains parse in linear time.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TLexer2.h"
#include "TParser2.h"
#include "core/testing/service_env.h"
#include "encoder/formula/ast/expression.h"
#include "encoder/formula/compiler/compiler.h"
#include "encoder/formula/language/runtime_log.h"

namespace zb::enc::testing {
namespace {

// The runtime checks the next token before a rule's choice and reports a
// misfit as a syntax error; while it recovers from an earlier error it
// skips that check. This strategy always skips it, so the rule's own
// choice meets the token.
class no_sync_strategy : public antlr4::DefaultErrorStrategy {
public:
    void sync(antlr4::Parser*) override {}
};

struct parser_on {
    explicit parser_on(const std::string& text) : input(text), lexer(&input), tokens(&lexer), parser(&tokens) {
        lexer.removeErrorListeners();
        parser.removeErrorListeners();
        parser.setErrorHandler(std::make_shared<no_sync_strategy>());
    }
    antlr4::ANTLRInputStream input;
    antlr_pp::TLexer2 lexer;
    antlr4::CommonTokenStream tokens;
    antlr_pp::TParser2 parser;
};

TEST(parser_diagnostics, a_rule_without_an_alternative_logs_once_and_returns_null) {
    struct row {
        const char* rule;
        antlr4::ParserRuleContext* (*call)(antlr_pp::TParser2&);
    };
    const row rows[] = {
        {"number", [](antlr_pp::TParser2& p) -> antlr4::ParserRuleContext* { return p.number(); }},
        {"trailer", [](antlr_pp::TParser2& p) -> antlr4::ParserRuleContext* { return p.trailer(); }},
        {"comp_iter", [](antlr_pp::TParser2& p) -> antlr4::ParserRuleContext* { return p.comp_iter(); }},
    };
    for (const auto& [rule, call] : rows) {
        zb::testing::service_env env;
        parser_on on("x y");
        EXPECT_EQ(call(on.parser), nullptr) << rule;
        const auto entries = env.log().entries();
        ASSERT_EQ(entries.size(), 1u) << rule;
        EXPECT_EQ(entries[0].level, logs::level_type::error);
        EXPECT_EQ(entries[0].module, logs::module_type::encd);
        EXPECT_EQ(entries[0].function, rule);
        EXPECT_EQ(entries[0].text, "NoViableAltException: No viable alternative");
        // Nothing was consumed, no syntax error counted, and the parser's
        // context is the caller's again.
        EXPECT_EQ(on.parser.getCurrentToken()->getText(), "x") << rule;
        EXPECT_EQ(on.parser.getNumberOfSyntaxErrors(), 0u) << rule;
        EXPECT_EQ(on.parser.getContext(), nullptr) << rule;
    }
}

TEST(parser_diagnostics, runtime_texts_reach_the_log_under_module_antl) {
    zb::testing::service_env env;
    antlr4::log_e("dead end configs: none");
    antlr4::log_i("enter   expr, LT(1)=x");
    const auto entries = env.log().entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].level, logs::level_type::error);
    EXPECT_EQ(entries[0].function, "log_e");
    EXPECT_EQ(entries[0].text, "dead end configs: none");
    EXPECT_EQ(entries[1].level, logs::level_type::info);
    EXPECT_EQ(entries[1].function, "log_i");
    EXPECT_EQ(entries[1].text, "enter   expr, LT(1)=x");
    for (const auto& entry : entries) EXPECT_EQ(entry.module, logs::module_type::antl);

    // A text beyond the formatter's capacity arrives cut to it.
    antlr4::log_e(std::string(3000, 'm'));
    EXPECT_EQ(env.log().entries().back().text, std::string(2042, 'm'));
}

// A text that does not parse is read again in full and its syntax errors
// are reported; the first, simple pass neither logs nor skips anything.
TEST(parser_diagnostics, malformed_texts_report_syntax_errors_and_no_rule_failures) {
    for (const char* text : {"x[0] + )", "x = )", "f(,)", "bx.or_s([x[0], ])) +", "1 +", "(x[0]"}) {
        zb::testing::service_env env;
        compiler c(type_expr::hard);
        EXPECT_FALSE(c.create_mission(text)) << text;
        EXPECT_NE(c.failure().find("syntax error"), std::string::npos) << text << ": " << c.failure();
        for (const auto& entry : env.log().entries())
            EXPECT_EQ(entry.text.find("NoViableAltException"), std::string::npos) << text << ": " << entry.text;
    }
}

// Prediction over a long left-deep chain stays linear; a chain of this
// length took most of a minute with full-context prediction throughout.
TEST(parser_performance, a_chain_of_fifty_thousand_terms_parses_into_one_sum) {
    zb::testing::service_env env;
    constexpr int c_terms = 50'000;
    std::string sum = "x[0]";
    for (int k = 1; k < c_terms; ++k) sum += " + x[" + std::to_string(k % 3) + "]";
    compiler c(type_expr::hard);
    ASSERT_TRUE(c.create_mission("FormulaPB(" + sum + ", pb.Comparator_type.LEQ, 7)")) << c.failure();
    const inequality* node = c.get_mission()->expression_statement->expression->cast_inequality();
    ASSERT_NE(node, nullptr);
    // Every term is an element of x, reached through the chain's plus nodes.
    std::size_t elements = 0;
    std::vector<const base_expression*> open{node->children().front().get()};
    while (!open.empty()) {
        const base_expression* next = open.back();
        open.pop_back();
        if (next->cast_elem_array_expr() != nullptr) ++elements;
        for (const auto& child : next->children()) open.push_back(child.get());
    }
    EXPECT_EQ(elements, static_cast<std::size_t>(c_terms));
}

}  // namespace
}  // namespace zb::enc::testing

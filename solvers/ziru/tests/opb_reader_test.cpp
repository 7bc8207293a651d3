// The OPB reader: objective and constraints by kind, negated names, and
// every malformed line rejected with its message.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "solvers/ziru/formula/opb_reader.h"
#include "solvers/ziru/tests/ziru_test_util.h"

namespace {

using omsat::testing::lits;

struct opb_run {
    bool ok;
    std::shared_ptr<omsat::MaxSATFormula> f;
};

opb_run read(const std::string& text) {
    auto f = omsat::MaxSATFormula::create_new_formula(omsat::maxsat_formula_type::plain);
    omsat::ParserPB reader;
    omsat::testing::ziru_env env;
    const std::string file = env.file("in.opb", text);
    const bool ok = reader.parsePBFormula(file, f);
    return {ok, f};
}

TEST(opb_reader, objective_and_constraints) {
    const opb_run r = read(
        "* comment\nmin: +2 x1 -3 x2 ;\n+1 x1 +1 x2 >= 1 ;\n-1 x1 +2 x2 <= 1 ;\n+1 x1 +1 ~x3 = 1 ;\n"
        "+1 x1 +1 x2 +1 x3 >= 2 ;\n+2 x1 +3 x2 >= 2 ;");
    ASSERT_TRUE(r.ok);
    const omsat::MaxSATFormula& f = *r.f;
    EXPECT_EQ(f.varID("x1"), 0);
    EXPECT_EQ(f.varID("x2"), 1);
    EXPECT_EQ(f.varID("x3"), 2);
    EXPECT_EQ(f.objective->lits, lits({1, -2}));
    EXPECT_EQ(f.objective->coeffs, (zb::zb_vector<omsat::weight_t>{2, 3}));
    EXPECT_EQ(f.objective->constant, -3);
    // Clauses: x1 v x2; -x1 + 2 x2 <= 1 is x1 + 2 -x2 >= 1 ... a PB record;
    // x1 + ~x3 = 1 gives the clause x1 v -x3 and the clause -x1 v x3.
    ASSERT_EQ(f.hard_clauses.size(), 3u);
    EXPECT_EQ(f.hard_clauses[0].clause, lits({1, 2}));
    EXPECT_EQ(f.hard_clauses[1].clause, lits({1, -3}));
    EXPECT_EQ(f.hard_clauses[2].clause, lits({-1, 3}));
    EXPECT_EQ(f.cardinality_constraints.size(), 1u);
    EXPECT_EQ(f.pb_constraints.size(), 2u);
}

TEST(opb_reader, malformed_lines_are_rejected) {
    struct bad {
        const char* text;
        const char* message;
        int line = 1;  // of the file, where the fault is met
    };
    const bad cases[] = {
        {"+1 x1 > 0 ;\n", "Error: invalid constraint sign (1)"},
        {"+1 x1 +1 x2\n", "Error: end of constraint line without sign (10)"},
        {"+1 x1 +1 x2", "Error: end of constraint line without sign (0)"},
        {"max: +1 x1 ;\n", "Error: Invalid objective function = <max:>"},
        {"+99999999999999999999 x1 >= 1 ;\n", "Error: number beyond 64 bits"},
        {"+1 x1 \t>= 1 ;\n", "where a term is expected"},
        // Every term has its coefficient: a name after a name is a product.
        {"min: +1 x1 x2 ;\n", "Error: term without a coefficient at <x2 ;>"},
        {"x1 >= 1 ;\n", "Error: term without a coefficient at <x1 >= 1 ;>"},
        {"min:\n+1 x1 >= 1 ;\n", "Error: term without a coefficient at <>= 1 ;>", 2},
        {"+1 x1 >= ;\n", "Error: constraint without a right-hand side number"},
        // What follows a row's ';' on its line is read: text that is no row is refused.
        {"+1 x1 >= 1 ; two\n", "Error: term without a coefficient at <two>"},
        {"+1 x1 >= 1 2\n", "Error: unexpected text after the constraint: <2>"},
        // A fractional number is named as such, not as the name it would leave.
        {"+1.5 x1 +1 x2 >= 1 ;\n", "Error: fractional number <1.5> (coefficients and right-hand sides are whole"},
        // Without its ';' a row or the objective may have been cut short.
        {"+1 x1 +1 x2 >= 1\n", "Error: the constraint has no closing ';' (it may be cut short)"},
        {"+1 x1 +1 x2 >= 1", "Error: the constraint has no closing ';' (it may be cut short)"},
        {"min: +1 x1 +2 x2\n+1 x1 >= 1 ;\n", "Error: the objective has no closing ';' (it may be cut short)"},
        {"min: +1 x1 ; +2 x2", "Error: the objective has no closing ';' (it may be cut short)"},
        {"min:", "Error: the objective has no closing ';' (the file ends after <min:>)"},
        {"min: ; +1 x1 ;\n", "Error: unexpected text after the objective: <+1 x1 ;>"},
        {"+1 x1 +1 x2 >= 0.5 ;\n", "Error: fractional number <0.5>"},
        {"min: -2.25 x1 ;\n", "Error: fractional number <-2.25>"},
        {"+1 x1 >= .5 ;\n", "Error: fractional number <.5>"},
    };
    for (const bad& c : cases) {
        omsat::testing::ziru_env env;
        auto f = omsat::MaxSATFormula::create_new_formula(omsat::maxsat_formula_type::plain);
        omsat::ParserPB reader;
        EXPECT_FALSE(reader.parsePBFormula(env.file("bad.opb", c.text), f)) << c.text;
        EXPECT_TRUE(env.logged_part(c.message)) << c.message;
        EXPECT_TRUE(env.logged_part("Error: Parse Error in line = " + std::to_string(c.line))) << c.text;
    }
    omsat::testing::ziru_env env;
    auto f = omsat::MaxSATFormula::create_new_formula(omsat::maxsat_formula_type::plain);
    omsat::ParserPB reader;
    EXPECT_TRUE(reader.parsePBFormula(env.file("empty.opb", ""), f));
    // "min: ;" is the empty objective, also closing the file.
    for (const char* text : {"min: ;\n+1 x1 >= 1 ;\n", "+1 x1 >= 1 ;\nmin: ;"}) {
        const opb_run r = read(text);
        ASSERT_TRUE(r.ok) << text;
        ASSERT_TRUE(r.f->objective) << text;
        EXPECT_TRUE(r.f->objective->lits.empty()) << text;
        EXPECT_EQ(r.f->hard_clauses.size(), 1u) << text;
    }
    EXPECT_FALSE(reader.parsePBFormula(env.path("absent.opb"), f));
    EXPECT_TRUE(env.logged_part("Unable to open and read file"));
}

// The forms the format allows around a ';': right after a term or a bound,
// a comment after it, and the next row after it on the same line; a term
// right after "min:". Terms of coefficient 0 leave the objective (their
// variables stay the file's).
TEST(opb_reader, semicolons_comments_and_zero_terms) {
    struct form {
        const char* name;
        const char* text;
        std::vector<int> objective;  // its literals
        std::size_t clauses;
    };
    const form forms[] = {
        {"semicolon right after a term", "min: +1 x1 +2 x2 +3 x3;\n+1 x1 +1 x2 +1 x3 >= 3;\n", {1, 2, 3}, 3},
        {"comment after the objective", "min: +1 x1 ; * note\n+1 x1 +1 x2 >= 1 ;\n", {1}, 1},
        {"comment after a row", "min: +1 x1 ;\n+1 x1 +1 x2 >= 1 ; * note\n", {1}, 1},
        {"two rows on a line", "min: +1 x1 ;\n+1 x1 >= 1 ; +1 x2 >= 1 ;\n", {1}, 2},
        {"two rows without a blank", "min: +1 x1 ;\n+1 x1 >= 1;+1 x2 >= 1;\n", {1}, 2},
        {"zero objective term", "min: +2 x1 +0 x2 ;\n+1 x2 >= 1 ;\n", {1}, 1},
        {"zero objective terms only", "min: +0 x1 -0 x2 ;\n+1 x2 >= 1 ;\n", {}, 1},
        {"a term right after min:", "min:+1 x1 +2 x2 ;\n+1 x1 +1 x2 >= 1 ;\n", {1, 2}, 1},
    };
    for (const form& c : forms) {
        const opb_run r = read(c.text);
        ASSERT_TRUE(r.ok) << c.name;
        ASSERT_TRUE(r.f->objective) << c.name;
        zb::zb_vector<glcs::Lit> objective;
        for (int d : c.objective) objective.push_back(omsat::dimacs_to_lit(d));
        EXPECT_EQ(r.f->objective->lits, objective) << c.name;
        EXPECT_EQ(r.f->objective->constant, 0) << c.name;
        EXPECT_EQ(r.f->hard_clauses.size(), c.clauses) << c.name;
        EXPECT_EQ(r.f->varID("x2"), 1) << c.name;
    }
}

// In "<=" form a row decides some literals alone: a negative bound is the
// empty clause, a coefficient above the bound a unit clause, and a rest
// whose coefficients sum to at most the bound holds; what is left is
// classified again.
TEST(opb_reader, rows_that_decide_their_literals_become_clauses) {
    struct row_case {
        const char* text;
        std::vector<std::vector<int>> hard;
        std::size_t cardinality;
        std::size_t pb;
    };
    const row_case cases[] = {
        {"+2 x1 >= 3 ;\n", {{}}, 0, 0},
        {"+2 x1 = 1 ;\n", {{1}, {-1}}, 0, 0},
        {"+3 x1 +1 x2 +1 x3 <= 2 ;\n", {{-1}}, 0, 0},
        {"+2 x1 +2 x2 >= 0 ;\n", {}, 0, 0},
        {"+5 x1 +1 x2 +1 x3 +1 x4 <= 1 ;\n", {{-1}}, 1, 0},
        {"+4 x1 +2 x2 +2 x3 >= 3 ;\n", {}, 0, 1},
        {"+3 x1 +1 x2 +1 x3 >= 3 ;\n", {{1}}, 0, 0},
    };
    for (const row_case& c : cases) {
        SCOPED_TRACE(c.text);
        const opb_run r = read(c.text);
        ASSERT_TRUE(r.ok);
        std::vector<std::vector<int>> hard;
        for (const omsat::Hard& h : r.f->hard_clauses) {
            std::vector<int> clause;
            for (glcs::Lit l : h.clause) clause.push_back(omsat::lit_to_dimacs(l));
            hard.push_back(clause);
        }
        EXPECT_EQ(hard, c.hard);
        EXPECT_EQ(r.f->cardinality_constraints.size(), c.cardinality);
        EXPECT_EQ(r.f->pb_constraints.size(), c.pb);
    }
}

// A refusal names the line of the file it is on, also after an objective
// whose terms begin on the line after "min:"; a header whose variable count
// disagrees with the file is read with a note that names its line.
TEST(opb_reader, refusals_name_their_line_and_the_header_count_is_checked) {
    struct line_case {
        const char* name;
        const char* text;
        bool ok;
        const char* logged;  // a part of a logged text
        std::vector<std::string> notes;
    };
    const line_case cases[] = {
        {"a row without ';' in the middle",
         "* c\nmin: +1 x1 ;\n+1 x1 >= 1\n+1 x2 >= 1 ;\n",
         false,
         "Error: Parse Error in line = 3",
         {}},
        {"after an objective over two lines",
         "min:\n+1 x1 +1 x2 ;\n\n+1 x1 > 1 ;\n",
         false,
         "Error: Parse Error in line = 4",
         {}},
        {"the header agrees", "* #variable= 2 #constraint= 1\nmin: +1 x1 ;\n+1 x1 +1 ~x2 >= 1 ;\n", true, "", {}},
        {"a free variable below the largest", "* #variable= 3 #constraint= 1\n+1 x1 +1 x3 >= 1 ;\n", true, "", {}},
        {"fewer variables than the header",
         "* #variable= 3 #constraint= 1\n+1 x1 +1 x2 >= 1 ;\n",
         true,
         "the header says #variable= 3, but the file uses 2 variables",
         {"OPB file <in.opb>, line 1: the header says #variable= 3, but the file uses 2 variables"}},
        {"more variables than the header, after a comment",
         "* a model\n* #variable= 1 #constraint= 1\n+1 x1 +1 x2 >= 1 ;\n",
         true,
         "",
         {"OPB file <in.opb>, line 2: the header says #variable= 1, but the file uses 2 variables"}},
        {"names of other forms are counted",
         "* #variable= 2\n+1 a +1 b +1 c >= 1 ;\n",
         true,
         "",
         {"OPB file <in.opb>, line 1: the header says #variable= 2, but the file uses 3 variables"}},
        {"a comment after the first row is no header", "+1 x1 >= 1 ;\n* #variable= 5\n", true, "", {}},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.name);
        omsat::testing::ziru_env env;
        auto f = omsat::MaxSATFormula::create_new_formula(omsat::maxsat_formula_type::plain);
        omsat::ParserPB reader;
        const std::string file = env.file("in.opb", c.text);
        EXPECT_EQ(reader.parsePBFormula(file, f), c.ok);
        if (*c.logged != 0) {
            EXPECT_TRUE(env.logged_part(c.logged));
        }
        std::vector<std::string> notes;
        for (const std::string& note : reader.notes()) {
            std::string shown = note;
            const std::size_t at = shown.find(file);
            if (at != std::string::npos) shown.replace(at, file.size(), "in.opb");
            notes.push_back(shown);
        }
        EXPECT_EQ(notes, c.notes);
    }
}

}  // namespace

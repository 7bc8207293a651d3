/*
 * Runs short DIMACS formulas and solution texts through the parser and checks the result, the
 * error text and the data that was stored. Each table case writes its text to a file, names that
 * file in a cnf_parser object set as the solver's input, and only then builds a Parser on both.
 * The outcome is read back from the shared objects after the Parser is gone: the message and the
 * literals from the input, the reference values from the solver's external side. The last test
 * goes through the solver's own read_solution instead and checks the status it returns.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "formats/cnf_parser.h"
#include "model/cnf_storage.h"
#include "solvers/cdst/facade/parse.h"
#include "solvers/cdst/tests/cdst_test_util.h"

namespace {

using cdst::cd_solver;
using cdst::testing::cdst_env;

// The fields ok and error are independent: a header naming 4 variables over a text that uses 3 is
// accepted and still leaves a message.
struct dimacs_case {
    const char* name;
    const char* text;
    // Higher values check more. A surplus clause is reported at 1 as soon as it is met and at 0
    // only by the final count, but it fails either way; two spaces after p pass at 1 and fail at
    // 3.
    std::uint8_t strictness;
    bool ok;
    std::string error;  // the reader's error text, when not empty
    // The expected literals form one flat list in which a 0 closes each clause, so {0} is a single
    // empty clause. They are compared only when ok is true.
    std::vector<int> lits;
};

TEST(cdst_parser, reads_dimacs_text_and_names_every_fault) {
    cdst_env env;
    // The cases around large numbers hit two different checks. 2147483648 does not fit an int and
    // is stopped at its last digit, so the message shows 8 and the 214748364 read before it.
    // 2147483647 does fit, passes that check, and is then refused by the solver's limit of
    // 33554432 variables.
    const dimacs_case cases[] = {
        {"two clauses", "p cnf 3 2\n1 -2 0\n2 3 0\n", 1, true, "", {1, -2, 0, 2, 3, 0}},
        {"header names more variables",
         "p cnf 4 2\n1 -2 0\n2 3 0\n",
         1,
         true,
         "wrong number of variables: vars from header(4) != received variable count(3).",
         {1, -2, 0, 2, 3, 0}},
        {"variables without clauses",
         "p cnf 5 0\n",
         1,
         true,
         "wrong number of variables: vars from header(5) != received variable count(0).",
         {}},
        {"no variables, no clauses", "p cnf 0 0\n", 1, true, "", {}},
        {"only the empty clause", "p cnf 3 1\n0\n", 1, true, "", {0}},
        {"too many clauses", "p cnf 3 1\n1 -2 0\n2 3 0\n", 1, false, "too many clauses (parsed = 2)", {}},
        {"too many clauses, unchecked",
         "p cnf 3 1\n1 -2 0\n2 3 0\n",
         0,
         false,
         "wrong number of clauses: clauses from header(1) != received clause count(2).",
         {}},
        {"clause missing", "p cnf 3 3\n1 -2 0\n2 3 0\n", 1, false, "clause missing", {}},
        {"literal beyond the header", "p cnf 3 1\n1 4 0\n", 1, false, "literal <4> exceeds maximum variable <3>", {}},
        {"two spaces after p", "p  cnf 3 1\n1 2 3 0\n", 1, true, "", {1, 2, 3, 0}},
        {"two spaces after p, exact spacing", "p  cnf 3 1\n1 2 3 0\n", 3, false, "expected 'c' after 'p '", {}},
        {"last clause open", "p cnf 2 1\n1 2", 1, false, "last clause without terminating '0'", {}},
        {"comment right after a literal", "p cnf 2 1\n1 2c note\n0\n", 1, true, "", {1, 2, 0}},
        {"letter after a literal", "p cnf 2 1\n1 2x 0\n", 1, false, "expected white space after <2>. Symbol: <x>", {}},
        {"literal too large", "p cnf 2 1\n2147483648 0\n", 1, false, "{8} - literal too large (214748364)", {}},
        {"largest int variable",
         "p cnf 2147483647 1\n2147483647 0\n",
         1,
         false,
         "Variable of literal <2147483647> is too large (limit 33554432)",
         {}},
        {"one past the variable limit",
         "p cnf 33554433 1\n-33554433 0\n",
         0,
         false,
         "Variable of literal <-33554433> is too large (limit 33554432)",
         {}},
        {"not a cnf header", "p inccnf\n", 1, false, "expected 'c' after 'p '", {}},
        {"comments before the header", "c one\nc two\n\np cnf 1 1\n-1 0\n", 1, true, "", {-1, 0}},
        {"no header", "1 2 0\n", 1, false, "expected <c> or <p>", {}},
        // A lone CR and a CR-LF end a line as a LF does, at every strictness.
        {"lone carriage returns", "c one\rp cnf 2 2\r1 -2 0 c note\r2\r0", 1, true, "", {1, -2, 0, 2, 0}},
        {"carriage returns, exact spacing", "p cnf 2 2\r1 -2 0\r\n2 0\r", 3, true, "", {1, -2, 0, 2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cd_solver s;
        s.init();
        s.input = std::make_shared<zb::sat::cnf_parser>();
        s.input->cnf_file = env.file("case.cnf", c.text);
        s.input->strictness = c.strictness;
        bool ok = false;
        {
            // The inner block ends the Parser before anything is checked, so whatever is compared
            // below must live in the solver or its input.
            cdst::Parser parser(s, s.input);
            ok = parser.parse_dimacs();
        }
        EXPECT_EQ(ok, c.ok);
        // An empty expected text means that the message is not checked, not that it must be empty.
        if (!c.error.empty()) {
            EXPECT_EQ(s.input->err_desc, c.error);
        }
        if (c.ok) {
            const auto& lits = s.input->storage->get_input_lits();
            EXPECT_EQ(std::vector<int>(lits.begin(), lits.end()), c.lits);
        }
    }
}

TEST(cdst_parser, reads_solutions_into_the_reference_values) {
    cdst_env env;
    struct solution_case {
        const char* name;
        const char* text;
        bool ok;
        std::string error;
        // A value of 1 stands for true and -1 for false, so "v 1 -2 3 0" becomes {1, -1, 1}.
        std::vector<signed char> values;  // entries 1..3
    };
    // A solution needs an s line followed by v lines. The values may spread over several v lines
    // until the closing 0, but a variable may be named only once, and a comment may not follow a
    // value on its line.
    const solution_case cases[] = {
        {"three values", "c from a peer\ns SATISFIABLE\nv 1 -2 3 0\n", true, "", {1, -1, 1}},
        {"a variable twice", "s SATISFIABLE\nv 1 1 0\n", false, "variable <1> occurs twice", {}},
        {"status line at the end", "s SATISFIABLE", false, "expected 'v' at start-of-line", {}},
        {"comment after a value", "s SATISFIABLE\nv 1c\n", false, "unexpected comment", {}},
        {"no status line", "c nothing\n", false, "missing 's' line", {}},
        {"values over two lines", "s SATISFIABLE\nv 1\nv -2 3 0\n", true, "", {1, -1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cd_solver s;
        s.init();
        // No formula is loaded here, so variables 1 to 3 must be created before the values for
        // them are read.
        s.reserve_vars(3);
        s.input = std::make_shared<zb::sat::cnf_parser>();
        s.input->solution_file = env.file("case.sol", c.text);
        bool ok = false;
        {
            cdst::Parser parser(s, s.input);
            ok = parser.parse_solution();
        }
        EXPECT_EQ(ok, c.ok);
        if (!c.error.empty()) {
            EXPECT_EQ(s.input->err_desc, c.error);
        }
        if (!c.ok) continue;
        // Variables count from 1 and the expected list from 0, hence the shift by one.
        for (std::size_t v = 1; v <= 3; ++v) EXPECT_EQ(s.get_external()->get_solution_value(v), c.values[v - 1]);
    }
}

TEST(cdst_parser, read_solution_checks_the_formula) {
    cdst_env env(std::map<std::string, std::string>{{"cdst.check_internal", "true"}});
    cd_solver s;
    s.init();
    s.input = std::make_shared<zb::sat::cnf_parser>();
    s.add_clause(1, -2);
    s.add_clause(2, 3);
    // With 1 and 3 true and 2 false, the first clause holds through both of its literals and the
    // second through 3.
    EXPECT_EQ(s.read_solution(env.file("good.sol", "s SATISFIABLE\nv 1 -2 3 0\n")), 10);
    EXPECT_TRUE(env.logged("After checking solution in <2> clauses result is satisfactory (SAT)."));
    // With only 2 true, clause (1 or -2) fails while (2 or 3) holds, so the solution is rejected
    // with 20 and the log must name the first clause.
    EXPECT_EQ(s.read_solution(env.file("bad.sol", "s SATISFIABLE\nv -1 2 -3 0\n")), 20);
    // The lambda after the stream operator runs only when the check fails, and then prints the
    // whole log.
    EXPECT_TRUE(env.log().contains_part("unsatisfied clause[index = 1]: { [ci=0] {size=2}: 1 -2 }")) << [&] {
        std::string all;
        for (const auto& e : env.log().entries()) all += e.text + "\n";
        return all;
    }();
    // A solution file that does not exist gives its own status, 101, distinct from the 20 of a
    // solution that fails the formula.
    EXPECT_EQ(s.read_solution(env.path("absent.sol")), 101);
}

}  // namespace

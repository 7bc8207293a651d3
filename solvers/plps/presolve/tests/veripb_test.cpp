// The VeriPB certificate of a pseudo-Boolean presolve: the text each kind of
// report appends to the proof, the ids it gives the rows' constraints, and
// the driver choosing it only for a flagged problem with the switch on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "solvers/plps/presolve/presolve.h"
#include "solvers/plps/presolve/tests/plps_env.h"
#include "solvers/plps/presolve/veripb.h"
#include "solvers/plps/problem/matrix_buffer.h"
#include "solvers/plps/problem/solution.h"
#include "solvers/plps/problem/symmetry.h"
#include "solvers/plps/problem/tests/tiny_models.h"

namespace plps::testing {
namespace {

using Names = CertificateInterface::Names;
using Mapping = CertificateInterface::Mapping;

// The result is filled by position, in the order objective, lower bounds, upper bounds,
// integrality, rows, left sides, right sides. Each column is integral with bounds 0 and 1, and
// there must be one entry in lhs and rhs for each row, with -inf or inf for a missing side.
TinyModel binary_model(std::vector<double> objective, std::vector<std::vector<double>> rows, std::vector<double> lhs,
                       std::vector<double> rhs) {
    // The size is read before the objective is moved from, because the three vectors built after
    // it still need the column count.
    const std::size_t n = objective.size();
    return {std::move(objective),
            std::vector<double>(n, 0.0),
            std::vector<double>(n, 1.0),
            std::vector<bool>(n, true),
            std::move(rows),
            std::move(lhs),
            std::move(rhs)};
}

// x0 + x1 >= 1; x0 + 2 x1 + x2 = 2; 2 x2 - 3 x3 <= 4; x3 <= 1; cost x0 + 3 x3.
// Formula ids: L0 = 1, L1 = 2, R1 = 3, R2 = 4, R3 = 5.
TinyModel four_rows() {
    // Only finite sides take a formula id, row by row and left before right. Row 0 has no right
    // side and takes one id, the equation in row 1 takes two, and rows 2 and 3 take one each,
    // which makes five. The first rule a case appends therefore gets id 6.
    return binary_model({1.0, 0.0, 0.0, 3.0}, {{1, 1, 0, 0}, {1, 2, 1, 0}, {0, 0, 2, -3}, {0, 0, 0, 1}},
                        {1.0, 2.0, -inf, -inf}, {inf, 2.0, 4.0, 1.0});
}
TinyModel four_rows_no_objective() {
    // The rows, and with them the ids, stay the same. Only the costs go, so the cases built on
    // this model show the endings for a problem without an objective: UNSAT or SAT in place of
    // BOUNDS.
    TinyModel m = four_rows();
    m.objective.assign(4, 0.0);
    return m;
}
// x0 + x1 <= 1 (R0 = 1); x0 + x1 >= 0 (L1 = 2); -x0 - x1 <= 0 (R2 = 3);
// 2 x0 + 2 x1 <= 3 (R3 = 4): rows parallel by the factors 1, -1 and 2.
TinyModel parallel_rows() {
    return binary_model({0.0, 0.0}, {{1, 1}, {1, 1}, {-1, -1}, {2, 2}}, {-inf, 0.0, -inf, -inf}, {1.0, inf, 0.0, 3.0});
}
// 2 x0 + 2 x1 <= 3 (R0 = 1); 3 x0 + 3 x1 <= 4 (R1 = 2): parallel by 3/2.
TinyModel fractional_parallel_rows() {
    return binary_model({0.0, 0.0}, {{2, 2}, {3, 3}}, {-inf, -inf}, {3.0, 4.0});
}
// u + w + j = 1 (L0 = 1, R0 = 2), j in no other row.
TinyModel lone_equation() { return binary_model({0.0, 0.0, 0.0}, {{1, 1, 1}}, {1.0}, {1.0}); }
// u + w + j = 1 and 2 j + u <= 2 (R1 = 3).
TinyModel equation_and_double_row() {
    // Here j = 1 - u - w has the coefficient 2 in row 1, twice that in the equation. Adding 2
    // times L0 to R1, which is -u - 2j >= -2, gives u + 2w >= 0 without j, and no scaling of row 1
    // is needed.
    return binary_model({0.0, 0.0, 0.0}, {{1, 1, 1}, {1, 0, 2}}, {1.0, -inf}, {1.0, 2.0});
}
// u + w + 2 j = 2 and j + u <= 1 (R1 = 3).
TinyModel equation_and_half_row() {
    // Here j has coefficient 2 in the equation but 1 in row 1, so row 1 has to be doubled before j
    // cancels with integral multipliers: 2 (-u - j >= -1) plus u + w + 2j >= 2 gives w - u >= 0.
    return binary_model({0.0, 0.0, 0.0}, {{1, 1, 2}, {1, 0, 1}}, {2.0, -inf}, {2.0, 1.0});
}
// u + w + j = 1 and 2 j + u >= 1 (L1 = 3), which implies j's lower bound.
TinyModel equation_and_implying_row() {
    return binary_model({0.0, 0.0, 0.0}, {{1, 1, 1}, {1, 0, 2}}, {1.0, 1.0}, {1.0, inf});
}
// x0 + x1 = 1 (L0 = 1, R0 = 2) and x1 + x2 <= 1 (R1 = 3); cost 2 x1.
TinyModel doubleton() { return binary_model({0.0, 2.0, 0.0}, {{1, 1, 0}, {0, 1, 1}}, {1.0, -inf}, {1.0, 1.0}); }
// x0 + x1 = 1 (L0 = 1, R0 = 2) and the target x1 + x2 <= 2 (R1 = 3), in
// which adding a multiple of row 0 cancelled x0.
TinyModel sparsified() { return binary_model({0.0, 0.0, 0.0}, {{1, 1, 0}, {0, 1, 1}}, {1.0, -inf}, {1.0, 2.0}); }

// Rows for most methods: a triangle of pairs (a clique), a row parallel to
// one of them, a knapsack to strengthen, an equation of two columns and a
// row with the common divisor 2.
TinyModel many_reductions() {
    // Row 3 is twice row 0, on both the coefficients and the right side, so the two say the same.
    // Column 4 links the knapsack in row 4 with the row divisible by 2, and columns 3 and 5 link
    // it with the equation, so a reduction in one row can change what is possible in another.
    return binary_model({-1, -2, -1, -3, -1, -2},
                        {{1, 1, 0, 0, 0, 0},
                         {0, 1, 1, 0, 0, 0},
                         {1, 0, 1, 0, 0, 0},
                         {2, 2, 0, 0, 0, 0},
                         {0, 0, 0, 3, 5, 4},
                         {0, 0, 0, 1, 0, 1},
                         {0, 0, 2, 0, 4, 0}},
                        {-inf, -inf, -inf, -inf, -inf, 1, 2}, {1, 1, 1, 2, 6, 1, inf});
}

// What a case's steps work with. The proof and the problem are references to locals of the test,
// so this object must not outlive the test body. The problem is const: a step reports a change to
// the proof without making it, and later steps still see the old coefficients and sides.
struct Steps {
    VeriPb& proof;
    const Problem& problem;
    Mapping orig;
    Names names;
    MatrixBuffer noPending;

    SparseVectorView row(int r) const { return problem.matrix.getRowCoefficients(r); }
    RowFlags flags(int r) const { return problem.matrix.rowFlagList[at(r)]; }
};

// One row of the table. The model is a function pointer, so the model is built inside the test,
// after the environment and the parameters are set. The parameters default to none and stand last
// so that most entries can leave them out.
struct ProofCase {
    const char* name;
    TinyModel (*model)();
    std::function<void(Steps&)> steps;
    std::string text;  // what the steps append after the header
    int last_id;
    std::map<std::string, std::string> params = {};
};

// GoogleTest prints a parameter with this operator when it lists or reports a case. Without it the
// output would be a dump of the object's bytes.
std::ostream& operator<<(std::ostream& os, const ProofCase& c) { return os << c.name; }

class VeriPbSteps : public ::testing::TestWithParam<ProofCase> {};

// Runs one table entry: build the problem, print the header, open a transaction, apply the steps
// and compare what was appended. Checking last_id as well as the text matters because some reports
// use up ids without writing a line, and a wrong count would make later rules point at the wrong
// constraints.
TEST_P(VeriPbSteps, AppendsTheRulesOfEachReport) {
    const ProofCase& c = GetParam();
    plps_env env;
    env.set(c.params);
    const Problem problem = build(c.model());
    VeriPb proof(problem, Num{});
    proof.print_header();
    // The length after the header marks where the case's own text begins, so the expected strings
    // need not repeat the header.
    const std::size_t header = proof.text().size();
    Mapping orig;
    // No column has been removed yet, so each column maps to itself and the names in the text
    // match the indices in the model.
    for (int j = 0; j < problem.getNCols(); ++j) orig.push_back(j);
    Steps steps{proof, problem, orig, problem.col_names, {}};
    proof.start_transaction();
    c.steps(steps);
    EXPECT_EQ(std::string(proof.text().substr(header)), c.text);
    EXPECT_EQ(proof.last_id, c.last_id);
}

// Ids in the expected text can be traced by hand. In the first case `red` takes 6 and the new form
// of row 0 takes 7; the subproof that deletes constraint 1 takes 8 for the negated constraint and
// 9 for its `pol`. The next row therefore starts at 10, the third at 13, and the last id is 15.
// The rules are compared only as text here; the parallel-side test further down also replays them.
const std::vector<ProofCase> kProofCases = {
    // ---- bound changes
    {"UpperBoundDualRewritesEveryRowOfTheColumn", four_rows,
     [](Steps& s) { s.proof.change_upper_bound(0.0, 1, s.problem, s.orig, s.noPending, ArgumentType::kDual); },
     "red 1 ~x1 >= 1 ; x1 -> 0\ncore id -1\n"
     "pol 1 6 1 * +\ncore id -1\ndelc 1 ; ; begin \n\tpol 7 x1 1 * +\nend\n"
     "pol 2 6 2 * +\ncore id -1\ndelc 2 ; ; begin \n\tpol 10 x1 2 * +\nend\n"
     "pol 3 x1 2 * +\ncore id -1\ndelc 3 ; ; begin \n\tpol 13 6 2 * +\nend\n",
     15},
    {"LowerBoundPrimalWithObjective", four_rows,
     [](Steps& s) { s.proof.change_lower_bound(1.0, 0, s.problem, s.orig, s.noPending, ArgumentType::kPrimal); },
     "rup 1 x0 >= 1 ;\ncore id -1\n"
     "pol 1 ~x0 1 * +\ncore id -1\ndelc 1 ; ; begin \n\tpol 7 6 1 * +\nend\n"
     "pol 2 ~x0 1 * +\ncore id -1\ndelc 2 ; ; begin \n\tpol 10 6 1 * +\nend\n"
     "pol 3 6 1 * +\ncore id -1\ndelc 3 ; ; begin \n\tpol 13 ~x0 1 * +\nend\n"
     "obju diff -1 x0 1 ;\n",
     15},
    // Row 3 holds x3 alone: its constraint is replaced without a subproof.
    {"UpperBoundPropagatedSingleEntryRowHasNoSubproof", four_rows,
     [](Steps& s) { s.proof.change_upper_bound(0.0, 3, s.problem, s.orig, s.noPending, ArgumentType::kPropagation); },
     "rup 1 ~x3 >= 1 ;\ncore id -1\n"
     "pol 4 6 3 * +\ncore id -1\ndelc 4 ; ; begin \n\tpol 7 x3 3 * +\nend\n"
     "pol 5 x3 1 * +\ncore id -1\ndelc 5\n"
     "obju diff -3 x3;\n",
     10},
    {"PropagationInPolishNotationAddsTheForcingRow",
     four_rows,
     [](Steps& s) {
         // The forcing row has to be reported before the bound change that uses it. With the mode
         // set to 1 the bound is written as a `pol` line that starts from constraint 4, the right
         // side of row 2, and not as a `rup` line. Either line takes id 6, so the rest of the text
         // equals that of the case above.
         s.proof.log_forcing_row(2);
         s.proof.change_upper_bound(0.0, 3, s.problem, s.orig, s.noPending, ArgumentType::kPropagation);
     },
     "pol  4 x2 2 * + 3 d\ncore id -1\n"
     "pol 4 6 3 * +\ncore id -1\ndelc 4 ; ; begin \n\tpol 7 x3 3 * +\nend\n"
     "pol 5 x3 1 * +\ncore id -1\ndelc 5\n"
     "obju diff -3 x3;\n",
     10,
     {{"plps.veri_pb_propagat_mode", "1"}}},
    {"BoundChangesOfGcdSaturationAndParallelKindsOnlyTakeAnId", four_rows,
     [](Steps& s) {
         // These three kinds append no text, but each one advances last_id by one, from 5 to 8.
         s.proof.change_upper_bound(0.0, 1, s.problem, s.orig, s.noPending, ArgumentType::kGcdRounding);
         s.proof.change_lower_bound(1.0, 1, s.problem, s.orig, s.noPending, ArgumentType::kSaturation);
         s.proof.change_upper_bound(0.0, 1, s.problem, s.orig, s.noPending, ArgumentType::kParallelRow);
     },
     "", 8},
    {"DominatedColumnFixedWithItsWitness", four_rows,
     [](Steps& s) {
         // The dominance has to be reported first. It takes id 6, and the bound change after it
         // then writes a `red` rule whose witness also names x2, where a primal bound change
         // without it is written as `rup`. That rule takes id 7, which is why the rows below add
         // constraint 7 and not 6.
         s.proof.dominating_columns(2, 3, s.names, s.orig);
         s.proof.change_upper_bound(0.0, 3, s.problem, s.orig, s.noPending, ArgumentType::kPrimal);
     },
     "red 1 x2 +1 ~x3 >= 1 ; x2 -> x3 x3 -> x2\n"
     "red 1 ~x3 >= 1 ; x3 -> 0 x2 -> 0\ncore id -1\n"
     "pol 4 7 3 * +\ncore id -1\ndelc 4 ; ; begin \n\tpol 8 x3 3 * +\nend\n"
     "pol 5 x3 1 * +\ncore id -1\ndelc 5\n"
     "obju diff -3 x3;\n",
     11},
    {"ProbingImplications", four_rows,
     [](Steps& s) {
         // Each call writes two implications, one for either value of the probed column. With true
         // they are x0 + ~x1 >= 1 and ~x0 + ~x1 >= 1, so x1 is 0 whatever x0 is. With false the
         // second column is 1 in both. Four rules take the ids 6 to 9.
         s.proof.add_probing_reasoning(true, 0, 1, s.names, s.orig);
         s.proof.add_probing_reasoning(false, 2, 3, s.names, s.orig);
     },
     "rup 1 x0 +1 ~x1 >= 1;\nrup 1 ~x0 +1 ~x1 >= 1;\nrup 1 x2 +1 x3 >= 1;\nrup 1 ~x2 +1 x3 >= 1;\n", 9},
    {"Symmetries", four_rows,
     [](Steps& s) {
         SymmetryStorage sym;
         // A plain swap is broken by x0 + ~x1 >= 1, that is x0 >= x1, with a witness that
         // exchanges the two columns. For the complemented swap each column maps to the negation
         // of the other, and the constraint becomes x2 + x3 >= 1.
         sym.addSymmetry(0, 1, SymmetryType::kSwap);
         sym.addSymmetry(2, 3, SymmetryType::kSwapComplemented);
         s.proof.symmetries(sym, s.names, s.orig);
     },
     "red 1 x0 +1 ~x1 >= 1 ; x0 -> x1 x1 -> x0\nred 1 x2 +1 x3 >= 1 ; x2 -> ~x3 x3 -> ~x2\n", 5},
    // ---- end of the proof
    {"EndProofOnceWithoutConclusion", four_rows,
     [](Steps& s) {
         // The first call writes the ending and closes the proof. Both calls after it, including
         // the report of infeasibility, must leave the text alone, so the conclusion stays NONE
         // and appears once.
         s.proof.end_proof();
         s.proof.end_proof();
         s.proof.infeasible();
     },
     "output NONE \nconclusion NONE\nend pseudo-Boolean proof\n", 5},
    {"InfeasibleWithObjective", four_rows, [](Steps& s) { s.proof.infeasible(); },
     "u >= 1 ;\noutput NONE \nconclusion  BOUNDS INF INF\nend pseudo-Boolean proof\n", 6},
    {"InfeasibleWithCauseWithoutObjective", four_rows_no_objective,
     [](Steps& s) {
         // With a cause set, a unit constraint on that column is written before the contradiction
         // `u >= 1`. Each of the two takes an id, so last_id is 7, against 6 in the case above
         // that has no cause.
         s.proof.setInfeasibleCause(2);
         s.proof.infeasible(s.orig, s.names);
     },
     "rup 1 x2 >= 1 ;\nu >= 1 ;\noutput NONE \nconclusion UNSAT\nend pseudo-Boolean proof\n", 7},
    {"SolutionWithObjective", four_rows,
     [](Steps& s) {
         // The cost x0 + 3 x3 of this point is 1 + 3 = 4. The value is passed in and printed as
         // both the lower and the upper bound.
         s.proof.log_solution(Solution(std::vector<double>{1.0, 0.0, 0.0, 1.0}), s.names, 4.0);
     },
     "o x0 ~x1 ~x2 x3\noutput NONE \nconclusion BOUNDS 4 4\nend pseudo-Boolean proof\n", 7},
    {"SolutionWithoutObjective", four_rows_no_objective,
     [](Steps& s) {
         // With all costs zero the point is logged with `sol` in place of `o`, and the conclusion
         // is SAT without bounds.
         s.proof.log_solution(Solution(std::vector<double>{1.0, 0.0, 0.0, 1.0}), s.names, 0.0);
     },
     "sol x0 ~x1 ~x2 x3\noutput NONE \nconclusion SAT\nend pseudo-Boolean proof\n", 7},
    // ---- row sides and coefficients
    {"RightSideByUnitPropagation", four_rows,
     [](Steps& s) { s.proof.change_rhs(2, 3.0, s.row(2), s.names, s.orig, ArgumentType::kPrimal); },
     "rup 2 ~x2 +3 x3 >=  -1;\ncore id -1\ndelc 4\n", 6},
    {"LeftSideByUnitPropagation", four_rows,
     [](Steps& s) { s.proof.change_lhs(0, 2.0, s.row(0), s.names, s.orig, ArgumentType::kPrimal); },
     "rup 1 x0 +1 x1 >=  2;\ncore id -1\ndelc 1\n", 6},
    {"PendingZeroCoefficientLeavesItsTermOut", four_rows,
     [](Steps& s) {
         // The problem's row still holds the coefficient 2 of x2, so the proof has to remember the
         // new zero until the side is written. The side change then skips x2 and gives 3 x3 >= -4.
         // A term that stays with a positive coefficient shifts the number instead: for 2 x2 - 3
         // x3 <= 3 the text has ~x2 and -3 + 2 = -1.
         s.proof.change_matrix_entry(2, 2, 0.0, s.row(2), s.flags(2), -inf, 4.0, s.names, s.orig, false,
                                     ArgumentType::kPrimal);
         s.proof.change_rhs(2, 4.0, s.row(2), s.names, s.orig, ArgumentType::kPrimal);
     },
     "rup  +3 x3 >=  -4;\ncore id -1\ndelc 4\n", 6},
    {"SideToInfinity", four_rows,
     [](Steps& s) {
         // Dropping a side only deletes its constraint, R1 = 3 and then L0 = 1. Nothing is
         // derived, so last_id stays at 5.
         s.proof.change_rhs_inf(1);
         s.proof.change_lhs_inf(0);
     },
     "delc 3\ndelc 1\n", 5},
    // The saturated side skips the side change that follows once.
    {"SaturationSkipsTheNextSideChange", four_rows,
     [](Steps& s) {
         // The flag before the argument type is true while more entries of the same row follow and
         // false on the last one, so the two records give a single `pol 4 s`.
         s.proof.change_matrix_entry(2, 3, -2.0, s.row(2), s.flags(2), -inf, 4.0, s.names, s.orig, true,
                                     ArgumentType::kSaturation);
         s.proof.change_matrix_entry(2, 2, 2.0, s.row(2), s.flags(2), -inf, 4.0, s.names, s.orig, false,
                                     ArgumentType::kSaturation);
         // The saturation step has already covered this side, so this call writes nothing.
         s.proof.change_rhs(2, 3.0, s.row(2), s.names, s.orig, ArgumentType::kSaturation);
         // This one is written. It uses the recorded coefficients 2 and -2, not the -3 still in
         // the problem: -2 x2 + 2 x3 >= -3 becomes 2 ~x2 + 2 x3 >= -1. The rule takes id 9 and
         // replaces constraint 6, the saturated form.
         s.proof.change_rhs(2, 3.0, s.row(2), s.names, s.orig, ArgumentType::kPrimal);
     },
     "pol 4 s\ncore id -1\ndelc 4 ; ; begin \n\tpol 6 -1 +\nend -1\n"
     "rup 2 ~x2 +2 x3 >=  -1;\ncore id -1\ndelc 6\n",
     9},
    // Three coefficient records weaken once; the rounding follows at the end
    // of the transaction.
    {"GcdRoundingAcrossThreeRecords", four_rows,
     [](Steps& s) {
         // The divisor has to be stored before the entries, as the expected text divides and
         // multiplies by it. Every record adds one weakening `w`, so x3, recorded twice, appears
         // twice in the `pol` line.
         s.proof.store_gcd(2, 2.0);
         s.proof.change_matrix_entry(2, 2, 1.0, s.row(2), s.flags(2), -inf, 4.0, s.names, s.orig, true,
                                     ArgumentType::kGcdRounding);
         s.proof.change_matrix_entry(2, 3, -1.0, s.row(2), s.flags(2), -inf, 4.0, s.names, s.orig, true,
                                     ArgumentType::kGcdRounding);
         s.proof.change_matrix_entry(2, 3, -1.0, s.row(2), s.flags(2), -inf, 4.0, s.names, s.orig, false,
                                     ArgumentType::kGcdRounding);
         // Without the end of the transaction the last rules would be missing: they round the
         // weakened constraint 6 by `2 d 2 *` into constraint 9 and delete 6.
         s.proof.end_transaction(s.problem, s.orig, {});
     },
     "pol 4 x2 w x3 w x3 w \ncore id -1\ndelc 4 ; ; begin\n\tpol 6 2 d 2 * -1 + \nend -1\n"
     "pol 6 2 d 2 *\ncore id -1\ndelc 6\n",
     9},
    {"SingletonColumnRewritesBothSides", four_rows,
     [](Steps& s) {
         // The slack x2 leaves the equation, so both sides are rewritten without it. For the left
         // side, x0 + 2 x1 + x2 >= 2 plus ~x2 >= 0 gives x0 + 2 x1 >= 1. The old constraints go
         // with a witness for x2 and not with a subproof, so only two ids are used.
         s.proof.change_matrix_entry(1, 2, 0.0, s.row(1), s.flags(1), 2.0, 2.0, s.names, s.orig, false,
                                     ArgumentType::kSingletonCol);
         s.proof.change_lhs(1, 1.0, s.row(1), s.names, s.orig, ArgumentType::kSingletonCol);
         s.proof.change_rhs(1, 1.0, s.row(1), s.names, s.orig, ArgumentType::kSingletonCol);
     },
     "pol 2 ~x2 1 * +\ncore id -1\ndelc 2 ; x2 -> 1\npol 3 x2 1 * +\ncore id -1\ndelc 3 ; x2 -> 0\n", 7},
    // Factor 1 and no right side: the id is shared, and the leaving row does
    // not delete it.
    {"ParallelRowSharesTheIdOfFactorOne", parallel_rows,
     [](Steps& s) {
         // The kept row has to be stored first: the side change and the later removal of row 0
         // both depend on knowing which row stays.
         s.proof.store_parallel_row(1);
         s.proof.change_rhs_parallel_row(1, 1.0, 0, s.problem, s.orig);
         s.proof.mark_row_redundant(0, s.problem, ArgumentType::kParallelRow);
         EXPECT_EQ(s.proof.rhs_id[1], 1);
     },
     "", 4},
    {"ParallelRowOfFactorMinusOneProtectedThroughTheLeftAlias", parallel_rows,
     [](Steps& s) {
         // Row 2, -x0 - x1 <= 0, says x0 + x1 >= 0, so its right-side constraint 3 can serve
         // unchanged as the left side of row 0. The alias holds this id negated, as -3. It keeps
         // the removal of row 2 from deleting constraint 3, which row 0 now uses.
         s.proof.store_parallel_row(0);
         s.proof.change_lhs_parallel_row(0, 0.0, 2, s.problem);
         EXPECT_EQ(s.proof.lhs_alias, -3);
         s.proof.mark_row_redundant(2, s.problem, ArgumentType::kParallelRow);
         EXPECT_EQ(s.proof.lhs_id[0], 3);
     },
     "", 4},
    // The alias "none" is no id: a first row whose side aliases nothing is
    // still deleted (its id 1 equals the negated old sentinel -1).
    {"RedundantRowWithIdOneIsDeleted", parallel_rows,
     [](Steps& s) { s.proof.mark_row_redundant(0, s.problem, ArgumentType::kPrimal); }, "delc 1\n", 4},
    {"ParallelRowOfIntegralFactor", parallel_rows,
     [](Steps& s) { s.proof.change_rhs_parallel_row(3, 2.0, 0, s.problem, s.orig); },
     "pol 1 2 *\ncore id -1\ndelc 4 ; ; begin\n\tpol 1 2 * -1 + \nend -1\n", 7},
    {"RedundantParallelRowScaledAgainstTheKeptRow", parallel_rows,
     [](Steps& s) {
         // The stored row is the one that stays, here 2 x0 + 2 x1 <= 3, and row 0 is deleted
         // because of it. The negation of x0 + x1 <= 1 is x0 + x1 >= 2. Doubled and added to -2 x0
         // - 2 x1 >= -3 it gives 0 >= 1.
         s.proof.store_parallel_row(3);
         s.proof.mark_row_redundant(0, s.problem, ArgumentType::kParallelRow);
     },
     "delc 1 ; ; begin\n\tpol 4 1 * -1 2 * +\nend -1\n", 6},
    // The factor 3/2 truncates to 1, yet the rows differ: the deletion
    // still needs its argument (3 R0 against twice the negated row).
    {"RedundantParallelRowOfFractionalFactor", fractional_parallel_rows,
     [](Steps& s) {
         // Neither row is an integral multiple of the other, so both are brought to 6. The kept
         // row times 3 is -6 x0 - 6 x1 >= -9, and the negation of 3 x0 + 3 x1 <= 4 is 3 x0 + 3 x1
         // >= 5, doubled to 10. The sum is 0 >= 1.
         s.proof.store_parallel_row(0);
         s.proof.mark_row_redundant(1, s.problem, ArgumentType::kParallelRow);
     },
     "delc 2 ; ; begin\n\tpol 1 3 * -1 2 * +\nend -1\n", 4},
    {"RedundantRowAfterTheEndWritesNothing", parallel_rows,
     [](Steps& s) {
         s.proof.end_proof();
         const std::size_t before = s.proof.text().size();
         // Once the proof is closed, a report must neither append text nor touch the id tables, so
         // rhs_id still holds 1 afterwards.
         s.proof.mark_row_redundant(0, s.problem, ArgumentType::kPrimal);
         EXPECT_EQ(s.proof.text().size(), before);
         EXPECT_EQ(s.proof.rhs_id[0], 1);
     },
     "output NONE \nconclusion NONE\nend pseudo-Boolean proof\n", 4},
    // ---- substitutions and sparsification
    {"SubstitutionOfALoneColumnDeletesTheEquation", lone_equation,
     [](Steps& s) {
         // The substitution itself deletes both sides of the equation, each with a witness for x2.
         // The aliases keep the ids 1 and 2, so that the removal of row 0 reported next does not
         // delete the same constraints again.
         s.proof.substitute(2, 0, 0.0, s.problem, s.orig, ArgumentType::kPrimal);
         EXPECT_EQ(s.proof.lhs_alias, 1);
         EXPECT_EQ(s.proof.rhs_alias, 2);
         s.proof.mark_row_redundant(0, s.problem, ArgumentType::kPrimal);
     },
     "delc 2 ; x2 -> 0\ndelc 1 ; x2 -> 1\n", 2},
    {"SubstitutionWithUnitObjective", lone_equation,
     [](Steps& s) { s.proof.substitute(2, 0, 1.0, s.problem, s.orig, ArgumentType::kPrimal); },
     "obju diff -1 x2 -1 x0 -1 x1 1;\ndelc 2 ; x2 -> 0\ndelc 1 ; x2 -> 1\n", 2},
    {"SubstitutionWithObjectiveThreeProvesItsGoals", lone_equation,
     [](Steps& s) { s.proof.substitute(2, 0, 3.0, s.problem, s.orig, ArgumentType::kPrimal); },
     "obju diff -3 x2 -3 x0 -3 x1 3; ; begin\n\tproofgoal #1\n\t\tpol 2 3 *  -1 1 * +\nend -1\n"
     "\tproofgoal #2\n\t\tpol 1 3 *  -1 1 * +\nend -1\nend\n"
     "delc 2 ; x2 -> 0\ndelc 1 ; x2 -> 1\n",
     6},
    {"SubstitutionOfASingletonColumnLeavesTheRow", lone_equation,
     [](Steps& s) {
         // With this argument type the row stays in the problem and only loses its slack column,
         // so nothing is deleted and no alias may be left behind. A leftover alias could suppress
         // a later deletion that is needed.
         s.proof.substitute(2, 0, 0.0, s.problem, s.orig, ArgumentType::kSingletonCol);
         EXPECT_EQ(s.proof.lhs_alias, VeriPb::kNoAlias);
     },
     "", 2},
    {"SubstitutionIntoARowOfTwiceTheCoefficient", equation_and_double_row,
     [](Steps& s) { s.proof.substitute(2, 0, 0.0, s.problem, s.orig, ArgumentType::kPrimal); },
     "pol 1 2 * 3 +\ncore id -1\ndelc 3 ; ; begin \n\tpol  4 2 2 * + \nend\n"
     "delc 2 ; x2 -> 0\ndelc 1 ; x2 -> 1\n",
     6},
    {"SubstitutionIntoARowOfHalfTheCoefficientDoublesItsScale", equation_and_half_row,
     [](Steps& s) {
         // The scale records that the proof now holds twice the problem's row. Substituting j = 1
         // - u/2 - w/2 into j + u <= 1 gives u/2 - w/2 <= 0, while the proof has u - w <= 0.
         s.proof.substitute(2, 0, 0.0, s.problem, s.orig, ArgumentType::kPrimal);
         EXPECT_EQ(s.proof.row_scale, (std::vector<int>{1, 2}));
     },
     "pol 3 2 * 1 +\ncore id -1\ndelc 3 ; ; begin \n\tpol 4 2 + 2 d\nend\n"
     "delc 2 ; x2 -> 0\ndelc 1 ; x2 -> 1\n",
     6},
    {"SubstitutionWithAnImpliedLowerBound", equation_and_implying_row,
     [](Steps& s) {
         // The stored row, with 1.0 for a lower bound, is the reason x2 needs no bound of its own.
         // The text first derives the equation without x2 as the constraints 4 and 5, and the
         // subproofs of the two deletions use them. Afterwards 5, u + w <= 1, follows from the
         // rewritten row 6, u + 2w <= 1, and 4, u + w >= 0, holds for any binary columns and is
         // deleted without an argument.
         s.proof.store_implied_bound(1, 1.0);
         s.proof.substitute(2, 0, 0.0, s.problem, s.orig, ArgumentType::kPrimal);
     },
     "pol 1 ~x2 1 * +\ncore id -1\npol 2 x2 1 * +\ncore id -1\n"
     "pol 2 2 * 3 +\ncore id -1\ndelc 3 ; ; begin \n\tpol 6 1 2 * + \nend\n"
     "delc 2 ; x2 -> 0 ; begin\n\tpol 4 x2 1 * +\nend\n"
     "delc 1 ; x2 -> 1 ; begin\n\tpol 5 ~x2 1 * +\nend\n"
     "delc 5 ; ; begin\n\tpol 6 -1 +\nend\n"
     "delc 4\n",
     14},
    {"ImpliedFreeSingletonLeavesWithItsRow", lone_equation,
     [](Steps& s) {
         // Together the two calls write each deletion of the equation once, the left side before
         // the right, which is the reverse of the order that substitute uses.
         s.proof.substitute_col_singleton_implied(2, 0, 0.0, s.problem, s.orig);
         s.proof.mark_row_redundant(0, s.problem, ArgumentType::kPrimal);
     },
     "delc 1 ; x2 -> 1\ndelc 2 ; x2 -> 0\n", 2},
    {"ColumnReplacedThroughATwoEntryEquation", doubleton,
     [](Steps& s) { s.proof.substitute(1, s.row(0), 1.0, 2.0, s.problem, s.names, s.orig); },
     "rup 1 x0 +1 x1 >= 1;\ncore id -1\nrup 1 ~x0 +1 ~x1 >= 1;\ncore id -1\n"
     "pol 4 1 * 2 +\ncore id -1\ndelc 2 ; ; begin \n\tpol  6 5 1 * + \nend\n"
     "pol 5 1 * 1 +\ncore id -1\ndelc 1 ; ; begin \n\tpol 9 4 1 * + \nend\n"
     "pol 4 1 * 3 +\ncore id -1\ndelc 3 ; ; begin \n\tpol  12 5 1 * + \nend\n"
     "obju diff -2 x0 -2 x1 2; ; begin\n\tproofgoal #1\n\t\tpol 5 2 *  -1 1 * +\t\nend -1\n"
     "\tproofgoal #2\n\t\tpol 4 2 *  -1 1 * +\t\nend -1\nend\n"
     "delc 4 ; x1 -> 1\ndelc 5 ; x1 -> 0\n",
     18},
    {"SparsifyByAnIntegralMultiple", sparsified,
     [](Steps& s) {
         // Adding -1 times the equation to x1 + x2 <= 2 gives x2 - x0 <= 1. In the proof that is
         // constraint 1, x0 + x1 >= 1, plus constraint 3. The multiplier is integral, so the row
         // keeps scale 1.
         s.proof.sparsify(0, 1, -1.0, s.problem);
         EXPECT_EQ(s.proof.row_scale[1], 1);
     },
     "pol 1 1 * 3 +\ncore id -1\ndelc 3 ; ; begin \n\tpol 2 1 * 4 +\nend\n", 6},
    {"SparsifyByAThirdTriplesTheScale", sparsified,
     [](Steps& s) {
         // A third of the equation cannot be added with integral multipliers, so the target is
         // tripled: three times constraint 3 plus constraint 1. The proof then holds three times
         // the problem's row, which the scale records.
         s.proof.sparsify(0, 1, -1.0 / 3.0, s.problem);
         EXPECT_EQ(s.proof.row_scale[1], 3);
     },
     "pol 3 3 * 1 +\ncore id -1\ndelc 3 ; ; begin \n\tpol 2 4 + 3 d \nend\n", 6},
    {"SparsifyByAFractionScalesByTheCancelledCoefficient", sparsified,
     [](Steps& s) { s.proof.sparsify(0, 1, 2.0 / 3.0, s.problem); },
     "pol 3 1 * 2 1 * +\ncore id -1\ndelc 3 ; ; begin \n\tpol 4 1 1 * + 1 d \nend\n", 6},
};

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Reports, VeriPbSteps, ::testing::ValuesIn(kProofCases),
                         [](const ::testing::TestParamInfo<ProofCase>& param) { return param.param.name; });

TEST(VeriPbProof, HeaderCountsTheFiniteSidesInRowOrder) {
    plps_env env;
    // Rows: left side only, an equation, right side only.
    const Problem problem =
        build(binary_model({0.0, 0.0}, {{1, 1}, {1, -1}, {2, 1}}, {1.0, 0.0, -inf}, {inf, 0.0, 2.0}));
    VeriPb proof(problem, Num{});
    proof.print_header();
    // An infinite side is marked by -1 and takes no id. The equation takes 2 for its left and 3
    // for its right side, so the right side of row 2 is 4, the same number the header announces as
    // `f 4`.
    EXPECT_EQ(proof.lhs_id, (std::vector<int>{1, 2, -1}));
    EXPECT_EQ(proof.rhs_id, (std::vector<int>{-1, 3, 4}));
    EXPECT_EQ(std::string(proof.text()),
              "pseudo-Boolean proof version 2.0\n* Log files generated by PLPS 3.0.0\nf 4\n");
    EXPECT_EQ(proof.getRowScalingFactor(), (std::vector<int>{1, 1, 1}));
}

TEST(VeriPbProof, CompressKeepsEveryRowAndColumnTableAligned) {
    plps_env env;
    const Problem problem = build(four_rows());
    VeriPb proof(problem, Num{});
    // The two marks sit at indices that move, column 3 and row 2, so a table left out of the
    // compression would show.
    proof.col_fixed[3] = 1;
    proof.row_scale[2] = 5;
    // Each mapping gives the new index of a row or column, with -1 for one that is removed. Row 0
    // and column 1 go here. The constraint ids keep their values and only change place, because
    // the proof text already written refers to them.
    proof.compress({-1, 0, 1, 2}, {0, -1, 1, 2}, true);
    EXPECT_EQ(proof.lhs_id, (std::vector<int>{2, -1, -1}));
    EXPECT_EQ(proof.rhs_id, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(proof.row_scale, (std::vector<int>{1, 5, 1}));
    EXPECT_EQ(proof.objective, (std::vector<double>{1.0, 0.0, 3.0}));
    EXPECT_EQ(proof.col_fixed, (std::vector<int>{0, 0, 1}));
}

// ---- a side taken over from a parallel row ------------------------------------

// Rows over x0, x1, all multiples of x0 + x1 (formula ids in brackets):
//   0:  0 <= 2 x0 + 2 x1 <= 4     [L 1, R 2]
//   1:  1 <=   x0 +   x1 <= 1     [L 3, R 4]
//   2: -1 <=  -x0 -   x1 <= -1    [L 5, R 6]
//   3:  0 <= 3 x0 + 3 x1 <= 6     [L 7, R 8]
//   4:  2 <= 2 x0 + 2 x1 <= 2     [L 9, R 10]
//   5: -2 <= -2 x0 - 2 x1 <= -2   [L 11, R 12]
//   6: -6 <= -3 x0 - 3 x1 <= 0    [L 13, R 14]
//   7:        3 x0 + 3 x1 <= 6    [R 15]
TinyModel parallel_sides() {
    // The equations in rows 1, 2, 4 and 5 serve as sources and rows 0, 3, 6 and 7 as kept rows.
    // All rows hold at x0 + x1 = 1, so a new side taken from a source fits the old sides.
    return binary_model({0.0, 0.0}, {{2, 2}, {1, 1}, {-1, -1}, {3, 3}, {2, 2}, {-2, -2}, {-3, -3}, {3, 3}},
                        {0, 1, -1, 0, 2, -2, -6, -inf}, {4, 1, -1, 6, 2, -2, 0, 6});
}

// A constraint sum c_j x_j >= k over the columns.
struct Linear {
    std::vector<long long> c;
    long long k = 0;
    bool operator==(const Linear&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Linear& l) {
    for (const long long v : l.c) os << v << " ";
    return os << ">= " << l.k;
}

// Replays the "pol", "core" and "delc" rules of a proof text on linear
// constraints the way a checker reads them: every "pol" multiplies by
// positive integers and adds existing constraints, and a deletion's subproof
// must end in a contradiction (0 >= a positive number) from the deleted
// constraint's negation. Starts from the problem's rows as the formula.
class ProofReplay {
public:
    // Numbers the finite sides exactly as the proof's header does, row by row and left before
    // right. The ids in the text can only be looked up if both numberings agree.
    explicit ProofReplay(const Problem& problem) {
        for (int r = 0; r < problem.getNRows(); ++r) {
            const Linear row = scaled_row(problem, r, 1);
            if (!problem.matrix.rowFlagList[at(r)].test(RowFlag::kLhsInfinite))
                live[++last] = {row.c, std::llround(problem.matrix.leftSides[at(r)])};
            if (!problem.matrix.rowFlagList[at(r)].test(RowFlag::kRhsInfinite))
                live[++last] = negate_side(row, std::llround(problem.matrix.rightSides[at(r)]));
        }
    }

    // s times the row, as the left side's constraint (with k = 0).
    static Linear scaled_row(const Problem& problem, int r, long long s) {
        // The vector is dense over all columns, so constraints of different rows can be added
        // entry by entry. Rounding is exact for the integral coefficients of this model.
        Linear l{std::vector<long long>(at(problem.getNCols()), 0), 0};
        const SparseVectorView view = problem.matrix.getRowCoefficients(r);
        for (int k = 0; k < view.length; ++k) l.c[at(view.indices[k])] = s * std::llround(view.values[k]);
        return l;
    }
    // row <= rhs as a constraint of the form >=.
    static Linear negate_side(Linear row, long long rhs) {
        // Multiplying by -1 turns the inequality round: 2 x0 + 2 x1 <= 4 becomes -2 x0 - 2 x1 >=
        // -4.
        for (long long& v : row.c) v = -v;
        row.k = -rhs;
        return row;
    }

    // Reads one rule per line and changes the live constraints as it goes. An unknown rule is a
    // failure, so the text passed in must not contain the header. A fatal failure leaves only this
    // function, and the calling test continues with its own checks.
    void run(const std::string& text) {
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream in(line);
            std::string rule;
            in >> rule;
            if (rule == "pol") {
                // The right side is evaluated while last still names the newest constraint, so -1
                // inside the rule refers to the one before the new one. The counter moves only
                // afterwards.
                live[last + 1] = pol(in);
                ++last;
            } else if (rule == "core") {
                std::string id, rel;
                in >> id >> rel;
                // Only the form of the rule is checked. The replay keeps no separate set of core
                // constraints.
                ASSERT_EQ(id + rel, "id-1") << line;
            } else if (rule == "delc") {
                int id = 0;
                in >> id;
                ASSERT_TRUE(live.contains(id)) << line;
                std::string rest;
                std::getline(in, rest);
                // A deletion with nothing after the id is accepted as it stands. Anything else
                // must open a subproof in exactly this form, so deletions with a witness are not
                // supported.
                if (!rest.empty()) {
                    ASSERT_EQ(rest, " ; ; begin") << line;
                    // The constraint stays live until its subproof has been read and is erased
                    // only then. The reference stays valid while the subproof adds entries,
                    // because inserting into a std::map does not move its elements.
                    subproof(lines, live[id]);
                }
                live.erase(id);
            } else {
                FAIL() << "unexpected rule: " << line;
            }
        }
    }

    std::map<int, Linear> live;
    // The highest id given out so far. It does not go back when constraints are deleted, so no id
    // is used twice.
    int last = 0;

private:
    // Evaluates the rule in reverse Polish notation on a stack: an id pushes a constraint, a
    // number followed by * scales the top, and + replaces the top two by their sum. Errors are
    // reported with ADD_FAILURE and an empty result, since the ASSERT macros can only be used in
    // functions that return void.
    Linear pol(std::istringstream& in) {
        std::vector<std::string> tokens;
        for (std::string t; in >> t;) tokens.push_back(t);
        std::vector<Linear> stack;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            const std::string& t = tokens[i];
            if (t == "+") {
                if (stack.size() < 2) {
                    ADD_FAILURE() << "\"+\" needs two constraints";
                    return {};
                }
                Linear b = stack.back();
                stack.pop_back();
                for (std::size_t j = 0; j < b.c.size(); ++j) stack.back().c[j] += b.c[j];
                // A number is a multiplier or an id depending on the next token. In `10 3 *` the
                // 10 is an id and the 3 a factor. The star is skipped together with its factor.
                stack.back().k += b.k;
            } else if (i + 1 < tokens.size() && tokens[i + 1] == "*") {
                const long long m = std::stoll(t);
                EXPECT_GT(m, 0) << "a multiplier must be positive";
                if (stack.empty()) {
                    ADD_FAILURE() << "\"*\" needs a constraint";
                    return {};
                }
                for (long long& v : stack.back().c) v *= m;
                stack.back().k *= m;
                ++i;
            } else {
                const int id = std::stoi(t);
                // A negative id counts back from the newest constraint: with last = 17, -1 means
                // 17. Inside a subproof that is the negated constraint as long as no rule has been
                // added.
                const int abs = id < 0 ? last + 1 + id : id;
                if (!live.contains(abs)) {
                    ADD_FAILURE() << "no constraint " << t;
                    return {};
                }
                stack.push_back(live[abs]);
            }
        }
        EXPECT_EQ(stack.size(), 1u);
        return stack.empty() ? Linear{} : stack.back();
    }

    // The negation of `deleted` takes the next id; the rules up to "end -1"
    // must derive 0 >= k with k > 0. The subproof's constraints end with it.
    void subproof(std::istringstream& lines, const Linear& deleted) {
        const int first = last + 1;
        Linear negation = deleted;
        for (long long& v : negation.c) v = -v;
        // Over integers the negation of sum >= k is sum <= k - 1, that is -sum >= 1 - k. For -2 x0
        // - 2 x1 >= -4 this gives 2 x0 + 2 x1 >= 5.
        negation.k = 1 - deleted.k;
        live[++last] = negation;
        std::string line;
        while (std::getline(lines, line) && line != "end -1") {
            std::istringstream in(line);
            std::string rule;
            in >> rule;
            ASSERT_EQ(rule, "pol") << line;
            live[last + 1] = pol(in);
            ++last;
        }
        // The loop also stops when the text runs out, so the closing line has to be checked here.
        ASSERT_EQ(line, "end -1");
        const Linear& result = live[last];
        EXPECT_TRUE(std::ranges::all_of(result.c, [](long long v) { return v == 0; }) && result.k > 0)
            << "no contradiction: " << result;
        // The subproof's constraints disappear but last keeps its value. In RightFractionalFactor
        // the first derived side is 16 and its subproof uses 17 and 18, so the second one is 19,
        // as the expected text says.
        for (int id = first; id <= last; ++id) live.erase(id);
    }
};

struct ParallelSideCase {
    const char* name;
    bool right;  // the right side changes, else the left side
    int row;
    int source;
    // The side is given in the units of the problem's row, not of the scaled one. For row 3 and
    // source 4 it is 1.5 times 2 = 3, while the constraint in the proof, with scale 2, has the
    // number 6.
    double value;  // the row's new side
    std::string text;
    int scale;  // the row's scale factor afterwards
};

std::ostream& operator<<(std::ostream& os, const ParallelSideCase& c) { return os << c.name; }

class VeriPbParallelSide : public ::testing::TestWithParam<ParallelSideCase> {};

// The row's changed side must be its scale factor times the row with the new
// side, its other side the same multiple of the old one, and every rule on
// the way must check.
TEST_P(VeriPbParallelSide, DerivesTheNewSideSoundly) {
    // Checks the result twice: the text against the expected string, then the meaning by replaying
    // it. A changed but valid derivation fails only the first check, a wrong one also the second.
    const ParallelSideCase& c = GetParam();
    plps_env env;
    const Problem problem = build(parallel_sides());
    VeriPb proof(problem, Num{});
    proof.print_header();
    const std::size_t header = proof.text().size();
    proof.start_transaction();
    if (c.right) {
        Mapping orig{0, 1};
        proof.change_rhs_parallel_row(c.row, c.value, c.source, problem, orig);
    } else {
        proof.change_lhs_parallel_row(c.row, c.value, c.source, problem);
    }
    const std::string text(proof.text().substr(header));
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(proof.row_scale[at(c.row)], c.scale);

    ProofReplay replay(problem);
    replay.run(text);
    // Both sides count ids on their own, including those used up in subproofs. If they differed,
    // the next rule of a longer proof would refer to the wrong constraint.
    EXPECT_EQ(replay.last, proof.last_id);
    const long long s = proof.row_scale[at(c.row)];
    const Linear row = ProofReplay::scaled_row(problem, c.row, s);
    const long long v = std::llround(c.value);
    // The report leaves the problem unchanged, so it still holds the old sides. The new value is
    // put in for the changed side only, and both are then scaled alike.
    const long long lhs = c.right ? std::llround(problem.matrix.leftSides[at(c.row)]) : v;
    const long long rhs = c.right ? v : std::llround(problem.matrix.rightSides[at(c.row)]);
    const int L = proof.lhs_id[at(c.row)];
    const int R = proof.rhs_id[at(c.row)];
    // Row 7 has no left side. When its right side changes, the left id must stay -1, but when the
    // left side itself is set, a constraint must exist although the problem still flags that side
    // as infinite.
    if (problem.matrix.rowFlagList[at(c.row)].test(RowFlag::kLhsInfinite) && c.right) {
        EXPECT_EQ(L, -1);
    } else {
        ASSERT_TRUE(replay.live.contains(L));
        EXPECT_EQ(replay.live[L], (Linear{row.c, s * lhs}));
    }
    ASSERT_TRUE(replay.live.contains(R));
    // The right side can be required in every case because all kept rows have a finite one. For
    // row 3 with the new right side 3 and scale 2 the expected constraint is -6 x0 - 6 x1 >= -6.
    EXPECT_EQ(replay.live[R], ProofReplay::negate_side(row, s * rhs));
}

// Factors 1 and -1 share the source's constraint; integral factors 2 and -2
// multiply it; factors 1.5 and -1.5 (with a negative kept row, a negative
// source or both) bring both rows to a common multiple and double the kept
// row's scale, also when it has no other side or no old side at all.
const ParallelSideCase kParallelSideCases[] = {
    {"RightFactorOne", true, 0, 4, 2.0, "delc 2 ; ; begin\n\tpol 10 -1 + \nend -1\n", 1},
    {"LeftFactorOne", false, 0, 4, 2.0, "delc 1 ; ; begin\n\tpol 9 -1 + \nend -1\n", 1},
    {"RightFactorMinusOne", true, 0, 5, 2.0, "delc 2 ; ; begin\n\tpol 11 -1 + \nend -1\n", 1},
    {"LeftFactorMinusOne", false, 0, 5, 2.0, "delc 1 ; ; begin\n\tpol 12 -1 + \nend -1\n", 1},
    {"RightFactorTwo", true, 0, 1, 2.0, "pol 4 2 *\ncore id -1\ndelc 2 ; ; begin\n\tpol 4 2 * -1 + \nend -1\n", 1},
    {"LeftFactorTwo", false, 0, 1, 2.0, "pol 3 2 *\ncore id -1\ndelc 1 ; ; begin\n\tpol 3 2 * -1 + \nend -1\n", 1},
    {"RightFactorMinusTwo", true, 0, 2, 2.0, "pol 5 2 *\ncore id -1\ndelc 2 ; ; begin\n\tpol 5 2 * -1 + \nend -1\n", 1},
    {"LeftFactorMinusTwo", false, 0, 2, 2.0, "pol 6 2 *\ncore id -1\ndelc 1 ; ; begin\n\tpol 6 2 * -1 + \nend -1\n", 1},
    {"RightFractionalFactor", true, 3, 4, 3.0,
     "pol 10 3 *\ncore id -1\ndelc 8 ; ; begin\n\tpol 10 3 * -1 2 * + \nend -1\n"
     "pol 7 2 *\ncore id -1\ndelc 7 ; ; begin\n\tpol 19 -1 2 * + \nend -1\n",
     2},
    {"LeftFractionalFactor", false, 3, 4, 3.0,
     "pol 9 3 *\ncore id -1\ndelc 7 ; ; begin\n\tpol 9 3 * -1 2 * + \nend -1\n"
     "pol 8 2 *\ncore id -1\ndelc 8 ; ; begin\n\tpol 19 -1 2 * + \nend -1\n",
     2},
    {"RightFractionalFactorNegativeSource", true, 3, 5, 3.0,
     "pol 11 3 *\ncore id -1\ndelc 8 ; ; begin\n\tpol 11 3 * -1 2 * + \nend -1\n"
     "pol 7 2 *\ncore id -1\ndelc 7 ; ; begin\n\tpol 19 -1 2 * + \nend -1\n",
     2},
    {"LeftFractionalFactorNegativeSource", false, 3, 5, 3.0,
     "pol 12 3 *\ncore id -1\ndelc 7 ; ; begin\n\tpol 12 3 * -1 2 * + \nend -1\n"
     "pol 8 2 *\ncore id -1\ndelc 8 ; ; begin\n\tpol 19 -1 2 * + \nend -1\n",
     2},
    {"RightFractionalFactorBothNegative", true, 6, 5, -3.0,
     "pol 12 3 *\ncore id -1\ndelc 14 ; ; begin\n\tpol 12 3 * -1 2 * + \nend -1\n"
     "pol 13 2 *\ncore id -1\ndelc 13 ; ; begin\n\tpol 19 -1 2 * + \nend -1\n",
     2},
    {"LeftFractionalFactorBothNegative", false, 6, 5, -3.0,
     "pol 11 3 *\ncore id -1\ndelc 13 ; ; begin\n\tpol 11 3 * -1 2 * + \nend -1\n"
     "pol 14 2 *\ncore id -1\ndelc 14 ; ; begin\n\tpol 19 -1 2 * + \nend -1\n",
     2},
    {"RightFractionalFactorNegativeRow", true, 6, 4, -3.0,
     "pol 9 3 *\ncore id -1\ndelc 14 ; ; begin\n\tpol 9 3 * -1 2 * + \nend -1\n"
     "pol 13 2 *\ncore id -1\ndelc 13 ; ; begin\n\tpol 19 -1 2 * + \nend -1\n",
     2},
    {"LeftFractionalFactorNegativeRow", false, 6, 4, -3.0,
     "pol 10 3 *\ncore id -1\ndelc 13 ; ; begin\n\tpol 10 3 * -1 2 * + \nend -1\n"
     "pol 14 2 *\ncore id -1\ndelc 14 ; ; begin\n\tpol 19 -1 2 * + \nend -1\n",
     2},
    {"RightFractionalFactorWithoutLeftSide", true, 7, 4, 3.0,
     "pol 10 3 *\ncore id -1\ndelc 15 ; ; begin\n\tpol 10 3 * -1 2 * + \nend -1\n", 2},
    {"LeftFractionalFactorWithoutOldLeftSide", false, 7, 4, 3.0,
     "pol 9 3 *\ncore id -1\npol 15 2 *\ncore id -1\ndelc 15 ; ; begin\n\tpol 17 -1 2 * + \nend -1\n", 2},
};

INSTANTIATE_TEST_SUITE_P(Parallel, VeriPbParallelSide, ::testing::ValuesIn(kParallelSideCases),
                         [](const ::testing::TestParamInfo<ParallelSideCase>& param) { return param.param.name; });

// The driver writes a proof only for a pseudo-Boolean problem with the switch
// on; the row scale factors it keeps show which certificate ran.
struct DriverCase {
    const char* name;
    TinyModel (*model)();
    bool flagged;
    const char* veripb;
    // Whether a real proof is expected. In the table below it is true only where both the flag and
    // the switch are on.
    bool proofLog;
};

class VeriPbDriver : public ::testing::TestWithParam<DriverCase> {};

TEST_P(VeriPbDriver, ChoosesTheCertificate) {
    const DriverCase& c = GetParam();
    plps_env env;
    env.set({{"plps.verify_veripb", c.veripb}, {"plps.max_threads", "1"}});
    Problem problem = build(c.model());
    // The kind of problem is taken from this flag and not worked out from the columns: the last
    // case has the same binary model without the flag and expects no proof.
    if (c.flagged) problem.set_flag(ProblemFlag::kPseudoBoolean);
    // Every method runs, so that their reports reach the certificate through
    // the problem update.
    Presolve presolve;
    presolve.addDefaultPresolvers();
    const PresolveResult result = presolve.apply(problem, false);
    EXPECT_EQ(result.status, PresolveStatus::reduced);
    // The proof's factors follow the rows through compression; the empty
    // certificate has none.
    EXPECT_EQ(presolve.getRowScalingFactors().size(), c.proofLog ? at(problem.getNRows()) : 0u);
    // Factors start at 1 and only grow when a row is multiplied by a positive integer, so a zero
    // or negative value would mean a broken table.
    for (const int factor : presolve.getRowScalingFactors()) EXPECT_GE(factor, 1);
}

INSTANTIATE_TEST_SUITE_P(Switch, VeriPbDriver,
                         ::testing::Values(DriverCase{"PseudoBooleanWithSwitch", four_rows, true, "true", true},
                                           DriverCase{"ManyReductionsWithSwitch", many_reductions, true, "true", true},
                                           DriverCase{"PseudoBooleanWithoutSwitch", four_rows, true, "false", false},
                                           DriverCase{"SwitchWithoutFlag", four_rows, false, "true", false}),
                         [](const ::testing::TestParamInfo<DriverCase>& param) { return param.param.name; });

}  // namespace
}  // namespace plps::testing

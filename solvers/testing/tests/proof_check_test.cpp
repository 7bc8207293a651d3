// The proof checkers of the SAT tests on small hand-made proofs: valid ones
// pass, broken ones fail, in text and binary form.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "solvers/testing/drat_check.h"
#include "solvers/testing/lrat_check.h"
#include "solvers/testing/sat_formulas.h"
#include "solvers/testing/veripb_check.h"

namespace {

using zb::testing::sat::clause_list;
using zb::testing::sat::drat_checker;
using zb::testing::sat::drat_rule;
using zb::testing::sat::drat_step;

// The values come in as unsigned, so bytes of 0x80 and above can be written in a call without a
// narrowing error.
std::string bytes(std::initializer_list<unsigned> values) {
    std::string out;
    for (unsigned v : values) out.push_back(static_cast<char>(v));
    return out;
}

// Each proof is checked three times: as text, after a round trip through the binary form, which
// must not change the verdict, and by propagation alone, which may refuse a step the full rule
// accepts.
TEST(sat_drat_checker, accepts_valid_proofs_and_rejects_broken_ones) {
    const clause_list square = {{1, 2}, {-1, 2}, {1, -2}, {-1, -2}};
    // (-5, 1) is the only clause with -5, so the lemma (5) has the single resolvent (1). Assuming
    // -1, (1, 2) gives 2 and (1, -2) is falsified, so the resolvent holds. Assuming only -5
    // propagates nothing, hence the refusal at step 0 without the resolution rule.
    clause_list rat_ok = square;
    rat_ok.push_back({-5, 1});
    // Here the resolvent is (3), and assuming -3 propagates nothing, so the lemma fails under both
    // rules.
    clause_list rat_bad = square;
    rat_bad.push_back({-5, 3});
    // Steps count from 0, deletions included. A failed_step of -1 says only that no step was
    // refused: "2 0" alone gets -1 and is still invalid, because it never reaches the empty
    // clause.
    struct proof_case {
        const char* name;
        clause_list formula;
        std::string proof;
        bool valid;        // with resolution asymmetric tautologies
        bool valid_rup;    // by reverse unit propagation only
        long failed_step;  // the first step refused by propagation only
    };
    // The valid derivation: assuming -2, (1, 2) gives 1 and (-1, 2) is falsified, so (2) follows;
    // with 2 as a unit, (1, -2) gives 1 and (-1, -2) is falsified, so the empty clause follows.
    // Once (1, 2) is deleted, -2 gives only -1 and no conflict, so step 1 fails.
    const std::vector<proof_case> cases = {
        {"unit then empty", square, "2 0\n0\n", true, true, -1},
        {"empty clause too early", square, "0\n", false, false, 0},
        {"no empty clause", square, "2 0\n", false, false, -1},
        {"literal changed", square, "3 0\n0\n", false, false, 0},
        {"needed clause deleted", square, "d 1 2 0\n2 0\n0\n", false, false, 1},
        {"deleting a missing clause is harmless", square, "d 7 0\n2 0\n0\n", true, true, -1},
        {"lemma by resolution on its first literal", rat_ok, "5 0\n2 0\n0\n", true, false, 0},
        {"resolvent not implied", rat_bad, "5 0\n", false, false, 0},
    };
    for (const auto& pc : cases) {
        SCOPED_TRACE(pc.name);
        std::vector<drat_step> steps;
        ASSERT_TRUE(zb::testing::sat::parse_drat_text(pc.proof, steps));
        EXPECT_EQ(drat_checker(pc.formula).check(steps), pc.valid);
        std::vector<drat_step> again;
        ASSERT_TRUE(zb::testing::sat::parse_drat_binary(zb::testing::sat::drat_to_binary(steps), again));
        EXPECT_EQ(drat_checker(pc.formula).check(again), pc.valid);
        drat_checker rup(pc.formula, drat_rule::rup_only);
        EXPECT_EQ(rup.check(steps), pc.valid_rup);
        EXPECT_EQ(rup.failed_step, pc.failed_step);
    }
    std::vector<drat_step> steps;
    EXPECT_FALSE(zb::testing::sat::parse_drat_text("1 x 0\n", steps));
    // The binary record stops before the zero byte that closes a clause.
    EXPECT_FALSE(zb::testing::sat::parse_drat_binary(bytes({0x61, 0x02}), steps));
}

// Only the hinted clauses may be used, in the order given: each must become unit under the
// assignment so far, and the last must be falsified. For the empty clause, 5 gives 2, 3 gives 1
// and 4 is falsified. Starting with 3 fails, since nothing is assigned yet and both its literals
// are open. For (2), hint 1 alone gives 1 but no conflict.
TEST(sat_lrat_checker, follows_the_hints_of_each_addition) {
    const clause_list square = {{1, 2}, {-1, 2}, {1, -2}, {-1, -2}};
    struct proof_case {
        const char* name;
        std::string proof;
        bool valid;
    };
    // Clauses 1..4 are the formula's; 5 = (2) from 1 and 2, then the empty
    // clause from 5, 3 and 4.
    const proof_case cases[] = {
        {"unit then empty", "5 2 0\n1 2 0\n6 0\n5 3 4 0\n", true},
        {"hint that is not unit", "5 2 0\n1 0\n6 0\n5 3 4 0\n", false},
        {"hints in the wrong order", "5 2 0\n1 2 0\n6 0\n3 4 5 0\n", false},
        {"an unneeded clause deleted", "5 2 0\n1 2 0\n5 d 1 0\n6 0\n5 3 4 0\n", true},
        {"used clause deleted", "5 2 0\n1 2 0\n5 d 5 0\n6 0\n5 3 4 0\n", false},
        {"no empty clause", "5 2 0\n1 2 0\n", false},
    };
    for (const auto& pc : cases) {
        SCOPED_TRACE(pc.name);
        std::vector<zb::testing::sat::lrat_step> steps;
        ASSERT_TRUE(zb::testing::sat::parse_lrat_text(pc.proof, steps));
        EXPECT_EQ(zb::testing::sat::lrat_checker(square).check(steps), pc.valid);
    }
    std::vector<zb::testing::sat::lrat_step> steps;
    // A clause without its hint list is refused by the parser, before any checking.
    EXPECT_FALSE(zb::testing::sat::parse_lrat_text("5 2 0\n", steps));
}

// The two verdicts are independent: a proof may derive the empty clause and still finalize the
// wrong set, and the last case has a bad derivation but a complete finalization.
TEST(sat_frat_checker, checks_additions_and_the_finalized_clauses) {
    struct proof_case {
        const char* name;
        std::string proof;
        bool valid;      // every addition follows from its hints, the empty clause included
        bool finalized;  // exactly the clauses still held are finalized
    };
    const std::string originals = "o 1  1 2 0\no 2  -1 2 0\no 3  1 -2 0\no 4  -1 -2 0\n";
    const std::string derivation = "a 5  2 0\n  l 1 2 0\na 6  0\n  l 5 3 4 0\n";
    // The empty clause, 6, is held like the others and must be finalized too.
    const std::string all_final = "f 1  1 2 0\nf 2  -1 2 0\nf 3  1 -2 0\nf 4  -1 -2 0\nf 5  2 0\nf 6  0\n";
    const proof_case cases[] = {
        {"complete", originals + derivation + all_final, true, true},
        {"a unit left unfinalized",
         originals + derivation + "f 1  1 2 0\nf 2  -1 2 0\nf 3  1 -2 0\nf 4  -1 -2 0\nf 6  0\n", true, false},
        {"a deleted clause finalized", originals + derivation + "d 5  2 0\n" + all_final, true, false},
        {"finalized twice", originals + derivation + all_final + "f 6  0\n", true, false},
        {"wrong literals finalized",
         originals + derivation + "f 1  1 2 0\nf 2  -1 2 0\nf 3  1 -2 0\nf 4  -1 -2 0\nf 5  -2 0\nf 6  0\n", true,
         false},
        {"addition not implied", originals + "a 5  2 0\n  l 1 0\na 6  0\n  l 5 3 4 0\n" + all_final, false, true},
    };
    for (const auto& pc : cases) {
        SCOPED_TRACE(pc.name);
        std::vector<zb::testing::sat::frat_step> steps;
        ASSERT_TRUE(zb::testing::sat::parse_frat_text(pc.proof, steps));
        EXPECT_EQ(zb::testing::sat::check_frat(steps), pc.valid);
        EXPECT_EQ(zb::testing::sat::frat_finalizes_every_live_clause(steps), pc.finalized);
    }
}

// The square's clauses take the ids 1 to 4, so the first derived constraint is 5. Clause 2 plus
// clause 1 cancels x1 and gives 2 x2 >= 1, which "s" turns into x2 >= 1.
TEST(sat_veripb_checker, replays_each_derivation_and_its_stated_clause) {
    const clause_list square = {{1, 2}, {-1, 2}, {1, -2}, {-1, -2}};
    const std::string head = "pseudo-Boolean proof version 2.0\nf 4\n";
    const std::string tail = "output NONE\nconclusion UNSAT : 6 \nend pseudo-Boolean proof\n";
    // 5 = (2) from 2 and 1; 6, the contradiction, from 4, 3 and 5.
    const std::string unit = "pol 2 1  + s\ne -1 1 x2 >= 1 ;\n";
    // 4 plus 3 gives 2 ~x2 >= 1, saturated to ~x2 >= 1. Adding 5 cancels x2: the degree goes 1 - 1
    // + 1 = 1 with no terms left, that is 0 >= 1.
    const std::string empty = "pol 4 3  + s 5  + s\ne -1 >= 1 ;\n";
    struct proof_case {
        const char* name;
        std::string proof;
        bool valid;
    };
    // Unlike in the DRAT cases, deleting an id that is not held fails the check. Constraint 5
    // exists when the conclusion names it, but x2 >= 1 is no contradiction.
    const proof_case cases[] = {
        {"unit then contradiction", head + unit + empty + tail, true},
        {"an unneeded clause deleted", head + unit + "del id 1\n" + empty + tail, true},
        {"no header", unit + empty + tail, false},
        {"wrong clause count", "pseudo-Boolean proof version 2.0\nf 3\n" + unit + empty + tail, false},
        {"a reference to a later constraint", head + "pol 2 7  + s\ne -1 1 x2 >= 1 ;\n" + empty + tail, false},
        {"the stated clause differs", head + "pol 2 1  + s\ne -1 1 ~x2 >= 1 ;\n" + empty + tail, false},
        {"a reference to a deleted constraint", head + unit + "del id 3\n" + empty + tail, false},
        {"deleting a missing constraint", head + unit + "del id 9\n" + empty + tail, false},
        {"the conclusion names no contradiction",
         head + unit + empty + "output NONE\nconclusion UNSAT : 5 \nend pseudo-Boolean proof\n", false},
        {"no end line", head + unit + empty + "output NONE\nconclusion UNSAT : 6 \n", false},
    };
    for (const auto& pc : cases) {
        SCOPED_TRACE(pc.name);
        // One checker per proof: check() does not clear its constraints, so ids derived by an
        // earlier proof would still be found by a later one.
        zb::testing::sat::veripb_checker checker(square);
        EXPECT_EQ(checker.check(pc.proof), pc.valid) << checker.failure;
    }
    // Coefficients cancel against the opposite literal and saturate.
    zb::testing::sat::veripb_checker weights({{1, 2}, {-1, 2}, {1, 3}});
    // Without the "s" the sum must be stated as 2 x2 >= 1, coefficient included; id 4 is then
    // saturated into id 5. The last argument waives the conclusion, but the end line is still
    // required.
    EXPECT_TRUE(
        weights.check("pseudo-Boolean proof version 2.0\nf 3\npol 1 2  +\ne -1 2 x2 >= 1 ;\n"
                      "pol 4 s\ne -1 1 x2 >= 1 ;\nend pseudo-Boolean proof\n",
                      false))
        << weights.failure;
}

TEST(sat_formulas, families_and_the_exhaustive_decider) {
    using zb::testing::sat::brute_force_status;
    // 10 is satisfiable and 20 unsatisfiable, as in SAT solver exit codes.
    EXPECT_EQ(brute_force_status(zb::testing::sat::pigeonhole(4, 3)), 20);
    EXPECT_EQ(brute_force_status(zb::testing::sat::pigeonhole(3, 3)), 10);
    // One clause for each of the 3 pigeons, and for each of the 2 holes one for each of the 3
    // pairs of pigeons.
    EXPECT_EQ(zb::testing::sat::pigeonhole(3, 2).size(), 3u + 2u * 3u);
    const clause_list f = {{1, 2}, {-1, 2}};
    EXPECT_EQ(brute_force_status(f), 10);
    // The second argument holds assumed literals. f implies 2, so assuming -2 leaves no model;
    // assuming both 1 and -1 leaves none for whatever formula.
    EXPECT_EQ(brute_force_status(f, {-2}), 20);
    EXPECT_EQ(brute_force_status(f, {1, -1}), 20);
    // A formula of one empty clause, not an empty formula.
    EXPECT_EQ(brute_force_status({{}}), 20);
    const clause_list r = zb::testing::sat::random_kcnf(7u, 5, 40, 4);
    ASSERT_EQ(r.size(), 40u);
    for (const auto& c : r) {
        ASSERT_EQ(c.size(), 4u);
        for (std::size_t i = 0; i < c.size(); ++i)
            for (std::size_t j = i + 1; j < c.size(); ++j) EXPECT_NE(std::abs(c[i]), std::abs(c[j]));
    }
    // The same arguments must give the same formula, so that a failing random test can be
    // repeated.
    EXPECT_EQ(zb::testing::sat::random_kcnf(7u, 5, 40, 4), r);
    EXPECT_LE(zb::testing::sat::max_variable(r), 5);
    EXPECT_EQ(zb::testing::sat::mirrored({{1, -2}, {3}}), (clause_list{{-1, 2}, {-3}}));
}

}  // namespace

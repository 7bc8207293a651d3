// The LP relaxation over small MIPs with real solver data: statuses, dual
// proofs checked against every integer point, cut rows with their aging,
// deletion and export, domain flushing, slack bounds, the objective bound,
// degenerate duals, estimates and the strong-branching playground.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/mip/clique/HgCliqueTable.h"
#include "solvers/linh/mip/pools/HgCutPool.h"
#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/mip/lprelax/HgLpRelaxation.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/search/HgPseudocost.h"
#include "solvers/linh/mip/tests/mip_fixture.h"

namespace linh {
namespace {

using testing::kInf;
using testing::MipFixture;
using testing::tinyMip;
using Status = HgLpRelaxation::Status;

HgLpRelaxation& relaxation(MipFixture& fx) { return fx.data().lpRelaxation; }

using testing::kCont;
using testing::kInt;

// max 5x1 + 4x2 + 3x3 (as min of the negation) s.t. 2x1 + 3x2 + x3 <= 5, 4x1 + x2 + 2x3 <= 11,
// 3x1 + 4x2 + 2x3 <= 8, binary: integral optimum -9 at (1, 1, 0); the LP optimum is fractional.
HgLp threeRowKnapsack() {
    return tinyMip({{-5, -4, -3},
                    {0, 0, 0},
                    {1, 1, 1},
                    {kInt, kInt, kInt},
                    {{2, 3, 1}, {4, 1, 2}, {3, 4, 2}},
                    {-kInf, -kInf, -kInf},
                    {5, 11, 8}});
}

double proofActivity(const std::vector<int>& inds, const std::vector<double>& vals, const std::vector<double>& x) {
    double a = 0;
    for (size_t k = 0; k < inds.size(); ++k) a += vals[k] * x[static_cast<size_t>(inds[k])];
    return a;
}

// Puts the given cuts into the pool and from there into the LP.
void addLpCuts(MipFixture& mip, std::vector<std::pair<std::vector<int>, std::vector<double>>> cuts,
               const std::vector<double>& rhs) {
    for (size_t c = 0; c < cuts.size(); ++c)
        ASSERT_GE(mip.data().cutPool.addCut(mip.mip(), cuts[c].first.data(), cuts[c].second.data(),
                                            static_cast<int>(cuts[c].first.size()), rhs[c], false, false, false, false),
                  0);
    HgCutSet cutset;
    mip.data().cutPool.separateLpCutsAfterRestart(cutset);
    relaxation(mip).addCuts(cutset);
}

TEST(hg_lp_relaxation, resolve_lists_fractional_columns_and_offers_the_safely_rounded_point) {
    MipFixture mip(threeRowKnapsack());
    HgLpRelaxation& lp = relaxation(mip);
    lp.loadModel();
    ASSERT_EQ(lp.resolveLp(&mip.data().domain), Status::kOptimal);
    const std::vector<double>& x = lp.getSolution().col_value;
    std::vector<int> fractional;
    for (int j = 0; j < 3; ++j)
        if (std::abs(x[static_cast<size_t>(j)] - std::round(x[static_cast<size_t>(j)])) > 1e-6) fractional.push_back(j);
    ASSERT_FALSE(fractional.empty());
    std::vector<int> listed;
    for (const auto& [col, value] : lp.getFractionalIntegers()) {
        listed.push_back(col);
        EXPECT_DOUBLE_EQ(value, x[static_cast<size_t>(col)]);
    }
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, fractional);
    EXPECT_NEAR(lp.getObjective(), mip.lp.objectiveValue(x), 1e-9);
    // Only <= rows with positive coefficients: every column rounds down safely, so the rounded point is an
    // incumbent.
    EXPECT_LT(mip.data().upperBound, kInf);
    EXPECT_TRUE(mip.data().checkSolution(mip.data().incumbent));
    // An LP bound from the relaxation never exceeds the integral optimum.
    EXPECT_LE(lp.getObjective(), -9.0 + 1e-9);
}

TEST(hg_lp_relaxation, fractional_columns_are_listed_under_the_column_that_substitutes_them) {
    // min -x0 - x1 s.t. x0 + 1.5 x1 <= 2, binary (LP optimum (1, 2/3)); the clique table learns x1 = 1 - x0,
    // which the LP does not know.
    const auto substituted = [](MipFixture& mip) {
        HgCliqueTable& cliques = mip.data().cliqueTable;
        HgCliqueTable::CliqueVar both[2] = {{0, 1}, {1, 1}};
        HgCliqueTable::CliqueVar neither[2] = {{0, 0}, {1, 0}};
        cliques.addClique(mip.mip(), both, 2);
        cliques.addClique(mip.mip(), neither, 2);
        ASSERT_EQ(cliques.getSubstitutions().size(), 1u);
        ASSERT_EQ(cliques.getSubstitutions()[0].column, 1);
    };
    const HgLp model = tinyMip({{-1, -1}, {0, 0}, {1, 1}, {kInt, kInt}, {{1, 1.5}}, {-kInf}, {2}});
    {
        SCOPED_TRACE("without_a_domain");
        MipFixture mip(model);
        substituted(mip);
        HgLpRelaxation& lp = relaxation(mip);
        lp.loadModel();
        ASSERT_EQ(lp.resolveLp(nullptr), Status::kOptimal);
        ASSERT_EQ(lp.getFractionalIntegers().size(), 1u);
        EXPECT_EQ(lp.getFractionalIntegers()[0].first, 0);
        EXPECT_NEAR(lp.getFractionalIntegers()[0].second, 1.0 / 3.0, 1e-12);
    }
    {
        SCOPED_TRACE("with_the_substituting_column_fixed");
        MipFixture mip(model);
        substituted(mip);
        HgLpRelaxation& lp = relaxation(mip);
        lp.loadModel();
        HgDomain local(mip.data().domain);
        local.changeBound(HgBoundType::kLower, 0, 1.0, HgDomain::Reason::branching());
        ASSERT_EQ(lp.resolveLp(&local), Status::kOptimal);
        // x1 = 1 - x0 = 0 went into the domain and the LP, which was solved again.
        EXPECT_EQ(local.colUpper[1], 0.0);
        EXPECT_EQ(lp.getLp().col_upper_[1], 0.0);
        EXPECT_TRUE(lp.getFractionalIntegers().empty());
        EXPECT_DOUBLE_EQ(lp.getObjective(), -1.0);
    }
}

TEST(hg_lp_relaxation, the_dual_bound_holds_over_the_nodes_bounds_below_the_exact_lp_optimum) {
    // min -k s.t. 11 k + 7 l = 164183528381 (0 <= k <= 4e10, 0 <= l <= 2e10):
    // the LP optimum is -(N - 7 l_min) / 11, which no double holds; of 1.5e10
    // a tolerance of 1e-6 relative is 1.5e4, more than the lattice's step.
    // The bound must stay at or below the exact optimum on the node's
    // bounds, and within round-off of it.
    constexpr long double n = 164183528381.0L;
    const struct {
        const char* name;
        double lowerOfL;  // the node's lower bound of l
    } cases[] = {{"the root", 0.0}, {"a node with l >= 21", 21.0}, {"a node with l >= 123456", 123456.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MipFixture mip(
            tinyMip({{-1, 0}, {0, 0}, {4e10, 2e10}, {kInt, kInt}, {{11, 7}}, {164183528381.0}, {164183528381.0}}));
        HgLpRelaxation& lp = relaxation(mip);
        lp.loadModel();
        HgDomain local(mip.data().domain);
        if (c.lowerOfL > local.colLower[1])
            local.changeBound(HgBoundType::kLower, 1, c.lowerOfL, HgDomain::Reason::branching());
        ASSERT_TRUE(HgLpRelaxation::scaledOptimal(lp.resolveLp(&local)));
        // Propagation may have tightened both bounds of the node.
        const long double exact = -std::min(static_cast<long double>(local.colUpper[0]),
                                            (n - 7.0L * static_cast<long double>(local.colLower[1])) / 11.0L);
        const double bound = lp.computeDualBound();
        EXPECT_LE(static_cast<long double>(bound), exact);
        EXPECT_GE(static_cast<long double>(bound), exact - 1e-3L);
    }
}

// A point that meets a row of large terms exactly misses it in doubles by
// their round-off: 0.3 * 16460905352 + 1.1 * 1 is 9.4e-7 off 4938271606.7,
// beyond the LP's tolerance. The LP's sides of such a row move out by the
// round-off of its terms over the domain, so that the node whose bounds fix
// that point is feasible; a row of small terms keeps its sides.
TEST(hg_lp_relaxation, a_node_fixed_at_a_point_that_meets_a_row_of_large_terms_is_feasible) {
    const struct {
        const char* name;
        double a, b, side, kMax, lMax, k, l;
        bool widened;
    } cases[] = {
        {"0.3 k + 1.1 l = 4938271606.7", 0.3, 1.1, 4938271606.7, 2e10, 2e10, 16460905352, 1, true},
        {"11 k + 7 l = 164183528381", 11, 7, 164183528381, 4e10, 2e10, 14925775301, 10, true},
        {"3 k + 8 l = 71 (small terms)", 3, 8, 71, 100, 100, 5, 7, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MipFixture mip(tinyMip({{-1, 0}, {0, 0}, {c.kMax, c.lMax}, {kInt, kInt}, {{c.a, c.b}}, {c.side}, {c.side}}));
        HgLpRelaxation& lp = relaxation(mip);
        lp.loadModel();
        const double lower = lp.getLp().row_lower_[0];
        const double upper = lp.getLp().row_upper_[0];
        if (c.widened) {
            EXPECT_LT(lower, c.side);
            EXPECT_GT(upper, c.side);
            // Round-off, not a tolerance: a few units in the last place of
            // terms of at most 1e12.
            EXPECT_LT(upper - lower, 1e-2);
        } else {
            EXPECT_EQ(lower, c.side);
            EXPECT_EQ(upper, c.side);
        }
        HgDomain local(mip.data().domain);
        local.changeBound(HgBoundType::kLower, 0, c.k, HgDomain::Reason::branching());
        local.changeBound(HgBoundType::kUpper, 0, c.k, HgDomain::Reason::branching());
        local.changeBound(HgBoundType::kLower, 1, c.l, HgDomain::Reason::branching());
        local.changeBound(HgBoundType::kUpper, 1, c.l, HgDomain::Reason::branching());
        EXPECT_TRUE(HgLpRelaxation::scaledOptimal(lp.resolveLp(&local)));
    }
}

TEST(hg_lp_relaxation, without_duals_the_dual_bound_proves_nothing) {
    MipFixture mip(threeRowKnapsack());
    HgLpRelaxation& lp = relaxation(mip);
    lp.loadModel();
    EXPECT_EQ(lp.computeDualBound(), -kInf);
    ASSERT_EQ(lp.resolveLp(&mip.data().domain), Status::kOptimal);
    EXPECT_LE(lp.computeDualBound(), lp.getObjective());
    EXPECT_GE(lp.computeDualBound(), lp.getObjective() - 1e-9);
}

struct ProofCase {
    const char* name;
    std::function<HgLp()> model;
    // Local bounds that make the node LP infeasible (column, lower, upper).
    std::vector<std::tuple<int, double, double>> localBounds;
};

TEST(hg_lp_relaxation, infeasible_node_lp_gives_a_proof_that_every_feasible_integer_point_satisfies) {
    const ProofCase cases[] = {
        {"knapsack_with_x1_x2_fixed_to_one_and_x3_too", threeRowKnapsack, {{0, 1, 1}, {1, 1, 1}, {2, 1, 1}}},
        {"covering_with_all_but_one_column_off",
         [] {
             return tinyMip(
                 {{1, 1, 1}, {0, 0, 0}, {3, 3, 3}, {kInt, kInt, kInt}, {{1, 1, 1}, {1, 0, 2}}, {4, 2}, {kInf, kInf}});
         },
         {{0, 0, 0}, {1, 0, 0}}},
    };
    for (const ProofCase& c : cases) {
        SCOPED_TRACE(c.name);
        MipFixture mip(c.model());
        HgLpRelaxation& lp = relaxation(mip);
        lp.loadModel();
        HgDomain local(mip.data().domain);
        for (const auto& [col, lower, upper] : c.localBounds) {
            local.changeBound(HgBoundType::kLower, col, lower, HgDomain::Reason::branching());
            local.changeBound(HgBoundType::kUpper, col, upper, HgDomain::Reason::branching());
        }
        ASSERT_EQ(lp.resolveLp(&local), Status::kInfeasible);
        EXPECT_EQ(lp.getObjective(), kInf);
        std::vector<int> inds;
        std::vector<double> vals;
        double rhs = 0;
        ASSERT_TRUE(lp.computeDualInfProof(mip.data().domain, inds, vals, rhs));
        // The LP bounds violate the proof ...
        EXPECT_TRUE(lp.checkDualProof());
        // ... and every point of the model satisfies it.
        for (const std::vector<double>& point : testing::integerPoints(mip.lp))
            EXPECT_LE(proofActivity(inds, vals, point), rhs + 1e-9);
    }
}

TEST(hg_lp_relaxation, cutoff_proof_holds_for_every_point_that_beats_the_cutoff) {
    MipFixture mip(threeRowKnapsack());
    HgLpRelaxation& lp = relaxation(mip);
    lp.loadModel();
    ASSERT_EQ(lp.resolveLp(&mip.data().domain), Status::kOptimal);
    const double lpBound = lp.getObjective();
    for (const double cutoff : {lpBound + 0.5, -9.0, -8.0}) {
        SCOPED_TRACE(cutoff);
        std::vector<int> inds;
        std::vector<double> vals;
        double rhs = 0;
        ASSERT_TRUE(lp.computeDualProof(mip.data().domain, cutoff, inds, vals, rhs, false));
        for (const std::vector<double>& point : testing::integerPoints(mip.lp))
            if (mip.lp.objectiveValue(point) <= cutoff) {
                EXPECT_LE(proofActivity(inds, vals, point), rhs + 1e-9);
            }
    }
}

TEST(hg_lp_relaxation, an_lp_above_the_objective_bound_is_infeasible) {
    MipFixture mip(threeRowKnapsack());
    HgLpRelaxation& lp = relaxation(mip);
    lp.loadModel();
    mip.data().cutoffBound = -20.0;
    lp.setObjectiveLimit(-20.0);
    EXPECT_EQ(lp.resolveLp(&mip.data().domain), Status::kInfeasible);
    EXPECT_EQ(lp.getObjective(), kInf);
    // The proof against the cutoff is stored, and the LP bounds cannot satisfy it.
    EXPECT_TRUE(lp.hasStoredDualProof());
    EXPECT_TRUE(lp.checkDualProof());
}

TEST(hg_lp_relaxation, objective_bound_lies_half_a_step_above_an_integral_cutoff) {
    struct Case {
        const char* name;
        std::vector<double> cost;
        double bound;
    };
    const Case cases[] = {{"integral_costs", {1, 2}, 100.5}, {"fractional_costs", {1.5, std::sqrt(2.0)}, 100.001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MipFixture mip(tinyMip({c.cost, {0, 0}, {5, 5}, {kInt, kInt}, {{1, 1}}, {1}, {kInf}}));
        relaxation(mip).setObjectiveLimit(100.0);
        EXPECT_NEAR(relaxation(mip).getLpSolver().getOptions().objective_bound, c.bound, 1e-12);
    }
}

TEST(hg_lp_relaxation, a_first_solve_without_basis_may_use_the_interior_point_without_counting_iterations) {
    MipFixture mip(threeRowKnapsack(), [](HgOptions& o) { o.mip_lp_solver = "ipm"; });
    HgLpRelaxation& lp = relaxation(mip);
    lp.loadModel();
    ASSERT_EQ(lp.resolveLp(&mip.data().domain), Status::kOptimal);
    EXPECT_EQ(lp.getNumLpIterations(), 0);
    EXPECT_NEAR(lp.getObjective(), -32.0 / 3.0, 1e-6);  // (1, 2/3, 1)
    std::string solver;
    lp.getLpSolver().getStringOptionValues("solver", &solver);
    EXPECT_EQ(solver, "auto");  // the choice of the run is put back
    // With the basis the interior point left behind, the next solve is the simplex method's.
    const double zero = 0.0;
    const int col = lp.getFractionalIntegers().front().first;
    lp.getLpSolver().changeColsBounds(1, &col, &zero, &zero);
    ASSERT_TRUE(lp.getLpSolver().getBasis().valid);
    ASSERT_TRUE(HgLpRelaxation::scaledOptimal(lp.resolveLp(nullptr)));
    EXPECT_GT(lp.getNumLpIterations(), 0);
}

TEST(hg_lp_relaxation, unbounded_lp_is_unbounded) {
    MipFixture mip(tinyMip({{-1, 0}, {0, 0}, {kInf, kInf}, {kInt, kCont}, {{1, -1}}, {-kInf}, {1}}));
    HgLpRelaxation& lp = relaxation(mip);
    lp.loadModel();
    EXPECT_EQ(lp.resolveLp(nullptr), Status::kUnbounded);
    EXPECT_EQ(lp.getNumCountedSolves(), 0);
}

TEST(hg_lp_relaxation, cut_rows_age_out_on_the_schedule_of_the_age_limit) {
    // A cut that is never binding at the LP optimum stays basic and ages each pass with basis information.
    MipFixture mip(threeRowKnapsack(), [](HgOptions& o) { o.mip_lp_age_limit = 10; });
    HgLpRelaxation& lp = relaxation(mip);
    lp.loadModel();
    addLpCuts(mip, {{{0, 1, 2}, {1, 1, 1}}}, {3});
    ASSERT_EQ(lp.numRows(), 4);
    ASSERT_EQ(lp.resolveLp(&mip.data().domain), Status::kOptimal);
    ASSERT_EQ(mip.data().cutPool.getNumLpCuts(), 1);
    // Passes not a multiple of 5 delete nothing; pass 5 has the limit 5, pass 10 the limit 10, so the cut
    // (age 15 > 10) leaves in pass 15.
    for (int pass = 1; pass <= 15; ++pass) {
        lp.performAging(true);
        ASSERT_EQ(lp.numRows(), pass < 15 ? 4 : 3) << pass;
        if (pass < 15) {
            EXPECT_EQ(lp.getLpRow(3).age, pass);
        }
    }
    EXPECT_EQ(mip.data().cutPool.getNumLpCuts(), 0);
    EXPECT_EQ(static_cast<int>(lp.getLpRows().size()), 3);
}

TEST(hg_lp_relaxation, an_early_pass_uses_its_own_number_as_the_age_limit) {
    // A copy counts its passes from 0 but keeps the ages: a cut of age 3 reaches age 8 in the copy's fifth
    // pass, whose limit is 5, not the option's 10.
    MipFixture mip(threeRowKnapsack(), [](HgOptions& o) { o.mip_lp_age_limit = 10; });
    HgLpRelaxation& lp = relaxation(mip);
    lp.loadModel();
    addLpCuts(mip, {{{0, 1, 2}, {1, 1, 1}}}, {3});
    ASSERT_EQ(lp.resolveLp(&mip.data().domain), Status::kOptimal);
    for (int pass = 1; pass <= 3; ++pass) lp.performAging(true);
    HgLpRelaxation copy(lp);
    ASSERT_EQ(copy.getLpRow(3).age, 3);
    ASSERT_EQ(copy.resolveLp(nullptr), Status::kOptimal);
    for (int pass = 1; pass <= 4; ++pass) copy.performAging(true);
    EXPECT_EQ(copy.numRows(), 4);
    copy.performAging(true);
    EXPECT_EQ(copy.numRows(), 3);
}

TEST(hg_lp_relaxation, aging_without_basis_information_needs_new_iterations_and_a_started_age) {
    MipFixture mip(threeRowKnapsack());
    HgLpRelaxation& lp = relaxation(mip);
    lp.loadModel();
    addLpCuts(mip, {{{0, 1, 2}, {1, 1, 1}}}, {3});
    ASSERT_EQ(lp.resolveLp(&mip.data().domain), Status::kOptimal);
    lp.performAging(false);
    EXPECT_EQ(lp.getLpRow(3).age, 0);  // a basic cut of age 0 does not age without basis information
    lp.performAging(true);
    ASSERT_EQ(lp.getLpRow(3).age, 1);
    lp.performAging(false);
    EXPECT_EQ(lp.getLpRow(3).age, 1);  // no simplex iteration since the last pass
    // New iterations: fix the column that is fractional at the optimum.
    const int col = lp.getFractionalIntegers().front().first;
    const double zero = 0.0;
    lp.getLpSolver().changeColsBounds(1, &col, &zero, &zero);
    const int64_t before = lp.getNumLpIterations();
    ASSERT_TRUE(HgLpRelaxation::scaledOptimal(lp.resolveLp(nullptr)));
    ASSERT_GT(lp.getNumLpIterations(), before);
    lp.performAging(false);
    lp.performAging(false);
    EXPECT_EQ(lp.getLpRow(3).age, 2);
}

TEST(hg_lp_relaxation, removing_cut_rows_keeps_rows_origins_and_pool_in_step) {
    MipFixture mip(threeRowKnapsack());
    HgLpRelaxation& lp = relaxation(mip);
    lp.loadModel();
    addLpCuts(mip, {{{0, 1}, {1, 1}}, {{1, 2}, {1, 1}}, {{0, 2}, {1, 1}}}, {2, 2, 2});
    ASSERT_EQ(lp.numRows(), 6);
    ASSERT_TRUE(HgLpRelaxation::scaledOptimal(lp.resolveLp(&mip.data().domain)));
    const int lastCut = lp.getLpRow(5).index;
    std::vector<int> mask{0, 0, 0, 0, 1, 0};
    lp.removeCuts(1, mask);
    ASSERT_EQ(lp.numRows(), 5);
    ASSERT_EQ(static_cast<int>(lp.getLpRows().size()), 5);
    EXPECT_EQ(lp.getLpRow(4).origin, HgLpRelaxation::LpRow::kCutPool);
    EXPECT_EQ(lp.getLpRow(4).index, lastCut);
    EXPECT_EQ(lp.getLpSolver().getModelStatus(), HgModelStatus::kOptimal);
    // The deleted cut was not binding: the carried basis is still optimal.
    EXPECT_EQ(lp.getLpSolver().getInfo().simplex_iteration_count, 0);
    // The rows left in the LP are the model rows and the two kept cuts, in that order.
    EXPECT_EQ(lp.getLp().row_upper_, (std::vector<double>{5, 11, 8, 2, 2}));

    lp.removeCuts();
    EXPECT_EQ(lp.numRows(), 3);
    EXPECT_EQ(mip.data().cutPool.getNumLpCuts(), 1);  // the mask deletion left the pool's count to the caller
}

TEST(hg_lp_relaxation, a_copy_that_drops_a_cut_leaves_it_in_the_pool_for_the_main_lp) {
    // The pool never ages the cuts of the main LP; a heuristic's copy that
    // dropped one and told the pool would let the pool delete a row the main
    // LP still holds, which the separators would then read as empty.
    const struct {
        const char* name;
        void (*drop)(HgLpRelaxation&);
    } cases[] = {
        {"obsolete rows", [](HgLpRelaxation& copy) { copy.removeObsoleteRows(); }},
        {"every cut row", [](HgLpRelaxation& copy) { copy.removeCuts(); }},
        {"aging",
         [](HgLpRelaxation& copy) {
             for (int pass = 0; pass < 20; ++pass) copy.performAging(true);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MipFixture mip(threeRowKnapsack(), [](HgOptions& o) { o.mip_lp_age_limit = 10; });
        HgLpRelaxation& lp = relaxation(mip);
        lp.loadModel();
        addLpCuts(mip, {{{0, 1, 2}, {1, 1, 1}}}, {3});
        ASSERT_EQ(lp.resolveLp(&mip.data().domain), Status::kOptimal);
        {
            HgLpRelaxation copy(lp);
            ASSERT_EQ(copy.resolveLp(nullptr), Status::kOptimal);
            c.drop(copy);
            ASSERT_EQ(copy.numRows(), 3);
        }
        for (int pass = 0; pass <= mip.options.mip_pool_age_limit; ++pass) mip.data().cutPool.performAging();
        // A new cut takes any index the pool freed.
        std::vector<int> index{0, 1};
        std::vector<double> value{1, 1};
        mip.data().cutPool.addCut(mip.mip(), index.data(), value.data(), 2, 1.0, false, false, false, false);
        EXPECT_EQ(mip.data().cutPool.getNumLpCuts(), 1);
        // The cut row as the separators read it is the LP's row.
        int len = 0;
        const int* inds = nullptr;
        const double* vals = nullptr;
        lp.getLpRow(3).get(mip.mip(), len, inds, vals);
        std::vector<std::pair<int, double>> read;
        for (int k = 0; k < len; ++k) read.emplace_back(inds[k], vals[k]);
        EXPECT_EQ(read, (std::vector<std::pair<int, double>>{{0, 1}, {1, 1}, {2, 1}}));
        EXPECT_EQ(lp.getLp().row_upper_[3], 3);
    }
}

TEST(hg_lp_relaxation, cut_export_is_row_wise_with_ascending_columns) {
    MipFixture mip(threeRowKnapsack());
    HgLpRelaxation& lp = relaxation(mip);
    lp.loadModel();
    int numCol = -1;
    int numCut = -1;
    std::vector<double> lower{7};
    std::vector<double> upper{7};
    HgSparseMatrix matrix;
    lp.getCutPool(numCol, numCut, lower, upper, matrix);
    EXPECT_EQ(numCol, 3);
    EXPECT_EQ(numCut, 0);
    EXPECT_TRUE(lower.empty());
    EXPECT_TRUE(upper.empty());
    EXPECT_EQ(matrix.start_, std::vector<int>{0});

    addLpCuts(mip, {{{2, 0}, {3, 1}}, {{1}, {1}}}, {3, 1});
    lp.getCutPool(numCol, numCut, lower, upper, matrix);
    EXPECT_EQ(numCut, 2);
    EXPECT_TRUE(matrix.isRowwise());
    EXPECT_EQ(matrix.start_, (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(matrix.index_, (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(matrix.value_, (std::vector<double>{1, 3, 1}));
    EXPECT_EQ(upper, (std::vector<double>{3, 1}));
    EXPECT_EQ(lower, (std::vector<double>{-kInf, -kInf}));
}

TEST(hg_lp_relaxation, flushing_a_local_domain_moves_only_integer_columns_unless_asked) {
    const auto model = [] { return tinyMip({{1, 1}, {0, 0}, {10, 10}, {kInt, kCont}, {{1, 1}}, {1}, {kInf}}); };
    for (const bool continuous : {false, true}) {
        SCOPED_TRACE(continuous);
        MipFixture mip(model());
        HgLpRelaxation& lp = relaxation(mip);
        lp.loadModel();
        HgDomain local(mip.data().domain);
        local.changeBound(HgBoundType::kUpper, 0, 4.0, HgDomain::Reason::branching());
        local.changeBound(HgBoundType::kUpper, 1, 6.0, HgDomain::Reason::branching());
        lp.flushDomain(local, continuous);
        EXPECT_EQ(lp.getLp().col_upper_[0], 4.0);
        EXPECT_EQ(lp.getLp().col_upper_[1], continuous ? 6.0 : 10.0);
        EXPECT_TRUE(local.changedCols.empty());
        EXPECT_EQ(local.changedColFlags[0], 0);
        EXPECT_EQ(local.changedColFlags[1], 0);
    }
    // The global domain's changes all reach the LP.
    MipFixture mip(model());
    HgLpRelaxation& lp = relaxation(mip);
    lp.loadModel();
    mip.data().domain.changeBound(HgBoundType::kUpper, 1, 6.0, HgDomain::Reason::unspecified());
    lp.flushDomain(mip.data().domain, false);
    EXPECT_EQ(lp.getLp().col_upper_[1], 6.0);
}

TEST(hg_lp_relaxation, slack_bounds_of_model_rows_come_from_the_sides_or_the_global_activities) {
    // Row 0: x + y >= 1 (no upper side; y has no upper bound); row 1: x - y <= 3 (no lower side).
    MipFixture mip(tinyMip({{1, 1}, {0, -2}, {4, kInf}, {kInt, kCont}, {{1, 1}, {1, -1}}, {1, -kInf}, {kInf, 3}}));
    HgLpRelaxation& lp = relaxation(mip);
    lp.loadModel();
    EXPECT_EQ(lp.slackLower(0), 1.0);
    EXPECT_EQ(lp.slackUpper(0), kInf);   // y unbounded above: infinite maximal activity
    EXPECT_EQ(lp.slackLower(1), -kInf);  // -y unbounded below
    EXPECT_EQ(lp.slackUpper(1), 3.0);
    // With y bounded the missing side is the activity bound.
    MipFixture bounded(tinyMip({{1, 1}, {0, -2}, {4, 5}, {kInt, kCont}, {{1, 1}, {1, -1}}, {1, -kInf}, {kInf, 3}}));
    relaxation(bounded).loadModel();
    EXPECT_EQ(relaxation(bounded).slackUpper(0), 9.0);
    EXPECT_EQ(relaxation(bounded).slackLower(1), -5.0);
}

TEST(hg_lp_relaxation, degenerate_basic_integer_column_gets_the_dual_of_its_cheapest_move) {
    // min -x - 3y s.t. x + y <= 1, binary: the optimum (0, 1) is degenerate; moving the basic column off its
    // bound trades x against y at a rate of 2 per unit.
    for (const double threshold : {1e-6, 3.0}) {
        SCOPED_TRACE(threshold);
        MipFixture mip(tinyMip({{-1, -3}, {0, 0}, {1, 1}, {kInt, kInt}, {{1, 1}}, {-kInf}, {1}}));
        HgLpRelaxation& lp = relaxation(mip);
        lp.loadModel();
        ASSERT_EQ(lp.resolveLp(&mip.data().domain), Status::kOptimal);
        const HgBasis& basis = lp.getLpSolver().getBasis();
        const int basic = basis.col_status[0] == HgBasisStatus::kBasic ? 0 : 1;
        ASSERT_EQ(basis.col_status[static_cast<size_t>(basic)], HgBasisStatus::kBasic);
        lp.computeBasicDegenerateDuals(threshold, nullptr);
        const double dual = lp.getSolution().col_dual[static_cast<size_t>(basic)];
        // x basic at its lower bound: +2; y basic at its upper bound: -2; below the threshold: nothing.
        const double expected = threshold > 2.0 ? 0.0 : (basic == 0 ? 2.0 : -2.0);
        EXPECT_NEAR(dual, expected, 1e-9);
    }
}

TEST(hg_lp_relaxation, degeneracy_and_estimate_of_a_plain_lp) {
    MipFixture mip(threeRowKnapsack());
    HgLpRelaxation& lp = relaxation(mip);
    lp.loadModel();
    EXPECT_EQ(lp.computeBestEstimate(mip.data().pseudocost), lp.getObjective());  // nothing fractional yet
    ASSERT_EQ(lp.resolveLp(&mip.data().domain), Status::kOptimal);
    EXPECT_EQ(lp.computeLPDegneracy(mip.data().domain), 1.0);
    // Without pseudocost samples each fractional column adds its smaller distance times the offset.
    const double offset = std::max(1.0, std::abs(lp.getObjective())) * mip.data().feasibilityTolerance / 3.0;
    double expected = lp.getObjective();
    for (const auto& [col, value] : lp.getFractionalIntegers())
        expected += offset * std::min(value - std::floor(value), std::ceil(value) - value);
    EXPECT_NEAR(lp.computeBestEstimate(mip.data().pseudocost), expected, 1e-12);
}

TEST(hg_lp_relaxation, playground_restores_the_node_iterate_when_it_ends) {
    MipFixture mip(threeRowKnapsack());
    HgLpRelaxation& lp = relaxation(mip);
    lp.loadModel();
    ASSERT_EQ(lp.resolveLp(&mip.data().domain), Status::kOptimal);
    const std::vector<double> nodeSolution = lp.getSolution().col_value;
    const int col = lp.getFractionalIntegers().front().first;
    const double oldLower = lp.getLp().col_lower_[static_cast<size_t>(col)];
    const double oldUpper = lp.getLp().col_upper_[static_cast<size_t>(col)];
    {
        HgLpRelaxation::Playground playground = lp.playground();
        lp.getLpSolver().putIterate();
        playground.setActive(true);
        const double one = 1.0;
        lp.getLpSolver().changeColsBounds(1, &col, &one, &one);
        ASSERT_TRUE(HgLpRelaxation::scaledOptimal(lp.run(false)));
        EXPECT_EQ(lp.getSolution().col_value[static_cast<size_t>(col)], 1.0);
        lp.getLpSolver().changeColsBounds(1, &col, &oldLower, &oldUpper);
    }
    EXPECT_EQ(lp.getLpSolver().getModelStatus(), HgModelStatus::kOptimal);
    for (size_t j = 0; j < nodeSolution.size(); ++j) EXPECT_NEAR(lp.getSolution().col_value[j], nodeSolution[j], 1e-9);
}

TEST(hg_lp_relaxation, copy_shares_the_stored_basis_and_solves_the_same_lp) {
    MipFixture mip(threeRowKnapsack());
    HgLpRelaxation& lp = relaxation(mip);
    lp.loadModel();
    ASSERT_EQ(lp.resolveLp(&mip.data().domain), Status::kOptimal);
    lp.storeBasis();
    ASSERT_TRUE(lp.isBasisSaved());
    HgLpRelaxation copy(lp);
    EXPECT_EQ(copy.getStoredBasis(), lp.getStoredBasis());
    EXPECT_EQ(copy.getNumLpIterations(), 0);
    ASSERT_EQ(copy.resolveLp(nullptr), Status::kOptimal);
    EXPECT_NEAR(copy.getObjective(), lp.getObjective(), 1e-9);
    EXPECT_EQ(copy.getNumLpIterations(), 0);  // warm-started from the copied basis
}

}  // namespace
}  // namespace linh

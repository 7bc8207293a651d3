#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/search/HgSearch.h"
#include "solvers/linh/mip/tests/mip_fixture.h"

namespace linh {
namespace {

using testing::MipFixture;
using testing::TinyMip;
using testing::tinyMip;

using testing::kCont;
using testing::kInf;
using testing::kInt;

// The best objective over all integer points of a model whose integer
// columns have small finite bounds and which has no continuous column;
// +infinity when none is feasible.
double bruteForceOptimum(const TinyMip& m) {
    const std::size_t n = m.cost.size();
    std::vector<double> x(m.lower);
    double best = kInf;
    for (;;) {
        bool feasible = true;
        for (std::size_t i = 0; i < m.rows.size() && feasible; ++i) {
            double activity = 0.0;
            for (std::size_t j = 0; j < n; ++j) activity += m.rows[i][j] * x[j];
            feasible = activity >= m.rowLower[i] - 1e-9 && activity <= m.rowUpper[i] + 1e-9;
        }
        if (feasible) {
            double objective = m.offset;
            for (std::size_t j = 0; j < n; ++j) objective += m.cost[j] * x[j];
            best = std::min(best, m.maximise ? -objective : objective);
        }
        std::size_t j = 0;
        while (j < n && x[j] == m.upper[j]) {
            x[j] = m.lower[j];
            ++j;
        }
        if (j == n) break;
        x[j] += 1.0;
    }
    return m.maximise ? -best : best;
}

struct SolveResult {
    HgModelStatus status;
    double objective;
    std::vector<double> solution;
};

SolveResult solve(const TinyMip& m, void (*configure)(HgOptions&) = nullptr) {
    HgOptions options;
    options.output_flag = false;
    options.log_to_console = false;
    options.time_limit = 60.0;
    options.setLogOptions();
    if (configure != nullptr) configure(options);
    HgCallback callback;
    HgSolution start;
    const HgLp lp = tinyMip(m);
    HgMipSolver solver(callback, options, lp, start);
    solver.run();
    return {solver.modelStatus, solver.solutionObjective, solver.solution};
}

// Small knapsack-like models whose integer points can be listed: the search
// finds the optimum the enumeration finds, and declares the infeasible ones
// infeasible.
TEST(linh_search, tiny_models_are_solved_to_the_optimum_of_their_enumeration) {
    std::mt19937 rng(43);
    for (int trial = 0; trial < 40; ++trial) {
        TinyMip m;
        const int n = 3 + static_cast<int>(rng() % 4);
        const int numRows = 1 + static_cast<int>(rng() % 3);
        for (int j = 0; j < n; ++j) {
            m.cost.push_back(static_cast<double>(static_cast<int>(rng() % 21) - 10));
            m.lower.push_back(0.0);
            m.upper.push_back(static_cast<double>(1 + rng() % 3));
            m.type.push_back(kInt);
        }
        for (int i = 0; i < numRows; ++i) {
            std::vector<double> row;
            double sum = 0.0;
            for (int j = 0; j < n; ++j) {
                row.push_back(static_cast<double>(static_cast<int>(rng() % 11) - 3));
                sum += std::fabs(row.back());
            }
            m.rows.push_back(row);
            const double rhs = std::floor(sum * 0.4) + 0.5 * static_cast<double>(rng() % 2);
            if (rng() % 4 == 0) {
                m.rowLower.push_back(rhs - 3.0);
                m.rowUpper.push_back(rhs);
            } else {
                m.rowLower.push_back(-kInf);
                m.rowUpper.push_back(rhs);
            }
        }
        m.maximise = rng() % 2 == 0;
        const double expected = bruteForceOptimum(m);
        const SolveResult result = solve(m);
        SCOPED_TRACE(::testing::Message() << "trial " << trial);
        if (std::isinf(expected)) {
            EXPECT_EQ(result.status, HgModelStatus::kInfeasible);
        } else {
            ASSERT_EQ(result.status, HgModelStatus::kOptimal);
            EXPECT_NEAR(result.objective, expected, 1e-6);
            // the point is integral and feasible
            ASSERT_EQ(result.solution.size(), m.cost.size());
            for (std::size_t j = 0; j < m.cost.size(); ++j) {
                EXPECT_NEAR(result.solution[j], std::round(result.solution[j]), 1e-6);
            }
        }
    }
}

// Models that need branching: no cut closes them at the root.
TEST(linh_search, branching_cases) {
    struct Case {
        const char* name;
        TinyMip model;
        HgModelStatus status;
        double objective;
    };
    const Case cases[] = {
        {"binary_knapsack",
         {{5, 4, 3},
          {0, 0, 0},
          {1, 1, 1},
          {kInt, kInt, kInt},
          {{2, 3, 1}, {4, 1, 2}, {3, 4, 2}},
          {-kInf, -kInf, -kInf},
          {5, 11, 8},
          true},
         HgModelStatus::kOptimal,
         9.0},
        {"general_integers",
         {{5, 4}, {0, 0}, {kInf, kInf}, {kInt, kInt}, {{6, 4}, {1, 2}}, {-kInf, -kInf}, {24, 6}, true},
         HgModelStatus::kOptimal,
         20.0},
        {"parity", {{1, 1}, {0, 0}, {10, 10}, {kInt, kInt}, {{2, 2}}, {3}, {3}}, HgModelStatus::kInfeasible, 0.0},
        {"mixed",
         {{-1, -1, -0.5},
          {0, 0, 0},
          {5, 5, 2.5},
          {kInt, kInt, kCont},
          {{3, 2, 1}, {1, 3, 0}},
          {-kInf, -kInf},
          {7.5, 6.5}},
         HgModelStatus::kOptimal,
         std::nan("")},
    };
    for (const Case& c : cases) {
        const SolveResult result = solve(c.model);
        EXPECT_EQ(result.status, c.status) << c.name;
        if (c.status == HgModelStatus::kOptimal && !std::isnan(c.objective)) {
            EXPECT_NEAR(result.objective, c.objective, 1e-6) << c.name;
        }
    }
    // the mixed model: the best integer part with the continuous rest
    const SolveResult mixed = solve(cases[3].model);
    ASSERT_EQ(mixed.solution.size(), 3u);
    double best = kInf;
    for (int a = 0; a <= 5; ++a)
        for (int b = 0; b <= 5; ++b) {
            if (a + 3 * b > 6.5 || 3 * a + 2 * b > 7.5) continue;
            const double c = std::min(2.5, 7.5 - 3 * a - 2 * b);
            best = std::min(best, -a - b - 0.5 * c);
        }
    EXPECT_NEAR(mixed.objective, best, 1e-6);
}

// The node queue tightens a global bound on which every open node agrees.
TEST(linh_search, pruning_infeasible_nodes_raises_a_bound_all_open_nodes_share) {
    MipFixture fx(tinyMip({{1, 1}, {0, 0}, {10, 10}, {kInt, kInt}, {{1, 1}}, {-kInf}, {20}}));
    HgNodeQueue& queue = fx.data().nodeQueue;
    queue.clear();
    queue.emplaceNode({HgDomainChange{3.0, 0, HgBoundType::kLower}}, {0}, 0.0, 0.0, 2);
    queue.emplaceNode({HgDomainChange{5.0, 0, HgBoundType::kLower}, HgDomainChange{2.0, 1, HgBoundType::kUpper}}, {0},
                      0.0, 0.0, 3);
    ASSERT_EQ(fx.domain().colLower[0], 0.0);
    EXPECT_EQ(queue.pruneInfeasibleNodes(fx.domain(), 1e-6), 0.0);
    EXPECT_EQ(fx.domain().colLower[0], 3.0);
    EXPECT_EQ(fx.domain().colUpper[1], 10.0);  // only one node bounds column 1
    // a global bound that contradicts a node prunes it with its weight
    fx.domain().changeBound(HgBoundType::kUpper, 0, 4.0);
    EXPECT_EQ(queue.pruneInfeasibleNodes(fx.domain(), 1e-6), 0.25);
    EXPECT_EQ(queue.openNodeCount(), 1);
}

// Node evaluation and backtracking on one node at a time.
TEST(linh_search, a_node_with_an_infeasible_domain_closes_with_its_weight_and_backtracking_ends_at_the_global_domain) {
    // x0 + x1 <= 1, binary; the node fixes both to 1
    MipFixture fx(tinyMip({{-1, -1}, {0, 0}, {1, 1}, {kInt, kInt}, {{1, 1}}, {-kInf}, {1}}));
    HgMipSolverData& data = fx.data();
    data.lpRelaxation.loadModel();
    HgSearch search(fx.mip(), data.pseudocost);
    search.setLpRelaxation(&data.lpRelaxation);
    HgNodeQueue::OpenNode node(
        {HgDomainChange{1.0, 0, HgBoundType::kLower}, HgDomainChange{1.0, 1, HgBoundType::kLower}}, {0, 1}, -2.0, -2.0,
        3);
    search.installNode(std::move(node));
    EXPECT_EQ(search.getCurrentDepth(), 3);
    const HgSearch::NodeOutcome outcome = search.evaluateNode();
    EXPECT_TRUE(outcome == HgSearch::NodeOutcome::kDomainInfeasible || outcome == HgSearch::NodeOutcome::kLpInfeasible);
    EXPECT_TRUE(search.currentNodePruned());
    EXPECT_EQ(search.getTreeWeight(), 0.25);
    EXPECT_FALSE(search.backtrack());
    EXPECT_FALSE(search.hasNode());
    EXPECT_EQ(search.getDomain().colLower[0], 0.0);
    EXPECT_EQ(search.getDomain().colLower[1], 0.0);
    search.flushStatistics();
    EXPECT_EQ(static_cast<double>(data.prunedTreeWeight), 0.25);
}

// A search over the fixture's data with the LP relaxation loaded.
struct SearchFixture {
    explicit SearchFixture(const TinyMip& m) : fx(tinyMip(m)) {
        fx.data().lpRelaxation.loadModel();
        search = std::make_unique<HgSearch>(fx.mip(), fx.data().pseudocost);
        search->setLpRelaxation(&fx.data().lpRelaxation);
    }
    void install(std::vector<HgDomainChange> changes, double lowerBound, int depth) {
        std::vector<int> positions;
        for (std::size_t k = 0; k < changes.size(); ++k) positions.push_back(static_cast<int>(k));
        search->installNode(
            HgNodeQueue::OpenNode(std::move(changes), std::move(positions), lowerBound, lowerBound, depth));
    }
    MipFixture fx;
    std::unique_ptr<HgSearch> search;
};

const TinyMip kTwoColumns{{1, 1}, {0, 0}, {4, 4}, {kInt, kInt}, {{1, 1}}, {-kInf}, {6}};

TEST(linh_search, suboptimal_nodes_are_left_alone_outside_heuristics) {
    SearchFixture sf(kTwoColumns);
    sf.fx.data().optimalityBound = 1.0;
    sf.install({HgDomainChange{3.0, 0, HgBoundType::kLower}}, 5.0, 2);
    const std::size_t stackBefore = sf.search->getDomain().changeStack.size();
    EXPECT_EQ(sf.search->evaluateNode(), HgSearch::NodeOutcome::kSuboptimal);
    EXPECT_EQ(sf.search->getDomain().changeStack.size(), stackBefore);
    EXPECT_FALSE(sf.search->currentNodePruned());
    // inside a heuristic the same node is evaluated: its LP is integral here
    sf.search->setInHeuristic(true);
    EXPECT_EQ(sf.search->evaluateNode(), HgSearch::NodeOutcome::kPrunedByBound);
    EXPECT_FALSE(sf.fx.data().incumbent.empty());
}

TEST(linh_search, branch_only_acts_on_a_fresh_node_and_falls_back_to_an_unfixed_integer_column) {
    // column 0 fixed at 2, column 1 free in [3, 7]: no LP solved, so no
    // fractional candidate; the branching point is 3.5
    SearchFixture sf({{1, 1}, {2, 3}, {2, 7}, {kInt, kInt}, {{1, 1}}, {-kInf}, {20}});
    sf.install({}, 0.0, 1);
    sf.search->cutoffNode();
    EXPECT_EQ(sf.search->branch(), HgSearch::NodeOutcome::kOpen);
    EXPECT_EQ(sf.search->getNodeStack().size(), 1u);

    sf.search->createNewNode();
    ASSERT_EQ(sf.search->branch(), HgSearch::NodeOutcome::kBranched);
    ASSERT_EQ(sf.search->getNodeStack().size(), 3u);
    const HgSearch::NodeData& parent = *sf.search->getParentNodeData();
    EXPECT_EQ(parent.branchingDecision.column, 1);
    EXPECT_EQ(parent.openSubtrees, 1);
    EXPECT_EQ(parent.branchingPoint, parent.branchingDecision.boundValue);
    if (parent.branchingDecision.boundType == HgBoundType::kLower) {
        EXPECT_EQ(parent.branchingDecision.boundValue, 4.0);
        EXPECT_EQ(sf.search->getDomain().colLower[1], 4.0);
    } else {
        EXPECT_EQ(parent.branchingDecision.boundValue, 3.0);
        EXPECT_EQ(sf.search->getDomain().colUpper[1], 3.0);
    }
}

// Where an integer column's values pass 2^40 the children of a branching
// still split at two consecutive whole numbers, each exact, so that no
// integer lies in both children or in neither: on an unfixed column
// (no LP point), on a given decision, and for the other child the flip
// makes of it. A half step rounds to even above 2^52, where it gave both
// children one bound.
TEST(linh_search, children_of_a_branching_above_2_to_the_40_split_at_consecutive_integers) {
    const double p40 = std::ldexp(1.0, 40);
    const double p52 = std::ldexp(1.0, 52);
    const struct {
        const char* name;
        double lower;
        double upper;
        // The first child's bound, or none (NaN): the search picks it.
        HgBoundType type;
        double bound;
    } cases[] = {
        {"unfixed at 2^40 + 3", p40 + 3, p40 + 11, HgBoundType::kLower, std::nan("")},
        {"unfixed at 2^52, even", p52, p52 + 8, HgBoundType::kLower, std::nan("")},
        {"unfixed at 2^52 + 1, odd", p52 + 1, p52 + 9, HgBoundType::kLower, std::nan("")},
        {"unfixed below -2^52, upper side only", -kInf, -p52 - 2, HgBoundType::kLower, std::nan("")},
        {"down at 2^41 + 0.25", p40, 4 * p40, HgBoundType::kUpper, std::floor(2 * p40 + 0.25)},
        {"up at 2^52 + 2", p52, p52 + 8, HgBoundType::kLower, p52 + 2},
        {"down at 2^52 + 4", p52, p52 + 8, HgBoundType::kUpper, p52 + 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SearchFixture sf({{1}, {c.lower}, {c.upper}, {kInt}, {{1}}, {-kInf}, {c.upper}});
        sf.install({}, 0.0, 1);
        if (std::isnan(c.bound)) {
            sf.search->cutoffNode();
            sf.search->createNewNode();
            ASSERT_EQ(sf.search->branch(), HgSearch::NodeOutcome::kBranched);
        } else if (c.type == HgBoundType::kLower) {
            sf.search->branchUpwards(0, c.bound, c.bound - 0.5);
        } else {
            sf.search->branchDownwards(0, c.bound, c.bound + 0.5);
        }
        const HgDomainChange first = sf.search->getParentNodeData()->branchingDecision;
        const HgDomain& domain = sf.search->getDomain();
        const double firstBound = first.boundType == HgBoundType::kLower ? domain.colLower[0] : domain.colUpper[0];
        EXPECT_EQ(firstBound, first.boundValue);
        EXPECT_EQ(first.boundValue, std::round(first.boundValue));
        // The other child.
        sf.search->cutoffNode();
        ASSERT_TRUE(sf.search->backtrack(false));
        const bool otherIsUpper = first.boundType == HgBoundType::kLower;
        const double other = otherIsUpper ? domain.colUpper[0] : domain.colLower[0];
        EXPECT_EQ(other, std::round(other));
        const double down = otherIsUpper ? other : first.boundValue;
        const double up = otherIsUpper ? first.boundValue : other;
        EXPECT_EQ(up - down, 1.0) << "down child x <= " << down << ", up child x >= " << up;
        EXPECT_EQ(otherIsUpper ? domain.colLower[0] : domain.colUpper[0], otherIsUpper ? c.lower : c.upper);
    }
}

TEST(linh_search, backtracking_closes_a_sibling_above_the_cutoff_and_plunging_hands_children_to_the_queue) {
    SearchFixture sf(kTwoColumns);
    HgMipSolverData& data = sf.fx.data();
    data.cutoffBound = 10.0;
    // installed at depth 3 with a bound above the cutoff: the child of a
    // branching has depth 4
    sf.install({}, 11.0, 3);
    sf.search->branchUpwards(0, 1.0, 0.5);
    sf.search->cutoffNode();
    EXPECT_FALSE(sf.search->backtrack(false));
    // the other child (depth 4) was closed without a look
    EXPECT_EQ(sf.search->getTreeWeight(), 0.125);
    EXPECT_EQ(sf.search->getDomain().colLower[0], 0.0);

    // with the sibling below the cutoff but above the optimality bound,
    // plunging hands it to the queue instead
    data.optimalityBound = 5.0;
    data.nodeQueue.clear();
    sf.install({}, 7.0, 3);
    sf.search->branchDownwards(1, 2.0, 2.5);
    sf.search->cutoffNode();
    EXPECT_FALSE(sf.search->backtrackPlunge(data.nodeQueue));
    ASSERT_EQ(data.nodeQueue.openNodeCount(), 1);
    const HgNodeQueue::OpenNode queued = data.nodeQueue.popBestBoundNode();
    EXPECT_EQ(queued.depth, 4);
    EXPECT_EQ(queued.lowerBound, 7.0);
    // the branching change and what the row x0 + x1 <= 6 implies from it
    ASSERT_EQ(queued.boundChanges.size(), 2u);
    EXPECT_EQ(queued.boundChanges[0], (HgDomainChange{3.0, 1, HgBoundType::kLower}));
    EXPECT_EQ(queued.boundChanges[1], (HgDomainChange{3.0, 0, HgBoundType::kUpper}));
    EXPECT_EQ(queued.branchPositions, std::vector<int>{0});
}

// min -5x - 4.1y s.t. 6x + 4y <= 24, x + 2y <= 6, x + y >= 3.5: the LP point
// (3, 1.5) has y fractional and cannot be rounded; the child y >= 2 has the
// integral LP point (2, 2) of objective -18.2.
const TinyMip kStrongBranching{{-5, -4.1},          {0, 0},       {10, 10}, {kInt, kInt}, {{6, 4}, {1, 2}, {1, 1}},
                               {-kInf, -kInf, 3.5}, {24, 6, kInf}};

TEST(linh_search, strong_branching_measures_unreliable_candidates_within_its_budget) {
    struct Case {
        const char* name;
        int minReliable;
        std::int64_t maxSbIterations;
        bool measured;
    };
    const Case cases[] = {
        {"unreliable", 8, 1000000, true}, {"all_reliable", 0, 1000000, false}, {"no_budget", 8, 0, false}};
    for (const Case& c : cases) {
        SearchFixture sf(kStrongBranching);
        sf.install({}, -kInf, 1);
        const HgSearch::NodeOutcome outcome = sf.search->evaluateNode();
        ASSERT_EQ(outcome, HgSearch::NodeOutcome::kOpen) << c.name;
        const auto& fractional = sf.fx.data().lpRelaxation.getFractionalIntegers();
        ASSERT_EQ(fractional.size(), 1u) << c.name;
        EXPECT_EQ(fractional[0].first, 1);
        sf.search->setMinReliable(c.minReliable);
        double downLb = sf.search->getCurrentLowerBound();
        double upLb = downLb;
        const int k = sf.search->selectBranchingCandidate(c.maxSbIterations, downLb, upLb);
        EXPECT_EQ(sf.search->getStrongBranchingLpIterations() > 0, c.measured) << c.name;
        if (!c.measured) {
            EXPECT_EQ(k, 0) << c.name;
            EXPECT_TRUE(sf.fx.data().incumbent.empty()) << c.name;
            continue;
        }
        // the up child's integral LP point became the incumbent
        EXPECT_NEAR(sf.fx.data().upperBound, -18.2, 1e-9) << c.name;
        if (k == -1) {
            // the search branched itself: the new node is the current one
            EXPECT_EQ(sf.search->getNodeStack().size(), 2u) << c.name;
        } else {
            EXPECT_EQ(k, 0) << c.name;
            EXPECT_NEAR(upLb, -18.2, 1e-9) << c.name;
        }
    }
}

TEST(linh_root, an_integral_root_lp_solves_the_model_and_a_fractional_one_queues_the_root) {
    {
        // min x0 + x1 s.t. x0 + x1 >= 2: the LP optimum is integral
        MipFixture fx(tinyMip({{1, 1}, {0, 0}, {4, 4}, {kInt, kInt}, {{1, 1}}, {2}, {kInf}}));
        fx.data().evaluateRootNode();
        EXPECT_EQ(fx.mip().modelStatus, HgModelStatus::kOptimal);
        EXPECT_EQ(fx.data().nodeQueue.openNodeCount(), 0);
        EXPECT_EQ(static_cast<double>(fx.data().prunedTreeWeight), 1.0);
        EXPECT_EQ(fx.data().lowerBound, 2.0);
        EXPECT_EQ(fx.data().upperBound, 2.0);
    }
    {
        // max 5x + 4y s.t. 6x + 4y <= 24, x + 2y <= 6: the root LP point (3, 1.5) is fractional. Either the
        // root closes the model, or it leaves exactly the root node at depth 1 with the root's bound.
        MipFixture fx(
            tinyMip({{-5, -4}, {0, 0}, {kInf, kInf}, {kInt, kInt}, {{6, 4}, {1, 2}}, {-kInf, -kInf}, {24, 6}}));
        fx.data().evaluateRootNode();
        if (fx.mip().modelStatus != HgModelStatus::kNotset) {
            EXPECT_EQ(fx.mip().modelStatus, HgModelStatus::kOptimal);
            EXPECT_EQ(fx.data().nodeQueue.openNodeCount(), 0);
            EXPECT_NEAR(fx.data().upperBound, -20.0, 1e-9);
            return;
        }
        ASSERT_EQ(fx.data().nodeQueue.openNodeCount(), 1);
        EXPECT_GE(fx.data().lowerBound, -21.0);
        EXPECT_EQ(fx.data().firstLpObjective, -21.0);
        EXPECT_TRUE(fx.data().firstRootBasis.valid);
        EXPECT_EQ(fx.data().rootLpSolution.size(), 2u);
        const HgNodeQueue::OpenNode root = fx.data().nodeQueue.popBestBoundNode();
        EXPECT_EQ(root.depth, 1);
        EXPECT_TRUE(root.boundChanges.empty());
        EXPECT_EQ(root.lowerBound, fx.data().lowerBound);
    }
}

TEST(linh_root, the_analytic_centre_fixes_columns_every_feasible_point_has_at_a_bound) {
    // x0 + x1 + x2 <= 1 and x1 + x2 >= 1 leave x0 = 0 only, which no single
    // row shows; x1 and x2 keep their range
    MipFixture fx(tinyMip(
        {{1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {kInt, kCont, kCont}, {{1, 1, 1}, {0, 1, 1}}, {-kInf, 1}, {1, kInf}}));
    HgMipSolverData& data = fx.data();
    ASSERT_EQ(data.domain.colUpper[0], 1.0);
    {
        HgMipSolverData::RootTasks tasks;
        data.startAnalyticCenterComputation(tasks);
        data.finishAnalyticCenterComputation(tasks);
    }
    EXPECT_TRUE(data.analyticCenterComputed);
    ASSERT_EQ(data.analyticCenterStatus, HgModelStatus::kOptimal);
    EXPECT_EQ(data.domain.colUpper[0], 0.0);
    EXPECT_EQ(data.domain.colLower[2], 0.0);
    EXPECT_EQ(data.domain.colUpper[2], 1.0);
}

TEST(linh_search, integral_sol_check_sums_the_objective_and_tests_integrality) {
    MipFixture fx(tinyMip({{1, 2, 3}, {0, 0, 0}, {4, 4, 4}, {kInt, kCont, kInt}, {{1, 1, 1}}, {-kInf}, {12}}));
    HgSearch search(fx.mip(), fx.data().pseudocost);
    struct Case {
        std::vector<double> x;
        bool integral;
        double objective;
    };
    const Case cases[] = {{{1, 0.5, 2}, true, 8.0}, {{1.5, 0, 0}, false, 1.5}, {{1, 0, 2.0000001}, true, 7.0000003}};
    for (const Case& c : cases) {
        bool integral = false;
        EXPECT_NEAR(search.checkSol(c.x, integral), c.objective, 1e-12);
        EXPECT_EQ(integral, c.integral);
    }
}

}  // namespace
}  // namespace linh

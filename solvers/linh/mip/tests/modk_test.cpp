// The GF(k) system solver against brute force on small systems, the set of
// solutions the mod-k separator keeps, and the mod-k separator on small MIPs
// whose integer points can all be listed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/mip/pools/HgCutPool.h"
#include "solvers/linh/mip/modk/HgGFkSolve.h"
#include "solvers/linh/mip/cuts/HgLpAggregator.h"
#include "solvers/linh/mip/lprelax/HgLpRelaxation.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/modk/HgModkSeparator.h"
#include "solvers/linh/mip/cuts/HgSeparation.h"
#include "solvers/linh/mip/cuts/HgTransformedLp.h"
#include "solvers/linh/mip/tests/mip_fixture.h"
#include "solvers/linh/util/HgHashTable.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using Solution = std::vector<HgGFkSolve::SolutionEntry>;

// A system given column-wise with integer coefficients and its right-hand
// sides modulo k.
struct Congruences {
    std::vector<int64_t> values;
    std::vector<int> rowIndex;
    std::vector<int> colStart{0};
    int numRow = 0;
    std::vector<unsigned> rhs;
};

int64_t modK(int64_t v, unsigned k) { return ((v % static_cast<int64_t>(k)) + k) % k; }

// Whether u (one weight per column) satisfies every congruence.
bool satisfies(const Congruences& s, const std::vector<unsigned>& u, unsigned k) {
    std::vector<int64_t> lhs(static_cast<size_t>(s.numRow), 0);
    for (size_t j = 0; j + 1 < s.colStart.size(); ++j)
        for (int p = s.colStart[j]; p < s.colStart[j + 1]; ++p)
            lhs[static_cast<size_t>(s.rowIndex[static_cast<size_t>(p)])] += s.values[static_cast<size_t>(p)] * u[j];
    for (size_t r = 0; r < lhs.size(); ++r)
        if (modK(lhs[r], k) != s.rhs[r]) return false;
    return true;
}

// Number of weight vectors in GF(k)^n that solve the system.
int countSolutions(const Congruences& s, unsigned k) {
    const size_t n = s.colStart.size() - 1;
    std::vector<unsigned> u(n, 0);
    int count = 0;
    while (true) {
        if (satisfies(s, u, k)) ++count;
        size_t j = 0;
        while (j < n && ++u[j] == k) {
            u[j] = 0;
            ++j;
        }
        if (j == n) return count;
    }
}

template <unsigned k>
std::vector<Solution> solveAll(const Congruences& s, std::function<bool()> interrupt = {}) {
    HgGFkSolve solver;
    solver.fromCSC<k>(s.values, s.rowIndex, s.colStart, s.numRow);
    for (size_t r = 0; r < s.rhs.size(); ++r) solver.rhs[r] = s.rhs[r];
    solver.interruptCheck = std::move(interrupt);
    std::vector<Solution> reported;
    solver.solve<k>([&](Solution& solution) { reported.push_back(solution); });
    return reported;
}

Congruences randomSystem(std::mt19937& rng, unsigned k) {
    Congruences s;
    const int numCol = std::uniform_int_distribution<int>(1, 5)(rng);
    s.numRow = std::uniform_int_distribution<int>(1, 4)(rng);
    std::uniform_int_distribution<int> coef(-9, 9);
    std::bernoulli_distribution present(0.6);
    for (int j = 0; j < numCol; ++j) {
        for (int r = 0; r < s.numRow; ++r) {
            if (!present(rng)) continue;
            s.values.push_back(coef(rng));
            s.rowIndex.push_back(r);
        }
        s.colStart.push_back(static_cast<int>(s.values.size()));
    }
    // Half of the systems get a right-hand side that some vector solves, so
    // consistent and inconsistent systems both occur often.
    std::vector<unsigned> u(static_cast<size_t>(numCol));
    for (unsigned& w : u) w = std::uniform_int_distribution<unsigned>(0, k - 1)(rng);
    s.rhs.assign(static_cast<size_t>(s.numRow), 0);
    if (std::bernoulli_distribution(0.5)(rng)) {
        for (int j = 0; j < numCol; ++j)
            for (int p = s.colStart[static_cast<size_t>(j)]; p < s.colStart[static_cast<size_t>(j) + 1]; ++p)
                s.rhs[static_cast<size_t>(s.rowIndex[static_cast<size_t>(p)])] +=
                    static_cast<unsigned>(modK(s.values[static_cast<size_t>(p)] * u[static_cast<size_t>(j)], k));
        for (unsigned& b : s.rhs) b %= k;
    } else {
        for (unsigned& b : s.rhs) b = std::uniform_int_distribution<unsigned>(0, k - 1)(rng);
    }
    return s;
}

template <unsigned k>
void expectSolutionsMatchBruteForce() {
    std::mt19937 rng(20261218u + k);
    int numConsistent = 0;
    int numSeveral = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const Congruences s = randomSystem(rng, k);
        const int numCol = static_cast<int>(s.colStart.size()) - 1;
        const std::vector<Solution> reported = solveAll<k>(s);
        const int numSolutions = countSolutions(s, k);
        const std::string where = "k=" + std::to_string(k) + " trial " + std::to_string(trial);
        EXPECT_EQ(numSolutions > 0, !reported.empty()) << where;
        EXPECT_LE(static_cast<int>(reported.size()), numCol + 1) << where;
        for (const Solution& solution : reported) {
            std::vector<unsigned> u(static_cast<size_t>(numCol), 0);
            for (const HgGFkSolve::SolutionEntry& e : solution) {
                ASSERT_GE(e.index, 0) << where;
                ASSERT_LT(e.index, numCol) << where;
                EXPECT_GE(e.weight, 1u) << where;
                EXPECT_LT(e.weight, k) << where;
                EXPECT_EQ(u[static_cast<size_t>(e.index)], 0u) << where << ": column listed twice";
                u[static_cast<size_t>(e.index)] = e.weight;
            }
            EXPECT_TRUE(satisfies(s, u, k)) << where;
        }
        numConsistent += numSolutions > 0;
        numSeveral += reported.size() > 1;
    }
    // The table of random systems exercises both verdicts and free columns.
    EXPECT_GT(numConsistent, 50);
    EXPECT_GT(numSeveral, 20);
}

TEST(gfk_solve, reported_solutions_solve_the_system_and_exist_exactly_when_brute_force_finds_one) {
    expectSolutionsMatchBruteForce<2>();
    expectSolutionsMatchBruteForce<3>();
    expectSolutionsMatchBruteForce<5>();
    expectSolutionsMatchBruteForce<7>();
}

TEST(gfk_solve, coefficients_are_reduced_into_the_field_and_multiples_of_k_dropped) {
    const std::vector<int64_t> values{-4, -3, -1, 2, 5};
    const std::vector<int> rowIndex{0, 1, 2, 3, 4};
    // Column 0 holds the five coefficients, column 1 nothing.
    const std::vector<int> colStart{0, 5, 5};
    struct Case {
        unsigned k;
        std::vector<std::pair<int, unsigned>> rowValues;
    };
    for (const Case& c : std::vector<Case>{{3, {{0, 2}, {2, 2}, {3, 2}, {4, 2}}}, {2, {{1, 1}, {2, 1}, {4, 1}}}}) {
        HgGFkSolve solver;
        if (c.k == 3)
            solver.fromCSC<3>(values, rowIndex, colStart, 5);
        else
            solver.fromCSC<2>(values, rowIndex, colStart, 5);
        ASSERT_EQ(solver.nzValue.size(), c.rowValues.size()) << "k=" << c.k;
        for (size_t i = 0; i < c.rowValues.size(); ++i) {
            EXPECT_EQ(solver.nzRow[i], c.rowValues[i].first) << "k=" << c.k;
            EXPECT_EQ(solver.nzValue[i], c.rowValues[i].second) << "k=" << c.k;
        }
        EXPECT_EQ(solver.colSize[0], static_cast<int>(c.rowValues.size()));
        EXPECT_EQ(solver.colHead[1], -1);
        EXPECT_EQ(solver.colSize[1], 0);
    }
}

TEST(gfk_solve, edge_systems) {
    // x0 + x1 = 0, x1 + x2 = 0 over GF(2) with zero right-hand sides: the zero
    // solution (an empty list) comes first.
    Congruences homogeneous{{1, 1, 1, 1}, {0, 0, 1, 1}, {0, 1, 3, 4}, 2, {0, 0}};
    std::vector<Solution> reported = solveAll<2>(homogeneous);
    ASSERT_FALSE(reported.empty());
    EXPECT_TRUE(reported.front().empty());

    // No columns, right-hand side 1: inconsistent, nothing reported.
    EXPECT_TRUE(solveAll<3>(Congruences{{}, {}, {0}, 1, {1}}).empty());

    // 3 x0 = 1 over GF(3): the coefficient drops out, 0 = 1 remains.
    EXPECT_TRUE(solveAll<3>(Congruences{{3}, {0}, {0, 1}, 1, {1}}).empty());

    // Two equal rows with different right-hand sides cancel to 0 = 1.
    EXPECT_TRUE(solveAll<5>(Congruences{{1, 1, 2, 2}, {0, 1, 0, 1}, {0, 2, 4}, 2, {1, 2}}).empty());

    // An interrupt that answers true at once stops before the first pivot.
    EXPECT_TRUE(solveAll<7>(homogeneous, [] { return true; }).empty());
}

TEST(gfk_solution_set, sorted_solutions_are_kept_once_and_the_set_grows_at_seven_eighths) {
    using Entry = HgGFkSolve::SolutionEntry;
    HgHashTable<Solution> seen(128);
    const Solution sorted{{1, 2}, {4, 1}};
    EXPECT_TRUE(seen.insert(sorted));
    EXPECT_FALSE(seen.insert(sorted));
    EXPECT_TRUE(seen.insert(Solution{{4, 1}, {1, 2}})) << "another order is another array";
    EXPECT_TRUE(seen.insert(Solution{{1, 1}, {4, 1}})) << "another weight is another solution";
    EXPECT_EQ(HgHashHelpers::hash(Solution{}), 0u);

    HgHashTable<Solution> grown(128);
    for (int i = 0; i < 112; ++i) ASSERT_TRUE(grown.insert(Solution{Entry{i, 1}}));
    EXPECT_EQ(grown.capacity(), 128u);
    EXPECT_TRUE(grown.insert(Solution{Entry{112, 1}}));
    EXPECT_EQ(grown.capacity(), 256u);
    EXPECT_EQ(grown.size(), 113u);
    for (int i = 0; i <= 112; ++i) EXPECT_TRUE(grown.contains(Solution{Entry{i, 1}})) << i;
    grown.clear();
    EXPECT_EQ(grown.capacity(), 128u);
}

// Pure-integer models with finite bounds, small enough to list every integer
// point. The rows of the first two are tight at a fractional LP optimum whose
// violated mod-k inequality needs the modulus named.
struct ModkModel {
    std::string name;
    HgLp lp;
    // The cut the mod-k combination gives, as dense coefficients and a
    // right-hand side (up to a positive factor); empty when no cut may be found.
    std::vector<double> cut;
    double cutRhs;
};

using testing::denseLp;
using testing::kInf;

std::vector<ModkModel> modkModels() {
    return {
        // max x + y + z s.t. x + y <= 3, y + z <= 3, x + z <= 3, in [0, 3]:
        // LP 4.5 at 1.5 each; the sum of the rows halved gives x + y + z <= 4.
        {"odd_cycle_mod_2",
         denseLp({-1, -1, -1}, {0, 0, 0}, {3, 3, 3}, {-kInf, -kInf, -kInf}, {3, 3, 3},
                 {{1, 1, 0}, {0, 1, 1}, {1, 0, 1}}),
         {1, 1, 1},
         4},
        // max x + y + z s.t. 2x + y <= 4, 2y + z <= 4, x + 2z <= 5, in [0, 3]:
        // LP 13/3 at (13, 10, 16)/9, off every bound. Modulo 2 each row keeps
        // one odd column of its own, so no combination exists; the sum of the
        // rows, 3(x + y + z) <= 13, gives x + y + z <= 4 modulo 3.
        {"cycle_mod_3",
         denseLp({-1, -1, -1}, {0, 0, 0}, {3, 3, 3}, {-kInf, -kInf, -kInf}, {4, 4, 5},
                 {{2, 1, 0}, {0, 2, 1}, {1, 0, 2}}),
         {1, 1, 1},
         4},
        // The odd cycle with fractional rows 0.5x + 0.5y <= 1.5, ...: each row
        // is scaled to integers by 2 before it enters the system.
        {"odd_cycle_of_scaled_rows",
         denseLp({-1, -1, -1}, {0, 0, 0}, {3, 3, 3}, {-kInf, -kInf, -kInf}, {1.5, 1.5, 1.5},
                 {{0.5, 0.5, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}}),
         {1, 1, 1},
         4},
        // max x + y s.t. x + y <= 10 with x, y in [0, 3]: the row is not tight.
        {"no_tight_row", denseLp({-1, -1}, {0, 0}, {3, 3}, {-kInf}, {10}, {{1, 1}}), {}, 0},
    };
}

HgLp allInteger(HgLp lp) {
    lp.integrality_.assign(static_cast<size_t>(lp.num_col_), HgVarType::kInteger);
    return lp;
}

// Whether the pool holds a positive multiple of the dense cut (a x <= b).
bool poolHoldsCut(const HgCutPool& pool, const std::vector<double>& a, double b) {
    const HgDynamicRowMatrix& matrix = pool.getMatrix();
    for (int cut = 0; cut < matrix.getNumRows(); ++cut) {
        std::vector<double> dense(a.size(), 0.0);
        for (int p = matrix.getRowStart(cut); p < matrix.getRowEnd(cut); ++p)
            dense[static_cast<size_t>(matrix.getARindex()[static_cast<size_t>(p)])] =
                matrix.getARvalue()[static_cast<size_t>(p)];
        const double factor = pool.getRhs()[static_cast<size_t>(cut)] / b;
        bool same = factor > 0;
        for (size_t j = 0; j < a.size(); ++j) same = same && std::abs(dense[j] - factor * a[j]) <= 1e-9;
        if (same) return true;
    }
    return false;
}

// Activity of every pool cut at x minus its right-hand side.
std::vector<double> poolViolations(const HgCutPool& pool, const std::vector<double>& x) {
    const HgDynamicRowMatrix& matrix = pool.getMatrix();
    std::vector<double> violations;
    for (int cut = 0; cut < matrix.getNumRows(); ++cut) {
        const int start = matrix.getRowStart(cut);
        const int end = matrix.getRowEnd(cut);
        if (start == end) continue;
        double sum = 0.0;
        for (int p = start; p < end; ++p)
            sum += matrix.getARvalue()[static_cast<size_t>(p)] *
                   x[static_cast<size_t>(matrix.getARindex()[static_cast<size_t>(p)])];
        violations.push_back(sum - pool.getRhs()[static_cast<size_t>(cut)]);
    }
    return violations;
}

TEST(modk_separator, cuts_hold_at_every_integer_point_and_cut_off_the_lp_point) {
    for (ModkModel& m : modkModels()) {
        SCOPED_TRACE(m.name);
        testing::MipFixture mip(allInteger(m.lp));
        HgLpRelaxation& relaxation = mip.data().lpRelaxation;
        relaxation.loadModel();
        ASSERT_EQ(relaxation.resolveLp(), HgLpRelaxation::Status::kOptimal);
        const std::vector<double> lpPoint = relaxation.getSolution().col_value;

        HgTransformedLp transLp(relaxation, mip.data().implications);
        HgLpAggregator aggregator(relaxation);
        HgModkSeparator separator(mip.mip());
        HgCutPool& pool = mip.data().cutPool;
        separator.run(relaxation, aggregator, transLp, pool);
        EXPECT_TRUE(aggregator.empty());
        EXPECT_EQ(separator.getNumCalls(), 1);
        EXPECT_EQ(separator.getNumCutsFound(), pool.getNumCuts());

        for (const std::vector<double>& x : testing::integerPoints(mip.lp))
            for (const double violation : poolViolations(pool, x)) EXPECT_LE(violation, 1e-9);
        const std::vector<double> atLp = poolViolations(pool, lpPoint);
        if (!m.cut.empty()) {
            EXPECT_TRUE(std::any_of(atLp.begin(), atLp.end(), [](double v) { return v > 1e-6; }));
            EXPECT_TRUE(poolHoldsCut(pool, m.cut, m.cutRhs));
        } else {
            EXPECT_TRUE(atLp.empty());
        }
    }
}

TEST(modk_separator, runs_last_in_the_separation_round_and_the_models_keep_their_optima) {
    for (ModkModel& m : modkModels()) {
        SCOPED_TRACE(m.name);
        testing::MipFixture mip(allInteger(m.lp));
        HgSeparation separation(mip.mip());
        ASSERT_FALSE(separation.getSeparators().empty());
        EXPECT_NE(dynamic_cast<const HgModkSeparator*>(separation.getSeparators().back().get()), nullptr);

        linh_solver solver({.mip = &mipSolverEntry()});
        solver.setOptionValue("output_flag", false);
        solver.setOptionValue("time_limit", 60.0);
        ASSERT_NE(solver.passModel(allInteger(m.lp)), HgStatus::kError);
        solver.run();
        EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kOptimal);
        double best = -kInf;
        for (const std::vector<double>& x : testing::integerPoints(mip.lp)) {
            double objective = 0.0;
            for (size_t j = 0; j < x.size(); ++j) objective -= mip.lp.col_cost_[j] * x[j];
            best = std::max(best, objective);
        }
        EXPECT_NEAR(-solver.getInfo().objective_function_value, best, 1e-9);
    }
}

}  // namespace
}  // namespace linh

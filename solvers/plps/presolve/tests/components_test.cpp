// Components of a presolved problem: detection and grouping, and the
// driver's component step solving every component but the largest one with
// an installed test solver, also with dual postsolve (the components' row
// duals and reduced costs carried back beside the reduced model's);
// reduced-solution validation of a right and a wrong solution.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "solvers/plps/presolve/component_solver.h"
#include "solvers/plps/presolve/postsolve.h"
#include "solvers/plps/presolve/presolve.h"
#include "solvers/plps/presolve/tests/plps_env.h"
#include "solvers/plps/presolve/validation.h"
#include "solvers/plps/problem/tests/tiny_models.h"

namespace plps::testing {
namespace {

// Three blocks: {x0, x1} in row 0, {x2, x3} in row 1, {x4, x5, x6} in rows
// 2 and 3; every column in [0, 10] with cost 1, every row of at least two
// entries, so that trivial presolve keeps them all.
TinyModel three_blocks() {
    return {{1, 1, 1, 1, 1, 1, 1},
            {0, 0, 0, 0, 0, 0, 0},
            {10, 10, 10, 10, 10, 10, 10},
            {},
            {{1, 1, 0, 0, 0, 0, 0}, {0, 0, 1, 2, 0, 0, 0}, {0, 0, 0, 0, 1, 1, 0}, {0, 0, 0, 0, 0, 1, 1}},
            {2, 4, 1, 1},
            {inf, inf, inf, inf}};
}

TEST(plps_components, groups_columns_and_rows_and_sorts_the_largest_last) {
    const Problem problem = build(three_blocks());
    Components components;
    ASSERT_EQ(components.detectComponents(problem), 3);
    // Numbered by their lowest column: {x0, x1} is 0, {x2, x3} is 1, {x4..x6} is 2.
    EXPECT_EQ(components.componentColCount(0), 2);
    EXPECT_EQ(components.componentColCount(1), 2);
    EXPECT_EQ(components.componentColCount(2), 3);
    EXPECT_EQ(components.componentRowCount(2), 2);
    EXPECT_EQ(components.componentCols(2)[0], 4);
    EXPECT_EQ(components.colPosition(5), 1);
    EXPECT_EQ(components.rowPosition(3), 1);
    const std::vector<ComponentInfo>& info = components.info();
    ASSERT_EQ(info.size(), 3u);
    EXPECT_EQ(info[0].component_id, 0) << "equal sizes are ordered by number";
    EXPECT_EQ(info[1].component_id, 1);
    EXPECT_EQ(info[2].component_id, 2);
    EXPECT_EQ(info[2].nonzeros, 4);
    EXPECT_EQ(info[2].continuous_cols, 3);
}

TEST(plps_components, one_component_fills_no_table_and_lone_columns_are_components) {
    Components one;
    EXPECT_EQ(one.detectComponents(build(three_row_lp())), 1);
    EXPECT_TRUE(one.info().empty());
    // Rows with fewer than two entries join nothing.
    Components lone;
    EXPECT_EQ(
        lone.detectComponents(build({{1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {}, {{1, 0, 0}, {0, 1, 0}}, {0, 0}, {1, 1}})), 3);
}

// Calls f on each column of a component.
template <typename F>
void for_each_component_col(const Components& components, int component, F f) {
    const int* cols = components.componentCols(component);
    for (int p = 0; p < components.componentColCount(component); ++p) f(cols[p]);
}

// Solves a component by putting every column at its lower bound plus one and
// notes which component it solved; components are solved in parallel tasks,
// so the notes are taken under a lock.
class TestSolver : public ComponentSolver {
public:
    TestSolver(std::vector<int>* solved, std::mutex* lock) : m_solved(solved), m_lock(lock) {}
    void setup(const Problem& problem, const std::vector<int>&, const std::vector<int>&, const Components&,
               const ComponentInfo& info) override {
        m_problem = &problem;
        m_id = info.component_id;
    }
    void setTimeLimit(double) override {}
    void solve() override {}
    int status() const override { return 1; }
    bool getPrimalSolution(const Components& components, int component, Solution& solution) const override {
        for_each_component_col(components, component, [&](int c) {
            solution.primal_values[at(c)] = m_problem->domains.lower_bounds[at(c)] + 1.0;
        });
        const std::lock_guard<std::mutex> guard(*m_lock);
        m_solved->push_back(m_id);
        return true;
    }

private:
    const Problem* m_problem = nullptr;
    int m_id = -1;
    std::vector<int>* m_solved;
    std::mutex* m_lock;
};

class TestMaker : public ComponentSolverMaker {
public:
    explicit TestMaker(std::vector<int>* solved) : m_solved(solved) {}
    std::unique_ptr<ComponentSolver> make() const override { return std::make_unique<TestSolver>(m_solved, &m_lock); }

private:
    std::vector<int>* m_solved;
    mutable std::mutex m_lock;
};

// Tightens one bound so that the presolve counts as a reduction.
class Tighten : public PresolveMethod {
public:
    Tighten() {
        setName("tighten");
        setTiming(ComplexityClass::fast);
    }
    PresolveStatus execute(const Problem& problem, const ProblemUpdate&, const Num&, Reductions& reductions,
                           const Timer&, int&) override {
        if (problem.domains.upper_bounds[6] <= 9.0) return PresolveStatus::unchanged;
        reductions.changeColUB(6, 9.0);
        return PresolveStatus::reduced;
    }
};

TEST(plps_components, the_driver_solves_all_but_the_largest_component_one_by_one) {
    plps_env env;
    env.set({{"plps.component_max_int", "0"}});
    Problem problem = build(three_blocks());
    std::vector<int> solved;
    Presolve presolve;
    presolve.addPresolveMethod(std::make_unique<Tighten>());
    presolve.setLpSolverMaker(std::make_unique<TestMaker>(&solved));
    const PresolveResult result = presolve.apply(problem, false);
    EXPECT_EQ(result.status, PresolveStatus::reduced);
    std::sort(solved.begin(), solved.end());
    EXPECT_EQ(solved, (std::vector<int>{0, 1})) << "the largest component (2) stays";
    EXPECT_TRUE(env.contains("found <3> disconnected components"));
    EXPECT_TRUE(env.contains("largest component has 3 cols (0 integral, 3 cont.) and <4> nonzeros"));
    EXPECT_TRUE(env.contains_part("solved <2> components: <4> cols fixed, <2> rows deleted"));
    EXPECT_EQ(problem.getNCols(), 3);
    EXPECT_EQ(problem.getNRows(), 2);
}

TEST(plps_components, without_a_solver_only_the_components_are_reported) {
    plps_env env;
    env.set({{"plps.component_max_int", "0"}});
    Problem problem = build(three_blocks());
    Presolve presolve;
    presolve.addPresolveMethod(std::make_unique<Tighten>());
    presolve.apply(problem, false);
    EXPECT_FALSE(env.contains("found <3> disconnected components")) << "an LP without an LP solver skips the step";
    EXPECT_EQ(problem.getNCols(), 7);
}

// min x0 + 2 x1 + 3 x2 + x3 + x4 + x5 + x6 in three blocks:
//   x0 + x1 >= 2 with x1 free and x0 in [0, 10]: x = (10, -8), dual 2, -6;
//   x2 + 2 x3 >= 4 on [0, 10]: x = (0, 2), dual 0.5, 2;
//   x4 + x5 >= 1, x5 + x6 >= 1 on [0, 10]: x = (0, 1, 0), duals 0.5, 1.
// The optimum is -3; the row duals (2, 0.5, 0.5, 0.5) prove it.
TinyModel three_blocks_with_duals() {
    return {{1, 2, 3, 1, 1, 1, 1},
            {0, -inf, 0, 0, 0, 0, 0},
            {10, inf, 10, 10, 10, 10, 10},
            {},
            {{1, 1, 0, 0, 0, 0, 0}, {0, 0, 1, 2, 0, 0, 0}, {0, 0, 0, 0, 1, 1, 0}, {0, 0, 0, 0, 0, 1, 1}},
            {2, 4, 1, 1},
            {inf, inf, inf, inf}};
}
const std::vector<double> kBlocksPoint = {10, -8, 0, 2, 0, 1, 0};
const std::vector<double> kBlocksRowDuals = {2, 0.5, 0.5, 0.5};
const std::vector<double> kBlocksReducedCosts = {-1, 0, 2.5, 0, 0.5, 0, 0.5};

// The Lagrangian bound of row duals y on a minimisation, -inf where a side
// or bound its sign selects is infinite.
double blocks_dual_bound(const Problem& problem, const std::vector<double>& y) {
    const ConstraintMatrix& m = problem.matrix;
    double bound = 0.0;
    for (int i = 0; i < problem.getNRows(); ++i) {
        const double v = y[at(i)];
        if (v == 0.0) continue;
        if (m.rowFlagList[at(i)].test(v > 0.0 ? RowFlag::kLhsInfinite : RowFlag::kRhsInfinite)) return -inf;
        bound += v * (v > 0.0 ? m.leftSides[at(i)] : m.rightSides[at(i)]);
    }
    for (int j = 0; j < problem.getNCols(); ++j) {
        const SparseVectorView column = m.getColumnCoefficients(j);
        double d = problem.objective[at(j)];
        for (int k = 0; k < column.length; ++k) d -= column.values[k] * y[at(column.indices[k])];
        if (d == 0.0) continue;
        if (problem.domains.flags[at(j)].test(d > 0.0 ? ColFlag::kLowerInfinite : ColFlag::kUpperInfinite)) return -inf;
        bound += d * (d > 0.0 ? problem.domains.lower_bounds[at(j)] : problem.domains.upper_bounds[at(j)]);
    }
    return bound;
}

// Solves a component of three_blocks_with_duals by its known optimum,
// with its row duals and reduced costs or (as a MIP's solve) without.
class KnownOptimumSolver : public ComponentSolver {
public:
    explicit KnownOptimumSolver(bool gives_duals) : m_gives_duals(gives_duals) {}
    void setup(const Problem&, const std::vector<int>& origRows, const std::vector<int>& origCols, const Components&,
               const ComponentInfo&) override {
        m_rows = origRows;
        m_cols = origCols;
    }
    void setTimeLimit(double) override {}
    void solve() override {}
    int status() const override { return 1; }
    bool getPrimalSolution(const Components& components, int component, Solution& solution) const override {
        for_each_component_col(components, component,
                               [&](int c) { solution.primal_values[at(c)] = kBlocksPoint[at(m_cols[at(c)])]; });
        return true;
    }
    bool getDualSolution(const Components& components, int component, Solution& solution) const override {
        if (!m_gives_duals) return false;
        for_each_component_col(components, component,
                               [&](int c) { solution.reduced_costs[at(c)] = kBlocksReducedCosts[at(m_cols[at(c)])]; });
        const int* rows = components.componentRows(component);
        for (int p = 0; p < components.componentRowCount(component); ++p)
            solution.row_duals[at(rows[p])] = kBlocksRowDuals[at(m_rows[at(rows[p])])];
        return true;
    }

private:
    bool m_gives_duals;
    std::vector<int> m_rows;
    std::vector<int> m_cols;
};

class KnownOptimumMaker : public ComponentSolverMaker {
public:
    explicit KnownOptimumMaker(bool gives_duals) : m_gives_duals(gives_duals) {}
    std::unique_ptr<ComponentSolver> make() const override {
        return std::make_unique<KnownOptimumSolver>(m_gives_duals);
    }

private:
    bool m_gives_duals;
};

// With dual postsolve, the components solved apart hand their row duals and
// reduced costs to the postsolve, which carries them back beside the
// reduced model's (solved here by its known optimum): the duals prove the
// optimum of the problem as read. A solver without duals leaves every
// component to the reduced model.
TEST(plps_components, with_dual_postsolve_the_components_duals_come_back_with_the_reduced_models) {
    struct solver_case {
        const char* name;
        bool gives_duals;
        int reduced_cols;
    };
    const solver_case cases[] = {{"solver with duals", true, 3}, {"solver without duals", false, 7}};
    for (const solver_case& c : cases) {
        SCOPED_TRACE(c.name);
        plps_env env;
        env.set({{"plps.component_max_int", "0"}});
        Problem problem = build(three_blocks_with_duals());
        Presolve presolve;
        presolve.addPresolveMethod(std::make_unique<Tighten>());
        presolve.setLpSolverMaker(std::make_unique<KnownOptimumMaker>(c.gives_duals));
        const PresolveResult result = presolve.apply(problem, true);
        ASSERT_EQ(result.status, PresolveStatus::reduced);
        ASSERT_EQ(result.postsolve.postsolve_type, PostsolveType::dual) << "components keep dual postsolve on";
        ASSERT_EQ(problem.getNCols(), c.reduced_cols);
        EXPECT_EQ(env.contains_part("solved <2> components"), c.gives_duals);

        // The reduced model's optimum, by the problem's indices as read.
        const std::vector<int>& cols = result.postsolve.original_col_mapping;
        const std::vector<int>& rows = result.postsolve.original_row_mapping;
        Solution reduced;
        reduced.type = PostsolveType::dual;
        for (int j = 0; j < problem.getNCols(); ++j) {
            reduced.primal_values.push_back(kBlocksPoint[at(cols[at(j)])]);
            reduced.reduced_costs.push_back(kBlocksReducedCosts[at(cols[at(j)])]);
        }
        for (int i = 0; i < problem.getNRows(); ++i) reduced.row_duals.push_back(kBlocksRowDuals[at(rows[at(i)])]);
        Solution original;
        EXPECT_EQ(Postsolve(result.postsolve.tolerances).undo(reduced, original, result.postsolve), 0);
        EXPECT_EQ(original.primal_values, kBlocksPoint) << "the free column's value comes back too";
        EXPECT_EQ(original.row_duals, kBlocksRowDuals);
        EXPECT_EQ(original.reduced_costs, kBlocksReducedCosts);
        EXPECT_EQ(blocks_dual_bound(result.postsolve.original_problem, original.row_duals), -3.0);
    }
}

TEST(plps_validation, accepts_a_solution_that_survives_and_names_what_a_wrong_one_breaks) {
    plps_env env;
    const Problem problem = build(three_row_lp());
    const PostsolveStorage storage(problem, Num{});
    Solution right({1.0, 1.0});  // x0 + x1 = 2 >= 1, x0 - x1 = 0 <= 1, 2 x0 + x1 = 3
    EXPECT_TRUE(Validation::check_if_solution_is_contained_in_problem(problem, storage, right));
    EXPECT_TRUE(Validation::can_reduced_solution_be_recalculated(problem, storage, right));

    Solution wrong({5.0, 0.0});
    EXPECT_FALSE(Validation::check_if_solution_is_contained_in_problem(problem, storage, wrong));
    EXPECT_TRUE(env.contains("ub <4.000000> of var <x0> violates bounds for value <5.000000>"));
    EXPECT_TRUE(env.contains("equality in row <r2> is violated: 10.000000 != 3.000000"));
    EXPECT_FALSE(env.contains_part("LE inequality in row <r2>")) << "an equation gives only its own message";
    EXPECT_TRUE(env.contains("LE inequality in row <r1> is violated: 5.000000 !<= 1.000000"));
    EXPECT_TRUE(env.contains("Strong dual reduction might have cut off the given optimal solution."));
}

}  // namespace
}  // namespace plps::testing

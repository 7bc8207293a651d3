// The presolve rules that work on the MIP solver's data: dominated column
// pairs, enumeration of short binary rows, probing and lifting. Each rule runs
// alone on a presolve store loaded from a tiny MIP; the reduced model is
// compacted, solved by listing its integer points and the best point carried
// back through the postsolve stack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "solvers/linh/lp/HgCallback.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/mip/clique/HgCliqueTable.h"
#include "solvers/linh/mip/implications/HgImplications.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/tests/mip_fixture.h"
#include "solvers/linh/mip/tests/mip_presolve_fixture.h"
#include "solvers/linh/presolve/HgPresolve.h"
#include "solvers/linh/util/tests/log_fixture.h"

namespace linh {
namespace {

using presolve::HgPresolve;
using testing::bestPoint;
using testing::feasibleIn;
using testing::integerPoints;
using testing::MipPresolve;
using testing::objectiveOf;
using testing::TinyMip;
using testing::tinyMip;
using Result = HgPresolve::Result;
using CliqueVar = HgCliqueTable::CliqueVar;

using testing::kCont;
using testing::kInf;
using testing::kInt;

// ---- dominated column pairs ----

struct DominatedCase {
    const char* name;
    HgVarType type0;
    HgVarType type1;
    double cost0;
    double cost1;
    double rowLower;
    double rowUpper;
    // Expected: the pass's log line (none when null), the column fixed as
    // dominated (-1: none) and, when nothing is removed, the lower bounds.
    const char* logLine;
    int fixedCol;
    std::vector<double> lowers;
};

class dominated_column_pairs : public ::testing::TestWithParam<DominatedCase> {};

TEST_P(dominated_column_pairs, fix_the_dominated_column_or_tighten_by_prediction) {
    const DominatedCase& c = GetParam();
    testing::linh_log_root root;
    TinyMip m;
    m.cost = {c.cost0, c.cost1};
    m.lower = {0.0, 0.0};
    m.upper = {kInf, kInf};
    m.type = {c.type0, c.type1};
    m.rows = {{1.0, 1.0}};
    m.rowLower = {c.rowLower};
    m.rowUpper = {c.rowUpper};
    MipPresolve p(m, [](HgOptions& options) {
        options.output_flag = true;
        options.log_to_console = true;
        options.log_dev_level = 1;
    });
    ASSERT_TRUE(p.loaded);
    ASSERT_EQ(p.rules().dominatedColumns(p.store, p.stack()), Result::kOk);
    const std::vector<std::string> lines = root.log().lines_with("dominated columns");
    if (c.logLine == nullptr) {
        EXPECT_TRUE(lines.empty());
    } else {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.logLine), std::string::npos) << lines[0];
    }
    const HgLp& reduced = p.reduce();
    const std::vector<int> survivors = p.survivors();
    if (c.fixedCol != -1) {
        EXPECT_EQ(std::count(survivors.begin(), survivors.end(), c.fixedCol), 0);
        // Any point of the reduced model carries back with the column at 0.
        std::vector<double> x(static_cast<std::size_t>(reduced.num_col_));
        for (int j = 0; j < reduced.num_col_; ++j)
            x[static_cast<std::size_t>(j)] = reduced.col_lower_[static_cast<std::size_t>(j)];
        EXPECT_EQ(p.postsolve(x)[static_cast<std::size_t>(c.fixedCol)], 0.0);
    } else {
        EXPECT_EQ(survivors, (std::vector<int>{0, 1}));
        EXPECT_EQ(reduced.col_lower_, c.lowers);
    }
}

INSTANTIATE_TEST_SUITE_P(
    cases, dominated_column_pairs,
    ::testing::Values(
        // x0 moving up can take x1's place without limit: x1 goes to 0.
        DominatedCase{"cheaper_first",
                      kCont,
                      kCont,
                      1.0,
                      2.0,
                      -kInf,
                      10.0,
                      "Fixed 1 dominated columns and strengthened 0 bounds",
                      1,
                      {}},
        DominatedCase{"cheaper_second",
                      kCont,
                      kCont,
                      2.0,
                      1.0,
                      -kInf,
                      10.0,
                      "Fixed 1 dominated columns and strengthened 0 bounds",
                      0,
                      {}},
        // x1 at 0 forces x0 >= 2: nothing is fixed, x0's lower bound rises.
        DominatedCase{"integer_prediction",
                      kInt,
                      kInt,
                      1.0,
                      2.0,
                      2.0,
                      kInf,
                      "Fixed 0 dominated columns and strengthened 1 bounds",
                      -1,
                      {2.0, 0.0}},
        DominatedCase{"continuous_no_prediction", kCont, kCont, 1.0, 2.0, 2.0, kInf, nullptr, -1, {0.0, 0.0}},
        // An integer column never dominates a continuous one.
        DominatedCase{"integer_over_continuous", kInt, kCont, 1.0, 2.0, -kInf, 10.0, nullptr, -1, {0.0, 0.0}}),
    [](const ::testing::TestParamInfo<DominatedCase>& param) { return std::string(param.param.name); });

TEST(dominated_column_pairs_rows, rows_changed_by_earlier_fixings_are_read_as_they_now_are) {
    // Columns in [0, inf) scan their shortest rows in turn; the fixings of
    // one column's scan shrink or rewrite rows that later columns read
    // again. The fixings and the reduced model are those a fresh read of
    // every row gives.
    const struct {
        const char* name;
        TinyMip model;
        const char* logLine;
        std::vector<int> survivors;
        // The reduced model's point at its lower bounds, carried back.
        std::vector<double> point;
    } cases[] = {
        // x0 fixes x1, x2 and x4 out of the row, then x3, reading what is
        // left of it, fixes x0.
        {"entries fixed out of a long row",
         {{1, 2, 2, 0.5, 3},
          {0, 0, 0, 0, 0},
          {kInf, kInf, kInf, kInf, kInf},
          {kCont, kCont, kCont, kCont, kCont},
          {{1, 1, 1, 1, 1}},
          {-kInf},
          {10}},
         "Fixed 4 dominated columns and strengthened 0 bounds",
         {},
         {0, 0, 0, 0, 0}},
        // Column 0 reads row 2 first; column 1 fixes column 2, which leaves
        // row 1 an equation of two entries: column 4 is substituted and
        // row 2, read again by column 5, holds column 1 in its place.
        {"an equation of two entries substitutes into a row read before",
         {{5, 1, 2, 0.5, 3, 4},
          {0, 0, 0, 0, 0, 0},
          {kInf, kInf, kInf, kInf, kInf, kInf},
          {kCont, kCont, kCont, kCont, kCont, kCont},
          {{0, 1, 1, 1, 0, 0}, {0, 1, 1, 0, 2, 0}, {1, 0, 0, 0, 1, 1}},
          {-kInf, 4, 1},
          {10, 4, kInf}},
         "Fixed 1 dominated columns and strengthened 0 bounds",
         {0, 1, 3, 5},
         {0, 0, 0, 0, 2, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::linh_log_root root;
        MipPresolve p(c.model, [](HgOptions& options) {
            options.output_flag = true;
            options.log_to_console = true;
            options.log_dev_level = 1;
        });
        ASSERT_TRUE(p.loaded);
        // The rules a presolve run permits (the store is loaded outside one).
        p.store.getAnalysis().allow.fill(true);
        ASSERT_EQ(p.rules().dominatedColumns(p.store, p.stack()), Result::kOk);
        const std::vector<std::string> lines = root.log().lines_with("dominated columns");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.logLine), std::string::npos) << lines[0];
        const HgLp& reduced = p.reduce();
        EXPECT_EQ(p.survivors(), c.survivors);
        const std::vector<double> x = p.postsolve(reduced.col_lower_);
        EXPECT_EQ(x, c.point);
        EXPECT_TRUE(feasibleIn(tinyMip(c.model), x));
    }
}

// ---- enumeration of short binary rows ----

TinyMip binaryModel(std::vector<std::vector<double>> rows, std::vector<double> lower, std::vector<double> upper) {
    TinyMip m;
    const std::size_t n = rows.front().size();
    m.cost.assign(n, 0.0);
    m.lower.assign(n, 0.0);
    m.upper.assign(n, 1.0);
    m.type.assign(n, kInt);
    m.rows = std::move(rows);
    m.rowLower = std::move(lower);
    m.rowUpper = std::move(upper);
    return m;
}

// The stored clique holding all the literals, or -1.
int cliqueOf(const HgCliqueTable& table, const std::vector<CliqueVar>& literals) {
    const std::vector<HgCliqueTable::Clique>& cliques = table.getCliques();
    const std::vector<CliqueVar>& entries = table.getEntries();
    for (int id = 0; id < static_cast<int>(cliques.size()); ++id) {
        const HgCliqueTable::Clique& c = cliques[static_cast<std::size_t>(id)];
        if (c.start == -1) continue;
        const bool all = std::all_of(literals.begin(), literals.end(), [&](CliqueVar v) {
            return std::find(entries.begin() + c.start, entries.begin() + c.end, v) != entries.begin() + c.end;
        });
        if (all) return id;
    }
    return -1;
}

struct EnumerationCliqueCase {
    const char* name;
    TinyMip model;
    std::vector<CliqueVar> clique;  // empty: none expected
    bool equation;
};

class enumeration_presolve : public ::testing::TestWithParam<EnumerationCliqueCase> {};

TEST_P(enumeration_presolve, learns_the_clique_every_feasible_assignment_obeys) {
    const EnumerationCliqueCase& c = GetParam();
    MipPresolve p(c.model);
    ASSERT_TRUE(p.loaded);
    // Cliques taken from the rows themselves would hide what enumeration learns.
    p.data().cliquesExtracted = true;
    ASSERT_EQ(p.rules().enumerateSolutions(p.store, p.stack()), Result::kOk);
    const int id =
        cliqueOf(p.cliques(), c.clique.empty() ? std::vector<CliqueVar>{CliqueVar(0, 1), CliqueVar(1, 1)} : c.clique);
    if (c.clique.empty()) {
        EXPECT_EQ(id, -1);
        EXPECT_EQ(cliqueOf(p.cliques(), {CliqueVar(0, 0), CliqueVar(1, 0)}), -1);
    } else {
        ASSERT_NE(id, -1);
        EXPECT_EQ(p.cliques().getCliques()[static_cast<std::size_t>(id)].isEquality, c.equation);
    }
}

std::vector<double> ones(std::size_t n) { return std::vector<double>(n, 1.0); }

INSTANTIATE_TEST_SUITE_P(
    cases, enumeration_presolve,
    ::testing::Values(EnumerationCliqueCase{"at_most_one",
                                            binaryModel({{1, 1, 1}}, {-kInf}, {1}),
                                            {CliqueVar(0, 1), CliqueVar(1, 1), CliqueVar(2, 1)},
                                            false},
                      EnumerationCliqueCase{"at_most_one_zero",
                                            binaryModel({{1, 1, 1}}, {2}, {kInf}),
                                            {CliqueVar(0, 0), CliqueVar(1, 0), CliqueVar(2, 0)},
                                            false},
                      EnumerationCliqueCase{"eight_columns",
                                            binaryModel({ones(8)}, {-kInf}, {1}),
                                            {CliqueVar(0, 1), CliqueVar(3, 1), CliqueVar(7, 1)},
                                            false},
                      // 00 and 11: no clique among the columns.
                      EnumerationCliqueCase{"equal_pair_no_clique", binaryModel({{1, -1}}, {0}, {0}), {}, false}),
    [](const ::testing::TestParamInfo<EnumerationCliqueCase>& param) { return std::string(param.param.name); });

TEST(enumeration_presolve_rows, equal_and_complementary_pairs_are_learnt) {
    // x0 - x1 = 0 admits 00 and 11; x2 + x3 = 1 admits 10 and 01.
    MipPresolve p(binaryModel({{1, -1, 0, 0}, {0, 0, 1, 1}}, {0, 1}, {0, 1}));
    ASSERT_TRUE(p.loaded);
    p.data().cliquesExtracted = true;
    ASSERT_EQ(p.rules().enumerateSolutions(p.store, p.stack()), Result::kOk);
    // x0 = x1 as the equation clique (1 - x0) + x1 = 1.
    const int id = cliqueOf(p.cliques(), {CliqueVar(0, 0), CliqueVar(1, 1)});
    ASSERT_NE(id, -1);
    EXPECT_TRUE(p.cliques().getCliques()[static_cast<std::size_t>(id)].isEquality);
    // x2 + x3 = 1 twice over (clique and complementarity): x3 is replaced by
    // 1 - x2 and carried back so.
    const HgLp& reduced = p.reduce();
    const std::vector<int> survivors = p.survivors();
    EXPECT_EQ(std::count(survivors.begin(), survivors.end(), 3), 0);
    for (const std::vector<double>& x : integerPoints(reduced)) {
        const std::vector<double> original = p.postsolve(x);
        EXPECT_EQ(original[3], 1.0 - original[2]);
    }
}

// sum x >= 1 over k binaries leaves the assignments with at least one 1,
// under which y >= sum x gives y >= 1 (y's range is short enough for the
// domain to take the bound). Nine binaries are too many to enumerate.
class enumeration_presolve_bounds : public ::testing::TestWithParam<int> {};

TEST_P(enumeration_presolve_bounds, a_bound_every_assignment_implies_is_kept_for_rows_of_at_most_eight) {
    const int k = GetParam();
    TinyMip m;
    const auto n = static_cast<std::size_t>(k) + 1;
    m.cost.assign(n, 0.0);
    m.cost[n - 1] = 1.0;
    m.lower.assign(n, 0.0);
    m.upper.assign(n, 1.0);
    m.upper[n - 1] = 2.0;
    m.type.assign(n, kInt);
    m.type[n - 1] = kCont;
    std::vector<double> cover(n, 1.0);
    cover[n - 1] = 0.0;
    std::vector<double> link(n, -1.0);
    link[n - 1] = 1.0;
    m.rows = {cover, link};
    m.rowLower = {1, 0};
    m.rowUpper = {kInf, kInf};
    MipPresolve p(m);
    ASSERT_TRUE(p.loaded);
    ASSERT_EQ(p.rules().enumerateSolutions(p.store, p.stack()), Result::kOk);
    const HgLp& reduced = p.reduce();
    ASSERT_EQ(reduced.num_col_, static_cast<int>(n));
    EXPECT_EQ(reduced.col_lower_[n - 1], k <= 8 ? 1.0 : 0.0);
}

INSTANTIATE_TEST_SUITE_P(sizes, enumeration_presolve_bounds, ::testing::Values(2, 8, 9));

TEST(enumeration_presolve_rows, a_row_without_feasible_assignment_proves_infeasibility) {
    // x0 + x1 = 1 allows 10 and 01, both of which break x0 - x1 = 0.
    MipPresolve p(binaryModel({{1, 1}, {1, -1}}, {1, 0}, {1, 0}));
    ASSERT_TRUE(p.loaded);
    p.data().cliquesExtracted = true;
    EXPECT_EQ(p.rules().enumerateSolutions(p.store, p.stack()), Result::kPrimalInfeasible);
}

// ---- validity by enumeration ----

// A random integer model, mostly binary, with short rows. The last
// numContinuous columns are continuous with coefficients -1 and 1: one such
// column takes an optimal value at an integer, so listing integer points
// still finds the optimum.
TinyMip randomModel(unsigned seed, int numContinuous = 0) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> coef(-3, 4);
    std::uniform_int_distribution<int> pick(0, 9);
    TinyMip m;
    const int numCol = 7;
    const int numRow = 5;
    for (int j = 0; j < numCol; ++j) {
        m.cost.push_back(static_cast<double>(coef(rng)));
        m.lower.push_back(0.0);
        m.upper.push_back(pick(rng) < 7 ? 1.0 : 3.0);
        m.type.push_back(j < numCol - numContinuous ? kInt : kCont);
    }
    for (int i = 0; i < numRow; ++i) {
        std::vector<double> row(static_cast<std::size_t>(numCol), 0.0);
        double minActivity = 0.0;
        double maxActivity = 0.0;
        for (std::size_t j = 0; j < row.size(); ++j) {
            if (pick(rng) < 5) continue;
            row[j] = static_cast<double>(coef(rng));
            if (m.type[j] == kCont && row[j] != 0.0) row[j] = row[j] > 0.0 ? 1.0 : -1.0;
            minActivity += std::min(0.0, row[j] * m.upper[j]);
            maxActivity += std::max(0.0, row[j] * m.upper[j]);
        }
        m.rows.push_back(row);
        const double middle = std::floor(minActivity + 0.5 * (maxActivity - minActivity));
        switch (i % 3) {
            case 0:
                m.rowLower.push_back(-kInf);
                m.rowUpper.push_back(middle);
                break;
            case 1:
                m.rowLower.push_back(middle);
                m.rowUpper.push_back(kInf);
                break;
            default:
                m.rowLower.push_back(middle);
                m.rowUpper.push_back(middle + 1.0);
                break;
        }
    }
    return m;
}

struct RuleCase {
    const char* name;
    std::function<Result(HgPresolve&, presolve::HgPostsolveStack&)> run;
    // Primal rules keep every feasible point, dual ones an optimal point.
    bool primal;
    // "mip_lifting_for_probing"; lifting needs continuous columns.
    int lifting = -1;
    int numContinuous = 0;
};

// A figure of lifting's log lines ("and modified " rows, "added " new
// entries), summed over the lines.
int liftingFigure(testing::linh_log_root& root, const std::string& label) {
    int total = 0;
    for (const std::string& line : root.log().lines_with("Lifting for probing")) {
        const std::size_t at = line.find(label);
        if (at != std::string::npos) total += std::stoi(line.substr(at + label.size()));
    }
    return total;
}

class mip_presolve_rule_validity : public ::testing::TestWithParam<RuleCase> {};

TEST_P(mip_presolve_rule_validity, the_reduced_model_keeps_the_optimum_and_its_points_carry_back) {
    const RuleCase& rule = GetParam();
    int numReduced = 0;
    testing::linh_log_root root;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const TinyMip m = randomModel(seed, rule.numContinuous);
        const HgLp original = tinyMip(m);
        const std::vector<std::vector<double>> points = integerPoints(original);
        MipPresolve p(m, [&](HgOptions& options) {
            options.mip_lifting_for_probing = rule.lifting;
            if (rule.lifting == -1) return;
            // The dev log tells what lifting changed.
            options.output_flag = true;
            options.log_to_console = true;
            options.log_dev_level = 1;
        });
        ASSERT_TRUE(p.loaded);
        const Result result = rule.run(p.store, p.stack());
        if (result == Result::kPrimalInfeasible) {
            EXPECT_TRUE(points.empty());
            continue;
        }
        ASSERT_EQ(result, Result::kOk);
        // The MIP's structures speak of the original columns unless presolve
        // compacted the model.
        bool sameColumns = p.data().presolvedModel.num_col_ == original.num_col_;
        for (int j = 0; sameColumns && j < original.num_col_; ++j) sameColumns = p.stack().originalCol(j) == j;
        // No implication or variable bound of the store cuts off a feasible point.
        const HgImplications& implications = p.data().implications;
        for (const std::vector<double>& x : sameColumns ? points : std::vector<std::vector<double>>{}) {
            for (int col = 0; col < original.num_col_; ++col) {
                for (int val = 0; val <= 1; ++val) {
                    if (!implications.implicationsCached(col, val == 1) || x[static_cast<std::size_t>(col)] != val)
                        continue;
                    for (const HgDomainChange& change :
                         implications.implications[static_cast<std::size_t>(2 * col + val)].implics) {
                        const double value = x[static_cast<std::size_t>(change.column)];
                        if (change.boundType == HgBoundType::kLower) {
                            EXPECT_GE(value, change.boundValue - 1e-9);
                        } else {
                            EXPECT_LE(value, change.boundValue + 1e-9);
                        }
                    }
                }
                const double xc = x[static_cast<std::size_t>(col)];
                // A bound with an infinite coefficient says nothing.
                implications.getVUBs(col).for_each([&](int binCol, const HgImplications::VarBound& vub) {
                    if (std::isfinite(vub.coef)) {
                        EXPECT_LE(xc, vub.coef * x[static_cast<std::size_t>(binCol)] + vub.constant + 1e-9);
                    }
                });
                implications.getVLBs(col).for_each([&](int binCol, const HgImplications::VarBound& vlb) {
                    if (std::isfinite(vlb.coef)) {
                        EXPECT_GE(xc, vlb.coef * x[static_cast<std::size_t>(binCol)] + vlb.constant - 1e-9);
                    }
                });
            }
        }
        // No clique of the table cuts off a feasible point.
        const std::vector<HgCliqueTable::Clique>& cliques = p.cliques().getCliques();
        const std::vector<CliqueVar>& entries = p.cliques().getEntries();
        for (const HgCliqueTable::Clique& c : cliques) {
            if (c.start == -1 || !sameColumns) continue;
            for (const std::vector<double>& x : points) {
                double sum = 0.0;
                for (int k = c.start; k < c.end; ++k) {
                    const CliqueVar v = entries[static_cast<std::size_t>(k)];
                    const double value = x[static_cast<std::size_t>(v.col)];
                    sum += v.val ? value : 1.0 - value;
                }
                EXPECT_LE(sum, 1.0);
                if (c.isEquality) {
                    EXPECT_EQ(sum, 1.0);
                }
            }
        }
        const HgLp& reduced = p.reduce();
        const std::vector<int> survivors = p.survivors();
        if (reduced.num_col_ < original.num_col_ || p.stack().numReductions() > 0) ++numReduced;
        // A stored coefficient is never 0: rules take every entry as one
        // (a forcing row fixes each of its columns by the coefficient's sign).
        for (const double value : reduced.a_matrix_.value_) EXPECT_NE(value, 0.0);
        const std::vector<std::vector<double>> reducedPoints = integerPoints(reduced);
        if (points.empty()) continue;
        ASSERT_FALSE(reducedPoints.empty());
        const std::vector<double> best = p.postsolve(bestPoint(reduced, reducedPoints));
        ASSERT_TRUE(feasibleIn(original, best));
        EXPECT_NEAR(objectiveOf(original, best), objectiveOf(original, bestPoint(original, points)), 1e-9);
        if (!rule.primal) continue;
        // Every feasible point, restricted to the kept columns, stays feasible.
        for (const std::vector<double>& x : points) {
            std::vector<double> restricted;
            for (int col : survivors) restricted.push_back(x[static_cast<std::size_t>(col)]);
            EXPECT_TRUE(feasibleIn(reduced, restricted));
        }
    }
    // The models are built so that the rule has work on some of them.
    if (!rule.primal) {
        EXPECT_GT(numReduced, 0);
    }
    if (rule.lifting != -1) {
        EXPECT_GT(liftingFigure(root, "and modified "), 0);
    }
    if (rule.lifting > 0) {
        EXPECT_GT(liftingFigure(root, "added "), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    rules, mip_presolve_rule_validity,
    ::testing::Values(
        RuleCase{"dominated_column_pairs",
                 [](HgPresolve& s, presolve::HgPostsolveStack& st) { return s.getMipRules()->dominatedColumns(s, st); },
                 false},
        RuleCase{
            "enumeration",
            [](HgPresolve& s, presolve::HgPostsolveStack& st) { return s.getMipRules()->enumerateSolutions(s, st); },
            true},
        RuleCase{"probing",
                 [](HgPresolve& s, presolve::HgPostsolveStack& st) { return s.getMipRules()->runProbing(s, st); },
                 true},
        // Probing with lifting: every lifted row holds at every feasible
        // point; a positive value also lets lifting add entries to rows.
        RuleCase{"probing_lifting_existing_entries",
                 [](HgPresolve& s, presolve::HgPostsolveStack& st) { return s.getMipRules()->runProbing(s, st); }, true,
                 0, 1},
        RuleCase{"probing_lifting_new_entries",
                 [](HgPresolve& s, presolve::HgPostsolveStack& st) { return s.getMipRules()->runProbing(s, st); }, true,
                 1, 1},
        RuleCase{"probing_lifting_largest_value",
                 [](HgPresolve& s, presolve::HgPostsolveStack& st) { return s.getMipRules()->runProbing(s, st); }, true,
                 std::numeric_limits<int>::max(), 1},
        // The presolve loop with every rule, the MIP rules among them.
        RuleCase{"whole_presolve", [](HgPresolve& s, presolve::HgPostsolveStack& st) { return s.presolve(st); },
                 false}),
    [](const ::testing::TestParamInfo<RuleCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace linh

namespace linh {
namespace {

// ---- probing and lifting ----

// The presolve store of a MIP with the dev log captured.
struct LoggedMip {
    explicit LoggedMip(const TinyMip& m, const std::function<void(HgOptions&)>& configure = {})
        : p(m, [&](HgOptions& options) {
              options.output_flag = true;
              options.log_to_console = true;
              options.log_dev_level = 1;
              if (configure) configure(options);
          }) {}
    testing::linh_log_root root;
    MipPresolve p;
};

// y + x1 <= 2.5 has 1.5 to spare once x0 = 1 forces y to 0 through
// y + 2 x0 <= 2 (x0 has no entry in it), and 0.5 once x1 = 0. y + 2 x0 <= 2
// looks redundant under both probes of x0, but under x0 = 1 only through the
// bound y <= 0 it gives itself: it stays. z, in no row, makes the model mixed.
TinyMip liftingModel() {
    TinyMip m;
    m.cost = {-1.0, -1.0, -1.0, 0.0};
    m.lower = {0.0, 0.0, 0.0, 0.0};
    m.upper = {1.0, 1.0, 3.0, 1.0};
    m.type = {kInt, kInt, kInt, kCont};
    m.rows = {{0, 1, 1, 0}, {2, 0, 1, 0}};
    m.rowLower = {-kInf, -kInf};
    m.rowUpper = {2.5, 2.0};
    return m;
}

struct LiftingCase {
    const char* name;
    int liftingOption;
    const char* logLine;  // null: lifting does not run
    int numRow;
    // The first row afterwards: the coefficients of x0, x1, y, z and the upper side.
    std::vector<double> lifted;
};

class probing_lifting : public ::testing::TestWithParam<LiftingCase> {};

TEST_P(probing_lifting, removes_rows_redundant_either_way_and_lifts_the_slack_a_probe_leaves) {
    const LiftingCase& c = GetParam();
    LoggedMip run(liftingModel(), [&](HgOptions& options) { options.mip_lifting_for_probing = c.liftingOption; });
    ASSERT_TRUE(run.p.loaded);
    ASSERT_EQ(run.p.rules().runProbing(run.p.store, run.p.stack()), Result::kOk);
    const std::vector<std::string> lines = run.root.log().lines_with("Lifting for probing");
    if (c.logLine == nullptr) {
        EXPECT_TRUE(lines.empty());
    } else {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(c.logLine), std::string::npos) << lines[0];
    }
    const HgLp& reduced = run.p.reduce();
    ASSERT_EQ(reduced.num_row_, c.numRow);
    ASSERT_EQ(reduced.num_col_, 4);
    // The reduced model has exactly the original's points.
    const HgLp original = tinyMip(liftingModel());
    const std::vector<int> survivors = run.p.survivors();
    for (const std::vector<double>& x : integerPoints(reduced)) EXPECT_TRUE(feasibleIn(original, run.p.postsolve(x)));
    for (const std::vector<double>& x : integerPoints(original)) {
        std::vector<double> restricted;
        for (int col : survivors) restricted.push_back(x[static_cast<std::size_t>(col)]);
        EXPECT_TRUE(feasibleIn(reduced, restricted));
    }
    std::vector<double> row(5, 0.0);
    for (int j = 0; j < 4; ++j)
        for (int k = reduced.a_matrix_.start_[static_cast<std::size_t>(j)];
             k < reduced.a_matrix_.start_[static_cast<std::size_t>(j) + 1]; ++k)
            if (reduced.a_matrix_.index_[static_cast<std::size_t>(k)] == 0)
                row[static_cast<std::size_t>(j)] = reduced.a_matrix_.value_[static_cast<std::size_t>(k)];
    row[4] = reduced.row_upper_[0];
    EXPECT_EQ(row, c.lifted);
}

INSTANTIATE_TEST_SUITE_P(
    options, probing_lifting,
    ::testing::Values(LiftingCase{"new_entries",
                                  1,
                                  "removed 0 and modified 2 row(s), added 1 new and modified 1 existing",
                                  2,
                                  {1.5, 1.0, 1.0, 0.0, 2.5}},
                      LiftingCase{"existing_entries_only",
                                  0,
                                  "removed 0 and modified 2 row(s), added 0 new and modified 2 existing",
                                  2,
                                  {0.0, 0.5, 1.0, 0.0, 2.0}},
                      LiftingCase{"off", -1, nullptr, 2, {0.0, 1.0, 1.0, 0.0, 2.5}}),
    [](const ::testing::TestParamInfo<LiftingCase>& param) { return std::string(param.param.name); });

TEST(probing_pass, a_model_without_binaries_is_not_probed) {
    TinyMip m;
    m.cost = {1.0, 1.0};
    m.lower = {0.0, 0.0};
    m.upper = {3.0, 3.0};
    m.type = {kInt, kInt};
    m.rows = {{1, 1}};
    m.rowLower = {2};
    m.rowUpper = {kInf};
    LoggedMip run(m);
    ASSERT_TRUE(run.p.loaded);
    EXPECT_EQ(run.p.rules().runProbing(run.p.store, run.p.stack()), Result::kOk);
    EXPECT_TRUE(run.root.log().lines_with("probing evaluations").empty());

    LoggedMip binary(liftingModel());
    ASSERT_TRUE(binary.p.loaded);
    EXPECT_EQ(binary.p.rules().runProbing(binary.p.store, binary.p.stack()), Result::kOk);
    EXPECT_EQ(binary.root.log().lines_with("probing evaluations").size(), 1u);
}

TEST(probing_pass, stops_at_the_time_limit) {
    MipPresolve p(liftingModel(), [](HgOptions& options) { options.time_limit = 0.0; });
    ASSERT_TRUE(p.loaded);
    EXPECT_EQ(p.rules().runProbing(p.store, p.stack()), Result::kStopped);
}

TEST(probing_pass, ends_once_probes_since_the_last_deletion_derived_more_changes_than_the_nonzeros) {
    // The bound is the model's nonzeros, at least 200,000, and the pass ends
    // only past it.
    const struct {
        std::int64_t changes;
        std::int64_t liveNonzeros;
        bool ends;
    } cases[] = {
        {200000, 0, false},      {200001, 0, true},      {200000, 199999, false}, {200001, 200000, true},
        {300000, 300000, false}, {300001, 300000, true}, {250000, 300000, false}, {0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.changes << " changes, " << c.liveNonzeros << " nonzeros");
        EXPECT_EQ(presolve::probingPassIdle(c.changes, c.liveNonzeros), c.ends);
    }
}

}  // namespace
}  // namespace linh

namespace linh {
namespace {

// ---- the rule switches ----

struct RuleSwitchCase {
    const char* name;
    int ruleOff;
    bool probing;
    bool enumeration;
};

class mip_presolve_rule_switches : public ::testing::TestWithParam<RuleSwitchCase> {};

// A random model on which both rules find work in a full presolve.
TEST_P(mip_presolve_rule_switches, probing_is_rule_15_and_enumeration_rule_16) {
    const RuleSwitchCase& c = GetParam();
    testing::linh_log_root root;
    testing::MipFixture fixture(tinyMip(randomModel(1)), [&](HgOptions& options) {
        options.output_flag = true;
        options.log_to_console = true;
        options.log_dev_level = 1;
        options.presolve = "true";
        options.presolve_rule_off = c.ruleOff;
    });
    EXPECT_EQ(!root.log().lines_with("probing evaluations").empty(), c.probing);
    EXPECT_EQ(!root.log().lines_with("Enumeration presolve fixed").empty(), c.enumeration);
}

INSTANTIATE_TEST_SUITE_P(bits, mip_presolve_rule_switches,
                         ::testing::Values(RuleSwitchCase{"all_on", 0, true, true},
                                           RuleSwitchCase{"probing_off", 32768, false, true},
                                           RuleSwitchCase{"enumeration_off", 65536, true, false},
                                           RuleSwitchCase{"both_off", 98304, false, false}),
                         [](const ::testing::TestParamInfo<RuleSwitchCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace linh

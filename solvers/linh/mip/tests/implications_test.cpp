// The implication store on real solver data: probing of binary columns (lists, cliques, substitutions, global
// tightenings), the application of implication lists, variable bounds (rounding, replacement, choice at a point,
// cleanup) and implied-bound cuts; and, on tiny integer models whose points can all be listed, that nothing the
// store derives removes a feasible point.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/mip/clique/HgCliqueTable.h"
#include "solvers/linh/mip/pools/HgCutPool.h"
#include "solvers/linh/mip/implications/HgImplications.h"
#include "solvers/linh/mip/tests/mip_fixture.h"

namespace linh {
namespace {

using testing::MipFixture;
using testing::TinyMip;
using VarBound = HgImplications::VarBound;
using CliqueVar = HgCliqueTable::CliqueVar;

using testing::kCont;
using testing::kInf;
using testing::kInt;

// A model built column by column, rows given as (column, coefficient) lists.
struct Model {
    // Rows are kept dense, one coefficient per column, and the helpers below keep every row as
    // long as the column list.
    TinyMip m;
    // Columns and rows may be added in any order: a new column appends a 0 to each existing row.
    // The return value is the new column's index, counted from 0 in the order of the calls.
    int col(HgVarType type, double lower, double upper, double cost = 0.0) {
        m.cost.push_back(cost);
        m.lower.push_back(lower);
        m.upper.push_back(upper);
        m.type.push_back(type);
        for (std::vector<double>& row : m.rows) row.push_back(0.0);
        return static_cast<int>(m.cost.size()) - 1;
    }
    int binary(double cost = 0.0) { return col(kInt, 0.0, 1.0, cost); }
    // Only columns that already exist may be named, since the dense row has the current column
    // count and the index is not checked. A column listed twice keeps its last coefficient; the
    // entries are not summed.
    void row(double lower, const std::vector<std::pair<int, double>>& entries, double upper) {
        std::vector<double> dense(m.cost.size(), 0.0);
        for (const auto& [c, a] : entries) dense[static_cast<std::size_t>(c)] = a;
        m.rows.push_back(dense);
        m.rowLower.push_back(lower);
        m.rowUpper.push_back(upper);
    }
};

// Solver data over the model as given (no presolve).
std::unique_ptr<MipFixture> setUp(const Model& model) {
    // With presolve off the solver's columns are the model's, so the tests below can address them
    // by the indices from col().
    return std::make_unique<MipFixture>(testing::tinyMip(model.m), [](HgOptions& o) { o.presolve = "false"; });
}

// Gives the global bounds as text such as "[0,10]" or "[-inf,3]", so a case can state both ends in
// one string. %g prints six significant digits and drops trailing zeros.
std::string bounds(const HgDomain& dom, int col) {
    auto text = [](double v) {
        if (v == kInf) return std::string("inf");
        if (v == -kInf) return std::string("-inf");
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", v);
        return std::string(buffer);
    };
    return "[" + text(dom.colLower[col]) + "," + text(dom.colUpper[col]) + "]";
}

// ---------------------------------------------------------------- probing

TEST(linh_implications, probing_a_column_yields_lists_cliques_substitutions_and_bounds) {
    // Each case builds a model, probes column 0 and states whether the probe ran, how many
    // reductions it counted and what it left in the store, the clique table and the domain.
    struct Case {
        const char* name;
        std::function<void(Model&)> build;  // column 0 is the probed one
        bool eligible;
        int reductions;
        std::function<void(MipFixture&)> check;
    };
    const std::vector<Case> cases = {
        {"continuous column is not probed",
         [](Model& b) {
             b.col(kCont, 0, 1);
             b.col(kInt, 0, 3);
             b.row(-kInf, {{0, 1}, {1, 1}}, 3);
         },
         false, 0, [](MipFixture&) {}},
        {"integer column beyond [0,1] is not probed",
         [](Model& b) {
             b.col(kInt, 0, 2);
             b.col(kInt, 0, 3);
             b.row(-kInf, {{0, 1}, {1, 1}}, 3);
         },
         false, 0, [](MipFixture&) {}},
        {"infeasible up probe fixes the column to 0 and stores no list",
         [](Model& b) {
             b.binary();
             b.col(kInt, 0, 3);
             b.row(0, {{1, 1}, {0, -3}}, kInf);  // x = 1 forces j >= 3
             b.row(-kInf, {{1, 1}, {0, 2}}, 4);  // x = 1 forces j <= 2
         },
         true, 0,
         [](MipFixture& f) {
             // With x = 1 the rows ask for j >= 3 and j <= 2 at once, so only x = 0 is left. The
             // fixing shows in the domain alone: neither literal holds a list and the reduction
             // count stays 0.
             EXPECT_EQ(bounds(f.domain(), 0), "[0,0]");
             EXPECT_FALSE(f.data().implications.implicationsCached(0, true));
             EXPECT_FALSE(f.data().implications.implicationsCached(0, false));
             EXPECT_EQ(f.data().implications.getNumImplications(), 0);
         }},
        {"column fixed by both probes becomes a substitution",
         [](Model& b) {
             b.binary();
             b.col(kCont, 0, 10);
             b.row(2, {{1, 1}, {0, -3}}, 2);  // y = 2 + 3x
         },
         true, 1,
         [](MipFixture& f) {
             const std::vector<HgSubstitution>& subst = f.data().implications.probingSubstitutions;
             ASSERT_EQ(subst.size(), 1u);
             EXPECT_EQ(subst[0].substCol, 1);
             EXPECT_EQ(subst[0].keptCol, 0);
             // The probes fix y to 2 at x = 0 and to 5 at x = 1, so the scale is 5 - 2 = 3 and the
             // offset is the value at x = 0.
             EXPECT_DOUBLE_EQ(subst[0].scale, 3.0);
             EXPECT_DOUBLE_EQ(subst[0].offset, 2.0);
             EXPECT_EQ(f.data().implications.probingSubstituted[1], 1);
             // The two fixed values also span the global range of y, which shrinks from [0,10] to
             // [2,5].
             EXPECT_EQ(bounds(f.domain(), 1), "[2,5]");
         }},
        {"bounds implied by both probes become global",
         [](Model& b) {
             b.binary();
             b.col(kCont, 0, 10);
             b.row(2, {{1, 1}, {0, 8}}, kInf);     // x = 0: y >= 2
             b.row(0, {{1, 1}, {0, -4}}, kInf);    // x = 1: y >= 4
             b.row(-kInf, {{1, 1}, {0, -10}}, 3);  // x = 0: y <= 3
             b.row(-kInf, {{1, 1}, {0, 5}}, 10);   // x = 1: y <= 5
         },
         true, 2,
         [](MipFixture& f) {
             // The down probe leaves y in [2,3] and the up probe in [4,5]. Any feasible y lies in
             // one of them, so the global bounds become the hull [2,5]. Raising the lower bound
             // from 0 and cutting the upper bound from 10 are the two reductions counted.
             EXPECT_EQ(bounds(f.domain(), 1), "[2,5]");
             // Neither probe fixes y to a single value, so there is no line through two points to
             // substitute.
             EXPECT_TRUE(f.data().implications.probingSubstitutions.empty());
             // The lists keep what each probe implied, sorted lower before upper.
             bool infeasible = true;
             const std::vector<HgDomainChange>& up = f.data().implications.getImplications(0, true, infeasible);
             EXPECT_FALSE(infeasible);
             // The up list keeps 5 as an upper bound although the global upper bound is now 5 as
             // well.
             ASSERT_EQ(up.size(), 2u);
             EXPECT_EQ(up[0], (HgDomainChange{4.0, 1, HgBoundType::kLower}));
             EXPECT_EQ(up[1], (HgDomainChange{5.0, 1, HgBoundType::kUpper}));
         }},
        {"binary implied to 0 becomes a clique, not a list entry",
         [](Model& b) {
             b.binary();
             b.binary();
             b.col(kInt, 0, 5);
             b.row(-kInf, {{0, 1}, {1, 1}}, 1);
             b.row(-kInf, {{0, 2}, {2, 1}}, 5);  // x = 1: j <= 3
         },
         true, 0,
         [](MipFixture& f) {
             // x0 + x1 <= 1 makes x1 = 0 follow from x0 = 1, which says that the two literals "=
             // 1" exclude each other. That is stored as a clique of the pair, and the up list
             // below holds the bound on j alone.
             EXPECT_TRUE(f.data().cliqueTable.haveCommonClique(CliqueVar(0, 1), CliqueVar(1, 1)));
             bool infeasible = true;
             const std::vector<HgDomainChange>& up = f.data().implications.getImplications(0, true, infeasible);
             ASSERT_EQ(up.size(), 1u);
             EXPECT_EQ(up[0], (HgDomainChange{3.0, 2, HgBoundType::kUpper}));
             // The list on j gives a variable upper bound j <= 5 - 2x.
             const VarBound* vub = f.data().implications.getVUBs(2).find(0);
             // The constant is the upper bound of j at x = 0, which is 5, and the coefficient is
             // the change at x = 1, 3 - 5 = -2.
             ASSERT_NE(vub, nullptr);
             EXPECT_DOUBLE_EQ(vub->coef, -2.0);
             EXPECT_DOUBLE_EQ(vub->constant, 5.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model b;
        c.build(b);
        auto f = setUp(b);
        // Setting up stores no clique: one between columns 0 and 1 afterwards comes from probing.
        EXPECT_FALSE(f->data().cliqueTable.haveCommonClique(CliqueVar(0, 1), CliqueVar(1, 1)));
        // runProbing reports through this counter, so it starts at 0 to be compared with the
        // case's expected count.
        int reductions = 0;
        EXPECT_EQ(f->data().implications.runProbing(0, reductions), c.eligible);
        EXPECT_EQ(reductions, c.reductions);
        // Holds for the infeasible up probe too: one failing side fixes the column, and the
        // problem itself stays feasible.
        EXPECT_FALSE(f->domain().infeasible);
        c.check(*f);
        // A column is probed once.
        int again = 0;
        // The second call is refused for every case: a column that was not eligible stays so, and
        // a probed one is not probed again.
        EXPECT_FALSE(f->data().implications.runProbing(0, again));
        EXPECT_EQ(again, 0);
    }
}

// An integer column takes any implied bound that tightens it by more than the tolerance. A
// continuous column takes one only when it closes the domain to a single value, as a lower bound
// of 10 does on [0,10], while 9 is ignored.
TEST(linh_implications, applying_a_list_tightens_integers_and_fixes_continuous_columns_only) {
    struct Case {
        const char* name;
        HgDomainChange implied;
        std::string after;  // bounds of the implied column
    };
    // Column 1 is continuous in [0, 10], column 2 integer in [0, 10].
    const std::vector<Case> cases = {
        {"continuous upper bound short of the lower bound", {3.0, 1, HgBoundType::kUpper}, "[0,10]"},
        {"continuous lower bound reaching the upper bound", {10.0, 1, HgBoundType::kLower}, "[10,10]"},
        {"continuous lower bound short of the upper bound", {9.0, 1, HgBoundType::kLower}, "[0,10]"},
        {"integer upper bound", {3.0, 2, HgBoundType::kUpper}, "[0,3]"},
        {"integer lower bound", {2.0, 2, HgBoundType::kLower}, "[2,10]"},
        {"integer bound within the tolerance", {10.0 - 1e-7, 2, HgBoundType::kUpper}, "[0,10]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model b;
        b.binary();
        b.col(kCont, 0, 10);
        b.col(kInt, 0, 10);
        // The activity is at most 1 + 10 + 10 = 21, so this row never binds and any tightening
        // below comes from the list.
        b.row(-kInf, {{0, 1}, {1, 1}, {2, 1}}, 30);
        auto f = setUp(b);
        HgImplications& store = f->data().implications;
        // Lists are indexed by literal, 2 * column + value, so entry 1 belongs to column 0 at
        // value 1. The flag must be set along with the list, as a list not marked computed is not
        // applied.
        store.implications[1].computed = true;
        store.implications[1].implics = {c.implied};
        // Not computed: nothing applies.
        store.applyImplications(f->domain(), 0, false);
        EXPECT_EQ(bounds(f->domain(), c.implied.column), "[0,10]");
        store.applyImplications(f->domain(), 0, true);
        EXPECT_EQ(bounds(f->domain(), c.implied.column), c.after);
    }
}

// ---------------------------------------------------------------- variable bounds

// Column 0 integer in [0, 10], 1 and 3 binary, 2 continuous in [0, 10].
Model varBoundModel() {
    Model b;
    b.col(kInt, 0, 10);
    b.binary();
    b.col(kCont, 0, 10);
    b.binary();
    // The activity is at most 10 + 1 + 10 + 1 = 22, so the row implies no bound and the tests
    // below see only what they put into the store.
    b.row(-kInf, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}, 100);
    return b;
}

TEST(linh_implications, variable_bounds_are_rounded_on_integer_columns_and_kept_only_when_they_tighten) {
    struct Case {
        const char* name;
        bool upper;
        int col;
        VarBound given;
        // False when the bound says nothing beyond the column's own: 5y + 10 is at least 10 for
        // both values of y, and the upper bound is already 10.
        bool stored;
        VarBound expected;
    };
    const std::vector<Case> cases = {
        {"integer VUB rounded", true, 0, {-1.5, 2.7}, true, {-1.0, 2.0}},
        {"fraction below 0.005 kept", true, 0, {-1.5, 2.003}, true, {-1.5, 2.003}},
        {"fraction above 0.995 kept", true, 0, {-1.5, 2.997}, true, {-1.5, 2.997}},
        {"continuous VUB not rounded", true, 2, {-1.5, 2.7}, true, {-1.5, 2.7}},
        {"positive coefficient rounded", true, 0, {1.2, 0.5}, true, {1.4, 0.0}},
        {"VUB never below the upper bound", true, 0, {5.0, 10.0}, false, {}},
        {"rounded coefficient 0 is a plain bound", true, 0, {-0.3, 2.5}, false, {}},
        {"integer VLB rounded", false, 0, {1.5, 0.3}, true, {1.0, 1.0}},
        {"continuous VLB not rounded", false, 2, {1.5, 0.3}, true, {1.5, 0.3}},
        {"VLB never above the lower bound", false, 0, {-3.0, 0.0}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = setUp(varBoundModel());
        HgImplications& store = f->data().implications;
        if (c.upper)
            store.addVUB(c.col, 1, c.given.coef, c.given.constant);
        else
            store.addVLB(c.col, 1, c.given.coef, c.given.constant);
        // Bounds are looked up by their binary column, here column 1 in every case.
        const VarBound* vb = c.upper ? store.getVUBs(c.col).find(1) : store.getVLBs(c.col).find(1);
        EXPECT_EQ(store.getNumVarBounds(), c.stored ? 1 : 0);
        ASSERT_EQ(vb != nullptr, c.stored);
        if (!vb) continue;
        // Compared with a small tolerance, since a rounded coefficient such as 1.4 has no exact
        // binary form.
        EXPECT_NEAR(vb->coef, c.expected.coef, 1e-12);
        EXPECT_NEAR(vb->constant, c.expected.constant, 1e-12);
    }
}

// Strength is judged at the better value of the binary: the smallest value of an upper bound, the
// largest of a lower bound. Each pair of columns holds at most one bound per direction.
TEST(linh_implications, a_second_bound_on_the_same_pair_replaces_the_first_only_when_stronger) {
    auto f = setUp(varBoundModel());
    HgImplications& store = f->data().implications;
    store.addVUB(0, 1, -1.5, 2.7);  // stored rounded: x <= 2 - y
    store.addVUB(0, 1, -1.0, 2.1);  // smallest value 1 (rounded): not stronger
    ASSERT_NE(store.getVUBs(0).find(1), nullptr);
    EXPECT_DOUBLE_EQ(store.getVUBs(0).find(1)->coef, -1.0);
    // At y = 1 this gives 0.2, which an integer column rounds down to 0, against 1 for the stored
    // bound. The replacement is kept as passed, unlike the first bound, which was rounded on the
    // way in.
    store.addVUB(0, 1, -2.5, 2.7);  // smallest value 0 (rounded): replaces, unrounded
    EXPECT_DOUBLE_EQ(store.getVUBs(0).find(1)->coef, -2.5);
    EXPECT_DOUBLE_EQ(store.getVUBs(0).find(1)->constant, 2.7);
    store.addVLB(2, 1, 1.0, 1.0);
    store.addVLB(2, 1, 3.0, 1.0);  // largest value 4 above 2: replaces
    EXPECT_DOUBLE_EQ(store.getVLBs(2).find(1)->coef, 3.0);
    // Two pairs have a bound, column 0 from above and column 2 from below; a replacement does not
    // raise the count.
    EXPECT_EQ(store.getNumVarBounds(), 2);
}

TEST(linh_implications, best_variable_bound_is_the_tightest_at_the_point) {
    auto f = setUp(varBoundModel());
    HgImplications& store = f->data().implications;
    HgSolution sol;
    // Column 2 is the bounded column with value 3; the binaries 1 and 3 stand at 1 and 0.5.
    sol.col_value = {0.0, 1.0, 3.0, 0.5};
    sol.col_dual = {0.0, 0.0, 0.0, 0.0};

    // 42 marks the output as untouched. When no variable bound qualifies, the call returns column
    // -1 with an infinite constant and leaves this value alone, so a caller must look at the
    // column first.
    double out = 42.0;
    auto none = store.getBestVub(2, sol, out);
    EXPECT_EQ(none.first, -1);
    EXPECT_EQ(none.second.constant, kInf);
    EXPECT_EQ(out, 42.0);
    none = store.getBestVlb(2, sol, out);
    EXPECT_EQ(none.first, -1);
    EXPECT_EQ(none.second.constant, -kInf);
    EXPECT_EQ(out, 42.0);

    store.addVUB(2, 3, -4.0, 7.5);  // value 5.5 at the point, slack 2.5
    store.addVUB(2, 1, -5.0, 8.0);  // value 3 at the point, slack 0
    auto best = store.getBestVub(2, sol, out);
    EXPECT_EQ(best.first, 1);
    // The output is the chosen bound's value at the point, -5 * 1 + 8 = 3.
    EXPECT_DOUBLE_EQ(out, 3.0);

    // A bound whose hyperplane lies far from the point, compared with its binary's distance from the value that
    // makes it tightest, does not qualify.
    sol.col_value = {0.0, 0.5, 8.0, 1.0};
    out = 42.0;
    // The line x = 2y lies 7 / sqrt(1 + 4), about 3.1, from the point, far more than the 0.5 that
    // separates y from 1, where this bound is tightest.
    store.addVLB(2, 1, 2.0, 0.0);  // value 1 at the point, slack 7, binary 0.5 away
    EXPECT_EQ(store.getBestVlb(2, sol, out).first, -1);
    EXPECT_EQ(out, 42.0);
    store.addVLB(2, 3, 9.0, -1.0);  // value 8 at the point, slack 0
    best = store.getBestVlb(2, sol, out);
    EXPECT_EQ(best.first, 3);
    EXPECT_DOUBLE_EQ(out, 8.0);
}

// Where one end of a variable bound lies outside the column's own bound, that end moves onto it
// and the other end stays. For 12 - 5y with upper bound 10, the value at y = 0 drops to 10 and the
// value 7 at y = 1 stays, giving 10 - 3y. When even the weaker end is inside, it holds for the
// column itself: 5y + 2 is at most 7.
TEST(linh_implications, cleanup_rescales_drops_redundant_bounds_and_tightens_the_column) {
    struct Case {
        const char* name;
        bool upper;
        VarBound given;
        // Set when neither value of the binary improves on the column's bound, as for 11 - y,
        // which is 10 at best. The expected bound is then left empty and not compared.
        bool redundant;
        VarBound expected;
        std::string columnBounds;  // of column 2 after a cleanup with bound changes
    };
    // Column 2 is continuous in [0, 10].
    const std::vector<Case> cases = {
        {"VUB beyond the upper bound at y = 0 rescaled", true, {-5.0, 12.0}, false, {-3.0, 10.0}, "[0,10]"},
        {"VUB beyond the upper bound at y = 1 rescaled", true, {12.0, 2.0}, false, {8.0, 2.0}, "[0,10]"},
        {"VUB never below the upper bound", true, {-1.0, 11.0}, true, {}, "[0,10]"},
        {"VUB below the upper bound everywhere", true, {5.0, 2.0}, false, {5.0, 2.0}, "[0,7]"},
        {"VLB below the lower bound at y = 1 rescaled", false, {-5.0, 3.0}, false, {-3.0, 3.0}, "[0,10]"},
        {"VLB never above the lower bound", false, {-1.0, 0.0}, true, {}, "[0,10]"},
        {"VLB above the lower bound everywhere", false, {2.0, 1.0}, false, {2.0, 1.0}, "[1,10]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = setUp(varBoundModel());
        HgImplications& store = f->data().implications;
        VarBound vb = c.given;
        bool redundant = false;
        // Starts true, so the check below passes only if the cleanup clears it.
        bool infeasible = true;
        // The bound is first cleaned on its own, against the global bounds 10 and 0. The last
        // argument is false, in contrast to the cleanup with bound changes further down.
        if (c.upper)
            store.cleanupVub(2, 1, vb, 10.0, redundant, infeasible, false);
        else
            store.cleanupVlb(2, 1, vb, 0.0, redundant, infeasible, false);
        EXPECT_EQ(redundant, c.redundant);
        EXPECT_FALSE(infeasible);
        if (!redundant) {
            EXPECT_DOUBLE_EQ(vb.coef, c.expected.coef);
            EXPECT_DOUBLE_EQ(vb.constant, c.expected.constant);
        }
        // Stored and cleaned with bound changes allowed.
        if (c.upper)
            store.upperVarBounds[2].insert(1, c.given);
        else
            store.lowerVarBounds[2].insert(1, c.given);
        // The bound went straight into the map, past addVUB and addVLB, so the count has to be set
        // by hand to agree with it.
        store.numVarBounds = 1;
        store.cleanupVarbounds(2);
        EXPECT_EQ(store.getNumVarBounds(), c.redundant ? 0 : 1);
        EXPECT_EQ(bounds(f->domain(), 2), c.columnBounds);
    }
}

// Once column 2 is fixed at 4, no variable bound can say more about it, so both directions go.
TEST(linh_implications, cleanup_of_a_fixed_column_removes_all_its_bounds) {
    auto f = setUp(varBoundModel());
    HgImplications& store = f->data().implications;
    store.addVUB(2, 1, -5.0, 8.0);
    store.addVLB(2, 3, 4.0, 1.0);
    // A bound on another column, also using binary 1. It must survive, which shows that the
    // cleanup is limited to the column it is called for.
    store.addVUB(0, 1, -3.0, 5.0);
    ASSERT_EQ(store.getNumVarBounds(), 3);
    f->domain().changeBound(HgBoundType::kLower, 2, 4.0);
    f->domain().changeBound(HgBoundType::kUpper, 2, 4.0);
    store.cleanupVarbounds(2);
    EXPECT_EQ(store.getNumVarBounds(), 1);
    EXPECT_TRUE(store.getVUBs(2).empty());
    EXPECT_TRUE(store.getVLBs(2).empty());
}

// ---------------------------------------------------------------- implied-bound cuts

TEST(linh_implications, implied_bound_cuts_are_added_only_when_violated) {
    // Each implied bound is joined with the global one into a line over c. When c = 1 gives j <= 3
    // and the global bound is 10, j <= 10 - 7c, or j + 7c <= 10; at j = 9, c = 0.5 the left side
    // is 12.5, so it is violated, and at j = 5 it is 8.5. When c = 0 gives j >= 4, j >= 4 - 4c, or
    // -j - 4c <= -4.
    struct Case {
        const char* name;
        bool up;  // the implication's literal: c = 1 or c = 0
        HgDomainChange implied;
        double xj, xc;
        bool cut;
        // The cut expected is coefJ * j + coefC * c <= rhs, so cuts from lower bounds have their
        // signs turned. All three are 0 and unused when no cut is expected.
        double coefJ, coefC, rhs;
    };
    // Column 0 is the binary c, column 1 the integer j in [0, 10].
    const std::vector<Case> cases = {
        {"c = 1 gives j <= 3, violated", true, {3.0, 1, HgBoundType::kUpper}, 9.0, 0.5, true, 1.0, 7.0, 10.0},
        {"c = 1 gives j <= 3, satisfied", true, {3.0, 1, HgBoundType::kUpper}, 5.0, 0.5, false, 0, 0, 0},
        {"c = 1 gives j >= 4", true, {4.0, 1, HgBoundType::kLower}, 1.0, 0.5, true, -1.0, 4.0, 0.0},
        {"c = 0 gives j <= 3", false, {3.0, 1, HgBoundType::kUpper}, 6.0, 0.25, true, 1.0, -7.0, 3.0},
        {"c = 0 gives j >= 4", false, {4.0, 1, HgBoundType::kLower}, 1.0, 0.25, true, -1.0, -4.0, -4.0},
        {"implied bound not tighter than the global one",
         true,
         {10.0, 1, HgBoundType::kUpper},
         10.0,
         0.5,
         false,
         0,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model b;
        b.binary();
        b.col(kInt, 0, 10);
        b.row(-kInf, {{0, 1}, {1, 1}}, 20);
        auto f = setUp(b);
        HgMipSolverData& data = f->data();
        HgImplications& store = data.implications;
        // Both literals computed, so that the separation does not probe.
        store.implications[0].computed = true;
        store.implications[1].computed = true;
        store.implications[c.up ? 1 : 0].implics = {c.implied};
        // No LP is solved here, so the list of fractional integers is filled by hand. Its value
        // for c must agree with the point passed to the separation.
        data.lpRelaxation.getFractionalIntegers() = {{0, c.xc}};
        const int cutsBefore = data.cutPool.getNumCuts();
        // The point is in column order, c before j.
        store.separateImpliedBounds(data.lpRelaxation, {c.xc, c.xj}, data.cutPool, 1e-6);
        ASSERT_EQ(data.cutPool.getNumCuts() - cutsBefore, c.cut ? 1 : 0);
        if (!c.cut) continue;
        const HgDynamicRowMatrix& matrix = data.cutPool.getMatrix();
        // Exactly one row was added, and it is read as the last of the matrix.
        const int cut = matrix.getNumRows() - 1;
        // Collected by column, so that the comparison does not depend on the order of the entries
        // in the row.
        std::map<int, double> coefs;
        for (int k = matrix.getRowStart(cut); k < matrix.getRowEnd(cut); ++k)
            coefs[matrix.getARindex()[k]] = matrix.getARvalue()[k];
        EXPECT_EQ(coefs, (std::map<int, double>{{0, c.coefC}, {1, c.coefJ}}));
        EXPECT_DOUBLE_EQ(data.cutPool.getRhs()[static_cast<std::size_t>(cut)], c.rhs);
    }
}

// ---------------------------------------------------------------- validity by enumeration

// What the store and the clique table claim, checked at one feasible point; the first violated claim, or "".
std::string violatedClaim(MipFixture& f, const std::vector<double>& x) {
    const HgDomain& dom = f.domain();
    const HgImplications& store = f.data().implications;
    const int n = static_cast<int>(x.size());
    auto at = [&](int c) { return x[static_cast<std::size_t>(c)]; };
    // The global bounds come first; a point they cut off is lost whatever the other claims say.
    for (int c = 0; c < n; ++c)
        if (at(c) < dom.colLower[c] - 1e-9 || at(c) > dom.colUpper[c] + 1e-9)
            return "global bounds of x" + std::to_string(c);
    for (int c = 0; c < n; ++c) {
        for (int v = 0; v < 2; ++v) {
            const HgImplications::Implics& lit = store.implications[2 * c + v];
            // A list claims something only where its literal holds. An integer column at 2 or 3
            // matches neither value and is passed over.
            if (!lit.computed || at(c) != v) continue;
            for (const HgDomainChange& chg : lit.implics) {
                const double xj = at(chg.column);
                if (chg.boundType == HgBoundType::kLower ? xj < chg.boundValue - 1e-9 : xj > chg.boundValue + 1e-9)
                    return "implication of x" + std::to_string(c) + "=" + std::to_string(v);
            }
        }
        // The callbacks cannot return from this function, so they leave their finding here. If
        // several bounds of one column fail, the last one visited is reported.
        std::string broken;
        store.getVUBs(c).for_each([&](int y, const VarBound& vb) {
            // A non-finite coefficient is skipped: infinity times y = 0 would be NaN.
            if (std::isfinite(vb.coef) && at(c) > vb.coef * at(y) + vb.constant + 1e-9)
                broken = "VUB of x" + std::to_string(c) + " on x" + std::to_string(y);
        });
        store.getVLBs(c).for_each([&](int y, const VarBound& vb) {
            if (std::isfinite(vb.coef) && at(c) < vb.coef * at(y) + vb.constant - 1e-9)
                broken = "VLB of x" + std::to_string(c) + " on x" + std::to_string(y);
        });
        if (!broken.empty()) return broken;
    }
    for (const HgSubstitution& s : store.probingSubstitutions)
        if (std::abs(at(s.substCol) - (s.offset + s.scale * at(s.keptCol))) > 1e-9)
            return "substitution of x" + std::to_string(s.substCol);
    const HgCliqueTable& table = f.data().cliqueTable;
    const std::vector<CliqueVar>& entries = table.getEntries();
    for (const HgCliqueTable::Clique& clique : table.getCliques()) {
        // A start of -1 marks a slot that holds no clique, so its range must not be read.
        if (clique.start == -1) continue;
        int numTrue = 0;
        for (int k = clique.start; k < clique.end; ++k) {
            const CliqueVar v = entries[static_cast<std::size_t>(k)];
            // A literal with val 0 is true when its column is 0, hence the complement. The
            // threshold 0.5 absorbs small deviations from 0 and 1.
            numTrue += (v.val ? at(v.col) : 1.0 - at(v.col)) > 0.5 ? 1 : 0;
        }
        // At most one literal of a clique may be true, and in an equality clique exactly one must
        // be.
        if (numTrue > 1 || (clique.isEquality && numTrue != 1)) return "clique";
    }
    for (const HgCliqueTable::Substitution& s : table.getSubstitutions()) {
        // A column may be replaced by another column or by its complement, depending on the
        // literal's value.
        const double replaced = s.replacement.val ? at(s.replacement.col) : 1.0 - at(s.replacement.col);
        if (std::abs(at(s.column) - replaced) > 1e-9) return "clique substitution of x" + std::to_string(s.column);
    }
    return "";
}

TEST(linh_implications, probing_clique_extraction_and_implied_bound_cuts_keep_every_feasible_point_of_tiny_models) {
    // The fixed seed makes runs repeatable. The standard fixes the engine's sequence but not how
    // the distributions map it, so another standard library may draw other models.
    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> coefficient(-4, 6);
    std::uniform_int_distribution<int> side(1, 9);
    int trialsWithPoints = 0;
    int cutsChecked = 0;
    for (int trial = 0; trial < 80; ++trial) {
        SCOPED_TRACE(trial);
        Model b;
        const int cols = 4 + trial % 2;
        // Column 2 ranges over 0 to 3 and the others are binary, so the box has 32 points with
        // four columns and 64 with five. That is small enough to list them all.
        for (int j = 0; j < cols; ++j) b.col(kInt, 0, j % 3 == 2 ? 3 : 1, static_cast<double>(side(random) - 5));
        for (int i = 0; i < 3; ++i) {
            std::vector<std::pair<int, double>> entries;
            for (int j = 0; j < cols; ++j) entries.emplace_back(j, coefficient(random));
            const double rhs = side(random);
            // The first row is an equality in every fifth trial, the third always a lower-bounded
            // row and the rest upper-bounded, so cliques and implications are derived from each
            // kind of row.
            if (trial % 5 == 0 && i == 0)
                b.row(rhs, entries, rhs);
            else if (i == 2)
                b.row(rhs - 3, entries, kInf);
            else
                b.row(-kInf, entries, rhs);
        }
        const std::vector<std::vector<double>> points = testing::integerPoints(testing::tinyMip(b.m));
        // A model without feasible points has nothing that could be wrongly removed; the count
        // after the loop makes sure that enough others remain.
        if (points.empty()) continue;
        ++trialsWithPoints;

        auto f = setUp(b);
        HgMipSolverData& data = f->data();
        // The listed points prove the model feasible, so an infeasible domain here, or after
        // probing, is an error of the derivations.
        ASSERT_FALSE(f->domain().infeasible);
        data.cliqueTable.extractCliques(f->mip(), true);
        // Each side of each row, handed over as a cut.
        for (std::size_t i = 0; i < b.m.rows.size(); ++i) {
            std::vector<int> inds;
            std::vector<double> vals;
            for (int j = 0; j < cols; ++j) {
                if (b.m.rows[i][static_cast<std::size_t>(j)] == 0.0) continue;
                inds.push_back(j);
                vals.push_back(b.m.rows[i][static_cast<std::size_t>(j)]);
            }
            const int len = static_cast<int>(inds.size());
            if (b.m.rowUpper[i] < kInf)
                data.cliqueTable.extractCliquesFromCut(f->mip(), inds.data(), vals.data(), len, b.m.rowUpper[i]);
            // The extraction takes rows of the form a x <= b. A lower side a x >= l is therefore
            // passed as -a x <= -l, and the negation must come after the upper side has been
            // handled.
            for (double& v : vals) v = -v;
            if (b.m.rowLower[i] > -kInf && !f->domain().infeasible)
                data.cliqueTable.extractCliquesFromCut(f->mip(), inds.data(), vals.data(), len, -b.m.rowLower[i]);
        }
        int reductions = 0;
        for (int c = 0; c < cols && !f->domain().infeasible; ++c) data.implications.runProbing(c, reductions);
        ASSERT_FALSE(f->domain().infeasible);
        // The variable bounds are cleaned before the check, so the enumeration also tests the
        // rescaled bounds and the column bounds that the cleanup tightens.
        for (int c = 0; c < cols; ++c) data.implications.cleanupVarbounds(c);
        // Every feasible point is checked, not just the optimal ones: these derivations may not
        // use the objective to discard a point.
        for (const std::vector<double>& p : points) EXPECT_EQ(violatedClaim(*f, p), "");

        // Implied-bound cuts at fractional points of the box: every cut keeps every feasible point.
        std::uniform_real_distribution<double> fraction(0.0, 1.0);
        for (int round = 0; round < 4; ++round) {
            std::vector<double> sol(static_cast<std::size_t>(cols));
            // The candidates of the previous round carry values of another point and must go
            // first.
            data.lpRelaxation.getFractionalIntegers().clear();
            for (int c = 0; c < cols; ++c) {
                const std::size_t cc = static_cast<std::size_t>(c);
                // Sampled from the model's original box, not from the bounds tightened by probing.
                sol[cc] = b.m.lower[cc] + fraction(random) * (b.m.upper[cc] - b.m.lower[cc]);
                if (f->domain().isBinary(c)) data.lpRelaxation.getFractionalIntegers().emplace_back(c, sol[cc]);
            }
            data.implications.separateImpliedBounds(data.lpRelaxation, sol, data.cutPool, 1e-6);
        }
        const HgDynamicRowMatrix& matrix = data.cutPool.getMatrix();
        for (int cut = 0; cut < matrix.getNumRows(); ++cut) {
            // A row start of -1 marks a row that holds no cut.
            if (matrix.getRowStart(cut) == -1) continue;
            ++cutsChecked;
            for (const std::vector<double>& p : points) {
                double activity = 0.0;
                for (int k = matrix.getRowStart(cut); k < matrix.getRowEnd(cut); ++k)
                    activity += matrix.getARvalue()[k] * p[static_cast<std::size_t>(matrix.getARindex()[k])];
                // The cuts of all four rounds stay in the pool and are checked together against
                // the listed points.
                EXPECT_LE(activity, data.cutPool.getRhs()[static_cast<std::size_t>(cut)] + 1e-9) << "cut " << cut;
            }
        }
    }
    // Keeps the test from passing with nothing checked: more than 30 of the 80 models must have a
    // feasible point.
    EXPECT_GT(trialsWithPoints, 30);
    // The models are built so that probing finds implications that cut the sampled points.
    EXPECT_GT(cutsChecked, 0);
}

}  // namespace
}  // namespace linh

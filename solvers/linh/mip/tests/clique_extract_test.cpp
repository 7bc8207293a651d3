// Clique extraction on real solver data: set-packing rows, capacity constraints from both sides of the model rows,
// single cuts (with their bound tightening and variable bounds) and the objective cutoff.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "solvers/linh/mip/clique/HgCliqueTable.h"
#include "solvers/linh/mip/implications/HgImplications.h"
#include "solvers/linh/mip/tests/mip_fixture.h"

namespace linh {
namespace {

using testing::MipFixture;
using testing::TinyMip;
using CliqueVar = HgCliqueTable::CliqueVar;

using testing::kCont;
using testing::kInf;
using testing::kInt;

// The stored cliques as text: literals "x1" (value 1) or "~x1" (value 0) in stored order, "=" for an equality,
// "@r" for a row origin; cliques sorted.
std::vector<std::string> cliquesOf(const HgCliqueTable& table) {
    std::vector<std::string> out;
    for (const HgCliqueTable::Clique& c : table.getCliques()) {
        // A start of -1 marks a slot without a clique.
        if (c.start == -1) continue;
        std::vector<std::string> lits;
        for (int k = c.start; k < c.end; ++k) {
            const CliqueVar v = table.getEntries()[static_cast<std::size_t>(k)];
            lits.push_back(std::string(v.val ? "" : "~") + "x" + std::to_string(v.col));
        }
        // Sorting as text makes the result independent of the storage order. Plain literals come
        // before complemented ones, as in "x2 ~x0".
        std::sort(lits.begin(), lits.end());
        std::string text;
        for (const std::string& l : lits) text += (text.empty() ? "" : " ") + l;
        if (c.isEquality) text += " =";
        // Cliques derived by other means than directly from a row print no origin, which lets a
        // case tell "x0 x1 x2 @0" from "x0 x1 x2".
        if (c.origin != HgCliqueTable::kNoRow && c.origin >= 0) text += " @" + std::to_string(c.origin);
        out.push_back(text);
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct Column {
    HgVarType type;
    double lower, upper;
};

// The holder owns the fixture, so the returned pointer is valid only as long as the holder keeps
// it. Costs are zero, which leaves the objective out of these tests.
MipFixture* build(std::unique_ptr<MipFixture>& holder, const std::vector<Column>& cols,
                  const std::vector<std::vector<double>>& rows, const std::vector<double>& lower,
                  const std::vector<double>& upper) {
    TinyMip m;
    for (const Column& c : cols) {
        m.cost.push_back(0.0);
        m.lower.push_back(c.lower);
        m.upper.push_back(c.upper);
        m.type.push_back(c.type);
    }
    m.rows = rows;
    m.rowLower = lower;
    m.rowUpper = upper;
    // Presolve is off so that the column and row numbers in the expected texts are those of the
    // case.
    holder = std::make_unique<MipFixture>(testing::tinyMip(m), [](HgOptions& o) { o.presolve = "false"; });
    return holder.get();
}

const Column kBin{kInt, 0, 1};

// Each case is a model with a single row, extracted with row transformation allowed, and the
// complete clique list is compared.
TEST(linh_clique_extract, model_rows_give_their_cliques_and_variable_bounds) {
    struct Case {
        const char* name;
        std::vector<Column> cols;
        std::vector<double> row;
        double lower, upper;
        std::vector<std::string> cliques;
        std::function<void(MipFixture&)> check;
    };
    // Two binaries conflict when their coefficients together exceed the capacity. For 3, 2, 2 with
    // capacity 4, x0 clashes with either other one (5 > 4) but x1 and x2 fit (4), giving two
    // pairs; for 2, 2, 2 with capacity 3 all three clash and form one clique. A lower side is
    // first complemented: x0 + x1 >= 1 becomes ~x0 + ~x1 <= 1.
    const std::vector<Case> cases = {
        {"set-packing row with lower side 1 is an equality",
         {kBin, kBin, kBin},
         {1, 1, 1},
         1,
         1,
         {"x0 x1 x2 = @0"},
         {}},
        {"set-packing row without lower side", {kBin, kBin, kBin}, {1, 1, 1}, -kInf, 1, {"x0 x1 x2 @0"}, {}},
        {"column fixed to 0 is left out",
         {kBin, {kInt, 0, 0}, kBin, kBin},
         {1, 1, 1, 1},
         -kInf,
         1,
         {"x0 x2 x3 @0"},
         {}},
        {"coefficient 2 goes the capacity way", {kBin, kBin, kBin}, {2, 1, 1}, -kInf, 2, {"x0 x1", "x0 x2"}, {}},
        {"capacity pairs by prefix", {kBin, kBin, kBin}, {3, 2, 2}, -kInf, 4, {"x0 x1", "x0 x2"}, {}},
        {"every pair conflicts", {kBin, kBin, kBin}, {2, 2, 2}, -kInf, 3, {"x0 x1 x2"}, {}},
        {"lower side gives complemented literals", {kBin, kBin}, {1, 1}, 1, kInf, {"~x0 ~x1"}, {}},
        {"no pair exceeds the capacity", {kBin, kBin, kBin}, {1, 2, 2}, -kInf, 4, {}, {}},
        {"negligible coefficient ignored", {kBin, kBin, kBin}, {2, 2, 1e-12}, -kInf, 3, {"x0 x1"}, {}},
        {"binary bounds a continuous column",
         {kBin, {kCont, 0, 10}},
         {10, 1},
         -kInf,
         12,
         {},
         [](MipFixture& f) {
             const HgImplications& store = f.data().implications;
             ASSERT_EQ(store.getNumVarBounds(), 1);
             // Upper bounds of column 1, looked up by the binary column 0.
             const HgImplications::VarBound* vub = store.getVUBs(1).find(0);
             ASSERT_NE(vub, nullptr);
             // From 10x + y <= 12: x = 0 leaves the column's own bound 10 as the constant, x = 1
             // gives y <= 2, so the coefficient is 2 - 10 = -8.
             EXPECT_DOUBLE_EQ(vub->coef, -8.0);
             EXPECT_DOUBLE_EQ(vub->constant, 10.0);
         }},
        {"complemented binary bounds an integer column from below",
         {kBin, {kInt, 0, 10}},
         {-5, -1},
         -kInf,
         -7,  // 5x + j >= 7: x = 0 needs j >= 7
         {},
         [](MipFixture& f) {
             const HgImplications& store = f.data().implications;
             const HgImplications::VarBound* vlb = store.getVLBs(1).find(0);
             ASSERT_NE(vlb, nullptr);
             // j >= 7 - 5x over x in {0, 1}.
             EXPECT_DOUBLE_EQ(vlb->constant, 7.0);
             // Setting x = 1 lowers the requirement to j >= 2, hence 2 - 7 = -5.
             EXPECT_DOUBLE_EQ(vlb->coef, -5.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<MipFixture> holder;
        MipFixture& f = *build(holder, c.cols, {c.row}, {c.lower}, {c.upper});
        // Stops early if the model is already infeasible before extraction, since the results
        // would then say nothing about the cliques.
        ASSERT_FALSE(f.domain().infeasible);
        f.data().cliqueTable.extractCliques(f.mip(), true);
        EXPECT_FALSE(f.domain().infeasible);
        EXPECT_EQ(cliquesOf(f.data().cliqueTable), c.cliques);
        // Cases given {} hold an empty function, which must not be called.
        if (c.check) c.check(f);
    }
}

// The second row would yield a clique too, as 2 + 2 > 3, but only by the capacity way. With
// transformation off, just the set-packing row may contribute.
TEST(linh_clique_extract, rows_are_skipped_without_row_transformation) {
    std::unique_ptr<MipFixture> holder;
    MipFixture& f = *build(holder, {kBin, kBin, kBin}, {{1, 1, 1}, {2, 2, 2}}, {-kInf, -kInf}, {1, 3});
    f.data().cliqueTable.extractCliques(f.mip(), false);
    EXPECT_EQ(cliquesOf(f.data().cliqueTable), (std::vector<std::string>{"x0 x1 x2 @0"}));
}

// Cuts are passed directly to the extraction instead of being model rows, and the resulting column
// bounds are checked along with cliques and variable bounds.
TEST(linh_clique_extract, cuts_tighten_integer_bounds_and_give_cliques_and_variable_bounds) {
    struct Case {
        const char* name;
        std::vector<Column> cols;
        std::vector<double> cut;
        double rhs;
        std::vector<std::string> cliques;
        std::vector<std::string> bounds;  // per column after
        int numVarBounds;
    };
    // The bounds follow from the smallest activity of the other columns: x + 2j <= 7 gives j <=
    // 3.5, rounded to 3, and x - 2j <= -8 gives j >= 4. In the conflict case x1 is complemented,
    // turning the cut into 3x0 + 2~x1 + 2x2 <= 4, where x0 clashes with both others but 2 + 2
    // still fits. In 2x0 + 2x1 + j <= 5, j drops to at most 5 and each binary at 1 lowers that to
    // 3, hence two variable bounds.
    const std::vector<Case> cases = {
        {"one binary: bound tried, nothing recorded", {kBin, {kCont, 0, 10}}, {10, 1}, 12, {}, {"[0,1]", "[0,10]"}, 0},
        {"integer column tightened", {kBin, {kInt, 0, 10}}, {1, 2}, 7, {}, {"[0,1]", "[0,3]"}, 0},
        {"negative coefficient raises the lower bound", {kBin, {kInt, 0, 10}}, {1, -2}, -8, {}, {"[0,1]", "[4,10]"}, 0},
        {"binaries conflict", {kBin, kBin, kBin}, {3, -2, 2}, 2, {"x0 x2", "x0 ~x1"}, {"[0,1]", "[0,1]", "[0,1]"}, 0},
        {"binaries bound an integer column",
         {kBin, kBin, {kInt, 0, 10}},
         {2, 2, 1},
         5,
         {},
         {"[0,1]", "[0,1]", "[0,5]"},
         2},
        {"infinite minimal activity ends the extraction",
         {kBin, kBin, {kCont, -kInf, 10}},
         {3, 3, 1},
         4,
         {},
         {"[0,1]", "[0,1]", "[-inf,10]"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<MipFixture> holder;
        // A row of zeros with infinite sides restricts nothing, so changes to the bounds can only
        // be put down to the cut.
        std::vector<double> loose(c.cols.size(), 0.0);
        MipFixture& f = *build(holder, c.cols, {loose}, {-kInf}, {kInf});
        std::vector<int> inds;
        for (int k = 0; k < static_cast<int>(c.cut.size()); ++k) inds.push_back(k);
        f.data().cliqueTable.extractCliquesFromCut(f.mip(), inds.data(), c.cut.data(), static_cast<int>(inds.size()),
                                                   c.rhs);
        EXPECT_FALSE(f.domain().infeasible);
        EXPECT_EQ(cliquesOf(f.data().cliqueTable), c.cliques);
        std::vector<std::string> bounds;
        for (int k = 0; k < static_cast<int>(c.cols.size()); ++k) {
            // Infinite bounds are handled first because converting them to int is undefined.
            auto text = [](double v) {
                if (v == kInf) return std::string("inf");
                if (v == -kInf) return std::string("-inf");
                return std::to_string(static_cast<int>(v));
            };
            bounds.push_back("[" + text(f.domain().colLower[k]) + "," + text(f.domain().colUpper[k]) + "]");
        }
        EXPECT_EQ(bounds, c.bounds);
        // A total over all columns, so an unexpected variable bound on another column also fails
        // the case.
        EXPECT_EQ(f.data().implications.getNumVarBounds(), c.numVarBounds);
    }
}

}  // namespace
}  // namespace linh

namespace linh {
namespace {

// The objective acts here like a row with the cutoff as its upper side, so the same pair test
// applies to the costs.
TEST(linh_clique_extract, objective_cutoff_gives_cliques_of_expensive_binaries) {
    struct Case {
        const char* name;
        std::vector<double> cost;  // minimised, binaries only
        double cutoff;
        std::vector<std::string> cliques;
    };
    // With costs -3, -2, 0.5 and cutoff -1.8, complementing the first two gives 3~x0 + 2~x1 +
    // 0.5x2 <= 3.2. Then ~x0 clashes with ~x1 (5) and with x2 (3.5), while ~x1 and x2 fit (2.5). A
    // cutoff of 7 equals the sum 3 + 2 + 2 and excludes nothing.
    const std::vector<Case> cases = {
        {"prefix cliques", {3, 2, 2}, 4, {"x0 x1", "x0 x2"}},
        {"negative costs give complemented literals", {-3, -2, 0.5}, -1.8, {"x2 ~x0", "~x0 ~x1"}},
        {"no cutoff yet", {3, 2, 2}, kInf, {}},
        {"cutoff loose enough", {3, 2, 2}, 7, {}},
        {"a single binary cost", {3, 0, 0}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TinyMip m;
        m.cost = c.cost;
        m.lower.assign(c.cost.size(), 0.0);
        m.upper.assign(c.cost.size(), 1.0);
        m.type.assign(c.cost.size(), kInt);
        // Three binaries cannot exceed 3, so this row gives no clique of its own.
        m.rows = {std::vector<double>(c.cost.size(), 1.0)};
        m.rowLower = {-kInf};
        m.rowUpper = {3.0};
        MipFixture f(testing::tinyMip(m), [](HgOptions& o) { o.presolve = "false"; });
        // Set by hand, which spares the test from having to find a solution first.
        f.data().cutoffBound = c.cutoff;
        f.data().cliqueTable.extractObjCliques(f.mip());
        EXPECT_FALSE(f.domain().infeasible);
        EXPECT_EQ(cliquesOf(f.data().cliqueTable), c.cliques);
    }
}

}  // namespace
}  // namespace linh

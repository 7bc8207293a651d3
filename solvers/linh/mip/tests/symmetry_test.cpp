// Symmetry handling: colours and the model graph, refinement and the search
// for automorphisms, orbitope recognition, orbitope and orbital fixing, the
// limits that stop a detection, and whole solves of symmetric models whose
// integer points can all be listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <tuple>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/services/global_root.h"
#include "core/events/dispatcher.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/mip/driver/HgMipSolver.h"
#include "solvers/linh/mip/driver/HgMipSolverData.h"
#include "solvers/linh/mip/symmetry/HgSymmetry.h"
#include "solvers/linh/mip/tests/mip_fixture.h"
#include "solvers/linh/util/tests/log_fixture.h"
#include "solvers/linh/util/tests/stop_signal_fixture.h"

namespace linh::testing {
namespace {

// `items` items of the given sizes into `bins` bins of one capacity: x(i, b)
// at column i * bins + b, the bin's use y(b) after them; minimises the bins
// used plus the item costs, which do not depend on the bin.
TinyMip binPacking(const std::vector<double>& sizes, int bins, double capacity,
                   const std::vector<double>& itemCost = {}) {
    const int items = static_cast<int>(sizes.size());
    const std::size_t cols = static_cast<std::size_t>(items * bins + bins);
    TinyMip m;
    m.cost.assign(cols, 0.0);
    for (int i = 0; i < items && !itemCost.empty(); ++i)
        for (int b = 0; b < bins; ++b)
            m.cost[static_cast<std::size_t>(i * bins + b)] = itemCost[static_cast<std::size_t>(i)];
    for (int b = 0; b < bins; ++b) m.cost[static_cast<std::size_t>(items * bins + b)] = 1;
    m.lower.assign(cols, 0.0);
    m.upper.assign(cols, 1.0);
    m.type.assign(cols, kInt);
    for (int i = 0; i < items; ++i) {
        std::vector<double> row(cols, 0.0);
        for (int b = 0; b < bins; ++b) row[static_cast<std::size_t>(i * bins + b)] = 1;
        m.rows.push_back(row);
        m.rowLower.push_back(1);
        m.rowUpper.push_back(1);
    }
    for (int b = 0; b < bins; ++b) {
        std::vector<double> row(cols, 0.0);
        for (int i = 0; i < items; ++i)
            row[static_cast<std::size_t>(i * bins + b)] = sizes[static_cast<std::size_t>(i)];
        row[static_cast<std::size_t>(items * bins + b)] = -capacity;
        m.rows.push_back(row);
        m.rowLower.push_back(-kInf);
        m.rowUpper.push_back(0);
    }
    return m;
}

// Detection on a model, as the root runs it, with the result.
struct Detected {
    bool initialised = false;
    bool stopped = false;
    HgSymmetries symmetries;
};

Detected detect(const HgLp& lp,
                std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max(),
                std::shared_ptr<zb::events::timer> stopSignal = nullptr) {
    Detected d;
    HgSymmetryDetection detection;
    detection.setLimits(deadline, std::move(stopSignal));
    detection.loadModelAsGraph(lp, 1e-9);
    d.initialised = detection.initializeDetection();
    if (d.initialised) detection.run(d.symmetries);
    d.stopped = detection.stopped();
    return d;
}

// The image of every column under a kept generator, as a full permutation of
// the model's columns (columns outside the domain stay).
std::vector<int> generatorOnColumns(const HgSymmetries& s, int generator, int numCol) {
    std::vector<int> image(static_cast<std::size_t>(numCol));
    for (int c = 0; c < numCol; ++c) image[static_cast<std::size_t>(c)] = c;
    const std::size_t n = s.domainColumns.size();
    for (std::size_t j = 0; j < n; ++j)
        image[static_cast<std::size_t>(s.domainColumns[j])] = s.generators[static_cast<std::size_t>(generator) * n + j];
    return image;
}

// True when permuting the columns maps the model onto itself: costs, bounds
// and types agree and every row, with its columns permuted, is a row of the
// model with the same sides.
bool mapsModelOntoItself(const TinyMip& m, const std::vector<int>& image) {
    const std::size_t n = m.cost.size();
    for (std::size_t c = 0; c < n; ++c) {
        const std::size_t d = static_cast<std::size_t>(image[c]);
        if (m.cost[c] != m.cost[d] || m.lower[c] != m.lower[d] || m.upper[c] != m.upper[d] || m.type[c] != m.type[d])
            return false;
    }
    for (std::size_t i = 0; i < m.rows.size(); ++i) {
        std::vector<double> permuted(n, 0.0);
        for (std::size_t c = 0; c < n; ++c) permuted[static_cast<std::size_t>(image[c])] = m.rows[i][c];
        bool found = false;
        for (std::size_t k = 0; k < m.rows.size() && !found; ++k)
            found = m.rows[k] == permuted && m.rowLower[k] == m.rowLower[i] && m.rowUpper[k] == m.rowUpper[i];
        if (!found) return false;
    }
    return true;
}

// ---- colours and the graph ----

TEST(symmetry_graph, colours_share_a_key_within_the_tolerance) {
    HgMatrixColoring coloring(1e-6);
    EXPECT_EQ(coloring.color(0.0), 1u);
    EXPECT_EQ(coloring.color(1.0), 2u);
    EXPECT_EQ(coloring.color(1.0 + 1e-7), 2u) << "a value just above 1 within the tolerance";
    EXPECT_EQ(coloring.color(-kInf), 3u);
    EXPECT_EQ(coloring.color(kInf), 4u);
    const std::uint32_t five = coloring.color(5.0);
    EXPECT_EQ(five, 5u) << "new colours start at 5";
    EXPECT_EQ(coloring.color(5.0 - 5e-7), five);
    EXPECT_EQ(coloring.color(7.0), 6u);
    EXPECT_EQ(coloring.color(5.1), 7u);
}

TEST(symmetry_graph, integer_and_continuous_columns_of_equal_bounds_differ_and_binaries_come_first) {
    // Columns: continuous in [0, 1], integer in [0, 1], integer in [0, 1];
    // one row over all three.
    const HgLp lp = tinyMip({{1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {kCont, kInt, kInt}, {{1, 1, 1}}, {-kInf}, {2}});
    HgSymmetryDetection d;
    d.loadModelAsGraph(lp, 1e-9);
    // Cells: the two binaries, then the continuous column, then the row.
    ASSERT_EQ(d.cellOrder.size(), 4u);
    EXPECT_EQ(d.vertexCell[1], 0);
    EXPECT_EQ(d.vertexCell[2], 0);
    EXPECT_EQ(d.cellLink[0], 2);
    EXPECT_EQ(d.vertexCell[0], 2);
    EXPECT_EQ(d.vertexCell[3], 3);
    // Every edge has its mirror with the same colour.
    ASSERT_EQ(d.edges.size(), 6u);
    for (int v = 0; v < 4; ++v)
        for (int j = d.edgeBegin[static_cast<std::size_t>(v)]; j < d.edgeBegin[static_cast<std::size_t>(v) + 1]; ++j) {
            const auto& e = d.edges[static_cast<std::size_t>(j)];
            bool mirrored = false;
            for (int k = d.edgeBegin[static_cast<std::size_t>(e.target)];
                 k < d.edgeBegin[static_cast<std::size_t>(e.target) + 1]; ++k)
                mirrored |= d.edges[static_cast<std::size_t>(k)].target == v &&
                            d.edges[static_cast<std::size_t>(k)].color == e.color;
            EXPECT_TRUE(mirrored) << "edge " << v << " -> " << e.target;
        }
}

TEST(symmetry_graph, detection_starts_only_when_a_column_stays_in_a_larger_cell) {
    const struct {
        const char* name;
        TinyMip model;
        bool expected;
    } cases[] = {
        {"columns told apart by their costs", {{1, 2}, {0, 0}, {1, 1}, {kInt, kInt}, {{1, 1}}, {-kInf}, {1}}, false},
        {"columns told apart by their coefficients",
         {{1, 1}, {0, 0}, {1, 1}, {kInt, kInt}, {{1, 2}}, {-kInf}, {2}},
         false},
        {"two equal columns", {{1, 1}, {0, 0}, {1, 1}, {kInt, kInt}, {{1, 1}}, {-kInf}, {1}}, true},
        {"no rows, equal columns", {{1, 1}, {0, 0}, {1, 1}, {kInt, kInt}, {}, {}, {}}, true},
        // Refinement splits the second pair apart through the rows.
        {"equal classes, different neighbourhoods",
         {{1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {kInt, kInt, kInt}, {{1, 1, 0}, {0, 1, 1}}, {-kInf, -kInf}, {1, 2}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HgLp lp = tinyMip(c.model);
        HgSymmetryDetection d;
        d.loadModelAsGraph(lp, 1e-9);
        EXPECT_EQ(d.initializeDetection(), c.expected);
    }
}

// ---- the search ----

TEST(symmetry_search, generators_map_the_model_onto_itself_and_orbitopes_take_their_columns) {
    const struct {
        const char* name;
        TinyMip model;
        int found;
        int orbitopes;
        int width;
        int height;
    } cases[] = {
        // Two equal binaries: one exchange, a one-row orbitope of width 2.
        {"two equal binaries", {{1, 1}, {0, 0}, {1, 1}, {kInt, kInt}, {{1, 1}}, {-kInf}, {1}}, 1, 1, 2, 1},
        // Three equal binaries in one row: width 3.
        {"three equal binaries",
         {{1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {kInt, kInt, kInt}, {{1, 1, 1}}, {-kInf}, {2}},
         2,
         1,
         3,
         1},
        // Three bins, three distinct items: the bins' columns (x(i, b) for every i
        // and y(b)) form one orbitope of width 3 and height 4.
        {"bin packing of distinct items", binPacking({3, 2, 4}, 3, 5), 2, 1, 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HgLp lp = tinyMip(c.model);
        const Detected d = detect(lp);
        ASSERT_TRUE(d.initialised);
        EXPECT_FALSE(d.stopped);
        EXPECT_EQ(d.symmetries.numFoundGenerators, c.found);
        ASSERT_EQ(static_cast<int>(d.symmetries.orbitopeMatrices.size()), c.orbitopes);
        const HgOrbitopeMatrix& o = d.symmetries.orbitopeMatrices[0];
        EXPECT_EQ(o.width, c.width);
        EXPECT_EQ(o.height, c.height);
        EXPECT_EQ(d.symmetries.numOrbitopeColumns(), c.width * c.height);
        // Exchanging any two matrix columns maps the model onto itself.
        for (int a = 0; a < o.width; ++a)
            for (int b = a + 1; b < o.width; ++b) {
                std::vector<int> image(c.model.cost.size());
                for (std::size_t k = 0; k < image.size(); ++k) image[k] = static_cast<int>(k);
                for (int r = 0; r < o.height; ++r) {
                    image[static_cast<std::size_t>(o.entry(r, a))] = o.entry(r, b);
                    image[static_cast<std::size_t>(o.entry(r, b))] = o.entry(r, a);
                }
                EXPECT_TRUE(mapsModelOntoItself(c.model, image)) << "columns " << a << ", " << b;
            }
        // The orbitope took every column: no generator and no domain left.
        EXPECT_EQ(d.symmetries.numKeptGenerators, 0);
        EXPECT_TRUE(d.symmetries.domainColumns.empty());
    }
}

TEST(symmetry_search, kept_generators_outside_orbitopes_are_automorphisms) {
    // Equal bins and two pairs of equal items: exchanges of bins and of
    // items move different numbers of columns of one component, so no
    // orbitope is recognised and the generators stay.
    const TinyMip packing = binPacking({3, 3, 2, 2}, 3, 5);
    const int numCol = static_cast<int>(packing.cost.size());
    const HgLp lp = tinyMip(packing);
    const Detected d = detect(lp);
    ASSERT_TRUE(d.initialised);
    EXPECT_GT(d.symmetries.numKeptGenerators, 0);
    EXPECT_TRUE(d.symmetries.orbitopeMatrices.empty());
    std::vector<int> identity(static_cast<std::size_t>(numCol));
    for (int c = 0; c < numCol; ++c) identity[static_cast<std::size_t>(c)] = c;
    for (int g = 0; g < d.symmetries.numKeptGenerators; ++g) {
        const std::vector<int> image = generatorOnColumns(d.symmetries, g, numCol);
        EXPECT_TRUE(mapsModelOntoItself(packing, image)) << "generator " << g;
        EXPECT_NE(image, identity) << "generator " << g << " moves nothing";
    }
    for (const int column : d.symmetries.domainColumns)
        EXPECT_EQ(d.symmetries.columnSlot[static_cast<std::size_t>(column)],
                  std::find(d.symmetries.domainColumns.begin(), d.symmetries.domainColumns.end(), column) -
                      d.symmetries.domainColumns.begin());
}

TEST(symmetry_search, equal_continuous_columns_alone_give_no_generator) {
    const HgLp lp = tinyMip({{1, 1}, {0, 0}, {1, 1}, {kCont, kCont}, {{1, 1}}, {-kInf}, {1}});
    const Detected d = detect(lp);
    ASSERT_TRUE(d.initialised);
    EXPECT_EQ(d.symmetries.numFoundGenerators, 0);
    EXPECT_TRUE(d.symmetries.generators.empty());
}

TEST(symmetry_search, a_split_past_the_end_of_the_best_certificate_is_never_refused) {
    // Two equal binaries: after refinement one cell of two columns.
    const HgLp lp = tinyMip({{1, 1}, {0, 0}, {1, 1}, {kInt, kInt}, {{1, 1}}, {-kInf}, {1}});
    HgSymmetryDetection d;
    d.loadModelAsGraph(lp, 1e-9);
    ASSERT_TRUE(d.initializeDetection());
    d.splitStack.clear();
    d.certificate.assign({7u, 9u});
    // The path matched the whole stored certificate; the storage behind the
    // stored values holds a value below any certificate value, which a read
    // past the end would take as a reason to refuse.
    std::vector<std::uint32_t> stored{7u, 9u, 0u};
    stored.pop_back();
    d.firstLeafCertificate = stored;
    d.bestLeafCertificate = std::move(stored);
    d.firstLeafMatch = 2;
    d.bestLeafMatch = 2;
    const int cell = 0;
    ASSERT_GT(d.cellLink[0] - cell, 1);
    EXPECT_TRUE(d.splitCell(cell, d.cellLink[0] - 1));
    EXPECT_EQ(d.certificate.size(), 3u);
}

TEST(symmetry_search, a_split_with_a_larger_value_than_the_best_leaf_is_refused) {
    const HgLp lp = tinyMip({{1, 1}, {0, 0}, {1, 1}, {kInt, kInt}, {{1, 1}}, {-kInf}, {1}});
    HgSymmetryDetection d;
    d.loadModelAsGraph(lp, 1e-9);
    ASSERT_TRUE(d.initializeDetection());
    d.splitStack.clear();
    d.certificate.clear();
    // A stored leaf whose first value is 0: any new value differs and is larger.
    d.firstLeafCertificate = {0u, 0u};
    d.bestLeafCertificate = {0u, 0u};
    d.firstLeafMatch = 0;
    d.bestLeafMatch = 0;
    const std::vector<int> before = d.cellLink;
    EXPECT_FALSE(d.splitCell(0, d.cellLink[0] - 1));
    EXPECT_EQ(d.cellLink, before) << "a refused split changes nothing";
    EXPECT_TRUE(d.certificate.empty());
}

TEST(symmetry_search, components_of_exchanges_are_full_orbitopes_and_cycles_are_not) {
    const HgLp binaries = tinyMip({{1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {kInt, kInt, kInt}, {}, {}, {}});
    const HgLp integers = tinyMip({{1, 1}, {0, 0}, {2, 2}, {kInt, kInt}, {}, {}, {}});
    // Generators on the active columns 0 .. n-1, one block of n images each.
    const struct {
        const char* name;
        const HgLp* lp;
        int numActive;
        std::vector<int> generators;
        bool orbitope;
        int width;
    } cases[] = {
        {"one exchange", &binaries, 2, {1, 0}, true, 2},
        {"exchanges (a b) and (b c)", &binaries, 3, {1, 0, 2, 0, 2, 1}, true, 3},
        {"exchanges (a b) and (a c), through the fallback", &binaries, 3, {1, 0, 2, 2, 1, 0}, true, 3},
        {"a cycle of three", &binaries, 3, {1, 2, 0}, false, 0},
        {"general integers", &integers, 2, {1, 0}, false, 0},
        {"moved counts differ", &binaries, 3, {1, 0, 2, 1, 2, 0}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HgSymmetryDetection d;
        d.model = c.lp;
        d.numColumns = c.lp->num_col_;
        d.numActiveColumns = c.numActive;
        for (int k = 0; k < c.numActive; ++k) {
            d.groundSet.push_back(k);
            d.groundIndex.push_back(k);
        }
        HgSymmetries s;
        s.generators = c.generators;
        s.numKeptGenerators = static_cast<int>(c.generators.size()) / c.numActive;
        const HgSymmetryDetection::ComponentData data = d.computeComponentData(s);
        ASSERT_EQ(data.componentStarts.size(), 2u);
        EXPECT_EQ(d.isFullOrbitope(data, 0, s), c.orbitope);
        if (!c.orbitope) {
            EXPECT_TRUE(s.orbitopeMatrices.empty());
            continue;
        }
        ASSERT_EQ(s.orbitopeMatrices.size(), 1u);
        EXPECT_EQ(s.orbitopeMatrices[0].width, c.width);
        EXPECT_EQ(s.orbitopeMatrices[0].height, 1);
        EXPECT_EQ(static_cast<int>(s.orbitopeOfColumn.size()), c.width);
    }
}

// ---- limits ----

// Twenty equal bins of eight items: symmetric enough that the search takes
// many leaves.
TinyMip largeBinPacking() { return binPacking(std::vector<double>(8, 2.0), 20, 5.0); }

TEST(symmetry_limits, an_expired_stop_signal_or_deadline_ends_detection_without_a_result) {
    const HgLp lp = tinyMip(largeBinPacking());
    {
        const Detected free = detect(lp);
        ASSERT_TRUE(free.initialised);
        EXPECT_FALSE(free.stopped);
        EXPECT_GT(free.symmetries.numFoundGenerators, 0) << "without a limit the model is symmetric";
    }
    linh_log_root root;
    expired_global_timer expired(root);
    const std::shared_ptr<zb::events::timer> signal = zb::current_root()->dispatcher()->find_timer("global_timer");
    ASSERT_NE(signal, nullptr);
    const auto past = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    const auto never = std::chrono::steady_clock::time_point::max();
    // The limits are given before the refinement of the initial partition,
    // or only once the search starts (the refinement is then done).
    const struct {
        const char* name;
        std::chrono::steady_clock::time_point deadline;
        std::shared_ptr<zb::events::timer> signal;
        bool beforeRefinement;
    } cases[] = {
        {"deadline passed before refinement", past, nullptr, true},
        {"stop signal before refinement", never, signal, true},
        {"deadline passed before the search", past, nullptr, false},
        {"stop signal before the search", never, signal, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HgSymmetryDetection detection;
        if (c.beforeRefinement) detection.setLimits(c.deadline, c.signal);
        detection.loadModelAsGraph(lp, 1e-9);
        const bool initialised = detection.initializeDetection();
        EXPECT_NE(initialised, c.beforeRefinement) << "a stopped refinement finds no symmetry";
        HgSymmetries symmetries;
        if (initialised) {
            detection.setLimits(c.deadline, c.signal);
            detection.run(symmetries);
        }
        EXPECT_TRUE(detection.stopped());
        EXPECT_EQ(symmetries.numFoundGenerators, 0);
        EXPECT_TRUE(symmetries.generators.empty());
        EXPECT_TRUE(symmetries.orbitopeMatrices.empty());
    }
}

// ---- orbitope fixing ----

// Integer columns with the given upper bounds (lower bounds 0, costs 1)
// under the given rows, set up without presolve.
MipFixture integerFixture(std::vector<double> upper, std::vector<std::vector<double>> rows,
                          std::vector<double> rowLower, std::vector<double> rowUpper) {
    TinyMip m;
    m.cost.assign(upper.size(), 1.0);
    m.lower.assign(upper.size(), 0.0);
    m.type.assign(upper.size(), kInt);
    m.upper = std::move(upper);
    m.rows = std::move(rows);
    m.rowLower = std::move(rowLower);
    m.rowUpper = std::move(rowUpper);
    return MipFixture(tinyMip(m));
}

// Binaries 0 .. n-1 under one row that binds nothing.
MipFixture freeBinaries(int n) {
    const std::vector<double> ones(static_cast<std::size_t>(n), 1.0);
    return integerFixture(ones, {ones}, {-kInf}, {static_cast<double>(n)});
}

HgOrbitopeMatrix orbitope(HgCliqueTable& cliques, int width, int height, std::vector<int> entries,
                          std::vector<HgOrbitopeMatrix::RowPackingStatus> rowTypes) {
    HgOrbitopeMatrix o;
    o.width = width;
    o.height = height;
    o.entryColumns = std::move(entries);
    o.determineOrbitopeType(cliques);
    o.rowPacking = std::move(rowTypes);
    o.numPackingRows = static_cast<int>(std::count_if(o.rowPacking.begin(), o.rowPacking.end(), [](auto status) {
        return status == HgOrbitopeMatrix::kPacking || status == HgOrbitopeMatrix::kComplementPacking;
    }));
    return o;
}

struct Bound {
    int column;
    HgBoundType type;
    double value;
};

TEST(symmetry_orbitopes, fixing_keeps_matrix_columns_in_decreasing_order_on_the_rows_branched_on) {
    constexpr auto kUnknown = HgOrbitopeMatrix::kUnknown;
    constexpr auto kPacking = HgOrbitopeMatrix::kPacking;
    constexpr auto kLower = HgBoundType::kLower;
    constexpr auto kUpper = HgBoundType::kUpper;
    const struct {
        const char* name;
        int width;
        int height;
        std::vector<int> entries;
        std::vector<HgOrbitopeMatrix::RowPackingStatus> rowTypes;
        std::vector<Bound> branching;
        bool infeasible;
        int count;
        // Expected bounds (column, lower, upper) after the call.
        std::vector<std::tuple<int, double, double>> bounds;
    } cases[] = {
        {"full row (free, 1, free): the first entry becomes 1, the last stays free",
         3,
         1,
         {0, 1, 2},
         {kUnknown},
         {{1, kLower, 1}},
         false,
         1,
         {{0, 1, 1}, {2, 0, 1}}},
        {"full row (0, 1) has no ordered completion",
         2,
         1,
         {0, 1},
         {kUnknown},
         {{0, kUpper, 0}, {1, kLower, 1}},
         true,
         0,
         {}},
        {"packing row marked in matrix column 2", 3, 1, {0, 1, 2}, {kPacking}, {{2, kLower, 1}}, true, 0, {}},
        {"packing row marked in matrix column 0: the rest of the row is unmarked",
         3,
         1,
         {0, 1, 2},
         {kPacking},
         {{0, kLower, 1}},
         false,
         2,
         {{1, 0, 0}, {2, 0, 0}}},
        // Packing rows (x0, x1, x2) and (x3, x4, x5), listed in this order.
        {"two packing rows, nothing marked: the later matrix columns become unmarked",
         3,
         2,
         {0, 3, 1, 4, 2, 5},
         {kPacking, kPacking},
         {{0, kUpper, 0}, {3, kUpper, 0}},
         false,
         4,
         {{1, 0, 0}, {2, 0, 0}, {4, 0, 0}, {5, 0, 0}}},
        {"two packing rows, the first marked in column 0: the second keeps column 1 free",
         3,
         2,
         {0, 3, 1, 4, 2, 5},
         {kPacking, kPacking},
         {{0, kLower, 1}, {3, kUpper, 0}},
         false,
         3,
         {{1, 0, 0}, {2, 0, 0}, {4, 0, 1}, {5, 0, 0}}},
        {"two packing rows, the second marked where the first cannot follow",
         3,
         2,
         {0, 3, 1, 4, 2, 5},
         {kPacking, kPacking},
         {{0, kUpper, 0}, {4, kLower, 1}},
         true,
         0,
         {}},
        // Rows (x0, x1) packing and (x2, x3) of neither kind: full fixing
        // for both, which completes x1 = 1, x2 = 0 to columns (1, 0), (1, 0).
        {"a packing row and a row of neither kind use full fixing",
         2,
         2,
         {0, 2, 1, 3},
         {kPacking, kUnknown},
         {{1, kLower, 1}, {2, kUpper, 0}},
         false,
         2,
         {{0, 1, 1}, {3, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MipFixture f = freeBinaries(6);
        HgDomain domain = f.domain();
        const HgOrbitopeMatrix o = orbitope(f.data().cliqueTable, c.width, c.height, c.entries, c.rowTypes);
        for (const Bound& b : c.branching)
            domain.changeBound(HgDomainChange{b.value, b.column, b.type}, HgDomain::Reason::branching());
        ASSERT_FALSE(domain.infeasible);
        const int count = o.orbitalFixing(domain);
        EXPECT_EQ(domain.infeasible, c.infeasible);
        EXPECT_EQ(count, c.count);
        for (const auto& [column, lower, upper] : c.bounds) {
            EXPECT_EQ(domain.colLower[column], lower) << "column " << column;
            EXPECT_EQ(domain.colUpper[column], upper) << "column " << column;
        }
    }
}

TEST(symmetry_orbitopes, branching_in_a_packing_row_moves_to_its_first_free_entry) {
    MipFixture f = freeBinaries(4);
    const HgOrbitopeMatrix o = orbitope(f.data().cliqueTable, 3, 1, {0, 1, 2}, {HgOrbitopeMatrix::kPacking});
    const std::vector<double> lower{0, 0, 0, 0};
    const std::vector<double> upper{0, 1, 1, 1};
    EXPECT_EQ(o.getBranchingColumn(lower, upper, 2), 1) << "column 0 is fixed, column 1 free";
    EXPECT_EQ(o.getBranchingColumn(lower, upper, 1), 1);
    EXPECT_EQ(o.getBranchingColumn(lower, upper, 3), 3) << "a column outside the orbitope";
    const HgOrbitopeMatrix full = orbitope(f.data().cliqueTable, 3, 1, {0, 1, 2}, {HgOrbitopeMatrix::kUnknown});
    EXPECT_EQ(full.getBranchingColumn(lower, upper, 2), 2) << "a row of neither kind";
}

TEST(symmetry_orbitopes, a_row_is_a_packing_row_when_one_clique_holds_all_its_entries) {
    MipFixture f = freeBinaries(6);
    HgCliqueTable& cliques = f.data().cliqueTable;
    using V = HgCliqueTable::CliqueVar;
    // Row 0: x0, x1, x2 at most one is 1. Row 1: x3, x4, x5 at most one is 0.
    std::vector<V> ones{V(0, 1), V(1, 1), V(2, 1)};
    cliques.addClique(f.mip(), ones.data(), 3);
    std::vector<V> zeros{V(3, 0), V(4, 0), V(5, 0)};
    cliques.addClique(f.mip(), zeros.data(), 3);
    HgOrbitopeMatrix o;
    o.width = 3;
    o.height = 2;
    o.entryColumns = {0, 3, 1, 4, 2, 5};
    o.determineOrbitopeType(cliques);
    ASSERT_EQ(o.rowPacking.size(), 2u);
    EXPECT_EQ(o.rowPacking[0], HgOrbitopeMatrix::kPacking);
    EXPECT_EQ(o.rowPacking[1], HgOrbitopeMatrix::kComplementPacking);
    EXPECT_EQ(o.numPackingRows, 2);
    EXPECT_EQ(*o.rowOfColumn.find(4), 1);
}

// ---- stabiliser orbits ----

// Generators (0 1) and (2 3) on the domain {0, 1, 2, 3, 4}; column 4 is a
// general integer every generator fixes, column 5 is outside the domain.
HgSymmetries twoExchanges() {
    HgSymmetries s;
    s.domainColumns = {0, 1, 2, 3, 4};
    s.columnSlot = {0, 1, 2, 3, 4, -1};
    s.generators = {1, 0, 2, 3, 4, 0, 1, 3, 2, 4};
    s.numKeptGenerators = 2;
    s.numFoundGenerators = 2;
    return s;
}

// Binaries 0 .. 3 and 5, general integer 4 in [0, 3], under one row that
// binds nothing, or under the given one.
MipFixture orbitModel(std::vector<double> row = {1, 1, 1, 1, 1, 1}, double rowLower = -kInf, double rowUpper = 20) {
    return integerFixture({1, 1, 1, 1, 3, 1}, {std::move(row)}, {rowLower}, {rowUpper});
}

TEST(symmetry_orbits, branched_columns_restrict_the_generators_that_count) {
    const struct {
        const char* name;
        std::vector<Bound> branching;
        std::vector<int> orbitColumns;
        std::vector<int> stableColumns;
    } cases[] = {
        {"root: the orbits of the whole group", {}, {0, 1, 2, 3}, {4}},
        {"a binary's upper bound lowered keeps every generator", {{0, HgBoundType::kUpper, 0}}, {0, 1, 2, 3}, {4}},
        {"a binary's lower bound raised drops the generator moving it",
         {{0, HgBoundType::kLower, 1}},
         {2, 3},
         {0, 1, 4}},
        {"a general integer's upper bound lowered counts", {{4, HgBoundType::kUpper, 2}}, {0, 1, 2, 3}, {4}},
    };
    const HgSymmetries s = twoExchanges();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MipFixture f = orbitModel();
        HgDomain domain = f.domain();
        for (const Bound& b : c.branching)
            domain.changeBound(HgDomainChange{b.value, b.column, b.type}, HgDomain::Reason::branching());
        StabilizerOrbitWorkspace workspace;
        const std::shared_ptr<const StabilizerOrbits> orbits = s.computeStabilizerOrbits(domain, workspace);
        std::vector<int> columns = orbits->orbitColumns;
        std::sort(columns.begin(), columns.end());
        EXPECT_EQ(columns, c.orbitColumns);
        EXPECT_EQ(orbits->stableColumns, c.stableColumns);
        for (const int column : c.stableColumns) EXPECT_TRUE(orbits->isStabilized(column)) << column;
        for (const int column : c.orbitColumns) EXPECT_FALSE(orbits->isStabilized(column)) << column;
        EXPECT_TRUE(orbits->isStabilized(5)) << "a column outside the symmetry domain";
        // Orbits are contiguous ranges of two columns each.
        ASSERT_EQ(orbits->orbitBegin.size(), c.orbitColumns.size() / 2 + 1);
        for (std::size_t k = 0; k + 1 < orbits->orbitBegin.size(); ++k)
            EXPECT_EQ(orbits->orbitBegin[k + 1] - orbits->orbitBegin[k], 2);
    }
}

TEST(symmetry_orbits, a_fixed_column_fixes_its_whole_orbit) {
    const HgSymmetries s = twoExchanges();
    {
        SCOPED_TRACE("fixed to 0");
        MipFixture f = orbitModel();
        HgDomain domain = f.domain();
        StabilizerOrbitWorkspace workspace;
        const auto orbits = s.computeStabilizerOrbits(domain, workspace);
        domain.changeBound(HgBoundType::kUpper, 2, 0.0);
        EXPECT_EQ(orbits->orbitalFixing(domain), 1);
        EXPECT_FALSE(domain.infeasible);
        EXPECT_EQ(domain.colUpper[3], 0.0);
        EXPECT_EQ(domain.colUpper[0], 1.0) << "other orbits stay";
    }
    {
        SCOPED_TRACE("fixed to 0 and to 1 in one orbit");
        MipFixture f = orbitModel();
        HgDomain domain = f.domain();
        StabilizerOrbitWorkspace workspace;
        const auto orbits = s.computeStabilizerOrbits(domain, workspace);
        domain.changeBound(HgBoundType::kUpper, 2, 0.0);
        domain.changeBound(HgBoundType::kLower, 3, 1.0);
        ASSERT_FALSE(domain.infeasible);
        orbits->orbitalFixing(domain);
        EXPECT_TRUE(domain.infeasible);
    }
    {
        // x0 + x3 >= 1: fixing x3 to 0 propagates x0 = 1 in the first
        // orbit, so the scan starts again and fixes x1 too.
        SCOPED_TRACE("propagation fixes an earlier orbit");
        MipFixture f = orbitModel({1, 0, 0, 1, 0, 0}, 1.0, kInf);
        HgDomain domain = f.domain();
        StabilizerOrbitWorkspace workspace;
        const auto orbits = s.computeStabilizerOrbits(domain, workspace);
        domain.changeBound(HgBoundType::kUpper, 2, 0.0);
        orbits->orbitalFixing(domain);
        EXPECT_FALSE(domain.infeasible);
        EXPECT_EQ(domain.colUpper[3], 0.0);
        EXPECT_EQ(domain.colLower[0], 1.0);
        EXPECT_EQ(domain.colLower[1], 1.0);
    }
}

// ---- whole solves ----

struct SymmetrySolve {
    HgModelStatus status = HgModelStatus::kNotset;
    double objective = 0;
    std::vector<double> x;
    int generators = 0;
    int orbitopes = 0;
    int packingRows = 0;
    // Calls on the MIP clocks (with the clock table switched on).
    int symmetryCalls = 0;
    int heuristicCalls = 0;
};

// Solves with or without symmetry detection; `cliques`, when given, is the
// clique table the solve starts from. Detection is finished only when the
// root node is queued for a search, so a solve closed at the root never
// exercises orbitope or orbital fixing. On models this small the LP bound,
// rounded up for the integral objective, closes the root as soon as an
// optimal point is known; feasibility jump (before the root) and RENS (whose
// dive and sub-MIP at the root find the optimum of whatever the rounding
// heuristics left open) stay off, so that such points come from the search.
SymmetrySolve solveMip(const TinyMip& m, bool detectSymmetry, const HgCliqueTable* cliques = nullptr,
                       bool timed = false) {
    HgOptions options;
    // The clock table is written only by a solver whose output is on.
    if (timed) options.analysis_level |= kAnalyseMipTime;
    options.output_flag = timed;
    options.setLogOptions();
    options.time_limit = 30;
    options.mip_detect_symmetry = detectSymmetry;
    options.mip_heuristic_run_feasibility_jump = false;
    options.mip_heuristic_run_rens = false;
    HgCallback callback;
    const HgLp lp = tinyMip(m);
    HgMipSolver solver(callback, options, lp, HgSolution(), false, 0);
    solver.cliqueTableInit = cliques;
    solver.run();
    SymmetrySolve s;
    s.status = solver.modelStatus;
    s.objective = solver.solutionObjective;
    s.x = solver.solution;
    s.symmetryCalls = solver.analysis.mipTimerNumCall(kMipClockSymmetryDetection);
    s.heuristicCalls = solver.analysis.mipTimerNumCall(kMipClockPrimalHeuristics);
    if (solver.mipData) {
        s.generators = solver.mipData->symmetries.numFoundGenerators;
        s.orbitopes = static_cast<int>(solver.mipData->symmetries.orbitopeMatrices.size());
        for (const HgOrbitopeMatrix& o : solver.mipData->symmetries.orbitopeMatrices) s.packingRows += o.numPackingRows;
    }
    return s;
}

// The item rows of a bin packing as cliques, in the clique table of a
// fixture over the model, to start a solve from.
struct ItemCliques {
    MipFixture fixture;

    ItemCliques(const TinyMip& m, int items, int bins) : fixture(tinyMip(m)) {
        for (int i = 0; i < items; ++i) {
            std::vector<HgCliqueTable::CliqueVar> clique;
            for (int b = 0; b < bins; ++b) clique.emplace_back(i * bins + b, 1);
            fixture.data().cliqueTable.addClique(fixture.mip(), clique.data(), bins);
        }
    }
    const HgCliqueTable* table() { return &fixture.data().cliqueTable; }
};

TEST(symmetry_solve, bin_packing_needs_two_bins_with_and_without_symmetry_detection) {
    const TinyMip packing = binPacking({3, 3, 2, 2}, 3, 5);
    for (const bool detectSymmetry : {true, false}) {
        SCOPED_TRACE(detectSymmetry ? "detection on" : "detection off");
        linh_solver solver({.mip = &mipSolverEntry()});
        solver.setOptionValue("output_flag", false);
        solver.setOptionValue("time_limit", 30.0);
        solver.setOptionValue("mip_detect_symmetry", detectSymmetry);
        ASSERT_NE(solver.passModel(tinyMip(packing)), HgStatus::kError);
        solver.run();
        EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kOptimal);
        EXPECT_NEAR(solver.getInfo().objective_function_value, 2, 1e-9);
        EXPECT_TRUE(testing::feasibleIn(tinyMip(packing), solver.getSolution().col_value));
    }
}

TEST(symmetry_solve, the_clock_table_counts_detection_and_heuristics_without_changing_the_answer) {
    const TinyMip packing = binPacking({3, 3, 2, 2}, 3, 5);
    for (const bool detectSymmetry : {true, false}) {
        SCOPED_TRACE(detectSymmetry ? "detection on" : "detection off");
        linh_log_root root;
        const SymmetrySolve timed = solveMip(packing, detectSymmetry, nullptr, true);
        const SymmetrySolve plain = solveMip(packing, detectSymmetry);
        EXPECT_EQ(timed.status, HgModelStatus::kOptimal);
        EXPECT_NEAR(timed.objective, 2, 1e-9);
        EXPECT_EQ(timed.objective, plain.objective);
        EXPECT_EQ(timed.generators, plain.generators);
        EXPECT_EQ(timed.symmetryCalls, detectSymmetry ? 1 : 0);
        EXPECT_GT(timed.heuristicCalls, 0);
        EXPECT_EQ(plain.symmetryCalls + plain.heuristicCalls, 0) << "no clock runs unless switched on";
        EXPECT_TRUE(root.log().contains_part("MipSolve_-time  Primal heuristics"));
        EXPECT_EQ(root.log().contains_part("MipSolve_-time  Symmetry detection"), detectSymmetry);
        EXPECT_FALSE(root.log().contains_part("still running"));
    }
}

TEST(symmetry_solve, symmetric_models_keep_an_optimum_under_orbitope_and_orbital_fixing) {
    std::mt19937 random(20261218);
    std::uniform_int_distribution<int> size(2, 6);
    std::uniform_int_distribution<int> capacity(6, 9);
    std::uniform_int_distribution<int> cost(-3, 2);
    constexpr int kItems = 4;
    constexpr int kBins = 3;
    int withSymmetry = 0;
    int withPackingRows = 0;
    for (int trial = 0; trial < 40; ++trial) {
        SCOPED_TRACE(trial);
        // Four items into three equal bins (15 columns, every point listed
        // below); with three items nearly every model closes at the root.
        // Every third model packs items at most once, for a profit.
        std::vector<double> sizes;
        std::vector<double> itemCost;
        for (int i = 0; i < kItems; ++i) sizes.push_back(size(random));
        for (int i = 0; i < kItems; ++i) itemCost.push_back(cost(random));
        TinyMip m = binPacking(sizes, kBins, capacity(random), itemCost);
        if (trial % 3 == 0)
            for (int i = 0; i < kItems; ++i) m.rowLower[static_cast<std::size_t>(i)] = -kInf;
        double best = kInf;
        for (const std::vector<double>& x : testing::integerPoints(tinyMip(m))) {
            double value = 0;
            for (std::size_t j = 0; j < x.size(); ++j) value += m.cost[j] * x[j];
            best = std::min(best, value);
        }
        // The item rows are cliques: given to the solve, they make the
        // orbitope rows of the items packing rows.
        ItemCliques itemCliques(m, kItems, kBins);
        const std::array<const HgCliqueTable*, 2> startTables{nullptr, itemCliques.table()};
        for (const HgCliqueTable* cliques : startTables) {
            SCOPED_TRACE(cliques ? "item cliques given" : "no cliques given");
            const SymmetrySolve s = solveMip(m, true, cliques);
            if (best == kInf) {
                EXPECT_EQ(s.status, HgModelStatus::kInfeasible);
                continue;
            }
            ASSERT_EQ(s.status, HgModelStatus::kOptimal);
            EXPECT_NEAR(s.objective, best, 1e-9);
            EXPECT_TRUE(testing::feasibleIn(tinyMip(m), s.x));
            if (s.generators > 0) ++withSymmetry;
            if (s.packingRows > 0) ++withPackingRows;
        }
    }
    EXPECT_GT(withSymmetry, 0) << "no model reached symmetry detection";
    EXPECT_GT(withPackingRows, 0) << "no orbitope with packing rows";
}

TEST(symmetry_solve, searches_that_branch_reach_the_same_optimum_with_and_without_detection) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> size(1, 6);
    std::uniform_int_distribution<int> cost(-4, 2);
    int withOrbitopes = 0;
    for (int trial = 0; trial < 100; ++trial) {
        SCOPED_TRACE(trial);
        // Five to eight items into three to five equal bins; odd trials pack
        // items at most once, for a profit.
        const int items = 5 + trial % 4;
        const int bins = 3 + trial % 3;
        std::vector<double> sizes;
        std::vector<double> itemCost;
        for (int i = 0; i < items; ++i) {
            sizes.push_back(size(random));
            itemCost.push_back(trial % 2 ? cost(random) : 0);
        }
        TinyMip m = binPacking(sizes, bins, 7 + trial % 4, itemCost);
        if (trial % 2) {
            for (int i = 0; i < items; ++i) m.rowLower[static_cast<std::size_t>(i)] = -kInf;
        }
        ItemCliques cliques(m, items, bins);
        const SymmetrySolve on = solveMip(m, true, cliques.table());
        const SymmetrySolve off = solveMip(m, false, cliques.table());
        ASSERT_EQ(on.status, off.status);
        if (on.status != HgModelStatus::kOptimal) continue;
        EXPECT_NEAR(on.objective, off.objective, 1e-9);
        EXPECT_TRUE(testing::feasibleIn(tinyMip(m), on.x));
        if (on.orbitopes > 0) ++withOrbitopes;
    }
    EXPECT_GT(withOrbitopes, 0);
}

}  // namespace
}  // namespace linh::testing

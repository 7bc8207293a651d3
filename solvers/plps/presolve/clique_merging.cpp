/*
 * Collects the rows that is_clique() accepts and stores the pairs of their columns as conflicts in
 * one graph. A parallel pass then grows each such row against the graph, which it only reads, and
 * keeps a result in a per-thread list when the grown clique covers other collected rows. The lists
 * are joined, sorted and written as one transaction per merge, in which the start row gains the
 * new columns and the covered rows become redundant. Covered rows are held as positions in the
 * collected list, the start row as a problem row index.
 */
#include "solvers/plps/presolve/clique_merging.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/combinable.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/partitioner.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include "solvers/plps/problem/plps_param.h"

namespace plps {

CliqueMerging::CliqueMerging() {
    setName("cliquemerging");
    setTiming(ComplexityClass::medium);
    setColumnRequirement(ColumnRequirement::integral);
    setEnabled(false);
}

// Replaces the member defaults and the disabled state set by the constructor, so the limits used
// by execute() are those of the parameters once this has run.
bool CliqueMerging::initialize(const Problem& /*problem*/) {
    m_max_edges = plps_param::get_int(plps_param::clique_max_edges_parall);
    m_max_clique_size = plps_param::get_int(plps_param::clique_max_clique_size);
    m_max_greedy_calls = plps_param::get_int(plps_param::clique_max_greedy_calls);
    m_max_calls = plps_param::get_int(plps_param::clique_max_calls);
    setEnabled(plps_param::get_bool(plps_param::clique_merging_enabled));
    return false;
}

// Reads the row as a sum of positive weights m <= side, negating a >= row, and accepts it when
// each weight fits alone but no two fit together. With binaries, 3x + 2y <= 4 passes: 3 and 2 fit,
// 5 does not. 2x + 2y <= 4 fails, because both columns may be 1.
bool CliqueMerging::is_clique(const Problem& problem, int row, const Num& num) {
    const ConstraintMatrix& matrix = problem.matrix;
    const RowFlags f = matrix.rowFlagList[at(row)];
    if ((f.test(RowFlag::kLhsInfinite) && f.test(RowFlag::kRhsInfinite)) || f.test(RowFlag::kRedundantRow))
        return false;
    const SparseVectorView line = matrix.getRowCoefficients(row);
    if (line.length < 2) return false;
    const double eps = num.epsilon;
    // A row with two finite sides starts with both forms open. The sign of its first coefficient
    // picks one, and a later coefficient of the other sign is rejected.
    bool lessForm = !f.test(RowFlag::kRhsInfinite);
    bool greaterForm = !f.test(RowFlag::kLhsInfinite);
    double smallest = std::numeric_limits<double>::infinity();
    for (int k = 0; k < line.length; ++k) {
        const int col = line.indices[k];
        const double a = line.values[k];
        if (!problem.domains.flags[at(col)].test(ColFlag::kIntegerCol) ||
            std::abs(problem.domains.upper_bounds[at(col)] - 1.0) > eps ||
            std::abs(problem.domains.lower_bounds[at(col)]) > eps)
            return false;
        double side = 0.0;
        if (lessForm && a > eps) {
            greaterForm = false;
            side = matrix.rightSides[at(row)];
        } else if (greaterForm && a < -eps) {
            lessForm = false;
            side = -matrix.leftSides[at(row)];
        } else {
            return false;
        }
        const double m = std::abs(a);
        // Any two columns exceed the side together, each alone fits.
        if (!(smallest + m - side > eps) || m - side > eps) return false;
        // Testing each weight against the smallest earlier one is enough, since its sum with a
        // larger weight exceeds the side as well. Infinity at the start lets the first column pass
        // the pair test.
        if (m < smallest - eps) smallest = m;
    }
    // The other side must allow all columns at 0; an infinite side does.
    if (lessForm) return f.test(RowFlag::kLhsInfinite) || matrix.leftSides[at(row)] <= eps;
    return f.test(RowFlag::kRhsInfinite) || matrix.rightSides[at(row)] >= -eps;
}

namespace {

using Edge = std::pair<int, int>;

// A grown clique: its new columns followed by the start row, and the
// clique-list positions of the rows it covers.
using Merge = std::pair<std::vector<int>, std::vector<int>>;

struct Graph {
    std::set<Edge> edges;
    std::map<int, std::set<int>> adjacency;
};

}  // namespace

PresolveStatus CliqueMerging::execute(const Problem& problem, const ProblemUpdate& /*update*/, const Num& num,
                                      Reductions& reductions, const Timer& /*timer*/, int& /*cause*/) {
    const ConstraintMatrix& matrix = problem.matrix;
    const std::vector<double> lower = problem.domains.lower_bounds;
    const std::vector<double> upper = problem.domains.upper_bounds;
    const std::size_t maxEdges = static_cast<std::size_t>(m_max_edges);
    const int maxSize = m_max_clique_size;

    std::vector<int> cliqueRows;
    Graph graph;
    for (int row = 0; row < problem.getNRows(); ++row) {
        // The length limit is strict: with a limit of 100, a row of 100 columns stays out of both
        // the list and the graph.
        if (!matrix.rowFlagList[at(row)].test(RowFlag::kRedundantRow) && is_clique(problem, row, num) &&
            matrix.rowLengths[at(row)] < maxSize) {
            cliqueRows.push_back(row);
            const SparseVectorView line = matrix.getRowCoefficients(row);
            for (int k = 0; k < line.length; ++k) {
                const int c = line.indices[k];
                // This reference survives the insertions for d below, because std::map never moves
                // its nodes.
                auto& adjC = graph.adjacency[c];
                for (int l = 0; l < k; ++l) {
                    const int d = line.indices[l];
                    // Pairs are stored in both directions so that a lookup needs no ordering. A
                    // row with 3 columns therefore adds up to 6 edges, and the edge limit counts
                    // them that way.
                    graph.edges.insert({d, c});
                    graph.edges.insert({c, d});
                    graph.adjacency[d].insert(c);
                    adjC.insert(d);
                }
            }
        }
        // Checked after a whole row has been added, so the total may pass the limit, but each
        // collected row has all its conflicts in the graph. The lookup of adjacency.at() below
        // relies on this.
        if (graph.edges.size() > maxEdges) break;
    }

    const int n = static_cast<int>(cliqueRows.size());
    const auto used = std::make_unique<std::atomic<bool>[]>(at(n));
    for (int i = 0; i < n; ++i) used[at(i)].store(false);
    tbb::combinable<std::vector<Merge>> found;
    const std::size_t maxNew = 2 * static_cast<std::size_t>(maxSize);

    tbb::parallel_for(tbb::blocked_range<int>(0, n, 1), [&](const tbb::blocked_range<int>& range) {
        for (int i = range.begin(); i != range.end(); ++i) {
            // The limit applies to the position in the list, not to the number of searches done,
            // so skipped rows use it up too.
            if (i > m_max_greedy_calls) return;
            if (used[at(i)].load()) continue;
            const int start = cliqueRows[at(i)];
            const SparseVectorView line = matrix.getRowCoefficients(start);
            std::set<int> clique(line.indices, line.indices + line.length);
            std::vector<int> added;
            // A column can join only if it conflicts with every member, so the neighbours of any
            // one member include all candidates. The value is copied before the clique grows and
            // stays the same when a smaller column joins.
            const int smallest = *clique.begin();
            for (const int g : graph.adjacency.at(smallest)) {
                if (added.size() >= maxNew) break;
                if (clique.count(g) != 0) continue;
                // The clique includes the columns added so far, so new columns are checked against
                // each other as well as against the start row.
                const bool joins = std::all_of(clique.begin(), clique.end(), [&](int l) {
                    return graph.edges.count({g, l}) != 0;
                });
                if (!joins) continue;
                clique.insert(g);
                added.push_back(g);
            }
            std::vector<int> covered;
            // This runs even if no column was added, so a row whose columns already contain those
            // of another row still yields a merge.
            for (int j = 0; j < n; ++j) {
                if (j == i) continue;
                const SparseVectorView other = matrix.getRowCoefficients(cliqueRows[at(j)]);
                if (std::all_of(other.indices, other.indices + other.length,
                                [&](int c) { return clique.count(c) != 0; })) {
                    covered.push_back(j);
                    used[at(j)].store(true);
                }
            }
            if (covered.empty()) continue;
            added.push_back(start);
            found.local().emplace_back(std::move(added), std::move(covered));
        }
    });

    std::vector<Merge> merges;
    found.combine_each([&](const std::vector<Merge>& part) { merges.insert(merges.end(), part.begin(), part.end()); });
    // Which thread found a merge affects its place in the joined list; sorting by content removes
    // that dependence.
    std::sort(merges.begin(), merges.end());

    for (const Merge& merge : merges) {
        const int start = merge.first.back();
        const SparseVectorView line = matrix.getRowCoefficients(start);
        const std::size_t newCount = merge.first.size() - 1;
        reductions.startTransaction();
        for (int k = 0; k < line.length; ++k) {
            reductions.lockCol(line.indices[k]);
            reductions.lockColBounds(line.indices[k]);
        }
        for (std::size_t k = 0; k < newCount; ++k) {
            reductions.lockCol(merge.first[k]);
            reductions.lockColBounds(merge.first[k]);
        }
        for (const int pos : merge.second) reductions.lockRow(cliqueRows[at(pos)]);
        reductions.lockRow(start);
        const int c0 = line.indices[0];
        const double a0 = line.values[0];
        for (std::size_t k = 0; k < newCount; ++k) {
            const int c = merge.first[k];
            // The columns are binary, so both bound factors are 1 up to the tolerance and the new
            // entry equals the start row's first coefficient, sign included.
            const double value = (upper[at(c)] - lower[at(c)]) * (upper[at(c0)] - std::abs(lower[at(c0)])) * a0;
            reductions.changeMatrixEntry(start, c, value);
        }
        for (const int pos : merge.second) reductions.markRowRedundant(cliqueRows[at(pos)]);
        reductions.closeTransaction();
    }

    // Counts calls that found nothing too; with a limit of 1 the method switches itself off after
    // its first run.
    if (++m_calls >= m_max_calls) setEnabled(false);
    return merges.empty() ? PresolveStatus::unchanged : PresolveStatus::reduced;
}

}  // namespace plps

#pragma once
// HgCliqueTable: the conflict graph of the binary columns of one MIP, kept as
// a set of cliques of binary literals (at most one literal of a clique is
// true; exactly one for an equality clique). Two literals are adjacent when a
// stored clique holds both.
//
// Storage: the literals of all cliques in one array (`entries`); per literal a
// hash trie of the two-literal cliques that hold it and a hash trie mapping the
// longer cliques that hold it to the literal's position; every two-literal
// clique also under its ordered pair in `pairIndex`. Freed clique ids and
// freed stretches of `entries` are reused, never compacted.
//
// The table answers adjacency questions (neighbourhood queries run as tasks of
// the task executor on large tables), draws the consequences of new cliques
// (fixings, complementary literals turned into column substitutions), separates
// clique cuts, finds maximal cliques and clique partitions by a bounded
// Bron-Kerbosch search (iterative, with an explicit frame stack), and merges
// cliques. Users call it from one thread at a time.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "solvers/linh/presolve/HgIntVector.h"
#include "solvers/linh/util/HgHashTable.h"
#include "solvers/linh/util/HgHashTree.h"
#include "solvers/linh/util/HgRandom.h"

namespace linh {

class HgCutPool;
class HgDomain;
class HgLp;
class HgMipSolver;
namespace presolve {
class HgPostsolveStack;
}

class HgCliqueTable {
public:
    template <typename T>
    using IntVector = presolve::HgIntVector<T>;

    // A binary literal: column (bits 0-30) and the value (bit 31) for which the
    // literal is true. Compared and hashed as one word.
    struct CliqueVar {
        int col : 31;
        std::uint32_t val : 1;

        CliqueVar() : col(0), val(0) {}
        CliqueVar(int column, int value) : col(column & 0x3fffffff), val(static_cast<std::uint32_t>(value) & 1u) {}

        // 2 * col + val: the index of all per-literal arrays.
        int index() const { return 2 * col + static_cast<int>(val); }
        CliqueVar complement() const { return CliqueVar(col, 1 - static_cast<int>(val)); }
        // Weight of the literal under a point: x[col] for value 1, 1 - x[col] for value 0.
        double weight(const std::vector<double>& sol) const {
            const double x = sol[static_cast<std::size_t>(col)];
            return val ? x : 1.0 - x;
        }
        std::uint32_t word() const {
            return static_cast<std::uint32_t>(col) | (static_cast<std::uint32_t>(val) << 31u);
        }

        bool operator==(const CliqueVar& other) const { return word() == other.word(); }
        bool operator!=(const CliqueVar& other) const { return word() != other.word(); }
    };

    static_assert(sizeof(CliqueVar) == 4);

    // The queries after which the merging pass over the stored cliques ends
    // when no clique merged since the last one that grew has grown: twice
    // the model's nonzeros, at least 200,000.
    static std::int64_t idleMergingQueryLimit(std::int64_t modelNonzeros) {
        return std::max<std::int64_t>(200000, 2 * modelNonzeros);
    }

    // Origin of a clique that comes from no row.
    static constexpr int kNoRow = std::numeric_limits<int>::max();

    struct Clique {
        int start = -1;    // first position in `entries`; -1 while the id is free
        int end = -1;      // one past the last position
        int origin = -1;   // model row; INT32_MAX: no row; -1: not tied to a row of the current model
        int numFalse = 0;  // literals that became false since the clique was stored
        bool isEquality = false;
    };

    // The literal (column, 1) is equivalent to `replacement`, (column, 0) to its complement.
    struct Substitution {
        int column;
        CliqueVar replacement;
    };

    // State of one bounded Bron-Kerbosch search.
    struct BronKerboschData {
        const std::vector<double>& solution;
        std::vector<CliqueVar> candidates;
        std::vector<CliqueVar> current;
        std::vector<CliqueVar> extensionPool;
        std::vector<std::vector<CliqueVar>> found;
        std::vector<int> queryBuffer;
        double currentWeight = 0.0;
        double minWeight = 1.05;
        double feastol = 1e-6;
        int numCalls = 0;
        int maxCalls = 10000;
        int maxFound = 100;
        std::int64_t queryLimit = std::numeric_limits<std::int64_t>::max();
        std::int64_t queryCount = 0;

        explicit BronKerboschData(const std::vector<double>& sol) : solution(sol) {}
        bool stop() const {
            return numCalls == maxCalls || static_cast<int>(found.size()) == maxFound || queryCount > queryLimit;
        }
    };

    explicit HgCliqueTable(int numCol = 0);
    HgCliqueTable(const HgCliqueTable&) = default;
    HgCliqueTable(HgCliqueTable&&) = default;
    HgCliqueTable& operator=(const HgCliqueTable&) = default;
    HgCliqueTable& operator=(HgCliqueTable&&) = default;
    ~HgCliqueTable();

    // ---- storage and neighbourhood queries ----
    void link(int pos, int id);
    void unlink(int pos, int id);
    int findCommonCliqueId(std::int64_t& numQueries, CliqueVar a, CliqueVar b) const;
    int findCommonCliqueId(CliqueVar a, CliqueVar b) { return findCommonCliqueId(numQueries, a, b); }
    bool haveCommonClique(CliqueVar a, CliqueVar b) { return findCommonCliqueId(numQueries, a, b) != -1; }
    void resolveSubstitution(CliqueVar& v) const;
    void resolveSubstitution(int& col, double& val, double& offset) const;
    void queryNeighbourhood(std::vector<int>& neighbourhoodInds, std::int64_t& numQueries, CliqueVar v,
                            const CliqueVar* q, int N) const;
    int partitionNeighbourhood(std::vector<int>& neighbourhoodInds, std::int64_t& numQueries, CliqueVar v, CliqueVar* q,
                               int N) const;
    int shrinkToNeighbourhood(std::vector<int>& neighbourhoodInds, std::int64_t& numQueries, CliqueVar v, CliqueVar* q,
                              int N) const;
    int getNumImplications(int col, bool val) const;
    int getNumImplications(int col) const;
    void addImplications(HgDomain& domain, int col, int val);
    void buildFrom(const HgLp* lp, const HgCliqueTable& other);
    void rebuild(int numCol, const presolve::HgPostsolveStack& postsolveStack, const HgDomain& domain,
                 const std::vector<int>& newColIndex, const std::vector<int>& newRowIndex);

    // ---- adding and removing cliques ----
    void addClique(const HgMipSolver& mipsolver, CliqueVar* cliquevars, int numcliquevars, bool equality = false,
                   int origin = std::numeric_limits<int>::max());
    void doAddClique(const CliqueVar* cliquevars, int numcliquevars, bool equality = false,
                     int origin = std::numeric_limits<int>::max());
    void removeClique(int id);
    bool processNewEdge(HgDomain& domain, CliqueVar x, CliqueVar y);
    bool foundCover(HgDomain& domain, CliqueVar a, CliqueVar b);
    bool fixCol(HgDomain& domain, CliqueVar v, bool processInfeasible = true);
    void vertexInfeasible(HgDomain& domain, int col, int val);
    void processInfeasibleVertices(HgDomain& domain);
    bool propagateAndCleanup(HgDomain& domain);
    void cleanupFixed(HgDomain& domain);

    // ---- clique extraction from rows, cuts and the objective cutoff (with variable bounds for the implication
    // store) ----
    // One capacity constraint: positive coefficients vals over the terms x - lb (complementation +1) or ub - x
    // (-1), bounded by rhs.
    void extractCliques(const HgMipSolver& mipsolver, std::vector<int>& inds, std::vector<double>& vals,
                        std::vector<signed char>& complementation, double rhs, int nbin, std::vector<int>& perm,
                        std::vector<CliqueVar>& clique, double feastol);
    // Every model row as given by the user (set-packing rows as such, the others as capacity constraints).
    void extractCliques(HgMipSolver& mipsolver, bool transformRows = true);
    // A cut or proof vals * x <= rhs; also tightens integer column bounds.
    void extractCliquesFromCut(const HgMipSolver& mipsolver, const int* inds, const double* vals, int len, double rhs);
    // The objective cutoff constraint.
    void extractObjCliques(HgMipSolver& mipsolver);

    // ---- clique separation, maximal cliques and partitions ----
    void separateCliques(const HgMipSolver& mipsolver, const std::vector<double>& sol, HgCutPool& cutPool,
                         double feastol);
    std::vector<std::vector<CliqueVar>> separateCliques(const std::vector<double>& sol, const HgDomain& domain,
                                                        double feastol);
    // The bounded search over candidates[0..Plen) with excluded literals X[0..Xlen).
    void bronKerboschRecurse(BronKerboschData& data, int Plen, const CliqueVar* X, int Xlen) const;
    std::vector<std::vector<CliqueVar>> computeMaximalCliques(const std::vector<CliqueVar>& cliqueVars, double feastol);
    void cliquePartition(std::vector<CliqueVar>& clqVars, std::vector<int>& partitionStart);
    void cliquePartition(const std::vector<double>& objective, std::vector<CliqueVar>& clqVars,
                         std::vector<int>& partitionStart);

    // ---- merging and subsumption ----
    void collectCliques(const std::vector<CliqueVar>& clique);
    void cliqueSubsumption(const std::vector<CliqueVar>& clique, bool& redundant, int& origin,
                           const std::function<void(int)>& removeSubsumed);
    int runCliqueSubsumption(const HgDomain& domain, std::vector<CliqueVar>& clique);
    void runCliqueMerging(HgDomain& domain, std::vector<CliqueVar>& clique, bool equation = false);
    void runCliqueMerging(HgDomain& domain);

    // ---- read access and settings ----
    int getNumEntries() const { return numEntries; }
    int getNumFixings() const { return numFixings; }
    std::int64_t getNumQueries() const { return numQueries; }
    void addNumQueries(std::int64_t n) { numQueries += n; }
    int numCliques() const { return cliques.ssize() - freeIds.ssize(); }
    int numCliqueRecords() const { return cliques.ssize(); }
    int numCols() const { return colSubstitution.ssize(); }
    const std::vector<int>& getLiteralCliqueCount() const { return literalCliqueCount; }
    int numCliquesOfLiteral(CliqueVar v) const { return literalCliqueCount[v.index()]; }
    const std::vector<int>& getColSubstitution() const { return colSubstitution; }
    const Substitution* getSubstitution(int col) const {
        return colSubstitution[col] ? &substitutions[colSubstitution[col] - 1] : nullptr;
    }
    const std::vector<Substitution>& getSubstitutions() const { return substitutions; }
    std::vector<int>& getRemovedOrigins() { return removedOrigins; }
    std::vector<std::pair<int, CliqueVar>>& getOriginExtensions() { return originExtensions; }
    const std::vector<Clique>& getCliques() const { return cliques; }
    const std::vector<CliqueVar>& getEntries() const { return entries; }
    bool isColRetired(int col) const { return colRetired[col] != 0; }
    int getMaxEntries() const { return maxEntries; }
    void setMaxEntries(int limit) { maxEntries = limit; }
    void setMinEntriesForParallelism(int limit) { minEntriesForParallelism = limit; }
    int getMinEntriesForParallelism() const { return minEntriesForParallelism; }
    void setPresolveFlag(bool flag) { inPresolve = flag; }
    bool getPresolveFlag() const { return inPresolve; }
    void setLimitReached(std::function<bool()> callback) { limitReached = std::move(callback); }
    HgRandom& random() { return rng; }

private:
    struct CliqueVarPairHash;
    // Membership trie of a literal in clique `id`: the pair trie for two-literal cliques, else the long one.
    bool inClique(CliqueVar v, int id) const;
    std::pair<CliqueVar, CliqueVar> orderedPair(CliqueVar a, CliqueVar b) const;
    int cliqueLength(int id) const { return cliques[id].end - cliques[id].start; }
    bool edgeScan(const HgMipSolver& mipsolver, CliqueVar* cliquevars, int n, bool& newEdge);
    void pruneNodesOfEdge(const HgMipSolver& mipsolver, CliqueVar a, CliqueVar b);
    // Appends to the first `given` literals of clique the literals of the anchor's cliques that are adjacent to
    // all of them, grown greedily (in random order) into a clique.
    void growExtension(const HgDomain& domain, std::vector<CliqueVar>& clique, std::size_t given, CliqueVar anchor);
    // The merging pass over the stored row cliques, ending once the table holds entryLimit entries, its
    // neighbourhood queries reach queryLimit, or the cliques merged since the last one that grew took more than
    // idleQueryLimit queries.
    void mergeStoredCliques(HgDomain& domain, int entryLimit, std::int64_t queryLimit, std::int64_t idleQueryLimit);
    void shuffle(CliqueVar* vars, int n);
    void applyImplications(HgDomain& domain, int col, int val);
    // The literal's column is fixed to the other value.
    static bool isFalseIn(const HgDomain& domain, CliqueVar v);
    // Makes literal v true in the domain (raising or lowering the column's bound); false on infeasibility.
    bool makeTrue(HgDomain& domain, CliqueVar v, bool propagateAfterLower);
    // Works off the false-literal queue without the final propagation.
    void drainFalseLiterals(HgDomain& domain);

    IntVector<CliqueVar> entries;
    IntVector<HgHashTree<int, int>> largeCliqueSets;
    IntVector<HgHashTree<int, void>> pairCliqueSets;
    HgHashTable<std::pair<CliqueVar, CliqueVar>, int> pairIndex;
    std::set<std::pair<int, int>> freeRanges;
    IntVector<int> freeIds;
    IntVector<Clique> cliques;
    IntVector<int> literalCliqueCount;
    IntVector<CliqueVar> falseLiteralQueue;
    IntVector<int> colSubstitution;
    IntVector<Substitution> substitutions;
    IntVector<int> removedOrigins;
    IntVector<std::pair<int, CliqueVar>> originExtensions;
    IntVector<std::uint8_t> literalMarks;
    IntVector<std::uint8_t> colRetired;
    IntVector<int> hitCount;
    IntVector<int> hitIds;
    HgRandom rng;
    int numFixings = 0;
    int numEntries = 0;
    int maxEntries = std::numeric_limits<int>::max();
    int minEntriesForParallelism = std::numeric_limits<int>::max();
    bool inPresolve = false;
    std::int64_t numQueries = 0;
    // The literals growExtension has added to cliques, over the table's life.
    std::int64_t numGrownLiterals = 0;
    std::function<bool()> limitReached;
    // Fixings whose implications are still to be applied (calls arriving while one is being worked off).
    IntVector<std::pair<int, int>> implicationQueue;
    HgDomain* implicationDomain = nullptr;
    // Scratch kept across calls: neighbourhood-query results and literal lists.
    IntVector<int> scratchInds;
    IntVector<CliqueVar> scratchVars;
};

}  // namespace linh

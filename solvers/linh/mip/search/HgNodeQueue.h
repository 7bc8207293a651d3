#pragma once
// HgNodeQueue: the open nodes of one branch-and-bound search. Nodes live in a
// slot array and are addressed by slot index; three red-black trees order
// them without copying (best bound, hybrid estimate, and the suboptimal
// nodes whose bound lies above the limit, which still count for the global
// bound but are never chosen). For every column two ordered sets hold the
// lower- and upper-bound changes of all open nodes, so that a tightened
// global bound finds the nodes it contradicts without a scan. Removing a
// node reports its tree weight 2^(1 - depth).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "solvers/linh/mip/domain/HgDomain.h"
#include "solvers/linh/util/HgCDouble.h"
#include "solvers/linh/util/HgRbTree.h"

namespace linh {

class HgNodeQueue {
public:
    // A chunked pool of equally sized elements with a free list: all change
    // set elements of one queue come from it, so that linking and unlinking
    // nodes needs no general allocation once the pool is warm. Chunks are
    // freed only with the pool.
    class ChangeSetPool {
    public:
        static constexpr std::size_t kChunkSize = 4096;
        ChangeSetPool() = default;
        ChangeSetPool(const ChangeSetPool&) = delete;
        ChangeSetPool& operator=(const ChangeSetPool&) = delete;
        ~ChangeSetPool();

        void* allocate(std::size_t size);
        void release(void* p, std::size_t size);

    private:
        struct FreeElement {
            FreeElement* next;
        };
        FreeElement* freeList = nullptr;
        char* nextUnused = nullptr;
        char* chunkEnd = nullptr;
        void* lastChunk = nullptr;  // chunks link back through their first word
        std::size_t elementSize = 0;
    };

    template <typename T>
    class NodesetAllocator {
    public:
        using value_type = T;
        template <typename U>
        friend class NodesetAllocator;

        explicit NodesetAllocator(ChangeSetPool* changeSetPool) : pool(changeSetPool) {}
        template <typename U>
        NodesetAllocator(const NodesetAllocator<U>& other) : pool(other.pool) {}  // NOLINT: rebinding

        T* allocate(std::size_t n) {
            if (n == 1) return static_cast<T*>(pool->allocate(sizeof(T)));
            return static_cast<T*>(::operator new(n * sizeof(T)));
        }
        void deallocate(T* p, std::size_t n) {
            if (n == 1)
                pool->release(p, sizeof(T));
            else
                ::operator delete(p);
        }
        template <typename U>
        bool operator==(const NodesetAllocator<U>& other) const {
            return pool == other.pool;
        }
        template <typename U>
        bool operator!=(const NodesetAllocator<U>& other) const {
            return pool != other.pool;
        }

    private:
        ChangeSetPool* pool;
    };

    // (bound value, node index), ordered by value and then by index.
    using ChangeSetEntry = std::pair<double, std::int64_t>;
    using NodeSet = std::set<ChangeSetEntry, std::less<ChangeSetEntry>, NodesetAllocator<ChangeSetEntry>>;

    struct OpenNode {
        std::vector<HgDomainChange> boundChanges;
        std::vector<int> branchPositions;
        std::vector<NodeSet::iterator> changeSetEntries;
        double lowerBound = 0.0;
        double estimate = 0.0;
        int depth = 0;
        linhg::RbTreeLinks<std::int64_t> boundTreeLinks;
        linhg::RbTreeLinks<std::int64_t> estimTreeLinks;

        OpenNode() = default;
        OpenNode(std::vector<HgDomainChange>&& changes, std::vector<int>&& positions, double nodeLowerBound,
                 double nodeEstimate, int nodeDepth)
            : boundChanges(std::move(changes)),
              branchPositions(std::move(positions)),
              lowerBound(nodeLowerBound),
              estimate(nodeEstimate),
              depth(nodeDepth) {}
    };

    HgNodeQueue();
    HgNodeQueue(const HgNodeQueue&) = delete;
    HgNodeQueue& operator=(const HgNodeQueue&) = delete;
    ~HgNodeQueue();

    // Stores and links a new node; returns the tree weight that left the
    // active search at once (the node's own when it is above the limit).
    double emplaceNode(std::vector<HgDomainChange>&& boundChanges, std::vector<int>&& branchPositions,
                       double lowerBound, double estimate, int depth);

    // Unlink the first node of the hybrid-estimate (best-bound) tree and
    // return its record; the caller moves what it needs out before the next
    // emplaceNode. The queue must hold an active node.
    OpenNode&& popBestNode();
    OpenNode&& popBestBoundNode();

    // Removes every node whose bound is not below upperLimit (handing each
    // to `pruned` first, when given) and sets aside those at or above the
    // suboptimal limit; returns the pruned weight.
    double performBounding(double upperLimit, const std::function<void(const OpenNode&)>& pruned = nullptr);
    // Removes the nodes whose bound changes contradict the global domain and
    // tightens the global domain where every open node agrees; returns the
    // pruned weight.
    double pruneInfeasibleNodes(HgDomain& globalDomain, double feastol);
    void checkGlobalBounds(int col, double globalLb, double globalUb, double feastol, HgCDouble& treeWeight);
    double pruneNode(std::int64_t node);

    double getBestLowerBound() const;
    int getBestBoundDomchgStackSize() const;

    void setNumCol(int numCol);
    int getNumCol() const { return colCount; }
    void clear();
    void setSuboptimalLimit(double limit) { suboptLimit = limit; }
    double getSuboptimalLimit() const { return suboptLimit; }

    std::int64_t openNodeCount() const {
        return static_cast<std::int64_t>(nodeSlots.size()) - static_cast<std::int64_t>(freeSlots.size());
    }
    std::int64_t activeNodeCount() const { return openNodeCount() - suboptCount; }
    std::int64_t suboptimalNodeCount() const { return suboptCount; }
    bool empty() const { return openNodeCount() == 0; }

    const NodeSet& lowerChangeSet(int col) const { return lowerChangeSets[static_cast<std::size_t>(col)]; }
    const NodeSet& upperChangeSet(int col) const { return upperChangeSets[static_cast<std::size_t>(col)]; }
    // Number of open nodes with a lower (upper) bound change on col.
    std::int64_t numNodesUp(int col) const { return static_cast<std::int64_t>(lowerChangeSet(col).size()); }
    std::int64_t numNodesDown(int col) const { return static_cast<std::int64_t>(upperChangeSet(col).size()); }

    const OpenNode& getNode(std::int64_t node) const { return nodeSlots[static_cast<std::size_t>(node)]; }
    static double nodeWeight(int depth);

    double link(std::int64_t node);
    void unlink(std::int64_t node);
    void link_lower(std::int64_t node);
    void unlink_lower(std::int64_t node);
    void link_estim(std::int64_t node);
    void unlink_estim(std::int64_t node);
    void link_suboptimal(std::int64_t node);
    void unlink_suboptimal(std::int64_t node);
    void link_domchgs(std::int64_t node);
    void unlink_domchgs(std::int64_t node);

private:
    class NodeLowerRbTree;
    class NodeHybridEstimRbTree;
    class SuboptimalNodeRbTree;
    friend class NodeLowerRbTree;
    friend class NodeHybridEstimRbTree;
    friend class SuboptimalNodeRbTree;

    void makeChangeSets(int numCol);

    std::unique_ptr<ChangeSetPool> changeSetPool;
    std::vector<OpenNode> nodeSlots;
    std::vector<std::int64_t> freeSlots;  // min-heap
    std::vector<NodeSet> lowerChangeSets;
    std::vector<NodeSet> upperChangeSets;
    std::int64_t boundTreeRoot = -1;
    std::int64_t boundTreeFirst = -1;
    std::int64_t estimTreeRoot = -1;
    std::int64_t estimTreeFirst = -1;
    std::int64_t suboptTreeRoot = -1;
    std::int64_t suboptTreeFirst = -1;
    std::int64_t suboptCount = 0;
    double suboptLimit;
    int colCount = 0;
    // pruneInfeasibleNodes looks again only at columns that nodes were linked
    // on or whose global bounds moved since its last look.
    std::vector<std::uint8_t> cleanCol;
    std::vector<double> lastGlobalLower;
    std::vector<double> lastGlobalUpper;
    std::vector<std::int64_t> pruneScratch;
};

}  // namespace linh

/*
 * Tracks the open nodes of a search in reusable slots, each node either active or set aside as
 * suboptimal. emplaceNode fills a slot and link threads it into the trees and the per-column
 * change sets; unlink reverses this and puts the slot index on the free heap. An infinite estimate
 * is the mark of a set-aside node, and unlink chooses the trees by it, so it must not change while
 * the node sits in the estimate tree. Bounding and pruning report a node's weight once: when it is
 * set aside, or when it is removed while still active.
 */
#include "solvers/linh/mip/search/HgNodeQueue.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace linh {

namespace {

constexpr double kClampLimit = 1e300;

// Every tree comparison clamps: NaN and values above 1e300 count as 1e300,
// values below -1e300 as -1e300.
double clamp(double v) {
    // The negated test is what catches NaN, for which v > kClampLimit would be false. An unclamped
    // NaN would compare as neither lower nor higher than any number and break the strict order the
    // trees need.
    if (!(v <= kClampLimit)) return kClampLimit;
    if (v < -kClampLimit) return -kClampLimit;
    return v;
}

bool isLower(const HgDomainChange& change) { return change.boundType == HgBoundType::kLower; }
bool isUpper(const HgDomainChange& change) { return change.boundType == HgBoundType::kUpper; }

}  // namespace

// ---- the change-set pool ----

HgNodeQueue::ChangeSetPool::~ChangeSetPool() {
    void* chunk = lastChunk;
    while (chunk != nullptr) {
        // The link to the previous chunk lies in the chunk's own first word, so it has to be read
        // before the chunk is freed.
        void* previous = *static_cast<void**>(chunk);
        ::operator delete(chunk);
        chunk = previous;
    }
}

void* HgNodeQueue::ChangeSetPool::allocate(std::size_t size) {
    constexpr std::size_t kAlign = alignof(std::max_align_t);
    // Room for the back link, rounded up so that the first element starts at full alignment. With
    // 8-byte pointers and a maximum alignment of 16 this is 16 bytes, which leaves 4080 for
    // elements.
    constexpr std::size_t kHeader = (sizeof(void*) + kAlign - 1) / kAlign * kAlign;
    const std::size_t rounded = (size + alignof(void*) - 1) / alignof(void*) * alignof(void*);
    // The first request fixes the element size for the life of the pool. It is at least the size
    // of a FreeElement because a released element holds the free-list link in its own bytes.
    if (elementSize == 0) elementSize = std::max(rounded, sizeof(FreeElement));
    // Only one element size is pooled (the node type of the sets); anything
    // else goes to the general allocator.
    if (std::max(rounded, sizeof(FreeElement)) != elementSize || elementSize > kChunkSize - kHeader)
        return ::operator new(size);
    if (freeList != nullptr) {
        FreeElement* element = freeList;
        freeList = element->next;
        return element;
    }
    // A tail too short for one more element is given up. With 56-byte elements and a 16-byte
    // header, a chunk yields 72 elements and leaves 48 bytes unused.
    if (nextUnused == nullptr || static_cast<std::size_t>(chunkEnd - nextUnused) < elementSize) {
        char* chunk = static_cast<char*>(::operator new(kChunkSize));
        *reinterpret_cast<void**>(chunk) = lastChunk;
        lastChunk = chunk;
        nextUnused = chunk + kHeader;
        chunkEnd = chunk + kChunkSize;
    }
    void* element = nextUnused;
    nextUnused += elementSize;
    return element;
}

// The size must be the one passed to allocate, because it alone decides where the block goes. Both
// methods have to make the same choice, or a piece of a chunk would reach operator delete.
void HgNodeQueue::ChangeSetPool::release(void* p, std::size_t size) {
    const std::size_t rounded = (size + alignof(void*) - 1) / alignof(void*) * alignof(void*);
    if (std::max(rounded, sizeof(FreeElement)) != elementSize ||
        elementSize > kChunkSize - (sizeof(void*) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                                       alignof(std::max_align_t)) {
        ::operator delete(p);
        return;
    }
    // The link overwrites the start of the dead element, and the element released last is the
    // first to be reused.
    FreeElement* element = static_cast<FreeElement*>(p);
    element->next = freeList;
    freeList = element;
}

// ---- the three trees ----

class HgNodeQueue::NodeLowerRbTree : public linhg::CacheMinRbTree<NodeLowerRbTree> {
public:
    // The tree object keeps no state of its own: root and first node live in the queue and the
    // links in the slots. That is why a fresh one can be built for each operation.
    explicit NodeLowerRbTree(HgNodeQueue* owner)
        : linhg::CacheMinRbTree<NodeLowerRbTree>(owner->boundTreeRoot, owner->boundTreeFirst), queue(owner) {}
    linhg::RbTreeLinks<std::int64_t>& getRbTreeLinks(std::int64_t n) { return node(n).boundTreeLinks; }
    const linhg::RbTreeLinks<std::int64_t>& getRbTreeLinks(std::int64_t n) const { return node(n).boundTreeLinks; }
    // Bound, then the shallower stack, then the estimate, then the index.
    bool lessThan(std::int64_t a, std::int64_t b) const {
        const OpenNode& x = node(a);
        const OpenNode& y = node(b);
        const double lx = clamp(x.lowerBound);
        const double ly = clamp(y.lowerBound);
        // The keys compared here (bound, number of changes, estimate) must stay fixed while the
        // node is linked; a changed key would leave it at the wrong place in the tree.
        if (lx != ly) return lx < ly;
        if (x.boundChanges.size() != y.boundChanges.size()) return x.boundChanges.size() < y.boundChanges.size();
        const double ex = clamp(x.estimate);
        const double ey = clamp(y.estimate);
        if (ex != ey) return ex < ey;
        // The index settles full ties, so two different nodes never compare as equal.
        return a < b;
    }

private:
    OpenNode& node(std::int64_t n) const { return queue->nodeSlots[static_cast<std::size_t>(n)]; }
    HgNodeQueue* queue;
};

class HgNodeQueue::NodeHybridEstimRbTree : public linhg::CacheMinRbTree<NodeHybridEstimRbTree> {
public:
    explicit NodeHybridEstimRbTree(HgNodeQueue* owner)
        : linhg::CacheMinRbTree<NodeHybridEstimRbTree>(owner->estimTreeRoot, owner->estimTreeFirst), queue(owner) {}
    linhg::RbTreeLinks<std::int64_t>& getRbTreeLinks(std::int64_t n) { return node(n).estimTreeLinks; }
    const linhg::RbTreeLinks<std::int64_t>& getRbTreeLinks(std::int64_t n) const { return node(n).estimTreeLinks; }
    // Mean of bound and estimate, then the deeper stack, then the index.
    bool lessThan(std::int64_t a, std::int64_t b) const {
        const OpenNode& x = node(a);
        const OpenNode& y = node(b);
        // Each term is halved before adding, so two huge values do not overflow. Bound 10 with
        // estimate 14 and bound 11 with estimate 13 both give 12, and the longer change stack then
        // goes first. Opposite infinities give NaN, which clamp sorts to the end.
        const double hx = clamp(0.5 * x.lowerBound + 0.5 * x.estimate);
        const double hy = clamp(0.5 * y.lowerBound + 0.5 * y.estimate);
        if (hx != hy) return hx < hy;
        if (x.boundChanges.size() != y.boundChanges.size()) return x.boundChanges.size() > y.boundChanges.size();
        return a < b;
    }

private:
    OpenNode& node(std::int64_t n) const { return queue->nodeSlots[static_cast<std::size_t>(n)]; }
    HgNodeQueue* queue;
};

// The suboptimal nodes reuse the best-bound links: a node is in one of the
// two trees only.
class HgNodeQueue::SuboptimalNodeRbTree : public linhg::CacheMinRbTree<SuboptimalNodeRbTree> {
public:
    explicit SuboptimalNodeRbTree(HgNodeQueue* owner)
        : linhg::CacheMinRbTree<SuboptimalNodeRbTree>(owner->suboptTreeRoot, owner->suboptTreeFirst), queue(owner) {}
    linhg::RbTreeLinks<std::int64_t>& getRbTreeLinks(std::int64_t n) { return node(n).boundTreeLinks; }
    const linhg::RbTreeLinks<std::int64_t>& getRbTreeLinks(std::int64_t n) const { return node(n).boundTreeLinks; }
    // The estimate takes no part because it is infinite for every node that link or
    // performBounding puts here.
    bool lessThan(std::int64_t a, std::int64_t b) const {
        const double lx = clamp(node(a).lowerBound);
        const double ly = clamp(node(b).lowerBound);
        if (lx != ly) return lx < ly;
        return a < b;
    }

private:
    OpenNode& node(std::int64_t n) const { return queue->nodeSlots[static_cast<std::size_t>(n)]; }
    HgNodeQueue* queue;
};

// ---- the queue ----

HgNodeQueue::HgNodeQueue()
    : changeSetPool(std::make_unique<ChangeSetPool>()), suboptLimit(std::numeric_limits<double>::infinity()) {}

HgNodeQueue::~HgNodeQueue() {
    // The sets give their elements back to the pool before it goes.
    nodeSlots.clear();
    lowerChangeSets.clear();
    upperChangeSets.clear();
}

// Each level halves the weight, so two children together weigh as much as their parent: depth 1
// gives 1.0, depth 2 gives 0.5 and depth 3 gives 0.25.
double HgNodeQueue::nodeWeight(int depth) { return std::ldexp(1.0, 1 - depth); }

void HgNodeQueue::makeChangeSets(int numCol) {
    // The old sets must go before the pool is replaced, since their elements lie in its chunks and
    // are released to it.
    lowerChangeSets.clear();
    upperChangeSets.clear();
    changeSetPool = std::make_unique<ChangeSetPool>();
    // Empty bookkeeping makes the next pruneInfeasibleNodes start afresh and look at all columns.
    cleanCol.clear();
    lastGlobalLower.clear();
    lastGlobalUpper.clear();
    if (numCol <= 0) return;
    const NodesetAllocator<ChangeSetEntry> allocator(changeSetPool.get());
    lowerChangeSets.reserve(static_cast<std::size_t>(numCol));
    upperChangeSets.reserve(static_cast<std::size_t>(numCol));
    for (int j = 0; j < numCol; ++j) {
        lowerChangeSets.emplace_back(allocator);
        upperChangeSets.emplace_back(allocator);
    }
}

// A new count throws away all change sets, and with them the elements that the iterators in open
// nodes refer to. Change it only while no node is open; the same count leaves everything as it is.
void HgNodeQueue::setNumCol(int numCol) {
    if (numCol == colCount) return;
    colCount = numCol;
    makeChangeSets(numCol);
}

void HgNodeQueue::clear() {
    // Swapping with an empty vector also gives the memory back, which a plain clear of the vector
    // would not do. The column count survives, but the suboptimal limit returns to infinity and
    // has to be set again.
    std::vector<OpenNode>().swap(nodeSlots);
    std::vector<std::int64_t>().swap(freeSlots);
    makeChangeSets(colCount);
    boundTreeRoot = boundTreeFirst = -1;
    estimTreeRoot = estimTreeFirst = -1;
    suboptTreeRoot = suboptTreeFirst = -1;
    suboptCount = 0;
    suboptLimit = std::numeric_limits<double>::infinity();
}

double HgNodeQueue::emplaceNode(std::vector<HgDomainChange>&& boundChanges, std::vector<int>&& branchPositions,
                                double lowerBound, double estimate, int depth) {
    // Clamping keeps the stored estimate finite, so infinity stays free to mark suboptimal nodes.
    // A caller's infinite estimate becomes 1e300 and the node still counts as active.
    estimate = clamp(estimate);
    std::int64_t pos;
    if (freeSlots.empty()) {
        pos = static_cast<std::int64_t>(nodeSlots.size());
        nodeSlots.emplace_back(std::move(boundChanges), std::move(branchPositions), lowerBound, estimate, depth);
    } else {
        // The heap keeps the smallest free index in front, so low slots are refilled first. The
        // trees refer to nodes by index and therefore survive a reallocation of nodeSlots;
        // references to records do not.
        pos = freeSlots.front();
        std::pop_heap(freeSlots.begin(), freeSlots.end(), std::greater<std::int64_t>());
        freeSlots.pop_back();
        nodeSlots[static_cast<std::size_t>(pos)] =
            OpenNode(std::move(boundChanges), std::move(branchPositions), lowerBound, estimate, depth);
    }
    return link(pos);
}

HgNodeQueue::OpenNode&& HgNodeQueue::popBestNode() {
    const std::int64_t best = estimTreeFirst;
    // unlink frees the slot index but leaves the record in place, so it can still be moved from
    // afterwards. Only its change set iterators are gone.
    unlink(best);
    return std::move(nodeSlots[static_cast<std::size_t>(best)]);
}

HgNodeQueue::OpenNode&& HgNodeQueue::popBestBoundNode() {
    // This tree holds active nodes only, so a suboptimal node is never returned.
    const std::int64_t best = boundTreeFirst;
    unlink(best);
    return std::move(nodeSlots[static_cast<std::size_t>(best)]);
}

double HgNodeQueue::link(std::int64_t node) {
    OpenNode& openNode = nodeSlots[static_cast<std::size_t>(node)];
    // The test is strict: with a limit of 100, a node at 100 stays active, while one at 100.5 and
    // depth 3 is set aside and returns 0.25. Under the default infinite limit no node is set
    // aside.
    if (openNode.lowerBound > suboptLimit) {
        openNode.estimate = std::numeric_limits<double>::infinity();
        link_suboptimal(node);
        // Set-aside nodes also enter the change sets, so they can be found infeasible and take
        // part in tightening the global bounds.
        link_domchgs(node);
        return nodeWeight(openNode.depth);
    }
    link_estim(node);
    link_lower(node);
    link_domchgs(node);
    return 0.0;
}

void HgNodeQueue::unlink(std::int64_t node) {
    // The node must be linked at this point; the estimate tells which trees hold it.
    if (nodeSlots[static_cast<std::size_t>(node)].estimate == std::numeric_limits<double>::infinity()) {
        unlink_suboptimal(node);
    } else {
        unlink_estim(node);
        unlink_lower(node);
    }
    unlink_domchgs(node);
    // openNodeCount is the number of slots minus the number of free ones, so this push is what
    // makes the node stop counting as open.
    freeSlots.push_back(node);
    std::push_heap(freeSlots.begin(), freeSlots.end(), std::greater<std::int64_t>());
}

void HgNodeQueue::link_lower(std::int64_t node) { NodeLowerRbTree(this).link(node); }
void HgNodeQueue::unlink_lower(std::int64_t node) { NodeLowerRbTree(this).unlink(node); }
void HgNodeQueue::link_estim(std::int64_t node) { NodeHybridEstimRbTree(this).link(node); }
void HgNodeQueue::unlink_estim(std::int64_t node) { NodeHybridEstimRbTree(this).unlink(node); }

void HgNodeQueue::link_suboptimal(std::int64_t node) {
    SuboptimalNodeRbTree(this).link(node);
    ++suboptCount;
}

void HgNodeQueue::unlink_suboptimal(std::int64_t node) {
    SuboptimalNodeRbTree(this).unlink(node);
    --suboptCount;
}

void HgNodeQueue::link_domchgs(std::int64_t node) {
    OpenNode& openNode = nodeSlots[static_cast<std::size_t>(node)];
    const std::size_t numChanges = openNode.boundChanges.size();
    // Entry k belongs to bound change k, and unlink_domchgs relies on this pairing to erase
    // without searching.
    openNode.changeSetEntries.resize(numChanges);
    for (std::size_t k = 0; k < numChanges; ++k) {
        const HgDomainChange& change = openNode.boundChanges[k];
        NodeSet* set = nullptr;
        if (isLower(change))
            set = &lowerChangeSets[static_cast<std::size_t>(change.column)];
        else if (isUpper(change))
            set = &upperChangeSets[static_cast<std::size_t>(change.column)];
        else
            continue;
        openNode.changeSetEntries[k] = set->emplace(change.boundValue, node).first;
        // A new node may already contradict bounds that were checked before, so its columns have
        // to be looked at again. While cleanCol is empty, nothing has been checked and there is
        // nothing to reset.
        if (!cleanCol.empty()) cleanCol[static_cast<std::size_t>(change.column)] = 0;
    }
}

void HgNodeQueue::unlink_domchgs(std::int64_t node) {
    OpenNode& openNode = nodeSlots[static_cast<std::size_t>(node)];
    const std::size_t numChanges = openNode.boundChanges.size();
    for (std::size_t k = 0; k < numChanges && k < openNode.changeSetEntries.size(); ++k) {
        const HgDomainChange& change = openNode.boundChanges[k];
        if (isLower(change))
            lowerChangeSets[static_cast<std::size_t>(change.column)].erase(openNode.changeSetEntries[k]);
        else if (isUpper(change))
            upperChangeSets[static_cast<std::size_t>(change.column)].erase(openNode.changeSetEntries[k]);
    }
    std::vector<NodeSet::iterator>().swap(openNode.changeSetEntries);
}

double HgNodeQueue::performBounding(double upperLimit, const std::function<void(const OpenNode&)>& pruned) {
    if (boundTreeRoot == -1) return 0.0;
    // The sum is held in two parts because the weight of a deep node, such as 2^-60, would be lost
    // when added to 1.0 in a single double.
    HgCDouble treeWeight = 0.0;
    NodeLowerRbTree lowerTree(this);
    std::int64_t x = lowerTree.last();
    while (x != -1) {
        // The predecessor has to be fetched first, as unlink takes x out of the tree.
        const std::int64_t prev = lowerTree.predecessor(x);
        const OpenNode& openNode = nodeSlots[static_cast<std::size_t>(x)];
        if (openNode.lowerBound < upperLimit) break;
        treeWeight += nodeWeight(openNode.depth);
        if (pruned) pruned(openNode);
        unlink(x);
        x = prev;
    }
    // Active nodes left here lie below upperLimit. With upperLimit 100, suboptLimit 90 and bounds
    // 105, 95 and 80, the first is removed, the second set aside and the third kept. If the limit
    // is not below upperLimit, none can qualify.
    if (x != -1 && upperLimit > suboptLimit) {
        while (x != -1 && suboptLimit <= nodeSlots[static_cast<std::size_t>(x)].lowerBound) {
            const std::int64_t prev = lowerTree.predecessor(x);
            OpenNode& openNode = nodeSlots[static_cast<std::size_t>(x)];
            // Both trees must let go before the next steps: the estimate is a key of the first,
            // and the suboptimal tree reuses the links of the second. The change sets stay as they
            // are because the node remains open.
            unlink_estim(x);
            unlink_lower(x);
            openNode.estimate = std::numeric_limits<double>::infinity();
            link_suboptimal(x);
            treeWeight += nodeWeight(openNode.depth);
            x = prev;
        }
    }
    if (suboptCount != 0) {
        SuboptimalNodeRbTree suboptTree(this);
        x = suboptTree.last();
        while (x != -1 && !(nodeSlots[static_cast<std::size_t>(x)].lowerBound < upperLimit)) {
            const std::int64_t prev = suboptTree.predecessor(x);
            // No weight is added here, since it was already reported when the node was set aside.
            if (pruned) pruned(nodeSlots[static_cast<std::size_t>(x)]);
            unlink(x);
            x = prev;
        }
    }
    return treeWeight.hi + treeWeight.lo;
}

void HgNodeQueue::checkGlobalBounds(int col, double globalLb, double globalUb, double feastol, HgCDouble& treeWeight) {
    std::vector<std::int64_t>& nodes = pruneScratch;
    // Nodes are collected before any is unlinked, because unlink erases from the very sets being
    // walked.
    nodes.clear();
    const NodeSet& lowerSet = lowerChangeSets[static_cast<std::size_t>(col)];
    const NodeSet& upperSet = upperChangeSets[static_cast<std::size_t>(col)];
    // Finds lower changes at or above globalUb + feastol; the smallest index makes equal values
    // count. With an upper bound of 5 and a tolerance of 1e-6, a node requiring at least 6 is
    // removed and one requiring at least 5 stays. The upper changes below mirror this.
    for (auto it = lowerSet.lower_bound({globalUb + feastol, std::numeric_limits<std::int64_t>::min()});
         it != lowerSet.end(); ++it)
        nodes.push_back(it->second);
    const auto upperEnd = upperSet.upper_bound({globalLb - feastol, std::numeric_limits<std::int64_t>::max()});
    for (auto it = upperSet.begin(); it != upperEnd; ++it) nodes.push_back(it->second);
    if (nodes.empty()) return;
    // A node can contradict both bounds and be listed twice. Unlinking it twice would put its slot
    // on the free heap twice.
    std::sort(nodes.begin(), nodes.end());
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    for (const std::int64_t node : nodes) {
        const OpenNode& openNode = nodeSlots[static_cast<std::size_t>(node)];
        if (openNode.estimate != std::numeric_limits<double>::infinity()) treeWeight += nodeWeight(openNode.depth);
        unlink(node);
    }
}

double HgNodeQueue::pruneInfeasibleNodes(HgDomain& globalDomain, double feastol) {
    HgCDouble treeWeight = 0.0;
    const std::size_t numCol = static_cast<std::size_t>(colCount);
    // A column needs a look only when nodes were linked with changes on it
    // or its global bounds moved since it was last looked at.
    if (cleanCol.size() != numCol) {
        cleanCol.assign(numCol, 0);
        lastGlobalLower.assign(numCol, -std::numeric_limits<double>::infinity());
        lastGlobalUpper.assign(numCol, std::numeric_limits<double>::infinity());
    }
    // Removing nodes can let the rest agree on a tighter bound, and propagating that can
    // contradict further nodes, so the rounds repeat until nothing moves. If the global domain
    // becomes infeasible, the loop ends with the remaining nodes still linked.
    while (!globalDomain.infeasible) {
        const std::size_t oldStackSize = globalDomain.changeStack.size();
        for (std::size_t j = 0; j < numCol; ++j) {
            const double lb = globalDomain.colLower[j];
            const double ub = globalDomain.colUpper[j];
            if (cleanCol[j] && lb == lastGlobalLower[j] && ub == lastGlobalUpper[j]) continue;
            checkGlobalBounds(static_cast<int>(j), lb, ub, feastol, treeWeight);
            cleanCol[j] = 1;
            lastGlobalLower[j] = lb;
            lastGlobalUpper[j] = ub;
        }
        const std::int64_t numOpen = openNodeCount();
        // With no open node, every empty set would match the size test below and begin() would be
        // dereferenced on it.
        if (numOpen == 0) break;
        for (std::size_t j = 0; j < numCol; ++j) {
            const NodeSet& lowerSet = lowerChangeSets[j];
            // The set's size is read as a number of nodes, so a node may carry at most one lower
            // and one upper change per column. If all nodes have a lower change, the smallest
            // holds for each of them: 2, 3 and 5 raise a global lower bound of 0 to 2.
            if (static_cast<std::int64_t>(lowerSet.size()) == numOpen &&
                lowerSet.begin()->first > globalDomain.colLower[j]) {
                globalDomain.changeBound(
                    HgDomainChange{lowerSet.begin()->first, static_cast<int>(j), HgBoundType::kLower},
                    HgDomain::Reason::unspecified());
                if (globalDomain.infeasible) break;
            }
            const NodeSet& upperSet = upperChangeSets[j];
            // For upper changes the largest value is the one that holds in every open node.
            if (static_cast<std::int64_t>(upperSet.size()) == numOpen &&
                upperSet.rbegin()->first < globalDomain.colUpper[j]) {
                globalDomain.changeBound(
                    HgDomainChange{upperSet.rbegin()->first, static_cast<int>(j), HgBoundType::kUpper},
                    HgDomain::Reason::unspecified());
                if (globalDomain.infeasible) break;
            }
        }
        globalDomain.propagate();
        // An unchanged stack means that no global bound moved, so another round would find nothing
        // new.
        if (globalDomain.changeStack.size() == oldStackSize) break;
    }
    return treeWeight.hi + treeWeight.lo;
}

double HgNodeQueue::pruneNode(std::int64_t node) {
    const OpenNode& openNode = nodeSlots[static_cast<std::size_t>(node)];
    const double weight =
        openNode.estimate == std::numeric_limits<double>::infinity() ? 0.0 : nodeWeight(openNode.depth);
    unlink(node);
    return weight;
}

double HgNodeQueue::getBestLowerBound() const {
    double best = std::numeric_limits<double>::infinity();
    if (boundTreeFirst != -1) best = nodeSlots[static_cast<std::size_t>(boundTreeFirst)].lowerBound;
    // Set-aside nodes are still unexplored, so they hold the global bound down too. Without any
    // open node the result is infinity.
    if (suboptTreeFirst != -1) best = std::min(best, nodeSlots[static_cast<std::size_t>(suboptTreeFirst)].lowerBound);
    return best;
}

int HgNodeQueue::getBestBoundDomchgStackSize() const {
    // Looks only at the first node of each tree, not at all nodes sharing the best bound, and
    // gives the largest int when both trees are empty.
    int best = std::numeric_limits<int>::max();
    if (boundTreeFirst != -1)
        best = static_cast<int>(nodeSlots[static_cast<std::size_t>(boundTreeFirst)].boundChanges.size());
    if (suboptTreeFirst != -1)
        best =
            std::min(best, static_cast<int>(nodeSlots[static_cast<std::size_t>(suboptTreeFirst)].boundChanges.size()));
    return best;
}

}  // namespace linh

#pragma once
// Intrusive red-black trees over the slots of an array. The nodes live in the
// owner's own storage and refer to each other by index, so that the storage
// may grow (and move) without invalidating a tree. A tree is given a
// reference to its root index, and the owner supplies per node the link
// record and the strict order:
//
//   class MyTree : public linhg::CacheMinRbTree<MyTree, int> {
//   public:
//     RbTreeLinks<int>& getRbTreeLinks(int node);
//     const RbTreeLinks<int>& getRbTreeLinks(int node) const;
//     bool lessThan(int a, int b) const;   // a orders before b
//   };
//
// -1 is the empty link (there is no sentinel node). A parent is kept as its
// index plus one in the low bits of one word whose top bit is the colour
// (set for red), so that a zeroed link record is a valid, unlinked black
// node. Equal nodes are never present: the order must break all ties.

#include <cstdint>
#include <type_traits>

namespace linh::linhg {

template <typename T>
struct RbTreeLinks {
    static_assert(std::is_signed_v<T> && std::is_integral_v<T>, "node indices are signed integers");
    using Word = std::make_unsigned_t<T>;
    static constexpr Word kRedBit = Word(1) << (sizeof(Word) * 8 - 1);

    T child[2] = {-1, -1};
    Word parentAndColour = 0;

    T getParent() const { return static_cast<T>(parentAndColour & ~kRedBit) - 1; }
    void setParent(T parent) { parentAndColour = (parentAndColour & kRedBit) | static_cast<Word>(parent + 1); }
    bool isRed() const { return (parentAndColour & kRedBit) != 0; }
    bool isBlack() const { return !isRed(); }
    void makeRed() { parentAndColour |= kRedBit; }
    void makeBlack() { parentAndColour &= ~kRedBit; }
    Word getColour() const { return parentAndColour & kRedBit; }
    void setColour(Word colour) { parentAndColour = (parentAndColour & ~kRedBit) | colour; }
};

template <typename Impl, typename T = std::int64_t>
class RbTree {
public:
    using LinkType = T;
    static constexpr T kNoLink = -1;

    explicit RbTree(T& rootRef) : rootNode(rootRef) {}

    bool empty() const { return rootNode == kNoLink; }
    T root() const { return rootNode; }

    // The smallest and the largest node of the subtree below x (x != -1).
    T first(T x) const {
        while (left(x) != kNoLink) x = left(x);
        return x;
    }
    T last(T x) const {
        while (right(x) != kNoLink) x = right(x);
        return x;
    }
    T first() const { return empty() ? kNoLink : first(rootNode); }
    T last() const { return empty() ? kNoLink : last(rootNode); }

    // In-order neighbours, -1 at the ends.
    T successor(T x) const {
        if (right(x) != kNoLink) return first(right(x));
        T y = parent(x);
        while (y != kNoLink && x == right(y)) {
            x = y;
            y = parent(y);
        }
        return y;
    }
    T predecessor(T x) const {
        if (left(x) != kNoLink) return last(left(x));
        T y = parent(x);
        while (y != kNoLink && x == left(y)) {
            x = y;
            y = parent(y);
        }
        return y;
    }

    // The node below which z would be attached: descend from the root, going
    // right where z orders after the node.
    T findParent(T z) const {
        T y = kNoLink;
        T x = rootNode;
        while (x != kNoLink) {
            y = x;
            x = child(x, impl().lessThan(x, z) ? 1 : 0);
        }
        return y;
    }

    void link(T z) { link(z, findParent(z)); }

    // Attaches z as a red leaf below parent y (the root when y is -1): as
    // the right child when y orders before z, else as the left child.
    void link(T z, T y) {
        links(z).setParent(y);
        if (y == kNoLink)
            rootNode = z;
        else
            links(y).child[impl().lessThan(y, z) ? 1 : 0] = z;
        links(z).child[0] = kNoLink;
        links(z).child[1] = kNoLink;
        links(z).makeRed();
        insertFixup(z);
    }

    void unlink(T z) {
        T x;
        T xParent;
        auto yColour = links(z).getColour();
        if (left(z) == kNoLink) {
            x = right(z);
            xParent = parent(z);
            transplant(z, x);
        } else if (right(z) == kNoLink) {
            x = left(z);
            xParent = parent(z);
            transplant(z, x);
        } else {
            const T y = first(right(z));
            yColour = links(y).getColour();
            x = right(y);
            if (parent(y) == z) {
                xParent = y;
            } else {
                xParent = parent(y);
                transplant(y, x);
                links(y).child[1] = right(z);
                links(right(y)).setParent(y);
            }
            transplant(z, y);
            links(y).child[0] = left(z);
            links(left(y)).setParent(y);
            links(y).setColour(links(z).getColour());
        }
        if (yColour == 0) deleteFixup(x, xParent);
    }

protected:
    const Impl& impl() const { return static_cast<const Impl&>(*this); }
    Impl& impl() { return static_cast<Impl&>(*this); }
    RbTreeLinks<T>& links(T x) { return impl().getRbTreeLinks(x); }
    const RbTreeLinks<T>& links(T x) const { return impl().getRbTreeLinks(x); }
    T child(T x, int dir) const { return links(x).child[dir]; }
    T left(T x) const { return links(x).child[0]; }
    T right(T x) const { return links(x).child[1]; }
    T parent(T x) const { return links(x).getParent(); }
    bool isRed(T x) const { return x != kNoLink && links(x).isRed(); }
    bool isBlack(T x) const { return !isRed(x); }

    // Rotates x down in direction dir (0: left rotation, its right child
    // comes up; 1: right rotation).
    void rotate(T x, int dir) {
        const T y = child(x, 1 - dir);
        const T beta = child(y, dir);
        links(x).child[1 - dir] = beta;
        if (beta != kNoLink) links(beta).setParent(x);
        const T px = parent(x);
        links(y).setParent(px);
        if (px == kNoLink)
            rootNode = y;
        else
            links(px).child[x == left(px) ? 0 : 1] = y;
        links(y).child[dir] = x;
        links(x).setParent(y);
    }

    void insertFixup(T z) {
        T p;
        while ((p = parent(z)) != kNoLink && isRed(p)) {
            const T g = parent(p);
            const int dir = (p == left(g)) ? 0 : 1;
            const T uncle = child(g, 1 - dir);
            if (isRed(uncle)) {
                links(p).makeBlack();
                links(uncle).makeBlack();
                links(g).makeRed();
                z = g;
            } else {
                if (z == child(p, 1 - dir)) {
                    z = p;
                    rotate(z, dir);
                    p = parent(z);
                }
                links(p).makeBlack();
                links(g).makeRed();
                rotate(g, 1 - dir);
            }
        }
        links(rootNode).makeBlack();
    }

    // Replaces the subtree at u by the subtree at v (v may be -1).
    void transplant(T u, T v) {
        const T pu = parent(u);
        if (pu == kNoLink)
            rootNode = v;
        else
            links(pu).child[u == left(pu) ? 0 : 1] = v;
        if (v != kNoLink) links(v).setParent(pu);
    }

    // x took the place of a removed black node; without a sentinel its
    // parent is passed along, as x may be -1.
    void deleteFixup(T x, T xParent) {
        while (x != rootNode && isBlack(x)) {
            const int dir = (x == left(xParent)) ? 0 : 1;
            T w = child(xParent, 1 - dir);
            if (isRed(w)) {
                links(w).makeBlack();
                links(xParent).makeRed();
                rotate(xParent, dir);
                w = child(xParent, 1 - dir);
            }
            if (isBlack(child(w, 0)) && isBlack(child(w, 1))) {
                links(w).makeRed();
                x = xParent;
                xParent = parent(x);
            } else {
                if (isBlack(child(w, 1 - dir))) {
                    links(child(w, dir)).makeBlack();
                    links(w).makeRed();
                    rotate(w, 1 - dir);
                    w = child(xParent, 1 - dir);
                }
                links(w).setColour(links(xParent).getColour());
                links(xParent).makeBlack();
                links(child(w, 1 - dir)).makeBlack();
                rotate(xParent, dir);
                x = rootNode;
                xParent = kNoLink;
            }
        }
        if (x != kNoLink) links(x).makeBlack();
    }

    T& rootNode;
};

// A red-black tree that also keeps its smallest node, so that reading it
// costs nothing.
template <typename Impl, typename T = std::int64_t>
class CacheMinRbTree : public RbTree<Impl, T> {
    using Base = RbTree<Impl, T>;

public:
    CacheMinRbTree(T& rootRef, T& firstRef) : Base(rootRef), firstNode(firstRef) {}

    T first() const { return firstNode; }
    using Base::first;

    void link(T z) { link(z, this->findParent(z)); }
    void link(T z, T y) {
        if (firstNode == y && (y == Base::kNoLink || this->impl().lessThan(z, y))) firstNode = z;
        Base::link(z, y);
    }

    void unlink(T z) {
        if (z == firstNode) firstNode = this->successor(z);
        Base::unlink(z);
    }

private:
    T& firstNode;
};

}  // namespace linh::linhg

#pragma once
// Argument sets: collect the simplified arguments of an Or, And, Xor or
// Equal one at a time, fold constants, flatten nested operators of the same
// kind, cancel duplicates and complementary literals, and reduce to the
// simplified expression.

#include "encoder/bxpr/bxpr.h"

#include <unordered_map>

namespace bxpr {

class ArgSet {
public:
    virtual bx_t reduce() const = 0;
    virtual void insert(bx_t const& x) = 0;
    virtual bx_t to_op() const = 0;

protected:
    ArgSet() = default;
    ~ArgSet() = default;
    // Inserts every argument; `simplified` says they are simplified already.
    void fill(std::vector<bx_t> const& args, bool simplified);
    bool has_complement(bx_t const& x) const;
    // Appends x, or drops the kept copy of x (the slot is left empty);
    // both in constant time, so a set of n arguments is built in O(n).
    void push(bx_t const& x);
    bool drop(BaseExpr const* x);
    void clear();
    // The kept arguments in order, without the slots of dropped ones.
    std::vector<bx_t> kept() const;

    std::vector<bx_t> args_;
    // Where each argument sits in args_ (the last copy of repeated ones).
    std::unordered_map<BaseExpr const*, std::size_t> where_;
    std::size_t live_ = 0;
    std::uint32_t state_ = 0;
};

class LatticeArgSet : public ArgSet {
public:
    bx_t reduce() const override;
    void insert(bx_t const& x) override;

protected:
    LatticeArgSet(BaseExpr::Kind k, bx_t identity, bx_t dominator)
        : kind_(k), identity_(std::move(identity)), dominator_(std::move(dominator)) {}
    ~LatticeArgSet() = default;

    BaseExpr::Kind kind_;
    bx_t identity_;
    bx_t dominator_;
};

class OrArgSet final : public LatticeArgSet {
public:
    explicit OrArgSet(std::vector<bx_t> const& args, bool simplified = false);
    bx_t to_op() const override;
};

class AndArgSet final : public LatticeArgSet {
public:
    explicit AndArgSet(std::vector<bx_t> const& args, bool simplified = false);
    bx_t to_op() const override;
};

class XorArgSet final : public ArgSet {
public:
    explicit XorArgSet(std::vector<bx_t> const& args, bool simplified = false);
    bx_t reduce() const override;
    void insert(bx_t const& x) override;
    bx_t to_op() const override;

private:
    bool parity_ = true;
};

class EqArgSet final : public ArgSet {
public:
    explicit EqArgSet(std::vector<bx_t> const& args, bool simplified = false);
    bx_t reduce() const override;
    void insert(bx_t const& x) override;
    bx_t to_op() const override;

private:
    bool has_zero_ = false;
    bool has_one_ = false;
};

}  // namespace bxpr

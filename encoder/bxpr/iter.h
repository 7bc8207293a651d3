#pragma once
// Forward iterators over expressions and Boolean spaces. A default-made
// iterator is the end; loops run while the iterator differs from it.

#include "encoder/bxpr/bxpr.h"

namespace esat {
class Solver;
}

namespace bxpr {

// Every distinct node of a graph once, arguments before their operator.
class dfs_iter {
public:
    enum Color { WHITE = 0, GRAY = 1, BLACK = 2 };
    dfs_iter() = default;
    explicit dfs_iter(bx_t const& f);
    void advance_one();
    dfs_iter& operator++() {
        advance_one();
        return *this;
    }
    dfs_iter& next() {
        advance_one();
        return *this;
    }
    bx_t const& operator*() const { return current_; }
    bx_t const& get_value() const { return current_; }
    bool operator==(dfs_iter const& o) const { return !current_ && !o.current_; }
    bool operator!=(dfs_iter const& o) const { return !(*this == o); }

private:
    struct node_hash {
        std::size_t operator()(bx_t const& e) const { return std::hash<BaseExpr const*>()(e.get()); }
    };
    std::unordered_map<bx_t, Color, node_hash> colors_;
    std::vector<bx_t> stack_;
    bx_t current_;
};

// All assignments of n Boolean values, position 0 changing fastest.
class space_iter {
public:
    space_iter() : n_(0), counter_{true} {}
    explicit space_iter(unsigned long n) : n_(n), counter_(n + 1, false) {}
    space_iter& operator++();
    space_iter& next() { return ++*this; }
    std::vector<bool> const& operator*() const { return counter_; }
    std::vector<bool> const& get_value() const { return counter_; }
    bool parity() const;
    bool operator==(space_iter const& o) const { return counter_[n_] == o.counter_[o.n_]; }
    bool operator!=(space_iter const& o) const { return !(*this == o); }

private:
    std::uint64_t n_;
    std::vector<bool> counter_;
};

class points_iter {
public:
    points_iter() = default;
    explicit points_iter(std::vector<var_t> const& vars);
    points_iter& operator++();
    points_iter& next() { return ++*this; }
    point const& operator*() const { return point_; }
    point const& get_value() const { return point_; }
    bool operator==(points_iter const& o) const { return it_ == o.it_; }
    bool operator!=(points_iter const& o) const { return !(*this == o); }

private:
    void fill();
    space_iter it_;
    std::vector<var_t> vars_;
    point point_;
};

class terms_iter {
public:
    terms_iter() = default;
    explicit terms_iter(std::vector<var_t> const& vars);
    explicit terms_iter(std::vector<bx_t> const& lits);
    terms_iter& operator++();
    terms_iter& next() { return ++*this; }
    std::vector<bx_t> const& operator*() const { return term_; }
    std::vector<bx_t> const& get_value() const { return term_; }
    bool operator==(terms_iter const& o) const { return it_ == o.it_; }
    bool operator!=(terms_iter const& o) const { return !(*this == o); }

private:
    void fill();
    space_iter it_;
    std::vector<bx_t> lits_;
    std::vector<bx_t> term_;
};

class domain_iter {
public:
    domain_iter() = default;
    explicit domain_iter(bx_t const& f);
    domain_iter& operator++() {
        ++it_;
        return *this;
    }
    domain_iter& next() { return ++*this; }
    point const& operator*() const { return *it_; }
    point const& get_value() const { return *it_; }
    bool operator==(domain_iter const& o) const { return it_ == o.it_; }
    bool operator!=(domain_iter const& o) const { return !(*this == o); }

private:
    std::set<var_t> support_vars_;
    points_iter it_;
};

// Every cofactor of f over a list of variables.
class cf_iter {
public:
    cf_iter() = default;
    cf_iter(bx_t const& f, std::vector<var_t> const& vars);
    cf_iter& operator++();
    cf_iter& next() { return ++*this; }
    bx_t const& operator*() const { return cf_; }
    bx_t const& get_value() const { return cf_; }
    bool operator==(cf_iter const& o) const { return it_ == o.it_; }
    bool operator!=(cf_iter const& o) const { return !(*this == o); }

private:
    bx_t f_;
    points_iter it_;
    bx_t cf_;
};

// Every model of an expression once (auxiliary variables of its clause
// form left out), found by the embedded solver with one blocking clause per
// model. Copies share the solver.
class sat_iter {
public:
    sat_iter();
    explicit sat_iter(bx_t const& f);
    sat_iter(sat_iter const& o);
    sat_iter(sat_iter&&) noexcept;
    sat_iter& operator=(sat_iter const&) = delete;
    ~sat_iter();

    sat_iter& operator++();
    sat_iter& next() { return ++*this; }
    point const& operator*() const { return point_; }
    point const& get_value() const { return point_; }
    bool operator==(sat_iter const& o) const { return has_soln_ == o.has_soln_; }
    bool operator!=(sat_iter const& o) const { return !(*this == o); }

private:
    friend class BaseExpr;
    void get_soln();
    void start_operator(BaseExpr const& f);

    std::shared_ptr<Context> ctx_;  // shared by copies, so they skip the same auxiliaries
    std::map<unsigned int, var_t> idx2var_;
    std::shared_ptr<esat::Solver> solver_;
    bool has_soln_ = false;
    point point_;
    bool one_soln_ = false;
};

// Loads a clause form into a fresh solver, numbering the support variables
// in set order into idx2var.
void encode_cmsat(std::map<unsigned int, var_t>& idx2var, esat::Solver* solver, bx_t cnf);

}  // namespace bxpr

// Structure and space iterators.
#include "encoder/bxpr/iter.h"
#include "encoder/bxpr/walk.h"

namespace bxpr {

// Walks expression graphs with an explicit stack and counts through Boolean spaces with a binary
// counter. The point and term iterators rebuild their value from that counter after each step, and
// the domain and cofactor iterators sit on top of the point iterator, so reaching the end is
// decided by the counter alone.
dfs_iter::dfs_iter(bx_t const& f) {
    if (!f) throw expr_error("bxpr: dfs_iter over an empty expression");
    stack_.push_back(f);
    colors_[f] = WHITE;
    advance_one();
}

void dfs_iter::advance_one() {
    while (!stack_.empty()) {
        bx_t e = stack_.back();
        Color& c = colors_[e];  // references into the map survive insertions
        if (c == WHITE) {
            Operator const* op = as_op(e.get());
            if (!op) {
                c = BLACK;
                stack_.pop_back();
                current_ = std::move(e);
                return;
            }
            // The operator stays on the stack beneath its arguments, so it is seen again as GRAY,
            // and returned, only once they are done.
            c = GRAY;
            auto const& args = op->get_args();
            for (auto it = args.rbegin(); it != args.rend(); ++it) {
                colors_.emplace(*it, WHITE);
                stack_.push_back(*it);
            }
        } else if (c == GRAY) {
            c = BLACK;
            stack_.pop_back();
            current_ = std::move(e);
            return;
        } else {
            // A node shared by several parents can be stacked more than once; later copies are
            // already BLACK and are dropped.
            stack_.pop_back();
        }
    }
    current_.reset();
}

space_iter& space_iter::operator++() {
    // Slot n_ is the carry that marks the end. With n_ = 2 the slots go 000, 100, 010, 110, then
    // 001, which equals a default-made iterator.
    for (std::uint64_t i = 0; i <= n_; ++i) {
        counter_[i] = !counter_[i];
        if (counter_[i]) break;
    }
    return *this;
}

bool space_iter::parity() const {
    bool p = false;
    // Leaves out the carry slot.
    for (std::uint64_t i = 0; i < n_; ++i) p = p != counter_[i];
    return p;
}

points_iter::points_iter(std::vector<var_t> const& vars) : it_(vars.size()), vars_(vars) { fill(); }

void points_iter::fill() {
    point_.clear();
    auto const& c = *it_;
    for (std::size_t j = 0; j < vars_.size(); ++j) point_.emplace(vars_[j], const_ptr(c[j] ? one() : zero()));
}

points_iter& points_iter::operator++() {
    ++it_;
    fill();
    return *this;
}

terms_iter::terms_iter(std::vector<var_t> const& vars) : it_(vars.size()), lits_(vars.begin(), vars.end()) { fill(); }

terms_iter::terms_iter(std::vector<bx_t> const& lits) : it_(lits.size()), lits_(lits) { fill(); }

void terms_iter::fill() {
    term_.clear();
    auto const& c = *it_;
    for (std::size_t j = 0; j < lits_.size(); ++j) term_.push_back(c[j] ? lits_[j] : neg(lits_[j]));
}

terms_iter& terms_iter::operator++() {
    ++it_;
    fill();
    return *this;
}

domain_iter::domain_iter(bx_t const& f) : support_vars_(f->support()) {
    // Set order fixes the numbering: the first variable changes fastest.
    it_ = points_iter(std::vector<var_t>(support_vars_.begin(), support_vars_.end()));
}

cf_iter::cf_iter(bx_t const& f, std::vector<var_t> const& vars) : f_(f), it_(vars) { cf_ = f_->restrict_(*it_); }

cf_iter& cf_iter::operator++() {
    ++it_;
    // Also runs on the step to the end, where the point is all zeros again.
    cf_ = f_->restrict_(*it_);
    return *this;
}

}  // namespace bxpr

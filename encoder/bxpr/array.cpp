// Bit-vector arrays of expressions.
#include "encoder/bxpr/array.h"
#include "encoder/bxpr/walk.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace bxpr {

namespace {

Array::uptr make(std::vector<bx_t>&& v) { return std::make_unique<Array>(std::move(v)); }

// Arrays that repeat or extend are refused beyond this length before any
// memory is taken (a count such as 10**9 would need gigabytes of pointers).
constexpr std::uint64_t max_array_size = std::uint64_t{1} << 24;

void check_array_size(std::uint64_t n) {
    if (n > max_array_size)
        throw std::length_error("bxpr: an array of " + std::to_string(n) + " elements is refused (at most " +
                                std::to_string(max_array_size) + ")");
}

}  // namespace

std::size_t Array::key_to_index(std::int32_t key) const {
    auto const n = static_cast<std::int64_t>(items_.size());
    std::int64_t k = key;
    if (k < 0) k += n;
    return k >= 0 && k < n ? static_cast<std::size_t>(k) : 0;
}

std::size_t Array::checked(std::int32_t key) const {
    auto const n = static_cast<std::int64_t>(items_.size());
    std::int64_t k = key;
    if (k < 0) k += n;
    if (k < 0 || k >= n) throw std::out_of_range("bxpr: array index out of range");
    return static_cast<std::size_t>(k);
}

void Array::set_item(std::int32_t key, bx_t const& e) {
    if (!e) throw expr_error("bxpr: an array element is empty");
    items_[checked(key)] = e;
}

std::vector<bx_t> Array::get_slice(std::int32_t start, std::int32_t stop) const {
    auto const n = static_cast<std::int64_t>(items_.size());
    std::size_t const from = key_to_index(start);
    std::int64_t to = stop;
    if (to < 0) to += n;
    if (to < 0 || to > n) to = 0;
    if (static_cast<std::size_t>(to) < from) throw std::length_error("bxpr: slice stop before its start");
    return {items_.begin() + static_cast<std::ptrdiff_t>(from), items_.begin() + to};
}

Array::uptr Array::invert() const {
    std::vector<bx_t> v;
    v.reserve(items_.size());
    for (auto const& e : items_) v.push_back(~e);
    return make(std::move(v));
}

Array::uptr Array::elementwise(Array const& b, bx_t (*op)(bx_t const&, bx_t const&)) const {
    std::size_t const m = std::min(size(), b.size());
    std::vector<bx_t> v;
    v.reserve(std::max(size(), b.size()));
    for (std::size_t i = 0; i < m; ++i) v.push_back(op(items_[i], b.items_[i]));
    auto const& longer = size() > b.size() ? items_ : b.items_;
    v.insert(v.end(), longer.begin() + static_cast<std::ptrdiff_t>(m), longer.end());
    return make(std::move(v));
}

Array::uptr Array::or_p(Array const& b) const { return elementwise(b, &bxpr::operator|); }
Array::uptr Array::and_p(Array const& b) const { return elementwise(b, &bxpr::operator&); }
Array::uptr Array::xor_p(Array const& b) const { return elementwise(b, &bxpr::operator^); }

Array::uptr Array::plus(Array const& b) const {
    std::vector<bx_t> v;
    v.reserve(size() + b.size());
    v.insert(v.end(), items_.begin(), items_.end());
    v.insert(v.end(), b.items_.begin(), b.items_.end());
    return make(std::move(v));
}

Array::uptr Array::mul(unsigned n) const {
    check_array_size(std::uint64_t{size()} * n);
    if (items_.empty()) return make({});
    std::vector<bx_t> v;
    v.reserve(size() * n);
    for (unsigned r = 0; r < n; ++r) v.insert(v.end(), items_.begin(), items_.end());
    return make(std::move(v));
}

Array::uptr Array::zext(unsigned n) const {
    check_array_size(std::uint64_t{size()} + n);
    std::vector<bx_t> v(items_);
    v.resize(size() + n, zero());
    return make(std::move(v));
}

Array::uptr Array::sext(unsigned n) const {
    if (items_.empty()) throw std::out_of_range("bxpr: sign extension of an empty array");
    check_array_size(std::uint64_t{size()} + n);
    std::vector<bx_t> v(items_);
    v.resize(size() + n, items_.back());
    return make(std::move(v));
}

Array::uptr Array::simplify() const {
    std::vector<bx_t> v;
    v.reserve(size());
    for (auto const& e : items_) v.push_back(e->simplify());
    return make(std::move(v));
}

Array::uptr Array::compose(subst_map const& m) const {
    std::vector<bx_t> v;
    v.reserve(size());
    for (auto const& e : items_) v.push_back(e->compose(m));
    return make(std::move(v));
}

Array::uptr Array::restrict_(point const& p) const {
    std::vector<bx_t> v;
    v.reserve(size());
    for (auto const& e : items_) v.push_back(e->restrict_(p));
    return make(std::move(v));
}

Array::uptr Array::restrict2(std::vector<var_t> const& vars, std::vector<const_t> const& consts) const {
    point p;
    std::size_t const n = std::min(vars.size(), consts.size());
    for (std::size_t i = 0; i < n; ++i) p.emplace(vars[i], consts[i]);
    return restrict_(p);
}

bx_t Array::or_reduce() const { return or_(items_); }
bx_t Array::nor_reduce() const { return ~or_(items_); }
bx_t Array::and_reduce() const { return and_(items_); }
bx_t Array::nand_reduce() const { return ~and_(items_); }
bx_t Array::xor_reduce() const { return xor_(items_); }
bx_t Array::xnor_reduce() const { return ~xor_(items_); }

bool Array::equiv(Array const& b) const {
    if (size() != b.size()) return false;
    for (std::size_t i = 0; i < size(); ++i)
        if (!items_[i]->equiv(b.items_[i])) return false;
    return true;
}

std::pair<Array::uptr, Array::uptr> Array::lsh(Array const& b) const {
    std::size_t const n = size();
    std::size_t const m = b.size();
    if (m > n) throw std::out_of_range("bxpr: shift-in array longer than the array");
    std::vector<bx_t> res(b.items_);
    res.insert(res.end(), items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(n - m));
    std::vector<bx_t> out(items_.begin() + static_cast<std::ptrdiff_t>(n - m), items_.end());
    return {make(std::move(res)), make(std::move(out))};
}

std::pair<Array::uptr, Array::uptr> Array::rsh(Array const& b) const {
    std::size_t const n = size();
    std::size_t const m = b.size();
    if (m > n) throw std::out_of_range("bxpr: shift-in array longer than the array");
    std::vector<bx_t> out(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(m));
    std::vector<bx_t> res(items_.begin() + static_cast<std::ptrdiff_t>(m), items_.end());
    res.insert(res.end(), b.items_.begin(), b.items_.end());
    return {make(std::move(out)), make(std::move(res))};
}

std::pair<Array::uptr, Array::uptr> Array::arsh(unsigned k) const {
    std::size_t const n = size();
    if (k > n) throw std::out_of_range("bxpr: arithmetic shift beyond the array size");
    std::vector<bx_t> out(items_.begin(), items_.begin() + k);
    std::vector<bx_t> res(items_.begin() + k, items_.end());
    if (k > 0) res.resize(n, items_.back());
    return {make(std::move(out)), make(std::move(res))};
}

std::string Array::to_string() const {
    std::string s = "(";
    for (auto const& e : items_) {
        e->to_string(s);
        s += ", ";
    }
    s += ')';
    return s;
}

Array::uptr operator~(Array const& a) { return a.invert(); }
Array::uptr operator|(Array const& a, Array const& b) { return a.or_p(b); }
Array::uptr operator&(Array const& a, Array const& b) { return a.and_p(b); }
Array::uptr operator^(Array const& a, Array const& b) { return a.xor_p(b); }
Array::uptr operator+(Array const& a, Array const& b) { return a.plus(b); }
Array::uptr operator*(Array const& a, unsigned n) { return a.mul(n); }
Array::uptr operator*(unsigned n, Array const& a) { return a.mul(n); }

std::unique_ptr<Array> BaseExpr::add_p(bx_t const& b) const { return Array{shared_from_this()}.plus(Array{b}); }

std::unique_ptr<Array> BaseExpr::mul_p(unsigned n) const { return Array{shared_from_this()}.mul(n); }

}  // namespace bxpr

#pragma once
// Bit vectors of expressions: element 0 is the least significant position,
// the last element the most significant one (the sign).

#include "encoder/bxpr/bxpr.h"

namespace bxpr {

class Array {
public:
    using uptr = std::unique_ptr<Array>;

    Array() = default;
    explicit Array(std::vector<bx_t> const& items) : items_(items) {}
    explicit Array(std::vector<bx_t>&& items) : items_(std::move(items)) {}
    Array(std::initializer_list<bx_t> items) : items_(items) {}

    std::size_t size() const { return items_.size(); }
    // Negative keys count from the end; any key still outside gives 0.
    std::size_t key_to_index(std::int32_t key) const;
    // Element access raises std::out_of_range for a key outside -n..n-1.
    bx_t const& operator[](std::int32_t key) const { return items_[checked(key)]; }
    bx_t get_item(std::int32_t key) const { return items_[checked(key)]; }
    void set_item(std::int32_t key, bx_t const& e);
    // Elements from start up to, not including, stop; a stop of n is the end.
    std::vector<bx_t> get_slice(std::int32_t start, std::int32_t stop) const;
    std::vector<bx_t>::const_iterator begin() const { return items_.begin(); }
    std::vector<bx_t>::const_iterator end() const { return items_.end(); }
    std::vector<bx_t> const& items() const { return items_; }

    uptr invert() const;
    uptr or_p(Array const& b) const;
    uptr and_p(Array const& b) const;
    uptr xor_p(Array const& b) const;
    uptr plus(Array const& b) const;
    uptr mul(unsigned n) const;
    uptr zext(unsigned n) const;
    uptr sext(unsigned n) const;
    uptr simplify() const;
    uptr compose(subst_map const& m) const;
    uptr restrict_(point const& p) const;
    uptr restrict2(std::vector<var_t> const& vars, std::vector<const_t> const& consts) const;

    bx_t or_reduce() const;
    bx_t nor_reduce() const;
    bx_t and_reduce() const;
    bx_t nand_reduce() const;
    bx_t xor_reduce() const;
    bx_t xnor_reduce() const;

    bool equiv(Array const& b) const;

    // Shift towards the top with b shifted in: {result, shifted out}.
    std::pair<uptr, uptr> lsh(Array const& b) const;
    // Shift towards index 0 with b shifted in at the top: {shifted out, result}.
    std::pair<uptr, uptr> rsh(Array const& b) const;
    // Arithmetic shift by k: {shifted out, result}.
    std::pair<uptr, uptr> arsh(unsigned k) const;

    std::string to_string() const;

private:
    std::size_t checked(std::int32_t key) const;
    uptr elementwise(Array const& b, bx_t (*op)(bx_t const&, bx_t const&)) const;

    std::vector<bx_t> items_;
};

Array::uptr operator~(Array const& a);
Array::uptr operator|(Array const& a, Array const& b);
Array::uptr operator&(Array const& a, Array const& b);
Array::uptr operator^(Array const& a, Array const& b);
Array::uptr operator+(Array const& a, Array const& b);
Array::uptr operator*(Array const& a, unsigned n);
Array::uptr operator*(unsigned n, Array const& a);

}  // namespace bxpr

/*
 * Extends std::vector with helpers for appending, filling, searching and printing. The helpers
 * work through the base class's own storage, so they mix freely with the ordinary vector members.
 * Those that take another vector handle the case where it is the same object. Removing elements
 * from the back needs enough elements to be there, which the caller must ensure.
 */
#pragma once
// zb::zb_vector<T>: the system's growable array. It is a std::vector with a
// few helper members that the rest of the code calls by name; it adds no
// data, so it passes wherever a std::vector<T>& is expected.

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

namespace zb {

// std::vector has no virtual destructor, so an object of this type must not be deleted through a
// pointer to its base.
template <typename T>
class zb_vector : public std::vector<T> {
    using base = std::vector<T>;

public:
    using base::base;
    // Has to be declared, because the constructors below suppress the implicit one.
    zb_vector() = default;
    // Not explicit, so a plain std::vector converts wherever a zb_vector is expected.
    zb_vector(const base& other) : base(other) {}
    zb_vector(base&& other) : base(std::move(other)) {}

    void assign_from(const zb_vector& other) {
        // std::vector::assign does not allow iterators into the vector itself, so assigning to
        // itself is left out.
        if (this != &other) base::assign(other.begin(), other.end());
    }
    void assign_from(const base& other) {
        if (static_cast<const base*>(this) != &other) base::assign(other.begin(), other.end());
    }
    void insert_to_end(const base& other) {
        if (static_cast<const base*>(this) == &other) {
            // The old size is fixed before the loop, which would otherwise chase the growing end.
            // Reserving 2 * n first means no push_back moves the elements while they are being
            // copied: {1, 2} becomes {1, 2, 1, 2}.
            const std::size_t n = base::size();
            base::reserve(2 * n);
            for (std::size_t i = 0; i < n; ++i) base::push_back((*this)[i]);
            return;
        }
        base::insert(base::end(), other.begin(), other.end());
    }
    // Removes every element and gives the storage back.
    void release() { base().swap(*this); }
    // The vector must not be empty. The value is moved out first, because pop_back destroys the
    // element.
    T back_pop() {
        T value = std::move(base::back());
        base::pop_back();
        return value;
    }
    // n must not exceed the size. The capacity stays as it was.
    void shrink_back(unsigned long long n) {
        if (n != 0) base::erase(base::end() - static_cast<std::ptrdiff_t>(n), base::end());
    }
    void sort() { std::sort(base::begin(), base::end()); }
    void fill(const T& value) { std::fill(base::begin(), base::end(), value); }
    // Size becomes n; elements first, first + 1, ... computed in T (integers wrap).
    void fill_range(unsigned long long n, const T& first) {
        base::resize(n);
        if (n == 0) return;
        T value = first;
        (*this)[0] = value;
        for (unsigned long long i = 1; i < n; ++i) {
            // Signed overflow is undefined, so integers are stepped in their unsigned type. bool
            // is excluded because make_unsigned does not accept it.
            if constexpr (std::is_integral_v<T> && !std::is_same_v<T, bool>) {
                using U = std::make_unsigned_t<T>;
                // The inner cast cuts the promoted sum back to the width of T: for unsigned char,
                // 255 + 1 = 256 becomes 0.
                value = static_cast<T>(static_cast<U>(static_cast<U>(value) + U(1)));
            } else {
                value = static_cast<T>(value + 1);
            }
            (*this)[i] = value;
        }
    }
    // A linear search with ==, so a NaN is never found.
    bool is_present(const T& value) const {
        return std::find(base::begin(), base::end(), value) != base::end();
    }
    std::string to_string(const char* delimiter) const {
        std::string out;
        const std::size_t n = base::size();
        for (std::size_t i = 0; i < n; ++i) {
            out += element_text((*this)[i]);
            // A null delimiter joins the elements with nothing between them.
            if (i + 1 < n && delimiter != nullptr) out += delimiter;
        }
        return out;
    }

private:
    // Character types are printed as numbers, so a char holding 'A' gives "65" in ASCII.
    static std::string element_text(const T& value) {
        if constexpr (std::is_same_v<T, signed char> || std::is_same_v<T, char>) {
            return std::to_string(static_cast<int>(value));
        } else if constexpr (std::is_same_v<T, unsigned char>) {
            return std::to_string(static_cast<unsigned int>(value));
        } else if constexpr (std::is_arithmetic_v<T>) {
            return std::to_string(value);
        } else {
            // Other element types have no text form here: three of them joined with "," give ",,".
            return std::string();
        }
    }
};

}  // namespace zb

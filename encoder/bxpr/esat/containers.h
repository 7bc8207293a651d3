#pragma once
// Flat containers of the embedded solver: a growable array of plain values
// and the region of 32-bit words that holds the clauses. Both grow with
// realloc, so growing moves the data without constructing anything, and both
// throw std::bad_alloc when memory runs out or a size would not fit.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <new>
#include <type_traits>

namespace esat {

// Growable array of plain (trivially copyable) values.
template <class T>
class vec {
    static_assert(std::is_trivially_copyable_v<T>, "esat::vec holds plain values only");

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = T const*;

    vec() = default;
    vec(std::size_t n, T const& v) { resize(n, v); }
    vec(std::initializer_list<T> il) {
        reserve(il.size());
        for (T const& x : il) data_[sz_++] = x;
    }
    vec(vec const& o) { copy_from(o); }
    vec(vec&& o) noexcept : data_(o.data_), sz_(o.sz_), cap_(o.cap_) {
        o.data_ = nullptr;
        o.sz_ = o.cap_ = 0;
    }
    vec& operator=(vec const& o) {
        if (this != &o) copy_from(o);
        return *this;
    }
    vec& operator=(vec&& o) noexcept {
        if (this != &o) {
            std::free(data_);
            data_ = o.data_;
            sz_ = o.sz_;
            cap_ = o.cap_;
            o.data_ = nullptr;
            o.sz_ = o.cap_ = 0;
        }
        return *this;
    }
    ~vec() { std::free(data_); }

    std::size_t size() const { return sz_; }
    std::size_t capacity() const { return cap_; }
    bool empty() const { return sz_ == 0; }
    T* data() { return data_; }
    T const* data() const { return data_; }
    T& operator[](std::size_t i) { return data_[i]; }
    T const& operator[](std::size_t i) const { return data_[i]; }
    T* begin() { return data_; }
    T* end() { return data_ + sz_; }
    T const* begin() const { return data_; }
    T const* end() const { return data_ + sz_; }
    T& back() { return data_[sz_ - 1]; }
    T const& back() const { return data_[sz_ - 1]; }

    // Keeps the memory for reuse.
    void clear() { sz_ = 0; }
    void pop_back() { --sz_; }
    void push_back(T const& x) {
        if (sz_ == cap_) {
            T const copy = x;  // x may live in this array
            reserve(sz_ + 1);
            data_[sz_++] = copy;
        } else {
            data_[sz_++] = x;
        }
    }
    // Shrinking keeps the memory; growing value-initialises the new entries.
    void resize(std::size_t n) { resize(n, T{}); }
    void resize(std::size_t n, T const& v) {
        if (n > sz_) {
            T const copy = v;
            reserve(n);
            for (std::size_t i = sz_; i < n; ++i) data_[i] = copy;
        }
        sz_ = n;
    }
    void assign(std::size_t n, T const& v) {
        T const copy = v;
        sz_ = 0;
        resize(n, copy);
    }
    // Removes one element, keeping the order of the others.
    T* erase(T* pos) {
        std::size_t const i = static_cast<std::size_t>(pos - data_);
        if (i + 1 < sz_) std::memmove(data_ + i, data_ + i + 1, (sz_ - i - 1) * sizeof(T));
        --sz_;
        return data_ + i;
    }

    // Capacity for at least m elements: grows by the larger of (m - c + 1)
    // rounded down to even and 2*(c/4) + 2, about 1.5 times.
    void reserve(std::size_t m) {
        if (m <= cap_) return;
        std::size_t const need = (m - cap_ + 1) & ~static_cast<std::size_t>(1);
        std::size_t const step = 2 * (cap_ / 4) + 2;
        std::size_t const add = need > step ? need : step;
        if (add > std::numeric_limits<std::size_t>::max() / sizeof(T) - cap_) throw std::bad_alloc();
        std::size_t const cap = cap_ + add;
        void* p = std::realloc(data_, cap * sizeof(T));
        if (p == nullptr) throw std::bad_alloc();
        data_ = static_cast<T*>(p);
        cap_ = cap;
    }

    bool operator==(vec const& o) const {
        if (sz_ != o.sz_) return false;
        for (std::size_t i = 0; i < sz_; ++i)
            if (!(data_[i] == o.data_[i])) return false;
        return true;
    }

private:
    void copy_from(vec const& o) {
        sz_ = 0;
        reserve(o.sz_);
        if (o.sz_ > 0) std::memcpy(data_, o.data_, o.sz_ * sizeof(T));
        sz_ = o.sz_;
    }

    T* data_ = nullptr;
    std::size_t sz_ = 0;
    std::size_t cap_ = 0;
};

// Region of 32-bit words addressed by 32-bit offsets. Freed words are only
// counted as wasted; a garbage collection copies the live data to a new
// region.
class RegionAllocator {
public:
    RegionAllocator() = default;
    RegionAllocator(RegionAllocator const& o) : size_(o.size_), wasted_(o.wasted_) {
        if (o.cap_ > 0) {
            mem_ = static_cast<std::uint32_t*>(std::malloc(std::size_t{o.cap_} * sizeof(std::uint32_t)));
            if (mem_ == nullptr) throw std::bad_alloc();
            cap_ = o.cap_;
            if (size_ > 0) std::memcpy(mem_, o.mem_, std::size_t{size_} * sizeof(std::uint32_t));
        }
    }
    RegionAllocator& operator=(RegionAllocator const&) = delete;
    ~RegionAllocator() { std::free(mem_); }

    std::uint32_t size() const { return size_; }
    std::uint32_t capacity() const { return cap_; }
    std::uint32_t wasted() const { return wasted_; }
    std::uint32_t* at(std::uint32_t r) { return mem_ + r; }
    std::uint32_t const* at(std::uint32_t r) const { return mem_ + r; }

    // Grows the capacity by ((c/2 + c/8) rounded down to even) + 2 until it
    // reaches `min`.
    void capacity(std::uint32_t min) {
        if (cap_ >= min) return;
        std::uint64_t cap = cap_;
        while (cap < min) {
            cap += ((cap / 2 + cap / 8) & ~std::uint64_t{1}) + 2;
            if (cap > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
        }
        void* p = std::realloc(mem_, static_cast<std::size_t>(cap) * sizeof(std::uint32_t));
        if (p == nullptr) throw std::bad_alloc();
        mem_ = static_cast<std::uint32_t*>(p);
        cap_ = static_cast<std::uint32_t>(cap);
    }

    // n new words at the returned offset.
    std::uint32_t alloc(std::uint32_t n) {
        if (n > std::numeric_limits<std::uint32_t>::max() - size_) throw std::bad_alloc();
        capacity(size_ + n);
        std::uint32_t const r = size_;
        size_ += n;
        return r;
    }
    void free(std::uint32_t n) { wasted_ += n; }

    // Hands the memory to `to` (whose own is released); this region is left
    // empty.
    void moveTo(RegionAllocator& to) {
        std::free(to.mem_);
        to.mem_ = mem_;
        to.size_ = size_;
        to.cap_ = cap_;
        to.wasted_ = wasted_;
        mem_ = nullptr;
        size_ = cap_ = wasted_ = 0;
    }

private:
    std::uint32_t* mem_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t cap_ = 0;
    std::uint32_t wasted_ = 0;
};

}  // namespace esat

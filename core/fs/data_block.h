#pragma once
// zb::data_block_t<T>: an owned block of elements (a data pointer and a count)
// in memory of the C allocator. Whole files travel as data_block_t<unsigned
// char>. The elements are raw memory: they are neither constructed nor
// destroyed, so T must be trivially copyable. An empty block has a null
// pointer and count 0.
//
// Allocation failures never throw: allocate, resize and fill_from report them
// by their result and leave the block empty.

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

namespace zb {

template <typename T>
class data_block_t {
    static_assert(std::is_trivially_copyable_v<T>, "data_block_t holds raw memory of trivially copyable elements");

public:
    data_block_t() = default;
    ~data_block_t() { free(); }

    data_block_t(const data_block_t&) = delete;
    data_block_t& operator=(const data_block_t&) = delete;
    data_block_t(data_block_t&& other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_count(std::exchange(other.m_count, 0)) {}
    data_block_t& operator=(data_block_t&& other) noexcept {
        if (this != &other) {
            free();
            m_data = std::exchange(other.m_data, nullptr);
            m_count = std::exchange(other.m_count, 0);
        }
        return *this;
    }

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    std::size_t size() const { return m_count; }
    bool empty() const { return m_data == nullptr || m_count == 0; }
    T& operator[](std::size_t index) { return m_data[index]; }
    const T& operator[](std::size_t index) const { return m_data[index]; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_count; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_count; }

    // Drops the old memory and allocates `count` uninitialised elements.
    // False (block empty) when the memory cannot be had; count 0 just frees.
    bool allocate(std::size_t count) {
        free();
        if (count == 0) return true;
        if (count > max_count()) return false;
        m_data = static_cast<T*>(std::malloc(count * sizeof(T)));
        if (m_data == nullptr) return false;
        m_count = count;
        return true;
    }

    // Gives the block `count` elements, keeping the leading ones: the memory
    // is resized in place or moved when there is some, allocated when there
    // is none. On failure the old memory is freed and the block left empty.
    bool resize(std::size_t count) {
        if (count == m_count && m_data != nullptr) return true;
        if (count == 0) {
            free();
            return true;
        }
        if (m_data == nullptr) return allocate(count);
        T* moved = count > max_count() ? nullptr : static_cast<T*>(std::realloc(m_data, count * sizeof(T)));
        if (moved == nullptr) {
            free();
            return false;
        }
        m_data = moved;
        m_count = count;
        return true;
    }

    // Makes this block a copy of `other`: an empty `other` empties this one.
    // On allocation failure the block is left empty and the result is false.
    bool fill_from(const data_block_t& other) {
        if (this == &other) return true;
        if (other.empty()) {
            free();
            return true;
        }
        if (!resize(other.m_count)) return false;
        std::memcpy(static_cast<void*>(m_data), static_cast<const void*>(other.m_data), other.m_count * sizeof(T));
        return true;
    }

    void free() {
        std::free(m_data);
        m_data = nullptr;
        m_count = 0;
    }

private:
    static constexpr std::size_t max_count() { return std::numeric_limits<std::size_t>::max() / sizeof(T); }

    T* m_data = nullptr;
    std::size_t m_count = 0;
};

}  // namespace zb

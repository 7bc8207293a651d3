#pragma once
// A stack of plain values stored as raw bytes. Records are appended whole;
// a vector is appended as its elements followed by its element count (64
// bit). Pops read downward from the read position and never shrink the
// bytes, so the same values can be read again after resetPosition.
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace linh::presolve {

class HgDataStack {
public:
    void clear() {
        data_.clear();
        position_ = 0;
    }
    std::size_t size() const { return data_.size(); }
    std::size_t getCurrentDataSize() const { return data_.size(); }
    std::size_t position() const { return position_; }
    void resetPosition() { position_ = data_.size(); }
    void setPosition(std::size_t position) { position_ = position; }
    const std::vector<char>& bytes() const { return data_; }
    void setBytes(const std::vector<char>& bytes) {
        data_ = bytes;
        position_ = data_.size();
    }

    template <typename T>
    void push(const T& record) {
        static_assert(std::is_trivially_copyable_v<T>, "records are plain values");
        const std::size_t at = data_.size();
        data_.resize(at + sizeof(T));
        std::memcpy(data_.data() + at, &record, sizeof(T));
    }

    template <typename T>
    void push(const std::vector<T>& values) {
        static_assert(std::is_trivially_copyable_v<T>, "vector entries are plain values");
        const std::size_t bytes = values.size() * sizeof(T);
        const std::size_t at = data_.size();
        data_.resize(at + bytes + sizeof(std::uint64_t));
        if (bytes != 0) std::memcpy(data_.data() + at, values.data(), bytes);
        const auto count = static_cast<std::uint64_t>(values.size());
        std::memcpy(data_.data() + at + bytes, &count, sizeof(count));
    }

    template <typename T>
    void pop(T& record) {
        static_assert(std::is_trivially_copyable_v<T>, "records are plain values");
        position_ -= sizeof(T);
        std::memcpy(&record, data_.data() + position_, sizeof(T));
    }

    template <typename T>
    void pop(std::vector<T>& values) {
        static_assert(std::is_trivially_copyable_v<T>, "vector entries are plain values");
        std::uint64_t count = 0;
        position_ -= sizeof(count);
        std::memcpy(&count, data_.data() + position_, sizeof(count));
        const auto bytes = static_cast<std::size_t>(count) * sizeof(T);
        position_ -= bytes;
        values.resize(static_cast<std::size_t>(count));
        if (bytes != 0) std::memcpy(values.data(), data_.data() + position_, bytes);
    }

private:
    std::vector<char> data_;
    std::size_t position_ = 0;
};

}  // namespace linh::presolve

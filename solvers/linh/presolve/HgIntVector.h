#pragma once
// A vector indexed by presolve's 32-bit row, column and slot indices.
#include <cstddef>
#include <vector>

namespace linh::presolve {

template <typename T>
class HgIntVector : public std::vector<T> {
public:
    using std::vector<T>::vector;
    T& operator[](int i) { return std::vector<T>::operator[](static_cast<std::size_t>(i)); }
    const T& operator[](int i) const { return std::vector<T>::operator[](static_cast<std::size_t>(i)); }
    T& operator[](std::size_t i) { return std::vector<T>::operator[](i); }
    const T& operator[](std::size_t i) const { return std::vector<T>::operator[](i); }
    int ssize() const { return static_cast<int>(this->size()); }
};

}  // namespace linh::presolve

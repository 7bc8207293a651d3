#pragma once
// plps::SymmetryStorage: pairs of columns that can be exchanged (or exchanged
// with each other's complement) without changing the problem, in the order
// found. Compression renumbers them and drops pairs with a deleted column.

#include <cstdint>
#include <vector>

namespace plps {

enum class SymmetryType : std::int32_t { kSwap = 0, kSwapComplemented = 1 };

struct Symmetry {
    int col1 = 0;  // the kept column of the pair
    int col2 = 0;
    SymmetryType type = SymmetryType::kSwap;
    friend bool operator==(const Symmetry&, const Symmetry&) = default;
};

class SymmetryStorage {
public:
    void addSymmetry(int col1, int col2, SymmetryType type) { symmetries.push_back({col1, col2, type}); }
    const std::vector<Symmetry>& records() const { return symmetries; }
    std::size_t size() const { return symmetries.size(); }
    // Keeps the records whose two columns survive the column map, renumbered,
    // in their order.
    void compress(const std::vector<int>& colMap, bool full);

    std::vector<Symmetry> symmetries;
};

}  // namespace plps

#pragma once
// ix(i): a non-negative int index as the size type of a standard container,
// for the presolver's int-indexed rows, columns and records.

#include <cstddef>

namespace plps {

constexpr std::size_t ix(int i) { return static_cast<std::size_t>(i); }

}  // namespace plps

#pragma once
// The bit of a row or column index in a 32-bit signature: the top five bits
// of an affine hash of the index. Two index sets whose signatures share no
// bit share no index.
#include <cstdint>

namespace linh {

inline unsigned signatureBit(int index) {
    const std::uint64_t h =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(index)) * std::uint64_t{0x8a183895eeac1536} +
        std::uint64_t{0x1da24fc66dd63e32};
    return static_cast<unsigned>(h >> 59);
}

}  // namespace linh

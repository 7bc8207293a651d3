#pragma once
// The type of an LP column, one byte per column.
#include <cstdint>

namespace linh {

enum class HgVarType : uint8_t {
    kContinuous = 0,
    kInteger = 1,
    kSemiContinuous = 2,
    kSemiInteger = 3,
    kImplicitInteger = 4,
};

}  // namespace linh

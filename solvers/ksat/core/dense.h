#pragma once
// Side records of dense mode: binary clauses set aside while the watch
// lists serve as occurrence lists.

#include "solvers/ksat/core/types.h"

namespace kis {

// An irredundant binary clause, the smaller literal first.
struct litpair {
    lit_t first;
    lit_t second;
};

// A binary clause with its watch flag: the literal under whose list it was
// found and the other literal.
struct litwatch {
    lit_t lit;
    lit_t other;
    bool redundant;
};

}  // namespace kis

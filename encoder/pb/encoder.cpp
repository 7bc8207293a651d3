/*
 * Picks the number at which a trial encoding's variables start, so that they lie above the
 * constraint's own literals.
 */
#include "encoder/pb/encoder.h"

#include <cstdlib>

int Encoder::trialFirstVariable(SimplePBConstraint const& c) {
    std::int64_t first = 1000000;
    for (auto const& wl : c.getWeightedLiterals()) {
        std::int64_t v = std::llabs(static_cast<long long>(wl.lit));
        // A literal of -1000000 moves the start to 1000001; the 64-bit type keeps v + 1 from
        // overflowing.
        if (v >= first) first = v + 1;
    }
    for (int cond : c.getConditionals()) {
        std::int64_t v = std::llabs(static_cast<long long>(cond));
        if (v >= first) first = v + 1;
    }
    if (first > 2000000000) throw PBL::encoding_error("c [PBL] error: literal numbers too large for a trial encoding, can not encode constraint");
    return static_cast<int>(first);
}

#pragma once
// The check every SAT, MaxSAT and pseudo-Boolean answer passes before it is
// given out: the witness must satisfy every hard clause of the model it
// answers (for a weighted model also its soft clauses at or above the weight
// limit, which are hard).

#include <cstdint>
#include <string>

#include "core/base/zb_vector.h"

namespace zb::sat {
class cnf_storage;
}

namespace zb {

// The first clause the witness leaves false, as a text that names it ("the
// witness does not satisfy clause N", or "... the hard weighted clause N");
// empty when it satisfies them all. `checked` counts the hard clauses checked.
std::string find_broken_clause(const sat::cnf_storage& clauses, const zb_vector<int>& witness, std::uint64_t& checked);

}  // namespace zb

#pragma once
// The MaxSAT formula from the DIMACS reader's storage: hard clauses from the
// flat literal list, soft clauses with their weights rounded to integers
// (clauses at or above the storage's weight limit become hard), warm-start
// values when "ziru.prefatory_use" is set.
//
// Refused with a message (false): a missing storage, a weight that does not
// fit in 64 bits, soft weights summing to 2^63 or more, and a formula
// without any clause. The variable count is the larger of the declared
// count and the largest index used, so fresh variables never alias inputs.

#include <memory>

#include "formats/cnf_parser.h"
#include "solvers/ziru/formula/maxsat_formula.h"

namespace omsat {

// `component` names the caller in the reader's format message.
bool fill_maxsat_formula(zb::sat::cnf_parser& parser, MaxSATFormula& formula, const std::string& component);

// A storage weight as an integer weight: rounded half away from zero;
// false when it is negative, not a number or at least 2^64.
bool weight_from_double(double w, weight_t& out);

}  // namespace omsat

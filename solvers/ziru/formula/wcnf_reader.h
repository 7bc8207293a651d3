#pragma once
// The component's own WCNF/CNF reader. It loads parser->cnf_file, replaces
// the parser's storage by a fresh zb::sat::wcnf_storage and fills it: hard
// clauses in the flat literal list, soft clauses with their weights, the
// header counts and the top weight as the storage's weight limit.
//
// Accepted lines: "c ..." comments, "p cnf V C", "p wcnf V C [top]",
// "h lits 0" hard clauses and "w lits 0" weighted clauses (hard when w is at
// least the top weight). Literals must fit in 32 bits and weights in 64
// bits; the top weight is a plain decimal number. Any malformed item fails
// the read with a message naming the line and file position; a weight of 0
// skips its clause with a warning. A header whose counts disagree with the
// data fails the read.

#include <memory>

#include "formats/cnf_parser.h"
#include "solvers/glcs/parse_utils.h"
#include "solvers/ziru/formula/maxsat_formula.h"

namespace omsat {

// The forms this reader takes beyond the system's DIMACS reader: a comment
// after a clause's 0, a later header line, and weighted clauses that end at
// their 0 (more than one on a line, or one over lines). The witness check
// re-reads a model file with them.
inline constexpr zb::sat::cnf_leniency c_own_dimacs_forms{
    .comment_after_a_clause = true, .later_headers = true, .weighted_clauses_end_at_their_0 = true};

// Reads the file named by parser->cnf_file; true when the text was read
// completely and matches its header. The loaded text is released.
bool parseMaxSAT_old(const std::shared_ptr<zb::sat::cnf_parser>& parser);

// The outcome of reading one weight.
enum class weight_read : std::uint8_t { ok, zero, not_a_number, too_large };

// A weight: "h" gives 1; otherwise decimal digits after blanks and line
// breaks. On not_a_number the offending character is stepped over.
weight_read parseWeight(glcs::StringBuffer& in, weight_t& weight);

}  // namespace omsat

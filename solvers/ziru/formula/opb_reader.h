#pragma once
// omsat::ParserPB: reads a pseudo-Boolean problem in OPB text form into a
// MaxSAT formula: an objective "min: terms ;" and linear constraints
// "terms >= k ;", "terms <= k ;" or "terms = k ;" over named 0/1 variables,
// numbered in order of first appearance. A term is an optionally signed
// coefficient, an optional '*' and a name; "~name" is the negation of the
// variable "name". Lines beginning with '*' are comments.
//
// Every term needs a coefficient (a name after a name would be a product of
// variables, which has no linear meaning) and a constraint its right-hand
// side; the closing ';' must follow it, and nothing else on its line. The
// objective ends with its ';' too: without it the row or objective may have
// been cut short, so the file is refused.
//
// A header comment "* #variable= N ..." that disagrees with the variables the
// file uses (the count of its names; with x<number> names only, the largest
// number agrees too) is read all the same, with a note (notes()) and a
// warning. A byte order mark before the first line is skipped, and a LF, a
// CR-LF or a lone CR ends a line.
//
// Every rejection (a malformed line, a number that does not fit in 64 bits)
// is logged with the line number (of the file, counted from 1) and ends the
// read with false; the formula keeps what was added before.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/stru.h"
#include "formats/opb_forms.h"
#include "solvers/ziru/formula/maxsat_formula.h"

namespace omsat {

// The forms this reader takes beyond the system's OPB reader: no header
// line needed, any name for a variable, "*" before a variable, signs apart
// from their digits, "<=" rows, "min: ;", the objective on any line and ";"
// between its terms. The witness check re-reads a model file with them.
inline constexpr zb::opb_forms c_own_opb_forms{.header_optional = true,
                                               .any_names = true,
                                               .star_before_a_variable = true,
                                               .signs_apart_from_digits = true,
                                               .at_most_rows = true,
                                               .objective_without_terms = true,
                                               .objective_on_any_line = true,
                                               .semicolons_between_objective_terms = true};

class ParserPB {
public:
    bool parsePBFormula(const std::string& file_name, std::shared_ptr<MaxSATFormula>& formula);
    bool parse(const std::string& file_name);
    // Parses text already in memory (what parse does after reading the file).
    bool parse_text(std::string text);
    // Notes for the user on a file that was read: the header mismatch.
    const std::vector<std::string>& notes() const { return m_notes; }

private:
    bool parseLine();
    bool parseCostFunction();
    bool parseConstraint();
    bool parseProduct(std::int64_t& coefficient, std::string& name);
    bool parseNumber(std::int64_t& value);
    int getVariableID(const std::string& name);
    // Reads "#variable= N" of a header comment line at the position.
    void read_header_comment();
    // The note on a header whose variable count disagrees with the file.
    void check_header_count();
    glcs::Lit literal_of(const std::string& name);
    void readUntilEndOfLine();
    // The text from the position to the line's end (at most 64 characters), for messages.
    std::string rest_of_line() const;
    void skip_spaces() {
        while (current() == ' ') ++m_pos;
    }
    char current() const { return m_pos < m_content.size() ? m_content[m_pos] : '\0'; }

    std::string m_file_name;
    std::string m_content;
    // Line numbers for the messages, counted as the reading moves on.
    zb::stru::line_counter m_lines;
    std::size_t m_pos = 0;
    bool m_number_error = false;
    bool m_number_digits = false;  // the last parseNumber read at least one digit
    std::shared_ptr<MaxSATFormula> m_formula;
    // The header's "#variable=" count and its line (0: no header read).
    std::int64_t m_declared_vars = -1;
    std::size_t m_header_line = 0;
    bool m_rows_seen = false;
    // The variables named so far: how many, and the largest N of x<N>
    // names while every name has that form.
    std::int64_t m_names = 0;
    std::int64_t m_largest_x = 0;
    bool m_x_names_only = true;
    std::vector<std::string> m_notes;
};

}  // namespace omsat

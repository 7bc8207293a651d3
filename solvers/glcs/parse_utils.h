#pragma once
// glcs::StringBuffer: a cursor over the text that a DIMACS reader
// (zb::sat::cnf_parser) has loaded into memory. It skips blanks and line
// breaks, matches keywords and reads signed integers and decimal numbers of
// the form d.ddd e±x. The position lives in the reader (`file_global_pos` is
// the cursor, `line_number` the line counter), so several buffers on one
// reader share it. A position at or past the end of the text reads as the
// end marker 0xFF; nothing is ever read beyond the text.
//
// Destroying a buffer empties the reader's texts (clear_data).

#include <memory>

#include "formats/cnf_parser.h"

namespace glcs {

// The forms the solver's own DIMACS reader (dimacs.cpp) takes beyond the
// system's reader: a comment after a clause's 0 or inside a clause, and a
// later header line. The witness check re-reads a model file with them.
inline constexpr zb::sat::cnf_leniency c_own_dimacs_forms{
    .comment_after_a_clause = true, .comment_inside_a_clause = true, .later_headers = true};

class StringBuffer {
public:
    static constexpr int end_marker = 0xFF;

    explicit StringBuffer(std::shared_ptr<zb::sat::cnf_parser> input);
    ~StringBuffer();
    StringBuffer(const StringBuffer&) = delete;
    StringBuffer& operator=(const StringBuffer&) = delete;

    // The character at the cursor (0..255), or the end marker. Inline: the
    // reader calls these for every character of the text.
    int current() const {
        if (at_end()) return end_marker;
        return static_cast<unsigned char>(m_input->cnf_data[static_cast<std::size_t>(m_input->file_global_pos)]);
    }
    bool at_end() const { return !m_input || m_input->file_global_pos >= m_input->cnf_data.size(); }
    void advance() {
        if (!at_end()) ++m_input->file_global_pos;
    }

    // Blanks, horizontal and vertical tabs, then line feeds and carriage
    // returns (a LF, a CR-LF or a lone CR counted as one line). Blanks after
    // the line breaks stay.
    void skip_whitespace();
    // Passes the rest of the line up to its end (a LF or a CR) or the end of
    // the text; the line break stays for skip_whitespace to count.
    void skip_line();
    // Skips blanks and tabs, never a line break: true when a number (a digit
    // or a sign) follows on the same line, as a header's counts must.
    bool number_follows_on_line();
    // Consumes `word` when the text continues with it; characters matched
    // before a mismatch stay consumed.
    bool eager_match(const char* word);
    // An optionally signed decimal integer; 0 and a logged error when no
    // digit follows the sign. A value outside the signed 32-bit range reads
    // as 0 and sets out_of_range() (with the value, saturated near 2^32).
    int parseInt();
    bool out_of_range() const { return m_out_of_range; }
    long long out_of_range_value() const { return m_out_of_range_value; }
    // An optionally signed number d.ddd e±x (leading digit 1-9, lower-case
    // e); 0.0 and a logged error otherwise, 0.0 silently at the end.
    double parseDouble();

private:
    // Consumes one optional sign; true for a minus.
    bool skip_sign();

    std::shared_ptr<zb::sat::cnf_parser> m_input;
    bool m_out_of_range = false;
    long long m_out_of_range_value = 0;
};

}  // namespace glcs

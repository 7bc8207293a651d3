#pragma once
// zb::sat::cnf_parser: the DIMACS CNF and WCNF reader that every satisfiability
// component shares. Every solver component makes a fresh one (default
// construction) before a run, sets `cnf_file` and then either
//
//   - calls parse_cnf_data, which reads the text into a fresh cnf_storage or
//     wcnf_storage left in `storage`, or
//   - calls load_cnf_data for the text and an empty storage and reads
//     `cnf_data` with its own reader, keeping the reading context below up to
//     date for its messages (get_info_block formats it).
//
// Accepted text: comment lines ("c ...", "#...", "//..."), preset-literal
// lines ("c pf 1 -2 ..."), one header "p cnf <vars> <clauses>" or
// "p wcnf <vars> <clauses> [top]" (a file named *.wcnf may go without), then
// clause lines. A line "%" ends the data (older benchmark files close with it).
// A token beginning with "#" ends a line's content.
//
// All parsers write the current line into one process-wide text
// (zb::s_dummy_line), so two parses must not run at the same time.
// Messages go to the log module "core"; failures are false results.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "formats/input_data.h"
#include "model/cnf_storage.h"
#include "model/wcnf_storage.h"

namespace zb {

// The current-line text that every parser's `line_data` points at.
extern std::string s_dummy_line;

}  // namespace zb

namespace zb::sat {

// The reason every DIMACS reader that takes one header only gives for a
// later one: which of the two holds is not sure.
inline constexpr const char* c_second_header =
    "a second header line (a DIMACS file has one header, before its clauses)";

// Forms that the solvers' own DIMACS readers take and this reader refuses
// for its own users (all off by default). The witness check re-reads a model
// file with the forms of the reader that read it, so that an answer is
// checked against the clauses that reader made of the text.
struct cnf_leniency {
    // A "c" after the 0 that closes a clause ("1 0 c note", "1 0c note")
    // begins a comment up to the end of the line.
    bool comment_after_a_clause = false;
    // A "c" that begins a token inside a clause or follows a literal's
    // digits ("1 c note", "-2c note") begins a comment up to the end of the
    // line; the clause goes on on the next line. Without it, in a lenient
    // read, such a comment (also a comment line inside a clause) is refused
    // as a form the solver's own reader does not read.
    bool comment_inside_a_clause = false;
    // A later header line of the kind of the first replaces its counts; one
    // of another kind or with another top weight is refused (which of them
    // would hold is not sure).
    bool later_headers = false;
    // A WCNF clause ends at its 0, not with its line: a line may hold more
    // than one ("10 1 0 3 -1 0" is two) and one may go on over lines.
    bool weighted_clauses_end_at_their_0 = false;
};

class cnf_parser : public input_data {
public:
    cnf_parser();
    ~cnf_parser() override;

    // Loads `cnf_file` into `cnf_data` (unless already loaded) and makes a
    // fresh, empty CNF storage.
    bool load_cnf_data();
    // The universal parser: true when the text was read, a header was found
    // (or the WCNF file goes without) and the clauses match it: the clause
    // count exactly, the variable count as the largest index allowed (a
    // larger declared count is reported and kept). An empty formula is read.
    bool parse_cnf_data();
    // A new empty cnf_storage named after `cnf_file`; it replaces `storage`.
    std::shared_ptr<cnf_storage> create_cnf_storage();
    // A wcnf_storage built from `storage` (its clauses become hard clauses),
    // or a new one named after the file; it replaces `storage`. Empty when
    // creation failed.
    std::shared_ptr<wcnf_storage> create_wcnf_storage();
    // Loads `solution_file` into `solution_data`.
    bool load_slt_data();
    // Whether the format read is the one the caller solves.
    bool check_input_data_format(input_sat_format expected, const std::string& solver_name) const;
    // Logs a summary of the storage; false without one.
    bool final_check() const;

    // Token readers. Each skips blanks and TABs from `pos` and returns false
    // without a token (end of line or a token beginning with "#").
    //
    // An integer token: optional sign and 1 to 19 digits, within the signed
    // 64-bit range. On a bad token `error` is set, `err_desc` becomes
    // "Integer parsing error" and `pos_in_line` the token's start. `error`
    // is left alone when there is no token.
    bool parse_int(std::int64_t& value, std::string_view line, std::uint64_t& pos, bool& error);
    // A weight: decimal (strtod over the whole token) when the token holds
    // ",", ".", "e" or "E" after its first character, else an integer token.
    // True for any token, with `error` telling whether it was valid.
    bool parse_double(double& value, std::string_view line, std::uint64_t& pos, bool& error);
    // Clause literals into the storage; 0 closes a clause, "0 0" is an empty
    // clause that is reported and skipped. False on a bad token or a literal
    // outside the 32-bit range (`err_desc` says which).
    bool parse_separated_integers(std::string_view line, std::uint64_t pos);
    // The literals of a one-clause line into `lits`: the clause must end
    // with its 0 as the line's last token; false as above, or when the 0 is
    // missing or more text follows it.
    bool parse_separated_integers_soft(zb::zb_vector<int>& lits, std::string_view line, std::uint64_t pos);
    // Preset literals into the storage's set; zeros, duplicates and values
    // outside the 32-bit range are reported and skipped; a bad token ends the
    // line with a warning and false.
    bool parse_prefatory_integers(std::string_view line, std::uint64_t pos);

    // "{Line number <..>; pos in line <..>; file global pos <..>; line data
    // "..."; err desc <..> }" of the current context, in the zb::ssb ring.
    const char* get_info_block() const;

    // Reading context, shared with the solvers' own readers.
    std::uint64_t file_global_pos = 0;  // offset in cnf_data where the current line's reading began
    std::uint64_t pos_in_line = 0;      // position of the token being read, or of the one that failed
    std::uint64_t line_number = 0;      // the current line (from 1)
    std::string* line_data = &s_dummy_line;
    std::string err_desc;
    // Where the first soft weight, and the top weight, that is no whole
    // number was read: the info block naming the line and the value, empty
    // when there is none. A component that solves whole weights only quotes
    // it when it refuses the file.
    std::string fractional_weight_place;
    std::string fractional_top_place;

    input_sat_format format = input_sat_format::cnf;
    std::uint32_t weight_scale_level = 0;  // handed to every WCNF storage made here
    std::uint8_t strictness = 2;           // read by one solver's own DIMACS reader
    cnf_leniency leniency;                 // kept by parse_cnf_data
    // Set when a lenient read refuses a form that a solver's own reader
    // reads in a way no reading can be sure of (see cnf_leniency): the form.
    std::string lenient_refusal;
    std::shared_ptr<cnf_storage> storage;

private:
    enum class header_state : std::uint8_t { none, cnf, wcnf, wcnf_no_header };

    // Reads the counts (and top weight) after "p cnf" / "p wcnf".
    bool read_header(std::string_view line, const char* header_text);
    // One clause line of a file whose header state is set.
    bool read_clause_line(std::string_view line);
    // One weighted clause from `pos_in_line`, closed by the line's last 0.
    bool read_weighted_clause(std::string_view line);
    // A header line after the first, under `leniency.later_headers`.
    bool read_later_header(std::string_view line);
    // Refuses the text for `form` (err_desc and lenient_refusal), logged.
    bool refuse_lenient_form(const char* form);
    // m_lits as a hard clause of the WCNF storage.
    void add_wcnf_hard_clause();
    void reset_context();
    // The info block of the token at `start` of the current line with
    // `desc`; the reading context is left as it was.
    std::string place_of(std::uint64_t start, const std::string& desc);
    // Copies the current line (its first 100 characters) into *line_data.
    void flush_line() const;
    // The body of parse_cnf_data after loading: the lines and the end checks.
    // Compares the header's counts with what the clauses gave: false when
    // they fail the read (the reason in err_desc), a warning when the
    // header only names more variables than the clauses use.
    bool check_header_counts();
    bool read_text(std::uint64_t start_time);

    header_state m_state = header_state::none;
    // The line of the CNF clause still open (no closing 0 yet); 0 when none.
    std::uint64_t m_open_clause_line = 0;
    // After a clause line: notes whether a CNF clause is left open.
    void note_open_clause();
    // At the end of the data: true (logged) when a clause is still open.
    bool refuse_open_clause();
    wcnf_storage* m_wcnf = nullptr;  // `storage` seen as weighted, while parsing WCNF
    zb::zb_vector<int> m_lits;       // literals of one weighted line, reused
    std::string m_open_weighted;     // a weighted clause's text before its 0, when it goes on over lines
    bool m_top_whole = false;        // the header's top weight is the whole number m_top
    std::uint64_t m_top = 0;
    std::string_view m_line;               // the current line inside cnf_data
    mutable bool m_line_pending = false;   // m_line is not yet in *line_data
};

}  // namespace zb::sat

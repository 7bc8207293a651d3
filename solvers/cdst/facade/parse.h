#pragma once
// cdst::Parser: CDST's own reader of DIMACS CNF text and of solution files.
// It reads the text the shared reader (zb::sat::cnf_parser) loaded, appends
// clause literals to that reader's storage and solution values to the
// external layer's reference solution, and keeps the line number and error
// text in the shared reader's fields. One parser lives for one read.

#include <cstdint>
#include <memory>
#include <string>

#include "formats/cnf_parser.h"

namespace cdst {

// The forms this reader takes beyond the system's DIMACS reader: a comment
// after a clause's 0 or inside a clause ("1 c note", "-2c note"). The
// witness check re-reads a model file with them.
inline constexpr zb::sat::cnf_leniency c_own_dimacs_forms{.comment_after_a_clause = true,
                                                          .comment_inside_a_clause = true};

class cd_solver;

class Parser {
public:
    Parser(cd_solver& solver, std::shared_ptr<zb::sat::cnf_parser>& input);
    ~Parser();
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    bool parse_dimacs();
    bool parse_solution();

private:
    bool init_cnf();
    bool init_slt();
    bool parse_dimacs_non_profiled(unsigned& vars, unsigned& clauses);
    bool parse_solution_non_profiled();
    bool parse_lit(int& ch, int& lit, unsigned& bound, std::uint8_t strictness);
    bool parse_positive_int(int& ch, unsigned& value, const char* name);
    bool match_string(const std::string& expected, int previous);
    int get_char();
    bool fail(const std::string& text);
    const char* position_text() const;

    cd_solver& solver;
    std::shared_ptr<zb::sat::cnf_parser> input;
    std::uint64_t position = 0;
    std::uint64_t line_start = 0;
    const std::string* text = nullptr;
};

}  // namespace cdst

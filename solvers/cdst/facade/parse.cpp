/*
 * Reads DIMACS CNF and solution text character by character through one shared cursor, which only
 * get_char and the two init methods move. Each public entry loads its text, runs the matching
 * non-profiled reader under the parse profile and logs a failure with its position. The number
 * readers take the current character by reference and leave it on the first one they did not use,
 * so callers go on from ch without another read. A failure travels up as false, with its message
 * in input->err_desc.
 */
#include "solvers/cdst/facade/parse.h"

#include <cctype>

#include "core/base/chars.h"
#include "core/base/time.h"
#include "core/events/timer.h"
#include "formats/byte_scan.h"
#include "formats/cnf_parser.h"
#include "model/cnf_storage.h"
#include "core/services/log.h"
#include "solvers/cdst/facade/cd_solver.h"

namespace cdst {

namespace {

// New-line counts as blank here, so a loop that must stop at a line end has to test for it first.
// The end mark 0 is not blank, which ends such loops at the end of the text.
bool is_blank(int ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r'; }
using zb::is_digit;

}  // namespace

// The shared pointer is copied, so the reader stays alive as long as the parser. With a null
// input, text stays null and get_char reports the end at once.
Parser::Parser(cd_solver& s, std::shared_ptr<zb::sat::cnf_parser>& in) : solver(s), input(in) {
    if (input) {
        text = &input->cnf_data;
        input->line_number = 1;
    }
}

// The loaded text goes away with the parser, so what is needed later must already be in the
// storage or in the solution vector.
Parser::~Parser() {
    if (input) input->clear_data();
}

// Returns the next character, or 0 at the end of the text. A zero byte in the text also reads as
// the end and is not stepped over, so every further call returns 0 again.
int Parser::get_char() {
    if (text == nullptr || position >= text->size()) return 0;
    // Without the unsigned cast a byte such as 0xE9 could come out as -23 instead of 233.
    const int ch = static_cast<unsigned char>((*text)[position]);
    if (ch == 0) return 0;
    // Every line end (LF, CR-LF, a lone CR) reads as one new-line.
    const std::uint64_t line_break = zb::byte_scan::line_break_length(text->data(), position, text->size());
    if (line_break == 0) {
        ++position;
        return ch;
    }
    // In "1 0" followed by CR-LF and "2", the break at position 3 has length 2. The cursor moves
    // to 5, the line number rises by one and callers see a single new-line.
    position += line_break;
    ++input->line_number;
    // position_text subtracts this to get the place within the line.
    line_start = position;
    return '\n';
}

// Returns false so that a caller can store the message and leave in one statement. The input must
// not be null, and a later message replaces an earlier one.
bool Parser::fail(const std::string& message) {
    input->err_desc = message;
    return false;
}

// The cursor is already past the character read last, so the position in the line counts that
// character from 1. Right after a line break it is 0 on the new line.
const char* Parser::position_text() const {
    return zb::ssb("{Line number <%zd>; pos in line <%zd>; file global pos <%zd>; line data \"%s\"; err desc <%s> }",
                   static_cast<std::size_t>(input->line_number), static_cast<std::size_t>(position - line_start),
                   static_cast<std::size_t>(position), *input->line_data, input->err_desc)
        .c_str();
}

// Resets cursor, line number and error text before loading. text is pointed at the member string
// first, and the load then fills that same string.
bool Parser::init_cnf() {
    if (!input) return false;
    text = &input->cnf_data;
    position = line_start = 0;
    input->line_number = 1;
    // position_text dereferences this pointer, so it must refer to some line before the first
    // error can be reported.
    input->line_data = &zb::s_dummy_line;
    input->err_desc.clear();
    if (!input->load_cnf_data()) {
        ZB_LOG_AS(cdst, warning, "init_cnf", "Unable to read all data from file: <%s>", input->cnf_file);
        return false;
    }
    return true;
}

// The counterpart of init_cnf for solution files. The same cursor is set back to zero, now over
// solution_data.
bool Parser::init_slt() {
    if (!input) return false;
    text = &input->solution_data;
    position = line_start = 0;
    input->line_number = 1;
    input->line_data = &zb::s_dummy_line;
    input->err_desc.clear();
    if (!input->load_slt_data()) {
        ZB_LOG_AS(cdst, warning, "init_slt", "Unable to read all data from Solution (witness) file: <%s>", input->solution_file);
        return false;
    }
    return true;
}

// Expects ch on the first digit and leaves it on the first character after the number. Despite the
// name, 0 is accepted. value is written just on success.
bool Parser::parse_positive_int(int& ch, unsigned& value, const char* name) {
    if (!is_digit(ch)) return fail(zb::ssb("{%c} - is not digit", ch).c_str());
    std::uint64_t v = static_cast<std::uint64_t>(ch - '0');
    while (is_digit(ch = get_char())) {
        v = v * 10 + static_cast<std::uint64_t>(ch - '0');
        // The test runs after each digit, so the 64-bit value never gets beyond 21474836479 and
        // cannot overflow. 2147483647 passes, while 2147483648 fails on its last digit.
        if (v > 2147483647u) return fail(zb::ssb("{%c} - too large <%s> in header", ch, name).c_str());
    }
    value = static_cast<unsigned>(v);
    return true;
}

// Consumes characters as long as they match. previous starts as the character before the expected
// text and serves the error message only. The mismatching character has been consumed too.
bool Parser::match_string(const std::string& expected, int previous) {
    for (const char want : expected) {
        const int ch = get_char();
        if (ch != want) {
            if (want == ' ') return fail(zb::ssb("{%c} - expected space after <%c>", ch, previous).c_str());
            return fail(zb::ssb("{%c} - expected <%c> after <%c>", ch, want, previous).c_str());
        }
        previous = ch;
    }
    return true;
}

// Reads one signed number starting at ch and leaves ch on the character after it. For "-12 " it
// sets lit to -12 and ch to the space. lit is assigned on success alone, so after a failure the
// caller still has the old value.
bool Parser::parse_lit(int& ch, int& lit, unsigned& bound, std::uint8_t strictness) {
    int sign = 1;
    if (ch == '-') {
        ch = get_char();
        if (!is_digit(ch)) return fail(zb::ssb("{%c} - expected digit after '-'", ch).c_str());
        sign = -1;
    } else if (ch == 'a') {
        return fail("expected not 'a'");
    } else if (!is_digit(ch)) {
        return fail(zb::ssb("{%c} - expected digit or '-'", ch).c_str());
    }
    std::int64_t v = ch - '0';
    while (is_digit(ch = get_char())) {
        v = v * 10 + (ch - '0');
        // Dividing by 10 takes off the digit just added. The message thus shows the last value
        // that still fitted an int.
        if (v > 2147483647) return fail(zb::ssb("{%c} - literal too large (%d)", ch, static_cast<int>(v / 10)).c_str());
    }
    if (v > c_max_variable) {
        return fail(zb::ssb("Variable of literal <%lld> is too large (limit %d)", static_cast<long long>(sign * v),
                            c_max_variable)
                        .c_str());
    }
    const int signed_value = sign * static_cast<int>(v);
    // Something must separate a literal from the next token, so "3-4" is refused here. A 'c' is
    // let through because a comment may follow directly, and the caller has to deal with it.
    if (ch != 0 && ch != '\t' && ch != '\n' && ch != ' ' && ch != 'c') {
        return fail(zb::ssb("expected white space after <%d>. Symbol: <%c>", signed_value, ch).c_str());
    }
    // With strictness 0 the bound follows the literals: a bound of 3 and the literal -7 make it 7.
    // At any other strictness the same literal is an error.
    if (static_cast<std::uint64_t>(v) > bound) {
        if (strictness != 0) {
            return fail(zb::ssb("literal <%d> exceeds maximum variable <%d>", signed_value, static_cast<int>(bound)).c_str());
        }
        bound = static_cast<unsigned>(v);
    }
    lit = signed_value;
    return true;
}

// Reads leading comments, the header and then the clauses, sending each literal to the storage as
// it is read. On return clauses holds the declared number, while vars may have grown past the
// header's value when strictness is 0.
bool Parser::parse_dimacs_non_profiled(unsigned& vars, unsigned& clauses) {
    zb::events::timer watch;
    watch.start();
    const std::uint8_t strictness = input->strictness;
    if (!input->storage) return false;
    zb::sat::cnf_storage& storage = *input->storage;
    vars = clauses = 0;
    int ch;
    for (;;) {
        ch = get_char();
        // At strictness 3 the text must start directly with a comment or the header, so a leading
        // blank or empty line falls through to the error below.
        if (strictness != 3 && (ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r')) continue;
        if (ch != 'c') break;
        // The header is still to come, so a comment that runs into the end of the text is an error
        // here.
        while ((ch = get_char()) != '\n') {
            if (ch == 0) return fail("unexpected end-of-file in header comment");
        }
    }
    if (ch != 'p') return fail("expected <c> or <p>");
    ch = get_char();
    // Strictness 3 wants exactly one space between the fields and the new-line right after the
    // last number. The other levels accept runs of blanks.
    if (strictness == 3) {
        if (ch != ' ') return fail("expected space after 'p'");
        ch = get_char();
    } else {
        if (ch != ' ' && ch != '\t') return fail("expected white space after 'p'");
        do {
            ch = get_char();
        } while (ch == ' ' || ch == '\t');
    }
    if (ch != 'c') return fail("expected 'c' after 'p '");
    if (strictness == 3) {
        // The 'c' of "cnf" has been consumed already, so only the rest and its space are matched.
        if (!match_string("nf ", 'c')) return false;
        ch = get_char();
        if (!parse_positive_int(ch, vars, "<max-var>")) return false;
        if (ch != ' ') return fail(zb::ssb("expected ' ' after 'p cnf %d'", static_cast<int>(vars)).c_str());
        ch = get_char();
        if (!is_digit(ch)) return fail(zb::ssb("expected digit after 'p cnf <%d> '", static_cast<int>(vars)).c_str());
        if (!parse_positive_int(ch, clauses, "<num-clauses>")) return false;
        if (ch != '\n') {
            return fail(zb::ssb("expected new-line after 'p cnf %d %d'", static_cast<int>(vars), static_cast<int>(clauses)).c_str());
        }
    } else {
        if (get_char() != 'n') return fail("expected 'n' after 'p c'");
        if (get_char() != 'f') return fail("expected 'f' after 'p cn'");
        ch = get_char();
        // Because is_blank includes the new-line, the numbers may stand on later lines than "p
        // cnf" in this form.
        if (!is_blank(ch)) return fail("expected space after 'p cnf'");
        while (is_blank(ch)) ch = get_char();
        if (!is_digit(ch)) return fail("expected digit after 'p cnf '");
        if (!parse_positive_int(ch, vars, "<max-var>")) return false;
        if (!is_blank(ch)) return fail(zb::ssb("expected space after 'p cnf %d'", static_cast<int>(vars)).c_str());
        while (is_blank(ch)) ch = get_char();
        if (!is_digit(ch)) return fail(zb::ssb("expected digit after 'p cnf %d '", static_cast<int>(vars)).c_str());
        if (!parse_positive_int(ch, clauses, "<num-clauses>")) return false;
        while (ch != '\n' && is_blank(ch)) ch = get_char();
        if (ch != '\n') {
            return fail(zb::ssb("expected new-line after 'p cnf %d %d'", static_cast<int>(vars), static_cast<int>(clauses)).c_str());
        }
    }
    // At strictness 0 the header's count is not trusted in advance, and parse_dimacs sets it after
    // the read.
    if (strictness != 0) {
        storage.set_clause_count(clauses);
        // A header cannot announce more clauses than its text can hold: the
        // reservation is made only for counts the text can back.
        if (static_cast<std::uint64_t>(clauses) <= text->size() / 2) storage.reserve_clauses_memory();
    }
    // Holds the literal read last and so tells whether a clause is open: 0 at the start and after
    // each closing 0, nonzero in between.
    int lit = 0;
    unsigned count = 0;
    std::uint64_t clause_line = 0;  // where the clause being read began
    for (;;) {
        ch = get_char();
        if (ch == ' ' || ch == '\t' || ch == '\n') continue;
        if (ch == 0) {
            if (lit != 0) {
                // Named by the line the clause began on.
                input->line_number = clause_line;
                return fail("last clause without terminating '0'");
            }
            // With 5 clauses declared and 4 read, this fails at once. At strictness 0 the
            // difference is left to the comparison in parse_dimacs.
            if (count < clauses && strictness != 0) return fail("clause missing");
            break;
        }
        // lit is left untouched, so a comment line between the literals of a clause does not close
        // it.
        if (ch == 'c') {
            while ((ch = get_char()) != '\n' && ch != 0) {
            }
            continue;
        }
        // Taken before parse_lit runs, because that call also reads the character after the
        // literal and may move on to the next line.
        if (lit == 0) clause_line = input->line_number;
        // A later header: which of the two holds is not sure.
        if (ch == 'p' && lit == 0) return fail(zb::sat::c_second_header);
        // vars serves as the bound, so at strictness 0 it grows to the largest variable seen.
        if (!parse_lit(ch, lit, vars, strictness)) return false;
        // parse_lit has already consumed the 'c', so the main loop would not notice this comment.
        // It needs a new-line at its end: "1 0c" at the end of the text fails, while "1 0 c" is
        // accepted by the branch above.
        if (ch == 'c') {
            while ((ch = get_char()) != '\n') {
                if (ch == 0) return fail("unexpected end-of-file in comment");
            }
        }
        // The 0 is passed on as well, since it ends the clause in the storage.
        storage.add_int(lit);
        if (lit == 0) {
            // The comparison uses the count before the increment. With 2 clauses declared, the
            // third closing 0 compares 2 with 2 and fails, and the message says 3.
            if (count++ >= clauses && strictness != 0) {
                return fail(zb::ssb("too many clauses (parsed = %d)", static_cast<int>(count)).c_str());
            }
        }
    }
    watch.stop();
    ZB_LOG_AS(cdst, info, "parse_dimacs_non_profiled", "parsed <%d> clauses in <%s> process time", static_cast<int>(count),
             zb::events::duration_text(watch.elapsed_us()));
    return true;
}

// Loads and reads the file, then compares the header with what the storage received. That
// comparison runs at every strictness, so a wrong clause count fails even where the reader itself
// let it pass.
bool Parser::parse_dimacs() {
    if (!init_cnf()) return false;
    // Created after the load, so reading the file from disk is not counted as parse time.
    profile_wrapper profile(solver.get_internal()->profiles, profile_module::parse);
    unsigned vars = 0;
    unsigned clauses = 0;
    const bool ok = parse_dimacs_non_profiled(vars, clauses);
    if (ok && input->storage) {
        zb::sat::cnf_storage& storage = *input->storage;
        // vars may have been raised during the read, so this can be more than the header declared.
        storage.set_variable_count(vars);
        storage.set_clause_count(clauses);
        // Declared variables that no clause names are free (a formula
        // without clauses names none): only reported. Another number of
        // clauses than declared fails the read.
        bool counts_match = true;
        // Clauses are compared first, so when both numbers differ only the clause message is kept.
        // A header of 5 clauses with 4 received returns false, while 10 variables declared and 8
        // used gives a warning and true.
        if (clauses != storage.get_received_clause_count()) {
            input->err_desc = zb::ssb("wrong number of clauses: clauses from header(%d) != received clause count(%zd).",
                                      static_cast<int>(clauses), static_cast<std::size_t>(storage.get_received_clause_count()))
                                  .c_str();
            counts_match = false;
        } else if (vars != storage.get_received_variable_max_value()) {
            input->err_desc =
                zb::ssb("wrong number of variables: vars from header(%d) != received variable count(%d).",
                        static_cast<int>(vars), static_cast<int>(storage.get_received_variable_max_value()))
                    .c_str();
        } else {
            return true;
        }
        // A mismatch that fails the read is an error; more variables declared
        // than used is only reported.
        if (counts_match) {
            ZB_LOG_AS(cdst, warning, "parse_dimacs", "DIMACS format parsing warning: %s", input->err_desc);
        } else {
            ZB_LOG_AS(cdst, error, "parse_dimacs", "DIMACS format parsing error: %s", input->err_desc);
        }
        return counts_match;
    }
    ZB_LOG_AS(cdst, error, "parse_dimacs", "Parsing error in file: <%s> __ Info: %s", input->cnf_file, position_text());
    return false;
}

// Expects optional comments, one 's' line and then 'v' lines up to a 0. Values go straight into
// the external layer's vector, so those stored before a failure remain there.
bool Parser::parse_solution_non_profiled() {
    External& ext = *solver.get_external();
    // One entry more than the largest variable, so that variables index the vector directly and
    // entry 0 stays unused.
    ext.create_solution_vector(static_cast<std::size_t>(ext.max_external_var) + 1);
    int ch;
    for (;;) {
        ch = get_char();
        if (ch == 'c') {
            while ((ch = get_char()) != '\n') {
                if (ch == 0) return fail("unexpected end-of-file in comment");
            }
            continue;
        }
        if (ch == 0) return fail("missing 's' line");
        if (ch != 's') return fail("expected 'c' or 's'");
        break;
    }
    get_char();
    std::string word;
    while ((ch = get_char()) != ' ' && ch != '\r' && ch != '\n' && ch != 0) word.push_back(static_cast<char>(ch));
    if (word.find("SATISFIABLE") == std::string::npos && word.find("OPTIMUM_FOUND") == std::string::npos) return false;
    while (ch == ' ' || ch == '\r') ch = get_char();
    if (ch != '\n') input->err_desc = "expected new line after 's SATISFIABLE'";
    std::size_t count = 0;
    for (;;) {
        ch = get_char();
        if (ch != 'v') return fail("expected 'v' at start-of-line");
        ch = get_char();
        if (ch != ' ') input->err_desc = "expected ' ' after 'v'";
        bool line_done = false;
        while (!line_done) {
            while (ch == ' ' || ch == '\t') ch = get_char();
            // No literal begins with 0, so that digit at the start of a token ends the solution.
            // The end of the text does the same, which makes the closing 0 optional.
            if (ch == '0' || ch == 0) {
                ZB_LOG_AS(cdst, info, "parse_solution_non_profiled", "Parsed <%zd> solution values %.2f%%", count,
                         ext.max_external_var == 0 ? 0.0 : static_cast<double>(count) * 100.0 / ext.max_external_var);
                return true;
            }
            if (ch == '\n') break;
            int lit = 0;
            unsigned bound = 0;
            if (!parse_lit(ch, lit, bound, 0)) return false;
            if (ch == 'c') return fail("unexpected comment");
            const auto v = static_cast<std::size_t>(lit < 0 ? -static_cast<std::int64_t>(lit) : lit);
            // An entry of 0 means not yet assigned, so any other value shows that the variable was
            // named before, whatever its sign.
            if (ext.get_solution_value(v) != 0) return fail(zb::ssb("variable <%d> occurs twice", static_cast<int>(v)).c_str());
            ext.set_solution_value(v, static_cast<signed char>(lit < 0 ? -1 : 1));
            ++count;
            // The line end was consumed together with the literal, so the next character read must
            // be the 'v' of a new line.
            if (ch == '\n') line_done = true;
        }
    }
}

// Works like parse_dimacs, but parse_solution_non_profiled decides the result alone, with no
// comparison of counts afterwards.
bool Parser::parse_solution() {
    if (!init_slt()) return false;
    profile_wrapper profile(solver.get_internal()->profiles, profile_module::parse);
    const bool ok = parse_solution_non_profiled();
    if (!ok) {
        ZB_LOG_AS(cdst, error, "parse_solution", "Parsing solution error in file: <%s> __ Info: %s", input->solution_file,
                 position_text());
    }
    return ok;
}

}  // namespace cdst

// The component's own DIMACS reader: a byte scanner over the text that the
// shared parser object has loaded, checking the header and the clause
// lines and feeding the parser's storage literal by literal.

#include <climits>
#include <cstdint>

#include "core/base/chars.h"
#include "core/base/time.h"
#include "core/services/log.h"
#include "formats/byte_scan.h"
#include "formats/cnf_parser.h"
#include "model/cnf_storage.h"
#include "solvers/ksat/component/ksat_algorithm_impl.h"
#include "solvers/ksat/param/ksat_param.h"

namespace kis {

namespace {

using zb::is_digit;

// Scanner over the parser's loaded text; each step of the reader is one
// member, the results of the header are kept for the clause lines.
struct scanner {
    zb::sat::cnf_parser& parser;
    std::size_t pos = 0;
    std::uint64_t line = 1;
    std::uint64_t max_var = 0;
    std::uint64_t clauses = 0;

    // The next byte; every line end (LF, CR-LF, a lone CR) reads as one
    // new-line.
    int next() {
        const std::string& text = parser.cnf_data;
        if (pos >= text.size()) return 0;
        const std::uint64_t line_break = zb::byte_scan::line_break_length(text.data(), pos, text.size());
        if (line_break == 0) return static_cast<unsigned char>(text[pos++]);
        pos += line_break;
        ++line;
        return '\n';
    }
    // Reads spaces and tabs; the first other byte.
    int skip_blanks() {
        int c = 0;
        do c = next();
        while (c == ' ' || c == '\t');
        return c;
    }
    // Reads up to the end of the line (or of the data); the byte that ended it.
    int skip_line() {
        int c = 0;
        while ((c = next()) != '\n' && c != 0) {}
        return c;
    }
    // An error found on a new-line names the line that the new-line ends.
    bool fail(const char* text, int c = 0) {
        if (c == '\n' && line > 1) --line;
        parser.err_desc = text;
        parser.line_number = line;
        parser.file_global_pos = pos;
        return false;
    }
    int line_no() const { return static_cast<int>(line); }

    bool find_header();
    bool read_header();
    bool read_clauses(zb::sat::cnf_storage& storage);
    bool read_sign(int& c, int& sign);
    std::uint64_t read_number(int& c);
    void check_after_number(int& c);
};

// Skips empty and comment lines up to the header's 'p'.
bool scanner::find_header() {
    bool skipped = false;
    while (true) {
        int c = next();
        // Blanks and TABs may indent a line.
        while (c == ' ' || c == '\t') {
            skipped = true;
            c = next();
        }
        if (c == 0) return fail(skipped ? "end-of-file before header" : "empty file");
        if (c == '\n') {
            skipped = true;
            continue;
        }
        if (c == 'c') {
            skipped = true;
            while (c != '\n') {
                if (c == 0) return fail("end-of-file in header comment");
                c = next();
            }
            continue;
        }
        if (c == 'p') return true;
        // Clauses without a header are no formula: reading them as one
        // would answer for a text that never said what it holds.
        return fail("expected <p cnf> header", c);
    }
}

// The rest of the header line after its 'p': "cnf", the maximum variable and
// the number of clauses.
bool scanner::read_header() {
    // Any run of blanks and TABs separates the header's words.
    int c = next();
    if (c != ' ' && c != '\t') return fail("expected space after <p>");
    while (c == ' ' || c == '\t') c = next();
    if (c != 'c') return fail("expected <c> after <p >", c);
    c = next();
    if (c != 'n') return fail("expected <n> after <p c>", c);
    c = next();
    if (c != 'f') return fail("expected <f> after <p cn>", c);
    c = next();
    if (c != ' ' && c != '\t') return fail("expected <space> after <p cnf>");
    while (c == ' ' || c == '\t') c = next();
    if (!is_digit(c)) return fail("expected digit char after <p cnf>", c);
    // Maximum variable: beyond INT_MAX it could not be a literal.
    max_var = static_cast<std::uint64_t>(c - '0');
    while (is_digit(c = next())) {
        max_var = 10 * max_var + static_cast<std::uint64_t>(c - '0');
        if (max_var > static_cast<std::uint64_t>(INT_MAX)) return fail("maximum variable too large");
    }
    if (c == 0) return fail("unexpected end-of-file while parsing maximum variable");
    if (c == '\n') return fail("unexpected new-line after maximum variable", c);
    if (c != ' ' && c != '\t') return fail("expected space after maximum variable");
    while (c == ' ' || c == '\t') c = next();
    if (!is_digit(c)) return fail("expected number of clauses after maximum variable", c);
    clauses = static_cast<std::uint64_t>(c - '0');
    while (is_digit(c = next())) {
        const auto d = static_cast<std::uint64_t>(c - '0');
        if (clauses > (UINT64_MAX - d) / 10) return fail("number of clauses too large");
        clauses = 10 * clauses + d;
    }
    if (c == 0) return fail("unexpected end-of-file while parsing number of clauses");
    while (c == ' ' || c == '\t') c = next();
    if (c == 0) return fail("unexpected end-of-file after parsing number of clauses");
    if (c != '\n') return fail("expected new-line after parsing number of clauses", c);
    return true;
}

// The sign of a literal starting at `c` (0 for a byte that starts no number);
// `c` becomes the first byte of its number. False when a '-' ends its line.
bool scanner::read_sign(int& c, int& sign) {
    sign = 1;
    if (c == '-') {
        c = next();
        if (c == '\n') return fail("unexpected new-line after <->", c);
        if (c == 0) return fail("unexpected end-of-file after '-'");
        if (!is_digit(c)) {
            ZB_LOG_AS(ksat, warning, "parse_dimacs_inner", "expected digit after '-' ! Line: %d", line_no());
        } else if (c == '0') {
            ZB_LOG_AS(ksat, warning, "parse_dimacs_inner", "expected non-zero digit after '-' ! Line: %d", line_no());
        }
        sign = -1;
    } else if (!is_digit(c)) {
        ZB_LOG_AS(ksat, warning, "parse_dimacs_inner", "expected digit or '-' ! Char<%c>. Line: %d", c, line_no());
        sign = 0;
    }
    return true;
}

// The number starting at `c`, kept in 64 bits: a value above INT_MAX is no
// variable (4294967295 must not turn into -1). `c` becomes the byte after it.
std::uint64_t scanner::read_number(int& c) {
    std::uint64_t v = static_cast<std::uint64_t>(c - '0') & 0xFFFFFFFFu;
    while (is_digit(c = next())) {
        const auto d = static_cast<std::uint64_t>(c - '0');
        if (v > 429496729u) {
            ZB_LOG_AS(ksat, warning, "parse_dimacs_inner", "variable index (%d) too large. Line: %d",
                      static_cast<int>(v), line_no());
            break;
        }
        if (10 * v + d > 0xFFFFFFFFu) {
            ZB_LOG_AS(ksat, warning, "parse_dimacs_inner", "variable index(%d) too large. Line: %d",
                      static_cast<int>(v), line_no());
            break;
        }
        v = 10 * v + d;
    }
    return v;
}

// The byte after a number: white space, the end, or a comment.
void scanner::check_after_number(int& c) {
    if (c == 'c') {
        c = skip_line();
    } else if (c != 0 && c != ' ' && c != '\t' && c != '\n') {
        ZB_LOG_AS(ksat, warning, "parse_dimacs_inner", "expected white space after literal. Line: %d", line_no());
    }
}

// Clause lines up to the end of the data, every literal and closing zero
// added to the storage.
bool scanner::read_clauses(zb::sat::cnf_storage& storage) {
    std::uint64_t read = 0;
    std::int64_t last = 0;
    std::uint64_t clause_line = 0;  // where the clause being read began
    int c = 0;
    while ((c = next()) != 0) {
        if (c == ' ' || c == '\t' || c == '\n') continue;
        if (c == 'c') {
            skip_line();
            continue;
        }
        if (last == 0) clause_line = line;
        // A later header: which of the two holds is not sure.
        if (c == 'p' && last == 0) return fail(zb::sat::c_second_header);
        int sign = 0;
        if (!read_sign(c, sign)) return false;
        const std::uint64_t v = read_number(c);
        check_after_number(c);
        if (v > static_cast<std::uint64_t>(INT_MAX) || v > max_var) {
            return fail("maximum variable index exceeded", c);
        }
        if (v == 0) {
            if (read == clauses) return fail("too many clauses", c);
            ++read;
            storage.add_int(0);
            last = 0;
        } else {
            last = sign * static_cast<std::int64_t>(v);
            storage.add_int(static_cast<int>(last));
        }
    }
    // A clause the data ends in may have been cut short, whatever the
    // header's count says: it is neither read as complete nor dropped.
    if (last != 0) {
        line = clause_line;
        return fail("the last clause has no closing 0");
    }
    if (read < clauses) {
        if (read + 1 == clauses) {
            ZB_LOG_AS(ksat, warning, "parse_dimacs_inner", "one clause missing. Line: %d", line_no());
        } else {
            ZB_LOG_AS(ksat, warning, "parse_dimacs_inner", "more than one clause missing. Line: %d", line_no());
        }
        // The reason of the refusal, for its error message.
        return fail(read + 1 == clauses ? "one clause missing" : "more than one clause missing");
    }
    return true;
}

}  // namespace

bool ksat_algorithm_impl::parse_dimacs_inner() {
    zb::sat::cnf_parser& p = *m_cnf_reader;
    p.file_global_pos = 0;
    p.pos_in_line = 0;
    p.line_number = 0;
    p.err_desc.clear();
    if (!p.load_cnf_data() || !p.storage) return false;
    zb::sat::cnf_storage& storage = *p.storage;
    scanner s{p};
    if (!s.find_header() || !s.read_header()) return false;
    storage.set_variable_count(static_cast<zb::u64>(s.max_var));
    storage.set_clause_count(static_cast<zb::u64>(s.clauses));
    ZB_LOG_AS(ksat, info, "parse_dimacs_inner", "Parsed header <p cnf %d %zu> : variables = %d, clauses = %d ",
              static_cast<int>(s.max_var), static_cast<std::size_t>(s.clauses),
              static_cast<int>(storage.get_variable_count()), static_cast<int>(storage.get_clause_count()));
    return s.read_clauses(storage);
}

bool ksat_algorithm_impl::parse_dimacs() {
    if (!m_cnf_reader) return false;
    zb::sat::cnf_parser& p = *m_cnf_reader;
    const bool ok = parse_dimacs_inner();
    if (ok && p.storage) {
        const zb::sat::cnf_storage& st = *p.storage;
        if (st.get_variable_count() != st.get_received_variable_max_value()) {
            p.err_desc = zb::ssb("wrong number of variables: vars from header(%d) != received variable count(%d).",
                                 static_cast<int>(st.get_variable_count()),
                                 static_cast<int>(st.get_received_variable_max_value())).c_str();
            ZB_LOG_AS(ksat, warning, "parse_dimacs", "DIMACS format parsing warning: %s", p.err_desc.c_str());
        } else if (st.get_clause_count() != st.get_received_clause_count()) {
            p.err_desc = zb::ssb("wrong number of clauses: clauses from header(%d) != received clause count(%zd).",
                                 static_cast<int>(st.get_clause_count()),
                                 static_cast<std::size_t>(st.get_received_clause_count())).c_str();
            ZB_LOG_AS(ksat, warning, "parse_dimacs", "DIMACS format parsing warning: %s", p.err_desc.c_str());
        }
    } else if (!ok) {
        ZB_LOG_AS(ksat, error, "parse_dimacs", "Parsing error in file: <%s> __ Info: %s", p.cnf_file,
                  zb::ssb("{Line number <%zd>; pos in line <%zd>; file global pos <%zd>; line data \"%s\"; err desc <%s> }",
                          static_cast<std::size_t>(p.line_number), static_cast<std::size_t>(p.pos_in_line),
                          static_cast<std::size_t>(p.pos_in_line + p.file_global_pos), "", p.err_desc.c_str())
                      .c_str());
    }
    p.clear_data();
    return ok;
}

}  // namespace kis

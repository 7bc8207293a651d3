// The component's own DIMACS reader: a byte scanner over the text that the
// shared parser object has loaded, checking the header and the clause
// lines and feeding the parser's storage literal by literal.

#include <climits>
#include <cstdint>

#include "core/base/time.h"
#include "core/services/log.h"
#include "formats/cnf_parser.h"
#include "model/cnf_storage.h"
#include "solvers/ksat/component/ksat_algorithm_impl.h"
#include "solvers/ksat/param/ksat_param.h"

namespace kis {

namespace {

constexpr const char* c_relaxed = "(try '--relaxed' parsing)";

bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Scanner state over the parser's loaded text.
struct scanner {
    zb::sat::cnf_parser& parser;
    std::size_t pos = 0;
    std::uint64_t line = 1;

    int next() {
        const std::string& text = parser.cnf_data;
        if (pos >= text.size()) return 0;
        const auto c = static_cast<unsigned char>(text[pos++]);
        if (c == '\n') ++line;
        return c;
    }
    int peek() const {
        const std::string& text = parser.cnf_data;
        return pos >= text.size() ? 0 : static_cast<unsigned char>(text[pos]);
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
};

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
    bool skipped = false;
    int c = 0;
    // Header search.
    while (true) {
        c = s.next();
        if (c == 0) return s.fail(skipped ? "end-of-file before header" : "empty file");
        if (c == '\n') {
            skipped = true;
            continue;
        }
        if (c == '\r') {
            if (s.next() != '\n') return s.fail("expected new-line after carriage-return (1)");
            skipped = true;
            continue;
        }
        if (c == 'c') {
            skipped = true;
            do c = s.next(); while (c == ' ' || c == '\t');
            if (c == '\r') {
                if (s.next() != '\n') return s.fail("expected new-line after carriage-return (2)");
                continue;
            }
            while (c != '\n') {
                if (c == 0) return s.fail("end-of-file in header comment");
                if (c == '\r' && s.next() != '\n') return s.fail("expected new-line after carriage-return (3)");
                if (c == '\r') break;
                c = s.next();
            }
            continue;
        }
        if (c == 'p') break;
        return true;  // no header: nothing is read
    }
    if (s.next() != ' ') return s.fail("expected space after <p>");
    do c = s.next(); while (c == ' ' || c == '\t');
    if (c != 'c') return s.fail("expected <c> after <p >", c);
    c = s.next();
    if (c != 'n') return s.fail("expected <n> after <p c>", c);
    c = s.next();
    if (c != 'f') return s.fail("expected <f> after <p cn>", c);
    if (s.next() != ' ') return s.fail("expected <space> after <p cnf>");
    do c = s.next(); while (c == ' ' || c == '\t');
    if (!is_digit(c)) return s.fail("expected digit char after <p cnf>", c);
    // Maximum variable: beyond INT_MAX it could not be a literal.
    std::uint64_t max_var = static_cast<std::uint64_t>(c - '0');
    while (is_digit(c = s.next())) {
        max_var = 10 * max_var + static_cast<std::uint64_t>(c - '0');
        if (max_var > static_cast<std::uint64_t>(INT_MAX)) return s.fail("maximum variable too large");
    }
    if (c == 0) return s.fail("unexpected end-of-file while parsing maximum variable");
    if (c == '\n') return s.fail("unexpected new-line after maximum variable", c);
    if (c == '\r') {
        if (s.next() == '\n') return s.fail("unexpected new-line after maximum variable", '\n');
        return s.fail("expected new-line after carriage-return (4)");
    }
    if (c != ' ') return s.fail("expected space after maximum variable");
    do c = s.next(); while (c == ' ' || c == '\t');
    if (!is_digit(c)) return s.fail("expected number of clauses after maximum variable", c);
    std::uint64_t clauses = static_cast<std::uint64_t>(c - '0');
    while (is_digit(c = s.next())) {
        const auto d = static_cast<std::uint64_t>(c - '0');
        if (clauses > (UINT64_MAX - d) / 10) return s.fail("number of clauses too large");
        clauses = 10 * clauses + d;
    }
    if (c == 0) return s.fail("unexpected end-of-file while parsing number of clauses");
    while (c == ' ' || c == '\t') c = s.next();
    if (c == 0) return s.fail("unexpected end-of-file after parsing number of clauses");
    if (c == '\r') {
        if (s.next() != '\n') return s.fail("expected new-line after carriage-return (5)");
    } else if (c != '\n') {
        return s.fail("expected new-line after parsing number of clauses", c);
    }
    storage.set_variable_count(static_cast<zb::u64>(max_var));
    storage.set_clause_count(static_cast<zb::u64>(clauses));
    ZB_LOG_AS(ksat, info, "parse_dimacs_inner", "Parsed header <p cnf %d %zu> : variables = %d, clauses = %d ",
              static_cast<int>(max_var), static_cast<std::size_t>(clauses), static_cast<int>(storage.get_variable_count()),
              static_cast<int>(storage.get_clause_count()));
    // Clause lines.
    std::uint64_t read = 0;
    std::int64_t last = 0;
    while ((c = s.next()) != 0) {
        if (c == ' ' || c == '\t' || c == '\n') continue;
        if (c == '\r') {
            if (s.peek() != '\n') {
                ZB_LOG_AS(ksat, warning, "parse_dimacs_inner", "expected new-line after carriage-return (6). Line: %d",
                          s.line_no());
            }
            continue;
        }
        if (c == 'c') {
            while ((c = s.next()) != '\n' && c != 0) {
            }
            continue;
        }
        int sign = 1;
        if (c == '-') {
            c = s.next();
            if (c == '\n') return s.fail("unexpected new-line after <->", c);
            if (c == 0) return s.fail("unexpected end-of-file after '-'");
            if (!is_digit(c)) {
                ZB_LOG_AS(ksat, warning, "parse_dimacs_inner", "expected digit after '-' ! Line: %d", s.line_no());
            } else if (c == '0') {
                ZB_LOG_AS(ksat, warning, "parse_dimacs_inner", "expected non-zero digit after '-' ! Line: %d",
                          s.line_no());
            }
            sign = -1;
        } else if (!is_digit(c)) {
            ZB_LOG_AS(ksat, warning, "parse_dimacs_inner", "expected digit or '-' ! Char<%c>. Line: %d", c,
                      s.line_no());
            sign = 0;
        }
        // The number, kept in 64 bits: a value above INT_MAX is no variable
        // (4294967295 must not turn into -1).
        std::uint64_t v = static_cast<std::uint64_t>(c - '0') & 0xFFFFFFFFu;
        while (is_digit(c = s.next())) {
            const auto d = static_cast<std::uint64_t>(c - '0');
            if (v > 429496729u) {
                ZB_LOG_AS(ksat, warning, "parse_dimacs_inner", "variable index (%d) too large. Line: %d",
                          static_cast<int>(v), s.line_no());
                break;
            }
            if (10 * v + d > 0xFFFFFFFFu) {
                ZB_LOG_AS(ksat, warning, "parse_dimacs_inner", "variable index(%d) too large. Line: %d",
                          static_cast<int>(v), s.line_no());
                break;
            }
            v = 10 * v + d;
        }
        if (c == '\r') {
            const int n = s.peek();
            if (n != 0 && n != '\n') {
                ZB_LOG_AS(ksat, warning, "parse_dimacs_inner", "expected new-line after carriage-return (7). Line: %d",
                          s.line_no());
            }
        } else if (c == 'c') {
            while ((c = s.next()) != '\n' && c != 0) {
            }
        } else if (c != 0 && c != ' ' && c != '\t' && c != '\n') {
            ZB_LOG_AS(ksat, warning, "parse_dimacs_inner", "expected white space after literal. Line: %d", s.line_no());
        }
        if (v > static_cast<std::uint64_t>(INT_MAX) || v > max_var) {
            return s.fail(zb::ssb("maximum variable index exceeded %s", c_relaxed).c_str(), c);
        }
        if (v == 0) {
            if (read == clauses) return s.fail(zb::ssb("too many clauses %s", c_relaxed).c_str(), c);
            ++read;
            storage.add_int(0);
            last = 0;
        } else {
            last = sign * static_cast<std::int64_t>(v);
            storage.add_int(static_cast<int>(last));
        }
    }
    if (last != 0) ZB_LOG_AS(ksat, warning, "parse_dimacs_inner", "trailing zero missing. Line: %d", s.line_no());
    if (read < clauses) {
        if (read + 1 == clauses) {
            ZB_LOG_AS(ksat, warning, "parse_dimacs_inner", "one clause missing %s. Line: %d", c_relaxed, s.line_no());
        } else {
            ZB_LOG_AS(ksat, warning, "parse_dimacs_inner", "more than one clause missing %s. Line: %d", c_relaxed,
                      s.line_no());
        }
        return false;
    }
    return true;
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

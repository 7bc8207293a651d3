// glcs::gs_solver: the solver's own DIMACS CNF reader (into the clause
// storage of the component's reader) and the export of the current formula
// as a DIMACS file.

#include <cstdio>
#include <string>

#include "core/services/log.h"
#include "formats/cnf_parser.h"
#include "model/cnf_storage.h"
#include "solvers/glcs/gs_solver.h"
#include "solvers/glcs/parse_utils.h"

namespace glcs {

namespace {

// True when parseInt at the cursor would find a digit: blanks, then line
// breaks, then an optional sign, then a digit.
bool integer_follows(const zb::sat::cnf_parser& in) {
    const std::string& text = in.cnf_data;
    std::size_t pos = static_cast<std::size_t>(in.file_global_pos);
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\v')) ++pos;
    while (pos < text.size() && (text[pos] == '\n' || text[pos] == '\r')) ++pos;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) ++pos;
    return pos < text.size() && text[pos] >= '0' && text[pos] <= '9';
}

// Characters after which the next item of the reader can go on: the end,
// white space (the next item skips it) and the starts of comments and headers.
bool item_can_follow(int ch) {
    return ch == StringBuffer::end_marker || ch == ' ' || ch == '\t' || ch == '\v' || ch == '\n' || ch == '\r' ||
           ch == 'c' || ch == 'p';
}

// A number outside the signed 32-bit range cannot be a variable, a literal
// or a count: the text is refused rather than read with a wrapped value.
bool refuse_out_of_range(zb::sat::cnf_parser& in, const StringBuffer& sb, const char* what) {
    in.err_desc = zb::ssb("%s out of the signed 32-bit range: %lld", what, sb.out_of_range_value()).c_str();
    ZB_LOG_AS(glcs, error, "parse_dimacs", "DIMACS format parsing error: %s", in.get_info_block());
    return false;
}

bool refuse_header_counts(zb::sat::cnf_parser& in) {
    in.err_desc = "the header <p cnf> needs the variable and clause counts on its line";
    ZB_LOG_AS(glcs, error, "parse_dimacs", "DIMACS format parsing error: %s", in.get_info_block());
    return false;
}

bool read_dimacs_text(zb::sat::cnf_parser& in, StringBuffer& sb) {
    if (!in.load_cnf_data()) return false;
    if (!in.storage) return false;
    zb::sat::cnf_storage& st = *in.storage;
    st.reset_data();
    bool header_seen = false;

    for (;;) {
        sb.skip_whitespace();
        if (sb.at_end() || sb.current() == StringBuffer::end_marker) break;
        const int ch = sb.current();
        if (ch == 'p') {
            // Any run of blanks and TABs separates the header's words.
            sb.advance();
            const bool separated = sb.current() == ' ' || sb.current() == '\t';
            while (sb.current() == ' ' || sb.current() == '\t') sb.advance();
            if (!separated || !sb.eager_match("cnf")) {
                ZB_LOG_AS(glcs, error, "parse_dimacs",
                                "Parsing DIMACS header: instead of <p cnf> there is unexpected char <%c>. __ Info: %s",
                                static_cast<char>(sb.current()), in.get_info_block());
                return false;
            }
            header_seen = true;
            // Both counts stand on the header's line: read across a line
            // break, a clause's literal would become a count.
            if (!sb.number_follows_on_line()) return refuse_header_counts(in);
            const int vars = sb.parseInt();
            if (!sb.number_follows_on_line()) return refuse_header_counts(in);
            const int clauses = sb.parseInt();
            if (sb.out_of_range()) return refuse_out_of_range(in, sb, "Header value");
            st.set_variable_count(static_cast<zb::u64>(static_cast<std::int64_t>(vars)));
            st.set_clause_count(static_cast<zb::u64>(static_cast<std::int64_t>(clauses)));
            ZB_LOG_AS(glcs, info, "parse_dimacs", "Parsed header <p cnf %d %u> : variables = %d, clauses = %d ", vars,
                            static_cast<unsigned>(clauses), vars, clauses);
        } else if (ch == 'c') {
            sb.skip_line();
        } else {
            bool open = false;
            const std::uint64_t clause_line = in.line_number;  // the line the clause begins on
            for (;;) {
                if (open) {
                    // A clause the data ends in may have been cut short: it
                    // is named by the line it began on.
                    sb.skip_whitespace();
                    if (sb.at_end() || sb.current() == StringBuffer::end_marker) {
                        in.line_number = clause_line;
                        in.err_desc = "the last clause has no closing 0";
                        ZB_LOG_AS(glcs, error, "parse_dimacs", "DIMACS format parsing error: %s", in.get_info_block());
                        return false;
                    }
                    // A comment inside a clause runs to the end of its line
                    // and the clause goes on after it: closing the clause
                    // there would make two clauses of one.
                    if (sb.current() == 'c') {
                        sb.skip_line();
                        continue;
                    }
                    if (sb.current() == 'p') {
                        in.err_desc = "a header line inside a clause that its 0 has not closed";
                        ZB_LOG_AS(glcs, error, "parse_dimacs", "DIMACS format parsing error: %s", in.get_info_block());
                        return false;
                    }
                }
                if (!integer_follows(in)) {
                    sb.parseInt();  // reports the character that cannot start a literal
                    // A clause cut short is closed; a stray item records nothing.
                    if (open) st.add_int(0);
                    if (!item_can_follow(sb.current())) {
                        in.err_desc = zb::ssb("unexpected char <%c>", static_cast<char>(sb.current())).c_str();
                        ZB_LOG_AS(glcs, error, "parse_dimacs", "DIMACS format parsing error: %s", in.get_info_block());
                        return false;
                    }
                    break;
                }
                const int v = sb.parseInt();
                if (sb.out_of_range()) return refuse_out_of_range(in, sb, "Literal");
                st.add_int(v);
                if (v == 0) break;
                open = true;
            }
        }
    }

    const zb::u64 declared_vars = st.get_variable_count();
    const zb::u64 declared_clauses = st.get_clause_count();
    if (!header_seen) {
        in.err_desc = "header <p cnf> not found";
        ZB_LOG_AS(glcs, error, "parse_dimacs", "DIMACS format parsing error: %s", in.err_desc);
        return false;
    }
    // The header's variable count is the largest index allowed: more than the
    // clauses use is valid (free variables) and only reported.
    if (declared_vars != st.get_received_variable_max_value()) {
        in.err_desc = zb::ssb("wrong number of variables: vars from header(%d) != received variable count(%d).",
                              static_cast<int>(declared_vars), static_cast<int>(st.get_received_variable_max_value()))
                          .c_str();
        // Fewer declared than used fails the read: an error; more is only reported.
        if (declared_vars < st.get_received_variable_max_value()) {
            ZB_LOG_AS(glcs, error, "parse_dimacs", "DIMACS format parsing error: %s", in.err_desc);
            return false;
        }
        ZB_LOG_AS(glcs, warning, "parse_dimacs", "DIMACS format parsing warning: %s", in.err_desc);
    }
    if (declared_clauses != st.get_received_clause_count()) {
        in.err_desc = zb::ssb("wrong number of clauses: clauses from header(%d) != received clause count(%zd).",
                              static_cast<int>(declared_clauses), st.get_received_clause_count())
                          .c_str();
        ZB_LOG_AS(glcs, error, "parse_dimacs", "DIMACS format parsing error: %s", in.err_desc);
        return false;
    }
    return true;
}

void write_literal(std::string& line, Lit p, int number) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%s%d ", sign(p) ? "-" : "", number + 1);
    line += buffer;
}

}  // namespace

bool gs_solver::parse_dimacs() {
    if (!m_reader) return false;
    zb::sat::cnf_parser& in = *m_reader;
    StringBuffer sb(m_reader);
    in.file_global_pos = 0;
    in.pos_in_line = 0;
    if (in.line_data != nullptr) in.line_data->clear();
    in.err_desc.clear();
    in.line_number = 1;
    return read_dimacs_text(in, sb);
}

// ---- export --------------------------------------------------------------------------

bool gs_solver::toDimacs(const char* path, const zb::zb_vector<Lit>& assumps) {
    std::FILE* f = path != nullptr ? std::fopen(path, "w") : nullptr;
    if (f == nullptr) {
        ZB_LOG_AS(glcs, error, "toDimacs", "could not open file %s", path != nullptr ? path : "");
        return false;
    }
    const bool written = toDimacs(f, assumps);
    std::fclose(f);
    return written;
}

bool gs_solver::toDimacs(std::FILE* f, Clause& c, zb::zb_vector<int>& map, int& max) {
    if (satisfied(c)) return false;
    std::string line;
    for (Lit p : c) {
        if (value(p) == l_False) continue;
        int& number = map[static_cast<std::size_t>(var(p))];
        if (number == -1) number = max++;
        write_literal(line, p, number);
    }
    line += "0\n";
    std::fputs(line.c_str(), f);
    return true;
}

bool gs_solver::toDimacs(std::FILE* f, const zb::zb_vector<Lit>&) {
    if (!ok) {
        std::fputs("p cnf 1 2\n1 0\n-1 0\n", f);
        return true;
    }
    zb::zb_vector<int> map(static_cast<std::size_t>(nVars()), -1);
    int max = 0;
    std::size_t open_clauses = 0;
    for (CRef cr : problem_clauses) {
        const Clause& c = ca[cr];
        if (satisfied(c)) continue;
        ++open_clauses;
        for (Lit p : c) {
            if (value(p) == l_False) continue;
            int& number = map[static_cast<std::size_t>(var(p))];
            if (number == -1) number = max++;
        }
    }
    for (Lit p : assumptions) {
        if (p.x < 0 || var(p) >= nVars()) continue;
        int& number = map[static_cast<std::size_t>(var(p))];
        if (number == -1) number = max++;
    }
    std::fprintf(f, "p cnf %d %zu\n", max, open_clauses + assumptions.size());
    for (Lit p : assumptions) {
        if (p.x < 0 || var(p) >= nVars()) continue;
        std::fprintf(f, "%s%d 0\n", sign(p) ? "-" : "", map[static_cast<std::size_t>(var(p))] + 1);
    }
    bool all = true;
    for (CRef cr : problem_clauses)
        if (!toDimacs(f, ca[cr], map, max)) all = false;
    return all;
}

}  // namespace glcs

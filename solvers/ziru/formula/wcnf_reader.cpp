#include "solvers/ziru/formula/wcnf_reader.h"

#include <cinttypes>
#include <limits>

#include "core/base/chars.h"
#include "core/base/stru.h"
#include "core/base/time.h"
#include "core/services/log.h"
#include "solvers/ziru/param/ziru_param.h"

namespace omsat {

namespace {

using zb::is_digit;

// Appends the decimal digit c to value; false when the result leaves 64 bits.
bool push_digit(weight_t& value, int c) {
    const auto d = static_cast<weight_t>(c - '0');
    if (value > (std::numeric_limits<weight_t>::max() - d) / 10) return false;
    value = value * 10 + d;
    return true;
}

// The parser's own reading context is the cursor; positions in messages are
// byte offsets into the file.
class own_reader {
public:
    explicit own_reader(std::shared_ptr<zb::sat::cnf_parser> parser) : m_parser(parser), m_in(std::move(parser)) {}

    bool read(zb::sat::wcnf_storage& storage);

private:
    // Reads literals up to the closing 0; false on a malformed literal.
    bool read_literals();
    // The top weight after "p wcnf V C": a plain decimal number.
    bool read_top();
    bool fail(const char* what) {
        ZB_LOG_AS(msat, error, "parseMaxSAT_old", "Parse error (MaxSAT)! %s. Line: %" PRIu64 "; file pos: %" PRIu64,
                  what, m_parser->line_number, m_parser->file_global_pos);
        ZB_LOG_AS(msat, warning, "parseMaxSAT_old", "s UNKNOWN");
        return false;
    }

    std::shared_ptr<zb::sat::cnf_parser> m_parser;
    glcs::StringBuffer m_in;
    zb::zb_vector<int> m_lits;
    weight_t m_top = 0;
    bool m_has_top = false;  // false: no top weight, every weighted clause is soft
};

bool own_reader::read_literals() {
    m_lits.clear();
    const std::uint64_t clause_line = m_parser->line_number;  // the line the clause begins on
    for (;;) {
        m_in.skip_whitespace();
        const int c = m_in.current();
        if (c != '-' && c != '+' && !is_digit(c)) {
            if (m_in.at_end()) {
                m_parser->line_number = clause_line;
                return fail("Clause without its closing 0 at the end of the data");
            }
            return fail(zb::ssb("Unexpected char in a clause: <%c>", static_cast<char>(c)).c_str());
        }
        const int lit = m_in.parseInt();
        if (m_in.out_of_range()) return fail("Literal beyond 32 bits");
        if (lit == 0) return true;
        m_lits.push_back(lit);
    }
}

bool own_reader::read_top() {
    while (m_in.current() == ' ' || m_in.current() == '\t' || m_in.current() == '\v') m_in.advance();
    if (m_in.current() == '\r' || m_in.current() == '\n' || m_in.at_end()) return true;
    if (!is_digit(m_in.current())) return fail("The top weight is not a plain number");
    weight_t top = 0;
    bool fits = true;
    while (is_digit(m_in.current())) {
        if (fits && !push_digit(top, m_in.current())) fits = false;
        m_in.advance();
    }
    const int next = m_in.current();
    if (next != ' ' && next != '\t' && next != '\r' && next != '\n' && !m_in.at_end()) {
        return fail("The top weight is not a plain number");
    }
    // A top weight of 0 would make every weighted clause hard: refused. One
    // beyond 64 bits makes every weighted clause soft (no weight can reach it).
    if (fits && top == 0) return fail("The top weight is not above zero");
    if (fits) {
        m_has_top = true;
        m_top = top;
    }
    return true;
}

bool own_reader::read(zb::sat::wcnf_storage& storage) {
    bool cnf_mode = false;
    bool header_seen = false;
    // Only a file named *.wcnf may go without its header, as the system's
    // reader takes it: clauses of a CNF file read as weighted ones would be
    // another model.
    std::string extension;
    zb::stru::get_file_extension(m_parser->cnf_file, extension);
    zb::stru::do_lower_case_string(extension);
    const bool headerless_allowed = extension == "wcnf";
    for (;;) {
        m_in.skip_whitespace();
        if (m_in.at_end()) break;
        const int c = m_in.current();
        if (c == 'c') {
            m_in.skip_line();
        } else if (c == 'p') {
            m_in.advance();
            while (m_in.current() == ' ' || m_in.current() == '\t') m_in.advance();
            bool weighted = false;
            const bool later = header_seen;
            header_seen = true;
            if (m_in.eager_match("cnf")) {
                // The clauses after a later header of another kind would be
                // read by the first one's rule: which of them holds is not
                // sure, so the file is refused.
                if (later && !cnf_mode) return fail("A later header of another kind than the first");
                cnf_mode = true;
            } else if (m_in.current() == 'w' && m_in.eager_match("wcnf")) {
                if (later && cnf_mode) return fail("A later header of another kind than the first");
                weighted = true;
            } else {
                ZB_LOG_AS(msat, error, "parseMaxSAT_old", "Parse error (MaxSAT)! {p cnf} Unexpected char: <%c>",
                          static_cast<char>(m_in.current()));
                ZB_LOG_AS(msat, warning, "parseMaxSAT_old", "s UNKNOWN");
                return false;
            }
            // Both counts stand on the header's line: read across a line
            // break, a clause's literal would become a count.
            if (!m_in.number_follows_on_line())
                return fail("The header needs its variable and clause counts on its line");
            const int vars = m_in.parseInt();
            if (m_in.out_of_range() || vars < 0) return fail("Variable count of the header out of range");
            if (!m_in.number_follows_on_line())
                return fail("The header needs its variable and clause counts on its line");
            const int clauses = m_in.parseInt();
            if (m_in.out_of_range() || clauses < 0) return fail("Clause count of the header out of range");
            storage.set_variable_count(static_cast<zb::u64>(vars));
            storage.set_clause_count(static_cast<zb::u64>(clauses));
            const bool had_top = m_has_top;
            const weight_t top = m_top;
            if (weighted && !read_top()) return false;
            if (later && weighted && (had_top != m_has_top || top != m_top))
                return fail("A later header with another top weight than the first");
            if (m_has_top) storage.set_weight_limit(zb::sat::weight_limit_of_top(m_top));
            m_in.skip_line();
        } else if (c == 'h') {
            m_in.advance();
            if (!read_literals()) return false;
            // An empty hard clause makes the formula unsatisfiable; it is kept.
            if (m_lits.empty()) {
                storage.add_int(0);
            } else {
                storage.add_hard_clause(m_lits);
            }
        } else if (cnf_mode) {
            if (!read_literals()) return false;
            if (m_lits.empty()) {
                storage.add_int(0);
            } else {
                storage.add_hard_clause(m_lits);
            }
        } else {
            if (!header_seen && !headerless_allowed) return fail("header <p cnf> or <p wcnf> not found");
            weight_t w = 0;
            const weight_read r = parseWeight(m_in, w);
            if (r == weight_read::not_a_number) {
                return fail(zb::ssb("(weight): {1..9} Unexpected char: %c", static_cast<char>(c)).c_str());
            }
            if (r == weight_read::too_large) return fail("Weight beyond 64 bits");
            if (m_in.current() == '.' || m_in.current() == 'e' || m_in.current() == 'E')
                return fail("Weight is not a whole number");
            // A soft clause of weight 0 is refused, as the system's reader
            // (and the witness check's reading of the same file) refuses it:
            // skipped here, the two readings would be of two formulas.
            if (r == weight_read::zero) return fail("Weight <0> is not above zero");
            if (!read_literals()) return false;
            const bool hard = m_has_top && w >= m_top;
            // The storage holds weights as doubles: a soft weight they
            // cannot hold exactly would be solved as another weight.
            if (!hard && !zb::sat::is_exact_weight(w)) return fail("Weight above 2^53 cannot be held exactly");
            if (!hard) {
                storage.add_soft_clause(m_lits, static_cast<double>(w));
            } else if (m_lits.empty()) {
                storage.add_int(0);
            } else {
                storage.add_hard_clause(m_lits);
            }
        }
    }
    return true;
}

}  // namespace

weight_read parseWeight(glcs::StringBuffer& in, weight_t& weight) {
    weight = 0;
    if (in.current() == 'h') {
        in.advance();
        weight = 1;
        return weight_read::ok;
    }
    while (in.current() == ' ' || (in.current() >= 9 && in.current() <= 13)) in.advance();
    if (!is_digit(in.current())) {
        in.advance();
        return weight_read::not_a_number;
    }
    bool fits = true;
    while (is_digit(in.current())) {
        if (fits && !push_digit(weight, in.current())) fits = false;
        in.advance();
    }
    if (!fits) return weight_read::too_large;
    return weight == 0 ? weight_read::zero : weight_read::ok;
}

bool parseMaxSAT_old(const std::shared_ptr<zb::sat::cnf_parser>& parser) {
    if (!parser) return false;
    const std::uint64_t start = zb::get_system_time();
    parser->file_global_pos = 0;
    parser->pos_in_line = 0;
    parser->line_number = 1;
    parser->err_desc.clear();
    if (!parser->load_cnf_data()) {
        parser->clear_data();
        return false;
    }
    const int level = ziru_param::get_int(ziru_param::weight_scale_level);
    parser->weight_scale_level = static_cast<std::uint32_t>(level);
    std::shared_ptr<zb::sat::wcnf_storage> storage = parser->create_wcnf_storage();
    if (!storage) {
        parser->clear_data();
        return false;
    }
    storage->set_weight_scale_level(level);
    parser->format = zb::sat::input_sat_format::wcnf;
    storage->set_weight_limit(zb::sat::c_max_weight);
    const zb::u64 data_size = parser->cnf_data.size();

    bool ok = false;
    {
        own_reader reader(parser);  // releases the loaded text when it goes
        ok = reader.read(*storage);
    }
    if (!ok) return false;

    if (storage->get_variable_count() == 0 && storage->get_clause_count() == 0) {
        storage->set_variable_count(storage->get_received_variable_max_value());
        storage->set_clause_count(storage->get_received_clause_count());
    }
    // More declared variables than used is kept (they are free variables);
    // fewer is an error.
    if (storage->get_variable_count() < storage->get_received_variable_max_value()) {
        parser->err_desc = zb::ssb("wrong number of variables: vars from header(%" PRIu64
                                   ") != received variable count(%" PRIu64 ").",
                                   storage->get_variable_count(), storage->get_received_variable_max_value())
                               .c_str();
    } else if (storage->get_clause_count() != storage->get_received_clause_count()) {
        parser->err_desc = zb::ssb("wrong number of clauses: clauses from header(%" PRIu64
                                   ") != received clause count(%" PRIu64 ").",
                                   storage->get_clause_count(), storage->get_received_clause_count())
                               .c_str();
    }
    if (!parser->err_desc.empty()) {
        // The mismatch fails the read: it is the reason the caller reports.
        ZB_LOG_AS(msat, error, "parseMaxSAT_old", "DIMACS format MaxSAT parsing error: %s", parser->err_desc.c_str());
        return false;
    }
    ZB_LOG_AS(msat, notice, "parseMaxSAT_old",
              "MaxSAT %s parser: parsed <%" PRIu64 "> clauses (data size = %" PRIu64 " bytes). Parsing duration = %s",
              "WCNF", storage->get_received_clause_count(), data_size,
              zb::duration_text(zb::get_system_time() - start).c_str());
    return true;
}

}  // namespace omsat

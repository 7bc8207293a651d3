#include "formats/cnf_parser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <new>

#include "core/base/chars.h"
#include "core/base/stru.h"
#include "core/base/text_marks.h"
#include "core/base/time.h"
#include "core/services/log.h"
#include "formats/byte_scan.h"
#include "formats/lp_parser_base.h"

namespace zb {

std::string s_dummy_line;

}  // namespace zb

namespace zb::sat {

namespace {

constexpr std::int64_t c_max_literal = std::numeric_limits<std::int32_t>::max();
constexpr std::uint64_t c_line_data_capacity = 100;
// A comment inside a clause, which a reading that takes comments only after
// a clause's 0 cannot place: the solver's own reader does not read it.
constexpr const char* c_comment_inside_a_clause =
    "a comment inside a clause, a form the solver's own reader does not read";

using zb::is_blank;

// Reads a token of the integer grammar: optional sign, 1 to 19 digits, value
// within the signed 64-bit range.
inline std::int64_t scan_integer_token(const char* text, std::size_t length, bool& error) {
    std::size_t i = 0;
    bool negative = false;
    if (length != 0 && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        i = 1;
    }
    const std::size_t digits = length - i;
    if (digits == 0 || digits > 19) {
        error = true;
        return 0;
    }
    std::uint64_t value = 0;
    for (; i < length; ++i) {
        const unsigned d = static_cast<unsigned char>(text[i]) - static_cast<unsigned>('0');
        if (d > 9) {
            error = true;
            return 0;
        }
        value = value * 10 + d;  // 19 digits stay below 2^64
    }
    if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        error = true;
        return 0;
    }
    error = false;
    return negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
}

// The next token at or after `pos`: [start, end). False at the end of the
// line or when the token begins with "#".
inline bool next_token(std::string_view line, std::uint64_t pos, std::uint64_t& start, std::uint64_t& end) {
    const std::uint64_t size = line.size();
    while (pos < size && is_blank(line[pos])) ++pos;
    if (pos >= size || line[pos] == '#') return false;
    start = pos;
    while (pos < size && !is_blank(line[pos])) ++pos;
    end = pos;
    return true;
}

// Reads a weight token into `value` and, when it is written as a whole
// number (optional "+", digits only), also into `whole` with `whole_form`
// set. Returns why the token is no weight, or an empty text.
std::string scan_weight_token(std::string_view token, const char* what, std::uint64_t& whole, double& value,
                              bool& whole_form) {
    whole = 0;
    value = 0.0;
    whole_form = false;
    std::size_t i = token[0] == '+' ? 1 : 0;
    if (i < token.size() && token.find_first_not_of("0123456789", i) == std::string_view::npos) {
        for (; i < token.size(); ++i) {
            const auto d = static_cast<std::uint64_t>(token[i] - '0');
            if (whole > (std::numeric_limits<std::uint64_t>::max() - d) / 10)
                return zb::ssb("%s <%s> is beyond 64 bits", what, std::string(token)).c_str();
            whole = whole * 10 + d;
        }
        if (whole == 0) return zb::ssb("%s <%s> is not above zero", what, std::string(token)).c_str();
        whole_form = true;
        value = static_cast<double>(whole);
        return {};
    }
    const std::string text(token);
    // Decimal text only: the hexadecimal forms the C reader knows are no weights.
    bool error = token.find_first_of("xXpP") != std::string_view::npos;
    if (!error) value = stru::scan_double(text, error);
    if (error) return zb::ssb("%s <%s> is not a number", what, text).c_str();
    if (!std::isfinite(value)) return zb::ssb("%s <%s> is not a finite number", what, text).c_str();
    if (!(value > 0.0)) return zb::ssb("%s <%s> is not above zero", what, text).c_str();
    return {};
}

// Where a comment begins in the clause line from `pos` under `leniency`:
// at a "c" that begins a token, or at one right after a number's digits,
// when it follows a clause's closing 0 or comments inside a clause are
// taken; the line's size when there is none. `inside` tells that the "c"
// follows a literal of a clause that such comments do not go into.
std::size_t lenient_comment_start(std::string_view line, std::size_t pos, const cnf_leniency& leniency, bool& inside) {
    const bool taken = leniency.comment_inside_a_clause;
    bool after_zero = false;
    bool after_literal = false;
    inside = false;
    while (true) {
        while (pos < line.size() && is_blank(line[pos])) ++pos;
        if (pos >= line.size()) return line.size();
        if (line[pos] == 'c') {
            inside = !taken && !after_zero && after_literal;
            return taken || after_zero || after_literal ? pos : line.size();
        }
        std::size_t digits = pos + (line[pos] == '-' || line[pos] == '+' ? 1 : 0);
        const std::size_t first_digit = digits;
        bool zero = true;
        for (; digits < line.size() && line[digits] >= '0' && line[digits] <= '9'; ++digits)
            zero = zero && line[digits] == '0';
        const bool number = digits > first_digit;
        if (number && digits < line.size() && line[digits] == 'c') {
            inside = !taken && !zero;
            return digits;
        }
        std::size_t end = digits;
        while (end < line.size() && !is_blank(line[end])) ++end;
        after_zero = number && zero && end == digits;
        after_literal = number && !zero && end == digits;
        pos = end;
    }
}

// The header "p <word>" anywhere in the line, with any run of blanks and TABs
// between "p" and the word: the position after the word, or npos.
inline std::size_t find_header_words(std::string_view line, std::string_view word) {
    for (std::size_t k = line.find('p'); k != std::string_view::npos; k = line.find('p', k + 1)) {
        std::size_t at = k + 1;
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        if (at > k + 1 && line.substr(at, word.size()) == word) return at + word.size();
    }
    return std::string_view::npos;
}

}  // namespace

cnf_parser::cnf_parser() = default;

cnf_parser::~cnf_parser() = default;

void cnf_parser::flush_line() const {
    if (!m_line_pending) return;
    m_line_pending = false;
    // Messages show the line's first 100 characters; a giant line is not copied.
    if (line_data != nullptr) line_data->assign(m_line.data(), std::min<std::uint64_t>(m_line.size(), c_line_data_capacity));
}

const char* cnf_parser::get_info_block() const {
    flush_line();
    const std::string& line = line_data != nullptr ? *line_data : s_dummy_line;
    return zb::ssb("{Line number <%zd>; pos in line <%zd>; file global pos <%zd>; line data \"%s\"; err desc <%s> }",
                   line_number, pos_in_line, file_global_pos + pos_in_line, line, err_desc)
        .c_str();
}

std::string cnf_parser::place_of(std::uint64_t start, const std::string& desc) {
    const std::uint64_t pos = pos_in_line;
    std::string kept = std::move(err_desc);
    pos_in_line = start;
    err_desc = desc;
    std::string place = get_info_block();
    pos_in_line = pos;
    err_desc = std::move(kept);
    return place;
}

// ---- loading -------------------------------------------------------------------

bool cnf_parser::load_cnf_data() {
    if (cnf_file.empty()) return false;
    bool read = true;
    if (cnf_data.empty()) read = read_cnf_data_from_file();
    // A byte order mark before the first line is no part of it: every
    // reader of the loaded text (the system's and the solvers' own) reads
    // the file as without it.
    if (read) cnf_data.erase(0, zb::text::byte_order_mark_length(cnf_data));
    if (!read || cnf_data.empty()) {
        ZB_LOG_CORE(error, "Unable to read (W)CNF data from file: <%s>", cnf_file);
        return false;
    }
    ZB_LOG_CORE(info, "Reading DIMACS data from (W)CNF file: <%s>. File size = %zd bytes. Begin data:\n%s", cnf_file,
                cnf_data.size(), cnf_data.substr(0, 128));
    return create_cnf_storage() != nullptr;
}

std::shared_ptr<cnf_storage> cnf_parser::create_cnf_storage() {
    storage.reset();
    m_wcnf = nullptr;
    try {
        storage = std::make_shared<cnf_storage>();
    } catch (const std::bad_alloc&) {
        storage.reset();
    }
    std::string name;
    if (storage && stru::get_file_name_without_ext(cnf_file, name) && !name.empty()) storage->set_model_name(name);
    if (!storage) ZB_LOG_CORE(error, "Unable to create CNF storage.");
    return storage;
}

std::shared_ptr<wcnf_storage> cnf_parser::create_wcnf_storage() {
    std::shared_ptr<wcnf_storage> weighted;
    try {
        if (auto already = std::dynamic_pointer_cast<wcnf_storage>(storage)) {
            // A weighted source keeps its soft clauses.
            weighted = std::make_shared<wcnf_storage>(*already);
        } else if (storage) {
            weighted = std::make_shared<wcnf_storage>(*storage);
        } else {
            weighted = std::make_shared<wcnf_storage>();
            std::string name;
            if (stru::get_file_name_without_ext(cnf_file, name) && !name.empty()) weighted->set_model_name(name);
        }
    } catch (const std::bad_alloc&) {
        weighted.reset();
    }
    storage = weighted;
    m_wcnf = weighted.get();
    if (weighted) {
        weighted->set_weight_scale_level(static_cast<int>(weight_scale_level));
    } else {
        ZB_LOG_CORE(error, "Unable to create WCNF storage.");
    }
    return weighted;
}

bool cnf_parser::load_slt_data() {
    if (solution_file.empty()) return false;
    bool read = true;
    if (solution_data.empty()) read = read_solution_from_file();
    if (!read || solution_data.empty()) {
        ZB_LOG_CORE(error, "Unable to read Solution (witness) data from file: <%s>", solution_file);
        return false;
    }
    ZB_LOG_CORE(info, "Reading Witness data from file: <%s>. File size = %zd bytes. Begin data:\n%s", solution_file,
                solution_data.size(), solution_data.substr(0, 64));
    return true;
}

// ---- checks ----------------------------------------------------------------------

bool cnf_parser::check_input_data_format(input_sat_format expected, const std::string& solver_name) const {
    const bool known = expected == input_sat_format::cnf || expected == input_sat_format::wcnf;
    if (!known) return false;
    if (format == input_sat_format::wcnf) {
        if (expected == input_sat_format::wcnf) return true;
        ZB_LOG_CORE(warning, "%s solver only solves CNF files! But input WCNF file: <%s>", solver_name, cnf_file);
        return false;
    }
    if (expected == input_sat_format::cnf) return true;
    const unsigned long long vars = storage ? storage->get_variable_count() : 0;
    const unsigned long long clauses = storage ? storage->get_clause_count() : 0;
    ZB_LOG_CORE(warning, "WCNF storage will be created (it will fill from CNF storage) {vars=%llu; cls=%llu}.", vars,
                clauses);
    return false;
}

bool cnf_parser::final_check() const {
    if (!storage) {
        ZB_LOG_CORE(error, "CNF storage is null when final check.");
        return false;
    }
    ZB_LOG_CORE(info, "After reading, checking and cleaning %s storage: %s",
                format == input_sat_format::wcnf ? "WCNF" : "CNF", storage->to_string());
    ZB_LOG_CORE(info, "Number of bytes that were read from file <%s> = %zd", cnf_file, file_global_pos);
    return true;
}

// ---- token readers ----------------------------------------------------------------

bool cnf_parser::parse_int(std::int64_t& value, std::string_view line, std::uint64_t& pos, bool& error) {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    if (pos >= line.size() || !next_token(line, pos, start, end)) return false;
    pos = end;
    value = scan_integer_token(line.data() + start, end - start, error);
    if (error) {
        err_desc = "Integer parsing error";
        pos_in_line = start;
        return false;
    }
    return true;
}

bool cnf_parser::parse_double(double& value, std::string_view line, std::uint64_t& pos, bool& error) {
    value = 0.0;
    error = false;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    if (pos >= line.size() || !next_token(line, pos, start, end)) return false;
    pos = end;
    const std::string_view token = line.substr(start, end - start);
    if (token.find_first_of(",.eE", 1) != std::string_view::npos) {
        value = stru::scan_double(std::string(token), error);
    } else {
        value = static_cast<double>(scan_integer_token(token.data(), token.size(), error));
    }
    return true;
}

bool cnf_parser::parse_separated_integers(std::string_view line, std::uint64_t pos) {
    if (!storage) return false;
    // The hot loop of every CNF read: the token grammar of parse_int, fused
    // into one pass over each token.
    cnf_storage& target = *storage;
    const char* const text = line.data();
    const std::uint64_t size = line.size();
    std::int64_t previous = -1;
    while (true) {
        while (pos < size && is_blank(text[pos])) ++pos;
        if (pos >= size || text[pos] == '#') return true;
        const std::uint64_t start = pos;
        const bool negative = text[pos] == '-';
        if (negative || text[pos] == '+') ++pos;
        const std::uint64_t digits_start = pos;
        std::uint64_t magnitude = 0;
        for (; pos < size; ++pos) {
            const unsigned digit = static_cast<unsigned char>(text[pos]) - static_cast<unsigned>('0');
            if (digit > 9) break;
            magnitude = magnitude * 10 + digit;
        }
        const std::uint64_t digits = pos - digits_start;
        if ((pos < size && !is_blank(text[pos])) || digits == 0 || digits > 19 ||
            magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            // Text after the 0 that closes a clause ("1 2 0 c note") is no
            // literal: said so, since the clause itself is whole.
            err_desc = previous == 0 && digits == 0
                           ? zb::ssb("Text <%s> follows the 0 that closes a clause: a clause line holds literals only",
                                     std::string(line.substr(start)))
                                 .c_str()
                           : std::string("Integer parsing error");
            pos_in_line = start;
            return false;
        }
        if (magnitude > static_cast<std::uint64_t>(c_max_literal)) {
            // Stored literals are 32-bit: a larger one must not be cut into another variable.
            const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
            err_desc = zb::ssb("Literal out of the signed 32-bit range: %lld", static_cast<long long>(value)).c_str();
            pos_in_line = start;
            return false;
        }
        const int literal = negative ? -static_cast<int>(magnitude) : static_cast<int>(magnitude);
        // A second zero closes an empty clause: it is kept (the formula is
        // unsatisfiable), only worth a warning as a likely slip.
        if (literal == 0 && previous == 0) {
            ZB_LOG_CORE(warning, "Empty clause (two zeros in row: 0 0). __ Info: %s", get_info_block());
        }
        target.add_int(literal);
        previous = literal;
    }
}

bool cnf_parser::parse_separated_integers_soft(zb::zb_vector<int>& lits, std::string_view line, std::uint64_t pos) {
    std::int64_t value = 0;
    bool error = false;
    bool closed = false;
    std::uint64_t start = pos;
    while (parse_int(value, line, pos, error)) {
        while (start < line.size() && is_blank(line[start])) ++start;
        if (closed) {
            // One clause per line: a second one would be read as part of
            // the first or lose its weight.
            err_desc = "Text after the closing 0 of the clause (one clause per line)";
            pos_in_line = start;
            return false;
        }
        if (value > c_max_literal || value < -c_max_literal) {
            err_desc = zb::ssb("Literal out of the signed 32-bit range: %lld", static_cast<long long>(value)).c_str();
            pos_in_line = start;
            return false;
        }
        if (value == 0) {
            closed = true;
        } else {
            lits.push_back(static_cast<int>(value));
        }
        start = pos;
    }
    if (error) return false;
    if (!closed) {
        err_desc = "Clause without its closing 0";
        pos_in_line = line.size();
        return false;
    }
    return true;
}

bool cnf_parser::parse_prefatory_integers(std::string_view line, std::uint64_t pos) {
    if (!storage) return false;
    std::int64_t value = 0;
    bool error = false;
    while (parse_int(value, line, pos, error)) {
        if (value == 0) {
            ZB_LOG_CORE(warning, "Prefatory value is zero. __ Info: %s", get_info_block());
        } else if (value > c_max_literal || value < -c_max_literal) {
            ZB_LOG_CORE(warning, "Prefatory value (%lld) is out of the signed 32-bit range. __ Info: %s",
                        static_cast<long long>(value), get_info_block());
        } else if (!storage->insert_prefatory_value(static_cast<int>(value))) {
            ZB_LOG_CORE(warning, "Prefatory value (%lld) is duplicated. __ Info: %s", static_cast<long long>(value),
                        get_info_block());
        }
    }
    if (error) {
        // The rest of the line cannot be trusted; say so instead of dropping it silently.
        ZB_LOG_CORE(warning, "Prefatory values after an unreadable token are skipped. __ Info: %s", get_info_block());
    }
    return !error;
}

// ---- the universal parser -----------------------------------------------------------

void cnf_parser::reset_context() {
    file_global_pos = 0;
    pos_in_line = 0;
    line_number = 0;
    if (line_data != nullptr) line_data->clear();
    err_desc.clear();
    fractional_weight_place.clear();
    fractional_top_place.clear();
    format = input_sat_format::cnf;
    strictness = 2;
    m_line = {};
    m_line_pending = false;
}

bool cnf_parser::read_header(std::string_view line, const char* header_text) {
    bool error = false;
    std::int64_t vars = 0;
    std::uint64_t pos = pos_in_line;
    if (!parse_int(vars, line, pos, error) || vars < 0 || vars > c_max_literal) {
        if (!error && (vars < 0 || vars > c_max_literal)) err_desc = "Variable count out of range";
        ZB_LOG_CORE(error, "DIMACS format parsing error: after header <%s> number of variables is incorrect! __ Info: %s",
                    header_text, get_info_block());
        return false;
    }
    storage->set_variable_count(static_cast<std::uint64_t>(vars));

    // Every clause takes at least two bytes of text ("1 0" is three), so a
    // larger count cannot be honest and must not size anything.
    error = false;
    std::int64_t clauses = 0;
    const std::uint64_t clause_limit = cnf_data.size() / 2;
    if (!parse_int(clauses, line, pos, error) || clauses < 0 || static_cast<std::uint64_t>(clauses) > clause_limit) {
        if (!error && clauses < 0) err_desc = "Clause count is negative";
        if (!error && clauses > 0) err_desc = "Clause count exceeds what the data can hold";
        ZB_LOG_CORE(error, "DIMACS format parsing error: after header <%s> number of clauses is incorrect! __ Info: %s",
                    header_text, get_info_block());
        return false;
    }
    storage->set_clause_count(static_cast<std::uint64_t>(clauses));

    if (m_wcnf != nullptr) {
        m_top_whole = false;
        m_top = 0;
        double top = c_max_weight;
        std::uint64_t start = 0;
        std::uint64_t end = 0;
        if (next_token(line, pos, start, end)) {
            bool whole_form = false;
            std::uint64_t whole = 0;
            const std::string problem =
                scan_weight_token(line.substr(start, end - start), "Top weight", whole, top, whole_form);
            if (!problem.empty()) {
                err_desc = problem;
                pos_in_line = start;
                ZB_LOG_CORE(error,
                            "DIMACS format parsing error: after header <%s> top weight is incorrect! __ Info: %s",
                            header_text, get_info_block());
                return false;
            }
            if (whole_form) {
                m_top_whole = true;
                m_top = whole;
                top = weight_limit_of_top(whole);
            } else if (top != std::trunc(top) && fractional_top_place.empty()) {
                fractional_top_place = place_of(start, zb::ssb("Top weight <%s> is not a whole number",
                                                               std::string(line.substr(start, end - start)))
                                                           .c_str());
            }
        }
        m_wcnf->set_weight_limit(top);
    }
    // Each literal takes at least two bytes, so a reservation within that
    // bound stays proportional to the text.
    if (4 * static_cast<std::uint64_t>(clauses) <= cnf_data.size() / 2 + 1) storage->reserve_clauses_memory();
    return true;
}

void cnf_parser::note_open_clause() {
    // A CNF clause may go on over lines: the line where it is still open.
    if (format == input_sat_format::wcnf) return;
    const zb::zb_vector<int>& lits = storage->get_input_lits();
    if (lits.empty()) return;
    if (lits.back() == 0) {
        m_open_clause_line = 0;
    } else if (m_open_clause_line == 0) {
        m_open_clause_line = line_number;
    }
}

bool cnf_parser::refuse_open_clause() {
    // A clause the data ends in may have been cut short, whatever the
    // header's count says: it is neither read as complete nor dropped.
    if (m_open_clause_line == 0) return false;
    line_number = m_open_clause_line;
    pos_in_line = 0;
    err_desc = "the last clause has no closing 0";
    ZB_LOG_CORE(error, "DIMACS format parsing error: %s __ Info: %s", err_desc, get_info_block());
    return true;
}

bool cnf_parser::read_clause_line(std::string_view line) {
    if (leniency.comment_after_a_clause || leniency.comment_inside_a_clause) {
        bool inside = false;
        const std::size_t comment = lenient_comment_start(line, pos_in_line, leniency, inside);
        if (inside) {
            pos_in_line = comment;
            return refuse_lenient_form(c_comment_inside_a_clause);
        }
        line = line.substr(0, comment);
    }
    if (format != input_sat_format::wcnf) {
        if (line[pos_in_line] == 'h') pos_in_line += 2;
        return parse_separated_integers(line, pos_in_line);
    }
    if (!leniency.weighted_clauses_end_at_their_0) return read_weighted_clause(line);
    // A clause begun on an earlier line goes on with this one.
    std::string joined;
    if (!m_open_weighted.empty()) {
        joined = m_open_weighted + ' ' + std::string(line.substr(pos_in_line));
        m_open_weighted.clear();
        line = joined;
        pos_in_line = 0;
    }
    // Each clause ends at the first 0 after its weight (or "h").
    std::uint64_t from = pos_in_line;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    while (next_token(line, from, start, end)) {
        std::uint64_t stop = line.size();
        bool closed = false;
        for (std::uint64_t at = end, first = 0, last = 0; next_token(line, at, first, last); at = last) {
            if (line.substr(first, last - first) == "0") {
                stop = last;
                closed = true;
                break;
            }
        }
        if (!closed) {
            m_open_weighted = line.substr(start);
            return true;
        }
        pos_in_line = start;
        if (!read_weighted_clause(line.substr(0, stop))) return false;
        from = stop;
    }
    return true;
}

bool cnf_parser::read_weighted_clause(std::string_view line) {
    // A WCNF line is one clause closed by its 0: "h" and literals, or a
    // weight and literals.
    m_lits.clear();
    if (line[pos_in_line] == 'h') {
        if (!parse_separated_integers_soft(m_lits, line, pos_in_line + 1)) return false;
        add_wcnf_hard_clause();
        return true;
    }
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    if (!next_token(line, pos_in_line, start, end)) return true;
    std::uint64_t whole = 0;
    double weight = 0.0;
    bool whole_form = false;
    std::string problem = scan_weight_token(line.substr(start, end - start), "Weight", whole, weight, whole_form);
    if (!problem.empty()) {
        err_desc = problem;
        pos_in_line = start;
        return false;
    }
    // Whole numbers are compared exactly; without a top weight every
    // weighted clause is soft.
    const double limit = m_wcnf->get_weight_limit();
    const bool hard = whole_form && m_top_whole ? whole >= m_top : limit < c_max_weight && weight >= limit;
    if (!hard && whole_form && !is_exact_weight(whole)) {
        err_desc =
            zb::ssb("Weight <%llu> is above 2^53 and cannot be held exactly", static_cast<unsigned long long>(whole))
                .c_str();
        pos_in_line = start;
        return false;
    }
    if (!parse_separated_integers_soft(m_lits, line, end)) return false;
    if (hard) {
        add_wcnf_hard_clause();
    } else {
        if (!whole_form && weight != std::trunc(weight) && fractional_weight_place.empty()) {
            fractional_weight_place = place_of(
                start,
                zb::ssb("Weight <%s> is not a whole number", std::string(line.substr(start, end - start))).c_str());
        }
        m_wcnf->add_soft_clause(m_lits, weight);
    }
    return true;
}

bool cnf_parser::read_later_header(std::string_view line) {
    const bool weighted = m_state != header_state::cnf;
    const std::size_t k = find_header_words(line, weighted ? "wcnf" : "cnf");
    if (m_state == header_state::wcnf_no_header || k == std::string_view::npos)
        return refuse_lenient_form("a later header of another kind than the first");
    if (m_open_clause_line != 0)
        return refuse_lenient_form(
            "a later header inside a clause, a form the solver's own reader does not read");
    pos_in_line = k;
    const double limit = weighted ? m_wcnf->get_weight_limit() : 0.0;
    if (!read_header(line, weighted ? "p wcnf" : "p cnf")) return false;
    if (weighted && m_wcnf->get_weight_limit() != limit)
        return refuse_lenient_form("a later header with another top weight than the first");
    return true;
}

bool cnf_parser::refuse_lenient_form(const char* form) {
    err_desc = form;
    lenient_refusal = form;
    ZB_LOG_CORE(error, "DIMACS format parsing error: %s __ Info: %s", err_desc, get_info_block());
    return false;
}

void cnf_parser::add_wcnf_hard_clause() {
    // An empty hard clause is kept: no assignment satisfies the formula.
    if (m_lits.empty()) {
        m_wcnf->add_int(0);
    } else {
        m_wcnf->add_hard_clause(m_lits);
    }
}

bool cnf_parser::parse_cnf_data() {
    const std::uint64_t start_time = get_system_time();
    if (line_data == nullptr) line_data = &s_dummy_line;
    reset_context();
    m_state = header_state::none;
    m_open_clause_line = 0;
    m_wcnf = nullptr;
    m_top_whole = false;
    m_top = 0;
    lenient_refusal.clear();
    m_open_weighted.clear();
    if (!load_cnf_data()) return false;
    if (!storage) {
        ZB_LOG_CORE(error, "CNF storage is null when parsing.");
        return false;
    }
    storage->reset_data();
    const bool read = read_text(start_time);
    flush_line();
    return read;
}

bool cnf_parser::check_header_counts() {
    // The header's variable count is the largest index the formula may use:
    // more variables than the clauses name is valid (they are free) and only
    // reported; fewer, or another number of clauses, fails the read.
    const std::uint64_t declared_vars = storage->get_variable_count();
    const std::uint64_t max_var = storage->get_received_variable_max_value();
    const auto vars_text = [&]() {
        return std::string(
            zb::ssb("wrong number of variables: vars from header(%llu) != received variable count(%llu).",
                    static_cast<unsigned long long>(declared_vars), static_cast<unsigned long long>(max_var))
                .c_str());
    };
    bool counts_match = true;
    std::string problem;
    if (declared_vars < max_var) {
        problem = vars_text();
        counts_match = false;
    } else if (storage->get_clause_count() != storage->get_received_clause_count()) {
        problem =
            zb::ssb("wrong number of clauses: clauses from header(%llu) != received clause count(%zd).",
                    static_cast<unsigned long long>(storage->get_clause_count()), storage->get_received_clause_count())
                .c_str();
        counts_match = false;
    } else if (declared_vars != max_var) {
        problem = vars_text();
    }
    if (!problem.empty()) {
        err_desc = problem;
        // A mismatch that fails the read is the reason the caller reports.
        if (counts_match) {
            ZB_LOG_CORE(warning, "DIMACS format parsing warning: %s", err_desc);
        } else {
            ZB_LOG_CORE(error, "DIMACS format parsing error: %s", err_desc);
        }
    }
    return counts_match;
}

bool cnf_parser::read_text(std::uint64_t start_time) {
    std::string extension;
    stru::get_file_extension(cnf_file, extension);
    const bool wcnf_extension = extension == "wcnf";

    const char* text = cnf_data.data();
    const std::uint64_t size = cnf_data.size();
    std::uint64_t pos = 0;
    std::uint64_t breaks_seen = 0;
    while (pos < size) {
        file_global_pos = pos;
        // Next line: line breaks, blanks and TABs before it are skipped;
        // LF, CR and NUL end it, and the breaks after it are swallowed.
        // A line's number is one past the line breaks (LF, CR-LF, a lone
        // CR) before it.
        std::uint64_t p = pos;
        std::uint64_t breaks = 0;
        for (; p < size; ++p) {
            const char c = text[p];
            if (byte_scan::is_line_break(text, p, size)) {
                ++breaks;
            } else if (c != '\r' && c != ' ' && c != '\t') {
                break;
            }
        }
        const std::uint64_t begin = p;
        line_number = breaks_seen + breaks + 1;
        p = byte_scan::find_line_end(text, p, size);
        const std::uint64_t end = p;
        for (; p < size; ++p) {
            const char c = text[p];
            if (byte_scan::is_line_break(text, p, size)) {
                ++breaks;
            } else if (c != '\r' && c != '\0') {
                break;
            }
        }
        pos = p;
        breaks_seen += breaks;
        const std::string_view line(text + begin, end - begin);
        // The line reaches line_data only when a message or the end needs it.
        m_line = line;
        m_line_pending = true;
        pos_in_line = 0;
        if (line.empty()) continue;

        const char first = line[0];
        if (first == '#' || (first == '/' && line.size() > 1 && line[1] == '/')) continue;
        if (first == '%') break;  // end of the data in older benchmark files
        if (first == 'c') {
            const bool lenient = leniency.comment_after_a_clause || leniency.comment_inside_a_clause;
            if (lenient && !leniency.comment_inside_a_clause && (m_open_clause_line != 0 || !m_open_weighted.empty()))
                return refuse_lenient_form(c_comment_inside_a_clause);
            if (line.size() > 4 && line.substr(0, 4) == "c pf") {
                pos_in_line = 4;
                if (parse_prefatory_integers(line, 4)) {
                    ZB_LOG_CORE(info, "Added prefatory values (count = %zd) to W/CNF storage",
                                storage->get_prefatory_size());
                }
            }
            continue;
        }

        if (first == 'p' && leniency.later_headers && m_state != header_state::none) {
            if (!read_later_header(line)) return false;
            continue;
        }
        if (first == 'p' && m_state != header_state::none && m_state != header_state::wcnf_no_header) {
            err_desc = c_second_header;
            ZB_LOG_CORE(error, "DIMACS format parsing error: %s __ Info: %s", err_desc, get_info_block());
            return false;
        }
        if (m_state == header_state::none) {
            std::size_t k = find_header_words(line, "cnf");
            if (k != std::string_view::npos) {
                pos_in_line = k;
                format = input_sat_format::cnf;
                m_state = header_state::cnf;
                if (!read_header(line, "p cnf")) return false;
                continue;
            }
            k = find_header_words(line, "wcnf");
            if (k != std::string_view::npos) {
                pos_in_line = k;
                format = input_sat_format::wcnf;
                m_state = header_state::wcnf;
                if (!create_wcnf_storage()) return false;
                if (!read_header(line, "p wcnf")) return false;
                continue;
            }
            if (!wcnf_extension) {
                ZB_LOG_CORE(error, "DIMACS format parsing error: header <p cnf> or <p wcnf> not found! __ Info: %s",
                            get_info_block());
                return false;
            }
            m_state = header_state::wcnf_no_header;
            format = input_sat_format::wcnf;
            if (!create_wcnf_storage()) return false;
        }

        if (!read_clause_line(line)) {
            ZB_LOG_CORE(error, "DIMACS format parsing error: clause line is incorrect! __ Info: %s", get_info_block());
            return false;
        }
        note_open_clause();
    }
    if (refuse_open_clause()) return false;
    if (!m_open_weighted.empty()) {
        err_desc = "the last weighted clause has no closing 0";
        ZB_LOG_CORE(error, "DIMACS format parsing error: %s __ Info: %s", err_desc, get_info_block());
        return false;
    }

    if (m_state == header_state::wcnf_no_header && storage->get_variable_count() == 0 &&
        storage->get_clause_count() == 0) {
        storage->set_variable_count(storage->get_received_variable_max_value());
        storage->set_clause_count(storage->get_received_clause_count());
    }
    file_global_pos = size;
    const std::uint64_t end_time = get_system_time();

    const bool counts_match = check_header_counts();

    const std::uint64_t data_size = cnf_data.size();
    flush_line();  // before the text it points into goes
    clear_data();
    storage->check_weights_scale();
    ZB_LOG(logs::level_type::notice, logs::module_type::core, 0,
           "Universal %s parser: parsed <%zd> clauses (data size = %zd bytes). Parsing duration = %s",
           format == input_sat_format::wcnf ? "WCNF" : "CNF", storage->get_received_clause_count(), data_size,
           zb::kova::get_duration_text(end_time - start_time));
    // A header with matching counts is a formula even without clauses (the
    // empty formula) or with only empty clauses; a text without header is none.
    return counts_match && m_state != header_state::none;
}

}  // namespace zb::sat

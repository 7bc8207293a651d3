/*
 * Turns the text of a variable reference into a signed literal number. parse_var takes off the
 * sign and splits the name from the rest; a pb or bx name is numbered by arithmetic from the
 * auxiliary layout fields, while other names have their index pieces evaluated against the known
 * counters and looked up in the dictionary by get_global_index. The dictionary, the auxiliary
 * counts and the offset have to be set before the first call.
 */
#include "encoder/formula/compiler/var_reference.h"

#include <cstdlib>
#include <limits>

#include "core/base/ssb.h"
#include "core/services/log.h"

namespace zb::enc {

namespace {

// Longer texts match no known index, and generated auxiliary names are cut to this length.
constexpr std::size_t c_name_limit = 194;

// Trims blanks, skips one "+", reads an optionally signed decimal prefix;
// no digits read as 0, digits beyond the 32-bit range saturate.
int read_int(const std::string& text) {
    const char* blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return 0;
    const std::size_t last = text.find_last_not_of(blanks);
    std::string trimmed = text.substr(first, last - first + 1);
    if (!trimmed.empty() && trimmed[0] == '+') trimmed.erase(0, 1);
    // Reading stops at the first character that is no digit, so "3)" gives 3, and parse_var can
    // pass the tail of pb(3) and of pb_3 alike.
    const long long value = std::strtoll(trimmed.c_str(), nullptr, 10);
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// The value of the index named exactly by the text, or null.
const int* known_value(const std::string& text, const known_index_map& known) {
    if (text.size() > c_name_limit) return nullptr;
    const auto it = known.find(text);
    return it != known.end() ? &it->second : nullptr;
}

int term_value(const std::string& term, const known_index_map& known) {
    const int* value = known_value(term, known);
    return value != nullptr ? *value : read_int(term);
}

// 32-bit wrap-around arithmetic without undefined behaviour.
int wrap(std::int64_t value) { return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value))); }

// A whole-name match comes first, so a known name that contains an operator character is not
// split. Otherwise the first operator found in the listed order splits the piece, and the terms
// are folded from left to right: with i = 4, "i-1" gives the terms i and 1 and the value 3.
int index_value(const std::string& piece, const known_index_map& known) {
    if (const int* value = known_value(piece, known)) return *value;
    for (const char op : {'+', '-', '*', '/'}) {
        if (piece.find(op) == std::string::npos) continue;
        std::vector<std::string> terms;
        generate_constraint_iteration::split_by_char(terms, piece, op);
        if (terms.empty()) return 0;
        std::int64_t value = term_value(terms[0], known);
        for (std::size_t k = 1; k < terms.size(); ++k) {
            // Two 32-bit operands cannot overflow the 64-bit step, and wrap brings each result
            // back to 32 bits before the next term.
            const std::int64_t t = term_value(terms[k], known);
            switch (op) {
                case '+': value = wrap(value + t); break;
                case '-': value = wrap(value - t); break;
                case '*': value = wrap(value * t); break;
                default:
                    // A zero divisor is skipped; INT_MIN / -1 wraps.
                    if (t != 0) value = wrap(value / t);
                    break;
            }
        }
        return static_cast<int>(value);
    }
    return read_int(piece);
}

}  // namespace

// The search starts one character into a piece, so a separator in the first place stays: "-3-1"
// split at "-" gives "-3" and "1", which keeps the leading minus for index_value. A later run of
// separators counts as one, and a trailing one adds no piece.
bool generate_constraint_iteration::split_by_char(std::vector<std::string>& pieces, const std::string& text,
                                                  char separator) {
    if (text.empty()) return false;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t next = text.find(separator, start + 1);
        if (next == std::string::npos) {
            pieces.push_back(text.substr(start));
            break;
        }
        pieces.push_back(text.substr(start, next - start));
        start = next + 1;
        while (start < text.size() && text[start] == separator) ++start;
    }
    return true;
}

std::int64_t generate_constraint_iteration::get_global_index(const std::string& block_name,
                                                             const index_pack& pack) const {
    if (!dictionary) {
        ZB_LOG_AS(encd, error, "get_global_index", "mission is empty!");
        return -1;
    }
    if (block_name.empty()) {
        ZB_LOG_AS(encd, error, "get_global_index", "var name is empty!");
        return -1;
    }
    for (const var_specification& block : dictionary->variables) {
        if (block.name != block_name) continue;
        // The block turns the indices into a position of its own, and first_serial shifts it into
        // the common numbering: position 3 in a block starting at 10 is 13.
        const std::int64_t position = block.get_inner_serial_index(pack.values.data(), pack.values.size());
        if (position < 0) return -1;
        const std::int64_t global = position + static_cast<std::int64_t>(block.first_serial);
        if (static_cast<std::uint64_t>(global) >= dictionary->mapping->get_serial_count()) return -1;
        return global;
    }
    return -1;
}

// The sign of the result comes from the leading "-" of the text alone; `positive` only selects
// which metric counter is raised.
std::int64_t generate_constraint_iteration::parse_var(const std::string& text, const known_index_map& known,
                                                      int iteration_number, bool positive) {
    if (text.empty()) {
        ZB_LOG_AS(encd, error, "parse_var", "Unknown variable string: <%s>", text);
        return -1;
    }
    std::string body = text;
    int sign = 1;
    if (body[0] == '-') {
        body.erase(0, 1);
        sign = -1;
    }
    // The bracket is looked for first so that an underscore inside a block name, as in my_x(1),
    // stays part of the name.
    std::size_t separator = body.find('(');
    if (separator == std::string::npos) separator = body.find('_');
    if (separator == std::string::npos) {
        ZB_LOG_AS(encd, error, "parse_var", "Unknown format variable (%zd)", static_cast<std::int64_t>(-1));
        return -1;
    }
    if (!dictionary) {
        ZB_LOG_AS(encd, error, "parse_var", "Parse variable: mission is null!");
        return -1;
    }
    const std::string prefix = body.substr(0, separator);
    const std::string rest = body.substr(separator + 1);
    std::int64_t business = 0;
    for (const var_specification& block : dictionary->variables)
        business += static_cast<std::int64_t>(block.shape.get_item_count());
    std::int64_t global = -1;
    enum class kind { element, pb, bx } which = kind::element;
    if (prefix == "pb" || prefix == "bx") {
        which = prefix == "pb" ? kind::pb : kind::bx;
        const std::int64_t n = read_int(rest);
        const std::int64_t k = iteration_number;
        // Each iteration owns a run of pb_aux_count + bx_aux_count numbers, pb first and bx after
        // them. With 10 business variables, offset 0, 4 pb and 1 bx, iteration 1 owns 15 to 19:
        // pb_2 becomes 10+2+0+1*5 = 17 and bx_0 becomes 10+0+0+1*1+2*4 = 19.
        global = which == kind::pb ? business + n + aux_offset + k * (pb_aux_count + bx_aux_count)
                                   : business + n + aux_offset + k * bx_aux_count + (k + 1) * pb_aux_count;
        global = wrap(global);
        if (create_aux_var_names && global >= 0) {
            std::string name = ssb("%s[%d,%d,%d]", which == kind::pb ? "_pbct_aux" : "_bxpr_aux",
                                   static_cast<int>(constraint_id), iteration_number, static_cast<int>(n))
                                   .c_str();
            dictionary->mapping->add_var(name.substr(0, c_name_limit), static_cast<std::uint64_t>(global));
        }
    } else {
        index_pack pack;
        std::vector<std::string> pieces;
        // The last character, the closing bracket, is dropped; the test for an empty rest keeps
        // size() - 1 from wrapping.
        split_by_char(pieces, rest.empty() ? rest : rest.substr(0, rest.size() - 1), ',');
        for (const std::string& piece : pieces) pack.add_index(index_value(piece, known));
        global = get_global_index(prefix, pack);
    }
    if (global < 0) {
        ZB_LOG_AS(encd, error, "parse_var", "Invalid var index (%zd)", static_cast<std::int64_t>(-1));
        return -1;
    }
    if (metrics != nullptr && metrics->at_least(metrics_level::generation_info) && record) {
        constraint_variables_metric& v = record->vars;
        switch (which) {
            case kind::element: ++(positive ? v.positive_business : v.negative_business); break;
            case kind::bx: ++(positive ? v.positive_bx : v.negative_bx); break;
            case kind::pb: ++(positive ? v.positive_pb : v.negative_pb); break;
        }
    }
    return static_cast<std::int64_t>(sign) * global;
}

}  // namespace zb::enc

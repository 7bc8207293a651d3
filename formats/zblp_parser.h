#pragma once
// zb::kova::zblp_parser: reader and writer of zblp, the system's own
// line-oriented text form of an LP/MIP model (zb::lp::lp_storage). Every
// line starts with a one-letter tag and carries one thing:
//
//   p key=value key=value ...         parameters and declared counts
//   t <col> <coef>                    one objective coefficient
//   r <row> [<left> <sign> <right>] "name"
//   c <col> [<lower> <upper>]<type> "name"   (or c <col> "name" for a
//                                     floating column with bounds 0, +inf)
//   a <row> <col> <value>             one matrix cell
//
// Indexes are zero-based; "#" starts a comment; sign letters are E, L, G, N
// (U for a row of unknown kind), type letters f, i, b, m, t. Numbers are
// decimal with an optional exponent, or inf, +inf, -inf, infinity, nan; the
// writer prints the shortest text that reads back as the same double.
//
// The parser system creates one parser and uses it for every zblp read and
// write. A read never stops at a bad line: it warns and goes on, and the
// result is false when anything could not be read as written, when counts
// disagree or when the model is incomplete. Messages go to the log module
// "kova".

#include <cstdint>
#include <string>
#include <string_view>

#include "core/base/static_string.h"
#include "formats/lp_parser_base.h"
#include "model/lp_types.h"

namespace zb::lp {

// Row kind of a sign letter: E, L, G, N in either case; unknown otherwise.
ineq_type get_inequality_sign_type(char sign);
// Column kind of a type letter: i, b, m, t (lower case); floating otherwise.
var_type get_var_type(char letter);

}  // namespace zb::lp

namespace zb::kova {

enum class tag_type : std::uint8_t {
    tag_none = 0,
    tag_param = 1,
    tag_objective = 2,
    tag_row = 3,
    tag_column = 4,
    tag_cell = 5,
};

// The kind of a line letter ("p", "t", "r", "c", "a"); tag_none otherwise.
tag_type get_tag(char letter);
// The letter of a kind; NUL for tag_none and unknown values.
char get_tag_symbol(tag_type tag);

class zblp_parser : public lp_parser_base {
public:
    // What a file's parameter lines declare; zero before a read.
    struct declared_counts {
        u64 rows = 0;
        u64 columns = 0;
        u64 lhs = 0;         // rows whose left border is neither 0 nor -inf
        u64 rhs = 0;         // rows whose right border is neither 0 nor +inf
        u64 bounds = 0;      // columns with a non-zero lower or a finite upper bound
        u64 objectives = 0;  // non-zero objective coefficients
        u64 cells = 0;
    };

    zblp_parser();
    ~zblp_parser() override;

    bool parse_file_data(const std::string& file_name) override;
    bool save_data_to_file(const std::string& file_name) override;

    void reset_counters() { counters = declared_counts{}; }
    // The declared counts against the storage; one warning per difference.
    bool check_counters() const;
    // The storage's numbers in the order of declared_counts.
    static declared_counts count_storage(const zb::lp::lp_storage& storage);

    // The next key=value pair of a "p" line from `pos`; false when none is
    // left or the rest of the line is not a pair.
    bool get_key_and_value(std::string& key, std::string& value, std::string_view line, u64& pos) const;
    // Applies one pair to the storage and the counters; false when refused.
    bool parse_param(const std::string& key, const std::string& value);

    // Field readers: each skips blanks from `pos` and leaves `pos` on the
    // character that ended the field. get_int fails without a field or on a
    // bad integer; get_double fails without a field (and `bad` tells a
    // malformed number); get_name fails without a name.
    bool get_int(std::int64_t& value, std::string_view line, u64& pos) const;
    bool get_double(double& value, std::string_view line, u64& pos, bool& bad, bool stop_at_bracket = false) const;
    bool get_name(zb::lp::name_string& name, std::string_view line, u64& pos) const;

    // A number text to its value; false for text that is not a whole number.
    bool string_to_value(std::string_view text, double& value) const;
    // The shortest text of a number that reads back as the same double.
    static zb::lp::number_string value_to_string(double value);

    // The bracket group of a column line ("[lower upper]type"); empty for a
    // floating column with bounds 0 and +inf and for an unnamed column.
    static_string_t<194> build_bound_str(u64 column) const;

    declared_counts counters;
    // What ends a parameter value: blank, TAB or the comment character.
    std::string value_delimiters;

private:
    void read_param_line(std::string_view line, u64 pos);
    void read_objective_line(std::string_view line, u64 pos);
    void read_row_line(std::string_view line, u64 pos);
    void read_column_line(std::string_view line, u64 pos);
    void read_cell_line(std::string_view line, u64 pos);
    // Warns about a line that cannot be read as written; the read then fails.
    void reject_line();
    // Warns about a malformed number of the current line; the read then fails.
    void reject_number(std::string_view text);
    // A number field (get_double); a missing field or a malformed number
    // rejects the line and gives false.
    bool read_number(double& value, std::string_view line, u64& pos, bool stop_at_bracket = false);

    u64 m_read_count = 0;       // objective coefficients and cells stored from lines
    u64 m_rejected_lines = 0;   // lines that could not be read as written
};

}  // namespace zb::kova

#pragma once
// zb::kova::ibm_lp_parser: reader and writer of LP text files (extension
// "lp"): an objective, constraints written as linear expressions with a sign
// and a right-hand side, bounds, and lists of integer, binary and
// semi-continuous variables, with an optional quadratic objective part in
// square brackets.
//
//   maximize
//    obj: 3 x + 2 y + [ x ^ 2 + 4 x * y ] / 2
//   subject to
//    c1: x + y <= 4
//   bounds
//    -inf <= y <= 10
//   generals
//    x
//   end
//
// Reading is line by line over the whole file held in memory; the text of a
// statement may span lines. Defects are reported one message each (module
// kova); those that would make the model wrong clear `is_ok`, reading goes
// on so that every defect is reported, and the read then fails. Keywords are
// case-insensitive, names case-sensitive and cut to 250 characters.
//
// Writing builds the whole text in memory, numbers in their shortest exact
// form, and refuses (false, with a message) a model that the format cannot
// carry: names the reader would split or misread, ranged rows, values that
// are not numbers.
//
// A parser object reads any number of files, one at a time, on one thread.

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/static_string.h"
#include "formats/lp_parser_base.h"
#include "formats/lp_text_name_table.h"
#include "model/lp_types.h"

namespace zb::math {

// The text of a coefficient before a name, in reports (at most 42
// characters): "+inf" / "-inf"; unless `plain`, 1 as "" when `first` and "+"
// otherwise, -1 as "-"; a whole number as "%zd" (positive and not first:
// "+ %zd"); anything else "%g" (at least 0 and not first: "+ %g"). The LP
// text writer writes the same forms with every digit kept.
static_string_t<42> value_to_string_plus(double value, bool first, bool plain);

}  // namespace zb::math

namespace zb::kova {

class ibm_lp_parser : public lp_parser_base {
public:
    using name_string = static_string_t<250>;
    using term_consumer = std::function<bool(const expr_unit&)>;

    static std::string_view view(const name_string& name) { return {name.c_str(), name.size()}; }

    enum class lp_data_section : std::uint8_t {
        none = 0,
        objective = 1,
        constraints = 2,
        bounds = 3,
        integers = 4,
        generals = 5,
        binaries = 6,
        semi_continuous = 7,
        semi_integer = 8,
        sos = 9,
        end = 10,
        // A section the reader does not take (lazy constraints, user cuts):
        // refused at its keyword, its lines are passed over.
        unsupported = 11,
    };

    // The coefficient accumulator of the row being read: one term per
    // column, found through a marker per column, sorted when the row is
    // flushed.
    struct row_accumulator {
        std::vector<std::pair<u64, double>> terms;  // (column, coefficient)
        std::vector<u64> place;                     // column -> index in terms, or c_no_index
        void clear();
    };

    ibm_lp_parser();
    ~ibm_lp_parser() override;

    bool parse_file_data(const std::string& file_name) override;
    bool save_data_to_file(const std::string& file_name) override;

    // Ends the current section (reads a gathered objective, reports an
    // unfinished row) and enters `section`; true when statement text was
    // pending.
    bool set_new_data_section(const std::string& keyword, lp_data_section section);
    // Reads one gathered objective or row; the bracketed quadratic part is
    // taken out of `text`.
    bool parse_full_expression(std::string& text, const name_string& name, bool is_objective);
    // Splits `text` into terms and hands each to `consumer`.
    bool parsing_expression(const std::string& text, const term_consumer& consumer);
    // Gathers a row's left part, finds its sign and completes the row when
    // its right part is on the line.
    bool parse_row(const std::string& line, u64 position);
    // Reads the right-hand side at `position`, adds the row and its cells.
    bool complete_row(const std::string& line, u64 position, zb::lp::ineq_type type);
    // An operand of a bound: a column's name, a value, or text that starts
    // as a number and is none.
    struct bound_operand {
        enum kind_type { name, number, bad } kind = bad;
        std::string text;
        double value = 0.0;
        u64 at = 0;
    };
    // Reads one bounds line from `position`: one bound or more, each whole.
    bool parse_bound(const std::string& line, u64 position);
    // Reads the bound at `pos` (moved past it); `first` tells whether it
    // begins the line. Errors name what is wrong.
    bool parse_one_bound(const std::string& line, u64& pos, bool first);
    static bound_operand read_bound_operand(const std::string& line, u64 from, u64 to);
    // Reports a bound line the reader refuses (the reason, then the text);
    // false.
    bool refuse_bound(u64 at, const char* reason, const std::string& text);
    // Applies one relation between a name and a value given in either order.
    bool set_bound(zb::lp::ineq_type relation, const bound_operand& left, const bound_operand& right, u64 at,
                   const std::string& text);
    // Sets the bounds of one column (unknown kind: free).
    bool add_bound_info(zb::lp::ineq_type kind, const name_string& name, double value);
    // True when `text` is a value ("inf" words or a whole number).
    bool string_to_value(const std::string& text, double& value) const;
    // Reads one line of a variable-type section.
    bool parse_var_type(lp_data_section section, const std::string& line, u64 position);
    // The next word from `position` up to a blank, tab or colon (at most 250
    // characters); `position` is left on the character that ends it.
    bool get_word(name_string& word, const std::string& line, u64& position) const;
    // Warns once about the first character of `name` that the format uses
    // as an operator.
    void check_var_name(const name_string& name) const;

    zb::lp::ineq_type get_inequality_sign_type(const std::string& sign) const;
    const char* get_inequality_str(zb::lp::ineq_type type) const;
    const char* get_section_name(lp_data_section section) const;

    // The column of a name, created (floating, [0, +inf)) when new.
    u64 get_new_var(const name_string& name, bool& existed);
    // Term consumers of the objective, its bracketed part and the rows.
    bool add_new_objective_item(const expr_unit& unit);
    bool add_new_quad_objective_item(const expr_unit& unit);
    bool add_new_cell(const name_string& a_row_name, const expr_unit& unit);
    // Appends the gathered cells of the row to the storage in column order.
    void flush_row_cells(u64 row);

    lp_data_section data_section = lp_data_section::none;
    // Gathered text of the unfinished objective or row.
    std::string statement_text;
    // Name of the unfinished row, empty when none.
    name_string row_name;
    // Sign already read for the unfinished row; unknown when none.
    zb::lp::ineq_type row_sign = zb::lp::ineq_type::unknown;
    // Row name to row index and column name to column index, for the rows
    // and columns read so far.
    name_index_table row_map;
    name_index_table col_map;
    row_accumulator row_terms;

private:
    // Resets every member of a read.
    void reset_reading_state();
    // Handles a keyword line; false when the first word is no keyword.
    bool handle_keyword_line(const std::string& line);
    // The keyword line of a section the reader does not take (`word` its
    // first word, lower case; `after` where the rest begins): refused, true.
    bool refuse_section_keyword(const std::string& line, const std::string& word, u64 after);
    // A constraint line with an indicator arrow: refused, true.
    bool refuse_indicator(const name_string& label, bool has_label, u64 text_start);
    // Reads the label (the first word) of the current line when it holds a
    // colon, and closes what a label ends: an unfinished row, or the
    // objective text of a second objective name. text_pos moves past the
    // colon. False when the line has a colon but no name: it is skipped.
    bool read_line_label(u64 first, name_string& label, bool& has_label, u64& text_pos);
    // A text line before the first section title: refused with its line,
    // true; the objective would otherwise be dropped.
    bool refuse_text_before_sense(u64 first);
    // Whether the file, without "end", stops inside or right after a section
    // title (its last line is a title or the start of one): refused.
    bool refuse_cut_title();
    // Reads the current line's text from text_start as its section says.
    void read_section_line(const name_string& label, bool has_label, u64 text_pos, u64 text_start);
    // Closes the read after the last line: the pending statement, the
    // storage's checks, the report; true when the model read is whole.
    bool finish_reading(const std::string& file_name, std::uint64_t start_time, u64 pos);
    // Sizes the row containers once per read from the text after `from`.
    void reserve_rows(u64 from);
    // Reads the gathered objective text; `function` names the reporting
    // operation in the messages.
    void read_objective_text(const char* function);
    // Closes the statement pending at the end of the data.
    void finish_pending_statement();
    // Reports (with `format`: row name, `next`, position text) and drops an
    // unfinished row; clears the row state in every case.
    void drop_unfinished_row(const char* function, const char* format, const std::string& next);
    // How the terms of a bracketed part are scaled: by the sign before "["
    // and by the factor after "]" ("/" divides, "*" multiplies).
    struct quadratic_scale {
        double sign = 1.0;
        double factor = 1.0;
        bool divide = false;
    };
    // Takes the bracketed part with the sign before it and the factor after
    // it out of `text`; false for a factor that is no number, a zero divisor,
    // a bracket that neither starts the text nor follows a sign, text after
    // it that does not start with a sign, and a second bracketed part.
    bool extract_quadratic_part(std::string& text, std::string& quad_text, quadratic_scale& scale);
    // Reads the bracketed text of the objective, each term scaled by
    // `scale`; products of the same pair add up.
    bool parse_quadratic_part(const std::string& quad_text, const quadratic_scale& scale);
    // Reads the term text[first, last) with its sign into `unit`.
    bool parse_term(const std::string& text, u64 first, u64 last, double sign, expr_unit& unit);

    // Bracketed objective terms by (larger, smaller) column; products of the
    // same pair add up and are stored once the bracket is read.
    std::map<std::pair<u64, u64>, double> quad_terms;
    // The row whose terms are being read, so that its terms need no look-up.
    u64 current_row = ~u64{0};
    bool rows_reserved = false;
    bool sos_reported = false;
    // The line of the SOS section's title, where the sets are refused.
    u64 sos_title_line = 0;
    std::string sos_title;
    bool end_reached = false;
    // The last line that holds more than blanks and a comment, whether it
    // starts in the first column, and its number: a file without "end" that
    // stops inside a section title is cut short.
    std::string last_text_line;
    bool last_text_line_at_start = false;
    u64 last_text_line_number = 0;
};

}  // namespace zb::kova

#pragma once
// zb::kova::lp_parser_base: the abstract base of every reader and writer of
// LP model files (LP text, MPS/QPS, compressed MPS, zblp, Matrix Market).
//
// It holds the reading state of one file (the whole text, the line and
// position counters, the error description) and the storage being filled by
// a read or written by a save, and offers the steps every format shares:
//   - load_data: the whole file into `file_data` and a fresh storage;
//   - parse_double / parse_int: the next number word of a line;
//   - check_for_empty_rows: one free placeholder row for a model without rows
//     or without a matrix entry;
//   - basic_saving_to_file: refuses an empty storage and settles the name of
//     an output file;
//   - get_position_text: the context text that ends reading errors.
//
// A concrete parser sets `parser_name` and `comment_char` in its constructor
// and implements parse_file_data (which begins with load_data, leaves the
// filled storage in `storage` and returns true only for a usable model) and
// save_data_to_file (which writes `storage` after basic_saving_to_file).
//
// A parser object serves one thread at a time; it reaches the log, parameter
// and file-system services through the process-wide root, each of which may
// be absent (messages are then dropped and parameters take their defaults).

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/basic_types.h"
#include "core/base/static_string.h"
#include "core/services/types.h"

namespace zb::lp {
class lp_storage;
}

namespace zb::kova {

// File kinds; the extension selects one (exactly, letter case kept).
enum class parser_type : std::uint8_t {
    mtx = 0,      // "mtx": Matrix Market
    mps = 1,      // "mps", "qps": MPS and QPS
    mpsc = 2,     // "mpsc": compressed MPS
    lp = 3,       // "lp": LP text
    zblp = 4,     // "zblp"
    none = 5,     // names no format
    unknown = 6,  // every other extension
};

// Names of the kinds 0 to 4, also the extensions of generated file names.
inline constexpr const char* type_name_table[] = {"mtx", "mps", "mpsc", "lp", "zblp"};
inline constexpr const char* c_unknown_parser_name = "(unknown_LP_parser)";

// The type name of a kind; "(unknown_LP_parser)" above 4.
const char* get_parser_type_name(parser_type type);
// The kind of an extension given without its point; unknown (6) for anything
// that is not exactly "mtx", "mps", "qps", "mpsc", "lp" or "zblp".
parser_type get_parser_type(const std::string& extension);
// The extension of a path with its letter case kept: the text after the last
// point of the file-name part (after the last "/" or "\"). False, with an
// empty extension, when the file name has no point after its first character
// or ends in its point.
bool get_path_extension(const std::string& path, std::string& extension);

// Ids of the parameters the parsers read, with the defaults that hold while
// a parameter is not registered.
inline constexpr zb::store::param c_param_show_file_load_info = 18;         // core, default false
inline constexpr zb::store::param c_param_linear_parser_verbose_mode = 304;  // kova, default false
inline constexpr zb::store::param c_param_mps_int_vars_as_binary = 306;     // kova, default true
inline constexpr zb::store::param c_param_saving_statistics = 308;          // kova, default false
// The current value of a bool parameter, or `default_value` when there is no
// parameter manager or the parameter is not registered as a bool.
bool get_bool_param(zb::store::param id, bool default_value);

// The section name the readers print for the bounds section.
inline constexpr const char* c_tag_bounds = "bounds";

// Elapsed microseconds as "%.3f (%s)" in the largest unit that fits: "min"
// above 3 minutes, "sec" above 1 second, "ms" above 1 millisecond, else "mks".
static_string_t<42> get_duration_text(std::uint64_t microseconds);

// The first 2042 characters of a text, for message arguments: a message is
// cut there anyway, and a long statement then costs no more to report.
std::string get_clipped_text(std::string_view text);

// One term of a parsed expression. A constant term has an empty `name1` and
// the marker "_obj_c0" in `name2`; a linear term an empty `name2`; a product
// the other factor in `name2`, a square the same name again.
struct expr_unit {
    static constexpr const char* c_constant_marker = "_obj_c0";

    double coef = 0.0;
    static_string_t<250> name1;
    static_string_t<250> name2;

    bool is_constant() const {
        return name1.empty() && name2.size() == 7 && std::memcmp(name2.c_str(), c_constant_marker, 7) == 0;
    }
};

class lp_parser_base {
public:

    lp_parser_base();
    virtual ~lp_parser_base();
    lp_parser_base(const lp_parser_base&) = delete;
    lp_parser_base& operator=(const lp_parser_base&) = delete;

    // Reads the file into `storage`; true only for a usable model.
    virtual bool parse_file_data(const std::string& file_name) = 0;
    // Writes `storage` to the file (or to a generated name when empty).
    virtual bool save_data_to_file(const std::string& file_name) = 0;

    // Gives the parser a fresh storage named after the file and reads the
    // whole file into `file_data`; false (logged) for an empty name, a file
    // that cannot be opened or is empty, or a short read.
    bool load_data(const std::string& file_name);
    // Closing report of a read: the storage summary and the bytes consumed.
    bool final_check() const;
    // Refuses a missing or empty storage; keeps a non-empty `file_name`, or
    // replaces an empty one by "<log file name>_(<model name>)_out.<extension>".
    bool basic_saving_to_file(std::string& file_name, const std::string& extension);
    // A storage with columns and no row, or with rows none of which has a
    // matrix entry, gets one more row "dummy_row", free, with the cell
    // (that row, 0) = 1. Always true.
    bool check_for_empty_rows();
    // Drops the parser's reference to its storage.
    void clear_lp_storage();
    // True when an error-level message was logged on this thread since
    // load_data began the read: the file was not read whole as written, so
    // the read must fail.
    bool errors_reported() const;

    // The next number word of `line` from `pos`. False without error at the
    // end of the line, on a blank rest or at a word that begins with
    // `comment_char`; otherwise `pos` moves past the word. A word with ".",
    // ",", "e" or "E" is converted as a floating-point number, any other as a
    // decimal integer of at most 19 digits; a conversion error (NaN included)
    // sets `error`, `error_text`, `line_pos` (the word's start) and clears
    // `is_ok`. The words of infinity (infinity_word) read as infinite.
    bool parse_double(double& value, std::string_view line, u64& pos, bool& error);
    // "inf" or "infinity" in any case, with or without a sign: true, with
    // `value` the infinity of that sign. Every reader takes these spellings
    // wherever a number stands.
    static bool infinity_word(std::string_view word, double& value);
    // The same for signed 64-bit integers ("Integer parsing error").
    bool parse_int(std::int64_t& value, std::string_view line, u64& pos, bool& error);

    // "{Line number <..>; pos in line <..>; file global pos <..>; line data
    // "..."; err desc <..> }" from the reading fields; a text of the zb::ssb
    // ring.
    const char* get_position_text() const;

    const std::shared_ptr<zb::lp::lp_storage>& get_storage() const { return storage; }
    void set_storage(const std::shared_ptr<zb::lp::lp_storage>& a_storage) { storage = a_storage; }

    // Name of the format in messages ("_" until a parser sets its own).
    std::string parser_name = "_";
    // The whole text of the file being read.
    std::string file_data;
    // Text (not binary) files: load_data drops a byte order mark.
    bool text_format = true;
    // A word that begins with this character ends the useful part of a line.
    char comment_char = '#';
    // Copies of "kova.linear_parser_verbose_mode" and "show_file_load_info",
    // taken by load_data.
    bool verbose_mode = false;
    bool show_load_info = false;
    // Cleared when a read begins and by every reading error.
    bool is_ok = false;
    // Offset in file_data where the current line starts.
    u64 data_pos = 0;
    // Position in current_line of the next word, or of a faulty word.
    u64 line_pos = 0;
    // Lines read so far.
    u64 line_number = 0;
    // The line being read, kept for messages.
    std::string current_line;
    // Description of the last reading error.
    std::string error_text;
    // The storage being filled by a read or written by a save.
    std::shared_ptr<zb::lp::lp_storage> storage;
    // The thread's reader error count when load_data began.
    std::uint64_t error_mark = 0;
    // Notes to the user on a read that succeeded but may not hold the whole
    // model the file was meant to (a text cut short); emptied by load_data.
    std::vector<std::string> user_notes;

private:
    // The extent of the next word of `line` from `pos`; false without error
    // when there is none or it begins with `comment_char`.
    bool next_number_word(std::string_view line, u64& pos, u64& first, u64& last) const;
};

}  // namespace zb::kova

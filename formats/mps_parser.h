#pragma once
// zb::kova::mps_parser: reader and writer of MPS and QPS model files (free,
// blank-separated form) for zb::lp::lp_storage.
//
// Reading (parse_file_data): the whole file is loaded by the parser base,
// then walked line by line. Header lines start in the first column and
// select a section (NAME, OBJNAME, OBJSENSE, ROWS, COLUMNS, RHS, RANGES,
// BOUNDS, QUADOBJ/QMATRIX, SOS, ENDATA); indented lines are records of the
// current section, split into words at blanks and TABs. A bad record never
// stops the reading: it is reported in the log (module kova) and dropped.
// The read fails when the file cannot be loaded, the model is left without
// rows, columns, cells or objective, the file ends before ENDATA, or any
// error-level message was reported during the read (a value that is no
// number, a COLUMNS entry of an unknown row): the model would not be the
// one in the file. RHS, RANGES and BOUNDS
// records whose set name is left out (as fixed-column files allow) are
// recognised by their word count and read as records of the unnamed set.
//
// Writing (save_data_to_file): the held storage as MPS text with full
// precision numbers, built in memory and written with one call. Items the
// format cannot carry (unnamed rows or columns, names with blanks, values
// that are not numbers) are reported and make the result false.
//
// The compressed MPS reader (mpsc_parser) derives from this class and fills
// the storage through add_row, add_new_cell and add_bound_info.
//
// One parser object reads or writes one storage at a time, on one thread.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/base/static_string.h"
#include "formats/lp_parser_base.h"
#include "formats/mps_name_map.h"
#include "model/lp_storage.h"
#include "model/lp_types.h"

namespace zb::kova {

// The section whose records the reader is taking.
enum class mps_data_section : std::uint8_t {
    none = 0,
    obj_name = 1,
    obj_sense = 2,
    rows = 3,
    columns = 4,
    rhs = 5,
    ranges = 6,
    bounds = 7,
    quadobj = 8,
    sos = 9,
    endata = 10,
};

// Code of a BOUNDS record; unknown (0) for any other text.
enum class mps_bound_type : std::uint8_t {
    unknown = 0,
    lo = 1,
    up = 2,
    fx = 3,
    fr = 4,
    mi = 5,
    pl = 6,
    bv = 7,
    li = 8,
    ui = 9,
    sc = 10,
    si = 11,
};

// At most this many empty boxes are named one by one after a read.
inline constexpr std::size_t c_max_shown_invalid_bounds = 10;
// Bound codes of the compressed form, by type number 1 to 6.
inline constexpr const char* c_bt[6] = {"UP", "LO", "FX", "FR", "MI", "PL"};

// One entry of the COLUMNS section being written: an objective coefficient
// (row all bits set) or a matrix cell. Entries are sorted by column, the
// objective entry first, then by row.
struct column_item {
    zb::lp::var_type kind = zb::lp::var_type::floating;
    std::size_t column = 0;
    std::size_t row = ~std::size_t{0};
    double value = 0.0;

    bool operator<(const column_item& other) const {
        if (column != other.column) return column < other.column;
        // All bits set for the objective, so "row + 1" puts it first.
        return row + 1 < other.row + 1;
    }
};

class mps_parser : public lp_parser_base {
public:
    using name_type = zb::static_string_t<250>;

    // Section keywords and the marker word.
    static constexpr const char* c_tag_name = "NAME";
    static constexpr const char* c_tag_obj_name = "OBJNAME";
    static constexpr const char* c_tag_obj_sense = "OBJSENSE";
    static constexpr const char* c_tag_rows = "ROWS";
    static constexpr const char* c_tag_columns = "COLUMNS";
    static constexpr const char* c_tag_rhs = "RHS";
    static constexpr const char* c_tag_ranges = "RANGES";
    static constexpr const char* c_tag_bounds = "BOUNDS";
    static constexpr const char* c_tag_quadobj = "QUADOBJ";
    static constexpr const char* c_tag_qmatrix = "QMATRIX";
    static constexpr const char* c_tag_qsection = "QSECTION";
    static constexpr const char* c_tag_qcmatrix = "QCMATRIX";
    static constexpr const char* c_tag_sos = "SOS";
    static constexpr const char* c_tag_endata = "ENDATA";
    static constexpr const char* c_tag_marker = "MARKER";

    // Takes the first set name met in its section; later set names of that
    // section are skipped.
    struct data_set_filter {
        name_type first_name;
        name_type skipped_name;
        bool used = false;
    };

    // Result of get_row_index for a name of the ignored objective rows.
    static constexpr std::size_t c_ignored_row = static_cast<std::size_t>(-5);
    // Result of get_row_index for a name that is no row at all.
    static constexpr std::size_t c_unknown_row = static_cast<std::size_t>(-1);

    mps_parser();
    ~mps_parser() override;

    // Loads and reads the file into a fresh storage; true when the storage
    // holds at least one row, column, matrix cell and objective entry and no
    // column is left without a name.
    bool parse_file_data(const std::string& file_name) override;
    // Writes the held storage as MPS text; true when every item was written
    // and the file system took the text.
    bool save_data_to_file(const std::string& file_name) override;

    // The next word of `line` from `pos` (cut to 250 characters); false, with
    // pos at the end of the line, when no word is left.
    bool get_word(name_type& word, const std::string& line, std::size_t& pos) const;

    // ---- record operations (also used by the compressed MPS reader)

    // Registers a row of the ROWS section; kind objective records the name
    // as an ignored objective row. False for a duplicate row name.
    bool add_row(const name_type& name, zb::lp::ineq_type type);
    // Finds or appends the column of a COLUMNS record; its index.
    std::size_t get_new_var(const name_type& name, bool is_integer, bool& existed);
    // Stores one COLUMNS value (objective coefficient or matrix cell).
    bool add_new_cell(const name_type& row, const name_type& column, double value, bool is_integer);
    // Row index; c_ignored_row for an ignored objective row, c_unknown_row
    // for an unknown name.
    std::size_t get_row_index(const name_type& name) const;
    // Applies one BOUNDS record.
    bool add_bound_info(const name_type& code, const name_type& column, double value, bool has_value);
    // The set-name filter of RHS, RANGES and BOUNDS.
    bool use_data_set(data_set_filter& filter, const name_type& set_name, const char* section);
    void set_row_rhs_value(std::size_t row, double value);
    bool apply_row_range(std::size_t row, double value);
    void restore_row_range(std::size_t row);
    void set_objective_offset_from_rhs(const name_type& row, double value);
    // Stores one quadratic objective record of the columns `i` and `j` (a
    // diagonal value is halved).
    bool add_quad_obj(std::size_t i, std::size_t j, const expr_unit& unit);
    // Integer columns without any BOUNDS record get [0, 1] (when the
    // parameter kova.mps_int_vars_as_binary is set).
    void apply_default_integer_bounds();
    // Reports columns whose upper bound lies below the lower one.
    void check_var_bounds() const;

    // The base's output naming, with the model name (outside text) reduced
    // to a file-name part: path separators and control characters become
    // "_", so a generated name stays in the log file's folder.
    bool settle_output_name(std::string& file_name, const char* extension);

    static mps_bound_type get_mps_bound_type(const char* code);
    static const char* get_bound_str(mps_bound_type type);

    // ---- reading state (reset at the start of every read)

    name_index_map row_map;
    name_index_map column_map;
    std::vector<name_type> ignored_rows;
    // The same names, for look-ups (a file may hold many objective rows).
    name_index_map ignored_map;
    std::unordered_map<std::size_t, double> applied_ranges;
    data_set_filter rhs_filter;
    data_set_filter ranges_filter;
    data_set_filter bounds_filter;
    bool objective_offset_set = false;
    bool int_vars_as_binary = true;
    std::unordered_set<std::size_t> lower_bounded_columns;
    std::unordered_set<std::size_t> bounded_columns;
    std::size_t last_column = ~std::size_t{0};
    mps_data_section section = mps_data_section::none;
    std::size_t zero_cells = 0;
    // Per row, the column of its last matrix value (c_no_column for none).
    static constexpr std::size_t c_no_column = ~std::size_t{0};
    std::vector<std::size_t> row_last_column;
    // Once a column's records resume after another column's, every (row,
    // column) cell placed so far, so that a second value of a cell is found
    // however far apart its records stand.
    struct cell_key_hash {
        std::size_t operator()(const std::pair<std::size_t, std::size_t>& key) const noexcept {
            return std::hash<std::size_t>{}(key.first * 0x9E3779B97F4A7C15ull ^ key.second);
        }
    };
    bool columns_resumed = false;
    std::unordered_set<std::pair<std::size_t, std::size_t>, cell_key_hash> placed_cells;
    // True for a fixed-column file whose names hold blanks: its record lines
    // are read by column (has_fixed_blank_names); decided at the first
    // record line with a blank inside a name field.
    bool fixed_names = false;
    bool fixed_decided = false;
    // The number of the line being read, as an editor counts it.
    std::size_t file_line = 0;
    // Cells given a second value (the second is dropped).
    std::size_t repeated_cells = 0;
    // Whether the user was told of a negative UP bound that set a lower
    // bound of -inf.
    bool negative_bound_noted = false;
    // The tag of the quadratic objective section being read, for messages.
    const char* quadratic_tag = c_tag_quadobj;

protected:
    // add_new_cell and get_new_var on name texts (cut to 250 characters by
    // the caller), without copying them; `row_hash` is the row name's
    // name_index_map::hash_of.
    bool add_cell_value(std::string_view row, std::string_view column, double value, bool is_integer,
                        std::uint64_t row_hash);
    std::size_t find_or_add_column(std::string_view name, bool is_integer, bool& existed);
    // A second value of one cell (objective or matrix): warned, dropped;
    // `kept` is the first value when known (0 otherwise).
    void note_repeated_cell(std::string_view row, std::string_view column, double kept, double value);
    // Empties the reading state above (maps, sets, filters, counters).
    void reset_reading_state();
    // The position text that ends the reader's line messages.
    const char* info_text() const;

private:
    // Per-read values that only the line loop needs.
    // Where the line after the one being read begins.
    std::size_t next_line_pos = 0;

    struct read_state {
        bool objective_name_given = false;
        bool integer_block = false;
        bool ranges_seen = false;
        long long cells_read = 0;
        std::size_t integer_markers = 0;
    };

    // False when the line ends the reading.
    bool read_header_line(const std::string& line, read_state& state, std::size_t next_pos);
    // True when every record line of the file fits the fixed-column layout
    // and a name field holds a blank.
    bool has_fixed_blank_names() const;
    // The blanks inside the name fields of a fixed-column record line
    // become a stand-in character, so that each name is one word.
    void join_fixed_names(std::string& line) const;
    // The stand-ins in the storage's names become blanks again.
    void restore_fixed_names();
    // QSECTION or QCMATRIX with its row name.
    void read_quadratic_row_header(const std::string& line, const std::string& keyword, std::size_t keyword_end);
    // False when the line ends the reading (a data line after ENDATA).
    bool read_data_line(const std::string& line, read_state& state);
    void read_rows_line(const std::string& line, const name_type& first, read_state& state);
    void read_columns_line(const std::string& line, std::string_view first, read_state& state);
    // RHS and RANGES records.
    void read_rhs_line(const std::string& line, const name_type& first, bool ranges);
    void read_bounds_line(const std::string& line, const name_type& first);
    void read_quadobj_line(const std::string& line, const name_type& first);
    // One (row, value) pair of RHS or RANGES; false when the rest of the
    // line is to be dropped.
    bool read_rhs_pair(const std::string& line, const name_type& row, bool ranges);
    // True when the RHS, RANGES or BOUNDS record on this line has no set name.
    bool set_name_left_out(const std::string& line, const name_type& first) const;
    // Reads the next value of the line from `pos`, as the base's number
    // reader does (a plain decimal word is converted without it); `read`
    // tells whether a number was there, the result is the value (0 when
    // none).
    // `bad`, when given, tells whether a word was there that is no number.
    double read_value(const std::string& line, u64& pos, bool& read, bool* bad = nullptr);
    // Starts loading the row-map slot of the next line's row name and, when
    // the next line names another column than `column`, the column-map slot
    // of that name: a new column's search otherwise waits for memory.
    void prefetch_next_row(std::string_view column) const;
    void reserve_rows(std::size_t from);
    void reserve_cells(std::size_t from);
    void finish_reading(read_state& state, std::uint64_t start_time, bool& result);
};

}  // namespace zb::kova

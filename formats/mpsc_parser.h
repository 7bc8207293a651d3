#pragma once
// zb::kova::mpsc_parser: reader of compressed MPS files (extension "mpsc").
//
// The compressed form writes every index and number as a short code over an
// alphabet of 92 printable characters (see mpsc_codec.h) and protects its
// lines in blocks of 71 with a check line of check characters. The file is:
// a name line, two statistics lines (counts), a table of distinct numbers,
// the rows, and the sections COLUMNS, RHS, RANGES and BOUNDS in which names
// are replaced by indexes into the name table.
//
// Every count of the statistics lines is checked against the size of the
// file before anything is sized from it. Decoding errors and check-line
// mismatches are reported in the log (module kova) and the read goes on; a
// check-sum mismatch makes the read fail once the file has been read. The
// model is filled through the MPS reader's record operations, so its checks
// and messages hold here too. With the parameter
// "kova.mpsc_out_mps_file_saving" the model is also echoed as MPS text and
// saved next to the log file. Writing a compressed file is not supported.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/static_string.h"
#include "formats/mps_parser.h"

namespace zb::kova {

class mpsc_parser : public mps_parser {
public:
    // Lines per check block.
    static constexpr std::uint32_t c_block_lines = 71;
    // "kova.mpsc_out_mps_file_saving" (default false): echo the model as MPS.
    static constexpr zb::store::param c_param_mpsc_out_mps_file_saving = 305;

    mpsc_parser();
    ~mpsc_parser() override;

    bool parse_file_data(const std::string& file_name) override;
    // Always false: the compressed form cannot be written.
    bool save_data_to_file(const std::string& file_name) override;

    // Rebuilds the value table and the block line-number slots.
    void init();

    // Next data line (comment and short lines skipped), with its check
    // character recorded; empty at the end of the data.
    std::string read_line();
    // Reads and verifies the check line of the current block; starts a new
    // block.
    bool check_line();
    // Records the check character of a line at the current block position.
    bool check_char(const std::string& line);
    void bad_check(const std::string& line);
    // Logs an error with the position text.
    void scream(const std::string& message) const;

    // Decodes and removes one index field; -1 when it cannot be decoded.
    int expand_index(std::string& text);
    // Decodes and removes one number field; its decimal text, and its value.
    zb::static_string_t<42> expand_form(std::string& text, double& value);

    void parse_rows();
    void parse_column(const char* section_name, std::uint32_t count, mps_data_section kind);
    // Replaces every blank by "_"; the length.
    static unsigned int blank_fix(name_type& name);
    void set_row_col_name(std::uint64_t index, const std::string& name);
    name_type get_row_col_name(std::uint64_t index) const;
    bool save_result_mps_file();

    // The check character of a line (the alphabet character of its hash).
    char line_check_char(std::string_view line) const;
    // Value of a byte in the alphabet, 92 outside it.
    int char_value(unsigned char c) const { return static_cast<unsigned char>(char_values[c]); }

    std::string check_text;
    std::string char_values;
    std::vector<int> block_line_numbers;
    std::vector<zb::static_string_t<42>> number_texts;
    std::vector<double> number_values;
    // Entry 0 empty, then the row names, then the column names in the order
    // of their declaration; it grows up to names_size as names are read.
    std::vector<std::string> names;
    std::uint64_t names_size = 1;
    int kmax = -1;
    std::uint32_t check_count = 1;
    std::uint32_t row_count = 0;
    std::uint32_t column_count = 0;
    std::uint32_t column_counter = 0;
    bool save_mps = false;
    zb::static_string_t<2042> line_text;
    std::string mps_text;
    // Check lines that did not match during the current read.
    std::uint64_t check_failures = 0;

private:
    // Field decoders over a view of the line text; they advance the view
    // past what they consume and never read beyond its end.
    int decode_index(std::string_view& text);
    zb::static_string_t<42> decode_number(std::string_view& text, double& value);
    // True when the declared counts fit into a file of `size` bytes.
    bool check_declared_counts(std::uint64_t size) const;
    void reset_check_block();

    std::uint32_t columns_entries = 0;
    std::uint32_t rhs_entries = 0;
    std::uint32_t ranges_entries = 0;
    std::uint32_t bounds_entries = 0;
    std::uint32_t objective_hint = 0;
    std::uint32_t table_size = 0;
};

}  // namespace zb::kova

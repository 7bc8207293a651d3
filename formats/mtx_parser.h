#pragma once
// zb::kova::mtx_parser: reader of sparse matrices in the Matrix Market
// exchange format (coordinate form) into the constraint matrix of an
// zb::lp::lp_storage: row i is "row_<i>", column j is "x_<j>" (zero-based),
// each entry line one cell. The objective gets one zero coefficient per
// column, so the model loads and a caller can set its costs afterwards.
//
// Lines beginning with "%" (the banner included) or "//" are comments; a
// comment "% name: text" is logged. The first other line holds the numbers
// of rows, columns and entries; every later line is "row column [value]"
// with one-based indexes. Only a missing value means 1 (pattern matrices);
// a stored zero is an entry without a cell. An entry outside the size, a
// value that is no number (nan too) and fewer or more entries than the size
// line declares are errors that name the line, and the read fails. Symmetric
// matrices give only the listed entries; complex ones are refused (the
// banner names the field).
//
// The format cannot be written: save_data_to_file always refuses.
// Messages go to the log module "kova".

#include <string>

#include "formats/lp_parser_base.h"

namespace zb::kova {

class mtx_parser : public lp_parser_base {
public:
    mtx_parser();
    ~mtx_parser() override;

    // True only when every declared entry was stored and the model has rows,
    // columns and cells.
    bool parse_file_data(const std::string& file_name) override;
    bool save_data_to_file(const std::string& file_name) override;

private:
    // Reads the size line; false (logged) when a count is missing, below 1
    // or larger than the file can hold.
    bool read_size_line(std::string_view line);
    // Reads one entry line into a cell; an index outside the size, a value
    // that is no number (nan included) or a cell that cannot be stored is an
    // error with the line: false, and the read stops there.
    bool read_entry_line(std::string_view line);
    // The "%%MatrixMarket" banner: false (logged) for complex values.
    bool read_banner(std::string_view line);
    void entry_error(const char* what);

    u64 m_declared_entries = 0;
    u64 m_read_entries = 0;
    std::string m_file_name;
    // The number (from 1) of the line being read.
    u64 m_line = 0;
};

}  // namespace zb::kova

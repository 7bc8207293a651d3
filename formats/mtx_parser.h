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
// a value that cannot be read drops its line with a warning. Symmetric
// matrices give only the listed entries; complex ones their real parts.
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
    // Reads one entry line into a cell, or warns and drops it.
    void read_entry_line(std::string_view line);

    u64 m_declared_entries = 0;
};

}  // namespace zb::kova

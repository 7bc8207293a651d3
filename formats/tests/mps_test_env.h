#pragma once
// Test environment of the MPS readers and writer: the shared service
// environment with the reader's KOVA parameters and a log file name (so that
// generated output names can be made), whose message checks also accept a
// message followed by the reader's position text; and lookups by name.

#include <array>
#include <cmath>
#include <string>

#include "core/store/param_table.h"
#include "core/testing/service_env.h"
#include "model/lp_storage.h"

namespace zb::testing {

inline constexpr std::array c_mps_rows = {
    store::bool_row(304, "kova.linear_parser_verbose_mode", "false", "verbose parser messages"),
    store::bool_row(305, "kova.mpsc_out_mps_file_saving", "false", "save compressed MPS input as MPS"),
    store::bool_row(306, "kova.mps_int_vars_as_binary", "true",
                    "Treat integer variables without given upper bound as binary [0,1]"),
};

class mps_env : public service_env {
public:
    mps_env() : service_env(c_mps_rows) { log().set_file_name(path("run")); }

    void set_bool(store::param id, bool value) { params().set_bool(id, value); }

    // A message equal to `text`, or `text` followed by the reader's position
    // text (" \t__ Info: {...}").
    bool logged(const std::string& text) const {
        for (const log_entry& e : log().entries()) {
            if (is_message(e, text)) return true;
        }
        return false;
    }
    // How many messages are `text` (with or without the position text).
    int count(const std::string& text) const {
        int n = 0;
        for (const log_entry& e : log().entries()) {
            if (is_message(e, text)) ++n;
        }
        return n;
    }
    // The level of the first such message, or unknown.
    logs::level_type level_of(const std::string& text) const {
        for (const log_entry& e : log().entries()) {
            if (is_message(e, text)) return e.level;
        }
        return logs::level_type::unknown;
    }

private:
    static bool is_message(const log_entry& e, const std::string& text) {
        return e.text == text || e.text.rfind(text + " \t__ Info: {", 0) == 0;
    }
};

// Column index by name, or c_no_index.
inline unsigned long long column_of(const lp::lp_storage& s, const std::string& name) {
    for (unsigned long long j = 0; j < s.get_col_count(); ++j) {
        if (name == s.get_col_info(j).name.c_str()) return j;
    }
    return c_no_index;
}
// Row index by name, or c_no_index.
inline unsigned long long row_of(const lp::lp_storage& s, const std::string& name) {
    for (unsigned long long i = 0; i < s.get_row_count(); ++i) {
        if (name == s.get_row_info(i).name.c_str()) return i;
    }
    return c_no_index;
}
// Sum of the matrix cells at (row name, column name); NaN when either is unknown.
inline double cell_of(const lp::lp_storage& s, const std::string& row, const std::string& column) {
    const unsigned long long i = row_of(s, row);
    const unsigned long long j = column_of(s, column);
    if (i == c_no_index || j == c_no_index) return std::nan("");
    double sum = 0.0;
    for (const auto& cell : s.get_cells()) {
        if (cell.row == i && cell.col == j) sum += cell.value;
    }
    return sum;
}

}  // namespace zb::testing

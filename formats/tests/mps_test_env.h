#pragma once
// Test environment of the MPS readers and writer: a process-wide root over a
// capturing log manager (with a log file name, so that generated output
// names can be made), the real file system and a parameter manager with the
// core table and the reader's KOVA parameters, plus a scratch folder.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/fs/file_system.h"
#include "core/fs/tests/file_fixtures.h"
#include "core/store/core_params.h"
#include "core/store/param_desc.h"
#include "core/store/param_manager.h"
#include "core/testing/test_root.h"
#include "model/lp_storage.h"

namespace zb::testing {

// A capturing log manager that reports a log file name.
class named_capture_log : public capture_log_manager {
public:
    const std::string& get_log_file_name() const override { return m_name; }
    void set_name(const std::string& name) { m_name = name; }

private:
    std::string m_name;
};

class mps_env {
public:
    mps_env() {
        m_params.init();
        core_param::init_map(m_params);
        const std::map<store::param, store::param_desc> kova = {
            {304, store::param_desc("kova.linear_parser_verbose_mode", "false", "", "", store::value_type::bool_type,
                                    "verbose parser messages")},
            {305, store::param_desc("kova.mpsc_out_mps_file_saving", "false", "", "", store::value_type::bool_type,
                                    "save compressed MPS input as MPS")},
            {306, store::param_desc("kova.mps_int_vars_as_binary", "true", "", "", store::value_type::bool_type,
                                    "Treat integer variables without given upper bound as binary [0,1]")},
        };
        m_params.merge_map(kova);
        service_table table;
        table.file_system = &m_files;
        table.log_manager = &m_log;
        table.param_manager = &m_params;
        m_root = std::make_unique<test_root>(table);
        m_log.set_name(m_dir / "run");
        m_log.reset();
    }

    std::string file(const std::string& name, const std::string& bytes) {
        const std::string path = m_dir / name;
        write_bytes(path, bytes);
        return path;
    }
    std::string path(const std::string& name) const { return m_dir / name; }
    std::string folder() const { return m_dir.path(); }

    void set_bool(store::param id, bool value) { m_params.set_bool(id, value); }
    named_capture_log& log() { return m_log; }

    // A message equal to `text`, or `text` followed by the reader's position
    // text (" \t__ Info: {...}").
    bool logged(const std::string& text) const {
        for (const log_entry& e : m_log.entries()) {
            if (e.text == text || e.text.rfind(text + " \t__ Info: {", 0) == 0) return true;
        }
        return false;
    }
    // How many messages are `text` (with or without the position text).
    int count(const std::string& text) const {
        int n = 0;
        for (const log_entry& e : m_log.entries()) {
            if (e.text == text || e.text.rfind(text + " \t__ Info: {", 0) == 0) ++n;
        }
        return n;
    }
    // The level of the first such message, or unknown.
    logs::level_type level_of(const std::string& text) const {
        for (const log_entry& e : m_log.entries()) {
            if (e.text == text || e.text.rfind(text + " \t__ Info: {", 0) == 0) return e.level;
        }
        return logs::level_type::unknown;
    }
    // Texts of the messages at warning level or more severe.
    std::vector<std::string> problems() const {
        std::vector<std::string> texts;
        for (const log_entry& e : m_log.entries()) {
            if (e.level <= logs::level_type::warning) texts.push_back(e.text);
        }
        return texts;
    }

private:
    named_capture_log m_log;
    fs::file_system m_files;
    store::param_manager m_params;
    temp_dir m_dir;
    std::unique_ptr<test_root> m_root;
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

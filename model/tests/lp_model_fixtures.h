#pragma once
// Fixtures of the lp_model tests: small storages built through the storage's
// own API, and a root with a capturing log, a real file system and a
// profiler for the reports.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/fs/file_system.h"
#include "core/stat/profiler.h"
#include "core/testing/test_root.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"
#include "model/tests/special_values.h"

namespace zb::testing {

// Two rows and three columns:
//   c0: x0 + 2 x1        <= 10   (less_equal)
//   c1:        x1 +  x2  =   3   (equality)
//   objective: x0 - 2 x2 + 5, x1 integer, x2 binary.
inline std::shared_ptr<zb::lp::lp_storage> make_small_storage() {
    auto st = std::make_shared<zb::lp::lp_storage>();
    st->set_model_name("small");
    st->set_file_name("/data/small.lp");
    st->add_var("x0");
    st->add_var("x1");
    st->add_var("x2");
    st->set_var_as_integer(1);
    st->set_var_bound_info(1, 0.0, 5.0);
    st->set_spec_var_type(2, zb::lp::var_type::binary);
    st->add_row_info(zb::lp::ineq_type::less_equal, "c0");
    st->set_row_borders(0, -inf, 10.0);
    st->add_row_info(zb::lp::ineq_type::equality, "c1");
    st->set_row_borders(1, 3.0, 3.0);
    st->add_cell(0, 0, 1.0);
    st->add_cell(0, 1, 2.0);
    st->add_cell(1, 1, 1.0);
    st->add_cell(1, 2, 1.0);
    st->add_objective_item(0, 1.0);
    st->add_objective_item(2, -2.0);
    st->set_objective_offset(5.0);
    return st;
}

// A storage of `rows` rows and `cols` columns named c<i> and x<j>, all rows
// less_equal with borders (-inf, 1), one cell (i, i mod cols) of value 1 per
// row and objective coefficient 1 for column 0.
inline std::shared_ptr<zb::lp::lp_storage> make_storage(std::size_t rows, std::size_t cols) {
    auto st = std::make_shared<zb::lp::lp_storage>();
    for (std::size_t j = 0; j < cols; ++j) st->add_var(zb::name_string("x" + std::to_string(j)));
    for (std::size_t i = 0; i < rows; ++i) {
        st->add_row_info(zb::lp::ineq_type::less_equal, zb::name_string("c" + std::to_string(i)));
        st->set_row_borders(i, -inf, 1.0);
        st->add_cell(i, i % cols, 1.0);
    }
    st->add_objective_item(0, 1.0);
    return st;
}

inline zb::lp::lp_solution make_solution(std::initializer_list<double> values, double objective, bool valid) {
    zb::lp::lp_solution s;
    s.init(values.size());
    std::size_t j = 0;
    for (double v : values) s.x.set(j++, v);
    s.objective_value = objective;
    s.valid = valid;
    return s;
}

// A process-wide root with a capturing log, a real file system and a
// profiler, for one test.
class report_root {
public:
    report_root() : m_root(make_table()) {}
    capture_log_manager& log() { return m_log; }
    zb::stat::profiler& profiler() { return m_profiler; }
    bool contains(const std::string& text) const { return m_log.contains(text); }
    bool contains_part(const std::string& part) const { return m_log.contains_part(part); }

private:
    service_table make_table() {
        service_table table;
        table.log_manager = &m_log;
        table.file_system = &m_file_system;
        table.profiler = &m_profiler;
        return table;
    }
    capture_log_manager m_log;
    zb::fs::file_system m_file_system;
    zb::stat::profiler m_profiler;
    test_root m_root;
};

}  // namespace zb::testing

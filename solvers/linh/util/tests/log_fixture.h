#pragma once
// A process-wide root for LINH's log tests: a capturing log manager and a
// parameter store holding the switch "linh.output_flag", plus log options
// pointing at switches the test owns.

#include <array>
#include <memory>

#include "core/store/param_manager.h"
#include "core/store/param_table.h"
#include "core/testing/test_root.h"
#include "solvers/linh/util/HgIO.h"

namespace linh::testing {

class linh_log_root {
public:
    linh_log_root() {
        m_params.init();
        static constexpr std::array rows = {
            zb::store::bool_row(kLinhOutputFlagParam, "linh.output_flag", "true", "Write LINH's messages")};
        zb::store::register_rows(m_params, rows);
        zb::service_table table;
        table.log_manager = &m_log;
        table.param_manager = &m_params;
        m_root = std::make_unique<zb::testing::test_root>(table);
        hgLogStartRun();
        options.output_flag = &output_flag;
        options.log_to_console = &log_to_console;
        options.log_dev_level = &log_dev_level;
    }
    ~linh_log_root() {
        m_root.reset();
        hgLogStartRun();
    }
    linh_log_root(const linh_log_root&) = delete;
    linh_log_root& operator=(const linh_log_root&) = delete;

    zb::testing::capture_log_manager& log() { return m_log; }
    zb::store::param_manager& params() { return m_params; }

    bool output_flag = true;
    bool log_to_console = true;
    int log_dev_level = 0;
    HgLogOptions options;

private:
    zb::testing::capture_log_manager m_log;
    zb::store::param_manager m_params;
    std::unique_ptr<zb::testing::test_root> m_root;
};

}  // namespace linh::testing

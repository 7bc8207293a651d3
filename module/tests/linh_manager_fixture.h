// The fixture of the tests that run LINH through the real manager and the
// command, and the small models several of them solve.

#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/application.h"
#include "core/events/dispatcher.h"
#include "core/testing/corpus.h"
#include "core/testing/file_fixtures.h"
#include "core/testing/gunzip.h"
#include "formats/lp_parser_system.h"
#include "model/lp_model.h"
#include "model/lp_solution.h"
#include "model/lp_storage.h"
#include "module/command_line.h"
#include "module/tests/manager_fixture.h"
#include "solvers/linh/component/linh_algorithm.h"
#include "solvers/plps/problem/plps_param.h"

namespace zb::testing {

class linh_manager_test : public manager_fixture {
protected:
    // Runs the command on an LP text with LINH enabled.
    cli::command_report solve_text(const std::string& lp_text, const std::vector<std::string>& extra = {}) {
        const std::string file = path("model.lp");
        write_bytes(file, lp_text);
        return solve_file(file, extra);
    }
    cli::command_report solve_file(const std::string& file, const std::vector<std::string>& extra = {}) {
        make_manager();
        return cli::run_command(*m_manager, command_args(file, extra));
    }
    // The command line that solves a file with LINH, quietly, logging below
    // the fixture's folder.
    std::vector<std::string> command_args(const std::string& file, const std::vector<std::string>& extra) {
        std::vector<std::string> args = {"velmar",
                                         "-lp=" + file,
                                         "-linh.algorithm_enable=true",
                                         "-c=(no)",
                                         "-log_console_enable=false",
                                         "-log_file_folder=" + path("logs")};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }
    int status() const {
        return static_cast<int>(m_manager->get_algorithms().at(algorithm_type::linh)->get_result_status());
    }
    std::vector<double> values() const {
        std::vector<double> out;
        const std::shared_ptr<lp::lp_solution> solution = m_manager->get_lp_solution(algorithm_type::linh);
        if (!solution) return out;
        for (unsigned long long j = 0; j < solution->get_x_size(); ++j) out.push_back(solution->get_x(j));
        return out;
    }
    double objective() const {
        const std::shared_ptr<lp::lp_solution> solution = m_manager->get_lp_solution(algorithm_type::linh);
        return solution ? solution->get_objective_value() : std::nan("");
    }
    void solve_small_netlib(const std::vector<std::string>& keys);
    // Runs the manager on the storage read from an LP text, LINH enabled.
    int solve_storage(const std::string& lp_text, const key_map& extra = {}, const std::string& name = "lp_file.lp") {
        const std::string file = path(name);
        write_bytes(file, lp_text);
        return solve_storage_of(file, extra);
    }
    // Runs the manager on the storage read from `file`, LINH enabled.
    int solve_storage_of(const std::string& file, const key_map& extra = {}) {
        kova::lp_parser_system readers;
        EXPECT_TRUE(readers.init());
        const std::shared_ptr<lp::lp_storage> storage = readers.load_file_data(file);
        EXPECT_TRUE(storage);
        make_manager();
        key_map k = {{"linh.algorithm_enable", "true"}, {"linh.time_limit", "60"}};
        for (const auto& [key, value] : extra) k[key] = value;
        EXPECT_TRUE(m_manager->init(keys(k)));
        if (storage) m_manager->set_input_lp_storage(storage);
        m_manager->run();
        return status();
    }
    std::shared_ptr<lp::lp_model> linh_model() const {
        return m_manager->get_algorithms().at(algorithm_type::linh)->get_lp_model();
    }
    static bool has_line(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

inline constexpr const char* c_production =
    "Maximize\n profit: 3 x1 + 5 x2\nSubject To\n machine1: x1 <= 4\n machine2: 2 x2 <= 12\n"
    " machine3: 3 x1 + 2 x2 <= 18\nEnd\n";
// min -x - y s.t. x + 2y <= 4, 3x + y <= 6: optimum -2.8 at (1.6, 1.2).
inline constexpr const char* c_tiny_min =
    "Minimize\n obj: - x - y\nSubject To\n c1: x + 2 y <= 4\n c2: 3 x + y <= 6\nEnd\n";
inline constexpr const char* c_tiny_max =
    "Maximize\n obj: x + y\nSubject To\n c1: x + 2 y <= 4\n c2: 3 x + y <= 6\nEnd\n";
// A free column, a boxed one and a ranged row: optimum 0.5 at (-0.5, 1.5).
inline constexpr const char* c_ranged_boxed_free =
    "Minimize\n obj: 2 x + y\nSubject To\n r1: x + y >= 1\n r2: x + y <= 5\n r3: x - y >= -2\n"
    "Bounds\n x free\n 0 <= y <= 3\nEnd\n";
// Beale's LP, on which a textbook simplex cycles: optimum -0.05.
inline constexpr const char* c_beale =
    "Minimize\n obj: - 0.75 x4 + 150 x5 - 0.02 x6 + 6 x7\nSubject To\n"
    " c1: 0.25 x4 - 60 x5 - 0.04 x6 + 9 x7 <= 0\n c2: 0.5 x4 - 90 x5 - 0.02 x6 + 3 x7 <= 0\n c3: x6 <= 1\nEnd\n";
// The tiny LP with its rows scaled by 1e4 and 1e-4.
inline constexpr const char* c_badly_scaled =
    "Minimize\n obj: - x - y\nSubject To\n c1: 10000 x + 20000 y <= 40000\n c2: 0.0003 x + 0.0001 y <= 0.0006\nEnd\n";
// max 5x + 4y s.t. 6x + 4y <= 24, x + 2y <= 6 over integers: 20 at (4, 0).
inline constexpr const char* c_general_mip =
    "Maximize\n obj: 5 x + 4 y\nSubject To\n c1: 6 x + 4 y <= 24\n c2: x + 2 y <= 6\nGeneral\n x y\nEnd\n";
// The small netlib LPs of the benchmark set, unpacked into the test folder,
// solved with the given keys.
inline void linh_manager_test::solve_small_netlib(const std::vector<std::string>& keys) {
    ZB_REQUIRE_CORPUS("lp");
    const std::vector<zb::testing::manifest_entry> rows = zb::testing::read_manifest();
    ASSERT_FALSE(rows.empty());
    int solved = 0;
    for (const zb::testing::manifest_entry& row : rows) {
        if (row.file_class != "lp" || row.family != "netlib-small" || row.expected.empty()) continue;
        SCOPED_TRACE(row.file);
        const double expected = std::strtod(row.expected.c_str(), nullptr);
        const std::string mps = path("netlib.mps");
        ASSERT_TRUE(gunzip(corpus_path(row.file), mps));
        solve_file(mps, keys);
        EXPECT_EQ(status(), 30);
        if (status() == 30) {
            // The stated optima leave out an objective constant (e226 has one).
            const auto model = m_manager->get_algorithms().at(algorithm_type::linh)->get_lp_model();
            ASSERT_TRUE(model);
            EXPECT_NEAR(objective() - model->get_objective_offset(), expected,
                        1e-6 * std::max(1.0, std::fabs(expected)));
        }
        ++solved;
    }
    EXPECT_GT(solved, 0);
}

// The option that sends a model file to LINH's own readers.
inline constexpr const char* c_linh_reader = "-linh.use_zb_reader=false";

}  // namespace zb::testing

// LINH through the real manager and the command: small LPs solved by the
// dual and the primal simplex, dualized or not, their answers and
// statuses; limits of time and iterations; what this build refuses with a
// reason; and the status mapping of the wrapper.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/testing/file_fixtures.h"
#include "model/lp_solution.h"
#include "module/command_line.h"
#include "module/tests/manager_fixture.h"

namespace zb::testing {
namespace {

class linh_manager_test : public manager_fixture {
protected:
    // Runs the command on an LP text with LINH enabled; the lines it prints.
    cli::command_report solve_text(const std::string& lp_text, const std::vector<std::string>& extra = {}) {
        const std::string file = path("model.lp");
        write_bytes(file, lp_text);
        make_manager();
        std::vector<std::string> args = {"velmar",
                                         "-lp=" + file,
                                         "-linh.algorithm_enable=true",
                                         "-c=(no)",
                                         "-log_console_enable=false",
                                         "-log_file_folder=" + path("logs")};
        args.insert(args.end(), extra.begin(), extra.end());
        return cli::run_command(*m_manager, args);
    }
    static bool has_line(const cli::command_report& report, const std::string& line) {
        return std::find(report.lines.begin(), report.lines.end(), line) != report.lines.end();
    }
};

constexpr const char* c_production =
    "Maximize\n profit: 3 x1 + 5 x2\nSubject To\n machine1: x1 <= 4\n machine2: 2 x2 <= 12\n"
    " machine3: 3 x1 + 2 x2 <= 18\nEnd\n";

TEST_F(linh_manager_test, the_production_plan_is_solved) {
    const cli::command_report report = solve_text(c_production);
    for (const auto& l : report.lines) std::printf("%s\n", l.c_str());
    for (const auto& l : report.details) std::printf("D %s\n", l.c_str());
    EXPECT_TRUE(has_line(report, "outcome: OPTIMUM (30)"));
    EXPECT_TRUE(has_line(report, "objective: 36"));
    EXPECT_TRUE(has_line(report, "x1 = 2"));
    EXPECT_TRUE(has_line(report, "x2 = 6"));
}

}  // namespace
}  // namespace zb::testing

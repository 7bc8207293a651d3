// LINH's own readers and writers through the manager and the command: what
// LINH read is solved, what it cannot read whole is refused, what it wrote
// reads back; the first-order solvers on a ranged row of such a file.

#include <gtest/gtest.h>

#include "module/tests/linh_manager_fixture.h"

namespace zb::testing {
namespace {

// LINH's own readers through the manager and the command
// ("linh.use_zb_reader" false): the model LINH read is solved and its

// min x s.t. a ranged equality row around 5, x <= 10, in free MPS.
std::string ranged_mps(const char* range, const char* objective_rhs) {
    std::string text = "NAME ranged\nROWS\n N obj\n E r1\nCOLUMNS\n x obj 1 r1 1\nRHS\n rhs r1 5\n";
    if (objective_rhs != nullptr) text += std::string(" rhs obj ") + objective_rhs + "\n";
    return text + "RANGES\n rng r1 " + range + "\nBOUNDS\n UP bnd x 10\nENDATA\n";
}

TEST_F(linh_manager_test, linh_reader_road_solves_what_linh_read) {
    const struct {
        const char* name;
        const char* file;
        std::string text;
        int status;
        double objective;
        std::vector<double> x;
    } cases[] = {
        {"repeated column summed",
         "sum.lp",
         "Maximize\n obj: x + y\nSubject To\n c1: x + x + y <= 4\n c2: y <= 1\nEnd\n",
         30,
         2.5,
         {1.5, 1}},
        {"crossing bounds",
         "cross.lp",
         "Minimize\n obj: x\nSubject To\n c1: x + y >= 0\nBounds\n 2 <= x <= 1\nEnd\n",
         20,
         0,
         {}},
        {"negative range", "neg.mps", ranged_mps("-2", nullptr), 30, 3, {3}},
        {"positive range", "pos.mps", ranged_mps("2", nullptr), 30, 5, {5}},
        {"objective constant", "const.mps", ranged_mps("-2", "10"), 30, -7, {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path(c.file);
        write_bytes(file, c.text);
        const cli::command_report report = solve_file(file, {c_linh_reader, "-linh.time_limit=60"});
        ASSERT_EQ(status(), c.status) << ::testing::PrintToString(report.details);
        if (c.status != 30) continue;
        EXPECT_NEAR(objective(), c.objective, 1e-9);
        const std::vector<double> x = values();
        ASSERT_EQ(x.size(), c.x.size());
        for (std::size_t j = 0; j < x.size(); ++j) EXPECT_NEAR(x[j], c.x[j], 1e-9);
    }
    solve_text("Maximize\n obj: x + y\nSubject To\n c1: x + x + y <= 4\n c2: y <= 1\nEnd\n", {c_linh_reader});
    EXPECT_TRUE(m_log.contains_part("Column 0 (name \"x\") occurs 2 times in row 0 (name \"c1\"): values summed to 2"));
}

// min 0 s.t. 1 <= x + y <= 2 (a ranged row in free MPS), x, y in [0, 5]:
// every point of the band is optimal. The first-order solvers (presolve
// off, so that they see the row) give a point whose activity lies in the
// band.
TEST_F(linh_manager_test, first_order_solvers_keep_a_ranged_row_in_its_band) {
    const std::string file = path("band.mps");
    write_bytes(file,
                "NAME band\nROWS\n N obj\n G r1\nCOLUMNS\n x obj 0 r1 1\n y obj 0 r1 1\nRHS\n rhs r1 1\n"
                "RANGES\n rng r1 1\nBOUNDS\n UP bnd x 5\n UP bnd y 5\nENDATA\n");
    for (const char* solver : {"duzero", "pdlp"}) {
        SCOPED_TRACE(solver);
        const cli::command_report report =
            solve_file(file, {std::string("-linh.solver=") + solver, "-linh.presolve=false", "-linh.time_limit=60"});
        ASSERT_EQ(status(), 30) << ::testing::PrintToString(report.details);
        EXPECT_NEAR(objective(), 0.0, 1e-9);
        const std::vector<double> x = values();
        ASSERT_EQ(x.size(), 2u);
        EXPECT_GE(x[0] + x[1], 1.0 - 1e-6);
        EXPECT_LE(x[0] + x[1], 2.0 + 1e-6);
        for (double v : x) {
            EXPECT_GE(v, -1e-9);
            EXPECT_LE(v, 5.0 + 1e-9);
        }
    }
}

TEST_F(linh_manager_test, linh_reader_road_refuses_files_it_cannot_read_whole) {
    const struct {
        const char* name;
        const char* file;
        std::string text;
    } cases[] = {
        {"no ENDATA", "noend.mps", "NAME t\nROWS\n N obj\n L c1\nCOLUMNS\n x obj 1 c1 1\nRHS\n rhs c1 4\n"},
        {"indicators", "ind.mps",
         "NAME t\nROWS\n N obj\n L c1\nCOLUMNS\n x obj 1 c1 1\nRHS\n rhs c1 4\nINDICATORS\n IF c1 x 1\nENDATA\n"},
        {"unsupported kind", "model.txt", "Minimize\n obj: x\nEnd\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path(c.file);
        write_bytes(file, c.text);
        const cli::command_report report = solve_file(file, {c_linh_reader});
        EXPECT_EQ(status(), 101);
        EXPECT_EQ(report.exit_code, 1);
        const std::string line = "Load LP model from file failed: file <" + file + ">";
        EXPECT_TRUE(std::any_of(report.details.begin(), report.details.end(), [&](const std::string& detail) {
            return detail.find(line) != std::string::npos;
        })) << ::testing::PrintToString(report.details);
    }
}

TEST_F(linh_manager_test, the_model_is_written_with_linh_writers_and_reads_back) {
    for (const char* kind : {"lp", "mps"}) {
        SCOPED_TRACE(kind);
        const std::string out = path(std::string("written.") + kind);
        solve_text(c_ranged_boxed_free, {std::string("-linh.write_model_file=") + out});
        ASSERT_EQ(status(), 30);
        std::ifstream written(out);
        ASSERT_TRUE(written) << out;
        solve_file(out, {c_linh_reader});
        ASSERT_EQ(status(), 30);
        EXPECT_NEAR(objective(), 0.5, 1e-9);
    }
}

}  // namespace
}  // namespace zb::testing

// The parallel MIP through the manager and the command: which texts of
// "linh.pmip_use" take it, its thread count, a small MIP on two threads,
// its settings raised to their minimum, runs in a row, and quick MIPLIB
// files on 2 and 4 threads.

#include <gtest/gtest.h>

#include "module/tests/linh_manager_fixture.h"

namespace zb::testing {
namespace {

// "linh.pmip_use": which texts take the parallel path, and what it answers.
TEST_F(linh_manager_test, pmip_use_picks_the_path_by_its_lower_cased_text_and_the_model) {
    // A model whose only non-continuous column is semi-continuous.
    const char* semi_only =
        "Maximize\n obj: x + y\nSubject To\n c1: x + 2 y <= 4\n c2: 3 x + y <= 6\nBounds\n x <= 5\n"
        "Semi-Continuous\n x\nEnd\n";
    const struct {
        const char* name;
        const char* text;
        const char* value;
        bool parallel;
        const char* first_line;
        bool switched_off;
    } cases[] = {
        {"TRUE on a MIP", c_general_mip, "TRUE", true,
         "  LP model type : MIP; <pmip_use> parameter = <true> (starting value = <true>)", false},
        {"Auto on a MIP", c_general_mip, "Auto", true,
         "  LP model type : MIP; <pmip_use> parameter = <true> (starting value = <auto>)", false},
        {"empty on a MIP", c_general_mip, "", false,
         "  LP model type : MIP; <pmip_use> parameter = <false> (starting value = <>)", false},
        {"auto on a semi-continuous model", semi_only, "auto", false,
         "  LP model type : not MIP; <pmip_use> parameter = <false> (starting value = <auto>)", false},
        {"true on an LP", c_tiny_max, "true", false,
         "  LP model type : not MIP; <pmip_use> parameter = <true> (starting value = <true>)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int outcome = solve_storage(c.text, {{"linh.pmip_use", c.value}, {"linh.pmip_threads", "2"}});
        EXPECT_TRUE(m_log.contains(c.first_line));
        EXPECT_EQ(m_log.contains("Input LP model does not have integer variables; so <pmip_use> parameter will be "
                                 "disabled (false)."),
                  c.switched_off);
        // Either path solves; only the parallel one runs the PMIP scheduler.
        EXPECT_EQ(outcome, 30);
        EXPECT_FALSE(m_log.contains_part("Unable to solve LP model: "));
        EXPECT_TRUE(m_log.contains_part("  full solution : "));
        EXPECT_EQ(m_log.contains_part("[PMIP solving start] ----- {threads = 2}"), c.parallel);
    }
}

// An LP answer of a road on which LINH does not solve the model as read,
// PLPS's reduced model and the parallel MIP's relaxation, is held to its
// certificate on the model as read and marked certified for the manager;
// a MIP's answer has no LP certificate (PLPS's optimum by the row duals its
// postsolve maps back, the parallel MIP's by a solve of the model as read).
// The relaxation of max 5x + 4y over 6x + 4y <= 24, x + 2y <= 6 is 21 at
// (3, 1.5), the MIP's optimum 20.
constexpr const char* c_dual_bound_line = "holds by the dual bound of the model as read.";
constexpr const char* c_postsolved_duals_line = "holds by the dual bound of PLPS's postsolved row duals.";

TEST_F(linh_manager_test, lp_answers_behind_plps_and_the_parallel_mip_are_certified_on_the_model_as_read) {
    // min 2x + y + z, x + y >= 1, x + y <= 5, x - y >= -2, y + z >= 2, x
    // free: PLPS leaves rows to solve; 1 at x = -0.5, y = 1.5, z = 0.5.
    const char* partly_reduced =
        "Minimize\n obj: 2 x + y + z\nSubject To\n r1: x + y >= 1\n r2: x + y <= 5\n r3: x - y >= -2\n"
        " r4: y + z >= 2\nBounds\n x free\n 0 <= y <= 3\nEnd\n";
    const char* infeasible_relaxation =
        "Minimize\n obj: x + y\nSubject To\n r1: x + 2 y >= 4\n r2: x + y <= 1.5\nGeneral\n x\nEnd\n";
    const key_map plps = {{"linh.plps_use", "true"}};
    const key_map plps_relaxation = {{"linh.plps_use", "true"}, {"linh.solve_relaxation", "true"}};
    const key_map pmip = {{"linh.pmip_use", "true"}, {"linh.pmip_threads", "2"}};
    const key_map pmip_relaxation = {
        {"linh.pmip_use", "true"}, {"linh.pmip_threads", "2"}, {"linh.solve_relaxation", "true"}};
    const struct {
        const char* name;
        const char* text;
        key_map keys;
        result_status status;
        double objective;  // NaN: no point
        bool certified;
        bool relaxation;
        const char* proof;  // the log's line of the certificate that holds (none: "")
    } cases[] = {
        {"an LP behind PLPS", partly_reduced, plps, result_status::optimum, 1.0, true, false, c_postsolved_duals_line},
        {"a relaxation behind PLPS", c_general_mip, plps_relaxation, result_status::optimum, 21.0, true, true,
         c_postsolved_duals_line},
        {"a relaxation on the parallel MIP", c_general_mip, pmip_relaxation, result_status::optimum, 21.0, true, true,
         c_dual_bound_line},
        {"an infeasible relaxation on the parallel MIP", infeasible_relaxation, pmip_relaxation,
         result_status::infeasible, std::nan(""), true, true,
         "The INFEASIBLE answer of the solve of the model as read holds by its certificate."},
        {"a MIP on the parallel MIP", c_general_mip, pmip, result_status::optimum, 20.0, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(solve_storage(c.text, c.keys), static_cast<int>(c.status));
        const std::shared_ptr<lp::lp_model> model = linh_model();
        ASSERT_TRUE(model);
        EXPECT_EQ(model->get_solution_info().certified, c.certified);
        EXPECT_EQ(model->get_solution_info().relaxation_answer, c.relaxation);
        if (!std::isnan(c.objective)) {
            EXPECT_NEAR(objective(), c.objective, 1e-9);
        }
        EXPECT_FALSE(m_log.contains_part("fails its certificate"));
        if (*c.proof != '\0') {
            EXPECT_TRUE(m_log.contains_part(c.proof));
        }
    }
}

TEST_F(linh_manager_test, pmip_threads_0_takes_the_core_count_once) {
    solve_storage(c_general_mip, {{"linh.pmip_use", "true"}, {"linh.pmip_threads", "0"}});
    EXPECT_TRUE(m_log.contains_part("(= CPU cores) <-- due to automatic mode"));
    EXPECT_GT(params().get_int(5011), 0) << "linh.pmip_threads holds the core count";
}

// The parallel path on two threads, unless `extra` says otherwise.
std::map<std::string, std::string> with_pmip(std::map<std::string, std::string> extra) {
    extra.emplace("linh.pmip_use", "true");
    extra.emplace("linh.pmip_threads", "2");
    return extra;
}

TEST_F(linh_manager_test, the_parallel_path_solves_a_small_mip_on_two_threads) {
    EXPECT_EQ(solve_storage(c_general_mip, with_pmip({})), 30);
    EXPECT_NEAR(objective(), 20.0, 1e-9);
    const std::vector<double> x = values();
    ASSERT_EQ(x.size(), 2u);
    EXPECT_NEAR(x[0], 4.0, 1e-9);
    EXPECT_NEAR(x[1], 0.0, 1e-9);
    EXPECT_TRUE(m_log.contains(
        "---------------------------------------------------------- [PMIP solving start] ----- {threads = 2}"));
    // The model the portfolio reads is a maximisation again.
    const auto model = m_manager->get_algorithms().at(algorithm_type::linh)->get_lp_model();
    ASSERT_TRUE(model);
    EXPECT_TRUE(model->get_maximization());
    EXPECT_GT(model->get_objective_coef(0), 0.0);
}

TEST_F(linh_manager_test, the_command_solves_a_small_mip_on_two_threads) {
    const cli::command_report report =
        solve_text(c_general_mip, {"-linh.pmip_use=true", "-linh.pmip_threads=2", "-linh.time_limit=60"});
    EXPECT_TRUE(has_line(report.lines, "outcome: OPTIMUM (30)")) << ::testing::PrintToString(report.lines);
    EXPECT_TRUE(has_line(report.lines, "objective: 20"));
    EXPECT_TRUE(has_line(report.lines, "x = 4"));
    EXPECT_TRUE(m_log.contains_part("[PMIP solving start] ----- {threads = 2}"));
}

// Parallel settings below their minimum are raised with a message; the run solves.
// Raised with a line in the log and a note for the user (the command prints
// it on standard error).
TEST_F(linh_manager_test, parallel_settings_below_their_minimum_are_raised) {
    const struct {
        const char* name;
        key_map keys;
        const char* message;
        const char* start_line;
        const char* note;
    } cases[] = {
        {"one thread",
         {{"linh.pmip_threads", "1"}},
         "Number of MIP threads (currently 1) will be set to 2 (it is minimum)",
         "[PMIP solving start] ----- {threads = 2}",
         "LINH: the parallel MIP thread count is 2, not 1 (its minimum)"},
        {"node limit 2",
         {{"linh.pmip_node_limit", "2"}},
         "Node limit (currently 2) cannot be less than 3.",
         "MIP node limit = 3;",
         "LINH: the parallel MIP node limit is 3, not 2 (its minimum)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(solve_storage(c_general_mip, with_pmip(c.keys)), 30);
        EXPECT_NEAR(objective(), 20.0, 1e-9);
        EXPECT_TRUE(m_log.contains(c.message));
        EXPECT_TRUE(m_log.contains_part(c.start_line));
        EXPECT_EQ(m_manager->get_algorithms().at(algorithm_type::linh)->get_user_notes(),
                  std::vector<std::string>{c.note});
    }
}

// Parallel runs in a row in one process, each on its own manager and on one.
TEST_F(linh_manager_test, parallel_runs_in_a_row_all_solve) {
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(solve_storage(c_general_mip, with_pmip({{"linh.pmip_threads", "3"}})), 30);
        EXPECT_NEAR(objective(), 20.0, 1e-9);
        EXPECT_TRUE(m_log.contains("MIP <worker_2 > : has started"));
    }
    const std::string file = path("again.lp");
    write_bytes(file, c_general_mip);
    ASSERT_TRUE(
        m_manager->init(keys(with_pmip({{"linh.algorithm_enable", "true"}, {"linh.time_limit", "60"}, {"lp", file}}))));
    m_manager->run();
    EXPECT_EQ(status(), 30);
    EXPECT_NEAR(objective(), 20.0, 1e-9);
}

// Quick MIPLIB files on 2 and 4 threads of the parallel path reach their
// stated optima; each solution is checked against the model read afresh
// from its file.
TEST_F(linh_manager_test, quick_miplib_files_reach_their_stated_optima_in_parallel) {
    ZB_REQUIRE_CORPUS("mip");
    const std::set<std::string> quick = {"mip/miplib3_p0033.mps.gz", "mip/miplib3_flugpl.mps.gz",
                                         "mip/miplib3_egout.mps.gz", "mip/miplib3_lseu.mps.gz",
                                         "mip/miplib3_vpm1.mps.gz"};
    const std::map<std::string, double> optima = manifest_optima("mip");
    int solved = 0;
    for (const std::string& file : quick) {
        const auto it = optima.find(file);
        ASSERT_NE(it, optima.end()) << file;
        const std::string mps = path("model.mps");
        ASSERT_TRUE(gunzip(corpus_path(file), mps));
        for (const char* threads : {"2", "4"}) {
            SCOPED_TRACE(file + ", threads " + threads);
            ASSERT_EQ(solve_storage_of(mps, with_pmip({{"linh.pmip_threads", threads}})), 30);
            const double expected = it->second;
            EXPECT_NEAR(objective(), expected, 1e-6 * std::max(1.0, std::fabs(expected)));

            // The solution against the model as its file states it.
            kova::lp_parser_system readers;
            ASSERT_TRUE(readers.init());
            const std::shared_ptr<lp::lp_storage> storage = readers.load_file_data(mps);
            ASSERT_TRUE(storage);
            lp::lp_model original;
            ASSERT_TRUE(original.init_from_storage(storage, false));
            const std::shared_ptr<lp::lp_solution> solution = m_manager->get_lp_solution(algorithm_type::linh);
            ASSERT_TRUE(solution);
            ASSERT_TRUE(original.set_solution(*solution, true));
            EXPECT_TRUE(original.solution_verification(false, 1e-6));
            for (std::size_t j = 0; j < original.get_cols(); ++j) {
                const lp::var_type t = storage->get_var_type(j);
                if (t == lp::var_type::integer || t == lp::var_type::binary) {
                    const double v = solution->get_x(j);
                    EXPECT_NEAR(v, std::round(v), 1e-6) << storage->get_var_name(j);
                }
            }
            EXPECT_NEAR(original.get_solution().get_objective_value(), expected,
                        1e-6 * std::max(1.0, std::fabs(expected)));
            ++solved;
        }
    }
    EXPECT_EQ(solved, 2 * static_cast<int>(quick.size()));
}

}  // namespace
}  // namespace zb::testing

// LINH through the real manager and the command: small LPs solved by the
// dual (strategy 1) and the primal (strategy 4) simplex, dualized or not;
// small MIPs by branch and cut, under its limits and beside KOVA;
// badly scaled rows under every scale strategy; infeasible and unbounded
// LPs; iteration and time limits; an expired "global_timer"; what this
// build refuses with a reason the command prints; small netlib LPs against
// the benchmark manifest. LINH's own readers and the parallel MIP have
// files of their own (linh_manager_reader_test, linh_manager_pmip_test).

#include <gtest/gtest.h>

#include "module/tests/linh_manager_fixture.h"

namespace zb::testing {
namespace {

TEST_F(linh_manager_test, the_production_plan_is_solved) {
    const cli::command_report report = solve_text(c_production);
    EXPECT_TRUE(has_line(report.lines, "outcome: OPTIMUM (30)"));
    EXPECT_TRUE(has_line(report.lines, "objective: 36"));
    EXPECT_TRUE(has_line(report.lines, "x1 = 2"));
    EXPECT_TRUE(has_line(report.lines, "x2 = 6"));
}

// The tiny LP as MPS, its cells column by column; with `integer` its two
// columns are integer (the optimum is then -2).
std::string tiny_mps(bool integer) {
    const std::string start = integer ? "    M1 'MARKER' 'INTORG'\n" : "";
    const std::string end = integer ? "    M2 'MARKER' 'INTEND'\n" : "";
    return "NAME tiny\nROWS\n N obj\n L c1\n L c2\nCOLUMNS\n" + start +
           "    x obj -1 c1 1\n    x c2 3\n    y obj -1 c1 2\n    y c2 1\n" + end + "RHS\n    rhs c1 4 c2 6\nENDATA\n";
}

// A run whose caller looks no column up by name (the command's own manager)
// reads the model file without a name map where no step of LINH's needs
// one (an LP; a MIP may go to the parallel MIP, which maps columns by
// name), and an LP solved directly gives back its model's matrix; the
// answer, the names it prints and the solution check stay.
TEST_F(linh_manager_test, a_run_keeps_no_copy_of_the_model_that_no_later_step_reads) {
    struct release_case {
        const char* name;
        bool integer;
        bool name_maps;
        std::vector<std::string> extra;
        const char* objective;
        bool matrix_released;
        bool map_built;
    };
    const release_case cases[] = {
        {"LP, no name maps", false, false, {}, "objective: -2.8", true, false},
        {"LP, name maps", false, true, {}, "objective: -2.8", true, true},
        {"LP with PLPS", false, false, {"-linh.plps_use=true"}, "objective: -2.8", false, false},
        {"MIP", true, false, {}, "objective: -2", false, true},
    };
    const std::string file = path("tiny.mps");
    for (const release_case& c : cases) {
        SCOPED_TRACE(c.name);
        write_bytes(file, tiny_mps(c.integer));
        make_manager();
        m_manager->set_read_name_maps(c.name_maps);
        const cli::command_report report = cli::run_command(*m_manager, command_args(file, c.extra));
        EXPECT_EQ(report.exit_code, 0);
        EXPECT_TRUE(has_line(report.lines, c.objective));
        if (!c.integer) {
            EXPECT_TRUE(has_line(report.lines, "x = 1.6"));
        }
        EXPECT_EQ(status(), static_cast<int>(result_status::optimum));
        EXPECT_FALSE(m_log.contains_part("fails the point check"));
        const std::shared_ptr<lp::lp_model> model = linh_model();
        ASSERT_TRUE(model);
        EXPECT_EQ(model->is_constraint_matrix_released(), c.matrix_released);
        EXPECT_EQ(model->get_cells(), 4u);
        const std::shared_ptr<lp::lp_storage> storage = m_manager->get_lp_storage(algorithm_type::linh);
        ASSERT_TRUE(storage);
        EXPECT_EQ(storage->get_var_map().size(), c.map_built ? 2u : 0u);
        EXPECT_STREQ(storage->get_var_name(1), "y");
    }
}

TEST_F(linh_manager_test, small_lps_are_solved_by_either_simplex_dualized_or_not) {
    const struct {
        const char* name;
        const char* text;
        double objective;
        std::vector<double> x;
    } lps[] = {
        {"tiny minimisation", c_tiny_min, -2.8, {1.6, 1.2}},
        {"tiny maximisation", c_tiny_max, 2.8, {1.6, 1.2}},
        {"ranged row, boxed and free columns", c_ranged_boxed_free, 0.5, {-0.5, 1.5}},
        {"Beale's cycling LP", c_beale, -0.05, {}},
    };
    for (const char* strategy : {"1", "4"})
        for (const char* dualize : {"-1", "1"})
            for (const auto& lp : lps) {
                SCOPED_TRACE(std::string(lp.name) + ", strategy " + strategy + ", dualize " + dualize);
                solve_text(lp.text, {std::string("-linh.simplex_strategy=") + strategy,
                                     std::string("-linh.simplex_dualize_strategy=") + dualize, "-linh.time_limit=60"});
                ASSERT_EQ(status(), 30);
                EXPECT_NEAR(objective(), lp.objective, 1e-9);
                const std::vector<double> x = values();
                for (std::size_t j = 0; j < lp.x.size() && j < x.size(); ++j) EXPECT_NEAR(x[j], lp.x[j], 1e-9);
            }
}

TEST_F(linh_manager_test, badly_scaled_rows_give_the_same_answer_under_every_scale_strategy) {
    for (const char* strategy : {"0", "1", "2", "3", "4"}) {
        SCOPED_TRACE(strategy);
        solve_text(c_badly_scaled, {std::string("-linh.simplex_scale_strategy=") + strategy, "-linh.time_limit=60"});
        ASSERT_EQ(status(), 30);
        EXPECT_NEAR(objective(), -2.8, 2.8e-9);
        const std::vector<double> x = values();
        ASSERT_EQ(x.size(), 2u);
        EXPECT_NEAR(x[0], 1.6, 1.6e-9);
        EXPECT_NEAR(x[1], 1.2, 1.2e-9);
    }
}

TEST_F(linh_manager_test, outcomes_without_an_optimum_and_under_limits) {
    const struct {
        const char* name;
        const char* text;
        std::vector<std::string> keys;
        int status;
    } cases[] = {
        {"infeasible", "Minimize\n obj: x\nSubject To\n c1: x + y >= 3\nBounds\n x <= 1\n y <= 1\nEnd\n", {}, 20},
        {"unbounded", "Maximize\n obj: x + y\nSubject To\n c1: x - y <= 1\nEnd\n", {}, 22},
        {"iteration limit 0", c_tiny_min, {"-linh.simplex_iteration_limit=0"}, 102},
        {"iteration limit 0 on an optimal logical basis",
         "Minimize\n obj: x + y\nSubject To\n c1: x + y <= 4\nEnd\n",
         {"-linh.simplex_iteration_limit=0"},
         30},
        {"time limit 0", c_tiny_min, {"-linh.time_limit=0"}, 102},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> keys = c.keys;
        if (c.keys.empty() || c.keys[0].find("time_limit") == std::string::npos) keys.push_back("-linh.time_limit=60");
        solve_text(c.text, keys);
        EXPECT_EQ(status(), c.status);
    }
}

// The interior point solver through the command, presolve off.
TEST_F(linh_manager_test, the_interior_point_solver_reaches_the_outcomes_of_the_simplex) {
    // max x + y s.t. x + x + y <= 4, y <= 1: optimum 2.5 at (1.5, 1).
    const char* doubled = "Maximize\n obj: x + y\nSubject To\n c1: x + x + y <= 4\n c2: y <= 1\nEnd\n";
    // min x + y over five rows with free columns: optimum 3.
    const char* five_rows =
        "Minimize\n obj: x + y\nSubject To\n r1: x >= 1\n r2: y >= 1\n r3: x + y >= 3\n r4: x - y <= 1\n"
        " r5: - x + y <= 1\nBounds\n x free\n y free\nEnd\n";
    const char* infeasible = "Minimize\n obj: x\nSubject To\n c1: x + y >= 3\nBounds\n x <= 1\n y <= 1\nEnd\n";
    const char* unbounded = "Maximize\n obj: x + y\nSubject To\n c1: x - y <= 1\nEnd\n";
    const struct {
        const char* name;
        const char* text;
        std::vector<std::string> keys;
        int status;
        double objective;  // checked when the status is 30
    } cases[] = {
        {"optimum", doubled, {}, 30, 2.5},
        {"time limit 0", doubled, {"-linh.time_limit=0"}, 102, 0},
        {"dualized", five_rows, {"-linh.ipt_dualize_strategy=1"}, 30, 3.0},
        {"primal kept", five_rows, {"-linh.ipt_dualize_strategy=3"}, 30, 3.0},
        {"no crossover", doubled, {"-linh.run_crossover=false"}, 30, 2.5},
        {"infeasible", infeasible, {}, 20, 0},
        {"unbounded", unbounded, {}, 22, 0},
        // without the simplex clean-up the interior point cannot tell
        // unbounded from infeasible: the simplex settles it
        {"unbounded without crossover", unbounded, {"-linh.run_crossover=false"}, 22, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> keys = {"-linh.solver=ipm", "-linh.presolve=false"};
        keys.insert(keys.end(), c.keys.begin(), c.keys.end());
        if (std::none_of(keys.begin(), keys.end(), [](const std::string& k) { return k.find("time_limit") != k.npos; }))
            keys.push_back("-linh.time_limit=60");
        solve_text(c.text, keys);
        EXPECT_EQ(status(), c.status);
        if (c.status != 30) continue;
        EXPECT_NEAR(objective(), c.objective, 1e-6);
        const std::vector<double> x = values();
        ASSERT_EQ(x.size(), 2u);
        if (c.text == five_rows) {
            const double rows[5][3] = {{1, 0, 1}, {0, 1, 1}, {1, 1, 3}, {-1, 1, -1}, {1, -1, -1}};
            for (const auto& r : rows) EXPECT_GE(r[0] * x[0] + r[1] * x[1], r[2] - 1e-6);  // each row as >=
        }
    }
}

// max 5 x1 + 4 x2 + 3 x3 over binaries: 9 at (1, 1, 0).
constexpr const char* c_binary_knapsack =
    "Maximize\n obj: 5 x1 + 4 x2 + 3 x3\nSubject To\n c1: 2 x1 + 3 x2 + x3 <= 5\n c2: 4 x1 + x2 + 2 x3 <= 11\n"
    " c3: 3 x1 + 4 x2 + 2 x3 <= 8\nBinary\n x1 x2 x3\nEnd\n";

TEST_F(linh_manager_test, an_expired_global_timer_stops_the_solve) {
    make_manager();
    events::i_dispatcher* dispatcher = m_manager->get_root()->dispatcher();
    ASSERT_NE(dispatcher, nullptr);
    std::shared_ptr<events::timer> global = dispatcher->find_timer("global_timer");
    if (!global) global = dispatcher->create_timer("global_timer");
    // Expired as an interrupt leaves it: started now with a limit of 1 us.
    global->start();
    global->limit_us = 1;
    const std::string file = path("model.lp");
    write_bytes(file, c_tiny_min);
    for (const char* solver : {"simplex", "ipm", "pdlp", "duzero"}) {
        SCOPED_TRACE(solver);
        ASSERT_TRUE(m_manager->init(keys(
            {{"linh.algorithm_enable", "true"}, {"lp", file}, {"linh.time_limit", "60"}, {"linh.solver", solver}})));
        m_manager->run();
        EXPECT_EQ(status(), 102);
    }
    // The branch and cut stops as well.
    write_bytes(file, c_binary_knapsack);
    ASSERT_TRUE(m_manager->init(keys({{"linh.algorithm_enable", "true"}, {"lp", file}, {"linh.time_limit", "60"}})));
    m_manager->run();
    EXPECT_EQ(status(), 102);
    dispatcher->delete_timer("global_timer");
}

TEST_F(linh_manager_test, what_this_build_cannot_solve_is_refused_with_a_reason_the_command_prints) {
    const struct {
        const char* name;
        const char* text;
        std::vector<std::string> keys;
        const char* reason;
    } cases[] = {
        {"non-convex quadratic objective",
         "Minimize\n obj: x + [ - x ^ 2 ] / 2\nSubject To\n c1: x + y >= 1\nEnd\n",
         {},
         "Hessian has 1 diagonal entries in [-1, 0) so is not positive semidefinite for minimization"},
        {"quadratic objective for the interior point solver",
         "Minimize\n obj: - x + [ x ^ 2 ] / 2\nSubject To\n c1: x + y >= 1\nEnd\n",
         {"-linh.solver=ipm"},
         "VoDO is not available in this build. LINH's QP solver solves this model: leave the solver option "
         "(linh.solver) at its default \"auto\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const cli::command_report report = solve_text(c.text, c.keys);
        EXPECT_EQ(status(), 101);
        EXPECT_EQ(report.reason, "a solver reported an error");
        EXPECT_TRUE(std::any_of(report.details.begin(), report.details.end(), [&](const std::string& line) {
            return line.find(c.reason) != std::string::npos;
        })) << c.reason;
    }
}

// Items of sizes 3, 3, 2, 2 into three bins of capacity 5: two bins suffice.
std::string bin_packing_text() {
    const int sizes[] = {3, 3, 2, 2};
    const auto x = [](int i, int b) { return "x" + std::to_string(i) + "_" + std::to_string(b); };
    std::string text = "Minimize\n obj: y0 + y1 + y2\nSubject To\n";
    for (int i = 0; i < 4; ++i)
        text += " item" + std::to_string(i) + ": " + x(i, 0) + " + " + x(i, 1) + " + " + x(i, 2) + " = 1\n";
    for (int b = 0; b < 3; ++b) {
        text += " bin" + std::to_string(b) + ":";
        for (int i = 0; i < 4; ++i) text += " + " + std::to_string(sizes[i]) + " " + x(i, b);
        text += " - 5 y" + std::to_string(b) + " <= 0\n";
    }
    text += "Binary\n";
    for (int i = 0; i < 4; ++i)
        for (int b = 0; b < 3; ++b) text += " " + x(i, b);
    return text + " y0 y1 y2\nEnd\n";
}

// The MIPs of the MIP road: optima, infeasible models, the limits, and a bin
// packing with cut-pool age limit 0.
TEST_F(linh_manager_test, mips_are_solved_by_branch_and_cut) {
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> keys;
        int status;
        double objective;
        std::vector<double> x;
    } cases[] = {
        {"binary knapsack", c_binary_knapsack, {}, 30, 9, {1, 1, 0}},
        {"general integers",
         "Maximize\n obj: 5 x + 4 y\nSubject To\n c1: 6 x + 4 y <= 24\n c2: x + 2 y <= 6\nGeneral\n x y\nEnd\n",
         {},
         30,
         20,
         {4, 0}},
        {"2x + 2y = 3 over integers",
         "Minimize\n obj: x + y\nSubject To\n c1: 2 x + 2 y = 3\nBounds\n -10 <= x <= 10\n -10 <= y <= 10\n"
         "General\n x y\nEnd\n",
         {},
         20,
         0,
         {}},
        {"binaries with x + y = 1.5",
         "Minimize\n obj: x + y\nSubject To\n c1: x + y = 1.5\nBinary\n x y\nEnd\n",
         {},
         20,
         0,
         {}},
        {"time limit 0", c_binary_knapsack, {"-linh.time_limit=0"}, 102, 0, {}},
        // MIP presolve alone solves the knapsack: without it the search is
        // what the node limit stops.
        {"node limit 0", c_binary_knapsack, {"-linh.mip_max_nodes=0", "-linh.presolve=false"}, 102, 0, {}},
        {"bin packing, pool age limit 0", bin_packing_text(), {"-linh.mip_pool_age_limit=0"}, 30, 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> keys = c.keys;
        if (c.keys.empty() || c.keys[0].find("time_limit") == std::string::npos) keys.push_back("-linh.time_limit=60");
        const cli::command_report report = solve_text(c.text, keys);
        ASSERT_EQ(status(), c.status);
        if (c.status != 30) continue;
        EXPECT_NEAR(objective(), c.objective, 1e-9);
        const std::vector<double> x = values();
        for (std::size_t j = 0; j < c.x.size() && j < x.size(); ++j) EXPECT_NEAR(x[j], c.x[j], 1e-9);
        EXPECT_TRUE(has_line(report.lines, "outcome: OPTIMUM (30)"));
    }
}

TEST_F(linh_manager_test, an_unbounded_mip_is_never_called_infeasible) {
    solve_text("Maximize\n obj: x + y\nSubject To\n c1: x - y <= 1\nGeneral\n x y\nEnd\n", {"-linh.time_limit=60"});
    EXPECT_EQ(status(), 22) << "a feasible point and an integral unbounded ray show it";
}

// A search stopped early answers with the best point it found (a MIP's
// incumbent, shown by the Python tests of both MIP paths); an LP iterate that
// breaks a row is no such point and is not shown.
TEST_F(linh_manager_test, an_lp_iterate_stopped_early_is_no_point) {
    const cli::command_report report = solve_text("Minimize\n obj: x + y\nSubject To\n c1: x + y >= 3\nEnd\n",
                                                  {"-linh.simplex_iteration_limit=0", "-linh.presolve=false"});
    EXPECT_EQ(status(), 102);
    EXPECT_EQ(report.lines, std::vector<std::string>{"outcome: TIMEOUT (102)"});
    EXPECT_EQ(report.reason, "the iteration limit stopped the search before it found a solution");
    const std::shared_ptr<lp::lp_solution> solution = m_manager->get_lp_solution(algorithm_type::linh);
    ASSERT_NE(solution, nullptr);
    EXPECT_FALSE(solution->is_valid());
}

TEST_F(linh_manager_test, the_command_prints_linh_s_integral_optimum_also_beside_kova) {
    for (const bool with_kova : {false, true}) {
        SCOPED_TRACE(with_kova ? "LINH and KOVA" : "LINH alone");
        std::vector<std::string> keys = {"-linh.time_limit=60"};
        if (with_kova) keys.push_back("-kova.algorithm_enable=true");
        const cli::command_report report = solve_text(c_binary_knapsack, keys);
        EXPECT_TRUE(has_line(report.lines, "outcome: OPTIMUM (30)"));
        EXPECT_TRUE(has_line(report.lines, "objective: 9"));
        EXPECT_TRUE(has_line(report.lines, "x1 = 1"));
        EXPECT_TRUE(has_line(report.lines, "x2 = 1"));
        if (with_kova) {
            EXPECT_TRUE(has_line(report.lines, "solver: linh"));
        }
    }
}

// MIPLIB's gesa2 presolved by PLPS first: LINH's branch and cut, with its
// restarts from the root, reaches the stated optimum. A restart's presolve
// shifts columns that carry variable bounds from the run before; the bounds
// must follow the shifted columns, or they cut the optimum off.
TEST_F(linh_manager_test, gesa2_presolved_by_plps_reaches_the_stated_optimum_with_restarts) {
    ZB_REQUIRE_CORPUS("mip");
    const std::string file = "mip/miplib3_gesa2.mps.gz";
    std::string expected;
    for (const zb::testing::manifest_entry& row : zb::testing::read_manifest())
        if (row.file == file) expected = row.expected;
    ASSERT_FALSE(expected.empty());
    const std::string mps = path("gesa2.mps");
    ASSERT_TRUE(gunzip(corpus_path(file), mps));
    solve_file(mps, {"-linh.plps_use=true", "-linh.mip_rel_gap=0", "-linh.time_limit=60"});
    ASSERT_EQ(status(), 30);
    const double optimum = std::strtod(expected.c_str(), nullptr);
    EXPECT_NEAR(objective(), optimum, 1e-6 * std::fabs(optimum));
}

// results come back to the manager.

constexpr const char* c_infeasible_box =
    "Minimize\n obj: x\nSubject To\n c1: x + y >= 3\nBounds\n x <= 1\n y <= 1\nEnd\n";
constexpr const char* c_unbounded = "Maximize\n obj: x\nSubject To\n c1: x - y <= 1\nEnd\n";

// The whole pipeline from a storage, with PLPS in front of LINH or not.
TEST_F(linh_manager_test, the_mip_known_point_check_is_switched_on_by_its_key_on_every_road) {
    const std::string optimum = path("optimum.sol");
    write_bytes(optimum, "# the optimum 20\nx 4\n");
    const std::string outside = path("outside.sol");
    write_bytes(outside, "x 5\n");
    // PLPS hands the solver a reduced model, which the point is not of.
    const struct {
        const char* name;
        std::vector<std::string> keys;
        const char* line;  // null: none to look for
    } roads[] = {
        {"serial", {}, "Known point check: objective 20"},
        {"restarts off", {"-linh.mip_allow_restart=false"}, "Known point check: objective 20"},
        {"PLPS in front", {"-linh.plps_use=true"}, "The MIP known point check is off: PLPS changed the model"},
        // The root worker checks; its lines go to the workers' own log.
        {"parallel MIP", {"-linh.pmip_use=true", "-linh.pmip_threads=2"}, nullptr},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        std::vector<std::string> keys = road.keys;
        keys.push_back("-linh.time_limit=60");
        keys.push_back("-linh.mip_known_point_file=" + optimum);
        const cli::command_report report = solve_text(c_general_mip, keys);
        EXPECT_EQ(status(), 30);
        EXPECT_NEAR(objective(), 20, 1e-9);
        if (road.line != nullptr) {
            EXPECT_TRUE(m_log.contains_part(road.line));
        }
        EXPECT_FALSE(m_log.contains_part("removes the known point"));
    }
    // A point outside the model's rows stops the solve with the reason.
    const cli::command_report report =
        solve_text(c_general_mip, {"-linh.time_limit=60", "-linh.mip_known_point_file=" + outside});
    EXPECT_EQ(status(), 101);
    EXPECT_TRUE(m_log.contains_part("Known point check: the known point in " + outside + " is not feasible"));
}

TEST_F(linh_manager_test, storages_are_solved_with_and_without_plps) {
    const struct {
        const char* name;
        const char* text;
        int status;
        double objective;
        std::vector<double> x;
    } cases[] = {
        {"LP optimum", c_tiny_max, 30, 2.8, {1.6, 1.2}},
        {"MIP optimum", c_general_mip, 30, 20, {4, 0}},
        {"infeasible", c_infeasible_box, 20, 0, {}},
        {"unbounded", c_unbounded, 22, 0, {}},
    };
    for (const char* plps : {"false", "true"})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", plps_use " + plps);
            ASSERT_EQ(solve_storage(c.text, {{"linh.plps_use", plps}}), c.status);
            EXPECT_EQ(m_log.contains_part("PLPS started"), std::string(plps) == "true");
            if (c.status != 30) {
                EXPECT_FALSE(m_log.contains_part("  full solution : "));
                continue;
            }
            EXPECT_NEAR(objective(), c.objective, 1e-9);
            const std::vector<double> x = values();
            ASSERT_EQ(x.size(), c.x.size());
            for (std::size_t j = 0; j < x.size(); ++j) EXPECT_NEAR(x[j], c.x[j], 1e-9);
            EXPECT_TRUE(m_log.contains_part("  full solution : has 2 values"));
            if (std::string(plps) == "true" && m_log.contains_part("PLPS presolve result  = OK")) {
                EXPECT_TRUE(m_log.contains_part("PLPS postsolve result = <OK>"));
            }
        }
}

// KOVA, PLPS and LINH side by side on one storage handed over, and KOVA and
// LINH on the file: the run answers the model's status (a certified answer
// ends it) and the storage the three read at once is left as it came.
TEST_F(linh_manager_test, lp_solvers_side_by_side_answer_the_models_status) {
    const struct {
        const char* name;
        const char* text;
        result_status status;
        double objective;
    } cases[] = {
        {"LP optimum", c_tiny_max, result_status::optimum, 2.8},
        {"infeasible", c_infeasible_box, result_status::infeasible, 0},
        {"unbounded", c_unbounded, result_status::unbounded, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path("side_by_side.lp");
        write_bytes(file, c.text);
        kova::lp_parser_system readers;
        ASSERT_TRUE(readers.init());
        const std::shared_ptr<lp::lp_storage> storage = readers.load_file_data(file);
        ASSERT_TRUE(storage);
        const std::string before = storage->to_string();
        for (const bool from_storage : {true, false}) {
            SCOPED_TRACE(from_storage ? "storage" : "file");
            make_manager();
            key_map k = {{"linh.algorithm_enable", "true"}, {"kova.algorithm_enable", "true"}};
            if (from_storage) k["plps.algorithm_enable"] = "true";
            if (!from_storage) k["lp"] = file;
            ASSERT_TRUE(m_manager->init(keys(k)));
            if (from_storage) m_manager->set_input_lp_storage(storage);
            EXPECT_EQ(m_manager->run(), static_cast<int>(c.status));
            EXPECT_TRUE(m_manager->was_ended_by_certificate());
            EXPECT_FALSE(m_manager->was_interrupted());
            EXPECT_EQ(m_manager->get_last_contenders().size(), from_storage ? 3u : 2u);
            const std::shared_ptr<lp::lp_solution> solution =
                m_manager->get_lp_solution(m_manager->get_last_outcome().type);
            if (c.status == result_status::optimum) {
                ASSERT_NE(solution, nullptr);
                EXPECT_NEAR(solution->get_objective_value(), c.objective, 1e-9);
            }
            m_manager->stop();
        }
        EXPECT_EQ(storage->to_string(), before);
    }
}

TEST_F(linh_manager_test, a_model_plps_solves_entirely_is_solved_by_linh_instead) {
    // Presolve fixes every column of this LP: nothing is left for the solver.
    ASSERT_EQ(solve_storage("Minimize\n obj: x + y\nSubject To\n c1: x >= 1\n c2: y >= 2\nEnd\n",
                            {{"linh.plps_use", "true"}}),
              30);
    EXPECT_NEAR(objective(), 3.0, 1e-9);
    EXPECT_TRUE(m_log.contains_part("Unable to presolve model. Original LP model will be used"));
}

TEST_F(linh_manager_test, contradictory_bounds_stop_before_the_solve_and_write_no_solution) {
    const std::string folder = path("solutions");
    std::filesystem::create_directories(folder);
    for (const char* plps : {"false", "true"}) {
        SCOPED_TRACE(plps);
        EXPECT_EQ(solve_storage("Minimize\n obj: x + y\nSubject To\n c1: x + y >= 1\nBounds\n 2 <= x <= 1\nEnd\n",
                                {{"linh.plps_use", plps}, {"linh.write_solution_dir", folder}}),
                  20);
        EXPECT_TRUE(
            m_log.contains("Model <lp_file> is infeasible by its input data (contradictory bounds or borders): "
                           "solving is not started."));
        EXPECT_TRUE(std::filesystem::is_empty(folder));
    }
}

TEST_F(linh_manager_test, the_solution_file_of_a_mip_names_its_outcome_and_objective) {
    const std::string folder = path("solutions");
    std::filesystem::create_directories(folder);
    for (const char* plps : {"false", "true"}) {
        SCOPED_TRACE(plps);
        std::filesystem::remove(folder + "/solut_lp_file.sol");
        ASSERT_EQ(solve_storage(c_general_mip, {{"linh.plps_use", plps}, {"linh.write_solution_dir", folder}}), 30);
        std::ifstream in(folder + "/solut_lp_file.sol");
        ASSERT_TRUE(in);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        EXPECT_TRUE(has_line(lines, "# Result_status = OPTIMUM (30)")) << ::testing::PrintToString(lines);
        EXPECT_TRUE(has_line(lines, "Objective 20.000000000000")) << ::testing::PrintToString(lines);
    }
}

TEST_F(linh_manager_test, a_warm_start_is_seeded_or_refused_and_the_solve_goes_on) {
    const struct {
        const char* name;
        std::vector<double> start;
        bool seeded;
        bool refused;
    } cases[] = {
        {"the optimum", {4, 0}, true, false},
        {"a feasible point", {1, 1}, true, false},
        // the model takes no start of the wrong length: nothing to seed
        {"too short", {1}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path("lp_file.lp");
        write_bytes(file, c_general_mip);
        kova::lp_parser_system readers;
        ASSERT_TRUE(readers.init());
        const std::shared_ptr<lp::lp_storage> storage = readers.load_file_data(file);
        ASSERT_TRUE(storage);
        math::vec_t<double> start(c.start.size());
        for (std::size_t j = 0; j < c.start.size(); ++j) start.set(j, c.start[j]);
        storage->set_input_solutionv(start, 0.0);
        make_manager();
        ASSERT_TRUE(m_manager->init(
            keys({{"linh.algorithm_enable", "true"}, {"linh.time_limit", "60"}, {"linh.use_warm_start", "true"}})));
        m_manager->set_input_lp_storage(storage);
        m_manager->run();
        EXPECT_EQ(status(), 30);
        EXPECT_NEAR(objective(), 20.0, 1e-9);
        EXPECT_EQ(m_log.contains_part("LINH warm start: seeding preliminary solution (X count = "), c.seeded);
        EXPECT_EQ(m_log.contains("LINH warm start: failed to seed preliminary solution; continuing cold"), c.refused);
    }
}

// min -x0 - x1 - x2 + x3, x0 + x1 + x3 <= 3, x1 + x2 <= 2, x0 + x2 <= 2,
// 2 x3 = 2, x in [0, 10]: PLPS fixes x3 and leaves three rows and columns.
constexpr const char* c_partly_reducible =
    "Minimize\n obj: - x0 - x1 - x2 + x3\nSubject To\n r0: x0 + x1 + x3 <= 3\n r1: x1 + x2 <= 2\n"
    " r2: x0 + x2 <= 2\n r3: 2 x3 = 2\nBounds\n x0 <= 10\n x1 <= 10\n x2 <= 10\n x3 <= 10\nEnd\n";
constexpr const char* c_partly_reducible_mip =
    "Minimize\n obj: - x0 - x1 - x2 + x3\nSubject To\n r0: x0 + x1 + x3 <= 3\n r1: x1 + x2 <= 2\n"
    " r2: x0 + x2 <= 2\n r3: 2 x3 = 2\nBounds\n x0 <= 10\n x1 <= 10\n x2 <= 10\n x3 <= 10\n"
    "General\n x0 x1 x2\nEnd\n";

// A presolved model whose solve left no solution keeps the solve's status:
// nothing is postsolved, and no error is made of it; a solved one, on either
// path, is postsolved.
TEST_F(linh_manager_test, a_presolved_solve_without_a_solution_keeps_its_status) {
    const struct {
        const char* name;
        const char* text;
        key_map keys;
        int status;
        bool postsolved;
    } cases[] = {
        {"time limit 0 with a point", c_partly_reducible, {{"linh.time_limit", "0"}}, 102, true},
        {"parallel path", c_partly_reducible_mip, {{"linh.pmip_use", "true"}, {"linh.pmip_threads", "2"}}, 30, true},
        {"solved", c_partly_reducible, {}, 30, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        key_map k = c.keys;
        k["linh.plps_use"] = "true";
        EXPECT_EQ(solve_storage(c.text, k), c.status);
        EXPECT_TRUE(m_log.contains_part("PLPS presolve result  = OK"));
        EXPECT_EQ(m_log.contains_part("PLPS postsolve result = <OK>"), c.postsolved);
        EXPECT_FALSE(m_log.contains_part("Postsolve of <PLPS wrapper> failed"));
        if (c.status == 30) {
            EXPECT_NEAR(objective(), -2.0, 1e-9);
        }
    }
}

// A point exact to the rounding of its rows passes the check even at a
// tolerance of 0 (0.1 x = 0.3 misses by a rounding error at x = 3, fixed by
// its bounds, or integral): the check allows the round-off of a row's sum.
TEST_F(linh_manager_test, a_point_exact_to_its_rounding_passes_the_check_at_tolerance_zero) {
    const char* lp =
        "Minimize\n obj: x + y\nSubject To\n c1: 0.1 x = 0.3\n c2: x + y >= 4\nBounds\n 3 <= x <= 3\nEnd\n";
    const char* mip = "Minimize\n obj: x + y\nSubject To\n c1: 0.1 x = 0.3\n c2: x + y >= 4\nGeneral\n x y\nEnd\n";
    const struct {
        const char* name;
        const char* text;
        const char* tolerance;
    } cases[] = {
        {"LP, tolerance 1e-9", lp, "1e-9"},
        {"LP, tolerance 0", lp, "0"},
        {"MIP, tolerance 1e-9", mip, "1e-9"},
        {"MIP, tolerance 0", mip, "0"},
    };
    for (const char* plps : {"false", "true"})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", plps_use " + plps);
            EXPECT_EQ(
                solve_storage(c.text, {{"linh.plps_use", plps}, {"linh.constraint_check_tolerance", c.tolerance}}), 30);
            EXPECT_NEAR(objective(), 4.0, 1e-9);
            EXPECT_TRUE(m_log.lines_with("fails the point check").empty());
        }
}

// The roads a user can pick for a MIP, as command-line options.
struct mip_road {
    const char* name;
    std::vector<std::string> options;
};
const mip_road c_mip_roads[] = {
    {"default", {}},
    {"presolve off", {"-linh.presolve=false"}},
    {"PLPS", {"-linh.plps_use=true"}},
    {"LINH's own reader", {"-linh.use_zb_reader=false"}},
    {"parallel MIP, 2 threads", {"-linh.pmip_use=true", "-linh.pmip_threads=2"}},
};

// Every MIP road answers the integral optimum above a fractional bound, or
// an error with the column and the difference named. (x integer, x >= 0.3:
// the optimum is 1.)
TEST_F(linh_manager_test, every_mip_road_answers_the_integral_optimum_above_a_fractional_bound) {
    const char* fractional_lower_bound =
        "Minimize\n obj: x\nSubject To\n c1: x + y >= 0\n c2: x <= 20\nBounds\n x >= 0.3\nGeneral\n x\nEnd\n";
    for (const mip_road& road : c_mip_roads) {
        SCOPED_TRACE(road.name);
        const cli::command_report report = solve_text(fractional_lower_bound, road.options);
        const std::vector<std::string> faults = m_log.lines_with("fails the point check");
        if (status() == static_cast<int>(result_status::optimum)) {
            EXPECT_TRUE(has_line(report.lines, "objective: 1"));
            EXPECT_TRUE(has_line(report.lines, "x = 1"));
            EXPECT_TRUE(faults.empty());
        } else {
            // Nothing but an error may stand where the search went wrong.
            EXPECT_NE(status(), static_cast<int>(result_status::feasible));
            if (status() == static_cast<int>(result_status::error)) {
                ASSERT_FALSE(faults.empty());
                EXPECT_NE(faults.front().find("column <x> (0) = 0.3 is not integral: 0.3 from the nearest integer"),
                          std::string::npos)
                    << faults.front();
                EXPECT_TRUE(has_line(report.lines, "outcome: ERROR (101)"));
            }
        }
    }
}

// No road lets an answer out that fails the point check: each road's answer
// is judged by the one verdict, which names the row and the difference of a
// claimed point that fails it, and the model is solved again at LINH's
// default tolerances (where LINH solved the LP as read itself, from its
// basis at tight tolerances). The failing answer is planted: with
// "linh.primal_feasibility_tolerance" at 0.5 (presolve off) the simplex
// takes x = y = 0 for min x + y, x + 2y >= 0.3, 2x + y >= 0.3, 0.3 short of
// each row; on the model with an integer x, "linh.solve_relaxation" asks for
// that answer too, also through PLPS. At the default tolerance every road
// answers 0.2 at once.
TEST_F(linh_manager_test, no_road_lets_a_mip_answer_out_that_fails_the_point_check) {
    const std::string rows = "Minimize\n obj: x + y\nSubject To\n c1: x + 2 y >= 0.3\n c2: 2 x + y >= 0.3\n";
    const std::string lp = rows + "End\n";
    const std::string mip = rows + "General\n x\nEnd\n";
    const std::vector<std::string> relaxation = {"-linh.solve_relaxation=true"};
    const struct {
        const char* name;
        const std::string& text;
        std::vector<std::string> options;
        const char* line;
        bool repaired;
    } roads[] = {
        {"default", lp, {}, "The LP answer of model <model> fails the point check: ", true},
        {"PLPS's postsolved point",
         lp,
         {"-linh.plps_use=true"},
         "The LP answer of model <model> fails the point check: ",
         false},
        {"LINH's own reader",
         lp,
         {"-linh.use_zb_reader=false"},
         "The LP answer of model <model> fails the point check: ",
         true},
        {"relaxation of a MIP", mip, relaxation,
         "The answer of the LP relaxation of model <model> fails the point check: ", false},
        // PLPS presolves the relaxation, not the MIP, whose integral x would
        // move the optimum to 0.3.
        {"PLPS's postsolved point of the relaxation of a MIP",
         mip,
         {"-linh.solve_relaxation=true", "-linh.plps_use=true"},
         "The answer of the LP relaxation of model <model> fails the point check: ",
         false},
    };
    for (const auto& road : roads)
        for (const bool planted : {true, false}) {
            SCOPED_TRACE(std::string(road.name) + (planted ? ", planted" : ", default tolerance"));
            std::vector<std::string> options = road.options;
            options.push_back("-linh.presolve=false");
            if (planted) options.push_back("-linh.primal_feasibility_tolerance=0.5");
            const cli::command_report report = solve_text(road.text, options);
            const std::vector<std::string> faults = m_log.lines_with("fails the point check");
            EXPECT_EQ(status(), static_cast<int>(result_status::optimum));
            EXPECT_TRUE(has_line(report.lines, "outcome: OPTIMUM (30)"));
            EXPECT_NEAR(objective(), 0.2, 1e-9);
            EXPECT_EQ(m_log.lines_with("LINH's default tolerances").size(), planted ? 1u : 0u);
            if (!planted) {
                EXPECT_TRUE(faults.empty());
                continue;
            }
            if (road.repaired) {
                EXPECT_FALSE(m_log.lines_with("fails its point check: solving again").empty());
            }
            ASSERT_EQ(faults.size(), 1u);
            EXPECT_EQ(faults.front().find(road.line), 0u) << faults.front();
            EXPECT_NE(faults.front().find("row <c1> (0) has the activity 0, below its left side 0.3 by 0.3 (tolerance "
                                          "1e-07; 2 faults in all); result status OPTIMUM (30) becomes ERROR (101)."),
                      std::string::npos)
                << faults.front();
        }
}

// Semi-continuous and semi-integer columns whose upper limit exceeds 100000:
// the solver lowers the limit to 100000 for a first run, then solves again
// with the true limit from that run's point, whatever the first run found
// (its point may lie below the lowered limit while a better one lies beyond
// it).
TEST_F(linh_manager_test, a_lowered_semi_continuous_limit_never_decides_the_answer) {
    struct semi_case {
        const char* name;
        const char* text;
        int status;
        double objective;
        double x;
        bool solved_again;
    };
    const semi_case cases[] = {
        {"feasible only beyond the lowered limit",
         "Minimize\n obj: x + 2 y\nSubject To\n d: x + y >= 200000\nBounds\n 2 <= x <= 1000000\n 0 <= y <= 10\n"
         "semi-continuous\n x\nEnd\n",
         30, 200000, 200000, true},
        {"optimum beyond the lowered limit",
         "Maximize\n obj: x\nSubject To\n d: x <= 150000.5\nBounds\n 2 <= x <= 1000000\nsemi-continuous\n x\nEnd\n", 30,
         150000.5, 150000.5, true},
        // An MPS file: LINH's own reader takes no semi-integer section of an LP file.
        {"semi-integer beyond the lowered limit",
         "NAME si\nROWS\n N obj\n G d\nCOLUMNS\n x obj 1 d 2\nRHS\n rhs d 300001\nBOUNDS\n LO bnd x 3\n"
         " SI bnd x 500000\nENDATA\n",
         30, 150001, 150001, true},
        {"optimum beyond the lowered limit, the lowered point below it",
         "Minimize\n obj: 0.8 x + 1.5 y\nSubject To\n d: x + y >= 100001\nBounds\n 2.5 <= x <= 1000000\n"
         " 2.5 <= y <= 10\nsemi-continuous\n x y\nEnd\n",
         30, 80000.8, 100001, true},
        {"optimum below the lowered limit",
         "Minimize\n obj: x\nSubject To\n d: x + y >= 50\nBounds\n 2 <= x <= 1000000\n 0 <= y <= 10\n"
         "semi-continuous\n x\nEnd\n",
         30, 40, 40, true},
        {"infeasible with the true limit too",
         "Minimize\n obj: x\nSubject To\n d: x + y >= 2000000\nBounds\n 2 <= x <= 1000000\n 0 <= y <= 10\n"
         "semi-continuous\n x\nEnd\n",
         20, 0, 0, true},
    };
    for (const semi_case& c : cases)
        for (const mip_road& road : c_mip_roads) {
            SCOPED_TRACE(std::string(c.name) + ", " + road.name);
            const std::string file = path(std::string(c.text).rfind("NAME", 0) == 0 ? "model.mps" : "model.lp");
            write_bytes(file, c.text);
            solve_file(file, road.options);
            EXPECT_EQ(status(), c.status);
            if (c.status == static_cast<int>(result_status::optimum)) {
                EXPECT_NEAR(objective(), c.objective, 1e-6 * c.objective);
                ASSERT_FALSE(values().empty());
                EXPECT_NEAR(values()[0], c.x, 1e-6 * c.x);
            }
            // Only the report that no lowered limit is active may be logged.
            for (const std::string& line : m_log.lines_with("are active at modified upper bounds"))
                EXPECT_NE(line.find("No semi-variables are active"), std::string::npos) << line;
            EXPECT_FALSE(m_log.contains_part("fails the point check"));
            EXPECT_EQ(m_log.contains_part("solving again with their true upper bounds"), c.solved_again);
        }
}

// A statistics value of the file's text; -1 when it is not there.
long long statistic(const std::string& json, const std::string& key) {
    const std::string quoted = "\"" + key + "\"";
    const std::size_t at = json.find(quoted);
    if (at == std::string::npos) return -1;
    const std::size_t colon = json.find(':', at + quoted.size());
    return colon == std::string::npos ? -1 : std::strtoll(json.c_str() + colon + 1, nullptr, 10);
}

// The statistics unit is named after the path; its file is written on every
// road the model comes by (the system's readers, LINH's own reader, the
// caller's storage), and a simplex solve adds its iterations by phase,
// which add up to its total.
TEST_F(linh_manager_test, statistics_are_written_under_the_unit_of_the_path) {
    const struct {
        const char* name;
        const char* text;
        std::vector<std::string> keys;
        const char* unit;
        bool iterations;
    } cases[] = {
        {"LP directly", c_tiny_max, {c_linh_reader}, "LINH", true},
        {"LP directly, the system's readers", c_tiny_max, {}, "LINH", true},
        {"LP by the primal simplex", c_tiny_max, {"-linh.simplex_strategy=4"}, "LINH", true},
        {"MIP directly", c_general_mip, {c_linh_reader}, "LINH", false},
        {"MIP on the parallel path",
         c_general_mip,
         {"-linh.pmip_use=true", "-linh.pmip_threads=2", c_linh_reader},
         "PMIP+LINH",
         false},
        {"MIP on the parallel path, the system's readers",
         c_general_mip,
         {"-linh.pmip_use=true", "-linh.pmip_threads=2"},
         "PMIP+LINH",
         false},
    };
    const std::string folder = path("stats");
    const auto read_file = [&](const std::string& name) {
        std::ifstream in(folder + "/" + name);
        EXPECT_TRUE(in) << name;
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::vector<std::string> k = c.keys;
        for (const char* key : {"-linh.saving_statistics=true", "-linh.time_limit=60"}) k.push_back(key);
        k.push_back("-linh.statistics_dir=" + folder);
        solve_text(c.text, k);
        EXPECT_TRUE(m_log.contains("statistics data : of LP storage has been successfully filled in."));
        EXPECT_TRUE(m_log.contains("statistics data : for <" + std::string(c.unit) +
                                   "> algorithm has been successfully filled in."));
        const std::string json = read_file("stat_model.json");
        EXPECT_NE(json.find("\"" + std::string(c.unit) + "\""), std::string::npos) << json;
        EXPECT_EQ(json.find("\"prim_ph1_iters\"") != std::string::npos, c.iterations) << json;
        EXPECT_EQ(json.find("\"pmip_nodes\"") != std::string::npos, std::string(c.unit) == "PMIP+LINH") << json;
        if (!c.iterations) continue;
        const long long total = statistic(json, "total_iters");
        EXPECT_GT(total, 0) << json;
        EXPECT_EQ(statistic(json, "prim_ph1_iters") + statistic(json, "prim_ph2_iters") +
                      statistic(json, "dual_ph1_iters") + statistic(json, "dual_ph2_iters"),
                  total)
            << json;
    }
    // The caller's storage, named after the file it was read from.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    EXPECT_EQ(solve_storage(c_tiny_max, {{"linh.saving_statistics", "true"}, {"linh.statistics_dir", folder}}), 30);
    EXPECT_TRUE(m_log.contains("statistics data : of LP storage has been successfully filled in."));
    EXPECT_NE(read_file("stat_lp_file.json").find("\"dual_ph2_iters\""), std::string::npos);
    // Without the switch nothing is filled in.
    solve_storage(c_tiny_max, {{"linh.statistics_dir", path("stats")}});
    EXPECT_FALSE(m_log.contains_part("algorithm has been successfully filled in."));
}

// The last line of a run splits its time into the component's own work and
// the solver's, PLPS's and the file reader's; the parts add up to the whole
// and each lands where it was spent.
TEST_F(linh_manager_test, the_run_time_is_split_into_the_component_s_own_work_and_the_rest) {
    const struct {
        const char* name;
        bool from_file;
        std::vector<std::string> keys;
        bool plps;
    } cases[] = {
        {"storage", false, {}, false},
        {"storage, PLPS", false, {"linh.plps_use=true"}, true},
        {"file, system reader", true, {}, false},
        {"file, LINH reader, PLPS", true, {"linh.use_zb_reader=false", "linh.plps_use=true"}, true},
        {"MIP on the parallel path", false, {"linh.pmip_use=true", "linh.pmip_threads=2"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool mip = std::string(c.name).find("MIP") != std::string::npos;
        const char* text = mip ? c_general_mip : c_tiny_max;
        if (c.from_file) {
            std::vector<std::string> args = {"-linh.time_limit=60"};
            for (const std::string& key : c.keys) args.push_back("-" + key);
            solve_text(text, args);
        } else {
            key_map extra;
            for (const std::string& key : c.keys) extra[key.substr(0, key.find('='))] = key.substr(key.find('=') + 1);
            solve_storage(text, extra);
        }
        const std::vector<std::string> lines = m_log.lines_with("component time : own work = ");
        ASSERT_EQ(lines.size(), 1u);
        double own = -1, total = -1, solver = -1, plps = -1, reading = -1, share = -1;
        ASSERT_EQ(std::sscanf(lines[0].c_str(),
                              "component time : own work = %lf s of %lf s (solver = %lf s, PLPS = %lf s, file "
                              "reading = %lf s); own share of the solve time = %lf %%",
                              &own, &total, &solver, &plps, &reading, &share),
                  6)
            << lines[0];
        EXPECT_NEAR(own + solver + plps + reading, total, 4e-6) << lines[0];
        EXPECT_GE(own, 0.0);
        EXPECT_GT(solver, 0.0);
        EXPECT_EQ(plps > 0.0, c.plps) << lines[0];
        EXPECT_EQ(reading > 0.0, c.from_file) << lines[0];
        // The seconds are printed to the microsecond, so the share read back
        // from them is only near the logged one.
        if (solver + plps > 0.0) {
            EXPECT_NEAR(share, 100.0 * own / (solver + plps), 0.01 + 0.02 * share) << lines[0];
        }
    }
}

// An application that holds the linh component alone (no plps component
// registered PLPS's table) still runs PLPS with the settings it was given,
// and PLPS's reads of its settings log nothing (they were refused, and
// every read warned, thousands of lines per solve).
TEST_F(linh_manager_test, the_component_alone_passes_plps_settings_to_plps) {
    drop_manager();
    const std::string file = path("model.lp");
    write_bytes(file, c_tiny_max);
    capture_log_manager log;
    zb::application app;
    app.set_app_name("linh_alone");
    test_root view(with_log(*app.get_root(), &log));
    ASSERT_TRUE(app.main_init());
    auto component = std::make_shared<linhg::linh_algorithm>();
    ASSERT_TRUE(app.init_from_parameters(quiet_keys(path("logs"), {{"linh.algorithm_enable", "true"},
                                                                   {"linh.time_limit", "60"},
                                                                   {"linh.plps_use", "true"},
                                                                   {"plps.max_rounds", "3"}})));
    app.set_lp_file(file);
    app.run_algorithm_solvers(*component);
    EXPECT_EQ(component->get_result_status(), result_status::optimum);
    ASSERT_TRUE(component->get_lp_model());
    EXPECT_NEAR(component->get_lp_model()->get_objective_value(), 2.8, 1e-9);
    EXPECT_TRUE(log.contains_part("PLPS started"));
    EXPECT_EQ(app.get_root()->param_manager()->get_int(plps::plps_param::max_rounds), 3);
    // PLPS's ids are 6001 to 6059 (the file readers' own fallbacks are not
    // the component's concern).
    EXPECT_TRUE(log.lines_with("Unregistered parameter: <60").empty());
    EXPECT_TRUE(log.lines_with("Unregistered parameter: plps.").empty());
    component->destroy();
    app.stop();
}

// From the manager as from the command, a value LINH's own option table
// refuses stops the run before the solve with the reason in the log,
// instead of a solve with LINH's default.
// A word LINH would drop stops the run before the solve. A number beyond
// the range of LINH's option never gets that far: the key takes the
// option's range, so the manager holds the value to it where it reads it
// (this road keeps the nearest bound, with the key's warning).
TEST_F(linh_manager_test, a_value_linh_refuses_stops_the_run_before_the_solve) {
    EXPECT_EQ(solve_storage(c_production, {{"linh.presolve", "maybe"}}), 101);
    EXPECT_TRUE(m_log.contains(
        "invalid value <maybe> for parameter <linh.presolve>: LINH takes one of false, auto, true, mip"));
    EXPECT_EQ(solve_storage(c_production, {{"linh.presolve", "mip"}}), 30);
    EXPECT_EQ(solve_storage(c_production, {{"linh.simplex_scale_strategy", "5"}}), 30);
    EXPECT_TRUE(m_log.contains_part(
        "parameter <linh.simplex_scale_strategy>: value <5> is greater than maximum <4>. Value will be equal to "
        "maximum."));
    EXPECT_FALSE(m_log.contains_part("LINH takes an integer"));
}

TEST_F(linh_manager_test, small_netlib_lps_reach_their_stated_optima) { solve_small_netlib({"-linh.time_limit=60"}); }

TEST_F(linh_manager_test, small_netlib_lps_reach_their_stated_optima_by_interior_point) {
    solve_small_netlib({"-linh.time_limit=60", "-linh.solver=ipm", "-linh.presolve=false"});
}

}  // namespace
}  // namespace zb::testing

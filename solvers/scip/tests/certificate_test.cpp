// The scip component's answers to LPs held to their certificates on the
// model as read: an optimum by the dual bound of the library's row duals,
// an unbounded LP by a feasible point and a ray, an infeasible one by Farkas
// multipliers, on both ways of reading the file; and what a proof that
// fails does (the LP solved again another way, then UNKNOWN).

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/testing/test_root.h"
#include "model/lp_model.h"
#include "solvers/scip/scip_algorithm_impl.h"
#include "solvers/scip/scip_param.h"
#include "solvers/scip/tests/scip_test_support.h"

namespace {

using scipa::scip_algorithm_impl;
using scipa::testing::scip_env;

constexpr int c_optimum = 30;
constexpr int c_infeasible = 20;
constexpr int c_unbounded = 22;
constexpr int c_unknown = 0;
constexpr int c_timeout = 102;

struct certified_run {
    explicit certified_run(scip_env& env, const std::map<std::string, std::string>& keys = {}) {
        std::map<std::string, std::string> all = keys;
        all["scip.lib_scip_path"] = scipa::testing::scip_library_path();
        env.set(all);
        ready = impl.init_memory() && impl.init();
    }
    scip_algorithm_impl impl;
    bool ready = false;
};

// Runs `check` on a run of the file `text` as each reader reads it.
template <class Check>
void on_both_readers(const char* text, Check check) {
    for (const char* own_reader : {"true", "false"}) {
        SCOPED_TRACE(std::string("system reader ") + own_reader);
        scip_env env;
        certified_run run(env, {{"scip.use_zb_reader", own_reader}});
        ASSERT_TRUE(run.ready);
        run.impl.set_lp_file_name(env.file("model.lp", text));
        check(env, run);
    }
}

// Small LPs with their exact answers. An LP is solved without the library's
// presolve and propagation (whose removed rows leave no duals): its first
// answer holds by its own proof, an infeasible one by the library's Farkas
// multipliers (the rows of one entry completed). With the presolve the user
// set, the first answer is solved again without it and holds by that
// solve's proof.
TEST(scip_certificate, lp_answers_hold_by_their_proofs_on_both_roads) {
    SCIP_LIBRARY_OR_SKIP();
    const struct {
        const char* name;
        const char* text;
        int status;
        double objective;  // of an optimum
        const char* file = "model.lp";
        // Found without the library's LP, which leaves no Farkas
        // multipliers: the elastic LP gives them.
        bool elastic = false;
    } cases[] = {
        // x = 3, y = 1: c1 and the bound row c3 hold the optimum (duals 2 and 1).
        {"maximised, a row of one entry",
         "Maximize\n obj: 3 x + 2 y\nSubject To\n c1: x + y <= 4\n c2: x + 3 y <= 6\n c3: x <= 3\nEnd\n", c_optimum,
         11.0},
        {"minimised, rows from below",
         "Minimize\n obj: 3 x + 2 y\nSubject To\n c1: x + y >= 4\n c2: x + 3 y >= 6\n c3: x <= 3\nEnd\n", c_optimum,
         8.0},
        // Two rows of one entry on x, the loose one first: the dual of x's
        // reduced cost goes to c1, the row that holds x = 3.
        {"a column held by the second of two rows of one entry",
         "Minimize\n obj: -x\nSubject To\n c0: 2 x <= 10\n c1: x <= 3\n c2: x - y <= 100\nBounds\n 0 <= y <= 1\nEnd\n",
         c_optimum, -3.0},
        // x free: x = 2, y = 1.
        {"an equality and a free column",
         "Minimize\n obj: 2 x + y\nSubject To\n e: x + y = 3\nBounds\n x free\n 0 <= y <= 1\nEnd\n", c_optimum, 5.0},
        // r: -2 <= x - y <= 5; x = 0, y = 2.
        {"a ranged row and a cost in millions",
         "NAME range\nROWS\n N obj\n L r\nCOLUMNS\n    x  obj  1000000  r  1\n    y  obj  -1  r  -1\nRHS\n"
         "    rhs  r  5\nRANGES\n    rng  r  7\nBOUNDS\n UP bnd  y  4\nENDATA\n",
         c_optimum, -2.0, "model.mps"},
        {"unbounded along x + y", scipa::testing::c_unbounded_lp, c_unbounded, 0.0},
        // z is in no row: its unit direction is the ray.
        {"unbounded along a column in no row",
         "Minimize\n obj: x - z\nSubject To\n c: x + y >= 1\nBounds\n z free\nEnd\n", c_unbounded, 0.0},
        {"infeasible rows over their bounds", scipa::testing::c_infeasible_lp, c_infeasible, 0.0, "model.lp", true},
        // c2 and c3 are bounds to the library: their multipliers come from
        // the columns' share of c1's.
        {"infeasible over rows of one entry",
         "Minimize\n obj: x + y\nSubject To\n c1: x + 2 y >= 5\n c2: x <= 1\n c3: 3 y <= 3\n c4: x - y <= 4\nEnd\n",
         c_infeasible, 0.0},
        // 0 >= 1: the data prove it, no multipliers needed.
        {"infeasible by a row without entries",
         "Minimize\n obj: x + y\nSubject To\n c1: x + y <= 8\n c2: 0 x >= 1\nBounds\n x <= 10\n y <= 10\nEnd\n",
         c_infeasible, 0.0},
        {"infeasible equalities",
         "Minimize\n obj: x\nSubject To\n e1: x + y = 5\n e2: x - y = 1\nBounds\n 0 <= x <= 2\nEnd\n", c_infeasible,
         0.0},
    };
    for (const auto& c : cases) {
        for (const char* own_reader : {"true", "false"}) {
            for (const bool presolve : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + ", system reader " + own_reader + (presolve ? ", presolve" : ""));
                scip_env env;
                std::map<std::string, std::string> keys = {{"scip.use_zb_reader", own_reader}};
                if (presolve) keys["scip_presolving/maxrounds"] = "-1";
                certified_run run(env, keys);
                ASSERT_TRUE(run.ready);
                run.impl.set_lp_file_name(env.file(c.file, c.text));
                EXPECT_EQ(run.impl.app_main(), c.status);
                const zb::lp::lp_model& model = *run.impl.get_lp_model();
                EXPECT_TRUE(model.get_solution_info().certified);
                EXPECT_FALSE(env.logged_part("fails its certificate too"));
                EXPECT_EQ(env.logged_part("The model is an LP: it is solved without the library's presolve, "
                                          "propagation and symmetry handling, whose"),
                          !presolve);
                if (!presolve) {
                    EXPECT_FALSE(env.logged_part("the LP is solved again"));
                    EXPECT_EQ(env.logged_part("elastic LP"), c.elastic);
                }
                if (c.status == c_optimum) {
                    EXPECT_NEAR(model.get_solution().get_objective_value(), c.objective, 1e-9);
                }
                // The library refused none of the settings, and the next
                // problem starts with its symmetry handling again.
                for (const std::string& problem : env.problems()) EXPECT_EQ(problem.find("ERROR"), std::string::npos);
                int symmetry = 0;
                ASSERT_TRUE(run.impl.get_wrapper()->load_model(model));
                EXPECT_TRUE(run.impl.get_wrapper()->get_int_param("misc/usesymmetry", symmetry));
                EXPECT_NE(symmetry, 0);
            }
        }
    }
}

// Bounds that cross are a proof of their own: read by either reader, the
// model is not solved and its INFEASIBLE holds by its certificate.
TEST(scip_certificate, crossed_bounds_are_infeasible_by_their_certificate_on_both_readers) {
    SCIP_LIBRARY_OR_SKIP();
    on_both_readers("Minimize\n obj: x + y\nSubject To\n c1: x + y <= 8\nBounds\n 3 <= x <= 2\n y <= 10\nEnd\n",
                    [](scip_env&, certified_run& run) {
                        EXPECT_EQ(run.impl.app_main(), c_infeasible);
                        ASSERT_TRUE(run.impl.get_lp_model());
                        EXPECT_TRUE(run.impl.get_lp_model()->get_solution_info().certified);
                    });
}

// A MIP with a column z in no row whose cost of 1e-15 improves without a
// bound: without its presolve and propagation the library calls the
// answer optimal; it becomes UNBOUNDED only by the verdict on the library's
// point (integrality kept) and z's unit direction, and goes out certified.
// Such a column bounded on its improving side leaves the optimum.
TEST(scip_certificate, a_mips_column_in_no_row_is_unbounded_by_its_point_and_ray) {
    SCIP_LIBRARY_OR_SKIP();
    const std::map<std::string, std::string>& search_off = scipa::testing::search_off_keys();
    const struct {
        const char* name;
        const char* text;
        int status;
    } cases[] = {
        {"an integer column, free",
         "Minimize\n obj: x - 1e-15 z\nSubject To\n c: x + y >= 1.5\nBounds\n z free\nGeneral\n x z\nEnd\n",
         c_unbounded},
        {"a continuous column, maximised",
         "Maximize\n obj: - x + 1e-15 z\nSubject To\n c: x + y >= 1.5\nBounds\n y <= 1\nGeneral\n x\nEnd\n",
         c_unbounded},
        {"a column bounded on its improving side",
         "Maximize\n obj: - x + 1e-15 z\nSubject To\n c: x + y >= 1.5\nBounds\n y <= 1\n z <= 4\nGeneral\n x\n"
         "End\n",
         c_optimum},
    };
    for (const auto& c : cases) {
        for (const char* own_reader : {"true", "false"}) {
            SCOPED_TRACE(std::string(c.name) + ", system reader " + own_reader);
            scip_env env;
            std::map<std::string, std::string> keys = search_off;
            keys["scip.use_zb_reader"] = own_reader;
            certified_run run(env, keys);
            ASSERT_TRUE(run.ready);
            run.impl.set_lp_file_name(env.file("model.lp", c.text));
            EXPECT_EQ(run.impl.app_main(), c.status);
            const zb::lp::lp_model& model = *run.impl.get_lp_model();
            EXPECT_EQ(env.logged_part("is in no row"), c.status == c_unbounded);
            if (c.status == c_unbounded) {
                EXPECT_TRUE(model.get_solution_info().certified);
                EXPECT_FALSE(env.logged_part("fails its certificate"));
            } else {
                EXPECT_NEAR(model.get_solution().get_objective_value(), -1.0, 1e-9);
            }
        }
    }
}

// Read by the library, a semi-continuous column x in {0} or [2, 5] comes
// back with a constraint of another kind as a free row: the model read back
// is no LP of the problem, and is neither certified nor solved again as one
// (its relaxation answers 1.5).
TEST(scip_certificate, a_problem_read_by_the_library_with_other_constraints_is_no_lp) {
    SCIP_LIBRARY_OR_SKIP();
    scip_env env;
    certified_run run(env, {{"scip.use_zb_reader", "false"}});
    ASSERT_TRUE(run.ready);
    run.impl.set_lp_file_name(env.file("model.lp",
                                       "Minimize\n obj: x + y\nSubject To\n c1: x + y >= 1.5\nBounds\n 2 <= x <= 5\n"
                                       " y <= 1\nSemi-continuous\n x\nEnd\n"));
    EXPECT_EQ(run.impl.app_main(), c_optimum);
    const zb::lp::lp_model& model = *run.impl.get_lp_model();
    EXPECT_NEAR(model.get_solution().get_objective_value(), 2.0, 1e-9);
    EXPECT_FALSE(model.get_solution_info().certified);
    EXPECT_FALSE(env.logged_part("the LP is solved again"));
}

// A proof planted wrong: the LP solved again another way gives its own,
// which holds; a proof wrong every time leaves the answer UNKNOWN with the
// reason, after the solve without presolve and propagation (where the user
// set the presolve on) and the one by the tighter simplex. An optimum solved
// without them is first solved on warm from the library's final basis.
TEST(scip_certificate, a_proof_that_fails_is_solved_again_then_unknown) {
    SCIP_LIBRARY_OR_SKIP();
    const char* optimum =
        "Maximize\n obj: 3 x + 2 y\nSubject To\n c1: x + y <= 4\n c2: x + 3 y <= 6\n c3: x <= 3\nEnd\n";
    const std::map<std::string, std::string> search_off = {{"scip_presolving/maxrounds", "0"},
                                                           {"scip_propagating/maxroundsroot", "0"},
                                                           {"scip_propagating/maxrounds", "0"},
                                                           {"scip_misc/usesymmetry", "0"}};
    const std::map<std::string, std::string> search_on = {{"scip_presolving/maxrounds", "-1"}};
    const std::map<std::string, std::string> by_default;
    const char* tighter =
        "without the library's presolve, propagation and symmetry handling, by its primal simplex at "
        "numerics/dualfeastol = 1e-09";
    const char* warm =
        "the LP is solved on from the library's final basis by its LP solver's primal simplex at a dual "
        "feasibility tolerance of 1e-09";
    const struct {
        const char* name;
        const char* text;
        // The user's keys: the presolve on, off, or an LP's default (off
        // from the start), where the only second way is the tighter simplex.
        const std::map<std::string, std::string>& keys;
        bool every_time;
        int status;
        int proofs;  // the proofs judged
        std::string logged;
    } cases[] = {
        {"optimum, a wrong dual once", optimum, search_on, false, c_optimum, 2,
         "the LP is solved again without the library's presolve, propagation and symmetry handling, and that "
         "answer"},
        {"optimum, a wrong dual once, presolve off", optimum, search_off, false, c_optimum, 2, warm},
        {"optimum, a wrong dual once, an LP's default", optimum, by_default, false, c_optimum, 2, warm},
        {"optimum, a wrong dual every time", optimum, search_on, true, c_unknown, 3,
         std::string("The OPTIMUM answer of the solve ") + tighter +
             " fails its certificate too: the answer is unknown."},
        {"optimum, a wrong dual every time, presolve off", optimum, search_off, true, c_unknown, 3,
         std::string("The OPTIMUM answer of the solve ") + tighter +
             " fails its certificate too: the answer is unknown."},
        {"unbounded, a ray that does not fall every time", scipa::testing::c_unbounded_lp, search_on, true, c_unknown,
         3, "the objective does not fall along the ray (slope 0)"},
        {"infeasible, no separation every time", scipa::testing::c_infeasible_lp, search_on, true, c_unknown, 3,
         "The INFEASIBLE claim of model <model> fails its certificate: the Farkas ray"},
        {"infeasible, no separation every time, an LP's default", scipa::testing::c_infeasible_lp, by_default, true,
         c_unknown, 2, "The INFEASIBLE claim of model <model> fails its certificate: the Farkas ray"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scip_env env;
        certified_run run(env, c.keys);
        ASSERT_TRUE(run.ready);
        int calls = 0;
        run.impl.set_proof_filter([&](zb::result_status, zb::lp::answer_certificate& proof) {
            if (++calls > 1 && !c.every_time) return;
            // Duals of the wrong sign bound nothing, and no repair of the
            // multipliers the check tries turns them into a proof.
            for (double& y : proof.row_duals) y = -(2 * y + 1);
            for (double& d : proof.ray) d = 0.0;
            for (double& y : proof.farkas) y = 0.0;
        });
        run.impl.set_lp_file_name(env.file("model.lp", c.text));
        EXPECT_EQ(run.impl.app_main(), c.status);
        EXPECT_EQ(calls, c.proofs);
        EXPECT_TRUE(env.logged_part(c.logged)) << c.logged;
        EXPECT_EQ(run.impl.get_lp_model()->get_solution_info().certified, c.status != c_unknown);
    }
}

// z's cost beside x's differs from it by 5e-8, z in [0, inf): the library's
// own duals of the optimum z = x = 1000 leave z a reduced cost of the wrong
// sign and prove no bound (the point 0 is 5e-5 above the optimum, beyond
// the tolerance); the LP solved on from its final basis at the tighter
// tolerance gives duals that do, without a solve from the start.
TEST(scip_certificate, an_optimum_without_a_dual_bound_is_solved_on_warm) {
    SCIP_LIBRARY_OR_SKIP();
    on_both_readers("Minimize\n obj: x - 1.00000005 z\nSubject To\n r1: z - x <= 0\n r2: x + s <= 1000\nEnd\n",
                    [](scip_env& env, certified_run& run) {
                        EXPECT_EQ(run.impl.app_main(), c_optimum);
                        const zb::lp::lp_model& model = *run.impl.get_lp_model();
                        EXPECT_TRUE(model.get_solution_info().certified);
                        EXPECT_TRUE(env.logged_part("fails its certificate: column <z>"));
                        EXPECT_TRUE(env.logged_part("the LP is solved on from the library's final basis"));
                        EXPECT_FALSE(env.logged_part("the LP is solved again"));
                        EXPECT_NEAR(model.get_solution().get_objective_value(), -5e-5, 1e-10);
                        EXPECT_NEAR(model.get_solution_x(1), 1000.0, 1e-7);
                    });
}

// With the run's time limit spent (the library's limit set below what a
// solve takes), an optimum whose proof fails is not solved again: the run
// ends at its time limit with the optimum's point, unproven; another claim
// keeps no point.
TEST(scip_certificate, a_proof_that_fails_with_no_time_left_ends_at_the_time_limit) {
    SCIP_LIBRARY_OR_SKIP();
    const struct {
        const char* name;
        const char* text;
        bool point;
    } cases[] = {
        {"optimum", "Maximize\n obj: 3 x + 2 y\nSubject To\n c1: x + y <= 4\n c2: x + 3 y <= 6\nEnd\n", true},
        {"unbounded", scipa::testing::c_unbounded_lp, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scip_env env;
        certified_run run(env);
        ASSERT_TRUE(run.ready);
        int calls = 0;
        run.impl.set_proof_filter([&](zb::result_status, zb::lp::answer_certificate& proof) {
            ++calls;
            proof = zb::lp::answer_certificate();
            run.impl.get_wrapper()->set_real_param("limits/time", 1e-6);
        });
        run.impl.set_lp_file_name(env.file("model.lp", c.text));
        EXPECT_EQ(run.impl.app_main(), c_timeout);
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(env.logged_part("the time limit leaves no time to solve again: the run ends at its time limit."));
        const zb::lp::lp_model& model = *run.impl.get_lp_model();
        EXPECT_EQ(model.is_solution_valid(), c.point);
        if (c.point) {
            EXPECT_NEAR(model.get_solution().get_objective_value(), 12.0, 1e-9);
        }
        EXPECT_FALSE(model.get_solution_info().certified);
    }
}

}  // namespace

// The one verdict on a road's answer: how the point is read, which statuses
// claim it, and what a failure does.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/answer_verdict.h"
#include "model/tests/lp_model_fixtures.h"

namespace {

using zb::result_status;
using zb::lp::answer_claim;
using zb::lp::answer_reading;
using zb::lp::answer_verdict;
using zb::lp::ineq_type;
using zb::lp::lp_model;
using zb::lp::lp_storage;
using zb::lp::point_fault;
using zb::testing::inf;

// x + y <= 4 with x in [0, 10] (integer when `integral`) and y in [0, 10].
std::shared_ptr<lp_storage> verdict_storage(bool integral) {
    auto st = std::make_shared<lp_storage>();
    st->set_model_name("m");
    st->add_var("x");
    st->add_var("y");
    st->set_var_bound_info(0, 0.0, 10.0);
    st->set_var_bound_info(1, 0.0, 10.0);
    if (integral) st->set_var_as_integer(0);
    st->add_row_info(ineq_type::less_equal, "r");
    st->set_row_borders(0, -inf, 4.0);
    st->add_cell(0, 0, 1.0);
    st->add_cell(0, 1, 1.0);
    st->add_objective_item(0, 1.0);
    return st;
}

lp_model::vec_type verdict_point(const std::vector<double>& values) {
    lp_model::vec_type x(values.size(), 0.0);
    for (std::size_t j = 0; j < values.size(); ++j) x.set(j, values[j]);
    return x;
}

// The claim's two tolerances differ so that the reading shows in the one used.
answer_claim verdict_claim(bool relaxation) {
    answer_claim c;
    c.mip_tolerance = 1e-6;
    c.lp_tolerance = 0.1;
    c.relaxation = relaxation;
    return c;
}

TEST(answer_verdict, reads_the_point_claims_it_by_status_and_acts_on_a_failure) {
    struct verdict_case {
        const char* name;
        bool integral;
        bool relaxation;
        result_status status;
        std::vector<double> x;
        answer_reading reading;
        bool checked;
        result_status expected;
        bool keep_point;
        point_fault fault;
        const char* line;  // a part of the verdict's line (null: no line)
    };
    const verdict_case cases[] = {
        {"MIP optimum that holds",
         true,
         false,
         result_status::optimum,
         {2, 1},
         answer_reading::mip,
         true,
         result_status::optimum,
         true,
         point_fault::none,
         nullptr},
        {"MIP optimum off an integer",
         true,
         false,
         result_status::optimum,
         {2.5, 1},
         answer_reading::mip,
         true,
         result_status::error,
         true,
         point_fault::integrality,
         "The MIP answer of model <m> fails the point check: column <x> (0) = 2.5 is not integral"},
        {"MIP feasible point above its row",
         true,
         false,
         result_status::feasible,
         {3, 2},
         answer_reading::mip,
         true,
         result_status::error,
         true,
         point_fault::right_border,
         "result status SAT (10) becomes ERROR (101)."},
        {"MIP point of a search stopped early",
         true,
         false,
         result_status::timeout,
         {2.5, 1},
         answer_reading::mip,
         true,
         result_status::timeout,
         false,
         point_fault::integrality,
         "The MIP point of model <m> (result status TIMEOUT) fails the point check"},
        {"MIP point with an unknown status",
         true,
         false,
         result_status::unknown,
         {3, 2},
         answer_reading::mip,
         true,
         result_status::unknown,
         false,
         point_fault::right_border,
         "it is not kept."},
        {"relaxation of a MIP: integrality not asked",
         true,
         true,
         result_status::optimum,
         {2.5, 1},
         answer_reading::relaxation,
         true,
         result_status::optimum,
         true,
         point_fault::none,
         nullptr},
        {"relaxation of a MIP above its row",
         true,
         true,
         result_status::optimum,
         {3, 2},
         answer_reading::relaxation,
         true,
         result_status::error,
         true,
         point_fault::right_border,
         "The answer of the LP relaxation of model <m> fails the point check"},
        // The LP tolerance 0.1 times the row's size 4: 4.3 is within it, 4.5 beyond.
        {"LP optimum within the LP tolerance",
         false,
         false,
         result_status::optimum,
         {3, 1.3},
         answer_reading::lp,
         true,
         result_status::optimum,
         true,
         point_fault::none,
         nullptr},
        {"LP optimum beyond the LP tolerance",
         false,
         false,
         result_status::optimum,
         {3, 1.5},
         answer_reading::lp,
         true,
         result_status::error,
         true,
         point_fault::right_border,
         "The LP answer of model <m>"},
        {"infeasible: no claim on a point",
         true,
         false,
         result_status::infeasible,
         {3, 2},
         answer_reading::mip,
         false,
         result_status::infeasible,
         true,
         point_fault::none,
         nullptr},
        {"unbounded: no claim on a point",
         false,
         false,
         result_status::unbounded,
         {30, 2},
         answer_reading::lp,
         false,
         result_status::unbounded,
         true,
         point_fault::none,
         nullptr},
        {"error stays an error",
         true,
         false,
         result_status::error,
         {2.5, 1},
         answer_reading::mip,
         false,
         result_status::error,
         true,
         point_fault::none,
         nullptr},
    };
    for (const verdict_case& c : cases) {
        SCOPED_TRACE(c.name);
        lp_model m;
        ASSERT_TRUE(m.init_from_storage(verdict_storage(c.integral), false));
        const answer_verdict v = zb::lp::judge_answer(m, c.status, verdict_point(c.x), verdict_claim(c.relaxation));
        EXPECT_EQ(v.reading, c.reading);
        EXPECT_EQ(v.tolerance, c.reading == answer_reading::mip ? 1e-6 : 0.1);
        EXPECT_EQ(v.checked, c.checked);
        EXPECT_EQ(v.status, c.expected);
        EXPECT_EQ(v.keep_point, c.keep_point);
        EXPECT_EQ(v.check.fault, c.fault);
        if (c.line == nullptr) {
            EXPECT_TRUE(v.text.empty()) << v.text;
        } else {
            EXPECT_NE(v.text.find(c.line), std::string::npos) << v.text;
        }
    }
}

// settle_answer judges the solution the model holds: one line for what it
// changed, the failed unclaimed point reset, the outcome stored.
TEST(answer_verdict, settling_logs_one_line_and_drops_an_unclaimed_point) {
    struct settle_case {
        const char* name;
        result_status status;
        std::vector<double> x;
        result_status expected;
        bool point_kept;
        zb::logs::level_type level;
    };
    const settle_case cases[] = {
        {"optimum that holds",
         result_status::optimum,
         {2, 1},
         result_status::optimum,
         true,
         zb::logs::level_type::unknown},
        {"optimum that fails",
         result_status::optimum,
         {2.5, 1},
         result_status::error,
         true,
         zb::logs::level_type::error},
        {"stopped point that fails",
         result_status::timeout,
         {2.5, 1},
         result_status::timeout,
         false,
         zb::logs::level_type::warning},
    };
    for (const settle_case& c : cases) {
        SCOPED_TRACE(c.name);
        zb::testing::report_root root;
        lp_model m;
        ASSERT_TRUE(m.init_from_storage(verdict_storage(true), false));
        ASSERT_TRUE(m.fill_solution(verdict_point(c.x)));
        answer_claim linh = verdict_claim(false);
        linh.module = zb::logs::module_type::linh;
        EXPECT_EQ(zb::lp::settle_answer(m, c.status, linh), c.expected);
        EXPECT_EQ(m.get_solution_info().result_status, c.expected);
        EXPECT_EQ(m.is_solution_valid(), c.point_kept);
        const std::vector<std::string> lines = root.log().lines_with("fails the point check");
        if (c.level == zb::logs::level_type::unknown) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(root.log().level_of(lines.front()), c.level);
        for (const auto& entry : root.log().entries())
            if (entry.text.find("fails the point check") != std::string::npos) {
                EXPECT_EQ(entry.module, zb::logs::module_type::linh);
            }
    }
    // A model without a solution has nothing to judge: the status stands.
    lp_model empty;
    ASSERT_TRUE(empty.init_from_storage(verdict_storage(true), false));
    EXPECT_EQ(zb::lp::settle_answer(empty, result_status::optimum, verdict_claim(false)), result_status::optimum);
}

}  // namespace

namespace {

// Two planted answers that the old row test (tolerance times the largest of
// 1, |side| and the largest term) passed and the row rule fails:
// - "big-M": s0 - s2 + 1e8 y <= 99999985 with y integer, at y = 1,
//   s0 = 16.2, s2 = 3.3 (27.9 off; the old allowance was 100);
// - "fixed": 1e9 w + x <= 1e9 with w fixed at 1, at x = 500 (the old
//   allowance was 1000).
std::shared_ptr<lp_storage> planted_storage(bool fixed) {
    auto st = std::make_shared<lp_storage>();
    st->set_model_name(fixed ? "fixed" : "big-M");
    st->add_row_info(ineq_type::less_equal, "a");
    if (fixed) {
        st->add_var("w");
        st->add_var("x");
        st->set_var_bound_info(0, 1.0, 1.0);
        st->set_var_bound_info(1, 0.0, 1000.0);
        st->set_row_borders(0, -inf, 1e9);
        st->add_cell(0, 0, 1e9);
        st->add_cell(0, 1, 1.0);
    } else {
        st->add_var("s0");
        st->add_var("s2");
        st->add_var("y");
        st->set_var_bound_info(0, 16.2, inf);
        st->set_var_bound_info(1, 3.3, inf);
        st->set_var_bound_info(2, 0.0, 1.0);
        st->set_var_as_integer(2);
        st->set_row_borders(0, -inf, 99999985);
        st->add_cell(0, 0, 1.0);
        st->add_cell(0, 1, -1.0);
        st->add_cell(0, 2, 1e8);
    }
    st->add_objective_item(0, 1.0);
    return st;
}

TEST(answer_verdict, a_point_the_row_rule_breaks_is_an_error_on_every_road) {
    // The claims of the roads that call the verdict, at their defaults.
    struct road_claim {
        const char* road;
        answer_claim claim;
    };
    const road_claim roads[] = {
        {"LINH, PLPS, the parallel MIP", {1e-6, 1e-4, false, zb::logs::module_type::linh}},
        {"SCIP", {1e-6, 1e-6, false, zb::logs::module_type::scip}},
        {"KOVA (the relaxation)", {1e-6, 1e-6, true, zb::logs::module_type::kova}},
    };
    const struct {
        bool fixed;
        std::vector<double> wrong;
        std::vector<double> right;
    } points[] = {
        {false, {16.2, 3.3, 1}, {16.2, 31.2, 1}},
        {true, {1, 500}, {1, 0}},
    };
    for (const road_claim& r : roads) {
        SCOPED_TRACE(r.road);
        for (const auto& p : points) {
            SCOPED_TRACE(p.fixed ? "fixed" : "big-M");
            // A relaxation reads y as a continuous column: its term of 1e8
            // is the row's own scale there.
            if (r.claim.relaxation && !p.fixed) continue;
            lp_model m;
            ASSERT_TRUE(m.init_from_storage(planted_storage(p.fixed), false));
            const answer_verdict wrong =
                zb::lp::judge_answer(m, result_status::optimum, verdict_point(p.wrong), r.claim);
            EXPECT_EQ(wrong.status, result_status::error);
            EXPECT_EQ(wrong.check.fault, point_fault::right_border);
            EXPECT_NE(wrong.text.find("row <a>"), std::string::npos) << wrong.text;
            EXPECT_EQ(zb::lp::judge_answer(m, result_status::optimum, verdict_point(p.right), r.claim).status,
                      result_status::optimum);
        }
    }
}

}  // namespace

namespace {

// The verdict's one error line of a failed certificate, holding `part`
// (null: no such line).
void expect_certificate_line(zb::testing::report_root& root, const char* part) {
    const std::vector<std::string> lines = root.log().lines_with("fails its certificate");
    if (part == nullptr) {
        EXPECT_TRUE(lines.empty());
        return;
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines.front().find(part), std::string::npos) << lines.front();
    EXPECT_EQ(root.log().level_of(lines.front()), zb::logs::level_type::error);
}

// The LP x + y <= 4, x, y in [0, 10], min x: its claims held to the
// certificates the road hands with them. A claim whose certificate fails is
// UNKNOWN (its verified point kept); without a certificate only the point
// is judged.
TEST(answer_verdict, an_lp_claim_is_held_to_its_certificate) {
    struct certificate_case {
        const char* name;
        result_status status;
        std::vector<double> x;  // empty: no solution
        zb::lp::answer_certificate proof;
        bool with_proof;
        result_status expected;
        bool certified;
        const char* line;  // a part of the verdict's line (null: no line)
    };
    const certificate_case cases[] = {
        {"optimum at its dual bound",
         result_status::optimum,
         {0, 3},
         {{0.0}, {}, {}, {}},
         true,
         result_status::optimum,
         true,
         nullptr},
        {"optimum 1 above its dual bound",
         result_status::optimum,
         {1, 3},
         {{0.0}, {}, {}, {}},
         true,
         result_status::unknown,
         false,
         "lies 1 from the dual bound"},
        {"optimum without its duals",
         result_status::optimum,
         {0, 3},
         {},
         true,
         result_status::unknown,
         false,
         "no row duals for every row were given"},
        {"optimum of a road without certificates",
         result_status::optimum,
         {1, 3},
         {},
         false,
         result_status::optimum,
         false,
         nullptr},
        // A feasible model: no multipliers separate it.
        {"infeasible claim on a feasible model",
         result_status::infeasible,
         {},
         {{}, {}, {}, {1.0}},
         true,
         result_status::unknown,
         false,
         "short of the reach"},
        // The box bounds every ray.
        {"unbounded claim with a ray off the box",
         result_status::unbounded,
         {},
         {{}, {-1, 0}, {0, 0}, {}},
         true,
         result_status::unknown,
         false,
         "leaves the bounds' recession cone"},
        {"unbounded claim with a point off its row",
         result_status::unbounded,
         {},
         {{}, {-1, 0}, {5, 5}, {}},
         true,
         result_status::unknown,
         false,
         "the point the ray starts from fails the point check"},
    };
    for (const certificate_case& c : cases) {
        SCOPED_TRACE(c.name);
        zb::testing::report_root root;
        lp_model m;
        ASSERT_TRUE(m.init_from_storage(verdict_storage(false), false));
        if (!c.x.empty()) {
            ASSERT_TRUE(m.fill_solution(verdict_point(c.x)));
        }
        answer_claim claim = verdict_claim(false);
        claim.lp_tolerance = 1e-6;
        EXPECT_EQ(zb::lp::settle_answer(m, c.status, claim, c.with_proof ? &c.proof : nullptr), c.expected);
        EXPECT_EQ(m.get_solution_info().certified, c.certified);
        EXPECT_EQ(m.is_solution_valid(), !c.x.empty());
        expect_certificate_line(root, c.line);
    }
}

// A loose point check lets through a point off the model: its objective
// lies below every point's dual bound. Below it by more than the distance an
// optimum may keep from the bound, the OPTIMUM fails its certificate; within
// that distance it holds.
TEST(answer_verdict, an_optimum_below_its_dual_bound_fails_its_certificate) {
    struct below_case {
        const char* name;
        double x;  // of the point (x, 3); the bound of the duals 0 is 0
        result_status expected;
        const char* line;
    };
    const below_case cases[] = {
        {"0.05 below the bound, off the column's bound", -0.05, result_status::unknown, "beyond the dual bound"},
        {"within the optimality tolerance", -5e-7, result_status::optimum, nullptr},
    };
    for (const below_case& c : cases) {
        SCOPED_TRACE(c.name);
        zb::testing::report_root root;
        lp_model m;
        ASSERT_TRUE(m.init_from_storage(verdict_storage(false), false));
        ASSERT_TRUE(m.fill_solution(verdict_point({c.x, 3.0})));
        const zb::lp::answer_certificate proof{{0.0}, {}, {}, {}};
        EXPECT_EQ(zb::lp::settle_answer(m, result_status::optimum, verdict_claim(false), &proof), c.expected);
        EXPECT_EQ(m.get_solution_info().certified, c.expected == result_status::optimum);
        expect_certificate_line(root, c.line);
    }
}

// An INFEASIBLE without multipliers stands where the data prove it exactly
// (bounds that cross, a row whose borders cross, even with entries that
// could meet either border alone, a row without entries that leaves out 0)
// and nowhere else. So does a MIP's; where the data prove nothing, a MIP's
// INFEASIBLE rests on its search, uncertified.
TEST(answer_verdict, an_infeasible_claim_without_multipliers_needs_crossed_data) {
    struct crossed_case {
        const char* name;
        std::function<void(lp_storage&)> spoil;
        result_status expected;
    };
    const crossed_case cases[] = {
        {"a column's bounds cross", [](lp_storage& s) { s.set_var_bound_info(1, 3.0, 2.0); },
         result_status::infeasible},
        {"the row's borders cross", [](lp_storage& s) { s.set_row_borders(0, 5.0, 4.0); }, result_status::infeasible},
        {"borders a hair apart the wrong way", [](lp_storage& s) { s.set_row_borders(0, 4.0 + 1e-12, 4.0); },
         result_status::infeasible},
        {"borders that meet", [](lp_storage& s) { s.set_row_borders(0, 4.0, 4.0); }, result_status::unknown},
        // 0 >= 1e-3 on a row without entries, well inside the claim's
        // tolerance of 0.1: the data as read leave out 0, no tolerance.
        {"a row without entries a hair above 0",
         [](lp_storage& s) {
             s.add_row_info(ineq_type::greater_equal, "e");
             s.set_row_borders(1, 1e-3, inf);
         },
         result_status::infeasible},
        {"a row without entries that keeps 0",
         [](lp_storage& s) {
             s.add_row_info(ineq_type::less_equal, "e");
             s.set_row_borders(1, -1.0, 1.0);
         },
         result_status::unknown},
        {"nothing crosses", [](lp_storage&) {}, result_status::unknown},
    };
    const zb::lp::answer_certificate no_multipliers;
    for (const crossed_case& c : cases) {
        for (const bool integral : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (integral ? ", MIP" : ", LP"));
            zb::testing::report_root root;
            const std::shared_ptr<lp_storage> storage = verdict_storage(integral);
            c.spoil(*storage);
            lp_model m;
            ASSERT_TRUE(m.init_from_storage(storage, false));
            EXPECT_EQ(zb::lp::settle_answer(m, result_status::infeasible, verdict_claim(false), &no_multipliers),
                      integral ? result_status::infeasible : c.expected);
            EXPECT_EQ(m.get_solution_info().certified, c.expected == result_status::infeasible);
        }
    }
}

// A MIP answer's OPTIMUM needs a proof of its own: the LP certificate is not
// asked of it, and its relaxation's is.
TEST(answer_verdict, the_certificate_is_asked_of_lp_and_relaxation_answers_only) {
    const zb::lp::answer_certificate wrong{{0.0}, {}, {}, {}};
    for (const bool relaxation : {false, true}) {
        SCOPED_TRACE(relaxation);
        lp_model m;
        ASSERT_TRUE(m.init_from_storage(verdict_storage(true), false));
        const zb::lp::answer_verdict v =
            zb::lp::judge_answer(m, result_status::optimum, verdict_point({1, 3}), verdict_claim(relaxation), &wrong);
        EXPECT_EQ(v.status, relaxation ? result_status::unknown : result_status::optimum);
        EXPECT_EQ(v.certificate_failed, relaxation);
    }
}

// min -x s.t. x - y <= 0.5 with x >= 0 integer and y >= 0: unbounded along
// (1, 1) from the MIP's point (1, 0.5); (0.5, 0) is a point of its
// relaxation only.
std::shared_ptr<lp_storage> unbounded_mip_storage() {
    auto st = std::make_shared<lp_storage>();
    st->set_model_name("u");
    st->add_var("x");
    st->add_var("y");
    st->set_var_bound_info(0, 0.0, inf);
    st->set_var_bound_info(1, 0.0, inf);
    st->set_var_as_integer(0);
    st->add_row_info(ineq_type::less_equal, "r");
    st->set_row_borders(0, -inf, 0.5);
    st->add_cell(0, 0, 1.0);
    st->add_cell(0, 1, -1.0);
    st->add_objective_item(0, -1.0);
    return st;
}

// A MIP's UNBOUNDED rests on a point of the MIP, its integrality kept, and a
// ray of its relaxation; a relaxation's answer on a point of the LP.
TEST(answer_verdict, a_mips_unbounded_claim_is_held_to_a_point_of_the_mip_and_a_ray) {
    const struct {
        const char* name;
        std::vector<double> point;
        std::vector<double> ray;
        bool relaxation;
        result_status expected;
        const char* line;  // a part of the certificate's line (null: none)
    } cases[] = {
        {"a point of the MIP and a ray", {1, 0.5}, {1, 1}, false, result_status::unbounded, nullptr},
        {"a fractional point",
         {0.5, 0},
         {1, 1},
         false,
         result_status::unknown,
         "the point the ray starts from fails the point check"},
        {"no point", {}, {1, 1}, false, result_status::unknown, "no feasible point was given with the ray"},
        {"no ray", {1, 0.5}, {}, false, result_status::unknown, "no ray was given"},
        {"a direction that leaves the row", {1, 0.5}, {1, 0}, false, result_status::unknown, "fails its certificate"},
        {"the relaxation's answer at a fractional point", {0.5, 0}, {1, 1}, true, result_status::unbounded, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zb::testing::report_root root;
        lp_model m;
        ASSERT_TRUE(m.init_from_storage(unbounded_mip_storage(), false));
        zb::lp::answer_certificate proof;
        proof.point = c.point;
        proof.ray = c.ray;
        answer_claim claim = verdict_claim(c.relaxation);
        claim.lp_tolerance = 1e-6;
        EXPECT_EQ(zb::lp::settle_answer(m, result_status::unbounded, claim, &proof), c.expected);
        EXPECT_EQ(m.get_solution_info().certified, c.expected == result_status::unbounded);
        expect_certificate_line(root, c.line);
    }
}

// min x^2 + y^2 - 2x - 2y s.t. x + y >= 3, x, y in [-10, 10]: the optimum
// -1.5 at (1.5, 1.5), the row's multiplier 1. A QP's OPTIMUM is held to its Wolfe bound: by the
// row duals given, or by those fitted to the point where none are (or the
// given ones prove nothing).
std::shared_ptr<lp_storage> qp_storage() {
    auto st = std::make_shared<lp_storage>();
    st->set_model_name("q");
    st->add_var("x");
    st->add_var("y");
    st->set_var_bound_info(0, -10.0, 10.0);
    st->set_var_bound_info(1, -10.0, 10.0);
    st->add_row_info(ineq_type::greater_equal, "r");
    st->set_row_borders(0, 3.0, inf);
    st->add_cell(0, 0, 1.0);
    st->add_cell(0, 1, 1.0);
    st->add_objective_item(0, -2.0);
    st->add_objective_item(1, -2.0);
    st->init_objective_quad(2);
    st->set_objective_quad_item(0, 0, 1.0);
    st->set_objective_quad_item(1, 1, 1.0);
    return st;
}

TEST(answer_verdict, a_qp_optimum_is_held_to_its_dual_bound) {
    struct qp_case {
        const char* name;
        std::vector<double> x;
        std::vector<double> duals;
        result_status expected;
        const char* line;  // a part of the verdict's line (null: no line)
    };
    const qp_case cases[] = {
        {"at the optimum with its multiplier", {1.5, 1.5}, {1.0}, result_status::optimum, nullptr},
        {"at the optimum, no multipliers given", {1.5, 1.5}, {}, result_status::optimum, nullptr},
        {"at the optimum, a multiplier of the wrong sign", {1.5, 1.5}, {-1.0}, result_status::optimum, nullptr},
        {"1.5 above the optimum", {2, 2}, {2.0}, result_status::unknown, "from the dual bound"},
        {"multipliers for no row", {1.5, 1.5}, {1.0, 1.0}, result_status::unknown, "no row duals for every row"},
    };
    for (const qp_case& c : cases) {
        SCOPED_TRACE(c.name);
        zb::testing::report_root root;
        lp_model m;
        ASSERT_TRUE(m.init_from_storage(qp_storage(), false));
        ASSERT_TRUE(m.fill_solution(verdict_point(c.x)));
        const zb::lp::answer_certificate proof{c.duals, {}, {}, {}};
        answer_claim claim = verdict_claim(false);
        claim.lp_tolerance = 1e-6;
        EXPECT_EQ(zb::lp::settle_answer(m, result_status::optimum, claim, &proof), c.expected);
        EXPECT_EQ(m.get_solution_info().certified, c.expected == result_status::optimum);
        expect_certificate_line(root, c.line);
    }
}

}  // namespace

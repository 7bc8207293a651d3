// linh_solver's life cycle, return step, option and information access, the
// checks on the road of a solve (bounds, infinite costs, optimality, KKT)
// and the model dispatch.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/util/HgTaskExecutor.h"
#include "solvers/linh/util/tests/log_fixture.h"
#include "solvers/testing/linh_lp.h"

namespace linh {

// The records of a solver, for the tests that set them up directly.
struct linh_solver_test_access {
    // Each accessor returns a reference into the live solver. A write through it goes past
    // passModel and the option setters, so nothing is checked, mapped or invalidated on the way;
    // several tests depend on this.
    static HgSolution& solution(linh_solver& solver) { return solver.solution_; }
    static HgBasis& basis(linh_solver& solver) { return solver.basis_; }
    static HgInfo& info(linh_solver& solver) { return solver.info_; }
    static HgLp& lp(linh_solver& solver) { return solver.model_.lp_; }
    static HgModelStatus& model_status(linh_solver& solver) { return solver.model_status_; }
    static HgHessian& hessian(linh_solver& solver) { return solver.model_.hessian_; }
};

namespace {

using access = linh_solver_test_access;
using testing::denseLp;
using testing::kInf;

// max x + y s.t. x + 2y <= 4, 3x + y <= 6, x, y >= 0: optimum 2.8 at (1.6, 1.2).
HgLp twoByTwo() {
    // The matrix is given row by row, so {1, 2} stands for x + 2y. Both rows bind at the optimum:
    // 1.6 + 2.4 = 4 and 4.8 + 1.2 = 6.
    HgLp lp = denseLp({1, 1}, {0, 0}, {kInf, kInf}, {-kInf, -kInf}, {4, 6}, {{1, 2}, {3, 1}});
    lp.sense_ = ObjSense::kMaximize;
    lp.col_names_ = {"x", "y"};
    lp.row_names_ = {"r1", "r2"};
    return lp;
}

// A solver whose messages go to the capturing log.
struct quiet_solver {
    // Declared before the solver, so it is built first and destroyed last. The log is therefore
    // still there while the solver is being destroyed.
    testing::linh_log_root root;
    linh_solver solver;
};

TEST(linh_solver_life_cycle, a_new_instance_has_nothing_valid) {
    linh_solver solver;
    EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kNotset);
    EXPECT_EQ(solver.getPresolveStatus(), HgPresolveStatus::kNotPresolved);
    EXPECT_FALSE(solver.getBasis().valid);
    // A basis starts both invalid and alien, so no solve can take an untouched one for a basis of
    // its own.
    EXPECT_TRUE(solver.getBasis().alien);
    EXPECT_EQ(solver.solver_name, "LINH");
    EXPECT_EQ(solver.getLp().num_col_, 0);
    EXPECT_TRUE(solver.getModel().hessian_.empty());
    EXPECT_EQ(solver.getRunTime(), 0.0);
}

TEST(linh_solver_life_cycle, solving_then_clearing_drops_model_results_and_options_but_not_the_header) {
    quiet_solver s;
    linh_solver& solver = s.solver;
    ASSERT_EQ(solver.setOptionValue("simplex_strategy", 4), HgStatus::kOk);
    ASSERT_EQ(solver.passModel(twoByTwo()), HgStatus::kOk);
    EXPECT_EQ(s.root.log().count("         action : Linear solver <LINH> has started"), 1u);
    ASSERT_EQ(solver.run(), HgStatus::kOk);
    ASSERT_EQ(solver.getModelStatus(), HgModelStatus::kOptimal);
    EXPECT_NEAR(solver.getInfo().objective_function_value, 2.8, 1e-9);
    EXPECT_TRUE(solver.getBasis().valid);

    // The options go back to their defaults too, not just the model and the results:
    // simplex_strategy was set to 4 above and is compared with a fresh HgOptions below.
    ASSERT_EQ(solver.clear(), HgStatus::kOk);
    EXPECT_EQ(solver.getLp().num_col_, 0);
    EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kNotset);
    EXPECT_FALSE(solver.getInfo().valid);
    EXPECT_FALSE(solver.getSolution().value_valid);
    EXPECT_FALSE(solver.getBasis().valid);
    EXPECT_EQ(solver.getOptions().simplex_strategy, HgOptions().simplex_strategy);
    ASSERT_EQ(solver.passModel(twoByTwo()), HgStatus::kOk);
    // The log keeps the lines from before clear(), so a count of 1 here means that the second
    // passModel wrote no further header.
    EXPECT_EQ(s.root.log().count("         action : Linear solver <LINH> has started"), 1u)
        << "the header line comes once per instance";
}

TEST(linh_solver_life_cycle, clearing_dual_data_keeps_solution_and_basis) {
    quiet_solver s;
    linh_solver& solver = s.solver;
    ASSERT_EQ(solver.passModel(twoByTwo()), HgStatus::kOk);
    ASSERT_EQ(solver.run(), HgStatus::kOk);
    // Model status and information are dropped while the point and the basis stay usable. The call
    // after it does the reverse: it clears the point and the basis but leaves a valid information
    // record.
    ASSERT_EQ(solver.clearSolverDualData(), HgStatus::kOk);
    EXPECT_EQ(solver.getModelStatus(), HgModelStatus::kNotset);
    EXPECT_FALSE(solver.getInfo().valid);
    EXPECT_TRUE(solver.getSolution().value_valid);
    EXPECT_TRUE(solver.getBasis().valid);

    solver.setHgModelStatusAndClearSolutionAndBasis(HgModelStatus::kInfeasible);
    EXPECT_TRUE(solver.getInfo().valid);
    EXPECT_FALSE(solver.getSolution().value_valid);
    EXPECT_FALSE(solver.getBasis().valid);
    // A valid record can still hold unknown figures: a count of -1 and a maximum of infinity mean
    // that no point was measured, which differs from 0 infeasibilities.
    EXPECT_EQ(solver.getInfo().num_primal_infeasibilities, -1);
    EXPECT_EQ(solver.getInfo().max_primal_infeasibility, kInf);
}

// Vector lengths before the call to forceHgSolutionBasisSize, and whether values and basis are
// expected to remain valid after it.
struct size_case {
    const char* name;
    size_t col_values;
    size_t row_values;
    size_t col_statuses;
    size_t row_statuses;
    bool values_valid;
    bool basis_valid;
};

// Surplus column values are cut off and the values stay valid, but a missing row value makes them
// invalid. For the basis both a missing and a surplus status cost the validity. In each case the
// vectors end at the model's size, so later code can index them.
TEST(linh_solver_return_step, solution_and_basis_are_sized_to_the_model) {
    // The model has 2 columns and 2 rows; the records start valid.
    const size_case cases[] = {
        {"long column values, complete rows", 5, 2, 2, 2, true, true},
        {"short row values", 2, 1, 2, 2, false, true},
        {"short row statuses", 2, 2, 2, 1, true, false},
        {"long column statuses", 2, 2, 3, 2, true, false},
    };
    for (const auto& c : cases) {
        linh_solver solver;
        ASSERT_EQ(solver.passModel(twoByTwo()), HgStatus::kOk);
        HgSolution& solution = access::solution(solver);
        solution.value_valid = true;
        solution.col_value.assign(c.col_values, 1.0);
        solution.row_value.assign(c.row_values, 1.0);
        HgBasis& basis = access::basis(solver);
        basis.valid = true;
        // useful is set along with valid because the call has to drop both together. A basis
        // marked useful but not valid could still be picked up.
        basis.useful = true;
        basis.col_status.assign(c.col_statuses, HgBasisStatus::kLower);
        basis.row_status.assign(c.row_statuses, HgBasisStatus::kUpper);
        solver.forceHgSolutionBasisSize();
        EXPECT_EQ(solution.value_valid, c.values_valid) << c.name;
        EXPECT_EQ(basis.valid, c.basis_valid) << c.name;
        EXPECT_EQ(basis.useful, c.basis_valid) << c.name;
        EXPECT_EQ(solution.col_value.size(), 2u) << c.name;
        EXPECT_EQ(solution.row_value.size(), 2u) << c.name;
        EXPECT_EQ(basis.col_status.size(), 2u) << c.name;
        ASSERT_EQ(basis.row_status.size(), 2u) << c.name;
        // Only this case adds a status. The first row keeps its old one, and the new second slot
        // is filled with kBasic.
        if (c.row_statuses == 1) {
            EXPECT_EQ(basis.row_status[1], HgBasisStatus::kBasic) << c.name;
        }
    }
}

// All 2 columns and 2 rows are marked basic, which makes 4 basic variables for 2 rows. A
// consistent basis has as many basic variables as rows.
TEST(linh_solver_return_step, an_inconsistent_basis_turns_the_status_into_an_error_when_debugging) {
    quiet_solver s;
    linh_solver& solver = s.solver;
    ASSERT_EQ(solver.passModel(twoByTwo()), HgStatus::kOk);
    HgBasis& basis = access::basis(solver);
    basis.valid = true;
    basis.col_status.assign(2, HgBasisStatus::kBasic);
    basis.row_status.assign(2, HgBasisStatus::kBasic);
    EXPECT_EQ(solver.returnFromHg(HgStatus::kWarning), HgStatus::kWarning) << "checked only when debugging";
    // The consistency check runs only from this debug level on. Without it the incoming status
    // passes through returnFromHg unchanged, as the warning above does.
    ASSERT_EQ(solver.setOptionValue("debug_level", 1), HgStatus::kOk);
    EXPECT_EQ(solver.returnFromHg(HgStatus::kOk), HgStatus::kError);
    EXPECT_TRUE(s.root.log().contains("returnFromHg: Supposed to be a LINH basis, but not consistent"));
}

TEST(linh_solver_options, options_are_read_and_refused_by_name) {
    quiet_solver s;
    linh_solver& solver = s.solver;
    std::string name;
    EXPECT_EQ(solver.getOptionName(-1, &name), HgStatus::kError);
    // Valid indexes run from 0 to the number of records minus 1, so the count itself is the first
    // index past the end.
    const int num_options = static_cast<int>(solver.getOptions().records.size());
    EXPECT_EQ(solver.getOptionName(num_options, &name), HgStatus::kError);
    ASSERT_EQ(solver.getOptionName(0, &name), HgStatus::kOk);
    EXPECT_FALSE(name.empty());

    ASSERT_EQ(solver.setOptionValue("threads", 3), HgStatus::kOk);
    int current = 0;
    int max = 0;
    int default_value = -1;
    // A null pointer for the minimum is accepted: a caller may leave out the values it does not
    // need.
    ASSERT_EQ(solver.getIntOptionValues("threads", &current, nullptr, &max, &default_value), HgStatus::kOk);
    EXPECT_EQ(current, 3);
    EXPECT_EQ(default_value, 0);
    EXPECT_EQ(solver.setOptionValue("threads", -5), HgStatus::kError);
    EXPECT_EQ(solver.setOptionValue("no_such_option", 1), HgStatus::kError);
    // The literal's type selects the overload, so 2.5 arrives as a double and is refused for an
    // int option instead of being cut to 2.
    EXPECT_EQ(solver.setOptionValue("threads", 2.5), HgStatus::kError) << "a double for an int option";
    EXPECT_EQ(solver.setOptionValue("solver", "no_such_solver"), HgStatus::kError);
    EXPECT_EQ(solver.getOptions().threads, 3) << "refusals leave the value";
    bool flag = false;
    EXPECT_EQ(solver.getBoolOptionValues("threads", &flag), HgStatus::kError) << "wrong type";
    HgOptionType type = HgOptionType::kBool;
    ASSERT_EQ(solver.getOptionType("presolve", &type), HgStatus::kOk);
    EXPECT_EQ(type, HgOptionType::kString);
    ASSERT_EQ(solver.setOptionValue("presolve", "false"), HgStatus::kOk);
    std::string text;
    ASSERT_EQ(solver.getStringOptionValues("presolve", &text), HgStatus::kOk);
    EXPECT_EQ(text, "false");

    // passOptions replaces the whole set, not just the fields that were changed. The default of 0
    // threads in this object therefore overwrites the 3 set earlier.
    HgOptions other;
    other.time_limit = 12.0;
    ASSERT_EQ(solver.passOptions(other), HgStatus::kOk);
    double time_limit = 0;
    ASSERT_EQ(solver.getDoubleOptionValues("time_limit", &time_limit), HgStatus::kOk);
    EXPECT_EQ(time_limit, 12.0);
    EXPECT_EQ(solver.getOptions().threads, 0) << "every value is passed";
}

// Two kinds of refusal are told apart: a known item without a valid record gives a warning, while
// a wrong type or an unknown name gives an error.
TEST(linh_solver_options, information_is_a_warning_until_a_solve_and_typed) {
    quiet_solver s;
    linh_solver& solver = s.solver;
    double objective = 0;
    EXPECT_EQ(solver.getInfoValue("objective_function_value", objective), HgStatus::kWarning);
    ASSERT_EQ(solver.passModel(twoByTwo()), HgStatus::kOk);
    ASSERT_EQ(solver.run(), HgStatus::kOk);
    ASSERT_EQ(solver.getInfoValue("objective_function_value", objective), HgStatus::kOk);
    EXPECT_NEAR(objective, 2.8, 1e-9);
    int count = 0;
    EXPECT_EQ(solver.getInfoValue("mip_node_count", count), HgStatus::kError) << "an int64 item read as int";
    // The type of the variable selects the overload. There is no narrowing from int64 to int, so
    // the caller has to pass a long long as below.
    long long nodes = -1;
    EXPECT_EQ(solver.getInfoValue("mip_node_count", nodes), HgStatus::kOk);
    EXPECT_EQ(solver.getInfoValue("no_such_info", objective), HgStatus::kError);
    HgInfoType type = HgInfoType::kInt;
    ASSERT_EQ(solver.getInfoType("objective_function_value", type), HgStatus::kOk);
    EXPECT_EQ(type, HgInfoType::kDouble);
}

// The option records and the log options hold pointers to fields of their own HgOptions. A plain
// memberwise copy would leave them aimed at the source, so assignment and copy construction both
// have to set them again.
TEST(linh_solver_options, a_copied_option_set_uses_its_own_fields) {
    HgOptions copy;
    {
        // Kept on the heap so that it can be destroyed while both copies live on. A pointer still
        // aimed at the source would then dangle, and the checks would not depend on the source's
        // values.
        auto source = std::make_unique<HgOptions>();
        source->output_flag = false;
        source->threads = 5;
        copy = *source;
        HgOptions constructed(*source);
        source.reset();
        EXPECT_EQ(constructed.log_options.output_flag, &constructed.output_flag);
        EXPECT_EQ(constructed.threads, 5);
    }
    // The source is gone: every record and log pointer must aim at the copy.
    EXPECT_EQ(copy.log_options.output_flag, &copy.output_flag);
    EXPECT_EQ(copy.log_options.log_dev_level, &copy.log_dev_level);
    EXPECT_FALSE(*copy.log_options.output_flag);
    // Setting by name writes through the record's pointer. The new value in copy.threads shows
    // that the record belongs to the copy.
    ASSERT_EQ(setLocalOptionValue(copy.log_options, "threads", copy.records, 7), OptionStatus::kOk);
    EXPECT_EQ(copy.threads, 7);
    ASSERT_EQ(setLocalOptionValue(copy.log_options, "output_flag", copy.records, true), OptionStatus::kOk);
    // The log reads the flag through its pointer, so a change made by name reaches the logging
    // without a further step.
    EXPECT_TRUE(*copy.log_options.output_flag);
}

TEST(linh_solver_options, report_files_take_their_form_from_the_extension) {
    quiet_solver s;
    linh_solver& solver = s.solver;
    const std::string dir = ::testing::TempDir();
    // The match is exact in case, so "report.MPS" is written as full text. A name that is nothing
    // but an extension, such as ".lp", and a name without a dot also fall back to full text.
    const struct {
        std::string name;
        HgFileType type;
    } cases[] = {{"report.mps", HgFileType::kMps},     {"report.lp", HgFileType::kLp},
                 {"report.md", HgFileType::kMarkdown}, {"report.MPS", HgFileType::kFullText},
                 {".lp", HgFileType::kFullText},       {"report", HgFileType::kFullText}};
    for (const auto& c : cases) {
        FILE* file = nullptr;
        HgFileType type = HgFileType::kNone;
        ASSERT_EQ(solver.openWriteFile(dir + "/" + c.name, "test", file, type), HgStatus::kOk) << c.name;
        // openWriteFile leaves the open file to its caller, who has to close it.
        std::fclose(file);
        EXPECT_EQ(type, c.type) << c.name;
    }
    FILE* file = nullptr;
    HgFileType type = HgFileType::kNone;
    EXPECT_EQ(solver.openWriteFile(dir + "/no/such/dir/x.lp", "writeBasis", file, type), HgStatus::kError);
    EXPECT_TRUE(s.root.log().contains_part("Cannot open writable file"));
    EXPECT_EQ(solver.writeInfo(dir + "/info.txt"), HgStatus::kWarning) << "no valid info yet";
}

// The primal count has to be exactly 0, so an unknown count of -1 is refused as well. An unknown
// dual count is let through when the primal one is 0.
TEST(linh_solver_checks, claimed_optimality_with_infeasibilities_is_refused) {
    const struct {
        const char* name;
        int primal;
        int dual;
        HgStatus status;
        const char* text;
    } cases[] = {
        {"clean", 0, 0, HgStatus::kOk, nullptr},
        {"unknown dual count", 0, -1, HgStatus::kOk, nullptr},
        {"unknown primal count", -1, 0, HgStatus::kError,
         "QP solver claims optimality, but with primal {num = -1; max = 0; sum = 0} infeasibilities"},
        {"both", 2, 3, HgStatus::kError,
         "QP solver claims optimality, but with primal {num = 2; max = 0; sum = 0}and dual {num = 3; max = 0; sum = "
         "0} infeasibilities"},
    };
    for (const auto& c : cases) {
        quiet_solver s;
        // No model is passed: the check works on the information record and the model status
        // alone, so both can be set up directly.
        HgInfo& info = access::info(s.solver);
        info.num_primal_infeasibilities = c.primal;
        info.max_primal_infeasibility = 0;
        info.sum_primal_infeasibilities = 0;
        info.num_dual_infeasibilities = c.dual;
        info.max_dual_infeasibility = 0;
        info.sum_dual_infeasibilities = 0;
        access::model_status(s.solver) = HgModelStatus::kOptimal;
        EXPECT_EQ(s.solver.checkOptimality("QP"), c.status) << c.name;
        // A null text marks a case in which the claim is accepted. The model status must then stay
        // as it was.
        if (c.text == nullptr) {
            EXPECT_EQ(s.solver.getModelStatus(), HgModelStatus::kOptimal) << c.name;
            continue;
        }
        EXPECT_EQ(s.solver.getModelStatus(), HgModelStatus::kSolveError) << c.name;
        EXPECT_TRUE(s.root.log().contains(c.text)) << c.name;
        EXPECT_TRUE(s.root.log().contains("Setting model status to Solve_error")) << c.name;
    }
    linh_solver solver;
    EXPECT_EQ(solver.invertRequirementError("getBasisInverseRow"), HgStatus::kError);
    // With no entries there is nothing to store, so even the format number 7 is accepted. With 3
    // entries the format number matters and 3 is refused.
    EXPECT_TRUE(solver.aFormatOk(0, 7));
    EXPECT_FALSE(solver.aFormatOk(3, 3));
    EXPECT_FALSE(solver.qFormatOk(3, 2));
}

TEST(linh_solver_checks, crossing_bounds_are_repaired_when_small_and_infeasible_when_not) {
    struct bound_case {
        const char* name;
        double lower;
        double upper;
        HgVarType type;
        bool ok;
        double new_lower;
        double new_upper;
        const char* text;
    };
    // A gap of 1e-9 is small enough to repair. If the lower bound is integral, both bounds take
    // it: [1, 1 - 1e-9] becomes [1, 1]. With 2.5 and 2.5 - 1e-9 neither is integral, so both move
    // to the midpoint. For integers the bounds are tested after rounding inwards: [0.2, 0.8] gives
    // [1, 0], which is infeasible, and [0.9999999, 1.5] gives [1, 1], which is fine. The unrounded
    // bounds stay in the model.
    const bound_case cases[] = {
        {"integral lower", 1, 1 - 1e-9, HgVarType::kContinuous, true, 1, 1, "Model has 1 small inconsistent bound(s)"},
        {"integral upper", 2.5, 2 + 0.5 - 1e-9, HgVarType::kContinuous, true, 2.5 - 1e-9 / 2, 2.5 - 1e-9 / 2,
         "so set both bounds to"},
        {"significant", 2, 1, HgVarType::kContinuous, false, 2, 1,
         "Column 0 bounds [2, 1] have excessive infeasibility = -1"},
        {"integer rounding", 0.2, 0.8, HgVarType::kInteger, false, 0.2, 0.8, "due to inward integer rounding"},
        {"rounded consistent pair is not stored", 0.9999999, 1.5, HgVarType::kInteger, true, 0.9999999, 1.5, nullptr},
        {"semi-continuous skipped", 3, 1, HgVarType::kSemiContinuous, true, 3, 1, nullptr},
    };
    for (const auto& c : cases) {
        quiet_solver s;
        HgLp lp = denseLp({1}, {c.lower}, {c.upper}, {}, {}, {});
        lp.integrality_ = {c.type};
        // Passing crossed bounds may give a warning, so only an error ends the case here.
        ASSERT_NE(s.solver.passModel(std::move(lp)), HgStatus::kError) << c.name;
        EXPECT_EQ(s.solver.infeasibleBoundsOk(), c.ok) << c.name;
        EXPECT_DOUBLE_EQ(s.solver.getLp().col_lower_[0], c.new_lower) << c.name;
        EXPECT_DOUBLE_EQ(s.solver.getLp().col_upper_[0], c.new_upper) << c.name;
        if (c.text != nullptr) {
            EXPECT_TRUE(s.root.log().contains_part(c.text)) << c.name;
        }
    }
}

// Each row has lower bound 1 and upper bound 1 - 1e-9, so the integral lower bound is kept and the
// upper one moves to 1. The messages stop after ten, but the repair does not.
TEST(linh_solver_checks, eleven_small_row_inconsistencies_give_ten_messages_and_one_summary) {
    quiet_solver s;
    HgLp lp = denseLp({1}, {0}, {1}, std::vector<double>(11, 1.0), std::vector<double>(11, 1.0 - 1e-9),
                      std::vector<std::vector<double>>(11, std::vector<double>{1.0}));
    ASSERT_NE(s.solver.passModel(std::move(lp)), HgStatus::kError);
    EXPECT_TRUE(s.solver.infeasibleBoundsOk());
    EXPECT_EQ(s.root.log().lines_with("so set upper bound to 1").size(), 10u);
    EXPECT_TRUE(s.root.log().contains_part("Model has 11 small inconsistent bound(s): rectified"));
    // The eleventh row has no message of its own, so its repair has to be checked in the model.
    EXPECT_EQ(s.solver.getLp().row_upper_[10], 1.0);
}

// A gap of 1 is too large to repair, so the run ends before any simplex iteration. Infeasibility
// is a proper result: the run returns kOk, and the finding stands in the model status.
TEST(linh_solver_run, crossing_bounds_make_the_model_infeasible_without_a_solve) {
    quiet_solver s;
    // 2 <= x <= 1 with a row that would otherwise be fine.
    ASSERT_EQ(s.solver.passModel(denseLp({1}, {2}, {1}, {-kInf}, {10}, {{1}})), HgStatus::kWarning);
    EXPECT_EQ(s.solver.run(), HgStatus::kOk);
    EXPECT_EQ(s.solver.getModelStatus(), HgModelStatus::kInfeasible);
    EXPECT_TRUE(s.solver.getInfo().valid);
    EXPECT_EQ(s.solver.getInfo().simplex_iteration_count, 0);
    EXPECT_FALSE(s.solver.getSolution().value_valid);
}

TEST(linh_solver_run, infinite_costs_are_fixed_for_the_solve_and_restored_after_it) {
    quiet_solver s;
    // min -1e25 x + y s.t. x + y >= 1, x in [0, 5], y in [0, 10].
    ASSERT_EQ(s.solver.passModel(denseLp({-1e25, 1}, {0, 0}, {5, 10}, {1}, {kInf}, {{1, 1}})), HgStatus::kOk);
    EXPECT_TRUE(s.solver.getLp().has_infinite_cost_);
    // Passing maps the cost to -inf; an edited LP keeps the finite value.
    access::lp(s.solver).col_cost_[0] = -1e25;
    EXPECT_EQ(s.solver.run(), HgStatus::kOk);
    ASSERT_EQ(s.solver.getModelStatus(), HgModelStatus::kOptimal);
    const HgLp& lp = s.solver.getLp();
    EXPECT_EQ(lp.col_cost_[0], -1e25);
    EXPECT_EQ(lp.col_lower_[0], 0.0);
    EXPECT_EQ(lp.col_upper_[0], 5.0);
    EXPECT_TRUE(lp.has_infinite_cost_);
    // This list records the columns changed for the solve. Left filled, it would make a later
    // restore write old costs and bounds over the model.
    EXPECT_TRUE(lp.mods_.inf_cost_index.empty());
    EXPECT_EQ(s.solver.getSolution().col_value[0], 5.0);
    // The objective is computed with the original cost again, not with the zero cost used during
    // the solve. With x at 5 the row holds and y stays at 0, so the exact comparison is possible.
    EXPECT_EQ(s.solver.getInfo().objective_function_value, 5.0 * -1e25);
    ASSERT_TRUE(s.solver.getBasis().valid);
    // During the solve x was fixed at 5. Once its bounds [0, 5] are back, the basis has to name
    // the bound at which x stands.
    EXPECT_EQ(s.solver.getBasis().col_status[0], HgBasisStatus::kUpper);
    // A second run starts from the restored model again.
    EXPECT_EQ(s.solver.run(), HgStatus::kOk);
    EXPECT_EQ(s.solver.getInfo().objective_function_value, 5.0 * -1e25);
}

// The cost pulls the column towards one side: minimising goes down for a positive cost and up for
// a negative one, and maximising goes the other way. If that side has no finite bound, there is no
// value to fix the column at.
TEST(linh_solver_run, an_infinite_cost_towards_an_infinite_bound_is_refused_unchanged) {
    const struct {
        const char* name;
        double cost;
        ObjSense sense;
        double lower;
        double upper;
        const char* text;
    } cases[] = {
        {"min, +inf cost", 1e21, ObjSense::kMinimize, -kInf, 1,
         "Cannot minimize with a cost on variable 1 of inf and lower bound of -inf"},
        {"min, -inf cost", -1e21, ObjSense::kMinimize, 0, kInf,
         "Cannot minimize with a cost on variable 1 of -inf and upper bound of inf"},
        {"max, +inf cost", 1e21, ObjSense::kMaximize, 0, kInf,
         "Cannot maximize with a cost on variable 1 of inf and upper bound of inf"},
        {"max, -inf cost", -1e21, ObjSense::kMaximize, -kInf, 0,
         "Cannot maximize with a cost on variable 1 of -inf and lower bound of -inf"},
    };
    for (const auto& c : cases) {
        quiet_solver s;
        // The second column's infinite cost can be fixed: the refusal must
        // come before the first column is changed.
        HgLp lp = denseLp({-1e21, c.cost}, {0, c.lower}, {3, c.upper}, {}, {}, {});
        // In both senses the first column is pulled towards its finite upper bound 3, so it could
        // be fixed. Its unchanged bounds [0, 3] after the run show that all columns are examined
        // before one is changed.
        lp.sense_ = c.sense;
        if (c.sense == ObjSense::kMaximize) lp.col_cost_[0] = 1e21;
        ASSERT_EQ(s.solver.passModel(std::move(lp)), HgStatus::kOk);
        EXPECT_EQ(s.solver.run(), HgStatus::kError) << c.name;
        EXPECT_EQ(s.solver.getModelStatus(), HgModelStatus::kUnknown) << c.name;
        EXPECT_TRUE(s.root.log().contains(c.text)) << c.name;
        EXPECT_EQ(s.solver.getLp().col_upper_[0], 3.0) << c.name;
        EXPECT_EQ(s.solver.getLp().col_lower_[0], 0.0) << c.name;
        EXPECT_TRUE(s.solver.getLp().mods_.inf_cost_index.empty()) << c.name;
    }
}

// Inward rounding turns [0.5, 4.7] into [1, 4]. The column is fixed by moving one bound only: the
// lower one to 4 for a negative cost, or the upper one to 1 for a positive cost. Each of [4, 4.7]
// and [0.5, 1] contains a single integer.
TEST(linh_solver_checks, integer_columns_with_infinite_costs_are_fixed_at_rounded_bounds) {
    const struct {
        const char* name;
        double cost;
        double fixed_lower;
        double fixed_upper;
    } cases[] = {{"towards the upper side", -1e25, 4, 4.7}, {"towards the lower side", 1e25, 0.5, 1}};
    for (const auto& c : cases) {
        quiet_solver s;
        HgLp lp = denseLp({c.cost}, {0.5}, {4.7}, {}, {}, {});
        lp.integrality_ = {HgVarType::kInteger};
        ASSERT_EQ(s.solver.passModel(std::move(lp)), HgStatus::kOk);
        // Passing has mapped the cost to an infinity. Writing the finite value back lets the check
        // after the restore tell whether the cost returned exactly as it was saved.
        access::lp(s.solver).col_cost_[0] = c.cost;
        ASSERT_EQ(s.solver.handleInfCost(), HgStatus::kOk) << c.name;
        // A reference to the solver's own LP, so the checks after restoreInfCost see the restored
        // values through the same name.
        const HgLp& fixed = s.solver.getLp();
        EXPECT_EQ(fixed.col_lower_[0], c.fixed_lower) << c.name;
        EXPECT_EQ(fixed.col_upper_[0], c.fixed_upper) << c.name;
        EXPECT_EQ(fixed.col_cost_[0], 0.0) << c.name;
        EXPECT_FALSE(fixed.has_infinite_cost_) << c.name;
        HgStatus status = HgStatus::kOk;
        // The status is passed by reference because the restore can worsen it, as it does for an
        // infeasible result.
        s.solver.restoreInfCost(status);
        EXPECT_EQ(fixed.col_lower_[0], 1.0) << c.name << ": the saved bounds are the rounded ones";
        EXPECT_EQ(fixed.col_upper_[0], 4.0) << c.name;
        EXPECT_EQ(fixed.col_cost_[0], c.cost) << c.name;
        EXPECT_TRUE(fixed.has_infinite_cost_) << c.name;
    }
}

// Fixing a column narrows the model, so infeasibility of the fixed model proves nothing about the
// original one. The restore turns the finding into kUnknown and lowers the status from kOk to a
// warning. The status is set by hand because this model alone would be feasible.
TEST(linh_solver_checks, an_infeasible_result_with_fixed_infinite_costs_becomes_unknown) {
    quiet_solver s;
    ASSERT_EQ(s.solver.passModel(denseLp({1e25}, {0}, {5}, {}, {}, {})), HgStatus::kOk);
    ASSERT_EQ(s.solver.handleInfCost(), HgStatus::kOk);
    access::model_status(s.solver) = HgModelStatus::kInfeasible;
    HgStatus status = HgStatus::kOk;
    s.solver.restoreInfCost(status);
    EXPECT_EQ(status, HgStatus::kWarning);
    EXPECT_EQ(s.solver.getModelStatus(), HgModelStatus::kUnknown);
    EXPECT_TRUE(s.solver.getInfo().valid);
}

TEST(linh_solver_run, the_kkt_check_after_the_solve_fills_the_information) {
    quiet_solver s;
    ASSERT_EQ(s.solver.passModel(twoByTwo()), HgStatus::kOk);
    // Calls the LP step directly, without run(), so the figures below come from that step itself
    // and its KKT check.
    ASSERT_EQ(s.solver.optimizeLp(), HgStatus::kOk);
    const HgInfo& info = s.solver.getInfo();
    EXPECT_TRUE(info.valid);
    EXPECT_EQ(info.num_primal_infeasibilities, 0);
    EXPECT_EQ(info.num_dual_infeasibilities, 0);
    EXPECT_EQ(info.primal_solution_status, 2);
    EXPECT_EQ(info.dual_solution_status, 2);
    EXPECT_EQ(info.basis_validity, 1);
    EXPECT_GT(info.simplex_iteration_count, 0);
    const HgSolution& solution = s.solver.getSolution();
    EXPECT_NEAR(solution.col_value[0], 1.6, 1e-9);
    EXPECT_NEAR(solution.col_value[1], 1.2, 1e-9);
    EXPECT_TRUE(s.root.log().contains_part("Model status          = Optimal (7)"));
    EXPECT_TRUE(s.root.log().contains_part("Objective value       = 2.800000000000"));
}

TEST(linh_solver_run, warm_start_keeps_the_basis_for_a_second_solve) {
    quiet_solver s;
    ASSERT_EQ(s.solver.passModel(twoByTwo()), HgStatus::kOk);
    ASSERT_EQ(s.solver.run(), HgStatus::kOk);
    ASSERT_EQ(s.solver.setOptionValue("use_warm_start", true), HgStatus::kOk);
    ASSERT_EQ(s.solver.run(), HgStatus::kOk);
    EXPECT_EQ(s.solver.getModelStatus(), HgModelStatus::kOptimal);
    // The first solve ended at an optimal basis and the model has not changed, so starting from
    // that basis leaves nothing to iterate. The count covers this run only.
    EXPECT_EQ(s.solver.getInfo().simplex_iteration_count, 0);
}

TEST(linh_solver_run, models_that_cannot_be_solved_here_are_refused) {
    // The refusals come from different stages, which the model status shows: kNotset for the
    // matrix value, kModelError for the Hessian cases and kSolveError once the integer model has
    // reached its dispatch. The empty model is no error: it gets a status of its own.
    const struct {
        const char* name;
        HgStatus status;
        HgModelStatus model_status;
        const char* text;
    } cases[] = {
        {"empty", HgStatus::kOk, HgModelStatus::kModelEmpty, nullptr},
        {"large matrix value", HgStatus::kError, HgModelStatus::kNotset,
         "Cannot solve a model with a |value| exceeding 1e+15 in constraint matrix"},
        {"integer column", HgStatus::kError, HgModelStatus::kSolveError,
         "the MIP solver is not available in this build"},
        {"hessian", HgStatus::kError, HgModelStatus::kModelError, "The QP solver is not available in this build"},
        {"miqp", HgStatus::kError, HgModelStatus::kModelError, "Cannot solve MIQP problems with LINH Solver"},
        // A maximisation with a positive diagonal: refused before the QP road.
        {"non-convex", HgStatus::kError, HgModelStatus::kModelError,
         "Cannot solve non-convex QP problems with LINH Solver"},
    };
    for (const auto& c : cases) {
        // A new solver for each case, because the edits below write into its model directly and
        // would otherwise carry over.
        quiet_solver s;
        HgLp lp = twoByTwo();
        const std::string name = c.name;
        if (name == "empty") lp = HgLp();
        if (name == "integer column" || name == "miqp") lp.integrality_ = {HgVarType::kInteger, HgVarType::kContinuous};
        ASSERT_EQ(s.solver.passModel(std::move(lp)), HgStatus::kOk) << c.name;
        // Passing refuses such a value; an edit of the matrix may bring it.
        if (name == "large matrix value") access::lp(s.solver).a_matrix_.value_[0] = 1e15;
        // The Hessian is diagonal with one entry per column. The model maximises, so the diagonal
        // (-1, -1) is concave and gets past the convexity check, while (1, -1) does not. Combined
        // with an integer column, the accepted Hessian makes the MIQP case.
        if (name == "hessian" || name == "miqp" || name == "non-convex") {
            HgHessian& hessian = access::hessian(s.solver);
            hessian.dim_ = 2;
            hessian.start_ = {0, 1, 2};
            hessian.index_ = {0, 1};
            hessian.value_ = {name == "non-convex" ? 1.0 : -1.0, -1};
        }
        EXPECT_EQ(s.solver.run(), c.status) << c.name;
        EXPECT_EQ(s.solver.getModelStatus(), c.model_status) << c.name;
        if (c.text != nullptr) {
            EXPECT_TRUE(s.root.log().contains_part(c.text)) << c.name;
        }
        // After an error the information must not be marked valid, or a caller could read the
        // figures of a solve that did not take place.
        EXPECT_FALSE(s.solver.getInfo().valid && c.status == HgStatus::kError) << c.name;
    }
}

TEST(linh_solver_run, file_steps_keep_the_worse_status) {
    const std::string dir = ::testing::TempDir();
    {
        // A basis file of the optimum for the read cases.
        quiet_solver s;
        // A separate solver writes the file and is gone before the cases start, so what they read
        // comes from the file and not from shared state.
        ASSERT_EQ(s.solver.passModel(twoByTwo()), HgStatus::kOk);
        ASSERT_EQ(s.solver.run(), HgStatus::kOk);
        ASSERT_EQ(s.solver.writeBasis(dir + "/fold.bas"), HgStatus::kOk);
    }
    // Each run has two steps that can differ in outcome. A good write after the iteration limit
    // leaves the warning, and a failed write after an optimum gives an error but keeps kOptimal. A
    // failed solution read stays an error although the basis read after it would succeed, and the
    // model is not solved, so the status remains kNotset.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, std::string>> options;
        HgStatus status;
        HgModelStatus model_status;
    } cases[] = {
        {"iteration limit, then a good write",
         {{"simplex_iteration_limit", "0"}, {"write_solution_file", dir + "/fold.sol"}},
         HgStatus::kWarning,
         HgModelStatus::kIterationLimit},
        {"optimum, then a failed write",
         {{"write_basis_file", dir + "/no/such/dir/fold.bas"}},
         HgStatus::kError,
         HgModelStatus::kOptimal},
        {"a failed solution read before a good basis read",
         {{"read_solution_file", dir + "/no_such.sol"}, {"read_basis_file", dir + "/fold.bas"}},
         HgStatus::kError,
         HgModelStatus::kNotset},
        {"a good basis read", {{"read_basis_file", dir + "/fold.bas"}}, HgStatus::kOk, HgModelStatus::kOptimal},
    };
    for (const auto& c : cases) {
        quiet_solver s;
        ASSERT_EQ(s.solver.passModel(twoByTwo()), HgStatus::kOk) << c.name;
        // The values are given as text, also for the int option: setOptionValue converts a string
        // to the option's own type.
        for (const auto& [name, value] : c.options)
            ASSERT_EQ(s.solver.setOptionValue(name, value), HgStatus::kOk) << c.name << ": " << name;
        EXPECT_EQ(s.solver.run(), c.status) << c.name;
        EXPECT_EQ(s.solver.getModelStatus(), c.model_status) << c.name;
    }
}

TEST(linh_solver_run, user_scaling_comes_off_the_model_on_every_exit) {
    const struct {
        const char* name;
        const char* failing_option;
    } cases[] = {{"a solve that ends in an error", "qcrash"}, {"a solve that succeeds", nullptr}};
    for (const auto& c : cases) {
        quiet_solver s;
        ASSERT_EQ(s.solver.passModel(twoByTwo()), HgStatus::kOk) << c.name;
        // A copy, not a reference: getLp() returns the solver's own LP, and comparing that with
        // itself would show nothing.
        const HgLp before = s.solver.getLp();
        ASSERT_EQ(s.solver.setOptionValue("user_objective_scale", 2), HgStatus::kOk);
        ASSERT_EQ(s.solver.setOptionValue("user_bound_scale", -1), HgStatus::kOk);
        if (c.failing_option != nullptr) {
            // QCrash with a strategy it does not know ends the run in an error.
            ASSERT_EQ(s.solver.setOptionValue(c.failing_option, true), HgStatus::kOk);
            ASSERT_EQ(s.solver.setOptionValue("qcrash_strategy", "anything"), HgStatus::kOk);
            EXPECT_EQ(s.solver.run(), HgStatus::kError) << c.name;
            // The failing option is switched off but the scaling options stay on, so the second
            // run below is scaled as well and can succeed.
            ASSERT_EQ(s.solver.setOptionValue(c.failing_option, false), HgStatus::kOk);
        } else {
            EXPECT_EQ(s.solver.run(), HgStatus::kOk) << c.name;
        }
        // Costs, row bounds and matrix are compared exactly. Scaling that stayed on after the
        // failed run would show here, and the next run would then scale the model a second time.
        EXPECT_EQ(s.solver.getLp().col_cost_, before.col_cost_) << c.name;
        EXPECT_EQ(s.solver.getLp().row_upper_, before.row_upper_) << c.name;
        EXPECT_EQ(s.solver.getLp().a_matrix_.value_, before.a_matrix_.value_) << c.name;
        // The next run scales the unscaled model once and reports the
        // unscaled optimum.
        EXPECT_EQ(s.solver.run(), HgStatus::kOk) << c.name;
        // Both scale options are still set, so 2.8 and 1.6 are correct only if the solution and
        // the objective are scaled back along with the model.
        EXPECT_NEAR(s.solver.getInfo().objective_function_value, 2.8, 1e-9) << c.name;
        EXPECT_NEAR(s.solver.getSolution().col_value[0], 1.6, 1e-9) << c.name;
        EXPECT_EQ(s.solver.getLp().col_cost_, before.col_cost_) << c.name;
    }
}

TEST(linh_solver_run, crossover_refuses_mips_and_qps) {
    const struct {
        const char* name;
        const char* text;
    } cases[] = {{"mip", "Cannot apply crossover to solve MIP"}, {"qp", "Cannot apply crossover to solve QP"}};
    for (const auto& c : cases) {
        quiet_solver s;
        HgLp lp = twoByTwo();
        const std::string name = c.name;
        if (name == "mip") lp.integrality_ = {HgVarType::kInteger, HgVarType::kContinuous};
        ASSERT_EQ(s.solver.passModel(std::move(lp)), HgStatus::kOk) << c.name;
        // The integer model already fails in the run, but crossover must still give its own
        // refusal. The other model is a plain LP at this point, so the run succeeds.
        ASSERT_EQ(s.solver.run(), name == "mip" ? HgStatus::kError : HgStatus::kOk) << c.name;
        // The Hessian is added after the run, which leaves a real solution to hand to crossover.
        // The refusal must then come from the model's kind and not from a missing point.
        if (name == "qp") {
            HgHessian& hessian = access::hessian(s.solver);
            hessian.dim_ = 2;
            hessian.start_ = {0, 1, 2};
            hessian.index_ = {0, 1};
            hessian.value_ = {1, 1};
        }
        EXPECT_EQ(s.solver.crossover(s.solver.getSolution()), HgStatus::kError) << c.name;
        EXPECT_TRUE(s.root.log().contains(c.text)) << c.name;
    }
}

TEST(linh_solver_run, a_thread_count_other_than_the_executor_s_is_refused) {
    // On a thread of its own, so that its executor is made and reset here.
    bool first_ok = false;
    HgStatus second = HgStatus::kOk;
    std::string message;
    // The results go into local variables and are checked after the join, so a failure inside the
    // thread does not leave the lambda halfway and skip the reset of the executor.
    std::thread worker([&] {
        quiet_solver s;
        s.solver.setOptionValue("threads", 2);
        s.solver.passModel(twoByTwo());
        first_ok = s.solver.run() == HgStatus::kOk;
        // The first run has made the executor with 2 threads. Asking for 3 does not resize it: the
        // run fails until the executor is reset.
        s.solver.setOptionValue("threads", 3);
        second = s.solver.run();
        message = s.root.log().contains_part(
                      "Option 'threads' is set to 3 but global scheduler has already been "
                      "initialized to use 2 threads")
                      ? "logged"
                      : "missing";
        linh_solver::resetGlobalScheduler(true);
        // The second reset finds no executor left and must do no harm. The run after it makes a
        // new one with 3 threads.
        linh_solver::resetGlobalScheduler(true);
        s.solver.setOptionValue("threads", 3);
        if (s.solver.run() != HgStatus::kOk) message = "no solve after the reset";
    });
    // The join has to come before the reads below, because the worker writes the same variables
    // without a lock.
    worker.join();
    EXPECT_TRUE(first_ok);
    EXPECT_EQ(second, HgStatus::kError);
    EXPECT_EQ(message, "logged");
}

// min -c x - c y s.t. x + 2y <= 3e9, 2x + y <= 3e9, x, y >= 0: optimum -2e9 c at x = y = 1e9.
HgLp everyCostTiny(double c) {
    // Both rows bind at x = y = 1e9, since 1e9 + 2e9 = 3e9, and the objective there is -2e9 c:
    // -200 for c = 1e-7 and -2e5 for c = 1e-4.
    return denseLp({-c, -c}, {0, 0}, {kInf, kInf}, {-kInf, -kInf}, {3e9, 3e9}, {{1, 2}, {2, 1}});
}

// The LP roads a model goes: the default, without presolve, the primal simplex, interior point and first order.
const std::vector<std::pair<const char*, std::vector<std::pair<const char*, const char*>>>> kLpRoads = {
    {"default", {}},
    {"presolve off", {{"presolve", "false"}}},
    {"primal simplex", {{"presolve", "false"}, {"simplex_strategy", "4"}}},
    {"interior point", {{"solver", "ipm"}}},
    {"first order", {{"solver", "pdlp"}}},
};

// Every option takes its value as text too.
void setOptions(linh_solver& solver, const std::vector<std::pair<const char*, const char*>>& options) {
    // A failed ASSERT leaves only this function, not the test that called it. It returns void
    // because a fatal assertion needs that.
    for (const auto& [name, value] : options) ASSERT_EQ(solver.setOptionValue(name, value), HgStatus::kOk) << name;
}

TEST(linh_solver_run, tiny_costs_solve_to_the_optimum_of_the_costs_times_a_million_on_every_lp_road) {
    const struct {
        const char* name;
        HgLp lp;
        double objective;
        std::vector<double> point;
    } cases[] = {
        // The dual tolerance of 1e-7 would take the cost of x for none.
        {"a cost of 1e-7 beside one of 1",
         denseLp({-1e-7, 1}, {0, 0}, {kInf, kInf}, {-kInf}, {1e9}, {{1, 1}}),
         -100,
         {1e9, 0}},
        {"every cost 1e-7", everyCostTiny(1e-7), -200, {1e9, 1e9}},
        // Reduced costs of 1e-4 pass for nearly dual feasible: the primal simplex cleans up, and its ratio
        // test meets rooms of 3e9 in which the feasibility tolerance vanishes.
        {"every cost 1e-4", everyCostTiny(1e-4), -2e5, {1e9, 1e9}},
        {"every cost 0.1", everyCostTiny(0.1), -2e8, {1e9, 1e9}},
    };
    for (const auto& c : cases) {
        for (const auto& [road, options] : kLpRoads) {
            quiet_solver s;
            // The case's LP is copied because each road needs it again, and its costs are compared
            // with the solver's at the end.
            ASSERT_EQ(s.solver.passModel(HgLp(c.lp)), HgStatus::kOk);
            setOptions(s.solver, options);
            s.solver.run();
            ASSERT_EQ(s.solver.getModelStatus(), HgModelStatus::kOptimal) << c.name << " on " << road;
            // The tolerance is relative because the objectives lie between -100 and -2e8: it
            // allows 1e-4 for the first and 200 for the last.
            EXPECT_NEAR(s.solver.getInfo().objective_function_value, c.objective, 1e-6 * std::fabs(c.objective))
                << c.name << " on " << road;
            for (std::size_t j = 0; j < c.point.size(); ++j)
                EXPECT_NEAR(s.solver.getSolution().col_value[j], c.point[j], 1e-3) << c.name << " on " << road;
            // The solver's own scaling of the costs comes off the model.
            EXPECT_EQ(s.solver.getLp().col_cost_, c.lp.col_cost_) << c.name << " on " << road;
        }
    }
}

TEST(linh_solver_run, a_presolve_finding_of_infeasibility_is_settled_on_the_original_lp) {
    // min -3a + 4b s.t. 3u + v = 19.5, -20 <= u + a + b + v <= 20 (as two rows), every column free: unbounded
    // along a = t, b = -t. Presolve holds both sides of the two rows at equality (their duals are implied
    // nonzero) and so leaves no point.
    const std::vector<double> free(4, kInf);
    // Bounds for the four columns in the order u, a, b, v. All are free, so it is the rows alone
    // that limit the model.
    const std::vector<double> minus_free(4, -kInf);
    // Along a = t, b = -t the sum u + a + b + v does not change and u and v stay put, so every row
    // still holds. The objective changes by -3t - 4t = -7t, which falls without limit as t grows.
    HgLp free_pair = denseLp({0, -3, 4, 0}, minus_free, free, {19.5, -kInf, -20}, {19.5, 20, kInf},
                             {{3, 0, 0, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}});
    // x + y >= 5 with x, y <= 1.
    HgLp infeasible = denseLp({1, 1}, {0, 0}, {1, 1}, {5}, {kInf}, {{1, 1}});
    const struct {
        const char* name;
        HgLp lp;
        HgModelStatus status;
    } cases[] = {
        {"free columns of an unbounded lp", free_pair, HgModelStatus::kUnbounded},
        {"an infeasible lp", infeasible, HgModelStatus::kInfeasible},
    };
    // The answer must not depend on the road. On the roads with presolve, its finding that no
    // point is left has to be checked on the original LP, or the first case would be reported as
    // infeasible.
    for (const auto& c : cases) {
        for (const auto& [road, options] : kLpRoads) {
            // The first-order method has no proof of unboundedness of its own.
            if (c.status == HgModelStatus::kUnbounded && std::string(road) == "first order") continue;
            quiet_solver s;
            ASSERT_EQ(s.solver.passModel(HgLp(c.lp)), HgStatus::kOk);
            setOptions(s.solver, options);
            s.solver.run();
            // Only the model status is compared: the return status of the run is not looked at,
            // since the roads need agree on the finding alone.
            EXPECT_EQ(s.solver.getModelStatus(), c.status) << c.name << " on " << road;
        }
    }
}

}  // namespace
}  // namespace linh

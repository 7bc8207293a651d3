// The PLPS presolver through the real manager and the command: a handed-over
// storage comes back presolved with status 10 (also when presolve removes
// every row and column), contradictory input gives 20
// without a presolve, a model file alone 101 with a reason the command
// prints, a storage without cells 0; the settings after init; and the same
// storage twice on one thread gives the same presolved storage.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/testing/file_fixtures.h"
#include "model/lp_storage.h"
#include "module/command_line.h"
#include "module/tests/manager_fixture.h"

namespace zb::testing {
namespace {

// min x0 + 2 x1 + x2, x0 + x1 >= 1, x1 + x2 <= 3, 2 x2 = 2, x in [0, 10].
std::shared_ptr<lp::lp_storage> small_lp(double x0_lower = 0.0) {
    auto st = std::make_shared<lp::lp_storage>();
    st->set_model_name("small");
    for (const char* name : {"x0", "x1", "x2"}) st->add_var(name);
    for (u64 j = 0; j < 3; ++j) st->set_var_bound_info(j, 0.0, 10.0);
    st->set_var_bound_info(0, x0_lower, 10.0);
    st->update_objective_size(3);
    st->add_objective_item(0, 1.0);
    st->add_objective_item(1, 2.0);
    st->add_objective_item(2, 1.0);
    st->add_row_info(lp::ineq_type::greater_equal, "r0");
    st->set_row_borders(0, 1.0, c_inf);
    st->add_row_info(lp::ineq_type::less_equal, "r1");
    st->set_row_borders(1, -c_inf, 3.0);
    st->add_row_info(lp::ineq_type::equality, "r2");
    st->set_row_borders(2, 2.0, 2.0);
    st->add_cell(0, 0, 1.0);
    st->add_cell(0, 1, 1.0);
    st->add_cell(1, 1, 1.0);
    st->add_cell(1, 2, 1.0);
    st->add_cell(2, 2, 2.0);
    st->validate_data();
    return st;
}

// min -x0 - x1 - x2 + x3, x0 + x1 + x3 <= 3, x1 + x2 <= 2, x0 + x2 <= 2,
// 2 x3 = 2, x in [0, 10]: presolve fixes x3 and keeps the other three rows
// and columns (small_lp is presolved entirely).
std::shared_ptr<lp::lp_storage> partly_reducible_lp() {
    auto st = std::make_shared<lp::lp_storage>();
    st->set_model_name("partly");
    for (const char* name : {"x0", "x1", "x2", "x3"}) st->add_var(name);
    for (u64 j = 0; j < 4; ++j) st->set_var_bound_info(j, 0.0, 10.0);
    st->update_objective_size(4);
    for (u64 j = 0; j < 4; ++j) st->add_objective_item(j, j == 3 ? 1.0 : -1.0);
    const double rights[] = {3.0, 2.0, 2.0};
    for (u64 i = 0; i < 3; ++i) {
        st->add_row_info(lp::ineq_type::less_equal, ("r" + std::to_string(i)).c_str());
        st->set_row_borders(i, -c_inf, rights[i]);
    }
    st->add_row_info(lp::ineq_type::equality, "r3");
    st->set_row_borders(3, 2.0, 2.0);
    for (const auto& [row, col, value] : {std::tuple<u64, u64, double>{0, 0, 1.0},
                                          {0, 1, 1.0},
                                          {0, 3, 1.0},
                                          {1, 1, 1.0},
                                          {1, 2, 1.0},
                                          {2, 0, 1.0},
                                          {2, 2, 1.0},
                                          {3, 3, 2.0}})
        st->add_cell(row, col, value);
    st->validate_data();
    return st;
}

// Everything a user sees of a storage, as one text.
std::string describe(const lp::lp_storage& st) {
    std::string out = st.get_model_name() + "|" + st.get_file_name() + "|";
    for (u64 j = 0; j < st.get_col_count(); ++j)
        out += std::string(st.get_var_name(j)) + ":" + std::to_string(st.get_lower_var_bound(j)) + ":" +
               std::to_string(st.get_upper_var_bound(j)) + ":" + std::to_string(st.get_objective_coef(j)) + ";";
    for (u64 i = 0; i < st.get_row_count(); ++i)
        out += std::string(st.get_row_name(i)) + ":" + std::to_string(st.get_row_left_border(i)) + ":" +
               std::to_string(st.get_row_right_border(i)) + ";";
    for (const auto& cell : st.get_cells())
        out += std::to_string(cell.row) + "," + std::to_string(cell.col) + "," + std::to_string(cell.value) + ";";
    return out;
}

class plps_manager_test : public manager_fixture {
protected:
    int run_storage(const std::shared_ptr<lp::lp_storage>& storage, const key_map& extra = {}) {
        make_manager();
        key_map k = {{"plps.algorithm_enable", "true"}};
        k.insert(extra.begin(), extra.end());
        EXPECT_TRUE(m_manager->init(keys(k)));
        if (storage) m_manager->set_input_lp_storage(storage);
        return m_manager->run();
    }
};

TEST_F(plps_manager_test, init_gives_the_defaults_and_clamps_the_cycle_count) {
    ASSERT_TRUE(m_manager->init(keys({{"plps.algorithm_enable", "true"}, {"plps.presolve_cycles", "0"}})));
    EXPECT_EQ(params().get_int(6028), 0) << "plps.max_threads";
    EXPECT_DOUBLE_EQ(params().get_double(6049), 1e-6) << "plps.feasibility_tolerance";
    EXPECT_EQ(params().get_double(6058), c_inf) << "plps.time_limit";
    EXPECT_EQ(params().get_int(6029), 1) << "plps.presolve_cycles";
    EXPECT_TRUE(
        m_log.contains("Setting <int> parameter <plps.presolve_cycles>: value <0> is less than minimum <1>. "
                       "Value will be equal to minimum."));
    EXPECT_TRUE(m_manager->get_algorithms().at(algorithm_type::plps)->is_enabled());
}

TEST_F(plps_manager_test, a_feasible_storage_comes_back_presolved_with_status_10) {
    struct presolved_case {
        std::shared_ptr<lp::lp_storage> storage;
        const char* name;
        u64 rows;
        u64 cols;
        double offset;
    };
    // small_lp is solved by presolve alone: a success with a storage of no
    // rows and no columns whose offset is the optimum, 2.
    const presolved_case cases[] = {{partly_reducible_lp(), "partly_presolved", 3, 3, 1.0},
                                    {small_lp(), "small_presolved", 0, 0, 2.0}};
    for (const presolved_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_storage(c.storage), 10);
        const std::shared_ptr<lp::lp_storage> out = m_manager->get_lp_storage(algorithm_type::plps);
        ASSERT_TRUE(out);
        EXPECT_EQ(out->get_model_name(), c.name);
        EXPECT_EQ(out->get_file_name(), "plps");
        EXPECT_EQ(out->get_row_count(), c.rows);
        EXPECT_EQ(out->get_col_count(), c.cols);
        EXPECT_DOUBLE_EQ(out->get_objective_offset(), c.offset);
    }
}

TEST_F(plps_manager_test, inputs_it_cannot_presolve_give_their_answers) {
    struct input_case {
        const char* name;
        std::shared_ptr<lp::lp_storage> storage;
        int code;
        const char* message;
    };
    const input_case cases[] = {
        {"contradictory bounds", small_lp(20.0), 20,
         "Model <small> is infeasible by its input data (contradictory bounds or borders): solving is not started."},
        {"a storage without cells", std::make_shared<lp::lp_storage>(), 0, "Input LP model is empty."},
    };
    for (const input_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run_storage(c.storage), c.code);
        EXPECT_TRUE(m_log.contains(c.message));
        EXPECT_FALSE(m_log.contains_part("PLPS started")) << "nothing is presolved";
    }
}

TEST_F(plps_manager_test, a_model_file_alone_is_an_error_whose_reason_the_command_prints) {
    const std::string file = path("model.lp");
    write_bytes(file, "Minimize\n obj: x\nSubject To\n c1: x >= 1\nEnd\n");
    make_manager();
    const cli::command_report report =
        cli::run_command(*m_manager, {"velmar", "-lp=" + file, "-plps.algorithm_enable=true", "-c=(no)",
                                      "-log_console_enable=false", "-log_file_folder=" + path("logs")});
    EXPECT_EQ(report.reason, "a solver reported an error");
    const std::string expected =
        "error: PLPS presolves an input LP storage only: the input file <" + file + "> is not read by this component.";
    EXPECT_NE(std::find(report.details.begin(), report.details.end(), expected), report.details.end());
}

TEST_F(plps_manager_test, two_presolves_on_one_thread_give_the_same_storage) {
    // A model with rows left, so that there is a reduced storage to compare.
    std::vector<std::string> seen;
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(run_storage(partly_reducible_lp(), {{"plps.max_threads", "1"}}), 10);
        const auto out = m_manager->get_lp_storage(algorithm_type::plps);
        ASSERT_TRUE(out);
        seen.push_back(describe(*out));
    }
    EXPECT_EQ(seen[0], seen[1]);
}

}  // namespace
}  // namespace zb::testing

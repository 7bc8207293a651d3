// Bad input through the real manager and its real solver components: each
// case hands over a storage (or a file) that cannot be answered as it
// stands and checks the run's status and the component's message.

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "core/testing/file_fixtures.h"
#include "model/cnf_storage.h"
#include "model/lp_storage.h"
#include "module/tests/manager_fixture.h"

namespace zb::testing {
namespace {

constexpr double c_nan = std::numeric_limits<double>::quiet_NaN();

class bad_input_test : public manager_fixture {};

TEST_F(bad_input_test, lp_storages_kova_cannot_answer) {
    struct lp_case {
        const char* name;
        std::function<void(lp::lp_storage&)> spoil;
        result_status status;
        const char* message;
    };
    // The base model: x[0] + x[1] <= 4 (row "r"), minimise x[0] + 2 x[1].
    const lp_case cases[] = {
        {"NaN objective coefficient", [](lp::lp_storage& s) { s.add_objective_item(1, c_nan); },
         result_status::error, "Objective coefficient of column <x[1]> (1) is not a finite number (nan). (101)"},
        {"infinite objective coefficient", [](lp::lp_storage& s) { s.add_objective_item(0, c_inf); },
         result_status::error, "Objective coefficient of column <x[0]> (0) is not a finite number (inf). (101)"},
        {"NaN matrix cell", [](lp::lp_storage& s) { s.add_cell(0, 1, c_nan); }, result_status::error,
         "Matrix cell of row <r> (0) and column <x[1]> (1) is not a finite number (nan). (101)"},
        {"NaN row border", [](lp::lp_storage& s) { s.set_row_borders(0, c_nan, 4.0); }, result_status::error,
         "Row <r> (0) has a border that is not a usable number: [nan, 4]. (101)"},
        {"quadratic objective", [](lp::lp_storage& s) { s.set_objective_quad_item(1, 0, 0.5); },
         result_status::error,
         "Model <> has a quadratic objective part (1 cells): KOVA solves linear models only. (101)"},
        {"contradictory borders, 4 <= row <= 2", [](lp::lp_storage& s) { s.set_row_borders(0, 4.0, 2.0); },
         result_status::infeasible,
         "Model <> is infeasible by its input data (contradictory bounds or borders): solving is not started."},
    };
    for (const lp_case& c : cases) {
        SCOPED_TRACE(c.name);
        make_manager();
        ASSERT_TRUE(m_manager->init(keys({{"kova.algorithm_enable", "true"}})));
        auto storage = make_two_column_lp();
        c.spoil(*storage);
        m_manager->set_input_lp_storage(storage);
        EXPECT_EQ(m_manager->run(), static_cast<int>(c.status));
        EXPECT_TRUE(m_log.contains(c.message)) << c.message;
    }
    // The unspoilt model is solved.
    make_manager();
    ASSERT_TRUE(m_manager->init(keys({{"kova.algorithm_enable", "true"}})));
    m_manager->set_input_lp_storage(make_two_column_lp());
    EXPECT_EQ(m_manager->run(), static_cast<int>(result_status::optimum));
}

TEST_F(bad_input_test, cnf_input_glcs_cannot_read_as_it_stands) {
    // A literal past the signed 32-bit range would wrap to 1.
    const std::string file = path("wide.cnf");
    write_bytes(file, "p cnf 1 1\n4294967297 0\n");
    ASSERT_TRUE(m_manager->init(keys({{"glcs.algorithm_enable", "true"}, {"glcs.univ_cnf_parser_use", "false"}})));
    m_manager->set_cnf_file(file);
    EXPECT_EQ(m_manager->run(), static_cast<int>(result_status::error));
    EXPECT_TRUE(m_log.contains_part("Literal out of the signed 32-bit range: 4294967297"));

    // A storage declaring 10^9 variables: bounded by the two in use.
    make_manager();
    ASSERT_TRUE(m_manager->init(keys({{"glcs.algorithm_enable", "true"}})));
    auto storage = std::make_shared<sat::cnf_storage>();
    storage->set_variable_count(1000000000u);
    storage->set_clause_count(1);
    for (int v : {1, -2, 0}) storage->add_int(v);
    m_manager->set_input_cnf_storage(storage);
    EXPECT_EQ(m_manager->run(), static_cast<int>(result_status::sat));
    EXPECT_TRUE(m_log.contains(
        "Input CNF storage declares 1000000000 variables but its clauses use 2: the solver takes 2."));
}

}  // namespace
}  // namespace zb::testing

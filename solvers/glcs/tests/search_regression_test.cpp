// Instances of the benchmark corpus read and solved the way the component
// does it, with default settings: the conflict, decision and propagation
// counts are fixed figures of the search as it was before its clause and
// watcher bookkeeping was made cheaper. Bookkeeping must not change a
// decision, so every count stays the same.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/fs/file_system.h"
#include "core/store/param_manager.h"
#include "core/testing/corpus.h"
#include "core/testing/test_root.h"
#include "formats/cnf_parser.h"
#include "model/cnf_storage.h"
#include "solvers/glcs/glcs_algorithm_impl.h"
#include "solvers/glcs/glcs_param.h"
#include "solvers/glcs/gs_solver.h"

namespace {

struct search_case {
    const char* file;
    zb::result_status status;
    unsigned long long conflicts;
    unsigned long long decisions;
    unsigned long long propagations;
};

const search_case c_cases[] = {
    {"fpga_fpga10_8_sat.cnf", zb::result_status::sat, 320, 499, 2603},
    {"planning_logistics.a.cnf", zb::result_status::sat, 304, 2351, 25029},
    {"pigeon_hole007.cnf", zb::result_status::unsat, 6797, 8041, 60064},
    {"ramsey_ramsey_3_4_9.cnf", zb::result_status::unsat, 10131, 11419, 103193},
};

TEST(glcs_search_regression, counts_stay_as_they_were) {
    ZB_REQUIRE_CORPUS("sat");
    zb::fs::file_system files;
    zb::store::param_manager params;
    zb::service_table services;
    services.file_system = &files;
    services.param_manager = &params;
    zb::testing::test_root root(services);
    params.init();
    glcs::glcs_param::init_map(params);
    for (const search_case& c : c_cases) {
        SCOPED_TRACE(c.file);
        glcs::glcs_algorithm_impl component;
        ASSERT_TRUE(component.init_memory() && component.init());
        const std::shared_ptr<glcs::gs_solver>& solver = component.get_solver();
        component.get_cnf_reader()->cnf_file = zb::testing::corpus_path(std::string("sat/") + c.file);
        ASSERT_TRUE(solver->parse_dimacs());
        std::shared_ptr<zb::sat::cnf_storage> storage = component.get_cnf_reader()->storage;
        ASSERT_TRUE(component.add_clauses_to_solver(storage));
        EXPECT_EQ(solver->solve_(true, false), c.status);
        EXPECT_EQ(solver->get_conflicts(), c.conflicts);
        EXPECT_EQ(solver->get_decisions(), c.decisions);
        EXPECT_EQ(solver->get_propagations(), c.propagations);
    }
}

}  // namespace

// glcs_cnf: solves one DIMACS CNF file with GLCS and checks the answer.
//
//   glcs_cnf FILE [--time-limit SECONDS] [--set glcs.KEY=VALUE ...]
//
// Reads FILE with the GLCS DIMACS reader, loads it into a GLCS solver the way
// the solver component does, solves once and, for a satisfiable answer,
// checks the model against every clause read. Prints a "c read ..." line
// (read and solve times, search counters), then "s SATISFIABLE",
// "s UNSATISFIABLE" or "s UNKNOWN" (with the reason), and exits with 10, 20
// or 0; a model that fails the check, or a file that cannot be read, exits
// with 1. GLCS_CNF_STATS set in the environment adds the statistics entries.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "core/base/time.h"
#include "formats/cnf_parser.h"
#include "model/cnf_storage.h"
#include "benchmarks/sat/tool_setup.h"
#include "solvers/glcs/glcs_algorithm_impl.h"
#include "solvers/glcs/glcs_param.h"
#include "solvers/glcs/gs_solver.h"

int main(int argc, char** argv) {
    sat_bench::tool_args args;
    if (!sat_bench::read_args(argc, argv, "glcs.", args)) return 1;
    sat_bench::tool_services services;
    const auto register_table = [](zb::store::param_manager& params) { glcs::glcs_param::init_map(params); };
    if (!services.apply(register_table, args.settings)) return 1;
    const double time_limit = args.time_limit;
    glcs::glcs_algorithm_impl component;
    if (!component.init_memory() || !component.init()) {
        std::printf("c cannot set up the solver\n");
        return 1;
    }
    const std::shared_ptr<glcs::gs_solver>& solver = component.get_solver();
    const std::shared_ptr<zb::sat::cnf_parser>& reader = component.get_cnf_reader();
    reader->cnf_file = args.file;

    const std::uint64_t read_start = zb::get_system_time();
    if (!solver->parse_dimacs() || !reader->storage) {
        std::printf("c cannot read %s\n", args.file);
        return 1;
    }
    std::shared_ptr<zb::sat::cnf_storage> storage = reader->storage;
    storage->set_cleaning_clauses(false);  // kept for the model check
    if (!component.add_clauses_to_solver(storage)) {
        std::printf("c cannot load %s\n", args.file);
        return 1;
    }
    const std::uint64_t read_end = zb::get_system_time();
    if (time_limit > 0.0) solver->set_search_time_limit(time_limit);

    // Timed here: the solver records no solve time for a run that timed out.
    const zb::result_status status = solver->solve_(true, false);
    const std::uint64_t solve_end = zb::get_system_time();
    sat_bench::print_run_line(read_start, read_end, solve_end,
                              static_cast<unsigned long long>(solver->get_conflicts()),
                              static_cast<unsigned long long>(solver->get_decisions()),
                              static_cast<unsigned long long>(solver->get_propagations()));
    if (std::getenv("GLCS_CNF_STATS") != nullptr) {
        for (unsigned long i = 0; i < 27; ++i)
            std::printf("c stat[%lu] = %llu\n", i, static_cast<unsigned long long>(solver->get_stat(i)));
        std::printf("c learnts %d permanent %d problem %d starts %llu\n", solver->nLearnts(), solver->nPermanentLearnts(),
                    solver->nProblemClauses(), static_cast<unsigned long long>(solver->get_starts()));
    }
    const auto is_true = [&](int v) {
        const zb::zb_vector<glcs::lbool>& model = solver->get_model();
        const std::size_t index = static_cast<std::size_t>(std::abs(v)) - 1;
        if (index >= model.size() || glcs::is_undef(model[index])) return false;
        return (v > 0) == (model[index] == glcs::l_True);
    };
    return sat_bench::report_answer(status, *storage, is_true);
}

// ksat_cnf: solves one DIMACS CNF file with one KSAT instance and checks the answer.
//
//   ksat_cnf FILE [--time-limit SECONDS] [--set ksat.KEY=VALUE ...]
//
// Reads FILE with the shared DIMACS reader, adds every literal to a
// kis::ksat_solver the way a portfolio instance loads its input, solves once
// and, for a satisfiable answer, checks the model against every clause read.
// Prints a "c read ..." line (read and solve times, search counters), then
// "s SATISFIABLE", "s UNSATISFIABLE" or "s UNKNOWN", and exits with 10, 20
// or 0; a model that fails the check, or a file that cannot be read, exits
// with 1. KSAT_CNF_STATS set in the environment adds a line of search counters.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "benchmarks/sat/tool_setup.h"
#include "core/base/time.h"
#include "formats/cnf_parser.h"
#include "model/cnf_storage.h"
#include "solvers/ksat/core/ksat_solver.h"
#include "solvers/ksat/param/ksat_param.h"

int main(int argc, char** argv) {
    sat_bench::tool_args args;
    if (!sat_bench::read_args(argc, argv, "ksat.", args)) return 1;
    if (args.time_limit > 0.0) args.settings["ksat.search_time_limit"] = std::to_string(args.time_limit);
    sat_bench::tool_services services;
    const auto register_table = [](zb::store::param_manager& params) { kis::ksat_param::init_map(params); };
    if (!services.apply(register_table, args.settings)) return 1;
    const std::uint64_t read_start = zb::get_system_time();
    const auto reader = sat_bench::read_cnf(args.file);
    if (!reader) return 1;
    const zb::sat::cnf_storage& storage = *reader->storage;
    kis::ksat_solver solver;
    solver.id = 1;
    solver.init();
    const auto& lits = storage.get_input_lits();
    solver.ksat_reserve(static_cast<std::int64_t>(storage.get_received_variable_max_value()));
    solver.reserve_arena(lits.size());
    for (const int lit : lits) {
        if (!solver.ksat_add(lit)) {
            std::printf("c cannot add literal %d\n", lit);
            return 1;
        }
    }
    const std::uint64_t read_end = zb::get_system_time();
    const std::uint8_t status = solver.ksat_solve();
    const std::uint64_t solve_end = zb::get_system_time();
    const kis::statistic_store& st = solver.stats();
    sat_bench::print_run_line(read_start, read_end, solve_end,
                              static_cast<unsigned long long>(st.value(kis::stat_id::conflicts)),
                              static_cast<unsigned long long>(st.value(kis::stat_id::decisions)),
                              static_cast<unsigned long long>(st.value(kis::stat_id::propagations)));
    if (std::getenv("KSAT_CNF_STATS") != nullptr) {
        using kis::stat_id;
        const auto v = [&](stat_id id) { return static_cast<unsigned long long>(st.value(id)); };
        std::printf("c learned %llu literals %llu minimized %llu reductions %llu reduced %llu redundant %llu "
                    "restarts %llu modes %llu rephased %llu search_ticks %llu ticks %llu\n",
                    v(stat_id::clauses_learned), v(stat_id::literals_learned), v(stat_id::literals_minimized),
                    v(stat_id::reductions), v(stat_id::clauses_reduced), v(stat_id::clauses_redundant),
                    v(stat_id::restarts), v(stat_id::switched_modes), v(stat_id::rephased), v(stat_id::search_ticks),
                    v(stat_id::ticks));
    }
    const auto is_true = [&](int v) { return solver.get_ksat_value(v) == v; };
    return sat_bench::report_answer(static_cast<zb::result_status>(status), storage, is_true);
}

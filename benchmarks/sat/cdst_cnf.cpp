// cdst_cnf: solves one DIMACS CNF file with CDST and checks the answer.
//
//   cdst_cnf FILE [--time-limit SECONDS] [--set cdst.KEY=VALUE ...]
//
// Reads FILE with the shared DIMACS reader, hands every literal to a
// cdst::cd_solver the way the solver component does, solves once and, for a
// satisfiable answer, checks the model against every clause read. Prints a
// "c read ..." line (read and solve times, search counters), then
// "s SATISFIABLE", "s UNSATISFIABLE" or "s UNKNOWN", and exits with 10, 20
// or 0; a model that fails the check, or a file that cannot be read, exits
// with 1. CDST_CNF_STATS set in the environment adds a line of search counters;
// CDST_CNF_TRACE=PATH writes the proof trace to PATH (binary DRAT unless
// --set changes the proof options); a trace the file cannot take (a folder, a
// full device) is reported and the run exits with 1.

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
#include "solvers/cdst/facade/cd_solver.h"
#include "solvers/cdst/param/cdst_param.h"

int main(int argc, char** argv) {
    sat_bench::tool_args args;
    if (!sat_bench::read_args(argc, argv, "cdst.", args)) return 1;
    sat_bench::tool_services services;
    const auto register_table = [](zb::store::param_manager& params) { cdst::cdst_param::init_map(params); };
    if (!services.apply(register_table, args.settings)) return 1;
    const double time_limit = args.time_limit;
    const std::uint64_t read_start = zb::get_system_time();
    const auto reader = sat_bench::read_cnf(args.file);
    if (!reader) return 1;
    const zb::sat::cnf_storage& storage = *reader->storage;
    cdst::cd_solver solver;
    solver.init();
    const char* trace_path = std::getenv("CDST_CNF_TRACE");
    if (trace_path != nullptr && !solver.trace_proof(trace_path)) {
        std::printf("c proof trace to %s cannot be written\ns UNKNOWN\n", trace_path);
        return 1;
    }
    solver.reserve_vars(static_cast<int>(storage.get_received_variable_max_value()));
    solver.reserve_clauses(storage.get_received_clause_count());
    for (const int lit : storage.get_input_lits()) solver.add(lit);
    const std::uint64_t read_end = zb::get_system_time();
    if (time_limit > 0.0) solver.set_search_time_limit(time_limit);

    const auto status = static_cast<zb::result_status>(solver.solve());
    // A proof the file did not take is lost: the run fails whatever the answer.
    const bool proof_lost = trace_path != nullptr && !solver.close_proof_trace();
    const std::uint64_t solve_end = zb::get_system_time();
    const cdst::Stats& stats = solver.get_internal()->stats;
    sat_bench::print_run_line(read_start, read_end, solve_end, static_cast<unsigned long long>(stats.conflicts),
                              static_cast<unsigned long long>(stats.decisions),
                              static_cast<unsigned long long>(stats.search_propagations));
    if (std::getenv("CDST_CNF_STATS") != nullptr) {
        std::printf("c learned %lld literals %lld minimized %lld shrunken %lld reductions %lld reduced %lld collections "
                    "%lld restarts %lld stabphases %lld rephased %lld chrono %lld clauses %zu otfs %lld eager %lld\n",
                    static_cast<long long>(stats.learned_clauses), static_cast<long long>(stats.learned_literals),
                    static_cast<long long>(stats.minimized), static_cast<long long>(stats.shrunken),
                    static_cast<long long>(stats.reductions), static_cast<long long>(stats.reduced),
                    static_cast<long long>(stats.collections), static_cast<long long>(stats.restarts),
                    static_cast<long long>(stats.stabphases), static_cast<long long>(stats.rephased.total),
                    static_cast<long long>(stats.chronological), solver.get_internal()->clauses.size(),
                    static_cast<long long>(stats.otfs_strengthened), static_cast<long long>(stats.eager_subsumed));
        std::printf("c inprocessing: eliminated %lld substituted %lld fixed %lld elim phases %lld subsume phases %lld "
                    "subsumed %lld strengthened %lld probe phases %lld failed %lld vivified %lld walks %lld\n",
                    static_cast<long long>(stats.all.eliminated), static_cast<long long>(stats.all.substituted),
                    static_cast<long long>(stats.all.fixed), static_cast<long long>(stats.elim_phases),
                    static_cast<long long>(stats.subsume_phases), static_cast<long long>(stats.subsumed),
                    static_cast<long long>(stats.strengthened), static_cast<long long>(stats.probe_phases),
                    static_cast<long long>(stats.failed),
                    static_cast<long long>(stats.vivify_subsumed + stats.vivify_strengthened),
                    static_cast<long long>(stats.walk_rounds));
    }
    const int code = sat_bench::report_answer(status, storage, [&](int v) { return solver.val(v) > 0; });
    if (proof_lost) {
        std::printf("c proof trace to %s was lost: the file did not take it\n", trace_path);
        return 1;
    }
    return code;
}

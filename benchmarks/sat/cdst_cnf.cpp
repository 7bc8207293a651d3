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
// with 1. CDST_CNF_STATS set in the environment adds a line of search counters.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "core/base/time.h"
#include "core/fs/file_system.h"
#include "core/services/global_root.h"
#include "core/store/param_manager.h"
#include "formats/cnf_parser.h"
#include "model/cnf_storage.h"
#include "solvers/cdst/facade/cd_solver.h"
#include "solvers/cdst/param/cdst_param.h"

namespace {

class tool_root : public zb::global_root {
public:
    explicit tool_root(const zb::service_table& services) : zb::global_root(services) {}
};

bool model_satisfies(const zb::sat::cnf_storage& storage, cdst::cd_solver& solver, std::size_t& failed_clause) {
    bool satisfied = false;
    std::size_t clause = 0;
    for (const int v : storage.get_input_lits()) {
        if (v == 0) {
            if (!satisfied) {
                failed_clause = clause;
                return false;
            }
            satisfied = false;
            ++clause;
            continue;
        }
        if (solver.val(v) > 0) satisfied = true;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [--time-limit SECONDS] [--set cdst.KEY=VALUE ...]\n", argv[0]);
        return 1;
    }
    double time_limit = 0.0;
    std::map<std::string, std::string> settings;
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--time-limit") == 0) time_limit = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--set") == 0) {
            const std::string pair = argv[i + 1];
            const std::size_t eq = pair.find('=');
            if (eq != std::string::npos) settings[pair.substr(0, eq)] = pair.substr(eq + 1);
        }
    }

    zb::init_system_time();
    zb::fs::file_system files;
    zb::store::param_manager params;
    zb::service_table services;
    services.file_system = &files;
    services.param_manager = &params;
    tool_root root(services);
    params.init();
    cdst::cdst_param::init_map(params);
    if (params.set_values_from_str_map(settings) != settings.size()) {
        std::printf("c unknown or invalid setting\n");
        return 1;
    }
    auto reader = std::make_shared<zb::sat::cnf_parser>();
    reader->cnf_file = argv[1];
    const std::uint64_t read_start = zb::get_system_time();
    if (!reader->parse_cnf_data() || !reader->storage) {
        std::printf("c cannot read %s\n", argv[1]);
        return 1;
    }
    const zb::sat::cnf_storage& storage = *reader->storage;
    cdst::cd_solver solver;
    solver.init();
    solver.reserve_vars(static_cast<int>(storage.get_received_variable_max_value()));
    solver.reserve_clauses(storage.get_received_clause_count());
    for (const int lit : storage.get_input_lits()) solver.add(lit);
    const std::uint64_t read_end = zb::get_system_time();
    if (time_limit > 0.0) solver.set_search_time_limit(time_limit);

    const auto status = static_cast<zb::result_status>(solver.solve());
    const std::uint64_t solve_end = zb::get_system_time();
    const cdst::Stats& stats = solver.get_internal()->stats;
    std::printf("c read %.3f s, solve %.3f s, conflicts %lld, decisions %lld, propagations %lld\n",
                static_cast<double>(read_end - read_start) / 1e6, static_cast<double>(solve_end - read_end) / 1e6,
                static_cast<long long>(stats.conflicts), static_cast<long long>(stats.decisions),
                static_cast<long long>(stats.search_propagations));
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
    }
    switch (status) {
        case zb::result_status::sat: {
            std::size_t failed = 0;
            if (!model_satisfies(storage, solver, failed)) {
                std::printf("c MODEL CHECK FAILED at clause %zu\ns UNKNOWN\n", failed);
                return 1;
            }
            std::printf("c model verified\ns SATISFIABLE\n");
            return 10;
        }
        case zb::result_status::unsat: std::printf("s UNSATISFIABLE\n"); return 20;
        case zb::result_status::timeout: std::printf("s UNKNOWN\nc time-out\n"); return 0;
        default: std::printf("s UNKNOWN\nc status %d\n", static_cast<int>(status)); return 0;
    }
}

#pragma once
// What the SAT benchmark drivers share: their command line
// (FILE [--time-limit SECONDS] [--set KEY=VALUE ...]) and a process-wide
// root over the two services they need, files for the reader and the
// parameter store for the solver's settings.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "core/base/time.h"
#include "core/fs/file_system.h"
#include "core/services/global_root.h"
#include "core/services/algorithm_types.h"
#include "core/store/param_manager.h"
#include "formats/cnf_parser.h"
#include "model/cnf_storage.h"

namespace sat_bench {

struct tool_args {
    const char* file = nullptr;
    double time_limit = 0.0;
    std::map<std::string, std::string> settings;
};

// Reads the command line; false (after the usage line) when FILE is missing.
inline bool read_args(int argc, char** argv, const char* prefix, tool_args& args) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [--time-limit SECONDS] [--set %sKEY=VALUE ...]\n", argv[0], prefix);
        return false;
    }
    args.file = argv[1];
    for (int i = 2; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--time-limit") == 0) args.time_limit = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--set") == 0) {
            const std::string pair = argv[i + 1];
            const std::size_t eq = pair.find('=');
            if (eq != std::string::npos) args.settings[pair.substr(0, eq)] = pair.substr(eq + 1);
        }
    }
    return true;
}

class tool_root : public zb::global_root {
public:
    explicit tool_root(const zb::service_table& services) : zb::global_root(services) {}
};

// The services of one run: the root lives as long as this object. `apply`
// registers the solver's table (a function taking the parameter manager) and
// sets the command line's values; false for an unknown or invalid one.
class tool_services {
public:
    tool_services() {
        zb::init_system_time();
        m_services.file_system = &m_files;
        m_services.param_manager = &m_params;
        m_root = std::make_unique<tool_root>(m_services);
        m_params.init();
    }

    template <typename Register>
    bool apply(Register register_table, const std::map<std::string, std::string>& settings) {
        register_table(m_params);
        if (m_params.set_values_from_str_map(settings) == settings.size()) return true;
        std::printf("c unknown or invalid setting\n");
        return false;
    }

private:
    zb::fs::file_system m_files;
    zb::store::param_manager m_params;
    zb::service_table m_services;
    std::unique_ptr<tool_root> m_root;
};

// Reads `file` with the shared DIMACS reader; null (after a "c cannot read"
// line) when the file cannot be read.
inline std::shared_ptr<zb::sat::cnf_parser> read_cnf(const char* file) {
    auto reader = std::make_shared<zb::sat::cnf_parser>();
    reader->cnf_file = file;
    if (!reader->parse_cnf_data() || !reader->storage) {
        std::printf("c cannot read %s\n", file);
        return nullptr;
    }
    return reader;
}

// The "c read ..." line: read and solve times (microsecond clock) and the
// main search counters.
inline void print_run_line(std::uint64_t read_start, std::uint64_t read_end, std::uint64_t solve_end,
                           unsigned long long conflicts, unsigned long long decisions,
                           unsigned long long propagations) {
    std::printf("c read %.3f s, solve %.3f s, conflicts %llu, decisions %llu, propagations %llu\n",
                static_cast<double>(read_end - read_start) / 1e6, static_cast<double>(solve_end - read_end) / 1e6,
                conflicts, decisions, propagations);
}

// True when every clause read has a literal `is_true` accepts; otherwise
// false with the index of the first clause that has none.
template <typename IsTrue>
bool model_satisfies(const zb::sat::cnf_storage& storage, IsTrue is_true, std::size_t& failed_clause) {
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
        if (is_true(v)) satisfied = true;
    }
    return true;
}

// Prints the answer line and gives the exit code: 10 for a satisfiable answer
// whose model (`is_true`) satisfies every clause read, 1 when it does not,
// 20 for unsatisfiable, 0 for anything else.
template <typename IsTrue>
int report_answer(zb::result_status status, const zb::sat::cnf_storage& storage, IsTrue is_true) {
    switch (status) {
        case zb::result_status::sat: {
            std::size_t failed = 0;
            if (!model_satisfies(storage, is_true, failed)) {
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

}  // namespace sat_bench

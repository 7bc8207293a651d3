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
#include "core/store/param_manager.h"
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

}  // namespace sat_bench

#pragma once
// The two enumerations every solver component shares: which component it is
// (zb::algorithm_type) and how its last run ended (zb::result_status).
// A winner among components is the smallest non-zero status, so the
// numbering of result_status is part of the behaviour.

#include <cstdint>

#include "core/services/types.h"

namespace zb {

enum class algorithm_type : std::uint8_t {
    cdst = 0,
    glcs = 1,
    ksat = 2,
    ziru = 3,
    kova = 4,
    plps = 5,
    linh = 6,
    scip = 7,
};

enum class result_status : std::uint8_t {
    unknown = 0,
    sat = 10,
    feasible = 10,
    unsat = 20,
    infeasible = 20,
    unsat_core = 21,
    unbounded = 22,
    optimum = 30,
    error = 101,
    timeout = 102,
    abort = 103,
};

// Types 0 to 3 answer with witness data, types 4 to 7 with an LP solution.
inline bool is_sat_algorithm_type(algorithm_type type) { return static_cast<std::uint8_t>(type) <= 3; }

// The log module a component writes under; its name is also the printed name
// of the algorithm type. Values above 7 give module 0, printed as a blank.
inline logs::module_type get_algorithm_log_module(algorithm_type type) {
    switch (type) {
        case algorithm_type::cdst: return logs::module_type::cdst;
        case algorithm_type::glcs: return logs::module_type::glcs;
        case algorithm_type::ksat: return logs::module_type::ksat;
        case algorithm_type::ziru: return logs::module_type::msat;
        case algorithm_type::kova: return logs::module_type::kova;
        case algorithm_type::plps: return logs::module_type::plps;
        case algorithm_type::linh: return logs::module_type::linh;
        case algorithm_type::scip: return logs::module_type::scip;
    }
    return logs::module_type::none;
}

// Printed name of a status in the SAT solvers' logs (SAT, UNSAT, ...);
// "wrong_status" for a value no status has.
inline const char* get_result_status_name(result_status status) {
    switch (status) {
        case result_status::unknown: return "UNKNOWN";
        case result_status::sat: return "SAT";
        case result_status::unsat: return "UNSAT";
        case result_status::unsat_core: return "UNSAT_CORE";
        case result_status::unbounded: return "UNSAT_UNBOUNDED";
        case result_status::optimum: return "OPTIMUM";
        case result_status::error: return "ERROR";
        case result_status::timeout: return "TIMEOUT";
        case result_status::abort: return "ABORT";
    }
    return "wrong_status";
}

// The same for a status held as a number (a solver's exit code); any value
// outside 0..255 is "wrong_status" too.
inline const char* get_result_status_name(int value) {
    if (value < 0 || value > 255) return "wrong_status";
    return get_result_status_name(static_cast<result_status>(value));
}

// Printed name of a status; "wrong_status" for a value no status has.
inline const char* get_lp_result_status_name(result_status status) {
    switch (status) {
        case result_status::unknown: return "UNKNOWN";
        case result_status::sat: return "FEASIBLE";
        case result_status::unsat: return "INFEASIBLE";
        case result_status::unsat_core: return "UNSAT_CORE";
        case result_status::unbounded: return "UNBOUNDED";
        case result_status::optimum: return "OPTIMUM";
        case result_status::error: return "ERROR";
        case result_status::timeout: return "TIMEOUT";
        case result_status::abort: return "ABORT";
    }
    return "wrong_status";
}

}  // namespace zb

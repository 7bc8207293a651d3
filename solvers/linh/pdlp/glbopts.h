#pragma once

// FOLP-C's shared constants: matrix storage forms, termination codes, row
// kinds of the solver form and the sizes of its parameter arrays.

#include <cstdint>
#include <limits>

namespace linh::folp {

enum FOLP_MATRIX_FORMAT : std::int32_t { DENSE = 0, CSR = 1, CSC = 2, CSR_CSC = 3 };

enum FOLP_TERMINATION_CODE : std::int32_t {
    OPTIMAL = 0,
    INFEASIBLE = 1,
    UNBOUNDED = 2,
    INFEASIBLE_OR_UNBOUNDED = 3,
    TIMELIMIT_OR_ITERLIMIT = 4,
    FEASIBLE = 5,
};

enum FOLP_ITERATE_KIND : std::int32_t { LAST_ITERATE = 0, AVERAGE_ITERATE = 1 };

// How a row of the caller's LP appears in the solver form.
enum FOLP_CONSTRAINT_TYPE : std::int32_t { EQ = 0, LEQ = 1, GEQ = 2, BOUND = 3 };

enum FOLP_LINE_SEARCH : std::int32_t { LINE_SEARCH_FIXED = 0, LINE_SEARCH_MALITSKY_POCK = 1, LINE_SEARCH_ADAPTIVE = 2 };

inline constexpr int N_INT_USER_PARAM = 12;
inline constexpr int N_FLOAT_USER_PARAM = 6;

// Indices into the integer and double parameter arrays.
enum FOLP_INT_PARAM : int {
    N_ITER_LIM = 0,
    IF_SCALING = 1,
    I_SCALING_METHOD = 2,
    E_LINE_SEARCH_METHOD = 3,
    E_RESTART_METHOD = 4,
    IF_RUIZ_SCALING = 5,
    IF_L2_SCALING = 6,
    IF_PC_SCALING = 7,
    N_LOG_LEVEL = 8,
    N_LOG_INTERVAL = 9,
    IF_PRESOLVE = 10,
};
enum FOLP_FLOAT_PARAM : int {
    D_SCALING_LIMIT = 0,
    D_PRIMAL_TOL = 1,
    D_DUAL_TOL = 2,
    D_GAP_TOL = 3,
    D_FEAS_TOL = 4,
    D_TIME_LIM = 5,
};

inline constexpr double folp_infinity = std::numeric_limits<double>::infinity();
// Bounds beyond this magnitude count as infinite when LINH's LP is formulated.
inline constexpr double folp_bound_limit = 1e20;
// Every work buffer holds at least this many doubles.
inline constexpr int folp_min_buffer = 2048;
// Text buffers for log lines.
inline constexpr int folp_line = 250;
inline constexpr int folp_iter_line = 450;

// The four log hooks: one finished text each to LINH's log at error,
// warning, info and debug level (the debug level writes nothing).
void logc_e(const char* text);
void logc_w(const char* text);
void logc_i(const char* text);
void logc_d(const char* text);

}  // namespace linh::folp

#pragma once
// Shared pieces of the scip tests: where the SCIP 10 library is, a
// test environment with the "scip.*" table, a loaded library, and the small
// model files the tests solve.

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>

#include "core/base/library_loader.h"
#include "core/testing/service_env.h"

namespace scipa::testing {

inline constexpr double inf = std::numeric_limits<double>::infinity();

// The SCIP 10 library: VELMAR_SCIP_LIB from the environment, else the one
// found at configure time; empty when there is none.
std::string scip_library_path();

// Why the library tests are skipped when there is no library.
inline constexpr const char* c_no_library =
    "no SCIP 10 library: install pyscipopt==6.3.0 (scripts/setup) or set VELMAR_SCIP_LIB";

#define SCIP_LIBRARY_OR_SKIP()                                                                             \
    do {                                                                                                   \
        if (::scipa::testing::scip_library_path().empty()) GTEST_SKIP() << ::scipa::testing::c_no_library; \
    } while (0)

// The scip table registered, and the library loaded when there is one.
class scip_env : public zb::testing::service_env {
public:
    scip_env();
    zb::library_loader loader;
    // Sets configuration keys as the command does (scip_ keys kept for the
    // library).
    void set(const std::map<std::string, std::string>& keys) { params().set_values_from_str_map(keys); }
};

// max 5x + 4y s.t. 6x + 4y <= 24, x + 2y <= 6, x, y integer in [0, 10]:
// optimum 20 at (4, 0).
inline constexpr const char* c_small_mip =
    "Maximize\n obj: 5 x + 4 y\nSubject To\n c1: 6 x + 4 y <= 24\n c2: x + 2 y <= 6\n"
    "Bounds\n 0 <= x <= 10\n 0 <= y <= 10\nGeneral\n x y\nEnd\n";
// x + y >= 3 with x, y in [0, 1]: infeasible.
inline constexpr const char* c_infeasible_lp =
    "Minimize\n obj: x + y\nSubject To\n c1: x + y >= 3\nBounds\n 0 <= x <= 1\n 0 <= y <= 1\nEnd\n";
// max x + y s.t. x - y <= 1, x, y >= 0: unbounded.
inline constexpr const char* c_unbounded_lp = "Maximize\n obj: x + y\nSubject To\n c1: x - y <= 1\nEnd\n";

// The library's presolve and propagation switched off: its search then
// answers from its own LP and branching alone.
inline const std::map<std::string, std::string>& search_off_keys() {
    static const std::map<std::string, std::string> keys = {{"scip_presolving/maxrounds", "0"},
                                                            {"scip_propagating/maxroundsroot", "0"},
                                                            {"scip_propagating/maxrounds", "0"}};
    return keys;
}

// A MIP of the benchmark corpus that takes the library well over a moment
// (a test that reads it starts with ZB_REQUIRE_CORPUS("mip")).
std::string slow_mip_path();

}  // namespace scipa::testing

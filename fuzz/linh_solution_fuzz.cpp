// libFuzzer target of LINH's solution file and basis file readers, over a
// model with columns x, y and rows r0, r1, r2: the input is read as a
// solution file (with names, then by position) and as a basis file.
//
//   fuzz_linh_solution -max_total_time=300 corpus/ fuzz/seeds/linh_solution/

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "fuzz/linh_env.h"
#include "solvers/linh/io/HgSolutionFiles.h"
#include "solvers/testing/linh_lp.h"

namespace {

// Columns x, y in [0, 10]; free rows r0 = x + y, r1 = x + 2 y, r2 = y.
linh::HgLp threeRowLp(bool names) {
    constexpr double inf = linh::kHgInf;
    linh::HgLp lp =
        linh::testing::denseLp({1, 1}, {0, 0}, {10, 10}, {-inf, -inf, -inf}, {inf, inf, inf}, {{1, 1}, {1, 2}, {0, 1}});
    if (names) {
        lp.col_names_ = {"x", "y"};
        lp.row_names_ = {"r0", "r1", "r2"};
    }
    return lp;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static linh::fuzzing::linh_env env;
    const std::string path = env.write(data, size, "sol");
    for (const bool names : {true, false}) {
        linh::HgLp lp = threeRowLp(names);
        linh::HgBasis basis;
        linh::HgSolution solution;
        linh::readSolutionFile(path, env.options, lp, basis, solution, 0);
    }
    linh::HgLp lp = threeRowLp(true);
    linh::HgBasis basis;
    basis.col_status.assign(2, linh::HgBasisStatus::kLower);
    basis.row_status.assign(3, linh::HgBasisStatus::kLower);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    linh::readBasisStream(env.options.log_options, lp, basis, in);
    return 0;
}

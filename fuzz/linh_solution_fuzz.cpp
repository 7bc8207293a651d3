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

namespace {

linh::HgLp makeLp(bool names) {
    linh::HgLp lp;
    lp.num_col_ = 2;
    lp.num_row_ = 3;
    lp.col_cost_ = {1, 1};
    lp.col_lower_ = {0, 0};
    lp.col_upper_ = {10, 10};
    lp.row_lower_ = {-linh::kHgInf, -linh::kHgInf, -linh::kHgInf};
    lp.row_upper_ = {linh::kHgInf, linh::kHgInf, linh::kHgInf};
    lp.a_matrix_.num_col_ = 2;
    lp.a_matrix_.num_row_ = 3;
    lp.a_matrix_.start_ = {0, 2, 5};
    lp.a_matrix_.index_ = {0, 1, 0, 1, 2};
    lp.a_matrix_.value_ = {1, 1, 1, 2, 1};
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
        linh::HgLp lp = makeLp(names);
        linh::HgBasis basis;
        linh::HgSolution solution;
        linh::readSolutionFile(path, env.options, lp, basis, solution, 0);
    }
    linh::HgLp lp = makeLp(true);
    linh::HgBasis basis;
    basis.col_status.assign(2, linh::HgBasisStatus::kLower);
    basis.row_status.assign(3, linh::HgBasisStatus::kLower);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    linh::readBasisStream(env.options.log_options, lp, basis, in);
    return 0;
}

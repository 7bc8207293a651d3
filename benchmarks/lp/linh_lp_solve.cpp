// linh_lp_solve: solves one LP model file with LINH and prints the outcome
// (see lp_solve_main.h).

#include "benchmarks/lp/lp_solve_main.h"
#include "solvers/linh/component/linh_algorithm.h"

int main(int argc, char** argv) {
    return lp_solve_main<linhg::linh_algorithm>(argc, argv, "linh_lp_solve", "linh", {{"linh.output_flag", "false"}});
}

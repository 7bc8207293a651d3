// kova_lp_solve: solves one LP model file with KOVA and prints the outcome
// (see lp_solve_main.h).

#include "benchmarks/lp/lp_solve_main.h"
#include "solvers/kova/kova_algorithm.h"

int main(int argc, char** argv) {
    return lp_solve_main<zb::kova::kova_algorithm>(argc, argv, "kova_lp_solve", "kova",
                                                   {{"kova.show_solution_progress", "false"}});
}

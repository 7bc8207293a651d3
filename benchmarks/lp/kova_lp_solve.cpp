// kova_lp_solve: solves one LP model file with KOVA and prints the outcome
// (see lp_solve_main.h).

#include <memory>

#include "benchmarks/lp/lp_solve_main.h"
#include "solvers/kova/kova_algorithm.h"
#include "solvers/pmip/pm_controller.h"

namespace {

// KOVA as the manager makes it: holding a parallel-MIP controller per run.
class kova_component : public zb::kova::kova_algorithm {
public:
    kova_component() : kova_algorithm([] { return std::make_shared<zb::kova::pmip::pm_controller>(); }) {}
};

}  // namespace

int main(int argc, char** argv) {
    return lp_solve_main<kova_component>(argc, argv, "kova_lp_solve", "kova",
                                         {{"kova.show_solution_progress", "false"}});
}

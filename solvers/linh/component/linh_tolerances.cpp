// The tolerances a LINH solve keeps its answer to. A value looser than
// LINH's default is the user's to choose, and the answer check does not read
// it: where it lets a point through that fails the check, or a claim whose
// certificate fails, the solve again runs at the default, the looser values
// put back after it.

#include <limits>
#include <string>
#include <vector>

#include "core/base/ssb.h"
#include "core/services/log.h"
#include "solvers/linh/component/linh_algorithm_impl.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/wrapper/linh_param.h"

namespace linhg {

namespace {

struct solve_tolerance {
    const char* name;
    double linh::HgOptions::*value;
};

// The feasibility and optimality tolerances of the simplex, the interior
// point method and the first-order method.
constexpr solve_tolerance c_solve_tolerances[] = {
    {"kkt_tolerance", &linh::HgOptions::kkt_tolerance},
    {"primal_feasibility_tolerance", &linh::HgOptions::primal_feasibility_tolerance},
    {"dual_feasibility_tolerance", &linh::HgOptions::dual_feasibility_tolerance},
    {"primal_residual_tolerance", &linh::HgOptions::primal_residual_tolerance},
    {"dual_residual_tolerance", &linh::HgOptions::dual_residual_tolerance},
    {"optimality_tolerance", &linh::HgOptions::optimality_tolerance},
    {"ipm_optimality_tolerance", &linh::HgOptions::ipm_optimality_tolerance},
    {"pdlp_optimality_tolerance", &linh::HgOptions::pdlp_optimality_tolerance},
};

const linh::HgOptions& default_options() {
    static const linh::HgOptions defaults;
    return defaults;
}

}  // namespace

default_tolerances_scope::default_tolerances_scope(linh::linh_solver& solver) : solver_(solver) {
    for (const solve_tolerance& tolerance : c_solve_tolerances) {
        const double value = solver.getOptions().*tolerance.value;
        const double standard = default_options().*tolerance.value;
        if (!(value > standard)) continue;
        loose_.push_back({tolerance.name, value});
        solver.setOptionValue(tolerance.name, standard);
    }
}

default_tolerances_scope::~default_tolerances_scope() {
    for (const loose_tolerance& tolerance : loose_) solver_.setOptionValue(tolerance.name, tolerance.value);
}

std::string default_tolerances_scope::text() const {
    std::string text;
    for (const loose_tolerance& tolerance : loose_) {
        if (!text.empty()) text += ", ";
        text += "linh." + std::string(tolerance.name) + "=" + zb::ssb("%g", tolerance.value).c_str();
    }
    return text;
}

bool linh_algorithm_impl::solve_again_at_default_tolerances(double elapsed) {
    linh::linh_solver& solver = *wrapper.solver;
    const double limit = linh_param::get_double(linh_param::time_limit);
    const double left = limit > 0.0 ? limit - elapsed : std::numeric_limits<double>::infinity();
    if (!(left > 0.0)) return false;
    const default_tolerances_scope defaults(solver);
    if (defaults.loose().empty()) return false;
    ZB_LOG_TO(linh, warning,
              "LINH ends without an answer at %s: solving again at LINH's default tolerances (%.3f s left of the "
              "time limit).",
              defaults.text(), left);
    // The solver's clock counts on over its runs: the run stops where the
    // time left of the component's limit ends.
    const double saved_limit = solver.getOptions().time_limit;
    if (left < std::numeric_limits<double>::infinity()) solver.setOptionValue("time_limit", solver.getRunTime() + left);
    solver.clearSolver();
    const bool ran = wrapper.run_loaded_model();
    solver.setOptionValue("time_limit", saved_limit);
    return ran;
}

void linh_algorithm_impl::note_road_without_answer(const std::string& road) {
    add_user_note("LINH: the " + road +
                  " solve ends without an answer (the log says why); -linh.solver=simplex solves the LP by the "
                  "simplex");
}

bool linh_algorithm_impl::lp_without_answer() const {
    if (!wrapper.solver) return false;
    const linh::linh_solver& solver = *wrapper.solver;
    const linh::HgModelStatus ended = solver.getModelStatus();
    return (ended == linh::HgModelStatus::kUnknown || ended == linh::HgModelStatus::kSolveError) &&
           !solver.getLp().isMip();
}

bool linh_algorithm_impl::road_without_answer() const {
    return lp_without_answer() && !simplex_road(wrapper.solver->getOptions());
}

}  // namespace linhg

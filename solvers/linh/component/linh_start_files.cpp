// The start files of a LINH run ("linh.read_solution_file",
// "linh.read_basis_file"): read by the component before the solve, so that a
// file that does not fit the model is set aside with a note and the model is
// solved all the same (the solver's own read at the start of its run would
// end the run without an answer). A solution file may be one the system
// wrote (the solution folder's files, read against the model as read) or
// one in LINH's own style.

#include <string>
#include <vector>

#include "core/services/log.h"
#include "core/store/param_table.h"
#include "solvers/linh/component/linh_algorithm_impl.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/wrapper/linh_param.h"

namespace linhg {

void linh_algorithm_impl::set_start_file_aside(const std::string& key, const std::string& file,
                                               const std::string& reason) {
    const std::string note =
        "the start file <" + file + "> of -" + key + " is not used: " + reason + "; the model is solved without it";
    ZB_LOG_TO(linh, warning, "%s", note);
    add_user_note("LINH: " + note);
}

void linh_algorithm_impl::read_start_solution(const std::string& file) {
    const char* key = "linh.read_solution_file";
    linh::linh_solver& solver = *wrapper.solver;
    if (!zb::lp::lp_model::is_saved_solution_file(file)) {
        if (solver.readSolution(file, 0) != linh::HgStatus::kOk)
            set_start_file_aside(key, file, "LINH cannot read it (the log says why)");
        return;
    }
    // The system's file holds the values of the model as read: the solver
    // holds that model unless PLPS reduced it.
    if (work_model != m_lp_model) {
        set_start_file_aside(key, file, "it holds the values of the model as read, which PLPS has reduced");
        return;
    }
    std::vector<double> values;
    std::string reason;
    if (!m_lp_model->read_saved_solution(file, values, reason)) {
        set_start_file_aside(key, file, reason);
        return;
    }
    linh::HgSolution start;
    start.col_value = std::move(values);
    start.value_valid = true;
    if (solver.setSolution(start) == linh::HgStatus::kError)
        set_start_file_aside(key, file, "LINH refuses its values (the log says why)");
}

void linh_algorithm_impl::read_start_files() {
    linh::linh_solver& solver = *wrapper.solver;
    // Taken from the solver's options, so that neither its run nor a solve
    // again reads them a second time.
    const std::string solution_file = solver.getOptions().read_solution_file;
    const std::string basis_file = solver.getOptions().read_basis_file;
    solver.setOptionValue(linh::kReadSolutionFileString, std::string());
    solver.setOptionValue(linh::kReadBasisFileString, std::string());
    if (!solution_file.empty()) read_start_solution(solution_file);
    if (!basis_file.empty() && solver.readBasis(basis_file) != linh::HgStatus::kOk)
        set_start_file_aside("linh.read_basis_file", basis_file,
                             "it is no basis of the model LINH solves (the log says why)");
}

void linh_algorithm_impl::set_start_files_aside(const std::string& reason) {
    for (const zb::store::param id : {linh_param::read_solution_file, linh_param::read_basis_file}) {
        const std::string file = linh_param::get_string(id);
        if (!file.empty()) set_start_file_aside(zb::store::find_row(linh_param::rows(), id)->key, file, reason);
    }
}

}  // namespace linhg

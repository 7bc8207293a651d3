#pragma once
// Shared fixtures of the simplex tests: a process-wide root with a
// capturing log manager and a parameter manager holding the KOVA table, a
// compact description of small LPs that builds an lp_storage, and a solve
// helper. Every solve runs with "kova.time_limit" set.

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/stat/profiler.h"
#include "core/store/param_manager.h"
#include "core/testing/test_root.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"
#include "solvers/kova/model/kova_param.h"
#include "solvers/kova/simplex/simplex_solver.h"

namespace zb::kova::testing {

inline constexpr double inf = std::numeric_limits<double>::infinity();

// A root over a capturing log, a profiler and a parameter manager with the
// KOVA table; every solve of a test is bounded by "kova.time_limit". The
// tests of the solver's parts read working values in the model's own units:
// scaling, on by default, is off unless a test asks for it.
class kova_env {
public:
    kova_env() : m_root(make_table()) {
        m_params.init();
        kova_param::init_map(m_params);
        set({{"kova.time_limit", "20"}, {"kova.use_scaling", "false"}});
    }
    void set(const std::map<std::string, std::string>& values) { m_params.set_values_from_str_map(values); }
    zb::store::param_manager& params() { return m_params; }
    zb::testing::capture_log_manager& log() { return m_log; }
    zb::stat::profiler& profiler() { return m_profiler; }
    bool contains(const std::string& text) const { return m_log.contains(text); }
    bool contains_part(const std::string& text) const { return m_log.contains_part(text); }
    // Texts of the messages that contain `part`, in order.
    std::vector<std::string> lines_with(const std::string& part) const { return m_log.lines_with(part); }

private:
    zb::service_table make_table() {
        zb::service_table table;
        table.log_manager = &m_log;
        table.param_manager = &m_params;
        table.profiler = &m_profiler;
        return table;
    }
    zb::testing::capture_log_manager m_log;
    zb::store::param_manager m_params;
    zb::stat::profiler m_profiler;
    zb::testing::test_root m_root;
};

struct lp_column {
    double lower = 0.0;
    double upper = inf;
    double cost = 0.0;
    bool integer = false;
};

struct lp_row {
    double left = -inf;
    double right = inf;
    std::vector<std::pair<unsigned, double>> cells;  // (column, coefficient)
};

struct tiny_lp {
    bool maximize = false;
    std::vector<lp_column> columns;
    std::vector<lp_row> rows;

    std::shared_ptr<zb::lp::lp_storage> storage() const {
        auto st = std::make_shared<zb::lp::lp_storage>();
        st->set_model_name("tiny");
        for (unsigned j = 0; j < columns.size(); ++j) {
            st->add_var(zb::lp::name_string(("x" + std::to_string(j)).c_str()));
            st->set_var_bound_info(j, columns[j].lower, columns[j].upper);
            if (columns[j].integer) st->set_var_as_integer(j);
        }
        st->update_objective_size(columns.size());
        for (unsigned j = 0; j < columns.size(); ++j)
            if (columns[j].cost != 0.0) st->add_objective_item(j, columns[j].cost);
        for (unsigned i = 0; i < rows.size(); ++i) {
            const lp_row& row = rows[i];
            zb::lp::ineq_type kind = zb::lp::ineq_type::less_equal;
            if (row.left == row.right)
                kind = zb::lp::ineq_type::equality;
            else if (row.right == inf)
                kind = zb::lp::ineq_type::greater_equal;
            st->add_row_info(kind, zb::lp::name_string(("r" + std::to_string(i)).c_str()));
            st->set_row_borders(i, row.left, row.right);
            for (const auto& [col, value] : row.cells) st->add_cell(i, col, value);
        }
        st->set_maximization(maximize);
        st->validate_data();
        st->build_var_map();
        return st;
    }
};

struct solve_result {
    zb::result_status outcome = zb::result_status::unknown;
    problem_status_type problem_status = problem_status_type::abnormal;
    double objective = 0.0;
    bool valid = false;
    std::vector<double> x;
    unsigned long long iterations = 0;
};

// init, load and model preparation: the state a solve starts from.
inline bool prepare(simplex_solver& solver, const tiny_lp& lp) {
    if (!solver.init()) return false;
    auto storage = lp.storage();
    if (!solver.load_from_storage(storage)) return false;
    return solver.initialize_model(solver.input_model);
}

// init, load and solve on a fresh solver with the current settings.
inline solve_result solve_lp(const tiny_lp& lp, simplex_solver* keep = nullptr) {
    simplex_solver local;
    simplex_solver& solver = keep != nullptr ? *keep : local;
    solve_result result;
    if (!solver.init()) return result;
    auto storage = lp.storage();
    if (!solver.load_from_storage(storage)) return result;
    result.outcome = solver.solve();
    result.problem_status = solver.problem_status;
    const zb::lp::lp_solution& solution = solver.input_model->get_solution();
    result.objective = solution.get_objective_value();
    result.valid = solution.is_valid();
    for (unsigned long long j = 0; j < solution.get_x_size(); ++j) result.x.push_back(solution.get_x(j));
    result.iterations = solver.phase_one_iterations + solver.phase_two_iterations;
    return result;
}

}  // namespace zb::kova::testing

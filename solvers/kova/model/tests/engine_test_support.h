#pragma once
// Small fixtures of the basis-engine tests: LP models from dense tables,
// random sparse matrices, dense reference algebra, and a process root with
// a parameter manager that holds the KOVA settings.

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/base/basic_types.h"
#include "core/store/core_params.h"
#include "core/store/param_manager.h"
#include "core/testing/test_root.h"
#include "math/sparse_matrix.h"
#include "math/vec.h"
#include "model/lp_model.h"
#include "solvers/kova/model/dual_model.h"
#include "solvers/kova/model/kova_param.h"

namespace kova_test {

using zb::u64;
using dense = std::vector<std::vector<double>>;
constexpr double inf = std::numeric_limits<double>::infinity();

// An LP model with the given matrix (rows of the table), row borders, column
// limits and costs; empty bound lists leave the defaults ([0, inf) columns,
// free rows).
struct lp_data {
    dense a;
    std::vector<double> left;
    std::vector<double> right;
    std::vector<double> lower;
    std::vector<double> upper;
    std::vector<double> cost;
};

inline std::shared_ptr<zb::lp::lp_model> make_model(const lp_data& lp) {
    auto model = std::make_shared<zb::lp::lp_model>();
    const u64 m = lp.a.size();
    const u64 n = m == 0 ? 0 : lp.a[0].size();
    model->init_memory(m, n, false);
    for (u64 i = 0; i < m; ++i)
        for (u64 j = 0; j < n; ++j)
            if (lp.a[i][j] != 0.0) model->load_cell_to_constraint_matrix(i, j, lp.a[i][j]);
    model->rebuild_constraint_matrix_mesh();
    for (u64 i = 0; i < lp.left.size(); ++i) model->set_left_border(i, lp.left[i]);
    for (u64 i = 0; i < lp.right.size(); ++i) model->set_right_border(i, lp.right[i]);
    for (u64 j = 0; j < lp.lower.size(); ++j) model->set_lower_limit(j, lp.lower[j]);
    for (u64 j = 0; j < lp.upper.size(); ++j) model->set_upper_limit(j, lp.upper[j]);
    for (u64 j = 0; j < lp.cost.size(); ++j) model->set_objective_coef(j, lp.cost[j]);
    return model;
}

inline std::shared_ptr<zb::kova::dual_model> make_working_model(const lp_data& lp) {
    auto working = std::make_shared<zb::kova::dual_model>();
    working->assign_from(*make_model(lp));
    return working;
}

// A random sparse square matrix with a guaranteed non-singular structure:
// a random permutation carries a strong diagonal, other cells have the
// given density.
inline dense random_matrix(u64 n, double density, std::uint32_t seed) {
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::uniform_real_distribution<double> coin(0.0, 1.0);
    std::vector<u64> perm(n);
    for (u64 i = 0; i < n; ++i) perm[i] = i;
    std::shuffle(perm.begin(), perm.end(), engine);
    dense a(n, std::vector<double>(n, 0.0));
    for (u64 i = 0; i < n; ++i)
        for (u64 j = 0; j < n; ++j)
            if (coin(engine) < density) a[i][j] = value(engine);
    for (u64 i = 0; i < n; ++i) a[i][perm[i]] = 2.0 + value(engine);
    return a;
}

inline zb::math::sparse_matrix_t<double> to_sparse(const dense& a) {
    zb::math::sparse_matrix_t<double> s;
    const u64 m = a.size();
    const u64 n = m == 0 ? 0 : a[0].size();
    if (m == 0 || n == 0) return s;
    s.init(0, m, n);
    for (u64 i = 0; i < m; ++i)
        for (u64 j = 0; j < n; ++j)
            if (a[i][j] != 0.0) s.load_cell(i, j, a[i][j]);
    s.rebuild_mesh_from_column_data();
    return s;
}

inline zb::math::vec_t<double> to_vec(const std::vector<double>& v) {
    zb::math::vec_t<double> out(v.size());
    for (u64 i = 0; i < v.size(); ++i) out.set(i, v[i]);
    return out;
}

inline std::vector<double> to_std(const zb::math::vec_t<double>& v) {
    std::vector<double> out(v.size());
    for (u64 i = 0; i < v.size(); ++i) out[i] = v.get(i);
    return out;
}

// A x and A^T y with the dense table.
inline std::vector<double> multiply(const dense& a, const std::vector<double>& x) {
    std::vector<double> out(a.size(), 0.0);
    for (u64 i = 0; i < a.size(); ++i)
        for (u64 j = 0; j < x.size(); ++j) out[i] += a[i][j] * x[j];
    return out;
}

inline std::vector<double> multiply_transposed(const dense& a, const std::vector<double>& y) {
    const u64 n = a.empty() ? 0 : a[0].size();
    std::vector<double> out(n, 0.0);
    for (u64 i = 0; i < a.size(); ++i)
        for (u64 j = 0; j < n; ++j) out[j] += a[i][j] * y[i];
    return out;
}

inline double max_difference(const std::vector<double>& a, const std::vector<double>& b) {
    double worst = a.size() == b.size() ? 0.0 : inf;
    for (u64 i = 0; i < a.size() && i < b.size(); ++i) worst = std::max(worst, std::fabs(a[i] - b[i]));
    return worst;
}

inline std::vector<double> random_vector(u64 n, std::uint32_t seed, double density = 1.0) {
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::uniform_real_distribution<double> coin(0.0, 1.0);
    std::vector<double> v(n, 0.0);
    for (u64 i = 0; i < n; ++i)
        if (coin(engine) < density) v[i] = value(engine);
    return v;
}

// A root with a capturing log and a parameter manager holding the core and
// the KOVA settings; settings can be changed by key text.
class settings_root {
public:
    explicit settings_root(zb::fs::i_file_system* files = nullptr) : m_root(make_table(files)) {
        zb::core_param::init_map(m_params);
        zb::kova::kova_param::init_map(m_params);
    }
    void set(zb::store::param id, const std::string& text) { m_params.set_value_from_string(id, text); }
    zb::testing::capture_log_manager& log() { return m_log; }
    bool contains(const std::string& text) const { return m_log.contains(text); }
    bool contains_part(const std::string& part) const { return m_log.contains_part(part); }

private:
    zb::service_table make_table(zb::fs::i_file_system* files) {
        zb::service_table table;
        table.log_manager = &m_log;
        table.param_manager = &m_params;
        table.file_system = files;
        return table;
    }

    zb::testing::capture_log_manager m_log;
    zb::store::param_manager m_params;
    zb::testing::test_root m_root;
};

}  // namespace kova_test

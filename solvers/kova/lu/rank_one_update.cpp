/*
 * Keeps the two vectors of a rank-one elementary matrix as lists of non-zeros and solves with it
 * in place. The constructor fills both lists and computes the denominator once; ftran and btran
 * then pass the lists to apply in opposite roles. The lists must stay in ascending index order,
 * because each loop stops at the first index beyond the common length.
 */
#include "solvers/kova/lu/rank_one_update.h"

#include <algorithm>

#include "core/services/log.h"
#include "solvers/kova/model/vec_access.h"

namespace zb::kova {

namespace {

template <typename Entry>
void collect_nonzeros(const zb::math::vec_t<double>& dense, zb::zb_vector<Entry>& out) {
    out.clear();
    const double* values = dense.get_data();
    for (unsigned long long i = 0; i < dense.size(); ++i)
        if (values[i] != 0.0) out.push_back(Entry{i, values[i]});
}

}  // namespace

rank_one_update_rlementary_matrix::rank_one_update_rlementary_matrix(const vec_type& a_u, const vec_type& a_v)
    : u_length(a_u.size()), v_length(a_v.size()) {
    collect_nonzeros(a_u, u);
    collect_nonzeros(a_v, v);
    const u64 m = std::min(u_length, v_length);
    if (m == 0) {
        denominator = 1.0;
        return;
    }
    // u^T v over the common length, in index order: walk the two sparse lists together.
    double s = 0.0;
    u64 a = 0;
    u64 b = 0;
    // Only indices in both lists contribute: with u = {0: 2, 3: 1} and v = {1: 5, 3: 4}, entries 0
    // and 1 are skipped, 3 matches, and the denominator becomes 4 + 1 = 5.
    while (a < u.size() && b < v.size()) {
        if (u[a].index >= m || v[b].index >= m) break;
        if (u[a].index == v[b].index) {
            s = s + u[a].value * v[b].value;
            ++a;
            ++b;
        } else if (u[a].index < v[b].index) {
            ++a;
        } else {
            ++b;
        }
    }
    denominator = s + 1.0;
}

bool rank_one_update_rlementary_matrix::is_singular() const { return is_zero_value(denominator); }

bool rank_one_update_rlementary_matrix::apply(vec_type& x, const zb::zb_vector<entry>& a, u64 a_length,
                                              const zb::zb_vector<entry>& b, u64 b_length, double denominator,
                                              const char* function) {
    if (is_zero_value(denominator)) {
        zb::logs::log_print(zb::logs::level_type::error, zb::logs::module_type::kova, 0, function, __LINE__,
                            []() -> const char* { return zb::ssb("Rank-one elementary matrix is singular!").c_str(); });
        return false;
    }
    double* values = raw_data(x);
    const u64 dot_length = std::min(a_length, x.size());
    double s = 0.0;
    for (const entry& e : a) {
        if (e.index >= dot_length) break;
        s = s + e.value * values[e.index];
    }
    // The sum must be complete before x is overwritten. With u = (1, 0), v = (1, 2) and x = (3,
    // 1), ftran gets s = 5, denominator 2, f = 2.5 and x = (0.5, 1).
    const double f = s / denominator;
    const u64 update_length = std::min(b_length, x.size());
    for (const entry& e : b) {
        if (e.index >= update_length) break;
        values[e.index] = values[e.index] - e.value * f;
    }
    return true;
}

bool rank_one_update_rlementary_matrix::ftran(vec_type& x) const {
    return apply(x, v, v_length, u, u_length, denominator, "ftran");
}

// The transpose is I + v u^T, so the vectors swap roles while the denominator stays the same.
bool rank_one_update_rlementary_matrix::btran(vec_type& x) const {
    return apply(x, u, u_length, v, v_length, denominator, "btran");
}

}  // namespace zb::kova

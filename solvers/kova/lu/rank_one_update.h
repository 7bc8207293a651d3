#pragma once
// zb::kova::rank_one_update_rlementary_matrix: the elementary matrix
// E = I + u v^T of one basis change in the middle product form, kept between
// L and U. It only solves (Sherman-Morrison); it never forms E.
//
// The vectors keep their lengths, but only their non-zero entries are
// stored: every sum and update runs over the common length of the operands,
// in index order, and terms with a zero factor add nothing, so the sparse
// walk gives the results of the dense formulas.

#include "core/base/basic_types.h"
#include "core/base/zb_vector.h"
#include "math/vec.h"

namespace zb::kova {

class rank_one_update_rlementary_matrix {
public:
    using vec_type = zb::math::vec_t<double>;

    rank_one_update_rlementary_matrix(const vec_type& u, const vec_type& v);

    // x := E^-1 x; false (logged, x unchanged) when E is singular.
    bool ftran(vec_type& x) const;
    // x := E^-T x; false (logged, x unchanged) when E is singular.
    bool btran(vec_type& x) const;

    // 1 + v^T u.
    double get_denominator() const { return denominator; }
    bool is_singular() const;

private:
    struct entry {
        u64 index;
        double value;
    };
    // s := sum of a[i] x[i] over i below the length of the vector the
    // entries came from and of x; x[i] -= b[i] s / denominator likewise.
    static bool apply(vec_type& x, const zb::zb_vector<entry>& a, u64 a_length, const zb::zb_vector<entry>& b,
                      u64 b_length, double denominator, const char* function);

    zb::zb_vector<entry> u;
    zb::zb_vector<entry> v;
    u64 u_length = 0;
    u64 v_length = 0;
    double denominator = 1.0;
};

}  // namespace zb::kova

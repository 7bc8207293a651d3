#pragma once
// zb::kova::BasisRepresentation owns the simplex basis of one solve: the
// basis heading (the variable basic at each position), the sparse LU
// factorisation of the basis matrix and the updates applied after each
// pivot (product form, middle product form or Forrest-Tomlin). It answers
// FTRAN (x := B^-1 x) and BTRAN (y := B^-T y), decides when to refactorise,
// repairs a singular basis with logical columns, builds the starting basis
// (triangular crash) and bounds the condition number of the start.
//
// Column p of B is the constraint-matrix column of basis_heading[p]; the
// logical variable n + i has the unit column e_i.
//
// update_count: -1 a factorisation is required; 0 the factors are the LU of
// the current heading (or the factorisation failed, see
// factorization_failed); k > 0 updates applied since.
//
// Calling order: init once per solve (after the working model and the
// variables are built), compute_upper_bound_condition_number, then per
// iteration any number of ftran / btran and one update (or
// update_with_force_refactorization); refactorization when fresh factors are
// wanted; repair_singular_basis when refactorization returned false.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "core/base/basic_types.h"
#include "core/base/zb_vector.h"
#include "math/sparse_matrix.h"
#include "math/vec.h"
#include "solvers/kova/lu/fts_basis.h"
#include "solvers/kova/lu/lu_factorization.h"
#include "solvers/kova/lu/rank_one_update.h"

namespace zb::kova {

class dual_model;
class variables_info;

enum class update_basis_type : std::uint8_t {
    product_form = 0,
    middle_product_form = 1,
    alternative_product_form = 2,
    forrest_tomlin = 3,
};

enum class initial_basis_rule : std::uint8_t {
    none = 0,
    bixby = 1,
    triangular = 2,
    maros = 3,
};

// Lowers A-Z and compares exactly: "product_form"/"pf" 0,
// "middle_product_form"/"mpf" 1, "alternative_product_form"/"apf" 2,
// "forrest_tomlin"/"ft"/"fts" 3; anything else 0.
update_basis_type get_update_basis_type(const std::string& text);
// "none" 0, "bixby" 1, "triangular"/"triang" 2, "maros" 3, any letter case;
// anything else 0.
initial_basis_rule get_initial_basis_rule(const std::string& text);
// Name of an update method as the log prints it.
const char* get_update_basis_type_name(update_basis_type type);

// One candidate of the triangular crash; candidates order lexicographically
// on (category, nonzeros, penalty, column), smallest first.
struct triangular_entry {
    unsigned long long category = 0;
    unsigned long long nonzeros = 0;
    double penalty = 0.0;
    unsigned long long column = 0;

    bool operator<(const triangular_entry& other) const {
        if (category != other.category) return category < other.category;
        if (nonzeros != other.nonzeros) return nonzeros < other.nonzeros;
        if (penalty != other.penalty) return penalty < other.penalty;
        return column < other.column;
    }
};

class BasisRepresentation {
public:
    using vec_type = zb::math::vec_t<double>;
    using index_list = zb::zb_vector<unsigned long long>;

    // Marker of an emptied heading position in the crash.
    static constexpr u64 empty_position = ~0ull;

    // Process-wide one-way flags: the singular-basis diagnostics and the full
    // Forrest-Tomlin self-check each run once per process.
    static inline bool s_singular_dumped = false;
    static inline bool s_fts_full_check_done = false;

    BasisRepresentation() = default;

    // Reads the settings, builds the starting heading (crash) and factorises
    // it. only_zero_cost_columns restricts the crash to zero-cost columns.
    void init(std::shared_ptr<dual_model>& model, std::shared_ptr<variables_info>& variables,
              bool only_zero_cost_columns);
    // Rebuilds the factors of the current heading unless they are fresh.
    bool refactorization();
    // The basis matrix of the current heading (m x heading length).
    bool get_basis_matrix(zb::math::sparse_matrix_t<double>& B) const;
    // `entering` replaces the variable at `position`; alpha = B^-1 a_entering
    // computed before the heading changes (m entries).
    bool update(u64 entering, u64 position, const vec_type& alpha);
    // Writes the heading entry and refactorises at once.
    bool update_with_force_refactorization(u64 entering, u64 position);
    bool ftran(vec_type& x) const;
    bool btran(vec_type& y) const;
    // ftran / btran of a right-hand side whose non-zero entries are listed in
    // `in`; `out` gets, ascending, the indices where the result may be
    // non-zero (every other entry is 0). Same values as ftran / btran.
    bool ftran_sparse(vec_type& x, const index_list& in, index_list& out) const;
    bool btran_sparse(vec_type& y, const index_list& in, index_list& out) const;
    // After a failed refactorisation puts logical columns in; `removed` and
    // `added` list the variables swapped, pairwise.
    bool repair_singular_basis(index_list& removed, index_list& added);
    // The heading of the rows' logical columns (the identity), factorised:
    // the start that always factorises, for a crash basis that does not.
    bool start_from_logical_basis();
    // The triangular crash again, each of its columns kept only where its
    // cells in rows other columns already cover stay within `growth_limit`
    // times those rows' pivots, factorised: the start for a crash basis
    // whose factors do not solve with it (a solve with a triangular basis
    // grows by these ratios, row after row, to overflow on long chains).
    // False where the model was not built with the triangular crash.
    bool start_from_bounded_crash(double growth_limit);
    // The largest error |x_k - 1| of the solve B x = B e, e the ones: how
    // far the fresh factors solve with the heading; +inf where they do not.
    double solve_error_of_ones() const;
    // ||B||_inf times the bound of ||U^-1||_inf; +inf with updates pending.
    double compute_upper_bound_condition_number() const;
    // Splits the fresh LU into the Forrest-Tomlin factor and checks it.
    bool build_fts_from_lu();

    // Crash basis.
    // A column is taken only where each of its cells in a row another
    // column covers is at most `growth_limit` times that row's pivot.
    bool complete_triangular_basis(index_list& heading, bool only_zero_cost_columns, double cost_scale_factor,
                                   double pivot_tolerance,
                                   double growth_limit = std::numeric_limits<double>::infinity()) const;
    // Empties the heading positions of fixed logical columns, for the crash
    // to fill; the count emptied.
    u64 empty_fixed_logicals(index_list& heading) const;
    bool complete_bixby_basis(index_list& heading) const;
    bool complete_maros_basis(index_list& heading, bool only_zero_cost_columns) const;
    u64 get_column_category(u64 j) const;
    double get_column_penalty(u64 j, double scale) const;
    triangular_entry get_triangular_entry(u64 j, double scale) const;

    // Row count m and structural column count n of the working model.
    u64 row_count() const;
    u64 structural_count() const;

    u64 refactor_period = 0;
    initial_basis_rule initial_rule = initial_basis_rule::none;
    // The crash takes zero-cost columns only (as init was told).
    bool crash_zero_cost_only = false;
    update_basis_type update_type = update_basis_type::product_form;
    std::shared_ptr<variables_info> variables;
    std::shared_ptr<dual_model> model;
    index_list basis_heading;
    zb::zb_vector<rank_one_update_rlementary_matrix> rank_one_etas;
    mutable LU_factorization_matrix lu;
    mutable fts_basis fts;
    std::int64_t update_count = -1;
    // The last factorisation of the heading failed: until a factorisation
    // succeeds (after a repair) the solves refuse and refactorization()
    // tries again instead of reporting fresh factors.
    bool factorization_failed = false;

    // Forces a refactorisation: the count becomes -1.
    bool force_refactorization();

private:
    // Logs what makes the basis singular and dumps it into the log folder.
    void run_singular_diagnostics() const;
    // Dense copy of the constraint column of variable j (m entries).
    void load_column(u64 j, vec_type& out) const;

    lu_factors m_fts_record;
    mutable vec_type m_column;
    mutable vec_type m_row;
};

}  // namespace zb::kova

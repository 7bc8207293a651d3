#pragma once
// The two values an LP or MIP solve ends in:
// - lp_solution: the variable values in column order, the objective value
//   (+infinity for none) and a validity flag set by whoever declares the
//   solution complete;
// - lp_solution_info: the outcome and statistics of the solve.
// Both are plain copyable values; across the Python boundary they are held
// by shared pointers. Nothing here recomputes an objective value.

#include <cstdint>

#include "core/services/algorithm_types.h"
#include "math/vec.h"
#include "model/lp_types.h"

namespace zb::lp {

class lp_solution {
public:
    // The value of new entries of x.
    static constexpr double zero = 0.0;

    lp_solution() = default;

    // x becomes n zeros; no objective value; not valid.
    void init(unsigned long long n);
    // x emptied (its capacity may stay); no objective value; not valid.
    void clear();
    void set(const lp_solution& other);
    // x grows with zeros or is cut to n entries; the other fields stay.
    void resize_x(unsigned long long n) { x.resize(n, zero); }
    unsigned long long get_x_size() const { return x.size(); }
    // Entries with |v| > 2^-51 (NaN included).
    unsigned long long calc_non_zero_x_count() const;
    const zb::math::vec_t<double>& get_full_x() const { return x; }
    // x becomes a copy of values and the solution is marked valid; the
    // objective value stays.
    void set_full_x(const zb::math::vec_t<double>& values);

    // Entry access. An index at or beyond get_x_size() touches nothing: it is
    // logged as an error and get_x gives 0.
    double get_x(unsigned long long i) const {
        if (i < x.size()) return x.get(i);
        report_bad_index("get_x", i);
        return zero;
    }
    void set_x(unsigned long long i, double v) {
        if (i < x.size())
            x.set(i, v);
        else
            report_bad_index("set_x", i);
    }
    void add_x(unsigned long long i, double v) {
        if (i < x.size())
            x.set(i, v + x.get(i));
        else
            report_bad_index("add_x", i);
    }
    void mul_x(unsigned long long i, double v) {
        if (i < x.size())
            x.set(i, v * x.get(i));
        else
            report_bad_index("mul_x", i);
    }

    // Valid flag set, x not empty and an objective value other than
    // +infinity (NaN and -infinity pass).
    bool is_valid() const { return valid && !x.is_empty() && objective_value != c_infinity; }
    void set_valid(bool flag) { valid = flag; }
    double get_objective_value() const { return objective_value; }
    void set_objective_value(double v) { objective_value = v; }

    zb::math::vec_t<double> x;
    double objective_value = c_infinity;
    bool valid = false;

private:
    void report_bad_index(const char* operation, unsigned long long i) const;
};

// What ended a solve without a proven answer; none when nothing did (the
// answer is proven, or the solver gave no reason).
enum class end_cause : std::uint8_t {
    none = 0,
    time_limit,
    node_limit,
    iteration_limit,
    solution_limit,
    interrupted,
    // The solver found the model infeasible or unbounded and proved neither.
    infeasible_or_unbounded,
    // The relative gap between the best point and the bound came within the
    // limit asked for.
    gap_limit,
    memory_limit,
    // Another limit of the solver's own (its parameters name it).
    solver_limit,
    // The search discarded every point at or beyond the objective bound
    // asked for and found none better: the model may still be feasible.
    objective_bound,
};

class lp_solution_info {
public:
    lp_solution_info() = default;

    // Every field back to its default.
    void reset() { *this = lp_solution_info(); }
    void set(const lp_solution_info& other) { *this = other; }
    // "result_status = .. (..); solving_time = .. (sec); solve_gap = ..;
    // dual_bound = ..; total_LP_iters = .."; a text of the zb::ssb ring.
    const char* to_string() const;

    zb::result_status result_status = zb::result_status::unknown;
    double solving_time = 0.0;
    double solve_gap = c_infinity;
    double dual_bound = -c_infinity;
    unsigned long long total_iterations = 0;
    // The solver stopped at its iteration limit before it had an answer.
    bool iteration_limit_reached = false;
    end_cause cause = end_cause::none;
    // The verdict held the claim to a certificate and it held (a dual
    // bound, a ray, a Farkas ray).
    bool certified = false;
    // The answer is one of the LP relaxation of a model with integer or
    // semi-continuous columns.
    bool relaxation_answer = false;
};

// The relative gap of a point of objective `objective` to the bound
// `bound`, as the MIP measures it: 0 when both are 0, infinite when only
// the objective is.
double relative_gap(double objective, double bound);

}  // namespace zb::lp

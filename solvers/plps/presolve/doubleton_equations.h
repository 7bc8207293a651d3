#pragma once
// plps::SimpleSubstitution: eliminates one column of an equation with two
// entries, a*x_s + b*x_t = c, after carrying the bounds of x_s over to x_t;
// the problem update then substitutes x_s out. Two integral columns are
// substituted only when the result stays integral; otherwise the equation
// is only checked for an integral solution within the bounds.

#include <cstdint>

#include "solvers/plps/presolve/presolve_method.h"

namespace plps {

// (g, x, y) with m*x + n*y = g, the greatest common divisor of m and n.
struct EuclidResult {
    std::int64_t g = 0;
    std::int64_t x = 0;
    std::int64_t y = 0;
    friend bool operator==(const EuclidResult&, const EuclidResult&) = default;
};
EuclidResult extended_euclidean(std::int64_t m, std::int64_t n);

class SimpleSubstitution : public PresolveMethod {
public:
    SimpleSubstitution();
    PresolveStatus execute(const Problem& problem, const ProblemUpdate& update, const Num& num, Reductions& reductions,
                           const Timer& timer, int& cause) override;

    // The row at position `pos` of the update's random row order.
    static PresolveStatus perform_simple_substitution_step(const ProblemUpdate& update, const Num& num,
                                                           Reductions& reductions, const Problem& problem, int row);

    // Whether alpha*x_s + beta*x_t = rhs (coprime integral coefficients) has
    // an integral solution within the bounds of s and t; `e` comes from
    // extended_euclidean(|beta|, |alpha|). Infinite bounds limit nothing.
    static bool isConstraintsFeasibleWithGivenBounds(const Num& num, const VariableDomains& domains, double alpha,
                                                     double beta, double rhs, int s, int t, const EuclidResult& e);
};

}  // namespace plps

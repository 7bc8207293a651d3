#pragma once
// Shared checks of the encoder tests: a tiny DPLL over the auxiliary
// variables decides, for every assignment of the input variables, whether
// a clause set has a model extending it; brute force says whether the
// constraint holds under it.

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "encoder/pb/pb_constraint.h"

namespace pbtest {

using Clauses = std::vector<std::vector<int>>;

int maxVarOf(Clauses const& clauses);
// Entry `mask`: the clauses have a model in which variable v (1..n) is
// bit v-1 of `mask`.
std::vector<bool> projectedModels(Clauses const& clauses, int n);
// Entry `mask`: the constraint (with its conditionals) holds.
std::vector<bool> bruteForce(PBL::PBConstraint const& c, int n);
bool literalHolds(int lit, std::uint32_t mask);
// Every variable of the clauses is an input (1..n) or in [first, last].
bool variablesInRange(Clauses const& clauses, int n, int first, int last);

// Weighted literals from (literal, weight) pairs.
inline std::vector<PBL::WeightedLit> terms(std::initializer_list<std::pair<int, std::int64_t>> list) {
    std::vector<PBL::WeightedLit> v;
    for (auto const& [lit, w] : list) v.emplace_back(lit, w);
    return v;
}

// The literals 1..n, each of weight 1.
inline std::vector<PBL::WeightedLit> units(int n) {
    std::vector<PBL::WeightedLit> v;
    for (int i = 1; i <= n; ++i) v.emplace_back(i, 1);
    return v;
}

}  // namespace pbtest

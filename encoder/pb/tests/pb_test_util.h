#pragma once
// Shared checks of the encoder tests: a tiny DPLL over the auxiliary
// variables decides, for every assignment of the input variables, whether
// a clause set has a model extending it; brute force says whether the
// constraint holds under it.

#include <cstdint>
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

}  // namespace pbtest

#pragma once
// plps::Validation: checks that a known solution of the input problem
// survives presolve: its values, restricted to the columns that remain,
// satisfy the reduced problem, and postsolving that restriction gives the
// solution back. Every violation is logged once; the checks never stop early.

#include <string>

#include "solvers/plps/problem/postsolve_storage.h"
#include "solvers/plps/problem/problem.h"
#include "solvers/plps/problem/solution.h"
#include "solvers/plps/problem/status.h"

namespace plps {

class Validation {
public:
    // Reads no file: no solution file format is defined; false.
    static bool parse_solution(const PostsolveStorage& postsolve, const std::string& file_name, Solution& solution);
    // `problem` is the reduced problem, `solution` one of the input problem.
    static bool check_if_solution_is_contained_in_problem(const Problem& problem, const PostsolveStorage& postsolve,
                                                          Solution solution);
    static bool can_reduced_solution_be_recalculated(const Problem& problem, const PostsolveStorage& postsolve,
                                                     const Solution& solution);
    // Both checks on a solution read from `file_name`; logs the verdict.
    static void validateProblem(const Problem& problem, const PostsolveStorage& postsolve, const std::string& file_name,
                                PresolveStatus status);
};

}  // namespace plps

#pragma once
// plps::Postsolve: turns a solution of the reduced problem into a solution of
// the problem a presolve started from. undo() spreads the reduced values onto
// the original indices, walks the postsolve storage's records from the last
// to the first undoing each reduction (primal values always; row duals,
// reduced costs and basis statuses when the solution carries them), then
// checks the result against the original problem.
//
//   Solution full;
//   int failed = Postsolve(storage.tolerances).undo(reduced, full, storage);
//
// The reconstructed solution stays in `full` whether or not the check passed.

#include <vector>

#include "solvers/plps/problem/postsolve_storage.h"
#include "solvers/plps/problem/problem.h"
#include "solvers/plps/problem/solution.h"
#include "solvers/plps/problem/types.h"

namespace plps {

// The column bounds postsolve re-establishes while it undoes bound changes;
// used only for a dual walk (the basis statuses depend on them).
class BoundStorage {
public:
    BoundStorage(const Num& num, int nCols, int nRows, bool enabled);

    void setLower(int col, double value, bool infinite) {
        lower[at(col)] = value;
        lower_infinite[at(col)] = infinite;
    }
    void setUpper(int col, double value, bool infinite) {
        upper[at(col)] = value;
        upper_infinite[at(col)] = infinite;
    }
    // The status of column `col` at value x from the stored bounds.
    VarBasisStatus column_status(int col, double x) const;

    Num tolerances;
    std::vector<double> lower;
    std::vector<double> upper;
    std::vector<bool> lower_infinite;
    std::vector<bool> upper_infinite;
};

class Postsolve {
public:
    explicit Postsolve(const Num& num) : tolerances(num) {}

    // 0 when the reconstructed solution passed the check, 1 when not.
    int undo(const Solution& reduced, Solution& original, const PostsolveStorage& storage) const;
    void copy_from_reduced_to_original(const Solution& reduced, Solution& original,
                                       const PostsolveStorage& storage) const;

    // ---- reconstruction steps of the larger records
    void apply_parallel_col_to_original_solution(Solution& original, const std::vector<int>& indices,
                                                 const std::vector<double>& values, int first,
                                                 BoundStorage& bounds) const;
    void apply_substituted_column_to_original_solution(Solution& original, const std::vector<ReductionType>& types,
                                                       const std::vector<int>& starts, const std::vector<int>& indices,
                                                       const std::vector<double>& values, int position,
                                                       BoundStorage& bounds) const;
    void apply_var_bound_change_forced_by_column_in_original_solution(Solution& original,
                                                                      const std::vector<ReductionType>& types,
                                                                      const std::vector<int>& starts,
                                                                      const std::vector<int>& indices,
                                                                      const std::vector<double>& values, int position,
                                                                      int first, BoundStorage& bounds) const;
    int apply_fix_infinity_variable_in_original_solution(Solution& original, const std::vector<int>& indices,
                                                         const std::vector<double>& values, int first,
                                                         const Problem& originalProblem, BoundStorage& bounds) const;
    void apply_row_bound_change_to_original_solution(Solution& original, const std::vector<ReductionType>& types,
                                                     const std::vector<int>& starts, const std::vector<int>& indices,
                                                     const std::vector<double>& values, int position, int first) const;
    void remove_row_from_basis(Solution& original, const std::vector<ReductionType>& types,
                               const std::vector<int>& starts, const std::vector<int>& indices,
                               const std::vector<double>& values, int position, BoundStorage& bounds) const;

    Num tolerances;

private:
    // Sets the dual of row `row` to 0 where its sign asks for the side
    // (`lhs` or the right one) that the row did not have before.
    static void drop_dual_of_added_side(Solution& original, int row, bool lhs);
    // The feasibility difference of a and b.
    double diff(double a, double b) const;
};

}  // namespace plps

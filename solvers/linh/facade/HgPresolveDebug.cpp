// The reduction bisection of presolve, a developer's aid: it needs the
// facade's solver to solve the reduced and the intermediate LPs, so it lives
// with the facade although it is a member of the presolve store.
#include <string>
#include <vector>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/lp/HgBasisRepair.h"
#include "solvers/linh/lp/HgLpUtils.h"
#include "solvers/linh/presolve/HgPresolve.h"
#include "solvers/linh/util/HgIO.h"

namespace linh::presolve {

namespace {

// Solves an LP with presolve off, from the basis when one is given; false
// unless the solve ends optimal.
bool solveWithoutPresolve(const HgLp& lp, const HgOptions& options, const HgBasis* start, HgSolution& solution,
                          HgBasis& basis, int& iterations) {
    // The outputs are written only after an optimal solve, so on false the caller's solution,
    // basis and iteration count keep the values they had.
    linh_solver solver;
    solver.passOptions(options);
    // Set after passOptions, which would otherwise bring back the caller's presolve setting; the
    // iteration count must belong to this very LP and start basis.
    solver.setOptionValue("presolve", "false");
    HgLp copy = lp;
    solver.passModel(std::move(copy));
    if (start != nullptr) solver.setBasis(*start, "HgPresolve::debug");
    solver.run();
    if (solver.getModelStatus() != HgModelStatus::kOptimal) return false;
    solution = solver.getSolution();
    basis = solver.getBasis();
    iterations = solver.getInfo().simplex_iteration_count;
    return true;
}

// Compresses a vector in original index space to the rows or columns that remain, in the order of
// originalIndex; each index must lie inside values.
template <typename T>
std::vector<T> gather(const std::vector<T>& values, const std::vector<int>& originalIndex) {
    std::vector<T> out;
    out.reserve(originalIndex.size());
    for (const int index : originalIndex) out.push_back(values[static_cast<std::size_t>(index)]);
    return out;
}

}  // namespace

// Finds a reduction whose undoing spoils the basis. Each round presolves the original LP again
// with at most mid reductions, undoes the full stack down to the same depth and starts the simplex
// method from the resulting basis. Zero iterations mean that the postsolved basis was already good
// there.
void HgPresolve::debug(const HgLp& lp, const HgOptions& options) {
    const HgLogOptions& log = options.log_options;
    HgTimer timer;
    HgLp reduced = lp;
    HgPostsolveStack stack;
    stack.initializeIndexMaps(lp.num_row_, lp.num_col_);
    {
        HgPresolve presolver;
        if (!presolver.okSetInput(reduced, options, options.presolve_reduction_limit, &timer)) return;
        if (presolver.run(stack) != HgModelStatus::kNotset) return;
    }
    HgSolution reducedSolution;
    HgBasis reducedBasis;
    int iterations = 0;
    if (!solveWithoutPresolve(reduced, options, nullptr, reducedSolution, reducedBasis, iterations)) return;

    const std::size_t numReductions = stack.numReductions();
    // Without reductions there is nothing to bisect (and no bad one).
    if (numReductions == 0) return;
    // good and bad count reductions still in place. All of them is good, since that is the reduced
    // LP just solved; 0 is taken as bad without a test. With 10 reductions mid is 5; iterations
    // there give bad = 5 and mid = 7, and none at 7 give good = 7 and mid = 6.
    std::size_t good = numReductions;
    std::size_t bad = 0;
    std::size_t mid = numReductions / 2;
    while (good != bad + 1) {
        {
            HgLp copy = lp;
            HgPresolve presolver;
            if (!presolver.okSetInput(copy, options, -1, &timer)) return;
            std::vector<int> rowFlags(static_cast<std::size_t>(lp.num_row_));
            std::vector<int> colFlags(static_cast<std::size_t>(lp.num_col_));
            std::size_t limit = mid;
            presolver.computeIntermediateMatrix(rowFlags, colFlags, limit);
        }
        HgLp intermediate = lp;
        HgPostsolveStack partial;
        partial.initializeIndexMaps(lp.num_row_, lp.num_col_);
        {
            HgPresolve presolver;
            if (!presolver.okSetInput(intermediate, options, static_cast<int>(mid), &timer)) return;
            presolver.run(partial);
        }
        // undoUntil works on copies, so each round starts again from the solution of the fully
        // reduced LP.
        HgSolution solution = reducedSolution;
        HgBasis basis = reducedBasis;
        stack.undoUntil(options, solution, basis, partial.numReductions());
        const std::vector<int>& cols = partial.getOrigColsIndex();
        const std::vector<int>& rows = partial.getOrigRowsIndex();
        // After the undo the vectors use original indices, while the intermediate LP has its own
        // shorter numbering.
        solution.col_value = gather(solution.col_value, cols);
        solution.col_dual = gather(solution.col_dual, cols);
        solution.row_dual = gather(solution.row_dual, rows);
        basis.col_status = gather(basis.col_status, cols);
        basis.row_status = gather(basis.row_status, rows);
        calculateRowValuesQuad(intermediate, solution);
        refineBasis(intermediate, solution, basis);

        HgSolution ignoredSolution;
        HgBasis ignoredBasis;
        // Reset because a solve that does not end optimal leaves the count untouched, and the last
        // round's number would decide this one.
        iterations = 0;
        solveWithoutPresolve(intermediate, options, &basis, ignoredSolution, ignoredBasis, iterations);
        hgLogDev(log, HgLogType::kInfo, "simplex iterations with postsolved basis: %d ", iterations);
        if (iterations > 0)
            bad = mid;
        else
            good = mid;
        mid = (good + bad) / 2;
        hgLogDev(log, HgLogType::kInfo, "binary search ongoing: good=%zu, bad=%zu\n", good, bad);
    }
    hgLogDev(log, HgLogType::kInfo, "binary search finished: good=%zu, bad=%zu\n", good, bad);
}

}  // namespace linh::presolve

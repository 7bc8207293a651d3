// Development aids: one presolve rule run alone on every candidate, and the
// presolve of a loaded model up to a reduction count without compaction.
#include <vector>

#include "solvers/linh/presolve/HgPresolve.h"
#include "solvers/linh/presolve/HgPresolveRuleUtils.h"
#include "solvers/linh/util/HgIO.h"

namespace linh::presolve {

// An option picks the single rule to run over the columns, and any other option value leaves the
// model untouched with kOk. The second path runs the whole presolve on a local postsolve stack,
// then writes the matrix back column-wise with flags for what survived. Both paths read the
// deletion marks that the reductions set.
HgPresolve::Result HgPresolve::presolveRuleTest(HgPostsolveStack& postsolve) {
    if (options->presolve_rule_test == kPresolveRuleTestColStuffing) return presolveRuleTestColStuffing(postsolve);
    return Result::kOk;
}

HgPresolve::Result HgPresolve::presolveRuleTestColStuffing(HgPostsolveStack& postsolve) {
    hgLogUser(options->log_options, HgLogType::kInfo, "HgPresolve::presolveRuleTestColStuffing\n");
    for (int col = 0; col < model->num_col_; ++col) {
        // Stuffing an earlier column can delete later ones, so the mark is read afresh on each
        // pass.
        if (colDeleted[col]) continue;
        HPRESOLVE_CHECKED_CALL(singletonColStuffing(postsolve, col));
    }
    hgLogUser(options->log_options, HgLogType::kInfo,
              "HgPresolve::presolveRuleTestColStuffing: Stuffing removed %d rows and %d columns\n", deletedRowCount,
              deletedColCount);
    if (model->num_row_ > 0) return rowPresolve(postsolve, 0);
    return Result::kOk;
}

void HgPresolve::computeIntermediateMatrix(std::vector<int>& rowFlags, std::vector<int>& colFlags,
                                           std::size_t& numReductions) {
    // Without compaction rows and columns keep their indices, so the flags below line up with the
    // caller's numbering.
    compactionEnabled = false;
    HgPostsolveStack stack;
    stack.initializeIndexMaps(static_cast<int>(rowFlags.size()), static_cast<int>(colFlags.size()));
    // Limit on entry; after the run the same variable carries the count the stack recorded.
    reductionLimit = numReductions;
    presolve(stack);
    numReductions = stack.numReductions();
    toCSC(model->a_matrix_.value_, model->a_matrix_.index_, model->a_matrix_.start_);
    model->a_matrix_.format_ = MatrixFormat::kColwise;
    // 1 means kept, 0 deleted.
    for (int row = 0; row < model->num_row_; ++row) rowFlags[static_cast<size_t>(row)] = 1 - rowDeleted[row];
    for (int col = 0; col < model->num_col_; ++col) colFlags[static_cast<size_t>(col)] = 1 - colDeleted[col];
}

}  // namespace linh::presolve

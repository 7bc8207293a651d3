/*
 * Decides which presolve rules are allowed and keeps a tally of the rows and columns each logged
 * rule removes. Setup binds the object to a model, its options and two live deletion counters, and
 * must run before the other methods. Opening a rule's log sets marks at the current counters,
 * closing it credits the growth since those marks to the rule, and the final analysis totals the
 * credits, prints a table on request and compares the totals with the counters.
 */
#include "solvers/linh/presolve/HgPresolveAnalysis.h"

#include <string>

#include "core/base/ssb.h"
#include "solvers/linh/lp/HgModelStatus.h"
#include "solvers/linh/util/HgIO.h"

namespace linh::presolve {

void HgPresolveAnalysis::setup(const HgLp* lp, const HgOptions* lpOptions, const int& deletedRows,
                               const int& deletedCols, bool silent) {
    model = lp;
    options = lpOptions;
    // Only the addresses are kept, so both counters must outlive this object; later calls read
    // their current values through them.
    deletedRowCounter = &deletedRows;
    deletedColCounter = &deletedCols;
    allow.fill(true);

    const HgLogOptions& log = options->log_options;
    const int ruleOff = options->presolve_rule_off;
    const bool devLog = options->log_dev_level != 0;
    const char* heading = nullptr;
    if (ruleOff != 0)
        heading = "Presolve rules not allowed:\n";
    else if (devLog)
        heading = "Permitted suppression of presolve rules via presolve_rule_off option:\n";
    // The loop runs even when silent, because it also clears the allow entries; silent suppresses
    // only the messages.
    if (heading != nullptr) {
        if (!silent) hgLogDev(log, HgLogType::kInfo, "%s", heading);
        for (int rule = 0; rule < kPresolveRuleCount; ++rule) {
            // Each rule owns the bit of its number. An option value of 4098 is 4096 + 2, bits 12
            // and 1: rule 12 is switched off, while rule 1 only draws a warning.
            const int bit = 1 << rule;
            const std::string name = utilPresolveRuleTypeToString(rule);
            const bool set = (ruleOff & bit) != 0;
            // Rules numbered below the forcing row rule cannot be switched off, so their allow
            // entries stay true.
            if (rule < kPresolveRuleForcingRow) {
                if (set && !silent)
                    hgLogUser(log, HgLogType::kWarning, "Cannot disallow rule %2d (bit %2d = %5d): %s\n", rule, rule,
                              bit, name.c_str());
            } else if (set) {
                allow[static_cast<std::size_t>(rule)] = false;
                if (!silent)
                    hgLogUser(log, HgLogType::kInfo, "   Rule %2d (set bit %2d = %5d): %s\n", rule, rule, bit,
                              name.c_str());
            } else if (ruleOff == 0 && !silent && devLog) {
                hgLogUser(log, HgLogType::kInfo, "   Rule %2d (set bit %2d = %5d): %s\n", rule, rule, bit,
                          name.c_str());
            }
        }
    }
    // Per-rule logging is kept to models without integrality, even if the option asks for it.
    ruleLoggingAllowed = options->presolve_rule_logging && !model->isMip();
    loggingOn = ruleLoggingAllowed;
    loggedRule = -1;
    // Zero marks match counters that start at zero; otherwise the first opened log would report a
    // mismatch.
    deletedRowsAtMark = 0;
    deletedColsAtMark = 0;
    presolveLog.clear();
    originalNumCol = model->num_col_;
    originalNumRow = model->num_row_;
}

void HgPresolveAnalysis::startPresolveRuleLog(int rule) {
    // Neither this method nor the closing one sets the flag again. The caller must save it before
    // opening and restore it itself.
    loggingOn = false;
    presolveLog.rule[static_cast<std::size_t>(rule)].callCount++;
    loggedRule = rule;
    const int rows = *deletedRowCounter;
    const int cols = *deletedColCounter;
    // Between logs the counters should not move. If the mark is 10 and the counter 12, two rows
    // went outside any log: the error is printed, the marks move to 12, and no rule gets credit
    // for those two.
    if (deletedRowsAtMark != rows || deletedColsAtMark != cols)
        hgLogUser(options->log_options, HgLogType::kError, "%s",
                  zb::ssb("ERROR: Model %s: %d = num_deleted_rows0_ != *numDeletedRows = %d ||%d = "
                          "num_deleted_cols0_ != *numDeletedCols = %d\n",
                          model->model_name_, deletedRowsAtMark, rows, deletedColsAtMark, cols)
                      .c_str());
    deletedRowsAtMark = rows;
    deletedColsAtMark = cols;
}

void HgPresolveAnalysis::stopPresolveRuleLog(int rule) {
    HgPresolveRuleLog& entry = presolveLog.rule[static_cast<std::size_t>(rule)];
    entry.colsRemoved += *deletedColCounter - deletedColsAtMark;
    entry.rowsRemoved += *deletedRowCounter - deletedRowsAtMark;
    loggedRule = -1;
    // Moving the marks up to the counters lets the next opened log find them equal.
    deletedRowsAtMark = *deletedRowCounter;
    deletedColsAtMark = *deletedColCounter;
}

// Returns false only when the credited totals disagree with the deletion counters; with rule
// logging off it has nothing to compare and returns true.
bool HgPresolveAnalysis::analysePresolveRuleLog(bool report) {
    if (!ruleLoggingAllowed) return true;
    const HgLogOptions& log = options->log_options;
    int rowSum = 0;
    int colSum = 0;
    for (const HgPresolveRuleLog& entry : presolveLog.rule) {
        rowSum += entry.rowsRemoved;
        colSum += entry.colsRemoved;
    }
    if (report && rowSum + colSum != 0) {
        const std::string line(55, '-');
        hgLogUser(log, HgLogType::kInfo, "%s\n", line.c_str());
        hgLogUser(log, HgLogType::kInfo, "%-25s      Rows      Cols     Calls\n", "Presolve rule removed");
        hgLogUser(log, HgLogType::kInfo, "%s\n", line.c_str());
        for (int rule = 0; rule < kPresolveRuleCount; ++rule) {
            const HgPresolveRuleLog& entry = presolveLog.rule[static_cast<std::size_t>(rule)];
            // A rule that ran without removing anything is still listed, with its call count.
            if (entry.callCount == 0 && entry.rowsRemoved == 0 && entry.colsRemoved == 0) continue;
            hgLogUser(log, HgLogType::kInfo, "%-25s %9d %9d %9d\n", utilPresolveRuleTypeToString(rule).c_str(),
                      entry.rowsRemoved, entry.colsRemoved, entry.callCount);
        }
        hgLogUser(log, HgLogType::kInfo, "%s\n", line.c_str());
        hgLogUser(log, HgLogType::kInfo, "%-25s %9d %9d\n", "Total reductions", rowSum, colSum);
        hgLogUser(log, HgLogType::kInfo, "%s\n", line.c_str());
        hgLogUser(log, HgLogType::kInfo, "%-25s %9d %9d\n", "Original  model", originalNumRow, originalNumCol);
        hgLogUser(log, HgLogType::kInfo, "%-25s %9d %9d\n", "Presolved model", originalNumRow - rowSum,
                  originalNumCol - colSum);
        hgLogUser(log, HgLogType::kInfo, "%s\n", line.c_str());
    }
    // The totals are compared only while the model still has the dimensions recorded by setup. A
    // row mismatch returns at once, so a column mismatch is then not reported.
    if (model->num_row_ == originalNumRow && model->num_col_ == originalNumCol) {
        if (rowSum != *deletedRowCounter) {
            hgLogDev(log, HgLogType::kError, "%d = sum_removed_row != numDeletedRows = %d\n", rowSum,
                     *deletedRowCounter);
            return false;
        }
        if (colSum != *deletedColCounter) {
            hgLogDev(log, HgLogType::kError, "%d = sum_removed_col != numDeletedCols = %d\n", colSum,
                     *deletedColCounter);
            return false;
        }
    }
    return true;
}

}  // namespace linh::presolve

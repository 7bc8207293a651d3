#pragma once
// Which presolve rules may run (from the option presolve_rule_off) and, when
// rule logging is on, how often each rule ran and how many rows and columns
// it removed. A technique opens the log of its rule around its work; the
// first open log clears loggingOn so that nested techniques are credited to
// the outermost rule.
#include <array>
#include <vector>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh::presolve {

// Presolve rule numbers; 17 to 19 name no rule.
enum PresolveRule : int {
    kPresolveRuleEmptyRow = 0,
    kPresolveRuleSingletonRow = 1,
    kPresolveRuleRedundantRow = 2,
    kPresolveRuleEmptyCol = 3,
    kPresolveRuleFixedCol = 4,
    kPresolveRuleDominatedCol = 5,
    kPresolveRuleForcingRow = 6,
    kPresolveRuleForcingCol = 7,
    kPresolveRuleFreeColSubstitution = 8,
    kPresolveRuleDoubletonEquation = 9,
    kPresolveRuleDependentEquations = 10,
    kPresolveRuleDependentFreeCols = 11,
    kPresolveRuleAggregator = 12,
    kPresolveRuleParallelRowsAndCols = 13,
    kPresolveRuleSparsify = 14,
    kPresolveRuleProbing = 15,
    kPresolveRuleEnumeration = 16,
    kPresolveRuleCount = 20,
};

struct HgPresolveRuleLog {
    int callCount = 0;
    int colsRemoved = 0;
    int rowsRemoved = 0;
};

struct HgPresolveLog {
    std::vector<HgPresolveRuleLog> rule;
    void clear() { rule.assign(kPresolveRuleCount, HgPresolveRuleLog()); }
};

class HgPresolveAnalysis {
public:
    void setup(const HgLp* model, const HgOptions* options, const int& deletedRows, const int& deletedCols,
               bool silent);
    void startPresolveRuleLog(int rule);
    void stopPresolveRuleLog(int rule);
    bool analysePresolveRuleLog(bool report);
    void resetNumDeleted() {
        deletedRowsAtMark = 0;
        deletedColsAtMark = 0;
    }

    const HgLp* model = nullptr;
    const HgOptions* options = nullptr;
    const int* deletedRowCounter = nullptr;
    const int* deletedColCounter = nullptr;
    int originalNumCol = 0;
    int originalNumRow = 0;
    std::array<bool, kPresolveRuleCount> allow{};
    bool ruleLoggingAllowed = false;
    bool loggingOn = false;
    int loggedRule = -1;
    int deletedRowsAtMark = 0;
    int deletedColsAtMark = 0;
    HgPresolveLog presolveLog;
};

}  // namespace linh::presolve

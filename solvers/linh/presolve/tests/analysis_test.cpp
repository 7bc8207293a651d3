/*
 * Checks how the presolve analysis turns option bits into allowed rules and how it books removals
 * per rule. The fixture hands setup two deletion counters, and the tests change these counters
 * themselves where presolve would delete rows and columns. A removal is credited to the rule whose
 * log is open between a start and a stop call. Messages are read back from the captured log.
 */
#include <gtest/gtest.h>

#include "solvers/linh/presolve/HgPresolveAnalysis.h"
#include "solvers/linh/presolve/tests/presolve_fixture.h"

namespace linh::presolve {
namespace {

using testing::denseLp;

// Options and model are set before setup is called, so a test changes them first and then calls
// setup. The analysis keeps watching the two counters afterwards.
class presolve_analysis : public ::testing::Test {
protected:
    presolve_analysis() {
        options.log_dev_level = 0;
        lp = denseLp({1, 1}, {0, 0}, {1, 1}, {0}, {1}, {{1, 1}});
    }
    void setup(bool silent = false) { analysis.setup(&lp, &options, deletedRows, deletedCols, silent); }
    testing::linh_log_root root;
    HgOptions options;
    HgLp lp;
    int deletedRows = 0;
    int deletedCols = 0;
    HgPresolveAnalysis analysis;
};

TEST_F(presolve_analysis, rules_zero_to_five_cannot_be_switched_off) {
    // 8193 is 8192 + 1, that is bits 13 and 0: rule 13 is switched off, while the request for rule
    // 0 is refused with a message.
    options.presolve_rule_off = 8193;
    setup();
    EXPECT_TRUE(analysis.allow[0]);
    EXPECT_FALSE(analysis.allow[13]);
    EXPECT_TRUE(root.log().contains_part("Cannot disallow rule  0 (bit  0 =     1): Empty row"));
    EXPECT_TRUE(root.log().contains_part("   Rule 13 (set bit 13 =  8192): Parallel rows and columns"));
}

TEST_F(presolve_analysis, bits_without_a_rule_forbid_their_number_or_nothing) {
    options.presolve_rule_off = (1 << 18) | (1 << 20);
    options.log_dev_level = 1;
    setup();
    EXPECT_FALSE(analysis.allow[18]);
    EXPECT_TRUE(root.log().contains_part("   Rule 18 (set bit 18 = 262144): ????"));
    EXPECT_TRUE(root.log().contains_part("Presolve rules not allowed:"));
    // Bit 18 forbids its number although no rule has a name there; bit 20 adds nothing, so one
    // forbidden entry is counted.
    EXPECT_EQ(std::count(analysis.allow.begin(), analysis.allow.end(), false), 1);
}

TEST_F(presolve_analysis, a_silent_setup_writes_nothing) {
    options.presolve_rule_off = 8193;
    setup(true);
    EXPECT_FALSE(analysis.allow[13]);
    EXPECT_TRUE(root.log().entries().empty());
}

TEST_F(presolve_analysis, rule_logs_credit_removals_to_the_open_rule_and_report_a_table) {
    options.presolve_rule_logging = true;
    setup();
    ASSERT_TRUE(analysis.loggingOn);
    analysis.startPresolveRuleLog(kPresolveRuleForcingRow);
    // Opening a rule clears loggingOn, so that rules run inside it open no log of their own.
    EXPECT_FALSE(analysis.loggingOn);
    deletedRows = 1;
    deletedCols = 2;
    analysis.stopPresolveRuleLog(kPresolveRuleForcingRow);
    const HgPresolveRuleLog& forcing = analysis.presolveLog.rule[kPresolveRuleForcingRow];
    EXPECT_EQ(forcing.callCount, 1);
    EXPECT_EQ(forcing.rowsRemoved, 1);
    EXPECT_EQ(forcing.colsRemoved, 2);
    EXPECT_TRUE(analysis.analysePresolveRuleLog(true));
    EXPECT_TRUE(root.log().contains_part("Forcing row                       1         2         1"));
    // The model has one row and two columns, and the rule removed them all, which leaves 0 and 0.
    EXPECT_TRUE(root.log().contains_part("Presolved model                   0         0"));
    // A removal outside any rule log shows at the next open and in the check.
    deletedCols = 3;
    analysis.startPresolveRuleLog(kPresolveRuleEmptyCol);
    EXPECT_TRUE(root.log().contains_part("2 = num_deleted_cols0_ != *numDeletedCols = 3"));
    analysis.stopPresolveRuleLog(kPresolveRuleEmptyCol);
    // This removal happens with no rule open, so the per-rule sums no longer match the counter and
    // the check fails.
    deletedCols = 4;
    EXPECT_FALSE(analysis.analysePresolveRuleLog(false));
}

TEST_F(presolve_analysis, nothing_removed_prints_no_table_and_a_mip_logs_no_rules) {
    options.presolve_rule_logging = true;
    setup();
    EXPECT_TRUE(analysis.analysePresolveRuleLog(true));
    EXPECT_FALSE(root.log().contains_part("Presolve rule removed"));
    // One integer column is enough to make the model a MIP, for which rule logging stays off even
    // though the option asks for it.
    lp.integrality_ = {HgVarType::kInteger, HgVarType::kContinuous};
    setup();
    EXPECT_FALSE(analysis.ruleLoggingAllowed);
    EXPECT_FALSE(analysis.loggingOn);
}

}  // namespace
}  // namespace linh::presolve

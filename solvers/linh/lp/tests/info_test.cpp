/*
 * Checks the set of solver result values: its fresh and invalidated states, lookup by name,
 * copying and comparison, the file forms and the consistency check against a model status. The
 * fixture gives a test one fresh set and a log root, whose options go into the lookups and whose
 * log shows what they reported. Typed fields and the records list are two views of the same
 * values: tests write a field and read it back through the records. Log checks depend on order, so
 * the log is reset before asserting that a call stayed silent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "solvers/linh/lp/HgInfo.h"
#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/lp/HgSolution.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/tests/log_fixture.h"
#include "solvers/testing/linh_lp.h"

namespace linh {
namespace {

using testing::kInf;

// What writeInfoToFile puts into a file, read back.
std::string written(bool valid, const HgInfo& info, HgFileType file_type, HgStatus& status) {
    // One stream serves for writing and reading. C requires a repositioning call between output
    // and input on such a stream, and the rewind also moves back to the start; without it the read
    // would begin at the end of the text.
    FILE* file = std::tmpfile();
    status = writeInfoToFile(file, valid, info, file_type);
    std::rewind(file);
    std::string text;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) text.append(buffer, n);
    std::fclose(file);
    return text;
}

class linh_info : public ::testing::Test {
protected:
    testing::linh_log_root root;
    HgInfo info;
};

// A fresh set mixes defaults: the infeasibility count is already -1 for unknown, while the
// matching maximum is still 0. Invalidating moves the objective to +infinity, the integral to
// -infinity and the node count from 0 to -1.
TEST_F(linh_info, new_and_invalidated_sets) {
    EXPECT_EQ(info.records.size(), 35u);
    EXPECT_FALSE(info.valid);
    EXPECT_EQ(info.simplex_iteration_count, 0);
    EXPECT_EQ(info.num_primal_infeasibilities, -1);
    EXPECT_EQ(info.max_primal_infeasibility, 0.0);
    info.invalidate();
    EXPECT_EQ(info.objective_function_value, kInf);
    EXPECT_EQ(info.mip_dual_bound, 0.0);
    EXPECT_EQ(info.primal_dual_integral, -kInf);
    EXPECT_EQ(info.mip_node_count, -1);

    // Invalidating the primal measures also drops the complementarity count, from 2 to -1, but the
    // dual count of 3 must survive.
    HgInfo other;
    other.num_dual_infeasibilities = 3;
    other.num_complementarity_violations = 2;
    other.invalidatePrimalKkt();
    EXPECT_EQ(other.num_dual_infeasibilities, 3);
    EXPECT_EQ(other.num_complementarity_violations, -1);
    EXPECT_EQ(other.max_primal_infeasibility, kInf);
}

TEST_F(linh_info, lookups_by_name) {
    // The 7 is a marker: a lookup refused for its type must leave the output untouched.
    int int_value = 7;
    int64_t int64_value = 0;
    double double_value = 0;
    info.valid = true;
    info.mip_node_count = 12;
    EXPECT_EQ(getLocalInfoValue(root.options, "mip_node_count", true, info.records, int64_value), InfoStatus::kOk);
    EXPECT_EQ(int64_value, 12);
    EXPECT_EQ(getLocalInfoValue(root.options, "mip_node_count", true, info.records, int_value), InfoStatus::kIllegal);
    EXPECT_TRUE(root.log().contains("getInfoValue: Info <mip_node_count> requires value of type int64, not int"));
    EXPECT_EQ(int_value, 7);
    root.log().reset();
    // The type is wrong here too, yet the answer is kNotValid and nothing is logged, so validity
    // is judged before type.
    EXPECT_EQ(getLocalInfoValue(root.options, "mip_node_count", false, info.records, int_value), InfoStatus::kNotValid);
    EXPECT_TRUE(root.log().entries().empty());
    // Names are matched with case: one capital letter makes the name unknown.
    EXPECT_EQ(getLocalInfoValue(root.options, "Simplex_iteration_count", true, info.records, int_value),
              InfoStatus::kUnknownName);
    EXPECT_TRUE(root.log().contains("getInfoIndex: Info <Simplex_iteration_count> is unknown"));
    EXPECT_EQ(getLocalInfoValue(root.options, "simplex_iteration_count", true, info.records, double_value),
              InfoStatus::kIllegal);
    HgInfoType type = HgInfoType::kInt;
    EXPECT_EQ(getLocalInfoType(root.options, "mip_gap", info.records, type), InfoStatus::kOk);
    EXPECT_EQ(type, HgInfoType::kDouble);
    int index = -1;
    EXPECT_EQ(getInfoIndex(root.options, "primal_dual_integral", info.records, index), InfoStatus::kOk);
    // Indices count from 0, so 34 is the last of the 35 records.
    EXPECT_EQ(index, 34);
    EXPECT_EQ(checkInfo(root.options, info.records), InfoStatus::kOk);
}

TEST_F(linh_info, copies_own_their_records_and_compare_without_the_integral) {
    info.simplex_iteration_count = 5;
    HgInfo copy = info;
    copy.simplex_iteration_count = 6;
    EXPECT_EQ(info.simplex_iteration_count, 5);
    int value = 0;
    // Reading through the copy's records must give 6. Records that still referred to the source's
    // fields would give 5.
    EXPECT_EQ(getLocalInfoValue(root.options, "simplex_iteration_count", true, copy.records, value), InfoStatus::kOk);
    EXPECT_EQ(value, 6);

    HgInfo a;
    HgInfo b;
    b.primal_dual_integral = 3;
    EXPECT_TRUE(a.equal(b));
    // NaN differs from itself, so two sets that both hold NaN as objective compare unequal.
    a.objective_function_value = std::nan("");
    b.objective_function_value = std::nan("");
    EXPECT_FALSE(a.equal(b));
}

TEST_F(linh_info, file_forms) {
    HgStatus status = HgStatus::kOk;
    // An invalid set yields no text and a warning in the full form. Markdown describes the records
    // rather than a result, so it is written even then.
    EXPECT_EQ(written(false, info, HgFileType::kFullText, status), "");
    EXPECT_EQ(status, HgStatus::kWarning);
    const std::string markdown = written(false, info, HgFileType::kMarkdown, status);
    EXPECT_EQ(status, HgStatus::kOk);
    // Searching backwards from position 0 can match just at the start, which makes this a prefix
    // test.
    EXPECT_EQ(
        markdown.rfind("## simplex\\_iteration\\_count\n- Iteration count for simplex solver\n- Type: integer\n", 0),
        0u);
    std::size_t sections = 0;
    for (std::size_t at = markdown.find("## "); at != std::string::npos; at = markdown.find("## ", at + 1)) sections++;
    EXPECT_EQ(sections, 35u);
    // The flag passed in decides whether values are written; the set's own valid member is still
    // false here. This form pads the names so that the equals signs line up, while the full form
    // puts comment lines above an unpadded name.
    const std::string minimal = written(true, info, HgFileType::kNone, status);
    EXPECT_NE(minimal.find("simplex_iteration_count        = 0\n"), std::string::npos);
    EXPECT_NE(minimal.find("mip_node_count                 = 0\n"), std::string::npos);
    const std::string full = written(true, info, HgFileType::kFullText, status);
    EXPECT_NE(full.find("\n# MIP solver node count\n# [type: int64_t]\nmip_node_count = 0\n"), std::string::npos);
}

TEST_F(linh_info, debug_info_checks_solution_statuses) {
    HgOptions options;
    HgLp lp;
    HgBasis basis;
    HgSolution solution;
    solution.value_valid = true;
    info.num_primal_infeasibilities = 0;
    info.primal_solution_status = kSolutionStatusInfeasible;
    // At the default debug level the contradiction set up above, zero infeasibilities with an
    // infeasible status, goes unchecked. Raising the level turns the same call into a logical
    // error.
    EXPECT_EQ(debugInfo(options, lp, basis, solution, info, HgModelStatus::kOptimal), HgDebugStatus::kNotChecked);
    options.debug_level = 1;
    options.log_dev_level = 1;
    EXPECT_EQ(debugInfo(options, lp, basis, solution, info, HgModelStatus::kOptimal), HgDebugStatus::kLogicalError);
    info.primal_solution_status = kSolutionStatusFeasible;
    EXPECT_EQ(debugInfo(options, lp, basis, solution, info, HgModelStatus::kOptimal), HgDebugStatus::kOk);
    // Statuses without a solution want an invalidated set.
    EXPECT_EQ(debugInfo(options, lp, basis, solution, info, HgModelStatus::kSolveError), HgDebugStatus::kLogicalError);
    info.invalidate();
    EXPECT_EQ(debugInfo(options, lp, basis, solution, info, HgModelStatus::kSolveError), HgDebugStatus::kOk);
}

}  // namespace
}  // namespace linh

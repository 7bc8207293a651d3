// The transaction log's record layout and boundaries, and the empty proof
// certificate.
#include <gtest/gtest.h>

#include <functional>

#include "solvers/plps/problem/certificate.h"
#include "solvers/plps/problem/reductions.h"

namespace plps {
namespace {

// One scenario: record runs on a fresh log and records is the complete list expected afterwards.
// The name becomes the gtest suffix, so it must be unique and use only letters, digits and
// underscores.
struct LogCase {
    const char* name;
    std::function<void(Reductions&)> record;
    std::vector<Reduction> records;
};

class plps_reductions_log : public ::testing::TestWithParam<LogCase> {};

TEST_P(plps_reductions_log, appends_the_records_in_their_layout) {
    Reductions log;
    GetParam().record(log);
    // Whole vectors are compared, so an extra, missing or reordered record fails as well as a
    // wrong field.
    EXPECT_EQ(log.records(), GetParam().records);
}

const int c_rows[2] = {4, 7};
// Index first, value second; the log turns this round, so {5, -1.5} is expected as {-1.5, 5,
// kRowPayload}.
const std::pair<int, double> c_pairs[2] = {{5, -1.5}, {6, 2.0}};

// In the tagged records the place of the tag tells rows from columns: {2.5, kColFix, 3} concerns
// column 3, {0.0, 9, kRowReason} row 9. A reason of -1 writes no reason record, while row 0 is a
// real reason and does.
INSTANTIATE_TEST_SUITE_P(
    cases, plps_reductions_log,
    ::testing::Values(
        LogCase{"fix_without_reason", [](Reductions& r) { r.fixCol(3, 2.5, -1); }, {{2.5, kColFix, 3}}},
        LogCase{"fix_with_reason_row_first",
                [](Reductions& r) { r.fixCol(3, 2.5, 9); },
                {{0.0, 9, kRowReason}, {2.5, kColFix, 3}}},
        LogCase{"lower_bound_with_reason",
                [](Reductions& r) { r.changeColLB(1, -1.0, 0); },
                {{0.0, 0, kRowReason}, {-1.0, kColLowerBound, 1}}},
        LogCase{"sparsify_without_targets", [](Reductions& r) { r.sparsify(2, 0, nullptr); }, {{0.0, 2, kRowSparsify}}},
        LogCase{"sparsify_with_targets",
                [](Reductions& r) { r.sparsify(2, 2, c_pairs); },
                {{2.0, 2, kRowSparsify}, {-1.5, 5, kRowPayload}, {2.0, 6, kRowPayload}}},
        LogCase{"fix_at_positive_infinity_without_rows",
                [](Reductions& r) { r.fixColPositiveInfinity(8, 0, nullptr); },
                {{1.0, kColFixInfinite, 8}}},
        LogCase{"fix_at_negative_infinity_marks_rows_first",
                [](Reductions& r) { r.fixColNegativeInfinity(8, 2, c_rows); },
                {{0.0, 4, kRowRedundant}, {0.0, 7, kRowRedundant}, {-1.0, kColFixInfinite, 8}}},
        LogCase{"probing_reasons_store_their_arguments_in_opposite_fields",
                [](Reductions& r) {
                    // Equal arguments (1, 2) show the swap: the lower change yields value 1.0 and
                    // column 2, the upper one value 2.0 and column 1.
                    r.reason_probing_lower_bound_change(1, 2);
                    r.reason_probing_upper_bound_change(1, 2);
                },
                {{1.0, kColProbingLowerReason, 2}, {2.0, kColProbingUpperReason, 1}}},
        LogCase{"matrix_entry_and_parallel_columns",
                [](Reductions& r) {
                    // This record carries no tag: both integer fields are plain indices, row 3 and
                    // column 4.
                    r.changeMatrixEntry(3, 4, 0.0);
                    r.mark_parallel_cols(5, 2);
                },
                {{0.0, 3, 4}, {2.0, kColParallel, 5}}}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(plps_reductions, replace_col_makes_a_closed_transaction_of_two_records) {
    Reductions log;
    // Takes slot 0 and opens no transaction, so the two records of replaceCol fill slots 1 and 2
    // and its range is {1, 3}, end exclusive.
    log.changeRowRHS(0, 1.0);  // outside any transaction
    log.replaceCol(3, 1, 2.0, -0.5);
    EXPECT_EQ(log.transactions(), (std::vector<Reductions::Transaction>{{1, 3}}));
    EXPECT_EQ(log.records()[1], (Reduction{2.0, kColReplace, 3}));
    EXPECT_EQ(log.records()[2], (Reduction{-0.5, kColPayload, 1}));
    log.startTransaction();
    EXPECT_EQ(log.transactions().back().end, -1) << "open until closed";
    log.lockRow(2);
    log.closeTransaction();
    EXPECT_EQ(log.transactions().back(), (Reductions::Transaction{3, 4}));
}

TEST(plps_reductions, an_index_stored_as_a_value_comes_back_exactly) {
    Reductions log;
    // One below the largest 32-bit int: a double holds it exactly, whereas a float would round it
    // to 2147483648.
    log.aggregateFreeCol(0, 2147483646);
    log.substituteColInObjective(1, 123456789);
    EXPECT_EQ(static_cast<int>(log.records()[0].value), 2147483646);
    EXPECT_EQ(static_cast<int>(log.records()[1].value), 123456789);
}

TEST(plps_certificate, the_empty_certificate_ignores_every_report) {
    EmptyCertificate empty;
    // Calling through the base reference checks the interface that callers see; apart from the
    // empty scaling vector, the calls need only return.
    CertificateInterface& certificate = empty;
    certificate.start_transaction();
    certificate.change_lhs_inf(0);
    certificate.infeasible();
    certificate.infeasible({}, {});
    certificate.end_proof();
    EXPECT_TRUE(certificate.getRowScalingFactor().empty());
}

}  // namespace
}  // namespace plps

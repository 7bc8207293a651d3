#pragma once
// plps::ProblemUpdate: the only object that changes a Problem during
// presolve. It applies the transactions the presolve methods recorded
// (checked against their locks first), does the cleaning between rounds
// (trivial presolve, flush, compression) and keeps four things in step with
// every change: the problem's bounds, flags and activities; the postsolve
// storage; the proof certificate; and the driver's statistics. Runs on the
// driver's thread; the matrix operations it calls may split into parallel
// tasks that write disjoint data.

#include <cstdint>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "solvers/plps/problem/certificate.h"
#include "solvers/plps/problem/compress_listener.h"
#include "solvers/plps/problem/matrix_buffer.h"
#include "solvers/plps/problem/postsolve_storage.h"
#include "solvers/plps/problem/problem.h"
#include "solvers/plps/problem/reductions.h"
#include "solvers/plps/problem/status.h"

namespace plps {

// Result of applying one transaction.
enum class TsxResult { kApplied = 0, kConflict = 1, kPostponed = 2, kInfeasible = 3 };

class ProblemUpdate {
public:
    // The change state of a row or column since the states were last reset;
    // states are or-ed.
    enum State : std::uint8_t { kUntouched = 0, kChanged = 2, kBoundsChanged = 4 };

    ProblemUpdate(Problem& problem, PostsolveStorage& postsolve, Statistics& statistics, const Num& num,
                  std::unique_ptr<CertificateInterface> certificate);
    ProblemUpdate(const ProblemUpdate&) = delete;
    ProblemUpdate& operator=(const ProblemUpdate&) = delete;

    // ---- read access for the methods and the driver
    const std::vector<int>& changed_activity_rows() const { return m_changed_activities; }
    const std::vector<int>& singleton_columns() const { return m_singleton_cols; }
    int first_new_singleton_column() const { return m_first_new_singleton_col; }
    const std::vector<int>& random_col_permutation() const { return m_random_col_perm; }
    const std::vector<int>& random_row_permutation() const { return m_random_row_perm; }
    const std::vector<int>& changed_rows() const { return m_changed_rows; }
    const std::vector<int>& changed_cols() const { return m_changed_cols; }
    const std::vector<int>& deleted_rows() const { return m_deleted_rows; }
    const std::vector<int>& deleted_cols() const { return m_deleted_cols; }
    const std::vector<int>& singleton_rows() const { return m_singleton_rows; }
    const std::vector<int>& empty_columns() const { return m_empty_cols; }
    std::uint8_t row_state(int row) const { return m_row_state[at(row)]; }
    std::uint8_t col_state(int col) const { return m_col_state[at(col)]; }
    const MatrixBuffer& coefficient_buffer() const { return m_coefficient_buffer; }
    Problem& problem() { return m_problem; }
    const Problem& problem() const { return m_problem; }
    PostsolveStorage& postsolve() { return m_postsolve; }
    const PostsolveStorage& postsolve() const { return m_postsolve; }
    Statistics& statistics() { return m_statistics; }
    const Num& num() const { return m_num; }
    CertificateInterface& certificate() { return *m_certificate; }
    bool hold_substitutions() const { return m_hold_substitutions; }
    // Rows and columns not yet deleted (deleted ones keep their index until
    // the next compression).
    int getNActiveCols() const { return m_problem.getNCols() + m_deleted_cols_at_compress - m_statistics.deleted_cols; }
    int getNActiveRows() const { return m_problem.getNRows() + m_deleted_rows_at_compress - m_statistics.deleted_rows; }

    // ---- for the driver
    void set_hold_substitutions(bool hold) { m_hold_substitutions = hold; }
    void reset_states();
    void add_compress_listener(CompressListener* listener) { m_compress_listeners.push_back(listener); }

    // ---- primitives
    void setRowState(int row, State state);
    void setColState(int col, State state);
    PresolveStatus changeLB(int col, double value, ArgumentType type);
    PresolveStatus changeUB(int col, double value, ArgumentType type);
    PresolveStatus fixCol(int col, double value, ArgumentType type);
    int fixColInfinity(int col, int direction);
    void markColFixed(int col);
    void markRowRedundant(int row, ArgumentType type);
    void update_activity(ActivityChange change, int row, RowActivity& activity);
    std::pair<double, double> merge_parallel_columns(int removed, int kept, double scale);

    // ---- between rounds
    PresolveStatus trivialPresolve();
    PresolveStatus trivialColumnPresolve();
    PresolveStatus trivialRowPresolve();
    PresolveStatus apply_dualfix(int col);
    void removeFixedCols();
    PresolveStatus removeSingletonRow(int row);
    PresolveStatus removeEmptyColumns();
    PresolveStatus checkChangedActivities();
    void cleanupSmallCoefficients(int row);
    void clearChangeInfo();
    PresolveStatus flush(bool resetChangedActivities);
    void flushChangedCoeffs();
    void compress(bool full = false);
    void compress_if_sparse();

    // ---- transactions
    TsxResult applyTransaction(const Reduction* first, const Reduction* last, ArgumentType type);
    bool check_sparsification_condition_on_substitution(int colA, int colB) const;

private:
    // Adjusts the activities of column col's rows after one bound change.
    void update_activities_after_boundchange(int col, BoundChange kind, double oldBound, double newBound,
                                             bool oldInfinite, bool watchAll);
    PresolveStatus change_bound(int col, double value, ArgumentType type, BoundChange kind);
    void make_bound_huge(int col, BoundChange kind);
    PresolveStatus dual_fix_at(int col, bool atLower);
    bool act_on_verdict(int row, RowActivityStatus verdict);
    void drop_side_as_redundant(int row, bool lhs);
    void remove_col_from_activities(int col);
    TsxResult apply_col_replace(int col, double factor, int replacement, double offset);
    TsxResult lock_check(const Reduction* first, const Reduction* last) const;
    TsxResult apply_aggregate_free(int col, int row, ArgumentType type);
    void apply_objective_substitution(int col, int row, bool singletonImplied, ArgumentType type);
    TsxResult apply_parallel(int col, int kept);
    void apply_implied_integer(int col);
    TsxResult apply_row_record(const Reduction*& it, const Reduction* first, const Reduction* last, ArgumentType type);
    TsxResult apply_sparsify(const Reduction*& it, const Reduction* last);
    TsxResult apply_entry_record(const Reduction* it, const Reduction* last, ArgumentType type);
    TsxResult set_row_side(int row, double value, bool lhs, bool parallel, int sourceRow, ArgumentType type);

    Problem& m_problem;
    PostsolveStorage& m_postsolve;
    Statistics& m_statistics;
    const Num& m_num;
    bool m_hold_substitutions = true;
    std::vector<int> m_changed_rows;
    std::vector<int> m_changed_cols;
    std::vector<int> m_deleted_cols;
    std::vector<int> m_deleted_rows;
    std::vector<int> m_changed_activities;
    std::vector<int> m_round_changed_activities;
    std::vector<int> m_singleton_rows;
    std::vector<int> m_singleton_cols;
    std::vector<int> m_empty_cols;
    int m_first_new_singleton_col = 0;
    MatrixBuffer m_coefficient_buffer;
    std::vector<int> m_int_scratch;
    std::vector<double> m_real_scratch;
    std::vector<std::tuple<int, int, double>> m_triplet_scratch;
    std::vector<CompressListener*> m_compress_listeners;
    std::vector<int> m_random_col_perm;
    std::vector<int> m_random_row_perm;
    int m_deleted_cols_at_compress = 0;
    int m_deleted_rows_at_compress = 0;
    std::vector<std::uint8_t> m_row_state;
    std::vector<std::uint8_t> m_col_state;
    std::unique_ptr<CertificateInterface> m_certificate;
};

}  // namespace plps

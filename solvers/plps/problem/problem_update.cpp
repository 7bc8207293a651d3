#include "solvers/plps/problem/problem_update.h"

#include <random>

#include "solvers/plps/problem/param_read.h"

namespace plps {
namespace {

void fill_permutation(std::vector<int>& perm, int n, std::ranlux24& gen) {
    perm.resize(at(n));
    for (int i = 0; i < n; ++i) perm[at(i)] = i;
    for (int j = n - 1; j >= 1; --j) {
        std::uniform_int_distribution<int> draw(0, j);
        std::swap(perm[static_cast<std::size_t>(draw(gen))], perm[at(j)]);
    }
}

}  // namespace

ProblemUpdate::ProblemUpdate(Problem& problem, PostsolveStorage& postsolve, Statistics& statistics, const Num& num,
                             std::unique_ptr<CertificateInterface> certificate)
    : m_problem(problem),
      m_postsolve(postsolve),
      m_statistics(statistics),
      m_num(num),
      m_certificate(std::move(certificate)) {
    if (!m_certificate) m_certificate = std::make_unique<EmptyCertificate>();
    m_row_state.assign(static_cast<std::size_t>(std::max(0, problem.getNRows())), kUntouched);
    m_col_state.assign(static_cast<std::size_t>(std::max(0, problem.getNCols())), kUntouched);
    const int seed = update_param::get_int(update_param::random_seed, 0);
    std::ranlux24 gen = seed == 0 ? std::ranlux24() : std::ranlux24(static_cast<std::ranlux24::result_type>(seed));
    fill_permutation(m_random_col_perm, std::max(0, problem.getNCols()), gen);
    fill_permutation(m_random_row_perm, std::max(0, problem.getNRows()), gen);
}

void ProblemUpdate::reset_states() {
    for (int r : m_changed_rows) m_row_state[at(r)] = kUntouched;
    for (int c : m_changed_cols) m_col_state[at(c)] = kUntouched;
    m_changed_rows.clear();
    m_changed_cols.clear();
}

void ProblemUpdate::setRowState(int row, State state) {
    std::uint8_t& s = m_row_state[at(row)];
    if (s == kUntouched) m_changed_rows.push_back(row);
    s = static_cast<std::uint8_t>(s | state);
}

void ProblemUpdate::setColState(int col, State state) {
    std::uint8_t& s = m_col_state[at(col)];
    if (s == kUntouched) m_changed_cols.push_back(col);
    s = static_cast<std::uint8_t>(s | state);
}

PresolveStatus ProblemUpdate::changeLB(int, double, ArgumentType) { return PresolveStatus::unchanged; }
PresolveStatus ProblemUpdate::changeUB(int, double, ArgumentType) { return PresolveStatus::unchanged; }
PresolveStatus ProblemUpdate::fixCol(int, double, ArgumentType) { return PresolveStatus::unchanged; }
int ProblemUpdate::fixColInfinity(int, int) { return 0; }
void ProblemUpdate::markColFixed(int) {}
void ProblemUpdate::markRowRedundant(int, ArgumentType) {}
void ProblemUpdate::update_activity(ActivityChange, int, RowActivity&) {}
std::pair<double, double> ProblemUpdate::merge_parallel_columns(int, int, double) { return {0.0, 0.0}; }
PresolveStatus ProblemUpdate::trivialPresolve() { return PresolveStatus::unchanged; }
PresolveStatus ProblemUpdate::trivialColumnPresolve() { return PresolveStatus::unchanged; }
PresolveStatus ProblemUpdate::trivialRowPresolve() { return PresolveStatus::unchanged; }
PresolveStatus ProblemUpdate::apply_dualfix(int) { return PresolveStatus::unchanged; }
void ProblemUpdate::removeFixedCols() {}
PresolveStatus ProblemUpdate::removeSingletonRow(int) { return PresolveStatus::unchanged; }
PresolveStatus ProblemUpdate::removeEmptyColumns() { return PresolveStatus::unchanged; }
PresolveStatus ProblemUpdate::checkChangedActivities() { return PresolveStatus::unchanged; }
void ProblemUpdate::cleanupSmallCoefficients(int) {}
void ProblemUpdate::clearChangeInfo() {}
PresolveStatus ProblemUpdate::flush(bool) { return PresolveStatus::unchanged; }
void ProblemUpdate::flushChangedCoeffs() {}
void ProblemUpdate::compress(bool) {}
void ProblemUpdate::compress_if_sparse() {}
TsxResult ProblemUpdate::applyTransaction(const Reduction*, const Reduction*, ArgumentType) {
    return TsxResult::kApplied;
}
bool ProblemUpdate::check_sparsification_condition_on_substitution(int, int) const { return false; }
void ProblemUpdate::update_activities_after_boundchange(int, BoundChange, double, double, bool, bool) {}
void ProblemUpdate::register_activity_change(int, RowActivity&) {}
void ProblemUpdate::drop_side_as_redundant(int, bool) {}
void ProblemUpdate::remove_col_from_activities(int) {}
TsxResult ProblemUpdate::apply_col_replace(int, double, int, double) { return TsxResult::kApplied; }
TsxResult ProblemUpdate::apply_aggregate_free(int, int, ArgumentType) { return TsxResult::kApplied; }
TsxResult ProblemUpdate::apply_objective_substitution(const Reduction*, const Reduction*, ArgumentType) {
    return TsxResult::kApplied;
}
TsxResult ProblemUpdate::apply_row_record(const Reduction*&, const Reduction*, ArgumentType) {
    return TsxResult::kApplied;
}
TsxResult ProblemUpdate::apply_entry_record(const Reduction*, const Reduction*, ArgumentType) {
    return TsxResult::kApplied;
}

}  // namespace plps

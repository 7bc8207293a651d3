// The parts of the IIS record that solve LPs on a private, silent solver:
// the deletion filter and the re-solves that confirm the IIS LP.
#include <limits>
#include <string>
#include <vector>

#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/lp/HgIis.h"

namespace linh {

namespace {

std::size_t at(int index) { return static_cast<std::size_t>(index); }

constexpr double kInf = std::numeric_limits<double>::infinity();

// Sets the bounds of one row or column of the solver's model.
void changeBounds(linh_solver& solver, bool is_row, int index, double lower, double upper) {
    if (is_row)
        solver.changeRowBounds(index, lower, upper);
    else
        solver.changeColBounds(index, lower, upper);
}

}  // namespace

// Records the differences between readings taken before and after the solve, so the statistics get
// this solve's share alone. A solve that fails is recorded too, since the status is only passed
// on.
HgStatus HgIis::solveRecorded(linh_solver& solver) {
    const double time0 = solver.getRunTime();
    const int iterations0 = solver.getInfo().simplex_iteration_count;
    const HgStatus status = solver.optimizeLp();
    info_.update(solver.getRunTime() - time0, solver.getInfo().simplex_iteration_count - iterations0);
    return status;
}

// Narrows the LP to the rows in row_index_ and the columns with an entry in them, filters that
// smaller LP with compute, then turns the resulting positions back into indices of `lp`. The row
// list is copied first because clearData comes before its last use.
HgStatus HgIis::deduce(const HgLp& lp, const HgOptions& options, const HgCallback& callback, const HgBasis& /*basis*/) {
    const std::vector<int> rows = row_index_;
    // The inverse of `rows`, with -1 for a row left out: rows {4, 7} give position[4] = 0 and
    // position[7] = 1.
    std::vector<int> position(at(lp.num_row_), -1);
    for (std::size_t k = 0; k < rows.size(); k++) position[at(rows[k])] = static_cast<int>(k);
    clearData();
    const HgSparseMatrix& a = lp.a_matrix_;
    HgLp sub;
    std::vector<int> cols;
    HgSparseMatrix& m = sub.a_matrix_;
    // The starts begin with a single 0, so each kept column appends only its end.
    m.start_.assign(1, 0);
    m.index_.clear();
    m.value_.clear();
    for (int col = 0; col < lp.num_col_; col++) {
        const std::size_t first_entry = m.index_.size();
        for (int k = a.start_[at(col)]; k < a.start_[at(col) + 1]; k++) {
            const int row = position[at(a.index_[at(k)])];
            if (row < 0) continue;
            m.index_.push_back(row);
            m.value_.push_back(a.value_[at(k)]);
        }
        // A column with no entry in the chosen rows is skipped before anything is appended for it,
        // which keeps cols, the costs, the bounds and the starts in step.
        if (m.index_.size() == first_entry) continue;
        cols.push_back(col);
        sub.col_cost_.push_back(0);
        sub.col_lower_.push_back(lp.col_lower_[at(col)]);
        sub.col_upper_.push_back(lp.col_upper_[at(col)]);
        if (!lp.col_names_.empty()) sub.col_names_.push_back(lp.col_names_[at(col)]);
        m.start_.push_back(static_cast<int>(m.index_.size()));
    }
    for (const int row : rows) {
        sub.row_lower_.push_back(lp.row_lower_[at(row)]);
        sub.row_upper_.push_back(lp.row_upper_[at(row)]);
        if (!lp.row_names_.empty()) sub.row_names_.push_back(lp.row_names_[at(row)]);
    }
    sub.num_col_ = static_cast<int>(cols.size());
    sub.num_row_ = static_cast<int>(rows.size());
    m.format_ = MatrixFormat::kColwise;
    m.num_col_ = sub.num_col_;
    m.num_row_ = sub.num_row_;
    const HgStatus status = compute(sub, options, callback, nullptr);
    // compute lists positions in `sub`. With rows {4, 7}, row 1 of `sub` becomes row 7 of `lp`.
    // This is done whatever the status, as compute also leaves its lists filled when it ends
    // early.
    for (int& col : col_index_) col = cols[at(col)];
    for (int& row : row_index_) row = rows[at(row)];
    return status;
}

// The deletion filter: relaxes one bound at a time, solves again, and leaves the bound out if the
// LP stays infeasible without it. `lp` must be infeasible, or the tests prove nothing. The bound
// lists are read by LP index, so they have to start empty, and dropped entries may leave them only
// at the end.
HgStatus HgIis::compute(const HgLp& lp, const HgOptions& options, const HgCallback& callback, const HgBasis* basis) {
    for (int col = 0; col < lp.num_col_; col++)
        addCol(col, determineBoundStatus(lp.col_lower_[at(col)], lp.col_upper_[at(col)], false));
    int num_active_row = 0;
    for (int row = 0; row < lp.num_row_; row++) {
        const int bound_status = determineBoundStatus(lp.row_lower_[at(row)], lp.row_upper_[at(row)], true);
        addRow(row, bound_status);
        if (bound_status != kIisBoundDropped) num_active_row++;
    }

    // The filter's solver: the caller's options, silent, without presolve,
    // limited to what remains of the IIS time limit.
    linh_solver solver;
    // The options go in before the settings below, which would otherwise be overwritten by the
    // caller's values.
    solver.passOptions(options);
    solver.setOptionValue("output_flag", false);
    solver.setOptionValue("presolve", kHgFalseString);
    // Never negative: with a limit of 10 s and 12 s already spent, the solver gets 0.
    solver.setOptionValue("time_limit", std::max(0.0, options.iis_time_limit - info_.sum_time));
    const bool log_callback = options.log_options.user_log_callback != nullptr;
    const bool active0 = callback.callbackActive(0);
    const bool active1 = callback.callbackActive(1);
    // Only callback types 0 and 1 are started, each where the caller has it active. A log callback
    // alone still hands over the user's function and data.
    if (log_callback || active0 || active1) {
        solver.setCallback(callback.user_callback, callback.user_callback_data);
        if (active0) solver.startCallback(0);
        if (active1) solver.startCallback(1);
    }
    solver.passModel(HgLp(lp));
    if (basis != nullptr) solver.setBasis(*basis, "");

    clearLogInfo();
    hgLogUser(options.log_options, HgLogType::kInfo, "\nRunning deletion filter to identify an IIS\n");
    reportIteration(options, 0, num_active_row, true);
    // With zero costs each feasible point is optimal and no relaxation can be unbounded, so
    // processBoundRelaxation may read "optimal" as "feasible". Without columns the range would be
    // 0 to -1, hence the guard.
    if (lp.num_col_ > 0) {
        const std::vector<double> zero(at(lp.num_col_), 0.0);
        solver.changeColsCost(0, lp.num_col_ - 1, zero.data());
    }
    if (basis != nullptr) solver.setBasis(*basis, "");

    // When the first solve fails nothing has been tested, so the lists keep all their entries and
    // the result claims no more than reducible.
    if (solveRecorded(solver) != HgStatus::kOk) {
        setResult(solver.getModelStatus() == HgModelStatus::kTimeLimit ? kIisTimeLimit : kIisReducible, options);
        return HgStatus::kWarning;
    }
    int status = kIisIrreducible;
    HgStatus run_status = HgStatus::kOk;
    const bool cols_first = (options.iis_strategy & kIisStrategyColPriority) != 0;
    int counter = 0;
    for (int pass = 0; pass < 2; pass++) {
        // Without column priority pass 0 takes the rows and pass 1 the columns; with it, (0 == 0)
        // != true is false, so the columns go first.
        const bool is_row = (pass == 0) != cols_first;
        const int count = is_row ? lp.num_row_ : lp.num_col_;
        std::vector<int>& bound_status = is_row ? row_bound_ : col_bound_;
        for (int k = 0; k < count; k++) {
            counter++;
            if (bound_status[at(k)] != kIisBoundFree && bound_status[at(k)] != kIisBoundDropped) {
                double lower = is_row ? lp.row_lower_[at(k)] : lp.col_lower_[at(k)];
                double upper = is_row ? lp.row_upper_[at(k)] : lp.col_upper_[at(k)];
                // Opens one side and keeps the other at its current value. `lower` and `upper` are
                // captured by reference, so a side dropped by the first test stays dropped in the
                // second.
                auto relax = [&](bool is_lower) {
                    const double new_lower = is_lower ? -kInf : lower;
                    const double new_upper = is_lower ? upper : kInf;
                    changeBounds(solver, is_row, k, new_lower, new_upper);
                    solveRecorded(solver);
                    processBoundRelaxation(solver, is_row, is_lower, k, lower, upper, status, run_status);
                };
                if (lower > -kInf && status != kIisTimeLimit) relax(true);
                // `upper` may have changed in the test of the lower bound. For 2 <= r <= 8, a
                // needed lower bound has already set it to infinity and this test is skipped; a
                // lower bound not needed leaves r <= 8 to be tested alone.
                if (upper < kInf && status != kIisTimeLimit) relax(false);
                // The status follows from the bounds that are left. After a time limit the loop
                // still runs through the remaining entries, but tests none and keeps their bounds.
                bound_status[at(k)] = determineBoundStatus(lower, upper, is_row);
                if (is_row && bound_status[at(k)] == kIisBoundDropped) num_active_row--;
            }
            reportIteration(options, counter, num_active_row, is_row && k == count - 1);
        }
        if (pass == 0 && is_row) {
            // A column whose entries all lie in dropped rows leaves too.
            const HgSparseMatrix& a = lp.a_matrix_;
            // Runs only when the rows went first, since it needs their final statuses. The column
            // pass then skips the columns dropped here, which saves their solves.
            for (int col = 0; col < lp.num_col_; col++) {
                bool needed = false;
                for (int e = a.start_[at(col)]; e < a.start_[at(col) + 1] && !needed; e++)
                    needed = row_bound_[at(a.index_[at(e)])] != kIisBoundDropped;
                if (needed) continue;
                col_bound_[at(col)] = kIisBoundDropped;
                // The solver's column is freed as well, so that the later tests solve the same
                // system that the lists describe.
                solver.changeColBounds(col, -kInf, kInf);
            }
        }
    }
    // Compaction, keeping the order.
    auto compact = [](std::vector<int>& index, std::vector<int>& bound) {
        // `kept` never passes `k`, so writing in place overwrites no entry still to be read:
        // indices {0, 1, 2} with the middle one dropped become {0, 2}.
        std::size_t kept = 0;
        for (std::size_t k = 0; k < index.size(); k++) {
            if (bound[k] == kIisBoundDropped) continue;
            index[kept] = index[k];
            bound[kept] = bound[k];
            kept++;
        }
        index.resize(kept);
        bound.resize(kept);
    };
    compact(col_index_, col_bound_);
    compact(row_index_, row_bound_);
    setResult(status, options);
    return run_status;
}

// Judges the solve just made with one side relaxed. On return `lower` and `upper` are the bounds
// still kept, and the solver holds the same ones, which the next test relies on.
void HgIis::processBoundRelaxation(linh_solver& solver, bool is_row, bool is_lower, int index, double& lower,
                                   double& upper, int& status, HgStatus& run_status) {
    auto setBounds = [&](double new_lower, double new_upper) {
        changeBounds(solver, is_row, index, new_lower, new_upper);
    };
    switch (solver.getModelStatus()) {
        // The test was cut short, so the bound stays. compute starts no further test once this
        // status is set, so nothing replaces it.
        case HgModelStatus::kTimeLimit:
            setBounds(lower, upper);
            status = kIisTimeLimit;
            run_status = HgStatus::kWarning;
            break;
        case HgModelStatus::kInfeasible:
            // Not needed: the solver keeps the relaxed bound.
            if (is_lower)
                lower = -kInf;
            else
                upper = kInf;
            break;
        case HgModelStatus::kOptimal:
            // Needed. When the lower bound is needed the upper one is
            // dropped without a test.
            setBounds(lower, upper);
            // Given lower <= upper, the two sides cannot both be needed. If 2 <= r <= 8 had a
            // point with r = 1 when the lower side is open and one with r = 9 when the upper side
            // is, the segment between them would hold a point with r = 5, and the system would be
            // feasible.
            if (is_lower && upper < kInf) {
                upper = kInf;
                setBounds(lower, upper);
            }
            break;
        // The solve decided nothing, so the bound is kept untested. The filter goes on, but the
        // result can no longer be called irreducible.
        default:
            setBounds(lower, upper);
            status = kIisReducible;
            run_status = HgStatus::kWarning;
            break;
    }
}

// Solves the stored IIS LP again on a solver of its own: it must be infeasible and, where
// irreducibility is claimed, become feasible as soon as one bound is relaxed. A record that is not
// valid or lists no columns passes without a solve.
bool HgIis::lpOk(const HgOptions& options) const {
    if (!valid_ || col_index_.empty()) return true;
    linh_solver solver;
    solver.passOptions(options);
    solver.setOptionValue("output_flag", false);
    const HgLp& iis_lp = model_.lp_;
    solver.passModel(HgLp(iis_lp));
    const HgLogOptions& log_options = options.log_options;
    if (solver.optimizeLp() != HgStatus::kOk || solver.getModelStatus() != HgModelStatus::kInfeasible) {
        hgLogUser(log_options, HgLogType::kWarning, "HgIis: Failed to prove infeasibility for IIS LP\n");
        return false;
    }
    // A result that is not called irreducible claims only infeasibility, which is now confirmed.
    if (status_ != kIisIrreducible) return true;
    // Each one-sided bound, relaxed alone, must make the IIS LP feasible.
    for (const bool is_row : {false, true}) {
        const std::vector<int>& index = is_row ? row_index_ : col_index_;
        const std::vector<int>& bound = is_row ? row_bound_ : col_bound_;
        // A row that fails the test is logged as an error and a column as a warning; both make the
        // check fail.
        const HgLogType log_type = is_row ? HgLogType::kError : HgLogType::kWarning;
        for (std::size_t i = 0; i < index.size(); i++) {
            // In an irreducible result of the deletion filter no tested entry keeps both sides,
            // because a needed lower bound drops the upper one.
            if (bound[i] != kIisBoundLower && bound[i] != kIisBoundUpper) continue;
            const bool is_lower = bound[i] == kIisBoundLower;
            const int k = static_cast<int>(i);
            // The IIS LP numbers its rows and columns by position in the lists, so the bounds are
            // read at `i`; index[i], the number in the full LP, serves only the log.
            const double lower = is_row ? iis_lp.row_lower_[i] : iis_lp.col_lower_[i];
            const double upper = is_row ? iis_lp.row_upper_[i] : iis_lp.col_upper_[i];
            const double new_lower = is_lower ? -kInf : lower;
            const double new_upper = is_lower ? upper : kInf;
            changeBounds(solver, is_row, k, new_lower, new_upper);
            solver.optimizeLp();
            if (solver.getModelStatus() != HgModelStatus::kOptimal) {
                const char* kind = is_row ? "row" : "column";
                hgLogUser(log_options, log_type,
                          "HgIis: IIS %s %d (LP %s %d): relaxing %s bound of %g yield IIS LP with status %s\n", kind, k,
                          kind, index[i], is_lower ? "lower" : "upper", is_lower ? lower : upper,
                          solver.modelStatusToString(solver.getModelStatus()).c_str());
                return false;
            }
            // Put back before the next test, so that each bound is relaxed alone.
            changeBounds(solver, is_row, k, lower, upper);
        }
    }
    return true;
}

}  // namespace linh

/*
 * Finds small infeasible parts of an LP by inspecting bounds and row activity, without a solve,
 * and keeps them as parallel lists of indices and bound statuses. trivial and rowValueBounds first
 * clear the record, then fill the lists and call setResult, which marks the record valid. From the
 * lists setLp cuts out a stand-alone LP and setStatus spreads membership over the full column and
 * row ranges; lpDataOk and indexStatusOk compare these two products with the lists. setLp and
 * setStatus therefore need finished lists, and a later change to a list calls for running both
 * again.
 */
#include "solvers/linh/lp/HgIis.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh {

namespace {

// The index must not be negative: -1 would turn into the largest std::size_t and not into an
// error.
std::size_t at(int index) { return static_cast<std::size_t>(index); }

// Marks an absent bound, as -kInf below or kInf above. An infinity equals itself, so lpDataOk can
// test dropped bounds with a plain !=.
constexpr double kInf = std::numeric_limits<double>::infinity();

// A boxed status keeps both sides and passes here as well as in keepsUpper. Dropped, null and free
// pass neither, so setLp gives such a member two infinite bounds.
bool keepsLower(int bound_status) { return bound_status == kIisBoundLower || bound_status == kIisBoundBoxed; }
bool keepsUpper(int bound_status) { return bound_status == kIisBoundUpper || bound_status == kIisBoundBoxed; }

// The flag is held by pointer, so its current value counts at the time of the call. A null pointer
// means output is off.
bool outputOn(const HgOptions& options) {
    const bool* flag = options.log_options.output_flag;
    return flag != nullptr && *flag;
}

}  // namespace

// The minima are stored as 0 before the first solve, and 0 would win against any real time. The
// first call therefore compares with infinity instead: a first solve of 2.0 s gives min_time 2.0,
// and a second of 3.0 s leaves it there. The maxima can start from 0, since times and iteration
// counts are not expected below it.
void HgIisInfo::update(double time, int iterations) {
    const double previous_min_time = num_lp_solve == 0 ? kInf : min_time;
    const int previous_min_iterations = num_lp_solve == 0 ? std::numeric_limits<int>::max() : min_iterations;
    num_lp_solve++;
    sum_time += time;
    sum_iterations += iterations;
    min_time = std::min(previous_min_time, time);
    min_iterations = std::min(previous_min_iterations, iterations);
    max_time = std::max(max_time, time);
    max_iterations = std::max(max_iterations, iterations);
}

// Drops the result but leaves info_ and the log state alone, so solve statistics survive a restart
// of the lists.
void HgIis::clearData() {
    valid_ = false;
    status_ = kIisUnknown;
    strategy_ = 0;
    col_index_.clear();
    row_index_.clear();
    col_bound_.clear();
    row_bound_.clear();
    col_status_.clear();
    row_status_.clear();
    model_.clear();
}

// Also resets the solve statistics. trivial and rowValueBounds begin with this call, so running
// either after recorded solves loses their times and counts.
void HgIis::clear() {
    clearData();
    info_ = HgIisInfo();
    clearLogInfo();
}

// A last time of -kInf means nothing has been reported yet: the next reportIteration then skips
// its time test, and a count of 0 makes it print the heading first.
void HgIis::clearLogInfo() {
    last_report_time_ = -kInf;
    report_count_ = 0;
}

// The statuses are assigned after clear(), which would otherwise empty them again. valid_ stays
// false and the index lists stay empty.
void HgIis::invalid(const HgLp& lp) {
    clear();
    col_status_.assign(at(lp.num_col_), kIisMaybeMember);
    row_status_.assign(at(lp.num_row_), kIisMaybeMember);
}

// Index and bound status are pushed together because position i in one list describes position i
// in the other. Duplicates are not filtered out.
void HgIis::addCol(int col, int bound_status) {
    col_index_.push_back(col);
    col_bound_.push_back(bound_status);
}

void HgIis::addRow(int row, int bound_status) {
    row_index_.push_back(row);
    row_bound_.push_back(bound_status);
}

// Takes a position in col_index_, not an LP column. The last member moves into the gap, so the
// cost is constant but the order changes: removing position 0 from {4, 7, 9} leaves {9, 7}. A loop
// over the list must look at position i again afterwards. The list must not be empty.
void HgIis::removeCol(int i) {
    col_index_[at(i)] = col_index_.back();
    col_bound_[at(i)] = col_bound_.back();
    col_index_.pop_back();
    col_bound_.pop_back();
}

// Same move from the back as removeCol, with row_bound_ kept in step with row_index_.
void HgIis::removeRow(int i) {
    row_index_[at(i)] = row_index_.back();
    row_bound_[at(i)] = row_bound_.back();
    row_index_.pop_back();
    row_bound_.pop_back();
}

// valid_ says that a finder ran to an answer, not that it found an IIS: rowValueBounds calls this
// with kIisUnknown as well.
void HgIis::setResult(int status, const HgOptions& options) {
    valid_ = true;
    status_ = status;
    strategy_ = options.iis_strategy;
}

// Only finite sides count. Bounds [0, inf) give Lower and [0, 1] gives Boxed. With no finite side
// a row restricts nothing and is dropped, while a column must stay as a free variable because rows
// may still refer to it.
int HgIis::determineBoundStatus(double lower, double upper, bool is_row) const {
    const bool has_lower = lower > -kInf;
    const bool has_upper = upper < kInf;
    if (has_lower && has_upper) return kIisBoundBoxed;
    if (has_lower) return kIisBoundLower;
    if (has_upper) return kIisBoundUpper;
    return is_row ? kIisBoundDropped : kIisBoundFree;
}

// The named texts are padded to seven characters so that they line up in the table of report.
std::string HgIis::iisBoundStatusToString(int bound_status) const {
    switch (bound_status) {
        case kIisBoundDropped: return "Dropped";
        case kIisBoundNull: return "   Null";
        case kIisBoundFree: return "   Free";
        case kIisBoundLower: return "  Lower";
        case kIisBoundUpper: return "  Upper";
        case kIisBoundBoxed: return "  Boxed";
        default: return "*****";
    }
}

std::string HgIis::iisModelStatusToString(int model_status) const {
    switch (model_status) {
        case kIisFeasible: return "Feasible";
        case kIisUnknown: return "Unknown";
        case kIisTimeLimit: return "Time limit reached";
        case kIisReducible: return "Reducible";
        case kIisIrreducible: return "Irreducible";
        default: return "*****";
    }
}

// Looks for an infeasibility that one column or row shows alone, which is why a hit is irreducible
// at once. A false return leaves the record cleared and valid_ false, unlike the false return of
// rowValueBounds.
bool HgIis::trivial(const HgLp& lp, const HgOptions& options) {
    clear();
    const double tol = options.primal_feasibility_tolerance;
    const bool cols_first = (options.iis_strategy & kIisStrategyColPriority) != 0;
    // Two passes, one per kind, in the order the strategy bit asks for: strategy 8 gives {true,
    // false}, columns then rows, and strategy 0 gives rows then columns. The first hit ends the
    // search, so the order decides which conflict is reported.
    for (const bool is_col : {cols_first, !cols_first}) {
        const int count = is_col ? lp.num_col_ : lp.num_row_;
        const std::vector<double>& lower = is_col ? lp.col_lower_ : lp.row_lower_;
        const std::vector<double>& upper = is_col ? lp.col_upper_ : lp.row_upper_;
        for (int k = 0; k < count; k++) {
            // Each bound may give way by the tolerance, hence twice tol. With tol 1e-7, bounds [1,
            // 0.9999999] differ by 1e-7 and pass, while [1, 0.999999] differ by 1e-6 and are
            // reported.
            if (lower[at(k)] - upper[at(k)] <= 2 * tol) continue;
            if (is_col)
                addCol(k, kIisBoundBoxed);
            else
                addRow(k, kIisBoundBoxed);
            setResult(kIisIrreducible, options);
            return true;
        }
    }
    // An empty row whose bounds exclude zero.
    const HgSparseMatrix& a = lp.a_matrix_;
    // Entries per row decide emptiness. Row-wise storage gives the count as a difference of
    // starts; column-wise storage needs a pass over the stored row indices. A stored zero still
    // counts as an entry.
    std::vector<int> row_count(at(lp.num_row_), 0);
    if (a.isColwise()) {
        for (int k = 0; k < a.numNz(); k++) row_count[at(a.index_[at(k)])]++;
    } else {
        for (int row = 0; row < lp.num_row_; row++) row_count[at(row)] = a.start_[at(row) + 1] - a.start_[at(row)];
    }
    for (int row = 0; row < lp.num_row_; row++) {
        if (row_count[at(row)] > 0) continue;
        // An empty row has the value 0. Bounds [1, 5] fail at the lower side and [-5, -1] at the
        // upper side; a row whose bounds admit 0 within tol stays at Null and is passed over.
        int bound_status = kIisBoundNull;
        if (lp.row_lower_[at(row)] > tol)
            bound_status = kIisBoundLower;
        else if (lp.row_upper_[at(row)] < -tol)
            bound_status = kIisBoundUpper;
        if (bound_status == kIisBoundNull) continue;
        addRow(row, bound_status);
        setResult(kIisIrreducible, options);
        return true;
    }
    return false;
}

// Adds up the least and greatest value each row can reach over the column bounds and reports the
// lowest-numbered row whose range misses its own bounds. When no row does, the record becomes
// valid with status unknown and empty lists.
bool HgIis::rowValueBounds(const HgLp& lp, const HgOptions& options) {
    clear();
    const double tol = options.primal_feasibility_tolerance;
    const HgSparseMatrix& a = lp.a_matrix_;
    const bool colwise = a.isColwise();
    std::vector<double> min_value(at(lp.num_row_), 0.0), max_value(at(lp.num_row_), 0.0);
    const int num_vec = colwise ? lp.num_col_ : lp.num_row_;
    for (int v = 0; v < num_vec; v++) {
        for (int k = a.start_[at(v)]; k < a.start_[at(v) + 1]; k++) {
            const int row = colwise ? a.index_[at(k)] : v;
            const int col = colwise ? v : a.index_[at(k)];
            const double value = a.value_[at(k)];
            const double lower = lp.col_lower_[at(col)];
            const double upper = lp.col_upper_[at(col)];
            // A negative coefficient swaps the roles of the bounds. For x - y with x in [0, 1] and
            // y in [0, 2], the minimum is 0 - 2 = -2 and the maximum is 1 - 0 = 1.
            min_value[at(row)] += value > 0 ? value * lower : value * upper;
            max_value[at(row)] += value > 0 ? value * upper : value * lower;
        }
    }
    int found = -1;
    bool below = false;
    for (int row = 0; row < lp.num_row_; row++) {
        // An infinite column bound that enters the maximum makes it infinite, so this test cannot
        // hold for that row; the same goes for the minimum in the test below.
        if (max_value[at(row)] < lp.row_lower_[at(row)] - tol) {
            below = true;
        } else if (!(min_value[at(row)] > lp.row_upper_[at(row)] + tol)) {
            continue;
        }
        found = row;
        break;
    }
    if (found < 0) {
        setResult(kIisUnknown, options);
        return false;
    }
    const std::string name = lp.row_names_.empty() ? "" : "(" + lp.row_names_[at(found)] + ")";
    if (below)
        hgLogUser(options.log_options, HgLogType::kInfo,
                  "LP row %d %shas maximum row value of %g, below lower bound of %g\n", found, name.c_str(),
                  max_value[at(found)], lp.row_lower_[at(found)]);
    else
        hgLogUser(options.log_options, HgLogType::kInfo,
                  "LP row %d %shas minimum row value of %g, above upper bound of %g\n", found, name.c_str(),
                  min_value[at(found)], lp.row_upper_[at(found)]);
    // The row takes part only with the bound that its range misses; its other bound is not needed
    // for the conflict.
    addRow(found, below ? kIisBoundLower : kIisBoundUpper);
    // Each column takes the bound that gives the row its extreme value.
    auto add = [&](int col, double value) {
        // A stored zero has no influence on the row value, and listing its column would make the
        // set reducible.
        if (value == 0) return;
        // For x - y >= 5 the maximum is too small, so below is true: x with coefficient 1 takes
        // its upper bound and y with -1 its lower bound, the same pair that formed the maximum.
        // When the minimum is too large, both choices flip.
        addCol(col, (value > 0) == below ? kIisBoundUpper : kIisBoundLower);
    };
    if (colwise) {
        for (int col = 0; col < lp.num_col_; col++)
            for (int k = a.start_[at(col)]; k < a.start_[at(col) + 1]; k++)
                if (a.index_[at(k)] == found) add(col, a.value_[at(k)]);
    } else {
        for (int k = a.start_[at(found)]; k < a.start_[at(found) + 1]; k++) add(a.index_[at(k)], a.value_[at(k)]);
    }
    setResult(kIisIrreducible, options);
    return true;
}

// The clock is the summed solve time in info_, not wall time. Unless forced, a line appears only
// when at least 5 seconds were added since the last: after a line at 10.0, one at 14.9 is skipped
// and one at 15.0 is printed. The heading returns after 20 lines.
void HgIis::reportIteration(const HgOptions& options, int iteration, int num_row, bool force) {
    if (!outputOn(options)) return;
    if (!force && last_report_time_ > -kInf && info_.sum_time - last_report_time_ < 5) return;
    last_report_time_ = info_.sum_time;
    if (report_count_ % 20 == 0)
        hgLogUser(options.log_options, HgLogType::kInfo, "%*s%*s%*s\n", 11, "Iteration", 21, "Rows", 24, "Runtime");
    report_count_++;
    char time_text[64];
    std::snprintf(time_text, sizeof(time_text), "%.2fs", info_.sum_time);
    hgLogUser(options.log_options, HgLogType::kInfo, "%*d%*d%*s\n", 11, iteration, 21, num_row, 24, time_text);
}

void HgIis::reportFinal(const HgOptions& options) const {
    if (!outputOn(options)) return;
    const HgLogOptions& log_options = options.log_options;
    hgLogUser(log_options, HgLogType::kInfo, "%-*s : %s\n", 19, "IIS status", iisModelStatusToString(status_).c_str());
    hgLogUser(log_options, HgLogType::kInfo, "%-*s : %d\n", 19, "Rows", static_cast<int>(row_index_.size()));
    hgLogUser(log_options, HgLogType::kInfo, "%-*s : %d\n", 19, "Columns", static_cast<int>(col_index_.size()));
    hgLogUser(log_options, HgLogType::kInfo, "%-*s : %.3f sec\n", 19, "LINH run time", info_.sum_time);
}

// Prints nothing once there are more than 10 columns or rows. Bounds are read by list position and
// not through col_index_ or row_index_, so lp has to be in list order, as the LP built by setLp
// is.
void HgIis::report(const HgOptions& options, const std::string& message, const HgLp& lp) const {
    const int num_col = static_cast<int>(col_index_.size());
    const int num_row = static_cast<int>(row_index_.size());
    if (num_col > 10 || num_row > 10) return;
    const HgLogOptions& log_options = options.log_options;
    char item[64];
    // Each cell call writes its text into the shared buffer item, which is then appended; a cell
    // must therefore fill item every time, or the previous column's text would repeat.
    auto line = [&](const char* head, auto&& cell) {
        std::string text = head;
        for (int i = 0; i < num_col; i++) {
            cell(i);
            text += item;
        }
        hgLogUser(log_options, HgLogType::kInfo, "%s\n", text.c_str());
    };
    hgLogUser(log_options, HgLogType::kInfo, "IIS %s:\n", message.c_str());
    line("Column: ", [&](int i) { std::snprintf(item, sizeof(item), "%9d ", i); });
    line("Status: ",
         [&](int i) { std::snprintf(item, sizeof(item), "%9s ", iisBoundStatusToString(col_bound_[at(i)]).c_str()); });
    line("Lower:  ", [&](int i) { std::snprintf(item, sizeof(item), "%9.2g ", lp.col_lower_[at(i)]); });
    line("Upper:  ", [&](int i) { std::snprintf(item, sizeof(item), "%9.2g ", lp.col_upper_[at(i)]); });
    hgLogUser(log_options, HgLogType::kInfo, "Row:    Status     Lower     Upper\n");
    for (int i = 0; i < num_row; i++)
        hgLogUser(log_options, HgLogType::kInfo, "%2d   %9s %9.2g %9.2g\n", i,
                  iisBoundStatusToString(row_bound_[at(i)]).c_str(), lp.row_lower_[at(i)], lp.row_upper_[at(i)]);
    hgLogUser(log_options, HgLogType::kInfo, "%s\n", std::string(44, '=').c_str());
}

// Builds model_.lp_ in list order and in the storage orientation of lp. The lists must hold valid,
// distinct indices of this lp.
void HgIis::setLp(const HgLp& lp) {
    HgLp& iis_lp = model_.lp_;
    iis_lp.clear();
    const HgSparseMatrix& a = lp.a_matrix_;
    const bool colwise = a.isColwise();
    const int num_iis_col = static_cast<int>(col_index_.size());
    const int num_iis_row = static_cast<int>(row_index_.size());
    // Maps an LP index across the storage direction to its list position, with -1 for a
    // non-member. With column-wise storage and row_index_ {7, 2}, position[7] is 0 and position[2]
    // is 1.
    std::vector<int> position(at(colwise ? lp.num_row_ : lp.num_col_), -1);
    if (colwise)
        for (int k = 0; k < num_iis_row; k++) position[at(row_index_[at(k)])] = k;
    else
        for (int k = 0; k < num_iis_col; k++) position[at(col_index_[at(k)])] = k;
    HgSparseMatrix& m = iis_lp.a_matrix_;
    // One leading 0 and one end offset per appended line give the usual start array with one more
    // element than lines.
    m.start_.assign(1, 0);
    m.index_.clear();
    m.value_.clear();
    // Copies one matrix line, dropping entries whose other index is outside the lists. Calls must
    // follow list order, since the line's place in the new matrix is the number of calls before
    // it.
    auto appendLine = [&](int line) {
        for (int k = a.start_[at(line)]; k < a.start_[at(line) + 1]; k++) {
            const int other = position[at(a.index_[at(k)])];
            if (other < 0) continue;
            m.index_.push_back(other);
            m.value_.push_back(a.value_[at(k)]);
        }
        m.start_.push_back(static_cast<int>(m.index_.size()));
    };
    for (int k = 0; k < num_iis_row; k++) {
        const int row = row_index_[at(k)];
        const int bound_status = row_bound_[at(k)];
        if (!lp.row_names_.empty()) iis_lp.row_names_.push_back(lp.row_names_[at(row)]);
        // A side that takes no part in the conflict becomes infinite, so the extracted LP holds
        // only the listed bounds.
        iis_lp.row_lower_.push_back(keepsLower(bound_status) ? lp.row_lower_[at(row)] : -kInf);
        iis_lp.row_upper_.push_back(keepsUpper(bound_status) ? lp.row_upper_[at(row)] : kInf);
        if (!colwise) appendLine(row);
    }
    for (int k = 0; k < num_iis_col; k++) {
        const int col = col_index_[at(k)];
        const int bound_status = col_bound_[at(k)];
        // Costs play no part in infeasibility, so they are zero; lpDataOk insists on that.
        iis_lp.col_cost_.push_back(0);
        if (!lp.col_names_.empty()) iis_lp.col_names_.push_back(lp.col_names_[at(col)]);
        iis_lp.col_lower_.push_back(keepsLower(bound_status) ? lp.col_lower_[at(col)] : -kInf);
        iis_lp.col_upper_.push_back(keepsUpper(bound_status) ? lp.col_upper_[at(col)] : kInf);
        if (colwise) appendLine(col);
    }
    iis_lp.num_col_ = num_iis_col;
    iis_lp.num_row_ = num_iis_row;
    m.format_ = colwise ? MatrixFormat::kColwise : MatrixFormat::kRowwise;
    m.num_col_ = num_iis_col;
    m.num_row_ = num_iis_row;
    iis_lp.model_name_ = lp.model_name_ + "_IIS";
}

// Status for what is not listed. Once there are members, or the LP is known to be feasible, the
// rest is ruled out; with empty lists and any other status nothing is known, so it stays maybe.
int HgIis::nonIsStatus() const {
    const bool has_members = !col_index_.empty() || !row_index_.empty();
    return has_members || status_ == kIisFeasible ? kIisNotMember : kIisMaybeMember;
}

// The default is written over the full range first and the listed entries afterwards, as the
// reverse order would wipe them out. Only an irreducible result makes listed entries definite
// members; with a reducible one they stay maybe while the others are ruled out. Does nothing
// before a result is set.
void HgIis::setStatus(const HgLp& lp) {
    if (!valid_) return;
    const int other = nonIsStatus();
    col_status_.assign(at(lp.num_col_), other);
    row_status_.assign(at(lp.num_row_), other);
    const int member = status_ == kIisIrreducible ? kIisMember : kIisMaybeMember;
    for (const int col : col_index_) col_status_[at(col)] = member;
    for (const int row : row_index_) row_status_[at(row)] = member;
}

// The size test comes first because later subscripts depend on it.
bool HgIis::indexStatusOk(const HgLp& lp) const {
    if (col_status_.size() != at(lp.num_col_) || row_status_.size() != at(lp.num_row_)) return false;
    const bool any_member = std::count(col_status_.begin(), col_status_.end(), kIisMember) > 0 ||
                            std::count(row_status_.begin(), row_status_.end(), kIisMember) > 0;
    // The expected member status is read from the arrays and not from status_: one definite member
    // means that all listed entries must be definite.
    const int member = any_member ? kIisMember : kIisMaybeMember;
    std::vector<bool> listed_col(col_status_.size(), false), listed_row(row_status_.size(), false);
    for (const int col : col_index_) {
        if (col_status_[at(col)] != member) return false;
        listed_col[at(col)] = true;
    }
    for (const int row : row_index_) {
        if (row_status_[at(row)] != member) return false;
        listed_row[at(row)] = true;
    }
    const int other = nonIsStatus();
    for (std::size_t j = 0; j < col_status_.size(); j++)
        if (!listed_col[j] && col_status_[j] != other) return false;
    for (std::size_t i = 0; i < row_status_.size(); i++)
        if (!listed_row[i] && row_status_[i] != other) return false;
    return true;
}

// Values are compared exactly, without tolerance, because setLp copies them unchanged.
bool HgIis::lpDataOk(const HgLp& lp, const HgOptions& /*options*/) const {
    const HgLp& iis_lp = model_.lp_;
    const int num_iis_col = static_cast<int>(col_index_.size());
    const int num_iis_row = static_cast<int>(row_index_.size());
    if (iis_lp.num_col_ != num_iis_col || iis_lp.num_row_ != num_iis_row) return false;
    for (int k = 0; k < num_iis_row; k++) {
        const int row = row_index_[at(k)];
        const int bound_status = row_bound_[at(k)];
        if (iis_lp.row_lower_[at(k)] != (keepsLower(bound_status) ? lp.row_lower_[at(row)] : -kInf)) return false;
        if (iis_lp.row_upper_[at(k)] != (keepsUpper(bound_status) ? lp.row_upper_[at(row)] : kInf)) return false;
    }
    for (int k = 0; k < num_iis_col; k++) {
        const int col = col_index_[at(k)];
        const int bound_status = col_bound_[at(k)];
        if (iis_lp.col_cost_[at(k)] != 0) return false;
        if (iis_lp.col_lower_[at(k)] != (keepsLower(bound_status) ? lp.col_lower_[at(col)] : -kInf)) return false;
        if (iis_lp.col_upper_[at(k)] != (keepsUpper(bound_status) ? lp.col_upper_[at(col)] : kInf)) return false;
    }
    // Both matrices line by line in the LP's orientation: every LP entry in
    // the IIS has one counterpart of equal value, and every IIS entry comes
    // from one.
    const HgSparseMatrix& a = lp.a_matrix_;
    const HgSparseMatrix& m = iis_lp.a_matrix_;
    const bool colwise = a.isColwise();
    if (m.isColwise() != colwise) return false;
    const std::vector<int>& lines = colwise ? col_index_ : row_index_;
    const std::vector<int>& others = colwise ? row_index_ : col_index_;
    std::vector<int> position(at(colwise ? lp.num_row_ : lp.num_col_), -1);
    for (std::size_t k = 0; k < others.size(); k++) position[at(others[k])] = static_cast<int>(k);
    std::vector<double> scratch(others.size(), 0.0);
    std::vector<bool> present(others.size(), false);
    for (std::size_t line = 0; line < lines.size(); line++) {
        const int lp_line = lines[line];
        for (int k = m.start_[line]; k < m.start_[line + 1]; k++) {
            const int other = m.index_[at(k)];
            // An index out of range or met twice in one line fails here, before scratch is
            // written.
            if (other < 0 || at(other) >= others.size() || present[at(other)]) return false;
            present[at(other)] = true;
            scratch[at(other)] = m.value_[at(k)];
        }
        bool ok = true;
        for (int k = a.start_[at(lp_line)]; k < a.start_[at(lp_line) + 1] && ok; k++) {
            const int other = position[at(a.index_[at(k)])];
            if (other < 0) continue;
            // Each IIS entry matches only once.
            ok = present[at(other)] && scratch[at(other)] == a.value_[at(k)];
            // Clearing the mark makes a second LP entry with the same index fail, since its only
            // counterpart is used up.
            present[at(other)] = false;
        }
        // A mark still set belongs to an IIS entry without an LP counterpart. Clearing the marks
        // also leaves present blank for the next line.
        for (int k = m.start_[line]; k < m.start_[line + 1]; k++) {
            if (present[at(m.index_[at(k)])]) ok = false;
            present[at(m.index_[at(k)])] = false;
        }
        if (!ok) return false;
    }
    return true;
}

}  // namespace linh

/*
 * Holds the set-up, bookkeeping and triangular solves of an LU factor of a basis matrix. A setup
 * call stores pointers to the caller's matrix and basis, clamps the tolerances and sizes the
 * buffers; it has to come before a solve. A forward solve passes one work vector through the lower
 * and then the upper stage, a backward solve through the upper and then the lower, with the update
 * method's extra step placed between or around them. Each stage picks a full sweep or a sparse
 * search from the vector's count, where a negative count means that its index list is not valid.
 */
#include "solvers/linh/la/HgFactor.h"

#include <algorithm>
#include <cmath>

#include "solvers/linh/la/HgSparseMatrix.h"

namespace linh {

namespace {
// Magnitudes at or below this are treated as cancelled in both solve kernels: the entry is set to
// exactly 0 and left out of the index list.
constexpr double kTiny = kHgTiny;

// The ordinary triangular solve: every pivot in order (forward or backward
// over the pivot positions); a pivot whose value matters is divided by its
// pivot value (when given) and eliminated from the entries of its column
// start[p] to end[p] - 1. Replaced pivots (row -1) are skipped. Returns the
// number of entries of pivots added by updates (positions num_row and up).
template <bool kForward>
double solveOrdinary(int num_pivots, int num_row, const int* pivot_index, const double* pivot_value, const int* start,
                     const int* end, const int* index, const double* value, HgVectorBase<double>& rhs) {
    int* rhs_index = rhs.index.data();
    double* rhs_array = rhs.array.data();
    int n = 0;
    double update_work = 0;
    for (int k = 0; k < num_pivots; k++) {
        // The sweep goes over pivot positions, not rows; pivot_index translates a position to its
        // row.
        const int p = kForward ? k : num_pivots - 1 - k;
        const int i = pivot_index[p];
        if (i == -1) continue;
        double x = rhs_array[i];
        if (std::fabs(x) > kTiny) {
            // L is solved without pivot values, which amounts to a unit diagonal, so the division
            // is skipped there.
            if (pivot_value) {
                x /= pivot_value[p];
                rhs_array[i] = x;
            }
            // The old index list can be overwritten at once because this sweep finds its rows
            // through pivot_index and does not read the list. The new list therefore comes out in
            // elimination order.
            rhs_index[n++] = i;
            // Only pivots appended by updates are charged, and only when their value matters; the
            // original num_row pivots cost nothing here.
            if (p >= num_row) update_work += end[p] - start[p];
            // With a right-hand side entry 6 and pivot value 2, x becomes 3, and a column entry of
            // 4 lowers its row by 12.
            for (int e = start[p]; e < end[p]; e++) rhs_array[index[e]] += value[e] * (-x);
        } else {
            rhs_array[i] = 0;
        }
    }
    rhs.count = n;
    return update_work;
}
}  // namespace

const char* factorClockName(int id) {
    // The position of a name is its clock id, so the order here must follow the order of the ids.
    // A surplus name would not compile, but a lacking one would leave a null pointer at the end.
    static const char* const kNames[FactorNumClock] = {"INVERT",
                                                       "INVERT Simple",
                                                       "INVERT Kernel",
                                                       "INVERT Deficient",
                                                       "INVERT Finish",
                                                       "FTRAN",
                                                       "FTRAN Lower",
                                                       "FTRAN Lower APF",
                                                       "FTRAN Lower Dse",
                                                       "FTRAN Lower Sps",
                                                       "FTRAN Lower Hyper",
                                                       "FTRAN Upper",
                                                       "FTRAN Upper FT",
                                                       "FTRAN Upper MPF",
                                                       "FTRAN Upper Dse",
                                                       "FTRAN Upper Sps0",
                                                       "FTRAN Upper Sps1",
                                                       "FTRAN Upper Sps2",
                                                       "FTRAN Upper Hyper0",
                                                       "FTRAN Upper Hyper1",
                                                       "FTRAN Upper Hyper2",
                                                       "FTRAN Upper Hyper3",
                                                       "FTRAN Upper Hyper4",
                                                       "FTRAN Upper Hyper5",
                                                       "FTRAN Upper PF",
                                                       "BTRAN",
                                                       "BTRAN Lower",
                                                       "BTRAN Lower Dse",
                                                       "BTRAN Lower Sps",
                                                       "BTRAN Lower Hyper",
                                                       "BTRAN Lower APF",
                                                       "BTRAN Upper",
                                                       "BTRAN Upper PF",
                                                       "BTRAN Upper Dse",
                                                       "BTRAN Upper Sps",
                                                       "BTRAN Upper Hyper",
                                                       "BTRAN Upper FT",
                                                       "BTRAN Upper MPS",
                                                       "ReINVERT"};
    // An unknown id yields an empty string rather than null, so the result can be printed without
    // a test.
    if (id < 0 || id >= FactorNumClock) return "";
    return kNames[id];
}

void RefactorInfo::clear() {
    use = false;
    build_synthetic_tick = 0;
    pivot_row.clear();
    pivot_var.clear();
    pivot_type.clear();
}

// Empties the same 25 arrays that copyInvert transfers. An array added to one list belongs in the
// other too, or a cleared representation would keep old data.
void InvertibleRepresentation::clear() {
    l_pivot_index.clear();
    l_pivot_lookup.clear();
    l_start.clear();
    l_index.clear();
    l_value.clear();
    lr_start.clear();
    lr_index.clear();
    lr_value.clear();
    u_pivot_lookup.clear();
    u_pivot_index.clear();
    u_pivot_value.clear();
    u_start.clear();
    u_last_p.clear();
    u_index.clear();
    u_value.clear();
    ur_start.clear();
    ur_lastp.clear();
    ur_space.clear();
    ur_index.clear();
    ur_value.clear();
    pf_start.clear();
    pf_index.clear();
    pf_value.clear();
    pf_pivot_index.clear();
    pf_pivot_value.clear();
}

// Prepares the factor for a basis of num_basic columns. The matrix arrays and the basis list are
// kept as pointers, not copied, so they must stay in place for as long as the factor uses them.
void HgFactor::setupGeneral(int num_col_, int num_row_, int num_basic_, const int* a_start_, const int* a_index_,
                            const double* a_value_, int* basic_index_, double pivot_threshold_, double pivot_tolerance_,
                            int debug_level_, const HgLogOptions* log_options_, bool keep_flag_, int update_method_) {
    num_row = num_row_;
    num_col = num_col_;
    num_basic = num_basic_;
    inv_num_row = 1.0 / num_row;
    setupMatrix(a_start_, a_index_, a_value_);
    basic_index = basic_index_;
    // Values outside the range are silently pulled to the nearer bound, whereas setPivotThreshold
    // refuses them.
    pivot_threshold = std::max(std::min(pivot_threshold_, kMaxPivotThreshold), kMinPivotThreshold);
    pivot_tolerance = std::max(std::min(pivot_tolerance_, 1.0), 0.0);
    debug_level = debug_level_;
    // Each setup removes the time limit, so setTimeLimit has to be called after it, not before.
    time_limit = std::numeric_limits<double>::infinity();
    time_limit_projected = true;

    // The factor keeps its own copies of the caller's log switches, so later
    // changes of the caller's options reach it only at the next setup.
    log_switches = std::make_unique<LogSwitches>();
    log_options = HgLogOptions();
    if (log_options_) {
        // A null switch in the caller's options reads as off, or as level 0.
        log_switches->output_flag = log_options_->output_flag ? *log_options_->output_flag : false;
        log_switches->log_to_console = log_options_->log_to_console ? *log_options_->log_to_console : false;
        log_switches->log_dev_level = log_options_->log_dev_level ? *log_options_->log_dev_level : 0;
        log_options.log_stream = log_options_->log_stream;
    }
    // The pointers must be aimed at the new switches on each setup, because replacing log_switches
    // freed the ones they pointed to before.
    log_options.output_flag = &log_switches->output_flag;
    log_options.log_to_console = &log_switches->log_to_console;
    log_options.log_dev_level = &log_switches->log_dev_level;

    keep_flag = keep_flag_;
    update_method = update_method_;

    // An upper bound on the entries of any B of num_basic columns: the
    // max_dim longest columns of A (taken by length classes, only as many
    // of the last class as complete them), plus one per position. The
    // build's buffers start at this size and grow when a basis needs more.
    const int max_dim = std::max(num_row, num_basic);
    // Entry k counts the columns with k entries, which finds the longest columns in one pass
    // without sorting.
    std::vector<int> count_by_length(static_cast<size_t>(std::max(num_row, 0)) + 1, 0);
    for (int j = 0; j < num_col; j++) {
        const int length = a_start[j + 1] - a_start[j];
        if (length >= 0 && length <= num_row) count_by_length.data()[length]++;
    }
    long long limit = 0;
    if (num_row >= 0 && max_dim > 0) {
        long long columns = 0;
        // Example: 3 rows, 3 basic columns and column lengths 3, 1, 1, 2. Class 3 adds 3, class 2
        // adds 2, and class 1 may supply only one of its two columns and adds 1. That makes 6, and
        // max_dim raises it to 9.
        for (int k = num_row; k >= 0; k--) {
            const long long n_k = std::min<long long>(count_by_length.data()[k], max_dim - columns);
            limit += k * n_k;
            columns += n_k;
            if (columns >= max_dim) break;
        }
    }
    limit += max_dim;
    // The sum is built in 64 bits and capped at a quarter of the int range, so that even the
    // largest multiple used below, four times the limit, still fits an int index.
    basis_matrix_limit_size = static_cast<int>(std::min<long long>(limit, std::numeric_limits<int>::max() / 4));

    const size_t row_size = static_cast<size_t>(num_row);
    const size_t limit_size = static_cast<size_t>(basis_matrix_limit_size);
    resizeWorkArrays();
    b_index.assign(limit_size, 0);
    b_value.assign(limit_size, 0);
    kc_index.assign(2 * limit_size, 0);
    kc_value.assign(2 * limit_size, 0);
    kr_index.assign(2 * limit_size, 0);
    // The lookups are addressed by row and need their full length now. The pivot and start arrays
    // below grow by appending, so they only get capacity.
    l_pivot_lookup.resize(row_size, 0);
    u_pivot_lookup.resize(row_size, 0);

    l_pivot_index.reserve(row_size);
    l_start.reserve(row_size + 1);
    lr_start.reserve(row_size + 1);
    for (auto* v : {&l_index, &lr_index, &u_index, &ur_index}) v->reserve(3 * limit_size);
    for (auto* v : {&l_value, &lr_value, &u_value, &ur_value}) v->reserve(3 * limit_size);
    // The additional 1000 places let updates append pivots behind the first num_row without
    // reallocating at once; the start arrays get one more place for the closing end.
    u_pivot_index.reserve(row_size + 1000);
    u_pivot_value.reserve(row_size + 1000);
    u_last_p.reserve(row_size + 1000);
    ur_lastp.reserve(row_size + 1000);
    ur_space.reserve(row_size + 1000);
    u_start.reserve(row_size + 1001);
    ur_start.reserve(row_size + 1001);
    pf_pivot_value.reserve(1000);
    pf_pivot_index.reserve(1000);
    pf_start.reserve(2001);
    pf_index.reserve(4 * limit_size);
    pf_value.reserve(4 * limit_size);
}

// The square case: the number of basic variables equals the number of rows.
void HgFactor::setup(int num_col_, int num_row_, const int* a_start_, const int* a_index_, const double* a_value_,
                     int* basic_index_, double pivot_threshold_, double pivot_tolerance_, int debug_level_,
                     const HgLogOptions* log_options_, bool keep_flag_, int update_method_) {
    setupGeneral(num_col_, num_row_, num_row_, a_start_, a_index_, a_value_, basic_index_, pivot_threshold_,
                 pivot_tolerance_, debug_level_, log_options_, keep_flag_, update_method_);
}

void HgFactor::setup(const HgSparseMatrix& a_matrix, std::vector<int>& basic_index_, double pivot_threshold_,
                     double pivot_tolerance_, int debug_level_, const HgLogOptions* log_options_) {
    // An empty basis leaves the factor exactly as it was, including any earlier setup.
    if (basic_index_.empty()) return;
    // The basis size is the vector's length, and its storage is kept by pointer, so the caller
    // must not let the vector reallocate while the factor is in use.
    setupGeneral(a_matrix.num_col_, a_matrix.num_row_, static_cast<int>(basic_index_.size()), a_matrix.start_.data(),
                 a_matrix.index_.data(), a_matrix.value_.data(), basic_index_.data(), pivot_threshold_,
                 pivot_tolerance_, debug_level_, log_options_, true, kUpdateMethodFt);
}

void HgFactor::setupGeneral(const HgSparseMatrix* a_matrix, int num_basic_, int* basic_index_, double pivot_threshold_,
                            double pivot_tolerance_, int debug_level_, const HgLogOptions* log_options_) {
    setupGeneral(a_matrix->num_col_, a_matrix->num_row_, num_basic_, a_matrix->start_.data(), a_matrix->index_.data(),
                 a_matrix->value_.data(), basic_index_, pivot_threshold_, pivot_tolerance_, debug_level_, log_options_,
                 true, kUpdateMethodFt);
}

void HgFactor::setupMatrix(const HgSparseMatrix* a_matrix) {
    setupMatrix(a_matrix->start_.data(), a_matrix->index_.data(), a_matrix->value_.data());
}

// Only swaps the pointers and marks the matrix valid again; dimensions and buffer sizes stay as
// the last setup made them.
void HgFactor::setupMatrix(const int* a_start_, const int* a_index_, const double* a_value_) {
    a_start = a_start_;
    a_index = a_index_;
    a_value = a_value_;
    a_matrix_valid = true;
}

// Both bounds themselves are accepted. A refused value leaves the current threshold in force.
bool HgFactor::setPivotThreshold(double new_pivot_threshold) {
    if (new_pivot_threshold < kMinPivotThreshold) return false;
    if (new_pivot_threshold > kMaxPivotThreshold) return false;
    pivot_threshold = new_pivot_threshold;
    return true;
}

void HgFactor::setTimeLimit(double new_time_limit, bool projected) {
    // Any negative limit means no limit, while 0 is kept as a real limit.
    time_limit = new_time_limit < 0 ? std::numeric_limits<double>::infinity() : new_time_limit;
    time_limit_projected = projected;
}

// Recorded refactoring data is dropped together with the matrix, so pivots noted for the former
// matrix are not replayed on a changed one.
void HgFactor::invalidAMatrixAction() {
    a_matrix_valid = false;
    refactor_info.clear();
}

void HgFactor::luClear() {
    // The start arrays keep a leading 0, because the first column needs a start before anything
    // has been appended. The row-wise copies and the product-form arrays are not touched here.
    l_start.assign(1, 0);
    l_index.clear();
    l_value.clear();
    u_pivot_index.clear();
    u_pivot_value.clear();
    u_start.assign(1, 0);
    u_index.clear();
    u_value.clear();
}

// Only the column count is adjusted. The stored matrix pointers are marked invalid until
// setupMatrix supplies the new arrays.
void HgFactor::addCols(int num_new_col) {
    invalidAMatrixAction();
    num_col += num_new_col;
}

void HgFactor::deleteNonbasicCols(int num_deleted_col) {
    invalidAMatrixAction();
    num_col -= num_deleted_col;
}

// The 25 arrays that define the solves, copied between a factor and a saved
// representation (both name them alike).
template <typename From, typename To>
void HgFactor::copyInvert(const From& from, To& to) {
    to.l_pivot_index = from.l_pivot_index;
    to.l_pivot_lookup = from.l_pivot_lookup;
    to.l_start = from.l_start;
    to.l_index = from.l_index;
    to.l_value = from.l_value;
    to.lr_start = from.lr_start;
    to.lr_index = from.lr_index;
    to.lr_value = from.lr_value;
    to.u_pivot_lookup = from.u_pivot_lookup;
    to.u_pivot_index = from.u_pivot_index;
    to.u_pivot_value = from.u_pivot_value;
    to.u_start = from.u_start;
    to.u_last_p = from.u_last_p;
    to.u_index = from.u_index;
    to.u_value = from.u_value;
    to.ur_start = from.ur_start;
    to.ur_lastp = from.ur_lastp;
    to.ur_space = from.ur_space;
    to.ur_index = from.ur_index;
    to.ur_value = from.ur_value;
    to.pf_start = from.pf_start;
    to.pf_index = from.pf_index;
    to.pf_value = from.pf_value;
    to.pf_pivot_index = from.pf_pivot_index;
    to.pf_pivot_value = from.pf_pivot_value;
}

InvertibleRepresentation HgFactor::getInvert() const {
    InvertibleRepresentation r;
    copyInvert(*this, r);
    return r;
}

// The representation carries neither num_row nor update_method, yet the solves depend on both, so
// it must come from a factor with the same rows and the same method.
void HgFactor::setInvert(const InvertibleRepresentation& r) {
    copyInvert(r, *this);
    countLiveU();
}

// ---------------------------------------------------------------- solves

namespace {

// Density of a work vector, or -1 when its index list is not valid.
double listDensity(const HgVectorBase<double>& rhs, double inv_num_row) {
    // Example: 5 listed entries in 200 rows give 0.025.
    return rhs.count >= 0 ? rhs.count * inv_num_row : -1;
}

// Notes a stage that started at start_density and has just ended on rhs.
void noteStage(HgTranStageNote& note, double start_density, bool ordinary, const HgVectorBase<double>& rhs,
               double inv_num_row) {
    note.noted = true;
    note.ordinary = ordinary;
    note.start_density = start_density;
    note.end_density = listDensity(rhs, inv_num_row);
}

}  // namespace

// The false template argument compiles the note-taking out, which is why a null notes pointer is
// acceptable here.
void HgFactor::ftranCall(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock) const {
    ftranSolve<false>(rhs, expected_density, clock, nullptr);
}

void HgFactor::btranCall(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock) const {
    btranSolve<false>(rhs, expected_density, clock, nullptr);
}

void HgFactor::ftranCall(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock,
                         HgTranStageNotes& notes) const {
    // Clearing first matters because not every stage runs under every update method; a skipped
    // stage keeps its default note instead of one from an earlier call.
    notes = HgTranStageNotes{};
    ftranSolve<true>(rhs, expected_density, clock, &notes);
}

void HgFactor::btranCall(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock,
                         HgTranStageNotes& notes) const {
    notes = HgTranStageNotes{};
    btranSolve<true>(rhs, expected_density, clock, &notes);
}

// Solves for a plain dense vector by moving it through the shared work vector and back, which
// avoids copying the array. Since rhs_work belongs to the factor, two such calls on one factor
// must not run at the same time.
void HgFactor::ftranCall(std::vector<double>& rhs, HgTimerClock* clock) const {
    rhs_work.clearScalars();
    rhs_work.array = std::move(rhs);
    // A count of -1 says that there is no index list, which sends each stage into the full sweep.
    rhs_work.count = -1;
    ftranCall(rhs_work, 1.0, clock);
    rhs = std::move(rhs_work.array);
}

void HgFactor::btranCall(std::vector<double>& rhs, HgTimerClock* clock) const {
    rhs_work.clearScalars();
    rhs_work.array = std::move(rhs);
    rhs_work.count = -1;
    btranCall(rhs_work, 1.0, clock);
    rhs = std::move(rhs_work.array);
}

// Runs the lower stage alone. Unlike the complete solve it does not call reIndex afterwards, and
// the same holds for the three single-stage calls that follow.
void HgFactor::ftranL(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock) const {
    ftranLower<false>(rhs, expected_density, clock, nullptr);
}

void HgFactor::ftranU(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock) const {
    ftranUpper<false>(rhs, expected_density, clock, nullptr);
}

void HgFactor::btranU(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock) const {
    btranUpper<false>(rhs, expected_density, clock, nullptr);
}

void HgFactor::btranL(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock) const {
    btranLower<false>(rhs, expected_density, clock, nullptr);
}

template <bool kNote>
void HgFactor::ftranSolve(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock,
                          HgTranStageNotes* notes) const {
    // Remembered here because the stages overwrite the count. A vector that came in without a
    // valid list skips the reIndex at the end.
    const int count_in = rhs.count;
    FactorTimer::start(FactorFtran, clock);
    ftranLower<kNote>(rhs, expected_density, clock, notes);
    ftranUpper<kNote>(rhs, expected_density, clock, notes);
    if (count_in >= 0) rhs.reIndex();
    FactorTimer::stop(FactorFtran, clock);
}

template <bool kNote>
void HgFactor::btranSolve(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock,
                          HgTranStageNotes* notes) const {
    // The transposed system takes the factors in the opposite order, so the upper stage comes
    // before the lower one.
    const int count_in = rhs.count;
    FactorTimer::start(FactorBtran, clock);
    btranUpper<kNote>(rhs, expected_density, clock, notes);
    btranLower<kNote>(rhs, expected_density, clock, notes);
    if (count_in >= 0) rhs.reIndex();
    FactorTimer::stop(FactorBtran, clock);
}

template <bool kNote>
void HgFactor::ftranLower(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock,
                          HgTranStageNotes* notes) const {
    FactorTimer::start(FactorFtranLower, clock);
    // This method's update step comes before L going forward and, as the mirror image, after L in
    // btranLower.
    if (update_method == kUpdateMethodApf) {
        FactorTimer::start(FactorFtranLowerAPF, clock);
        rhs.tight();
        rhs.pack();
        ftranAPF(rhs);
        FactorTimer::stop(FactorFtranLowerAPF, clock);
        rhs.tight();
    }
    double start_density = 0;
    if constexpr (kNote) start_density = listDensity(rhs, inv_num_row);
    // The search is chosen only if the predicted and the present density are both low. With 1000
    // rows, 40 listed entries (0.04) qualify and 60 do not. The test for a negative count is
    // essential, since an invalid list would otherwise look very sparse.
    const bool hyper = expected_density <= 0.15 && rhs.count >= 0 && rhs.count * inv_num_row <= 0.05;
    if (hyper) {
        FactorTimer::start(FactorFtranLowerHyper, clock);
        const int* start = l_start.data();
        // Columns of L lie back to back, so the start array shifted by one serves as the array of
        // ends. U needs separate ends.
        solveHyper(num_row, l_pivot_lookup.data(), l_pivot_index.data(), nullptr, start, start + 1, l_index.data(),
                   l_value.data(), &rhs);
        FactorTimer::stop(FactorFtranLowerHyper, clock);
    } else {
        FactorTimer::start(FactorFtranLowerSps, clock);
        const int* start = l_start.data();
        solveOrdinary<true>(num_row, num_row, l_pivot_index.data(), nullptr, start, start + 1, l_index.data(),
                            l_value.data(), rhs);
        FactorTimer::stop(FactorFtranLowerSps, clock);
    }
    // Notes are numbered in order of execution: going forward, slot 0 is L, 1 the update step and
    // 2 is U.
    if constexpr (kNote) noteStage((*notes)[0], start_density, !hyper, rhs, inv_num_row);
    FactorTimer::stop(FactorFtranLower, clock);
}

template <bool kNote>
void HgFactor::ftranUpper(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock,
                          HgTranStageNotes* notes) const {
    FactorTimer::start(FactorFtranUpper, clock);
    // These two methods apply their updates between L and U, while the product form applies its
    // own after U.
    if (update_method == kUpdateMethodMpf) {
        FactorTimer::start(FactorFtranUpperMPF, clock);
        ftranMPF(rhs);
        rhs.tight();
        rhs.pack();
        FactorTimer::stop(FactorFtranUpperMPF, clock);
    } else if (update_method == kUpdateMethodFt) {
        FactorTimer::start(FactorFtranUpperFT, clock);
        double start_density = 0;
        if constexpr (kNote) start_density = listDensity(rhs, inv_num_row);
        ftranFT(rhs);
        rhs.tight();
        if constexpr (kNote) noteStage((*notes)[1], start_density, true, rhs, inv_num_row);
        rhs.pack();
        FactorTimer::stop(FactorFtranUpperFT, clock);
    }
    const double density = rhs.count * inv_num_row;
    // Pivots appended by updates are included, as are replaced ones, so this can exceed num_row.
    const int num_u_pivots = static_cast<int>(u_pivot_index.size());
    // The prediction limit is tighter than for L: at an expected density of 0.12 the lower stage
    // may still search, but this one sweeps.
    const bool ordinary = expected_density > 0.1 || rhs.count < 0 || density > 0.05;
    double start_density = 0;
    if constexpr (kNote) start_density = listDensity(rhs, inv_num_row);
    int use_clock;
    if (ordinary) {
        // The density bands choose only the clock, not the algorithm. An invalid list has a
        // negative density and is therefore timed under the lowest band.
        use_clock = density < 0.1 ? FactorFtranUpperSps2 : density < 0.5 ? FactorFtranUpperSps1 : FactorFtranUpperSps0;
        FactorTimer::start(use_clock, clock);
        const double update_work =
            solveOrdinary<false>(num_u_pivots, num_row, u_pivot_index.data(), u_pivot_value.data(), u_start.data(),
                                 u_last_p.data(), u_index.data(), u_value.data(), rhs);
        // Three appended pivots whose eliminated columns hold 8 entries add 15*8 + 10*3 = 150. The
        // search kernel adds its own ticks, so the other branch has no such line.
        rhs.syntheticTick += 15 * update_work + 10 * (num_u_pivots - num_row);
    } else {
        use_clock = density < 5e-6   ? FactorFtranUpperHyper5
                    : density < 1e-5 ? FactorFtranUpperHyper4
                    : density < 1e-4 ? FactorFtranUpperHyper3
                    : density < 1e-3 ? FactorFtranUpperHyper2
                    : density < 1e-2 ? FactorFtranUpperHyper1
                                     : FactorFtranUpperHyper0;
        FactorTimer::start(use_clock, clock);
        solveHyper(num_row, u_pivot_lookup.data(), u_pivot_index.data(), u_pivot_value.data(), u_start.data(),
                   u_last_p.data(), u_index.data(), u_value.data(), &rhs);
    }
    FactorTimer::stop(use_clock, clock);
    // Noted before the product-form step, so the end density describes the U solve alone.
    if constexpr (kNote) noteStage((*notes)[2], start_density, ordinary, rhs, inv_num_row);
    if (update_method == kUpdateMethodPf) {
        FactorTimer::start(FactorFtranUpperPF, clock);
        ftranPF(rhs);
        rhs.tight();
        rhs.pack();
        FactorTimer::stop(FactorFtranUpperPF, clock);
    }
    FactorTimer::stop(FactorFtranUpper, clock);
}

template <bool kNote>
void HgFactor::btranUpper(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock,
                          HgTranStageNotes* notes) const {
    FactorTimer::start(FactorBtranUpper, clock);
    // The last step of the forward solve has to be the first one here.
    if (update_method == kUpdateMethodPf) {
        FactorTimer::start(FactorBtranUpperPF, clock);
        btranPF(rhs);
        FactorTimer::stop(FactorBtranUpperPF, clock);
    }
    const int num_u_pivots = static_cast<int>(u_pivot_index.size());
    double start_density = 0;
    if constexpr (kNote) start_density = listDensity(rhs, inv_num_row);
    const bool ordinary = expected_density > 0.15 || rhs.count < 0 || rhs.count * inv_num_row > 0.05;
    if (ordinary) {
        FactorTimer::start(FactorBtranUpperSps, clock);
        const double update_work =
            solveOrdinary<true>(num_u_pivots, num_row, u_pivot_index.data(), u_pivot_value.data(), ur_start.data(),
                                ur_lastp.data(), ur_index.data(), ur_value.data(), rhs);
        rhs.syntheticTick += 15 * update_work + 10 * (num_u_pivots - num_row);
        FactorTimer::stop(FactorBtranUpperSps, clock);
    } else {
        FactorTimer::start(FactorBtranUpperHyper, clock);
        solveHyper(num_row, u_pivot_lookup.data(), u_pivot_index.data(), u_pivot_value.data(), ur_start.data(),
                   ur_lastp.data(), ur_index.data(), ur_value.data(), &rhs);
        FactorTimer::stop(FactorBtranUpperHyper, clock);
    }
    if constexpr (kNote) noteStage((*notes)[0], start_density, ordinary, rhs, inv_num_row);
    if (update_method == kUpdateMethodFt) {
        FactorTimer::start(FactorBtranUpperFT, clock);
        rhs.tight();
        rhs.pack();
        // Read afresh, since this step starts from what the U solve left and not from the stage's
        // input.
        if constexpr (kNote) start_density = listDensity(rhs, inv_num_row);
        btranFT(rhs);
        rhs.tight();
        if constexpr (kNote) noteStage((*notes)[1], start_density, true, rhs, inv_num_row);
        FactorTimer::stop(FactorBtranUpperFT, clock);
    } else if (update_method == kUpdateMethodMpf) {
        FactorTimer::start(FactorBtranUpperMPS, clock);
        rhs.tight();
        rhs.pack();
        btranMPF(rhs);
        rhs.tight();
        FactorTimer::stop(FactorBtranUpperMPS, clock);
    }
    FactorTimer::stop(FactorBtranUpper, clock);
}

template <bool kNote>
void HgFactor::btranLower(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock,
                          HgTranStageNotes* notes) const {
    FactorTimer::start(FactorBtranLower, clock);
    double start_density = 0;
    if constexpr (kNote) start_density = listDensity(rhs, inv_num_row);
    const bool ordinary = expected_density > 0.1 || rhs.count < 0 || rhs.count * inv_num_row > 0.05;
    if (ordinary) {
        FactorTimer::start(FactorBtranLowerSps, clock);
        const int* start = lr_start.data();
        // The row-wise copy of L is swept backward, again with an implied unit diagonal.
        solveOrdinary<false>(num_row, num_row, l_pivot_index.data(), nullptr, start, start + 1, lr_index.data(),
                             lr_value.data(), rhs);
        FactorTimer::stop(FactorBtranLowerSps, clock);
    } else {
        FactorTimer::start(FactorBtranLowerHyper, clock);
        const int* start = lr_start.data();
        solveHyper(num_row, l_pivot_lookup.data(), l_pivot_index.data(), nullptr, start, start + 1, lr_index.data(),
                   lr_value.data(), &rhs);
        FactorTimer::stop(FactorBtranLowerHyper, clock);
    }
    // Slot 2 is L in this direction, because the upper stage has filled slots 0 and 1 before.
    if constexpr (kNote) noteStage((*notes)[2], start_density, ordinary, rhs, inv_num_row);
    if (update_method == kUpdateMethodApf) {
        FactorTimer::start(FactorBtranLowerAPF, clock);
        btranAPF(rhs);
        rhs.tight();
        rhs.pack();
        FactorTimer::stop(FactorBtranLowerAPF, clock);
    }
    FactorTimer::stop(FactorBtranLower, clock);
}

// Solves a triangular system in time that depends on the entries it reaches instead of on h_size.
// It first finds every position that can become nonzero, then eliminates only those. The index
// list must name all nonzero rows, since a row left out would not be reached from itself.
void solveHyper(int h_size, const int* h_lookup, const int* h_pivot_index, const double* h_pivot_value,
                const int* h_start, const int* h_end, const int* h_index, const double* h_value,
                HgVectorBase<double>* rhs) {
    // Nothing listed means nothing to solve. A negative count would be taken for an empty vector,
    // so the stages come here only with a valid list.
    if (rhs->count <= 0) {
        rhs->count = 0;
        return;
    }
    rhs->hyperSparseWork();
    char* mark = rhs->charWork.data();
    int* list = rhs->intWork.data();
    // One int array serves two purposes. The list needs at most h_size places, because positions
    // come from the row lookup and are listed once; the stack behind it holds pairs, so up to
    // 2*h_size more.
    int* stack = list + h_size;
    int* rhs_index = rhs->index.data();
    double* rhs_array = rhs->array.data();

    // Reach: depth-first search from each listed row; a position joins the
    // list after all positions it reaches (post-order).
    int list_count = 0;
    double update_entries = 0;
    double update_pivots = 0;
    const int rhs_count = rhs->count;
    for (int k = 0; k < rhs_count; k++) {
        // The search works on pivot positions, so each listed row is translated first. The
        // position may lie at h_size or beyond if an update replaced the row's pivot.
        const int start_pivot = h_lookup[rhs_index[k]];
        // Already reached from an earlier row, so it is in the list with all that depends on it.
        if (mark[start_pivot]) continue;
        mark[start_pivot] = 1;
        int g = start_pivot;
        int e = h_start[g];
        int depth = 0;
        for (;;) {
            if (e < h_end[g]) {
                // The entry pointer moves on before the descent, so the value saved on the stack
                // resumes behind this entry.
                const int q = h_lookup[h_index[e++]];
                if (mark[q]) continue;
                mark[q] = 1;
                stack[2 * depth] = g;
                stack[2 * depth + 1] = e;
                depth++;
                g = q;
                e = h_start[q];
                // Positions from h_size up are pivots appended by updates; they are counted as the
                // search steps into them.
                if (q >= h_size) {
                    update_entries += h_end[q] - h_start[q];
                    update_pivots += 1;
                }
            } else {
                // If position 0 reaches 2 and 2 reaches 5, the list becomes 5, 2, 0.
                list[list_count++] = g;
                if (depth == 0) break;
                depth--;
                g = stack[2 * depth];
                e = stack[2 * depth + 1];
            }
        }
    }
    // Two such pivots with 7 entries together add 10*7 + 20*2 = 110.
    rhs->syntheticTick += 10 * update_entries + 20 * update_pivots;

    // Eliminate in topological order: the list from its last element.
    int n = 0;
    // Reading the list backward gives 0, 2, 5 in that example, so each value has received all its
    // updates before it is used itself.
    for (int k = list_count - 1; k >= 0; k--) {
        const int p = list[k];
        // Unmarking just the listed positions returns the marks to zero for the next call without
        // a pass over the whole array.
        mark[p] = 0;
        const int i = h_pivot_index[p];
        double x = rhs_array[i];
        if (std::fabs(x) > kTiny) {
            if (h_pivot_value) {
                x /= h_pivot_value[p];
                rhs_array[i] = x;
            }
            // The input rows were last needed in the search, so their list can now be replaced by
            // the solution's.
            rhs_index[n++] = i;
            // Each row changed here belongs to a position later in the elimination, because the
            // search followed these same entries; fill-in thus gets its own turn.
            for (int e = h_start[p]; e < h_end[p]; e++) rhs_array[h_index[e]] += h_value[e] * (-x);
        } else {
            // A reached position may still cancel or stay zero, so the final count can be smaller
            // than the list.
            rhs_array[i] = 0;
        }
    }
    rhs->count = n;
}

}  // namespace linh

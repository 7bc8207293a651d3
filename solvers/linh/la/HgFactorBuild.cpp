// The build of the LU factor: the simple phase (direct pivots and triangular
// passes), the Markowitz kernel on count lists, the repair of a singular
// basis with logicals, and the finish that lays out L and U for the solves.

#include <algorithm>
#include <cmath>

#include "solvers/linh/la/HgFactor.h"

namespace linh {

namespace {
// Updated kernel values smaller in magnitude than this are set to exactly zero by
// kernelUpdateColumn, which then drops them from the column and from the row's list.
constexpr double kTiny = kHgTiny;

// Count lists, doubly linked: prev holds the previous element, or -count - 2
// at the head of the list of that count; next is -1 at the end.
void listUnlink(int* head, int* next, int* prev, int x) {
    // The element must be in a list, since its own links say where it sits. They are left as they
    // were, so they stay stale until listLink sets them again.
    const int p = prev[x];
    const int n = next[x];
    // A negative link encodes the count, so the head is found without the caller passing it: count
    // 3 is stored as -5, and -(-5) - 2 gives 3 again. The lowest code is -2 for count 0, which
    // keeps it apart from the -1 that ends a list.
    if (p < 0)
        head[-p - 2] = n;
    else
        next[p] = n;
    if (n >= 0) prev[n] = p;
}

// Puts x at the front of the list for its count. It must not be in a list at that moment, and the
// head array needs an entry for that count; a head of -1 means the list is empty.
void listLink(int* head, int* next, int* prev, int x, int count) {
    prev[x] = -count - 2;
    next[x] = head[count];
    const int h = head[count];
    head[count] = x;
    if (h >= 0) prev[h] = x;
}
}  // namespace

void HgFactor::colUnlink(int x) { listUnlink(col_list_head.data(), col_list_next.data(), col_list_prev.data(), x); }

void HgFactor::colLink(int x, int count) {
    listLink(col_list_head.data(), col_list_next.data(), col_list_prev.data(), x, count);
}

void HgFactor::rowUnlink(int x) { listUnlink(row_list_head.data(), row_list_next.data(), row_list_prev.data(), x); }

void HgFactor::rowLink(int x, int count) {
    listLink(row_list_head.data(), row_list_next.data(), row_list_prev.data(), x, count);
}

// Removes basis position `position` from the list of row `row` (the row's
// last entry moves into its place); the row count drops by one.
void HgFactor::removeFromRowList(int row, int position) {
    // The position must be present, because the count drops whether or not the loop finds it. Only
    // the pattern changes here: moving the row to the list of its new count is left to the caller,
    // which may wait until several changes are done.
    int* list = kr_index.data() + kr_start.data()[row];
    int& count = kr_count.data()[row];
    for (int k = 0; k < count; k++) {
        if (list[k] == position) {
            list[k] = list[count - 1];
            break;
        }
    }
    count--;
}

// The three vectors run in parallel and follow the order in which pivots are appended to U, so
// entry p describes pivot p. Repair pivots are not recorded, and build clears the record when the
// basis was deficient.
void HgFactor::recordPivot(int row, int var, FactorPivotType type) {
    refactor_info.pivot_row.push_back(row);
    refactor_info.pivot_var.push_back(var);
    refactor_info.pivot_type.push_back(static_cast<int8_t>(type));
}

// Appends a pivot of 1 with no L entries. Entry p + 1 of l_start and u_start closes the column of
// pivot p, so U entries pushed before the call belong to this pivot, and with none pushed its U
// column is empty.
void HgFactor::appendUnitPivot(int row) {
    l_start.push_back(static_cast<int>(l_index.size()));
    u_pivot_index.push_back(row);
    u_pivot_value.push_back(1.0);
    u_start.push_back(static_cast<int>(u_index.size()));
}

// Runs the phases in a fixed order: replay if requested, simple pivots, kernel, repair, finish.
// The phases share permute (basis position to pivot row, -1 while open), nwork and iwork (the
// positions still open), and the growing L and U arrays. Repair has to come before the finish,
// which needs a pivot in each row.
int HgFactor::build(HgTimerClock* clock) {
    HgTimer timer;
    timer.start(HgTimer::kRunClock);
    // The timer lives on this stack frame, so the pointer is reset before the function returns;
    // buildKernel reads it for the time limit.
    build_timer = &timer;
    if (refactor_info.use) {
        // A replay that fails has rewritten part of basic_index; the full
        // build that follows factorises the caller's basis as it was.
        const std::vector<int> basic_before(basic_index, basic_index + num_basic);
        FactorTimer::start(FactorReinvert, clock);
        rank_deficiency = rebuild(clock);
        FactorTimer::stop(FactorReinvert, clock);
        if (rank_deficiency == 0) {
            build_timer = nullptr;
            return 0;
        }
        std::copy(basic_before.begin(), basic_before.end(), basic_index);
    }
    refactor_info.clear();
    FactorTimer::start(FactorInvert, clock);
    build_synthetic_tick = 0;
    FactorTimer::start(FactorInvertSimple, clock);
    buildSimple();
    FactorTimer::stop(FactorInvertSimple, clock);
    FactorTimer::start(FactorInvertKernel, clock);
    const int kernel_result = buildKernel();
    FactorTimer::stop(FactorInvertKernel, clock);
    build_timer = nullptr;
    // The time limit stopped the kernel. L and U are incomplete, no repair or finish runs, and
    // basic_index has not been permuted.
    if (kernel_result < 0) {
        FactorTimer::stop(FactorInvert, clock);
        return -1;
    }
    rank_deficiency = kernel_result;
    if (rank_deficiency > 0 || num_basic < num_row) {
        FactorTimer::start(FactorInvertDeficient, clock);
        if (num_row == num_basic)
            hgLogDev(log_options, HgLogType::kWarning, "Rank deficiency of %d identified in basis matrix\n",
                     rank_deficiency);
        buildHandleRankDeficiency();
        buildMarkSingC();
        FactorTimer::stop(FactorInvertDeficient, clock);
    }
    // With fewer basic variables than rows there is no square factor to lay out, so buildFinish is
    // skipped. The repair counted the missing columns as deficiency and they are taken off again:
    // 5 rows, 3 variables and 1 dependent column give a stored deficiency of 3 and a return value
    // of 3 + 3 - 5 = 1.
    if (num_basic < num_row) {
        refactor_info.clear();
        FactorTimer::stop(FactorInvert, clock);
        return rank_deficiency + num_basic - num_row;
    }
    FactorTimer::start(FactorInvertFinish, clock);
    buildFinish();
    FactorTimer::stop(FactorInvertFinish, clock);
    // The pivot sequence is kept only for a basis of full rank, since the unit pivots put in by
    // the repair are not part of the record.
    if (rank_deficiency > 0)
        refactor_info.clear();
    else
        refactor_info.build_synthetic_tick = build_synthetic_tick;
    // The pivots, the L entries and the U entries. The end of the last U column equals the number
    // of U entries at this point because the columns still lie one after another.
    invert_num_el = num_row + l_start.data()[num_row] + u_last_p.data()[num_row - 1];
    // What remains is the number of kernel columns that really received a pivot.
    kernel_dim -= rank_deficiency;
    debugLogRankDeficiency(debug_level, log_options, rank_deficiency, basis_matrix_num_el, invert_num_el, kernel_dim,
                           kernel_num_el, nwork);
    FactorTimer::stop(FactorInvert, clock);
    return rank_deficiency;
}

// Sorts the basis into direct pivots and gathered columns in one sweep. row_count holds the
// gathered entries of an open row and is negative once a direct pivot has taken the row. Gathered
// columns go to b_start, b_index and b_value, and their positions to iwork for the triangular
// passes.
int HgFactor::buildSimple() {
    luClear();
    int* perm = permute.data();
    std::fill(perm, perm + num_basic, -1);
    int* row_count = kr_count_before.data();
    std::fill(row_count, row_count + num_row, 0);
    nwork = 0;
    iwork.assign(static_cast<size_t>(num_basic) + 1, 0);
    int* work = iwork.data();
    int* bstart = b_start.data();
    int* bindex = b_index.data();
    double* bvalue = b_value.data();
    int d = 0;
    bstart[0] = 0;

    for (int i = 0; i < num_basic; i++) {
        const int v = basic_index[i];
        int direct_row = -1;
        FactorPivotType type = FactorPivotType::kLogical;
        if (v < num_col) {
            const int start = a_start[v];
            const int end = a_start[v + 1];
            // Only a column whose single entry is exactly 1 in a free row is taken directly,
            // because appendUnitPivot stores a pivot of 1. A single entry of 2, or a second unit
            // column for the same row, is gathered instead.
            if (end - start == 1 && a_value[start] == 1.0 && row_count[a_index[start]] >= 0) {
                direct_row = a_index[start];
                type = FactorPivotType::kColumnSingleton;
            } else {
                // A basis that repeats a long column can outgrow the bound of
                // setup; the gathered copy then grows instead of overrunning.
                if (static_cast<size_t>(d + end - start) > b_index.size()) {
                    b_index.resize(static_cast<size_t>(d + end - start) * 2);
                    b_value.resize(b_index.size());
                    // The resize may have moved the storage, so the raw pointers are fetched again
                    // before the copy.
                    bindex = b_index.data();
                    bvalue = b_value.data();
                }
                for (int k = start; k < end; k++) {
                    const int r = a_index[k];
                    bindex[d] = r;
                    bvalue[d++] = a_value[k];
                    row_count[r]++;
                }
                work[nwork++] = i;
            }
        } else {
            const int r = v - num_col;
            if (row_count[r] >= 0) {
                direct_row = r;
            } else {
                // A logical whose row is already taken, such as a duplicate, is gathered as a
                // column with one entry. That row can no longer supply a pivot, so the column
                // stays open to the end and is counted in the rank deficiency.
                if (static_cast<size_t>(d) + 1 > b_index.size()) {
                    b_index.resize(static_cast<size_t>(d + 1) * 2);
                    b_value.resize(b_index.size());
                    bindex = b_index.data();
                    bvalue = b_value.data();
                }
                bindex[d] = r;
                bvalue[d++] = 1.0;
                row_count[r]++;
                work[nwork++] = i;
            }
        }
        if (direct_row >= 0) {
            perm[i] = direct_row;
            appendUnitPivot(direct_row);
            // The value is low enough to stay negative whatever follows. With num_basic = 4 the
            // row starts at -4, and at most three later columns can add one each, reaching -1.
            // Counts gathered earlier for the row are dropped, as those entries will belong to U.
            row_count[direct_row] = -num_basic;
            recordPivot(direct_row, v, type);
        }
        // Set for direct pivots too, which get an empty range, so position i can be looked up in
        // b_start whether or not it was gathered.
        bstart[i + 1] = d;
        b_var.data()[i] = v;
    }
    // For a square basis num_row - nwork is the number of direct pivots, which hold one entry
    // each; d counts the gathered entries.
    basis_matrix_num_el = d + num_row - nwork;
    build_synthetic_tick += 80.0 * (num_row - nwork) + 60.0 * d;

    buildTriangularPasses();
    buildKernelSetup();
    return 0;
}

// Triangular passes: row singletons (with L entries) and column singletons
// (U entries only) of the gathered columns, repeated while they make pivots.
void HgFactor::buildTriangularPasses() {
    int* work = iwork.data();
    int* perm = permute.data();
    int* row_count = kr_count_before.data();
    const int* bstart = b_start.data();
    const int* bindex = b_index.data();
    const double* bvalue = b_value.data();
    const size_t l_count0 = l_index.size();
    const size_t u_count0 = u_index.size();
    int num_pass_pivots = 0;
    double scanned = 0;
    std::vector<int> pass_list;
    while (nwork > 0) {
        // The pass walks a copy while work is refilled from the front with the columns that stay
        // open.
        pass_list.assign(work, work + nwork);
        const int pass_count = nwork;
        nwork = 0;
        for (int i : pass_list) {
            const int start = bstart[i];
            const int end = bstart[i + 1];
            scanned += end - start;
            int pivot_k = -1;
            for (int k = start; k < end; k++) {
                // A count of 1 means no other open column has an entry in this row, so pivoting
                // here changes no other column and needs no search. Example: column A has 4 in row
                // 1 and 2 in row 2, column B has an entry in row 2 only. A pivots in row 1 with
                // multiplier 2 / 4 = 0.5, the count of row 2 falls from 2 to 1, and B then pivots
                // there in the same pass.
                if (row_count[bindex[k]] == 1) {
                    pivot_k = k;
                    break;
                }
            }
            if (pivot_k >= 0) {
                const int pivot_row = bindex[pivot_k];
                const double x = bvalue[pivot_k];
                const double inverse = 1 / x;
                for (int k = start; k < end; k++) {
                    if (k == pivot_k) continue;
                    const int r = bindex[k];
                    // A count of zero or less marks a row that already has its pivot, so the entry
                    // belongs to U as it stands. The other rows are still open and receive
                    // multipliers, divided by the pivot because L has a unit diagonal.
                    if (row_count[r] <= 0) {
                        u_index.push_back(r);
                        u_value.push_back(bvalue[k]);
                    } else {
                        l_index.push_back(r);
                        l_value.push_back(bvalue[k] * inverse);
                    }
                    // Open rows lose this column from their count, which may create the next row
                    // singleton. Rows already pivoted only go further below zero, which the tests
                    // treat the same as zero.
                    row_count[r]--;
                }
                row_count[pivot_row] = 0;
                perm[i] = pivot_row;
                l_start.push_back(static_cast<int>(l_index.size()));
                u_pivot_index.push_back(pivot_row);
                u_pivot_value.push_back(x);
                u_start.push_back(static_cast<int>(u_index.size()));
                recordPivot(pivot_row, b_var.data()[i], FactorPivotType::kRowSingleton);
                num_pass_pivots++;
                continue;
            }
            int single_k = -1;
            int num_open = 0;
            for (int k = start; k < end; k++) {
                // No row of this column has a count of 1 here, since the search above would have
                // taken it, so this finds all its open rows.
                if (row_count[bindex[k]] > 1) {
                    num_open++;
                    single_k = k;
                }
            }
            // With a single open row nothing is left to eliminate below the pivot, so L gets no
            // entries. The remaining entries lie in pivoted rows and go to U unchanged. Their
            // counts need no update, being zero or less already.
            if (num_open == 1) {
                const int pivot_row = bindex[single_k];
                for (int k = start; k < end; k++) {
                    if (k == single_k) continue;
                    u_index.push_back(bindex[k]);
                    u_value.push_back(bvalue[k]);
                }
                // Other open columns still have entries in this row. With the count at zero, later
                // steps treat those as U entries, which may leave one of these columns with a
                // single open row.
                row_count[pivot_row] = 0;
                perm[i] = pivot_row;
                appendUnitPivot(pivot_row);
                // Replaces the 1 stored by appendUnitPivot with the column's own pivot value.
                u_pivot_value.back() = bvalue[single_k];
                u_start.back() = static_cast<int>(u_index.size());
                recordPivot(pivot_row, b_var.data()[i], FactorPivotType::kColumnSingleton);
                num_pass_pivots++;
                continue;
            }
            work[nwork++] = i;
        }
        // A pass without a pivot changed no count, so another one would find nothing either. The
        // columns left in work form the kernel.
        if (nwork == pass_count) break;
    }
    build_synthetic_tick += 20.0 * scanned + 80.0 * (num_pass_pivots + static_cast<double>(l_index.size() - l_count0) +
                                                     static_cast<double>(u_index.size() - u_count0));
}

// The kernel's active submatrix: rows with open entries get twice their
// count of space, columns keep active entries first and inactive ones (rows
// already pivoted) from the end of their space; both join their count lists.
void HgFactor::buildKernelSetup() {
    const int* work = iwork.data();
    const int* row_count = kr_count_before.data();
    const int* bstart = b_start.data();
    const int* bindex = b_index.data();
    const double* bvalue = b_value.data();
    std::fill(row_list_head.begin(), row_list_head.end(), -1);
    int* krcount = kr_count.data();
    std::fill(krcount, krcount + num_row, 0);
    kernel_num_el = 0;
    int h = 0;
    for (int j = 0; j < num_row; j++) {
        const int c = row_count[j];
        // These rows are either pivoted or have no entry in an open column. They join no list, so
        // the kernel search cannot pick them; one without a pivot is left for the repair.
        if (c <= 0) continue;
        kr_start.data()[j] = h;
        kr_space.data()[j] = 2 * c;
        rowLink(j, c);
        kernel_num_el += c + 1;
        h += 2 * c;
    }
    // Sized here but filled by the column loop below, where the count of each open row climbs from
    // 0 to the value it was linked under.
    kr_index.resize(static_cast<size_t>(h));

    // Kernel columns: active entries first, inactive ones (rows already
    // pivoted) from the end of the column's space.
    std::fill(col_list_head.begin(), col_list_head.end(), -1);
    kc_index.clear();
    kc_value.clear();
    std::fill(kc_count_active.begin(), kc_count_active.end(), 0);
    std::fill(kc_count_inactive.begin(), kc_count_inactive.end(), 0);
    int o = 0;
    for (int w = 0; w < nwork; w++) {
        const int i = work[w];
        const int start = bstart[i];
        const int end = bstart[i + 1];
        const int space = 2 * (end - start);
        kc_start.data()[i] = o;
        kc_space.data()[i] = space;
        o += space;
        kc_index.resize(static_cast<size_t>(o));
        kc_value.resize(static_cast<size_t>(o));
        int& active = kc_count_active.data()[i];
        int& inactive = kc_count_inactive.data()[i];
        double max_active = 0;
        for (int k = start; k < end; k++) {
            const int r = bindex[k];
            const double x = bvalue[k];
            int slot;
            // The two groups grow towards each other, leaving the free slots between them for
            // fill. A column with 2 active and 1 inactive entries gets 6 slots: the active ones
            // use 0 and 1, the inactive one uses 5.
            if (row_count[r] <= 0) {
                slot = kc_start.data()[i] + space - 1 - inactive++;
            } else {
                slot = kc_start.data()[i] + active++;
                kr_index.data()[kr_start.data()[r] + krcount[r]++] = i;
                max_active = std::max(max_active, std::fabs(x));
            }
            kc_index.data()[slot] = r;
            kc_value.data()[slot] = x;
        }
        // Smallest magnitude the search accepts in this column. With a threshold of 0.1 and active
        // entries 5 and 0.3 the limit is 0.5, so 0.3 is refused; this bounds the multipliers of
        // such a pivot by 1 / threshold.
        kc_min_pivot.data()[i] = pivot_threshold * max_active;
        // A column with no active entry goes to list 0, which the search does not visit, and so
        // ends up in the deficiency count.
        colLink(i, active);
    }
    build_synthetic_tick += 20.0 * h + 40.0 * (nwork + o + num_row);
    kernel_dim = nwork;
}

// Gives up a kernel column: its rows lose it from their lists and move to their new counts, and it
// is not linked again. Its permute entry stays -1, so buildHandleRankDeficiency later finds it as
// a column without a pivot.
void HgFactor::zeroCol(int iCol) {
    const int start = kc_start.data()[iCol];
    const int active = kc_count_active.data()[iCol];
    for (int k = start; k < start + active; k++) {
        const int i = kc_index.data()[k];
        removeFromRowList(i, iCol);
        rowUnlink(i);
        rowLink(i, kr_count.data()[i]);
    }
    // buildKernel has already unlinked the column. Repeating it writes the same links again, which
    // holds only because no column list changes in between.
    colUnlink(iCol);
    kc_count_active.data()[iCol] = 0;
    kc_count_inactive.data()[iCol] = 0;
}

// Takes one candidate per turn until no open column is left (returns 0), the search finds nothing
// (returns the number of columns left), or time runs out (returns -1). Between turns the active
// entries, row lists, count lists and thresholds agree with each other, and elim_mark is zero for
// the rows just used.
int HgFactor::buildKernel() {
    double search_count = 0, fill_count = 0, pivot_count = 0;
    int candidates_taken = 0;
    int check_interval = 100;
    double average_time = 0;
    double previous_time = 0;

    for (;;) {
        // The test also takes the current column off, so inside the loop nwork counts the other
        // open columns.
        if (nwork-- <= 0) {
            build_synthetic_tick += 20 * search_count + 80 * fill_count + 160 * pivot_count;
            rank_deficiency = 0;
            return 0;
        }
        if (std::isfinite(time_limit) && candidates_taken % check_interval == 0) {
            const double t = build_timer->read(HgTimer::kRunClock);
            const double delta = t - previous_time;
            // Smoothed time per candidate. A batch of 100 that takes 0.2 s is 0.002 s each and
            // adds 0.0002 to nine tenths of the old average.
            average_time = 0.9 * average_time + 0.1 * delta / check_interval;
            // When one batch uses more than a thousandth of the limit the clock is read more
            // often: the interval goes 100, 10, 1. It stops at 1, as zero would break the
            // remainder test above.
            if (delta > time_limit / 1000) {
                check_interval /= 10;
                if (check_interval < 2) check_interval = 1;
            }
            if (t > time_limit) return -1;
            if (time_limit_projected && t + (kernel_dim - candidates_taken + 1) * average_time > time_limit) return -1;
            previous_time = t;
        }
        const int search_limit = std::min(nwork, 8);

        int jColPivot = -1;
        int iRowPivot = -1;
        kernelSearch(search_limit, jColPivot, iRowPivot, search_count);
        if (jColPivot < 0) {
            // The current column plus the nwork others, none of which has a usable entry.
            rank_deficiency = nwork + 1;
            hgLogDev(log_options, HgLogType::kWarning, "Factorization identifies rank deficiency of %d\n",
                     rank_deficiency);
            return rank_deficiency;
        }
        candidates_taken++;

        // Take the pivot entry out of its column and row.
        double pivot_x = 0;
        {
            const int start = kc_start.data()[jColPivot];
            // The last active entry moves into the pivot's slot, so the active part stays
            // contiguous and the L loop below sees only the remaining rows.
            const int last = start + --kc_count_active.data()[jColPivot];
            for (int k = start; k <= last; k++) {
                if (kc_index.data()[k] == iRowPivot) {
                    pivot_x = kc_value.data()[k];
                    kc_index.data()[k] = kc_index.data()[last];
                    kc_value.data()[k] = kc_value.data()[last];
                    break;
                }
            }
            // After this the pivot row's list names just the other columns, which are the ones
            // needing the Schur update.
            removeFromRowList(iRowPivot, jColPivot);
            colUnlink(jColPivot);
            rowUnlink(iRowPivot);
        }
        if (std::fabs(pivot_x) < pivot_tolerance) {
            hgLogDev(log_options, HgLogType::kWarning, "Defer singular pivot = %11.4g\n", pivot_x);
            // If other columns still use the row, the column is given up and the row goes back to
            // its list. Otherwise the row has nothing left and stays unlinked, while the column
            // returns to the lists without this entry and may pivot elsewhere.
            if (kr_count.data()[iRowPivot] > 0) {
                zeroCol(jColPivot);
                rowLink(iRowPivot, kr_count.data()[iRowPivot]);
            } else {
                colLink(jColPivot, kc_count_active.data()[jColPivot]);
            }
            // Puts the column back into the count. If it never gets a pivot, the search eventually
            // comes up empty and the deficiency includes it.
            nwork++;
            continue;
        }
        permute.data()[jColPivot] = iRowPivot;
        recordPivot(iRowPivot, basic_index[jColPivot], FactorPivotType::kKernel);

        // L column: the multipliers of the pivot column's remaining rows.
        int num_l = 0;
        {
            const int start = kc_start.data()[jColPivot];
            const int end = start + kc_count_active.data()[jColPivot];
            for (int k = start; k < end; k++) {
                const int i = kc_index.data()[k];
                const double multiplier = kc_value.data()[k] / pivot_x;
                // The multipliers are shared with kernelUpdateColumn in three forms: elim_index
                // lists the rows, elim_array holds the value by row, and elim_mark tells whether a
                // row is among them.
                elim_index.data()[num_l++] = i;
                elim_array.data()[i] = multiplier;
                elim_mark.data()[i] = 1;
                l_index.push_back(i);
                l_value.push_back(multiplier);
                // Remembers the count the row is linked under, before this pivot changes it. The
                // simple phase's counts kept here are no longer needed once the kernel is set up.
                kr_count_before.data()[i] = kr_count.data()[i];
                removeFromRowList(i, jColPivot);
            }
            l_start.push_back(static_cast<int>(l_index.size()));
        }
        // U column: the entries in rows pivoted before.
        const int num_u = kc_count_inactive.data()[jColPivot];
        {
            const int end = kc_start.data()[jColPivot] + kc_space.data()[jColPivot];
            for (int k = end - num_u; k < end; k++) {
                u_index.push_back(kc_index.data()[k]);
                u_value.push_back(kc_value.data()[k]);
            }
            u_pivot_index.push_back(iRowPivot);
            u_pivot_value.push_back(pivot_x);
            u_start.push_back(static_cast<int>(u_index.size()));
        }

        // Schur update of every other column with an entry in the pivot row.
        const int row_count = kr_count.data()[iRowPivot];
        for (int rk = 0; rk < row_count; rk++) {
            const int c = kr_index.data()[kr_start.data()[iRowPivot] + rk];
            kernelUpdateColumn(c, iRowPivot, num_l, fill_count);
        }
        for (int k = 0; k < num_l; k++) elim_mark.data()[elim_index.data()[k]] = 0;
        for (int k = 0; k < num_l; k++) {
            const int i = elim_index.data()[k];
            // Rows are relinked once, after all columns are done, and only if the count really
            // changed. A row of count 3 that loses the pivot column and gains one fill entry is
            // still at 3 and stays where it is.
            if (kr_count_before.data()[i] != kr_count.data()[i]) {
                rowUnlink(i);
                rowLink(i, kr_count.data()[i]);
            }
        }
        pivot_count += 2 * num_l + num_u;
    }
}

// Chooses the kernel pivot: a column singleton, else a row singleton, else
// the best Markowitz merit among the entries above the threshold, searching
// counts upward and stopping at a candidate that cannot be beaten or once
// enough candidates were examined. No pivot leaves jColPivot at -1.
void HgFactor::kernelSearch(int search_limit, int& jColPivot, int& iRowPivot, double& search_count) {
    // Larger than a real merit can be, since a row has at most num_basic entries and a column at
    // most num_row. Hence best < full_merit means that a candidate has been found.
    const double full_merit = static_cast<double>(num_row) * num_basic;
    const int* head_c = col_list_head.data();
    const int* head_r = row_list_head.data();
    // A singleton causes no fill: a column singleton has no multipliers, a row singleton has no
    // other column to update. Its size is checked only afterwards, against pivot_tolerance in
    // buildKernel.
    if (num_row >= 1 && head_c[1] >= 0) {
        jColPivot = head_c[1];
        iRowPivot = kc_index.data()[kc_start.data()[jColPivot]];
    } else if (num_basic >= 1 && head_r[1] >= 0) {
        iRowPivot = head_r[1];
        jColPivot = kr_index.data()[kr_start.data()[iRowPivot]];
    } else {
        const int max_count = std::max(num_row, num_basic);
        double best = full_merit;
        bool stop = false;
        int examined = 0;
        for (int m = 2; m <= max_count && !stop; m++) {
            if (m <= num_row) {
                for (int j = head_c[m]; j >= 0; j = col_list_next.data()[j]) {
                    const int start = kc_start.data()[j];
                    const int end = start + kc_count_active.data()[j];
                    const double min_pivot = kc_min_pivot.data()[j];
                    for (int k = start; k < end; k++) {
                        if (std::fabs(kc_value.data()[k]) < min_pivot) continue;
                        const int r = kc_index.data()[k];
                        // Markowitz merit, the most fill the pivot could cause: a row of 3 and a
                        // column of 4 entries give 2 * 3 = 6.
                        const double merit = 1.0 * (kr_count.data()[r] - 1) * (m - 1);
                        if (merit < best) {
                            best = merit;
                            jColPivot = j;
                            iRowPivot = r;
                            if (kr_count.data()[r] < m) stop = true;
                        }
                    }
                    // Columns and rows share the counter, and the test comes before the increment.
                    // With a limit of 8 the search ends at the ninth one examined if a candidate
                    // is known by then, and otherwise goes on until one turns up.
                    if (best < full_merit && examined >= search_limit) stop = true;
                    examined++;
                    if (stop) break;
                    search_count += m;
                }
            }
            if (m <= num_basic) {
                for (int r = head_r[m]; r >= 0; r = row_list_next.data()[r]) {
                    const int* list = kr_index.data() + kr_start.data()[r];
                    const int count = kr_count.data()[r];
                    for (int k = 0; k < count; k++) {
                        const int j = list[k];
                        const int active = kc_count_active.data()[j];
                        const double merit = 1.0 * (active - 1) * (m - 1);
                        if (merit >= best) continue;
                        const int start = kc_start.data()[j];
                        // Row lists hold only positions, so the value has to be looked up in the
                        // column. Comparing the merit first avoids this scan for entries that
                        // could not win.
                        for (int e = start; e < start + active; e++) {
                            if (kc_index.data()[e] != r) continue;
                            if (std::fabs(kc_value.data()[e]) >= kc_min_pivot.data()[j]) {
                                best = merit;
                                jColPivot = j;
                                iRowPivot = r;
                                if (active <= m) stop = true;
                            }
                            break;
                        }
                    }
                    if (best < full_merit && examined >= search_limit) stop = true;
                    examined++;
                    if (stop) break;
                }
                search_count += m;
            }
        }
    }
}

// Eliminates the pivot row r from kernel column c: its entry in r becomes an
// inactive (U) entry, the L multipliers update its other entries or add
// fill, and the column moves to the list of its new count.
void HgFactor::kernelUpdateColumn(int c, int iRowPivot, int num_l, double& fill_count) {
    // The count under which the column is linked, compared at the end to see whether it must move.
    const int a_c = kc_count_active.data()[c];
    double y = 0;
    {
        const int start = kc_start.data()[c];
        const int last = start + --kc_count_active.data()[c];
        for (int k = start; k <= last; k++) {
            if (kc_index.data()[k] == iRowPivot) {
                y = kc_value.data()[k];
                kc_index.data()[k] = kc_index.data()[last];
                kc_value.data()[k] = kc_value.data()[last];
                break;
            }
        }
        // There is always room, because the entry leaves the active part as it joins the inactive
        // one. In a full column the slot is the one just vacated: with space 4, 3 active and 1
        // inactive, both are offset 2. That is why the last active entry has to be moved first.
        const int slot = start + kc_space.data()[c] - 1 - kc_count_inactive.data()[c]++;
        kc_index.data()[slot] = iRowPivot;
        kc_value.data()[slot] = y;
    }
    // Starts as if all multiplier rows were new to the column and drops by one for each that
    // already has an entry.
    int fill = num_l;
    if (kc_count_active.data()[c] > 0) {
        const int start = kc_start.data()[c];
        const int end = start + kc_count_active.data()[c];
        int num_cancel = 0;
        for (int k = start; k < end; k++) {
            const int i = kc_index.data()[k];
            if (!elim_mark.data()[i]) continue;
            // Clearing the mark leaves it set just for the rows that need a fill entry.
            elim_mark.data()[i] = 0;
            // The old value minus multiplier times y. With multiplier 0.5 and y = 6, a value of 10
            // becomes 7, and a multiplier row without an entry gets a fill of -3 below.
            const double z = elim_array.data()[i] * (-y) + kc_value.data()[k];
            fill--;
            if (std::fabs(z) < kTiny) {
                kc_value.data()[k] = 0;
                num_cancel++;
            } else {
                kc_value.data()[k] = z;
            }
        }
        fill_count += num_l + 2 * fill;
        if (num_cancel) {
            // Closes the gaps left by cancelled entries. The rows' lists and counts are corrected
            // here, but their count lists wait for the relinking step in buildKernel.
            int kept = start;
            for (int k = start; k < end; k++) {
                if (kc_value.data()[k] == 0) {
                    removeFromRowList(kc_index.data()[k], c);
                    continue;
                }
                kc_index.data()[kept] = kc_index.data()[k];
                kc_value.data()[kept++] = kc_value.data()[k];
            }
            kc_count_active.data()[c] = kept - start;
        }
    } else {
        fill_count += num_l + 2 * num_l;
    }
    if (fill > 0) {
        const int active = kc_count_active.data()[c];
        const int inactive = kc_count_inactive.data()[c];
        if (kc_space.data()[c] < active + fill + inactive) {
            const int old_start = kc_start.data()[c];
            const int old_space = kc_space.data()[c];
            // At least doubles the space, and always covers the fill: 4 active, 1 inactive and 3
            // fill entries do not fit in 6 slots, so the column moves to 12 at the end of storage.
            // The old slots are abandoned.
            const int new_space = old_space + std::max(old_space, fill);
            const int new_start = static_cast<int>(kc_index.size());
            kc_index.resize(static_cast<size_t>(new_start + new_space));
            kc_value.resize(static_cast<size_t>(new_start + new_space));
            int* index = kc_index.data();
            double* value = kc_value.data();
            std::copy(index + old_start, index + old_start + active, index + new_start);
            std::copy(value + old_start, value + old_start + active, value + new_start);
            const int old_inactive = old_start + old_space - inactive;
            // Inactive entries must again end at the last slot of the new space, because the U
            // step in buildKernel reads them from there.
            const int new_inactive = new_start + new_space - inactive;
            std::copy(index + old_inactive, index + old_inactive + inactive, index + new_inactive);
            std::copy(value + old_inactive, value + old_inactive + inactive, value + new_inactive);
            kc_start.data()[c] = new_start;
            kc_space.data()[c] = new_space;
        }
        int& count = kc_count_active.data()[c];
        const int start = kc_start.data()[c];
        for (int k = 0; k < num_l; k++) {
            const int i = elim_index.data()[k];
            if (!elim_mark.data()[i]) continue;
            kc_index.data()[start + count] = i;
            kc_value.data()[start + count++] = elim_array.data()[i] * (-y);
        }
        for (int k = 0; k < num_l; k++) {
            const int i = elim_index.data()[k];
            if (!elim_mark.data()[i]) continue;
            // A full row list moves to the end of kr_index with twice the space. kr_index may be
            // reallocated here, so no pointer into it can be kept across this step.
            if (kr_count.data()[i] == kr_space.data()[i]) {
                const int old_start = kr_start.data()[i];
                const int new_space = std::max(2 * kr_space.data()[i], 1);
                const int new_start = static_cast<int>(kr_index.size());
                kr_index.resize(static_cast<size_t>(new_start + new_space));
                std::copy(kr_index.data() + old_start, kr_index.data() + old_start + kr_count.data()[i],
                          kr_index.data() + new_start);
                kr_start.data()[i] = new_start;
                kr_space.data()[i] = new_space;
            }
            kr_index.data()[kr_start.data()[i] + kr_count.data()[i]++] = c;
        }
    }
    // Sets the marks again for the next column of the pivot row; buildKernel clears them after the
    // last one.
    for (int k = 0; k < num_l; k++) elim_mark.data()[elim_index.data()[k]] = 1;
    {
        const int start = kc_start.data()[c];
        const int end = start + kc_count_active.data()[c];
        double max_active = 0;
        for (int k = start; k < end; k++) max_active = std::max(max_active, std::fabs(kc_value.data()[k]));
        // The values have changed, so the old limit no longer matches the largest active entry.
        kc_min_pivot.data()[c] = pivot_threshold * max_active;
    }
    if (kc_count_active.data()[c] != a_c) {
        colUnlink(c);
        colLink(c, kc_count_active.data()[c]);
    }
}

// Pairs the rows and basis positions left without a pivot and appends a unit pivot for each real
// row, so that permute and U become complete. On return iwork holds the basic variable of each
// pivoted row, and -k - 1 for the k-th row without one.
void HgFactor::buildHandleRankDeficiency() {
    debugReportRankDeficiency(0, debug_level, log_options, num_row, permute, iwork, basic_index, rank_deficiency,
                              row_with_no_pivot, col_with_no_pivot);
    if (num_basic < num_row) rank_deficiency += num_row - num_basic;
    row_with_no_pivot.clear();
    col_with_no_pivot.clear();
    row_with_no_pivot.reserve(static_cast<size_t>(rank_deficiency));
    col_with_no_pivot.reserve(static_cast<size_t>(rank_deficiency));
    const size_t max_dim = static_cast<size_t>(std::max(num_row, num_basic));
    if (iwork.size() < max_dim) iwork.resize(max_dim);
    int* work = iwork.data();
    std::fill(work, work + num_row, -1);
    for (int k = 0; k < num_basic; k++) {
        const int r = permute.data()[k];
        if (r < 0)
            col_with_no_pivot.push_back(k);
        else
            work[r] = basic_index[k];
    }
    if (num_basic < num_row) {
        // Positions beyond num_basic hold no variable. They are added as columns without a pivot
        // so that there are as many of them as unpivoted rows.
        permute.resize(static_cast<size_t>(num_row), -1);
        for (int k = num_basic; k < num_row; k++) {
            permute.data()[k] = -1;
            col_with_no_pivot.push_back(k);
        }
    }
    for (int i = 0; i < num_row; i++) {
        if (work[i] >= 0) continue;
        work[i] = -static_cast<int>(row_with_no_pivot.size()) - 1;
        row_with_no_pivot.push_back(i);
    }
    // With more basic variables than rows, the surplus positions are paired with row numbers past
    // num_row. They come after the real rows in the list, which the unit pivot loop relies on.
    for (int i = num_row; i < num_basic; i++) {
        work[i] = -static_cast<int>(row_with_no_pivot.size()) - 1;
        row_with_no_pivot.push_back(i);
    }
    // The lists must pair up; a kernel that deferred pivots can leave them
    // unequal only through inconsistent counts, which would be a fault.
    rank_deficiency = static_cast<int>(std::min(row_with_no_pivot.size(), col_with_no_pivot.size()));
    row_with_no_pivot.resize(static_cast<size_t>(rank_deficiency));
    col_with_no_pivot.resize(static_cast<size_t>(rank_deficiency));
    debugReportRankDeficiency(1, debug_level, log_options, num_row, permute, iwork, basic_index, rank_deficiency,
                              row_with_no_pivot, col_with_no_pivot);
    // The number of real rows in the list; the surplus ones at its end get an entry in permute but
    // no pivot.
    const int num_unit = rank_deficiency - std::max(0, num_basic - num_row);
    for (int k = 0; k < rank_deficiency; k++) {
        const int r = row_with_no_pivot.data()[k];
        permute.data()[col_with_no_pivot.data()[k]] = r;
        // A unit column needs no L or U entries here, since its one row was not pivoted before and
        // the earlier eliminations leave it unchanged.
        if (k < num_unit) appendUnitPivot(r);
    }
    debugReportRankDeficiency(2, debug_level, log_options, num_row, permute, iwork, basic_index, rank_deficiency,
                              row_with_no_pivot, col_with_no_pivot);
    debugReportRankDeficientASM(debug_level, log_options, num_row, kc_start, kc_count_active, kc_index, kc_value, iwork,
                                rank_deficiency, col_with_no_pivot, row_with_no_pivot);
}

// Swaps each variable without a pivot for the logical of its paired row and keeps the removed one
// in var_with_no_pivot. It needs the pairs from buildHandleRankDeficiency and must run before
// buildFinish, while basic_index is still in the order that col_with_no_pivot refers to.
void HgFactor::buildMarkSingC() {
    debugReportMarkSingC(0, debug_level, log_options, num_row, iwork, basic_index);
    var_with_no_pivot.assign(static_cast<size_t>(rank_deficiency), -1);
    for (int k = 0; k < rank_deficiency; k++) {
        const int r = row_with_no_pivot.data()[k];
        const int c = col_with_no_pivot.data()[k];
        // From here on the entry gives the paired position instead of the place in the list:
        // position 4 is stored as -5.
        iwork.data()[r] = -c - 1;
        if (c < num_basic) {
            var_with_no_pivot.data()[k] = basic_index[c];
            // With num_col = 10, row 2 gets variable 12. permute sends this position to row 2, so
            // after the finish the logical stands at its own row.
            basic_index[c] = num_col + r;
        } else if (num_basic < num_row) {
            var_with_no_pivot.data()[k] = -1;
        }
    }
    debugReportMarkSingC(1, debug_level, log_options, num_row, iwork, basic_index);
}

// Turns the pivot sequence into the form the solves read: lookups from row to pivot position,
// row-wise copies of L and U, and empty update records. It needs num_row pivots, one per row,
// which the kernel or the repair has ensured.
void HgFactor::buildFinish() {
    const int* upi = u_pivot_index.data();
    for (int p = 0; p < num_row; p++) u_pivot_lookup.data()[upi[p]] = p;
    // L gets its own copy of the order, separate from U's, whose list of pivot positions can grow
    // beyond num_row with updates.
    l_pivot_index = u_pivot_index;
    l_pivot_lookup = u_pivot_lookup;

    // Row-wise L, by pivot position of the row.
    const int num_l = static_cast<int>(l_index.size());
    lr_index.resize(static_cast<size_t>(num_l));
    lr_value.resize(static_cast<size_t>(num_l));
    lr_start.assign(static_cast<size_t>(num_row) + 1, 0);
    {
        int* start = lr_start.data();
        const int* lookup = l_pivot_lookup.data();
        const int* index = l_index.data();
        // Counts are stored one place ahead so that the running sum turns them into starts: counts
        // 2, 0, 1 become 0, 2, 2, 3. The cursors in next are a copy, because filling must not move
        // the starts.
        for (int e = 0; e < num_l; e++) start[lookup[index[e]] + 1]++;
        for (int q = 0; q < num_row; q++) start[q + 1] += start[q];
        std::vector<int> next(start, start + num_row);
        const int* lstart = l_start.data();
        const int* lpi = l_pivot_index.data();
        for (int p = 0; p < num_row; p++) {
            for (int e = lstart[p]; e < lstart[p + 1]; e++) {
                const int slot = next.data()[lookup[index[e]]]++;
                lr_index.data()[slot] = lpi[p];
                lr_value.data()[slot] = l_value.data()[e];
            }
        }
    }

    // U column ends, then row-wise U with spare slots for FT updates.
    u_last_p.assign(u_start.begin() + 1, u_start.begin() + 1 + num_row);
    u_start.resize(static_cast<size_t>(num_row));
    const int num_u = static_cast<int>(u_index.size());
    const int spare = update_method == kUpdateMethodFt ? 5 : 0;
    ur_index.assign(static_cast<size_t>(num_row) * static_cast<size_t>(spare) + static_cast<size_t>(num_u), 0);
    ur_value.assign(ur_index.size(), 0);
    {
        std::vector<int> count(static_cast<size_t>(num_row), 0);
        const int* lookup = u_pivot_lookup.data();
        const int* index = u_index.data();
        for (int e = 0; e < num_u; e++) count.data()[lookup[index[e]]]++;
        ur_start.assign(static_cast<size_t>(num_row) + 1, 0);
        // The spare slots follow each row's entries. Counts 2 and 1 with 5 spare give starts 0 and
        // 7, ends 2 and 8, and 13 slots in all.
        for (int q = 0; q < num_row; q++) ur_start.data()[q + 1] = ur_start.data()[q] + count.data()[q] + spare;
        ur_start.resize(static_cast<size_t>(num_row));
        // Used as the fill cursor below, so it ends up one past the last entry of each row, with
        // the spare slots behind it.
        ur_lastp = ur_start;
        ur_space.assign(static_cast<size_t>(num_row), spare);
        const int* ustart = u_start.data();
        const int* uend = u_last_p.data();
        for (int p = 0; p < num_row; p++) {
            for (int e = ustart[p]; e < uend[p]; e++) {
                const int slot = ur_lastp.data()[lookup[index[e]]]++;
                ur_index.data()[slot] = upi[p];
                ur_value.data()[slot] = u_value.data()[e];
            }
        }
    }
    u_live = num_u;
    ur_live = static_cast<int>(ur_index.size());
    // With 100 L entries, 200 U entries and 50 rows this gives 500; the two product forms below
    // count only U and give 850 and 650.
    u_total_limit = static_cast<int>((num_l + num_u) * 1.5 + num_row);
    if (update_method == kUpdateMethodPf) u_total_limit = num_row + 4 * num_u;
    if (update_method == kUpdateMethodMpf) u_total_limit = num_row + 3 * num_u;
    u_total = num_u;

    pf_pivot_value.clear();
    pf_pivot_index.clear();
    pf_index.clear();
    pf_value.clear();
    // There are no update records after a build; the single 0 is where the first one will start.
    pf_start.assign(1, 0);
    // During a replay basic_index is not permuted here and the tick is not increased.
    if (refactor_info.use) return;

    // The permutation reads from a copy, since writing in place would overwrite variables not yet
    // moved. Variables 7, 8, 9 with permute 2, 0, 1 become 8, 9, 7.
    std::vector<int> copy(basic_index, basic_index + num_basic);
    for (int k = 0; k < num_basic; k++) basic_index[permute.data()[k]] = copy.data()[k];
    build_synthetic_tick += 60.0 * (num_l + num_u) + 80.0 * num_row;
}

}  // namespace linh

// Replaying a recorded pivot sequence (rebuild) and extending the factor by
// new rows whose logicals are basic (addRows).

#include <algorithm>
#include <cmath>

#include "solvers/linh/la/HgFactor.h"
#include "solvers/linh/la/HgSparseMatrix.h"

namespace linh {

// Replays the pivots stored in refactor_info in their recorded order, so no pivot search takes
// place. The leading unit and singleton pivots are copied from the matrix; from the first kernel
// pivot on, columns are solved through the L built so far. Returns 0 on success. A nonzero result
// means the replay stopped early: num_row for an unusable record, 1 for a bad singleton column, or
// the number of kernel pivots still to be made. buildFinish() is reached only after the last
// pivot.
int HgFactor::rebuild(HgTimerClock* /*clock*/) {
    const RefactorInfo& info = refactor_info;
    luClear();
    nwork = 0;
    basis_matrix_num_el = 0;
    build_synthetic_tick = info.build_synthetic_tick;
    // Records of earlier updates are dropped now rather than at the finish,
    // so that the L solves of the kernel pass see L alone.
    pf_pivot_value.clear();
    pf_pivot_index.clear();
    pf_index.clear();
    pf_value.clear();
    pf_start.assign(1, 0);

    // A record that does not describe num_row distinct rows with valid
    // variables cannot be replayed: the caller's full build follows.
    const size_t num_pivot = static_cast<size_t>(num_row);
    if (info.pivot_row.size() != num_pivot || info.pivot_var.size() != num_pivot || info.pivot_type.size() != num_pivot)
        return num_row;
    // With num_row entries, in range and without repeats, the recorded rows form a permutation of
    // 0 to num_row - 1. The whole record is checked before the first pivot is appended.
    std::vector<char> has_pivot(num_pivot, 0);
    for (int i = 0; i < num_row; i++) {
        const int r = info.pivot_row.data()[i];
        const int j = info.pivot_var.data()[i];
        if (r < 0 || r >= num_row || has_pivot.data()[r] || j < 0 || j >= num_col + num_row) return num_row;
        has_pivot.data()[r] = 1;
    }
    // The marks restart from zero and from here on mean that the replay has pivoted the row.
    std::fill(has_pivot.begin(), has_pivot.end(), 0);

    // k is the position of the first kernel pivot and stays at num_row when there is none.
    // Everything from k on goes through the kernel pass, whatever its own type says.
    int k = num_row;
    for (int i = 0; i < num_row; i++) {
        const int r = info.pivot_row.data()[i];
        const int j = info.pivot_var.data()[i];
        const int t = info.pivot_type.data()[i];
        if (t >= static_cast<int>(FactorPivotType::kKernel)) {
            k = i;
            break;
        }
        if (t <= static_cast<int>(FactorPivotType::kUnit)) {
            basis_matrix_num_el++;
            appendUnitPivot(r);
        } else {
            // A logical has no matrix column from which a singleton pivot could be read.
            if (j >= num_col) return 1;
            int pivot_k = -1;
            for (int e = a_start[j]; e < a_start[j + 1]; e++) {
                if (a_index[e] == r) {
                    pivot_k = e;
                    break;
                }
            }
            // The recorded row must be an entry of the recorded column.
            if (pivot_k < 0) return 1;
            const double x = a_value[pivot_k];
            if (std::fabs(x) < pivot_tolerance) return 1;
            const double inverse = 1 / x;
            for (int e = a_start[j]; e < a_start[j + 1]; e++) {
                if (e == pivot_k) continue;
                const int row = a_index[e];
                // Example: the pivot is 4, with an 8 in a pivoted row and a 2 in an unpivoted one.
                // U takes the 8 unchanged, and L takes 2 * 0.25 = 0.5, the elimination multiplier
                // of that row. A column singleton sends its other entries to U without consulting
                // the marks.
                if (t == static_cast<int>(FactorPivotType::kColumnSingleton) || has_pivot.data()[row]) {
                    u_index.push_back(row);
                    u_value.push_back(a_value[e]);
                } else {
                    l_index.push_back(row);
                    l_value.push_back(a_value[e] * inverse);
                }
            }
            // Both starts are pushed even when a column is empty, so one position means the same
            // pivot in L and in U.
            l_start.push_back(static_cast<int>(l_index.size()));
            u_pivot_index.push_back(r);
            u_pivot_value.push_back(x);
            u_start.push_back(static_cast<int>(u_index.size()));
        }
        basic_index[r] = j;
        has_pivot.data()[r] = 1;
    }
    if (k == num_row) {
        buildFinish();
        return 0;
    }

    // Kernel pass: each remaining pivot column through L as built so far.
    l_start.resize(num_pivot + 1, l_start.data()[k]);
    std::fill(l_start.begin() + k + 1, l_start.end(), l_start.data()[k]);
    l_pivot_index.assign(info.pivot_row.begin(), info.pivot_row.end());
    l_pivot_lookup.resize(num_pivot);
    // The lookup is the inverse of the pivot order: pivot rows 2, 0, 1 give the lookup 1, 2, 0.
    for (int m = 0; m < num_row; m++) l_pivot_lookup.data()[l_pivot_index.data()[m]] = m;
    // A snapshot of the rows pivoted by the simple pass. Entries in them bypass the L solve and
    // enter U unchanged, while has_pivot goes on to gain the kernel rows.
    const std::vector<char> pivoted_before = has_pivot;
    HgVectorBase<double> x;
    x.setup(num_row);
    double expected_density = 0;
    for (int m = k; m < num_row; m++) {
        const int r = info.pivot_row.data()[m];
        const int j = info.pivot_var.data()[m];
        x.clear();
        if (j < num_col) {
            for (int e = a_start[j]; e < a_start[j + 1]; e++) {
                const int row = a_index[e];
                if (pivoted_before.data()[row]) {
                    u_index.push_back(row);
                    u_value.push_back(a_value[e]);
                } else {
                    x.array.data()[row] = a_value[e];
                    x.index.data()[x.count++] = row;
                }
            }
        } else {
            // The column of a logical is a single 1 in its own row: with num_col = 10, variable 12
            // stands for row 2.
            const int row = j - num_col;
            if (pivoted_before.data()[row]) {
                u_index.push_back(row);
                u_value.push_back(1.0);
            } else {
                x.array.data()[row] = 1.0;
                x.index.data()[x.count++] = row;
            }
        }
        ftranL(x, expected_density, nullptr);
        // The count is taken before tight() runs, so the density estimate below describes the
        // result of the solve itself.
        const int result_count = x.count;
        x.tight();
        const double pivot = x.array.data()[r];
        // The recorded pivot may have become too small for the present matrix values. The result
        // counts this pivot and those after it: with num_row = 100, stopping at m = 97 returns 3.
        if (std::fabs(pivot) < pivot_tolerance) return num_row - m;
        const double inverse = 1 / pivot;
        for (int e = 0; e < x.count; e++) {
            const int row = x.index.data()[e];
            if (row == r) continue;
            const double value = x.array.data()[row];
            // These marks include kernel rows pivoted earlier in this loop: their entries belong
            // to U, the others become multipliers in L.
            if (has_pivot.data()[row]) {
                u_index.push_back(row);
                u_value.push_back(value);
            } else {
                l_index.push_back(row);
                l_value.push_back(value * inverse);
            }
        }
        l_start.data()[m + 1] = static_cast<int>(l_index.size());
        u_pivot_index.push_back(r);
        u_pivot_value.push_back(pivot);
        u_start.push_back(static_cast<int>(u_index.size()));
        basic_index[r] = j;
        has_pivot.data()[r] = 1;
        // A running average with weight 0.05 on the newest solve: from 0, a result of 40 entries
        // in 100 rows gives 0.02.
        expected_density = 0.05 * result_count / num_row + 0.95 * expected_density;
    }
    buildFinish();
    return 0;
}

void HgFactor::addRows(const HgSparseMatrix* new_rows) {
    // The rows are read row-wise whatever the matrix's format says.
    addRows(new_rows->num_row_, new_rows->start_.data(), new_rows->index_.data(), new_rows->value_.data());
}

// Borders the factor instead of rebuilding it. With C the new rows in the basic columns, the
// extended basis [B 0; C I] equals [L 0; R I] times [U 0; 0 I], where R solves R U = C. So L gains
// the rows of R, and U gains unit pivots. num_row keeps its old value until the end, and the loops
// below depend on that.
void HgFactor::addRows(int num_new_row, const int* ar_start, const int* ar_index, const double* ar_value) {
    invalidAMatrixAction();
    const int n = num_new_row;
    hgLogDev(log_options, HgLogType::kInfo,
             "Adding %d new rows to HgFactor instance: increasing dimension from %d to %d \n", n, num_row, num_row + n);

    // Maps a structural variable to its basis position, or -1 when it is nonbasic. Basic logicals
    // are left out because the new rows hold no entries for them.
    std::vector<int> in_basis(static_cast<size_t>(std::max(num_col, 0)), -1);
    for (int i = 0; i < num_row; i++) {
        const int v = basic_index[i];
        if (v >= 0 && v < num_col) in_basis.data()[v] = i;
    }

    // Each new row, restricted to the basic columns, through U transposed:
    // the new rows of L, kept row-wise in R.
    std::vector<int> r_start(1, 0);
    std::vector<int> r_index;
    std::vector<double> r_value;
    HgVectorBase<double> x;
    x.setup(num_row);
    lr_start.reserve(static_cast<size_t>(num_row + n) + 1);
    double expected_density = 0;
    for (int i = 0; i < n; i++) {
        x.clear();
        x.packFlag = true;
        for (int e = ar_start[i]; e < ar_start[i + 1]; e++) {
            const int col = ar_index[e];
            if (col < 0 || col >= num_col) continue;
            const int position = in_basis.data()[col];
            if (position < 0) continue;
            double& slot = x.array.data()[position];
            if (slot == 0) x.index.data()[x.count++] = position;
            // Adding rather than assigning makes a column that is repeated within a row contribute
            // the sum of its values.
            slot += ar_value[e];
        }
        btranU(x, expected_density, nullptr);
        expected_density = 0.95 * expected_density + 0.05 * (1.0 * x.count / num_row);
        x.tight();
        for (int e = 0; e < x.count; e++) {
            const int position = x.index.data()[e];
            r_index.push_back(position);
            r_value.push_back(x.array.data()[position]);
            // The row copy of L grows by whole rows at its end, whereas the column copy has to be
            // opened up further below.
            lr_index.push_back(position);
            lr_value.push_back(x.array.data()[position]);
        }
        r_start.push_back(static_cast<int>(r_index.size()));
        lr_start.push_back(static_cast<int>(lr_index.size()));
    }

    // R column-wise: for basis position c, the new rows with an entry there.
    const int num_r = static_cast<int>(r_index.size());
    std::vector<int> rc_start(static_cast<size_t>(num_row) + 1, 0);
    std::vector<int> rc_index(static_cast<size_t>(num_r));
    std::vector<double> rc_value(static_cast<size_t>(num_r));
    // Counts are stored one place up so that the running sum turns them into starts: positions 2,
    // 0, 2 with three columns give 0, 1, 0, 2 and then 0, 1, 1, 3.
    for (int e = 0; e < num_r; e++) rc_start.data()[r_index.data()[e] + 1]++;
    for (int c = 0; c < num_row; c++) rc_start.data()[c + 1] += rc_start.data()[c];
    {
        std::vector<int> fill(rc_start.begin(), rc_start.end() - 1);
        // New rows are visited in ascending order, so they also end up ascending within a column.
        for (int i = 0; i < n; i++) {
            for (int e = r_start.data()[i]; e < r_start.data()[i + 1]; e++) {
                const int slot = fill.data()[r_index.data()[e]]++;
                rc_index.data()[slot] = i;
                rc_value.data()[slot] = r_value.data()[e];
            }
        }
    }

    const size_t new_num_row = static_cast<size_t>(num_row + n);
    l_pivot_index.resize(new_num_row);
    l_pivot_lookup.resize(new_num_row);
    for (int i = num_row; i < num_row + n; i++) {
        l_pivot_index.data()[i] = i;
        l_pivot_lookup.data()[i] = i;
    }

    // L columns gain the new-row entries of their pivot row: the entry that
    // the transposed U solve left at row c belongs to the L column whose
    // pivot row is c. Columns are shifted up from the last one, each keeping
    // its old entries first.
    const int total = static_cast<int>(lr_index.size());
    // Example: starts 0, 2, 3 and one new entry for each of the two columns give a total of 5.
    // Column 1 moves to [3, 5) and column 0 becomes [0, 3). Going downwards, an old entry is read
    // before its slot is overwritten, and l_start[p] is still the old value when column p - 1
    // needs it.
    l_start.resize(new_num_row + 1);
    l_index.resize(static_cast<size_t>(total));
    l_value.resize(static_cast<size_t>(total));
    int end = total;
    for (int p = num_row - 1; p >= 0; p--) {
        const int c = l_pivot_index.data()[p];
        const int old_start = l_start.data()[p];
        const int old_end = l_start.data()[p + 1];
        const int column_end = end;
        for (int e = rc_start.data()[c + 1] - 1; e >= rc_start.data()[c]; e--) {
            end--;
            l_index.data()[end] = num_row + rc_index.data()[e];
            l_value.data()[end] = rc_value.data()[e];
        }
        for (int e = old_end - 1; e >= old_start; e--) {
            end--;
            l_index.data()[end] = l_index.data()[e];
            l_value.data()[end] = l_value.data()[e];
        }
        l_start.data()[p + 1] = column_end;
    }
    // The columns of the new pivots have nothing below their diagonal, so they are empty and start
    // at the end.
    for (int i = num_row; i < num_row + n; i++) l_start.data()[i + 1] = total;

    for (int i = num_row; i < num_row + n; i++) {
        // The position must be read before the push on the next line, as it is the index that the
        // new pivot is about to get.
        u_pivot_lookup.push_back(static_cast<int>(u_pivot_index.size()));
        u_pivot_index.push_back(i);
        u_pivot_value.push_back(1.0);
        u_start.push_back(static_cast<int>(u_index.size()));
        u_last_p.push_back(static_cast<int>(u_index.size()));
    }

    // Forrest-Tomlin updates enter entries into U rows, so the new rows get some room in advance;
    // without it the first entry would relocate the row.
    const int spare = update_method == kUpdateMethodFt ? 5 : 0;
    const int s = static_cast<int>(ur_index.size());
    const int first = static_cast<int>(ur_start.size());
    ur_index.resize(static_cast<size_t>(s + spare * n), 0);
    // Spare slots count as live storage, in agreement with countLiveU().
    ur_live += spare * n;
    ur_value.resize(static_cast<size_t>(s + spare * n), 0);
    hgLogDev(log_options, HgLogType::kInfo, "\nUpdating UR vectors %d - %d\n", first, first + n - 1);
    int next_start = s;
    for (int j = first; j < first + n; j++) {
        ur_start.push_back(next_start);
        ur_lastp.push_back(next_start);
        ur_space.push_back(spare);
        next_start += spare;
        hgLogDev(log_options, HgLogType::kInfo, "ur_start[%d] = %d; gap = %d; iStart = %d\n", j + 1, next_start, spare,
                 next_start);
    }
    hgLogDev(log_options, HgLogType::kInfo, "ur_count_size = %d; iStart%d\n", static_cast<int>(ur_index.size()),
             next_start);

    // The basis grows along with the rows only if it was square, which has to be tested before
    // num_row changes.
    if (num_basic == num_row) num_basic += n;
    num_row += n;
    resizeWorkArrays();
}

// Sizes every work array that depends on the row or basis count (at setup,
// and after new rows, so that builds, collective updates and the dense solves
// run at the extended dimension); entries kept are not cleared.
void HgFactor::resizeWorkArrays() {
    inv_num_row = 1.0 / num_row;
    const size_t row_size = static_cast<size_t>(num_row);
    const size_t basic_size = static_cast<size_t>(num_basic);
    const size_t max_size = std::max(row_size, basic_size);
    iwork.resize(row_size + 1, 0);
    // updateCFT() scatters into dwork and relies on finding zeros elsewhere, hence assign rather
    // than resize.
    dwork.assign(row_size, 0);
    b_var.resize(max_size, 0);
    permute.resize(max_size, 0);
    b_start.resize(max_size + 1, 0);
    for (auto* v : {&kc_start, &kc_count_active, &kc_count_inactive, &kc_space, &col_list_next, &col_list_prev})
        v->resize(basic_size, 0);
    kc_min_pivot.resize(basic_size, 0);
    for (auto* v : {&kr_start, &kr_count, &kr_space, &kr_count_before, &elim_index, &row_list_next, &row_list_prev})
        v->resize(row_size, 0);
    elim_mark.resize(row_size, 0);
    elim_array.resize(row_size, 0);
    // The heads are indexed by an entry count, from 0 up to the dimension, and -1 marks an empty
    // list.
    col_list_head.assign(row_size + 1, -1);
    row_list_head.assign(basic_size + 1, -1);
    rhs_work.setup(num_row);
    // A negative count says that the index list is not valid, which writeValue() checks before
    // adding to it.
    rhs_work.count = -1;
}

}  // namespace linh

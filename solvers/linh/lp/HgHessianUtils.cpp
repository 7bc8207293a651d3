/*
 * Brings a Hessian into a column-wise lower triangle with the diagonal first, tests the sign of
 * that diagonal, and expands or lists the result. assessHessian chains the steps: dimension check,
 * a first pass over the entries, normaliseHessian, a second pass with the value limits, then
 * completeHessianDiagonal. The functions rewrite start_, index_ and value_ in place, so the order
 * of reads and writes within each loop matters. okHessianDiagonal and triangularToSquareHessian
 * read the first entry of each column as its diagonal without checking, so they must come after
 * the normal form is reached.
 */
#include "solvers/linh/lp/HgHessianUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "solvers/linh/la/HgMatrixAssess.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace {

size_t sz(int value) { return static_cast<size_t>(value); }

// Puts every column in increasing row order, so that in a lower triangle the
// diagonal comes first. Columns already in order are left as they are.
void sortColumnsByRow(HgHessian& hessian) {
    // Scratch for one column, reused so that only unsorted columns cost a copy.
    std::vector<std::pair<int, double>> column;
    for (int col = 0; col < hessian.dim_; col++) {
        const int from = hessian.start_[sz(col)];
        const int to = hessian.start_[sz(col) + 1];
        bool sorted = true;
        // The test is strict, so a column that repeats a row counts as unsorted; the stable sort
        // then leaves the repeats next to each other in their stored order.
        for (int el = from + 1; sorted && el < to; el++) sorted = hessian.index_[sz(el - 1)] < hessian.index_[sz(el)];
        if (sorted) continue;
        column.clear();
        for (int el = from; el < to; el++) column.emplace_back(hessian.index_[sz(el)], hessian.value_[sz(el)]);
        std::stable_sort(
            column.begin(), column.end(),
            [](const std::pair<int, double>& a, const std::pair<int, double>& b) { return a.first < b.first; });
        for (int el = from; el < to; el++) {
            hessian.index_[sz(el)] = column[sz(el - from)].first;
            hessian.value_[sz(el)] = column[sz(el - from)].second;
        }
    }
}

}  // namespace

HgStatus assessHessianDimensions(const HgOptions& options, HgHessian& hessian) {
    // Dimension zero is accepted whatever the arrays hold; assessHessian then clears them.
    if (hessian.dim_ == 0) return HgStatus::kOk;
    const std::vector<int> no_p_end;
    return assessMatrixDimensions(options.log_options, hessian.dim_, false, hessian.start_, no_p_end, hessian.index_,
                                  hessian.value_);
}

// The order of the steps matters: normalising needs each row at most once per column, the value
// limits must see the final sums, and the zero diagonals go in after the limits. A warning lets
// the chain go on; an error stops it at once.
HgStatus assessHessian(HgHessian& hessian, const HgOptions& options) {
    const HgLogOptions& log_options = options.log_options;
    HgStatus return_status = interpretCallStatus(log_options, assessHessianDimensions(options, hessian), HgStatus::kOk,
                                                 "assessHessianDimensions");
    if (return_status == HgStatus::kError) return return_status;
    if (hessian.dim_ == 0) {
        hessian.clear();
        return HgStatus::kOk;
    }
    // numNz() takes start_[dim] as the number of entries, which holds only when column 0 starts at
    // 0.
    if (hessian.start_[0] != 0) {
        hgLogUser(log_options, HgLogType::kError, "Hessian has nonzero value (%d) for the start of column 0\n",
                  hessian.start_[0]);
        return HgStatus::kError;
    }
    const double inf = std::numeric_limits<double>::infinity();
    // The limits 0 and infinity leave the size of the values unjudged here, because
    // normaliseHessian may still add the two halves of a pair together: 3 below the diagonal and
    // -2.5 above it must be judged as 0.5.
    HgStatus call_status = assessMatrix(log_options, "Hessian", hessian.dim_, hessian.dim_, hessian.start_,
                                        hessian.index_, hessian.value_, 0, inf, true);
    return_status = interpretCallStatus(log_options, call_status, return_status, "assessMatrix");
    if (return_status == HgStatus::kError) return return_status;
    call_status = normaliseHessian(options, hessian);
    return_status = interpretCallStatus(log_options, call_status, return_status, "normaliseHessian");
    if (return_status == HgStatus::kError) return return_status;
    // The real limits apply now that each pair is a single entry holding its final value.
    call_status = assessMatrix(log_options, "Hessian", hessian.dim_, hessian.dim_, hessian.start_, hessian.index_,
                               hessian.value_, options.small_matrix_value, options.large_matrix_value, false);
    return_status = interpretCallStatus(log_options, call_status, return_status, "assessMatrix");
    if (return_status == HgStatus::kError) return return_status;
    // Runs after the limits because the zeros it inserts are structural: they are there so that
    // the first entry of a column can be read as its diagonal, and are not data to be judged by
    // size.
    if (hessian.numNz() > 0) completeHessianDiagonal(options, hessian);
    const size_t num_nz = sz(hessian.numNz());
    // The arrays may still be longer than start_[dim] says; the surplus is cut so that index and
    // value hold exactly the counted entries.
    if (hessian.index_.size() > num_nz) hessian.index_.resize(num_nz);
    if (hessian.value_.size() > num_nz) hessian.value_.resize(num_nz);
    return HgStatus::kOk;
}

// Splits the entries into those on or below the diagonal and those above it, transposes the
// latter, and merges the two column by column through a dense work vector. A triangular Hessian
// has the halves added, a square one has them compared. Each column may hold a row only once on
// entry, since kept values are assigned to the work vector and a repeat would overwrite the
// earlier value.
HgStatus normaliseHessian(const HgOptions& options, HgHessian& hessian) {
    const HgLogOptions& log_options = options.log_options;
    const int dim = hessian.dim_;
    const bool triangular = hessian.format_ == HgHessianFormat::kTriangular;
    int num_upper = 0;
    int num_lower = 0;
    std::vector<int> upper_count(sz(dim), 0);
    for (int col = 0; col < dim; col++) {
        for (int el = hessian.start_[sz(col)]; el < hessian.start_[sz(col) + 1]; el++) {
            const int row = hessian.index_[sz(el)];
            if (row < col) {
                num_upper++;
                // An entry above the diagonal in row i belongs to column i once transposed, so
                // this counts the length of each transposed column.
                upper_count[sz(row)]++;
            } else if (row > col) {
                num_lower++;
            }
        }
    }
    if (triangular && num_upper == 0) {
        // A column whose diagonal is stored behind lower entries is put in
        // row order, so its diagonal is read as such and counted once.
        sortColumnsByRow(hessian);
        return HgStatus::kOk;
    }
    // Unequal counts rule out symmetry cheaply, but equal counts do not prove it: a lower entry
    // (2, 0) and an upper entry (0, 1) give one each. The comparison of values below finds that
    // case.
    if (!triangular && num_lower != num_upper) {
        hgLogUser(log_options, HgLogType::kError,
                  "Hessian has %d / %d lower / upper triangular entries so is not symmetric\n", num_lower, num_upper);
        return HgStatus::kError;
    }
    // The upper entries as a column-wise transpose: entry (i, j), i < j, is
    // row j of column i. The kept entries (row >= column) are compacted.
    std::vector<int> upper_start(sz(dim) + 1, 0);
    // Running sums turn the counts into column starts: counts 2, 0, 1 give starts 0, 2, 2, 3.
    for (int row = 0; row < dim; row++) upper_start[sz(row) + 1] = upper_start[sz(row)] + upper_count[sz(row)];
    std::vector<int> upper_index(sz(num_upper));
    std::vector<double> upper_value(sz(num_upper));
    std::vector<int> fill(upper_start.begin(), upper_start.end() - 1);
    std::vector<int> kept_start(sz(dim) + 1, 0);
    int num_kept = 0;
    // The kept entries are compacted in place, which works because num_kept never passes el, so no
    // entry is overwritten before it is read.
    for (int col = 0; col < dim; col++) {
        const int from = hessian.start_[sz(col)];
        const int to = hessian.start_[sz(col) + 1];
        kept_start[sz(col)] = num_kept;
        for (int el = from; el < to; el++) {
            const int row = hessian.index_[sz(el)];
            const double value = hessian.value_[sz(el)];
            if (row < col) {
                const int at = fill[sz(row)]++;
                upper_index[sz(at)] = col;
                upper_value[sz(at)] = value;
            } else {
                hessian.index_[sz(num_kept)] = row;
                hessian.value_[sz(num_kept)] = value;
                num_kept++;
            }
        }
    }
    kept_start[sz(dim)] = num_kept;
    // Rebuilt triangular columns can be longer than the kept ones, so they
    // are read from a copy.
    const std::vector<int> kept_index(hessian.index_.begin(), hessian.index_.begin() + num_kept);
    const std::vector<double> kept_value(hessian.value_.begin(), hessian.value_.begin() + num_kept);
    // An upper bound on the result: each written row comes from at least one kept or upper entry.
    // The arrays are cut to the true length after the merge.
    hessian.index_.resize(sz(num_kept + num_upper));
    hessian.value_.resize(sz(num_kept + num_upper));
    // Indexed by row and all zero between columns; write() restores the zeros as it emits the
    // entries.
    std::vector<double> work(sz(dim), 0.0);
    int num_nontrivial = 0;
    int num_moved = 0;
    int num_nonsymmetric = 0;
    int num_written = 0;
    // Emits a row once. Zeroing the slot makes a second visit, from the upper list after the kept
    // list, do nothing, and leaves the vector ready for the next column. A sum that cancels, such
    // as 3 and -3, is dropped here, even on the diagonal; completeHessianDiagonal can put the
    // diagonal back as a zero.
    auto write = [&](int row) {
        if (work[sz(row)] == 0) return;
        hessian.index_[sz(num_written)] = row;
        hessian.value_[sz(num_written)] = work[sz(row)];
        num_written++;
        work[sz(row)] = 0;
    };
    // Example for a triangular Hessian of dimension 2: column 0 holds 4 and 3, column 1 holds 1 in
    // row 0 and 5 in row 1. The 1 moves to row 1 of column 0, so column 0 becomes 4, 4 and column
    // 1 becomes 5, with one entry moved and one non-trivial summation.
    for (int col = 0; col < dim; col++) {
        for (int el = kept_start[sz(col)]; el < kept_start[sz(col) + 1]; el++)
            work[sz(kept_index[sz(el)])] = kept_value[sz(el)];
        for (int el = upper_start[sz(col)]; el < upper_start[sz(col) + 1]; el++) {
            const int row = upper_index[sz(el)];
            const double value = upper_value[sz(el)];
            // A square Hessian stores each pair twice, so its upper value is only compared; adding
            // it would double the off-diagonal. The negated equality makes a NaN count as a
            // mismatch.
            if (triangular) {
                if (work[sz(row)] != 0) num_nontrivial++;
                work[sz(row)] += value;
                num_moved++;
            } else if (!(value == work[sz(row)])) {
                num_nonsymmetric++;
            }
        }
        // The old starts can be overwritten from here on, since the loop reads only kept_start and
        // upper_start.
        hessian.start_[sz(col)] = num_written;
        write(col);
        for (int el = kept_start[sz(col)]; el < kept_start[sz(col) + 1]; el++) write(kept_index[sz(el)]);
        for (int el = upper_start[sz(col)]; el < upper_start[sz(col) + 1]; el++) write(upper_index[sz(el)]);
    }
    hessian.start_[sz(dim)] = num_written;
    hessian.format_ = HgHessianFormat::kTriangular;
    hessian.index_.resize(sz(num_written));
    hessian.value_.resize(sz(num_written));
    // Kept rows are written before the moved ones, so a moved row 1 can stand behind a kept row 3;
    // sorting restores row order, with the diagonal first where there is one.
    sortColumnsByRow(hessian);
    // The matrix has already been reduced to its lower triangle when this error is returned, so
    // the caller cannot go back to the square input.
    if (num_nonsymmetric > 0) {
        hgLogUser(log_options, HgLogType::kError, "Square Hessian contains %d non-symmetr%s\n", num_nonsymmetric,
                  num_nonsymmetric == 1 ? "y" : "ies");
        return HgStatus::kError;
    }
    if (num_moved > 0) {
        hgLogUser(log_options, HgLogType::kWarning,
                  "Triangular Hessian contains %d entr%s in upper triangle: added to lower triangle, requiring %d "
                  "non-trivial summation%s\n",
                  num_moved, num_moved == 1 ? "y" : "ies", num_nontrivial, num_nontrivial == 1 ? "" : "s");
        return HgStatus::kWarning;
    }
    return HgStatus::kOk;
}

void completeHessianDiagonal(const HgOptions& options, HgHessian& hessian) {
    const int dim = hessian.dim_;
    if (dim < 1) return;
    const int num_nz = hessian.numNz();
    int num_missing = 0;
    // Needs a lower triangle with any diagonal entry first in its column. For an empty column,
    // start_ points at an entry of a later column, whose row is larger than col, or at num_nz when
    // no entries follow; both count as missing.
    for (int col = 0; col < dim; col++) {
        const int first = hessian.start_[sz(col)];
        if (first >= num_nz || hessian.index_[sz(first)] != col) num_missing++;
    }
    if (num_missing == 0) return;
    hgLogDev(options.log_options, HgLogType::kInfo,
             "Hessian has dimension %d and %d nonzeros: inserting %d zeros onto the diagonal\n", dim, num_nz,
             num_missing);
    std::vector<int> new_index;
    std::vector<double> new_value;
    new_index.reserve(sz(num_nz + num_missing));
    new_value.reserve(sz(num_nz + num_missing));
    // Column 1 empty in dimension 2, with starts 0, 1, 1 and the single value 4, becomes starts 0,
    // 1, 2 and values 4, 0. Both bounds are read before start_[col] is replaced, and start_[col +
    // 1] still holds its old value at that point.
    for (int col = 0; col < dim; col++) {
        const int from = hessian.start_[sz(col)];
        const int to = hessian.start_[sz(col) + 1];
        hessian.start_[sz(col)] = static_cast<int>(new_index.size());
        if (from >= num_nz || hessian.index_[sz(from)] != col) {
            new_index.push_back(col);
            new_value.push_back(0.0);
        }
        for (int el = from; el < to; el++) {
            new_index.push_back(hessian.index_[sz(el)]);
            new_value.push_back(hessian.value_[sz(el)]);
        }
    }
    hessian.start_[sz(dim)] = static_cast<int>(new_index.size());
    hessian.index_ = std::move(new_index);
    hessian.value_ = std::move(new_value);
}

bool okHessianDiagonal(const HgOptions& options, const HgHessian& hessian, ObjSense sense) {
    if (hessian.dim_ <= 0) return true;
    // Uses the numeric value of the sense as the sign, so the test relies on 1 for minimisation
    // and -1 for maximisation.
    const double sign = static_cast<double>(static_cast<int>(sense));
    double min_diagonal = std::numeric_limits<double>::infinity();
    int num_illegal = 0;
    // Maximising with diagonals 3 and -2 gives signed values -3 and 2: one is illegal, the minimum
    // is -3, and the message shows the range (0, 3]. Off-diagonal entries are not read, so passing
    // is necessary for convexity but does not prove it.
    for (int col = 0; col < hessian.dim_; col++) {
        const double diagonal = hessian.value_[sz(hessian.start_[sz(col)])] * sign;
        if (diagonal < 0) num_illegal++;
        min_diagonal = std::min(diagonal, min_diagonal);
    }
    if (num_illegal == 0) return true;
    if (sense == ObjSense::kMinimize) {
        hgLogUser(options.log_options, HgLogType::kError,
                  "Hessian has %d diagonal entries in [%g, 0) so is not positive semidefinite for minimization\n",
                  num_illegal, min_diagonal);
    } else {
        hgLogUser(options.log_options, HgLogType::kError,
                  "Hessian has %d diagonal entries in (0, %g] so is not negative semidefinite for maximization\n",
                  num_illegal, -min_diagonal);
    }
    return false;
}

// Drops the entries above the diagonal without adding or comparing them, unlike normaliseHessian,
// so the lower triangle alone decides the matrix.
bool extractTriangularHessian(const HgOptions& options, HgHessian& hessian) {
    const int dim = hessian.dim_;
    int num_nz = 0;
    for (int col = 0; col < dim; col++) {
        const int from = hessian.start_[sz(col)];
        const int to = hessian.start_[sz(col) + 1];
        hessian.start_[sz(col)] = num_nz;
        for (int el = from; el < to; el++) {
            const int row = hessian.index_[sz(el)];
            if (row < col) continue;
            hessian.index_[sz(num_nz)] = row;
            hessian.value_[sz(num_nz)] = hessian.value_[sz(el)];
            // Moves a diagonal found behind other entries to the front by a swap, which does not
            // sort the rest: rows 3, 4, 2 of column 2 end as 2, 4, 3.
            if (row == col && num_nz > hessian.start_[sz(col)]) {
                const size_t first = sz(hessian.start_[sz(col)]);
                std::swap(hessian.index_[first], hessian.index_[sz(num_nz)]);
                std::swap(hessian.value_[first], hessian.value_[sz(num_nz)]);
            }
            num_nz++;
        }
    }
    // numNz() still gives the old count here because start_[dim] is replaced only below. The
    // format is likewise read before it is overwritten.
    const int num_dropped = hessian.numNz() - num_nz;
    const bool was_triangular = hessian.format_ == HgHessianFormat::kTriangular;
    if (dim > 0) hessian.start_[sz(dim)] = num_nz;
    hessian.format_ = HgHessianFormat::kTriangular;
    // For a square Hessian the upper half is expected to go, so the loss is neither logged nor
    // returned as true.
    if (num_dropped > 0 && was_triangular) {
        hgLogUser(options.log_options, HgLogType::kWarning, "Ignored %d entries of Hessian in opposite triangle\n",
                  num_dropped);
        return true;
    }
    return false;
}

void triangularToSquareHessian(const HgHessian& hessian, std::vector<int>& start, std::vector<int>& index,
                               std::vector<double>& value) {
    const int dim = hessian.dim_;
    if (dim < 1) {
        start.assign(1, 0);
        return;
    }
    const int num_nz = hessian.numNz();
    // Off-diagonal entries appear twice and diagonals once, which is right only if every column
    // has its diagonal entry: 3 stored entries in dimension 2 give 4.
    const size_t square_nz = sz(2 * num_nz - dim);
    start.assign(sz(dim) + 1, 0);
    index.resize(square_nz);
    value.resize(square_nz);
    std::vector<int> length(sz(dim), 0);
    for (int col = 0; col < dim; col++) {
        length[sz(col)]++;
        for (int el = hessian.start_[sz(col)] + 1; el < hessian.start_[sz(col) + 1]; el++) {
            length[sz(col)]++;
            length[sz(hessian.index_[sz(el)])]++;
        }
    }
    for (int col = 0; col < dim; col++) start[sz(col) + 1] = start[sz(col)] + length[sz(col)];
    std::vector<int> cursor(start.begin(), start.end() - 1);
    // When column col is reached, earlier columns have already placed its rows above the diagonal
    // in increasing order, so adding the diagonal and then the lower rows leaves it sorted,
    // provided the input columns are. Lower columns (2, -1) and (3) give starts 0, 2, 4, rows 0,
    // 1, 0, 1 and values 2, -1, -1, 3.
    for (int col = 0; col < dim; col++) {
        const int diagonal = hessian.start_[sz(col)];
        index[sz(cursor[sz(col)])] = col;
        // The cursor advances with the value, after the index has been stored at the same place;
        // the pairs of writes below work the same way.
        value[sz(cursor[sz(col)]++)] = hessian.value_[sz(diagonal)];
        for (int el = diagonal + 1; el < hessian.start_[sz(col) + 1]; el++) {
            const int row = hessian.index_[sz(el)];
            const double v = hessian.value_[sz(el)];
            index[sz(cursor[sz(row)])] = col;
            value[sz(cursor[sz(row)]++)] = v;
            index[sz(cursor[sz(col)])] = row;
            value[sz(cursor[sz(col)]++)] = v;
        }
    }
}

void reportHessian(const HgLogOptions& log_options, int dim, int num_nz, const int* start, const int* index,
                   const double* value) {
    if (dim <= 0) return;
    hgLogUser(log_options, HgLogType::kInfo, "Hessian Index              Value\n");
    for (int col = 0; col < dim; col++) {
        hgLogUser(log_options, HgLogType::kInfo, "    %8d Start   %10d\n", col, start[col]);
        // The last column ends at num_nz, so start needs only dim entries and not the usual
        // closing one.
        const int to = col < dim - 1 ? start[col + 1] : num_nz;
        for (int el = start[col]; el < to; el++)
            hgLogUser(log_options, HgLogType::kInfo, "          %8d %12g\n", index[el], value[el]);
    }
    hgLogUser(log_options, HgLogType::kInfo, "             Start   %10d\n", num_nz);
}

}  // namespace linh

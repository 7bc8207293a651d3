/*
 * Validates packed matrices and compacts them in place, and adds the checks that HgSparseMatrix
 * runs on its own arrays. The full assessment first compares array sizes with what the start array
 * claims, then checks the starts and partition ends, and only then walks the entries, because each
 * stage indexes with numbers the previous one has vetted. The walk merges or refuses duplicates,
 * drops small entries and rewrites the starts as it goes. Tallies of large and small magnitudes
 * gathered on the way decide the final status and messages. The matrix's assess method feeds its
 * members into this path, while the remaining methods are read-only checks.
 */
#include "solvers/linh/la/HgMatrixAssess.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

#include "math/entry_counts.h"
#include "solvers/linh/la/HgSparseMatrix.h"
#include "solvers/linh/util/HgValueAnalysis.h"

namespace linh {

namespace {

constexpr HgLogType kError = HgLogType::kError;

// Sizes are turned into int so that they compare with the int dimensions without mixing signedness
// and print with %d.
int size(const std::vector<int>& v) { return static_cast<int>(v.size()); }
int size(const std::vector<double>& v) { return static_cast<int>(v.size()); }

// Smallest and largest magnitude of a group of counted entries.
struct MagnitudeRange {
    int count = 0;
    // Starting at infinity and zero lets the first add set both ends. A max still at 0 after
    // adding means that every entry added was exactly zero, which the small-value report relies
    // on.
    double min = std::numeric_limits<double>::infinity();
    double max = 0;

    void add(double magnitude) {
        count++;
        min = std::min(min, magnitude);
        max = std::max(max, magnitude);
    }
};

// Whether the entry of packed vector k at index i is kept.
bool counts(const SmallEntryColumns* columns, int k, int i, double value, double small_matrix_value) {
    // The comparison is strict: a magnitude equal to the small value goes on to the bounds test,
    // or is dropped when there are no bounds.
    if (std::fabs(value) > small_matrix_value) return true;
    if (columns == nullptr) return false;
    // The bounds are stored per column, so the entry's column must be found from the orientation.
    // In a row-wise matrix, vector 2 with index 7 is judged by the bounds of column 7; in a
    // column-wise one, by those of column 2.
    const auto col = static_cast<std::size_t>(columns->vectorsAreColumns ? k : i);
    return zb::math::entry_counts(value, columns->lower[col], columns->upper[col], small_matrix_value,
                                  columns->tolerance);
}

}  // namespace

// Most failures are logged and remembered rather than returned at once, so one call can report
// several short arrays. Only sizes and the final start are looked at here; the order of the starts
// is left to assessMatrix.
HgStatus assessMatrixDimensions(const HgLogOptions& log_options, int num_vec, bool partitioned,
                                const std::vector<int>& matrix_start, const std::vector<int>& matrix_p_end,
                                const std::vector<int>& matrix_index, const std::vector<double>& matrix_value) {
    bool ok = true;
    if (num_vec < 0) {
        hgLogUser(log_options, kError, "Matrix dimension validation fails on number of vectors = %d < 0\n", num_vec);
        ok = false;
    }
    if (size(matrix_start) < num_vec + 1) {
        hgLogUser(log_options, kError, "Matrix dimension validation fails on start size = %d < %d = num vectors + 1\n",
                  size(matrix_start), num_vec + 1);
        ok = false;
    }
    if (partitioned && size(matrix_p_end) < num_vec + 1) {
        hgLogUser(log_options, kError, "Matrix dimension validation fails on p_end size = %d < %d = num vectors + 1\n",
                  size(matrix_p_end), num_vec + 1);
        ok = false;
    }
    // The nonzero count is the final start, read only if that element exists. Otherwise 0 stands
    // in, so the checks below pass quietly and the failure already recorded in ok decides the
    // result.
    const int num_nz = num_vec >= 0 && num_vec < size(matrix_start) ? matrix_start.data()[num_vec] : 0;
    if (num_nz < 0) {
        hgLogUser(log_options, kError, "Matrix dimension validation fails on number of nonzeros = %d < 0\n", num_nz);
        return HgStatus::kError;
    }
    if (size(matrix_index) < num_nz) {
        hgLogUser(log_options, kError,
                  "Matrix dimension validation fails on index size = %d < %d = number of nonzeros\n",
                  size(matrix_index), num_nz);
        ok = false;
    }
    if (size(matrix_value) < num_nz) {
        hgLogUser(log_options, kError,
                  "Matrix dimension validation fails on value size = %d < %d = number of nonzeros\n",
                  size(matrix_value), num_nz);
        return HgStatus::kError;
    }
    return ok ? HgStatus::kOk : HgStatus::kError;
}

// Returns kError for a malformed matrix or one with large entries, kWarning when nonzero entries
// were dropped, and otherwise kOk. The index and value vectors are not shortened: after compaction
// start[num_vec] gives the number of valid entries, and what lies beyond is stale.
HgStatus assessMatrix(const HgLogOptions& log_options, const std::string& matrix_name, int vec_dim, int num_vec,
                      bool partitioned, std::vector<int>& matrix_start, const std::vector<int>& matrix_p_end,
                      std::vector<int>& matrix_index, std::vector<double>& matrix_value, double small_matrix_value,
                      double large_matrix_value, bool sum_duplicates, const SmallEntryColumns* columns) {
    // This must come first: the code below reads start[0], start[num_vec] and the partition ends
    // through raw pointers with no size test of its own.
    if (assessMatrixDimensions(log_options, num_vec, partitioned, matrix_start, matrix_p_end, matrix_index,
                               matrix_value) == HgStatus::kError)
        return HgStatus::kError;
    const char* name = matrix_name.c_str();
    int* start = matrix_start.data();
    const int* p_end = matrix_p_end.data();
    int* index = matrix_index.data();
    double* value = matrix_value.data();
    if (start[0] != 0) {
        hgLogUser(log_options, kError, "%s matrix start vector begins with %d rather than 0\n", name, start[0]);
        return HgStatus::kError;
    }
    // The original count has to be taken before compaction, which ends by overwriting
    // start[num_vec].
    const int num_nz = start[num_vec];
    int previous_start = 0;
    for (int k = 0; k < num_vec; k++) {
        // With start[0] equal to 0, non-decreasing starts are also non-negative. Together with the
        // test of the last start against num_nz below, this keeps every vector's range inside the
        // arrays.
        if (start[k] < previous_start) {
            hgLogUser(log_options, kError, "%s matrix packed vector %d has illegal start of %d < %d = previous start\n",
                      name, k, start[k], previous_start);
            return HgStatus::kError;
        }
        if (partitioned && p_end[k] < start[k]) {
            hgLogUser(log_options, kError, "%s matrix packed vector %d has illegal partition end of %d < %d =  start\n",
                      name, k, p_end[k], start[k]);
            return HgStatus::kError;
        }
        previous_start = start[k];
    }
    const int last_start = num_vec > 0 ? start[num_vec - 1] : 0;
    if (last_start > num_nz) {
        hgLogUser(log_options, kError, "%s matrix packed vector %d has illegal start of %d > %d = number of nonzeros\n",
                  name, num_vec, last_start, num_nz);
        return HgStatus::kError;
    }
    if (partitioned) {
        // With no vectors, the single slot p_end[0] is tested instead; the dimension check has
        // ensured that it exists.
        const int last_p_end = num_vec > 0 ? p_end[num_vec - 1] : p_end[0];
        if (last_p_end > num_nz) {
            hgLogUser(log_options, kError,
                      "%s matrix packed vector %d has illegal partition end of %d > %d = number of nonzeros\n", name,
                      num_vec, last_p_end, num_nz);
            return HgStatus::kError;
        }
    }
    if (num_vec == 0) {
        start[0] = 0;
        return HgStatus::kOk;
    }

    // Compact in place: a marker per component remembers where this vector keeps it, so duplicates are found
    // (and summed) in one pass; then the vector's tiny entries are dropped.
    std::vector<int> marker_store(static_cast<size_t>(std::max(vec_dim, 0)), -1);
    int* marker = marker_store.data();
    int num_duplicate = 0;
    MagnitudeRange large;
    MagnitudeRange small;
    int put = 0;
    for (int k = 0; k < num_vec; k++) {
        // Both ends are read before start[k] is overwritten. start[k + 1] still holds its original
        // value, since it is only rewritten in the next round or after the loop.
        const int from = start[k];
        const int to = start[k + 1];
        start[k] = put;
        for (int e = from; e < to; e++) {
            // An error return from within this loop leaves the arrays partly compacted, with
            // earlier starts already moved, so after kError the matrix must not be used as if
            // unchanged.
            const int c = index[e];
            if (c < 0) {
                hgLogUser(log_options, kError, "%s matrix packed vector %d, entry %d, is illegal index %d\n", name, k,
                          e, c);
                return HgStatus::kError;
            }
            if (c >= vec_dim) {
                hgLogUser(log_options, kError,
                          "%s matrix packed vector %d, entry %d, is illegal index %12d >= %d = vector dimension\n",
                          name, k, e, c, vec_dim);
                return HgStatus::kError;
            }
            // A NaN cannot be kept, dropped as small or reported in a range: refused like a bad index.
            if (std::isnan(value[e])) {
                hgLogUser(log_options, kError, "%s matrix packed vector %d, entry %d, is NaN\n", name, k, e);
                return HgStatus::kError;
            }
            if (marker[c] == -1) {
                // put never passes e, so writing here cannot destroy an entry that is still to be
                // read.
                index[put] = c;
                value[put] = value[e];
                marker[c] = put;
                put++;
            } else if (sum_duplicates) {
                // The sum stays in the first occurrence's slot. With a small value of 1e-9 and no
                // column bounds, entries (3, 1.0), (5, 1e-12), (3, 2.0) become (3, 3.0), (5,
                // 1e-12), and the next loop leaves just (3, 3.0).
                value[marker[c]] = value[e] + value[marker[c]];
                num_duplicate++;
            } else {
                hgLogUser(log_options, kError, "%s matrix packed vector %d, entry %d, is duplicate index %d\n", name, k,
                          e, c);
                return HgStatus::kError;
            }
        }
        // Small entries are judged only after the whole vector is merged, since duplicates may add
        // up to a value worth keeping or cancel to nothing.
        int keep = start[k];
        for (int e = start[k]; e < put; e++) {
            // Resetting just the components this vector touched readies the marker for the next
            // vector without clearing all vec_dim slots each time.
            marker[index[e]] = -1;
            const double magnitude = std::fabs(value[e]);
            // The limit itself already counts as too large, as in hasLargeValue. The entry is
            // still compacted like the others; the error is raised once all vectors are done.
            if (magnitude >= large_matrix_value) large.add(magnitude);
            if (counts(columns, k, index[e], value[e], small_matrix_value)) {
                index[keep] = index[e];
                value[keep] = value[e];
                keep++;
            } else {
                small.add(magnitude);
                // Exact zeros are left out of droppedRows, since removing them changes no row. A
                // row that loses several entries appears several times.
                if (columns != nullptr && columns->droppedRows != nullptr && magnitude > 0)
                    columns->droppedRows->push_back(columns->vectorsAreColumns ? index[e] : k);
            }
        }
        put = keep;
    }
    bool error = false;
    bool warning = false;
    if (num_duplicate > 0)
        hgLogUser(log_options, HgLogType::kInfo, "%s matrix packed vector contains %d duplicate entr%s: summed\n", name,
                  num_duplicate, num_duplicate == 1 ? "y" : "ies");
    if (large.count > 0) {
        hgLogUser(log_options, kError, "%s matrix packed vector contains %d |value| in [%g, %g] greater than %g\n",
                  name, large.count, large.min, large.max, large_matrix_value);
        error = true;
    }
    if (small.count > 0) {
        // The partition ends are const here and are not moved along with the entries, so any drop,
        // even of an exact zero, would leave them pointing at the wrong slots. A partitioned
        // matrix is therefore refused.
        if (partitioned) {
            hgLogUser(log_options, kError,
                      "%s matrix packed partitioned vector contains %d |value| in [%g, %g] less than or equal to "
                      "%g: ignored\n",
                      name, small.count, small.min, small.max, small_matrix_value);
            error = true;
        }
        // Dropping only exact zeros gives neither a message nor a warning status.
        if (small.max > 0) {
            hgLogUser(log_options, HgLogType::kWarning,
                      "%s matrix packed vector contains %d |value| in [%g, %g] less than or equal to %g: ignored\n",
                      name, small.count, small.min, small.max, small_matrix_value);
            warning = true;
        }
    }
    // Closes the last vector and records the new count, also when an error is about to be
    // returned.
    start[num_vec] = put;
    if (error) return HgStatus::kError;
    return warning ? HgStatus::kWarning : HgStatus::kOk;
}

// For matrices without partition ends: the empty vector passed in their place is never indexed,
// because partitioned is false.
HgStatus assessMatrix(const HgLogOptions& log_options, const std::string& matrix_name, int vec_dim, int num_vec,
                      std::vector<int>& matrix_start, std::vector<int>& matrix_index, std::vector<double>& matrix_value,
                      double small_matrix_value, double large_matrix_value, bool sum_duplicates) {
    return assessMatrix(log_options, matrix_name, vec_dim, num_vec, false, matrix_start, {}, matrix_index, matrix_value,
                        small_matrix_value, large_matrix_value, sum_duplicates);
}

HgStatus assessMatrix(const HgLogOptions& log_options, const std::string& matrix_name, int vec_dim, int num_vec,
                      std::vector<int>& matrix_start, const std::vector<int>& matrix_p_end,
                      std::vector<int>& matrix_index, std::vector<double>& matrix_value, double small_matrix_value,
                      double large_matrix_value, bool sum_duplicates) {
    return assessMatrix(log_options, matrix_name, vec_dim, num_vec, false, matrix_start, matrix_p_end, matrix_index,
                        matrix_value, small_matrix_value, large_matrix_value, sum_duplicates);
}

// Duplicates are an error here, not summed. The slot map is discarded before the outcome is known,
// so it has to be rebuilt even after a failed assessment.
HgStatus HgSparseMatrix::assess(const HgLogOptions& log_options, const std::string& matrix_name,
                                double small_matrix_value, double large_matrix_value,
                                const SmallEntryColumns* columns) {
    // Dropped entries move the others: the partition's slot map no longer holds.
    invalidateSlotMap();
    const bool partitioned = format_ == MatrixFormat::kRowwisePartitioned;
    // The packed form's partition ends have a slot per vector plus one, the matrix's one per row: the last row's
    // entries end at the number of nonzeros.
    std::vector<int> p_end;
    if (partitioned) {
        p_end = p_end_;
        // With 3 rows and 10 nonzeros, the first three partition ends are kept and 10 is appended,
        // giving the four slots the dimension check asks for.
        p_end.resize(static_cast<size_t>(num_row_));
        p_end.push_back(numNz());
    }
    // A copy is made because the orientation comes from the matrix's own format, overriding
    // whatever the caller set. The droppedRows pointer is copied too, so dropped rows still reach
    // the caller's vector.
    SmallEntryColumns bounds;
    if (columns != nullptr) {
        bounds = *columns;
        bounds.vectorsAreColumns = isColwise();
    }
    return assessMatrix(log_options, matrix_name, vecDim(), numVec(), partitioned, start_, p_end, index_, value_,
                        small_matrix_value, large_matrix_value, false, columns != nullptr ? &bounds : nullptr);
}

// Needs start_ to hold numVec() + 1 elements, as sizes are not checked here. Starts 0, 3, 2, 5
// fail at k = 2, because 2 < 3.
HgStatus HgSparseMatrix::assessStart(const HgLogOptions& log_options) const {
    const int* start = start_.data();
    if (start[0] != 0) {
        hgLogUser(log_options, kError, "Matrix start[0] = %d, not 0\n", start[0]);
        return HgStatus::kError;
    }
    const int num_vec = numVec();
    const int num_nz = start[num_vec];
    for (int k = 1; k < num_vec; k++) {
        if (start[k] < start[k - 1]) {
            hgLogUser(log_options, kError, "Matrix start[%d] = %d < %d = start[%d]\n", k, start[k], start[k - 1],
                      k - 1);
            return HgStatus::kError;
        }
        if (start[k] > num_nz) {
            hgLogUser(log_options, kError, "Matrix start[%d] = %d > %d = number of nonzeros\n", k, start[k], num_nz);
            return HgStatus::kError;
        }
    }
    return HgStatus::kOk;
}

// Goes through the entries without regard to vector boundaries and stops at the first bad index;
// duplicates are not looked for. With a dimension of 4, index 3 passes and index 4 fails.
HgStatus HgSparseMatrix::assessIndexBounds(const HgLogOptions& log_options) const {
    const int num_nz = numNz();
    const int dim = vecDim();
    const int* index = index_.data();
    for (int k = 0; k < num_nz; k++) {
        if (index[k] < 0 || index[k] >= dim) {
            hgLogUser(log_options, kError, "Matrix index[%d] = %d is not in legal range of [0, %d)\n", k, index[k],
                      dim);
            return HgStatus::kError;
        }
    }
    return HgStatus::kOk;
}

// Only logs and changes nothing. The value analysis runs just when some magnitude is at or below
// the limit; with no values the minimum stays infinite and the method returns early for any finite
// limit.
void HgSparseMatrix::assessSmallValues(const HgLogOptions& log_options, double small_matrix_value) const {
    double min_value = std::numeric_limits<double>::infinity();
    for (const double v : value_) min_value = std::min(min_value, std::fabs(v));
    if (min_value > small_matrix_value) return;
    analyseVectorValues(&log_options, "Small values in matrix", size(value_), value_, false, "");
}

// Uses the same inclusive limit as assessMatrix but stops at the first hit and logs nothing, so it
// can serve as a quick test.
bool HgSparseMatrix::hasLargeValue(double large_matrix_value) const {
    const int num_nz = numNz();
    const double* value = value_.data();
    for (int k = 0; k < num_nz; k++)
        if (std::fabs(value[k]) >= large_matrix_value) return true;
    return false;
}

}  // namespace linh

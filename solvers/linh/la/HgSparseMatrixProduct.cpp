// Products with the matrix and its transpose, in double or double-double, and the PRICE operations that form the
// pivotal row of the simplex from the BTRAN result.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <limits>
#include <string>
#include <type_traits>

#include "core/base/ssb.h"
#include "solvers/linh/la/HgSparseMatrix.h"
#include "solvers/linh/util/HgUtils.h"

namespace linh {

namespace {

// Entries of smaller magnitude are dropped from sparse results.
constexpr double kDropTolerance = 1e-14;
// Stored for an entry that cancelled, so its position stays listed once.
constexpr double kCancelled = 1e-50;
// Row-wise PRICE starts hyper-sparse only when its result is expected this sparse.
constexpr double kHyperPriceDensity = 0.1;

size_t sz(int n) { return static_cast<size_t>(n); }

double keepListed(double v) { return std::fabs(v) < kDropTolerance ? kCancelled : v; }

// v when kept, else +0, through a bit mask: compilers turn a plain choice into a branch, which mispredicts where
// kept and dropped values alternate at random.
inline double keptOrZero(double v, bool keep) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    bits &= 0 - static_cast<uint64_t>(keep);
    std::memcpy(&v, &bits, sizeof bits);
    return v;
}

// The final pass of a dense PRICE: values below the drop tolerance become zero (a NaN is kept), then every
// column left nonzero is listed in increasing order. Two plain loops rather than one with a branch: kept and
// dropped columns alternate unpredictably, the first loop vectorises and the second only counts.
int listKept(int num_col, double* y, int* list) {
    for (int j = 0; j < num_col; j++) {
        const double v = y[j];
        y[j] = std::fabs(v) < kDropTolerance ? 0.0 : v;
    }
    int count = 0;
    for (int j = 0; j < num_col; j++) {
        list[count] = j;
        count += y[j] != 0.0;
    }
    return count;
}

// The heading of a debug report, as one line of the log.
void reportHeading(const char* heading) { inner_log_i(heading); }

// Drops the tiny entries of a double-double accumulator: walks the touched positions from the last to the first,
// resetting a tiny one and swapping the last kept position into its place.
void dropTiny(HgSparseVectorSum& sum) {
    std::vector<int>& list = sum.nonzeroIndices;
    HgCDouble* values = sum.values.data();
    size_t kept = list.size();
    for (size_t k = list.size(); k-- > 0;) {
        const int j = list[k];
        if (std::fabs(values[j].value()) > kDropTolerance) continue;
        values[j] = HgCDouble();
        list[k] = list[--kept];
    }
    list.resize(kept);
}

// Value of a double-double sum when its magnitude less the drop tolerance (formed exactly) is positive.
bool aboveTolerance(const HgCDouble& sum) {
    HgCDouble magnitude = abs(sum);
    magnitude += -kDropTolerance;
    return magnitude.value() > 0;
}

}  // namespace

namespace {

// A x (transpose false) or A^T x, each entry summed in Sum (double, or HgCDouble for double-double): gathered
// per stored vector when the result runs along them, else scattered (through a double-double work vector when
// Sum is HgCDouble).
template <typename Sum>
void denseProduct(const HgSparseMatrix& m, bool transpose, std::vector<double>& result, const std::vector<double>& x) {
    const int num_result = transpose ? m.num_col_ : m.num_row_;
    const int num_vec = m.isColwise() ? m.num_col_ : m.num_row_;
    result.assign(sz(num_result), 0);
    double* y = result.data();
    const double* xv = x.data();
    const int* start = m.start_.data();
    const int* index = m.index_.data();
    const double* value = m.value_.data();
    if (m.isColwise() == transpose) {
        for (int v = 0; v < num_vec; v++) {
            Sum sum{};
            for (int k = start[v]; k < start[v + 1]; k++) sum += xv[index[k]] * value[k];
            y[v] = toDouble(sum);
        }
        return;
    }
    if constexpr (std::is_same_v<Sum, double>) {
        for (int v = 0; v < num_vec; v++)
            for (int k = start[v]; k < start[v + 1]; k++) y[index[k]] += xv[v] * value[k];
    } else {
        std::vector<Sum> work_store(sz(num_result));
        Sum* work = work_store.data();
        for (int v = 0; v < num_vec; v++)
            for (int k = start[v]; k < start[v + 1]; k++) work[index[k]] += xv[v] * value[k];
        for (int i = 0; i < num_result; i++) y[i] = toDouble(work[i]);
    }
}

}  // namespace

void HgSparseMatrix::product(std::vector<double>& result, const std::vector<double>& x) const {
    denseProduct<double>(*this, false, result, x);
}

void HgSparseMatrix::productTranspose(std::vector<double>& result, const std::vector<double>& x) const {
    denseProduct<double>(*this, true, result, x);
}

void HgSparseMatrix::productQuad(std::vector<double>& result, const std::vector<double>& x, int) const {
    denseProduct<HgCDouble>(*this, false, result, x);
}

void HgSparseMatrix::productTransposeQuad(std::vector<double>& result, const std::vector<double>& x, int) const {
    denseProduct<HgCDouble>(*this, true, result, x);
}

void HgSparseMatrix::productTransposeQuad(std::vector<double>& result_value, std::vector<int>& result_index,
                                          const HgVectorBase<double>& column, int debug_report) const {
    if (debug_report >= -1) inner_log_d(zb::ssb("HgSparseMatrix productTranspose:").c_str());
    const double* x = column.array.data();
    const int* start = start_.data();
    const int* index = index_.data();
    const double* value = value_.data();
    if (isColwise()) {
        result_value.reserve(sz(num_col_));
        result_index.reserve(sz(num_col_));
        for (int j = 0; j < num_col_; j++) {
            HgCDouble sum;
            for (int k = start[j]; k < start[j + 1]; k++) sum += x[index[k]] * value[k];
            if (!aboveTolerance(sum)) continue;
            result_value.push_back(sum.value());
            result_index.push_back(j);
        }
        return;
    }
    HgSparseVectorSum sum(num_col_);
    for (int i = 0; i < num_row_; i++)
        for (int k = start[i]; k < start[i + 1]; k++) sum.add(index[k], value[k] * x[i]);
    if (debug_report >= -1) {
        HgSparseVectorSum report_sum(num_col_);
        for (int i = 0; i < num_row_; i++)
            if (debug_report == -1 || debug_report == i) debugReportRowPrice(i, x[i], start[i + 1], report_sum);
    }
    dropTiny(sum);
    result_index = sum.nonzeroIndices;
    result_value.resize(result_index.size());
    for (size_t k = 0; k < result_index.size(); k++) result_value[k] = sum.getValue(result_index[k]);
}

void HgSparseMatrix::alphaProductPlusY(double alpha, const std::vector<double>& x, std::vector<double>& y,
                                       bool transpose) const {
    const double* xv = x.data();
    double* yv = y.data();
    const int* start = start_.data();
    const int* index = index_.data();
    const double* value = value_.data();
    const int num_vec = numVec();
    // Scatter when the stored vectors run along x, gather when they run along y.
    if (isColwise() != transpose) {
        for (int v = 0; v < num_vec; v++)
            for (int k = start[v]; k < start[v + 1]; k++) yv[index[k]] += (value[k] * alpha) * xv[v];
        return;
    }
    for (int v = 0; v < num_vec; v++)
        for (int k = start[v]; k < start[v + 1]; k++) yv[v] += (value[k] * alpha) * xv[index[k]];
}

namespace {

// Column-wise PRICE over the listed columns, in increasing order (every
// column when the list is null). The result's list may be the column list
// itself: an entry is read before any write reaches its position.
void columnPrice(const HgSparseMatrix& m, bool quad_precision, HgVectorBase<double>& result,
                 const HgVectorBase<double>& row_vector, const int* columns, int num_columns) {
    const double* x = row_vector.array.data();
    double* y = result.array.data();
    int* result_index = result.index.data();
    const int* start = m.start_.data();
    const int* index = m.index_.data();
    const double* value = m.value_.data();
    // Columns of up to kShortColumn entries are summed over that many
    // entries, those past the column's end added as zeros: a loop of the
    // column's own length would end at an unpredictable point. The entries
    // read past the column's end must exist, hence the bound on the start.
    // The sum goes in entry order as before; an added zero leaves it as it
    // is, a zero sum's sign aside, and a zero sum is dropped.
    constexpr int kShortColumn = 6;
    const int short_start_limit = start[m.num_col_] - kShortColumn;
    int count = 0;
    for (int t = 0; t < num_columns; t++) {
        const int j = columns ? columns[t] : t;
        double v;
        const int from = start[j];
        const int length = start[j + 1] - from;
        if (quad_precision) {
            HgCDouble sum;
            for (int k = from; k < from + length; k++) sum += x[index[k]] * value[k];
            v = sum.value();
        } else if (length <= kShortColumn && from <= short_start_limit) {
            v = 0;
            for (int q = 0; q < kShortColumn; q++) v += hgSelect(q < length, x[index[from + q]] * value[from + q], 0.0);
        } else {
            v = 0;
            for (int k = from; k < from + length; k++) v += x[index[k]] * value[k];
        }
        if (std::fabs(v) > kDropTolerance) {
            y[j] = v;
            result_index[count++] = j;
        }
    }
    result.count = count;
}

}  // namespace

void HgSparseMatrix::priceByColumn(bool quad_precision, HgVectorBase<double>& result,
                                   const HgVectorBase<double>& row_vector, int debug_report) const {
    if (debug_report >= -1) reportHeading("HgSparseMatrix::priceByColumn:");
    columnPrice(*this, quad_precision, result, row_vector, nullptr, num_col_);
}

void HgSparseMatrix::priceByColumn(bool quad_precision, HgVectorBase<double>& result,
                                   const HgVectorBase<double>& row_vector, const int8_t* column_flag,
                                   int debug_report) const {
    if (debug_report >= -1) reportHeading("HgSparseMatrix::priceByColumn:");
    // The flagged columns are listed first, branch-free (which columns are
    // flagged is unpredictable), in the result's own list.
    int* listed = result.index.data();
    int num_listed = 0;
    for (int j = 0; j < num_col_; j++) {
        listed[num_listed] = j;
        num_listed += column_flag[j] != 0;
    }
    columnPrice(*this, quad_precision, result, row_vector, listed, num_listed);
}

void HgSparseMatrix::priceByRow(bool quad_precision, HgVectorBase<double>& result,
                                const HgVectorBase<double>& row_vector, int debug_report) const {
    if (debug_report >= -1) reportHeading("HgSparseMatrix::priceByRow:");
    priceByRowWithSwitch(quad_precision, result, row_vector, -std::numeric_limits<double>::infinity(), 0,
                         std::numeric_limits<double>::infinity(), -2);
}

namespace {

// Dense row-wise PRICE over the listed rows from `from_index` on (zero multipliers included): `add` takes the
// result array, the column, the entry's value and the multiplier; `report` sees each row first.
template <typename Value, typename Add, typename Report>
void denseRowPrice(const HgSparseMatrix& m, std::vector<Value>& result, const HgVectorBase<double>& row_vector,
                   int from_index, Add add, Report report) {
    const int* rows = row_vector.index.data();
    const double* x = row_vector.array.data();
    const int* start = m.start_.data();
    const int* p_end = m.p_end_.data();
    const int* index = m.index_.data();
    const double* value = m.value_.data();
    const bool partitioned = m.format_ == MatrixFormat::kRowwisePartitioned;
    Value* y = result.data();
    for (int ix = from_index; ix < row_vector.count; ix++) {
        const int r = rows[ix];
        const double multiplier = x[r];
        const int end = partitioned ? p_end[r] : start[r + 1];
        report(r, multiplier, end);
        for (int k = start[r]; k < end; k++) add(y, index[k], value[k], multiplier);
    }
}

}  // namespace

void HgSparseMatrix::priceByRowWithSwitch(bool quad_precision, HgVectorBase<double>& result,
                                          const HgVectorBase<double>& row_vector, double expected_density,
                                          int from_index, double switch_density, int debug_report) const {
    if (debug_report >= -1) reportHeading("HgSparseMatrix::priceByRowWithSwitch");
    const int row_count = row_vector.count;
    const int* rows = row_vector.index.data();
    const double* x = row_vector.array.data();
    const int* start = start_.data();
    const int* index = index_.data();
    const double* value = value_.data();
    double* y = result.array.data();
    int* result_index = result.index.data();
    HgSparseVectorSum sum;
    if (quad_precision) sum.setDimension(num_col_);
    int next_index = from_index;
    if (expected_density <= kHyperPriceDensity && from_index < row_count) {
        const double inverse_num_col = 1.0 / num_col_;
        int count = result.count;
        for (int ix = from_index; ix < row_count; ix++) {
            const int r = rows[ix];
            const int end = priceEnd(r);
            // Switch to the dense phase once the result may fill or is denser than the caller wants.
            if (end - start[r] + count >= num_col_) break;
            if (count * inverse_num_col > switch_density) break;
            const double multiplier = x[r];
            if (debug_report == -1 || debug_report == r) debugReportRowPrice(r, multiplier, end, result.array);
            next_index = ix + 1;
            if (multiplier == 0) continue;
            if (quad_precision) {
                for (int k = start[r]; k < end; k++) sum.add(index[k], value[k] * multiplier);
                continue;
            }
            // Branch-free listing: whether a column is new is unpredictable. The fill test above keeps count
            // below num_col_ here, so the unconditional store stays inside the list.
            for (int k = start[r]; k < end; k++) {
                const int j = index[k];
                const double current = y[j];
                result_index[count] = j;
                count += current == 0;
                y[j] = keepListed(value[k] * multiplier + current);
            }
        }
        result.count = count;
    }
    const bool all_rows_done = next_index >= row_count;
    if (quad_precision) {
        dropTiny(sum);
        if (all_rows_done) {
            result.index = sum.nonzeroIndices;
            result.index.resize(sz(num_col_), 0);
            result.count = static_cast<int>(sum.nonzeroIndices.size());
            y = result.array.data();
            for (const int j : sum.nonzeroIndices) y[j] = sum.getValue(j);
            return;
        }
        std::vector<HgCDouble> dense(sum.values);
        dense.resize(sz(num_col_));
        priceByRowDenseResult(dense, row_vector, next_index);
        const HgCDouble* dense_value = dense.data();
        for (int j = 0; j < num_col_; j++) y[j] = dense_value[j].value();
        result.count = listKept(num_col_, y, result_index);
        return;
    }
    if (all_rows_done) {
        result.tight();
        return;
    }
    // When the remaining rows can touch only a part of the columns, the dense phase marks the columns it touches
    // in a byte map, with those the sparse phase listed, so the final pass visits the touched columns in
    // increasing order, eight marks at a time, rather than every column. Untouched columns of the cleared result
    // stay zero, so the outcome is that of a pass over every column; a result that may fill takes that pass
    // directly.
    long reach = result.count;
    for (int ix = next_index; ix < row_count; ix++) reach += priceEnd(rows[ix]) - start[rows[ix]];
    if (2 * reach >= num_col_) {
        priceByRowDenseResult(result.array, row_vector, next_index);
        result.count = listKept(num_col_, y, result_index);
        return;
    }
    const size_t num_words = (sz(num_col_) + 7) / 8;
    thread_local std::vector<uint64_t> touched_store;
    if (touched_store.size() < num_words) touched_store.assign(num_words, 0);
    uint8_t* touched = reinterpret_cast<uint8_t*>(touched_store.data());
    for (int k = 0; k < result.count; k++) touched[result_index[k]] = 1;
    denseRowPrice(
        *this, result.array, row_vector, next_index,
        [touched](double* values, int j, double a, double multiplier) {
            values[j] = keepListed(a * multiplier + values[j]);
            touched[j] = 1;
        },
        [](int, double, int) {});
    int count = 0;
    uint64_t* words = touched_store.data();
    for (size_t w = 0; w < num_words; w++) {
        if (words[w] == 0) continue;
        words[w] = 0;
        const int last = std::min(num_col_, static_cast<int>(8 * w + 8));
        // Branch-free over the word's columns (an untouched one is zero and not kept).
        for (int j = static_cast<int>(8 * w); j < last; j++) {
            const double v = y[j];
            const bool keep = !(std::fabs(v) < kDropTolerance);
            y[j] = keptOrZero(v, keep);
            result_index[count] = j;
            count += keep;
        }
    }
    result.count = count;
}

void HgSparseMatrix::priceByRowDenseResult(std::vector<double>& result, const HgVectorBase<double>& row_vector,
                                           int from_index, int debug_report) const {
    denseRowPrice(
        *this, result, row_vector, from_index,
        [](double* y, int j, double a, double multiplier) { y[j] = keepListed(a * multiplier + y[j]); },
        [&](int r, double multiplier, int end) {
            if (debug_report == -1 || debug_report == r) debugReportRowPrice(r, multiplier, end, result);
        });
}

void HgSparseMatrix::priceByRowDenseResult(std::vector<HgCDouble>& result, const HgVectorBase<double>& row_vector,
                                           int from_index, int) const {
    denseRowPrice(
        *this, result, row_vector, from_index,
        [](HgCDouble* y, int j, double a, double multiplier) {
            HgCDouble& entry = y[j];
            entry += a * multiplier;
            if (std::fabs(entry.value()) < kDropTolerance) entry = HgCDouble(kCancelled, 0);
        },
        [](int, double, int) {});
}

double HgSparseMatrix::computeDot(const std::vector<double>& x, int var) const {
    const double* xv = x.data();
    if (var >= num_col_) return xv[var - num_col_];
    const int* start = start_.data();
    const int* index = index_.data();
    const double* value = value_.data();
    double result = 0;
    for (int k = start[var]; k < start[var + 1]; k++) result += xv[index[k]] * value[k];
    return result;
}

void HgSparseMatrix::collectAj(HgVectorBase<double>& column, int var, double multiplier) const {
    double* y = column.array.data();
    int* listed = column.index.data();
    if (var >= num_col_) {
        const int i = var - num_col_;
        const double current = y[i];
        if (current == 0) listed[column.count++] = i;
        y[i] = keepListed(current + multiplier);
        return;
    }
    const int* start = start_.data();
    const int* index = index_.data();
    const double* value = value_.data();
    for (int k = start[var]; k < start[var + 1]; k++) {
        const int i = index[k];
        const double current = y[i];
        if (current == 0) listed[column.count++] = i;
        y[i] = keepListed(value[k] * multiplier + current);
    }
}

namespace {

// The two debug lines of one row of a PRICE: the row and its multiplier, then "[column value]" per entry.
template <typename EntryValue>
void reportRow(const HgSparseMatrix& m, int row, double multiplier, int to_entry, EntryValue entry_value) {
    const int* start = m.start_.data();
    if (start[row] >= to_entry) return;
    const int* index = m.index_.data();
    const double* value = m.value_.data();
    inner_log_d(zb::ssb("Row %d: value = %11.4g", row, multiplier).c_str());
    std::string line;
    char piece[250];
    for (int k = start[row]; k < to_entry; k++) {
        const int j = index[k];
        std::snprintf(piece, sizeof piece, "[%4d %11.4g] ", j, entry_value(j, value[k]));
        line += piece;
    }
    inner_log_d(zb::ssb("%s", line).c_str());
}

}  // namespace

void HgSparseMatrix::debugReportRowPrice(int row, double multiplier, int to_entry, HgSparseVectorSum& sum) const {
    if (multiplier == 0) return;
    reportRow(*this, row, multiplier, to_entry, [&](int j, double a) {
        sum.add(j, a * multiplier);
        return sum.getValue(j);
    });
}

void HgSparseMatrix::debugReportRowPrice(int row, double multiplier, int to_entry,
                                         const std::vector<double>& result) const {
    const double* y = result.data();
    reportRow(*this, row, multiplier, to_entry, [&](int j, double a) { return keepListed(a * multiplier + y[j]); });
}

void HgSparseMatrix::debugReportRowPrice(int row, double multiplier, int to_entry,
                                         const std::vector<HgCDouble>& result) const {
    const HgCDouble* y = result.data();
    reportRow(*this, row, multiplier, to_entry,
              [&](int j, double a) { return keepListed(a * multiplier + y[j].value()); });
}

}  // namespace linh

/*
 * Keeps a sparse matrix in compressed vectors, by column or by row, and covers its comparison,
 * conversion, growth, deletion, extraction, partitioning and scaling. The format decides whether
 * start_ counts columns or rows, so methods either branch on it or expect one orientation from
 * their caller. Conversions count entries per target vector, turn the counts into starts and
 * scatter the entries, and the row-wise insertions follow the same pattern. Edits that move
 * entries drop the slot map, which createRowwisePartitioned fills and update() uses to find
 * entries without a search. Scaling changes values only, so positions and the slot map stay valid.
 */
#include "solvers/linh/la/HgSparseMatrix.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "solvers/linh/la/HgScale.h"

namespace linh {

namespace {

bool sameValues(const std::vector<double>& a, const std::vector<double>& b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); k++)
        if (!(a[k] == b[k])) return false;  // a NaN compares unequal
    return true;
}

// n must not be negative, because the conversion to an unsigned type would turn it into a huge
// length.
size_t sz(int n) { return static_cast<size_t>(n); }

}  // namespace

// Compares the arrays at their full length, including anything beyond numNz(), so leftover
// capacity makes equal matrices differ; exactResize() trims it. Entry order within a vector counts
// as well.
bool HgSparseMatrix::operator==(const HgSparseMatrix& other) const {
    return format_ == other.format_ && num_col_ == other.num_col_ && num_row_ == other.num_row_ &&
           start_ == other.start_ && index_ == other.index_ && sameValues(value_, other.value_);
}

// Tries plain equality first, then brings a copy of the other matrix into this orientation and
// compares again. A conversion lists indices increasingly, so a match across orientations also
// needs this matrix's vectors in increasing order.
bool HgSparseMatrix::equivalent(const HgSparseMatrix& other) const {
    if (*this == other) return true;
    HgSparseMatrix converted = other;
    if (isColwise()) {
        converted.ensureColwise();
    } else {
        converted.ensureRowwise();
    }
    return *this == converted;
}

// Transposes the source into this matrix's arrays: counts per target vector, running starts, then a scatter in
// increasing source order, so each target vector lists its indices increasingly.
void HgSparseMatrix::transposeFrom(const HgSparseMatrix& source, MatrixFormat target) {
    // The source must have the other orientation: its vector count is taken from the dimension
    // that the target does not store, and reading a source of the target's own orientation this
    // way would misread its starts.
    const bool to_colwise = target == MatrixFormat::kColwise;
    const int num_target = to_colwise ? source.num_col_ : source.num_row_;
    const int num_source = to_colwise ? source.num_row_ : source.num_col_;
    const int* source_start = source.start_.data();
    const int* source_index = source.index_.data();
    const double* source_value = source.value_.data();
    const int num_nz = source_start[num_source];
    std::vector<int> start_store(sz(num_target) + 1, 0);
    int* start = start_store.data();
    // Counting one position ahead lets the running sum turn counts into starts in place. With
    // counts 2, 0, 3 the array goes from 0, 2, 0, 3 to 0, 2, 2, 5.
    for (int k = source_start[0]; k < num_nz; k++) start[source_index[k] + 1]++;
    for (int t = 0; t < num_target; t++) start[t + 1] += start[t];
    std::vector<int> index_store(sz(num_nz));
    std::vector<double> value_store(sz(num_nz));
    // A separate copy of the starts advances during the scatter, so start_store still holds the
    // true beginnings when it becomes start_.
    std::vector<int> next_store(start_store.begin(), start_store.end() - 1);
    int* index = index_store.data();
    double* value = value_store.data();
    int* next = next_store.data();
    for (int v = 0; v < num_source; v++) {
        for (int k = source_start[v]; k < source_start[v + 1]; k++) {
            const int slot = next[source_index[k]]++;
            index[slot] = v;
            value[slot] = source_value[k];
        }
    }
    // Members are replaced only after the source has been read completely.
    num_col_ = source.num_col_;
    num_row_ = source.num_row_;
    format_ = target;
    start_ = std::move(start_store);
    index_ = std::move(index_store);
    value_ = std::move(value_store);
    invalidateSlotMap();
}

// Converts a matrix of the other orientation in place; a matrix without nonzeros only gets zero starts.
void HgSparseMatrix::convertTo(MatrixFormat target) {
    if (numNz() == 0) {
        // The number of starts depends on the target's vector count, so it must be rebuilt even
        // without entries: a matrix of 3 columns and 5 rows goes from 4 zero starts to 6 when made
        // row-wise.
        start_.assign(sz(target == MatrixFormat::kColwise ? num_col_ : num_row_) + 1, 0);
        index_.clear();
        value_.clear();
        format_ = target;
        invalidateSlotMap();
        return;
    }
    const HgSparseMatrix source = *this;
    transposeFrom(source, target);
}

void HgSparseMatrix::ensureColwise() {
    if (!isColwise()) convertTo(MatrixFormat::kColwise);
}

// A partitioned matrix counts as row-wise and keeps its partition here; a column-wise one becomes
// plain row-wise.
void HgSparseMatrix::ensureRowwise() {
    if (!isRowwise()) convertTo(MatrixFormat::kRowwise);
}

void HgSparseMatrix::setFormat(MatrixFormat format) {
    if (format == MatrixFormat::kColwise) {
        ensureColwise();
    } else {
        ensureRowwise();
    }
}

void HgSparseMatrix::clear() {
    format_ = MatrixFormat::kColwise;
    num_col_ = 0;
    num_row_ = 0;
    // One zero start must remain, since numNz() reads start_ at the vector count even for an empty
    // matrix.
    start_.assign(1, 0);
    p_end_.clear();
    index_.clear();
    value_.clear();
    invalidateSlotMap();
}

// Trims or extends the arrays to what the dimensions and the last start call for. The starts are
// sized first because their last element gives the number of nonzeros; partition ends are kept
// only in the partitioned format.
void HgSparseMatrix::exactResize() {
    const int num_vec = numVec();
    start_.resize(sz(num_vec) + 1);
    const size_t num_nz = sz(start_.back());
    if (format_ == MatrixFormat::kRowwisePartitioned) {
        p_end_.resize(sz(num_row_));
    } else {
        p_end_.clear();
    }
    index_.resize(num_nz);
    value_.resize(num_nz);
}

void HgSparseMatrix::range(double& min_value, double& max_value) const {
    const double* value = value_.data();
    for (int k = 0; k < start_.data()[num_col_]; k++) {
        const double v = std::fabs(value[k]);
        // The incoming values take part in the result, so the caller must set both before the call
        // and can widen one range over several matrices. Without entries they stay as they were.
        min_value = std::min(min_value, v);
        max_value = std::max(max_value, v);
    }
}

// Appends one column or row, depending on the format, with its values times the multiplier.
// Indices are copied unchecked, so they must lie within the other dimension.
void HgSparseMatrix::addVec(int num_nz, const int* index, const double* value, double multiplier) {
    const int num_vec = numVec();
    const int old_num_nz = numNz();
    const int new_num_nz = old_num_nz + num_nz;
    // Sizing from numNz() and not from the array length puts the new entries directly behind the
    // last real one, whatever spare length the arrays had.
    index_.resize(sz(new_num_nz));
    value_.resize(sz(new_num_nz));
    int* to_index = index_.data() + old_num_nz;
    double* to_value = value_.data() + old_num_nz;
    for (int k = 0; k < num_nz; k++) {
        to_index[k] = index[k];
        to_value[k] = multiplier * value[k];
    }
    // A matrix of n vectors has n + 1 starts, so one more vector needs n + 2. With 3 old entries
    // and 2 new ones the last start becomes 5.
    start_.resize(sz(num_vec) + 2);
    start_.back() = new_num_nz;
    if (isColwise()) {
        num_col_++;
    } else {
        num_row_++;
    }
    invalidateSlotMap();
}

// Expects new_cols column-wise, with starts from 0 and row indices below num_row_. Depending on
// the format, the columns are appended at the end or merged into the rows. Taking new_cols by
// value keeps its arrays intact while this matrix grows, even when a matrix is added to itself.
void HgSparseMatrix::addCols(HgSparseMatrix new_cols, const int8_t* in_partition) {
    const int num_new_col = new_cols.num_col_;
    if (num_new_col == 0) return;
    const int* new_start = new_cols.start_.data();
    const int* new_index = new_cols.index_.data();
    const double* new_value = new_cols.value_.data();
    const int num_new_nz = new_start[num_new_col];
    // When the new entries outnumber the old, converting the old ones and appending is chosen over
    // merging into every row: 10 old against 50 new converts, 50 against 10 does not. A
    // partitioned matrix is left out, because conversion would lose its partition.
    if (format_ == MatrixFormat::kRowwise && numNz() < num_new_nz) ensureColwise();
    // Entry positions are about to change, so update() must search the rows until
    // createRowwisePartitioned builds a new map.
    invalidateSlotMap();
    const int num_nz = numNz();
    if (isColwise()) {
        start_.resize(sz(num_col_ + num_new_col) + 1);
        int* start = start_.data() + num_col_;
        // start[0] is the old end and already equals num_nz, so only the ends of the new columns
        // are written.
        for (int j = 0; j < num_new_col; j++) start[j + 1] = num_nz + new_start[j + 1];
        index_.resize(sz(num_nz + num_new_nz));
        value_.resize(sz(num_nz + num_new_nz));
        std::copy_n(new_index, num_new_nz, index_.data() + num_nz);
        std::copy_n(new_value, num_new_nz, value_.data() + num_nz);
        num_col_ += num_new_col;
        return;
    }
    // Row-wise: each row keeps its old entries first and gains its new ones. In the partitioned format a new
    // column goes into the partition when its flag is set (or there are no flags): its entries join the end of
    // the row's partition part, the others the end of the row.
    const bool partitioned = format_ == MatrixFormat::kRowwisePartitioned;
    const size_t num_row = sz(num_row_);
    // Per row: new entries into the partition part (or the row), new entries after the row.
    std::vector<int> in_store(num_row, 0);
    std::vector<int> out_store(num_row, 0);
    int* in_fill = in_store.data();
    int* out_fill = out_store.data();
    for (int j = 0; j < num_new_col; j++) {
        // Without a partition every new entry is counted in in_fill, so out_fill stays zero and
        // the partitioned steps below also serve the plain format.
        int* count = (!partitioned || in_partition == nullptr || in_partition[j] != 0) ? in_fill : out_fill;
        for (int k = new_start[j]; k < new_start[j + 1]; k++) count[new_index[k]]++;
    }
    const int* old_start = start_.data();
    const int* old_index = index_.data();
    const double* old_value = value_.data();
    int* p_end = p_end_.data();
    std::vector<int> start_store(num_row + 1, 0);
    int* start = start_store.data();
    for (int r = 0; r < num_row_; r++)
        start[r + 1] = start[r] + (old_start[r + 1] - old_start[r]) + in_fill[r] + out_fill[r];
    std::vector<int> index_store(sz(start[num_row_]));
    std::vector<double> value_store(sz(start[num_row_]));
    int* index = index_store.data();
    double* value = value_store.data();
    // Copy the old entries, leaving room, and turn the counts into fill pointers.
    for (int r = 0; r < num_row_; r++) {
        // The old partition end must be read before p_end[r] is overwritten below.
        const int part_end = partitioned ? p_end[r] : old_start[r + 1];
        int to = start[r];
        for (int k = old_start[r]; k < part_end; k++, to++) {
            index[to] = old_index[k];
            value[to] = old_value[k];
        }
        const int num_in = in_fill[r];
        // Take a row starting at 10 with 2 partition entries and 1 other, gaining one of each. The
        // old pair goes to 10 and 11, in_fill becomes 12, p_end 13, the other old entry moves to
        // 13 and out_fill becomes 14; the new row ends at 15.
        in_fill[r] = to;
        to += num_in;
        if (partitioned) p_end[r] = to;
        for (int k = part_end; k < old_start[r + 1]; k++, to++) {
            index[to] = old_index[k];
            value[to] = old_value[k];
        }
        out_fill[r] = to;
    }
    for (int j = 0; j < num_new_col; j++) {
        // The choice must match the one made while counting, or entries would overrun the room
        // reserved for them.
        int* fill = (!partitioned || in_partition == nullptr || in_partition[j] != 0) ? in_fill : out_fill;
        for (int k = new_start[j]; k < new_start[j + 1]; k++) {
            const int to = fill[new_index[k]]++;
            // New columns are numbered after the old ones and visited in order, so a row part that
            // was in increasing column order stays so.
            index[to] = num_col_ + j;
            value[to] = new_value[k];
        }
    }
    start_ = std::move(start_store);
    index_ = std::move(index_store);
    value_ = std::move(value_store);
    num_col_ += num_new_col;
}

// Expects new_rows row-wise, with starts from 0 and column indices below num_col_. Row formats
// take the rows at the end; the column-wise format opens a gap behind each column's old entries
// and fills it.
void HgSparseMatrix::addRows(HgSparseMatrix new_rows, const int8_t* in_partition) {
    const int num_new_row = new_rows.num_row_;
    if (num_new_row == 0) return;
    const int* new_start = new_rows.start_.data();
    const int* new_index = new_rows.index_.data();
    const double* new_value = new_rows.value_.data();
    const int num_new_nz = new_start[num_new_row];
    // The mirror of the choice in addCols: a column-wise matrix with fewer entries than it gains
    // turns row-wise, so that the rows can simply be appended.
    if (isColwise() && numNz() < num_new_nz) ensureRowwise();
    invalidateSlotMap();
    const int num_nz = numNz();
    if (num_new_nz > 0) {
        index_.resize(sz(num_nz + num_new_nz));
        value_.resize(sz(num_nz + num_new_nz));
    }
    int* index = index_.data();
    double* value = value_.data();
    if (isRowwise()) {
        start_.resize(sz(num_row_ + num_new_row) + 1);
        int* start = start_.data() + num_row_;
        for (int i = 0; i < num_new_row; i++) start[i + 1] = num_nz + new_start[i + 1];
        if (format_ == MatrixFormat::kRowwise) {
            std::copy_n(new_index, num_new_nz, index + num_nz);
            std::copy_n(new_value, num_new_nz, value + num_nz);
        } else {
            // Each new row lists its flagged columns first; no flags put every column in the partition.
            p_end_.resize(sz(num_row_ + num_new_row));
            int* p_end = p_end_.data() + num_row_;
            for (int i = 0; i < num_new_row; i++) {
                int to = num_nz + new_start[i];
                // Two passes over the row put flagged columns before the others and keep the given
                // order within each part. The end of the first pass is the row's partition end.
                for (const bool flagged_pass : {true, false}) {
                    for (int k = new_start[i]; k < new_start[i + 1]; k++) {
                        const int col = new_index[k];
                        const bool flagged = in_partition == nullptr || in_partition[col] != 0;
                        if (flagged != flagged_pass) continue;
                        index[to] = col;
                        value[to] = new_value[k];
                        to++;
                    }
                    if (flagged_pass) p_end[i] = to;
                }
            }
        }
        num_row_ += num_new_row;
        return;
    }
    // Column-wise: each column keeps its old entries first and gains room at its end, moved from the last column
    // to the first so the arrays grow in place.
    std::vector<int> count_store(sz(num_col_), 0);
    int* count = count_store.data();
    for (int k = 0; k < num_new_nz; k++) count[new_index[k]]++;
    int* start = start_.data();
    // shift is how far the current column's end moves: the number of new entries in this and all
    // earlier columns. With starts 0, 2, 3 and a new row that has an entry in both columns, the
    // last start becomes 5, column 1 moves by 1, the middle start becomes 3 and column 0 stays.
    int shift = num_new_nz;
    for (int j = num_col_ - 1; j >= 0; j--) {
        const int old_start = start[j];
        const int old_end = start[j + 1];
        start[j + 1] = old_end + shift;
        shift -= count[j];
        // Entries move towards higher positions within the same array, so copying from the back
        // keeps unread ones from being overwritten.
        for (int k = old_end - 1; k >= old_start; k--) {
            index[k + shift] = index[k];
            value[k + shift] = value[k];
        }
    }
    // The counts become the fill pointers of the columns' room.
    for (int j = 0; j < num_col_; j++) count[j] = start[j + 1] - count[j];
    for (int i = 0; i < num_new_row; i++) {
        for (int k = new_start[i]; k < new_start[i + 1]; k++) {
            const int to = count[new_index[k]]++;
            index[to] = num_row_ + i;
            value[to] = new_value[k];
        }
    }
    num_row_ += num_new_row;
}

// Copies out vector `vec` of a matrix that stores it, or scans every vector of one that does not, taking the
// first entry of each with the asked-for index.
namespace {

// The caller's index and value must have room for the whole vector. Where the matrix does not
// store the vector, each call walks through the vectors it does store, which is why getRows makes
// a row-wise copy first.
void copyVector(const HgSparseMatrix& m, bool stored, int vec, int num_scan, int& num_nz, int* index, double* value) {
    num_nz = 0;
    const int* start = m.start_.data();
    const int* m_index = m.index_.data();
    const double* m_value = m.value_.data();
    if (stored) {
        for (int k = start[vec]; k < start[vec + 1]; k++) {
            index[num_nz] = m_index[k];
            value[num_nz] = m_value[k];
            num_nz++;
        }
        return;
    }
    for (int v = 0; v < num_scan; v++) {
        for (int k = start[v]; k < start[v + 1]; k++) {
            if (m_index[k] != vec) continue;
            index[num_nz] = v;
            value[num_nz] = m_value[k];
            num_nz++;
            break;
        }
    }
}

}  // namespace

// On a row-wise matrix the entries come out in increasing row order, since the rows are scanned in
// turn.
void HgSparseMatrix::getCol(int col, int& num_nz, int* index, double* value) const {
    copyVector(*this, isColwise(), col, num_row_, num_nz, index, value);
}

// On a partitioned matrix the entries come in stored order, partition first, and not by column
// number.
void HgSparseMatrix::getRow(int row, int& num_nz, int* index, double* value) const {
    copyVector(*this, isRowwise(), row, num_col_, num_nz, index, value);
}

// The output arrays must have room for all selected rows. start gets no closing element: the last
// row ends at num_nz. An empty selection sets num_nz to 0 and writes nothing else.
void HgSparseMatrix::getRows(const HgIndexCollection& rows, int& num_nz, int* start, int* index, double* value) const {
    num_nz = 0;
    int from_k = 0;
    int to_k = -1;
    limits(rows, from_k, to_k);
    if (to_k < from_k) return;
    // A column-wise matrix is transposed once instead of scanning every column for every row.
    HgSparseMatrix rowwise_copy;
    const HgSparseMatrix* rowwise = this;
    if (isColwise()) {
        rowwise_copy.createRowwise(*this);
        rowwise = &rowwise_copy;
    }
    int out_row = 0;
    auto copy_row = [&](int row) {
        start[out_row++] = num_nz;
        // getRow sets its count from zero for the one row, so it needs its own counter before the
        // total can grow.
        int row_nz = 0;
        rowwise->getRow(row, row_nz, index + num_nz, value + num_nz);
        num_nz += row_nz;
    };
    if (rows.is_interval_) {
        for (int row = rows.from_; row <= rows.to_; row++) copy_row(row);
    } else if (rows.is_set_) {
        const int* set = rows.set_.data();
        for (int k = 0; k < rows.set_num_entries_; k++) copy_row(set[k]);
    } else {
        const int* mask = rows.mask_.data();
        for (int row = 0; row < rows.dimension_; row++)
            if (mask[row]) copy_row(row);
    }
}

// Closes the gaps in place, one kept range at a time. start_ is read as column starts, so the
// matrix must be column-wise.
void HgSparseMatrix::deleteCols(const HgIndexCollection& index_collection) {
    int from_k = 0;
    int to_k = -1;
    limits(index_collection, from_k, to_k);
    if (to_k < from_k) return;
    invalidateSlotMap();
    const int col_dim = num_col_;
    int delete_from_col = 0;
    int delete_to_col = 0;
    int keep_from_col = 0;
    int keep_to_col = -1;
    int current_set_entry = 0;
    int new_num_col = 0;
    int new_num_nz = 0;
    int* start = start_.data();
    int* index = index_.data();
    double* value = value_.data();
    for (int k = from_k; k <= to_k; k++) {
        updateOutInIndex(index_collection, delete_from_col, delete_to_col, keep_from_col, keep_to_col,
                         current_set_entry);
        if (k == from_k) {
            // Columns before the first deleted one keep their place, so writing begins there. With
            // starts 0, 2, 3, 5, 6, 9, deleting columns 1 to 2 and keeping 3 to 4, writing begins
            // at column 1 and entry 2; the kept starts become 2 and 3, entries 5 to 8 move to 2 to
            // 5, and the final starts are 0, 2, 3, 6.
            new_num_col = delete_from_col;
            new_num_nz = start[delete_from_col];
        }
        // Both entry bounds are taken before the loop below rewrites starts. The write position
        // does not pass the read position, so the forward copy is sound in place.
        const int keep_from_el = start[keep_from_col];
        const int keep_to_el = start[keep_to_col + 1];
        for (int col = keep_from_col; col <= keep_to_col; col++) {
            start[new_num_col] = new_num_nz + start[col] - keep_from_el;
            new_num_col++;
        }
        for (int el = keep_from_el; el < keep_to_el; el++) {
            index[new_num_nz] = index[el];
            value[new_num_nz] = value[el];
            new_num_nz++;
        }
        if (keep_to_col >= col_dim - 1) break;
    }
    start_.resize(sz(new_num_col) + 1);
    start_.back() = new_num_nz;
    index_.resize(sz(new_num_nz));
    value_.resize(sz(new_num_nz));
    num_col_ = new_num_col;
}

// First builds a map from old to new row numbers, then filters the entries of all columns through
// it. The matrix must be column-wise.
void HgSparseMatrix::deleteRows(const HgIndexCollection& index_collection) {
    int from_k = 0;
    int to_k = -1;
    limits(index_collection, from_k, to_k);
    if (to_k < from_k) return;
    invalidateSlotMap();
    const int row_dim = num_row_;
    std::vector<int> new_index_store(sz(row_dim), 0);
    int* new_index = new_index_store.data();
    int new_num_row = 0;
    if (index_collection.is_mask_) {
        const int* mask = index_collection.mask_.data();
        // A nonzero mask marks a deleted row. The mask 0, 1, 0 gives the map 0, -1, 1 and two
        // remaining rows.
        for (int row = 0; row < row_dim; row++) new_index[row] = mask[row] ? -1 : new_num_row++;
    } else {
        int delete_from_row = 0;
        int delete_to_row = 0;
        int keep_from_row = 0;
        int keep_to_row = -1;
        int current_set_entry = 0;
        for (int k = from_k; k <= to_k; k++) {
            updateOutInIndex(index_collection, delete_from_row, delete_to_row, keep_from_row, keep_to_row,
                             current_set_entry);
            if (k == from_k) {
                // Rows before the first deleted range lie in none of the reported keep ranges, so
                // they get their numbers here.
                for (int row = 0; row < delete_from_row; row++) new_index[row] = new_num_row++;
            }
            for (int row = delete_from_row; row <= delete_to_row; row++) new_index[row] = -1;
            for (int row = keep_from_row; row <= keep_to_row; row++) new_index[row] = new_num_row++;
            if (keep_to_row >= row_dim - 1) break;
        }
    }
    int new_num_nz = 0;
    int* start = start_.data();
    int* index = index_.data();
    double* value = value_.data();
    for (int col = 0; col < num_col_; col++) {
        // The old start must be saved before it is overwritten; start[col + 1] still holds the old
        // end, because it is rewritten only in the next round.
        const int from_el = start[col];
        start[col] = new_num_nz;
        for (int el = from_el; el < start[col + 1]; el++) {
            const int row = new_index[index[el]];
            if (row < 0) continue;
            index[new_num_nz] = row;
            value[new_num_nz] = value[el];
            new_num_nz++;
        }
    }
    start[num_col_] = new_num_nz;
    index_.resize(sz(new_num_nz));
    value_.resize(sz(new_num_nz));
    num_row_ = new_num_row;
}

// Copies columns from_col to to_col, both included, of a column-wise matrix and keeps all its
// rows.
void HgSparseMatrix::createSlice(const HgSparseMatrix& matrix, int from_col, int to_col) {
    const int num_col = to_col - from_col + 1;
    const int* source_start = matrix.start_.data() + from_col;
    const int from_el = source_start[0];
    const int num_nz = source_start[num_col] - from_el;
    format_ = MatrixFormat::kColwise;
    num_col_ = num_col;
    num_row_ = matrix.num_row_;
    start_.resize(sz(num_col) + 1);
    int* start = start_.data();
    // Starts are shifted so that the slice begins at 0: from starts 0, 2, 5, 9, columns 1 to 2
    // give 0, 3, 7.
    for (int j = 0; j <= num_col; j++) start[j] = source_start[j] - from_el;
    index_.assign(matrix.index_.data() + from_el, matrix.index_.data() + from_el + num_nz);
    value_.assign(matrix.value_.data() + from_el, matrix.value_.data() + from_el + num_nz);
    invalidateSlotMap();
}

void HgSparseMatrix::createRowwise(const HgSparseMatrix& matrix) { transposeFrom(matrix, MatrixFormat::kRowwise); }

void HgSparseMatrix::createColwise(const HgSparseMatrix& matrix) { transposeFrom(matrix, MatrixFormat::kColwise); }

// Builds the partitioned copy of a column-wise matrix together with the slot map. Null flags put
// every column in the partition. p_end_ serves in turn as counter, fill pointer and final
// partition end.
void HgSparseMatrix::createRowwisePartitioned(const HgSparseMatrix& matrix, const int8_t* in_partition) {
    const int num_row = matrix.num_row_;
    const int num_col = matrix.num_col_;
    const int* source_start = matrix.start_.data();
    const int* source_index = matrix.index_.data();
    const double* source_value = matrix.value_.data();
    const int num_nz = source_start[num_col];
    std::vector<int> basic_store(sz(num_row), 0);
    int* basic_end = basic_store.data();
    p_end_.assign(sz(num_row), 0);
    int* p_end = p_end_.data();
    for (int col = 0; col < num_col; col++) {
        int* counter = (in_partition == nullptr || in_partition[col]) ? p_end : basic_end;
        for (int k = source_start[col]; k < source_start[col + 1]; k++) counter[source_index[k]]++;
    }
    start_.resize(sz(num_row) + 1);
    int* start = start_.data();
    start[0] = 0;
    for (int r = 0; r < num_row; r++) start[r + 1] = start[r] + p_end[r] + basic_end[r];
    for (int r = 0; r < num_row; r++) {
        // For a row starting at 10 with 2 partition entries and 1 other, p_end starts at 10 and
        // basic_end at 12. The scatter moves them to 12 and 13, which leaves p_end exactly at the
        // partition end.
        basic_end[r] = start[r] + p_end[r];
        p_end[r] = start[r];
    }
    index_.resize(sz(num_nz));
    value_.resize(sz(num_nz));
    slot_of_entry_.resize(sz(num_nz));
    entry_of_slot_.resize(sz(num_nz));
    int* index = index_.data();
    double* value = value_.data();
    int* slot_of_entry = slot_of_entry_.data();
    int* entry_of_slot = entry_of_slot_.data();
    for (int col = 0; col < num_col; col++) {
        int* fill = (in_partition == nullptr || in_partition[col]) ? p_end : basic_end;
        for (int k = source_start[col]; k < source_start[col + 1]; k++) {
            const int slot = fill[source_index[k]]++;
            index[slot] = col;
            value[slot] = source_value[k];
            // Both directions are recorded: update() looks up a slot from a column entry, and
            // after a swap needs the entry behind each slot to correct the first map.
            slot_of_entry[k] = slot;
            entry_of_slot[slot] = k;
        }
    }
    format_ = MatrixFormat::kRowwisePartitioned;
    num_col_ = num_col;
    num_row_ = num_row;
}

// Checks that each row has only flagged columns before its partition end and only unflagged ones
// after it. Unlike createRowwisePartitioned, it needs real flags, as null is not handled.
bool HgSparseMatrix::debugPartitionOk(const int8_t* in_partition) const {
    const int* start = start_.data();
    const int* p_end = p_end_.data();
    const int* index = index_.data();
    for (int r = 0; r < num_row_; r++) {
        for (int k = start[r]; k < p_end[r]; k++)
            if (!in_partition[index[k]]) return false;
        for (int k = p_end[r]; k < start[r + 1]; k++)
            if (in_partition[index[k]]) return false;
    }
    return true;
}

// matrix must be the column-wise source with the same nonzero positions as this copy, var_in must
// lie in the partition and var_out outside it. Only swaps within rows are made, so the cost
// follows the lengths of the two columns, but column order within a row part is not kept.
void HgSparseMatrix::update(int var_in, int var_out, const HgSparseMatrix& matrix) {
    const int* col_start = matrix.start_.data();
    const int* col_index = matrix.index_.data();
    const int* start = start_.data();
    int* p_end = p_end_.data();
    int* index = index_.data();
    double* value = value_.data();
    // The slot map holds when this copy was made from the matrix; update() keeps it current.
    const bool use_map = !slot_of_entry_.empty() && static_cast<int>(slot_of_entry_.size()) == matrix.numNz() &&
                         static_cast<int>(entry_of_slot_.size()) == numNz();
    int* slot_of_entry = slot_of_entry_.data();
    int* entry_of_slot = entry_of_slot_.data();
    auto swap_slots = [&](int a, int b) {
        if (a == b) return;
        std::swap(index[a], index[b]);
        std::swap(value[a], value[b]);
        if (use_map) {
            std::swap(entry_of_slot[a], entry_of_slot[b]);
            // entry_of_slot has just been swapped, so these lines point both moved entries at
            // their new slots.
            slot_of_entry[entry_of_slot[a]] = a;
            slot_of_entry[entry_of_slot[b]] = b;
        }
    };
    // The slot of the column's entry k in its row; a search from `from` when the map does not know it.
    auto find_slot = [&](int k, int var, int from) {
        if (use_map) {
            const int slot = slot_of_entry[k];
            if (index[slot] == var) return slot;
        }
        const int end = start[col_index[k] + 1];
        int slot = from;
        while (slot < end && index[slot] != var) slot++;
        return slot;
    };
    if (var_in < num_col_) {
        for (int k = col_start[var_in]; k < col_start[var_in + 1]; k++) {
            const int r = col_index[k];
            // The partition shrinks first, so that p_end[r] is its former last slot, where the
            // entering column is swapped to. With slots 10 to 14, p_end 13 and the column at 11,
            // p_end becomes 12 and slots 11 and 12 trade places.
            p_end[r]--;
            swap_slots(find_slot(k, var_in, start[r]), p_end[r]);
        }
    }
    if (var_out < num_col_) {
        for (int k = col_start[var_out]; k < col_start[var_out + 1]; k++) {
            const int r = col_index[k];
            // The reverse order applies here: the leaving column goes to the first slot outside
            // the partition, then the end moves past it. Continuing with p_end 12 and the column
            // at 14, slots 14 and 12 are swapped and p_end returns to 13.
            swap_slots(find_slot(k, var_out, p_end[r]), p_end[r]);
            p_end[r]++;
        }
    }
}

// Scales each stored vector by a power of two that brings its largest absolute value near 1, and
// records the factor in scale, which needs one slot per vector.
void HgSparseMatrix::considerScaling(int max_scale_factor_exponent, double* scale) {
    const double max_allow_scale = std::ldexp(1.0, max_scale_factor_exponent);
    const double min_allow_scale = 1 / max_allow_scale;
    const double log2 = 0.6931471805599453;
    const int* start = start_.data();
    double* value = value_.data();
    for (int v = 0; v < numVec(); v++) {
        double max_value = 0;
        for (int k = start[v]; k < start[v + 1]; k++) max_value = std::max(max_value, std::fabs(value[k]));
        // An empty or all-zero vector has no magnitude to work from and would lead to a division
        // by zero, so it gets the neutral factor.
        if (max_value == 0) {
            scale[v] = 1;
            continue;
        }
        // Rounds the exponent to the nearest integer. A largest value of 10 gives log2(0.1) =
        // -3.32, rounded to -3, so the factor is 0.125 and the value becomes 1.25. A power of two
        // changes only the exponent of a double, so short of overflow or underflow no digits are
        // lost.
        double factor = std::pow(2.0, std::floor(std::log(1 / max_value) / log2 + 0.5));
        // The limits are themselves powers of two, so a clamped factor remains one. With an
        // exponent limit of 2, the factor 0.125 is raised to 0.25.
        factor = std::min(max_allow_scale, std::max(factor, min_allow_scale));
        scale[v] = factor;
        for (int k = start[v]; k < start[v + 1]; k++) value[k] *= factor;
    }
}

// Acts only on a column-wise matrix; otherwise neither the values nor col_scale are written, so
// the caller's array must already hold usable factors.
void HgSparseMatrix::considerColScaling(int max_scale_factor_exponent, double* col_scale) {
    if (isColwise()) considerScaling(max_scale_factor_exponent, col_scale);
}

void HgSparseMatrix::considerRowScaling(int max_scale_factor_exponent, double* row_scale) {
    if (isRowwise()) considerScaling(max_scale_factor_exponent, row_scale);
}

// Calls op with row, column and a reference to the value, in that order whatever the format, so
// the scaling methods need no branch of their own. Only the first numNz() entries are visited.
template <typename Op>
void HgSparseMatrix::forEachEntry(Op op) {
    const bool colwise = isColwise();
    const int* start = start_.data();
    const int* index = index_.data();
    double* value = value_.data();
    for (int v = 0; v < numVec(); v++) {
        for (int k = start[v]; k < start[v + 1]; k++) {
            if (colwise) {
                op(index[k], v, value[k]);
            } else {
                op(v, index[k], value[k]);
            }
        }
    }
}

namespace {

// Scales one vector of the matrix: directly where the matrix stores it, else every entry with its index.
void scaleVector(HgSparseMatrix& m, bool stored, int vec, double factor) {
    const int* start = m.start_.data();
    const int* index = m.index_.data();
    double* value = m.value_.data();
    if (stored) {
        for (int k = start[vec]; k < start[vec + 1]; k++) value[k] *= factor;
        return;
    }
    // Every entry with the index is scaled, duplicates included. The scan stops at numNz(), so
    // leftover array elements are not touched.
    const int num_nz = m.numNz();
    for (int k = 0; k < num_nz; k++)
        if (index[k] == vec) value[k] *= factor;
}

}  // namespace

void HgSparseMatrix::scaleCol(int col, double col_scale) { scaleVector(*this, isColwise(), col, col_scale); }

void HgSparseMatrix::scaleRow(int row, double row_scale) { scaleVector(*this, isRowwise(), row, row_scale); }

// Needs a factor for every column and row of this matrix; neither has_scaling nor the recorded
// dimensions are checked here.
void HgSparseMatrix::applyScale(const HgScale& scale) {
    const double* col = scale.col.data();
    const double* row = scale.row.data();
    forEachEntry([&](int i, int j, double& value) { value *= col[j] * row[i]; });
}

void HgSparseMatrix::applyColScale(const HgScale& scale) {
    const double* col = scale.col.data();
    forEachEntry([&](int, int j, double& value) { value *= col[j]; });
}

void HgSparseMatrix::applyRowScale(const HgScale& scale) {
    const double* row = scale.row.data();
    forEachEntry([&](int i, int, double& value) { value *= row[i]; });
}

// Divides by the same product that applyScale multiplies with, so the factors must be unchanged
// and nonzero. With column factor 0.5 and row factor 4, a value of 3 became 6 and returns to 3.
void HgSparseMatrix::unapplyScale(const HgScale& scale) {
    const double* col = scale.col.data();
    const double* row = scale.row.data();
    forEachEntry([&](int i, int j, double& value) { value /= col[j] * row[i]; });
}

}  // namespace linh

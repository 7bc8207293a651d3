/*
 * Edits an HgLp in place, copies ranges of it out and prints it to the log. Bulk changes and
 * deletions walk an index collection through forSelection or compactByCollection, while a single
 * coefficient is edited directly in the column-wise arrays. The live size of the matrix is
 * start_[num_col_], not the length of index_ or value_, and the coefficient edit, numNz and the
 * reports rest on that. The append functions leave the dimensions and the matrix to the caller. An
 * empty integrality_ stands for an LP without integer columns.
 */
#include "solvers/linh/lp/HgLpEdit.h"

#include <cstddef>
#include <limits>

#include "core/base/ssb.h"

namespace linh {

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

std::size_t at(int index) { return static_cast<std::size_t>(index); }

// The selected entries of `values` take new_values (addressed as forSelection addresses data).
template <typename T>
void changeSelected(std::vector<T>& values, const HgIndexCollection& index_collection,
                    const std::vector<T>& new_values) {
    forSelection(index_collection, [&](std::size_t data_ix, int ix) { values[at(ix)] = new_values[data_ix]; });
}

// Only a count of 1 goes without the "s", so an empty LP reads "0 rows, 0 columns".
const char* plural(int count) { return count == 1 ? "" : "s"; }

// The order of the tests matters: the infinite cases go first, so that "BX" is reached only with
// no infinite lower or upper bound of the usual sign. For example [0, inf] gives "LB", [0, 4]
// gives "BX" and [3, 3] falls through to "FX".
const char* boundType(double lower, double upper) {
    if (lower == -kInf && upper == kInf) return "FR";
    if (lower == -kInf) return "UB";
    if (upper == kInf) return "LB";
    if (upper > lower) return "BX";
    return "FX";
}

int numNz(const HgLp& lp) {
    // With no columns start_ is not read at all, so it may be empty here.
    if (lp.num_col_ == 0) return 0;
    return lp.a_matrix_.start_[at(lp.num_col_)];
}

}  // namespace

// Grows the column vectors and fills the new tail. num_col_ still holds the old count throughout
// and is not raised here, so the caller must do that afterwards, along with the matrix. With
// num_col_ 3 and two new columns, the vectors grow to 5 and entries 3 and 4 are written.
void appendColsToLpVectors(HgLp& lp, int num_new_col, const std::vector<double>& cost, const std::vector<double>& lower,
                           const std::vector<double>& upper) {
    if (num_new_col == 0) return;
    const std::size_t new_num_col = at(lp.num_col_ + num_new_col);
    lp.col_cost_.resize(new_num_col);
    lp.col_lower_.resize(new_num_col);
    lp.col_upper_.resize(new_num_col);
    // Optional vectors grow only if already in use: an empty one keeps its meaning of "not given",
    // and a filled one must stay as long as the column count. New names start out blank.
    if (!lp.integrality_.empty()) lp.integrality_.resize(new_num_col, HgVarType::kContinuous);
    if (!lp.col_names_.empty()) lp.col_names_.resize(new_num_col);
    for (int k = 0; k < num_new_col; k++) {
        const std::size_t col = at(lp.num_col_ + k);
        lp.col_cost_[col] = cost[at(k)];
        lp.col_lower_[col] = lower[at(k)];
        lp.col_upper_[col] = upper[at(k)];
    }
}

// Row counterpart of appendColsToLpVectors, with the same duty on the caller to raise num_row_
// afterwards.
void appendRowsToLpVectors(HgLp& lp, int num_new_row, const std::vector<double>& lower,
                           const std::vector<double>& upper) {
    if (num_new_row == 0) return;
    const std::size_t new_num_row = at(lp.num_row_ + num_new_row);
    lp.row_lower_.resize(new_num_row);
    lp.row_upper_.resize(new_num_row);
    if (!lp.row_names_.empty()) lp.row_names_.resize(new_num_row);
    for (int k = 0; k < num_new_row; k++) {
        const std::size_t row = at(lp.num_row_ + k);
        lp.row_lower_[row] = lower[at(k)];
        lp.row_upper_[row] = upper[at(k)];
    }
}

void deleteScale(std::vector<double>& scale, const HgIndexCollection& index_collection) {
    // Kept factors move down over the deleted ones in place. The lambda only copies entries, so
    // scale keeps its length and the caller has to cut the tail if it needs the exact size.
    compactByCollection(index_collection.dimension_, index_collection,
                        [&](int to, int from) { scale[at(to)] = scale[at(from)]; });
}

// Sets, inserts or removes one entry of a matrix that must be stored by column. zero_new_value
// decides whether new_value counts as zero; no tolerance is applied here. Four cases follow: an
// existing entry is overwritten or removed, a missing one is inserted or, for a zero, left
// missing.
void changeLpMatrixCoefficient(HgLp& lp, int row, int col, double new_value, bool zero_new_value) {
    HgSparseMatrix& matrix = lp.a_matrix_;
    std::vector<int>& start = matrix.start_;
    const int col_end = start[at(col + 1)];
    int position = -1;
    for (int el = start[at(col)]; el < col_end; el++) {
        if (matrix.index_[at(el)] == row) {
            position = el;
            break;
        }
    }
    // Read before any start is shifted, since both branches below need the old entry count.
    const int num_nz = start[at(lp.num_col_)];
    if (position >= 0) {
        if (!zero_new_value) {
            matrix.value_[at(position)] = new_value;
            return;
        }
        // Removal: the starts after this column drop by one and later entries close the gap. With
        // starts {0, 2, 3}, removing position 0 of column 0 gives {0, 1, 2}. index_ and value_ are
        // not shortened, so their last slot goes stale and lies beyond start_[num_col_].
        for (int c = col; c < lp.num_col_; c++) start[at(c + 1)]--;
        for (int el = position; el < num_nz - 1; el++) {
            matrix.index_[at(el)] = matrix.index_[at(el + 1)];
            matrix.value_[at(el)] = matrix.value_[at(el + 1)];
        }
        return;
    }
    if (zero_new_value) return;
    // Sized from the live count rather than by push_back, because an earlier removal may have left
    // stale slots at the end.
    matrix.index_.resize(at(num_nz + 1));
    matrix.value_.resize(at(num_nz + 1));
    for (int c = col; c < lp.num_col_; c++) start[at(c + 1)]++;
    // Runs from the back so that each entry is copied before it is overwritten. The slot freed at
    // col_end, the old end of the column, takes the new entry, so row indices within a column need
    // not be ascending.
    for (int el = num_nz; el > col_end; el--) {
        matrix.index_[at(el)] = matrix.index_[at(el - 1)];
        matrix.value_[at(el)] = matrix.value_[at(el - 1)];
    }
    matrix.index_[at(col_end)] = row;
    matrix.value_[at(col_end)] = new_value;
}

HgStatus changeLpIntegrality(HgLp& lp, const HgIndexCollection& index_collection,
                             const std::vector<HgVarType>& new_integrality) {
    int from_k = 0;
    int to_k = -1;
    limits(index_collection, from_k, to_k);
    if (from_k > to_k) return HgStatus::kOk;
    // The selection may cover only some columns, so the others need an explicit type before the
    // vector comes into use.
    if (lp.integrality_.empty()) lp.integrality_.assign(at(lp.num_col_), HgVarType::kContinuous);
    changeSelected(lp.integrality_, index_collection, new_integrality);
    // If the change leaves no MIP, the vector goes back to its empty form, which getNumInt answers
    // without a scan.
    if (!lp.isMip()) lp.integrality_.clear();
    return HgStatus::kOk;
}

void changeLpCosts(HgLp& lp, const HgIndexCollection& index_collection, const std::vector<double>& new_col_cost,
                   double infinite_cost) {
    int from_k = 0;
    int to_k = -1;
    limits(index_collection, from_k, to_k);
    if (from_k > to_k) return;
    changeSelected(lp.col_cost_, index_collection, new_col_cost);
    // Only a raised flag is recomputed, as the new costs may have replaced the last infinite one.
    // A flag that is false stays false, without a scan.
    if (lp.has_infinite_cost_) lp.has_infinite_cost_ = lp.hasInfiniteCost(infinite_cost);
}

void changeLpColBounds(HgLp& lp, const HgIndexCollection& index_collection, const std::vector<double>& new_col_lower,
                       const std::vector<double>& new_col_upper) {
    changeBounds(lp.col_lower_, lp.col_upper_, index_collection, new_col_lower, new_col_upper);
}

void changeLpRowBounds(HgLp& lp, const HgIndexCollection& index_collection, const std::vector<double>& new_row_lower,
                       const std::vector<double>& new_row_upper) {
    changeBounds(lp.row_lower_, lp.row_upper_, index_collection, new_row_lower, new_row_upper);
}

// Both bounds of an entry change in the same pass, so new_lower and new_upper must be addressed
// alike. The values are stored as given, with no check that lower does not exceed upper.
void changeBounds(std::vector<double>& lower, std::vector<double>& upper, const HgIndexCollection& index_collection,
                  const std::vector<double>& new_lower, const std::vector<double>& new_upper) {
    forSelection(index_collection, [&](std::size_t data_ix, int ix) {
        lower[at(ix)] = new_lower[data_ix];
        upper[at(ix)] = new_upper[data_ix];
    });
}

// Counts kInteger alone; semi-integer and implicit integer columns are not included.
int getNumInt(const HgLp& lp) {
    if (lp.integrality_.empty()) return 0;
    int num_int = 0;
    for (int col = 0; col < lp.num_col_; col++)
        if (lp.integrality_[at(col)] == HgVarType::kInteger) num_int++;
    return num_int;
}

// The range is inclusive and the output starts at 0: columns 3 to 5 fill costs[0] to costs[2], so
// the buffer needs to_col - from_col + 1 places. A to_col below from_col writes nothing.
void getLpCosts(const HgLp& lp, int from_col, int to_col, double* costs) {
    if (costs == nullptr) return;
    for (int col = from_col; col <= to_col; col++) costs[col - from_col] = lp.col_cost_[at(col)];
}

// Either output may be null to fetch only the other bound; the range works as in getLpCosts.
void getLpColBounds(const HgLp& lp, int from_col, int to_col, double* lower, double* upper) {
    for (int col = from_col; col <= to_col; col++) {
        if (lower != nullptr) lower[col - from_col] = lp.col_lower_[at(col)];
        if (upper != nullptr) upper[col - from_col] = lp.col_upper_[at(col)];
    }
}

void getLpRowBounds(const HgLp& lp, int from_row, int to_row, double* lower, double* upper) {
    for (int row = from_row; row <= to_row; row++) {
        if (lower != nullptr) lower[row - from_row] = lp.row_lower_[at(row)];
        if (upper != nullptr) upper[row - from_row] = lp.row_upper_[at(row)];
    }
}

// Scans the column, so the cost grows with its entries. An entry that is not stored reads as 0,
// and value must not be null.
void getLpMatrixCoefficient(const HgLp& lp, int row, int col, double* value) {
    *value = 0.0;
    const HgSparseMatrix& matrix = lp.a_matrix_;
    for (int el = matrix.start_[at(col)]; el < matrix.start_[at(col + 1)]; el++) {
        if (matrix.index_[at(el)] == row) {
            *value = matrix.value_[at(el)];
            return;
        }
    }
}

// Forwards to the int overload, which can also name values outside the enum as "unknown".
std::string hgVarTypeToString(HgVarType type) { return hgVarTypeToString(static_cast<int>(type)); }

std::string hgVarTypeToString(int type) {
    switch (type) {
        case 0: return "continuous";
        case 1: return "integer";
        case 2: return "semi continuous";
        case 3: return "semi integer";
        case 4: return "implicit integer";
        default: return "unknown";
    }
}

// Each level adds to the one below: the brief part is printed at any level, the column and row
// vectors from kDetailed on, and the matrix entries only above it.
void reportLp(const HgLogOptions& log_options, const HgLp& lp, HgLogType report_level) {
    reportLpBrief(log_options, lp);
    const int level = static_cast<int>(report_level);
    if (level >= static_cast<int>(HgLogType::kDetailed)) {
        reportLpColVectors(log_options, lp);
        reportLpRowVectors(log_options, lp);
        if (level > static_cast<int>(HgLogType::kDetailed)) reportLpColMatrix(log_options, lp);
    }
}

void reportLpBrief(const HgLogOptions& log_options, const HgLp& lp) {
    reportLpDimensions(log_options, lp);
    reportLpObjSense(log_options, lp);
}

void reportLpDimensions(const HgLogOptions& log_options, const HgLp& lp) {
    const int num_nz = numNz(lp);
    const int num_int = getNumInt(lp);
    std::string text =
        zb::ssb("LP has %d row%s, %d column%s", lp.num_row_, plural(lp.num_row_), lp.num_col_, plural(lp.num_col_))
            .c_str();
    if (num_int > 0) {
        text += zb::ssb(", %d nonzero%s and %d integer column%s\n", num_nz, plural(num_nz), num_int, plural(num_int))
                    .c_str();
    } else {
        text += zb::ssb(" and %d nonzero%s\n", num_nz, plural(num_nz)).c_str();
    }
    // Logged in one call so that the pieces form a single line.
    hgLogUser(log_options, HgLogType::kInfo, "%s", text.c_str());
}

void reportLpObjSense(const HgLogOptions& log_options, const HgLp& lp) {
    if (lp.sense_ == ObjSense::kMinimize) {
        hgLogUser(log_options, HgLogType::kInfo, "Objective sense is minimize\n");
    } else if (lp.sense_ == ObjSense::kMaximize) {
        hgLogUser(log_options, HgLogType::kInfo, "Objective sense is maximize\n");
    } else {
        hgLogUser(log_options, HgLogType::kInfo, "Objective sense is ill-defined as %d\n", static_cast<int>(lp.sense_));
    }
}

void reportLpColVectors(const HgLogOptions& log_options, const HgLp& lp) {
    if (lp.num_col_ <= 0) return;
    const bool have_integer = getNumInt(lp) > 0;
    // Names are shown only if there is one for each column, which keeps the lookup by column below
    // within range.
    const bool have_names = lp.col_names_.size() == at(lp.num_col_);
    std::string header = "  Column        Lower        Upper         Cost       Type        Count";
    if (have_integer) header += "  Discrete";
    if (have_names) header += "  Name";
    hgLogUser(log_options, HgLogType::kInfo, "%s\n", header.c_str());
    for (int col = 0; col < lp.num_col_; col++) {
        const double lower = lp.col_lower_[at(col)];
        const double upper = lp.col_upper_[at(col)];
        const int count = lp.a_matrix_.start_[at(col + 1)] - lp.a_matrix_.start_[at(col)];
        std::string line = zb::ssb("%8d %12g %12g %12g         %2s %12d", col, lower, upper, lp.col_cost_[at(col)],
                                   boundType(lower, upper), count)
                               .c_str();
        if (have_integer) {
            const char* type = "";
            if (lp.integrality_[at(col)] == HgVarType::kInteger) {
                // A binary is not a type of its own: it is an integer column with bounds exactly 0
                // and 1. Other non-continuous types leave the field blank.
                type = lower == 0 && upper == 1 ? "Binary" : "Integer";
            }
            line += zb::ssb("  %-8s", type).c_str();
        }
        if (have_names) line += "  " + lp.col_names_[at(col)];
        // The line goes through "%s" because a column name may contain a percent sign.
        hgLogUser(log_options, HgLogType::kInfo, "%s\n", line.c_str());
    }
}

void reportLpRowVectors(const HgLogOptions& log_options, const HgLp& lp) {
    if (lp.num_row_ <= 0) return;
    const bool have_names = !lp.row_names_.empty();
    std::vector<int> count(at(lp.num_row_), 0);
    const int num_nz = numNz(lp);
    // Column-wise storage has no row lengths, so they are tallied from the row indices. Stopping
    // at numNz keeps out stale slots left by a removed coefficient.
    for (int el = 0; el < num_nz; el++) count[at(lp.a_matrix_.index_[at(el)])]++;
    std::string header = "     Row        Lower        Upper       Type        Count";
    if (have_names) header += "  Name";
    hgLogUser(log_options, HgLogType::kInfo, "%s\n", header.c_str());
    for (int row = 0; row < lp.num_row_; row++) {
        const double lower = lp.row_lower_[at(row)];
        const double upper = lp.row_upper_[at(row)];
        std::string line =
            zb::ssb("%8d %12g %12g         %2s %12d", row, lower, upper, boundType(lower, upper), count[at(row)])
                .c_str();
        if (have_names) line += "  " + lp.row_names_[at(row)];
        hgLogUser(log_options, HgLogType::kInfo, "%s\n", line.c_str());
    }
}

void reportLpColMatrix(const HgLogOptions& log_options, const HgLp& lp) {
    if (lp.num_col_ <= 0) return;
    const HgSparseMatrix& matrix = lp.a_matrix_;
    // Without rows there can be no entries, so null arrays are passed and reportMatrix prints the
    // starts alone.
    const bool have_entries = lp.num_row_ > 0;
    reportMatrix(log_options, "Column", lp.num_col_, numNz(lp), matrix.start_.data(),
                 have_entries ? matrix.index_.data() : nullptr, have_entries ? matrix.value_.data() : nullptr);
}

void reportMatrix(const HgLogOptions& log_options, const std::string& message, int num_col, int num_nz,
                  const int* start, const int* index, const double* value) {
    if (num_col <= 0) return;
    hgLogUser(log_options, HgLogType::kInfo, "%-7s Index              Value\n", message.c_str());
    for (int col = 0; col < num_col; col++) {
        hgLogUser(log_options, HgLogType::kInfo, "    %8d Start   %10d\n", col, start[col]);
        // The last column ends at num_nz, so start needs only num_col entries. With start {0, 2}
        // and num_nz 3, column 1 covers just entry 2.
        const int end = col + 1 < num_col ? start[col + 1] : num_nz;
        if (index == nullptr || value == nullptr) continue;
        for (int el = start[col]; el < end; el++)
            hgLogUser(log_options, HgLogType::kInfo, "          %8d %12g\n", index[el], value[el]);
    }
    hgLogUser(log_options, HgLogType::kInfo, "             Start   %10d\n", num_nz);
}

}  // namespace linh

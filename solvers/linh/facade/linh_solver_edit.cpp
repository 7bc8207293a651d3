// linh_solver: adding columns and rows, changing values in place, reading the model back, deleting and scaling
// columns and rows.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "math/entry_counts.h"
#include "solvers/linh/facade/linh_solver.h"
#include "solvers/linh/la/HgMatrixAssess.h"
#include "solvers/linh/lp/HgLpEdit.h"
#include "solvers/linh/simplex/HgSpx.h"
#include "solvers/linh/util/HgSort.h"
#include "solvers/linh/util/HgUtils.h"

namespace linh {

namespace {

// The model counts in int while std::vector indexes with size_t, so this makes the conversion
// explicit. It checks nothing: -1 would turn into the largest size_t, so a range must be settled
// before an index gets here.
std::size_t at(int index) { return static_cast<std::size_t>(index); }

// Nonbasic status and move of a column with the given bounds, as a new column or one whose status is to be
// chosen (kNonbasic): at the bound of smaller magnitude, at the upper bound on a tie.
void nonbasicStatusAndMove(double lower, double upper, HgBasisStatus previous, HgBasisStatus& status, int8_t& move) {
    // Equal bounds are tested first because a fixed variable has no direction to move in,
    // whichever side it was on. With bounds [5, 5], kNonbasic becomes kLower, while kUpper stays
    // kUpper, and the move is 0 in both cases.
    if (lower == upper) {
        status = previous == HgBasisStatus::kNonbasic ? HgBasisStatus::kLower : previous;
        move = 0;
    } else if (hg_isInfinity(-lower)) {
        // Without any finite bound there is no side to rest on, so the variable is placed at zero
        // with no preferred direction.
        if (hg_isInfinity(upper)) {
            status = HgBasisStatus::kZero;
            move = 0;
        } else {
            // With bounds (-inf, 4] the upper bound is the one place left to rest, and the
            // variable can only move down from it. A previous kLower is overridden, since that
            // side no longer exists.
            status = HgBasisStatus::kUpper;
            move = -1;
        }
    } else if (hg_isInfinity(upper)) {
        // The mirror case: with [2, inf) the status becomes kLower and the move 1, even if the
        // variable was at an upper bound before.
        status = HgBasisStatus::kLower;
        move = 1;
    } else if (previous == HgBasisStatus::kLower) {
        // From here on both bounds are finite and different, so a side chosen earlier stays valid
        // and is kept. Here that is the lower one.
        status = HgBasisStatus::kLower;
        move = 1;
    } else if (previous == HgBasisStatus::kNonbasic) {
        // The side is still open, so the magnitudes decide: [-1, 10] gives kLower because 10 > 1,
        // [-10, 1] gives kUpper, and the tie [-3, 3] also gives kUpper because the comparison is
        // strict.
        if (std::fabs(upper) > std::fabs(lower)) {
            status = HgBasisStatus::kLower;
            move = 1;
        } else {
            status = HgBasisStatus::kUpper;
            move = -1;
        }
    } else {
        // A variable that was at its upper bound stays there and can move down. The previous
        // status comes in by value, so a caller may pass the same variable as previous and as the
        // output, as setNonbasicStatusInterface does.
        status = previous;
        move = -1;
    }
}

// Logs the failure of a set selection; sorted sets report repeats as duplicates, caller's sets as disorder.
void reportSetFailure(const HgLogOptions& log_options, int code, const char* method, int num_set_entries,
                      const std::vector<int>& set, int dimension, bool sorted) {
    // Code 3 means the entries are not strictly increasing. After sorting, only a repeat can cause
    // that, so {1, 3, 3} is reported as duplicates, while an unsorted caller's set {3, 1} is
    // reported as not ordered.
    if (code == 3) {
        if (sorted) {
            hgLogUser(log_options, HgLogType::kError, "Set supplied to linh_solver::%s contains duplicate entries\n",
                      method);
        } else {
            hgLogUser(log_options, HgLogType::kError, "Set supplied to linh_solver::%s not ordered\n", method);
        }
    } else if (code == 1) {
        hgLogUser(log_options, HgLogType::kError, "Set supplied to linh_solver::%s has illegal size of %d\n", method,
                  num_set_entries);
    } else if (code < 0) {
        // A negative code carries the position of the bad entry, shifted by one so that position 0
        // can be told from success: -1 means position 0 and -4 means position 3. This branch reads
        // the set, so a caller passing a negative code must also pass the entries; those that
        // report code 1 themselves need not.
        const int position = -code - 1;
        hgLogUser(log_options, HgLogType::kError,
                  "Set supplied to linh_solver::%s has entry %d of %d out of range [0, %d)\n", method, position,
                  set[at(position)], dimension);
    }
}

// A set selection of the caller's entries (strictly increasing); false after logging a failure.
bool createSet(const HgLogOptions& log_options, HgIndexCollection& collection, int num_set_entries, const int* set,
               int dimension, const char* method) {
    // A null set is accepted only when it is said to hold no entries. The test comes before
    // create, which is handed the pointer together with the count.
    if (num_set_entries > 0 && set == nullptr) {
        hgLogUser(log_options, HgLogType::kError, "Set supplied to linh_solver::%s is NULL\n", method);
        return false;
    }
    // The caller's entries are taken in their given order. Queries and deletions do not sort them,
    // so the order of the results stays the order of the set.
    const int code = create(collection, num_set_entries, set, dimension);
    if (code == 0) return true;
    reportSetFailure(log_options, code, method, num_set_entries, collection.set_, dimension, false);
    return false;
}

bool createInterval(const HgLogOptions& log_options, HgIndexCollection& collection, int from, int to, int dimension,
                    const char* method) {
    // A result of 0 from create is success, here and in the other helpers; anything else is taken
    // as a range failure and logged with the half-open range [0, dimension).
    if (create(collection, from, to, dimension) == 0) return true;
    hgLogUser(log_options, HgLogType::kError, "Interval [%d, %d] supplied to linh_solver::%s is out of range [0, %d)\n",
              from, to, method, dimension);
    return false;
}

bool createMask(const HgLogOptions& log_options, HgIndexCollection& collection, const int* mask, int dimension,
                const char* method) {
    // A null mask passes only for a dimension of 0, where there is no entry to read.
    if (dimension > 0 && mask == nullptr) {
        hgLogUser(log_options, HgLogType::kError, "Mask supplied to linh_solver::%s is NULL\n", method);
        return false;
    }
    return create(collection, mask, dimension) == 0;
}

// The set of a change operation: a sorted copy of the caller's set (the data were permuted alike).
bool createSortedSet(const HgLogOptions& log_options, HgIndexCollection& collection, std::vector<int>& sorted_set,
                     int dimension, const char* method) {
    const int num_set_entries = static_cast<int>(sorted_set.size());
    // The entries must already be in ascending order here, since create is given them as they
    // stand. The sorting is done by the callers, because the data arrays have to be permuted in
    // the same step.
    const int code = create(collection, num_set_entries, sorted_set.data(), dimension);
    if (code == 0) return true;
    reportSetFailure(log_options, code, method, num_set_entries, collection.set_, dimension, true);
    return false;
}

// A selection as the caller gives it: an interval, a set or a mask.
struct Selection {
    // The form says which of the fields below count. The factory functions set the others to
    // neutral values, so buildSelection must look at the form before it reads anything else.
    enum class Form { kInterval, kSet, kMask } form;
    int from = 0;
    // With from at 0 this makes the default interval empty, as to lies below from.
    int to = -1;
    int num_set_entries = 0;
    // Both pointers are borrowed from the caller and not copied here, so the arrays must stay
    // alive until the collection has been built from them.
    const int* set = nullptr;
    const int* mask = nullptr;

    static Selection interval(int from, int to) { return {Form::kInterval, from, to, 0, nullptr, nullptr}; }
    static Selection ofSet(int num_set_entries, const int* set) {
        return {Form::kSet, 0, -1, num_set_entries, set, nullptr};
    }
    static Selection ofMask(const int* mask) { return {Form::kMask, 0, -1, 0, nullptr, mask}; }
};

// The collection of a query or deletion (the caller's set must be strictly increasing); false after logging.
bool buildSelection(const HgLogOptions& log_options, HgIndexCollection& collection, const Selection& selection,
                    int dimension, const char* method) {
    // Each form leads to its own helper, which does the range checks and the logging. A new form
    // needs a case here, otherwise it falls through to the plain false at the end without a
    // message.
    switch (selection.form) {
        case Selection::Form::kInterval:
            return createInterval(log_options, collection, selection.from, selection.to, dimension, method);
        case Selection::Form::kSet:
            return createSet(log_options, collection, selection.num_set_entries, selection.set, dimension, method);
        case Selection::Form::kMask: return createMask(log_options, collection, selection.mask, dimension, method);
    }
    return false;
}

// The kinds of change by columns or rows and their fixed texts.
enum class ChangeFamily { kIntegrality, kCosts, kColBounds, kRowBounds };

// Gives the public method's name for the messages about a bad selection. The three overloads of a
// family share one name, so a message does not tell by itself which form of selection was used.
const char* setName(ChangeFamily family) {
    switch (family) {
        case ChangeFamily::kIntegrality: return "changeColsIntegrality";
        case ChangeFamily::kCosts: return "changeColsCost";
        case ChangeFamily::kColBounds: return "changeColsBounds";
        case ChangeFamily::kRowBounds: return "changeRowsBounds";
    }
    return "";
}

// Gives the label under which the status of the interface call is interpreted, as opposed to
// setName, whose text goes into the selection errors. Both switches need a new case when a family
// is added; otherwise the name in the message is empty.
const char* foldName(ChangeFamily family) {
    switch (family) {
        case ChangeFamily::kIntegrality: return "changeIntegrality";
        case ChangeFamily::kCosts: return "changeCosts";
        case ChangeFamily::kColBounds: return "changeColBounds";
        case ChangeFamily::kRowBounds: return "changeRowBounds";
    }
    return "";
}

}  // namespace

// ---- adding columns and rows ----

HgStatus linh_solver::addCol(double cost, double lower, double upper, int num_new_nz, const int* indices,
                             const double* values) {
    logHeader();
    // One column has a single start, at entry 0; newBlock adds the closing num_new_nz. The
    // addresses of the scalars are only used during the call, so pointing at locals and parameters
    // is enough.
    const int starts = 0;
    return addCols(1, &cost, &lower, &upper, num_new_nz, &starts, indices, values);
}

HgStatus linh_solver::addCols(int num_new_col, const double* costs, const double* lower, const double* upper,
                              int num_new_nz, const int* starts, const int* indices, const double* values) {
    logHeader();
    // This happens before the input is checked, so the derived data are gone even when the call
    // then fails or adds nothing.
    clearDerivedModelProperties();
    HgStatus status = addColsInterface(num_new_col, costs, lower, upper, num_new_nz, starts, indices, values);
    status = interpretCallStatus(options_.log_options, status, HgStatus::kOk, "addCols");
    // An error goes straight back to the caller. Only a call that ended with success or a warning
    // passes through returnFromHg.
    if (status == HgStatus::kError) return status;
    return returnFromHg(status);
}

HgStatus linh_solver::addVars(int num_new_var, const double* lower, const double* upper) {
    logHeader();
    // A count of zero or below is a successful no-op here, while addCols itself answers a negative
    // count with an error.
    if (num_new_var <= 0) return returnFromHg(HgStatus::kOk);
    const std::vector<double> costs(at(num_new_var), 0.0);
    // Variables without matrix entries need no starts, indices or values: with num_new_nz at 0
    // neither the null check nor newBlock touches the three null pointers.
    return addCols(num_new_var, costs.data(), lower, upper, 0, nullptr, nullptr, nullptr);
}

HgStatus linh_solver::addRow(double lower, double upper, int num_new_nz, const int* indices, const double* values) {
    logHeader();
    const int starts = 0;
    return addRows(1, &lower, &upper, num_new_nz, &starts, indices, values);
}

HgStatus linh_solver::addRows(int num_new_row, const double* lower, const double* upper, int num_new_nz,
                              const int* starts, const int* indices, const double* values) {
    logHeader();
    clearDerivedModelProperties();
    // The steps are those of addCols with rows and columns exchanged, except that rows have no
    // costs. Both wrappers leave all checks of counts, pointers and values to their interface
    // method.
    HgStatus status = addRowsInterface(num_new_row, lower, upper, num_new_nz, starts, indices, values);
    status = interpretCallStatus(options_.log_options, status, HgStatus::kOk, "addRows");
    if (status == HgStatus::kError) return status;
    return returnFromHg(status);
}

namespace {

// The block of new vectors: the caller's starts followed by num_new_nz, zeros without entries.
HgSparseMatrix newBlock(MatrixFormat format, int num_vec, int vec_dim, int num_new_nz, const int* starts,
                        const int* indices, const double* values) {
    HgSparseMatrix block;
    block.format_ = format;
    // The vectors run along the format: for new columns num_vec is the column count and vec_dim
    // the row count of the model, for new rows it is the other way round.
    if (format == MatrixFormat::kColwise) {
        block.num_col_ = num_vec;
        block.num_row_ = vec_dim;
    } else {
        block.num_col_ = vec_dim;
        block.num_row_ = num_vec;
    }
    if (num_new_nz > 0) {
        // The caller gives one start for each vector and no end marker, so the total is appended
        // to close the last one. Starts {0, 2} with 5 entries become {0, 2, 5}: the first vector
        // holds entries 0 and 1, the second entries 2 to 4.
        block.start_.assign(starts, starts + num_vec);
        block.start_.push_back(num_new_nz);
        block.index_.assign(indices, indices + num_new_nz);
        block.value_.assign(values, values + num_new_nz);
    } else {
        // Without entries the pointers may be null and are not read. For three vectors this makes
        // the starts {0, 0, 0, 0}, which is a valid block of three empty vectors.
        block.start_.assign(at(num_vec + 1), 0);
    }
    return block;
}

}  // namespace

HgStatus linh_solver::addColsInterface(int num_new_col, const double* costs, const double* lower, const double* upper,
                                       int num_new_nz, const int* starts, const int* indices, const double* values) {
    const HgLogOptions& log_options = options_.log_options;
    HgLp& lp = model_.lp_;
    // The order of these two tests matters: a negative number of entries is an error even when no
    // column is to be added, while zero columns with a valid entry count succeed without any
    // pointer being looked at.
    if (num_new_col < 0 || num_new_nz < 0) return HgStatus::kError;
    if (num_new_col == 0) return HgStatus::kOk;
    if (isColDataNull(log_options, costs, lower, upper)) return HgStatus::kError;
    if (num_new_nz > 0) {
        // The three matrix arrays are required only when there are entries. A non-empty block also
        // needs at least one row in the model, since its indices have nothing to refer to
        // otherwise.
        if (isMatrixDataNull(log_options, starts, indices, values)) return HgStatus::kError;
        if (lp.num_row_ <= 0) return HgStatus::kError;
    }
    HgStatus return_status = HgStatus::kOk;
    HgIndexCollection selection;
    // The new columns are numbered from 0 among themselves, so the interval 0 to num_new_col - 1
    // selects the whole of the local arrays below.
    create(selection, 0, num_new_col - 1, num_new_col);
    // The assessments get these copies by reference and may adjust them, while the caller's arrays
    // are const and stay as they were. What is appended to the model later is the assessed copy.
    std::vector<double> local_cost(costs, costs + num_new_col);
    std::vector<double> local_lower(lower, lower + num_new_col);
    std::vector<double> local_upper(upper, upper + num_new_col);
    bool local_has_infinite_cost = false;
    // Each check folds its result into return_status, so a warning is carried on to the end and
    // only an error stops the call. Up to the end of the matrix check the model itself has not
    // been touched.
    return_status = interpretCallStatus(
        log_options,
        assessCosts(options_, lp.num_col_, selection, local_cost, local_has_infinite_cost, options_.infinite_cost),
        return_status, "assessCosts");
    if (return_status == HgStatus::kError) return return_status;
    return_status = interpretCallStatus(
        log_options,
        assessBounds(options_, "Col", lp.num_col_, selection, local_lower, local_upper, options_.infinite_bound),
        return_status, "assessBounds");
    if (return_status == HgStatus::kError) return return_status;

    // The block is built as columns over the model's present rows, so its row indices are assessed
    // against the current num_row_.
    HgSparseMatrix block =
        newBlock(MatrixFormat::kColwise, num_new_col, lp.num_row_, num_new_nz, starts, indices, values);
    if (num_new_nz > 0) {
        // The new columns' bounds decide which tiny entries count.
        SmallEntryColumns columns{local_lower.data(), local_upper.data(), options_.primal_feasibility_tolerance};
        return_status = interpretCallStatus(
            log_options,
            block.assess(log_options, "LP", options_.small_matrix_value, options_.large_matrix_value, &columns),
            return_status, "assessMatrix");
        if (return_status == HgStatus::kError) return return_status;
    }
    // Everything is checked: the model changes from here on.
    appendColsToLpVectors(lp, num_new_col, local_cost, local_lower, local_upper);
    // The model's own matrix takes the block unscaled. This has to come before the scaling steps
    // below, which alter the same block for the kernel.
    lp.a_matrix_.addCols(block);
    HgScale& scale = lp.scale_;
    // New columns start with a factor of 1. The block is first scaled by the known row factors,
    // then column factors for it are written behind the existing ones, at offset num_col_. With 4
    // old and 2 new columns these are entries 4 and 5. The offset is right only because num_col_
    // still holds the old count.
    if (scale.has_scaling) {
        scale.col.resize(at(lp.num_col_ + num_new_col), 1.0);
        scale.num_col = lp.num_col_ + num_new_col;
        block.applyRowScale(scale);
        block.considerColScaling(options_.allowed_matrix_scale_factor, scale.col.data() + lp.num_col_);
    }
    // The basis step reads the new columns' bounds from the LP and the old column count, so it
    // belongs after the vectors were appended and before num_col_ is raised in the next line.
    if (basis_.useful) appendNonbasicColsToBasisInterface(num_new_col);
    lp.num_col_ += num_new_col;
    // The flag can only be switched on here: an infinite cost among the old columns still counts
    // when the new ones are all finite.
    lp.has_infinite_cost_ = lp.has_infinite_cost_ || local_has_infinite_cost;
    invalidateModelStatusSolutionAndInfo();
    // The kernel receives the LP with its new dimension and the block in the scaled form, if there
    // is scaling, so that it matches the scaled matrix the kernel works on.
    kernel_->addCols(lp, block);
    // A Hessian with a dimension must cover the enlarged column count. A model without one, with
    // dimension 0, is left without one.
    if (model_.hessian_.dim_ != 0) completeHessian(lp.num_col_, model_.hessian_);
    return return_status;
}

HgStatus linh_solver::addRowsInterface(int num_new_row, const double* lower, const double* upper, int num_new_nz,
                                       const int* starts, const int* indices, const double* values) {
    const HgLogOptions& log_options = options_.log_options;
    HgLp& lp = model_.lp_;
    // The same tests in the same order as for columns: negative counts fail, zero rows succeed
    // without reading a pointer, and entries need the matrix arrays and at least one column in the
    // model.
    if (num_new_row < 0 || num_new_nz < 0) return HgStatus::kError;
    if (num_new_row == 0) return HgStatus::kOk;
    if (isRowDataNull(log_options, lower, upper)) return HgStatus::kError;
    if (num_new_nz > 0) {
        if (isMatrixDataNull(log_options, starts, indices, values)) return HgStatus::kError;
        if (lp.num_col_ <= 0) return HgStatus::kError;
    }
    HgStatus return_status = HgStatus::kOk;
    HgIndexCollection selection;
    create(selection, 0, num_new_row - 1, num_new_row);
    // As with columns, the assessment works on copies. Row bounds are the only data of a row
    // besides its entries, so there is no cost check here.
    std::vector<double> local_lower(lower, lower + num_new_row);
    std::vector<double> local_upper(upper, upper + num_new_row);
    return_status = interpretCallStatus(
        log_options,
        assessBounds(options_, "Row", lp.num_row_, selection, local_lower, local_upper, options_.infinite_bound),
        return_status, "assessBounds");
    if (return_status == HgStatus::kError) return return_status;

    // The block is stored by rows, with the model's present columns as the vector dimension. A row
    // added with no entries gets an empty vector.
    HgSparseMatrix block =
        newBlock(MatrixFormat::kRowwise, num_new_row, lp.num_col_, num_new_nz, starts, indices, values);
    if (num_new_nz > 0) {
        // The model's columns' bounds decide which tiny entries count.
        SmallEntryColumns columns{lp.col_lower_.data(), lp.col_upper_.data(), options_.primal_feasibility_tolerance};
        return_status = interpretCallStatus(
            log_options,
            block.assess(log_options, "LP", options_.small_matrix_value, options_.large_matrix_value, &columns),
            return_status, "assessMatrix");
        if (return_status == HgStatus::kError) return return_status;
    }
    appendRowsToLpVectors(lp, num_new_row, local_lower, local_upper);
    // The unscaled rows go into the model's matrix first; the block is scaled afterwards for the
    // kernel alone.
    lp.a_matrix_.addRows(block);
    HgScale& scale = lp.scale_;
    // The roles are swapped against addColsInterface: the known column factors are applied to the
    // block, then factors for the new rows are written from offset num_row_ on, which must still
    // be the old row count.
    if (scale.has_scaling) {
        scale.row.resize(at(lp.num_row_ + num_new_row), 1.0);
        scale.num_row = lp.num_row_ + num_new_row;
        block.applyColScale(scale);
        block.considerRowScaling(options_.allowed_matrix_scale_factor, scale.row.data() + lp.num_row_);
    }
    // This must run before num_row_ is raised, because the method takes the old count from the LP
    // to find where the new rows begin.
    if (basis_.useful) appendBasicRowsToBasisInterface(num_new_row);
    lp.num_row_ += num_new_row;
    invalidateModelStatusSolutionAndInfo();
    kernel_->addRows(lp, block);
    return return_status;
}

void linh_solver::appendNonbasicColsToBasisInterface(int num_new_col) {
    // Both callers test the basis already; the repeated test keeps the method harmless on its own,
    // since without a useful basis the status vectors need not have the size the code below
    // assumes.
    if (num_new_col == 0 || !basis_.useful) return;
    const HgLp& lp = model_.lp_;
    const int num_col = lp.num_col_;
    const int num_row = lp.num_row_;
    const int new_num_col = num_col + num_new_col;
    // In the kernel's arrays the columns come first and the rows' variables follow, so new columns
    // must be fitted in between. With 3 columns, 2 rows and 2 new columns, the rows move from
    // positions 3 and 4 to 5 and 6, and positions 3 and 4 become free for the columns.
    const int new_num_tot = new_num_col + num_row;
    const bool kernel_has_basis = kernel_->status_.has_basis;
    SimplexBasis& simplex_basis = kernel_->basis_;
    basis_.col_status.resize(at(new_num_col));
    if (kernel_has_basis) {
        simplex_basis.nonbasicFlag_.resize(at(new_num_tot), 0);
        simplex_basis.nonbasicMove_.resize(at(new_num_tot), 0);
        // The row variables move up by num_new_col; from the last row down so nothing is overwritten first.
        for (int row = num_row - 1; row >= 0; row--) {
            // A basic variable numbered num_col or higher is a row's, so its number moves with it:
            // with 3 old and 2 new columns, 4 becomes 6, while a column such as 1 keeps its
            // number.
            int& basic = simplex_basis.basicIndex_[at(row)];
            if (basic >= num_col) basic += num_new_col;
            // With one new column and rows at positions 3 and 4, row 1 goes from 4 to 5 first and
            // row 0 then from 3 to 4. Starting with row 0 would overwrite row 1's flag before it
            // was read.
            simplex_basis.nonbasicFlag_[at(new_num_col + row)] = simplex_basis.nonbasicFlag_[at(num_col + row)];
            simplex_basis.nonbasicMove_[at(new_num_col + row)] = simplex_basis.nonbasicMove_[at(num_col + row)];
        }
    }
    // New columns enter nonbasic, so the number of basic variables stays equal to the number of
    // rows and a square basis stays square.
    for (int col = num_col; col < new_num_col; col++) {
        HgBasisStatus status = HgBasisStatus::kNonbasic;
        int8_t move = 0;
        // kNonbasic as the previous status leaves the side open, so the bounds alone choose it.
        // The bounds must already be in the LP vectors at these indices.
        nonbasicStatusAndMove(lp.col_lower_[at(col)], lp.col_upper_[at(col)], HgBasisStatus::kNonbasic, status, move);
        basis_.col_status[at(col)] = status;
        if (kernel_has_basis) {
            // These positions still hold the old rows' values after the shift above, so flag and
            // move must both be written here and cannot be left to the resize.
            simplex_basis.nonbasicFlag_[at(col)] = 1;
            simplex_basis.nonbasicMove_[at(col)] = move;
        }
    }
}

void linh_solver::appendBasicRowsToBasisInterface(int num_new_row) {
    if (num_new_row == 0 || !basis_.useful) return;
    const int num_col = model_.lp_.num_col_;
    const int num_row = model_.lp_.num_row_;
    const int new_num_row = num_row + num_new_row;
    // Each new row brings one basic variable, its own, so basic variables and rows grow together:
    // 2 rows with 2 basic variables become 3 with 3 after one new row.
    basis_.row_status.resize(at(new_num_row), HgBasisStatus::kBasic);
    // The kernel's arrays are extended only when it holds a basis. Otherwise the statuses set
    // above are the whole of the basis to keep up.
    if (!kernel_->status_.has_basis) return;
    SimplexBasis& simplex_basis = kernel_->basis_;
    // Row variables stand at the end of these arrays, so new rows are simply appended. Unlike new
    // columns, they shift no existing position and no entry of basicIndex_.
    simplex_basis.nonbasicFlag_.resize(at(num_col + new_num_row));
    simplex_basis.nonbasicMove_.resize(at(num_col + new_num_row));
    simplex_basis.basicIndex_.resize(at(new_num_row));
    for (int row = num_row; row < new_num_row; row++) {
        // A basic variable has flag 0 and move 0. The entry in basicIndex_ must agree with the
        // flag: with 5 columns, new row 2 is variable 7 and fills basis place 2.
        simplex_basis.nonbasicFlag_[at(num_col + row)] = 0;
        simplex_basis.nonbasicMove_[at(num_col + row)] = 0;
        simplex_basis.basicIndex_[at(row)] = num_col + row;
    }
}

// ---- changing the objective, types, costs, bounds and coefficients ----

HgStatus linh_solver::changeObjectiveSense(ObjSense sense) {
    HgLp& lp = model_.lp_;
    // Setting the sense it already has changes nothing, so a solution and the derived data survive
    // such a call.
    if ((sense == ObjSense::kMinimize) != (lp.sense_ == ObjSense::kMinimize)) {
        lp.sense_ = sense;
        clearDerivedModelProperties();
        invalidateModelStatusSolutionAndInfo();
    }
    return returnFromHg(HgStatus::kOk);
}

HgStatus linh_solver::changeObjectiveOffset(double offset) {
    HgLp& lp = model_.lp_;
    // A constant in the objective does not change which point is best, so nothing is invalidated.
    // The stored objective value and the presolved model's offset are moved by the difference
    // instead: from 10 to 13 both rise by 3. The difference must be taken before offset_ is
    // overwritten.
    const double delta = offset - lp.offset_;
    info_.objective_function_value += delta;
    presolved_model_.lp_.offset_ += delta;
    lp.offset_ = offset;
    return returnFromHg(HgStatus::kOk);
}

namespace {

// What a family drops before its change.
template <typename Solver>
void dropBeforeChange(Solver& solver, ChangeFamily family) {
    // The change of types drops less than the others: it clears the presolve data, while cost and
    // bound changes clear the derived model properties as a whole.
    if (family == ChangeFamily::kIntegrality) {
        solver.clearPresolve();
    } else {
        solver.clearDerivedModelProperties();
    }
}

}  // namespace

// A single column is treated as a set of one entry, so its range check and message come from the
// set overload.
HgStatus linh_solver::changeColIntegrality(int col, HgVarType type) { return changeColsIntegrality(1, &col, &type); }

HgStatus linh_solver::changeColsIntegrality(int from_col, int to_col, const HgVarType* types) {
    // The presolve data go before the selection is checked, so an interval out of range also costs
    // them.
    clearPresolve();
    HgIndexCollection selection;
    if (!createInterval(options_.log_options, selection, from_col, to_col, model_.lp_.num_col_,
                        setName(ChangeFamily::kIntegrality)))
        return HgStatus::kError;
    // The types are used in the order of the interval, so no sorting is needed here; a null array
    // is caught inside the interface method.
    const HgStatus status = interpretCallStatus(options_.log_options, changeIntegralityInterface(selection, types),
                                                HgStatus::kOk, foldName(ChangeFamily::kIntegrality));
    if (status == HgStatus::kError) return status;
    return returnFromHg(status);
}

HgStatus linh_solver::changeColsIntegrality(int num_set_entries, const int* set, const HgVarType* types) {
    // An empty set returns at once, before the presolve data are dropped and before the pointers
    // are looked at, so null arrays are fine with a count of 0.
    if (num_set_entries == 0) return HgStatus::kOk;
    clearPresolve();
    const char* method = setName(ChangeFamily::kIntegrality);
    // This has to come before the copy of the set below, which would read through the null
    // pointer.
    if (num_set_entries > 0 && set == nullptr) {
        hgLogUser(options_.log_options, HgLogType::kError, "Set supplied to linh_solver::%s is NULL\n", method);
        return HgStatus::kError;
    }
    // A negative count is clamped to 0 so that the vectors can be formed at all. The original
    // count is kept, and reported as an illegal size further down.
    const int count = std::max(num_set_entries, 0);
    std::vector<int> sorted_set(set, set + count);
    std::vector<HgVarType> sorted_types(at(count));
    // A null types array is reported by the interface; nothing is read from it before.
    if (types != nullptr) sortSetData(count, sorted_set, types, sorted_types.data());
    if (types == nullptr) std::sort(sorted_set.begin(), sorted_set.end());
    HgIndexCollection selection;
    if (num_set_entries < 0) {
        // Code 1 reports the illegal size. It does not look at the set's entries, so the empty
        // sorted_set is enough here.
        reportSetFailure(options_.log_options, 1, method, num_set_entries, sorted_set, model_.lp_.num_col_, true);
        return HgStatus::kError;
    }
    if (!createSortedSet(options_.log_options, selection, sorted_set, model_.lp_.num_col_, method))
        return HgStatus::kError;
    // A null types array is passed on as null rather than as the unfilled sorted_types; otherwise
    // the interface would not notice it and would apply values the caller did not give.
    const HgStatus status = interpretCallStatus(
        options_.log_options, changeIntegralityInterface(selection, types == nullptr ? nullptr : sorted_types.data()),
        HgStatus::kOk, foldName(ChangeFamily::kIntegrality));
    if (status == HgStatus::kError) return status;
    return returnFromHg(status);
}

HgStatus linh_solver::changeColsIntegrality(const int* mask, const HgVarType* types) {
    clearPresolve();
    HgIndexCollection selection;
    // For a mask the caller's types are handed over as they are. The collection built from the
    // mask then decides which of them the LP change uses.
    if (!createMask(options_.log_options, selection, mask, model_.lp_.num_col_, setName(ChangeFamily::kIntegrality)))
        return HgStatus::kError;
    const HgStatus status = interpretCallStatus(options_.log_options, changeIntegralityInterface(selection, types),
                                                HgStatus::kOk, foldName(ChangeFamily::kIntegrality));
    if (status == HgStatus::kError) return status;
    return returnFromHg(status);
}

HgStatus linh_solver::changeIntegralityInterface(HgIndexCollection& index_collection, const HgVarType* types) {
    const int num_entries = dataSize(index_collection);
    // An empty selection succeeds before the data pointer is tested, so no types are needed when
    // no column is selected.
    if (num_entries < 1) return HgStatus::kOk;
    // A true result counts as failure, whatever the function's name suggests: it means that the
    // array is null.
    if (hgVarTypeUserDataNotNull(options_.log_options, types, "column integrality")) return HgStatus::kError;
    const std::vector<HgVarType> local_types(types, types + num_entries);
    const HgStatus status = changeLpIntegrality(model_.lp_, index_collection, local_types);
    // Only the model status is dropped here. Unlike the cost and bound changes, this one sends no
    // update to the kernel, because bounds, costs and matrix stay the same.
    invalidateModelStatus();
    return status;
}

// The cost and bound families share their frames: the data arrays are checked first, the derived model data
// dropped, the selection built, and the interface called with the data in selection order.
namespace {

// Costs use only data0 and leave data1 null; bounds use data0 for the lower and data1 for the
// upper ones. The pointers are borrowed from the caller for the time of the call.
struct ChangeData {
    const double* data0;
    const double* data1;
};

}  // namespace

// The three single-index forms pass the addresses of their parameters as a set of one entry. Such
// a set is trivially sorted, and an index out of range is reported as its entry 0.
HgStatus linh_solver::changeColCost(int col, double cost) { return changeColsCost(1, &col, &cost); }

HgStatus linh_solver::changeColBounds(int col, double lower, double upper) {
    return changeColsBounds(1, &col, &lower, &upper);
}

HgStatus linh_solver::changeRowBounds(int row, double lower, double upper) {
    return changeRowsBounds(1, &row, &lower, &upper);
}

namespace {

// The frame of the cost and bound families for all three selection forms: the data arrays are checked, the
// family's derived data dropped, the selection built (a set sorted, its data permuted alike) and `change` run on
// the selection and the data in selection order.
template <typename Solver, typename Change>
HgStatus changeSelection(Solver& solver, const HgLogOptions& log_options, ChangeFamily family,
                         const Selection& selection, int dimension, const ChangeData& data,
                         const std::vector<const char*>& null_words, Change change) {
    const bool is_set = selection.form == Selection::Form::kSet;
    // An empty set is a no-op that comes before the null checks and leaves the derived data alone.
    // An empty interval or mask gets no such shortcut and goes through the steps below.
    if (is_set && selection.num_set_entries == 0) return HgStatus::kOk;
    // The number of texts also tells how many data arrays the family has: one for costs, two for
    // bounds. The texts and the callback must therefore be chosen to match.
    const bool two_arrays = null_words.size() > 1;
    // True from this check means that the array is null, and ends the call. The derived data are
    // dropped only after it, so a null array leaves them in place, while a bad selection further
    // down does not.
    if (doubleUserDataNotNull(log_options, data.data0, null_words[0])) return HgStatus::kError;
    if (two_arrays && doubleUserDataNotNull(log_options, data.data1, null_words[1])) return HgStatus::kError;
    dropBeforeChange(solver, family);
    const char* method = setName(family);
    HgIndexCollection collection;
    const double* data0 = data.data0;
    const double* data1 = data.data1;
    std::vector<double> sorted0;
    std::vector<double> sorted1;
    if (is_set) {
        const int num_set_entries = selection.num_set_entries;
        if (num_set_entries < 0) {
            // The size must be tested before the set is copied, since a negative count would form
            // an invalid pointer range. Code 1 does not read the set, which is why an empty one
            // can be passed.
            reportSetFailure(log_options, 1, method, num_set_entries, {}, dimension, true);
            return HgStatus::kError;
        }
        if (selection.set == nullptr) {
            hgLogUser(log_options, HgLogType::kError, "Set supplied to linh_solver::%s is NULL\n", method);
            return HgStatus::kError;
        }
        // The set is copied because sorting works in place and the caller's array is const.
        std::vector<int> sorted_set(selection.set, selection.set + num_set_entries);
        sorted0.resize(at(num_set_entries));
        if (two_arrays) sorted1.resize(at(num_set_entries));
        // The data are read from the caller's arrays and written in the sorted order to the local
        // ones. Set {7, 3} with costs {1.5, 2} turns into {3, 7} with {2, 1.5}. Unused places are
        // filled with null pointers.
        sortSetData(num_set_entries, sorted_set, data.data0, two_arrays ? data.data1 : nullptr, nullptr, sorted0.data(),
                    two_arrays ? sorted1.data() : nullptr, nullptr);
        if (!createSortedSet(log_options, collection, sorted_set, dimension, method)) return HgStatus::kError;
        // From here the pointers refer to the local vectors, which live until the end of the
        // function and so outlast the call of the change. For a single array, data1 is not used.
        data0 = sorted0.data();
        data1 = sorted1.data();
    } else if (!buildSelection(log_options, collection, selection, dimension, method)) {
        return HgStatus::kError;
    }
    HgStatus change_status = HgStatus::kOk;
    // The callback's signature picks the branch at compile time. This needs if constexpr: a plain
    // if would also compile the call with the wrong number of arguments, which is ill-formed. The
    // callbacks are member function pointers, which std::invoke calls on the solver.
    if constexpr (std::is_invocable_v<Change, Solver&, HgIndexCollection&, const double*>) {
        change_status = std::invoke(change, solver, collection, data0);
    } else {
        change_status = std::invoke(change, solver, collection, data0, data1);
    }
    const HgStatus status = interpretCallStatus(log_options, change_status, HgStatus::kOk, foldName(family));
    // Errors return directly, as in the other public methods, and only other results go through
    // returnFromHg.
    if (status == HgStatus::kError) return status;
    return solver.returnFromHg(status);
}

// The lengths of these lists matter as well as their words: changeSelection takes a second entry
// as the sign that there is a second data array.
const std::vector<const char*> kCostWords = {"column costs"};
const std::vector<const char*> kColBoundWords = {"column lower bounds", "column upper bounds"};
const std::vector<const char*> kRowBoundWords = {"row lower bounds", "row upper bounds"};

}  // namespace

// The cost and bound overloads differ only in how they wrap the selection. The dimension is read
// from the LP at the call, so the index range checked is the one of the current model.
HgStatus linh_solver::changeColsCost(int from_col, int to_col, const double* costs) {
    return changeSelection(*this, options_.log_options, ChangeFamily::kCosts, Selection::interval(from_col, to_col),
                           model_.lp_.num_col_, {costs, nullptr}, kCostWords, &linh_solver::changeCostsInterface);
}

HgStatus linh_solver::changeColsCost(int num_set_entries, const int* set, const double* costs) {
    return changeSelection(*this, options_.log_options, ChangeFamily::kCosts, Selection::ofSet(num_set_entries, set),
                           model_.lp_.num_col_, {costs, nullptr}, kCostWords, &linh_solver::changeCostsInterface);
}

HgStatus linh_solver::changeColsCost(const int* mask, const double* costs) {
    return changeSelection(*this, options_.log_options, ChangeFamily::kCosts, Selection::ofMask(mask),
                           model_.lp_.num_col_, {costs, nullptr}, kCostWords, &linh_solver::changeCostsInterface);
}

HgStatus linh_solver::changeColsBounds(int from_col, int to_col, const double* lower, const double* upper) {
    return changeSelection(*this, options_.log_options, ChangeFamily::kColBounds, Selection::interval(from_col, to_col),
                           model_.lp_.num_col_, {lower, upper}, kColBoundWords, &linh_solver::changeColBoundsInterface);
}

HgStatus linh_solver::changeColsBounds(int num_set_entries, const int* set, const double* lower, const double* upper) {
    return changeSelection(*this, options_.log_options, ChangeFamily::kColBounds,
                           Selection::ofSet(num_set_entries, set), model_.lp_.num_col_, {lower, upper}, kColBoundWords,
                           &linh_solver::changeColBoundsInterface);
}

HgStatus linh_solver::changeColsBounds(const int* mask, const double* lower, const double* upper) {
    return changeSelection(*this, options_.log_options, ChangeFamily::kColBounds, Selection::ofMask(mask),
                           model_.lp_.num_col_, {lower, upper}, kColBoundWords, &linh_solver::changeColBoundsInterface);
}

// Row changes are checked against num_row_ and use the row texts and callback; everything else
// follows the column overloads.
HgStatus linh_solver::changeRowsBounds(int from_row, int to_row, const double* lower, const double* upper) {
    return changeSelection(*this, options_.log_options, ChangeFamily::kRowBounds, Selection::interval(from_row, to_row),
                           model_.lp_.num_row_, {lower, upper}, kRowBoundWords, &linh_solver::changeRowBoundsInterface);
}

HgStatus linh_solver::changeRowsBounds(int num_set_entries, const int* set, const double* lower, const double* upper) {
    return changeSelection(*this, options_.log_options, ChangeFamily::kRowBounds,
                           Selection::ofSet(num_set_entries, set), model_.lp_.num_row_, {lower, upper}, kRowBoundWords,
                           &linh_solver::changeRowBoundsInterface);
}

HgStatus linh_solver::changeRowsBounds(const int* mask, const double* lower, const double* upper) {
    return changeSelection(*this, options_.log_options, ChangeFamily::kRowBounds, Selection::ofMask(mask),
                           model_.lp_.num_row_, {lower, upper}, kRowBoundWords, &linh_solver::changeRowBoundsInterface);
}

HgStatus linh_solver::changeCostsInterface(HgIndexCollection& index_collection, const double* costs) {
    const int num_entries = dataSize(index_collection);
    // A selection without entries ends here as a success, with the solution, status and kernel
    // untouched.
    if (num_entries < 1) return HgStatus::kOk;
    const HgLogOptions& log_options = options_.log_options;
    if (doubleUserDataNotNull(log_options, costs, "column costs")) return HgStatus::kError;
    HgLp& lp = model_.lp_;
    // The LP's cost change may clear the flag; the model's flag is never cleared by a change.
    const bool had_infinite_cost = lp.has_infinite_cost_;
    // The assessment may adjust the costs, so it gets a copy, and an error leaves the LP unchanged
    // because changeLpCosts comes after it.
    std::vector<double> local_cost(costs, costs + num_entries);
    bool local_has_infinite_cost = false;
    const HgStatus status = interpretCallStatus(
        log_options,
        assessCosts(options_, 0, index_collection, local_cost, local_has_infinite_cost, options_.infinite_cost),
        HgStatus::kOk, "assessCosts");
    if (status == HgStatus::kError) return status;
    changeLpCosts(lp, index_collection, local_cost, options_.infinite_cost);
    // The flag is the union of old and new: it stays set even if the change has just replaced the
    // last infinite cost. It must be written after changeLpCosts, which may have cleared it.
    lp.has_infinite_cost_ = had_infinite_cost || local_has_infinite_cost;
    invalidateModelStatusSolutionAndInfo();
    // The kernel is only told what kind of change took place; the costs themselves are already in
    // the LP.
    kernel_->updateStatus(kLpActionNewCosts);
    return HgStatus::kOk;
}

HgStatus linh_solver::changeColBoundsInterface(HgIndexCollection& index_collection, const double* lower,
                                               const double* upper) {
    return changeBoundsInterface(index_collection, lower, upper, true);
}

HgStatus linh_solver::changeRowBoundsInterface(HgIndexCollection& index_collection, const double* lower,
                                               const double* upper) {
    return changeBoundsInterface(index_collection, lower, upper, false);
}

HgStatus linh_solver::changeBoundsInterface(HgIndexCollection& index_collection, const double* lower,
                                            const double* upper, bool columns) {
    const int num_entries = dataSize(index_collection);
    // With no entries selected the bounds are not looked at, so null arrays are no error in that
    // case.
    if (num_entries < 1) return HgStatus::kOk;
    const HgLogOptions& log_options = options_.log_options;
    if (doubleUserDataNotNull(log_options, lower, columns ? "column lower bounds" : "row lower bounds"))
        return HgStatus::kError;
    if (doubleUserDataNotNull(log_options, upper, columns ? "column upper bounds" : "row upper bounds"))
        return HgStatus::kError;
    std::vector<double> local_lower(lower, lower + num_entries);
    std::vector<double> local_upper(upper, upper + num_entries);
    // The local copies are filled again in set order, reading from lower and upper and writing to
    // separate vectors, so no value is overwritten before it is read. For a set that arrives
    // sorted this changes nothing.
    if (index_collection.is_set_) {
        sortSetData(index_collection.set_num_entries_, index_collection.set_, lower, upper, nullptr, local_lower.data(),
                    local_upper.data(), nullptr);
    }
    // Bounds are assessed before the LP is changed, so an error leaves the old bounds, the basis
    // and the solution in place.
    const HgStatus status = interpretCallStatus(log_options,
                                                assessBounds(options_, columns ? "col" : "row", 0, index_collection,
                                                             local_lower, local_upper, options_.infinite_bound),
                                                HgStatus::kOk, "assessBounds");
    if (status == HgStatus::kError) return status;
    HgLp& lp = model_.lp_;
    if (columns) {
        changeLpColBounds(lp, index_collection, local_lower, local_upper);
    } else {
        changeLpRowBounds(lp, index_collection, local_lower, local_upper);
    }
    // This reads the bounds back from the LP and so must follow the change above. A nonbasic
    // variable may have lost the bound it rested on, and its side has to be chosen anew.
    setNonbasicStatusInterface(index_collection, columns);
    // Without a useful basis a known feasible point is worth keeping if it still fits the new
    // bounds, so the invalidation that leaves out the solution is used. The test reads the stored
    // solution status and therefore has to run before either invalidation.
    if (!basis_.useful && feasibleWrtBounds(index_collection, columns)) {
        invalidateModelStatusAndInfo();
    } else {
        invalidateModelStatusSolutionAndInfo();
    }
    kernel_->updateStatus(kLpActionNewBounds);
    return HgStatus::kOk;
}

void linh_solver::setNonbasicStatusInterface(const HgIndexCollection& index_collection, bool columns) {
    // The statuses are adjusted only for a valid basis, where each column and row has an entry
    // that can be indexed below.
    if (!basis_.valid) return;
    const HgLp& lp = model_.lp_;
    const bool kernel_has_basis = kernel_->status_.has_basis;
    SimplexBasis& simplex_basis = kernel_->basis_;
    std::vector<HgBasisStatus>& statuses = columns ? basis_.col_status : basis_.row_status;
    const std::vector<double>& lowers = columns ? lp.col_lower_ : lp.row_lower_;
    const std::vector<double>& uppers = columns ? lp.col_upper_ : lp.row_upper_;
    forSelection(index_collection, [&](std::size_t, int ix) {
        HgBasisStatus& status = statuses[at(ix)];
        // A basic variable is not tied to either of its bounds, so new bounds leave its status
        // alone.
        if (status == HgBasisStatus::kBasic) return;
        int8_t move = 0;
        // The old status goes in as the preference and the new one comes out in the same place. At
        // kUpper with bounds changed to [2, inf) it becomes kLower; with [2, 9] it stays kUpper.
        nonbasicStatusAndMove(lowers[at(ix)], uppers[at(ix)], status, status, move);
        if (!kernel_has_basis) return;
        // A row's logical carries the negated row bounds: its move is the opposite of a column's.
        const int variable = columns ? ix : lp.num_col_ + ix;
        // The row variables follow the columns, so with 5 columns row 2 is variable 7. For a row
        // with bounds [2, inf) the helper gives kLower and move 1, and the kernel stores -1; a
        // move of 0 stays 0.
        simplex_basis.nonbasicFlag_[at(variable)] = 1;
        simplex_basis.nonbasicMove_[at(variable)] = columns ? move : static_cast<int8_t>(-move);
    });
}

bool linh_solver::feasibleWrtBounds(const HgIndexCollection& index_collection, bool columns) const {
    // Only the selected entries are compared below. That is enough just because the point was
    // feasible before and the other bounds have not changed.
    if (info_.primal_solution_status != kSolutionStatusFeasible) return false;
    const HgLp& lp = model_.lp_;
    const double tolerance = options_.primal_feasibility_tolerance;
    const std::vector<double>& values = columns ? solution_.col_value : solution_.row_value;
    const std::vector<double>& lowers = columns ? lp.col_lower_ : lp.row_lower_;
    const std::vector<double>& uppers = columns ? lp.col_upper_ : lp.row_upper_;
    const int dimension = columns ? lp.num_col_ : lp.num_row_;
    // A solution shorter than the model has no value for some indices, so it counts as not
    // feasible instead of being read past its end.
    if (static_cast<int>(values.size()) < dimension) return false;
    int num_out_of_bounds = 0;
    forSelection(index_collection, [&](std::size_t, int ix) {
        const double value = values[at(ix)];
        // The tolerance widens the interval on both sides: with a lower bound of 2 and a tolerance
        // of 0.001, the value 1.9995 still passes and 1.99 does not. An infinite bound excludes no
        // finite value.
        if (value < lowers[at(ix)] - tolerance || value > uppers[at(ix)] + tolerance) num_out_of_bounds++;
    });
    return num_out_of_bounds == 0;
}

HgStatus linh_solver::changeCoeff(int row, int col, double value) {
    const HgLogOptions& log_options = options_.log_options;
    const HgLp& lp = model_.lp_;
    // Row and column are checked here because the interface method below uses them as indices
    // without a test. An error leaves the matrix and the solution untouched.
    if (row < 0 || row >= lp.num_row_) {
        hgLogUser(log_options, HgLogType::kError,
                  "Row %d supplied to linh_solver::changeCoeff is not in the range [0, %d]\n", row, lp.num_row_);
        return HgStatus::kError;
    }
    if (col < 0 || col >= lp.num_col_) {
        hgLogUser(log_options, HgLogType::kError,
                  "Col %d supplied to linh_solver::changeCoeff is not in the range [0, %d]\n", col, lp.num_col_);
        return HgStatus::kError;
    }
    const auto j = static_cast<std::size_t>(col);
    // This only warns and does not end the call: the interface still runs and decides itself
    // whether the entry is dropped. The column's bounds take part in the test along with the
    // value, so the column index must be known to be valid first.
    if (zb::math::entry_is_dropped(value, lp.col_lower_[j], lp.col_upper_[j], options_.small_matrix_value,
                                   options_.primal_feasibility_tolerance)) {
        hgLogUser(log_options, HgLogType::kWarning,
                  "|Value| of %g supplied to linh_solver::changeCoeff is in (0, %g]: zeroes any existing "
                  "coefficient, otherwise ignored\n",
                  std::fabs(value), options_.small_matrix_value);
    }
    changeCoefficientInterface(row, col, value);
    return returnFromHg(HgStatus::kOk);
}

void linh_solver::changeCoefficientInterface(int row, int col, double value) {
    HgLp& lp = model_.lp_;
    // The coefficient change works on the column-wise matrix, so a row-wise one is converted
    // first.
    lp.a_matrix_.ensureColwise();
    const auto j = static_cast<std::size_t>(col);
    // A value too small to count is passed on together with the drop flag, so that an entry
    // already stored at this place can be removed instead of being replaced by a tiny number.
    const bool drop = !zb::math::entry_counts(value, lp.col_lower_[j], lp.col_upper_[j], options_.small_matrix_value,
                                              options_.primal_feasibility_tolerance);
    changeLpMatrixCoefficient(lp, row, col, value, drop);
    invalidateModelStatusSolutionAndInfo();
    // The size test comes first because there may be no basis and so no statuses. A nonbasic
    // column is not part of the basis matrix, so changing it leaves the basis as it was.
    if (at(col) < basis_.col_status.size() && basis_.col_status[at(col)] == HgBasisStatus::kBasic) {
        // The basis matrix itself has changed.
        basis_.was_alien = true;
        basis_.alien = true;
    }
    // The kernel is told last, when the LP already holds the new coefficient.
    kernel_->updateStatus(kLpActionNewMatrix);
}

// ---- queries ----

HgStatus linh_solver::getObjectiveSense(ObjSense& sense) const {
    sense = model_.lp_.sense_;
    return HgStatus::kOk;
}

HgStatus linh_solver::getObjectiveOffset(double& offset) const {
    offset = model_.lp_.offset_;
    return HgStatus::kOk;
}

// The flag is handed on to the LP, which does the counting; nothing is cached here.
int linh_solver::non_zero_cost_count(bool only_discrete) const { return model_.lp_.non_zero_cost_count(only_discrete); }

namespace {

// The frame of the column and row queries: an empty interval or set gives zero counts and nothing else.
template <typename Query>
HgStatus querySelection(const HgLogOptions& log_options, const Selection& selection, int dimension, const char* method,
                        int& num_vec, int& num_nz, Query query) {
    // These cases are settled before the range checks: the interval from 5 to 4 succeeds with zero
    // counts even if the model has only 3 columns. A null set with a count of 0 is accepted in the
    // same way.
    const bool empty = (selection.form == Selection::Form::kInterval && selection.to < selection.from) ||
                       (selection.form == Selection::Form::kSet && selection.num_set_entries == 0);
    if (empty) {
        num_vec = 0;
        num_nz = 0;
        return HgStatus::kOk;
    }
    HgIndexCollection collection;
    // On a bad selection the call returns before the query runs, so the counts and the output
    // arrays keep what the caller had in them.
    if (!buildSelection(log_options, collection, selection, dimension, method)) return HgStatus::kError;
    query(collection);
    return HgStatus::kOk;
}

}  // namespace

HgStatus linh_solver::getCols(int from_col, int to_col, int& num_col, double* costs, double* lower, double* upper,
                              int& num_nz, int* starts, int* indices, double* values) const {
    // The lambda captures the output references and pointers, which is fine because querySelection
    // runs it before it returns. The three overloads differ only in the selection they build.
    return querySelection(options_.log_options, Selection::interval(from_col, to_col), model_.lp_.num_col_, "getCols",
                          num_col, num_nz, [&](const HgIndexCollection& collection) {
                              getColsInterface(collection, num_col, costs, lower, upper, num_nz, starts, indices,
                                               values);
                          });
}

HgStatus linh_solver::getCols(int num_set_entries, const int* set, int& num_col, double* costs, double* lower,
                              double* upper, int& num_nz, int* starts, int* indices, double* values) const {
    return querySelection(options_.log_options, Selection::ofSet(num_set_entries, set), model_.lp_.num_col_, "getCols",
                          num_col, num_nz, [&](const HgIndexCollection& collection) {
                              getColsInterface(collection, num_col, costs, lower, upper, num_nz, starts, indices,
                                               values);
                          });
}

HgStatus linh_solver::getCols(const int* mask, int& num_col, double* costs, double* lower, double* upper, int& num_nz,
                              int* starts, int* indices, double* values) const {
    return querySelection(options_.log_options, Selection::ofMask(mask), model_.lp_.num_col_, "getCols", num_col,
                          num_nz, [&](const HgIndexCollection& collection) {
                              getColsInterface(collection, num_col, costs, lower, upper, num_nz, starts, indices,
                                               values);
                          });
}

HgStatus linh_solver::getRows(int from_row, int to_row, int& num_row, double* lower, double* upper, int& num_nz,
                              int* starts, int* indices, double* values) const {
    // As with getCols, but checked against the row count and without a cost array.
    return querySelection(options_.log_options, Selection::interval(from_row, to_row), model_.lp_.num_row_, "getRows",
                          num_row, num_nz, [&](const HgIndexCollection& collection) {
                              getRowsInterface(collection, num_row, lower, upper, num_nz, starts, indices, values);
                          });
}

HgStatus linh_solver::getRows(int num_set_entries, const int* set, int& num_row, double* lower, double* upper,
                              int& num_nz, int* starts, int* indices, double* values) const {
    return querySelection(options_.log_options, Selection::ofSet(num_set_entries, set), model_.lp_.num_row_, "getRows",
                          num_row, num_nz, [&](const HgIndexCollection& collection) {
                              getRowsInterface(collection, num_row, lower, upper, num_nz, starts, indices, values);
                          });
}

HgStatus linh_solver::getRows(const int* mask, int& num_row, double* lower, double* upper, int& num_nz, int* starts,
                              int* indices, double* values) const {
    return querySelection(options_.log_options, Selection::ofMask(mask), model_.lp_.num_row_, "getRows", num_row,
                          num_nz, [&](const HgIndexCollection& collection) {
                              getRowsInterface(collection, num_row, lower, upper, num_nz, starts, indices, values);
                          });
}

void linh_solver::getColsInterface(const HgIndexCollection& index_collection, int& num_col, double* costs,
                                   double* lower, double* upper, int& num_nz, int* starts, int* indices,
                                   double* values) const {
    const HgLp& lp = model_.lp_;
    // Columns can be copied directly from a column-wise matrix. From a row-wise one their entries
    // have to be gathered across the rows, which is the transposed variant. The query is const, so
    // the matrix is read in the form it has and not converted.
    if (lp.a_matrix_.isColwise()) {
        getSubVectors(index_collection, lp.num_col_, lp.col_cost_.data(), lp.col_lower_.data(), lp.col_upper_.data(),
                      lp.a_matrix_, num_col, costs, lower, upper, num_nz, starts, indices, values);
    } else {
        getSubVectorsTranspose(index_collection, lp.num_col_, lp.col_cost_.data(), lp.col_lower_.data(),
                               lp.col_upper_.data(), lp.a_matrix_, num_col, costs, lower, upper, num_nz, starts,
                               indices, values);
    }
}

void linh_solver::getRowsInterface(const HgIndexCollection& index_collection, int& num_row, double* lower,
                                   double* upper, int& num_nz, int* starts, int* indices, double* values) const {
    const HgLp& lp = model_.lp_;
    // The choice is the reverse of getColsInterface: here the column-wise matrix needs the
    // transposed variant. Rows have no costs, so source and target of the cost are null.
    if (lp.a_matrix_.isColwise()) {
        getSubVectorsTranspose(index_collection, lp.num_row_, nullptr, lp.row_lower_.data(), lp.row_upper_.data(),
                               lp.a_matrix_, num_row, nullptr, lower, upper, num_nz, starts, indices, values);
    } else {
        getSubVectors(index_collection, lp.num_row_, nullptr, lp.row_lower_.data(), lp.row_upper_.data(), lp.a_matrix_,
                      num_row, nullptr, lower, upper, num_nz, starts, indices, values);
    }
}

HgStatus linh_solver::getCoeff(int row, int col, double& value) const {
    const HgLogOptions& log_options = options_.log_options;
    const HgLp& lp = model_.lp_;
    // An index out of range ends the call before value is written, so the caller's variable keeps
    // its old content on an error.
    if (row < 0 || row >= lp.num_row_) {
        hgLogUser(log_options, HgLogType::kError,
                  "Row %d supplied to linh_solver::getCoeff is not in the range [0, %d]\n", row, lp.num_row_);
        return HgStatus::kError;
    }
    if (col < 0 || col >= lp.num_col_) {
        hgLogUser(log_options, HgLogType::kError,
                  "Col %d supplied to linh_solver::getCoeff is not in the range [0, %d]\n", col, lp.num_col_);
        return HgStatus::kError;
    }
    getCoefficientInterface(row, col, value);
    return HgStatus::kOk;
}

void linh_solver::getCoefficientInterface(int row, int col, double& value) const {
    const HgSparseMatrix& matrix = model_.lp_.a_matrix_;
    // An entry that is not stored is a zero of the matrix, so this stays the answer when the
    // search below finds nothing.
    value = 0;
    // The search runs along one stored vector. For row 2 and column 5 of a column-wise matrix it
    // looks through the entries from start_[5] up to start_[6] for index 2; row-wise it looks in
    // row 2 for index 5. The entries need not be sorted.
    const int vec = matrix.isColwise() ? col : row;
    const int wanted = matrix.isColwise() ? row : col;
    // The partitioned row-wise form keeps a row's entries in two parts; both lie within the row's starts.
    for (int el = matrix.start_[at(vec)]; el < matrix.start_[at(vec + 1)]; el++) {
        if (matrix.index_[at(el)] == wanted) {
            value = matrix.value_[at(el)];
            return;
        }
    }
}

HgStatus linh_solver::getColName(int col, std::string& name) const {
    return getColOrRowName(model_.lp_, true, col, name);
}

HgStatus linh_solver::getRowName(int row, std::string& name) const {
    return getColOrRowName(model_.lp_, false, row, name);
}

HgStatus linh_solver::getColOrRowName(const HgLp& lp, bool is_col, int index, std::string& name) const {
    const HgLogOptions& log_options = options_.log_options;
    const char* kind = is_col ? "column" : "row";
    const char* short_kind = is_col ? "col" : "row";
    const int dimension = is_col ? lp.num_col_ : lp.num_row_;
    const std::vector<std::string>& names = is_col ? lp.col_names_ : lp.row_names_;
    if (index < 0 || index >= dimension) {
        hgLogUser(log_options, HgLogType::kError, "Index %d for %s name is outside the range [0, num_%s = %d)\n", index,
                  kind, short_kind, dimension);
        return HgStatus::kError;
    }
    const int num_names = static_cast<int>(names.size());
    // The name table can be shorter than the model, or empty. With 10 columns and 6 names, index 7
    // passes the first check and fails here, with a message that gives the number of names.
    if (index >= num_names) {
        hgLogUser(log_options, HgLogType::kError, "Index %d for %s name is outside the range [0, num_%s_name = %d)\n",
                  index, kind, short_kind, num_names);
        return HgStatus::kError;
    }
    name = names[at(index)];
    return HgStatus::kOk;
}

namespace {

// Looks a name up in the LP's table, forming it on first use.
HgStatus indexFromName(const HgLogOptions& log_options, const char* method, bool is_col,
                       const std::vector<std::string>& names, HgNameHash& hash, const std::string& name, int& index) {
    // Without names the lookup fails with no message, unlike the two failures below, which are
    // logged.
    if (names.empty()) return HgStatus::kError;
    // The table is formed only while it is empty and then reused, so it has to be cleared when the
    // indices change. deleteInterface does that after a deletion.
    if (hash.name2index.empty()) hash.form(names);
    const char* kind = is_col ? "Column" : "Row";
    const auto found = hash.name2index.find(name);
    if (found == hash.name2index.end()) {
        hgLogUser(log_options, HgLogType::kError, "%s: %s name %s is not found\n", method, kind, name.c_str());
        return HgStatus::kError;
    }
    // A negative index in the table marks a name that occurs more than once. Such a name has no
    // single answer, so it is an error, and index keeps its old value as it does for an unknown
    // name.
    if (found->second < 0) {
        hgLogUser(log_options, HgLogType::kError, "%s: %s name %s is duplicated\n", method, kind, name.c_str());
        return HgStatus::kError;
    }
    index = found->second;
    return HgStatus::kOk;
}

}  // namespace

HgStatus linh_solver::getColByName(const std::string& name, int& col) {
    // The LP is taken as non-const because the first lookup fills the hash; this is why these two
    // queries are not const like the others.
    HgLp& lp = model_.lp_;
    return indexFromName(options_.log_options, "linh_solver::getColByName", true, lp.col_names_, lp.col_hash_, name,
                         col);
}

HgStatus linh_solver::getRowByName(const std::string& name, int& row) {
    HgLp& lp = model_.lp_;
    return indexFromName(options_.log_options, "linh_solver::getRowByName", false, lp.row_names_, lp.row_hash_, name,
                         row);
}

HgStatus linh_solver::getColIntegrality(int col, HgVarType& type) const {
    const HgLp& lp = model_.lp_;
    if (col < 0 || col >= lp.num_col_) {
        hgLogUser(options_.log_options, HgLogType::kError,
                  "Index %d for column integrality is outside the range [0, num_col = %d)\n", col, lp.num_col_);
        return HgStatus::kError;
    }
    // The types may be missing, as in a pure LP where the vector is empty. A column without an
    // entry counts as continuous.
    type = at(col) < lp.integrality_.size() ? lp.integrality_[at(col)] : HgVarType::kContinuous;
    return HgStatus::kOk;
}

// ---- deletion ----

namespace {

// Drops the entries of the deleted indices, noting whether a basic or a nonbasic one went.
void deleteBasisEntries(std::vector<HgBasisStatus>& status, bool& deleted_basic, bool& deleted_nonbasic,
                        const HgIndexCollection& index_collection, int dimension) {
    int from_k = 0;
    int to_k = -1;
    limits(index_collection, from_k, to_k);
    // With nothing selected the method returns early and leaves both flags as the caller set them.
    if (from_k > to_k) return;
    deleted_basic = false;
    deleted_nonbasic = false;
    // Kept entries are moved down over the gaps, and the second callback sees the deleted ranges.
    // It reads the old statuses, so a range must be visited before kept entries are written into
    // it.
    const int kept = compactByCollection(
        dimension, index_collection, [&](int to, int from) { status[at(to)] = status[at(from)]; },
        [&](int delete_from, int delete_to) {
            for (int ix = delete_from; ix <= delete_to; ix++) {
                if (status[at(ix)] == HgBasisStatus::kBasic) {
                    deleted_basic = true;
                } else {
                    deleted_nonbasic = true;
                }
            }
        });
    // The tail still holds copies of moved entries, so the vector is cut to the number kept.
    status.resize(at(kept));
}

// The mask of a deletion after it: -1 for a deleted index, otherwise its new index.
void renumberMask(std::vector<int>& mask, int dimension) {
    // Deleting entries 1 and 4 of five turns the mask {0, 1, 0, 0, 1} into {0, -1, 1, 2, -1}: the
    // kept entries are numbered on without gaps. Afterwards the vector is no longer a selection
    // mask, since most kept entries are not 0.
    int new_index = 0;
    for (int ix = 0; ix < dimension; ix++) {
        if (mask[at(ix)] != 0) {
            mask[at(ix)] = -1;
        } else {
            mask[at(ix)] = new_index++;
        }
    }
}

}  // namespace

namespace {

// The frame of the deletions: derived model data dropped, the selection built, the deletion made, and for a mask
// the new indices written back.
template <typename Solver, typename Delete>
HgStatus deleteSelection(Solver& solver, const HgLogOptions& log_options, const Selection& selection, int dimension,
                         const char* method, int* mask, Delete delete_selected) {
    // An empty set returns before the derived data are dropped. An empty interval has no such exit
    // and goes through buildSelection.
    if (selection.form == Selection::Form::kSet && selection.num_set_entries == 0) return HgStatus::kOk;
    solver.clearDerivedModelProperties();
    HgIndexCollection collection;
    if (!buildSelection(log_options, collection, selection, dimension, method)) return HgStatus::kError;
    delete_selected(collection);
    // The deletion has renumbered the collection's mask, so it can be copied only now. The
    // dimension came in by value and still holds the count from before the deletion, which is the
    // length of the caller's mask. Intervals and sets pass a null mask and get nothing back.
    if (mask != nullptr) std::copy(collection.mask_.begin(), collection.mask_.begin() + dimension, mask);
    return solver.returnFromHg(HgStatus::kOk);
}

}  // namespace

HgStatus linh_solver::deleteCols(int from_col, int to_col) {
    return deleteSelection(*this, options_.log_options, Selection::interval(from_col, to_col), model_.lp_.num_col_,
                           "deleteCols", nullptr, [this](HgIndexCollection& c) { deleteColsInterface(c); });
}

HgStatus linh_solver::deleteCols(int num_set_entries, const int* set) {
    return deleteSelection(*this, options_.log_options, Selection::ofSet(num_set_entries, set), model_.lp_.num_col_,
                           "deleteCols", nullptr, [this](HgIndexCollection& c) { deleteColsInterface(c); });
}

HgStatus linh_solver::deleteCols(int* mask) {
    // The caller's array serves twice: it is read as the selection and later overwritten with the
    // new indices.
    return deleteSelection(*this, options_.log_options, Selection::ofMask(mask), model_.lp_.num_col_, "deleteCols",
                           mask, [this](HgIndexCollection& c) { deleteColsInterface(c); });
}

HgStatus linh_solver::deleteRows(int from_row, int to_row) {
    return deleteSelection(*this, options_.log_options, Selection::interval(from_row, to_row), model_.lp_.num_row_,
                           "deleteRows", nullptr, [this](HgIndexCollection& c) { deleteRowsInterface(c); });
}

HgStatus linh_solver::deleteRows(int num_set_entries, const int* set) {
    return deleteSelection(*this, options_.log_options, Selection::ofSet(num_set_entries, set), model_.lp_.num_row_,
                           "deleteRows", nullptr, [this](HgIndexCollection& c) { deleteRowsInterface(c); });
}

HgStatus linh_solver::deleteRows(int* mask) {
    return deleteSelection(*this, options_.log_options, Selection::ofMask(mask), model_.lp_.num_row_, "deleteRows",
                           mask, [this](HgIndexCollection& c) { deleteRowsInterface(c); });
}

void linh_solver::deleteColsInterface(HgIndexCollection& index_collection) { deleteInterface(index_collection, true); }

void linh_solver::deleteRowsInterface(HgIndexCollection& index_collection) { deleteInterface(index_collection, false); }

void linh_solver::deleteInterface(HgIndexCollection& index_collection, bool columns) {
    HgLp& lp = model_.lp_;
    lp.a_matrix_.ensureColwise();
    // A reference, so that it follows the count in the LP while the LP deletes. The old value is
    // copied beside it, and comparing the two tells whether anything was removed.
    int& dimension = columns ? lp.num_col_ : lp.num_row_;
    const int old_dimension = dimension;
    if (columns) {
        lp.deleteCols(index_collection);
        // The Hessian is indexed by columns, so it shrinks together with them and is not affected
        // by deleted rows.
        model_.hessian_.deleteCols(index_collection);
    } else {
        lp.deleteRows(index_collection);
    }
    if (dimension != old_dimension) {
        model_status_ = HgModelStatus::kNotset;
        if (basis_.useful) {
            bool deleted_basic = false;
            bool deleted_nonbasic = false;
            // The status vector still has the old length, so the old dimension is passed; the LP's
            // own count has already fallen.
            deleteBasisEntries(columns ? basis_.col_status : basis_.row_status, deleted_basic, deleted_nonbasic,
                               index_collection, old_dimension);
            // A basic column deleted leaves fewer basic variables than rows, a nonbasic row deleted more.
            if (columns ? deleted_basic : deleted_nonbasic) basis_.valid = false;
        }
        if (lp.scale_.has_scaling) {
            std::vector<double>& factors = columns ? lp.scale_.col : lp.scale_.row;
            // The factors are compacted like the model's vectors so that each stays with its
            // column or row, then cut to the new count.
            deleteScale(factors, index_collection);
            factors.resize(at(dimension));
            (columns ? lp.scale_.num_col : lp.scale_.num_row) = dimension;
        }
        invalidateModelStatusSolutionAndInfo();
        if (columns) {
            // The kernel gets the same collection and must see the mask in its original form,
            // which is why the renumbering waits until after this call.
            kernel_->deleteCols(index_collection);
        } else {
            kernel_->deleteRows(index_collection);
        }
    }
    // This also runs when nothing was deleted: a mask of zeros then becomes 0, 1, 2 and so on, so
    // the caller gets a complete map of new indices in either case.
    if (index_collection.is_mask_ && old_dimension > 0) renumberMask(index_collection.mask_, old_dimension);
    // The indices stored by name are out of date after a deletion. Clearing the table makes the
    // next lookup by name form it again.
    if (dimension != old_dimension) (columns ? lp.col_hash_ : lp.row_hash_).clear();
}

// ---- scaling one column or row ----

HgStatus linh_solver::scaleCol(int col, double scale) {
    // The derived data are dropped before the arguments are checked, so a bad index or a scale of
    // 0 also costs them.
    clearDerivedModelProperties();
    const HgStatus status =
        interpretCallStatus(options_.log_options, scaleColInterface(col, scale), HgStatus::kOk, "scaleCol");
    if (status == HgStatus::kError) return status;
    return returnFromHg(status);
}

HgStatus linh_solver::scaleRow(int row, double scale) {
    clearDerivedModelProperties();
    const HgStatus status =
        interpretCallStatus(options_.log_options, scaleRowInterface(row, scale), HgStatus::kOk, "scaleRow");
    if (status == HgStatus::kError) return status;
    return returnFromHg(status);
}

namespace {

HgBasisStatus flippedSide(HgBasisStatus status) {
    // Only the two sides are exchanged. A basic variable, or a free one at zero, rests on no bound
    // and keeps its status.
    if (status == HgBasisStatus::kLower) return HgBasisStatus::kUpper;
    if (status == HgBasisStatus::kUpper) return HgBasisStatus::kLower;
    return status;
}

}  // namespace

HgStatus linh_solver::scaleColInterface(int col, double scale) { return scaleInterface(col, scale, true); }

HgStatus linh_solver::scaleRowInterface(int row, double scale) { return scaleInterface(row, scale, false); }

HgStatus linh_solver::scaleInterface(int index, double scale, bool columns) {
    HgLp& lp = model_.lp_;
    lp.a_matrix_.ensureColwise();
    const int dimension = columns ? lp.num_col_ : lp.num_row_;
    // A scale of 0 would wipe out the column or row and could not be undone by another scaling, so
    // it is refused like an index out of range.
    if (index < 0 || scale == 0 || index >= dimension) return HgStatus::kError;
    const HgStatus status = interpretCallStatus(
        options_.log_options, columns ? applyScalingToLpCol(lp, index, scale) : applyScalingToLpRow(lp, index, scale),
        HgStatus::kOk, columns ? "applyScalingToLpCol" : "applyScalingToLpRow");
    // On an error the basis and the solution stay as they are; the side changes below belong only
    // to a scaling that was carried out.
    if (status == HgStatus::kError) return status;
    // With a scale of -1 the bounds [1, 4] become [-4, -1]: what rested on the lower bound 1 is
    // now at -1, the upper bound. A positive scale keeps the order of the bounds and needs no
    // change of side.
    if (scale < 0) {
        // A negative scale swaps the bounds: the nonbasic side swaps with them.
        std::vector<HgBasisStatus>& statuses = columns ? basis_.col_status : basis_.row_status;
        if (basis_.valid) statuses[at(index)] = flippedSide(statuses[at(index)]);
        // The kernel keeps its own direction for the variable, so it is turned separately. A move
        // of 1 becomes -1, and the 0 of a fixed, free or basic variable stays 0.
        if (kernel_->status_.initialised_for_solve && kernel_->status_.has_basis) {
            int8_t& move = kernel_->basis_.nonbasicMove_[at(columns ? index : lp.num_col_ + index)];
            move = static_cast<int8_t>(-move);
        }
    }
    invalidateModelStatusSolutionAndInfo();
    // The kernel learns which kind of vector was scaled after the LP and the moves are up to date.
    kernel_->updateStatus(columns ? kLpActionScaledCol : kLpActionScaledRow);
    return HgStatus::kOk;
}

}  // namespace linh

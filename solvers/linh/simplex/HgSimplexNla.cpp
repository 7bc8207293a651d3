// The simplex NLA layer: scaling around the factor's solves, updates, the
// saved iterate and developer-log reports of work vectors.
#include "solvers/linh/simplex/HgSimplexNla.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "solvers/linh/lp/HgLp.h"
#include "solvers/linh/simplex/HgSimplexAnalysis.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgTaskExecutor.h"
#include "solvers/linh/util/HgValueAnalysis.h"

namespace linh {

namespace {
// Sparse and dense loops: the index list is used below this fraction of
// the dimension.
constexpr double kSparseLoopDensity = 0.4;
// Vectors with fewer entries than this are listed entry by entry.
constexpr int kReportListLimit = 26;
}  // namespace

// Stands between callers that work with the unscaled LP and factor_, whose basis matrix may be
// scaled. scale_ is the switch shared by the conversions: when it is null they change nothing and
// the two spaces coincide. Pointers come first through setup, then invert builds the factor, and
// after that ftran and btran wrap the scaled-space solves in row and column factors, with
// basic_index_ telling which variable scales each basis position. For a basis change,
// transformForUpdate converts the solved vectors before update hands them on. The report methods
// return at once unless report_ or force is set.
void SimplexBasis::setup(int num_col, int num_row) {
    hash = 0;
    basicIndex_.resize(static_cast<size_t>(num_row));
    nonbasicFlag_.resize(static_cast<size_t>(num_col + num_row));
    nonbasicMove_.resize(static_cast<size_t>(num_col + num_row));
}

// Also puts the debug fields back to their initial values, which setup leaves alone.
void SimplexBasis::clear() {
    hash = 0;
    basicIndex_.clear();
    nonbasicFlag_.clear();
    nonbasicMove_.clear();
    debug_id = -1;
    debug_update_count = -1;
    debug_origin_name = "None";
}

// valid_ drops together with the data, so that an emptied iterate cannot be taken for a saved one.
void SimplexIterate::clear() {
    valid_ = false;
    basis_.clear();
    invert_.clear();
    dual_edge_weight_.clear();
}

// The LP, options and basis pointers are stored first because the factor's setup call reads them.
// The factor works on the arrays of factor_a_matrix and on basic_index in place, so both must stay
// allocated and unmoved while it is in use. Without scaling, debugCheckData expects
// factor_a_matrix to be the LP's own matrix.
void HgSimplexNla::setup(const HgLp* lp, int* basic_index, const HgOptions* options, HgTimer* timer,
                         HgSimplexAnalysis* analysis, const HgSparseMatrix* factor_a_matrix,
                         double factor_pivot_threshold) {
    setLpAndScalePointers(lp);
    basic_index_ = basic_index;
    options_ = options;
    timer_ = timer;
    analysis_ = analysis;
    report_ = false;
    factor_.setupGeneral(lp_->num_col_, lp_->num_row_, lp_->num_row_, factor_a_matrix->start_.data(),
                         factor_a_matrix->index_.data(), factor_a_matrix->value_.data(), basic_index_,
                         factor_pivot_threshold, options_->factor_pivot_tolerance, options_->debug_level,
                         &options_->log_options, true, kUpdateMethodFt);
}

void HgSimplexNla::setLpAndScalePointers(const HgLp* lp) {
    lp_ = lp;
    // Conversion is needed only when the LP has scale factors that are not yet applied to its
    // matrix. An LP that is already scaled is in the factor's space, and applying the factors
    // again would scale twice. Call this again whenever the LP or its is_scaled_ state changes.
    scale_ = (lp_->scale_.has_scaling && !lp_->is_scaled_) ? &lp_->scale_ : nullptr;
}

// Both copies of the pointer must change together: this class uses its own to look up scale
// factors, the factor uses the other.
void HgSimplexNla::setBasicIndexPointers(int* basic_index) {
    basic_index_ = basic_index;
    factor_.setBasicIndex(basic_index);
}

// The LP is replaced unconditionally, while a null for any other argument keeps the current value.
// A new basic_index is stored here only; setBasicIndexPointers also passes it to the factor.
void HgSimplexNla::setPointers(const HgLp* lp, const HgSparseMatrix* factor_a_matrix, int* basic_index,
                               const HgOptions* options, HgTimer* timer, HgSimplexAnalysis* analysis) {
    setLpAndScalePointers(lp);
    if (factor_a_matrix) factor_.setupMatrix(factor_a_matrix);
    if (basic_index) basic_index_ = basic_index;
    if (options) options_ = options;
    if (timer) timer_ = timer;
    if (analysis) analysis_ = analysis;
}

// The basis array is passed again because growing it by rows may have moved it in memory. Both
// pointers are renewed before the factor takes in the new rows.
void HgSimplexNla::addRows(const HgLp* lp, int* basic_index, const HgSparseMatrix* ar_matrix) {
    setLpAndScalePointers(lp);
    setBasicIndexPointers(basic_index);
    factor_.addRows(ar_matrix);
}

// Drops the borrowed pointers without freeing what they point to. The factor, the product form
// update and the saved iterate are members and keep their contents. setup has to run again before
// the next solve.
void HgSimplexNla::clear() {
    report_ = false;
    build_synthetic_tick_ = 0;
    lp_ = nullptr;
    scale_ = nullptr;
    basic_index_ = nullptr;
    options_ = nullptr;
    timer_ = nullptr;
    analysis_ = nullptr;
}

bool HgSimplexNla::setPivotThreshold(double new_pivot_threshold) {
    return factor_.setPivotThreshold(new_pivot_threshold);
}

// The tick count is copied after the build, so build_synthetic_tick_ describes the latest factor.
// The clock stays null unless an analysis object asks for factor timing.
int HgSimplexNla::invert() {
    HgTimerClock* factor_timer_clock = nullptr;
    if (analysis_ && analysis_->analyse_factor_time) {
        // Each worker of the executor times its builds on its own clocks.
        factor_timer_clock = analysis_->getThreadFactorTimerClockPointer();
    }
    const int rank_deficiency = factor_.build(factor_timer_clock);
    build_synthetic_tick_ = factor_.build_synthetic_tick;
    return rank_deficiency;
}

// Exactly one of two routes records the basis change: the product form when it is active,
// otherwise the factor's own update. The vectors must already be in scaled space, see
// transformForUpdate. The refactor information is cleared on either route.
void HgSimplexNla::update(HgVectorBase<double>* column, HgVectorBase<double>* row_ep, int* row_out, int* hint) {
    reportPackValue("  pack: aq Bf ", column);
    reportPackValue("  pack: ep Bf ", row_ep);
    factor_.refactor_info.clear();
    if (product_form_update_.valid()) {
        *hint = product_form_update_.update(column, row_out);
    } else {
        factor_.update(column, row_ep, row_out, hint);
    }
}

// Turns the vectors of an unscaled solve into the ones the scaled factor would have given. Call it
// before basic_index_[row_out] is overwritten with the entering variable, since scale_out is
// looked up there and must belong to the leaving one.
void HgSimplexNla::transformForUpdate(HgVectorBase<double>* column, HgVectorBase<double>* row_ep, int variable_in,
                                      int row_out) {
    if (!scale_) return;
    const double scale_in = variableScaleFactor(variable_in);
    const double scale_out = basicColScaleFactor(row_out);
    reportPackValue("pack aq Bf ", column);
    for (int k = 0; k < column->packCount; k++) column->packValue[static_cast<size_t>(k)] *= scale_in;
    reportPackValue("pack aq Af ", column);
    // Only the pivot entry of the dense array is converted, to the value pivotInScaledSpace gives.
    // With scale_in 2, scale_out 0.5 and a pivot of 3 it becomes 2 * 3 / 0.5 = 12. The other dense
    // entries stay unscaled.
    column->array[static_cast<size_t>(row_out)] = (scale_in * column->array[static_cast<size_t>(row_out)]) / scale_out;
    for (int k = 0; k < row_ep->packCount; k++) row_ep->packValue[static_cast<size_t>(k)] /= scale_out;
}

// Solves B x = b through the scaled matrix R B S: from (R B S) y = R b follows x = S y. Hence row
// factors go on before the solve and column factors after it; rhs is overwritten with x.
void HgSimplexNla::ftran(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock) const {
    applyBasisMatrixRowScale(rhs);
    ftranInScaledSpace(rhs, expected_density, clock);
    applyBasisMatrixColScale(rhs);
}

// The transpose swaps the roles: (R B S)^T y = S b gives x = R y, so the column factors go on
// first and the row factors last.
void HgSimplexNla::btran(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock) const {
    applyBasisMatrixColScale(rhs);
    btranInScaledSpace(rhs, expected_density, clock);
    applyBasisMatrixRowScale(rhs);
}

void HgSimplexNla::ftranInScaledSpace(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock) const {
    if (analysis_ != nullptr && analysis_->analyse_summary_data) {
        // An analysed solve notes its stages for the density regression.
        HgTranStageNotes notes;
        factor_.ftranCall(rhs, expected_density, clock, notes);
        analysis_->afterTranSolve(kTranStageFtranLower, notes, expected_density);
        return;
    }
    factor_.ftranCall(rhs, expected_density, clock);
}

// Like the forward solve, this takes the variant with stage notes only when summary data is
// analysed, and reports it under the BTRAN stage.
void HgSimplexNla::btranInScaledSpace(HgVectorBase<double>& rhs, double expected_density, HgTimerClock* clock) const {
    if (analysis_ != nullptr && analysis_->analyse_summary_data) {
        HgTranStageNotes notes;
        factor_.btranCall(rhs, expected_density, clock, notes);
        analysis_->afterTranSolve(kTranStageBtranUpper, notes, expected_density);
        return;
    }
    factor_.btranCall(rhs, expected_density, clock);
}

// Scales in place and leaves the index list and count as they are. When the list is used, entries
// outside it are taken to be zero and are not visited.
void HgSimplexNla::scaleByRowFactors(HgVectorBase<double>& rhs, bool divide) const {
    if (!scale_) return;
    const double* row_scale = scale_->row.data();
    double* array = rhs.array.data();
    int to_entry;
    const bool use_indices = sparseLoopStyle(rhs.count, lp_->num_row_, to_entry);
    for (int k = 0; k < to_entry; k++) {
        const int i = use_indices ? rhs.index[static_cast<size_t>(k)] : k;
        if (divide)
            array[i] /= row_scale[i];
        else
            array[i] *= row_scale[i];
    }
}

void HgSimplexNla::applyBasisMatrixRowScale(HgVectorBase<double>& rhs) const { scaleByRowFactors(rhs, false); }

void HgSimplexNla::unapplyBasisMatrixRowScale(HgVectorBase<double>& rhs) const { scaleByRowFactors(rhs, true); }

// Position r of the basis is scaled by the factor of the variable basic there, not by a factor of
// row r. A slack has no column factor of its own, so it takes the inverse of its row's factor, as
// in variableScaleFactor.
void HgSimplexNla::applyBasisMatrixColScale(HgVectorBase<double>& rhs) const {
    if (!scale_) return;
    const int num_col = lp_->num_col_;
    const double* col_scale = scale_->col.data();
    const double* row_scale = scale_->row.data();
    double* array = rhs.array.data();
    int to_entry;
    const bool use_indices = sparseLoopStyle(rhs.count, lp_->num_row_, to_entry);
    for (int k = 0; k < to_entry; k++) {
        const int r = use_indices ? rhs.index[static_cast<size_t>(k)] : k;
        const int variable = basic_index_[r];
        if (variable < num_col)
            array[r] *= col_scale[variable];
        else
            array[r] /= row_scale[variable - num_col];
    }
}

// The column of a slack is a unit vector, and the inverse row factor keeps it one after scaling.
// With a row factor of 4 the slack gets 0.25, and 4 * 1 * 0.25 = 1.
double HgSimplexNla::variableScaleFactor(int variable) const {
    if (!scale_) return 1.0;
    const int num_col = lp_->num_col_;
    if (variable < num_col) return scale_->col[static_cast<size_t>(variable)];
    return 1.0 / scale_->row[static_cast<size_t>(variable - num_col)];
}

double HgSimplexNla::basicColScaleFactor(int row) const {
    if (!scale_) return 1.0;
    return variableScaleFactor(basic_index_[row]);
}

// The entering column brings its own factor in the numerator, and the leaving one divides because
// it belongs to the basis being inverted. The vector itself is not changed, and without scaling
// both factors are 1.
double HgSimplexNla::pivotInScaledSpace(const HgVectorBase<double>* column, int variable_in, int row_out) const {
    return column->array[static_cast<size_t>(row_out)] * variableScaleFactor(variable_in) /
           basicColScaleFactor(row_out);
}

// Gives the squared norm row_ep would have if solved in scaled space, without altering it. The
// scaled row is R^-1 * row_ep / col_scale, so an entry of 6 with row factor 2 and column factor 3
// counts as (6 / 6)^2 = 1.
double HgSimplexNla::rowEp2NormInScaledSpace(int row_out, const HgVectorBase<double>& row_ep) const {
    if (!scale_) return row_ep.norm2();
    const double col_scale = basicColScaleFactor(row_out);
    const double* row_scale = scale_->row.data();
    int to_entry;
    const bool use_indices = sparseLoopStyle(row_ep.count, lp_->num_row_, to_entry);
    double norm2 = 0;
    for (int k = 0; k < to_entry; k++) {
        const int i = use_indices ? row_ep.index[static_cast<size_t>(k)] : k;
        const double value = row_ep.array[static_cast<size_t>(i)] / (row_scale[i] * col_scale);
        norm2 += value * value;
    }
    return norm2;
}

// With dim 100, a count of 39 uses the list and a count of 40 loops over all 100. A negative count
// marks a vector without a valid index list and so always takes the full loop.
bool HgSimplexNla::sparseLoopStyle(int count, int dim, int& to_entry) const {
    const bool use_indices = count >= 0 && static_cast<double>(count) < kSparseLoopDensity * static_cast<double>(dim);
    to_entry = use_indices ? count : dim;
    return use_indices;
}

// Copies only the factor into the saved iterate; the basis and the edge weights in it are not
// touched here.
void HgSimplexNla::putInvert() {
    simplex_iterate_.valid_ = true;
    simplex_iterate_.invert_ = factor_.getInvert();
}

// Restores the saved factor without looking at valid_, so the caller has to know that putInvert
// has run.
void HgSimplexNla::getInvert() { factor_.setInvert(simplex_iterate_.invert_); }

void HgSimplexNla::logReport(const std::string& text) const {
    if (!options_) return;
    // One developer-log entry per report; the log line takes no newline.
    std::string line = text;
    while (!line.empty() && line.back() == '\n') line.pop_back();
    // The text goes through "%s" so that a percent sign in a message is not read as a format.
    hgLogDev(options_->log_options, HgLogType::kInfo, "%s", line.c_str());
}

void HgSimplexNla::reportArray(const std::string& message, const HgVectorBase<double>* vector, bool force) const {
    reportArray(message, 0, vector, force);
}

// The offset matters only when the report passes to the sparse form; the short dense listing
// prints values without indices, ten to a line.
void HgSimplexNla::reportArray(const std::string& message, int offset, const HgVectorBase<double>* vector,
                               bool force) const {
    if (!report_ && !force) return;
    const int num_row = lp_->num_row_;
    if (num_row >= kReportListLimit) {
        reportArraySparse(message, offset, vector, force);
        return;
    }
    std::string text = message;
    for (int i = 0; i < num_row; i++) {
        if (i > 0 && i % 10 == 0) text += "\n                                 ";
        text += hgFormatToString("%11.4g ", vector->array[static_cast<size_t>(i)]);
    }
    logReport(text);
}

void HgSimplexNla::reportArraySparse(const std::string& message, const HgVectorBase<double>* vector, bool force) const {
    reportArraySparse(message, 0, vector, force);
}

void HgSimplexNla::reportArraySparse(const std::string& message, int offset, const HgVectorBase<double>* vector,
                                     bool force) const {
    if (!report_ && !force) return;
    const int num_row = lp_->num_row_;
    if (vector->count >= kReportListLimit) {
        analyseVectorValues(nullptr, message, num_row, vector->array, true, "Unknown");
        return;
    }
    std::string text = message;
    // The index list is printed only when it is valid and shorter than the dimension. A negative
    // or full count falls through to the dense listing.
    if (vector->count >= 0 && vector->count < num_row) {
        // Sorts a copy, since the list need not be in ascending order and the vector must not
        // change.
        std::vector<int> sorted(vector->index.begin(), vector->index.begin() + vector->count);
        std::sort(sorted.begin(), sorted.end());
        for (size_t en = 0; en < sorted.size(); en++) {
            if (en % 5 == 0) text += "\n";
            const int i = sorted[en];
            text += hgFormatToString("[%4d ", i);
            if (offset) text += hgFormatToString("(%4d)", offset + i);
            text += hgFormatToString("%11.4g] ", vector->array[static_cast<size_t>(i)]);
        }
    } else {
        for (int i = 0; i < num_row; i++) {
            if (i % 5 == 0) text += "\n";
            text += hgFormatToString("%11.4g ", vector->array[static_cast<size_t>(i)]);
        }
    }
    logReport(text);
}

void HgSimplexNla::reportVector(const std::string& message, int num_index, const std::vector<double>& vector_value,
                                const std::vector<int>& vector_index, bool force) const {
    if (!report_ && !force) return;
    if (num_index <= 0) return;
    if (num_index >= kReportListLimit) {
        analyseVectorValues(nullptr, message, lp_->num_row_, vector_value, true, "Unknown");
        return;
    }
    std::string text = message;
    for (int en = 0; en < num_index; en++) {
        if (en % 5 == 0) text += "\n";
        text += hgFormatToString("[%4d %11.4g] ", vector_index[static_cast<size_t>(en)],
                                 vector_value[static_cast<size_t>(en)]);
    }
    logReport(text);
}

void HgSimplexNla::reportPackValue(const std::string& message, const HgVectorBase<double>* vector, bool force) const {
    if (!report_ && !force) return;
    if (vector->packCount >= kReportListLimit) {
        // Trims the copy to packCount, because the pack array may be longer and its tail is not
        // part of the vector.
        std::vector<double> packed(vector->packValue.begin(), vector->packValue.begin() + vector->packCount);
        analyseVectorValues(nullptr, message, vector->packCount, packed, true, "Unknown");
        return;
    }
    // Index and value are paired before sorting so that each value moves with its index.
    std::vector<std::pair<int, double>> entries;
    for (int k = 0; k < vector->packCount; k++)
        entries.emplace_back(vector->packIndex[static_cast<size_t>(k)], vector->packValue[static_cast<size_t>(k)]);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string text = message;
    for (size_t en = 0; en < entries.size(); en++) {
        if (en % 5 == 0) text += "\n";
        text += hgFormatToString("[%4d %11.4g] ", entries[en].first, entries[en].second);
    }
    logReport(text);
}

}  // namespace linh

/*
 * Keeps the linear model record consistent while it is queried, compared, resized, scaled and
 * restored. Column data sits in parallel vectors indexed below num_col_ and row data in vectors
 * indexed below num_row_, so the deleting and resizing methods change the vectors, the matrix and
 * the counts together. Empty name and type vectors mean that the model has none. Scaling is driven
 * by is_scaled_ and the factors in scale_: the factors must stay in place until the model is
 * unscaled. The changes recorded in mods_ before a solve are written back by unapplyMods, which
 * then empties the record.
 */
#include "solvers/linh/lp/HgLp.h"

#include <cmath>
#include <utility>

namespace linh {

void HgLpMods::clear() {
    zero_lower_semi_index.clear();
    inconsistent_semi_index.clear();
    inconsistent_semi_lower.clear();
    inconsistent_semi_upper.clear();
    inconsistent_semi_type.clear();
    relaxed_semi_lower_index.clear();
    relaxed_semi_lower_value.clear();
    tightened_semi_upper_index.clear();
    tightened_semi_upper_value.clear();
    inf_cost_index.clear();
    inf_cost_value.clear();
    inf_cost_lower.clear();
    inf_cost_upper.clear();
}

// Unlike hasMods, which looks at one index vector per kind of change, this also requires the saved
// values to be gone.
bool HgLpMods::isClear() const {
    return zero_lower_semi_index.empty() && inconsistent_semi_index.empty() && inconsistent_semi_lower.empty() &&
           inconsistent_semi_upper.empty() && inconsistent_semi_type.empty() && relaxed_semi_lower_index.empty() &&
           relaxed_semi_lower_value.empty() && tightened_semi_upper_index.empty() && tightened_semi_upper_value.empty();
}

// The position in names becomes the index. For {"x", "y", "x"} the second "x" is not inserted and
// turns the entry of the first into -1, so the result is x to -1 and y to 1; a third "x" would
// leave -1 in place.
void HgNameHash::form(const std::vector<std::string>& names) {
    name2index.clear();
    for (std::size_t i = 0; i < names.size(); i++) {
        auto [it, inserted] = name2index.emplace(names[i], static_cast<int>(i));
        if (!inserted) it->second = -1;
    }
}

// Uses the lookup map itself as scratch space, so a lookup formed earlier is lost and form must
// run again before names can be resolved.
bool HgNameHash::hasDuplicate(const std::vector<std::string>& names) {
    name2index.clear();
    bool duplicate = false;
    for (std::size_t i = 0; i < names.size(); i++) {
        if (!name2index.emplace(names[i], static_cast<int>(i)).second) {
            duplicate = true;
            break;
        }
    }
    name2index.clear();
    return duplicate;
}

// The old name goes first, so renaming to the same name simply enters the index again. A new name
// that is already present becomes ambiguous and maps to -1, as in form.
void HgNameHash::update(int index, const std::string& old_name, const std::string& new_name) {
    name2index.erase(old_name);
    auto [it, inserted] = name2index.emplace(new_name, index);
    if (!inserted) it->second = -1;
}

namespace {
bool isSemi(HgVarType type) { return type == HgVarType::kSemiContinuous || type == HgVarType::kSemiInteger; }
}  // namespace

// Semi-continuous and semi-integer columns count as well as integer ones. A type vector that is
// not empty must have an entry for each column, as the loop runs to num_col_.
bool HgLp::isMip() const {
    if (integrality_.empty()) return false;
    for (int j = 0; j < num_col_; j++)
        if (integrality_[static_cast<std::size_t>(j)] != HgVarType::kContinuous) return true;
    return false;
}

bool HgLp::hasSemiVariables() const {
    if (integrality_.empty()) return false;
    for (int j = 0; j < num_col_; j++)
        if (isSemi(integrality_[static_cast<std::size_t>(j)])) return true;
    return false;
}

// Reads the costs themselves, whereas needsMods relies on the stored has_infinite_cost_ flag,
// which assessLp raises when it assesses the costs.
bool HgLp::hasInfiniteCost(double infinite_cost) const {
    for (int j = 0; j < num_col_; j++) {
        const double cost = col_cost_[static_cast<std::size_t>(j)];
        if (cost >= infinite_cost || cost <= -infinite_cost) return true;
    }
    return false;
}

bool HgLp::needsMods() const { return has_infinite_cost_ || hasSemiVariables(); }

bool HgLp::hasMods() const {
    return !mods_.zero_lower_semi_index.empty() || !mods_.inconsistent_semi_index.empty() ||
           !mods_.relaxed_semi_lower_index.empty() || !mods_.tightened_semi_upper_index.empty() ||
           !mods_.inf_cost_index.empty();
}

int HgLp::non_zero_cost_count(bool integer_only) const {
    // Types are used only when they cover all columns; with a missing or short type vector,
    // integer_only has no effect and the costs of continuous columns are counted too.
    const bool by_type = integer_only && static_cast<int>(integrality_.size()) >= num_col_;
    int count = 0;
    for (int j = 0; j < num_col_; j++) {
        const auto uj = static_cast<std::size_t>(j);
        if (by_type && integrality_[uj] == HgVarType::kContinuous) continue;
        // Costs of magnitude 1e-14 or less count as zero.
        if (std::fabs(col_cost_[uj]) > 1e-14) count++;
    }
    return count;
}

// Offset plus cost times value, with the sense not applied: a maximisation gives its own
// objective, not a negated one. col_value needs at least num_col_ entries.
double HgLp::objectiveValue(const std::vector<double>& col_value) const {
    double value = offset_;
    for (int j = 0; j < num_col_; j++)
        value += col_cost_[static_cast<std::size_t>(j)] * col_value[static_cast<std::size_t>(j)];
    return value;
}

// Same sum as objectiveValue, but accumulated in HgCDouble. Each product is still formed in plain
// double before it is added.
HgCDouble HgLp::objectiveCDoubleValue(const std::vector<double>& col_value) const {
    HgCDouble value = offset_;
    for (int j = 0; j < num_col_; j++)
        value += col_cost_[static_cast<std::size_t>(j)] * col_value[static_cast<std::size_t>(j)];
    return value;
}

// Both name vectors must match the dimensions exactly, so a model with columns but no names fails.
// Repeated names are not looked for here; HgNameHash::hasDuplicate does that.
bool HgLp::okNames() const {
    if (static_cast<int>(col_names_.size()) != num_col_ || static_cast<int>(row_names_.size()) != num_row_)
        return false;
    auto bad = [](const std::string& name) { return name.empty() || name.find(' ') != std::string::npos; };
    for (const auto& name : col_names_)
        if (bad(name)) return false;
    for (const auto& name : row_names_)
        if (bad(name)) return false;
    return true;
}

// Comparison is exact, without a tolerance, and takes in whole vectors, so entries beyond the
// dimensions matter too. A NaN makes two records differ, even a record and its own copy.
bool HgLp::equalVectors(const HgLp& other) const {
    return num_col_ == other.num_col_ && num_row_ == other.num_row_ && sense_ == other.sense_ &&
           offset_ == other.offset_ && model_name_ == other.model_name_ && col_cost_ == other.col_cost_ &&
           col_lower_ == other.col_lower_ && col_upper_ == other.col_upper_ && row_lower_ == other.row_lower_ &&
           row_upper_ == other.row_upper_;
}

bool HgLp::equalButForScalingAndNames(const HgLp& other) const {
    return equalVectors(other) && a_matrix_ == other.a_matrix_;
}

bool HgLp::equalScaling(const HgLp& other) const { return scale_ == other.scale_; }

bool HgLp::equalButForNames(const HgLp& other) const {
    return equalButForScalingAndNames(other) && equalScaling(other);
}

bool HgLp::equalNames(const HgLp& other) const {
    return objective_name_ == other.objective_name_ && row_names_ == other.row_names_ && col_names_ == other.col_names_;
}

bool HgLp::operator==(const HgLp& other) const { return equalButForNames(other) && equalNames(other); }

void HgLp::clear() {
    num_col_ = 0;
    num_row_ = 0;
    col_cost_.clear();
    col_lower_.clear();
    col_upper_.clear();
    row_lower_.clear();
    row_upper_.clear();
    a_matrix_.clear();
    sense_ = ObjSense::kMinimize;
    offset_ = 0.0;
    model_name_.clear();
    origin_name_.clear();
    objective_name_.clear();
    col_name_prefix_.clear();
    row_name_prefix_.clear();
    col_name_suffix_ = 0;
    row_name_suffix_ = 0;
    col_names_.clear();
    row_names_.clear();
    integrality_.clear();
    col_hash_.clear();
    row_hash_.clear();
    clearScale();
    is_scaled_ = false;
    is_moved_ = false;
    cost_row_location_ = -1;
    has_infinite_cost_ = false;
    mods_.clear();
}

void HgLp::assignAllButMatrixEntries(const HgLp& other) {
    num_col_ = other.num_col_;
    num_row_ = other.num_row_;
    col_cost_ = other.col_cost_;
    col_lower_ = other.col_lower_;
    col_upper_ = other.col_upper_;
    row_lower_ = other.row_lower_;
    row_upper_ = other.row_upper_;
    // Format and dimensions are set after the clear, so they hold other's values whatever the
    // clear leaves in them.
    a_matrix_.clear();
    a_matrix_.format_ = other.a_matrix_.format_;
    a_matrix_.num_col_ = other.a_matrix_.num_col_;
    a_matrix_.num_row_ = other.a_matrix_.num_row_;
    sense_ = other.sense_;
    offset_ = other.offset_;
    model_name_ = other.model_name_;
    origin_name_ = other.origin_name_;
    objective_name_ = other.objective_name_;
    col_name_prefix_ = other.col_name_prefix_;
    row_name_prefix_ = other.row_name_prefix_;
    col_name_suffix_ = other.col_name_suffix_;
    row_name_suffix_ = other.row_name_suffix_;
    col_names_ = other.col_names_;
    row_names_ = other.row_names_;
    integrality_ = other.integrality_;
    col_hash_ = other.col_hash_;
    row_hash_ = other.row_hash_;
    scale_ = other.scale_;
    is_scaled_ = other.is_scaled_;
    is_moved_ = other.is_moved_;
    cost_row_location_ = other.cost_row_location_;
    has_infinite_cost_ = other.has_infinite_cost_;
    mods_ = other.mods_;
}

// Must follow a direct change of num_col_ or num_row_, since lpDimensionsOk rejects a model whose
// matrix counts differ from its own.
void HgLp::setMatrixDimensions() {
    a_matrix_.num_col_ = num_col_;
    a_matrix_.num_row_ = num_row_;
}

void HgLp::setFormat(MatrixFormat format) { a_matrix_.setFormat(format); }

void HgLp::exactResize() {
    const auto n = static_cast<std::size_t>(num_col_);
    const auto m = static_cast<std::size_t>(num_row_);
    col_cost_.resize(n);
    col_lower_.resize(n);
    col_upper_.resize(n);
    row_lower_.resize(m);
    row_upper_.resize(m);
    a_matrix_.exactResize();
    // The optional vectors are resized only when in use. Growing an empty one would turn "no
    // names" or "no types" into a full vector of default entries.
    if (!col_names_.empty()) col_names_.resize(n);
    if (!row_names_.empty()) row_names_.resize(m);
    if (!integrality_.empty()) integrality_.resize(n);
}

void HgLp::deleteColsFromVectors(int& new_num_col, const HgIndexCollection& index_collection) {
    const bool have_names = !col_names_.empty();
    const bool have_types = !integrality_.empty();
    // Surviving entries are copied from their old position to their new one, and the tail is cut
    // off below once the new count is known. num_col_ is not changed here: the caller gets the
    // count in new_num_col and must store it.
    new_num_col = compactByCollection(num_col_, index_collection, [&](int to, int from) {
        const auto t = static_cast<std::size_t>(to);
        const auto f = static_cast<std::size_t>(from);
        col_cost_[t] = col_cost_[f];
        col_lower_[t] = col_lower_[f];
        col_upper_[t] = col_upper_[f];
        if (have_names) col_names_[t] = std::move(col_names_[f]);
        if (have_types) integrality_[t] = integrality_[f];
    });
    const auto n = static_cast<std::size_t>(new_num_col);
    col_cost_.resize(n);
    col_lower_.resize(n);
    col_upper_.resize(n);
    if (have_types) integrality_.resize(n);
    if (have_names) col_names_.resize(n);
}

void HgLp::deleteRowsFromVectors(int& new_num_row, const HgIndexCollection& index_collection) {
    const bool have_names = !row_names_.empty();
    new_num_row = compactByCollection(num_row_, index_collection, [&](int to, int from) {
        const auto t = static_cast<std::size_t>(to);
        const auto f = static_cast<std::size_t>(from);
        row_lower_[t] = row_lower_[f];
        row_upper_[t] = row_upper_[f];
        if (have_names) row_names_[t] = std::move(row_names_[f]);
    });
    const auto m = static_cast<std::size_t>(new_num_row);
    row_lower_.resize(m);
    row_upper_.resize(m);
    if (have_names) row_names_.resize(m);
}

// num_col_ changes last, because the compaction of the vectors needs the old count as its range.
void HgLp::deleteCols(const HgIndexCollection& index_collection) {
    int new_num_col = 0;
    deleteColsFromVectors(new_num_col, index_collection);
    a_matrix_.deleteCols(index_collection);
    num_col_ = new_num_col;
}

void HgLp::deleteRows(const HgIndexCollection& index_collection) {
    int new_num_row = 0;
    deleteRowsFromVectors(new_num_row, index_collection);
    a_matrix_.deleteRows(index_collection);
    num_row_ = new_num_row;
}

// Writes the saved bounds and types back. After assessSemiVariables has changed the model, columns
// with crossed or zero lower bounds are no longer of semi type, so relaxSemiVariables passes over
// them and the groups below do not overwrite each other's values.
void HgLp::unapplyMods() {
    for (int col : mods_.zero_lower_semi_index) {
        auto& type = integrality_[static_cast<std::size_t>(col)];
        // Only the index was saved, so the old type is derived from the current one: continuous
        // came from semi-continuous, integer from semi-integer. The type must therefore not have
        // been changed in between.
        type = type == HgVarType::kContinuous ? HgVarType::kSemiContinuous : HgVarType::kSemiInteger;
    }
    for (std::size_t k = 0; k < mods_.inconsistent_semi_index.size(); k++) {
        const auto col = static_cast<std::size_t>(mods_.inconsistent_semi_index[k]);
        col_lower_[col] = mods_.inconsistent_semi_lower[k];
        col_upper_[col] = mods_.inconsistent_semi_upper[k];
        integrality_[col] = mods_.inconsistent_semi_type[k];
    }
    for (std::size_t k = 0; k < mods_.relaxed_semi_lower_index.size(); k++)
        col_lower_[static_cast<std::size_t>(mods_.relaxed_semi_lower_index[k])] = mods_.relaxed_semi_lower_value[k];
    for (std::size_t k = 0; k < mods_.tightened_semi_upper_index.size(); k++)
        col_upper_[static_cast<std::size_t>(mods_.tightened_semi_upper_index[k])] = mods_.tightened_semi_upper_value[k];
    // Prevents a second call from restoring again. It also drops the infinite-cost saves, which
    // are not written back here, so whoever needs them must read them first.
    mods_.clear();
}

// Leaves the state that lpDimensionsOk expects of a model without scaling: zero counts and no
// factors. The model's data are not touched, so a scaled model must be unscaled first, as
// clearScaling does.
void HgLp::clearScale() {
    scale_.scale_strategy = 0;
    scale_.has_scaling = false;
    scale_.num_col = 0;
    scale_.num_row = 0;
    scale_.cost = 0.0;
    scale_.col.clear();
    scale_.row.clear();
}

// Replaces each column x by x divided by its factor. With factor 2, bounds [0, 10] become [0, 5]
// and a cost of 3 becomes 6, so the objective term at the upper bound stays 30. Row bounds are
// multiplied by the row factor, in step with the matrix. The flag keeps a second call from scaling
// twice.
void HgLp::applyScale() {
    if (is_scaled_ || !scale_.has_scaling) return;
    for (int j = 0; j < num_col_; j++) {
        const auto uj = static_cast<std::size_t>(j);
        col_lower_[uj] /= scale_.col[uj];
        col_upper_[uj] /= scale_.col[uj];
        col_cost_[uj] *= scale_.col[uj];
    }
    for (int i = 0; i < num_row_; i++) {
        const auto ui = static_cast<std::size_t>(i);
        row_lower_[ui] *= scale_.row[ui];
        row_upper_[ui] *= scale_.row[ui];
    }
    a_matrix_.applyScale(scale_);
    is_scaled_ = true;
}

// Inverse of applyScale. The factors stay in scale_, so the model can be scaled again later
// without computing them anew.
void HgLp::unapplyScale() {
    if (!is_scaled_) return;
    for (int j = 0; j < num_col_; j++) {
        const auto uj = static_cast<std::size_t>(j);
        col_lower_[uj] *= scale_.col[uj];
        col_upper_[uj] *= scale_.col[uj];
        col_cost_[uj] /= scale_.col[uj];
    }
    for (int i = 0; i < num_row_; i++) {
        const auto ui = static_cast<std::size_t>(i);
        row_lower_[ui] /= scale_.row[ui];
        row_upper_[ui] /= scale_.row[ui];
    }
    a_matrix_.unapplyScale(scale_);
    is_scaled_ = false;
}

// The order matters: unscaling needs the factors that clearScale throws away.
void HgLp::clearScaling() {
    unapplyScale();
    clearScale();
}

void HgLp::moveBackLpAndUnapplyScaling(HgLp& lp) {
    *this = std::move(lp);
    // The move has also brought over is_scaled_ and the factors, so this acts on the state in
    // which lp was handed over and does nothing if it was unscaled.
    unapplyScale();
}

}  // namespace linh

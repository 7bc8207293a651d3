/*
 * Translates optimisation models and primal solutions between the portfolio's LP types and LINH's.
 * On the way to LINH, the linear part is copied into flat column-wise arrays first and a quadratic
 * objective is then added as a Hessian. On the way back, a fresh storage is filled with columns,
 * rows and cells, and the model is built from that storage. The converter keeps no state between
 * calls, so each result depends only on the arguments. Both directions share the name limit and
 * the mapping of column kinds, and the two ways back share one routine for the Hessian.
 */
#include "solvers/linh/wrapper/hg_zb_converter.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "core/services/log.h"
#include "model/lp_for_solver.h"
#include "model/lp_storage.h"
#include "solvers/linh/util/HgOptions.h"

namespace linhg {

namespace {

using linh::HgVarType;
using zb::lp::var_type;

// Names on the portfolio's side hold at most this many characters.
constexpr std::size_t c_name_capacity = 250;

// Takes its argument by value, so the caller's name stays whole and only the copy is shortened. A
// name of 250 characters passes unchanged and one of 251 loses its last.
std::string cut_name(std::string name) {
    if (name.size() > c_name_capacity) name.resize(c_name_capacity);
    return name;
}

// The first c_name_capacity characters of a C string, without a copy of
// the whole text first.
std::string_view capped_name(const char* text) { return std::string_view(text, ::strnlen(text, c_name_capacity)); }

}  // namespace

// Only the kind is mapped here: a binary column becomes a plain integer one, and its limits have
// to arrive through the column bounds, which the caller copies separately.
HgVarType convert_var_type(var_type kind) {
    switch (kind) {
        case var_type::floating: return HgVarType::kContinuous;
        case var_type::integer:
        case var_type::binary: return HgVarType::kInteger;
        case var_type::semi: return HgVarType::kSemiContinuous;
        case var_type::semi_int: return HgVarType::kSemiInteger;
    }
    // Reached only by a value outside the listed kinds, which is then treated as continuous.
    return HgVarType::kContinuous;
}

// Not an exact inverse of convert_var_type: a binary column sent to LINH and read back is an
// integer column, still held by whatever bounds came with it.
var_type convert_hg_var_type(HgVarType kind) {
    switch (kind) {
        case HgVarType::kContinuous: return var_type::floating;
        case HgVarType::kInteger: return var_type::integer;
        case HgVarType::kSemiContinuous: return var_type::semi;
        case HgVarType::kSemiInteger: return var_type::semi_int;
        case HgVarType::kImplicitInteger: return var_type::floating;
    }
    return var_type::floating;
}

// Fills the scalars, columns and rows first and the matrix last. A false answer after the size
// check therefore leaves `out` partly filled, and the caller must not use it.
bool hg_zb_converter::read_hg_model_from_lp_model(const zb::lp::lp_model& model, linh::HgLp& out) const {
    const std::size_t n = model.get_cols();
    const std::size_t m = model.get_rows();
    // LINH's counts, starts and indices are int, so the sizes are tested before any narrowing
    // cast. A model of 3,000,000,000 cells is refused here with `out` still untouched.
    if (n > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        m > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        model.get_cells() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        ZB_LOG_TO(linh, warning, "HG-ZB converter: model of %zd rows, %zd columns and %zd cells is too large", m, n,
                  model.get_cells());
        return false;
    }
    out.num_col_ = static_cast<int>(n);
    out.num_row_ = static_cast<int>(m);
    const std::shared_ptr<zb::lp::lp_storage>& storage = model.get_storage();
    if (storage) {
        out.model_name_ = storage->get_model_name();
        out.objective_name_ = storage->get_objective_name();
    }
    out.sense_ = model.get_maximization() ? linh::ObjSense::kMaximize : linh::ObjSense::kMinimize;
    out.offset_ = model.get_objective_offset();

    const auto& objective = model.get_objective_vector();
    out.col_cost_.assign(n, 0.0);
    // An objective vector shorter than the column count is allowed: the columns beyond it keep the
    // cost 0 assigned above.
    for (std::size_t j = 0; j < n && j < objective.size(); ++j) out.col_cost_[j] = objective.get(j);

    // Names are built in place, each at most c_name_capacity characters of
    // the storage's text up to its first NUL.
    const std::size_t described_cols = storage ? std::min<std::size_t>(storage->get_col_count(), n) : 0;
    out.col_names_.clear();
    out.col_names_.reserve(n);
    out.col_lower_.resize(n);
    out.col_upper_.resize(n);
    out.integrality_.assign(n, HgVarType::kContinuous);
    bool has_kind = false;
    // Names and kinds exist only in the storage, which may be missing or describe fewer columns
    // than the model has. Columns past its end stay continuous and get made-up names: with 5
    // described columns out of 7, the last two become var_5 and var_6.
    for (std::size_t j = 0; j < described_cols; ++j) {
        const zb::lp::column_info& column = storage->get_col_info(j);
        out.col_names_.emplace_back(capped_name(column.get_name().c_str()));
        out.integrality_[j] = convert_var_type(column.get_var_type());
        has_kind = has_kind || out.integrality_[j] != HgVarType::kContinuous;
    }
    for (std::size_t j = described_cols; j < n; ++j) out.col_names_.emplace_back(cut_name("var_" + std::to_string(j)));
    for (std::size_t j = 0; j < n; ++j) {
        // Bounds are read from the model, not the storage, so they are set for the undescribed
        // columns too.
        out.col_lower_[j] = model.get_lower_limit(j);
        out.col_upper_[j] = model.get_upper_limit(j);
    }
    // An empty kind array stands for a model with continuous columns only; convert_to_lp_model
    // reads it the same way, as floating columns.
    if (!has_kind) out.integrality_.clear();

    const std::size_t described_rows = storage ? std::min<std::size_t>(storage->get_row_count(), m) : 0;
    out.row_names_.clear();
    out.row_names_.reserve(m);
    out.row_lower_.resize(m);
    out.row_upper_.resize(m);
    for (std::size_t i = 0; i < described_rows; ++i)
        out.row_names_.emplace_back(capped_name(storage->get_row_info(i).name.c_str()));
    for (std::size_t i = described_rows; i < m; ++i) out.row_names_.emplace_back(cut_name("row_" + std::to_string(i)));
    for (std::size_t i = 0; i < m; ++i) {
        // The row's two sides go over as they are; no inequality type is passed, because the pair
        // of borders already carries it.
        out.row_lower_[i] = model.get_left_border(i);
        out.row_upper_[i] = model.get_right_border(i);
    }
    out.cost_row_location_ = -1;

    const std::size_t z = model.get_cells();
    // By now all but the matrix is filled in, yet a model without cells still counts as not
    // converted.
    if (z == 0) return false;
    linh::HgSparseMatrix& matrix = out.a_matrix_;
    matrix.format_ = linh::MatrixFormat::kColwise;
    matrix.num_col_ = out.num_col_;
    matrix.num_row_ = out.num_row_;
    // Column j owns the entries from start_[j] up to, but not including, start_[j + 1], hence one
    // start more than columns. Columns of 2, 0 and 3 cells give the starts 0, 2, 2, 5.
    matrix.start_.assign(n + 1, 0);
    matrix.index_.assign(z, 0);
    matrix.value_.assign(z, 0.0);
    std::size_t k = 0;
    const auto& columns = model.get_constraint_matrix().get_columns();
    for (std::size_t j = 0; j < n && j < columns.size(); ++j) {
        matrix.start_[j] = static_cast<int>(k);
        for (const auto& cell : columns[j].cells) {
            // The arrays have room for z entries, the count the model reports. Cells beyond that
            // are not written, but k goes on counting them, so the comparison after the loops sees
            // the true total.
            if (k < z) {
                matrix.value_[k] = cell.value;
                matrix.index_[k] = static_cast<int>(cell.row);
            }
            ++k;
        }
    }
    // Columns the matrix does not hold are empty: they start where the last cell ended.
    for (std::size_t j = columns.size(); j < n; ++j) matrix.start_[j] = static_cast<int>(k);
    // Too few cells would leave zero entries at the end of the arrays and too many would have been
    // dropped, so either mismatch rejects the model.
    if (n == 0 || k != z) {
        ZB_LOG_TO(linh, warning, "HG-ZB converter: Cell count (%zd) != last index (%zd)", z, n == 0 ? 0 : k);
        return false;
    }
    matrix.start_[n] = static_cast<int>(z);
    matrix.ensureColwise();
    return true;
}

// The linear part comes first and decides: a model with a quadratic objective but no matrix cells
// is refused there. Without quadratic cells the Hessian is not touched, which is why `out` has to
// come in empty.
bool hg_zb_converter::read_hg_model_from_lp_model(const zb::lp::lp_model& model, linh::HgModel& out) const {
    if (!read_hg_model_from_lp_model(model, out.lp_)) return false;
    const std::size_t q = model.get_objective_quad_count();
    if (q == 0) return true;
    const std::size_t n = static_cast<std::size_t>(out.lp_.num_col_);
    if (q > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        ZB_LOG_TO(linh, warning, "HG-ZB converter: quadratic objective of %zd cells is too large", q);
        return false;
    }
    linh::HgHessian& hessian = out.hessian_;
    hessian.dim_ = out.lp_.num_col_;
    hessian.format_ = linh::HgHessianFormat::kTriangular;
    hessian.start_.assign(n + 1, 0);
    hessian.index_.assign(q, 0);
    hessian.value_.assign(q, 0.0);
    const auto& columns = model.get_objective_quad().get_columns();
    std::size_t k = 0;
    for (std::size_t j = 0; j < n; ++j) {
        // Capped at q so that a start never points past the end of the index and value arrays,
        // even when the columns hold more cells than the model counted. The start is written
        // before the size test below, so a column without quadratic data still gets one.
        hessian.start_[j] = static_cast<int>(std::min(k, q));
        if (j >= columns.size()) continue;
        for (const auto& cell : columns[j].cells) {
            if (k < q) {
                hessian.index_[k] = static_cast<int>(cell.row);
                // A cell of 3 on the diagonal means 3x², which LINH's ½ x'Qx gives only with 6
                // there. An off-diagonal cell of 4 stays 4, because the triangle's entry stands
                // for both symmetric halves: ½(4 + 4) = 4.
                hessian.value_[k] = cell.row == j ? 2.0 * cell.value : cell.value;
            }
            ++k;
        }
    }
    if (k != q) ZB_LOG_TO(linh, warning, "HG-ZB converter: Quadratic cell count (%zd) != last index (%zd)", q, k);
    hessian.start_[n] = static_cast<int>(q);
    return true;
}

namespace {

// Stores LINH's Hessian as the storage's quadratic objective (the diagonal
// halved for the triangular format; a square one adds each half onto the
// symmetric cell) and warns when the accepted stores and the cells differ.
void store_hessian(const linh::HgHessian& hessian, zb::lp::lp_storage& storage) {
    const std::size_t d = static_cast<std::size_t>(hessian.dim_);
    // When the storage does not take the dimension, nothing is stored and the model goes on
    // without a quadratic part.
    if (!storage.init_objective_quad(d)) return;
    int accepted = 0;
    const bool square = hessian.format_ == linh::HgHessianFormat::kSquare;
    if (square || hessian.format_ == linh::HgHessianFormat::kTriangular)
        for (std::size_t c = 0; c < d; ++c) {
            for (int k = hessian.start_[c]; k < hessian.start_[c + 1]; ++k) {
                const std::size_t r = static_cast<std::size_t>(hessian.index_[static_cast<std::size_t>(k)]);
                const double v = hessian.value_[static_cast<std::size_t>(k)];
                // In the triangular format a diagonal 6 is stored as 3 and an off-diagonal 4 as 4.
                // In the square format the same 4 appears at (0, 1) and at (1, 0): each
                // contributes 2, and adding to what the cell already holds brings it back to 4.
                const double cell = square ? v / 2 + storage.get_objective_quad_item(r, c) : (r == c ? v / 2 : v);
                if (storage.set_objective_quad_item(r, c, cell)) ++accepted;
            }
        }
    if (static_cast<std::size_t>(accepted) != storage.get_objective_quad_count())
        ZB_LOG_TO(linh, warning, "HG-ZB converter: input Hg quadratic cells (%d) != LP storage non-zero cells (%d)",
                  accepted, static_cast<int>(storage.get_objective_quad_count()));
}

}  // namespace

// Builds in a fixed order: columns and rows, inequality types, Hessian, the model itself, then the
// cells. The Hessian goes into the storage before init_from_storage, so unlike in
// read_lp_model_from_hg_model no separate copy into the model follows.
bool hg_zb_converter::convert_to_lp_model(const linh::HgModel& model, zb::lp::lp_model& out) const {
    const linh::HgLp& lp = model.lp_;
    auto storage = std::make_shared<zb::lp::lp_storage>();
    storage->set_model_name(lp.model_name_);
    storage->set_objective_name(lp.objective_name_);
    storage->set_maximization(lp.sense_ == linh::ObjSense::kMaximize);
    storage->set_objective_offset(lp.offset_);
    if (lp.num_col_ <= 0 || lp.num_row_ <= 0 || lp.col_cost_.empty() || lp.col_names_.empty() ||
        lp.row_names_.empty()) {
        ZB_LOG_TO(linh, error, "Input Hg-model is empty");
        return false;
    }
    const std::size_t n = static_cast<std::size_t>(lp.num_col_);
    const std::size_t m = static_cast<std::size_t>(lp.num_row_);
    // The loops below index these arrays up to n and m without further tests, so short ones are
    // turned away here. Name arrays only have to be non-empty: a column or row past their end gets
    // an empty name.
    if (lp.col_cost_.size() < n || lp.col_lower_.size() < n || lp.col_upper_.size() < n || lp.row_lower_.size() < m ||
        lp.row_upper_.size() < m) {
        ZB_LOG_TO(linh, error, "Input Hg-model is empty");
        return false;
    }
    storage->reserve_objective_memory(n);
    // Kinds are used only when there is one for each column; otherwise all columns are floating.
    const bool kinds = lp.integrality_.size() == n;
    // Costs this small are noise of LINH's arithmetic and read as 0.
    constexpr double c_tiny_cost = 0x1p-51;
    for (std::size_t i = 0; i < n; ++i) {
        const zb::u64 index = storage->add_var(cut_name(i < lp.col_names_.size() ? lp.col_names_[i] : std::string()));
        zb::lp::column_info& column = storage->col_info(index);
        column.set_var_bound(lp.col_lower_[i], lp.col_upper_[i]);
        column.set_var_type(kinds ? convert_hg_var_type(lp.integrality_[i]) : var_type::floating);
        storage->update_objective_size(i + 1);
        const double cost = lp.col_cost_[i];
        // 2^-51 is about 4.4e-16, so a cost of 4e-16 is left out and one of 1e-15 is kept. Written
        // as a negated range test, it also lets a NaN cost through to the storage instead of
        // dropping it silently.
        if (!(cost >= -c_tiny_cost && cost <= c_tiny_cost)) storage->add_objective_item(index, cost);
    }
    for (std::size_t i = 0; i < m; ++i) {
        // The type is unknown at first because it follows from the borders:
        // create_ineq_type_by_borders sets it once all rows have theirs.
        const zb::u64 row = storage->add_row_info(
            zb::lp::ineq_type::unknown, cut_name(i < lp.row_names_.size() ? lp.row_names_[i] : std::string()));
        storage->set_row_borders(row, lp.row_lower_[i], lp.row_upper_[i]);
    }
    double min_value = std::numeric_limits<double>::infinity();
    double max_value = -std::numeric_limits<double>::infinity();
    // A copy, since ensureColwise may reorder the matrix in place and the input model is const.
    linh::HgSparseMatrix matrix = lp.a_matrix_;
    matrix.ensureColwise();
    matrix.range(min_value, max_value);
    storage->set_variable_min(min_value);
    storage->set_variable_max(max_value);
    storage->create_ineq_type_by_borders();

    const linh::HgHessian& hessian = model.hessian_;
    if (hessian.dim_ != 0) {
        // A Hessian of another dimension cannot be matched to the columns; it is skipped with a
        // warning and the linear model is still built.
        if (static_cast<std::size_t>(hessian.dim_) != n)
            ZB_LOG_TO(linh, warning, "Input Hg-model has Hessian dim (%zd) != vars (%zd)",
                      static_cast<std::size_t>(hessian.dim_), n);
        else
            store_hessian(hessian, *storage);
    }

    // A model is built only from a storage with cells: one placeholder cell
    // passes that test, then the matrix is loaded straight into the model's
    // columns and its row mesh rebuilt once.
    storage->add_cell(0, 0, 1.0);
    storage->validate_data();
    out.init_from_storage(storage, false);
    // The placeholder has to leave both the model and the storage before the real entries go in,
    // or it would remain as an extra coefficient of 1 in row 0, column 0.
    out.clear_constraint_matrix();
    storage->clear_cells();
    const std::size_t z = static_cast<std::size_t>(matrix.numNz());
    storage->reserve_cells_memory(z);
    for (std::size_t c = 0; c < n; ++c)
        for (int k = matrix.start_[c]; k < matrix.start_[c + 1]; ++k) {
            const std::size_t r = static_cast<std::size_t>(matrix.index_[static_cast<std::size_t>(k)]);
            const double v = matrix.value_[static_cast<std::size_t>(k)];
            // Each entry goes to the model and to the storage alike, so that the two describe the
            // same matrix. The model's row side is not usable until the mesh is rebuilt after the
            // loops.
            out.load_cell_to_constraint_matrix(r, c, v);
            storage->add_cell(r, c, v);
        }
    if (!out.rebuild_constraint_matrix_mesh()) {
        ZB_LOG_TO(linh, warning, "Error in rebuild constraint matrix mesh from model <%s>", lp.model_name_);
        return false;
    }
    return true;
}

// The linear model is complete before the Hessian is looked at. From then on the answer is true,
// even when the quadratic part has to be left out for its dimension or for want of a storage.
bool hg_zb_converter::read_lp_model_from_hg_model(const linh::HgModel& hg_model, const std::string& file_name,
                                                  zb::lp::lp_model& model) const {
    if (!read_lp_model_from_hg_lp(hg_model.lp_, file_name, model)) return false;
    const linh::HgHessian& hessian = hg_model.hessian_;
    if (hessian.dim_ == 0) return true;
    const std::size_t n = static_cast<std::size_t>(hg_model.lp_.num_col_);
    const std::size_t d = static_cast<std::size_t>(hessian.dim_);
    if (d != n) {
        ZB_LOG_TO(linh, warning, "Input Hg-model has Hessian dim (%zd) != vars (%zd)", d, n);
        return true;
    }
    const std::shared_ptr<zb::lp::lp_storage>& storage = model.get_storage();
    if (!storage) return true;
    store_hessian(hessian, *storage);
    // The model takes its quadratic part from the storage.
    for (std::size_t c = 0; c < d; ++c)
        for (int k = hessian.start_[c]; k < hessian.start_[c + 1]; ++k) {
            const std::size_t r = static_cast<std::size_t>(hessian.index_[static_cast<std::size_t>(k)]);
            // Reads the value back from the storage rather than from the Hessian, because there it
            // is already halved or, for a square Hessian, summed. Visiting a cell twice just
            // writes the same final value again.
            model.set_objective_quad_item(r, c, storage->get_objective_quad_item(r, c));
        }
    return true;
}

// More lenient than convert_to_lp_model: missing rows or entries are accepted and each nonzero
// cost is kept, however small. The cost, bound and border arrays are indexed without a size test,
// so they must cover num_col_ and num_row_.
bool hg_zb_converter::read_lp_model_from_hg_lp(const linh::HgLp& lp, const std::string& file_name,
                                               zb::lp::lp_model& model) const {
    auto storage = std::make_shared<zb::lp::lp_storage>();
    storage->set_file_name(file_name);
    storage->set_model_name(lp.model_name_);
    storage->set_objective_name(lp.objective_name_);
    storage->set_maximization(lp.sense_ == linh::ObjSense::kMaximize);
    storage->set_objective_offset(lp.offset_);
    const std::size_t n = static_cast<std::size_t>(lp.num_col_);
    const std::size_t m = static_cast<std::size_t>(lp.num_row_);
    // Names are taken all or none: if their number differs from the number of columns, each column
    // is called var_0, var_1 and so on. Rows follow the same rule with row_0.
    const bool col_names = lp.col_names_.size() == n;
    const bool row_names = lp.row_names_.size() == m;
    storage->update_objective_size(n);
    for (std::size_t j = 0; j < n; ++j) {
        const zb::u64 index = storage->add_var(cut_name(col_names ? lp.col_names_[j] : "var_" + std::to_string(j)));
        zb::lp::column_info& column = storage->col_info(index);
        column.set_var_bound(lp.col_lower_[j], lp.col_upper_[j]);
        // A shorter kind array is accepted; columns past its end keep the kind add_var gave them.
        if (j < lp.integrality_.size()) column.set_var_type(convert_hg_var_type(lp.integrality_[j]));
        if (lp.col_cost_[j] != 0) storage->add_objective_item(index, lp.col_cost_[j]);
    }
    for (std::size_t i = 0; i < m; ++i) {
        const zb::u64 row = storage->add_row_info(zb::lp::ineq_type::unknown,
                                                  cut_name(row_names ? lp.row_names_[i] : "row_" + std::to_string(i)));
        storage->set_row_borders(row, lp.row_lower_[i], lp.row_upper_[i]);
    }
    storage->create_ineq_type_by_borders();
    linh::HgSparseMatrix matrix = lp.a_matrix_;
    matrix.ensureColwise();
    // Must be tested before the normal path, as a model is built only from a storage with cells.
    // No placeholder is needed here: for_solver prepares the storage instead.
    if (m == 0 || matrix.numNz() == 0) {
        // Columns alone, or rows without a single entry (which keep their
        // sides): the model builder takes them with a free row.
        storage->validate_data();
        return model.init_from_storage(zb::lp::for_solver(storage), false) && model.rebuild_constraint_matrix_mesh();
    }
    for (std::size_t j = 0; j < n; ++j)
        for (int k = matrix.start_[j]; k < matrix.start_[j + 1]; ++k)
            storage->add_cell(static_cast<zb::u64>(matrix.index_[static_cast<std::size_t>(k)]), static_cast<zb::u64>(j),
                              matrix.value_[static_cast<std::size_t>(k)]);
    storage->validate_data();
    // The mesh is rebuilt only on a model that was built, and its result is the answer of the
    // whole conversion.
    if (!model.init_from_storage(storage, false)) return false;
    return model.rebuild_constraint_matrix_mesh();
}

// Works on the values alone; `out` is left untouched when they are flagged invalid or absent.
bool hg_zb_converter::convert_to_lp_solution(const linh::HgSolution& solution, zb::lp::lp_solution& out) const {
    if (!solution.value_valid) {
        ZB_LOG_TO(linh, warning, "H-solution has invalid values.");
        return false;
    }
    if (solution.col_value.empty()) {
        ZB_LOG_TO(linh, warning, "H-solution is empty.");
        return false;
    }
    zb::math::vec_t<double> values(solution.col_value.size());
    for (std::size_t j = 0; j < solution.col_value.size(); ++j) values.set(j, solution.col_value[j]);
    out.set_full_x(values);
    // Infinity and the cleared valid flag mark the objective as not yet computed, so the point
    // cannot pass for a checked solution before set_solution has evaluated it.
    out.set_objective_value(std::numeric_limits<double>::infinity());
    out.set_valid(false);
    return true;
}

// Clears `out` first, so a refused empty solution leaves nothing of an earlier one behind. On
// success only the column values are filled and flagged valid; row values and duals are not
// supplied.
bool hg_zb_converter::convert_to_hg_solution(const zb::lp::lp_solution& solution, linh::HgSolution& out) const {
    out.clear();
    if (solution.get_x_size() == 0) {
        ZB_LOG_TO(linh, warning, "Input LP solution is empty.");
        return false;
    }
    out.col_value.resize(solution.get_x_size());
    for (std::size_t j = 0; j < out.col_value.size(); ++j) out.col_value[j] = solution.get_x(j);
    out.value_valid = true;
    return true;
}

}  // namespace linhg

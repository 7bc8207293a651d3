/*
 * Carries a linear model through the presolver and back. Loading copies an LP model into a problem
 * builder, presolving runs cycles on the built problem and converts the last reduced problem to a
 * new LP model, and postsolving takes a solution of that model back through the kept cycle records
 * to the input model. The steps share member state: the builder feeds the presolve, while the
 * records, the input problem and the row map it leaves are what the postsolve reads, so the calls
 * must come in that order. The presolver minimises, so a maximisation's objective and duals change
 * sign on the way in and again on the way out.
 */
#include "solvers/plps/plps_wrapper.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/services/log.h"
#include "model/lp_model.h"
#include "model/lp_storage.h"
#include "solvers/plps/problem/plps_param.h"
#include "solvers/plps/presolve/compensated_sum.h"
#include "solvers/plps/presolve/postsolve.h"
#include "solvers/plps/presolve_run.h"
#include "solvers/plps/problem/problem_builder.h"

namespace plps {

namespace {

constexpr double c_inf = std::numeric_limits<double>::infinity();

// Keeps the first 250 bytes of a name: one of 250 passes unchanged, one of 251 loses its last
// byte. Names are cut both on loading and on writing the presolved model, and the second cut
// leaves an already cut name as it is. The text must not be null, because it initialises a
// std::string.
std::string cut_name(const char* text) {
    std::string name(text);
    if (name.size() > 250) name.resize(250);
    return name;
}

// Why the presolver cannot carry `model`, or empty: its problem is linear
// with an objective factor of 1 and has no semi-continuous columns, so a
// presolved model of another problem would come back as if it were this one.
bool refuse_uncarriable(const zb::lp::lp_model& model, const zb::lp::lp_storage* storage, const std::string& name) {
    // Returns true for a refusal, after logging its reason, and false when none of the checks
    // objects. The two objective checks need only the model; the column check below needs its
    // storage.
    if (model.get_objective_quad_count() != 0) {
        ZB_LOG_TO(plps, error,
                  "Input LP model <%s> has a quadratic objective part (%zd cells): PLPS presolves linear models only.",
                  name, model.get_objective_quad_count());
        return true;
    }
    if (model.get_objective_scale_factor() != 1.0) {
        ZB_LOG_TO(plps, error,
                  "Input LP model <%s> has an objective scale factor of %g: PLPS presolves models with factor 1 only.",
                  name, model.get_objective_scale_factor());
        return true;
    }
    // Column kinds are read from the storage alone, so without one there is nothing more to check.
    if (storage == nullptr) return false;
    // The model and its storage may count columns differently; the smaller count keeps the storage
    // lookup in range.
    const std::size_t n = std::min<std::size_t>(model.get_cols(), storage->get_col_count());
    for (std::size_t j = 0; j < n; ++j) {
        const zb::lp::var_type kind = storage->get_col_info(j).get_var_type();
        if (kind != zb::lp::var_type::semi && kind != zb::lp::var_type::semi_int) continue;
        ZB_LOG_TO(plps, error,
                  "Input LP model <%s> has a semi-continuous or semi-integer column <%s> (%zd): PLPS cannot carry "
                  "it.",
                  name, storage->get_col_info(j).get_name().c_str(), j);
        return true;
    }
    return false;
}

}  // namespace

plps_wrapper::plps_wrapper() = default;

plps_wrapper::~plps_wrapper() = default;

// Afterwards run_presolver returns empty until another model is loaded. The cycle records, the
// input problem, the input model and the row map stay, so a postsolve of an earlier presolve still
// works.
void plps_wrapper::free() { m_builder.reset(); }

int plps_wrapper::last_status() const {
    // The emptiness test must come first, since back() on an empty vector is undefined. A last
    // record without a result also reads as 0.
    if (m_results.empty() || !m_results.back()->result) return 0;
    return static_cast<int>(m_results.back()->result->status);
}

bool plps_wrapper::load_from_lp_model(const std::shared_ptr<zb::lp::lp_model>& model, bool relaxation) {
    m_input_model = model;
    if (!model) {
        ZB_LOG_TO(plps, error, "Empty LP model for PLPS wrapper");
        return false;
    }
    if (m_builder) ZB_LOG_TO(plps, warning, "Previous problem builder will be destroyed.");
    m_builder = std::make_shared<ProblemBuilder>();
    ProblemBuilder& builder = *m_builder;

    // May be null: names then come from the indices and every column is loaded as continuous.
    const zb::lp::lp_storage* storage = model->get_storage().get();
    const std::string model_name = storage != nullptr ? storage->get_model_name() : std::string();
    builder.setProblemName(model_name.empty() ? std::string("plps_model") : model_name + "_presolved");
    builder.setObjectiveName(storage != nullptr ? storage->get_objective_name() : std::string());
    builder.setMaximise(model->get_maximization());

    const int nnz = static_cast<int>(model->get_cells());
    const int cols = static_cast<int>(model->get_cols());
    const int rows = static_cast<int>(model->get_rows());
    // A model with rows and columns but no cells is refused as well. Dropping the builder on this
    // and the later refusals makes a following run_presolver return empty instead of presolving a
    // half-filled problem.
    if (nnz == 0 || cols == 0 || rows == 0) {
        ZB_LOG_TO(plps, error, "Input LP model is empty: rows = %d; cols = %d; non-zero cells = %d", rows, cols, nnz);
        m_builder.reset();
        return false;
    }
    builder.reserve(nnz, rows, cols);
    // The column loop below reads one objective coefficient per column, so the vector must match
    // the column count exactly.
    const int objective_count = static_cast<int>(model->get_objective_vector().size());
    if (objective_count != cols) {
        ZB_LOG_TO(plps, error, "Input LP model is invalid: cols (%d) != obj coefs (%d)", cols, objective_count);
        m_builder.reset();
        return false;
    }
    if (refuse_uncarriable(*model, storage, model_name)) {
        m_builder.reset();
        return false;
    }

    // Turns a maximisation into a minimisation: maximising 3x + 5 is loaded as coefficient -3 and
    // offset -5. The maximise flag set above lets get_lp_model_from_problem turn the signs back.
    const double sign = model->get_maximization() ? -1.0 : 1.0;
    builder.setObjOffset(model->get_objective_offset() * sign);
    builder.setNumCols(cols);
    for (int j = 0; j < cols; ++j) {
        builder.setObj(j, model->get_objective_coef(at(j)) * sign);
        // Infinite limits become the bounds' infinity flags.
        builder.setColBounds(j, model->get_lower_limit(at(j)), model->get_upper_limit(at(j)));
        // These defaults hold for a column beyond the storage's count: it is continuous and takes
        // its name from its index.
        std::string name;
        zb::lp::var_type kind = zb::lp::var_type::floating;
        if (storage != nullptr && static_cast<std::size_t>(j) < storage->get_col_count()) {
            name = cut_name(storage->get_col_info(at(j)).get_name().c_str());
            kind = storage->get_col_info(at(j)).get_var_type();
        } else {
            name = zb::ssb("var_%zd", static_cast<std::size_t>(j)).c_str();
        }
        // Covers a column that the storage lists without a name: column 3 becomes "x_3", while a
        // column outside the storage was already named "var_3".
        if (name.empty()) name = zb::ssb("x_%d", j).c_str();
        builder.setColName(j, std::move(name));
        // With relaxation the test is false for every column, whatever its kind, but the limits
        // set above are untouched: a binary column stays within its own limits and merely loses
        // integrality. Semi-integer columns never get here, as refuse_uncarriable has turned them
        // away.
        builder.setColIntegral(j,
                               !relaxation && (kind == zb::lp::var_type::integer || kind == zb::lp::var_type::binary));
    }

    builder.setNumRows(rows);
    for (int i = 0; i < rows; ++i) {
        // The flags follow the borders themselves: a ranged row keeps both
        // sides and a row without borders is free, whatever kind the row
        // description names.
        builder.setRowBounds(i, model->get_left_border(at(i)), model->get_right_border(at(i)));
        std::string name;
        if (storage != nullptr && static_cast<std::size_t>(i) < storage->get_row_count())
            name = cut_name(storage->get_row_info(at(i)).get_name().c_str());
        else
            name = zb::ssb("row_%zd", static_cast<std::size_t>(i)).c_str();
        builder.setRowName(i, std::move(name));
    }

    // The cells come from the model's own constraint matrix, not from the storage, which has
    // served only for names and column kinds.
    const auto& columns = model->get_constraint_matrix().get_columns();
    for (std::size_t j = 0; j < columns.size(); ++j)
        for (const auto& cell : columns[j].cells)
            builder.addEntry(static_cast<int>(cell.row), static_cast<int>(j), cell.value);

    ZB_LOG_TO(plps, info, "Problem builder : filled from LP model <%s>", model_name);
    return true;
}

namespace {

// Takes the counts of a problem by value, so they outlast a later move of that problem. They are
// doubles to make the divisions in change_measure real ones: 10 rows removed of 100 give 0.1,
// where integers would give 0.
struct problem_size {
    double rows = 0;
    double cols = 0;
    double nnz = 0;
    explicit problem_size(const Problem& p) : rows(p.getNRows()), cols(p.getNCols()), nnz(p.getNnz()) {}
};

// The magnitude of the smallest relative reduction of rows, columns and
// nonzeros; 0 when a count before, or the rows or nonzeros after, are 0.
double change_measure(const problem_size& before, const problem_size& after) {
    // Guards the divisions and also reports a problem emptied of rows or nonzeros as unchanged,
    // which ends the presolve cycles under a positive threshold. Otherwise the least reduced count
    // decides: going from 100 rows, 200 columns and 1000 nonzeros to 90, 190 and 700 gives 0.1,
    // 0.05 and 0.3, hence 0.05.
    if (before.rows == 0 || before.cols == 0 || before.nnz == 0 || after.rows == 0 || after.nnz == 0) return 0.0;
    return std::abs(std::min({(before.rows - after.rows) / before.rows, (before.cols - after.cols) / before.cols,
                              (before.nnz - after.nnz) / before.nnz}));
}

// Whether a row of a reduced problem is left out of its presolved model:
// a redundant row, or one without sides.
bool left_out(const RowFlags& flags) {
    // One finite side is enough to keep a row that is not redundant. The row map in run_presolver
    // and the conversion to an LP model both rely on this test; if they used different ones, duals
    // would land on the wrong rows.
    return flags.test(RowFlag::kRedundantRow) ||
           (flags.test(RowFlag::kLhsInfinite) && flags.test(RowFlag::kRhsInfinite));
}

}  // namespace

// Needs both problems intact. The cycle loop calls change_measure on saved counts instead, because
// the problem before a later cycle has been moved away by the time the two are compared.
double plps_wrapper::get_max_diff_problems(const Problem& before, const Problem& after) {
    return change_measure(problem_size(before), problem_size(after));
}

std::shared_ptr<zb::lp::lp_model> plps_wrapper::run_presolver(bool dual_postsolve) {
    // Drops what an earlier run derived for its output, so that a run that fails early leaves no
    // old model, row map or duals to be read as its own.
    m_presolved_model.reset();
    m_output_rows.clear();
    m_row_duals.clear();
    if (!m_builder) return nullptr;
    m_input_problem = std::make_shared<Problem>(m_builder->build());

    const int cycles = plps_param::get_int(plps_param::presolve_cycles);
    const double threshold = plps_param::get_double(plps_param::cycle_threshold);
    std::shared_ptr<Problem> current = m_input_problem;
    // Holds the outcome of the latest cycle only. It stays false when the cycle count is below 1,
    // and the run then returns empty.
    bool usable = false;
    for (int step = 1; step <= cycles; ++step) {
        // The first cycle works on a copy of the input problem, which the
        // postsolve's objective check reads; every later cycle takes the
        // previous cycle's reduced problem by move (postsolve needs only the
        // cycles' postsolve storages, which keep their own input copies).
        auto record = std::make_shared<result_info>();
        // Must be taken before the next statement, which from the second cycle on moves the
        // contents out of *current.
        const problem_size before(*current);
        record->problem =
            step == 1 ? std::make_shared<Problem>(*current) : std::make_shared<Problem>(std::move(*current));
        record->result = std::make_shared<PresolveResult>();
        // Stored before the cycle runs, so last_status can report the status of a cycle that
        // fails.
        m_results.push_back(record);
        const bool ok = presolve_and_solve(record->problem, *record->result, step, dual_postsolve);
        usable = ok;
        const double change = change_measure(before, problem_size(*record->problem));
        // The cycle that falls below the threshold still counts: its record is kept and its
        // problem is the one converted. With a threshold of 0.01, a cycle measured at 0.05 is
        // followed by another, and one at 0.004 is the last.
        if (!ok || change < threshold) break;
        // Shares the record's problem, and the next cycle moves from it. After the loop only the
        // newest record therefore holds a problem fit to read; older ones are needed just for
        // their postsolve data.
        current = record->problem;
    }
    ZB_LOG_TO(plps, info, "PLPS presolving is finished: steps(cycles) = %zd", m_results.size());
    // A cycle that proved the problem infeasible or unbounded leaves a
    // problem that is not a reduction of the input: no model comes back.
    if (!usable || m_results.empty()) return nullptr;
    const Problem& reduced = *m_results.back()->problem;
    m_presolved_model = get_lp_model_from_problem(reduced);
    int kept = 0;
    // Numbers the kept rows in the order in which the conversion adds them: if the middle one of
    // three rows is left out, the map is 0, -1, 1. take_reduced_duals reads it to put duals back
    // in place.
    for (const RowFlags& flags : reduced.matrix.rowFlagList) m_output_rows.push_back(left_out(flags) ? -1 : kept++);
    return m_presolved_model;
}

// Works in two stages. Columns, then rows that still constrain something, go into a new storage,
// and the model is initialised from it; only then are the matrix cells loaded, with row indices
// translated past the dropped rows. All columns are kept in order, so column j of the result is
// column j of the problem.
std::shared_ptr<zb::lp::lp_model> plps_wrapper::get_lp_model_from_problem(const Problem& problem) const {
    const int rows = problem.getNRows();
    const int cols = problem.getNCols();
    auto model = std::make_shared<zb::lp::lp_model>();
    auto storage = std::make_shared<zb::lp::lp_storage>();
    // Reverses the sign change made on loading: a maximisation held as coefficient -3 and offset
    // -5 is written as 3 and 5.
    const double sign = problem.maximise ? -1.0 : 1.0;
    storage->set_file_name("plps");
    storage->set_model_name(problem.name);
    storage->set_objective_name(problem.objective_name);
    storage->set_maximization(problem.maximise);
    storage->set_objective_offset(problem.offset * sign);
    // A problem presolved to no rows or no columns is a success: its
    // storage keeps what is left (columns, bounds, objective and the
    // offset that carries the removed columns' share of the optimum).
    if ((cols != 0 && (problem.objective.empty() || problem.col_names.empty())) ||
        (rows != 0 && problem.row_names.empty())) {
        ZB_LOG_TO(plps, error, "Input problem <%s> is empty", problem.name);
        return nullptr;
    }
    // The loops below index the names by row and column without further tests, so shorter lists
    // must be stopped here.
    if (problem.col_names.size() < static_cast<std::size_t>(cols) ||
        problem.row_names.size() < static_cast<std::size_t>(rows)) {
        ZB_LOG_TO(plps, error,
                  "Input problem: variable names count(%zd) < column count(%zd)  or row(constraint) names count(%zd) < "
                  "row count(%zd)",
                  problem.col_names.size(), static_cast<std::size_t>(cols), problem.row_names.size(),
                  static_cast<std::size_t>(rows));
        return nullptr;
    }
    if (problem.objective.size() != static_cast<std::size_t>(cols)) {
        ZB_LOG_TO(plps, error, "Input problem: objective coefficients count(%zd) != column count(%zd)",
                  problem.objective.size(), static_cast<std::size_t>(cols));
        return nullptr;
    }

    // Counted only to be compared with the problem's own totals after the loop. A difference is
    // logged and the conversion goes on.
    int integers = 0;
    int floating = 0;
    for (int j = 0; j < cols; ++j) {
        const ColFlags flags = problem.domains.flags[at(j)];
        // The flag decides, not the stored number: a bound flagged infinite is written as infinite
        // whatever value its slot holds.
        const double lower = flags.test(ColFlag::kLowerInfinite) ? -c_inf : problem.domains.lower_bounds[at(j)];
        const double upper = flags.test(ColFlag::kUpperInfinite) ? c_inf : problem.domains.upper_bounds[at(j)];
        const zb::u64 k = storage->add_var(zb::lp::name_string(cut_name(problem.col_names[at(j)].c_str()).c_str()));
        zb::lp::column_info& info = storage->col_info(k);
        info.set_var_block_index(zb::lp::c_unknown_var_block);
        info.set_var_bound(lower, upper);
        // Binary requires the integer flag to be the only one set among the low seven bits,
        // together with limits of exactly 0 and 1. An integer column with limits 0 and 2, or with
        // another of those flags set, does not become binary.
        const bool integral_only = (flags.bits() & 0x7f) == static_cast<std::uint8_t>(ColFlag::kIntegerCol);
        if (integral_only && lower == 0.0 && upper == 1.0) {
            info.set_binary();
            ++integers;
        } else if (flags.test(ColFlag::kIntegerCol, ColFlag::kImpliedIntegerCol)) {
            info.set_integer();
            ++integers;
        } else {
            info.set_double();
            ++floating;
        }
        storage->add_objective_item(static_cast<zb::u64>(j), problem.objective[at(j)] * sign);
    }
    // An all-zero objective still gives the model one coefficient per column.
    storage->update_objective_size(static_cast<zb::u64>(cols));
    if (integers != problem.integer_count)
        ZB_LOG_TO(plps, warning, "Integer variables(%d) in LP storage != Integer variables(%d) in Problem", integers,
                  problem.integer_count);
    if (floating != problem.continuous_count)
        ZB_LOG_TO(plps, warning, "Double(REAL) variables(%d) in LP storage != Double(REAL) variables(%d) in Problem",
                  floating, problem.continuous_count);

    const ConstraintMatrix& matrix = problem.matrix;
    // Maps a row of the problem to its row in the storage. Dropped rows keep c_no_index, by which
    // the cell loop below knows to skip their cells.
    std::vector<zb::u64> row_map(static_cast<std::size_t>(rows), zb::c_no_index);
    int dropped = 0;
    for (int i = 0; i < rows; ++i) {
        const RowFlags flags = matrix.rowFlagList[at(i)];
        if (left_out(flags)) {
            ++dropped;
            continue;
        }
        const zb::u64 k = storage->add_row_info(
            zb::lp::ineq_type::unknown, zb::lp::name_string(cut_name(problem.row_names[at(i)].c_str()).c_str()));
        storage->set_row_borders(k, flags.test(RowFlag::kLhsInfinite) ? -c_inf : matrix.leftSides[at(i)],
                                 flags.test(RowFlag::kRhsInfinite) ? c_inf : matrix.rightSides[at(i)]);
        row_map[at(i)] = k;
    }
    if (dropped != 0)
        ZB_LOG_TO(plps, info, "PLPS output model: dropped <%d> non-constraining rows (redundant/free) of <%d>", dropped,
                  rows);
    // The rows were added with an unknown type, so this has to wait until their borders are set.
    storage->create_ineq_type_by_borders();
    if (storage->get_row_count() == 0 || cols == 0) {
        // Nothing is left for a solver's matrix (the solver form cannot hold
        // a model without rows or columns): the model carries the storage
        // only, and every remaining column is bounded by its limits alone.
        ZB_LOG_TO(plps, info, "PLPS output model <%s> has no rows or no columns left: rows = %d; cols = %d",
                  problem.name, static_cast<int>(storage->get_row_count()), cols);
        model->attach_storage(storage);
        return model;
    }

    // init_from_storage refuses a storage without cells: one placeholder
    // cell is loaded and replaced by the problem's matrix right after.
    storage->add_cell(0, 0, 1.0);
    storage->validate_data();
    if (!model->init_from_storage(storage, false)) {
        ZB_LOG_TO(plps, warning, "Error in rebuild constraint matrix mesh from model <%s>", problem.name);
        return nullptr;
    }
    // Takes the placeholder out of both the model and the storage. Left in place, its 1.0 would
    // count as a real coefficient of the first row and column.
    model->clear_constraint_matrix();
    storage->clear_cells();
    model->set_initial_constraint_cell_count(static_cast<std::size_t>(problem.getNnz()));
    for (int j = 0; j < cols; ++j) {
        const SparseVectorView column = matrix.getColumnCoefficients(j);
        for (int k = 0; k < column.length; ++k) {
            // Cell indices refer to the reduced problem's rows, which shift once a row is dropped.
            // A translated cell goes to the model's matrix and to the storage alike, so that the
            // two describe the same constraints.
            const zb::u64 r = row_map[at(column.indices[k])];
            if (r == zb::c_no_index) continue;
            model->load_cell_to_constraint_matrix(r, static_cast<std::size_t>(j), column.values[k]);
            storage->add_cell(r, static_cast<zb::u64>(j), column.values[k]);
        }
    }
    // Runs after the last cell is loaded, since the mesh is built from the matrix as it then
    // stands.
    if (!model->rebuild_constraint_matrix_mesh()) {
        ZB_LOG_TO(plps, warning, "Error in rebuild constraint matrix mesh from model <%s>", problem.name);
        return nullptr;
    }
    return model;
}

// Resets the target first, so nothing from an earlier use survives. Only the x values are copied;
// the dual part is filled separately by take_reduced_duals.
bool plps_wrapper::get_solp_from_lp_solution(Solution& out, const zb::lp::lp_solution& in) {
    out = Solution{};
    out.primal_values.resize(in.get_x_size());
    for (std::size_t j = 0; j < in.get_x_size(); ++j) out.primal_values[j] = in.get_x(j);
    return true;
}

bool plps_wrapper::get_lp_solution_from_solp(zb::lp::lp_solution& out, const Solution& in) {
    out.init(in.primal_values.size());
    for (std::size_t j = 0; j < in.primal_values.size(); ++j) out.set_x(j, in.primal_values[j]);
    return true;
}

// Makes all its checks before the first write, so a refusal leaves the solution primal and the
// postsolve carries on with x values alone.
bool plps_wrapper::take_reduced_duals(Solution& reduced, const std::vector<double>* row_duals,
                                      const std::vector<double>* reduced_costs) const {
    if (row_duals == nullptr || reduced_costs == nullptr || !m_input_problem || m_results.empty()) return false;
    // Duals have to pass back through every cycle, so a single record without dual data rules them
    // out for the whole chain.
    for (const std::shared_ptr<result_info>& record : m_results)
        if (!record || !record->result || !record->result->postsolve.is_dual()) return false;
    // The caller's duals count only rows that reached the presolved model, which are the
    // non-negative entries of the map.
    const std::size_t kept = static_cast<std::size_t>(
        std::count_if(m_output_rows.begin(), m_output_rows.end(), [](int row) { return row >= 0; }));
    if (row_duals->size() != kept || reduced_costs->size() != reduced.primal_values.size()) return false;
    // The presolver minimises: a maximisation's duals come in negated.
    const double sign = m_input_problem->maximise ? -1.0 : 1.0;
    reduced.type = PostsolveType::dual;
    // A left-out row constrains nothing, so its dual stays 0. With the map 0, -1, 1 and duals 4
    // and 7 of a maximisation, the reduced problem gets -4, 0, -7.
    reduced.row_duals.assign(m_output_rows.size(), 0.0);
    for (std::size_t i = 0; i < m_output_rows.size(); ++i)
        if (m_output_rows[i] >= 0) reduced.row_duals[i] = sign * (*row_duals)[at(m_output_rows[i])];
    // Reduced costs need no map, because the conversion keeps every column in its place.
    reduced.reduced_costs.resize(reduced_costs->size());
    for (std::size_t j = 0; j < reduced_costs->size(); ++j) reduced.reduced_costs[j] = sign * (*reduced_costs)[j];
    return true;
}

bool plps_wrapper::run_postsolver(const zb::lp::lp_solution& reduced_solution, const std::vector<double>* row_duals,
                                  const std::vector<double>* reduced_costs) {
    Solution reduced;
    get_solp_from_lp_solution(reduced, reduced_solution);
    m_row_duals.clear();
    if (m_results.empty()) {
        ZB_LOG_TO(plps, warning, "PLPS result list is empty.");
        return false;
    }
    // Remembers whether duals entered the chain; without them the block after the loop leaves the
    // row duals empty.
    const bool dual = take_reduced_duals(reduced, row_duals, reduced_costs);
    // Compares before it decrements, so three records are visited as 2, 1, 0 and the unsigned
    // index does not wrap inside the loop. The order matters: a cycle's storage expects a solution
    // in the size which that cycle produced.
    for (std::size_t index = m_results.size(); index-- > 0;) {
        const std::shared_ptr<result_info>& record = m_results[index];
        if (!record || !record->result) {
            ZB_LOG_TO(plps, error, "Presolve result is invalid! (index = %zd)", index);
            return false;
        }
        const PostsolveStorage& storage = record->result->postsolve;
        Solution restored;
        // A nonzero return is only a warning: the restored values are still passed on to the older
        // cycles and stored in the input model.
        if (Postsolve(storage.tolerances).undo(reduced, restored, storage) != 0)
            ZB_LOG_TO(plps, warning,
                      "Postsolve feasibility check reported a violation (step %d, interim solution size = %zd); "
                      "keeping reconstructed solution for host verification.",
                      static_cast<int>(index), reduced_solution.get_x_size());
        // The solution restored here is the reduced solution of the next older cycle; after the
        // last pass it is that of the input problem.
        reduced = std::move(restored);
    }

    // Duals are handed out only if the solution is still of dual type after the last undo and has
    // one value per input row. Otherwise the list stays empty, though the x values are stored all
    // the same.
    if (dual && reduced.type == PostsolveType::dual && m_input_problem &&
        reduced.row_duals.size() == static_cast<std::size_t>(m_input_problem->getNRows())) {
        const double sign = m_input_problem->maximise ? -1.0 : 1.0;
        m_row_duals.resize(reduced.row_duals.size());
        for (std::size_t i = 0; i < reduced.row_duals.size(); ++i) m_row_duals[i] = sign * reduced.row_duals[i];
    }

    // Carries x values alone. The infinite objective and the cleared valid flag keep it from
    // claiming a value or feasibility that has not been established here.
    zb::lp::lp_solution solution;
    get_lp_solution_from_solp(solution, reduced);
    solution.set_objective_value(c_inf);
    solution.set_valid(false);
    if (m_input_model) m_input_model->set_solution(solution, true);

    if (m_input_problem && m_input_model) {
        const Problem& input = *m_input_problem;
        // Recomputes the objective from the input problem's coefficients as a cross-check on the
        // model's value. The sum is in the minimising sense and is negated for a maximisation:
        // offset -5, coefficient -3 and x = 2 sum to -11, compared as 11.
        CompensatedSum sum(input.offset);
        for (std::size_t j = 0; j < input.objective.size() && j < reduced.primal_values.size(); ++j)
            sum.add(input.objective[j] * reduced.primal_values[j]);
        const double p = input.maximise ? -sum.value() : sum.value();
        const double v = m_input_model->get_objective_value();
        // The tolerance is relative: 2e-6 for an objective of 200, and 0 for an objective of
        // exactly 0, where any difference is logged. A mismatch does not change the return value.
        const double slack = std::abs(1e-8 * p);
        if (v > p + slack || v < p - slack)
            ZB_LOG_TO(plps, warning, "Objective value in PLPS problem (%f) != objective value in LP model (%f)", p, v);
    }
    return true;
}

}  // namespace plps

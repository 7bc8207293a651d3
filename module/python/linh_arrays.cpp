/*
 * Turns Python calls into calls on a solver object, with arrays in place of raw pointers and
 * tuples headed by the status in place of output arguments. On the way in, array lengths are
 * compared with the counts passed beside them, and a short array gives the error status without
 * reaching the solver. On the way out, buffers are sized from the loaded model or from a first
 * counting call, filled by the solver and copied into new arrays. User callbacks are wrapped in a
 * record that owns the Python references and takes the interpreter lock itself.
 */
#include "module/python/linh_arrays.h"

#include <algorithm>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace zb::py_api::linh_arrays {

namespace {

using linh::HgStatus;

// Arrays refused here and calls refused by the solver give Python the same number, so callers need
// one test for both.
constexpr int c_error = static_cast<int>(HgStatus::kError);

// Python sees plain integers; the code below treats 0 as success and also returns it when there is
// nothing to compute.
int status(HgStatus value) { return static_cast<int>(value); }

// Whether an array holds the `count` elements the facade will read or write;
// a count of 0 or less needs nothing (the facade refuses negative counts).
template <typename Array>
bool holds(const Array& array, long long count) {
    // The comparison is made in long long so that neither side is narrowed. A size of 2 fails for
    // a count of 3, a size of 5 passes and the extra elements are ignored, and a count of -1
    // passes here whatever the size.
    return count <= 0 || static_cast<long long>(array.size()) >= count;
}

// The dimensions are read from the solver's current model at each call, so buffers follow rows and
// columns added or deleted in between.
int num_col(const linh_solver* h) { return h->getLp().num_col_; }
int num_row(const linh_solver* h) { return h->getLp().num_row_; }

template <typename T>
py::array_t<T> to_array(const std::vector<T>& values) {
    // Through a list, as the layer's results always are.
    return py::array_t<T>(py::list(py::cast(values)));
}

// The column values of a solution as a new record of `columns` entries
// copied from the start of `values`.
linh::HgSolution dense_solution(const double* values, int columns) {
    // Only the column values are filled; the other members of the record keep their defaults. With
    // no columns the vector stays empty and `values` is not read.
    linh::HgSolution solution;
    if (columns > 0) solution.col_value.assign(values, values + columns);
    return solution;
}

// Dense and sparse results of the basis solves and reduced rows/columns:
// `call` fills the value vector and, for the sparse form, the count and the
// index vector.
template <typename Call>
py::tuple vector_result(int dimension, bool sparse, Call call) {
    // A negative dimension is raised to 0 first, because converting it to size_t would ask for an
    // enormous vector.
    std::vector<double> values(static_cast<std::size_t>(std::max(dimension, 0)), 0.0);
    std::vector<int> indices(sparse ? values.size() : 0, 0);
    int count = 0;
    int st = 0;
    // With dimension 0 the solver is not called and the status stays 0. In the dense form, call
    // receives null pointers for the count and the indexes, so every callable passed in has to
    // accept them.
    if (dimension > 0) st = status(call(values.data(), sparse ? &count : nullptr, sparse ? indices.data() : nullptr));
    // The index array keeps the length of the dimension, not of the count. With dimension 5 and
    // count 2, Python gets five values, the number 2 and five indexes, and has to use the count to
    // know how many belong to the result.
    if (sparse) return py::make_tuple(st, to_array(values), count, to_array(indices));
    return py::make_tuple(st, to_array(values));
}

// Like vector_result, but for rays, where existence is a separate answer: the tuple is (status,
// exists, values). The values start at zero, so they are defined even if the solver writes
// nothing.
template <typename Call>
py::tuple ray_result(int dimension, Call call) {
    bool exists = false;
    std::vector<double> values(static_cast<std::size_t>(std::max(dimension, 0)), 0.0);
    // An empty model dimension means no ray to fetch, so the answer is status 0, False and an
    // empty array, with no solver call.
    if (dimension <= 0) return py::make_tuple(0, false, to_array(values));
    const int st = status(call(exists, values.data()));
    return py::make_tuple(st, exists, to_array(values));
}

// (status, value) of a typed getter; text values become str (UTF-8).
template <typename T, typename Get>
py::tuple typed_value(Get get) {
    // Value initialisation gives 0, False or an empty text, so the tuple holds a defined value
    // even when the getter fails and leaves it alone. T has to be named by the caller, since it
    // cannot be deduced from the callable.
    T value{};
    const int st = status(get(value));
    return py::make_tuple(st, value);
}

bool interpreter_finalizing() {
#if PY_VERSION_HEX >= 0x030D0000
    // Python 3.13 made this query public; earlier versions offer it only under the underscored
    // name.
    return Py_IsFinalizing() != 0;
#else
    return _Py_IsFinalizing() != 0;
#endif
}

// The Python callable and user data of an installed callback, held by
// counted references for as long as the solver holds the forwarding
// function. They are called, under the interpreter lock, only on the thread
// that installed them.
struct python_callback {
    py::object callable;
    py::object user_data;
    // The thread that built the record, which is the one that called linh_setCallback. Calls on
    // other threads are compared with it.
    std::thread::id thread;

    // Must run with the interpreter lock held, as it does inside a Python call, because copying
    // the handles into the parameters changes reference counts.
    python_callback(py::object c, py::object d)
        : callable(std::move(c)), user_data(std::move(d)), thread(std::this_thread::get_id()) {}
    // Copying is ruled out because a copy would raise reference counts on whatever thread the
    // solver happens to copy the function. The record is shared through a shared_ptr instead.
    python_callback(const python_callback&) = delete;
    python_callback& operator=(const python_callback&) = delete;
    // May run on any thread and at any time, whenever the last copy of the forwarding function
    // goes away, so it can assume neither the lock nor a live interpreter.
    ~python_callback() {
        // A solver that outlives the interpreter leaves the references.
        if (Py_IsInitialized() == 0 || interpreter_finalizing()) {
            // release() gives up the handles without lowering the reference counts, so the member
            // destructors that follow find them empty and do not touch an interpreter that is
            // gone.
            callable.release();
            user_data.release();
            return;
        }
        // The solver may drop the forwarding function without the lock.
        py::gil_scoped_acquire lock;
        // The references are dropped here, while the lock is held. Members are destroyed after the
        // body ends, when `lock` has already been released, so leaving this to them would lower
        // the counts without the lock.
        callable = py::object();
        user_data = py::object();
    }

    // Called by the solver through the forwarding lambda. It is const and returns nothing, so the
    // callable can influence the solve only through the objects it is given, such as input.
    void operator()(int type, const std::string& message, const linh::HgCallbackOutput* output,
                    linh::HgCallbackInput* input) const {
        // The thread test comes before the lock is requested, so a call from another thread
        // returns at once without waiting for the interpreter. It also means that a solve started
        // on a different thread than the installing one does not reach the callable.
        if (std::this_thread::get_id() != thread) return;
        // Acquiring is valid whether or not this thread already holds the lock; pybind11 handles
        // the nested case.
        py::gil_scoped_acquire lock;
        try {
            // The two pointers reach Python as references to the solver's records, not as copies,
            // and a null pointer arrives as None. The callable should not keep them after it
            // returns.
            callable(type, message, output, input, user_data);
        } catch (py::error_already_set& error) {
            // An exception cannot travel through the solver: it is reported
            // as unraisable and the solve goes on.
            error.discard_as_unraisable("LINH user callback");
        }
    }
};

}  // namespace

// ---- model input

int linh_passModel(linh_solver* h, const linh::HgModel& model) { return status(h->passModel(linh::HgModel(model))); }

// Takes a whole model as flat arrays: costs, bounds, the constraint matrix A, the quadratic matrix
// Q and the column types. The counts are given by the caller and not taken from the array lengths,
// so all lengths are compared before a pointer is passed on.
int linh_passModelPointers(linh_solver* h, int num_col, int num_row, int a_num_nz, int q_num_nz, int a_format,
                           int q_format, int sense, double offset, const double_array& col_cost,
                           const double_array& col_lower, const double_array& col_upper, const double_array& row_lower,
                           const double_array& row_upper, const int_array& a_start, const int_array& a_index,
                           const double_array& a_value, const int_array& q_start, const int_array& q_index,
                           const double_array& q_value, const int_array& integrality) {
    // Format 2 stores A by rows and needs one start per row; other values are taken as one start
    // per column. With 4 columns and 3 rows that is 3 starts against 4. No closing start is
    // required, since the number of nonzeros is passed separately.
    const int starts = a_format == 2 ? num_row : num_col;
    // Column arrays are tested against num_col and row arrays against num_row. The three arrays of
    // a matrix matter only if it has nonzeros, so empty arrays are accepted for an absent A or Q.
    // The starts of Q are counted by column whatever q_format says.
    if (!holds(col_cost, num_col) || !holds(col_lower, num_col) || !holds(col_upper, num_col) ||
        !holds(row_lower, num_row) || !holds(row_upper, num_row) || !holds(integrality, num_col) ||
        (a_num_nz > 0 && (!holds(a_start, starts) || !holds(a_index, a_num_nz) || !holds(a_value, a_num_nz))) ||
        (q_num_nz > 0 && (!holds(q_start, num_col) || !holds(q_index, q_num_nz) || !holds(q_value, q_num_nz))))
        return c_error;
    // The pointers are borrowed from the array objects, which the caller keeps alive for the
    // length of this call.
    return status(h->passModel(num_col, num_row, a_num_nz, q_num_nz, a_format, q_format, sense, offset, col_cost.data(),
                               col_lower.data(), col_upper.data(), row_lower.data(), row_upper.data(), a_start.data(),
                               a_index.data(), a_value.data(), q_start.data(), q_index.data(), q_value.data(),
                               integrality.data()));
}

// Wraps the LP in a model whose other parts keep their defaults, so nothing quadratic is taken
// from the argument. The LP is copied into the model and the model is then moved, which leaves the
// caller's object unchanged at the cost of one copy.
int linh_passLp(linh_solver* h, const linh::HgLp& lp) {
    linh::HgModel model;
    model.lp_ = lp;
    return status(h->passModel(std::move(model)));
}

// The same as linh_passModelPointers without Q and its format, and it calls the matching shorter
// overload of passModel.
int linh_passLpPointers(linh_solver* h, int num_col, int num_row, int a_num_nz, int a_format, int sense, double offset,
                        const double_array& col_cost, const double_array& col_lower, const double_array& col_upper,
                        const double_array& row_lower, const double_array& row_upper, const int_array& a_start,
                        const int_array& a_index, const double_array& a_value, const int_array& integrality) {
    const int starts = a_format == 2 ? num_row : num_col;
    // The tests mirror those for the full model; when an array is added to one of the two
    // functions, its length test belongs here as well as in the call.
    if (!holds(col_cost, num_col) || !holds(col_lower, num_col) || !holds(col_upper, num_col) ||
        !holds(row_lower, num_row) || !holds(row_upper, num_row) || !holds(integrality, num_col) ||
        (a_num_nz > 0 && (!holds(a_start, starts) || !holds(a_index, a_num_nz) || !holds(a_value, a_num_nz))))
        return c_error;
    return status(h->passModel(num_col, num_row, a_num_nz, a_format, sense, offset, col_cost.data(), col_lower.data(),
                               col_upper.data(), row_lower.data(), row_upper.data(), a_start.data(), a_index.data(),
                               a_value.data(), integrality.data()));
}

int linh_passHessian(linh_solver* h, const linh::HgHessian& hessian) {
    // An explicit copy is handed over, so the Python object stays usable and unchanged whatever
    // the solver does with its argument.
    return status(h->passHessian(linh::HgHessian(hessian)));
}

int linh_passHessianPointers(linh_solver* h, int dim, int num_nz, int format, const int_array& start,
                             const int_array& index, const double_array& value) {
    // start needs dim entries, without a closing one: dimension 3 with 4 nonzeros needs 3 starts,
    // 4 indexes and 4 values. Here start is tested even if num_nz is 0.
    if (!holds(start, dim) || !holds(index, num_nz) || !holds(value, num_nz)) return c_error;
    return status(h->passHessian(dim, num_nz, format, start.data(), index.data(), value.data()));
}

int linh_addLinearObjective(linh_solver* h, const linh::HgLinearObjective& objective) {
    // The second argument is fixed at -1, so Python callers cannot choose it.
    return status(h->addLinearObjective(objective, -1));
}

// ---- model edits

int linh_addRow(linh_solver* h, double lower, double upper, int num_nz, const int_array& indices,
                const double_array& values) {
    // The two arrays are parallel, one index and one value per nonzero. With num_nz = 0 both may
    // be empty, which adds a row without entries.
    if (!holds(indices, num_nz) || !holds(values, num_nz)) return c_error;
    return status(h->addRow(lower, upper, num_nz, indices.data(), values.data()));
}

int linh_addRows(linh_solver* h, int num_new_row, const double_array& lower, const double_array& upper, int num_nz,
                 const int_array& starts, const int_array& indices, const double_array& values) {
    // Bounds are needed for every new row, the matrix arrays only if there are nonzeros. Two rows
    // with starts 0 and 3 and num_nz = 5 own entries 0 to 2 and 3 to 4; the total closes the last
    // row.
    if (!holds(lower, num_new_row) || !holds(upper, num_new_row) ||
        (num_nz > 0 && (!holds(starts, num_new_row) || !holds(indices, num_nz) || !holds(values, num_nz))))
        return c_error;
    return status(
        h->addRows(num_new_row, lower.data(), upper.data(), num_nz, starts.data(), indices.data(), values.data()));
}

int linh_addCol(linh_solver* h, double cost, double lower, double upper, int num_nz, const int_array& indices,
                const double_array& values) {
    // Here the indexes refer to rows, since a new column is described by its entries; the length
    // rule is the same as for a row.
    if (!holds(indices, num_nz) || !holds(values, num_nz)) return c_error;
    return status(h->addCol(cost, lower, upper, num_nz, indices.data(), values.data()));
}

int linh_addCols(linh_solver* h, int num_new_col, const double_array& costs, const double_array& lower,
                 const double_array& upper, int num_nz, const int_array& starts, const int_array& indices,
                 const double_array& values) {
    // As for linh_addRows, with a cost per column in addition and one start per new column.
    if (!holds(costs, num_new_col) || !holds(lower, num_new_col) || !holds(upper, num_new_col) ||
        (num_nz > 0 && (!holds(starts, num_new_col) || !holds(indices, num_nz) || !holds(values, num_nz))))
        return c_error;
    return status(h->addCols(num_new_col, costs.data(), lower.data(), upper.data(), num_nz, starts.data(),
                             indices.data(), values.data()));
}

// The addresses of the two parameters serve as arrays of length 1, so the many-variable call can
// be reused and no length test is needed.
int linh_addVar(linh_solver* h, double lower, double upper) { return status(h->addVars(1, &lower, &upper)); }

int linh_addVars(linh_solver* h, int num_new_var, const double_array& lower, const double_array& upper) {
    // Only bounds are passed; this call has no arguments for costs or matrix entries, unlike
    // linh_addCols.
    if (!holds(lower, num_new_var) || !holds(upper, num_new_var)) return c_error;
    return status(h->addVars(num_new_var, lower.data(), upper.data()));
}

int linh_changeColsCost(linh_solver* h, int count, const int_array& indices, const double_array& costs) {
    // Entry k of costs belongs to column indices[k], so both arrays need count entries. The full
    // number of columns plays no part in this test.
    if (!holds(indices, count) || !holds(costs, count)) return c_error;
    return status(h->changeColsCost(count, indices.data(), costs.data()));
}

int linh_changeColsBounds(linh_solver* h, int count, const int_array& indices, const double_array& lower,
                          const double_array& upper) {
    if (!holds(indices, count) || !holds(lower, count) || !holds(upper, count)) return c_error;
    return status(h->changeColsBounds(count, indices.data(), lower.data(), upper.data()));
}

int linh_changeColsIntegrality(linh_solver* h, int count, const int_array& indices, const type_array& types) {
    // The test counts elements, which equals bytes here because each type takes one byte.
    if (!holds(indices, count) || !holds(types, count)) return c_error;
    // HgVarType is an 8-bit unsigned enumeration: the array's bytes are its values.
    return status(
        h->changeColsIntegrality(count, indices.data(), reinterpret_cast<const linh::HgVarType*>(types.data())));
}

int linh_changeRowsBounds(linh_solver* h, int count, const int_array& indices, const double_array& lower,
                          const double_array& upper) {
    if (!holds(indices, count) || !holds(lower, count) || !holds(upper, count)) return c_error;
    return status(h->changeRowsBounds(count, indices.data(), lower.data(), upper.data()));
}

int linh_deleteCols(linh_solver* h, int count, const int_array& indices) {
    // count and not the array length decides how many columns go, so a longer array is allowed and
    // its tail is ignored.
    if (!holds(indices, count)) return c_error;
    return status(h->deleteCols(count, indices.data()));
}

int linh_deleteRows(linh_solver* h, int count, const int_array& indices) {
    if (!holds(indices, count)) return c_error;
    return status(h->deleteRows(count, indices.data()));
}

// ---- solutions, basis, postsolve and files

int linh_setSolution(linh_solver* h, const linh::HgSolution& solution) { return status(h->setSolution(solution)); }

// Takes a full solution with one value per column, in column order. The number of columns comes
// from the model already in the solver, so the model has to be passed first. Extra values at the
// end are ignored.
int linh_setSolution2(linh_solver* h, const double_array& values) {
    const int columns = num_col(h);
    if (!holds(values, columns)) return c_error;
    return status(h->setSolution(dense_solution(values.data(), columns)));
}

// The partial form: values[k] is for column indices[k], and columns not listed get no value from
// this call.
int linh_setSparseSolution(linh_solver* h, int count, const int_array& indices, const double_array& values) {
    if (!holds(indices, count) || !holds(values, count)) return c_error;
    return status(h->setSolution(count, indices.data(), values.data()));
}

int linh_setBasis(linh_solver* h, const linh::HgBasis& basis) { return status(h->setBasis(basis, "")); }

// Uses the overload of setBasis without arguments, so no basis record has to be built in Python.
int linh_setLogicalBasis(linh_solver* h) { return status(h->setBasis()); }

int linh_postsolve(linh_solver* h, const linh::HgSolution& solution, const linh::HgBasis& basis) {
    return status(h->postsolve(solution, basis));
}

// Calls the overload that takes a solution alone, for cases where there is no basis to map back;
// linh_postsolve passes both.
int linh_mipPostsolve(linh_solver* h, const linh::HgSolution& solution) { return status(h->postsolve(solution)); }

int linh_writeSolution(linh_solver* h, const std::string& file_name, int style) {
    return status(h->writeSolution(file_name, style));
}

int linh_writeOptions(linh_solver* h, const std::string& file_name) {
    return status(h->writeOptions(file_name, false));
}

linh::HgModelStatus linh_getModelStatus(linh_solver* h) { return h->getModelStatus(); }

// ---- basis and ray queries

py::tuple linh_getBasicVariables(linh_solver* h) {
    std::vector<int> basic(static_cast<std::size_t>(std::max(num_row(h), 0)), 0);
    // Without rows there is nothing to fill, and the data pointer of an empty vector may be null,
    // so the solver is not called and the status is 0.
    if (basic.empty()) return py::make_tuple(0, to_array(basic));
    const int st = status(h->getBasicVariables(basic.data()));
    return py::make_tuple(st, to_array(basic));
}

// The basis matrix is square with one row and one column per model row, so results about its
// inverse have num_row entries, whether a row or a column is asked for.
py::tuple linh_getBasisInverseRow(linh_solver* h, int row) {
    return vector_result(num_row(h), false,
                         [&](double* v, int* n, int* i) { return h->getBasisInverseRow(row, v, n, i); });
}

// Same solver call as the dense form; the `true` makes vector_result pass real pointers for the
// count and the indexes and return four items instead of two.
py::tuple linh_getBasisInverseRowSparse(linh_solver* h, int row) {
    return vector_result(num_row(h), true,
                         [&](double* v, int* n, int* i) { return h->getBasisInverseRow(row, v, n, i); });
}

py::tuple linh_getBasisInverseCol(linh_solver* h, int col) {
    return vector_result(num_row(h), false,
                         [&](double* v, int* n, int* i) { return h->getBasisInverseCol(col, v, n, i); });
}

py::tuple linh_getBasisInverseColSparse(linh_solver* h, int col) {
    return vector_result(num_row(h), true,
                         [&](double* v, int* n, int* i) { return h->getBasisInverseCol(col, v, n, i); });
}

namespace {

// The basis solves read one right-hand side entry per row.
template <typename Solve>
py::tuple basis_solve(linh_solver* h, const double_array& rhs, bool sparse, Solve solve) {
    const int rows = num_row(h);
    // A refused right-hand side still returns a tuple of the usual length, 4 items for sparse and
    // 2 for dense, so Python code that unpacks the result works before it looks at the status.
    if (!holds(rhs, rows)) {
        if (sparse) return py::make_tuple(c_error, to_array(std::vector<double>()), 0, to_array(std::vector<int>()));
        return py::make_tuple(c_error, to_array(std::vector<double>()));
    }
    // Adapts the four-argument solve to the three-argument call of vector_result by binding the
    // right-hand side, which outlives the call.
    return vector_result(rows, sparse, [&](double* v, int* n, int* i) { return solve(rhs.data(), v, n, i); });
}

}  // namespace

py::tuple linh_getBasisSolve(linh_solver* h, const double_array& rhs) {
    return basis_solve(h, rhs, false,
                       [&](const double* b, double* v, int* n, int* i) { return h->getBasisSolve(b, v, n, i); });
}

py::tuple linh_getBasisSolveSparse(linh_solver* h, const double_array& rhs) {
    return basis_solve(h, rhs, true,
                       [&](const double* b, double* v, int* n, int* i) { return h->getBasisSolve(b, v, n, i); });
}

// Solves with the transposed basis matrix. It is square, so right-hand side and result keep one
// entry per row and basis_solve fits unchanged.
py::tuple linh_getBasisTransposeSolve(linh_solver* h, const double_array& rhs) {
    return basis_solve(h, rhs, false, [&](const double* b, double* v, int* n, int* i) {
        return h->getBasisTransposeSolve(b, v, n, i);
    });
}

py::tuple linh_getBasisTransposeSolveSparse(linh_solver* h, const double_array& rhs) {
    return basis_solve(h, rhs, true, [&](const double* b, double* v, int* n, int* i) {
        return h->getBasisTransposeSolve(b, v, n, i);
    });
}

// A reduced row has one entry per column and needs a row to exist.
py::tuple linh_getReducedRow(linh_solver* h, int row) {
    // Setting the dimension to 0 when there are no rows keeps vector_result from calling the
    // solver for a row that cannot exist.
    const int dimension = num_row(h) > 0 ? num_col(h) : 0;
    py::tuple result =
        vector_result(dimension, false, [&](double* v, int* n, int* i) { return h->getReducedRow(row, v, n, i); });
    // The result stands unless the model has columns but no rows. There, vector_result has
    // returned an empty array, and it is replaced by status 0 and zeros: with 4 columns and 0 rows
    // Python gets four zeros.
    if (dimension > 0 || num_col(h) <= 0) return result;
    return py::make_tuple(0, to_array(std::vector<double>(static_cast<std::size_t>(num_col(h)), 0.0)));
}

py::tuple linh_getReducedRowSparse(linh_solver* h, int row) {
    const int dimension = num_row(h) > 0 ? num_col(h) : 0;
    py::tuple result =
        vector_result(dimension, true, [&](double* v, int* n, int* i) { return h->getReducedRow(row, v, n, i); });
    if (dimension > 0 || num_col(h) <= 0) return result;
    const std::size_t columns = static_cast<std::size_t>(num_col(h));
    // The sparse form of the same replacement: both arrays have one entry per column, and the
    // count 0 says that none of them is a nonzero.
    return py::make_tuple(0, to_array(std::vector<double>(columns, 0.0)), 0, to_array(std::vector<int>(columns, 0)));
}

py::tuple linh_getReducedColumn(linh_solver* h, int col) {
    // A reduced column has one entry per row, so the special case of the reduced row is not
    // needed; without rows the result is simply empty.
    return vector_result(num_row(h), false,
                         [&](double* v, int* n, int* i) { return h->getReducedColumn(col, v, n, i); });
}

py::tuple linh_getReducedColumnSparse(linh_solver* h, int col) {
    return vector_result(num_row(h), true,
                         [&](double* v, int* n, int* i) { return h->getReducedColumn(col, v, n, i); });
}

py::tuple linh_getDualRayExist(linh_solver* h) {
    // The null pointer in place of the values asks for existence alone, so no buffer is needed and
    // the tuple is (status, exists).
    return typed_value<bool>([&](bool& exists) { return h->getDualRay(exists, nullptr); });
}

py::tuple linh_getDualRay(linh_solver* h) {
    // A dual ray has one entry per row, while the other two rays below have one per column; a
    // wrong choice here would give the solver a buffer of the wrong size.
    return ray_result(num_row(h), [&](bool& exists, double* v) { return h->getDualRay(exists, v); });
}

py::tuple linh_getDualUnboundednessDirectionExist(linh_solver* h) {
    return typed_value<bool>([&](bool& exists) { return h->getDualUnboundednessDirection(exists, nullptr); });
}

py::tuple linh_getDualUnboundednessDirection(linh_solver* h) {
    // Sized by columns although it concerns the dual, because the direction is expressed in the
    // space of the variables.
    return ray_result(num_col(h), [&](bool& exists, double* v) { return h->getDualUnboundednessDirection(exists, v); });
}

py::tuple linh_getPrimalRayExist(linh_solver* h) {
    return typed_value<bool>([&](bool& exists) { return h->getPrimalRay(exists, nullptr); });
}

py::tuple linh_getPrimalRay(linh_solver* h) {
    return ray_result(num_col(h), [&](bool& exists, double* v) { return h->getPrimalRay(exists, v); });
}

// ---- analysis results, options and information

py::tuple linh_getRanging(linh_solver* h) {
    // The record starts with its defaults and is returned even if the call fails, so the status
    // has to be read before the contents.
    linh::HgRanging ranging;
    const int st = status(h->getRanging(ranging));
    return py::make_tuple(st, ranging);
}

py::tuple linh_getIis(linh_solver* h) {
    linh::HgIis iis;
    const int st = status(h->getIis(iis));
    return py::make_tuple(st, iis);
}

py::tuple linh_getFixedLp(linh_solver* h) {
    linh::HgLp lp;
    const int st = status(h->getFixedLp(lp));
    return py::make_tuple(st, lp);
}

py::tuple linh_getOptionValue(linh_solver* h, const std::string& name) {
    linh::HgOptionType type = linh::HgOptionType::kBool;
    // The type is asked for first, because each type has its own getter and its own C++ variable
    // to fill.
    const int type_status = status(h->getOptionType(name, &type));
    // If the type query does not return 0, for instance for an unknown name, its status is
    // returned with a placeholder 0, and no getter is called.
    if (type_status != 0) return py::make_tuple(type_status, 0);
    switch (type) {
        case linh::HgOptionType::kBool:
            return typed_value<bool>([&](bool& v) { return h->getBoolOptionValues(name, &v); });
        case linh::HgOptionType::kInt: return typed_value<int>([&](int& v) { return h->getIntOptionValues(name, &v); });
        case linh::HgOptionType::kDouble:
            return typed_value<double>([&](double& v) { return h->getDoubleOptionValues(name, &v); });
        case linh::HgOptionType::kString:
            return typed_value<std::string>([&](std::string& v) { return h->getStringOptionValues(name, &v); });
    }
    // Reached only if the type is none of the four cases; the result keeps the two-item form.
    return py::make_tuple(c_error, 0);
}

py::tuple linh_getOptionType(linh_solver* h, const std::string& name) {
    // The start value is only a filler: after a failed query it may still be returned, so it means
    // something only with status 0.
    linh::HgOptionType type = linh::HgOptionType::kBool;
    const int st = status(h->getOptionType(name, &type));
    return py::make_tuple(st, type);
}

py::tuple linh_getInfoValue(linh_solver* h, const std::string& name) {
    linh::HgInfoType type = linh::HgInfoType::kInt;
    const int type_status = status(h->getInfoType(name, type));
    if (type_status != 0) return py::make_tuple(type_status, 0);
    // The template argument decides the type of v and thereby which overload of getInfoValue is
    // chosen, so each case must name the type that matches its enumerator.
    switch (type) {
        case linh::HgInfoType::kDouble: return typed_value<double>([&](double& v) { return h->getInfoValue(name, v); });
        case linh::HgInfoType::kInt: return typed_value<int>([&](int& v) { return h->getInfoValue(name, v); });
        case linh::HgInfoType::kInt64:
            return typed_value<long long>([&](long long& v) { return h->getInfoValue(name, v); });
    }
    return py::make_tuple(c_error, 0);
}

py::tuple linh_getInfoType(linh_solver* h, const std::string& name) {
    linh::HgInfoType type = linh::HgInfoType::kInt;
    const int st = status(h->getInfoType(name, type));
    return py::make_tuple(st, type);
}

py::tuple linh_getObjectiveSense(linh_solver* h) {
    linh::ObjSense sense = linh::ObjSense::kMinimize;
    const int st = status(h->getObjectiveSense(sense));
    return py::make_tuple(st, sense);
}

py::tuple linh_getObjectiveOffset(linh_solver* h) {
    double offset = 0;
    const int st = status(h->getObjectiveOffset(offset));
    return py::make_tuple(st, offset);
}

// ---- rows and columns

py::tuple linh_getCol(linh_solver* h, int col) {
    double cost = 0, lower = 0, upper = 0;
    int found = 0, nz = 0;
    // The single index is passed as an array of length 1. The null matrix pointers ask for the
    // number of entries without the entries, and nz is returned so that Python knows how many
    // linh_getColEntries will deliver.
    const int st = status(h->getCols(1, &col, found, &cost, &lower, &upper, nz, nullptr, nullptr, nullptr));
    return py::make_tuple(st, cost, lower, upper, nz);
}

py::tuple linh_getColEntries(linh_solver* h, int col) {
    int found = 0, nz = 0;
    // The first of two calls: with null pointers it only sets nz, from which the buffers for the
    // second call are sized.
    h->getCols(1, &col, found, nullptr, nullptr, nullptr, nz, nullptr, nullptr, nullptr);
    int start = 0;
    // At least one element is kept so that the data pointers are not null. A column without
    // entries therefore returns one 0 and one 0.0, and only nz from linh_getCol shows that they
    // are not an entry.
    std::vector<int> indices(static_cast<std::size_t>(std::max(1, nz)), 0);
    std::vector<double> values(indices.size(), 0.0);
    const int st =
        status(h->getCols(1, &col, found, nullptr, nullptr, nullptr, nz, &start, indices.data(), values.data()));
    return py::make_tuple(st, to_array(indices), to_array(values));
}

py::tuple linh_getCols(linh_solver* h, int count, const int_array& indices) {
    // Computed before the length test because the error result needs the arrays too. A count of 0
    // or less still gives arrays of length 1.
    const std::size_t size = static_cast<std::size_t>(std::max(1, count));
    std::vector<double> cost(size, 0.0), lower(size, 0.0), upper(size, 0.0);
    if (!holds(indices, count)) return py::make_tuple(c_error, 0, to_array(cost), to_array(lower), to_array(upper), 0);
    int found = 0, nz = 0;
    const int st = status(h->getCols(count, indices.data(), found, cost.data(), lower.data(), upper.data(), nz, nullptr,
                                     nullptr, nullptr));
    // found is the solver's own number of columns delivered. The arrays keep the requested length,
    // so entries beyond found are the initial zeros.
    return py::make_tuple(st, found, to_array(cost), to_array(lower), to_array(upper), nz);
}

py::tuple linh_getColsEntries(linh_solver* h, int count, const int_array& indices) {
    // The error result has the same four items as a success, with arrays of length 1, the smallest
    // length used below.
    if (!holds(indices, count))
        return py::make_tuple(c_error, to_array(std::vector<int>(1, 0)), to_array(std::vector<int>(1, 0)),
                              to_array(std::vector<double>(1, 0.0)));
    int found = 0, nz = 0;
    h->getCols(count, indices.data(), found, nullptr, nullptr, nullptr, nz, nullptr, nullptr, nullptr);
    // There is one start per requested column and no closing one. For starts 0 and 2 with five
    // entries, the first column owns entries 0 to 1 and the second 2 to 4.
    std::vector<int> starts(static_cast<std::size_t>(std::max(1, count)), 0);
    std::vector<int> index(static_cast<std::size_t>(std::max(1, nz)), 0);
    std::vector<double> values(index.size(), 0.0);
    // The second call repeats the query with the buffers sized by nz; the model must not change
    // between the two.
    const int st = status(h->getCols(count, indices.data(), found, nullptr, nullptr, nullptr, nz, starts.data(),
                                     index.data(), values.data()));
    return py::make_tuple(st, to_array(starts), to_array(index), to_array(values));
}

py::tuple linh_getColIntegrality(linh_solver* h, int col) {
    linh::HgVarType type = linh::HgVarType::kContinuous;
    const int st = status(h->getColIntegrality(col, type));
    return py::make_tuple(st, type);
}

py::tuple linh_getColName(linh_solver* h, int col) {
    std::string name;
    const int st = status(h->getColName(col, name));
    // py::str decodes the bytes as UTF-8 and raises a Python error if they are not valid.
    return py::make_tuple(st, py::str(name));
}

py::tuple linh_getColByName(linh_solver* h, const std::string& name) {
    // -1 is no valid column index, so a result that the solver did not set cannot be mistaken for
    // column 0.
    int col = -1;
    const int st = status(h->getColByName(name, col));
    return py::make_tuple(st, col);
}

py::tuple linh_getRow(linh_solver* h, int row) {
    double lower = 0, upper = 0;
    int found = 0, nz = 0;
    // The row counterpart of linh_getCol; rows have no cost, so the tuple is one item shorter.
    const int st = status(h->getRows(1, &row, found, &lower, &upper, nz, nullptr, nullptr, nullptr));
    return py::make_tuple(st, lower, upper, nz);
}

py::tuple linh_getRowEntries(linh_solver* h, int row) {
    int found = 0, nz = 0;
    // Again a counting call first and a filling call second. The indexes delivered for a row are
    // those of columns.
    h->getRows(1, &row, found, nullptr, nullptr, nz, nullptr, nullptr, nullptr);
    int start = 0;
    std::vector<int> indices(static_cast<std::size_t>(std::max(1, nz)), 0);
    std::vector<double> values(indices.size(), 0.0);
    const int st = status(h->getRows(1, &row, found, nullptr, nullptr, nz, &start, indices.data(), values.data()));
    return py::make_tuple(st, to_array(indices), to_array(values));
}

py::tuple linh_getRows(linh_solver* h, int count, const int_array& indices) {
    const std::size_t size = static_cast<std::size_t>(std::max(1, count));
    std::vector<double> lower(size, 0.0), upper(size, 0.0);
    // The zero-filled arrays double as the error result, so its form and lengths match a
    // successful call with the same count.
    if (!holds(indices, count)) return py::make_tuple(c_error, 0, to_array(lower), to_array(upper), 0);
    int found = 0, nz = 0;
    const int st =
        status(h->getRows(count, indices.data(), found, lower.data(), upper.data(), nz, nullptr, nullptr, nullptr));
    return py::make_tuple(st, found, to_array(lower), to_array(upper), nz);
}

py::tuple linh_getRowsEntries(linh_solver* h, int count, const int_array& indices) {
    if (!holds(indices, count))
        return py::make_tuple(c_error, to_array(std::vector<int>(1, 0)), to_array(std::vector<int>(1, 0)),
                              to_array(std::vector<double>(1, 0.0)));
    int found = 0, nz = 0;
    // Sets nz for the buffers below; its status is not kept, and the status returned to Python is
    // that of the second call.
    h->getRows(count, indices.data(), found, nullptr, nullptr, nz, nullptr, nullptr, nullptr);
    std::vector<int> starts(static_cast<std::size_t>(std::max(1, count)), 0);
    std::vector<int> index(static_cast<std::size_t>(std::max(1, nz)), 0);
    std::vector<double> values(index.size(), 0.0);
    const int st = status(
        h->getRows(count, indices.data(), found, nullptr, nullptr, nz, starts.data(), index.data(), values.data()));
    return py::make_tuple(st, to_array(starts), to_array(index), to_array(values));
}

py::tuple linh_getRowName(linh_solver* h, int row) {
    std::string name;
    const int st = status(h->getRowName(row, name));
    return py::make_tuple(st, py::str(name));
}

py::tuple linh_getRowByName(linh_solver* h, const std::string& name) {
    // Starts at -1 for the same reason as the column lookup: 0 would be a real row.
    int row = -1;
    const int st = status(h->getRowByName(name, row));
    return py::make_tuple(st, row);
}

// ---- callbacks and version

int linh_setCallback(linh_solver* h, const py::object& callback, const py::object& user_data) {
    // None removes the callback by installing an empty function. When the solver drops the old
    // function, the last shared_ptr goes with it and python_callback releases its references.
    if (callback.is_none()) return status(h->setCallback(linh::HgUserCallback(), nullptr));
    // Shared ownership lets the forwarding function be copied freely while there is one record,
    // one set of references and one remembered thread.
    auto held = std::make_shared<python_callback>(callback, user_data);
    // The solver's raw user data argument is left unnamed and unused, because the record already
    // holds the same object through a counted reference.
    linh::HgUserCallback forward = [held](int type, const std::string& message, const linh::HgCallbackOutput* output,
                                          linh::HgCallbackInput* input,
                                          void*) { (*held)(type, message, output, input); };
    // The pointer passes no ownership. It stays valid because the record captured by the
    // forwarding function keeps user_data alive as long as that function exists.
    return status(h->setCallback(std::move(forward), user_data.ptr()));
}

int linh_setcbSolution(linh::HgCallbackInput* input, const double_array& values) {
    // The input record leads back to its solver through owner, so this function needs no solver
    // argument. Without a record or an owner there is nothing to call, and the error status is
    // returned.
    if (input == nullptr || input->owner == nullptr) return c_error;
    // The length is taken from the array itself and passed along, so Python gives no separate
    // count.
    return status(input->owner->setCallbackSolution(input, static_cast<int>(values.size()), values.data()));
}

int linh_setcbSparseSolution(linh::HgCallbackInput* input, const int_array& indices, const double_array& values) {
    // Only one count is passed on, that of the indexes, so the two arrays must have equal lengths.
    // Here a longer value array is refused too, unlike in the calls that take an explicit count.
    if (input == nullptr || input->owner == nullptr || indices.size() != values.size()) return c_error;
    return status(
        input->owner->setCallbackSolution(input, static_cast<int>(indices.size()), indices.data(), values.data()));
}

// A fixed text in this source, not asked from the solver library, so it has to be changed by hand
// when the library changes.
std::string get_linh_version() { return "1.1.145"; }

}  // namespace zb::py_api::linh_arrays

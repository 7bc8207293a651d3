#pragma once
// The linh_ functions: LINH's solver facade fed and queried with NumPy
// arrays and Python objects. Arrays go in as one-dimensional C-contiguous
// arrays (converted when needed); results come back as a plain status
// (-1 error, 0 OK, 1 warning) or a tuple that starts with it, with new NumPy
// arrays for vectors.
//
//   int st = linh_passLpPointers(&solver, 2, 1, 2, 1, 1, 0.0, cost, lower, ...);
//   py::tuple r = linh_getBasisInverseRow(&solver, 0);   // (st, array)
//
// Every array must hold at least as many elements as the count or model
// dimension that governs it; a shorter one gives -1 and the facade is not
// called. Nothing registers these functions with the interpreter: a module
// that wants them binds them itself. The caller holds the interpreter lock.

#include <cstdint>
#include <string>

#include <pybind11/numpy.h>
#include <pybind11/stl.h>
#include <pybind11/pybind11.h>

#include "solvers/linh/facade/linh_solver.h"

namespace zb::py_api::linh_arrays {

namespace py = pybind11;

using double_array = py::array_t<double, py::array::c_style | py::array::forcecast>;
using int_array = py::array_t<std::int32_t, py::array::c_style | py::array::forcecast>;
using type_array = py::array_t<std::uint8_t, py::array::c_style | py::array::forcecast>;

using linh::linh_solver;

// ---- model input
int linh_passModel(linh_solver* h, const linh::HgModel& model);
int linh_passModelPointers(linh_solver* h, int num_col, int num_row, int a_num_nz, int q_num_nz, int a_format,
                           int q_format, int sense, double offset, const double_array& col_cost,
                           const double_array& col_lower, const double_array& col_upper, const double_array& row_lower,
                           const double_array& row_upper, const int_array& a_start, const int_array& a_index,
                           const double_array& a_value, const int_array& q_start, const int_array& q_index,
                           const double_array& q_value, const int_array& integrality);
int linh_passLp(linh_solver* h, const linh::HgLp& lp);
int linh_passLpPointers(linh_solver* h, int num_col, int num_row, int a_num_nz, int a_format, int sense, double offset,
                        const double_array& col_cost, const double_array& col_lower, const double_array& col_upper,
                        const double_array& row_lower, const double_array& row_upper, const int_array& a_start,
                        const int_array& a_index, const double_array& a_value, const int_array& integrality);
int linh_passHessian(linh_solver* h, const linh::HgHessian& hessian);
int linh_passHessianPointers(linh_solver* h, int dim, int num_nz, int format, const int_array& start,
                             const int_array& index, const double_array& value);
int linh_addLinearObjective(linh_solver* h, const linh::HgLinearObjective& objective);

// ---- model edits
int linh_addRow(linh_solver* h, double lower, double upper, int num_nz, const int_array& indices,
                const double_array& values);
int linh_addRows(linh_solver* h, int num_new_row, const double_array& lower, const double_array& upper, int num_nz,
                 const int_array& starts, const int_array& indices, const double_array& values);
int linh_addCol(linh_solver* h, double cost, double lower, double upper, int num_nz, const int_array& indices,
                const double_array& values);
int linh_addCols(linh_solver* h, int num_new_col, const double_array& costs, const double_array& lower,
                 const double_array& upper, int num_nz, const int_array& starts, const int_array& indices,
                 const double_array& values);
int linh_addVar(linh_solver* h, double lower, double upper);
int linh_addVars(linh_solver* h, int num_new_var, const double_array& lower, const double_array& upper);
int linh_changeColsCost(linh_solver* h, int count, const int_array& indices, const double_array& costs);
int linh_changeColsBounds(linh_solver* h, int count, const int_array& indices, const double_array& lower,
                          const double_array& upper);
int linh_changeColsIntegrality(linh_solver* h, int count, const int_array& indices, const type_array& types);
int linh_changeRowsBounds(linh_solver* h, int count, const int_array& indices, const double_array& lower,
                          const double_array& upper);
int linh_deleteCols(linh_solver* h, int count, const int_array& indices);
int linh_deleteRows(linh_solver* h, int count, const int_array& indices);

// ---- solutions, basis, postsolve and files
int linh_setSolution(linh_solver* h, const linh::HgSolution& solution);
int linh_setSolution2(linh_solver* h, const double_array& values);
int linh_setSparseSolution(linh_solver* h, int count, const int_array& indices, const double_array& values);
int linh_setBasis(linh_solver* h, const linh::HgBasis& basis);
int linh_setLogicalBasis(linh_solver* h);
int linh_postsolve(linh_solver* h, const linh::HgSolution& solution, const linh::HgBasis& basis);
int linh_mipPostsolve(linh_solver* h, const linh::HgSolution& solution);
int linh_writeSolution(linh_solver* h, const std::string& file_name, int style);
int linh_writeOptions(linh_solver* h, const std::string& file_name);
linh::HgModelStatus linh_getModelStatus(linh_solver* h);

// ---- basis and ray queries
py::tuple linh_getBasicVariables(linh_solver* h);
py::tuple linh_getBasisInverseRow(linh_solver* h, int row);
py::tuple linh_getBasisInverseRowSparse(linh_solver* h, int row);
py::tuple linh_getBasisInverseCol(linh_solver* h, int col);
py::tuple linh_getBasisInverseColSparse(linh_solver* h, int col);
py::tuple linh_getBasisSolve(linh_solver* h, const double_array& rhs);
py::tuple linh_getBasisSolveSparse(linh_solver* h, const double_array& rhs);
py::tuple linh_getBasisTransposeSolve(linh_solver* h, const double_array& rhs);
py::tuple linh_getBasisTransposeSolveSparse(linh_solver* h, const double_array& rhs);
py::tuple linh_getReducedRow(linh_solver* h, int row);
py::tuple linh_getReducedRowSparse(linh_solver* h, int row);
py::tuple linh_getReducedColumn(linh_solver* h, int col);
py::tuple linh_getReducedColumnSparse(linh_solver* h, int col);
py::tuple linh_getDualRayExist(linh_solver* h);
py::tuple linh_getDualRay(linh_solver* h);
py::tuple linh_getDualUnboundednessDirectionExist(linh_solver* h);
py::tuple linh_getDualUnboundednessDirection(linh_solver* h);
py::tuple linh_getPrimalRayExist(linh_solver* h);
py::tuple linh_getPrimalRay(linh_solver* h);

// ---- analysis results, options and information
py::tuple linh_getRanging(linh_solver* h);
py::tuple linh_getIis(linh_solver* h);
py::tuple linh_getFixedLp(linh_solver* h);
py::tuple linh_getOptionValue(linh_solver* h, const std::string& name);
py::tuple linh_getOptionType(linh_solver* h, const std::string& name);
py::tuple linh_getInfoValue(linh_solver* h, const std::string& name);
py::tuple linh_getInfoType(linh_solver* h, const std::string& name);
py::tuple linh_getObjectiveSense(linh_solver* h);
py::tuple linh_getObjectiveOffset(linh_solver* h);

// ---- rows and columns
py::tuple linh_getCol(linh_solver* h, int col);
py::tuple linh_getColEntries(linh_solver* h, int col);
py::tuple linh_getCols(linh_solver* h, int count, const int_array& indices);
py::tuple linh_getColsEntries(linh_solver* h, int count, const int_array& indices);
py::tuple linh_getColIntegrality(linh_solver* h, int col);
py::tuple linh_getColName(linh_solver* h, int col);
py::tuple linh_getColByName(linh_solver* h, const std::string& name);
py::tuple linh_getRow(linh_solver* h, int row);
py::tuple linh_getRowEntries(linh_solver* h, int row);
py::tuple linh_getRows(linh_solver* h, int count, const int_array& indices);
py::tuple linh_getRowsEntries(linh_solver* h, int count, const int_array& indices);
py::tuple linh_getRowName(linh_solver* h, int row);
py::tuple linh_getRowByName(linh_solver* h, const std::string& name);

// ---- callbacks and version
// Installs `callback` (called as callback(type, message, output, input,
// user_data)) or, when it is None, removes the user callback. The layer
// keeps counted references to the callable and the user data for as long
// as the callback is installed, takes the interpreter lock to call them, and
// calls them only on the thread that installed them (calls the solver makes
// on other threads are skipped).
int linh_setCallback(linh_solver* h, const py::object& callback, const py::object& user_data);
int linh_setcbSolution(linh::HgCallbackInput* input, const double_array& values);
int linh_setcbSparseSolution(linh::HgCallbackInput* input, const int_array& indices, const double_array& values);
std::string get_linh_version();

}  // namespace zb::py_api::linh_arrays

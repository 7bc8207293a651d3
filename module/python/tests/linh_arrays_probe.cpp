// A test-only extension module: binds the linh_ array layer with the LINH
// records, enumerations and the few solver calls its tests need (a solve,
// with the interpreter lock released, on this thread or on another one).

#include <thread>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include "module/python/linh_arrays.h"

namespace py = pybind11;
namespace la = zb::py_api::linh_arrays;

// The first macro argument becomes part of the init function's name, PyInit_linh_arrays_probe, so
// it has to match the file name of the built module or Python's import fails.
PYBIND11_MODULE(linh_arrays_probe, m) {
    // pybind11 looks up a type's registration when a value crosses into Python, so the
    // enumerations and records are registered here for the functions bound further down. A status
    // outside this list would still convert, but without a name of its own.
    py::enum_<linh::HgModelStatus>(m, "HgModelStatus")
        .value("kNotset", linh::HgModelStatus::kNotset)
        .value("kOptimal", linh::HgModelStatus::kOptimal)
        .value("kInfeasible", linh::HgModelStatus::kInfeasible);
    py::enum_<linh::HgOptionType>(m, "HgOptionType")
        .value("kBool", linh::HgOptionType::kBool)
        .value("kInt", linh::HgOptionType::kInt)
        .value("kDouble", linh::HgOptionType::kDouble)
        .value("kString", linh::HgOptionType::kString);
    // kInt64 and kInt are separate values because a Python int carries no width: the enumeration
    // is what tells a test which of the two an entry has.
    py::enum_<linh::HgInfoType>(m, "HgInfoType")
        .value("kInt64", linh::HgInfoType::kInt64)
        .value("kInt", linh::HgInfoType::kInt)
        .value("kDouble", linh::HgInfoType::kDouble);
    py::enum_<linh::ObjSense>(m, "ObjSense")
        .value("kMinimize", linh::ObjSense::kMinimize)
        .value("kMaximize", linh::ObjSense::kMaximize);
    py::enum_<linh::HgVarType>(m, "HgVarType")
        .value("kContinuous", linh::HgVarType::kContinuous)
        .value("kInteger", linh::HgVarType::kInteger);

    py::class_<linh::HgLp>(m, "HgLp")
        .def(py::init<>())
        .def_readwrite("num_col_", &linh::HgLp::num_col_)
        .def_readwrite("num_row_", &linh::HgLp::num_row_)
        .def_readwrite("col_cost_", &linh::HgLp::col_cost_)
        .def_readwrite("col_lower_", &linh::HgLp::col_lower_)
        .def_readwrite("col_upper_", &linh::HgLp::col_upper_);
    py::class_<linh::HgHessian>(m, "HgHessian").def(py::init<>()).def_readwrite("dim_", &linh::HgHessian::dim_);
    py::class_<linh::HgModel>(m, "HgModel").def(py::init<>()).def_readwrite("lp_", &linh::HgModel::lp_);
    py::class_<linh::HgSolution>(m, "HgSolution")
        .def(py::init<>())
        .def_readwrite("value_valid", &linh::HgSolution::value_valid)
        .def_readwrite("col_value", &linh::HgSolution::col_value);
    py::class_<linh::HgBasis>(m, "HgBasis").def(py::init<>()).def_readwrite("valid", &linh::HgBasis::valid);
    py::class_<linh::HgLinearObjective>(m, "HgLinearObjective").def(py::init<>());
    // Bound without a constructor, so Python code cannot make one itself and gets instances from
    // bound calls alone; the field is read-only for the same one-way use.
    py::class_<linh::HgRanging>(m, "HgRanging").def_readonly("valid", &linh::HgRanging::valid);
    // Registered with neither constructor nor fields: Python can hold and pass on such an object,
    // but reads nothing from it through this module.
    py::class_<linh::HgIis>(m, "HgIis");
    py::class_<linh::HgCallbackOutput>(m, "HgCallbackOutput")
        .def_readonly("log_type", &linh::HgCallbackOutput::log_type);
    // The solution fields are read-only, so a test can look at what was put into the record but
    // has to change it through the bound functions.
    py::class_<linh::HgCallbackInput>(m, "HgCallbackInput")
        .def_readonly("user_has_solution", &linh::HgCallbackInput::user_has_solution)
        .def_readonly("user_solution", &linh::HgCallbackInput::user_solution);

    // One object carries the solver's state from call to call: the sizes and column values read
    // here are those that the earlier calls on the same object left behind.
    py::class_<linh::linh_solver>(m, "Solver")
        .def(py::init<>())
        .def("num_col", [](const linh::linh_solver& h) { return h.getLp().num_col_; })
        .def("num_row", [](const linh::linh_solver& h) { return h.getLp().num_row_; })
        .def("col_value", [](const linh::linh_solver& h) { return h.getSolution().col_value; })
        .def("set_option", [](linh::linh_solver& h, const std::string& name,
                              const std::string& value) { return static_cast<int>(h.setOptionValue(name, value)); })
        .def("start_callback", [](linh::linh_solver& h, int type) { return static_cast<int>(h.startCallback(type)); })
        // The solve with the interpreter lock released, as a long solve runs.
        .def(
            "run", [](linh::linh_solver& h) { return static_cast<int>(h.run()); },
            py::call_guard<py::gil_scoped_release>())
        .def(
            "run_on_other_thread",
            [](linh::linh_solver& h) {
                // A plain int is enough: the worker writes it, and join() orders that write before
                // the read in the return statement.
                int result = 0;
                std::thread worker([&] { result = static_cast<int>(h.run()); });
                // The call guard has released the interpreter lock for this whole body. Waiting
                // with the lock held would deadlock as soon as the solve on the worker thread
                // called back into Python and asked for it. For the same reason nothing in the
                // body may touch a Python object.
                worker.join();
                return result;
            },
            py::call_guard<py::gil_scoped_release>());

// The stringised name and the function come from the same token, so the Python name cannot drift
// from the C++ one. Taking &la::name needs each name to stand for a single function: an overloaded
// one would not compile without a cast.
#define LINH_ARRAYS_DEF(name) m.def(#name, &la::name)
    // The functions are bound without py::arg, so Python callers pass every argument by position,
    // and default arguments of the C++ declarations do not carry over. A function added to the
    // layer needs a line of its own here before a test can reach it.
    LINH_ARRAYS_DEF(linh_passModel);
    LINH_ARRAYS_DEF(linh_passModelPointers);
    LINH_ARRAYS_DEF(linh_passLp);
    LINH_ARRAYS_DEF(linh_passLpPointers);
    LINH_ARRAYS_DEF(linh_passHessian);
    LINH_ARRAYS_DEF(linh_passHessianPointers);
    LINH_ARRAYS_DEF(linh_addLinearObjective);
    LINH_ARRAYS_DEF(linh_addRow);
    LINH_ARRAYS_DEF(linh_addRows);
    LINH_ARRAYS_DEF(linh_addCol);
    LINH_ARRAYS_DEF(linh_addCols);
    LINH_ARRAYS_DEF(linh_addVar);
    LINH_ARRAYS_DEF(linh_addVars);
    LINH_ARRAYS_DEF(linh_changeColsCost);
    LINH_ARRAYS_DEF(linh_changeColsBounds);
    LINH_ARRAYS_DEF(linh_changeColsIntegrality);
    LINH_ARRAYS_DEF(linh_changeRowsBounds);
    LINH_ARRAYS_DEF(linh_deleteCols);
    LINH_ARRAYS_DEF(linh_deleteRows);
    LINH_ARRAYS_DEF(linh_setSolution);
    LINH_ARRAYS_DEF(linh_setSolution2);
    LINH_ARRAYS_DEF(linh_setSparseSolution);
    LINH_ARRAYS_DEF(linh_setBasis);
    LINH_ARRAYS_DEF(linh_setLogicalBasis);
    LINH_ARRAYS_DEF(linh_postsolve);
    LINH_ARRAYS_DEF(linh_mipPostsolve);
    LINH_ARRAYS_DEF(linh_writeSolution);
    LINH_ARRAYS_DEF(linh_writeOptions);
    LINH_ARRAYS_DEF(linh_getModelStatus);
    LINH_ARRAYS_DEF(linh_getBasicVariables);
    LINH_ARRAYS_DEF(linh_getBasisInverseRow);
    LINH_ARRAYS_DEF(linh_getBasisInverseRowSparse);
    LINH_ARRAYS_DEF(linh_getBasisInverseCol);
    LINH_ARRAYS_DEF(linh_getBasisInverseColSparse);
    LINH_ARRAYS_DEF(linh_getBasisSolve);
    LINH_ARRAYS_DEF(linh_getBasisSolveSparse);
    LINH_ARRAYS_DEF(linh_getBasisTransposeSolve);
    LINH_ARRAYS_DEF(linh_getBasisTransposeSolveSparse);
    LINH_ARRAYS_DEF(linh_getReducedRow);
    LINH_ARRAYS_DEF(linh_getReducedRowSparse);
    LINH_ARRAYS_DEF(linh_getReducedColumn);
    LINH_ARRAYS_DEF(linh_getReducedColumnSparse);
    LINH_ARRAYS_DEF(linh_getDualRayExist);
    LINH_ARRAYS_DEF(linh_getDualRay);
    LINH_ARRAYS_DEF(linh_getDualUnboundednessDirectionExist);
    LINH_ARRAYS_DEF(linh_getDualUnboundednessDirection);
    LINH_ARRAYS_DEF(linh_getPrimalRayExist);
    LINH_ARRAYS_DEF(linh_getPrimalRay);
    LINH_ARRAYS_DEF(linh_getRanging);
    LINH_ARRAYS_DEF(linh_getIis);
    LINH_ARRAYS_DEF(linh_getFixedLp);
    LINH_ARRAYS_DEF(linh_getOptionValue);
    LINH_ARRAYS_DEF(linh_getOptionType);
    LINH_ARRAYS_DEF(linh_getInfoValue);
    LINH_ARRAYS_DEF(linh_getInfoType);
    LINH_ARRAYS_DEF(linh_getObjectiveSense);
    LINH_ARRAYS_DEF(linh_getObjectiveOffset);
    LINH_ARRAYS_DEF(linh_getCol);
    LINH_ARRAYS_DEF(linh_getColEntries);
    LINH_ARRAYS_DEF(linh_getCols);
    LINH_ARRAYS_DEF(linh_getColsEntries);
    LINH_ARRAYS_DEF(linh_getColIntegrality);
    LINH_ARRAYS_DEF(linh_getColName);
    LINH_ARRAYS_DEF(linh_getColByName);
    LINH_ARRAYS_DEF(linh_getRow);
    LINH_ARRAYS_DEF(linh_getRowEntries);
    LINH_ARRAYS_DEF(linh_getRows);
    LINH_ARRAYS_DEF(linh_getRowsEntries);
    LINH_ARRAYS_DEF(linh_getRowName);
    LINH_ARRAYS_DEF(linh_getRowByName);
    LINH_ARRAYS_DEF(linh_setCallback);
    LINH_ARRAYS_DEF(linh_setcbSolution);
    LINH_ARRAYS_DEF(linh_setcbSparseSolution);
    // The one entry without the linh_ prefix; the macro takes it like the others because it only
    // needs the name to exist in la.
    LINH_ARRAYS_DEF(get_linh_version);
#undef LINH_ARRAYS_DEF
}

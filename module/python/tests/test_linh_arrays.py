"""The linh_ array layer, bound by the test-only module linh_arrays_probe:
short arrays refused before the solver reads them, the results on empty
models, entries and options, and the Python callback's references, lock and
thread."""

import gc
import math
import sys
import threading
import weakref

import numpy as np
import pytest

import linh_arrays_probe as la

INF = math.inf


def d(*values):
    return np.array(values, dtype=np.float64)


def i(*values):
    return np.array(values, dtype=np.int32)


def small_lp(solver):
    """min x0 + x1 s.t. x0 + x1 >= 1 (row 0), x in [0, 4]^2; column 1 has no
    entry in the second column form below."""
    st = la.linh_passLpPointers(solver, 2, 1, 2, 1, 1, 0.0, d(1, 1), d(0, 0), d(4, 4), d(1), d(INF),
                                i(0, 1), i(0, 0), d(1, 1), i(0, 0))
    assert st == 0
    return solver


@pytest.fixture
def solver():
    return small_lp(la.Solver())


# Each call gets an array one element shorter than its count or the model's
# dimension; the layer answers -1 and the model stays as it was.
SHORT = [
    ("passLpPointers_costs", lambda s: la.linh_passLpPointers(
        s, 3, 1, 2, 1, 1, 0.0, d(1, 1), d(0, 0, 0), d(4, 4, 4), d(1), d(INF), i(0, 1, 2), i(0, 0), d(1, 1),
        i(0, 0, 0))),
    ("passLpPointers_integrality", lambda s: la.linh_passLpPointers(
        s, 3, 1, 2, 1, 1, 0.0, d(1, 1, 1), d(0, 0, 0), d(4, 4, 4), d(1), d(INF), i(0, 1, 2), i(0, 0), d(1, 1),
        i())),
    ("passLpPointers_rowwise_starts", lambda s: la.linh_passLpPointers(
        s, 3, 2, 2, 2, 1, 0.0, d(1, 1, 1), d(0, 0, 0), d(4, 4, 4), d(1, 1), d(INF, INF), i(0), i(0, 1),
        d(1, 1), i(0, 0, 0))),
    ("passModelPointers_hessian_values", lambda s: la.linh_passModelPointers(
        s, 3, 1, 2, 2, 1, 1, 1, 0.0, d(1, 1, 1), d(0, 0, 0), d(4, 4, 4), d(1), d(INF), i(0, 1, 2), i(0, 0),
        d(1, 1), i(0, 1, 2), i(0, 1), d(2), i(0, 0, 0))),
    ("passHessianPointers_starts", lambda s: la.linh_passHessianPointers(s, 2, 2, 1, i(0), i(0, 1), d(2, 2))),
    ("addRow_values", lambda s: la.linh_addRow(s, 0.0, 1.0, 2, i(0, 1), d(1))),
    ("addRows_bounds", lambda s: la.linh_addRows(s, 2, d(0), d(1, 1), 0, i(), i(), d())),
    ("addCol_indices", lambda s: la.linh_addCol(s, 1.0, 0.0, 1.0, 1, i(), d(1))),
    ("addCols_starts", lambda s: la.linh_addCols(s, 2, d(1, 1), d(0, 0), d(1, 1), 2, i(0), i(0, 0), d(1, 1))),
    ("addVars_upper", lambda s: la.linh_addVars(s, 2, d(0, 0), d(1))),
    ("changeColsCost", lambda s: la.linh_changeColsCost(s, 2, i(0, 1), d(7))),
    ("changeColsBounds", lambda s: la.linh_changeColsBounds(s, 2, i(0), d(1, 1), d(2, 2))),
    ("changeColsIntegrality", lambda s: la.linh_changeColsIntegrality(
        s, 2, i(0, 1), np.array([1], dtype=np.uint8))),
    ("changeRowsBounds", lambda s: la.linh_changeRowsBounds(s, 1, i(0), d(), d(5))),
    ("deleteCols", lambda s: la.linh_deleteCols(s, 2, i(0))),
    ("deleteRows", lambda s: la.linh_deleteRows(s, 1, i())),
    ("setSolution2", lambda s: la.linh_setSolution2(s, d(1))),
    ("setSparseSolution", lambda s: la.linh_setSparseSolution(s, 2, i(0, 1), d(1))),
    ("getBasisSolve", lambda s: la.linh_getBasisSolve(s, d())[0]),
    ("getBasisTransposeSolveSparse", lambda s: la.linh_getBasisTransposeSolveSparse(s, d())[0]),
    ("getCols", lambda s: la.linh_getCols(s, 2, i(0))[0]),
    ("getRowsEntries", lambda s: la.linh_getRowsEntries(s, 1, i())[0]),
]


@pytest.mark.parametrize("call", [c for _, c in SHORT], ids=[n for n, _ in SHORT])
def test_an_array_shorter_than_its_count_is_refused_and_the_model_stays(solver, call):
    assert call(solver) == -1
    assert (solver.num_col(), solver.num_row()) == (2, 1)
    assert la.linh_getCol(solver, 0) == (0, 1.0, 0.0, 4.0, 1)
    assert la.linh_getCol(solver, 1) == (0, 1.0, 0.0, 4.0, 1)
    assert la.linh_getRow(solver, 0) == (0, 1.0, INF, 2)


def test_arrays_of_full_length_reach_the_solver(solver):
    assert la.linh_changeColsCost(solver, 1, i(1), d(3)) == 0
    assert la.linh_addRow(solver, -INF, 3.0, 2, i(0, 1), d(1, 2)) == 0
    assert la.linh_addVars(solver, 1, d(0), d(1)) == 0
    assert (solver.num_col(), solver.num_row()) == (3, 2)
    assert la.linh_getCol(solver, 1)[1] == 3.0
    st, starts, index, values = la.linh_getRowsEntries(solver, 1, i(1))
    assert st == 0 and list(index) == [0, 1] and list(values) == [1.0, 2.0]


def test_queries_on_an_empty_model_answer_without_the_solver():
    s = la.Solver()
    st, basic = la.linh_getBasicVariables(s)
    assert st == 0 and basic.dtype == np.int32 and basic.size == 0
    st, row = la.linh_getBasisInverseRow(s, 0)
    assert st == 0 and row.dtype == np.float64 and row.size == 0
    st, exists, ray = la.linh_getDualRay(s)
    assert (st, exists, ray.size) == (0, False, 0)
    st, values, count, index = la.linh_getBasisInverseRowSparse(s, 0)
    assert (st, values.size, count, index.size) == (0, 0, 0, 0)


def test_a_reduced_row_without_rows_is_zeros_per_column():
    s = la.Solver()
    assert la.linh_addVars(s, 3, d(0, 0, 0), d(1, 1, 1)) == 0
    st, row = la.linh_getReducedRow(s, 0)
    assert st == 0 and list(row) == [0.0, 0.0, 0.0]
    st, row, count, index = la.linh_getReducedRowSparse(s, 0)
    assert (st, list(row), count, list(index)) == (0, [0.0] * 3, 0, [0] * 3)


def test_entries_of_empty_columns_and_empty_sets_keep_one_element():
    s = la.Solver()
    assert la.linh_addVars(s, 1, d(0), d(1)) == 0
    st, index, values = la.linh_getColEntries(s, 0)
    assert (st, list(index), list(values)) == (0, [0], [0.0])
    st, found, cost, lower, upper, nz = la.linh_getCols(s, 0, i())
    assert (found, cost.size, lower.size, upper.size, nz) == (0, 1, 1, 1, 0)


def test_solve_and_read_back_through_arrays(solver):
    assert solver.run() == 0
    assert la.linh_getModelStatus(solver) == la.HgModelStatus.kOptimal
    assert sum(solver.col_value()) == pytest.approx(1.0)
    st, basic = la.linh_getBasicVariables(solver)
    assert st == 0 and basic.size == 1
    st, values = la.linh_getBasisSolve(solver, d(1))
    assert st == 0 and values.size == 1
    st, index, values = la.linh_getRowEntries(solver, 0)
    assert (st, list(index), list(values)) == (0, [0, 1], [1.0, 1.0])
    assert la.linh_getObjectiveSense(solver) == (0, la.ObjSense.kMinimize)
    # A bounded, feasible LP has no rays.
    assert la.linh_getDualRayExist(solver) == (0, False)
    assert la.linh_getPrimalRayExist(solver) == (0, False)
    assert la.linh_getDualUnboundednessDirectionExist(solver) == (0, False)
    st, exists, ray = la.linh_getPrimalRay(solver)
    assert (st, exists, list(ray)) == (0, False, [0.0, 0.0])


def test_option_and_info_values_by_their_type(solver):
    assert la.linh_getOptionValue(solver, "no_such_option") == (-1, 0)
    assert la.linh_getOptionValue(solver, "presolve") == (0, "auto")
    st, value = la.linh_getOptionValue(solver, "time_limit")
    assert st == 0 and isinstance(value, float)
    assert la.linh_getOptionType(solver, "presolve") == (0, la.HgOptionType.kString)
    assert solver.run() == 0
    st, iterations = la.linh_getInfoValue(solver, "simplex_iteration_count")
    assert st == 0 and isinstance(iterations, int)
    assert la.linh_getInfoValue(solver, "no_such_info") == (-1, 0)
    assert la.get_linh_version() == "1.1.145"


def interrupt_solver():
    s = small_lp(la.Solver())
    assert s.set_option("presolve", "false") == 0
    return s


def install(s, callback, data):
    """Installs the callback for the simplex interrupt (type 1)."""
    assert la.linh_setCallback(s, callback, data) == 0
    assert s.start_callback(1) == 0


def test_the_callback_holds_its_callable_and_user_data_and_calls_them_under_the_lock():
    s = interrupt_solver()
    seen = []

    class Data:
        pass

    data = Data()
    alive = weakref.ref(data)

    def callback(kind, message, output, cb_input, user_data):
        seen.append((kind, user_data is alive(), threading.get_ident()))

    install(s, callback, data)
    del callback, data
    gc.collect()
    assert alive() is not None, "the installed callback keeps its user data"
    # The solve releases the interpreter lock; the callback takes it back.
    assert s.run() == 0
    assert seen and all(kind == 1 and same for kind, same, _ in seen)
    assert {ident for _, _, ident in seen} == {threading.get_ident()}
    del s
    gc.collect()
    assert alive() is None, "the solver's end releases the user data"


def test_the_callback_is_not_called_on_another_thread_and_none_removes_it():
    calls = []
    on_other_thread = interrupt_solver()
    install(on_other_thread, lambda *args: calls.append(args[0]), None)
    assert on_other_thread.run_on_other_thread() == 0
    assert calls == []
    on_this_thread = interrupt_solver()
    install(on_this_thread, lambda *args: calls.append(args[0]), None)
    assert on_this_thread.run() == 0
    assert calls
    # With None the solver has no user callback left to start.
    assert la.linh_setCallback(on_this_thread, None, None) == 0
    assert on_this_thread.start_callback(1) == -1


def test_callback_solutions_dense_and_sparse():
    s = interrupt_solver()
    results = []

    def callback(kind, message, output, cb_input, user_data):
        if results:
            return
        mismatched = la.linh_setcbSparseSolution(cb_input, i(0, 1, 0), d(1, 2))
        untouched = cb_input.user_has_solution
        too_long = la.linh_setcbSolution(cb_input, d(0.5, 0.5, 0.5))
        dense = la.linh_setcbSolution(cb_input, d(0.5, 0.5))
        results.append((mismatched, untouched, too_long, dense, cb_input.user_has_solution,
                        list(cb_input.user_solution)))

    install(s, callback, None)
    s.run()
    assert results == [(-1, False, -1, 0, True, [0.5, 0.5])]


def test_a_raising_callback_does_not_escape_the_solver(monkeypatch):
    s = interrupt_solver()
    raised = []
    monkeypatch.setattr(sys, "unraisablehook", lambda report: raised.append(report.exc_value))

    def callback(*args):
        raise RuntimeError("from the callback")

    install(s, callback, None)
    assert s.run() == 0
    assert raised and all(str(error) == "from the callback" for error in raised)

"""The PLPS presolver through ``velmar.brisel``: a storage comes back
presolved with status 10 (by ``algorithm_type(5)``, which has no name),
refusals and definite answers without a presolve, the settings after init,
and the same presolve twice on one thread."""

from __future__ import annotations

import math

import pytest

from test_manager import saved, stopped_log


def small_lp(brisel, x0_lower=0.0):
    """min x0 + 2 x1 + x2; x0 + x1 >= 1, x1 + x2 <= 3, 2 x2 = 2; x in [0, 10]."""
    s = brisel.lp_storage()
    s.set_model_name("small")
    for name in ("x0", "x1", "x2"):
        s.add_var(name)
    for j in range(3):
        s.set_var_bound_info(j, x0_lower if j == 0 else 0.0, 10.0)
    s.add_row_info(brisel.ineq_type.greater_equal, "r0")
    s.add_row_info(brisel.ineq_type.less_equal, "r1")
    s.add_row_info(brisel.ineq_type.equality, "r2")
    s.set_row_borders(0, 1, math.inf)
    s.set_row_borders(1, -math.inf, 3)
    s.set_row_borders(2, 2, 2)
    for row, col, value in ((0, 0, 1.0), (0, 1, 1.0), (1, 1, 1.0), (1, 2, 1.0), (2, 2, 2.0)):
        s.add_cell(row, col, value)
    for col, value in ((0, 1.0), (1, 2.0), (2, 1.0)):
        s.add_objective_item(col, value)
    s.validate_data()
    return s


def partly_reducible_lp(brisel):
    """min -x0 - x1 - x2 + x3; x0 + x1 + x3 <= 3, x1 + x2 <= 2, x0 + x2 <= 2,
    2 x3 = 2; x in [0, 10]. Presolve fixes x3 and keeps the other three rows
    and columns (small_lp it removes entirely)."""
    s = brisel.lp_storage()
    s.set_model_name("partly")
    for j in range(4):
        s.add_var(f"x{j}")
        s.set_var_bound_info(j, 0.0, 10.0)
    for i, (left, right) in enumerate(((-math.inf, 3), (-math.inf, 2), (-math.inf, 2), (2, 2))):
        s.add_row_info(brisel.ineq_type.equality if i == 3 else brisel.ineq_type.less_equal, f"r{i}")
        s.set_row_borders(i, left, right)
    for row, col, value in ((0, 0, 1.0), (0, 1, 1.0), (0, 3, 1.0), (1, 1, 1.0), (1, 2, 1.0), (2, 0, 1.0),
                            (2, 2, 1.0), (3, 3, 2.0)):
        s.add_cell(row, col, value)
    for col, value in ((0, -1.0), (1, -1.0), (2, -1.0), (3, 1.0)):
        s.add_objective_item(col, value)
    s.validate_data()
    return s


def presolve(brisel, manager, keys, storage):
    assert manager.init({**keys, "plps.algorithm_enable": "true"})
    if storage is not None:
        manager.set_input_lp_storage(storage)
    return manager.run()


@pytest.mark.parametrize(
    ("build", "name", "rows", "cols", "offset"),
    [
        pytest.param(partly_reducible_lp, "partly_presolved", 3, 3, 1.0, id="rows_left"),
        # Solved by presolve alone: no rows, no columns, the optimum 2 in the
        # offset.
        pytest.param(small_lp, "small_presolved", 0, 0, 2.0, id="presolved_entirely"),
    ],
)
def test_a_storage_comes_back_presolved_with_status_10(brisel, manager, quiet_keys, build, name, rows, cols,
                                                       offset):
    assert presolve(brisel, manager, quiet_keys, build(brisel)) == 10
    out = manager.get_lp_storage(brisel.algorithm_type(5))
    assert out.get_model_name() == name
    assert out.get_file_name() == "plps"
    assert (out.get_row_count(), out.get_col_count()) == (rows, cols)
    assert out.get_objective_offset() == pytest.approx(offset)


@pytest.mark.parametrize(
    ("build", "keys", "code", "message"),
    [
        pytest.param(lambda b: small_lp(b, x0_lower=20.0), {}, 20,
                     "Model <small> is infeasible by its input data (contradictory bounds or borders): "
                     "solving is not started.", id="contradictory_bounds"),
        pytest.param(lambda b: None, {"lp": "model.lp"}, 101,
                     "PLPS presolves an input LP storage only: the input file <model.lp> is not read by this "
                     "component.", id="file_name_alone"),
        # The manager itself refuses a storage without cells before any
        # component runs (the component's own answer, 0, is a C++ test).
        pytest.param(lambda b: b.lp_storage(), {}, 101,
                     "The manager has no model: set a CNF or LP file or storage before run().",
                     id="storage_without_cells"),
    ],
)
def test_inputs_it_cannot_presolve_give_their_answers(brisel, manager, quiet_keys, workdir, build, keys, code,
                                                      message):
    assert presolve(brisel, manager, {**quiet_keys, **keys}, build(brisel)) == code
    log_text = stopped_log(manager, workdir)
    assert message in log_text
    assert "PLPS started" not in log_text


def test_init_gives_the_defaults_and_clamps_the_cycle_count(brisel, manager, quiet_keys, workdir):
    with pytest.warns(brisel.ParameterWarning) as caught:
        assert manager.init({**quiet_keys, "plps.algorithm_enable": "true", "plps.presolve_cycles": "0"})
    assert [str(w.message) for w in caught] == [
        "invalid value <0> for parameter <plps.presolve_cycles>: it takes an integer from 1 to 10: it was not "
        "applied, the parameter keeps its earlier value"]
    values = saved(manager, workdir)
    assert values["plps.max_threads"] == "0"
    assert float(values["plps.feasibility_tolerance"]) == 1e-6
    assert float(values["plps.time_limit"]) >= 1e300
    assert values["plps.presolve_cycles"] == "1"
    # The log says what is done: the value is not stored at all.
    assert ("Setting parameter: invalid value <0> for parameter <plps.presolve_cycles>: it takes an integer from 1 "
            "to 10. Value will not be set.") in stopped_log(manager, workdir)


def test_two_presolves_on_one_thread_give_the_same_storage(brisel, quiet_keys):
    def describe(s):
        cols = [(s.get_var_name(j), s.get_lower_var_bound(j), s.get_upper_var_bound(j), s.get_objective_coef(j))
                for j in range(s.get_col_count())]
        rows = [(s.get_row_name(i), s.get_row_left_border(i), s.get_row_right_border(i))
                for i in range(s.get_row_count())]
        return s.get_model_name(), cols, rows, s.get_cell_count()

    seen = []
    for _ in range(2):
        m = brisel.manager()
        # A model with rows left, so that there is a reduced storage to compare.
        assert presolve(brisel, m, {**quiet_keys, "plps.max_threads": "1"}, partly_reducible_lp(brisel)) == 10
        seen.append(describe(m.get_lp_storage(brisel.algorithm_type(5))))
        m.stop()
    assert seen[0] == seen[1]

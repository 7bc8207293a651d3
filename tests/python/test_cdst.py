"""The CDST solver through the manager: storages, files and its settings."""

import pytest


@pytest.mark.parametrize(
    ("clauses", "status"),
    [
        pytest.param([[1, -2], [2, 3], [-1, -3]], "sat", id="satisfiable"),
        pytest.param([[1, 2], [1, -2], [-1, 2], [-1, -2]], "unsat", id="unsatisfiable"),
    ],
)
def test_a_storage_is_solved_and_its_witness_checked(brisel, manager, quiet_keys, cnf_storage, clauses, status):
    assert manager.init({**quiet_keys, "cdst.algorithm_enable": "true"})
    manager.set_input_cnf_storage(cnf_storage(clauses, 3))
    manager.run()
    witness = manager.get_witness_data(brisel.algorithm_type.cdst)
    if status == "unsat":
        assert witness is None or witness.get_res_status() != brisel.result_status.sat
        return
    assert witness.get_res_status() == brisel.result_status.sat
    model = list(witness.get_witness())
    assert witness.check_witness() and len(model) == 3
    for clause in clauses:
        assert any(lit in model for lit in clause)


def test_cdst_settings_are_registered_and_clamped(brisel, manager, quiet_keys, cnf_storage):
    # Values outside their range are named by warnings, as the command refuses
    # them, and not applied.
    with pytest.warns(brisel.ParameterWarning) as caught:
        assert manager.init({**quiet_keys, "cdst.algorithm_enable": "true", "cdst.restart_margin": "500",
                             "cdst.search_time_limit": "0.1"})
    not_applied = ": it was not applied, the parameter keeps its earlier value"
    assert sorted(str(w.message) for w in caught) == [
        "invalid value <0.1> for parameter <cdst.search_time_limit>: it takes a number from 1 to 864000" + not_applied,
        "invalid value <500> for parameter <cdst.restart_margin>: it takes an integer from 0 to 100" + not_applied]
    manager.set_input_cnf_storage(cnf_storage([[1], [-1, 2]], 2))
    manager.run()
    witness = manager.get_witness_data(brisel.algorithm_type.cdst)
    assert list(witness.get_witness()) == [1, 2]


def _row(brisel, name, kind, terms, bound):
    row = brisel.linear_expression(name, kind, float("-inf"), bound)
    for v, c in terms:
        row.set_var(v, c)
    return row


@pytest.mark.parametrize(
    ("rows", "status", "witness"),
    [
        pytest.param([("less_equal", [(1, 1.0), (2, 1.0), (3, 1.0)], 1.0),
                      ("greater_equal", [(2, 2.0), (3, 1.0)], 2.0)], "sat", [-1, 2, -3], id="readme example"),
        pytest.param([("equality", [(1, 0.5), (2, 0.25), (3, 0.25)], 0.5),
                      ("less_equal", [(1, 1.0)], 0.0)], "sat", [-1, 2, 3], id="fractional equality"),
        pytest.param([("greater_equal", [(1, 1.0), (2, 1.0), (3, 1.0)], 3.0),
                      ("less_equal", [(2, 1.0), (3, -1.0)], -1.0)], "unsat", None, id="contradicting rows"),
        # A row without terms holds or fails by its bound alone.
        pytest.param([("greater_equal", [], 1.0)], "unsat", None, id="empty row 0 >= 1"),
        pytest.param([("equality", [], 1.0)], "unsat", None, id="empty row 0 = 1"),
        pytest.param([("less_equal", [], -1.0)], "unsat", None, id="empty row 0 <= -1"),
        pytest.param([("less_equal", [(1, 1.0), (2, 1.0), (3, 1.0)], 1.0), ("equality", [], 0.0),
                      ("greater_equal", [(2, 2.0), (3, 1.0)], 2.0), ("less_equal", [], 0.0)], "sat", [-1, 2, -3],
                     id="empty rows that hold"),
        # A zero coefficient adds nothing: its term is dropped, and a row of
        # zero terms holds or fails by its bound.
        pytest.param([("greater_equal", [(1, 0.0)], 1.0)], "unsat", None, id="zero term row 0 x1 >= 1"),
        pytest.param([("less_equal", [(1, 0.0), (3, 0.0)], 0.0), ("less_equal", [(1, 1.0), (2, 1.0), (3, 1.0)], 1.0),
                      ("greater_equal", [(1, 0.0), (2, 2.0), (3, 1.0)], 2.0)], "sat", [-1, 2, -3],
                     id="zero terms beside others"),
    ],
)
def test_pseudo_boolean_rows_join_the_search(brisel, manager, quiet_keys, rows, status, witness):
    assert manager.init({**quiet_keys, "cdst.algorithm_enable": "true", "cdst.extern_propagator_use": "true"})
    cnf = brisel.cnf_storage()
    cnf.add_clause([1, 2, 3])
    cnf.set_variable_count(3)
    cnf.set_clause_count(1)
    for k, (kind, terms, bound) in enumerate(rows):
        cnf.get_propagator_data().add_linear_expression(_row(brisel, f"row{k}", getattr(brisel.ineq_type, kind),
                                                             terms, bound))
    manager.set_input_cnf_storage(cnf)
    assert brisel.result_status(manager.run()) == getattr(brisel.result_status, status)
    if witness is not None:
        assert list(manager.get_witness_data(brisel.algorithm_type.cdst).get_witness()) == witness

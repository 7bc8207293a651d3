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
    assert manager.init({**quiet_keys, "cdst.algorithm_enable": "true", "cdst.restart_margin": "500",
                         "cdst.search_time_limit": "0.1"})
    manager.set_input_cnf_storage(cnf_storage([[1], [-1, 2]], 2))
    manager.run()
    witness = manager.get_witness_data(brisel.algorithm_type.cdst)
    assert list(witness.get_witness()) == [1, 2]

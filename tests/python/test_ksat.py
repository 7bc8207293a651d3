"""The KSAT solver through the manager: a storage solved, its witness
checked; a portfolio whose instances run out of memory together."""

import os
import subprocess
import sys

import pytest


@pytest.mark.parametrize(
    ("clauses", "status"),
    [
        pytest.param([[1, -2], [2, 3], [-1, -3]], "sat", id="satisfiable"),
        pytest.param([[1, 2], [1, -2], [-1, 2], [-1, -2]], "unsat", id="unsatisfiable"),
    ],
)
def test_a_storage_is_solved_and_its_witness_checked(brisel, manager, quiet_keys, cnf_storage, clauses, status):
    assert manager.init({**quiet_keys, "ksat.algorithm_enable": "true", "ksat.search_time_limit": "60"})
    manager.set_input_cnf_storage(cnf_storage(clauses, 3))
    manager.run()
    witness = manager.get_witness_data(brisel.algorithm_type.ksat)
    if status == "unsat":
        assert witness is None or witness.get_res_status() != brisel.result_status.sat
        return
    assert witness.get_res_status() == brisel.result_status.sat
    assert witness.get_algorithm_name() == "ksat"
    model = list(witness.get_witness())
    assert witness.check_witness() and len(model) == 3
    for clause in clauses:
        assert any(lit in model for lit in clause)


def one_gib_address_space():
    """Room for one KSAT instance on the chain below, not for eight."""
    import resource
    resource.setrlimit(resource.RLIMIT_AS, (1200 << 20, 1200 << 20))


# Eight instances on a formula one instance can hold: they run out of
# memory side by side, and the run goes on with one instance; it fails only
# when none can run.
def test_a_portfolio_out_of_memory_goes_on_with_one_instance(tmp_path):
    n = 1000000
    lines = [f"p cnf {n} {n - 1}"] + [f"{i} -{i + 1} 0" for i in range(1, n)]
    (tmp_path / "chain.cnf").write_text("\n".join(lines) + "\n")
    (tmp_path / "ksat.pcs").write_text("restart_interval {1,2,5,10,20,50,100,200} [1]\n")
    result = subprocess.run(
        [sys.executable, "-P", "-m", "velmar", "-cnf=chain.cnf", "-ksat.algorithm_enable=true", "-c=(no)",
         "-ksat.one_plus_one_use=true", "-ksat.instance=8", "-input_pcs_file=ksat.pcs",
         "-log_file_folder=" + str(tmp_path / "logs")],
        cwd=tmp_path, capture_output=True, text=True, timeout=120, preexec_fn=one_gib_address_space,
        env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)},
    )
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[0] == "outcome: FEASIBLE (10)"
    assert lines[-1] == f"witness: verified against {n - 1} clauses"

"""The command on MaxSAT models: a ZIRU run it refuses says why on standard
error, and an answer cut short by the time limit says so."""

from __future__ import annotations

import pytest
from cli_helpers import velmar

# Hard: not both x1 and x2; soft: x1 (weight 2), x2 (weight 3).
WEIGHTED = "p wcnf 2 3 6\n6 -1 -2 0\n2 1 0\n3 2 0\n"
UNWEIGHTED = "p wcnf 2 3 3\n3 -1 -2 0\n1 1 0\n1 2 0\n"


def ziru(args, tmp_path, text):
    (tmp_path / "model.wcnf").write_text(text)
    return velmar(["-cnf=model.wcnf", "-ziru.algorithm_enable=true", "-c=(no)", *args], tmp_path)


@pytest.mark.parametrize(
    ("args", "text", "code", "error"),
    [
        pytest.param(["-ziru.ziru_algorithm_type=7"], WEIGHTED, 3, "Error: Invalid algorithm type (7)",
                     id="type_7"),
        pytest.param(["-ziru.ziru_algorithm_type=3", "-ziru.use_c_solver=false"], WEIGHTED, 1,
                     "Error: Currently algorithm MSU3 does not support weighted Max SAT instances.", id="msu3_weighted"),
        pytest.param(["-ziru.ziru_algorithm_type=4"], WEIGHTED, 1,
                     "Error: Currently algorithm MSU3 does not support weighted Max SAT instances.",
                     id="part_msu3_weighted"),
        pytest.param(["-ziru.ziru_algorithm_type=4", "-ziru.cardinality_encoding=2"], UNWEIGHTED, 1,
                     "Error: Currently iterative encoding in PartMSU3 only supports the Totalizer encoding (2)",
                     id="part_msu3_encoding"),
        pytest.param(["-ziru.ziru_algorithm_type=6", "-ziru.cardinality_encoding=0"], UNWEIGHTED, 1,
                     "Error: Currently algorithm OLL with iterative encoding only supports the totalizer encoding (1).",
                     id="oll_iter_encoding"),
    ],
)
def test_a_refused_run_gives_its_reason_on_standard_error(tmp_path, args, text, code, error):
    result = ziru(args, tmp_path, text)
    assert result.returncode == code
    errors = [line.removeprefix("velmar: error: ") for line in result.stderr.splitlines()
              if line.startswith("velmar: error: ")]
    assert error in errors
    assert "s UNKNOWN" not in errors


def pigeon_softs(holes):
    """Every clause of the pigeon-hole formula soft: a model comes at once,
    the proof that it is optimal outlasts a short time limit."""
    pigeons = holes + 1

    def var(pigeon, hole):
        return pigeon * holes + hole + 1

    clauses = [[var(p, h) for h in range(holes)] for p in range(pigeons)]
    clauses += [[-var(p, h), -var(q, h)] for h in range(holes) for p in range(pigeons) for q in range(p + 1, pigeons)]
    lines = [f"p wcnf {pigeons * holes} {len(clauses)} {len(clauses) + 1}"]
    lines += ["1 " + " ".join(map(str, clause)) + " 0" for clause in clauses]
    return "\n".join(lines) + "\n"


def test_an_answer_cut_short_by_the_time_limit_says_so(tmp_path):
    result = ziru(["-ziru.global_time_limit=1"], tmp_path, pigeon_softs(9))
    assert result.returncode == 0
    assert result.stdout.splitlines()[0] == "outcome: FEASIBLE (10)"
    assert ("velmar: the time limit stopped the search: the cost is the best found, not a proven optimum"
            in result.stderr.splitlines())


def test_a_proven_optimum_says_nothing_of_the_time_limit(tmp_path):
    result = ziru([], tmp_path, WEIGHTED)
    assert result.returncode == 0
    assert result.stdout.splitlines()[0] == "outcome: OPTIMUM (30)"
    assert "time limit" not in result.stderr

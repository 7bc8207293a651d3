"""LINH's QP solver on the smallest convex QPs of the corpus (qp/ in
MANIFEST.tsv), through the command: an OPTIMUM at the manifest's reference
(1e-6 relative), and a refusal that names its cause and the key to set."""

from __future__ import annotations

import gzip
import re

import pytest

from cli_helpers import velmar
from corpus_helpers import corpus_dir, corpus_file


def reference(name: str) -> float:
    """The manifest's optimum of qp/maros_<name>.qps.gz."""
    wanted = f"qp/maros_{name}.qps.gz"
    with open(corpus_dir() / "MANIFEST.tsv", encoding="utf-8") as handle:
        for line in handle:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == wanted:
                return float(fields[4])
    raise AssertionError(f"{wanted} has no row in the manifest")


def run_qp(name: str, folder, *keys: str):
    path = folder / f"{name}.qps"
    path.write_bytes(gzip.decompress(corpus_file(f"qp/maros_{name}.qps.gz").read_bytes()))
    return velmar([f"-lp={path}", "-linh.algorithm_enable=true", "-linh.time_limit=60", "-c=(no)", *keys], folder)


# Each small and quick. GOULDQP2, PRIMALC8, QBORE3D and QFFFFF80 ended above
# their optimum while the regularisation stayed in the answer; QSHARE1B and
# QSCSD6 ended at a point off their rows, or without one, where the start
# dropped its small values or a factor update lost a direction's curvature;
# MOSARQP1 ended off its rows by the feasibility LP's tolerance while the
# iteration kept the start's gaps on its active rows; KSIP and QSCFXM1 gave
# up on a reduced Hessian whose curvature an ill-conditioned working-set
# basis rounded away; QSTAIR cycled, releasing a bound on a multiplier of
# rounding's size whose slope had the other sign; MOSARQP2 and QGROW7 took
# Newton steps of rounding's size without end.
@pytest.mark.parametrize("name", ["HS21", "HS35", "QAFIRO", "CVXQP1_S", "DUAL1", "GOULDQP2", "PRIMALC8", "QBORE3D",
                                  "QFFFFF80", "QSHARE1B", "QSCSD6", "MOSARQP1", "KSIP", "QSCFXM1",
                                  "QSTAIR", "MOSARQP2", "QGROW7"])
def test_the_optimum_is_the_reference(name, tmp_path):
    result = run_qp(name, tmp_path)
    assert result.stdout.splitlines()[0] == "outcome: OPTIMUM (30)", result.stderr
    objective = float(re.search(r"^objective: (\S+)$", result.stdout, re.M).group(1))
    expected = reference(name)
    assert abs(objective - expected) <= 1e-6 * abs(expected), (objective, expected)


# A refusal ends with 101 and a first error that says why and what to set.
@pytest.mark.parametrize("name, keys, cause", [
    pytest.param("DTOC3", [], r"exceeded nullspace limit of 4000: .* \"linh\.qp_nullspace_limit\"=14999 lifts the "
                 r"limit", id="nullspace_limit"),
    pytest.param("DTOC3", ["-linh.qp_nullspace_limit=100"], r"exceeded nullspace limit of 100: .*"
                 r"\"linh\.qp_nullspace_limit\"=14999", id="nullspace_limit_set"),
])
def test_a_refusal_names_its_cause_and_key(name, keys, cause, tmp_path):
    result = run_qp(name, tmp_path, *keys)
    assert result.stdout.splitlines()[0] == "outcome: ERROR (101)", result.stdout
    errors = [line for line in result.stderr.splitlines() if line.startswith("velmar: error: ")]
    assert errors, result.stderr
    assert re.search(cause, errors[0]), errors[0]

"""LINH's QP solver on the smallest convex QPs of the corpus (qp/ in
MANIFEST.tsv), through the command: an OPTIMUM at the manifest's reference
(1e-6 relative), and a refusal that names its cause and the key to set."""

from __future__ import annotations

import gzip
import re

import pytest

from cli_helpers import velmar
from corpus_helpers import corpus_file, qp_reference, qp_reference_of
from least_squares_model import least_squares_qps


def run_qp(name: str, folder, *keys: str, source: str = "maros"):
    path = folder / f"{name}.qps"
    path.write_bytes(gzip.decompress(corpus_file(f"qp/{source}_{name}.qps.gz").read_bytes()))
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
# Newton steps of rounding's size without end; LASER started at infinity,
# on the feasibility LP's basis whose null-space basis overflowed; QGROW15
# cycled once its basis factor, worn by a thousand updates, took a
# constraint that depends on the active ones into the basis on a pivot of
# rounding's size, and again where the Newton step after a whole step was
# walked as a descent ray back to the constraint just released; QPILOTNO
# cycled where the point after a release's whole step was taken as the
# minimiser of the larger subspace, so that the next Newton step ended it
# as stationary. HUES-MOD and HUESTIS (two equality rows over 10000 columns
# of entries down to 1e-21) hung in the feasibility LP's presolve, whose
# parallel-column test merged columns of other ratios into NaN bounds.
@pytest.mark.parametrize("name", ["HS21", "HS35", "QAFIRO", "CVXQP1_S", "DUAL1", "GOULDQP2", "PRIMALC8", "QBORE3D",
                                  "QFFFFF80", "QSHARE1B", "QSCSD6", "MOSARQP1", "KSIP", "QSCFXM1",
                                  "QSTAIR", "MOSARQP2", "QGROW7", "LASER", "QGROW15", "QPILOTNO", "HUES-MOD",
                                  "HUESTIS"])
def test_the_optimum_is_the_reference(name, tmp_path):
    result = run_qp(name, tmp_path)
    assert result.stdout.splitlines()[0] == "outcome: OPTIMUM (30)", result.stderr
    objective = float(re.search(r"^objective: (\S+)$", result.stdout, re.M).group(1))
    expected = qp_reference(name)
    assert abs(objective - expected) <= 1e-6 * abs(expected), (objective, expected)


# A working set whose null space grows past "linh.qp_nullspace_limit" goes on
# with conjugate-gradient steps instead of the dense factor, and the log says
# so with the key and its value: AUG2D and AUG2DC (null spaces of 10200) at
# the default limit, which refused them, DTOC3 (a null space of 5000 whose
# reduced Hessian is so ill-conditioned that unpreconditioned steps took
# thousands of iterations and never ended the solve), and smaller files with
# a limit set low, whose steps change between the two.
@pytest.mark.parametrize("name, limit", [("AUG2D", 4000), ("AUG2DC", 4000), ("DTOC3", 4000), ("CVXQP1_S", 5),
                                         ("DUAL1", 5), ("QSCSD6", 20)])
def test_a_null_space_past_the_limit_is_solved_by_conjugate_gradients(name, limit, tmp_path):
    result = run_qp(name, tmp_path, "-v", f"-linh.qp_nullspace_limit={limit}")
    assert result.stdout.splitlines()[0] == "outcome: OPTIMUM (30)", result.stderr[-3000:]
    assert f"grown past \"linh.qp_nullspace_limit\"={limit};" in result.stderr
    objective = float(re.search(r"^objective: (\S+)$", result.stdout, re.M).group(1))
    expected = qp_reference(name)
    assert abs(objective - expected) <= 1e-6 * abs(expected), (objective, expected)


# The least-squares model of the free-for-all set (n = 100, entries of P to
# 3.4e9) ended OPTIMUM 0 at x = 0, where the gradient is 5e5, and the same
# model at n = 40 OPTIMUM at 1.05e119: the regularisation, 1e-7, was below
# the rounding of Q's own arithmetic, so Q + rho I was indefinite to
# rounding and its Newton steps went uphill.
@pytest.mark.parametrize("n", [100, 40])
def test_a_least_squares_model_of_large_entries_ends_at_its_optimum(n, tmp_path):
    if n == 100:
        result = run_qp("ICULS0", tmp_path, source="ffa")
        assert qp_reference_of("qp/ffa_ICULS0.qps.gz") == -n / 2
    else:
        (tmp_path / "lsq.qps").write_text(least_squares_qps(n))
        result = velmar(["-lp=lsq.qps", "-linh.algorithm_enable=true", "-linh.time_limit=60", "-c=(no)"], tmp_path)
    assert result.stdout.splitlines()[0] == "outcome: OPTIMUM (30)", result.stderr
    objective = float(re.search(r"^objective: (\S+)$", result.stdout, re.M).group(1))
    assert objective == pytest.approx(-n / 2, rel=1e-8)

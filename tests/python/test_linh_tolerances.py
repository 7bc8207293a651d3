"""LINH's tolerance keys: every value a key takes gives an answer. Where a
loose tolerance lets a point through that fails the answer check, or a claim
LINH's own check drops, the model is solved again at LINH's default
tolerances; a road that still ends without an answer says what to try."""

from __future__ import annotations

import gzip

import pytest

from cli_helpers import velmar
from corpus_helpers import corpus_file, qp_reference_of

QUIET = ["-linh.algorithm_enable=true", "-c=(no)", "-log_console_enable=false"]
# Netlib LPs whose answers at the loose values below failed their check or
# were dropped.
MODELS = ["netlib_adlittle", "netlib_blend", "netlib_sc105"]


@pytest.fixture(scope="module")
def unpacked(tmp_path_factory):
    """A folder with the corpus LPs unpacked (the command reads no gzip)."""
    folder = tmp_path_factory.mktemp("netlib")
    for name in [*MODELS, "netlib_bore3d"]:
        (folder / f"{name}.mps").write_bytes(gzip.decompress(corpus_file(f"lp/{name}.mps.gz").read_bytes()))
    return folder


@pytest.mark.parametrize("name", MODELS)
@pytest.mark.parametrize(
    "keys",
    [
        pytest.param(["-linh.primal_feasibility_tolerance=1"], id="primal-feasibility"),
        pytest.param(["-linh.dual_feasibility_tolerance=1"], id="dual-feasibility"),
        pytest.param(["-linh.kkt_tolerance=1", "-linh.presolve=false"], id="kkt"),
        pytest.param(["-linh.solver=ipm", "-linh.run_crossover=false", "-linh.ipm_optimality_tolerance=0.5"],
                     id="ipm-without-crossover"),
        pytest.param(["-linh.solver=pdlp", "-linh.kkt_tolerance=0.9"], id="pdlp"),
        pytest.param(["-linh.solver=pdlp", "-linh.primal_residual_tolerance=1", "-linh.dual_residual_tolerance=1"],
                     id="pdlp-residuals"),
    ],
)
def test_a_loose_tolerance_gives_the_optimum(unpacked, name, keys):
    done = velmar([f"-lp={name}.mps", *QUIET, *keys], unpacked)
    assert done.returncode == 0, done.stderr
    outcome, objective = done.stdout.splitlines()[:2]
    assert outcome == "outcome: OPTIMUM (30)"
    assert float(objective.removeprefix("objective: ")) == pytest.approx(
        qp_reference_of(f"lp/{name}.mps.gz"), rel=1e-6)


def test_a_first_order_solve_without_an_answer_names_the_simplex(unpacked):
    # PDLP's point of this LP fails LINH's own check at the default
    # tolerances: no answer, and the user is told what to try.
    done = velmar(["-lp=netlib_bore3d.mps", *QUIET, "-linh.solver=pdlp"], unpacked)
    assert done.stdout.splitlines()[0] == "outcome: UNKNOWN (0)"
    assert ("velmar: LINH: the pdlp solve ends without an answer (the log says why); -linh.solver=simplex solves the "
            "LP by the simplex") in done.stderr.splitlines()
    again = velmar(["-lp=netlib_bore3d.mps", *QUIET, "-linh.solver=simplex"], unpacked)
    assert again.stdout.splitlines()[0] == "outcome: OPTIMUM (30)"

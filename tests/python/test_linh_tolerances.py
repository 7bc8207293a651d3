"""LINH's tolerance keys: every value a key takes gives an answer. Where a
loose tolerance lets a point through that fails the answer check, or a claim
LINH's own check drops, the model is solved again at LINH's default
tolerances; an interior-point or first-order solve that still ends without
an answer is solved by the simplex."""

from __future__ import annotations

import gzip

import pytest

from case_files import case_file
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
    for name in {*MODELS, *(case.values[0] for case in NO_ANSWER if case.values[2] is None)}:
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


# LPs whose interior-point or first-order solve ends without an answer, at
# LINH's default tolerances too: the simplex solves them. (model, keys,
# optimum); a corpus LP's optimum is the manifest's.
NO_ANSWER = [
    pytest.param("netlib_bore3d", ["-linh.solver=pdlp"], None, id="bore3d-pdlp"),
    pytest.param("netlib_bore3d", ["-linh.solver=pdlp", "-linh.kkt_tolerance=0.9"], None, id="bore3d-pdlp-loose"),
    pytest.param("netlib_share1b", ["-linh.solver=pdlp"], None, id="share1b-pdlp"),
    pytest.param("netlib_share1b", ["-linh.solver=pdlp", "-linh.kkt_tolerance=0.9"], None, id="share1b-pdlp-loose"),
    # With PLPS in front: bore3d's first-order point of the reduced model
    # maps back 0.0019 below a column's bound, so the model as read is
    # solved instead; share1b's holds, but its postsolved duals prove
    # nothing and the first-order solve of the model as read for a
    # certificate ends without an answer; that solve's OPTIMUM fails its
    # certificate on capri and its point check on etamacro. agg2's postsolved
    # point passes its point check 34 below the optimum, below the dual bound
    # of either road's duals: the solve of the model as read answers.
    pytest.param("netlib_bore3d", ["-linh.plps_use=true", "-linh.solver=pdlp"], None, id="bore3d-plps-pdlp"),
    pytest.param("netlib_share1b", ["-linh.plps_use=true", "-linh.solver=pdlp"], None, id="share1b-plps-pdlp"),
    pytest.param("netlib_capri", ["-linh.plps_use=true", "-linh.solver=pdlp"], None, id="capri-plps-pdlp"),
    pytest.param("netlib_etamacro", ["-linh.plps_use=true", "-linh.solver=pdlp"], None, id="etamacro-plps-pdlp"),
    pytest.param("netlib_agg2", ["-linh.plps_use=true", "-linh.solver=pdlp"], None, id="agg2-plps-pdlp"),
    # The interior point's duals miss the objective by 83 %.
    pytest.param("lp_reduced_cost_over_wide_range.lp", ["-linh.solver=ipm", "-linh.run_crossover=false"], 10.5,
                 id="wide-range-ipm-without-crossover"),
]


@pytest.mark.parametrize(("name", "keys", "optimum"), NO_ANSWER)
def test_a_road_without_an_answer_is_solved_by_the_simplex(unpacked, name, keys, optimum):
    model = f"{name}.mps" if optimum is None else str(case_file(name))
    done = velmar([f"-lp={model}", *QUIET, *keys], unpacked)
    assert done.returncode == 0, done.stderr
    outcome, objective = done.stdout.splitlines()[:2]
    assert outcome == "outcome: OPTIMUM (30)", done.stderr
    expected = qp_reference_of(f"lp/{name}.mps.gz") if optimum is None else optimum
    assert float(objective.removeprefix("objective: ")) == pytest.approx(expected, rel=1e-6)
    assert "-linh.solver=simplex" not in done.stderr


def test_a_tiny_time_limit_stops_the_first_order_road(unpacked):
    # Its solve ends at the limit: TIMEOUT, not a simplex solve past it.
    done = velmar(["-lp=netlib_share1b.mps", *QUIET, "-linh.solver=pdlp", "-linh.time_limit=0.01"], unpacked)
    assert done.stdout.splitlines()[0] == "outcome: TIMEOUT (102)", done.stderr

"""LINH's repair of an LP answer whose proof fails, before the answer is
UNKNOWN, on the roads that solve the model as read: an optimum whose
reduced cost asks for an infinite bound is unbounded along that column's
edge; an optimum whose dual bound fails is solved again from its final basis
at tight tolerances; the first-order road's optimum whose point fails its
check is solved from the crossover of its point; an LP a solve leaves
infeasible or unbounded gets the status a proof shows, also where
``linh.allow_unbounded_or_infeasible`` allows the open status. Each answer
is the right status and optimum."""

from __future__ import annotations

import gzip
import shutil

import pytest

from case_files import case_file
from corpus_helpers import corpus_file
from mip_roads import INFEASIBLE, LINH_ROADS, OPTIMUM, UNBOUNDED, agrees, solve_file

ROADS = {name: LINH_ROADS[name] for name in ("default", "primal simplex", "presolve off", "ipm")}
# The roads of the small unbounded LPs: the above, the first-order road, PLPS
# in front (whose reduced model's claim is decided on the model as read) and
# the parallel MIP's switch (an LP goes to LINH itself).
RAY_ROADS = {**ROADS, **{name: LINH_ROADS[name] for name in ("pdlp", "plps", "pmip 2")}}
OPEN_ALLOWED = {"linh.allow_unbounded_or_infeasible": "true"}
# The interior point alone: no presolve in front, no crossover after it, its
# claim settled by the repair; a run that does not end fails at this limit.
BARE_IPM = {"linh.solver": "ipm", "linh.run_crossover": "false", "linh.presolve": "false", "linh.time_limit": "10"}
BARE_IPM_ROADS = {"bare ipm": BARE_IPM, "bare ipm, open allowed": {**BARE_IPM, **OPEN_ALLOWED}}

# (file, roads, outcome, objective of an OPTIMUM). A "lp/..." file is the
# corpus's.
CASES = [
    # Costs of 1e-2 whose reduced cost of 5e-8 lies within the simplex's
    # dual tolerance, and beyond the share of its terms the verdict keeps.
    ("lp_ray_gain_5e-8_small_costs.lp", RAY_ROADS, UNBOUNDED, None),
    ("lp_free_column_ray_small_costs.lp", RAY_ROADS, UNBOUNDED, None),
    # A reduced cost of -2.4e-8 on a column with no upper bound at the
    # primal simplex's optimum; and etamacro's -2e-9 without presolve.
    ("lp/netlib_cycle.mps.gz", {"primal simplex": LINH_ROADS["primal simplex"]}, OPTIMUM, -5.2263930249),
    ("lp/netlib_etamacro.mps.gz", {"presolve off": LINH_ROADS["presolve off"]}, OPTIMUM, -755.71521774),
    # The first-order point breaks its bounds by 1e-4.
    ("lp/netlib_shell.mps.gz", {"pdlp": LINH_ROADS["pdlp"]}, OPTIMUM, 1.2088253460e9),
    # The rows add up to 0 >= 2, and the objective falls along x = y: the
    # solver may leave it open, its rows' Farkas ray proves it.
    ("lp_rows_sum_to_contradiction.lp",
     {f"{name}, open allowed": {**keys, **OPEN_ALLOWED} for name, keys in ROADS.items()}, INFEASIBLE, None),
    ("lp_unbounded_column_pair.lp",
     {f"{name}, open allowed": {**keys, **OPEN_ALLOWED} for name, keys in ROADS.items()}, UNBOUNDED, None),
    # Two free columns and rows on x - y only: the interior point's full
    # steps along the ray x = y cut the complementarity while the objective
    # diverges, and it iterated on until the time limit. Infeasible rows,
    # with and without a dual point, must end as well.
    ("lp_free_pair_unbounded_in_a_band.lp", BARE_IPM_ROADS, UNBOUNDED, None),
    ("lp_free_pair_contradicting_rows.lp", BARE_IPM_ROADS, INFEASIBLE, None),
    ("lp_rows_sum_to_contradiction.lp", BARE_IPM_ROADS, INFEASIBLE, None),
]


def model_path(name: str, folder) -> str:
    """The case file, or the corpus file unpacked into `folder`."""
    if not name.startswith("lp/"):
        return str(case_file(name))
    unpacked = folder / name.split("/")[-1].removesuffix(".gz")
    with gzip.open(corpus_file(name), "rb") as packed, open(unpacked, "wb") as plain:
        shutil.copyfileobj(packed, plain)
    return str(unpacked)


@pytest.mark.parametrize(("name", "road", "keys", "outcome", "objective"),
                         [pytest.param(name, road, keys, outcome, objective, id=f"{name}-{road}")
                          for name, roads, outcome, objective in CASES for road, keys in roads.items()])
def test_a_failed_proof_is_repaired_to_the_right_answer(tmp_path, name, road, keys, outcome, objective):
    answer = solve_file(model_path(name, tmp_path), keys, str(tmp_path))
    assert answer.outcome == outcome, answer.errors
    if objective is not None:
        assert agrees(answer.objective, objective), answer.objective


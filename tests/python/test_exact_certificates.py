"""Claims of every LP road on the shapes where a tolerance once stood in for
a proof, against the exact reference (fractions): costs nearly parallel
along a ray (gains of 1e-12 to 1e-5 per unit, either way), Farkas rays
over 1e8, boxed and free columns beside entries of 1e-9, and feasible sets
of a single point. Each road answers the exact status and optimum or
UNKNOWN; no claim that the model contradicts passes its certificate. The
case files of these shapes get their right answers where the certificate
alone decides them."""

from __future__ import annotations

import functools
import math

import pytest

from case_files import case_file
from exact_reference import INFEASIBLE, OPTIMAL, UNBOUNDED, solve_mip
from mip_families import Model, lp_text
from mip_roads import LINH_ROADS, answer_fault, solve, solve_file
from reader_table import scip_library

INF = math.inf
UNKNOWN = 0
STATUS = {OPTIMAL: 30, UNBOUNDED: 22, INFEASIBLE: 20}
KOVA = {"linh.algorithm_enable": "false", "kova.algorithm_enable": "true", "kova.time_limit": "60"}
ROADS = {
    "linh": {},
    "linh primal": LINH_ROADS["primal simplex"],
    "linh presolve off": LINH_ROADS["presolve off"],
    "linh ipm": LINH_ROADS["ipm"],
    "linh pdlp": {**LINH_ROADS["pdlp"], "linh.pdlp_iteration_limit": "100000"},
    "plps": LINH_ROADS["plps"],
    "kova scaled": {**KOVA, "kova.use_scaling": "true"},
    "kova unscaled": {**KOVA, "kova.use_scaling": "false"},
    "scip": "scip",
    # LINH beside another solver: the run's one answer.
    "linh + kova": {"kova.algorithm_enable": "true", "kova.time_limit": "60"},
    "linh + scip": "linh + scip",
}


def _keys(road: str) -> dict:
    keys = ROADS[road]
    if isinstance(keys, dict):
        return keys
    if not scip_library():
        pytest.skip("no SCIP 10 library: install pyscipopt==6.3.0 (scripts/setup)")
    return {"linh.algorithm_enable": str(keys != "scip").lower(), "scip.algorithm_enable": "true",
            "scip_limits/time": "60", "scip.lib_scip_path": scip_library()}


def _model(name, minimize, objective, lower, upper, rows):
    model = Model(name, minimize, [float(c) for c in objective], [float(v) for v in lower],
                  [float(v) for v in upper], [False] * len(objective))
    for coefficients, low, high in rows:
        model.add_row([float(a) for a in coefficients], low, high)
    return model


def _families() -> dict[str, Model]:
    models = {}
    pair = [([1, -1], -INF, 1), ([-1, 1], -INF, 1)]
    for gain in (1e-12, 1e-10, 1e-8, 1e-7, 1e-5):
        for sign, kind in ((1, "ray"), (-1, "optimum")):
            # min -s x + s (1 - g) y along (1, 1): slope -s g, unbounded for
            # g > 0, else the optimum -s at (1, 0); s 1 and 1e6 (a gain of
            # 2e-10 of the slope's terms at g = 2e-4 / 1e6).
            for scale in (1.0, 1e6):
                models[f"parallel {kind} {gain:g} x{scale:g}"] = _model(
                    "parallel", True, [-scale, scale * (1 - sign * gain)], [0, 0], [INF, INF], pair)
        # min g_col - (1 + g) f  s.t.  g_col - f >= 0, f free: unbounded
        # along f = g_col (or the optimum 0 with the gain the other way).
        for sign, kind in ((1, "ray"), (-1, "optimum")):
            models[f"free column {kind} {gain:g}"] = _model(
                "free_column", True, [1, -(1 + sign * gain)], [0, -INF], [INF, INF], [([1, -1], 0, INF)])
    for step in (1e2, 1e4):
        # x1 >= 1, x2 >= step x1, x3 >= step x2 and x3 <= cap step^2: no
        # point for cap 0.5 (a Farkas ray of step^2 over its rows), the
        # optimum 1 + step + step^2 for cap 2.
        for cap in (0.5, 2.0):
            models[f"farkas chain {step:g} cap {cap:g}"] = _model(
                "farkas_chain", True, [0, 1, 1, 1], [0] * 4, [INF] * 4,
                [([-step, 1, 0, 0], 1, INF), ([0, -step, 1, 0], 0, INF), ([0, 0, -step, 1], 0, INF),
                 ([0, 0, 0, 1 / step ** 2], -INF, cap)])
    for entry in (1e-9, 1e-7):
        for bound in (1e8, 1e10):
            # A column boxed by 1e8-1e10 beside a free pair through an entry
            # of 1e-9: the optimum -1e6 bound, no ray.
            models[f"boxed beside {entry:g}, bound {bound:g}"] = _model(
                "boxed_beside_tiny", True, [-1e6, 0, 0], [0, -INF, -INF], [bound, INF, INF],
                [([1, entry, 0], -INF, 100), ([0, 1, -1], -5, 5)])
        # A free pair of cost 1e-12 held by a row of entry 1e-6 on a column of 1e10.
        models[f"tiny cost free pair {entry:g}"] = _model(
            "tiny_cost_pair", True, [-entry * 1e-3, 0, -1e6], [-INF, -INF, 0], [INF, INF, 1e10],
            [([1, -1, 0], -5, 5), ([0, 1, 1e-6], -INF, 50)])
    # Three half-planes through one point whose normals span the plane
    # positively: the point is the model's only one.
    normals = [(-2e9, -3e9), (2e9, 1e9), (-3e9, -1e9)]
    for point, cost in (((-1, 1), (0, -2998000000)), ((2, -3), (1e9, 1)), ((0, 0), (-1, -1))):
        rows = [(list(n), n[0] * point[0] + n[1] * point[1], INF) for n in normals]
        models[f"single point {point}"] = _model("single_point", True, cost, [-INF, -INF], [INF, INF], rows)
    return models


FAMILIES = _families()


@functools.cache
def _reference(name: str):
    return solve_mip(FAMILIES[name])


def _claim_fault(model, answer, reference) -> str | None:
    """None where the answer is right or UNKNOWN; else what is wrong."""
    if answer.outcome == UNKNOWN:
        return None
    return answer_fault(model, answer, reference)


@pytest.mark.parametrize("road", list(ROADS))
def test_no_road_claims_what_the_model_contradicts(road, tmp_path):
    keys = _keys(road)
    faults = []
    for name, model in FAMILIES.items():
        fault = _claim_fault(model, solve(model, keys, str(tmp_path)), _reference(name))
        if fault:
            faults.append(f"{name}: {fault}\n{lp_text(model)}")
    assert not faults, "\n".join(faults)


def test_the_families_have_the_answers_they_stand_for():
    statuses = {name: _reference(name).status for name in FAMILIES}
    assert statuses["parallel ray 1e-12 x1"] == UNBOUNDED
    assert statuses["parallel optimum 1e-12 x1e+06"] == OPTIMAL
    assert statuses["free column ray 1e-07"] == UNBOUNDED
    assert statuses["farkas chain 10000 cap 0.5"] == INFEASIBLE
    assert _reference("farkas chain 10000 cap 2").objective == 1 + 10 ** 4 + 10 ** 8
    assert _reference("boxed beside 1e-09, bound 1e+10").objective == -10 ** 16
    assert _reference("single point (-1, 1)").objective == -2998000000


# The case files, each with its exact answer and the roads that must give it
# (every road may answer UNKNOWN elsewhere, never a wrong claim). On the
# first three LINH's simplex takes a reduced cost of 5e-8 to 1e-7 for zero,
# or ends without an answer at a point of 1e19: its repair gives the claim
# its certificate.
LINH_AND_PEERS = ["linh", "linh primal", "linh presolve off", "linh ipm", "plps", "scip", "linh + kova",
                  "linh + scip"]
CASES = {
    "lp_ray_gain_1e-7.lp": (UNBOUNDED, None, LINH_AND_PEERS),
    "lp_free_column_ray_5e-8.lp": (UNBOUNDED, None, LINH_AND_PEERS),
    # The SCIP library's first solve ends in numerical trouble on this one;
    # the adapter's solve again gives the optimum.
    "lp_bounded_column_not_a_ray.lp": (OPTIMAL, -1e16, LINH_AND_PEERS),
    "lp_single_feasible_point.lp": (OPTIMAL, -2998000000.0, ["linh", "linh primal", "plps"]),
    "lp_ray_gain_2e-10_of_terms.lp": (UNBOUNDED, None, ["linh", "linh primal", "kova scaled", "kova unscaled"]),
    "lp_farkas_chain_1e8.lp": (INFEASIBLE, None, ["linh", "linh presolve off"]),
    "lp_tiny_cost_free_pair.lp": (OPTIMAL, -1e16, ["linh", "linh ipm", "linh primal", "kova scaled"]),
}


@pytest.mark.parametrize("road", list(ROADS))
@pytest.mark.parametrize("name", list(CASES))
def test_the_case_files_get_their_right_answer_or_unknown(name, road, tmp_path):
    status, optimum, decided = CASES[name]
    answer = solve_file(str(case_file(name)), _keys(road), str(tmp_path))
    if answer.outcome == UNKNOWN and road not in decided:
        return
    assert answer.outcome == STATUS[status], f"{name} on {road}: {answer}"
    if optimum is not None:
        assert answer.objective == pytest.approx(optimum, rel=1e-9)

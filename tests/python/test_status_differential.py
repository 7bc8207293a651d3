"""Every LP and MIP road and the SCIP road against the exact reference on
small models whose status is easy to get wrong (scale_families'
status_mix): free and one-sided columns, bounds of 1e6..1e12, an equation
over integer columns whose side the divisor of its coefficients may not
divide, costs of 1e-9..1e12 in one objective. The reference splits the
models without an optimum into infeasible and unbounded by a search for a
point with a zero objective (exact_reference.solve_mip); a road is right
when it answers that status, or OPTIMUM at a point that holds at the
exact optimum within the round-off of its sums. The seeds are fixed."""

from __future__ import annotations

import functools

import pytest

from exact_reference import INFEASIBLE, OPTIMAL, UNBOUNDED, solve_mip
from mip_families import lp_text
from mip_roads import FIRST_ORDER_ROADS, LP_ROADS, ROADS, SCALED_MIP_KEYS, answer_fault, solve
from reader_table import scip_library
from scale_families import draw

SEEDS = range(12)
SCIP = {"scip.algorithm_enable": "true", "scip_limits/time": "60"}

FAMILY_ROADS = {
    "mip_status_mix": [*ROADS, "scip"],
    "lp_status_mix": [*LP_ROADS, "scip"],
}

# Wrong answers the exact judge finds today, (family, seed, roads, why):
# each an OPTIMUM beyond the round-off of its sums.
WRONG_NOW: list[tuple] = []


def _cases():
    wrong = {(family, seed, road): why for family, seed, roads, why in WRONG_NOW for road in roads}
    return [pytest.param(family, seed, road, id=f"{family}-{seed}-{road}",
                         marks=[pytest.mark.xfail(strict=True, reason=wrong[(family, seed, road)])]
                         if (family, seed, road) in wrong else [])
            for family, roads in FAMILY_ROADS.items() for seed in SEEDS for road in roads]


@functools.cache
def _exact(family: str, seed: int):
    model, point = draw(family, seed)
    return model, solve_mip(model, point)


def _keys(family, road):
    if road == "scip":
        if not scip_library():
            pytest.skip("no SCIP 10 library: install pyscipopt==6.3.0 (scripts/setup)")
        return {"linh.algorithm_enable": "false", **SCIP, "scip.lib_scip_path": scip_library()}
    if family.startswith("mip"):
        return {**SCALED_MIP_KEYS, **ROADS[road]}
    return LP_ROADS[road]


@pytest.mark.parametrize("family, seed, road", _cases())
def test_every_road_answers_the_status_of_the_exact_reference(family, seed, road, tmp_path):
    model, reference = _exact(family, seed)
    answer = solve(model, _keys(family, road), str(tmp_path))
    fault = answer_fault(model, answer, reference, first_order=road in FIRST_ORDER_ROADS)
    assert fault is None, f"{family} {seed} on {road}: {fault}\n{lp_text(model)}"


def test_the_sample_holds_every_status_and_the_shapes_it_is_for():
    for family in FAMILY_ROADS:
        sample = [_exact(family, seed) for seed in SEEDS]
        assert {exact.status for _, exact in sample} == {OPTIMAL, INFEASIBLE, UNBOUNDED}, family
        costs = [abs(c) for model, _ in sample for c in model.objective if c != 0.0]
        assert min(costs) <= 1e-8 and max(costs) >= 1e11, family
        assert any(u >= 1e11 for model, _ in sample for u in model.upper if u != float("inf")), family

"""LINH and KOVA against the exact answer on small models whose numbers are
far from 1, written as users write them (scale_families): on/off rows
``x - M z <= 0`` with M up to 1e9, capacities as rows and as bounds, costs
of 1e-7 to 1e6, terms up to 1e15 and free columns that leave LPs and MIPs
unbounded. The MIP families run on every MIP road (mip_roads.ROADS, the
absolute gap closed too), the LP families on every LP road (LINH's simplex,
presolve off, its own reader, PLPS, the interior point, the first-order
solver where it claims OPTIMUM, KOVA). A road is right when it answers the
reference's status, and an OPTIMUM at a point that holds with its integer
columns rounded, at the exact optimum within the round-off of its sums
(mip_roads.answer_fault). The seeds are fixed; the long run is
``benchmarks/mip/run_mip_differential.py --scaled``."""

from __future__ import annotations

import functools
import math

import pytest

from exact_reference import INFEASIBLE, OPTIMAL, UNBOUNDED, solve_mip
from mip_families import lp_text
from mip_roads import FIRST_ORDER_ROADS, LP_ROADS, ROADS, SCALED_MIP_KEYS, answer_fault, solve
from scale_families import LP_FAMILIES, MIP_FAMILIES, draw

# The seeds of each family the test solves: the first 24, and those of
# the long run that showed a wrong answer of a kind the first do not.
SEEDS = {family: [*range(24), *more] for family, more in {
    "bigm_switch": [], "tiny_rows": [], "big_terms": [39], "mip_free": [], "lp_scaled": [32, 43, 79, 102],
    "lp_free": [], "bigm_relaxed": [63]}.items()}

# Why a case is answered wrongly now.
REASONS = {
    "big-M infeasible": "presolve proves a feasible model with an on/off row of M = 1e6..1e9 infeasible",
    "switch rounded": "OPTIMUM at a point whose switch is within the integrality tolerance of 0 and whose on/off row "
                      "breaks once it is 0",
    "big-M worse": "OPTIMUM at a worse point than the optimum with the switch on",
    "tiny rows broken": "OPTIMUM at a point inside an absolute tolerance that breaks a row of coefficients of 1e-7",
    "tiny rows worse": "OPTIMUM short of the optimum on rows and costs of 1e-7",
    "tiny costs": "OPTIMUM short of the optimum: costs of 1e-7 against an absolute dual tolerance",
    "end check": "ERROR: the end-of-run check (\"claims optimality, but with primal infeasibilities\") judges a row "
                 "of terms of 1e10 by an absolute tolerance",
    "parallel end check": "UNKNOWN or FEASIBLE: the parallel MIP's end-of-run check on a row of terms of 1e10",
    "untransformed violations": "INFEASIBLE with presolve off (\"untransformed violations\") on terms of 1e10",
    "next integer": "OPTIMUM at the next integer: the quantity exactly enough in decimals is a hair short in doubles",
    "unbounded infeasible": "INFEASIBLE for an unbounded model: presolve's infeasible-or-unbounded taken as infeasible",
    "unbounded optimum": "OPTIMUM for an unbounded MIP with presolve off: a heuristic's point, no root LP",
    "kova big-M infeasible": "KOVA answers INFEASIBLE on a feasible LP with on/off rows of M = 1e6..1e9",
}

MIP_ROADS = set(ROADS)
LP_ROAD_NAMES = set(LP_ROADS)

# The cases answered wrongly now: (family, seed, roads, reason). Each is an
# expected failure that must fail (strict), so that a fix shows up as a pass
# and its line here is then removed.
WRONG_NOW: list[tuple] = []


@functools.cache
def _exact(family: str, seed: int):
    model, point = draw(family, seed)
    return model, solve_mip(model, point)


def _cases():
    wrong = {}
    for family, seed, roads, why in WRONG_NOW:
        for road in roads:
            assert (family, seed, road) not in wrong, (family, seed, road)
            wrong[(family, seed, road)] = pytest.mark.xfail(strict=True, reason=REASONS[why])
    cases = []
    for families, roads in ((MIP_FAMILIES, ROADS), (LP_FAMILIES, LP_ROADS)):
        for family in families:
            for seed in SEEDS[family]:
                for road in roads:
                    mark = wrong.pop((family, seed, road), None)
                    marks = [mark] if mark else []
                    cases.append(pytest.param(family, seed, road, marks=marks, id=f"{family}-{seed}-{road}"))
    assert not wrong, f"expected failures that name no case: {sorted(wrong)}"
    return cases


@pytest.mark.parametrize("family, seed, road", _cases())
def test_every_road_answers_the_exact_reference(family, seed, road, tmp_path):
    model, reference = _exact(family, seed)
    keys = {**SCALED_MIP_KEYS, **ROADS[road]} if family in MIP_FAMILIES else LP_ROADS[road]
    fault = answer_fault(model, solve(model, keys, str(tmp_path)), reference, first_order=road in FIRST_ORDER_ROADS)
    assert fault is None, f"{family} {seed} on {road}: {fault}\n{lp_text(model)}"


def _sample():
    return [(family, seed, *_exact(family, seed)) for family in {**MIP_FAMILIES, **LP_FAMILIES}
            for seed in SEEDS[family]]


def _on_off_rows(model):
    """The big M of each row `x - M z <= 0` of the model."""
    found = []
    for row, lo, up in zip(model.rows, model.row_lower, model.row_upper):
        entries = [a for a in row if a != 0.0]
        if up == 0.0 and math.isinf(lo) and len(entries) == 2 and 1.0 in entries and min(entries) <= -1e6:
            found.append(-min(entries))
    return found


def _single_column_rows(model):
    return [i for i, row in enumerate(model.rows) if sum(a != 0.0 for a in row) == 1]


def test_the_sample_holds_the_shapes_users_write():
    # A sample without one of these shapes would leave the roads' answers
    # on it unchecked.
    sample = _sample()
    ms = [m for _, _, model, _ in sample for m in _on_off_rows(model)]
    assert min(ms) <= 1e6 and max(ms) >= 1e9
    # Capacities as rows (a row of one entry) and as bounds beside on/off rows.
    assert any(_single_column_rows(model) for _, _, model, _ in sample if _on_off_rows(model))
    assert any(any(math.isfinite(u) and u > 1 for u in model.upper) for _, _, model, _ in sample
               if _on_off_rows(model))
    costs = [abs(c) for _, _, model, _ in sample for c in model.objective if c != 0.0]
    assert min(costs) <= 1e-7 and max(costs) >= 1e6
    terms = [abs(c * float(v)) for _, _, model, exact in sample if exact.status == OPTIMAL
             for c, v in zip(model.objective, exact.point)]
    assert max(terms) >= 1e12
    rows = [abs(a) for _, _, model, _ in sample for row in model.rows for a in row if a != 0.0]
    assert min(rows) <= 1e-7
    assert any(math.isinf(lo) and math.isinf(up) for _, _, model, _ in sample
               for lo, up in zip(model.lower, model.upper))
    for families in (MIP_FAMILIES, LP_FAMILIES):
        statuses = {exact.status for family, _, _, exact in sample if family in families}
        assert statuses == {OPTIMAL, INFEASIBLE, UNBOUNDED}, families

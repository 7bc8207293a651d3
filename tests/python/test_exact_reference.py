"""The exact reference the differential tests of scaled models judge by:
its LP and MIP answers on models solved by hand (optimal, infeasible and
unbounded, free and one-sided columns, a degenerate LP that cycles without
Bland's rule, big-M, tiny and huge numbers), its agreement with the listing
of mip_families on their models, and the scaled families it is run on."""

from __future__ import annotations

import math
from fractions import Fraction

import pytest

from exact_reference import (INFEASIBLE, OPTIMAL, UNBOUNDED, Undecided, exact, point_holds, solve_by_switches,
                             solve_mip)
from mip_families import Model, brute_force
from mip_families import generate as generate_listed
from mip_roads import INFEASIBLE as INFEASIBLE_STATUS
from mip_roads import OPTIMUM, Answer, answer_fault
from mip_roads import UNBOUNDED as UNBOUNDED_STATUS
from scale_families import FAMILIES, LP_FAMILIES, MIP_FAMILIES, draw
from schedule_family import draw as draw_schedule

INF = math.inf
F = Fraction


def _model(minimize, objective, lower, upper, integer, rows):
    model = Model("hand", minimize, [float(c) for c in objective], [float(v) for v in lower],
                  [float(v) for v in upper], list(integer))
    for coefficients, lo, up in rows:
        model.add_row(coefficients, lo, up)
    return model


def _lp(minimize, objective, lower, upper, rows):
    return _model(minimize, objective, lower, upper, [False] * len(objective), rows)


# (name, model, status, objective, point or None when several are optimal).
HAND = [
    # max x + y, x + 2y <= 4, 3x + y <= 6: the rows meet at (8/5, 6/5).
    ("lp vertex of two rows", _lp(False, [1, 1], [0, 0], [INF, INF], [([1, 2], -INF, 4), ([3, 1], -INF, 6)]),
     OPTIMAL, F(14, 5), [F(8, 5), F(6, 5)]),
    # min -x with x - y <= 1 and y free: x = t + 1, y = t.
    ("lp unbounded through a free column", _lp(True, [-1, 0], [0, -INF], [INF, INF], [([1, -1], -INF, 1)]),
     UNBOUNDED, None, None),
    ("lp rows that cross", _lp(True, [1, 1], [0, 0], [INF, INF], [([1, 1], 5, INF), ([1, 1], -INF, 3)]),
     INFEASIBLE, None, None),
    ("lp bounds that cross", _lp(True, [1], [2], [1], []), INFEASIBLE, None, None),
    # min x + y, x - y = 1, x + y >= -3, both free: -3 on the segment.
    ("lp free columns", _lp(True, [1, 1], [-INF, -INF], [INF, INF], [([1, -1], 1, 1), ([1, 1], -3, INF)]),
     OPTIMAL, F(-3), [F(-1), F(-2)]),
    # max x over x <= -1 (no lower bound), x + y >= -5 with y fixed at 2.
    ("lp upper-only and fixed columns", _lp(False, [1, 0], [-INF, 2], [-1, 2], [([1, 1], -5, INF)]),
     OPTIMAL, F(-1), [F(-1), F(2)]),
    # Two copies of one equality: the second's artificial stays basic at 0.
    ("lp repeated equality", _lp(True, [1, 0], [0, 0], [INF, INF], [([1, 1], 2, 2), ([2, 2], 4, 4)]),
     OPTIMAL, F(0), [F(0), F(2)]),
    # A degenerate LP on which the most negative reduced cost cycles.
    ("lp degenerate cycling example",
     _lp(True, [-0.75, 20, -0.5, 6], [0] * 4, [INF] * 4,
         [([0.25, -8, -1, 9], -INF, 0), ([0.5, -12, -0.5, 3], -INF, 0), ([0, 0, 1, 0], -INF, 1)]),
     OPTIMAL, F(-5, 4), [F(1), F(0), F(1), F(0)]),
    # min -1e-7 x + y, x + y <= 1e9: -100 at x = 1e9.
    ("lp tiny cost", _lp(True, [-1e-7, 1], [0, 0], [INF, INF], [([1, 1], -INF, 1e9)]),
     OPTIMAL, F(-100), [F(10**9), F(0)]),
    # Four free columns: x3 = t, x4 = -t keeps every row, at cost -7t.
    ("lp unbounded free columns",
     _lp(True, [0, -3, 4, 0], [-INF] * 4, [INF] * 4,
         [([3, 0, 0, 1], 19.5, 19.5), ([1, 1, 1, 1], -INF, 20), ([1, 1, 1, 1], -20, INF)]), UNBOUNDED, None, None),
    # x0 - 1e9 z0 <= 0, x0 + x1 >= 10, x1 <= 3, min 3 x0 + 0.1 x1 + 10 z0.
    ("mip big-M switch on",
     _model(True, [3, 0.1, 10], [0, 0, 0], [INF, 3, 1], [True] * 3, [([1, 0, -1e9], -INF, 0), ([1, 1, 0], 10, INF)]),
     OPTIMAL, F(313, 10), [F(7), F(3), F(1)]),
    # min -2.5 x + z, x - 1e6 z <= 0, x <= 0.5 as a row, x continuous.
    ("mip big-M capacity row",
     _model(True, [-2.5, 1], [0, 0], [INF, 1], [False, True], [([1, -1e6], -INF, 0), ([1, 0], -INF, 0.5)]),
     OPTIMAL, F(-1, 4), [F(1, 2), F(1)]),
    # min 1e-7 x + 2.3e-6 z + 4e-6 y, x - 1e9 z <= 0, x + y >= 5.9: x = 5.9
    # with z = 1 costs 2.89e-6, y = 5.9 costs 2.36e-5.
    ("mip big-M tiny costs",
     _model(True, [1e-7, 2.3e-6, 4e-6], [0, 0, 0], [INF, 1, INF], [False, True, False],
            [([1, -1e9, 0], -INF, 0), ([1, 0, 1], 5.9, INF)]), OPTIMAL, F(289, 10**8), [F(59, 10), F(1), F(0)]),
    # Two switched supplies with M = 1e8 and a demand of 96.9.
    ("mip two switches",
     _model(True, [1.17, 254, 2.85, 401.6], [0] * 4, [INF, 1, INF, 1], [True] * 4,
            [([1, -1e8, 0, 0], -INF, 0), ([0, 0, 1, -1e8], -INF, 0), ([1, 0, 1, 0], 96.9, INF)]),
     OPTIMAL, F(36749, 100), [F(97), F(1), F(0), F(0)]),
    # max 2 x1 + x2, 1e-7 x1 + 1e-7 x2 <= 5e-7, both integer in [0, 8].
    ("mip tiny row", _model(False, [2, 1], [0, 0], [8, 8], [True, True], [([1e-7, 1e-7], -INF, 5e-7)]),
     OPTIMAL, F(10), [F(5), F(0)]),
    # min z, 80658.1099 x - z = 0, z >= 68236760975.4: x = 846000 exactly.
    ("mip big terms",
     _model(True, [0, 1], [0, -INF], [10**6, INF], [True, False],
            [([80658.1099, -1], 0, 0), ([0, 1], 68236760975.4, INF)]),
     OPTIMAL, F(682367609754, 10), [F(846000), F(682367609754, 10)]),
    # Costs of 1e6-1e7 on quantities up to 1e9 switched by M = 1e9.
    ("mip huge objective",
     _model(True, [-3e6, 3e6, -1e6, 1e6, 5e5, 1e7, 1e6, 1e7], [0] * 8, [1e9, INF, INF, INF, 1, 1, 1, 1], [True] * 8,
            [([1, 0, 0, 0, -1e9, 0, 0, 0], -INF, 0), ([0, 0, 1, 0, 0, 0, -1e9, 0], -INF, 0),
             ([0, 0, 0, 0, 1, 1, 1, 1], -INF, 1)]),
     OPTIMAL, F(-2999999999500000), [F(10**9), F(0), F(0), F(0), F(1), F(0), F(0), F(0)]),
    ("mip no integer point", _model(True, [1], [0], [5], [True], [([2], 3, 3)]), INFEASIBLE, None, None),
    # The relaxation is unbounded (y free, cost -1) but 2x = 1 has no
    # integer point: infeasible, not unbounded.
    ("mip unbounded relaxation without an integer point",
     _model(True, [0, -1], [0, -INF], [5, INF], [True, False], [([2, 0], 1, 1)]), INFEASIBLE, None, None),
    # The ray x1 = t, x5 = -t along an integer and a free column.
    ("mip unbounded along integer columns",
     _model(True, [5, -1, -4, 0, 3, 1], [-4, 3, 0, -1, -2, -INF], [INF, INF, 2, -1, INF, INF],
            [True] * 5 + [False],
            [([0, 0, 3, 0, -4, 2], -INF, 7.5), ([1] * 6, -INF, 20), ([1] * 6, -20, INF)]), UNBOUNDED, None, None),
    # min -x - y over x + y <= 2.5 with x, y integer: three optimal points.
    ("mip several optima", _model(True, [-1, -1], [0, 0], [2, 2], [True, True], [([1, 1], -INF, 2.5)]),
     OPTIMAL, F(-2), None),
]


@pytest.mark.parametrize("model, status, objective, point", [pytest.param(*c[1:], id=c[0]) for c in HAND])
def test_the_reference_solves_models_solved_by_hand(model, status, objective, point):
    found = solve_mip(model)
    assert found.status == status
    assert found.objective == objective
    if point is not None:
        assert found.point == point
    if status == OPTIMAL:
        assert point_holds(model, found.point)


def test_numbers_are_the_decimals_they_are_written_as():
    assert exact(1e-7) == F(1, 10**7)
    assert exact(80658.1099) * 846000 == F(682367609754, 10)
    assert exact(0.1) + exact(0.2) == exact(0.3)


def test_a_search_beyond_the_node_limit_is_undecided():
    # Integer points only far apart along x = y; the relaxation's optimum
    # moves one unit per branch.
    model = _model(False, [1, 1], [0, 0], [10**6, 10**6], [True, True], [([2, -2], -INF, 1), ([2, -2], -1, INF),
                                                                       ([1, 1], -INF, 1999999.5)])
    with pytest.raises(Undecided):
        solve_mip(model, node_limit=3)


@pytest.mark.parametrize("family, seed", [(f, s) for f in ("general_mixed", "equality", "fractional", "cover_pack")
                                          for s in range(6)])
def test_the_reference_agrees_with_the_listing(family, seed):
    model = generate_listed(family, seed)
    listed = brute_force(model)
    found = solve_mip(model)
    if listed.objective is None:
        assert found.status == INFEASIBLE
    else:
        assert found.status == OPTIMAL
        assert float(found.objective) == pytest.approx(listed.objective, rel=1e-9, abs=1e-9)
        assert point_holds(model, found.point)


# Schedules of 3, 4 and 5 jobs, one with no order that keeps every deadline.
@pytest.mark.parametrize("seed", [0, 7, 3, 14])
def test_listing_the_switches_agrees_with_the_branch_and_bound(seed):
    model = draw_schedule(seed)
    listed = solve_by_switches(model)
    found = solve_mip(model)
    assert (listed.status, listed.objective) == (found.status, found.objective)
    if listed.status == OPTIMAL:
        assert point_holds(model, listed.point)


def test_listing_the_switches_refuses_a_general_integer_column():
    model = _model(True, [1], [0], [3], [True], [])
    with pytest.raises(ValueError, match="0/1"):
        solve_by_switches(model)


def test_the_families_hold_every_status_the_roads_must_answer():
    statuses = {}
    for family in FAMILIES:
        for seed in range(30):
            model, anchor = draw(family, seed)
            if anchor is not None:
                assert point_holds(model, anchor), (family, seed)
            statuses.setdefault(family in MIP_FAMILIES, set()).add(solve_mip(model, anchor).status)
    assert statuses[True] == {OPTIMAL, INFEASIBLE, UNBOUNDED}
    assert statuses[False] == {OPTIMAL, INFEASIBLE, UNBOUNDED}
    assert set(LP_FAMILIES).isdisjoint(MIP_FAMILIES)


HAND_MODELS = {c[0]: c[1] for c in HAND}
SWITCH, TINY_ROW, TINY_COST, BIG_TERMS = (HAND_MODELS[name] for name in (
    "mip big-M tiny costs", "mip tiny row", "lp tiny cost", "mip big terms"))
CAPACITY_ROW, UNBOUNDED_MIP = HAND_MODELS["mip big-M capacity row"], HAND_MODELS["mip unbounded along integer columns"]
NO_POINT = HAND_MODELS["mip unbounded relaxation without an integer point"]

# (name, model, the outcome, printed point and objective, whether the road is
# first-order, whether the judge takes the answer).
JUDGED = [
    # z = 5.9e-9 is within the integrality tolerance, but with z = 0 the
    # row x - 1e9 z <= 0 breaks by 5.9.
    ("a switch rounded off breaks its row", SWITCH, OPTIMUM, [5.9, 5.9e-9, 0.0], 5.9e-7 + 2.3e-6 * 5.9e-9, False,
     False),
    ("the optimum", SWITCH, OPTIMUM, [5.9, 1.0, 0.0], 2.89e-6, False, True),
    ("the optimum printed wrongly", SWITCH, OPTIMUM, [5.9, 1.0, 0.0], 2.9e-6, False, False),
    # 18 = 2*8 + 2: a point inside an absolute 1e-6 of a row of 1e-7.
    ("a point inside an absolute tolerance of a tiny row", TINY_ROW, OPTIMUM, [8.0, 2.0], 18.0, False, False),
    ("a cost of 1e-7 dropped", TINY_COST, OPTIMUM, [0.0, 0.0], 0.0, False, False),
    # Round-off of a row with terms of 6.8e10 is its scale's, not 1e-6.
    ("round-off of big terms", BIG_TERMS, OPTIMUM, [846000.0, 80658.1099 * 846000], 80658.1099 * 846000, False,
     True),
    ("the next integer of big terms", BIG_TERMS, OPTIMUM, [846001.0, 80658.1099 * 846001], 80658.1099 * 846001,
     False, False),
    # z one above the optimum holds its row (1e-6 of terms of 6.8e10), but an
    # objective 1 worse than the optimum is no round-off of its sum.
    ("one above the optimum beside big terms", BIG_TERMS, OPTIMUM, [846000.0, 80658.1099 * 846000 + 1],
     80658.1099 * 846000 + 1, False, False),
    # x = 0.5 + 1e-11 against x <= 0.5 (the row's own coefficient 1): dust.
    ("round-off dust on a row of one column", CAPACITY_ROW, OPTIMUM, [0.5 + 1e-11, 1.0], -0.25 - 2.5e-11, False,
     True),
    ("an integer column off an integer", CAPACITY_ROW, OPTIMUM, [0.5, 0.999], -0.25 - 0.001, False, False),
    ("UNBOUNDED", UNBOUNDED_MIP, UNBOUNDED_STATUS, None, None, False, True),
    ("OPTIMUM for an unbounded model", UNBOUNDED_MIP, OPTIMUM, [-4, 3, 0, -1, -2, 0], -17.0, False, False),
    ("INFEASIBLE for an unbounded model", UNBOUNDED_MIP, INFEASIBLE_STATUS, None, None, False, False),
    ("UNBOUNDED for an infeasible model", NO_POINT, UNBOUNDED_STATUS, None, None, False, False),
    ("INFEASIBLE", NO_POINT, INFEASIBLE_STATUS, None, None, False, True),
    # A first-order road without a proof makes no claim; its OPTIMUM is
    # judged with its looser tolerance.
    ("a first-order road's timeout", TINY_COST, 102, None, None, True, True),
    ("a first-order road's OPTIMUM at its tolerance", TINY_COST, OPTIMUM, [1e9 - 1.0, 0.0], -100.0 + 1e-7, True,
     True),
    ("a first-order road's wrong OPTIMUM", TINY_COST, OPTIMUM, [0.0, 0.0], 0.0, True, False),
]


@pytest.mark.parametrize("model, outcome, point, objective, first_order, right",
                         [pytest.param(*c[1:], id=c[0]) for c in JUDGED])
def test_the_judge_takes_answers_at_the_scale_of_their_data(model, outcome, point, objective, first_order, right):
    fault = answer_fault(model, Answer(outcome, objective, point), solve_mip(model), first_order=first_order)
    assert (fault is None) == right, fault

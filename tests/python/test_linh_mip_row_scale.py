"""LINH's MIP on on/off rows x - M z <= 0 with M up to 1e9 and on a row of
coefficients of 1e-7, on every MIP road (mip_roads.ROADS, gap 0): the
answer is the optimum over integral points, at a point that holds with its
integer columns at their integers. Judged by an absolute tolerance, these
models end INFEASIBLE (a switch fixed at 0 by presolve), at an empty model
(a forcing row, a capacity row taken for the switch), or at a point whose
switch within the integrality tolerance of 0 breaks its on/off row."""

from __future__ import annotations

import math

import pytest

from mip_families import Model
from mip_roads import ROADS, SCALED_MIP_KEYS, answer_fault, solve

INF = math.inf


def model(name, minimize, objective, lower, upper, integer, rows):
    """A Model from (coefficients, lower side, upper side) rows."""
    m = Model(name, minimize, objective, lower, upper, integer)
    for coefficients, row_lower, row_upper in rows:
        m.add_row(coefficients, row_lower, row_upper)
    return m


# (model, optimum)
CASES = [
    # x0 - 1e9 z0 <= 0, x0 + x1 >= 10, x1 <= 3: x0 = 7, x1 = 3, z0 = 1.
    (model("on_off_and_demand", True, [3, 0.1, 10], [0, 0, 0], [INF, 3, 1], [True, True, True],
           [([1, 0, -1e9], -INF, 0), ([1, 1, 0], 10, INF)]), 31.3),
    # Two switches with M = 1e8 and a demand of 96.9: x2 = 97, y2 = 1.
    (model("two_switches", True, [1.17, 254, 2.85, 401.6], [0, 0, 0, 0], [INF, 1, INF, 1], [True] * 4,
           [([1, -1e8, 0, 0], -INF, 0), ([0, 0, 1, -1e8], -INF, 0), ([1, 0, 1, 0], 96.9, INF)]), 367.49),
    # x - 1e6 z <= 0 with the capacity x <= 0.5 written as a row: x = 0.5, z = 1.
    (model("capacity_as_a_row", True, [-2.5, 1], [0, 0], [INF, 1], [False, True],
           [([1, -1e6], -INF, 0), ([1, 0], -INF, 0.5)]), -0.25),
    # x - 1e9 z <= 0, x + y >= 5.9, costs of 1e-7..4e-6: x = 5.9, z = 1.
    (model("switch_near_zero", True, [1e-7, 2.3e-6, 4e-6], [0, 0, 0], [INF, 1, INF], [False, True, False],
           [([1, -1e9, 0], -INF, 0), ([1, 0, 1], 5.9, INF)]), 2.89e-6),
    # max 2 x1 + x2, 1e-7 x1 + 1e-7 x2 <= 5e-7 over integers in [0, 8]: x1 = 5.
    (model("tiny_row", False, [2, 1], [0, 0], [8, 8], [True, True], [([1e-7, 1e-7], -INF, 5e-7)]), 10),
    # min -4000 x0 - 4000 x1 - 2000 x2 with 3e-7 x0 + 3e-7 x2 <= 1.45e-6: at
    # x0 <= 4 the row can reach 2.1e-6, less than 1e-6 above its side, yet
    # not redundant (x0 = 5, x2 = 2 breaks it by 2 units): x0 = 4, x1 = 2.
    (model("tiny_row_near_redundant", True, [-4000, -4000, -2000], [1, 0, 0], [9, 2, 3], [True] * 3,
           [([3e-7, 0, 3e-7], -INF, 1.45e-6), ([2e-6, -3e-6, -3e-6], -3e-6, INF)]), -24000),
    # Costs and rows of 1e-7..5e-7 over integers: x1 = x2 = x3 = 6.
    (model("tiny_costs_and_rows", True, [1e-7, -5e-7, 1e-7, -2e-7], [0] * 4, [2, 6, 7, 6], [True] * 4,
           [([3e-7, -3e-7, 4e-7, 4e-7], 1.4e-6, INF), ([2e-7, 2e-7, -1e-7, -1e-7], -INF, 0)]), -3.6e-6),
    # Two on/off rows with M = 1e9, one switch at most, costs of 1e6..1e7.
    (model("one_switch_of_two", True, [-3e6, 3e6, -1e6, 1e6, 5e5, 1e7, 1e6, 1e7], [0] * 8,
           [1e9, INF, INF, INF, 1, 1, 1, 1], [True] * 8,
           [([1, 0, 0, 0, -1e9, 0, 0, 0], -INF, 0), ([0, 0, 1, 0, 0, 0, -1e9, 0], -INF, 0),
            ([0, 0, 0, 0, 1, 1, 1, 1], -INF, 1)]), -2999999999500000),
]


@pytest.mark.parametrize("road", list(ROADS))
@pytest.mark.parametrize("case", CASES, ids=[case[0].name for case in CASES])
def test_big_m_and_tiny_rows_reach_the_optimum_over_integral_points(case, road, tmp_path):
    m, optimum = case
    # The absolute gap closed too: an objective of costs of 1e-7 is below its default.
    fault = answer_fault(m, solve(m, {**SCALED_MIP_KEYS, **ROADS[road]}, str(tmp_path)), optimum)
    assert fault is None, f"{m.name} on {road}: {fault}"

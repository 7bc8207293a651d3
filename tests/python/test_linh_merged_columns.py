"""Parallel columns that presolve merges into one and postsolve splits again:
an integer column beside a continuous one in the same equation, every cost
zero (each point optimal) or the costs in the ratio of the coefficients (the
objective fixed by the equation). The split point keeps every bound and row
by the row rule, on every MIP road and, integrality dropped, on every LP
road; the answers are exact."""

from __future__ import annotations

import math

import pytest

from mip_families import Model
from mip_roads import LP_ROADS, ROADS, answer_fault, solve

INF = math.inf


def merged(name: str, coefficients, lower, upper, integer, side: float, costs=None) -> Model:
    """min costs x (zero unless given) s.t. coefficients x = side."""
    model = Model(name, True, list(costs or [0.0] * len(coefficients)), list(lower), list(upper), list(integer))
    model.add_row(coefficients, lower=side, upper=side)
    return model


# (model, exact optimum). The first is the equation of
# mip_unbounded_answered_unknown.lp with its costs at zero; the split once
# rounded the free integer part of v1 + v3 up to -5 and left the continuous
# v4 at -3.2, below its bound -3.
CASES = [
    (merged("free_integers_beside_a_bounded_continuous", [1, 1, 1], [-INF, -INF, -3], [INF, INF, 5],
            [True, True, False], -8.2), 0.0),
    (merged("the_case_file_s_row", [1, 3, 1, 1, 2], [-1, -INF, -INF, -3, -2], [5, INF, INF, 5, INF],
            [True, True, True, False, True], -8.2), 0.0),
    (merged("the_continuous_column_at_its_upper_side", [1, 1, 1], [-INF, -INF, -3], [INF, INF, 5],
            [True, True, False], 10.2), 0.0),
    (merged("costs_in_the_ratio_of_the_coefficients", [1, 1, 1], [-INF, -INF, -3], [INF, INF, 5],
            [True, True, False], -8.2, costs=[1, 1, 1]), -8.2),
]


def relaxed(model: Model) -> Model:
    return Model(model.name, model.minimize, list(model.objective), list(model.lower), list(model.upper),
                 [False] * model.num_col, [list(r) for r in model.rows], list(model.row_lower), list(model.row_upper))


@pytest.mark.parametrize(("model", "optimum"), CASES, ids=[model.name for model, _ in CASES])
@pytest.mark.parametrize("road", list(ROADS))
def test_a_split_point_keeps_its_bounds_on_the_mip_roads(tmp_path, model, optimum, road):
    assert answer_fault(model, solve(model, ROADS[road], str(tmp_path)), optimum) is None


@pytest.mark.parametrize(("model", "optimum"), CASES, ids=[model.name for model, _ in CASES])
@pytest.mark.parametrize("road", list(LP_ROADS))
def test_a_split_point_keeps_its_bounds_on_the_lp_roads(tmp_path, model, optimum, road):
    lp = relaxed(model)
    assert answer_fault(lp, solve(lp, LP_ROADS[road], str(tmp_path)), optimum) is None

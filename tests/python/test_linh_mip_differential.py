"""LINH's branch and cut against the optimum found by listing every point,
on small random MIPs of five families (mip_families), among them data as
users write it (fractional bounds, sides and coefficients, free and negative
integer columns), on every MIP road: serial, presolve off, LINH's own
reader, restarts off, symmetry off, PLPS in front, and the parallel MIP on
2 and 4 threads. Each road answers OPTIMUM at a feasible point of the listed
optimum, or INFEASIBLE where no point is feasible, and no step of its search
removes the listed optimum before its incumbent is as good (the MIP's
known-point check). The seeds are fixed; the long run over many seeds is
benchmarks/mip/run_mip_differential.py."""

from __future__ import annotations

import math

import pytest

from mip_families import FAMILIES, MAX_POINTS, Model, brute_force, generate, lp_text, objective_value, point_faults
from mip_roads import OPTIMUM, ROADS, road_fault, solve

# (family, seed, extra columns): ten models of each family and three with
# three more columns, for a search with more to do than presolve leaves;
# forty of the fractional family, whose models are small and varied.
SAMPLE = [(family, seed, 0) for family in FAMILIES for seed in range(40 if family == "fractional" else 10)] + [
    (family, seed, 3) for family in FAMILIES for seed in range(3)]


@pytest.fixture(scope="module")
def listed():
    """Each model of the sample with its listed optimum (None: infeasible)
    and its optimal point where it has only one (else None)."""
    found = [(model, brute_force(model, 4 * MAX_POINTS << 3))
             for model in (generate(family, seed, extra) for family, seed, extra in SAMPLE)]
    return [(model, optimum.objective, optimum.point if optimum.optimal_points == 1 else None)
            for model, optimum in found]


def test_the_sample_holds_feasible_and_infeasible_models_of_every_family(listed):
    # A sample whose models were all infeasible (or all feasible) would
    # leave a road's answers on the other kind unchecked.
    assert any(expected is None for _, expected, _ in listed)
    for family in FAMILIES:
        assert any(expected is not None for model, expected, _ in listed if model.name.startswith(family)), family


# Each solve checks its steps against the listed optimal point where it is
# the only one (dual reductions may keep another of several), not with PLPS
# in front, whose reduced model the point does not fit: a step that removes
# it before the incumbent is as good ends the solve in an error that names
# the step.
@pytest.mark.parametrize("road", list(ROADS))
def test_every_road_answers_the_listed_optimum(listed, road, tmp_path):
    wrong = []
    for model, expected, point in listed:
        fault = road_fault(model, road, str(tmp_path), expected, point)
        if fault is not None:
            wrong.append(f"{model.name}: {fault}\n{lp_text(model)}")
    assert not wrong, "\n".join(wrong)


def _model(minimize, objective, lower, upper, integer, rows):
    model = Model("hand", minimize, objective, lower, upper, integer)
    for coefficients, lo, up in rows:
        model.add_row(coefficients, lo, up)
    return model


INF = math.inf
# Models whose optimum is known by hand: the listing must find it, or the
# test above would check the roads against a wrong value.
HAND_MODELS = [
    # max 5x + 4y, 6x + 4y <= 24, x + 2y <= 6: (4, 0), 20.
    ("integer maximum", _model(False, [5, 4], [0, 0], [10, 10], [True, True],
                               [([6, 4], -INF, 24), ([1, 2], -INF, 6)]), 20.0, [4.0, 0.0], 1),
    # min y + x/64 with 3x + y >= 7.5, x <= 2: the slack y takes the lower
    # end of its interval, x = 2, y = 1.5.
    ("continuous at its lower end", _model(True, [1 / 64, 1], [0, 0], [2, 100], [True, False],
                                           [([3, 1], 7.5, INF)]), 1.5 + 2 / 64, [2.0, 1.5], 1),
    # max y - x with y <= 2x + 0.5, y <= 4 - x, x integer in [0, 3], y in
    # [0, 10]: x = 1 leaves y <= 2.5, so 1.5.
    ("continuous at its upper end", _model(False, [-1, 1], [0, 0], [3, 10], [True, False],
                                           [([-2, 1], -INF, 0.5), ([1, 1], -INF, 4)]), 1.5, [1.0, 2.5], 1),
    # 2x = 3 has no integer solution.
    ("infeasible equality", _model(True, [1], [0], [5], [True], [([2], 3, 3)]), None, None, 0),
    # -2 <= x - y <= -2 with x in [-3, -1], y in [-1, 2], min x + y: (-3, -1).
    ("negative bounds and an equality row", _model(True, [1, 1], [-3, -1], [-1, 2], [True, True],
                                                [([1, -1], -2, -2)]), -4.0, [-3.0, -1.0], 1),
    # min x0 + x1, x0 integer in [0.3, 4.6], x1 a free integer column that
    # -3.5 <= 2 x1 <= 4.4 bounds: (1, -1), 0.
    ("fractional bounds and a free column", _model(True, [1, 1], [0.3, -INF], [4.6, INF], [True, True],
                                                   [([0, 2], -3.5, 4.4)]), 0.0, [1.0, -1.0], 1),
    # max 1.5 x0 - 0.3 x1, x0 integer <= -0.5 bounded below by the row
    # 0.7 x0 - x1 >= -2.45 with x1 integer in [-0.8, 1.2]: x1 = 0 leaves
    # x0 >= -3.5, so x0 = -1 and x1 = 0, -1.5.
    ("negative one-sided column", _model(False, [1.5, -0.3], [-INF, -0.8], [-0.5, 1.2], [True, True],
                                         [([0.7, -1], -2.45, INF)]), -1.5, [-1.0, 0.0], 1),
    # x0 integer in [0.2, 0.8]: no integer value.
    ("no integer between the bounds", _model(True, [1], [0.2], [0.8], [True], [([1], -INF, 5)]), None, None, 0),
    # max x + y + z/4, x + y <= 1, z <= 2 - x - y binary: (0, 1, 1) and
    # (1, 0, 1) tie at 1.25; the first in the listing's order is the point.
    ("two optimal points", _model(False, [1, 1, 0.25], [0, 0, 0], [1, 1, 1], [True] * 3,
                                  [([1, 1, 0], -INF, 1), ([1, 1, 1], -INF, 2)]), 1.25, [0.0, 1.0, 1.0], 2),
]


@pytest.mark.parametrize("model, objective, point, optimal_points",
                         [pytest.param(*c[1:], id=c[0]) for c in HAND_MODELS])
def test_the_listing_finds_the_optimum_of_small_models(model, objective, point, optimal_points):
    found = brute_force(model)
    assert found.optimal_points == optimal_points
    if objective is None:
        assert found.objective is None and found.point is None
        return
    assert found.objective == pytest.approx(objective, abs=1e-12)
    assert found.point == pytest.approx(point, abs=1e-12)


# Models of the long run that a road answered wrongly, reduced (rows dropped,
# columns fixed) while it stayed wrong: (name, model, listed optimum, the
# roads that still answer it wrongly, why).
FOUND: list[tuple[str, Model, float, set[str], str]] = [
    # An optimum of 0 reached with round-off (7e-15): the component's
    # constraint check scaled the rows' tolerance by the objective and
    # turned the OPTIMUM into UNKNOWN (seen with restarts off).
    ("round-off at a zero optimum",
     _model(True, [-2, 2, 5, -2, 3, 7, -7, 3, 1, -3, 5, -5], [-2, -1, 1, 1, 1, -3, -3, 0, 0, 6, 0, 0],
            [-1, 0, 1, 2, 5, 1, -3, 2, 2, 6, 2, 3], [True] * 12,
            [([-4, 0, 2, 2, -1, 0, 5, 0, -4, 0, -4, 0], -INF, -19),
             ([1, 0, -4, 0, -4, 0, 0, 0, 0, 2, 0, -3], -17, INF),
             ([0, 2, 0, 5, 3, 3, -3, -3, 4, 0, -1, 0], 28, 28),
             ([1, 2, 5, -5, 5, -5, 4, 0, 0, 0, -3, 1], -INF, 3)]), 0.0, set(), ""),
    # After a restart a root heuristic's point 1e-6 outside row r0 (x10 is
    # continuous) was taken as an incumbent of 15.000001, better than the
    # optimum 15: the incumbent check let -24 + 1e-6 round its way inside;
    # the final check found the violation and ended the solve with an error
    # (PLPS and the parallel MIP alike; restarts off was right).
    ("restart incumbent outside a row",
     _model(False, [-3, -8, 5, 3, 9, 5, 7, -3, -4, -7, -4], [1, 0, -1, 1, 0, 1, -1, 0, 1, -3, 0],
            [1, 0, -1, 1, 3, 1, 3, 0, 1, -1, 12], [True] * 10 + [False],
            [([0, 3, -5, 2, 0, 1, -4, 1, 1, 3, -4], -INF, -24),
             ([0, 0, -2, -5, -3, 0, -2, 0, 3, 0, -5], -INF, -26),
             ([0, -2, 0, 0, 5, -2, 3, 0, 0, -5, 1], -INF, 22)]), 15.0,
     set(), ""),
]


@pytest.mark.parametrize("road", list(ROADS))
@pytest.mark.parametrize("name, model, objective, failing, why", FOUND, ids=[c[0] for c in FOUND])
def test_every_road_answers_the_models_found_wrong(request, road, name, model, objective, failing, why, tmp_path):
    listed = brute_force(model)
    assert listed.objective == pytest.approx(objective, abs=1e-9)
    if road in failing:
        # Not strict: the parallel MIP's runs differ, and some find the
        # optimum before the bad point.
        request.applymarker(pytest.mark.xfail(reason=why, strict=False))
    fault = road_fault(model, road, str(tmp_path), objective, listed.point if listed.optimal_points == 1 else None)
    assert fault is None, f"{name}: {fault}"


# Models too large to list, from the long run's roads-against-each-other
# mode: (family, seed, extra columns, the objective of a feasible point a
# road finds, the roads that answer them wrongly, why). Each road must
# answer OPTIMUM at a feasible point at least as good as that one.
CROSS: list[tuple[str, int, int, float, set[str], str]] = [
    # With PLPS in front the search proved 67 optimal (the cut-pool fault
    # below, reached through PLPS's reduced model).
    ("equality", 15, 30, 70.0, set(), ""),
    # The parallel MIP answered 85.000001 at a node's point, 2.5e-6 outside
    # row r2 once mapped onto the model as written.
    ("general_mixed", 45, 30, 85.0, set(), ""),
    # A path-aggregation cut built from a cut row that read another cut's
    # entries removed the parallel MIP's point of -44; the serial search then
    # proved -41 (the cut-pool fault below).
    ("equality", 189, 30, -44.0, set(), ""),
    # Without restarts a tableau cut of the same fault removed the serial
    # road's point of 72, and the search proved 68.
    ("equality", 95, 30, 72.0, set(), ""),
    # Serial, symmetry off, PLPS and the parallel MIP proved -25 (restarts
    # off found -26) while a heuristic's copy of the LP relaxation told the
    # cut pool that cuts of the main LP were gone: the pool aged them out and
    # the main LP's cut rows then read other cuts' entries.
    ("equality", 335, 30, -26.0, set(), ""),
    # The same fault: a tableau cut built from such a row removed the point
    # of 73 (the parallel MIP's), and serial proved 71.
    ("equality", 569, 30, 73.0, set(), ""),
]


@pytest.mark.parametrize("road", list(ROADS))
@pytest.mark.parametrize("family, seed, extra, known, failing, why", CROSS, ids=[f"{c[0]} {c[1]}" for c in CROSS])
def test_every_road_reaches_a_known_point_of_larger_models(request, road, family, seed, extra, known, failing, why,
                                                           tmp_path):
    model = generate(family, seed, extra)
    if road in failing:
        # Not strict: the parallel MIP's runs differ.
        request.applymarker(pytest.mark.xfail(reason=why, strict=False))
    answer = solve(model, ROADS[road], str(tmp_path))
    assert answer.outcome == OPTIMUM and answer.point is not None, answer
    assert point_faults(model, answer.point) == []
    sign = 1.0 if model.minimize else -1.0
    assert sign * objective_value(model, answer.point) <= sign * known + 1e-6 * max(1.0, abs(known))

"""KOVA's statuses, scaled and unscaled, where a tolerance of the solver
once decided them instead of the model: a column in no row whose cost, of
any size, improves toward an infinite bound (UNBOUNDED); reduced costs
under the dual tolerance over a range wide enough to move the objective by
much; a row in the millions without scaling; netlib's infeasible LPs, whose
rays from one solve do not always confirm the claim. Then a seeded
differential test against the exact reference (fractions) on LPs of costs
from 1e-12 to 1e12 in one objective, free, one-sided and wide columns."""

from __future__ import annotations

import gzip
import math
import random

import pytest

from case_files import case_file
from corpus_helpers import corpus_file
from exact_reference import exact, solve_mip
from kova_roads import command_answer, fennox_answer
from mip_families import Model, lp_text
from mip_roads import INFEASIBLE, answer_fault

INF = math.inf
ROADS = {"scaled": {"kova.use_scaling": "true"}, "unscaled": {"kova.use_scaling": "false"}}


def _model(minimize, objective, lower, upper, rows=(), name="case"):
    model = Model(name, minimize, list(objective), list(lower), list(upper), [False] * len(objective))
    for coefficients, low, high in rows:
        model.add_row(coefficients, lower=low, upper=high)
    return model


# The case files and models beside them: each a shape a tolerance of the
# solver decided (the case files as written, the models as fennox builds
# them).
FREE_COLUMN = _model(True, [3.598823e-08, 14870113, 2.5, -1.2], [-INF, -INF, -INF, -INF], [INF, 10, 10, 10],
                     [([0, 1, 1, 1], 1, INF), ([0, 0, 1, -1], -INF, 4)])
WIDE_RANGE = _model(True, [1, -0.999999999], [1e10, 1e10], [2e10, 2e10], [([1, -1], 0.5, 0.5)])
ROW_SCALED = _model(True, [7, 2], [0, 0], [INF, INF], [([1e6, 3e6], 1.4e7, INF), ([1, 1], 7, INF)])
MODELS = {
    "lp_free_column_tiny_cost_unbounded.lp": FREE_COLUMN,
    "lp_reduced_cost_over_wide_range.lp": WIDE_RANGE,
    "kova_row_scaled_by_1e6.lp": ROW_SCALED,
    # A column in no row: cost 1e-15 toward no bound (maximised), below
    # every tolerance; bounded on its improving side it decides nothing.
    "column in no row, cost 1e-15, maximised": _model(False, [1e-15, 1.0], [0, 0], [INF, 4], [([0, 1], -INF, 3)]),
    "column in no row, bounded where its cost improves": _model(True, [-1e-8, 1.0], [-INF, 0], [5, INF],
                                                                [([0, 1], 1, INF)]),
    "column in no row beside an infeasible row": _model(True, [-1e-8, 1.0], [0, 0], [INF, 1], [([0, 1], 2, INF)]),
    # The wide range maximised, on a one-sided column, and on an inequality.
    "wide range, maximised": _model(False, [-1, 0.999999999], [1e10, 1e10], [2e10, 2e10], [([1, -1], 0.5, 0.5)]),
    "wide range, one-sided column": _model(True, [1, -0.999999999], [1e10, -INF], [2e10, 2e10],
                                           [([1, -1], 0.5, 0.5), ([0, 1], 1e10, INF)]),
    "wide range, inequality": _model(True, [1, -0.999999999], [1e10, 1e10], [2e10, 2e10], [([1, -1], 0.5, INF)]),
    "row in the millions, maximised": _model(False, [-7, -2], [0, 0], [INF, INF],
                                             [([1e6, 3e6], 1.4e7, INF), ([1, 1], 7, INF)]),
}


@pytest.mark.parametrize("road", sorted(ROADS))
@pytest.mark.parametrize("name", list(MODELS))
def test_kova_gets_the_exact_status_and_optimum(name, road, tmp_path):
    model = MODELS[name]
    if name.endswith(".lp"):
        answer = command_answer(str(case_file(name)), model.num_col, str(tmp_path), keys=ROADS[road])
    else:
        answer = fennox_answer(model, str(tmp_path), ROADS[road])
    # The command lists the values of columns named x0, x1, ... only.
    fault = answer_fault(model, answer, solve_mip(model), point_listed=not name.endswith(".lp"))
    assert fault is None, fault


def test_the_models_have_the_answers_they_stand_for():
    assert solve_mip(FREE_COLUMN).status == "unbounded"
    assert solve_mip(WIDE_RANGE).objective == exact(10.5)
    assert solve_mip(ROW_SCALED).objective == 14
    assert solve_mip(MODELS["column in no row beside an infeasible row"]).status == "infeasible"


def small_entry_chain(n: int, scale: float) -> Model:
    """n boxed columns, n - 1 rows scale * (x_j + x_j+1) >= scale * (1 + j % 3):
    without scaling every pivot of the dual simplex from the slack basis is
    `scale`, below its small-pivot test, so fresh factors give the same small
    pivot each time: a chain of 12 stays below the run of such
    refactorisations after which the loop keeps its factors, one of 40 goes
    beyond it."""
    model = _model(True, [float(1 + j % 4) for j in range(n)], [0.0] * n, [10.0] * n, name=f"chain_{n}")
    for j in range(n - 1):
        row = [0.0] * n
        row[j] = row[j + 1] = scale
        model.add_row(row, lower=scale * (1 + j % 3), upper=INF)
    return model


@pytest.mark.parametrize("road", sorted(ROADS))
@pytest.mark.parametrize("n, scale", [(12, 1e-5), (40, 1e-5), (40, 3e-6)])
def test_kova_solves_chains_of_small_pivots(n, scale, road, tmp_path):
    model = small_entry_chain(n, scale)
    path = tmp_path / "chain.lp"
    path.write_text(lp_text(model))
    answer = command_answer(str(path), model.num_col, str(tmp_path), keys=ROADS[road])
    fault = answer_fault(model, answer, solve_mip(model))
    assert fault is None, fault


# netlib's infeasible LPs whose first ray left KOVA's claim unconfirmed on
# one road or both (gosh takes seconds, and its first ray holds).
INFEASIBLE_NETLIB = ["netlib_gran", "netlib_klein3", "netlib_pilot4i", "netlib_qual"]


@pytest.mark.parametrize("road", sorted(ROADS))
@pytest.mark.parametrize("name", INFEASIBLE_NETLIB)
def test_netlibs_infeasible_lps_stay_infeasible_on_kova(name, road, tmp_path):
    model = tmp_path / f"{name}.mps"
    model.write_bytes(gzip.decompress(corpus_file(f"lp-infeasible/{name}.mps.gz").read_bytes()))
    answer = command_answer(str(model), 0, str(tmp_path), keys=ROADS[road])
    assert answer.outcome == INFEASIBLE, answer


# ---- seeded differential test


def _cost(rng: random.Random) -> float:
    """A cost of two digits times 10^-12 .. 10^12, either sign."""
    return float(f"{rng.choice([-1, 1]) * rng.randint(10, 99)}e{rng.randint(-13, 11)}")


def _column(rng: random.Random, anchor: float):
    """Bounds of one of the kinds, holding the anchor: free, one-sided,
    boxed of ordinary width, or boxed wide (1e9 .. 1e10 across)."""
    kind = rng.choice(["free", "lower", "upper", "box", "wide"])
    if kind == "free":
        return -INF, INF
    if kind == "lower":
        return anchor - rng.randint(0, 3), INF
    if kind == "upper":
        return -INF, anchor + rng.randint(0, 3)
    if kind == "box":
        return anchor - rng.randint(0, 5), anchor + rng.randint(0, 5)
    width = float(10 ** rng.randint(9, 10))
    return anchor - width * rng.randint(0, 1), anchor + width


def wide_lp(seed: int) -> Model:
    """2-4 columns, at times one in no row, 1-3 rows of small integers (one
    at times times 1e6) around an integral anchor point, so that the model
    is feasible; costs of 1e-12 .. 1e12 in one objective."""
    rng = random.Random(f"wide_lp:{seed}")
    n = rng.randint(2, 4)
    anchor = [float(rng.randint(-5, 5)) for _ in range(n)]
    bounds = [_column(rng, a) for a in anchor]
    model = _model(rng.random() < 0.5, [_cost(rng) for _ in range(n)], [b[0] for b in bounds],
                   [b[1] for b in bounds], name=f"wide_lp_{seed}")
    outside = rng.randrange(n) if rng.random() < 0.25 else None
    for _ in range(rng.randint(1, 3)):
        row = [float(rng.randint(-3, 3)) if j != outside else 0.0 for j in range(n)]
        if not any(row):
            row[next(j for j in range(n) if j != outside)] = 1.0
        if rng.random() < 0.2:
            row = [a * 1e6 for a in row]
        activity = sum(a * v for a, v in zip(row, anchor))
        kind = rng.choice(["upper", "lower", "equal", "range"])
        if kind == "equal":
            model.add_row(row, lower=activity, upper=activity)
        elif kind == "upper":
            model.add_row(row, upper=activity + rng.randint(0, 4))
        elif kind == "lower":
            model.add_row(row, lower=activity - rng.randint(0, 4))
        else:
            model.add_row(row, lower=activity - rng.randint(0, 4), upper=activity + rng.randint(0, 4))
    return model


SEEDS = range(300)


def _wide_lp_fault(seed: int, road: str, folder: str) -> str | None:
    model = wide_lp(seed)
    return answer_fault(model, fennox_answer(model, folder, ROADS[road]), solve_mip(model))


@pytest.mark.parametrize("road", sorted(ROADS))
def test_kova_answers_the_exact_reference_on_wide_lps(road, tmp_path):
    faults = []
    for seed in SEEDS:
        if seed in UNDER_THE_DUALS_ROUND_OFF[road] or seed in TINY_COST_AT_THE_WRONG_BOUND[road]:
            continue
        fault = _wide_lp_fault(seed, road, str(tmp_path))
        if fault:
            faults.append(f"seed {seed}: {fault}")
    assert not faults, f"{len(faults)} wrong of {len(SEEDS)}:\n" + "\n".join(faults)


# Seeds beyond SEEDS where KOVA once answered wrongly or not at all:
# - 599, 970, 1324: a column whose rows have no non-zero dual (in no row, or
#   in rows whose logicals are basic) and whose cost, far below the largest
#   (7e-12 beside 2.8e6), moves the objective by 0.07 .. 1.7e5 over its range
#   of 1e10: its reduced cost, its cost exactly, was taken for the duals'
#   noise and the column left at the wrong bound, an optimum within 1e-6 of
#   the objective but not within 1e-9;
# - 776, 1499: duals that prove the optimum, refused for the round-off bound
#   of a reduced cost summed in long double, charged over a range of 2e10
#   (or on a cost of 5e12);
# - 413: the duals of the final basis a few units in the last place off the
#   short ones (-4e6, 4) that cancel a cost of 1.6e7 exactly on a column
#   ranging over 2e9;
# - 985, 1278: a basic column ranging over 2e9 keeps a reduced cost of
#   2.5e-11 (3.4e-11) that the binding rows' duals (3.2e6, 1.2e7) cannot
#   cancel; a row that does not bind takes it up for 1e-10 of the bound;
# - 666, 806, 1401: every row binds with a large dual (1.65e9, 2e4, 1e2) and
#   a basic column ranging over 2e9 keeps a reduced cost at the duals'
#   round-off (1e-13 .. 1e-7), beyond the tolerance over the range, with no
#   row without a dual to take it up: no duals in doubles prove the optimum,
#   the duals in double length do.
# Each ended UNKNOWN, or off the exact optimum.
ONCE_WRONG = {"scaled": [413, 599, 666, 776, 806, 970, 985, 1278, 1324, 1401, 1499],
              "unscaled": [413, 599, 666, 776, 806, 970, 985, 1278, 1324, 1401, 1499]}


@pytest.mark.parametrize(("road", "seed"), [(road, seed) for road, seeds in ONCE_WRONG.items() for seed in seeds])
def test_kova_answers_the_exact_reference_on_wide_lps_once_wrong(road, seed, tmp_path):
    fault = _wide_lp_fault(seed, road, str(tmp_path))
    assert fault is None, fault


# Unbounded along a ray whose gain lies at the round-off of the model's
# data in the duals. Seed 491 (maximised): x1, x3 -> -inf with x1 - 3 x3
# held gain 2e-10 per unit; at the optimal basis the reduced cost of the
# free column x1 is -6.7e-11 beside terms of 3.2e5 (a share of 2e-16, one
# unit of round-off of c - A'y in doubles): only duals in double length
# tell it from zero.
UNDER_THE_DUALS_ROUND_OFF = {"scaled": [491], "unscaled": [491]}


# Seeds of SEEDS where a column whose cost is far below the largest moves
# the objective by more than the round-off of its sum over its range, but
# by less than 1e-9 of the objective. Seed 76 (maximised): x3 of cost
# 1.6e-9 over [4, 1e10 + 4] beside a cost of 5.2e12 must go to its upper
# bound, 16 above 31205180000000; seed 33 (minimised, unscaled): x1 of cost
# 1.5e-7 beside one of -8.4e6 must reach -16/3, 1.5e-6 below.
TINY_COST_AT_THE_WRONG_BOUND = {"scaled": [76, 159, 232], "unscaled": [33, 76, 159, 232]}


@pytest.mark.parametrize(("road", "seed"),
                         [(road, seed) for road, seeds in TINY_COST_AT_THE_WRONG_BOUND.items() for seed in seeds])
def test_a_tiny_cost_column_at_the_bound_its_cost_asks_for(road, seed, tmp_path):
    fault = _wide_lp_fault(seed, road, str(tmp_path))
    assert fault is None, fault


@pytest.mark.parametrize(("road", "seed"),
                         [(road, seed) for road, seeds in UNDER_THE_DUALS_ROUND_OFF.items() for seed in seeds])
def test_an_unbounded_gain_below_the_duals_round_off(road, seed, tmp_path):
    fault = _wide_lp_fault(seed, road, str(tmp_path))
    assert fault is None, fault

"""KOVA on its default settings against the exact answer, on the command
and through fennox, on the models whose numbers defeat absolute
tolerances: every one of the 200 big-M relaxations of scale_families
(on/off rows ``x - M y <= 0`` with M of 1e6-1e9), rows of entries 1e-9 to
1e-5, cancelling terms of 1e4-1e9 and costs of 1e-9 to 1e12
(kova_families), and the case files of such faults. A road is right when
it answers the reference's status, and an OPTIMUM at a point that holds,
at the exact optimum within the round-off of its sums
(mip_roads.answer_fault). The seeds are fixed."""

from __future__ import annotations

import functools
from concurrent.futures import ThreadPoolExecutor

import pytest

import kova_families
import scale_families
from case_files import case_file
from exact_reference import solve_mip
from kova_roads import command_answer, command_model_answer, fennox_answer
from mip_families import Model
from mip_roads import OPTIMUM, answer_fault

# The seeds each family is solved with.
SEEDS = {"bigm_relaxed": range(200), "tiny_entries": range(60), "cancelling_terms": range(60),
         "wide_costs": range(60)}
ROADS = {"command": command_model_answer, "fennox": fennox_answer}
# Command runs at a time (each its own process).
PARALLEL_RUNS = 4


def _draw(family: str, seed: int):
    if family == "bigm_relaxed":
        return scale_families.draw(family, seed)
    return kova_families.draw(family, seed)


@functools.cache
def _exact(family: str, seed: int):
    model, point = _draw(family, seed)
    return model, solve_mip(model, point)


def _fault(family: str, seed: int, road: str, folder: str):
    model, reference = _exact(family, seed)
    fault = answer_fault(model, ROADS[road](model, folder), reference)
    return None if fault is None else f"{family} {seed}: {fault}"


@pytest.mark.parametrize("road", sorted(ROADS))
@pytest.mark.parametrize("family", sorted(SEEDS))
def test_kova_answers_the_exact_reference_on_every_model(family, road, tmp_path):
    # The exact answers first (in this thread), then the runs.
    for seed in SEEDS[family]:
        _exact(family, seed)
    workers = PARALLEL_RUNS if road == "command" else 1
    with ThreadPoolExecutor(workers) as pool:
        faults = [f for f in pool.map(lambda seed: _fault(family, seed, road, str(tmp_path)), SEEDS[family]) if f]
    assert not faults, f"{len(faults)} wrong of {len(SEEDS[family])} on {road}:\n" + "\n".join(faults)


def test_the_families_hold_every_answer_and_scale():
    # A family without infeasible or unbounded models, or without its
    # extreme numbers, would leave those answers unchecked.
    statuses = {family: {_exact(family, seed)[1].status for seed in SEEDS[family]} for family in SEEDS}
    assert statuses["bigm_relaxed"] >= {"optimal", "infeasible"}
    assert statuses["cancelling_terms"] == {"optimal", "infeasible"}
    assert statuses["wide_costs"] >= {"optimal", "unbounded", "infeasible"}
    assert statuses["tiny_entries"] >= {"optimal", "unbounded"}

    def entries(family):
        return [abs(a) for seed in SEEDS[family] for row in _exact(family, seed)[0].rows for a in row if a != 0.0]

    assert min(entries("tiny_entries")) <= 1e-9 and max(entries("tiny_entries")) <= 4e-5
    assert min(entries("cancelling_terms")) == 1.0 and max(entries("cancelling_terms")) >= 1e9
    assert 1e4 in entries("cancelling_terms")
    costs = [abs(c) for seed in SEEDS["wide_costs"] for c in _exact("wide_costs", seed)[0].objective if c != 0.0]
    assert min(costs) <= 1e-9 and max(costs) >= 1e12


# The case files of KOVA's faults on these shapes, with their optimum, and
# each as a model for fennox.
INF = float("inf")
CASES = {
    "kova_entries_of_1e-6.lp": (3.0, Model("entries", False, [1.0, 1.0], [0.0, 0.0], [INF, INF], [False] * 2,
                                           [[1e-6, 1e-6]], [-INF], [3e-6])),
    "kova_cancelling_terms.lp": (0.0, Model("cancelling", True, [0.0, 0.0, -1.0], [0.0, 0.0, 0.0],
                                            [10.0, 10.0, 1.0], [False] * 3,
                                            [[1e6, -1e6, 1.0], [1.0, 0.0, 0.0], [0.0, 1.0, 0.0]],
                                            [-INF, 3.0, 3.0], [0.0, 3.0, 3.0])),
    "kova_bigm_relaxation.lp": (-2000095.75991971, Model(
        "bigm", True, [-2.0, 10.0, -2.1, 16000.0], [0.0] * 4, [1e6, 1.0, INF, 1.0], [False] * 4,
        [[1.0, -1e6, 0.0, 0.0], [0.0, 0.0, 1.0, -1e7], [0.0, 0.0, 1.0, 0.0], [0.0, 1.0, 0.0, 1.0]],
        [-INF] * 4, [0.0, 0.0, 55.71, 1.0])),
    "kova_row_scaled_by_1e6.lp": (14.0, Model("row_scaled", True, [7.0, 2.0], [0.0, 0.0], [INF, INF], [False] * 2,
                                              [[1e6, 3e6], [1.0, 1.0]], [1.4e7, 7.0], [INF, INF])),
    "lp_huge_costs.lp": (-3.10845795615e13, Model(
        "huge_costs", True, [1.24e12, 2.936e12, -1.143e12], [-10.0, -10.0, 0.0], [INF, INF, 100.0], [False] * 3,
        [[-4.77, 0.0, 2.3], [0.0, -3.6, 5.9]], [-81.97, 204.87], [-68.59, 247.66])),
    "lp_cost_of_1e-9.lp": (-1.0, Model("cost_of_1e-9", True, [-1e-9], [0.0], [INF], [False], [[1.0]], [-INF],
                                       [1e9])),
}


@pytest.mark.parametrize("road", ["command", "fennox"])
@pytest.mark.parametrize("name", sorted(CASES))
def test_every_case_file_gets_its_optimum_from_kova(name, road, tmp_path):
    optimum, model = CASES[name]
    if road == "command":
        answer = command_answer(str(case_file(name)), model.num_col, str(tmp_path))
    else:
        answer = fennox_answer(model, str(tmp_path))
    assert answer.outcome == OPTIMUM, answer
    assert answer.objective == pytest.approx(optimum, rel=1e-10, abs=1e-9)


def _entries(coefficient, side, sense="upper", more=()):
    """max x + y over coefficient * (x + y) against the side, and more rows."""
    model = Model("entries", False, [1.0, 1.0], [0.0, 0.0], [INF, INF], [False] * 2)
    model.add_row([coefficient, coefficient], lower=side if sense == "equal" else -INF, upper=side)
    for row, upper in more:
        model.add_row(row, upper=upper)
    return model


# The neighbours of the case of entries of 1e-6: an equality, a row beside
# another, and entries just below and above 1e-6.
ENTRY_VARIANTS = {
    "an equality": _entries(1e-6, 2e-6, "equal"),
    "a row beside another": _entries(1e-6, 3e-6, more=[([1.0, -1.0], 1.0)]),
    "entries of 9.99999e-7": _entries(9.99999e-7, 3e-6),
    "entries of 1.5e-6": _entries(1.5e-6, 3e-6),
}


@pytest.mark.parametrize("road", sorted(ROADS))
@pytest.mark.parametrize("name", sorted(ENTRY_VARIANTS))
def test_rows_of_entries_near_1e_6_get_their_optimum(name, road, tmp_path):
    model = ENTRY_VARIANTS[name]
    fault = answer_fault(model, ROADS[road](model, str(tmp_path)), solve_mip(model))
    assert fault is None, fault

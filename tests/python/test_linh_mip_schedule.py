"""Scheduling MIPs (jobs on one machine, an order switch per pair of jobs in
disjunctive rows with big M) on every MIP road against their exact answer.

The case files are two such models with M = 1e6 and costs of 1.7e4-8.1e4,
whose optimum a dual proof of terms of 1e11 once cut off: its coefficients
were tightened to the round-off of its side. The generated family
(schedule_family: costs scaled by 1e-3 to 1e9, M of 1e4 to 1e9) runs on
every LINH road and the SCIP road, judged against the best of the exact LPs
of every assignment of the switches (exact_reference.solve_by_switches). The
seeds are fixed."""

from __future__ import annotations

import functools

import pytest

from case_files import case_file
from cli_helpers import velmar
from exact_reference import INFEASIBLE, OPTIMAL, solve_by_switches
from mip_families import lp_text
from mip_roads import ROADS, SCALED_MIP_KEYS, answer_fault, command_roads, solve
from reader_table import scip_library
from schedule_family import draw

# The roads of the case files through the command, by id: LINH's default
# (gap 1e-4), its own reader, presolve off, PLPS, the parallel MIP on 2 and
# 4 threads, and the default with the gap closed.
CASE_ROADS = {
    **command_roads(["default", "own reader", "presolve off", "plps", "pmip 2", "pmip 4"]),
    "gap 0": [*command_roads(["default"])["default"], "-linh.mip_rel_gap=0"],
}
# The gap the default roads may leave, and the one of the gap-0 road.
DEFAULT_GAP = 1e-4
NO_GAP = 1e-9

SCHEDULE_CASES = [
    pytest.param("mip_sched_wrong_proof.lp", 4540120.0, id="five jobs, eight switches"),
    pytest.param("mip_sched_wrong_proof_scaled.lp", 4460560.0, id="five jobs, ten switches"),
]


@pytest.mark.parametrize("road", CASE_ROADS)
@pytest.mark.parametrize(("name", "optimum"), SCHEDULE_CASES)
def test_the_scheduling_cases_get_their_optimum_on_every_road(tmp_path, name, optimum, road):
    done = velmar([f"-lp={case_file(name)}", "-c=(no)", *CASE_ROADS[road]], tmp_path)
    lines = done.stdout.splitlines()
    assert lines[:1] == ["outcome: OPTIMUM (30)"], done.stderr
    objective = float(lines[1].removeprefix("objective: "))
    gap = NO_GAP if road == "gap 0" else DEFAULT_GAP
    assert objective == pytest.approx(optimum, rel=gap), f"the optimum is {optimum}"


# The first 16 seeds, and those of a longer run that showed a wrong answer
# the first do not: 22 (a switch within the tolerance), 278 (the tightened
# proof's wrong optimum, before its fix) and 318 (a node's LP point off the
# optimum of its integers, taken as the node's bound).
SEEDS = [*range(16), 22, 278, 318]
SCIP = {"linh.algorithm_enable": "false", "scip.algorithm_enable": "true", "scip_limits/time": "60"}
FAMILY_ROADS = [*ROADS, "scip"]

# Why a case is answered wrongly now.
REASONS: dict[str, str] = {}

# The cases answered wrongly now: (seed, roads, reason), each an expected
# failure that must fail (strict), so that a fix shows up as a pass and its
# line here is then removed. They run with a short time limit: a search that
# does not end must not hold the suite for the family's minute.
WRONG_NOW: list[tuple] = []
WRONG_NOW_KEYS = {"linh.time_limit": "2"}


@functools.cache
def _exact(seed: int):
    model = draw(seed)
    return model, solve_by_switches(model)


def _keys(road: str) -> dict:
    if road == "scip":
        if not scip_library():
            pytest.skip("no SCIP 10 library: install pyscipopt==6.3.0 (scripts/setup)")
        return {**SCIP, "scip.lib_scip_path": scip_library()}
    return {**SCALED_MIP_KEYS, **ROADS[road]}


def _wrong_now(seed: int, road: str) -> bool:
    return any(seed == wrong and road in roads for wrong, roads, _ in WRONG_NOW)


def _cases():
    wrong = {}
    for seed, roads, why in WRONG_NOW:
        for road in roads:
            wrong[(seed, road)] = pytest.mark.xfail(strict=True, reason=REASONS[why])
    cases = [pytest.param(seed, road, marks=[wrong.pop((seed, road))] if (seed, road) in wrong else [],
                          id=f"{seed}-{road}") for seed in SEEDS for road in FAMILY_ROADS]
    assert not wrong, f"expected failures that name no case: {sorted(wrong)}"
    return cases


@pytest.mark.parametrize(("seed", "road"), _cases())
def test_every_road_answers_the_exact_optimum_of_a_schedule(seed, road, tmp_path):
    model, reference = _exact(seed)
    keys = {**_keys(road), **(WRONG_NOW_KEYS if _wrong_now(seed, road) else {})}
    fault = answer_fault(model, solve(model, keys, str(tmp_path)), reference)
    assert fault is None, f"schedule {seed} on {road}: {fault}\n{lp_text(model)}"


def test_the_sample_holds_the_scales_it_is_for():
    sample = [_exact(seed) for seed in SEEDS]
    assert {exact.status for _, exact in sample} == {OPTIMAL, INFEASIBLE}
    costs = [c for model, _ in sample for c in model.objective if c != 0.0]
    assert min(costs) <= 0.1 and max(costs) >= 1e10
    big_m = {max(abs(a) for a in row) for model, _ in sample for row in model.rows}
    assert {1e4, 1e9} <= big_m
    assert max(sum(model.integer) for model, _ in sample) == 10

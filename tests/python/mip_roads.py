"""LINH's MIP roads, each a set of init keys, and one solve of a generated
model on a road through a manager of its own: what the differential test
and the differential benchmark share."""

from __future__ import annotations

import math
import os
import shutil
import tempfile
from dataclasses import dataclass, field

from mip_families import Model, lp_text, objective_value, point_faults, solution_text
from velmar import brisel

# The keys of every road beside its own: LINH's branch and cut with the gap
# closed, so an OPTIMUM is the optimum and not a point within 1e-4 of it.
BASE_KEYS = {"linh.algorithm_enable": "true", "linh.mip_rel_gap": "0", "linh.time_limit": "60"}

ROADS = {
    "serial": {},
    "presolve off": {"linh.presolve": "false"},
    "own reader": {"linh.use_zb_reader": "false"},
    "restarts off": {"linh.mip_allow_restart": "false"},
    "symmetry off": {"linh.mip_detect_symmetry": "false"},
    "plps": {"linh.plps_use": "true"},
    "pmip 2": {"linh.pmip_use": "true", "linh.pmip_threads": "2"},
    "pmip 4": {"linh.pmip_use": "true", "linh.pmip_threads": "4"},
}

# The roads a known point of the model as written applies to: with PLPS in
# front, LINH solves PLPS's reduced model, whose columns the point does not
# name.
KNOWN_POINT_ROADS = [road for road in ROADS if road != "plps"]

OPTIMUM = 30
INFEASIBLE = 20


@dataclass
class Answer:
    """What a road answered: the manager's outcome, the objective and point
    of the solution it holds (None without one) and the error lines of its
    log."""

    outcome: int
    objective: float | None
    point: list[float] | None
    errors: list[str] = field(default_factory=list)


def solve(model: Model, keys: dict, folder: str, known_point=None) -> Answer:
    """Solves the model with the keys in a new manager, its file and logs in
    a new folder below `folder`. With a known feasible point, the MIP checks
    each step that removes points against it ("linh.mip_known_point_file")
    and ends in an error that names the first step removing it while it is
    better than the incumbent."""
    run = tempfile.mkdtemp(prefix=f"{model.name}_", dir=folder)
    path = os.path.join(run, "model.lp")
    with open(path, "w") as handle:
        handle.write(lp_text(model))
    checked = {}
    if known_point is not None:
        checked["linh.mip_known_point_file"] = os.path.join(run, "known.sol")
        with open(checked["linh.mip_known_point_file"], "w") as handle:
            handle.write(solution_text(model, known_point))
    logs = os.path.join(run, "logs")
    manager = brisel.manager()
    try:
        init = {"c": "(no)", "log_console_enable": "false", "log_file_folder": logs, **BASE_KEYS, **keys, **checked}
        if not manager.init(init):
            raise RuntimeError(f"the manager refused the keys {init}")
        manager.set_lp_file(path)
        outcome = int(manager.run())
        solution = manager.get_lp_solution(brisel.algorithm_type.linh)
        answer = Answer(outcome, None, None)
        if solution is not None and solution.is_valid():
            answer.point = [solution.get_x(j) for j in range(solution.get_x_size())]
            answer.objective = solution.get_objective_value()
    finally:
        manager.stop()
    answer.errors = error_lines(logs)
    shutil.rmtree(run, ignore_errors=True)
    return answer


def error_lines(logs: str) -> list[str]:
    """The error lines of the log files below `logs`."""
    lines = []
    for place, _, names in os.walk(logs):
        for name in names:
            with open(os.path.join(place, name), errors="replace") as handle:
                lines += [line.strip() for line in handle if "{ERROR}" in line]
    return lines


def agrees(value: float, expected: float) -> bool:
    return abs(value - expected) <= 1e-6 * max(1.0, abs(expected))


def answer_fault(model: Model, answer: Answer, expected: float | None) -> str | None:
    """What is wrong with a road's answer on a model whose optimum is
    `expected` (None: infeasible); None when it is right. A right answer is
    OPTIMUM at a feasible point of the optimal objective, or INFEASIBLE."""
    errors = "".join(f"\n  log: {line}" for line in answer.errors)
    if expected is None:
        if answer.outcome == INFEASIBLE:
            return None
        return f"outcome {answer.outcome} (objective {answer.objective}) on an infeasible model{errors}"
    if answer.outcome != OPTIMUM:
        return f"outcome {answer.outcome} (objective {answer.objective}), the optimum is {expected}{errors}"
    if answer.point is None:
        return "OPTIMUM without a solution"
    faults = point_faults(model, answer.point)
    if faults:
        return "OPTIMUM at a point that is not feasible: " + "; ".join(faults)
    value = objective_value(model, answer.point)
    if not agrees(value, expected) or not math.isfinite(answer.objective) or not agrees(answer.objective, value):
        return f"OPTIMUM {answer.objective} (its point's objective {value}), the optimum is {expected}"
    return None


def road_fault(model: Model, road: str, folder: str, expected: float | None, known_point=None) -> str | None:
    """Solves the model on a road (checked against the known point, if
    given and the road takes one) and says what is wrong with its answer."""
    checked = known_point if road in KNOWN_POINT_ROADS else None
    return answer_fault(model, solve(model, ROADS[road], folder, checked), expected)

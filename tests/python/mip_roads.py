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

# The roads of an LP: LINH's simplex (the default), with presolve off, its
# own reader and PLPS in front, its interior point and first-order solvers,
# and KOVA's simplex (LINH off).
LP_ROADS = {
    "simplex": {},
    "presolve off": {"linh.presolve": "false"},
    "own reader": {"linh.use_zb_reader": "false"},
    "plps": {"linh.plps_use": "true"},
    "ipm": {"linh.solver": "ipm"},
    "pdlp": {"linh.solver": "pdlp", "linh.pdlp_iteration_limit": "100000"},
    "kova": {"linh.algorithm_enable": "false", "kova.algorithm_enable": "true", "kova.time_limit": "60"},
}

# Added to the MIP roads on models whose costs may be 1e-7: the absolute gap
# closed too (its default of 1e-6 is more than such an objective's optimum).
SCALED_MIP_KEYS = {"linh.mip_abs_gap": "0"}

# The first-order roads: an answer is judged only when it is OPTIMUM (such a
# solver may end without a proof either way), with a looser tolerance.
FIRST_ORDER_ROADS = {"pdlp"}

# The roads a known point of the model as written applies to: with PLPS in
# front, LINH solves PLPS's reduced model, whose columns the point does not
# name.
KNOWN_POINT_ROADS = [road for road in ROADS if road != "plps"]

OPTIMUM = 30
INFEASIBLE = 20
UNBOUNDED = 22
STATUS_NAMES = {OPTIMUM: "OPTIMUM", INFEASIBLE: "INFEASIBLE", UNBOUNDED: "UNBOUNDED", 10: "FEASIBLE", 0: "UNKNOWN",
                101: "ERROR", 102: "TIMEOUT", 103: "ABORT"}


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
        kova = init.get("kova.algorithm_enable") == "true"
        scip = init.get("scip.algorithm_enable") == "true"
        kind = brisel.algorithm_type.kova if kova else brisel.algorithm_type.scip if scip else brisel.algorithm_type.linh
        solution = manager.get_lp_solution(kind)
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


# A row holds within this fraction of the largest of its sides and its terms
# at the point, and an objective within this fraction of the largest of the
# optimum and its terms at the optimal point: tolerances of the data's own
# scale, so that a row of 1e-7 coefficients and a cost of 1e-7 count as much
# as those of 1 and 1e12.
RELATIVE_TOLERANCE = 1e-6
# The same for a first-order solver's OPTIMUM, which its own tolerance (1e-7
# of the norms of the costs and sides) makes a few digits less exact.
FIRST_ORDER_TOLERANCE = 1e-4
# What integer columns may be off an integer by in a printed point (then they
# are rounded, and the rows judged at the rounded point).
INTEGRALITY_TOLERANCE = 1e-6


def scaled_point_faults(model: Model, point, tolerance: float = RELATIVE_TOLERANCE) -> list[str]:
    """What is wrong with a point: an integer column off an integer, a bound
    broken by more than the relative `tolerance`, or a row broken, with the
    integer columns rounded, by more than that of its sides and terms (and
    round-off dust). Empty when it holds."""
    if len(point) != model.num_col:
        return [f"the point has {len(point)} values for {model.num_col} columns"]
    faults = []
    values = list(point)
    for j, v in enumerate(point):
        if model.integer[j]:
            if not math.isfinite(v) or abs(v - round(v)) > INTEGRALITY_TOLERANCE:
                faults.append(f"x{j} = {v!r} is not integer")
                continue
            values[j] = float(round(v))
        for bound, broken in ((model.lower[j], values[j] < model.lower[j]),
                              (model.upper[j], values[j] > model.upper[j])):
            if broken and abs(values[j] - bound) > tolerance * max(1.0, abs(bound)):
                faults.append(f"x{j} = {v!r} is outside [{model.lower[j]}, {model.upper[j]}]")
    for i, row in enumerate(model.rows):
        terms = [a * v for a, v in zip(row, values) if a != 0.0]
        activity = math.fsum(terms)
        sides = [abs(s) for s in (model.row_lower[i], model.row_upper[i]) if math.isfinite(s)]
        # Round-off dust counts at the row's least coefficient (1e-9 of it).
        dust = 1e-9 * min((abs(a) for a in row if a != 0.0), default=0.0)
        allowed = tolerance * max(sides + [abs(t) for t in terms] + [0.0]) + dust
        if activity < model.row_lower[i] - allowed or activity > model.row_upper[i] + allowed:
            faults.append(f"row r{i}: activity {activity!r} is outside [{model.row_lower[i]}, {model.row_upper[i]}]"
                          " (integer columns rounded)")
    return faults


def objective_tolerance(model: Model, optimal_point, tolerance: float = RELATIVE_TOLERANCE) -> float:
    """How far an objective may be from the exact optimum: the relative
    `tolerance` of the largest of the optimum and its terms, and round-off
    dust at the least cost."""
    terms = [abs(c * float(v)) for c, v in zip(model.objective, optimal_point)]
    dust = 1e-9 * min((abs(c) for c in model.objective if c != 0.0), default=0.0)
    return tolerance * max(terms + [abs(sum(terms))]) + dust


def scaled_answer_fault(model: Model, answer: Answer, reference, first_order: bool = False) -> str | None:
    """What is wrong with a road's answer against the model's exact answer
    (an exact_reference.Exact); None when it is right. Right is UNBOUNDED or
    INFEASIBLE as the reference is, or OPTIMUM at a point that holds (its
    integer columns integral) whose objective, and the objective the road
    printed, are the optimum within a tolerance of the data's scale. A
    `first_order` road's answer other than OPTIMUM is taken as no claim,
    and its OPTIMUM is judged with the first-order tolerance."""
    tolerance = FIRST_ORDER_TOLERANCE if first_order else RELATIVE_TOLERANCE
    name = STATUS_NAMES.get(answer.outcome, str(answer.outcome))
    errors = "".join(f"\n  log: {line}" for line in answer.errors[:3])
    if first_order and answer.outcome != OPTIMUM:
        return None
    if reference.status != "optimal":
        wanted = UNBOUNDED if reference.status == "unbounded" else INFEASIBLE
        if answer.outcome == wanted:
            return None
        return f"{name} (objective {answer.objective}), the model is {STATUS_NAMES[wanted]}{errors}"
    expected = float(reference.objective)
    if answer.outcome != OPTIMUM:
        return f"{name} (objective {answer.objective}), the optimum is {expected!r}{errors}"
    if answer.point is None:
        return f"OPTIMUM without a solution, the optimum is {expected!r}"
    faults = scaled_point_faults(model, answer.point, tolerance)
    if faults:
        return f"OPTIMUM {answer.objective!r} at a point that does not hold: " + "; ".join(faults)
    rounded = [float(round(v)) if model.integer[j] else v for j, v in enumerate(answer.point)]
    value = math.fsum(c * v for c, v in zip(model.objective, rounded))
    allowed = objective_tolerance(model, reference.point, tolerance)
    if answer.objective is None or not math.isfinite(answer.objective) or abs(value - expected) > allowed or abs(
            answer.objective - expected) > allowed:
        return f"OPTIMUM {answer.objective!r} (its point's objective {value!r}), the optimum is {expected!r}"
    return None

"""LINH's roads, each a set of init keys, listed once: the lists of them
every test runs (as init keys, or as the command's arguments), and one
solve of a generated model on a road through a manager of its own, which
the differential tests and benchmarks share."""

from __future__ import annotations

import math
import os
import shutil
import tempfile
from dataclasses import dataclass, field
from fractions import Fraction

from exact_reference import INFEASIBLE as INFEASIBLE_STATUS
from exact_reference import OPTIMAL, best_within
from exact_reference import UNBOUNDED as UNBOUNDED_STATUS
from mip_families import Model, lp_text, objective_value, point_faults, point_reach, solution_text
from velmar import brisel

# The keys of every road of the differential solves (solve, solve_file)
# beside its own: LINH's branch and cut with the gap closed, so an OPTIMUM
# is the optimum and not a point within 1e-4 of it.
BASE_KEYS = {"linh.algorithm_enable": "true", "linh.mip_rel_gap": "0", "linh.time_limit": "60"}

# Every road of LINH, by name: the init keys that take a solve there, beside
# LINH's own switch. A list of roads (below) names them; an entry of a list
# may join several of them into one road of its own id.
LINH_ROADS = {
    "default": {},
    "system reader": {"linh.use_zb_reader": "true"},
    "own reader": {"linh.use_zb_reader": "false"},
    "presolve off": {"linh.presolve": "false"},
    "restarts off": {"linh.mip_allow_restart": "false"},
    "symmetry off": {"linh.mip_detect_symmetry": "false"},
    "feasibility jump off": {"linh.mip_heuristic_run_feasibility_jump": "false"},
    "plps": {"linh.plps_use": "true"},
    "pmip 2": {"linh.pmip_use": "true", "linh.pmip_threads": "2"},
    "pmip 4": {"linh.pmip_use": "true", "linh.pmip_threads": "4"},
    "pmip auto": {"linh.pmip_use": "true", "linh.pmip_threads": "0"},
    "dual simplex": {"linh.simplex_strategy": "1"},
    "primal simplex": {"linh.simplex_strategy": "4"},
    "ipm": {"linh.solver": "ipm"},
    "crossover off": {"linh.run_crossover": "false"},
    "crossover on": {"linh.run_crossover": "true"},
    "pdlp": {"linh.solver": "pdlp"},
}

LINH_SWITCH = {"linh.algorithm_enable": "true"}


def road_keys(roads) -> dict[str, dict]:
    """The init keys of each road of a list, by its id. An entry is a name of
    LINH_ROADS (the road's id too) or a tuple (id, name, ...) whose roads'
    keys it joins, in that order."""
    picked = {}
    for entry in roads:
        ident, *names = (entry, entry) if isinstance(entry, str) else entry
        if ident in picked:
            raise ValueError(f"the road id {ident!r} is given twice")
        keys: dict = {}
        for name in names:
            keys.update(LINH_ROADS[name])
        picked[ident] = keys
    return picked


def arguments(keys: dict) -> list[str]:
    """Init keys as the command's arguments, -key=value."""
    return [f"-{key}={value}" for key, value in keys.items()]


def road_arguments(*names: str) -> list[str]:
    """The command's arguments of a road that joins the named roads of
    LINH_ROADS: LINH's switch, then the roads' keys."""
    return arguments({**LINH_SWITCH, **road_keys([("road", *names)])["road"]})


def command_roads(roads) -> dict[str, list[str]]:
    """The command's arguments of each road of a list (as road_keys takes
    it), by its id: LINH's switch, then the road's keys."""
    return {ident: arguments({**LINH_SWITCH, **keys}) for ident, keys in road_keys(roads).items()}


def road_params(roads, take=command_roads) -> list:
    """pytest parameters of a road list, each the road's command arguments
    (or, with `take`=road_keys, its init keys) under the road's id."""
    import pytest

    return [pytest.param(road, id=ident) for ident, road in take(roads).items()]


# The MIP roads of the differential tests and benchmarks.
ROADS = road_keys([("serial", "default"), "presolve off", "own reader", "restarts off", "symmetry off", "plps",
                   "pmip 2", "pmip 4"])

# The roads of an LP: LINH's simplex (the default), with presolve off, its
# own reader and PLPS in front, its interior point and first-order solvers,
# and KOVA's simplex (LINH off).
LP_ROADS = {
    **road_keys([("simplex", "default"), "presolve off", "own reader", "plps", "ipm"]),
    "pdlp": {**LINH_ROADS["pdlp"], "linh.pdlp_iteration_limit": "100000"},
    "kova": {"linh.algorithm_enable": "false", "kova.algorithm_enable": "true", "kova.time_limit": "60"},
}

# ---- The road lists of the tests that run small models through the
# command or a manager (as road_keys and command_roads take them).

# An LP, and a MIP, with a known answer on LINH's main roads.
ANSWER_LP_ROADS = ["default", "own reader", "presolve off", "plps", "ipm", "pdlp"]
ANSWER_MIP_ROADS = ["default", "presolve off", "plps", "pmip 2"]
# An LP without an optimum: the first-order method has no proof of
# unboundedness of its own, and the parallel MIP takes the LP too.
STATUS_LP_ROADS = [*[road for road in ANSWER_LP_ROADS if road != "pdlp"], "pmip 2"]
# An unbounded MIP: what each presolve and heuristic may find first.
UNBOUNDED_MIP_ROADS = ["default", "presolve off",
                       ("presolve and feasibility jump off", "presolve off", "feasibility jump off"), "plps", "pmip 2",
                       ("pmip 4 presolve off", "pmip 4", "presolve off")]
# A search stopped by its time limit: the serial and the parallel MIP.
TIME_LIMIT_ROADS = [("serial", "default"), "pmip 2"]
# A MIP on the serial, PLPS and parallel paths of the manager.
PATH_ROADS = [("serial", "default"), "plps", ("parallel", "pmip 2")]
# The README's example MIP: serially and in parallel on the threads the
# machine has.
README_MIP_ROADS = [("serial", "default"), ("parallel", "pmip auto")]

# The case files of easily mistaken statuses: a MIP's, an LP's, and an
# infeasible LP's, which the first-order method proves (not unboundedness).
STATUS_CASE_MIP_ROADS = ["default", "own reader", "presolve off", "plps", "pmip 2"]
# Models whose search without presolve once had no end: the parallel MIP
# without presolve too.
STATUS_CASE_PRESOLVE_OFF_MIP_ROADS = [*STATUS_CASE_MIP_ROADS, ("pmip 2 presolve off", "pmip 2", "presolve off")]
STATUS_CASE_LP_ROADS = ["default", "own reader", "presolve off", "plps", "ipm", ("primal", "primal simplex")]
STATUS_CASE_INFEASIBLE_LP_ROADS = [*STATUS_CASE_LP_ROADS, "pdlp"]

# Model files through the command: LINH's roads that read or check them, on
# an LP and on a MIP (the tests add KOVA's).
FILE_LP_ROADS = [("linh", "default"), ("linh_reader", "own reader"), "plps", "ipm", "pdlp"]
FILE_MIP_ROADS = [("linh", "default"), ("linh_reader", "own reader"), "plps", ("pmip", "pmip 2")]
# A file of fractional integer bounds or semi-integer columns: the MIP's
# roads and presolve off and the interior point too.
FRACTIONAL_FILE_ROADS = [*FILE_MIP_ROADS, ("presolve_off", "presolve off"), "ipm"]
# Rows without entries, on an LP and on a MIP.
EMPTY_ROW_LP_ROADS = [("linh", "default"), ("linh_reader", "own reader"), "plps", ("presolve_off", "presolve off"),
                      "ipm"]
EMPTY_ROW_MIP_ROADS = [("linh", "default"), ("linh_reader", "own reader"), "plps", ("presolve_off", "presolve off"),
                       ("pmip", "pmip 2")]
# Costs far from 1: each of LINH's LP solvers and paths.
COST_SCALE_ROADS = [("linh", "default"), ("linh dual simplex", "dual simplex"),
                    ("linh primal simplex", "primal simplex"), ("linh presolve off", "presolve off"), "plps", "ipm",
                    "pdlp"]
# An unbounded LP: the simplex and the interior point with and without its
# crossover.
UNBOUNDED_LP_ROADS = [("simplex", "default"), ("ipm", "ipm", "crossover off"),
                      ("ipm-no-presolve", "ipm", "crossover off", "presolve off"),
                      ("ipm-crossover", "ipm", "crossover on")]

# A QP: through the system's reader and LINH's own; a QP LINH refuses, also
# with PLPS in front and on the parallel MIP; and a QP from a case file with
# presolve off, PLPS in front and on the parallel MIP.
QP_READER_ROADS = [("system-reader", "system reader"), ("linh-reader", "own reader")]
QP_REFUSAL_ROADS = [*QP_READER_ROADS, "plps", ("parallel-mip", "pmip 2")]
QP_FILE_ROADS = [("system-reader", "default"), ("presolve-off", "presolve off"), "plps", ("parallel-mip", "pmip 2")]
# A QP through a manager: LINH alone and with PLPS in front.
QP_PLPS_ROADS = [("linh", "default"), ("plps-linh", "plps")]

# Added to the MIP roads on models whose costs may be 1e-7: the absolute gap
# closed too (its default of 1e-6 is more than such an objective's optimum).
SCALED_MIP_KEYS = {"linh.mip_abs_gap": "0"}

# The first-order roads: an answer is judged only when it is OPTIMUM (such a
# solver may end without a proof either way), and that OPTIMUM is a point
# the solver ends at by its own tolerance, not a vertex: its objective may
# lie on the worse side of the optimum by the gap the verdict certifies an
# LP optimum to (1e-6 of the objective's size, at least 1).
FIRST_ORDER_ROADS = {"pdlp"}
FIRST_ORDER_GAP = 1e-6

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
    log; `digits`, the significant digits the road prints its numbers with
    (None: each double in full)."""

    outcome: int
    objective: float | None
    point: list[float] | None
    errors: list[str] = field(default_factory=list)
    digits: int | None = None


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
    answer = solve_file(path, {**keys, **checked}, run)
    shutil.rmtree(run, ignore_errors=True)
    return answer


def solve_file(path: str, keys: dict, folder: str) -> Answer:
    """Solves the model file with the keys (beside BASE_KEYS) in a new
    manager, its logs in `folder`."""
    logs = os.path.join(folder, "logs")
    manager = brisel.manager()
    try:
        init = {"c": "(no)", "log_console_enable": "false", "log_file_folder": logs, **BASE_KEYS, **keys}
        if not manager.init(init):
            raise RuntimeError(f"the manager refused the keys {init}")
        manager.set_lp_file(path)
        outcome = int(manager.run())
        kind = brisel.algorithm_type.linh
        if init.get("kova.algorithm_enable") == "true":
            kind = brisel.algorithm_type.kova
        elif init.get("scip.algorithm_enable") == "true":
            kind = brisel.algorithm_type.scip
        # Where several solvers ran, the point of the one whose answer the
        # run returned.
        winner = manager.get_last_algorithm()
        solution = manager.get_lp_solution(kind if winner is None else winner)
        answer = Answer(outcome, None, None)
        if solution is not None and solution.is_valid():
            answer.point = [solution.get_x(j) for j in range(solution.get_x_size())]
            answer.objective = solution.get_objective_value()
    finally:
        manager.stop()
    answer.errors = error_lines(logs)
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


def _round_off(terms: list[Fraction], digits: int | None = None) -> Fraction:
    """The rigorous bound of the round-off of a sum of these exact terms in
    doubles, in any order, each product rounded once and each cost read as
    the double nearest its decimal: gamma_k (k u / (1 - k u), u = 2^-53) of
    the sum of their sizes, k the count of the terms plus those two steps.
    With `digits`, each value of the terms was printed to that many
    significant digits: half a unit of the last of them more per term."""
    k = len(terms) + 2
    unit = Fraction(1, 2 ** 53)
    share = k * unit / (1 - k * unit)
    if digits is not None:
        share += Fraction(1, 2 * 10 ** (digits - 1))
    return share * sum((abs(t) for t in terms), Fraction(0))


def _printing(value: float, digits: int | None) -> Fraction:
    """Half a unit of the last significant digit `value` was printed with
    (0 where it was printed in full)."""
    if digits is None or value == 0.0:
        return Fraction(0)
    return Fraction(10) ** (math.floor(math.log10(abs(value))) + 1 - digits) / 2


def _objective_terms(model: Model, values) -> list[Fraction]:
    return [Fraction(c) * Fraction(v) for c, v in zip(model.objective, values) if c != 0.0]


def _exact_objective_fault(model: Model, answer: Answer, optimum: Fraction, optimal_point, gap: float) -> str | None:
    """An OPTIMUM against the exact optimum (and one optimal point, if
    known), in exact terms. The printed objective is its point's within the
    round-off of that sum. The point's objective may lie on the worse side
    of the optimum by the gap (of the optimum's size, at least 1), the
    round-off of both sums, and what the round-off of its rows' own sums
    can cost: the optimum less the best objective with its integer columns
    at its integers and each row's sides moved out by that round-off (a
    vertex computed in doubles through rows of terms of 1e10 is off by their
    round-off, not by a share of them). On the better side it may lie beyond
    the round-off of the sums only as far as a point reaching past the
    bounds and rows by the row rule's share of their own scale can go
    (point_reach without its floor of 1: a bound of 0.5 missed by 1e-11 buys
    its 1e-11, a row of 1e-7 coefficients missed by 5e-7 buys nothing).
    Without a printed point the printed objective is held to the optimum
    alone."""
    sign = 1 if model.minimize else -1
    optimal_terms = _objective_terms(model, optimal_point) if optimal_point is not None else []
    printed = answer.objective
    if printed is None or not math.isfinite(printed):
        return f"OPTIMUM with the objective {printed!r}, the optimum is {float(optimum)!r}"
    if answer.point is None:
        terms, value = optimal_terms, Fraction(printed)
    else:
        terms = _objective_terms(model, point_reach(model, answer.point).values)
        value = sum(terms, Fraction(0))
        if abs(Fraction(printed) - value) > _round_off(terms, answer.digits) + _printing(printed, answer.digits):
            return f"OPTIMUM {printed!r}, but its point's objective is {float(value)!r}"
    dust = _round_off(terms, answer.digits) + _round_off(optimal_terms) + _printing(printed, answer.digits)
    worse = sign * (value - optimum)
    if abs(worse) <= dust:
        return None
    shown = f"OPTIMUM {printed!r} (its point's objective {float(value)!r})"
    if answer.point is None:
        return f"{shown}, the optimum is {float(optimum)!r}"
    if worse > 0:
        allowed = Fraction(gap) * max(Fraction(1), abs(optimum)) + dust
        widened = best_within(model, point_reach(model, answer.point, tolerance=0.0))
        if widened is not None:
            allowed += max(Fraction(0), sign * (optimum - widened))
        if worse > allowed:
            return f"{shown}, the optimum is {float(optimum)!r} (allowed {float(allowed):g} above it)"
        return None
    best = best_within(model, point_reach(model, answer.point, floor=False))
    if best is None or sign * (value - best) < -_round_off(terms):
        reach = "its rows in their own scale hold no such point" if best is None else f"at best {float(best)!r}"
        return f"{shown} beats the optimum {float(optimum)!r}: {reach}"
    return None


def answer_fault(model: Model, answer: Answer, expected, gap: float = 0.0, point_listed: bool = True,
                 first_order: bool = False) -> str | None:
    """What is wrong with a road's answer; None when it is right. `expected`
    is the optimum (a float, or an exact Fraction), None for an infeasible
    model, or the model's exact answer (an exact_reference.Exact: optimal,
    unbounded or infeasible).

    A right answer is INFEASIBLE or UNBOUNDED as the model is, or OPTIMUM at
    a point that holds the row rule (point_faults). Against an exact optimum
    its objective is judged exactly (_exact_objective_fault): the road's gap
    and the round-off of the sums, nothing more. Against a float optimum the
    point's objective, the integer columns at their printed integers, is the
    optimum within the gap (at least 1e-6 relative) and is the objective
    printed. `point_listed` False: the road prints no point for these
    columns (the command lists only columns named x0, x1, ...), and its
    printed objective is judged alone. A `first_order` road's answer other
    than OPTIMUM is taken as no claim (such a solver may end without a proof
    either way), and its OPTIMUM is held to at least FIRST_ORDER_GAP."""
    if first_order and answer.outcome != OPTIMUM:
        return None
    if first_order:
        gap = max(gap, FIRST_ORDER_GAP)
    name = STATUS_NAMES.get(answer.outcome, str(answer.outcome))
    errors = "".join(f"\n  log: {line}" for line in answer.errors[:3])
    status = getattr(expected, "status", OPTIMAL if expected is not None else INFEASIBLE_STATUS)
    if status != OPTIMAL:
        wanted = UNBOUNDED if status == UNBOUNDED_STATUS else INFEASIBLE
        if answer.outcome == wanted:
            return None
        return f"{name} (objective {answer.objective}), the model is {STATUS_NAMES[wanted]}{errors}"
    optimum = getattr(expected, "objective", expected)
    if answer.outcome != OPTIMUM:
        return f"{name} (objective {answer.objective}), the optimum is {float(optimum)!r}{errors}"
    exact_optimum = isinstance(optimum, Fraction)
    if answer.point is None and not (exact_optimum and not point_listed):
        return f"OPTIMUM without a solution, the optimum is {float(optimum)!r}"
    if answer.point is not None:
        faults = point_faults(model, answer.point)
        if faults:
            return f"OPTIMUM {answer.objective!r} at a point that breaks the row rule: " + "; ".join(faults)
    if exact_optimum:
        return _exact_objective_fault(model, answer, optimum, getattr(expected, "point", None), gap)
    value = objective_value(model, [round(v) if model.integer[j] else v for j, v in enumerate(answer.point)])
    if abs(value - optimum) > max(gap, 1e-6) * max(1.0, abs(optimum)) or not math.isfinite(answer.objective) \
            or not agrees(answer.objective, value):
        return f"OPTIMUM {answer.objective} (its point's objective {value}), the optimum is {optimum}"
    return None


def road_fault(model: Model, road: str, folder: str, expected: float | None, known_point=None) -> str | None:
    """Solves the model on a road (checked against the known point, if
    given and the road takes one) and says what is wrong with its answer."""
    checked = known_point if road in KNOWN_POINT_ROADS else None
    return answer_fault(model, solve(model, ROADS[road], folder, checked), expected)

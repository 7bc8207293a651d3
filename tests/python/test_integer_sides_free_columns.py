"""Every MIP road and the SCIP road against exact answers, on three kinds of
model whose answers once turned on round-off or on a tolerance:

- an equation over integer columns with a big side in a scale of 1/3, 4/3
  or 7 (`fl(s k1) x + fl(s k2) y = fl(s K)`, y up to 4e11): its integer
  points are those of `k1 x + k2 y = K`, listed exactly in fractions;
- a continuous column in no row with a cost of 1e-9..1e-3 beside costs of
  1e7: UNBOUNDED where its improving side has no bound and the rest is
  feasible, whatever the cost's size;
- a tiny entry (at most linh.small_matrix_value) on a column whose bounds
  let its term pass the feasibility tolerance: kept, and the terminal names
  only the entries dropped.

The seeds are fixed."""

from __future__ import annotations

import math
import random
from fractions import Fraction

import pytest

from case_files import case_file
from cli_helpers import velmar
from mip_families import Model, brute_force, generate as generate_mip, lp_text
from mip_roads import (INFEASIBLE, OPTIMUM, ROADS, STATUS_NAMES, UNBOUNDED, answer_fault, command_roads, solve,
                       solve_file)
from reader_table import scip_library

ERROR = next(code for code, name in STATUS_NAMES.items() if name == "ERROR")

# The MIP roads (the gap closed), the default gap (1e-4) and the SCIP road.
ROAD_KEYS = {**ROADS, "default gap": {"linh.mip_rel_gap": "1e-4"},
             "scip": {"linh.algorithm_enable": "false", "scip.algorithm_enable": "true", "scip_limits/time": "60"}}


def road_keys(road: str) -> dict:
    keys = dict(ROAD_KEYS[road])
    if road == "scip":
        library = scip_library()
        if not library:
            pytest.skip("no SCIP 10 library: install pyscipopt==6.3.0 (scripts/setup)")
        keys["scip.lib_scip_path"] = library
    return keys


def gap_of(road: str) -> float:
    return 1e-4 if road == "default gap" else 0.0


# ---- Big integers in equality rows, in a scale.

SCALES = {"third": Fraction(1, 3), "four_thirds": Fraction(4, 3), "seven": Fraction(7)}
X_UPPER = 30
Y_UPPER = 400000000000


def scaled_equality(scale: str, seed: int) -> tuple[Model, tuple[int, int, int]]:
    """`fl(s k1) x + fl(s k2) y = fl(s K)` over x in [0, 30], y in [0, 4e11]
    (integers), with k1, k2 sharing a divisor d and K of about 3e10; odd
    seeds take K off the multiples of d. The model and (k1, k2, K)."""
    rng = random.Random(f"{scale}-{seed}")
    d = rng.choice([1, 2, 3]) if seed % 2 == 0 else rng.choice([2, 3])
    m1, m2 = rng.choice([(1, 3), (2, 3), (3, 1), (5, 2), (1, 1)])
    k1, k2 = d * m1, d * m2
    big = d * rng.randint(10**10, 2 * 10**10)
    total = big + (rng.randint(1, d - 1) if seed % 2 == 1 else d * rng.randint(0, 5))
    s = float(SCALES[scale])
    minimize = rng.random() < 0.5
    model = Model(f"scaled_{scale}_{seed}", minimize, [float(rng.randint(1, 4)), 1.0], [0.0, 0.0],
                  [float(X_UPPER), float(Y_UPPER)], [True, True])
    model.add_row([s * k1, s * k2], lower=s * total, upper=s * total)
    return model, (k1, k2, total)


def scaled_equality_answer(model: Model, row: tuple[int, int, int]) -> Fraction | None:
    """The exact optimum over the integer points of k1 x + k2 y = K (None:
    none): x takes each of its values, y the one it leaves."""
    k1, k2, total = row
    best = None
    for x in range(X_UPPER + 1):
        y = Fraction(total - k1 * x, k2)
        if y.denominator != 1 or not 0 <= y <= Y_UPPER:
            continue
        value = Fraction(model.objective[0]) * x + Fraction(model.objective[1]) * y
        if best is None or (value < best if model.minimize else value > best):
            best = value
    return best


@pytest.fixture(scope="module")
def equalities():
    sample = []
    for scale in SCALES:
        for seed in range(4):
            model, row = scaled_equality(scale, seed)
            sample.append((model, scaled_equality_answer(model, row)))
    return sample


def test_the_equalities_hold_feasible_and_infeasible_models(equalities):
    for scale in SCALES:
        kinds = {expected is None for model, expected in equalities if model.name.startswith(f"scaled_{scale}_")}
        assert kinds == {True, False}, scale


# The library holds a row to 1e-6 of its side's size: on a side of 6e9 it
# may give a point 50 off it, which the SCIP road's verdict refuses (ERROR,
# no claim). What the road claims must hold.
REFUSED_POINT = "fails the point check"


@pytest.mark.parametrize("road", list(ROAD_KEYS))
def test_every_road_answers_big_integer_equations_in_a_scale(equalities, road, tmp_path):
    keys = road_keys(road)
    wrong = []
    for model, expected in equalities:
        answer = solve(model, keys, str(tmp_path))
        if road == "scip" and answer.outcome == ERROR and any(REFUSED_POINT in line for line in answer.errors):
            continue
        fault = answer_fault(model, answer, expected, gap_of(road))
        if fault is not None:
            wrong.append(f"{model.name}: {fault}\n{lp_text(model)}")
    assert not wrong, "\n".join(wrong)


# ---- A continuous column in no row.

# (lower, upper, sign of its cost): its improving side unbounded or not.
FREE_COLUMNS = [(-math.inf, math.inf, -1), (-math.inf, math.inf, 1), (0.0, math.inf, -1), (-math.inf, 0.0, 1),
                (0.0, math.inf, 1), (-math.inf, 4.5, -1)]
COST_SIZES = [1e-9, 1e-6, 1e-3]


def with_free_column(seed: int) -> tuple[Model, Fraction | None | str]:
    """A small MIP of the differential families with its costs times 1e7
    and a continuous column in no row; its exact answer: UNBOUNDED where the
    MIP is feasible and the column's improving side has no bound, else the
    MIP's optimum (None: infeasible) plus the column's cost at its best
    bound."""
    rng = random.Random(seed)
    base = generate_mip(rng.choice(["cover_slack", "general_mixed", "cover_pack", "equality"]), seed)
    lower, upper, sign = FREE_COLUMNS[seed % len(FREE_COLUMNS)]
    cost = sign * COST_SIZES[seed % len(COST_SIZES)] * (1 if base.minimize else -1)
    model = Model(f"free_column_{seed}", base.minimize, [c * 1e7 for c in base.objective] + [cost],
                  base.lower + [lower], base.upper + [upper], base.integer + [False],
                  [row + [0.0] for row in base.rows], list(base.row_lower), list(base.row_upper))
    optimum = brute_force(Model(base.name, base.minimize, [c * 1e7 for c in base.objective], base.lower, base.upper,
                                base.integer, base.rows, base.row_lower, base.row_upper))
    if optimum.objective is None:
        return model, None
    # Minimising, the column goes down for a positive cost, up for a negative one.
    improving = lower if (cost > 0) == base.minimize else upper
    if math.isinf(improving):
        return model, "UNBOUNDED"
    return model, Fraction(optimum.objective) + Fraction(cost) * Fraction(improving)


@pytest.fixture(scope="module")
def free_columns():
    return [with_free_column(seed) for seed in range(12)]


def test_the_free_columns_hold_every_kind_of_answer(free_columns):
    kinds = {"unbounded" if expected == "UNBOUNDED" else "infeasible" if expected is None else "optimum"
             for _, expected in free_columns}
    assert kinds == {"unbounded", "infeasible", "optimum"}


@pytest.mark.parametrize("road", list(ROAD_KEYS))
def test_every_road_answers_a_column_in_no_row_by_its_cost_and_bounds(free_columns, road, tmp_path):
    keys = road_keys(road)
    wrong = []
    for model, expected in free_columns:
        answer = solve(model, keys, str(tmp_path))
        if expected == "UNBOUNDED":
            fault = None if answer.outcome == UNBOUNDED else f"outcome {answer.outcome}, the model is UNBOUNDED"
        else:
            fault = answer_fault(model, answer, expected, gap_of(road))
        if fault is not None:
            wrong.append(f"{model.name}: {fault}\n{lp_text(model)}")
    assert not wrong, "\n".join(wrong)


# ---- The case files of these faults, on every road.

CASES = [
    ("mip_gcd_inexact_scale.lp", OPTIMUM, 10000000001.0),
    ("mip_free_column_tiny_cost_unbounded.lp", UNBOUNDED, None),
    ("mip_tiny_entry_free_column.lp", OPTIMUM, -100.0),
    ("lp_tiny_entry_free_column.lp", OPTIMUM, -100.0),
    ("lp_tiny_coefficient_huge_bound_infeasible.lp", INFEASIBLE, None),
]


@pytest.mark.parametrize("road", list(ROAD_KEYS))
@pytest.mark.parametrize(("name", "outcome", "objective"), CASES, ids=[case[0] for case in CASES])
def test_the_case_files_get_their_answers_on_every_road(name, outcome, objective, road, tmp_path):
    answer = solve_file(str(case_file(name)), road_keys(road), str(tmp_path))
    assert answer.outcome == outcome, f"{answer.outcome} {answer.objective}\n{answer.errors}"
    if objective is not None:
        assert answer.objective == pytest.approx(objective, rel=1e-9)


# ---- Tiny entries: kept where their terms count, and the note names only
# the entries dropped.

DROPPED_NOTE = "dropped, which changes the model"
TINY_ENTRY_ROADS = command_roads([("linh", "default"), ("linh_reader", "own reader"), "plps",
                                  ("presolve_off", "presolve off"), ("pmip", "pmip 2")])


def tiny_entry_model(entry: str, bounds: str, integer: bool) -> str:
    kind = "General\n k\n" if integer else ""
    return (f"Minimize\n obj: - k\nSubject To\n r: k + {entry} f <= 40.5\n"
            f"Bounds\n 0 <= k <= 100\n {bounds}\n{kind}End\n")


# (entry, f's bounds, optimum, whether the note names the entry): f down to
# -6e10 lets k reach 100 wherever its bounds allow it; within [-100, 100]
# an entry of 1e-10 moves the row by 1e-8 at most (LINH's tolerance is
# 1e-7), and is dropped.
TINY_ENTRIES = [
    ("1e-09", "f free", -100.0, False),
    ("1e-09", "-inf <= f <= 0", -100.0, False),
    ("-1e-10", "f >= 0", -100.0, False),
    ("1e-11", "-inf <= f <= 0", -100.0, False),
    ("1e-09", "f >= 0", -40.5, False),
    ("1e-10", "-100 <= f <= 100", -40.5, True),
]


@pytest.mark.parametrize("road", list(TINY_ENTRY_ROADS))
@pytest.mark.parametrize("integer", [False, True], ids=["lp", "mip"])
@pytest.mark.parametrize(("entry", "bounds", "optimum", "noted"), TINY_ENTRIES,
                         ids=[f"{e}_{b.replace(' ', '')}" for e, b, _, _ in TINY_ENTRIES])
def test_a_tiny_entry_is_kept_where_its_term_counts(tmp_path, road, integer, entry, bounds, optimum, noted):
    (tmp_path / "model.lp").write_text(tiny_entry_model(entry, bounds, integer))
    result = velmar(["-lp=model.lp", "-c=(no)", *TINY_ENTRY_ROADS[road]], tmp_path)
    lines = result.stdout.splitlines()
    assert lines[0] == "outcome: OPTIMUM (30)", result.stdout + result.stderr
    expected = math.floor(-optimum) if integer else -optimum
    assert float(lines[1].split(":")[1]) == pytest.approx(-expected, rel=1e-6)
    assert (DROPPED_NOTE in result.stderr) == noted, result.stderr

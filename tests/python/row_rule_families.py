"""Models as users write them where a printed point used to break a row once
its integer columns were at their integers, their exact answers and the row
rule in exact arithmetic: what the row-rule differential test and its
benchmark share.

- disjunctive scheduling with a big M from the sum of the times to 1e9;
- a fixed column whose big term cancels the side;
- equalities over integer columns with large bounds (2 x - 2 y = 1,
  x - y = 0.5 in [1e11, 2e11]);
- integral rows with sides of 1e7-1e9.

Points are judged by the one row rule of the tests (mip_families.point_faults),
in exact arithmetic."""

from __future__ import annotations

import math
import random
from fractions import Fraction

from exact_reference import INFEASIBLE as EXACT_INFEASIBLE
from exact_reference import exact, solve_mip
from mip_families import Model


def _tenths(rng: random.Random, low: float, high: float) -> float:
    return rng.randint(round(low * 10), round(high * 10)) / 10


def disjunctive(rng: random.Random, name: str) -> Model:
    """Two or three jobs on one machine, each from its release on, in an
    order the binaries choose: s_i - s_j + M y <= M - p_i and
    s_j - s_i - M y <= -p_j; the weighted starts are minimised."""
    jobs = rng.choice([2, 3])
    times = [_tenths(rng, 1, 30) for _ in range(jobs)]
    release = [_tenths(rng, 0, 25) for _ in range(jobs)]
    pairs = [(i, j) for i in range(jobs) for j in range(i + 1, jobs)]
    big = rng.choice([round(sum(times) + max(release)) + 1, 1e6, 1e7, 3e7, 1e8, 1e9])
    n = jobs + len(pairs)
    model = Model(name, True, [_tenths(rng, 1, 10) for _ in range(jobs)] + [0.0] * len(pairs),
                  release + [0.0] * len(pairs), [math.inf] * jobs + [1.0] * len(pairs),
                  [False] * jobs + [True] * len(pairs))
    for k, (i, j) in enumerate(pairs):
        first = [0.0] * n
        first[i], first[j], first[jobs + k] = 1.0, -1.0, big
        model.add_row(first, upper=big - times[i])
        second = [0.0] * n
        second[j], second[i], second[jobs + k] = 1.0, -1.0, -big
        model.add_row(second, upper=-times[j])
    return model


def fixed_cancels(rng: random.Random, name: str) -> Model:
    """B w + x - C y <= B with w fixed at 1 (integer, by its bounds): the
    fixed term cancels the side, so x <= C y. A second continuous column
    shares the row now and then."""
    big = rng.choice([1e6, 1e7, 1e8, 1e9, 1e10])
    cap = _tenths(rng, 10, 1000)
    second = rng.random() < 0.5
    cost = [0.0, -_tenths(rng, 0.5, 3), _tenths(rng, 100, 3000)] + ([-_tenths(rng, 0.1, 2)] if second else [])
    model = Model(name, True, cost, [1.0, 0.0, 0.0] + ([0.0] if second else []),
                  [1.0, cap, 1.0] + ([cap] if second else []), [True, False, True] + ([False] if second else []))
    model.add_row([big, 1.0, -10 * big] + ([1.0] if second else []), upper=big)
    return model


def integer_equality(rng: random.Random, name: str) -> Model:
    """a x - a y = b over integer columns in [L, 2L] with L of 1e6-2e11:
    2 x - 2 y = 1 and x - y = 0.5 have no integer point, 3 x - 3 y = 6 has."""
    low = rng.choice([1e6, 1e10, 1e11])
    # Each seed its own row, so that the sample holds both kinds.
    a, b = [(2.0, 1.0), (3.0, 6.0), (1.0, 0.5), (2.0, -4.0)][int(name.rsplit("_", 1)[1]) % 4]
    model = Model(name, rng.random() < 0.5, [1.0, 1.0], [low, low], [2 * low, 2 * low], [True, True])
    model.add_row([a, -a], lower=b, upper=b)
    return model


def integral_large_sides(rng: random.Random, name: str) -> Model:
    """max c x over two integral rows with sides of 1e7-1e9, x, y free
    integers."""
    scale = rng.choice([1e7, 1e8, 1e9])
    rows = [[2.0, 3.0], [4.0, 1.0]] if rng.random() < 0.5 else [[3.0, 5.0], [7.0, 2.0]]
    model = Model(name, False, [float(rng.randint(2, 5)), float(rng.randint(1, 4))], [0.0, 0.0],
                  [math.inf, math.inf], [True, True])
    for row in rows:
        model.add_row(row, upper=float(round(scale * rng.uniform(0.4, 0.6)) + rng.randint(0, 3)))
    return model


FAMILIES = {"disjunctive": disjunctive, "fixed_cancels": fixed_cancels, "integer_equality": integer_equality,
            "integral_large_sides": integral_large_sides}
SEEDS = range(4)


def equality_answer(model: Model) -> Fraction | None:
    """The exact optimum of a x - a y = b over integers in [L, U] (None:
    infeasible): the branch and bound of the reference would list the
    ranges of 1e11 one by one."""
    a, b = exact(model.rows[0][0]), exact(model.row_lower[0])
    low, high = exact(model.lower[0]), exact(model.upper[0])
    step = b / a
    if step.denominator != 1 or abs(step) > high - low:
        return None
    # x = y + step, both within [low, high]: x + y = 2 y + step.
    y = max(low, low - step) if model.minimize else min(high, high - step)
    return 2 * y + step


def exact_answer(model: Model) -> Fraction | None:
    if model.name.startswith("integer_equality"):
        return equality_answer(model)
    answer = solve_mip(model, node_limit=5000)
    return None if answer.status == EXACT_INFEASIBLE else answer.objective


def generate(family: str, seed: int) -> Model:
    """The model of a family drawn with the seed (the same on every run)."""
    return FAMILIES[family](random.Random(f"row rule:{family}:{seed}"), f"{family}_{seed}")

"""Small LPs in the shapes whose numbers defeat absolute tolerances, for
KOVA's differential test (beside scale_families.bigm_relaxed):

- ``tiny_entries``: rows whose coefficients and sides are small integers
  times 1e-9 to 1e-5 around a drawn point (an equality at times, a side at
  times half a unit short of the point, which may leave no point), costs
  of ordinary size.
- ``cancelling_terms``: ``M a - M b + x <= s`` with M from 1e4 to 1e9 and
  a, b held equal (by bounds, by equality rows or by a row a - b = 0), or
  a hair apart, so that the row's big terms cancel and x decides; s at
  times below what x can reach (infeasible).
- ``wide_costs``: quantities with capacities as bounds or rows under a
  shared total, costs scaled by 1e-9 to 1e12; or two-sided rows of decimals
  over columns bounded below, costs of 1e11-1e12 (the shape of an LP whose
  dual simplex failed on excessive dual values).

``draw(family, seed)`` gives the model (the same on every run) and a
feasible point it was built around, or None."""

from __future__ import annotations

import math
import random

from mip_families import Model
from scale_families import scaled


def _ints(rng: random.Random, count: int, low: int, high: int) -> list[float]:
    return [float(rng.randint(low, high)) for _ in range(count)]


def tiny_entries(rng: random.Random, name: str):
    n = rng.randint(2, 4)
    upper = [float(rng.randint(2, 8)) if rng.random() < 0.8 else math.inf for _ in range(n)]
    model = Model(name, rng.random() < 0.5, [c or 1.0 for c in _ints(rng, n, -5, 5)], [0.0] * n, upper, [False] * n)
    anchor = [float(rng.randint(0, int(u) if math.isfinite(u) else 5)) for u in upper]
    feasible = True
    for _ in range(rng.randint(1, 3)):
        row = _ints(rng, n, -3, 4)
        if not any(row):
            row[0] = 1.0
        activity = sum(a * v for a, v in zip(row, anchor))
        power = rng.randint(-9, -5)
        slack = rng.choice([0.0, 0.5, 1.0, 2.0, -0.5])
        feasible = feasible and slack >= 0.0
        coefficients = [scaled(a, power) for a in row]
        kind = rng.choice(["upper", "lower", "equal"])
        if kind == "equal":
            model.add_row(coefficients, lower=scaled(activity, power), upper=scaled(activity, power))
        elif kind == "upper":
            model.add_row(coefficients, upper=scaled(activity + slack, power))
        else:
            model.add_row(coefficients, lower=scaled(activity - slack, power))
    # Unbounded columns may leave the LP unbounded: a point proves it feasible.
    return model, anchor if feasible else None


def cancelling_terms(rng: random.Random, name: str):
    # Columns: a, b, x (and at times a second x).
    big = 10.0 ** rng.randint(4, 9)
    value = rng.choice([float(rng.randint(1, 9)), round(rng.uniform(0.1, 9.9), 1)])
    apart = rng.choice([0.0, 0.0, 0.0, scaled(1, -rng.randint(3, 6))])
    second = rng.random() < 0.3
    n = 3 + second
    model = Model(name, True, [0.0] * n, [0.0] * n, [10.0, 10.0] + [1.0] * (n - 2), [False] * n)
    model.objective[2] = -1.0
    if second:
        model.objective[3] = -0.5
    hold = rng.choice(["bounds", "rows", "difference"])
    if hold == "bounds":
        model.lower[0] = model.upper[0] = value
        model.lower[1] = model.upper[1] = value - apart
    elif hold == "rows":
        model.add_row([1.0, 0.0] + [0.0] * (n - 2), lower=value, upper=value)
        model.add_row([0.0, 1.0] + [0.0] * (n - 2), lower=value - apart, upper=value - apart)
    else:
        model.add_row([1.0, -1.0] + [0.0] * (n - 2), lower=apart, upper=apart)
        model.add_row([1.0, 0.0] + [0.0] * (n - 2), lower=value)
        model.objective[0] = 1.0
    side = rng.choice([0.0, 0.0, 0.5, -0.5, 2.0])
    model.add_row([big, -big, 1.0] + [1.0] * (n - 3), upper=side)
    return model, None


def wide_costs(rng: random.Random, name: str):
    power = rng.choice([-9, -8, -7, 0, 3, 9, 10, 11, 12])
    if rng.random() < 0.3:
        return _two_sided_rows(rng, name)
    n = rng.randint(2, 5)
    model = Model(name, rng.random() < 0.5, [0.0] * n, [0.0] * n, [math.inf] * n, [False] * n)
    sign = 1.0 if model.minimize else -1.0
    capacities = []
    for j in range(n):
        capacity = round(rng.uniform(1.0, 99.0), 2) * 10.0 ** rng.randint(0, 3)
        capacity = round(capacity, 2)
        capacities.append(capacity)
        if rng.random() < 0.4:
            model.upper[j] = capacity
        else:
            model.add_row([1.0 if k == j else 0.0 for k in range(n)], upper=capacity)
        model.objective[j] = -sign * scaled(round(rng.uniform(-1.0, 9.0), 2), power)
    model.add_row([1.0] * n, upper=round(sum(capacities) * rng.uniform(0.3, 0.9), 1))
    if rng.random() < 0.4:
        members = rng.sample(range(n), rng.randint(1, n))
        demand = round(sum(capacities[j] for j in members) * rng.uniform(0.1, 0.5), 1)
        model.add_row([1.0 if j in members else 0.0 for j in range(n)], lower=demand)
    return model, None


def _two_sided_rows(rng: random.Random, name: str):
    """min c x over rows lo <= a x <= lo + w of decimals, columns bounded
    below (one at times boxed), costs of 1e11-1e12 with three digits."""
    n = rng.randint(2, 4)
    model = Model(name, True, [0.0] * n, [-10.0] * n, [math.inf] * n, [False] * n)
    model.lower[-1], model.upper[-1] = 0.0, 100.0
    anchor = [round(rng.uniform(-5.0, 40.0), 1) for _ in range(n - 1)] + [round(rng.uniform(0.0, 90.0), 1)]
    for j in range(n):
        model.objective[j] = scaled(rng.randint(-3000, 3000) or 1000, 9)
    for _ in range(rng.randint(n - 1, n + 1)):
        members = rng.sample(range(n), 2)
        row = [0.0] * n
        for j in members:
            row[j] = round(rng.uniform(-6.0, 6.0), 2) or 1.0
        activity = sum(a * v for a, v in zip(row, anchor))
        low = round(activity - rng.uniform(0.0, 20.0), 2)
        model.add_row(row, lower=low, upper=round(low + rng.uniform(5.0, 40.0), 2))
    return model, None


FAMILIES = {"tiny_entries": tiny_entries, "cancelling_terms": cancelling_terms, "wide_costs": wide_costs}


def draw(family: str, seed: int):
    """The model of a family drawn with the seed and the feasible point it
    was built around (None when the family gives none)."""
    return FAMILIES[family](random.Random(f"{family}:{seed}"), f"{family}_{seed}")

"""Small random MIPs in the shapes of the MIPLIB models a branch and cut
gets wrong most easily, and their optimum by listing every point.

Four families, each a function of a seeded ``random.Random``:

- ``cover_slack``: binary columns in covering rows that a continuous slack
  column (coefficient 1 in every row, the objective's main term) closes, a
  cardinality row over the binaries, and a tiny objective term per binary;
  or, drawn as the other half of the family, knapsack rows whose capacity a
  binary big-M column raises at a price, with a continuous overflow column.
- ``general_mixed``: general integer columns with negative and positive
  bounds in rows of mixed signs (less, greater, equal), at times with a
  continuous column.
- ``cover_pack``: binary columns in set packing and set covering rows with
  a knapsack or cardinality side row.
- ``equality``: binary and small general integer columns in equality rows
  (mostly through a drawn point, at times one off it) beside inequality
  rows, at times with a continuous column in an equality row.
- ``fractional``: data as users write it from measurements: 2-7 columns and
  1-5 rows, integer columns with fractional bounds (0.3 <= x <= 7.9), at
  times none of their values within them, negative, one-sided and free
  integer columns that only rows bound, coefficients and sides with one or
  two decimals, equality and ranged rows, maximisation, at times a
  continuous column.

A model has at most one continuous column, with finite bounds: for each
point of the integer columns, the rows bound the continuous column to an
interval and its best value is an end of it, so ``brute_force`` is exact,
with no LP of its own. An integer column without a finite bound is listed
over the range the rows leave it (``listing_box``). In the first four
families every coefficient is an integer (the objective's tiny terms are
multiples of 1/64); in ``fractional`` they have one decimal and the sides
two, which keeps every row's activity at an integer point well away from its
sides or on them, never within the solver's tolerance of them; the listing's
sums are exact or off by round-off only."""

from __future__ import annotations

import math
import random
import sys
from dataclasses import dataclass, field
from fractions import Fraction

import numpy as np

# A row or a bound holds within this much in the listing and the point check.
ROW_TOLERANCE = 1e-9
# About the most integer points a model of a family has (without extra
# columns), so that listing them stays quick.
MAX_POINTS = 1 << 14


@dataclass
class Model:
    """A MIP: min (or max) c x over lower <= x <= upper, row_lower <= A x <=
    row_upper (an infinite side is open), integer[j] for an integer column."""

    name: str
    minimize: bool
    objective: list[float]
    lower: list[float]
    upper: list[float]
    integer: list[bool]
    rows: list[list[float]] = field(default_factory=list)
    row_lower: list[float] = field(default_factory=list)
    row_upper: list[float] = field(default_factory=list)

    @property
    def num_col(self) -> int:
        return len(self.objective)

    def add_row(self, coefficients, lower=-math.inf, upper=math.inf):
        self.rows.append([float(a) for a in coefficients])
        self.row_lower.append(float(lower))
        self.row_upper.append(float(upper))

    def without_row(self, i: int) -> "Model":
        """The model with row i dropped."""
        keep = [k for k in range(len(self.rows)) if k != i]
        return Model(self.name, self.minimize, list(self.objective), list(self.lower), list(self.upper),
                     list(self.integer), [list(self.rows[k]) for k in keep], [self.row_lower[k] for k in keep],
                     [self.row_upper[k] for k in keep])

    def with_column_fixed(self, j: int, value: float) -> "Model":
        """The model with column j fixed at `value` (its bounds both set)."""
        lower, upper = list(self.lower), list(self.upper)
        lower[j] = upper[j] = float(value)
        return Model(self.name, self.minimize, list(self.objective), lower, upper, list(self.integer),
                     [list(r) for r in self.rows], list(self.row_lower), list(self.row_upper))


def _number(value: float) -> str:
    return repr(int(value)) if float(value).is_integer() else repr(float(value))


def _expression(coefficients, every_column: bool = False) -> str:
    terms = [f"{'-' if a < 0 else '+'} {_number(abs(a))} x{j}" for j, a in enumerate(coefficients)
             if every_column or a != 0.0]
    if not terms:
        return "0 x0"
    text = " ".join(terms)
    return text[2:] if text.startswith("+ ") else text


def _bound_line(j: int, lower: float, upper: float) -> str:
    if math.isinf(lower) and math.isinf(upper):
        return f" x{j} free"
    if math.isinf(upper):
        return f" x{j} >= {_number(lower)}"
    return f" {'-inf' if math.isinf(lower) else _number(lower)} <= x{j} <= {_number(upper)}"


def lp_text(model: Model) -> str:
    """The model in LP file format; columns x0, x1, ..., rows r0, r1, ...;
    a row with both sides finite and apart is written as two rows. The
    objective names every column, a zero coefficient too, so that a reader
    numbers the columns in this order."""
    lines = ["Minimize" if model.minimize else "Maximize", f" obj: {_expression(model.objective, True)}", "Subject To"]
    for i, row in enumerate(model.rows):
        lo, up, expression = model.row_lower[i], model.row_upper[i], _expression(row)
        if lo == up:
            lines.append(f" r{i}: {expression} = {_number(lo)}")
            continue
        if math.isfinite(lo):
            lines.append(f" r{i}{'l' if math.isfinite(up) else ''}: {expression} >= {_number(lo)}")
        if math.isfinite(up):
            lines.append(f" r{i}{'u' if math.isfinite(lo) else ''}: {expression} <= {_number(up)}")
    lines.append("Bounds")
    for j in range(model.num_col):
        lines.append(_bound_line(j, model.lower[j], model.upper[j]))
    general = [f"x{j}" for j in range(model.num_col) if model.integer[j]]
    if general:
        lines += ["General", " " + " ".join(general)]
    lines.append("End")
    return "\n".join(lines) + "\n"


def solution_text(model: Model, point) -> str:
    """A point as `column value` lines, one per nonzero column."""
    return "".join(f"x{j} {_number(v)}\n" for j, v in enumerate(point) if v != 0.0)


@dataclass
class Optimum:
    """What listing the points found: the number of feasible integer points,
    the optimal objective, one optimal point (None when infeasible) and the
    number of points of the integer columns at the optimal objective."""

    feasible_points: int
    objective: float | None
    point: list[float] | None
    optimal_points: int = 0


def brute_force(model: Model, max_points: int = 4 * MAX_POINTS) -> Optimum:
    """The optimum of the model by listing every point of its integer
    columns (at most `max_points`, in blocks); the one continuous column, if
    any, takes the best end of the interval the rows leave it."""
    integer = [j for j in range(model.num_col) if model.integer[j]]
    continuous = [j for j in range(model.num_col) if not model.integer[j]]
    if len(continuous) > 1:
        raise ValueError("brute_force takes at most one continuous column")
    box_lower, box_upper = listing_box(model)
    ranges = [np.arange(math.ceil(box_lower[j] - ROW_TOLERANCE), math.floor(box_upper[j] + ROW_TOLERANCE) + 1,
                        dtype=float) for j in integer]
    count = math.prod(len(r) for r in ranges)
    if count > max_points:
        raise ValueError(f"the model has {count} integer points, too many to list")
    a = np.array(model.rows, dtype=float).reshape(len(model.rows), model.num_col)
    sign = 1.0 if model.minimize else -1.0
    found, best_value, best_point, ties = 0, math.inf, None, 0
    for first in range(0, count, BLOCK):
        points = _block(ranges, first, min(count, first + BLOCK))
        feasible, value, y = _evaluate(model, a, sign, integer, continuous, points)
        found += int(feasible.sum())
        if feasible.any():
            at = int(np.argmin(np.where(feasible, value, np.inf)))
            near = OBJECTIVE_TIE * max(1.0, abs(float(value[at])))
            if value[at] < best_value - near:
                ties = 0
            if value[at] <= best_value + near:
                ties += int(np.sum(feasible & (value <= value[at] + near)))
            if value[at] < best_value:
                best_value = float(value[at])
                best_point = [0.0] * model.num_col
                for position, j in enumerate(integer):
                    best_point[j] = float(points[at, position])
                if continuous:
                    best_point[continuous[0]] = float(y[at])
    if best_point is None:
        return Optimum(0, None, None)
    return Optimum(found, sign * best_value, best_point, ties)


def listing_box(model: Model) -> tuple[list[float], list[float]]:
    """Finite bounds that every feasible point of the model keeps: the
    column's own, and for an infinite one what the rows imply from the other
    columns' (repeated while a side gets finite or tighter). Raises
    ValueError when an integer column keeps an infinite side."""
    lower, upper = list(model.lower), list(model.upper)
    for _ in range(2 * model.num_col + 1):
        changed = False
        for row, lo, up in zip(model.rows, model.row_lower, model.row_upper):
            for j, a in enumerate(row):
                if a == 0.0 or (math.isfinite(model.lower[j]) and math.isfinite(model.upper[j])):
                    continue
                # The least and most the other terms of the row add.
                rest_min = sum(min(b * lower[k], b * upper[k]) if b != 0.0 else 0.0
                               for k, b in enumerate(row) if k != j)
                rest_max = sum(max(b * lower[k], b * upper[k]) if b != 0.0 else 0.0
                               for k, b in enumerate(row) if k != j)
                limits = []
                if math.isfinite(up) and math.isfinite(rest_min):
                    limits.append(((up - rest_min) / a, a > 0))
                if math.isfinite(lo) and math.isfinite(rest_max):
                    limits.append(((lo - rest_max) / a, a < 0))
                for value, is_upper in limits:
                    # Widened a little: the box must hold every point the
                    # listing's tolerance lets through.
                    if is_upper and value + 1e-6 < upper[j]:
                        upper[j], changed = value + 1e-6, True
                    elif not is_upper and value - 1e-6 > lower[j]:
                        lower[j], changed = value - 1e-6, True
        if not changed:
            break
    for j in range(model.num_col):
        if model.integer[j] and not (math.isfinite(lower[j]) and math.isfinite(upper[j])):
            raise ValueError(f"no finite range to list for x{j}")
    return lower, upper


# Points listed at once.
BLOCK = 1 << 16
# Objective values this close (relative) are the same optimum.
OBJECTIVE_TIE = 1e-9


def _block(ranges, first: int, last: int):
    """Points first..last-1 of the listing, first column slowest."""
    index = np.arange(first, last)
    points = np.empty((last - first, len(ranges)))
    for position in reversed(range(len(ranges))):
        index, digit = np.divmod(index, len(ranges[position]))
        points[:, position] = ranges[position][digit]
    return points


def _evaluate(model: Model, a, sign: float, integer, continuous, points):
    """Which points are feasible, their objective (times `sign`) and the
    continuous column's value at each."""
    lo, up = np.array(model.row_lower, dtype=float), np.array(model.row_upper, dtype=float)
    count = len(points)
    activity = points @ a[:, integer].T
    value = points @ (sign * np.array(model.objective)[integer])
    feasible = np.ones(count, dtype=bool)
    y = np.zeros(count)
    if continuous:
        k = continuous[0]
        column = a[:, k]
        y_lo = np.full(count, model.lower[k])
        y_up = np.full(count, model.upper[k])
        for i, coefficient in enumerate(column):
            if coefficient == 0.0:
                continue
            first, second = (lo[i] - activity[:, i]) / coefficient, (up[i] - activity[:, i]) / coefficient
            if coefficient < 0.0:
                first, second = second, first
            y_lo = np.maximum(y_lo, first)
            y_up = np.minimum(y_up, second)
        feasible &= y_lo <= y_up + ROW_TOLERANCE
        cost = sign * model.objective[k]
        y = np.clip(np.where(cost >= 0.0, y_lo, y_up), model.lower[k], model.upper[k])
        value = value + cost * y
        activity = activity + np.outer(y, column)
    feasible &= np.all(activity >= lo - ROW_TOLERANCE, axis=1) & np.all(activity <= up + ROW_TOLERANCE, axis=1)
    return feasible, value, y


# The row rule's relative tolerance, the integrality a printed integer
# column may be off by, and the round-off allowed: four units in the last
# place of the sum of every |a_ij x_j|.
ROW_RULE_TOLERANCE = 1e-6
INTEGRALITY = 1e-6
ROUND_OFF = 4 * sys.float_info.epsilon


@dataclass
class PointReach:
    """How far a printed point may reach past the model and still hold, by
    the row rule: each column's bounds and each row's sides moved out by
    what the rule allows at this point (None for an infinite one), the
    integer columns at their printed integers (`values`, exact)."""

    values: list[Fraction]
    lower: list[Fraction | None]
    upper: list[Fraction | None]
    row_lower: list[Fraction | None]
    row_upper: list[Fraction | None]


def point_reach(model: Model, point, tolerance: float = ROW_RULE_TOLERANCE, floor: bool = True) -> PointReach:
    """The bounds and sides the row rule moves out for the printed point (of
    finite values, one per column): a bound by `tolerance` of its size; in
    each row the integer and fixed columns move their terms to the side, and
    the rest may miss the remaining side by `tolerance` of the largest of 1,
    that side and its terms, plus the round-off of the row's sum. Without
    the `floor` of 1, each moves by its own data's scale alone (a row of
    1e-7 coefficients by 1e-6 of its own size, not of 1)."""
    values = [Fraction(float(round(v)) if model.integer[j] else v) for j, v in enumerate(point)]
    least = Fraction(1) if floor else Fraction(0)

    def moved(bound: float, sign: int) -> Fraction | None:
        if not math.isfinite(bound):
            return None
        return Fraction(bound) + sign * Fraction(tolerance) * max(least, abs(Fraction(bound)))

    reach = PointReach(values, [moved(b, -1) for b in model.lower], [moved(b, 1) for b in model.upper], [], [])
    settled = [model.integer[j] or model.lower[j] == model.upper[j] for j in range(model.num_col)]
    for i, row in enumerate(model.rows):
        terms = [(Fraction(a) * values[j], settled[j]) for j, a in enumerate(row) if a != 0.0]
        fixed = sum((t for t, s in terms if s), Fraction(0))
        largest = max((abs(t) for t, s in terms if not s), default=Fraction(0))
        magnitude = sum((abs(t) for t, _ in terms), Fraction(0))
        for side, sides, sign in ((model.row_lower[i], reach.row_lower, -1), (model.row_upper[i], reach.row_upper, 1)):
            if not math.isfinite(side):
                sides.append(None)
                continue
            allowed = Fraction(tolerance) * max(least, abs(Fraction(side) - fixed), largest) + \
                Fraction(ROUND_OFF) * max(magnitude, abs(Fraction(side)))
            sides.append(Fraction(side) + sign * allowed)
    return reach


def point_faults(model: Model, point, tolerance: float = ROW_RULE_TOLERANCE) -> list[str]:
    """What is wrong with a printed point, in exact arithmetic (the rule the
    solvers' answers are judged by); empty when it holds. An integer column
    must be within 1e-6 of an integer and counts at that integer; a bound
    and a row's sides hold within what point_reach allows."""
    if len(point) != model.num_col:
        return [f"the point has {len(point)} values for {model.num_col} columns"]
    for j, v in enumerate(point):
        if not math.isfinite(v):
            return [f"x{j} = {v!r}"]
    faults = [f"x{j} = {v!r} is not integer" for j, v in enumerate(point)
              if model.integer[j] and abs(v - round(v)) > INTEGRALITY]
    reach = point_reach(model, point, tolerance)
    for j, v in enumerate(reach.values):
        low, up = reach.lower[j], reach.upper[j]
        if (low is not None and v < low) or (up is not None and v > up):
            faults.append(f"x{j} = {float(v)!r} is outside [{model.lower[j]}, {model.upper[j]}]")
    for i, row in enumerate(model.rows):
        total = sum((Fraction(a) * reach.values[j] for j, a in enumerate(row) if a != 0.0), Fraction(0))
        for side, reached, sign in ((model.row_upper[i], reach.row_upper[i], 1),
                                    (model.row_lower[i], reach.row_lower[i], -1)):
            if reached is not None and sign * (total - reached) > 0:
                excess = sign * (total - Fraction(side))
                faults.append(f"row r{i} misses its side {side} by {float(excess)!r} at the printed integers")
    return faults


def objective_value(model: Model, point) -> float:
    return float(sum(c * v for c, v in zip(model.objective, point)))


def cover_slack(rng: random.Random, name: str, extra: int) -> Model:
    if rng.random() < 0.5:
        return _covering_with_slack(rng, name, extra)
    return _knapsack_with_big_m(rng, name, extra)


def _covering_with_slack(rng: random.Random, name: str, extra: int) -> Model:
    n, m = rng.randint(9, 13) + extra, rng.randint(3, 6)
    # Weights in the thousands, as in the models this family copies, or small.
    scale = rng.choice([1, 1, 50])
    weight = [scale * rng.randint(20, 120) for _ in range(n)]
    tiny = [rng.randint(0, 3) / 64.0 for _ in range(n)]
    # The slack's bound: loose, or as good as none (1e12, as in those models).
    big = rng.choice([10 * sum(weight), 10**12])
    model = Model(name, True, tiny + [1.0], [0.0] * (n + 1), [1.0] * n + [float(big)], [True] * n + [False])
    cardinality = rng.randint(2, max(2, n // 2))
    model.add_row([1.0] * n + [0.0], upper=cardinality)
    for _ in range(m):
        # Most rows share the column weights; a few entries differ, or miss.
        row = [w if rng.random() < 0.7 else rng.choice([0, scale * rng.randint(5, 130)]) for w in weight]
        target = int(sum(sorted(row, reverse=True)[:cardinality]) * rng.uniform(0.6, 1.05))
        model.add_row(row + [1.0], lower=target)
    return model


def _knapsack_with_big_m(rng: random.Random, name: str, extra: int) -> Model:
    n, m = rng.randint(8, 12) + extra, rng.randint(2, 4)
    value = [rng.randint(5, 40) for _ in range(n)]
    big_m = rng.randint(10, 60)
    overflow_cap = rng.randint(0, 15)
    # Columns: the items, the big-M column z, the continuous overflow y.
    model = Model(name, False, value + [-float(rng.randint(5, 80)), -float(rng.randint(1, 6))], [0.0] * (n + 2),
                  [1.0] * (n + 1) + [float(overflow_cap)], [True] * (n + 1) + [False])
    for _ in range(m):
        weights = [rng.randint(0, 30) for _ in range(n)]
        capacity = int(sum(weights) * rng.uniform(0.25, 0.6))
        model.add_row(weights + [-float(big_m), -1.0], upper=capacity)
    if rng.random() < 0.5:
        # Big-M capacity only for items in a drawn group: z allows them.
        group = [1.0 if rng.random() < 0.4 else 0.0 for _ in range(n)]
        model.add_row(group + [-float(n), 0.0], upper=0.0)
    return model


def general_mixed(rng: random.Random, name: str, extra: int) -> Model:
    n = rng.randint(4, 7) + extra
    lower, upper = [], []
    for _ in range(n):
        lo = rng.randint(-3, 1)
        lower.append(float(lo))
        upper.append(float(lo + rng.randint(1, 5)))
    while math.prod(int(u - lo) + 1 for lo, u in zip(lower, upper)) > MAX_POINTS << extra:
        upper[rng.randrange(n)] -= 1.0
        upper = [max(u, lo) for lo, u in zip(lower, upper)]
    integer = [True] * n
    objective = [float(rng.randint(-9, 9)) for _ in range(n)]
    if rng.random() < 0.5:
        lower.append(float(rng.randint(-5, 0)))
        upper.append(lower[-1] + float(rng.randint(2, 12)))
        integer.append(False)
        objective.append(float(rng.randint(-4, 4)))
    model = Model(name, rng.random() < 0.5, objective, lower, upper, integer)
    anchor = [rng.uniform(lo, up) for lo, up in zip(lower, upper)]
    anchor = [round(v) if integer[j] else v for j, v in enumerate(anchor)]
    for _ in range(rng.randint(3, 6)):
        row = [float(rng.randint(-5, 5)) if rng.random() < 0.7 else 0.0 for _ in range(model.num_col)]
        activity = sum(a * v for a, v in zip(row, anchor))
        kind = rng.random()
        if kind < 0.15 and all(integer):
            model.add_row(row, lower=activity, upper=activity)
        elif kind < 0.55:
            model.add_row(row, upper=math.floor(activity) + rng.randint(0, 3))
        elif kind < 0.9:
            model.add_row(row, lower=math.ceil(activity) - rng.randint(0, 3))
        else:
            model.add_row(row, lower=math.ceil(activity) - rng.randint(0, 2),
                          upper=math.floor(activity) + rng.randint(0, 2))
    return model


def cover_pack(rng: random.Random, name: str, extra: int) -> Model:
    n = rng.randint(9, 14) + extra
    minimize = rng.random() < 0.5
    objective = [float(rng.randint(-10, 10)) for _ in range(n)]
    model = Model(name, minimize, objective, [0.0] * n, [1.0] * n, [True] * n)
    for _ in range(rng.randint(3, 8)):
        members = rng.sample(range(n), rng.randint(2, 4))
        row = [1.0 if j in members else 0.0 for j in range(n)]
        if rng.random() < 0.5:
            model.add_row(row, upper=1.0)
        else:
            model.add_row(row, lower=1.0)
    if rng.random() < 0.5:
        weights = [float(rng.randint(1, 20)) for _ in range(n)]
        model.add_row(weights, upper=int(sum(weights) * rng.uniform(0.2, 0.5)))
    else:
        model.add_row([1.0] * n, lower=rng.randint(1, 3), upper=rng.randint(3, n // 2 + 1))
    return model


def equality(rng: random.Random, name: str, extra: int) -> Model:
    n = rng.randint(6, 10) + extra
    upper = [1.0 if rng.random() < 0.6 else float(rng.randint(2, 3)) for _ in range(n)]
    while math.prod(int(u) + 1 for u in upper) > MAX_POINTS << extra:
        upper[upper.index(max(upper))] -= 1.0
    lower, integer = [0.0] * n, [True] * n
    objective = [float(rng.randint(-8, 8)) for _ in range(n)]
    with_continuous = rng.random() < 0.4
    if with_continuous:
        lower.append(0.0)
        upper.append(float(rng.randint(3, 10)))
        integer.append(False)
        objective.append(float(rng.randint(-3, 3)))
    model = Model(name, rng.random() < 0.5, objective, lower, upper, integer)
    anchor = [float(rng.randint(0, int(u))) for u in upper[:n]] + ([rng.randint(0, int(upper[-1]))]
                                                                    if with_continuous else [])
    for i in range(rng.randint(1, 3)):
        row = [float(rng.randint(1, 9)) if rng.random() < 0.6 else 0.0 for _ in range(n)]
        if with_continuous:
            row.append(float(rng.choice([-1, 1, 2])) if i == 0 else 0.0)
        # Now and then a right-hand side off the drawn point, which may leave
        # no integer point at all.
        rhs = sum(a * v for a, v in zip(row, anchor)) + (rng.choice([-1, 1]) if rng.random() < 0.15 else 0)
        model.add_row(row, lower=rhs, upper=rhs)
    for _ in range(rng.randint(1, 3)):
        row = [float(rng.randint(-6, 6)) for _ in range(model.num_col)]
        activity = sum(a * v for a, v in zip(row, anchor))
        model.add_row(row, upper=activity + rng.randint(0, 4))
    return model


def _tenths(rng: random.Random, low: float, high: float) -> float:
    return round(rng.uniform(low, high), 1)


def _nonzero_tenths(rng: random.Random, low: float, high: float) -> float:
    while True:
        value = _tenths(rng, low, high)
        if value != 0.0:
            return value


def _fractional_column(rng: random.Random, width: float) -> tuple[float, float]:
    """The bounds of an integer column of the ``fractional`` family: mostly
    fractional ones holding an integer, else negative, one-sided, free, or
    (now and then) without an integer value between them."""
    kind = rng.choices(["fractional", "negative", "integral", "lower only", "upper only", "free", "no integer"],
                       weights=[8, 3, 1, 1.5, 1.5, 1.5, 0.4])[0]
    if kind == "no integer":
        whole = rng.randint(-3, 3)
        first = rng.choice([0.1, 0.2, 0.3, 0.4])
        return whole + first, whole + first + rng.choice([0.1, 0.3, 0.5])
    if kind == "free":
        return -math.inf, math.inf
    lower = _tenths(rng, -3.0, 3.0) if kind != "negative" else -_tenths(rng, 1.0, 4.0)
    if kind == "integral":
        lower = float(round(lower))
    upper = round(lower + rng.uniform(0.3, width), 1)
    if kind == "negative":
        upper = min(upper, -0.1)
    if math.ceil(lower) > math.floor(upper):
        upper = round(upper + 1.0, 1)
    if kind == "lower only":
        return lower, math.inf
    if kind == "upper only":
        return -math.inf, upper
    return lower, upper


def _anchor_value(rng: random.Random, lower: float, upper: float, integer: bool) -> float:
    """A value within the bounds (within 3 of a finite one when the other is
    infinite), integral for an integer column that has one."""
    low = lower if math.isfinite(lower) else (upper - 3.0 if math.isfinite(upper) else -2.0)
    high = upper if math.isfinite(upper) else low + 3.0
    if not integer:
        return round(rng.uniform(low, high), 2)
    if math.ceil(low) > math.floor(high):
        return low
    return float(rng.randint(math.ceil(low), math.floor(high)))


def _fractional_side(rng: random.Random, activity: float, below: bool) -> float:
    """A side at or beyond the anchor's activity with two decimals: the
    anchor keeps the row, and at times (one in twelve) loses it."""
    slack = round(rng.uniform(0.0, 1.5), 2) if rng.random() < 0.75 else 0.0
    if rng.random() < 0.08:
        slack = -round(rng.uniform(0.05, 1.0), 2)
    return round(activity - slack if below else activity + slack, 2)


def _fractional_draw(rng: random.Random, name: str, extra: int) -> Model:
    n = rng.randint(2, 7) + extra
    # The widest range of a bounded column, so that listing stays quick.
    width = max(1.0, min(5.0, MAX_POINTS ** (1.0 / n) - 1.0))
    continuous = rng.randrange(n) if rng.random() < 0.4 else None
    lower, upper, integer = [], [], []
    for j in range(n):
        if j == continuous:
            lo = _tenths(rng, -4.0, 2.0)
            lower.append(lo)
            upper.append(round(lo + rng.uniform(0.5, 8.0), 1))
            integer.append(False)
        else:
            lo, up = _fractional_column(rng, width)
            lower.append(lo)
            upper.append(up)
            integer.append(True)
    objective = [_tenths(rng, -6.0, 6.0) for _ in range(n)]
    model = Model(name, rng.random() < 0.5, objective, lower, upper, integer)
    anchor = [_anchor_value(rng, lo, up, integer[j]) for j, (lo, up) in enumerate(zip(lower, upper))]
    bounded = [k for k in range(n) if math.isfinite(lower[k]) and math.isfinite(upper[k])]

    def activity(row):
        return sum(a * v for a, v in zip(row, anchor))

    # A row for each column with an infinite bound: it bounds the column on
    # that side through one bounded column (or alone).
    for j in range(n):
        open_below, open_above = math.isinf(lower[j]), math.isinf(upper[j])
        if not (open_below or open_above):
            continue
        row = [0.0] * n
        row[j] = _nonzero_tenths(rng, -3.0, 3.0)
        if abs(row[j]) < 1.0:
            row[j] = math.copysign(1.0, row[j])
        others = [k for k in bounded if k != j]
        if others and rng.random() < 0.7:
            row[rng.choice(others)] = _nonzero_tenths(rng, -1.0, 1.0)
        value = activity(row)
        if open_below and open_above:
            model.add_row(row, round(value - rng.uniform(0.0, 2.0), 2), round(value + rng.uniform(0.0, 2.0), 2))
        elif (row[j] > 0) == open_below:
            model.add_row(row, lower=round(value - rng.uniform(0.0, 1.5), 2))
        else:
            model.add_row(row, upper=round(value + rng.uniform(0.0, 1.5), 2))
    for _ in range(max(0, rng.randint(1, 5) - len(model.rows))):
        row = [_nonzero_tenths(rng, -5.0, 5.0) if rng.random() < 0.7 else 0.0 for _ in range(n)]
        if not any(row):
            row[rng.randrange(n)] = _nonzero_tenths(rng, -5.0, 5.0)
        value = activity(row)
        kind = rng.random()
        if kind < 0.15:
            model.add_row(row, lower=round(value, 2), upper=round(value, 2))
        elif kind < 0.5:
            model.add_row(row, upper=_fractional_side(rng, value, False))
        elif kind < 0.85:
            model.add_row(row, lower=_fractional_side(rng, value, True))
        else:
            model.add_row(row, _fractional_side(rng, value, True), _fractional_side(rng, value, False))
    return model


def fractional(rng: random.Random, name: str, extra: int) -> Model:
    # Drawn again (from the same stream) until its points are few enough to
    # list: rows may leave a one-sided or free column a wide range.
    while True:
        model = _fractional_draw(rng, name, extra)
        lower, upper = listing_box(model)
        count = math.prod(max(0, math.floor(upper[j] + ROW_TOLERANCE) - math.ceil(lower[j] - ROW_TOLERANCE) + 1)
                          for j in range(model.num_col) if model.integer[j])
        if count <= MAX_POINTS << extra:
            return model


FAMILIES = {"cover_slack": cover_slack, "general_mixed": general_mixed, "cover_pack": cover_pack,
            "equality": equality, "fractional": fractional}


def generate(family: str, seed: int, extra: int = 0) -> Model:
    """The model of a family drawn with the seed (the same on every run);
    `extra` more columns make it up to 2**extra times as many points to list
    (brute_force takes them with max_points = 4 * MAX_POINTS << extra)."""
    name = f"{family}_{seed}" + (f"_{extra}" if extra else "")
    return FAMILIES[family](random.Random(f"{family}:{seed}:{extra}" if extra else f"{family}:{seed}"), name, extra)

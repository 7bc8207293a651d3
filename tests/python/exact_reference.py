"""The exact optimum of a small LP or MIP (a mip_families.Model), in rational
arithmetic: what the differential tests of models with big-M rows, tiny and
huge coefficients and free columns judge the roads' answers against.

Every number of the model is taken as the decimal it is written as in the
LP file (``repr`` of the float: 1e-07 is 1/10**7, 80658.1099 is
806581099/10**4), so the answer is that of the model the user wrote, not of
its nearest doubles.

- ``solve_lp``: a two-phase simplex over ``fractions.Fraction`` with Bland's
  rule (so it ends), on any bounds (free and one-sided columns too): optimal
  (objective and a vertex), infeasible or unbounded.
- ``solve_mip``: depth-first branch and bound over ``solve_lp`` on the
  integer columns, exact at every step (a node is cut off only when its
  relaxation is no better than the incumbent, compared exactly). An
  unbounded relaxation makes the MIP unbounded once one integer point is
  feasible (with rational data the integer hull, when not empty, has the
  relaxation's recession cone); the point comes from a branch and bound of
  the feasibility problem, or is the caller's known point, checked exactly.
  A model whose search needs more than ``node_limit`` nodes raises
  ``Undecided``, as does an unbounded relaxation without a feasible point
  found.

Models of 1-8 columns and a dozen rows take milliseconds to a second.
"""

from __future__ import annotations

import math
from dataclasses import dataclass
from fractions import Fraction

from mip_families import Model

OPTIMAL = "optimal"
INFEASIBLE = "infeasible"
UNBOUNDED = "unbounded"


class Undecided(Exception):
    """The reference could not decide the model within its limits."""


def exact(value: float) -> Fraction:
    """The decimal the float is written as (its shortest repr)."""
    return Fraction(repr(float(value)))


@dataclass
class Exact:
    """An exact answer: the status, and for an optimum its objective and one
    optimal point (in the model's own sense, min or max)."""

    status: str
    objective: Fraction | None = None
    point: list[Fraction] | None = None

    @property
    def value(self) -> float | None:
        return None if self.objective is None else float(self.objective)


@dataclass
class _Data:
    """A model in exact numbers: min c x (c negated for a maximisation)."""

    sign: int
    cost: list[Fraction]
    lower: list[Fraction | None]
    upper: list[Fraction | None]
    integer: list[bool]
    rows: list[list[Fraction]]
    row_lower: list[Fraction | None]
    row_upper: list[Fraction | None]


def _side(value: float) -> Fraction | None:
    return exact(value) if math.isfinite(value) else None


def _data(model: Model) -> _Data:
    sign = 1 if model.minimize else -1
    return _Data(sign, [sign * exact(c) for c in model.objective], [_side(v) for v in model.lower],
                 [_side(v) for v in model.upper], list(model.integer), [[exact(a) for a in row] for row in model.rows],
                 [_side(v) for v in model.row_lower], [_side(v) for v in model.row_upper])


def _simplex(tableau, basis, cost_row, allowed) -> bool:
    """Pivots the tableau (rows [coefficients..., rhs], basis[i] the column
    basic in row i) to the least of `cost_row` (reduced costs, its last
    entry minus the objective) over the columns in `allowed`, by Bland's
    rule. False when a column of negative reduced cost has no positive
    entry: the objective is unbounded below."""
    while True:
        entering = next((j for j in allowed if cost_row[j] < 0), None)
        if entering is None:
            return True
        leaving, best = None, None
        for i, row in enumerate(tableau):
            if row[entering] > 0:
                ratio = row[-1] / row[entering]
                if best is None or ratio < best or (ratio == best and basis[i] < basis[leaving]):
                    leaving, best = i, ratio
        if leaving is None:
            return False
        _pivot(tableau, basis, cost_row, leaving, entering)


def _pivot(tableau, basis, cost_row, i: int, j: int) -> None:
    """Makes column j basic in row i (the other rows and the cost row
    changed in place)."""
    row = tableau[i]
    factor = row[j]
    tableau[i] = row = [v / factor for v in row]
    for other in (*tableau[:i], *tableau[i + 1:], cost_row):
        if other[j] != 0:
            multiple = other[j]
            for k, v in enumerate(row):
                if v != 0:
                    other[k] -= multiple * v
    basis[i] = j


def _standard_form(data: _Data):
    """The LP as min g y + offset over G y (<=, >=, =) b, y >= 0, and the map
    back: x_j = shift[j] + sum_k part[j][k] y_k. None when a column's bounds
    cross."""
    n = len(data.cost)
    shift, parts, constraints = [], [], []
    count = 0
    for j in range(n):
        lo, up = data.lower[j], data.upper[j]
        if lo is not None and up is not None and lo > up:
            return None
        if lo is not None:
            shift.append(lo)
            parts.append([(count, Fraction(1))])
            if up is not None:
                constraints.append(({count: Fraction(1)}, "<=", up - lo))
            count += 1
        elif up is not None:
            shift.append(up)
            parts.append([(count, Fraction(-1))])
            count += 1
        else:
            shift.append(Fraction(0))
            parts.append([(count, Fraction(1)), (count + 1, Fraction(-1))])
            count += 2

    def substituted(coefficients):
        terms, constant = {}, Fraction(0)
        for j, a in enumerate(coefficients):
            if a == 0:
                continue
            constant += a * shift[j]
            for k, p in parts[j]:
                terms[k] = terms.get(k, Fraction(0)) + a * p
        return terms, constant

    for row, lo, up in zip(data.rows, data.row_lower, data.row_upper):
        terms, constant = substituted(row)
        if lo is not None and up is not None and lo == up:
            constraints.append((terms, "=", lo - constant))
            continue
        if lo is not None:
            constraints.append((terms, ">=", lo - constant))
        if up is not None:
            constraints.append((terms, "<=", up - constant))
    cost, offset = substituted(data.cost)
    return count, constraints, cost, offset, shift, parts


def solve_lp(data: _Data) -> Exact:
    """The exact optimum of the LP relaxation of `data` (min form)."""
    form = _standard_form(data)
    if form is None:
        return Exact(INFEASIBLE)
    count, constraints, cost, offset, shift, parts = form
    # Columns: the y's, then a slack or surplus per inequality, then an
    # artificial per row that has no slack to start its basis with.
    slacks = sum(1 for _, sense, _ in constraints if sense != "=")
    width = count + slacks
    tableau: list[list[Fraction]] = []
    basis: list[int] = []
    artificial_rows: list[int] = []
    slack = count
    for terms, sense, rhs in constraints:
        row = [Fraction(0)] * width
        for k, a in terms.items():
            row[k] = a
        if sense != "=":
            row[slack] = Fraction(1 if sense == "<=" else -1)
            slack += 1
        row.append(rhs)
        if row[-1] < 0:
            row = [-v for v in row]
        tableau.append(row)
        has_unit = sense != "=" and row[slack - 1] == 1
        # A row without a unit column gets an artificial as its basic one below.
        basis.append(slack - 1 if has_unit else -1)
        if not has_unit:
            artificial_rows.append(len(tableau) - 1)
    artificial: dict[int, int] = {}
    for i in artificial_rows:
        artificial[i] = width + len(artificial)
    total = width + len(artificial)
    for i, row in enumerate(tableau):
        rhs = row.pop()
        row.extend(Fraction(0) for _ in range(len(artificial)))
        if i in artificial:
            row[artificial[i]] = Fraction(1)
            basis[i] = artificial[i]
        row.append(rhs)
    if artificial:
        # Phase one: the least sum of the artificials.
        phase_one = [Fraction(0)] * (total + 1)
        for i in artificial:
            for k, v in enumerate(tableau[i]):
                phase_one[k] -= v
        for i, column in artificial.items():
            phase_one[column] = Fraction(0)
        _simplex(tableau, basis, phase_one, range(total))
        if phase_one[-1] != 0:
            return Exact(INFEASIBLE)
        # Drive the artificials still basic (at zero) out, or drop their
        # rows when no other column has an entry there (the row is implied).
        for i in reversed(range(len(tableau))):
            if basis[i] < width:
                continue
            columns = [k for k in range(width) if tableau[i][k] != 0]
            if not columns:
                del tableau[i]
                del basis[i]
            else:
                _pivot(tableau, basis, phase_one, i, columns[0])
    cost_row = [Fraction(0)] * (total + 1)
    for k, g in cost.items():
        cost_row[k] = g
    for i, column in enumerate(basis):
        if cost_row[column] != 0:
            multiple = cost_row[column]
            for k, v in enumerate(tableau[i]):
                if v != 0:
                    cost_row[k] -= multiple * v
    if not _simplex(tableau, basis, cost_row, range(width)):
        return Exact(UNBOUNDED)
    y = [Fraction(0)] * total
    for i, column in enumerate(basis):
        y[column] = tableau[i][-1]
    point = [shift[j] + sum(p * y[k] for k, p in parts[j]) for j in range(len(shift))]
    objective = offset + sum(g * y[k] for k, g in cost.items())
    return Exact(OPTIMAL, objective, point)


def _bounded(data: _Data, lower, upper) -> _Data:
    return _Data(data.sign, data.cost, lower, upper, data.integer, data.rows, data.row_lower, data.row_upper)


def _without_objective(data: _Data) -> _Data:
    return _Data(data.sign, [Fraction(0)] * len(data.cost), data.lower, data.upper, data.integer, data.rows,
                 data.row_lower, data.row_upper)


def _width(lower, upper) -> float:
    return math.inf if lower is None or upper is None else upper - lower


def _branch_and_bound(data: _Data, node_limit: int, stop_at_first: bool = False):
    """The best integer point of `data` (min form) as (objective, point), or
    None when there is none; an unbounded node relaxation raises
    Undecided (the caller decides unboundedness from the root)."""
    best: tuple[Fraction, list[Fraction]] | None = None
    stack = [(list(data.lower), list(data.upper))]
    nodes = 0
    while stack:
        nodes += 1
        if nodes > node_limit:
            raise Undecided(f"more than {node_limit} branch and bound nodes")
        lower, upper = stack.pop()
        relaxed = solve_lp(_bounded(data, lower, upper))
        if relaxed.status == INFEASIBLE:
            continue
        if relaxed.status == UNBOUNDED:
            raise Undecided("an unbounded node relaxation")
        assert relaxed.objective is not None and relaxed.point is not None
        if best is not None and relaxed.objective >= best[0]:
            continue
        point = relaxed.point
        fractional = [j for j, v in enumerate(point) if data.integer[j] and v.denominator != 1]
        if not fractional:
            best = (relaxed.objective, point)
            if stop_at_first:
                return best
            continue
        # The column of the narrowest range (the switches first: once they
        # are fixed, the big-M rows bound the quantities), of those the most
        # fractional; the branch toward its nearer integer is searched first
        # (pushed last).
        j = min(fractional, key=lambda k: (_width(lower[k], upper[k]),
                                           -min(point[k] - math.floor(point[k]), math.ceil(point[k]) - point[k])))
        v = point[j]
        down_upper, up_lower = list(upper), list(lower)
        down_upper[j] = Fraction(math.floor(v))
        up_lower[j] = Fraction(math.ceil(v))
        down, up = (lower, down_upper), (up_lower, upper)
        stack.extend([up, down] if v - math.floor(v) < Fraction(1, 2) else [down, up])
    return best


def point_holds(model: Model, point) -> bool:
    """Whether the point keeps every bound, row and integrality exactly."""
    data = _data(model)
    values = [exact(v) if not isinstance(v, Fraction) else v for v in point]
    for j, v in enumerate(values):
        lo, up = data.lower[j], data.upper[j]
        if (lo is not None and v < lo) or (up is not None and v > up):
            return False
        if data.integer[j] and v.denominator != 1:
            return False
    for row, lo, up in zip(data.rows, data.row_lower, data.row_upper):
        activity = sum(a * v for a, v in zip(row, values))
        if (lo is not None and activity < lo) or (up is not None and activity > up):
            return False
    return True


def solve_mip(model: Model, known_point=None, node_limit: int = 20000) -> Exact:
    """The exact answer of the model (an LP when no column is integer)."""
    data = _data(model)
    root = solve_lp(data)
    if root.status == INFEASIBLE:
        return Exact(INFEASIBLE)
    if not any(data.integer):
        if root.status == UNBOUNDED:
            return Exact(UNBOUNDED)
        assert root.objective is not None
        return Exact(OPTIMAL, data.sign * root.objective, root.point)
    if root.status == UNBOUNDED:
        if known_point is not None and point_holds(model, known_point):
            return Exact(UNBOUNDED)
        if _branch_and_bound(_without_objective(data), node_limit, stop_at_first=True) is None:
            return Exact(INFEASIBLE)
        return Exact(UNBOUNDED)
    best = _branch_and_bound(data, node_limit)
    if best is None:
        return Exact(INFEASIBLE)
    return Exact(OPTIMAL, data.sign * best[0], best[1])


def solve_by_switches(model: Model) -> Exact:
    """The exact answer of a model whose integer columns are 0/1 switches, by
    listing them: each assignment leaves an LP over the other columns, solved
    exactly; the best of them is the optimum, an unbounded one makes the
    model unbounded, and none feasible makes it infeasible."""
    data = _data(model)
    switches = [j for j in range(model.num_col) if data.integer[j]]
    if any(data.lower[j] != 0 or data.upper[j] != 1 for j in switches):
        raise ValueError("solve_by_switches takes 0/1 integer columns only")
    best: tuple[Fraction, list[Fraction] | None] | None = None
    for assignment in range(1 << len(switches)):
        lower, upper = list(data.lower), list(data.upper)
        for position, j in enumerate(switches):
            lower[j] = upper[j] = Fraction((assignment >> position) & 1)
        answer = solve_lp(_bounded(data, lower, upper))
        if answer.status == UNBOUNDED:
            return Exact(UNBOUNDED)
        if answer.status == OPTIMAL and answer.objective is not None and \
                (best is None or answer.objective < best[0]):
            best = (answer.objective, answer.point)
    if best is None:
        return Exact(INFEASIBLE)
    return Exact(OPTIMAL, data.sign * best[0], best[1])


def best_within(model: Model, reach) -> Fraction | None:
    """The best objective (in the model's sense) of a point within the reach
    of a printed one (a mip_families.PointReach): the LP over the bounds and
    sides it moved out, the integer columns fixed at its integers, its data
    the doubles as read. None where that LP has no optimum."""
    sign = 1 if model.minimize else -1
    columns = range(model.num_col)
    data = _Data(sign, [sign * Fraction(c) for c in model.objective],
                 [reach.values[j] if model.integer[j] else reach.lower[j] for j in columns],
                 [reach.values[j] if model.integer[j] else reach.upper[j] for j in columns],
                 [False] * model.num_col, [[Fraction(a) for a in row] for row in model.rows],
                 list(reach.row_lower), list(reach.row_upper))
    answer = solve_lp(data)
    if answer.status != OPTIMAL or answer.objective is None:
        return None
    return sign * answer.objective

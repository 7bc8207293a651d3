"""Small random LPs and MIPs written as users write them, in the shapes
whose numbers are far from 1, and their exact answers (exact_reference):

- ``bigm_switch`` (MIP): sites that a binary switch opens, the on/off row
  ``x - M z <= 0`` with M from 1e6 to 1e9, each site's capacity as a bound,
  as a row (``x <= 0.5`` too) or only through M; a demand row (at times
  beyond every capacity: infeasible), at times a backup supply and a
  limit on the open sites; or sales at prices up to 3e7 whose terms reach
  1e15; costs in currency units, scaled by 1e-7 to 1e6.
- ``tiny_rows`` (MIP): integer and at times one continuous column in rows
  whose coefficients and sides are small integers times 1e-7 to 1e6 (the
  optimum does not move with the scale; a point inside an absolute
  tolerance of 1e-6 may break a row of 1e-7 by half a unit or more).
- ``big_terms`` (MIP): quantities times prices with four decimals, a free
  total ``p x - t = 0`` (and at times more terms) against a floor or a
  ceiling of 1e9-1e12 written with one decimal, at times exact in decimals
  only.
- ``mip_free`` / ``lp_free``: free, one-sided and fixed columns in a few
  rows around a drawn point (an equality, a total kept within -20..20), so
  that many models are unbounded and the others have an optimum only the
  rows bound.
- ``lp_scaled`` (LP): quantities with capacities as bounds or rows
  (10 to 1e9), totals, demands and costs scaled by 1e-7 to 1e6, the tiny
  cost against a huge total (``min -1e-7 x + y``, ``x + y <= 1e9``).
- ``bigm_relaxed`` (LP): the models of ``bigm_switch`` with the switches
  continuous in [0, 1].

``generate(family, seed)`` draws a model (the same on every run);
``draw`` gives it with a feasible point the family built it around (or
None), which the reference takes as proof of feasibility when the
relaxation is unbounded; ``reference(family, seed)`` is its exact answer.
MIP_FAMILIES and LP_FAMILIES name the families by kind."""

from __future__ import annotations

import math
import random
from fractions import Fraction

from exact_reference import Exact, Undecided, solve_mip
from mip_families import Model

# The powers of ten costs and rows are scaled by.
SCALES = [-7, -6, -5, -3, 0, 0, 3, 6]


def scaled(value: float, power: int) -> float:
    """value * 10**power as the decimal it reads as (1.17, -7: 1.17e-07)."""
    return float(Fraction(repr(float(value))) * Fraction(10) ** power)


def _two(rng: random.Random, low: float, high: float) -> float:
    return round(rng.uniform(low, high), 2)


def _one(rng: random.Random, low: float, high: float) -> float:
    return round(rng.uniform(low, high), 1)


def _switched(model: Model, x: int, z: int, big_m: float, capacity: float | None) -> None:
    """The on/off row x - M z <= 0, and x's capacity as a row when given."""
    on_off = [0.0] * model.num_col
    on_off[x], on_off[z] = 1.0, -big_m
    model.add_row(on_off, upper=0.0)
    if capacity is not None:
        cap = [0.0] * model.num_col
        cap[x] = 1.0
        model.add_row(cap, upper=capacity)


def bigm_switch(rng: random.Random, name: str):
    if rng.random() < 0.25:
        return _bigm_sales(rng, name)
    sites = rng.randint(1, 3)
    power = rng.choice(SCALES)
    integer_quantity = rng.random() < 0.4
    backup = rng.random() < 0.35
    # Columns: x0 z0 x1 z1 ... then the backup y.
    n = 2 * sites + backup
    model = Model(name, True, [0.0] * n, [0.0] * n, [1.0] * n, [False] * n)
    capacities = []
    for i in range(sites):
        x, z = 2 * i, 2 * i + 1
        model.integer[z] = True
        model.integer[x] = integer_quantity
        model.objective[x] = scaled(_two(rng, 0.05, 5.0), power)
        model.objective[z] = scaled(_one(rng, 1.0, 500.0), power)
        big_m = 10.0 ** rng.randint(6, 9)
        capacity = 0.5 if rng.random() < 0.1 else _two(rng, 1.0, 200.0)
        kind = rng.choice(["bound", "row", "row", "none"])
        model.upper[x] = capacity if kind == "bound" else math.inf
        _switched(model, x, z, big_m, capacity if kind == "row" else None)
        capacities.append(capacity if kind != "none" else None)
    if backup:
        # A dear supply that needs no switch (its cost 1.5-3 times the dearest).
        model.objective[-1] = scaled(round(_two(rng, 1.5, 3.0) * 5.0, 2), power)
        model.upper[-1] = math.inf if rng.random() < 0.5 else _two(rng, 1.0, 50.0)
    finite = sum(c for c in capacities if c is not None)
    if all(c is not None for c in capacities) and rng.random() < 0.15 and not backup:
        demand = round(finite + rng.uniform(0.1, 5.0), 1)
    elif finite > 0:
        demand = round(finite * rng.uniform(0.2, 0.9), 1)
    else:
        demand = _one(rng, 1.0, 150.0)
    demand = max(demand, 0.1)
    row = [1.0 if j % 2 == 0 and j < 2 * sites else 0.0 for j in range(n)]
    if backup:
        row[-1] = 1.0
    if rng.random() < 0.15:
        # A demand met exactly; by whole units when every supply is whole
        # (else no point but a parity proof that takes many nodes).
        if integer_quantity and not backup:
            demand = float(round(demand))
        model.add_row(row, lower=demand, upper=demand)
    else:
        model.add_row(row, lower=demand)
    if sites > 1 and rng.random() < 0.4:
        model.add_row([1.0 if j % 2 == 1 and j < 2 * sites else 0.0 for j in range(n)], upper=rng.randint(1, sites - 1))
    return model, None


def _bigm_sales(rng: random.Random, name: str):
    """Sales at a price, each site's quantity up to M only through its
    switch, or with a bound of M too, or with a capacity row (0.5 at
    times), at most one site open (or two)."""
    sites = rng.randint(1, 3)
    n = 2 * sites
    model = Model(name, rng.random() < 0.5, [0.0] * n, [0.0] * n, [1.0] * n, [True] * n)
    sign = 1.0 if model.minimize else -1.0
    for i in range(sites):
        x, z = 2 * i, 2 * i + 1
        big_m = 10.0 ** rng.randint(6, 9)
        kind = rng.choice(["switch", "bound", "row"])
        model.upper[x] = big_m if kind == "bound" else math.inf
        model.integer[x] = rng.random() < 0.6
        price = scaled(rng.randint(1, 30), rng.randint(-1, 6))
        model.objective[x] = -sign * price
        model.objective[z] = sign * scaled(rng.randint(1, 20), rng.randint(0, 7))
        capacity = (0.5 if rng.random() < 0.4 else _two(rng, 1.0, 1000.0)) if kind == "row" else None
        _switched(model, x, z, big_m, capacity)
    model.add_row([0.0 if j % 2 == 0 else 1.0 for j in range(n)], upper=1.0)
    return model, None


def tiny_rows(rng: random.Random, name: str):
    n = rng.randint(2, 4)
    continuous = rng.randrange(n) if rng.random() < 0.3 else None
    lower = [0.0 if rng.random() < 0.7 else float(rng.randint(-3, 1)) for _ in range(n)]
    upper = [lo + rng.randint(2, 8) for lo in lower]
    model = Model(name, rng.random() < 0.5, [float(rng.randint(-5, 5)) or 1.0 for _ in range(n)], lower, upper,
                  [j != continuous for j in range(n)])
    power = rng.choice(SCALES)
    model.objective = [scaled(c, power) for c in model.objective]
    anchor = [float(rng.randint(int(lo), int(up))) for lo, up in zip(lower, upper)]
    for _ in range(rng.randint(1, 3)):
        row = [float(rng.randint(-3, 4)) for _ in range(n)]
        if not any(row):
            row[0] = 1.0
        activity = sum(a * v for a, v in zip(row, anchor))
        # Sides whole or half units from the drawn point (at times half a
        # unit short of it, which may leave no point): an integer point
        # keeps a row or breaks it by at least half a unit.
        slack = rng.choice([0.0, 0.0, 0.5, 1.0, 2.0, 3.5, -0.5])
        row_power = rng.choice([-7, -7, -6, -5, 0, 3, 6])
        row = [scaled(a, row_power) for a in row]
        if rng.random() < 0.5:
            model.add_row(row, upper=scaled(activity + slack, row_power))
        else:
            model.add_row(row, lower=scaled(activity - slack, row_power))
    return model, None


def big_terms(rng: random.Random, name: str):
    # Columns: the main quantity x0 (integer, up to 1e5-1e7), at times a
    # second one of a few units, and the free total t.
    second = rng.random() < 0.4
    n = 2 + second
    total = n - 1
    top = float(10 ** rng.randint(5, 7))
    price = round(rng.uniform(1e4, 1e5), 4)
    lower, upper = [0.0] * n, [top] + ([float(rng.randint(1, 4))] if second else []) + [math.inf]
    lower[total] = -math.inf
    ceiling = rng.random() < 0.3
    objective = [0.0] * n
    objective[total] = 1.0
    model = Model(name, not ceiling, objective, lower, upper, [True] * (n - 1) + [False])
    definition = [0.0] * n
    definition[0], definition[total] = price, -1.0
    if second:
        definition[1] = round(rng.uniform(1e3, 1e5), 4)
        model.objective[1] = float(rng.randint(-3, 3))
    model.add_row(definition, lower=0.0, upper=0.0)
    count = rng.randint(int(top) // 10, int(top) - 1)
    # The side with one decimal: the product itself (a count in thousands
    # times a price of four decimals has one: the quantity is exactly
    # enough in decimals, at times a hair short in doubles), or just below
    # or just above it.
    kind = rng.choice(["exact", "below", "above"])
    if kind == "exact":
        count -= count % 1000
        side = float(Fraction(repr(price)) * count)
    else:
        exact_side = Fraction(repr(price)) * count
        side = round(float(exact_side) + (-0.1 if kind == "below" else 0.1) * rng.randint(1, 9), 1)
    floor_row = [0.0] * n
    floor_row[total] = 1.0
    if ceiling:
        model.add_row(floor_row, upper=side)
    else:
        model.add_row(floor_row, lower=side)
    return model, None


def _bounds_of_kind(rng: random.Random, kind: str, lo: float, upper_span: int):
    """The bounds of a column of kind free, lower, upper or bounded, from
    its lower value `lo` (None for another kind); an upper column's bound
    lies up to `upper_span` above `lo`."""
    if kind == "free":
        return -math.inf, math.inf
    if kind == "lower":
        return lo, math.inf
    if kind == "upper":
        return -math.inf, lo + rng.randint(0, upper_span)
    if kind == "bounded":
        return lo, lo + rng.randint(1, 4)
    return None


def _free_draw(rng: random.Random, name: str, integral: bool):
    n = rng.randint(3, 6)
    kinds = rng.choices(["free", "lower", "upper", "bounded", "fixed"], weights=[3, 2, 1, 2, 0.5], k=n)
    lower, upper = [], []
    for kind in kinds:
        lo = float(rng.randint(-5, 3))
        bounds = _bounds_of_kind(rng, kind, lo, 9) or (lo, lo)
        lower.append(bounds[0])
        upper.append(bounds[1])
    integer = [integral and rng.random() < 0.8 for _ in range(n)]
    objective = [float(rng.randint(-5, 5)) for _ in range(n)]
    model = Model(name, rng.random() < 0.7, objective, lower, upper, integer)
    anchor = []
    for lo, up in zip(lower, upper):
        low = lo if math.isfinite(lo) else (up - 3.0 if math.isfinite(up) else -2.0)
        high = up if math.isfinite(up) else low + 3.0
        anchor.append(float(rng.randint(int(low), int(high))))
    members = rng.sample(range(n), 2)
    # An equality over two columns (at times with a free continuous column
    # half a unit off the integers).
    row = [0.0] * n
    row[members[0]], row[members[1]] = float(rng.randint(1, 3)), float(rng.choice([-1, 1, 2]))
    offset = 0.5 if not integral and rng.random() < 0.5 else 0.0
    for j in members:
        if offset and not integer[j] and math.isinf(lower[j]) and math.isinf(upper[j]):
            anchor[j] += offset
            break
    else:
        offset = 0.0
    model.add_row(row, lower=sum(a * v for a, v in zip(row, anchor)), upper=sum(a * v for a, v in zip(row, anchor)))
    for _ in range(rng.randint(0, 2)):
        row = [float(rng.randint(-4, 4)) if rng.random() < 0.6 else 0.0 for _ in range(n)]
        activity = sum(a * v for a, v in zip(row, anchor))
        model.add_row(row, upper=activity + rng.choice([0.0, 0.5, 1.5, 3.0]))
    # The total of all columns kept within -20..20.
    model.add_row([1.0] * n, lower=-20.0, upper=20.0)
    if not -20.0 <= sum(anchor) <= 20.0:
        return None
    return model, anchor


def _free(rng: random.Random, name: str, integral: bool):
    # Drawn again (from the same stream) until the drawn point keeps the
    # total and the reference decides the model.
    while True:
        drawn = _free_draw(rng, name, integral)
        if drawn is None:
            continue
        try:
            solve_mip(drawn[0], drawn[1], node_limit=2000)
        except Undecided:
            continue
        return drawn


def mip_free(rng: random.Random, name: str):
    return _free(rng, name, True)


def lp_free(rng: random.Random, name: str):
    return _free(rng, name, False)


def lp_scaled(rng: random.Random, name: str):
    power = rng.choice(SCALES)
    if rng.random() < 0.2:
        # min -c x + y over x + y <= T: the tiny cost against a huge total.
        total = 10.0 ** rng.randint(6, 9)
        model = Model(name, True, [-scaled(1, power), scaled(_two(rng, 0.5, 5.0), power)], [0.0, 0.0],
                      [math.inf, math.inf], [False, False])
        model.add_row([1.0, 1.0], upper=total)
        return model, None
    n = rng.randint(2, 6)
    model = Model(name, rng.random() < 0.5, [0.0] * n, [0.0] * n, [math.inf] * n, [False] * n)
    sign = 1.0 if model.minimize else -1.0
    capacities = []
    for j in range(n):
        capacity = scaled(_two(rng, 1.0, 99.0), rng.randint(1, 7))
        capacities.append(capacity)
        kind = rng.choice(["bound", "row", "row"])
        if kind == "bound":
            model.upper[j] = capacity
        else:
            row = [0.0] * n
            row[j] = 1.0
            model.add_row(row, upper=capacity)
        # A profit per unit mostly, a cost now and then.
        model.objective[j] = -sign * scaled(_two(rng, -1.0, 9.0), power)
    model.add_row([1.0] * n, upper=round(sum(capacities) * rng.uniform(0.3, 0.9), 1))
    if rng.random() < 0.5:
        # A mix row: a weighted use of a shared resource.
        weights = [float(rng.randint(1, 5)) for _ in range(n)]
        model.add_row(weights, upper=round(sum(w * c for w, c in zip(weights, capacities)) * rng.uniform(0.2, 0.6), 1))
    if rng.random() < 0.4:
        members = rng.sample(range(n), rng.randint(1, n))
        demand = round(sum(capacities[j] for j in members) * rng.uniform(0.1, 1.2 if rng.random() < 0.2 else 0.5), 1)
        model.add_row([1.0 if j in members else 0.0 for j in range(n)], lower=demand)
    return model, None


def bigm_relaxed(rng: random.Random, name: str):
    model, anchor = bigm_switch(rng, name)
    model.integer = [False] * model.num_col
    return model, anchor


def _status_mix_draw(rng: random.Random, name: str, integral: bool):
    """2-5 columns free, one-sided, boxed or with bounds of 1e6..1e12, an
    equation over integer columns whose side the greatest common divisor of
    its coefficients may not divide, costs of 1e-9..1e12 in one objective:
    models of every status whose status is easy to get wrong."""
    n = rng.randint(2, 5)
    lower, upper = [], []
    kinds = rng.choices(["free", "lower", "upper", "bounded", "big"], weights=[3, 2, 1, 2, 2], k=n)
    for kind in kinds:
        lo = float(rng.randint(-4, 3))
        bounds = _bounds_of_kind(rng, kind, lo, 6) or (0.0, 10.0 ** rng.randint(6, 12))
        lower.append(bounds[0])
        upper.append(bounds[1])
    integer = [integral and rng.random() < 0.8 for _ in range(n)]
    # Terms at a big bound stay below 1e16 (beyond 1e20, the SCIP library's
    # infinity, an optimum is no number it can give).
    objective = [rng.choice([-1, 1]) * 10.0 ** rng.randint(-9, 3 if kind == "big" else 12) *
                 rng.choice([1.0, 2.5, 3.0]) if rng.random() < 0.8 else 0.0 for kind in kinds]
    model = Model(name, rng.random() < 0.6, objective, lower, upper, integer)
    ints = [j for j in range(n) if integer[j]] or list(range(n))
    members = rng.sample(ints, min(len(ints), rng.randint(1, 3)))
    row = [0.0] * n
    for j in members:
        row[j] = float(rng.choice([2, 3, 4, 6, -2, -4]))
    # Around a point of the box most of the time (the model is then feasible),
    # else a side the coefficients' divisor may not divide.
    anchor = []
    for lo, up in zip(lower, upper):
        low = lo if math.isfinite(lo) else (min(up, 0.0) - 3.0 if math.isfinite(up) else -2.0)
        anchor.append(float(rng.randint(int(low), int(min(up, low + 5.0)))))
    around = rng.random() < 0.6
    side = math.fsum(a * v for a, v in zip(row, anchor)) if around else float(rng.randint(-9, 9)) + rng.choice(
        [0.0, 0.5])
    model.add_row(row, lower=side, upper=side)
    for _ in range(rng.randint(0, 2)):
        row = [float(rng.randint(-3, 3)) if rng.random() < 0.6 else 0.0 for _ in range(n)]
        slack = float(rng.randint(0, 4))
        model.add_row(row, upper=math.fsum(a * v for a, v in zip(row, anchor)) + slack if around else
                      float(rng.randint(-6, 12)))
    return model, anchor if around else None


def _status_mix(rng: random.Random, name: str, integral: bool):
    # Drawn again (from the same stream) until the reference decides the model.
    while True:
        drawn = _status_mix_draw(rng, name, integral)
        try:
            solve_mip(drawn[0], drawn[1], node_limit=2000)
        except Undecided:
            continue
        return drawn


def mip_status_mix(rng: random.Random, name: str):
    return _status_mix(rng, name, True)


def lp_status_mix(rng: random.Random, name: str):
    return _status_mix(rng, name, False)


MIP_FAMILIES = {"bigm_switch": bigm_switch, "tiny_rows": tiny_rows, "big_terms": big_terms, "mip_free": mip_free}
LP_FAMILIES = {"lp_scaled": lp_scaled, "lp_free": lp_free, "bigm_relaxed": bigm_relaxed}
STATUS_FAMILIES = {"mip_status_mix": mip_status_mix, "lp_status_mix": lp_status_mix}
FAMILIES = {**MIP_FAMILIES, **LP_FAMILIES, **STATUS_FAMILIES}


def draw(family: str, seed: int):
    """The model of a family drawn with the seed and the feasible point it
    was built around (None when the family builds none)."""
    return FAMILIES[family](random.Random(f"{family}:{seed}"), f"{family}_{seed}")


def generate(family: str, seed: int) -> Model:
    return draw(family, seed)[0]


def reference(family: str, seed: int) -> Exact:
    """The exact answer of the family's model with the seed."""
    model, anchor = draw(family, seed)
    return solve_mip(model, anchor)

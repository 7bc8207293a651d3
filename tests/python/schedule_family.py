"""Small scheduling MIPs as users write them: jobs on one machine, each with
a release time (its start's lower bound), a duration and a cost per unit of
its start time; for each pair of jobs a binary switch y picks their order
through the disjunctive rows

    a: s_i - s_k + M y <= M - p_i    (y = 1: job i ends before k starts)
    b: s_k - s_i - M y <= -p_k       (y = 0: job k ends before i starts)

with M of 1e4 to 1e9, or, for a pair whose order is given, the same two rows
with y = 0 put in. Costs are integers of 10..90 scaled by 1e-3 to 1e9; at
times a job has a deadline (its start's upper bound), which may leave no
order that keeps every deadline.

For each assignment of the switches the rest is an LP over the start times,
so the exact answer is the best of those LPs (exact_reference.
solve_by_switches). ``draw(seed)`` gives the model (the same on every run)."""

from __future__ import annotations

import math
import random
from fractions import Fraction

from mip_families import Model

# The powers of ten the costs are scaled by.
COST_POWERS = [-3, -2, 0, 3, 3, 4, 6, 9]
# The powers of ten of M.
BIG_M_POWERS = [4, 5, 6, 6, 7, 8, 9]


def draw(seed: int) -> Model:
    rng = random.Random(f"schedule:{seed}")
    jobs = rng.choice([3, 4, 5])
    big_m = 10 ** rng.choice(BIG_M_POWERS)
    power = rng.choice(COST_POWERS)
    release = [round(rng.uniform(0.0, 12.0), 1) for _ in range(jobs)]
    duration = [round(rng.uniform(1.0, 20.0), 2) if rng.random() < 0.7 else float(rng.randint(1, 20))
                for _ in range(jobs)]
    cost = [float(Fraction(rng.randint(10, 90)) * Fraction(10) ** power) for _ in range(jobs)]
    upper = [math.inf] * jobs
    for j in range(jobs):
        if rng.random() < 0.25:
            # A deadline: loose (as users bound a horizon) or within the
            # work before it.
            upper[j] = 10000.0 if rng.random() < 0.5 else round(release[j] + rng.uniform(0.0, 40.0), 1)
    pairs = [(i, k) for i in range(jobs) for k in range(i + 1, jobs)]
    switched = [pair for pair in pairs if rng.random() < 0.85]
    n = jobs + len(switched)
    model = Model(f"schedule_{seed}", True, cost + [0.0] * len(switched), release + [0.0] * len(switched),
                  upper + [1.0] * len(switched), [False] * jobs + [True] * len(switched))
    for i, k in pairs:
        y = jobs + switched.index((i, k)) if (i, k) in switched else None
        first, second = (i, k) if y is not None or rng.random() < 0.5 else (k, i)
        a = [0.0] * n
        b = [0.0] * n
        a[first], a[second] = 1.0, -1.0
        b[second], b[first] = 1.0, -1.0
        if y is not None:
            a[y], b[y] = float(big_m), -float(big_m)
        # M - p as the double nearest its exact decimal (999992.46).
        model.add_row(a, upper=float(Fraction(big_m) - Fraction(repr(duration[first]))))
        model.add_row(b, upper=-duration[second])
    return model

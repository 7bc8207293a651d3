#!/usr/bin/env python3
"""Seeded generators of binary MIPs in four shapes that the MIPLIB corpus
lacks, written as MPS files (minimisation, every column binary).

- ``set_partitioning(rows, cols)``: wide set partitioning: each column covers
  2 to 7 rows and every row is covered exactly once; a partition of the rows
  into such columns is planted among random ones, so a point exists. A
  column's cost is its rows' weights, each scaled by a random factor, plus a
  fixed charge, as in crew scheduling.
- ``assignment(n, side_rows)``: an n x n assignment (each row and each column
  of the grid assigned once) with a few knapsack side rows over all n^2
  binaries; a planted permutation has light weights in every side row, and
  each side row's capacity admits it while it cuts the cheapest assignments.
- ``knapsack(cols, rows)``: binary columns in a few knapsack rows (weights
  in [1, 1000], capacity half the row's weight), profits in [1, 100],
  maximised as a minimisation of the negated profit.
- ``set_cover(rows, density)``: r rows, 5 r columns, each covering a row with
  probability `density` (at least two rows), every row covered by at least
  two columns, integer costs in [1, 100].

Each generator returns a ``Model`` (sparse columns, row senses and right-hand
sides); ``write_mps`` writes it and ``brute_force`` finds the optimum of a
small one by listing every point (for agreement checks of the generators'
small instances). ``FAMILIES`` names the benchmark sizes of each family.

    mip_family_gen.py FAMILY SEED OUT.mps [SIZE ...]

Standard library only (``brute_force`` uses numpy when it is installed).
"""

from __future__ import annotations

import random
import sys
from dataclasses import dataclass, field


@dataclass
class Model:
    """min sum cost[j] x[j] over binary x, each row `sense` ("E", "L", "G")
    against its right-hand side; column j holds (row, coefficient) pairs."""

    name: str
    costs: list[int] = field(default_factory=list)
    columns: list[list[tuple[int, int]]] = field(default_factory=list)
    senses: list[str] = field(default_factory=list)
    rhs: list[int] = field(default_factory=list)

    def add_column(self, cost, entries):
        self.costs.append(int(cost))
        self.columns.append(sorted(entries))


def set_partitioning(rows=36, cols=87000, seed=1):
    rng = random.Random(seed)
    model = Model(f"setpart_{rows}x{cols}_s{seed}", senses=["E"] * rows, rhs=[1] * rows)
    weights = [rng.randint(10, 100) for _ in range(rows)]
    # The planted partition: the rows shuffled and cut into pieces of 2 to 7
    # rows (a last piece of one row joins the piece before it). Its columns
    # are a little cheaper per row than the random ones, so that the LP's
    # optimum is near it but not always at it.
    order = list(range(rows))
    rng.shuffle(order)
    pieces = []
    while order:
        size = min(rng.randint(2, 7), len(order))
        pieces.append(order[:size])
        order = order[size:]
    if len(pieces) > 1 and len(pieces[-1]) < 2:
        pieces[-2].extend(pieces.pop())
    columns = [(sorted(piece), rng.uniform(0.78, 0.86)) for piece in pieces]
    while len(columns) < cols:
        columns.append((sorted(rng.sample(range(rows), rng.randint(2, min(7, rows)))), rng.uniform(0.9, 1.3)))
    rng.shuffle(columns)
    for chosen, factor in columns:
        model.add_column(40 + round(factor * sum(weights[r] for r in chosen)), [(r, 1) for r in chosen])
    return model


def assignment(n=44, side_rows=3, seed=1):
    rng = random.Random(seed)
    model = Model(f"assign_{n}x{n}_k{side_rows}_s{seed}")
    # Rows 0..n-1: each grid row assigned once; n..2n-1: each grid column.
    model.senses = ["E"] * (2 * n) + ["L"] * side_rows
    model.rhs = [1] * (2 * n)
    planted = list(range(n))
    rng.shuffle(planted)
    weights = [[[rng.randint(1, 50) for _ in range(n)] for _ in range(n)] for _ in range(side_rows)]
    for k in range(side_rows):
        for i in range(n):
            weights[k][i][planted[i]] = rng.randint(1, 20)
    costs = [[rng.randint(1, 100) for _ in range(n)] for _ in range(n)]
    for k in range(side_rows):
        # Below the mean weight of an assignment (25.5 a grid row), above the
        # planted permutation's weight.
        planted_weight = sum(weights[k][i][planted[i]] for i in range(n))
        model.rhs.append(max(planted_weight, round(0.8 * 25.5 * n)))
    for i in range(n):
        for j in range(n):
            entries = [(i, 1), (n + j, 1)] + [(2 * n + k, weights[k][i][j]) for k in range(side_rows)]
            model.add_column(costs[i][j], entries)
    return model


def knapsack(cols=6000, rows=3, seed=1):
    rng = random.Random(seed)
    model = Model(f"knapsack_{cols}x{rows}_s{seed}", senses=["L"] * rows)
    weights = [[rng.randint(1, 1000) for _ in range(cols)] for _ in range(rows)]
    model.rhs = [sum(w) // 2 for w in weights]
    for j in range(cols):
        model.add_column(-rng.randint(1, 100), [(k, weights[k][j]) for k in range(rows)])
    return model


def set_cover(rows=200, density=0.05, seed=11):
    rng = random.Random(seed)
    cols = 5 * rows
    model = Model(f"setcover_{rows}_s{seed}", senses=["G"] * rows, rhs=[1] * rows)
    covers = []
    for _ in range(cols):
        chosen = {r for r in range(rows) if rng.random() < density}
        while len(chosen) < 2:
            chosen.add(rng.randrange(rows))
        covers.append(chosen)
    counts = [0] * rows
    for chosen in covers:
        for r in chosen:
            counts[r] += 1
    for r in range(rows):
        while counts[r] < 2:
            j = rng.randrange(cols)
            if r not in covers[j]:
                covers[j].add(r)
                counts[r] += 1
    for chosen in covers:
        model.add_column(rng.randint(1, 100), [(r, 1) for r in chosen])
    return model


# The benchmark sizes of each family: (generator, tuple of size arguments).
FAMILIES = {
    "setpart": (set_partitioning, [(36, 87000), (30, 40000)]),
    "assign": (assignment, [(44, 3), (36, 4)]),
    "knapsack": (knapsack, [(6000, 2), (6000, 3)]),
    "setcover": (set_cover, [(200,), (400,)]),
}

# Sizes small enough for ``brute_force`` (at most about 2^20 points).
SMALL = {
    "setpart": (set_partitioning, [(8, 20), (10, 18)]),
    "assign": (assignment, [(4, 2), (4, 3)]),
    "knapsack": (knapsack, [(18, 2), (20, 3)]),
    "setcover": (set_cover, [(4, 0.4)]),
}


def write_mps(model, path):
    """The model as a fixed-column MPS file (row names r0.., columns c0..)."""
    lines = [f"NAME          {model.name}", "ROWS", " N  cost"]
    lines += [f" {sense}  r{r}" for r, sense in enumerate(model.senses)]
    lines += ["COLUMNS", "    MARKER                 'MARKER'                 'INTORG'"]
    for j, (cost, entries) in enumerate(zip(model.costs, model.columns)):
        name = f"c{j}"
        if cost:
            lines.append(f"    {name:<8}  cost      {cost}")
        lines += [f"    {name:<8}  r{r:<8}  {value}" for r, value in entries]
    lines += ["    MARKER                 'MARKER'                 'INTEND'", "RHS"]
    lines += [f"    rhs       r{r:<8}  {value}" for r, value in enumerate(model.rhs) if value]
    lines.append("BOUNDS")
    lines += [f" BV bnd       c{j}" for j in range(len(model.costs))]
    lines.append("ENDATA")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def brute_force(model):
    """The optimum of a small model by listing all 2^n points; None when no
    point is feasible."""
    import numpy as np

    n = len(model.costs)
    if n > 24:
        raise ValueError(f"{n} columns are too many to list")
    matrix = np.zeros((len(model.senses), n))
    for j, entries in enumerate(model.columns):
        for r, value in entries:
            matrix[r, j] = value
    rhs = np.array(model.rhs, dtype=float)
    costs = np.array(model.costs, dtype=float)
    best = None
    chunk = 1 << min(n, 16)
    for start in range(0, 1 << n, chunk):
        codes = np.arange(start, start + chunk, dtype=np.int64)
        points = ((codes[:, None] >> np.arange(n)) & 1).astype(float)
        activity = points @ matrix.T
        feasible = np.ones(len(codes), dtype=bool)
        for r, sense in enumerate(model.senses):
            if sense == "E":
                feasible &= activity[:, r] == rhs[r]
            elif sense == "L":
                feasible &= activity[:, r] <= rhs[r]
            else:
                feasible &= activity[:, r] >= rhs[r]
        if feasible.any():
            value = float((points[feasible] @ costs).min())
            best = value if best is None else min(best, value)
    return best


def main():
    if len(sys.argv) < 4 or sys.argv[1] not in FAMILIES:
        sys.exit(__doc__)
    generator = FAMILIES[sys.argv[1]][0]
    sizes = [float(a) if "." in a else int(a) for a in sys.argv[4:]]
    write_mps(generator(*sizes, seed=int(sys.argv[2])), sys.argv[3])


if __name__ == "__main__":
    main()

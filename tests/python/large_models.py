"""Large generated models that keep a solver busy for long: what the QP
tests and the table of stops share."""

from __future__ import annotations

import random


def large_banded_qp(n):
    """min c'x + 1/2 x'Qx over sum x = n / 4, 0 <= x <= 1, Q tridiagonal
    (diagonal 0.5 to 1.5, off-diagonal 0.25): its feasibility LP is quick,
    its active-set iteration takes minutes."""
    rng = random.Random(5)
    lines = ["NAME banded", "ROWS", " N obj", " E budget", "COLUMNS"]
    lines += [f" x{j} obj {rng.uniform(-1, 1)!r} budget 1" for j in range(n)]
    lines += ["RHS", f" rhs budget {n / 4!r}", "BOUNDS"] + [f" UP bnd x{j} 1" for j in range(n)] + ["QUADOBJ"]
    lines += [f" x{j} x{j} {rng.uniform(0.5, 1.5)!r}" for j in range(n)]
    lines += [f" x{j} x{j + 1} 0.25" for j in range(n - 1)]
    return "\n".join(lines + ["ENDATA"]) + "\n"


def bounded_equality_lp(rows, columns, per_column, seed=11):
    """min c'x over Ax = b, 0 <= x <= 10: `per_column` random entries of
    -9..9 in each column, costs of either sign, b = Ax0 for a random x0 in
    the box (so the LP is feasible and bounded). At 3000 rows and 6000
    columns of 8 entries the simplex and the interior point take far
    longer than 10 s, and so does KOVA."""
    rng = random.Random(seed)
    entries = [[] for _ in range(rows)]
    x0 = [rng.uniform(0, 10) for _ in range(columns)]
    for j in range(columns):
        for i in rng.sample(range(rows), per_column):
            entries[i].append((j, rng.randint(-9, 9) or 1))
    lines = ["Minimize", " obj: " + " ".join(f"{rng.randint(-99, 99):+d} x{j}" for j in range(columns)),
             "Subject To"]
    for i, row in enumerate(entries):
        if row:
            rhs = sum(a * x0[j] for j, a in row)
            lines.append(f" r{i}: " + " ".join(f"{a:+d} x{j}" for j, a in row) + f" = {rhs:.6f}")
    lines += ["Bounds", *(f" 0 <= x{j} <= 10" for j in range(columns)), "End"]
    return "\n".join(lines) + "\n"


def weighted_maxsat(variables=250, clauses=1100, seed=3):
    """Random soft clauses of three literals and weights 1 to 100 over
    `variables` variables, and hard binary clauses over a fifth of them: a
    model comes at once, the proof of the optimum takes far longer than
    10 s."""
    rng = random.Random(seed)
    top = 100 * clauses + 1
    lines = []
    for _ in range(variables // 5):
        a, b = rng.sample(range(1, variables + 1), 2)
        lines.append(f"{top} {-a} {-b} 0")
    for _ in range(clauses):
        literals = " ".join(str(v if rng.random() < 0.5 else -v) for v in rng.sample(range(1, variables + 1), 3))
        lines.append(f"{rng.randint(1, 100)} {literals} 0")
    return f"p wcnf {variables} {len(lines)} {top}\n" + "\n".join(lines) + "\n"

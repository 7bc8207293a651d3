"""The dense least-squares QP of n columns, the model of the free-for-all
set's ICULS0 at any size: what the QP tests of both roads and the dense
least-squares benchmark share."""

from __future__ import annotations


def least_squares_qps(n: int) -> str:
    """min 1/2 |Mx|^2 + 1'Mx, M the n x n matrix of 0..n^2-1 row by row, no
    rows, free columns: the optimum is -1/2 |1|^2 = -n/2 (1 lies in M's
    range). P = M'M (rank 2, exact integers) and q = M'1 from their closed
    forms: M_ri = n r + i, so P_ij = n^2 S2 + n S1 (i + j) + n i j and
    q_j = n S1 + n j, with S1 and S2 the sums of r and r^2 over the rows."""
    s1 = n * (n - 1) // 2
    s2 = (n - 1) * n * (2 * n - 1) // 6
    lines = ["NAME LSQ", "ROWS", " N obj", "COLUMNS"]
    lines += [f" x{j} obj {n * s1 + n * j}" for j in range(n)]
    lines += ["RHS", "BOUNDS"] + [f" FR bnd x{j}" for j in range(n)] + ["QUADOBJ"]
    lines += [f" x{i} x{j} {n * n * s2 + n * s1 * (i + j) + n * i * j}" for j in range(n) for i in range(j, n)]
    return "\n".join(lines + ["ENDATA"]) + "\n"

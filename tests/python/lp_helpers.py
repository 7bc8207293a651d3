"""Builders shared by the LP test suites: a small storage and dense and sparse vectors."""

import math

from velmar import brisel as b


def small_storage():
    """Two rows and three columns: x0 + 2 x1 <= 4, x1 - x2 = 1; minimise x0 + 3 x2."""
    s = b.lp_storage()
    s.set_model_name("small")
    for name in ("x0", "x1", "x2"):
        s.add_var(name)
    s.add_row_info(b.ineq_type.less_equal, "c0")
    s.add_row_info(b.ineq_type.equality, "c1")
    s.set_row_borders(0, -math.inf, 4)
    s.set_row_borders(1, 1, 1)
    for row, col, value in ((0, 0, 1.0), (0, 1, 2.0), (1, 1, 1.0), (1, 2, -1.0)):
        s.add_cell(row, col, value)
    s.add_objective_item(0, 1.0)
    s.add_objective_item(2, 3.0)
    return s


def vec(values):
    """A vec_double holding ``values``."""
    v = b.vec_double(len(values))
    for i, value in enumerate(values):
        v.set(i, value)
    return v


def values_of(v):
    """The items of a dense vector as a list."""
    return [v.get(i) for i in range(v.size())]


def sp_vec(full_size, cells):
    """A sp_vec_double of ``full_size`` with the cells of the ``{index: value}`` map."""
    v = b.sp_vec_double()
    v.set_full_size(full_size)
    for index, value in cells.items():
        v.set_cell(index, value, True)
    return v

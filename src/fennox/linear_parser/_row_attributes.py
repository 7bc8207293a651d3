"""Row attributes shared by the linear and the quadratic expression wrappers.

Both wrappers keep their native velmar.brisel expression in ``_expr``; the
native linear and quadratic expressions offer the same name, constant, border
and inequality-type calls, so the Python side of those calls lives here once.
"""

from __future__ import annotations

import velmar.brisel as bw

from ..core.yv_logger import *  # noqa: F401,F403
from .._exceptions import FormulaError
from ._lp_common import INFINITY, _CoefType, check_number, ineq_type_to_str


class RowAttributes:
    """Name, constant, bounds and inequality type of a wrapped native expression.

    A class using it sets ``_KIND`` to its own name (used in error texts) and
    stores the native expression in ``_expr``.
    """

    __slots__ = ()
    _KIND = "expression"

    def get_ineq_type(self):
        return self._expr.get_ineq_type()

    def set_ineq_type(self, iet):
        self._expr.set_ineq_type(iet)

    @property
    def sense(self) -> str:
        return ineq_type_to_str(self._expr.get_ineq_type())

    def get_name(self) -> str:
        return self._expr.get_name()

    def set_name(self, name: str):
        self._expr.set_name(str(name))

    @property
    def name(self) -> str:
        return self.get_name()

    @name.setter
    def name(self, value: str):
        self.set_name(value)

    def set_constant(self, constant: _CoefType):
        self._expr.set_constant(check_number(constant, "set_constant()"))

    def get_constant(self) -> float:
        return float(self._expr.get_constant())

    @property
    def constant(self) -> float:
        return self.get_constant()

    @constant.setter
    def constant(self, value: _CoefType):
        self.set_constant(value)

    def get_left_bound(self) -> float:
        return float(self._expr.get_left_border())

    def set_left_bound(self, bound: _CoefType):
        self._expr.set_left_border(check_number(bound, "set_left_bound()"))

    def get_right_bound(self) -> float:
        return float(self._expr.get_right_border())

    def set_right_bound(self, bound: _CoefType):
        self._expr.set_right_border(check_number(bound, "set_right_bound()"))

    def set_bounds(self, left_bound: _CoefType, right_bound: _CoefType):
        left = check_number(left_bound, "set_bounds(left)")
        right = check_number(right_bound, "set_bounds(right)")
        if left > right:
            message = f"Lower bound ({left}) > upper bound ({right}) for {self._KIND} <{self.get_name()}>"
            log_e(message)  # noqa: F405
            raise FormulaError(message)
        if left == right:
            iet = bw.ineq_type.equality
        elif right == INFINITY:
            iet = bw.ineq_type.greater_equal
        else:
            iet = bw.ineq_type.less_equal
        self._expr.set_ineq_type(iet)
        self._expr.set_borders(left, right)
        return self

    set_range = set_bounds

    def is_bound_free(self) -> bool:
        return bool(self._expr.is_border_free())

    def is_constraint(self) -> bool:
        return not self.is_bound_free()

from __future__ import annotations

import typing as tp
from numbers import Integral

from ..core.yv_logger import *  # noqa: F401,F403


def _expr2bx(expr: Expression) -> str:
    if isinstance(expr, VariableProxy):
        return str(expr) + ".to_bx()"
    return str(expr)


def _expr2pb(expr: Expression) -> str:
    if isinstance(expr, VariableProxy):
        return str(expr) + ".to_pb()"
    return str(expr)


def _refuse(message: str):
    log_e(message)  # noqa: F405
    raise TypeError(message)


_EXPECT_EXPRESSION = "Type 'Expression' is expected for left side of expression"
_EXPECT_FACTOR = "Type 'Expression' or 'int' is expected for expression"
_EXPECT_INT = "Type 'int' is expected for left side of expression"
_EXPECT_ELEMENTS = "Variable 'expressions' must contain only objects of type 'Expression'"


def _owned(result: Expression, *operands) -> Expression:
    """Gives `result` the model of the variables of its operands.

    A constraint is evaluated by the names of its variables in its model: a
    variable of another model would fail there, or stand for a variable of
    the same name, so two models' variables are never combined."""
    for operand in operands:
        owner = getattr(operand, "_owner", None)
        if owner is None:
            continue
        if result._owner is None:
            result._owner, result._owner_variable = owner, operand._owner_variable
        elif owner is not result._owner:
            message = ("Variable " + operand._owner_variable + " of model <" + owner.get_name()
                       + "> cannot be combined with variable " + result._owner_variable + " of model <"
                       + result._owner.get_name() + ">: an expression holds the variables of one model only")
            log_e(message)  # noqa: F405
            raise ValueError(message)
    return result


def _comparison(left: Expression, bound, comparator: str) -> Expression:
    if not isinstance(bound, Integral):
        _refuse(_EXPECT_INT)
    return _owned(Expression(f"FormulaPB({_expr2pb(left)}, pb.Comparator_type.{comparator}, {bound}).to_bx(manager)",
                             False), left)


def _connection(left: Expression, right, function: str) -> Expression:
    if not isinstance(right, Expression):
        _refuse(_EXPECT_EXPRESSION)
    return _owned(Expression(f"bx.{function}([{_expr2bx(left)}, {_expr2bx(right)}])", False), left, right)


class Expression:
    # The model whose variables the expression holds, and one of them (its
    # name as written), for the refusal of another model's variables.
    _owner = None
    _owner_variable = ""

    def __init__(self, expr: str = "", soft: bool = True) -> None:
        self._expr = expr
        self._soft = soft

    def __add__(self, other: Expression) -> Expression:
        if not isinstance(other, Expression):
            _refuse(_EXPECT_EXPRESSION)
        return _owned(Expression(f"{_expr2pb(self)} + {_expr2pb(other)}", True), self, other)

    def __sub__(self, other: Expression) -> Expression:
        if not isinstance(other, Expression):
            _refuse(_EXPECT_EXPRESSION)
        return _owned(Expression(f"{_expr2pb(self)} - ({_expr2pb(other)})", True), self, other)

    def __mul__(self, other: tp.Union[Integral, Expression]) -> Expression:
        if isinstance(other, Integral):
            return _owned(Expression(f"{other} * ({_expr2pb(self)})", True), self)
        if isinstance(other, Expression):
            return _owned(Expression(f"{self} * ({_expr2pb(other)})", True), self, other)
        _refuse(_EXPECT_FACTOR)

    def __rmul__(self, other: int) -> Expression:
        return self.__mul__(other)

    def __le__(self, other: Integral) -> Expression:
        return _comparison(self, other, "LEQ")

    def __ge__(self, other: Integral) -> Expression:
        return _comparison(self, other, "GEQ")

    def __eq__(self, other: Integral) -> Expression:
        return _comparison(self, other, "BOTH")

    def __and__(self, other: Expression) -> Expression:
        return _connection(self, other, "and_s")

    def __or__(self, other: Expression) -> Expression:
        return _connection(self, other, "or_s")

    def __xor__(self, other: Expression) -> Expression:
        return _connection(self, other, "xor_s")

    def __invert__(self) -> Expression:
        return _owned(Expression(f"~({_expr2bx(self)})", False), self)

    def maxsat(self, minimization: bool) -> Expression:
        return _owned(Expression(f"FormulaPB({_expr2pb(self)}, None, None).to_maxsat(manager, {minimization})",
                                 True), self)

    @property
    def soft(self):
        return self._soft

    def __str__(self) -> str:
        return self._expr


class VariableProxy(Expression):
    def __init__(self, name: str, owner=None) -> None:
        super().__init__(name)
        self.name = name
        if owner is not None:
            self._owner, self._owner_variable = owner, "<" + name + ">"

    def __repr__(self):
        return self.name


def _for_clauses(indexes) -> str:
    return " ".join(f"for {name} in {values}" for name, values in indexes.items())


def _for_all_text(expr, indexes, opening: str, soft: bool) -> str:
    if not isinstance(expr, Expression):
        _refuse("Type 'Expression' is expected for variable 'expression'")
    fors = _for_clauses(indexes)
    operand = _expr2pb(expr) if soft else _expr2bx(expr)
    return opening + operand + " " + fors + "])"


class Sum(Expression):
    def __init__(self, expr: Expression, **indexes) -> None:
        super().__init__(soft=True)
        self._expr = _for_all_text(expr, indexes, "Sum(*[", True)
        _owned(self, expr)


class And(Expression):
    def __init__(self, expr: Expression, **indexes) -> None:
        super().__init__(soft=False)
        self._expr = _for_all_text(expr, indexes, "bx.and_s([", False)
        _owned(self, expr)


class Or(Expression):
    def __init__(self, expr: Expression, **indexes) -> None:
        super().__init__(soft=False)
        self._expr = _for_all_text(expr, indexes, "bx.or_s([", False)
        _owned(self, expr)


class Xor(Expression):
    def __init__(self, expr: Expression, **indexes) -> None:
        super().__init__(soft=False)
        self._expr = _for_all_text(expr, indexes, "bx.xor_s([", False)
        _owned(self, expr)


class Equiv(Expression):
    def __init__(self, *expressions: Expression) -> None:
        super().__init__(soft=False)
        for element in expressions:
            if not isinstance(element, Expression):
                _refuse(_EXPECT_ELEMENTS)
        self._expr = "bx.eq_s([" + ", ".join(_expr2bx(e) for e in expressions) + "])"
        _owned(self, *expressions)


class Implication(Expression):
    def __init__(self, if_expr: Expression, then_expr: Expression) -> None:
        super().__init__(soft=False)
        if not isinstance(if_expr, Expression) or not isinstance(then_expr, Expression):
            _refuse("Type 'Expression' is expected for variables 'if_expr' and 'then_expr'")
        self._expr = f"bx.impl_s({_expr2bx(if_expr)}, {_expr2bx(then_expr)})"
        _owned(self, if_expr, then_expr)


class IfThenElse(Expression):
    def __init__(self, if_expr: Expression, then_expr: Expression, else_expr: Expression) -> None:
        super().__init__(soft=False)
        for operand in (if_expr, then_expr, else_expr):
            if not isinstance(operand, Expression):
                _refuse("Type 'Expression' is expected for variables 'if_expr', 'then_expr' and 'else_expr'")
        self._expr = f"bx.ite_s({_expr2bx(if_expr)}, {_expr2bx(then_expr)}, {_expr2bx(else_expr)})"
        _owned(self, if_expr, then_expr, else_expr)


def _sequence_text(expressions, opening: str, soft: bool, class_name: str) -> str:
    if not isinstance(expressions, tp.Sequence):
        message = f"Use an iterable sequence as {class_name} input argument"
        if soft:
            log_e(message)  # noqa: F405
        raise TypeError(message)
    if len(expressions) == 0:
        log_w("The input sequence has zero length")  # noqa: F405
    for element in expressions:
        if not isinstance(element, Expression):
            _refuse(_EXPECT_ELEMENTS)
    text = _expr2pb if soft else _expr2bx
    return opening + ", ".join(text(e) for e in expressions) + "])"


class SumIt(Expression):
    def __init__(self, expressions: tp.Sequence[Expression]) -> None:
        super().__init__(soft=True)
        text = _sequence_text(expressions, "Sum(*[", True, "SumIt")
        self.ability_use_for_target = True
        self._expr = text
        _owned(self, *expressions)


class AndIt(Expression):
    def __init__(self, expressions: tp.Sequence[Expression]) -> None:
        super().__init__(soft=False)
        self._expr = _sequence_text(expressions, "bx.and_s([", False, "AndIt")
        _owned(self, *expressions)


class OrIt(Expression):
    def __init__(self, expressions: tp.Sequence[Expression]) -> None:
        super().__init__(soft=False)
        self._expr = _sequence_text(expressions, "bx.or_s([", False, "OrIt")
        _owned(self, *expressions)


class XorIt(Expression):
    def __init__(self, expressions: tp.Sequence[Expression]) -> None:
        super().__init__(soft=False)
        self._expr = _sequence_text(expressions, "bx.xor_s([", False, "XorIt")
        _owned(self, *expressions)


One = Expression("bx.one()")
Zero = Expression("bx.zero()")


def pow_expression(base: int, exp) -> Expression:
    return Expression(f"{base} ** {exp}", True)

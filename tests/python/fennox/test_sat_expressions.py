"""Texts, flags and refusals of the SAT expression classes and model variables."""

from __future__ import annotations

import pytest

import fennox.encode as encode
from fennox.encode.expressions import (And, AndIt, Equiv, Expression, IfThenElse, Implication, One, Or, OrIt, Sum,
                                       SumIt, VariableProxy, Xor, XorIt, Zero, _expr2bx, _expr2pb, pow_expression)
from fennox.encode.variables import Index, Variable

x1, x2, x3 = VariableProxy("x(1)"), VariableProxy("x(2)"), VariableProxy("x(3)")
p, q = VariableProxy("p"), VariableProxy("q")


@pytest.mark.parametrize("build, text, soft", [
    (lambda: x1 + x2, "x(1).to_pb() + x(2).to_pb()", True),
    (lambda: x1 - (x2 + x3), "x(1).to_pb() - (x(2).to_pb() + x(3).to_pb())", True),
    (lambda: (x1 + x2) + x3, "x(1).to_pb() + x(2).to_pb() + x(3).to_pb()", True),
    (lambda: 3 * x1, "3 * (x(1).to_pb())", True),
    (lambda: x1 * 3, "3 * (x(1).to_pb())", True),
    (lambda: x1 * True, "True * (x(1).to_pb())", True),
    (lambda: pow_expression(2, 3) * x1, "2 ** 3 * (x(1).to_pb())", True),
    (lambda: x1 * x2, "x(1) * (x(2).to_pb())", True),
    (lambda: x1 <= 2, "FormulaPB(x(1).to_pb(), pb.Comparator_type.LEQ, 2).to_bx(manager)", False),
    (lambda: 2 <= x1, "FormulaPB(x(1).to_pb(), pb.Comparator_type.GEQ, 2).to_bx(manager)", False),
    (lambda: x1 + x2 == 1, "FormulaPB(x(1).to_pb() + x(2).to_pb(), pb.Comparator_type.BOTH, 1).to_bx(manager)",
     False),
    (lambda: ~(x1 | x2), "~(bx.or_s([x(1).to_bx(), x(2).to_bx()]))", False),
    (lambda: (x1 & x2) & x3, "bx.and_s([bx.and_s([x(1).to_bx(), x(2).to_bx()]), x(3).to_bx()])", False),
    (lambda: x1 ^ x2, "bx.xor_s([x(1).to_bx(), x(2).to_bx()])", False),
    (lambda: (x1 + x2).maxsat(True), "FormulaPB(x(1).to_pb() + x(2).to_pb(), None, None).to_maxsat(manager, True)",
     True),
    (lambda: Sum(p), "Sum(*[p.to_pb() ])", True),
    (lambda: And(VariableProxy("x(i,j)"), i=range(3), j="range(i)"),
     "bx.and_s([x(i,j).to_bx() for i in range(0, 3) for j in range(i)])", False),
    (lambda: Or(VariableProxy("y(i)"), i=[1, 3]), "bx.or_s([y(i).to_bx() for i in [1, 3]])", False),
    (lambda: Xor(VariableProxy("z(i)"), i=5), "bx.xor_s([z(i).to_bx() for i in 5])", False),
    (lambda: Sum(One, i=range(2)), "Sum(*[bx.one() for i in range(0, 2)])", True),
    (lambda: SumIt([One, p]), "Sum(*[bx.one(), p.to_pb()])", True),
    (lambda: OrIt([AndIt([p, q]), One]), "bx.or_s([bx.and_s([p.to_bx(), q.to_bx()]), bx.one()])", False),
    (lambda: XorIt(()), "bx.xor_s([])", False),
    (lambda: Equiv(x1, x2), "bx.eq_s([x(1).to_bx(), x(2).to_bx()])", False),
    (lambda: Implication(Equiv(x1, x2), x1), "bx.impl_s(bx.eq_s([x(1).to_bx(), x(2).to_bx()]), x(1).to_bx())",
     False),
    (lambda: IfThenElse(x1, x2, One), "bx.ite_s(x(1).to_bx(), x(2).to_bx(), bx.one())", False),
])
def test_expression_texts_and_flags(build, text, soft):
    expr = build()
    assert (str(expr), expr.soft) == (text, soft)


# Every refusal is logged at error level first, except the sequence check of
# AndIt, OrIt and XorIt, which raises without a log line.
@pytest.mark.parametrize("build, message, logged", [
    (lambda: x1 + 1, "Type 'Expression' is expected for left side of expression", True),
    (lambda: x1 & True, "Type 'Expression' is expected for left side of expression", True),
    (lambda: 2.5 * x1, "Type 'Expression' or 'int' is expected for expression", True),
    (lambda: x1 <= x2, "Type 'int' is expected for left side of expression", True),
    (lambda: x1 == x2, "Type 'int' is expected for left side of expression", True),
    (lambda: Sum(5, i=range(3)), "Type 'Expression' is expected for variable 'expression'", True),
    (lambda: And("x"), "Type 'Expression' is expected for variable 'expression'", True),
    (lambda: AndIt([p, 1]), "Variable 'expressions' must contain only objects of type 'Expression'", True),
    (lambda: OrIt("ab"), "Variable 'expressions' must contain only objects of type 'Expression'", True),
    (lambda: XorIt(e for e in [p, q]), "Use an iterable sequence as XorIt input argument", False),
    (lambda: SumIt(e for e in [p, q]), "Use an iterable sequence as SumIt input argument", True),
    (lambda: Equiv([p, q]), "Variable 'expressions' must contain only objects of type 'Expression'", True),
    (lambda: Implication(1, p), "Type 'Expression' is expected for variables 'if_expr' and 'then_expr'", True),
    (lambda: IfThenElse(p, q, 0),
     "Type 'Expression' is expected for variables 'if_expr', 'then_expr' and 'else_expr'", True),
])
def test_expression_refusals(package_log, build, message, logged):
    with pytest.raises(TypeError) as caught:
        build()
    assert str(caught.value) == message
    assert package_log == ([("error", message)] if logged else [])


@pytest.mark.parametrize("build, text", [
    (lambda: AndIt([]), "bx.and_s([])"),
    (lambda: OrIt(""), "bx.or_s([])"),
    (lambda: XorIt(()), "bx.xor_s([])"),
])
def test_empty_sequences_are_built_with_a_warning(package_log, build, text):
    assert str(build()) == text
    assert package_log == [("warning", "The input sequence has zero length")]


def test_expression_frame():
    assert (_expr2bx(x1), _expr2pb(x1), _expr2bx(One), _expr2pb(7)) == ("x(1).to_bx()", "x(1).to_pb()", "bx.one()", "7")
    assert type(One) is Expression and str(Zero) == "bx.zero()" and One.soft and Zero.soft
    assert (x1 != 3) is False
    with pytest.raises(TypeError):
        hash(x1)
    with pytest.raises(AttributeError):
        x1.soft = False
    with pytest.raises(AttributeError):
        AndIt([p]).ability_use_for_target  # noqa: B018
    assert SumIt(()).ability_use_for_target is True
    assert (str(p), repr(p), p.name) == ("p", "p", "p")
    for cls in (VariableProxy, Sum, And, Or, Xor, Equiv, Implication, IfThenElse, SumIt, AndIt, OrIt, XorIt):
        assert cls.__bases__ == (Expression,)
    assert encode.__all__ == ["Sum", "SumIt", "And", "AndIt", "Or", "OrIt", "Xor", "XorIt", "Equiv", "Implication",
                              "IfThenElse", "pow_expression", "Zero", "One"]
    assert encode.Sum is Sum


def test_model_variable_numbers_and_texts():
    i, j = Index("i"), Index("j")
    assert (str(i + 1), str(i - 1), str(2 * i), str(i + j), str((i + 1) + 2)) == ("i + 1", "i - 1", "2 * i",
                                                                                  "i + j", "i + 2")
    assert Index("i", "").expression == ""
    x = Variable("x", {"i": 3, "j": 4}, 1)
    assert x.shifts == [4, 1] and x(0, 0) == 1 and x(2, 3) == 12 and x(True, 0) == 5
    assert str(x[i, j + 1]) == "x(i,j + 1)" and str(x[i]) == "x(i)" and str(x[[i, j]]) == "x(i,j)"
    for items in [(1,), (1, 2, 3), (1.0, 2)]:
        with pytest.raises(TypeError):
            x(*items)
    # An index outside its dimension would name another element: refused.
    for items in [(-1, 0), (3, 0), (0, 4)]:
        with pytest.raises(IndexError):
            x(*items)
    scalar = Variable("x", {}, 7)
    assert scalar() == 7 and scalar.map == {"x[]": 7} and str(scalar[()]) == "x()"
    assert Variable("x", {"i": 2, "j": 2}, 5).map == {"x[0,0]": 5, "x[0,1]": 6, "x[1,0]": 7, "x[1,1]": 8}
    assert Variable("e", {"i": 0}, 1).map == {}
    copied = x.copy()
    copied.indexes["i"] = 9
    assert x.indexes["i"] == 3 and copied.map != x.map

"""The registry, element variables, PB operations and PB formulas of the SAT side."""

from __future__ import annotations

import itertools

import pytest

import velmar.brisel as bw
import velmar.brisel.bxpr as bx
import velmar.brisel.pbct as pb
from fennox.core.formulapb import FormulaPB
from fennox.core.manager import Manager
from fennox.core.pboperations import AddOp, PBBaseOp, PBVariable, Sum
from fennox.core.variable import Index


@pytest.fixture
def registry():
    manager = Manager()
    manager.registration_generator_variables("x")
    manager.registration_generator_variables("y")
    return manager


def test_registry_numbers_elements_and_names_auxiliaries(registry):
    x, y = registry.name2genvar["x"], registry.name2genvar["y"]
    first, second = x(1, 2), y()
    assert (first.name, first.pb_var, second.name, second.pb_var) == ("x(1,2)", 1, "y()", 2)
    again = x(1, 2)
    assert again is not first and again.bx_var is first.bx_var and again.pb_var == 1
    assert x("a", 3).name == "x(a,3)" and x((1, 2)).name == "x((1, 2))"
    assert registry.get_pb_var(1) is first.bx_var and registry.cnt_pbvar == 0
    aux = registry.get_pb_var(50, "_mine")
    assert str(aux) == "_mine_0" and registry.get_pb_var(51) is not aux
    assert str(registry.get_pb_var(51)) == "_pbct_aux_1" and registry.cnt_pbvar == 2
    assert registry.pb2name[50] == "_mine_0" and registry.name2pb["_pbct_aux_1"] == 51
    # A generator registered first stays.
    genvar = registry.name2genvar["x"]
    registry.registration_generator_variables("x")
    assert registry.name2genvar["x"] is genvar


def test_registry_reset_starts_a_fresh_context(registry):
    x = registry.name2genvar["x"]
    before = x(1)
    maps = registry.name2pb
    registry.get_pb_var(99)
    registry.reset()
    assert maps is registry.name2pb and not maps and not registry.pb2bx and registry.cnt_pbvar == 0
    after = x(1)
    assert after.pb_var == 1 and after.bx_var is not before.bx_var
    assert registry.pb_config.pb_encoder == pb.PB_Encoder_type.ADDER
    assert registry.pb_config.max_clauses_per_constraint == 1000000


def test_element_variable_forms(registry):
    element = registry.name2genvar["x"](4)
    assert element.to_bx() is element.to_bx()
    term = element.to_pb()
    assert isinstance(term, PBVariable) and term.coefficient == 1 and term is not element.to_pb()
    assert Index("i", 0, 3).range_step == 1


def test_pb_operations_scale_negate_and_flatten():
    x, y, z = PBVariable(3, "x"), PBVariable(4, "y", -2), PBVariable(5, "z")
    assert str(x) == "Var(coeff: 1; pb num: 3; bx var: x)"
    assert (-y).coefficient == 2 and y.coefficient == -2
    scaled = 3 * y
    assert scaled.coefficient == -6 and scaled.to_maxsat() == [(4, -6)]
    assert [(w.lit, w.weight) for w in scaled.to_pb()] == [(4, -6)]
    assert (x - y).to_maxsat() == [(3, 1), (4, 2)]
    doubled = 2 * (x + z)
    assert isinstance(doubled, AddOp) and doubled.to_maxsat() == [(3, 2), (5, 2)] and x.coefficient == 1
    assert (x + y + z).to_maxsat() == Sum(x, AddOp(y, z)).to_maxsat() == [(3, 1), (4, -2), (5, 1)]
    assert (x + x).to_maxsat() == [(3, 1), (3, 1)] and (0 * x).to_maxsat() == [(3, 0)]
    pair = AddOp(PBVariable(3, "a"), PBVariable(4, "b", -1))
    texts = "Var(coeff: 1; pb num: 3; bx var: a), Var(coeff: -1; pb num: 4; bx var: b)"
    assert str(pair) == f"AddOp({texts})"
    assert str(Sum(pair.first_variable, pair.second_variable)) == f"Sum({texts})"
    empty = Sum()
    assert str(empty) == "Sum()" and empty.to_pb() == [] and empty.to_maxsat() == []
    assert isinstance(-empty, Sum) and (-empty).variables == () and (2 * empty).variables == ()


@pytest.mark.parametrize("build, error", [
    (lambda x: (x + 5).to_pb(), AttributeError),
    (lambda x: x * 2, TypeError),
    (lambda x: 5 + x, TypeError),
    (lambda x: (2.5 * x).to_pb(), TypeError),
    (lambda x: PBBaseOp(), TypeError),
])
def test_pb_operations_refusals(build, error):
    with pytest.raises(error):
        build(PBVariable(1, "x"))


def _satisfying(formula, names):
    """Every assignment of the named variables under which the formula holds."""
    result = []
    for values in itertools.product([0, 1], repeat=len(names)):
        point = dict(zip(names, values))
        if _evaluate(formula, point):
            result.append(values)
    return result


def _evaluate(expr, point):
    text = str(expr)
    if text == "1":
        return True
    if text == "0":
        return False
    kind = type(expr).__name__
    if kind == "And":
        return all(_evaluate(a, point) for a in expr.get_args())
    if kind == "Or":
        return any(_evaluate(a, point) for a in expr.get_args())
    if text.startswith("~"):
        return not point[text[1:]]
    return bool(point[text])


@pytest.mark.parametrize("comparator, bound, holds", [
    (pb.Comparator_type.LEQ, 1, lambda s: s <= 1),
    (pb.Comparator_type.GEQ, 2, lambda s: s >= 2),
    (pb.Comparator_type.BOTH, 2, lambda s: s == 2),
])
def test_formula_encodes_comparison_over_elements(registry, comparator, bound, holds):
    x = registry.name2genvar["x"]
    elements = [x(i) for i in range(3)]
    formula = FormulaPB(Sum(*[e.to_pb() for e in elements]), comparator, bound).to_bx(registry)
    auxiliaries = [registry.pb2name[n] for n in registry.pb2name if n > 3]
    names = [e.name for e in elements] + auxiliaries
    projected = {values[:3] for values in _satisfying(formula, names)}
    expected = {values for values in itertools.product([0, 1], repeat=3) if holds(sum(values))}
    assert projected == expected


def test_formula_constant_results(registry):
    x = registry.name2genvar["x"]
    always = FormulaPB(x(0).to_pb() + x(1).to_pb(), pb.Comparator_type.LEQ, 5).to_bx(registry)
    never = FormulaPB(x(0).to_pb() + x(1).to_pb(), pb.Comparator_type.GEQ, 3).to_bx(registry)
    assert str(always) == str(bx.one()) and str(never) == str(bx.zero())
    single = FormulaPB(x(0).to_pb(), pb.Comparator_type.LEQ, 0).to_bx(registry)
    assert str(single) == "~x(0)"


@pytest.mark.parametrize("minimization, expected", [(True, ["~x(0)", "x(1)", "x(2)"]),
                                                     (False, ["x(0)", "~x(1)", "~x(2)"])])
def test_formula_to_maxsat_polarity(registry, minimization, expected):
    x = registry.name2genvar["x"]
    terms = 3 * x(0).to_pb() - 2 * x(1).to_pb() + 0 * x(2).to_pb()
    formula, weights = FormulaPB(terms, None, None).to_maxsat(registry, minimization)
    assert [str(a) for a in formula.get_args()] == expected and weights == [3, 2, 0]
    empty, none = FormulaPB(Sum(), None, None).to_maxsat(registry, True)
    assert str(empty) == str(bx.one()) and none == []
    single, one = FormulaPB(x(0).to_pb(), None, None).to_maxsat(registry, False)
    assert str(single) == "x(0)" and one == [1]

"""The submodule velmar.brisel.bxpr: expression classes, Python subclasses of
BaseExpr, context lifetimes, arrays, iterators and functions."""

from __future__ import annotations

import gc
import os
import subprocess
import sys
import textwrap

import pytest

from velmar.brisel import bxpr

K = bxpr.Kind


@pytest.fixture
def ctx():
    return bxpr.Context()


@pytest.fixture
def abc(ctx):
    return ctx.get_var("a"), ctx.get_var("b"), ctx.get_var("c")


def models(e, variables):
    """The assignments (tuples of 0/1 in the order of variables) that satisfy e."""
    found = set()
    for point in _walk(bxpr.points_iter(variables), bxpr.points_iter()):
        if e.restrict(point).simplify().kind == K.ONE:
            found.add(tuple(int(point[v].kind == K.ONE) for v in variables))
    return found


def _walk(it, end):
    values = []
    while it != end:
        values.append(it.get_value())
        it.next()
    return values


def test_kind_enumeration_and_version():
    assert K.ITE.value == 27 and K.LOG.value == 4
    assert not hasattr(bxpr, "ITE")
    assert bxpr.__version__ == bxpr.get_version() == "2.7.2"


# class, constructor arguments (ctx given), kind, Python bases checked
CLASSES = [
    ("Zero", lambda c, a: bxpr.Zero(), K.ZERO, bxpr.Known),
    ("One", lambda c, a: bxpr.One(), K.ONE, bxpr.Known),
    ("Logical", lambda c, a: bxpr.Logical(), K.LOG, bxpr.Unknown),
    ("Illogical", lambda c, a: bxpr.Illogical(), K.ILL, bxpr.Unknown),
    ("Known", lambda c, a: bxpr.Known(K.ONE, True), K.ONE, bxpr.Constant),
    ("Unknown", lambda c, a: bxpr.Unknown(K.LOG), K.LOG, bxpr.Constant),
    ("Constant", lambda c, a: bxpr.Constant(K.ZERO), K.ZERO, bxpr.Atom),
    ("Atom", lambda c, a: bxpr.Atom(K.VAR), K.VAR, bxpr.BaseExpr),
    ("Variable", lambda c, a: bxpr.Variable(c, 1), K.VAR, bxpr.Literal),
    ("Complement", lambda c, a: bxpr.Complement(c, 0), K.COMP, bxpr.Literal),
    ("Literal", lambda c, a: bxpr.Literal(K.VAR, c, 1), K.VAR, bxpr.Atom),
    ("Nor", lambda c, a: bxpr.Nor(False, a), K.NOR, bxpr.NegativeOperator),
    ("Nand", lambda c, a: bxpr.Nand(False, a), K.NAND, bxpr.NegativeOperator),
    ("Xnor", lambda c, a: bxpr.Xnor(False, a), K.XNOR, bxpr.NegativeOperator),
    ("Unequal", lambda c, a: bxpr.Unequal(False, a), K.NEQ, bxpr.NegativeOperator),
    ("Or", lambda c, a: bxpr.Or(False, a), K.OR, bxpr.LatticeOperator),
    ("And", lambda c, a: bxpr.And(False, a), K.AND, bxpr.LatticeOperator),
    ("Xor", lambda c, a: bxpr.Xor(False, a), K.XOR, bxpr.Operator),
    ("Equal", lambda c, a: bxpr.Equal(False, a), K.EQ, bxpr.Operator),
    ("NotImplies", lambda c, a: bxpr.NotImplies(False, a[0], a[1]), K.NIMPL, bxpr.NegativeOperator),
    ("Implies", lambda c, a: bxpr.Implies(False, a[0], a[1]), K.IMPL, bxpr.Operator),
    ("NotIfThenElse", lambda c, a: bxpr.NotIfThenElse(False, *a), K.NITE, bxpr.NegativeOperator),
    ("IfThenElse", lambda c, a: bxpr.IfThenElse(False, *a), K.ITE, bxpr.Operator),
    ("Operator", lambda c, a: bxpr.Operator(K.OR, False, a), K.OR, bxpr.BaseExpr),
    ("NegativeOperator", lambda c, a: bxpr.NegativeOperator(K.NOR, False, a), K.NOR, bxpr.Operator),
    ("LatticeOperator", lambda c, a: bxpr.LatticeOperator(K.AND, False, a), K.AND, bxpr.Operator),
]


@pytest.mark.parametrize("name,make,kind,base", CLASSES, ids=[c[0] for c in CLASSES])
def test_constructors_build_their_class_and_kind(ctx, abc, name, make, kind, base):
    e = make(ctx, list(abc))
    assert type(e).__name__ == name
    assert isinstance(e, base) and isinstance(e, bxpr.BaseExpr)
    assert e.kind == kind and e.get_kind() == kind


BAD_KINDS = [
    ("Atom", lambda c: bxpr.Atom(K.AND)),
    ("Constant", lambda c: bxpr.Constant(K.VAR)),
    ("Known kind", lambda c: bxpr.Known(K.LOG, True)),
    ("Known value", lambda c: bxpr.Known(K.ZERO, True)),
    ("Unknown", lambda c: bxpr.Unknown(K.ONE)),
    ("Literal", lambda c: bxpr.Literal(K.OR, c, 1)),
    ("Operator", lambda c: bxpr.Operator(K.VAR, False, [])),
    ("NegativeOperator", lambda c: bxpr.NegativeOperator(K.OR, False, [])),
    ("LatticeOperator", lambda c: bxpr.LatticeOperator(K.XOR, False, [])),
]


@pytest.mark.parametrize("make", [b[1] for b in BAD_KINDS], ids=[b[0] for b in BAD_KINDS])
def test_constructors_refuse_kinds_of_other_classes(ctx, make):
    with pytest.raises(ValueError, match="cannot be made with the kind|differs from its kind"):
        make(ctx)


def test_context_members(ctx):
    assert ctx.get_name("", 0) is False
    a = ctx.get_var("a")
    assert ctx.get_var("a") is a and a.get_id() == 1
    assert ctx.get_name("", a.get_id()) is True
    assert ctx.get_lit(0).kind == K.COMP and ctx.get_lit(99) is None
    assert abs(ctx.get_lit(0)) is a and bxpr.abs_(ctx.get_lit(0)) is a
    assert a.get_ctx() is ctx
    assert ctx.remove_var("a") is True and ctx.remove_var("a") is False


def test_text_forms_and_operators(abc):
    a, b, _ = abc
    e = a | b
    assert str(e) == repr(e) == "Or(a, b)" and bytes(e) == b"Or(a, b)"
    assert e.to_string("") is True
    assert str(b.__ror__(a)) == "Or(b, a)"
    assert str(a & b) == "And(a, b)" and str(a ^ b) == "Xor(a, b)"
    assert str(~a) == "~a" and str(a.not_()) == "~a"
    assert e.to_dot("") is True
    pair = a + b
    assert isinstance(pair, bxpr.Array) and list(pair) == [a, b]
    assert len(3 * a) == len(a * 3) == 3
    for bad in (lambda: a | 1, lambda: a * -1, lambda: a & "x"):
        with pytest.raises(TypeError):
            bad()


def test_operations_agree_with_truth_tables(abc):
    a, b, c = abc
    v = [a, b, c]
    e = bxpr.ite(a, b, c)
    expected = {(x, y, z) for x in (0, 1) for y in (0, 1) for z in (0, 1) if (y if x else z)}
    for form in (e, e.to_cnf(), e.to_dnf(), e.to_binop(), e.to_latop(), e.to_posop(), e.to_nnf(), e.simplify()):
        assert models(form, v) == expected, str(form)
    assert e.equiv(e.to_cnf()) and not e.equiv(a)
    assert e.support() == {a, b, c} and e.degree() == 3
    ok, point = e.sat()
    assert ok and models(e, v) >= {tuple(int(point[x].kind == K.ONE) for x in v)}
    assert (a & ~a).sat() == (False, None)
    assert str(e.restrict({a: bxpr.one()}).simplify()) == "b"
    assert str(e.compose({a: bxpr.zero()}).simplify()) == "c"
    assert str(e.restrict2([a], [bxpr.one()]).simplify()) == "b"
    assert e.to_cnf().is_cnf() and e.to_dnf().is_dnf()
    assert (a | b).depth() == 1 and (a | b).size() == 3
    assert bxpr.Or.identity().kind == K.ZERO and bxpr.And.dominator().kind == K.ZERO
    assert bxpr.Xor.identity().kind == K.ZERO
    op = a | (b & c)
    assert op.get_args()[0] is a and not op.is_clause() and (a | b).is_clause()
    for f in (e.expand([a]), e.smoothing([a]), e.consensus([a]), e.derivative([a])):
        assert isinstance(f, bxpr.BaseExpr)


def test_tseytin_is_satisfiable_exactly_with_the_expression(ctx, abc):
    a, b, c = abc
    e = bxpr.xor_([a, b, c])
    t = e.tseytin(ctx, "t")
    assert t.is_cnf()
    for point in _walk(bxpr.points_iter([a, b, c]), bxpr.points_iter()):
        assert t.restrict(point).sat()[0] == (e.restrict(point).simplify().kind == K.ONE)


def test_subclass_members_are_the_same_virtual_operations(abc):
    assert bxpr.Zero().is_dnf() is True and bxpr.One().is_cnf() is True
    assert bxpr.BaseExpr.is_dnf(bxpr.Zero()) == bxpr.Zero.is_dnf(bxpr.Zero())


@pytest.mark.parametrize(
    "call",
    [
        lambda a: a | None,
        lambda a: bxpr.or_([a, None]),
        lambda a: bxpr.Or(False, [None]),
        lambda a: bxpr.ite(None, a, a),
        lambda a: bxpr.Array([a, None]),
        lambda a: bxpr.Array([a]).__setitem__(0, None),  # type: ignore[assignment]
        lambda a: a.compose({a: None}),
        lambda a: a.restrict({None: bxpr.one()}),
        lambda a: bxpr.domain_iter(None),
        lambda a: bxpr.cf_iter(None, [a]),
        lambda a: bxpr.points_iter([None]),
        lambda a: bxpr.Variable(None, 1),
    ],
    ids=["operand", "list", "constructor", "ite", "array", "array-set", "compose", "point-key", "domain_iter",
         "cf_iter", "points_iter", "context"],
)
def test_none_is_refused_where_an_expression_is_expected(abc, call):
    with pytest.raises((TypeError, ValueError)):
        call(abc[0])


# ---- lifetimes ----


def test_a_deleted_context_still_names_its_literals():
    ctx = bxpr.Context()
    a, b = ctx.get_var("a"), ctx.get_var("b")
    e = (a | ~b).tseytin(ctx, "aux")
    text = str(e)
    neg = ~a
    del ctx
    gc.collect()
    assert str(a) == "a" and str(neg) == "~a" and str(e) == text
    revived = a.get_ctx()
    assert isinstance(revived, bxpr.Context) and revived.get_var("a") is a


def test_literals_made_from_python_keep_their_context():
    ctx = bxpr.Context()
    ctx.get_var("x")
    v = bxpr.Variable(ctx, 1)
    del ctx
    gc.collect()
    assert str(v) == "x" and str(bxpr.Or(False, [v])) == "Or(x)"


def test_expression_outlives_every_python_name():
    def build():
        ctx = bxpr.Context()
        return bxpr.and_([ctx.get_var("p"), ctx.get_var("q")])

    e = build()
    gc.collect()
    assert str(e) == "And(p, q)"


# ---- Python subclasses of BaseExpr ----


class Leaf(bxpr.BaseExpr):
    def __init__(self):
        super().__init__(bxpr.Kind.VAR)
        self.calls = []

    def depth(self):
        return 3

    def simplify(self):
        self.calls.append("simplify")
        return self

    def op_lsh(self, text):
        text += "leaf"  # a copy: the caller's text stays unchanged

    def _sat(self):
        return (False, None)


def test_base_expr_without_overrides_names_the_missing_operation():
    e = bxpr.BaseExpr(K.AND)
    assert e.kind == K.AND and e.get_kind() == K.AND
    for call, name in ((e.depth, "depth"), (e.simplify, "simplify"), (e.sat, "simplify"), (lambda: str(e), "op_lsh")):
        with pytest.raises(RuntimeError, match=f'Tried to call pure virtual function "BaseExpr::{name}"'):
            call()


def test_subclass_answers_library_calls():
    leaf = Leaf()
    assert leaf.depth() == 3
    assert str(leaf) == ""  # op_lsh wrote into a copy
    assert leaf.sat() == (False, None)
    assert leaf.calls == ["simplify"]


def test_subclass_calling_the_base_operation_does_not_recurse():
    class Super(bxpr.BaseExpr):
        def simplify(self):
            return super().simplify()

    with pytest.raises(RuntimeError, match='"BaseExpr::simplify"'):
        Super(K.VAR).sat()


def test_subclass_errors_and_bad_results_reach_the_caller():
    class Raising(bxpr.BaseExpr):
        def simplify(self):
            raise KeyError("inside")

    class ReturnsNone(bxpr.BaseExpr):
        def simplify(self):
            return None

    with pytest.raises(KeyError, match="inside"):
        Raising(K.VAR).sat()
    with pytest.raises(RuntimeError, match="returned None"):
        ReturnsNone(K.VAR).sat()


def test_restrict_is_looked_up_under_its_library_name():
    class OnlyRestrict(bxpr.BaseExpr):
        def restrict(self, point):
            return self

    e = OnlyRestrict(K.VAR)
    assert e.restrict({}) is e  # the Python method itself
    with pytest.raises(RuntimeError, match='"BaseExpr::restrict_"'):
        bxpr.BaseExpr.restrict(e, {})


class Deep(bxpr.BaseExpr):
    """A node of its own class answering the library's walks."""

    def __init__(self):
        super().__init__(K.VAR)
        self.calls = []

    def depth(self):
        return 3

    def size(self):
        return 5

    def simplify(self):
        self.calls.append("simplify")
        return self

    def to_cnf(self):
        self.calls.append("to_cnf")
        return bxpr.one()

    def to_dnf(self):
        self.calls.append("to_dnf")
        return bxpr.zero()

    def to_posop(self):
        return bxpr.zero()

    def compose(self, mapping):
        return bxpr.one()

    def restrict_(self, point):
        self.calls.append("restrict_")
        return bxpr.one()

    def op_lsh(self, text):
        pass


@pytest.mark.parametrize(
    "call, expected, calls",
    [
        pytest.param(lambda d, x: bxpr.Or(False, [d]).depth(), 4, [], id="depth"),
        pytest.param(lambda d, x: (bxpr.Or(False, [d, x]) & x).depth(), 5, [], id="depth-below-two"),
        pytest.param(lambda d, x: bxpr.Or(False, [d, x]).size(), 3 + 4, [], id="size"),
        pytest.param(lambda d, x: str(bxpr.Or(False, [d, x]).simplify()), "Or(, x)", ["simplify"], id="simplify"),
        pytest.param(lambda d, x: str(bxpr.Or(False, [d, x]).to_cnf()), "x", ["to_dnf"], id="to_cnf-below-or"),
        pytest.param(lambda d, x: str(bxpr.And(False, [d, x]).to_dnf()), "x", ["to_cnf"], id="to_dnf-below-and"),
        pytest.param(lambda d, x: str(bxpr.Or(False, [d, x]).to_posop()), "Or(0, x)", [], id="to_posop"),
        pytest.param(lambda d, x: str(bxpr.Or(False, [d, x]).compose({})), "Or(1, x)", [], id="compose"),
        pytest.param(lambda d, x: bxpr.Or(False, [d, x]).restrict({}).kind, K.ONE, ["restrict_"], id="restrict"),
    ],
)
def test_library_operations_call_the_overrides_of_a_python_node(ctx, call, expected, calls):
    d = Deep()
    assert call(d, ctx.get_var("x")) == expected
    assert d.calls == calls


def test_restricting_an_operator_over_a_node_without_restrict_names_restrict_(ctx):
    class OnlyRestrict(bxpr.BaseExpr):
        def restrict(self, point):
            return self

    e = bxpr.Or(False, [OnlyRestrict(K.VAR), ctx.get_var("x")])
    with pytest.raises(RuntimeError, match='Tried to call pure virtual function "BaseExpr::restrict_"'):
        e.restrict({})
    with pytest.raises(RuntimeError, match='"BaseExpr::depth"'):
        bxpr.Or(False, [bxpr.BaseExpr(K.OR)]).depth()


def test_subclasses_of_library_classes_keep_the_library_behaviour(ctx):
    class TaggedOr(bxpr.Or):
        tag = "t"

    a = ctx.get_var("a")
    e = TaggedOr(False, [a, ~a])
    assert e.tag == "t" and str(e) == "Or(a, ~a)" and e.simplify().kind == K.ONE and e.depth() == 1


def test_subclass_inside_an_expression_stays_alive(ctx):
    def build():
        return bxpr.Or(False, [Leaf(), ctx.get_var("x")])

    e = build()
    gc.collect()
    inner = e.get_args()[0]
    assert isinstance(inner, Leaf) and inner.depth() == 3
    assert str(e) == "Or(, x)"


# ---- arrays ----


def test_array_members(abc):
    a, b, c = abc
    arr = bxpr.Array([a, b, c])
    assert len(arr) == arr.size() == 3 and len(bxpr.Array()) == 0
    assert arr[-1] is c and arr.get_item(0) is a
    assert [x for x in arr] == [a, b, c]
    assert arr.get_slice(0, 2) == [a, b]
    arr[1] = c
    assert arr[1] is c
    arr.set_item(1, b)
    assert str(arr) == repr(arr) == arr.to_string()
    assert len(bxpr.Array([a]) * 3) == len(3 * bxpr.Array([a])) == len(bxpr.Array([a]).mul(3)) == 3
    assert list(arr + bxpr.Array([a])) == [a, b, c, a] and len(arr.plus(arr)) == 6
    assert len(arr | arr) == len(arr.and_(arr)) == len(~arr) == len(arr.invert()) == 3
    assert str(arr.or_reduce()) == "Or(a, b, c)" and arr.and_reduce().kind == K.AND
    assert arr.equiv(bxpr.Array([a, b, c])) and len(arr.zext(2)) == len(arr.sext(1)) + 1
    shifted, out = arr.lsh(bxpr.Array([bxpr.zero()]))
    assert len(shifted) == 3 and len(out) == 1
    assert len(arr.arsh(1)[1]) == 3 and len(arr.rsh(bxpr.Array([a]))[0]) == 1
    assert len(arr.simplify()) == 3 and arr.restrict({a: bxpr.one()})[0].kind == K.ONE
    assert arr.compose({a: b})[0] is b and arr.restrict2([a], [bxpr.zero()])[0].kind == K.ZERO
    assert list(arr.begin()) == [a, b, c] and list(arr.end()) == []


def test_array_iterator_keeps_the_array_alive(abc):
    it = iter(bxpr.Array(list(abc)))
    gc.collect()
    assert list(it) == list(abc)


@pytest.mark.parametrize(
    "call,error",
    [
        (lambda arr: arr[3], IndexError),
        (lambda arr: arr[-4], IndexError),
        (lambda arr: arr.set_item(7, arr[0]), IndexError),
        (lambda arr: bxpr.Array()[0], IndexError),
        (lambda arr: arr.get_slice(2, 1), ValueError),
        (lambda arr: arr[1.5], TypeError),
        (lambda arr: arr[2**40], TypeError),
        (lambda arr: arr * -1, TypeError),
    ],
    ids=["past-end", "before-start", "set-past-end", "empty", "slice-reversed", "float", "huge", "negative-count"],
)
def test_array_refuses_bad_indexes(abc, call, error):
    with pytest.raises(error):
        call(bxpr.Array(list(abc)))


# ---- iterators ----


def test_iterators_walk_their_items(abc):
    a, b, c = abc
    e = a | b
    assert len(_walk(bxpr.sat_iter(e), bxpr.sat_iter())) == 3
    assert all(e.restrict(p).simplify().kind == K.ONE for p in _walk(bxpr.sat_iter(e), bxpr.sat_iter()))
    assert _walk(bxpr.sat_iter(a & ~a), bxpr.sat_iter()) == []
    spaces = _walk(bxpr.space_iter(2), bxpr.space_iter())
    assert sorted(map(tuple, spaces)) == [(False, False), (False, True), (True, False), (True, True)]
    assert len(_walk(bxpr.points_iter([a, b]), bxpr.points_iter())) == 4
    assert len(_walk(bxpr.terms_iter([a, b]), bxpr.terms_iter())) == 4
    assert len(_walk(bxpr.terms_iter([a, ~b]), bxpr.terms_iter())) == 4
    assert len(_walk(bxpr.domain_iter(a & c), bxpr.domain_iter())) == 4
    cofactors = _walk(bxpr.cf_iter(e, [a]), bxpr.cf_iter())
    assert sorted(str(f.simplify()) for f in cofactors) == ["1", "b"]
    nodes = _walk(bxpr.dfs_iter(e), bxpr.dfs_iter())
    assert nodes[-1] is e and set(nodes[:2]) == {a, b}


def test_next_returns_a_copy_at_the_same_position(abc):
    it = bxpr.space_iter(2)
    copy = it.next()
    assert copy is not it and copy == it and copy.get_value() == it.get_value()
    assert it.parity() is True
    assert (it == 3) is False


def test_end_markers_stay_at_the_end():
    for cls in (bxpr.dfs_iter, bxpr.sat_iter, bxpr.space_iter, bxpr.points_iter, bxpr.terms_iter,
                bxpr.domain_iter, bxpr.cf_iter):
        end = cls()
        end.next()
        assert end == cls()
        end.get_value()


# ---- functions ----


def test_module_functions_match_their_twins(abc):
    a, b, c = abc
    for name in ("or_", "nor", "and_", "nand", "xor_", "xnor", "eq", "neq"):
        one, two = getattr(bxpr, name), getattr(bxpr, name.rstrip("_") + "2")
        assert one([a, b]).equiv(two([a, b])), name
        simple, simple2 = getattr(bxpr, name.rstrip("_") + "_s"), getattr(bxpr, name.rstrip("_") + "_s2")
        assert simple([a, b]).equiv(one([a, b])) and simple2([a, b]).equiv(one([a, b])), name
    assert bxpr.nor([a, b]).equiv(~bxpr.or_([a, b]))
    assert str(bxpr.onehot0b([a, b, c])) == str(bxpr.onehot0([a, b, c]))
    assert str(bxpr.onehot2([a, b, c])) == str(bxpr.onehot([a, b, c]))
    assert models(bxpr.onehot([a, b, c]), [a, b, c]) == {(1, 0, 0), (0, 1, 0), (0, 0, 1)}
    assert models(bxpr.onehot0([a, b]), [a, b]) == {(0, 0), (1, 0), (0, 1)}
    assert bxpr.impl(a, b).equiv(~a | b) and bxpr.nimpl(a, b).equiv(a & ~b)
    assert bxpr.ite_s(a, b, c).equiv(bxpr.ite(a, b, c)) and bxpr.nite(a, b, c).equiv(~bxpr.ite(a, b, c))
    assert bxpr.impl_s(a, a).kind == K.ONE and bxpr.nimpl_s(a, a).kind == K.ZERO
    assert bxpr.nite_s(a, b, b).equiv(~b)
    assert str(bxpr.not_(a)) == "~a"
    assert [f().kind for f in (bxpr.zero, bxpr.one, bxpr.logical, bxpr.illogical)] == [K.ZERO, K.ONE, K.LOG, K.ILL]


def test_a_100000_deep_chain_passes_every_walk(ctx):
    xs = [ctx.get_var(f"x{i}") for i in range(16)]
    e = xs[0]
    for i in range(1, 100_000):
        e = bxpr.Or(False, [e, xs[i % 16]]) if i % 2 else bxpr.And(False, [e, ~xs[i % 16]])
    assert e.depth() == 99_999
    assert str(e).startswith("Or(And(Or(")
    assert e.simplify() is not None
    assert e.tseytin(ctx, "t").is_cnf()
    assert e.sat()[0] is True
    del e
    gc.collect()


# ---- sizes ----


def test_a_100000_term_disjunction_goes_through_every_operation_in_linear_time(tmp_path):
    # Run apart under a timeout: an operation taking time quadratic in the
    # chain would run for many minutes.
    code = textwrap.dedent(
        """
        from velmar.brisel import bxpr
        ctx = bxpr.Context()
        xs = [ctx.get_var(f"x{i}") for i in range(100_000)]
        e = xs[0]
        for x in xs[1:]:
            e = e | x
        s = e.simplify()
        assert s.kind == bxpr.Kind.OR and len(s.get_args()) == 100_000
        assert len(e.to_cnf().get_args()) == len(e.to_dnf().get_args()) == 100_000
        assert e.restrict({xs[5]: bxpr.one()}).kind == bxpr.Kind.ONE
        assert len(e.restrict({xs[0]: bxpr.zero()}).get_args()) == 99_999
        assert e.compose({xs[0]: ~xs[1]}).simplify().kind == bxpr.Kind.ONE
        assert e.tseytin(ctx, "t").is_cnf()
        assert len(str(e)) == len(str(s)) + 4 * (100_000 - 2)
        assert e.sat()[0] is True
        x = xs[0]
        for v in xs[1:]:
            x = x ^ v
        assert len((x ^ xs[0]).simplify().get_args()) == 99_999
        print("ok")
        """
    )
    result = subprocess.run(
        [sys.executable, "-P", "-c", code], cwd=tmp_path, capture_output=True, text=True, timeout=120,
        env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)},
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "ok"


def test_wide_xor_is_satisfiable_through_the_clause_form_of_linear_size(ctx):
    xs = [ctx.get_var(f"v{i}") for i in range(300)]
    ok, point = bxpr.xor_(xs).sat()
    assert ok and len(point) == 300
    assert sum(value.kind == K.ONE for value in point.values()) % 2 == 1
    assert bxpr.xor_(xs).equiv(bxpr.xor_(list(reversed(xs))))


@pytest.mark.parametrize(
    "call, match",
    [
        pytest.param(lambda xs: xs[0] * 10**9, "array of 1000000000 elements is refused", id="repeat"),
        pytest.param(lambda xs: bxpr.Array(xs[:4]) * (1 << 23), "array of", id="array-repeat"),
        pytest.param(lambda xs: bxpr.Array(xs[:1]).zext(4_000_000_000), "array of", id="zext"),
        pytest.param(lambda xs: bxpr.xor_(xs[:24]).to_cnf(), "normal form would have more than", id="xor-cnf"),
        pytest.param(lambda xs: bxpr.xnor(xs[:24]).to_dnf(), "normal form would have more than", id="xnor-dnf"),
        pytest.param(
            lambda xs: bxpr.or_([xs[i] & xs[i + 1] for i in range(0, 40, 2)]).to_cnf(),
            "normal form would have more than", id="product",
        ),
    ],
)
def test_sizes_beyond_the_caps_are_refused(ctx, call, match):
    xs = [ctx.get_var(f"v{i}") for i in range(40)]
    with pytest.raises(ValueError, match=match):
        call(xs)

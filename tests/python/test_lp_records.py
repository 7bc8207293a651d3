"""row_info, column_info and variable_block_info of velmar.brisel."""

import math

import pytest

from velmar import brisel as b

INF = math.inf
NO_INDEX = 2**64 - 1
IT = b.ineq_type
VT = b.var_type


# ---- row_info


@pytest.mark.parametrize(
    "getter, expected",
    [
        ("get_name", ""),
        ("get_left_border", -INF),
        ("get_right_border", INF),
        ("get_ineq_type", IT.unknown),
        ("get_ineq_char", ""),
        ("is_border_free", True),
        ("is_border_fixed", False),
        ("validate_border", True),
        ("left_border_to_string", "-inf"),
        ("right_border_to_string", "+inf"),
    ],
    ids=lambda v: v if isinstance(v, str) else None,
)
def test_default_row(getter, expected):
    assert getattr(b.row_info(), getter)() == expected


def test_row_constructor_keeps_given_borders_and_type():
    # No derivation of the type from the borders and no check of their order.
    r = b.row_info("c1", IT.greater_equal, 5, -5)
    assert (r.get_name(), r.get_ineq_type(), r.get_left_border(), r.get_right_border()) == (
        "c1",
        IT.greater_equal,
        5.0,
        -5.0,
    )
    assert not r.validate_border()
    kw = b.row_info("c2", IT.less_equal, right=3)
    assert (kw.get_left_border(), kw.get_right_border()) == (-INF, 3.0)


def test_row_copy_is_independent():
    r = b.row_info("a", IT.equality, 1, 1)
    c = b.row_info(r)
    c.set_name("b")
    c.set_borders(0, 2)
    assert (r.get_name(), r.get_left_border(), c.get_name(), c.get_left_border()) == ("a", 1.0, "b", 0.0)


def test_border_fixed_depends_on_type_not_only_borders():
    r = b.row_info("r", IT.equality, 2, 2)
    assert r.is_border_fixed()
    r.set_ineq_type(IT.less_equal)
    assert not r.is_border_fixed()
    assert (r.get_left_border(), r.get_right_border()) == (2.0, 2.0)


def test_row_setters_and_arithmetic():
    r = b.row_info("r", IT.less_equal, 1, 4)
    r.add_left_border(0.5)
    r.add_right_border(-1)
    assert r.get_range() == 1.5
    r.set_name_iet("s", IT.objective)
    assert (r.get_name(), r.get_ineq_char(), r.get_left_border()) == ("s", "N", 1.5)
    r.reset_borders()
    assert (r.get_left_border(), r.get_right_border(), r.get_ineq_type()) == (-INF, INF, IT.unknown)


@pytest.mark.parametrize(
    "value, text",
    [
        pytest.param(-INF, "-inf", id="-inf"),
        pytest.param(INF, "+inf", id="+inf"),
        pytest.param(3.0, "3", id="int"),
        pytest.param(-7.0, "-7", id="negative-int"),
        pytest.param(2.5, "2.5", id="fraction"),
        pytest.param(1.0000000000000002, "1", id="near-int"),
        pytest.param(1e-3, "0.001", id="small"),
        pytest.param(1e300, "1e+300", id="huge"),
        pytest.param(math.nan, "nan", id="nan"),
    ],
)
def test_value_to_text(value, text):
    r = b.row_info("r", IT.equality, value, value)
    assert r.left_border_to_string() == text
    assert r.right_border_to_string() == text
    c = b.column_info("x", value, value)
    assert c.lower_var_bound_to_str() == text
    assert c.upper_var_bound_to_str() == text


@pytest.mark.parametrize(
    "iet, left, right, line",
    [
        pytest.param(IT.equality, 2, 2, "<r>       2   =       2", id="equality"),
        pytest.param(IT.less_equal, -INF, 10, "<r>    -inf  <=      10", id="less_equal"),
        pytest.param(IT.greater_equal, 0.5, INF, "<r>     0.5  >=    +inf", id="greater_equal"),
        pytest.param(IT.objective, -INF, INF, "<r>    -inf [obj]    +inf", id="objective"),
        pytest.param(IT.unknown, -INF, INF, "<r>    -inf        +inf", id="unknown"),
    ],
)
def test_row_to_string(iet, left, right, line):
    assert b.row_info("r", iet, left, right).to_string() == line


# ---- names


NAME_HOLDERS = {
    "row_info.set_name": lambda n: _set_and_get(b.row_info(), n),
    "row_info()": lambda n: b.row_info(n, IT.equality).get_name(),
    "row_info.set_name_iet": lambda n: _set_iet_and_get(n),
    "column_info.set_name": lambda n: _set_and_get(b.column_info(), n),
    "column_info()": lambda n: b.column_info(n).get_name(),
    "variable_block_info()": lambda n: b.variable_block_info(n, b.mdn_shape(2)).get_name(),
    "linear_expression()": lambda n: b.linear_expression(n, IT.equality).get_name(),
}


def _set_and_get(record, name):
    record.set_name(name)
    return record.get_name()


def _set_iet_and_get(name):
    r = b.row_info()
    r.set_name_iet(name, IT.less_equal)
    return r.get_name()


@pytest.mark.parametrize("holder", list(NAME_HOLDERS), ids=list(NAME_HOLDERS))
def test_long_names_keep_their_first_250_bytes(holder):
    name = "".join(chr(ord("a") + i % 26) for i in range(300))
    assert NAME_HOLDERS[holder](name) == name[:250]
    assert NAME_HOLDERS[holder]("\u00e9t\u00e9") == "\u00e9t\u00e9"


@pytest.mark.parametrize("holder", list(NAME_HOLDERS), ids=list(NAME_HOLDERS))
def test_name_cut_inside_a_character_fails_to_decode(holder):
    # 1 + 2 * 200 bytes: the 250-byte cut splits the 125th two-byte character.
    with pytest.raises(UnicodeDecodeError):
        NAME_HOLDERS[holder]("a" + "\u00e9" * 200)


# ---- column_info


def test_default_column():
    c = b.column_info()
    assert not c.is_valid()
    assert c.get_name() == "invalid_column_name"
    assert (c.get_lower_var_bound(), c.get_upper_var_bound()) == (0.0, INF)
    assert c.get_var_block_index() == NO_INDEX
    assert c.get_var_type() == VT.floating
    assert c.is_default_bound() and c.is_var_positive()


def test_column_constructor_defaults_and_keywords():
    c = b.column_info("x")
    assert c.is_valid()
    assert (c.get_lower_var_bound(), c.get_upper_var_bound(), c.get_var_block_index()) == (0.0, INF, NO_INDEX)
    k = b.column_info("y", upper_var_bound=4, var_tp=VT.integer, var_block_index=3)
    assert (k.get_upper_var_bound(), k.get_var_type(), k.get_var_block_index()) == (4.0, VT.integer, 3)


def test_binary_type_forces_bounds_only_where_documented():
    made = b.column_info("x", -5, 5, 0, VT.binary)
    assert (made.get_lower_var_bound(), made.get_upper_var_bound()) == (0.0, 1.0)

    by_type = b.column_info("x", -5, 5)
    by_type.set_var_type(VT.binary)
    assert (by_type.get_lower_var_bound(), by_type.get_upper_var_bound()) == (0.0, 1.0)

    by_flag = b.column_info("x", -5, 5)
    by_flag.set_binary()
    assert by_flag.is_binary()
    assert (by_flag.get_lower_var_bound(), by_flag.get_upper_var_bound()) == (-5.0, 5.0)


@pytest.mark.parametrize(
    "lower, upper, scope, predicate",
    [
        pytest.param(0, INF, b.var_scope_type.positive, "is_var_positive", id="positive"),
        pytest.param(-INF, 0, b.var_scope_type.negative, "is_var_negative", id="negative"),
        pytest.param(-INF, INF, b.var_scope_type.free, "is_var_free", id="free"),
        pytest.param(3, 3, b.var_scope_type.fixed, "is_var_fixed", id="fixed"),
        pytest.param(-1, 2, b.var_scope_type.boxed, "is_var_boxed", id="boxed"),
    ],
)
def test_column_scope(lower, upper, scope, predicate):
    c = b.column_info("x", lower, upper)
    assert c.get_var_scope_type() == scope
    predicates = ["is_var_positive", "is_var_negative", "is_var_free", "is_var_fixed", "is_var_boxed"]
    assert [getattr(c, p)() for p in predicates] == [p == predicate for p in predicates]


def test_column_bound_setters():
    c = b.column_info("x")
    c.set_var_as_fixed(2.5)
    assert c.is_var_fixed()
    c.set_var_as_free()
    assert c.is_var_free()
    c.set_var_as_negative()
    assert c.is_var_negative()
    c.set_var_bound(1, 3)
    c.add_lower_var_bound(1)
    c.add_upper_var_bound(-3)
    assert (c.get_lower_var_bound(), c.get_upper_var_bound()) == (2.0, 0.0)
    assert not c.is_valid_var_bound() and not c.validate_bound()


@pytest.mark.parametrize(
    "lower, upper, after",
    [
        pytest.param(0, 1, VT.binary, id="0-1"),
        pytest.param(1, 1, VT.binary, id="1-1"),
        pytest.param(0, 0, VT.binary, id="0-0"),
        pytest.param(0, 2, VT.integer, id="0-2"),
        pytest.param(-1, 1, VT.integer, id="-1-1"),
    ],
)
def test_validate_integer(lower, upper, after):
    c = b.column_info("x", lower, upper, var_tp=VT.integer)
    c.validate_integer()
    assert c.get_var_type() == after


@pytest.mark.parametrize(
    "block, tail",
    [
        pytest.param(NO_INDEX, "{block=-1}", id="no-block"),
        pytest.param(7, "{block=7}", id="block-7"),
        pytest.param(2**32 + 5, "{block=5}", id="low-32-bits"),
    ],
)
def test_column_to_string(block, tail):
    c = b.column_info("x", -1, INF, block, VT.integer)
    assert c.to_string() == "<x> (var_type=integer) [lower=-1, upper=+inf] " + tail


@pytest.mark.parametrize(
    "kind, text",
    [
        pytest.param(VT.floating, "float", id="floating"),
        pytest.param(VT.integer, "integer", id="integer"),
        pytest.param(VT.binary, "binary", id="binary"),
        pytest.param(VT.semi, "semi", id="semi"),
        pytest.param(VT.semi_int, "semi_int", id="semi_int"),
    ],
)
def test_column_type_names_in_text(kind, text):
    assert f"(var_type={text})" in b.column_info("x", 0, 1, 0, kind).to_string()


# ---- variable_block_info


def test_default_block():
    blk = b.variable_block_info()
    assert isinstance(blk, b.column_info)
    assert blk.get_name() == "invalid_column_name"
    assert (blk.get_item_count(), blk.get_initial_shift()) == (1, 0)


def test_block_constructor_and_init():
    blk = b.variable_block_info("x", b.mdn_shape(2, 3), var_tp=VT.binary)
    assert (blk.get_lower_var_bound(), blk.get_upper_var_bound()) == (0.0, 1.0)
    assert (blk.get_initial_shift(), blk.get_item_count()) == (0, 6)
    blk.set_initial_shift(4)
    blk.init("y", b.mdn_shape(2, 3), -5, 5, 0, VT.binary)
    assert (blk.get_name(), blk.get_lower_var_bound(), blk.get_upper_var_bound()) == ("y", -5.0, 5.0)
    assert (blk.get_var_block_index(), blk.get_initial_shift(), blk.is_binary()) == (0, 0, True)


def test_block_shape_is_a_copy():
    blk = b.variable_block_info("x", b.mdn_shape(2, 3))
    shape = blk.get_shape()
    assert shape.get_item_count() == 6
    assert blk.get_shape() is not shape


@pytest.fixture
def block_2x3_at_10():
    blk = b.variable_block_info("x", b.mdn_shape(2, 3))
    blk.set_initial_shift(10)
    return blk


@pytest.mark.parametrize(
    "call, argument, expected",
    [
        pytest.param("get_var_index_by_pos", 0, 10, id="pos-first"),
        pytest.param("get_var_index_by_pos", 5, 15, id="pos-last"),
        pytest.param("get_var_index_by_pos", 6, NO_INDEX, id="pos-past-end"),
        pytest.param("get_var_index_by_uinfo", [], 10, id="uinfo-empty"),
        pytest.param("get_var_index_by_uinfo", [1, 2], 15, id="uinfo-last"),
        pytest.param("get_var_index_by_uinfo", [1], 13, id="uinfo-short"),
        pytest.param("get_var_index_by_uinfo", [-3, 1], 11, id="uinfo-negative"),
        pytest.param("get_var_index_by_uinfo", [2, 0], NO_INDEX, id="uinfo-row-outside"),
        pytest.param("get_var_index_by_uinfo", [1, 3], NO_INDEX, id="uinfo-col-outside"),
        pytest.param("get_var_index_by_uinfo", [1] * 10, 10, id="uinfo-too-long"),
        pytest.param("get_var_index_by_ushape", [1, 2, 0, 0, 0, 0, 0, 0, 0], 15, id="ushape-last"),
        pytest.param("get_var_index_by_ushape", [0, 3, 0, 0, 0, 0, 0, 0, 0], NO_INDEX, id="ushape-outside"),
        pytest.param("get_var_index_by_ushape", [0, 0, 1, 0, 0, 0, 0, 0, 0], NO_INDEX, id="ushape-third-slot"),
    ],
)
def test_block_index_lookups(block_2x3_at_10, call, argument, expected):
    assert getattr(block_2x3_at_10, call)(argument) == expected


# ---- argument conversion


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda: b.row_info(5, IT.equality), id="name-not-str"),
        pytest.param(lambda: b.row_info("r", 0), id="int-for-ineq_type"),
        pytest.param(lambda: b.row_info().set_ineq_type(1), id="int-for-set_ineq_type"),
        pytest.param(lambda: b.column_info("x", var_block_index=-1), id="negative-block-index"),
        pytest.param(lambda: b.column_info("x", var_tp=2), id="int-for-var_type"),
        pytest.param(lambda: b.column_info().set_var_block_index(-1), id="negative-set-block-index"),
        pytest.param(lambda: b.variable_block_info("x", [2, 3]), id="list-for-shape"),
        pytest.param(lambda: b.variable_block_info().get_var_index_by_ushape([0] * 8), id="ushape-8-slots"),
        pytest.param(lambda: b.variable_block_info().get_var_index_by_ushape([-1] + [0] * 8), id="ushape-negative"),
        pytest.param(lambda: b.variable_block_info().get_var_index_by_pos(-1), id="negative-pos"),
        pytest.param(lambda: b.variable_block_info().init("x", b.mdn_shape(2)), id="init-without-defaults"),  # type: ignore[call-arg]
    ],
)
def test_unconvertible_arguments_raise_type_error(call):
    with pytest.raises(TypeError):
        call()

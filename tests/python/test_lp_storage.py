"""lp_storage of velmar.brisel: rows, columns, blocks, cells, objective and checks."""

import math

import pytest

from velmar import brisel as b

from lp_helpers import small_storage, values_of, vec

INF = math.inf
NO_INDEX = 2**64 - 1
IT = b.ineq_type
VT = b.var_type


@pytest.fixture
def storage():
    return small_storage()


def le(coefs, count, right, name="e", constant=0.0):
    e = b.linear_expression(name, IT.less_equal, right_border=right)
    e.set_var_count(count)
    for index, value in coefs.items():
        e.set_var(index, value)
    e.set_constant(constant)
    return e


# ---- a new storage and its defaults past the end


@pytest.mark.parametrize(
    "call, expected",
    [
        pytest.param(lambda s: s.get_row_count(), 0, id="rows"),
        pytest.param(lambda s: s.get_col_count(), 0, id="cols"),
        pytest.param(lambda s: s.get_row_name(0), "", id="row-name"),
        pytest.param(lambda s: s.get_var_name(0), "invalid_column_name", id="var-name"),
        pytest.param(lambda s: s.get_lower_var_bound(0), 0.0, id="lower"),
        pytest.param(lambda s: s.get_upper_var_bound(0), INF, id="upper"),
        pytest.param(lambda s: s.get_var_type(0), VT.floating, id="var-type"),
        pytest.param(lambda s: s.get_row_left_border(3), -INF, id="left-border"),
        pytest.param(lambda s: s.get_row_right_border(3), INF, id="right-border"),
        pytest.param(lambda s: s.get_ineq_type(3), IT.unknown, id="ineq-type"),
        pytest.param(lambda s: s.get_row_range(3), 0.0, id="row-range"),
        pytest.param(lambda s: s.is_row_border_fixed(3), False, id="border-fixed"),
        pytest.param(lambda s: s.is_mip(), False, id="is_mip"),
        pytest.param(lambda s: s.is_empty(), True, id="is_empty"),
        pytest.param(lambda s: s.get_objective_sense_str(), "min", id="sense"),
        pytest.param(lambda s: s.get_maximization(), False, id="maximization"),
        pytest.param(lambda s: s.get_objective_offset(), 0.0, id="offset"),
        pytest.param(lambda s: s.get_objective_scale_factor(), 1.0, id="scale"),
        pytest.param(lambda s: s.get_variable_min(), INF, id="variable-min"),
        pytest.param(lambda s: s.get_variable_max(), -INF, id="variable-max"),
        pytest.param(lambda s: (s.get_model_name(), s.get_file_name(), s.get_objective_name()), ("", "", ""), id="names"),
        pytest.param(lambda s: s.get_file_size(), 0, id="file-size"),
        pytest.param(lambda s: s.get_objective_coef(0), 0.0, id="objective-coef"),
        pytest.param(lambda s: s.get_input_solution().is_valid(), False, id="input-solution"),
        pytest.param(lambda s: s.check_counters(0), (True, ""), id="check_counters"),
        pytest.param(lambda s: s.get_var_map(), {}, id="var-map"),
        pytest.param(lambda s: s.get_var_index_by_full_name("x"), NO_INDEX, id="full-name"),
    ],
)
def test_new_storage(call, expected):
    assert call(b.lp_storage()) == expected


def row_fields(r):
    return r.get_name(), r.get_left_border(), r.get_right_border(), r.get_ineq_type()


def column_fields(c):
    return c.get_name(), c.get_lower_var_bound(), c.get_upper_var_bound(), c.get_var_block_index(), c.get_var_type()


def block_fields(k):
    return column_fields(k) + (k.get_item_count(), k.get_initial_shift())


INVALID_COLUMN = ("invalid_column_name", 0.0, INF, NO_INDEX, VT.floating)


@pytest.mark.parametrize(
    "call, fields, expected",
    [
        pytest.param(lambda s: s.get_row_info(2), row_fields, ("", -INF, INF, IT.unknown), id="row"),
        pytest.param(lambda s: s.get_col_info(3), column_fields, INVALID_COLUMN, id="column"),
        pytest.param(lambda s: s.get_var_block_info(0), block_fields, INVALID_COLUMN + (1, 0), id="block"),
        pytest.param(lambda s: s.get_var_block_by_name("nope"), block_fields, INVALID_COLUMN + (1, 0), id="block-by-name"),
        pytest.param(lambda s: s.get_cell(4), lambda c: (c.row, c.col, c.value), (NO_INDEX, NO_INDEX, 0.0), id="cell"),
    ],
)
def test_getters_past_the_end_answer_default_records(storage, call, fields, expected):
    assert fields(call(storage)) == expected


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda s: s.set_row_left_border(2, 0.0), id="left-border"),
        pytest.param(lambda s: s.set_row_right_border(2, 0.0), id="right-border"),
        pytest.param(lambda s: s.set_row_borders(2, 0.0, 1.0), id="borders"),
        pytest.param(lambda s: s.set_row_rhs(2, 1.0), id="rhs"),
        pytest.param(lambda s: s.set_row_range(2, 1.0), id="range"),
        pytest.param(lambda s: s.set_row_info_by_index(2, IT.equality, "r"), id="row-info"),
        pytest.param(lambda s: s.set_col_name_by_index(3, "y"), id="col-name"),
        pytest.param(lambda s: s.set_var_bound_info(3, 0.0, 1.0), id="bound-info"),
        pytest.param(lambda s: s.set_lower_var_bound(3, 1.0), id="lower"),
        pytest.param(lambda s: s.set_upper_var_bound(3, 1.0), id="upper"),
        pytest.param(lambda s: s.set_var_as_free(3), id="free"),
        pytest.param(lambda s: s.set_var_as_positive(3), id="positive"),
        pytest.param(lambda s: s.set_var_as_negative(3), id="negative"),
        pytest.param(lambda s: s.set_var_as_fixed(3, 1.0), id="fixed"),
        pytest.param(lambda s: s.set_spec_var_type(3, VT.binary), id="spec-type"),
        pytest.param(lambda s: s.set_var_as_double(3), id="double"),
        pytest.param(lambda s: s.set_var_as_binary(3), id="binary"),
        pytest.param(lambda s: s.set_var_as_integer(3), id="integer"),
        pytest.param(lambda s: s.set_var_as_semi(3), id="semi"),
        pytest.param(lambda s: s.set_var_as_semi_int(3), id="semi-int"),
        pytest.param(lambda s: s.add_cell(2, 0, 1.0), id="cell-row"),
        pytest.param(lambda s: s.add_cell(0, 3, 1.0), id="cell-col"),
        pytest.param(lambda s: s.add_mat_cell(b.mat_cell_double(0, 3, 1.0)), id="mat-cell-col"),
        pytest.param(lambda s: s.add_objective_item(3, 1.0), id="objective-item"),
        pytest.param(lambda s: s.set_objective_quad_item(3, 0, 1.0), id="quad-item"),
    ],
)
def test_setters_past_the_end_answer_false_and_change_nothing(storage, call):
    before = storage.to_string_ex(), [r.to_string() for r in storage.get_row_infos()], [
        c.to_string() for c in storage.get_col_infos()
    ]
    assert call(storage) is False
    after = storage.to_string_ex(), [r.to_string() for r in storage.get_row_infos()], [
        c.to_string() for c in storage.get_col_infos()
    ]
    assert after == before


@pytest.mark.parametrize(
    "call, message",
    [
        pytest.param(lambda s: s.col_info(3), "column index 3", id="col_info"),
        pytest.param(lambda s: s.col_info(2**64 - 1), "column index 18446744073709551615", id="col_info-huge"),
        pytest.param(lambda s: s.var_block_info(0), "variable block index 0", id="var_block_info"),
        pytest.param(lambda s: b.lp_storage().col_info(0), "column index 0", id="col_info-empty"),
    ],
)
def test_unchecked_accessors_raise_index_error(storage, call, message):
    with pytest.raises(IndexError, match=message):
        call(storage)


def test_unchecked_accessors_inside_the_lists(storage):
    storage.create_variable_block("y", [2], VT.integer, 0, 5)
    assert storage.col_info(1).get_name() == "x1"
    blk = storage.var_block_info(0)
    assert (blk.get_name(), blk.get_initial_shift(), blk.get_item_count()) == ("y", 3, 2)


# ---- rows


def test_add_row_info():
    s = b.lp_storage()
    assert s.add_row_info(IT.less_equal, "c1") == 0
    assert s.add_row_info(IT.greater_equal, "c2") == 1
    r = s.get_row_info(1)
    assert (r.get_name(), r.get_left_border(), r.get_right_border(), r.get_ineq_type()) == ("c2", -INF, INF, IT.greater_equal)
    assert not s.is_row_border_fixed(1)
    assert s.get_row_name(0) == "c1"
    assert [r.get_name() for r in s.get_row_infos()] == ["c1", "c2"]


def test_row_records_are_copies(storage):
    row = storage.get_row_info(0)
    row.set_name("changed")
    row.set_borders(7, 8)
    rows = storage.get_row_infos()
    rows[1].set_name("changed")
    assert (storage.get_row_name(0), storage.get_row_name(1), storage.get_row_right_border(0)) == ("c0", "c1", 4.0)


@pytest.mark.parametrize(
    "iet, rhs, borders, offset",
    [
        pytest.param(IT.equality, 3.0, (3.0, 3.0), 0.0, id="equality"),
        pytest.param(IT.less_equal, 3.0, (-INF, 3.0), 0.0, id="less_equal"),
        pytest.param(IT.greater_equal, 3.0, (3.0, INF), 0.0, id="greater_equal"),
        pytest.param(IT.objective, 3.0, (-INF, INF), -3.0, id="objective"),
    ],
)
def test_set_row_rhs(iet, rhs, borders, offset):
    s = b.lp_storage()
    s.add_row_info(iet, "r")
    assert s.set_row_rhs(0, rhs)
    assert (s.get_row_left_border(0), s.get_row_right_border(0), s.get_objective_offset()) == (*borders, offset)


def test_set_row_rhs_refuses_unknown_type():
    s = b.lp_storage()
    s.add_row_info(IT.unknown, "r")
    assert not s.set_row_rhs(0, 1.0)


@pytest.mark.parametrize(
    "iet, borders, r, after",
    [
        pytest.param(IT.greater_equal, (2.0, INF), -3.0, (2.0, 5.0), id="greater_equal"),
        pytest.param(IT.less_equal, (-INF, 2.0), 3.0, (-1.0, 2.0), id="less_equal"),
        pytest.param(IT.equality, (2.0, 2.0), 3.0, (2.0, 5.0), id="equality-positive"),
        pytest.param(IT.equality, (2.0, 2.0), -3.0, (-1.0, 2.0), id="equality-negative"),
    ],
)
def test_set_row_range(iet, borders, r, after):
    s = b.lp_storage()
    s.add_row_info(iet, "r")
    s.set_row_borders(0, *borders)
    assert s.set_row_range(0, r)
    assert (s.get_row_left_border(0), s.get_row_right_border(0)) == after
    assert s.get_row_range(0) == after[1] - after[0]


def test_set_row_range_refuses_objective_rows():
    s = b.lp_storage()
    s.add_row_info(IT.objective, "r")
    assert not s.set_row_range(0, 1.0)


def test_row_border_counts_and_fixed_rows(storage):
    storage.add_row_info(IT.greater_equal, "c2")
    storage.set_row_borders(2, 0, INF)
    assert storage.calc_non_zero_inf_left_border_count() == 1  # only c1 (1); c2's is 0
    assert storage.calc_non_zero_inf_right_border_count() == 2  # c0 (4) and c1 (1)
    assert [storage.is_row_border_fixed(i) for i in range(3)] == [False, True, False]


def test_set_row_info_by_index(storage):
    assert storage.set_row_info_by_index(0, IT.greater_equal, "renamed")
    assert (storage.get_row_name(0), storage.get_ineq_type(0), storage.get_row_right_border(0)) == (
        "renamed",
        IT.greater_equal,
        4.0,
    )
    assert not storage.set_row_info_by_index(2, IT.equality, "r")


def test_resize_row_infos_memory(storage):
    storage.resize_row_infos_memory(4)
    assert storage.get_row_count() == 4
    r = storage.get_row_info(3)
    assert (r.get_name(), r.get_ineq_type()) == ("", IT.unknown)
    storage.resize_row_infos_memory(1)
    assert [r.get_name() for r in storage.get_row_infos()] == ["c0"]


def test_add_row_from_expression(storage):
    index = storage.add_row_from_expression(le({0: 1.0, 2: 2.0}, 3, 10.0, constant=4.0), "")
    assert index == 2
    assert storage.get_row_name(2) == "row_2"
    assert (storage.get_row_left_border(2), storage.get_row_right_border(2)) == (-INF, 6.0)
    assert [(c.row, c.col, c.value) for c in storage.get_cells()[-2:]] == [(2, 0, 1.0), (2, 2, 2.0)]
    assert storage.add_row_from_expression(le({0: 1.0}, 3, 1.0), "named") == 3
    assert storage.get_row_name(3) == "named"


def typed(iet):
    e = b.linear_expression("t", iet, 0.0, 1.0)
    e.set_var(0, 1.0)
    e.set_var_count(3)
    return e


@pytest.mark.parametrize(
    "expression",
    [
        pytest.param(le({0: 1.0}, 2, 1.0), id="variable-count"),
        pytest.param(typed(IT.objective), id="objective"),
        pytest.param(typed(IT.unknown), id="unknown"),
    ],
)
def test_add_row_from_expression_refused(storage, expression):
    assert storage.add_row_from_expression(expression, "r") == NO_INDEX
    assert (storage.get_row_count(), storage.get_cell_count()) == (2, 4)


def two_expressions():
    return [le({0: 1.0}, 3, 1.0), le({1: 1.0}, 3, 2.0)]


def as_array(expressions):
    a = b.linear_expression_array()
    for e in expressions:
        a.add_linear_expression(e)
    return a


@pytest.mark.parametrize(
    "call, result, names",
    [
        pytest.param(lambda s: s.add_rows_from_expressions(expr_list=[]), False, [], id="empty-list"),
        pytest.param(lambda s: s.add_rows_from_expressions(expr_array=b.linear_expression_array()), False, [], id="empty-array"),
        pytest.param(lambda s: s.add_rows_from_expressions(expr_list=two_expressions(), row_names=["a"]), False, [], id="name-count"),
        pytest.param(lambda s: s.add_rows_from_expressions(expr_list=two_expressions()), True, ["row_0", "row_1"], id="list-generated-names"),
        pytest.param(lambda s: s.add_rows_from_expressions(two_expressions(), ["a", "b"]), True, ["a", "b"], id="list-positional-names"),
        pytest.param(lambda s: s.add_rows_from_expressions(expr_array=as_array(two_expressions())), True, ["row_0", "row_1"], id="array-generated-names"),
        pytest.param(lambda s: s.add_rows_from_expressions(as_array(two_expressions()), ["p", "q"]), True, ["p", "q"], id="array-positional-names"),
        pytest.param(lambda s: s.add_rows_from_expressions((two_expressions()[0],)), True, ["row_0"], id="tuple"),
    ],
)
def test_add_rows_from_expressions(call, result, names):
    s = b.lp_storage()
    for name in ("x0", "x1", "x2"):
        s.add_var(name)
    assert call(s) is result
    assert [r.get_name() for r in s.get_row_infos()] == names


def test_add_rows_from_expressions_rejects_other_elements():
    s = b.lp_storage()
    with pytest.raises(TypeError):
        s.add_rows_from_expressions(expr_list=[b.row_info("r", IT.equality)])


def test_create_ineq_type_by_borders():
    s = b.lp_storage()
    borders = [(1.0, 1.0), (-INF, 2.0), (0.0, INF), (0.0, 3.0)]
    for left, right in borders:
        index = s.add_row_info(IT.unknown, "r")
        s.set_row_borders(index, left, right)
    assert s.create_ineq_type_by_borders()
    assert [s.get_ineq_type(i) for i in range(4)] == [IT.equality, IT.less_equal, IT.greater_equal, IT.less_equal]
    s.add_row_info(IT.unknown, "free")
    assert not s.create_ineq_type_by_borders()


# ---- columns and names


def test_add_var_does_not_enter_the_name_map():
    s = b.lp_storage()
    assert s.add_var("x") == 0
    c = s.get_col_info(0)
    assert (c.get_lower_var_bound(), c.get_upper_var_bound(), c.get_var_block_index(), c.get_var_type()) == (
        0.0,
        INF,
        NO_INDEX,
        VT.floating,
    )
    assert s.get_var_index_by_full_name("x") == NO_INDEX
    assert s.get_objective_count() == 0
    assert s.build_var_map()
    assert s.get_var_index_by_full_name("x") == 0


@pytest.mark.parametrize(
    "add, read",
    [
        pytest.param(lambda s, n: s.add_var(n), lambda s: s.get_var_name(0), id="add_var"),
        pytest.param(lambda s, n: s.add_row_info(IT.equality, n), lambda s: s.get_row_name(0), id="add_row_info"),
        pytest.param(lambda s, n: (s.add_var("x"), s.set_col_name_by_index(0, n)), lambda s: s.get_col_info(0).get_name(), id="set_col_name"),
        pytest.param(lambda s, n: (s.add_row_info(IT.equality, "r"), s.set_row_info_by_index(0, IT.equality, n)), lambda s: s.get_row_info(0).get_name(), id="set_row_info"),
        pytest.param(lambda s, n: s.create_variable_block(n, [1], VT.floating, 0, 1), lambda s: s.get_var_block_info(0).get_name(), id="block"),
    ],
)
def test_names_keep_their_first_250_bytes(add, read):
    s = b.lp_storage()
    name = "n" * 300
    add(s, name)
    assert read(s) == name[:250]


def test_long_name_lookups_use_the_cut_name():
    s = b.lp_storage()
    long_name = "b" * 300
    s.create_variable_block(long_name, [1], VT.floating, 0, 1)
    assert s.exist_block_name(long_name)
    assert s.exist_block_name("b" * 250)
    assert s.get_var_block_by_name(long_name).get_item_count() == 1


def test_set_col_name_does_not_update_the_name_map(storage):
    storage.build_var_map()
    assert storage.set_col_name_by_index(1, "renamed")
    assert storage.get_var_name(1) == "renamed"
    assert storage.get_var_index_by_full_name("x1") == 1
    assert storage.get_var_index_by_full_name("renamed") == NO_INDEX


@pytest.mark.parametrize(
    "call, expected",
    [
        pytest.param(lambda s: s.get_new_row_name(1), "c1", id="row-existing"),
        pytest.param(lambda s: s.get_new_row_name(7), "row_7", id="row-generated"),
        pytest.param(lambda s: s.get_new_var_name(0), "x0", id="var-existing"),
        pytest.param(lambda s: s.get_new_var_name(3), "var_3", id="var-generated"),
    ],
)
def test_generated_names(storage, call, expected):
    assert call(storage) == expected


def test_resize_col_infos_memory():
    s = b.lp_storage()
    s.resize_col_infos_memory(2)
    assert [c.get_name() for c in s.get_col_infos()] == ["invalid_column_name"] * 2
    assert not s.check_column_infos()


@pytest.mark.parametrize(
    "types, count, is_mip",
    [
        pytest.param([VT.floating, VT.semi, VT.semi_int], 0, False, id="continuous-and-semi"),
        pytest.param([VT.floating, VT.integer], 1, True, id="integer"),
        pytest.param([VT.binary], 0, True, id="binary"),
    ],
)
def test_is_mip(types, count, is_mip):
    s = b.lp_storage()
    for i, t in enumerate(types):
        s.add_var(f"x{i}")
        s.set_spec_var_type(i, t)
    assert s.calc_vars_by_type_count(VT.integer) == count
    assert s.is_mip() is is_mip


@pytest.mark.parametrize(
    "call, bounds, kind",
    [
        pytest.param(lambda s: s.set_var_as_binary(0), (-5.0, 5.0), VT.binary, id="binary-keeps-bounds"),
        pytest.param(lambda s: s.set_spec_var_type(0, VT.binary), (0.0, 1.0), VT.binary, id="spec-binary-sets-bounds"),
        pytest.param(lambda s: s.set_var_as_integer(0), (-5.0, 5.0), VT.integer, id="integer"),
        pytest.param(lambda s: s.set_var_as_semi(0), (-5.0, 5.0), VT.semi, id="semi"),
        pytest.param(lambda s: s.set_var_as_semi_int(0), (-5.0, 5.0), VT.semi_int, id="semi_int"),
        pytest.param(lambda s: s.set_var_as_double(0), (-5.0, 5.0), VT.floating, id="double"),
        pytest.param(lambda s: s.set_var_as_free(0), (-INF, INF), VT.floating, id="free"),
        pytest.param(lambda s: s.set_var_as_positive(0), (0.0, INF), VT.floating, id="positive"),
        pytest.param(lambda s: s.set_var_as_negative(0), (-INF, 0.0), VT.floating, id="negative"),
        pytest.param(lambda s: s.set_var_as_fixed(0, 2.0), (2.0, 2.0), VT.floating, id="fixed"),
        pytest.param(lambda s: s.set_lower_var_bound(0, -1.0), (-1.0, 5.0), VT.floating, id="lower"),
        pytest.param(lambda s: s.set_upper_var_bound(0, 1.0), (-5.0, 1.0), VT.floating, id="upper"),
    ],
)
def test_bounds_and_types(call, bounds, kind):
    s = b.lp_storage()
    s.add_var("x")
    assert s.set_var_bound_info(0, -5.0, 5.0)
    assert call(s) is True
    assert (s.get_lower_var_bound(0), s.get_upper_var_bound(0), s.get_var_type(0)) == (*bounds, kind)


def test_calc_var_bound_count():
    s = b.lp_storage()
    for name in ("a", "b", "c", "d"):
        s.add_var(name)
    s.set_var_bound_info(1, 1.0, INF)
    s.set_var_bound_info(2, 0.0, 3.0)
    s.set_var_bound_info(3, 1e-17, INF)  # near zero: default bound
    assert s.calc_var_bound_count() == 2


# ---- variable blocks


def test_create_variable_block():
    s = b.lp_storage()
    assert s.create_variable_block("x", [2, 3], VT.binary, 0.0, 5.0) == 0
    assert s.get_col_count() == 6
    assert {(c.get_lower_var_bound(), c.get_upper_var_bound(), c.get_var_block_index()) for c in s.get_col_infos()} == {
        (0.0, 1.0, 0)
    }
    assert s.create_variable_block("x", [2, 3], VT.binary, 0.0, 5.0) == 0
    assert (s.get_col_count(), s.get_var_block_info_count()) == (6, 1)
    assert s.create_variable_block("y", [2], VT.integer, -1.0, 1.0) == 1
    blk = s.get_var_block_by_name("y")
    assert (blk.get_initial_shift(), blk.get_item_count(), blk.get_var_type()) == (6, 2, VT.integer)
    assert [k.get_name() for k in s.get_var_block_infos()] == ["x", "y"]
    assert s.get_var_index_by_full_name(s.get_var_name(7)) == 7


@pytest.mark.parametrize(
    "name, shape",
    [
        pytest.param("", [2], id="empty-name"),
        pytest.param("x", [], id="empty-shape"),
        pytest.param("x", [2, 0], id="zero-dimension"),
    ],
)
def test_create_variable_block_refused(name, shape):
    s = b.lp_storage()
    assert s.create_variable_block(name, shape, VT.floating, 0.0, 1.0) == NO_INDEX
    assert (s.get_col_count(), s.get_var_block_info_count()) == (0, 0)


def test_columns_are_not_blocks():
    s = b.lp_storage()
    s.add_var("b")
    assert not s.exist_block_name("b")
    s.create_variable_block("b", [1], VT.floating, 0.0, 1.0)
    assert s.exist_block_name("b")


def test_block_records_are_copies():
    s = b.lp_storage()
    s.create_variable_block("x", [2], VT.floating, 0.0, 1.0)
    blk = s.get_var_block_info(0)
    blk.set_name("other")
    blk.set_initial_shift(9)
    assert (s.get_var_block_info(0).get_name(), s.var_block_info(0).get_initial_shift()) == ("x", 0)


def test_var_map_lists_names_in_byte_order():
    s = b.lp_storage()
    s.create_variable_block("x", [2], VT.floating, 0.0, 1.0)
    s.create_variable_block("B", [1], VT.floating, 0.0, 1.0)
    var_map = s.get_var_map()
    assert list(var_map) == sorted(var_map)
    assert sorted(var_map.values()) == [0, 1, 2]
    assert var_map[s.get_var_name(2)] == 2


# ---- cells


def test_cells(storage):
    assert storage.add_cell(0, 0, 0.0) is False
    assert storage.add_cell(0, 2, 1e-17) is False
    assert storage.get_cell_count() == 4
    assert b.lp_storage().add_cell(0, 0, 1.0) is False
    assert storage.add_cell(0, 0, 5.0) and storage.add_mat_cell(b.mat_cell_double(0, 0, 6.0))
    assert [(c.row, c.col, c.value) for c in storage.get_cells()[-2:]] == [(0, 0, 5.0), (0, 0, 6.0)]
    assert storage.get_common_cell_count() == 6
    cell = storage.get_cell(1)
    assert (cell.row, cell.col, cell.value) == (0, 1, 2.0)


def test_cell_copies_do_not_write_back(storage):
    storage.get_cell(0).value = 99.0
    storage.get_cells()[0].value = 99.0
    assert storage.get_cell(0).value == 1.0


@pytest.mark.parametrize("call", ["clear_cells", "check_cleaning_cells"])
def test_clear_cells(storage, call):
    getattr(storage, call)()
    assert storage.get_cell_count() == 0
    assert storage.is_empty()


def test_value_range_follows_stored_coefficients(storage):
    assert (storage.get_variable_min(), storage.get_variable_max()) == (-1.0, 3.0)
    storage.set_objective_quad_item(1, 1, 7.0)
    assert storage.get_variable_max() == 7.0
    storage.set_variable_min(-9.0)
    storage.set_variable_max(9.0)
    assert (storage.get_variable_min(), storage.get_variable_max()) == (-9.0, 9.0)


# ---- objective


def test_add_objective_item():
    s = b.lp_storage()
    s.resize_col_infos_memory(5)
    assert s.add_objective_item(4, 0.0) is False
    objective = s.get_objective()
    assert [objective.get(i) for i in range(objective.size())] == [0.0] * 5
    assert s.add_objective_item(1, 2.0) and s.add_objective_item(1, 3.0)
    assert (s.get_objective_coef(1), s.calc_non_zero_objective_cell_count()) == (3.0, 1)


def test_objective_list_may_be_shorter_than_the_columns(storage):
    storage.add_var("x3")
    assert storage.get_objective_count() == 3
    assert storage.get_objective_coef(3) == 0.0
    storage.update_objective_size(6)
    storage.update_objective_size(2)  # never shortens
    assert storage.get_objective_count() == 6


def test_objective_is_a_copy(storage):
    objective = storage.get_objective()
    objective.set(0, 42.0)
    assert storage.get_objective_coef(0) == 1.0


def test_objective_from_expression(storage):
    e = le({0: 2.0, 1: -1.0}, 3, INF, constant=5.0)
    assert storage.add_objective_from_expression(e, "cost")
    assert (storage.get_objective_name(), storage.get_objective_offset()) == ("cost", 5.0)
    assert [storage.get_objective_coef(i) for i in range(3)] == [2.0, -1.0, 3.0]
    assert not storage.add_objective_from_expression(le({0: 1.0}, 2, INF), "")
    s = b.lp_storage()
    s.add_var("x")
    s.add_objective_from_expression(le({0: 1.0}, 1, INF), "")
    assert s.get_objective_name() == "target"


def test_objective_from_quad_expression(storage):
    q = b.quad_expression()
    q.init(3, "q", IT.objective)
    q.set_var(0, 1.0)
    q.set_quad_item(0, 2, 4.0)
    assert storage.add_objective_from_quad_expression(q, "")
    assert storage.is_objective_quadratic()
    assert (storage.get_objective_quad_item(2, 0), storage.get_objective_quad_item(0, 2)) == (4.0, 4.0)
    m = storage.get_objective_quad()
    assert (m.get_rows(), m.get_cols(), m.get_cell_count()) == (3, 3, 1)
    with pytest.raises(TypeError):
        storage.add_objective_from_quad_expression(le({0: 1.0}, 3, INF), "")


def test_quadratic_objective_items(storage):
    storage.init_objective_quad(3)
    assert storage.set_objective_quad_item(2, 0, 1.5)
    assert storage.get_objective_quad_item(0, 2) == storage.get_objective_quad_item(2, 0) == 1.5
    assert not storage.set_objective_quad_item(1, 1, 0.0)
    assert storage.get_objective_quad_item(3, 0) == 0.0
    assert storage.get_objective_quad_count() == 1
    storage.get_objective_quad().set_cell_value(1, 1, 9.0, True)  # a copy
    assert storage.get_objective_quad_count() == 1
    storage.clear_objective_quad()
    assert (storage.get_objective_quad_count(), storage.is_objective_quadratic()) == (0, False)
    assert storage.get_objective_quad().get_rows() == 3


def test_sense_offset_scale_and_names():
    s = b.lp_storage()
    s.set_maximization(True)
    s.set_objective_offset(2.0)
    s.add_objective_offset(0.5)
    s.set_objective_scale_factor(4.0)
    long_name = "m" * 400
    s.set_model_name(long_name)
    s.set_file_name("/tmp/x.mps")
    s.set_objective_name("z")
    assert (s.get_objective_sense_str(), s.get_objective_offset(), s.get_objective_scale_factor()) == ("max", 2.5, 4.0)
    assert (s.get_model_name(), s.get_file_name(), s.get_objective_name()) == (long_name, "/tmp/x.mps", "z")


def test_reset_data_keeps_names_and_sense(storage):
    storage.set_maximization(True)
    storage.set_objective_offset(3.0)
    storage.create_variable_block("b", [2], VT.floating, 0.0, 1.0)
    storage.reset_data()
    assert (storage.get_model_name(), storage.get_objective_sense_str()) == ("small", "max")
    assert (storage.get_row_count(), storage.get_col_count(), storage.get_cell_count()) == (0, 0, 0)
    assert (storage.get_var_block_info_count(), storage.get_objective_count(), storage.get_var_map()) == (0, 0, {})
    assert (storage.get_objective_offset(), storage.get_variable_min(), storage.get_variable_max()) == (0.0, INF, -INF)


# ---- start solution


def test_start_solution(storage):
    storage.set_input_solutionv(vec([1.0, 2.0, 3.0]), 10.0)
    start = storage.get_input_solution()
    assert (values_of(start.get_full_x()), start.get_objective_value(), start.is_valid()) == ([1.0, 2.0, 3.0], 10.0, True)
    start.set_x(0, 50.0)  # a copy
    assert storage.get_input_solution().get_x(0) == 1.0

    other = b.lp_solution()
    other.init(2)
    storage.set_input_solution(other)
    copied = storage.get_input_solution()
    assert (copied.get_x_size(), copied.is_valid()) == (2, False)

    storage.clear_input_solution()
    cleared = storage.get_input_solution()
    assert (cleared.get_x_size(), cleared.get_objective_value(), cleared.is_valid()) == (0, INF, False)


# ---- checks and summaries


@pytest.mark.parametrize(
    "count, result",
    [
        pytest.param(6, (True, ""), id="match"),
        pytest.param(8, (
                False,
                "wrong number of non-zero cells: read cells from lines(8) != common cell count"
                "{ all(6) = mat(4) + objs(2) } _ Difference = 2.",
            ), id="more"),
        pytest.param(5, (
                False,
                "wrong number of non-zero cells: read cells from lines(5) != common cell count"
                "{ all(6) = mat(4) + objs(2) } _ Difference = -1.",
            ), id="fewer"),
    ],
)
def test_check_counters(storage, count, result):
    assert storage.check_counters(count) == result


def test_is_empty_needs_an_objective_entry():
    s = b.lp_storage()
    s.add_var("x")
    s.add_row_info(IT.less_equal, "r")
    s.add_cell(0, 0, 1.0)
    assert s.is_empty()
    s.update_objective_size(1)
    assert not s.is_empty()


def test_to_string(storage):
    assert storage.to_string() == (
        "<small>[rows=2; cols=3]; cells=4; non-zero objs=2 {obj_sense=min}; (min_v=-1.0; max_v=3.0); "
        "{common=6; occupancy=0.666667}"
    )
    assert isinstance(storage.to_string_ex(), str)


@pytest.mark.parametrize(
    "setup, result",
    [
        pytest.param(lambda s: None, True, id="consistent"),
        pytest.param(lambda s: s.set_var_bound_info(0, 2.0, 1.0), False, id="contradictory-bounds"),
        pytest.param(lambda s: s.set_row_borders(0, 5.0, 4.0), False, id="contradictory-borders"),
    ],
)
def test_validate_data(storage, setup, result):
    setup(storage)
    assert storage.validate_data() is result


def test_validate_data_promotes_01_integers(storage):
    storage.set_var_as_integer(0)
    storage.set_var_bound_info(0, 0.0, 1.0)
    storage.validate_data()
    assert storage.get_var_type(0) == VT.binary


def test_copy_constructor_is_deep(storage):
    copy = b.lp_storage(storage)
    copy.add_var("x3")
    copy.set_row_borders(0, 0.0, 1.0)
    copy.add_cell(0, 2, 5.0)
    copy.set_model_name("copy")
    assert (storage.get_col_count(), storage.get_row_left_border(0), storage.get_cell_count()) == (3, -INF, 4)
    assert storage.get_model_name() == "small"


# ---- argument conversion


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda s: s.get_row_info(-1), id="negative-row"),
        pytest.param(lambda s: s.get_col_info(-1), id="negative-col"),
        pytest.param(lambda s: s.col_info(-1), id="negative-col_info"),
        pytest.param(lambda s: s.var_block_info(-1), id="negative-block"),
        pytest.param(lambda s: s.add_row_info(1, "r"), id="int-for-ineq_type"),
        pytest.param(lambda s: s.add_var(5), id="int-for-name"),
        pytest.param(lambda s: s.add_cell(-1, 0, 1.0), id="negative-cell-row"),
        pytest.param(lambda s: s.create_variable_block("x", ["a"], VT.floating, 0.0, 1.0), id="str-in-shape"),
        pytest.param(lambda s: s.create_variable_block("x", [2], 0, 0.0, 1.0), id="int-for-var_type"),
        pytest.param(lambda s: s.add_mat_cell((0, 0, 1.0)), id="tuple-for-cell"),
        pytest.param(lambda s: s.set_input_solutionv([1.0, 2.0, 3.0], 0.0), id="list-for-vec_double"),
        pytest.param(lambda s: s.set_input_solution(b.lp_solution_info()), id="wrong-solution-class"),
        pytest.param(lambda s: s.resize_col_infos_memory(-1), id="negative-count"),
        pytest.param(lambda s: s.add_rows_from_expressions(expr_list=[1]), id="int-in-expr-list"),
    ],
)
def test_unconvertible_arguments_raise_type_error(storage, call):
    before = storage.to_string()
    with pytest.raises(TypeError):
        call(storage)
    assert storage.to_string() == before

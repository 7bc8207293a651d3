"""Shapes, N-dimensional arrays, cells and the NumPy export of the numeric containers."""

import math

import numpy as np
import pytest

from velmar import brisel

from container_helpers import mat_of, vec_of

NO_INDEX = 2**64 - 1


def nine(*extents, fill=1):
    """A nine-slot extent or index list from its leading entries."""
    return list(extents) + [fill] * (9 - len(extents))


# ---------------------------------------------------------------- mdn_shape


def test_shape_from_six_extents_reports_its_dimensions():
    s = brisel.mdn_shape(2, 3)
    assert str(s) == "[2, 3]"
    assert repr(s) == "[2, 3]"
    assert s.get_dimension() == 2
    assert s.get_item_count() == 6
    assert s.get_ushape() == nine(2, 3)
    assert s.get_strides() == nine(3, 1, fill=0)
    info = s.get_shape_info()
    assert isinstance(info, brisel.int_vector)
    assert list(info) == [2, 3]
    assert s.get_shape_info_str(sep="x") == "[2x3]"


def test_shape_single_int_takes_the_extent_constructor():
    s = brisel.mdn_shape(5)
    assert s.get_dimension() == 1
    assert s.get_item_count() == 5
    assert s.get_max_dimension() == 9


def test_shape_from_nine_slots_equals_the_extent_form():
    assert brisel.mdn_shape(nine(2, 3)).is_equal(brisel.mdn_shape(2, 3))
    assert not brisel.mdn_shape(3, 2).is_equal(brisel.mdn_shape(2, 3))


@pytest.mark.parametrize(
    "args",
    [
        pytest.param(([1] * 8,), id="eight-slots"),
        pytest.param(([1] * 10,), id="ten-slots"),
        pytest.param((-1,), id="negative-extent"),
        pytest.param(([2, 3, -1, 1, 1, 1, 1, 1, 1],), id="negative-slot"),
    ],
)
def test_shape_constructor_refuses_unconvertible_arguments(args):
    with pytest.raises(TypeError):
        brisel.mdn_shape(*args)


@pytest.mark.parametrize(
    "indexes, expected",
    [
        pytest.param([1, 2], 5, id="inside"),
        pytest.param([], 0, id="empty-list"),
        pytest.param([0], 0, id="one-zero"),
        pytest.param([2], NO_INDEX, id="row-past-end"),
        pytest.param([0, 3], NO_INDEX, id="column-past-end"),
        pytest.param([-4, 1], 1, id="negative-counts-as-zero"),
        pytest.param([0, 0, 1], NO_INDEX, id="unused-slot-nonzero"),
    ],
)
def test_shape_get_pos(indexes, expected):
    assert brisel.mdn_shape(2, 3).get_pos(indexes) == expected


def test_shape_slot_queries_beyond_nine_slots():
    s = brisel.mdn_shape(2, 3)
    assert s.get_dim(9) == 0
    assert not s.check_dim(9, 0)
    assert s.check_dim(1, 2)
    assert not s.check_dim(1, 3)
    assert s.check_indexes(nine(1, 2, fill=0))
    assert not s.check_indexes(nine(1, 3, fill=0))


@pytest.mark.parametrize(
    "pos, info, text",
    [
        pytest.param(5, [1, 2], "[1,2]", id="last"),
        pytest.param(0, [0, 0], "[0,0]", id="first"),
        pytest.param(6, [], "", id="past-end"),
    ],
)
def test_shape_indexes_of_a_position(pos, info, text):
    s = brisel.mdn_shape(2, 3)
    assert list(s.get_indexes_info(pos)) == info
    assert s.get_indexes_str(pos) == text
    assert s.get_indexes_str(in_pos=pos, sep=";") == text.replace(",", ";")


@pytest.mark.parametrize(
    "args, kwargs, expected",
    [
        pytest.param(([2, 0, 3],), {}, nine(2, 1, 3), id="zero-keeps-fill"),
        pytest.param(([],), {"def": 5}, [5] * 9, id="empty-list-fill"),
        pytest.param(([1] * 10,), {}, [1] * 9, id="ten-entries-ignored"),
        pytest.param(([4, -1, 3],), {}, nine(4, 1, 3), id="negative-keeps-fill"),
    ],
)
def test_create_ushape(args, kwargs, expected):
    assert brisel.create_ushape(*args, **kwargs) == expected


@pytest.mark.parametrize(
    "ushape, expected",
    [
        pytest.param(nine(2, 3, 1, 4), [2, 3], id="stops-at-first-one"),
        pytest.param(nine(1, 5), [], id="leading-one"),
        pytest.param(nine(3, 4, 5, 6, 7, 8, 9, 10, 11), [3, 4, 5, 6, 7, 8, 9, 10, 11], id="all-nine"),
    ],
)
def test_create_uinfo(ushape, expected):
    info = brisel.create_uinfo(ushape)
    assert isinstance(info, brisel.int_vector)
    assert list(info) == expected


# ---------------------------------------------------------------- mdn arrays

MDN_TYPES = [
    pytest.param(brisel.mdn_array_s8, np.int8, 1, 5, id="s8"),
    pytest.param(brisel.mdn_array_int, np.int32, 4, 70000, id="int"),
    pytest.param(brisel.mdn_array_float, np.float32, 4, 2.5, id="float"),
    pytest.param(brisel.mdn_array_double, np.float64, 8, 2.5, id="double"),
]


@pytest.mark.parametrize("cls, dtype, item_size, value", MDN_TYPES)
def test_mdn_array_construction_and_access(cls, dtype, item_size, value):
    a = cls(nine(3, 4))
    assert len(a) == 12 and a.get_item_count() == 12
    assert a.get_dimension() == 2
    assert a.get_item_size() == item_size
    assert a.get_full_size() == 12 * item_size
    assert a.get_data() == [0] * 12
    assert a.set(value, nine(1, 2, fill=0))
    assert a.get_by_pos(6) == value
    assert a.get(nine(1, 2, fill=0)) == value
    assert a.get_by_index(1, 2, 0, 0, 0, 0, 0, 0, 0) == value
    assert a.set_by_index(value, 2, 3, 0, 0, 0, 0, 0, 0, 0)
    assert a.set_by_pos(value, 0)
    assert a.get_data() == [value] + [0] * 5 + [value] + [0] * 4 + [value]
    # Outside the shape: refused, nothing written, reads give 0.
    before = a.get_data()
    assert not a.set(value, nine(3, 0, fill=0))
    assert not a.set(value, nine(0, 0, 1, fill=0))
    assert not a.set_by_pos(value, 12)
    assert not a.set_by_index(value, 0, 4, 0, 0, 0, 0, 0, 0, 0)
    assert a.get(nine(0, 4, fill=0)) == 0
    assert a.get_by_pos(12) == 0
    assert a.get_by_index(3, 0, 0, 0, 0, 0, 0, 0, 0) == 0
    assert a.get_data() == before


@pytest.mark.parametrize("cls, dtype, item_size, value", MDN_TYPES)
def test_mdn_array_from_shape_and_text(cls, dtype, item_size, value):
    a = cls(brisel.mdn_shape(2, 3))
    assert a.get_shape().is_equal(brisel.mdn_shape(2, 3))
    assert a.get_shape() is not a.get_shape()
    text = (
        f"{{dimension = 2, item_size = {item_size}, item_count = 6, full_size = {6 * item_size}, "
        "data_size = 6}; shape = [2, 3]; strides = [3, 1]"
    )
    assert str(a) == text
    assert a.to_string() == text


@pytest.mark.parametrize(
    "cls, a_items, b_items, factor, summed, difference, scaled",
    [
        pytest.param(brisel.mdn_array_s8, [100, -3], [100, 5], 2, [-56, 2], [100, -3], [-56, -6], id="s8-wraps"),
        pytest.param(brisel.mdn_array_int, [2**31 - 1, 7], [1, -7], 3, [-(2**31), 0], [2**31 - 1, 7], [2**31 - 3, 21], id="int-wraps"),
        pytest.param(brisel.mdn_array_float, [0.5, 1.25], [0.25, -1.25], 4.0, [0.75, 0.0], [0.5, 1.25], [2.0, 5.0], id="float"),
        pytest.param(brisel.mdn_array_double, [0.5, 1e300], [0.25, 1e300], 2.0, [0.75, 2e300], [0.5, 1e300], [1.0, 2e300], id="double"),
    ],
)
def test_mdn_array_arithmetic(cls, a_items, b_items, factor, summed, difference, scaled):
    def filled(items):
        arr = cls(nine(2))
        for pos, v in enumerate(items):
            assert arr.set_by_pos(v, pos)
        return arr

    a, b = filled(a_items), filled(b_items)
    assert a.add(b)
    assert a.get_data() == summed
    assert a.sub(b)
    assert a.get_data() == difference
    a.mul(factor)
    assert a.get_data() == scaled
    other = cls(nine(1, 2))
    assert not a.add(other) and not a.sub(other) and not a.copy_from(other)
    assert a.get_data() == scaled
    assert a.copy_from(b) and a.is_equal(b)
    a.set_all(factor)
    assert a.get_data() == [factor, factor]
    a.clear()
    assert a.get_data() == [0, 0]


def test_mdn_array_swaps():
    a = brisel.mdn_array_double(nine(4))
    b = brisel.mdn_array_double(nine(2, 2))
    a.set_all(1.0)
    b.set_all(2.0)
    assert not a.swap(a)
    assert not a.swap_data(a)
    assert a.copy_from(a)
    assert not a.swap_data(b)
    assert a.swap(b)
    assert a.get_shape().is_equal(brisel.mdn_shape(2, 2)) and a.get_data() == [2.0] * 4
    assert b.get_shape().is_equal(brisel.mdn_shape(4)) and b.get_data() == [1.0] * 4
    c = brisel.mdn_array_double(nine(2, 2))
    c.set_by_pos(9.0, 3)
    assert a.swap_data(c)
    assert a.get_data() == [0.0, 0.0, 0.0, 9.0]
    assert c.get_data() == [2.0] * 4


@pytest.mark.parametrize(
    "cls, bad",
    [
        pytest.param(brisel.mdn_array_s8, 128, id="s8-above"),
        pytest.param(brisel.mdn_array_s8, -129, id="s8-below"),
        pytest.param(brisel.mdn_array_s8, 1.5, id="s8-float"),
        pytest.param(brisel.mdn_array_int, 2**31, id="int-above"),
        pytest.param(brisel.mdn_array_int, 2.0, id="int-float"),
        pytest.param(brisel.mdn_array_double, "1", id="double-text"),
    ],
)
def test_mdn_array_refuses_values_outside_the_element_type(cls, bad):
    a = cls(nine(2))
    with pytest.raises(TypeError):
        a.set_all(bad)
    with pytest.raises(TypeError):
        a.set_by_pos(bad, 0)
    assert a.get_data() == [0, 0]


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda a: a.set(1, [1, 2]), id="short-index-tuple"),
        pytest.param(lambda a: a.get([0] * 10), id="long-index-tuple"),
        pytest.param(lambda a: a.get_by_pos(-1), id="negative-position"),
        pytest.param(lambda a: a.add(brisel.mdn_array_float(nine(2))), id="other-element-type"),
    ],
)
def test_mdn_array_refuses_unconvertible_arguments(call):
    with pytest.raises(TypeError):
        call(brisel.mdn_array_double(nine(2)))


# ---------------------------------------------------------------- cells

CELL_CLASSES = [
    pytest.param(brisel.sp_cell_float, "idx", id="sp_cell_float"),
    pytest.param(brisel.sp_cell_double, "idx", id="sp_cell_double"),
    pytest.param(brisel.mat_cell_float, "row", id="mat_cell_float-row"),
    pytest.param(brisel.mat_cell_double, "col", id="mat_cell_double-col"),
    pytest.param(brisel.sp_mcell_float, "row", id="sp_mcell_float"),
    pytest.param(brisel.sp_mcell_double, "row", id="sp_mcell_double"),
]


def test_mat_cell_default_and_reset():
    c = brisel.mat_cell_double()
    assert (c.row, c.col, c.value) == (NO_INDEX, NO_INDEX, 0.0)
    c.row, c.col, c.value = 1, 2, 3.5
    assert (c.row, c.col, c.value) == (1, 2, 3.5)
    c.reset()
    assert (c.row, c.col, c.value) == (NO_INDEX, NO_INDEX, 0.0)
    assert (brisel.mat_cell_float(4, 5, 0.5).row, brisel.mat_cell_float(4, 5, 0.5).col) == (4, 5)


@pytest.mark.parametrize(
    "value, text",
    [
        (2.0, "2"),
        (-3.0, "-3"),
        (2.5, "2.5"),
        (1e18, "1000000000000000000"),
        (1e20, "1e+20"),
        (-0.0, "0"),
        (math.inf, "+inf"),
        (-math.inf, "-inf"),
        (1e-17, "0"),
        (1234567.0, "1234567"),
        (1234567.5, "1.23457e+06"),
    ],
)
def test_cell_value_text(value, text):
    for cell in (brisel.sp_cell_double(0, value), brisel.mat_cell_double(0, 0, value), brisel.sp_mcell_double(0, value)):
        out = cell.value_to_str()
        assert isinstance(out, brisel.num_string)
        assert str(out) == text


def test_float_cell_keeps_single_precision():
    c = brisel.sp_cell_float(3, 0.1)
    assert c.value == 0.10000000149011612
    assert str(c.value_to_str()) == "0.1"
    assert (c.idx, brisel.sp_cell_float().idx, brisel.sp_cell_float().value) == (3, 0, 0.0)


def test_sp_mcell_from_a_sparse_vector_cell_of_its_precision():
    m = brisel.sp_mcell_double(brisel.sp_cell_double(7, 1.5))
    assert (m.row, m.value) == (7, 1.5)
    with pytest.raises(TypeError):
        brisel.sp_mcell_double(brisel.sp_cell_float(7, 1.5))


@pytest.mark.parametrize("cls, field", CELL_CLASSES)
@pytest.mark.parametrize("bad", [
        pytest.param(-1, id="negative"),
        pytest.param(1.5, id="float"),
        pytest.param(2**64, id="too-large"),
    ])
def test_cell_index_fields_refuse_unconvertible_values(cls, field, bad):
    c = cls()
    setattr(c, field, 5)
    with pytest.raises(TypeError):
        setattr(c, field, bad)
    assert getattr(c, field) == 5


# ---------------------------------------------------------------- NumPy export


def mdn_of(cls, extents, values):
    a = cls(nine(*extents))
    for pos, v in enumerate(values):
        assert a.set_by_pos(v, pos)
    return a


EXPORTS = [
    pytest.param(lambda: vec_of(brisel.vec_float, [1.5, -2.0, 0.1]), np.float32, (3,), [1.5, -2.0, 0.1], id="vec_float"),
    pytest.param(lambda: vec_of(brisel.vec_double, [1.5, -2.0, 0.1]), np.float64, (3,), [1.5, -2.0, 0.1],
                 id="vec_double"),
    pytest.param(lambda: brisel.vec_double(), np.float64, (0,), [], id="vec_empty"),
    pytest.param(lambda: mat_of(brisel.mat_float, [[1, 2, 3], [4, 5, 6]]), np.float32, (2, 3), [1, 2, 3, 4, 5, 6],
                 id="mat_float"),
    pytest.param(lambda: mat_of(brisel.mat_double, [[1, 2], [3, 4], [5, 6]]), np.float64, (3, 2),
                 [1, 2, 3, 4, 5, 6], id="mat_double"),
    pytest.param(lambda: brisel.mat_double(), np.float64, (0, 0), [], id="mat_empty"),
    pytest.param(lambda: brisel.mat_double(0, 3, 1.0), np.float64, (0, 3), [], id="mat_no_rows"),
    pytest.param(lambda: mdn_of(brisel.mdn_array_s8, [3, 4], range(12)), np.int8, (3, 4), list(range(12)),
                 id="mdn_s8"),
    pytest.param(lambda: mdn_of(brisel.mdn_array_int, [2, 3, 2], range(12)), np.int32, (2, 3, 2), list(range(12)),
                 id="mdn_int"),
    pytest.param(lambda: mdn_of(brisel.mdn_array_float, [4], [0.5, 1, 2, 3]), np.float32, (4,), [0.5, 1, 2, 3],
                 id="mdn_float"),
    pytest.param(lambda: mdn_of(brisel.mdn_array_double, [2, 2], [1.5, 2.5, 3.5, 4.5]), np.float64, (2, 2),
                 [1.5, 2.5, 3.5, 4.5], id="mdn_double"),
    # Inner and leading extents of 1 stay dimensions: every item is exported.
    pytest.param(lambda: mdn_of(brisel.mdn_array_double, [1, 5], range(5)), np.float64, (1, 5), list(range(5)),
                 id="mdn_leading_one"),
    pytest.param(lambda: mdn_of(brisel.mdn_array_double, [3, 1, 4], range(12)), np.float64, (3, 1, 4),
                 list(range(12)), id="mdn_inner_one"),
    pytest.param(lambda: brisel.mdn_array_double(nine()), np.float64, (1,), [0.0], id="mdn_one_item"),
    pytest.param(lambda: brisel.mdn_array_double(nine(3, 0, 4)), np.float64, (3, 0, 4), [], id="mdn_zero_extent"),
    pytest.param(lambda: brisel.mdn_array_s8(nine(0)), np.int8, (0,), [], id="mdn_no_items"),
]


@pytest.mark.parametrize("make, dtype, shape, values", EXPORTS)
def test_ndarray_export_is_an_owned_copy_of_the_right_dtype_and_shape(make, dtype, shape, values):
    container = make()
    arr = container.get_ndarray()
    assert isinstance(arr, np.ndarray)
    assert arr.dtype == dtype
    assert arr.shape == shape
    assert arr.flags.c_contiguous and arr.flags.owndata and arr.flags.writeable
    expected = np.array(values, dtype=dtype).reshape(shape)
    np.testing.assert_array_equal(arr, expected)
    if arr.size:
        arr.reshape(-1)[0] = 99
        np.testing.assert_array_equal(container.get_ndarray(), expected)


@pytest.mark.parametrize(
    "make, write",
    [
        pytest.param(lambda: brisel.vec_double(2, 1.0), lambda c: c.set(0, 5.0), id="vec"),
        pytest.param(lambda: brisel.mat_float(1, 2, 1.0), lambda c: c.set(0, 0, 5.0), id="mat"),
        pytest.param(lambda: brisel.mdn_array_int(nine(2)), lambda c: c.set_by_pos(5, 0), id="mdn"),
    ],
)
def test_ndarray_export_does_not_follow_later_changes(make, write):
    container = make()
    arr = container.get_ndarray()
    before = arr.copy()
    write(container)
    np.testing.assert_array_equal(arr, before)


@pytest.mark.parametrize(
    "make, load",
    [
        pytest.param(lambda: vec_of(brisel.vec_float, [0.5, -1.0, 2.0]), lambda c, arr: c.set_data(arr), id="vec_float"),
        pytest.param(lambda: vec_of(brisel.vec_double, [0.1, -1.0, 1e300]), lambda c, arr: c.set_data(arr), id="vec_double"),
        pytest.param(lambda: mat_of(brisel.mat_float, [[1, 2], [3, 4]]), lambda c, arr: c.set_data(arr.ravel()), id="mat_float"),
        pytest.param(lambda: mat_of(brisel.mat_double, [[1, 2, 3], [4, 5, 6]]), lambda c, arr: c.set_data(arr.ravel()), id="mat_double"),
    ],
)
def test_ndarray_round_trip(make, load):
    container = make()
    arr = container.get_ndarray()
    arr *= 3
    load(container, arr)
    np.testing.assert_array_equal(container.get_ndarray(), arr)

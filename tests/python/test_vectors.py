"""Dense vectors (vec_float, vec_double) and growable arrays (<type>_vector)."""

import math

import pytest

from velmar import brisel

from container_helpers import vec_of as vec

NO_INDEX = 2**64 - 1
FLOAT_MAX = 3.4028234663852886e38
DOUBLE_MAX = 1.7976931348623157e308

VEC_TYPES = [
    pytest.param(brisel.vec_float, FLOAT_MAX, id="vec_float"),
    pytest.param(brisel.vec_double, DOUBLE_MAX, id="vec_double"),
]


# ---------------------------------------------------------------- dense vectors


@pytest.mark.parametrize("cls, largest", VEC_TYPES)
def test_vec_construction_and_length(cls, largest):
    assert len(cls()) == 0 and not cls()
    assert list(cls(4)) == [0.0] * 4
    assert list(cls(3, 1.5)) == [1.5] * 3
    assert len(cls(4)) == 4 and cls(4)
    with pytest.raises(TypeError):
        cls(-1)


@pytest.mark.parametrize(
    "values, kwargs, text",
    [
        pytest.param([], {}, "{empty}", id="empty"),
        pytest.param([0, 0, 0], {}, "0 0 0", id="zeros"),
        pytest.param([0.5, 0.5], {"delimiter": ",", "decimals": 3}, "0.5,0.5", id="delimiter"),
        pytest.param([2.5], {}, "2.5", id="single"),
        pytest.param([0.1, 1 / 3, 123456.7], {}, "0.1 0.33333 1.2346e+05", id="default-decimals"),
    ],
)
def test_vec_text(values, kwargs, text):
    v = vec(brisel.vec_double, values)
    assert v.to_string(**kwargs) == text
    assert v.__str__(**kwargs) == text
    assert v.__repr__(**kwargs) == text
    if not kwargs:
        assert str(v) == repr(v) == text


@pytest.mark.parametrize("cls, largest", VEC_TYPES)
def test_vec_scalar_arithmetic_in_place_and_new(cls, largest):
    v = vec(cls, [1.0, 2.0])
    assert v.add_num(1.0) is v
    assert list(v) == [2.0, 3.0]
    w = v.mul_num_new(2.0)
    assert w is not v and list(w) == [4.0, 6.0] and list(v) == [2.0, 3.0]
    assert v.sub_num(1.0) is v and v.mul_num(4.0) is v and v.div_num(2.0) is v
    assert list(v) == [2.0, 4.0]
    assert list(v.div_num(0.0)) == [2.0, 4.0]
    assert list(v.add_num_new(1.0)) == [3.0, 5.0]
    assert list(v.sub_num_new(1.0)) == [1.0, 3.0]
    assert list(v.div_num_new(2.0)) == [1.0, 2.0]
    assert v.minus() is v and list(v) == [-2.0, -4.0]
    assert list(v.minus_new()) == [2.0, 4.0]


@pytest.mark.parametrize("cls, largest", VEC_TYPES)
def test_vec_element_wise_arithmetic_needs_equal_sizes(cls, largest):
    a = vec(cls, [1.0, 2.0, 3.0])
    b = vec(cls, [4.0, 8.0, 2.0])
    assert list(a + b) == [5.0, 10.0, 5.0]
    assert list(a - b) == [-3.0, -6.0, 1.0]
    assert list(a * b) == [4.0, 16.0, 6.0]
    assert list(a.div_by_item_new(b)) == [0.25, 0.25, 1.5]
    assert a.add(b) is a and list(a) == [5.0, 10.0, 5.0]
    assert a.sub(b) is a and a.mul_by_item(b) is a and a.div_by_item(b) is a
    assert list(a) == [1.0, 2.0, 3.0]
    # Pairing only the common prefix would drop items silently.
    short = vec(cls, [4.0, 8.0])
    for call in (lambda: a + short, lambda: a - short, lambda: a * short, lambda: a.div_by_item_new(short),
                 lambda: a.add(short), lambda: a.sub_new(short), lambda: a.mul_by_item(short)):
        with pytest.raises(ValueError, match="the sizes differ \\(3 and 2\\)"):
            call()
    assert list(a) == [1.0, 2.0, 3.0]
    assert a.dot(short) == 20.0
    with pytest.raises(TypeError):
        a * 2
    with pytest.raises(TypeError):
        a + [1.0]
    other = brisel.vec_double if cls is brisel.vec_float else brisel.vec_float
    with pytest.raises(TypeError):
        a.add(other(3))
    assert a != vec(cls, [1.0, 2.0, 3.0])
    assert a.is_equal(vec(cls, [1.0, 2.0, 3.0]))


def test_vec_sums_and_counts():
    v = vec(brisel.vec_double, [3.0, -4.0, 0.0, 1.0, 2.5])
    assert v.sum_items() == 2.5
    assert v.sum_abs_items() == 10.5
    assert v.sum_positive_items() == 6.5
    assert v.sum_negative_items() == -4.0
    assert v.length_sq() == 32.25
    assert v.get_nonzero_item_count() == 4
    assert v.calc_1_item_count() == 1
    assert v.calc_integer_item_count() == 4
    assert not v.are_all_items_integers()
    u = vec(brisel.vec_double, [3.0, 4.0])
    assert u.length() == 5.0
    assert u.normalize() is u and u.is_normalized()
    assert list(u) == pytest.approx([0.6, 0.8])


@pytest.mark.parametrize(
    "values, method, expected",
    [
        ([3, 1, 1], "find_min", (1.0, 1)),
        ([2, 5, 5], "find_max", (5.0, 1)),
        ([-4, 4], "find_abs_max", (4.0, 0)),
        ([-4, 4], "find_abs_min", (4.0, 0)),
        ([-1, -7, 3], "find_abs_max", (7.0, 1)),
        ([math.inf], "find_min", (DOUBLE_MAX, NO_INDEX)),
        ([math.nan, 2.0], "find_max", (2.0, 1)),
        ([2], "find_min_max", (True, 2.0, 2.0)),
        ([4, -1, 9], "find_min_max", (True, -1.0, 9.0)),
        ([math.nan], "find_min_max", (False, DOUBLE_MAX, -DOUBLE_MAX)),
    ],
)
def test_vec_extreme_searches(values, method, expected):
    assert getattr(vec(brisel.vec_double, values), method)() == expected


@pytest.mark.parametrize("cls, largest", VEC_TYPES)
def test_vec_extreme_searches_on_an_empty_vector(cls, largest):
    v = cls()
    assert v.find_min() == (largest, NO_INDEX)
    assert v.find_abs_min() == (largest, NO_INDEX)
    assert v.find_max() == (-largest, NO_INDEX)
    assert v.find_abs_max() == (-largest, NO_INDEX)
    assert v.find_min_max() == (False, largest, -largest)


@pytest.mark.parametrize(
    "source",
    [
        pytest.param((1.0, 2.0), id="tuple"),
        pytest.param([1, 2], id="list"),
        pytest.param((x for x in (1.0, 2.0)), id="generator"),
        pytest.param({0: 1.0, 1: 2.0}.values(), id="dict-values"),
    ],
)
def test_vec_set_data_accepts_sequences_and_iterables(source):
    v = brisel.vec_double(5, 9.0)
    v.set_data(source)
    assert list(v) == [1.0, 2.0]


@pytest.mark.parametrize("bad", [
        pytest.param("abc", id="str"),
        pytest.param(b"ab", id="bytes"),
        pytest.param([1.0, "x"], id="bad-item"),
        pytest.param(3.0, id="number"),
    ])
def test_vec_set_data_refuses_what_does_not_convert(bad):
    v = brisel.vec_double(2, 9.0)
    with pytest.raises(TypeError):
        v.set_data(bad)
    assert list(v) == [9.0, 9.0]


def test_vec_get_data_reads_the_first_element_or_none():
    assert vec(brisel.vec_double, [7.0, 8.0]).get_data() == 7.0
    assert brisel.vec_double().get_data() is None
    v = brisel.vec_double(2, 1.0)
    v.clear(True)
    assert v.get_data() is None
    w = brisel.vec_double(2, 1.0)
    w.clear(False)
    assert w.get_data() is None


def test_vec_sizing_members():
    v = brisel.vec_double()
    v.assign(2, 1.0)
    v.expand(1, 2.0)
    v.insert_at(0, 5.0)
    v.insert_at(1, 2, 6.0)
    assert list(v) == [5.0, 6.0, 6.0, 1.0, 1.0, 2.0]
    v.resize(3, 0.0)
    v.insert_to_end(vec(brisel.vec_double, [7.0]))
    assert list(v) == [5.0, 6.0, 6.0, 7.0]
    assert list(v.get_part(1, 2)) == [6.0, 6.0]
    assert len(v.get_part(4, 0)) == 0
    v.set_data_part(0, 2, vec(brisel.vec_double, [8.0, 9.0, 10.0]), 1)
    assert list(v) == [9.0, 10.0, 6.0, 7.0]
    assert not v.fill_from(brisel.vec_double(5))
    assert v.fill_from(vec(brisel.vec_double, [1.0]))
    v.set(3, 4.0)
    v.add_one(3, 1.0)
    v.mul_one(3, 2.0)
    v.mul_item_value(0, 3.0)
    v[2] = -1.0
    assert [v.get(i) for i in range(4)] == [3.0, 10.0, -1.0, 10.0] == [v[i] for i in range(4)]
    v.set_value_to_all(2.0)
    assert list(v) == [2.0] * 4
    v.fill_all_zeros()
    assert v.is_all_zero()
    v.fill_all_ones()
    assert list(v) == [1.0] * 4
    c = brisel.vec_double()
    c.assign_from(v)
    assert list(c) == [1.0] * 4 and c.size() == c.get_item_count() == 4 and not c.is_empty()


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda v: v[3], id="getitem"),
        pytest.param(lambda v: v[-1], id="getitem-negative"),
        pytest.param(lambda v: v.__setitem__(3, 1.0), id="setitem"),
        pytest.param(lambda v: v.get(3), id="get"),
        pytest.param(lambda v: v.set(3, 1.0), id="set"),
        pytest.param(lambda v: v.mul_item_value(3, 2.0), id="mul_item_value"),
        pytest.param(lambda v: v.add_one(3, 1.0), id="add_one"),
        pytest.param(lambda v: v.mul_one(3, 2.0), id="mul_one"),
        pytest.param(lambda v: v.insert_at(4, 1.0), id="insert_at"),
        pytest.param(lambda v: v.insert_at(4, 2, 1.0), id="insert_at-count"),
        pytest.param(lambda v: v.get_part(2, 2), id="get_part"),
        pytest.param(lambda v: v.get_part(4, 0), id="get_part-start"),
        pytest.param(lambda v: v.get_part(1, 2**64 - 1), id="get_part-huge-count"),
        pytest.param(lambda v: v.set_data_part(2, 2, brisel.vec_double(5), 0), id="set_data_part-target"),
        pytest.param(lambda v: v.set_data_part(0, 2, brisel.vec_double(2), 1), id="set_data_part-source"),
    ],
)
def test_vec_index_outside_the_vector_raises_index_error(call):
    v = vec(brisel.vec_double, [1.0, 2.0, 3.0])
    with pytest.raises(IndexError):
        call(v)
    assert list(v) == [1.0, 2.0, 3.0]


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda v: v[0:2], id="get-slice"),
        pytest.param(lambda v: v.__setitem__(slice(0, 1), 1.0), id="set-slice"),
        pytest.param(lambda v: v.__setitem__(-1, 1.0), id="set-negative"),
        pytest.param(lambda v: v[2**31], id="get-beyond-int32"),
    ],
)
def test_vec_unconvertible_indexes_raise_type_error(call):
    with pytest.raises(TypeError):
        call(vec(brisel.vec_double, [1.0, 2.0, 3.0]))


def test_vec_iterator_keeps_the_vector_alive_and_stops_when_it_shrinks():
    it = iter(vec(brisel.vec_double, [1.0, 2.0, 3.0]))
    assert list(it) == [1.0, 2.0, 3.0]
    v = vec(brisel.vec_double, [1.0, 2.0, 3.0])
    it = iter(v)
    assert next(it) == 1.0
    v.clear(True)
    assert list(it) == []


def test_vec_float_narrows_values():
    v = brisel.vec_float(1, 0.1)
    assert v[0] == 0.10000000149011612
    v[0] = 1e300
    assert v[0] == math.inf


# ---------------------------------------------------------------- growable arrays

ARRAY_TYPES = [
    pytest.param(brisel.s8_vector, -128, 127, id="s8"),
    pytest.param(brisel.u8_vector, 0, 255, id="u8"),
    pytest.param(brisel.int_vector, -(2**31), 2**31 - 1, id="int"),
    pytest.param(brisel.u32_vector, 0, 2**32 - 1, id="u32"),
    pytest.param(brisel.s64_vector, -(2**63), 2**63 - 1, id="s64"),
    pytest.param(brisel.u64_vector, 0, 2**64 - 1, id="u64"),
    pytest.param(brisel.float_vector, -FLOAT_MAX, FLOAT_MAX, id="float"),
    pytest.param(brisel.double_vector, -DOUBLE_MAX, DOUBLE_MAX, id="double"),
]
INT_ARRAY_TYPES = ARRAY_TYPES[:6]


@pytest.mark.parametrize("cls, low, high", ARRAY_TYPES)
def test_array_construction_and_access(cls, low, high):
    empty = cls()
    assert len(empty) == 0 and empty.empty()
    assert str(empty) == repr(empty) == empty.to_string(",") == ""
    a = cls([low, 0, high])
    assert list(a) == [low, 0, high]
    assert (a[0], a[2], a.front(), a.back()) == (low, high, low, high)
    a[1] = high
    assert a[1] == high
    assert list(cls((low, high))) == [low, high]
    assert list(cls(3, high)) == [high] * 3
    assert len(cls(0, high)) == 0
    a.push_back(0)
    assert a.back_pop() == 0
    a.pop_back()
    assert list(a) == [low, high]
    assert a.capacity() >= 2
    with pytest.raises(TypeError):
        cls(3)


@pytest.mark.parametrize("cls, low, high", INT_ARRAY_TYPES)
def test_integer_arrays_refuse_values_outside_their_type(cls, low, high):
    a = cls([1])
    for bad in (low - 1, high + 1, 1.5):
        with pytest.raises(TypeError):
            cls([bad])
        with pytest.raises(TypeError):
            a.push_back(bad)
        with pytest.raises(TypeError):
            a[0] = bad
    assert list(a) == [1]


def test_floating_arrays_take_ints_and_narrow():
    assert list(brisel.double_vector([1, 2])) == [1.0, 2.0]
    assert list(brisel.float_vector(brisel.int_vector([1, 2]))) == [1.0, 2.0]
    f = brisel.float_vector([1e300])
    assert f[0] == math.inf and str(f) == "inf"


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda a: a[3], id="getitem"),
        pytest.param(lambda a: a.__setitem__(3, 1), id="setitem"),
        pytest.param(lambda a: a.shrink_back(4), id="shrink_back"),
    ],
)
def test_array_index_past_the_end_raises_index_error_vector(call):
    a = brisel.int_vector([1, 2, 3])
    with pytest.raises(IndexError, match="^vector$"):
        call(a)
    assert list(a) == [1, 2, 3]


@pytest.mark.parametrize(
    "method", ["pop_back", "back_pop", "front", "back"],
)
def test_array_element_access_on_an_empty_array_raises_index_error_vector(method):
    a = brisel.double_vector()
    with pytest.raises(IndexError, match="^vector$"):
        getattr(a, method)()
    assert len(a) == 0


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda a: a[-1], id="negative-read"),
        pytest.param(lambda a: a.__setitem__(-1, 1), id="negative-write"),
        pytest.param(lambda a: a[2**32], id="beyond-u32"),
        pytest.param(lambda a: a[0:1], id="slice"),
    ],
)
def test_array_unconvertible_indexes_raise_type_error(call):
    with pytest.raises(TypeError):
        call(brisel.int_vector([1, 2, 3]))


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda: brisel.int_vector(2**63, 0), id="constructor"),
        pytest.param(lambda: brisel.int_vector([1]).fill_range(2**63, 0), id="fill_range"),
    ],
)
def test_array_count_beyond_the_largest_size_raises_value_error_vector(call):
    with pytest.raises(ValueError, match="^vector$"):
        call()


@pytest.mark.parametrize(
    "values, delimiter, text",
    [
        pytest.param(brisel.int_vector([1, -2, 3]), " ", "1 -2 3", id="int"),
        pytest.param(brisel.int_vector([1, -2, 3]), ", ", "1, -2, 3", id="int-comma"),
        pytest.param(brisel.int_vector([7]), ", ", "7", id="single"),
        pytest.param(brisel.s8_vector([-5, 65]), " ", "-5 65", id="s8-numbers"),
        pytest.param(brisel.u8_vector([255]), " ", "255", id="u8"),
        pytest.param(brisel.float_vector([1.5]), " ", "1.500000", id="float"),
        pytest.param(brisel.double_vector([1e-7, 123456789.0]), ";", "0.000000;123456789.000000", id="double"),
    ],
)
def test_array_text(values, delimiter, text):
    assert values.to_string(delimiter) == text
    assert values.__str__(delimiter) == text
    assert values.__repr__(delimiter=delimiter) == text


def test_array_equality_with_arrays_and_lists():
    a = brisel.int_vector([1, 2, 3])
    assert a == [1, 2, 3]
    assert [1, 2, 3] == a
    assert a == brisel.int_vector([1, 2, 3])
    assert a != [1, 2]
    assert a != (1, 2, 3)
    assert not (a == "abc")
    assert brisel.int_vector() == brisel.int_vector()
    with pytest.raises(TypeError):
        hash(a)


def test_array_floating_equality_and_presence():
    assert brisel.double_vector([math.nan]) != brisel.double_vector([math.nan])
    assert not brisel.double_vector([math.nan]).is_present(math.nan)
    assert brisel.double_vector([-0.0]) == brisel.double_vector([0.0])
    assert brisel.double_vector([1.0, 2.0]).is_present(2)
    assert not brisel.int_vector([1, 2]).is_present(3)


def test_array_assign_and_append_from_itself():
    a = brisel.int_vector([1, 2])
    a.assign_from(a)
    assert list(a) == [1, 2]
    a.insert_to_end(a)
    assert list(a) == [1, 2, 1, 2]
    a.assign_from([5])
    assert list(a) == [5]
    a.assign_from((6, 7))
    assert list(a) == [6, 7]


@pytest.mark.parametrize(
    "cls, start, n, x, expected",
    [
        pytest.param(brisel.u8_vector, [], 4, 254, [254, 255, 0, 1], id="u8-wraps"),
        pytest.param(brisel.s8_vector, [], 3, 126, [126, 127, -128], id="s8-wraps"),
        pytest.param(brisel.u64_vector, [], 2, 2**64 - 1, [2**64 - 1, 0], id="u64-wraps"),
        pytest.param(brisel.int_vector, [9, 9, 9, 9, 9], 2, 5, [5, 6], id="cuts"),
        pytest.param(brisel.int_vector, [9, 9], 0, 5, [], id="empties"),
        pytest.param(brisel.float_vector, [], 3, 0.5, [0.5, 1.5, 2.5], id="float"),
        pytest.param(brisel.float_vector, [], 2, 16777216.0, [16777216.0, 16777216.0], id="float-precision"),
    ],
)
def test_array_fill_range(cls, start, n, x, expected):
    a = cls(start)
    a.fill_range(n, x)
    assert list(a) == expected


def test_array_small_members():
    a = brisel.int_vector([3, 1, 2])
    a.shrink_back(0)
    assert list(a) == [3, 1, 2]
    a.sort()
    assert list(a) == [1, 2, 3]
    a.fill(4)
    assert list(a) == [4, 4, 4]
    a.shrink_back(2)
    assert list(a) == [4]
    a.release()
    assert len(a) == 0 and a.capacity() == 0
    a.fill(1)
    assert len(a) == 0


def test_array_sort_with_nan_keeps_every_element():
    a = brisel.double_vector([3.0, math.nan, 1.0, math.nan, -0.5, 2.0])
    a.sort()
    values = list(a)
    assert values[:4] == [-0.5, 1.0, 2.0, 3.0]
    assert all(math.isnan(x) for x in values[4:]) and len(values) == 6


def test_array_iterator_keeps_the_array_alive_and_stops_when_it_shrinks():
    assert list(iter(brisel.u64_vector([1, 2]))) == [1, 2]
    a = brisel.int_vector([1, 2, 3])
    it = iter(a)
    assert next(it) == 1
    a.release()
    assert list(it) == []
    assert 2 in brisel.int_vector([1, 2])

"""Dense matrices: mat_float and mat_double."""

import pytest

from velmar import brisel

from container_helpers import mat_of as mat, vec_of as vec

NO_INDEX = 2**64 - 1
DOUBLE_MAX = 1.7976931348623157e308

MAT_TYPES = [
    pytest.param(brisel.mat_float, brisel.vec_float, id="mat_float"),
    pytest.param(brisel.mat_double, brisel.vec_double, id="mat_double"),
]


def cells(m):
    return [m.get_idx(i) for i in range(len(m))]


@pytest.mark.parametrize("cls, vcls", MAT_TYPES)
def test_mat_shape_queries(cls, vcls):
    m = cls(2, 3, 1.5)
    assert len(m) == m.size() == m.get_item_count() == 6
    assert (m.get_rows(), m.get_cols()) == (2, 3)
    assert not m.is_square() and not m.is_empty()
    assert cls().is_empty() and not cls().is_square()
    assert cls(2, 2, 0.0).is_square()
    assert m.get_index(1, 2) == 5
    m.init(3, 1)
    assert (m.get_rows(), m.get_cols(), cells(m)) == (3, 1, [0.0] * 3)
    m.clear(True)
    assert m.is_empty() and m.get_data() is None


@pytest.mark.parametrize("cls, vcls", MAT_TYPES)
def test_mat_set_data_only_with_the_full_cell_count(cls, vcls):
    m = cls(2, 3, 0.0)
    assert m.set_data([1, 2, 3, 4, 5, 6])
    assert m.get(1, 0) == 4.0 and m.get_data() == 1.0
    assert not m.set_data([7, 8])
    assert cells(m) == [1, 2, 3, 4, 5, 6]
    with pytest.raises(TypeError):
        m.set_data("abcdef")


@pytest.mark.parametrize(
    "pos, expected",
    [
        pytest.param(4, (True, 1, 1), id="inside"),
        pytest.param(0, (True, 0, 0), id="first"),
        pytest.param(6, (False, NO_INDEX, NO_INDEX), id="past-end"),
    ],
)
def test_mat_row_col_from_index(pos, expected):
    assert brisel.mat_double(2, 3, 0.0).get_row_col_from_index(pos) == expected


@pytest.mark.parametrize(
    "method, expected",
    [("find_min", (0.0, 1, 1)), ("find_max", (5.0, 0, 2)), ("find_min_idx", (0.0, 4)), ("find_max_idx", (5.0, 2))],
)
def test_mat_extreme_searches(method, expected):
    assert getattr(mat(brisel.mat_double, [[3, 1, 5], [1, 0, 5]]), method)() == expected


def test_mat_extreme_searches_without_cells():
    m = brisel.mat_double()
    assert m.find_min() == (DOUBLE_MAX, NO_INDEX, NO_INDEX)
    assert m.find_max() == (-DOUBLE_MAX, NO_INDEX, NO_INDEX)
    assert m.find_max_idx() == (-DOUBLE_MAX, NO_INDEX)
    assert brisel.mat_double(0, 4, 1.0).find_min() == (DOUBLE_MAX, NO_INDEX, NO_INDEX)


@pytest.mark.parametrize("cls, vcls", MAT_TYPES)
def test_mat_products(cls, vcls):
    a = mat(cls, [[1, 2], [3, 4]])
    b = mat(cls, [[5, 6], [7, 8]])
    out = cls()
    assert a.ability_multiplicated(b)
    assert a.mult(out, b)
    assert (out.get_rows(), out.get_cols(), cells(out)) == (2, 2, [19, 22, 43, 50])
    assert not a.mult(a, b)
    assert cells(a) == [1, 2, 3, 4]
    wide = cls(2, 3, 1.0)
    tall = cls(3, 4, 1.0)
    assert wide.mult(out, tall) and (out.get_rows(), out.get_cols()) == (2, 4)
    assert not wide.mult(out, wide)
    r = vcls()
    assert a.multv(r, vec(vcls, [1, 1])) and list(r) == [3, 7]
    assert a.mult_tr(r, vec(vcls, [1, 1])) and list(r) == [4, 6]
    assert not a.multv(r, vec(vcls, [1, 1, 1]))
    x = vec(vcls, [1, 1])
    assert not a.multv(x, x)
    t = cls()
    assert wide.get_transposed(t) and (t.get_rows(), t.get_cols()) == (3, 2)
    assert not cls().get_transposed(t)


@pytest.mark.parametrize("cls, vcls", MAT_TYPES)
def test_mat_element_wise_arithmetic(cls, vcls):
    a = mat(cls, [[1, 2], [3, 4]])
    b = mat(cls, [[1, 1], [2, 2]])
    assert cells(a + b) == [2, 3, 5, 6]
    assert cells(a - b) == [0, 1, 1, 2]
    assert cells(a.mul_by_item_new(b)) == [1, 2, 6, 8]
    assert cells(a.div_by_item_new(b)) == [1, 2, 1.5, 2]
    assert a.add(b) is a and cells(a) == [2, 3, 5, 6]
    assert a.add_num(1.0) is a and cells(a) == [3, 4, 6, 7]
    c = a.mul_num_new(2.0)
    assert c is not a and cells(c) == [6, 8, 12, 14] and cells(a) == [3, 4, 6, 7]
    assert a != mat(cls, [[3, 4], [6, 7]]) and a.is_equal(mat(cls, [[3, 4], [6, 7]]))
    big = cls(3, 3, 1.0)
    for call in (lambda: a + big, lambda: a - big, lambda: a.add(big), lambda: a.mul_by_item_new(big)):
        with pytest.raises(ValueError, match="the shapes differ \\(2 x 2 and 3 x 3\\)"):
            call()
    assert cells(a) == [3, 4, 6, 7]
    assert a.add_ex(big) is a and cells(a) == [4, 5, 7, 8]
    with pytest.raises(TypeError):
        a + 1.0
    with pytest.raises(TypeError):
        a * a


@pytest.mark.parametrize("cls, vcls", MAT_TYPES)
def test_mat_row_and_column_members(cls, vcls):
    m = cls(2, 3, 0.0)
    assert m.set_values_row(0, 1, vec(vcls, [1, 2, 3]))
    assert cells(m) == [0, 1, 2, 0, 0, 0]
    assert m.set_values_col(0, 2, vec(vcls, [5, 6, 7]))
    assert cells(m) == [0, 1, 5, 0, 0, 6]
    assert not m.set_values_row(2, 0, vec(vcls, [1]))
    assert not m.add_values_col(0, 3, vec(vcls, [1]))
    assert m.add_value_row(1, 1.0) and cells(m) == [0, 1, 5, 1, 1, 7]
    assert not m.mul_value_col(3, 2.0)
    out = vec(vcls, [9.0])
    assert m.get_row_data(1, out) and list(out) == [1, 1, 7]
    assert m.get_column_data(2, out) and list(out) == [5, 7]
    assert not m.get_row_data(2, out) and list(out) == [5, 7]
    assert m.calc_sum_of_row(1) == 9.0 and m.calc_sum_of_column(2) == 12.0
    assert m.get_nonzero_cell_count_in_row(1) == 3 and m.get_nonzero_cell_count_in_column(0) == 1
    assert m.get_nonzero_cell_count_in_row(5) == 0
    m.resize(3, 2)
    assert (m.get_rows(), m.get_cols(), cells(m)) == (3, 2, [0, 1, 1, 1, 0, 0])


def test_mat_identity():
    m = brisel.mat_double()
    m.create_identity(3)
    assert m.is_identity() and cells(m) == [1, 0, 0, 0, 1, 0, 0, 0, 1]
    w = brisel.mat_double(2, 3, 5.0)
    assert not w.do_identity()
    assert cells(w) == [1, 0, 0, 0, 1, 0]
    assert not brisel.mat_double().is_identity()


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda m: m.get(2, 0), id="get-row"),
        pytest.param(lambda m: m.get(0, 3), id="get-col"),
        pytest.param(lambda m: m.set(2, 0, 1.0), id="set-row"),
        pytest.param(lambda m: m.set(0, 3, 1.0), id="set-col"),
        pytest.param(lambda m: m.mul_item_value(0, 3, 2.0), id="mul_item_value"),
        pytest.param(lambda m: m.get_idx(6), id="get_idx"),
        pytest.param(lambda m: m.set_idx(6, 1.0), id="set_idx"),
        pytest.param(lambda m: m.calc_sum_of_row(2), id="sum-row"),
        pytest.param(lambda m: m.calc_sum_of_column(3), id="sum-column"),
    ],
)
def test_mat_cell_outside_the_matrix_raises_index_error(call):
    m = mat(brisel.mat_double, [[1, 2, 3], [4, 5, 6]])
    with pytest.raises(IndexError):
        call(m)
    assert cells(m) == [1, 2, 3, 4, 5, 6]


def test_mat_cell_of_an_emptied_matrix_raises_index_error():
    m = brisel.mat_double(2, 2, 1.0)
    m.clear(False)
    with pytest.raises(IndexError):
        m.get(0, 0)
    with pytest.raises(IndexError):
        m.get_idx(0)


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda m: brisel.mat_double(2**33, 2**31, 0.0), id="constructor"),
        pytest.param(lambda m: m.init(2**32, 2**32), id="init"),
        pytest.param(lambda m: m.resize(2**40, 2**30), id="resize"),
        pytest.param(lambda m: m.create_identity(2**32), id="identity"),
    ],
)
def test_mat_shape_whose_cell_count_overflows_is_refused(call):
    m = brisel.mat_double(1, 2, 3.0)
    with pytest.raises(ValueError):
        call(m)
    assert (m.get_rows(), m.get_cols(), cells(m)) == (1, 2, [3.0, 3.0])


def test_mat_negative_sizes_and_other_precision_raise_type_error():
    with pytest.raises(TypeError):
        brisel.mat_double(-1, 2, 0.0)
    with pytest.raises(TypeError):
        brisel.mat_double(2, 2)
    with pytest.raises(TypeError):
        brisel.mat_double(1, 1, 0.0).add(brisel.mat_float(1, 1, 0.0))
    with pytest.raises(TypeError):
        brisel.mat_double(1, 1, 0.0).multv(brisel.vec_float(), brisel.vec_float(1))

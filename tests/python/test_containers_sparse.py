"""Sparse vectors (sp_vec_*) and sparse matrices (sp_mat_*)."""

import pytest

from velmar import brisel

from container_helpers import vec_of as dense

NO_INDEX = 2**64 - 1
FLOAT_MAX = 3.4028234663852886e38

SP_VEC_TYPES = [
    pytest.param(brisel.sp_vec_float, brisel.vec_float, brisel.sp_cell_float, id="sp_vec_float"),
    pytest.param(brisel.sp_vec_double, brisel.vec_double, brisel.sp_cell_double, id="sp_vec_double"),
]
SP_MAT_TYPES = [
    pytest.param(brisel.sp_mat_float, brisel.sp_vec_float, brisel.vec_float, id="sp_mat_float"),
    pytest.param(brisel.sp_mat_double, brisel.sp_vec_double, brisel.vec_double, id="sp_mat_double"),
]


def sp_vec(cls, size, cells):
    v = cls()
    v.set_full_size(size)
    for i, x in cells.items():
        assert v.set_cell(i, x, False)
    return v


def stored(v):
    return {c.idx: c.value for c in v.get_data()}


# ---------------------------------------------------------------- sparse vectors


@pytest.mark.parametrize("cls, dcls, ccls", SP_VEC_TYPES)
def test_sp_vec_growth_and_summary(cls, dcls, ccls):
    v = cls()
    assert len(v) == 0
    assert str(v) == repr(v) == v.to_string() == "cells=0; {common=0; occupancy=0}"
    v[10] = 0.0
    assert len(v) == 11 and v.get_cell_count() == 0
    v[10] = 2.5
    assert str(v) == "cells=1; {common=11; occupancy=0.0909091}"
    assert (v[10], v[9], v[-1], v[11]) == (2.5, 0.0, 0.0, 0.0)
    with pytest.raises(TypeError):
        v[-1] = 1.0
    assert v.get_cell(10) == (True, 2.5)
    assert v.get_cell(9) == (False, 0.0)
    assert v.get_cell(11) == (False, 0.0)
    assert v.get(10) == 2.5 and v.get(100) == 0.0


@pytest.mark.parametrize("cls, dcls, ccls", SP_VEC_TYPES)
def test_sp_vec_shrinking_drops_cells_for_good(cls, dcls, ccls):
    v = sp_vec(cls, 8, {1: 1.0, 5: 2.0})
    v.set_full_size(2)
    v.set_full_size(8)
    assert stored(v) == {1: 1.0}
    assert not v.set_cell(9, 1.0, False)
    assert v.set_cell(9, 1.0, True) and len(v) == 10
    assert v.delete_cell(9) and not v.delete_cell(9)
    v.clear(False)
    assert len(v) == 10 and v.get_cell_count() == 0 and v.is_empty()
    v.clear(True)
    assert len(v) == 0


@pytest.mark.parametrize("cls, dcls, ccls", SP_VEC_TYPES)
def test_sp_vec_dense_round_trip(cls, dcls, ccls):
    v = cls(dense(dcls, [0.0, 1.5, 0.0, -2.0]))
    assert len(v) == 4 and stored(v) == {1: 1.5, 3: -2.0}
    assert v.get_nonzero_indexes() == [1, 3]
    assert v.get_nonzero_values() == [1.5, -2.0]
    out = dcls()
    assert v.get_full_sp_vector(out) and list(out) == [0.0, 1.5, 0.0, -2.0]
    assert not cls().get_full_sp_vector(out) and len(out) == 0
    copy = cls(v)
    assert copy.is_equal(v) and copy is not v
    w = cls()
    w.set_data(dense(dcls, [3.0]))
    w.assign_from(v)
    assert w.is_equal(v)


@pytest.mark.parametrize("cls, dcls, ccls", SP_VEC_TYPES)
def test_sp_vec_arithmetic(cls, dcls, ccls):
    a = sp_vec(cls, 4, {0: 1.0, 2: 2.0})
    b = sp_vec(cls, 4, {2: -2.0, 3: 4.0})
    assert stored(a + b) == {0: 1.0, 3: 4.0}
    assert stored(a - b) == {0: 1.0, 2: 4.0, 3: -4.0}
    assert stored(a.mul_by_item_new(b)) == {2: -4.0}
    assert a.dot(b) == -4.0
    assert a.mul_num(2.0) is a and stored(a) == {0: 2.0, 2: 4.0}
    c = a.mul_num_new(2.0)
    assert c is not a and stored(c) == {0: 4.0, 2: 8.0} and stored(a) == {0: 2.0, 2: 4.0}
    assert a.div_num(2.0) is a and a.minus() is a and stored(a) == {0: -1.0, 2: -2.0}
    assert stored(a.minus_new()) == {0: 1.0, 2: 2.0}
    assert a.add(b) is a and stored(a) == {0: -1.0, 2: -4.0, 3: 4.0}
    assert a.sub(b) is a and stored(a) == {0: -1.0, 2: -2.0}
    d = dense(dcls, [1.0, 1.0, 1.0, 1.0])
    out = dcls()
    assert a.add_new_dense(out, d) and list(out) == [0.0, 1.0, -1.0, 1.0]
    assert a.sub_new_dense(out, d) and list(out) == [-2.0, -1.0, -3.0, -1.0]
    assert not a.add_new_dense(out, dense(dcls, [1.0])) and list(out) == [-2.0, -1.0, -3.0, -1.0]
    assert a.dot_dense(d) == -3.0
    assert stored(a.mul_by_item_new_dense(d)) == {0: -1.0, 2: -2.0}
    assert a.mul_cell_value(2, 0.5) and a.get(2) == -1.0
    assert not a.mul_cell_value(1, 2.0)
    assert (a.sum_items(), a.sum_abs_items(), a.sum_positive_items(), a.sum_negative_items()) == (-2.0, 2.0, 0.0,
                                                                                                    -2.0)
    assert a.length_sq() == 2.0


@pytest.mark.parametrize("cls, dcls, ccls", SP_VEC_TYPES)
def test_sp_vec_operands_of_another_size(cls, dcls, ccls):
    a = sp_vec(cls, 3, {0: 1.0})
    b = sp_vec(cls, 4, {0: 5.0})
    for call in (lambda: a + b, lambda: a - b, lambda: a.add(b), lambda: a.sub_new(b), lambda: a.mul_by_item_new(b)):
        with pytest.raises(ValueError, match="the sizes differ \\(3 and 4\\)"):
            call()
    assert stored(a) == {0: 1.0}
    assert a.dot(b) == 0.0


@pytest.mark.parametrize(
    "cells, method, expected",
    [
        ({0: 5.0, 7: 5.0}, "find_min", (5.0, 0)),
        ({1: 3.0, 4: 2.0}, "find_min", (2.0, 4)),
        ({1: -4.0, 2: 3.0}, "find_abs_max", (4.0, 1)),
        ({1: -4.0, 2: 3.0}, "find_abs_min", (3.0, 2)),
        ({1: -4.0, 2: 3.0}, "find_max", (3.0, 2)),
    ],
)
def test_sp_vec_extreme_searches_scan_stored_cells(cells, method, expected):
    assert getattr(sp_vec(brisel.sp_vec_double, 8, cells), method)() == expected


def test_sp_vec_extreme_searches_without_cells():
    v = brisel.sp_vec_float()
    assert v.find_min() == (FLOAT_MAX, NO_INDEX)
    assert v.find_max() == (-FLOAT_MAX, NO_INDEX)


def test_sp_vec_texts():
    v = sp_vec(brisel.sp_vec_double, 3, {1: 1.5})
    assert v.full_data_to_string() == "0 1.5 0"
    assert v.data_with_index_to_str() == "[1] 1.500000; "
    empty = brisel.sp_vec_double()
    empty.set_full_size(3)
    assert empty.full_data_to_string() == "{empty}"
    assert empty.data_with_index_to_str() == ""


@pytest.mark.parametrize("cls, dcls, ccls", SP_VEC_TYPES)
def test_sp_vec_get_data_returns_copies(cls, dcls, ccls):
    v = sp_vec(cls, 3, {1: 1.5})
    data = v.get_data()
    assert len(data) == 1 and isinstance(data[0], ccls)
    data[0].value = 9.0
    data[0].idx = 2
    assert stored(v) == {1: 1.5}


def test_sp_vec_counters():
    v = sp_vec(brisel.sp_vec_double, 5, {0: 1.0, 1: 2.0, 2: 2.5})
    assert v.get_nonzero_cell_count() == 3
    assert v.get_1_cell_count() == 1
    assert v.get_integer_cell_count() == 2
    assert not v.are_all_cells_integers()
    v.reserve_cells(100)
    assert v.get_cell_count() == 3 and not v.delete_zero_cells()


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda v: v.get(-1), id="negative-get"),
        pytest.param(lambda v: v.set_cell(-1, 1.0, True), id="negative-set"),
        pytest.param(lambda v: v.add(brisel.sp_vec_float()), id="other-precision"),
        pytest.param(lambda v: v.dot_dense(brisel.vec_float(3)), id="other-dense-precision"),
        pytest.param(lambda v: v[2**31], id="beyond-int32"),
    ],
)
def test_sp_vec_unconvertible_arguments_raise_type_error(call):
    with pytest.raises(TypeError):
        call(sp_vec(brisel.sp_vec_double, 3, {1: 1.0}))


# ---------------------------------------------------------------- sparse matrices


def sp_mat(cls, rows, cols, cells):
    m = cls()
    assert m.init(len(cells), rows, cols)
    for (r, c), x in cells.items():
        m.set(r, c, x)
    return m


def snapshot(m):
    return m.storage_column_to_string(), m.data_to_string(True), m.get_cell_count()


@pytest.mark.parametrize("cls, vcls, dcls", SP_MAT_TYPES)
def test_sp_mat_init_and_summary(cls, vcls, dcls):
    m = cls()
    assert str(m) == repr(m) == m.to_string() == "[rows=0; cols=0]; cells=0; {common=0; occupancy=0}"
    assert not m.init(0, 0, 5)
    assert (m.get_rows(), m.get_cols()) == (0, 0)
    assert m.init(7, 2, 3)
    assert (m.get_rows(), m.get_cols(), m.get_common_cell_count(), m.get_initial_cell_count()) == (2, 3, 6, 7)
    m.set(1, 2, 4.0)
    assert str(m) == "[rows=2; cols=3]; cells=1; {common=6; occupancy=0.166667}"
    assert m.get_cell_value(1, 2) == (True, 4.0)
    assert m.get_cell_value(0, 2) == (False, 0.0)
    assert m.get(1, 2) == 4.0 and m.get(0, 0) == 0.0
    assert m.row_to_string(1, True) == "[ 1] " + "%8d  " % 0 + "%8d  " % 0 + "%8d  " % 4
    assert m.row_to_string(1, False) == m.row_to_string(1, True)
    assert m.data_to_string(False) == m.row_to_string(0, False) + "\n" + m.row_to_string(1, False) + "\n"


def test_sp_mat_texts_of_small_matrices():
    assert brisel.sp_mat_double().data_to_string(True) == ""
    m = brisel.sp_mat_double()
    m.init(0, 1, 1)
    assert m.storage_column_to_string() == "\ncolumn 0:  (size=0) \n----------> ok \n"
    m.set(0, 0, 2.5)
    assert m.storage_column_to_string() == "\ncolumn 0:  (size=1) \n       [ 0,  0] = 2.500 \n----------> ok \n"
    assert m.row_to_string(0, True) == "[ 0]    2.500  "


@pytest.mark.parametrize("cls, vcls, dcls", SP_MAT_TYPES)
def test_sp_mat_deferred_and_immediate_deletion(cls, vcls, dcls):
    m = sp_mat(cls, 2, 2, {(0, 0): 1.0, (1, 1): 2.0})
    assert m.delete_cell(0, 0)
    assert m.get_cell_value(0, 0) == (True, 0.0) and m.get_cell_count() == 2
    assert m.delete_zero_cells() and m.get_cell_count() == 1
    m.set_zero_count_threshold(0)
    assert m.delete_cell(1, 1) and m.get_cell_count() == 0
    assert not m.delete_cell_now(1, 1)
    m.set_default_zero_count_threshold()
    assert m.get_zero_count_threshold() == 1000


@pytest.mark.parametrize("cls, vcls, dcls", SP_MAT_TYPES)
def test_sp_mat_rows_and_columns(cls, vcls, dcls):
    m = sp_mat(cls, 2, 3, {(0, 0): 1.0, (0, 2): 2.0, (1, 1): 3.0})
    assert [(c.row, c.value) for c in m.get_block(0)] == [(0, 1.0)]
    block = m.get_block(1)
    block[0].value = 99.0
    assert m.get(1, 1) == 3.0
    out = dcls()
    assert m.get_row_data(0, out) and list(out) == [1.0, 0.0, 2.0]
    assert m.get_column_data(1, out) and list(out) == [0.0, 3.0]
    assert not m.get_column_data(3, out) and list(out) == [0.0, 3.0]
    sp = vcls()
    assert m.get_row_sp_data(0, sp) and len(sp) == 3 and sp.get_cell_count() == 2
    assert m.get_column_sp_data(2, sp) and len(sp) == 2 and sp.get(0) == 2.0
    assert not m.set_column_data(0, dense(dcls, [1.0]))
    assert m.set_column_data(0, dense(dcls, [0.0, 5.0])) and m.get(1, 0) == 5.0 and m.get(0, 0) == 0.0
    assert m.get_nonzero_cell_count_in_row(1) == 2 and m.get_nonzero_cell_count_in_column(9) == 0
    assert not m.is_column_empty(0) and not m.is_row_empty(0)
    assert m.swap_rows(0, 1) and m.get(0, 1) == 3.0
    assert not m.swap_cols(0, 3)
    assert m.delete_column(0) and m.get_cols() == 2
    assert not m.clear_row(2) and m.clear_row(0) and m.is_row_empty(0)
    assert m.calc_cell_count_by_rows() == m.calc_cell_count_by_columns() == m.get_cell_count()
    assert m.add_new_column(vcls()) == NO_INDEX and m.get_cols() == 2
    col = vcls()
    col[1] = 7.0
    assert m.add_new_column(col) == 2 and m.get(1, 2) == 7.0
    row = vcls()
    row[2] = 8.0
    assert m.add_new_row(row) == 2 and m.get(2, 2) == 8.0


@pytest.mark.parametrize("cls, vcls, dcls", SP_MAT_TYPES)
def test_sp_mat_products_and_arithmetic(cls, vcls, dcls):
    a = sp_mat(cls, 2, 2, {(0, 0): 1.0, (0, 1): 2.0, (1, 1): 3.0})
    out = dcls()
    b = dense(dcls, [1.0, 1.0])
    assert a.mult(out, b) and list(out) == [3.0, 3.0]
    assert a.ftran(out, b) and list(out) == [3.0, 3.0]
    assert a.btran(out, b) and list(out) == [1.0, 5.0]
    assert a.btran_ex1(out, dense(dcls, [1.0, 0.0]), 0.5) and list(out) == [1.0, 2.0]
    assert not a.mult(b, b)
    assert not a.mult(out, dense(dcls, [1.0]))
    assert a.dot_by_row(0, b) == 3.0 and a.dot_by_column(1, b) == 5.0
    square = a.mul_mat_new(a)
    assert [square.get(r, c) for r in range(2) for c in range(2)] == [1.0, 8.0, 0.0, 9.0]
    s = a.add_new(a)
    assert s is not a and s.get(1, 1) == 6.0 and a.get(1, 1) == 3.0
    d = a.sub_new(a)
    assert d.sum_items_sq() == 0.0 and d.get(0, 1) == 0.0
    assert a.mul_num_new(2.0).get(0, 1) == 4.0
    assert a.mul_num(2.0) is None and a.get(0, 1) == 4.0
    assert a.add_with(a, True) and a.sum_items_sq() == 0.0
    assert a.delete_zero_cells() and a.get_cell_count() == 0 and a.check_cell_counters() is False


def test_sp_mat_rectangular_product_and_identity():
    m = brisel.sp_mat_double()
    u = sp_vec(brisel.sp_vec_double, 2, {0: 2.0})
    v = sp_vec(brisel.sp_vec_double, 3, {1: 3.0, 2: 4.0})
    assert m.rectangular_product(u, v) is m
    assert (m.get_rows(), m.get_cols(), m.get(0, 1), m.get(0, 2)) == (2, 3, 6.0, 8.0)
    assert m.check_cell_counters()
    m.create_identity(3)
    assert [m.get(r, r) for r in range(3)] == [1.0, 1.0, 1.0] and m.get_cell_count() == 3
    assert m.are_all_cells_integers()


def test_sp_mat_bulk_loading():
    m = brisel.sp_mat_double()
    m.init(3, 2, 2)
    assert m.load_cell(1, 0, 2.0) and m.load_cell(0, 0, 1.0) and m.load_cell(1, 1, 3.0)
    assert not m.load_cell(0, 1, 0.0)
    assert not m.load_cell(0, 0, 5.0) and m.get(0, 0) == 5.0
    assert m.rebuild_mesh_from_column_data()
    assert m.get_nonzero_cell_count_in_row(1) == 2 and m.calc_cell_count_by_rows() == 3


def test_sp_mat_set_cell_value_with_extend_grows_the_matrix():
    m = brisel.sp_mat_double()
    assert m.set_cell_value(2, 4, 1.5, True)
    assert (m.get_rows(), m.get_cols(), m.get(2, 4)) == (3, 5, 1.5)
    m.update_row_count(5)
    m.update_column_count(2)
    assert (m.get_rows(), m.get_cols()) == (5, 5)
    copy = brisel.sp_mat_double(m)
    copy.set(0, 0, 1.0)
    assert m.get(0, 0) == 0.0
    other = brisel.sp_mat_double()
    other.assign_from(m)
    assert other.get(2, 4) == 1.5
    m.clear()
    assert m.get_cell_count() == 0 and m.get_rows() == 5 and m.is_empty(True) and m.is_empty(False)
    m.destroy()
    assert (m.get_rows(), m.get_cols()) == (0, 0)


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda m: m.get_block(3), id="get_block"),
        pytest.param(lambda m: m.get_cell_value(0, 3), id="get_cell_value"),
        pytest.param(lambda m: m.get(0, 3), id="get"),
        pytest.param(lambda m: m.is_column_empty(3), id="is_column_empty"),
        pytest.param(lambda m: m.mul_col_by_value(3, 2.0), id="mul_col_by_value"),
        pytest.param(lambda m: m.mul_cell_value(0, 3, 2.0), id="mul_cell_value"),
        pytest.param(lambda m: m.delete_cell(0, 3), id="delete_cell"),
        pytest.param(lambda m: m.delete_cell_now(0, 3), id="delete_cell_now"),
        pytest.param(lambda m: m.load_cell(0, 3, 1.0), id="load_cell"),
        pytest.param(lambda m: m.is_row_empty(2), id="is_row_empty"),
        pytest.param(lambda m: m.mul_row_by_value(2, 2.0), id="mul_row_by_value"),
        pytest.param(lambda m: m.set_cell_value(2, 0, 1.0, False), id="set_cell_value-row"),
        pytest.param(lambda m: m.set_cell_value(0, 3, 1.0, False), id="set_cell_value-col"),
    ],
)
def test_sp_mat_index_outside_the_matrix_raises_index_error(call):
    m = sp_mat(brisel.sp_mat_double, 2, 3, {(0, 0): 1.0, (1, 2): 2.0})
    before = snapshot(m)
    with pytest.raises(IndexError):
        call(m)
    assert snapshot(m) == before


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda m: m.get(-1, 0), id="negative-index"),
        pytest.param(lambda m: m.init(0, -1, 2), id="negative-size"),
        pytest.param(lambda m: m.add_with(brisel.sp_mat_float(), False), id="other-precision"),
        pytest.param(lambda m: m.mult(brisel.vec_float(), brisel.vec_float(3)), id="other-dense-precision"),
        pytest.param(lambda m: m.add_new_column(brisel.sp_vec_float()), id="other-sparse-precision"),
    ],
)
def test_sp_mat_unconvertible_arguments_raise_type_error(call):
    with pytest.raises(TypeError):
        call(sp_mat(brisel.sp_mat_double, 2, 3, {(0, 0): 1.0}))

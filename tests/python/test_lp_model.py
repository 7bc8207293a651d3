"""lp_model of velmar.brisel: loading from a storage, accessors, index checks and solutions."""

import math

import pytest

from velmar import brisel as b

import lp_helpers
from lp_helpers import sp_vec, values_of, vec

INF = math.inf
IT = b.ineq_type
VT = b.var_type
ST = b.var_scope_type


def small_storage():
    """Two rows and three columns: x0 + 2 x1 <= 4, x1 - x2 = 1, x2 in [0, 2]; minimise x0 + 3 x2."""
    s = lp_helpers.small_storage()
    s.set_objective_name("cost")
    s.set_var_bound_info(2, 0.0, 2.0)
    return s


@pytest.fixture
def storage():
    return small_storage()


@pytest.fixture
def model(storage):
    m = b.lp_model()
    assert m.init_from_storage(storage, False)
    return m


# ---- a new model


@pytest.mark.parametrize(
    "call, expected",
    [
        pytest.param(lambda m: m.get_storage(), None, id="storage"),
        pytest.param(lambda m: (m.get_rows(), m.get_cols(), m.get_fucols()), (0, 0, 0), id="sizes"),
        pytest.param(lambda m: m.get_objective_sense_str(), "min", id="sense"),
        pytest.param(lambda m: (m.get_model_name(), m.get_objective_name()), ("", ""), id="names"),
        pytest.param(lambda m: m.get_inequality_type(0), IT.unknown, id="ineq-type"),
        pytest.param(lambda m: m.get_var_type(0), VT.floating, id="var-type"),
        pytest.param(lambda m: m.is_empty(), True, id="is_empty"),
        pytest.param(lambda m: m.get_nonzero_cell_count_in_col(0), 0, id="cells-in-col"),
        pytest.param(lambda m: m.get_solution().is_valid(), False, id="solution"),
        pytest.param(lambda m: m.get_result_status(), b.result_status.unknown, id="status"),
        pytest.param(lambda m: m.solution_verification(False), False, id="verification"),
    ],
)
def test_new_model(call, expected):
    assert call(b.lp_model()) == expected


@pytest.mark.parametrize("source", [
        pytest.param(None, id="none"),
        pytest.param("empty", id="empty-storage"),
    ])
def test_init_from_an_empty_storage_fails(source):
    m = b.lp_model()
    assert m.init_from_storage(None if source is None else b.lp_storage(), True) is False
    assert m.get_storage() is None


# ---- loading


def test_loaded_sizes_and_slack_columns(model):
    assert (model.get_rows(), model.get_cols(), model.get_fucols(), model.get_cells()) == (2, 3, 5, 4)
    assert [model.get_nonzero_cell_count_in_col(j) for j in range(6)] == [1, 2, 1, 1, 1, 0]
    assert model.check_sizes() and not model.is_empty()


def test_storage_is_shared_not_copied(model, storage):
    assert model.get_storage() is storage
    storage.set_model_name("renamed")
    storage.set_row_info_by_index(0, IT.greater_equal, "c0")
    storage.set_spec_var_type(1, VT.integer)
    assert (model.get_model_name(), model.get_objective_name()) == ("renamed", "cost")
    assert (model.get_inequality_type(0), model.get_var_type(1)) == (IT.greater_equal, VT.integer)
    # The loaded arrays keep their loaded values.
    storage.set_var_bound_info(2, -1.0, 1.0)
    assert model.get_upper_limit(2) == 2.0


def test_loaded_data(model):
    assert values_of(model.get_objective_vector()) == [1.0, 0.0, 3.0]
    assert values_of(model.get_lower_limits()) == [0.0, 0.0, 0.0]
    assert values_of(model.get_upper_limits()) == [INF, INF, 2.0]
    assert values_of(model.get_left_border_values()) == [-INF, 1.0]
    assert values_of(model.get_right_border_values()) == [4.0, 1.0]
    assert [model.get_cell_value(0, j) for j in range(5)] == [1.0, 2.0, 0.0, 1.0, 0.0]
    assert [model.get_cell_value(1, j) for j in range(5)] == [0.0, 1.0, -1.0, 0.0, 1.0]
    assert (model.calc_equality_count(), model.calc_less_inequality_count(), model.calc_greater_inequality_count()) == (
        1,
        1,
        0,
    )
    assert model.check_inequality_counters()
    assert model.calc_row_count_by_type(IT.equality) == 1
    assert model.calc_non_zero_objective_cell_count() == 2
    m = model.get_constraint_matrix()
    assert (m.get_rows(), m.get_cols(), m.get_cell_count()) == (2, 3, 4)


def test_copy_shares_the_storage_and_duplicates_the_rest(model, storage):
    copy = b.lp_model(model)
    assert copy.get_storage() is storage
    copy.set_upper_limit(0, 5.0)
    assert model.get_upper_limit(0) == INF
    target = b.lp_model()
    assert target.assign_from(model)
    assert (target.get_rows(), target.get_cols(), target.get_storage() is storage) == (2, 3, True)


def test_clear_data_releases_the_storage(model):
    model.clear_data()
    assert model.get_storage() is None
    assert model.is_empty()


# ---- columns: scope types and limits


def test_scope_types_and_limit_tests(model):
    assert [model.get_var_scope_type(j) for j in range(3)] == [ST.positive, ST.positive, ST.boxed]
    model.set_lower_limit(0, -INF)
    model.set_upper_limit(0, 0.0)
    model.set_lower_limit(1, -INF)
    assert [model.find_var_scope_type(j) for j in range(3)] == [ST.negative, ST.free, ST.boxed]
    assert [model.is_var_negative(0), model.is_var_free(1), model.is_var_boxed(2)] == [True, True, True]
    assert [model.is_var_positive(j) for j in range(3)] == [False, False, False]
    model.set_lower_limit(2, 2.0)
    assert model.is_var_fixed(2) and model.find_var_scope_type(2) == ST.fixed
    model.set_var_scope_type(1, ST.fixed)
    assert model.get_var_scope_type(1) == ST.fixed
    assert (model.calc_var_scope_type_count(ST.fixed), model.calc_var_scope_type_count(ST.positive)) == (1, 1)


def test_objective_accessors(model):
    model.set_objective_coef(1, 5.0)
    assert model.get_objective_coef(1) == 5.0
    model.set_objective_vector(vec([1.0, 1.0, 1.0]))
    assert values_of(model.get_objective_vector()) == [1.0, 1.0, 1.0]
    model.set_to_zero_objective_vector()
    assert model.calc_non_zero_objective_cell_count() == 0


def test_invert_objective_function(model):
    model.set_objective_quad_item(0, 1, 2.0)
    model.invert_objective_function()
    assert (model.get_maximization(), model.is_inverted_objective_function()) == (True, True)
    assert values_of(model.get_objective_vector()) == [-1.0, -0.0, -3.0]
    assert model.get_objective_quad_item(1, 0) == -2.0


def test_quadratic_objective(model):
    model.set_objective_quad_item(2, 0, 1.5)
    assert model.get_objective_quad_item(0, 2) == model.get_objective_quad_item(2, 0) == 1.5
    assert model.get_objective_quad_count() == 1
    q = model.get_objective_quad()
    q.set_cell_value(1, 1, 4.0, True)  # a copy
    assert model.get_objective_quad_count() == 1
    model.clear_objective_quad()
    assert model.get_objective_quad_count() == 0


# ---- index checks


@pytest.mark.parametrize(
    "call, what",
    [
        pytest.param(lambda m: m.get_var_scope_type(3), "column index 3", id="get_var_scope_type"),
        pytest.param(lambda m: m.set_var_scope_type(3, ST.free), "column index 3", id="set_var_scope_type"),
        pytest.param(lambda m: m.find_var_scope_type(3), "column index 3", id="find_var_scope_type"),
        pytest.param(lambda m: m.is_var_free(3), "column index 3", id="is_var_free"),
        pytest.param(lambda m: m.is_var_positive(3), "column index 3", id="is_var_positive"),
        pytest.param(lambda m: m.is_var_negative(3), "column index 3", id="is_var_negative"),
        pytest.param(lambda m: m.is_var_fixed(3), "column index 3", id="is_var_fixed"),
        pytest.param(lambda m: m.is_var_boxed(3), "column index 3", id="is_var_boxed"),
        pytest.param(lambda m: m.get_lower_limit(3), "column index 3", id="get_lower_limit"),
        pytest.param(lambda m: m.set_lower_limit(3, 1.0), "column index 3", id="set_lower_limit"),
        pytest.param(lambda m: m.get_upper_limit(3), "column index 3", id="get_upper_limit"),
        pytest.param(lambda m: m.set_upper_limit(3, 1.0), "column index 3", id="set_upper_limit"),
        pytest.param(lambda m: m.get_objective_coef(3), "objective column index 3", id="get_objective_coef"),
        pytest.param(lambda m: m.set_objective_coef(3, 1.0), "objective column index 3", id="set_objective_coef"),
        pytest.param(lambda m: m.get_solution_x(3), "solution column index 3", id="get_solution_x"),
        pytest.param(lambda m: m.set_solution_x(3, 1.0), "solution column index 3", id="set_solution_x"),
        pytest.param(lambda m: m.add_solution_x(3, 1.0), "solution column index 3", id="add_solution_x"),
        pytest.param(lambda m: m.get_left_border(2), "row index 2", id="get_left_border"),
        pytest.param(lambda m: m.get_right_border(2), "row index 2", id="get_right_border"),
        pytest.param(lambda m: m.set_left_border(2, 0.0), "row index 2", id="set_left_border"),
        pytest.param(lambda m: m.set_right_border(2, 0.0), "row index 2", id="set_right_border"),
        pytest.param(lambda m: m.get_cell_value(2, 0), "row index 2", id="get_cell_value-row"),
        pytest.param(lambda m: m.get_cell_value(0, 5), "column index 5", id="get_cell_value-col"),
        pytest.param(lambda m: m.get_objective_quad_item(3, 0), "column index 3", id="get_objective_quad_item"),
        pytest.param(lambda m: m.set_objective_quad_item(0, 3, 1.0), "column index 3", id="set_objective_quad_item"),
        pytest.param(lambda m: m.get_lower_limit(2**64 - 1), "column index 18446744073709551615", id="huge"),
    ],
)
def test_accessors_past_the_end_raise_index_error(model, call, what):
    def state():
        return (
            values_of(model.get_lower_limits()),
            values_of(model.get_upper_limits()),
            values_of(model.get_objective_vector()),
            values_of(model.get_left_border_values()),
            values_of(model.get_right_border_values()),
            model.get_objective_quad_count(),
        )

    before = state()
    with pytest.raises(IndexError, match=what):
        call(model)
    assert state() == before


def test_accessors_of_a_new_model_raise_index_error():
    with pytest.raises(IndexError):
        b.lp_model().get_upper_limit(0)
    with pytest.raises(IndexError):
        b.lp_model().get_left_border(0)


def test_slack_columns_are_in_range_with_full_columns():
    m = b.lp_model()
    assert m.init_memory(2, 3, True)
    assert (m.get_lower_limits().size(), m.get_rows(), m.get_cols()) == (5, 2, 3)
    m.set_upper_limit(4, 7.0)
    assert m.get_upper_limit(4) == 7.0
    with pytest.raises(IndexError):
        m.get_upper_limit(5)


@pytest.mark.parametrize(
    "call, expected",
    [
        pytest.param(lambda m: m.get_nonzero_cell_count_in_col(9), 0, id="cells-in-col"),
        pytest.param(lambda m: m.get_inequality_type(9), IT.unknown, id="ineq-type"),
        pytest.param(lambda m: m.get_var_type(9), VT.floating, id="var-type"),
        pytest.param(lambda m: m.get_a_column_data(5, b.vec_double()), False, id="column-data"),
        pytest.param(lambda m: m.get_a_column_sp_data(5, b.sp_vec_double()), False, id="column-sp-data"),
    ],
)
def test_documented_answers_past_the_end(model, call, expected):
    assert call(model) == expected


# ---- matrix access


def test_column_data_fills_the_callers_object(model):
    v = b.vec_double()
    assert model.get_a_column_data(1, v)
    assert values_of(v) == [2.0, 1.0]
    assert model.get_a_column_data(4, v)  # slack of row 1
    assert values_of(v) == [0.0, 1.0]
    sp = b.sp_vec_double()
    assert model.get_a_column_sp_data(2, sp)
    assert (sp.get_cell_count(), sp.get(1)) == (1, -1.0)


def test_add_rows_and_columns(model):
    assert b.lp_model().init_memory(0, 2, False) is False
    assert model.add_row_to_constraint_matrix(sp_vec(3, {0: 1.0, 2: 4.0}), 0.0, 5.0)
    assert (model.get_rows(), model.get_cell_value(2, 2), model.get_left_border(2), model.get_right_border(2)) == (
        3,
        4.0,
        0.0,
        5.0,
    )
    assert model.add_column_to_constraint_matrix(sp_vec(3, {1: 2.0}), -1.0, 1.0)
    assert (model.get_cols(), model.get_cell_value(1, 3), model.get_lower_limit(3), model.get_upper_limit(3)) == (
        4,
        2.0,
        -1.0,
        1.0,
    )
    # A cell below the last row is refused with the whole column.
    assert not model.add_column_to_constraint_matrix(sp_vec(5, {4: 1.0}), 0.0, 1.0)
    assert model.get_cols() == 4


def test_load_cells_and_rebuild_the_mesh(model):
    model.clear_constraint_matrix()
    model.set_initial_constraint_cell_count(2)
    assert model.load_cell_to_constraint_matrix(1, 2, 5.0)
    assert model.rebuild_constraint_matrix_mesh()
    assert (model.get_cells(), model.get_cell_value(1, 2)) == (1, 5.0)


def test_scaling(model):
    model.set_scaling(vec([2.0, 1.0]), vec([1.0, 2.0, 1.0]))
    assert (values_of(model.get_row_scale()), values_of(model.get_col_scale())) == ([2.0, 1.0], [1.0, 2.0, 1.0])
    assert model.apply_scaling()
    assert (model.get_cell_value(0, 1), model.get_right_border(0)) == (0.5, 2.0)
    model.reset_scaling()
    assert model.get_row_scale().size() == 0
    model.set_scaling(vec([1.0]), vec([1.0]))
    assert not model.apply_scaling()


# ---- solutions


def test_fill_solution_and_objective(model):
    assert not model.fill_solution(vec([1.0]))
    assert model.fill_solution(vec([1.0, 1.0, 0.0]))
    assert (model.is_solution_valid(), model.get_objective_value(), model.calc_own_objective_value()) == (True, 1.0, 1.0)
    sol = model.get_solution()
    sol.set_x(0, 9.0)  # a copy
    assert model.get_solution_x(0) == 1.0
    model.add_solution_x(2, 0.5)
    model.set_solution_x(0, 2.0)
    assert [model.get_solution_x(j) for j in range(3)] == [2.0, 1.0, 0.5]


def test_calc_objective_value_with_quadratic_part(model):
    model.set_objective_quad_item(0, 0, 2.0)
    s = b.lp_solution()
    s.set_full_x(vec([3.0, 0.0, 1.0]))
    assert model.calc_objective_quad_part(s) == 18.0
    assert model.calc_objective_value(s) == 18.0 + 3.0 + 3.0
    short = b.lp_solution()
    short.set_full_x(vec([3.0]))
    assert model.calc_objective_quad_part(short) == 0.0


@pytest.mark.parametrize(
    "values, objective, recalc, result",
    [
        pytest.param([1.0, 1.0, 0.0], None, True, True, id="recalc"),
        pytest.param([1.0, 1.0, 0.0], 5.0, False, True, id="as-given"),
        pytest.param([1.0, 1.0, 0.0], None, False, False, id="invalid"),
        pytest.param([1.0, 1.0], 5.0, False, False, id="wrong-length"),
    ],
)
def test_set_solution(model, values, objective, recalc, result):
    s = b.lp_solution()
    s.set_full_x(vec(values))
    if objective is not None:
        s.set_objective_value(objective)
    assert model.set_solution(s, recalc) is result
    if result:
        assert model.get_objective_value() == (1.0 if recalc else objective)


def test_input_solution(model, storage):
    s = b.lp_solution()
    s.set_full_x(vec([0.0, 1.0, 0.0]))
    s.set_objective_value(0.0)
    assert model.set_input_solution(s)
    assert values_of(model.get_input_solution().get_full_x()) == [0.0, 1.0, 0.0]
    assert values_of(storage.get_input_solution().get_full_x()) == [0.0, 1.0, 0.0]
    short = b.lp_solution()
    short.init(1)
    assert not model.set_input_solution(short)


@pytest.mark.parametrize(
    "kwargs, expected",
    [
        pytest.param({"show": False}, True, id="default-tolerance"),
        pytest.param({"show": False, "in_eps": 1e-9}, False, id="tight-tolerance"),
        pytest.param({"show": False, "in_eps": 1e-6}, True, id="keyword-tolerance"),
    ],
)
def test_solution_verification_tolerance(model, kwargs, expected):
    # x2 lies 1e-7 below its lower bound 0: inside the default 1e-6 only.
    x2 = -1e-7
    assert model.fill_solution(vec([0.0, 1.0 + x2, x2]))
    assert model.solution_verification(**kwargs) is expected


def test_solution_verification_positional(model):
    assert model.fill_solution(vec([0.0, 1.0, 0.0]))
    assert model.solution_verification(True)
    assert model.fill_solution(vec([0.0, 5.0, 0.0]))  # breaks both rows
    assert not model.solution_verification(False)


def test_solution_info_is_a_copy(model):
    info = model.solution_info()
    info.solving_time = 5.0
    assert model.get_solution_info().solving_time == 0.0
    info.result_status = b.result_status.optimum
    model.set_solution_info(info)
    assert (model.get_result_status(), model.solution_info().solving_time) == (b.result_status.optimum, 5.0)


def test_reset_solution(model):
    model.fill_solution(vec([1.0, 1.0, 0.0]))
    model.reset_solution()
    sol = model.get_solution()
    assert (values_of(sol.get_full_x()), sol.is_valid()) == ([0.0, 0.0, 0.0], False)


def test_column_info_to_string_lists_the_columns(model):
    text = model.column_info_to_string()
    assert all(name in text for name in ("x0", "x1", "x2"))


# ---- argument conversion


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda m: m.get_lower_limit(-1), id="negative-column"),
        pytest.param(lambda m: m.get_left_border(-1), id="negative-row"),
        pytest.param(lambda m: m.init_memory(-1, 2, False), id="negative-rows"),
        pytest.param(lambda m: m.init_from_storage(b.lp_model(), False), id="wrong-storage-class"),
        pytest.param(lambda m: m.set_var_scope_type(0, 2), id="int-for-scope"),
        pytest.param(lambda m: m.fill_solution([1.0, 1.0, 0.0]), id="list-for-vec"),
        pytest.param(lambda m: m.solution_verification(), id="show-missing"),
        pytest.param(lambda m: m.solution_verification(show=False, eps=1e-3), id="unknown-keyword"),
        pytest.param(lambda m: m.get_a_column_data(0, [0.0, 0.0]), id="list-for-out"),
    ],
)
def test_unconvertible_arguments_raise_type_error(model, call):
    with pytest.raises(TypeError):
        call(model)
    assert (model.get_rows(), model.get_cols()) == (2, 3)

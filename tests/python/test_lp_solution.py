"""lp_solution and lp_solution_info of velmar.brisel."""

import math

import pytest

from velmar import brisel as b

from lp_helpers import values_of, vec

INF = math.inf
RS = b.result_status


def solution(values, objective=None, valid=None):
    s = b.lp_solution()
    s.set_full_x(vec(values))
    if objective is not None:
        s.set_objective_value(objective)
    if valid is not None:
        s.set_valid(valid)
    return s


# ---- lp_solution


def test_new_solution():
    s = b.lp_solution()
    assert (s.is_valid(), s.get_objective_value(), s.get_x_size()) == (False, INF, 0)


def test_init_and_non_zero_count():
    s = b.lp_solution()
    s.init(3)
    assert values_of(s.get_full_x()) == [0.0, 0.0, 0.0]
    assert s.calc_non_zero_x_count() == 0
    s.set_x(1, 1e-17)
    assert s.calc_non_zero_x_count() == 0
    s.set_x(1, 1e-15)
    assert s.calc_non_zero_x_count() == 1


@pytest.mark.parametrize(
    "values, objective, valid, expected",
    [
        pytest.param([1.0], None, None, False, id="no-objective"),
        pytest.param([1.0], 0.0, None, True, id="complete"),
        pytest.param([1.0], 0.0, False, False, id="flag-cleared"),
        pytest.param([], 0.0, True, False, id="empty-x"),
        pytest.param([1.0], math.nan, None, True, id="nan-objective"),
        pytest.param([1.0], -INF, None, True, id="minus-inf"),
        pytest.param([1.0], INF, True, False, id="plus-inf"),
    ],
)
def test_is_valid(values, objective, valid, expected):
    assert solution(values, objective, valid).is_valid() is expected


def test_resize_x_keeps_objective_and_flag():
    s = solution([1.0, 2.0, 3.0], 4.0)
    s.resize_x(5)
    assert values_of(s.get_full_x()) == [1.0, 2.0, 3.0, 0.0, 0.0]
    s.resize_x(2)
    assert values_of(s.get_full_x()) == [1.0, 2.0]
    assert (s.get_objective_value(), s.is_valid()) == (4.0, True)


def test_clear_and_init_reset_objective_and_flag():
    s = solution([1.0], 4.0)
    s.clear()
    assert (s.get_x_size(), s.get_objective_value(), s.is_valid()) == (0, INF, False)
    s = solution([1.0], 4.0)
    s.init(2)
    assert (values_of(s.get_full_x()), s.get_objective_value()) == ([0.0, 0.0], INF)


def test_entry_arithmetic():
    s = solution([1.0, 2.0])
    s.add_x(0, 2.5)
    s.mul_x(1, -3.0)
    assert (s.get_x(0), s.get_x(1)) == (3.5, -6.0)


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda s: s.get_x(2), id="get_x"),
        pytest.param(lambda s: s.set_x(2, 1.0), id="set_x"),
        pytest.param(lambda s: s.add_x(2, 1.0), id="add_x"),
        pytest.param(lambda s: s.mul_x(5, 2.0), id="mul_x"),
        pytest.param(lambda s: s.get_x(2**64 - 1), id="huge"),
    ],
)
def test_entry_access_past_the_end_raises_index_error(call):
    s = solution([1.0, 2.0], 3.0)
    with pytest.raises(IndexError, match="solution x index"):
        call(s)
    assert (values_of(s.get_full_x()), s.get_objective_value()) == ([1.0, 2.0], 3.0)


def test_empty_solution_has_no_entries():
    with pytest.raises(IndexError):
        b.lp_solution().get_x(0)


def test_copies_are_independent():
    original = solution([1.0, 2.0], 3.0)
    copy = b.lp_solution(original)
    copy.set_x(0, 9.0)
    copy.set_objective_value(0.0)
    assert (original.get_x(0), original.get_objective_value()) == (1.0, 3.0)

    target = b.lp_solution()
    target.set(original)
    original.set_x(1, 7.0)
    assert (values_of(target.get_full_x()), target.get_objective_value(), target.is_valid()) == ([1.0, 2.0], 3.0, True)


def test_full_x_is_a_copy():
    s = solution([1.0, 2.0], 0.0)
    x = s.get_full_x()
    x.set(0, 5.0)
    assert s.get_x(0) == 1.0
    given = vec([4.0])
    s.set_full_x(given)
    given.set(0, 8.0)
    assert values_of(s.get_full_x()) == [4.0]


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda s: s.get_x(-1), id="negative-index"),
        pytest.param(lambda s: s.init(-1), id="negative-size"),
        pytest.param(lambda s: s.set_full_x([1.0, 2.0]), id="list-for-vec"),
        pytest.param(lambda s: s.set_full_x(b.vec_float(2)), id="vec_float"),
        pytest.param(lambda s: s.set(b.lp_solution_info()), id="wrong-class"),
        pytest.param(lambda s: s.set_valid("yes"), id="str-for-bool"),
    ],
)
def test_unconvertible_arguments_raise_type_error(call):
    s = solution([1.0], 2.0)
    with pytest.raises(TypeError):
        call(s)
    assert (values_of(s.get_full_x()), s.get_objective_value()) == ([1.0], 2.0)


# ---- lp_solution_info


DEFAULTS = {
    "result_status": RS.unknown,
    "solving_time": 0.0,
    "solve_gap": INF,
    "dual_bound": -INF,
    "total_iterations": 0,
    "cause": b.end_cause.none,
}

CHANGED = {
    "result_status": RS.optimum,
    "solving_time": 1.5,
    "solve_gap": 0.01,
    "dual_bound": 7.0,
    "total_iterations": 42,
    "cause": b.end_cause.gap_limit,
}


def read(info):
    return {name: getattr(info, name) for name in DEFAULTS}


def changed_info():
    info = b.lp_solution_info()
    for name, value in CHANGED.items():
        setattr(info, name, value)
    return info


def test_solution_info_defaults_and_reset():
    assert read(b.lp_solution_info()) == DEFAULTS
    info = changed_info()
    assert read(info) == CHANGED
    info.reset()
    assert read(info) == DEFAULTS


def test_solution_info_copies():
    info = changed_info()
    copy = b.lp_solution_info(info)
    target = b.lp_solution_info()
    target.set(info)
    info.reset()
    assert read(copy) == CHANGED and read(target) == CHANGED


def test_solution_info_text_names_the_status():
    assert "OPTIMUM" in changed_info().to_string()
    assert "UNKNOWN" in b.lp_solution_info().to_string()


@pytest.mark.parametrize(
    "name, value",
    [
        pytest.param("result_status", 30, id="int-for-status"),
        pytest.param("total_iterations", -1, id="negative-iterations"),
        pytest.param("solving_time", "fast", id="str-for-time"),
    ],
)
def test_solution_info_attributes_refuse_wrong_types(name, value):
    info = b.lp_solution_info()
    with pytest.raises(TypeError):
        setattr(info, name, value)
    assert read(info) == DEFAULTS

"""Witness data, witness index nodes and the witness interpreter."""

import pytest

from velmar import brisel


def mapping_of(*names):
    """A var_mapping numbering the names from 0 in the given order."""
    m = brisel.var_mapping()
    for number, name in enumerate(names):
        m.add_var(name, number)
    assert m.build_inverse_map()
    return m


# ---------------------------------------------------------------- witness_data


def test_new_witness_data():
    w = brisel.witness_data()
    assert (w.get_log_output(), w.get_file_output(), w.get_binary_format()) == (False, False, False)
    assert w.get_res_status() == brisel.result_status.unknown
    assert (w.get_variable_count(), w.get_optimum_value()) == (0, -1)
    assert isinstance(w.get_witness(), brisel.int_vector) and len(w.get_witness()) == 0
    assert (w.get_input_file_name(), w.get_algorithm_name()) == ("", "")
    assert w.is_empty() and not w.check_witness()


@pytest.mark.parametrize(
    "lits, ok",
    [
        pytest.param([1, -2], True, id="ordered"),
        pytest.param([-1], True, id="single"),
        pytest.param([-1, 3], False, id="gap"),
        pytest.param([2, 1], False, id="swapped"),
        pytest.param([1, 0], False, id="zero"),
        pytest.param([], False, id="empty"),
    ],
)
def test_check_witness(lits, ok):
    w = brisel.witness_data()
    for lit in lits:
        w.add_witness_item(lit)
    assert list(w.get_witness()) == lits
    assert w.check_witness() is ok
    # Only a solver sets the variable count, so the data stays empty.
    assert w.is_empty()


def test_witness_data_setters_and_reset():
    w = brisel.witness_data()
    w.set_log_output(True)
    w.set_file_output(True)
    w.set_binary_format(True)
    w.set_res_status(brisel.result_status.sat)
    w.add_witness_item(1)
    assert (w.get_log_output(), w.get_file_output(), w.get_binary_format()) == (True, True, True)
    assert w.get_res_status() == brisel.result_status.feasible
    copy = w.get_witness()
    copy.push_back(2)
    assert list(w.get_witness()) == [1]
    w.reset_data()
    assert (w.get_log_output(), w.get_file_output(), w.get_binary_format()) == (False, False, False)
    assert w.get_res_status() == brisel.result_status.unknown and len(w.get_witness()) == 0
    with pytest.raises(TypeError):
        w.set_res_status(10)
    with pytest.raises(TypeError):
        w.add_witness_item(2**31)


# ---------------------------------------------------------------- witness_index_node


@pytest.mark.parametrize(
    "args, text, empty",
    [
        pytest.param((), "[]<0>=-1", True, id="default"),
        pytest.param(([2, 5], 3), "[2, 5]<3>=-1", False, id="list"),
        pytest.param((brisel.int_vector([4]), 0), "[4]<0>=-1", True, id="int_vector"),
        pytest.param(([], 7), "[]<7>=-1", True, id="no-indexes"),
    ],
)
def test_index_node(args, text, empty):
    n = brisel.witness_index_node(*args)
    assert n.to_string() == text
    assert n.is_empty() is empty
    assert n.value == -1
    assert list(n.indexes) == (list(args[0]) if args else [])
    assert n.name_number == (args[1] if args else 0)


def test_index_node_fields_are_read_only():
    n = brisel.witness_index_node([1], 2)
    with pytest.raises(AttributeError):
        n.value = 1
    with pytest.raises(AttributeError):
        n.name_number = 1
    with pytest.raises(TypeError):
        brisel.witness_index_node((1, 2), 3)


# ---------------------------------------------------------------- witness_interpreter


def test_new_interpreter_has_no_mapping():
    wi = brisel.witness_interpreter()
    assert wi.get_var_mapping() is None
    assert not wi.build_mapping_tables()
    assert wi.get_sat_var_values("x") is None
    assert wi.get_lp_var_values("x") is None


def test_interpreter_shares_its_mapping_and_builds_tables():
    wi = brisel.witness_interpreter()
    mapping = mapping_of("_placeholder", "x[0]", "x[1]", "y[0,1]", "aux[0]")
    wi.set_var_mapping(mapping)
    assert wi.get_var_mapping() is mapping
    wi.set_auxiliary_vars(["aux"])
    assert wi.check_auxiliary_var_name("aux")
    assert not wi.check_auxiliary_var_name("au")
    assert not wi.check_auxiliary_var_name("AUX")
    assert wi.build_mapping_tables(only_main_vars=True)
    assert wi.build_mapping_tables(False)
    # No witness has been applied yet.
    assert wi.get_sat_var_values("x") is None
    wi.clear_maps()
    assert not wi.check_auxiliary_var_name("aux")
    assert wi.get_var_mapping() is mapping
    wi.reset_data()
    assert wi.get_var_mapping() is None


@pytest.mark.parametrize(
    "lits",
    [
        pytest.param(None, id="none"),
        pytest.param([], id="no-literals"),
        pytest.param([1, -2], id="no-variable-count"),
        pytest.param([1, 3], id="malformed"),
    ],
)
def test_apply_sat_witness_refuses_data_without_a_solver_answer(lits):
    wi = brisel.witness_interpreter()
    wi.set_var_mapping(mapping_of("_placeholder", "x[0]", "x[1]"))
    assert wi.build_mapping_tables()
    data = None
    if lits is not None:
        data = brisel.witness_data()
        for lit in lits:
            data.add_witness_item(lit)
    assert not wi.apply_sat_witness(data)
    assert wi.get_sat_var_values("x") is None


def lp_model_with_block(values):
    """An LP storage with the 2 x 3 variable block "x" and a valid solution holding `values`."""
    storage = brisel.lp_storage()
    assert storage.create_variable_block("x", [2, 3], brisel.var_type.floating, 0.0, 10.0) == 0
    storage.add_row_info(brisel.ineq_type.less_equal, "r0")
    assert storage.add_cell(0, 0, 1.0)
    assert storage.add_objective_item(0, 1.0)
    solution = brisel.lp_solution()
    x = brisel.vec_double()
    x.set_data(values)
    solution.set_full_x(x)
    solution.set_objective_value(0.5)
    return storage, solution


def test_lp_values_read_back_as_an_array_of_the_block_shape():
    storage, solution = lp_model_with_block([0.5, 1, 2, 3, 4, 5])
    wi = brisel.witness_interpreter()
    assert wi.apply_lp_solution(storage, solution)
    values = wi.get_lp_var_values("x")
    assert isinstance(values, brisel.mdn_array_double)
    assert values.get_shape().is_equal(brisel.mdn_shape(2, 3))
    assert values.get_ndarray().tolist() == [[0.5, 1, 2], [3, 4, 5]]
    assert values.get([1, 2, 0, 0, 0, 0, 0, 0, 0]) == 5.0
    assert wi.get_lp_var_values("y") is None


@pytest.mark.parametrize(
    "change",
    [
        pytest.param(lambda storage, solution: solution.set_valid(False), id="invalid"),
        pytest.param(lambda storage, solution: solution.resize_x(5), id="too-short"),
        pytest.param(lambda storage, solution: solution.set_objective_value(brisel.infin), id="no-objective"),
    ],
)
def test_apply_lp_solution_refuses_unusable_solutions(change):
    storage, solution = lp_model_with_block([0.5, 1, 2, 3, 4, 5])
    change(storage, solution)
    wi = brisel.witness_interpreter()
    assert not wi.apply_lp_solution(storage, solution)
    assert wi.get_lp_var_values("x") is None


def test_apply_lp_solution_refuses_missing_inputs():
    wi = brisel.witness_interpreter()
    assert not wi.apply_lp_solution(None, None)
    assert not wi.apply_lp_solution(brisel.lp_storage(), brisel.lp_solution())
    assert wi.get_lp_var_values("x") is None

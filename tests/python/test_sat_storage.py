"""Clause storages (cnf_storage, wcnf_storage), soft clauses, propagator data and variable mappings."""

import math
import re

import pytest

from velmar import brisel

STORAGES = [
    pytest.param(brisel.cnf_storage, "add_clause", id="cnf_storage"),
    pytest.param(brisel.wcnf_storage, "add_hard_clause", id="wcnf_storage"),
]


def test_new_storages():
    c = brisel.cnf_storage()
    assert (c.get_variable_count(), c.get_clause_count(), c.get_received_variable_max_value(),
            c.get_received_clause_count(), c.get_input_lit_count()) == (0, 0, 0, 0, 0)
    assert c.get_model_name() == "cnf"
    assert c.get_format() == brisel.input_sat_format.cnf
    assert c.is_empty()
    assert isinstance(c.get_propagator_data(), brisel.propagator_data)
    w = brisel.wcnf_storage()
    assert isinstance(w, brisel.cnf_storage)
    assert w.get_model_name() == "wcnf"
    assert w.get_format() == brisel.input_sat_format.wcnf
    assert (w.get_min_weight(), w.get_max_weight(), w.get_weight_limit()) == (2.0**64, 0.0, 2.0**64)
    assert (w.get_weight_scale_level(), w.get_fractional_mode(), w.get_soft_clause_count()) == (6, False, 0)


@pytest.mark.parametrize("cls, add", STORAGES)
def test_adding_clauses(cls, add):
    s = cls()
    getattr(s, add)([1, -2])
    getattr(s, add)((3,))
    assert list(s.get_input_lits()) == [1, -2, 0, 3, 0]
    assert isinstance(s.get_input_lits(), brisel.int_vector)
    assert s.get_received_clause_count() == 2
    assert s.get_received_variable_max_value() == 3
    assert s.get_input_lit(1) == -2
    assert s.get_input_lit(5) == 0 and s.get_input_lit(2**64 - 1) == 0
    s.add_int(-7)
    s.add_int(0)
    assert s.get_received_variable_max_value() == 7 and s.get_received_clause_count() == 3
    # An empty list is the empty clause: stored, not dropped.
    getattr(s, add)([])
    assert list(s.get_input_lits())[-2:] == [0, 0] and s.get_received_clause_count() == 4


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda s: s.add_clause([2**31]), id="literal-too-large"),
        pytest.param(lambda s: s.add_clause([1.5]), id="float-literal"),
        pytest.param(lambda s: s.add_clause("12"), id="text"),
        pytest.param(lambda s: s.add_int(-(2**31) - 1), id="int-too-small"),
        pytest.param(lambda s: s.set_variable_count(-1), id="negative-count"),
        pytest.param(lambda s: s.get_input_lit(-1), id="negative-index"),
        pytest.param(lambda s: s.insert_prefatory_value(2**31), id="prefatory-too-large"),
    ],
)
def test_unconvertible_arguments_raise_type_error(call):
    s = brisel.cnf_storage()
    with pytest.raises(TypeError):
        call(s)
    assert s.get_input_lit_count() == 0 and s.get_variable_count() == 0


@pytest.mark.parametrize(
    "preset, values, result, stored",
    [
        pytest.param([], [], False, [], id="empty"),
        pytest.param([], [3, -3], False, [3], id="same-variable"),
        pytest.param([], [4, 5], True, [4, 5], id="all-new"),
        pytest.param([5], [4, -5, 6], False, [4, 5, 6], id="one-refused"),
        pytest.param([], [-9, 2], True, [2, -9], id="ordered-by-magnitude"),
    ],
)
def test_add_prefatory_values(preset, values, result, stored):
    s = brisel.cnf_storage()
    for v in preset:
        assert s.insert_prefatory_value(v)
    assert s.add_prefatory_values(values) is result
    assert list(s.get_prefatory_values()) == stored
    assert s.get_prefatory_set() == set(stored)
    assert s.get_prefatory_size() == len(stored)


def test_prefatory_values_clear():
    s = brisel.cnf_storage()
    s.add_prefatory_values([1, 2])
    s.clear_prefatory_values()
    assert s.get_prefatory_size() == 0


@pytest.mark.parametrize(
    "variables, clauses, lits, ok, text",
    [
        pytest.param(0, 0, [], True, "", id="new"),
        pytest.param(3, 0, [], False, "wrong number of variables: vars from header(3) != received variable count(0).", id="variables"),
        pytest.param(2, 2, [[1, -2]], False, "wrong number of clauses: clauses from header(2) != received clause count(1).", id="clauses"),
        pytest.param(2, 1, [[1, -2]], True, "", id="agree"),
        pytest.param(1, 1, [[1, -2]], False, "wrong number of variables: vars from header(1) != received variable count(2).", id="variables-first"),
    ],
)
def test_check_counters(variables, clauses, lits, ok, text):
    s = brisel.cnf_storage()
    for clause in lits:
        s.add_clause(clause)
    # Counts set after the clauses, as a header states them.
    s.set_variable_count(variables)
    s.set_clause_count(clauses)
    assert s.check_counters() == (ok, text)


@pytest.mark.parametrize("declared, ok", [(3, True), (1, False), (2, False)])
def test_weighted_counts_and_check_counters(declared, ok):
    w = brisel.wcnf_storage()
    w.add_hard_clause([1, 2])
    w.add_soft_clause([-1], 2.0)
    w.add_soft_clause([3], 0.5)
    assert (w.get_received_clause_count(), w.get_hard_clause_count(), w.get_all_clause_count()) == (3, 1, 3)
    assert (w.get_min_weight(), w.get_max_weight(), w.get_fractional_mode()) == (0.5, 2.0, True)
    w.set_variable_count(3)
    w.set_clause_count(declared)
    result, text = w.check_counters()
    assert result is ok
    assert text == ("" if ok else f"wrong number of clauses: clauses from header({declared}) != received clause "
                                  "count(3).")


def test_clause_batches_match_single_clauses():
    import numpy as np

    single, batch = brisel.wcnf_storage(), brisel.wcnf_storage()
    clauses = [[1, -2], [3], [-4, 5, 2 ** 31 - 1]]
    for clause in clauses:
        single.add_hard_clause(clause)
    single.add_soft_clause([-1, 2], 2.5)
    single.add_soft_clause([7], 4)
    batch.add_hard_clauses(np.array([1, -2, 3, -4, 5, 2 ** 31 - 1], dtype=np.int32), np.array([0, 2, 3, 6]))
    batch.add_soft_clauses([-1, 2, 7], [0, 2, 3], np.array([2.5, 4.0]))
    batch.add_hard_clauses([], [0])  # an empty batch adds nothing
    assert list(batch.get_input_lits()) == list(single.get_input_lits())
    assert [(c.weight, list(c.lits)) for c in batch.get_soft_clauses()] == [(2.5, [-1, 2]), (4.0, [7])]
    for read in ("get_received_clause_count", "get_received_variable_max_value", "get_variable_count",
                 "get_clause_count", "get_min_weight", "get_max_weight"):
        assert getattr(batch, read)() == getattr(single, read)(), read


@pytest.mark.parametrize("lits, offsets, weights, error, text", [
    ([1, 0, 2], [0, 3], None, ValueError, "add_hard_clauses: a literal is 0 (0 only ends a clause in DIMACS lists)"),
    ([1, 2 ** 31], [0, 2], None, ValueError, "add_hard_clauses: literal 2147483648 is out of range"),
    ([-(2 ** 31)], [0, 1], None, ValueError, "add_hard_clauses: literal -2147483648 is out of range"),
    ([1, 2 ** 70], [0, 2], None, ValueError, "add_hard_clauses: lits value 1180591620717411303424 is out of range"),
    ("uint64", [0, 1], None, ValueError, "add_hard_clauses: lits value 18446744073709551615 is out of range"),
    ([1.0, float("nan")], [0, 2], None, ValueError, "add_hard_clauses: lits holds NaN"),
    ([1.5, 2.0], [0, 2], None, TypeError, "add_hard_clauses: lits must hold integers, not floating-point numbers"),
    ([True, False], [0, 2], None, TypeError, "add_hard_clauses: lits must hold integers"),
    (["1"], [0, 1], None, TypeError, "add_hard_clauses: lits must hold integers"),
    ([1, None], [0, 2], None, TypeError, "add_hard_clauses: lits must hold integers"),
    ([[1, 2]], [0, 2], None, ValueError, "add_hard_clauses: lits must be one-dimensional"),
    ([1, 2], [1, 2], None, ValueError, "add_hard_clauses: offsets must start with 0"),
    ([1, 2], [], None, ValueError, "add_hard_clauses: offsets must start with 0"),
    ([1, 2], [0, 1], None, ValueError, "add_hard_clauses: the last offset 1 is not the literal count 2"),
    ([1, 2], [0, 3], None, ValueError, "add_hard_clauses: the last offset 3 is not the literal count 2"),
    ([1, 2], [0, 0, 2], None, ValueError, "add_hard_clauses: clause 0 is empty or its offsets decrease"),
    ([1, 2], [0, 2, 1, 2], None, ValueError, "add_hard_clauses: clause 1 is empty or its offsets decrease"),
    ([1, 2], [0, float("nan")], None, ValueError, "add_hard_clauses: offsets holds NaN"),
    ([1, 2], [0, 1, 2], [1.0], ValueError, "add_soft_clauses: 1 weights for 2 clauses"),
    ([1, 2], [0, 1, 2], [1.0, float("nan")], ValueError, "add_soft_clauses: weight nan is not a finite number"),
    ([1, 2], [0, 1, 2], [float("inf"), 1.0], ValueError, "add_soft_clauses: weight inf is not a finite number"),
    ([1, 2], [0, 1, 2], [1, 0], ValueError, "add_soft_clauses: weight 0.0 is not above zero"),
    ([1, 2], [0, 1, 2], [-3.5, 1], ValueError, "add_soft_clauses: weight -3.5 is not above zero"),
    ([1, 2], [0, 1, 2], ["a", "b"], TypeError, "add_soft_clauses: weights must hold numbers"),
    ([1, 2], [0, 1, 2], 5, TypeError, "add_soft_clauses: weights must be a sequence of numbers"),
    ([1, 2], [0, 1, 2], [1, 2 ** 53 + 1], ValueError,
     "add_soft_clauses: weight 9007199254740993 cannot be held exactly (whole weights above 2^53 must be values a "
     "double holds)"),
    ([1, 2], [0, 1, 2], "uint64", ValueError,
     "add_soft_clauses: weight 18446744073709551615 cannot be held exactly (whole weights above 2^53 must be values "
     "a double holds)"),
])
def test_clause_batches_refuse_bad_arrays_and_change_nothing(lits, offsets, weights, error, text):
    import numpy as np

    if lits == "uint64":
        lits = np.array([2 ** 64 - 1], dtype=np.uint64)
    if weights == "uint64":
        weights = np.array([1, 2 ** 64 - 1], dtype=np.uint64)
    s = brisel.wcnf_storage()
    s.add_hard_clause([9])
    with pytest.raises(error) as caught:
        if weights is None:
            s.add_hard_clauses(lits, offsets)
        else:
            s.add_soft_clauses(lits, offsets, weights)
    assert str(caught.value) == text
    assert list(s.get_input_lits()) == [9, 0] and s.get_soft_clause_count() == 0


@pytest.mark.parametrize("weight", [2 ** 53 + 1, -(2 ** 53 + 1), 2 ** 63 - 1], ids=["2^53+1", "-(2^53+1)", "2^63-1"])
def test_whole_weights_a_double_cannot_hold_are_refused(weight):
    text = f"weight {weight} cannot be held exactly (whole weights above 2^53 must be values a double holds)"
    s = brisel.wcnf_storage()
    with pytest.raises(ValueError, match=r"^add_soft_clause: " + re.escape(text)):
        s.add_soft_clause([1], weight)
    with pytest.raises(ValueError, match=r"^soft_clause: " + re.escape(text)):
        brisel.soft_clause([1], weight)
    clause = brisel.soft_clause([1], 1)
    with pytest.raises(ValueError, match=r"^soft_clause: " + re.escape(text)):
        clause.weight = weight
    assert s.get_soft_clause_count() == 0 and clause.weight == 1.0
    # Values a double holds stay, above 2^53 too.
    s.add_soft_clause([1], 2 ** 53)
    s.add_soft_clause([2], 2 ** 60)
    assert [c.weight for c in s.get_soft_clauses()] == [2.0 ** 53, 2.0 ** 60]
    with pytest.raises(TypeError, match="add_soft_clause: weight must be a number"):
        s.add_soft_clause([1], "3")


def test_soft_clauses_are_copied_in_and_out():
    c = brisel.soft_clause([1, 2], 3.5)
    lits = c.lits
    assert lits == [1, 2] and c.weight == 3.5
    lits.append(3)
    assert c.lits == [1, 2]
    c.lits = (4, 5)
    c.weight = 1
    assert (c.lits, c.weight) == ([4, 5], 1.0)
    assert brisel.soft_clause(lits=[7], weight=2.0).lits == [7]
    assert (brisel.soft_clause().lits, brisel.soft_clause().weight) == ([], 0.0)
    w = brisel.wcnf_storage()
    w.insert_soft_clause(c)
    c.weight = 9.0
    out = w.get_soft_clause(0)
    assert (out.lits, out.weight) == ([4, 5], 1.0)
    out.weight = 7.0
    assert w.get_soft_clause(0).weight == 1.0
    missing = w.get_soft_clause(1)
    assert (missing.lits, missing.weight) == ([], 0.0)
    with pytest.raises(TypeError):
        c.lits = [1, "x"]
    assert c.lits == [4, 5]


@pytest.mark.parametrize(
    "lits, weight, kept",
    [
        pytest.param([1], 0.0, False, id="zero-weight"),
        # Falsified by every assignment: its weight is part of every cost.
        pytest.param([], 2.0, True, id="no-literals"),
        pytest.param([1, -2], 2.0, True, id="kept"),
    ],
)
def test_soft_clauses_without_weight_are_ignored_and_without_literals_kept(lits, weight, kept):
    w = brisel.wcnf_storage()
    w.insert_soft_clause(brisel.soft_clause(lits, weight))
    assert [(c.lits, c.weight) for c in w.get_soft_clauses()] == ([(lits, weight)] if kept else [])
    # The list-and-weight form takes the weights the WCNF reader takes: a
    # weight of 0 is refused, as the reader refuses it.
    if kept:
        w.add_soft_clause(lits, weight)
    else:
        with pytest.raises(ValueError, match=r"^add_soft_clause: weight 0\.0 is not above zero$"):
            w.add_soft_clause(lits, weight)
    assert w.get_soft_clause_count() == (2 if kept else 0)
    for bad in (math.nan, math.inf):
        with pytest.raises(ValueError, match="is not a finite number"):
            w.add_soft_clause([1], bad)
    with pytest.raises(ValueError, match=r"^add_soft_clause: weight -2\.0 is not above zero$"):
        w.add_soft_clause([1], -2)
    assert w.get_soft_clause_count() == (2 if kept else 0)


def test_clearing_and_resetting_weighted_storages():
    w = brisel.wcnf_storage()
    w.add_hard_clause([1])
    w.add_soft_clause([2], 1.5)
    w.clear_soft_clauses()
    assert w.get_soft_clause_count() == 0 and w.get_input_lit_count() == 2
    w.add_soft_clause([2], 1.5)
    w.clear_clauses()
    assert w.get_soft_clause_count() == 0 and w.get_input_lit_count() == 0
    w.add_soft_clause([2], 1.5)
    w.set_variable_count(2)
    base_reset = brisel.cnf_storage.reset_data
    base_reset(w)  # dispatches to the weighted version
    assert (w.get_soft_clause_count(), w.get_variable_count(), w.get_max_weight()) == (0, 0, 0.0)
    assert w.is_empty()


@pytest.mark.parametrize(
    "target, other, result, lits, softs",
    [
        pytest.param(brisel.cnf_storage, None, False, [], 0, id="cnf-none"),
        pytest.param(brisel.cnf_storage, "weighted", True, [1, 0], 0, id="cnf-from-wcnf"),
        pytest.param(brisel.cnf_storage, "plain", True, [1, 0], 0, id="cnf-from-cnf"),
        pytest.param(brisel.wcnf_storage, None, False, [], 0, id="wcnf-none"),
        pytest.param(brisel.wcnf_storage, "weighted", True, [1, 0], 1, id="wcnf-from-wcnf"),
    ],
)
def test_merge(target, other, result, lits, softs):
    source = None
    if other == "weighted":
        source = brisel.wcnf_storage()
        source.add_hard_clause([1])
        source.add_soft_clause([2], 3.0)
    elif other == "plain":
        source = brisel.cnf_storage()
        source.add_clause([1])
    s = target()
    assert s.merge(source) is result
    assert list(s.get_input_lits()) == lits
    if target is brisel.wcnf_storage:
        assert s.get_soft_clause_count() == softs


def test_weighted_merge_refuses_a_plain_storage():
    w = brisel.wcnf_storage()
    with pytest.raises(TypeError):
        w.merge(brisel.cnf_storage())


def test_weighted_copy_takes_the_hard_part_only():
    source = brisel.wcnf_storage()
    source.set_model_name("src")
    source.set_variable_count(4)
    source.add_hard_clause([1, -4])
    source.add_soft_clause([2], 3.0)
    source.insert_prefatory_value(3)
    copy = brisel.wcnf_storage(source)
    assert copy.get_model_name() == "src" and copy.get_variable_count() == 4
    assert list(copy.get_input_lits()) == [1, -4, 0] and list(copy.get_prefatory_values()) == [3]
    assert copy.get_soft_clause_count() == 0 and copy.get_format() == brisel.input_sat_format.wcnf
    assert copy.get_propagator_data() is not source.get_propagator_data()
    plain = brisel.cnf_storage()
    plain.add_clause([5])
    assert list(brisel.wcnf_storage(plain).get_input_lits()) == [5, 0]
    with pytest.raises(TypeError):
        brisel.wcnf_storage(None)


def test_summary_texts_dispatch_on_the_real_type():
    c = brisel.cnf_storage()
    c.add_clause([1, -2])
    assert c.to_string() == "<cnf>{vars=2; cls=1; max_var=2; receiv_cls=1; input_lits=3; prefatory=0}"
    w = brisel.wcnf_storage()
    assert w.to_string().startswith("<wcnf>{vars=0; cls=0;")
    assert brisel.cnf_storage.to_string(w) == w.to_string()


def test_propagator_data_is_shared():
    s = brisel.cnf_storage()
    d = brisel.propagator_data()
    assert d.get_linear_expression_count() == 0 and d.get_linear_expressions() == []
    s.set_propagator_data(d)
    assert s.get_propagator_data() is d
    s.set_propagator_data(None)
    assert s.get_propagator_data() is None
    d.clear_linear_expressions()


def test_cleaning_flag_and_model_name():
    s = brisel.cnf_storage()
    s.set_cleaning_clauses(True)
    s.add_clause([1])
    s.check_cleaning_clauses()
    assert s.is_cleaning_clauses() and s.get_input_lit_count() == 0 and s.get_received_clause_count() == 1
    s.set_cleaning_clauses(False)
    s.add_clause([2])
    s.check_cleaning_clauses()
    assert s.get_input_lit_count() == 2
    s.set_model_name("m1")
    assert s.get_model_name() == "m1"


@pytest.mark.parametrize(
    "prepare, name",
    [
        pytest.param(lambda s: None, "out", id="empty-storage"),
        pytest.param(lambda s: s.set_clause_count(1), "", id="empty-name"),
    ],
)
def test_save_to_file_refusals(prepare, name):
    s = brisel.cnf_storage()
    s.set_variable_count(1)
    s.add_clause([1])
    prepare(s)
    assert not s.save_to_file(name, brisel.input_sat_format.cnf, None)


def test_save_to_file_writes_dimacs(manager, workdir):
    # The manager's root provides the file system the storage writes through.
    mapping = brisel.var_mapping()
    for number, name in enumerate(["_unused", "x[0]", "x[1]"]):
        mapping.add_var(name, number)
    assert mapping.build_inverse_map()
    s = brisel.cnf_storage()
    s.set_variable_count(2)
    s.set_clause_count(1)
    s.add_clause([1, -2])
    assert s.save_to_file(str(workdir / "plain"), brisel.input_sat_format.cnf, None)
    assert (workdir / "plain.cnf").read_text() == "c name cnf\np cnf 2 1\n1 -2 0\n"
    w = brisel.wcnf_storage()
    w.set_variable_count(2)
    w.set_clause_count(2)
    w.add_hard_clause([1])
    w.add_soft_clause([-1, 2], 2.5)
    assert w.save_to_file(str(workdir / "weighted"), brisel.input_sat_format.wcnf, mapping)
    assert (workdir / "weighted.wcnf").read_text().splitlines()[-1] == "2.5 -1 2 0"


# ---------------------------------------------------------------- var_mapping


def test_var_mapping_names_and_numbers():
    m = brisel.var_mapping()
    assert m.get_var_map() == {} and m.get_inverse_map() == [] and m.get_serial_count() == 0
    assert not m.build_inverse_map() and not m.check_inverse_map()
    m.add_var("a", 0)
    m.add_var("b", 2)
    m.add_var("c", 1)
    assert m.get_var_map() == {"a": 0, "b": 2, "c": 1}
    assert m.build_inverse_map()
    assert m.get_inverse_map() == ["a", "c", "b"]
    assert m.check_inverse_map()
    assert m.get_var_index_name(2) == (True, "b")
    assert m.get_var_index_name(3) == (False, "")
    assert m.to_string(True) == "0 = a\n1 = c\n2 = b\n"
    assert sorted(m.to_string(False).splitlines()) == ["a = 0", "b = 2", "c = 1"]
    m.clear_data()
    assert m.get_serial_count() == 0 and m.get_var_index_name(0) == (False, "")


def test_var_mapping_replaced_from_a_dict():
    m = brisel.var_mapping()
    m.set_var_map({})
    assert m.get_serial_count() == 0
    m.set_var_map({"x": 0, "y": 1})
    assert m.build_inverse_map() and m.get_inverse_map() == ["x", "y"]
    m.add_var("z", 5)
    assert not m.build_inverse_map()
    with pytest.raises(TypeError):
        m.set_var_map({"x": -1})
    with pytest.raises(TypeError):
        m.add_var("w", -1)
    assert m.get_var_index_name(5) == (False, "")


def _mapping_state(m):
    return list(m.get_var_map().items()), m.to_string(False), m.build_inverse_map(), m.get_inverse_map()


@pytest.mark.parametrize("blocks, names", [
    pytest.param([("dummy", [1], 0), ("x", [40, 30], 1), ("y", (), 1201)], {"_aux[0]": 1202, "_aux[7]": 1203},
                 id="blocks and names"),
    pytest.param([("v", [3], 0), ("e", [0, 4], 3)], {"v[1]": 7, "w": 3}, id="a name met again, an empty block"),
    pytest.param([], {"p": 0, "q": 2}, id="names only"),
])
def test_var_mapping_blocks_give_the_map_of_the_merged_names(blocks, names):
    merged = {}
    for name, shape, first in blocks:
        spelled = [name + "["]
        for position, size in enumerate(shape):
            end = "]" if position + 1 == len(shape) else ","
            spelled = [prefix + str(i) + end for prefix in spelled for i in range(size)]
        merged.update(zip(spelled if shape else [name + "[]"], range(first, first + math.prod(shape))))
    merged.update(names)
    expected = brisel.var_mapping()
    expected.set_var_map(merged)
    m = brisel.var_mapping()
    m.set_var_blocks(blocks, names)
    assert _mapping_state(m) == _mapping_state(expected)


@pytest.mark.parametrize("blocks, names, error, text", [
    ("x", {}, TypeError, "set_var_blocks: blocks must be a sequence of (name, shape, first number)"),
    ([("x", [2])], {}, TypeError, "set_var_blocks: block 0 must be (name, shape, first number)"),
    ([("x", [2], 0), (1, [2], 0)], {}, TypeError, "set_var_blocks: block 1 name must be a text"),
    ([("x", 2, 0)], {}, TypeError, "set_var_blocks: block 0 shape must be a sequence of integers"),
    ([("x", [2.0], 0)], {}, TypeError, "set_var_blocks: block 0 size must be an integer"),
    ([("x", [True], 0)], {}, TypeError, "set_var_blocks: block 0 size must be an integer"),
    ([("x", [2], None)], {}, TypeError, "set_var_blocks: block 0 first number must be an integer"),
    ([("x", [-1], 0)], {}, ValueError, "set_var_blocks: block 0 size -1 is out of range [0, 2**64)"),
    ([("x", [2], 2 ** 64)], {}, ValueError,
     "set_var_blocks: block 0 first number 18446744073709551616 is out of range [0, 2**64)"),
    ([("x", [2 ** 20, 2 ** 20], 0)], {}, ValueError,
     "set_var_blocks: more than 134217728 names in the blocks (block <x>)"),
    ([("x", [2], 2 ** 64 - 1)], {}, ValueError, "set_var_blocks: numbers of block <x> run past 18446744073709551615"),
    ([], [("a", 0)], TypeError, "set_var_blocks: names must be a dict of texts to integers"),
    ([], {1: 0}, TypeError, "set_var_blocks: names must be a dict of texts to integers"),
    ([], {"a": 0.5}, TypeError, "set_var_blocks: number of <a> must be an integer"),
    ([], {"a": -3}, ValueError, "set_var_blocks: number of <a> -3 is out of range [0, 2**64)"),
])
def test_var_mapping_blocks_refused_without_a_change(blocks, names, error, text):
    m = brisel.var_mapping()
    m.set_var_map({"kept": 0})
    with pytest.raises(error) as refused:
        m.set_var_blocks(blocks, names)
    assert str(refused.value) == text
    assert m.get_var_map() == {"kept": 0}

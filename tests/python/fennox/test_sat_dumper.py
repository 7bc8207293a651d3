"""Expansion of clause templates into a weighted clause storage."""

from __future__ import annotations

import pytest

import velmar.brisel as bw
import velmar.brisel.bxpr as bx
from fennox.core._clause_batch import dump_batch as _whole_record_numbering
from fennox.core.dumper import DumpArgs, Dumper, One2OneDumper, reduce_ex
from fennox.core.formula_container import FormulaContainer
from fennox.encode.variables import Variable


class _Element:
    """Numbers the elements of one named variable as 10 times the index plus one."""

    def __call__(self, i):
        return 10 * i + 1


def _args(template, foralls, weights=None, init=100, pb=3, bxn=2, stor=True, num=4):
    state = {"x": _Element(), "y": lambda i: 10 * i + 2}
    return DumpArgs(template, weights, foralls, num, init, pb, bxn, 0, state,
                    bw.wcnf_storage() if stor else None)


def test_dumper_expands_foralls_and_numbers_auxiliaries():
    template = [["x(i)", "-y(i)"], ["'~_pbct_aux_2'", "'_bxpr_aux_1'", "'_pbct_aux_0'"]]
    args = _args(template, {"i": [0, 1]})
    mapping = One2OneDumper.dump([args])
    assert mapping == {"_pbct_aux[4,0,2]": 102, "_bxpr_aux[4,0,1]": 104, "_pbct_aux[4,0,0]": 100,
                       "_pbct_aux[4,1,2]": 107, "_bxpr_aux[4,1,1]": 109, "_pbct_aux[4,1,0]": 105}
    assert args.cnf_stor.get_hard_clause_count() == 4
    # Literals are sorted by variable number inside each clause.
    assert list(args.cnf_stor.get_input_lits()) == [1, -2, 0, 100, -102, 104, 0, 11, -12, 0, 105, -107, 109, 0]


def test_dumper_orders_instances_sorts_literals_and_weighs():
    args = _args([["x(i)", "'~_pbct_aux_0'", "-j"], ["j"]], {"i": [0, 1], "j": range(5, 7)}, weights=[0, 7],
                 init=200, pb=1, bxn=0)
    mapping = One2OneDumper.dump([args])
    assert sorted(mapping.values()) == [200, 201, 202, 203]
    assert args.cnf_stor.get_hard_clause_count() == 4 and args.cnf_stor.get_soft_clause_count() == 4
    # Instances run (0,5), (0,6), (1,5), (1,6): the last forall fastest.
    assert [mapping[f"_pbct_aux[4,{n},0]"] for n in range(4)] == [200, 201, 202, 203]


def test_dumper_edge_forms():
    assert Dumper._dump_cnf(_args([["undefined_name"]], {}, stor=False)) == {}
    empty = _args([], {"i": [0, 1]})
    assert One2OneDumper.dump([empty]) == {} and empty.cnf_stor.get_hard_clause_count() == 0
    assert One2OneDumper.dump([]) == {}
    first, second = {"a": 1}, {"a": 2, "b": 3}
    merged = reduce_ex([first, second])
    assert merged == {"a": 2, "b": 3} and first == {"a": 1} and merged is not first
    assert Dumper.dump([]) is None
    with pytest.raises(TypeError):
        Dumper()


def _container(sizes=(("x", {"i": 3}),)):
    variables, start = {}, 1
    for name, indexes in sizes:
        variables[name] = Variable(name, indexes, start)
        start += 3
    return FormulaContainer(variables, start), variables


def test_container_literal_texts_and_counts():
    ctx = bx.Context()
    container, _ = _container()
    x0, x1, aux = ctx.get_var("x(i)"), ctx.get_var("x(1)"), ctx.get_var("_bxpr_aux_0")
    expr = bx.and_([bx.or_([x0, ~x1]), ~aux])
    container.add_hard_constraint(expr, {"i": [0, 1, 2]}, 2, 1)
    assert container._cur_init_shift_variable == 4 + 9 and container.num_clauses == 6
    args = container._list_hard_constraint_dump_args[0]
    assert args.template_constraint == [["x(i)", "-x(1)"], ["'~_bxpr_aux_0'"]]
    container.add_hard_constraint(x0, {"i": []}, 1, 1)  # an empty range stays pending
    container.add_hard_constraint(bx.or_([ctx.get_var("x(2)"), x1]), {}, 0, 0)
    assert len(container._list_hard_constraint_dump_args) == 2
    container.build_cnf_formula("m")
    stor = container.cnf_storage()
    assert stor is container.cnf_storage() and stor.get_hard_clause_count() == 7
    assert stor.get_variable_count() == max(container.mapping.values()) == 4 + 3 * 3 - 1
    assert container.mapping == container.mapping and container.mapping is not container.mapping


def test_container_soft_weights_and_targets():
    ctx = bx.Context()
    container, _ = _container()
    lits = [ctx.get_var("x(0)"), ~ctx.get_var("x(1)")]
    container.add_soft_formula(bx.and_(lits), [3, 4], {}, 0, 0)
    container.add_soft_formula(lits[0], [5], {}, 0, 0)
    assert container.hard_weight == 13
    container.add_hard_constraint(bx.or_(lits), {}, 0, 0)
    container.build_wcnf_formula("w")
    stor = container.cnf_storage()
    assert stor.get_weight_limit() == 13 and stor.get_soft_clause_count() == 3
    assert stor.get_hard_clause_count() == 1


def test_container_target_is_replaced_not_accumulated():
    ctx = bx.Context()
    container, _ = _container()
    container.add_hard_constraint(bx.or_([ctx.get_var("x(0)"), ctx.get_var("x(1)")]), {}, 0, 1)
    aux = ctx.get_var("_bxpr_aux_0")
    container.add_target_constraint(bx.and_([bx.or_([~aux, ctx.get_var("x(2)")]), aux]), {}, 0, 1)
    container.build_cnf_formula("t")
    assert container.cnf_storage().get_hard_clause_count() == 3
    assert container.cnf_storage().get_clause_count() == 3
    container.add_target_constraint(aux, {}, 0, 1)
    container.build_cnf_formula("t")
    # The first target's clauses are gone; its auxiliary number is free again.
    assert container.cnf_storage().get_hard_clause_count() == 2
    assert container.cnf_storage().get_clause_count() == 2
    container.reset_target()
    container.build_cnf_formula("t")
    assert container.cnf_storage().get_hard_clause_count() == 1
    assert container.mapping == Variable("x", {"i": 3}, 1).map


def _dump_once(monkeypatch, template, foralls, weights, whole_batches):
    """Dumps one record with the whole-record numbering on or off; returns
    what reached the storage and the map, or the error, and whether the
    record was numbered as a whole."""
    import fennox.core._clause_batch as batch

    monkeypatch.setattr(batch, "MIN_REPETITIONS", 1 if whole_batches else 10 ** 9)
    used = []

    def recording(*args):
        result = _whole_record_numbering(*args)
        used.append(bool(result))
        return result

    monkeypatch.setattr(batch, "dump_batch", recording)
    state = {"x": Variable("x", {"i": 4, "j": 4}, 1), "z": Variable("z", {"k": 2}, 0)}
    args = DumpArgs(template, weights, foralls, 4, 100, 3, 2, 0, state, bw.wcnf_storage())
    try:
        mapping = One2OneDumper.dump([args])
    except Exception as error:  # the two ways must fail alike
        return (type(error), str(error)), used
    soft = [(c.weight, list(c.lits)) for c in args.cnf_stor.get_soft_clauses()]
    return (list(args.cnf_stor.get_input_lits()), soft, list(mapping.items()),
            args.cnf_stor.get_received_variable_max_value()), used


@pytest.mark.parametrize("template, foralls, weights, numbered_whole", [
    ([["x(i,j)", "-x(i,j + 1)"]], {"i": range(4), "j": range(3)}, None, True),
    ([["x(2 * i,3)", "-x(i,j - 1)", "x(i + j,0)"], ["'~_pbct_aux_1'", "x(i,j)"], ["'_bxpr_aux_1'", "'_pbct_aux_0'"]],
     {"i": [0, 1], "j": range(1, 3)}, None, True),
    # Weight 0 keeps a clause hard; the others are soft in every instance.
    ([["x(i,0)", "'~_pbct_aux_2'"], ["-x(i,1)"], ["x(i,2)"]], {"i": (3, 1, 2)}, [0, 7, 2.5], True),
    # Constant indexes, repeated and opposite literals keep their order.
    ([["x(1,1)", "-x(0,0)"], ["x(i,0)", "-x(i,0)", "x(0,0)"]], {"i": range(3)}, None, True),
    ([["x(3 - i,- -j)", "-x(+i,2 * 1 * j - j)"]], {"j": range(4), "i": range(1, 4)}, None, True),
    # Left to the general path, with its results and its errors.
    ([["x(i,j)"]], {"i": range(0), "j": range(3)}, None, False),
    ([["x(i * i,0)"]], {"i": range(2)}, None, False),
    ([["x(i + 1,0)"]], {"i": range(4)}, None, False),
    ([["x(i,0)"]], {"i": [0.0, 1.0]}, None, False),
    ([["x(i,0)"]], {"i": [True, False]}, None, False),
    ([["x(i)"]], {"i": range(2)}, None, False),
    ([["z(i)", "x(0,0)"]], {"i": range(2)}, None, False),
    ([["x(i,0)"]], {"i": range(2)}, [float("nan")], False),
    ([["x(01,0)"], ["x(i,0)"]], {"i": range(2)}, None, False),
    ([["x(i,0)", "'_bxpr_aux_3'"]], {"i": range(2)}, None, False),
])
def test_whole_record_numbering_matches_the_general_path(monkeypatch, template, foralls, weights, numbered_whole):
    general, used_general = _dump_once(monkeypatch, template, foralls, weights, False)
    whole, used_whole = _dump_once(monkeypatch, template, foralls, weights, True)
    assert whole == general
    assert used_general == [False] and used_whole == [numbered_whole]

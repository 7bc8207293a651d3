"""Comparisons under a negation or on both sides of a xor, equivalence or
condition, in both modes of Model: the built clauses hold for exactly the
assignments of x that satisfy the formula, the auxiliary variables being left
to the embedded solver, and a solver answers as brute force does."""

from __future__ import annotations

import itertools

import pytest

import velmar.brisel.bxpr as bxpr
from fennox import Equiv, IfThenElse, Implication, Model

CASES = [
    ("negated_equal_weights", lambda x: ~(3 * x[0] + 3 * x[1] == 3),
     lambda a: 3 * a[0] + 3 * a[1] != 3),
    ("negated_difference", lambda x: ~(2 * x[0] - 2 * x[1] == 0),
     lambda a: 2 * a[0] - 2 * a[1] != 0),
    ("xor_with_an_equality", lambda x: (2 * x[0] - 2 * x[1] == 0) ^ x[0],
     lambda a: (2 * a[0] - 2 * a[1] == 0) != a[0]),
    ("negated_at_most", lambda x: ~(2 * x[0] + 3 * x[1] + x[2] <= 3),
     lambda a: 2 * a[0] + 3 * a[1] + a[2] > 3),
    ("negated_at_least_under_and", lambda x: ~((2 * x[0] + 2 * x[2] >= 4) & x[1]),
     lambda a: not (a[0] and a[2] and a[1])),
    ("equivalence_of_two_rows", lambda x: Equiv(x[0] + x[1] + x[2] == 2, 2 * x[1] + 2 * x[2] <= 2),
     lambda a: (a[0] + a[1] + a[2] == 2) == (a[1] + a[2] <= 1)),
    ("premise_of_an_implication", lambda x: Implication(3 * x[0] + 3 * x[1] >= 3, x[2]),
     lambda a: a[0] + a[1] < 1 or a[2]),
    ("condition_of_a_choice", lambda x: IfThenElse(3 * x[0] + 3 * x[1] == 3, x[2], ~x[2]),
     lambda a: a[2] if a[0] + a[1] == 1 else not a[2]),
    ("positive_row_unchanged", lambda x: 3 * x[0] + 3 * x[1] == 3,
     lambda a: a[0] + a[1] == 1),
]


def _built(manager, formula, use_formula_encoder):
    model = Model(manager, "rows", use_formula_encoder=use_formula_encoder)
    if use_formula_encoder and manager.create_formula_encoder("probe") is None:
        pytest.skip("this build has no formula encoder")
    x = model.create_variables("x", i=3)
    model.add_constraint(formula(x))
    assert model.build_cnf()
    return model, x


def _holds_for_some_auxiliaries(storage, units):
    context = bxpr.Context()
    clauses, clause = [], []
    for lit in storage.get_input_lits():
        if lit == 0:
            clauses.append(clause)
            clause = []
        else:
            clause.append(lit)

    def literal(lit):
        v = context.get_var("v" + str(abs(lit)))
        return v if lit > 0 else ~v

    conjunction = [bxpr.or_s([literal(lit) for lit in c]) for c in clauses] + [literal(u) for u in units]
    return bxpr.and_s(conjunction).sat()[0]


@pytest.mark.parametrize("use_formula_encoder", [False, True], ids=["plain", "formula_encoder"])
@pytest.mark.parametrize("formula, holds", [c[1:] for c in CASES], ids=[c[0] for c in CASES])
def test_clauses_hold_exactly_where_the_formula_holds(manager, quiet_keys, formula, holds, use_formula_encoder):
    assert manager.init(quiet_keys)
    model, x = _built(manager, formula, use_formula_encoder)
    storage = model.get_cnf_storage()
    numbers = model.get_var_mapping().get_var_map()
    for a in itertools.product([False, True], repeat=3):
        units = [numbers[f"x[{k}]"] * (1 if a[k] else -1) for k in range(3)]
        assert _holds_for_some_auxiliaries(storage, units) == holds(a), a


@pytest.mark.parametrize("use_formula_encoder", [False, True], ids=["plain", "formula_encoder"])
@pytest.mark.parametrize("algorithm", ["glcs", "cdst", "ksat"])
def test_a_negated_equality_that_holds_makes_the_model_unsat(manager, quiet_keys, brisel, algorithm,
                                                            use_formula_encoder):
    # x0 = 1, x1 = 0: 3 x0 + 3 x1 is 3, so its negation cannot hold.
    assert manager.init({**quiet_keys, algorithm + ".algorithm_enable": "true"})
    model, x = _built(manager, lambda x: ~(3 * x[0] + 3 * x[1] == 3) & x[0] & ~x[1], use_formula_encoder)
    assert brisel.result_status(manager.run()) == brisel.result_status.unsat

"""Constraint texts encoded by the formula encoder and solved by GLCS
through the manager, the witness read back by variable name."""

import pytest

N = 5

QUEENS = [
    # One queen in every row and in every column.
    ("FormulaPB(Sum(*[q[i, j] for j in range(0, 5)]), pb.Comparator_type.BOTH, 1)", "Foralls: {i: range(0, 5)}"),
    ("FormulaPB(Sum(*[q[i, j] for i in range(0, 5)]), pb.Comparator_type.BOTH, 1)", "Foralls: {j: range(0, 5)}"),
    # No two queens on one diagonal: rows i < k, columns j and j +- (k - i).
    ("bx.or_s([~q[i, j], ~q[k, j + k - i]])", "Foralls: {i: range(0, 5), k: range(i + 1, 5), j: range(0, 5 - k + i)}"),
    ("bx.or_s([~q[i, j], ~q[k, j - k + i]])", "Foralls: {i: range(0, 5), k: range(i + 1, 5), j: range(k - i, 5)}"),
]

PIGEONS = [
    # Four pigeons, each in one of three holes, at most one per hole.
    ("bx.or_s([p[i, j] for j in range(0, 3)])", "Foralls: {i: range(0, 4)}"),
    ("FormulaPB(Sum(*[p[i, j] for i in range(0, 4)]), pb.Comparator_type.LEQ, 1)", "Foralls: {j: range(0, 3)}"),
]


def encode(manager, blocks, constraints):
    encoder = manager.create_formula_encoder("model")
    assert encoder is not None
    for name, shape in blocks:
        encoder.create_variables(name, shape)
    for expression, foralls in constraints:
        encoder.add_constraint(expression, foralls)
    assert encoder.generate_cnf()
    return encoder


def solve(brisel, manager, encoder):
    """The run's status and GLCS's witness data."""
    manager.set_input_cnf_storage(encoder.get_cnf_storage())
    status = manager.run()
    return status, manager.get_witness_data(brisel.algorithm_type.glcs)


@pytest.fixture
def glcs_manager(manager, quiet_keys):
    assert manager.init({**quiet_keys, "glcs.algorithm_enable": "true"})
    return manager


def test_queens_are_placed_and_read_back_by_name(brisel, glcs_manager):
    encoder = encode(glcs_manager, [("q", [N, N])], QUEENS)
    status, witness = solve(brisel, glcs_manager, encoder)
    assert status == int(brisel.result_status.sat)
    assert witness.get_res_status() == brisel.result_status.sat
    values = set(witness.get_witness())
    names = encoder.get_var_mapping().get_var_map()
    queens = [(i, j) for i in range(N) for j in range(N) if names[f"q[{i},{j}]"] in values]
    assert sorted(i for i, _ in queens) == list(range(N))
    assert sorted(j for _, j in queens) == list(range(N))
    assert len({i - j for i, j in queens}) == N and len({i + j for i, j in queens}) == N


def test_pigeons_do_not_fit_into_fewer_holes(brisel, glcs_manager):
    encoder = encode(glcs_manager, [("p", [4, 3])], PIGEONS)
    status, _ = solve(brisel, glcs_manager, encoder)
    assert status == int(brisel.result_status.unsat)


def test_an_unsatisfiable_constraint_never_encodes_as_satisfiable(brisel, glcs_manager):
    encoder = encode(glcs_manager, [("x", [2])], [("x[0]", ""), ("bx.or_s([])", "")])
    status, _ = solve(brisel, glcs_manager, encoder)
    assert status == int(brisel.result_status.unsat)


@pytest.mark.parametrize(
    ("expression", "foralls"),
    [
        pytest.param("x[i - 1]", "Foralls: {i: range(0, 2)}", id="index_outside_the_block"),
        pytest.param("y[0]", "", id="unknown_block"),
        pytest.param("bx.or_s([x[0], x[1]]", "", id="syntax_error"),
        pytest.param("x[0]\n)", "", id="text_after_the_end"),
    ],
)
def test_a_failed_constraint_fails_the_generation(glcs_manager, expression, foralls):
    encoder = glcs_manager.create_formula_encoder("model")
    encoder.create_variables("x", [2])
    encoder.add_constraint(expression, foralls)
    assert encoder.generate_cnf() is False


def test_reserved_block_names_are_refused(glcs_manager):
    encoder = glcs_manager.create_formula_encoder("model")
    with pytest.raises(ValueError, match="reserved for auxiliary variables"):
        encoder.create_variables("bx_flags", [3])
    encoder.create_variables("x", [3])
    assert encoder.get_business_var_count() == 4
    assert "x[2]" in encoder.get_var_mapping().get_var_map()


@pytest.mark.parametrize(
    ("shape", "reason"),
    [
        pytest.param([-3, 2], "Variable block <p> has the extent -3: every extent must be 1 or more.", id="negative"),
        pytest.param([100000, 100000], "Variable <p> does not fit into the 32-bit variable range.", id="too_many"),
        pytest.param([], "Variable block <p> needs at least one extent.", id="no_extent"),
    ],
)
def test_a_refused_block_raises_its_reason_at_the_call(glcs_manager, shape, reason):
    encoder = glcs_manager.create_formula_encoder("model")
    with pytest.raises(ValueError) as caught:
        encoder.create_variables("p", shape)
    assert str(caught.value) == reason
    assert "p[0]" not in encoder.get_var_mapping().get_var_map()


@pytest.mark.parametrize("solver", ["glcs", "cdst", "ksat"])
@pytest.mark.parametrize(
    ("expression", "foralls", "expected"),
    [
        pytest.param("bx.and_s([])", "", 10, id="empty_conjunction"),
        pytest.param("bx.or_s([x[0], ~x[0]])", "", 10, id="tautology"),
        pytest.param("x[i]", "Foralls: {i: range(0, 0)}", 10, id="empty_range"),
        pytest.param("bx.or_s([])", "", 20, id="empty_disjunction"),
    ],
)
def test_a_model_without_clauses_is_solved(brisel, manager, quiet_keys, solver, expression, foralls, expected):
    assert manager.init({**quiet_keys, f"{solver}.algorithm_enable": "true"})
    encoder = encode(manager, [("x", [2])], [(expression, foralls)])
    manager.set_input_cnf_storage(encoder.get_cnf_storage())
    assert manager.run() == expected

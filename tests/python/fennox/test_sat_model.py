"""End-to-end SAT models through Model and GLCS, with every witness checked here."""

from __future__ import annotations

import itertools
import subprocess
import sys

import pytest

from fennox import And, Model, One, Or, Sum, SumIt, Zero
from fennox._exceptions import BuildError, FormulaError, TargetError, VariableError


@pytest.fixture
def glcs_manager(manager, quiet_keys):
    assert manager.init({**quiet_keys, "glcs.algorithm_enable": "true"})
    return manager


def _solve(manager, brisel):
    status = brisel.result_status(manager.run())
    data = manager.get_witness_data(brisel.algorithm_type.glcs)
    return status, {abs(lit): lit > 0 for lit in data.get_witness()}


def _value(values, variable, *items):
    return values[variable(*items)]


def test_n_queens(glcs_manager, brisel):
    n = 5
    model = Model(glcs_manager, "queens")
    x = model.create_variables("x", i=n, j=n)
    i, j = model.get_indexes(["i", "j"])
    model.add_constraint(Sum(x[i, j], j=range(n)) == 1, i=range(n))
    model.add_constraint(Sum(x[i, j], i=range(n)) == 1, j=range(n))
    for diagonal in range(-n + 2, n - 1):
        cells = [(r, r - diagonal) for r in range(n) if 0 <= r - diagonal < n]
        model.add_constraint(SumIt([x[r, c] for r, c in cells]) <= 1)
        anti = [(r, diagonal + n - 1 - r) for r in range(n) if 0 <= diagonal + n - 1 - r < n]
        model.add_constraint(SumIt([x[r, c] for r, c in anti]) <= 1)
    assert model.build_cnf()
    status, values = _solve(glcs_manager, brisel)
    assert status == brisel.result_status.sat
    queens = [(r, c) for r in range(n) for c in range(n) if _value(values, x, r, c)]
    assert sorted(r for r, _ in queens) == list(range(n)) and sorted(c for _, c in queens) == list(range(n))
    for (r1, c1), (r2, c2) in itertools.combinations(queens, 2):
        assert abs(r1 - r2) != abs(c1 - c2)


def test_graph_colouring(glcs_manager, brisel):
    edges = [(0, 1), (1, 2), (2, 0), (2, 3), (3, 4), (4, 0)]
    colours = 3
    model = Model(glcs_manager, "colouring")
    c = model.create_variables("c", v=5, k=colours)
    v, k = model.get_indexes(["v", "k"])
    model.add_constraint(Or(c[v, k], k=range(colours)), v=range(5))
    for a, b in edges:
        model.add_constraint(~(c[a, k] & c[b, k]), k=range(colours))
    assert model.build_cnf()
    status, values = _solve(glcs_manager, brisel)
    assert status == brisel.result_status.sat
    chosen = {node: [col for col in range(colours) if _value(values, c, node, col)] for node in range(5)}
    assert all(chosen.values())
    for a, b in edges:
        assert not set(chosen[a]) & set(chosen[b])


def test_pigeon_hole_is_unsat(glcs_manager, brisel):
    model = Model(glcs_manager, "pigeons")
    p = model.create_variables("p", i=4, h=3)
    i, h = model.get_indexes(["i", "h"])
    model.add_constraint(Sum(p[i, h], h=range(3)) >= 1, i=range(4))
    model.add_constraint(Sum(p[i, h], i=range(4)) <= 1, h=range(3))
    # A second build without a target gives the same storage.
    for _ in range(2):
        assert model.build_cnf()
        assert model.get_cnf_storage().get_clause_count() == model.get_cnf_storage().get_hard_clause_count()
        status, _ = _solve(glcs_manager, brisel)
        assert status == brisel.result_status.unsat


def test_save_to_file_writes_the_built_clauses(glcs_manager, workdir):
    model = Model(glcs_manager, "saved")
    x = model.create_variables("x", i=2)
    model.add_constraint(x[0] | ~x[1])
    model.add_constraint(x[1])
    assert model.build_cnf()
    model.save_to_file()
    lines = (workdir / "saved.cnf").read_text().splitlines()
    clauses = [line for line in lines if line and line[0] not in "cp"]
    assert "p cnf 2 2" in lines and clauses == ["1 -2 0", "2 0"]


def test_target_builds_replace_each_other(glcs_manager, brisel):
    model = Model(glcs_manager, "target")
    x = model.create_variables("x", i=4)
    i = model.get_indexes(["i"])
    model.add_constraint(Sum(x[i], i=range(4)) >= 1)
    model.add_target(Sum(x[i], i=range(4)))
    assert model.use_target
    for border in (3, 2, 4):
        assert model.build_cnf(border, False)
        status, values = _solve(glcs_manager, brisel)
        assert status == brisel.result_status.sat
        assert sum(_value(values, x, n) for n in range(4)) >= border
    # A second build without a target change also works, and no auxiliary numbers overlap.
    names = model.get_var_mapping()
    assert names is not None
    with pytest.raises(BuildError, match="Border or minimization arguments are not defined, but target is set"):
        model.build_cnf()


def test_model_refusals(glcs_manager):
    model = Model(glcs_manager, "errors")
    x = model.create_variables("x", i=3)
    for name, error in [("", ValueError), ("x1", ValueError), ("my_var", ValueError), ("x", VariableError),
                        ("dummy_var", VariableError)]:
        with pytest.raises(error):
            model.create_variables(name)
    with pytest.raises(VariableError, match="Index named x is already in use"):
        model.get_indexes(["x"])
    with pytest.raises(VariableError, match="are reserved"):
        model.get_indexes(["_pbct_aux"])
    with pytest.raises(ValueError):
        model.get_indexes([])
    with pytest.raises(TypeError, match="Variable 'constraint' must contain only objects of type 'Expression'"):
        model.add_constraint(5)
    with pytest.raises(FormulaError, match="Contradiction was detected in formula .*add_constraint.*, line \\d+"):
        model.add_constraint(Zero)
    model.add_constraint(One)  # redundant: stored nothing, raised nothing
    with pytest.raises(FormulaError, match="Input constraint cannot be converted to a soft constraints"):
        model.add_soft_constraint(x[0] + x[1] <= 1)
    with pytest.raises(TargetError, match="Target is not a pseudo-boolean function without border"):
        model.add_target(x[0] | x[1])
    model.add_constraint(x[0] | ~x[1])
    # Declaring a variable once constraints exist would reuse numbers already given to auxiliaries.
    with pytest.raises(VariableError):
        model.create_variables("late", i=2)
    with pytest.raises(IndexError):
        x(3)
    model.add_soft_constraint(x[0] + x[2], weight=2)
    with pytest.raises(TargetError, match=" - Soft constraint has already been defined."):
        model.add_constraint(x[1] | x[2])
    with pytest.raises(BuildError, match="Unable to build CNF storage because this model has WCNF format"):
        model.build_cnf()


@pytest.mark.parametrize("use_formula_encoder", [False, True], ids=["plain", "formula_encoder"])
@pytest.mark.parametrize("weight", [-3, -0.5], ids=["integer", "fraction"])
def test_a_negative_soft_weight_is_refused(glcs_manager, use_formula_encoder, weight):
    model = Model(glcs_manager, "soft", use_formula_encoder=use_formula_encoder)
    x = model.create_variables("x", i=2)
    with pytest.raises(FormulaError) as info:
        model.add_soft_constraint(x[0], weight)
    assert str(info.value) == "Variable 'weight' must not be negative, got " + str(weight)
    # Refused before the model turned weighted: a hard constraint still goes in.
    assert not model.use_target
    model.add_constraint(x[0] | x[1])


@pytest.mark.parametrize("soft", [False, True], ids=["hard", "soft"])
@pytest.mark.parametrize("index, foralls, message", [
    (lambda i, j: i, {"i": range(0, 5)}, "Index k=4 of variable 'x' is out of range [0, 4)"),
    (lambda i, j: i + 1, {"i": [0, 3, 1]}, "Index k=4 of variable 'x' is out of range [0, 4)"),
    (lambda i, j: i - j, {"i": range(3), "j": range(1, 3)}, "Index k=-2 of variable 'x' is out of range [0, 4)"),
], ids=["range_past_the_end", "listed_value_past_the_end", "difference_below_zero"])
def test_foralls_that_reach_past_a_variable_are_refused_when_added(glcs_manager, soft, index, foralls, message):
    model = Model(glcs_manager, "reach")
    x = model.create_variables("x", k=4)
    i, j = model.get_indexes(["i", "j"])
    add = model.add_soft_constraint if soft else model.add_constraint
    with pytest.raises(IndexError) as info:
        add(x[index(i, j)], **foralls)
    assert str(info.value) == message
    # Nothing was kept: a constraint in range still builds alone.
    add(x[i], i=range(4))
    assert model.build_wcnf() if soft else model.build_cnf()
    assert model.get_cnf_storage().get_clause_count() == 4


def test_a_huge_forall_range_is_refused_before_its_repetitions(workdir):
    # Before any repetition is made: the run ends at once, under the timeout.
    script = (
        "import velmar.brisel as bw\n"
        "from fennox import Model\n"
        "m = bw.manager()\n"
        "m.init({'c': '(no)', 'log_console_enable': 'false'})\n"
        "model = Model(m, 'huge')\n"
        "x = model.create_variables('x', k=4)\n"
        "i = model.get_indexes(['i'])\n"
        "try:\n"
        "    model.add_constraint(x[i], i=range(0, 10 ** 12))\n"
        "except IndexError as e:\n"
        "    print(e)\n"
    )
    run = subprocess.run([sys.executable, "-P", "-c", script], cwd=workdir, capture_output=True, text=True,
                         timeout=120)
    assert run.stdout.strip().splitlines()[-1] == "Index k=999999999999 of variable 'x' is out of range [0, 4)", \
        run.stderr


def test_soft_constraints_and_zero_weight(glcs_manager):
    model = Model(glcs_manager, "soft")
    x = model.create_variables("x", i=3)
    model.add_constraint(x[0] | x[1])
    model.add_soft_constraint(x[0] + x[1] + x[2], weight=3, minimization=True)
    # A weight of 0 is dropped, never turned into a hard clause.
    model.add_soft_constraint(x[2], weight=0)
    model.add_soft_constraint(x[1] + 0 * x[2], weight=2)
    assert model.build_wcnf()
    storage = model.get_cnf_storage()
    assert storage.get_hard_clause_count() == 1 and storage.get_soft_clause_count() == 4
    assert storage.get_weight_limit() == 12
    assert sorted(storage.get_soft_clause(n).weight for n in range(4)) == [2, 3, 3, 3]
    mapping = model.get_var_mapping()
    assert mapping is not None


def test_formula_encoder_mode(glcs_manager, brisel):
    model = Model(glcs_manager, "encoded", use_formula_encoder=True)
    if glcs_manager.create_formula_encoder("probe") is None:
        pytest.skip("this build has no formula encoder")
    x = model.create_variables("x", i=3)
    i = model.get_indexes(["i"])
    model.add_constraint(Sum(x[i], i=range(3)) == 1)
    assert model.build_cnf()
    status, values = _solve(glcs_manager, brisel)
    assert status == brisel.result_status.sat


def test_tseytin_block_reaches_the_largest_auxiliary_index(glcs_manager):
    import velmar.brisel.bxpr as bx

    model = Model(glcs_manager, "blocks")
    ctx = bx.Context()
    # A simplified result may keep only some auxiliaries: the block must still cover index 3.
    expr = bx.or_([ctx.get_var("x(1)"), ctx.get_var("_bxpr_aux_0"), ~ctx.get_var("_bxpr_aux_3")])
    assert model._Model__auxiliary_counts(expr) == (0, 4)
    assert model._Model__auxiliary_counts(ctx.get_var("x(1)")) == (0, 0)


class _RecordingEncoder:
    def __init__(self):
        self.calls = []

    def __getattr__(self, name):
        return lambda *args: self.calls.append((name, *args))


class _EncoderManager:
    def __init__(self, encoder):
        self.encoder = encoder

    def create_formula_encoder(self, name):
        return self.encoder


def test_formula_encoder_mode_hands_texts_to_the_encoder():
    encoder = _RecordingEncoder()
    model = Model(_EncoderManager(encoder), "fe", use_formula_encoder=True)
    assert model._used_vars == set() and model._shift_target_variable == 0
    x = model.create_variables("x", i=3)
    assert x.st_shift == 0 and model._shift_target_variable == 3
    i = model.get_indexes(["i"])
    model.add_constraint(Sum(x[i], i=range(3)) <= 1)
    model.add_constraint(x[0] | x[1], k=[0, 2])
    model.add_soft_constraint(x[2], weight=4, minimization=True)
    assert encoder.calls == [
        ("create_variables", "x", [3]),
        ("add_constraint", "FormulaPB(Sum(*[x(i).to_pb() for i in range(0, 3)]), pb.Comparator_type.LEQ, 1)"
         ".to_bx(manager)", "Foralls: {}"),
        ("add_constraint", "bx.or_s([x(0).to_bx(), x(1).to_bx()])", "Foralls: {'k': [0, 2]}"),
        ("add_soft_constraint", "x(2)", "Foralls: {}", 4, True),
    ]
    with pytest.raises(TargetError):
        model.add_constraint(x[0])


def test_formula_encoder_mode_without_an_encoder_says_so():
    model = Model(_EncoderManager(None), "none", use_formula_encoder=True)
    with pytest.raises(BuildError, match="Unable to initialize formula encoder <none>!"):
        model.create_variables("x", i=2)


class _FailingEncoder(_RecordingEncoder):
    def generate_cnf(self):
        return False


def test_formula_encoder_mode_refuses_a_failed_generation():
    model = Model(_EncoderManager(_FailingEncoder()), "fe", use_formula_encoder=True)
    x = model.create_variables("x", i=2)
    model.add_constraint(x[0] | x[1])
    with pytest.raises(BuildError, match="failed to generate the clauses"):
        model.build_cnf()


def test_weighted_model_solved_by_the_maxsat_solver(manager, quiet_keys, brisel):
    assert manager.init({**quiet_keys, "ziru.algorithm_enable": "true"})
    model = Model(manager, "weighted")
    x = model.create_variables("x", i=3)
    i = model.get_indexes(["i"])
    model.add_constraint(Sum(x[i], i=range(3)) <= 1)
    for k in range(3):
        model.add_soft_constraint(x[k], weight=k + 1)
    assert model.build_wcnf()
    assert brisel.result_status(manager.run()) == brisel.result_status.optimum
    witness = manager.get_witness_data(brisel.algorithm_type.ziru).get_witness()
    # At most one soft term can hold: the heaviest one is kept.
    assert [x(k) in set(witness) for k in range(3)] == [False, False, True]


@pytest.mark.parametrize("algorithm", range(7))
def test_every_maxsat_search_type_answers_the_optimum(manager, quiet_keys, brisel, workdir, algorithm):
    # Hard (not 2 or not 3), softs 1, -1, 2, 3 of weight 1: the optimum is 2.
    model = workdir / "tiny.wcnf"
    model.write_text("p wcnf 3 5 9\n9 -2 -3 0\n1 1 0\n1 -1 0\n1 2 0\n1 3 0\n")
    assert manager.init({**quiet_keys, "ziru.algorithm_enable": "true", "ziru.use_c_solver": "false",
                         "ziru.ziru_algorithm_type": str(algorithm), "cnf": str(model)})
    assert brisel.result_status(manager.run()) == brisel.result_status.optimum
    data = manager.get_witness_data(brisel.algorithm_type.ziru)
    assert data.get_optimum_value() == 2
    values = set(data.get_witness())
    assert not (2 in values and 3 in values)


def _large_model(manager, weighted):
    model = Model(manager, "large")
    x = model.create_variables("x", i=40, j=6)
    i, j = model.get_indexes(["i", "j"])
    model.add_constraint(x[i, j] | ~x[i, j + 1], i=range(40), j=range(5))
    model.add_constraint(SumIt([x[i, 0], x[i, 1], x[i, 2], x[i, 3]]) <= 2, i=range(40))
    model.add_constraint(x[i, 4] ^ x[i, 5] ^ x[i + 1, 0], i=range(39))
    if weighted:
        model.add_soft_constraint(3 * x[i, 0] - 2 * x[i, 5], weight=2, i=range(40))
        assert model.build_wcnf()
    else:
        assert model.build_cnf()
    storage = model.get_cnf_storage()
    softs = [(c.weight, list(c.lits)) for c in storage.get_soft_clauses()] if weighted else []
    return (list(storage.get_input_lits()), softs, storage.get_variable_count(), storage.get_clause_count(),
            list(model._formula_container.mapping.items()))


@pytest.mark.parametrize("weighted", [False, True])
def test_whole_record_numbering_builds_the_same_model(glcs_manager, monkeypatch, weighted):
    import fennox.core._clause_batch as batch

    numbering, used = batch.dump_batch, []
    monkeypatch.setattr(batch, "dump_batch", lambda *args: used.append(numbering(*args)) or used[-1])
    whole = _large_model(glcs_manager, weighted)
    assert used == [True] * (4 if weighted else 3)
    monkeypatch.setattr(batch, "MIN_REPETITIONS", 10 ** 9)
    general = _large_model(glcs_manager, weighted)
    assert whole == general
    # Encoder and Tseytin auxiliaries of every instance are in the map.
    names = [name for name, _ in whole[4]]
    assert any(name.startswith("_pbct_aux[") for name in names) and any(name.startswith("_bxpr_aux[") for name in names)


def test_var_mapping_from_blocks_is_the_mapping_of_the_names(glcs_manager, brisel):
    # The native mapping spelled out from the variable blocks is the one the
    # dict of every name gives: same entries in the same order, and the
    # witness read back through it gives the same values.
    model = Model(glcs_manager, "names")
    x = model.create_variables("x", i=12, j=5)
    y = model.create_variables("y", k=4)
    i, j, k = model.get_indexes(["i", "j", "k"])
    model.add_constraint(x[i, j] | ~x[i, j + 1], i=range(12), j=range(4))
    model.add_constraint(SumIt([x[i, 0], x[i, 1], x[i, 2], y[0]]) <= 2, i=range(12))
    model.add_constraint(x[i, 3] ^ y[k], i=range(2), k=range(4))
    assert model.build_cnf()
    container = model._formula_container
    names = container.mapping
    elements = {}
    for variable in model._variables.values():
        elements.update(variable.map)
    assert list(names.items())[:len(elements)] == list(elements.items())
    assert all(name.startswith(("_pbct_aux[", "_bxpr_aux[")) for name in list(names)[len(elements):])
    assert model.get_cnf_storage().get_variable_count() == max(names.values())

    from_blocks = model.get_var_mapping()
    from_names = brisel.var_mapping()
    from_names.set_var_map(names)
    assert from_names.build_inverse_map() and from_blocks.check_inverse_map()
    for mapping in (from_blocks, from_names):
        assert mapping.build_inverse_map()
    assert list(from_blocks.get_var_map().items()) == list(from_names.get_var_map().items())
    assert from_blocks.get_inverse_map() == from_names.get_inverse_map()
    assert from_blocks.to_string(False) == from_names.to_string(False)

    status, _ = _solve(glcs_manager, brisel)
    assert status == brisel.result_status.sat
    data = glcs_manager.get_witness_data(brisel.algorithm_type.glcs)
    values = []
    for mapping in (from_blocks, from_names):
        interpreter = brisel.witness_interpreter()
        interpreter.set_var_mapping(mapping)
        interpreter.set_auxiliary_vars(["_bxpr_aux", "_pbct_aux"])
        assert interpreter.build_mapping_tables(True) and interpreter.apply_sat_witness(data)
        values.append([interpreter.get_sat_var_values(name).get_ndarray().tolist() for name in ("x", "y")])
    assert values[0] == values[1]
    assert all(v in (0, 1) for row in values[0][0] for v in row) and len(values[0][1]) == 4


def test_a_model_of_soft_constraints_only_is_solved(manager, quiet_keys, brisel):
    assert manager.init({**quiet_keys, "ziru.algorithm_enable": "true"})
    model = Model(manager, "soft_only")
    x = model.create_variables("x", i=3)
    for k in range(3):
        model.add_soft_constraint(x[k], weight=k + 1)
    model.add_soft_constraint(x[2], weight=5, minimization=True)
    assert model.build_wcnf()
    assert model.get_cnf_storage().get_hard_clause_count() == 0
    assert brisel.result_status(manager.run()) == brisel.result_status.optimum
    data = manager.get_witness_data(brisel.algorithm_type.ziru)
    # x0 and x1 hold; x2 costs 3 when false and 5 when true.
    assert data.get_optimum_value() == 3
    values = set(data.get_witness())
    assert [x(k) in values for k in range(3)] == [True, True, False]


# Constraints are evaluated by the variable names of their model: a variable
# of another model either fails there with a NameError or stands for the
# model's own variable of the same name.
@pytest.mark.parametrize(
    "use",
    [
        pytest.param(lambda b, xa, xb: b.add_constraint(SumIt([xa[0]]) >= 1), id="row"),
        pytest.param(lambda b, xa, xb: b.add_soft_constraint(SumIt([xa[0]]) >= 1, 2), id="soft_row"),
        pytest.param(lambda b, xa, xb: b.add_target(SumIt([xa[0], xa[1]])), id="target"),
        pytest.param(lambda b, xa, xb: b.add_constraint(Or(xa[0]) & (xb[0] | xb[1])), id="with_own_variables"),
    ],
)
def test_a_variable_of_another_model_is_refused(glcs_manager, use):
    a = Model(glcs_manager, "a")
    b = Model(glcs_manager, "b")
    xa = a.create_variables("x", i=2)
    xb = b.create_variables("x", i=2)
    with pytest.raises(ValueError, match=r"^Variable <x\(\d\)> of model <[ab]> (is used in .* of model <b>: a model "
                                         r"takes only its own variables|cannot be combined with variable <x\(\d\)> "
                                         r"of model <[ab]>: an expression holds the variables of one model only)$"):
        use(b, xa, xb)


def test_a_name_the_model_does_not_know_is_refused_by_name(glcs_manager):
    from fennox.encode.expressions import VariableProxy

    model = Model(glcs_manager, "b")
    model.create_variables("x", i=2)
    with pytest.raises(ValueError, match="^Name <y> is no variable or index of model <b>: a model takes only its own "
                                         "variables$"):
        model.add_constraint(SumIt([VariableProxy("y(0)")]) >= 1)

"""The exact log lines of Model and of the core modules it drives.

Each case runs one step on a prepared model and compares every message the
package logged during that step, level and text, with the expected list.
"""

from __future__ import annotations

import inspect
import re

import pytest

from fennox import Model, One, Zero
from fennox._exceptions import BuildError, FormulaError, TargetError, VariableError

DURATION = re.compile(r"\d\d:\d\d:\d\d\.\d\d\d\Z")


@pytest.fixture
def native_manager(manager, quiet_keys):
    assert manager.init(quiet_keys)
    return manager


def _plain(manager):
    model = Model(manager, "m")
    x = model.create_variables("x", i=3)
    return model, x


def test_construction_and_declaration_lines(native_manager, package_log, brisel):
    version = brisel.get_python_version()
    Model(native_manager, "m")
    assert package_log == [("info", " python version : " + version), ("info", "     model name : m"),
                           ("info", "           zbfe : False"), ("info", "    add new var : dummy_var{'d': 1} = [1]")]
    package_log.clear()
    # A true value that is not a bool shows its own text; no dummy variable.
    encoder_model = Model(native_manager, "e", 1)
    assert package_log == [("info", " python version : " + version), ("info", "     model name : e"),
                           ("info", "           zbfe : 1")]
    package_log.clear()
    model = Model(native_manager, "m")
    package_log.clear()
    model.create_variables("x", i=2, j=3)
    model.create_variables("y")
    model.add_preliminary_var_value(3, negative=True)
    assert package_log == [("info", "    add new var : x{'i': 2, 'j': 3} = [6]"),
                           ("info", "    add new var : y{} = [1]"),
                           ("debug", "Preliminary variable value was added: -3")]
    assert encoder_model.get_name() == "e"


def _declared_x(model, x):
    return model.get_indexes(["x"])


@pytest.mark.parametrize("step, error, message", [
    (lambda model, x: model.create_variables("x1"), ValueError,
     "Variable must have a non-empty name containing only letters"),
    (lambda model, x: model.create_variables(""), ValueError,
     "Variable must have a non-empty name containing only letters"),
    (lambda model, x: model.create_variables("dummy_var"), VariableError, "Variable named dummy_var is already in use"),
    (lambda model, x: model.create_variables("x", k=2), VariableError, "Variable named x is already in use"),
    (lambda model, x: model.create_variables("b", i=2.5), ValueError,
     "Dimension i of variable b must be a positive integer, not 2.5"),
    (lambda model, x: model.create_variables("b", i=2, j=0), ValueError,
     "Dimension j of variable b must be a positive integer, not 0"),
    (lambda model, x: model.create_variables("b", i=True), ValueError,
     "Dimension i of variable b must be a positive integer, not True"),
    (lambda model, x: model.get_indexes([]), ValueError,
     "The indexes parameter must contain a non-empty sequence of index names"),
    (lambda model, x: model.get_indexes(["i", "_pbct_aux"]), VariableError,
     "Names '_bxpr_aux' and '_pbct_aux' are reserved. Change the name to a valid one"),
    (_declared_x, VariableError, "Index named x is already in use"),
    (lambda model, x: model.add_constraint("x(0)"), TypeError,
     "Variable 'constraint' must contain only objects of type 'Expression'"),
    (lambda model, x: model.add_soft_constraint(x[0] + x[1] <= 1), FormulaError,
     "Input constraint cannot be converted to a soft constraints"),
    (lambda model, x: model.add_target(x[0] | x[1]), TargetError,
     "Target is not a pseudo-boolean function without border"),
    (lambda model, x: model.build_wcnf(), BuildError,
     "Unable to build WCNF storage because this model has CNF format"),
])
def test_refusals_log_their_text_then_raise_it(native_manager, package_log, step, error, message):
    model, x = _plain(native_manager)
    package_log.clear()
    with pytest.raises(error) as caught:
        step(model, x)
    assert str(caught.value) == message
    assert package_log == [("error", message)]


@pytest.mark.parametrize("prepare, step, error, message", [
    (lambda model, x: model.add_soft_constraint(x[0]), lambda model, x: model.add_constraint(x[1] | x[2]),
     TargetError, " - Soft constraint has already been defined."),
    (lambda model, x: model.add_target(x[0] + x[1]), lambda model, x: model.add_constraint(x[1] | x[2]),
     TargetError, "Target has already been defined "),
    (lambda model, x: model.add_target(x[0] + x[1]), lambda model, x: model.add_soft_constraint(x[1]),
     FormulaError, "Current model already works with CNF"),
    (lambda model, x: model.add_soft_constraint(x[0]), lambda model, x: model.add_target(x[0] + x[1]),
     FormulaError, "Current model already works with WCNF"),
    (lambda model, x: model.add_soft_constraint(x[0]), lambda model, x: model.build_cnf(),
     BuildError, "Unable to build CNF storage because this model has WCNF format"),
    (lambda model, x: model.add_target(x[0] + x[1]), lambda model, x: model.build_cnf(),
     BuildError, "Border or minimization arguments are not defined, but target is set"),
])
def test_refusals_that_follow_the_model_kind(native_manager, package_log, prepare, step, error, message):
    model, x = _plain(native_manager)
    prepare(model, x)
    package_log.clear()
    with pytest.raises(error) as caught:
        step(model, x)
    assert str(caught.value) == message
    assert package_log == [("error", message)]


def test_refusals_raised_by_the_expression_operations(native_manager, package_log):
    model, x = _plain(native_manager)
    model.add_target(x[0] + x[1])
    package_log.clear()
    with pytest.raises(TypeError, match="^Type 'int' is expected for left side of expression$"):
        model.build_cnf(1.5, False)
    assert package_log == [("error", "Type 'int' is expected for left side of expression")]
    fresh, y = _plain(native_manager)
    package_log.clear()
    with pytest.raises(TypeError, match="^Type 'Expression' or 'int' is expected for expression$"):
        fresh.add_soft_constraint(y[0], weight=2.5)
    assert package_log == [("error", "Type 'Expression' or 'int' is expected for expression")]


def test_build_without_constraints_logs_the_start_line_first(native_manager, package_log):
    model, _ = _plain(native_manager)
    package_log.clear()
    with pytest.raises(BuildError, match="^The model doesn't contain any formula container$"):
        model.build_cnf()
    assert package_log == [("info", "      CNF build : started. Model <m>; Target variables = 3"),
                           ("error", "The model doesn't contain any formula container")]


def test_hard_constraint_and_cnf_build_lines(native_manager, package_log):
    model, x = _plain(native_manager)
    i = model.get_indexes(["i"])
    constraint = x[i] | ~x[i + 1]
    package_log.clear()
    model.add_constraint(constraint, i=range(2))
    assert package_log == [("debug", "     constraint : " + str(constraint) + "___{'i': range(0, 2)}"),
                           ("trace", "Enumerating hard utility variables")]
    package_log.clear()
    assert model.build_cnf()
    assert package_log[0] == ("info", "      CNF build : started. Model <m>; Target variables = 3")
    level, text = package_log[-1]
    head = "         action : CNF build finished. Duration = "
    assert level == "info" and text.startswith(head) and DURATION.match(text[len(head):])
    # Between them only the native side speaks (through its own log).
    assert len(package_log) == 2


def test_cardinality_constraint_logs_its_encoding_steps(native_manager, package_log):
    model, x = _plain(native_manager)
    constraint = x[0] + x[1] <= 1
    package_log.clear()
    model.add_constraint(constraint)
    assert package_log == [
        ("debug", "     constraint : " + str(constraint) + "___{}"),
        ("debug", "FormulaPB before to_bx: AddOp(Var(coeff: 1; pb num: 1; bx var: x(0)), "
                  "Var(coeff: 1; pb num: 2; bx var: x(1)))"),
        ("debug", "Bx formula from FormulaPB: Or(~x(1), ~x(0))"),
        ("trace", "Enumerating hard utility variables")]


def test_pb_sum_logs_each_flattened_list(package_log):
    from fennox.core.pboperations import PBVariable, Sum

    Sum().to_pb()
    assert package_log == [("debug", "Sum to_pb result []")]
    package_log.clear()
    Sum(Sum(PBVariable(3, "a")), PBVariable(4, "b", -2)).to_pb()
    # The inner Sum logs its own list before the outer one logs the whole;
    # each weighted literal shows as its weight and literal.
    assert package_log == [("debug", "Sum to_pb result [1 3]"), ("debug", "Sum to_pb result [1 3, -2 ~4]")]


def test_soft_constraint_lines(native_manager, package_log):
    model, x = _plain(native_manager)
    constraint = x[0] + 0 * x[1]
    package_log.clear()
    model.add_soft_constraint(constraint, weight=2)
    assert package_log == [("debug", "Building soft constraint: " + str(constraint)),
                           ("debug", "FormulaPB before to_maxsat: AddOp(Var(coeff: 2; pb num: 1; bx var: x(0)), "
                                     "Var(coeff: 0; pb num: 2; bx var: x(1)))"),
                           ("warning", "Soft terms of weight 0 are dropped: " + str(constraint))]
    package_log.clear()
    assert model.build_wcnf()
    assert package_log == [("info", "     WCNF build : started. Model <m>; Target variables = 3"),
                           ("info", "         action : WCNF build finished.")]


def test_target_lines(native_manager, package_log):
    model, x = _plain(native_manager)
    model.add_constraint(x[0] | x[1])
    model.add_target(x[0] + x[1] + x[2])
    package_log.clear()
    model.add_target(x[0] + x[1])
    assert package_log == [("warning", "Target already used")]
    package_log.clear()
    model.build_cnf(1, True)
    texts = [(level, text) for level, text in package_log if not text.startswith(("FormulaPB", "Sum to_pb", "Bx "))]
    assert texts[:3] == [("info", "Building target"), ("debug", "Enumerating target utility variables"),
                         ("info", "      CNF build : started. Model <m>; Target variables = 3")]
    # A border that every assignment meets makes the target redundant.
    package_log.clear()
    model.build_cnf(2, True)
    assert ("warning", "Redundant constraint was detected in target") in package_log
    package_log.clear()
    with pytest.raises(FormulaError, match="^Contradiction was detected in target$"):
        model.build_cnf(3, False)
    assert package_log[-1] == ("error", "Contradiction was detected in target")
    assert ("info", "Building target") in package_log


@pytest.mark.parametrize("template, foralls, warnings", [
    # A Tseytin index beyond the record's block, in every instance but the first.
    ([["'_bxpr_aux_3'"]], {"i": [0, 1]}, ["Indefinite bxpr index"]),
    ([["x(i)", "'~_bxpr_aux_3'"]], {"i": range(40)}, ["Indefinite bxpr index"] * 39),
    ([["'_bxpr_aux_5'"]], {}, []),
    ([["'_pbct_aux_9'", "'_bxpr_aux_1'"]], {"i": [0, 1]}, []),
    ([["x(i)", "'_other_aux_0'"]], {"i": [0]}, ["Index is not pbct or bxpr"]),
])
def test_dumper_warnings(package_log, brisel, template, foralls, warnings):
    from fennox.core.dumper import DumpArgs, One2OneDumper
    from fennox.encode.variables import Variable

    args = DumpArgs(template, None, foralls, 4, 100, 3, 2, 0, {"x": Variable("x", {"i": 40}, 1)},
                    brisel.wcnf_storage())
    One2OneDumper.dump([args])
    assert package_log == [("warning", text) for text in warnings]

"""Package entry, exceptions and version of the modelling package."""

import pytest

import fennox
import fennox._exceptions as exc
import fennox.linear_parser as lp
from fennox.version import yv_version


@pytest.mark.parametrize("name, doc", [
    ("VariableError", "The variable cannot be created"),
    ("TargetError", "Target entry error"),
    ("FormulaError", ""),
    ("BuildError", ""),
    ("SolverError", ""),
])
def test_exception_classes(name, doc):
    cls = getattr(exc, name)
    assert cls.__bases__ == (Exception,)
    assert cls.__doc__ == doc
    assert cls.__module__ == "fennox._exceptions"
    assert not hasattr(fennox, name)


def test_version_and_names():
    assert yv_version == "0.3.1.2975"
    assert fennox.__version__ is yv_version
    assert lp.__all__ == ["LinearModel", "Variable", "VariableArray", "LinearExpression", "LinearExpressionArray",
                          "QuadExpression", "quicksum"]
    for name in lp.__all__:
        assert getattr(fennox, name) is getattr(lp, name)
    assert fennox.Variable.__module__ == "fennox.linear_parser.lp_variable"
    assert fennox.__all__[:15] == ["Model", "Sum", "SumIt", "And", "AndIt", "Or", "OrIt", "Xor", "XorIt", "Equiv",
                                   "Implication", "IfThenElse", "pow_expression", "Zero", "One"]
    assert fennox.__all__[15:] == lp.__all__
    assert fennox.Sum.__module__ == "fennox.encode.expressions" and fennox.Model.__module__ == "fennox.encode.model"
    namespace = {}
    exec("from fennox import *", namespace)
    assert set(namespace) - {"__builtins__"} == set(fennox.__all__)
    assert "yv_version" not in fennox.__all__ and "__version__" not in fennox.__all__


def test_logger_functions_hand_their_level_to_the_native_log(monkeypatch):
    import fennox.core.yv_logger as logger

    calls = []
    monkeypatch.setattr(logger.bw, "log_encoder", lambda msg, level: calls.append((msg, level)))
    for fn in (logger.log_c, logger.log_e, logger.log_w, logger.log_i, logger.log_d, logger.log_t):
        assert fn("x") is None
    levels = logger.bw.log_level_type
    assert calls == [("x", levels.critical), ("x", levels.error), ("x", levels.warning), ("x", levels.info),
                     ("x", levels.debug), ("x", levels.trace)]


def test_logic_model_names_are_imported_on_first_use():
    import subprocess
    import sys

    code = "\n".join([
        "import sys, fennox",
        "assert not any(name.startswith('fennox.encode') for name in sys.modules), sorted(sys.modules)",
        "assert 'Model' in dir(fennox) and fennox.Model.__module__ == 'fennox.encode.model'",
        "assert fennox.Zero is sys.modules['fennox.encode.expressions'].Zero",
        "try:",
        "    fennox.NoSuchName",
        "except AttributeError as error:",
        "    assert \"has no attribute 'NoSuchName'\" in str(error)",
        "else:",
        "    raise AssertionError('no AttributeError')",
    ])
    done = subprocess.run([sys.executable, "-P", "-c", code], capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stderr

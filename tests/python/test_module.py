"""Import of velmar.brisel: texts, versions, enums, module attributes and the
log functions without a manager."""

from __future__ import annotations

import os
import pickle
import platform
import subprocess
import sys

import pytest

ENUMS = [
    pytest.param(
        "result_status",
        [("unknown", 0), ("sat", 10), ("unsat", 20), ("unsat_core", 21), ("unbounded", 22), ("optimum", 30),
         ("error", 101), ("timeout", 102), ("abort", 103), ("feasible", 10), ("infeasible", 20)],
        id="result_status",
    ),
    pytest.param(
        "log_level_type",
        [("unknown", 0), ("alert", 1), ("critical", 2), ("error", 3), ("warning", 4), ("notice", 5), ("info", 6),
         ("debug", 7), ("trace", 8), ("console_only", 9), ("file_only", 10)],
        id="log_level_type",
    ),
    pytest.param("input_sat_format", [("cnf", 0), ("wcnf", 1)], id="input_sat_format"),
    pytest.param(
        "algorithm_type",
        [("cdst", 0), ("glcs", 1), ("ksat", 2), ("ziru", 3), ("kova", 4), ("linh", 6), ("scip", 7)],
        id="algorithm_type",
    ),
    pytest.param(
        "ineq_type",
        [("equality", 0), ("less_equal", 1), ("greater_equal", 2), ("objective", 3), ("unknown", 4)],
        id="ineq_type",
    ),
    pytest.param(
        "var_type", [("floating", 0), ("binary", 2), ("integer", 1), ("semi", 3), ("semi_int", 4)], id="var_type"
    ),
    pytest.param(
        "var_scope_type",
        [("positive", 0), ("negative", 1), ("free", 2), ("fixed", 3), ("boxed", 4)],
        id="var_scope_type",
    ),
    pytest.param(
        "end_cause",
        [("none", 0), ("time_limit", 1), ("node_limit", 2), ("iteration_limit", 3), ("solution_limit", 4),
         ("interrupted", 5), ("infeasible_or_unbounded", 6), ("gap_limit", 7), ("memory_limit", 8),
         ("solver_limit", 9), ("objective_bound", 10)],
        id="end_cause",
    ),
]


def test_module_and_submodule_texts(brisel):
    assert brisel.__doc__ == "module <brisel> - SAT & LP solvers and encoders."
    assert brisel.bxpr.__doc__ == "submodule <brisel.bxpr>"
    assert brisel.pbct.__doc__ == "submodule <brisel.pbct>"
    assert brisel.bxpr.__name__ == brisel.__name__ + ".bxpr"
    assert brisel.pbct.__name__ == brisel.__name__ + ".pbct"


def test_version_texts(brisel):
    assert brisel.__version__ == "0.3.1.2975"
    assert brisel.get_zb_version() == "0.3.1.2975"
    # Built for the interpreter that runs the tests.
    assert brisel.get_python_version() == platform.python_version()
    pybind11 = pytest.importorskip("pybind11")
    assert brisel.get_pybind_version() == ".".join(str(part) for part in pybind11.version_info[:3])


def test_import_creates_no_file_and_no_thread(tmp_path):
    code = (
        "import os, threading\n"
        "before = len(os.listdir('/proc/self/task'))\n"
        "import velmar.brisel\n"
        "print(len(os.listdir('/proc/self/task')) - before)\n"
    )
    result = subprocess.run(
        [sys.executable, "-P", "-c", code], cwd=tmp_path, capture_output=True, text=True, timeout=60,
        env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)},
    )
    assert result.returncode == 0, result.stderr
    assert result.stdout.strip() == "0"
    assert os.listdir(tmp_path) == []


@pytest.mark.parametrize(("enum_name", "members"), ENUMS)
def test_enum_members_in_registration_order(brisel, enum_name, members):
    enum = getattr(brisel, enum_name)
    assert [(name, int(member)) for name, member in enum.__members__.items()] == members
    for name, value in members:
        member = getattr(enum, name)
        assert member.value == value
        assert enum(value) == member
        # Members live on the enum only, not in the module.
        assert name not in vars(brisel)


@pytest.mark.parametrize(
    ("alias", "first"),
    [pytest.param("feasible", "sat", id="feasible"), pytest.param("infeasible", "unsat", id="infeasible")],
)
def test_status_aliases_are_the_same_value_named_as_registered_first(brisel, alias, first):
    member = getattr(brisel.result_status, alias)
    assert member == getattr(brisel.result_status, first)
    assert member.name == first


def test_enum_members_are_strict(brisel):
    optimum = brisel.result_status.optimum
    assert int(optimum) == 30
    assert optimum != 30
    assert brisel.algorithm_type.kova != brisel.result_status.sat
    assert brisel.ineq_type.unknown != brisel.result_status.unknown
    with pytest.raises(TypeError):
        _ = optimum < brisel.result_status.error
    with pytest.raises(TypeError):
        _ = optimum + 1


def test_enum_values_without_a_member(brisel):
    plps = brisel.algorithm_type(5)
    assert int(plps) == 5
    assert plps.name == "???"
    assert brisel.log_level_type(11).name == "???"


def test_enum_members_hash_and_pickle(brisel):
    members = {brisel.result_status.sat, brisel.result_status.feasible, brisel.result_status.optimum}
    assert len(members) == 2
    for member in (brisel.result_status.unsat_core, brisel.algorithm_type.scip, brisel.var_type.semi_int):
        assert pickle.loads(pickle.dumps(member)) == member


def test_module_attributes(brisel):
    assert brisel.no_index == 18446744073709551615
    assert brisel.infin == float("inf")


@pytest.mark.parametrize(
    "call",
    [
        pytest.param(lambda b: b.log("no manager"), id="log"),
        pytest.param(lambda b: b.logl("no manager", b.log_level_type.error), id="logl"),
        pytest.param(lambda b: b.log_encoder("no manager", b.log_level_type.debug), id="log_encoder"),
    ],
)
def test_log_functions_work_without_a_manager_and_after_one_is_freed(brisel, workdir, call):
    call(brisel)
    created = brisel.manager()
    call(brisel)
    del created
    call(brisel)


def test_log_level_must_be_the_enum(brisel):
    with pytest.raises(TypeError):
        brisel.logl("text", 3)
    with pytest.raises(TypeError):
        brisel.log(42)

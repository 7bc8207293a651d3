"""One table of model file cases per format, held by every reader of the
format: the text of a file, and what each reader must make of it, either a
model (seen through its answer: the outcome, the objective, the values, the
warnings on standard error) or a refusal whose first error names the
file's line.

A format's readers are its roads (`READERS`): the command's options that
reach a reader, or a reader this process runs itself (the encoders' OPB
reader). A table is a list of `Case`s; `reader_params` spreads it over the
readers of its format, `read_case` runs one case through one reader into
an `Answer`, and `check_case` runs it and checks the answer. A case whose
readers must differ (a form one of them does not take) says so with
`differs`, per reader."""

from __future__ import annotations

import functools
import importlib.util
import itertools
import re
from dataclasses import dataclass, field
from pathlib import Path

import pytest
from cli_helpers import velmar
from mip_roads import road_arguments

ROOT = Path(__file__).resolve().parents[2]

LINH = road_arguments("default")
LINH_OWN = road_arguments("own reader")
KOVA = ["-kova.algorithm_enable=true"]
ZIRU = ["-ziru.algorithm_enable=true"]
# ZIRU's WBO search takes every kind of pseudo-Boolean row.
ZIRU_OPB = [*ZIRU, "-ziru.wbo_formula_type=1", "-ziru.ziru_algorithm_type=0"]
OWN_DIMACS = "univ_cnf_parser_use=false"


@dataclass(frozen=True)
class Read:
    """The file is read: the answer of its model, and the warnings (regular
    expressions, each matched by a line of standard error); with `quiet`
    standard error holds nothing else. `outcome` is the outcome line's
    words, or "sat" and "unsat" for a satisfiability answer (each road's
    words for them, see outcome_words); `values` the printed value of each
    column named (a column not printed is 0), `values_line` the values line
    of a model that has one answer, checked against the model too."""
    objective: float | None = None
    values: dict = field(default_factory=dict)
    outcome: str = "OPTIMUM (30)"
    warnings: tuple = ()
    quiet: bool = True
    # How close the values must be (a QP solver stops near the point).
    tolerance: float = 1e-6
    values_line: str | None = None


def satisfiable(values_line=None):
    """A formula that is read and satisfied (by the values line, if given)."""
    return Read(outcome="sat", values_line=values_line)


UNSATISFIABLE = Read(outcome="unsat")


@dataclass(frozen=True)
class Refused:
    """The file is refused (exit 1): the first error names `line` of the file
    (None: a refusal of the file as a whole) and matches `reason` (a regular
    expression, any case)."""
    line: int | None
    reason: str


@dataclass(frozen=True)
class Case:
    name: str
    format: str
    text: str
    expected: Read | Refused
    # Readers that must answer otherwise, with their answer (None: the road
    # does not take the case at all, it is left out).
    differs: dict = field(default_factory=dict)
    # A file name of its own (else model.<format>).
    file_name: str | None = None


@dataclass(frozen=True)
class Answer:
    """What a reader made of a file: the answer's lines (the command's
    standard output, or the lines it would print), the error messages in
    their order, the lines of standard error (None for a reader that logs
    its warnings instead), the exit code (None in this process) and what a
    failing check shows."""
    lines: list
    errors: list
    stderr: list | None
    returncode: int | None
    shown: str


def read_with_pbct(case, tmp_path):
    """The encoders' OPB reader on the case, in this process: the answer a
    brute force over the 0/1 points of the constraints it read gives, as the
    command would print it (an OPTIMUM with its objective, FEASIBLE without
    an objective, INFEASIBLE), or its refusal as an ERROR with the reader's
    message."""
    from velmar.brisel import pbct

    path = tmp_path / (case.file_name or "model.opb")
    path.write_bytes(case.text.encode())
    parser = pbct.PBParser()
    try:
        constraints = parser.parse_file(str(path))
    except ValueError as error:
        return Answer(["outcome: ERROR (101)"], [str(error)], None, None, str(error))
    variables = parser.get_max_var_id()
    objective = parser.get_obj_constraint().get_weighted_literals() if parser.has_objective_function() else None

    def value(point, lit):
        return point[abs(lit) - 1] if lit > 0 else 1 - point[abs(lit) - 1]

    best = None
    for point in itertools.product([0, 1], repeat=variables):
        holds = True
        for c in constraints:
            total = sum(w.weight * value(point, w.lit) for w in c.get_weighted_literals())
            comparator = str(c.get_comparator()).rsplit(".", 1)[-1]
            if comparator in ("LEQ", "BOTH") and total > c.get_leq():
                holds = False
            if comparator in ("GEQ", "BOTH") and total < c.get_geq():
                holds = False
        if holds:
            cost = sum(w.weight * value(point, w.lit) for w in objective) if objective is not None else 0
            best = cost if best is None else min(best, cost)
    if best is None:
        lines = ["outcome: INFEASIBLE (20)"]
    elif objective is None:
        lines = ["outcome: FEASIBLE (10)"]
    else:
        lines = ["outcome: OPTIMUM (30)", f"objective: {best}"]
    return Answer(lines, [], None, None, "\n".join(lines))


# Per format, every reader and its road: the command's options that reach
# it, or a function that reads the case in this process. The system's LP and
# MPS readers are reached by LINH, KOVA and the SCIP adapter (which reads
# through them by default), LINH's own by its own-reader road; the system's
# DIMACS reader through GLCS and through ZIRU (which turns what it reads into
# a MaxSAT formula), the solvers' own readers by their switches; ZIRU's OPB
# reader and the encoders' one; the system's Matrix Market reader through
# LINH and KOVA.
READERS = {
    "mps": {
        "system": LINH,
        "kova": KOVA,
        "scip": ["-scip.algorithm_enable=true"],
        "linh_free": LINH_OWN,
        "linh_fixed": [*LINH_OWN, "-linh.mps_parser_type_free=false"],
    },
    "lp": {
        "system": LINH,
        "kova": KOVA,
        "scip": ["-scip.algorithm_enable=true"],
        "linh_lp": LINH_OWN,
    },
    "cnf": {
        "system": ["-glcs.algorithm_enable=true"],
        "glcs": ["-glcs.algorithm_enable=true", f"-glcs.{OWN_DIMACS}"],
        "cdst": ["-cdst.algorithm_enable=true", f"-cdst.{OWN_DIMACS}"],
        "ksat": ["-ksat.algorithm_enable=true", f"-ksat.{OWN_DIMACS}"],
        "ziru_system": ZIRU,
        "ziru": [*ZIRU, "-ziru.univ_wcnf_parser_use=false"],
    },
    "wcnf": {
        "ziru_system": ZIRU,
        "ziru": [*ZIRU, "-ziru.univ_wcnf_parser_use=false"],
    },
    "opb": {
        "ziru": ZIRU_OPB,
        "pbct": read_with_pbct,
    },
    "mtx": {
        "linh": LINH,
        "kova": KOVA,
    },
}

# The command's option that names a model file of each format.
FILE_OPTIONS = {"mps": "-lp", "lp": "-lp", "mtx": "-lp", "cnf": "-cnf", "wcnf": "-cnf", "opb": "-cnf"}

# The readers (format, reader) that give a refusal's reason and its line in
# two messages: the line is the first one an error names. Every other
# reader names it in its first error.
LINE_IN_A_LATER_ERROR = {("cnf", "glcs"), ("opb", "ziru")}


def reader_params(cases, readers=None):
    """pytest parameters (case, reader, expected): every case on every reader
    of its format (`readers`, by default READERS)."""
    readers = READERS if readers is None else readers
    params = []
    for case in cases:
        for reader in readers[case.format]:
            expected = case.differs.get(reader, case.expected)
            if expected is None:
                continue
            params.append(pytest.param(case, reader, expected, id=f"{case.format}_{case.name}-{reader}"))
    return params


# The line a reader's error names: "Line number <N>", "line N", "Line: N",
# "in line = N".
ERROR_LINE = re.compile(r"[Ll]ine(?: number)?(?: =|:)? <?(\d+)")


def first_line_number(errors):
    """The line the errors name first: the first error, or for a reader that
    gives its reason and the line in two messages, the next one."""
    for error in errors:
        found = ERROR_LINE.search(error)
        if found:
            return int(found.group(1))
    return None


def values_of(lines):
    values = {}
    for line in lines:
        match = re.fullmatch(r"(\S+) = (\S+)", line)
        if match:
            values[match.group(1)] = float(match.group(2))
    return values


@functools.cache
def scip_library():
    """The SCIP library of the SCIP road ("" when none is installed)."""
    spec = importlib.util.spec_from_file_location("find_scip_lib", ROOT / "scripts" / "find_scip_lib.py")
    assert spec is not None and spec.loader is not None
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return str(module.find_scip_lib() or "")


def road(fmt, reader):
    """The command's options that read a file of `fmt` through `reader`; the
    SCIP road is skipped without a SCIP library."""
    args = READERS[fmt][reader]
    if reader == "scip":
        if not scip_library():
            pytest.skip("no SCIP 10 library: install pyscipopt==6.3.0 (scripts/setup)")
        args = [*args, f"-scip.lib_scip_path={scip_library()}"]
    return args


def run_reader(case, reader, tmp_path, extra=()):
    """The command's run of the case's file through `reader` (a road of the
    command)."""
    name = case.file_name or f"model.{case.format}"
    (tmp_path / name).write_bytes(case.text.encode())
    return velmar([f"{FILE_OPTIONS[case.format]}={name}", *road(case.format, reader), *extra, "-c=(no)"], tmp_path)


def read_case(case, reader, tmp_path, extra=()):
    """The answer of `reader` to the case's file."""
    reads = READERS[case.format][reader]
    if callable(reads):
        assert not extra, "a reader of this process takes no options"
        return reads(case, tmp_path)
    done = run_reader(case, reader, tmp_path, extra)
    stderr = done.stderr.splitlines()
    errors = [line.removeprefix("velmar: error: ") for line in stderr if line.startswith("velmar: error: ")]
    return Answer(done.stdout.splitlines(), errors, stderr, done.returncode, done.stdout + done.stderr)


def outcome_words(outcome, reader):
    """The outcome line's words of `reader` for an expected outcome: ZIRU
    answers a satisfiable CNF as the optimum of a MaxSAT formula, the SAT
    solvers as FEASIBLE."""
    if outcome == "sat":
        return "OPTIMUM (30)" if reader.startswith("ziru") else "FEASIBLE (10)"
    if outcome == "unsat":
        return "INFEASIBLE (20)"
    return outcome


def check_refused(answer, expected, line_in_a_later_error=False):
    """Asserts that a reader refused its file as `expected` says: the answer
    is ERROR (101) alone, exit 1, and its first error gives the reason and
    names the line (with `line_in_a_later_error`, for a reader that gives its
    reason and the line in two messages, the first error that names one)."""
    shown = answer.shown
    if answer.returncode is not None:
        assert answer.returncode == 1, shown
    assert answer.lines == ["outcome: ERROR (101)"], shown
    assert answer.errors, shown
    assert re.search(expected.reason, answer.errors[0], re.IGNORECASE), shown
    if expected.line is not None:
        assert first_line_number(answer.errors if line_in_a_later_error else answer.errors[:1]) == expected.line, shown


# The outcomes that are a definite answer (exit code 0; any other, 3).
DEFINITE = ("OPTIMUM", "FEASIBLE", "INFEASIBLE", "UNBOUNDED")


def check_answer(answer, expected, reader, fmt):
    """Asserts that a reader's answer to a file of `fmt` is `expected`."""
    if isinstance(expected, Refused):
        check_refused(answer, expected, (fmt, reader) in LINE_IN_A_LATER_ERROR)
        return
    shown = answer.shown
    lines = answer.lines
    outcome = outcome_words(expected.outcome, reader)
    assert lines and lines[0] == f"outcome: {outcome}", shown
    if answer.returncode is not None:
        assert answer.returncode == (0 if outcome.startswith(DEFINITE) else 3), shown
    if expected.objective is not None:
        objective = [line for line in lines[1:] if line.startswith("objective: ")]
        assert objective, shown
        assert float(objective[0].removeprefix("objective: ")) == pytest.approx(expected.objective, abs=1e-6), shown
    got = values_of(lines[1:])
    for column, value in expected.values.items():
        assert got.get(column, 0.0) == pytest.approx(value, abs=expected.tolerance), shown
    if expected.values_line is not None:
        assert f"values: {expected.values_line}" in lines, shown
        # Every answer is checked against the model as its solver read it.
        assert any(line.startswith("witness: verified against ") for line in lines), shown
    if answer.stderr is None:
        # The reader logs its warnings; it has no standard error of its own.
        return
    unmatched = list(answer.stderr)
    for warning in expected.warnings:
        found = [line for line in unmatched if re.search(warning, line)]
        assert found, f"no warning {warning!r}:\n{shown}"
        unmatched.remove(found[0])
    if expected.quiet:
        assert not unmatched, shown


def check_case(case, reader, expected, tmp_path, extra=()):
    """Runs the case through `reader` and asserts that it answers `expected`."""
    check_answer(read_case(case, reader, tmp_path, extra), expected, reader, case.format)

"""One table of model file cases, held by every reader of the format: the
text of a file, and what each reader must make of it, either a model (seen
through its answer: outcome, objective, values, the warnings on standard
error) or a refusal that names the file's line.

A format's readers are the command's roads to them (`READERS`); a table is
a list of `Case`s; `reader_params` spreads it over the readers of its
format, and `check_case` runs one case through one reader. A case whose
readers must differ (a form one of them does not take) says so with
`differs`, per reader."""

from __future__ import annotations

import functools
import importlib.util
import re
from dataclasses import dataclass, field

from pathlib import Path

import pytest
from cli_helpers import velmar

ROOT = Path(__file__).resolve().parents[2]

LINH = ["-linh.algorithm_enable=true"]
LINH_OWN = [*LINH, "-linh.use_zb_reader=false"]

# Per format, every reader and the options of the road that reaches it. The
# system's readers are reached by LINH, KOVA and the SCIP adapter (which
# reads through them by default); LINH's own readers by
# -linh.use_zb_reader=false.
READERS = {
    "mps": {
        "system": LINH,
        "kova": ["-kova.algorithm_enable=true"],
        "scip": ["-scip.algorithm_enable=true"],
        "linh_free": LINH_OWN,
        "linh_fixed": [*LINH_OWN, "-linh.mps_parser_type_free=false"],
    },
    "lp": {
        "system": LINH,
        "kova": ["-kova.algorithm_enable=true"],
        "scip": ["-scip.algorithm_enable=true"],
        "linh_lp": LINH_OWN,
    },
}


@dataclass(frozen=True)
class Read:
    """The file is read: the answer of its model, and the warnings (regular
    expressions, each matched by a line of standard error); with `quiet`
    standard error holds nothing else."""
    objective: float | None = None
    values: dict = field(default_factory=dict)
    outcome: str = "OPTIMUM (30)"
    warnings: tuple = ()
    quiet: bool = True
    # How close the values must be (a QP solver stops near the point).
    tolerance: float = 1e-6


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


def reader_params(cases, readers=None):
    """pytest parameters (case, reader, expected): every case on every reader
    of its format (`readers`, by default the LP and MPS readers)."""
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
    """The command's run of the case's file through `reader`."""
    name = case.file_name or f"model.{case.format}"
    (tmp_path / name).write_text(case.text)
    return velmar([f"-lp={name}", *road(case.format, reader), *extra, "-c=(no)"], tmp_path)


def check_refused(done, expected, line_in_a_later_error=False):
    """Asserts that a run refused its file as `expected` says: every road
    answers ERROR (101), exit 1, and its first error gives the reason and
    names the line (with `line_in_a_later_error`, for a reader that gives its
    reason and the line in two messages, the first error that names one)."""
    shown = done.stdout + done.stderr
    assert done.returncode == 1, shown
    assert done.stdout.splitlines() == ["outcome: ERROR (101)"], shown
    errors = [line.removeprefix("velmar: error: ") for line in done.stderr.splitlines()
              if line.startswith("velmar: error: ")]
    assert errors, shown
    assert re.search(expected.reason, errors[0], re.IGNORECASE), shown
    if expected.line is not None:
        assert first_line_number(errors if line_in_a_later_error else errors[:1]) == expected.line, shown


def check_answer(done, expected, reader=None):
    """Asserts that a run (through `reader`) gave `expected`."""
    shown = done.stdout + done.stderr
    lines = done.stdout.splitlines()
    stderr = done.stderr.splitlines()
    if isinstance(expected, Refused):
        check_refused(done, expected)
        return
    assert lines and lines[0] == f"outcome: {expected.outcome}", shown
    assert done.returncode == (0 if expected.outcome.startswith(("OPTIMUM", "INFEASIBLE", "UNBOUNDED")) else 3), shown
    if expected.objective is not None:
        assert float(lines[1].removeprefix("objective: ")) == pytest.approx(expected.objective, abs=1e-6), shown
    got = values_of(lines[2:])
    for column, value in expected.values.items():
        assert got.get(column, 0.0) == pytest.approx(value, abs=expected.tolerance), shown
    unmatched = list(stderr)
    for warning in expected.warnings:
        found = [line for line in unmatched if re.search(warning, line)]
        assert found, f"no warning {warning!r}:\n{shown}"
        unmatched.remove(found[0])
    if expected.quiet:
        assert not unmatched, shown


def check_case(case, reader, expected, tmp_path, extra=()):
    check_answer(run_reader(case, reader, tmp_path, extra), expected, reader)

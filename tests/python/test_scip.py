"""The scip component over a real SCIP 10 library: the command and the
manager solve an LP/MIP file with it, SCIP's own parameters pass as
"scip_" keys, and Ctrl-C stops a SCIP solve. The library is the one the
pyscipopt wheel carries; without it these tests are skipped."""

from __future__ import annotations

import gzip
import importlib.util
import math
import os
import pathlib
import random
import re
import signal
import subprocess
import sys
import textwrap
import time

import pytest
from case_files import case_file
from cli_helpers import command_env, command_line, interrupted_script, velmar
from corpus_helpers import corpus_file, qp_reference
from least_squares_model import least_squares_qps

ROOT = pathlib.Path(__file__).resolve().parents[2]
# A MIP of the benchmark corpus that keeps SCIP busy for seconds.
SLOW_MIP = "mip/miplib3_dcmulti.mps.gz"

SMALL_MIP = ("Maximize\n obj: 5 x + 4 y\nSubject To\n c1: 6 x + 4 y <= 24\n c2: x + 2 y <= 6\n"
             "Bounds\n 0 <= x <= 10\n 0 <= y <= 10\nGeneral\n x y\nEnd\n")


def _scip_library() -> str:
    spec = importlib.util.spec_from_file_location("find_scip_lib", ROOT / "scripts" / "find_scip_lib.py")
    assert spec is not None and spec.loader is not None
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return str(module.find_scip_lib())


@pytest.fixture(scope="module")
def scip_lib():
    path = _scip_library()
    if not path:
        pytest.skip("no SCIP 10 library: install pyscipopt==6.3.0 (scripts/setup)")
    return path


@pytest.mark.parametrize("own_reader", ["true", "false"], ids=["system_reader", "scip_reader"])
def test_the_command_solves_a_mip_file_with_scip(tmp_path, scip_lib, own_reader):
    (tmp_path / "small.lp").write_text(SMALL_MIP)
    result = velmar(["-lp=small.lp", "-scip.algorithm_enable=true", f"-scip.lib_scip_path={scip_lib}",
                     f"-scip.use_zb_reader={own_reader}", "-c=(no)"], tmp_path)
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == ["outcome: OPTIMUM (30)", "objective: 20", "x = 4",
                                          "(1 more values are 0; -all_values=true lists them)"]


def test_a_scip_time_limit_from_the_command_line_reaches_the_library(tmp_path, scip_lib):
    (tmp_path / "small.lp").write_text(SMALL_MIP)
    result = velmar(["-lp=small.lp", "-scip.algorithm_enable=true", f"-scip.lib_scip_path={scip_lib}",
                     "-scip_limits/time=0", "-c=(no)"], tmp_path)
    assert result.stdout.splitlines()[0] == "outcome: TIMEOUT (102)", result.stderr


AT_GAP = "velmar: the search stopped at the gap asked for: the objective is within that gap of the proven bound"


@pytest.mark.parametrize(("limit", "outcome", "last"), [
    # A stop at the gap asked is the optimum that gap allows, as on LINH.
    pytest.param("-scip_limits/gap=0.5", "outcome: OPTIMUM (30)", AT_GAP, id="gap"),
    pytest.param("-scip_limits/nodes=2", "outcome: TIMEOUT (102)",
                 "velmar: the node limit stopped the search: the values are the best found, not a proven optimum",
                 id="nodes"),
    pytest.param("-scip_limits/solutions=1", "outcome: TIMEOUT (102)",
                 "velmar: the solution limit stopped the search: the values are the best found, not a proven optimum",
                 id="solutions"),
])
def test_a_scip_limit_stop_answers_with_the_best_point(tmp_path, scip_lib, limit, outcome, last):
    result = velmar([f"-lp={_slow_mip(tmp_path)}", "-scip.algorithm_enable=true", f"-scip.lib_scip_path={scip_lib}",
                     limit, "-c=(no)"], tmp_path)
    lines = result.stdout.splitlines()
    assert lines[0] == outcome, result.stderr
    assert lines[1].startswith("objective: ")
    assert result.stderr.splitlines()[-1] == last


@pytest.mark.parametrize(
    ("key", "reason"),
    [
        pytest.param("-scip_limits/time=abc", "invalid value <abc> for parameter <scip_limits/time>: the SCIP library "
                     "takes a number within the parameter's bounds", id="word_for_a_number"),
        pytest.param("-scip_x/y=1", "unknown parameter <scip_x/y>: the SCIP library has no parameter <x/y>",
                     id="unknown_name"),
    ],
)
def test_the_command_refuses_library_keys_the_library_refuses(tmp_path, scip_lib, key, reason):
    (tmp_path / "small.lp").write_text(SMALL_MIP)
    result = velmar(["-lp=small.lp", "-scip.algorithm_enable=true", f"-scip.lib_scip_path={scip_lib}", key, "-c=(no)"],
                    tmp_path)
    assert result.returncode == 2
    assert result.stderr.splitlines()[-1] == f"velmar: {reason}"
    assert result.stdout == ""


def test_without_a_library_the_other_solvers_answer(tmp_path):
    # A MIP: LINH's answer is no LP answer a certificate settles, which would
    # end the run before SCIP.
    (tmp_path / "small.lp").write_text(SMALL_MIP)
    result = velmar(["-lp=small.lp", "-scip.algorithm_enable=true", "-linh.algorithm_enable=true", "-c=(no)",
                     "-log_file_folder=logs"], tmp_path)
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines()[0] == "outcome: OPTIMUM (30)"
    log = "".join(p.read_text() for p in (tmp_path / "logs").glob("*.log"))
    assert "Dynamic library <libscip.dll> loading error." in log
    assert "Failed to load SCIP library!" in log


@pytest.mark.parametrize(("name", "outcome", "objective"), [
    pytest.param("lp_reduced_cost_over_wide_range.lp", "OPTIMUM (30)", "10.5", id="wide_range"),
    pytest.param("kova_row_scaled_by_1e6.lp", "OPTIMUM (30)", "14", id="row_in_millions"),
    pytest.param("lp_tiny_entry_free_column.lp", "OPTIMUM (30)", "-100", id="tiny_entry_free_column"),
    pytest.param("lp_free_column_tiny_cost_unbounded.lp", "UNBOUNDED (22)", None, id="free_column_tiny_cost"),
    pytest.param("lp_unbounded_column_pair.lp", "UNBOUNDED (22)", None, id="column_pair"),
    pytest.param("lp_infeasible_tiny_costs.lp", "INFEASIBLE (20)", None, id="infeasible_tiny_costs"),
])
def test_a_scip_lp_answer_holds_by_its_certificate(tmp_path, scip_lib, name, outcome, objective):
    # The manager names an answer whose certificate holds.
    result = velmar([f"-lp={case_file(name)}", "-scip.algorithm_enable=true", f"-scip.lib_scip_path={scip_lib}",
                     "-linh.algorithm_enable=false", "-c=(no)", "-log_file_folder=logs"], tmp_path)
    lines = result.stdout.splitlines()
    assert lines[0] == f"outcome: {outcome}", result.stdout + result.stderr
    if objective is not None:
        assert lines[1] == f"objective: {objective}"
    log = "".join(p.read_text() for p in (tmp_path / "logs").glob("*.log"))
    assert f"<scip> answers {outcome.split()[0]} with its certificate." in log
    assert "fails its certificate too" not in log


QP_MODELS = [
    pytest.param(ROOT / "examples" / "portfolio.lp", 0.0104445018069,
                 {"stocks": 0.348476995839, "bonds": 0.371192489597, "gold": 0.280330514564}, id="portfolio"),
    pytest.param("Minimize\n obj: -2 x + [ 2 x ^ 2 ] / 2\nSubject To\n c: x <= 5\nBounds\n x <= 5\nEnd\n", -1.0,
                 {"x": 1.0}, id="bounded"),
    pytest.param("Minimize\n obj: -2 x - 4 y + [ 2 x ^ 2 + 2 y ^ 2 ] / 2\nSubject To\n c: x + y <= 10\n"
                 "Bounds\n x free\n y free\nEnd\n", -5.0, {"x": 1.0, "y": 2.0}, id="free-columns"),
    pytest.param("Minimize\n obj: -5.2 x + [ 2 x ^ 2 ] / 2\nSubject To\n c: x <= 10\nGeneral\n x\nEnd\n", -6.6,
                 {"x": 3.0}, id="integer"),
]


@pytest.mark.parametrize(("model", "objective", "values"), QP_MODELS)
def test_the_command_solves_a_quadratic_objective_with_scip(tmp_path, scip_lib, model, objective, values):
    text = model.read_text() if isinstance(model, pathlib.Path) else model
    (tmp_path / "qp.lp").write_text(text)
    result = velmar(["-lp=qp.lp", "-scip.algorithm_enable=true", f"-scip.lib_scip_path={scip_lib}", "-c=(no)",
                     "-all_values=true"], tmp_path)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[0] == "outcome: OPTIMUM (30)"
    assert float(lines[1].removeprefix("objective: ")) == pytest.approx(objective, rel=1e-6, abs=1e-6)
    # The model's columns and nothing else: the library's helper column for
    # the quadratic part is no column of the model.
    shown = dict(line.split(" = ") for line in lines[2:])
    assert shown.keys() == values.keys()
    assert {name: float(value) for name, value in shown.items()} == pytest.approx(values, abs=1e-3)


def test_an_options_file_left_by_a_run_that_no_longer_runs_is_removed(tmp_path, scip_lib, monkeypatch):
    # A run killed during its solve (or ended by a second Ctrl-C) leaves the
    # NLP solver's options file it wrote; the next run that writes one
    # removes it, and its own at its end. A file of a process that still
    # runs (this one) stays.
    folder = tmp_path / "tmp"
    folder.mkdir()
    ended = subprocess.Popen([sys.executable, "-c", "pass"])
    ended.wait()
    stale = folder / f"velmar_scip_nlp_{ended.pid}_a1b2c3.opt"
    stale.write_text("mumps_pivot_order 0\n")
    running = folder / f"velmar_scip_nlp_{os.getpid()}_a1b2c3.opt"
    running.write_text("mumps_pivot_order 0\n")
    monkeypatch.setenv("TMPDIR", str(folder))
    (tmp_path / "qp.lp").write_text("Minimize\n obj: -2 x + [ 2 x ^ 2 ] / 2\nSubject To\n c: x <= 5\nEnd\n")
    result = velmar(["-lp=qp.lp", "-scip.algorithm_enable=true", f"-scip.lib_scip_path={scip_lib}", "-c=(no)"],
                    tmp_path)
    assert result.stdout.splitlines()[0] == "outcome: OPTIMUM (30)", result.stderr
    assert sorted(folder.glob("velmar_scip_nlp_*")) == [running]


# The smallest convex QPs of the corpus on the SCIP road, each OPTIMUM at the
# manifest's reference (1e-6 relative) by the point's own objective. HS35
# ended 2.4e-6 above it while the library ranked its points by its epigraph
# columns, QAFIRO 2.9e-6 below it at a point of the NLP solver outside its
# bounds, and KSIP 3.7e-7 above.
# Each OPTIMUM is held to the QP's dual bound, by the library's multipliers
# or those fitted to the point, and only the verdict decides it. Where none
# proves the library's first point, the QP is solved once more without the
# library's presolve and propagation at tighter tolerances, and that answer
# is judged the same way: KSIP's first bound lies 1.5e-6 of the objective
# below it (beyond 1e-6), its second proves it. Only where that fails too is
# the answer UNKNOWN, never the library's claim alone: QBORE3D's multipliers
# leave a column at its bound with a reduced cost of the wrong sign in both
# solves (-0.16 with presolve, -1200 without), and none fitted to either
# point prove it.
@pytest.mark.parametrize(("name", "road"), [("HS21", "first"), ("HS35", "first"), ("QAFIRO", "first"),
                                            ("CVXQP1_S", "first"), ("PRIMALC8", "first"), ("KSIP", "again"),
                                            ("QBORE3D", "unknown")])
def test_small_corpus_qps_end_at_their_reference_with_scip(tmp_path, scip_lib, name, road):
    path = tmp_path / f"{name}.qps"
    path.write_bytes(gzip.decompress(corpus_file(f"qp/maros_{name}.qps.gz").read_bytes()))
    result = velmar([f"-lp={path}", "-v", "-scip.algorithm_enable=true", f"-scip.lib_scip_path={scip_lib}",
                     "-scip_limits/time=60", "-c=(no)"], tmp_path)
    solved_again = "the QP is solved again without the library's presolve, propagation" in result.stderr
    assert solved_again == (road != "first"), result.stderr
    if road == "unknown":
        assert result.stdout.splitlines()[0] == "outcome: UNKNOWN (0)", result.stderr
        assert "OPTIMUM claim of model" in result.stderr and "fails its certificate" in result.stderr
        assert "tighter tolerances proves no OPTIMUM either" in result.stderr
        assert "with its certificate" not in result.stderr
        return
    assert result.stdout.splitlines()[0] == "outcome: OPTIMUM (30)", result.stderr
    objective = float(re.search(r"^objective: (\S+)$", result.stdout, re.M).group(1))
    expected = qp_reference(name)
    assert abs(objective - expected) <= 1e-6 * abs(expected), (objective, expected)
    assert "<scip> answers OPTIMUM with its certificate" in result.stderr


def convex_fit_qps(n=20):
    """min sum c_j x_j + 0.00025 x_j^2 (j >= 2) over a convex sequence x_1..x_n
    of slopes within 0.012: rows -2000 x_i + 2000 x_(i+1) in [-24, 24] and
    -2000 x_(i-1) + 4000 x_i - 2000 x_(i+1) <= 0, c_j = 0.01 ((7 j) mod 5 - 2).
    The optimum: every slope from x_2 on at its limit, x_j = 0.012 (j - 11)
    for j >= 2 (the c_j sum to 0, so the line does not shift; x_1, outside
    the objective, anywhere in [-0.12, -0.096]), objective -0.00237948
    exactly (LINH's answer too)."""
    rows = [(f"s{i}", {i: -2000, i + 1: 2000}, 24, 48) for i in range(1, n)]
    rows += [(f"k{i}", {i - 1: -2000, i: 4000, i + 1: -2000}, 0, None) for i in range(2, n)]
    lines = ["NAME fit", "ROWS", " N obj"] + [f" L {name}" for name, *_ in rows] + ["COLUMNS"]
    for j in range(1, n + 1):
        if j >= 2:
            lines.append(f" x{j} obj {0.01 * ((7 * j) % 5 - 2):.2f}")
        lines += [f" x{j} {name} {cells[j]}" for name, cells, *_ in rows if j in cells]
    lines += ["RHS"] + [f" rhs {name} {side}" for name, _, side, _ in rows if side]
    lines += ["RANGES"] + [f" rng {name} {width}" for name, _, _, width in rows if width]
    lines += ["BOUNDS"] + [f" FR bnd x{j}" for j in range(1, n + 1)]
    lines += ["QUADOBJ"] + [f" x{j} x{j} 0.0005" for j in range(2, n + 1)] + ["ENDATA"]
    return "\n".join(lines) + "\n", rows


# The library's NLP solver widens the sides of the rows it is given by 1e-9;
# given the rows as the library's presolve scales them (by 1/2000 here), its
# point lay 1.8e-6 outside the model's rows of coefficients 4000, the library
# took it as its optimum, and the answer went out 3.2e-8 relative below the
# optimum (on a corpus QP of 4000 such rows, 1.9e-6). The point meets every
# row to the library's tolerance (1e-6) and its objective is the optimum; the
# multipliers the library leaves bound it only to 2e-5, and none fitted to
# the point do better. Solved again without the library's presolve and
# propagation at tighter tolerances, the library's multipliers prove its
# point within the verdict's 1e-6, and that OPTIMUM stands (LINH's road
# proves its own, with its own multipliers).
def test_a_scip_optimum_of_a_qp_meets_the_models_rows_and_is_not_below_the_optimum(tmp_path, scip_lib):
    text, _ = convex_fit_qps()
    (tmp_path / "fit.qps").write_text(text)
    optimum = -0.00237948
    for road in ["scip", "linh"]:
        keys = [f"-scip.lib_scip_path={scip_lib}"] if road == "scip" else []
        result = velmar(["-lp=fit.qps", "-v", f"-{road}.algorithm_enable=true", *keys, "-c=(no)"], tmp_path)
        assert result.stdout.splitlines()[0] == "outcome: OPTIMUM (30)", result.stderr
        assert "fails the point check" not in result.stderr
        assert f"<{road}> answers OPTIMUM with its certificate" in result.stderr
        objective = float(result.stdout.splitlines()[1].removeprefix("objective: "))
        if road == "scip":
            claimed = re.search(r"OPTIMUM claim of model <fit> fails its certificate: the objective (\S+) lies",
                                result.stderr)
            assert claimed and abs(float(claimed.group(1)) - optimum) <= 1e-9 * abs(optimum), result.stderr
            assert "The QP's solve at the tighter tolerances proves its OPTIMUM." in result.stderr
            # The second point: never below the optimum, above it by no
            # more than the verdict allows.
            assert -1e-12 <= objective - optimum <= 1e-6 * abs(optimum), objective
        else:
            assert abs(objective - optimum) <= 1e-9 * abs(optimum), objective


def semi_mps(y_up, kind="SC", z_up="5"):
    """min x + 2 y + 5 z with x + y + z >= 1.2, x <= 0, y <= y_up and z 0 or
    in [2, z_up]."""
    return ("NAME sc\nROWS\n N obj\n G c\nCOLUMNS\n x obj 1 c 1\n y obj 2 c 1\n z obj 5 c 1\nRHS\n rhs c 1.2\n"
            f"BOUNDS\n UP bnd x 0\n UP bnd y {y_up}\n LO bnd z 2\n {kind} bnd z {z_up}\nENDATA\n")


# z stays 0 where y can carry the row (2.4); with y <= 1 z must be on, at
# its lower limit 2 (10), not at the relaxation's 0.2.
@pytest.mark.parametrize(("text", "lines"), [
    pytest.param(semi_mps(10), ["outcome: OPTIMUM (30)", "objective: 2.4", "y = 1.2"], id="off"),
    pytest.param(semi_mps(1), ["outcome: OPTIMUM (30)", "objective: 10", "z = 2"], id="on"),
    pytest.param(semi_mps(1, "SI"), ["outcome: OPTIMUM (30)", "objective: 10", "z = 2"], id="semi_integer_on"),
])
def test_scip_gives_semi_continuous_columns_their_meaning(tmp_path, scip_lib, text, lines):
    assert _scip_answer(tmp_path, scip_lib, "model.mps", text)[:3] == lines


def _scip_answer(tmp_path, scip_lib, name, text):
    """The SCIP road's lines on standard output for the file `name` of `text`
    (the run must succeed); its standard error is checked by the callers."""
    (tmp_path / name).write_text(text)
    result = velmar([f"-lp={name}", "-scip.algorithm_enable=true", f"-scip.lib_scip_path={scip_lib}", "-c=(no)"],
                    tmp_path)
    assert result.returncode == 0, result.stderr
    assert "fails the point check" not in result.stderr
    return result.stdout.splitlines()


# SCIP's answers pass the MIP point check (bounds, rows, integrality,
# semi-continuity at its "numerics/feastol"): an integer column with a
# fractional lower bound, a semi-continuous one far above 100000.
@pytest.mark.parametrize(("text", "lines"), [
    pytest.param("Minimize\n obj: x\nSubject To\n c1: x + y >= 0\n c2: x <= 20\nBounds\n x >= 0.3\n"
                 "General\n x\nEnd\n", ["outcome: OPTIMUM (30)", "objective: 1", "x = 1"], id="fractional_lower"),
    pytest.param("Minimize\n obj: x + 2 y\nSubject To\n d: x + y >= 200000\nBounds\n 2 <= x <= 1000000\n"
                 " 0 <= y <= 10\nsemi-continuous\n x\nEnd\n", ["outcome: OPTIMUM (30)", "objective: 200000",
                                                                "x = 200000"], id="large_semi_limit"),
])
def test_scip_mip_answers_pass_the_point_check(tmp_path, scip_lib, text, lines):
    assert _scip_answer(tmp_path, scip_lib, "model.lp", text)[:3] == lines


def test_scip_refuses_a_semi_continuous_column_without_a_finite_limit(tmp_path, scip_lib):
    (tmp_path / "model.mps").write_text(semi_mps(1, z_up="1e30"))
    result = velmar(["-lp=model.mps", "-scip.algorithm_enable=true", f"-scip.lib_scip_path={scip_lib}", "-c=(no)"],
                    tmp_path)
    assert result.returncode == 1
    assert result.stdout.splitlines() == ["outcome: ERROR (101)"]
    assert ("velmar: error: Column <z> is semi-continuous with the limits [2, inf]: SCIP is given such a column only "
            "with finite limits.") in result.stderr.splitlines()


@pytest.mark.parametrize("file_name", ["model.qps", "model.xyz"])
def test_a_file_the_library_cannot_read_ends_with_its_reason(tmp_path, scip_lib, file_name):
    (tmp_path / file_name).write_text(SMALL_MIP if file_name.endswith(".xyz") else
                                      "NAME q\nROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 1\nRHS\n r c 4\nENDATA\n")
    result = velmar([f"-lp={file_name}", "-scip.algorithm_enable=true", f"-scip.lib_scip_path={scip_lib}",
                     "-scip.use_zb_reader=false", "-c=(no)"], tmp_path)
    assert result.returncode == 1, result.stderr
    assert result.stdout.splitlines() == ["outcome: ERROR (101)"]
    assert f"velmar: error: Unable to load model from file <{file_name}>! (error code = -11)" in result.stderr
    assert f"SCIP has no reader for the file name extension of <{file_name}>" in result.stderr


# Files the system's readers refuse, each with its reason: the SCIP road,
# which reads them with the same readers, answers as LINH and KOVA do.
REFUSED_SOS = ("NAME s\nROWS\n N obj\n L c\nCOLUMNS\n x obj -1 c 1\n y obj -1 c 1\nRHS\n rhs c 10\n"
               "SOS\n S1 SOS s1 1\n s1 x 1\n s1 y 2\nENDATA\n")
REFUSED_ROW_QSECTION = ("NAME q\nROWS\n N obj\n L c\nCOLUMNS\n x obj -1 c 1\nRHS\n rhs c 4\n"
                        "QSECTION c\n x x 2\nENDATA\n")


@pytest.mark.parametrize(
    ("text", "error"),
    [
        pytest.param(REFUSED_SOS, "velmar: error: MPS section <SOS> is not supported", id="sos_section"),
        pytest.param(REFUSED_ROW_QSECTION, "velmar: error: Section <QSECTION> of MPS file gives row <c> a quadratic "
                                           "part: quadratic constraint rows are not supported", id="qsection_of_a_row"),
    ],
)
def test_a_file_the_readers_refuse_is_an_error_with_its_reason_on_the_scip_road(tmp_path, scip_lib, text, error):
    (tmp_path / "model.mps").write_text(text)
    answers = {}
    for solver in ("scip", "linh", "kova"):
        result = velmar(["-lp=model.mps", f"-{solver}.algorithm_enable=true", f"-scip.lib_scip_path={scip_lib}",
                         "-c=(no)"], tmp_path)
        errors = [line for line in result.stderr.splitlines() if line.startswith("velmar: error: ")]
        answers[solver] = (result.returncode, result.stdout.splitlines(), errors[:1])
    assert answers["scip"][:2] == (1, ["outcome: ERROR (101)"]), answers
    assert answers["scip"][2][0].startswith(error), answers
    assert answers["scip"] == answers["linh"], "the reason is the readers' own, whichever solver reads the file"


# Rows without a single matrix entry are rows with their sides.
@pytest.mark.parametrize(
    ("text", "lines"),
    [
        pytest.param("NAME e\nROWS\n N obj\n L c\nCOLUMNS\n x obj -1\nBOUNDS\n UP BND x 100\nENDATA\n",
                     ["outcome: OPTIMUM (30)", "objective: -100", "x = 100"], id="mps_row_without_entries"),
        pytest.param("\\ e\nMaximize\n obj: x\nSubject To\n c1: x - x >= 1\nBounds\n x <= 100\nGeneral\n x\nEnd\n",
                     ["outcome: INFEASIBLE (20)"], id="lp_terms_that_cancel_integer"),
    ],
)
def test_a_model_of_rows_without_entries_is_answered_by_scip(tmp_path, scip_lib, text, lines):
    name = "model.lp" if text.startswith("\\") else "model.mps"
    (tmp_path / name).write_text(text)
    result = velmar([f"-lp={name}", "-scip.algorithm_enable=true", f"-scip.lib_scip_path={scip_lib}", "-c=(no)"],
                    tmp_path)
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == lines, result.stderr


# Row entries at or below the library's zero threshold (1e-9) whose terms
# reach far beyond its tolerance within their columns' bounds: the library is
# given a lower threshold and answers the model as written. A threshold the
# user sets stays, and then the point that ignores the entry fails the check.
TIE = "tie: {entry} u + x <= {side}\nBounds\n 0 <= x <= 100\n 1000000000000 <= u <= 2000000000000\n"


@pytest.mark.parametrize(
    ("text", "keys", "lines", "error"),
    [
        pytest.param(case_file("lp_tiny_coefficient_huge_bound_infeasible.lp").read_text(), [],
                     ["outcome: INFEASIBLE (20)"], None, id="infeasible_by_the_entry"),
        # 1e-10 u adds 100 to 200: x reaches 73.59, not its bound of 100.
        pytest.param("Maximize\n obj: x\nSubject To\n " + TIE.format(entry="1e-10", side=173.59) + "End\n", [],
                     ["outcome: OPTIMUM (30)", "objective: 73.59", "x = 73.59", "u = 1e+12"], None,
                     id="the_entry_bounds_the_optimum"),
        pytest.param("Maximize\n obj: x\nSubject To\n " + TIE.format(entry="1e-10", side=173.59) +
                     "General\n x\nEnd\n", [], ["outcome: OPTIMUM (30)", "objective: 73", "x = 73",
                                                  "u = 1e+12"], None, id="an_integer_row"),
        # The library's reader takes such an entry for zero as it reads.
        pytest.param(case_file("lp_tiny_coefficient_huge_bound_infeasible.lp").read_text(),
                     ["-scip.use_zb_reader=false"], ["outcome: INFEASIBLE (20)"], None,
                     id="infeasible_by_the_entry_with_the_librarys_reader"),
        pytest.param("Maximize\n obj: x\nSubject To\n " + TIE.format(entry="1e-10", side=173.59) + "End\n",
                     ["-scip.use_zb_reader=false"],
                     ["outcome: OPTIMUM (30)", "objective: 73.59", "x = 73.59", "u = 1e+12"], None,
                     id="the_entry_bounds_the_optimum_with_the_librarys_reader"),
        pytest.param(case_file("lp_tiny_coefficient_huge_bound_infeasible.lp").read_text(),
                     ["-scip_numerics/epsilon=1e-9"], ["outcome: ERROR (101)"],
                     "row <tie> (0) has the activity 1500, above its right side 73.59", id="the_users_threshold"),
    ],
)
def test_an_entry_the_library_takes_for_zero_is_kept_where_its_term_counts(tmp_path, scip_lib, text, keys, lines,
                                                                           error):
    (tmp_path / "model.lp").write_text(text)
    result = velmar(["-lp=model.lp", "-scip.algorithm_enable=true", f"-scip.lib_scip_path={scip_lib}", "-c=(no)",
                     "-all_values=true", *keys], tmp_path)
    assert result.stdout.splitlines() == lines, result.stderr
    if error is not None:
        assert error in result.stderr


HINT = ('Point "scip.lib_scip_path" at a SCIP 10 shared library: python3 scripts/find_scip_lib.py prints the path of '
        'the one the pyscipopt package installs')


@pytest.mark.parametrize(("path", "reason"), [
    pytest.param(None, "libscip.dll: cannot open shared object file: No such file or directory", id="default"),
    pytest.param("missing.so", "missing.so: cannot open shared object file: No such file or directory", id="missing"),
    pytest.param("folder", "folder: cannot read file data: Is a directory", id="folder"),
    pytest.param("text.so", "text.so: invalid ELF header", id="text-file"),
])
def test_a_library_that_cannot_be_loaded_says_why_and_where_to_point(tmp_path, path, reason):
    (tmp_path / "small.lp").write_text(SMALL_MIP)
    (tmp_path / "folder").mkdir()
    (tmp_path / "text.so").write_text("x" * 300 + "\n")
    keys = [] if path is None else [f"-scip.lib_scip_path={tmp_path / path}"]
    result = velmar(["-lp=small.lp", "-scip.algorithm_enable=true", "-c=(no)", *keys], tmp_path)
    assert result.returncode == 3, result.stderr
    shown = reason if path is None else f"{tmp_path}/{reason}"
    assert f"velmar: error: {shown}. {HINT}" in result.stderr.splitlines()


def test_a_linear_model_is_not_handed_to_scip(brisel, manager, quiet_keys):
    from fennox import LinearModel
    from fennox._exceptions import SolverError

    assert manager.init({**quiet_keys, "scip.algorithm_enable": "true"})
    model = LinearModel(manager, "small", brisel.algorithm_type.scip)
    x = model.add_var("x", upper_bound=4.0)
    model.add_constraint(x <= 3)
    model.maximize(x)
    with pytest.raises(SolverError, match="^The scip component reads model files only: "):
        model.solve()
    assert model.get_result_code() is None


def test_the_manager_solves_the_file_it_is_given(brisel, manager, quiet_keys, workdir, scip_lib):
    (workdir / "small.lp").write_text(SMALL_MIP)
    assert manager.init({**quiet_keys, "scip.algorithm_enable": "true", "scip.lib_scip_path": scip_lib})
    manager.set_lp_file("small.lp")
    assert manager.run() == 30


CTRL_C_SCRIPT = textwrap.dedent("""\
    import sys
    from cli_helpers import run_until_interrupted
    from velmar import brisel
    keys = {"c": "(no)", "log_console_enable": "false", "log_file_folder": "logs",
            "scip.algorithm_enable": "true", "scip.lib_scip_path": sys.argv[1], "scip.use_zb_reader": "false"}
    m = brisel.manager()
    m.init(keys)
    m.set_lp_file(sys.argv[2])
    run_until_interrupted(m)
""")


def _slow_mip(folder):
    """The slow MIP, decompressed into `folder` (the command refuses gzip)."""
    path = folder / "slow.mps"
    path.write_bytes(gzip.decompress(corpus_file(SLOW_MIP).read_bytes()))
    return path


def _wait_for_library(process, name, timeout=60.0):
    """Waits until `process` has mapped a library whose file name holds
    `name`, so that a signal sent next finds the command's solve under way
    however long a loaded machine takes to start the interpreter."""
    deadline = time.monotonic() + timeout
    maps = pathlib.Path(f"/proc/{process.pid}/maps")
    while time.monotonic() < deadline and process.poll() is None:
        try:
            if name in maps.read_text():
                return
        except OSError:
            pass
        time.sleep(0.05)
    raise AssertionError(f"the command never loaded {name}")


def _interrupt(process, wait, library=None):
    try:
        if library is not None:
            _wait_for_library(process, library)
        time.sleep(wait)
        assert process.poll() is None, "the solve should still be running"
        process.send_signal(signal.SIGINT)
        return process.communicate(timeout=30)
    finally:
        if process.poll() is None:
            process.kill()
            process.communicate()


def test_ctrl_c_stops_a_scip_solve_of_the_command(tmp_path, scip_lib):
    process = subprocess.Popen(command_line([f"-lp={_slow_mip(tmp_path)}", "-scip.algorithm_enable=true",
                                             f"-scip.lib_scip_path={scip_lib}", "-scip.use_zb_reader=false",
                                             "-c=(no)"]),
                               cwd=tmp_path, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                               env=command_env(tmp_path / ".cache"))
    stdout, stderr = _interrupt(process, 0.5, library="libscip")
    assert process.returncode == 130, stderr
    assert stderr.splitlines()[-1] == "velmar: interrupted: the solvers stopped"


def test_ctrl_c_in_python_raises_keyboard_interrupt_during_a_scip_solve(tmp_path, scip_lib):
    done, _ = interrupted_script(CTRL_C_SCRIPT, [scip_lib, _slow_mip(tmp_path)], tmp_path, after=0.5)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == ["KeyboardInterrupt"]


def _wait_for_log(folder, text, process, timeout=60.0):
    """Waits until a log file in `folder` holds `text`."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline and process.poll() is None:
        if any(text in path.read_text(errors="replace") for path in folder.glob("*.log")):
            return
        time.sleep(0.05)
    raise AssertionError(f"the log never said {text!r}")


# The dense least-squares model of more columns than four parts of the
# objective take. Its matrix, of rank 2, goes to the library as two squares
# of dense linear forms found by diagonal pivoting (in the block's order the
# factor's second pivot is rounding to it, 5e-12 of the first at 600
# columns, and the block was refused), so the library never presolves the
# one dense quadratic row, a step that takes no interrupt: at 1000 columns it
# held a limit of 20 s to 26 s, and a Ctrl-C for minutes. A time limit or a
# first Ctrl-C ends the run with its best point, which is never below the
# optimum, or the run ends at the optimum.
@pytest.mark.parametrize("stop", ["time_limit", "ctrl_c"])
def test_a_dense_least_squares_qp_goes_as_two_squares_and_heeds_its_stop(tmp_path, scip_lib, stop):
    n = 600
    (tmp_path / "lsq.qps").write_text(least_squares_qps(n))
    args = ["-lp=lsq.qps", "-scip.algorithm_enable=true", f"-scip.lib_scip_path={scip_lib}", "-c=(no)",
            "-log_file_folder=logs"]
    squares = "goes to SCIP as a sum of squares of 2 dense linear forms"
    if stop == "time_limit":
        result = velmar(args + ["-scip_limits/time=3"], tmp_path)
        stdout, stderr = result.stdout, result.stderr
    else:
        process = subprocess.Popen(command_line(args + ["-scip_limits/time=300"]), cwd=tmp_path,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                   env=command_env(tmp_path / ".cache"))
        try:
            _wait_for_log(tmp_path / "logs", squares, process)
        except AssertionError:
            process.kill()
            process.communicate()
            raise
        stdout, stderr = _interrupt(process, 0.5)
        assert process.returncode == 130, stderr
        assert stderr.splitlines()[-1] == "velmar: interrupted: the solvers stopped"
    lines = stdout.splitlines()
    assert lines[0] in ("outcome: TIMEOUT (102)", "outcome: OPTIMUM (30)"), stderr
    objective = float(lines[1].removeprefix("objective: "))
    assert objective >= -n / 2 * (1 + 1e-6), "not below the optimum"
    if lines[0] == "outcome: OPTIMUM (30)":
        assert objective == pytest.approx(-n / 2, rel=1e-6)
    assert squares in "".join(path.read_text() for path in (tmp_path / "logs").glob("*.log"))


# The library answers the dense least-squares QP of 10 columns UNBOUNDED,
# though its objective 1/2 |Mx + 1|^2 - 5 is bounded below: no direction of
# recession keeps its quadratic part constant while the linear part falls,
# so the run solves it again and ends at -5 (at its node limit, which ends
# the second solve whatever the machine's speed, or proven).
# A model unbounded along such a direction stays UNBOUNDED.
@pytest.mark.parametrize(("name", "text", "outcomes", "logged"), [
    pytest.param("lsq.qps", None, ("outcome: TIMEOUT (102)", "outcome: OPTIMUM (30)"),
                 "but the quadratic objective has no direction of recession", id="least-squares"),
    pytest.param("model.lp", "Minimize\n obj: -x + [ 2 y ^ 2 - 4 y * z + 2 z ^ 2 ] / 2\n"
                 "Bounds\n x free\n y free\n z free\nEnd\n", ("outcome: UNBOUNDED (22)",),
                 "result status UNBOUNDED stands", id="unbounded"),
])
def test_an_unbounded_answer_for_a_quadratic_objective_holds_on_the_model(tmp_path, scip_lib, name, text, outcomes,
                                                                           logged):
    (tmp_path / name).write_text(text if text is not None else least_squares_qps(10))
    result = velmar([f"-lp={name}", "-scip.algorithm_enable=true", f"-scip.lib_scip_path={scip_lib}", "-c=(no)",
                     "-scip_limits/nodes=30000", "-log_file_folder=logs"], tmp_path)
    lines = result.stdout.splitlines()
    assert lines[0] in outcomes, result.stderr
    if text is None:
        assert float(lines[1].removeprefix("objective: ")) == pytest.approx(-5.0, rel=1e-6)
    assert logged in "".join(path.read_text() for path in (tmp_path / "logs").glob("*.log"))


def sparse_squares_qps(n: int, seed: int = 1) -> str:
    """min sum_r (b_r'x)^2 over 0 <= x <= 1, sum x = 1, each b_r with entries
    at column r and two random columns: one connected block of n columns
    whose factor in the columns' order fills in far beyond its matrix, so
    it goes to the library as one quadratic row of n columns."""
    rng = random.Random(seed)
    cells: dict[tuple[int, int], int] = {}
    for r in range(n):
        picks = sorted({r, rng.randrange(n), rng.randrange(n)})
        values = [rng.choice((1, 2, 3)) for _ in picks]
        for a, va in zip(picks, values):
            for b, vb in zip(picks, values):
                if a >= b:
                    cells[(a, b)] = cells.get((a, b), 0) + 2 * va * vb
    lines = ["NAME SQUARES", "ROWS", " N obj", " E budget", "COLUMNS"]
    lines += [f" x{j} budget 1" for j in range(n)]
    lines += ["RHS", " rhs budget 1", "BOUNDS"] + [f" UP bnd x{j} 1" for j in range(n)] + ["QUADOBJ"]
    lines += [f" x{a} x{b} {v}" for (a, b), v in sorted(cells.items())]
    return "\n".join(lines + ["ENDATA"]) + "\n"


# The library's init-solve stage takes no interrupt, and checks there the
# curvature of each quadratic row at a cost of about the cube of its
# columns: a row of 6000 columns held it over a minute, past a limit of 3 s.
# The presolve runs alone first, and the stage starts only where the time
# left pays for it: here the run ends at its limit (TIMEOUT, with the
# reason in the log), not a minute past it.
def test_a_time_limit_holds_where_the_library_would_start_a_stage_that_takes_no_interrupt(tmp_path, scip_lib):
    (tmp_path / "squares.qps").write_text(sparse_squares_qps(6000))
    start = time.monotonic()
    result = velmar(["-lp=squares.qps", "-scip.algorithm_enable=true", f"-scip.lib_scip_path={scip_lib}", "-c=(no)",
                     "-scip_limits/time=3", "-log_file_folder=logs"], tmp_path)
    elapsed = time.monotonic() - start
    assert result.stdout.splitlines()[0] == "outcome: TIMEOUT (102)", result.stderr
    log = "".join(path.read_text() for path in (tmp_path / "logs").glob("*.log"))
    assert "the largest of 6000 columns" in log and "the solve stops before that stage" in log
    # Generous slack: the run without the check took over 60 s.
    assert elapsed < 30.0


# A covariance of two factors and a variance of some assets' own, written
# with 9 decimals, is semidefinite only to that rounding: as one row the
# library took it for nonconvex, a column and rows per product (12 GB, no
# point at 58 s). It goes as its split instead: two squares of dense linear
# forms and one square per asset with a variance, a model of the size of its
# data, and the answer is the optimum (about 7e-11). What the split leaves
# out may move the objective by more than the optimality tolerance within
# the columns' bounds, so the library's optimum is the model's point, not a
# proven OPTIMUM.
def test_a_factor_covariance_written_with_few_decimals_goes_to_scip_as_its_factors(tmp_path, scip_lib):
    result = velmar([f"-lp={case_file('qp_factor_portfolio_300_assets.lp')}", "-scip.algorithm_enable=true",
                     f"-scip.lib_scip_path={scip_lib}", "-c=(no)", "-scip_limits/time=60", "-log_file_folder=logs"],
                    tmp_path)
    lines = result.stdout.splitlines()
    assert lines[0] == "outcome: FEASIBLE (10)", result.stderr
    assert -1e-8 <= float(lines[1].removeprefix("objective: ")) <= 1e-7
    log = "".join(path.read_text() for path in (tmp_path / "logs").glob("*.log"))
    assert re.search(r"A block of 300 columns of the quadratic objective goes to SCIP as a sum of squares of 2 dense "
                     r"linear forms and \d+ single columns \(a diagonal plus a matrix of rank 2", log), log
    assert "result status OPTIMUM becomes FEASIBLE" in log


def dense_qps(n: int) -> str:
    """min x'Sx, S_ij = exp(-|i - j| / 50) written with 6 decimals (of full
    rank, so it goes to the library whole), over 0 <= x <= 1, sum x = 1."""
    lines = ["NAME DENSE", "ROWS", " N obj", " E budget", "COLUMNS"] + [f" x{j} budget 1" for j in range(n)]
    lines += ["RHS", " rhs budget 1", "BOUNDS"] + [f" UP bnd x{j} 1" for j in range(n)] + ["QUADOBJ"]
    lines += [f" x{i} x{j} {math.exp(-abs(i - j) / 50):.6f}" for j in range(n) for i in range(j, n)]
    return "\n".join(lines + ["ENDATA"]) + "\n"


# The library checks a quadratic row's curvature on dense copies of its
# matrix, which no limit of its own stops: a row the memory limit cannot hold
# is refused before the solve, with the reason.
def test_a_quadratic_row_beyond_the_memory_limit_is_refused_with_its_reason(tmp_path, scip_lib):
    (tmp_path / "dense.qps").write_text(dense_qps(300))
    result = velmar(["-lp=dense.qps", "-scip.algorithm_enable=true", f"-scip.lib_scip_path={scip_lib}", "-c=(no)",
                     "-scip_limits/memory=1", "-scip_limits/time=20"], tmp_path)
    assert result.stdout.splitlines()[0] == "outcome: ERROR (101)", result.stderr
    assert ("(the largest of 300 columns): about 2 MB, more than the 1 MB SCIP may take (\"scip_limits/memory\" and "
            "the machine's memory): the model is refused.") in result.stderr

"""What a MIP answer claims holds for the point it prints: the objective
and the gap are those of the printed point, against a bound on the model
as read, also behind PLPS and LINH's own scaling of huge costs; an
objective bound that cuts off every point is said to do so, never called
infeasibility; and the SCIP road settles a library point a hair off a
bound by a tighter solve, within the run's time limit."""

from __future__ import annotations

import time

import pytest

from case_files import case_file
from cli_helpers import velmar
from least_squares_model import least_squares_qps
from reader_table import scip_library

OPTIMUM = "outcome: OPTIMUM (30)"
UNKNOWN = "outcome: UNKNOWN (0)"


def answer(tmp_path, model, *args):
    """The printed lines of a run (outcome first) as a dict of `name: value`
    lines beside the outcome, and the finished process."""
    done = velmar([f"-lp={model}", "-c=(no)", *args], tmp_path)
    lines = done.stdout.splitlines()
    assert lines and lines[0].startswith("outcome: "), done.stdout + done.stderr
    values = dict(line.split(": ", 1) for line in lines[1:] if ": " in line)
    values.update(line.split(" = ", 1) for line in lines[1:] if " = " in line)
    return lines[0], values, done


def written(tmp_path, name, text):
    path = tmp_path / name
    path.write_text(text)
    return path


# Huge costs beside an objective offset (as PLPS's reduced models carry
# one): LINH brings costs above 1e6 down by a power of two, and the offset
# must come down with them, or the MIP reads a gap of 0.4 % as 6e-8 and stops
# at x2 = 239.
REDUCED_LOT_SIZING = ("Maximize\n obj: 9246000000 x2 - 20605000000 s4 - 4131815230000\nSubject To\n"
                      " c: x2 - s4 <= 239.855\nBounds\n x2 >= 216\nGeneral\n x2\nEnd\n")
REDUCED_LOT_SIZING_MIN = ("Minimize\n obj: - 9246000000 x2 + 20605000000 s4 + 4131815230000\nSubject To\n"
                          " c: x2 - s4 <= 239.855\nBounds\n x2 >= 216\nGeneral\n x2\nEnd\n")
# A small offset beside costs of 1e9: scaled or not, the gap is that of the point.
HUGE_COSTS_SMALL_OFFSET = ("Minimize\n obj: 3000000000 x + 2000000000 y + 7\nSubject To\n c: 3 x + 2 y >= 10.5\n"
                           "General\n x\nEnd\n")


@pytest.mark.parametrize(("name", "text", "args", "objective", "values"), [
    pytest.param("mip_plps_postsolve_worse_point.lp", None, ["-linh.plps_use=true"], -1.915762955e12,
                 {"x2": 240.0}, id="case-plps"),
    pytest.param("mip_plps_postsolve_worse_point.lp", None, [], -1.915762955e12, {"x2": 240.0}, id="case-default"),
    pytest.param("mip_plps_postsolve_worse_point.lp", None, ["-linh.presolve=false"], -1.915762955e12,
                 {"x2": 240.0}, id="case-presolve-off"),
    pytest.param("reduced.lp", REDUCED_LOT_SIZING, [], -1.915762955e12, {"x2": 240.0}, id="offset-max"),
    pytest.param("reduced.lp", REDUCED_LOT_SIZING_MIN, [], 1.915762955e12, {"x2": 240.0}, id="offset-min"),
    pytest.param("reduced.lp", REDUCED_LOT_SIZING, ["-linh.plps_use=true"], -1.915762955e12, {"x2": 240.0},
                 id="offset-plps"),
    pytest.param("small.lp", HUGE_COSTS_SMALL_OFFSET, [], 10500000007.0, {"y": 5.25}, id="small-offset"),
])
def test_a_mip_with_huge_costs_and_an_offset_is_solved_to_its_optimum(tmp_path, name, text, args, objective,
                                                                      values):
    model = case_file(name) if text is None else written(tmp_path, name, text)
    outcome, printed, done = answer(tmp_path, model, "-linh.algorithm_enable=true", "-linh.mip_rel_gap=0", *args)
    assert outcome == OPTIMUM, done.stdout + done.stderr
    assert float(printed["objective"]) == pytest.approx(objective, rel=1e-12)
    for column, value in values.items():
        assert float(printed[column]) == pytest.approx(value, abs=1e-9)
    # The gap printed is never smaller than the printed point's own gap to the bound.
    if "bound" in printed:
        point = float(printed["objective"])
        own = abs(point - float(printed["bound"])) / abs(point) * 100.0
        assert float(printed["gap"].removesuffix(" %")) >= own * (1 - 1e-9)


# min 3 x + 2 y + 4 z + 10 b: the optimum is 22.5. The search discards every
# point at or above the bound: a bound at or below 22.5 leaves no point, and
# the answer says so and is no INFEASIBLE; above it the optimum is found.
@pytest.mark.parametrize(("bound", "outcome", "objective"), [
    pytest.param("10", UNKNOWN, None, id="far-below"),
    pytest.param("20", UNKNOWN, None, id="below"),
    pytest.param("22.4", UNKNOWN, None, id="just-below"),
    pytest.param("22.5", UNKNOWN, None, id="at-the-optimum"),
    pytest.param("22.6", OPTIMUM, 22.5, id="just-above"),
    pytest.param("1e300", OPTIMUM, 22.5, id="none"),
])
@pytest.mark.parametrize("road", [[], ["-linh.presolve=false"], ["-linh.plps_use=true"]],
                         ids=["default", "presolve-off", "plps"])
def test_an_objective_bound_cuts_off_points_and_says_so(tmp_path, bound, outcome, objective, road):
    got, printed, done = answer(tmp_path, case_file("mip_objective_bound_below_optimum.lp"),
                                "-linh.algorithm_enable=true", f"-linh.objective_bound={bound}", *road)
    assert got == outcome, done.stdout + done.stderr
    if objective is not None:
        assert float(printed["objective"]) == pytest.approx(objective, abs=1e-9)
    else:
        assert done.returncode == 3
        assert "no point whose objective beats the objective bound" in done.stderr
        assert "infeasible" not in done.stdout.lower()


@pytest.fixture(scope="module")
def scip_lib():
    path = scip_library()
    if not path:
        pytest.skip("no SCIP 10 library: install pyscipopt==6.3.0 (scripts/setup)")
    return path


# The library holds a bound (a row) to its tolerance times the bound (the
# side): its point puts q0 0.455 over 3e6, or misses rows of side 5.4e7 by
# 1. Solved again at a tighter tolerance, the point keeps them; the
# library's notes on the tolerances it cannot set go to the log, not the
# terminal.
@pytest.mark.parametrize(("name", "objective"), [
    pytest.param("mip_scip_bound_hair.lp", -22678387.6, id="bound"),
    pytest.param("mip_integral_rows_large_sides.lp", 47000001.0, id="rows"),
])
@pytest.mark.parametrize("args", [[], ["-scip.use_zb_reader=false"]], ids=["system-reader", "library-reader"])
def test_scip_settles_a_point_a_hair_off_by_a_tighter_solve(tmp_path, scip_lib, name, objective, args):
    outcome, printed, done = answer(tmp_path, case_file(name), "-scip.algorithm_enable=true",
                                    f"-scip.lib_scip_path={scip_lib}", "-log_file_folder=logs", *args)
    assert outcome == OPTIMUM, done.stdout + done.stderr
    assert float(printed["objective"]) == pytest.approx(objective, rel=1e-9)
    assert float(printed.get("q0", "0")) <= 3e6 * (1 + 1e-9)
    assert done.stderr == ""
    log = "".join(path.read_text() for path in (tmp_path / "logs").glob("*.log"))
    assert "solved again at numerics/feastol" in log


def test_plps_threads_beyond_the_machine_leave_the_terminal_to_the_answer(tmp_path):
    outcome, printed, done = answer(tmp_path, case_file("mip_plps_postsolve_worse_point.lp"),
                                    "-linh.algorithm_enable=true", "-linh.plps_use=true", "-plps.max_threads=256",
                                    "-log_file_folder=logs")
    assert outcome == OPTIMUM, done.stdout + done.stderr
    assert float(printed["objective"]) == pytest.approx(-1.915762955e12, rel=1e-12)
    assert done.stderr == ""


# The dense least-squares QP the library calls UNBOUNDED is solved again as
# its sum of squares and with the library's presolve off: each further
# solve gets what the ones before left of the run's limit.
def test_scip_re_solves_end_within_the_runs_time_limit(tmp_path, scip_lib):
    (tmp_path / "lsq.qps").write_text(least_squares_qps(10))
    limit = 3.0
    start = time.monotonic()
    outcome, _, done = answer(tmp_path, "lsq.qps", "-scip.algorithm_enable=true", f"-scip.lib_scip_path={scip_lib}",
                              f"-scip_limits/time={limit}", "-log_file_folder=logs")
    elapsed = time.monotonic() - start
    assert outcome in ("outcome: TIMEOUT (102)", OPTIMUM), done.stdout + done.stderr
    # Generous slack for the start of the process and a busy machine; three
    # solves on their own clocks would take three times the limit.
    assert elapsed < 2 * limit + 3.0, done.stderr

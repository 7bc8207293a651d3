"""The status of small models whose status is easy to get wrong, on every
road of the command: free columns, equality rows over integers, big bounds
and tiny costs, models that are infeasible or unbounded where a presolve
may say only "infeasible or unbounded". Each case file names its right
answer in tests/data/cases/README.md; every road must give it."""

from __future__ import annotations

import gzip
import re
import time

import pytest

from case_files import case_file
from corpus_helpers import corpus_file
from cli_helpers import interrupted, market_split, velmar
from mip_roads import (STATUS_CASE_INFEASIBLE_LP_ROADS, STATUS_CASE_LP_ROADS, STATUS_CASE_MIP_ROADS,
                       STATUS_CASE_PRESOLVE_OFF_MIP_ROADS, command_roads, road_arguments)
from reader_table import scip_library

LINH_ROADS = {**command_roads(STATUS_CASE_PRESOLVE_OFF_MIP_ROADS), **command_roads(STATUS_CASE_INFEASIBLE_LP_ROADS),
              **command_roads(["pmip 4"])}
ROADS = {
    **{road: [*args, "-linh.time_limit=60"] for road, args in LINH_ROADS.items()},
    "scip": ["-scip.algorithm_enable=true"],
}

MIP_ROADS = [*command_roads(STATUS_CASE_MIP_ROADS), "scip"]
LP_ROADS = [*command_roads(STATUS_CASE_LP_ROADS), "scip"]
INFEASIBLE_LP_ROADS = [*command_roads(STATUS_CASE_INFEASIBLE_LP_ROADS), "scip"]
# Models whose search without presolve once had no end.
PRESOLVE_OFF_MIP_ROADS = [*command_roads(STATUS_CASE_PRESOLVE_OFF_MIP_ROADS), "scip"]

OPTIMUM = "OPTIMUM (30)"
INFEASIBLE = "INFEASIBLE (20)"
UNBOUNDED = "UNBOUNDED (22)"

# (case file, roads, outcome, objective of an OPTIMUM)
CASES = [
    ("mip_presolve_infeasible_or_unbounded_feasible.lp", MIP_ROADS, OPTIMUM, 0.0),
    ("mip_unbounded_answered_unknown.lp", MIP_ROADS, UNBOUNDED, None),
    ("mip_plps_infeasible_integer_rows.lp", PRESOLVE_OFF_MIP_ROADS, INFEASIBLE, None),
    ("mip_plps_infeasible_half_integers.lp", MIP_ROADS, INFEASIBLE, None),
    ("mip_presolve_off_no_integer_point.lp", PRESOLVE_OFF_MIP_ROADS, INFEASIBLE, None),
    ("lp_plps_unbounded_free_columns.lp", LP_ROADS, UNBOUNDED, None),
    # 1e-9 u with u of at least 1e12 is 1000 in the row, not 0.
    ("lp_tiny_coefficient_huge_bound_infeasible.lp", INFEASIBLE_LP_ROADS, INFEASIBLE, None),
    # A free column in no row with a cost of 3.6e-8.
    ("lp_free_column_tiny_cost_unbounded.lp", [*LP_ROADS, "pdlp"], UNBOUNDED, None),
    ("lp_infeasible_tiny_costs.lp", INFEASIBLE_LP_ROADS, INFEASIBLE, None),
    # Big-M on/off rows whose M once read as infeasible or whose switch was
    # printed off beside its on value.
    ("mip_bigm_on_off_row.lp", MIP_ROADS, OPTIMUM, -0.25),
    ("mip_bigm_point_breaks_a_row.lp", MIP_ROADS, OPTIMUM, 2.89e-06),
    ("mip_bigm_presolve_infeasible.lp", MIP_ROADS, OPTIMUM, 31.3),
    ("mip_bigm_two_switches.lp", MIP_ROADS, OPTIMUM, 367.49),
    # Integer columns with fractional bounds, and bounds within the
    # tolerance of an integer.
    ("mip_bound_near_integer_roads.lp", MIP_ROADS, OPTIMUM, -154.89),
    ("mip_integer_fractional_bounds_two_columns.lp", MIP_ROADS, OPTIMUM, -37.0),
    ("mip_integer_fractional_lower_bound.lp", MIP_ROADS, OPTIMUM, 1.0),
    # LINH's own reader takes no semi-integer section (it refuses the file).
    ("mip_semi_integer_lower_limit_near_integer.lp", [road for road in MIP_ROADS if road != "own reader"], OPTIMUM,
     6.0),
    # Semi-continuous columns with large upper limits.
    ("mip_semicontinuous_large_upper_bound.lp", MIP_ROADS, OPTIMUM, 200000.0),
    ("mip_semicontinuous_optimum_beyond_lowered_limit.lp", MIP_ROADS, OPTIMUM, 80000.8),
    # Search without presolve: fractional sides, equality rows over integers.
    ("mip_presolve_off_claims_optimality.lp", PRESOLVE_OFF_MIP_ROADS, OPTIMUM, -7.4),
    ("mip_presolve_off_infeasible.lp", PRESOLVE_OFF_MIP_ROADS, OPTIMUM, -29.6),
    # A row of entries of 1e-7: a point inside the tolerance is not the optimum.
    ("mip_tiny_row_coefficients.lp", MIP_ROADS, OPTIMUM, 10.0),
    # Both nodes of the parallel search's root split once came back infeasible.
    ("pmip_worse_point_proved.lp", [*MIP_ROADS, "pmip 4"], OPTIMUM, -65.098064),
    # 1e-7 x <= 5e-7 with x <= 8: the library's 8 lies within its tolerance,
    # so the SCIP road is not held to 5.
    ("lp_tiny_row_coefficient.lp", command_roads(STATUS_CASE_LP_ROADS), OPTIMUM, 5.0),
]


def road_args(road):
    if road != "scip":
        return ROADS[road]
    if not scip_library():
        pytest.skip("no SCIP 10 library: install pyscipopt==6.3.0 (scripts/setup)")
    return [*ROADS[road], f"-scip.lib_scip_path={scip_library()}"]


def outcome(tmp_path, name, road):
    done = velmar([f"-lp={case_file(name)}", "-c=(no)", *road_args(road)], tmp_path)
    lines = done.stdout.splitlines()
    assert lines and lines[0].startswith("outcome: "), done.stdout + done.stderr
    objective = next((float(line.removeprefix("objective: ")) for line in lines if line.startswith("objective: ")),
                     None)
    return lines[0].removeprefix("outcome: "), objective, done


@pytest.mark.parametrize(("name", "road", "status", "objective"), [
    pytest.param(name, road, status, objective, id=f"{name}-{road}")
    for name, roads, status, objective in CASES for road in roads
])
def test_the_case_gets_its_status_on_every_road(tmp_path, name, road, status, objective):
    got, value, done = outcome(tmp_path, name, road)
    assert got == status, done.stdout + done.stderr
    if objective is not None:
        assert value == pytest.approx(objective, abs=1e-6)


# Unscaled, KOVA once called this model UNBOUNDED (a row scaled by 1e6
# against its absolute pivot tolerance); now its OPTIMUM 14 holds by its dual
# bound. KOVA and LINH run side by side: the first certified answer ends the
# run and stops the other, and the run answers OPTIMUM 14 whichever it was.
BOTH_SOLVERS = {"kova.algorithm_enable": "true", "linh.algorithm_enable": "true", "kova.use_scaling": "false"}
ROW_SCALED_MODEL = "kova_row_scaled_by_1e6.lp"
ENDED = re.compile(r"<(kova|linh)> answers OPTIMUM with its certificate: the other solvers are stopped\.")


def run_log(folder):
    return "".join(path.read_text() for path in sorted(folder.rglob("*.log")))


def test_a_certified_optimum_ends_the_run_of_two_solvers_on_the_command(tmp_path):
    done = velmar([f"-lp={case_file(ROW_SCALED_MODEL)}", "-c=(no)",
                   *(f"-{key}={value}" for key, value in BOTH_SOLVERS.items())], tmp_path)
    assert done.returncode == 0, done.stdout + done.stderr
    lines = done.stdout.splitlines()
    assert lines[:1] == ["outcome: OPTIMUM (30)"] and lines[1] in ("solver: kova", "solver: linh"), done.stdout
    assert "objective: 14" in lines, done.stdout + done.stderr
    assert ENDED.search(run_log(tmp_path / ".cache"))


def test_a_certified_optimum_ends_the_run_of_two_solvers_from_python(manager, brisel, quiet_keys, workdir):
    assert manager.init({**quiet_keys, "lp": str(case_file(ROW_SCALED_MODEL)), **BOTH_SOLVERS})
    assert manager.run() == 30
    winner = manager.get_last_algorithm()
    assert winner in (brisel.algorithm_type.kova, brisel.algorithm_type.linh)
    assert manager.get_lp_solution(winner).get_objective_value() == pytest.approx(14)
    manager.stop()
    assert ENDED.search(run_log(workdir / "logs"))


TWO_LP_SOLVERS = ["-linh.algorithm_enable=true", "-kova.algorithm_enable=true"]


def scip_road():
    if not scip_library():
        pytest.skip("no SCIP 10 library: install pyscipopt==6.3.0 (scripts/setup)")
    return ["-linh.algorithm_enable=true", "-scip.algorithm_enable=true", f"-scip.lib_scip_path={scip_library()}"]


# Runs of two solvers whose answers differ: the run's answer is the one its
# proof holds (KOVA's OPTIMUM 20.5 fails its dual bound, its OPTIMUM -12 of
# the free column's model too), a MIP's point beats the optimum of its LP
# relaxation, and of two verified points the better objective (SCIP's
# 4540120 below LINH's point, whatever LINH answers).
@pytest.mark.parametrize(("name", "road", "status", "objective"), [
    pytest.param("lp_reduced_cost_over_wide_range.lp", "kova", OPTIMUM, 10.5, id="wide_range-linh_kova"),
    pytest.param("lp_reduced_cost_over_wide_range.lp", "scip", OPTIMUM, 10.5, id="wide_range-linh_scip"),
    pytest.param("lp_free_column_tiny_cost_unbounded.lp", "kova", UNBOUNDED, None, id="free_column-linh_kova"),
    pytest.param("mip_sched_wrong_proof.lp", "scip", OPTIMUM, 4540120, id="sched-linh_scip"),
])
def test_a_run_of_two_solvers_answers_what_its_proof_holds(tmp_path, name, road, status, objective):
    args = TWO_LP_SOLVERS if road == "kova" else scip_road()
    done = velmar([f"-lp={case_file(name)}", "-c=(no)", *args], tmp_path)
    lines = done.stdout.splitlines()
    assert lines[:1] == [f"outcome: {status}"], done.stdout + done.stderr
    if objective is not None:
        value = next(float(line.removeprefix("objective: ")) for line in lines if line.startswith("objective: "))
        assert value == pytest.approx(objective, rel=1e-8)


def test_a_mips_point_beats_the_optimum_of_its_relaxation(tmp_path):
    """KOVA answers the LP relaxation of the scheduling MIP (1721000); the
    run answers LINH's point of the MIP, and says why."""
    done = velmar([f"-lp={case_file('mip_sched_wrong_proof.lp')}", "-c=(no)", *TWO_LP_SOLVERS], tmp_path)
    lines = done.stdout.splitlines()
    assert lines[:2] == ["outcome: OPTIMUM (30)", "solver: linh"], done.stdout + done.stderr
    value = next(float(line.removeprefix("objective: ")) for line in lines if line.startswith("objective: "))
    assert value >= 4540120 - 1e-3
    assert "the optimum one of the LP relaxation" in run_log(tmp_path / ".cache")


def test_a_mips_incumbent_at_its_time_limit_beats_the_optimum_of_its_relaxation(tmp_path):
    model = tmp_path / "regress_mas74.mps"
    model.write_bytes(gzip.decompress(corpus_file("mip/regress_mas74.mps.gz").read_bytes()))
    done = velmar([f"-lp={model}", "-c=(no)", *TWO_LP_SOLVERS, "-linh.time_limit=10"], tmp_path)
    assert done.returncode == 3, done.stdout + done.stderr
    lines = done.stdout.splitlines()
    assert lines[:2] == ["outcome: TIMEOUT (102)", "solver: linh"], done.stdout + done.stderr


def test_ctrl_c_stops_both_solvers_of_a_run_side_by_side(tmp_path):
    """KOVA answers the market-split MIP's relaxation at once, LINH's branch
    and bound goes on beside it: Ctrl-C stops it, and the run says it was
    interrupted (exit code 130) with the answer of the two it has."""
    (tmp_path / "slow.lp").write_text(market_split(4, 40))
    done = interrupted(["-lp=slow.lp", "-c=(no)", *TWO_LP_SOLVERS], str(tmp_path))
    assert done.returncode == 130, done.stdout + done.stderr
    assert done.stderr.splitlines()[-1] == "velmar: interrupted: the solvers stopped"
    assert "solver: linh" in done.stdout.splitlines() or "solver: kova" in done.stdout.splitlines(), done.stdout
    assert "the other solvers are stopped" not in run_log(tmp_path / ".cache")


# klein3's first-order solve on the PDLP road runs to its time limit
# (TIMEOUT) before any second solve.
NETLIB_INFEASIBLE_CASES = [
    (name, road) for name in ["netlib_gosh", "netlib_gran", "netlib_pilot4i", "netlib_klein3", "netlib_qual"]
    for road in ["default", "primal", "ipm", "pdlp", "plps"] if (name, road) != ("netlib_klein3", "pdlp")
]


@pytest.mark.parametrize("name, road", NETLIB_INFEASIBLE_CASES)
def test_netlibs_infeasible_lps_are_infeasible_on_every_road_with_presolve(tmp_path, name, road):
    """Presolve finds most of them infeasible; a solve with a zero objective,
    whose presolve keeps every point, settles it without a simplex run on
    the model with its costs (which took seconds and ended without an
    answer). The interior point and first-order methods give no Farkas ray:
    qual's is found by the simplex after them, with presolve and then, when
    that gives none, by the dual simplex without presolve."""
    model = tmp_path / f"{name}.mps"
    model.write_bytes(gzip.decompress(corpus_file(f"lp-infeasible/{name}.mps.gz").read_bytes()))
    done = velmar([f"-lp={model}", "-c=(no)", *road_args(road)], tmp_path)
    assert done.stdout.splitlines()[:1] == ["outcome: INFEASIBLE (20)"], done.stdout + done.stderr


@pytest.mark.parametrize("name, road, answer", [
    ("lp-infeasible/netlib_qual", "ipm", INFEASIBLE),
    ("lp-infeasible/netlib_qual", "pdlp", INFEASIBLE),
    ("lp/netlib_capri", "pdlp", OPTIMUM),
])
def test_a_solve_again_after_a_failed_certificate_keeps_to_the_time_limit(tmp_path, name, road, answer):
    """The claim of the first solve fails its certificate (no Farkas ray
    from the interior point or first-order method) or its point check
    (capri's first-order optimum misses rows by more than 1e-7 of their
    scale) and the model is solved again: within what is left of the run's
    one time limit, not a limit of its own."""
    model = tmp_path / f"{name.rsplit('/', 1)[1]}.mps"
    model.write_bytes(gzip.decompress(corpus_file(f"{name}.mps.gz").read_bytes()))
    limit = 20
    started = time.monotonic()
    args = [arg for arg in road_args(road) if not arg.startswith("-linh.time_limit=")]
    done = velmar([f"-lp={model}", "-c=(no)", *args, f"-linh.time_limit={limit}"], tmp_path)
    took = time.monotonic() - started
    assert done.stdout.splitlines()[:1] == [f"outcome: {answer}"], done.stdout + done.stderr
    log = run_log(tmp_path / ".cache")
    assert "fails its certificate: solving again" in log or "fails its point check: solving again" in log
    assert took < limit + 30  # start-up and the checks; not a speed test


# An optimal point of mip_presolve_off_worse_point.mps (objective -2148).
OPTIMUM_OF_WORSE_POINT = """\
g0 -2
g1 -8
g2 5
g3 4
g4 -3
g6 -3
g7 -7
g8 -4
g9 -9
g10 4
g11 2
g13 1
g14 -10
g15 2
g17 5
g18 2
g19 -7
g20 -2
g21 6
g22 8
g23 6
g24 10
g25 2
g26 -1
g28 7
g30 -8
g31 6
g32 8
g33 -3
g34 -2
g35 5
g36 -9
g37 -1
g38 -9
g39 -2
g40 -8
g42 4
g43 9
g44 2
g45 7
g46 -1
g47 1
g48 1
g49 1
g50 -7
g51 -7
g52 -2
g53 4
g54 5
g55 -4
g56 9
g57 -4
g58 1
g60 4
g61 -10
g62 -10
g63 -10
g64 -5
"""


def test_no_step_of_the_search_without_presolve_removes_the_optimum(tmp_path):
    """65 general integers: a restart without presolve left the relaxation's
    cuts as rows of the model, and a tableau cut derived from them removed
    the optimum -2148 (the search then proved -2118 optimal). With the optimum
    as the known point, the search reports the first step that removes it;
    within the limit no step does."""
    name = "mip_presolve_off_worse_point.mps"
    known = tmp_path / "known.sol"
    known.write_text(OPTIMUM_OF_WORSE_POINT)
    done = velmar([f"-lp={case_file(name)}", "-c=(no)", *road_arguments("presolve off"), "-linh.time_limit=15",
                   f"-linh.mip_known_point_file={known}"], tmp_path)
    assert done.stdout.splitlines()[0] in ("outcome: TIMEOUT (102)", "outcome: OPTIMUM (30)"), done.stdout + done.stderr


# linh.allow_unbounded_or_infeasible says whether the run may answer
# "infeasible or unbounded" as such where neither status is proven. LINH's
# run settles the open status whether or not it is allowed, so a proven
# status is never lost: each of these gets the answer of a run that may not
# answer it (the unbounded MIP, a free column in no row beside an equation
# with a free continuous column, was UNKNOWN there before: its relaxation
# gave no ray; the LP with free columns is unbounded by a point and a ray).
OPEN_STATUS_ALLOWED = "could prove neither"


@pytest.mark.parametrize(("name", "status"), [
    ("mip_unbounded_answered_unknown.lp", UNBOUNDED),
    ("mip_presolve_infeasible_or_unbounded_feasible.lp", OPTIMUM),
    ("mip_plps_infeasible_half_integers.lp", INFEASIBLE),
    ("mip_presolve_off_no_integer_point.lp", INFEASIBLE),
    ("lp_plps_unbounded_free_columns.lp", UNBOUNDED),
])
def test_the_open_status_allowed_is_settled_the_same_way(tmp_path, name, status):
    done = velmar([f"-lp={case_file(name)}", "-c=(no)", *ROADS["default"], "-linh.allow_unbounded_or_infeasible=true"],
                  tmp_path)
    assert done.stdout.splitlines()[:1] == [f"outcome: {status}"], done.stdout + done.stderr
    assert (OPEN_STATUS_ALLOWED in done.stdout + done.stderr) == (status == "UNKNOWN (0)")

"""LINH's answers on every road of the command for small models whose right
answer is known: tiny costs (the dual tolerance must not take a cost of 1e-7
for none), unbounded and infeasible models (a finding of presolve is settled
on the model as written), and a search with gap 0 that its time limit stops."""

from __future__ import annotations

import os
import re
import subprocess
import time

import pytest

from cli_helpers import command_env, command_line, interrupted, velmar

from case_files import CASES
from mip_roads import (ANSWER_LP_ROADS, ANSWER_MIP_ROADS, STATUS_LP_ROADS, TIME_LIMIT_ROADS, UNBOUNDED_MIP_ROADS,
                       command_roads, road_params)

LP_ROADS = command_roads(ANSWER_LP_ROADS)
MIP_ROADS = command_roads(ANSWER_MIP_ROADS)


def case(name):
    path = os.path.abspath(os.path.join(CASES, name))
    assert os.path.isfile(path), path
    return path


def answer(tmp_path, model, road):
    """The outcome line, the objective and the values the command printed
    for the model (a case file, or a model text written here) on a road (its
    arguments)."""
    if not os.path.isfile(model):
        path = tmp_path / "model.lp"
        path.write_text(model)
        model = str(path)
    done = velmar([f"-lp={model}", "-c=(no)", *road], tmp_path)
    lines = done.stdout.splitlines()
    assert lines, done.stderr
    objective = None
    values = {}
    for line in lines[1:]:
        if line.startswith("objective: "):
            objective = float(line.removeprefix("objective: "))
        elif " = " in line:
            name, value = line.split(" = ")
            values[name.strip()] = float(value)
    return lines[0], objective, values


TWO_TINY_COSTS = """\
Minimize
 obj: -{c} x - {c} y
Subject To
 c1: x + 2 y <= 3e9
 c2: 2 x + y <= 3e9
End
"""

TINY_COST_MIP = """\
Minimize
 obj: -1e-7 x + y
Subject To
 c1: x + y <= 1000000000.5
Bounds
 x <= 2e9
General
 x
End
"""

# The model, its optimum and the point (the values not named are 0).
TINY_COSTS = [
    pytest.param(case("lp_tiny_cost.lp"), -100, {"x": 1e9}, id="a cost of 1e-7 beside one of 1"),
    # The same point for costs of 1e-7, 1e-6, 1e-4 and 0.1: the optimum scales with them.
    pytest.param(TWO_TINY_COSTS.format(c="1e-7"), -200, {"x": 1e9, "y": 1e9}, id="every cost 1e-7"),
    pytest.param(TWO_TINY_COSTS.format(c="1e-6"), -2000, {"x": 1e9, "y": 1e9}, id="every cost 1e-6"),
    pytest.param(TWO_TINY_COSTS.format(c="1e-4"), -2e5, {"x": 1e9, "y": 1e9}, id="every cost 1e-4"),
    pytest.param(TWO_TINY_COSTS.format(c="0.1"), -2e8, {"x": 1e9, "y": 1e9}, id="every cost 0.1"),
]


@pytest.mark.parametrize("road", LP_ROADS)
@pytest.mark.parametrize(("model", "objective", "point"), TINY_COSTS)
def test_tiny_costs_keep_their_optimum_on_every_lp_road(tmp_path, model, objective, point, road):
    outcome, value, values = answer(tmp_path, model, LP_ROADS[road])
    assert outcome == "outcome: OPTIMUM (30)"
    assert value == pytest.approx(objective, rel=1e-6)
    assert values == pytest.approx(point, rel=1e-6)


@pytest.mark.parametrize("road", MIP_ROADS)
def test_a_tiny_cost_keeps_the_optimum_of_a_mip_on_every_road(tmp_path, road):
    outcome, value, values = answer(tmp_path, TINY_COST_MIP, MIP_ROADS[road])
    assert (outcome, value, values) == ("outcome: OPTIMUM (30)", pytest.approx(-100, rel=1e-6),
                                        pytest.approx({"x": 1e9}, rel=1e-9))


FREE_PAIR = """\
Minimize
 obj: - 3 a + 4 b
Subject To
 c0: 3 u + v = 19.5
 cap: u + a + b + v <= 20
 floor: u + a + b + v >= -20
Bounds
 u free
 a free
 b free
 v free
End
"""

NO_POINT = """\
Minimize
 obj: x + y
Subject To
 need: x + y >= 5
Bounds
 x <= 1
 y <= 1
End
"""

UNBOUNDED = "outcome: UNBOUNDED (22)"
INFEASIBLE = "outcome: INFEASIBLE (20)"

LP_STATUSES = [
    pytest.param(case("lp_unbounded_free_columns.lp"), UNBOUNDED, id="four free columns"),
    pytest.param(FREE_PAIR, UNBOUNDED, id="a free pair of columns"),
    pytest.param(case("lp_unbounded_column_pair.lp"), UNBOUNDED, id="a column pair"),
    pytest.param(NO_POINT, INFEASIBLE, id="no point"),
]

STATUS_ROADS = command_roads(STATUS_LP_ROADS)


@pytest.mark.parametrize("road", STATUS_ROADS)
@pytest.mark.parametrize(("model", "status"), LP_STATUSES)
def test_an_lp_without_an_optimum_gets_its_status_on_every_road(tmp_path, model, status, road):
    assert answer(tmp_path, model, STATUS_ROADS[road])[0] == status


# Unbounded along x1 = -t, x3 = t: the MIP's presolve holds the total's sides at equality and finds no point.
UNBOUNDED_MIP = """\
Minimize
 obj: - 4 x0 + 4 x1 + 4 x2 - 1 x3 - 2 x4 - 4 x5
Subject To
 r0: 2 x0 + 1 x2 = -14
 r1l: 1 x0 + 1 x1 + 1 x2 + 1 x3 + 1 x4 + 1 x5 >= -20
 r1u: 1 x0 + 1 x1 + 1 x2 + 1 x3 + 1 x4 + 1 x5 <= 20
Bounds
 -5 <= x0 <= -5
 x1 free
 x2 >= -5
 x3 >= 0
 -4 <= x4 <= -3
 -1 <= x5 <= 3
General
 x0 x2 x4 x5
End
"""


@pytest.mark.parametrize("road", road_params(UNBOUNDED_MIP_ROADS))
@pytest.mark.parametrize("model", [
    # A point of the feasibility jump is no proof of optimality before the root LP bounded the model.
    pytest.param(case("mip_unbounded_presolve_off.lp"), id="a heuristic's point"),
    pytest.param(UNBOUNDED_MIP, id="presolve's dual reductions"),
])
def test_an_unbounded_mip_is_unbounded_on_every_road(tmp_path, model, road):
    assert answer(tmp_path, model, road)[0] == UNBOUNDED
    # The claim holds by its certificate (a point of the MIP and a ray),
    # checked by the verdict on the answer, not by a solver's status alone.
    path = model if os.path.isfile(model) else str(tmp_path / "model.lp")
    done = velmar([f"-lp={path}", "-c=(no)", "-v", *road], tmp_path)
    assert "answers UNBOUNDED with its certificate" in done.stdout + done.stderr, done.stdout[-3000:]


# (case file, the floor an incumbent cannot beat)
GAP_ZERO_SEARCHES = [
    # Five integer columns with terms of 1e11: handing the path's open nodes
    # to the queue took three times the limit.
    pytest.param("mip_time_limit_gap_zero.lp", 188874000000, id="open nodes to the queue"),
    # Three integer columns with terms of 6e4 up to 1e8 over a floor of
    # 3.71e12: one dive of 50,000 nodes, whose undo at the limit took as
    # long again, and no log line within it.
    pytest.param("mip_gap0_overruns_limit.lp", 3710000000000.5, id="one deep dive"),
]


def gap_zero_search(name, road, *extra):
    return [f"-lp={case(name)}", "-c=(no)", "-linh.mip_rel_gap=0", *road, *extra]


def assert_stopped_at_a_point(done, floor):
    lines = done.stdout.splitlines()
    assert lines[:1] == ["outcome: TIMEOUT (102)"], done.stderr[-3000:]
    objective = [line for line in lines if line.startswith("objective: ")]
    assert objective and float(objective[0].removeprefix("objective: ")) >= floor * (1 - 1e-9), lines


@pytest.mark.parametrize("road", road_params(TIME_LIMIT_ROADS))
@pytest.mark.parametrize("name, floor", GAP_ZERO_SEARCHES)
def test_the_time_limit_stops_a_search_with_gap_zero(tmp_path, name, floor, road):
    """The search dives deep; the run must stop as timed out, soon after
    its limit (the bound leaves room for start-up), with a point no better
    than the floor; which incumbent it holds by then depends on the
    machine's speed. The log shows the search's progress within the
    limit: a line stamped after the first five seconds, before the end."""
    args = gap_zero_search(name, road, "-linh.time_limit=7", "-v")
    started = time.monotonic()
    done = subprocess.run(command_line(args), cwd=tmp_path, capture_output=True, text=True, timeout=60,
                          env=command_env(tmp_path / ".cache"))
    elapsed = time.monotonic() - started
    assert_stopped_at_a_point(done, floor)
    assert elapsed < 7 + 8, f"the run stopped {elapsed:.1f} s after its start, on a limit of 7 s"
    progress = re.compile(r"^\(00:00:0([4-6])\.\d+\)\{INFOR\}\|\[(linh|kova)\] (\| .*\| LINH|PMIP progress)", re.M)
    assert progress.search(done.stderr), done.stderr[-3000:]


@pytest.mark.parametrize("road", road_params(TIME_LIMIT_ROADS))
def test_ctrl_c_stops_a_search_with_gap_zero(tmp_path, road):
    """Ctrl-C two seconds into the deep dive ends the run with the point it
    holds, well before the limit of 60 s."""
    args = gap_zero_search("mip_gap0_overruns_limit.lp", road, "-linh.time_limit=60")
    done = interrupted(args, str(tmp_path), after=2, timeout=20)
    assert done.returncode == 130, done.stderr[-3000:]
    assert_stopped_at_a_point(done, 3710000000000.5)

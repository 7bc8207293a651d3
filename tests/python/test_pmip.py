"""The parallel MIP ("linh.pmip_use") through ``velmar.brisel``, fennox and
the command: a small MIP on two threads, the README's knapsack, an unbounded
MIP, and a search a limit stops, each answered as LINH's own search answers
it (Ctrl-C during a long parallel solve is with the other Ctrl-C tests of
LINH, in test_linh.py)."""

from __future__ import annotations

import os

import numpy as np
import pytest

from cli_helpers import EXAMPLES, market_split, velmar
from fennox.linear_parser.linear_model import LinearModel
from mip_roads import PATH_ROADS, README_MIP_ROADS, road_keys, road_params
from test_manager import stopped_log

SMALL_MIP = "Maximize\n obj: 5 x + 4 y\nSubject To\n c1: 6 x + 4 y <= 24\n c2: x + 2 y <= 6\nGeneral\n x y\nEnd\n"
PMIP_KEYS = {"linh.algorithm_enable": "true", "linh.time_limit": "60", "linh.pmip_use": "true",
             "linh.pmip_threads": "2"}
START_LINE = "[PMIP solving start] ----- {threads = 2}"


def test_the_manager_solves_a_small_mip_in_parallel(brisel, manager, quiet_keys, workdir):
    (workdir / "model.lp").write_text(SMALL_MIP)
    assert manager.init({**quiet_keys, **PMIP_KEYS})
    manager.set_lp_file("model.lp")
    assert manager.run() == 30
    solution = manager.get_lp_solution(brisel.algorithm_type.linh)
    assert [solution.get_x(j) for j in range(solution.get_x_size())] == pytest.approx([4.0, 0.0], abs=1e-9)
    assert solution.get_objective_value() == pytest.approx(20.0, abs=1e-9)
    assert START_LINE in stopped_log(manager, workdir)


def test_fennox_solves_a_mip_in_parallel(brisel, manager, quiet_keys, workdir):
    assert manager.init({**quiet_keys, **PMIP_KEYS})
    model = LinearModel(manager, "small")
    xy = model.add_vars("xy", (2,), brisel.var_type.integer)
    model.add_constraints(np.array([[6.0, 4.0], [1.0, 2.0]]) @ xy <= [24, 6], names="c")
    model.maximize(xy @ np.array([5.0, 4.0]))
    assert model.solve() == 30
    assert model.get_objective_value() == pytest.approx(20.0, abs=1e-9)
    assert model.get_result("xy") == pytest.approx([4.0, 0.0], abs=1e-9)
    assert START_LINE in stopped_log(manager, workdir)


def test_the_command_solves_a_small_mip_in_parallel(tmp_path):
    (tmp_path / "model.lp").write_text(SMALL_MIP)
    done = velmar(["-lp=model.lp", "-linh.algorithm_enable=true", "-linh.pmip_use=true", "-linh.pmip_threads=2",
                   "-linh.time_limit=60", "-c=(no)"], tmp_path)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == ["outcome: OPTIMUM (30)", "objective: 20", "x = 4",
                                        "(1 more values are 0; -all_values=true lists them)"]



# Twelve integer columns, fractional sides and big-M rows: the optimum is
# -65.098064 at i3 = 0. The nodes of the first split, presolved at a
# tolerance far below the round-off of the bounds presolve derives from
# these sides, came back infeasible and the tree proved -64.098064 (i3 = 1).
FRACTIONAL_SIDES_MIP = """\
Minimize
 obj: - i0 - 5 i2 + i3 + 6 i5 + 2 i6 + 13 i15 + 14 i19 - 11 i20 - 4 i25 + 11 i26 + 3 i27 + 12 i28
   - 2.74 c2 - 0.45 c3 - 1.47 c8 + 4.61 c9
Subject To
 fb0_lo: i0 + 2 i20 >= -12
 fb0_up: i0 + 2 i20 <= -6
 fb2_lo: 2 i25 + i27 >= 7
 fb2_up: 2 i25 + i27 <= 13
 eq0: - c3 + i25 + 3 i5 = 5.394
 eq5: - i0 + i15 = 2
 g1: 8 i2 + 5 i20 + 6 i25 + 9 i26 >= 11
 g2: - 2 c9 - 5 i19 + 3 i2 - 3 i20 - 2 i26 + 2 i27 - 3 i3 - i6 <= 33.244
 g4: 5 c2 + 7 c3 + c9 - 2 i15 <= 14.135
 g8: 7 c2 + 4 c3 - 7 i25 + 3 i28 >= -9.955
 g9: 6 c8 - 4 i15 - 3 i19 - 5 i3 + 9 i5 <= 33.474
 g10: 4 c8 + 2 i15 + 4 i19 - i27 - 3 i3 >= -7.684
 bm3: c3 - 100000 i6 <= 0
 bm8: c8 - 100000 i15 <= 0
Bounds
 i0 free
 -6 <= i2 <= 3
 0 <= i3 <= 1
 i5 = 1
 0 <= i6 <= 1
 0 <= i15 <= 1
 -5 <= i19 <= 2
 -6 <= i20 <= 0
 -3 <= i25 <= 4
 -3 <= i26 <= 6
 i27 free
 0 <= i28 <= 1
 0 <= c2
 0 <= c3 <= 20
 -5 <= c8 <= 20
 -5 <= c9 <= 100
General
 i0 i2 i3 i5 i6 i15 i19 i20 i25 i26 i27 i28
End
"""


@pytest.mark.parametrize("threads", [2, 4])
def test_the_nodes_of_a_split_keep_the_optimum_of_a_model_with_fractional_sides(tmp_path, threads):
    (tmp_path / "model.lp").write_text(FRACTIONAL_SIDES_MIP)
    done = velmar(["-lp=model.lp", "-linh.algorithm_enable=true", "-linh.pmip_use=true",
                   f"-linh.pmip_threads={threads}", "-linh.time_limit=60", "-all_values=true", "-c=(no)"], tmp_path)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[:2] == ["outcome: OPTIMUM (30)", "objective: -65.098064"]
    assert "i3 = 0" in lines


# One integer column that presolve fixes: the tree's root node is closed by
# its presolve, which is the tree's verdict and no error of the run.
@pytest.mark.parametrize("threads", [2, 4])
def test_a_model_that_presolve_empties_is_answered_without_an_error(brisel, manager, quiet_keys, workdir, threads):
    (workdir / "model.lp").write_text("Minimize\n obj: x\nSubject To\n c: x >= 1.5\nBounds\n 0 <= x <= 10\n"
                                      "General\n x\nEnd\n")
    assert manager.init({**quiet_keys, **PMIP_KEYS, "linh.pmip_threads": str(threads)})
    manager.set_lp_file("model.lp")
    assert manager.run() == 30
    assert manager.get_lp_solution(brisel.algorithm_type.linh).get_objective_value() == pytest.approx(2.0, abs=1e-9)
    log = stopped_log(manager, workdir)
    assert "{ERROR}" not in log


# The README's knapsack, serially and in parallel with a worker per core (the
# tree's presolve solves it while the root worker does too: whichever ends
# first, the answer is its optimum, never a timeout of a run without a limit).
@pytest.mark.parametrize("road", road_params(README_MIP_ROADS))
def test_the_readme_knapsack_gives_the_readme_answer(tmp_path, road):
    done = velmar([f"-lp={os.path.join(EXAMPLES, 'knapsack.lp')}", *road, "-c=(no)"], tmp_path)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == ["outcome: OPTIMUM (30)", "objective: 17", "take1 = 1", "take3 = 1",
                                        "(1 more values are 0; -all_values=true lists them)"]

# min -p  s.t.  3 p - 2 q >= 1,  q <= 4,  p, q >= 0 integer: feasible and unbounded.
UNBOUNDED_MIP = "Minimize\n obj: - p\nSubject To\n c1: 3 p - 2 q >= 1\nBounds\n q <= 4\nGeneral\n p q\nEnd\n"
PATHS = road_params(PATH_ROADS, road_keys)


@pytest.mark.parametrize("keys", PATHS)
def test_a_feasible_mip_with_an_unbounded_objective_is_unbounded_on_every_path(manager, quiet_keys, workdir, keys):
    (workdir / "model.lp").write_text(UNBOUNDED_MIP)
    assert manager.init({**quiet_keys, "linh.algorithm_enable": "true", "linh.time_limit": "60", **keys})
    manager.set_lp_file("model.lp")
    assert manager.run() == 22
    # The claim is settled once, by the road that made it.
    assert stopped_log(manager, workdir).count("is unbounded (a feasible point and an unbounded ray)") == 1


@pytest.mark.parametrize("keys", [PATHS[0], PATHS[2]])
@pytest.mark.parametrize(
    ("limit", "named"),
    [
        pytest.param({"linh.time_limit": "2"}, "the time limit", id="time_limit"),
        pytest.param({"linh.mip_max_nodes": "5", "linh.time_limit": "60"}, "the node limit", id="node_limit"),
    ],
)
def test_a_stopped_search_shows_its_best_point_and_names_the_limit_on_both_paths(tmp_path, keys, limit, named):
    (tmp_path / "slow.lp").write_text(market_split(4, 40))
    options = [f"-{key}={value}" for key, value in {**keys, **limit}.items()]
    done = velmar(["-lp=slow.lp", "-linh.algorithm_enable=true", *options, "-c=(no)"], tmp_path)
    assert done.returncode == 3, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0] == "outcome: TIMEOUT (102)"
    assert lines[1].startswith("objective: ")
    assert done.stderr.splitlines()[-1] == \
        f"velmar: {named} stopped the search: the values are the best found, not a proven optimum"

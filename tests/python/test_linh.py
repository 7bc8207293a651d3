"""LINH through ``velmar.brisel``, fennox and the command: the production
plan from a file and from a storage built here, fennox's default solver,
the refusals of this build, and Ctrl-C during a solve, on the direct path
and the parallel MIP."""

from __future__ import annotations

import gzip
import json
import math
import os
import textwrap

import numpy as np
import pytest

from case_files import case_file
from cli_helpers import interrupted, interrupted_script, market_split, velmar
from corpus_helpers import corpus_file
from fennox.linear_parser.linear_model import LinearModel
from mip_roads import UNBOUNDED_LP_ROADS, road_arguments, road_params
from test_manager import stopped_log

EXAMPLES = os.path.join(os.path.dirname(__file__), "..", "..", "examples")
PRODUCTION = os.path.join(EXAMPLES, "production.lp")
# An LP of the benchmark corpus that keeps LINH busy for seconds.
SLOW_LP = "lp/netlib_dfl001.mps.gz"


def production_storage(brisel):
    """max 3 x1 + 5 x2; x1 <= 4, 2 x2 <= 12, 3 x1 + 2 x2 <= 18."""
    s = brisel.lp_storage()
    s.set_model_name("production")
    s.set_maximization(True)
    for name in ("x1", "x2"):
        s.add_var(name)
    for j in range(2):
        s.set_var_bound_info(j, 0.0, math.inf)
    for i, name in enumerate(("machine1", "machine2", "machine3")):
        s.add_row_info(brisel.ineq_type.less_equal, name)
        s.set_row_borders(i, -math.inf, (4.0, 12.0, 18.0)[i])
    for row, col, value in ((0, 0, 1.0), (1, 1, 2.0), (2, 0, 3.0), (2, 1, 2.0)):
        s.add_cell(row, col, value)
    for col, value in ((0, 3.0), (1, 5.0)):
        s.add_objective_item(col, value)
    s.validate_data()
    return s


@pytest.mark.parametrize("source", ["file", "storage"])
def test_the_production_plan_is_solved(brisel, manager, quiet_keys, source):
    assert manager.init({**quiet_keys, "linh.algorithm_enable": "true", "linh.time_limit": "60"})
    if source == "file":
        manager.set_lp_file(PRODUCTION)
    else:
        manager.set_input_lp_storage(production_storage(brisel))
    assert manager.run() == 30
    solution = manager.get_lp_solution(brisel.algorithm_type.linh)
    assert [solution.get_x(j) for j in range(solution.get_x_size())] == pytest.approx([2.0, 6.0], abs=1e-9)
    assert solution.get_objective_value() == pytest.approx(36.0, abs=1e-9)


@pytest.mark.parametrize("crossover", ["true", "false"])
def test_the_interior_point_solver_is_chosen_from_manager_init(brisel, manager, quiet_keys, crossover):
    assert manager.init({**quiet_keys, "linh.algorithm_enable": "true", "linh.time_limit": "60",
                         "linh.solver": "ipm", "linh.run_crossover": crossover, "linh.presolve": "false",
                         "linh.ipm_iteration_limit": "100", "linh.ipt_dualize_strategy": "1"})
    manager.set_lp_file(PRODUCTION)
    assert manager.run() == 30
    solution = manager.get_lp_solution(brisel.algorithm_type.linh)
    assert [solution.get_x(j) for j in range(solution.get_x_size())] == pytest.approx([2.0, 6.0], abs=1e-6)
    assert solution.get_objective_value() == pytest.approx(36.0, abs=1e-6)


# An LP whose unbounded ray is a pair of columns with opposite coefficients in every row.
UNBOUNDED_PAIR = str(case_file("lp_unbounded_column_pair.lp"))


@pytest.mark.parametrize("road", road_params(UNBOUNDED_LP_ROADS))
def test_every_road_settles_an_unbounded_lp(tmp_path, road):
    result = velmar([f"-lp={os.path.abspath(UNBOUNDED_PAIR)}", "-c=(no)", *road], tmp_path)
    assert result.stdout.splitlines()[:1] == ["outcome: UNBOUNDED (22)"], result.stderr
    assert "not permitted" not in result.stdout + result.stderr


def test_fennox_solves_with_linh_by_default(brisel, manager, quiet_keys):
    assert manager.init({**quiet_keys, "linh.algorithm_enable": "true"})
    model = LinearModel(manager, "diet")
    food = model.add_vars("food", (2,))
    model.add_constraints(np.array([[1.0, 2.0], [3.0, 2.0]]) @ food >= [8, 12], names="need")
    model.minimize(food @ np.array([2.0, 3.0]))
    assert model.solve() == 30
    assert model.get_objective_value() == pytest.approx(13.0, abs=1e-9)
    assert model.get_result("food") == pytest.approx([2.0, 3.0], abs=1e-9)


TWO_BY_TWO_LP = "Minimize\n obj: - x - y\nSubject To\n c1: x + 2 y <= 4\n c2: 3 x + y <= 6\nEnd\n"
PARALLEL_KEYS = [
    pytest.param({"linh.parallel": "true"}, "PAMI", id="parallel"),
    pytest.param({"linh.simplex_strategy": "2"}, "SIP", id="sliced-pricing"),
    pytest.param({"linh.simplex_strategy": "3", "linh.threads": "2"}, "PAMI", id="multiple-pricing"),
]


@pytest.mark.parametrize(("keys", "variant"), PARALLEL_KEYS)
def test_the_parallel_dual_runs_from_the_manager(brisel, manager, quiet_keys, workdir, keys, variant):
    (workdir / "model.lp").write_text(TWO_BY_TWO_LP)
    assert manager.init({**quiet_keys, "linh.algorithm_enable": "true", "linh.time_limit": "60", **keys})
    manager.set_lp_file("model.lp")
    assert manager.run() == 30
    solution = manager.get_lp_solution(brisel.algorithm_type.linh)
    assert [solution.get_x(j) for j in range(solution.get_x_size())] == pytest.approx([1.6, 1.2], abs=1e-9)
    assert solution.get_objective_value() == pytest.approx(-2.8, abs=1e-9)
    assert f"Using parallel dual simplex solver - {variant}" in stopped_log(manager, workdir)


@pytest.mark.parametrize(("keys", "variant"), PARALLEL_KEYS)
def test_the_parallel_dual_runs_from_the_command(tmp_path, keys, variant):
    (tmp_path / "model.lp").write_text(TWO_BY_TWO_LP)
    options = [f"-{key}={value}" for key, value in keys.items()]
    done = velmar(["-lp=model.lp", "-linh.algorithm_enable=true", "-linh.time_limit=60", *options, "-c=(no)"],
                  tmp_path)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == ["outcome: OPTIMUM (30)", "objective: -2.8", "x = 1.6", "y = 1.2"]


RANGED_MPS = "NAME ranged\nROWS\n N obj\n E r1\nCOLUMNS\n x obj 1 r1 1\nRHS\n rhs r1 5\n rhs obj 10\n" \
    "RANGES\n rng r1 -2\nBOUNDS\n UP bnd x 10\n"


@pytest.mark.parametrize(
    ("name", "text", "code", "out"),
    [
        pytest.param("model.mps", RANGED_MPS + "ENDATA\n", 0, ["outcome: OPTIMUM (30)", "objective: -7", "x = 3"],
                     id="ranged-mps"),
        pytest.param("model.lp", "Maximize\n obj: x + y\nSubject To\n c1: x + x + y <= 4\n c2: y <= 1\nEnd\n", 0,
                     ["outcome: OPTIMUM (30)", "objective: 2.5", "x = 1.5", "y = 1"], id="summed-lp"),
        pytest.param("model.mps", RANGED_MPS, 1, ["outcome: ERROR (101)"], id="no-endata"),
    ],
)
def test_the_command_reads_with_linh_readers(tmp_path, name, text, code, out):
    (tmp_path / name).write_text(text)
    done = velmar([f"-lp={name}", *road_arguments("own reader"), "-c=(no)"], tmp_path)
    assert done.returncode == code, done.stderr
    assert done.stdout.splitlines() == out
    if code:
        assert f"Load LP model from file failed: file <{name}>" in done.stderr


def _slow_lp(folder):
    """The slow LP, decompressed into `folder` (the command refuses gzip)."""
    path = folder / "slow.mps"
    path.write_bytes(gzip.decompress(corpus_file(SLOW_LP).read_bytes()))
    return path


def test_a_mip_stopped_by_its_gap_tolerance_shows_the_bound_and_the_gap(tmp_path):
    """misc07 (optimum 2810) with a relative gap tolerance of 500 %: LINH ends
    with an OPTIMUM within the tolerance, and the command shows under its
    objective the bound LINH proved and the gap between the two."""
    path = tmp_path / "misc07.mps"
    path.write_bytes(gzip.decompress(corpus_file("mip/miplib3_misc07.mps.gz").read_bytes()))
    done = velmar([f"-lp={path}", "-linh.algorithm_enable=true", "-linh.mip_rel_gap=5", "-c=(no)"], tmp_path)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0] == "outcome: OPTIMUM (30)"
    assert lines[2].startswith("bound: ") and lines[3].startswith("gap: ") and lines[3].endswith(" %"), lines[:4]
    objective = float(lines[1].removeprefix("objective: "))
    bound = float(lines[2].removeprefix("bound: "))
    gap = float(lines[3].removeprefix("gap: ").removesuffix(" %"))
    assert 0 < bound <= 2810 <= objective
    assert gap == pytest.approx(100 * (objective - bound) / objective, rel=1e-4)


CTRL_C_SCRIPT = textwrap.dedent("""\
    import json, sys
    from cli_helpers import run_until_interrupted
    from velmar import brisel
    m = brisel.manager()
    m.init({"c": "(no)", "log_console_enable": "false", "log_file_folder": "logs", "linh.algorithm_enable": "true",
            **json.loads(sys.argv[2])})
    m.set_lp_file(sys.argv[1])
    run_until_interrupted(m)
""")


def _slow_mip(folder):
    """A market-split MIP that keeps the parallel MIP busy for minutes, as an
    LP file in `folder`."""
    path = folder / "slow.lp"
    path.write_text(market_split(4, 40))
    return path


# The direct path on a slow LP and a slow MIP, and the parallel MIP on the
# slow MIP: Ctrl-C stops every solve (for the parallel MIP, every worker).
SLOW_RUNS = [
    pytest.param(_slow_lp, {}, id="lp"),
    pytest.param(_slow_mip, {"linh.time_limit": "300"}, id="mip"),
    pytest.param(_slow_mip, {"linh.pmip_use": "true", "linh.pmip_threads": "3", "linh.time_limit": "300"},
                 id="parallel-mip"),
]


@pytest.mark.parametrize(("slow_model", "keys"), SLOW_RUNS)
def test_ctrl_c_stops_a_linh_solve_of_the_command(tmp_path, slow_model, keys):
    options = [f"-{key}={value}" for key, value in keys.items()]
    done = interrupted([f"-lp={slow_model(tmp_path)}", "-linh.algorithm_enable=true", *options, "-c=(no)"], tmp_path,
                       after=1.0, timeout=30)
    assert done.returncode == 130, done.stderr
    assert done.stderr.splitlines()[-1] == "velmar: interrupted: the solvers stopped"
    if slow_model is _slow_mip:
        # Both MIP paths show the best point of the stopped search.
        assert done.stdout.splitlines()[:1] == ["outcome: TIMEOUT (102)"]
        assert done.stdout.splitlines()[1].startswith("objective: "), done.stdout


@pytest.mark.parametrize(("slow_model", "keys"), SLOW_RUNS)
def test_ctrl_c_in_python_raises_keyboard_interrupt_during_a_linh_solve(tmp_path, slow_model, keys):
    done, _ = interrupted_script(CTRL_C_SCRIPT, [slow_model(tmp_path), json.dumps(keys)], tmp_path)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == ["KeyboardInterrupt"]

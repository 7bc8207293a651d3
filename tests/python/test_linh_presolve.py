"""LINH's presolve through the manager: every LP is presolved by default and
its solution carried back; "linh.presolve"=false and a reduction limit of 0
give the same results, and "linh.presolve_rule_off" names the rules it can
and cannot switch off."""

from __future__ import annotations

import pytest

from mip_roads import LINH_ROADS
from test_manager import stopped_log

PLAN = "Maximize\n obj: x + y\nSubject To\n c1: x + 2 y <= 4\n c2: 3 x + y <= 6\nEnd\n"
INFEASIBLE = "Minimize\n obj: x + y\nSubject To\n c1: x + y <= 1\nBounds\n 1 <= x <= 5\n 1 <= y <= 5\nEnd\n"
UNBOUNDED = "Minimize\n obj: - x - y\nSubject To\n c1: x - y <= 1\nEnd\n"
CHAIN = "Minimize\n obj: x + y + z\nSubject To\n c1: x - y = 0\n c2: y + z >= 4\n c3: z >= 1\nEnd\n"

PRESOLVE_SETTINGS = [
    pytest.param(LINH_ROADS["default"], id="presolve_on"),
    pytest.param(LINH_ROADS["presolve off"], id="presolve_off"),
    pytest.param({"linh.presolve_reduction_limit": "0"}, id="no_reductions"),
]


@pytest.mark.parametrize("settings", PRESOLVE_SETTINGS)
@pytest.mark.parametrize(
    ("text", "keys", "code", "objective", "x"),
    [
        pytest.param(PLAN, {}, 30, 2.8, [1.6, 1.2], id="plan"),
        pytest.param(INFEASIBLE, {}, 20, None, None, id="infeasible"),
        pytest.param(UNBOUNDED, {}, 22, None, None, id="unbounded"),
        pytest.param(CHAIN, {}, 30, 4.0, [0.0, 0.0, 4.0], id="chain"),
        pytest.param(PLAN, {"linh.time_limit": "0"}, 102, None, None, id="time_limit_0"),
    ],
)
def test_lps_solve_alike_with_and_without_presolve(brisel, manager, quiet_keys, workdir, settings, text, keys, code,
                                                   objective, x):
    (workdir / "model.lp").write_text(text)
    assert manager.init({**quiet_keys, "linh.algorithm_enable": "true", "linh.time_limit": "60", **settings, **keys})
    manager.set_lp_file("model.lp")
    assert manager.run() == code
    if objective is None:
        return
    solution = manager.get_lp_solution(brisel.algorithm_type.linh)
    values = [solution.get_x(j) for j in range(solution.get_x_size())]
    assert values == pytest.approx(x, abs=1e-9)
    assert solution.get_objective_value() == pytest.approx(objective, abs=1e-9)
    if text == CHAIN:
        assert abs(values[0] - values[1]) <= 1e-9
    # Presolve starts unless it is switched off.
    log = stopped_log(manager, workdir)
    assert ("Presolvng model : started" in log) == (settings != LINH_ROADS["presolve off"])


def test_rule_off_names_the_rules_it_cannot_and_can_switch_off(manager, quiet_keys, workdir):
    (workdir / "model.lp").write_text(CHAIN)
    assert manager.init({**quiet_keys, "linh.algorithm_enable": "true", "linh.presolve_rule_off": "8193"})
    manager.set_lp_file("model.lp")
    assert manager.run() == 30
    log = stopped_log(manager, workdir)
    assert "Cannot disallow rule  0 (bit  0 =     1): Empty row" in log
    assert "   Rule 13 (set bit 13 =  8192): Parallel rows and columns" in log


def bin_packing_lp(sizes=(3, 3, 2, 2), bins=3, capacity=5):
    """Items of the given sizes into bins of one capacity, fewest bins used."""
    lines = ["Minimize", " obj: " + " + ".join(f"y{b}" for b in range(bins)), "Subject To"]
    for i in range(len(sizes)):
        lines.append(f" item{i}: " + " + ".join(f"x{i}_{b}" for b in range(bins)) + " = 1")
    for b in range(bins):
        load = " + ".join(f"{size} x{i}_{b}" for i, size in enumerate(sizes))
        lines.append(f" cap{b}: {load} - {capacity} y{b} <= 0")
    names = [f"x{i}_{b}" for i in range(len(sizes)) for b in range(bins)] + [f"y{b}" for b in range(bins)]
    lines += ["Binary", " " + " ".join(names), "End", ""]
    return "\n".join(lines)


@pytest.mark.parametrize(
    "settings",
    [
        pytest.param({}, id="all_rules"),
        pytest.param({"linh.presolve_rule_off": "98304"}, id="no_probing_no_enumeration"),
        pytest.param({"linh.presolve_rule_off": "8192"}, id="no_parallel_rows_and_columns"),
        pytest.param(LINH_ROADS["presolve off"], id="presolve_off"),
        pytest.param(LINH_ROADS["restarts off"], id="no_restarts"),
    ],
)
def test_bin_packing_needs_two_bins_whatever_presolve_does(brisel, manager, quiet_keys, workdir, settings):
    (workdir / "model.lp").write_text(bin_packing_lp())
    assert manager.init({**quiet_keys, "linh.algorithm_enable": "true", "linh.time_limit": "60", **settings})
    manager.set_lp_file("model.lp")
    assert manager.run() == 30
    solution = manager.get_lp_solution(brisel.algorithm_type.linh)
    assert solution.get_objective_value() == pytest.approx(2, abs=1e-9)
    x = [solution.get_x(j) for j in range(solution.get_x_size())]
    # Binary values: four item assignments and two open bins.
    assert len(x) == 15
    assert all(min(abs(v), abs(v - 1)) <= 1e-6 for v in x)
    assert sum(x) == pytest.approx(6, abs=1e-6)

"""LP answers of the roads on which LINH does not solve the model as read,
PLPS's reduced model and the parallel MIP (a MIP's LP relaxation with
``linh.solve_relaxation``; an LP it hands to LINH itself), against the exact
answer: each status and optimum holds by its certificate on the model as
read, the optimum by the dual bound of row duals (those PLPS's postsolve maps
back with the point, or else those of a solve of the model as read), the
unbounded claim by a point and a ray, the infeasible one by a Farkas ray. A
road is right when it answers the exact status and optimum and its log names
the certificate that holds."""

from __future__ import annotations

import math
import os
import re

import pytest

from exact_reference import INFEASIBLE, OPTIMAL, UNBOUNDED, solve_mip
from mip_families import Model
from mip_roads import LINH_ROADS, agrees, solve

INF = math.inf


def model(name, minimize, objective, lower, upper, rows, integer=None):
    """A Model of (coefficients, row_lower, row_upper) rows."""
    m = Model(name, minimize, [float(c) for c in objective], [float(v) for v in lower], [float(v) for v in upper],
              integer or [False] * len(objective))
    for coefficients, lo, up in rows:
        m.add_row(coefficients, lo, up)
    return m


# LPs whose reductions PLPS leaves partly to the solver, and whose numbers
# are far from 1.
LPS = [
    # A column fixed by its row, the rest to solve: -2.
    model("reducible", True, [-1, -1, -1, 1], [0] * 4, [10] * 4,
          [([1, 1, 0, 1], -INF, 3), ([0, 1, 1, 0], -INF, 2), ([1, 0, 1, 0], -INF, 2), ([0, 0, 0, 2], 2, 2)]),
    # A free column, one bounded above only, one below only.
    model("free_and_one_sided", True, [1, -1, 2], [-INF, -INF, -1], [INF, 4, INF],
          [([1, -1, 0], -2, INF), ([1, 0, 1], 1, INF), ([1, 1, 1], -INF, 10), ([0, 1, -1], -INF, 3)]),
    # x - y = 0.5 on [1e10, 2e10]: a reduced cost of 1e-9 over a range of
    # 1e10 is 10 in the objective, 10.5.
    model("wide_range", True, [1, -0.999999999], [1e10, 1e10], [2e10, 2e10], [([1, -1], 0.5, 0.5)]),
    # Costs of 1e-12 to 1e12 in one objective: 0.75 + 2.5e-13.
    model("costs_1e-12_to_1e12", True, [1e12, 1, 1e-12], [0, 0, 0], [INF, INF, 0.25],
          [([1, 1, 1], 1, INF), ([1, 0, -1], -INF, 5), ([0, 1, 1], -INF, 7)]),
    # Unbounded along x0 = x1, from a point of its rows.
    model("unbounded_ray", True, [-1, -1, 1], [0, 0, 0], [INF, INF, 3],
          [([1, -1, 0], -INF, 1), ([0, 1, 1], 1, INF), ([1, 0, 2], -INF, INF)]),
    # A free column in no row whose cost asks for its infinite side.
    model("unbounded_free_column", False, [1, 2, 1e-8], [0, 0, -INF], [4, 4, INF],
          [([1, 1, 0], -INF, 6), ([1, -1, 0], -1, INF)]),
    # x1 >= 2.5 by r0 and r2, x0 + x1 <= 1.5: no point.
    model("infeasible", True, [1, 1], [0, 0], [INF, INF],
          [([1, 2], 4, INF), ([3, 1], 3, INF), ([1, 1], -INF, 1.5), ([1, -1], -INF, 9)]),
]

# MIPs whose LP relaxation the roads answer with "linh.solve_relaxation".
RELAXATIONS = [
    # max 3x + 4z + w, x integer: the relaxation's 13.9, not the MIP's 13.5.
    model("relaxed_edge", False, [3, 4, 1], [0, 0, 0], [5, 2, 1],
          [([1, 4, 0], -INF, 6.5), ([2, 0, 1], -INF, 7.4), ([1, 1, 1], 1, INF)], [True, False, False]),
    # Binaries and a continuous column: -32/3, not the MIP's -8.
    model("relaxed_knapsack", True, [-5, -4, -3, 1], [0, 0, 0, 0], [1, 1, 1, 10],
          [([2, 3, 1, 0], -INF, 5), ([4, 1, 2, -1], -INF, 11), ([3, 4, 2, 0], -INF, 8), ([0, 0, 1, 1], 1, INF)],
          [True, True, True, False]),
]

# Relaxations without an optimum: the parallel MIP's claim is the
# relaxation's (with PLPS in front the model as read decides such a claim
# itself).
OPEN_RELAXATIONS = [
    model("relaxed_infeasible", True, [1, 1, 0], [0, 0, 0], [5, 5, 1],
          [([1, 2, 0], 4, INF), ([3, 1, 0], 3, INF), ([1, 1, 0], -INF, 1.5), ([1, -1, 1], -INF, 9)],
          [True, False, False]),
    model("relaxed_unbounded", True, [-1, -1, 0], [0, 0, 0], [INF, INF, 1],
          [([1, -1, 0], -INF, 1), ([0, 1, 1], 1, INF)], [False, False, True]),
]

RELAXATION = {"linh.solve_relaxation": "true"}
PLPS = LINH_ROADS["plps"]
PMIP = LINH_ROADS["pmip 2"]

# The roads of an LP: PLPS in front of LINH's simplex and of its dual and
# primal simplex without LINH's own presolve, and the parallel MIP's switch
# (an LP goes to LINH itself).
LP_ROADS = {
    "plps": PLPS,
    "plps presolve off": {**PLPS, **LINH_ROADS["presolve off"]},
    "plps primal": {**PLPS, **LINH_ROADS["primal simplex"]},
    "pmip 2": PMIP,
}
# The roads of a relaxation: PLPS's reduced relaxation, and the parallel MIP.
RELAXATION_ROADS = {
    "plps": {**PLPS, **RELAXATION},
    "pmip 2": {**PMIP, **RELAXATION},
    "pmip 2 presolve off": {**PMIP, **LINH_ROADS["presolve off"], **RELAXATION},
}

STATUSES = {OPTIMAL: 30, UNBOUNDED: 22, INFEASIBLE: 20}

# The log lines of a certificate that holds: the manager's for an answer of
# the model itself, LINH's for an optimum of PLPS's reduced model held by the
# row duals PLPS's postsolve maps back, and for an answer whose duals came
# from a solve of the model as read.
MANAGER_CERTIFIED = "<linh> answers {} with its certificate"
POSTSOLVED_DUALS = "holds by the dual bound of PLPS's postsolved row duals"
DIRECT_DUALS = "holds by the dual bound of the model as read"
DIRECT_CERTIFICATE = "answer of the solve of the model as read holds by its certificate"
DIRECT_SOLVE = "solving the model as read for one"

# Three columns in [0, 10] with costs 1, 1.5 and 2 and four rows that no
# reduction of PLPS changes (each column is held both ways): the LPs below
# add what one reduction takes out and leave the core to LINH.
CORE_ROWS = [([1, 2, -1], 1, INF), ([-1, 1, 2], 2, INF), ([2, -1, 1], 1, INF), ([1, 1, 1], -INF, 9)]


def around_core(name, minimize, objective, lower, upper, rows):
    """The core's rows (over the first three columns) and further rows."""
    core = [(coefficients + [0] * (len(objective) - 3), lo, up) for coefficients, lo, up in CORE_ROWS]
    return model(name, minimize, objective, lower, upper, core + rows)


# (the presolve method whose reduction fires, the LP) for the dual postsolve
# of each: the row duals it maps back prove the optimum on the model as read.
REDUCED_LPS = [
    # x4 = x3 with x3 in [0, 2]: x4 takes that bound over and supplies the
    # core rows at it.
    ("doubletoneq", around_core("doubleton", True, [1, 1.5, 2, 0.1, 0], [0] * 5, [10, 10, 10, 2, 10],
                                [([0, 0, 0, 1, -1], 0, 0), ([0, 1, 1, 0, 1], 3, INF)])),
    # The same maximised (the duals come and go negated).
    ("doubletoneq", around_core("doubleton_max", False, [-1, -1.5, -2, -0.1, 0], [0] * 5, [10, 10, 10, 2, 10],
                                [([0, 0, 0, 1, -1], 0, 0), ([0, 1, 1, 0, 1], 3, INF)])),
    # A free column eliminated through an equation of four.
    ("substitution", around_core("free_column", True, [1, 1.5, 2, 2], [0, 0, 0, -INF], [10, 10, 10, INF],
                                 [([1, 2, -1, 1], 1, INF), ([1, 3, 1, 1], 6, 6)])),
    # The first core row minus an equation over its columns and x3.
    ("sparsify", around_core("equation_inside_a_row", True, [1, 1.5, 2, -1], [0] * 4, [10] * 4,
                             [([1, 2, -1, 1], 3, 3)])),
    # A free column of cost 1 in two >= rows with coefficients 1 and -1:
    # the first row's dual is at least 1, so the row is met as an equation.
    ("dualinfer", around_core("dual_of_a_row_above_zero", True, [1, 1.5, 2, 1], [0, 0, 0, -INF], [10, 10, 10, INF],
                              [([1, 2, -1, 1], 1, INF), ([-1, 1, 2, -1], 2, INF)])),
]



def side_by_side(name: str, *blocks: Model) -> Model:
    """The blocks' LPs in one model, on columns of their own: its
    independent components."""
    m = Model(name, blocks[0].minimize, [], [], [], [])
    for block in blocks:
        assert block.minimize == m.minimize
        before, after = m.num_col, sum(b.num_col for b in blocks) - m.num_col - block.num_col
        m.objective += block.objective
        m.lower += block.lower
        m.upper += block.upper
        m.integer += block.integer
        for coefficients, lo, up in zip(block.rows, block.row_lower, block.row_upper):
            m.add_row([0.0] * before + coefficients + [0.0] * after, lo, up)
    return m


# The doubleton and free column LPs beside each other and beside a core of
# other costs: three components, each left partly to the solver.
COMPONENTS_LP = side_by_side("three_components", REDUCED_LPS[0][1], REDUCED_LPS[2][1],
                             around_core("core", True, [2, 1, 3], [0] * 3, [10] * 3, []))
# Component detection on.
COMPONENT_DETECTION = {"plps.component_max_int": "0"}

# x4 = x3 - 0.5 on [1e10, 2e10] with the costs 1 and -0.999999999: a reduced
# cost of 1e-9 over a range of 1e10 leaves the solve of the reduced model
# 10 above the optimum, which the postsolved duals do not prove; the solve of
# the model as read finds it (13.714...).
WRONG_BOUND = around_core("wide_range_around_core", True, [1, 1.5, 2, 1, -0.999999999], [0, 0, 0, 1e10, 1e10],
                          [10, 10, 10, 2e10, 2e10], [([0, 0, 0, 1, -1], 0.5, 0.5), ([1, 0, 0, 1e-10, 0], 1, INF)])

# A method's line of the presolve's statistics: name, calls, success calls
# (%), transactions, applied (%).
METHOD_LINE = re.compile(r"\[plps\]\s+(\w+) \|\s+\d+ \|\s+[\d.]+ \|\s+(\d+) \|\s+([\d.]+) \|")


def applied_reductions(text: str, method: str) -> int:
    """The transactions of `method` PLPS applied, by its statistics."""
    for name, transactions, share in METHOD_LINE.findall(text):
        if name == method:
            return round(int(transactions) * float(share) / 100)
    return 0


def relaxed(m: Model) -> Model:
    return Model(m.name, m.minimize, m.objective, m.lower, m.upper, [False] * m.num_col, m.rows, m.row_lower,
                 m.row_upper)


def log_text(folder) -> str:
    text = ""
    for place, _, names in os.walk(folder):
        for name in names:
            with open(os.path.join(place, name), errors="replace") as handle:
                text += handle.read()
    return text


def run(m: Model, keys: dict, folder):
    """The road's answer and the text of its log."""
    logs = folder / "logs"
    answer = solve(m, {**keys, "log_file_folder": str(logs)}, str(folder))
    return answer, log_text(logs)


def check_answer(answer, expected, m: Model):
    assert answer.outcome == STATUSES[expected.status], answer
    assert answer.errors == []
    if expected.status == OPTIMAL:
        assert agrees(answer.objective, float(expected.objective)), (answer.objective, expected.objective)
        assert len(answer.point) == m.num_col


@pytest.mark.parametrize("m", [pytest.param(m, id=m.name) for m in LPS])
@pytest.mark.parametrize("keys", [pytest.param(keys, id=road) for road, keys in LP_ROADS.items()])
def test_an_lps_answer_holds_by_its_certificate_on_the_plps_and_parallel_roads(tmp_path, m, keys):
    expected = solve_mip(m)
    answer, text = run(m, keys, tmp_path)
    check_answer(answer, expected, m)
    name = {OPTIMAL: "OPTIMUM", UNBOUNDED: "UNBOUNDED", INFEASIBLE: "INFEASIBLE"}[expected.status]
    # (The primal simplex gives no Farkas ray: its infeasibility is solved
    # again by the dual simplex, whose ray holds.)
    assert MANAGER_CERTIFIED.format(name) in text


@pytest.mark.parametrize("m", [pytest.param(m, id=m.name) for m in RELAXATIONS])
@pytest.mark.parametrize("keys", [pytest.param(keys, id=road) for road, keys in RELAXATION_ROADS.items()])
def test_a_relaxations_optimum_holds_by_the_duals_of_the_model_as_read(tmp_path, m, keys):
    expected = solve_mip(relaxed(m))
    assert expected.status == OPTIMAL and expected.objective != solve_mip(m).objective  # the relaxation's own
    answer, text = run(m, keys, tmp_path)
    check_answer(answer, expected, m)
    # PLPS presolves the relaxation with its dual records: its postsolve's
    # duals prove the optimum where they come back.
    assert DIRECT_DUALS in text or (keys == RELAXATION_ROADS["plps"] and POSTSOLVED_DUALS in text)
    assert "fails its certificate" not in text


@pytest.mark.parametrize("m", [pytest.param(m, id=m.name) for m in OPEN_RELAXATIONS])
@pytest.mark.parametrize("keys", [pytest.param(keys, id=road) for road, keys in RELAXATION_ROADS.items()
                                  if road.startswith("pmip")])
def test_a_relaxations_claim_of_no_optimum_holds_by_the_model_as_read(tmp_path, m, keys):
    expected = solve_mip(relaxed(m))
    answer, text = run(m, keys, tmp_path)
    check_answer(answer, expected, m)
    assert DIRECT_CERTIFICATE in text


@pytest.mark.parametrize("method, m", [pytest.param(method, m, id=m.name) for method, m in REDUCED_LPS])
def test_plps_postsolved_duals_prove_the_optimum_without_a_second_solve(tmp_path, method, m):
    expected = solve_mip(m)
    answer, text = run(m, {**PLPS, "plps.show_stat": "true"}, tmp_path)
    check_answer(answer, expected, m)
    assert applied_reductions(text, method) > 0
    assert POSTSOLVED_DUALS in text
    assert DIRECT_SOLVE not in text


def test_with_component_detection_the_postsolved_duals_prove_an_optimum_of_independent_components(tmp_path):
    expected = solve_mip(COMPONENTS_LP)
    answer, text = run(COMPONENTS_LP, {**PLPS, **COMPONENT_DETECTION}, tmp_path)
    check_answer(answer, expected, COMPONENTS_LP)
    assert "with dual-postsolve activated" in text
    assert POSTSOLVED_DUALS in text
    assert DIRECT_SOLVE not in text


def test_an_optimum_the_postsolved_duals_do_not_prove_is_settled_by_the_model_as_read(tmp_path):
    expected = solve_mip(WRONG_BOUND)
    answer, text = run(WRONG_BOUND, PLPS, tmp_path)
    check_answer(answer, expected, WRONG_BOUND)
    assert "The dual bound of PLPS's postsolved row duals does not prove the OPTIMUM" in text
    assert POSTSOLVED_DUALS not in text
    assert DIRECT_CERTIFICATE in text

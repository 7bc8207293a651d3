"""Every MIP road and the SCIP road against the exact answer, on models as
users write them where a printed point used to break a row once its integer
columns were at their integers: disjunctive scheduling with a big M from the
sum of the times to 1e9, a fixed column whose big term cancels the side,
equalities over integer columns with large bounds, and integral rows with
sides of 1e7-1e9. A road answers the exact status, and an OPTIMUM's printed
point holds by the row rule in exact arithmetic: the integer columns at their
printed integers and the fixed columns move their terms to the side, and the
rest holds the remaining side within 1e-6 of the largest of 1, that side and
its terms, plus four units in the last place of the sum of every |a_ij x_j|.
The seeds are fixed."""

from __future__ import annotations

import math

import pytest

from case_files import case_file
from mip_families import Model, lp_text, point_faults
from mip_roads import INFEASIBLE, OPTIMUM, ROADS, answer_fault, solve, solve_file
from reader_table import scip_library
from row_rule_families import FAMILIES, SEEDS, exact_answer, generate


@pytest.fixture(scope="module")
def sample():
    """Each model of the sample with its exact optimum (None: infeasible)."""
    models = [generate(family, seed) for family in FAMILIES for seed in SEEDS]
    return [(model, exact_answer(model)) for model in models]


def test_the_sample_holds_feasible_and_infeasible_models(sample):
    assert any(expected is None for _, expected in sample)
    for family in FAMILIES:
        assert any(expected is not None for model, expected in sample if model.name.startswith(family)), family


def _model(objective, lower, upper, integer, rows) -> Model:
    model = Model("judged", True, objective, lower, upper, integer)
    for coefficients, row_lower, row_upper in rows:
        model.add_row(coefficients, row_lower, row_upper)
    return model


# The judge on the printed points the roads gave before (each breaks a row at
# its printed integers) and on the right answers.
@pytest.mark.parametrize("model, point, broken", [
    (_model([4.9, 8.3, 0], [16.2, 3.3, 0], [math.inf, math.inf, 1], [False, False, True],
            [([1, -1, 1e8], -math.inf, 99999985), ([-1, 1, -1e8], -math.inf, -20.19)]),
     [16.2, 3.3, 1 - 2.79e-7], True),
    (_model([4.9, 8.3, 0], [16.2, 3.3, 0], [math.inf, math.inf, 1], [False, False, True],
            [([1, -1, 1e8], -math.inf, 99999985), ([-1, 1, -1e8], -math.inf, -20.19)]),
     [23.49, 3.3, 0], False),
    (_model([0, 0], [0, 0], [math.inf, 1], [False, True], [([1, -1e9], -math.inf, 0)]), [441.462, 0], True),
    (_model([0, -1, 1000], [1, 0, 0], [1, 1000, 1], [True, False, True], [([1e9, 1, -1e10], -math.inf, 1e9)]),
     [1, 1000, 0], True),
    (_model([1, 1], [0, 0], [1e6, 1e6], [True, True], [([2, -2], 1, 1)]), [1e6, 1e6], True),
    (_model([3, 2], [0, 0], [math.inf, math.inf], [True, True],
            [([2, 3], -math.inf, 54000001), ([4, 1], -math.inf, 40000003)]), [6600001, 13600000], True),
    (_model([3, 2], [0, 0], [math.inf, math.inf], [True, True],
            [([2, 3], -math.inf, 54000001), ([4, 1], -math.inf, 40000003)]), [6600001, 13599999], False),
    (_model([0, 0, 0], [0, 0, 0], [1e12, 1e12, 10], [True, True, False], [([1e11, -1e11, 1], 5, 5)]),
     [7, 7, 5], False),
])
def test_the_judge_holds_a_row_at_the_printed_integers(model, point, broken):
    assert bool(point_faults(model, point)) == broken


# The MIP roads (the gap closed), the default gap (1e-4) and the SCIP road.
DEFAULT_GAP = {"linh.mip_rel_gap": "1e-4"}
ROAD_KEYS = {**ROADS, "default gap": DEFAULT_GAP, "scip": {"linh.algorithm_enable": "false",
                                                          "scip.algorithm_enable": "true", "scip_limits/time": "60"}}


def road_keys(road: str) -> dict:
    keys = dict(ROAD_KEYS[road])
    if road == "scip":
        library = scip_library()
        if not library:
            pytest.skip("no SCIP 10 library: install pyscipopt==6.3.0 (scripts/setup)")
        keys["scip.lib_scip_path"] = library
    return keys


@pytest.mark.parametrize("road", list(ROAD_KEYS))
def test_every_road_prints_a_point_that_keeps_the_row_rule(sample, road, tmp_path):
    keys = road_keys(road)
    gap = 1e-4 if road == "default gap" else 0.0
    wrong = []
    for model, expected in sample:
        fault = answer_fault(model, solve(model, keys, str(tmp_path)), expected, gap)
        if fault is not None:
            wrong.append(f"{model.name}: {fault}\n{lp_text(model)}")
    assert not wrong, "\n".join(wrong)


# The fault fixtures of rows broken at the printed integers, and the exact
# integral answers with terms of 1e11 that must still pass: (file, optimum;
# None for an infeasible model). An OPTIMUM passed the point check of the
# road's own verdict.
CASES = [
    ("mip_disjunctive_bigm_overlap.lp", 142.491),
    ("mip_parity_row_presolve_off.lp", None),
    ("mip_fixed_big_term_cancels.lp", 0.0),
    ("mip_integral_rows_large_sides.lp", 47000001.0),
    ("mip_big_terms_point_check.lp", 44869349101.5),
    ("mip_big_terms_on_a_side.lp", 68236760975.4),
    ("mip_bigm_huge_objective.lp", -2999999999500000.0),
]


@pytest.mark.parametrize("road", list(ROAD_KEYS))
def test_the_case_files_get_their_right_answers(road, tmp_path):
    keys = road_keys(road)
    gap = 1e-4 if road == "default gap" else 1e-6
    wrong = []
    for name, optimum in CASES:
        answer = solve_file(str(case_file(name)), keys, str(tmp_path / name))
        errors = "".join(f"\n  log: {line}" for line in answer.errors)
        if optimum is None:
            if answer.outcome != INFEASIBLE:
                wrong.append(f"{name}: outcome {answer.outcome} (objective {answer.objective}), INFEASIBLE{errors}")
        elif answer.outcome != OPTIMUM or answer.objective is None or \
                abs(answer.objective - optimum) > gap * max(1.0, abs(optimum)):
            wrong.append(f"{name}: outcome {answer.outcome} (objective {answer.objective}), the optimum is {optimum}"
                         f"{errors}")
    assert not wrong, "\n".join(wrong)

"""Models whose rows have no matrix entry at all (an MPS row no column
names, `0 x >= 1`, `x - x >= 1`): each such row is a row with its sides, so
the model is answered on every LP and MIP road, from a file and from a
storage built in Python, as it is beside a row that has entries."""

from __future__ import annotations

import pytest
from cli_helpers import velmar
from mip_roads import EMPTY_ROW_LP_ROADS, EMPTY_ROW_MIP_ROADS, command_roads

LP_ROADS = {**command_roads(EMPTY_ROW_LP_ROADS), "kova": ["-kova.algorithm_enable=true"]}
MIP_ROADS = command_roads(EMPTY_ROW_MIP_ROADS)


def empty_row_mps(kind="L", rhs=None, integer=False):
    """One row `kind` that no column names; x with cost -1 and upper bound 100."""
    column = " x obj -1\n"
    if integer:
        column = " M1 'MARKER' 'INTORG'\n" + column + " M2 'MARKER' 'INTEND'\n"
    sides = "" if rhs is None else f"RHS\n rhs c {rhs}\n"
    return f"NAME empty\nROWS\n N obj\n {kind} c\nCOLUMNS\n{column}{sides}BOUNDS\n UP BND x 100\nENDATA\n"


def empty_row_lp(row, integer=False):
    general = "General\n x\n" if integer else ""
    return f"\\ empty\nMaximize\n obj: x\nSubject To\n c1: {row}\nBounds\n x <= 100\n{general}End\n"


OPTIMUM_100 = ["outcome: OPTIMUM (30)", "objective: -100", "x = 100"]
MAXIMUM_100 = ["outcome: OPTIMUM (30)", "objective: 100", "x = 100"]
INFEASIBLE = ["outcome: INFEASIBLE (20)"]

CASES = [
    ("mps_L_row_without_entries", empty_row_mps(), OPTIMUM_100),
    ("mps_G_row_0_ge_1", empty_row_mps("G", 1), INFEASIBLE),
    ("mps_E_row_0_eq_0", empty_row_mps("E", 0), OPTIMUM_100),
    ("lp_zero_coefficient", empty_row_lp("0 x >= 1"), INFEASIBLE),
    ("lp_terms_that_cancel", empty_row_lp("x - x >= 1"), INFEASIBLE),
    ("lp_zero_row_that_holds", empty_row_lp("0 x <= 1"), MAXIMUM_100),
]
MIP_CASES = [
    ("mps_L_row_without_entries_integer", empty_row_mps(integer=True), OPTIMUM_100),
    ("lp_zero_coefficient_integer", empty_row_lp("0 x >= 1", integer=True), INFEASIBLE),
    ("lp_terms_that_cancel_integer", empty_row_lp("x - x >= 1", integer=True), INFEASIBLE),
]


@pytest.mark.parametrize(
    ("text", "args", "lines"),
    [pytest.param(text, args, lines, id=f"{name}-{road}")
     for cases, roads in ((CASES, LP_ROADS), (MIP_CASES, MIP_ROADS))
     for name, text, lines in cases for road, args in roads.items()],
)
def test_a_model_of_rows_without_entries_is_answered_on_every_road(tmp_path, text, args, lines):
    name = "model.lp" if text.startswith("\\") else "model.mps"
    (tmp_path / name).write_text(text)
    done = velmar([f"-lp={name}", *args, "-c=(no)"], tmp_path)
    assert done.returncode == 0, done.stdout + done.stderr
    assert done.stdout.splitlines() == lines, done.stderr


@pytest.mark.parametrize("algorithm", ["linh", "kova"])
@pytest.mark.parametrize(
    ("side", "expected"),
    [pytest.param(1.0, 20, id="0_ge_1"), pytest.param(-1.0, 30, id="0_ge_minus_1")],
)
def test_a_storage_whose_only_row_has_no_entry_is_answered(brisel, manager, quiet_keys, algorithm, side, expected):
    from fennox import LinearModel

    assert manager.init({**quiet_keys, f"{algorithm}.algorithm_enable": "true"})
    model = LinearModel(manager, "empty", getattr(brisel.algorithm_type, algorithm))
    x = model.add_var("x", upper_bound=100.0)
    model.add_constraint(x - x >= side)
    model.maximize(x)
    assert model.get_nonzero_count() == 0
    assert model.solve() == expected
    if expected == 30:
        assert model.get_objective_value() == pytest.approx(100.0)

"""One model file, one answer: tiny MPS and LP files through the command on
every road that reads or checks them (the portfolio's readers, LINH's own
readers, PLPS, the parallel MIP, the interior point and first-order solvers,
KOVA), and files the readers refuse or warn about."""

from __future__ import annotations

import re

import pytest
from cli_helpers import velmar

LINH = ["-linh.algorithm_enable=true"]
ROADS = {
    "linh": LINH,
    "linh_reader": [*LINH, "-linh.use_zb_reader=false"],
    "plps": [*LINH, "-linh.plps_use=true"],
    "ipm": [*LINH, "-linh.solver=ipm"],
    "pdlp": [*LINH, "-linh.solver=pdlp"],
    "kova": ["-kova.algorithm_enable=true"],
}
MIP_ROADS = {
    "linh": LINH,
    "linh_reader": [*LINH, "-linh.use_zb_reader=false"],
    "plps": [*LINH, "-linh.plps_use=true"],
    "pmip": [*LINH, "-linh.pmip_use=true", "-linh.pmip_threads=2"],
}


def ranged_mps(rhs, rng, cost, integer=False):
    """min cost * x on the E row x = rhs with a RANGES value, x in [0, 10]."""
    column = f" x obj {cost} c 1\n"
    if integer:
        column = f" m 'MARKER' 'INTORG'\n{column} m 'MARKER' 'INTEND'\n"
    return (f"NAME ranged\nROWS\n N obj\n E c\nCOLUMNS\n{column}RHS\n rhs c {rhs}\nRANGES\n rng c {rng}\n"
            "BOUNDS\n UP bnd x 10\nENDATA\n")


def infinite_side_mps(rhs):
    """min -x with x + y <= rhs (no bound at all when rhs is infinite) and
    x <= 24."""
    return (f"NAME sides\nROWS\n N obj\n L c\n L d\nCOLUMNS\n x obj -1 c 1\n x d 1\n y c 1\nRHS\n rhs c {rhs} d 24\n"
            "ENDATA\n")


# max x with the single bound UP -4: [-inf, -4], so x = -4 (with [0, -4] the
# model would be infeasible).
NEGATIVE_UP_MPS = "NAME negup\nOBJSENSE\n MAX\nROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 1\nRHS\n rhs c 10\n" \
    "BOUNDS\n UP bnd x -4\nENDATA\n"

# LINH's own file of a model without rows: its placeholder row has the left
# side -inf.
ROW_LESS_LP = "\\ written by LINH\nmax\n obj: +1 x +1 y\nst\n dummy_row: +1 x >= -inf\nbounds\n x <= 3\n y <= 2\nend\n"

ANSWER_CASES = [
    ("ranged_E_positive_range", ranged_mps(4, 3, -1), ROADS, -7.0, {"x": 7.0}),
    ("ranged_E_negative_range", ranged_mps(4, -3, 1), ROADS, 1.0, {"x": 1.0}),
    ("ranged_E_mip", ranged_mps(4, 3, -1, integer=True), MIP_ROADS, -7.0, {"x": 7.0}),
    ("negative_up_bound", NEGATIVE_UP_MPS, {key: ROADS[key] for key in ("linh", "linh_reader", "kova")}, -4.0,
     {"x": -4.0}),
    ("rhs_inf", infinite_side_mps("inf"), {"linh_reader": ROADS["linh_reader"]}, -24.0, {"x": 24.0}),
    ("rhs_1e30", infinite_side_mps("1e30"), {key: ROADS[key] for key in ("linh", "linh_reader", "kova")}, -24.0,
     {"x": 24.0}),
    ("row_less_model_written_by_linh", ROW_LESS_LP, {key: ROADS[key] for key in ("linh", "linh_reader")}, 5.0,
     {"x": 3.0, "y": 2.0}),
]


def answer(stdout):
    """The objective and the values of an OPTIMUM answer."""
    lines = stdout.splitlines()
    assert lines[0] == "outcome: OPTIMUM (30)", stdout
    objective = float(lines[1].removeprefix("objective: "))
    values = {}
    for line in lines[2:]:
        match = re.fullmatch(r"(\S+) = (\S+)", line)
        if match:
            values[match.group(1)] = float(match.group(2))
    return objective, values


@pytest.mark.parametrize(
    ("text", "args", "objective", "values"),
    [pytest.param(text, args, objective, values, id=f"{name}-{road}")
     for name, text, roads, objective, values in ANSWER_CASES for road, args in roads.items()],
)
def test_one_file_gives_one_answer_on_every_road(tmp_path, text, args, objective, values):
    name = "model.lp" if text.startswith("\\") else "model.mps"
    (tmp_path / name).write_text(text)
    done = velmar([f"-lp={name}", *args, "-c=(no)"], tmp_path)
    assert done.returncode == 0, done.stdout + done.stderr
    got_objective, got_values = answer(done.stdout)
    assert got_objective == pytest.approx(objective, abs=1e-6)
    for column, value in values.items():
        assert got_values.get(column, 0.0) == pytest.approx(value, abs=1e-6), column


DUPLICATE_ROW_MPS = "NAME dup\nROWS\n N obj\n L c\n L c\nCOLUMNS\n x obj -1 c 1\nRHS\n rhs c 4\nENDATA\n"
NAN_MPS = "NAME nan\nROWS\n N obj\n L c\nCOLUMNS\n x obj -1 c nan\nRHS\n rhs c 4\nENDATA\n"
HUGE_SIDE_MPS = "NAME huge\nROWS\n N obj\n G c\nCOLUMNS\n x obj 1 c 1\nRHS\n rhs c 1e300\nBOUNDS\n UP bnd x 4\nENDATA\n"
CROSSED_BOUNDS_MPS = "NAME crossed\nROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 1\nRHS\n rhs c 10\n" \
    "BOUNDS\n LO bnd x 1e300\n UP bnd x 4\nENDATA\n"


@pytest.mark.parametrize(
    ("name", "text", "args", "code", "outcome", "error"),
    [
        pytest.param("model.mps", DUPLICATE_ROW_MPS, ROADS["linh"], 1, "ERROR (101)",
                     "Equation (row) name <c> (index = 0) is duplicated in MPS file! \t__ Info: {Line number <5>;",
                     id="duplicate_row"),
        pytest.param("model.mps", DUPLICATE_ROW_MPS, ROADS["linh_reader"], 1, "ERROR (101)",
                     'Row name "c" in line 5 of MPS file is given to a second row', id="duplicate_row-linh_reader"),
        pytest.param("model.mps", NAN_MPS, ROADS["kova"], 1, "ERROR (101)",
                     "MPS format parsing error: incorrect double value (nan) in <COLUMNS>.", id="nan_value"),
        pytest.param("model.mps", HUGE_SIDE_MPS, ROADS["kova"], 1, "ERROR (101)",
                     "Row <c> (0) has a border that is not a usable number: [inf, inf]. (101)", id="huge_side-kova"),
        pytest.param("model.mps", CROSSED_BOUNDS_MPS, ROADS["kova"], 0, "INFEASIBLE (20)", None,
                     id="crossed_bounds-kova"),
    ],
)
def test_files_refused_with_their_reason(tmp_path, name, text, args, code, outcome, error):
    (tmp_path / name).write_text(text)
    done = velmar([f"-lp={name}", *args, "-c=(no)"], tmp_path)
    assert done.returncode == code, done.stderr
    assert done.stdout.splitlines() == [f"outcome: {outcome}"]
    if error is not None:
        # The reason once, as the first error.
        errors = [line for line in done.stderr.splitlines() if line.startswith("velmar: error: ")]
        assert errors[0].startswith("velmar: error: " + error), done.stderr
        assert sum(error in line for line in errors) == 1, done.stderr


# The last number cut short: 10 became 1.
CUT_LP = "Maximize\n obj: x + y\nSubject To\n c1: x + y <= 1"


@pytest.mark.parametrize("solvers", [ROADS["kova"], [*ROADS["kova"], *LINH]], ids=["kova", "kova_and_linh"])
def test_an_lp_file_without_end_is_solved_with_a_warning(tmp_path, solvers):
    (tmp_path / "cut.lp").write_text(CUT_LP)
    done = velmar(["-lp=cut.lp", *solvers, "-c=(no)"], tmp_path)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines()[0] == "outcome: OPTIMUM (30)"
    # Once, however many solvers read the file.
    assert done.stderr.splitlines() == [
        "velmar: CPLX_LP file <cut.lp> ends without <end>: it may be cut short, and the model is read as it stands"]

"""One model file, one answer: tiny MPS and LP files through the command on
every road that reads or checks them (the portfolio's readers, LINH's own
readers, PLPS, the parallel MIP, the interior point and first-order solvers,
KOVA), and files the readers refuse or warn about."""

from __future__ import annotations

import re

import pytest
from cli_helpers import velmar
from mip_roads import FILE_LP_ROADS, FILE_MIP_ROADS, FRACTIONAL_FILE_ROADS, command_roads, road_arguments

LINH = road_arguments("default")
ROADS = {**command_roads(FILE_LP_ROADS), "kova": ["-kova.algorithm_enable=true"]}
MIP_ROADS = command_roads(FILE_MIP_ROADS)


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

# max x + 2 y with x + y <= 4 on one row whose name holds a blank, x <= 3,
# "y one" <= 2, written by column as fixed MPS places its fields.
FIXED_BLANK_NAMES_MPS = (
    "NAME          fixed\n"
    "ROWS\n N  obj\n L  cap one\n"
    "COLUMNS\n"
    "    x         obj       -1             cap one   1\n"
    "    y one     obj       -2             cap one   1\n"
    "RHS\n    RHS       cap one   4\n"
    "BOUNDS\n UP BND       x         3\n UP BND       y one     2\nENDATA\n")

# The same file with a bound of "z two", which no column is: refused, and
# the message names the column as written.
FIXED_UNDEFINED_BOUND_MPS = FIXED_BLANK_NAMES_MPS.replace(" UP BND       y one     2\n",
                                                          " UP BND       z two     2\n")

# min x with x >= -5 and the lower bound -inf.
MINUS_INF_BOUND_MPS = "NAME lo\nROWS\n N obj\n G c\nCOLUMNS\n x obj 1 c 1\nRHS\n rhs c -5\nBOUNDS\n LO bnd x -inf\nENDATA\n"

# min -x with x + 0 y <= 4 where the cell (c, x) is given twice: its first
# value counts, as on every reader.
REPEATED_CELL_MPS = "NAME dup\nROWS\n N obj\n L c\nCOLUMNS\n x obj -1 c 1\n x c 2\nRHS\n rhs c 4\n" \
    "BOUNDS\n UP bnd x 10\nENDATA\n"


def quadratic_mps(section):
    """min -x - y + (2 x^2 + 2 x y + 2 y^2) / 2 with x + y <= 10; the Hessian
    in full (QSECTION, QMATRIX) or by its lower triangle (QUADOBJ): optimum
    -1/3 at x = y = 1/3."""
    hessian = " x x 2\n x y 1\n y y 2\n" if section == "QUADOBJ" else " x x 2\n x y 1\n y x 1\n y y 2\n"
    return (f"NAME qp\nROWS\n N obj\n L c\nCOLUMNS\n x obj -1 c 1\n y obj -1 c 1\nRHS\n rhs c 10\n{section}\n"
            f"{hessian}ENDATA\n")


QP_ROADS = {key: ROADS[key] for key in ("linh", "linh_reader")}

ANSWER_CASES = [
    *[(f"rhs_{spelling}", infinite_side_mps(spelling), {key: ROADS[key] for key in ("linh", "linh_reader", "kova")},
       -24.0, {"x": 24.0}) for spelling in ("INF", "+Infinity", "infinity")],
    ("bound_minus_inf", MINUS_INF_BOUND_MPS, {key: ROADS[key] for key in ("linh", "linh_reader", "kova")}, -5.0,
     {"x": -5.0}),
    ("fixed_names_with_blanks", FIXED_BLANK_NAMES_MPS, {key: ROADS[key] for key in ("linh", "linh_reader", "kova")},
     -6.0, {"x": 2.0}),
    ("repeated_cell", REPEATED_CELL_MPS, {key: ROADS[key] for key in ("linh", "linh_reader", "kova")}, -4.0,
     {"x": 4.0}),
    *[(f"hessian_in_{section}", quadratic_mps(section), QP_ROADS, -1.0 / 3.0, {"x": 1.0 / 3.0, "y": 1.0 / 3.0})
      for section in ("QSECTION obj", "QMATRIX", "QUADOBJ")],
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
    check_answer(tmp_path, text, args, objective, values)


def check_answer(tmp_path, text, args, objective, values):
    """The command on the file answers OPTIMUM with this objective and these
    values."""
    name = "model.lp" if text.startswith("\\") else "model.mps"
    (tmp_path / name).write_text(text)
    done = velmar([f"-lp={name}", *args, "-c=(no)"], tmp_path)
    assert done.returncode == 0, done.stdout + done.stderr
    got_objective, got_values = answer(done.stdout)
    assert got_objective == pytest.approx(objective, abs=1e-6)
    for column, value in values.items():
        assert got_values.get(column, 0.0) == pytest.approx(value, abs=1e-6), column


# Integer columns with fractional bounds: min x with x >= 0.3 is 1 at x = 1;
# min -x1 + 3 x4 with x1 in [-2.5, 7.9] is -37 at x1 = 7, x4 = -10.
FRACTIONAL_LOWER_LP = "\\ frac\nMinimize\n obj: x\nSubject To\n c1: x + y >= 0\n c2: x <= 20\nBounds\n x >= 0.3\n" \
    "General\n x\nEnd\n"
FRACTIONAL_TWO_LP = "\\ frac\nMinimize\n obj: - x1 + 3 x4\nSubject To\n c1: - x1 + 0.5 x4 >= -12.1\nBounds\n" \
    " -2.5 <= x1 <= 7.9\n -10 <= x4 <= 10\nGeneral\n x1 x4\nEnd\n"
# Bounds within the feasibility tolerance (1e-6) of an integer are that
# integer on every road: a >= 1.0000001 is 1 (-154.89 at a = 1, b = 7; rounded
# up it would be -144.18 at a = 2), x <= 2.9999999 is 3, [1.0000001, 1.0000005]
# holds 1 (min x + y with x + y >= 3 is 3 at y = 2).
NEAR_LOWER_LP = "\\ near\nMinimize\n obj: - 9.99 a - 20.7 b\nSubject To\n cap: 5 a + 8.2 b <= 64\nBounds\n" \
    " 1.0000001 <= a <= 20\n 0 <= b <= 12.5\nGeneral\n a b\nEnd\n"
NEAR_UPPER_LP = "\\ near\nMinimize\n obj: - x\nSubject To\n c1: x + y <= 10\nBounds\n x <= 2.9999999\nGeneral\n x\nEnd\n"
NEAR_ONE_INTEGER_LP = "\\ near\nMinimize\n obj: x + y\nSubject To\n c1: x + y >= 3\nBounds\n 1.0000001 <= x <= 1.0000005\n" \
    " y <= 10\nGeneral\n x\nEnd\n"
FRACTIONAL_ROADS = command_roads(FRACTIONAL_FILE_ROADS)
FRACTIONAL_CASES = [
    ("lower", FRACTIONAL_LOWER_LP, 1.0, {"x": 1.0}),
    ("two_columns", FRACTIONAL_TWO_LP, -37.0, {"x1": 7.0, "x4": -10.0}),
    ("near_lower", NEAR_LOWER_LP, -154.89, {"a": 1.0, "b": 7.0}),
    ("near_upper", NEAR_UPPER_LP, -3.0, {"x": 3.0}),
    ("near_one_integer", NEAR_ONE_INTEGER_LP, 3.0, {"x": 1.0, "y": 2.0}),
]


@pytest.mark.parametrize(
    ("text", "args", "objective", "values"),
    [pytest.param(text, args, objective, values, id=f"{name}-{road}")
     for name, text, objective, values in FRACTIONAL_CASES for road, args in FRACTIONAL_ROADS.items()],
)
def test_fractional_bounds_of_integer_columns_round_inward_on_every_road(tmp_path, text, args, objective, values):
    check_answer(tmp_path, text, args, objective, values)


# A semi-integer s in {0} or [3.0000001, 5]: its lower limit is 3 at the
# tolerance, so s = 3 gives 6 (the limit read strictly would give 8, s = 0
# with v = 1.9 gives 9.31). LINH's own reader has no semi-integer section.
NEAR_SEMI_INTEGER_LP = "\\ near\nMinimize\n obj: 4.9 v + 2 s\nSubject To\n need: s + v >= 1.9\nBounds\n 0 <= v <= 3\n" \
    " 3.0000001 <= s <= 5\nsemi-integer\n s\nEnd\n"
SEMI_INTEGER_ROADS = {road: args for road, args in FRACTIONAL_ROADS.items() if road != "linh_reader"}


@pytest.mark.parametrize("road", SEMI_INTEGER_ROADS)
def test_a_semi_integer_lower_limit_near_an_integer_is_that_integer_on_every_road(tmp_path, road):
    check_answer(tmp_path, NEAR_SEMI_INTEGER_LP, SEMI_INTEGER_ROADS[road], 6.0, {"s": 3.0, "v": 0.0})


# Integer x in [0.3, 0.7]: no integer value, so LINH answers INFEASIBLE;
# KOVA answers the relaxation (x = 0.3) and says the model has no point.
NO_INTEGER_LP = "\\ none\nMinimize\n obj: x\nSubject To\n c1: x + y >= 0\nBounds\n 0.3 <= x <= 0.7\nGeneral\n x\nEnd\n"


@pytest.mark.parametrize("road", ["linh", "linh_reader", "plps", "presolve_off"])
def test_an_integer_column_without_an_integer_value_makes_the_mip_infeasible(tmp_path, road):
    (tmp_path / "model.lp").write_text(NO_INTEGER_LP)
    done = velmar(["-lp=model.lp", *FRACTIONAL_ROADS[road], "-c=(no)"], tmp_path)
    assert done.returncode == 0, done.stdout + done.stderr
    assert done.stdout.splitlines()[0] == "outcome: INFEASIBLE (20)", done.stdout + done.stderr


def test_kova_answers_the_relaxation_of_an_integer_column_without_an_integer_value(tmp_path):
    (tmp_path / "model.lp").write_text(NO_INTEGER_LP)
    done = velmar(["-lp=model.lp", *ROADS["kova"], "-c=(no)"], tmp_path)
    assert done.returncode == 0, done.stdout + done.stderr
    lines = done.stdout.splitlines()
    assert lines[0] == "outcome: OPTIMUM of the LP relaxation: integrality ignored (1 integer columns)", done.stdout
    assert float(lines[1].removeprefix("objective: ")) == pytest.approx(0.3, abs=1e-9)
    assert ("integer column <x> has no integer value within its bounds [0.3, 0.7]: the model is infeasible with its "
            "integrality") in done.stderr


def test_kova_finds_the_integer_of_bounds_within_the_tolerance_of_one(tmp_path):
    (tmp_path / "model.lp").write_text(NEAR_ONE_INTEGER_LP)
    done = velmar(["-lp=model.lp", *ROADS["kova"], "-c=(no)"], tmp_path)
    assert done.returncode == 0, done.stdout + done.stderr
    assert done.stdout.splitlines()[0] == "outcome: OPTIMUM of the LP relaxation: integrality ignored (1 integer columns)"
    assert "has no integer value within its bounds" not in done.stderr


DUPLICATE_ROW_MPS = "NAME dup\nROWS\n N obj\n L c\n L c\nCOLUMNS\n x obj -1 c 1\nRHS\n rhs c 4\nENDATA\n"
NAN_MPS = "NAME nan\nROWS\n N obj\n L c\nCOLUMNS\n x obj -1 c nan\nRHS\n rhs c 4\nENDATA\n"
HUGE_SIDE_MPS = "NAME huge\nROWS\n N obj\n G c\nCOLUMNS\n x obj 1 c 1\nRHS\n rhs c 1e300\nBOUNDS\n UP bnd x 4\nENDATA\n"
CROSSED_BOUNDS_MPS = "NAME crossed\nROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 1\nRHS\n rhs c 10\n" \
    "BOUNDS\n LO bnd x 1e300\n UP bnd x 4\nENDATA\n"


SOS_MPS = "NAME s\nROWS\n N obj\n L c\nCOLUMNS\n x obj -1 c 1\n y obj -1 c 1\nRHS\n rhs c 10\n" \
    "SOS\n S1 SOS s1\n    x 1\n    y 2\nENDATA\n"
SOS_LP = "\\ sos\nMaximize\n x + y + z\nSubject To\n c1: x + y + z <= 10\nBounds\n x <= 4\n y <= 4\n z <= 4\nSOS\n" \
    " s1: S1:: x:1 y:2 z:3\nEnd\n"
UNKNOWN_SECTION_MPS = "NAME u\nROWS\n N obj\n L c\nCOLUMNS\n x obj -1 c 1\nRHS\n rhs c 4\nINDICATORS\n IF c x 1\n" \
    "ENDATA\n"
# BV x, BV y, UP z 10 before the columns: the optimum 4.5 needs them.
BOUNDS_FIRST_MPS = "NAME b\nROWS\n N obj\n L c\nBOUNDS\n BV bnd x\n BV bnd y\n UP bnd z 10\nCOLUMNS\n" \
    " x obj -1 c 1\n y obj -1 c 1\n z obj -1 c 1\nRHS\n rhs c 4.5\nENDATA\n"
# Three bounds of columns that are not defined: each is refused, and the
# first of them leads the errors the command shows.
THREE_BAD_BOUNDS_MPS = "NAME b\nROWS\n N obj\n L c\nCOLUMNS\n x obj -1 c 1\nRHS\n rhs c 4\nBOUNDS\n UP bnd u 1\n" \
    " UP bnd v 2\n UP bnd w 3\nENDATA\n"
UNDEFINED_RHS_ROW_MPS = "NAME r\nROWS\n N obj\n L c\nCOLUMNS\n x obj -1 c 1\nRHS\n rhs c 4 e 5\nENDATA\n"
LP_HEAD = "\\ model\nMaximize\n obj: x + y\nSubject To\n"
BACKWARD_SIGN_LP = LP_HEAD + " c1: x + y => 1\n c2: x <= 3\nEnd\n"
LAZY_LP = LP_HEAD + " c1: x + y <= 10\nLazy Constraints\n c2: x <= 3\nEnd\n"
INDICATOR_LP = LP_HEAD + " c1: b = 1 -> x + y <= 3\n c2: x + y <= 10\nBinary\n b\nEnd\n"


@pytest.mark.parametrize(
    ("name", "text", "args", "code", "outcome", "error"),
    [
        *[pytest.param("model.mps", SOS_MPS, ROADS[road], 1, "ERROR (101)", error, id=f"mps_sos-{road}")
          for road, error in (("linh", "MPS section <SOS> is not supported: the special ordered sets would be left "
                                       "out of the model, so the file is refused. \t__ Info: {Line number <10>;"),
                              ("kova", "MPS section <SOS> is not supported"),
                              ("linh_reader", "SOS not supported by LINH: the section in line 10 of MPS file"))],
        *[pytest.param("model.lp", SOS_LP, ROADS[road], 1, "ERROR (101)", error, id=f"lp_sos-{road}")
          for road, error in (("linh", "Special ordered sets are not supported in CPLX_LP file: section <sos> cannot "
                                       "be read, so the file is refused. \t__ Info: {Line number <10>;"),
                              ("kova", "Special ordered sets are not supported in CPLX_LP file"),
                              ("linh_reader", "LP file line 10: SOS not supported by LINH"))],
        pytest.param("model.mps", UNKNOWN_SECTION_MPS, ROADS["linh"], 1, "ERROR (101)",
                     "Unknown section <INDICATORS> in MPS file: its records cannot be read, so the file is refused. "
                     "\t__ Info: {Line number <9>;", id="unknown_section"),
        *[pytest.param("model.mps", BOUNDS_FIRST_MPS, ROADS[road], 1, "ERROR (101)", error,
                       id=f"bounds_before_columns-{road}")
          for road, error in (("linh", "Column <x> of a <BOUNDS> record is not defined (in <COLUMNS> before it) in "
                                       "MPS file! \t__ Info: {Line number <6>;"),
                              ("linh_reader", 'Column name "x" in line 6 of the BOUNDS section of MPS file is not '
                                              "defined (in COLUMNS before it)"))],
        *[pytest.param("model.mps", FIXED_UNDEFINED_BOUND_MPS, ROADS[road], 1, "ERROR (101)", error,
                       id=f"fixed_bound_of_undefined_column-{road}")
          for road, error in (("linh", "Column <z two> of a <BOUNDS> record is not defined (in <COLUMNS> before it) "
                                       "in MPS file! \t__ Info: {Line number <12>;"),
                              ("kova", "Column <z two> of a <BOUNDS> record is not defined (in <COLUMNS> before it) "
                                       "in MPS file!"),
                              ("linh_reader", 'Column name "z two" in line 12 of the BOUNDS section of MPS file is '
                                              "not defined (in COLUMNS before it)"))],
        # A fixed-column file whose QSECTION names the constraint row: its
        # entries are no part of the objective, so the file is refused.
        pytest.param("model.mps", FIXED_BLANK_NAMES_MPS.replace("ENDATA\n", "QSECTION cap one\n    x         x         "
                                                                           "2\nENDATA\n"),
                     ROADS["linh_reader"], 1, "ERROR (101)",
                     'Quadratic rows not supported by LINH: row "cap one" in line 13 of the QSECTION section header of '
                     "MPS file is a constraint row", id="fixed_qsection_of_constraint_row-linh_reader"),
        *[pytest.param("model.mps", quadratic_mps("QUADOBJ").replace(" y y 2\n", " y w 2\n"), ROADS[road], 1,
                       "ERROR (101)", error, id=f"quadratic_entry_of_undefined_column-{road}")
          for road, error in (("linh", "Column <w> of a <QUADOBJ> record is not defined (in <COLUMNS> before it) in "
                                       "MPS file! \t__ Info: {Line number <13>;"),
                              ("linh_reader", 'Column name "w" in line 13 of the QUADOBJ section of MPS file is not '
                                              "defined (in COLUMNS before it)"))],
        *[pytest.param("model.mps", THREE_BAD_BOUNDS_MPS, ROADS[road], 1, "ERROR (101)",
                       "Column <u> of a <BOUNDS> record is not defined (in <COLUMNS> before it) in MPS file!",
                       id=f"three_bad_bounds-{road}") for road in ("kova", "linh")],
        *[pytest.param("model.mps", UNDEFINED_RHS_ROW_MPS, ROADS[road], 1, "ERROR (101)", error,
                       id=f"rhs_of_undefined_row-{road}")
          for road, error in (("linh", "Row <e> of a <RHS> record is not defined (in <ROWS> before it) in MPS file! "
                                       "\t__ Info: {Line number <8>;"),
                              ("kova", "Row <e> of a <RHS> record is not defined (in <ROWS> before it) in MPS file!"),
                              ("linh_reader", 'Row name "e" in line 8 of the RHS section of MPS file is not defined'))],
        *[pytest.param("model.lp", text, ROADS[road], 1, "ERROR (101)", error, id=f"{name}-{road}")
          for name, text, road, error in (
              ("backward_sign", BACKWARD_SIGN_LP, "linh",
               "Relation sign <=>> is not supported in CPLX_LP file (the signs are <=, >= and =). \t__ Info: "
               "{Line number <5>; pos in line <11>;"),
              ("backward_sign", BACKWARD_SIGN_LP, "linh_reader",
               "LP file line 5: the relation signs =< and => are not supported (write <= or >=)"),
              ("lazy_constraints", LAZY_LP, "linh",
               "Section <Lazy Constraints> is not supported in CPLX_LP file: its rows cannot be read, so the file is "
               "refused. \t__ Info: {Line number <6>; pos in line <0>;"),
              ("lazy_constraints", LAZY_LP, "linh_reader", "LP file line 6: the section Lazy Constraints is not "
                                                            "supported"),
              ("indicator", INDICATOR_LP, "linh",
               "Indicator constraints (->) are not supported in CPLX_LP file: row <c1> cannot be read, so the file is "
               "refused. \t__ Info: {Line number <5>; pos in line <11>;"),
              ("indicator", INDICATOR_LP, "linh_reader", "LP file line 5: indicator constraints (->) are not "
                                                          "supported"))],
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


@pytest.mark.parametrize("road", ["linh", "kova", "linh_reader"])
def test_a_cell_given_twice_is_warned_with_its_line(tmp_path, road):
    (tmp_path / "model.mps").write_text(REPEATED_CELL_MPS)
    done = velmar(["-lp=model.mps", *ROADS[road], "-c=(no)"], tmp_path)
    assert done.returncode == 0, done.stderr
    assert done.stderr.splitlines() == [
        "velmar: MPS file <model.mps>, line 7: the cell {row <c>; column <x>} is given a second value: the first "
        "value is kept"]


# min x + 2 y + 5 z with x + y + z >= rhs, x <= 0, y <= y_up and z
# semi-continuous: 0 or a value in [2, 5]. With rhs 1.2 and y_up 10 the
# optimum 2.4 leaves z at 0; with y_up 1 z must be on, at 2 (10).
def semi_mps(y_up, kind="SC"):
    return ("NAME sc\nROWS\n N obj\n G c\nCOLUMNS\n x obj 1 c 1\n y obj 2 c 1\n z obj 5 c 1\nRHS\n rhs c 1.2\n"
            f"BOUNDS\n UP bnd x 0\n UP bnd y {y_up}\n LO bnd z 2\n {kind} bnd z 5\nENDATA\n")


def semi_lp(y_up):
    return ("\\ semi\nMinimize\n obj: x + 2 y + 5 z\nSubject To\n c1: x + y + z >= 1.2\nBounds\n x <= 0\n"
            f" y <= {y_up}\n 2 <= z <= 5\nSemi-continuous\n z\nEnd\n")


SEMI_ROADS = {key: ROADS[key] for key in ("linh", "linh_reader")}


@pytest.mark.parametrize(
    ("name", "text", "objective", "z"),
    [pytest.param("model.mps", semi_mps(10), 2.4, 0.0, id="mps_off"),
     pytest.param("model.mps", semi_mps(1), 10.0, 2.0, id="mps_on"),
     pytest.param("model.mps", semi_mps(1, "SI"), 10.0, 2.0, id="mps_semi_integer_on"),
     pytest.param("model.lp", semi_lp(10), 2.4, 0.0, id="lp_off"),
     pytest.param("model.lp", semi_lp(1), 10.0, 2.0, id="lp_on")],
)
@pytest.mark.parametrize("road", list(SEMI_ROADS))
def test_semi_continuous_columns_are_zero_or_within_their_limits(tmp_path, name, text, objective, z, road):
    (tmp_path / name).write_text(text)
    done = velmar([f"-lp={name}", *SEMI_ROADS[road], "-c=(no)"], tmp_path)
    assert done.returncode == 0, done.stdout + done.stderr
    lines = done.stdout.splitlines()
    assert lines[0] == "outcome: OPTIMUM (30)", done.stdout + done.stderr
    assert float(lines[1].removeprefix("objective: ")) == pytest.approx(objective, abs=1e-5)
    values = dict(re.fullmatch(r"(\S+) = (\S+)", line).groups() for line in lines[2:] if " = " in line)
    assert float(values.get("z", 0.0)) == pytest.approx(z, abs=1e-5)


@pytest.mark.parametrize(("y_up", "objective"), [(10, 2.4), (1, 3.0)], ids=["off", "relaxed_on"])
def test_kova_answers_the_relaxation_of_semi_continuous_columns_and_says_so(tmp_path, y_up, objective):
    # The relaxation lets z take any value in [0, 5]: with y <= 1 it takes
    # 0.2 (3), below the model's optimum 10.
    (tmp_path / "model.mps").write_text(semi_mps(y_up))
    done = velmar(["-lp=model.mps", *ROADS["kova"], "-c=(no)"], tmp_path)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0] == ("outcome: OPTIMUM of the LP relaxation: semi-continuity ignored (1 semi-continuous or "
                        "semi-integer columns)")
    assert float(lines[1].removeprefix("objective: ")) == pytest.approx(objective, abs=1e-9)


# Rows and columns whose entries all lie below KOVA's smallest accepted pivot
# (1e-6): max x with 1e-7 x <= 5e-7 and x <= 8 is 5 (never INFEASIBLE: x = 0
# is feasible); max x with 1e-7 x + y <= 1 and x <= 2e7 is 1e7 at y = 0; the
# same row with a second column, 1e-7 x + 1e-7 y <= 5e-7, max 2 x + y is 10.
TINY_ROW_LP = "\\ tiny\nMaximize\n obj: x\nSubject To\n c: 1e-07 x <= 5e-07\nBounds\n x <= 8\nEnd\n"
TINY_COLUMN_LP = "\\ tiny\nMaximize\n obj: x\nSubject To\n c: 1e-07 x + y <= 1\nBounds\n x <= 2e7\nEnd\n"
TINY_TWO_COLUMNS_LP = "\\ tiny\nMaximize\n obj: 2 x + y\nSubject To\n c: 1e-07 x + 1e-07 y <= 5e-07\nBounds\n" \
    " x <= 8\n y <= 8\nEnd\n"
TINY_ROADS = {key: ROADS[key] for key in ("linh", "linh_reader", "plps", "kova")}


@pytest.mark.parametrize(
    ("text", "args", "objective", "values"),
    [pytest.param(text, args, objective, values, id=f"{name}-{road}")
     for name, text, objective, values in [("row", TINY_ROW_LP, 5.0, {"x": 5.0}),
                                           ("column", TINY_COLUMN_LP, 1e7, {"x": 1e7, "y": 0.0}),
                                           ("two_columns", TINY_TWO_COLUMNS_LP, 10.0, {"x": 5.0, "y": 0.0})]
     for road, args in TINY_ROADS.items()],
)
def test_rows_and_columns_of_tiny_entries_are_solved_on_every_road(tmp_path, text, args, objective, values):
    check_answer(tmp_path, text, args, objective, values)


def test_kova_solves_the_relaxation_of_a_mip_with_a_row_of_tiny_entries(tmp_path):
    (tmp_path / "model.lp").write_text(TINY_TWO_COLUMNS_LP.replace("End\n", "General\n x y\nEnd\n"))
    done = velmar(["-lp=model.lp", *ROADS["kova"], "-c=(no)"], tmp_path)
    assert done.returncode == 0, done.stdout + done.stderr
    lines = done.stdout.splitlines()
    assert lines[0] == "outcome: OPTIMUM of the LP relaxation: integrality ignored (2 integer columns)", done.stdout
    assert float(lines[1].removeprefix("objective: ")) == pytest.approx(10.0, abs=1e-6)


# Models as users write them, on KOVA. On/off rows x - M z <= 0 with M of 1e6
# to 1e8: the dual ratio test flips the switches and leaves the rest of the
# way on entries of 1e-8 (the optimum -999998600000 at x2 = 1e6, x3 = 1; never
# INFEASIBLE: 0 is feasible). Costs of 1e-7 against totals of 1e9: the dual
# tolerance would take them for zero before the optimum. A row with terms of
# 7e10 leaves a round-off of 7.6e-6 that no basis can avoid.
BIG_M_LP = "\\ bigm\nMinimize\n obj: - 900 x0 + 1300 x1 - 1000000 x2 + 1400000 x3 - 260 x4 + 300000 x5\n" \
    "Subject To\n r0: x0 - 100000000 x1 <= 0\n r1: x2 - 1000000 x3 <= 0\n r2: x4 - 10000000 x5 <= 0\n" \
    " r3: x4 <= 836.14\n r4: x1 + x3 + x5 <= 1\nBounds\n x1 <= 1\n x2 <= 1000000\n x3 <= 1\n x5 <= 1\nEnd\n"
TINY_COSTS_LP = "\\ tiny costs\nMinimize\n obj: - 8.1e-08 x0 - 1.28e-07 x1 - 3.01e-07 x2 - 4.31e-07 x3 - 8.8e-08 x4\n" \
    "Subject To\n r0: x1 <= 504100000\n r1: x0 + x1 + x2 + x3 + x4 <= 447245930.2\n" \
    " r2: 2 x0 + 4 x1 + 5 x2 + 4 x3 + 2 x4 <= 1563088379.7\n r3: x1 + x2 >= 232721524.1\n" \
    "Bounds\n x0 <= 835100\n x2 <= 235.5\n x3 <= 404.3\n x4 <= 446600000\nEnd\n"
BIG_TERMS_LP = "\\ big terms\nMinimize\n obj: z\nSubject To\n def: 80658.1099 x5 - z = 0\n" \
    " floor: z >= 68236760975.4\nBounds\n 0 <= x5 <= 1000000\n z free\nEnd\n"


@pytest.mark.parametrize(
    ("text", "objective", "values"),
    [pytest.param(BIG_M_LP, -999998600000.0, {"x2": 1e6, "x3": 1.0}, id="big_m"),
     pytest.param(TINY_COSTS_LP, -52.729730778, {"x1": 334297502.1, "x2": 235.5, "x3": 404.3, "x4": 112947788.3},
                  id="tiny_costs"),
     pytest.param(BIG_TERMS_LP, 68236760975.4, {"z": 68236760975.4}, id="big_terms")],
)
def test_kova_solves_models_of_wide_ranging_sizes(tmp_path, text, objective, values):
    check_answer(tmp_path, text, ROADS["kova"], objective, values)

"""The MPS and LP reader cases, one table per format, each case run through
every reader of its format (the system's readers on the LINH, KOVA and SCIP
roads, LINH's free and fixed MPS readers and its LP reader): a rule that one
reader holds and another does not fails here."""

from __future__ import annotations

import re

import pytest
from cli_helpers import velmar
from case_files import CASES
from reader_table import READERS, Case, Read, Refused, check_case, reader_params, run_reader


def card(kind="", name1="", name2="", value="", name3="", value3=""):
    """A data line of an MPS file with its fields where the fixed layout
    places them (type at 2, names at 5, 15 and 40, values at 25 and 50), so
    that the free readers and the fixed one read the same file."""
    line = f" {kind:<2} {name1:<8}  {name2:<8}  {value!s:<12}"
    if name3:
        line += f"   {name3:<8}  {value3}"
    return line.rstrip()


def mps(*lines):
    return "\n".join(lines) + "\n"


def objsense_mps(*sense_lines):
    """max (or min) x with x <= 4 on a row: 4 when maximised, 0 when not."""
    return mps("NAME          OSB", *sense_lines, "ROWS", card("N", "obj"), card("L", "c1"), "COLUMNS",
               card("", "x", "obj", "1.0", "c1", "1.0"), "RHS", card("", "RHS", "c1", "4.0"), "ENDATA")


MAXIMISED = Read(4.0, {"x": 4.0})
# The warning of a Binary column whose bounds line 9 overrides.
BINARY_BOUNDS = (r"^velmar: (CPLX_)?LP file <model\.lp>, line 9: column <{}> is Binary, so it takes the values 0 and 1 "
                 r"only: its bounds beyond them are overridden$")
MINIMISED = Read(0.0, {"x": 0.0})


def sides_mps(rhs):
    """min -x with x + y <= rhs (no bound at all when rhs is infinite) and
    x <= 24."""
    return mps("NAME sides", "ROWS", card("N", "obj"), card("L", "c"), card("L", "d"), "COLUMNS",
               card("", "x", "obj", -1, "c", 1), card("", "x", "d", 1), card("", "y", "c", 1), "RHS",
               card("", "rhs", "c", rhs, "d", 24), "ENDATA")


def one_row_mps(*sections):
    """min -x on the row x <= 4, then `sections` before ENDATA (from line 9)."""
    return mps("NAME r", "ROWS", card("N", "obj"), card("L", "c"), "COLUMNS", card("", "x", "obj", -1, "c", 1),
               "RHS", card("", "rhs", "c", 4), *sections, "ENDATA")


def ranged_mps(rhs, rng, cost):
    """min cost * x on the E row x = rhs with a RANGES value, x in [0, 10]."""
    return mps("NAME ranged", "ROWS", card("N", "obj"), card("E", "c"), "COLUMNS", card("", "x", "obj", cost, "c", 1),
               "RHS", card("", "rhs", "c", rhs), "RANGES", card("", "rng", "c", rng), "BOUNDS",
               card("UP", "bnd", "x", 10), "ENDATA")


def quadratic_mps(section, hessian):
    """min -x - y + (2 x^2 + 2 x y + 2 y^2) / 2 with x + y <= 10: optimum
    -1/3 at x = y = 1/3; `hessian` as the section wants it."""
    return mps("NAME qp", "ROWS", card("N", "obj"), card("L", "c"), "COLUMNS", card("", "x", "obj", -1, "c", 1),
               card("", "y", "obj", -1, "c", 1), "RHS", card("", "rhs", "c", 10), section,
               *[card("", a, b, v) for a, b, v in hessian], "ENDATA")


FULL_HESSIAN = (("x", "x", 2), ("x", "y", 1), ("y", "x", 1), ("y", "y", 2))
LOWER_HESSIAN = (("x", "x", 2), ("x", "y", 1), ("y", "y", 2))
QP_OPTIMUM = Read(-1.0 / 3.0, {"x": 1.0 / 3.0, "y": 1.0 / 3.0}, tolerance=1e-3)

# max x + 2 y with x + y <= 4 on one row whose name holds a blank, x <= 3,
# "y one" <= 2: the names are read by column.
FIXED_BLANK_NAMES_MPS = mps(
    "NAME          fixed", "ROWS", " N  obj", " L  cap one", "COLUMNS",
    "    x         obj       -1             cap one   1",
    "    y one     obj       -2             cap one   1",
    "RHS", "    RHS       cap one   4", "BOUNDS", " UP BND       x         3", " UP BND       y one     2", "ENDATA")

# LINH's own LP file of a model without rows: its placeholder row has the
# left side -inf.
ROW_LESS_LP = "\\ written by LINH\nmax\n obj: +1 x +1 y\nst\n dummy_row: +1 x >= -inf\nbounds\n x <= 3\n y <= 2\nend\n"
LP_HEAD = "\\ model\nMaximize\n obj: x + y\nSubject To\n"

# KOVA answers no quadratic objective: its cases of a Hessian are left out.
NO_QP = {"kova": None}

MPS_CASES = [
    # The sense of the objective: the words in any case, in the section's
    # line or on the header's.
    *[Case(f"objsense_{word}", "mps", objsense_mps("OBJSENSE", f"    {word}"), expected)
      for word, expected in (("MAXIMUM", MAXIMISED), ("MAX", MAXIMISED), ("maximize", MAXIMISED),
                             ("Maximise", MAXIMISED), ("MIN", MINIMISED), ("minimize", MINIMISED),
                             ("MINIMISE", MINIMISED), ("Minimum", MINIMISED))],
    *[Case(f"objsense_one_line_{word}", "mps", objsense_mps(f"OBJSENSE    {word}"), expected)
      for word, expected in (("MAXIMUM", MAXIMISED), ("max", MAXIMISED), ("MINIMIZE", MINIMISED))],
    Case("objsense_unknown_word", "mps", objsense_mps("OBJSENSE", "    FOO"), Refused(3, "FOO")),
    Case("objsense_one_line_unknown_word", "mps", objsense_mps("OBJSENSE    FOO"), Refused(2, "FOO")),
    # Sections that would change the model and are not read are refused.
    Case("sos_section", "mps", one_row_mps("SOS", " S1 SOS s1", "    x 1"), Refused(9, "SOS")),
    Case("unknown_section", "mps", one_row_mps("INDICATORS", " IF c x 1"), Refused(9, "INDICATORS")),
    # Records of rows and columns not (yet) defined.
    Case("bounds_before_columns", "mps",
         mps("NAME b", "ROWS", card("N", "obj"), card("L", "c"), "BOUNDS", card("BV", "bnd", "x"), "COLUMNS",
             card("", "x", "obj", -1, "c", 1), "RHS", card("", "rhs", "c", 4), "ENDATA"),
         Refused(6, r"\bx\b.*BOUNDS")),
    Case("bound_of_undefined_column", "mps", one_row_mps("BOUNDS", card("UP", "bnd", "u", 1), card("UP", "bnd", "v", 2)),
         Refused(10, r"\bu\b.*BOUNDS")),
    Case("rhs_of_undefined_row", "mps",
         mps("NAME r", "ROWS", card("N", "obj"), card("L", "c"), "COLUMNS", card("", "x", "obj", -1, "c", 1), "RHS",
             card("", "rhs", "c", 4, "e", 5), "ENDATA"),
         Refused(8, r"\be\b.*RHS")),
    Case("row_given_twice", "mps",
         mps("NAME dup", "ROWS", card("N", "obj"), card("L", "c"), card("L", "c"), "COLUMNS",
             card("", "x", "obj", -1, "c", 1), "RHS", card("", "rhs", "c", 4), "ENDATA"),
         Refused(5, r"\bc\b.*(duplicated|second row)")),
    Case("quadratic_entry_of_undefined_column", "mps", quadratic_mps("QUADOBJ", (("x", "x", 2), ("y", "w", 2))),
         Refused(12, r"\bw\b.*QUADOBJ")),
    # A cell given twice keeps its first value: min -x with x + 0 y <= 4.
    Case("cell_given_twice", "mps",
         mps("NAME dup", "ROWS", card("N", "obj"), card("L", "c"), "COLUMNS", card("", "x", "obj", -1, "c", 1),
             card("", "x", "c", 2), "RHS", card("", "rhs", "c", 4), "BOUNDS", card("UP", "bnd", "x", 10), "ENDATA"),
         Read(-4.0, {"x": 4.0}, warnings=(r"^velmar: MPS file <model\.mps>, line 7: the cell \{row <c>; column <x>\} "
                                          r"is given a second value: the first value is kept$",))),
    # Infinite sides and bounds, however spelled.
    *[Case(f"rhs_{spelling}", "mps", sides_mps(spelling), Read(-24.0, {"x": 24.0}))
      for spelling in ("INF", "+Infinity", "infinity", "inf", "1e30")],
    Case("lower_bound_minus_inf", "mps",
         mps("NAME lo", "ROWS", card("N", "obj"), card("G", "c"), "COLUMNS", card("", "x", "obj", 1, "c", 1), "RHS",
             card("", "rhs", "c", -5), "BOUNDS", card("LO", "bnd", "x", "-inf"), "ENDATA"),
         Read(-5.0, {"x": -5.0})),
    # max x with the single bound UP -4: [-inf, -4], so x = -4 (with [0, -4]
    # the model would be infeasible); the reader says so with the line.
    Case("negative_up_bound", "mps",
         mps("NAME negup", "OBJSENSE", "    MAX", "ROWS", card("N", "obj"), card("L", "c"), "COLUMNS",
             card("", "x", "obj", 1, "c", 1), "RHS", card("", "rhs", "c", 10), "BOUNDS", card("UP", "bnd", "x", -4),
             "ENDATA"),
         Read(-4.0, {"x": -4.0}, warnings=(r"^velmar: MPS file <model\.mps>, line 12: the upper bound -4 of column "
                                           r"<x> is negative and it has no lower bound: its lower bound is -inf$",))),
    Case("fixed_names_with_blanks", "mps", FIXED_BLANK_NAMES_MPS, Read(-6.0, {"x": 2.0})),
    Case("fixed_bound_of_undefined_column", "mps",
         FIXED_BLANK_NAMES_MPS.replace(" UP BND       y one     2\n", " UP BND       z two     2\n"),
         Refused(12, r"z two.*BOUNDS")),
    Case("fixed_qsection_of_constraint_row", "mps",
         FIXED_BLANK_NAMES_MPS.replace("ENDATA\n", "QSECTION cap one\n    x         x         2\nENDATA\n"),
         Refused(13, r"cap one"), differs=NO_QP),
    Case("ranged_E_positive_range", "mps", ranged_mps(4, 3, -1), Read(-7.0, {"x": 7.0})),
    Case("ranged_E_negative_range", "mps", ranged_mps(4, -3, 1), Read(1.0, {"x": 1.0})),
    # The Hessian of the objective in full (QSECTION of the objective,
    # QMATRIX) or by its lower triangle (QUADOBJ), in any column order.
    Case("hessian_in_QSECTION", "mps", quadratic_mps("QSECTION obj", FULL_HESSIAN), QP_OPTIMUM, differs=NO_QP),
    Case("hessian_in_QMATRIX", "mps", quadratic_mps("QMATRIX", FULL_HESSIAN), QP_OPTIMUM, differs=NO_QP),
    Case("hessian_in_QMATRIX_by_rows", "mps",
         quadratic_mps("QMATRIX", (("x", "x", 2), ("y", "x", 1), ("x", "y", 1), ("y", "y", 2))), QP_OPTIMUM,
         differs=NO_QP),
    Case("hessian_in_QUADOBJ", "mps", quadratic_mps("QUADOBJ", LOWER_HESSIAN), QP_OPTIMUM, differs=NO_QP),
    Case("nan_value", "mps",
         mps("NAME nan", "ROWS", card("N", "obj"), card("L", "c"), "COLUMNS", card("", "x", "obj", -1, "c", "nan"),
             "RHS", card("", "rhs", "c", 4), "ENDATA"),
         Refused(None, "nan|not a number")),
    Case("empty_file", "mps", "", Refused(None, "the file is empty")),
    # Extensions in any case.
    Case("capital_extension", "mps", ranged_mps(4, 3, -1), Read(-7.0, {"x": 7.0}), file_name="model.MPS"),
]

LP_CASES = [
    # The sense line: the words in any case, British spellings too.
    *[Case(f"sense_{word}", "lp", f"{word}\n obj: x\nSubject To\n c1: x <= 4\nEnd\n", expected)
      for word, expected in (("Maximize", MAXIMISED), ("maximise", MAXIMISED), ("MAX", MAXIMISED),
                             ("maximum", MAXIMISED), ("Minimize", MINIMISED), ("minimise", MINIMISED),
                             ("MINIMISE", MINIMISED), ("min", MINIMISED))],
    Case("sense_unknown_word", "lp", "Foo\n obj: x\nSubject To\n c1: x <= 4\nEnd\n", Refused(1, "Foo")),
    Case("sos_section", "lp",
         "\\ sos\nMaximize\n x + y + z\nSubject To\n c1: x + y + z <= 10\nBounds\n x <= 4\n y <= 4\n z <= 4\nSOS\n"
         " s1: S1:: x:1 y:2 z:3\nEnd\n", Refused(10, "SOS|special ordered")),
    *[Case(f"relation_{name}", "lp", LP_HEAD + f" c1: x + y {sign} 1\n c2: x <= 3\nEnd\n", Refused(5, "=<|=>"))
      for name, sign in (("backward_ge", "=>"), ("backward_le", "=<"))],
    *[Case(f"section_{name}", "lp", LP_HEAD + f" c1: x + y <= 10\n{title}\n c2: x <= 3\nEnd\n",
           Refused(6, title)) for name, title in (("lazy", "Lazy Constraints"), ("user_cuts", "User Cuts"))],
    Case("indicator", "lp", LP_HEAD + " c1: b = 1 -> x + y <= 3\n c2: x + y <= 10\nBinary\n b\nEnd\n",
         Refused(5, "indicator")),
    # A file cut short inside a section title or a row is refused; one that
    # lacks only its final End is read, with a warning.
    Case("cut_inside_a_title", "lp", "Maximize\n obj: x + y\nSubj", Refused(3, "Subj")),
    Case("cut_inside_a_row", "lp", "Maximize\n obj: x + y\nSubject To\n c1: x + y <=", Refused(4, "right (part|side)")),
    Case("cut_before_the_sign_of_a_row", "lp", "Maximize\n obj: x + y\nSubject To\n c1: x + y",
         Refused(4, "right part|relation sign")),
    Case("cut_inside_the_objective", "lp", "Maximize\n obj: x +", Refused(2, "objective|sign")),
    Case("cut_before_end", "lp", "Maximize\n obj: x + y\nSubject To\n c1: x + y <= 1",
         Read(1.0, warnings=(r"^velmar: (CPLX_)?LP file <model\.lp> ends without <end>: it may be cut short, and the model "
                            r"is read as it stands$",))),
    # Numbers that are not numbers: the line and the position.
    *[Case(f"side_{name}", "lp", LP_HEAD + f" c1: x + y <= {side}\nEnd\n", Refused(5, "pos"))
      for name, side in (("two_points", "1.2.3"), ("sum", "3 + 1"))],
    *[Case(f"bound_{name}", "lp", f"Minimize\n obj: x\nSubject To\n c1: x >= -5\nBounds\n {bound}\nEnd\n",
           Read(-5.0, {"x": -5.0})) for name, bound in (("minus_inf", "-inf <= x <= 4"), ("free_by_infinity",
                                                                                       "x >= -Infinity"))],
    Case("empty_file", "lp", "", Refused(None, "the file is empty")),
    Case("row_less_model_written_by_linh", "lp", ROW_LESS_LP, Read(5.0, {"x": 3.0, "y": 2.0})),
    Case("capital_extension", "lp", "Maximize\n obj: x\nSubject To\n c1: x <= 4\nEnd\n", MAXIMISED,
         file_name="model.LP"),
]

# Files typed by hand or cut and pasted: each shape read alike on every
# reader, or refused with its line and reason.
FIXED_OUT_OF_PLACE_MPS = (CASES / "mps_fixed_field_out_of_place.mps").read_text()
TEXT_AFTER_END_MPS = one_row_mps().replace("ENDATA\n", "ENDATA\nQUADOBJ\n    x         x         2.0\nENDATA\n")
BOUNDS_HEAD = "Minimize\n obj: - x - y\nSubject To\n c: x + y <= 10\nBounds\n"
NOT_A_BOUND = "text follows a bound|no number|relates a name to a number|relation sign|one sign"

HAND_TYPED_MPS_CASES = [
    # The free readers read a value one column early as any other; the
    # fixed reader finds it between its fields.
    Case("fixed_field_out_of_place", "mps", FIXED_OUT_OF_PLACE_MPS, Read(3.0, {"x": 3.0}),
         differs={"linh_fixed": Refused(6, "positions 48-49 must be blank")}),
    # The model ends at ENDATA: the QUADOBJ after it is not read, and the
    # user is told where the text begins.
    Case("text_after_endata", "mps", TEXT_AFTER_END_MPS,
         Read(-4.0, {"x": 4.0}, warnings=(r"^velmar: MPS file <model\.mps>: text follows ENDATA: the model ends at "
                                          r"ENDATA, and the rest of the file is not read \(line 10\)$",))),
    *[Case(f"value_{name}", "mps",
           mps("NAME X", "ROWS", card("N", "obj"), card("G", "c1"), "COLUMNS", card("", "x", "obj", value, "c1", 1),
               "RHS", card("", "RHS", "c1", -4), "BOUNDS", card("UP", "BND", "x", 10), "ENDATA"),
           Refused(6, "not a number|double value")) for name, value in (("plus_minus", "+-1"), ("two_minus", "--1"))],
    # Free fields: the fixed reader does not take the file at all.
    Case("value_plus_minus_in_free_fields", "mps", (CASES / "mps_number_plus_minus.mps").read_text(),
         Refused(6, "not a number|double value"), differs={"linh_fixed": None}),
    # OBJSENSE on a line of its own, MAXIMUM on the next.
    Case("objsense_maximum_in_a_file", "mps", (CASES / "mps_objsense_maximum.mps").read_text(), MAXIMISED),
    # Two columns, and a QUADOBJ section after ENDATA that is not read.
    Case("text_after_endata_in_a_file", "mps", (CASES / "mps_text_after_endata.mps").read_text(),
         Read(-8.0, {"x": 4.0, "y": 4.0}, warnings=(r"^velmar: MPS file <model\.mps>: text follows ENDATA: the model "
                                                    r"ends at ENDATA, and the rest of the file is not read \(line 14\)$",))),
    # The line of a last line without a line feed, and of CR-only and CR-LF
    # line ends.
    *[Case(f"bad_bound_{name}", "mps", one_row_mps("BOUNDS", card("UP", "bnd", "x", "1.2.3")).replace("\n", ends)
           .removesuffix(ends).replace(f"{ends}ENDATA", ""), Refused(10, "1.2.3|not a number|double value"))
      for name, ends in (("last_line_without_line_feed", "\n"), ("cr_only", "\r"), ("cr_lf", "\r\n"))],
    Case("cr_only_lines", "mps", one_row_mps().replace("\n", "\r"), Read(-4.0, {"x": 4.0})),
    # A byte order mark (an editor writes one unseen) is no part of the text.
    Case("a_byte_order_mark", "mps", (CASES / "mps_utf8_bom.mps").read_text(encoding="utf-8"),
         Read(-3.5, {"x": 3.0, "y": 0.5}), differs={"linh_fixed": None}),
    Case("a_byte_order_mark_in_the_fixed_layout", "mps", "\ufeff" + one_row_mps(), Read(-4.0, {"x": 4.0})),
]

HAND_TYPED_LP_CASES = [
    # A bound is read whole: text after it is refused with the line.
    *[Case(f"bound_then_{name}", "lp", BOUNDS_HEAD + f" {bound}\n y <= 10\nEnd\n", Refused(6, NOT_A_BOUND))
      for name, bound in (("minus_number", "x <= 3 - 1"), ("plus_number", "x <= 3 + 1"), ("name", "x <= 3 x"),
                          ("two_minus", "x <= --3"), ("two_points", "x <= 1.2.3"), ("number_and_name", "x >= 1e5x"),
                          ("word", "x <= abc"), ("comma", "x <= 1,5"), ("free_free", "x free free"))],
    # Bounds may follow one another on a line.
    Case("bounds_on_one_line_ranges", "lp", (CASES / "lp_bounds_on_one_line.lp").read_text(),
         Read(-3.0, {"x": 1.0, "y": 2.0})),
    Case("bounds_on_one_line_uppers", "lp", BOUNDS_HEAD + " x <= 1 y <= 2\nEnd\n", Read(-3.0, {"x": 1.0, "y": 2.0})),
    Case("bound_then_text_in_a_file", "lp", (CASES / "lp_bound_followed_by_text.lp").read_text(),
         Refused(6, NOT_A_BOUND)),
    # A sign of the coefficient after the sign between two terms, and a
    # strict sign read as its wide one.
    Case("sign_then_signed_coefficient", "lp", "Maximize\n obj: 2 x + -3 y\nSubject To\n c1: x + y <= 2\nEnd\n",
         Read(4.0, {"x": 2.0})),
    # Two signs before a term or a bracket combine; a third is refused.
    Case("three_signs", "lp", "Maximize\n obj: x + + + y\nSubject To\n c1: x + y <= 3\nEnd\n", Refused(2, "sign")),
    Case("minus_minus_before_bracket", "lp", "Minimize\n obj: - x - - [ x ^ 2 ] / 2\nSubject To\n c1: x <= 3\nEnd\n",
         Read(-0.5, {"x": 1.0}, tolerance=1e-3), differs=NO_QP),
    Case("plus_minus_before_bracket", "lp", "Maximize\n obj: x + - [ x ^ 2 ] / 2\nSubject To\n c1: x <= 3\nEnd\n",
         Read(0.5, {"x": 1.0}, tolerance=1e-3), differs=NO_QP),
    Case("three_signs_before_bracket", "lp",
         "Minimize\n obj: - x - - - [ x ^ 2 ] / 2\nSubject To\n c1: x <= 3\nEnd\n", Refused(2, "sign")),
    Case("strict_sign", "lp", "Maximize\n obj: x\nSubject To\n c1: x < 3\nEnd\n", Read(3.0, {"x": 3.0})),
    Case("two_rows_of_one_name", "lp", LP_HEAD + " c1: x <= 3\n c1: y <= 2\nEnd\n",
         Refused(6, r"\bc1\b.*(duplicated|second row)")),
    # A file refused before its end is not told that it lacks End.
    Case("text_before_the_sense_with_end", "lp", "Foo\n obj: x\nSubject To\n c1: x <= 4\nEnd\n",
         Refused(1, "Foo")),
    Case("cr_only_lines", "lp", "Maximize\r obj: x + y\rSubject To\r c1: x + y <= 4\r c2: x <= 1\rEnd\r",
         Read(4.0)),
    Case("cr_only_bad_bound", "lp", BOUNDS_HEAD.replace("\n", "\r") + " x <= 1.2.3\rEnd\r", Refused(6, NOT_A_BOUND)),
    # A byte order mark (an editor writes one unseen) is no part of the text.
    Case("a_byte_order_mark", "lp", (CASES / "lp_utf8_bom.lp").read_text(encoding="utf-8"),
         Read(3.5, {"x": 3.0, "y": 0.5})),
    # A sign apart from its number, in a row's right side and in bounds.
    Case("a_blank_after_a_sign", "lp", (CASES / "lp_sign_blank_number.lp").read_text(),
         Read(7.0, {"x": -3.0, "y": 10.0})),
    Case("a_blank_after_the_sign_of_a_bound", "lp",
         "Minimize\n obj: x\nSubject To\n c1: x + y >= - 100\nBounds\n - 10 <= x <= - 3\nEnd\n",
         Read(-10.0, {"x": -10.0})),
    # A section title begins its line: elsewhere its word is a column's name.
    Case("columns_named_like_section_words", "lp",
         "Maximize\n obj: 2 free + 3 bound + st + end\nSubject To\n c1: free + bound + st + end <= 1\nEnd\n",
         Read(3.0, {"bound": 1.0})),
    # A Binary column takes 0 and 1 only, whatever its bounds say; the user
    # is told on which line its bounds are overridden.
    Case("binary_with_bounds", "lp", (CASES / "lp_binary_with_bounds.lp").read_text(),
         Read(1.5, {"b": 1.0, "c": 1.0}, warnings=(BINARY_BOUNDS.format("b"), BINARY_BOUNDS.format("c"))),
         # KOVA solves the relaxation (it says so): its bounds are the 0/1 ones all the same.
         differs={"kova": Read(1.5, {"b": 1.0, "c": 1.0}, outcome="OPTIMUM of the LP relaxation: integrality ignored "
                               "(2 integer columns)", warnings=(BINARY_BOUNDS.format("b"), BINARY_BOUNDS.format("c")))}),
]


@pytest.mark.parametrize(("case", "reader", "expected"), reader_params(MPS_CASES + LP_CASES + HAND_TYPED_MPS_CASES + HAND_TYPED_LP_CASES))
def test_every_reader_of_a_format_reads_each_case_alike(tmp_path, case, reader, expected):
    check_case(case, reader, expected, tmp_path)


@pytest.mark.parametrize(("name", "reason"), [
    ("model", "has no extension"),
    ("model.txt", "<txt>, which names no model format"),
])
def test_a_file_whose_extension_names_no_format_is_refused_with_the_extensions_taken(tmp_path, name, reason):
    # Every reader of the command is chosen by the extension: the system's
    # on the LINH road, LINH's own readers with -linh.use_zb_reader=false.
    for args, extensions in ((READERS["lp"]["system"], r"\.mps, \.qps, \.mpsc, \.lp, \.mtx and \.zblp, in any case"),
                             (READERS["lp"]["linh_lp"], r"\.mps and \.lp, in any case")):
        (tmp_path / name).write_text("Maximize\n obj: x\nSubject To\n c1: x <= 4\nEnd\n")
        done = velmar([f"-lp={name}", *args, "-c=(no)"], tmp_path)
        assert done.returncode == 1, done.stdout + done.stderr
        errors = [line for line in done.stderr.splitlines() if line.startswith("velmar: error: ")]
        assert errors and re.search(extensions, errors[0]), done.stderr
        if args is READERS["lp"]["system"]:
            assert reason in errors[0], done.stderr


@pytest.mark.parametrize("reader", ["system", "linh_free", "linh_fixed"])
def test_linh_writes_an_lp_file_changing_only_the_names_it_cannot_hold(tmp_path, reader):
    # The names "cap one" and "y one" hold a blank: written as cap_one and
    # y_one, x and obj as they are, and the user is told; the file written
    # reads back to the same model on every LP reader.
    case = Case("blank_names", "mps", FIXED_BLANK_NAMES_MPS, Read(-6.0, {"x": 2.0}))
    done = run_reader(case, reader, tmp_path, extra=["-linh.write_model_file=out.lp"])
    assert done.returncode == 0, done.stdout + done.stderr
    assert done.stderr.splitlines() == [
        "velmar: LP file <out.lp>: 2 names the format cannot hold (a blank or a character it does not take, or a word "
        "it reads otherwise) are written changed, the first <y one> as <y_one>; the other names are written as they "
        "are"]
    written = (tmp_path / "out.lp").read_text()
    assert re.search(r"\bcap_one:", written) and re.search(r"\by_one\b", written) and re.search(r"\bx\b", written)
    back = Case("written", "lp", written, Read(-6.0, {"x": 2.0, "y_one": 2.0}))
    for lp_reader in READERS["lp"]:
        check_case(back, lp_reader, back.expected, tmp_path)


def test_linh_writes_the_words_of_the_format_as_names_changed_and_every_lp_reader_reads_them_back(tmp_path):
    # Columns and rows named by words of the LP format (sense words, titles,
    # "free"): max maximise + 2 minimise + free with maximise + minimise +
    # free <= 4 and minimise <= 3 is 7; the file LINH writes reads back to 7
    # on every LP reader.
    words = mps("NAME words", "OBJSENSE", "    MAX", "ROWS", card("N", "obj"), card("L", "st"), card("L", "end"),
                "COLUMNS", card("", "maximise", "obj", 1, "st", 1), card("", "minimise", "obj", 2, "st", 1),
                card("", "minimise", "end", 1), card("", "free", "obj", 1, "st", 1), "RHS",
                card("", "rhs", "st", 4, "end", 3), "ENDATA")
    case = Case("reserved_names", "mps", words, Read(7.0))
    done = run_reader(case, "system", tmp_path, extra=["-linh.write_model_file=out.lp"])
    assert done.returncode == 0, done.stdout + done.stderr
    written = (tmp_path / "out.lp").read_text()
    for word in ("maximise", "minimise", "free", "st", "end"):
        assert not re.search(rf"(?<![\w.]){word}(?![\w.])", written.split("\n", 1)[1].lower().replace("\nend\n", "\n")
                             .replace("\nst\n", "\n").replace("\nbounds\n", "\n")), written
    back = Case("written", "lp", written, Read(7.0))
    for lp_reader in READERS["lp"]:
        check_case(back, lp_reader, back.expected, tmp_path)

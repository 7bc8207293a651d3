"""One table of model file cases per format, held by every reader of the
format: DIMACS CNF and WCNF, OPB and Matrix Market. A case is the text of a
file and what each reader must make of it: a model (seen through its
answer: the outcome, the objective, the values, the warnings on standard
error) or a refusal whose first error names the file's line. A rule that
one reader holds and another does not fails the case on that reader; where
two readers must differ (a form one of them does not take), the case says
so with `differs`.

The readers of a format and the frame that runs and checks a case are
those of every reader table (reader_table.py): the system's DIMACS reader
(through GLCS and through ZIRU, which turns what it reads into a MaxSAT
formula) and the solvers' own readers; ZIRU's OPB reader
(`-ziru.wbo_formula_type=1`) and the encoders' one (`pbct.PBParser`, whose
constraints a brute force over their 0/1 points answers as the command
would); the system's Matrix Market reader through LINH and KOVA."""

from __future__ import annotations

import pytest

from cli_helpers import velmar
from reader_table import (UNSATISFIABLE, ZIRU, ZIRU_OPB, Case, Read, Refused, check_case, reader_params,
                          satisfiable)

from case_files import CASES


# ---- DIMACS CNF and WCNF

# The line ends a file may use: a LF, a CR-LF and a lone CR each end a line.
LINE_ENDS = {"lf": "\n", "crlf": "\r\n", "cr": "\r"}


def line_end_cases(name, format, lines, expected):
    """The case with each line end, the last line with and without its own."""
    return [Case(f"{name}_{end_name}{suffix}", format, end.join(lines) + last, expected)
            for end_name, end in LINE_ENDS.items()
            for suffix, last in (("", end), ("_without_a_last_line_end", ""))]


CNF_CASES = [
    Case("plain", "cnf", "p cnf 2 2\n1 0\n-2 0\n", satisfiable("1 -2")),
    # Any run of blanks and TABs separates the header's words.
    Case("runs_of_blanks_in_the_header", "cnf", "p  cnf  2  2\n1 0\n-2 0\n", satisfiable("1 -2")),
    Case("tabs_in_the_header", "cnf", "p\tcnf\t2\t2\n1 0\n-2 0\n", satisfiable("1 -2")),
    Case("blanks_and_tabs_mixed", "cnf", "p \t cnf \t 2 \t 2\n1 0\n-2 0\n", satisfiable("1 -2")),
    Case("comments_and_crlf", "cnf", "c made by hand\r\np cnf 2 2\r\n1 0\r\n-2 0\r\n", satisfiable("1 -2")),
    Case("two_clauses_on_a_line", "cnf", "p cnf 2 2\n1 0 -2 0\n", satisfiable("1 -2")),
    Case("a_clause_over_two_lines", "cnf", "p cnf 2 2\n-1\n0\n1 2\n0\n", satisfiable("-1 2")),
    Case("comment_after_the_header", "cnf", "p cnf 2 2\nc note\n1 0\n-2 0\n", satisfiable("1 -2")),
    Case("unsatisfiable", "cnf", "p cnf 1 2\n1 0\n-1 0\n", UNSATISFIABLE),
    Case("the_empty_clause", "cnf", "p cnf 1 2\n1 0\n0\n", UNSATISFIABLE),
    Case("no_header", "cnf", "1 0\n-2 0\n",
         Refused(None, r"header|expected <c> or <p>")),
    Case("a_word_for_a_literal", "cnf", "p cnf 2 2\n1 0\n-2 x 0\n",
         Refused(3, r"pars|unexpected|expected")),
    # A count the file does not reach: it may have been cut short.
    Case("fewer_clauses_than_the_header", "cnf", "p cnf 2 3\n1 0\n-2 0\n", Refused(None, r"clause")),
    Case("more_clauses_than_the_header", "cnf", "p cnf 2 1\n1 0\n-2 0\n", Refused(None, r"clause")),
    Case("a_literal_above_the_header", "cnf", "p cnf 2 2\n1 0\n-3 0\n", Refused(None, r"variable")),
    Case("a_literal_beyond_32_bits", "cnf", "p cnf 2 1\n4294967297 0\n", Refused(2, r"32|too large|exceeded")),
    Case("the_empty_formula", "cnf", "p cnf 0 0\n", satisfiable()),
    Case("free_variables_declared", "cnf", "p cnf 3 2\n1 0\n-2 0\n", satisfiable()),
    Case("an_indented_header", "cnf", "  p cnf 2 2\n1 0\n-2 0\n", satisfiable("1 -2")),
    # A file cut inside its last clause, or whose header's counts are not on
    # its line (the next line's literal would become a count).
    Case("the_last_clause_cut_short", "cnf", "p cnf 3 2\n1 -2 0\n2 3", Refused(None, r"clause|closing 0")),
    Case("the_header_without_its_clause_count", "cnf", "p cnf 2\n1 0\n",
         Refused(None, r"clauses|counts on its line|new-line")),
    # ---- A last clause without its closing 0, the header's count met by the
    # clauses before it: refused, never dropped or read as complete.
    Case("the_last_clause_without_its_0", "cnf", "p cnf 3 2\n1 0\n2 0\n-1 -2\n",
         Refused(4, r"closing 0|terminating '0'")),
    Case("the_last_clause_without_its_0_at_the_end_of_the_file", "cnf",
         (CASES / "cnf_last_clause_without_zero.cnf").read_text(), Refused(4, r"closing 0|terminating '0'")),
    # Named by the line the clause begins on, counted as the text is read.
    *line_end_cases("a_last_clause_over_two_lines_without_its_0", "cnf",
                    ["c x", "p cnf 3 2", "1 0", "2 0", "-1", "", "-2"], Refused(5, r"closing 0|terminating '0'")),
    # ----
    # A byte order mark (an editor writes one unseen) is no part of the text.
    Case("a_byte_order_mark", "cnf", (CASES / "cnf_utf8_bom.cnf").read_text(encoding="utf-8"), satisfiable("-1 2")),
    # Dialects: forms that some readers take and the others refuse. A reader
    # of one header gives the one reason for a second.
    Case("a_second_header", "cnf", "p cnf 2 2\n1 0\np cnf 2 2\n-2 0\n", Refused(3, r"a second header line"),
         differs={"glcs": satisfiable("1 -2"), "ziru": satisfiable("1 -2")}),
    # The readers that take a later header count the clauses from it.
    Case("a_second_header_within_the_counts", "cnf", (CASES / "cnf_later_header.cnf").read_text(),
         Refused(3, r"a second header line"),
         differs={"glcs": Refused(None, r"wrong number of clauses"), "ziru": Refused(None, r"wrong number of clauses")}),
    # A later header of another kind: which of the two holds is not sure.
    Case("a_later_header_of_another_kind", "cnf", "p cnf 2 2\n1 0\np wcnf 2 2 10\n-2 0\n",
         Refused(3, r"pars|expected|exceeded|another kind")),
    Case("a_note_after_hash", "cnf", "p cnf 2 2\n1 0 # note 3 0\n-2 0\n", Refused(2, r"#|exceeded"),
         differs={"system": satisfiable("1 -2"), "ziru_system": satisfiable("1 -2")}),
    Case("a_percent_line_ends_the_data", "cnf", "p cnf 2 2\n1 0\n-2 0\n%\n0\n", Refused(4, r"%|exceeded"),
         differs={"system": satisfiable("1 -2"), "ziru_system": satisfiable("1 -2")}),
    Case("a_comment_right_after_a_literal", "cnf", "p cnf 2 2\n1 0\n-2c note\n0\n",
         Refused(3, r"integer parsing|unexpected char"),
         differs={"cdst": satisfiable("1 -2"), "ksat": satisfiable("1 -2"), "glcs": satisfiable("1 -2")}),
    Case("a_plus_sign", "cnf", "p cnf 2 2\n+1 0\n-2 0\n", satisfiable("1 -2"),
         differs={"cdst": Refused(2, r"expected digit"), "ksat": Refused(2, r"exceeded")}),
    # Text after the 0 that closes a clause: the system's reader names it;
    # the solvers' own readers read the line up to the 0.
    Case("text_after_a_clauses_0", "cnf", "p cnf 2 2\n1 0\n-2 0 c trailing\n", Refused(3, r"follows the 0"),
         differs={"glcs": satisfiable("1 -2"), "cdst": satisfiable("1 -2"), "ksat": satisfiable("1 -2"),
                  "ziru": satisfiable("1 -2")}),
    # A comment line inside a clause: the clause goes on after it, so the
    # text holds two clauses, not the three its header counts.
    Case("a_comment_line_inside_a_clause", "cnf", "p cnf 2 3\n1 2\nc mid\n-1 0\n-2 0\n",
         Refused(None, r"number of clauses|clause missing"),
         differs={"ziru": Refused(3, r"Unexpected char in a clause")}),
    # A last line without its line feed is named by its own number.
    Case("a_bad_last_line_without_a_line_feed", "cnf", "c a\np cnf 3 3\n1 2 0\n-1 0\nc x\nc y\n1 x 0",
         Refused(7, r"pars|unexpected|expected|exceeded")),
    Case("a_bad_last_line_after_crlf_line_ends", "cnf", "c a\r\np cnf 3 3\r\n1 2 0\r\n-1 0\r\nc x\r\nc y\r\n1 x 0",
         Refused(7, r"pars|unexpected|expected|exceeded")),
    Case("carriage_returns_alone", "cnf", "p cnf 2 2\r1 0\r-2 0\r", satisfiable("1 -2")),
    # Comments, a clause over lines and a bad literal, each with every line end.
    *line_end_cases("comments_and_a_clause_over_two_lines", "cnf",
                    ["c made by hand", "", "p cnf 2 2", "c note", "1 0", "c another", "-1", "2 0"],
                    satisfiable("1 2")),
    *line_end_cases("a_word_for_a_literal_after_comments", "cnf", ["c a", "p cnf 2 2", "c b", "1 0", "-2 x 0"],
                    Refused(5, r"pars|unexpected|expected")),
]

WCNF_CASES = [
    Case("weighted", "wcnf", "p wcnf 1 2 10\n10 1 0\n3 -1 0\n", Read(objective=3, values_line="1")),
    Case("a_byte_order_mark", "wcnf", "\ufeffp wcnf 1 2 10\n10 1 0\n3 -1 0\n",
         Read(objective=3, values_line="1")),
    Case("runs_of_blanks_in_the_weighted_header", "wcnf", "p  wcnf \t1  2\t 10\n10 1 0\n3 -1 0\n",
         Read(objective=3, values_line="1")),
    Case("hard_clauses_by_h", "wcnf", "p wcnf 1 2 10\nh 1 0\n3 -1 0\n", Read(objective=3, values_line="1")),
    Case("a_fractional_weight", "wcnf", "p wcnf 1 2 10\n10 1 0\n2.5 -1 0\n", Refused(3, r"weight")),
    Case("a_bad_last_line_without_a_line_feed", "wcnf", "p wcnf 2 3 10\n10 1 0\n2 -1 0\nc a\nc b\nc c\nh 1 x 0",
         Refused(7, r"pars|unexpected")),
    *line_end_cases("comments_and_weights", "wcnf", ["c made by hand", "p wcnf 1 3 10", "c note", "10 1 0", "",
                                                     "3 -1 0", "h 1 0"], Read(objective=3, values_line="1")),
    *line_end_cases("a_bad_weight_after_comments", "wcnf", ["c a", "p wcnf 1 2 10", "c b", "10 1 0", "2.5 -1 0"],
                    Refused(5, r"weight")),
    # Dialects: ZIRU's own reader ends a clause at its 0, not with its line.
    Case("a_later_header_with_another_top_weight", "wcnf", "p wcnf 2 2 10\n10 1 0\np wcnf 2 2 20\n3 -2 0\n",
         Refused(3, r"pars|expected|exceeded|another top weight")),
    Case("a_comment_after_a_weighted_clauses_0", "wcnf", "p wcnf 1 2 10\n10 1 0 c hard\n3 -1 0\n",
         Refused(2, r"Integer parsing"), differs={"ziru": Read(objective=3, values_line="1")}),
    Case("weighted_clauses_over_lines_and_on_one_line", "wcnf", "p wcnf 2 3 10\n10 -1\n2 0 3\n1 0 4 -2 0\n",
         Refused(2, r"closing 0"), differs={"ziru": Read(objective=3, values_line="-1 -2")}),
    # A last clause without its closing 0, hard or soft: refused with its line.
    *line_end_cases("a_hard_last_clause_without_its_0", "wcnf", ["p wcnf 2 2 10", "10 1 0", "c a", "h 1 2"],
                    Refused(4, r"closing 0")),
    *line_end_cases("a_soft_last_clause_without_its_0", "wcnf", ["p wcnf 2 2 10", "h 1 0", "c a", "3 -1"],
                    Refused(4, r"closing 0")),
]


@pytest.mark.parametrize(("case", "reader", "expected"), reader_params(CNF_CASES + WCNF_CASES))
def test_dimacs_readers(tmp_path, case, reader, expected):
    check_case(case, reader, expected, tmp_path)


# ---- OPB

HEAD = "* #variable= 2 #constraint= 1\n"

OPB_CASES = [
    Case("objective_and_row", "opb", HEAD + "min: +1 x1 +2 x2 ;\n+1 x1 +1 x2 >= 1 ;\n", Read(1)),
    Case("equality_with_a_negated_literal", "opb", HEAD + "min: -1 x1 -1 x2 ;\n+1 x1 +1 ~x2 = 1 ;\n",
         Read(-2)),
    Case("no_objective", "opb", HEAD + "+1 x1 +1 x2 >= 2 ;\n", Read(outcome="FEASIBLE (10)")),
    Case("rows_without_a_point", "opb", "* #variable= 1 #constraint= 1\n+2 x1 = 1 ;\n",
         Read(outcome="INFEASIBLE (20)")),
    Case("last_line_without_a_line_break", "opb", HEAD + "min: +1 x1 +2 x2 ;\n+1 x1 +1 x2 >= 1 ;",
         Read(1)),
    Case("comments_between_rows", "opb", "* #variable= 2 #constraint= 2\n* one\nmin: +1 x1 +2 x2 ;\n* two\n"
         "+1 x1 +1 x2 >= 1 ;\n* three\n+1 x2 >= 1 ;\n", Read(2)),
    # Without its ';' a row or the objective may have been cut short (or, to
    # a reader that does not go by lines, run into the next row).
    Case("row_without_semicolon_in_the_middle", "opb",
         "* #variable= 2 #constraint= 2\nmin: +1 x1 +2 x2 ;\n+1 x1 +1 x2 >= 1\n+1 x2 >= 1 ;\n",
         Refused(3, r"the constraint has no closing ';'")),
    Case("row_without_semicolon_at_the_end", "opb", HEAD + "min: +1 x1 +2 x2 ;\n+1 x1 +1 x2 >= 1\n",
         Refused(3, r"the constraint has no closing ';'")),
    Case("row_cut_after_its_bound", "opb", HEAD + "min: +1 x1 +2 x2 ;\n+1 x1 +1 x2 >= 1",
         Refused(3, r"the constraint has no closing ';'")),
    Case("objective_without_semicolon", "opb", HEAD + "min: +1 x1 +2 x2\n+1 x1 +1 x2 >= 1 ;\n",
         Refused(2, r"the objective has no closing ';'")),
    Case("objective_cut_at_the_end", "opb", "* #variable= 2 #constraint= 0\nmin: +1 x1 +2 x2",
         Refused(2, r"the objective has no closing ';'")),
    # The header's variable count: a warning when the file uses fewer.
    Case("fewer_variables_than_the_header", "opb", "* #variable= 3 #constraint= 1\nmin: +1 x1 ;\n+1 x1 +1 x2 >= 1 ;\n",
         Read(0, warnings=(r"^velmar: OPB file <model\.opb>, line 1: the header says #variable= 3, "
                                           r"but the file uses 2 variables$",))),
    # Beyond the header's count: the encoders' reader numbers its product
    # variables from there, so it refuses the file; ZIRU warns.
    Case("more_variables_than_the_header", "opb", "* #variable= 1 #constraint= 1\nmin: +1 x1 ;\n+1 x1 +1 x2 >= 1 ;\n",
         Read(0, warnings=(r"^velmar: OPB file <model\.opb>, line 1: the header says #variable= 1, "
                                           r"but the file uses 2 variables$",)),
         differs={"pbct": Refused(None, "outside the header's variable count")}),
    Case("a_fractional_coefficient", "opb", HEAD + "min: +1 x1 ;\n+1.5 x1 +1 x2 >= 1 ;\n",
         Refused(3, r"fractional number <1\.5>"), differs={"pbct": Refused(3, "a term without a variable")}),
    # Forms only one of the readers takes.
    Case("less_or_equal", "opb", HEAD + "min: -1 x1 -1 x2 ;\n+1 x1 +1 x2 <= 1 ;\n", Read(-1),
         differs={"pbct": Refused(None, r"line 3: the relation <= is not read \(a constraint takes >=, = or B\)")}),
    Case("no_header", "opb", "min: +1 x1 +2 x2 ;\n+1 x1 +1 x2 >= 1 ;\n", Read(1),
         differs={"pbct": Refused(None, "no OPB header line")}),
    Case("a_product_of_variables", "opb", HEAD + "min: +1 x1 ;\n+1 x1 x2 >= 1 ;\n",
         Refused(3, "products of variables are not supported"), differs={"pbct": Read(1)}),
    # ---- ';' right after a term or a bound, and what may follow a ';'
    Case("semicolon_right_after_a_term", "opb",
         "* #variable= 3 #constraint= 1\nmin: +1 x1 +2 x2 +3 x3;\n+1 x1 +1 x2 +1 x3 >= 2;\n", Read(3)),
    Case("comments_after_the_semicolons", "opb",
         HEAD + "min: +1 x1 +2 x2 ; * cheap first\n+1 x1 +1 x2 >= 1 ; * one of them\n", Read(1)),
    Case("two_rows_on_a_line", "opb", "* #variable= 2 #constraint= 2\nmin: +1 x1 +2 x2 ;\n+1 x1 >= 1 ; +1 x2 >= 1 ;\n",
         Read(3)),
    Case("text_after_a_semicolon_that_is_no_row", "opb", HEAD + "min: +1 x1 ;\n+1 x1 +1 x2 >= 1 ; two\n",
         Refused(3, r"term without a coefficient at <two>"),
         differs={"pbct": Refused(None, "line 3: a term without a coefficient")}),
    # A term of coefficient 0 costs nothing.
    Case("zero_objective_coefficient", "opb", HEAD + "min: +2 x1 +0 x2 ;\n+0 x1 +1 x2 >= 1 ;\n",
         Read(0)),
    # ----
    # A byte order mark (an editor writes one unseen) is no part of the text.
    Case("a_byte_order_mark", "opb", (CASES / "opb_utf8_bom.opb").read_text(encoding="utf-8"), Read(1)),
    # A LF, a CR-LF and a lone CR each end a line: no row is swallowed by
    # the one before it (-1 x1 >= 0 holds x1 at 0: 2, never 1).
    *line_end_cases("rows_and_a_comment", "opb",
                    ["* #variable= 2 #constraint= 2", "min: +1 x1 +2 x2 ;", "* note", "+1 x1 +1 x2 >= 1 ;",
                     "-1 x1 >= 0 ;"], Read(2)),
    Case("cr_line_ends_without_a_point", "opb", (CASES / "opb_cr_line_ends.opb").read_bytes().decode(),
         Read(outcome="INFEASIBLE (20)"), differs={"pbct": Refused(None, "no OPB header line")}),
    # x<N> names that leave numbers out: the header counts the names.
    Case("sparse_x_numbers_counted_by_the_header", "opb",
         (CASES / "opb_sparse_numbers_header.opb").read_text(), Read(1),
         differs={"pbct": Refused(None, "outside the header's variable count")}),
    Case("between", "opb", HEAD + "min: +1 x1 +1 x2 ;\n+1 x1 +1 x2 B 2 1 ;\n", Refused(3, r"term without a coefficient at <B 2 1 ;>"),
         differs={"pbct": Read(1)}),
]


@pytest.mark.parametrize(("case", "reader", "expected"), reader_params(OPB_CASES))
def test_opb_readers(tmp_path, case, reader, expected):
    check_case(case, reader, expected, tmp_path)


# An OPB answer says which variable each value is: by the x<N> numbers when
# every name has that form, else in the order the file first names them.
@pytest.mark.parametrize(("text", "values", "order"), [
    ("min: +1 x45 +2 x364 ;\n+1 x45 +1 x364 >= 1 ;\n", None, "order: value N is the file's variable xN"),
    ("min: +2 b +1 a ;\n+1 b +1 a >= 1 ;\n", "values: -1 2",
     "order: the values follow the names in the order the file first gives them: b a"),
    ("min: +1 x0 +2 x1 ;\n+1 x0 +1 x1 >= 1 ;\n", "values: 1 -2",
     "order: the values follow the names in the order the file first gives them: x0 x1"),
], ids=["x_numbers", "other_names", "x0"])
def test_an_opb_answer_says_which_variable_each_value_is(tmp_path, text, values, order):
    (tmp_path / "model.opb").write_text(text)
    done = velmar(["-cnf=model.opb", *ZIRU_OPB, "-c=(no)"], tmp_path)
    lines = done.stdout.splitlines()
    assert done.returncode == 0 and lines[0] == "outcome: OPTIMUM (30)", done.stdout + done.stderr
    if values is not None:
        assert values in lines, done.stdout
    assert lines[lines.index(next(line for line in lines if line.startswith("values:"))) + 1] == order, done.stdout


# Every search of ZIRU, with and without its preprocessor, reads every row of
# an OPB file whose lines end with a lone CR (once, the rows after the first
# were swallowed, and the answer of the first row alone went out unchecked).
@pytest.mark.parametrize("search", [["0"], ["2", "-ziru.use_c_solver=false"], ["5", "-ziru.use_c_solver=false"], ["6"]],
                         ids=["wbo", "linear_su", "oll", "oll_iter"])
@pytest.mark.parametrize("preprocess", ["false", "true"])
@pytest.mark.parametrize(("name", "answer"), [("opb_cr_line_ends.opb", ["outcome: INFEASIBLE (20)"]),
                                              ("opb_cr_line_ends_optimum.opb",
                                               ["outcome: OPTIMUM (30)", "objective: 2", "values: -1 2"])])
def test_every_ziru_search_reads_every_row_of_an_opb_file_of_cr_line_ends(tmp_path, search, preprocess, name, answer):
    done = velmar([f"-cnf={CASES / name}", *ZIRU, "-ziru.wbo_formula_type=1", f"-ziru.ziru_algorithm_type={search[0]}",
                   *search[1:], f"-ziru.preprocess_use={preprocess}", "-c=(no)"], tmp_path)
    shown = done.stdout + done.stderr
    assert done.returncode == 0, shown
    assert done.stdout.splitlines()[:len(answer)] == answer, shown
    if len(answer) > 1:
        assert "witness: verified against 2 rows and the objective" in done.stdout, shown


# ---- Matrix Market

BANNER = "%%MatrixMarket matrix coordinate real general\n"

MTX_CASES = [
    Case("general", "mtx", BANNER + "% a comment\n2 2 3\n1 1 1.5\n2 1 -2\n2 2 4\n", Read(0)),
    Case("pattern", "mtx", "%%MatrixMarket matrix coordinate pattern general\n2 2 2\n1 1\n2 2\n",
         Read(0)),
    Case("complex_values", "mtx", "%%MatrixMarket matrix coordinate complex general\n2 2 1\n1 1 1.0 -1.0\n",
         Refused(1, r"complex values")),
    Case("an_index_beyond_the_size", "mtx", BANNER + "2 2 2\n1 1 1\n3 1 1\n", Refused(4, r"row index 3 is outside 1\.\.2")),
    Case("an_index_0", "mtx", BANNER + "2 2 2\n1 1 1\n2 0 1\n", Refused(4, r"column index 0 is outside 1\.\.2")),
    Case("fewer_entries_than_the_header", "mtx", BANNER + "2 2 3\n1 1 1\n2 2 1\n",
         Refused(2, r"declares 3 entries, the file holds 2")),
    Case("a_nan_value", "mtx", BANNER + "2 2 2\n1 1 1\n2 2 nan\n", Refused(4, r"not a number")),
    Case("symmetric", "mtx", "%%MatrixMarket matrix coordinate real symmetric\n2 2 2\n1 1 3\n2 1 5\n",
         Read(0)),
    Case("an_explicit_zero", "mtx", BANNER + "2 2 2\n1 1 0\n2 2 1\n", Read(0)),
    Case("more_entries_than_the_header", "mtx", BANNER + "2 2 1\n1 1 1\n2 2 1\n",
         Refused(2, r"declares 1 entries, the file holds 2")),
    Case("the_array_form", "mtx", "%%MatrixMarket matrix array real general\n2 2\n1\n2\n3\n4\n",
         Refused(2, r"incorrect number of cells")),
]


@pytest.mark.parametrize(("case", "reader", "expected"), reader_params(MTX_CASES))
def test_matrix_market_readers(tmp_path, case, reader, expected):
    check_case(case, reader, expected, tmp_path)

"""Each solver's own model reader declares the forms it takes beyond the
system's reader (the DIMACS and OPB forms), and the witness check reads the
model file again with that declaration. Every declared form is fed here to
the reader and, through the answer, to the check's reading: a declared form
is read by both alike (the check counts the clauses the reader read), a form
left undeclared is refused by the reader itself, and never does the check
refuse a file its reader took."""

from __future__ import annotations

import pytest
from cli_helpers import velmar

# One file of each DIMACS form, and the clauses it holds.
DIMACS_FORMS = {
    "comment_after_a_clause": ("cnf", "p cnf 2 2\n1 0 c note\n-2 0\n", 2),
    "comment_inside_a_clause": ("cnf", "p cnf 2 2\n1 c note\n0\n-2 0\n", 2),
    "later_headers": ("cnf", "p cnf 2 1\n1 0\np cnf 2 2\n-2 0\n", 2),
    "weighted_clauses_end_at_their_0": ("wcnf", "p wcnf 2 2 10\n10 1 0 3 -2 0\n", 1),
}
# The forms each solver's own DIMACS reader declares (c_own_dimacs_forms in
# its reader's header), by the option that makes it read the file.
DECLARED_DIMACS = {
    "glcs": ({"comment_after_a_clause", "comment_inside_a_clause", "later_headers"},
             ["-glcs.algorithm_enable=true", "-glcs.univ_cnf_parser_use=false"]),
    "cdst": ({"comment_after_a_clause", "comment_inside_a_clause"},
             ["-cdst.algorithm_enable=true", "-cdst.univ_cnf_parser_use=false"]),
    "ksat": ({"comment_after_a_clause", "comment_inside_a_clause"},
             ["-ksat.algorithm_enable=true", "-ksat.univ_cnf_parser_use=false"]),
    "ziru": ({"comment_after_a_clause", "later_headers", "weighted_clauses_end_at_their_0"},
             ["-ziru.algorithm_enable=true", "-ziru.univ_wcnf_parser_use=false"]),
}
# One OPB file of each form ZIRU's OPB reader declares (c_own_opb_forms: all
# of them), and its rows; the check reads it again with the same forms.
OPB_FORMS = {
    "header_optional": ("+1 x1 +1 x2 >= 1 ;\n", 1),
    "any_names": ("* #variable= 2 #constraint= 1\n+1 apple +1 pear >= 1 ;\n", 1),
    "star_before_a_variable": ("* #variable= 2 #constraint= 1\n+1 *x1 +1 *x2 >= 1 ;\n", 1),
    "signs_apart_from_digits": ("* #variable= 2 #constraint= 1\n+ 1 x1 - 1 x2 >= 0 ;\n", 1),
    "at_most_rows": ("* #variable= 2 #constraint= 1\n+1 x1 +1 x2 <= 1 ;\n", 1),
    "objective_without_terms": ("* #variable= 2 #constraint= 1\nmin: ;\n+1 x1 +1 x2 >= 1 ;\n", 1),
    "objective_on_any_line": ("* #variable= 2 #constraint= 1\n+1 x1 +1 x2 >= 1 ;\nmin: +1 x1 +2 x2 ;\n", 1),
    "semicolons_between_objective_terms": ("* #variable= 2 #constraint= 1\nmin: +1 x1 ; +2 x2 ;\n+1 x1 +1 x2 >= 1 ;\n",
                                           1),
}
ZIRU_OPB = ["-ziru.algorithm_enable=true", "-ziru.wbo_formula_type=1", "-ziru.ziru_algorithm_type=0"]
CHECK_REFUSES = "but the check"


def read(tmp_path, fmt, text, args):
    (tmp_path / f"model.{fmt}").write_text(text)
    return velmar([f"-cnf=model.{fmt}", "-c=(no)", *args], tmp_path)


def assert_read_alike(done, witness):
    """The reader read the file and the check, reading it again, found the
    same clauses or rows (`witness`: the start of its line)."""
    lines = done.stdout.splitlines()
    assert done.returncode == 0, done.stdout + done.stderr
    assert any(line.startswith(witness) for line in lines), done.stdout
    assert CHECK_REFUSES not in done.stdout + done.stderr


@pytest.mark.parametrize(("form", "reader"), [(form, reader) for reader in DECLARED_DIMACS for form in DIMACS_FORMS])
def test_a_dimacs_form_is_read_by_the_reader_and_the_check_alike_as_declared(tmp_path, form, reader):
    fmt, text, clauses = DIMACS_FORMS[form]
    declared, args = DECLARED_DIMACS[reader]
    done = read(tmp_path, fmt, text, args)
    if form in declared:
        assert_read_alike(done, f"witness: verified against {clauses} clauses")
    else:
        assert done.returncode == 1, done.stdout + done.stderr
        assert done.stdout.splitlines()[:1] == ["outcome: ERROR (101)"], done.stdout
        assert CHECK_REFUSES not in done.stdout + done.stderr


@pytest.mark.parametrize("form", OPB_FORMS)
def test_an_opb_form_is_read_by_zirus_reader_and_the_check_alike(tmp_path, form):
    text, rows = OPB_FORMS[form]
    done = read(tmp_path, "opb", text, ZIRU_OPB)
    assert_read_alike(done, f"witness: verified against {rows} rows")

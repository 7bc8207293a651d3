"""The command on MaxSAT models: a ZIRU run it refuses says why on standard
error, an answer cut short by the time limit or Ctrl-C says so, soft clauses
without literals are paid by every assignment, OPB rows are answered as
brute force answers them, and the file of unsatisfied soft clauses."""

from __future__ import annotations

import itertools
import os
import pathlib
import re

import pytest
from cli_helpers import interrupted, velmar

from case_files import CASES

# Hard: not both x1 and x2; soft: x1 (weight 2), x2 (weight 3).
WEIGHTED = "p wcnf 2 3 6\n6 -1 -2 0\n2 1 0\n3 2 0\n"
UNWEIGHTED = "p wcnf 2 3 3\n3 -1 -2 0\n1 1 0\n1 2 0\n"


def ziru(args, tmp_path, text):
    (tmp_path / "model.wcnf").write_text(text)
    return velmar(["-cnf=model.wcnf", "-ziru.algorithm_enable=true", "-c=(no)", *args], tmp_path)


@pytest.mark.parametrize(
    ("args", "text", "code", "error"),
    [
        pytest.param(["-ziru.ziru_algorithm_type=3", "-ziru.use_c_solver=false"], WEIGHTED, 1,
                     "Error: Currently algorithm MSU3 does not support weighted Max SAT instances.", id="msu3_weighted"),
        pytest.param(["-ziru.ziru_algorithm_type=4"], WEIGHTED, 1,
                     "Error: Currently algorithm MSU3 does not support weighted Max SAT instances.",
                     id="part_msu3_weighted"),
        pytest.param(["-ziru.ziru_algorithm_type=4", "-ziru.cardinality_encoding=2"], UNWEIGHTED, 1,
                     "Error: Currently iterative encoding in PartMSU3 only supports the Totalizer encoding (2)",
                     id="part_msu3_encoding"),
        pytest.param(["-ziru.ziru_algorithm_type=6", "-ziru.cardinality_encoding=0"], UNWEIGHTED, 1,
                     "Error: Currently algorithm OLL with iterative encoding only supports the totalizer encoding (1).",
                     id="oll_iter_encoding"),
        # Fractional weights are refused with their line, the top weight too.
        pytest.param([], "p wcnf 2 2 3.5\n4 1 0\n2 -1 0\n", 1,
                     "Fractional top weight (3.5) is not supported: the top weight must be a whole number, as every "
                     "weight. __ Info: {Line number <1>; pos in line <11>; file global pos <11>; line data "
                     "\"p wcnf 2 2 3.5\"; err desc <Top weight <3.5> is not a whole number> }", id="fractional_top"),
        pytest.param([], "p wcnf 2 3\nh 2 0\n3 1 0\n2.50 -1 0\n", 1,
                     "Fractional soft clause weights are not supported: every weight must be a whole number. __ Info: "
                     "{Line number <4>; pos in line <0>; file global pos <23>; line data \"2.50 -1 0\"; err desc "
                     "<Weight <2.50> is not a whole number> }", id="fractional_weight"),
    ],
)
def test_a_refused_run_gives_its_reason_on_standard_error(tmp_path, args, text, code, error):
    result = ziru(args, tmp_path, text)
    assert result.returncode == code
    errors = [line.removeprefix("velmar: error: ") for line in result.stderr.splitlines()
              if line.startswith("velmar: error: ")]
    assert error in errors
    assert "s UNKNOWN" not in errors


def pigeon_softs(holes):
    """Every clause of the pigeon-hole formula soft: a model comes at once,
    the proof that it is optimal outlasts a short time limit."""
    pigeons = holes + 1

    def var(pigeon, hole):
        return pigeon * holes + hole + 1

    clauses = [[var(p, h) for h in range(holes)] for p in range(pigeons)]
    clauses += [[-var(p, h), -var(q, h)] for h in range(holes) for p in range(pigeons) for q in range(p + 1, pigeons)]
    lines = [f"p wcnf {pigeons * holes} {len(clauses)} {len(clauses) + 1}"]
    lines += ["1 " + " ".join(map(str, clause)) + " 0" for clause in clauses]
    return "\n".join(lines) + "\n"


def test_an_answer_cut_short_by_the_time_limit_says_so(tmp_path):
    result = ziru(["-ziru.global_time_limit=1"], tmp_path, pigeon_softs(9))
    # A best model so far is no definite answer.
    assert result.returncode == 3
    assert result.stdout.splitlines()[0] == "outcome: FEASIBLE (10)"
    assert result.stderr.splitlines()[-1] == (
        "velmar: the time limit stopped the search: the cost is the best found, not a proven optimum")


def test_a_proven_optimum_says_nothing_of_the_time_limit(tmp_path):
    result = ziru([], tmp_path, WEIGHTED)
    assert result.returncode == 0
    assert result.stdout.splitlines()[0] == "outcome: OPTIMUM (30)"
    assert "time limit" not in result.stderr


# Soft clauses over 19 and 21 variables, (nearly) all of distinct weights: WBO
# (type 0) took all of them at once and split its cores' clauses into more
# copies at every core, past a limit of 60 s; OLL_ITER (type 6) proves the
# same optimum.
@pytest.mark.parametrize("name, optimum", [
    pytest.param("maxsat_wbo_slow_19_vars.wcnf", 2597, id="19_vars"),
    pytest.param("maxsat_wbo_slow_21_vars.wcnf", 36101, id="21_vars"),
])
@pytest.mark.parametrize("search", ["0", "6"], ids=["wbo", "oll_iter"])
def test_wbo_proves_the_optimum_of_soft_clauses_of_distinct_weights(tmp_path, name, optimum, search):
    result = velmar([f"-cnf={CASES / name}", "-ziru.algorithm_enable=true", f"-ziru.ziru_algorithm_type={search}",
                     "-ziru.global_time_limit=20", "-c=(no)"], tmp_path)
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines()[:2] == ["outcome: OPTIMUM (30)", f"objective: {optimum}"]


def test_ctrl_c_says_interrupted_and_not_the_time_limit(tmp_path):
    (tmp_path / "model.wcnf").write_text(pigeon_softs(10))
    result = interrupted(["-cnf=model.wcnf", "-ziru.algorithm_enable=true", "-c=(no)"], str(tmp_path))
    stdout, stderr = result.stdout, result.stderr
    assert result.returncode == 130, stderr
    assert "time limit" not in stderr
    assert stderr.splitlines()[-1] == "velmar: interrupted: the solvers stopped"
    assert stdout.splitlines()[0] in ("outcome: FEASIBLE (10)", "outcome: TIMEOUT (102)")


# ---- soft clauses without literals and the top weight


def wcnf_optimum(text):
    """The least cost of a small WCNF text over every assignment (None when
    no assignment satisfies the hard clauses): a soft clause without
    literals is falsified by all of them."""
    lines = [line.split() for line in text.splitlines() if line and line[0] not in "cp"]
    header = next((line.split() for line in text.splitlines() if line.startswith("p wcnf")), None)
    top = int(header[4]) if header is not None and len(header) > 4 else None
    clauses = []
    for tokens in lines:
        weight = None if tokens[0] == "h" else int(tokens[0])
        if weight is not None and top is not None and weight >= top:
            weight = None
        clauses.append((weight, [int(t) for t in tokens[1:-1]]))
    variables = max([abs(lit) for _, lits in clauses for lit in lits], default=0)
    best = None
    for values in itertools.product([False, True], repeat=variables):
        def holds(lits):
            return any(values[abs(lit) - 1] == (lit > 0) for lit in lits)
        if any(weight is None and not holds(lits) for weight, lits in clauses):
            continue
        cost = sum(weight for weight, lits in clauses if weight is not None and not holds(lits))
        best = cost if best is None else min(best, cost)
    return best


UNWEIGHTED_SEARCHES = (["-ziru.ziru_algorithm_type=3", "-ziru.use_c_solver=false"], ["-ziru.ziru_algorithm_type=4"])


@pytest.mark.parametrize("search", [[], ["-ziru.ziru_algorithm_type=0"],
                                    ["-ziru.ziru_algorithm_type=2", "-ziru.use_c_solver=false"],
                                    ["-ziru.ziru_algorithm_type=5", "-ziru.use_c_solver=false"],
                                    ["-ziru.ziru_algorithm_type=6"], *UNWEIGHTED_SEARCHES],
                         ids=["cblin", "wbo", "linear_su", "oll", "oll_iter", "msu3", "part_msu3"])
@pytest.mark.parametrize(
    ("text", "weighted"),
    [
        pytest.param("h 1 0\n7 0\n3 -1 0\n", True, id="hard_form"),
        pytest.param("p wcnf 2 3 10\n7 0\n3 1 0\n1 -1 2 0\n", True, id="header_counts_it"),
        pytest.param("p wcnf 1 2 10\n7 0\n2 0\n", False, id="only_empty_softs"),
        pytest.param("p wcnf 2 2 10\n10 0\n1 1 0\n", False, id="at_the_top_it_is_hard"),
        # The empty soft clause's weight is a constant of the cost: the
        # searches of unweighted formulas solve this one.
        pytest.param("p wcnf 2 4 10\n5 0\n1 1 0\n1 2 0\n10 -1 -2 0\n", False, id="heavy_empty_soft_unit_softs"),
        # No variable at all: the objective without values.
        pytest.param("5 0\n", False, id="one_empty_soft_without_a_header"),
        pytest.param("p wcnf 0 2 10\n5 0\n2 0\n", False, id="empty_softs_of_no_variables"),
    ],
)
def test_a_soft_clause_without_literals_is_paid_by_every_assignment(tmp_path, search, text, weighted):
    optimum = wcnf_optimum(text)
    result = ziru(search, tmp_path, text)
    if weighted and search in UNWEIGHTED_SEARCHES:
        # A soft clause with literals weighs 3: those searches refuse it.
        assert result.returncode == 1
        assert ("velmar: error: Error: Currently algorithm MSU3 does not support weighted Max SAT instances."
                in result.stderr.splitlines())
        return
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    if optimum is None:
        assert lines == ["outcome: INFEASIBLE (20)"]
        return
    assert lines[0] == "outcome: OPTIMUM (30)"
    assert lines[1] == f"objective: {optimum}"
    header = next((line.split() for line in text.splitlines() if line.startswith("p wcnf")), None)
    literals = [t for line in text.splitlines() if line and line[0] not in "cp" for t in line.split()[1:-1]]
    if (int(header[2]) if header is not None else len(literals)) == 0:
        assert lines == ["outcome: OPTIMUM (30)", f"objective: {optimum}"]
        return
    assert re.fullmatch(rf"cost: {optimum} recomputed from the witness over \d+ soft clauses", lines[-1])


# ---- the file of the soft clauses the witness falsifies


def test_the_unsatisfied_soft_clauses_file_is_weighted_cnf(tmp_path):
    result = ziru(["-ziru.print_soft=true", "-ziru.print_unsat_soft_file=unsat.wcnf"], tmp_path,
                  "p wcnf 2 4 10\n7 0\n3 1 0\n1 -1 0\n10 -1 2 0\n")
    assert result.returncode == 0, result.stderr
    assert "objective: 8" in result.stdout.splitlines()
    # The weighted header above the weighted lines; its top above their sum.
    assert (tmp_path / "unsat.wcnf").read_text() == "p wcnf 2 2 9\n7  0\n1 -1  0\n"
    # The file reads back as a model of those soft clauses alone.
    again = velmar(["-cnf=unsat.wcnf", "-ziru.algorithm_enable=true", "-c=(no)"], tmp_path)
    assert again.returncode == 0, again.stderr
    assert "objective: 7" in again.stdout.splitlines()


def test_an_unsatisfied_soft_clauses_file_that_cannot_be_written_is_an_error(tmp_path):
    (tmp_path / "afile").write_text("a regular file\n")
    result = ziru(["-ziru.print_soft=true", "-ziru.print_unsat_soft_file=afile/x.txt"], tmp_path, WEIGHTED)
    assert result.returncode == 1
    assert result.stdout.splitlines()[0] == "outcome: OPTIMUM (30)"
    assert ("velmar: ZIRU could not write its file of unsatisfied soft clauses <afile/x.txt> "
            "(-ziru.print_unsat_soft_file)") in result.stderr.splitlines()


# ---- OPB input


def opb_optimum(text):
    """Brute force over a small OPB text: (status, objective) with status
    "OPTIMUM", "FEASIBLE" (no objective line) or "INFEASIBLE"."""
    names = []
    objective = None
    rows = []
    term = re.compile(r"([+-]?\d+)\s+(~?)(\w+)")

    def terms(part):
        found = []
        for coefficient, negated, name in term.findall(part):
            if name not in names:
                names.append(name)
            found.append((int(coefficient), negated == "~", name))
        return found

    for line in text.splitlines():
        line = line.strip()
        if not line or line.startswith("*"):
            continue
        if line.startswith("min:"):
            objective = terms(line[4:].rstrip(";"))
            continue
        relation = re.search(r">=|<=|=", line)
        rows.append((terms(line[:relation.start()]), relation.group(), int(line[relation.end():].strip(" ;"))))
    best = None
    for bits in itertools.product([0, 1], repeat=len(names)):
        value = dict(zip(names, bits))

        def total(found):
            return sum(c * (1 - value[n] if neg else value[n]) for c, neg, n in found)

        def holds(found, relation, bound):
            left = total(found)
            return left >= bound if relation == ">=" else left <= bound if relation == "<=" else left == bound

        if all(holds(*row) for row in rows):
            cost = total(objective) if objective is not None else 0
            best = cost if best is None else min(best, cost)
    if best is None:
        return "INFEASIBLE", None
    return ("OPTIMUM", best) if objective is not None else ("FEASIBLE", None)


OPB_CASES = [
    pytest.param("+2 x1 = 1 ;\n", id="equality_without_solution"),
    pytest.param("+2 x1 >= 3 ;\n", id="bound_beyond_the_coefficients"),
    pytest.param("+2 x1 +2 x2 >= 0 ;\n", id="row_that_always_holds"),
    pytest.param("min: +1 x1 +1 x2 ;\n+3 x1 +2 x2 = 2 ;\n", id="equality_with_one_solution"),
    pytest.param("min: +2 x1 -3 x2 +1 x3 ;\n+3 x1 +2 x2 +2 x3 >= 4 ;\n+1 x1 +1 x2 <= 1 ;\n", id="mixed_rows"),
    pytest.param("min: -1 x1 -1 x2 ;\n+5 x1 +4 x2 +3 x3 <= 6 ;\n+1 x3 >= 1 ;\n", id="knapsack_row"),
    pytest.param(pathlib.Path(CASES, "opb_linearsu_optimum.opb").read_text(), id="linear_su_optimum"),
    # Rows whose units contradict what is left of another row: the
    # contradiction is met while that row is encoded.
    pytest.param(pathlib.Path(CASES, "opb_rows_without_a_point.opb").read_text(), id="rows_without_a_point"),
    pytest.param("+2 x1 +2 x2 = 3 ;\n", id="even_equality_with_an_odd_bound"),
    pytest.param("+2 x1 +3 x2 +2 x3 >= 7 ;\n+2 x1 +3 x2 +2 x3 <= 6 ;\n", id="pb_rows_that_contradict"),
    pytest.param("+1 x1 +1 x2 +1 x3 >= 3 ;\n+1 x1 +1 x2 +1 x3 <= 2 ;\n", id="cardinality_rows_that_contradict"),
    pytest.param("min: +1 x1 +1 x2 ;\n+1 x1 >= 1 ;\n+2 x1 +3 x2 +2 x3 <= 4 ;\n+1 x3 >= 1 ;\n",
                 id="units_that_tighten_a_pb_row"),
    # Terms of coefficient 0, in the objective and in rows.
    pytest.param(pathlib.Path(CASES, "opb_zero_objective_coefficient.opb").read_text(),
                 id="zero_objective_coefficient"),
    pytest.param("min: -2 x1 +0 x2 ;\n+1 x1 +1 x2 >= 1 ;\n", id="zero_term_beside_a_negative_one"),
    pytest.param("min: +0 x1 +0 x2 ;\n+1 x1 +1 x2 >= 1 ;\n", id="objective_of_zero_terms_only"),
    pytest.param("min: +3 x1 +0 x2 +2 x3 ;\n+0 x1 +1 x2 +1 x3 >= 1 ;\n+2 x1 +0 x2 +2 x3 <= 2 ;\n+1 x1 +1 x3 >= 1 ;\n",
                 id="zero_terms_in_rows"),
    pytest.param("min: +1 x1 +1 x2 ;\n+0 x1 +0 x2 >= 1 ;\n", id="row_of_zero_terms_without_a_point"),
    # ';' right after the last term, no header line.
    pytest.param(pathlib.Path(CASES, "opb_semicolon_after_term.opb").read_text(), id="semicolon_after_term"),
    # Numbers too far apart to pad: the values follow the order of the names.
    pytest.param("min: +2 x7000 +1 x2 ;\n+1 x2 +1 x7000 >= 1 ;\n+1 x7000 -1 x2 <= 0 ;\n", id="sparse_numbers"),
    pytest.param("min: +2 b +1 a ;\n+1 a +1 b >= 1 ;\n+1 b -1 a <= 0 ;\n", id="names_of_another_form"),
]


@pytest.mark.parametrize("search", [["-ziru.ziru_algorithm_type=0"],
                                    ["-ziru.ziru_algorithm_type=2", "-ziru.use_c_solver=false"],
                                    ["-ziru.ziru_algorithm_type=5", "-ziru.use_c_solver=false"],
                                    ["-ziru.ziru_algorithm_type=6"]], ids=["wbo", "linear_su", "oll", "oll_iter"])
@pytest.mark.parametrize("preprocess", ["false", "true"])
@pytest.mark.parametrize("text", OPB_CASES)
def test_opb_rows_are_answered_as_brute_force_answers_them(tmp_path, search, preprocess, text):
    status, objective = opb_optimum(text)
    (tmp_path / "model.opb").write_text(text)
    result = velmar(["-cnf=model.opb", "-ziru.algorithm_enable=true", "-ziru.wbo_formula_type=1", "-c=(no)",
                     f"-ziru.preprocess_use={preprocess}", *search], tmp_path)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[0] == {"OPTIMUM": "outcome: OPTIMUM (30)", "FEASIBLE": "outcome: FEASIBLE (10)",
                        "INFEASIBLE": "outcome: INFEASIBLE (20)"}[status]
    if objective is not None:
        assert lines[1] == f"objective: {objective}"
    # Every answer with values is checked against the file's rows.
    if status != "INFEASIBLE":
        assert any(line.startswith("witness: verified against ") for line in lines), lines


@pytest.mark.parametrize(
    ("text", "code", "line"),
    [
        # Rows that decide their literals alone reach the default search as clauses.
        pytest.param("+2 x1 = 1 ;\n", 0, "outcome: INFEASIBLE (20)", id="equality_without_solution"),
        pytest.param("+1.5 x1 +1 x2 >= 1 ;\n", 1,
                     "velmar: error: Error: fractional number <1.5> (coefficients and right-hand sides are whole "
                     "numbers)", id="fractional_coefficient"),
        pytest.param("+1 x1 +1 x2 >= 0.5 ;\n", 1,
                     "velmar: error: Error: fractional number <0.5> (coefficients and right-hand sides are whole "
                     "numbers)", id="fractional_bound"),
        pytest.param("min: +1 x1 ;\n+2 x1 +3 x2 +2 x3 >= 3 ;\n", 1,
                     "velmar: error: CBLIN cannot solve pseudo-Boolean or cardinality constraints (PB = 1, "
                     "cardinality = 0): -ziru.ziru_algorithm_type=N picks a search that does: 0 (WBO) or 6 "
                     "(OLL_ITER); 2 (LinearSU) or 5 (OLL) with -ziru.use_c_solver=false; 3 (MSU3) or 4 (PartMSU3) "
                     "for an unweighted objective.", id="default_search_names_the_others"),
    ],
)
def test_opb_input_on_the_default_search(tmp_path, text, code, line):
    (tmp_path / "model.opb").write_text(text)
    result = velmar(["-cnf=model.opb", "-ziru.algorithm_enable=true", "-ziru.wbo_formula_type=1", "-c=(no)"],
                    tmp_path)
    assert result.returncode == code, result.stderr
    assert line in result.stdout.splitlines() + result.stderr.splitlines()


@pytest.mark.parametrize("search", [["-ziru.ziru_algorithm_type=0"], ["-ziru.ziru_algorithm_type=6"]],
                         ids=["wbo", "oll_iter"])
@pytest.mark.parametrize("preprocess", ["false", "true"])
def test_a_preprocessed_answer_keeps_every_hard_clause(tmp_path, search, preprocess):
    """The preprocessor once handed back values that broke the hard clause
    `1 7` of this model; the printed values are checked here, not only by
    the command's own witness line."""
    text = (CASES / "wcnf_preprocessed_point_breaks_hard.wcnf").read_text()
    result = ziru([f"-ziru.preprocess_use={preprocess}", *search], tmp_path, text)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    assert lines[:2] == ["outcome: OPTIMUM (30)", "objective: 1"], result.stdout
    values = {int(literal) for literal in next(line for line in lines if line.startswith("values: ")).split()[1:]}
    header, *clauses = text.splitlines()
    top = int(header.split()[4])
    for clause in clauses:
        weight, *literals = map(int, clause.split()[:-1])
        if weight >= top:
            assert values & set(literals), f"hard clause {clause!r} broken by {sorted(values, key=abs)}"

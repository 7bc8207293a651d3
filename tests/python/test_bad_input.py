"""Bad input never yields a confident answer: damaged model files, refused
storage values, element-wise arithmetic of mismatched sizes and parameter
values that do not read as their type, through Python and the command."""

from __future__ import annotations

import math
import os
import subprocess
import sys
import warnings

import pytest

from velmar import brisel as b

from lp_helpers import small_storage, sp_vec, vec

QUIET = ["-c=(no)", "-log_console_enable=false"]
LP_MODEL = "max\n obj: x + y\nsubject to\n c1: x + y <= 4\n c2: x <= 3\nend\n"
MPS_HEAD = "NAME t\nROWS\n N obj\n L c\nCOLUMNS\n x obj 1 c 1\n"
# How init's warning of a refused value ends.
NOT_APPLIED = ": it was not applied, the parameter keeps its earlier value"


def velmar(args, cwd):
    """Runs ``python -m velmar`` with the arguments in `cwd`; bounded in time."""
    return subprocess.run(
        [sys.executable, "-P", "-m", "velmar", *args], cwd=cwd, capture_output=True, text=True, timeout=120,
        env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)},
    )


# ---- model files: a damaged file is an error (101), never an answer


@pytest.mark.parametrize(
    ("name", "text"),
    [
        pytest.param("cut.mps", MPS_HEAD + " y obj 2 c", id="mps_cut_in_columns"),
        pytest.param("norows.mps", "NAME t\nCOLUMNS\n x obj 1 c 1\nENDATA\n", id="mps_without_rows"),
        pytest.param("rhs.mps", MPS_HEAD + "RHS\n rhs c nan\nENDATA\n", id="mps_nan_rhs"),
        pytest.param("ranges.mps", MPS_HEAD + "RANGES\n rng c nan\nENDATA\n", id="mps_nan_ranges"),
        pytest.param("bounds.mps", MPS_HEAD + "BOUNDS\n UP bnd x nan\nENDATA\n", id="mps_nan_bounds"),
        pytest.param("tokens.lp", "max\n obj: x\nsubject to\n c1: x y >= 3\nend\n", id="lp_unused_token"),
        pytest.param("nan.lp", "max\n obj: nan x\nsubject to\n c1: x <= 3\nend\n", id="lp_nan_coefficient"),
        pytest.param("signs.lp", "max\n obj: x + + + y\nsubject to\n c1: x + y <= 3\nend\n", id="lp_three_signs"),
    ],
)
def test_damaged_model_files_are_errors(tmp_path, name, text):
    (tmp_path / name).write_text(text)
    result = velmar([f"-lp={name}", "-kova.algorithm_enable=true", *QUIET], tmp_path)
    assert result.returncode == 1, result.stdout
    assert "outcome: ERROR (101)" in result.stdout
    assert "a solver reported an error" in result.stderr


def test_the_same_files_undamaged_are_solved(tmp_path):
    (tmp_path / "good.mps").write_text(MPS_HEAD + "RHS\n rhs c 2\nBOUNDS\n UP bnd x 1\nENDATA\n")
    (tmp_path / "good.lp").write_text(LP_MODEL)
    for name in ("good.mps", "good.lp"):
        result = velmar([f"-lp={name}", "-kova.algorithm_enable=true", *QUIET], tmp_path)
        assert result.returncode == 0, result.stderr
        assert "outcome: OPTIMUM (30)" in result.stdout


@pytest.mark.parametrize(
    ("text", "code", "outcome"),
    [
        pytest.param("p cnf 3 2\n1 2 0\n-1 0\n", 0, "outcome: FEASIBLE (10)", id="unused_declared_variable"),
        pytest.param("p cnf 0 0\n", 0, "outcome: FEASIBLE (10)", id="empty_formula"),
        pytest.param("p cnf 2 1\n0\n", 0, "outcome: INFEASIBLE (20)", id="empty_clause"),
        pytest.param("p cnf 1 1\n1 2 0\n", 1, "outcome: ERROR (101)", id="more_variables_than_declared"),
    ],
)
def test_dimacs_headers_give_the_largest_variable(tmp_path, text, code, outcome):
    (tmp_path / "model.cnf").write_text(text)
    result = velmar(["-cnf=model.cnf", "-glcs.algorithm_enable=true", *QUIET], tmp_path)
    assert result.returncode == code, result.stderr
    assert outcome in result.stdout


# A count mismatch that stops the run is called an error; more variables
# declared than used is only reported (in the log) and the run goes on.
@pytest.mark.parametrize("solver", ["glcs", "cdst", "ziru"])
@pytest.mark.parametrize(
    ("text", "mismatch"),
    [
        pytest.param("p cnf 1 1\n1 2 0\n", "wrong number of variables: vars from header(1) != received variable "
                     "count(2).", id="more_variables_than_declared"),
        pytest.param("p cnf 2 3\n1 0\n2 0\n", "wrong number of clauses: clauses from header(3) != received clause "
                     "count(2).", id="fewer_clauses_than_declared"),
    ],
)
def test_a_count_mismatch_that_stops_the_run_is_an_error(tmp_path, solver, text, mismatch):
    (tmp_path / "model.cnf").write_text(text)
    result = velmar(["-cnf=model.cnf", f"-{solver}.algorithm_enable=true", *QUIET], tmp_path)
    assert result.returncode == 1, result.stdout
    assert f"velmar: error: DIMACS format parsing error: {mismatch}" in result.stderr.splitlines()
    assert "parsing warning" not in result.stderr


def limited_address_space():
    """Caps the child's address space at 2 GiB: far below the tables a
    literal near 2^29 would size, far above what refusing it takes."""
    import resource
    resource.setrlimit(resource.RLIMIT_AS, (2 << 30, 2 << 30))


# A literal beyond the variable limit is refused before anything is sized
# for it, with the limit named, under an address-space cap.
@pytest.mark.parametrize("solver", ["glcs", "cdst", "ksat", "ziru"])
@pytest.mark.parametrize("literal", [536870912, 33554433])
def test_a_literal_beyond_the_variable_limit_is_refused_before_allocating(tmp_path, solver, literal):
    (tmp_path / "model.cnf").write_text(f"p cnf {literal} 1\n1 {literal} 0\n")
    result = subprocess.run(
        [sys.executable, "-P", "-m", "velmar", "-cnf=model.cnf", f"-{solver}.algorithm_enable=true", *QUIET],
        cwd=tmp_path, capture_output=True, text=True, timeout=120, preexec_fn=limited_address_space,
        env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)},
    )
    assert result.returncode == 1, result.stdout
    assert f"Variable of literal <{literal}> is too large (limit 33554432)" in result.stderr


# ---- Python storages: ValueError with the system's text, storage unchanged


@pytest.mark.parametrize(
    ("call", "fragment"),
    [
        pytest.param(lambda s: s.add_clause([1, 0, -1]), "add_clause: a literal is 0", id="zero_inside"),
        pytest.param(lambda s: s.add_clause([0]), "add_clause: a literal is 0", id="zero_alone"),
        pytest.param(lambda s: s.add_clause([-(2**31)]), "is out of range", id="smallest_int"),
    ],
)
def test_clause_lists_with_zero_are_refused(call, fragment):
    s = b.cnf_storage()
    s.add_clause([2, 3])
    with pytest.raises(ValueError, match=fragment):
        call(s)
    assert list(s.get_input_lits()) == [2, 3, 0]
    assert (s.get_received_clause_count(), s.get_clause_count()) == (1, 1)


def run_storage(workdir, storage):
    manager = b.manager()
    try:
        keys = {"c": "(no)", "log_console_enable": "false", "log_file_folder": str(workdir / "logs"),
                "glcs.algorithm_enable": "true"}
        assert manager.init(keys)
        manager.set_input_cnf_storage(storage)
        return manager.run()
    finally:
        manager.stop()


@pytest.mark.parametrize(
    ("clauses", "expected"),
    [
        pytest.param([[1, 2], [-1]], 10, id="satisfiable"),
        pytest.param([[1], []], 20, id="empty_clause_in_the_list"),
        pytest.param([[]], 20, id="only_the_empty_clause"),
        pytest.param([[1], [-1]], 20, id="contradiction"),
        pytest.param([], 10, id="no_clause"),
    ],
)
def test_a_storage_built_in_python_is_solved_without_setting_counts(workdir, clauses, expected):
    s = b.cnf_storage()
    for clause in clauses:
        s.add_clause(clause)
    if clauses:
        assert s.get_variable_count() == s.get_received_variable_max_value()
        assert s.get_clause_count() == len(clauses)
    assert run_storage(workdir, s) == expected
    logs = "".join(p.read_text(errors="replace") for p in (workdir / "logs").rglob("*") if p.is_file())
    assert "Failed to parse input CNF file <>" not in logs
    assert "The manager has no model" not in logs


def test_counts_follow_every_way_of_adding_clauses():
    s = b.cnf_storage()
    s.set_variable_count(5)
    s.add_clause([1, -2])
    s.add_int(3)
    s.add_int(0)
    assert (s.get_variable_count(), s.get_clause_count()) == (5, 2)  # a larger count set by the caller stays
    other = b.cnf_storage()
    other.add_clause([-7])
    assert s.merge(other)
    assert (s.get_variable_count(), s.get_clause_count()) == (7, 3)


NAN = math.nan
INF = math.inf


@pytest.mark.parametrize(
    ("call", "fragment"),
    [
        pytest.param(lambda s: s.add_cell(0, 2, NAN), "add_cell: the value is NaN", id="cell_nan"),
        pytest.param(lambda s: s.add_cell(0, 2, INF), "add_cell: the value inf", id="cell_inf"),
        pytest.param(lambda s: s.add_mat_cell(b.mat_cell_double(0, 2, -INF)), "add_mat_cell: the value -inf",
                     id="mat_cell_inf"),
        pytest.param(lambda s: s.add_objective_item(1, INF), "add_objective_item: the value inf", id="cost_inf"),
        pytest.param(lambda s: s.add_objective_item(1, NAN), "add_objective_item: the value is NaN", id="cost_nan"),
        pytest.param(lambda s: s.set_objective_offset(NAN), "set_objective_offset", id="offset_nan"),
        pytest.param(lambda s: s.set_row_borders(0, NAN, 4.0), "set_row_borders: the value is NaN",
                     id="border_nan"),
        pytest.param(lambda s: s.set_row_rhs(0, NAN), "set_row_rhs", id="rhs_nan"),
        pytest.param(lambda s: s.set_row_right_border(0, NAN), "set_row_right_border", id="right_nan"),
        pytest.param(lambda s: s.set_var_bound_info(0, 0.0, NAN), "set_var_bound_info", id="bound_nan"),
        pytest.param(lambda s: s.set_upper_var_bound(0, NAN), "set_upper_var_bound", id="upper_nan"),
        pytest.param(lambda s: s.set_var_as_fixed(0, INF), "set_var_as_fixed", id="fixed_inf"),
        pytest.param(lambda s: s.set_objective_quad_item(0, 0, NAN), "set_objective_quad_item", id="quad_nan"),
    ],
)
def test_lp_storage_setters_refuse_nan_and_infinite_coefficients(call, fragment):
    s = small_storage()
    before = (s.to_string_ex(), [s.get_objective_coef(i) for i in range(3)], s.get_row_left_border(0),
              s.get_row_right_border(0), s.get_upper_var_bound(0), s.get_objective_offset())
    with pytest.raises(ValueError, match=fragment):
        call(s)
    after = (s.to_string_ex(), [s.get_objective_coef(i) for i in range(3)], s.get_row_left_border(0),
             s.get_row_right_border(0), s.get_upper_var_bound(0), s.get_objective_offset())
    assert after == before


def test_infinite_bounds_and_borders_stay_allowed():
    s = small_storage()
    assert s.set_row_borders(0, -INF, INF)
    assert s.set_var_bound_info(0, -INF, INF)
    assert s.set_upper_var_bound(1, INF)
    assert s.get_row_right_border(0) == INF


def test_expressions_with_nan_or_infinite_coefficients_are_refused():
    s = small_storage()
    e = b.linear_expression("e", b.ineq_type.less_equal, right_border=1.0)
    e.set_var_count(3)
    with pytest.raises(ValueError, match="set_var"):
        e.set_var(0, INF)
    # Finite numbers can still overflow to an infinite coefficient: the
    # storage refuses the expression then.
    e.set_var(0, 1e308)
    e.mul_num(10.0)
    with pytest.raises(ValueError, match="add_row_from_expression"):
        s.add_row_from_expression(e, "r")
    with pytest.raises(ValueError, match="add_objective_from_expression"):
        s.add_objective_from_expression(e, "o")
    assert s.get_row_count() == 2


@pytest.mark.parametrize(
    ("call", "fragment"),
    [
        pytest.param(lambda: vec([1, 2, 3]) + vec([1, 2, 3, 4, 5]), "the sizes differ \\(3 and 5\\)", id="vec_add"),
        pytest.param(lambda: vec([1, 2]) - vec([1]), "the sizes differ", id="vec_sub"),
        pytest.param(lambda: vec([1, 2]) * vec([1, 2, 3]), "the sizes differ", id="vec_mul"),
        pytest.param(lambda: vec([1, 2]).add(vec([1])), "add: the sizes differ", id="vec_add_in_place"),
        pytest.param(lambda: vec([1, 2]).div_by_item_new(vec([1])), "div_by_item_new", id="vec_div_new"),
        pytest.param(lambda: b.mat_double(2, 2, 1.0) + b.mat_double(3, 3, 1.0), "the shapes differ \\(2 x 2 and 3 x 3\\)",
                     id="mat_add"),
        pytest.param(lambda: b.mat_double(2, 2, 1.0).mul_by_item(b.mat_double(2, 3, 1.0)), "mul_by_item",
                     id="mat_mul_in_place"),
        pytest.param(lambda: sp_vec(3, {0: 1.0}) + sp_vec(5, {0: 1.0}), "the sizes differ", id="sparse_add"),
        pytest.param(lambda: sp_vec(3, {0: 1.0}).mul_by_item_new(sp_vec(4, {0: 1.0})), "mul_by_item_new",
                     id="sparse_mul"),
    ],
)
def test_element_wise_arithmetic_of_different_sizes_raises(call, fragment):
    with pytest.raises(ValueError, match=fragment):
        call()


def test_element_wise_arithmetic_of_equal_sizes_works():
    assert list(vec([1, 2, 3]) + vec([1, 1, 1])) == [2, 3, 4]
    total = b.mat_double(2, 2, 1.0) + b.mat_double(2, 2, 2.0)
    assert (total.get_rows(), total.get_cols(), total.get(1, 1)) == (2, 2, 3.0)
    # The block forms keep working on the common block by design.
    m = b.mat_double(2, 2, 1.0)
    m.add_ex(b.mat_double(3, 3, 1.0))
    assert m.get(1, 1) == 2.0


# ---- parameter values: refused by init and by the command


BAD_VALUES = [
    pytest.param("kova.time_limit", "abc", "double", id="word_for_double"),
    pytest.param("kova.time_limit", "nan", "double", id="nan_for_double"),
    pytest.param("glcs.algorithm_enable", "maybe", "boolean", id="word_for_bool"),
    pytest.param("kova.iteration_limit", "2.5", "integer", id="fraction_for_integer"),
    pytest.param("kova.iteration_limit", "99999999999999999999", "integer", id="integer_overflow"),
]


@pytest.mark.parametrize(("key", "value", "kind"), BAD_VALUES)
def test_init_refuses_values_that_do_not_read_as_their_type(brisel, manager, quiet_keys, workdir, key, value, kind):
    # The warning names the value, the key and its type, as the command's refusal does.
    with pytest.warns(brisel.ParameterWarning) as caught:
        assert manager.init({**quiet_keys, key: value, "kova.algorithm_enable": "true"}) is True
    assert [str(w.message) for w in caught] == [f"invalid value <{value}> for parameter <{key}> of type <{kind}>"
                                                f"{NOT_APPLIED}"]
    # The run goes on with the earlier value, as the warning says.
    (workdir / "model.lp").write_text(LP_MODEL)
    manager.set_lp_file(str(workdir / "model.lp"))
    assert manager.run() == 30


@pytest.mark.parametrize(("key", "value", "kind"), BAD_VALUES)
def test_the_command_refuses_values_that_do_not_read_as_their_type(tmp_path, key, value, kind):
    (tmp_path / "model.lp").write_text(LP_MODEL)
    result = velmar(["-lp=model.lp", "-kova.algorithm_enable=true", f"-{key}={value}", *QUIET], tmp_path)
    assert result.returncode == 2
    assert f"invalid value <{value}> for parameter <{key}> of type <{kind}>" in result.stderr
    assert "outcome:" not in result.stdout


def test_a_configuration_file_value_is_checked_too(tmp_path):
    (tmp_path / "model.lp").write_text(LP_MODEL)
    (tmp_path / "run.cfg").write_text("kova.time_limit = soon\n")
    result = velmar(["-lp=model.lp", "-kova.algorithm_enable=true", "-c=run.cfg", "-log_console_enable=false"],
                    tmp_path)
    assert result.returncode == 2
    assert "invalid value <soon> for parameter <kova.time_limit> of type <double>" in result.stderr


@pytest.mark.parametrize(("text", "line", "reason"), [
    pytest.param("linh.algorithm_enable: true\n", 1, "is no setting", id="colon"),
    pytest.param("# settings\nkova.time_limit = 7\nlinh.algorithm_enable true\n", 3, "is no setting", id="blank"),
    pytest.param("# settings\rkova.time_limit = 7\rlinh.algorithm_enable: true", 3, "is no setting",
                 id="cr_only_last_line"),
    # A key without its value, as the command line refuses "-key=".
    pytest.param("# settings\nkova.time_limit =\n", 2, "has no value", id="empty_value"),
    pytest.param("\ufeffkova.time_limit = \t \n", 1, "has no value", id="blank_value_after_a_byte_order_mark"),
])
def test_a_configuration_file_line_that_sets_nothing_is_refused_with_its_line(tmp_path, text, line, reason):
    (tmp_path / "model.lp").write_text(LP_MODEL)
    (tmp_path / "run.cfg").write_bytes(text.encode())
    result = velmar(["-lp=model.lp", "-kova.algorithm_enable=true", "-c=run.cfg", "-log_console_enable=false"],
                    tmp_path)
    assert result.returncode == 2, result.stderr
    assert f"configuration file <run.cfg>, line {line}: <" in result.stderr
    assert f"{reason} (a line gives key = value), so the file is refused" in result.stderr
    assert "outcome:" not in result.stdout


@pytest.mark.parametrize(
    ("text", "limit", "notes"),
    [
        # An editor's byte order mark is no part of the first key.
        pytest.param("\ufeffkova.time_limit = 7\n", 7, [], id="byte_order_mark"),
        pytest.param("\ufeff# settings\nkova.time_limit = 7\n", 7, [], id="byte_order_mark_before_a_comment"),
        # A key given twice keeps the later value, with a warning naming both
        # lines (the command line refuses an option given twice).
        pytest.param("kova.time_limit = 5\n# later\nkova.time_limit = 7\n", 7,
                     ["velmar: configuration file <run.cfg>: <kova.time_limit> is given on line 1 and again on line 3: "
                      "the value of line 3 is kept"], id="key_given_twice"),
    ],
)
def test_configuration_file_marks_and_keys_given_twice(tmp_path, brisel, manager, quiet_keys, text, limit, notes):
    (tmp_path / "model.lp").write_text(LP_MODEL)
    (tmp_path / "run.cfg").write_text(text, encoding="utf-8")
    result = velmar(["-lp=model.lp", "-kova.algorithm_enable=true", "-c=run.cfg", "-log_console_enable=false",
                     "-show_parameters=true"], tmp_path)
    assert result.returncode == 0, result.stderr
    assert f"kova.time_limit = {limit}" in result.stdout
    assert result.stderr.splitlines() == notes
    # The same through init, as ParameterWarnings.
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        assert manager.init({**quiet_keys, "c": str(tmp_path / "run.cfg")}) is True
    assert [str(w.message) for w in caught] == [note.removeprefix("velmar: ").replace(
        "<run.cfg>", f"<{tmp_path / 'run.cfg'}>") for note in notes]
    assert all(issubclass(w.category, brisel.ParameterWarning) for w in caught)


def test_the_command_refuses_a_value_outside_its_range(tmp_path):
    # The manager would clamp it (with its log warning): the run would not be
    # the one asked for.
    (tmp_path / "model.lp").write_text(LP_MODEL)
    result = velmar(["-lp=model.lp", "-kova.algorithm_enable=true", "-kova.verbose_level=9", *QUIET], tmp_path)
    assert result.returncode == 2
    assert result.stderr == ("velmar: invalid value <9> for parameter <kova.verbose_level>: "
                             "it takes an integer from 0 to 3\n")
    assert "outcome:" not in result.stdout


def test_an_unknown_key_on_the_command_line_names_the_closest(tmp_path):
    (tmp_path / "model.lp").write_text(LP_MODEL)
    result = velmar(["-lp=model.lp", "-kova.algorithm_enable=true", "-kova.timelimit=5", *QUIET], tmp_path)
    assert result.returncode == 2
    assert "unknown parameter <kova.timelimit>" in result.stderr
    assert "<kova.time_limit>" in result.stderr


def test_an_unknown_key_given_to_init_keeps_the_warning(brisel, manager, quiet_keys, workdir):
    with pytest.warns(brisel.ParameterWarning, match=r"unknown parameter <kova\.timelimit>"):
        assert manager.init({**quiet_keys, "kova.timelimit": "5"}) is True

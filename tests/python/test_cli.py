"""The ``velmar`` command: help, arguments and exit codes."""

from __future__ import annotations

import gzip
import os
import subprocess
from importlib import metadata

import pytest
from cli_helpers import EXAMPLES, command_env, command_line, velmar

from velmar import cli

CNF_TEXT = "p cnf 2 2\n1 2 0\n-1 0\n"
QUIET = ["-log_console_enable=false"]


@pytest.fixture
def model(tmp_path):
    (tmp_path / "model.cnf").write_text(CNF_TEXT)
    return "model.cnf"


@pytest.mark.parametrize("word", ["--help", "-h", "-help"])
def test_help_lists_the_reserved_keys_and_how_to_list_parameters(tmp_path, word):
    result = velmar([word], tmp_path)
    assert result.returncode == 0
    for text in ("-cnf=FILE", "-lp=FILE", "-c=FILE", "-glcs.algorithm_enable=true",
                 "velmar -show_parameters=true -show_parameters_help=true"):
        assert text in result.stdout
    assert result.stderr == ""
    assert os.listdir(tmp_path) == [], "help runs no manager"


@pytest.mark.parametrize(
    ("args", "code", "reason"),
    [
        pytest.param([], 2, "no arguments: name a model with -cnf=FILE or -lp=FILE", id="no_arguments"),
        pytest.param(["-cnf"], 2, "option -cnf needs a file name (-cnf=FILE)", id="cnf_without_name"),
        pytest.param(["-lp="], 2, "option -lp needs a file name (-lp=FILE)", id="lp_empty_name"),
        pytest.param(["-lp=missing.lp"], 2, "cannot read the model file <missing.lp>", id="missing_model"),
        pytest.param(["-cnf=model.cnf", "-c"], 2, "option -c needs a file name (-c=FILE)", id="config_without_name"),
        pytest.param(["-cnf=model.cnf", "-c=missing.cfg"], 2, "cannot read the configuration file <missing.cfg>",
                     id="missing_config"),
        pytest.param(["-cnf=model.cnf", *QUIET], 3,
                     "no solver is enabled: enable one with -<solver>.algorithm_enable=true", id="nothing_enabled"),
        pytest.param(["-cnf=model.cnf", "-scip.algorithm_enable=true", *QUIET], 3,
                     "no solver gave an answer (see the log)", id="enabled_key_value"),
        pytest.param(["-cnf=model.cnf", "-scip.algorithm_enable", "yes", *QUIET], 3,
                     "no solver gave an answer (see the log)", id="enabled_key_then_value"),
        pytest.param(["-cnf=model.cnf", "-c=run.cfg", *QUIET], 3,
                     "no solver gave an answer (see the log)", id="enabled_by_config_file"),
        pytest.param(["-lp=" + os.path.join(EXAMPLES, "production.lp"), "-kova.algorithm_enable=true",
                      "-kova.iteration_limit=1", "-c=(no)", *QUIET], 3,
                     "the iteration limit stopped the search before it found a solution",
                     id="iteration_limit"),
    ],
)
def test_arguments_and_exit_codes(tmp_path, model, args, code, reason):
    (tmp_path / "run.cfg").write_text("# configuration parameters\nscip.algorithm_enable = true\n")
    result = velmar(args, tmp_path)
    assert result.returncode == code
    assert result.stderr.splitlines()[-1] == f"velmar: {reason}"
    ran = code == 3
    # A search a limit stopped answers TIMEOUT, one that gave nothing UNKNOWN.
    outcome = "outcome: TIMEOUT (102)" if reason.endswith("before it found a solution") else "outcome: UNKNOWN (0)"
    assert (outcome in result.stdout.splitlines()) == ran
    assert (tmp_path / ".cache" / "velmar" / "logs").exists() == ran, \
        "bad arguments are refused before the manager starts"
    assert not (tmp_path / "logs").exists(), "no log folder in the current folder"


@pytest.mark.parametrize(
    ("args", "reason"),
    [
        pytest.param(["-linh.algorithm_enable=true"], "no model: name one with -lp=FILE", id="linh_no_model"),
        pytest.param(["-cnf=" + os.path.join(EXAMPLES, "production.lp"), "-linh.algorithm_enable=true"],
                     "LINH reads LP/MPS/QPS models, not -cnf", id="linh_given_cnf"),
        pytest.param(["-cnf=model.cnf", "-kova.algorithm_enable=true"], "KOVA reads LP/MPS/QPS models, not -cnf",
                     id="kova_given_cnf"),
        pytest.param(["-lp=" + os.path.join(EXAMPLES, "production.lp"), "-glcs.algorithm_enable=true"],
                     "GLCS reads CNF models, not -lp", id="glcs_given_lp"),
    ],
)
def test_a_solver_without_its_kind_of_model_says_which_model_it_needs(tmp_path, model, args, reason):
    result = velmar([*args, "-c=(no)", *QUIET], tmp_path)
    assert result.returncode == 1
    assert result.stdout.splitlines() == ["outcome: ERROR (101)"]
    assert result.stderr.splitlines()[-1] == f"velmar: {reason}"


@pytest.mark.parametrize("verbose", [["-v"], ["-log_console_enable=true"]])
def test_the_log_goes_to_standard_error_when_asked(tmp_path, model, verbose):
    result = velmar(["-cnf=model.cnf", "-scip.algorithm_enable=true", "-c=(no)", *verbose], tmp_path)
    assert result.returncode == 3
    assert result.stdout.splitlines() == ["outcome: UNKNOWN (0)"]
    assert "Failed to load SCIP library!" in result.stderr


def test_main_in_process(capsys):
    assert cli.main(["--help"]) == 0
    assert "Exit codes:" in capsys.readouterr().out


def test_the_console_script_names_the_command():
    scripts = metadata.entry_points(group="console_scripts", name="velmar")
    if not scripts:
        pytest.skip("velmar is not installed as a package")
    assert [script.value for script in scripts] == ["velmar.cli:main"]


@pytest.mark.parametrize(
    ("args", "expected"),
    [
        pytest.param(["-cnf=" + os.path.join(EXAMPLES, "queens8.cnf"), "-glcs.algorithm_enable=true"],
                     ["outcome: FEASIBLE (10)", "witness: verified against 736 clauses"], id="queens_glcs"),
        pytest.param(["-cnf=" + os.path.join(EXAMPLES, "queens8.cnf"), "-cdst.algorithm_enable=true"],
                     ["outcome: FEASIBLE (10)", "witness: verified against 736 clauses"], id="queens_cdst"),
        pytest.param(["-cnf=" + os.path.join(EXAMPLES, "queens8.cnf"), "-ksat.algorithm_enable=true",
                      "-ksat.search_time_limit=60"],
                     ["outcome: FEASIBLE (10)", "witness: verified against 736 clauses"], id="queens_ksat"),
        pytest.param(["-lp=" + os.path.join(EXAMPLES, "production.lp"), "-kova.algorithm_enable=true"],
                     ["outcome: OPTIMUM (30)", "objective: 36", "x1 = 2", "x2 = 6"], id="production_kova"),
        pytest.param(["-cnf=" + os.path.join(EXAMPLES, "depots.wcnf"), "-ziru.algorithm_enable=true",
                      "-cdst.algorithm_enable=true", "-glcs.algorithm_enable=true"],
                     ["outcome: OPTIMUM (30)", "solver: ziru", "objective: 21",
                      "cost: 21 recomputed from the witness over 10 soft clauses"], id="depots_portfolio"),
    ],
)
def test_the_bundled_models_are_solved(tmp_path, args, expected):
    result = velmar([*args, "-c=(no)", *QUIET], tmp_path)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    for line in expected:
        assert line in lines


# The line that says which variable each value of an OPB answer is.
ORDER_BY_X_NUMBERS = "order: value N is the file's variable xN"


@pytest.mark.parametrize(
    ("text", "expected"),
    [
        pytest.param("* #variable= 3 #constraint= 2\nmin: +2 x1 -1 x2 +3 ~x3 ;\n+1 x1 +1 x2 >= 1 ;\n"
                     "+1 x1 +1 x3 = 1 ;\n",
                     ["outcome: OPTIMUM (30)", "objective: -1", "values: -1 2 3", ORDER_BY_X_NUMBERS,
                      "witness: verified against 2 rows and the objective"], id="objective_and_rows"),
        pytest.param("* #variable= 3 #constraint= 2\n-1 x1 +1 x2 >= 1 ;\n+1 x2 +1 x3 = 1 ;\n",
                     ["outcome: FEASIBLE (10)", "values: -1 2 -3", ORDER_BY_X_NUMBERS,
                      "witness: verified against 2 rows"], id="rows_only"),
        # The values are those of x1, x2, x3 even though the file names x3 first
        # (the one point, by brute force: x1 = 0, x2 = 1, x3 = 1).
        pytest.param("* #variable= 3 #constraint= 2\n+1 x3 +1 x2 >= 2 ;\n-1 x1 +1 x3 >= 1 ;\n",
                     ["outcome: FEASIBLE (10)", "values: -1 2 3", ORDER_BY_X_NUMBERS,
                      "witness: verified against 2 rows"], id="x3_named_first"),
    ],
)
def test_an_opb_answer_is_checked_against_its_rows(tmp_path, text, expected):
    (tmp_path / "model.opb").write_text(text)
    result = velmar(["-cnf=model.opb", "-ziru.algorithm_enable=true", "-ziru.wbo_formula_type=1",
                     "-ziru.ziru_algorithm_type=0", "-c=(no)", *QUIET], tmp_path)
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == expected
    # The file is read again as OPB only: no reader of another format complains.
    logged = velmar(["-cnf=model.opb", "-ziru.algorithm_enable=true", "-ziru.wbo_formula_type=1",
                     "-ziru.ziru_algorithm_type=0", "-c=(no)", "-v"], tmp_path)
    assert logged.stdout.splitlines() == expected
    assert "DIMACS" not in logged.stderr


def test_an_unsatisfiable_model_is_a_definite_answer(tmp_path):
    (tmp_path / "unsat.cnf").write_text("p cnf 1 2\n1 0\n-1 0\n")
    result = velmar(["-cnf=unsat.cnf", "-glcs.algorithm_enable=true", "-c=(no)", *QUIET], tmp_path)
    assert result.returncode == 0
    assert result.stdout.splitlines()[-1] == "outcome: INFEASIBLE (20)"


@pytest.mark.parametrize("word", ["-version", "--version"])
def test_version_is_printed(tmp_path, word):
    from velmar import brisel

    result = velmar([word], tmp_path)
    assert result.returncode == 0, result.stderr
    assert result.stdout == f"velmar {brisel.__version__}\n"
    assert result.stderr == ""


def test_help_names_every_solvers_time_limit_and_each_is_a_parameter(tmp_path):
    help_text = velmar(["--help"], tmp_path).stdout
    listed = velmar(["-show_parameters=true"], tmp_path)
    assert listed.returncode == 0, listed.stderr
    parameters = {line.split(" = ")[0] for line in listed.stdout.splitlines() if " = " in line}
    for solver in ("cdst", "glcs", "ksat", "ziru", "kova"):
        keys = [word.split("=")[0][1:] for word in help_text.split()
                if word.startswith(f"-{solver}.") and "time_limit" in word]
        assert len(keys) == 1, solver
        assert keys[0] in parameters, keys[0]
    assert "an option given twice is refused" in " ".join(help_text.split())


@pytest.mark.parametrize(
    ("args", "reason"),
    [
        pytest.param(["-cnf=model.cnf", "-cnf=other.cnf"], "option -cnf is given more than once: give it once",
                     id="model_twice"),
        pytest.param(["-cnf=model.cnf", "-glcs.algorithm_enable=true", "-glcs.algorithm_enable", "false"],
                     "option -glcs.algorithm_enable is given more than once: give it once", id="parameter_twice"),
        pytest.param(["-cnf=model.cnf", "-v", "-log_console_enable=false"],
                     "option -log_console_enable is given more than once (-v sets it too): give it once",
                     id="verbose_and_its_key"),
        pytest.param(["-cnf=model.cnf", "-log_file_folder=a", "-log_file_folder=b"],
                     "option -log_file_folder is given more than once: give it once", id="log_folder_twice"),
    ],
)
def test_an_option_given_twice_is_refused(tmp_path, model, args, reason):
    (tmp_path / "other.cnf").write_text("p cnf 1 1\n-1 0\n")
    result = velmar(args, tmp_path)
    assert result.returncode == 2
    assert result.stderr.splitlines() == [f"velmar: {reason}"]
    assert result.stdout == ""


@pytest.mark.parametrize(
    ("name", "data", "option", "reason"),
    [
        pytest.param("model.cnf.gz", gzip.compress(CNF_TEXT.encode()), "cnf",
                     "the model file <model.cnf.gz> is compressed (gzip): decompress it first", id="gzip"),
        pytest.param("latin1.lp", "max\n obj: café\nsubject to\n c: café <= 1\nend\n".encode("latin-1"), "lp",
                     "the model file <latin1.lp> is not UTF-8 text (byte 13): give it in UTF-8", id="latin1"),
    ],
)
def test_a_model_file_that_is_not_utf8_text_gives_one_clear_line(tmp_path, name, data, option, reason):
    (tmp_path / name).write_bytes(data)
    result = velmar([f"-{option}={name}", "-glcs.algorithm_enable=true", "-kova.algorithm_enable=true"], tmp_path)
    assert result.returncode == 1
    assert result.stderr.splitlines() == [f"velmar: {reason}"]
    assert result.stdout == ""


def test_a_file_name_that_is_not_utf8_gives_no_traceback(tmp_path):
    result = subprocess.run([*command_line([b"-cnf=\xff.cnf"])], cwd=tmp_path, capture_output=True, timeout=120,
                            env=command_env(tmp_path / ".cache"))
    assert result.returncode == 2
    assert result.stderr.decode().splitlines() == ["velmar: cannot read the model file <\ufffd.cnf>"]


@pytest.mark.parametrize(
    "args",
    [
        pytest.param(["--help"], id="help"),
        pytest.param(["-cnf=" + os.path.join(EXAMPLES, "queens8.cnf"), "-glcs.algorithm_enable=true", "-c=(no)"],
                     id="answer"),
    ],
)
def test_a_reader_that_stops_early_ends_the_command_quietly(tmp_path, args):
    # As `velmar ... | head -1` once head has its line: the pipe is closed.
    reader, writer = os.pipe()
    os.close(reader)
    try:
        result = subprocess.run(command_line(args), cwd=tmp_path, stdout=writer, stderr=subprocess.PIPE,
                                timeout=120, env=command_env(tmp_path / ".cache"))
    finally:
        os.close(writer)
    assert result.stderr.decode() == ""
    assert result.returncode == 0


def test_no_log_file_is_written_with_file_logging_off(tmp_path, model):
    result = velmar(["-cnf=model.cnf", "-glcs.algorithm_enable=true", "-c=(no)", "-log_file_enable=false"],
                    tmp_path)
    assert result.returncode == 0, result.stderr
    folder = tmp_path / ".cache" / "velmar" / "logs"
    assert not folder.exists() or list(folder.iterdir()) == []

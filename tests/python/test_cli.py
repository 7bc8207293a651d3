"""The ``velmar`` command: help, arguments and exit codes."""

from __future__ import annotations

import os
from importlib import metadata

import pytest
from cli_helpers import EXAMPLES, velmar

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
        pytest.param(["-cnf=model.cnf", *QUIET], 3,
                     "no solver is enabled: enable one with -<solver>.algorithm_enable=true", id="nothing_enabled"),
        pytest.param(["-cnf=model.cnf", "-plps.algorithm_enable=true", *QUIET], 3,
                     "no solver gave an answer (see the log)", id="enabled_key_value"),
        pytest.param(["-cnf=model.cnf", "-linh.algorithm_enable", "yes", *QUIET], 3,
                     "no solver gave an answer (see the log)", id="enabled_key_then_value"),
        pytest.param(["-cnf=model.cnf", "-c=run.cfg", *QUIET], 3,
                     "no solver gave an answer (see the log)", id="enabled_by_config_file"),
    ],
)
def test_arguments_and_exit_codes(tmp_path, model, args, code, reason):
    (tmp_path / "run.cfg").write_text("# configuration parameters\nlinh.algorithm_enable = true\n")
    result = velmar(args, tmp_path)
    assert result.returncode == code
    assert result.stderr.splitlines()[-1] == f"velmar: {reason}"
    ran = code == 3
    assert ("outcome: UNKNOWN (0)" in result.stdout.splitlines()) == ran
    assert (tmp_path / ".cache" / "velmar" / "logs").exists() == ran, \
        "bad arguments are refused before the manager starts"
    assert not (tmp_path / "logs").exists(), "no log folder in the current folder"


@pytest.mark.parametrize("verbose", [["-v"], ["-log_console_enable=true"]])
def test_the_log_goes_to_standard_error_when_asked(tmp_path, model, verbose):
    result = velmar(["-cnf=model.cnf", "-linh.algorithm_enable=true", "-c=(no)", *verbose], tmp_path)
    assert result.returncode == 3
    assert result.stdout.splitlines() == ["outcome: UNKNOWN (0)"]
    assert "LINH solver is not available in this build." in result.stderr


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
    ],
)
def test_the_bundled_models_are_solved(tmp_path, args, expected):
    result = velmar([*args, "-c=(no)", *QUIET], tmp_path)
    assert result.returncode == 0, result.stderr
    lines = result.stdout.splitlines()
    for line in expected:
        assert line in lines


def test_an_unsatisfiable_model_is_a_definite_answer(tmp_path):
    (tmp_path / "unsat.cnf").write_text("p cnf 1 2\n1 0\n-1 0\n")
    result = velmar(["-cnf=unsat.cnf", "-glcs.algorithm_enable=true", "-c=(no)", *QUIET], tmp_path)
    assert result.returncode == 0
    assert result.stdout.splitlines()[-1] == "outcome: INFEASIBLE (20)"

"""What every parameter key does with a bad value: it is taken as given or
refused with its key and what it takes, never changed in silence (clamped,
cut, read as a default) and never taken by one road and refused by
another. Every registered key gets the edge values through set_params (the
parameter table itself); init, the command and a configuration file get a
sample of them; and the keys whose values ran without an answer, or with a
wrong one, have their answers here."""

from __future__ import annotations

import math
import warnings

import pytest
from cli_helpers import velmar

from test_manager import config_values

# The edge values every key gets: zero, one, negative, a fraction, huge (for
# integers and for doubles), too large for a double, infinity, NaN, a word,
# empty.
EDGE_VALUES = ["0", "1", "-1", "0.5", "99999999999", "1e299", "1e400", "inf", "nan", "abc", ""]

# Keys that change where the manager's own files go or what it reads: they
# are taken as any text is, but would move this test's log and inputs.
MOVING_KEYS = {"log_file_folder", "input_cnf_file", "input_lp_file", "input_pcs_file"}

BOOL_TEXTS = {"1": "true", "0": "false"}


def saved(manager, folder, name):
    path = folder / name
    assert manager.save_config_file(str(path))
    return config_values(path)


def taken_as_given(before, after, value):
    """Whether the saved text `after` is `value` as its key's type writes it
    (`before`, the earlier text, tells the type)."""
    if before in ("true", "false"):
        return after == BOOL_TEXTS.get(value, "")
    if before.startswith('"'):
        return after == f'"{value}"'
    try:
        return math.isclose(float(after), float(value), rel_tol=1e-15) or float(after) == float(value)
    except ValueError:
        return False


def set_quietly(manager, keys):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        applied = manager.set_params(keys)
    return applied, [str(w.message) for w in caught]


def test_every_key_takes_a_value_as_given_or_refuses_it_with_its_key(manager, quiet_keys, workdir):
    assert manager.init(quiet_keys)
    baseline = saved(manager, workdir, "baseline.cfg")
    keys = sorted(key for key in baseline if key not in MOVING_KEYS)
    assert len(keys) > 300
    faults = []
    for value in EDGE_VALUES:
        for key in keys:
            applied, messages = set_quietly(manager, {key: value})
            now = saved(manager, workdir, "now.cfg")[key]
            if applied:
                if messages or not taken_as_given(baseline[key], now, value):
                    faults.append((key, value, "taken as", now, messages))
                # Back to the earlier value: a component's check of the next
                # key must not meet this one's.
                text = baseline[key]
                assert set_quietly(manager, {key: text[1:-1] if text.startswith('"') else text})[0], key
            elif len(messages) != 1 or key not in messages[0] or now != baseline[key]:
                faults.append((key, value, "refused with", now, messages))
    assert faults == []


# A sample of keys and values through init, the command line and a
# configuration file: the same refusal text on the three roads.
SAMPLE = [
    pytest.param("linh.mip_feasibility_tolerance", "1", "it takes a number from 1e-10 to 0.1", id="integrality_tolerance"),
    pytest.param("linh.dual_feasibility_tolerance", "1e6", "it takes a number from 1e-10 to 1", id="dual_tolerance"),
    pytest.param("linh.primal_feasibility_tolerance", "inf", "it takes a number from 1e-10 to 1", id="primal_inf"),
    pytest.param("linh.time_limit", "abc", "of type <double>", id="word_for_a_number"),
    pytest.param("linh.time_limit", "1e400", "of type <double>", id="beyond_a_double"),
    pytest.param("linh.time_limit", "-5", "it takes a number from 0 to inf", id="negative_time"),
    pytest.param("linh.log_dev_level", "4", "it takes an integer from 0 to 3", id="range_of_the_option"),
    pytest.param("linh.pmip_use", "maybe", "it takes one of auto, true, false", id="adapter_word"),
    pytest.param("linh.presolve", "maybe", "LINH takes one of", id="solver_word"),
    pytest.param("kova.initial_basis_rule", "abc", "it takes one of none, bixby, triangular, triang, maros",
                 id="kova_initial_basis"),
    pytest.param("kova.feasibility_rule", "abc", "it takes one of steepest_edge, dantzig, devex", id="kova_pricing"),
    pytest.param("kova.optimization_rule", "abc", "it takes one of steepest_edge, dantzig, devex",
                 id="kova_optimization"),
    pytest.param("kova.update_basis_rule", "abc", "it takes one of product_form, pf, middle_product_form",
                 id="kova_update"),
    pytest.param("log_console_output_level", "abc", "it takes one of error, warning, notice, info, debug, trace", id="log_level"),
    pytest.param("ziru.ziru_algorithm_type", "7", "it takes an integer from 0 to 6", id="ziru_search"),
    pytest.param("glcs.algorithm_enable", "maybe", "of type <boolean>", id="word_for_a_switch"),
]

LP_MODEL = "max\n obj: 3 x1 + 5 x2\nst\n c1: x1 <= 4\n c2: 2 x2 <= 12\n c3: 3 x1 + 2 x2 <= 18\nend\n"
QUIET = ["-log_console_enable=false"]


@pytest.mark.parametrize(("key", "value", "takes"), SAMPLE)
def test_a_refused_value_is_refused_alike_on_every_road(brisel, manager, quiet_keys, tmp_path, key, value, takes):
    head = f"invalid value <{value}> for parameter <{key}>"
    (tmp_path / "model.lp").write_text(LP_MODEL)
    command = velmar(["-lp=model.lp", "-linh.algorithm_enable=true", f"-{key}={value}", "-c=(no)", *QUIET], tmp_path)
    assert command.returncode == 2, command.stderr
    assert command.stderr.startswith(f"velmar: {head}") and takes in command.stderr
    assert "outcome:" not in command.stdout
    (tmp_path / "run.cfg").write_text(f"{key} = {value}\n")
    configured = velmar(["-lp=model.lp", "-linh.algorithm_enable=true", "-c=run.cfg", *QUIET], tmp_path)
    assert (configured.returncode, configured.stderr) == (command.returncode, command.stderr)
    # From Python a warning, and the run goes on with the earlier value.
    with pytest.warns(brisel.ParameterWarning) as caught:
        assert manager.init({**quiet_keys, "linh.algorithm_enable": "true", key: value})
    assert [str(w.message) for w in caught if head in str(w.message)] != []
    assert any(takes in str(w.message) for w in caught)
    manager.set_lp_file(str(tmp_path / "model.lp"))
    assert manager.run() == 30
    assert manager.get_lp_solution(brisel.algorithm_type.linh).get_objective_value() == pytest.approx(36)


@pytest.mark.parametrize(
    ("args", "code", "stderr"),
    [
        # "-key=" sets nothing, as "key =" in a configuration file.
        pytest.param(["-linh.pmip_use="], 2, "velmar: option -linh.pmip_use has no value: give it as "
                     "-linh.pmip_use=VALUE\n", id="empty_value"),
        pytest.param(["-cnf=model.cnf"], 2, "velmar: give one model: -cnf=FILE or -lp=FILE, not both\n",
                     id="two_models"),
    ],
)
def test_settings_the_command_refuses_before_the_run(tmp_path, args, code, stderr):
    (tmp_path / "model.lp").write_text(LP_MODEL)
    (tmp_path / "model.cnf").write_text("p cnf 1 1\n1 0\n")
    done = velmar(["-lp=model.lp", "-linh.algorithm_enable=true", "-glcs.algorithm_enable=true", *args, "-c=(no)",
                   *QUIET], tmp_path)
    assert (done.returncode, done.stderr) == (code, stderr)
    assert done.stdout == ""


# Values that are taken: the answer in the model's units.
@pytest.mark.parametrize("factor", ["-20", "-3", "1", "4", "20"])
def test_the_cost_scale_factor_keeps_the_answer(tmp_path, factor):
    (tmp_path / "model.lp").write_text(LP_MODEL)
    done = velmar(["-lp=model.lp", "-linh.algorithm_enable=true", f"-linh.cost_scale_factor={factor}", "-c=(no)",
                   *QUIET], tmp_path)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines()[:4] == ["outcome: OPTIMUM (30)", "objective: 36", "x1 = 2", "x2 = 6"]

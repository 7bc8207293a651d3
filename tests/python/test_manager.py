"""The manager: a fresh manager's answers, the init/run/stop life cycle,
parameters by key, the configuration file, and safety without a manager."""

from __future__ import annotations

import gc
import itertools
import math
import pathlib
import warnings

import pytest

# How init's warning of a refused value ends.
NOT_APPLIED = ": it was not applied, the parameter keeps its earlier value"
PRODUCTION_LP = "max\n obj: 3 x1 + 5 x2\nst\n c1: x1 <= 4\n c2: 2 x2 <= 12\n c3: 3 x1 + 2 x2 <= 18\nend\n"

from case_files import CASES

ENABLING_KEYS = [
    "cdst.algorithm_enable", "glcs.algorithm_enable", "ksat.algorithm_enable", "ziru.algorithm_enable",
    "kova.algorithm_enable", "plps.algorithm_enable", "linh.algorithm_enable", "scip.algorithm_enable",
]


def config_values(path):
    """The key -> value text of a saved configuration file."""
    values = {}
    for line in path.read_text().splitlines():
        if not line or line.startswith("#"):
            continue
        key, _, rest = line.partition(" = ")
        values[key] = rest.split("\t")[0]
    return values


def stopped_log(manager, workdir):
    """Stops the manager (which flushes its log) and returns the log files' text."""
    manager.stop()
    return "".join(path.read_text() for path in sorted((workdir / "logs").iterdir()))


def quietly(call, *args):
    """`call(*args)` with its warnings recorded instead of raised."""
    with warnings.catch_warnings(record=True):
        warnings.simplefilter("always")
        return call(*args)


def saved(manager, workdir, name="saved.cfg"):
    assert manager.save_config_file(str(workdir / name))
    return config_values(workdir / name)


@pytest.mark.parametrize(
    ("call", "expected"),
    [
        pytest.param(lambda m, b: m.get_witness_interpreter(), None, id="witness_interpreter"),
        pytest.param(lambda m, b: m.get_input_cnf_storage(), None, id="input_cnf_storage"),
        pytest.param(lambda m, b: m.get_input_lp_storage(), None, id="input_lp_storage"),
        pytest.param(lambda m, b: m.get_lp_solution(b.algorithm_type.kova), None, id="lp_solution"),
        pytest.param(lambda m, b: m.get_lp_storage(b.algorithm_type.linh), None, id="lp_storage"),
        pytest.param(lambda m, b: m.get_witness_data(b.algorithm_type.glcs), None, id="witness_data"),
        pytest.param(lambda m, b: m.get_witness_data(b.algorithm_type(5)), None, id="plps_by_number"),
        pytest.param(lambda m, b: m.get_formula_encoder("enc"), None, id="formula_encoder"),
        pytest.param(lambda m, b: quietly(m.set_params, {"glcs.algorithm_enable": "true"}), False, id="set_params"),
        pytest.param(lambda m, b: m.run(), 101, id="run_before_init"),
    ],
)
def test_a_fresh_manager_answers(brisel, manager, call, expected):
    assert call(manager, brisel) == expected


def test_init_with_an_empty_map_enables_nothing(brisel, manager, workdir):
    assert manager.init({})
    values = saved(manager, workdir)
    assert [values[key] for key in ENABLING_KEYS] == ["false"] * 8
    assert values["py_module_mode"] == "true"
    manager.set_cnf_file("model.cnf")
    result = manager.run()
    assert type(result) is int and result == 0


def test_init_stop_init(brisel, manager, quiet_keys, workdir):
    manager.set_cnf_file("model.cnf")
    assert manager.init({**quiet_keys, "scip.algorithm_enable": "true"})
    # A second init applies nothing.
    assert manager.init({**quiet_keys, "ksat.algorithm_enable": "true"})
    assert saved(manager, workdir)["ksat.algorithm_enable"] == "false"
    assert manager.run() == 0
    manager.stop()
    manager.stop()
    assert manager.init(quiet_keys)
    assert manager.run() == 0
    assert saved(manager, workdir)["scip.algorithm_enable"] == "true", "parameter values outlive stop"


@pytest.mark.parametrize(
    "keys",
    [
        pytest.param({"glcs.algorithm_enable": True}, id="bool_value"),
        pytest.param({"kova.verbose_level": 2}, id="int_value"),
        pytest.param({1: "x"}, id="int_key"),
        pytest.param(["cnf", "a.cnf"], id="not_a_mapping"),
    ],
)
def test_init_takes_only_str_to_str(manager, keys):
    with pytest.raises(TypeError):
        manager.init(keys)


@pytest.mark.parametrize(
    ("key", "text", "expected", "refusal"),
    [
        pytest.param("kova.verbose_level", "2", "2", None, id="int_in_range"),
        pytest.param("kova.verbose_level", "9", None, "it takes an integer from 0 to 3", id="int_above_max"),
        pytest.param("kova.verbose_level", "-4", None, "it takes an integer from 0 to 3", id="int_below_min"),
        pytest.param("kova.basis_refactor_period", "0", None, "it takes an integer from 1 to", id="int_below_1"),
        pytest.param("kova.time_limit", "-5", None, "it takes a number from 0 to inf", id="double_below_min"),
        pytest.param("kova.time_limit", "12.5", "12.5", None, id="double_in_range"),
        pytest.param("kova.time_limit", "abc", None, "of type <double>", id="double_word"),
        pytest.param("glcs.algorithm_enable", "yes", "true", None, id="bool_word"),
        pytest.param("glcs.algorithm_enable", "0", "false", None, id="bool_digit"),
        pytest.param("glcs.algorithm_enable", "maybe", None, "of type <boolean>", id="bool_other_word"),
        pytest.param("kova.feasibility_rule", "dantzig", '"dantzig"', None, id="string"),
    ],
)
def test_set_params_refuses_as_init_does(brisel, manager, quiet_keys, workdir, key, text, expected, refusal):
    # A value init would refuse is refused alike: a warning naming the key and
    # what it takes, and the parameter keeps its earlier value.
    assert manager.init(quiet_keys)
    before = saved(manager, workdir)[key]
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        applied = manager.set_params({key: text, "no.such_key": "1"})
    messages = [str(w.message) for w in caught]
    assert all(issubclass(w.category, brisel.ParameterWarning) for w in caught)
    assert not applied
    assert messages[0] == "unknown parameter <no.such_key>: nothing was set for it"
    if refusal is None:
        assert messages[1:] == []
    else:
        assert len(messages) == 2 and f"invalid value <{text}> for parameter <{key}>" in messages[1]
        assert refusal in messages[1] and messages[1].endswith(NOT_APPLIED)
    assert saved(manager, workdir)[key] == (before if expected is None else expected)
    # Every key applied: True, and no warning.
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert manager.set_params({"kova.verbose_level": "1"})


def test_set_params_takes_back_a_word_the_solver_refuses(brisel, manager, quiet_keys, workdir):
    assert manager.init({**quiet_keys, "linh.algorithm_enable": "true"})
    with pytest.warns(brisel.ParameterWarning, match="invalid value <maybe> for parameter <linh.pmip_use>"):
        assert not manager.set_params({"linh.pmip_use": "maybe"})
    assert saved(manager, workdir)["linh.pmip_use"] == '"false"'
    (workdir / "p.lp").write_text(PRODUCTION_LP)
    manager.set_lp_file(str(workdir / "p.lp"))
    assert manager.run() == 30
    assert manager.get_lp_solution(brisel.algorithm_type.linh).get_objective_value() == pytest.approx(36)
    assert "ParameterWarning" in type(manager).set_params.__doc__


def test_json_parameters(manager, quiet_keys, workdir):
    assert manager.init(quiet_keys)
    assert not manager.set_params_from_json("")
    assert not manager.set_params_from_json('{"no.such_key": true}')
    assert manager.set_params_from_json('{"linh.algorithm_enable": true, "kova.verbose_level": 7}')
    values = saved(manager, workdir)
    assert (values["linh.algorithm_enable"], values["kova.verbose_level"]) == ("true", "3")


def test_the_configuration_file_and_its_help_texts(manager, quiet_keys, workdir):
    assert manager.init(quiet_keys)
    assert manager.save_config_file(str(workdir / "plain.cfg"))
    assert manager.save_config_file(config_file_name=str(workdir / "help.cfg"), show_param_help=True)
    plain = (workdir / "plain.cfg").read_text()
    helped = (workdir / "help.cfg").read_text()
    assert plain.startswith("# configuration parameters\n")
    assert "Enable/disable Glcs algorithm" not in plain
    assert "Enable/disable Glcs algorithm" in helped
    with pytest.raises(TypeError):
        manager.save_config_file(str(workdir / "x.cfg"), show_param_help="yes")


def test_a_configuration_file_given_at_init_is_read(manager, workdir):
    (workdir / "run.cfg").write_text(
        "# configuration parameters\nkova.verbose_level = 2\nksat.algorithm_enable = true\n"
    )
    assert manager.init({"c": str(workdir / "run.cfg"), "log_console_enable": "false", "kova.verbose_level": "1"})
    values = saved(manager, workdir)
    assert values["ksat.algorithm_enable"] == "true"
    assert values["kova.verbose_level"] == "1", "the key map wins over the file"


@pytest.mark.parametrize(
    ("keys", "config", "expected"),
    [
        pytest.param({"linh.algorithm_enabel": "true"}, None,
                     ["unknown parameter <linh.algorithm_enabel>; the closest registered one is "
                      "<linh.algorithm_enable>: nothing was set for it"], id="key_map"),
        pytest.param({"c": "run.cfg"}, "kova.verbos_level = 2\n",
                     ["unknown parameter <kova.verbos_level> in the configuration file <run.cfg>; the closest "
                      "registered one is <kova.verbose_level>: nothing was set for it"], id="configuration_file"),
        pytest.param({"kova.verbose_level": "2", "scip_limits/time": "5"}, None, [], id="known_and_library_keys"),
    ],
)
def test_init_warns_of_keys_that_name_no_parameter(brisel, manager, quiet_keys, workdir, keys, config, expected):
    if config is not None:
        (workdir / "run.cfg").write_text(config)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        assert manager.init({**quiet_keys, "ksat.algorithm_enable": "true", **keys})
    assert [str(w.message) for w in caught] == expected
    assert all(issubclass(w.category, brisel.ParameterWarning) for w in caught)
    assert issubclass(brisel.ParameterWarning, UserWarning)
    # What init stores is as without the warning: the known keys are set.
    assert saved(manager, workdir)["ksat.algorithm_enable"] == "true"
    # A second init applies nothing, and warns of nothing.
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        assert manager.init({"no.such_key": "1"})


@pytest.mark.parametrize(
    ("keys", "expected"),
    [
        pytest.param({"linh.time_limit": "-5", "linh.mip_rel_gap": "-1", "linh.solver": "foo"},
                     ["invalid value <-1> for parameter <linh.mip_rel_gap>: it takes a number from 0 to inf"
                      + NOT_APPLIED,
                      "invalid value <-5> for parameter <linh.time_limit>: it takes a number from 0 to inf"
                      + NOT_APPLIED,
                      "invalid value <foo> for parameter <linh.solver>: LINH takes one of auto, simplex, ipm, ipm2, "
                      "pdlp, qpasm, duzero" + NOT_APPLIED], id="ranges_and_words"),
        pytest.param({"linh.pmip_use": "maybe"},
                     ["invalid value <maybe> for parameter <linh.pmip_use>: it takes one of auto, true, false"
                      + NOT_APPLIED],
                     id="adapter_switch"),
        pytest.param({"linh.pmip_use": "Auto", "linh.time_limit": "5"}, [], id="accepted"),
    ],
)
def test_init_warns_of_values_the_command_refuses(brisel, manager, quiet_keys, keys, expected):
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        assert manager.init({**quiet_keys, "linh.algorithm_enable": "true", **keys})
    assert sorted(str(w.message) for w in caught) == expected
    assert all(issubclass(w.category, brisel.ParameterWarning) for w in caught)


@pytest.mark.parametrize(
    ("keys", "config", "kept"),
    [
        pytest.param({"linh.time_limit": "-5"}, None, {"linh.time_limit": "inf"}, id="out_of_range_key"),
        pytest.param({"linh.solver": "foo", "linh.mip_rel_gap": "0.5"}, None,
                     {"linh.solver": '"auto"', "linh.mip_rel_gap": "0.5"}, id="word_linh_refuses"),
        pytest.param({"linh.pmip_use": "maybe"}, None, {"linh.pmip_use": '"false"'}, id="adapter_switch"),
        pytest.param({"c": "run.cfg"}, "linh.time_limit = -5\n", {"linh.time_limit": "inf"},
                     id="out_of_range_in_the_file"),
    ],
)
def test_a_value_init_warns_of_is_not_applied(brisel, manager, quiet_keys, workdir, keys, config, kept):
    # The run is the one the settings would give without the refused value:
    # with "linh.time_limit" -5 applied it would stop at once (102).
    if config is not None:
        (workdir / "run.cfg").write_text(config)
    (workdir / "production.lp").write_text(PRODUCTION_LP)
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        assert manager.init({**quiet_keys, "linh.algorithm_enable": "true", "lp": "production.lp", **keys})
    assert caught and all(str(w.message).endswith(NOT_APPLIED) for w in caught), [str(w.message) for w in caught]
    values = saved(manager, workdir)
    assert {key: values[key] for key in kept} == kept
    assert manager.run() == 30
    assert manager.get_lp_solution(brisel.algorithm_type.linh).get_objective_value() == pytest.approx(36)
    # The log says what is done with the value: it is not stored at its
    # range's limit, it is not stored at all.
    log = stopped_log(manager, workdir)
    assert "Value will be equal to" not in log
    if "linh.time_limit" in keys or config is not None:
        assert ("Setting parameter: invalid value <-5> for parameter <linh.time_limit>: it takes a number from 0 to "
                "inf. Value will not be set.") in log


def test_use_witness_interpreter_before_init_is_lost(manager, quiet_keys, workdir):
    manager.use_witness_interpreter(True)
    assert manager.init(quiet_keys)
    assert saved(manager, workdir)["witness_interpreter_use"] == "false"
    manager.use_witness_interpreter(True)
    assert saved(manager, workdir)["witness_interpreter_use"] == "true"


def test_enabled_lp_solvers_without_an_lp_model_say_why(manager, quiet_keys, workdir):
    lp_solvers = [key for key in ENABLING_KEYS if key.startswith(("linh.", "scip."))]
    assert manager.init({**quiet_keys, "cnf": "missing.cnf", **{key: "true" for key in lp_solvers}})
    manager.use_witness_interpreter(True)
    assert manager.run() == 101
    assert manager.run() == 101
    log_text = stopped_log(manager, workdir)
    assert log_text.count("{LINH} Input LP file name is empty!") == 2
    assert "Failed to load SCIP library!" in log_text
    assert "Witness interpreter not specified (apply LP)." in log_text


def test_enum_arguments_are_strict(brisel, manager):
    for call in (manager.get_lp_solution, manager.get_lp_storage, manager.get_witness_data):
        with pytest.raises(TypeError):
            call(4)


def test_formula_encoders_are_made_by_name(brisel, manager, quiet_keys, workdir):
    assert manager.init(quiet_keys)
    encoder = manager.create_formula_encoder("enc")
    assert encoder is not None and encoder.get_model_name() == "enc"
    assert manager.get_formula_encoder("enc") is encoder
    with pytest.raises(TypeError):
        encoder.set_witness([1, 2**40])


def test_freeing_the_manager_stops_it(brisel, workdir, quiet_keys):
    created = brisel.manager()
    assert created.init({**quiet_keys, "cnf": "model.cnf"})
    assert created.run() == 0
    del created
    gc.collect()
    log_text = "".join(path.read_text() for path in (workdir / "logs").iterdir())
    assert "action : <brisel> finished." in log_text
    brisel.log("after the manager")


def test_storages_and_interpreters_survive_their_manager(brisel, workdir, quiet_keys):
    created = brisel.manager()
    assert created.init(quiet_keys)
    storage = brisel.cnf_storage()
    interpreter = brisel.witness_interpreter()
    created.set_input_cnf_storage(storage)
    created.set_witness_interpreter(interpreter)
    assert created.get_input_cnf_storage() is storage
    assert created.get_witness_interpreter() is interpreter
    created.set_witness_interpreter(None)
    assert created.get_witness_interpreter() is None
    del created
    gc.collect()
    # A storage made now reads its settings from no root at all.
    assert brisel.cnf_storage().get_variable_count() == 0
    assert storage.get_variable_count() == 0


def _tiny_lp(brisel):
    """x0 + x1 <= 4 (row "r"); minimise x0 + 2 x1."""
    s = brisel.lp_storage()
    s.set_model_name("tiny")
    for name in ("x0", "x1"):
        s.add_var(name)
    s.add_row_info(brisel.ineq_type.less_equal, "r")
    s.set_row_borders(0, -math.inf, 4)
    s.add_cell(0, 0, 1.0)
    s.add_cell(0, 1, 1.0)
    s.add_objective_item(0, 1.0)
    s.add_objective_item(1, 2.0)
    return s


@pytest.mark.parametrize(
    ("spoil", "status", "message"),
    [
        pytest.param(lambda s: None, 30, None, id="sound"),
        pytest.param(lambda s: s.set_row_borders(0, 4, 2), 20,
                     "Model <tiny> is infeasible by its input data (contradictory bounds or borders): "
                     "solving is not started.", id="contradictory_borders"),
        # NaN never reaches the solver from Python (the setters refuse it); an
        # infinite left border is a number the storage keeps and KOVA refuses.
        pytest.param(lambda s: s.set_row_borders(0, math.inf, math.inf), 101,
                     "Row <r> (0) has a border that is not a usable number: [inf, inf]. (101)", id="infinite_left_border"),
        pytest.param(lambda s: s.set_objective_quad_item(0, 0, 1.0), 101,
                     "Model <tiny> has a quadratic objective part (1 cells): KOVA solves linear models only. (101)",
                     id="quadratic"),
    ],
)
def test_kova_answers_storages_built_here_as_it_answers_files(brisel, manager, quiet_keys, workdir, spoil, status,
                                                              message):
    assert manager.init({**quiet_keys, "kova.algorithm_enable": "true"})
    storage = _tiny_lp(brisel)
    spoil(storage)
    manager.set_input_lp_storage(storage)
    assert manager.run() == status
    if message is not None:
        assert message in stopped_log(manager, workdir)


@pytest.mark.parametrize("road", ["storage", "file", "file, own reader"])
def test_maxsat_fractional_weights_are_refused_on_every_road(brisel, manager, quiet_keys, workdir, road):
    # Softs 3 and 2.5 on one variable: rounding 2.5 to 3 would answer 3, not 2.5.
    keys = {**quiet_keys, "ziru.algorithm_enable": "true"}
    if road == "storage":
        storage = brisel.wcnf_storage()
        storage.add_hard_clause([2])
        storage.add_soft_clause([1], 3)
        storage.add_soft_clause([-1], 2.5)
        assert manager.init(keys)
        manager.set_input_cnf_storage(storage)
    else:
        (workdir / "model.wcnf").write_text("p wcnf 2 3\nh 2 0\n3 1 0\n2.5 -1 0\n")
        if road == "file, own reader":
            keys["ziru.univ_wcnf_parser_use"] = "false"
        assert manager.init({**keys, "cnf": "model.wcnf"})
    assert brisel.result_status(manager.run()) == brisel.result_status.error
    log_text = stopped_log(manager, workdir)
    # The refusal names the weight: by its line in a file, by its place in a storage.
    refusal = "Fractional soft clause weights are not supported: every weight must be a whole number. __ Info: "
    reason = {"storage": refusal + "{soft clause <2>; weight <2.5> }",
              "file": refusal + "{Line number <4>; pos in line <0>;",
              "file, own reader": "Weight is not a whole number. Line: 4;"}[road]
    assert reason in log_text


def test_maxsat_whole_weights_from_a_storage_are_solved(brisel, manager, quiet_keys):
    storage = brisel.wcnf_storage()
    storage.add_hard_clause([2])
    storage.add_soft_clause([1], 3)
    storage.add_soft_clause([-1], 2 ** 53)
    assert manager.init({**quiet_keys, "ziru.algorithm_enable": "true"})
    manager.set_input_cnf_storage(storage)
    assert brisel.result_status(manager.run()) == brisel.result_status.optimum
    witness = manager.get_witness_data(brisel.algorithm_type.ziru)
    assert (witness.get_optimum_value(), list(witness.get_witness())) == (3, [-1, 2])


@pytest.mark.parametrize("road", ["storage", "file", "file, own reader"])
def test_maxsat_a_soft_clause_without_literals_is_paid_on_every_road(brisel, manager, quiet_keys, workdir, road):
    # x2 is hard; x1 costs 3, not x1 costs 2, and the empty clause 5 in any case: 7.
    keys = {**quiet_keys, "ziru.algorithm_enable": "true"}
    if road == "storage":
        storage = brisel.wcnf_storage()
        storage.add_hard_clause([2])
        storage.add_soft_clause([1], 3)
        storage.add_soft_clause([-1], 2)
        storage.add_soft_clause([], 5)
        assert manager.init(keys)
        manager.set_input_cnf_storage(storage)
    else:
        (workdir / "model.wcnf").write_text("p wcnf 2 4 10\nh 2 0\n3 1 0\n2 -1 0\n5 0\n")
        if road == "file, own reader":
            keys["ziru.univ_wcnf_parser_use"] = "false"
        assert manager.init({**keys, "cnf": "model.wcnf"})
    assert brisel.result_status(manager.run()) == brisel.result_status.optimum
    witness = manager.get_witness_data(brisel.algorithm_type.ziru)
    assert (witness.get_optimum_value(), list(witness.get_witness())) == (7, [1, 2])


def _only_point(rows, count):
    """The one 0/1 point (as signed literals) that meets every `>=` row, by brute force."""
    points = [values for values in itertools.product((0, 1), repeat=count)
              if all(sum(c * values[v - 1] for c, v in terms) >= bound for terms, bound in rows)]
    assert len(points) == 1
    return [v + 1 if value else -(v + 1) for v, value in enumerate(points[0])]


@pytest.mark.parametrize(
    ("text", "rows"),
    [
        pytest.param("* #variable= 3 #constraint= 2\n+1 x3 +1 x2 >= 2 ;\n-1 x1 +1 x3 >= 1 ;\n",
                     [([(1, 3), (1, 2)], 2), ([(-1, 1), (1, 3)], 1)], id="x3_named_first"),
        pytest.param("* #variable= 3 #constraint= 2\n+1 x3 >= 1 ;\n+1 x1 -1 x2 >= 1 ;\n",
                     [([(1, 3)], 1), ([(1, 1), (-1, 2)], 1)], id="numbers_out_of_order"),
    ],
)
def test_ziru_opb_values_belong_to_the_files_variables(brisel, manager, quiet_keys, workdir, text, rows):
    (workdir / "model.opb").write_text(text)
    assert manager.init({**quiet_keys, "cnf": "model.opb", "ziru.algorithm_enable": "true",
                         "ziru.wbo_formula_type": "1", "ziru.ziru_algorithm_type": "0"})
    assert brisel.result_status(manager.run()) != brisel.result_status.error
    witness = manager.get_witness_data(brisel.algorithm_type.ziru)
    assert list(witness.get_witness()) == _only_point(rows, 3)


@pytest.mark.parametrize("search", [{"ziru.ziru_algorithm_type": "0"},
                                    {"ziru.ziru_algorithm_type": "2", "ziru.use_c_solver": "false"},
                                    {"ziru.ziru_algorithm_type": "5", "ziru.use_c_solver": "false"},
                                    {"ziru.ziru_algorithm_type": "6"}], ids=["wbo", "linear_su", "oll", "oll_iter"])
@pytest.mark.parametrize(
    ("case", "status", "objective"),
    [
        pytest.param("opb_linearsu_optimum.opb", "optimum", -36, id="linear_su_optimum"),
        pytest.param("opb_rows_without_a_point.opb", "unsat", None, id="rows_without_a_point"),
        pytest.param("opb_semicolon_after_term.opb", "optimum", 3, id="semicolon_after_term"),
        pytest.param("opb_zero_objective_coefficient.opb", "optimum", 0, id="zero_objective_coefficient"),
        # Lines ended by a lone CR: every row is read.
        pytest.param("opb_cr_line_ends.opb", "unsat", None, id="cr_line_ends_without_a_point"),
        pytest.param("opb_cr_line_ends_optimum.opb", "optimum", 2, id="cr_line_ends_optimum"),
    ],
)
def test_ziru_opb_case_files_are_answered_and_checked_from_python(brisel, manager, quiet_keys, workdir, search, case,
                                                                    status, objective):
    assert manager.init({**quiet_keys, "cnf": str(CASES / case), "ziru.algorithm_enable": "true",
                         "ziru.wbo_formula_type": "1", **search})
    assert brisel.result_status(manager.run()) == getattr(brisel.result_status, status)
    if objective is not None:
        assert manager.get_witness_data(brisel.algorithm_type.ziru).get_optimum_value() == objective
    log = stopped_log(manager, workdir)
    # An answer was checked against the file's rows, and it passed.
    if status == "optimum":
        assert "The answer of <ziru> passes the witness check against the model's rows." in log
    assert "is not checked" not in log
    assert "fails the witness check" not in log


# Forms that a solver's own DIMACS reader takes and the system's reader
# refuses: the answer from Python is checked against the clauses that reader
# made of the text.
COMMENT_AFTER_A_CLAUSE = "p cnf 2 2\n1 0\n-2 0 c trailing\n"
SECOND_HEADER = "p cnf 2 2\n1 0\np cnf 2 2\n-2 0\n"
COMMENT_AFTER_A_LITERAL = "p cnf 2 2\n1 0\n-2c note\n0\n"


@pytest.mark.parametrize(
    ("solver", "own", "text"),
    [
        pytest.param("glcs", "univ_cnf_parser_use", COMMENT_AFTER_A_CLAUSE, id="glcs_comment_after_a_clause"),
        pytest.param("cdst", "univ_cnf_parser_use", COMMENT_AFTER_A_CLAUSE, id="cdst_comment_after_a_clause"),
        pytest.param("ksat", "univ_cnf_parser_use", COMMENT_AFTER_A_CLAUSE, id="ksat_comment_after_a_clause"),
        pytest.param("ziru", "univ_wcnf_parser_use", COMMENT_AFTER_A_CLAUSE, id="ziru_comment_after_a_clause"),
        pytest.param("glcs", "univ_cnf_parser_use", SECOND_HEADER, id="glcs_second_header"),
        pytest.param("ziru", "univ_wcnf_parser_use", SECOND_HEADER, id="ziru_second_header"),
        pytest.param("cdst", "univ_cnf_parser_use", COMMENT_AFTER_A_LITERAL, id="cdst_comment_after_a_literal"),
        pytest.param("ksat", "univ_cnf_parser_use", COMMENT_AFTER_A_LITERAL, id="ksat_comment_after_a_literal"),
        pytest.param("glcs", "univ_cnf_parser_use", COMMENT_AFTER_A_LITERAL, id="glcs_comment_after_a_literal"),
        pytest.param("ziru", "univ_wcnf_parser_use", "p wcnf 2 3 10\n10 1 0 c hard\n3 2 0 4 -2 0 c soft\n",
                     id="ziru_weighted_clauses_on_a_line"),
    ],
)
def test_answers_to_files_read_by_a_solvers_own_reader_are_checked(brisel, manager, quiet_keys, workdir, solver, own,
                                                                   text):
    name = "model.wcnf" if text.startswith("p wcnf") else "model.cnf"
    (workdir / name).write_text(text)
    assert manager.init({**quiet_keys, "cnf": name, f"{solver}.algorithm_enable": "true",
                         f"{solver}.{own}": "false"})
    status = brisel.result_status(manager.run())
    assert status in (brisel.result_status.sat, brisel.result_status.optimum)
    assert list(manager.get_witness_data(getattr(brisel.algorithm_type, solver)).get_witness()) == [1, -2]
    log = stopped_log(manager, workdir)
    assert "fails the witness check" not in log
    assert f"The answer of <{solver}> passes the witness check against the model's clauses." in log
    assert "is not checked" not in log

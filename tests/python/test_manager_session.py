"""The manager as a Python session meets it: runs that cannot do anything
say so, a second init says that it applied nothing, managers keep their own
settings, the interpreter lock is free during a run and Ctrl-C stops it."""

from __future__ import annotations

import gzip
import os
import subprocess
import sys
import textwrap
import threading
import time

import pytest
from cli_helpers import EXAMPLES, interrupted_script, pigeon_hole_cnf
from corpus_helpers import corpus_file

SAT_CNF = "p cnf 2 2\n1 2 0\n-1 0\n"


def log_text(workdir):
    return "".join(path.read_text() for path in sorted((workdir / "logs").iterdir()))


@pytest.mark.parametrize(
    ("prepare", "reason"),
    [
        pytest.param(lambda m, keys: None, "The manager is not initialised: call init() before run().",
                     id="before_init"),
        pytest.param(lambda m, keys: (m.init({**keys, "cnf": "sat.cnf"}), m.stop()),
                     "The manager is not initialised: call init() before run().", id="after_stop"),
        pytest.param(lambda m, keys: m.init({**keys, "glcs.algorithm_enable": "true"}),
                     "The manager has no model: set a CNF or LP file or storage before run().", id="no_model"),
    ],
)
def test_a_run_with_nothing_to_do_is_an_error_with_one_line(manager, workdir, capfd, prepare, reason):
    (workdir / "sat.cnf").write_text(SAT_CNF)
    # The console stays on, as a Python session has it by default.
    prepare(manager, {"c": "(no)", "log_file_folder": str(workdir / "logs")})
    capfd.readouterr()
    assert manager.run() == 101
    out, err = capfd.readouterr()
    lines = out.splitlines()
    assert len(lines) == 1 and lines[0].endswith(reason), out
    assert "error" in lines[0].lower()
    assert err == ""


def test_a_second_init_warns_that_nothing_was_applied(manager, quiet_keys, workdir):
    assert manager.init(quiet_keys)
    assert manager.init({**quiet_keys, "glcs.algorithm_enable": "true"})
    manager.stop()
    assert "The manager is already initialised: nothing of this init was applied (use set_params)." in log_text(
        workdir)


def test_each_manager_runs_with_its_own_settings(brisel, workdir, quiet_keys):
    (workdir / "sat.cnf").write_text(SAT_CNF)
    production = os.path.join(EXAMPLES, "production.lp")
    # The first manager is created before the second and initialised after
    # it was created: its root is not the newest one.
    first = brisel.manager()
    second = brisel.manager()
    try:
        assert first.init({**quiet_keys, "glcs.algorithm_enable": "true", "cnf": "sat.cnf"})
        assert second.init({**quiet_keys, "kova.algorithm_enable": "true", "lp": production})
        for _ in range(2):
            assert first.run() == 10
            assert first.get_witness_data(brisel.algorithm_type.glcs) is not None
            assert first.get_lp_solution(brisel.algorithm_type.kova) is None, "KOVA is not enabled in the first"
            assert second.run() == 30
            assert second.get_lp_solution(brisel.algorithm_type.kova).get_objective_value() == pytest.approx(36)
        first.save_config_file(str(workdir / "first.cfg"))
        assert "glcs.algorithm_enable = true" in (workdir / "first.cfg").read_text()
        assert "kova.algorithm_enable = false" in (workdir / "first.cfg").read_text()
    finally:
        first.stop()
        second.stop()


def test_the_interpreter_lock_is_free_during_a_run(manager, quiet_keys, workdir):
    (workdir / "php.cnf").write_text(pigeon_hole_cnf(12, 11))
    assert manager.init({**quiet_keys, "glcs.algorithm_enable": "true", "glcs.search_time_limit": "1",
                         "cnf": "php.cnf"})
    results = []
    worker = threading.Thread(target=lambda: results.append(manager.run()))
    worker.start()
    steps = 0
    while worker.is_alive():
        steps += 1
    worker.join(timeout=60)
    assert results == [102], "the solve runs into its time limit"
    assert steps > 10_000, "this thread ran while the other one solved"


CTRL_C_SCRIPT = textwrap.dedent("""\
    import sys
    from cli_helpers import run_until_interrupted
    from velmar import brisel
    keys = {"c": "(no)", "log_console_enable": "false", "log_file_folder": "logs",
            sys.argv[1] + ".algorithm_enable": "true", "cnf": "php.cnf"}
    m = brisel.manager()
    m.init(keys)
    run_until_interrupted(m)
    # The manager works on: a small model is solved afterwards.
    m.set_cnf_file("sat.cnf")
    print("next run:", m.run(), flush=True)
""")


@pytest.mark.parametrize("solver", ["glcs", "ksat"])
def test_ctrl_c_in_python_raises_keyboard_interrupt_after_the_solvers_stopped(tmp_path, solver):
    (tmp_path / "php.cnf").write_text(pigeon_hole_cnf(12, 11))
    (tmp_path / "sat.cnf").write_text(SAT_CNF)
    done, seconds = interrupted_script(CTRL_C_SCRIPT, [solver], tmp_path, timeout=10)
    assert seconds < 5
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == ["KeyboardInterrupt", "next run: 10"]


STOP_SCRIPT = textwrap.dedent("""\
    import sys, threading, time
    from velmar import brisel
    solver, key, model, after = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
    keys = {"c": "(no)", "log_console_enable": "false", "log_file_folder": "logs",
            solver + ".algorithm_enable": "true", key: model}
    m = brisel.manager()
    assert m.init(keys)
    stopped = []
    def stop():
        stopped.append(time.monotonic())
        m.stop()
    timer = threading.Timer(after, stop)
    timer.start()
    status = m.run()
    ended = time.monotonic()
    timer.join()
    kind = getattr(brisel.algorithm_type, solver)
    solution = m.get_lp_solution(kind)
    point = solution.get_objective_value() if solution is not None and solution.is_valid() else None
    print("status", status, flush=True)
    print("ended soon after the stop", ended - stopped[0] < 5, flush=True)
    witness = m.get_witness_data(kind)
    print("answer", (witness is not None) if key == "cnf" else (point is not None), flush=True)
    # A search stopped before an answer leaves an empty witness, on every SAT solver.
    print("empty witness", key == "cnf" and witness is not None and witness.is_empty(), flush=True)
    print("objective", point, flush=True)
    # The manager was torn down: init makes new components.
    print("init again", m.init(keys), flush=True)
""")


def _stopped_model(source):
    """The file name and text of a model that runs for long: a pigeon-hole
    formula, or a corpus MIP (the command reads no gzip)."""
    if source == "pigeon_holes":
        return "model.cnf", pigeon_hole_cnf(12, 11)
    with gzip.open(corpus_file(source), "rt") as packed:
        return "model.mps", packed.read()


@pytest.mark.parametrize(
    ("solver", "key", "source", "best"),
    [
        pytest.param("glcs", "cnf", "pigeon_holes", None, id="glcs_pigeon_holes"),
        pytest.param("cdst", "cnf", "pigeon_holes", None, id="cdst_pigeon_holes"),
        pytest.param("ksat", "cnf", "pigeon_holes", None, id="ksat_pigeon_holes"),
        # misc07's optimum is 2810: the best point found before the stop is no better.
        pytest.param("linh", "lp", "mip/miplib3_misc07.mps.gz", 2810.0, id="linh_misc07"),
    ],
)
def test_stop_from_another_thread_ends_the_run_and_keeps_its_answer(tmp_path, solver, key, source, best):
    name, text = _stopped_model(source)
    (tmp_path / name).write_text(text)
    done = subprocess.run([sys.executable, "-P", "-c", STOP_SCRIPT, solver, key, name, "1.5"], cwd=tmp_path,
                          capture_output=True, text=True, timeout=120,
                          env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)})
    assert done.returncode == 0, done.stderr
    lines = dict(line.rsplit(" ", 1) for line in done.stdout.splitlines())
    assert lines == {**lines, "status": "102", "ended soon after the stop": "True", "answer": "True",
                     "init again": "True"}, done.stdout
    if key == "cnf":
        assert lines["empty witness"] == "True", done.stdout
    if best is not None:
        assert float(lines["objective"]) >= best - 1e-6, done.stdout


IGNORED_CTRL_C_SCRIPT = textwrap.dedent("""\
    import signal
    from velmar import brisel
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    m = brisel.manager()
    m.init({"c": "(no)", "log_console_enable": "false", "log_file_folder": "logs",
            "glcs.algorithm_enable": "true", "glcs.search_time_limit": "2", "cnf": "php.cnf"})
    print("running", flush=True)
    print("run:", m.run(), flush=True)
""")


def test_a_program_that_ignores_ctrl_c_keeps_ignoring_it(tmp_path):
    (tmp_path / "php.cnf").write_text(pigeon_hole_cnf(12, 11))
    done, _ = interrupted_script(IGNORED_CTRL_C_SCRIPT, [], tmp_path, after=0.5)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == ["run: 102"], "the run went on to its time limit"


def test_quiet_managers_print_nothing_when_one_replaces_another(workdir):
    # The README's snippet: a second manager takes the name of the first,
    # which is torn down while the second is the newest one.
    script = textwrap.dedent(f"""
        from velmar import brisel
        m = brisel.manager()
        m.init({{"glcs.algorithm_enable": "true", "log_console_enable": "false", "c": "(no)"}})
        m.set_cnf_file({os.path.join(EXAMPLES, "queens8.cnf")!r})
        print(m.run())
        m = brisel.manager()
        m.init({{"ziru.algorithm_enable": "true", "log_console_enable": "false", "c": "(no)"}})
        m.set_cnf_file({os.path.join(EXAMPLES, "depots.wcnf")!r})
        print(m.run())
        print(m.get_witness_data(brisel.algorithm_type.ziru).get_optimum_value())
        m.stop()
        m.run()
        del m
    """)
    result = subprocess.run([sys.executable, "-P", "-c", script], cwd=workdir, capture_output=True, text=True,
                            timeout=120, env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)})
    assert result.returncode == 0, result.stderr
    assert result.stdout == "10\n30\n21\n"
    logs = "".join(path.read_text() for path in sorted((workdir / "logs").iterdir()))
    assert "Unregistered parameter" not in logs
    assert "finish time" in logs


def test_a_quiet_init_prints_nothing_about_its_other_keys(brisel, manager, workdir, capfd):
    capfd.readouterr()
    # The refused value sorts before the console switch among the keys; it is
    # named by a warning, not on the console.
    with pytest.warns(brisel.ParameterWarning, match="invalid value <maybe> for parameter <glcs.algorithm_enable>"):
        assert manager.init({"c": "(no)", "log_console_enable": "false", "glcs.algorithm_enable": "maybe",
                             "log_file_folder": str(workdir / "logs")})
    assert manager.run() == 101, "no model was given"
    assert capfd.readouterr() == ("", "")


KNAPSACK = os.path.join(EXAMPLES, "knapsack.lp")
PRODUCTION = os.path.join(EXAMPLES, "production.lp")


def _second_model(step, workdir, brisel, storage_of):
    """Gives a manager that has solved the knapsack its next model."""
    def give(m):
        if step == "file":
            m.set_lp_file(PRODUCTION)
        elif step == "parameter":
            assert m.set_params({"input_lp_file": PRODUCTION})
        elif step == "json":
            assert m.set_params_from_json('{"input_lp_file": "%s"}' % PRODUCTION.replace("\\", "/"))
        elif step == "missing":
            m.set_lp_file(str(workdir / "missing.lp"))
        elif step == "broken":
            (workdir / "broken.lp").write_text("Maximize\n obj: 3 x\nSubject To\n c1: x <= = 4\nEnd\n")
            m.set_lp_file(str(workdir / "broken.lp"))
        elif step == "storage then file":
            m.set_input_lp_storage(storage_of(brisel))
            assert m.run() == 30
            m.set_lp_file(PRODUCTION)
    return give


# The knapsack's optimum is 17; KOVA answers its relaxation, 18.625. The production plan's optimum is 36.
@pytest.mark.parametrize(("solver", "first"), [("linh", 17.0), ("kova", 18.625)])
@pytest.mark.parametrize(("step", "status", "objective"), [
    pytest.param("file", 30, 36.0, id="new_file"),
    pytest.param("parameter", 30, 36.0, id="input_lp_file"),
    pytest.param("json", 30, 36.0, id="json_message"),
    pytest.param("missing", 101, None, id="missing_file"),
    pytest.param("broken", 101, None, id="broken_file"),
    pytest.param("storage then file", 30, 36.0, id="file_after_storage"),
])
def test_a_reused_manager_solves_the_model_given_last(brisel, manager, quiet_keys, workdir, solver, first, step,
                                                        status, objective):
    from test_linh import production_storage

    assert manager.init({**quiet_keys, f"{solver}.algorithm_enable": "true"})
    manager.set_lp_file(KNAPSACK)
    kind = getattr(brisel.algorithm_type, solver)
    assert manager.run() == 30
    assert manager.get_lp_solution(kind).get_objective_value() == pytest.approx(first)
    # The storage road starts from the production storage and goes back to the production file.
    _second_model(step, workdir, brisel, production_storage)(manager)
    assert manager.run() == status
    solution = manager.get_lp_solution(kind)
    if objective is None:
        assert solution is None or not solution.is_valid(), "no answer of the old model"
    else:
        assert solution.get_objective_value() == pytest.approx(objective)


THREADED_SCRIPT = textwrap.dedent("""\
    import sys, threading
    from velmar import brisel
    from fennox.linear_parser.linear_model import LinearModel
    kind, threads, runs, queens = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    keys = {"c": "(no)", "log_console_enable": "false", "log_file_folder": "logs"}
    lost = []

    def solve_queens(m):
        m.set_cnf_file(queens)
        status = m.run()
        data = m.get_witness_data(brisel.algorithm_type.glcs)
        return status == 10 and data is not None and len(data.get_witness()) == 64

    def solve_linear(m):
        model = LinearModel(m, "production", brisel.algorithm_type.linh)
        x = model.add_vars("x", (2,))
        model.add_constraint(x[0] <= 4)
        model.add_constraint(2 * x[1] <= 12)
        model.add_constraint(3 * x[0] + 2 * x[1] <= 18)
        model.maximize(3 * x[0] + 5 * x[1])
        return model.solve() == 30 and abs(model.get_objective_value() - 36.0) < 1e-9

    def work():
        m = None
        for run in range(runs):
            # A new manager now and then: its making and its init overlap the others' runs.
            if run % 10 == 0:
                if m is not None:
                    m.stop()
                m = brisel.manager()
                m.init({**keys, ("glcs" if kind == "glcs" else "linh") + ".algorithm_enable": "true"})
            if not (solve_queens(m) if kind == "glcs" else solve_linear(m)):
                lost.append(run)
        m.stop()

    workers = [threading.Thread(target=work) for _ in range(threads)]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    sys.stderr.write("lost %d of %d\\n" % (len(lost), threads * runs))
    sys.exit(1 if lost else 0)
""")


@pytest.mark.parametrize("kind", ["glcs", "linh"])
def test_managers_in_threads_are_independent_and_quiet(workdir, kind):
    result = subprocess.run([sys.executable, "-P", "-c", THREADED_SCRIPT, kind, "8", "80",
                             os.path.join(EXAMPLES, "queens8.cnf")], cwd=workdir, capture_output=True, text=True,
                            timeout=600, env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)})
    assert result.stderr.splitlines()[-1:] == ["lost 0 of 640"], result.stderr[-2000:]
    assert result.returncode == 0
    assert result.stdout == "", "nothing reaches standard output with the console off"

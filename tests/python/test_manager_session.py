"""The manager as a Python session meets it: runs that cannot do anything
say so, a second init says that it applied nothing, managers keep their own
settings, the interpreter lock is free during a run and Ctrl-C stops it."""

from __future__ import annotations

import os
import signal
import subprocess
import sys
import textwrap
import threading
import time

import pytest
from cli_helpers import EXAMPLES, pigeon_hole_cnf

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
    from velmar import brisel
    keys = {"c": "(no)", "log_console_enable": "false", "log_file_folder": "logs",
            sys.argv[1] + ".algorithm_enable": "true", "cnf": "php.cnf"}
    m = brisel.manager()
    m.init(keys)
    print("running", flush=True)
    try:
        m.run()
        print("finished", flush=True)
    except KeyboardInterrupt:
        print("KeyboardInterrupt", flush=True)
    # The manager works on: a small model is solved afterwards.
    m.set_cnf_file("sat.cnf")
    print("next run:", m.run(), flush=True)
""")


@pytest.mark.parametrize("solver", ["glcs", "ksat"])
def test_ctrl_c_in_python_raises_keyboard_interrupt_after_the_solvers_stopped(tmp_path, solver):
    (tmp_path / "php.cnf").write_text(pigeon_hole_cnf(12, 11))
    (tmp_path / "sat.cnf").write_text(SAT_CNF)
    process = subprocess.Popen([sys.executable, "-P", "-c", CTRL_C_SCRIPT, solver], cwd=tmp_path,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                               env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)})
    try:
        assert process.stdout.readline() == "running\n"
        time.sleep(1.0)
        sent = time.monotonic()
        process.send_signal(signal.SIGINT)
        stdout, stderr = process.communicate(timeout=10)
        assert time.monotonic() - sent < 5
    finally:
        if process.poll() is None:
            process.kill()
            process.communicate()
    assert process.returncode == 0, stderr
    assert stdout.splitlines() == ["KeyboardInterrupt", "next run: 10"]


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
    process = subprocess.Popen([sys.executable, "-P", "-c", IGNORED_CTRL_C_SCRIPT], cwd=tmp_path,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                               env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)})
    try:
        assert process.stdout.readline() == "running\n"
        time.sleep(0.5)
        process.send_signal(signal.SIGINT)
        stdout, stderr = process.communicate(timeout=30)
    finally:
        if process.poll() is None:
            process.kill()
            process.communicate()
    assert process.returncode == 0, stderr
    assert stdout.splitlines() == ["run: 102"], "the run went on to its time limit"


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


def test_a_quiet_init_prints_nothing_about_its_other_keys(manager, workdir, capfd):
    capfd.readouterr()
    # The refused value sorts before the console switch among the keys.
    assert not manager.init({"c": "(no)", "log_console_enable": "false", "glcs.algorithm_enable": "maybe",
                             "log_file_folder": str(workdir / "logs")})
    assert manager.run() == 101
    assert capfd.readouterr() == ("", "")

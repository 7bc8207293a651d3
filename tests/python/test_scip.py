"""The scip component over a real SCIP 10 library: the command and the
manager solve an LP/MIP file with it, SCIP's own parameters pass as
"scip_" keys, and Ctrl-C stops a SCIP solve. The library is the one the
pyscipopt wheel carries; without it these tests are skipped."""

from __future__ import annotations

import gzip
import importlib.util
import os
import pathlib
import signal
import subprocess
import sys
import textwrap
import time

import pytest
from cli_helpers import command_env, command_line, velmar

ROOT = pathlib.Path(__file__).resolve().parents[2]
SLOW_MIP = ROOT.parent / "shared" / "bench" / "mip" / "miplib3_dcmulti.mps.gz"

SMALL_MIP = ("Maximize\n obj: 5 x + 4 y\nSubject To\n c1: 6 x + 4 y <= 24\n c2: x + 2 y <= 6\n"
             "Bounds\n 0 <= x <= 10\n 0 <= y <= 10\nGeneral\n x y\nEnd\n")


def _scip_library() -> str:
    spec = importlib.util.spec_from_file_location("find_scip_lib", ROOT / "scripts" / "find_scip_lib.py")
    assert spec is not None and spec.loader is not None
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return str(module.find_scip_lib())


@pytest.fixture(scope="module")
def scip_lib():
    path = _scip_library()
    if not path:
        pytest.skip("no SCIP 10 library: install pyscipopt==6.3.0 (scripts/setup)")
    return path


@pytest.mark.parametrize("own_reader", ["true", "false"], ids=["system_reader", "scip_reader"])
def test_the_command_solves_a_mip_file_with_scip(tmp_path, scip_lib, own_reader):
    (tmp_path / "small.lp").write_text(SMALL_MIP)
    result = velmar(["-lp=small.lp", "-scip.algorithm_enable=true", f"-scip.lib_scip_path={scip_lib}",
                     f"-scip.use_zb_reader={own_reader}", "-c=(no)"], tmp_path)
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines() == ["outcome: OPTIMUM (30)", "objective: 20", "x = 4",
                                          "(1 more values are 0; -all_values=true lists them)"]


def test_a_scip_time_limit_from_the_command_line_reaches_the_library(tmp_path, scip_lib):
    (tmp_path / "small.lp").write_text(SMALL_MIP)
    result = velmar(["-lp=small.lp", "-scip.algorithm_enable=true", f"-scip.lib_scip_path={scip_lib}",
                     "-scip_limits/time=0", "-c=(no)"], tmp_path)
    assert result.stdout.splitlines()[0] == "outcome: TIMEOUT (102)", result.stderr


@pytest.mark.parametrize(
    ("key", "reason"),
    [
        pytest.param("-scip_limits/time=abc", "invalid value <abc> for parameter <scip_limits/time>: the SCIP library "
                     "takes a number within the parameter's bounds", id="word_for_a_number"),
        pytest.param("-scip_x/y=1", "unknown parameter <scip_x/y>: the SCIP library has no parameter <x/y>",
                     id="unknown_name"),
    ],
)
def test_the_command_refuses_library_keys_the_library_refuses(tmp_path, scip_lib, key, reason):
    (tmp_path / "small.lp").write_text(SMALL_MIP)
    result = velmar(["-lp=small.lp", "-scip.algorithm_enable=true", f"-scip.lib_scip_path={scip_lib}", key, "-c=(no)"],
                    tmp_path)
    assert result.returncode == 2
    assert result.stderr.splitlines()[-1] == f"velmar: {reason}"
    assert result.stdout == ""


def test_without_a_library_the_other_solvers_answer(tmp_path):
    (tmp_path / "small.lp").write_text(SMALL_MIP.replace("General\n x y\n", ""))
    result = velmar(["-lp=small.lp", "-scip.algorithm_enable=true", "-kova.algorithm_enable=true", "-c=(no)",
                     "-log_file_folder=logs"], tmp_path)
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines()[0] == "outcome: OPTIMUM (30)"
    log = "".join(p.read_text() for p in (tmp_path / "logs").glob("*.log"))
    assert "Dynamic library <libscip.dll> loading error." in log
    assert "Failed to load SCIP library!" in log


def test_the_manager_solves_the_file_it_is_given(brisel, manager, quiet_keys, workdir, scip_lib):
    (workdir / "small.lp").write_text(SMALL_MIP)
    assert manager.init({**quiet_keys, "scip.algorithm_enable": "true", "scip.lib_scip_path": scip_lib})
    manager.set_lp_file("small.lp")
    assert manager.run() == 30


CTRL_C_SCRIPT = textwrap.dedent("""\
    import sys
    from velmar import brisel
    keys = {"c": "(no)", "log_console_enable": "false", "log_file_folder": "logs",
            "scip.algorithm_enable": "true", "scip.lib_scip_path": sys.argv[1], "scip.use_zb_reader": "false"}
    m = brisel.manager()
    m.init(keys)
    m.set_lp_file(sys.argv[2])
    print("running", flush=True)
    try:
        m.run()
        print("finished", flush=True)
    except KeyboardInterrupt:
        print("KeyboardInterrupt", flush=True)
""")


def _slow_mip(folder):
    """The slow MIP, decompressed into `folder` (the command refuses gzip)."""
    path = folder / "slow.mps"
    path.write_bytes(gzip.decompress(SLOW_MIP.read_bytes()))
    return path


def _interrupt(process, wait):
    try:
        time.sleep(wait)
        assert process.poll() is None, "the solve should still be running"
        process.send_signal(signal.SIGINT)
        return process.communicate(timeout=30)
    finally:
        if process.poll() is None:
            process.kill()
            process.communicate()


@pytest.mark.skipif(not SLOW_MIP.exists(), reason="the benchmark set is not beside the source tree")
def test_ctrl_c_stops_a_scip_solve_of_the_command(tmp_path, scip_lib):
    process = subprocess.Popen(command_line([f"-lp={_slow_mip(tmp_path)}", "-scip.algorithm_enable=true",
                                             f"-scip.lib_scip_path={scip_lib}", "-scip.use_zb_reader=false",
                                             "-c=(no)"]),
                               cwd=tmp_path, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                               env=command_env(tmp_path / ".cache"))
    stdout, stderr = _interrupt(process, 0.5)
    assert process.returncode == 130, stderr
    assert stderr.splitlines()[-1] == "velmar: interrupted: the solvers stopped"


@pytest.mark.skipif(not SLOW_MIP.exists(), reason="the benchmark set is not beside the source tree")
def test_ctrl_c_in_python_raises_keyboard_interrupt_during_a_scip_solve(tmp_path, scip_lib):
    process = subprocess.Popen([sys.executable, "-P", "-c", CTRL_C_SCRIPT, scip_lib, str(_slow_mip(tmp_path))], cwd=tmp_path,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                               env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)})
    assert process.stdout.readline() == "running\n"
    stdout, stderr = _interrupt(process, 0.5)
    assert process.returncode == 0, stderr
    assert stdout.splitlines() == ["KeyboardInterrupt"]

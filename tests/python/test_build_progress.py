"""scripts/build_progress.py, which scripts/demo puts behind the build: it
keeps the build's whole output in the log file and shows the steps done
out of the total while the build is silent."""

from __future__ import annotations

import queue
import subprocess
import sys
import threading
from pathlib import Path

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "build_progress.py"

# The script with a short interval between its lines, so that a silent
# stretch of the build is a fraction of a second here.
RUNNER = f"""\
import importlib.util, sys
spec = importlib.util.spec_from_file_location("build_progress", {str(SCRIPT)!r})
progress = importlib.util.module_from_spec(spec)
spec.loader.exec_module(progress)
progress.INTERVAL = 0.1
sys.exit(progress.main(sys.argv))
"""


def _lines_of(stream):
    """The lines of `stream` as they come, and the thread that reads them."""
    lines: queue.Queue[str] = queue.Queue()

    def read():
        for line in stream:
            lines.put(line.decode())

    reader = threading.Thread(target=read, daemon=True)
    reader.start()
    return lines, reader


def _wait_for(lines, text, timeout=60.0):
    """The lines shown until one holds `text`; fails after `timeout` seconds."""
    seen = []
    while True:
        try:
            line = lines.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError(f"no line with {text!r} after {seen}") from None
        seen.append(line)
        if text in line:
            return seen


def test_a_silent_build_shows_its_steps_and_the_log_keeps_every_line(tmp_path):
    log = tmp_path / "build.log"
    configure = b"-- Configuring done\n"
    steps = b"[1/4] Building CXX object a.o\n[2/4] Building CXX object b.o\n"
    last = b"[4/4] Linking CXX shared module brisel.so\n"
    with subprocess.Popen([sys.executable, "-c", RUNNER, str(log)], stdin=subprocess.PIPE,
                          stdout=subprocess.PIPE) as process:
        try:
            lines, reader = _lines_of(process.stdout)
            process.stdin.write(configure)
            process.stdin.flush()
            # Before the first step the build is preparing.
            assert "preparing" in _wait_for(lines, "build: ")[-1]
            process.stdin.write(steps)
            process.stdin.flush()
            # No more output: the latest count is shown all the same.
            _wait_for(lines, "build: 2/4 steps done")
            process.stdin.write(last)
            process.stdin.close()
            assert process.wait(timeout=60) == 0
            reader.join(timeout=60)
            shown = _wait_for(lines, "build: 4/4 steps done")
            assert all(line.startswith("  build: ") for line in shown), shown
        finally:
            if process.poll() is None:
                process.kill()
    assert log.read_bytes() == configure + steps + last


"""Shows how far a build is: reads the build's output on standard input,
keeps all of it in the log file named by the argument and prints one short
line at least every 15 seconds: the build steps done out of the total (from
Ninja's "[done/total]" lines) and the time so far.

    pip install -v ... 2>&1 | python3 scripts/build_progress.py build/x.log
"""

from __future__ import annotations

import queue
import re
import sys
import threading
import time

INTERVAL = 15.0
STEP = re.compile(rb"^\s*\[(\d+)/(\d+)\]\s")


def _elapsed(seconds: float) -> str:
    minutes, rest = divmod(int(seconds), 60)
    return f"{minutes}:{rest:02d}"


def main(argv: list[str]) -> int:
    if len(argv) != 2:
        sys.stderr.write("usage: build_progress.py LOG_FILE\n")
        return 2
    lines: queue.Queue[bytes | None] = queue.Queue()

    def read() -> None:
        for line in sys.stdin.buffer:
            lines.put(line)
        lines.put(None)

    threading.Thread(target=read, daemon=True).start()
    start = time.monotonic()
    shown = start
    done = total = 0

    def show(text: str) -> None:
        sys.stdout.write(f"  build: {text} ({_elapsed(time.monotonic() - start)})\n")
        sys.stdout.flush()

    with open(argv[1], "wb") as log:
        while True:
            try:
                line = lines.get(timeout=1.0)
            except queue.Empty:
                line = b""
            if line is None:
                break
            if line:
                log.write(line)
                log.flush()
                step = STEP.match(line)
                if step:
                    done, total = int(step.group(1)), int(step.group(2))
            if time.monotonic() - shown >= INTERVAL:
                show(f"{done}/{total} steps done" if total else "preparing")
                shown = time.monotonic()
    show(f"{done}/{total} steps done" if total else "no steps to run")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

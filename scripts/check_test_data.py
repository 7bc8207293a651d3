#!/usr/bin/env python3
"""Fails when tests/data/cases holds a file that nothing reads.

A case file is read where a tracked file outside tests/data/cases names it
(a test, a benchmark, a script); its README row alone does not count. A
file nothing reads is data the repository carries for no check."""

from __future__ import annotations

import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
CASES = Path("tests/data/cases")


def tracked_files() -> list[Path]:
    """The repository's files: git's list, or the tree less its build folders
    outside a git checkout."""
    listed = subprocess.run(["git", "ls-files", "-z"], cwd=ROOT, capture_output=True)
    if listed.returncode == 0:
        return [Path(name) for name in listed.stdout.decode().split("\0") if name]
    skipped = {"build", ".git", "_skbuild"}
    return [path.relative_to(ROOT) for path in ROOT.rglob("*")
            if path.is_file() and not skipped & set(path.relative_to(ROOT).parts)]


def main() -> int:
    files = tracked_files()
    cases = sorted(path.name for path in files if path.parent == CASES and path.name != "README.md")
    readers = [path for path in files if CASES not in path.parents and path.parent != CASES]
    unread = set(cases)
    for path in readers:
        if not unread:
            break
        try:
            text = (ROOT / path).read_text(encoding="utf-8")
        except (UnicodeDecodeError, OSError):
            continue
        unread = {name for name in unread if name not in text}
    for name in sorted(unread):
        print(f"check_test_data: {CASES / name} is read by no test, benchmark or script", file=sys.stderr)
    return 1 if unread else 0


if __name__ == "__main__":
    sys.exit(main())

"""The model files of tests/data/cases, the project's own fixtures: one
file for each fault velmar once had (tests/data/cases/README.md says which
and what the right answer is). A missing file fails the test that asks for
it."""

from __future__ import annotations

from pathlib import Path

CASES = Path(__file__).resolve().parents[1] / "data" / "cases"


def case_file(name: str) -> Path:
    """The path of the case file `name`; raises where it is missing."""
    path = CASES / name
    if not path.is_file():
        raise FileNotFoundError(f"no case file {path}")
    return path

"""The benchmark corpus for the Python tests: $VELMAR_CORPUS_DIR when set,
else tests/data/corpus of the source tree, the folder the C++ tests read by
default. A test that needs a corpus file gets it through corpus_file: the
corpus lives in the repository, so where the file is missing the test fails
with the reason."""

from __future__ import annotations

import os
from pathlib import Path

import pytest

SOURCE_ROOT = Path(__file__).resolve().parents[2]


def corpus_dir() -> Path:
    """The corpus folder."""
    chosen = os.environ.get("VELMAR_CORPUS_DIR")
    return Path(chosen) if chosen else SOURCE_ROOT / "tests" / "data" / "corpus"


def corpus_file(relative: str) -> Path:
    """The corpus file `relative` ("lp/netlib_afiro.mps.gz"); fails the
    calling test where it is missing."""
    path = corpus_dir() / relative
    if not path.is_file():
        pytest.fail(f"no benchmark corpus file {path} (set VELMAR_CORPUS_DIR to the corpus folder)")
    return path


def qp_reference(name: str) -> float:
    """The manifest's optimum of qp/maros_<name>.qps.gz."""
    return qp_reference_of(f"qp/maros_{name}.qps.gz")


def qp_reference_of(wanted: str) -> float:
    """The manifest's optimum of the corpus file `wanted` (its manifest path)."""
    with open(corpus_dir() / "MANIFEST.tsv", encoding="utf-8") as handle:
        for line in handle:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == wanted:
                return float(fields[4])
    raise AssertionError(f"{wanted} has no row in the manifest")

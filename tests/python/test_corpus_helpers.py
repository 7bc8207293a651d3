"""Where the Python tests find the benchmark corpus, and whether its absence
skips or fails them."""

from __future__ import annotations

import re

import pytest

from corpus_helpers import corpus_file


@pytest.mark.parametrize(
    ("present", "ci", "outcome"),
    [
        pytest.param(True, None, "found", id="present-outside-ci"),
        pytest.param(True, "true", "found", id="present-under-ci"),
        pytest.param(False, None, "skipped", id="missing-outside-ci"),
        pytest.param(False, "false", "skipped", id="missing-ci-false"),
        pytest.param(False, "true", "failed", id="missing-under-ci"),
        pytest.param(False, "TRUE", "failed", id="missing-under-ci-upper-case"),
        pytest.param(False, "1", "failed", id="missing-under-ci-one"),
    ],
)
def test_a_missing_corpus_file_skips_the_test_and_fails_it_under_ci(tmp_path, monkeypatch, present, ci, outcome):
    monkeypatch.setenv("VELMAR_CORPUS_DIR", str(tmp_path))
    if ci is None:
        monkeypatch.delenv("CI", raising=False)
    else:
        monkeypatch.setenv("CI", ci)
    if present:
        (tmp_path / "lp").mkdir()
        (tmp_path / "lp" / "x.mps.gz").write_bytes(b"")
    if outcome == "found":
        assert corpus_file("lp/x.mps.gz") == tmp_path / "lp" / "x.mps.gz"
        return
    expected = pytest.skip.Exception if outcome == "skipped" else pytest.fail.Exception
    with pytest.raises(expected, match=re.escape(f"no benchmark corpus file {tmp_path}/lp/x.mps.gz")):
        corpus_file("lp/x.mps.gz")


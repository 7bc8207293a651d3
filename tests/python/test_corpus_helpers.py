"""Where the Python tests find the benchmark corpus, and that its absence
fails them (the corpus lives in the repository)."""

from __future__ import annotations

import re

import pytest

from corpus_helpers import corpus_file


@pytest.mark.parametrize(
    ("present", "ci"),
    [
        pytest.param(True, None, id="present-outside-ci"),
        pytest.param(True, "true", id="present-under-ci"),
        pytest.param(False, None, id="missing-outside-ci"),
        pytest.param(False, "false", id="missing-ci-false"),
        pytest.param(False, "true", id="missing-under-ci"),
    ],
)
def test_a_missing_corpus_file_fails_the_test(tmp_path, monkeypatch, present, ci):
    monkeypatch.setenv("VELMAR_CORPUS_DIR", str(tmp_path))
    if ci is None:
        monkeypatch.delenv("CI", raising=False)
    else:
        monkeypatch.setenv("CI", ci)
    if present:
        (tmp_path / "lp").mkdir()
        (tmp_path / "lp" / "x.mps.gz").write_bytes(b"")
        assert corpus_file("lp/x.mps.gz") == tmp_path / "lp" / "x.mps.gz"
        return
    with pytest.raises(pytest.fail.Exception, match=re.escape(f"no benchmark corpus file {tmp_path}/lp/x.mps.gz")):
        corpus_file("lp/x.mps.gz")


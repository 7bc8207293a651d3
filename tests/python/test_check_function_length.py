"""The function-length check of scripts/check_function_length.py on small trees."""

from __future__ import annotations

import subprocess
import sys
from pathlib import Path

import pytest

SCRIPT = Path(__file__).resolve().parents[2] / "scripts" / "check_function_length.py"

# One function just over the limit and one well under it; a brace in a
# string and in a comment must not end the long one early.
LONG_BODY = "".join(f"    x += {i};\n" for i in range(149))
SOURCE = (
    "namespace a {\n"
    "int long_one(int x) {\n"
    '    const char* s = "}";  // }\n'
    + LONG_BODY
    + "}\n"
    "int short_one(int x) { return x; }\n"
    "}  // namespace a\n"
)


@pytest.mark.parametrize(
    "listed, code, output",
    [
        pytest.param([], 1, "error: core/a.cpp:2: function long_one has 152 lines", id="unlisted-long-fails"),
        pytest.param(["core/a.cpp long_one"], 0, "warning: core/a.cpp:2: function long_one has 152 lines",
                     id="listed-long-warns"),
        pytest.param(["core/a.cpp long_one", "core/a.cpp short_one"], 1,
                     "<core/a.cpp short_one> names no function over 150 lines", id="listed-short-fails"),
        pytest.param(["core/a.cpp long_one", "core/gone.cpp long_one"], 1,
                     "<core/gone.cpp long_one> names no function over 150 lines", id="listed-missing-fails"),
    ],
)
def test_check_function_length(tmp_path, listed, code, output):
    (tmp_path / "core").mkdir()
    (tmp_path / "core" / "a.cpp").write_text(SOURCE)
    # Tests are not product code: a long test function passes unlisted.
    (tmp_path / "core" / "tests").mkdir()
    (tmp_path / "core" / "tests" / "a_test.cpp").write_text(SOURCE)
    (tmp_path / "scripts").mkdir()
    (tmp_path / "scripts" / "long_functions.txt").write_text("# listed\n" + "".join(f"{key}\n" for key in listed))
    run = subprocess.run([sys.executable, str(SCRIPT), str(tmp_path)], capture_output=True, text=True, timeout=60)
    assert run.returncode == code, run.stdout + run.stderr
    assert output in run.stdout
    assert "short_one has" not in run.stdout
    assert "tests/" not in run.stdout

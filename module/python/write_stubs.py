"""Writes the type stubs of velmar.brisel and its submodules into OUT_DIR.

    write_stubs.py OUT_DIR      (velmar.brisel must be importable)

pybind11-stubgen reads the signatures from the runtime docstrings. Types
that are not bound to Python there (a few C++ names and enum reprs) are
written as typing.Any; a parameter named by a Python keyword (which no caller can
pass by name) gets a trailing underscore so that the stub parses.
"""

import keyword
import re
import subprocess
import sys
from pathlib import Path


def main() -> int:
    out = Path(sys.argv[1])
    subprocess.run([sys.executable, "-P", "-m", "pybind11_stubgen", "--exit-code",
                    "--ignore-invalid-expressions", r"^[A-Za-z_][A-Za-z_0-9]*::|^<.*>$",
                    "-o", str(out), "velmar.brisel"], check=True)
    keyword_parameter = re.compile(r"([(,] )(" + "|".join(keyword.kwlist) + r"): ")
    unknown_type = re.compile(r"(: |-> )\.\.\.(?=[,)\]:])")
    for stub in out.rglob("*.pyi"):
        text = keyword_parameter.sub(r"\1\2_: ", stub.read_text())
        text, unknown = unknown_type.subn(r"\1typing.Any", text)
        if unknown and "\nimport typing\n" not in text:
            text = text.replace("from __future__ import annotations\n", "from __future__ import annotations\nimport typing\n", 1)
        stub.write_text(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())

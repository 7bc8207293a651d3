#!/usr/bin/env python3
"""Prints the path of the SCIP 10 shared library that the pyscipopt wheel
carries (pyscipopt.libs/libscip-<hash>.so.10.0), or nothing when that
package is not installed for this Python. The package's Python code is not
imported: only its file list is read.

    python3 scripts/find_scip_lib.py        # -> /.../pyscipopt.libs/libscip-....so.10.0
"""
import sys
from importlib.metadata import PackageNotFoundError, distribution


def find_scip_lib() -> str:
    try:
        dist = distribution("pyscipopt")
    except PackageNotFoundError:
        return ""
    for entry in dist.files or []:
        parts = entry.parts
        if len(parts) == 2 and parts[0] == "pyscipopt.libs" and parts[1].startswith("libscip-") \
                and ".so.10" in parts[1]:
            return str(entry.locate())
    return ""


if __name__ == "__main__":
    path = find_scip_lib()
    if path:
        print(path)
    sys.exit(0)

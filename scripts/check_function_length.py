#!/usr/bin/env python3
"""Fails on C++ functions of the product code longer than 150 lines.

A long function hides its steps; split it along them. Functions that were
already that long are listed in scripts/long_functions.txt (one
"path name" a line): each gets a warning line and passes. Any other function
over the limit is an error, and so is a listed entry that names no function
over the limit any more (split, renamed or removed): drop its line, so the
list only shrinks. The check exits 1 on an error, else 0.

Run from anywhere: `python3 scripts/check_function_length.py [source root]`.
`--list` prints every function over the limit in the list's form instead.

Functions are found by their braces: a brace block whose head ends with a
parameter list (and qualifiers) and that stands at file level, in a
namespace or in a class is a function body. Comments, strings and character
literals are blanked before the scan. Test folders are not scanned.
"""

from __future__ import annotations

import os
import re
import sys
from pathlib import Path

LIMIT = 150
FOLDERS = ["core", "math", "model", "formats", "app", "encoder", "solvers", "module", "benchmarks", "fuzz"]
SKIP_DIRS = {".git", "build", "tests", "__pycache__"}
SOURCE_EXT = {".cpp", ".cc", ".h", ".hpp"}
BASELINE = "scripts/long_functions.txt"

CONTAINER_RE = re.compile(r"\b(namespace|class|struct|union|enum)\b[^()]*$|extern\s*$", re.S)
# A head that ends a function's declarator: ")" then qualifiers, a trailing
# return type or a constructor's member initializers.
FUNCTION_TAIL_RE = re.compile(
    r"\)\s*(?:const|noexcept(?:\([^()]*\))?|override|final|mutable|volatile|&&|&|\s)*"
    r"(?:->\s*[^{;]+)?(?::\s*[^;{}]*)?$",
    re.S)
NAME_RE = re.compile(r"((?:[A-Za-z_]\w*::)*(?:~?[A-Za-z_]\w*|operator\s*[^\s(]+))\s*(?:<[^()]*>)?\s*\(")
CONTROL = {"if", "for", "while", "switch", "catch", "return", "sizeof", "decltype", "alignof", "static_assert"}


def blank(text: str) -> str:
    """Comments, strings and character literals become spaces; lines stay."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if not m:
                out.append(c)
                i += 1
                continue
            end = text.find(")" + m.group(1) + '"', i)
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            # A digit separator (1'000) is not a character literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and text[i - 1] not in "uUL8":
                out.append(" ")
                i += 1
                continue
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def functions(text: str):
    """Yields (name, first line, line count) of every function body."""
    code = blank(text)
    # Preprocessor lines take no part in the brace structure.
    code = re.sub(r"(?m)^[ \t]*#.*(?:\\\n.*)*$", lambda m: re.sub(r"[^\n]", " ", m.group(0)), code)
    stack: list[tuple[str, int, str]] = []  # (kind, start offset, name)
    head_start = 0
    for i, c in enumerate(code):
        if c in ";":
            head_start = i + 1
        elif c == "{":
            head = code[head_start:i]
            parent = stack[-1][0] if stack else "container"
            kind = "block"
            name = ""
            if parent == "container":
                flat = " ".join(head.split())
                if CONTAINER_RE.search(flat) and "(" not in flat.split("{")[-1].split(":")[0]:
                    kind = "container"
                elif FUNCTION_TAIL_RE.search(flat):
                    m = None
                    for m in NAME_RE.finditer(flat):
                        if m.group(1).split("::")[-1] not in CONTROL:
                            break
                    if m and m.group(1).split("::")[-1] not in CONTROL and not flat.lstrip().startswith("="):
                        kind = "function"
                        name = m.group(1)
                        head_start = head_start + (len(head) - len(head.lstrip()))
            stack.append((kind, head_start if kind == "function" else i, name))
            head_start = i + 1
        elif c == "}":
            if stack:
                kind, start, name = stack.pop()
                if kind == "function":
                    first = code.count("\n", 0, start) + 1
                    last = code.count("\n", 0, i) + 1
                    yield name, first, last - first + 1
            head_start = i + 1


def scan(root: Path):
    for folder in FOLDERS:
        base = root / folder
        if not base.is_dir():
            continue
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = sorted(d for d in dirnames if d not in SKIP_DIRS and not d.startswith("."))
            for f in sorted(filenames):
                path = Path(dirpath) / f
                if path.suffix not in SOURCE_EXT:
                    continue
                rel = str(path.relative_to(root))
                for name, line, count in functions(path.read_text(errors="replace")):
                    if count > LIMIT:
                        yield rel, name, line, count


def main() -> int:
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    root = Path(args[0] if args else Path(__file__).resolve().parent.parent).resolve()
    found = list(scan(root))
    if "--list" in sys.argv:
        for rel, name, _, _ in found:
            print(f"{rel} {name}")
        return 0
    listed = []
    baseline = root / BASELINE
    if baseline.is_file():
        for line in baseline.read_text().splitlines():
            line = line.strip()
            if line and not line.startswith("#"):
                listed.append(line)
    long_keys = {f"{rel} {name}" for rel, name, _, _ in found}
    errors = 0
    for rel, name, line, count in found:
        if f"{rel} {name}" in listed:
            print(f"warning: {rel}:{line}: function {name} has {count} lines (more than {LIMIT}); "
                  f"listed in {BASELINE}")
        else:
            print(f"error: {rel}:{line}: function {name} has {count} lines (more than {LIMIT}); "
                  f"split it along its steps")
            errors += 1
    for key in listed:
        if key not in long_keys:
            print(f"error: {BASELINE}: <{key}> names no function over {LIMIT} lines; drop the line")
            errors += 1
    print(f"check_function_length: {len(found)} functions over {LIMIT} lines, {len(listed)} listed, {errors} errors")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())

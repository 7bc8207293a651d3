#!/usr/bin/env python3
"""Checks that the #include lines of the C++ tree agree with its targets.

It reads every folder's CMakeLists.txt (and the *.cmake fragments beside
it), learns which target owns which file and what each target declares it
depends on, then reads the #include "..." lines of every owned file and
fails when:

- a file includes a header of a target that its own target does not reach
  through its declared dependencies (public dependencies are transitive);
- the targets, joined by their include edges, form a cycle;
- an include points up the layers (core, math, model, formats, app, encoder,
  solvers, module, and above them the tests, benchmarks and fuzzers);
- a header of the tree belongs to no target, or to more than one without a
  rule that tells which;
- a target depends, directly or through others, on a target that
  FORBIDDEN_LINKS keeps from it;
- a part (velmar_library_part) is taken by no library's PARTS or by more
  than one, or lies outside the folder of the library that takes it.

The parts of one library are that library for every other rule: they
compile with its dependencies, may include each other, and what includes
them must reach the library.

Run from anywhere: `python3 scripts/check_deps.py [source root]`. Prints
one line per fault and exits 1 when there is any, 0 with a summary when the
tree is clean.
"""

from __future__ import annotations

import os
import re
import sys
from collections import defaultdict
from pathlib import Path

# Top-level folders from the bottom layer up. A file may include files of its
# own layer (as its target's dependencies allow) and of the layers below.
LAYERS = ["core", "math", "model", "formats", "app", "encoder", "solvers", "module"]
# Folders whose files stand above every layer (they may include anything).
TOP = {"benchmarks", "fuzz", "tests"}
SKIP_DIRS = {".git", "build", "_skbuild", "dist", "__pycache__", "cmake"}
SOURCE_EXT = {".cpp", ".cc", ".h", ".hpp"}


def named(pattern: str):
    """Matches the targets whose full name is `pattern`."""
    rx = re.compile(pattern)
    return lambda name, folder: bool(rx.fullmatch(name))


def below(prefix: str, but: str):
    """Matches the targets of the folders below `prefix`, except those below `but`."""
    def match(name: str, folder: str) -> bool:
        inside = lambda p: folder == p or folder.startswith(p + "/")
        return inside(prefix) and not inside(but)
    return match


# Targets that must not link others, directly or through any chain of
# dependencies (private ones too: a static library's private dependencies
# are linked into whatever uses it), as (who, whom, why): who by full name,
# whom by full name or by folder.
FORBIDDEN_LINKS = [
    (re.compile(r"(velmar|test)_kova(_.+)?"), named(r"velmar_(pmip|linh_.+)"),
     "KOVA gets its parallel-MIP controller from the module through velmar::parallel_mip_api, "
     "so that a change in LINH or the parallel MIP does not relink it"),
    # LINH's layers above the facade reach down only: the lower layer
    # declares an interface, the upper one implements it.
    (re.compile(r"(velmar|test)_linh_presolve"), named(r"velmar_linh_(facade|mip(_.+)?|qp|wrapper|component)"),
     "presolve runs its MIP steps through presolve::HgPresolveMipRules, which the MIP solver implements"),
    (re.compile(r"(velmar|test)_linh_facade|test_linh_presolve_netlib"),
     named(r"velmar_linh_(mip(_.+)?|qp|wrapper|component)"),
     "the facade hands MIPs and QPs to the entries a linh_solver is built with (HgSolverEntries), "
     "which the MIP and QP layers implement"),
    (re.compile(r"velmar_testing_lp"), below("solvers", but="solvers/testing"),
     "the LP/MIP test support stands on the model types alone, so that every solver's tests may link it "
     "(KOVA's too) without linking another solver"),
    (re.compile(r"velmar_testing_linh"), named(r"velmar_linh_(?!(util|la|lp)$).+"),
     "LINH's test support links LINH's LP layer and those below it only, so that the tests of every LINH "
     "layer may link it without linking the layers above their own"),
]

CALL_RE = re.compile(r"\b([A-Za-z_0-9]+)\s*\(", re.S)
INCLUDE_RE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def strip_comments(text: str) -> str:
    return "\n".join(line.split("#", 1)[0] for line in text.splitlines())


def calls(text: str):
    """Yields (name, [arguments]) for every command call of a CMake text."""
    pos = 0
    while True:
        m = CALL_RE.search(text, pos)
        if not m:
            return
        depth, i = 1, m.end()
        while i < len(text) and depth:
            if text[i] == "(":
                depth += 1
            elif text[i] == ")":
                depth -= 1
            i += 1
        yield m.group(1), text[m.end():i - 1].split()
        pos = i


class Target:
    def __init__(self, name: str, kind: str, folder: Path):
        self.name = name          # the CMake target name (velmar_core_base ...)
        self.kind = kind          # library, test, tool
        self.folder = folder
        self.sources: list[Path] = []
        self.headers: list[Path] = []
        self.deps: list[str] = []          # public (transitive) dependencies
        self.private_deps: list[str] = []  # reach only this target
        self.parts: list[str] = []         # velmar_library PARTS, by full names
        self.part_of = ""                  # for a part: the library that takes it


def target_name(word: str) -> str:
    if word.startswith("velmar::"):
        return "velmar_" + word[len("velmar::"):]
    return word


def split_args(args: list[str], keywords: set[str]) -> dict[str, list[str]]:
    out: dict[str, list[str]] = defaultdict(list)
    key = ""
    for a in args:
        if a in keywords:
            key = a
        else:
            out[key].append(a)
    return out


def read_targets(root: Path) -> dict[str, Target]:
    targets: dict[str, Target] = {}
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames[:] = sorted(d for d in dirnames if d not in SKIP_DIRS and not d.startswith("."))
        folder = Path(dirpath)
        if "CMakeLists.txt" not in filenames or folder == root:
            continue
        texts = [strip_comments((folder / f).read_text()) for f in sorted(filenames) if f.endswith(".cmake")]
        texts.append(strip_comments((folder / "CMakeLists.txt").read_text()))
        variables: dict[str, list[str]] = defaultdict(list)
        for text in texts:
            for name, args in calls(text):
                if name == "list" and len(args) >= 2 and args[0] == "APPEND":
                    variables[args[1]].extend(args[2:])

        def expand(words: list[str]) -> list[str]:
            out = []
            for w in words:
                m = re.fullmatch(r"\$\{([A-Za-z_0-9]+)\}", w)
                out.extend(variables.get(m.group(1), []) if m else [w])
            return out

        for text in texts:
            for name, args in calls(text):
                if not args:
                    continue
                if name in ("velmar_library", "velmar_library_part", "velmar_test", "velmar_benchmark",
                            "velmar_fuzzer"):
                    parts = split_args(args[1:], {"SOURCES", "DEPS", "PRIVATE_DEPS", "HEADERS", "TIMEOUT", "PARTS"})
                    prefix = {"velmar_library": "velmar_", "velmar_library_part": "velmar_", "velmar_test": "test_",
                              "velmar_benchmark": "bench_", "velmar_fuzzer": "fuzz_"}[name]
                    # A part is a library whose dependencies are those of the
                    # library that takes it (filled in below).
                    kind = {"velmar_library": "library", "velmar_library_part": "library",
                            "velmar_test": "test"}.get(name, "tool")
                    t = Target(prefix + args[0], kind, folder)
                    t.sources = [folder / s for s in expand(parts["SOURCES"]) if "$" not in s]
                    t.headers = [folder / s for s in expand(parts["HEADERS"])]
                    t.deps = [target_name(d) for d in expand(parts["DEPS"])]
                    t.private_deps = [target_name(d) for d in expand(parts["PRIVATE_DEPS"])]
                    t.parts = ["velmar_" + d for d in expand(parts["PARTS"])]
                    if name == "velmar_library_part":
                        t.part_of = "?"
                    if kind == "test":
                        t.private_deps += ["velmar_testing"]
                    targets[t.name] = t
                elif name in ("pybind11_add_module", "add_executable", "add_library"):
                    # A plain add_library is a shared test fixture; the tree's
                    # libraries go through velmar_library.
                    if "INTERFACE" in args[1:] or "ALIAS" in args[1:]:
                        continue
                    t = Target(args[0], "tool", folder)
                    t.sources = [folder / s for s in expand(args[1:]) if s not in ("MODULE", "SHARED", "STATIC")]
                    targets[t.name] = t
                elif name == "target_link_libraries" and args[0] in targets:
                    t = targets[args[0]]
                    t.private_deps += [target_name(a) for a in args[1:] if a not in ("PRIVATE", "PUBLIC", "INTERFACE")]
    return targets


def join_parts(root: Path, targets: dict[str, Target]) -> list[str]:
    """Gives each part the dependencies of the library that takes it;
    returns the faults of parts and PARTS lists."""
    faults = []
    for lib in sorted(targets.values(), key=lambda t: t.name):
        for name in lib.parts:
            part = targets.get(name)
            if part is None or not part.part_of:
                faults.append(f"{lib.name}: PARTS names {name}, which is no velmar_library_part")
                continue
            if part.part_of != "?":
                faults.append(f"{name}: taken by both {part.part_of} and {lib.name}")
                continue
            part.part_of = lib.name
            part.deps, part.private_deps = lib.deps, lib.private_deps
            if lib.folder not in part.folder.parents:
                faults.append(f"{part.folder.relative_to(root)}: part {name} lies outside the folder of {lib.name}")
    for t in sorted(targets.values(), key=lambda t: t.name):
        if t.part_of == "?":
            faults.append(f"{t.folder.relative_to(root)}: part {t.name} is taken by no library's PARTS")
    return faults


def layer_of(root: Path, path: Path) -> int:
    top = path.relative_to(root).parts[0]
    if top in TOP:
        return len(LAYERS)
    return LAYERS.index(top) if top in LAYERS else -1


def main() -> int:
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent).resolve()
    targets = read_targets(root)
    faults: list[str] = join_parts(root, targets)

    def unit(name: str) -> str:
        """The library a part belongs to; any other target itself."""
        part_of = targets[name].part_of
        return part_of if part_of not in ("", "?") else name

    def rel(p: Path) -> str:
        return str(p.relative_to(root))

    # Owners of files: sources as listed; headers as listed, else the single
    # library of their folder, else the library that compiles the source of the
    # same stem, else the folder's header-only library. Files in a tests/
    # folder belong to the test target beside them (and, as support headers,
    # may be included by the tests of the layers above).
    owner: dict[Path, str] = {}
    by_folder: dict[Path, list[Target]] = defaultdict(list)
    for t in targets.values():
        by_folder[t.folder].append(t)
        for f in t.sources + t.headers:
            if f in owner and owner[f] != t.name:
                faults.append(f"{rel(f)}: listed by both {owner[f]} and {t.name}")
            owner[f] = t.name
    for folder, ts in by_folder.items():
        libs = [t for t in ts if t.kind == "library"]
        tests = [t for t in ts if t.kind == "test"]
        for f in sorted(folder.iterdir()):
            if f.suffix not in SOURCE_EXT or f in owner:
                continue
            if f.suffix in (".cpp", ".cc"):
                faults.append(f"{rel(f)}: a source no target compiles")
                continue
            if len(libs) == 1:
                owner[f] = libs[0].name
                continue
            if not libs and ts:
                # Headers shared by the tools of one folder (benchmarks,
                # fuzzers): they may use whatever those tools link.
                support = Target(f"{rel(folder)} support", "tool", folder)
                support.private_deps = sorted({d for t in ts for d in t.deps + t.private_deps})
                targets.setdefault(support.name, support)
                owner[f] = support.name
                continue
            stem_owner = [t for t in libs if any(s.stem == f.stem for s in t.sources)]
            header_only = [t for t in libs if not t.sources]
            pick = stem_owner or header_only
            if len(pick) == 1:
                owner[f] = pick[0].name
            elif not libs and len(ts) == 1:
                owner[f] = ts[0].name
            else:
                faults.append(f"{rel(f)}: no single target of its folder owns it (list it under HEADERS)")
        test_folder = folder / "tests"
        if test_folder.is_dir():
            for f in sorted(test_folder.iterdir()):
                if f.suffix in SOURCE_EXT and f not in owner:
                    if f.suffix in (".cpp", ".cc"):
                        faults.append(f"{rel(f)}: a source no target compiles")
                    elif tests:
                        # The first test whose sources include it (a fixture
                        # of the corpus tests only needs their links).
                        inc = f'"{rel(f)}"'
                        users = [t for t in tests if any(s.is_file() and inc in s.read_text(errors="replace")
                                                         for s in t.sources)]
                        owner[f] = (users or tests)[0].name

    # Every project header must have an owner: a header in a sub-folder
    # without targets (a detail/ folder) belongs to the single library of the
    # nearest folder above it.
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames[:] = [d for d in dirnames if d not in SKIP_DIRS and not d.startswith(".")]
        for name in filenames:
            f = Path(dirpath) / name
            if f.suffix not in SOURCE_EXT or f in owner:
                continue
            up = f.parent.parent
            while up != root and up not in by_folder:
                up = up.parent
            libs = [t for t in by_folder.get(up, []) if t.kind == "library"]
            if f.suffix in (".h", ".hpp") and len(libs) == 1 and "tests" not in f.relative_to(up).parts:
                owner[f] = libs[0].name
            else:
                faults.append(f"{rel(f)}: belongs to no target")

    def reach(name: str) -> set[str]:
        """Targets whose headers `name` may include."""
        seen: set[str] = set()
        stack = list(targets[name].deps) + list(targets[name].private_deps)
        while stack:
            d = stack.pop()
            if d in seen or d not in targets:
                continue
            seen.add(d)
            stack.extend(targets[d].deps)
        return seen

    reach_cache = {name: reach(name) for name in targets}
    # Test support headers: a test may include those of any test target whose
    # library its own reach covers.
    support_of = {t.name: [u.name for u in by_folder[t.folder] if u.kind == "library"]
                  for t in targets.values() if t.kind == "test"}

    edges: dict[str, set[str]] = defaultdict(set)
    for f, src_owner in sorted(owner.items()):
        text = f.read_text(errors="replace")
        for inc in INCLUDE_RE.findall(text):
            cand = [root / inc, f.parent / inc]
            hit = next((c.resolve() for c in cand if c.is_file()), None)
            if hit is None:
                continue  # a generated or system header
            dst_owner = owner.get(hit)
            if dst_owner is None or unit(dst_owner) == unit(src_owner):
                continue
            dst_owner = unit(dst_owner)
            src_layer, dst_layer = layer_of(root, f), layer_of(root, hit)
            if dst_layer > src_layer >= 0:
                faults.append(f"{rel(f)}: includes {inc} from a layer above ({LAYERS[dst_layer] if dst_layer < len(LAYERS) else 'tests'})")
            allowed = reach_cache[src_owner]
            dst = targets[dst_owner]
            if dst.kind == "test":
                if targets[src_owner].kind == "library" or not (set(support_of[dst_owner]) & (allowed | {src_owner})):
                    faults.append(f"{rel(f)}: includes test support {inc} of {dst_owner}")
                continue
            if dst.name.endswith(" support") and dst.folder == targets[src_owner].folder:
                continue
            if dst_owner not in allowed:
                faults.append(f"{rel(f)}: includes {inc} of {dst_owner}, which {src_owner} does not declare")
            if targets[src_owner].kind == "library":
                edges[unit(src_owner)].add(dst_owner)

    # Forbidden links: the shortest chain from each target to a target it
    # must not reach.
    for who, whom, why in FORBIDDEN_LINKS:
        for name in sorted(n for n in targets if who.fullmatch(n)):
            came_from: dict[str, str] = {name: ""}
            queue = [name]
            for n in queue:
                if n != name and whom(n, rel(targets[n].folder)):
                    chain = [n]
                    while came_from[chain[-1]]:
                        chain.append(came_from[chain[-1]])
                    faults.append(f"{name} must not depend on {n} ({' -> '.join(reversed(chain))}): {why}")
                    break
                for d in targets[n].deps + targets[n].private_deps:
                    if d in targets and d not in came_from:
                        came_from[d] = n
                        queue.append(d)

    # Cycles among the libraries, by their include edges.
    state: dict[str, int] = {}
    path: list[str] = []

    def visit(n: str) -> None:
        state[n] = 1
        path.append(n)
        for m in sorted(edges[n]):
            if state.get(m) == 1:
                cycle = path[path.index(m):] + [m]
                faults.append("include cycle: " + " -> ".join(cycle))
            elif m not in state:
                visit(m)
        path.pop()
        state[n] = 2

    sys.setrecursionlimit(10000)
    for n in sorted(edges):
        if n not in state:
            visit(n)

    for line in faults:
        print("check_deps: " + line)
    if faults:
        print(f"check_deps: {len(faults)} fault(s)")
        return 1
    n_edges = sum(len(v) for v in edges.values())
    print(f"check_deps: {len(targets)} targets, {len(owner)} files, {n_edges} library edges, no fault")
    return 0


if __name__ == "__main__":
    sys.exit(main())

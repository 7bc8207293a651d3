"""The README: its folder table names every folder of the source tree, and
its commands and Python snippets give what it shows."""

from __future__ import annotations

import json
import os
import re
import shlex
import shutil
import subprocess
import sys
from pathlib import Path

import pytest
from cli_helpers import velmar

ROOT = Path(__file__).resolve().parents[2]
# Folders that are made by builds and tools, never part of the source tree.
MADE = {"build", "dist", "logs", "_skbuild", "__pycache__", ".git", ".pytest_cache"}
# Folders whose sub-folders are listed one by one.
SPLIT = {"solvers", "src"}


def tree_folders():
    folders = []
    for top in sorted(ROOT.iterdir()):
        if not top.is_dir() or top.name in MADE or top.name.endswith(".egg-info"):
            continue
        if top.name.startswith(".") and not (top / "run").is_file():
            continue  # tool settings; .ci/ is the one hidden folder of ours
        if top.name in SPLIT:
            folders += [f"{top.name}/{sub.name}/" for sub in sorted(top.iterdir())
                        if sub.is_dir() and sub.name not in MADE]
        else:
            folders.append(f"{top.name}/")
    return folders


def table_folders():
    text = (ROOT / "README.md").read_text()
    section = text.split("## Folders", 1)[1].split("\n## ", 1)[0]
    return {m.group(1) for m in re.finditer(r"^\| `([^`]+/)` \|", section, re.M)}


@pytest.mark.parametrize("folder", tree_folders())
def test_every_folder_is_in_the_readme_table(folder):
    assert folder in table_folders(), f"the README's folder table does not name {folder}"


def test_the_table_names_no_missing_folder():
    missing = sorted(f for f in table_folders() if not (ROOT / f).is_dir())
    assert missing == []


# ---- the README's commands and Python snippets give what it shows ---------

def _indented_blocks(text):
    """The README's indented blocks with the heading of their section, as
    lists of lines without the indentation."""
    blocks = []
    lines = text.splitlines()
    section = ""
    i = 0
    while i < len(lines):
        if lines[i].startswith("#"):
            section = lines[i]
        if lines[i].startswith("    ") and (i == 0 or not lines[i - 1].strip()):
            block = []
            while i < len(lines) and (lines[i].startswith("    ") or not lines[i].strip()):
                block.append(lines[i][4:])
                i += 1
            while block and not block[-1]:
                block.pop()
            blocks.append((section, block))
            continue
        i += 1
    return blocks


def readme_commands():
    """Each `$ velmar ...` of the README (continuation lines joined) with the
    lines it shows after it."""
    commands = []
    for _, block in _indented_blocks((ROOT / "README.md").read_text()):
        i = 0
        while i < len(block):
            if not block[i].startswith("$ "):
                i += 1
                continue
            command = block[i][2:]
            while command.endswith("\\"):
                i += 1
                command = command[:-1] + " " + block[i].strip()
            shown = []
            i += 1
            while i < len(block) and not block[i].startswith("$ "):
                shown.append(block[i])
                i += 1
            while shown and not shown[-1]:
                shown.pop()
            if command.startswith("velmar "):
                commands.append((command, shown))
    return commands


def _runnable(command):
    """Why a README command cannot run here as written: it names a model
    file that is only an example, or its output is the log (which tells
    times and thread races). Empty when it runs."""
    words = command.split()
    if "|" in words or "-v" in words:
        return "its output is the log"
    for word in words[1:]:
        if word.startswith(("-lp=", "-cnf=")) and not word.split("=", 1)[1].startswith("examples/"):
            return f"{word} is only an example"
    return ""


def _shown_pattern(shown):
    """A regular expression of the shown lines: "..." stands for any text
    within a line, and a line of "..." alone for any lines."""
    parts = []
    for line in shown:
        if line == "...":
            parts.append(r"(?:.*\n)*")
        else:
            parts.append(".*".join(re.escape(piece) for piece in line.split("...")) + r"\n")
    return "".join(parts)


COMMANDS = [pytest.param(command, shown, id=command[len("velmar "):])
            for command, shown in readme_commands() if not _runnable(command)]


def test_the_readme_commands_are_found():
    found = [param.values[0] for param in COMMANDS]
    assert "velmar -lp=examples/production.lp -kova.algorithm_enable=true" in found
    assert any("\\" not in command and "-scip.lib_scip_path=$(" in command for command in found), \
        "a command continued on the next line is joined"


@pytest.mark.parametrize(("command", "shown"), COMMANDS)
def test_a_readme_command_gives_what_the_readme_shows(tmp_path, command, shown):
    shutil.copytree(ROOT / "examples", tmp_path / "examples")
    shutil.copytree(ROOT / "scripts", tmp_path / "scripts")
    # The shell's command substitution, as the README's reader runs it.
    for inner in re.findall(r"\$\((.*?)\)", command):
        found = subprocess.run(shlex.split(inner.replace("python3", sys.executable, 1)), cwd=tmp_path,
                               capture_output=True, text=True, timeout=120)
        assert found.returncode == 0, found.stderr
        command = command.replace(f"$({inner})", found.stdout.strip())
    done = velmar([*shlex.split(command)[1:], "-c=(no)"], tmp_path)
    assert done.returncode == 0, done.stderr
    if shown:
        assert re.fullmatch(_shown_pattern(shown), done.stdout), done.stdout


def readme_snippets():
    """The README's Python snippets whose printed lines it shows as the
    comment lines that close them, by section: a section's snippets run
    one after the other in one interpreter, as a reader would paste them."""
    sections = {}
    for section, block in _indented_blocks((ROOT / "README.md").read_text()):
        code = [line for line in block if not line.startswith("$ ")]
        if not code or not any(line.startswith(("import ", "from ", "m = ")) for line in code):
            continue
        shown = []
        while code and code[-1].startswith("# "):
            shown.insert(0, code.pop()[2:])
        sections.setdefault(section, []).append(("\n".join(code), shown))
    return [pytest.param(snippets, id=section.lstrip("# ")) for section, snippets in sections.items()
            if any(shown for _, shown in snippets)]


SNIPPET_RUNNER = """\
import json, sys
snippets = json.load(sys.stdin)
scope = {}
for code in snippets:
    exec(compile(code, "README.md", "exec"), scope)
    print("\\0", flush=True)
"""


@pytest.mark.parametrize("snippets", readme_snippets())
def test_a_readme_snippet_prints_what_the_readme_shows(tmp_path, snippets):
    shutil.copytree(ROOT / "examples", tmp_path / "examples")
    done = subprocess.run([sys.executable, "-P", "-c", SNIPPET_RUNNER], cwd=tmp_path, capture_output=True, text=True,
                          timeout=120, input=json.dumps([code for code, _ in snippets]),
                          env={**os.environ, "PYTHONPATH": os.pathsep.join(sys.path)})
    assert done.returncode == 0, done.stderr
    printed = done.stdout.split("\0\n")[:-1]
    assert len(printed) == len(snippets)
    for (_, shown), lines in zip(snippets, printed):
        if shown:
            assert lines.splitlines() == shown

"""The README's folder table names every folder of the source tree."""

from __future__ import annotations

import re
from pathlib import Path

import pytest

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

"""The package face of velmar: its public names, the type information it
ships for the native extension, and the error an import gives where the
extension is not built."""

from __future__ import annotations

import os
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

import velmar

PACKAGE = Path(velmar.__file__).resolve().parent


def test_star_import_binds_the_public_names():
    names: dict[str, object] = {}
    exec("from velmar import *", names)
    assert velmar.__all__ == ["brisel", "cli"]
    assert [name for name in velmar.__all__ if name not in names] == []


@pytest.mark.parametrize("stub", ["py.typed", "brisel/__init__.pyi", "brisel/bxpr.pyi", "brisel/pbct.pyi"])
def test_type_information_is_installed(stub):
    assert (PACKAGE / stub).is_file()


def test_stubs_describe_the_api():
    stub = (PACKAGE / "brisel" / "__init__.pyi").read_text()
    assert "class manager" in stub
    assert "from . import bxpr" in stub or "import bxpr" in stub
    assert "def run(" in stub


@pytest.fixture
def bare_package(tmp_path):
    """A copy of the package's Python files without the native extension."""
    folder = tmp_path / "velmar"
    folder.mkdir()
    for name in ("__init__.py", "__main__.py", "cli.py"):
        shutil.copy(PACKAGE / name, folder / name)
    return tmp_path


def run_python(code, cwd):
    env = {key: value for key, value in os.environ.items() if key != "PYTHONPATH"}
    return subprocess.run([sys.executable, "-s", "-c", code], cwd=cwd, capture_output=True, text=True,
                          timeout=60, env=env)


@pytest.mark.parametrize(
    "code",
    [
        pytest.param("import velmar.brisel", id="import-module"),
        pytest.param("from velmar import brisel", id="from-import"),
        pytest.param("import velmar.brisel.bxpr", id="import-submodule"),
        pytest.param("from velmar import *", id="star-import"),
    ],
)
def test_a_missing_extension_says_how_to_build_it(bare_package, code):
    run = run_python(code, bare_package)
    assert run.returncode == 1
    assert "ImportError: the native extension velmar.brisel is not built for this Python" in run.stderr
    assert "python -m pip install ." in run.stderr


def test_the_package_and_the_command_help_work_without_the_extension(bare_package):
    run = run_python("import velmar, sys; from velmar import cli; sys.exit(cli.main(['--help']))", bare_package)
    assert run.returncode == 0, run.stderr
    assert "velmar" in run.stdout


@pytest.mark.parametrize("word", ["--version", "-version", "--help", "-h"])
def test_the_command_answers_version_and_help_without_loading_the_extension(tmp_path, word):
    code = (f"import sys; from velmar import cli; code = cli.main([{word!r}]); "
            "print('velmar.brisel' in sys.modules); sys.exit(code)")
    run = run_python(code, tmp_path)
    assert run.returncode == 0, run.stderr
    assert run.stdout.splitlines()[-1] == "False"


def test_the_source_checkout_does_not_shadow_the_installed_package():
    root = Path(__file__).resolve().parents[2]
    env = {key: value for key, value in os.environ.items() if key != "PYTHONPATH"}
    run = subprocess.run([sys.executable, "-c", "import velmar.brisel; print(velmar.brisel.__file__)"], cwd=root,
                         capture_output=True, text=True, timeout=60, env=env)
    assert run.returncode == 0, run.stderr
    assert not Path(run.stdout.strip()).resolve().is_relative_to(root / "src")

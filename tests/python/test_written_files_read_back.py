"""The files LINH's writers write (LP, free MPS, fixed MPS) read back to the
model's optimum: by velmar's own readers always (the system's and LINH's),
and, where they are installed, by the peer solvers cbc and glpsol as
black-box commands and by the SCIP library through the SCIP adapter reading
the file with the library's own reader.

Each model is one that a reader which misreads the file answers otherwise:
its relaxation, or its optimum without the constant, the sense or the
semi-continuous column, differs from its optimum."""

from __future__ import annotations

import re
import shutil
import subprocess

import pytest
from cli_helpers import velmar
from reader_table import LINH, LINH_OWN, scip_library

# (name, LP text, optimum): read by the system's LP reader, then written.
MODELS = {
    # Relaxation -12.3.
    "integers": ("Minimize\n obj: - 3 x - 2 y\nSubject To\n c1: 2 x + y <= 7.5\n c2: x + 3 y <= 9\nGenerals\n x y\n"
                 "End\n", -11.0),
    # Relaxation -9.33.
    "binaries": ("Minimize\n obj: - 5 a - 4 b - 3 c\nSubject To\n w: 2 a + 3 b + c <= 4\nBinaries\n a b c\nEnd\n",
                 -8.0),
    # x is 0 or in [2, 5]: without that, 1.5.
    "semi_continuous": ("Minimize\n obj: x + y\nSubject To\n c1: x + y >= 1.5\nBounds\n 2 <= x <= 5\n y <= 1\n"
                        "Semi-continuous\n x\nEnd\n", 2.0),
    # Minimised instead, 10; without the constant, 7.
    "maximised_with_a_constant": ("Maximize\n obj: x + 2 y + 10\nSubject To\n c1: x + y <= 4\nBounds\n y <= 3\nEnd\n",
                                  17.0),
    # Columns named by the format's section words: a reader that takes one
    # for a title drops the types (relaxation -8.5).
    "section_words_as_names": ("Minimize\n obj: - 2 bin - gen - 3 semi - st\nSubject To\n"
                               " c1: bin + gen + semi + st <= 4\n c2: semi <= 1\n c3: bin <= 2.5\nGenerals\n gen bin\n"
                               "End\n", -8.0),
}

# The file name each writer writes and the option that picks it.
WRITERS = {
    "lp": ("out.lp", []),
    "free_mps": ("out.mps", []),
    "fixed_mps": ("out.mps", ["-linh.mps_parser_type_free=false"]),
}

# velmar's readers of each written file: the system's and LINH's own.
OWN_READERS = {
    "lp": {"system": LINH, "linh": LINH_OWN},
    "free_mps": {"system": LINH, "linh": LINH_OWN},
    "fixed_mps": {"system": LINH, "linh": [*LINH_OWN, "-linh.mps_parser_type_free=false"]},
}

# What a peer tool does not take, whatever the file (its own limits, not the
# writer's): glpsol reads no objective constant in an LP file and no
# semi-continuous column, and its MPS reader knows no OBJSENSE section (it
# refuses a maximised model's file).
GLPSOL_LIMITS = {
    ("lp", "maximised_with_a_constant"): "glpsol's LP reader takes no objective constant",
    ("free_mps", "maximised_with_a_constant"): "glpsol's MPS reader knows no OBJSENSE section",
    ("fixed_mps", "maximised_with_a_constant"): "glpsol's MPS reader knows no OBJSENSE section",
    ("lp", "semi_continuous"): "glpsol takes no semi-continuous column",
    ("free_mps", "semi_continuous"): "glpsol takes no semi-continuous column",
    ("fixed_mps", "semi_continuous"): "glpsol takes no semi-continuous column",
}

PEER_TIMEOUT = 120


def written(tmp_path, model, writer):
    """The file LINH writes of the model (read by the system's reader)."""
    text, _ = MODELS[model]
    name, options = WRITERS[writer]
    (tmp_path / "model.lp").write_text(text)
    done = velmar(["-lp=model.lp", *LINH, f"-linh.write_model_file={name}", *options, "-c=(no)"], tmp_path)
    assert done.returncode == 0, done.stdout + done.stderr
    path = tmp_path / name
    assert path.exists(), done.stdout + done.stderr
    return path


def objective_of(done):
    shown = done.stdout + done.stderr
    lines = done.stdout.splitlines()
    assert done.returncode == 0 and lines and lines[0] == "outcome: OPTIMUM (30)", shown
    return float(lines[1].removeprefix("objective: "))


PARAMS = [pytest.param(model, writer, id=f"{model}-{writer}") for model in MODELS for writer in WRITERS]


@pytest.mark.parametrize(("model", "writer"), PARAMS)
def test_velmars_readers_read_a_written_file_to_the_models_optimum(tmp_path, model, writer):
    path = written(tmp_path, model, writer)
    text = path.read_text()
    if writer == "lp":
        # The section words every LP reader knows, and no empty section.
        assert not re.search(r"^(bin|gen|semi)$", text, re.MULTILINE), text
        lines = text.splitlines()
        for title in ("Binaries", "Generals", "Semi-continuous"):
            if title in lines:
                after = lines[lines.index(title) + 1]
                assert after.startswith(" "), text
    else:
        # The fixed layout's columns: the name from column 15.
        first = text.splitlines()[0]
        assert first.startswith("NAME" + " " * 10) and first[14] != " ", text
    for reader, options in OWN_READERS[writer].items():
        done = velmar([f"-lp={path.name}", *options, "-c=(no)"], tmp_path)
        assert objective_of(done) == pytest.approx(MODELS[model][1], abs=1e-6), (reader, text)


@pytest.mark.parametrize(("model", "writer"), PARAMS)
def test_scip_reads_a_written_file_to_the_models_optimum(tmp_path, model, writer):
    if not scip_library():
        pytest.skip("no SCIP 10 library: install pyscipopt==6.3.0 (scripts/setup)")
    path = written(tmp_path, model, writer)
    done = velmar([f"-lp={path.name}", "-scip.algorithm_enable=true", "-scip.use_zb_reader=false",
                   f"-scip.lib_scip_path={scip_library()}", "-c=(no)"], tmp_path)
    assert objective_of(done) == pytest.approx(MODELS[model][1], abs=1e-6), path.read_text()


def run_peer(command, tmp_path):
    return subprocess.run(command, cwd=tmp_path, capture_output=True, text=True, timeout=PEER_TIMEOUT, check=False)


@pytest.mark.parametrize(("model", "writer"), PARAMS)
def test_cbc_reads_a_written_file_to_the_models_optimum(tmp_path, model, writer):
    if shutil.which("cbc") is None:
        pytest.skip("no cbc (Debian's coinor-cbc)")
    path = written(tmp_path, model, writer)
    command = ["cbc", path.name]
    # cbc's MPS reader ignores the file's OBJSENSE section: it is told the
    # sense on its command line, as its users do.
    if writer != "lp" and MODELS[model][0].startswith("Maximize"):
        command.append("-max")
    done = run_peer([*command, "-solve"], tmp_path)
    found = re.findall(r"^Objective value:\s+(\S+)", done.stdout, re.MULTILINE) or \
        re.findall(r"^Optimal - objective value (\S+)", done.stdout, re.MULTILINE)
    assert found, done.stdout + done.stderr + path.read_text()
    assert float(found[-1]) == pytest.approx(MODELS[model][1], abs=1e-6), done.stdout + path.read_text()


@pytest.mark.parametrize(("model", "writer"), PARAMS)
def test_glpsol_reads_a_written_file_to_the_models_optimum(tmp_path, model, writer):
    if shutil.which("glpsol") is None:
        pytest.skip("no glpsol (Debian's glpk-utils)")
    if (writer, model) in GLPSOL_LIMITS:
        pytest.skip(GLPSOL_LIMITS[(writer, model)])
    path = written(tmp_path, model, writer)
    kind = {"lp": "--lp", "free_mps": "--freemps", "fixed_mps": "--mps"}[writer]
    done = run_peer(["glpsol", kind, path.name, "-o", "solution.txt"], tmp_path)
    assert done.returncode == 0, done.stdout + done.stderr + path.read_text()
    report = (tmp_path / "solution.txt").read_text()
    found = re.search(r"^Objective:\s+\S+ = (\S+)", report, re.MULTILINE)
    assert found, report
    assert float(found.group(1)) == pytest.approx(MODELS[model][1], abs=1e-6), report + path.read_text()

"""The files the parameters name, through the command: a file to read that
is missing is refused before the run with its key (exit 2); a file to write
that cannot be written ends the run with its key after the answer (exit 1),
as the solution and statistics files do; the files that can be written are
written. Also the model files whose names or settings the readers and the
solvers once refused or answered wrong."""

from __future__ import annotations

import gzip
import shutil
from pathlib import Path

import pytest
from case_files import case_file
from cli_helpers import velmar
from corpus_helpers import corpus_file
from reader_table import LINH, scip_library

EXAMPLES = Path(__file__).resolve().parents[2] / "examples"
QUIET = ["-log_console_enable=false", "-c=(no)"]
LINH_ON = ["-linh.algorithm_enable=true"]
KNAPSACK_ANSWER = ["outcome: OPTIMUM (30)", "objective: 17"]


def model_in(folder, name):
    """A model of the tests' data in `folder`: a corpus file unpacked, or an
    example."""
    if name == "afiro.mps":
        with gzip.open(corpus_file("lp/netlib_afiro.mps.gz"), "rb") as packed:
            (folder / name).write_bytes(packed.read())
    else:
        shutil.copy(case_file(name) if name.endswith("names.lp") else EXAMPLES / name, folder / name)
    return name


# (model, key and value, exit code, the lines standard output starts with,
# the text of the line of standard error that names the key (None: none),
# the file the run leaves).
FILE_CASES = [
    pytest.param("knapsack.lp", "-linh.write_basis_file=afile/sub/b.bas", 1, KNAPSACK_ANSWER,
                 "LINH could not write its basis file <afile/sub/b.bas> (-linh.write_basis_file)", None,
                 id="basis_file_in_no_folder"),
    pytest.param("knapsack.lp", "-linh.write_model_file=afile/sub/m.lp", 1, KNAPSACK_ANSWER,
                 "LINH could not write its model file <afile/sub/m.lp> (-linh.write_model_file)", None,
                 id="model_file_in_no_folder"),
    pytest.param("knapsack.lp", "-linh.write_basis_file=out.bas", 0, KNAPSACK_ANSWER, None, "out.bas",
                 id="basis_file"),
    pytest.param("afiro.mps", "-linh.write_presolved_model_file=pre.mps", 0,
                 ["outcome: OPTIMUM (30)", "objective: -464.753142857"], None, "pre.mps", id="presolved_model_file"),
    pytest.param("afiro.mps", "-linh.write_presolved_model_file=afile/pre.mps", 1,
                 ["outcome: OPTIMUM (30)", "objective: -464.753142857"],
                 "LINH could not write its presolved model file <afile/pre.mps> (-linh.write_presolved_model_file)",
                 None, id="presolved_model_file_in_no_folder"),
    pytest.param("knapsack.lp", "-linh.read_solution_file=nofile.sol", 2, [],
                 "cannot read the solution file <nofile.sol> (-linh.read_solution_file)", None,
                 id="missing_solution_file"),
    pytest.param("knapsack.lp", "-linh.read_basis_file=nofile.bas", 2, [],
                 "cannot read the basis file <nofile.bas> (-linh.read_basis_file)", None, id="missing_basis_file"),
    pytest.param("knapsack.lp", "-linh.mip_known_point_file=.", 2, [],
                 "cannot read the known point file <.> (-linh.mip_known_point_file)", None,
                 id="known_point_file_is_a_folder"),
]


@pytest.mark.parametrize(("model", "setting", "code", "head", "failure", "written"), FILE_CASES)
def test_files_the_parameters_name(tmp_path, model, setting, code, head, failure, written):
    (tmp_path / "afile").write_text("a regular file, no folder\n")
    done = velmar([f"-lp={model_in(tmp_path, model)}", *LINH_ON, setting, *QUIET], tmp_path)
    assert done.returncode == code, done.stderr
    assert done.stdout.splitlines()[:len(head)] == head
    if code == 2:
        assert "outcome:" not in done.stdout
    if failure is None:
        assert done.stderr == ""
    else:
        assert failure in done.stderr.splitlines()[0]
    if written is not None:
        assert (tmp_path / written).stat().st_size > 0


def test_the_presolved_model_reads_back_to_the_same_optimum(tmp_path):
    done = velmar([f"-lp={model_in(tmp_path, 'afiro.mps')}", *LINH_ON, "-linh.write_presolved_model_file=pre.mps",
                   *QUIET], tmp_path)
    assert done.returncode == 0, done.stderr
    again = velmar(["-lp=pre.mps", *LINH_ON, *QUIET], tmp_path)
    assert again.stdout.splitlines()[:2] == ["outcome: OPTIMUM (30)", "objective: -464.753142857"]


# A comma inside a name is the LP format's; the roads that read the file
# with the system's reader took it for a decimal comma.
@pytest.mark.parametrize(
    ("road", "head"),
    [
        pytest.param(LINH, ["outcome: OPTIMUM (30)", "objective: 36"], id="linh"),
        pytest.param(["-kova.algorithm_enable=true"],
                     ["outcome: OPTIMUM of the LP relaxation: integrality ignored (4 integer columns)",
                      "objective: 34"], id="kova"),
        pytest.param(["-scip.algorithm_enable=true"], ["outcome: OPTIMUM (30)", "objective: 36"], id="scip"),
    ],
)
def test_names_with_commas_are_read(tmp_path, road, head):
    extra = []
    if road[0].startswith("-scip."):
        library = scip_library()
        if not library:
            pytest.skip("no SCIP library installed")
        extra = [f"-scip.lib_scip_path={library}"]
    done = velmar([f"-lp={model_in(tmp_path, 'lp_pulp_tuple_names.lp')}", *road, *extra, *QUIET], tmp_path)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines()[:2] == head
    assert "ship_('A',_'d1') = " in done.stdout

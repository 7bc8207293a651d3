"""LINH's start files: the solution file and the basis file velmar writes
are read back by the next run, and a start file that does not fit the model
is set aside with a note naming its key while the model is solved."""

from __future__ import annotations

import shutil

import pytest

from cli_helpers import EXAMPLES, velmar

QUIET = ["-linh.algorithm_enable=true", "-c=(no)", "-log_console_enable=false"]
MODELS = ["knapsack", "production"]


def solved(tmp_path, name, *args):
    done = velmar([f"-lp={name}.lp", *QUIET, *args], tmp_path)
    assert done.returncode == 0, done.stderr
    return done


@pytest.fixture(scope="module")
def written(tmp_path_factory):
    """A folder with each example model, the solution files a first run
    wrote (all values, non-zero ones only) and its basis file, and the
    answer of that run by model."""
    folder = tmp_path_factory.mktemp("start_files")
    answers = {}
    for name in MODELS:
        shutil.copy(f"{EXAMPLES}/{name}.lp", folder / f"{name}.lp")
        first = solved(folder, name, "-linh.write_solution_dir=all", f"-linh.write_basis_file={name}.bas")
        solved(folder, name, "-linh.write_solution_dir=nonzero", "-linh.solut_only_non_zeros=true")
        answers[name] = first.stdout
    (folder / "garbage.txt").write_text("garbage\n1 2 3\n")
    lines = (folder / "all" / "solut_knapsack.sol").read_text().splitlines()
    (folder / "cut.sol").write_text("\n".join(lines[:-2]) + "\n")
    return folder, answers


@pytest.mark.parametrize("name", MODELS)
@pytest.mark.parametrize(
    "starts",
    [
        pytest.param(["-linh.read_solution_file=all/solut_{name}.sol"], id="solution"),
        pytest.param(["-linh.read_solution_file=nonzero/solut_{name}.sol"], id="non-zero-solution"),
        pytest.param(["-linh.read_basis_file={name}.bas"], id="basis"),
        pytest.param(["-linh.read_solution_file=all/solut_{name}.sol", "-linh.read_basis_file={name}.bas"],
                     id="solution-and-basis"),
    ],
)
def test_velmar_reads_the_files_it_wrote(written, name, starts):
    folder, answers = written
    again = solved(folder, name, *(start.format(name=name) for start in starts))
    assert again.stdout == answers[name]
    assert again.stderr == ""


# A start file of the other model, one cut short or of no known form, or
# one for a road that reads none: set aside with its reason, and the model
# solved.
@pytest.mark.parametrize(
    ("start", "road", "reason"),
    [
        pytest.param("-linh.read_solution_file=all/solut_{other}.sol", [], "it is for 2 columns, not 3",
                     id="other-model"),
        pytest.param("-linh.read_solution_file=garbage.txt", [], "LINH cannot read it", id="garbage-solution"),
        pytest.param("-linh.read_solution_file=cut.sol", [], "it holds 1 values, neither all 3 nor the 2 non-zero ones",
                     id="cut-short"),
        pytest.param("-linh.read_basis_file={other}.bas", [], "it is no basis of the model LINH solves",
                     id="other-basis"),
        pytest.param("-linh.read_basis_file=garbage.txt", [], "it is no basis of the model LINH solves",
                     id="garbage-basis"),
        pytest.param("-linh.read_solution_file=all/solut_knapsack.sol", ["-linh.plps_use=true"],
                     "it holds the values of the model as read, which PLPS has reduced", id="plps"),
        pytest.param("-linh.read_basis_file=knapsack.bas", ["-linh.pmip_use=true"], "the parallel MIP starts from none",
                     id="parallel-mip"),
    ],
)
def test_a_start_file_that_does_not_fit_is_set_aside(written, start, road, reason):
    folder, answers = written
    option = start.format(other="production")
    done = solved(folder, "knapsack", option, *road)
    assert done.stdout == answers["knapsack"]
    key, file = option[1:].split("=")
    assert done.stderr.startswith(f"velmar: LINH: the start file <{file}> of -{key} is not used: {reason}")
    assert done.stderr.endswith("; the model is solved without it\n")
    assert done.stderr.count("\n") == 1

"""Case files on the SCIP road: the answer each must get, within the run's
time limit, its Ctrl-C and a memory that follows the model's data. The
library is the one the pyscipopt wheel carries; without it these tests are
skipped."""

from __future__ import annotations

import gzip
import json
import re
import subprocess
import sys
import time

import pytest
from case_files import case_file
from cli_helpers import command_env, command_line
from test_scip import scip_lib  # noqa: F401  (the fixture)

# A run of the command in a Python of its own, which prints the run's
# outputs and the peak resident memory of its children (the command), in
# KB, as one line of JSON: the figure is that run's alone.
PEAK_RUN = """
import json, resource, subprocess, sys
done = subprocess.run(sys.argv[1:], capture_output=True, text=True)
peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
print(json.dumps({"code": done.returncode, "stdout": done.stdout, "stderr": done.stderr, "peak_kb": peak}))
"""


def run_with_peak(args, cwd, timeout):
    """The command's run (exit code, outputs), its peak memory in MB and its
    wall time in seconds."""
    start = time.monotonic()
    done = subprocess.run([sys.executable, "-c", PEAK_RUN, *command_line(args)], cwd=cwd, capture_output=True,
                          text=True, timeout=timeout, env=command_env(cwd / ".cache"))
    elapsed = time.monotonic() - start
    assert done.returncode == 0, done.stderr
    report = json.loads(done.stdout)
    return report, report["peak_kb"] / 1024.0, elapsed


def scip_args(scip_lib, model, *extra):
    return [f"-lp={model}", "-scip.algorithm_enable=true", f"-scip.lib_scip_path={scip_lib}", "-c=(no)", *extra]


def objective_of(stdout):
    return float(re.search(r"^objective: (\S+)$", stdout, re.M).group(1))


# Each file (with the keys of its road beside the defaults) with its
# outcome, the optimum of an exact reference (the
# objective within `tolerance`, relative to at least 1), a bound on the
# run's wall time and on its peak memory (generous: the faults were minutes
# and GB), all under a time limit of 30 s:
# - two indefinite QPs whose cells are integers written as "8.0": the block
#   went to the library as a diagonal plus a semidefinite matrix that met it
#   to 2 per entry (the cells taken as rounded to their last digit), another
#   model, answered OPTIMUM -1.41 and 2.32;
# - a makespan with switches of big M 1e9: the library's cuts of those rows
#   cut off the optimum, and its OPTIMUM 65 stood where the enumeration of
#   the switches gives 54.9;
# - covariances of 19 factors over 300 assets (7 decimals) and of 5 over
#   1000 (6 decimals), semidefinite only to that rounding: the first went
#   whole as one row the library took for nonconvex (12 GB, no point at 51
#   s), the second held the run in the library's symmetry computation past
#   150 s. They go as their splits, whose residual within the columns'
#   bounds exceeds the optimality tolerance: the optimum's point, FEASIBLE.
ROAD_CASES = [
    pytest.param("qp_nonconvex_scip_block_dropped.lp", (), "OPTIMUM (30)", -1.5396, 1e-6, id="indefinite_n3"),
    pytest.param("qp_nonconvex_scip_block_dropped_5.lp", (), "OPTIMUM (30)", -6.13444, 1e-6, id="indefinite_n5"),
    pytest.param("mip_scip_makespan_big_m.lp", (), "OPTIMUM (30)", 54.9, 1e-6, id="makespan_big_m"),
    pytest.param("mip_scip_makespan_big_m.lp", ("-scip.use_zb_reader=false",), "OPTIMUM (30)", 54.9, 1e-6,
                 id="makespan_big_m_library_reader"),
    pytest.param("qp_factor_portfolio_rank19.lp", (), "FEASIBLE (10)", 0.0, 1e-6, id="portfolio_rank19"),
    pytest.param("qp_factor_portfolio_1000_assets.qps.gz", (), "FEASIBLE (10)", 0.0, 1e-6, id="portfolio_1000"),
]
WALL_SECONDS = 45.0
PEAK_MB = 1024.0


def model_path(name, folder):
    """The case file, unpacked into `folder` where it is gzipped (the command
    reads no gzip)."""
    if not name.endswith(".gz"):
        return case_file(name)
    path = folder / name.removesuffix(".gz")
    path.write_bytes(gzip.decompress(case_file(name).read_bytes()))
    return path


@pytest.mark.parametrize(("name", "extra", "outcome", "optimum", "tolerance"), ROAD_CASES)
def test_case_files_get_their_answer_on_the_scip_road_within_time_and_memory(tmp_path, scip_lib, name, extra, outcome,
                                                                              optimum, tolerance):
    args = scip_args(scip_lib, model_path(name, tmp_path), "-scip_limits/time=30", *extra)
    report, megabytes, elapsed = run_with_peak(args, tmp_path, timeout=WALL_SECONDS + 60.0)
    lines = report["stdout"].splitlines()
    assert lines[0] == f"outcome: {outcome}", report["stderr"]
    objective = objective_of(report["stdout"])
    assert abs(objective - optimum) <= tolerance * max(1.0, abs(optimum)), objective
    assert elapsed < WALL_SECONDS, elapsed
    assert megabytes < PEAK_MB, megabytes


# A covariance semidefinite only to the rounding of its written cells goes
# to the library as its split, which holds dense copies of its matrix while
# it is found. Where the memory limit cannot hold the split, though it would
# hold the block as one row (which the library could take for nonconvex),
# the model is refused before any of it is built, with the sizes and the
# limit: an error and a peak of the model's size. At the default
# limit the same model is solved (as the 1000 assets are above).
MEMORY_CASES = [
    pytest.param("qp_factor_portfolio_300_assets.lp", "2.5", "ERROR (101)",
                 "A block of 300 columns (45150 entries) of the quadratic objective, in a model of 1 rows and 300 "
                 "columns, goes to SCIP as its split", id="portfolio_300_refused"),
    pytest.param("qp_factor_portfolio_300_assets.lp", None, "FEASIBLE (10)",
                 "A block of 300 columns of the quadratic objective goes to SCIP as a sum of squares",
                 id="portfolio_300_solved"),
    pytest.param("qp_factor_portfolio_1000_assets.qps.gz", "30", "ERROR (101)",
                 "A block of 1000 columns (500494 entries) of the quadratic objective", id="portfolio_1000_refused"),
]


@pytest.mark.parametrize(("name", "memory", "outcome", "reason"), MEMORY_CASES)
def test_a_split_beyond_the_memory_limit_is_refused_with_its_reason(tmp_path, scip_lib, name, memory, outcome,
                                                                    reason):
    limits = ["-scip_limits/time=30", "-log_file_folder=logs"] + ([f"-scip_limits/memory={memory}"] if memory else [])
    report, megabytes, _ = run_with_peak(scip_args(scip_lib, model_path(name, tmp_path), *limits), tmp_path,
                                         timeout=WALL_SECONDS + 60.0)
    assert report["stdout"].splitlines()[0] == f"outcome: {outcome}", report["stderr"]
    log = "".join(path.read_text() for path in (tmp_path / "logs").glob("*.log"))
    assert reason in log, log
    if memory is None:
        assert abs(objective_of(report["stdout"])) <= 1e-6
        return
    assert f"more than the {memory} MB SCIP may take" in report["stderr"], report["stderr"]
    assert "the model is refused." in report["stderr"], report["stderr"]
    assert megabytes < PEAK_MB, megabytes

"""Every solver road heeds its time limit and Ctrl-C: the command runs each
road on a model that keeps it busy far longer than its limit, stopped by a
limit of 1, 2 and 5 s and by one SIGINT, and must end within a second of
the stop with the best answer it has so far.

A run is measured from the start of its process, which also loads Python,
the extension and the model, and a SIGINT from the signal to the end of the
process, which also prints the answer and tears the manager down: MARGIN
allows for that and for a machine shared with other work. The runs go in
parallel, a few at a time, in one pool the module's tests share; each test
waits for its own run."""

from __future__ import annotations

import concurrent.futures
import dataclasses
import gzip
import os
import re
import subprocess
from collections.abc import Callable
from pathlib import Path

import pytest
from case_files import case_file
from cli_helpers import market_split, pigeon_hole_cnf, timed_run
from corpus_helpers import corpus_file
from large_models import bounded_equality_lp, large_banded_qp, weighted_maxsat
from test_scip import _scip_library

# A stop holds within a second, and MARGIN more for the process's start or
# end and for a loaded machine (a stop of a 1 s limit may come 4 s after the
# process started).
STOP_WITHIN = 1.0
MARGIN = 3.0
LIMITS = (1, 2, 5)
# Ctrl-C comes this long after the start, with the solve under way.
SIGNAL_AFTER = 2.5
# Runs at a time: few enough that on two cores they do not starve one
# another, so that the table takes under two minutes there.
WORKERS = max(2, min(4, (os.cpu_count() or 2) // 2))
# Bounds every run, far beyond any stop.
HARD_TIMEOUT = 120


@dataclasses.dataclass(frozen=True)
class Road:
    """A solver road: the model it gets (written below a folder, its file
    name returned), the options that select it, the parameter that gives its
    time limit, and what a stopped run of it answers."""

    model: Callable[[Path], str]
    options: tuple[str, ...]
    limit_key: str
    outcome: str = "outcome: TIMEOUT (102)"
    point: bool = False                 # a stopped run shows its best point
    objective_at_least: float | None = None  # a lower bound of the model's objective
    later: str = ""                     # why the road is not in the table yet


def _text(name: str, text: Callable[[], str]) -> Callable[[Path], str]:
    def write(folder: Path) -> str:
        (folder / name).write_text(text())
        return name
    return write


def _file(path: Callable[[], Path], name: str, packed: bool = False) -> Callable[[Path], str]:
    def write(folder: Path) -> str:
        data = path().read_bytes()
        (folder / name).write_bytes(gzip.decompress(data) if packed else data)
        return name
    return write


PIGEONS = _text("pigeons.cnf", lambda: pigeon_hole_cnf(12, 11))
# Its slack objective is never below 0.
MARKET = _text("market.lp", lambda: market_split(4, 40))
EQUALITIES = _text("equalities.lp", lambda: bounded_equality_lp(3000, 6000, 8))
LINH = ("-linh.algorithm_enable=true",)
MIP = {"point": True, "objective_at_least": 0.0}

ROADS = {
    "glcs": Road(PIGEONS, ("-glcs.algorithm_enable=true",), "glcs.search_time_limit"),
    "cdst": Road(PIGEONS, ("-cdst.algorithm_enable=true",), "cdst.search_time_limit"),
    "ksat": Road(PIGEONS, ("-ksat.algorithm_enable=true",), "ksat.search_time_limit"),
    # A weighted MaxSAT search answers FEASIBLE with its best model.
    "ziru": Road(_text("weighted.wcnf", weighted_maxsat), ("-ziru.algorithm_enable=true",), "ziru.global_time_limit",
                 outcome="outcome: FEASIBLE (10)", point=True, objective_at_least=0.0),
    "kova": Road(EQUALITIES, ("-kova.algorithm_enable=true",), "kova.time_limit"),
    "linh_simplex": Road(EQUALITIES, (*LINH, "-linh.solver=simplex"), "linh.time_limit"),
    # Its starting basis fills its factors densely: seconds in one factorization.
    "linh_ipm": Road(EQUALITIES, (*LINH, "-linh.solver=ipm"), "linh.time_limit"),
    "linh_pdlp": Road(_file(lambda: corpus_file("lp/netlib_pilot87.mps.gz"), "pilot87.mps", packed=True),
                      (*LINH, "-linh.solver=pdlp"), "linh.time_limit"),
    "linh_mip": Road(MARKET, LINH, "linh.time_limit", **MIP),
    "linh_parallel_mip": Road(MARKET, (*LINH, "-linh.pmip_use=true", "-linh.pmip_threads=2"), "linh.time_limit",
                              **MIP),
    "plps_linh": Road(MARKET, (*LINH, "-linh.plps_use=true"), "linh.time_limit", **MIP),
    "linh_qp": Road(_text("banded.qps", lambda: large_banded_qp(20000)), LINH, "linh.time_limit", point=True),
    "scip": Road(MARKET, ("-scip.algorithm_enable=true",), "scip_limits/time", **MIP),
    # The search at gap 0 proves nothing for long: its dive must read the
    # clock at every node.
    "linh_mip_gap_zero": Road(
        _file(lambda: case_file("mip_gap0_overruns_limit.lp"), "gap_zero.lp"), (*LINH, "-linh.mip_rel_gap=0"),
        "linh.time_limit", **MIP),
}
STOPS = [*(f"limit_{limit}" for limit in LIMITS), "sigint"]
CASES = [pytest.param(road, stop, id=f"{road}-{stop}",
                      marks=[pytest.mark.skip(reason=ROADS[road].later)] if ROADS[road].later else [])
         for road in ROADS for stop in STOPS]


def _limit(stop: str) -> int | None:
    return None if stop == "sigint" else int(stop.removeprefix("limit_"))


def _run(road: Road, stop: str, folder: Path, scip_lib: str | None) -> tuple[subprocess.CompletedProcess, float]:
    """The run of `road` stopped by `stop` in `folder`, and the seconds from
    its start (a limit) or from the signal (Ctrl-C) to its end."""
    folder.mkdir(parents=True)
    name = road.model(folder)
    limit = _limit(stop)
    args = [f"-{'cnf' if name.endswith(('.cnf', '.wcnf')) else 'lp'}={name}", *road.options,
            f"-{road.limit_key}={limit if limit is not None else 600}", "-c=(no)", "-log_file_folder=logs"]
    if road.limit_key.startswith("scip"):
        args.append(f"-scip.lib_scip_path={scip_lib}")
    return timed_run(args, str(folder), SIGNAL_AFTER if limit is None else None, HARD_TIMEOUT)


@pytest.fixture(scope="module")
def stopped_runs(request, tmp_path_factory):
    """The runs of the module's selected cases, all started in one pool:
    a map from the case's id to its future."""
    selected = [item.callspec for item in request.session.items
                if item.module is request.module and hasattr(item, "callspec")]
    cases = [(spec.params["road"], spec.params["stop"]) for spec in selected]
    cases = [(road, stop) for road, stop in cases if not ROADS[road].later]
    scip_lib = (_scip_library() or None) if any(road == "scip" for road, _ in cases) else None
    folder = tmp_path_factory.mktemp("stops")
    with concurrent.futures.ThreadPoolExecutor(max_workers=WORKERS) as pool:
        futures = {f"{road}-{stop}": pool.submit(_run, ROADS[road], stop, folder / f"{road}-{stop}", scip_lib)
                   for road, stop in cases if road != "scip" or scip_lib}
        yield futures
        for future in futures.values():
            future.cancel()


@pytest.mark.parametrize(("road", "stop"), CASES)
def test_a_stop_ends_the_run_within_a_second_with_its_best_answer(stopped_runs, road, stop):
    key = f"{road}-{stop}"
    if key not in stopped_runs:
        pytest.skip("no SCIP 10 library: install pyscipopt==6.3.0 (scripts/setup)")
    run, seconds = stopped_runs[key].result()
    case = ROADS[road]
    lines = run.stdout.splitlines()
    assert lines[:1] == [case.outcome], run.stderr
    reason = run.stderr.splitlines()[-1]
    limit = _limit(stop)
    if limit is None:
        assert run.returncode == 130, run.stderr
        assert reason == "velmar: interrupted: the solvers stopped"
        assert seconds <= STOP_WITHIN + MARGIN
    else:
        # A search cut short gives no definite answer.
        assert run.returncode == 3, run.stderr
        assert re.fullmatch(r"velmar: (the time limit stopped the search|the solver ran out of time).*", reason)
        assert limit <= seconds <= limit + STOP_WITHIN + MARGIN
    objective = next((line for line in lines if line.startswith("objective: ")), None)
    if case.point:
        assert objective is not None, run.stdout
    if objective is not None and case.objective_at_least is not None:
        assert float(objective.removeprefix("objective: ")) >= case.objective_at_least

"""Costs far from 1 on every LP road of the command: the one cost-scaling
rule that LINH, KOVA and the SCIP adapter share (costs of 1e12 brought
down, a cost of 1e-9 raised) before their iterations or the library see
them, the answers in the model's own units. Before it, LINH's dual simplex
(its default road and PLPS's) failed on "excessive dual values" with
costs of 1e12, its first-order solver proved nothing, and SCIP took a cost
of 1e-9 for zero (-0.0001 at x = 1e5 for the optimum -1 at x = 1e9)."""

from __future__ import annotations

import importlib.util
import pathlib
import re

import pytest

from case_files import case_file
from cli_helpers import velmar
from mip_roads import COST_SCALE_ROADS, command_roads

ROOT = pathlib.Path(__file__).resolve().parents[2]
ROADS = {
    **command_roads(COST_SCALE_ROADS),
    "kova": ["-kova.algorithm_enable=true"],
    "scip": ["-scip.algorithm_enable=true"],
}
# Each case file and the optimum of the model it holds.
CASES = {"lp_huge_costs.lp": -3.10845795615e13, "lp_cost_of_1e-9.lp": -1.0}


def _scip_library() -> str:
    spec = importlib.util.spec_from_file_location("find_scip_lib", ROOT / "scripts" / "find_scip_lib.py")
    assert spec is not None and spec.loader is not None
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return str(module.find_scip_lib() or "")


@pytest.mark.parametrize("road", sorted(ROADS))
@pytest.mark.parametrize("name", sorted(CASES))
def test_every_road_answers_costs_far_from_one_in_the_models_units(name, road, tmp_path):
    args = list(ROADS[road])
    if road == "scip":
        library = _scip_library()
        if not library:
            pytest.skip("no SCIP 10 library: install pyscipopt==6.3.0 (scripts/setup)")
        args.append(f"-scip.lib_scip_path={library}")
    result = velmar([f"-lp={case_file(name)}", "-c=(no)", *args], tmp_path)
    assert result.returncode == 0, result.stdout + result.stderr
    assert result.stdout.splitlines()[0] == "outcome: OPTIMUM (30)", result.stdout + result.stderr
    objective = re.search(r"^objective: (\S+)$", result.stdout, re.M)
    assert objective is not None, result.stdout
    # The command prints 12 significant digits.
    assert float(objective.group(1)) == pytest.approx(CASES[name], rel=1e-10)

"""What LINH tells the user of a run: its log gives objectives and bounds in
the model's units and calls a scale it chose itself automatic, and the terminal names
the rows whose matrix entries the solver drops as too small."""

from __future__ import annotations

import re

import pytest
from cli_helpers import velmar
from mip_roads import road_arguments

from case_files import CASES


def test_the_log_gives_the_objective_in_the_models_units_and_calls_an_automatic_scale_automatic(tmp_path):
    # Tiny costs, which the solver scales by 2^10 itself: the answer is -100.
    done = velmar([f"-lp={CASES / 'lp_tiny_cost.lp'}", "-linh.algorithm_enable=true", "-log_file_folder=logs",
                   "-c=(no)"], tmp_path)
    assert done.returncode == 0 and done.stdout.splitlines()[:2] == ["outcome: OPTIMUM (30)", "objective: -100"], \
        done.stdout + done.stderr
    log = "".join(path.read_text(errors="replace") for path in (tmp_path / "logs").glob("*.log"))
    assert "Objective value       = -100.000000000000" in log, log
    assert "the automatic objective scale of 10" in log, log
    assert "user_objective_scale option value" not in log, log


def test_entries_dropped_as_too_small_are_told_on_the_terminal_with_their_rows(tmp_path):
    # 1e-9 x + 1e-9 y >= 1e-9 loses both entries (linh.small_matrix_value 1e-9):
    # within [0, 10] their terms stay below the feasibility tolerance (1e-7).
    (tmp_path / "model.lp").write_text("Minimize\n obj: x + y\nSubject To\n c1: 1e-9 x + 1e-9 y >= 1e-9\n"
                                       " c2: 2e-9 x + y <= 10\n c3: x + 1e-12 y <= 7\n"
                                       "Bounds\n x <= 10\n y <= 10\nEnd\n")
    done = velmar(["-lp=model.lp", "-linh.algorithm_enable=true", "-c=(no)"], tmp_path)
    assert done.returncode == 0, done.stdout + done.stderr
    assert ("velmar: LINH: 3 matrix entries of magnitude at most 1e-09 (linh.small_matrix_value) are dropped, which "
            "changes the model: in 2 rows: <c1> (2), <c3> (1)") in done.stderr.splitlines(), done.stderr


# Tiny costs, which the solver scales by 2^10 itself, on a minimising and on a
# maximising MIP with an objective constant.
_TINY_MIP_ROWS = ("Subject To\n c1: 3 x + 5 y + 7 z + 2 w <= 17\n c2: x + y + z - w >= 1\n c3: 2 x + 3 y - z <= 11\n"
                  "Bounds\n 0 <= x <= 10\n 0 <= y <= 10\n 0 <= z <= 10\n 0 <= w <= 10\nGeneral\n x y z w\nEnd\n")
_TINY_MIN = "Minimize\n obj: -1e-7 x - 2e-7 y - 3e-7 z + 1e-7 w\n" + _TINY_MIP_ROWS
_TINY_MAX = "Maximize\n obj: 1e-7 x + 2e-7 y + 3e-7 z - 1e-7 w + 5\n" + _TINY_MIP_ROWS


def _logged_objectives(log: str) -> dict[str, list[float]]:
    """Every objective or bound LINH's log prints, by the kind of line."""
    found: dict[str, list[float]] = {}

    def add(kind: str, text: str) -> None:
        text = text.rstrip("*;")
        if text not in ("inf", "-inf"):
            found.setdefault(kind, []).append(float(text))

    iterations = False
    for line in log.splitlines():
        text = line.partition("[linh] ")[2]
        if "iteration |          objective" in text:
            iterations = True
            continue
        if iterations and re.fullmatch(r"\s*\d+\s+\S+\s+-?\d+\s+-?\d+\s.*", text):
            add("iteration", text.split()[1])
            continue
        iterations = False
        for kind, pattern in (("jump", r"Feasibilty Jump : result obj value = (\S+)"),
                              ("primal bound", r"Primal bound = (\S+)"), ("dual bound", r"Dual bound = (\S+);"),
                              ("objective", r"Objective value\s*= (\S+)")):
            if (match := re.search(pattern, text)) is not None:
                add(kind, match.group(1))
        columns = text.split("|")
        if len(columns) == 3 and columns[-1].strip() == "LINH_A" and "%" in columns[-2]:
            bound, solution = columns[-2].split()[-3:-1]
            add("best bound", bound)
            add("best solution", solution)
    return found


@pytest.mark.parametrize(("model", "constant", "kinds"), [
    (None, 0.0, {"iteration", "objective"}),
    (_TINY_MIN, 0.0, {"best solution", "primal bound", "dual bound", "objective"}),
    (_TINY_MAX, 5.0, {"best bound", "best solution", "primal bound", "dual bound", "objective"}),
], ids=["lp_tiny_cost", "tiny_cost_mip_min", "tiny_cost_mip_max_with_a_constant"])
def test_every_objective_and_bound_the_log_prints_is_in_the_models_units(tmp_path, model, constant, kinds):
    # The solver's numbers are 2^10 times the model's (or, maximising, of the
    # other sign): each printed one lies within twice the answer's distance
    # from the objective constant, and the closing ones are the answer.
    path = CASES / "lp_tiny_cost.lp"
    if model is not None:
        path = tmp_path / "model.lp"
        path.write_text(model)
    done = velmar([f"-lp={path}", *road_arguments("presolve off"), "-log_file_folder=logs", "-c=(no)"], tmp_path)
    assert done.returncode == 0 and done.stdout.startswith("outcome: OPTIMUM"), done.stdout + done.stderr
    answer = float(done.stdout.splitlines()[1].removeprefix("objective: "))
    log = "".join(path.read_text(errors="replace") for path in (tmp_path / "logs").glob("*.log"))
    found = _logged_objectives(log)
    assert kinds <= found.keys(), (found, log)
    reach = 2 * abs(answer - constant)
    for kind, values in found.items():
        for value in values:
            assert abs(value - answer) <= reach, (kind, value, answer, log)
    for kind in kinds & {"primal bound", "objective"}:
        assert found[kind][-1] == pytest.approx(answer, rel=1e-6), (kind, found[kind], log)

"""KOVA's two roads of a user on default settings: the velmar command on
the model's LP file, and fennox's LinearModel built from the same model
with algorithm_type.kova; each answer as a mip_roads.Answer."""

from __future__ import annotations

import os
import re
import subprocess
import tempfile

from cli_helpers import command_env, command_line
from mip_families import Model, lp_text
from mip_roads import STATUS_NAMES, Answer

KOVA_KEYS = {"kova.algorithm_enable": "true", "kova.time_limit": "60"}
# The significant digits the command prints each number with.
COMMAND_DIGITS = 12
_CODES = {name: code for code, name in STATUS_NAMES.items()}


def parse_command_output(text: str, columns: int) -> Answer:
    """The outcome, objective and point the command printed (every value
    listed with -all_values=true; the point None without values)."""
    outcome = re.search(r"^outcome: (\w+) \((\d+)\)$", text, re.M)
    answer = Answer(int(outcome.group(2)) if outcome else -1, None, None, digits=COMMAND_DIGITS)
    objective = re.search(r"^objective: (\S+)$", text, re.M)
    if objective:
        answer.objective = float(objective.group(1))
    values = dict(re.findall(r"^x(\d+) = (\S+)$", text, re.M))
    if values:
        answer.point = [float(values.get(str(j), "0")) for j in range(columns)]
    return answer


def command_answer(path: str, columns: int, folder: str, timeout: float = 120, keys: dict | None = None) -> Answer:
    """Runs `velmar -lp=path -kova.algorithm_enable=true` (and `keys`) in
    its own folder below `folder`, bounded in time."""
    run = tempfile.mkdtemp(prefix="kova_", dir=folder)
    args = [f"-lp={path}", "-c=(no)", "-all_values=true",
            *(f"-{k}={v}" for k, v in {**KOVA_KEYS, **(keys or {})}.items())]
    done = subprocess.run(command_line(args), cwd=run, capture_output=True, text=True, timeout=timeout,
                          env=command_env(os.path.join(run, ".cache")))
    answer = parse_command_output(done.stdout, columns)
    answer.errors = [line for line in done.stderr.splitlines() if "error" in line]
    return answer


def command_model_answer(model: Model, folder: str) -> Answer:
    """The command's answer on the model written as an LP file."""
    path = os.path.join(tempfile.mkdtemp(prefix=f"{model.name}_", dir=folder), "model.lp")
    with open(path, "w") as handle:
        handle.write(lp_text(model))
    return command_answer(path, model.num_col, folder)


def _expression(variables, coefficients):
    terms = [a * variables[j] for j, a in enumerate(coefficients) if a != 0.0]
    if not terms:
        return 0.0 * variables[0]
    total = terms[0]
    for term in terms[1:]:
        total = total + term
    return total


def fennox_answer(model: Model, folder: str, keys: dict | None = None) -> Answer:
    """Builds the model in a fennox LinearModel for KOVA and solves it
    (with `keys` over KOVA's)."""
    from fennox.linear_parser.linear_model import LinearModel
    from velmar import brisel

    manager = brisel.manager()
    logs = tempfile.mkdtemp(prefix=f"{model.name}_", dir=folder)
    try:
        assert manager.init({"c": "(no)", "log_console_enable": "false", "log_file_folder": logs, **KOVA_KEYS,
                             **(keys or {})})
        linear = LinearModel(manager, model.name, brisel.algorithm_type.kova)
        x = [linear.add_var(f"x{j}", lower_bound=model.lower[j], upper_bound=model.upper[j])
             for j in range(model.num_col)]
        for row, lower, upper in zip(model.rows, model.row_lower, model.row_upper):
            expression = _expression(x, row)
            if lower == upper:
                linear.add_constraint(expression == lower)
                continue
            if lower > -float("inf"):
                linear.add_constraint(expression >= lower)
            if upper < float("inf"):
                linear.add_constraint(_expression(x, row) <= upper)
        objective = _expression(x, model.objective)
        if model.minimize:
            linear.minimize(objective)
        else:
            linear.maximize(objective)
        answer = Answer(int(linear.solve()), linear.get_objective_value(), None)
        if answer.outcome in (_CODES["OPTIMUM"], _CODES["FEASIBLE"]):
            answer.point = [float(linear.get_result(f"x{j}")[0]) for j in range(model.num_col)]
    finally:
        manager.stop()
    return answer


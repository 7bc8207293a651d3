"""Models whose data alone leave no point: bounds that cross, a row whose
sides cross, a row without entries whose sides leave out 0. On every LINH
road, from a file and from a storage built here, as an LP and with an
integer column, the answer is INFEASIBLE with its certificate; crossed
input is not solved at all."""

from __future__ import annotations

import math

import pytest

INF = math.inf
INFEASIBLE = 20

# (id, bounds of x and y, rows as (coefficients of x and y, left, right),
# whether the data cross, the sources that can hold the model: no file
# format writes a row whose sides cross).
BOTH = ("file", "storage")
CASES = [
    ("crossed_bounds", [(3, 2), (0, 10)], [([1, 1], -INF, 8)], True, BOTH),
    ("crossed_row", [(0, 10), (0, 10)], [([1, 1], 4, 2), ([1, -1], -INF, 5)], True, ("storage",)),
    ("empty_row_leaving_out_0", [(0, 10), (0, 10)], [([1, 1], -INF, 8), ([0, 0], 1, INF)], False, BOTH),
]

ROADS = {
    "default": {},
    "presolve off": {"linh.presolve": "false"},
    "plps": {"linh.plps_use": "true"},
    "pmip 2": {"linh.pmip_use": "true", "linh.pmip_threads": "2"},
    # LINH's own reader reads files only.
    "own reader": {"linh.use_zb_reader": "false"},
}

CERTIFIED = "<linh> answers INFEASIBLE with its certificate"
NOT_SOLVED = "is infeasible by its input data (contradictory bounds or borders): solving is not started."


def term(value: float) -> str:
    return "-inf" if value == -INF else "+inf" if value == INF else repr(float(value))


def lp_text(bounds, rows, integer: bool) -> str:
    lines = ["Minimize", " obj: x + 2 y", "Subject To"]
    for i, ((a, b), low, up) in enumerate(rows):
        expression = f"{a} x + {b} y"
        if low == -INF:
            lines.append(f" r{i}: {expression} <= {term(up)}")
        elif up == INF:
            lines.append(f" r{i}: {expression} >= {term(low)}")
        else:
            raise ValueError("the LP format writes no row with two finite sides")
    lines.append("Bounds")
    lines += [f" {term(low)} <= {name} <= {term(up)}" for name, (low, up) in zip("xy", bounds)]
    if integer:
        lines += ["General", " x"]
    lines.append("End")
    return "\n".join(lines) + "\n"


def storage(brisel, bounds, rows, integer: bool):
    s = brisel.lp_storage()
    s.set_model_name("crossed")
    for j, name in enumerate("xy"):
        s.add_var(name)
        s.set_var_bound_info(j, float(bounds[j][0]), float(bounds[j][1]))
        s.add_objective_item(j, float(j + 1))
    if integer:
        s.set_var_as_integer(0)
        s.set_var_bound_info(0, float(bounds[0][0]), float(bounds[0][1]))
    for i, (coefficients, low, up) in enumerate(rows):
        s.add_row_info(brisel.ineq_type.less_equal, f"r{i}")
        s.set_row_borders(i, float(low), float(up))
        for j, value in enumerate(coefficients):
            if value != 0:
                s.add_cell(i, j, float(value))
    # As a caller validates a storage it built: crossed data are marked.
    s.validate_data()
    return s


@pytest.mark.parametrize("integer", [False, True], ids=["lp", "mip"])
@pytest.mark.parametrize(("bounds", "rows", "crossed", "source", "keys"),
                         [pytest.param(*c[1:4], source, keys, id=f"{c[0]}-{source}-{road}") for c in CASES
                          for source in c[4] for road, keys in ROADS.items()
                          if source == "file" or road != "own reader"])
def test_data_without_a_point_are_infeasible_by_their_certificate(brisel, manager, quiet_keys, workdir, bounds,
                                                                  rows, crossed, keys, source, integer):
    assert manager.init({**quiet_keys, "linh.algorithm_enable": "true", "linh.time_limit": "60", **keys})
    if source == "file":
        path = workdir / "crossed.lp"
        path.write_text(lp_text(bounds, rows, integer))
        manager.set_lp_file(str(path))
    else:
        manager.set_input_lp_storage(storage(brisel, bounds, rows, integer))
    assert manager.run() == INFEASIBLE
    manager.stop()
    log = "".join(path.read_text(errors="replace") for path in sorted((workdir / "logs").rglob("*")) if path.is_file())
    assert CERTIFIED in log
    assert (NOT_SOLVED in log) == crossed

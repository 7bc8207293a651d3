"""Building an LP with fennox array operations against writing it as MPS text.

Run on demand (not part of the test suite):

    python benchmarks/python/bench_fennox_lp_build.py [--rows R] [--cols C] [--dense D] [--repeat N]

The model: a transport block x of shape (R, C) with supply rows
x.sum(axis=1) <= s and demand rows x.sum(axis=0) >= d (2 R C non-zeros),
plus D side rows A @ x.ravel() <= b with a dense numeric A (D R C non-zeros),
and a linear objective. With the defaults that is 100,000 non-zeros.

Two timings, each the best of N runs:
- fennox: LinearModel, add_vars, the array expressions above, add_constraints
  and minimize, ending with every row, cell and bound in the native storage;
- MPS text: the same model written as fixed MPS sections from plain Python
  (rows, columns in column order, right-hand sides, bounds) into memory.
The target is a ratio fennox / MPS of at most 2.
"""

import argparse
import io
import sys
import tempfile
import timeit

import numpy as np

from velmar import brisel


def make_data(rows, cols, dense, seed=7):
    rng = np.random.default_rng(seed)
    cost = rng.uniform(1.0, 10.0, size=(rows, cols))
    supply = rng.uniform(50.0, 100.0, size=rows)
    demand = np.full(cols, supply.sum() / cols * 0.9)
    side = rng.uniform(0.5, 1.5, size=(dense, rows * cols))
    side_rhs = side.sum(axis=1) * 40.0
    return cost, supply, demand, side, side_rhs


def build_fennox(manager, data):
    from fennox import LinearModel

    cost, supply, demand, side, side_rhs = data
    model = LinearModel(manager, "transport", brisel.algorithm_type.kova)
    x = model.add_vars("x", cost.shape)
    model.add_constraints(x.sum(axis=1) <= supply, names="supply")
    model.add_constraints(x.sum(axis=0) >= demand, names="demand")
    model.add_constraints(side @ x.ravel() <= side_rhs, names="side")
    model.minimize(x.ravel() @ cost.ravel())
    return model


def write_mps(data):
    cost, supply, demand, side, side_rhs = data
    rows, cols = cost.shape
    out = io.StringIO()
    out.write("NAME          transport\nROWS\n N  cost\n")
    row_names = []
    for i in range(rows):
        row_names.append("supply[%d]" % i)
        out.write(" L  supply[%d]\n" % i)
    for j in range(cols):
        out.write(" G  demand[%d]\n" % j)
    for k in range(side.shape[0]):
        out.write(" L  side[%d]\n" % k)
    out.write("COLUMNS\n")
    cost_list = cost.tolist()
    side_list = side.tolist()
    dense = side.shape[0]
    for i in range(rows):
        cost_row = cost_list[i]
        for j in range(cols):
            name = "x[%d,%d]" % (i, j)
            flat = i * cols + j
            out.write("    %-8s  %-8s  %.12g\n" % (name, "cost", cost_row[j]))
            out.write("    %-8s  supply[%d]  1\n" % (name, i))
            out.write("    %-8s  demand[%d]  1\n" % (name, j))
            for k in range(dense):
                out.write("    %-8s  side[%d]  %.12g\n" % (name, k, side_list[k][flat]))
    out.write("RHS\n")
    for i, value in enumerate(supply.tolist()):
        out.write("    rhs  supply[%d]  %.12g\n" % (i, value))
    for j, value in enumerate(demand.tolist()):
        out.write("    rhs  demand[%d]  %.12g\n" % (j, value))
    for k, value in enumerate(side_rhs.tolist()):
        out.write("    rhs  side[%d]  %.12g\n" % (k, value))
    out.write("ENDATA\n")
    return out.getvalue()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rows", type=int, default=100)
    parser.add_argument("--cols", type=int, default=250)
    parser.add_argument("--dense", type=int, default=2)
    parser.add_argument("--repeat", type=int, default=5)
    args = parser.parse_args()

    data = make_data(args.rows, args.cols, args.dense)
    manager = brisel.manager()
    manager.init({"c": "(no)", "log_console_enable": "false", "log_file_folder": tempfile.mkdtemp()})
    model = build_fennox(manager, data)
    nonzeros = model.get_nonzero_count()
    expected = args.rows * args.cols * (2 + args.dense)
    assert nonzeros == expected, (nonzeros, expected)
    assert model.get_constraint_count() == args.rows + args.cols + args.dense

    fennox_s = min(timeit.repeat(lambda: build_fennox(manager, data), number=1, repeat=args.repeat))
    mps_s = min(timeit.repeat(lambda: write_mps(data), number=1, repeat=args.repeat))
    ratio = fennox_s / mps_s
    print(f"model: {args.rows * args.cols} columns, {model.get_constraint_count()} rows, {nonzeros} non-zeros")
    print(f"fennox array build: {fennox_s * 1000:.1f} ms")
    print(f"plain MPS text:     {mps_s * 1000:.1f} ms")
    print(f"ratio:              {ratio:.2f} (target <= 2)")
    manager.stop()
    return 0 if ratio <= 2.0 else 1


if __name__ == "__main__":
    sys.exit(main())

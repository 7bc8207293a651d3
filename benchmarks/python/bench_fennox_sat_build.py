"""Building a clause model with fennox.Model against writing it as DIMACS text.

Run on demand (not part of the test suite):

    python benchmarks/python/bench_fennox_sat_build.py [--size N] [--repeat R]

The model: a block x of N x N Boolean variables and the clauses
x[i, j] | ~x[i, j + 1] for every row i and every j < N - 1, declared with one
block and one array-style constraint over the foralls i and j
(N (N - 1) clauses; 999,000 with the default N = 1000).

Two timings, each the best of R runs:
- fennox: Model, create_variables, get_indexes, add_constraint and
  build_cnf, ending with every clause in the native storage and the
  variable names handed to the manager;
- DIMACS text: the same clauses written as DIMACS lines from plain Python
  into memory.
The target is a ratio fennox / DIMACS of at most 3.

A third line repeats, on the built model, the name steps that build_cnf
runs for the witness: the native mapping of every variable name (spelled
out natively from the variable blocks) with its inverse map, and the
witness interpreter's tables. It is part of the fennox time.
"""

import argparse
import io
import os
import tempfile
import time

from velmar import brisel
from fennox import Model


def build_model(size):
    manager = brisel.manager()
    manager.init({"log_console_enable": "false", "c": "(no)"})
    model = Model(manager, "bench")
    x = model.create_variables("x", i=size, j=size)
    i, j = model.get_indexes(["i", "j"])
    model.add_constraint(x[i, j] | ~x[i, j + 1], i=range(size), j=range(size - 1))
    model.build_cnf()
    return model


def name_steps(model):
    """The name steps of a build, timed on their own."""
    start = time.perf_counter()
    mapping = model.get_var_mapping()
    interpreter = brisel.witness_interpreter()
    interpreter.set_var_mapping(mapping)
    interpreter.set_auxiliary_vars(["_bxpr_aux", "_pbct_aux"])
    interpreter.build_mapping_tables(True)
    return time.perf_counter() - start


def write_dimacs(size):
    out = io.StringIO()
    out.write(f"p cnf {size * size} {size * (size - 1)}\n")
    for a in range(size):
        row = a * size + 1
        for b in range(size - 1):
            out.write(f"{row + b} -{row + b + 1} 0\n")
    return len(out.getvalue())


def best_of(repeat, function, *args):
    best = None
    for _ in range(repeat):
        start = time.perf_counter()
        function(*args)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--size", type=int, default=1000)
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    os.chdir(tempfile.mkdtemp())
    fennox_time = best_of(args.repeat, build_model, args.size)
    text_time = best_of(args.repeat, write_dimacs, args.size)
    model = build_model(args.size)
    names_time = min(name_steps(model) for _ in range(args.repeat))
    print(f"clauses: {model.get_cnf_storage().get_hard_clause_count()}")
    print(f"fennox Model build: {fennox_time:.3f} s")
    print(f"  of which names:   {names_time:.3f} s")
    print(f"DIMACS text:        {text_time:.3f} s")
    print(f"ratio (target <= 3): {fennox_time / text_time:.2f}")


if __name__ == "__main__":
    main()

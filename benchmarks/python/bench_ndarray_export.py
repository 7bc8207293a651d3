"""NumPy export of the numeric containers against numpy.copy of the same size.

Run on demand (not part of the test suite):

    python benchmarks/python/bench_ndarray_export.py [--items N] [--repeat R]

For each container the script builds one container of N double values, then
times get_ndarray() and numpy.copy() of an array of the same size, each the
best of R runs, and prints both times and their ratio. The export is one
block copy into a new array, so the ratio should stay close to 1 (the check
fails above 3).
"""

import argparse
import sys
import timeit

import numpy as np

from velmar import brisel


def best_seconds(call, repeat):
    return min(timeit.repeat(call, number=1, repeat=repeat))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--items", type=int, default=10_000_000)
    parser.add_argument("--repeat", type=int, default=15)
    args = parser.parse_args()
    n = args.items
    cols = 1000
    rows = n // cols

    vec = brisel.vec_double(n, 1.0)
    mat = brisel.mat_double(rows, cols, 1.0)
    mdn = brisel.mdn_array_double([rows, cols] + [1] * 7)
    mdn.set_all(1.0)
    reference = np.ones(n, dtype=np.float64)

    baseline = best_seconds(lambda: np.copy(reference), args.repeat)
    print(f"numpy.copy of {n} float64: {baseline * 1e3:8.2f} ms")
    worst = 0.0
    for name, container in (("vec_double", vec), ("mat_double", mat), ("mdn_array_double", mdn)):
        t = best_seconds(container.get_ndarray, args.repeat)
        ratio = t / baseline
        worst = max(worst, ratio)
        print(f"{name:17s} get_ndarray: {t * 1e3:8.2f} ms  ratio {ratio:5.2f}")
    return 0 if worst <= 3.0 else 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""LINH's branch and cut against cbc on generated MIP families the corpus
lacks: wide set partitioning, assignment with side rows, binary knapsack
rows and set cover (benchmarks/mip/mip_family_gen.py), side by side.

    run_mip_families_bench.py [--families setpart,assign,knapsack,setcover]
        [--seeds 1,2] [--timeout 60] [--csv out.csv] [--timing] [--peers cbc]
        [--set KEY=VALUE ...]
    run_mip_families_bench.py --check [--seeds 1,2,3]

Each model is written as an MPS file before any clock starts, for every size
of its family (FAMILIES in mip_family_gen.py) and every seed; then the two
solvers run one after the other, each as a whole process under the same
time limit: LINH in a velmar manager of its own ("linh.time_limit",
"linh.mip_rel_gap" 0 as in run_linh_mip_bench.py) and
`cbc FILE -threads 1 -sec LIMIT -solve -quit`.

Printed: one line per model (both times, objectives and whether they agree,
LINH's node count and, with --timing, its heuristics' share and largest
clocks), then per family the shifted geometric mean (shift 1 s) of each
solver's times (an unsolved model counts with the time limit) and the ratio
LINH / cbc, and the same over all models.

With --check the families' small sizes (SMALL) run instead, and LINH's and
cbc's optima are compared with the optimum found by listing every point.

Standard library plus the installed velmar package (numpy for --check).
"""

import os
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, HERE)
import mip_family_gen  # noqa: E402
from run_linh_mip_bench import run_linh, time_shares  # noqa: E402
from run_mip_bench import agrees, bench_parser, run_cbc, shifted_geomean, write_csv  # noqa: E402


def models(families, sizes, seeds):
    """(family, size label, seed, generator call) for every model to run."""
    for family in families:
        generator, size_list = sizes[family]
        for size in size_list:
            for seed in seeds:
                label = "x".join(f"{s:g}" for s in size)
                yield family, label, seed, (lambda g=generator, s=size, d=seed: g(*s, seed=d))


def run_one(path, limit, work, linh_keys, with_cbc):
    linh = run_linh(path, limit, work, linh_keys)
    cbc = run_cbc(path, limit) if with_cbc else None
    return linh, cbc


def describe(row, solvers):
    parts = [f"{row['family']:9s} {row['size']:>9s} s{row['seed']}"]
    for solver in solvers:
        if row[f"{solver}_wall"] is None:
            continue
        parts.append(f"{solver}: {'opt' if row[f'{solver}_optimal'] else '---'} obj={row[f'{solver}_objective']} "
                     f"{row[f'{solver}_wall']:.2f}s")
    if "brute" in row:
        parts.append(f"listing: {row['brute']}")
    parts.append(f"agree={row['agree']} linh nodes={row['linh_nodes']}")
    if row.get("linh_heuristics_share") is not None:
        parts.append(f"heuristics={100 * row['linh_heuristics_share']:.1f}% largest: {row['linh_largest_clocks']}")
    return " ".join(parts)


def family_means(rows, family, timeout):
    """(LINH mean, cbc mean) over the family's rows (None for cbc without it)."""
    chosen = [r for r in rows if family in (None, r["family"])]
    means = []
    for solver in ("linh", "cbc"):
        ran = [r for r in chosen if r[f"{solver}_wall"] is not None]
        means.append(shifted_geomean([r[f"{solver}_wall"] if r[f"{solver}_optimal"] else float(timeout)
                                      for r in ran]) if ran else None)
    return means


def agreement(row, with_brute):
    """Whether the optima found agree (with each other and, in a check, with
    the listing); None when no two answers are there to compare."""
    values = [row[f"{s}_objective"] for s in ("linh", "cbc") if row[f"{s}_optimal"]]
    if with_brute:
        values.append(row["brute"])
    if len(values) < 2 or None in values:
        return None if len(values) < 2 else False
    return all(agrees(v, values[0]) for v in values)


def main():
    parser = bench_parser(__doc__)
    parser.add_argument("--families", default=",".join(mip_family_gen.FAMILIES))
    parser.add_argument("--seeds", default="1,2")
    parser.add_argument("--check", action="store_true", help="small sizes, against the optimum by listing")
    parser.add_argument("--timing", action="store_true", help="LINH's MIP clock table, with the time shares")
    parser.add_argument("--peers", default="cbc", help="'cbc' or '' (LINH alone)")
    parser.add_argument("--set", action="append", default=[], metavar="KEY=VALUE", help="a further key for LINH")
    args = parser.parse_args()
    linh_keys = {"linh.analysis_level": "64"} if args.timing else {}
    for setting in args.set:
        key, _, value = setting.partition("=")
        linh_keys[key] = value
    families = [f for f in args.families.split(",") if f in mip_family_gen.FAMILIES]
    sizes = mip_family_gen.SMALL if args.check else mip_family_gen.FAMILIES
    with_cbc = "cbc" in args.peers.split(",") and shutil.which("cbc") is not None
    seeds = [int(s) for s in args.seeds.split(",")]

    rows = []
    work = tempfile.mkdtemp(prefix="mip_families_bench_")
    try:
        for family, label, seed, make in models(families, sizes, seeds):
            model = make()
            path = os.path.join(work, f"{model.name}.mps")
            mip_family_gen.write_mps(model, path)
            row = {"family": family, "size": label, "seed": seed}
            if args.check:
                row["brute"] = mip_family_gen.brute_force(model)
            del model
            linh, cbc = run_one(path, args.timeout, work, linh_keys, with_cbc)
            for solver, result in (("linh", linh), ("cbc", cbc)):
                row[f"{solver}_optimal"] = result["optimal"] if result else None
                row[f"{solver}_objective"] = result["objective"] if result else None
                row[f"{solver}_wall"] = result["wall"] if result else None
            row["linh_nodes"] = linh["nodes"]
            heuristics, _, largest = time_shares(linh["clocks"])
            row["linh_heuristics_share"] = heuristics
            row["linh_largest_clocks"] = "; ".join(f"{name} {100 * share:.1f}% ({calls} calls)"
                                                   for name, share, calls in largest)
            row["agree"] = agreement(row, args.check)
            rows.append(row)
            print(describe(row, ("linh", "cbc")), flush=True)
            os.remove(path)
    finally:
        shutil.rmtree(work, ignore_errors=True)

    print()
    disagree = [f"{r['family']} {r['size']} s{r['seed']}" for r in rows if r["agree"] is False]
    print("optima agree on every model compared" if not disagree else f"DISAGREE on {', '.join(disagree)}")
    for family in families + [None]:
        linh_mean, cbc_mean = family_means(rows, family, args.timeout)
        if linh_mean is None:
            continue
        line = f"{family or 'all':9s} linh {linh_mean:.2f} s"
        if cbc_mean is not None:
            line += f"  cbc {cbc_mean:.2f} s  ratio linh/cbc {linh_mean / cbc_mean:.2f}"
        print(line)
    write_csv(args.csv, rows)


if __name__ == "__main__":
    main()

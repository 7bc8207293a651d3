#!/usr/bin/env python3
"""LINH's MIP on every road against known optima: many small random MIPs
checked by listing their points, and the corpus MIP files checked against
MANIFEST.tsv and their known feasible points.

    run_mip_differential.py [--seeds 0:200] [--families cover_slack,equality] [--extra 0 | --cross 12]
                            [--roads serial,pmip 2] [--reduce] [--no-known-point] [--corpus [--no-generated]]
                            [--bench CORPUS] [--timeout 60] [--only p0033,regress_mas74] [--jobs 1]
                            [--set KEY=VALUE ...]
    run_mip_differential.py --scaled [--seeds 0:200] [--families bigm_switch,lp_free] [--roads serial,kova]
                            [--show-models] [--markdown wrong.md] [--set KEY=VALUE ...]

The roads are those of the differential test (tests/python/mip_roads.py):
serial, presolve off ("linh.presolve" false), LINH's own reader
("linh.use_zb_reader" false), restarts off ("linh.mip_allow_restart"
false), symmetry off ("linh.mip_detect_symmetry" false), PLPS in front
("linh.plps_use"), and the parallel MIP ("linh.pmip_use") on 2 and 4
threads, each with "linh.mip_rel_gap" 0. --set adds an init key to every
road. The families include "fractional" (fractional bounds, sides and
coefficients, negative, one-sided and free integer columns).

Generated models: for each family of tests/python/mip_families.py and each
seed of --seeds (a range a:b, or a comma list), the model is drawn, its
optimum listed, and each road solves it in a manager of its own in this
process; --extra N draws each with N more columns (up to 2**N times the
points to list), models the search has more to do on. Each solve checks its
steps against the listed optimal point where the model has only one
("linh.mip_known_point_file"; dual reductions may remove one of several
optima; not with PLPS in front, nor with --no-known-point): the error line
that names the first step removing it is printed with the wrong answer.
A wrong answer is an outcome other than OPTIMUM at a feasible point of the
listed optimum (INFEASIBLE on an infeasible model); each is printed
with the model's family and seed, and with --reduce also as the smallest
model found that the road still answers wrongly: rows dropped and columns
fixed at the listed optimum's values one at a time while the road stays
wrong (the optimum listed again for each try).

With --cross N the models get N more columns than can be listed, and the
roads are checked against each other instead: a road is wrong when it
answers OPTIMUM at a point that is not feasible, at an objective worse than
a feasible point another road found, or INFEASIBLE where another road found
a feasible point.

With --corpus every MIP file of the manifest (or --only) runs on every road
as a whole process ("linh.time_limit" --timeout; --jobs of them at once: the
outcomes, not the times, are what this counts); a file with a known point
(mip/<name>.sol) is solved with the known-point check on it. A wrong answer
is an OPTIMUM whose objective differs from the manifest's (1e-6 relative, or
less than a unit of the manifest value's last decimal place, which cuts some
optima off) or is worse than the objective of the file's known point
(mip/<name>.sol, the `column value` lines the regression files come with;
the files minimise). A run that ends at the time limit is counted apart, not
as wrong.

With --scaled the families are those of tests/python/scale_families.py,
models as users write them with numbers far from 1: on/off rows
`x - M z <= 0` with M from 1e6 to 1e9 and capacities as rows or bounds
(bigm_switch; bigm_relaxed, its LP relaxation), rows of coefficients of
1e-7 to 1e6 (tiny_rows), quantities times prices of 1e10-1e12 against a
side with one decimal (big_terms), free columns that leave many models
unbounded (mip_free, lp_free), and LPs with costs of 1e-7 to 1e6 against
capacities up to 1e9 (lp_scaled). Each is judged against its exact answer
(tests/python/exact_reference.py: a simplex and a branch and bound over
fractions, the numbers read as the decimals written): the MIP families on
the MIP roads with "linh.mip_abs_gap" 0 too, the LP families on the LP
roads (LINH's simplex, presolve off, its own reader, PLPS, "linh.solver"
ipm and pdlp, KOVA). A wrong answer is another status than the exact one,
or an OPTIMUM at a point that breaks a row once its integer columns are
rounded, or whose objective is off the optimum, each by more than 1e-6 of
the largest of the row's (the objective's) terms and sides (the first-order
road: only its OPTIMUM is judged, at 1e-4). --markdown writes the wrong
answers as a table, --show-models prints each wrongly answered model.

Printed: per road and family the models, the infeasible ones and the wrong
answers, and the seconds the road took; then per road and corpus file the
outcome and objective, and per road the wrong answers.

Standard library, numpy and the installed velmar package.
"""

import os

# The listing's products are small: numpy's threads would only crowd the
# solver's out (set before numpy is first imported).
for _name in ("OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ.setdefault(_name, "1")

import argparse  # noqa: E402
import concurrent.futures  # noqa: E402
import gzip  # noqa: E402
import shutil  # noqa: E402
import sys  # noqa: E402
import tempfile  # noqa: E402
import time  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(SOURCE_ROOT, "tests", "python"))
from corpus import corpus_dir  # noqa: E402
from mip_families import (  # noqa: E402
    FAMILIES, MAX_POINTS, brute_force, generate, lp_text, objective_value, point_faults)
from mip_roads import (  # noqa: E402
    BASE_KEYS, FIRST_ORDER_ROADS, INFEASIBLE, KNOWN_POINT_ROADS, LP_ROADS, OPTIMUM, ROADS, SCALED_MIP_KEYS,
    answer_fault, error_lines, solve)
import scale_families  # noqa: E402
from exact_reference import solve_mip  # noqa: E402
from run_mip_bench import agrees, instance_names, read_manifest, run_manager, short_name, unpack  # noqa: E402



def seed_list(text):
    if ":" in text:
        first, last = text.split(":")
        return list(range(int(first), int(last)))
    return [int(s) for s in text.split(",") if s]


def reduce_model(model, keys, folder, limit, checked):
    """The smallest model reached from `model` by dropping a row or fixing a
    column at the listed optimum's value, one step at a time, on which the
    road with `keys` still answers wrongly."""
    def wrong(candidate):
        listed = brute_force(candidate, limit)
        answer = solve(candidate, keys, folder, listed.point if checked and listed.optimal_points == 1 else None)
        return answer_fault(candidate, answer, listed.objective) is not None

    changed = True
    while changed:
        changed = False
        for i in reversed(range(len(model.rows))):
            candidate = model.without_row(i)
            if wrong(candidate):
                model, changed = candidate, True
        point = brute_force(model, limit).point
        for j in range(model.num_col):
            if model.lower[j] == model.upper[j]:
                continue
            value = point[j] if point is not None else model.lower[j]
            if model.integer[j] or point is None:
                candidate = model.with_column_fixed(j, value)
                if wrong(candidate):
                    model, changed = candidate, True
                    point = brute_force(model, limit).point
    return model


def run_generated(args, roads, work):
    wrong = []
    print(f"{'road':14s} {'family':14s} {'models':>6s} {'infeasible':>10s} {'wrong':>5s} {'seconds':>8s}")
    seeds = seed_list(args.seeds)
    families = args.families.split(",") if args.families else list(FAMILIES)
    limit = 4 * MAX_POINTS << args.extra
    listed = {(f, s): brute_force(generate(f, s, args.extra), limit) for f in families for s in seeds}
    for road, keys in roads.items():
        checked = road in KNOWN_POINT_ROADS and not args.no_known_point
        road_start, road_wrong = time.perf_counter(), len(wrong)
        for family in families:
            count = infeasible = bad = 0
            start = time.perf_counter()
            for seed in seeds:
                model, optimum = generate(family, seed, args.extra), listed[(family, seed)]
                expected = optimum.objective
                count += 1
                infeasible += expected is None
                known = optimum.point if checked and optimum.optimal_points == 1 else None
                fault = answer_fault(model, solve(model, keys, work, known), expected)
                if fault is not None:
                    bad += 1
                    wrong.append((road, family, seed, fault))
                    print(f"  WRONG {road} {family} seed {seed}: {fault}", flush=True)
                    if args.reduce:
                        small = reduce_model(model, keys, work, limit, checked)
                        print(f"  reduced ({len(small.rows)} rows):\n{lp_text(small)}", flush=True)
            seconds = time.perf_counter() - start
            print(f"{road:14s} {family:14s} {count:6d} {infeasible:10d} {bad:5d} {seconds:8.1f}", flush=True)
        infeasible = sum(v.objective is None for v in listed.values())
        print(f"{road:14s} {'(all)':14s} {len(seeds) * len(families):6d} {infeasible:10d} "
              f"{len(wrong) - road_wrong:5d} {time.perf_counter() - road_start:8.1f}", flush=True)
    print(f"generated: {len(wrong)} wrong answers" + ("" if not wrong else ": " + ", ".join(
        f"{road} {family} {seed}" for road, family, seed, _ in wrong)))


def run_scaled(args, work):
    """The families of tests/python/scale_families.py (big-M rows, tiny and
    huge coefficients, free columns) against their exact answers: the MIP
    families on the MIP roads (the absolute gap closed too), the LP families
    on the LP roads. --roads picks roads of either table by name."""
    seeds = seed_list(args.seeds)
    families = args.families.split(",") if args.families else list(scale_families.FAMILIES)
    unknown = [f for f in families if f not in scale_families.FAMILIES]
    if unknown:
        sys.exit(f"unknown families {unknown}; the scaled families are {list(scale_families.FAMILIES)}")
    extra = dict(item.split("=", 1) for item in args.set)
    chosen = set(args.roads.split(",")) if args.roads else None
    wrong = []
    print(f"{'road':14s} {'family':14s} {'models':>6s} {'infeasible':>10s} {'unbounded':>9s} {'wrong':>5s} "
          f"{'seconds':>8s}", flush=True)
    for family in families:
        is_mip = family in scale_families.MIP_FAMILIES
        table = ROADS if is_mip else LP_ROADS
        drawn = {seed: scale_families.draw(family, seed) for seed in seeds}
        exact = {seed: solve_mip(*drawn[seed]) for seed in seeds}
        for road, keys in table.items():
            if chosen is not None and road not in chosen:
                continue
            keys = {**(SCALED_MIP_KEYS if is_mip else {}), **keys, **extra}
            bad, start = 0, time.perf_counter()
            for seed in seeds:
                model = drawn[seed][0]
                fault = answer_fault(model, solve(model, keys, work), exact[seed],
                                     first_order=road in FIRST_ORDER_ROADS)
                if fault is not None:
                    bad += 1
                    wrong.append((family, seed, road, fault))
                    print(f"  WRONG {road} {family} seed {seed}: {fault}", flush=True)
                    if args.show_models:
                        print(lp_text(model), flush=True)
            statuses = [e.status for e in exact.values()]
            print(f"{road:14s} {family:14s} {len(seeds):6d} {statuses.count('infeasible'):10d} "
                  f"{statuses.count('unbounded'):9d} {bad:5d} {time.perf_counter() - start:8.1f}", flush=True)
    print(f"scaled: {len(wrong)} wrong answers")
    if args.markdown:
        with open(args.markdown, "w") as handle:
            handle.write("| family | seed | road | answer and right answer |\n|---|---|---|---|\n")
            for family, seed, road, fault in wrong:
                handle.write(f"| {family} | {seed} | {road} | {fault.splitlines()[0].replace('|', '/')} |\n")


def known_point_objective(bench, name):
    """The objective of mip/<name>.sol's point in the (gzipped) MPS file, or
    None without a .sol; the objective row is the first N row."""
    sol = os.path.join(bench, "mip", name.replace(".mps.gz", ".sol"))
    if not os.path.isfile(sol):
        return None
    values = {}
    with open(sol) as handle:
        for line in handle:
            parts = line.split()
            if len(parts) == 2 and not line.startswith("#"):
                values[parts[0]] = float(parts[1])
    objective_row, section, total = None, None, 0.0
    with gzip.open(os.path.join(bench, "mip", name), "rt") as handle:
        for line in handle:
            if line.startswith("*") or not line.strip():
                continue
            if not line[0].isspace():
                section = line.split()[0]
                continue
            parts = line.split()
            if section == "ROWS" and parts[0] == "N" and objective_row is None:
                objective_row = parts[1]
            elif section == "COLUMNS" and "'MARKER'" not in line:
                for row, value in zip(parts[1::2], parts[2::2]):
                    if row == objective_row:
                        total += float(value) * values.get(parts[0], 0.0)
    return total


def run_cross(args, roads, work):
    """Models too large to list (--cross N extra columns): the roads are
    checked against each other. A road is wrong when it answers OPTIMUM at a
    point that is not feasible, or at an objective worse than a feasible
    point another road found, or INFEASIBLE where another found one."""
    seeds = seed_list(args.seeds)
    families = args.families.split(",") if args.families else list(FAMILIES)
    wrong = {road: [] for road in roads}
    for family in families:
        for seed in seeds:
            model = generate(family, seed, args.cross)
            answers = {road: solve(model, keys, work) for road, keys in roads.items()}
            feasible = [a for a in answers.values() if a.point is not None and not point_faults(model, a.point)]
            sign = 1.0 if model.minimize else -1.0
            best = min((sign * objective_value(model, a.point) for a in feasible), default=None)
            for road, answer in answers.items():
                fault = None
                if answer.outcome == OPTIMUM and (answer.point is None or point_faults(model, answer.point)):
                    fault = "OPTIMUM at a point that is not feasible"
                elif answer.outcome == OPTIMUM and best is not None and not agrees(
                        sign * objective_value(model, answer.point), best):
                    fault = f"OPTIMUM {answer.objective}, another road found {sign * best}"
                elif answer.outcome == INFEASIBLE and best is not None:
                    fault = f"INFEASIBLE, another road found {sign * best}"
                if fault is not None:
                    wrong[road].append(f"{family} {seed}")
                    print(f"  WRONG {road} {family} seed {seed} (--cross {args.cross}): {fault}", flush=True)
    for road in roads:
        print(f"{road:14s} {len(seeds) * len(families):6d} models, {len(wrong[road])} wrong"
              + (f" ({', '.join(wrong[road])})" if wrong[road] else ""), flush=True)


def run_corpus_file(args, name, road, keys, work):
    """One corpus file on one road, checked against the file's known point
    where it has one and the road takes it; the record has the error lines
    of the run's log."""
    folder = tempfile.mkdtemp(dir=work)
    try:
        model = unpack(args.bench, name, folder)
        logs = os.path.join(folder, "logs")
        init = {"c": "(no)", "log_console_enable": "false", "log_file_folder": logs, **BASE_KEYS, **keys,
                "linh.time_limit": str(args.timeout)}
        sol = os.path.join(args.bench, "mip", name.replace(".mps.gz", ".sol"))
        if os.path.isfile(sol) and road in KNOWN_POINT_ROADS and not args.no_known_point:
            init["linh.mip_known_point_file"] = sol
        record = run_manager(model, "linh", init, args.timeout) or {"status": -1, "objective": None, "wall": None}
        record["errors"] = error_lines(logs)
        return record
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def last_digits(bench):
    """Per MIP file of the manifest, the unit of its value's last decimal
    place when it has decimals (82.1999: 1e-4), else 0: the manifest cuts
    some optima off there (rgn's is 82.19999924)."""
    units = {}
    with open(os.path.join(bench, "MANIFEST.tsv")) as handle:
        for line in handle:
            cols = line.rstrip("\n").split("\t")
            if line.startswith("#") or len(cols) < 5 or cols[1] != "mip":
                continue
            decimals = cols[4].split(".")[1] if "." in cols[4] else ""
            units[os.path.basename(cols[0])] = 10.0 ** -len(decimals) if decimals else 0.0
    return units


def run_corpus(args, roads, work):
    expected = read_manifest(args.bench)
    names = instance_names(expected, args.only)
    known = {name: known_point_objective(args.bench, name) for name in names}
    unit = last_digits(args.bench)
    jobs = [(name, road) for road in roads for name in names]
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = {job: pool.submit(run_corpus_file, args, job[0], job[1], roads[job[1]], work) for job in jobs}
        records = {job: future.result() for job, future in futures.items()}
    for road in roads:
        wrong, timeouts = [], []
        for name in names:
            record = records[(name, road)]
            objective, status = record["objective"], record["status"]
            manifest = expected[name]
            bad = status == OPTIMUM and (
                (manifest is not None and not agrees(objective, manifest) and abs(objective - manifest) >= unit[name])
                or (known[name] is not None and objective > known[name] + 1e-6 * max(1.0, abs(known[name]))))
            if bad:
                wrong.append(short_name(name))
            elif status != OPTIMUM:
                timeouts.append(short_name(name))
            print(f"{road:14s} {short_name(name):14s} outcome {status:3d} objective {objective}"
                  f" (manifest {expected[name]}, known point {known[name]}){'  WRONG' if bad else ''}", flush=True)
            for line in record["errors"]:
                print(f"    log: {line}", flush=True)
        print(f"{road}: {len(names)} files, {len(wrong)} wrong" + (f" ({', '.join(wrong)})" if wrong else "")
              + f", {len(timeouts)} not proven" + (f" ({', '.join(timeouts)})" if timeouts else ""), flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seeds", default="0:200", help="a range a:b or a comma list of seeds")
    parser.add_argument("--families", default="", help="comma-separated families (default all)")
    parser.add_argument("--extra", type=int, default=0, help="more columns per model (2**extra times the points)")
    parser.add_argument("--roads", default="", help="comma-separated roads (default all)")
    parser.add_argument("--reduce", action="store_true", help="reduce each wrongly answered model")
    parser.add_argument("--cross", type=int, default=0, metavar="N",
                        help="models with N more columns, too many to list: the roads against each other")
    parser.add_argument("--no-known-point", action="store_true", help="solve without the known-point check")
    parser.add_argument("--corpus", action="store_true", help="also run the corpus MIP files on every road")
    parser.add_argument("--no-generated", action="store_true", help="leave the generated models out")
    parser.add_argument("--bench", default=corpus_dir())
    parser.add_argument("--timeout", type=int, default=60)
    parser.add_argument("--only", default="")
    parser.add_argument("--jobs", type=int, default=1)
    parser.add_argument("--set", action="append", default=[], metavar="KEY=VALUE")
    parser.add_argument("--scaled", action="store_true",
                        help="the families with big-M rows, tiny and huge coefficients and free columns")
    parser.add_argument("--show-models", action="store_true", help="with --scaled, print each wrongly answered model")
    parser.add_argument("--markdown", default="", help="with --scaled, write the wrong answers as a table here")
    args = parser.parse_args()
    if args.scaled:
        work = tempfile.mkdtemp(prefix="mip_differential_")
        try:
            run_scaled(args, work)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        return
    chosen = args.roads.split(",") if args.roads else list(ROADS)
    unknown = [r for r in chosen if r not in ROADS]
    if unknown:
        sys.exit(f"unknown roads {unknown}; the roads are {list(ROADS)}")
    extra = dict(item.split("=", 1) for item in args.set)
    roads = {road: {**ROADS[road], **extra} for road in chosen}
    work = tempfile.mkdtemp(prefix="mip_differential_")
    try:
        if args.cross:
            run_cross(args, roads, work)
        elif not args.no_generated:
            run_generated(args, roads, work)
        if args.corpus:
            run_corpus(args, roads, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()

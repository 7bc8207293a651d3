#!/usr/bin/env python3
"""Counts the wrong answers of the MIP roads and the SCIP road on the row-rule
families (tests/python/row_rule_families.py) against their exact answers.

    run_row_rule_families.py [--seeds 0:55] [--families disjunctive,...] [--roads serial,plps,scip]

A wrong answer: another status than the exact one, an OPTIMUM whose printed
point breaks a row by the row rule in exact arithmetic (its integer columns
at their printed integers), or whose objective is off the optimum by more
than 1e-6 relative (1e-4 on the "default gap" road). Printed: per family and
road the wrong answers and the kinds of them (a broken row, another status,
another objective), then each wrong answer with --show.

Runs in the installed velmar package of the Python that runs it (so a build
of another tree in its own environment gives the figures before a change).
"""

import argparse
import collections
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(SOURCE_ROOT, "tests", "python"))
from mip_roads import ROADS, answer_fault, solve  # noqa: E402
from reader_table import scip_library  # noqa: E402
from row_rule_families import FAMILIES, exact_answer, generate  # noqa: E402

ROAD_KEYS = {**ROADS, "default gap": {"linh.mip_rel_gap": "1e-4"},
             "scip": {"linh.algorithm_enable": "false", "scip.algorithm_enable": "true", "scip_limits/time": "60"}}


def seed_list(text):
    first, last = text.split(":")
    return list(range(int(first), int(last)))


def kind_of(fault):
    if "breaks the row rule" in fault:
        return "row"
    if fault.startswith("outcome"):
        return "status"
    return "objective"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seeds", default="0:55")
    parser.add_argument("--families", default=",".join(FAMILIES))
    parser.add_argument("--roads", default=",".join(ROAD_KEYS))
    parser.add_argument("--show", action="store_true")
    args = parser.parse_args()
    families = args.families.split(",")
    roads = args.roads.split(",")
    models = {family: [(m, exact_answer(m)) for m in (generate(family, s) for s in seed_list(args.seeds))]
              for family in families}
    print("| family | infeasible | " + " | ".join(roads) + " |")
    print("|---|---|" + "---|" * len(roads))
    shown = []
    with tempfile.TemporaryDirectory() as folder:
        for family in families:
            cells = []
            for road in roads:
                keys = dict(ROAD_KEYS[road])
                if road == "scip":
                    keys["scip.lib_scip_path"] = scip_library()
                gap = 1e-4 if road == "default gap" else 0.0
                kinds = collections.Counter()
                for model, expected in models[family]:
                    fault = answer_fault(model, solve(model, keys, folder), expected, gap)
                    if fault is not None:
                        kinds[kind_of(fault)] += 1
                        shown.append(f"{road} {model.name}: {fault.splitlines()[0]}")
                total = sum(kinds.values())
                cells.append(str(total) + (" (" + ", ".join(f"{k} {n}" for k, n in sorted(kinds.items())) + ")"
                                           if total else ""))
            infeasible = sum(1 for _, e in models[family] if e is None)
            print(f"| {family} | {infeasible} | " + " | ".join(cells) + " |", flush=True)
    if args.show:
        print("\n".join(shown))


if __name__ == "__main__":
    main()

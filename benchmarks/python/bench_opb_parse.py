"""Reading OPB files of growing row counts with the encoders' reader
(`pbct.PBParser().parse_file`): the time per row must stay flat, a read
linear in the file. Run by hand:

    python3 benchmarks/python/bench_opb_parse.py [largest row count]

Each file has one objective over 1,000 variables and rows of 4 terms; the
figure is the fastest of three reads."""

from __future__ import annotations

import random
import sys
import tempfile
import time
from pathlib import Path

from velmar.brisel import pbct


def write_opb(path: Path, rows: int, variables: int = 1000) -> None:
    rng = random.Random(rows)
    lines = [f"* #variable= {variables} #constraint= {rows}",
             "min: " + " ".join(f"+{rng.randint(1, 9)} x{v}" for v in range(1, variables + 1)) + " ;"]
    for _ in range(rows):
        terms = " ".join(f"+{rng.randint(1, 9)} x{rng.randint(1, variables)}" for _ in range(4))
        lines.append(f"{terms} >= {rng.randint(1, 9)} ;")
    path.write_text("\n".join(lines) + "\n")


def fastest_read(path: Path) -> float:
    best = float("inf")
    for _ in range(3):
        start = time.perf_counter()
        constraints = pbct.PBParser().parse_file(str(path))
        best = min(best, time.perf_counter() - start)
        assert constraints, "the file was not read"
    return best


def main() -> None:
    largest = int(sys.argv[1]) if len(sys.argv) > 1 else 100_000
    counts = [n for n in (10_000, 20_000, 40_000, 80_000, 100_000) if n <= largest]
    print("| rows | read | per row |")
    print("|---|---|---|")
    with tempfile.TemporaryDirectory() as folder:
        for rows in counts:
            path = Path(folder) / f"rows_{rows}.opb"
            write_opb(path, rows)
            seconds = fastest_read(path)
            print(f"| {rows:,} | {seconds:.3f} s | {seconds / rows * 1e6:.2f} µs |", flush=True)


if __name__ == "__main__":
    main()

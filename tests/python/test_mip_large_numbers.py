"""MIP answers where the numbers are large, beside an exact reference, on
every MIP road of the command (LINH serial, presolve off, its own reader,
PLPS in front, the parallel MIP, and LINH beside KOVA and beside the SCIP
adapter):

- lattice equalities a k + b l = N with integers of 1e9 to 1e11 and small
  coefficients (integers, and decimals as users write them): the optimum
  by the lattice itself, its whole numbers exact; a double's 1e-6 of such
  an objective is 1e4, far more than the distance between two points;
- covering models in the shape of mas74 (binaries, a continuous slack)
  with their costs scaled by 1e-3 to 1e9 and an absolute gap asked in the
  model's units: the answer is within that gap of the optimum, the bound
  printed is a valid one and the objective within the gap of it;
- an objective bound: no point at or beyond it is printed, and where none
  is below it the answer says so (UNKNOWN, not infeasible)."""

from __future__ import annotations

import gzip
import math
import re
from dataclasses import dataclass
from fractions import Fraction

import pytest

from case_files import case_file
from corpus_helpers import corpus_file
from cli_helpers import velmar
from mip_families import Model, _covering_with_slack, brute_force, lp_text
from mip_roads import road_arguments
from reader_table import scip_library

# The command's MIP roads: LINH's, and LINH beside each other MIP solver
# (the command prints the best answer of the run).
ROADS = {
    "linh": road_arguments("default"),
    "presolve off": road_arguments("presolve off"),
    "own reader": road_arguments("own reader"),
    "plps": road_arguments("plps"),
    "pmip 2": road_arguments("pmip 2"),
    "linh and kova": [*road_arguments("default"), "-kova.algorithm_enable=true"],
    "linh and scip": [*road_arguments("default"), "-scip.algorithm_enable=true"],
    "scip": ["-scip.algorithm_enable=true"],
}
SCIP_ALONE = ROADS["scip"]
# The gap closed: an OPTIMUM is the optimum, not a point within 1e-4 of it.
CLOSED_GAP = ["-linh.mip_rel_gap=0", "-linh.mip_abs_gap=0"]
SCIP_CLOSED_GAP = ["-scip_limits/gap=0", "-scip_limits/absgap=0"]


def closed_gap(road: str) -> list[str]:
    """The keys that close the gap on a road of ROADS."""
    uses_scip = "-scip.algorithm_enable=true" in ROADS[road]
    return [*CLOSED_GAP, *(SCIP_CLOSED_GAP if uses_scip else [])]


@dataclass
class Printed:
    """The command's answer: its outcome line, objective, bound and gap (None
    where not printed) and the values of the columns by name (0 where not
    printed)."""

    outcome: str
    objective: float | None
    bound: float | None
    absolute_gap: float | None
    values: dict
    text: str

    def value(self, name: str) -> float:
        return self.values.get(name, 0.0)


def _number(pattern: str, text: str) -> float | None:
    found = re.search(pattern, text, re.M)
    return float(found.group(1)) if found else None


def run(model_text: str, args, tmp_path, name="model.lp") -> Printed:
    """The command's run of the model text on a road (`args`), 60 s at most."""
    path = tmp_path / name
    path.write_text(model_text)
    if any(arg.startswith("-scip.") for arg in args):
        library = scip_library()
        if not library:
            pytest.skip("no SCIP 10 library: install pyscipopt==6.3.0 (scripts/setup)")
        args = [*args, f"-scip.lib_scip_path={library}", "-scip_limits/time=60"]
    done = velmar([f"-lp={path}", "-c=(no)", "-linh.time_limit=60", "-kova.time_limit=60", *args], tmp_path)
    text = done.stdout + done.stderr
    values = {m.group(1): float(m.group(2)) for m in re.finditer(r"^(\w+) = (\S+)$", done.stdout, re.M)}
    return Printed(done.stdout.splitlines()[0] if done.stdout else "", _number(r"^objective: (\S+)$", done.stdout),
                   _number(r"^bound: (\S+)$", done.stdout), _number(r"^absolute gap: (\S+)$", done.stdout), values,
                   text)


# ---- lattice equalities


def lattice_optimum(a: Fraction, b: Fraction, n: Fraction, k_max: int, l_max: int) -> tuple[int, int]:
    """max k over the whole k in [0, k_max], l in [0, l_max] with a k + b l = n
    exactly: the row times the denominators is an integer equality A k + B l
    = N (gcd(A, B) divides N), whose k run through one residue class modulo
    B / gcd; the largest of them that leaves l within its bounds."""
    scale = math.lcm(a.denominator, b.denominator, n.denominator)
    big_a, big_b, big_n = int(a * scale), int(b * scale), int(n * scale)
    g = math.gcd(big_a, big_b)
    assert big_n % g == 0, "the lattice has no point"
    big_a, big_b, big_n = big_a // g, big_b // g, big_n // g
    residue = big_n * pow(big_a, -1, big_b) % big_b
    # l >= 0 needs A k <= N, l <= l_max needs A k >= N - B l_max.
    top = min(k_max, big_n // big_a)
    k = top - (top - residue) % big_b
    while k >= 0:
        rest = big_n - big_a * k
        assert rest % big_b == 0
        if rest // big_b <= l_max:
            return k, rest // big_b
        k -= big_b
    raise AssertionError("the lattice has no point within the bounds")


def lattice_text(a: str, b: str, n: str, k_max: int, l_max: int) -> str:
    """max k s.t. a k + b l = n, the coefficients as written; the first
    lattice below is the case file's."""
    if (a, b, n, k_max, l_max) == LATTICES["11 7 at 1.6e11"]:
        return case_file("mip_lattice_big_integers.lp").read_text()
    return (f"Maximize\n obj: k\nSubject To\n eq: {a} k + {b} l = {n}\nBounds\n 0 <= k <= {k_max}\n"
            f" 0 <= l <= {l_max}\nGeneral\n k l\nEnd\n")


# (a, b, N, bounds of k and l) as written; the first is the case file's.
LATTICES = {
    "11 7 at 1.6e11": ("11", "7", "164183528381", 40000000000, 20000000000),
    "13 5 at 9.9e10": ("13", "5", "98765432109", 10000000000, 10000000000),
    "3 8 at 2.1e9": ("3", "8", "2147483659", 1000000000, 1000000000),
    "1.1 0.7 at 1.6e10": ("1.1", "0.7", "16418352838.1", 40000000000, 20000000000),
    "0.7 1.3 at 2.9e9": ("0.7", "1.3", "2913580247.3", 20000000000, 20000000000),
    # The point k = 16460905352, l = 1 misses the row by 9.4e-7 in doubles:
    # an LP at the node that fixes it must not call it infeasible.
    "0.3 1.1 at 4.9e9": ("0.3", "1.1", "4938271606.7", 20000000000, 20000000000),
    # k/3 + 7 l/11 as a user writes it in decimals (the lattice of the
    # decimals as written; its sides differ by 3e-5 at least), and as exact
    # fractions scaled to integers: 11 k + 21 l = 33 N.
    "1/3 7/11 in decimals at 1e9": ("0.33333", "0.63636", "999990004.24239", 4000000000, 4000000000),
    "1/3 7/11 scaled at 1e11": ("11", "21", "100000000137", 10000000000, 10000000000),
}


def test_the_lattice_reference_finds_the_case_files_optimum():
    # 11 k + 7 l = 164183528381: k = 14925775301 at l = 10, which a search
    # once proved optimal 7 below (l = 21).
    assert lattice_optimum(Fraction(11), Fraction(7), Fraction(164183528381), 40000000000, 20000000000) == (
        14925775301, 10)
    # Small lattices against listing every k.
    for a, b, n, k_max, l_max in [(11, 7, 100, 10, 100), (3, 8, 1000, 300, 20), (6, 10, 98, 20, 20), (5, 3, 8, 9, 9)]:
        listed = max(k for k in range(k_max + 1) if (n - a * k) >= 0 and (n - a * k) % b == 0
                     and (n - a * k) // b <= l_max)
        assert lattice_optimum(Fraction(a), Fraction(b), Fraction(n), k_max, l_max) == (listed, (n - a * listed) // b)
    # The decimal form is the same lattice.
    assert lattice_optimum(Fraction("1.1"), Fraction("0.7"), Fraction("16418352838.1"), 40000000000,
                           20000000000) == (14925775301, 10)
    # So is k/3 + 7 l/11 = N scaled to integers: 11 k + 21 l = 33 N.
    assert lattice_optimum(Fraction(1, 3), Fraction(7, 11), Fraction(100000000137, 33), 10000000000,
                           10000000000) == lattice_optimum(Fraction(11), Fraction(21), Fraction(100000000137),
                                                           10000000000, 10000000000) == (9090909090, 7)


# The SCIP library holds a row to its tolerance times the row's side (1e-6
# of 1e11 is 1e5), and no tolerance it takes reaches the units of a lattice
# row of 1e11: its point may miss such a row by a few units. The verdict on
# the answer refuses that point (ERROR, naming the row); it never goes out
# as an answer.
LIBRARY_TOLERANCE_ROADS = {"scip"}


def _refused_by_the_point_check(road: str, printed: Printed) -> bool:
    return (road in LIBRARY_TOLERANCE_ROADS and printed.outcome == "outcome: ERROR (101)"
            and "fails the point check: row <eq>" in printed.text and printed.objective is None)


def _lattice_fault(printed: Printed, k: int, l_value: int) -> str | None:
    if printed.outcome != "outcome: OPTIMUM (30)":
        return printed.outcome
    if (printed.value("k"), printed.value("l")) != (k, l_value):
        return f"k = {printed.value('k')!r}, l = {printed.value('l')!r}; the optimum is k = {k} at l = {l_value}"
    if printed.objective is None or round(printed.objective) != k:
        return f"objective {printed.objective!r}, the optimum is {k}"
    if printed.bound is not None and printed.bound < k:
        return f"bound {printed.bound!r} below the optimum {k}"
    return None


@pytest.mark.parametrize("road", sorted(ROADS))
def test_lattice_equalities_of_large_integers_have_their_exact_optimum(road, tmp_path):
    wrong = []
    for name, (a, b, n, k_max, l_max) in LATTICES.items():
        k, l_value = lattice_optimum(Fraction(a), Fraction(b), Fraction(n), k_max, l_max)
        printed = run(lattice_text(a, b, n, k_max, l_max), [*ROADS[road], *closed_gap(road)], tmp_path)
        fault = None if _refused_by_the_point_check(road, printed) else _lattice_fault(printed, k, l_value)
        if fault:
            wrong.append(f"{name}: {fault}\n{printed.text}")
    assert not wrong, "\n".join(wrong)


@pytest.mark.parametrize("road", sorted(ROADS))
def test_with_the_default_gap_the_bound_printed_holds(road, tmp_path):
    # The default relative gap allows an objective off by 1.5e6 here: the
    # answer is within the gap of a bound that holds.
    wrong = []
    for name, (a, b, n, k_max, l_max) in LATTICES.items():
        k, _ = lattice_optimum(Fraction(a), Fraction(b), Fraction(n), k_max, l_max)
        printed = run(lattice_text(a, b, n, k_max, l_max), ROADS[road], tmp_path)
        if _refused_by_the_point_check(road, printed):
            continue
        if printed.outcome != "outcome: OPTIMUM (30)" or printed.objective is None or printed.objective > k or (
                printed.bound is not None and not printed.objective <= k <= printed.bound):
            wrong.append(f"{name}: the optimum is {k}\n{printed.text}")
    assert not wrong, "\n".join(wrong)



# ---- absolute gaps in the model's units


def _scaled_cover(seed: int, exponent: int) -> Model:
    """A covering model of binaries and a continuous slack (the shape of
    mas74) with every cost times 10**exponent."""
    import random

    model = _covering_with_slack(random.Random(seed), f"cover{seed}e{exponent}", 2)
    model.objective = [c * 10.0**exponent for c in model.objective]
    return model


GAP_SEEDS = [1, 4, 7]
GAP_EXPONENTS = [-3, 0, 4, 7, 9]


@pytest.fixture(scope="module")
def covers():
    """Each scaled model with its listed optimum."""
    found = {}
    for seed in GAP_SEEDS:
        optimum = brute_force(_scaled_cover(seed, 0))
        assert optimum.objective is not None
        for exponent in GAP_EXPONENTS:
            found[seed, exponent] = (_scaled_cover(seed, exponent), optimum.objective * 10.0**exponent)
    return found


def _gap_fault(printed: Printed, optimum: float, gap: float) -> str | None:
    """OPTIMUM within `gap` (in the model's units) of the optimum, a bound
    that holds and the objective within `gap` of it."""
    dust = 1e-9 * abs(optimum)
    if printed.outcome != "outcome: OPTIMUM (30)":
        return printed.outcome
    if printed.objective is None or not optimum - dust <= printed.objective <= optimum + gap + dust:
        return f"objective {printed.objective!r}, the optimum is {optimum!r}, the gap asked {gap!r}"
    if printed.bound is not None:
        if printed.bound > optimum + dust:
            return f"bound {printed.bound!r} above the optimum {optimum!r}"
        if printed.objective - printed.bound > gap + dust:
            return f"objective {printed.objective!r} beside the bound {printed.bound!r}: more than the gap {gap!r}"
        if printed.absolute_gap is None or abs(printed.absolute_gap - (printed.objective - printed.bound)) > dust:
            return f"absolute gap {printed.absolute_gap!r} beside the objective and the bound"
    return None


GAP_ROADS = {
    "linh": road_arguments("default"),
    "presolve off": road_arguments("presolve off"),
    "plps": road_arguments("plps"),
    "pmip 2": road_arguments("pmip 2"),
    "scip": SCIP_ALONE,
}


@pytest.mark.parametrize("road", sorted(GAP_ROADS))
@pytest.mark.parametrize("share", [0.0, 1e-3, 0.05])
def test_an_absolute_gap_is_read_in_the_models_units(covers, road, share, tmp_path):
    """The absolute gap asked is a share of the optimum, so that it means the
    same at every cost scale; the relative gap is closed."""
    wrong = []
    for (seed, exponent), (model, optimum) in covers.items():
        gap = share * abs(optimum)
        key = "-scip_limits/absgap" if road == "scip" else "-linh.mip_abs_gap"
        printed = run(lp_text(model), [*GAP_ROADS[road], f"{key}={gap!r}", "-linh.mip_rel_gap=0"], tmp_path)
        fault = _gap_fault(printed, optimum, gap)
        if fault:
            wrong.append(f"seed {seed}, costs times 1e{exponent}: {fault}\n{printed.text}")
    assert not wrong, "\n".join(wrong)


# ---- the objective bound

BOUND_ROADS = {road: ROADS[road] for road in ("linh", "plps", "pmip 2")}
BOUND_SENTENCE = "found no point whose objective beats the objective bound asked for"


@pytest.mark.parametrize("road", sorted(BOUND_ROADS))
def test_a_bound_below_the_optimum_answers_unknown_with_its_sentence(road, tmp_path):
    # The optimum is 22.5: no point beats 10, and the model is feasible.
    printed = run(case_file("mip_objective_bound_below_optimum.lp").read_text(),
                  [*BOUND_ROADS[road], "-linh.objective_bound=10"], tmp_path)
    assert printed.outcome == "outcome: UNKNOWN (0)", printed.text
    assert BOUND_SENTENCE in printed.text and printed.objective is None, printed.text


@pytest.mark.parametrize("road", sorted(BOUND_ROADS))
def test_a_search_stopped_by_its_limit_prints_no_point_beyond_the_bound(road, tmp_path):
    # mas74's optimum is 11801.2: within 2 s no point below 12000 is found,
    # while points above it are.
    path = tmp_path / "mas74.mps"
    path.write_bytes(gzip.decompress(corpus_file("mip/regress_mas74.mps.gz").read_bytes()))
    done = velmar([f"-lp={path}", "-c=(no)", *BOUND_ROADS[road], "-linh.objective_bound=12000",
                   "-linh.time_limit=2"], tmp_path)
    objective = _number(r"^objective: (\S+)$", done.stdout)
    assert objective is None or objective < 12000, done.stdout + done.stderr


# ---- a stop at the gap, through a manager

@pytest.mark.parametrize(("kind", "keys"), [
    pytest.param("linh", {"linh.algorithm_enable": "true", "linh.mip_abs_gap": "3000", "linh.time_limit": "60"},
                 id="linh"),
    pytest.param("scip", {"scip.algorithm_enable": "true", "scip_limits/absgap": "3000", "scip_limits/time": "60"},
                 id="scip"),
])
def test_a_stop_at_the_gap_is_an_optimum_whose_cause_says_so(kind, keys, tmp_path):
    """mas74 (optimum 11801.2) with an absolute gap of 3000 in its own units:
    the gap is reached within a second, the answer is OPTIMUM, and the
    solution info of the solver names the gap as what ended the search, with
    the bound within the gap of the objective."""
    from velmar import brisel

    if kind == "scip":
        if not scip_library():
            pytest.skip("no SCIP 10 library: install pyscipopt==6.3.0 (scripts/setup)")
        keys = {**keys, "scip.lib_scip_path": scip_library()}
    path = tmp_path / "mas74.mps"
    path.write_bytes(gzip.decompress(corpus_file("mip/regress_mas74.mps.gz").read_bytes()))
    manager = brisel.manager()
    try:
        assert manager.init({"c": "(no)", "log_console_enable": "false", "log_file_folder": str(tmp_path / "logs"),
                             **keys})
        manager.set_lp_file(str(path))
        assert int(manager.run()) == int(brisel.result_status.optimum)
        info = manager.get_lp_solution_info(getattr(brisel.algorithm_type, kind))
        solution = manager.get_lp_solution(getattr(brisel.algorithm_type, kind))
    finally:
        manager.stop()
    assert info is not None and info.cause == brisel.end_cause.gap_limit
    objective = solution.get_objective_value()
    assert info.dual_bound <= 11801.2 <= objective <= info.dual_bound + 3000 + 1e-6

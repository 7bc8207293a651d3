"""An LP answer's point on LINH's roads holds every bound and row at the
tolerance LINH's solves keep (1e-7 of the row rule's scale), not at the
looser tolerance of the check the log reports ("linh.constraint_check_tolerance",
1e-4). On netlib afiro the first-order method stops at a point with a column
6.7e-5 below its bound 0 and an objective 6e-5 below the optimum, within what
the dual bound allows: only the point check can refuse it, and the repair
gives the optimum at a point of the model."""

from __future__ import annotations

import gzip

import pytest

from corpus_helpers import corpus_file
from mip_roads import OPTIMUM, solve_file

# afiro's optimum (netlib), and the tolerance an LP answer of LINH is held to.
AFIRO_OPTIMUM = -464.75314286
CLAIM_TOLERANCE = 1e-7

ROADS = {
    "linh default": {},
    "ipm without crossover": {"linh.solver": "ipm", "linh.run_crossover": "false"},
    "pdlp": {"linh.solver": "pdlp"},
    "plps + pdlp": {"linh.plps_use": "true", "linh.solver": "pdlp"},
}


@pytest.mark.parametrize("road", list(ROADS))
def test_the_lp_answer_keeps_its_bounds_at_the_claimed_tolerance(road, tmp_path):
    model = tmp_path / "afiro.mps"
    model.write_bytes(gzip.decompress(corpus_file("lp/netlib_afiro.mps.gz").read_bytes()))
    answer = solve_file(str(model), ROADS[road], str(tmp_path))
    assert answer.outcome == OPTIMUM, answer
    # Every column of afiro is bounded below by 0 and by nothing above.
    below = {j: v for j, v in enumerate(answer.point) if v < -CLAIM_TOLERANCE}
    assert not below, f"columns below their bound 0: {below}"
    assert answer.objective == pytest.approx(AFIRO_OPTIMUM, rel=CLAIM_TOLERANCE)

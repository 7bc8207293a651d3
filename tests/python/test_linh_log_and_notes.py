"""What LINH tells the user of a run: its log gives objectives in the model's
units and calls a scale it chose itself automatic, and the terminal names
the rows whose matrix entries the solver drops as too small."""

from __future__ import annotations

from cli_helpers import velmar

from case_files import CASES


def test_the_log_gives_the_objective_in_the_models_units_and_calls_an_automatic_scale_automatic(tmp_path):
    # Tiny costs, which the solver scales by 2^10 itself: the answer is -100.
    done = velmar([f"-lp={CASES / 'lp_tiny_cost.lp'}", "-linh.algorithm_enable=true", "-log_file_folder=logs",
                   "-c=(no)"], tmp_path)
    assert done.returncode == 0 and done.stdout.splitlines()[:2] == ["outcome: OPTIMUM (30)", "objective: -100"], \
        done.stdout + done.stderr
    log = "".join(path.read_text(errors="replace") for path in (tmp_path / "logs").glob("*.log"))
    assert "Objective value       = -100.000000000000" in log, log
    assert "the automatic objective scale of 10" in log, log
    assert "user_objective_scale option value" not in log, log


def test_entries_dropped_as_too_small_are_told_on_the_terminal_with_their_rows(tmp_path):
    # 1e-9 x + 1e-9 y >= 1e-9 loses both entries (linh.small_matrix_value 1e-9).
    (tmp_path / "model.lp").write_text("Minimize\n obj: x + y\nSubject To\n c1: 1e-9 x + 1e-9 y >= 1e-9\n"
                                       " c2: 2e-9 x + y <= 10\n c3: x + 1e-12 y <= 7\nEnd\n")
    done = velmar(["-lp=model.lp", "-linh.algorithm_enable=true", "-c=(no)"], tmp_path)
    assert done.returncode == 0, done.stdout + done.stderr
    assert ("velmar: LINH: 3 matrix entries of magnitude at most 1e-09 (linh.small_matrix_value) are dropped, which "
            "changes the model: in 2 rows: <c1> (2), <c3> (1)") in done.stderr.splitlines(), done.stderr

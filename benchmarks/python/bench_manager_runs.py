"""Time of one manager run on a one-row LP with KOVA, averaged over many runs
of the same manager: what a Python caller solving many small models pays per
run beyond the solve itself.

Run by hand: python3 benchmarks/python/bench_manager_runs.py [runs]
"""
import sys
import time

from velmar import brisel


def main() -> None:
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 50
    manager = brisel.manager()
    manager.init({"kova.algorithm_enable": "true", "log_console_level": "error", "c": "(no)"})
    storage = brisel.lp_storage()
    storage.add_var("x")
    storage.set_var_bound_info(0, 0.0, 4.0)
    storage.add_objective_item(0, -1.0)
    storage.add_row_info(brisel.ineq_type.less_equal, "c")
    storage.set_row_borders(0, -1e30, 3.0)
    storage.add_cell(0, 0, 1.0)
    manager.set_input_lp_storage(storage)
    start = time.perf_counter()
    for _ in range(runs):
        manager.run()
    elapsed = time.perf_counter() - start
    manager.stop()
    print(f"{runs} runs: {elapsed / runs * 1000:.2f} ms per run")


if __name__ == "__main__":
    main()

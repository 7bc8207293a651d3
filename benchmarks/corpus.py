"""The public benchmark corpus for the benchmark scripts: $VELMAR_CORPUS_DIR
when set, else tests/data/corpus of the source tree, the same folder the C++
tests read by default; and the lines of the log files a run leaves."""

import os

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def corpus_dir(*parts):
    """The corpus folder, or a path inside it."""
    base = os.environ.get("VELMAR_CORPUS_DIR") or os.path.join(SOURCE_ROOT, "tests", "data", "corpus")
    return os.path.normpath(os.path.join(base, *parts))


def log_lines(log_folder):
    """Every line of every file below a run's log folder."""
    for folder, _, names in os.walk(log_folder):
        for name in names:
            with open(os.path.join(folder, name), errors="replace") as handle:
                yield from handle

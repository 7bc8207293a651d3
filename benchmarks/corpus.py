"""The public benchmark corpus for the benchmark scripts: $VELMAR_CORPUS_DIR
when set, else shared/bench beside the source tree, the same folder the C++
tests read by default."""

import os

SOURCE_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def corpus_dir(*parts):
    """The corpus folder, or a path inside it."""
    base = os.environ.get("VELMAR_CORPUS_DIR") or os.path.join(os.path.dirname(SOURCE_ROOT), "shared", "bench")
    return os.path.normpath(os.path.join(base, *parts))

"""velmar: an optimisation toolkit with a C++ core.

The native extension ``velmar.brisel`` holds the model types, model-file
readers and writers, encoders and the solver portfolio. The ``velmar``
command (also ``python -m velmar``) runs the portfolio on a model file.
"""

from __future__ import annotations

import importlib.abc
import sys

__all__ = ["brisel", "cli"]

_EXTENSION = __name__ + ".brisel"


class _MissingExtension(importlib.abc.MetaPathFinder):
    """Asked last, only when no other finder has the native extension: turns
    the bare "No module named" into an error that says how to build it."""

    def find_spec(self, fullname, path, target=None):
        if fullname != _EXTENSION:
            return None
        series = f"{sys.version_info.major}.{sys.version_info.minor}"
        folders = ", ".join(path or []) or "(none)"
        raise ImportError(
            f"the native extension {_EXTENSION} is not built for this Python ({series}) in {folders}: "
            "build and install it with 'python -m pip install .' in the velmar source folder "
            "(scripts/test does this too)",
            name=fullname,
        )


if not any(isinstance(finder, _MissingExtension) for finder in sys.meta_path):
    sys.meta_path.append(_MissingExtension())

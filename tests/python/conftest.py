"""Shared fixtures of the Python test suites."""

from __future__ import annotations

import gc

import pytest

from velmar import brisel as _brisel


@pytest.fixture
def brisel():
    """The native module ``velmar.brisel``."""
    return _brisel


@pytest.fixture
def cnf_storage(brisel):
    """Builds a native CNF storage: ``cnf_storage(clauses, variables)``."""
    def build(clauses, variables):
        s = brisel.cnf_storage()
        for clause in clauses:
            s.add_clause(clause)
        s.set_variable_count(variables)
        s.set_clause_count(len(clauses))
        return s
    return build


@pytest.fixture
def workdir(tmp_path, monkeypatch):
    """A fresh current folder: a manager reads its configuration file and
    writes its log folder relative to it."""
    monkeypatch.chdir(tmp_path)
    return tmp_path


@pytest.fixture
def quiet_keys(workdir):
    """Init keys that keep a manager quiet and self-contained: no console
    output, no configuration file, logs below the test's folder."""
    return {"c": "(no)", "log_console_enable": "false", "log_file_folder": str(workdir / "logs")}


@pytest.fixture
def manager(brisel, workdir):
    """A new, uninitialised manager, freed (and so stopped) after the test."""
    created = brisel.manager()
    yield created
    # Stopped here, while output is captured; pytest may drop its own
    # reference to the object later.
    created.stop()
    del created
    gc.collect()

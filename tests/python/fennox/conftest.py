"""Fixtures of the modelling-package suites: KOVA and LINH managers and fresh models."""

from __future__ import annotations

import pytest


@pytest.fixture
def kova_manager(manager, quiet_keys):
    """A manager initialised with the simplex solver KOVA enabled."""
    assert manager.init({**quiet_keys, "kova.algorithm_enable": "true"})
    return manager


@pytest.fixture
def model(kova_manager, brisel):
    """An empty linear model whose results come from KOVA."""
    from fennox import LinearModel

    return LinearModel(kova_manager, "test", brisel.algorithm_type.kova)


@pytest.fixture
def linh_manager(manager, quiet_keys):
    """A manager initialised with LINH enabled (it also solves convex QPs)."""
    assert manager.init({**quiet_keys, "linh.algorithm_enable": "true", "linh.time_limit": "60"})
    return manager


@pytest.fixture
def linh_model(linh_manager, brisel):
    """An empty linear model whose results come from LINH."""
    from fennox import LinearModel

    return LinearModel(linh_manager, "test", brisel.algorithm_type.linh)


@pytest.fixture
def package_log(monkeypatch):
    """The package's log messages as (level name, text) pairs, in order.

    The package's log functions look the native log function up at each
    call, so replacing it on the native module captures every message."""
    import velmar.brisel as native

    records = []
    monkeypatch.setattr(native, "log_encoder", lambda text, level: records.append((level.name, text)))
    return records


@pytest.fixture
def linh_model(manager, quiet_keys, brisel):
    """An empty linear model whose results come from LINH (the default solver),
    which solves models with integer columns by branch and cut."""
    from fennox import LinearModel

    assert manager.init({**quiet_keys, "linh.algorithm_enable": "true", "linh.time_limit": "60"})
    return LinearModel(manager, "test")

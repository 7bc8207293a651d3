"""Fixtures of the modelling-package suites: a KOVA manager and a fresh model."""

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

"""Builders shared by the container test suites."""


def vec_of(cls, values):
    """A dense vector of class ``cls`` holding ``values``."""
    v = cls()
    v.set_data(values)
    return v


def mat_of(cls, rows):
    """A dense matrix of class ``cls`` holding ``rows`` (a list of equal-length lists)."""
    m = cls(len(rows), len(rows[0]), 0.0)
    assert m.set_data([x for row in rows for x in row])
    return m

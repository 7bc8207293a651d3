"""Whole expression arrays as NumPy row data.

An expression array crosses into NumPy once per operation (one native call
each way) as compressed rows: line k holds the cells
indices[indptr[k]:indptr[k+1]] with their values, plus its constant, borders
and inequality type. Sums, products, broadcasting and relations are then
plain NumPy work over all lines at once.
"""

from __future__ import annotations

import numpy as np

import velmar.brisel as bw

ZERO_TOLERANCE = 2.0 ** -51
UNKNOWN = 4  # native code of bw.ineq_type.unknown
EQUALITY = 0
LESS_EQUAL = 1
GREATER_EQUAL = 2


class Rows:
    """Row data of an expression array (all fields NumPy arrays)."""

    __slots__ = ("var_count", "indptr", "indices", "values", "constants", "lefts", "rights", "types", "names")

    def __init__(self, var_count, indptr, indices, values, constants, lefts, rights, types, names=None):
        self.var_count = int(var_count)
        self.indptr = indptr
        self.indices = indices
        self.values = values
        self.constants = constants
        self.lefts = lefts
        self.rights = rights
        self.types = types
        self.names = names

    @property
    def count(self) -> int:
        return int(self.constants.size)

    @classmethod
    def of(cls, native, with_names: bool = False) -> "Rows":
        indptr, indices, values, constants, lefts, rights, types, counts = native.get_csr()
        var_count = int(counts.max()) if counts.size else 0
        names = native.get_names() if with_names else None
        return cls(var_count, indptr, indices, values, constants, lefts, rights, types, names)

    @classmethod
    def empty_rows(cls, count: int, var_count: int = 0) -> "Rows":
        return cls(var_count, np.zeros(count + 1, dtype=np.uint64), np.zeros(0, dtype=np.uint64),
                   np.zeros(0), np.zeros(count), np.full(count, -np.inf), np.full(count, np.inf),
                   np.full(count, UNKNOWN, dtype=np.uint8))

    def row_ids(self) -> np.ndarray:
        """Line number of every cell."""
        return np.repeat(np.arange(self.count, dtype=np.int64), np.diff(self.indptr).astype(np.int64))

    def border_free(self) -> np.ndarray:
        return (self.lefts == -np.inf) & (self.rights == np.inf)

    def to_native(self):
        arr = bw.linear_expression_array()
        arr.assign_csr(self.var_count, self.indptr, self.indices, self.values, self.constants, self.lefts,
                       self.rights, self.types, list(self.names) if self.names is not None else [])
        return arr

    def take(self, positions) -> "Rows":
        """The lines at the given positions, in that order (repeats allowed)."""
        positions = np.asarray(positions, dtype=np.int64).ravel()
        starts = self.indptr[:-1].astype(np.int64)[positions]
        lengths = np.diff(self.indptr).astype(np.int64)[positions]
        indptr = np.zeros(positions.size + 1, dtype=np.uint64)
        np.cumsum(lengths, out=indptr[1:])
        cells = _ranges(starts, lengths)
        names = None
        if self.names is not None:
            names = [self.names[p] for p in positions.tolist()]
        return Rows(self.var_count, indptr, self.indices[cells], self.values[cells], self.constants[positions],
                    self.lefts[positions], self.rights[positions], self.types[positions], names)


def _ranges(starts: np.ndarray, lengths: np.ndarray) -> np.ndarray:
    """Concatenation of the ranges [start, start + length) as one index array."""
    total = int(lengths.sum())
    if total == 0:
        return np.zeros(0, dtype=np.int64)
    offsets = np.repeat(starts - np.concatenate(([0], np.cumsum(lengths)[:-1])), lengths)
    return np.arange(total, dtype=np.int64) + offsets


def _strictly_ordered(out_rows: np.ndarray, cols: np.ndarray) -> bool:
    """True when the triples ascend by (row, column) with no pair twice: then
    sorting and summing equal cells would change nothing."""
    if out_rows.size < 2:
        return True
    later, earlier = out_rows[1:], out_rows[:-1]
    if (later < earlier).any():
        return False
    return not ((later == earlier) & (cols[1:] <= cols[:-1])).any()


def combine(out_count: int, var_count: int, out_rows, cols, vals, constants):
    """New free rows from (out row, column, value) triples; equal cells are summed,
    sums within the zero tolerance are dropped."""
    out_rows = np.asarray(out_rows, dtype=np.int64)
    cols = np.asarray(cols, dtype=np.uint64)
    vals = np.asarray(vals, dtype=np.float64)
    if out_rows.size:
        if not _strictly_ordered(out_rows, cols):
            order = np.lexsort((cols, out_rows))
            out_rows, cols, vals = out_rows[order], cols[order], vals[order]
            starts = np.ones(out_rows.size, dtype=bool)
            starts[1:] = (out_rows[1:] != out_rows[:-1]) | (cols[1:] != cols[:-1])
            first = np.flatnonzero(starts)
            vals = np.add.reduceat(vals, first)
            out_rows, cols = out_rows[first], cols[first]
        keep = np.abs(vals) > ZERO_TOLERANCE
        if not keep.all():
            out_rows, cols, vals = out_rows[keep], cols[keep], vals[keep]
    indptr = np.zeros(out_count + 1, dtype=np.uint64)
    np.cumsum(np.bincount(out_rows, minlength=out_count), out=indptr[1:])
    return Rows(var_count, indptr, cols, vals, np.asarray(constants, dtype=np.float64),
                np.full(out_count, -np.inf), np.full(out_count, np.inf), np.full(out_count, UNKNOWN, dtype=np.uint8))


def weighted_sum(rows: Rows, out_count: int, out_ids, item_ids, weights) -> Rows:
    """Rows r = sum of weights[t] * line item_ids[t] over the entries t with out_ids[t] == r."""
    out_ids = np.asarray(out_ids, dtype=np.int64)
    item_ids = np.asarray(item_ids, dtype=np.int64)
    weights = np.asarray(weights, dtype=np.float64)
    starts = rows.indptr[:-1].astype(np.int64)[item_ids]
    lengths = np.diff(rows.indptr).astype(np.int64)[item_ids]
    cells = _ranges(starts, lengths)
    cell_out = np.repeat(out_ids, lengths)
    cell_weight = np.repeat(weights, lengths)
    constants = np.zeros(out_count)
    np.add.at(constants, out_ids, weights * rows.constants[item_ids])
    return combine(out_count, rows.var_count, cell_out, rows.indices[cells], rows.values[cells] * cell_weight,
                   constants)

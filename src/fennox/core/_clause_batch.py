"""Numbering a whole constraint record at once with NumPy.

The dumper's general path evaluates one list comprehension over the foralls:
one Python call per element literal and one native call per clause. Most
records are simpler than that: their element literals name a model variable
at indexes that are sums of forall names times integers plus integers
("x(i,j + 1)", "x(2 * i,3)"), and their auxiliaries follow the numbering of
the record's blocks. Such a record is numbered here for every repetition at
once, with the same numbers, clause order and literal order as the general
path, and handed to the storage in one call per kind of clause.

`dump_batch` declines (returns None, having changed nothing) whatever it does
not cover exactly: other index texts, indexes out of range, a literal that
would be 0, warnings the general path would log, few repetitions. The caller
then takes the general path, which also gives the errors and their texts.
"""

import keyword
import math
import re
import typing as tp

import numpy as np

# Below this many repetitions the general path is as fast.
MIN_REPETITIONS = 32

# Index arithmetic stays far inside 64 bits: at most 8 terms, each a forall
# value below 2**31 times a factor below 2**24, plus constants below 2**31.
_OPERAND_LIMIT = 2 ** 31
_FACTOR_LIMIT = 2 ** 24
_TERM_LIMIT = 8
_LITERAL_LIMIT = 2 ** 31 - 1
# Beyond this the general path decides what happens (it fails the same way).
_REPETITION_LIMIT = 2 ** 31

_ELEMENT_RE = re.compile(r"(-?)([A-Za-z_][A-Za-z0-9_]*)\(([^()]*)\)\Z")
_AUXILIARY_RE = re.compile(r"'(~?)(_pbct_aux|_bxpr_aux)_([0-9]+)'\Z")
_TOKEN_RE = re.compile(r"\s*(?:(0|[1-9][0-9]*)(?![0-9A-Za-z_.])|([A-Za-z_][A-Za-z0-9_]*)|([-+*]))")


class _Decline(Exception):
    """The record is left to the general path."""


def _tokens(text: str) -> tp.List[tp.Tuple[str, tp.Any]]:
    result = []
    position = 0
    text = text.rstrip()
    while position < len(text):
        match = _TOKEN_RE.match(text, position)
        if match is None:
            raise _Decline()
        number, name, operator = match.groups()
        if number is not None:
            result.append(("number", int(number)))
        elif name is not None:
            result.append(("name", name))
        else:
            result.append(("op", operator))
        position = match.end()
    return result


def _linear_index(text: str, foralls: tp.Set[str]) -> tp.Tuple[tp.Dict[str, int], int]:
    """An index text as integer coefficients of forall names plus a constant.

    Accepts sums and differences of terms, each term a product of integers
    with at most one forall name, each factor with optional signs in front;
    the value is the one Python gives the text for integer foralls.
    """
    tokens = _tokens(text)
    coefficients: tp.Dict[str, int] = {}
    constant = 0
    position = 0

    def factor():
        nonlocal position
        sign = 1
        while position < len(tokens) and tokens[position] in (("op", "-"), ("op", "+")):
            sign = -sign if tokens[position][1] == "-" else sign
            position += 1
        if position == len(tokens):
            raise _Decline()
        kind, value = tokens[position]
        position += 1
        if kind == "number":
            return sign * value, None
        if kind == "name" and value in foralls and not keyword.iskeyword(value):
            return sign, value
        raise _Decline()

    def term():
        nonlocal position
        value, name = factor()
        while position < len(tokens) and tokens[position] == ("op", "*"):
            position += 1
            other, other_name = factor()
            if name is not None and other_name is not None:
                raise _Decline()
            value *= other
            name = name or other_name
            if abs(value) >= _OPERAND_LIMIT:
                raise _Decline()
        if abs(value) >= (_FACTOR_LIMIT if name is not None else _OPERAND_LIMIT):
            raise _Decline()
        return value, name

    sign = 1
    terms = 0
    while True:
        terms += 1
        if terms > _TERM_LIMIT:
            raise _Decline()
        value, name = term()
        if name is None:
            constant += sign * value
        else:
            coefficients[name] = coefficients.get(name, 0) + sign * value
        if position == len(tokens):
            break
        kind, operator = tokens[position]
        if kind != "op" or operator == "*":
            raise _Decline()
        sign = -1 if operator == "-" else 1
        position += 1
    if abs(constant) >= _OPERAND_LIMIT:
        raise _Decline()
    return coefficients, constant


class _Grid:
    """The forall values of every repetition, one column per forall name;
    the first forall runs slowest, as in nested loops."""

    def __init__(self, foralls: tp.Dict[str, tp.Sequence[int]]):
        self.values = {name: np.asarray(values, dtype=np.int64) for name, values in foralls.items()}
        sizes = [len(v) for v in self.values.values()]
        self.repetitions = math.prod(sizes)
        if self.repetitions > _REPETITION_LIMIT:
            raise _Decline()
        self._layout = {}
        before = 1
        for position, name in enumerate(self.values):
            after = math.prod(sizes[position + 1:])
            self._layout[name] = (before, after)
            before *= sizes[position]
        self._columns: tp.Dict[str, np.ndarray] = {}

    def column(self, name: str) -> np.ndarray:
        if name not in self._columns:
            before, after = self._layout[name]
            self._columns[name] = np.tile(np.repeat(self.values[name], after), before)
        return self._columns[name]


def _forall_values_fit(foralls) -> bool:
    for name, values in foralls.items():
        if not isinstance(name, str) or not name.isidentifier() or keyword.iskeyword(name):
            return False
        if type(values) is range:
            if len(values) and max(abs(values[0]), abs(values[-1])) >= _OPERAND_LIMIT:
                return False
        elif type(values) in (list, tuple):
            if not all(type(v) is int and -_OPERAND_LIMIT < v < _OPERAND_LIMIT for v in values):
                return False
        else:
            return False
    return True


def _element_column(text: str, eval_state, grid: _Grid, forall_names, cache) -> np.ndarray:
    match = _ELEMENT_RE.match(text)
    if match is None:
        raise _Decline()
    sign, name, arguments = match.groups()
    variable = eval_state.get(name)
    numbers_of = getattr(variable, "element_numbers", None)
    if name in forall_names or numbers_of is None:
        raise _Decline()
    key = (name, arguments)
    if key not in cache:
        items = []
        if arguments.strip():
            for argument in arguments.split(","):
                coefficients, constant = _linear_index(argument, forall_names)
                item = constant
                for forall, coefficient in coefficients.items():
                    if coefficient:
                        item = item + coefficient * grid.column(forall)
                items.append(item)
        numbers = numbers_of(items)
        if numbers is None:
            raise _Decline()
        cache[key] = numbers
    numbers = cache[key]
    return -numbers if sign else numbers


def dump_batch(a, mapping: tp.Dict[str, int], pbct_aux: str, bxpr_aux: str) -> tp.Optional[bool]:
    """Numbers record `a` for all its repetitions and adds its clauses to
    `a.cnf_stor`, filling `mapping` with its auxiliaries; None when declined."""
    foralls = a.foralls
    # Small records are left to the general path before anything is built.
    # The general path writes the values as text and reads them back: exact
    # ranges, lists and tuples of ints come back as they were.
    if not isinstance(foralls, dict) or not all(type(v) in (range, list, tuple) for v in foralls.values()):
        return None
    if math.prod(len(v) for v in foralls.values()) < MIN_REPETITIONS:
        return None
    if not _forall_values_fit(foralls) or ("range" in a.eval_state and any(
            isinstance(v, range) for v in foralls.values())):
        return None
    try:
        grid = _Grid(foralls)
        clauses = _number_clauses(a, grid, pbct_aux, bxpr_aux)
        weights = _clause_weights(a.weights, len(clauses))
    except _Decline:
        return None
    # The auxiliaries in the order the general path meets them.
    auxiliaries = []
    for _, clause_auxiliaries in clauses:
        for entry in clause_auxiliaries:
            if entry not in auxiliaries:
                auxiliaries.append(entry)
    hard = [column for (column, _), w in zip(clauses, weights) if w == 0]
    soft = [(column, w) for (column, _), w in zip(clauses, weights) if w != 0]
    if hard:
        lits, offsets = _flatten(hard, grid.repetitions)
        a.cnf_stor.add_hard_clauses(lits, offsets)
    if soft:
        lits, offsets = _flatten([column for column, _ in soft], grid.repetitions)
        a.cnf_stor.add_soft_clauses(lits, offsets, np.tile(np.asarray([w for _, w in soft], dtype=np.float64),
                                                            grid.repetitions))
    if auxiliaries:
        block = a.shift_pb_variable + a.shift_bx_variable
        for repetition in range(grid.repetitions):
            base = a.init_shift_variable + repetition * block
            for marker, index, offset in auxiliaries:
                mapping[f"{marker}[{a.num_formula},{repetition},{index}]"] = base + offset
    return True


def _clause_weights(weights, count: int) -> tp.List[tp.Union[int, float]]:
    if weights is None:
        return [0] * count
    if len(weights) < count:
        raise _Decline()
    chosen = list(weights[:count])
    for w in chosen:
        # The storage refuses what is not finite: the general path reports it.
        if not ((type(w) is int and abs(w) < 2 ** 1000) or (type(w) is float and math.isfinite(w))):
            raise _Decline()
    return chosen


def _number_clauses(a, grid: _Grid, pbct_aux: str, bxpr_aux: str):
    """Per clause: its literal matrix (one row per repetition, literals sorted
    by variable as the general path sorts them) and its auxiliaries."""
    forall_names = set(a.foralls)
    block = a.shift_pb_variable + a.shift_bx_variable
    # The first number of each repetition's auxiliary block.
    bases = a.init_shift_variable + block * np.arange(grid.repetitions, dtype=np.int64)
    cache: tp.Dict[tp.Any, np.ndarray] = {}
    result = []
    for clause in a.template_constraint:
        columns = []
        clause_auxiliaries = []
        for text in clause:
            if not isinstance(text, str):
                raise _Decline()
            auxiliary = _AUXILIARY_RE.match(text)
            if auxiliary is None:
                column = _element_column(text, a.eval_state, grid, forall_names, cache)
            else:
                negation, marker, index = auxiliary.groups()
                index = int(index)
                if marker == bxpr_aux:
                    if grid.repetitions > 1 and a.shift_bx_variable < index:
                        raise _Decline()  # the general path warns about it
                    offset = a.shift_pb_variable + index
                else:
                    offset = index
                clause_auxiliaries.append((marker, index, offset))
                column = bases + offset
                if negation:
                    column = -column
            columns.append(np.broadcast_to(column, (grid.repetitions,)))
        if not columns:
            raise _Decline()
        matrix = np.stack(columns, axis=1)
        if matrix.size and (not matrix.all() or np.abs(matrix).max() > _LITERAL_LIMIT):
            raise _Decline()  # 0 or a number beyond the storage's literals
        if matrix.shape[1] > 1:
            order = np.argsort(np.abs(matrix), axis=1, kind="stable")
            matrix = np.take_along_axis(matrix, order, axis=1)
        result.append((matrix, clause_auxiliaries))
    return result


def _flatten(matrices: tp.Sequence[np.ndarray], repetitions: int) -> tp.Tuple[np.ndarray, np.ndarray]:
    """Clause after clause within a repetition, repetition after repetition."""
    lits = np.concatenate(matrices, axis=1).astype(np.int32).ravel()
    lengths = np.tile(np.asarray([m.shape[1] for m in matrices], dtype=np.int64), repetitions)
    offsets = np.zeros(len(lengths) + 1, dtype=np.int64)
    np.cumsum(lengths, out=offsets[1:])
    return lits, offsets


def check_forall_reach(template_constraint, foralls, variables) -> None:
    """Raises the IndexError of the first out-of-range element before any
    repetition is made: for an element index that is a sum of forall names
    times integers plus an integer, the smallest and largest values over
    ranges, lists and tuples of ints are those of real repetitions (each
    forall at one end of its values), so an index outside its dimension
    there fails the constraint however long the foralls are."""
    if not isinstance(foralls, dict) or not foralls:
        return
    extremes = {}
    for name, values in foralls.items():
        if type(values) not in (range, list, tuple) or not all(type(v) is int for v in _ends(values)):
            return
        if len(values) == 0:
            return  # no repetition at all
        ends = _ends(values)
        extremes[name] = (min(ends), max(ends))
    names = set(foralls)
    for clause in template_constraint:
        for text in clause:
            match = _ELEMENT_RE.match(text) if isinstance(text, str) else None
            if match is None:
                continue
            _, name, arguments = match.groups()
            variable = variables.get(name)
            checks = getattr(variable, "indexes", None)
            if name in names or not isinstance(checks, dict) or not arguments.strip():
                continue
            arguments = arguments.split(",")
            if len(arguments) != len(checks):
                continue
            for argument, (index_name, size) in zip(arguments, checks.items()):
                try:
                    coefficients, constant = _linear_index(argument, names)
                except _Decline:
                    continue
                low = high = constant
                for forall, coefficient in coefficients.items():
                    a, b = coefficient * extremes[forall][0], coefficient * extremes[forall][1]
                    low, high = low + min(a, b), high + max(a, b)
                for value in (low, high):
                    if not 0 <= value < size:
                        raise IndexError(f"Index {index_name}={value} of variable '{name}' is out of range [0, {size})")


def _ends(values):
    """The first and last values of a range (its extremes), or all values of a list."""
    if type(values) is range:
        return [values[0], values[-1]] if len(values) else []
    return list(values)

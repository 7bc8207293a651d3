import copy as _copy
import typing as tp

import numpy as np

from .expressions import VariableProxy


class Index(object):
    def __init__(self, name: str, expression: tp.Optional[str] = None):
        self.name = name
        self.expression = name if expression is None else expression

    def __add__(self, shift):
        return Index(self.name, f"{self.name} + {shift}")

    def __sub__(self, shift):
        return Index(self.name, f"{self.name} - {shift}")

    def __rmul__(self, shift):
        return Index(self.name, f"{shift} * {self.name}")

    def __str__(self):
        return self.expression


class Variable(object):
    def __init__(self, name: str, indexes: tp.Dict[str, int], st_shift: int, owner=None):
        self.name = name
        # The model that declared the variable: its constraints only take
        # their own model's variables.
        self.owner = owner
        self.indexes = indexes
        self.st_shift = st_shift
        # Row-major strides: the last index runs fastest.
        strides = [1]
        for size in reversed(list(indexes.values())):
            strides.append(strides[-1] * size)
        strides.pop()
        self.shifts = list(reversed(strides))
        # Fixed with the strides: the checks of a call use the same sizes.
        self._checks = tuple(zip(self.shifts, indexes.values(), indexes.keys()))

    def __getitem__(self, items):
        if isinstance(items, tp.Sequence):
            text = self.name + "(" + ",".join(str(item) for item in items) + ")"
        else:
            text = f"{self.name}({items})"
        return VariableProxy(text, self.owner)

    def __call__(self, *items) -> int:
        checks = self._checks
        if len(items) != len(checks):
            raise TypeError()
        number = self.st_shift
        for item, (stride, size, index_name) in zip(items, checks):
            if not isinstance(item, int):
                raise TypeError()
            # An index outside its dimension would silently name an element of
            # another dimension or of another variable.
            if not 0 <= item < size:
                raise IndexError(f"Index {index_name}={item} of variable '{self.name}' is out of range [0, {size})")
            number += stride * item
        return number

    def element_numbers(self, items):
        """The numbers of many elements at once: each item is an int or an
        integer array (all arrays of one length). None where a call with
        the same indexes would raise."""
        checks = self._checks
        if len(items) != len(checks):
            return None
        number = self.st_shift
        for item, (stride, size, _) in zip(items, checks):
            if isinstance(item, np.ndarray):
                if item.dtype.kind != "i" or (item.size and (item.min() < 0 or item.max() >= size)):
                    return None
            elif type(item) is not int or not 0 <= item < size:
                return None
            number = number + stride * item
        return number

    def element_names(self) -> tp.List[str]:
        """The names of `map`, in ascending number."""
        # Built a dimension at a time (last index fastest), which keeps the
        # per-element work to one text concatenation.
        names = [self.name + "["]
        sizes = list(self.indexes.values())
        for position, size in enumerate(sizes):
            end = "]" if position + 1 == len(sizes) else ","
            parts = [str(i) + end for i in range(size)]
            names = [prefix + part for prefix in names for part in parts]
        return names if sizes else [self.name + "[]"]

    def add_map_to(self, names: tp.Dict[str, int]) -> None:
        """Adds the entries of `map` to `names`, as names.update(self.map) would."""
        own = self.element_names()
        names.update(zip(own, range(self.st_shift, self.st_shift + len(own))))

    @property
    def map(self) -> tp.Dict[str, int]:
        own = self.element_names()
        return dict(zip(own, range(self.st_shift, self.st_shift + len(own))))

    def copy(self):
        return Variable(self.name, _copy.deepcopy(self.indexes), self.st_shift, self.owner)

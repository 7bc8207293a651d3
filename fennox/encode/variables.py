import copy as _copy
import itertools
import typing as tp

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
    def __init__(self, name: str, indexes: tp.Dict[str, int], st_shift: int):
        self.name = name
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
        return VariableProxy(text)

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

    @property
    def map(self) -> tp.Dict[str, int]:
        result = {}
        number = self.st_shift
        for combination in itertools.product(*(range(size) for size in self.indexes.values())):
            result[self.name + "[" + ",".join(str(i) for i in combination) + "]"] = number
            number += 1
        return result

    def copy(self):
        return Variable(self.name, _copy.deepcopy(self.indexes), self.st_shift)

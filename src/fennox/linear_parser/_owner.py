"""Which model the variables of an expression belong to.

A column is a plain index into its model's storage: a variable of one model
used in another would silently stand for that model's column of the same
index. Every expression made from variables therefore remembers the storage
of their model and one column that brought it in; combining the variables of
two models, or giving a model an expression of another one, is refused.
Expressions built from bare indexes (from_terms, set_var) belong to no model
and are taken by any.
"""
from __future__ import annotations

import functools
from typing import Optional

from ..core.yv_logger import log_e


class Owner:
    """The storage of a model and one of its columns used in an expression."""

    __slots__ = ("storage", "column")

    def __init__(self, storage, column: int) -> None:
        self.storage = storage
        self.column = int(column)

    def variable_text(self) -> str:
        try:
            name = self.storage.get_var_name(self.column)
        except Exception:  # a column the storage no longer has
            name = "#" + str(self.column)
        return "<" + str(name) + "> of model <" + str(self.storage.get_model_name()) + ">"


def _refuse(message: str):
    log_e(message)
    raise ValueError(message)


def owner_of(obj) -> Optional[Owner]:
    """The owner of an expression, a variable or a variable array; None for anything else."""
    if isinstance(obj, Owner):
        return obj
    owner = getattr(obj, "_owner", None)
    if owner is not None:
        return owner
    column_of = getattr(obj, "_owner_column", None)
    if callable(column_of):
        column = column_of()
        if column is not None:
            return Owner(obj._lp_storage, column)
    return None


def joint_owner(*items) -> Optional[Owner]:
    """The one owner of the items (None when none has one); ValueError when two models meet."""
    found = None
    for item in items:
        owner = owner_of(item)
        if owner is None:
            continue
        if found is None:
            found = owner
        elif owner.storage is not found.storage:
            _refuse("Variable " + owner.variable_text() + " cannot be combined with variable "
                    + found.variable_text() + ": an expression holds the variables of one model only")
    return found


def keeps_owner(method):
    """Gives the result of an operation the owner of its operands (refusing two models)."""
    @functools.wraps(method)
    def tracked(self, *args, **kwargs):
        owner = joint_owner(self, *args)
        result = method(self, *args, **kwargs)
        if owner is not None and hasattr(type(result), "_owner"):
            result._owner = owner
        return result
    return tracked


def check_model_owner(obj, storage, what: str) -> None:
    """ValueError when `obj` holds variables of a model other than the one of `storage`."""
    owner = owner_of(obj)
    if owner is not None and owner.storage is not storage:
        _refuse("Variable " + owner.variable_text() + " is used in " + what + " of model <"
                + str(storage.get_model_name()) + ">: a model takes only its own variables")

from importlib import import_module as _import_module

from .linear_parser.linear_model import LinearModel
from .linear_parser.lp_variable import Variable, VariableArray
from .linear_parser.linear_expression import LinearExpression, quicksum
from .linear_parser.linear_expression_array import LinearExpressionArray
from .linear_parser.quad_expression import QuadExpression
from .version import yv_version

__all__ = ["Model", "Sum", "SumIt", "And", "AndIt", "Or", "OrIt", "Xor", "XorIt", "Equiv", "Implication",
           "IfThenElse", "pow_expression", "Zero", "One", "LinearModel", "Variable", "VariableArray",
           "LinearExpression", "LinearExpressionArray", "QuadExpression", "quicksum"]
__version__ = yv_version

# The logic-model names come from their modules on first use, so that a
# program building linear models does not pay for importing them.
_LATER = {"Model": ".encode.model"}
_LATER.update((name, ".encode.expressions") for name in __all__[1:15])


def __getattr__(name):
    module = _LATER.get(name)
    if module is None:
        raise AttributeError(f"module {__name__!r} has no attribute {name!r}")
    value = getattr(_import_module(module, __name__), name)
    globals()[name] = value
    return value


def __dir__():
    return sorted(set(globals()) | set(_LATER))

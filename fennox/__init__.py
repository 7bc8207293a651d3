# The satisfiability side (Model and the expression classes of fennox.encode)
# joins this body, ahead of the linear names, once it is built.
from .linear_parser.linear_model import LinearModel
from .linear_parser.lp_variable import Variable, VariableArray
from .linear_parser.linear_expression import LinearExpression, quicksum
from .linear_parser.linear_expression_array import LinearExpressionArray
from .linear_parser.quad_expression import QuadExpression
from .version import yv_version

__all__ = ["LinearModel", "Variable", "VariableArray", "LinearExpression", "LinearExpressionArray", "QuadExpression",
           "quicksum"]
__version__ = yv_version

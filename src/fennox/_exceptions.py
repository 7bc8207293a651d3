class VariableError(Exception):
    """The variable cannot be created"""


class TargetError(Exception):
    """Target entry error"""


class FormulaError(Exception):
    """"""


class BuildError(Exception):
    """"""


class SolverError(Exception):
    """"""


class RelaxationWarning(UserWarning):
    """The solver answered the LP relaxation: integrality or semi-continuity was ignored"""

import ast

import velmar.brisel.bxpr as bx
import velmar.brisel.pbct as pb

from fennox.core.yv_logger import *  # noqa: F401,F403

# Where a comparison stands in the whole formula. Its clauses carry
# auxiliary variables that are read as "some values exist", which is the
# comparison only where the whole can but gain from it being true: under a
# negation the clauses of its negation are used, and on both sides (xor,
# equivalence, a condition) a variable that definitions tie to it.
POSITIVE = 1
NEGATIVE = -1
BOTH_SIDES = 0


class FormulaPB(object):
    def __init__(self, expression, comparator, *border):
        self.expression = expression
        self.comparator = comparator
        self.border = border

    def to_bx(self, manager, side=POSITIVE):
        log_d("FormulaPB before to_bx: " + str(self.expression))  # noqa: F405
        pb_expression = self.expression.to_pb()
        pb_constraint = pb.PBConstraint(pb_expression, self.comparator, *self.border)
        if side == POSITIVE:
            bx_formula = _clauses_to_bx(manager, _encode(manager, pb_constraint))
        else:
            bx_formula = self.__not_only_positive(manager, pb_expression, pb_constraint, side)
        log_d("Bx formula from FormulaPB: " + str(bx_formula))  # noqa: F405
        return bx_formula

    def __not_only_positive(self, manager, pb_expression, pb_constraint, side):
        # The negation: the sum below the lower bound or above the upper one.
        has_lower = self.comparator != pb.Comparator_type.LEQ
        has_upper = self.comparator != pb.Comparator_type.GEQ
        below = pb.PBConstraint(pb_expression, pb.Comparator_type.LEQ, pb_constraint.get_geq() - 1) if has_lower else None
        above = pb.PBConstraint(pb_expression, pb.Comparator_type.GEQ, pb_constraint.get_leq() + 1) if has_upper else None
        if side == NEGATIVE:
            parts = [_clauses_to_bx(manager, _encode(manager, c)) for c in (below, above) if c is not None]
            return ~bx.or_s(parts)
        # r implies the comparison and not r its negation, where b picks the
        # side of an equality's negation.
        r = manager.pb_var_manager.get_variable()
        b = manager.pb_var_manager.get_variable() if has_lower and has_upper else None
        clauses = _encode(manager, pb_constraint, [-r])
        if below is not None:
            clauses += _encode(manager, below, [r] if b is None else [r, b])
        if above is not None:
            clauses += _encode(manager, above, [r] if b is None else [r, -b])
        manager.definitions.append(_clauses_to_bx(manager, clauses))
        return manager.get_pb_var(r)

    def to_maxsat(self, manager, minimization):
        log_d("FormulaPB before to_maxsat: " + str(self.expression))  # noqa: F405
        weights = []
        maxsat_formula = []
        for var_idx, weight in self.expression.to_maxsat():
            weights.append(abs(weight))
            v = manager.get_pb_var(var_idx)
            if weight > 0:
                maxsat_formula.append(~v if minimization else v)
            else:
                maxsat_formula.append(v if minimization else ~v)
        return bx.and_(maxsat_formula), weights


def _encode(manager, pb_constraint, guards=()):
    """The clauses of the constraint, each with the guard literals appended."""
    formula = pb.VectorClauseDatabase(manager.pb_config)
    pb2cnf = pb.pb2cnf(manager.pb_config)
    pb2cnf.encode2(pb_constraint, formula, manager.pb_var_manager)
    return [list(clause) + list(guards) for clause in formula.get_clauses()]


def _clauses_to_bx(manager, clauses):
    disjunctions = []
    for clause in clauses:
        literals = [manager.get_pb_var(lit) if lit > 0 else ~manager.get_pb_var(-lit) for lit in clause]
        disjunctions.append(bx.or_s(literals))
    return bx.and_s(disjunctions)


_SAME_SIDE = {"and_s", "or_s", "and_", "or_"}
_IMPLICATIONS = {"impl_s", "impl"}
_CHOICES = {"ite_s", "ite"}


def _flip(side):
    return -side


def _bx_operation(call):
    function = call.func
    if isinstance(function, ast.Attribute) and isinstance(function.value, ast.Name) and function.value.id == "bx":
        return function.attr
    return None


def _is_comparison(call):
    function = call.func
    return (isinstance(function, ast.Attribute) and function.attr == "to_bx"
            and isinstance(function.value, ast.Call) and isinstance(function.value.func, ast.Name)
            and function.value.func.id == "FormulaPB")


def _mark(node, side):
    if isinstance(node, ast.Call) and _is_comparison(node):
        node.keywords = [k for k in node.keywords if k.arg != "side"]
        if side != POSITIVE:
            node.keywords.append(ast.keyword(arg="side", value=ast.Constant(side)))
        return
    if isinstance(node, ast.UnaryOp) and isinstance(node.op, (ast.Invert, ast.Not)):
        _mark(node.operand, _flip(side))
        return
    if isinstance(node, ast.BinOp) and isinstance(node.op, (ast.BitAnd, ast.BitOr)):
        _mark(node.left, side)
        _mark(node.right, side)
        return
    if isinstance(node, (ast.List, ast.Tuple)):
        for element in node.elts:
            _mark(element, side)
        return
    if isinstance(node, (ast.ListComp, ast.GeneratorExp)):
        _mark(node.elt, side)
        for generator in node.generators:
            _mark(generator, BOTH_SIDES)
        return
    if isinstance(node, ast.Call):
        operation = _bx_operation(node)
        for position, argument in enumerate(node.args):
            if operation in _SAME_SIDE:
                argument_side = side
            elif operation in _IMPLICATIONS:
                argument_side = _flip(side) if position == 0 else side
            elif operation in _CHOICES:
                argument_side = BOTH_SIDES if position == 0 else side
            else:
                argument_side = BOTH_SIDES
            _mark(argument, argument_side)
        _mark(node.func, BOTH_SIDES)
        for keyword in node.keywords:
            _mark(keyword.value, BOTH_SIDES)
        return
    for child in ast.iter_child_nodes(node):
        _mark(child, BOTH_SIDES)


def compile_constraint(text: str):
    """The constraint text compiled for evaluation, each comparison told
    where it stands in the whole formula."""
    tree = ast.parse(text, "<string>", "eval")
    _mark(tree.body, POSITIVE)
    return compile(ast.fix_missing_locations(tree), "<string>", "eval")

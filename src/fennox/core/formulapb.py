import velmar.brisel.bxpr as bx
import velmar.brisel.pbct as pb

from fennox.core.yv_logger import *  # noqa: F401,F403


class FormulaPB(object):
    def __init__(self, expression, comparator, *border):
        self.expression = expression
        self.comparator = comparator
        self.border = border

    def to_bx(self, manager):
        log_d("FormulaPB before to_bx: " + str(self.expression))  # noqa: F405
        pb_expression = self.expression.to_pb()
        pb_constraint = pb.PBConstraint(pb_expression, self.comparator, *self.border)
        formula = pb.VectorClauseDatabase(manager.pb_config)
        pb2cnf = pb.pb2cnf(manager.pb_config)
        pb2cnf.encode2(pb_constraint, formula, manager.pb_var_manager)
        clauses = formula.get_clauses()
        disjunctions = []
        for clause in clauses:
            literals = [manager.get_pb_var(lit) if lit > 0 else ~manager.get_pb_var(-lit) for lit in clause]
            disjunctions.append(bx.or_s(literals))
        bx_formula = bx.and_s(disjunctions)
        log_d("Bx formula from FormulaPB: " + str(bx_formula))  # noqa: F405
        return bx_formula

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

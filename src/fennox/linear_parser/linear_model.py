from __future__ import annotations

import math
import warnings
from typing import Dict, List, Optional, Sequence, Tuple, Union, overload

import numpy as np

import velmar.brisel as bw

from ..core.yv_logger import *  # noqa: F401,F403
from .._exceptions import *  # noqa: F401,F403
from .lp_variable import Variable, VariableArray
from .linear_expression import LinearExpression
from .linear_expression_array import LinearExpressionArray
from .quad_expression import QuadExpression
from ._lp_common import *  # noqa: F401,F403
from ._rows import Rows
from ._owner import check_model_owner

_ROW_INEQ_TYPES = (bw.ineq_type.equality, bw.ineq_type.less_equal, bw.ineq_type.greater_equal)
_ROW_TYPE_CODES = (0, 1, 2)

_NO_SOLUTION = "There is no solution to the problem. Run 'solve()' to find it"

# Outcomes that leave no objective value, whatever point the solver kept.
_NO_OPTIMUM = {int(bw.result_status.infeasible), int(bw.result_status.unsat_core), int(bw.result_status.unbounded)}

# Outcomes of a run that failed or refused the model: no objective value.
_FAILED = {int(bw.result_status.error), int(bw.result_status.abort), -5}

# The solvers that answer the LP relaxation of a model with integer columns.
_RELAXING = (bw.algorithm_type.kova,)

# The outcomes that answer something of the model solved, by their printed names;
# what such a solver answers of a model with integer columns is an answer of its relaxation.
_MODEL_ANSWERS = {int(bw.result_status.feasible): "FEASIBLE", int(bw.result_status.infeasible): "INFEASIBLE",
                  int(bw.result_status.unsat_core): "UNSAT_CORE", int(bw.result_status.unbounded): "UNBOUNDED",
                  int(bw.result_status.optimum): "OPTIMUM", int(bw.result_status.timeout): "TIMEOUT"}

# The solvers that read model files only and never see a LinearModel's storage.
_FILES_ONLY = {bw.algorithm_type.scip: "The scip component reads model files only: a LinearModel cannot be solved "
                                       "with algorithm_type.scip. Give SCIP the model as an LP or MPS file "
                                       "(manager.set_lp_file), or solve it with LINH"}


def _fail(exc_type, message: str):
    log_e(message)  # noqa: F405
    raise exc_type(message)


class LinearModel:
    """An interface for initializing and solving a MILP problem with a quadratic objective function"""

    def __init__(self, bmanager: "bw.manager", name: "str" = "", algorithm_type: "bw.algorithm_type" = None) -> "None":
        self._melqo_manager = bmanager
        self._lp_storage = bw.lp_storage()
        self._lp_storage.set_model_name(name)
        self._algo_type = bw.algorithm_type.linh if algorithm_type is None else algorithm_type
        bmanager.set_witness_interpreter(bw.witness_interpreter())
        self._variables = {}
        self._result_code = None
        self._solution = None
        self._solution_x = None
        log_i(" python version : " + bw.get_python_version())  # noqa: F405
        log_i("  LP model name : " + self._lp_storage.get_model_name())  # noqa: F405

    # ------------------------------------------------------------ name, storage and facts

    def get_name(self) -> "str":
        return self._lp_storage.get_model_name()

    def set_name(self, name: "str") -> "None":
        self._lp_storage.set_model_name(str(name))

    @property
    def name(self) -> "str":
        return self.get_name()

    @name.setter
    def name(self, value: "str"):
        self.set_name(value)

    @property
    def storage(self):
        """the wrapped native <bw.lp_storage> object: the whole input model"""
        return self._lp_storage

    def get_storage(self):
        return self._lp_storage

    @property
    def manager(self):
        return self._melqo_manager

    def get_variable_count(self) -> "int":
        """number of variables (columns)"""
        return int(self._lp_storage.get_col_count())

    def get_constraint_count(self) -> "int":
        """number of constraints (rows)"""
        return int(self._lp_storage.get_row_count())

    def get_variable_block_count(self) -> "int":
        return int(self._lp_storage.get_var_block_info_count())

    def get_nonzero_count(self) -> "int":
        """number of non-zero cells of the constraint matrix"""
        return int(self._lp_storage.get_cell_count())

    def is_mip(self) -> "bool":
        return self._lp_storage.is_mip()

    def is_empty(self) -> "bool":
        return self._lp_storage.is_empty()

    def validate(self) -> "bool":
        """check the whole model data (bounds, counters, column infos)"""
        return self._lp_storage.validate_data()

    def show_data(self) -> "str":
        return self._lp_storage.to_string_ex()

    def to_string(self) -> "str":
        return self._lp_storage.to_string()

    def __repr__(self) -> "str":
        return (f"LinearModel(name={self.get_name()}, vars={self.get_variable_count()}, "
                f"rows={self.get_constraint_count()}, nonzeros={self.get_nonzero_count()}, "
                f"sense={self._lp_storage.get_objective_sense_str()})")

    # ------------------------------------------------------------ variable creation

    @overload
    def create_variable(self, name: "str", variable_type: "bw.var_type" = ..., lower_bound: "float" = ...,
                        upper_bound: "float" = ..., shape: "None" = ..., vtype: "Optional[bw.var_type]" = ...,
                        lb: "Optional[float]" = ..., ub: "Optional[float]" = ...) -> "Variable":
        ...

    @overload
    def create_variable(self, name: "str", variable_type: "bw.var_type" = ..., lower_bound: "float" = ...,
                        upper_bound: "float" = ..., *, shape: "Sequence[int]", vtype: "Optional[bw.var_type]" = ...,
                        lb: "Optional[float]" = ..., ub: "Optional[float]" = ...) -> "VariableArray":
        ...

    def create_variable(self, name: "str", variable_type=bw.var_type.floating, lower_bound=0.0,
                        upper_bound=INFINITY, shape: "Optional[Sequence[int]]" = None, vtype=None, lb=None,  # noqa: F405
                        ub=None) -> "Union[Variable, VariableArray]":
        """One variable when shape is None, otherwise an array of variables.

        vtype, lb and ub are short aliases of variable_type, lower_bound and
        upper_bound; for an array each of them may be a single value for the
        whole array or a sequence with an individual value for every variable,
        in the row-major order of the shape.
        """
        var_type = vtype if vtype is not None else variable_type
        lower = lb if lb is not None else lower_bound
        upper = ub if ub is not None else upper_bound
        dims = [1] if shape is None else [int(d) for d in shape]
        log_i("New variable: name = <" + str(name) + ">, shape = " + str(dims) + ", type = " + str(var_type)  # noqa: F405
              + ", bounds = [" + str(lower) + ", " + str(upper) + "]")
        if len(dims) == 1 and dims[0] == 1:
            var = Variable(self._lp_storage, self)
            var_type = to_value_list(var_type, 1, "variable_type")[0]  # noqa: F405
            lower = to_value_list(lower, 1, "lower_bound")[0]  # noqa: F405
            upper = to_value_list(upper, 1, "upper_bound")[0]  # noqa: F405
            var._create(name, var_type, lower, upper)
        else:
            var = VariableArray(self._lp_storage, self)
            var._create(name, dims, var_type, lower, upper)
        self._variables[name] = var
        return var

    def add_var(self, name, variable_type=bw.var_type.floating, lower_bound=0.0,
                upper_bound=INFINITY) -> "Variable":  # noqa: F405
        return self.create_variable(name, variable_type, lower_bound, upper_bound)

    def add_vars(self, name, shape, variable_type=bw.var_type.floating, lower_bound=0.0,
                 upper_bound=INFINITY) -> "VariableArray":  # noqa: F405
        return self.create_variable(name, variable_type, lower_bound, upper_bound, shape=shape)

    create_variables = create_variable

    # ------------------------------------------------------------ lookup

    def get_variable(self, name: "str"):
        if name in self._variables:
            return self._variables[name]
        info = self._lp_storage.get_var_block_by_name(name)
        if info.get_var_block_index() == NO_INDEX:  # noqa: F405
            log_w("Variable with name <" + str(name) + "> is not found in the model")  # noqa: F405
            return None
        block, shift, count = int(info.get_var_block_index()), int(info.get_initial_shift()), int(info.get_item_count())
        if count == 1:
            var = Variable(self._lp_storage, self)
            var._wrap(block, shift)
            return var
        arr = VariableArray(self._lp_storage, self)
        arr._wrap(block, np.arange(shift, shift + count, dtype=np.uint64))
        return arr

    def get_variable_by_index(self, var_index: "int"):
        index = check_index(var_index, "get_variable_by_index()")  # noqa: F405
        if index >= self.get_variable_count():
            _fail(IndexError, "[" + str(index) + "] is not a valid variable index ( out of range [0, "
                  + str(self.get_variable_count()) + ") )")
        var = Variable(self._lp_storage, self)
        var._wrap(int(self._lp_storage.get_col_info(index).get_var_block_index()), index)
        return var

    def get_variable_index(self, full_var_name: "str"):
        index = int(self._lp_storage.get_var_index_by_full_name(str(full_var_name)))
        if index == NO_INDEX:  # noqa: F405
            log_w("Variable with full name <" + str(full_var_name) + "> is not found in the model")  # noqa: F405
            return None
        return index

    def get_variable_name(self, var_index: "int") -> "str":
        return self._lp_storage.get_var_name(check_index(var_index, "get_variable_name()"))  # noqa: F405

    def get_variable_names(self) -> "List[str]":
        return [self._lp_storage.get_var_name(i) for i in range(self.get_variable_count())]

    def expr_to_string(self, expr, precision: "int" = 6) -> "str":
        if is_quad(expr):  # noqa: F405
            native = expr if isinstance(expr, bw.quad_expression) else expr.quad_expr
            return expr_to_string(native, self.get_variable_name, precision, True)  # noqa: F405
        return expr_to_string(self._to_constraint_expr(expr, "expr_to_string"), self.get_variable_name,  # noqa: F405
                              precision)

    def get_variables(self) -> "Dict":
        return dict(self._variables)

    def get_variable_block_names(self) -> "List[str]":
        return [self._lp_storage.get_var_block_info(i).get_name() for i in range(self.get_variable_block_count())]

    def get_variable_block_info(self, block):
        if isinstance(block, str):
            info = self._lp_storage.get_var_block_by_name(block)
            if info.get_var_block_index() == NO_INDEX:  # noqa: F405
                log_w("Variable block with name <" + block + "> is not found in the model")  # noqa: F405
                return None
            return info
        index = check_index(block, "get_variable_block_info()")  # noqa: F405
        if index >= self.get_variable_block_count():
            _fail(IndexError, "[" + str(index) + "] is not a valid block index ( out of range [0, "
                  + str(self.get_variable_block_count()) + ") )")
        return self._lp_storage.get_var_block_info(index)

    @staticmethod
    def _block_shape(block_info) -> "Tuple[int, ...]":
        item_count = int(block_info.get_item_count())
        dims = tuple(int(d) for d in block_info.get_shape().get_shape_info())
        total = 1
        for d in dims:
            total *= d
        return dims if dims and total == item_count else (item_count,)

    def get_variable_block(self, block):
        info = self.get_variable_block_info(block)
        if info is None:
            return None
        index, shift, count = int(info.get_var_block_index()), int(info.get_initial_shift()), int(info.get_item_count())
        if count == 1:
            var = Variable(self._lp_storage, self)
            var._wrap(index, shift)
            return var
        arr = VariableArray(self._lp_storage, self)
        arr._wrap(index, np.arange(shift, shift + count, dtype=np.uint64).reshape(self._block_shape(info)))
        return arr

    # ------------------------------------------------------------ block values

    def get_block_values(self, block) -> "Optional[np.ndarray]":
        info = self.get_variable_block_info(block)
        if info is None:
            return None
        values = self.get_solution_values()
        if values is None:
            return None
        shift, count = int(info.get_initial_shift()), int(info.get_item_count())
        if shift + count > values.size:
            _fail(IndexError, "Variable block <" + info.get_name() + "> [" + str(shift) + ", " + str(shift + count)
                  + ") is out of the solution vector size (" + str(values.size) + ")")
        return values[shift:shift + count].reshape(self._block_shape(info))

    def get_all_block_values(self) -> "Dict[str, np.ndarray]":
        out = {}
        for i in range(self.get_variable_block_count()):
            values = self.get_block_values(i)
            if values is not None:
                out[self._lp_storage.get_var_block_info(i).get_name()] = values
        return out

    def block_values_to_string(self, block, precision: "int" = 6) -> "str":
        info = self.get_variable_block_info(block)
        if info is None:
            return "<" + str(block) + "> : variable block is not found"
        name, shape = info.get_name(), self._block_shape(info)
        values = self.get_block_values(block)
        if values is None:
            return name + " " + str(shape) + " = <no solution>"
        return name + " " + str(shape) + " = " + ", ".join(format_number(v, precision)  # noqa: F405
                                                           for v in values.ravel().tolist())

    def solution_to_strings(self, precision: "int" = 6) -> "List[str]":
        return [self.block_values_to_string(i, precision) for i in range(self.get_variable_block_count())]

    def print_solution(self, log_func=None, precision: "int" = 6) -> "None":
        out_func = log_i if log_func is None else log_func  # noqa: F405
        for line in self.solution_to_strings(precision):
            out_func(line)

    # ------------------------------------------------------------ column attributes

    def set_variable_bounds(self, var_index: "int", lower: "_CoefType", upper: "_CoefType") -> "bool":  # noqa: F405
        index = check_index(var_index, "set_variable_bounds()")  # noqa: F405
        low = check_number(lower, "set_variable_bounds(lower)")  # noqa: F405
        upp = check_number(upper, "set_variable_bounds(upper)")  # noqa: F405
        return self._lp_storage.set_var_bound_info(index, low, upp)

    def set_lower_variable_bound(self, var_index: "int", lower: "_CoefType") -> "bool":  # noqa: F405
        index = check_index(var_index, "set_lower_variable_bound()")  # noqa: F405
        return self._lp_storage.set_lower_var_bound(index, check_number(lower, "set_lower_variable_bound()"))  # noqa: F405

    def set_upper_variable_bound(self, var_index: "int", upper: "_CoefType") -> "bool":  # noqa: F405
        index = check_index(var_index, "set_upper_variable_bound()")  # noqa: F405
        return self._lp_storage.set_upper_var_bound(index, check_number(upper, "set_upper_variable_bound()"))  # noqa: F405

    def get_lower_variable_bound(self, var_index: "int") -> "float":
        return self._lp_storage.get_lower_var_bound(check_index(var_index, "get_lower_variable_bound()"))  # noqa: F405

    def get_upper_variable_bound(self, var_index: "int") -> "float":
        return self._lp_storage.get_upper_var_bound(check_index(var_index, "get_upper_variable_bound()"))  # noqa: F405

    def set_variable_type(self, var_index: "int", variable_type: "bw.var_type") -> "bool":
        return self._lp_storage.set_spec_var_type(check_index(var_index, "set_variable_type()"),  # noqa: F405
                                                  variable_type)

    def get_variable_type(self, var_index: "int") -> "bw.var_type":
        return self._lp_storage.get_var_type(check_index(var_index, "get_variable_type()"))  # noqa: F405

    def calc_variables_by_type_count(self, variable_type: "bw.var_type") -> "int":
        return int(self._lp_storage.calc_vars_by_type_count(variable_type))

    def _sync_var_count(self, expr):
        col_count = self.get_variable_count()
        expr_count = int(expr.get_var_count())
        if expr_count == col_count:
            return None
        if expr_count > col_count:
            _fail(BuildError, "Expression <" + expr.get_name() + "> uses " + str(expr_count)  # noqa: F405
                  + " variables, but the model has only " + str(col_count) + " variables (columns)")
        set_expr_var_count(expr, col_count)  # noqa: F405
        return None

    # ------------------------------------------------------------ constraints

    @staticmethod
    def _to_constraint_expr(constraint, ctx: "str"):
        """the native expression of a constraint given as a Variable or a LinearExpression"""
        if is_quad(constraint):  # noqa: F405
            _fail(BuildError, "Quadratic constraints are not supported (" + ctx  # noqa: F405
                  + "); the quadratic part is allowed for the objective function only")
        native = to_lin_expr(constraint)  # noqa: F405
        if native is None:
            _fail(BuildError, "Unknown type of constraint: " + str(type(constraint)) + " (" + ctx + ")")  # noqa: F405
        return native

    @staticmethod
    def _check_row_ineq_type(expr) -> "None":
        """a row of the constraint matrix must be an equality or an inequality"""
        if expr.get_ineq_type() not in _ROW_INEQ_TYPES:
            _fail(BuildError, "Constraint <" + expr.get_name() + "> has no relational operator: "  # noqa: F405
                  "use '==', '<=', '>=' or add_range_constraint()")

    def _check_owner(self, item, what: "str") -> "None":
        """a variable of another model would silently stand for this model's column of the same index"""
        check_model_owner(item, self._lp_storage, what)

    def add_constraint(self, constraint: "LinearExpression", name: "str" = "") -> "int":
        self._check_owner(constraint, "a constraint")
        expr = self._to_constraint_expr(constraint, "add_constraint")
        self._check_row_ineq_type(expr)
        self._sync_var_count(expr)
        index = int(self._lp_storage.add_row_from_expression(expr, str(name)))
        if index == NO_INDEX:  # noqa: F405
            _fail(BuildError, "Constraint <" + (name if name else expr.get_name())  # noqa: F405
                  + "> was not added to the model")
        return index

    def _sync_array_var_count(self, expr_array) -> "None":
        col_count = self.get_variable_count()
        arr_count = int(expr_array.get_var_count())
        if arr_count == col_count:
            return None
        if arr_count > col_count:
            _fail(BuildError, "The array of constraints uses " + str(arr_count)  # noqa: F405
                  + " variables, but the model has only " + str(col_count) + " variables (columns)")
        expr_array.set_var_count(col_count)
        return None

    @staticmethod
    def _build_names(names, count: "int") -> "List[str]":
        if names is None:
            return [""] * count
        if isinstance(names, str):
            if count > 1:
                return [names + "[" + str(i) + "]" for i in range(count)]
            return [names]
        out = [str(n) for n in names]
        if len(out) != count:
            _fail(BuildError, "Constraint count (" + str(count) + ") != name count (" + str(len(out)) + ")")  # noqa: F405
        return out

    def add_constraints(self, constraints, names: "Union[str, Sequence[str], None]" = None) -> "List[int]":
        """add all rows of the array (or of the sequence of expressions) in one call to the solver"""
        self._check_owner(constraints, "a constraint")
        native_array = to_lin_expr_array(constraints)  # noqa: F405
        if native_array is not None:
            row_count = int(native_array.size())
            if row_count:
                self._check_array_relations(native_array, row_count)
                self._sync_array_var_count(native_array)
            payload = native_array
        else:
            if not isinstance(constraints, (list, tuple, np.ndarray)):
                _fail(BuildError, "Unknown type of constraints array: " + str(type(constraints)))  # noqa: F405
            items = constraints.ravel() if isinstance(constraints, np.ndarray) else constraints
            for item in items:
                self._check_owner(item, "a constraint")
            payload = [self._to_constraint_expr(item, "add_constraints") for item in items]
            for expr in payload:
                self._check_row_ineq_type(expr)
                self._sync_var_count(expr)
            row_count = len(payload)
        if row_count == 0:
            log_w("The array of constraints is empty: nothing was added to the model")  # noqa: F405
            return []
        name_list = [] if names is None else self._build_names(names, row_count)
        before = self.get_constraint_count()
        added = self._lp_storage.add_rows_from_expressions(payload, name_list)
        after = self.get_constraint_count()
        if not added or after - before != row_count:
            _fail(BuildError, "Only " + str(after - before) + " of " + str(row_count)  # noqa: F405
                  + " constraints were added to the model: check the relational operator ('==', '<=', '>=') "
                  "of every expression")
        return list(range(before, after))

    def _check_array_relations(self, native_array, row_count: int) -> None:
        # Every item is checked before the storage is touched, so a refused
        # array leaves the model unchanged.
        types = native_array.get_types()
        missing = np.flatnonzero(~np.isin(types, _ROW_TYPE_CODES))
        if missing.size:
            _fail(BuildError, "Only 0 of " + str(row_count) + " constraints were added to the model: "  # noqa: F405
                  "check the relational operator ('==', '<=', '>=') of every expression (item ["
                  + str(int(missing[0])) + "] has none)")

    def add_range_constraint(self, expr, lower: "_CoefType", upper: "_CoefType", name: "str" = "") -> "int":  # noqa: F405
        low = check_number(lower, "add_range_constraint(lower)")  # noqa: F405
        upp = check_number(upper, "add_range_constraint(upper)")  # noqa: F405
        if low > upp:
            _fail(BuildError, "Lower bound (" + str(low) + ") > upper bound (" + str(upp)  # noqa: F405
                  + ") for the range constraint <" + str(name) + ">")
        self._check_owner(expr, "a constraint")
        native = self._to_constraint_expr(expr, "add_range_constraint")
        copy = LinearExpression(bw.linear_expression(native))
        copy.set_bounds(low, upp)
        return self.add_constraint(copy, name)

    def add_range_constraints(self, constraints, lower, upper,
                              names: "Union[str, Sequence[str], None]" = None) -> "List[int]":
        self._check_owner(constraints, "a constraint")
        native_array = to_lin_expr_array(constraints)  # noqa: F405
        if native_array is None:
            _fail(BuildError, "Unknown type of constraints array: " + str(type(constraints))  # noqa: F405
                  + " (add_range_constraints)")
        count = int(native_array.size())
        lows = np.asarray([check_number(v, "add_range_constraints(lower)")  # noqa: F405
                           for v in to_value_list(lower, count, "lower bound")], dtype=np.float64)  # noqa: F405
        upps = np.asarray([check_number(v, "add_range_constraints(upper)")  # noqa: F405
                           for v in to_value_list(upper, count, "upper bound")], dtype=np.float64)  # noqa: F405
        rows = Rows.of(native_array, True)
        wrong = np.flatnonzero(lows > upps)
        if wrong.size:
            k = int(wrong[0])
            _fail(FormulaError, "Lower bound (" + str(float(lows[k])) + ") > upper bound ("  # noqa: F405
                  + str(float(upps[k])) + ") for LinearExpression <" + rows.names[k] + ">")
        rows.lefts, rows.rights = lows, upps
        types = np.full(count, 1, dtype=np.uint8)
        types[upps == INFINITY] = 2  # noqa: F405
        types[lows == upps] = 0
        rows.types = types
        return self.add_constraints(LinearExpressionArray(rows.to_native()), names)

    # ------------------------------------------------------------ rows

    def get_constraint_name(self, row_index: "int") -> "str":
        return self._lp_storage.get_row_name(check_index(row_index, "get_constraint_name()"))  # noqa: F405

    def get_constraint_names(self) -> "List[str]":
        return [self._lp_storage.get_row_name(i) for i in range(self.get_constraint_count())]

    def get_constraint_bounds(self, row_index: "int") -> "Tuple[float, float]":
        index = check_index(row_index, "get_constraint_bounds()")  # noqa: F405
        return (self._lp_storage.get_row_left_border(index), self._lp_storage.get_row_right_border(index))

    def set_constraint_bounds(self, row_index: "int", lower: "_CoefType", upper: "_CoefType") -> "bool":  # noqa: F405
        index = check_index(row_index, "set_constraint_bounds()")  # noqa: F405
        low = check_number(lower, "set_constraint_bounds(lower)")  # noqa: F405
        upp = check_number(upper, "set_constraint_bounds(upper)")  # noqa: F405
        return self._lp_storage.set_row_borders(index, low, upp)

    def set_constraint_rhs(self, row_index: "int", rhs: "_CoefType") -> "bool":  # noqa: F405
        index = check_index(row_index, "set_constraint_rhs()")  # noqa: F405
        return self._lp_storage.set_row_rhs(index, check_number(rhs, "set_constraint_rhs()"))  # noqa: F405

    def get_constraint_type(self, row_index: "int") -> "bw.ineq_type":
        return self._lp_storage.get_ineq_type(check_index(row_index, "get_constraint_type()"))  # noqa: F405

    # ------------------------------------------------------------ objective

    def _reset_objective(self) -> None:
        # A new objective replaces the old one: no coefficient of an earlier
        # objective may survive in a column the new one does not mention.
        self._lp_storage.update_objective_size(self.get_variable_count())
        self._lp_storage.clear_objective_coefficients()
        self._lp_storage.clear_objective_quad()

    def add_target(self, expr: "Union[LinearExpression, QuadExpression]", name: "str" = "") -> "bool":
        self._check_owner(expr, "the objective")
        if is_quad(expr):  # noqa: F405
            return self._add_quad_target(expr, name)
        native = to_lin_expr(expr)  # noqa: F405
        if native is None:
            _fail(BuildError, "Unknown input data type " + str(type(expr))  # noqa: F405
                  + " for target (objective function)")
        if not native.is_border_free():
            _fail(BuildError, "The objective function must not have boundaries (it is not a constraint)")  # noqa: F405
        self._sync_var_count(native)
        self._reset_objective()
        return self._lp_storage.add_objective_from_expression(native, str(name))

    def _add_quad_target(self, expr, name: "str") -> "bool":
        native = expr.quad_expr if isinstance(expr, QuadExpression) else expr
        if not native.is_border_free():
            _fail(BuildError, "The objective function must not have boundaries (it is not a constraint)")  # noqa: F405
        self._sync_var_count(native)
        self._reset_objective()
        stored = bool(self._lp_storage.add_objective_from_quad_expression(native, str(name)))
        if native.get_quad_count() > 0 and not self._lp_storage.is_objective_quadratic():
            _fail(BuildError, "The quadratic part of the objective function was not stored")  # noqa: F405
        return stored

    def set_objective(self, expr, maximize: "Optional[bool]" = None, name: "str" = "") -> "bool":
        """set the objective function (and, optionally, the optimization direction)"""
        if maximize is not None:
            self.set_maximization(bool(maximize))
        return self.add_target(expr, name)

    def minimize(self, expr=None, name: "str" = "") -> "bool":
        self.set_maximization(False)
        if expr is None:
            return True
        return self.add_target(expr, name)

    def maximize(self, expr=None, name: "str" = "") -> "bool":
        self.set_maximization(True)
        if expr is None:
            return True
        return self.add_target(expr, name)

    def set_maximization(self, value: "bool") -> "None":
        self._lp_storage.set_maximization(bool(value))

    def get_maximization(self) -> "bool":
        return self._lp_storage.get_maximization()

    @property
    def sense(self) -> "str":
        return self._lp_storage.get_objective_sense_str()

    def get_objective_name(self) -> "str":
        return self._lp_storage.get_objective_name()

    def set_objective_name(self, name: "str") -> "None":
        self._lp_storage.set_objective_name(str(name))

    def get_objective_offset(self) -> "float":
        return self._lp_storage.get_objective_offset()

    def set_objective_offset(self, value: "_CoefType") -> "None":  # noqa: F405
        self._lp_storage.set_objective_offset(check_number(value, "set_objective_offset()"))  # noqa: F405

    def add_objective_offset(self, value: "_CoefType") -> "None":  # noqa: F405
        self._lp_storage.add_objective_offset(check_number(value, "add_objective_offset()"))  # noqa: F405

    def get_objective_coef(self, var_index: "int") -> "float":
        return self._lp_storage.get_objective_coef(check_index(var_index, "get_objective_coef()"))  # noqa: F405

    def add_objective_item(self, var_index: "int", value: "_CoefType") -> "bool":  # noqa: F405
        index = check_index(var_index, "add_objective_item()")  # noqa: F405
        return self._lp_storage.add_objective_item(index, check_number(value, "add_objective_item()"))  # noqa: F405

    def is_objective_quadratic(self) -> "bool":
        return self._lp_storage.is_objective_quadratic()

    def clear_objective_quad(self) -> "None":
        self._lp_storage.clear_objective_quad()

    # ------------------------------------------------------------ solving

    def set_params(self, params: "Dict[str, str]") -> "bool":
        """set solver parameters, for example {"linh.time_limit": "180"}"""
        setter = self._melqo_manager.set_params
        return setter({str(k): str(v) for k, v in params.items()})

    def save_config_file(self, config_file_name: "str", show_param_help: "bool" = False) -> "bool":
        return self._melqo_manager.save_config_file(str(config_file_name), bool(show_param_help))

    def _apply_storage(self) -> "None":
        self._melqo_manager.use_witness_interpreter(True)
        self._melqo_manager.set_input_lp_storage(self._lp_storage)

    def set_input_solution(self, solution: "bw.lp_solution") -> "None":
        """Seed a primal solution (the full column vector x and the objective value) as the
        initial incumbent of a MIP search; the solver uses it when "linh.use_warm_start" is
        true. Call it after the model is fully built and before solve(); the vector must hold
        one value per column, for example the result of an earlier get_linh_solution(). The
        solution travels inside the lp_storage into the solver model's input slot."""
        return self._lp_storage.set_input_solution(solution)

    def solve(self) -> "int":
        """build the model in the solver and run it. Result: feasible = 10, infeasible = 20, optimum = 30"""
        self._solution = None
        self._solution_x = None
        if self._algo_type in _FILES_ONLY:
            _fail(SolverError, _FILES_ONLY[self._algo_type])  # noqa: F405
        if self.get_variable_count() == 0:
            return self._solve_without_variables()
        self._apply_storage()
        log_i("Model <" + self.get_name() + "> building is complete: variables = "  # noqa: F405
              + str(self.get_variable_count()) + ", constraints = " + str(self.get_constraint_count())
              + ", non-zeros = " + str(self.get_nonzero_count()) + ". Start of solution.")
        code = int(self._melqo_manager.run())
        self._result_code = code
        log_i("Solution finished. Result = " + str(code))  # noqa: F405
        self._warn_if_relaxation(code)
        return code

    def _solve_without_variables(self) -> "int":
        # A model without columns has one point, the empty one: its rows (all
        # without entries) hold where their borders take 0, and its objective
        # is the offset. No solver is asked; the manager takes no model
        # without columns.
        rows = self._lp_storage.get_row_count()
        broken = [i for i in range(rows)
                  if not self._lp_storage.get_row_left_border(i) <= 0.0 <= self._lp_storage.get_row_right_border(i)]
        if broken:
            code = int(bw.result_status.infeasible)
            log_i("Model <" + self.get_name() + "> has no variables, and its constraint <"  # noqa: F405
                  + self._lp_storage.get_row_name(broken[0]) + "> does not hold at 0: infeasible.")
        else:
            code = int(bw.result_status.optimum)
            solution = bw.lp_solution()
            solution.set_objective_value(float(self._lp_storage.get_objective_offset()))
            solution.set_valid(True)
            self._solution = solution
            self._solution_x = np.zeros(0)
            log_i("Model <" + self.get_name() + "> has no variables: its optimum is the objective offset "  # noqa: F405
                  + repr(solution.get_objective_value()) + ".")
        self._result_code = code
        return code

    def _warn_if_relaxation(self, code: "int") -> "None":
        # A solver that ignores integrality answers the LP relaxation of a
        # model with integer columns: its optimum, an unbounded ray or a point
        # is no answer to the model.
        if code not in _MODEL_ANSWERS or self._melqo_manager.get_last_algorithm() not in _RELAXING:
            return
        integers = (self.calc_variables_by_type_count(bw.var_type.integer)
                    + self.calc_variables_by_type_count(bw.var_type.binary))
        semis = (self.calc_variables_by_type_count(bw.var_type.semi)
                 + self.calc_variables_by_type_count(bw.var_type.semi_int))
        ignored = []
        if integers:
            ignored.append("integrality ignored (" + str(integers) + " integer columns)")
        if semis:
            ignored.append("semi-continuity ignored (" + str(semis) + " semi-continuous or semi-integer columns)")
        if ignored:
            message = _MODEL_ANSWERS[code] + " of the LP relaxation: " + ", ".join(ignored)
            log_w(message)  # noqa: F405
            warnings.warn(RelaxationWarning(message), stacklevel=3)  # noqa: F405

    def stop(self) -> "None":
        self._melqo_manager.stop()

    def get_result_code(self) -> "Optional[int]":
        """the code returned by the last solve(): feasible = 10, infeasible = 20, optimum = 30"""
        return self._result_code

    # ------------------------------------------------------------ results

    def is_solved(self) -> "bool":
        return self.get_solution() is not None

    def get_solution(self):
        """the native lp_solution of the last run (None if there is no solution)"""
        if self._solution is None:
            self._solution = self._melqo_manager.get_lp_solution(self._algo_type)
        return self._solution

    get_linh_solution = get_solution

    def get_witness_data(self):
        """the native witness_data of the last run (result status, optimum value, algorithm name)"""
        return self._melqo_manager.get_witness_data(self._algo_type)

    def get_status(self):
        """result status of the last run (bw.result_status) or None"""
        data = self.get_witness_data()
        return data.get_res_status() if data else None

    def get_solver_storage(self):
        """the input <bw.lp_storage> of the solver itself (it may differ from the model storage)"""
        return self._melqo_manager.get_lp_storage(self._algo_type)

    def get_solution_values(self) -> "Optional[np.ndarray]":
        """all X values of the found solution (None if there is no solution)"""
        if self._solution_x is not None:
            return self._solution_x
        solution = self.get_solution()
        if solution is None:
            log_w(_NO_SOLUTION)  # noqa: F405
            return None
        self._solution_x = np.asarray(solution.get_full_x().get_ndarray())
        return self._solution_x

    def get_solution_value(self, var_index: "int") -> "Optional[float]":
        """value of one variable (by column index) in the found solution"""
        values = self.get_solution_values()
        if values is None:
            return None
        index = check_index(var_index, "get_solution_value()")  # noqa: F405
        if index >= values.size:
            _fail(IndexError, "[" + str(index) + "] is out of the solution vector size (" + str(values.size) + ")")
        return float(values[index])

    def get_objective_value(self) -> "Optional[float]":
        solution = self.get_solution()
        if solution is None:
            log_w(_NO_SOLUTION)  # noqa: F405
            return None
        # An unbounded or infeasible run leaves a point but no objective value.
        status = self.get_status()
        codes = {self._result_code, None if status is None else int(status)}
        if codes & _NO_OPTIMUM:
            code = self._result_code if self._result_code in _NO_OPTIMUM else int(status)
            log_w("The last run found no optimum (result " + str(code) + "): the problem has no objective value")  # noqa: F405
            return None
        value = solution.get_objective_value()
        # A failed or refused run, or one stopped before it found a point.
        if self._result_code in _FAILED or not math.isfinite(value):
            log_w("The last run found no solution (result " + str(self._result_code)  # noqa: F405
                  + "): there is no objective value")
            return None
        return value

    def get_result(self, var_name: "str") -> "Optional[np.ndarray]":
        """values of the variable block <var_name> in the found solution"""
        created = self._variables.get(var_name)
        values = None
        interpreter = self._melqo_manager.get_witness_interpreter()
        if interpreter is not None:
            native = interpreter.get_lp_var_values(str(var_name))
            if native:
                values = native.get_ndarray()
        if values is None:
            var = self.get_variable(var_name)
            if isinstance(var, VariableArray):
                values = var.get_values()
            elif isinstance(var, Variable):
                value = var.get_value()
                values = None if value is None else np.asarray([value])
        if values is None:
            return None
        # The block's full shape as created, extents of 1 included.
        if isinstance(created, VariableArray):
            return np.asarray(values).reshape(created.shape)
        if isinstance(created, Variable):
            return np.asarray(values).reshape((1,))
        return values

    def get_results(self) -> "Dict[str, np.ndarray]":
        """values of all created variable blocks in the found solution"""
        out = {}
        for name in self._variables:
            values = self.get_result(name)
            if values is not None:
                out[name] = values
        return out

import math
import numbers
import typing as tp
import traceback
import re
from functools import reduce
from operator import mul
from datetime import datetime

import velmar.brisel as bw
import velmar.brisel.bxpr as bx
import velmar.brisel.pbct as pb

from .variables import Variable, Index
from .expressions import Expression
from ..core.formula_container import FormulaContainer
from ..core import pboperations, formulapb, manager, variable
from .._exceptions import VariableError, FormulaError, TargetError, BuildError
from ..core.yv_logger import log_e, log_w, log_i, log_d, log_t


class Model:
    """Main class of pseudo-boolean model"""

    __EXPRESSION_FORMULA_RE = re.compile(r"(.*),\sline\s(\d+),(.*)\n(.*)")
    __BXPR_AUX: str = "_bxpr_aux"
    __PBCT_AUX: str = "_pbct_aux"
    __DUMMY_VAR: str = "dummy_var"

    def __init__(self, bmanager: "bw.manager", name: str, use_formula_encoder: bool = False) -> None:
        """Initializes an instance of model.
        :param bmanager: brisel manager is singleton
        """
        self._melqo_manager = bmanager
        self._model_name = name
        self._use_formula_encoder = use_formula_encoder
        log_i(" python version : " + bw.get_python_version())
        log_i("     model name : " + self._model_name)
        log_i("           zbfe : " + str(self._use_formula_encoder))
        self._formula_encoder = None
        self._formula_container = None
        self._used_vars = set()
        self._manager = manager.Manager()
        self._variables = {}
        self._indexes = {}
        self._formulas_dir = {"Sum": pboperations.Sum, "FormulaPB": formulapb.FormulaPB, "bx": bx, "pb": pb,
                              "manager": self._manager}
        self._shift_target_variable = 0
        self._is_wcnf = None
        self._template_target = None
        self._start_time = datetime.now()
        if not self._use_formula_encoder:
            self.create_variables(self.__DUMMY_VAR, d=1)

    def get_name(self) -> str:
        return self._model_name

    # ----- variables and indexes -----

    def create_variables(self, name: str, **dims: int) -> Variable:
        """Provides variables for writing expressions.
        :param name: name for variable.
        :param dims: dimensions of a variable with index names.
        :return: variable for writing expression.
        """
        if not name or not (name.isalpha() or name == self.__DUMMY_VAR):
            self.__refuse(ValueError, "Variable must have a non-empty name containing only letters")
        if name in self._used_vars:
            self.__refuse(VariableError, "Variable named " + name + " is already in use")
        for dim_name, extent in dims.items():
            # Every later constraint on the block would fail far from this call.
            if isinstance(extent, bool) or not isinstance(extent, int) or extent < 1:
                self.__refuse(ValueError, "Dimension " + dim_name + " of variable " + name
                              + " must be a positive integer, not " + repr(extent))
        if not self._use_formula_encoder and self._formula_container is not None:
            # The container numbers auxiliaries right after the variables it was
            # given: a later variable would take numbers it has already handed out.
            self.__refuse(VariableError, "Variable " + name + " cannot be declared after constraints were added")
        if self._use_formula_encoder:
            self.__init_formula_encoder()
            self.__encoder().create_variables(name, list(dims.values()))
            result = Variable(name, dims, 0, self)
        else:
            self._used_vars.add(name)
            self._manager.registration_generator_variables(name)
            result = Variable(name, dims, self._shift_target_variable, self)
            self._variables[name] = result
        count = reduce(mul, dims.values(), 1)
        self._shift_target_variable += count
        log_i("    add new var : " + name + str(dims) + " = [" + str(count) + "]")
        self._start_time = datetime.now()
        return result

    def get_indexes(self, indexes: tp.Sequence[str]) -> tp.Union[Index, tp.Sequence[Index]]:
        """Provides indexes for writing expressions.
        :param indexes: sequence of index names.
        :return: sequence of indexes or single index.
        """
        if len(indexes) == 0:
            self.__refuse(ValueError, "The indexes parameter must contain a non-empty sequence of index names")
        result = []
        for index_name in indexes:
            if index_name in (self.__BXPR_AUX, self.__PBCT_AUX):
                self.__refuse(VariableError, "Names '" + self.__BXPR_AUX + "' and '" + self.__PBCT_AUX
                              + "' are reserved. Change the name to a valid one")
            if index_name in self._used_vars:
                self.__refuse(VariableError, "Index named " + index_name + " is already in use")
            index = Index(index_name)
            self._indexes[index_name] = index
            result.append(index)
        return result if len(result) > 1 else result[0]

    def get_var_index(self, var: int) -> int:
        return var

    def add_preliminary_var_value(self, var: int, negative=False):
        value = -var if negative else var
        log_d("Preliminary variable value was added: " + str(value))
        storage = self._melqo_manager.get_input_cnf_storage()
        if storage is not None:
            storage.insert_prefatory_value(value)

    # ----- constraints -----

    def add_constraint(self, constraint: Expression, **foralls: tp.Sequence[int]) -> None:
        """Adds hard constraint to the model.
        :param constraint: valid expression for constraint.
        :param foralls: indexes by which the substitution of expressions of the type 'for all' occurs.
        """
        if not isinstance(constraint, Expression):
            self.__refuse(TypeError, "Variable 'constraint' must contain only objects of type 'Expression'")
        self.__check_owner(constraint, "a constraint")
        if self._is_wcnf is not None:
            message = (" - Soft constraint has already been defined." if self._is_wcnf
                       else "Target has already been defined ")
            self.__refuse(TargetError, message)
        log_d("     constraint : " + str(constraint) + "___" + repr(foralls))
        if self._use_formula_encoder:
            self.__init_formula_encoder()
            self.__encoder().add_constraint(str(constraint), "Foralls: " + repr(foralls))
        else:
            self.__fill_hard_constraint(constraint, foralls)

    def add_soft_constraint(self, constraint: Expression, weight: int = 1, minimization: bool = False,
                            **foralls: tp.Sequence[int]) -> None:
        """Adds soft constraint to the model.
        :param constraint: valid expression for constraint.
        :param foralls: indexes by which the substitution of expressions of the type 'for all' occurs.
        :param weight: weight for soft constraint.
        :param minimization: flag for the task type.
        """
        if self._is_wcnf is False:
            self.__refuse(FormulaError, "Current model already works with CNF")
        self.__check_owner(constraint, "a soft constraint")
        # A negative weight would reward breaking the constraint.
        if isinstance(weight, numbers.Real) and weight < 0:
            self.__refuse(FormulaError, "Variable 'weight' must not be negative, got " + str(weight))
        if not constraint.soft:
            self.__refuse(FormulaError, "Input constraint cannot be converted to a soft constraints")
        if self._use_formula_encoder:
            self.__init_formula_encoder()
            self._is_wcnf = True
            self.__encoder().add_soft_constraint(str(constraint), "Foralls: " + repr(foralls), weight, minimization)
        else:
            self.__fill_soft_constraint(constraint, weight, minimization, foralls)

    # ----- target -----

    @property
    def use_target(self) -> bool:
        """Is the target set in the model"""
        return self._is_wcnf is False

    def add_target(self, target) -> None:
        """Adds target to the model.
        :param target: valid expression for target.
        """
        if self._is_wcnf is True:
            self.__refuse(FormulaError, "Current model already works with WCNF")
        self.__check_owner(target, "the target")
        if self._use_formula_encoder:
            self.__init_formula_encoder()
            self.__encoder().add_target(str(target))
        else:
            self.__fill_target(target)

    def __reset_target(self) -> None:
        if self.use_target:
            self._template_target = None

    def __build_target(self, border: int, minimization: bool):
        self.__init_formula_container()
        target = self._template_target <= border if minimization else self._template_target >= border
        log_i("Building target")
        target_constraint = self.__encode_template(str(target))
        log_d("Enumerating target utility variables")
        shift_pb_variable, shift_bx_variable = self.__auxiliary_counts(target_constraint)
        if isinstance(target_constraint, bx.Zero):
            log_e("Contradiction was detected in target")
            self._manager.reset()
            raise FormulaError("Contradiction was detected in target")
        if isinstance(target_constraint, bx.One):
            log_w("Redundant constraint was detected in target")
        else:
            self._formula_container.add_target_constraint(target_constraint, {}, shift_pb_variable,
                                                          shift_bx_variable)
        self._manager.reset()

    # ----- plain-mode encoding -----

    def __namespace(self) -> tp.Dict[str, tp.Any]:
        return {**self._formulas_dir, **self._indexes, **self._manager.name2genvar}

    def __check_owner(self, expression, what: str) -> None:
        # Constraints are evaluated by variable names in this model: another
        # model's variable would fail there, or stand for one of the same name.
        owner = getattr(expression, "_owner", None)
        if owner is not None and owner is not self:
            self.__refuse(ValueError, "Variable " + expression._owner_variable + " of model <" + owner.get_name()
                          + "> is used in " + what + " of model <" + self._model_name
                          + ">: a model takes only its own variables")

    def __evaluate(self, text: str):
        try:
            return eval(formulapb.compile_constraint(text.strip()), self.__namespace())
        except NameError as error:
            # A name the model does not know: a variable of another model, or
            # one made without the model.
            name = getattr(error, "name", None) or str(error)
            self.__refuse(ValueError, "Name <" + str(name) + "> is no variable or index of model <"
                          + self._model_name + ">: a model takes only its own variables")

    def __encode_template(self, text: str):
        value = self.__evaluate(text)
        if isinstance(value, variable.Variable):
            value = value.to_bx()
        if self._manager.definitions:
            value = bx.and_s([value] + self._manager.definitions)
            self._manager.definitions = []
        return value.tseytin(self._manager.bx_context, self.__BXPR_AUX)

    def __auxiliary_counts(self, template) -> tp.Tuple[int, int]:
        shift_pb_variable = self._manager.cnt_pbvar
        # Tseytin auxiliaries are numbered from 0 but may be absent from the
        # simplified result: the block must reach the largest index.
        indexes = [int(str(v).split("_")[-1]) for v in template.support() if self.__BXPR_AUX in str(v)]
        shift_bx_variable = max(indexes) + 1 if indexes else 0
        return shift_pb_variable, shift_bx_variable

    def __fill_hard_constraint(self, constraint, foralls: tp.Dict[str, tp.Sequence[int]]):
        self.__init_formula_container()
        template_constraint = self.__encode_template(str(constraint))
        log_t("Enumerating hard utility variables")
        shift_pb_variable, shift_bx_variable = self.__auxiliary_counts(template_constraint)
        if isinstance(template_constraint, bx.Zero):
            line_val, formula_str = self.__call_site()
            msg = "Contradiction was detected in formula " + formula_str + ", line " + line_val
            log_e(msg)
            self._manager.reset()
            raise FormulaError(msg)
        if isinstance(template_constraint, bx.One):
            line_val, formula_str = self.__call_site()
            log_w("Redundant constraint was detected in formula " + formula_str + ", line " + line_val)
        else:
            try:
                self._formula_container.add_hard_constraint(template_constraint, foralls, shift_pb_variable,
                                                            shift_bx_variable)
            finally:
                self._manager.reset()
            return
        self._manager.reset()

    def __fill_soft_constraint(self, constraint, weight: int, minimization: bool,
                               foralls: tp.Dict[str, tp.Sequence[int]]):
        self.__init_formula_container()
        template = (weight * constraint).maxsat(minimization)
        log_d("Building soft constraint: " + str(constraint))
        template_constraint, weights = self.__evaluate(str(template))
        literals = template_constraint.get_args() if len(weights) > 1 else [template_constraint][:len(weights)]
        # A term of weight 0 costs nothing; the storage would read weight 0 as
        # a hard clause, so such terms are left out.
        kept = [(literal, w) for literal, w in zip(literals, weights) if w != 0]
        if len(kept) < len(weights):
            log_w("Soft terms of weight 0 are dropped: " + str(constraint))
        try:
            if kept:
                self._formula_container.add_soft_formula(bx.and_([literal for literal, _ in kept]),
                                                         [w for _, w in kept], foralls, 0, 0)
        finally:
            self._manager.reset()
        self._is_wcnf = True

    def __fill_target(self, target):
        self.__init_formula_container()
        if not target.soft:
            self.__refuse(TargetError, "Target is not a pseudo-boolean function without border")
        if self.use_target:
            log_w("Target already used")
        self.__reset_target()
        self._template_target = target
        self._is_wcnf = False

    def __call_site(self) -> tp.Tuple[str, str]:
        # The statement that called add_constraint: skip the frames of this class.
        stack = traceback.format_stack()
        entry = stack[0]
        for frame in reversed(stack):
            if __file__ not in frame:
                entry = frame
                break
        match_val = self.__EXPRESSION_FORMULA_RE.match(entry)
        if match_val is None:
            return "", ""
        return match_val.group(2).strip(), match_val.group(4).strip()

    def __init_formula_container(self):
        if self._formula_container is None:
            self._formula_container = FormulaContainer(self._variables, self._shift_target_variable)

    def __init_formula_encoder(self):
        if self._formula_encoder is None:
            self._formula_encoder = self._melqo_manager.create_formula_encoder(self._model_name)

    def __encoder(self):
        if self._formula_encoder is None:
            self.__refuse(BuildError, "Unable to initialize formula encoder <" + str(self._model_name) + ">!")
        return self._formula_encoder

    def __refuse(self, exception, message: str):
        log_e(message)
        raise exception(message)

    # ----- builds -----

    def build_cnf(self, border: tp.Optional[int] = None, minimization: tp.Optional[bool] = None) -> bool:
        """Creation CNF
        _model_name - name
        :param border: current boundary for target
        :param minimization: flag for the task type.
        """
        if self._is_wcnf:
            self.__refuse(BuildError, "Unable to build CNF storage because this model has WCNF format")
        # A finished CNF build marks the model as CNF; only a stored target
        # asks for a border, so a model without one can be built again.
        if self.use_target and self._template_target is not None:
            if border is None or minimization is None:
                self.__refuse(BuildError, "Border or minimization arguments are not defined, but target is set")
            if not self._use_formula_encoder:
                # Each build encodes the target afresh against its border.
                if self._formula_container is not None:
                    self._formula_container.reset_target()
            self.__build_target(border, minimization)
        log_i("      CNF build : started. Model <" + str(self._model_name) + ">; Target variables = "
              + str(self._shift_target_variable - 1))
        result = self.__build_storage(False)
        if result is None:
            return False
        self._is_wcnf = False
        if result:
            self._melqo_manager.set_witness_interpreter(self._interpreter)
        delta = datetime.now() - self._start_time
        elapsed = (datetime(1, 1, 1, 0, 0, 0, 0) + delta).strftime("%H:%M:%S.%f")[:-3]
        note = " (formula encoder)." if self._use_formula_encoder else "."
        log_i("         action : CNF build finished" + note + " Duration = " + elapsed)
        return result

    def build_wcnf(self) -> bool:
        if not self._is_wcnf:
            self.__refuse(BuildError, "Unable to build WCNF storage because this model has CNF format")
        log_i("     WCNF build : started. Model <" + str(self._model_name) + ">; Target variables = "
              + str(self._shift_target_variable - 1))
        result = self.__build_storage(True)
        if result is None:
            return False
        if result:
            self._melqo_manager.set_witness_interpreter(self._interpreter)
        note = "(formula encoder)." if self._use_formula_encoder else "."
        log_i("         action : WCNF build finished" + note)
        return result

    def __build_storage(self, weighted: bool) -> tp.Optional[bool]:
        """Encodes the model (CNF, or WCNF when `weighted`) and hands the storage over to the manager."""
        if self._use_formula_encoder:
            self.__init_formula_encoder()
            if not self.__encoder().generate_cnf():
                self.__refuse(BuildError, "The formula encoder failed to generate the clauses (see the log)")
            storage = self.__encoder().get_cnf_storage()
        else:
            if self._formula_container is None:
                self.__refuse(BuildError, "The model doesn't contain any formula container")
            if weighted:
                self._formula_container.build_wcnf_formula(self._model_name)
            else:
                self._formula_container.build_cnf_formula(self._model_name)
            storage = self._formula_container.cnf_storage()
        if storage is None:
            self.__refuse(BuildError, ("WCNF" if weighted else "CNF") + " storage is empty")
        return self.__hand_over(storage)

    def __hand_over(self, storage) -> tp.Optional[bool]:
        if self._melqo_manager is None:
            self.__refuse(BuildError, "Melqo manager is not set or empty")
        self._melqo_manager.set_input_cnf_storage(storage)
        mapping = self.get_var_mapping()
        if mapping is None:
            log_e("Variable mapping is empty")
            return None
        interpreter = bw.witness_interpreter()
        interpreter.set_var_mapping(mapping)
        interpreter.set_auxiliary_vars([self.__BXPR_AUX, self.__PBCT_AUX])
        self._interpreter = interpreter
        return interpreter.build_mapping_tables(True)

    def get_cnf_storage(self) -> "bw.wcnf_storage":
        if self._use_formula_encoder:
            return self._formula_encoder.get_cnf_storage() if self._formula_encoder is not None else None
        return self._formula_container.cnf_storage() if self._formula_container is not None else None

    def get_var_mapping(self) -> "bw.var_mapping":
        if self._use_formula_encoder:
            return self._formula_encoder.get_var_mapping() if self._formula_encoder is not None else None
        if self._formula_container is None:
            return None
        parts = self._formula_container.mapping_parts()
        mapping = bw.var_mapping()
        if parts is None:
            names = self._formula_container.mapping
            if len(names) == 0:
                return None
            mapping.set_var_map(names)
        else:
            # The element names are spelled out natively, block by block; the
            # map is the same as set_var_map of `mapping` would make.
            blocks, names = parts
            if len(names) == 0 and sum(math.prod(sizes) for _, sizes, _ in blocks) == 0:
                return None
            mapping.set_var_blocks(blocks, names)
        mapping.build_inverse_map()
        return mapping

    # ----- files, metrics and witnesses -----

    def save_to_file(self, filename=""):
        fmt = bw.input_sat_format.wcnf if self._is_wcnf else bw.input_sat_format.cnf
        if len(filename) == 0:
            filename = self._model_name
        interpreter = self._melqo_manager.get_witness_interpreter()
        storage = self.get_cnf_storage()
        if storage is not None:
            storage.save_to_file(filename, fmt, interpreter.get_var_mapping())

    def __encoder_ready(self) -> bool:
        return bool(self._use_formula_encoder) and self._formula_encoder is not None

    def save_metrics_json(self, filename: str):
        return self._formula_encoder.save_metrics_json(filename) if self.__encoder_ready() else False

    def save_metrics_csv(self, filename: str):
        return self._formula_encoder.save_metrics_csv(filename) if self.__encoder_ready() else False

    def reset(self) -> None:
        if not self._use_formula_encoder or self._formula_encoder is None:
            return
        self._formula_encoder.reset()

    def set_witness(self, witness) -> None:
        if self.__encoder_ready():
            self._formula_encoder.set_witness(witness)

    def set_another_witness(self, witness) -> None:
        if self.__encoder_ready():
            self._formula_encoder.set_another_witness(witness)

    def check_another_witness(self) -> bool:
        return self._formula_encoder.check_another_witness() if self.__encoder_ready() else False

import typing as tp
import os  # noqa: F401
from functools import reduce
from operator import mul, ior  # noqa: F401

import velmar.brisel as bw
import velmar.brisel.bxpr as bx

from .dumper import DumpArgs, One2OneDumper, reduce_ex


class FormulaContainer(object):
    def __init__(self, target_variables, shift_target_variable: int):
        self._target_variables = target_variables
        self._cur_init_shift_variable = shift_target_variable
        self._num_formula = 0
        self._num_clauses = 0
        self._target_num_clauses = 0
        self._cur_count_clauses_hard_constraints = 0
        self._cur_count_clauses_soft_constraints = 0
        self._list_hard_constraint_dump_args: tp.List[DumpArgs] = []
        self._list_soft_constraint_dump_args: tp.List[DumpArgs] = []
        self._cnf_stor = self.__create_cnf_storage()
        self._mappings: tp.List[tp.Dict[str, int]] = [self.__element_map(target_variables)]
        self.hard_weight = 1
        # The storage as it was before the current target was merged, and the
        # auxiliary map of that target: reset_target goes back to them.
        self._target_free_stor = None
        self._target_mapping = None
        self._merged_key = None
        self._merged: tp.Dict[str, int] = {}

    @property
    def mapping(self) -> tp.Dict[str, int]:
        return dict(self.__merged_mapping())

    def __merged_mapping(self) -> tp.Dict[str, int]:
        # The merge of large element maps is kept while the list of kept maps
        # is the same; callers only ever get copies of it.
        # The key holds the maps themselves, so none of them can be freed and
        # its identity reused by a later map.
        key = self._merged_key
        if key is None or len(key) != len(self._mappings) or any(a is not b for a, b in zip(key, self._mappings)):
            self._merged = reduce_ex(self._mappings)
            self._merged_key = list(self._mappings)
        return self._merged

    @staticmethod
    def __element_map(target_variables) -> tp.Dict[str, int]:
        # The element maps of all variables as one map, in the order of the
        # variables: it merges exactly as the maps one by one would (a later
        # value wins, the first position stays), and a merge then copies one
        # large map at once instead of inserting its names one by one.
        elements: tp.Dict[str, int] = {}
        for variable in target_variables.values():
            add_map_to = getattr(variable, "add_map_to", None)
            if add_map_to is None:
                elements.update(variable.map)
            else:
                add_map_to(elements)
        return elements

    @property
    def num_clauses(self) -> int:
        return self._num_clauses

    def cnf_storage(self) -> tp.Optional["bw.wcnf_storage"]:
        return self._cnf_stor

    def add_hard_constraint(self, template_constraint, foralls: tp.Dict[str, tp.Sequence[int]],
                            shift_pb_variable: int, shift_bx_variable: int) -> None:
        self.__dump_hard_constraints()
        args, block, count = self.__inner_add_constraint(template_constraint, None, foralls, shift_pb_variable,
                                                         shift_bx_variable)
        self._list_hard_constraint_dump_args.append(args)
        self._cur_count_clauses_hard_constraints += count
        self._cur_init_shift_variable += block
        self._num_clauses += count
        self._num_formula += 1

    def add_soft_formula(self, template_constraint, weights: tp.Sequence[int],
                         foralls: tp.Dict[str, tp.Sequence[int]], shift_pb_variable: int,
                         shift_bx_variable: int) -> None:
        self.hard_weight += sum(weights)
        self.__dump_soft_constraints()
        args, block, count = self.__inner_add_constraint(template_constraint, weights, foralls, shift_pb_variable,
                                                         shift_bx_variable)
        self._list_soft_constraint_dump_args.append(args)
        self._cur_count_clauses_soft_constraints += count
        self._cur_init_shift_variable += block
        self._num_clauses += count
        self._num_formula += 1

    def add_target_constraint(self, template_constraint, foralls: tp.Dict[str, tp.Sequence[int]],
                              shift_pb_variable: int, shift_bx_variable: int) -> None:
        # A second target replaces the first: its clauses and numbers go, so
        # the two encodings never share auxiliary numbers in one storage.
        self.reset_target()
        # The pending hard clauses go in first, so that the target-free copy
        # holds every hard clause.
        self.__dump_hard_constraints()
        args, _, count = self.__inner_add_constraint(template_constraint, None, foralls, shift_pb_variable,
                                                     shift_bx_variable)
        self._target_free_stor = self.__copy_storage(self._cnf_stor)
        self._target_mapping = One2OneDumper.dump([args])
        self._mappings.append(self._target_mapping)
        self.__cnf_stor_merge([args])
        self._target_num_clauses = count

    def reset_target(self) -> None:
        """Takes the current target's clauses and auxiliary numbers out again."""
        if self._target_free_stor is not None:
            self._cnf_stor = self.__copy_storage(self._target_free_stor)
            self._target_free_stor = None
        if self._target_mapping is not None:
            self._mappings = [m for m in self._mappings if m is not self._target_mapping]
            self._target_mapping = None
        self._target_num_clauses = 0

    def build_cnf_formula(self, name_formula: str) -> None:
        self.__dump_hard_constraints()
        self._cnf_stor.set_model_name(name_formula)
        self._cnf_stor.set_variable_count(max(self.__merged_mapping().values()))
        self._cnf_stor.set_clause_count(self._num_clauses + self._target_num_clauses)

    def build_wcnf_formula(self, name_formula: str) -> None:
        self.__dump_hard_constraints()
        self.__dump_soft_constraints()
        self._cnf_stor.set_model_name(name_formula)
        self._cnf_stor.set_variable_count(max(self.__merged_mapping().values()))
        self._cnf_stor.set_clause_count(self._num_clauses)
        self._cnf_stor.set_weight_limit(self.hard_weight)

    def __dump_hard_constraints(self) -> None:
        if not self._cur_count_clauses_hard_constraints > 0:
            return
        self._mappings.append(One2OneDumper.dump(self._list_hard_constraint_dump_args))
        self.__cnf_stor_merge(self._list_hard_constraint_dump_args)
        self._list_hard_constraint_dump_args.clear()
        self._cur_count_clauses_hard_constraints = 0

    def __dump_soft_constraints(self) -> None:
        if not self._cur_count_clauses_soft_constraints > 0:
            return
        self._mappings.append(One2OneDumper.dump(self._list_soft_constraint_dump_args))
        self.__cnf_stor_merge(self._list_soft_constraint_dump_args)
        self._list_soft_constraint_dump_args.clear()
        self._cur_count_clauses_soft_constraints = 0

    def __inner_add_constraint(self, template_constraint, weights: tp.Optional[tp.Sequence[int]],
                               foralls: tp.Dict[str, tp.Sequence[int]], shift_pb_variable: int,
                               shift_bx_variable: int) -> tp.Tuple[DumpArgs, int, int]:
        clauses = self.__bx2list_clauses(template_constraint)
        eval_state = {name: variable.copy() for name, variable in self._target_variables.items()}
        args = DumpArgs(clauses, weights, dict(foralls), self._num_formula, self._cur_init_shift_variable,
                        shift_pb_variable, shift_bx_variable, 0, eval_state, self.__create_cnf_storage())
        repetitions = reduce(mul, map(len, foralls.values()), 1)
        return args, repetitions * (shift_pb_variable + shift_bx_variable), repetitions * len(clauses)

    @staticmethod
    def __bx2list_clauses(bx_clauses) -> tp.Sequence[tp.Sequence[str]]:
        def literal_text(text: str) -> str:
            if "(" in text:
                return text.replace("~", "-")
            return "'" + text + "'"

        def parsing_clause(clause) -> tp.Sequence[str]:
            if isinstance(clause, bx.Or):
                return [literal_text(str(arg)) for arg in clause.get_args()]
            return [literal_text(str(clause))]

        if isinstance(bx_clauses, bx.And):
            return [parsing_clause(arg) for arg in bx_clauses.get_args()]
        return [parsing_clause(bx_clauses)]

    def __create_cnf_storage(self):
        return bw.wcnf_storage()

    def __copy_storage(self, stor):
        copy = self.__create_cnf_storage()
        copy.merge(stor)
        return copy

    def __cnf_stor_merge(self, list_dump_args: tp.Sequence[DumpArgs]) -> None:
        for args in list_dump_args:
            if args.cnf_stor is not None:
                self._cnf_stor.merge(args.cnf_stor)

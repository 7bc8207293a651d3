import itertools
import math
import typing as tp
import os  # noqa: F401
from functools import reduce
from operator import mul, ior  # noqa: F401

import velmar.brisel as bw
import velmar.brisel.bxpr as bx

from . import _clause_batch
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
        # Variables declared as blocks keep their names as blocks (name,
        # sizes, first number), spelled out only when a dict of all names is
        # asked for; the native mapping takes the blocks themselves.
        self._blocks = self.__blocks(target_variables)
        self._block_elements: tp.Optional[tp.Dict[str, int]] = None
        self._mappings: tp.List[tp.Dict[str, int]] = (
            [] if self._blocks is not None else [self.__element_map(target_variables)])
        self.hard_weight = 1
        # The storage as it was before the current target was merged, and the
        # auxiliary map of that target: reset_target goes back to them.
        self._target_free_stor = None
        self._target_mapping = None
        self._merged_key = None
        self._merged: tp.Dict[str, int] = {}

    @property
    def mapping(self) -> tp.Dict[str, int]:
        """Every variable name with its number: the elements of the variables,
        then the auxiliaries of the constraint records (a later number wins)."""
        if self._blocks is None:
            return dict(self.__merged_mapping())
        if self._block_elements is None:
            self._block_elements = self.__element_map(self._target_variables)
        return reduce_ex([self._block_elements, self.__merged_mapping()])

    def mapping_parts(self) -> tp.Optional[tp.Tuple[tp.List[tp.Tuple[str, tp.List[int], int]], tp.Dict[str, int]]]:
        """`mapping` as the element blocks (name, sizes, first number) and a
        dict of the other names, for var_mapping.set_var_blocks; None when
        some variable has no block form (then only `mapping` holds them)."""
        if self._blocks is None:
            return None
        return self._blocks, dict(self.__merged_mapping())

    def __merged_mapping(self) -> tp.Dict[str, int]:
        # The merge of large maps is kept while the list of kept maps is the
        # same; callers only ever get copies of it.
        # The key holds the maps themselves, so none of them can be freed and
        # its identity reused by a later map.
        key = self._merged_key
        if key is None or len(key) != len(self._mappings) or any(a is not b for a, b in zip(key, self._mappings)):
            self._merged = reduce_ex(self._mappings)
            self._merged_key = list(self._mappings)
        return self._merged

    def __largest_number(self) -> int:
        merged = self.__merged_mapping()
        if self._blocks is None:
            return max(merged.values())
        # Auxiliary names never repeat an element name (their base names
        # differ), so no block number is replaced by a later one.
        lasts = [first + count - 1 for _, sizes, first in self._blocks if (count := math.prod(sizes)) > 0]
        return max(itertools.chain(lasts, merged.values()))

    @staticmethod
    def __blocks(target_variables) -> tp.Optional[tp.List[tp.Tuple[str, tp.List[int], int]]]:
        # Only model variables (those that add their own map) with plain int
        # sizes and first numbers have the block form; anything else keeps
        # the element map of dicts.
        blocks = []
        for variable in target_variables.values():
            if getattr(variable, "add_map_to", None) is None or type(variable.name) is not str:
                return None
            sizes = list(variable.indexes.values())
            first = variable.st_shift
            if any(type(size) is not int or size < 0 for size in sizes) or type(first) is not int or first < 0:
                return None
            blocks.append((variable.name, sizes, first))
        return blocks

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
        self.__dump_soft_constraints()
        args, block, count = self.__inner_add_constraint(template_constraint, weights, foralls, shift_pb_variable,
                                                         shift_bx_variable)
        self.hard_weight += sum(weights)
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
        self._cnf_stor.set_variable_count(self.__largest_number())
        self._cnf_stor.set_clause_count(self._num_clauses + self._target_num_clauses)

    def build_wcnf_formula(self, name_formula: str) -> None:
        self.__dump_hard_constraints()
        self.__dump_soft_constraints()
        self._cnf_stor.set_model_name(name_formula)
        self._cnf_stor.set_variable_count(self.__largest_number())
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
        # An element that some repetition takes outside its variable is
        # refused now, not after the repetitions are made.
        _clause_batch.check_forall_reach(clauses, foralls, self._target_variables)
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

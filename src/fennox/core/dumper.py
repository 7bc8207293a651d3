import typing as tp
import os  # noqa: F401
import sys  # noqa: F401
from abc import ABC, abstractmethod
from dataclasses import dataclass, asdict  # noqa: F401
from functools import reduce
from operator import ior

import velmar.brisel as bw

from .yv_logger import *  # noqa: F401,F403
from . import _clause_batch


def reduce_ex(mappings) -> tp.Dict[str, int]:
    return reduce(ior, mappings, {})


@dataclass
class DumpArgs:
    template_constraint: tp.Sequence[tp.Sequence[str]]
    weights: tp.Optional[tp.Sequence[int]]
    foralls: tp.Dict[str, tp.Sequence[int]]
    num_formula: int
    init_shift_variable: int
    shift_pb_variable: int
    shift_bx_variable: int
    offset_shift_for_formula: int
    eval_state: tp.Dict[str, tp.Any]
    cnf_stor: "bw.wcnf_storage"


class Dumper(ABC):
    __BXPR_AUX: str = "_bxpr_aux"
    __PBCT_AUX: str = "_pbct_aux"

    @classmethod
    @abstractmethod
    def dump(cls, dump_args: tp.Sequence[DumpArgs]):
        pass

    @staticmethod
    def _dump_cnf(a: DumpArgs) -> tp.Dict[str, int]:
        mapping: tp.Dict[str, int] = {}
        if a.cnf_stor is None:
            return mapping
        # Most records are numbered for all repetitions at once; the rest,
        # and every record that would fail or warn, take the general path.
        if _clause_batch.dump_batch(a, mapping, Dumper.__PBCT_AUX, Dumper.__BXPR_AUX):
            return mapping
        list_str_clauses = ["[" + ",".join(clause) + "]" for clause in a.template_constraint]
        fors = " ".join(f"for {name} in {values}" for name, values in a.foralls.items())
        cnf_str = "[[" + ",".join(list_str_clauses) + "] " + fors + "]"
        temp_cnf = eval(cnf_str, a.eval_state)
        Dumper.__print_all_formula(temp_cnf, a.weights, a.num_formula, a.init_shift_variable, a.shift_pb_variable,
                                   a.shift_bx_variable, a.offset_shift_for_formula, mapping, a.cnf_stor)
        return mapping

    @staticmethod
    def __print_all_formula(temp_cnf: tp.Sequence[tp.Sequence[tp.Union[int, str]]], weights, num_formula: int,
                            init_shift_variable: int, shift_pb_variable: int, shift_bx_variable: int,
                            offset_shift_formulas: int, mapping: tp.Dict[str, int], cnf_stor) -> None:
        pbct_aux = Dumper.__PBCT_AUX
        bxpr_aux = Dumper.__BXPR_AUX
        block = shift_pb_variable + shift_bx_variable
        for num_offset, part_cnf in enumerate(temp_cnf):
            base = init_shift_variable + num_offset * block
            for idx_clause, clause in enumerate(part_cnf):
                weight_idx = 0
                lits = []
                if weights is not None:
                    weight_idx = weights[idx_clause]
                for var in clause:
                    if not isinstance(var, str):
                        lits.append(var)
                        continue
                    if "~" in var:
                        neg = -1
                        name = var[1:]
                    else:
                        neg = 1
                        name = var
                    if pbct_aux in name:
                        pb_index = int(name.split("_")[-1])
                        num_var = base + pb_index
                        mapping[f"{pbct_aux}[{num_formula},{num_offset},{pb_index}]"] = num_var
                    elif bxpr_aux in name:
                        bx_index = int(name.split("_")[-1])
                        if num_offset > 0 and shift_bx_variable < bx_index:
                            log_w("Indefinite bxpr index")  # noqa: F405
                        num_var = base + shift_pb_variable + bx_index
                        mapping[f"{bxpr_aux}[{num_formula},{num_offset},{bx_index}]"] = num_var
                    else:
                        # A name of no known auxiliary has no number: it is left out of the
                        # clause (a 0 would end the clause in the storage).
                        log_w("Index is not pbct or bxpr")  # noqa: F405
                        continue
                    lits.append(neg * num_var)
                lits.sort(key=abs)
                if cnf_stor is not None:
                    if weight_idx != 0:
                        cnf_stor.add_soft_clause(lits, weight_idx)
                    else:
                        cnf_stor.add_hard_clause(lits)


class One2OneDumper(Dumper):
    @classmethod
    def dump(cls, list_dump_args: tp.Sequence[DumpArgs]) -> tp.Dict[str, int]:
        part_mappings = []
        for args in list_dump_args:
            part_mappings.append(cls._dump_cnf(args))
        return reduce_ex(part_mappings)

import typing as tp

import velmar.brisel.bxpr as bx
import velmar.brisel.pbct as pb

from fennox.core.variable import GeneratorVariable


class Manager(object):
    def __init__(self):
        self.bx_context = bx.Context()
        self.pb_config = pb.PBConfig()
        self.pb_config.pb_encoder = pb.PB_Encoder_type.ADDER
        self.pb_config.max_clauses_per_constraint = 1000000
        self.pb_var_manager = pb.AuxVarManager(1)
        self.name2genvar: tp.Dict[str, GeneratorVariable] = {}
        self.name2pb: tp.Dict[str, int] = {}
        self.pb2bx: tp.Dict[int, tp.Any] = {}
        self.pb2name: tp.Dict[int, str] = {}
        self.cnt_pbvar = 0
        # Definitions of the variables that stand for comparisons on both
        # sides of a formula; the formula holds together with them.
        self.definitions: tp.List[tp.Any] = []

    def registration_generator_variables(self, name):
        # The generator registered first for a name stays.
        if name not in self.name2genvar:
            self.name2genvar[name] = GeneratorVariable(name, self)

    def add_variable(self, name):
        if name not in self.name2pb:
            pb_var = self.pb_var_manager.get_variable()
            bx_var = self.bx_context.get_var(name)
            self.name2pb[name] = pb_var
            self.pb2name[pb_var] = name
            self.pb2bx[pb_var] = bx_var
        else:
            pb_var = self.name2pb[name]
            bx_var = self.pb2bx[pb_var]
        return bx_var, pb_var

    def get_pb_var(self, pb_var, prefix="_pbct_aux"):
        if pb_var in self.pb2bx:
            return self.pb2bx[pb_var]
        # An encoder auxiliary: named by the shared counter of this constraint.
        name = prefix + "_" + str(self.cnt_pbvar)
        self.cnt_pbvar += 1
        bx_var = self.bx_context.get_var(name)
        self.name2pb[name] = pb_var
        self.pb2name[pb_var] = name
        self.pb2bx[pb_var] = bx_var
        return bx_var

    def reset(self):
        del self.bx_context
        del self.pb_config
        del self.pb_var_manager
        self.name2pb.clear()
        self.pb2bx.clear()
        self.pb2name.clear()
        self.definitions = []
        self.cnt_pbvar = 0
        self.bx_context = bx.Context()
        self.pb_config = pb.PBConfig()
        self.pb_config.pb_encoder = pb.PB_Encoder_type.ADDER
        self.pb_config.max_clauses_per_constraint = 1000000
        self.pb_var_manager = pb.AuxVarManager(1)

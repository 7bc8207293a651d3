import typing as tp

import velmar.brisel.bxpr as bx

from fennox.core.pboperations import PBVariable


class Index(object):
    def __init__(self, name, range_start, range_end, range_step=1):
        self.name = name
        self.range_start = range_start
        self.range_end = range_end
        self.range_step = range_step


class GeneratorVariable(object):
    def __init__(self, name: str, manager: tp.Any):
        self.name = name
        self.manager = manager

    def __call__(self, *items):
        element = self.name + "(" + ",".join(str(item) for item in items) + ")"
        bx_var, pb_var = self.manager.add_variable(element)
        return Variable(bx_var, pb_var, element)


class Variable(object):
    def __init__(self, bx_var: "bx.Variable", pb_var: int, name: str):
        self.bx_var = bx_var
        self.pb_var = pb_var
        self.name = name

    def to_bx(self):
        return self.bx_var

    def to_pb(self):
        return PBVariable(self.pb_var, self.name)

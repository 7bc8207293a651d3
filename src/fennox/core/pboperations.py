from abc import ABC, abstractmethod

import velmar.brisel.pbct as pb

from fennox.core.yv_logger import *  # noqa: F401,F403


class PBBaseOp(ABC):
    def __add__(self, other):
        return AddOp(self, other)

    def __sub__(self, other):
        return AddOp(self, -other)

    @abstractmethod
    def __neg__(self):
        pass

    @abstractmethod
    def __rmul__(self, other):
        pass

    @abstractmethod
    def to_pb(self):
        pass

    @abstractmethod
    def to_maxsat(self):
        pass


class PBVariable(PBBaseOp):
    def __init__(self, pb_var, name, coefficient=1):
        self.pb_var = pb_var
        self.name = name
        self.coefficient = coefficient

    def __neg__(self):
        return PBVariable(self.pb_var, self.name, -self.coefficient)

    def __rmul__(self, other):
        return PBVariable(self.pb_var, self.name, other * self.coefficient)

    def __repr__(self):
        return f"Var(coeff: {self.coefficient}; pb num: {self.pb_var}; bx var: {self.name})"

    def to_pb(self):
        return [pb.WeightedLit(self.pb_var, self.coefficient)]

    def to_maxsat(self):
        return [(self.pb_var, self.coefficient)]


class AddOp(PBBaseOp):
    def __init__(self, first_variable, second_variable):
        self.first_variable = first_variable
        self.second_variable = second_variable

    def __neg__(self):
        first = -self.first_variable
        second = -self.second_variable
        return AddOp(first, second)

    def __rmul__(self, other):
        first = other * self.first_variable
        second = other * self.second_variable
        return AddOp(first, second)

    def __repr__(self):
        return f"AddOp({self.first_variable}, {self.second_variable})"

    def to_pb(self):
        return self.first_variable.to_pb() + self.second_variable.to_pb()

    def to_maxsat(self):
        return self.first_variable.to_maxsat() + self.second_variable.to_maxsat()


class Sum(PBBaseOp):
    def __init__(self, *variables):
        self.variables = variables

    def __neg__(self):
        return Sum(*[-operand for operand in self.variables])

    def __rmul__(self, other):
        return Sum(*[other * operand for operand in self.variables])

    def __repr__(self):
        return "Sum(" + ", ".join(str(operand) for operand in self.variables) + ")"

    def to_pb(self):
        result = []
        for operand in self.variables:
            result.extend(operand.to_pb())
        log_d("Sum to_pb result " + str(result))  # noqa: F405
        return result

    def to_maxsat(self):
        result = []
        for operand in self.variables:
            result.extend(operand.to_maxsat())
        return result

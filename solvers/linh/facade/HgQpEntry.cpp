/*
 * Holds one process-wide QP solve function in an atomic; readers get null until a setter stores
 * one.
 */
#include "solvers/linh/facade/HgQpEntry.h"

namespace linh {

namespace {

std::atomic<HgQpSolveFunction>& entry() {
    static std::atomic<HgQpSolveFunction> function{nullptr};
    return function;
}

}  // namespace

void setQpSolveFunction(HgQpSolveFunction function) { entry().store(function); }

HgQpSolveFunction qpSolveFunction() { return entry().load(); }

}  // namespace linh

#pragma once
// plps::PresolveResult: what a presolve hands back: the postsolve storage and
// the status. Movable; the move takes the storage's arrays and its copy of
// the input problem.

#include "solvers/plps/problem/postsolve_storage.h"
#include "solvers/plps/problem/status.h"

namespace plps {

struct PresolveResult {
    PostsolveStorage postsolve;
    PresolveStatus status = PresolveStatus::unchanged;
};

}  // namespace plps

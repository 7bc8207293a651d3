#pragma once
// Shared by the presolve rule files: a step whose result is not kOk ends the
// calling step with that result; the tolerance of a row in its own scale.

#include <algorithm>

#include "core/base/row_tolerance.h"

#define HPRESOLVE_CHECKED_CALL(call)                                                            \
    do {                                                                                        \
        const ::linh::presolve::HgPresolve::Result checkedResult_ = (call);                     \
        if (checkedResult_ != ::linh::presolve::HgPresolve::Result::kOk) return checkedResult_; \
    } while (0)

namespace linh::presolve {

// A tolerance in a row's own scale (the one rule of the presolves).
using zb::tolerance_in_row_scale;

}  // namespace linh::presolve

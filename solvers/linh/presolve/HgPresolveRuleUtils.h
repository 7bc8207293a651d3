#pragma once
// Shared by the presolve rule files: a step whose result is not kOk ends the
// calling step with that result.

#define HPRESOLVE_CHECKED_CALL(call)                                                            \
    do {                                                                                        \
        const ::linh::presolve::HgPresolve::Result checkedResult_ = (call);                     \
        if (checkedResult_ != ::linh::presolve::HgPresolve::Result::kOk) return checkedResult_; \
    } while (0)

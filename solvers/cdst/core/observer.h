#pragma once
// cdst::Observer: everything that follows the solver's proof receives each
// clause event through this interface, in external literals with the
// clause's identifier. Implementations never change the caller's record.

#include "solvers/cdst/core/types.h"

namespace cdst {

class Observer {
public:
    virtual ~Observer() = default;
    virtual bool add_original_clause(const raw_clause& c) = 0;
    virtual bool add_derived_clause(const raw_clause& c) = 0;
    virtual bool delete_clause(const raw_clause& c) = 0;
    virtual bool finalize_clause(const raw_clause& c) = 0;
};

}  // namespace cdst

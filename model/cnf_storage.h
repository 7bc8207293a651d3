#pragma once
// zb::sat::cnf_storage: the clause storage of a CNF model. The application
// keeps the storage its caller hands over and shares the same object with
// every solver component; the runtime only passes it along by shared pointer.
// Clauses, variables and their operations arrive with the model types.

namespace zb::sat {

class cnf_storage {
public:
    cnf_storage() = default;
    virtual ~cnf_storage() = default;
};

}  // namespace zb::sat

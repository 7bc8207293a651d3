#pragma once
// zb::sat::wcnf_storage: clause storage of a weighted CNF model. It is a
// cnf_storage, so it travels wherever a CNF storage is expected.

#include "model/cnf_storage.h"

namespace zb::sat {

class wcnf_storage : public cnf_storage {
public:
    wcnf_storage() = default;
    ~wcnf_storage() override = default;
};

}  // namespace zb::sat

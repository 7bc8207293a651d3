#pragma once
// zb::lp::lp_storage: the storage of an LP/MIP model. The application keeps
// the caller's storage and shares it with every solver component by shared
// pointer; rows, columns and their operations arrive with the model types.

namespace zb::lp {

class lp_storage {
public:
    lp_storage() = default;
    virtual ~lp_storage() = default;
};

}  // namespace zb::lp

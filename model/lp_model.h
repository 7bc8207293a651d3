#pragma once
// zb::lp::lp_model: an LP component's model in solver form together with its
// solution. A component's implementation holds it by shared pointer and the
// manager reads it after a run; its contents arrive with the model types.

namespace zb::lp {

class lp_model {
public:
    lp_model() = default;
    virtual ~lp_model() = default;
};

}  // namespace zb::lp

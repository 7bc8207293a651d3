#pragma once
// zb::wit::witness_data: a SAT component's answer. A component's
// implementation holds it by shared pointer and the manager reads it after a
// run; its fields arrive with the model types.

namespace zb::wit {

class witness_data {
public:
    witness_data() = default;
    virtual ~witness_data() = default;
};

}  // namespace zb::wit

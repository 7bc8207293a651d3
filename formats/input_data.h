#pragma once
// zb::input_data: the base of the model file readers.

namespace zb {

class input_data {
public:
    input_data() = default;
    virtual ~input_data() = default;
};

}  // namespace zb

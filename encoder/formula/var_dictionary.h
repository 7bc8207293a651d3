#pragma once
// The blocks of Boolean business variables of one formula encoder: name,
// shape and the number of the first element. Elements are numbered
// consecutively over all blocks in declaration order, row-major inside a
// block; every element is entered by name (x[2,5]) into the variable map
// that callers use to read a witness back by name. The first block is the
// placeholder "dummy_var", whose one element takes number 0, so business
// variables are numbered from 1.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/base/zb_vector.h"
#include "math/mdn_shape.h"
#include "model/var_mapping.h"

namespace zb::enc {

struct var_specification {
    var_specification(const std::string& block_name, const zb::zb_vector<int>& extents);

    // Position of an element inside the block, -1 when the indexes do not
    // address one (wrong count, negative or not below the extent).
    std::int64_t get_inner_serial_index(const int* indexes, std::size_t count) const;
    // Appends "[i,j]" for the element at a position.
    void build_index_str(std::string& text, std::uint64_t position) const;

    std::string name;
    math::mdn_shape shape;
    std::uint64_t first_serial = 0;
};

class var_dictionary {
public:
    var_dictionary() : mapping(std::make_shared<zb::var_mapping>()) {}

    // Declares a block; false for an empty name or extent list, an extent
    // of 0 or below, a reserved or duplicate name, or a total beyond the
    // 32-bit variable range. The reason of a refusal is logged and, when
    // `refusal` is given, stored there.
    bool add_new_variable(const std::string& block_name, const zb::zb_vector<int>& extents,
                          std::string* refusal = nullptr);
    // The block of that name, null when there is none.
    const var_specification* find(const std::string& block_name) const;
    std::size_t find_index(const std::string& block_name) const;
    // Sum of the sizes of all blocks, the placeholder included.
    std::uint64_t business_count() const { return total; }

    std::vector<var_specification> variables;
    std::shared_ptr<zb::var_mapping> mapping;

private:
    bool fill_var_mapping(const var_specification& block);
    std::uint64_t total = 0;
};

// True for block names that collide with the names the compiler gives its
// auxiliary variables.
bool is_reserved_block_name(const std::string& block_name);

}  // namespace zb::enc

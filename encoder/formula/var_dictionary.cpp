/*
 * Keeps the blocks of business variables and gives every element of a block its own number.
 * add_new_variable checks a block, places it directly after the numbers already given out and
 * enters each element's name into the shared mapping. A number is thus the block's first_serial
 * plus the element's position inside the block, which get_inner_serial_index works out from the
 * indexes. Numbers depend on the order in which blocks are added.
 */
#include "encoder/formula/var_dictionary.h"

#include <limits>

#include "core/services/log.h"
#include "encoder/formula/ast/expression.h"

namespace zb::enc {

namespace {

// Slots without a positive extent stay 1, and a list longer than the slots leaves them all at 1.
// Nothing is reported here; add_new_variable refuses such extents before it builds a block.
math::ushape_t extents_of(const zb::zb_vector<int>& extents) {
    math::ushape_t slots{1, 1, 1, 1, 1, 1, 1, 1, 1};
    if (extents.size() <= slots.size())
        for (std::size_t k = 0; k < extents.size(); ++k)
            if (extents[k] > 0) slots[k] = static_cast<unsigned>(extents[k]);
    return slots;
}

}  // namespace

bool is_reserved_block_name(const std::string& block_name) {
    // Tseytin auxiliaries are named bx_<n>, pseudo-Boolean ones pb_<n>, and
    // named auxiliaries in the variable map start with these texts.
    return block_name.rfind("bx", 0) == 0 || block_name.rfind("pb", 0) == 0 ||
           block_name.rfind("_pbct_aux", 0) == 0 || block_name.rfind("_bxpr_aux", 0) == 0;
}

var_specification::var_specification(const std::string& block_name, const zb::zb_vector<int>& extents)
    : name(cut_name(block_name)), shape(extents_of(extents)) {}

// Returns the position inside the block, to which the caller still has to add first_serial, or -1
// for a wrong number of indexes or one out of range. For extents 5 and 5 the indexes 2 and 4 give
// 2 * 5 + 4 = 14.
std::int64_t var_specification::get_inner_serial_index(const int* indexes, std::size_t count) const {
    if (count == 0) {
        ZB_LOG_AS(encd, error, "get_inner_serial_index", "Indexes dims is empty.");
        return -1;
    }
    if (count != shape.get_dimension()) return -1;
    math::ushape_t slots{0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (std::size_t k = 0; k < count; ++k) {
        if (indexes[k] < 0 || static_cast<u64>(indexes[k]) >= shape.get_dim(k)) return -1;
        slots[k] = static_cast<unsigned>(indexes[k]);
    }
    u64 position = 0;
    if (!shape.get_pos(position, slots)) return -1;
    return static_cast<std::int64_t>(position);
}

void var_specification::build_index_str(std::string& text, std::uint64_t position) const {
    text += shape.get_indexes_str(position, ",");
}

// The pointer leads into variables, so it should not be kept across add_new_variable, which grows
// that container.
const var_specification* var_dictionary::find(const std::string& block_name) const {
    const std::size_t k = find_index(block_name);
    return k < variables.size() ? &variables[k] : nullptr;
}

std::size_t var_dictionary::find_index(const std::string& block_name) const {
    for (std::size_t k = 0; k < variables.size(); ++k)
        if (variables[k].name == block_name) return k;
    return variables.size();
}

bool var_dictionary::add_new_variable(const std::string& block_name, const zb::zb_vector<int>& extents,
                                      std::string* refusal) {
    const auto refuse = [refusal](std::string text) {
        ZB_LOG_TO(encd, error, "%s", text);
        if (refusal != nullptr) *refusal = std::move(text);
        return false;
    };
    if (block_name.empty()) return refuse("A variable block needs a name.");
    const std::string name = cut_name(block_name);
    if (extents.empty()) return refuse("Variable block <" + name + "> needs at least one extent.");
    if (extents.size() > math::mdn_shape::max_dimension)
        return refuse("Variable block <" + name + "> has " + std::to_string(extents.size()) + " extents (at most " +
                      std::to_string(math::mdn_shape::max_dimension) + ").");
    // The product is bounded as it grows: the shape's own count would wrap
    // around for extents whose product passes 64 bits.
    const u64 limit = static_cast<u64>(std::numeric_limits<int>::max()) - total;
    u64 product = 1;
    for (const int extent : extents) {
        if (extent <= 0)
            return refuse("Variable block <" + name + "> has the extent " + std::to_string(extent) +
                          ": every extent must be 1 or more.");
        // Once past the limit the product stays as it is, but the loop goes on so that a later
        // extent of 0 or less still gets its own message. Both factors are below 2^31, so the
        // multiplication fits into 64 bits.
        product = product > limit ? product : product * static_cast<u64>(extent);
    }
    if (product > limit) return refuse("Variable <" + name + "> does not fit into the 32-bit variable range.");
    // The first block is exempt from the check for reserved names.
    if (!variables.empty() && is_reserved_block_name(name))
        return refuse("Variable name <" + name +
                      "> is reserved for auxiliary variables! No new variable will be added.");
    if (find(name) != nullptr)
        return refuse("Variable name <" + name + "> already exists! No new variable will be added.");
    var_specification block(name, extents);
    const u64 items = block.shape.get_item_count();
    // Set before push_back, which stores a copy. Extents 1, 10 and 25 added in turn start at 0, 1
    // and 11.
    block.first_serial = total;
    total += items;
    variables.push_back(block);
    return fill_var_mapping(variables.back());
}

bool var_dictionary::fill_var_mapping(const var_specification& block) {
    std::string text;
    for (u64 position = 0; position < block.shape.get_item_count(); ++position) {
        // build_index_str appends, so the text has to start again from the bare name for each
        // element.
        text = block.name;
        block.build_index_str(text, position);
        mapping->add_var(text, block.first_serial + position);
    }
    return true;
}

}  // namespace zb::enc

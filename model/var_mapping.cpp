/*
 * Keeps variable names with their numbers and, on request, a list that leads from number back to
 * name. Names arrive singly, as a whole map or as indexed blocks, and each way updates max_number
 * under the mutex. build_inverse_map compares that number with the map size to decide whether the
 * numbering can be complete. Changing the name map does not refresh the inverse list, so it must
 * be built again after changes; clear_data empties both.
 */
#include "model/var_mapping.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "core/base/ssb.h"
#include "core/base/static_string.h"

namespace zb {

namespace {

// Calls emit(name, number) for every name of the block, in order.
template <typename Emit>
void for_each_block_name(const var_block& block, Emit&& emit) {
    // Shape {2, 2} with first number 5 gives a[0,0] = 5, a[0,1] = 6, a[1,0] = 7 and a[1,1] = 8 for
    // base a.
    std::string name = block.base_name + "[";
    // Needs its own branch: with no dimensions the carry loop below would decrement k from 0 and
    // index outside the tuple.
    if (block.shape.empty()) {
        name += ']';
        emit(name, block.first_number);
        return;
    }
    // The main loop emits before it tests a bound, so a size of 0 has to be caught here or it
    // would still produce a name.
    for (u64 size : block.shape) {
        if (size == 0) return;
    }
    const std::size_t prefix = name.size();
    const std::size_t dims = block.shape.size();
    std::vector<u64> tuple(dims, 0);
    u64 number = block.first_number;
    char digits[24];
    for (;;) {
        // Cuts the text back to the base and its opening bracket, so one buffer serves all names.
        name.resize(prefix);
        for (std::size_t k = 0; k < dims; ++k) {
            const auto end = std::to_chars(digits, digits + sizeof(digits), tuple[k]).ptr;
            name.append(digits, end);
            name += k + 1 == dims ? ']' : ',';
        }
        emit(name, number++);
        // Next tuple, the last index fastest; done after the last one.
        std::size_t k = dims;
        // Works like an odometer: for shape {2, 3}, the step after (0, 2) resets the last index
        // and carries, giving (1, 0). After (1, 2) the carry passes index 0 and the walk ends.
        for (;;) {
            --k;
            if (++tuple[k] < block.shape[k]) break;
            tuple[k] = 0;
            if (k == 0) return;
        }
    }
}

}  // namespace

void var_mapping::add_var(const std::string& name, u64 number) {
    std::lock_guard<std::mutex> lock(mutex);
    var_map[name] = number;
    // Giving a name a smaller number leaves max_number where it was. After a is set to 5 and then
    // to 0, build_inverse_map refuses, as size 1 is not 5 + 1.
    if (number > max_number) max_number = number;
}

void var_mapping::set_var_map(const std::unordered_map<std::string, u64>& map) {
    std::lock_guard<std::mutex> lock(mutex);
    if (map.empty()) return;
    // get_var_map hands out a reference to this very map; when it is passed back, only the largest
    // number is computed anew.
    if (&map != &var_map) {
        var_map = map;
        var_map.max_load_factor(map.max_load_factor());
    }
    // Taken from the size, not from the numbers: {a: 7, b: 9} records 1. The early return on an
    // empty map keeps this subtraction from wrapping.
    max_number = var_map.size() - 1;
}

std::string var_mapping::set_var_blocks(const std::vector<var_block>& blocks, const std::vector<std::string>& names,
                                        const std::vector<u64>& numbers) {
    if (names.size() != numbers.size()) {
        return zb::ssb("names and numbers differ in length (%zu names, %zu numbers)", names.size(), numbers.size())
            .c_str();
    }
    constexpr u64 largest = std::numeric_limits<u64>::max();
    u64 total = names.size();
    for (const var_block& block : blocks) {
        u64 count = 1;
        for (u64 size : block.shape) {
            // Dividing the limit avoids an overflowing product. For sizes 16384 and 16384, the
            // second step compares 16384 with 134217728 / 16384 = 8192 and stops.
            if (size != 0 && count > c_max_block_names / size) {
                count = c_max_block_names + 1;
                break;
            }
            count *= size;
        }
        // The separate names alone may already exceed the limit; std::min then makes the remaining
        // room 0 instead of letting the subtraction wrap.
        if (count > c_max_block_names - std::min(total, c_max_block_names)) {
            return zb::ssb("more than %llu names in the blocks (block <%s>)",
                           static_cast<unsigned long long>(c_max_block_names), block.base_name)
                .c_str();
        }
        // Tests first_number + count - 1 without computing it, since that sum could wrap. A block
        // with no names is exempt, as count - 1 would wrap too.
        if (count != 0 && block.first_number > largest - (count - 1)) {
            return zb::ssb("numbers of block <%s> run past %llu", block.base_name,
                           static_cast<unsigned long long>(largest))
                .c_str();
        }
        total += count;
    }

    // Reserved for every name as a dict conversion reserves for its size;
    // a name met again (rare) leaves fewer entries, and the map is then
    // built once more with the reserve of the true size.
    const auto fill = [&](std::unordered_map<std::string, u64>& map) {
        const auto put = [&map](const std::string& name, u64 number) { map.insert_or_assign(name, number); };
        for (const var_block& block : blocks) for_each_block_name(block, put);
        for (std::size_t k = 0; k < names.size(); ++k) put(names[k], numbers[k]);
    };
    std::unordered_map<std::string, u64> fresh;
    fresh.reserve(total);
    fill(fresh);
    if (fresh.size() != total) {
        std::unordered_map<std::string, u64> exact;
        exact.reserve(fresh.size());
        fill(exact);
        fresh = std::move(exact);
    }
    if (fresh.empty()) return {};
    // The new map is complete before the lock is taken, so other threads wait only for the move.
    // Names they added meanwhile are replaced with the rest.
    std::lock_guard<std::mutex> lock(mutex);
    var_map = std::move(fresh);
    max_number = var_map.size() - 1;
    return {};
}

zb::u64 var_mapping::get_serial_count() const {
    std::lock_guard<std::mutex> lock(mutex);
    return var_map.size();
}

void var_mapping::clear_data() {
    std::lock_guard<std::mutex> lock(mutex);
    var_map.clear();
    inverse_map.clear();
    max_number = 0;
}

bool var_mapping::build_inverse_map() {
    std::lock_guard<std::mutex> lock(mutex);
    const u64 size = var_map.size();
    // Numbers 0, 1, 2 pass, as 3 equals 2 + 1; numbers 1 and 2 alone fail, as 2 is not 3.
    if (size == 0 || size != max_number + 1) return false;
    // After set_var_map the size test passes whatever numbers the map holds;
    // a number outside the map would have no entry to go to. One pass over
    // the map into a new list, kept only when every number fits: a number no
    // name reached keeps its earlier text, as resizing in place would.
    std::vector<std::string> fresh(size);
    std::vector<bool> written(size, false);
    for (const auto& entry : var_map) {
        if (entry.second >= size) return false;
        fresh[entry.second] = entry.first;
        written[entry.second] = true;
    }
    const u64 kept = std::min<u64>(size, inverse_map.size());
    for (u64 k = 0; k < kept; ++k) {
        // Moving out of the old list is allowed only here, after the last point where the function
        // can return false.
        if (!written[k]) fresh[k] = std::move(inverse_map[k]);
    }
    inverse_map.swap(fresh);
    return true;
}

bool var_mapping::check_inverse_map() const {
    std::lock_guard<std::mutex> lock(mutex);
    if (inverse_map.empty()) return false;
    for (const std::string& name : inverse_map) {
        if (name.empty()) return false;
    }
    return true;
}

bool var_mapping::get_var_index_name(u64 number, std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex);
    if (number >= inverse_map.size()) {
        name.clear();
        return false;
    }
    name = inverse_map[number];
    return true;
}

// The by_number form reads the inverse list, so it appends nothing until build_inverse_map has
// succeeded.
void var_mapping::to_string(std::string& text, bool by_number) const {
    zb::us_string line;
    if (by_number) {
        for (std::size_t k = 0; k < inverse_map.size(); ++k) {
            line.set(zb::ssb("%zu = %s\n", k, inverse_map[k]).c_str());
            text += line.c_str();
        }
        return;
    }
    for (const auto& entry : var_map) {
        line.set(zb::ssb("%s = %llu\n", entry.first, static_cast<unsigned long long>(entry.second)).c_str());
        text += line.c_str();
    }
}

}  // namespace zb

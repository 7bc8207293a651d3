#pragma once
// Level words and printed labels, printed module names, and the conversions
// between them that log lines, settings and tests share.

#include <cstdint>
#include <string>

#include "core/services/types.h"

namespace zb::logs {

// Printed labels of the levels 0 to 11, five characters wide where the line
// layout needs it ("FILE " keeps its trailing blank).
extern const char* const c_output_level_type_name[12];

// Printed names of the modules 0 to 18.
extern const char* const c_module_name[module_count];

// The words that name the levels in settings ("info", "debug", ...).
extern const char* const c_level_type_word[12];

// Label printed for a level; any value outside 1 to 11 prints "unknown".
const char* get_level_label(level_type level);

// Name printed for a module; ids above 18 print one blank.
const char* get_module_name(module_type module);

// The level whose word equals the text exactly (case included); any other
// text gives level_type::unknown.
level_type get_level_type_from_string(const std::string& text);

// Bit of a module in a module_mask; 0 for ids that have no bit.
constexpr module_mask module_bit(module_type module) {
    const unsigned id = static_cast<unsigned>(module);
    return id < 64 ? module_mask{1} << id : module_mask{0};
}

}  // namespace zb::logs

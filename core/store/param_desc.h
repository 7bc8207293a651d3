#pragma once
// zb::store::param_desc: how a component declares one parameter. Tables of
// descriptors (id -> param_desc) are registered with the parameter manager,
// which keeps the descriptors and stores the current values apart from them.
//
// Defaults and bounds are held as text and scanned by the manager:
//   bool     "true"/"false" (bounds are not applied);
//   integer  decimal text, optional leading "+", a text that does not scan is 0;
//   double   anything strtod accepts; exactly 1e300 and -1e300 stand for
//            plus and minus infinity;
//   string   `min` is a byte-wise lower bound, `max` is carried but unused.

#include <string>
#include <utility>

#include "core/services/types.h"

namespace zb::store {

class param_desc {
public:
    param_desc() = default;
    // Note the order: description before read_only, unlike the fields.
    param_desc(std::string a_name, std::string a_default_value, std::string a_min, std::string a_max,
               value_type a_type, std::string a_description, bool a_read_only = false)
        : name(std::move(a_name)),
          default_value(std::move(a_default_value)),
          min(std::move(a_min)),
          max(std::move(a_max)),
          type(a_type),
          read_only(a_read_only),
          description(std::move(a_description)) {}

    std::string name;           // as users write it, e.g. "glcs.algorithm_enable"
    std::string default_value;  // default in text form
    std::string min;            // lower bound in text form
    std::string max;            // upper bound in text form
    value_type type = value_type::string_type;
    bool read_only = false;  // public setters and text inputs refuse to change the value
    std::string description;  // help text for listings, configuration files and JSON
    // A text parameter that takes only some words: "a|b|c", in any letter
    // case or exactly as listed; empty for any text. The text inputs refuse
    // another word.
    std::string words;
    bool words_any_case = true;
};

// True when `words` ("a|b|c") is empty or lists `text` (in any letter case
// when `any_case`).
inline bool is_listed_word(const std::string& words, const std::string& text, bool any_case = true) {
    if (words.empty()) return true;
    const auto lower = [any_case](char c) {
        return any_case && c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    std::size_t begin = 0;
    while (begin <= words.size()) {
        std::size_t end = words.find('|', begin);
        if (end == std::string::npos) end = words.size();
        if (end - begin == text.size()) {
            bool same = true;
            for (std::size_t i = 0; same && i < text.size(); ++i) same = lower(words[begin + i]) == lower(text[i]);
            if (same) return true;
        }
        begin = end + 1;
    }
    return false;
}

// The words of `words` ("a|b|c") as a list for messages: "a, b, c". An
// empty word (a list that takes the empty text too, "a|b|") is left out.
inline std::string listed_words_text(const std::string& words) {
    std::string text;
    std::size_t begin = 0;
    while (begin <= words.size()) {
        std::size_t end = words.find('|', begin);
        if (end == std::string::npos) end = words.size();
        if (end > begin) text += (text.empty() ? "" : ", ") + words.substr(begin, end - begin);
        begin = end + 1;
    }
    return text;
}

// The refusal of a value a key does not take, worded alike by every text
// input and every component's own check: "invalid value <value> for
// parameter <key>: " followed by `takes`, what the key takes and from whom
// ("it takes one of a, b", "LINH takes an integer from 0 to 3").
inline std::string value_refusal(const std::string& key, const std::string& value, const std::string& takes) {
    return "invalid value <" + value + "> for parameter <" + key + ">: " + takes;
}

// The name of a value kind as messages print it ("unknown_type" beyond 3).
inline const char* value_type_name(value_type type) {
    switch (type) {
        case value_type::string_type: return "string";
        case value_type::bool_type: return "boolean";
        case value_type::int_type: return "integer";
        case value_type::double_type: return "double";
    }
    return "unknown_type";
}

}  // namespace zb::store

#pragma once
// Small text helpers of LINH's file readers: trimming, blank tests, case
// folding and splitting a line into words. A word is a maximal run of
// characters outside the separator set (tab, line feed, vertical tab, form
// feed, carriage return, space).

#include <cstddef>
#include <string>

namespace linh {

inline const std::string default_non_chars = "\t\n\v\f\r ";

// Byte-wise ASCII case folding in place; other bytes stay.
void tolower(std::string& s);
void toupper(std::string& s);

// Remove every leading (ltrim), trailing (rtrim) or both (trim) character
// that occurs in `chars`; return `s`.
std::string& ltrim(std::string& s, const std::string& chars = default_non_chars);
std::string& rtrim(std::string& s, const std::string& chars = default_non_chars);
std::string& trim(std::string& s, const std::string& chars = default_non_chars);

// `c` is one of `chars`.
bool is_empty(char c, const std::string& chars = default_non_chars);
// `s` holds no character outside `chars` (true for an empty `s`).
bool is_empty(const std::string& s, const std::string& chars = default_non_chars);
// Nothing but characters of `chars` from position `end` on.
bool is_end(const std::string& s, size_t end, const std::string& chars = default_non_chars);

// The position just after the first word at or after `start`; the length of
// `s` when the word runs to the end or no word follows.
size_t first_word_end(const std::string& s, size_t start);
// The first word at or after `start`; empty when there is none.
std::string first_word(const std::string& s, size_t start);

}  // namespace linh

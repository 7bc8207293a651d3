/*
 * Edits strings in place for case and trimming, and finds words by searching for the next
 * character inside or outside a separator set. A start position within a word yields the rest of
 * that word.
 */
#include "solvers/linh/util/HgStringUtil.h"

#include <algorithm>

namespace linh {

void tolower(std::string& s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
}

void toupper(std::string& s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

std::string& ltrim(std::string& s, const std::string& chars) {
    // When s holds only listed characters the search returns npos, the largest size_t, which min
    // cuts to the full length, so everything is erased.
    s.erase(0, std::min(s.find_first_not_of(chars), s.size()));
    return s;
}

std::string& rtrim(std::string& s, const std::string& chars) {
    const size_t last = s.find_last_not_of(chars);
    s.erase(last == std::string::npos ? 0 : last + 1);
    return s;
}

std::string& trim(std::string& s, const std::string& chars) { return ltrim(rtrim(s, chars), chars); }

bool is_empty(char c, const std::string& chars) { return chars.find(c) != std::string::npos; }

bool is_empty(const std::string& s, const std::string& chars) {
    return s.find_first_not_of(chars) == std::string::npos;
}

bool is_end(const std::string& s, size_t end, const std::string& chars) {
    return end >= s.size() || s.find_first_not_of(chars, end) == std::string::npos;
}

size_t first_word_end(const std::string& s, size_t start) {
    const size_t word = s.find_first_not_of(default_non_chars, start);
    if (word == std::string::npos) return s.size();
    const size_t end = s.find_first_of(default_non_chars, word);
    return end == std::string::npos ? s.size() : end;
}

std::string first_word(const std::string& s, size_t start) {
    if (start >= s.size()) return {};
    const size_t word = s.find_first_not_of(default_non_chars, start);
    if (word == std::string::npos) return {};
    // Searching from word finds the end of this same word: in "ab cd" from 2, word is 3 and the
    // end is 5, so two characters are taken.
    return s.substr(word, first_word_end(s, word) - word);
}

}  // namespace linh

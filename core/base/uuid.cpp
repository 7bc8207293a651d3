/*
 * Turns identifier text into 16 bytes and back, hashes the bytes and generates random identifiers.
 * Parsing drops separators, folds letters to lower case and packs two digits into each byte.
 * Generation builds a text of 32 digits and hands it to the same parser, so both ways share one
 * byte order.
 */
#include "core/base/uuid.h"

#include <mutex>

#include "core/base/random.h"

namespace zb {

namespace {

// Knows lower-case letters only, because set() folds the case first; any other character counts as
// 0.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

bool is_dropped(char c) {
    return c == ' ' || c == '(' || c == ')' || c == '-' || c == '[' || c == ']' || c == '{' || c == '}';
}

}  // namespace

bool uuid::set(const std::string& text) {
    // Measures the raw text, separators included, and comes before the bytes are cleared, which is
    // why a short text keeps the old value.
    if (text.size() < 32) return false;
    std::string digits;
    digits.reserve(text.size());
    for (char c : text) {
        if (is_dropped(c)) continue;
        digits.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
    }
    m_bytes.fill(0);
    // Digits "ab" give (10 << 4) | 11 = 0xab. Digits past the 32nd are not read, and bytes without
    // digits stay 0.
    for (std::size_t i = 0; i < 16 && 2 * i < digits.size(); ++i) {
        const int high = hex_value(digits[2 * i]);
        const int low = 2 * i + 1 < digits.size() ? hex_value(digits[2 * i + 1]) : 0;
        m_bytes[i] = static_cast<std::uint8_t>((high << 4) | low);
    }
    return !is_nil();
}

std::string uuid::to_string() const {
    static const char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < 16; ++i) {
        text.push_back(hex[m_bytes[i] >> 4]);
        text.push_back(hex[m_bytes[i] & 0xF]);
        // Dashes after bytes 3, 5, 7 and 9 give groups of 8, 4, 4, 4 and 12 digits.
        if (i == 3 || i == 5 || i == 7 || i == 9) text.push_back('-');
    }
    return text;
}

std::uint64_t uuid::hash() const {
    std::uint64_t h = 0;
    // The shifts feed the earlier bytes into each step, so the same bytes in another order
    // generally hash differently.
    for (std::uint8_t b : m_bytes) h ^= static_cast<std::uint64_t>(b) + 0x9e3779b9u + (h << 6) + (h >> 2);
    return h;
}

void uuid::generate_uuid() {
    static const char hex[] = "0123456789abcdef";
    // One process-wide generator; its engine has no lock of its own, so the
    // draws of concurrent callers are serialised here.
    static random_generator generator;
    static std::mutex generator_mutex;

    std::string text;
    text.reserve(32);
    {
        std::lock_guard<std::mutex> lock(generator_mutex);
        for (int i = 0; i < 12; ++i) text.push_back(hex[generator.pick_int(0, 15)]);
        text.push_back('4');
        for (int i = 0; i < 3; ++i) text.push_back(hex[generator.pick_int(0, 15)]);
        // Index 8 to 11 gives 8, 9, a or b, the variant digit. The layout is 12 + 1 + 3 + 1 + 15 =
        // 32 digits, just enough for set() to accept.
        text.push_back(hex[generator.pick_int(8, 11)]);
        for (int i = 0; i < 15; ++i) text.push_back(hex[generator.pick_int(0, 15)]);
    }
    m_bytes.fill(0);
    set(text);
}

bool uuid::generate_new_uuid() {
    generate_uuid();
    return !is_nil();
}

bool uuid::is_nil() const {
    for (std::uint8_t b : m_bytes) {
        if (b != 0) return false;
    }
    return true;
}

}  // namespace zb

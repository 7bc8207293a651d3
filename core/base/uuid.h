#pragma once
// zb::uuid: a 128-bit identifier kept as 16 bytes in text order. The
// all-zero value means "no identifier"; operations that produce a value
// report whether it is non-zero.
//
// Text forms accepted by set(): 32 hexadecimal digits, optionally dashed
// (8-4-4-4-12) and wrapped in braces, parentheses or brackets, any case.

#include <array>
#include <cstdint>
#include <string>

namespace zb {

class uuid {
public:
    // Parses `text`; true when the value is not all zero. A text of fewer
    // than 32 characters returns false and keeps the value.
    bool set(const std::string& text);
    // The 36-character lower-case form 8-4-4-4-12.
    std::string to_string() const;
    // Hash-combine of the 16 bytes.
    std::uint64_t hash() const;
    // Replaces the value with a new random version-4 identifier.
    void generate_uuid();
    // generate_uuid(); true when the result is not all zero.
    bool generate_new_uuid();

    bool is_nil() const;
    const std::array<std::uint8_t, 16>& data() const { return m_bytes; }

private:
    std::array<std::uint8_t, 16> m_bytes{};
};

}  // namespace zb

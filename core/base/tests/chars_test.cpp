// The locale-free character classes of the text formats.

#include "core/base/chars.h"

#include <gtest/gtest.h>

namespace {

struct char_case {
    char c;
    bool blank;
    bool digit;
};

// Line ends and other white space are not blanks; bytes above 127 (negative
// as char) are neither, whatever the locale says.
const char_case c_chars[] = {
    {' ', true, false},
    {'\t', true, false},
    {'\n', false, false},
    {'\r', false, false},
    {'\v', false, false},
    {'\f', false, false},
    {'0', false, true},
    {'9', false, true},
    {'/', false, false},
    {':', false, false},
    {'a', false, false},
    {'\0', false, false},
    {static_cast<char>(0xa0), false, false},
    {static_cast<char>(0xb2), false, false},
};

TEST(chars, blank_and_digit_classes) {
    for (const char_case& c : c_chars) {
        SCOPED_TRACE(static_cast<int>(c.c));
        EXPECT_EQ(zb::is_blank(c.c), c.blank);
        EXPECT_EQ(zb::is_digit(c.c), c.digit);
    }
    static_assert(zb::is_digit('5') && zb::is_blank(' '));
}

}  // namespace

#pragma once
// Field codec of the compressed MPS form.
//
// Alphabet: the 92 printable ASCII characters from "!" to "~" without ":"
// and "\", in ASCII order; a character's value is its position (0 to 91),
// every other byte has the value 92.
//
// - Index field: a first value of 23 to 45 is the index value - 23; a first
//   value below 23 starts a base-46 number whose last character carries its
//   digit plus 46. A first value of 46 or more is no index.
// - Number field: a first value up to 45 is an index into the number table;
//   46 or more starts a literal (small integers, base-46 integers, or a
//   decimal mantissa in base 92 with a decimal exponent), negative from "h"
//   on. A literal keeps its decimal text, which is what the MPS echo writes.
// - Check character of a line: a rotating 15-bit sum of the character
//   values, taken modulo 92.
//
// The decoders work on a view of the line text, advance it past what they
// consume, never read beyond its end, and do their arithmetic in 64 bits:
// a field whose value does not fit is reported as damaged instead of
// wrapping around. Errors come back as a message text (empty when none).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/static_string.h"

namespace zb::kova::mpsc_codec {

inline constexpr int c_alphabet_size = 92;
// Value of every byte outside the alphabet.
inline constexpr int c_outside_value = 92;

// The 256-entry value table (byte -> value).
std::string make_char_values();
// The alphabet character of a value 0 to 91.
char alphabet_char(int value);
// The check character of a line.
char line_check_char(std::string_view line, const std::string& char_values);

// Decodes one index field. Returns the index, or -1 with `error` set.
// Nothing is consumed on "String too short" and "Bad index" errors; a
// base-46 index that runs to the end of the text or overflows is consumed
// and reported as a bad index.
int decode_index(std::string_view& text, const std::string& char_values, std::string& error);

// A decoded number field.
struct number_field {
    zb::static_string_t<42> text;
    double value = 0.0;
};

// Decodes one number field. `texts` and `values` are the number table
// (entry 0 is the empty number), `kmax` its last valid index (-1 while the
// table itself is read). A reference beyond kmax or a damaged literal yields
// the empty text and 0, with `error` set. The table may hold fewer entries
// than kmax when the data ended before it was complete: a reference to a
// missing entry gives what an empty text decodes to ("-6").
number_field decode_number(std::string_view& text, const std::string& char_values,
                           const std::vector<zb::static_string_t<42>>& texts, const std::vector<double>& values,
                           int kmax, std::string& error);

// The decimal text of a mantissa digit string `digits` (no sign) with the
// decimal exponent e, as the literal decoder builds it.
std::string decimal_text(const std::string& digits, int e, bool negative);

}  // namespace zb::kova::mpsc_codec

// Field codec of the compressed MPS form: alphabet values, check
// characters, index and number fields with their decimal texts, and the
// damaged fields that must fail without reading past the line.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "formats/mpsc_codec.h"

namespace {

namespace codec = zb::kova::mpsc_codec;

// The table is built on the first call and shared by the tests. It is indexed by byte, so a char
// must go through unsigned char first; where char is signed, '\x80' would otherwise become a huge
// index.
const std::string& values() {
    static const std::string table = codec::make_char_values();
    return table;
}

// Values follow ASCII order from '!', with ':' and '\\' left out: '8' is 56 - 33 = 23, 'O' is 79 -
// 33 - 1 = 45 and 'h' is 104 - 33 - 2 = 69.
TEST(mps_compressed_codec, alphabet_values) {
    const std::vector<std::pair<char, int>> anchors = {{'!', 0}, {'0', 15}, {'8', 23}, {'O', 45}, {'P', 46},
                                                       {'T', 50}, {'h', 69}, {'~', 91}};
    for (const auto& [c, v] : anchors) {
        EXPECT_EQ(static_cast<unsigned char>(values()[static_cast<unsigned char>(c)]), v) << c;
        EXPECT_EQ(codec::alphabet_char(v), c);
    }
    for (const char text : {':', '\\', ' ', '\t', '\x7f', '\x80', '\xff', '\0'}) {
        const auto outside = static_cast<unsigned char>(text);
        // 92 is one past the highest value, 91, so an outside byte cannot be taken for an alphabet
        // character.
        EXPECT_EQ(static_cast<unsigned char>(values()[outside]), 92) << static_cast<int>(outside);
    }
}

TEST(mps_compressed_codec, check_characters) {
    EXPECT_EQ(codec::line_check_char("abc", values()), '4');
    // A byte outside the alphabet counts 92, like a colon.
    EXPECT_EQ(codec::line_check_char("ab\x90", values()), codec::line_check_char("ab:", values()));
    // The line feed ends the checked text, so what follows it changes nothing.
    EXPECT_EQ(codec::line_check_char("abc\nzzz", values()), '4');
}

struct index_case {
    std::string field;
    int index;
    std::string rest;
    std::string error;
};

TEST(mps_compressed_codec, index_fields) {
    // First values 23 to 45 are a whole index, less 23: 'O' gives 22. A lower one opens base-46
    // digits, closed by a value of 46 or more: "#X" is 2 and 54, so 2 * 46 + 8 = 100. "8" alone
    // fails because a character must follow the field.
    const std::vector<index_case> cases = {
        {"8x", 0, "x", ""},
        {"Ox", 22, "x", ""},
        {"#Xy", 100, "y", ""},
        {"6sy", 1000, "y", ""},
        {"8", -1, "8", "String too short in expand_form = 1"},
        {"", -1, "", "String too short in expand_form = 0"},
        {"Px", -1, "Px", "Bad index in <Px>"},
        // A base-46 index that is never closed, or leaves 32 bits.
        {"#!!!", -1, "", "Bad index in <#!!!>"},
        {"6OOOOOOOP", -1, "", "Bad index in <6OOOOOOOP>"},
    };
    for (const index_case& c : cases) {
        std::string_view text(c.field);
        std::string error;
        EXPECT_EQ(codec::decode_index(text, values(), error), c.index) << c.field;
        EXPECT_EQ(std::string(text), c.rest) << c.field;
        EXPECT_EQ(error, c.error) << c.field;
    }
}

struct codec_number_case {
    std::string field;
    std::string text;
    double value;
    std::string rest;
};

TEST(mps_compressed_codec, literal_number_fields) {
    // The first value less 46 picks the form, with 23 more for a minus sign. 0 to 10 start a
    // decimal: "PS;" has exponent 49 - 50 = -1 and mantissa 25, hence 2.5. 11 to 16 start a
    // base-46 integer: "^X" is 2 * 46 + 8 = 100. 17 to 22 are the digits 0 to 5. An outside byte
    // gives 92 - 46 - 23 - 17 = 6, with the minus sign.
    const std::vector<codec_number_case> cases = {
        {"PS;", "2.5", 2.5, ""},
        {"hS;", "-2.5", -2.5, ""},
        {"PU;x", "250.", 250.0, "x"},
        {"PR;", ".25", 0.25, ""},
        {"c", "1", 1.0, ""},
        {"b", "0", 0.0, ""},
        {"^X", "100", 100.0, ""},
        {"uX", "-100", -100.0, ""},
        // A byte outside the alphabet and the empty text read as -6.
        {"\x80z", "-6", -6.0, "z"},
        {"", "-6", -6.0, ""},
    };
    const std::vector<zb::static_string_t<42>> texts(1);
    const std::vector<double> table(1, 0.0);
    for (const codec_number_case& c : cases) {
        std::string_view text(c.field);
        std::string error;
        const codec::number_field field = codec::decode_number(text, values(), texts, table, 0, error);
        EXPECT_EQ(field.text.to_std_string(), c.text) << c.field;
        EXPECT_EQ(field.value, c.value) << c.field;
        EXPECT_EQ(std::string(text), c.rest) << c.field;
        EXPECT_TRUE(error.empty()) << c.field << ": " << error;
    }
}

TEST(mps_compressed_codec, table_references) {
    std::vector<zb::static_string_t<42>> texts(6);
    std::vector<double> table(6, 0.0);
    texts[5] = "7.5";
    table[5] = 7.5;
    // '>' has value 28, so it refers to entry 28 - 23 = 5. The limit is kmax, not the vector size:
    // with kmax 4, entry 5 is refused though it exists. The message quotes the text after the
    // reference.
    const std::vector<std::tuple<std::string, int, std::string, double, std::string>> cases = {
        {"8x", 5, "", 0.0, ""},
        {">x", 5, "7.5", 7.5, ""},
        {">x", 4, "", 0.0, "index [5] > kmax [4] in <x>"},
        {"?y", 5, "", 0.0, "index [6] > kmax [5] in <y>"},
        {"8", 5, "", 0.0, "String too short in expand_form = 1"},
    };
    for (const auto& [field, kmax, text_out, value, message] : cases) {
        std::string_view text(field);
        std::string error;
        const codec::number_field f = codec::decode_number(text, values(), texts, table, kmax, error);
        EXPECT_EQ(f.text.to_std_string(), text_out) << field;
        EXPECT_EQ(f.value, value) << field;
        EXPECT_EQ(error, message) << field;
    }
}

TEST(mps_compressed_codec, damaged_literals_stop_at_the_line_end) {
    // "P" lacks its exponent, "PS" its mantissa, "Z!!" (w = 56 - 46 = 10) most of its eleven
    // mantissa characters, and the "^" integers never reach a closing digit.
    const std::vector<std::string> fields = {"P", "PS", "Z!!", "^", "^!!!"};
    const std::vector<zb::static_string_t<42>> texts(1);
    const std::vector<double> table(1, 0.0);
    for (const std::string& f : fields) {
        // Copy into an exact-size buffer so that a read past the end is seen by the sanitizers.
        const std::unique_ptr<char[]> buffer(new char[f.size()]);
        std::copy(f.begin(), f.end(), buffer.get());
        std::string_view text(buffer.get(), f.size());
        std::string error;
        const codec::number_field field = codec::decode_number(text, values(), texts, table, 0, error);
        EXPECT_EQ(error, "Bad number in <" + f + ">") << f;
        EXPECT_TRUE(field.text.empty()) << f;
        EXPECT_EQ(field.value, 0.0) << f;
        EXPECT_TRUE(text.empty()) << f;
    }
}

TEST(mps_compressed_codec, decimal_texts) {
    // The value is digits times 10^e: 12345 with e = 8 becomes 1234.5E9, a character shorter than
    // 1.2345E12. Digits are kept as given, so the trailing zero of 1234567890 stays.
    const std::vector<std::tuple<std::string, int, bool, std::string>> cases = {
        {"25", 1, false, "250."},
        {"25", -1, false, "2.5"},
        {"25", -2, false, ".25"},
        {"25", -5, false, ".00025"},
        {"25", -5, true, "-.00025"},
        {"123", 20, false, "1.23E22"},
        {"12345", 8, false, "1234.5E9"},
        {"123", -12, false, ".123E-9"},
        {"7", -30, false, "7.E-30"},
        {"123456", 2, false, "12345600."},
        {"1234567890", 3, false, "1234.567890E9"},
        {"1234567890", 12, false, "1.234567890E21"},
    };
    for (const auto& [digits, e, negative, text] : cases) {
        EXPECT_EQ(codec::decimal_text(digits, e, negative), text) << digits << " e=" << e;
    }
}

TEST(mps_compressed_codec, two_group_mantissa_keeps_leading_zeros) {
    // w = 6: seven mantissa characters. The first group (five characters,
    // 123456789 in base 92) closes at 100000000 or more; the second group
    // (two characters, 105) carries a leading 1 that keeps its zero.
    std::string field;
    field.push_back(codec::alphabet_char(46 + 6));
    field.push_back(codec::alphabet_char(50));  // e = 0
    // The first four characters give only 1341921, below 100000000, so the group stays open until
    // the fifth.
    long long x = 123456789;
    std::string group;
    for (int k = 0; k < 5; ++k) {
        group.insert(group.begin(), codec::alphabet_char(static_cast<int>(x % 92)));
        x /= 92;
    }
    // A remainder here would mean that five characters cannot hold the number and its high digits
    // were lost.
    ASSERT_EQ(x, 0);
    field += group;
    field.push_back(codec::alphabet_char(105 / 92));
    field.push_back(codec::alphabet_char(105 % 92));
    std::string_view text(field);
    std::string error;
    const std::vector<zb::static_string_t<42>> texts(1);
    const std::vector<double> table(1, 0.0);
    const codec::number_field f = codec::decode_number(text, values(), texts, table, 0, error);
    EXPECT_TRUE(error.empty()) << error;
    // 105 without its leading 1 is "05", appended to 123456789; a plain 5 would give 1234567895.
    EXPECT_EQ(f.text.to_std_string(), "12345678905.");
    EXPECT_EQ(f.value, 12345678905.0);
}

}  // namespace

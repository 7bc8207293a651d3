/*
 * Finds options by name in a table of typed records and reads, checks, sets, resets and copies
 * their values. A by-name setter looks up the record, compares its type tag with the value's kind,
 * converts text where needed and calls the record setter, which stores a value only once
 * checkOptionValue accepts it. Refusals come back as an OptionStatus. The records hold pointers to
 * the values, so a store goes straight into the owning option set. Setting the log file also swaps
 * the stream in HgLogOptions. The predicates at the end tell which solver words suit which kind of
 * model.
 */
#include "solvers/linh/util/HgOptionAccess.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace linh {

namespace {

// The options whose string values keep their letter case.
constexpr std::string_view kFileNameOptions[] = {"read_basis_file",
                                                 "write_basis_file",
                                                 "write_solution_file",
                                                 "write_model_file",
                                                 "write_presolved_model_file",
                                                 "write_iis_model_file",
                                                 "read_solution_file",
                                                 "log_file",
                                                 "mip_improving_solution_file",
                                                 "mip_known_point_file"};

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char above 127 can have.
std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Only the space character is trimmed; tabs and line breaks stay and count as part of the value. A
// text of nothing but spaces becomes empty.
std::string trimSpaces(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// An empty text passes this test, so the number readers check for emptiness themselves.
bool onlyCharacters(const std::string& text, const char* allowed) {
    return text.find_first_not_of(allowed) == std::string::npos;
}

// Positions of the option names of every option set: the table's names are
// fixed, so a lookup hashes the name once instead of comparing it with up
// to 159 names.
const std::unordered_map<std::string, int>& optionNameIndex() {
    // Built on the first call and only once, even when several threads arrive together. The names
    // are copied into the map, so the temporary option set can go. The constructor of HgOptions
    // must not come back to this function, since re-entering the initialisation of a static is
    // undefined.
    static const std::unordered_map<std::string, int> index = [] {
        std::unordered_map<std::string, int> map;
        const HgOptions options;
        map.reserve(options.records.size());
        for (std::size_t i = 0; i < options.records.size(); ++i) {
            // emplace keeps the first entry of a repeated name, which matches the scan in
            // findOption, where the first equal name wins too.
            map.emplace(options.records[i]->name, static_cast<int>(i));
        }
        return map;
    }();
    return index;
}

// Returns the position in the table or -1, without logging, so that callers can choose their own
// message.
int findOption(const std::string& name, const std::vector<OptionRecord*>& records) {
    if (records.size() == static_cast<std::size_t>(kHgNumOptions)) {
        const auto& index = optionNameIndex();
        const auto found = index.find(name);
        // The hash only proposes a position. A table of the same size but in another order may
        // hold a different record there, so the name is compared before the position is used, and
        // a mismatch falls through to the scan.
        if (found != index.end() && records[static_cast<std::size_t>(found->second)]->name == name) {
            return found->second;
        }
    }
    // Any other table (or a name outside the hash): the first equal name wins.
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i]->name == name) return static_cast<int>(i);
    }
    return -1;
}

// The lookup every by-name operation starts with; null and the message for
// an unknown name.
OptionRecord* lookup(const HgLogOptions& report_log_options, const std::string& name,
                     const std::vector<OptionRecord*>& records) {
    // getOptionIndex sets index to the table size on failure, so it may be used only after the
    // status check.
    int index = 0;
    if (getOptionIndex(report_log_options, name, records, index) != OptionStatus::kOk) return nullptr;
    return records[static_cast<std::size_t>(index)];
}

// The kind is passed with its article ("a bool", "an int") because it goes into the sentence
// unchanged.
OptionStatus refuseKind(const HgLogOptions& report_log_options, const std::string& name, const char* article_kind) {
    hgLogUser(report_log_options, HgLogType::kError, "setLocalOptionValue: Option <%s> cannot be assigned %s\n",
              name.c_str(), article_kind);
    return OptionStatus::kIllegalValue;
}

// Names both the type the option has and the type the caller asked for; the outputs of the reader
// stay as they were.
OptionStatus refuseRead(const HgLogOptions& report_log_options, const OptionRecord& record, const char* asked) {
    hgLogUser(report_log_options, HgLogType::kError,
              "getLocalOptionValue: Option <%s> requires value of type %s, not %s\n", record.name.c_str(),
              optionTypeName(record.type), asked);
    return OptionStatus::kIllegalValue;
}

// Converts an int text that holds only sign, digit and exponent characters.
// The whole text must be one integer within 32 bits.
OptionStatus intFromText(const HgLogOptions& report_log_options, const std::string& text, int& result) {
    // The filter keeps out leading tabs and line breaks, which strtoll would skip silently. It
    // lets "e" through, so that "1e3" reaches the test of the whole text below and is reported
    // there.
    if (text.empty() || !onlyCharacters(text, "+-0123456789eE")) return OptionStatus::kIllegalValue;
    // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE would
    // otherwise make a good number look out of range.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    const auto consumed = static_cast<int>(end - text.c_str());
    const auto length = static_cast<int>(text.size());
    // long long is wider than int, so a text such as "3000000000" converts without overflow and is
    // caught by the comparison with the int limits; ERANGE covers texts too long even for long
    // long.
    const bool in_range =
        errno != ERANGE && value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
    // For "1e3" strtoll stops after the first character, so 1 of 3 characters is consumed and the
    // text is refused instead of being stored as 1. This test comes before the range test, so a
    // text failing both gets this message.
    if (consumed != length) {
        hgLogDev(report_log_options, HgLogType::kError,
                 "setLocalOptionValue: Value = <%s> converts via sscanf as %d by scanning %d of %d characters\n",
                 text.c_str(), in_range ? static_cast<int>(value) : 0, consumed, length);
        return OptionStatus::kIllegalValue;
    }
    if (!in_range) {
        hgLogUser(report_log_options, HgLogType::kError,
                  "setLocalOptionValue: Value <%s> is outside the range of an integer\n", text.c_str());
        return OptionStatus::kIllegalValue;
    }
    // The result is written only on success; on every refusal the caller's variable keeps its
    // value.
    result = static_cast<int>(value);
    return OptionStatus::kOk;
}

// Converts a double text: "inf", "+inf", "-inf", or sign, digit, point and
// exponent characters that read as one number as a whole.
OptionStatus doubleFromText(const HgLogOptions& report_log_options, const std::string& trimmed, double& result) {
    // Lower case lets "INF" match the words below and turns "1E5" into "1e5", which is why the
    // character filter lists only the small "e".
    const std::string text = lowerCase(trimmed);
    if (text == "inf" || text == "+inf") {
        result = kHgInf;
        return OptionStatus::kOk;
    }
    if (text == "-inf") {
        result = -kHgInf;
        return OptionStatus::kOk;
    }
    // strtod would also take "nan", "infinity" and hexadecimal numbers; the filter refuses them,
    // which leaves the three words above as the only spellings of infinity.
    if (text.empty() || !onlyCharacters(text, "+-.0123456789e")) return OptionStatus::kIllegalValue;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // A partial reading ("1.2.3", "-") would store a number nobody asked for.
    if (end != text.c_str() + text.size()) return OptionStatus::kIllegalValue;
    errno = 0;
    // This second reading as an integer serves the developer line only and never changes the
    // result. "5" reads as 5 both ways and is reported; "1e3" gives 1 here against 1000 from
    // strtod and is not.
    const long long whole = std::strtoll(text.c_str(), nullptr, 10);
    const bool fits =
        errno != ERANGE && whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max();
    if (fits && value == static_cast<double>(whole)) {
        hgLogDev(report_log_options, HgLogType::kInfo,
                 "setLocalOptionValue: Value = <%s> converts via atoi as %d so is %g as double, and %g via atof\n",
                 text.c_str(), static_cast<int>(whole), static_cast<double>(whole), value);
    }
    result = value;
    return OptionStatus::kOk;
}

// The value is a std::string, so == compares the characters and not the pointers. Case counts as
// well, so callers pass values already in lower case.
template <typename Words>
bool isOneOf(const std::string& value, const Words& words) {
    for (const char* word : words) {
        if (value == word) return true;
    }
    return false;
}

// A braced list gives the template nothing to deduce its parameter from, so calls such as
// isOneOf(value, {a, b}) need this overload. The explicit template argument below selects the
// template; without it the function would call itself.
bool isOneOf(const std::string& value, std::initializer_list<const char*> words) {
    return isOneOf<std::initializer_list<const char*>>(value, words);
}

// The vocabularies of the string options that have one.
constexpr std::array kOffChooseOnWords = {kHgFalseString, kHgAutoString, kHgTrueString};
// Each list here serves both its check function and optionValueWords, so the two agree on the
// legal words. The refusal messages name the words one by one, so a change to a list needs the
// same change in the message.
constexpr std::array kOffOnWords = {kHgFalseString, kHgTrueString};
constexpr std::array kMipLpSolverWords = {kHgAutoString, kSimplexString, kIpmString, kIptString};
// Unlike the list above it, this one leaves out kSimplexString.
constexpr std::array kMipIpmSolverWords = {kHgAutoString, kIpmString, kIptString};
constexpr std::array kVodoParallelWords = {kVodoTreeString, kVodoNodeString, kVodoBothString};
constexpr std::array kVodoSystemWords = {kVodoNormalEqString, kVodoAugmentedString, kHgAutoString};
constexpr std::array kVodoOrderingWords = {kVodoAmdString, kVodoMetisString, kVodoRcmString, kHgAutoString};

// Makes owned strings from the constant words, so the caller may keep or change the list.
template <typename Words>
std::vector<std::string> wordList(const Words& words) {
    return std::vector<std::string>(words.begin(), words.end());
}

}  // namespace

// The switch has no default, so a compiler with switch warnings on points here when a kind is
// added; the text after it serves values outside the enumeration.
const char* optionTypeName(HgOptionType type) {
    switch (type) {
        case HgOptionType::kBool: return "bool";
        case HgOptionType::kInt: return "int";
        case HgOptionType::kDouble: return "double";
        case HgOptionType::kString: return "string";
    }
    return "unknown";
}

// On failure index is set to the table size, one past the last record, so a caller that ignores
// the status must not use it to read the table.
OptionStatus getOptionIndex(const HgLogOptions& report_log_options, const std::string& name,
                            const std::vector<OptionRecord*>& records, int& index) {
    index = findOption(name, records);
    if (index >= 0) return OptionStatus::kOk;
    index = static_cast<int>(records.size());
    hgLogUser(report_log_options, HgLogType::kError, "getOptionIndex: Option <%s> is unknown\n", name.c_str());
    return OptionStatus::kUnknownOption;
}

// A null type pointer turns the call into a plain test of whether the option exists.
OptionStatus getLocalOptionType(const HgLogOptions& report_log_options, const std::string& name,
                                const std::vector<OptionRecord*>& records, HgOptionType* type) {
    const OptionRecord* record = lookup(report_log_options, name, records);
    if (record == nullptr) return OptionStatus::kUnknownOption;
    if (type != nullptr) *type = record->type;
    return OptionStatus::kOk;
}

// ------------------------------------------------------------ typed setters

OptionStatus setLocalOptionValue(const HgLogOptions& report_log_options, const std::string& name,
                                 std::vector<OptionRecord*>& records, bool value) {
    OptionRecord* record = lookup(report_log_options, name, records);
    if (record == nullptr) return OptionStatus::kUnknownOption;
    if (record->type != HgOptionType::kBool) return refuseKind(report_log_options, name, "a bool");
    // The cast is not checked at run time; it is valid because the type tag was compared just
    // before. The other casts to record classes here rely on the tag in the same way.
    return setLocalOptionValue(static_cast<OptionRecordBool&>(*record), value);
}

// An int is accepted for a double option too: 5 is stored as 5.0 after the double bounds are
// checked. Any other kind is refused.
OptionStatus setLocalOptionValue(const HgLogOptions& report_log_options, const std::string& name,
                                 std::vector<OptionRecord*>& records, int value) {
    OptionRecord* record = lookup(report_log_options, name, records);
    if (record == nullptr) return OptionStatus::kUnknownOption;
    if (record->type == HgOptionType::kInt) {
        return setLocalOptionValue(report_log_options, static_cast<OptionRecordInt&>(*record), value);
    }
    if (record->type == HgOptionType::kDouble) {
        return setLocalOptionValue(report_log_options, static_cast<OptionRecordDouble&>(*record),
                                   static_cast<double>(value));
    }
    return refuseKind(report_log_options, name, "an int");
}

OptionStatus setLocalOptionValue(const HgLogOptions& report_log_options, const std::string& name,
                                 std::vector<OptionRecord*>& records, double value) {
    OptionRecord* record = lookup(report_log_options, name, records);
    if (record == nullptr) return OptionStatus::kUnknownOption;
    // There is no conversion the other way: an int option refuses a double even if it is whole,
    // such as 5.0.
    if (record->type != HgOptionType::kDouble) return refuseKind(report_log_options, name, "a double");
    return setLocalOptionValue(report_log_options, static_cast<OptionRecordDouble&>(*record), value);
}

// Sets an option of any kind from text. The type tag of the record decides how the text is read,
// and the converted value then takes the same record setter as a typed call, so the same bounds
// apply.
OptionStatus setLocalOptionValue(const HgLogOptions& report_log_options, const std::string& name,
                                 HgLogOptions& log_options, std::vector<OptionRecord*>& records,
                                 const std::string& value) {
    const std::string trimmed = trimSpaces(value);
    OptionRecord* record = lookup(report_log_options, name, records);
    if (record == nullptr) return OptionStatus::kUnknownOption;
    switch (record->type) {
        case HgOptionType::kBool: {
            bool flag = false;
            // boolFromString does not trim, so it needs the trimmed text.
            if (!boolFromString(trimmed, flag)) {
                hgLogUser(report_log_options, HgLogType::kError,
                          "setLocalOptionValue: Value <%s> cannot be interpreted as a bool\n", trimmed.c_str());
                return OptionStatus::kIllegalValue;
            }
            return setLocalOptionValue(static_cast<OptionRecordBool&>(*record), flag);
        }
        case HgOptionType::kInt: {
            int number = 0;
            // Two checks follow each other for numbers: the conversion refuses texts that are not
            // a number of this type, and the record setter then applies the option's own bounds.
            const OptionStatus status = intFromText(report_log_options, trimmed, number);
            if (status != OptionStatus::kOk) return status;
            return setLocalOptionValue(report_log_options, static_cast<OptionRecordInt&>(*record), number);
        }
        case HgOptionType::kDouble: {
            double number = 0;
            const OptionStatus status = doubleFromText(report_log_options, trimmed, number);
            if (status != OptionStatus::kOk) return status;
            return setLocalOptionValue(report_log_options, static_cast<OptionRecordDouble&>(*record), number);
        }
        case HgOptionType::kString: {
            auto& option = static_cast<OptionRecordString&>(*record);
            // A new log file name has to move the open stream as well as the stored text. With an
            // unchanged name the stream stays open and is not closed and reopened.
            if (name == kLogFileString && value != *option.value) hgOpenLogFile(log_options, records, value);
            return setLocalOptionValue(report_log_options, option, value);
        }
    }
    // Reached only if the type tag is none of the four kinds.
    return OptionStatus::kIllegalValue;
}

// A null pointer counts as an empty text, because constructing a std::string from null is
// undefined.
OptionStatus setLocalOptionValue(const HgLogOptions& report_log_options, const std::string& name,
                                 HgLogOptions& log_options, std::vector<OptionRecord*>& records, const char* value) {
    return setLocalOptionValue(report_log_options, name, log_options, records,
                               std::string(value == nullptr ? "" : value));
}

// ----------------------------------------------------------- record setters

OptionStatus setLocalOptionValue(OptionRecordBool& option, bool value) {
    *option.value = value;
    // Both values of a bool are legal, so this setter has nothing to check and does not fail.
    return OptionStatus::kOk;
}

// The value is checked first and stored after, so a refused value leaves the old one in place and
// the message comes from the check.
OptionStatus setLocalOptionValue(const HgLogOptions& report_log_options, OptionRecordInt& option, int value) {
    const OptionStatus status = checkOptionValue(report_log_options, option, value);
    if (status == OptionStatus::kOk) *option.value = value;
    return status;
}

// Works like the int setter, but its check also refuses NaN.
OptionStatus setLocalOptionValue(const HgLogOptions& report_log_options, OptionRecordDouble& option, double value) {
    const OptionStatus status = checkOptionValue(report_log_options, option, value);
    if (status == OptionStatus::kOk) *option.value = value;
    return status;
}

// Trimming and lower case must come before the check, since the vocabularies are compared exactly;
// the stored text is the cleaned one. File names are trimmed too but keep their letter case.
OptionStatus setLocalOptionValue(const HgLogOptions& report_log_options, OptionRecordString& option,
                                 const std::string& value) {
    std::string text = trimSpaces(value);
    possibleLowerCaseOptionValue(option.name, text);
    const OptionStatus status = checkOptionValue(report_log_options, option, text);
    if (status == OptionStatus::kOk) *option.value = text;
    return status;
}

// ------------------------------------------------------------------- checks

namespace {

// The texts of the bound checks of int and double options.
template <typename Record>
struct BoundTexts;

// The specialisation picks the number format for the record type, %d here and %g for double, since
// a wrong specifier in a printf call is undefined. Both specialisations need the same members with
// the arguments in the same order.
template <>
struct BoundTexts<OptionRecordInt> {
    // The two bound texts take the value, the option name and the bound, in that order; the three
    // below start with the name.
    static constexpr const char* below = "checkOptionValue: Value %d for option <%s> is below lower bound of %d\n";
    static constexpr const char* above = "checkOptionValue: Value %d for option <%s> is above upper bound of %d\n";
    static constexpr const char* inconsistent = "checkOption: Option <%s> has inconsistent bounds [%d, %d]\n";
    static constexpr const char* bad_default =
        "checkOption: Option <%s> has default value %d inconsistent with bounds [%d, %d]\n";
    static constexpr const char* bad_value =
        "checkOption: Option <%s> has value %d inconsistent with bounds [%d, %d]\n";
};

// A record type without a specialisation does not compile in checkBounds or checkRecord, because
// the general template is only declared.
template <>
struct BoundTexts<OptionRecordDouble> {
    static constexpr const char* below = "checkOptionValue: Value %g for option <%s> is below lower bound of %g\n";
    static constexpr const char* above = "checkOptionValue: Value %g for option <%s> is above upper bound of %g\n";
    static constexpr const char* inconsistent = "checkOption: Option <%s> has inconsistent bounds [%g, %g]\n";
    static constexpr const char* bad_default =
        "checkOption: Option <%s> has default value %g inconsistent with bounds [%g, %g]\n";
    static constexpr const char* bad_value =
        "checkOption: Option <%s> has value %g inconsistent with bounds [%g, %g]\n";
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// Both bounds are inclusive: with bounds 0 and 10 the values 0 and 10 pass and 11 is refused.
// Number has to match the conversion in the texts of Record, int with %d and double with %g.
template <typename Record, typename Number>
OptionStatus checkBounds(const HgLogOptions& report_log_options, const Record& option, Number value) {
    using Texts = BoundTexts<Record>;
    if (value < option.lower_bound) {
        hgLogUser(report_log_options, HgLogType::kError, Texts::below, value, option.name.c_str(), option.lower_bound);
        return OptionStatus::kIllegalValue;
    }
    if (value > option.upper_bound) {
        hgLogUser(report_log_options, HgLogType::kError, Texts::above, value, option.name.c_str(), option.upper_bound);
        return OptionStatus::kIllegalValue;
    }
    return OptionStatus::kOk;
}

// Checks a whole record and not a new value. The order matters: default and current value can be
// judged only once the bounds are known to be consistent. It stops at the first problem, so one
// record gives at most one message.
template <typename Record>
OptionStatus checkRecord(const HgLogOptions& report_log_options, const Record& option) {
    using Texts = BoundTexts<Record>;
    const char* name = option.name.c_str();
    const auto lower = option.lower_bound;
    const auto upper = option.upper_bound;
    if (lower > upper) {
        hgLogUser(report_log_options, HgLogType::kError, Texts::inconsistent, name, lower, upper);
        return OptionStatus::kIllegalValue;
    }
    if (option.default_value < lower || option.default_value > upper) {
        hgLogUser(report_log_options, HgLogType::kError, Texts::bad_default, name, option.default_value, lower, upper);
        return OptionStatus::kIllegalValue;
    }
    // Read through the pointer because the value lives outside the record and may have been
    // written directly, past the setters and their checks.
    const auto value = *option.value;
    if (value < lower || value > upper) {
        hgLogUser(report_log_options, HgLogType::kError, Texts::bad_value, name, value, lower, upper);
        return OptionStatus::kIllegalValue;
    }
    return OptionStatus::kOk;
}
#pragma GCC diagnostic pop

}  // namespace

// Judges a value that is not stored yet; the option's current value plays no part.
OptionStatus checkOptionValue(const HgLogOptions& report_log_options, const OptionRecordInt& option, int value) {
    return checkBounds(report_log_options, option, value);
}

// The test for NaN has to come before checkBounds, where neither comparison would refuse it.
OptionStatus checkOptionValue(const HgLogOptions& report_log_options, const OptionRecordDouble& option, double value) {
    // NaN passes both bound comparisons; it is no value of any option.
    if (std::isnan(value)) {
        hgLogUser(report_log_options, HgLogType::kError, "checkOptionValue: Value %g for option <%s> is not a number\n",
                  value, option.name.c_str());
        return OptionStatus::kIllegalValue;
    }
    return checkBounds(report_log_options, option, value);
}

// The option's name selects the vocabulary. An option without one, such as a file name, accepts
// any text because ok starts as true. The value is compared as it stands, so trimming and lower
// case are up to the caller.
OptionStatus checkOptionValue(const HgLogOptions& report_log_options, const OptionRecordString& option,
                              const std::string& value) {
    const std::string& name = option.name;
    bool ok = true;
    if (name == kPresolveString) {
        ok = optionOffChooseOnOk(report_log_options, name, value) || value == kHgPresolveMipString;
    } else if (name == kSolverString) {
        ok = optionSolverOk(report_log_options, value);
    } else if (name == kMipLpSolverString) {
        ok = optionMipLpSolverOk(report_log_options, value);
    } else if (name == kMipIpmSolverString) {
        ok = optionMipIpmSolverOk(report_log_options, value);
    } else if (name == kParallelString || name == kRunCrossoverString) {
        // Two options share this vocabulary, so the name is passed on to tell them apart in the
        // message.
        ok = optionOffChooseOnOk(report_log_options, name, value);
    } else if (name == kRangingString) {
        ok = optionOffOnOk(report_log_options, name, value);
    } else if (name == kVodoParallelString) {
        ok = optionVodoParallelTypeOk(report_log_options, value);
    } else if (name == kVodoSystemString) {
        ok = optionVodoSystemOk(report_log_options, value);
    } else if (name == kVodoOrderingString) {
        ok = optionVodoOrderingOk(report_log_options, value);
    }
    return ok ? OptionStatus::kOk : OptionStatus::kIllegalValue;
}

// Covers the bounds, the default and the stored value of one option; checkOptions calls it for
// each int record.
OptionStatus checkOption(const HgLogOptions& report_log_options, const OptionRecordInt& option) {
    return checkRecord(report_log_options, option);
}

// The double counterpart, with the same order of tests.
OptionStatus checkOption(const HgLogOptions& report_log_options, const OptionRecordDouble& option) {
    return checkRecord(report_log_options, option);
}

namespace {

// The four record classes have value pointers of different types; as const void* their addresses
// can be compared. The result is meant for comparison only, not for reading the value.
const void* valuePointer(const OptionRecord& record) {
    switch (record.type) {
        case HgOptionType::kBool: return static_cast<const OptionRecordBool&>(record).value;
        case HgOptionType::kInt: return static_cast<const OptionRecordInt&>(record).value;
        case HgOptionType::kDouble: return static_cast<const OptionRecordDouble&>(record).value;
        case HgOptionType::kString: return static_cast<const OptionRecordString&>(record).value;
    }
    return nullptr;
}

}  // namespace

// Checks the table itself: names must be unique, numeric records consistent, and no two options of
// one type may share a value. It goes on after an error, so one call reports all the problems it
// can find.
OptionStatus checkOptions(const HgLogOptions& report_log_options, const std::vector<OptionRecord*>& records) {
    bool error_found = false;
    const int count = static_cast<int>(records.size());
    for (int i = 0; i < count; ++i) {
        const OptionRecord& record = *records[static_cast<std::size_t>(i)];
        // Each option is compared with all the others in both directions, so if options 3 and 7
        // share a name there are two messages, one from each side.
        for (int j = 0; j < count; ++j) {
            if (j == i) continue;
            const OptionRecord& other = *records[static_cast<std::size_t>(j)];
            if (record.name == other.name) {
                hgLogUser(report_log_options, HgLogType::kError,
                          "checkOptions: Option %d (\"%s\") has the same name as option %d <%s>\n", i,
                          record.name.c_str(), j, other.name.c_str());
                error_found = true;
            }
        }
        // Bool and string records have no bounds, so they get only the name and pointer tests.
        if (record.type == HgOptionType::kInt &&
            checkOption(report_log_options, static_cast<const OptionRecordInt&>(record)) != OptionStatus::kOk) {
            error_found = true;
        }
        if (record.type == HgOptionType::kDouble &&
            checkOption(report_log_options, static_cast<const OptionRecordDouble&>(record)) != OptionStatus::kOk) {
            error_found = true;
        }
        for (int j = 0; j < count; ++j) {
            if (j == i) continue;
            const OptionRecord& other = *records[static_cast<std::size_t>(j)];
            // Two records that point to the same variable would overwrite each other, and setting
            // one option would silently change the other. Only records of equal type are compared.
            if (other.type == record.type && valuePointer(other) == valuePointer(record)) {
                hgLogUser(report_log_options, HgLogType::kError,
                          "checkOptions: Option %d (\"%s\") has the same value pointer as option %d (\"%s\")\n", i,
                          record.name.c_str(), j, other.name.c_str());
                error_found = true;
            }
        }
    }
    // The message that all is well appears only if the whole table passed.
    if (error_found) return OptionStatus::kIllegalValue;
    hgLogUser(report_log_options, HgLogType::kInfo, "checkOptions: Options are OK\n");
    return OptionStatus::kOk;
}

// ------------------------------------------------------------------ readers

OptionStatus getLocalOptionValues(const HgLogOptions& report_log_options, const std::string& name,
                                  const std::vector<OptionRecord*>& records, bool* current, bool* default_value) {
    // The outputs are written only after both the name and the type have been accepted, and a null
    // output pointer means that the caller does not want that part.
    const OptionRecord* record = lookup(report_log_options, name, records);
    if (record == nullptr) return OptionStatus::kUnknownOption;
    if (record->type != HgOptionType::kBool) return refuseRead(report_log_options, *record, "bool");
    const auto& option = static_cast<const OptionRecordBool&>(*record);
    if (current != nullptr) *current = *option.value;
    if (default_value != nullptr) *default_value = option.default_value;
    return OptionStatus::kOk;
}

namespace {

// The shared reader of int and double options. Record and type must name the same kind, because
// the cast below relies on the comparison with type; asked is only the word for the refusal
// message.
template <typename Record, typename Number>
OptionStatus readNumber(const HgLogOptions& report_log_options, const std::string& name,
                        const std::vector<OptionRecord*>& records, HgOptionType type, const char* asked,
                        Number* current, Number* min, Number* max, Number* default_value) {
    const OptionRecord* record = lookup(report_log_options, name, records);
    if (record == nullptr) return OptionStatus::kUnknownOption;
    if (record->type != type) return refuseRead(report_log_options, *record, asked);
    const auto& option = static_cast<const Record&>(*record);
    // The value is copied from where the option lives, while the bounds and the default come from
    // the record itself.
    if (current != nullptr) *current = *option.value;
    if (min != nullptr) *min = option.lower_bound;
    if (max != nullptr) *max = option.upper_bound;
    if (default_value != nullptr) *default_value = option.default_value;
    return OptionStatus::kOk;
}

}  // namespace

OptionStatus getLocalOptionValues(const HgLogOptions& report_log_options, const std::string& name,
                                  const std::vector<OptionRecord*>& records, int* current, int* min, int* max,
                                  int* default_value) {
    // Only Record is given explicitly; Number follows from the int pointers.
    return readNumber<OptionRecordInt>(report_log_options, name, records, HgOptionType::kInt, "HgInt", current, min,
                                       max, default_value);
}

OptionStatus getLocalOptionValues(const HgLogOptions& report_log_options, const std::string& name,
                                  const std::vector<OptionRecord*>& records, double* current, double* min, double* max,
                                  double* default_value) {
    // Unlike the setter, the reader does not convert: asking for the double value of an int option
    // is refused.
    return readNumber<OptionRecordDouble>(report_log_options, name, records, HgOptionType::kDouble, "double", current,
                                          min, max, default_value);
}

// String options have no bounds, so only the current and the default value can be read; the
// allowed words come from optionValueWords.
OptionStatus getLocalOptionValues(const HgLogOptions& report_log_options, const std::string& name,
                                  const std::vector<OptionRecord*>& records, std::string* current,
                                  std::string* default_value) {
    const OptionRecord* record = lookup(report_log_options, name, records);
    if (record == nullptr) return OptionStatus::kUnknownOption;
    if (record->type != HgOptionType::kString) return refuseRead(report_log_options, *record, "string");
    const auto& option = static_cast<const OptionRecordString&>(*record);
    if (current != nullptr) *current = *option.value;
    if (default_value != nullptr) *default_value = option.default_value;
    return OptionStatus::kOk;
}

// ------------------------------------------------------------- whole tables

void resetLocalOptions(std::vector<OptionRecord*>& records) {
    // The defaults are written straight through the value pointers, without checks or messages.
    // For the log file only the stored name changes here, since this function has no access to the
    // log settings.
    for (OptionRecord* record : records) {
        switch (record->type) {
            case HgOptionType::kBool: {
                auto& option = static_cast<OptionRecordBool&>(*record);
                *option.value = option.default_value;
                break;
            }
            case HgOptionType::kInt: {
                auto& option = static_cast<OptionRecordInt&>(*record);
                *option.value = option.default_value;
                break;
            }
            case HgOptionType::kDouble: {
                auto& option = static_cast<OptionRecordDouble&>(*record);
                *option.value = option.default_value;
                break;
            }
            case HgOptionType::kString: {
                auto& option = static_cast<OptionRecordString&>(*record);
                *option.value = option.default_value;
                break;
            }
        }
    }
}

// Copies the option values of one set into another in two passes. The first checks all values and
// writes nothing, so an illegal value returns early with to_options unchanged; the second stores
// them.
OptionStatus passLocalOptions(const HgLogOptions& report_log_options, const HgOptions& from_options,
                              HgOptions& to_options) {
    const std::vector<OptionRecord*>& from = from_options.records;
    std::vector<OptionRecord*>& to = to_options.records;
    // Records are paired by position and not by name, and the type is taken from the target. Both
    // tables must therefore list the same options in the same order; if one is longer, its surplus
    // records are ignored.
    const std::size_t count = std::min(from.size(), to.size());
    for (std::size_t i = 0; i < count; ++i) {
        OptionStatus status = OptionStatus::kOk;
        switch (to[i]->type) {
            case HgOptionType::kBool: break;
            case HgOptionType::kInt:
                // The value comes from the source, but it is the target's record whose bounds it
                // has to meet.
                status = checkOptionValue(report_log_options, static_cast<const OptionRecordInt&>(*to[i]),
                                          *static_cast<const OptionRecordInt&>(*from[i]).value);
                break;
            case HgOptionType::kDouble:
                status = checkOptionValue(report_log_options, static_cast<const OptionRecordDouble&>(*to[i]),
                                          *static_cast<const OptionRecordDouble&>(*from[i]).value);
                break;
            case HgOptionType::kString:
                status = checkOptionValue(report_log_options, static_cast<const OptionRecordString&>(*to[i]),
                                          *static_cast<const OptionRecordString&>(*from[i]).value);
                break;
        }
        if (status != OptionStatus::kOk) return status;
    }
    // The second pass uses the record setters, so strings are trimmed and put in lower case as in
    // a direct call. A log file name is copied as text only, and no stream is opened for it.
    for (std::size_t i = 0; i < count; ++i) {
        OptionStatus status = OptionStatus::kOk;
        switch (to[i]->type) {
            case HgOptionType::kBool:
                *static_cast<OptionRecordBool&>(*to[i]).value = *static_cast<const OptionRecordBool&>(*from[i]).value;
                break;
            case HgOptionType::kInt:
                status = setLocalOptionValue(report_log_options, static_cast<OptionRecordInt&>(*to[i]),
                                             *static_cast<const OptionRecordInt&>(*from[i]).value);
                break;
            case HgOptionType::kDouble:
                status = setLocalOptionValue(report_log_options, static_cast<OptionRecordDouble&>(*to[i]),
                                             *static_cast<const OptionRecordDouble&>(*from[i]).value);
                break;
            case HgOptionType::kString:
                status = setLocalOptionValue(report_log_options, static_cast<OptionRecordString&>(*to[i]),
                                             *static_cast<const OptionRecordString&>(*from[i]).value);
                break;
        }
        // The setters check again, so a refusal can still end the copy here; records before this
        // one have then been written already.
        if (status != OptionStatus::kOk) return status;
    }
    return OptionStatus::kOk;
}

// ----------------------------------------------------------------- log file

void hgOpenLogFile(HgLogOptions& log_options, std::vector<OptionRecord*>& records, const std::string& log_file) {
    // The option is looked up before the stream is touched, so with a table that has no such
    // option the current stream stays open and in use.
    const int index = findOption(kLogFileString, records);
    if (index < 0) {
        hgLogUser(log_options, HgLogType::kError, "getOptionIndex: Option <%s> is unknown\n", kLogFileString);
        return;
    }
    // The stream is closed here, so the log settings must own it; another holder of the same FILE
    // pointer could not use it afterwards.
    if (log_options.log_stream != nullptr) {
        std::fflush(log_options.log_stream);
        std::fclose(log_options.log_stream);
        // The pointer is cleared because an empty name opens nothing below, and a closed stream
        // must not be left behind for later messages.
        log_options.log_stream = nullptr;
    }
    // Mode "a" keeps what the file already holds and writes after it. If the file cannot be
    // opened, log_stream is null, which hasOutput treats as no stream. An empty name simply ends
    // logging to a file.
    if (!log_file.empty()) log_options.log_stream = std::fopen(log_file.c_str(), "a");
    *static_cast<OptionRecordString&>(*records[static_cast<std::size_t>(index)]).value = log_file;
}

// Takes the log settings and the table from the same option set, so that the stream and the stored
// name stay together.
void hgOpenLogFile(HgOptions& options, const std::string& log_file) {
    hgOpenLogFile(options.log_options, options.records, log_file);
}

// --------------------------------------------------------------------- text

bool boolFromString(std::string value, bool& result) {
    // Lower case comes first, so "TRUE", "True" and "T" are accepted; "yes" and "on" are not in
    // the lists and are refused. On refusal result keeps its value, and the return value tells
    // only whether the text was understood.
    value = lowerCase(std::move(value));
    if (value == "t" || value == "true" || value == "1") {
        result = true;
        return true;
    }
    if (value == "f" || value == "false" || value == "0") {
        result = false;
        return true;
    }
    return false;
}

void possibleLowerCaseOptionValue(const std::string& name, std::string& value) {
    // File names keep their case because many file systems tell "Model.lp" from "model.lp". The
    // loop returns before the conversion as soon as the option is one of these.
    for (const std::string_view file_option : kFileNameOptions) {
        if (name == file_option) return;
    }
    value = lowerCase(std::move(value));
}

// ----------------------------------------------------------- allowed values

std::vector<std::string> optionValueWords(const std::string& name) {
    // This chain mirrors the one in checkOptionValue, so an option that gets a vocabulary has to
    // be added in both places.
    if (name == kPresolveString) return wordList(kPresolveWords);
    if (name == kSolverString) return wordList(kSolverWords);
    if (name == kMipLpSolverString) return wordList(kMipLpSolverWords);
    if (name == kMipIpmSolverString) return wordList(kMipIpmSolverWords);
    if (name == kParallelString || name == kRunCrossoverString) return wordList(kOffChooseOnWords);
    if (name == kRangingString) return wordList(kOffOnWords);
    if (name == kVodoParallelString) return wordList(kVodoParallelWords);
    if (name == kVodoSystemString) return wordList(kVodoSystemWords);
    if (name == kVodoOrderingString) return wordList(kVodoOrderingWords);
    // An empty list says that the option has no fixed words; names that are unknown or belong to
    // options of another kind end here too.
    return {};
}

// The option name serves the message only; the same three words hold for whichever option is
// checked.
bool optionOffChooseOnOk(const HgLogOptions& report_log_options, const std::string& name, const std::string& value) {
    if (isOneOf(value, kOffChooseOnWords)) return true;
    hgLogUser(report_log_options, HgLogType::kError, "Value <%s> for %s option is not one of <%s>, <%s> or <%s>\n",
              value.c_str(), name.c_str(), kHgFalseString, kHgAutoString, kHgTrueString);
    return false;
}

// The stricter form of the check above: kHgAutoString is not accepted here.
bool optionOffOnOk(const HgLogOptions& report_log_options, const std::string& name, const std::string& value) {
    if (isOneOf(value, kOffOnWords)) return true;
    hgLogUser(report_log_options, HgLogType::kError, "Value <%s> for %s option is not one of <%s> or <%s>\n",
              value.c_str(), name.c_str(), kHgFalseString, kHgTrueString);
    return false;
}

bool optionSolverOk(const HgLogOptions& report_log_options, const std::string& value) {
    // This word is refused before the list is looked at and without a message of its own.
    if (value == kVodoString) return false;
    if (isOneOf(value, kSolverWords)) {
        return true;
    }
    // Logged as a warning, so hgUserErrorCount does not rise, while the other vocabulary checks
    // log an error. The value is refused all the same, since checkOptionValue turns false into
    // kIllegalValue.
    hgLogUser(report_log_options, HgLogType::kWarning,
              "Value <%s> for solver option is not one of <%s>, <%s>, <%s>, <%s>, <%s>, <%s> or <%s>\n", value.c_str(),
              kHgAutoString, kSimplexString, kIpmString, kIptString, kPdlpString, kQpAsmString, kDuZeroString);
    return false;
}

// The words are those for the LP solver inside MIP, a smaller choice than the solver option has:
// kPdlpString, for one, is not listed in the message.
bool optionMipLpSolverOk(const HgLogOptions& report_log_options, const std::string& value) {
    if (value == kVodoString) return false;
    if (isOneOf(value, kMipLpSolverWords)) return true;
    hgLogUser(report_log_options, HgLogType::kError,
              "Value <%s> for MIP LP solver option (\"%s\") is not one of <%s>, <%s>, <%s> or <%s>\n", value.c_str(),
              kMipLpSolverString, kHgAutoString, kSimplexString, kIpmString, kIptString);
    return false;
}

// Narrower again, since kSimplexString is accepted by the check above but not here.
bool optionMipIpmSolverOk(const HgLogOptions& report_log_options, const std::string& value) {
    if (value == kVodoString) return false;
    if (isOneOf(value, kMipIpmSolverWords)) return true;
    hgLogUser(report_log_options, HgLogType::kError,
              "Value <%s> for MIP IPM solver (\"%s\") option is not one of <%s>, <%s> or <%s>\n", value.c_str(),
              kMipIpmSolverString, kHgAutoString, kIpmString, kIptString);
    return false;
}

// Belongs to one option only, so the name in the message is the constant and needs no parameter.
bool optionVodoParallelTypeOk(const HgLogOptions& report_log_options, const std::string& value) {
    if (isOneOf(value, kVodoParallelWords)) return true;
    hgLogUser(report_log_options, HgLogType::kError, "Value <%s> for %s option is not one of <%s>, <%s> or <%s>\n",
              value.c_str(), kVodoParallelString, kVodoTreeString, kVodoNodeString, kVodoBothString);
    return false;
}

// Here kHgAutoString is one of the words, which the parallel check above does not offer.
bool optionVodoSystemOk(const HgLogOptions& report_log_options, const std::string& value) {
    if (isOneOf(value, kVodoSystemWords)) return true;
    hgLogUser(report_log_options, HgLogType::kError, "Value <%s> for %s option is not one of <%s>, <%s> or <%s>\n",
              value.c_str(), kVodoSystemString, kVodoNormalEqString, kVodoAugmentedString, kHgAutoString);
    return false;
}

// The message has six placeholders: the value, the option name and the four words, so a further
// word needs a further placeholder.
bool optionVodoOrderingOk(const HgLogOptions& report_log_options, const std::string& value) {
    if (isOneOf(value, kVodoOrderingWords)) return true;
    hgLogUser(report_log_options, HgLogType::kError,
              "Value <%s> for %s option is not one of <%s>, <%s>, <%s> or <%s>\n", value.c_str(), kVodoOrderingString,
              kVodoAmdString, kVodoMetisString, kVodoRcmString, kHgAutoString);
    return false;
}

// Tells whether a solver word can be used for an LP and logs nothing, unlike the checks above.
// kQpAsmString is not in the list.
bool solverValidForLp(const std::string& value) {
    return isOneOf(value,
                   {kHgAutoString, kSimplexString, kIpmString, kIptString, kVodoString, kPdlpString, kDuZeroString});
}

// For a MIP only the automatic choice counts as valid; any other solver word gives false.
bool solverValidForMip(const std::string& value) { return value == kHgAutoString; }

// Here kQpAsmString is valid, while kSimplexString, kPdlpString and kDuZeroString are not.
bool solverValidForQp(const std::string& value) {
    return isOneOf(value, {kHgAutoString, kQpAsmString, kIpmString, kVodoString});
}

// Only logs. The options are const and keep the solver word, so it is up to the caller to go on
// without it.
void warnSolverInvalid(const HgOptions& options, const std::string& model_kind) {
    hgLogUser(options.log_options, HgLogType::kWarning, "Solver <%s> is not available for %s. Option <%s> ignored\n",
              options.solver.c_str(), model_kind.c_str(), kSolverString);
}

// Three words lead to true; kHgAutoString gives false, so the automatic choice has to be resolved
// elsewhere.
bool useIpm(const std::string& value) { return isOneOf(value, {kIpmString, kVodoString, kIptString}); }

// Both words count as the same choice here; as with useIpm, the automatic word gives false.
bool usePdlp(const std::string& value) { return isOneOf(value, {kPdlpString, kDuZeroString}); }

bool useVodo(const HgOptions&, const std::string&, const HgLp&, bool) { return false; }

}  // namespace linh

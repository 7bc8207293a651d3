#pragma once
// The words of the model file formats, held once for every reader and writer
// of a format (the system's readers, LINH's readers and LINH's LP writer): a
// word added here is taken by all of them, and a writer renames every name
// that a reader would take for one of these words.

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zb::format_words {

// ---- MPS

// The words of OBJSENSE (compared after folding to upper case).
inline constexpr std::array<std::string_view, 4> c_mps_max_words = {"MAX", "MAXIMIZE", "MAXIMISE", "MAXIMUM"};
inline constexpr std::array<std::string_view, 4> c_mps_min_words = {"MIN", "MINIMIZE", "MINIMISE", "MINIMUM"};
// The words as the messages list them.
inline constexpr const char* c_mps_sense_list = "MIN, MINIMIZE, MINIMISE, MINIMUM, MAX, MAXIMIZE, MAXIMISE, MAXIMUM";

// Whether an OBJSENSE word (upper case) maximises; none for a word of
// neither sense.
inline std::optional<bool> mps_sense_is_max(std::string_view upper_word) {
    const auto in = [&](const auto& words) { return std::find(words.begin(), words.end(), upper_word) != words.end(); };
    if (in(c_mps_min_words)) return false;
    if (in(c_mps_max_words)) return true;
    return std::nullopt;
}

// Text after ENDATA is no part of the model: every MPS reader stops there
// and tells the user the line (its number follows the text).
inline constexpr const char* c_mps_text_after_end =
    "text follows ENDATA: the model ends at ENDATA, and the rest of the file is not read (line ";

// A value field holds one number with one sign at most.
inline constexpr const char* c_mps_not_a_number = "is not a number";

// ---- LP

// The sections of an LP file.
enum class lp_section {
    maximize,
    minimize,
    constraints,
    bounds,
    integers,
    generals,
    binaries,
    semi_continuous,
    semi_integer,
    sos,
    end
};

// A section title: its first word (lower case) and, for a title of two
// words, the second one (a reader that reads by line may take the first word
// alone, since the rest of a title line is not read).
struct lp_title {
    std::string_view word;
    std::string_view second;
    lp_section section;
};

inline constexpr std::array<lp_title, 31> c_lp_titles = {{
    {"maximize", "", lp_section::maximize},
    {"maximise", "", lp_section::maximize},
    {"maximum", "", lp_section::maximize},
    {"max", "", lp_section::maximize},
    {"minimize", "", lp_section::minimize},
    {"minimise", "", lp_section::minimize},
    {"minimum", "", lp_section::minimize},
    {"min", "", lp_section::minimize},
    {"subject", "to", lp_section::constraints},
    {"such", "that", lp_section::constraints},
    {"subj", "", lp_section::constraints},
    {"s.t.", "", lp_section::constraints},
    {"st.", "", lp_section::constraints},
    {"st", "", lp_section::constraints},
    {"bounds", "", lp_section::bounds},
    {"bound", "", lp_section::bounds},
    {"integers", "", lp_section::integers},
    {"integer", "", lp_section::integers},
    {"int", "", lp_section::integers},
    {"generals", "", lp_section::generals},
    {"general", "", lp_section::generals},
    {"gen", "", lp_section::generals},
    {"binaries", "", lp_section::binaries},
    {"binary", "", lp_section::binaries},
    {"bin", "", lp_section::binaries},
    {"semi-continuous", "", lp_section::semi_continuous},
    {"semis", "", lp_section::semi_continuous},
    {"semi", "", lp_section::semi_continuous},
    {"semi-integer", "", lp_section::semi_integer},
    {"sos", "", lp_section::sos},
    {"end", "", lp_section::end},
}};

// The title of `word` (lower case), with `second` the word after it (lower
// case, empty when none): a title of two words needs both.
inline const lp_title* find_lp_title(std::string_view word, std::string_view second) {
    for (const lp_title& title : c_lp_titles) {
        if (title.word == word && (title.second.empty() || title.second == second)) return &title;
    }
    return nullptr;
}

// Whether a last line of text (lower case, trailing blanks cut) is a title,
// or the start of one, as written: a file that ends there without "end" is
// cut short inside its title.
inline bool is_lp_title_start(std::string_view text) {
    if (text.empty()) return false;
    return std::any_of(c_lp_titles.begin(), c_lp_titles.end(), [&](const lp_title& title) {
        const std::string full =
            title.second.empty() ? std::string(title.word) : std::string(title.word) + " " + std::string(title.second);
        return std::string_view(full).starts_with(text);
    });
}

// Words that stand for something else than a name in some place of an LP
// file besides the titles: a column or row of such a name is written changed.
inline constexpr std::array<std::string_view, 4> c_lp_other_words = {"free", "inf", "infinity", "nan"};

// Whether `lower_name` (lower case) is a word an LP reader takes for a title
// or another word of the format, so that no writer may write it as a name.
inline bool is_lp_reserved(std::string_view lower_name) {
    const bool title =
        std::any_of(c_lp_titles.begin(), c_lp_titles.end(), [&](const lp_title& t) { return t.word == lower_name; });
    return title || std::find(c_lp_other_words.begin(), c_lp_other_words.end(), lower_name) != c_lp_other_words.end();
}

// The note of a file that ends without "end" (after "<parser> file <name>").
inline constexpr const char* c_lp_no_end_note =
    "ends without <end>: it may be cut short, and the model is read as it stands";

// The note of a Binary column whose bounds reach beyond 0 and 1 (after
// "<parser> file <name>, line N: column <name> "): a Binary column takes
// the values 0 and 1, as the format's other readers read it.
inline constexpr const char* c_lp_binary_bounds_note =
    "is Binary, so it takes the values 0 and 1 only: its bounds beyond them are overridden";

// A bound line's text that is no bound.
inline constexpr const char* c_lp_text_after_bound = "text follows a bound and is no bound of its own";

}  // namespace zb::format_words

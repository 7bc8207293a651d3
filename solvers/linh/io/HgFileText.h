#pragma once
// Text pieces of the model file writers, formatted without the locale and
// without fixed buffers that could cut a long name.
#include <charconv>
#include <cmath>
#include <istream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/base/text_marks.h"

namespace linh {

// Reads the next line of `in` into `line` (without its line break): a line
// ends at a LF, a CR-LF or a lone CR, so a file of any of the three kinds of
// line ends reads as the same lines. False, with the stream's end noted, when
// no line is left.
inline bool getTextLine(std::istream& in, std::string& line) {
    line.clear();
    const std::istream::sentry ready(in, true);
    if (!ready) return false;
    std::streambuf& buffer = *in.rdbuf();
    using traits = std::char_traits<char>;
    bool any = false;
    while (true) {
        const traits::int_type c = buffer.sbumpc();
        if (traits::eq_int_type(c, traits::eof())) {
            in.setstate(any ? std::ios::eofbit : std::ios::eofbit | std::ios::failbit);
            return any;
        }
        if (zb::text::is_line_break_byte(traits::to_char_type(c))) {
            if (zb::text::line_break_goes_on(traits::to_char_type(c), buffer.sgetc())) buffer.sbumpc();
            return true;
        }
        line.push_back(traits::to_char_type(c));
        any = true;
    }
}

// Passes over a byte order mark at the start of `in` (an editor writes one
// unseen): the file reads as without it.
inline void skipByteOrderMark(std::istream& in) {
    const std::string_view mark = zb::text::c_utf8_byte_order_mark;
    std::streambuf& buffer = *in.rdbuf();
    for (std::size_t k = 0; k < mark.size(); ++k) {
        if (!std::char_traits<char>::eq_int_type(buffer.sgetc(), static_cast<unsigned char>(mark[k]))) {
            // Not a mark: back to the file's first byte.
            for (; k > 0; --k) buffer.sungetc();
            return;
        }
        buffer.sbumpc();
    }
}

// `value` as printf's "%.15g" in the C locale would write it; with
// `force_sign` a "+" before a value without a minus sign ("%+.15g").
inline void appendDouble15(std::string& out, double value, bool force_sign = false) {
    if (force_sign && !std::signbit(value)) out.push_back('+');
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 15);
    out.append(text, result.ptr);
}

// `name` left-aligned in a field of `width` characters ("%-8s" for 8); a
// longer name is written whole.
inline void appendPadded(std::string& out, const std::string& name, size_t width) {
    out += name;
    if (name.size() < width) out.append(width - name.size(), ' ');
}

// The names as a writer writes them: a name that `readable` refuses becomes
// `repair(name)`, then gets leading "_" until it differs from every other
// name, so that a reader gets back one distinct name for each.
template <typename Readable, typename Repair>
std::vector<std::string> writableNames(const std::vector<std::string>& names, Readable readable, Repair repair) {
    std::vector<std::string> result = names;
    bool any = false;
    for (const std::string& name : names) any = any || !readable(name);
    if (!any) return result;
    std::unordered_set<std::string> used(names.begin(), names.end());
    for (std::string& name : result) {
        if (readable(name)) continue;
        name = repair(name);
        while (used.count(name) > 0) name.insert(0, "_");
        used.insert(name);
    }
    return result;
}

}  // namespace linh

/*
 * Checks a printf-style format and rebuilds it for use with exactly one value of a known kind.
 * checked_print_format walks the text once, copying plain text and "%%" and accepting one
 * conversion whose letter suits the value; read_number holds width and precision to the given
 * capacity. The length modifier is replaced, so an integer has to be passed as a 64-bit long long.
 * A failed check leaves through refuse as ValueError, and no partial result is returned.
 */
#include "module/python/containers_format.h"

#include <pybind11/pybind11.h>

#include <cstring>

#include "core/base/chars.h"

namespace zb::py_api {

namespace py = pybind11;

namespace {

const char* kind_name(print_value kind) {
    switch (kind) {
        case print_value::integer:
            return "an integer conversion (d, i, o, u, x or X)";
        case print_value::floating:
            return "a floating-point conversion (f, F, e, E, g, G, a or A)";
        case print_value::text:
            return "a text conversion (s)";
    }
    return "";
}

[[noreturn]] void refuse(const char* format, const std::string& why) {
    throw py::value_error("set_values: invalid format '" + std::string(format) + "': " + why);
}

using zb::is_digit;

// Reads a run of decimal digits; false when its value exceeds `limit`.
bool read_number(const char*& p, unsigned limit) {
    // An empty run gives 0 and passes, so a missing width is accepted.
    unsigned long long value = 0;
    bool within = true;
    while (is_digit(*p)) {
        value = value * 10 + static_cast<unsigned long long>(*p - '0');
        if (value > limit) within = false;
        // The cap keeps the next multiplication by ten from overflowing. It comes after the limit
        // test, so within is already false, and the remaining digits are still consumed.
        if (value > 0xFFFFFFFFull) value = 0xFFFFFFFFull;
        ++p;
    }
    return within;
}

}  // namespace

// For an integer and capacity 16, "%5d" becomes "%5lld", while "%20d" is refused.
std::string checked_print_format(const char* format, print_value kind, unsigned capacity) {
    std::string out;
    int conversions = 0;
    const char* p = format;
    while (*p != 0) {
        if (*p != '%') {
            out.push_back(*p++);
            continue;
        }
        ++p;
        if (*p == '%') {
            out += "%%";
            ++p;
            continue;
        }
        if (++conversions > 1) refuse(format, std::string("it must hold exactly one conversion, ") + kind_name(kind));
        // The zero test in the loop below is needed because strchr also matches the terminating
        // zero.
        out.push_back('%');
        while (*p != 0 && std::strchr("-+ #0", *p) != nullptr) out.push_back(*p++);
        // A '*' would make the formatter read an extra int argument besides the one value.
        if (*p == '*') refuse(format, "a '*' width or precision is not accepted");
        const char* width = p;
        if (!read_number(p, capacity))
            refuse(format, "the width exceeds the string's capacity of " + std::to_string(capacity));
        out.append(width, p);
        if (*p == '.') {
            out.push_back(*p++);
            if (*p == '*') refuse(format, "a '*' width or precision is not accepted");
            const char* precision = p;
            if (!read_number(p, capacity))
                refuse(format, "the precision exceeds the string's capacity of " + std::to_string(capacity));
            out.append(precision, p);
        }
        // Length modifier as written; replaced below by the one of the C
        // type that is actually passed.
        std::string length;
        while (*p != 0 && std::strchr("hlLqjzt", *p) != nullptr) length.push_back(*p++);
        const char conversion = *p;
        // Must come before the step forward, which would otherwise pass the end of a format such
        // as "%5".
        if (conversion == 0) refuse(format, "the conversion is incomplete");
        ++p;
        if (conversion == 'n') refuse(format, "%n is not accepted");
        switch (kind) {
            case print_value::integer:
                if (std::strchr("diouxX", conversion) == nullptr ||
                    !(length.empty() || length == "l" || length == "ll" || length == "j" || length == "z" ||
                      length == "t"))
                    refuse(format, std::string("the value needs ") + kind_name(kind) +
                                       " with no length modifier or a 64-bit one (l, ll, j, z, t)");
                // "%d" and "%ld" both come out as "%lld"; "%hd" was refused above.
                out += "ll";
                break;
            // An l has no effect on these conversions and is dropped; L would call for a long
            // double and is refused.
            case print_value::floating:
                if (std::strchr("fFeEgGaA", conversion) == nullptr || !(length.empty() || length == "l"))
                    refuse(format, std::string("the value needs ") + kind_name(kind));
                break;
            case print_value::text:
                if (conversion != 's' || !length.empty())
                    refuse(format, std::string("the value needs ") + kind_name(kind));
                break;
        }
        out.push_back(conversion);
    }
    // Catches formats without a conversion, such as "100%%"; a second one was refused in the loop.
    if (conversions != 1) refuse(format, std::string("it must hold exactly one conversion, ") + kind_name(kind));
    return out;
}

}  // namespace zb::py_api

/*
 * Reads the wall and steady clocks, and converts microsecond counts, calendar records and build
 * texts into one another. init_system_time() records a start on both clocks; from then on elapsed
 * time is the steady difference, and the wall start serves only as the mark that a start exists.
 * Time stamps pass through std::tm, which has whole seconds only, so the fraction is handled
 * apart. Build texts are cut at fixed columns, and a column that is absent reads as an empty
 * piece.
 */
#include "core/base/time.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/base/ssb.h"
#include "core/base/stru.h"
#include "core/platform/host.h"

namespace zb {

namespace {

// Steady-clock microseconds at the last init_system_time(); read only once
// s_start_time_mks is non-zero.
std::atomic<std::int64_t> s_start_steady_mks{0};

std::int64_t steady_mks() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Up to `length` characters of `text` from `pos`; empty past its end.
std::string piece(const char* text, std::size_t pos, std::size_t length) {
    // A null text counts as empty, because constructing a string from it or measuring it would be
    // undefined.
    if (text == nullptr) return {};
    const std::size_t size = std::strlen(text);
    if (pos >= size) return {};
    return std::string(text + pos, std::min(length, size - pos));
}

// The error flag is dropped, so a caller can't tell a failed scan from a number. The tests expect
// 0 for empty and non-numeric pieces.
std::uint32_t scan_unsigned(const std::string& text) {
    bool error = false;
    return stru::scan_number<unsigned int>(text, error);
}

}  // namespace

std::uint64_t get_global_time() {
    using namespace std::chrono;
    const auto now = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // A clock set before 1970 gives a negative count, which the cast would turn into a huge value;
    // it reads 0 instead.
    return now > 0 ? static_cast<std::uint64_t>(now) : 0;
}

void init_system_time() {
    // The steady start is published first, so a reader that sees the new
    // wall start also sees a steady start at least as new.
    s_start_steady_mks.store(steady_mks());
    std::uint64_t wall = get_global_time();
    // 0 is reserved for "not started", so a wall reading of 0 is stored as 1.
    if (wall == 0) wall = 1;
    s_start_time_mks.store(wall);
}

std::uint64_t get_system_time() {
    if (s_start_time_mks.load(std::memory_order_relaxed) == 0) return get_global_time();
    const std::int64_t elapsed = steady_mks() - s_start_steady_mks.load();
    // Another thread may move the start forward between the two readings. The difference can then
    // be negative, and it is returned as 0 rather than cast to a huge value.
    return elapsed > 0 ? static_cast<std::uint64_t>(elapsed) : 0;
}

double get_system_time_sec() { return static_cast<double>(get_system_time()) / 1000000.0; }

bool convert_mks_to_date_time(unsigned long long t, date_and_time& out) {
    std::tm local;
    std::memset(&local, 0, sizeof local);
    // On failure this returns before out is touched, so the caller's record keeps its values.
    if (!platform::local_time(static_cast<std::time_t>(t / 1000000ull), local)) return false;
    convert_tm_to_date_time(local, out);
    // Written after convert_tm_to_date_time(), which clears both fields. For t = 1234567 the whole
    // second is 1, (t / 1000) % 1000 is 234 and t % 1000 is 567.
    out.millisecond = static_cast<std::int32_t>((t / 1000ull) % 1000ull);
    out.microsecond = static_cast<std::int32_t>(t % 1000ull);
    return true;
}

bool get_cur_date_time(date_and_time& out) { return convert_mks_to_date_time(get_global_time(), out); }

// Nothing is range-checked or normalised: a tm_sec of 68 arrives as second 68. tm counts years
// from 1900 and months from 0, hence the two offsets.
void convert_tm_to_date_time(const std::tm& in, date_and_time& out) {
    out.year = static_cast<std::uint32_t>(in.tm_year + 1900);
    out.month = static_cast<std::uint8_t>(in.tm_mon + 1);
    out.day = static_cast<std::uint8_t>(in.tm_mday);
    out.hour = static_cast<std::uint8_t>(in.tm_hour);
    out.minute = static_cast<std::uint8_t>(in.tm_min);
    out.second = static_cast<std::uint8_t>(in.tm_sec);
    out.millisecond = 0;
    out.microsecond = 0;
}

// tm has no field below the second, so milliseconds and microseconds are lost on this way.
void convert_date_time_to_tm(const date_and_time& in, std::tm& out) {
    out.tm_year = static_cast<int>(in.year) - 1900;
    out.tm_mon = static_cast<int>(in.month) - 1;
    out.tm_mday = in.day;
    out.tm_hour = in.hour;
    out.tm_min = in.minute;
    out.tm_sec = in.second;
    out.tm_wday = 0;
    out.tm_yday = 0;
    out.tm_isdst = 0;
}

std::int64_t covert_to_system_time(const std::tm& in) {
    // The platform call takes a tm it may modify, normalising fields such as second 68, so it
    // works on a copy.
    std::tm copy = in;
    return platform::make_local_time(copy) * 1000000;
}

void convert_to_days_and_date_time(unsigned long long d, date_and_time& out) {
    out.year = 1;
    out.month = 1;
    // The days take no remainder, unlike the units below. Two days and 1500 mks give day 2, hour
    // 48 % 24 = 0, millisecond 1 and microsecond 500.
    out.day = static_cast<std::uint8_t>(d / 86400000000ull);
    out.hour = static_cast<std::uint8_t>((d / 3600000000ull) % 24);
    out.minute = static_cast<std::uint8_t>((d / 60000000ull) % 60);
    out.second = static_cast<std::uint8_t>((d / 1000000ull) % 60);
    out.millisecond = static_cast<std::int32_t>((d / 1000ull) % 1000);
    out.microsecond = static_cast<std::int32_t>(d % 1000);
}

date_and_time get_build_time(const char* date, const char* time) {
    static const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    date_and_time out;
    // In "Aug 18 2026" the month starts at offset 0, the day at 4 and the year at 7. In "12:51:08"
    // the pairs start at 0, 3 and 6. The separators themselves are not checked.
    out.year = scan_unsigned(piece(date, 7, 4));
    out.day = static_cast<std::uint8_t>(scan_unsigned(piece(date, 4, 2)));
    // Replaces the default of 1, so that an unknown name doesn't read as January.
    out.month = 0;
    const std::string name = piece(date, 0, 3);
    for (int i = 0; i < 12; ++i) {
        if (name == months[i]) {
            out.month = static_cast<std::uint8_t>(i + 1);
            break;
        }
    }
    out.hour = static_cast<std::uint8_t>(scan_unsigned(piece(time, 0, 2)));
    out.minute = static_cast<std::uint8_t>(scan_unsigned(piece(time, 3, 2)));
    out.second = static_cast<std::uint8_t>(scan_unsigned(piece(time, 6, 2)));
    return out;
}

const char* get_compiler_version(unsigned& major, unsigned& minor, unsigned& patch) {
#if defined(__clang__)
    // Clang is tested first because it defines __GNUC__ too and would otherwise be reported as
    // GNU.
    major = __clang_major__;
    minor = __clang_minor__;
    patch = __clang_patchlevel__;
    const char* family = "Clang C++";
#elif defined(__GNUC__)
    major = __GNUC__;
    minor = __GNUC_MINOR__;
    patch = __GNUC_PATCHLEVEL__;
    const char* family = "GNU C++";
#else
    major = 0;
    minor = 0;
    patch = 0;
    const char* family = "C++";
#endif
#if defined(__VERSION__)
    const char* text = __VERSION__;
#else
    const char* text = "unknown";
#endif
    // The text lies in the ssb ring, so a caller that keeps it should copy it, as the test does.
    return ssb("%s : %s = %u.%u.%u (%ld)", family, text, major, minor, patch, static_cast<long>(__cplusplus)).c_str();
}

std::string duration_text(std::uint64_t microseconds) {
    const double us = static_cast<double>(microseconds);
    const double ms = us / 1000.0;
    const double sec = ms / 1000.0;
    const double min = sec / 60.0;
    double value = us;
    const char* unit = "mks";
    // The comparisons are strict and run from the largest unit down. 240 s gives "4.000 (min)", 90
    // s stays "90.000 (sec)", and exactly 1000 mks stays "1000.000 (mks)".
    if (min > 3.0) {
        value = min;
        unit = "min";
    } else if (sec > 1.0) {
        value = sec;
        unit = "sec";
    } else if (ms > 1.0) {
        value = ms;
        unit = "ms";
    }
    // Even the largest 64-bit count is about 3.07e11 minutes, 12 digits before the point, so the
    // text fits.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f (%s)", value, unit);
    return buffer;
}

}  // namespace zb

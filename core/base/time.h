#pragma once
// The process clock, calendar records and build information.
//
// zb::get_system_time() is the time base of every time limit, timer and
// elapsed-time column: microseconds since the last zb::init_system_time()
// (the application's constructor calls it), measured on a monotonic clock so
// that a step of the wall clock never makes it jump or wrap. Before any
// zb::init_system_time() it reads microseconds since the epoch.
// The wall clock (zb::get_global_time) serves calendar dates only.

#include <atomic>
#include <cstdint>
#include <string>
#include <ctime>

namespace zb {

// A local calendar time, or a duration split into whole days and the time
// of day. Default: year 1, month 1, day 1, all else 0.
struct date_and_time {
    std::uint32_t year = 1;
    std::uint8_t month = 1;  // 1..12, 0 when no month name matched
    std::uint8_t day = 1;    // 1..31; for a duration, the whole days
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::uint8_t second = 0;
    std::int32_t millisecond = 0;  // within the second
    std::int32_t microsecond = 0;  // within the millisecond
};

// Wall-clock microseconds since the epoch at the last init_system_time(); 0
// before the first call.
inline std::atomic<std::uint64_t> s_start_time_mks{0};

// Wall clock, microseconds since 1970-01-01 00:00:00 UTC.
std::uint64_t get_global_time();
// Moves the process-wide start of elapsed time to now.
void init_system_time();
// Microseconds since the start (monotonic, never negative).
std::uint64_t get_system_time();
// The same in seconds.
double get_system_time_sec();

// Current local date and time; false (out unchanged) when the conversion
// to local time fails.
bool get_cur_date_time(date_and_time& out);
// Local date and time of a time stamp in microseconds since the epoch.
bool convert_mks_to_date_time(unsigned long long t, date_and_time& out);
void convert_tm_to_date_time(const std::tm& in, date_and_time& out);
// The inverse; week day, year day and daylight-saving flag are set to 0.
void convert_date_time_to_tm(const date_and_time& in, std::tm& out);
// A broken-down local time as microseconds since the epoch (`in` unchanged).
std::int64_t covert_to_system_time(const std::tm& in);
// Splits a duration in microseconds into whole days (8-bit field) and the
// time of day.
void convert_to_days_and_date_time(unsigned long long d, date_and_time& out);

// A duration in microseconds as "%.3f (unit)" in the largest unit it exceeds
// 1 of: "min" above 3 minutes, "sec" above 1 second, "ms" above 1
// millisecond, else "mks".
std::string duration_text(std::uint64_t microseconds);

// Parses build texts of the forms "Aug 18 2026" and "12:51:08".
date_and_time get_build_time(const char* date, const char* time);
// The build compiler's version numbers; the returned line (formatted in the
// zb::ssb ring) reads "<family> : <version text> = <major.minor.patch> (<std>)".
const char* get_compiler_version(unsigned& major, unsigned& minor, unsigned& patch);

}  // namespace zb

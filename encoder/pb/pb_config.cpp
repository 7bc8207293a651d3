/*
 * Carries the log access, overflow-aware 64-bit arithmetic and counter printing that the encoders
 * share. Text goes through log_i or log_e to one helper that tags it with the pbct module. The
 * checked functions throw encoding_error on overflow, while the saturating ones clamp to the
 * nearest end of the range, which suits sizes and estimates where only the order of magnitude
 * matters.
 */
#include "encoder/pb/pb_config.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "core/base/ssb.h"
#include "core/services/log.h"

namespace {

// The line numbers and function names that identify the two log entries.
constexpr int line_of_log_e = 79;
constexpr int line_of_log_i = 85;

void pbct_log(zb::logs::level_type level, char const* function, int line, std::string const& text) {
    zb::logs::log_print(level, zb::logs::module_type::pbct, 0, function, line,
                        [&text]() -> char const* { return zb::ssb("%s", text).c_str(); });
}

bool pbct_passes(zb::logs::level_type level) { return zb::logs::log_passes(level, zb::logs::module_type::pbct, 0); }

}  // namespace

namespace PBL {

void log_i(std::string const& text) { pbct_log(zb::logs::level_type::info, "log_i", line_of_log_i, text); }

void log_e(std::string const& text) { pbct_log(zb::logs::level_type::error, "log_e", line_of_log_e, text); }

void vlog(std::string const& text, bool is_error) {
    if (is_error)
        log_e(text);
    else
        log_i(text);
}

bool log_i_enabled() { return pbct_passes(zb::logs::level_type::info); }
bool log_e_enabled() { return pbct_passes(zb::logs::level_type::error); }

std::int64_t checked_add(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r)) throw encoding_error("c [PBL] error: weight or bound arithmetic overflows 64 bits, can not encode constraint");
    return r;
}

// The minimum is singled out because its positive counterpart, 2^63, does not fit in 64 bits and
// negating it would be undefined.
std::int64_t checked_neg(std::int64_t a) {
    if (a == std::numeric_limits<std::int64_t>::min())
        throw encoding_error("c [PBL] error: weight or bound arithmetic overflows 64 bits, can not encode constraint");
    return -a;
}

// A sum can overflow only when both operands have the same sign, so the sign of a alone tells
// which end to clamp to.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    if (__builtin_add_overflow(a, b, &r)) return a < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return r;
}

std::int64_t saturating_mul(std::int64_t a, std::int64_t b) {
    std::int64_t r = 0;
    // Neither factor can be zero once the product overflows, so comparing the signs is enough to
    // pick the end.
    if (__builtin_mul_overflow(a, b, &r))
        return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
    return r;
}

std::int64_t saturating_count(double value) {
    // Written as a negated comparison so that NaN, which fails every comparison, also yields 0
    // along with negative values.
    if (!(value >= 0.0)) return 0;
    // The limit lies just under 2^63, about 9.223e18, which keeps the cast below in range.
    if (value >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(value);
}

}  // namespace PBL

void statistic::printStatistic() {
    PBL::log_i("c PBL statistic: ");
    PBL::log_i("c amo: " + std::to_string(amo) + " amk: " + std::to_string(amk) + " pb: " + std::to_string(pb) +
               " clause: " + std::to_string(clause) + " trivial: " + std::to_string(trivial));
}

void statistic::printStatisticRelative() {
    std::int32_t s = amo + amk + pb + clause + trivial;
    PBL::log_i("c PBL statistic");
    // One percent of the total, so dividing a counter by it gives a percentage: with 50
    // constraints d is 0.5, and an amo count of 10 prints as 20.
    double d = static_cast<double>(s) / 100.0;
    PBL::log_i("c amo: " + std::to_string(amo / d) + " amk: " + std::to_string(amk / d) + " pb: " + std::to_string(pb / d) +
               " clause: " + std::to_string(clause / d) + " trivial: " + std::to_string(trivial / d));
}

/*
 * Filters printf-style messages by the caller's settings, formats them and passes the finished
 * text to the log manager. A message runs from hgLogUser or hgLogDev through hasOutput and emit to
 * one of the inner_log hooks, where sendToLog drops it if the run's output switch is off. That
 * switch is one atomic shared by the threads, while the count of user errors is kept per thread. A
 * changed parameter takes effect only when hgLogStartRun is called again. The remaining helpers
 * turn numbers, flags, times and names into text and keep no state.
 */
#include "solvers/linh/util/HgIO.h"

#include <atomic>
#include <cstdint>
#include <cmath>
#include <cstdarg>
#include <cstring>

#include "core/services/log.h"

namespace linh {

namespace {

// The output switch of the current run: -1 not read yet, 0 off, 1 on.
std::atomic<int> g_output_switch{-1};

// Without a root object, a parameter manager or a bool parameter of that number the output counts
// as on, so code that runs without the parameter store still logs.
bool readOutputSwitch() {
    const zb::global_root* root = zb::global_root::s_instance;
    if (root == nullptr || root->param_manager() == nullptr) return true;
    const zb::store::i_param_manager& params = *root->param_manager();
    if (!params.is_value_exist(kLinhOutputFlagParam, zb::store::value_type::bool_type)) return true;
    return params.get_bool(kLinhOutputFlagParam);
}

bool flagOn(const bool* flag) { return flag != nullptr && *flag; }

int devLevel(const HgLogOptions& log_options) {
    return log_options.log_dev_level == nullptr ? 0 : *log_options.log_dev_level;
}

// Some output is configured: a user log function, a log stream (for
// developer lines one that is not standard output), the console, or an
// active user callback.
bool hasOutput(const HgLogOptions& log_options, bool developer) {
    const bool stream = log_options.log_stream != nullptr && !(developer && log_options.log_stream == stdout);
    return log_options.user_log_callback != nullptr || stream || flagOn(log_options.log_to_console) ||
           (log_options.user_callback && log_options.user_callback_active);
}

// The switch is tested here, at the last step, so that direct calls of the inner_log hooks obey it
// as well.
void sendToLog(zb::logs::level_type level, const char* function, int line, const char* text) {
    if (!hgLogOutputSwitch()) return;
    zb::logs::log_print(level, zb::logs::module_type::linh, 0, function, line,
                        [text]() -> const char* { return zb::ssb("%s", text).c_str(); });
}

// Formats a message into a 2048-byte buffer (2047 characters at most) and
// hands it to the hook of its type; one trailing newline of a text that
// was not cut is dropped. Detailed and verbose texts would only reach the
// debug hook, which writes nothing, so they are not formatted at all.
void emit(HgLogType type, const char* format, va_list args) {
    if (type != HgLogType::kInfo && type != HgLogType::kWarning && type != HgLogType::kError) return;
    char buffer[2048];
    // vsnprintf returns the length the whole text would have had: a 3000-character message gives
    // 3000 while the buffer holds its first 2047 characters. The newline test therefore needs
    // length < 2048 before it may use length as an index.
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    if (length < 0) {
        buffer[0] = '\0';
    } else if (length > 0 && length < static_cast<int>(sizeof buffer) &&
               buffer[static_cast<std::size_t>(length) - 1] == '\n') {
        buffer[static_cast<std::size_t>(length) - 1] = '\0';
    }
    switch (type) {
        case HgLogType::kInfo: inner_log_i(buffer); break;
        case HgLogType::kWarning: inner_log_w(buffer); break;
        case HgLogType::kError: inner_log_e(buffer); break;
        default: break;
    }
}

}  // namespace

void HgLogOptions::clear() {
    log_stream = nullptr;
    output_flag = nullptr;
    log_to_console = nullptr;
    log_dev_level = nullptr;
    user_log_callback = nullptr;
    user_log_callback_data = nullptr;
    user_callback = nullptr;
    user_callback_data = nullptr;
    user_callback_active = false;
}

// Relaxed order is enough because the switch guards no other data.
void hgLogStartRun() { g_output_switch.store(readOutputSwitch() ? 1 : 0, std::memory_order_relaxed); }

bool hgLogOutputSwitch() {
    int value = g_output_switch.load(std::memory_order_relaxed);
    // Two threads may both find -1 and both read the parameter store; each simply stores what it
    // read, so no lock is needed.
    if (value < 0) {
        value = readOutputSwitch() ? 1 : 0;
        g_output_switch.store(value, std::memory_order_relaxed);
    }
    return value != 0;
}

namespace {

std::uint64_t& userErrorCount() {
    // Each thread gets its own counter starting at 0, and the returned reference lets hgLogUser
    // raise it in place.
    thread_local std::uint64_t count = 0;
    return count;
}

}  // namespace

std::uint64_t hgUserErrorCount() { return userErrorCount(); }

void hgLogUser(const HgLogOptions& log_options, HgLogType type, const char* format, ...) {
    // Counted before the filters, so that a caller with its output off still sees the error
    // through hgUserErrorCount.
    if (type == HgLogType::kError) ++userErrorCount();
    if (!flagOn(log_options.output_flag) || !hasOutput(log_options, false)) return;
    va_list args;
    va_start(args, format);
    emit(type, format, args);
    va_end(args);
}

void hgLogDev(const HgLogOptions& log_options, HgLogType type, const char* format, ...) {
    // Any nonzero level lets developer lines through; how large it is makes no difference here.
    if (!flagOn(log_options.output_flag) || devLevel(log_options) == 0 || !hasOutput(log_options, true)) return;
    va_list args;
    va_start(args, format);
    emit(type, format, args);
    va_end(args);
}

void inner_log_e(const char* text) { sendToLog(zb::logs::level_type::error, "inner_log_e", __LINE__, text); }

void inner_log_w(const char* text) { sendToLog(zb::logs::level_type::warning, "inner_log_w", __LINE__, text); }

void inner_log_i(const char* text) { sendToLog(zb::logs::level_type::info, "inner_log_i", __LINE__, text); }

void inner_log_d(const char*) {}

void hgFprintfString(FILE* stream, const HgLogOptions& log_options, const std::string& text) {
    if (stream == nullptr) return;
    if (stream == stdout || stream == stderr) {
        // The "%s" keeps percent signs in the text from being read as format specifiers. The limit
        // of emit applies on this path, so a text over 2047 characters is cut.
        hgLogUser(log_options, HgLogType::kInfo, "%s", text.c_str());
        return;
    }
    // The size comes from the string, so the file gets the text uncut, null characters included.
    std::fwrite(text.data(), 1, text.size(), stream);
}

void hgReportDevInfo(const HgLogOptions* log_options, const std::string& text) {
    if (log_options != nullptr) hgLogDev(*log_options, HgLogType::kInfo, "%s", text.c_str());
}

void hgReportLogOptions(const HgLogOptions& log_options) {
    const HgLogType type = HgLogType::kVerbose;
    hgLogDev(log_options, type, "Hg log options:");
    hgLogDev(log_options, type,
             log_options.log_stream == nullptr ? "   log_stream = NULL\n" : "   log_stream = Not NULL\n");
    hgLogDev(log_options, type, "   output_flag = %s\n", hgBoolToString(flagOn(log_options.output_flag)).c_str());
    hgLogDev(log_options, type, "   log_to_console = %s\n", hgBoolToString(flagOn(log_options.log_to_console)).c_str());
    hgLogDev(log_options, type, "   log_dev_level = %d\n", devLevel(log_options));
}

// The digit count is the number of decimal places between the value and the tolerance, plus one.
// For 123.456 and 0.01 the ratio is 12345.6, digits is about 5.08, l is 5, and "%.5g" gives
// "123.46". An infinite value skips the calculation and prints as "inf".
std::array<char, 32> hgDoubleToString(double value, double tolerance) {
    static const char* const kFormats[] = {"%.1g", "%.2g",  "%.3g",  "%.4g",  "%.5g",  "%.6g",  "%.7g",  "%.8g",
                                           "%.9g", "%.10g", "%.11g", "%.12g", "%.13g", "%.14g", "%.15g", "%.16g"};
    std::array<char, 32> text{};
    const char* format = kFormats[0];
    if (!std::isinf(value)) {
        const double magnitude = std::fabs(value);
        // Lifting small magnitudes to the tolerance keeps the ratio from falling below 1. The
        // value 0 with tolerance 1e-6 gives ratio 1 and digits 0.999999, which truncates to 0 and
        // yields the text "0".
        const double ratio = (magnitude > tolerance ? magnitude : tolerance) / tolerance;
        const double digits = std::log10(ratio) + 1.0 - tolerance;
        // Out-of-range values (NaN, huge ratios) take the widest format.
        const int l = std::isfinite(digits) && std::fabs(digits) < 1e9 ? static_cast<int>(digits) : 16;
        if (l == 0) {
            text[0] = '0';
            return text;
        }
        format = l >= 1 && l <= 15 ? kFormats[l - 1] : kFormats[15];
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text.data(), text.size(), format, value);
#pragma GCC diagnostic pop
    return text;
}

std::string hgBoolToString(bool value, int width) {
    // The sign of the width picks the side of the padding: 5 gives " true" and -5 gives "true ",
    // both as wide as "false".
    const int magnitude = width < 0 ? -width : width;
    if (magnitude <= 1) return value ? "T" : "F";
    if (magnitude == 2) return value ? "true" : "false";
    if (!value) return "false";
    return width > 0 ? " true" : "true ";
}

std::string hgFormatToString(const char* format, ...) {
    char buffer[1024];
    std::memset(buffer, 0, sizeof buffer);
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return std::string(buffer);
}

std::string hgTimeToString(double seconds) {
    // Truncation toward zero to a 32-bit int; out-of-range times saturate.
    if (!(seconds > -2147483648.0)) return std::isnan(seconds) ? "0" : "-2147483648";
    if (seconds >= 2147483647.0) return "2147483647";
    // The cast is defined because NaN and both limits were handled above; 59.9 gives "59" and -0.5
    // gives "0".
    return std::to_string(static_cast<int>(seconds));
}

std::string hgTimeSecondToString(double seconds) { return hgTimeToString(seconds) + "s"; }

std::string hgInsertMdEscapes(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        if (c == '_') result += '\\';
        result += c;
    }
    return result;
}

std::string hgInsertMdId(const std::string& text) {
    std::string result = text;
    for (char& c : result) {
        if (c == '_') c = '-';
    }
    return result;
}

std::string getFilenameExt(const std::string& name) {
    // "model.mps.gz" gives "gz"; a name that ends in a dot gives an empty text, just like a name
    // without one.
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos) return {};
    return name.substr(dot + 1);
}

}  // namespace linh

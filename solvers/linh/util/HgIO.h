#pragma once
// The log bridge of LINH. Every LINH message is issued with hgLogUser (meant
// for the user) or hgLogDev (developer diagnostics); the bridge decides from
// the caller's HgLogOptions whether it is emitted and hands the text to the
// system's log manager under the module "linh". Nothing is written to the
// console; only hgFprintfString writes, into files the caller opened.
// Besides, the small text helpers of LINH's reports.
//
// The system switch "linh.output_flag" gates everything that reaches the log
// manager. It is read once per run (hgLogStartRun), not per message, so that
// busy solver threads do not queue on the parameter store's lock.

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "core/services/types.h"

namespace linh {

struct HgCallbackOutput;
struct HgCallbackInput;

// The kind of a message. Detailed and verbose messages never reach the log.
enum class HgLogType : int {
    kInfo = 1,
    kDetailed = 2,
    kVerbose = 3,
    kWarning = 4,
    kError = 5,
};

// The solver's user callback: (callback type, message, output record, input
// record, user data).
using HgUserCallback = std::function<void(int, const std::string&, const HgCallbackOutput*, HgCallbackInput*, void*)>;
// A plain user log function; only its presence counts as an output.
using HgUserLogCallback = void (*)(HgLogType, const char*, void*);

// The log settings of an option set (or of a component that copied them).
// The three option pointers point into the owning option set; a null
// pointer counts as false or 0.
struct HgLogOptions {
    FILE* log_stream = nullptr;
    bool* output_flag = nullptr;
    bool* log_to_console = nullptr;
    int* log_dev_level = nullptr;
    HgUserLogCallback user_log_callback = nullptr;
    void* user_log_callback_data = nullptr;
    HgUserCallback user_callback;
    void* user_callback_data = nullptr;
    bool user_callback_active = false;

    void clear();
};

// The parameter of the system's store that switches LINH's log output.
inline constexpr zb::store::param kLinhOutputFlagParam = 5019;

// Reads "linh.output_flag" for the run that starts now; until the first call
// the switch is read by the first message. A store without the parameter
// leaves the output on.
void hgLogStartRun();
// The switch as last read.
bool hgLogOutputSwitch();

// Error messages issued through hgLogUser on the calling thread so far,
// whether or not the settings let them reach the log: a file reader notes
// the count before a read and fails the read when it has risen.
std::uint64_t hgUserErrorCount();

void hgLogUser(const HgLogOptions& log_options, HgLogType type, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void hgLogDev(const HgLogOptions& log_options, HgLogType type, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// One finished text to the log manager at error, warning or info level when
// the output switch is on. inner_log_d is the debug hook: it writes nothing.
void inner_log_e(const char* text);
void inner_log_w(const char* text);
void inner_log_i(const char* text);
void inner_log_d(const char* text);

// `text` into a file opened by the caller; for standard output or standard
// error it goes to the log as one info message instead, so that nothing
// reaches the console. A null stream takes nothing.
void hgFprintfString(FILE* stream, const HgLogOptions& log_options, const std::string& text);
// `text` as one developer info message when `log_options` is set.
void hgReportDevInfo(const HgLogOptions* log_options, const std::string& text);
// The log settings as five verbose developer lines (which never reach the log).
void hgReportLogOptions(const HgLogOptions& log_options);

// The value with as many significant digits as the tolerance asks for.
std::array<char, 32> hgDoubleToString(double value, double tolerance);
// "T"/"F" for |width| <= 1, "true"/"false" for |width| 2, else five characters.
std::string hgBoolToString(bool value, int width = 2);
// printf-style formatting, at most 1023 characters.
std::string hgFormatToString(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Whole seconds (truncated toward zero), and the same followed by "s".
std::string hgTimeToString(double seconds);
std::string hgTimeSecondToString(double seconds);
// A backslash before every underscore / every underscore as a hyphen.
std::string hgInsertMdEscapes(const std::string& text);
std::string hgInsertMdId(const std::string& text);
// The characters after the name's last '.', empty without one.
std::string getFilenameExt(const std::string& name);

}  // namespace linh

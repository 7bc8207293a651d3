#pragma once
// Access to an option set by option name: lookup (through a hash of the
// option names), typed and textual setters with kind, range and
// allowed-value checks, readers, whole-table copy, reset and consistency
// check, and the log file named by `log_file`. Every refusal is described
// through the report log options given first and leaves the value as it was.

#include <string>
#include <vector>

#include "solvers/linh/util/HgOptions.h"

namespace linh {

class HgLp;

enum class OptionStatus : int {
    kOk = 0,
    kUnknownOption = 1,
    kIllegalValue = 2,
};

// "bool", "int", "double" or "string".
const char* optionTypeName(HgOptionType type);

OptionStatus getOptionIndex(const HgLogOptions& report_log_options, const std::string& name,
                            const std::vector<OptionRecord*>& records, int& index);
OptionStatus getLocalOptionType(const HgLogOptions& report_log_options, const std::string& name,
                                const std::vector<OptionRecord*>& records, HgOptionType* type);

// Typed setters by name. An int value also sets a double option.
OptionStatus setLocalOptionValue(const HgLogOptions& report_log_options, const std::string& name,
                                 std::vector<OptionRecord*>& records, bool value);
OptionStatus setLocalOptionValue(const HgLogOptions& report_log_options, const std::string& name,
                                 std::vector<OptionRecord*>& records, int value);
OptionStatus setLocalOptionValue(const HgLogOptions& report_log_options, const std::string& name,
                                 std::vector<OptionRecord*>& records, double value);
// Setter from text, read by the option's kind. `log_options` are the option
// set's own log settings, switched when `log_file` changes.
OptionStatus setLocalOptionValue(const HgLogOptions& report_log_options, const std::string& name,
                                 HgLogOptions& log_options, std::vector<OptionRecord*>& records,
                                 const std::string& value);
OptionStatus setLocalOptionValue(const HgLogOptions& report_log_options, const std::string& name,
                                 HgLogOptions& log_options, std::vector<OptionRecord*>& records, const char* value);

// Setters of a given record.
OptionStatus setLocalOptionValue(OptionRecordBool& option, bool value);
OptionStatus setLocalOptionValue(const HgLogOptions& report_log_options, OptionRecordInt& option, int value);
OptionStatus setLocalOptionValue(const HgLogOptions& report_log_options, OptionRecordDouble& option, double value);
// Trims spaces, lowers the case (but of file names), checks and stores.
OptionStatus setLocalOptionValue(const HgLogOptions& report_log_options, OptionRecordString& option,
                                 const std::string& value);

// Checks without storing.
OptionStatus checkOptionValue(const HgLogOptions& report_log_options, const OptionRecordInt& option, int value);
OptionStatus checkOptionValue(const HgLogOptions& report_log_options, const OptionRecordDouble& option, double value);
OptionStatus checkOptionValue(const HgLogOptions& report_log_options, const OptionRecordString& option,
                              const std::string& value);
OptionStatus checkOption(const HgLogOptions& report_log_options, const OptionRecordInt& option);
OptionStatus checkOption(const HgLogOptions& report_log_options, const OptionRecordDouble& option);
// Duplicate names or value pointers and inconsistent bounds, defaults or values.
OptionStatus checkOptions(const HgLogOptions& report_log_options, const std::vector<OptionRecord*>& records);

// Readers: write through the pointers that are not null.
OptionStatus getLocalOptionValues(const HgLogOptions& report_log_options, const std::string& name,
                                  const std::vector<OptionRecord*>& records, bool* current, bool* default_value);
OptionStatus getLocalOptionValues(const HgLogOptions& report_log_options, const std::string& name,
                                  const std::vector<OptionRecord*>& records, int* current, int* min, int* max,
                                  int* default_value);
OptionStatus getLocalOptionValues(const HgLogOptions& report_log_options, const std::string& name,
                                  const std::vector<OptionRecord*>& records, double* current, double* min, double* max,
                                  double* default_value);
OptionStatus getLocalOptionValues(const HgLogOptions& report_log_options, const std::string& name,
                                  const std::vector<OptionRecord*>& records, std::string* current,
                                  std::string* default_value);

void resetLocalOptions(std::vector<OptionRecord*>& records);
// Checks every value of `from_options` against `to_options`' records, then
// copies them; nothing is copied when a check fails.
OptionStatus passLocalOptions(const HgLogOptions& report_log_options, const HgOptions& from_options,
                              HgOptions& to_options);

// Closes the current log stream and, for a non-empty name, opens that file
// for appending; the name becomes the value of `log_file`.
void hgOpenLogFile(HgLogOptions& log_options, std::vector<OptionRecord*>& records, const std::string& log_file);
void hgOpenLogFile(HgOptions& options, const std::string& log_file);

// True for "t", "true", "1" / "f", "false", "0" in any letter case.
bool boolFromString(std::string value, bool& result);
// Lower-cases `value` unless `name` is one of the file-name options.
void possibleLowerCaseOptionValue(const std::string& name, std::string& value);

// The values a string option with a vocabulary accepts (after the setter's
// trimming and lower-casing; "presolve" also takes "mip"); empty for an
// option that takes any text.
std::vector<std::string> optionValueWords(const std::string& name);

// Allowed values of the string options with a vocabulary.
bool optionOffChooseOnOk(const HgLogOptions& report_log_options, const std::string& name, const std::string& value);
bool optionOffOnOk(const HgLogOptions& report_log_options, const std::string& name, const std::string& value);
bool optionSolverOk(const HgLogOptions& report_log_options, const std::string& value);
bool optionMipLpSolverOk(const HgLogOptions& report_log_options, const std::string& value);
bool optionMipIpmSolverOk(const HgLogOptions& report_log_options, const std::string& value);
bool optionVodoParallelTypeOk(const HgLogOptions& report_log_options, const std::string& value);
bool optionVodoSystemOk(const HgLogOptions& report_log_options, const std::string& value);
bool optionVodoOrderingOk(const HgLogOptions& report_log_options, const std::string& value);

// Whether a `solver` value may solve a model of that kind.
bool solverValidForLp(const std::string& value);
bool solverValidForMip(const std::string& value);
bool solverValidForQp(const std::string& value);
// Warns that the current `solver` value is ignored for a model kind ("LP", "MIP", "QP").
void warnSolverInvalid(const HgOptions& options, const std::string& model_kind);
bool useIpm(const std::string& value);
bool usePdlp(const std::string& value);
// The VoDO solver is not part of this build: always false.
bool useVodo(const HgOptions& options, const std::string& name, const HgLp& lp, bool use_ipm);

}  // namespace linh

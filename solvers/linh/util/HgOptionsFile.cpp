#include "solvers/linh/util/HgOptionsFile.h"

#include <charconv>
#include <fstream>

#include "solvers/linh/util/HgOptionAccess.h"
#include "solvers/linh/util/HgStringUtil.h"

namespace linh {

namespace {

// Blanks and quotes around an option's name or value.
const std::string kOptionTrimChars = "\t\n\v\f\r\"' ";

// A double as printf's "%g" writes it in the C locale.
std::string gText(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

const char* boolText(bool value) { return value ? kHgTrueString : kHgFalseString; }

void write(FILE* file, const HgLogOptions& log_options, const std::string& text) {
    hgFprintfString(file, log_options, text);
}

// The Markdown heading, anchor and description of an option.
std::string mdHead(const OptionRecord& option) {
    return "## [" + hgInsertMdEscapes(option.name) + "](@id option-" + hgInsertMdId(option.name) + ")\n- " +
           hgInsertMdEscapes(option.description) + "\n";
}

// The three writes of the full form: description, type line, value line.
void writeFull(FILE* file, const HgLogOptions& log_options, const OptionRecord& option, const std::string& type_line,
               const std::string& value) {
    write(file, log_options, "\n# " + option.description + "\n");
    write(file, log_options, type_line);
    write(file, log_options, option.name + " = " + value + "\n");
}

}  // namespace

HgLoadOptionsStatus loadOptionsFromFile(const HgLogOptions& report_log_options, HgOptions& options,
                                        const std::string& filename) {
    if (filename.empty()) return HgLoadOptionsStatus::kEmpty;
    std::ifstream in(filename);
    if (!in.is_open()) {
        hgLogUser(report_log_options, HgLogType::kError, "Options file not found\n");
        return HgLoadOptionsStatus::kError;
    }
    std::string line;
    int line_count = 0;
    while (in.good()) {
        std::getline(in, line);
        line_count++;
        if (line.empty() || line[0] == '#') continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos || equals + 1 == line.size()) {
            hgLogUser(report_log_options, HgLogType::kError, "Error on line %d of options file.\n", line_count);
            return HgLoadOptionsStatus::kError;
        }
        std::string name = line.substr(0, equals);
        std::string value = line.substr(equals + 1);
        trim(name, kOptionTrimChars);
        trim(value, kOptionTrimChars);
        if (setLocalOptionValue(report_log_options, name, options.log_options, options.records, value) !=
            OptionStatus::kOk) {
            hgLogUser(report_log_options, HgLogType::kError, "Cannot read value <%s> for option <%s>", value.c_str(),
                      name.c_str());
            return HgLoadOptionsStatus::kError;
        }
    }
    return HgLoadOptionsStatus::kOk;
}

HgStatus writeOptionsToFile(FILE* file, const HgLogOptions& log_options,
                            const std::vector<OptionRecord*>& option_records, bool report_only_deviations,
                            HgFileType file_type) {
    reportOptions(file, log_options, option_records, report_only_deviations, file_type);
    return HgStatus::kOk;
}

void reportOptions(FILE* file, const HgLogOptions& log_options, const std::vector<OptionRecord*>& option_records,
                   bool report_only_deviations, HgFileType file_type) {
    const bool to_file = file_type == HgFileType::kFullText || file_type == HgFileType::kMarkdown;
    if (file_type == HgFileType::kMarkdown) write(file, log_options, "# [List of options](@id option-definitions)\n");
    for (const OptionRecord* record : option_records) {
        if (record->advanced) continue;
        if (!to_file && record->name == kLogFileString &&
            *static_cast<const OptionRecordString*>(record)->value == kHgRunLogFile)
            continue;
        switch (record->type) {
            case HgOptionType::kBool:
                reportOption(file, log_options, *static_cast<const OptionRecordBool*>(record), report_only_deviations,
                             file_type);
                break;
            case HgOptionType::kInt:
                reportOption(file, log_options, *static_cast<const OptionRecordInt*>(record), report_only_deviations,
                             file_type);
                break;
            case HgOptionType::kDouble:
                reportOption(file, log_options, *static_cast<const OptionRecordDouble*>(record), report_only_deviations,
                             file_type);
                break;
            case HgOptionType::kString:
                reportOption(file, log_options, *static_cast<const OptionRecordString*>(record), report_only_deviations,
                             file_type);
                break;
        }
    }
}

void reportOption(FILE* file, const HgLogOptions& log_options, const OptionRecordBool& option,
                  bool report_only_deviations, HgFileType file_type) {
    if (report_only_deviations && *option.value == option.default_value) return;
    const char* value = boolText(*option.value);
    const char* default_value = boolText(option.default_value);
    if (file_type == HgFileType::kMarkdown) {
        write(file, log_options, mdHead(option) + "- Type: boolean\n- Default: <" + default_value + ">\n");
    } else if (file_type == HgFileType::kFullText) {
        writeFull(file, log_options, option,
                  std::string("# [type: bool, advanced: ") + boolText(option.advanced) +
                      ", range: {false, true}, default: " + default_value + "]\n",
                  value);
    } else {
        hgLogUser(log_options, HgLogType::kInfo, "Set option %s to %s\n", option.name.c_str(), value);
    }
}

void reportOption(FILE* file, const HgLogOptions& log_options, const OptionRecordInt& option,
                  bool report_only_deviations, HgFileType file_type) {
    if (report_only_deviations && *option.value == option.default_value) return;
    const std::string range =
        "{" + std::to_string(option.lower_bound) + ", " + std::to_string(option.upper_bound) + "}";
    const std::string default_value = std::to_string(option.default_value);
    if (file_type == HgFileType::kMarkdown) {
        write(file, log_options,
              mdHead(option) + "- Type: integer\n- Range: " + range + "\n- Default: " + default_value + "\n");
    } else if (file_type == HgFileType::kFullText) {
        writeFull(file, log_options, option,
                  std::string("# [type: integer, advanced: ") + boolText(option.advanced) + ", range: " + range +
                      ", default: " + default_value + "]\n",
                  std::to_string(*option.value));
    } else {
        hgLogUser(log_options, HgLogType::kInfo, "Set option %s to %d\n", option.name.c_str(), *option.value);
    }
}

void reportOption(FILE* file, const HgLogOptions& log_options, const OptionRecordDouble& option,
                  bool report_only_deviations, HgFileType file_type) {
    if (report_only_deviations && *option.value == option.default_value) return;
    const std::string range = "[" + gText(option.lower_bound) + ", " + gText(option.upper_bound) + "]";
    const std::string default_value = gText(option.default_value);
    if (file_type == HgFileType::kMarkdown) {
        write(file, log_options,
              mdHead(option) + "- Type: double\n- Range: " + range + "\n- Default: " + default_value + "\n");
    } else if (file_type == HgFileType::kFullText) {
        writeFull(file, log_options, option,
                  std::string("# [type: double, advanced: ") + boolText(option.advanced) + ", range: " + range +
                      ", default: " + default_value + "]\n",
                  gText(*option.value));
    } else {
        hgLogUser(log_options, HgLogType::kInfo, "Set option %s to %s\n", option.name.c_str(),
                  gText(*option.value).c_str());
    }
}

void reportOption(FILE* file, const HgLogOptions& log_options, const OptionRecordString& option,
                  bool report_only_deviations, HgFileType file_type) {
    if (report_only_deviations && *option.value == option.default_value) return;
    if (file_type == HgFileType::kMarkdown) {
        write(file, log_options, mdHead(option) + "- Type: string\n- Default: <" + option.default_value + ">\n");
    } else if (file_type == HgFileType::kFullText) {
        writeFull(file, log_options, option,
                  std::string("# [type: string, advanced: ") + boolText(option.advanced) + ", default: <" +
                      option.default_value + ">]\n",
                  *option.value);
    } else {
        hgLogUser(log_options, HgLogType::kInfo, "Set option %s to <%s>\n", option.name.c_str(), option.value->c_str());
    }
}

}  // namespace linh

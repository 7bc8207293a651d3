#pragma once
// Options files and option reports. An options file sets options by name,
// one "name = value" per line, with "#" comment lines and empty lines
// between them; reading stops at the first line that cannot be applied (the
// settings before it stay). A report writes the options that are not
// advanced as such a file (HgFileType::kFullText, readable again), as a
// Markdown reference (kMarkdown), or, for any other kind, as "Set option" lines
// in the log.

#include <cstdio>
#include <string>
#include <vector>

#include "solvers/linh/util/HgFileType.h"
#include "solvers/linh/util/HgOptions.h"
#include "solvers/linh/util/HgStatus.h"

namespace linh {

enum class HgLoadOptionsStatus : int {
    kError = -1,
    kOk = 0,
    kEmpty = 1,  // no file name was given
};

HgLoadOptionsStatus loadOptionsFromFile(const HgLogOptions& report_log_options, HgOptions& options,
                                        const std::string& filename);

HgStatus writeOptionsToFile(FILE* file, const HgLogOptions& log_options,
                            const std::vector<OptionRecord*>& option_records, bool report_only_deviations,
                            HgFileType file_type);
void reportOptions(FILE* file, const HgLogOptions& log_options, const std::vector<OptionRecord*>& option_records,
                   bool report_only_deviations, HgFileType file_type);
void reportOption(FILE* file, const HgLogOptions& log_options, const OptionRecordBool& option,
                  bool report_only_deviations, HgFileType file_type);
void reportOption(FILE* file, const HgLogOptions& log_options, const OptionRecordInt& option,
                  bool report_only_deviations, HgFileType file_type);
void reportOption(FILE* file, const HgLogOptions& log_options, const OptionRecordDouble& option,
                  bool report_only_deviations, HgFileType file_type);
void reportOption(FILE* file, const HgLogOptions& log_options, const OptionRecordString& option,
                  bool report_only_deviations, HgFileType file_type);

}  // namespace linh

/*
 * Reads and writes MPS models by handing the work to the parsers and the writer declared in the
 * included headers, and turns their outcomes into FilereaderRetcode values. A read first turns
 * down a blank file, then tries the free-format parser if the option asks for it, and reaches the
 * fixed-format reader either directly or when the free parser reports kFixedFormat. Notes from a
 * read are kept in notes_, which is cleared at the start of the next one.
 */
#include "solvers/linh/io/FilereaderMps.h"

#include <cmath>
#include <fstream>

#include "solvers/linh/io/HgMPSIO.h"
#include "solvers/linh/io/HgModelUtils.h"
#include "solvers/linh/io/HgMpsFF.h"

namespace linh {

namespace {

// A file that opens and holds nothing but blanks and line breaks.
bool isBlankFile(const std::string& filename) {
    std::ifstream file(filename, std::ios::in | std::ios::binary);
    // A file that can't be opened counts as not blank, so the parser that runs next gets to report
    // the failure; a file of zero bytes does count as blank.
    if (!file.is_open()) return false;
    char c = 0;
    while (file.get(c))
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    return true;
}

}  // namespace

FilereaderRetcode FilereaderMps::readModelFromFile(const HgOptions& options, std::string filename, HgModel& model) {
    const HgLogOptions& log_options = options.log_options;
    notes_.clear();
    if (isBlankFile(filename)) {
        hgLogUser(log_options, HgLogType::kError, "MPS file <%s>: the file is empty\n", filename.c_str());
        return FilereaderRetcode::kParserError;
    }
    if (options.mps_parser_type_free) {
        free_format_parser::HgMpsFF parser;
        // A limit of zero, a negative one or infinity leaves the parser's own default in place.
        if (options.time_limit > 0 && std::isfinite(options.time_limit)) parser.time_limit = options.time_limit;
        const free_format_parser::MpsFreeRetcode read = parser.loadProblem(log_options, filename, model);
        // Taken before the switch, so the notes are kept on the failing returns as well.
        notes_ = parser.getNotes();
        switch (read) {
            case free_format_parser::MpsFreeRetcode::kOk:
                model.lp_.a_matrix_.num_col_ = model.lp_.num_col_;
                model.lp_.a_matrix_.num_row_ = model.lp_.num_row_;
                model.lp_.a_matrix_.ensureColwise();
                return parser.hasWarning() ? FilereaderRetcode::kWarning : FilereaderRetcode::kOk;
            case free_format_parser::MpsFreeRetcode::kParserError: return FilereaderRetcode::kParserError;
            case free_format_parser::MpsFreeRetcode::kFileNotFound: return FilereaderRetcode::kFileNotFound;
            // The one case that leaves the switch without returning: control goes on to the
            // fixed-format reader below, which reads the same file from its start.
            case free_format_parser::MpsFreeRetcode::kFixedFormat:
                hgLogUser(log_options, HgLogType::kWarning,
                          "Free format reader has detected row/col names with spaces: switching to fixed format "
                          "parser\n");
                break;
            case free_format_parser::MpsFreeRetcode::kTimeout:
                hgLogUser(log_options, HgLogType::kWarning,
                          "Free format reader reached time_limit while parsing the input file\n");
                return FilereaderRetcode::kTimeout;
        }
    }
    bool warning_issued = false;
    const FilereaderRetcode code =
        readMps(log_options, filename, -1, -1, model, warning_issued, options.keep_n_rows, &notes_);
    hasNamesWithSpaces(log_options, model.lp_);
    if (code != FilereaderRetcode::kOk) return code;
    model.lp_.a_matrix_.ensureColwise();
    // A warning only replaces kOk; the other codes have already been returned unchanged.
    return warning_issued ? FilereaderRetcode::kWarning : FilereaderRetcode::kOk;
}

HgStatus FilereaderMps::writeModelToFile(const HgOptions& options, std::string filename, const HgModel& model) {
    return writeModelAsMps(options, filename, model, options.mps_parser_type_free);
}

}  // namespace linh

/*
 * Reads a free-format MPS file and turns it into a linear model with an optional quadratic
 * objective. parse() runs a loop on a section code: the parser of that section consumes lines
 * until it meets the next keyword and hands that keyword back as the new code. Section parsers
 * share the name maps and the per-row and per-column arrays, so rows must be known before columns,
 * and columns before bounds and quadratic entries. loadProblem() then rejects what the solver
 * cannot take, builds the column-wise matrix and the Hessian, and moves the arrays into the model.
 */
#include "solvers/linh/io/HgMpsFF.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "formats/words/format_words.h"
#include "solvers/linh/io/HgFileText.h"
#include "solvers/linh/io/HgModelUtils.h"
#include "solvers/linh/util/HgStringUtil.h"

namespace linh::free_format_parser {

namespace {

using Parsekey = HgMpsFF::Parsekey;

// A problem of one kind is logged at its 1st, 2nd, 4th, 8th ... occurrence.
struct Throttle {
    // The total number of occurrences, logged or not; the section parsers test it for their
    // summary warning at the end of the section.
    int count = 0;
    int threshold = 1;
    bool next() {
        count++;
        // The threshold doubles as soon as the count reaches it, so this test holds just when the
        // two are equal: counts 1, 2 and 4 pass, while count 3 meets threshold 4 and stays silent.
        if (count % threshold != 0) return false;
        threshold *= 2;
        return true;
    }
};

struct KeywordInfo {
    Parsekey key;
    // True when the keyword counts only if nothing follows it on the line. Otherwise a data line
    // such as "RHS ROW1 5", whose set is named RHS, would be taken for a new section header.
    bool alone;
};

// Keys are upper case, so callers must convert a word before the lookup. The table is built at the
// first call and shared afterwards. The entries marked false are headers that carry arguments,
// such as a row or cone name.
const std::unordered_map<std::string, KeywordInfo>& keywordTable() {
    static const std::unordered_map<std::string, KeywordInfo> table = {
        {"ROWS", {Parsekey::kRows, true}},
        {"COLUMNS", {Parsekey::kCols, true}},
        {"RHS", {Parsekey::kRhs, true}},
        {"BOUNDS", {Parsekey::kBounds, true}},
        {"RANGES", {Parsekey::kRanges, true}},
        {"QSECTION", {Parsekey::kQsection, false}},
        {"QMATRIX", {Parsekey::kQmatrix, true}},
        {"QUADOBJ", {Parsekey::kQuadobj, true}},
        {"QCMATRIX", {Parsekey::kQcmatrix, false}},
        {"CSECTION", {Parsekey::kCsection, false}},
        {"DELAYEDROWS", {Parsekey::kDelayedrows, true}},
        {"MODELCUTS", {Parsekey::kModelcuts, true}},
        {"USERCUTS", {Parsekey::kUsercuts, true}},
        {"INDICATORS", {Parsekey::kIndicators, true}},
        {"SETS", {Parsekey::kSets, true}},
        {"SOS", {Parsekey::kSos, true}},
        {"GENCONS", {Parsekey::kGencons, true}},
        {"PWLOBJ", {Parsekey::kPwlobj, true}},
        {"PWLNAM", {Parsekey::kPwlnam, true}},
        {"PWLCON", {Parsekey::kPwlcon, true}},
        {"ENDATA", {Parsekey::kEnd, true}},
    };
    return table;
}

// Gives the name of a section that is recognised but refused, for the error message. A null result
// means the code is not one of these, and cannotParseSection() relies on that.
const char* refusedSectionName(Parsekey code) {
    switch (code) {
        case Parsekey::kDelayedrows: return "DELAYEDROWS";
        case Parsekey::kModelcuts: return "MODELCUTS";
        case Parsekey::kUsercuts: return "USERCUTS";
        case Parsekey::kIndicators: return "INDICATORS";
        case Parsekey::kGencons: return "GENCONS";
        case Parsekey::kPwlobj: return "PWLOBJ";
        case Parsekey::kPwlnam: return "PWLNAM";
        case Parsekey::kPwlcon: return "PWLCON";
        default: return nullptr;
    }
}

// The argument is a copy because trim() works in place; the caller's string keeps its blanks.
std::string trimmed(std::string text) {
    trim(text);
    return text;
}

// The words of a line: maximal runs of characters that are not blanks.
// Tab, line feed, vertical tab, form feed, carriage return and space: the
// blanks of the string utilities.
inline bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The words are views into the line, not copies, so they hold only until the line is changed or
// read again. The caller's vector is emptied but reused, which spares an allocation for each line.
void splitWords(const std::string& line, std::vector<std::string_view>& words) {
    words.clear();
    const char* p = line.data();
    const char* end = p + line.size();
    while (p < end) {
        while (p < end && isBlank(*p)) p++;
        const char* word = p;
        while (p < end && !isBlank(*p)) p++;
        // After trailing blanks both pointers stand at the end, and without this test an empty
        // last word would be added.
        if (p > word) words.emplace_back(word, static_cast<size_t>(p - word));
    }
}

// The words at or after `pos` as a (name, value) pair; `value_end` is where
// the value ends. False when no value follows the name.
bool readPair(const std::string& line, size_t pos, std::string& name, std::string& value, size_t& value_end) {
    name = first_word(line, pos);
    const size_t name_end = first_word_end(line, pos);
    // The name is already stored at this point, so a caller can still quote it in its error
    // message; the value and its end are left as they were.
    if (is_end(line, name_end)) return false;
    value = first_word(line, name_end);
    value_end = first_word_end(line, name_end);
    return true;
}

}  // namespace

// Seconds on a steady clock, which does not jump when the system time is set. The starting point
// is arbitrary, so a result means something only as a difference from another one.
double getWallTime() {
    return static_cast<double>(
               std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                   .count()) /
           1e9;
}

// A limit of zero or below means no limit, just as an infinite one does. nextLine() asks once per
// data line, so a read that runs too long stops at a line boundary.
bool HgMpsFF::timeout() const {
    // Without a finite limit the clock is not read.
    return time_limit > 0 && time_limit < kHgInf && getWallTime() - start_time_ > time_limit;
}

// Returns false only when no further line can be read. Blank lines and comments give true with
// skip set, and their text is then left unstripped; other lines come back without blanks at either
// end.
bool HgMpsFF::getMpsLine(std::istream& file, std::string& line, bool& skip) {
    if (!getTextLine(file, line)) return false;
    // Skipped lines are counted too, so that the numbers in messages match the lines of the file.
    line_number_++;
    size_t first = 0;
    size_t last = line.size();
    while (first < last && isBlank(line[first])) first++;
    // The star is tested in the first column of the raw line, before leading blanks go. A star
    // after a blank therefore belongs to a data line, not to a comment.
    if (first == last || line[0] == '*') {
        skip = true;
        return true;
    }
    while (isBlank(line[last - 1])) last--;
    // The tail is cut before the head, because last is a position in the unshifted line and would
    // be wrong once the front has been erased.
    if (last < line.size()) line.erase(last);
    if (first > 0) line.erase(0, first);
    skip = false;
    return true;
}

// Decides whether a stripped line is a section header or data, which gives kNone. The word is
// handed back in its original case because data lines use it as a name, and start and end let the
// caller read on after it.
HgMpsFF::Parsekey HgMpsFF::checkFirstWord(const std::string& line, size_t& start, size_t& end, std::string& word) {
    start = line.find_first_not_of(' ');
    if (start == std::string::npos) start = 0;
    // A word of one character is no keyword and needs no lookup. This also keeps row lines such as
    // "N RHS" as data, since the type letter is the first word.
    if (start + 1 >= line.size() || is_empty(line[start + 1])) {
        end = start + 1;
        word = line.substr(start, 1);
        return Parsekey::kNone;
    }
    end = start;
    while (end < line.size() && !isBlank(line[end])) end++;
    word = line.substr(start, end - start);
    const bool alone = is_end(line, end);
    // The first three letters decide, in any case, so "max", "MAXIMIZE" and "Minimum" all match.
    // They count only when alone on the line: "MAXCOL ROW1 3" stays a data line.
    std::string prefix = word.substr(0, 3);
    toupper(prefix);
    if (prefix == "MAX" || prefix == "MIN")
        return !alone ? Parsekey::kNone : prefix == "MAX" ? Parsekey::kMax : Parsekey::kMin;
    // Every other keyword is made of 3 to 11 letters.
    if (word.size() < 3 || word.size() > 11 ||
        !std::all_of(word.begin(), word.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }))
        return Parsekey::kNone;
    std::string upper = word;
    toupper(upper);
    // NAME and OBJSENSE are accepted with or without further words, since the problem name or the
    // sense may follow on the same line; parseDefault() reads it from there.
    if (upper == "NAME") return Parsekey::kName;
    if (upper == "OBJSENSE") return Parsekey::kObjsense;
    const auto& table = keywordTable();
    const auto it = table.find(upper);
    if (it == table.end()) return Parsekey::kNone;
    // The rest of the header is kept because the line itself is gone once the section parser runs.
    // parseQuadRows() and parseCones() take their row name or cone description from this member.
    if (it->second.key == Parsekey::kQcmatrix || it->second.key == Parsekey::kQsection ||
        it->second.key == Parsekey::kCsection)
        section_args_ = line.substr(end);
    // Example: "BOUNDS" alone opens the section, but "RHS ROW1 5" gives kNone and reaches
    // parseRhs() as data of the set named RHS.
    if (it->second.alone && !alone) return Parsekey::kNone;
    return it->second.key;
}

// Moves to the next line that is neither blank nor a comment and classifies it. The end of the
// file gives kFail, so a file that stops without ENDATA is an error. After kFail or kTimeout the
// outputs start, end and word are not set and must not be used.
HgMpsFF::Parsekey HgMpsFF::nextLine(std::istream& file, std::string& line, size_t& start, size_t& end,
                                    std::string& word) {
    bool skip = true;
    while (skip)
        if (!getMpsLine(file, line, skip)) return Parsekey::kFail;
    if (timeout()) return Parsekey::kTimeout;
    return checkFirstWord(line, start, end, word);
}

// A word that is not a number is logged and ends the read. NaN does parse, so it is reported
// through the flag and the caller writes a message that names the row or column. The flag is not
// written when the result is false.
bool HgMpsFF::getValue(const HgLogOptions& log_options, std::string_view word, double& value, bool& is_nan) {
    if (!parseMpsNumber(word, value)) {
        hgLogUser(log_options, HgLogType::kError, "Entry \"%s\" in line %d of MPS file is not a number\n",
                  std::string(word).c_str(), line_number_);
        return false;
    }
    is_nan = std::isnan(value);
    return true;
}

// Looks a column up and, when asked to create it, appends a continuous one with bounds 0 and
// infinity. The name, type, binary and bound arrays must grow together, because one index is used
// in all of them. A name that occurs twice gives its first column.
int HgMpsFF::getColIdx(const std::string& name, bool create) {
    const auto it = colname2idx_.find(name);
    if (it != colname2idx_.end()) return it->second;
    if (!create) return -1;
    const int index = num_col_++;
    colname2idx_.emplace(name, index);
    col_names_.push_back(name);
    col_integrality_.push_back(HgVarType::kContinuous);
    col_binary_.push_back(false);
    col_lower_.push_back(0.0);
    col_upper_.push_back(kHgInf);
    return index;
}

// The model is not touched until the file has parsed, the unsupported parts have been ruled out
// and the matrix is built, so a failed read leaves it as it was. kFixedFormat is passed on like
// any other result and tells the caller that the file seems to be in the other format.
MpsFreeRetcode HgMpsFF::loadProblem(const HgLogOptions& log_options, const std::string& filename, HgModel& model) {
    warning_issued_ = false;
    const MpsFreeRetcode result = parse(log_options, filename);
    if (result != MpsFreeRetcode::kOk) return result;
    if (!qrows_entries_.empty()) {
        hgLogUser(log_options, HgLogType::kError, "Quadratic rows not supported by LINH\n");
        return MpsFreeRetcode::kParserError;
    }
    if (!sos_type_.empty()) {
        // The sets restrict the model: solved without them, the answer would
        // be that of another model.
        hgLogUser(log_options, HgLogType::kError,
                  "SOS not supported by LINH: the section in line %d of MPS file would be left out of the model\n",
                  sos_line_);
        return MpsFreeRetcode::kParserError;
    }
    if (!cone_type_.empty()) {
        hgLogUser(log_options, HgLogType::kError, "Cones not supported by LINH\n");
        return MpsFreeRetcode::kParserError;
    }
    // Two columns with one name do not stop the read. All column names are dropped instead, since
    // a name would no longer identify a column; the columns themselves stay separate.
    if (has_duplicate_col_name_) {
        warning_issued_ = true;
        hgLogUser(log_options, HgLogType::kWarning, "Variables %d and %d have the same name \"%s\"\n",
                  duplicate_col_name_index0_, duplicate_col_name_index1_, duplicate_col_name_.c_str());
        col_names_.clear();
    }
    // coeffobj_ holds just the nonzero costs as (column, cost) pairs. They are spread into a dense
    // array here, when the final number of columns is known.
    col_cost_.assign(static_cast<size_t>(num_col_), 0.0);
    for (const auto& [col, cost] : coeffobj_) col_cost_[static_cast<size_t>(col)] = cost;
    if (!fillMatrix(log_options)) return MpsFreeRetcode::kParserError;

    HgLp& lp = model.lp_;
    lp.num_row_ = num_row_;
    lp.num_col_ = num_col_;
    lp.sense_ = obj_sense_;
    lp.offset_ = obj_offset_;
    lp.a_matrix_.format_ = MatrixFormat::kColwise;
    if (a_start_.empty()) {
        lp.a_matrix_.clear();
    } else {
        // The arrays are moved rather than copied, so the parser's own members no longer hold the
        // model after this function.
        lp.a_matrix_.start_ = std::move(a_start_);
        lp.a_matrix_.index_ = std::move(a_index_);
        lp.a_matrix_.value_ = std::move(a_value_);
    }
    lp.col_cost_ = std::move(col_cost_);
    lp.col_lower_ = std::move(col_lower_);
    lp.col_upper_ = std::move(col_upper_);
    lp.row_lower_ = std::move(row_lower_);
    lp.row_upper_ = std::move(row_upper_);
    lp.objective_name_ = objective_name_;
    lp.row_names_ = std::move(row_names_);
    lp.col_names_ = std::move(col_names_);
    // The types are handed over only when some column is not continuous; for a purely continuous
    // model integrality_ is not written.
    if (std::any_of(col_integrality_.begin(), col_integrality_.end(),
                    [](HgVarType type) { return type != HgVarType::kContinuous; }))
        lp.integrality_ = std::move(col_integrality_);
    HgHessian& hessian = model.hessian_;
    buildSquareHessian(q_entries_, num_col_, hessian);
    // This comes after the matrix, names and Hessian are in place, because the lookup is given
    // both the model and the Hessian. Its result replaces the name stored above.
    lp.objective_name_ = findModelObjectiveName(&lp, &hessian);
    lp.cost_row_location_ = cost_row_location_;
    return MpsFreeRetcode::kOk;
}

// The shared constant supplies the wording up to the line number; the number and the closing
// bracket are added here.
std::string textAfterEndNote(const std::string& filename, int line) {
    return "MPS file <" + filename + ">: " + zb::format_words::c_mps_text_after_end + std::to_string(line) + ")";
}

// Records the first line with content after ENDATA and stops there, so a long tail gives one note.
// Such text does not fail the read. It uses getMpsLine() directly, so keywords in the tail have no
// effect and the time limit is not checked.
void HgMpsFF::noteTextAfterEnd(std::istream& file) {
    std::string line;
    bool skip = false;
    while (getMpsLine(file, line, skip)) {
        if (skip) continue;
        notes_.push_back(textAfterEndNote(file_name_, line_number_));
        return;
    }
}

// Each section parser returns the keyword that ended it, and that keyword selects the next parser,
// so sections are handled in the order of the file. The loop ends at ENDATA, at an error or
// timeout, at a refused section, or when the file looks like fixed format.
MpsFreeRetcode HgMpsFF::parse(const HgLogOptions& log_options, const std::string& filename) {
    hgLogDev(log_options, HgLogType::kInfo, "readMPS: Trying to open file %s\n", filename.c_str());
    // Binary mode leaves line ends as they are in the file; a carriage return at the end of a line
    // counts as a blank and is stripped with the others.
    std::ifstream file(filename, std::ios::in | std::ios::binary);
    if (!file.is_open()) {
        hgLogDev(log_options, HgLogType::kInfo, "readMPS: Not opened file OK\n");
        return MpsFreeRetcode::kFileNotFound;
    }
    skipByteOrderMark(file);
    // Set before the first line is read, because timeout() measures from this moment.
    start_time_ = getWallTime();
    file_name_ = filename;
    notes_.clear();
    num_row_ = 0;
    num_col_ = 0;
    num_nz_ = 0;
    // Stays at -1 when the ROWS section has no N row.
    cost_row_location_ = -1;
    line_number_ = 0;
    // Zero means that no set section has been seen, which works as a mark because line numbers
    // start at 1.
    sos_line_ = 0;
    has_duplicate_col_name_ = false;
    Parsekey code = Parsekey::kNone;
    while (true) {
        switch (code) {
            case Parsekey::kObjsense: code = parseObjsense(log_options, file); break;
            case Parsekey::kRows: code = parseRows(log_options, file); break;
            case Parsekey::kCols: code = parseCols(log_options, file); break;
            case Parsekey::kRhs: code = parseRhs(log_options, file); break;
            case Parsekey::kBounds: code = parseBounds(log_options, file); break;
            case Parsekey::kRanges: code = parseRanges(log_options, file); break;
            case Parsekey::kQsection:
            case Parsekey::kQcmatrix: code = parseQuadRows(log_options, file, code); break;
            // QMATRIX, QUADOBJ and a QSECTION for the objective all add to the same list, which
            // becomes the Hessian in loadProblem().
            case Parsekey::kQmatrix: code = parseQuadMatrix(log_options, file, "QMATRIX", q_entries_); break;
            case Parsekey::kQuadobj: code = parseQuadMatrix(log_options, file, "QUADOBJ", q_entries_); break;
            case Parsekey::kCsection: code = parseCones(log_options, file); break;
            case Parsekey::kSets:
            case Parsekey::kSos: code = parseSos(log_options, file, code); break;
            // These sections change the problem, so the read stops with an error instead of
            // passing over their lines.
            case Parsekey::kDelayedrows:
            case Parsekey::kModelcuts:
            case Parsekey::kUsercuts:
            case Parsekey::kIndicators:
            case Parsekey::kGencons:
            case Parsekey::kPwlobj:
            case Parsekey::kPwlnam:
            case Parsekey::kPwlcon: cannotParseSection(log_options, code); return MpsFreeRetcode::kParserError;
            case Parsekey::kEnd:
            case Parsekey::kFail:
            case Parsekey::kTimeout:
                if (code == Parsekey::kEnd) noteTextAfterEnd(file);
                // An integer column without a bound entry gets the range 0 to 1, and so does a BV
                // column. This waits until the end because a later BOUNDS entry of another type
                // clears the flag and keeps its own values.
                for (size_t j = 0; j < col_binary_.size(); j++) {
                    if (!col_binary_[j]) continue;
                    col_lower_[j] = 0.0;
                    col_upper_[j] = 1.0;
                }
                return code == Parsekey::kEnd    ? MpsFreeRetcode::kOk
                       : code == Parsekey::kFail ? MpsFreeRetcode::kParserError
                                                 : MpsFreeRetcode::kTimeout;
            case Parsekey::kFixedFormat: return MpsFreeRetcode::kFixedFormat;
            // Covers the time before the first section and after NAME. A line that is no keyword
            // also comes back as kNone, so text outside the sections is passed over.
            default: code = parseDefault(log_options, file); break;
        }
    }
}

// Reads one line outside any section. NAME and OBJSENSE are dealt with here as far as their own
// line goes; other keywords are handed to the loop in parse().
HgMpsFF::Parsekey HgMpsFF::parseDefault(const HgLogOptions& log_options, std::istream& file) {
    std::string line, word;
    size_t start = 0, end = 0;
    const Parsekey key = nextLine(file, line, start, end, word);
    if (key == Parsekey::kName) {
        // The name is kept because parseRhs() compares it with a word that may stand in front of
        // the row name.
        if (!is_end(line, end)) mps_name_ = first_word(line, end);
        hgLogDev(log_options, HgLogType::kInfo, "readMPS: Read NAME    OK\n");
        return Parsekey::kNone;
    }
    if (key == Parsekey::kObjsense) {
        // The one-line form: the word after the keyword.
        if (!is_end(line, end)) {
            if (!readMpsSense(log_options, first_word(line, end), line_number_, obj_sense_)) return Parsekey::kFail;
        }
        // The section parser runs even when the sense stood on the header line. If the next line
        // is another keyword it returns at once; if it is a further sense word, that one replaces
        // the first.
        return Parsekey::kObjsense;
    }
    return key;
}

// Each data line must hold a known sense word, and the last one read wins. Any other keyword ends
// the section and goes back to the loop.
HgMpsFF::Parsekey HgMpsFF::parseObjsense(const HgLogOptions& log_options, std::istream& file) {
    std::string line, word;
    size_t start = 0, end = 0;
    while (true) {
        const Parsekey key = nextLine(file, line, start, end, word);
        if (key == Parsekey::kFail || key == Parsekey::kTimeout) return key;
        // A sense word alone on its line arrives as kMax or kMin from checkFirstWord(), and any
        // other text as kNone. All three are checked by readMpsSense(), so an unknown word ends
        // the read with an error.
        if (key == Parsekey::kMax || key == Parsekey::kMin || key == Parsekey::kNone) {
            // A line of the section: its word.
            if (!readMpsSense(log_options, first_word(line, start), line_number_, obj_sense_)) return Parsekey::kFail;
            continue;
        }
        hgLogDev(log_options, HgLogType::kInfo, "readMPS: Read OBJSENSE OK\n");
        return key;
    }
}

// Fills the row arrays and the map from names to indices. An index of 0 or more is a constraint
// row, -1 is the objective, which is the first N row, and -2 is a further N row whose entries are
// dropped later. N rows take no index, so constraint rows are numbered without gaps.
HgMpsFF::Parsekey HgMpsFF::parseRows(const HgLogOptions& log_options, std::istream& file) {
    // The name used when the section has no N row.
    objective_name_ = "Objective";
    bool has_objective = false;
    std::string line, word;
    size_t start = 0, end = 0;
    while (true) {
        const Parsekey key = nextLine(file, line, start, end, word);
        if (key == Parsekey::kTimeout) return key;
        if (key == Parsekey::kFail) {
            hgLogUser(log_options, HgLogType::kError, "MPS file ends in the ROWS section\n");
            num_row_ = static_cast<int>(row_lower_.size());
            return Parsekey::kFail;
        }
        if (key != Parsekey::kNone) {
            hgLogDev(log_options, HgLogType::kInfo, "readMPS: Read ROWS    OK\n");
            if (!has_objective) {
                warning_issued_ = true;
                hgLogUser(log_options, HgLogType::kWarning, "No objective row found\n");
                // Gives the map an objective entry with the usual index -1, although the file has
                // no such row.
                rowname2idx_.emplace("artificial_empty_objective", -1);
            }
            return key;
        }
        // Leading blanks are gone, so the type letter is the first character. Only capital letters
        // are accepted.
        const char type = line[0];
        const bool is_n = type == 'N';
        if (type != 'G' && type != 'E' && type != 'L' && !is_n) {
            hgLogUser(log_options, HgLogType::kError, "Entry \"%s\" in ROWS section of MPS file is unidentified\n",
                      trimmed(line.substr(0)).c_str());
            return Parsekey::kFail;
        }
        if (is_end(line, 1)) {
            hgLogUser(log_options, HgLogType::kError, "Entry \"%s\" in ROWS section of MPS file is unidentified\n",
                      line.c_str());
            return Parsekey::kFail;
        }
        const std::string name = first_word(line, 1);
        const size_t name_end = first_word_end(line, 1);
        // More text after the name means that the name itself contains a blank, which only the
        // fixed format allows. "G MY ROW" leaves "MY ROW" with 6 characters and asks for that
        // format; more than 8 characters would not fit its name field, so that is an error.
        if (!is_end(line, name_end)) {
            const std::string text = trimmed(line.substr(1));
            return text.size() > 8 ? Parsekey::kFail : Parsekey::kFixedFormat;
        }
        // A row name is given once: a second row of that name would take the
        // entries of the first, or leave its own behind. Only further N rows,
        // which constrain nothing, may repeat the name of an N row.
        if (const auto it = rowname2idx_.find(name);
            it != rowname2idx_.end() && !(is_n && has_objective && it->second < 0)) {
            hgLogUser(log_options, HgLogType::kError,
                      "Row name \"%s\" in line %d of MPS file is given to a second row\n", name.c_str(), line_number_);
            return Parsekey::kFail;
        }
        // A second or later N row is remembered with -2, so that COLUMNS and RHS can recognise its
        // name and drop the values without an error.
        if (is_n && has_objective) {
            rowname2idx_.emplace(name, -2);
            continue;
        }
        int index = -1;
        if (is_n) {
            has_objective = true;
            // The number of constraint rows before the objective: with two rows listed ahead of it
            // the location is 2.
            cost_row_location_ = num_row_;
            objective_name_ = name;
        } else {
            index = num_row_++;
            row_names_.push_back(name);
            // The bounds assume a right-hand side of 0, which stays in force for rows that RHS
            // does not list. The stored type tells parseRhs() and parseRanges() which side to
            // change later.
            if (type == 'G') {
                row_lower_.push_back(0.0);
                row_upper_.push_back(kHgInf);
                row_type_.push_back(Boundtype::kGe);
            } else if (type == 'E') {
                row_lower_.push_back(0.0);
                row_upper_.push_back(0.0);
                row_type_.push_back(Boundtype::kEq);
            } else {
                row_lower_.push_back(-kHgInf);
                row_upper_.push_back(0.0);
                row_type_.push_back(Boundtype::kLe);
            }
        }
        rowname2idx_.emplace(name, index);
    }
}

// Collects the coefficients of one column at a time and writes them out when the name changes or
// the section ends. Repeated cells keep their first value. Column types come from the integrality
// markers around the lines.
HgMpsFF::Parsekey HgMpsFF::parseCols(const HgLogOptions& log_options, std::istream& file) {
    std::string colname;
    // A dense work array in which 0 means that the row has no value yet in this column. Only the
    // rows listed in rows_in_column are cleared afterwards, so the cost per column depends on its
    // entries and not on the number of rows.
    std::vector<double> row_value(static_cast<size_t>(num_row_), 0.0);
    std::vector<int> rows_in_column;
    double col_cost = 0.0;
    bool integral = false;
    int col = -1;
    Throttle undefined, duplicate_cost, duplicate_value;

    // Writes out the current column and resets the work data. It must run before col changes and
    // once more at the end of the section, or the last column would be lost. Entries thus come out
    // in ascending column order, which fillMatrix() requires.
    auto finish = [&]() {
        // Before the first column there is nothing to write.
        if (col < 0) return;
        if (col_cost != 0) coeffobj_.emplace_back(col, col_cost);
        for (const int row : rows_in_column) {
            entries_.emplace_back(col, row, row_value[static_cast<size_t>(row)]);
            row_value[static_cast<size_t>(row)] = 0.0;
        }
        rows_in_column.clear();
        col_cost = 0.0;
    };
    // One (row, value) pair of the current column; false after an error.
    auto take = [&](std::string_view rowname, std::string_view value_word) {
        const auto it = rowname2idx_.find(rowname);
        if (it == rowname2idx_.end()) {
            hgLogUser(log_options, HgLogType::kError,
                      "Row name \"%s\" in line %d of the COLUMNS section of MPS file is not defined (in ROWS before "
                      "it)\n",
                      std::string(rowname).c_str(), line_number_);
            return false;
        }
        double value = 0.0;
        bool is_nan = false;
        if (!getValue(log_options, value_word, value, is_nan)) return false;
        if (is_nan) {
            hgLogUser(log_options, HgLogType::kError, "Coefficient for column \"%s\" is NaN\n", colname.c_str());
            return false;
        }
        // Explicit zeros are dropped before the test for repeats, because a stored 0 already means
        // "no value yet". A zero followed by 3 for the same cell therefore gives 3 without a
        // warning.
        if (value == 0) return true;
        const int row = it->second;
        if (row >= 0) {
            double& stored = row_value[static_cast<size_t>(row)];
            if (stored != 0) {
                // The note is written only while the list is still empty, so at most one repeated
                // cell is noted however many there are; the warnings are thinned out separately.
                if (notes_.empty())
                    notes_.push_back(repeatedCellNote(file_name_, line_number_, std::string(rowname), colname));
                if (duplicate_value.next())
                    hgLogUser(log_options, HgLogType::kWarning,
                              "Column \"%s\" has duplicate nonzero %g in row \"%s\": ignored\n", colname.c_str(), value,
                              std::string(rowname).c_str());
            } else {
                stored = value;
                rows_in_column.push_back(row);
                // Counted along with the stored cells; fillMatrix() compares this number with the
                // length of the entry list.
                num_nz_++;
            }
        } else if (row == -1) {
            // Entries of the first N row become the column's cost. For a row marked -2 neither
            // branch applies and the value is dropped.
            if (col_cost != 0) {
                if (notes_.empty())
                    notes_.push_back(repeatedCellNote(file_name_, line_number_, std::string(rowname), colname));
                if (duplicate_cost.next())
                    hgLogUser(log_options, HgLogType::kWarning,
                              "Column \"%s\" has duplicate nonzero %g in objective row \"%s\": ignored\n",
                              colname.c_str(), value, std::string(rowname).c_str());
            } else {
                col_cost = value;
            }
        }
        return true;
    };

    std::string line, word;
    size_t start = 0, end = 0;
    while (true) {
        const Parsekey key = nextLine(file, line, start, end, word);
        if (key == Parsekey::kFail || key == Parsekey::kTimeout) return key;
        if (key != Parsekey::kNone) {
            finish();
            if (undefined.count != 0 || duplicate_cost.count != 0 || duplicate_value.count != 0) {
                warning_issued_ = true;
                hgLogUser(log_options, HgLogType::kWarning,
                          "COLUMNS section: ignored %d undefined rows %d duplicate cost values and %d duplicate matrix "
                          "values\n",
                          undefined.count, duplicate_cost.count, duplicate_value.count);
            }
            hgLogDev(log_options, HgLogType::kInfo, "readMPS: Read COLUMNS OK\n");
            return key;
        }
        // The line's words: the column, then (row, value) pairs.
        splitWords(line, words_);
        // The first word exists, because nextLine() returns no blank line.
        const std::string_view name = words_[0];
        const std::string_view second = words_.size() > 1 ? words_[1] : std::string_view();
        // The position just after the second word, taken from the distance between its pointer and
        // the start of the line. This works because the words are views into that same line.
        const size_t second_end =
            words_.size() > 1 ? static_cast<size_t>(second.data() - line.data()) + second.size() : line.size();
        // A marker line switches integrality on or off and defines no column. The markers must
        // alternate: a second INTORG, or an INTEND without a start, is an error.
        if (second == "'MARKER'") {
            const std::string_view third = words_.size() > 2 ? words_[2] : std::string_view();
            if (!integral && third == "'INTORG'") {
                integral = true;
            } else if (integral && third == "'INTEND'") {
                integral = false;
            } else {
                hgLogUser(log_options, HgLogType::kError, "Integrality marker error in COLUMNS section of MPS file\n");
                return Parsekey::kFail;
            }
            continue;
        }
        // A second word that ends within the first 8 characters and is no row is probably part of
        // a column name with a blank. For "MY COL    ROW1  5" the word "COL" ends at 6, the first
        // 10 characters trim to "MY COL", and the result is a request for the fixed format.
        if (second_end <= 8 && rowname2idx_.find(second) == rowname2idx_.end()) {
            const std::string text = trimmed(line.substr(0, 10));
            if (text.size() <= 8) {
                warning_issued_ = true;
                hgLogUser(log_options, HgLogType::kWarning,
                          "Row name \"%s\" with spaces has length %d, so assume fixed format\n", text.c_str(),
                          static_cast<int>(text.size()));
                return Parsekey::kFixedFormat;
            }
            hgLogUser(log_options, HgLogType::kError,
                      "Row name \"%s\" with spaces exceeds fixed format name length of 8\n", text.c_str());
            return Parsekey::kFail;
        }
        // Consecutive lines with the same name belong to one column. A name that returns after
        // another column starts a new column of its own.
        if (col < 0 || name != colname) {
            finish();
            // A copy is needed, because the view points into a line that the next read overwrites.
            colname = name;
            col = num_col_++;
            // The map keeps the first column when the name is already present. The first such
            // clash is recorded with both indices for the warning in loadProblem().
            const auto [it, inserted] = colname2idx_.emplace(colname, col);
            col_names_.push_back(colname);
            if (!inserted && !has_duplicate_col_name_) {
                has_duplicate_col_name_ = true;
                duplicate_col_name_ = colname;
                duplicate_col_name_index0_ = it->second;
                duplicate_col_name_index1_ = num_col_ - 1;
            }
            col_integrality_.push_back(integral ? HgVarType::kInteger : HgVarType::kContinuous);
            // Marks an integer column for the default range 0 to 1, which parse() applies at the
            // end unless a bound entry clears the mark.
            col_binary_.push_back(integral);
            col_lower_.push_back(0.0);
            col_upper_.push_back(kHgInf);
        }
        // One or two pairs; words after the second pair are ignored.
        if (words_.size() < 3 || words_.size() == 4) {
            hgLogUser(log_options, HgLogType::kError, "No coefficient given for column \"%s\"\n", colname.c_str());
            return Parsekey::kFail;
        }
        if (!take(words_[1], words_[2])) return Parsekey::kFail;
        if (words_.size() > 4 && !take(words_[3], words_[4])) return Parsekey::kFail;
    }
}

// Sets the bound or bounds that the row's type calls for. The set name at the start of a line is
// optional, and a row listed twice keeps its first value.
HgMpsFF::Parsekey HgMpsFF::parseRhs(const HgLogOptions& log_options, std::istream& file) {
    // Cleared at the start of the section, so repeats are detected within this section alone.
    // parseRanges() reuses the same array and clears it again.
    has_row_entry_.assign(static_cast<size_t>(num_row_), false);
    has_obj_entry_ = false;
    Throttle undefined, duplicate;

    auto take = [&](const std::string& rowname, const std::string& value_word) {
        const auto it = rowname2idx_.find(rowname);
        if (it == rowname2idx_.end()) {
            // The value was meant for a row: dropped, the model would not be
            // the one in the file.
            hgLogUser(log_options, HgLogType::kError,
                      "Row name \"%s\" in line %d of the RHS section of MPS file is not defined (in ROWS before it)\n",
                      rowname.c_str(), line_number_);
            return false;
        }
        const int row = it->second;
        // The value of a further N row is dropped without being read, so even text that is not a
        // number passes here.
        if (row == -2) return true;
        double value = 0.0;
        bool is_nan = false;
        if (!getValue(log_options, value_word, value, is_nan)) return false;
        const bool seen = row == -1 ? has_obj_entry_ : static_cast<bool>(has_row_entry_[static_cast<size_t>(row)]);
        // The value has been parsed by now, so a repeat that is no number is still an error,
        // whereas a repeated NaN is ignored with the warning.
        if (seen) {
            if (duplicate.next())
                hgLogUser(log_options, HgLogType::kWarning,
                          "Row name \"%s\" in RHS section has duplicate value %g: ignored\n", rowname.c_str(), value);
            return true;
        }
        if (is_nan) {
            hgLogUser(log_options, HgLogType::kError, "RHS for row \"%s\" is NaN\n", rowname.c_str());
            return false;
        }
        if (row == -1) {
            // The right-hand side of the objective counts with the opposite sign: a value of 10
            // gives the offset -10.
            obj_offset_ = -value;
            has_obj_entry_ = true;
            return true;
        }
        const size_t r = static_cast<size_t>(row);
        // The other side of an inequality stays infinite. An equality takes the value on both
        // sides, so a G row with 5 becomes 5 to infinity and an E row 5 to 5.
        switch (row_type_[r]) {
            case Boundtype::kLe: row_upper_[r] = value; break;
            case Boundtype::kGe: row_lower_[r] = value; break;
            case Boundtype::kEq:
                row_lower_[r] = value;
                row_upper_[r] = value;
                break;
        }
        has_row_entry_[r] = true;
        return true;
    };

    std::string line, word;
    size_t start = 0, end = 0;
    while (true) {
        const Parsekey key = nextLine(file, line, start, end, word);
        if (key == Parsekey::kFail || key == Parsekey::kTimeout) return key;
        if (key != Parsekey::kNone && key != Parsekey::kRhs) {
            if (undefined.count != 0 || duplicate.count != 0) {
                warning_issued_ = true;
                hgLogUser(log_options, HgLogType::kWarning,
                          "RHS section: ignored %d undefined rows and %d duplicate values\n", undefined.count,
                          duplicate.count);
            }
            hgLogDev(log_options, HgLogType::kInfo, "readMPS: Read RHS     OK\n");
            return key;
        }
        // The pair starts at the first word when it is a row name, else after
        // the set name.
        size_t pos = rowname2idx_.count(word) > 0 ? start : end;
        std::string rowname = is_end(line, pos) ? std::string() : first_word(line, pos);
        size_t rowname_end = is_end(line, pos) ? line.size() : first_word_end(line, pos);
        if (is_end(line, rowname_end)) {
            hgLogUser(log_options, HgLogType::kError, "No bound given for row \"%s\"\n", trimmed(rowname).c_str());
            return Parsekey::kFail;
        }
        std::string value_word = first_word(line, rowname_end);
        size_t value_end = first_word_end(line, rowname_end);
        // The problem name may stand between the set name and the row. With the name PROB, "RHS
        // PROB ROW1 5" is first read as the pair PROB and ROW1, and this step moves on by one word
        // to ROW1 and 5. A row that really has that name takes precedence.
        if (rowname2idx_.count(rowname) == 0 && rowname == mps_name_) {
            rowname = value_word;
            rowname_end = value_end;
            if (is_end(line, rowname_end)) {
                hgLogUser(log_options, HgLogType::kError, "No bound given for SIF row \"%s\"\n",
                          trimmed(rowname).c_str());
                return Parsekey::kFail;
            }
            value_word = first_word(line, rowname_end);
            value_end = first_word_end(line, rowname_end);
        }
        if (!take(rowname, value_word)) return Parsekey::kFail;
        if (is_end(line, value_end)) continue;
        std::string row2, value2;
        size_t value2_end = 0;
        if (!readPair(line, value_end, row2, value2, value2_end)) {
            hgLogUser(log_options, HgLogType::kError, "No coefficient given for rhs of row \"%s\"\n",
                      trimmed(row2).c_str());
            return Parsekey::kFail;
        }
        // Words after the second pair are not looked at, whereas parseRanges() rejects them.
        if (!take(row2, value2)) return Parsekey::kFail;
    }
}

// Turns one-sided rows and equalities into rows with two finite sides. The range is measured from
// the bounds in place, so the right-hand side of a row has to be set before its range is read.
HgMpsFF::Parsekey HgMpsFF::parseRanges(const HgLogOptions& log_options, std::istream& file) {
    has_row_entry_.assign(static_cast<size_t>(num_row_), false);
    Throttle undefined, duplicate;

    auto take = [&](const std::string& rowname, const std::string& value_word) {
        const auto it = rowname2idx_.find(rowname);
        if (it == rowname2idx_.end()) {
            hgLogUser(log_options, HgLogType::kError,
                      "Row name \"%s\" in line %d of the RANGES section of MPS file is not defined (in ROWS before "
                      "it)\n",
                      rowname.c_str(), line_number_);
            return false;
        }
        const int row = it->second;
        // The objective and further N rows have no bounds to widen, so their ranges are counted
        // and ignored rather than treated as errors.
        if (row < 0) {
            if (undefined.next())
                hgLogUser(log_options, HgLogType::kWarning, "Row name \"%s\" in RANGES section is not valid: ignored\n",
                          rowname.c_str());
            return true;
        }
        double value = 0.0;
        bool is_nan = false;
        if (!getValue(log_options, value_word, value, is_nan)) return false;
        const size_t r = static_cast<size_t>(row);
        if (has_row_entry_[r]) {
            if (duplicate.next())
                hgLogUser(log_options, HgLogType::kWarning,
                          "Row name \"%s\" in RANGES section has duplicate value %g: ignored\n", rowname.c_str(),
                          value);
            return true;
        }
        if (is_nan) {
            hgLogUser(log_options, HgLogType::kError, "Range for row \"%s\" is NaN\n", rowname.c_str());
            return false;
        }
        const Boundtype type = row_type_[r];
        // The sign matters only for equalities. With a right-hand side of 10, an E row becomes 7
        // to 10 for a range of -3 and 10 to 13 for 3, while 0 leaves it unchanged. An L row with
        // 10 and either sign of 3 becomes 7 to 10.
        if (type == Boundtype::kLe || (type == Boundtype::kEq && value < 0)) {
            row_lower_[r] = row_upper_[r] - std::fabs(value);
        } else if (type == Boundtype::kGe || (type == Boundtype::kEq && value > 0)) {
            row_upper_[r] = row_lower_[r] + std::fabs(value);
        }
        has_row_entry_[r] = true;
        return true;
    };

    std::string line, word;
    size_t start = 0, end = 0;
    while (true) {
        const Parsekey key = nextLine(file, line, start, end, word);
        if (key == Parsekey::kFail || key == Parsekey::kTimeout) return key;
        if (key != Parsekey::kNone) {
            if (undefined.count != 0 || duplicate.count != 0) {
                warning_issued_ = true;
                hgLogUser(log_options, HgLogType::kWarning,
                          "RANGES section: ignored %d undefined/illegal rows and %d duplicate values\n",
                          undefined.count, duplicate.count);
            }
            hgLogDev(log_options, HgLogType::kInfo, "readMPS: Read RANGES  OK\n");
            return key;
        }
        // One or two (row, range) pairs after the set name, nothing after them.
        size_t pos = end;
        std::string rowname;
        // The first pair is required, so a line with only a set name is an error; the second is
        // read only if text remains.
        for (int pair = 0; pair < 2 && (pair == 0 || !is_end(line, pos)); pair++) {
            std::string value_word;
            // pos is passed by value as the start and by reference as the end, so a successful
            // call moves it past the pair just read.
            if (!readPair(line, pos, rowname, value_word, pos)) {
                hgLogUser(log_options, HgLogType::kError, "No range given for row \"%s\"\n", trimmed(rowname).c_str());
                return Parsekey::kFail;
            }
            if (!take(rowname, value_word)) return Parsekey::kFail;
        }
        if (!is_end(line, pos)) {
            hgLogUser(log_options, HgLogType::kError, "Unknown specifiers in RANGES section for row \"%s\"\n",
                      rowname.c_str());
            return Parsekey::kFail;
        }
    }
}

// The lookup is exact, so type words in lower case are not found and give null. The pointer leads
// into a static table and stays valid for the whole run.
const MpsBound* findMpsBound(const std::string& type) {
    // The fields are the kind, whether a value must follow, whether the lower and the upper side
    // count as given, and the slot in the counters of parseBounds(), with -1 for types that are
    // not counted.
    static const std::unordered_map<std::string, MpsBound> table = {
        {"UP", {MpsBoundKind::kUp, true, false, true, -1}}, {"LO", {MpsBoundKind::kLo, true, true, false, -1}},
        {"FX", {MpsBoundKind::kFx, true, true, true, -1}},  {"FR", {MpsBoundKind::kFr, false, true, true, -1}},
        {"MI", {MpsBoundKind::kMi, false, true, false, 0}}, {"PL", {MpsBoundKind::kPl, false, false, true, 1}},
        {"BV", {MpsBoundKind::kBv, false, true, true, 2}},  {"LI", {MpsBoundKind::kLi, true, true, false, 3}},
        {"UI", {MpsBoundKind::kUi, true, false, true, 4}},  {"SI", {MpsBoundKind::kSi, true, false, true, 5}},
        {"SC", {MpsBoundKind::kSc, true, false, true, 6}},
    };
    const auto it = table.find(type);
    return it == table.end() ? nullptr : &it->second;
}

// Changes only what the kind concerns and leaves the other outputs as they are: MI after an upper
// bound of 4 gives minus infinity to 4. The value is ignored for FR, MI, PL and BV.
void applyMpsBound(MpsBoundKind kind, double value, double& lower, double& upper, HgVarType& type) {
    switch (kind) {
        case MpsBoundKind::kUp: upper = value; break;
        case MpsBoundKind::kLo: lower = value; break;
        case MpsBoundKind::kFx:
            lower = value;
            upper = value;
            break;
        case MpsBoundKind::kFr:
            lower = -kHgInf;
            upper = kHgInf;
            break;
        case MpsBoundKind::kMi: lower = -kHgInf; break;
        case MpsBoundKind::kPl: upper = kHgInf; break;
        // The lower bound is not written here. parseBounds() marks the column as binary, and
        // parse() sets both bounds at the end.
        case MpsBoundKind::kBv:
            upper = 1.0;
            type = HgVarType::kInteger;
            break;
        case MpsBoundKind::kLi:
            lower = value;
            type = HgVarType::kInteger;
            break;
        case MpsBoundKind::kUi:
            upper = value;
            type = HgVarType::kInteger;
            break;
        case MpsBoundKind::kSi:
            upper = value;
            type = HgVarType::kSemiInteger;
            break;
        case MpsBoundKind::kSc:
            upper = value;
            type = HgVarType::kSemiContinuous;
            break;
    }
}

// An upper bound of -5 on a column with the default lower bound 0 would leave no feasible value,
// so the lower bound becomes minus infinity. A lower bound given earlier is respected, and other
// kinds and values of 0 or more are left alone. The result tells the caller whether to issue a
// warning and a note.
bool applyNegativeUpperBound(const HgLogOptions& log_options, MpsBoundKind kind, double value, bool lower_given,
                             const std::string& column, double& lower) {
    if (kind != MpsBoundKind::kUp || !(value < 0) || lower_given) return false;
    lower = -kHgInf;
    hgLogUser(log_options, HgLogType::kWarning,
              "Column \"%s\" has the negative upper bound %g and no lower bound in BOUNDS section: lower bound set to "
              "-inf\n",
              column.c_str(), value);
    return true;
}

std::string repeatedCellNote(const std::string& filename, int line, const std::string& row, const std::string& column) {
    return "MPS file <" + filename + ">, line " + std::to_string(line) + ": the cell {row <" + row + ">; column <" +
           column + ">} is given a second value: the first value is kept";
}

std::string negativeUpperBoundNote(const std::string& filename, int line, const std::string& column, double value) {
    // The longest text for 15 digits is 22 characters, for example "-1.23456789012345e-308", so it
    // fits with its closing null.
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return "MPS file <" + filename + ">, line " + std::to_string(line) + ": the upper bound " + text + " of column <" +
           column + "> is negative and it has no lower bound: its lower bound is -inf";
}

// Accepts the words in any case, since the copy is converted to upper case first. The sense is
// written only for a known word; otherwise the error lists the accepted words and the caller must
// stop.
bool readMpsSense(const HgLogOptions& log_options, std::string word, int line, ObjSense& sense) {
    toupper(word);
    const std::optional<bool> maximize = zb::format_words::mps_sense_is_max(word);
    if (maximize.has_value()) {
        sense = *maximize ? ObjSense::kMaximize : ObjSense::kMinimize;
        return true;
    }
    hgLogUser(log_options, HgLogType::kError,
              "Unknown OBJSENSE word \"%s\" in line %d of MPS file (the words are %s)\n", word.c_str(), line,
              zb::format_words::c_mps_sense_list);
    return false;
}

// Only writes the message; the callers return kFail themselves.
void logUndefinedColumn(const HgLogOptions& log_options, const std::string& name, int line, const char* section) {
    hgLogUser(log_options, HgLogType::kError,
              "Column name \"%s\" in line %d of the %s section of MPS file is not defined (in COLUMNS before it)\n",
              name.c_str(), line, section);
}

bool isFractionalIntegerBound(MpsBoundKind kind, double value) {
    if (kind != MpsBoundKind::kLi && kind != MpsBoundKind::kUi && kind != MpsBoundKind::kSi) return false;
    // The range test comes first because converting a double outside the range of int is
    // undefined. Bounds beyond that range, infinities among them, therefore count as not integer:
    // 2.5 and 3e9 give true, 7 gives false.
    return !(value >= -2147483648.0 && value <= 2147483647.0 && value == static_cast<double>(static_cast<int>(value)));
}

// The whole word must be a number, so "12abc" is refused. The conversion does not depend on the
// locale. Infinities and NaN are accepted as values, and the callers decide what to do with NaN.
bool parseMpsNumber(std::string_view word, double& value) {
    // An exponent written with D (the first D, else the first d) reads as E.
    size_t d = word.find('D');
    if (d == std::string_view::npos) d = word.find('d');
    std::string copy;
    std::string_view text = word;
    if (d != std::string_view::npos) {
        // from_chars() does not know the D exponent, so the word is copied and one letter
        // replaced: "1.5D3" becomes "1.5E3", which is 1500. The copy lives at function level
        // because text points into it until the end.
        copy.assign(word);
        copy[d] = 'E';
        text = copy;
    }
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars() accepts no leading plus, so it is skipped here. "+-5" keeps its plus and is
    // refused, as is a plus on its own.
    if (last - first > 1 && *first == '+' && first[1] != '-') first++;
    const auto [ptr, ec] = std::from_chars(first, last, value);
    // For an invalid word the pointer stays at the beginning, so it differs from the end and this
    // test covers that case as well.
    if (first == last || ptr != last) return false;
    if (ec == std::errc::result_out_of_range) {
        // Beyond the range of doubles: an infinity or a zero of the number's sign.
        const bool negative = *first == '-';
        // from_chars() leaves the value unset in this case, so the exponent's sign selects the
        // result: "1e400" becomes infinity and "-1e-400" becomes -0.0.
        const size_t e = text.find_first_of("eE");
        const bool large = e != std::string_view::npos && e + 1 < text.size() && text[e + 1] != '-';
        value = large ? (negative ? -kHgInf : kHgInf) : (negative ? -0.0 : 0.0);
        return true;
    }
    return ec == std::errc();
}

// The first definition of each side of a column wins. The set name is optional, as in RHS, but the
// column must already exist.
HgMpsFF::Parsekey HgMpsFF::parseBounds(const HgLogOptions& log_options, std::istream& file) {
    // These record which sides the file has given explicitly, as opposed to the defaults 0 and
    // infinity. Both the test for repeats and the rule for negative upper bounds depend on the
    // difference.
    std::vector<bool> lower_given(static_cast<size_t>(num_col_), false);
    std::vector<bool> upper_given(static_cast<size_t>(num_col_), false);
    Throttle duplicate, fractional;
    // Limits the notes to one for the section, while the warning is logged for each such column.
    bool negative_bound_noted = false;
    std::array<int, 7> counted{};  // MI, PL, BV, LI, UI, SI, SC
    static constexpr std::array<const char*, 7> kCountedNames = {"MI", "PL", "BV", "LI", "UI", "SI", "SC"};

    std::string line, word;
    size_t start = 0, end = 0;
    while (true) {
        const Parsekey key = nextLine(file, line, start, end, word);
        if (key == Parsekey::kFail || key == Parsekey::kTimeout) return key;
        if (key != Parsekey::kNone) {
            for (size_t k = 0; k < counted.size(); k++)
                if (counted[k] != 0)
                    hgLogUser(log_options, HgLogType::kInfo, "Number of %s entries in BOUNDS section is %d\n",
                              kCountedNames[k], counted[k]);
            if (duplicate.count != 0 || fractional.count != 0) {
                warning_issued_ = true;
                hgLogUser(log_options, HgLogType::kWarning,
                          "BOUNDS section: ignored %d duplicate values and %d fractional integer bounds\n",
                          duplicate.count, fractional.count);
            }
            hgLogDev(log_options, HgLogType::kInfo, "readMPS: Read BOUNDS  OK\n");
            return key;
        }
        const MpsBound* bound = findMpsBound(word);
        if (bound == nullptr) {
            hgLogUser(log_options, HgLogType::kError, "Entry in BOUNDS section of MPS file is of type \"%s\"\n",
                      trimmed(word).c_str());
            return Parsekey::kFail;
        }
        const MpsBound& info = *bound;
        if (is_end(line, end)) {
            hgLogUser(log_options, HgLogType::kError, "No column given for %s bound in BOUNDS section\n", word.c_str());
            return Parsekey::kFail;
        }
        std::string colname = first_word(line, end);
        size_t colname_end = first_word_end(line, end);
        // A word after the type that is no column is taken as the set name: "UP BND COL1 4" and
        // "UP COL1 4" mean the same, unless a column is called BND.
        if (colname2idx_.count(colname) == 0) {
            if (is_end(line, colname_end)) {
                hgLogUser(log_options, HgLogType::kError, "No column given for %s bound in BOUNDS section\n",
                          word.c_str());
                return Parsekey::kFail;
            }
            const size_t from = colname_end;
            colname = first_word(line, from);
            colname_end = first_word_end(line, from);
        }
        // A bound of a column that COLUMNS has not (yet) defined would make
        // a column of its own: the model would not be the one in the file.
        if (colname2idx_.count(colname) == 0) {
            logUndefinedColumn(log_options, colname, line_number_, "BOUNDS");
            return Parsekey::kFail;
        }
        // The name was found by the test above, so this is a plain lookup and adds no column.
        const int col = getColIdx(colname, true);
        const size_t c = static_cast<size_t>(col);
        if (c >= lower_given.size()) {
            lower_given.resize(c + 1, false);
            upper_given.resize(c + 1, false);
        }
        // One side already given is enough to drop the whole entry: after an upper bound of 4, an
        // FX entry with 2 changes neither side.
        if ((info.sets_lower && lower_given[c]) || (info.sets_upper && upper_given[c])) {
            if (duplicate.next())
                hgLogUser(log_options, HgLogType::kWarning,
                          "Column name \"%s\" in BOUNDS section has duplicate %s bound definition: ignored\n",
                          colname.c_str(), info.sets_lower ? "lower" : "upper");
            continue;
        }
        // Kinds without a value pass 0 on, which applyMpsBound() does not use for them.
        double value = 0.0;
        if (info.has_value) {
            if (is_end(line, colname_end)) {
                hgLogUser(log_options, HgLogType::kError, "No bound given for %s row \"%s\"\n", word.c_str(),
                          trimmed(colname).c_str());
                return Parsekey::kFail;
            }
            bool is_nan = false;
            if (!getValue(log_options, first_word(line, colname_end), value, is_nan)) return Parsekey::kFail;
            if (is_nan) {
                hgLogUser(log_options, HgLogType::kError, "Bound for column \"%s\" is NaN\n", colname.c_str());
                return Parsekey::kFail;
            }
        }
        // Any bound entry ends the default range 0 to 1 of an integer column, and only BV asks for
        // it again. An integer column with just a lower bound of 2 thus ranges from 2 to infinity.
        col_binary_[c] = info.kind == MpsBoundKind::kBv;
        applyMpsBound(info.kind, value, col_lower_[c], col_upper_[c], col_integrality_[c]);
        // This must follow applyMpsBound() and precede the update of the given sides, since it
        // needs to know whether a lower bound was there before this entry.
        if (applyNegativeUpperBound(log_options, info.kind, value, lower_given[c], colname, col_lower_[c])) {
            warning_issued_ = true;
            if (!negative_bound_noted)
                notes_.push_back(negativeUpperBoundNote(file_name_, line_number_, colname, value));
            negative_bound_noted = true;
        }
        // A lower bound opened by a negative upper bound is not marked as given, so a later LO
        // entry can still replace the minus infinity.
        if (info.sets_lower) lower_given[c] = true;
        if (info.sets_upper) upper_given[c] = true;
        if (info.counted >= 0) counted[static_cast<size_t>(info.counted)]++;
        if (isFractionalIntegerBound(info.kind, value) && fractional.next())
            hgLogUser(log_options, HgLogType::kWarning, "Bound for LI/UI/SI column \"%s\" is %g: not integer\n",
                      colname.c_str(), value);
    }
}

// Reads lines of a column followed by up to two (row, value) pairs, where both names are columns
// of the model. The section name decides how the other triangle is obtained. Data is added to the
// given list, which may already hold entries of earlier sections.
HgMpsFF::Parsekey HgMpsFF::parseQuadMatrix(const HgLogOptions& log_options, std::istream& file,
                                           const char* section_name, Entries& entries) {
    const std::string section = section_name;
    // QUADOBJ lists one triangle, so an entry off the diagonal is stored twice: 3 at (2, 1) also
    // gives 3 at (1, 2). For QMATRIX the entries are stored as listed.
    const bool mirror = section == "QUADOBJ";
    // QSECTION lists the symmetric matrix in full, as QMATRIX does, or one
    // triangle of it: each entry stands for itself and its mirror, and a
    // pair given twice keeps its last value.
    const bool symmetric = section == "QSECTION";
    // Marks where this section begins, so that making it symmetric does not touch entries read
    // before.
    const size_t first_entry = entries.size();
    std::string line, word;
    size_t start = 0, end = 0;
    while (true) {
        const Parsekey key = nextLine(file, line, start, end, word);
        if (key == Parsekey::kFail || key == Parsekey::kTimeout) return key;
        if (key != Parsekey::kNone) {
            // Done once all lines are in, because an entry and its mirror may stand far apart in
            // the section.
            if (symmetric) symmetrizeQuadEntries(entries, first_entry);
            hgLogDev(log_options, HgLogType::kInfo, "readMPS: Read %s OK\n", section_name);
            return key;
        }
        // An entry of a column that COLUMNS has not (yet) defined would give
        // the model a column of its own, which the file does not have.
        const std::string colname = word;
        const int col = getColIdx(colname, false);
        if (col < 0) {
            logUndefinedColumn(log_options, colname, line_number_, section_name);
            return Parsekey::kFail;
        }
        size_t pos = end;
        for (int pair = 0; pair < 2; pair++) {
            // A line that ends here is complete; even a column name with no pair is accepted and
            // adds nothing.
            if (is_end(line, pos)) break;
            const std::string rowname = first_word(line, pos);
            const size_t rowname_end = first_word_end(line, pos);
            if (is_end(line, rowname_end)) {
                hgLogUser(log_options, HgLogType::kError, "%s has no coefficient for entry \"%s\" in column \"%s\"\n",
                          section_name, rowname.c_str(), colname.c_str());
                return Parsekey::kFail;
            }
            const int row = getColIdx(rowname, false);
            if (row < 0) {
                logUndefinedColumn(log_options, rowname, line_number_, section_name);
                return Parsekey::kFail;
            }
            double value = 0.0;
            bool is_nan = false;
            if (!getValue(log_options, first_word(line, rowname_end), value, is_nan)) return Parsekey::kFail;
            if (is_nan) {
                hgLogUser(log_options, HgLogType::kError,
                          "Hessian coefficient for entry \"%s\" in column \"%s\" is NaN\n", rowname.c_str(),
                          colname.c_str());
                return Parsekey::kFail;
            }
            pos = first_word_end(line, rowname_end);
            // Zeros are dropped, so in a QSECTION a later zero does not replace an earlier value
            // of the same pair.
            if (value == 0) continue;
            entries.emplace_back(row, col, value);
            if (mirror && row != col) entries.emplace_back(col, row, value);
        }
    }
}

// Rewrites the entries from first onwards so that both triangles agree, and leaves those before it
// alone. The result is sorted by index pair and holds no repeats.
void symmetrizeQuadEntries(QuadEntries& entries, size_t first) {
    std::map<std::pair<int, int>, double> pairs;
    for (size_t k = first; k < entries.size(); k++) {
        const auto& [row, col, value] = entries[k];
        // The larger index comes first in the key, so (0, 1) and (1, 0) meet in one place. A full
        // listing with 3 in both cells gives one pair with 3, which is written back as two
        // entries, not four.
        pairs[{std::max(row, col), std::min(row, col)}] = value;
    }
    // The old entries can go now, because the map holds their values.
    entries.resize(first);
    for (const auto& [pair, value] : pairs) {
        entries.emplace_back(pair.first, pair.second, value);
        if (pair.first != pair.second) entries.emplace_back(pair.second, pair.first, value);
    }
}

// Drops the data lines of a section while still noticing the next keyword, the end of the file and
// the time limit.
HgMpsFF::Parsekey HgMpsFF::skipSection(const HgLogOptions& log_options, std::istream& file, const char* section_name) {
    std::string line, word;
    size_t start = 0, end = 0;
    while (true) {
        const Parsekey key = nextLine(file, line, start, end, word);
        if (key == Parsekey::kNone) continue;
        if (key == Parsekey::kFail || key == Parsekey::kTimeout) return key;
        hgLogDev(log_options, HgLogType::kInfo, "readMPS: Read %s  OK\n", section_name);
        return key;
    }
}

// The row name in the header decides what happens: the objective's entries go to the Hessian,
// those of a further N row are passed over, and a constraint row is refused. The name was saved by
// checkFirstWord(), and no line has been read since, so line_number_ still points at the header.
HgMpsFF::Parsekey HgMpsFF::parseQuadRows(const HgLogOptions& log_options, std::istream& file, Parsekey code) {
    const char* section_name = code == Parsekey::kQsection ? "QSECTION" : "QCMATRIX";
    if (is_end(section_args_, 0)) {
        hgLogUser(log_options, HgLogType::kError, "No row name given in argument of %s\n", section_name);
        return Parsekey::kFail;
    }
    const std::string rowname = first_word(section_args_, section_args_.find_first_not_of(default_non_chars));
    const auto it = rowname2idx_.find(rowname);
    if (it == rowname2idx_.end()) {
        // The section's coefficients belong to no row the file defines:
        // skipped, the model would not be the one in the file.
        hgLogUser(log_options, HgLogType::kError,
                  "Row name \"%s\" in line %d of the %s section header of MPS file is not defined (in ROWS before "
                  "it)\n",
                  rowname.c_str(), line_number_, section_name);
        return Parsekey::kFail;
    }
    const int row = it->second;
    // For the objective, QSECTION entries are made symmetric by parseQuadMatrix(), while those of
    // QCMATRIX are stored as listed.
    if (row == -1) return parseQuadMatrix(log_options, file, section_name, q_entries_);
    if (row == -2) return skipSection(log_options, file, section_name);
    hgLogUser(log_options, HgLogType::kError,
              "Quadratic rows not supported by LINH: row \"%s\" in line %d of the %s section header of MPS file is a "
              "constraint row\n",
              rowname.c_str(), line_number_, section_name);
    return Parsekey::kFail;
}

// The header holds a cone name, an optional parameter and a type; the lines below give one column
// each. The cone is recorded in full, but loadProblem() refuses a model that has any.
HgMpsFF::Parsekey HgMpsFF::parseCones(const HgLogOptions& log_options, std::istream& file) {
    std::vector<std::string> words;
    for (size_t pos = 0; words.size() < 3 && !is_end(section_args_, pos);) {
        words.push_back(first_word(section_args_, pos));
        pos = first_word_end(section_args_, pos);
    }
    if (words.empty()) {
        hgLogUser(log_options, HgLogType::kError, "Cone name missing in CSECTION\n");
        return Parsekey::kFail;
    }
    if (words.size() < 2) {
        hgLogUser(log_options, HgLogType::kError, "Cone type missing in CSECTION %s\n", trimmed(section_args_).c_str());
        return Parsekey::kFail;
    }
    // With three words the parameter stands in the middle, as in "K1 0.5 PPOW"; with two, as in
    // "K1 QUAD", the parameter is 0. Words after the third are not read.
    const std::string& type_word = words.size() == 3 ? words[2] : words[1];
    const std::string param_word = words.size() == 3 ? words[1] : "0.0";
    // The position in this list is cast to ConeType below, so the order must match that of the
    // enumeration.
    static const std::array<const char*, 7> kTypes = {"ZERO", "QUAD", "RQUAD", "PEXP", "PPOW", "DEXP", "DPOW"};
    const auto type_it = std::find(kTypes.begin(), kTypes.end(), type_word);
    if (type_it == kTypes.end()) {
        hgLogUser(log_options, HgLogType::kError, "Unrecognized cone type %s\n", type_word.c_str());
        return Parsekey::kFail;
    }
    double param = 0.0;
    bool is_nan = false;
    if (!getValue(log_options, param_word, param, is_nan)) return Parsekey::kFail;
    // These four lists grow together, one element per cone, and the lines that follow add to the
    // last one.
    cone_names_.push_back(words[0]);
    cone_type_.push_back(static_cast<ConeType>(type_it - kTypes.begin()));
    cone_param_.push_back(param);
    cone_entries_.emplace_back();
    std::string line, word;
    size_t start = 0, end = 0;
    while (true) {
        const Parsekey key = nextLine(file, line, start, end, word);
        if (key == Parsekey::kFail || key == Parsekey::kTimeout) return key;
        if (key != Parsekey::kNone) {
            hgLogDev(log_options, HgLogType::kInfo, "readMPS: Read CSECTION OK\n");
            return key;
        }
        // An unknown name makes a new column here, unlike in BOUNDS. It does not reach a model,
        // because a file with a cone is refused afterwards.
        cone_entries_.back().push_back(getColIdx(word, true));
    }
}

// Handles two layouts: in SETS a member line starts with the set name, in SOS directly with the
// column. The sets are checked and stored, and loadProblem() then refuses the model if there are
// any.
HgMpsFF::Parsekey HgMpsFF::parseSos(const HgLogOptions& log_options, std::istream& file, Parsekey code) {
    // Keeps the header line of the first such section, which the error message in loadProblem()
    // quotes.
    if (sos_line_ == 0) sos_line_ = line_number_;
    std::string line, word;
    size_t start = 0, end = 0;
    while (true) {
        const Parsekey key = nextLine(file, line, start, end, word);
        if (key == Parsekey::kFail || key == Parsekey::kTimeout) return key;
        if (key != Parsekey::kNone) {
            hgLogDev(log_options, HgLogType::kInfo, "readMPS: Read SETS    OK\n");
            return key;
        }
        // Opens a new set, and the name, type and member lists grow by one together. The members
        // that follow belong to this set until the next such line.
        if (word == "S1" || word == "S2") {
            if (is_end(line, end)) {
                hgLogUser(log_options, HgLogType::kError, "No name given for SOS\n");
                return Parsekey::kFail;
            }
            sos_names_.push_back(first_word(line, end));
            sos_type_.push_back(word[1] == '1' ? 1 : 2);
            sos_entries_.emplace_back();
            continue;
        }
        if (sos_type_.empty()) {
            hgLogUser(log_options, HgLogType::kError, "SOS type missing before %s.\n", trimmed(line).c_str());
            return Parsekey::kFail;
        }
        size_t pos = start;
        if (code == Parsekey::kSets) {
            // Members must follow directly on their own set; a line naming an earlier set is not
            // sorted back into it but ends the read.
            if (word != sos_names_.back()) {
                hgLogUser(log_options, HgLogType::kError,
                          "Members of SOS %s mixed with SOS %s. This is currently not supported.\n",
                          sos_names_.back().c_str(), word.c_str());
                return Parsekey::kFail;
            }
            if (is_end(line, end)) {
                hgLogUser(log_options, HgLogType::kError, "Missing variable in SOS member line %s.\n",
                          trimmed(line).c_str());
                return Parsekey::kFail;
            }
            pos = end;
        }
        const std::string colname = first_word(line, pos);
        const size_t colname_end = first_word_end(line, pos);
        const int col = getColIdx(colname, true);
        // The weight is optional and stays 0 when the line ends after the column.
        double weight = 0.0;
        if (!is_end(line, colname_end)) {
            bool is_nan = false;
            if (!getValue(log_options, first_word(line, colname_end), weight, is_nan)) return Parsekey::kFail;
            if (is_nan) {
                hgLogUser(log_options, HgLogType::kError, "Weight for column \"%s\" is NaN\n", colname.c_str());
                return Parsekey::kFail;
            }
        }
        sos_entries_.back().emplace_back(col, weight);
    }
}

// Logs the refusal and returns true for the sections that cannot be read, and returns false
// without a message for any other code.
bool HgMpsFF::cannotParseSection(const HgLogOptions& log_options, Parsekey code) {
    const char* name = refusedSectionName(code);
    if (name == nullptr) return false;
    hgLogUser(log_options, HgLogType::kError,
              "MPS file reader cannot parse %s section in line %d: its records would be left out of the model\n", name,
              line_number_);
    return true;
}

// Turns the entry list into the column-wise arrays. It needs the entries in ascending column
// order, as parseCols() writes them, and fails on any other order. The list is emptied on success
// when it held entries.
bool HgMpsFF::fillMatrix(const HgLogOptions& log_options) {
    const size_t num_entries = entries_.size();
    // A stored cell and its count are made together in parseCols(), so a difference means that the
    // columns were not written out properly.
    if (num_entries != static_cast<size_t>(num_nz_)) return false;
    a_value_.resize(num_entries);
    a_index_.resize(num_entries);
    // One start per column and one for the end. With no entries they all remain 0, which is
    // already the correct empty matrix.
    a_start_.assign(static_cast<size_t>(num_col_) + 1, 0);
    if (num_entries == 0) return true;
    int previous = -1;
    for (size_t k = 0; k < num_entries; k++) {
        const auto& [col, row, value] = entries_[k];
        a_value_[k] = value;
        a_index_[k] = row;
        if (col != previous) {
            if (col >= num_col_ || col < previous) return false;
            // Columns without entries between the previous one and this one start at the same
            // place. Entries in columns 0, 0 and 2 of four columns give the starts 0, 2, 2 here,
            // and the loop after this one adds 3, 3.
            for (int j = previous + 1; j <= col; j++) a_start_[static_cast<size_t>(j)] = static_cast<int>(k);
            previous = col;
        }
    }
    for (int j = previous + 1; j <= num_col_; j++) a_start_[static_cast<size_t>(j)] = num_nz_;
    for (int j = 0; j < num_col_; j++) {
        if (a_start_[static_cast<size_t>(j)] > a_start_[static_cast<size_t>(j) + 1]) {
            hgLogUser(log_options, HgLogType::kError, "Non-monotonic starts in MPS file reader\n");
            return false;
        }
    }
    // Swapping with an empty list releases the memory at once, which clear() would keep.
    std::vector<std::tuple<int, int, double>>().swap(entries_);
    return true;
}

// Sorts the entries by column with a counting pass and a placing pass. Column indices must be
// below dim. An empty list leaves the Hessian cleared, with no dimension set here. Equal cells are
// not merged, and the entry list is empty afterwards.
void buildSquareHessian(QuadEntries& entries, int dim, HgHessian& hessian) {
    hessian.clear();
    if (entries.empty()) return;
    hessian.dim_ = dim;
    hessian.format_ = HgHessianFormat::kSquare;
    hessian.start_.assign(static_cast<size_t>(dim) + 1, 0);
    hessian.index_.resize(entries.size());
    hessian.value_.resize(entries.size());
    // The count of column j goes into slot j + 1, so that the running sum below turns the counts
    // into starts. Columns 1, 0, 1 with dim 2 give 0, 1, 2 and then 0, 1, 3.
    for (const auto& entry : entries) hessian.start_[static_cast<size_t>(std::get<1>(entry)) + 1]++;
    for (size_t j = 0; j < static_cast<size_t>(dim); j++) hessian.start_[j + 1] += hessian.start_[j];
    // Holds the next free place of each column. It is a copy, since the starts themselves must
    // stay unchanged while the places advance.
    std::vector<int> next(hessian.start_.begin(), hessian.start_.end() - 1);
    for (const auto& [row, col, value] : entries) {
        const size_t k = static_cast<size_t>(next[static_cast<size_t>(col)]++);
        hessian.index_[k] = row;
        hessian.value_[k] = value;
    }
    entries.clear();
}

}  // namespace linh::free_format_parser

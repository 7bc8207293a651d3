#pragma once
// The free-format MPS reader: words separated by blanks, sections in any
// order, names looked up in one hash per kind. It reads the linear sections,
// the quadratic objective (QUADOBJ, QMATRIX, QSECTION/QCMATRIX of the
// objective row) and, to refuse them with a clear message, quadratic rows,
// cones and special ordered sets. A file that looks like fixed format with
// blanks inside names is handed back to the caller (kFixedFormat).
#include <array>
#include <fstream>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "solvers/linh/lp/HgHessian.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh::free_format_parser {

enum class MpsFreeRetcode : int {
    kOk = 0,
    kParserError = 1,
    kFileNotFound = 2,
    kFixedFormat = 3,
    kTimeout = 4,
};

double getWallTime();

// The bound types of the BOUNDS section (two capital letters), shared by the
// free and the fixed reader.
enum class MpsBoundKind { kUp, kLo, kFx, kFr, kMi, kPl, kBv, kLi, kUi, kSi, kSc };
struct MpsBound {
    MpsBoundKind kind;
    bool has_value;
    bool sets_lower;
    bool sets_upper;
    // Position among the types whose entries are counted (MI, PL, BV, LI,
    // UI, SI, SC), -1 for the others.
    int counted;
};
// The bound type of a word, null for any other word (case-sensitive).
const MpsBound* findMpsBound(const std::string& type);
// A bound entry's effect on a column's bounds and type. BV sets only the
// upper bound (and the type): the caller gives the column the bounds [0, 1].
void applyMpsBound(MpsBoundKind kind, double value, double& lower, double& upper, HgVarType& type);
// A negative UP bound on a column whose lower bound no entry gave: the lower
// bound becomes -infinity, not the 0 that would leave the box [0, u] empty,
// and a warning names the column. True when the rule applied.
bool applyNegativeUpperBound(const HgLogOptions& log_options, MpsBoundKind kind, double value, bool lower_given,
                             const std::string& column, double& lower);
// An LI, UI or SI value that is no 32-bit integer.
bool isFractionalIntegerBound(MpsBoundKind kind, double value);
// The note to the user on the first cell of a file given a second value
// (at `line`): the first value is kept, as on the system's reader.
std::string repeatedCellNote(const std::string& filename, int line, const std::string& row, const std::string& column);
// The note to the user on the first negative UP bound of a column without
// a lower bound (at `line`), whose lower bound became -infinity.
std::string negativeUpperBoundNote(const std::string& filename, int line, const std::string& column, double value);
// The note of text after ENDATA, which starts at `line`.
std::string textAfterEndNote(const std::string& filename, int line);
// Reports an entry of `section` (at `line`) naming a column that COLUMNS
// has not (yet) defined: its value would be lost, so the read fails.
void logUndefinedColumn(const HgLogOptions& log_options, const std::string& name, int line, const char* section);
// The sense of the objective that an OBJSENSE word names, in any case (MIN,
// MINIMIZE, MINIMISE, MINIMUM, MAX, MAXIMIZE, MAXIMISE, MAXIMUM); false for
// any other word, which is reported with its line: read as either sense,
// the model would be another one.
bool readMpsSense(const HgLogOptions& log_options, std::string word, int line, ObjSense& sense);
// Entries of a quadratic section: (row, column, value), both indices
// columns of the model.
using QuadEntries = std::vector<std::tuple<int, int, double>>;
// Entries from `first` on as a symmetric matrix: one per pair (the last
// value given), each off-diagonal one with its mirror.
void symmetrizeQuadEntries(QuadEntries& entries, size_t first);
// The objective's Hessian of `dim` columns holding every entry (the full
// symmetric matrix, by column); cleared when there are none. `entries` is
// emptied.
void buildSquareHessian(QuadEntries& entries, int dim, HgHessian& hessian);
// The number that the whole word states: an exponent may be written with D;
// a value beyond the range of doubles is an infinity or a zero. False for
// anything that is not entirely a number.
bool parseMpsNumber(std::string_view word, double& value);

class HgMpsFF {
public:
    // Seconds allowed for the read.
    double time_limit = kHgInf;

    MpsFreeRetcode loadProblem(const HgLogOptions& log_options, const std::string& filename, HgModel& model);
    // Whether the read logged a warning.
    bool hasWarning() const { return warning_issued_; }
    // Notes to the user on the read (a cell given twice).
    const std::vector<std::string>& getNotes() const { return notes_; }

    enum class Parsekey : int {
        kName = 0,
        kObjsense = 1,
        kMax = 2,
        kMin = 3,
        kRows = 4,
        kCols = 5,
        kRhs = 6,
        kBounds = 7,
        kRanges = 8,
        kQsection = 9,
        kQmatrix = 10,
        kQuadobj = 11,
        kQcmatrix = 12,
        kCsection = 13,
        kDelayedrows = 14,
        kModelcuts = 15,
        kUsercuts = 16,
        kIndicators = 17,
        kSets = 18,
        kSos = 19,
        kGencons = 20,
        kPwlobj = 21,
        kPwlnam = 22,
        kPwlcon = 23,
        kNone = 24,
        kEnd = 25,
        kFail = 26,
        kComment = 27,
        kFixedFormat = 28,
        kTimeout = 29,
    };

    enum class Boundtype : int { kLe = 0, kEq = 1, kGe = 2 };
    enum class ConeType : int { kZero = 0, kQuad = 1, kRquad = 2, kPexp = 3, kPpow = 4, kDexp = 5, kDpow = 6 };

private:
    using Entries = QuadEntries;

    MpsFreeRetcode parse(const HgLogOptions& log_options, const std::string& filename);
    bool getMpsLine(std::istream& file, std::string& line, bool& skip);
    // After ENDATA: the first line with text is named in a note (the model
    // ends at ENDATA, and nothing after it is read).
    void noteTextAfterEnd(std::istream& file);
    Parsekey checkFirstWord(const std::string& line, size_t& start, size_t& end, std::string& word);
    // The next line and its key; kComment for a skipped line; kFail at the end
    // of the file, kTimeout over time.
    Parsekey nextLine(std::istream& file, std::string& line, size_t& start, size_t& end, std::string& word);

    Parsekey parseDefault(const HgLogOptions& log_options, std::istream& file);
    Parsekey parseObjsense(const HgLogOptions& log_options, std::istream& file);
    Parsekey parseRows(const HgLogOptions& log_options, std::istream& file);
    Parsekey parseCols(const HgLogOptions& log_options, std::istream& file);
    Parsekey parseRhs(const HgLogOptions& log_options, std::istream& file);
    Parsekey parseRanges(const HgLogOptions& log_options, std::istream& file);
    Parsekey parseBounds(const HgLogOptions& log_options, std::istream& file);
    Parsekey parseQuadMatrix(const HgLogOptions& log_options, std::istream& file, const char* section_name,
                             Entries& entries);
    Parsekey parseQuadRows(const HgLogOptions& log_options, std::istream& file, Parsekey code);
    Parsekey parseCones(const HgLogOptions& log_options, std::istream& file);
    Parsekey parseSos(const HgLogOptions& log_options, std::istream& file, Parsekey code);
    Parsekey skipSection(const HgLogOptions& log_options, std::istream& file, const char* section_name);
    bool cannotParseSection(const HgLogOptions& log_options, Parsekey code);

    bool fillMatrix(const HgLogOptions& log_options);
    int getColIdx(const std::string& name, bool create);
    // The number in `word`, whole; false (after an error message) when the
    // word is not a number.
    bool getValue(const HgLogOptions& log_options, std::string_view word, double& value, bool& is_nan);
    bool timeout() const;

    bool warning_issued_ = false;
    std::vector<std::string> notes_;
    std::string file_name_;
    double start_time_ = 0.0;
    int num_row_ = 0;
    int num_col_ = 0;
    int num_nz_ = 0;
    std::string mps_name_;
    ObjSense obj_sense_ = ObjSense::kMinimize;
    double obj_offset_ = 0.0;
    std::vector<int> a_start_;
    std::vector<int> a_index_;
    std::vector<double> a_value_;
    std::vector<double> col_cost_;
    std::vector<double> col_lower_;
    std::vector<double> col_upper_;
    std::vector<double> row_lower_;
    std::vector<double> row_upper_;
    std::vector<std::string> row_names_;
    std::vector<std::string> col_names_;
    std::vector<HgVarType> col_integrality_;
    std::vector<bool> col_binary_;
    int cost_row_location_ = -1;
    // Lines read so far, for messages.
    int line_number_ = 0;
    bool has_duplicate_col_name_ = false;
    std::string duplicate_col_name_;
    int duplicate_col_name_index0_ = 0;
    int duplicate_col_name_index1_ = 0;
    bool has_obj_entry_ = false;
    std::vector<bool> has_row_entry_;
    std::string objective_name_;
    std::vector<Boundtype> row_type_;
    std::vector<std::tuple<int, int, double>> entries_;
    std::vector<std::pair<int, double>> coeffobj_;
    Entries q_entries_;
    std::vector<Entries> qrows_entries_;
    std::vector<std::string> sos_names_;
    std::vector<short> sos_type_;
    // The line of the first SOS or SETS section header.
    int sos_line_ = 0;
    std::vector<std::vector<std::pair<int, double>>> sos_entries_;
    std::vector<std::string> cone_names_;
    std::vector<ConeType> cone_type_;
    std::vector<double> cone_param_;
    std::vector<std::vector<int>> cone_entries_;
    // Names looked up by views of the line, without copies.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    using NameMap = std::unordered_map<std::string, int, NameHash, std::equal_to<>>;
    NameMap rowname2idx_;
    NameMap colname2idx_;
    // The words of the current data line.
    std::vector<std::string_view> words_;
    std::string section_args_;
};

}  // namespace linh::free_format_parser

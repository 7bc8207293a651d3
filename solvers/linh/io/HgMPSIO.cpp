#include "solvers/linh/io/HgMPSIO.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "solvers/linh/io/HgFileText.h"
#include "solvers/linh/io/HgModelUtils.h"
#include "solvers/linh/io/HgMpsFF.h"
#include "solvers/linh/util/HgStringUtil.h"

namespace linh {

namespace {

using free_format_parser::findMpsBound;
using free_format_parser::MpsBound;
using free_format_parser::MpsBoundKind;
using free_format_parser::parseMpsNumber;

// The lines of a fixed-format file: section headers, data lines cut into
// their fields, and integer markers (consumed here). A line is read whole,
// however long.
class FixedLines {
public:
    enum class Kind { kData, kHeader, kEnd, kError };

    FixedLines(std::istream& file, const HgLogOptions& log_options) : file_(file), log_options_(log_options) {}

    HgVarType marker = HgVarType::kContinuous;
    std::string line;
    // Header: its first word. Data: the type field (positions 1 and 2,
    // trimmed), the name fields (8 characters, blanks kept) and the value.
    std::string header;
    std::string type;
    std::string name1;
    std::string name2;
    double value = 0.0;

    Kind next() {
        if (pending_) {
            pending_ = false;
            name2 = field(39, 8);
            return readValue(49) ? Kind::kData : Kind::kError;
        }
        while (true) {
            if (!std::getline(file_, line)) return Kind::kEnd;
            rtrim(line);
            if (line.size() <= 1 || line[0] == '*') continue;
            if (!is_empty(line[0])) {
                header = line.substr(0, line.find_first_of(default_non_chars));
                return Kind::kHeader;
            }
            if (field(14, 7) == "'MARKER") {
                const size_t quote = line.find('\'', 22);
                const std::string word = quote == std::string::npos ? std::string() : line.substr(quote + 1, 6);
                if (word == "INTORG") {
                    marker = HgVarType::kInteger;
                } else if (word == "INTEND") {
                    marker = HgVarType::kContinuous;
                } else {
                    hgLogUser(log_options_, HgLogType::kError,
                              "Integrality marker error in COLUMNS section of MPS file\n");
                    return Kind::kError;
                }
                continue;
            }
            type = field(1, 2);
            trim(type);
            name1 = field(4, 8);
            name2 = field(14, 8);
            if (!readValue(24)) return Kind::kError;
            // A second pair follows when text starts after the value and
            // the line reaches the third name field.
            pending_ = line.size() > 39 && !is_end(line, value_end_);
            return Kind::kData;
        }
    }

private:
    // `length` characters from `pos`, padded with blanks.
    std::string field(size_t pos, size_t length) const {
        std::string text = pos < line.size() ? line.substr(pos, length) : std::string();
        if (length != std::string::npos && text.size() < length) text.append(length - text.size(), ' ');
        return text;
    }

    // The number that starts at or after `pos`, which must be a number as a
    // whole; a missing number reads as 0.
    bool readValue(size_t pos) {
        value = 0.0;
        value_end_ = line.size();
        if (is_end(line, pos)) return true;
        const std::string text = first_word(line, pos);
        value_end_ = first_word_end(line, pos);
        if (parseMpsNumber(text, value) && !std::isnan(value)) return true;
        hgLogUser(log_options_, HgLogType::kError, "Entry \"%s\" in MPS file is not a number\n", text.c_str());
        return false;
    }

    std::istream& file_;
    const HgLogOptions& log_options_;
    bool pending_ = false;
    size_t value_end_ = 0;
};

bool isN(char type) { return type == 'N'; }

}  // namespace

FilereaderRetcode readMps(const HgLogOptions& log_options, const std::string& filename, int mxNumRow, int mxNumCol,
                          HgModel& model, bool& warning_issued, int keep_n_rows) {
    warning_issued = false;
    HgLp& lp = model.lp_;
    HgHessian& hessian = model.hessian_;
    lp.num_row_ = 0;
    lp.num_col_ = 0;
    lp.cost_row_location_ = -1;
    lp.offset_ = 0.0;
    lp.sense_ = ObjSense::kMinimize;
    lp.objective_name_.clear();
    hgLogDev(log_options, HgLogType::kInfo, "readMPS: Trying to open file %s\n", filename.c_str());
    std::ifstream file(filename, std::ios::in | std::ios::binary);
    if (!file.is_open()) {
        hgLogDev(log_options, HgLogType::kInfo, "readMPS: Not opened file OK\n");
        return FilereaderRetcode::kFileNotFound;
    }
    hgLogDev(log_options, HgLogType::kInfo, "readMPS: Opened file  OK\n");

    FixedLines lines(file, log_options);
    std::unordered_map<std::string, int> row_index;
    std::unordered_map<std::string, int> col_index;
    std::string objective_field;
    bool has_objective = false;
    std::vector<char> row_type;
    std::vector<double> rhs;
    std::vector<double> range;
    std::vector<bool> has_range;
    std::vector<bool> binary_default;
    std::vector<int> row_mark;
    std::vector<int> a_start;
    std::vector<int> a_index;
    std::vector<double> a_value;
    int num_row = 0;
    int num_col = 0;
    std::string previous_col;
    int unknown_cols_rows = 0, unknown_rhs_rows = 0, unknown_range_rows = 0, unknown_bound_cols = 0;
    int duplicate_entries = 0;
    std::string duplicate_row, duplicate_col;
    bool in_columns = false;
    std::string section;
    // The quadratic section: the column before, whether it had its diagonal.
    int q_previous = -1;
    bool q_diagonal = false;
    int q_count = 0;
    bool has_q = false;

    auto finishQuadratic = [&]() {
        if (!has_q) return true;
        if (q_previous >= 0 && !q_diagonal) return false;
        for (int j = q_previous + 1; j <= hessian.dim_; j++) hessian.start_.push_back(q_count);
        return true;
    };
    auto endColumns = [&]() {
        if (!in_columns) return;
        in_columns = false;
        a_start.push_back(static_cast<int>(a_index.size()));
        if (unknown_cols_rows > 0) {
            warning_issued = true;
            hgLogUser(log_options, HgLogType::kWarning,
                      "COLUMNS section entries contain %8d with row not in ROWS    section: ignored\n",
                      unknown_cols_rows);
        }
        if (duplicate_entries > 0) {
            warning_issued = true;
            hgLogUser(log_options, HgLogType::kWarning,
                      "COLUMNS section: ignored %d undefined rows %d duplicate cost values and %d duplicate matrix "
                      "values\n",
                      0, 0, duplicate_entries);
        }
        hgLogDev(log_options, HgLogType::kInfo, "readMPS: Read COLUMNS OK\n");
    };

    FilereaderRetcode result = FilereaderRetcode::kOk;
    bool done = false;
    while (!done) {
        const FixedLines::Kind kind = lines.next();
        if (kind == FixedLines::Kind::kError) return FilereaderRetcode::kParserError;
        if (kind == FixedLines::Kind::kEnd) break;
        if (kind == FixedLines::Kind::kHeader) {
            if (!finishQuadratic()) return FilereaderRetcode::kParserError;
            has_q = false;
            endColumns();
            section = lines.header;
            if (section == "NAME") {
                hgLogDev(log_options, HgLogType::kInfo, "readMPS: Read NAME    OK\n");
            } else if (section == "OBJSENSE") {
                // The sense on the header line, or at positions 2 to 4 of
                // the next line.
                std::string sense = lines.line.size() > 8 ? first_word(lines.line, 8) : std::string();
                if (sense.empty()) {
                    if (lines.next() != FixedLines::Kind::kData) return FilereaderRetcode::kParserError;
                    sense = lines.line.size() >= 5 ? lines.line.substr(2, 3) : std::string();
                }
                if (sense == "MAX") {
                    lp.sense_ = ObjSense::kMaximize;
                } else if (sense == "MIN") {
                    lp.sense_ = ObjSense::kMinimize;
                } else {
                    return FilereaderRetcode::kParserError;
                }
                hgLogDev(log_options, HgLogType::kInfo, "readMPS: Read OBJSENSE OK\n");
            } else if (section == "COLUMNS") {
                in_columns = true;
                previous_col.clear();
            } else if (section[0] == 'Q') {
                warning_issued = true;
                hgLogUser(log_options, HgLogType::kWarning,
                          "Quadratic section: under development. Assumes QUADOBJ/QSECTION section\n");
                has_q = true;
                hessian.dim_ = num_col;
                hessian.start_.clear();
                hessian.index_.clear();
                hessian.value_.clear();
                q_previous = -1;
                q_diagonal = false;
                q_count = 0;
            } else if (section == "ENDATA") {
                hgLogDev(log_options, HgLogType::kInfo, "readMPS: Read ENDATA  OK\n");
                done = true;
            } else if (section != "ROWS" && section != "RHS" && section != "RANGES" && section != "BOUNDS") {
                hgLogUser(log_options, HgLogType::kError, "MPS file reader cannot parse %s section\n", section.c_str());
                return FilereaderRetcode::kParserError;
            }
            continue;
        }
        if (section == "ROWS") {
            const std::string& t = lines.type;
            if (t.size() != 1 || (t[0] != 'N' && t[0] != 'E' && t[0] != 'L' && t[0] != 'G')) {
                hgLogUser(log_options, HgLogType::kError, "Entry \"%s\" in ROWS section of MPS file is unidentified\n",
                          t.c_str());
                return FilereaderRetcode::kParserError;
            }
            if (isN(t[0]) && !has_objective) {
                has_objective = true;
                objective_field = lines.name1;
                std::string name = lines.name1;
                lp.objective_name_ = trim(name);
                lp.cost_row_location_ = num_row;
                continue;
            }
            if (isN(t[0]) && keep_n_rows == -1) continue;
            if (mxNumRow > 0 && num_row >= mxNumRow) return FilereaderRetcode::kParserError;
            const auto [it, inserted] = row_index.emplace(lines.name1, num_row);
            if (!inserted && duplicate_row.empty()) duplicate_row = lines.name1;
            row_type.push_back(t[0]);
            row_mark.push_back(-1);
            std::string name = lines.name1;
            lp.row_names_.push_back(trim(name));
            num_row++;
        } else if (section == "COLUMNS") {
            if (previous_col.empty() || lines.name1 != previous_col) {
                if (mxNumCol > 0 && num_col >= mxNumCol) return FilereaderRetcode::kParserError;
                const auto [it, inserted] = col_index.emplace(lines.name1, num_col);
                if (!inserted && duplicate_col.empty()) duplicate_col = lines.name1;
                num_col++;
                lp.col_cost_.push_back(0.0);
                a_start.push_back(static_cast<int>(a_index.size()));
                lp.integrality_.push_back(lines.marker);
                binary_default.push_back(lines.marker == HgVarType::kInteger);
                std::string name = lines.name1;
                lp.col_names_.push_back(trim(name));
                previous_col = lines.name1;
            }
            const int col = num_col - 1;
            if (has_objective && lines.name2 == objective_field) {
                lp.col_cost_[static_cast<size_t>(col)] = lines.value;
            } else if (lines.value != 0) {
                const auto it = row_index.find(lines.name2);
                if (it == row_index.end()) {
                    unknown_cols_rows++;
                    hgLogDev(log_options, HgLogType::kInfo,
                             "COLUMNS section contains row %-8s not in ROWS    section, line: %s\n",
                             lines.name2.c_str(), lines.line.c_str());
                } else {
                    const int row = it->second;
                    if (row_mark[static_cast<size_t>(row)] == col) {
                        duplicate_entries++;
                    } else if (!(isN(row_type[static_cast<size_t>(row)]) && keep_n_rows == 0)) {
                        row_mark[static_cast<size_t>(row)] = col;
                        a_index.push_back(row);
                        a_value.push_back(lines.value);
                    }
                }
            }
        } else if (section == "RHS") {
            rhs.resize(static_cast<size_t>(num_row), 0.0);
            if (has_objective && lines.name2 == objective_field) {
                hgLogDev(log_options, HgLogType::kInfo,
                         "Using RHS value of %g for N-row in MPS file as negated objective offset\n", lines.value);
                lp.offset_ = -lines.value;
                continue;
            }
            const auto it = row_index.find(lines.name2);
            if (it == row_index.end()) {
                unknown_rhs_rows++;
                hgLogUser(log_options, HgLogType::kInfo,
                          "RHS     section contains row %-8s not in ROWS    section, line: %s\n", lines.name2.c_str(),
                          lines.line.c_str());
                continue;
            }
            rhs[static_cast<size_t>(it->second)] = lines.value;
        } else if (section == "RANGES") {
            range.resize(static_cast<size_t>(num_row), 0.0);
            has_range.resize(static_cast<size_t>(num_row), false);
            const auto it = row_index.find(lines.name2);
            if (it == row_index.end()) {
                unknown_range_rows++;
                hgLogDev(log_options, HgLogType::kInfo,
                         "RANGES  section contains row %-8s not in ROWS    section, line: %s\n", lines.name2.c_str(),
                         lines.line.c_str());
                continue;
            }
            range[static_cast<size_t>(it->second)] = lines.value;
            has_range[static_cast<size_t>(it->second)] = true;
        } else if (section == "BOUNDS") {
            lp.col_lower_.resize(static_cast<size_t>(num_col), 0.0);
            lp.col_upper_.resize(static_cast<size_t>(num_col), kHgInf);
            const MpsBound* bound = findMpsBound(lines.type);
            if (bound == nullptr) {
                hgLogUser(log_options, HgLogType::kError, "Entry in BOUNDS section of MPS file is of type \"%s\"\n",
                          lines.type.c_str());
                return FilereaderRetcode::kParserError;
            }
            const auto it = col_index.find(lines.name2);
            if (it == col_index.end()) {
                unknown_bound_cols++;
                hgLogDev(log_options, HgLogType::kInfo,
                         "BOUNDS  section contains col %-8s not in COLUMNS section, line: %s\n", lines.name2.c_str(),
                         lines.line.c_str());
                continue;
            }
            const size_t c = static_cast<size_t>(it->second);
            binary_default[c] = bound->kind == MpsBoundKind::kBv;
            free_format_parser::applyMpsBound(bound->kind, lines.value, lp.col_lower_[c], lp.col_upper_[c],
                                              lp.integrality_[c]);
            if (free_format_parser::isFractionalIntegerBound(bound->kind, lines.value)) {
                warning_issued = true;
                hgLogUser(log_options, HgLogType::kWarning, "Bound for LI/UI/SI column \"%s\" is %g: not integer\n",
                          lp.col_names_[c].c_str(), lines.value);
            }
        } else if (has_q) {
            const auto jt = col_index.find(lines.name1);
            const auto it = col_index.find(lines.name2);
            if (jt == col_index.end() || it == col_index.end()) {
                hgLogUser(log_options, HgLogType::kError, "Quadratic section entry names an undefined column\n");
                return FilereaderRetcode::kParserError;
            }
            const int j = jt->second;
            const int i = it->second;
            if (j < q_previous || i < j || j >= hessian.dim_) return FilereaderRetcode::kParserError;
            if (j > q_previous) {
                if (q_previous >= 0 && !q_diagonal) return FilereaderRetcode::kParserError;
                for (int k = q_previous + 1; k <= j; k++) hessian.start_.push_back(q_count);
                q_previous = j;
                q_diagonal = false;
            }
            if (i == j) q_diagonal = true;
            if (lines.value != 0) {
                hessian.index_.push_back(i);
                hessian.value_.push_back(lines.value);
                q_count++;
            }
        }
        // Data lines before ROWS (under NAME) carry nothing.
    }
    if (!finishQuadratic()) return FilereaderRetcode::kParserError;
    endColumns();

    lp.num_row_ = num_row;
    lp.num_col_ = num_col;
    if (a_start.empty()) a_start.push_back(0);
    a_start.resize(static_cast<size_t>(num_col) + 1, static_cast<int>(a_index.size()));
    lp.a_matrix_.format_ = MatrixFormat::kColwise;
    lp.a_matrix_.num_col_ = num_col;
    lp.a_matrix_.num_row_ = num_row;
    lp.a_matrix_.start_ = std::move(a_start);
    lp.a_matrix_.index_ = std::move(a_index);
    lp.a_matrix_.value_ = std::move(a_value);
    rhs.resize(static_cast<size_t>(num_row), 0.0);
    range.resize(static_cast<size_t>(num_row), 0.0);
    has_range.resize(static_cast<size_t>(num_row), false);
    lp.row_lower_.resize(static_cast<size_t>(num_row));
    lp.row_upper_.resize(static_cast<size_t>(num_row));
    for (size_t i = 0; i < static_cast<size_t>(num_row); i++) {
        const double b = rhs[i];
        const char t = row_type[i];
        double& lower = lp.row_lower_[i];
        double& upper = lp.row_upper_[i];
        if (has_range[i]) {
            const double r = std::fabs(range[i]);
            if (t == 'L' || (t == 'E' && range[i] < 0)) {
                lower = b - r;
                upper = b;
            } else {
                lower = b;
                upper = b + r;
            }
        } else if (t == 'E') {
            lower = b;
            upper = b;
        } else if (t == 'G') {
            lower = b;
            upper = kHgInf;
        } else if (t == 'L') {
            lower = -kHgInf;
            upper = b;
        } else {
            lower = -kHgInf;
            upper = kHgInf;
        }
    }
    if (unknown_rhs_rows > 0) {
        warning_issued = true;
        hgLogUser(log_options, HgLogType::kWarning,
                  "RHS     section entries contain %8d with row not in ROWS    section: ignored\n", unknown_rhs_rows);
    }
    if (unknown_range_rows > 0) {
        warning_issued = true;
        hgLogUser(log_options, HgLogType::kWarning,
                  "RANGES  section entries contain %8d with row not in ROWS    section: ignored\n", unknown_range_rows);
    }
    lp.col_lower_.resize(static_cast<size_t>(num_col), 0.0);
    lp.col_upper_.resize(static_cast<size_t>(num_col), kHgInf);
    int num_int = 0;
    for (size_t j = 0; j < static_cast<size_t>(num_col); j++) {
        if (binary_default[j]) {
            lp.col_lower_[j] = 0.0;
            lp.col_upper_[j] = 1.0;
        }
        if (lp.integrality_[j] != HgVarType::kContinuous) num_int++;
    }
    if (unknown_bound_cols > 0) {
        warning_issued = true;
        hgLogUser(log_options, HgLogType::kWarning,
                  "BOUNDS  section entries contain %8d with col not in COLUMNS section: ignored\n", unknown_bound_cols);
    }
    if (!duplicate_row.empty()) {
        warning_issued = true;
        hgLogUser(log_options, HgLogType::kWarning, "Row name \"%s\" occurs more than once: row names dropped\n",
                  trim(duplicate_row).c_str());
        lp.row_names_.clear();
    }
    if (!duplicate_col.empty()) {
        warning_issued = true;
        hgLogUser(log_options, HgLogType::kWarning, "Column name \"%s\" occurs more than once: column names dropped\n",
                  trim(duplicate_col).c_str());
        lp.col_names_.clear();
    }
    hgLogDev(log_options, HgLogType::kInfo, "readMPS: Model has %d rows and %d columns with %d integer\n", num_row,
             num_col, num_int);
    if (num_int == 0) lp.integrality_.clear();
    return result;
}

// ---- writer ----

namespace {

bool hasBlank(const std::string& name) { return name.find_first_of(default_non_chars) != std::string::npos; }

// Column names that the free reader takes for a section keyword when they
// begin a line.
bool isLineKeyword(const std::string& name) {
    std::string upper = name;
    toupper(upper);
    return upper == "NAME" || upper == "OBJSENSE" || upper == "QSECTION" || upper == "QCMATRIX" || upper == "CSECTION";
}

bool isMarker(const std::string& name) { return name.compare(0, 7, "'MARKER") == 0; }

std::string repairedMpsName(const std::string& name) {
    std::string repaired = name;
    for (char& c : repaired)
        if (is_empty(c)) c = '_';
    if (isLineKeyword(repaired) || isMarker(repaired)) repaired.insert(0, "_");
    return repaired;
}

}  // namespace

HgStatus writeModelAsMps(const HgOptions& options, const std::string& filename, const HgModel& model, bool free) {
    const HgLp& lp = model.lp_;
    if (!lp.okNames()) return HgStatus::kError;
    // Names that a reader would split or take for something else are
    // written repaired.
    const std::vector<std::string> col_names = writableNames(
        lp.col_names_, [](const std::string& name) { return !hasBlank(name) && !isLineKeyword(name); },
        repairedMpsName);
    const std::vector<std::string> row_names = writableNames(
        lp.row_names_, [](const std::string& name) { return !hasBlank(name) && !isMarker(name); }, repairedMpsName);
    const int max_name_length = std::max(maxNameLength(col_names), maxNameLength(row_names));
    bool use_free_format = free;
    bool switched = false;
    if (!free && max_name_length > 8) {
        hgLogUser(options.log_options, HgLogType::kWarning,
                  "Maximum name length is %d so using free format rather than fixed format\n", max_name_length);
        use_free_format = true;
        switched = true;
    }
    const std::string objective_name = findModelObjectiveName(&lp, &model.hessian_);
    const HgStatus status =
        writeMps(options.log_options, filename, model, col_names, row_names, objective_name, use_free_format);
    if (status == HgStatus::kOk && switched) return HgStatus::kWarning;
    return status;
}

namespace {

// A set name that no name of `names` equals, so that a reader never takes
// it for a row or column.
std::string freeSetName(const std::string& stem, const std::vector<std::string>& names) {
    std::unordered_set<std::string> used(names.begin(), names.end());
    std::string name = stem;
    for (int k = 1; used.count(name) > 0; k++) name = stem + std::to_string(k);
    return name;
}

class MpsText {
public:
    explicit MpsText(std::FILE* file) : file_(file) {}
    std::string& out() { return out_; }
    void line() {
        out_.push_back('\n');
        if (out_.size() > (1u << 16)) flush();
    }
    bool flush() {
        ok_ = ok_ && std::fwrite(out_.data(), 1, out_.size(), file_) == out_.size();
        out_.clear();
        return ok_;
    }
    // The prefix, then "%-8s  %.15g".
    void pair(const std::string& prefix, const std::string& name, double value) {
        out_ += prefix;
        appendPadded(out_, name, 8);
        out_ += "  ";
        appendDouble15(out_, value);
        line();
    }
    // "    %-8s  %-8s  %.15g".
    void entry(const std::string& prefix, const std::string& name1, const std::string& name2, double value) {
        out_ += prefix;
        appendPadded(out_, name1, 8);
        out_ += "  ";
        appendPadded(out_, name2, 8);
        out_ += "  ";
        appendDouble15(out_, value);
        line();
    }

private:
    std::FILE* file_;
    std::string out_;
    bool ok_ = true;
};

}  // namespace

HgStatus writeMps(const HgLogOptions& log_options, const std::string& filename, const HgModel& model,
                  const std::vector<std::string>& col_names, const std::vector<std::string>& row_names,
                  const std::string& objective_name, bool use_free_format) {
    const HgLp& lp = model.lp_;
    const HgHessian& hessian = model.hessian_;
    hgLogDev(log_options, HgLogType::kInfo, "writeMPS: Trying to open file %s\n", filename.c_str());
    std::FILE* file = std::fopen(filename.c_str(), "w");
    if (file == nullptr) {
        hgLogUser(log_options, HgLogType::kError, "Cannot open file %s\n", filename.c_str());
        return HgStatus::kError;
    }
    hgLogDev(log_options, HgLogType::kInfo, "writeMPS: Opened file  OK\n");
    const int max_name_length = std::max(maxNameLength(col_names), maxNameLength(row_names));
    if (!use_free_format && max_name_length > 8) {
        hgLogUser(log_options, HgLogType::kError, "Cannot write fixed MPS with names of length (up to) %d",
                  max_name_length);
        std::fclose(file);
        return HgStatus::kError;
    }
    const size_t num_row = static_cast<size_t>(lp.num_row_);
    const size_t num_col = static_cast<size_t>(lp.num_col_);
    std::vector<char> row_type(num_row);
    std::vector<double> rhs(num_row, 0.0);
    std::vector<double> range(num_row, 0.0);
    bool has_rhs = lp.offset_ != 0;
    bool has_ranges = false;
    for (size_t i = 0; i < num_row; i++) {
        const double l = lp.row_lower_[i];
        const double u = lp.row_upper_[i];
        if (l == u) {
            row_type[i] = 'E';
            rhs[i] = l;
        } else if (u >= kHgInf && -l >= kHgInf) {
            row_type[i] = 'N';
        } else if (u >= kHgInf) {
            row_type[i] = 'G';
            rhs[i] = l;
        } else if (-l >= kHgInf) {
            row_type[i] = 'L';
            rhs[i] = u;
        } else {
            row_type[i] = 'L';
            rhs[i] = u;
            range[i] = u - l;
        }
        has_rhs = has_rhs || rhs[i] != 0;
        has_ranges = has_ranges || range[i] != 0;
    }
    auto type = [&](size_t j) { return lp.integrality_.empty() ? HgVarType::kContinuous : lp.integrality_[j]; };
    auto integerLike = [&](size_t j) {
        const HgVarType t = type(j);
        return t == HgVarType::kInteger || t == HgVarType::kSemiContinuous || t == HgVarType::kSemiInteger;
    };
    bool has_integer = false;
    bool has_bounds = false;
    for (size_t j = 0; j < num_col; j++) {
        has_integer = has_integer || integerLike(j);
        has_bounds = has_bounds || lp.col_lower_[j] != 0 || lp.col_upper_[j] < kHgInf || integerLike(j);
    }
    hgLogDev(log_options, HgLogType::kInfo, "Model: RHS =     %s;       RANGES =  %s;       BOUNDS =  %s\n",
             hgBoolToString(has_rhs).c_str(), hgBoolToString(has_ranges).c_str(), hgBoolToString(has_bounds).c_str());

    // Set names that no row or column is called, so that readers never take
    // them for one.
    const std::string rhs_set = freeSetName("RHS_V", row_names);
    const std::string range_set = freeSetName("RANGE", row_names);
    const std::string bound_set = freeSetName("BOUND", col_names);

    MpsText text(file);
    std::string& out = text.out();
    out += "NAME        ";
    out += lp.model_name_;
    text.line();
    if (lp.sense_ == ObjSense::kMaximize) {
        out += "OBJSENSE";
        text.line();
        out += "  MAX";
        text.line();
    }
    out += "ROWS";
    text.line();
    out += " N  ";
    appendPadded(out, objective_name, 8);
    text.line();
    for (size_t i = 0; i < num_row; i++) {
        out += ' ';
        out += row_type[i];
        out += "  ";
        appendPadded(out, row_names[i], 8);
        text.line();
    }
    out += "COLUMNS";
    text.line();
    const auto& a = lp.a_matrix_;
    bool integer_block = false;
    int marker = 0;
    auto markerLine = [&](const char* word) {
        std::string number = std::to_string(marker++);
        if (number.size() < 4) number.insert(0, 4 - number.size(), '0');
        out += "    MARK";
        out += number;
        out += "  'MARKER'                 '";
        out += word;
        out += "'";
        text.line();
    };
    int num_zero_columns = 0;
    int num_zero_columns_with_bounds = 0;
    for (size_t j = 0; j < num_col; j++) {
        if (has_integer) {
            if (type(j) == HgVarType::kInteger) {
                if (!integer_block) markerLine("INTORG");
                integer_block = true;
            } else if (integer_block) {
                markerLine("INTEND");
                integer_block = false;
            }
        }
        const double cost = lp.col_cost_[j];
        const int from = a.start_[j];
        const int to = a.start_[j + 1];
        if (cost == 0 && from == to) {
            num_zero_columns++;
            if (has_bounds && (lp.col_lower_[j] != 0 || lp.col_upper_[j] < kHgInf)) num_zero_columns_with_bounds++;
            text.entry("    ", col_names[j], objective_name, 0.0);
            continue;
        }
        if (cost != 0) text.entry("    ", col_names[j], objective_name, cost);
        for (int k = from; k < to; k++)
            text.entry("    ", col_names[j], row_names[static_cast<size_t>(a.index_[static_cast<size_t>(k)])],
                       a.value_[static_cast<size_t>(k)]);
    }
    if (integer_block) markerLine("INTEND");

    out += "RHS";
    text.line();
    const std::string rhs_prefix = "    " + rhs_set + std::string(rhs_set.size() < 10 ? 10 - rhs_set.size() : 1, ' ');
    if (lp.offset_ != 0) text.pair(rhs_prefix, objective_name, -lp.offset_);
    for (size_t i = 0; i < num_row; i++)
        if (rhs[i] != 0) text.pair(rhs_prefix, row_names[i], rhs[i]);
    if (has_ranges) {
        out += "RANGES";
        text.line();
        const std::string range_prefix =
            "    " + range_set + std::string(range_set.size() < 10 ? 10 - range_set.size() : 1, ' ');
        for (size_t i = 0; i < num_row; i++)
            if (range[i] != 0) text.pair(range_prefix, row_names[i], range[i]);
    }
    if (has_bounds) {
        out += "BOUNDS";
        text.line();
        const std::string set = bound_set + std::string(bound_set.size() < 10 ? 10 - bound_set.size() : 1, ' ');
        auto boundLine = [&](const char* kind, const std::string& name, const double* value) {
            out += ' ';
            out += kind;
            out += ' ';
            out += set;
            appendPadded(out, name, 8);
            if (value != nullptr) {
                out += "  ";
                appendDouble15(out, *value);
            }
            text.line();
        };
        for (size_t j = 0; j < num_col; j++) {
            const double l = lp.col_lower_[j];
            const double u = lp.col_upper_[j];
            const std::string& name = col_names[j];
            const HgVarType t = type(j);
            const bool lower_infinite = -l >= kHgInf;
            const bool upper_infinite = u >= kHgInf;
            if (t == HgVarType::kInteger || t == HgVarType::kSemiInteger) {
                if (!lower_infinite && l != static_cast<double>(static_cast<int>(l)))
                    hgLogUser(log_options, HgLogType::kWarning,
                              "Lower bound for integer or semi-integer column <%s> is %g: not integer\n", name.c_str(),
                              l);
                if (!upper_infinite && u != static_cast<double>(static_cast<int>(u)))
                    hgLogUser(log_options, HgLogType::kWarning,
                              "Upper bound for integer or semi-integer column <%s> is %g: not integer\n", name.c_str(),
                              u);
            }
            if (l == u) {
                boundLine("FX", name, &l);
            } else if (lower_infinite && upper_infinite) {
                boundLine("FR", name, nullptr);
            } else if (t == HgVarType::kSemiContinuous || t == HgVarType::kSemiInteger) {
                double lower = l;
                double upper = u;
                if (lower_infinite) {
                    lower = -1e30;
                    hgLogUser(log_options, HgLogType::kWarning,
                              "Lower bound for semi-variable <%s> is %g but writing %g\n", name.c_str(), l, lower);
                }
                if (upper_infinite) {
                    upper = 1e30;
                    hgLogUser(log_options, HgLogType::kWarning,
                              "Upper bound for semi-variable <%s> is %g but writing %g\n", name.c_str(), u, upper);
                }
                boundLine("LO", name, &lower);
                boundLine(t == HgVarType::kSemiContinuous ? "SC" : "SI", name, &upper);
            } else if (t == HgVarType::kInteger && l == 0 && u == 1) {
                boundLine("BV", name, nullptr);
            } else if (t == HgVarType::kInteger) {
                if (lower_infinite) {
                    boundLine("MI", name, nullptr);
                } else if (l != 0 || upper_infinite) {
                    boundLine("LI", name, &l);
                }
                if (!upper_infinite) boundLine("UI", name, &u);
            } else {
                if (lower_infinite) {
                    boundLine("MI", name, nullptr);
                } else if (l != 0) {
                    boundLine("LO", name, &l);
                }
                if (!upper_infinite) boundLine("UP", name, &u);
            }
        }
    }
    if (hessian.dim_ != 0) {
        out += "QUADOBJ";
        text.line();
        for (int j = 0; j < hessian.dim_; j++) {
            for (int k = hessian.start_[static_cast<size_t>(j)]; k < hessian.start_[static_cast<size_t>(j) + 1]; k++) {
                const double value = hessian.value_[static_cast<size_t>(k)];
                if (value == 0) continue;
                text.entry("    ", col_names[static_cast<size_t>(j)],
                           col_names[static_cast<size_t>(hessian.index_[static_cast<size_t>(k)])], value);
            }
        }
    }
    out += "ENDATA";
    text.line();
    const bool written = text.flush();
    const bool closed = std::fclose(file) == 0;
    if (num_zero_columns > 0)
        hgLogUser(log_options, HgLogType::kInfo,
                  "Model has %d zero columns with no costs: %d have finite upper bounds or nonzero lower bounds and "
                  "are %swritten in MPS file\n",
                  num_zero_columns, num_zero_columns_with_bounds, "");
    if (!written || !closed) {
        hgLogUser(log_options, HgLogType::kError, "Cannot write file %s\n", filename.c_str());
        return HgStatus::kError;
    }
    return HgStatus::kOk;
}

}  // namespace linh

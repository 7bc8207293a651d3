/*
 * Reads LP files into an HgModel and writes an HgModel as LP text. On the way in,
 * lp_file::readinstance parses the file, and convert turns its variables, expressions and
 * constraints into bounds, costs, a square Hessian and a column-wise matrix, merging repeated
 * linear terms and refusing what it cannot carry over. On the way out, writeModelToFile makes the
 * names writable, turns a copy of the matrix row-wise and sends each section in pieces through
 * writeToFile. The pieces gather in buffer_, with line_length_ tracking the current line, and
 * flush moves them to file_, which is open only during that call.
 */
#include "solvers/linh/io/FilereaderLp.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <unordered_set>
#include <vector>

#include "formats/words/format_words.h"
#include "solvers/linh/io/HgFileText.h"
#include "solvers/linh/io/HgLpFileModel.h"
#include "solvers/linh/lp/HgHessian.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

namespace {

// nameRows compares exactly 6 characters against this prefix and spells it out in its messages, so
// a change here has to be made there too.
constexpr const char* kRowNamePrefix = "LINH_R";
constexpr int kMaxMergeWarnings = 10;
// writeToFile breaks the line before a piece that would bring it to this length, so a line holds
// at most 559 characters unless a single piece is longer.
constexpr int kLpLineLimit = 560;

const char* plural(int count) { return count == 1 ? "" : "s"; }

// A binary variable becomes a plain integer one; from then on only its bounds of 0 and 1 mark it
// as binary, and writeModelToFile tests those bounds to list it under Binaries again.
HgVarType varType(lp_file::LpVarKind kind) {
    switch (kind) {
        case lp_file::LpVarKind::kBinary:
        case lp_file::LpVarKind::kGeneral: return HgVarType::kInteger;
        case lp_file::LpVarKind::kSemiContinuous: return HgVarType::kSemiContinuous;
        case lp_file::LpVarKind::kSemiInteger: return HgVarType::kSemiInteger;
        default: return HgVarType::kContinuous;
    }
}

// The Hessian of the objective's bracket: the full symmetric matrix, each
// product x*y split evenly between (x, y) and (y, x).
void fillHessian(const lp_file::Expression& objective, int num_col, HgHessian& hessian) {
    // One list of (row, value) pairs per column, because the terms come in file order while the
    // Hessian needs its columns one after another.
    std::vector<std::vector<std::pair<int, double>>> lists(static_cast<size_t>(num_col));
    for (const lp_file::QuadTerm& term : objective.quadratic_terms) {
        const int first = term.first->index;
        const int second = term.second->index;
        if (first == second) {
            lists[static_cast<size_t>(first)].emplace_back(first, term.coefficient);
        } else {
            // A term 4 x*y puts 2 at (x, y) and 2 at (y, x). The writer takes one of the two and
            // doubles it, which gives 4 again.
            lists[static_cast<size_t>(first)].emplace_back(second, term.coefficient / 2);
            lists[static_cast<size_t>(second)].emplace_back(first, term.coefficient / 2);
        }
    }
    size_t count = 0;
    for (const auto& list : lists)
        for (const auto& entry : list) count += entry.second != 0;
    // With no nonzero entry the Hessian stays as it was handed over. The writer takes dim_ 0 to
    // mean that there is no quadratic part.
    if (count == 0) return;
    hessian.dim_ = num_col;
    hessian.format_ = HgHessianFormat::kSquare;
    hessian.start_.assign(1, 0);
    hessian.index_.clear();
    hessian.value_.clear();
    hessian.index_.reserve(count);
    hessian.value_.reserve(count);
    for (const auto& list : lists) {
        for (const auto& [row, value] : list) {
            if (value == 0) continue;
            hessian.index_.push_back(row);
            hessian.value_.push_back(value);
        }
        // The start of the next column. A column without entries repeats the previous start, so
        // start_ ends with num_col + 1 values.
        hessian.start_.push_back(static_cast<int>(hessian.index_.size()));
    }
}

// Row names: made up for unnamed rows unless a name of the file has the
// same prefix.
void nameRows(const HgLogOptions& log_options, HgLp& lp) {
    bool created = false;
    bool clash = false;
    for (int i = 0; i < lp.num_row_; i++) {
        std::string& name = lp.row_names_[static_cast<size_t>(i)];
        // A shorter or empty name cannot equal the 6 characters, so unnamed rows reach the branch
        // below.
        if (name.compare(0, 6, kRowNamePrefix) == 0) {
            hgLogUser(log_options, HgLogType::kWarning, "Name %s begins with <LINH_R>", name.c_str());
            clash = true;
        } else if (name.empty()) {
            // Rows are numbered from 0: an unnamed third row becomes LINH_R2.
            name = kRowNamePrefix + std::to_string(i);
            created = true;
        }
    }
    // Both conditions are needed: a file that names every row may use the prefix, and made-up
    // names cannot collide when no name of the file has it. When both hold, all row names go,
    // those given in the file included, and row_names_ is empty instead of num_row_ long. Code
    // that looks up a row's name has to test for that, as the merge warnings in convert do.
    if (created && clash) {
        lp.row_names_.clear();
        hgLogUser(log_options, HgLogType::kWarning,
                  "Cannot create row name beginning \"LINH_R\" due to others with same prefix: row names cleared\n");
    }
}

// Fills `model` from the parsed file in one pass over the variables and two over the constraints.
// A refusal can come after part of the model is filled, so its content counts only when the result
// is kOk or kWarning.
FilereaderRetcode convert(const HgOptions& options, const lp_file::Model& m, HgModel& model) {
    const HgLogOptions& log_options = options.log_options;
    if (!m.sos_sets.empty()) {
        hgLogUser(log_options, HgLogType::kError, "SOS not supported by LINH\n");
        return FilereaderRetcode::kParserError;
    }
    HgLp& lp = model.lp_;
    const int num_col = static_cast<int>(m.variables.size());
    const int num_row = static_cast<int>(m.constraints.size());
    lp.num_col_ = num_col;
    lp.num_row_ = num_row;
    lp.row_names_.assign(static_cast<size_t>(num_row), std::string());
    lp.integrality_.assign(static_cast<size_t>(num_col), HgVarType::kContinuous);
    // The bounds and column names are appended, not assigned, which is why the model has to arrive
    // empty: old entries would shift every column.
    lp.col_lower_.reserve(static_cast<size_t>(num_col));
    lp.col_upper_.reserve(static_cast<size_t>(num_col));
    lp.col_names_.reserve(static_cast<size_t>(num_col));
    bool has_integrality = false;
    // Bounds and names go in by position, but types, costs and matrix entries by the variable's
    // index. The two agree only if each variable's index is its position in m.variables.
    for (const auto& v : m.variables) {
        lp.col_lower_.push_back(v->lower);
        lp.col_upper_.push_back(v->upper);
        lp.col_names_.push_back(v->name);
        const HgVarType type = varType(v->kind);
        lp.integrality_[static_cast<size_t>(v->index)] = type;
        has_integrality = has_integrality || type != HgVarType::kContinuous;
    }
    // An empty list stands for a model with continuous columns only, and the writer then leaves
    // out the type sections.
    if (!has_integrality) lp.integrality_.clear();

    // The objective: a variable named twice has the sum of its coefficients.
    lp.objective_name_ = m.objective->name;
    lp.offset_ = m.objective->constant;
    lp.col_cost_.assign(static_cast<size_t>(num_col), 0.0);
    for (const lp_file::LinTerm& term : m.objective->linear_terms)
        lp.col_cost_[static_cast<size_t>(term.variable->index)] += term.coefficient;
    fillHessian(*m.objective, num_col, model.hessian_);

    // Rows; a constant on the left side moves into the bounds.
    std::vector<int> count(static_cast<size_t>(num_col) + 1, 0);
    lp.row_lower_.reserve(static_cast<size_t>(num_row));
    lp.row_upper_.reserve(static_cast<size_t>(num_row));
    for (int i = 0; i < num_row; i++) {
        const lp_file::Constraint& con = *m.constraints[static_cast<size_t>(i)];
        lp.row_names_[static_cast<size_t>(i)] = con.expression->name;
        for (const lp_file::LinTerm& term : con.expression->linear_terms)
            count[static_cast<size_t>(term.variable->index) + 1]++;
        // For x + 3 <= 10 the upper bound becomes 10 - 3 = 7. An infinite bound stays infinite
        // under a finite constant.
        const double constant = con.expression->constant;
        lp.row_lower_.push_back(con.lower - constant);
        lp.row_upper_.push_back(con.upper - constant);
        if (!con.expression->quadratic_terms.empty()) {
            hgLogUser(log_options, HgLogType::kError, "Quadratic constraints not supported by LINH\n");
            return FilereaderRetcode::kParserError;
        }
    }

    // This comes before the matrix is built because the merge warnings below quote the row names.
    nameRows(log_options, lp);

    // The matrix, column-wise, in the order rows and terms are met.
    HgSparseMatrix& a = lp.a_matrix_;
    // Until here count[j + 1] held the number of terms of column j; the running sum turns count[j]
    // into that column's first position. Columns with 2, 0 and 3 terms give 0, 2, 0, 3 and then 0,
    // 2, 2, 5, so the last value is the total.
    for (size_t j = 0; j < static_cast<size_t>(num_col); j++) count[j + 1] += count[j];
    // A moving write position for each column. It is a copy because the merge below still needs
    // the unmoved starts in count.
    std::vector<int> next(count.begin(), count.end() - 1);
    const size_t num_entries = static_cast<size_t>(count.back());
    std::vector<int> index(num_entries);
    std::vector<double> value(num_entries);
    for (int i = 0; i < num_row; i++) {
        for (const lp_file::LinTerm& term : m.constraints[static_cast<size_t>(i)]->expression->linear_terms) {
            // Rows are visited in ascending order, so each column's entries end up sorted by row,
            // with repeats of a row side by side.
            const size_t k = static_cast<size_t>(next[static_cast<size_t>(term.variable->index)]++);
            index[k] = i;
            value[k] = term.coefficient;
        }
    }
    // Explicit zeros go; a row met more than once in a column gets the sum.
    std::vector<double> row_sum(static_cast<size_t>(num_row), 0.0);
    std::vector<int> row_count(static_cast<size_t>(num_row), 0);
    a.format_ = MatrixFormat::kColwise;
    a.num_col_ = num_col;
    a.num_row_ = num_row;
    a.start_.assign(1, 0);
    a.index_.clear();
    a.value_.clear();
    a.start_.reserve(static_cast<size_t>(num_col) + 1);
    a.index_.reserve(num_entries);
    a.value_.reserve(num_entries);
    int num_warnings = 0;
    int num_repeated = 0;
    int num_cancelled = 0;
    for (int j = 0; j < num_col; j++) {
        const size_t from = static_cast<size_t>(count[static_cast<size_t>(j)]);
        const size_t to = static_cast<size_t>(count[static_cast<size_t>(j) + 1]);
        // The first pass over the column adds up its values by row, the second writes each row
        // once. Both work arrays have num_row entries and are zero at the start of each column, so
        // the cost of a column depends on its own terms and not on the number of rows.
        for (size_t k = from; k < to; k++) {
            if (value[k] == 0) continue;
            row_sum[static_cast<size_t>(index[k])] += value[k];
            row_count[static_cast<size_t>(index[k])]++;
        }
        for (size_t k = from; k < to; k++) {
            const size_t row = static_cast<size_t>(index[k]);
            // The count is 0 for a row whose values here were all explicit zeros, and for a row
            // already written by an earlier entry of this column.
            if (row_count[row] == 0) continue;
            const double sum = row_sum[row];
            // Values 2 and -2 in one row cancel and leave no entry, though they still count as a
            // repetition below. A sum that is not a number compares unequal to 0, so it is stored
            // and found by the check at the end.
            if (sum != 0) {
                a.index_.push_back(index[k]);
                a.value_.push_back(sum);
            }
            if (row_count[row] > 1) {
                if (num_warnings < kMaxMergeWarnings) {
                    const char* row_name = lp.row_names_.empty() ? "" : lp.row_names_[row].c_str();
                    hgLogUser(log_options, HgLogType::kWarning,
                              "Column %d (name \"%s\") occurs %d times in row %d (name \"%s\"): values summed to "
                              "%g\n",
                              j, lp.col_names_[static_cast<size_t>(j)].c_str(), row_count[row], index[k], row_name,
                              sum);
                }
                // This counts past the limit on purpose, as the number of skipped warnings is
                // worked out from it later.
                num_warnings++;
                // Only the surplus terms count: a variable met 3 times in a row adds 2.
                num_repeated += row_count[row] - 1;
                if (sum == 0) num_cancelled++;
            }
            // Clearing the row does two things: later entries of the same row in this column are
            // passed over, and the arrays are zero again for the next column.
            row_sum[row] = 0;
            row_count[row] = 0;
        }
        a.start_.push_back(static_cast<int>(a.index_.size()));
    }
    lp.sense_ = m.sense == lp_file::LpObjSense::kMaximize ? ObjSense::kMaximize : ObjSense::kMinimize;
    // Sums of infinities of both signs (repeated terms, a constant moved
    // into the sides) are no numbers: the model is refused.
    auto hasNan = [](const std::vector<double>& values) {
        return std::any_of(values.begin(), values.end(), [](double v) { return std::isnan(v); });
    };
    // The test has to follow the merging and the shift of the row bounds, since these sums are
    // what can turn infinities into a value that is not a number.
    if (std::isnan(lp.offset_) || hasNan(lp.col_cost_) || hasNan(lp.row_lower_) || hasNan(lp.row_upper_) ||
        hasNan(a.value_)) {
        hgLogUser(log_options, HgLogType::kError, "LP file gives a value that is not a number\n");
        return FilereaderRetcode::kParserError;
    }
    // With 13 merged rows, 10 were logged one by one and this reports the other 3.
    if (num_warnings > kMaxMergeWarnings) {
        const int skipped = num_warnings - kMaxMergeWarnings;
        hgLogUser(log_options, HgLogType::kInfo, "Skipped %d further warning%s of this kind\n", skipped,
                  plural(skipped));
    }
    if (num_repeated > 0) {
        hgLogUser(log_options, HgLogType::kWarning,
                  "lp file contains %d repeated variable%s in constraints: summing them yielded %d cancellation%s\n",
                  num_repeated, plural(num_repeated), num_cancelled, plural(num_cancelled));
        // The model is complete in this case too; the code only tells the caller that terms were
        // summed.
        return FilereaderRetcode::kWarning;
    }
    return FilereaderRetcode::kOk;
}

}  // namespace

// The parser reports failure by throwing std::invalid_argument, which is turned into a return code
// here; an exception of another type passes on to the caller. Notes of an earlier read are cleared
// first, so a failed parse does not show them. The parser's notes are stored before convert runs
// and therefore stay even if convert refuses the model.
FilereaderRetcode FilereaderLp::readModelFromFile(const HgOptions& options, std::string filename, HgModel& model) {
    try {
        notes_.clear();
        const lp_file::Model m = lp_file::readinstance(filename);
        notes_ = m.notes;
        if (m.ends_without_end)
            notes_.push_back("LP file <" + filename +
                             "> ends without <end>: it may be cut short, and the model is read as it stands");
        return convert(options, m, model);
    } catch (const std::invalid_argument& fault) {
        // The exception does not tell a missing file from a malformed one, so the file is opened
        // once more to find out. A name that cannot be opened counts as not found, whatever the
        // reason.
        std::ifstream probe(filename);
        if (!probe.is_open()) return FilereaderRetcode::kFileNotFound;
        // The fault's line and what is wrong there, before the code's text.
        if (std::string(fault.what()) != lp_file::kLpReadFailure)
            hgLogUser(options.log_options, HgLogType::kError, "%s\n", fault.what());
        return FilereaderRetcode::kParserError;
    }
}

// ---- writer ----

namespace {

// The parameter is unsigned because std::isalnum is undefined for negative values other than EOF,
// and because a plain char may be signed, in which case the cases from 0xE2 on would not match.
bool isLegalLpNameChar(unsigned char c) {
    if (std::isalnum(c)) return true;
    switch (c) {
        case '.':
        case '!':
        case '"':
        case '#':
        case '$':
        case '%':
        case '&':
        case '(':
        case ')':
        case ',':
        case ';':
        case '?':
        case '@':
        case '_':
        case '{':
        case '}':
        case '~':
        case 0xE2:
        case 0x80:
        case 0x98:
        case 0x99: return true;
        default: return false;
    }
}

// Whether the LP reader would read `name` as one name: legal characters
// only, no leading digit or ".", no keyword, no word that reads as a
// number ("inf...", "nan..."), no leading ";" (a comment).
bool readsAsOneName(const std::string& name) {
    if (name.empty()) return false;
    for (const char c : name)
        if (!isLegalLpNameChar(static_cast<unsigned char>(c))) return false;
    const unsigned char first = static_cast<unsigned char>(name[0]);
    // The name is not empty here, so reading its first character is valid.
    if (std::isdigit(first) || first == '.' || first == ';') return false;
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The whole prefix is refused, not just the number words: "info" and "nancy" fail as well and
    // are written with "_" in front.
    if (lower.compare(0, 3, "inf") == 0 || lower.compare(0, 3, "nan") == 0) return false;
    // Every word the format reads otherwise, titles and sense words
    // included, from the one table of the readers.
    return !zb::format_words::is_lp_reserved(lower);
}

// A name the LP reader reads as one name: "_" for every illegal character,
// "_" in front of a name that may not begin the way it does.
std::string repairedLpName(const std::string& name) {
    // The characters are replaced before the test, so the test can then fail only because of an
    // empty name, its beginning or a reserved word. "a b" becomes "a_b", "2x" becomes "_2x", and
    // "2 x" needs both steps and becomes "_2_x".
    std::string repaired = name;
    for (char& c : repaired)
        if (!isLegalLpNameChar(static_cast<unsigned char>(c))) c = '_';
    if (!readsAsOneName(repaired)) repaired.insert(0, "_");
    return repaired;
}

std::vector<std::string> writableLpNames(const std::vector<std::string>& names) {
    return writableNames(names, readsAsOneName, repairedLpName);
}

}  // namespace

// Compares each list of names with its written form, position by position, so the two lists of a
// pair must have the same length and order. Columns are counted before rows, so the example in the
// note is a column whenever one was changed. One note covers all changes, and none is added when
// there are none.
void FilereaderLp::noteChangedNames(const std::string& filename, const std::vector<std::string>& cols,
                                    const std::vector<std::string>& written_cols, const std::vector<std::string>& rows,
                                    const std::vector<std::string>& written_rows) {
    int changed = 0;
    std::string first;
    auto count = [&](const std::vector<std::string>& names, const std::vector<std::string>& written) {
        for (size_t k = 0; k < names.size(); k++) {
            if (names[k] == written[k]) continue;
            if (changed++ == 0) first = "<" + names[k] + "> as <" + written[k] + ">";
        }
    };
    count(cols, written_cols);
    count(rows, written_rows);
    if (changed == 0) return;
    notes_.push_back(
        "LP file <" + filename + ">: " + std::to_string(changed) + " name" + plural(changed) +
        " the format cannot hold (a blank or a character it does not take, or a word it reads otherwise) " +
        (changed == 1 ? "is" : "are") + " written changed, " + (changed == 1 ? "" : "the first ") + first +
        "; the other names are written as they are");
}

// Without force, nothing is written until the buffer holds 65536 bytes, which keeps the many small
// pieces from costing a call each. The buffer is emptied even after a short write, so the text in
// it cannot be written a second time.
bool FilereaderLp::flush(bool force) {
    if (buffer_.size() < (1u << 16) && !force) return true;
    const bool ok = std::fwrite(buffer_.data(), 1, buffer_.size(), file_) == buffer_.size();
    buffer_.clear();
    return ok;
}

// A line is broken only between pieces, never inside one, so a name or a number has to be passed
// whole. With 555 characters on the line, a piece of 4 still fits, while one of 5 would reach 560
// and starts a new line.
void FilereaderLp::writeToFile(const std::string& piece) {
    const int n = static_cast<int>(piece.size());
    if (line_length_ + n < kLpLineLimit) {
        line_length_ += n;
    } else {
        buffer_.push_back('\n');
        line_length_ = n;
    }
    buffer_ += piece;
    flush(false);
}

// Line ends have to go through here: a newline inside a piece would leave line_length_ counting on
// from the old line.
void FilereaderLp::writeToFileLineEnd() {
    buffer_.push_back('\n');
    line_length_ = 0;
}

// The leading space is part of the piece, so the value stays separated from what precedes it. A
// forced sign lets the value follow another term as part of a sum.
void FilereaderLp::writeToFileValue(double value, bool force_sign) {
    std::string piece = " ";
    appendDouble15(piece, value, force_sign);
    writeToFile(piece);
}

void FilereaderLp::writeToFileVar(const std::string& name) { writeToFile(" " + name); }

// The matrix must be row-wise: start_ is indexed by row and index_ holds columns. Stored zeros are
// written too, so each column with an entry is named in the file.
void FilereaderLp::writeToFileMatrixRow(int row, const HgSparseMatrix& row_matrix,
                                        const std::vector<std::string>& col_names) {
    for (int k = row_matrix.start_[static_cast<size_t>(row)]; k < row_matrix.start_[static_cast<size_t>(row) + 1];
         k++) {
        writeToFileValue(row_matrix.value_[static_cast<size_t>(k)], true);
        writeToFileVar(col_names[static_cast<size_t>(row_matrix.index_[static_cast<size_t>(k)])]);
    }
}

void FilereaderLp::writeRows(const HgLp& lp, const HgSparseMatrix& ar, const std::vector<std::string>& col_names,
                             const std::vector<std::string>& row_names) {
    writeToFile("st");
    writeToFileLineEnd();
    for (int i = 0; i < lp.num_row_; i++) {
        const double lower = lp.row_lower_[static_cast<size_t>(i)];
        const double upper = lp.row_upper_[static_cast<size_t>(i)];
        const std::string& name = row_names[static_cast<size_t>(i)];
        // Writes one complete line for row i. The suffix follows the name directly, as the colon
        // alone or with letters that tell the two lines of a ranged row apart.
        auto constraint = [&](const char* suffix, const char* comparison, double rhs) {
            writeToFileVar(name);
            writeToFile(suffix);
            writeToFileMatrixRow(i, ar, col_names);
            writeToFile(comparison);
            writeToFileValue(rhs, true);
            writeToFileLineEnd();
        };
        if (lower == upper) {
            constraint(":", " =", lower);
        } else if (lower > -kHgInf) {
            // A row c with 1 <= x <= 5 takes two lines, named "clo" with >= 1 and "cup" with <= 5.
            // With only a lower bound it keeps its own name and takes one line.
            const bool ranged = upper < kHgInf;
            constraint(ranged ? "lo:" : ":", " >=", lower);
            if (ranged) constraint("up:", " <=", upper);
        } else if (upper < kHgInf) {
            constraint(":", " <=", upper);
        } else {
            // A free row keeps its place in the file.
            constraint(":", " >=", -kHgInf);
        }
    }
}

// Writes only bounds that differ from the format's default of 0 to infinity, except for columns
// that `named` reports as absent from the other sections.
void FilereaderLp::writeBounds(const HgLp& lp, const std::vector<bool>& named,
                               const std::vector<std::string>& col_names) {
    writeToFile("bounds");
    writeToFileLineEnd();
    for (int j = 0; j < lp.num_col_; j++) {
        const double lower = lp.col_lower_[static_cast<size_t>(j)];
        const double upper = lp.col_upper_[static_cast<size_t>(j)];
        const std::string& name = col_names[static_cast<size_t>(j)];
        if (lower == 0 && upper == kHgInf) {
            // A column named nowhere else keeps its place in the file.
            if (named[static_cast<size_t>(j)]) continue;
            writeToFileVar(name);
            writeToFile(" >= 0");
            writeToFileLineEnd();
            continue;
        }
        if (lower == -kHgInf && upper == kHgInf) {
            writeToFileVar(name);
            writeToFile(" free");
        } else if (lower == upper) {
            writeToFileVar(name);
            writeToFile(" =");
            writeToFileValue(upper, false);
        } else {
            // A lower bound of 0 is the default and is left out: 0 to 5 gives "x <= 5". Minus
            // infinity differs from 0 and is written, since "x <= 5" alone would be read with the
            // lower bound 0.
            if (lower != 0) {
                writeToFileValue(lower, false);
                writeToFile(" <=");
            }
            writeToFileVar(name);
            if (upper < kHgInf) {
                writeToFile(" <=");
                writeToFileValue(upper, false);
            }
        }
        writeToFileLineEnd();
    }
}

HgStatus FilereaderLp::writeModelToFile(const HgOptions& options, std::string filename, const HgModel& model) {
    const HgLp& lp = model.lp_;
    const HgHessian& hessian = model.hessian_;
    notes_.clear();
    const auto all_named = [](const std::vector<std::string>& names, int count) {
        return static_cast<int>(names.size()) == count &&
               std::none_of(names.begin(), names.end(), [](const std::string& name) { return name.empty(); });
    };
    // Unnamed or wrongly counted columns and rows are refused before the file is opened, so a file
    // already there is not truncated. This includes a model whose row names nameRows has cleared,
    // if it has rows.
    if (!all_named(lp.col_names_, lp.num_col_) || !all_named(lp.row_names_, lp.num_row_)) return HgStatus::kError;
    const std::vector<std::string> col_names = writableLpNames(lp.col_names_);
    const std::vector<std::string> row_names = writableLpNames(lp.row_names_);
    noteChangedNames(filename, lp.col_names_, col_names, lp.row_names_, row_names);
    // The model is const and its matrix may be column-wise, so the reordering is done on a copy.
    // The dimensions come from the LP, whose counts the loops here run over.
    HgSparseMatrix ar = lp.a_matrix_;
    ar.num_col_ = lp.num_col_;
    ar.num_row_ = lp.num_row_;
    ar.ensureRowwise();

    // From here to fclose there is no early return; one added in between would leave the file open
    // and file_ set.
    file_ = std::fopen(filename.c_str(), "w");
    if (file_ == nullptr) {
        hgLogUser(options.log_options, HgLogType::kError, "Cannot open file %s\n", filename.c_str());
        return HgStatus::kError;
    }
    line_length_ = 0;
    buffer_.clear();
    writeToFile("\\ File written by LINH .lp file handler");
    writeToFileLineEnd();
    writeToFile(lp.sense_ == ObjSense::kMinimize ? "min" : "max");
    writeToFileLineEnd();
    writeToFile(" obj:");
    for (int j = 0; j < lp.num_col_; j++) {
        const double cost = lp.col_cost_[static_cast<size_t>(j)];
        // Columns without a cost are left out here; if nothing else names them, writeBounds does.
        if (cost == 0) continue;
        writeToFileValue(cost, true);
        writeToFileVar(col_names[static_cast<size_t>(j)]);
    }
    writeToFile(" ");
    if (hessian.dim_ != 0) {
        writeToFile("+ [");
        for (int i = 0; i < hessian.dim_; i++) {
            for (int k = hessian.start_[static_cast<size_t>(i)]; k < hessian.start_[static_cast<size_t>(i) + 1]; k++) {
                const int r = hessian.index_[static_cast<size_t>(k)];
                // Entry (r, i) with r < i mirrors one taken from column r, so each pair is written
                // once. The doubling below makes up for the half that is skipped: 2 at both places
                // is written as 4 x * y inside the bracket. Diagonal entries have no mirror and
                // keep their value.
                if (r < i) continue;
                double value = hessian.value_[static_cast<size_t>(k)];
                if (r != i) value *= 2;
                if (value == 0) continue;
                writeToFileValue(value, true);
                writeToFileVar(col_names[static_cast<size_t>(i)]);
                writeToFile(" *");
                writeToFileVar(col_names[static_cast<size_t>(r)]);
            }
        }
        writeToFile("  ]/2 ");
    }
    if (lp.offset_ != 0) writeToFileValue(lp.offset_, true);
    writeToFileLineEnd();

    writeRows(lp, ar, col_names, row_names);
    // Columns that no other line names: the objective, the matrix, the
    // Hessian and the type sections.
    std::vector<bool> named(static_cast<size_t>(lp.num_col_), false);
    for (int j = 0; j < lp.num_col_; j++)
        named[static_cast<size_t>(j)] =
            lp.col_cost_[static_cast<size_t>(j)] != 0 ||
            (!lp.integrality_.empty() && lp.integrality_[static_cast<size_t>(j)] != HgVarType::kContinuous);
    // After ensureRowwise the indices of ar are columns. Stored zeros count as naming a column,
    // because writeToFileMatrixRow writes them.
    for (int k = 0; k < ar.numNz(); k++) named[static_cast<size_t>(ar.index_[static_cast<size_t>(k)])] = true;
    for (int i = 0; i < hessian.dim_; i++)
        for (int k = hessian.start_[static_cast<size_t>(i)]; k < hessian.start_[static_cast<size_t>(i) + 1]; k++) {
            const int r = hessian.index_[static_cast<size_t>(k)];
            // These are the same tests as in the writing of the bracket and must stay the same: a
            // column marked here but not written there would be missing from the file.
            if (r < i || hessian.value_[static_cast<size_t>(k)] == 0) continue;
            named[static_cast<size_t>(i)] = true;
            named[static_cast<size_t>(r)] = true;
        }

    writeBounds(lp, named, col_names);
    if (!lp.integrality_.empty()) {
        // The section words every LP reader knows, and a section only
        // where it lists a column (a reader that does not know a short
        // word takes it for a column's name and drops the types).
        auto section = [&](const char* keyword, auto select) {
            bool titled = false;
            for (int j = 0; j < lp.num_col_; j++) {
                if (!select(j)) continue;
                if (!titled) {
                    writeToFile(keyword);
                    writeToFileLineEnd();
                    titled = true;
                }
                writeToFileVar(col_names[static_cast<size_t>(j)]);
                writeToFileLineEnd();
            }
        };
        // The bounds decide between the two integer sections: 0 to 1 goes under Binaries, 0 to 5
        // under Generals. Bounds of other than exactly 0 and 1, such as 1 to 1, also mean
        // Generals.
        auto binary = [&](int j) {
            return lp.col_lower_[static_cast<size_t>(j)] == 0 && lp.col_upper_[static_cast<size_t>(j)] == 1;
        };
        section("Binaries",
                [&](int j) { return lp.integrality_[static_cast<size_t>(j)] == HgVarType::kInteger && binary(j); });
        // A semi-integer column is listed under Generals and
        // Semi-continuous, which reads back as semi-integer.
        section("Generals", [&](int j) {
            const HgVarType type = lp.integrality_[static_cast<size_t>(j)];
            return (type == HgVarType::kInteger && !binary(j)) || type == HgVarType::kSemiInteger;
        });
        section("Semi-continuous", [&](int j) {
            const HgVarType type = lp.integrality_[static_cast<size_t>(j)];
            return type == HgVarType::kSemiContinuous || type == HgVarType::kSemiInteger;
        });
    }
    // Without this word a later read would add the note that the file may be cut short.
    writeToFile("end");
    writeToFileLineEnd();
    // The rest of the buffer has to go out before the file is closed. The file is closed even if
    // that write failed, and the result of closing counts too, because the C library may write its
    // own buffered data only then.
    const bool written = flush(true);
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!written || !closed) {
        hgLogUser(options.log_options, HgLogType::kError, "Cannot write file %s\n", filename.c_str());
        return HgStatus::kError;
    }
    return HgStatus::kOk;
}

}  // namespace linh

/*
 * Reads fixed-format MPS files into a model with a linear or quadratic objective, and writes a
 * model back as fixed or free MPS text. On reading, FixedLines cuts data lines into fields,
 * FixedMpsReader sends them to the routine of their section, and finish() turns what was collected
 * into row bounds, a columnwise matrix and a Hessian. Name fields keep their 8 characters, blanks
 * included, while they serve as keys, and are trimmed for the model and for messages. On writing,
 * writeModelAsMps() repairs names and picks the format, then writeMps() derives row types,
 * right-hand sides and ranges and sends the text through one buffer.
 */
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
    // kEnd means that the input has run out; an ENDATA line comes back as kHeader like other
    // section headers. kError is returned after its message has been logged, so callers just have
    // to stop.
    enum class Kind { kData, kHeader, kEnd, kError };

    // Keeps references to the stream and the log options, so both must outlive this object.
    FixedLines(std::istream& file, const HgLogOptions& log_options) : file_(file), log_options_(log_options) {}

    // Set by the INTORG and INTEND lines and kept from one call of next() to the following ones;
    // columnLine() copies it into each column that it starts.
    HgVarType marker = HgVarType::kContinuous;
    // Integer markers count in the COLUMNS section only; elsewhere a name
    // field may hold the text 'MARKER.
    bool markers = false;
    // Whether the data lines are records of fields (not the word of
    // OBJSENSE or a line under NAME), whose gaps must then be blank.
    bool records = false;
    // Text of the last line read. It stays available because header() looks in it for the OBJSENSE
    // word or a row name, and next() takes a second pair from it.
    std::string line;
    // Header: its first word. Data: the type field (positions 1 and 2,
    // trimmed), the name fields (8 characters, blanks kept) and the value.
    std::string header;
    // Lines read so far, for messages.
    int line_number = 0;
    // For the second pair of a line only name2 and value are replaced, so type and name1 still
    // hold what the first pair gave.
    std::string type;
    std::string name1;
    std::string name2;
    double value = 0.0;

    // Delivers one name and value pair per call, so a line with two pairs takes two calls. Blank
    // lines, lines of one character, comments and integer markers are passed over inside the loop.
    Kind next() {
        // The second pair of the line already held in `line`: its name is in positions 40 to 47
        // and its value starts at position 50. No new line is read, so line_number stays right for
        // messages.
        if (pending_) {
            pending_ = false;
            name2 = field(39, 8);
            return readValue(49) ? Kind::kData : Kind::kError;
        }
        while (true) {
            if (!getTextLine(file_, line)) return Kind::kEnd;
            line_number++;
            // Trailing blanks go first, so that the length of the line tells below how far its
            // text reaches.
            rtrim(line);
            if (line.size() <= 1 || line[0] == '*') continue;
            // Text in position 1 makes a line a header, so data lines have to start with a blank.
            if (!is_empty(line[0])) {
                header = line.substr(0, line.find_first_of(default_non_chars));
                return Kind::kHeader;
            }
            if (markers && field(14, 7) == "'MARKER") {
                // In a marker line 'MARKER' takes up indexes 14 to 21 with its quotes, so a search
                // from 22 finds the quote that opens INTORG or INTEND.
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
            // One check covers both pairs of the line, which is why the branch for the second pair
            // does not repeat it.
            if (records && !blankBetweenFields()) return Kind::kError;
            type = field(1, 2);
            trim(type);
            name1 = field(4, 8);
            name2 = field(14, 8);
            // A line whose text ends before position 25, such as a ROWS record, passes with the
            // value 0.
            if (!readValue(24)) return Kind::kError;
            // A second pair follows when text starts after the value and
            // the line reaches the third name field.
            pending_ = line.size() > 39 && !is_end(line, value_end_);
            return Kind::kData;
        }
    }

    // After ENDATA: the next line with text (nothing of it is read).
    bool nextTextLine() {
        while (getTextLine(file_, line)) {
            line_number++;
            const size_t first = line.find_first_not_of(" \t");
            if (first == std::string::npos || line[0] == '*') continue;
            return true;
        }
        return false;
    }

private:
    // The columns between the fields of a record (from 1: 1, 4, 13-14,
    // 23-24, 37-39 and 48-49) hold blanks: a field that starts a column
    // early would lose its first characters or be read as another field. A
    // first value longer than its field may run on into the gap after it.
    bool blankBetweenFields() {
        struct gap {
            size_t from;
            size_t to;
        };
        // Zero-based indexes with both ends included: {12, 13} means positions 13 and 14, hence
        // the 1 added in the message.
        static constexpr gap kGaps[] = {{3, 3}, {12, 13}, {22, 23}, {36, 38}, {47, 48}};
        for (const gap g : kGaps) {
            // The first value has indexes 24 to 35 for itself. A number of 15 characters fills 24
            // to 38 and so covers this gap, which is then excused; the other gaps are still
            // checked.
            if (g.from == 36 && first_word_end(line, 24) > 36) continue;
            // Columns that a short line does not reach count as blank.
            for (size_t k = g.from; k <= g.to && k < line.size(); k++) {
                if (is_empty(line[k])) continue;
                const std::string where =
                    g.from == g.to ? "position " + std::to_string(g.from + 1)
                                   : "positions " + std::to_string(g.from + 1) + "-" + std::to_string(g.to + 1);
                hgLogUser(log_options_, HgLogType::kError,
                          "MPS file line %d: %s must be blank in a fixed-format record (its fields start in "
                          "positions 2, 5, 15, 25, 40 and 50)\n",
                          line_number, where.c_str());
                return false;
            }
        }
        return true;
    }

    // `length` characters from `pos`, padded with blanks.
    std::string field(size_t pos, size_t length) const {
        // A field beyond the end of the line comes out as blanks, and a short one is filled up.
        // "R1" at the end of a line thus becomes R1 and six blanks, equal to the key stored for it
        // in ROWS.
        std::string text = pos < line.size() ? line.substr(pos, length) : std::string();
        if (length != std::string::npos && text.size() < length) text.append(length - text.size(), ' ');
        return text;
    }

    // The number that starts at or after `pos`, which must be a number as a
    // whole; a missing number reads as 0.
    bool readValue(size_t pos) {
        value = 0.0;
        // Without a number the end of the value is the end of the line, which leaves next() no
        // second pair to look for.
        value_end_ = line.size();
        if (is_end(line, pos)) return true;
        // The word is taken whole even if it is wider than its field, and the place where it ends
        // is where next() starts to look for a second pair.
        const std::string text = first_word(line, pos);
        value_end_ = first_word_end(line, pos);
        // NaN is refused like text that is no number, since it would otherwise get into costs,
        // matrix values or bounds.
        if (parseMpsNumber(text, value) && !std::isnan(value)) return true;
        hgLogUser(log_options_, HgLogType::kError, "Entry \"%s\" in line %d of MPS file is not a number\n",
                  text.c_str(), line_number);
        return false;
    }

    std::istream& file_;
    const HgLogOptions& log_options_;
    // Set while `line` holds a second pair that has not been handed out yet.
    bool pending_ = false;
    size_t value_end_ = 0;
};

bool isN(char type) { return type == 'N'; }

// One read of a fixed-format file: sections in any order, each data line
// handled by the routine of its section.
class FixedMpsReader {
public:
    // The parts of the model are held by reference and filled as lines arrive, so a failed read
    // can leave the model partly filled.
    FixedMpsReader(const HgLogOptions& log_options, std::istream& file, const std::string& filename, HgModel& model,
                   int mxNumRow, int mxNumCol, int keep_n_rows)
        : log_options_(log_options),
          file_name_(filename),
          lines_(file, log_options),
          lp_(model.lp_),
          hessian_(model.hessian_),
          mxNumRow_(mxNumRow),
          mxNumCol_(mxNumCol),
          keep_n_rows_(keep_n_rows) {}

    // Counts, offset, sense and objective name are reset here, but costs, integrality and the row
    // and column names are appended to. Those vectors must be empty in the model passed in.
    FilereaderRetcode read(bool& warning_issued) {
        lp_.num_row_ = 0;
        lp_.num_col_ = 0;
        lp_.cost_row_location_ = -1;
        lp_.offset_ = 0.0;
        lp_.sense_ = ObjSense::kMinimize;
        lp_.objective_name_.clear();
        bool ok = true;
        while (ok && !done_) {
            const FixedLines::Kind kind = lines_.next();
            if (kind == FixedLines::Kind::kError) return FilereaderRetcode::kParserError;
            // Input that stops without ENDATA is accepted: the loop ends and the model is finished
            // as usual.
            if (kind == FixedLines::Kind::kEnd) break;
            if (kind == FixedLines::Kind::kHeader) {
                ok = header();
            } else if (section_ == "ROWS") {
                ok = rowLine();
            } else if (section_ == "COLUMNS") {
                ok = columnLine();
            } else if (section_ == "RHS") {
                ok = rhsLine();
            } else if (section_ == "RANGES") {
                ok = rangeLine();
            } else if (section_ == "BOUNDS") {
                ok = boundLine();
            } else if (in_quadratic_) {
                ok = quadraticLine();
            }
            // Data lines before ROWS (under NAME) carry nothing.
        }
        // Needed for input that ends inside the quadratic section. After ENDATA, header() has
        // closed that section already and the call changes nothing.
        ok = ok && finishQuadratic();
        if (!ok) return FilereaderRetcode::kParserError;
        // Text after ENDATA is not parsed and does not fail the read; it just leads to a note.
        if (done_ && lines_.nextTextLine())
            notes.push_back(free_format_parser::textAfterEndNote(file_name_, lines_.line_number));
        // Closes COLUMNS when the input stops inside it and no header came to do so; in other
        // cases it returns at once.
        endColumns();
        finish();
        // Handed out on success only; after a parser error the caller keeps the false that
        // readMps() set.
        warning_issued = warning_issued_;
        return FilereaderRetcode::kOk;
    }

private:
    // The format must take exactly one int, the count.
    void warn(const char* format, int count) {
        warning_issued_ = true;
        hgLogUser(log_options_, HgLogType::kWarning, format, count);
    }

    // Closes the current section before opening the next. finishQuadratic() tests section_, so it
    // has to run while section_ still holds the old name. A return of false fails the whole read.
    bool header() {
        if (!finishQuadratic()) return false;
        in_quadratic_ = false;
        endColumns();
        section_ = lines_.header;
        // Both flags steer how next() treats the coming lines, so they are set before a line of
        // the new section is read.
        lines_.markers = section_ == "COLUMNS";
        lines_.records = section_ == "ROWS" || section_ == "COLUMNS" || section_ == "RHS" || section_ == "RANGES" ||
                         section_ == "BOUNDS" || (!section_.empty() && section_[0] == 'Q');
        if (section_ == "NAME") {
            hgLogDev(log_options_, HgLogType::kInfo, "readMPS: Read NAME    OK\n");
        } else if (section_ == "OBJSENSE") {
            // The sense on the header line, or the first word of the next
            // line.
            std::string sense = lines_.line.size() > 8 ? first_word(lines_.line, 8) : std::string();
            // In "OBJSENSE MAX" the word is found from index 8, just behind the keyword. A bare
            // header has nothing there, so the next line is read ahead.
            if (sense.empty()) {
                // A section without its word leaves the sense as it is.
                const FixedLines::Kind kind = lines_.next();
                // The line read ahead is itself a header and is handled here by recursion;
                // returning to read() would lose its section.
                if (kind == FixedLines::Kind::kHeader) return header();
                // The end of the input is no failure: read() meets it again on its next call and
                // leaves the loop. An error has been logged by now and gives false.
                if (kind != FixedLines::Kind::kData) return kind == FixedLines::Kind::kEnd;
                sense = first_word(lines_.line, 0);
            }
            if (!free_format_parser::readMpsSense(log_options_, sense, lines_.line_number, lp_.sense_)) return false;
            hgLogDev(log_options_, HgLogType::kInfo, "readMPS: Read OBJSENSE OK\n");
        } else if (section_ == "COLUMNS") {
            // An empty previous_col_ makes the first data line of the section start a column.
            in_columns_ = true;
            previous_col_.clear();
        } else if (section_[0] == 'Q') {
            bool skip = false;
            if (!quadraticRow(skip)) return false;
            // With in_quadratic_ left false, read() finds no routine for these data lines and
            // drops them, though next() still checks their layout and numbers.
            if (skip) return true;  // its data lines are passed over
            if (has_quadratic_) {
                hgLogUser(log_options_, HgLogType::kError, "MPS file has a second quadratic section %s\n",
                          section_.c_str());
                return false;
            }
            in_quadratic_ = true;
            has_quadratic_ = true;
            quad_first_ = quad_entries_.size();
        } else if (section_ == "ENDATA") {
            hgLogDev(log_options_, HgLogType::kInfo, "readMPS: Read ENDATA  OK\n");
            done_ = true;
        } else if (section_ != "ROWS" && section_ != "RHS" && section_ != "RANGES" && section_ != "BOUNDS") {
            hgLogUser(log_options_, HgLogType::kError,
                      "MPS file reader cannot parse %s section in line %d: its records would be left out of the "
                      "model\n",
                      section_.c_str(), lines_.line_number);
            return false;
        }
        return true;
    }

    // The row a QSECTION or QCMATRIX header names: the objective's section
    // is read, the one of a further N row that is not kept is skipped
    // (`skip`), a constraint row's or an undefined row's is refused, since
    // its entries would otherwise be taken as the objective's.
    bool quadraticRow(bool& skip) {
        // Other Q sections, such as QUADOBJ and QMATRIX, are taken as the objective's without
        // looking for a row name.
        if (section_ != "QSECTION" && section_ != "QCMATRIX") return true;
        const size_t start = lines_.line.find_first_not_of(default_non_chars, section_.size());
        if (start == std::string::npos) {
            hgLogUser(log_options_, HgLogType::kError, "No row name given in argument of %s\n", section_.c_str());
            return false;
        }
        const std::string name = lines_.line.substr(start);
        std::string field = name;
        // Filled up to the width of the keys, so that "COST" on the header line matches the field
        // read in ROWS. A name longer than 8 characters matches no key and is reported as not
        // defined.
        if (field.size() < 8) field.append(8 - field.size(), ' ');
        if (has_objective_ && field == objective_field_) return true;
        const auto kind = row_kinds_.find(field);
        if (kind == row_kinds_.end()) {
            hgLogUser(log_options_, HgLogType::kError,
                      "Row name \"%s\" in line %d of the %s section header of MPS file is not defined (in ROWS "
                      "before it)\n",
                      name.c_str(), lines_.line_number, section_.c_str());
            return false;
        }
        // An N row lacks a row index when keep_n_rows_ is -1, because rowLine() then left it out.
        // An N row that was kept goes on to the refusal below.
        if (isN(kind->second) && row_index_.count(field) == 0) {
            skip = true;
            return true;
        }
        hgLogUser(log_options_, HgLogType::kError,
                  "Quadratic rows not supported by LINH: row \"%s\" in line %d of the %s section header of MPS file "
                  "is a constraint row\n",
                  name.c_str(), lines_.line_number, section_.c_str());
        return false;
    }

    bool rowLine() {
        const std::string& t = lines_.type;
        // The type has been trimmed, so its letter may stand in position 2 or 3, while two letters
        // or none are refused.
        if (t.size() != 1 || (t[0] != 'N' && t[0] != 'E' && t[0] != 'L' && t[0] != 'G')) {
            hgLogUser(log_options_, HgLogType::kError, "Entry \"%s\" in ROWS section of MPS file is unidentified\n",
                      t.c_str());
            return false;
        }
        std::string name = lines_.name1;
        trim(name);
        // A row name is given once: a second row of that name would take the
        // entries of the first, or leave its own behind. Only further N rows,
        // which constrain nothing, may repeat the name of an N row.
        const auto [seen, first_use] = row_kinds_.emplace(lines_.name1, t[0]);
        if (!first_use && !(isN(t[0]) && isN(seen->second))) {
            hgLogUser(log_options_, HgLogType::kError,
                      "Row name \"%s\" in line %d of MPS file is given to a second row\n", name.c_str(),
                      lines_.line_number);
            return false;
        }
        // The first N row becomes the objective and takes no row index. The location counts the
        // rows kept before it: with rows E, N, L the E row is 0, the location is 1 and the L row
        // gets index 1 too.
        if (isN(t[0]) && !has_objective_) {
            has_objective_ = true;
            objective_field_ = lines_.name1;
            lp_.objective_name_ = name;
            lp_.cost_row_location_ = num_row_;
            return true;
        }
        // The row gets no index, but row_kinds_ knows its name by now, so undefinedRow() can tell
        // its entries from those of an unknown row and let them pass.
        if (isN(t[0]) && keep_n_rows_ == -1) return true;
        // A limit of zero or less means no limit. The objective and dropped N rows do not count
        // towards it; a row beyond it fails the read.
        if (mxNumRow_ > 0 && num_row_ >= mxNumRow_) return false;
        // When the name of a kept N row is repeated, emplace leaves the first index in place, so
        // the second row stays without entries.
        row_index_.emplace(lines_.name1, num_row_);
        row_type_.push_back(t[0]);
        // -1 is no column index, so column 0 is not mistaken for one that already has an entry in
        // the row.
        row_mark_.push_back(-1);
        lp_.row_names_.push_back(name);
        num_row_++;
        return true;
    }

    bool columnLine() {
        // A change of the name field starts a column, so the lines of one column have to stand
        // together. If A, B and A come in turn, the second A becomes a third column.
        if (previous_col_.empty() || lines_.name1 != previous_col_) {
            if (mxNumCol_ > 0 && num_col_ >= mxNumCol_) return false;
            std::string name = lines_.name1;
            trim(name);
            // A repeated name keeps the index of its first column, and later bounds and quadratic
            // entries go there. The name is remembered for finish(), which then drops the column
            // names.
            const auto [it, inserted] = col_index_.emplace(lines_.name1, num_col_);
            if (!inserted && duplicate_col_.empty()) duplicate_col_ = name;
            num_col_++;
            lp_.col_cost_.push_back(0.0);
            // The start is the number of entries stored before the column. Columns with 2, 0 and 3
            // entries get 0, 2 and 2, and finish() adds the closing 5.
            a_start_.push_back(static_cast<int>(a_index_.size()));
            lp_.integrality_.push_back(lines_.marker);
            // A column between integer markers counts as binary until a BOUNDS line names it;
            // boundLine() then decides anew, and finish() sets [0, 1] where the flag is still on.
            binary_default_.push_back(lines_.marker == HgVarType::kInteger);
            lp_.col_names_.push_back(name);
            previous_col_ = lines_.name1;
        }
        const int col = num_col_ - 1;
        // The column exists by now, so a line with the value 0 is enough to define a column
        // without entries; writeMpsColumns() writes such lines. The row name on it is not looked
        // up.
        if (lines_.value == 0) return true;
        if (has_objective_ && lines_.name2 == objective_field_) {
            // A second cost of the column keeps the first, as a second
            // matrix value does.
            double& cost = lp_.col_cost_[static_cast<size_t>(col)];
            // Zeros were turned away above, so a cost other than 0 shows that an earlier line set
            // it.
            if (cost != 0) {
                repeatedCell();
            } else {
                cost = lines_.value;
            }
            return true;
        }
        const auto it = row_index_.find(lines_.name2);
        if (it == row_index_.end()) return undefinedRow("COLUMNS");
        const size_t row = static_cast<size_t>(it->second);
        // The lines of a column stand together, so the last column marked for a row is enough to
        // spot a second value without searching the entries stored so far.
        if (row_mark_[row] == col) {
            repeatedCell();
        } else if (!(isN(row_type_[row]) && keep_n_rows_ == 0)) {
            row_mark_[row] = col;
            a_index_.push_back(it->second);
            a_value_.push_back(lines_.value);
        }
        return true;
    }

    // A second value of one cell: dropped (the first stays), counted, and
    // the first one noted for the user with its line.
    void repeatedCell() {
        // The count is reported and reset by endColumns() for each COLUMNS section, whereas the
        // note is made once per read.
        duplicate_entries_++;
        if (repeated_cell_noted_) return;
        repeated_cell_noted_ = true;
        std::string row = lines_.name2;
        std::string column = lines_.name1;
        trim(row);
        trim(column);
        notes.push_back(free_format_parser::repeatedCellNote(file_name_, lines_.line_number, row, column));
    }

    void endColumns() {
        // The call comes with each header and at the end of the read; the flag keeps a section
        // from being reported twice.
        if (!in_columns_) return;
        in_columns_ = false;
        if (duplicate_entries_ > 0) warn("COLUMNS section: ignored %d duplicate matrix values\n", duplicate_entries_);
        duplicate_entries_ = 0;
        hgLogDev(log_options_, HgLogType::kInfo, "readMPS: Read COLUMNS OK\n");
    }

    // A record naming a row or column that is not (yet) defined: its value
    // would be lost, so the read fails with the line.
    bool undefinedRow(const char* section) const {
        // The entries of a further N row that is not kept are dropped.
        if (row_kinds_.count(lines_.name2) != 0 && isN(row_kinds_.at(lines_.name2))) return true;
        std::string name = lines_.name2;
        trim(name);
        hgLogUser(log_options_, HgLogType::kError,
                  "Row name \"%s\" in line %d of the %s section of MPS file is not defined (in ROWS before it)\n",
                  name.c_str(), lines_.line_number, section);
        return false;
    }

    // A record of `section` naming the column `field` that COLUMNS has not
    // (yet) defined: its value would be lost, so the read fails.
    bool undefinedColumn(const std::string& field, const char* section) const {
        std::string name = field;
        trim(name);
        free_format_parser::logUndefinedColumn(log_options_, name, lines_.line_number, section);
        return false;
    }

    bool rhsLine() {
        // Grows to the rows known so far and keeps the values already set, since more rows may be
        // defined after this section.
        rhs_.resize(static_cast<size_t>(num_row_), 0.0);
        if (has_objective_ && lines_.name2 == objective_field_) {
            hgLogDev(log_options_, HgLogType::kInfo,
                     "Using RHS value of %g for N-row in MPS file as negated objective offset\n", lines_.value);
            // A value of 5 on the objective gives the offset -5. The writer turns the sign in the
            // same way, so the offset survives writing and reading.
            lp_.offset_ = -lines_.value;
            return true;
        }
        const auto it = row_index_.find(lines_.name2);
        if (it == row_index_.end()) return undefinedRow("RHS");
        // A second value for a row replaces the first, unlike in COLUMNS, where the first one
        // stays.
        rhs_[static_cast<size_t>(it->second)] = lines_.value;
        return true;
    }

    bool rangeLine() {
        range_.resize(static_cast<size_t>(num_row_), 0.0);
        // Kept apart from the value because a range of 0 is not the same as no range: an L row
        // with right-hand side 10 becomes [10, 10] with it and [-infinity, 10] without.
        has_range_.resize(static_cast<size_t>(num_row_), false);
        const auto it = row_index_.find(lines_.name2);
        if (it == row_index_.end()) return undefinedRow("RANGES");
        range_[static_cast<size_t>(it->second)] = lines_.value;
        has_range_[static_cast<size_t>(it->second)] = true;
        return true;
    }

    bool boundLine() {
        // Columns start from [0, +infinity]. resize fills in just the new ones, so bounds from
        // earlier lines stay.
        lp_.col_lower_.resize(static_cast<size_t>(num_col_), 0.0);
        lp_.col_upper_.resize(static_cast<size_t>(num_col_), kHgInf);
        lower_given_.resize(static_cast<size_t>(num_col_), false);
        const MpsBound* bound = findMpsBound(lines_.type);
        if (bound == nullptr) {
            hgLogUser(log_options_, HgLogType::kError, "Entry in BOUNDS section of MPS file is of type \"%s\"\n",
                      lines_.type.c_str());
            return false;
        }
        const auto it = col_index_.find(lines_.name2);
        if (it == col_index_.end()) return undefinedColumn(lines_.name2, "BOUNDS");
        const size_t c = static_cast<size_t>(it->second);
        // An entry other than BV ends the [0, 1] default of an integer column. One that gets just
        // an upper bound of 10 ends up as [0, 10], as its bounds start from [0, +infinity].
        binary_default_[c] = bound->kind == MpsBoundKind::kBv;
        free_format_parser::applyMpsBound(bound->kind, lines_.value, lp_.col_lower_[c], lp_.col_upper_[c],
                                          lp_.integrality_[c]);
        if (free_format_parser::applyNegativeUpperBound(log_options_, bound->kind, lines_.value, lower_given_[c],
                                                        lp_.col_names_[c], lp_.col_lower_[c])) {
            warning_issued_ = true;
            // One note per read is enough, while the warning flag is set for each such bound.
            if (!negative_bound_noted_)
                notes.push_back(free_format_parser::negativeUpperBoundNote(file_name_, lines_.line_number,
                                                                           lp_.col_names_[c], lines_.value));
            negative_bound_noted_ = true;
        }
        // Set after the check above, which has to know whether an earlier line gave the lower
        // bound.
        if (bound->sets_lower) lower_given_[c] = true;
        if (free_format_parser::isFractionalIntegerBound(bound->kind, lines_.value)) {
            warning_issued_ = true;
            hgLogUser(log_options_, HgLogType::kWarning, "Bound for LI/UI/SI column \"%s\" is %g: not integer\n",
                      lp_.col_names_[c].c_str(), lines_.value);
        }
        return true;
    }

    // An entry of the objective's Hessian, in any order: QMATRIX and
    // QSECTION list the symmetric matrix (QSECTION may give one triangle of
    // it), QUADOBJ its lower triangle, each entry standing for its mirror
    // too; as on the free reader.
    bool quadraticLine() {
        // Both names are looked up before the value is tested, so an undefined column fails the
        // read even on a line with the value 0.
        const auto jt = col_index_.find(lines_.name1);
        const auto it = col_index_.find(lines_.name2);
        if (jt == col_index_.end()) return undefinedColumn(lines_.name1, section_.c_str());
        if (it == col_index_.end()) return undefinedColumn(lines_.name2, section_.c_str());
        if (lines_.value == 0) return true;
        const int col = jt->second;
        const int row = it->second;
        quad_entries_.emplace_back(row, col, lines_.value);
        // An entry of 2 in row 3 and column 1 is stored as (3, 1, 2) and (1, 3, 2). A diagonal
        // entry is its own mirror and goes in once.
        if (section_ == "QUADOBJ" && row != col) quad_entries_.emplace_back(col, row, lines_.value);
        return true;
    }

    // QSECTION is treated as a whole, because its entries must be in before it shows whether one
    // triangle or both were given. QUADOBJ was mirrored line by line and QMATRIX is taken as
    // listed.
    bool finishQuadratic() {
        if (in_quadratic_ && section_ == "QSECTION")
            free_format_parser::symmetrizeQuadEntries(quad_entries_, quad_first_);
        return true;
    }

    // Runs once, after the last line. The collected vectors are moved into the model, so no more
    // lines can be handled afterwards.
    void finish() {
        lp_.num_row_ = num_row_;
        lp_.num_col_ = num_col_;
        // The closing entry lets the last column, too, span from its own start to the following
        // one; with no columns it is the single start 0.
        a_start_.push_back(static_cast<int>(a_index_.size()));
        HgSparseMatrix& a = lp_.a_matrix_;
        a.format_ = MatrixFormat::kColwise;
        a.num_col_ = num_col_;
        a.num_row_ = num_row_;
        a.start_ = std::move(a_start_);
        a.index_ = std::move(a_index_);
        a.value_ = std::move(a_value_);
        finishRows();
        free_format_parser::buildSquareHessian(quad_entries_, num_col_, hessian_);
        // Fills in columns that boundLine() has not reached, for instance in a file without
        // BOUNDS.
        lp_.col_lower_.resize(static_cast<size_t>(num_col_), 0.0);
        lp_.col_upper_.resize(static_cast<size_t>(num_col_), kHgInf);
        int num_int = 0;
        for (size_t j = 0; j < static_cast<size_t>(num_col_); j++) {
            // Holds for integer columns that no BOUNDS line named and for those whose last entry
            // was BV. It comes after the resize above, so it overrides whatever bounds they have.
            if (binary_default_[j]) {
                lp_.col_lower_[j] = 0.0;
                lp_.col_upper_[j] = 1.0;
            }
            if (lp_.integrality_[j] != HgVarType::kContinuous) num_int++;
        }
        // The names go as late as this because boundLine() uses them in its messages. The columns
        // themselves stay, both with their entries.
        if (!duplicate_col_.empty()) {
            warning_issued_ = true;
            hgLogUser(log_options_, HgLogType::kWarning,
                      "Column name \"%s\" occurs more than once: column names dropped\n", duplicate_col_.c_str());
            lp_.col_names_.clear();
        }
        hgLogDev(log_options_, HgLogType::kInfo, "readMPS: Model has %d rows and %d columns with %d integer\n",
                 num_row_, num_col_, num_int);
        // An empty vector stands for a model with continuous columns only; the writer below reads
        // it that way too.
        if (num_int == 0) lp_.integrality_.clear();
    }

    // Row bounds from the types, right-hand sides and ranges.
    void finishRows() {
        const size_t num_row = static_cast<size_t>(num_row_);
        // Rows that no RHS or RANGES line named get the right-hand side 0 and no range.
        rhs_.resize(num_row, 0.0);
        range_.resize(num_row, 0.0);
        has_range_.resize(num_row, false);
        lp_.row_lower_.resize(num_row);
        lp_.row_upper_.resize(num_row);
        for (size_t i = 0; i < num_row; i++) {
            const double b = rhs_[i];
            const char t = row_type_[i];
            double& lower = lp_.row_lower_[i];
            double& upper = lp_.row_upper_[i];
            if (has_range_[i]) {
                // With right-hand side 10 and range 4, an L row becomes [6, 10] and a G row [10,
                // 14]; the sign is ignored for them. On an E row the sign picks the side: -4 gives
                // [6, 10] and 4 gives [10, 14].
                const double r = std::fabs(range_[i]);
                const bool below = t == 'L' || (t == 'E' && range_[i] < 0);
                lower = below ? b - r : b;
                upper = below ? b : b + r;
            } else {
                // E sets both sides, G the lower and L the upper one. An N row passes neither test
                // and stays free.
                lower = t == 'E' || t == 'G' ? b : -kHgInf;
                upper = t == 'E' || t == 'L' ? b : kHgInf;
            }
        }
    }

public:
    // Notes to the user on the read.
    std::vector<std::string> notes;

private:
    const HgLogOptions& log_options_;
    const std::string file_name_;
    FixedLines lines_;
    HgLp& lp_;
    HgHessian& hessian_;
    const int mxNumRow_;
    const int mxNumCol_;
    // Treatment of the N rows after the first: -1 leaves them out, 0 keeps them as rows without
    // entries, and other values keep their entries as well.
    const int keep_n_rows_;
    bool warning_issued_ = false;
    bool negative_bound_noted_ = false;
    bool repeated_cell_noted_ = false;
    bool done_ = false;
    std::string section_;
    // From the 8-character name field to the row's index in the model; it holds kept rows only.
    std::unordered_map<std::string, int> row_index_;
    // Every name field of the ROWS section, with its row type.
    std::unordered_map<std::string, char> row_kinds_;
    std::unordered_map<std::string, int> col_index_;
    // Compared with a record's name before row_index_ is searched, since the objective has no
    // index there.
    std::string objective_field_;
    bool has_objective_ = false;
    std::vector<char> row_type_;
    std::vector<double> rhs_;
    std::vector<double> range_;
    std::vector<bool> has_range_;
    // Per column, whether finish() is to set its bounds to [0, 1].
    std::vector<bool> binary_default_;
    // Per column, whether a BOUNDS entry gave its lower bound.
    std::vector<bool> lower_given_;
    // Per row, the last column with an entry in it.
    std::vector<int> row_mark_;
    std::vector<int> a_start_;
    std::vector<int> a_index_;
    std::vector<double> a_value_;
    int num_row_ = 0;
    int num_col_ = 0;
    std::string previous_col_;
    int duplicate_entries_ = 0;
    // The first column name found twice, or empty if there is none.
    std::string duplicate_col_;
    bool in_columns_ = false;
    bool in_quadratic_ = false;
    bool has_quadratic_ = false;
    // The entries of the quadratic section, and where its own begin.
    free_format_parser::QuadEntries quad_entries_;
    size_t quad_first_ = 0;
};

}  // namespace

// `notes` may be null. If given, it is overwritten, after a parser error as well, but it is left
// alone when the file cannot be opened.
FilereaderRetcode readMps(const HgLogOptions& log_options, const std::string& filename, int mxNumRow, int mxNumCol,
                          HgModel& model, bool& warning_issued, int keep_n_rows, std::vector<std::string>* notes) {
    warning_issued = false;
    hgLogDev(log_options, HgLogType::kInfo, "readMPS: Trying to open file %s\n", filename.c_str());
    // Binary mode hands the bytes over as they are, without the line end translation that some
    // platforms do in text mode.
    std::ifstream file(filename, std::ios::in | std::ios::binary);
    if (!file.is_open()) {
        hgLogDev(log_options, HgLogType::kInfo, "readMPS: Not opened file OK\n");
        return FilereaderRetcode::kFileNotFound;
    }
    hgLogDev(log_options, HgLogType::kInfo, "readMPS: Opened file  OK\n");
    // A mark left in place would become part of the first word, and a NAME header would then be
    // refused as an unknown section.
    skipByteOrderMark(file);
    FixedMpsReader reader(log_options, file, filename, model, mxNumRow, mxNumCol, keep_n_rows);
    const FilereaderRetcode code = reader.read(warning_issued);
    if (notes != nullptr) *notes = std::move(reader.notes);
    return code;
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

// Compares the same seven characters that next() tests in the second name field, so any name that
// begins with them counts.
bool isMarker(const std::string& name) { return name.compare(0, 7, "'MARKER") == 0; }

// "my row" becomes "my_row" and "name" becomes "_name", as keywords are compared in upper case.
// The underscore in front is enough to stop the name from matching a keyword or marker.
std::string repairedMpsName(const std::string& name) {
    std::string repaired = name;
    for (char& c : repaired)
        if (is_empty(c)) c = '_';
    if (isLineKeyword(repaired) || isMarker(repaired)) repaired.insert(0, "_");
    return repaired;
}

}  // namespace

// Fixed format is used if it is asked for and every name fits into 8 characters. Otherwise free
// format is written, and a good write returns kWarning to tell the caller about the change.
HgStatus writeModelAsMps(const HgOptions& options, const std::string& filename, const HgModel& model, bool free) {
    const HgLp& lp = model.lp_;
    if (!lp.okNames()) return HgStatus::kError;
    // Names that a reader would split or take for something else are
    // written repaired.
    const std::vector<std::string> col_names = writableNames(
        lp.col_names_, [](const std::string& name) { return !hasBlank(name) && !isLineKeyword(name); },
        repairedMpsName);
    // The tests differ because of where the names stand: a column name opens its line, where a
    // keyword would be, and a row name fills the second name field, where a marker is looked for.
    const std::vector<std::string> row_names = writableNames(
        lp.row_names_, [](const std::string& name) { return !hasBlank(name) && !isMarker(name); }, repairedMpsName);
    // The objective's name, readable and apart from every row name, so that
    // no entry of a row is taken for the objective.
    std::string objective_name = findModelObjectiveName(&lp, &model.hessian_);
    if (hasBlank(objective_name) || isMarker(objective_name)) objective_name = repairedMpsName(objective_name);
    // With rows COST and _COST an objective COST becomes __COST. The name grows at each step and
    // the set is finite, so the loop ends.
    const std::unordered_set<std::string> row_set(row_names.begin(), row_names.end());
    while (row_set.count(objective_name) > 0) objective_name.insert(0, "_");
    // The objective's name counts too: a fixed field holds it whole or not
    // at all.
    const int max_name_length =
        std::max({maxNameLength(col_names), maxNameLength(row_names), static_cast<int>(objective_name.size())});
    bool use_free_format = free;
    bool switched = false;
    if (!free && max_name_length > 8) {
        hgLogUser(options.log_options, HgLogType::kWarning,
                  "Maximum name length is %d so using free format rather than fixed format\n", max_name_length);
        use_free_format = true;
        switched = true;
    }
    const HgStatus status =
        writeMps(options.log_options, filename, model, col_names, row_names, objective_name, use_free_format);
    if (status == HgStatus::kOk && switched) return HgStatus::kWarning;
    return status;
}

namespace {

// A set name that no name of `names` equals, so that a reader never takes
// it for a row or column.
std::string freeSetName(const std::string& stem, const std::vector<std::string>& names) {
    // If RHS_V is taken, RHS_V1, RHS_V2 and so on are tried until one is unused.
    std::unordered_set<std::string> used(names.begin(), names.end());
    std::string name = stem;
    for (int k = 1; used.count(name) > 0; k++) name = stem + std::to_string(k);
    return name;
}

// Collects the output in a string and hands it to the stream in large pieces. It does not flush or
// close the stream on destruction, so the writer has to call flush() before fclose().
class MpsText {
public:
    explicit MpsText(std::FILE* file) : file_(file) {}
    // Callers may append to the text directly and keep the reference, because a flush empties this
    // string and does not replace it.
    std::string& out() { return out_; }
    void line() {
        out_.push_back('\n');
        // Tested at line ends only, so a piece consists of whole lines and may be somewhat longer
        // than 65536 characters.
        if (out_.size() > (1u << 16)) flush();
    }
    bool flush() {
        // A failure sticks: later text is discarded unwritten and the last flush() still returns
        // false. One check at the end is therefore enough.
        ok_ = ok_ && std::fwrite(out_.data(), 1, out_.size(), file_) == out_.size();
        out_.clear();
        return ok_;
    }
    // The prefix, then "%-8s  %.15g".
    void pair(const std::string& prefix, const std::string& name, double value) {
        // With a prefix of 14 characters and a name of up to 8, the name starts at position 15 and
        // the value at 25, where FixedLines looks for them.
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

bool isInt32(double value) {
    // The range is tested before the cast, since converting a double outside the range of int is
    // undefined. 3e9 fails on the range, 2.5 because the cast gives 2, and NaN on the first
    // comparison.
    return value >= -2147483648.0 && value <= 2147483647.0 && value == static_cast<double>(static_cast<int>(value));
}

// The BOUNDS lines of the columns whose bounds differ from [0, +infinity]
// or that are integer-like.
void writeMpsBounds(MpsText& text, const HgLogOptions& log_options, const HgLp& lp,
                    const std::vector<std::string>& col_names, const std::string& bound_set) {
    std::string& out = text.out();
    const size_t num_col = static_cast<size_t>(lp.num_col_);
    // A blank, the two-letter kind and another blank come before this, so 10 characters put the
    // column name at position 15. A longer set name is followed by one blank.
    const std::string set = bound_set + std::string(bound_set.size() < 10 ? 10 - bound_set.size() : 1, ' ');
    // A null value leaves the number out, for the kinds FR, MI and BV that need none.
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
        const HgVarType t = lp.integrality_.empty() ? HgVarType::kContinuous : lp.integrality_[j];
        const bool lower_infinite = -l >= kHgInf;
        const bool upper_infinite = u >= kHgInf;
        if (t == HgVarType::kInteger || t == HgVarType::kSemiInteger) {
            // An infinite bound is no reason for a warning. A fractional or very large one is
            // reported but still written as it is.
            if (!lower_infinite && !isInt32(l))
                hgLogUser(log_options, HgLogType::kWarning,
                          "Lower bound for integer or semi-integer column <%s> is %g: not integer\n", name.c_str(), l);
            if (!upper_infinite && !isInt32(u))
                hgLogUser(log_options, HgLogType::kWarning,
                          "Upper bound for integer or semi-integer column <%s> is %g: not integer\n", name.c_str(), u);
        }
        // Tested before the branches by type, so an integer column fixed at 3 gets one FX line
        // instead of LI and UI.
        if (l == u) {
            boundLine("FX", name, &l);
        } else if (lower_infinite && upper_infinite) {
            boundLine("FR", name, nullptr);
        } else if (t == HgVarType::kSemiContinuous || t == HgVarType::kSemiInteger) {
            // An infinite bound is replaced by 1e30 with its sign, so that both lines carry a
            // finite number. The last line, SC or SI, also carries the column's type, as these
            // columns are not put between integer markers.
            double lower = l;
            double upper = u;
            if (lower_infinite) {
                lower = -1e30;
                hgLogUser(log_options, HgLogType::kWarning, "Lower bound for semi-variable <%s> is %g but writing %g\n",
                          name.c_str(), l, lower);
            }
            if (upper_infinite) {
                upper = 1e30;
                hgLogUser(log_options, HgLogType::kWarning, "Upper bound for semi-variable <%s> is %g but writing %g\n",
                          name.c_str(), u, upper);
            }
            boundLine("LO", name, &lower);
            boundLine(t == HgVarType::kSemiContinuous ? "SC" : "SI", name, &upper);
        } else if (t == HgVarType::kInteger && l == 0 && u == 1) {
            boundLine("BV", name, nullptr);
        } else if (t == HgVarType::kInteger) {
            if (lower_infinite) {
                boundLine("MI", name, nullptr);
            } else if (l != 0 || upper_infinite) {
                // An integer column with [0, +infinity] needs its LI line with 0, because the
                // reader makes an integer column without a BOUNDS entry [0, 1]. For [0, 5] the UI
                // line alone lifts that default.
                boundLine("LI", name, &l);
            }
            if (!upper_infinite) boundLine("UI", name, &u);
        } else {
            // The lower bound goes out before the upper one, because the reader's check of a
            // negative upper bound looks at lower bounds from earlier lines.
            if (lower_infinite) {
                boundLine("MI", name, nullptr);
            } else if (l != 0) {
                boundLine("LO", name, &l);
            }
            if (!upper_infinite) boundLine("UP", name, &u);
        }
    }
}

// The COLUMNS lines, integer columns between markers; counts the columns
// without cost and entries (and those of them with bounds to write).
void writeMpsColumns(MpsText& text, const HgLp& lp, const std::vector<std::string>& col_names,
                     const std::vector<std::string>& row_names, const std::string& objective_name, bool has_integer,
                     bool has_bounds, int& num_zero_columns, int& num_zero_columns_with_bounds) {
    std::string& out = text.out();
    const size_t num_col = static_cast<size_t>(lp.num_col_);
    auto type = [&](size_t j) { return lp.integrality_.empty() ? HgVarType::kContinuous : lp.integrality_[j]; };
    // The matrix must be stored by columns, as start_[j] to start_[j + 1] are taken as the entries
    // of column j.
    const auto& a = lp.a_matrix_;
    bool integer_block = false;
    // Counts INTORG and INTEND lines together, which gives MARK0000, MARK0001 and so on.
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
    for (size_t j = 0; j < num_col; j++) {
        if (has_integer) {
            // Neighbouring integer columns share one pair of markers. Semi-continuous and
            // semi-integer columns end an open block like continuous ones.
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
        // Without a line here the column would be missing from the file, and BOUNDS or QUADOBJ
        // could not name it. An explicit 0 on the objective defines it, and columnLine() stores no
        // entry for it.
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
    // Closes a block that reaches to the last column, where no later column does so.
    if (integer_block) markerLine("INTEND");
}

}  // namespace

// Takes the names as they are: repairing them and keeping the objective's name apart from the row
// names is the work of writeModelAsMps().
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
    const int max_name_length =
        std::max({maxNameLength(col_names), maxNameLength(row_names), static_cast<int>(objective_name.size())});
    // A direct call with names that do not fit fails here, whereas writeModelAsMps() changes the
    // format beforehand.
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
    // Used for the log line only. The RHS header is written in any case, and values follow where
    // they are not 0.
    bool has_rhs = lp.offset_ != 0;
    bool has_ranges = false;
    for (size_t i = 0; i < num_row; i++) {
        const double l = lp.row_lower_[i];
        const double u = lp.row_upper_[i];
        if (l == u) {
            row_type[i] = 'E';
            rhs[i] = l;
        } else if (u >= kHgInf && -l >= kHgInf) {
            // A row without bounds goes out as a further N row. It comes after the objective,
            // because the reader takes the first N row as the objective.
            row_type[i] = 'N';
        } else if (u >= kHgInf) {
            row_type[i] = 'G';
            rhs[i] = l;
        } else if (-l >= kHgInf) {
            row_type[i] = 'L';
            rhs[i] = u;
        } else {
            // A row bounded on both sides becomes an L row with a range: [6, 10] is written with
            // right-hand side 10 and range 4, from which finishRows() gets the lower bound 10 - 4
            // = 6.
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
        // Integer-like columns call for the section even with [0, +infinity]: integer ones because
        // of the reader's [0, 1] default, semi ones because their type is written there.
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
    // The fixed layout's columns, which the free one reads too: the model's
    // name from column 15, a section's data from column 5.
    out += "NAME          ";
    out += lp.model_name_;
    text.line();
    // Minimizing needs no section, since the reader starts from it. MAX goes on a line of its own,
    // which header() reads ahead for a bare OBJSENSE.
    if (lp.sense_ == ObjSense::kMaximize) {
        out += "OBJSENSE";
        text.line();
        out += "    MAX";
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
    int num_zero_columns = 0;
    int num_zero_columns_with_bounds = 0;
    writeMpsColumns(text, lp, col_names, row_names, objective_name, has_integer, has_bounds, num_zero_columns,
                    num_zero_columns_with_bounds);

    out += "RHS";
    text.line();
    // Four blanks and a set name filled up to 10 characters make the 14-character prefix that
    // pair() needs to meet the fixed columns.
    const std::string rhs_prefix = "    " + rhs_set + std::string(rhs_set.size() < 10 ? 10 - rhs_set.size() : 1, ' ');
    // An offset of 5 is written as -5, and rhsLine() turns it back into 5.
    if (lp.offset_ != 0) text.pair(rhs_prefix, objective_name, -lp.offset_);
    for (size_t i = 0; i < num_row; i++)
        if (rhs[i] != 0) text.pair(rhs_prefix, row_names[i], rhs[i]);
    if (has_ranges) {
        out += "RANGES";
        text.line();
        const std::string range_prefix =
            "    " + range_set + std::string(range_set.size() < 10 ? 10 - range_set.size() : 1, ' ');
        // The range differs from 0 only in rows with two different finite bounds, because rows
        // with equal bounds were made E rows.
        for (size_t i = 0; i < num_row; i++)
            if (range[i] != 0) text.pair(range_prefix, row_names[i], range[i]);
    }
    if (has_bounds) {
        out += "BOUNDS";
        text.line();
        writeMpsBounds(text, log_options, lp, col_names, bound_set);
    }
    if (hessian.dim_ != 0) {
        out += "QUADOBJ";
        text.line();
        // Each stored entry is written once, with its column name first. In QUADOBJ an entry off
        // the diagonal stands for its mirror too, so the Hessian is expected to hold one triangle.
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
    // The buffer is flushed before the stream is closed. fclose() writes what the C library still
    // holds and can fail as well, for instance on a full disk, so both results count; the file is
    // closed even after a failed flush.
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

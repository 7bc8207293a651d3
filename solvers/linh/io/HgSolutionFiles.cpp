// Solution and basis files. The readers take the file as whitespace-separated
// words; numbers must convert whole (no locale, no partial reads), counts
// and indices are checked against the model before anything is stored, and
// a failed read ends the read.
#include "solvers/linh/io/HgSolutionFiles.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>

#include "solvers/linh/lp/HgLpUtils.h"

namespace linh {

namespace {

constexpr const char* kSolutionRoutine = "readSolutionFile";
constexpr const char* kBasisRoutine = "readBasisStream";

// The words of a text stream.
class WordReader {
public:
    // The reader keeps no buffer of its own, only a reference to the stream, which must outlive
    // it. A second WordReader on the same stream therefore carries on at the next unread
    // character, and the basis part of a solution file depends on that.
    explicit WordReader(std::istream& in) : in_(in) {}

    // The next word; false at the end of the stream.
    bool word(std::string& text) {
        text.clear();
        skipBlanks();
        int c = in_.peek();
        if (c == std::char_traits<char>::eof()) return false;
        // The blank that ends a word is left unread. After the last word of a line, skipLine then
        // finishes that same line instead of swallowing the next one; the line counts in
        // SolutionFileReader rely on this.
        while (c != std::char_traits<char>::eof() && !std::isspace(c)) {
            text.push_back(static_cast<char>(in_.get()));
            c = in_.peek();
        }
        return true;
    }
    // The rest of the current line, its line feed included; false when the
    // stream is already at its end.
    bool skipLine() {
        if (in_.peek() == std::char_traits<char>::eof()) return false;
        in_.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
        return true;
    }
    bool atEnd() {
        skipBlanks();
        return in_.peek() == std::char_traits<char>::eof();
    }

private:
    void skipBlanks() {
        int c = in_.peek();
        while (c != std::char_traits<char>::eof() && std::isspace(c)) {
            in_.get();
            c = in_.peek();
        }
    }
    std::istream& in_;
};

// from_chars takes no leading plus, so one is stepped over first. The test end == last refuses
// trailing text: 12a fails although value is by then 12, so value counts only when the result is
// true. Numbers outside the int range fail too.
bool parseInt(const std::string& text, int& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') first++;
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last && first != last;
}

// A whole decimal number or an infinity; NaN is refused.
bool parseDouble(const std::string& text, double& value) {
    // from_chars also reads the words inf and nan, hence the separate NaN test at the end. 1e999
    // is refused as out of range.
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+') first++;
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last && first != last && !std::isnan(value);
}

// Outcome of reading one item: read, the stream ended, or the text was no
// number.
enum class ReadResult { kOk, kEnd, kBad };

ReadResult readDouble(WordReader& reader, double& value, std::string& text) {
    if (!reader.word(text)) return ReadResult::kEnd;
    return parseDouble(text, value) ? ReadResult::kOk : ReadResult::kBad;
}

ReadResult readInt(WordReader& reader, int& value, std::string& text) {
    if (!reader.word(text)) return ReadResult::kEnd;
    return parseInt(text, value) ? ReadResult::kOk : ReadResult::kBad;
}

// "#", any word and an integer of the characters -0123456789 in int range.
bool readCountLine(WordReader& reader, std::string& hash, std::string& keyword, std::string& count_text, int& count) {
    // Cleared up front because countLine prints these texts after a failure, when some may not
    // have been reached.
    hash.clear();
    keyword.clear();
    count_text.clear();
    if (!reader.word(hash) || !reader.word(keyword) || !reader.word(count_text)) return false;
    if (hash != "#") return false;
    // The minus sign must pass because sparse sections have negative counts. The filter shuts out
    // +5, which parseInt would take; parseInt in turn refuses 3-5.
    if (count_text.find_first_not_of("-0123456789") != std::string::npos) return false;
    return parseInt(count_text, count);
}

// A name list of any other length counts as no names, and entries are then matched by position.
bool hasNames(const std::vector<std::string>& names, int count) { return static_cast<int>(names.size()) == count; }

// Builds the lookup once for later reads. A hash that already has entries is kept as it is, so
// code that changes the names has to clear it.
void formHashIfEmpty(const std::vector<std::string>& names, int count, HgNameHash& hash) {
    if (hasNames(names, count) && hash.name2index.empty()) hash.form(names);
}

}  // namespace

// index is written only on success. A negative entry in the hash marks a duplicated name, which is
// refused because it cannot be tied to one index.
HgStatus getIndexFromName(const HgLogOptions& log_options, const std::string& routine, bool is_column,
                          const std::string& name, const HgNameHash& name_hash, int& index) {
    const char* kind = is_column ? "column" : "row";
    const auto it = name_hash.name2index.find(name);
    if (it == name_hash.name2index.end()) {
        hgLogUser(log_options, HgLogType::kError, "%s: %s name %s is not found\n", routine.c_str(), kind, name.c_str());
        return HgStatus::kError;
    }
    if (it->second < 0) {
        hgLogUser(log_options, HgLogType::kError, "%s: %s name %s is duplicated\n", routine.c_str(), kind,
                  name.c_str());
        return HgStatus::kError;
    }
    index = it->second;
    return HgStatus::kOk;
}

namespace {

// The count line and one "name status" line per entry; the names are
// complete (normalised by the caller), a missing one is written empty.
void writeBasisSection(FILE* file, const HgLogOptions& log_options, const char* kind,
                       const std::vector<std::string>& names, const std::vector<HgBasisStatus>& status) {
    hgFprintfString(file, log_options, hgFormatToString("# %s %d\n", kind, static_cast<int>(status.size())));
    std::string line;
    for (size_t k = 0; k < status.size(); k++) {
        line = k < names.size() ? names[k] : std::string();
        line += ' ';
        // The enumerator's own number goes into the file and readBasisStatuses casts it back, so
        // reordering HgBasisStatus would change the meaning of files already written.
        line += std::to_string(static_cast<unsigned>(status[k]));
        line += '\n';
        hgFprintfString(file, log_options, line);
    }
}

}  // namespace

// Columns come before rows because readBasisStream expects that order. An invalid basis ends after
// None and its status vectors are not looked at. The file is neither opened nor closed here.
void writeBasisFile(FILE*& file, const HgOptions& options, const HgLp& lp, const HgBasis& basis) {
    const HgLogOptions& log_options = options.log_options;
    hgFprintfString(file, log_options, hgFormatToString("Solver_basis_file %s\n", kHgBasisFileV2));
    if (!basis.valid) {
        hgFprintfString(file, log_options, "None\n");
        return;
    }
    hgFprintfString(file, log_options, "Valid\n");
    writeBasisSection(file, log_options, "Columns", lp.col_names_, basis.col_status);
    writeBasisSection(file, log_options, "Rows", lp.row_names_, basis.row_status);
}

// The status vectors of basis must already be sized to the model, because readBasisStream takes
// the expected counts from them.
HgStatus readBasisFile(const HgLogOptions& log_options, HgLp& lp, HgBasis& basis, const std::string& filename) {
    std::ifstream in(filename);
    if (!in.is_open()) {
        hgLogUser(log_options, HgLogType::kError, "readBasisFile: Cannot open readable file <%s>\n", filename.c_str());
        return HgStatus::kError;
    }
    return readBasisStream(log_options, lp, basis, in);
}

namespace {

// The statuses of one kind: by name through the hash when the LP has a name
// for each, else by position. False after logging the reason.
bool readBasisStatuses(const HgLogOptions& log_options, WordReader& reader, bool v1, bool is_column,
                       const std::vector<std::string>& names, const HgNameHash& hash,
                       std::vector<HgBasisStatus>& status) {
    const int count = static_cast<int>(status.size());
    // Version 1 lines hold a bare status and go by position. Other lines start with a name, which
    // is read in either case but used only when the LP has a name for each entry: with columns x
    // and y, the line "y 1" sets entry 1 even if it comes first.
    const bool by_name = !v1 && hasNames(names, count);
    std::string name;
    std::string text;
    for (int k = 0; k < count; k++) {
        int index = k;
        int value = 0;
        // Starting from kEnd gives a missing name the same message as a missing status.
        ReadResult result = ReadResult::kEnd;
        if (v1 || reader.word(name)) {
            if (by_name && getIndexFromName(log_options, kBasisRoutine, is_column, name, hash, index) != HgStatus::kOk)
                return false;
            result = readInt(reader, value, text);
        }
        if (result == ReadResult::kEnd) {
            hgLogUser(log_options, HgLogType::kError, "readBasisFile: Basis file ends before its last %s status\n",
                      is_column ? "column" : "row");
            return false;
        }
        // The value is checked before the cast, so no number above kNonbasic becomes a status. The
        // index is checked as well, since it may come from a hash filled before this read.
        if (result == ReadResult::kBad || value < 0 || value > static_cast<int>(HgBasisStatus::kNonbasic) ||
            index < 0 || index >= count) {
            hgLogUser(log_options, HgLogType::kError, "readBasisFile: Cannot read basis status <%s>\n", text.c_str());
            return false;
        }
        // Statuses go straight into the caller's vector, so after a failed read the entries before
        // the bad line have already changed.
        status[static_cast<size_t>(index)] = static_cast<HgBasisStatus>(value);
    }
    return true;
}

// Two words and a count that must equal `expected`.
bool readBasisCount(const HgLogOptions& log_options, WordReader& reader, const char* kind, int expected) {
    std::string word;
    std::string text;
    int count = 0;
    // The # and the section keyword are passed over without a check. || runs left to right, so the
    // words are taken in file order.
    if (!reader.word(word) || !reader.word(word) || readInt(reader, count, text) != ReadResult::kOk) {
        hgLogUser(log_options, HgLogType::kError, "readBasisFile: Cannot read the number of %s\n", kind);
        return false;
    }
    if (count != expected) {
        hgLogUser(log_options, HgLogType::kError, "readBasisFile: Basis file is for %d %s, not %d\n", count, kind,
                  expected);
        return false;
    }
    return true;
}

}  // namespace

HgStatus readBasisStream(const HgLogOptions& log_options, HgLp& lp, HgBasis& basis, std::istream& in) {
    WordReader reader(in);
    std::string word;
    std::string version;
    reader.word(word);
    reader.word(version);
    formHashIfEmpty(lp.col_names_, lp.num_col_, lp.col_hash_);
    formHashIfEmpty(lp.row_names_, lp.num_row_, lp.row_hash_);
    const bool v1 = version == kHgBasisFileV1;
    if (!v1 && version != kHgBasisFileV2) {
        hgLogUser(log_options, HgLogType::kError, "readBasisFile: Cannot read basis file for LINH %s\n",
                  version.c_str());
        return HgStatus::kError;
    }
    // A version 1 file is still read, but a successful read of it returns the warning.
    HgStatus status = HgStatus::kOk;
    if (v1) {
        status = HgStatus::kWarning;
        hgLogUser(log_options, HgLogType::kWarning, "readBasisFile: Basis file format %s is deprecated\n",
                  kHgBasisFileV1);
    }
    if (!reader.word(word)) {
        hgLogUser(log_options, HgLogType::kError, "readBasisFile: Basis file ends after its first line\n");
        return HgStatus::kError;
    }
    if (word == "None") {
        basis.valid = false;
        return status;
    }
    // The chain follows the file order and stops at the first failure, which has then been logged.
    // On success basis.valid stays as the caller set it; only None changes it here.
    if (!readBasisCount(log_options, reader, "columns", static_cast<int>(basis.col_status.size())) ||
        !readBasisStatuses(log_options, reader, v1, true, lp.col_names_, lp.col_hash_, basis.col_status) ||
        !readBasisCount(log_options, reader, "rows", static_cast<int>(basis.row_status.size())) ||
        !readBasisStatuses(log_options, reader, v1, false, lp.row_names_, lp.row_hash_, basis.row_status))
        return HgStatus::kError;
    return status;
}

namespace {

// One read of a solution file into scratch records sized to the model.
class SolutionFileReader {
public:
    SolutionFileReader(const HgLogOptions& log_options, HgLp& lp, std::istream& in, HgSolution& solution,
                       HgBasis& basis)
        : log_options_(log_options), lp_(lp), in_(in), reader_(in), solution_(solution), basis_(basis) {}

    // The first word decides the format: =obj= means name and value pairs, other text the raw
    // layout. The name hashes are formed before either path because index looks names up in them.
    // A blank file fails without a message.
    HgStatus read() {
        if (reader_.atEnd()) return HgStatus::kError;
        std::string first;
        reader_.word(first);
        // Drops the rest of the first line, so an objective value after =obj= is not taken for a
        // column name.
        reader_.skipLine();
        const bool miplib = first == "=obj=";
        if (miplib && !hasNames(lp_.col_names_, lp_.num_col_)) {
            error("readSolutionFile: Cannot read a MIPLIB solution file without column names in the model\n");
            return HgStatus::kError;
        }
        formHashIfEmpty(lp_.col_names_, lp_.num_col_, lp_.col_hash_);
        formHashIfEmpty(lp_.row_names_, lp_.num_row_, lp_.row_hash_);
        if (miplib) return readMiplib() ? finish() : HgStatus::kError;
        return readRaw();
    }

private:
    void error(const char* text) { hgLogUser(log_options_, HgLogType::kError, "%s", text); }

    bool skipLines(int count) {
        for (int k = 0; k < count; k++)
            if (!reader_.skipLine()) return false;
        return true;
    }

    // A number after a name; false after logging when it is missing or no
    // number.
    bool value(double& number) {
        std::string text;
        const ReadResult result = readDouble(reader_, number, text);
        if (result == ReadResult::kOk) return true;
        // Only a word that is no number is logged; a file that ends here fails without a message.
        if (result == ReadResult::kBad)
            hgLogUser(log_options_, HgLogType::kError, "readSolutionFile: Cannot read value <%s>\n", text.c_str());
        return false;
    }

    // The index of a name, or the position when the LP has no names of that
    // kind; false after logging.
    bool index(bool is_column, const std::string& name, int position, int& result) {
        const int count = is_column ? lp_.num_col_ : lp_.num_row_;
        if (hasNames(is_column ? lp_.col_names_ : lp_.row_names_, count)) {
            if (getIndexFromName(log_options_, kSolutionRoutine, is_column, name,
                                 is_column ? lp_.col_hash_ : lp_.row_hash_, result) != HgStatus::kOk)
                return false;
        } else {
            result = position;
        }
        // One range test serves both routes. The position needs it because a sparse file supplies
        // its own index: 7 in a nameless model of 5 columns is refused before it is used.
        if (result >= 0 && result < count) return true;
        hgLogUser(log_options_, HgLogType::kError, "readSolutionFile: %s index %d is outside the range [0, %d)\n",
                  is_column ? "Column" : "Row", result, count);
        return false;
    }

    // Name and value lines into `values`, by name or position.
    bool readEntries(bool is_column, int count, std::vector<double>& values) {
        std::string name;
        for (int k = 0; k < count; k++) {
            double number = 0;
            int at = 0;
            // The name is read even when the LP has none, and k is then the target; with names the
            // lines may come in any order. The callers compare count with the model first, so
            // values has room for each index.
            if (!reader_.word(name) || !value(number) || !index(is_column, name, k, at)) return false;
            values[static_cast<size_t>(at)] = number;
        }
        return true;
    }

    // report is false for the row section, whose absence is no error.
    bool countLine(int& count, bool report) {
        std::string hash;
        std::string keyword;
        std::string text;
        if (readCountLine(reader_, hash, keyword, text, count)) return true;
        if (report)
            hgLogUser(log_options_, HgLogType::kError, "readSolutionFile: Error reading line \"%s %s %s\"\n",
                      hash.c_str(), keyword.c_str(), text.c_str());
        return false;
    }

    bool countMatches(int count, int expected, const char* kind) {
        if (count == expected) return true;
        hgLogUser(log_options_, HgLogType::kError, "readSolutionFile: Solution file is for %d %s, not %d\n", count,
                  kind, expected);
        return false;
    }

    bool readMiplib() {
        std::string name;
        // Runs to the end of the stream; columns not listed keep the 0 set by readSolutionFile.
        // The position passed to index is a dummy, as read has already required column names.
        while (reader_.word(name)) {
            double number = 0;
            int at = 0;
            if (!value(number) || !index(true, name, 0, at)) return false;
            solution_.col_value[static_cast<size_t>(at)] = number;
        }
        return true;
    }

    // The count line of a sparse section gives minus the number of entries.
    bool readSparse(int count) {
        // count itself is compared because negating the smallest int would overflow; past this
        // test -count is at most num_col. With 3 columns, -4 is refused and -2 gives two entries.
        // The message widens to long long for the same reason.
        if (count < -lp_.num_col_) {
            hgLogUser(log_options_, HgLogType::kError,
                      "readSolutionFile: Solution file has %lld nonzero column values for %d columns\n",
                      -static_cast<long long>(count), lp_.num_col_);
            return false;
        }
        const int num_nonzero = -count;
        std::string name;
        std::string text;
        for (int k = 0; k < num_nonzero; k++) {
            double number = 0;
            int position = 0;
            int at = 0;
            if (!reader_.word(name) || !value(number)) return false;
            // The third word is the column index. It must be a number even when the LP has names,
            // though index then ignores it.
            const ReadResult result = readInt(reader_, position, text);
            if (result == ReadResult::kBad)
                hgLogUser(log_options_, HgLogType::kError, "readSolutionFile: Cannot read index <%s>\n", text.c_str());
            if (result != ReadResult::kOk || !index(true, name, position, at)) return false;
            solution_.col_value[static_cast<size_t>(at)] = number;
        }
        return true;
    }

    HgStatus readRaw() {
        std::string word;
        // read has already dropped the first line, so three more go by before the word that tells
        // whether there are values.
        if (!skipLines(3) || !reader_.word(word)) return HgStatus::kError;
        if (word == "None") return HgStatus::kWarning;
        // The first skip ends the line the word came from, the second drops the line after it.
        if (!skipLines(2)) return HgStatus::kError;
        int num_col = 0;
        if (!countLine(num_col, true)) return HgStatus::kError;
        // A count of 0 also goes this way: the column values stay 0 and the row values are
        // computed from them. Nothing after a sparse section is read.
        if (num_col <= 0) return readSparse(num_col) ? finish() : HgStatus::kError;
        if (!countMatches(num_col, lp_.num_col_, "columns") || !readEntries(true, num_col, solution_.col_value))
            return HgStatus::kError;
        solution_.value_valid = true;
        int num_row = 0;
        // Without a readable row count the row values are computed from the columns and the read
        // ends there.
        if (!countLine(num_row, false)) return finish();
        if (num_row == lp_.num_row_) {
            if (!readEntries(false, num_row, solution_.row_value)) return HgStatus::kError;
        } else {
            if (!dropEntries(num_row)) return HgStatus::kError;
            hgLogUser(log_options_, HgLogType::kWarning,
                      "readSolutionFile: Solution file is for %d rows, not %d: row values ignored\n", num_row,
                      lp_.num_row_);
            if (!rowValuesFromColumns()) return HgStatus::kError;
        }
        return readDualsAndBasis();
    }

    // Brings the stream to where readDualsAndBasis expects it. The numbers are still parsed, so a
    // bad one fails the read; a negative count drops nothing.
    bool dropEntries(int count) {
        std::string name;
        for (int k = 0; k < count; k++) {
            double number = 0;
            if (!reader_.word(name) || !value(number)) return false;
        }
        return true;
    }

    HgStatus readDualsAndBasis() {
        // The skips cover the rest of the last row entry's line and two more lines. A file that
        // ends within them has no duals, which is accepted.
        if (!skipLines(3)) return HgStatus::kOk;
        std::string word;
        if (!reader_.word(word)) return HgStatus::kError;
        if (word != "None") {
            if (!reader_.skipLine()) return HgStatus::kError;
            int count = 0;
            if (!countLine(count, true)) return HgStatus::kOk;
            if (!countMatches(count, lp_.num_col_, "columns") || !readEntries(true, count, solution_.col_dual))
                return HgStatus::kError;
            if (!countLine(count, true)) return HgStatus::kOk;
            if (!countMatches(count, lp_.num_row_, "rows") || !readEntries(false, count, solution_.row_dual))
                return HgStatus::kError;
        }
        // Reached after None as well as after the last row dual; in both cases the first skip ends
        // the current line.
        if (!skipLines(3)) return HgStatus::kOk;
        // The stream is handed over at the first line of the basis. The status is passed on
        // unchanged, so a version 1 basis makes the whole read a warning.
        return readBasisStream(log_options_, lp_, basis_, in_);
    }

    bool rowValuesFromColumns() {
        return calculateRowValuesQuad(lp_, solution_.col_value, solution_.row_value) != HgStatus::kError;
    }

    // Ending for files that give column values only; a warning from the row calculation is
    // accepted.
    HgStatus finish() {
        solution_.value_valid = true;
        return rowValuesFromColumns() ? HgStatus::kOk : HgStatus::kError;
    }

    const HgLogOptions& log_options_;
    HgLp& lp_;
    std::istream& in_;
    WordReader reader_;
    HgSolution& solution_;
    HgBasis& basis_;
};

}  // namespace

// Reads into scratch records and hands them over only after kOk, so an error or a warning leaves
// the caller's solution and basis as they were. The name hashes of lp may be filled on the way and
// stay filled even after a failure. Both accepted styles take the same path, as the format is
// found from the file itself.
HgStatus readSolutionFile(const std::string& filename, const HgOptions& options, HgLp& lp, HgBasis& basis,
                          HgSolution& solution, int style) {
    const HgLogOptions& log_options = options.log_options;
    if (style != 0 && style != 4) {
        hgLogUser(log_options, HgLogType::kError, "readSolutionFile: Cannot read file of style %d\n", style);
        return HgStatus::kError;
    }
    std::ifstream in(filename);
    if (!in.is_open()) {
        hgLogUser(log_options, HgLogType::kError, "readSolutionFile: Cannot open readable file <%s>\n",
                  filename.c_str());
        return HgStatus::kError;
    }
    HgSolution read_solution;
    // Entries are stored by index without growing the vectors, so the sizes must match the model.
    // The zeros stand for columns that a sparse or MIPLIB file leaves out.
    read_solution.col_value.assign(static_cast<size_t>(lp.num_col_), 0.0);
    read_solution.col_dual.assign(static_cast<size_t>(lp.num_col_), 0.0);
    read_solution.row_value.assign(static_cast<size_t>(lp.num_row_), 0.0);
    read_solution.row_dual.assign(static_cast<size_t>(lp.num_row_), 0.0);
    HgBasis read_basis;
    read_basis.clear();
    // readBasisStream compares the file's counts with these sizes. kLower remains when the file
    // has no basis section.
    read_basis.col_status.assign(static_cast<size_t>(lp.num_col_), HgBasisStatus::kLower);
    read_basis.row_status.assign(static_cast<size_t>(lp.num_row_), HgBasisStatus::kLower);
    const HgStatus status = SolutionFileReader(log_options, lp, in, read_solution, read_basis).read();
    if (status != HgStatus::kOk) return status;
    read_solution.value_valid = true;
    // Duals, and the statuses below, are passed on but marked not valid, even when the file
    // supplied them.
    read_solution.dual_valid = false;
    solution = std::move(read_solution);
    read_basis.valid = false;
    basis = std::move(read_basis);
    return HgStatus::kOk;
}

}  // namespace linh

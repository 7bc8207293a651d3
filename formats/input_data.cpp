/*
 * Loads the texts of three kinds of input file whole into strings and parses two of them from
 * memory: a parameter list into regions and a solution into an array of signs. The three loaders
 * share one routine and differ in path, target string and message set. A parser works on the
 * stored text, so its loader has to succeed first. The region parser looks keys up in the
 * parameter store and checks numbers against the range described there; a refused line discards
 * the regions read so far. The line helpers return a reason string, where empty means success. A
 * last function maps outcome words to a status.
 */
#include "formats/input_data.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>
#include <new>

#include "core/base/ssb.h"
#include "core/base/stru.h"
#include "core/services/log.h"
#include "core/store/param_desc.h"

namespace zb {

namespace {

// The texts of one loader's messages.
struct loader_words {
    // Logged as plain text through "%s"; the other three are format strings themselves, so each
    // must hold exactly one %s for the path.
    const char* empty_path;
    const char* cannot_open;
    const char* opened;
    const char* short_read;
};

// The strings are matched to the fields of loader_words by position, so their order here must
// follow the struct.
constexpr loader_words c_cnf_words{"Input CNF path is empty.", "Unable to open and read CNF file: <%s>",
                                   "CNF file opened successfully: <%s>",
                                   "Unable to read all data from CNF file: <%s>"};
constexpr loader_words c_solution_words{"Input Solution path is empty.", "Unable to open and read solution file: <%s>",
                                        "Solution file opened successfully: <%s>",
                                        "Unable to read all data from solution file: <%s>"};
constexpr loader_words c_pcs_words{"Input PCS path is empty.", "Unable to open and read PCS file: <%s>",
                                   "PCS file opened successfully: <%s>", "Unable to read all data from PCS file: <%s>"};

// Reads the whole file into `text` with one read.
bool load_whole_file(const std::string& path, std::string& text, const loader_words& words) {
    if (path.empty()) {
        ZB_LOG_CORE(error, "%s", words.empty_path);
        return false;
    }
    // Without a global root or a file system no file gets opened, and the load ends with the same
    // message as a file that cannot be opened.
    global_root* root = global_root::s_instance;
    fs::i_file_system* file_system = root != nullptr ? root->file_system() : nullptr;
    std::shared_ptr<fs::i_file> file;
    if (file_system != nullptr) file = file_system->open_read_file(path);
    // Up to this point `text` is untouched: after an empty path or a failed open it still holds
    // what an earlier load put there, so callers must look at the result.
    if (!file || file->get_file_size() == 0) {
        ZB_LOG_CORE(warning, words.cannot_open, path);
        return false;
    }
    ZB_LOG_CORE(info, words.opened, path);

    const std::uint64_t size = file->get_file_size();
    text.clear();
    try {
        // The string is brought to its full size first because read_buf writes straight into its
        // buffer. Both std::bad_alloc and std::length_error derive from std::exception, so either
        // one ends in the handler.
        text.resize(static_cast<std::size_t>(size));
    } catch (const std::exception&) {
        // A file larger than the memory at hand reads as a short read.
        text.clear();
        text.shrink_to_fit();
        ZB_LOG_CORE(warning, words.short_read, path);
        return false;
    }
    const std::uint64_t got = file->read_buf(text.data(), size);
    if (got < size) {
        ZB_LOG_CORE(warning, words.short_read, path);
        return false;
    }
    return !text.empty();
}

// The text between `open`, the first character at or after `from` that is
// not blank, and the next `close`, with `end` at `close`. Otherwise the
// reason, naming `what` and the column (from 1), with `inside` untouched.
std::string get_enclosed(const std::string& line, std::size_t from, char open, char close, const char* what,
                         std::string& inside, std::size_t& end) {
    // For the line "abc {1,2} [1]" with `from` 3, `left` is 4 and `right` is 8, so `inside`
    // becomes the three characters "1,2" and `end` is 8. The first closing character ends the
    // text; there is no nesting.
    const std::size_t left = line.find_first_not_of(" \t", from);
    // When only blanks are left, the column reported is the one just past the line: for "abc" that
    // is 4.
    if (left == std::string::npos || line[left] != open)
        return ssb("column %zu: expected \"%c\" and the %s", (left == std::string::npos ? line.size() : left) + 1, open,
                   what)
            .c_str();
    const std::size_t right = line.find(close, left + 1);
    if (right == std::string::npos)
        return ssb("column %zu: the %s has no closing \"%c\"", left + 1, what, close).c_str();
    inside.assign(line, left + 1, right - left - 1);
    if (inside.find_first_not_of(" \t") == std::string::npos)
        return ssb("column %zu: the %s is empty", left + 1, what).c_str();
    end = right;
    return {};
}

// Removes the blanks and TABs of `text`.
void drop_blanks(std::string& text) {
    // remove_if only moves the kept characters to the front; the erase is what shortens the
    // string.
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; }), text.end());
}

// The range a numeric parameter takes, from its description ("" for an
// open end).
struct value_range {
    // Infinite defaults let both comparisons in read_region_value pass when the description sets
    // no bound.
    double min = -HUGE_VAL;
    double max = HUGE_VAL;
    std::string text;  // "from MIN to MAX" for messages
};

// A bound that is missing or does not scan as a number leaves the infinity in place, so that side
// stays open.
value_range range_of(const store::param_desc& desc) {
    value_range range;
    bool error = false;
    if (!desc.min.empty()) {
        const double v = stru::scan_double(desc.min, error);
        if (!error) range.min = v;
    }
    // Cleared so that a `min` that failed to scan cannot also discard a good `max`.
    error = false;
    if (!desc.max.empty()) {
        const double v = stru::scan_double(desc.max, error);
        if (!error) range.max = v;
    }
    range.text =
        ssb("a whole number from %s to %s", desc.min.empty() ? "-inf" : desc.min, desc.max.empty() ? "+inf" : desc.max)
            .c_str();
    return range;
}

// Reads one whole number of a value list or a default into `value`; the
// reason when it is none or lies outside `range`.
std::string read_region_value(const std::string& text, const value_range& range, const std::string& key,
                              std::int64_t& value) {
    bool error = false;
    value = stru::scan_int64(text, error);
    if (error) return ssb("value <%s> of \"%s\" is not %s", text, key, range.text).c_str();
    // The bounds are doubles, so the comparison is made in double, which is exact for whole
    // numbers up to 2^53 in size. Both ends belong to the range: for 0 to 5, the values 0 and 5
    // pass and 6 is refused.
    const auto v = static_cast<double>(value);
    if (v < range.min || v > range.max)
        return ssb("value <%s> of \"%s\" is outside its range: it takes %s", text, key, range.text).c_str();
    return {};
}

}  // namespace

bool region_unit::fill_region(const std::string& list) {
    if (list.empty()) return false;
    std::vector<std::string> pieces;
    stru::split_string(list, ',', pieces);
    for (const std::string& piece : pieces) {
        bool error = false;
        values.push_back(stru::scan_int64(piece, error));
    }
    return !values.empty();
}

// `regions` points to an object from construction on. parse_pcs_data clears and refills that same
// object, so a copy of the pointer held elsewhere sees the result of a later parse.
input_data::input_data() : regions(std::make_shared<region_data>()) {}

input_data::~input_data() = default;

bool input_data::read_cnf_data_from_file() { return load_whole_file(cnf_file, cnf_data, c_cnf_words); }

bool input_data::read_solution_from_file() { return load_whole_file(solution_file, solution_data, c_solution_words); }

bool input_data::read_region_from_file(const std::string& path) {
    // With an empty argument the loader reports an empty path instead of reading the file of an
    // earlier call again.
    pcs_file.clear();
    if (!path.empty()) pcs_file = path;
    return load_whole_file(pcs_file, pcs_data, c_pcs_words);
}

bool input_data::parse_pcs_data(const std::string& prefix) {
    if (pcs_data.empty()) {
        ZB_LOG_CORE(warning, "PCS data is empty.");
        return false;
    }
    if (!regions) regions = std::make_shared<region_data>();
    // An empty text has returned before this point and leaves the regions of an earlier parse as
    // they were.
    regions->units.clear();

    global_root* root = global_root::s_instance;
    store::i_param_manager* params = root != nullptr ? root->param_manager() : nullptr;

    pcs_error.clear();
    std::string line;
    std::string values_text;
    std::string default_text;
    unsigned long long breaks = 0;
    unsigned long long pos = 0;
    unsigned long long line_number = 0;
    // A line that names a parameter but cannot be used ends the read: its
    // reason, with the line, is left in pcs_error.
    const auto refuse = [&](const std::string& reason) {
        const bool at_column = reason.compare(0, 7, "column ") == 0;
        pcs_error = ssb("PCS file <%s> line %llu%s%s", pcs_file, line_number, at_column ? ", " : ": ", reason).c_str();
        ZB_LOG_CORE(warning, "%s", pcs_error);
        // One refused line also drops the regions of the good lines before it, so a caller gets no
        // partial set.
        regions->units.clear();
        return false;
    };
    std::size_t counted = 0;  // line feeds are counted up to here
    unsigned long long feeds = 0;
    while (pos < pcs_data.size()) {
        // The line's number: one more than the line feeds before its text.
        const std::size_t lead = std::min(pcs_data.find_first_not_of("\r\n \t", pos), pcs_data.size());
        if (lead > counted) {
            // Counting resumes where it last stopped, which keeps the numbering linear in the size
            // of the file. Just '\n' is counted, so "\r\n" is one line end.
            feeds +=
                static_cast<unsigned long long>(std::count(pcs_data.begin() + static_cast<std::ptrdiff_t>(counted),
                                                           pcs_data.begin() + static_cast<std::ptrdiff_t>(lead), '\n'));
            counted = lead;
        }
        line_number = feeds + 1;
        pos = stru::get_next_line(pcs_data, pos, line, breaks, 0, true);
        if (line.size() < 2) continue;
        if (line[0] == '#' || (line[0] == '/' && line[1] == '/')) continue;

        const std::size_t name_end = std::min(line.find_first_of(" \t"), line.size());
        // With no parameter store no key can be resolved: the loop runs through the text without
        // adding a region and the result is false.
        if (params == nullptr) continue;
        const std::string key = prefix + line.substr(0, name_end);
        const store::param id = params->get_inverse_param(key);
        // Id 0 is taken as an unknown key, which is no error: the line is skipped and the parse
        // goes on.
        if (id == 0) continue;
        // The other shapes of PCS lines, a numeric range in brackets and a
        // condition, are not read: passed over, with a word in the log.
        if (const std::size_t next = line.find_first_not_of(" \t", name_end);
            next != std::string::npos && (line[next] == '[' || line[next] == '|')) {
            ZB_LOG_CORE(warning,
                        "PCS file <%s> line %llu: the %s of \"%s\" is passed over (value lists in braces are read)",
                        pcs_file, line_number, line[next] == '[' ? "range" : "condition", key);
            continue;
        }

        std::size_t values_end = 0;
        std::size_t default_end = 0;
        std::string problem =
            get_enclosed(line, name_end, '{', '}', ssb("value list of \"%s\"", key).c_str(), values_text, values_end);
        // The default is looked for only once the list has been found, because the search starts
        // just past its '}'. In "name {1,2,4} [2]" `values_end` is 11, the search starts at 12 and
        // `default_text` becomes "2".
        if (problem.empty())
            problem = get_enclosed(line, values_end + 1, '[', ']', ssb("default value of \"%s\"", key).c_str(),
                                   default_text, default_end);
        if (!problem.empty()) return refuse(problem);

        region_unit unit;
        unit.param_id = id;
        const store::param_desc& desc = params->get_param_desc(id);
        if (desc.type == store::value_type::bool_type) {
            bool error = false;
            // A boolean gets both values whatever the braces hold, though get_enclosed has already
            // required braces that are not blank.
            unit.values = {0, 1};
            unit.default_value = stru::scan_bool(default_text, error) ? 1 : 0;
        } else if (desc.type == store::value_type::string_type) {
            return refuse(ssb("\"%s\" takes a text, not a list of numbers", key).c_str());
        } else {
            // Every value a whole number within the range the key takes on
            // the command line, each once.
            const value_range range = range_of(desc);
            std::vector<std::string> pieces;
            stru::split_string(values_text, ',', pieces);
            for (std::string& piece : pieces) {
                drop_blanks(piece);
                // A piece of blanks alone, as in "1, ,2", adds no value; a list made up of nothing
                // else is refused after the loop.
                if (piece.empty()) continue;
                std::int64_t value = 0;
                problem = read_region_value(piece, range, key, value);
                if (!problem.empty()) return refuse(problem);
                // The numbers are compared, not their texts, so two spellings of one number count
                // as a repeat.
                if (std::find(unit.values.begin(), unit.values.end(), value) != unit.values.end())
                    return refuse(ssb("value <%s> of \"%s\" is given twice: the values are distinct, each %s", piece,
                                      key, range.text)
                                      .c_str());
                unit.values.push_back(value);
            }
            std::string default_piece = default_text;
            drop_blanks(default_piece);
            problem = read_region_value(default_piece, range, key, unit.default_value);
            // The reason starts with "value <", so the message reads "default value <9> of ...".
            // The default has to lie within the range but need not be in the value list.
            if (!problem.empty()) return refuse("default " + problem);
            if (unit.values.empty()) return refuse(ssb("the value list of \"%s\" holds no value", key).c_str());
        }
        // Each accepted line adds a region of its own; a key given on two lines is not merged and
        // yields two.
        regions->add(unit);
    }
    return !regions->units.empty();
}

bool input_data::parse_solution_data(std::uint64_t count, zb::zb_vector<std::int8_t>& signs) {
    if (solution_data.empty()) {
        ZB_LOG_CORE(warning, "Solution data is empty.");
        return false;
    }
    if (count == 0) {
        ZB_LOG_CORE(warning, "Var count is zero.");
        return false;
    }
    // A text of n bytes names fewer than n variables, so growth beyond the
    // larger of the caller's count and the text size means a bogus value,
    // which must not turn into a giant allocation.
    const std::uint64_t limit = std::max<std::uint64_t>(count, solution_data.size());
    signs.resize(static_cast<std::size_t>(count), 0);

    std::string line;
    unsigned long long breaks = 0;
    unsigned long long pos = 0;
    while (pos < solution_data.size()) {
        pos = stru::get_next_line(solution_data, pos, line, breaks, 0, true);
        if (line.size() < 2) continue;
        if (line[0] == '#' || line[0] == 'c' || (line[0] == '/' && line[1] == '/')) continue;
        // Starting at the first blank keeps the marker at the head of the line from being read as
        // a value.
        std::size_t at = line.find_first_of(" \t");
        if (at == std::string::npos) continue;
        if (line.find_first_not_of(" \t", at) == std::string::npos) continue;
        if (line[0] != 'v' && line[0] != 'V') continue;  // status and other lines carry no values

        // Every token followed by a blank is a value; the last token (the
        // closing 0) is not read.
        while (true) {
            // For "v 1 -2 0" the loop takes "1" and "-2", setting entry 1 to +1 and entry 2 to -1;
            // no blank follows the "0", so `end` is npos and the loop stops.
            const std::size_t start = line.find_first_not_of(" \t", at);
            if (start == std::string::npos) break;
            const std::size_t end = line.find_first_of(" \t", start);
            if (end == std::string::npos) break;
            // Moved on before the checks, so that each `continue` below goes to the next token;
            // otherwise the same token would be read forever.
            at = end;
            bool error = false;
            const std::int64_t value = stru::scan_int(line.substr(start, end - start), error);
            // A token that is no number, or a 0 within the line, is skipped and the rest of the
            // line is still read.
            if (error || value == 0) continue;
            const std::uint64_t m = static_cast<std::uint64_t>(value < 0 ? -value : value);
            // With a count of 5 and a text of 100 bytes the limit is 100: the value 100 is still
            // taken, 101 is skipped.
            if (m > limit) {
                ZB_LOG_CORE(warning, "Solution value <%lld> is beyond the variable limit <%zd>; it is skipped.",
                            static_cast<long long>(value), limit);
                continue;
            }
            // Values index the array directly, so variable m needs m + 1 entries: with a count of
            // 3, the value 3 finds size 3 and the array grows to 4.
            if (m >= signs.size()) {
                ZB_LOG_CORE(warning, "Solution vector will increase from <%zd> to <%zd>", signs.size(), m);
                signs.resize(static_cast<std::size_t>(m) + 1, 0);
            }
            // If a variable occurs more than once, in one line or across lines, its last value
            // stands.
            signs[static_cast<std::size_t>(m)] = value > 0 ? 1 : -1;
        }
    }
    return !signs.empty();
}

void input_data::clear_data() {
    // Swapping with an empty temporary hands the buffer over to be freed at the end of the
    // statement; clear() alone would usually keep the capacity.
    std::string().swap(cnf_data);
    std::string().swap(solution_data);
    std::string().swap(pcs_data);
}

result_status get_result_status_by_name(const std::string& word) {
    struct entry {
        const char* word;
        result_status status;
    };
    static constexpr entry table[] = {
        {"unknown", result_status::unknown},
        {"satisfiable", result_status::sat},
        {"sat", result_status::sat},
        {"unsatisfiable", result_status::unsat},
        {"unsat", result_status::unsat},
        {"unsatisfiable_core", result_status::unsat_core},
        {"unsat_core", result_status::unsat_core},
        {"unbounded", result_status::unbounded},
        {"optimum_found", result_status::optimum},
        {"optimum", result_status::optimum},
        {"error", result_status::error},
        {"timeout", result_status::timeout},
        {"abort", result_status::abort},
    };
    std::string lower(word);
    stru::do_lower_case_string(lower);
    // The whole word has to match: "sat" followed by a blank gives unknown. The word "unknown" and
    // a word not in the table give the same result, so a caller cannot tell them apart.
    for (const entry& item : table) {
        if (lower == item.word) return item.status;
    }
    return result_status::unknown;
}

}  // namespace zb

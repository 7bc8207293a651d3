/*
 * Holds what the readers and writers of linear models share: mapping extensions to formats,
 * loading a file into memory, reading numbers word by word and choosing the name of an output
 * file. load_data comes first, making a new storage and filling file_data. The number readers work
 * on lines passed in by the caller and leave a failure in is_ok, error_text and line_pos.
 * check_for_empty_rows and final_check deal with the storage after reading, and
 * basic_saving_to_file refuses one that has no rows, columns, cells or objectives.
 */
#include "formats/lp_parser_base.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "core/base/chars.h"
#include "core/base/ssb.h"
#include "core/base/stru.h"
#include "core/base/text_marks.h"
#include "core/services/global_root.h"
#include "formats/reader_log.h"
#include "model/lp_storage.h"

namespace zb::kova {

namespace {

using zb::is_blank;

}  // namespace

const char* get_parser_type_name(parser_type type) {
    // The cast to unsigned turns a negative value into a large one, so the single test against 5
    // guards both ends of the table.
    const auto index = static_cast<unsigned>(type);
    return index < 5 ? type_name_table[index] : c_unknown_parser_name;
}

parser_type get_parser_type(const std::string& written) {
    // Extensions in any case: prod.LP is an LP file.
    std::string extension = written;
    stru::do_lower_case_string(extension);
    // The extension is expected without its dot, as get_path_extension yields it: "lp" matches,
    // ".lp" gives unknown.
    if (extension == "mtx") return parser_type::mtx;
    if (extension == "mps" || extension == "qps") return parser_type::mps;
    if (extension == "mpsc") return parser_type::mpsc;
    if (extension == "lp") return parser_type::lp;
    if (extension == "zblp") return parser_type::zblp;
    return parser_type::unknown;
}

bool get_path_extension(const std::string& path, std::string& extension) {
    extension.clear();
    const std::size_t name_start = stru::get_directory_name_pos(path);
    const std::size_t dot = path.rfind('.');
    // The last dot counts, so "model.tar.lp" gives "lp", and a path that ends in a dot has no
    // extension. On false `extension` is empty, as it was cleared above.
    if (dot == std::string::npos || dot <= name_start || dot + 1 >= path.size()) return false;
    extension = path.substr(dot + 1);
    return true;
}

bool get_bool_param(zb::store::param id, bool default_value) {
    global_root* root = global_root::s_instance;
    if (root == nullptr) return default_value;
    store::i_param_manager* manager = root->param_manager();
    // get_bool is asked only after the manager has confirmed a boolean value under this id; in all
    // other cases the caller's default applies.
    if (manager == nullptr || !manager->is_value_exist(id, store::value_type::bool_type)) return default_value;
    return manager->get_bool(id);
}

static_string_t<42> get_duration_text(std::uint64_t microseconds) {
    const double t = static_cast<double>(microseconds);
    const double ms = t / 1000.0;
    const double s = ms / 1000.0;
    const double m = s / 60.0;
    static_string_t<42> text;
    // Minutes start above 3, so 90 seconds print as "90.000 (sec)" and 240 seconds as "4.000
    // (min)". The tests are strict: exactly 1000 microseconds print as "1000.000 (mks)".
    if (m > 3.0) {
        text.combine("%.3f (%s)", m, "min");
    } else if (s > 1.0) {
        text.combine("%.3f (%s)", s, "sec");
    } else if (ms > 1.0) {
        text.combine("%.3f (%s)", ms, "ms");
    } else {
        text.combine("%.3f (%s)", t, "mks");
    }
    return text;
}

// A shorter text comes back whole, since substr stops at the end of the view; the cap bounds the
// length of messages that quote input.
std::string get_clipped_text(std::string_view text) { return std::string(text.substr(0, 2042)); }

lp_parser_base::lp_parser_base() = default;

lp_parser_base::~lp_parser_base() = default;

// True once the reader's error count has moved since load_data took its mark; errors counted
// before that load do not matter.
bool lp_parser_base::errors_reported() const { return reader_error_count() != error_mark; }

bool lp_parser_base::load_data(const std::string& file_name) {
    // Taken ahead of the first check, so that errors logged by this load fall after the mark.
    error_mark = reader_error_count();
    user_notes.clear();
    if (file_name.empty()) {
        READER_LOG(warning, "File name is empty");
        return false;
    }
    verbose_mode = get_bool_param(c_param_linear_parser_verbose_mode, false);
    show_load_info = get_bool_param(c_param_show_file_load_info, false);

    storage.reset();
    try {
        storage = std::make_shared<zb::lp::lp_storage>();
    } catch (const std::bad_alloc&) {
        storage.reset();
    }
    if (!storage) {
        READER_LOG(error, "Unable to create LP storage from file <%s>", file_name);
        return false;
    }
    // The names are set before the file is opened, so a load that fails later leaves a storage
    // behind. A storage that is not null is therefore no sign of a successful load.
    storage->set_file_name(file_name);
    std::string model_name;
    if (stru::get_file_name_without_ext(file_name, model_name) && !model_name.empty()) {
        storage->set_model_name(model_name);
    }
    if (verbose_mode) READER_LOG(info, "LP storage name = <%s>", storage->get_model_name());

    global_root* root = global_root::s_instance;
    fs::i_file_system* files = root != nullptr ? root->file_system() : nullptr;
    std::shared_ptr<fs::i_file> file = files != nullptr ? files->open_read_file(file_name) : nullptr;
    const std::uint64_t size = file ? file->get_file_size() : 0;
    // A file that did not open has size 0 as well, so this test must come before the size test to
    // keep the two messages apart.
    if (!file) {
        READER_LOG(warning, "Unable to open and read file: <%s>", file_name);
        return false;
    }
    if (size == 0) {
        READER_LOG(error, "%s file <%s>: the file is empty.", parser_name, file_name);
        return false;
    }

    // A file too large for memory is a short read, not a crash.
    std::uint64_t count = 0;
    file_data.clear();
    try {
        file_data.resize(size);
        count = file->read_buf(file_data.data(), size);
    } catch (const std::bad_alloc&) {
        std::string().swap(file_data);
        count = 0;
    } catch (const std::length_error&) {
        std::string().swap(file_data);
        count = 0;
    }
    // Both handlers leave `count` at 0 and the buffer empty, so a failed allocation ends here too.
    if (count != size || file_data.empty()) {
        // Cuts off the filler bytes that the read did not reach.
        if (count < file_data.size()) file_data.resize(count);
        READER_LOG(warning, "Unable to read all data from file: <%s>", file_name);
        is_ok = false;
        error_text = "Unable to read all data from file";
        return false;
    }

    // A byte order mark before a text's first line is no part of it (a
    // binary format keeps its bytes).
    if (text_format) file_data.erase(0, zb::text::byte_order_mark_length(file_data));

    // Runs after the byte order mark is removed, so a text with only a mark and blanks counts as
    // empty. all_of is true for an empty range, which covers a text of the mark alone.
    if (std::all_of(file_data.begin(), file_data.end(), [](char c) { return is_blank(c) || c == '\n' || c == '\r'; })) {
        READER_LOG(error, "%s file <%s>: the file is empty (it holds only blanks).", parser_name, file_name);
        return false;
    }

    std::string short_name;
    stru::get_file_name_from_path(file_name, short_name);
    READER_LOG(info, " data from file : <%s>. File size = %zu bytes. Begin data:\n%s", short_name,
               static_cast<std::size_t>(file_data.size()), file_data.substr(0, 256));
    // For a text format this is the size without the mark: a 100-byte file that starts with the
    // 3-byte UTF-8 mark is recorded as 97.
    storage->set_file_size(file_data.size());
    return true;
}

// Fails only when there is no storage; otherwise it logs the storage's summary and the read
// position and changes nothing.
bool lp_parser_base::final_check() const {
    if (!storage) {
        READER_LOG(error, "Matrix storage is null when final check.");
        return false;
    }
    READER_LOG(info, "After reading, checking and cleaning Matrix storage: %s", storage->to_string());
    READER_LOG(info, "Number of bytes that were read from file <%s> = %zu", storage->get_file_name(),
               static_cast<std::size_t>(data_pos));
    return true;
}

bool lp_parser_base::basic_saving_to_file(std::string& file_name, const std::string& extension) {
    if (!storage || storage->get_row_count() == 0 || storage->get_col_count() == 0 ||
        storage->get_cell_count() == 0 || storage->get_objective_count() == 0) {
        READER_LOG(error, "LP storage for <%s> file is empty! (saving to file: <%s>)", extension, file_name);
        return false;
    }
    // `file_name` is both input and output: a given name is kept as it is, and an empty one is
    // replaced below by a generated name. The file itself is not written here.
    if (!file_name.empty()) {
        if (verbose_mode) READER_LOG(info, "Parser: full path to save file: <%s>", file_name);
        return true;
    }
    global_root* root = global_root::s_instance;
    logs::i_log_manager* log = root != nullptr ? root->log_manager() : nullptr;
    const std::string log_name = log != nullptr ? log->get_log_file_name() : std::string();
    if (log_name.empty()) {
        READER_LOG(warning, "Log file name is empty! Unable to create file name for <%s>.", extension);
        return false;
    }
    const std::string& model_name = storage->get_model_name();
    if (model_name.empty()) READER_LOG(warning, "Model name from <%s> saving is empty!", extension);
    // The model name comes from the input: path separators and control
    // characters in it must not steer the file into another folder.
    std::string safe = model_name;
    for (char& c : safe) {
        // The cast matters where char is signed: bytes above 127 would be negative there and be
        // taken for control characters, which would damage UTF-8 names.
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) c = '_';
    }
    // With log file "run.log", model "a/b" and extension "lp" the name becomes
    // "run.log_(a_b)_out.lp", next to the log file.
    file_name = log_name + "_(" + safe + ")_out." + extension;
    if (verbose_mode) READER_LOG(info, "Parser: generated full path to save file: <%s>", file_name);
    return true;
}

bool lp_parser_base::check_for_empty_rows() {
    // Rows without a single matrix entry (all of them empty, `0 x >= 1`) are
    // rows all the same: they stay, with their sides, and the free row only
    // gives the matrix the entry a loadable model needs.
    if (!storage || storage->get_col_count() == 0) return true;
    if (storage->get_row_count() != 0 && storage->get_cell_count() != 0) return true;
    const zb::u64 row = storage->add_row_info(zb::lp::ineq_type::less_equal, "dummy_row");
    storage->set_row_borders(row, -zb::lp::c_infinity, zb::lp::c_infinity);
    // Column 0 exists because a storage without columns has returned above. With both sides
    // infinite the entry puts no limit on that column.
    storage->add_cell(row, 0, 1.0);
    return true;
}

// Gives up this parser's reference only; the storage lives on while another shared_ptr holds it.
void lp_parser_base::clear_lp_storage() { storage.reset(); }

bool lp_parser_base::next_number_word(std::string_view line, u64& pos, u64& first, u64& last) const {
    if (pos >= line.size()) return false;
    u64 p = pos;
    while (p < line.size() && is_blank(line[p])) ++p;
    // The comment character counts only at the start of a word; inside one it is an ordinary
    // character. On false `pos` has not moved.
    if (p >= line.size() || line[p] == comment_char) return false;
    first = p;
    while (p < line.size() && !is_blank(line[p])) ++p;
    // `last` is one past the word: in "  12 x" from 0, `first` is 2, and `last` and `pos` are 4. A
    // word found has at least one character, which lets callers use line[first] and last - 1.
    last = p;
    pos = p;
    return true;
}

bool lp_parser_base::infinity_word(std::string_view word, double& value) {
    bool negative = false;
    if (!word.empty() && (word.front() == '+' || word.front() == '-')) {
        negative = word.front() == '-';
        word.remove_prefix(1);
    }
    // The two lengths are those of "inf" and "infinity"; since the first is the start of the
    // second, one spelling serves both. `value` is set only on a match.
    if (word.size() != 3 && word.size() != 8) return false;
    static constexpr std::string_view spelled = "infinity";
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i] >= 'A' && word[i] <= 'Z' ? static_cast<char>(word[i] - 'A' + 'a') : word[i];
        if (c != spelled[i]) return false;
    }
    value = negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    return true;
}

bool lp_parser_base::parse_double(double& value, std::string_view line, u64& pos, bool& error) {
    value = 0.0;
    error = false;
    u64 first = 0;
    u64 end = 0;
    // False with `error` unset means that the line has no more words; a bad word returns false
    // with `error` set. Callers need the flag to tell the two apart.
    if (!next_number_word(line, pos, first, end)) return false;
    const u64 word_start = first;
    // A leading plus is dropped, but a lone "+" is kept, so that `word` is not empty when word[0]
    // is read below.
    if (line[first] == '+' && end - first > 1) ++first;
    const std::string_view word = line.substr(first, end - first);

    // One sign at most: "+-1" and "+-inf" are no numbers.
    const bool two_signs = first > word_start && (word[0] == '+' || word[0] == '-');
    if (!two_signs && infinity_word(word, value)) return true;
    if (two_signs) {
        error = true;
    } else if (word.find_first_of(".,eE") != std::string_view::npos) {
        value = stru::scan_double(std::string(word), error);
        // A NaN is no number a model can hold.
        if (!error && std::isnan(value)) error = true;
    } else {
        // A word without point, comma or exponent letter is scanned in place as an integer, with
        // no string copy. The scan takes the index of the last character, hence end - 1.
        value = static_cast<double>(stru::fast_scan_int(line.data(), first, end - 1, error));
    }
    if (error) {
        value = 0.0;
        error_text = "Double parsing error in '";
        error_text.append(line.substr(word_start, end - word_start));
        error_text.append("' ");
        // Points at the word as written, a dropped plus included. `pos` is already past the word,
        // so a further call would read the next one.
        line_pos = word_start;
        is_ok = false;
        return false;
    }
    return true;
}

bool lp_parser_base::parse_int(std::int64_t& value, std::string_view line, u64& pos, bool& error) {
    value = 0;
    error = false;
    u64 first = 0;
    u64 end = 0;
    if (!next_number_word(line, pos, first, end)) return false;
    // Unlike parse_double, this has no step for infinity and strips no plus: the word goes to the
    // scan as it stands.
    value = stru::fast_scan_int(line.data(), first, end - 1, error);
    if (error) {
        value = 0;
        error_text = "Integer parsing error";
        line_pos = first;
        is_ok = false;
        return false;
    }
    return true;
}

const char* lp_parser_base::get_position_text() const {
    return ssb("{Line number <%zu>; pos in line <%zu>; file global pos <%zu>; line data \"%s\"; err desc <%s> }",
               static_cast<std::size_t>(line_number), static_cast<std::size_t>(line_pos),
               static_cast<std::size_t>(data_pos + line_pos), get_clipped_text(current_line),
               get_clipped_text(error_text))
        .c_str();
}

}  // namespace zb::kova

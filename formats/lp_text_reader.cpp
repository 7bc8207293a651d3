// The LP text reader: the walk over the lines of the file, the sections, the
// rows, the bounds and the variable-type lists. The expressions themselves
// are read in lp_text_expression.cpp.

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

#include "core/base/chars.h"
#include "core/base/ssb.h"
#include "core/base/stru.h"
#include "core/base/time.h"
#include "formats/byte_scan.h"
#include "formats/reader_log.h"
#include "formats/words/format_words.h"
#include "formats/lp_text_parser.h"
#include "model/lp_storage.h"

namespace zb::kova {

namespace {
using section = ibm_lp_parser::lp_data_section;

// Stands for "no index" in the marker column of `row_terms` and "no row" in `current_row`. It has
// the same value as `name_index_table::npos`.
constexpr u64 c_npos = ~u64{0};
// Upper limit of the containers sized from guesses in the text: beyond it
// they grow as the model does, so a text full of "=" or "+" cannot make the
// reader reserve memory the model will never use.
constexpr u64 c_max_reserve = u64{1} << 16;

using zb::is_blank;

// Returns `text.size()` when only blanks are left, so callers test the result against the size
// before they read a character there.
u64 skip_blanks(const std::string& text, u64 pos) {
    while (pos < text.size() && is_blank(text[pos])) ++pos;
    return pos;
}

bool is_sign_char(char c) { return c == '<' || c == '=' || c == '>'; }

// The first "<", "=" or ">" at or after `pos`, or std::string::npos.
std::size_t find_sign(const std::string& text, u64 pos) {
    for (u64 k = pos; k < text.size(); ++k) {
        if (is_sign_char(text[k])) return k;
    }
    return std::string::npos;
}

bool has_non_blank(const std::string& text) { return skip_blanks(text, 0) < text.size(); }

// Where the number of a sign that stands apart from it begins ("- 100", as
// people and other tools write a number): the first character after the
// blanks that follow a sign at `pos`, when it can begin a number; else `pos`.
u64 number_after_sign(const std::string& text, u64 pos) {
    // In "- 100" the sign is at 0 and the digit at 2, so 2 is returned. "-100" gives 0, as nothing
    // stands between, and "- x" gives 0, as "x" begins no number. The letters "i" and "I" are let
    // through for the infinity words, so "- inf" gives 2.
    if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-')) return pos;
    const u64 next = skip_blanks(text, pos + 1);
    if (next == pos + 1 || next >= text.size()) return pos;
    const char c = text[next];
    return is_digit(c) || c == '.' || c == 'i' || c == 'I' ? next : pos;
}

// The text of a number whose sign may stand apart from it, without the
// blanks between them.
std::string joined_sign(std::string text) {
    const u64 number = number_after_sign(text, 0);
    // `number` is 0 when there is nothing to join and at least 2 otherwise. For "-   5" it is 4,
    // and erasing three characters from index 1 leaves "-5".
    if (number > 1) text.erase(1, number - 1);
    return text;
}

// Changes the letters A to Z only and leaves other bytes as they are, so the result does not
// depend on the locale.
std::string to_lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The section of a title word of the format's table.
section section_of(format_words::lp_section title) {
    using format_words::lp_section;
    // Both senses lead to the one objective section. Which of them was read is lost here, so
    // `handle_keyword_line` takes it from the title itself.
    switch (title) {
        case lp_section::maximize:
        case lp_section::minimize: return section::objective;
        case lp_section::constraints: return section::constraints;
        case lp_section::bounds: return section::bounds;
        case lp_section::integers: return section::integers;
        case lp_section::generals: return section::generals;
        case lp_section::binaries: return section::binaries;
        case lp_section::semi_continuous: return section::semi_continuous;
        case lp_section::semi_integer: return section::semi_integer;
        case lp_section::sos: return section::sos;
        case lp_section::end: return section::end;
    }
    return section::none;
}

// The titles by their first word: a title line is read by its first word,
// the rest of the line ("to" of "subject to") is not read.
const std::unordered_map<std::string, format_words::lp_section>& keyword_table() {
    // Built on the first call and shared by later ones. `emplace` keeps the first entry should a
    // word occur twice in the title table.
    static const std::unordered_map<std::string, format_words::lp_section> table = [] {
        std::unordered_map<std::string, format_words::lp_section> words;
        for (const format_words::lp_title& title : format_words::c_lp_titles) {
            words.emplace(std::string(title.word), title.section);
        }
        return words;
    }();
    return table;
}

// Narrows a line number for the "%d" of the log messages; it is not meant for positions or sizes
// that are computed with.
int as_int(u64 value) { return static_cast<int>(value); }

}  // namespace

// Resets the markers of just the columns that have a term, so the cost follows the length of the
// row and not the number of columns. The terms must still be there when the markers are reset,
// hence the order of the two steps. Each column in `terms` must have its entry in `place`.
void ibm_lp_parser::row_accumulator::clear() {
    for (const auto& term : terms) place[term.first] = c_npos;
    terms.clear();
}

ibm_lp_parser::ibm_lp_parser() {
    parser_name = "CPLX_LP";
    comment_char = '\\';
    row_terms.terms.reserve(16);
}

ibm_lp_parser::~ibm_lp_parser() = default;

// Lets one parser object read file after file: names, gathered text and the half-read row of an
// earlier file must not reach the next one. It runs after `load_data`, so it must leave
// `file_data` alone. `place` is emptied as a whole here, because the columns it is indexed by
// start again from 0.
void ibm_lp_parser::reset_reading_state() {
    data_pos = 0;
    line_pos = 0;
    line_number = 0;
    current_line.clear();
    error_text.clear();
    is_ok = true;
    row_map.clear();
    col_map.clear();
    row_terms.terms.clear();
    row_terms.place.clear();
    quad_terms.clear();
    row_sign = zb::lp::ineq_type::unknown;
    statement_text.clear();
    row_name.clear();
    data_section = section::none;
    current_row = c_npos;
    rows_reserved = false;
    sos_reported = false;
    end_reached = false;
}

// Walks the file once. Each text line is first offered to `handle_keyword_line`, which switches
// `data_section`; other lines lose their label in `read_line_label` and go to `read_section_line`,
// which either gathers statement text or reads the line at once. Objectives and rows may span
// lines, so they are completed later, by a right-hand side, a title or the end of the data. Most
// defects only clear `is_ok` or log an error and let the walk go on; `finish_reading` gives the
// verdict.
bool ibm_lp_parser::parse_file_data(const std::string& file_name) {
    const std::uint64_t start_time = get_system_time();
    if (!load_data(file_name)) return false;
    reset_reading_state();

    const u64 size = file_data.size();
    u64 pos = 0;
    // Line breaks before `pos`: the current line's number is one more.
    u64 breaks = 0;
    std::string line;
    while (pos < size) {
        data_pos = pos;
        line_number = breaks + 1;
        // A line ends at a LF, a CR-LF, a lone CR or a NUL.
        const u64 end = byte_scan::find_line_end(file_data.data(), pos, size);
        line.assign(file_data, pos, end - pos);
        u64 next = end;
        if (next < size) {
            // A line break (a CR-LF taken whole) is counted; a NUL ends the
            // line without one.
            const u64 length = byte_scan::line_break_length(file_data.data(), next, size);
            if (length != 0) ++breaks;
            // A NUL moves on by one byte and a line break by its own length, so `pos` grows in
            // each round and the loop ends.
            next += length != 0 ? length : 1;
        }
        pos = next;
        if (line.empty()) continue;
        // The swap hands the previous line's buffer back to `line`, where the next `assign` can
        // use it again instead of allocating.
        current_line.swap(line);

        const u64 first = skip_blanks(current_line, 0);
        line_pos = first;
        if (first >= current_line.size() || current_line[first] == comment_char) continue;
        const std::size_t comment = current_line.find(comment_char, first);
        // Cut before anything looks for colons, signs or title words, so that none of them is
        // found inside a comment.
        if (comment != std::string::npos) current_line.erase(comment);

        last_text_line = current_line;
        last_text_line_at_start = first == 0;
        last_text_line_number = line_number;
        // A title counts only in the first column. An indented line that begins with a title word
        // is read as text of the current section.
        if (first == 0 && handle_keyword_line(current_line)) continue;
        // After "end" the first line that is no keyword line ends the reading.
        if (data_section == section::end) {
            // Goes back to the start of this line, since it was not read: `finish_reading` takes
            // `pos` as the place where reading stopped.
            pos = data_pos;
            break;
        }
        if (data_section == section::none && refuse_text_before_sense(first)) break;
        if (data_section == section::none || data_section == section::unsupported) continue;
        if (data_section == section::sos) {
            // The sets restrict the model: solved without them, the answer
            // would be that of another model.
            if (!sos_reported) {
                // Reported at the section's title.
                sos_reported = true;
                // The message is about the title, while the walk already stands on the first line
                // after it. Number and text of the title are put in place for the message only and
                // are put back below. `is_ok` is not touched here: the read fails through the
                // `errors_reported()` test in `finish_reading`.
                const u64 row_line = line_number;
                line_number = sos_title_line;
                line_pos = 0;
                current_line.swap(sos_title);
                READER_LOG(error,
                           "Special ordered sets are not supported in %s file: section <%s> cannot be read, so the "
                           "file is refused. \t__ Info: %s",
                           parser_name, get_section_name(section::sos), get_position_text());
                current_line.swap(sos_title);
                line_number = row_line;
            }
            continue;
        }

        name_string label;
        bool has_label = false;
        u64 text_pos = first;
        // A line refused here is passed over whole, and the statement gathered so far stays open
        // for the lines that follow.
        if (!read_line_label(first, label, has_label, text_pos)) continue;
        read_section_line(label, has_label, text_pos, skip_blanks(current_line, text_pos));
    }

    return finish_reading(file_name, start_time, pos);
}

// Returns true in each case, which makes the caller leave the loop. Without a sense there is no
// section to put the following lines in, so they are not read. `finish_reading` still runs and
// fails on the cleared `is_ok`.
bool ibm_lp_parser::refuse_text_before_sense(u64 first) {
    line_pos = first;
    u64 word_end = first;
    while (word_end < current_line.size() && !is_blank(current_line[word_end])) ++word_end;
    READER_LOG(error,
               "Word <%s> is no section title in %s file: the file begins with the sense of the objective (Maximize, "
               "Maximise, Minimize, Minimise, ...), so the file is refused. \t__ Info: %s",
               current_line.substr(first, word_end - first), parser_name, get_position_text());
    error_text = "Text before the sense of the objective";
    is_ok = false;
    return true;
}

bool ibm_lp_parser::refuse_cut_title() {
    // Only a line in the first column can be a title, so an indented last line is no sign of a
    // cut. Once "end" was seen, what follows it does not matter.
    if (end_reached || !last_text_line_at_start || last_text_line.empty()) return false;
    std::string text = to_lower(last_text_line);
    while (!text.empty() && is_blank(text.back())) text.pop_back();
    if (!format_words::is_lp_title_start(text)) return false;
    // Blank and comment lines may follow the last text line, so `current_line` can hold something
    // else by now. The saved copies are needed because `file_data` has already been released when
    // this is called.
    line_number = last_text_line_number;
    current_line = last_text_line;
    line_pos = 0;
    READER_LOG(error,
               "%s file ends inside or right after the section title <%s> without <end>: it is cut short, so the file "
               "is refused. \t__ Info: %s",
               parser_name, last_text_line, get_position_text());
    error_text = "File cut short";
    is_ok = false;
    return true;
}

bool ibm_lp_parser::read_line_label(u64 first, name_string& label, bool& has_label, u64& text_pos) {
    // Without a colon the whole line is statement text: `has_label` stays false and `text_pos`
    // stays at the first character.
    if (current_line.find(':', first) == std::string::npos) return true;
    u64 word_end = first;
    // A line that begins with the colon gives an empty word, which is no name.
    if (!get_word(label, current_line, word_end) || label.empty()) {
        READER_LOG(warning, "Line name not found! \t__ Info: %s", get_position_text());
        return false;
    }
    // The colon may stand apart from the name. In "c1 : x" the word ends at 2, the colon is found
    // at 3, and the text begins at 4.
    const u64 colon = skip_blanks(current_line, word_end);
    if (colon < current_line.size() && current_line[colon] == ':') word_end = colon + 1;
    text_pos = word_end;
    has_label = true;
    // A new label closes what came before it. In the constraints the unfinished row is reported
    // and dropped; in the objective, text gathered under the earlier name is lost, so the read is
    // marked as failed. This must happen before the new text is gathered, or two statements would
    // run together.
    if (data_section == section::constraints) {
        drop_unfinished_row("parse_file_data", "Row <%s> has no right part before row <%s>. \t__ Info: %s",
                            label.c_str());
    } else if (data_section == section::objective && has_non_blank(statement_text)) {
        READER_LOG(warning,
                   "Objective function gets a second name <%s> in %s file: the text gathered before it is "
                   "dropped. \t__ Info: %s",
                   label, parser_name, get_position_text());
        is_ok = false;
    }
    statement_text.clear();
    return true;
}

// Objective and constraint lines only add to a pending statement or complete it, while bounds and
// type lists are read whole, line by line. A false result from a line reader becomes a cleared
// `is_ok` here, and the walk goes on to the next line.
void ibm_lp_parser::read_section_line(const name_string& label, bool has_label, u64 text_pos, u64 text_start) {
    switch (data_section) {
        case section::objective: {
            if (has_label) {
                storage->set_objective_name(label.c_str());
                if (show_load_info) {
                    READER_LOG(info, "   %s file : Objective function name = <%s> in line %d", parser_name, label,
                               as_int(line_number));
                }
            }
            const std::size_t sign = find_sign(current_line, text_pos);
            if (sign != std::string::npos) {
                READER_LOG(warning, "Equal or inequality sign found in pos <%zu>. \t__ Info: %s",
                           static_cast<std::size_t>(sign), get_position_text());
            }
            // Only gathered here. The terms are read once the section changes or the data ends,
            // when the whole objective is known.
            if (text_start < current_line.size()) statement_text.append(current_line, text_start);
            break;
        }
        case section::constraints:
            // Must come before `parse_row`, which would take the ">" of the arrow for the relation
            // sign of the row.
            if (refuse_indicator(label, has_label, text_start)) break;
            // Only the first line of a row gives it a name; later lines find text or a name
            // pending and keep it. An unnamed row is called after the number of rows stored so
            // far, so with three rows in the storage it becomes "r_3".
            if (statement_text.empty() && row_name.empty()) {
                if (has_label) {
                    row_name = label;
                } else {
                    row_name.combine("r_%zu", static_cast<std::size_t>(storage->get_row_count()));
                }
            }
            if (!parse_row(current_line, text_start)) {
                error_text = "Constraint (row) parsing error";
                is_ok = false;
            }
            break;
        case section::bounds:
            if (!parse_bound(current_line, text_start)) {
                error_text = "Bound parsing error";
                is_ok = false;
            }
            break;
        case section::integers:
        case section::generals:
        case section::binaries:
        case section::semi_continuous:
        case section::semi_integer:
            if (!parse_var_type(data_section, current_line, text_start)) {
                static_string_t<2042> text;
                text.combine("Variable type parsing error: data section <%s>; line: <%s>",
                             get_section_name(data_section), current_line.c_str());
                error_text = text.c_str();
                is_ok = false;
            }
            break;
        default: break;
    }
}

bool ibm_lp_parser::refuse_indicator(const name_string& label, bool has_label, u64 text_start) {
    // The arrow stands nowhere else in a row ("x <-3" is x <= -3).
    const std::size_t at = current_line.find("->", text_start);
    if (at == std::string::npos) return false;
    line_pos = at;
    // A label on this line has already emptied `row_name`; without one, the arrow belongs to the
    // row begun on an earlier line, and that name is reported.
    const name_string name = has_label ? label : row_name;
    READER_LOG(error,
               "Indicator constraints (->) are not supported in %s file: row <%s> cannot be read, so the file is "
               "refused. \t__ Info: %s",
               parser_name, name, get_position_text());
    error_text = "Indicator constraint";
    is_ok = false;
    // The row's state is dropped as a whole, so that the next line begins a new row instead of
    // continuing this one.
    row_name.clear();
    statement_text.clear();
    row_sign = zb::lp::ineq_type::unknown;
    return true;
}

// The order matters: the pending statement may still create columns, so it is closed before the
// objective is sized to the column count and the storage is checked. The size of the data is noted
// before the text is released, because the log message comes after it. A model without a row, a
// column, a cell or an objective fails even when no defect was found.
bool ibm_lp_parser::finish_reading(const std::string& file_name, std::uint64_t start_time, u64 pos) {
    finish_pending_statement();
    data_pos = pos;
    const std::uint64_t end_time = get_system_time();

    storage->update_objective_size(storage->get_col_count());
    // An objective without a label is named, so that a conversion to another
    // format keeps it.
    if (storage->get_objective_name().empty()) storage->set_objective_name("obj");
    storage->validate_data();
    const bool names_ok = storage->check_column_infos();
    if (!names_ok) READER_LOG(warning, "%s format: invalid column infos (column names are empty)", parser_name);
    check_for_empty_rows();
    const u64 data_size = file_data.size();
    // Swapping with an empty string gives the memory back, which `clear()` is not bound to do.
    std::string().swap(file_data);
    READER_LOG(notice, " %s parser : {%s} parsed <%zu> cells (data size = %zu bytes). Parsing duration = %s",
               parser_name, end_reached ? "OK" : "no <END>", static_cast<std::size_t>(storage->get_cell_count()),
               static_cast<std::size_t>(data_size), get_duration_text(end_time - start_time));
    // The format closes a model with "end": a file without it may have been
    // cut anywhere (a last number shortened reads as another number). The
    // model is read as it stands, and the user is told.
    if (refuse_cut_title()) return false;
    // A file refused before its end is not told that it lacks "end".
    if (!end_reached && is_ok && !errors_reported()) {
        const std::string note = ssb("%s file <%s> %s", parser_name, file_name, format_words::c_lp_no_end_note).c_str();
        // The note contains the file name, so it is passed as an argument and not as the format: a
        // "%" in the name stays plain text.
        READER_LOG(warning, "%s", note);
        user_notes.push_back(note);
    }

    // Any error reported during the read (a dropped term, an unexpected sign)
    // means the model is not the one in the file.
    return names_ok && is_ok && !errors_reported() && storage->get_row_count() > 0 && storage->get_col_count() > 0 &&
           storage->get_cell_count() > 0 && storage->get_objective_count() > 0;
}

// Decides by the first word alone and returns true when the line is used up. A word followed by a
// colon, with or without blanks between ("bounds: x" or "bounds : x"), is a label and no title, so
// a row may bear a title word as its name. A row's continuation line that starts in the first
// column with a title word is taken as a title and ends the section.
bool ibm_lp_parser::handle_keyword_line(const std::string& line) {
    u64 word_end = 0;
    while (word_end < line.size() && !is_blank(line[word_end]) && line[word_end] != ':') ++word_end;
    if (word_end == 0) return false;
    const u64 after = skip_blanks(line, word_end);
    if (after < line.size() && line[after] == ':') return false;

    const std::string word = to_lower(line.substr(0, word_end));
    if (refuse_section_keyword(line, word, after)) return true;
    const auto found = keyword_table().find(word);
    if (found == keyword_table().end()) return false;

    const section next = section_of(found->second);
    if (next == section::objective) {
        storage->set_maximization(found->second == format_words::lp_section::maximize);
        if (after < line.size()) {
            // "Maximize plan" names the model "plan". The rest of this line is not read as
            // objective text, which begins on the next line.
            storage->set_model_name(line.substr(after));
            if (show_load_info) {
                READER_LOG_AS("parse_file_data", info, "Model name from %s file = <%s>", parser_name,
                              storage->get_model_name());
            }
        }
        set_new_data_section(word, next);
    } else if (next == section::constraints) {
        // The section is switched first: this reads the gathered objective, and only then are the
        // containers sized for the rows.
        set_new_data_section(word, next);
        reserve_rows(data_pos + line.size());
    } else {
        if (next == section::sos) {
            // Kept for `parse_file_data`, which refuses the sets at the first text line after the
            // title but reports them at the title.
            sos_title_line = line_number;
            sos_title = line;
        }
        set_new_data_section(word, next);
    }
    return true;
}

bool ibm_lp_parser::refuse_section_keyword(const std::string& line, const std::string& word, u64 after) {
    // Rows that join the model while it is solved (lazy constraints) or cut
    // it (user cuts): sections of the format the reader does not take.
    std::string rest = after < line.size() ? to_lower(line.substr(after)) : std::string();
    while (!rest.empty() && is_blank(rest.back())) rest.pop_back();
    // The second word must match as well: a line that merely begins with "lazy" or "user" is left
    // to the title table and then to the current section. Case and the number of blanks between
    // the words do not matter.
    const bool lazy = word == "lazy" && rest == "constraints";
    const bool cuts = word == "user" && rest == "cuts";
    if (!lazy && !cuts) return false;
    line_pos = 0;
    READER_LOG(error,
               "Section <%s> is not supported in %s file: its rows cannot be read, so the file is refused. \t__ "
               "Info: %s",
               lazy ? "Lazy Constraints" : "User Cuts", parser_name, get_position_text());
    error_text = "Unsupported section";
    is_ok = false;
    // Entering this section also closes the statement before it. The lines of the refused section
    // are skipped up to the next title, and later sections are read as usual, so their defects are
    // reported too.
    set_new_data_section(word, section::unsupported);
    return true;
}

void ibm_lp_parser::reserve_rows(u64 from) {
    if (rows_reserved) return;
    rows_reserved = true;
    u64 n = 8;
    // Looks for the bounds title without its first letter, so "Bounds" and "bounds" both match;
    // when nothing matches, the minimum of 8 stays. The place found only limits a count, so a
    // match inside a name merely makes the guess smaller.
    const std::size_t stop = file_data.find("ound", from);
    if (stop != std::string::npos && from < stop) {
        // A row normally holds one "=", in "<=", ">=" or "=", so their number up to the bounds
        // approximates the number of rows. With 3 of them 8 places are reserved, with 500 it is
        // 500, and from 65536 on it is `c_max_reserve`. A wrong guess costs only memory or
        // regrowth.
        const u64 count = static_cast<u64>(std::count(file_data.begin() + static_cast<std::ptrdiff_t>(data_pos),
                                                      file_data.begin() + static_cast<std::ptrdiff_t>(stop), '='));
        n = std::max<u64>(count, 8);
    }
    n = std::min(n, c_max_reserve);
    row_map.reserve(n);
    storage->row_infos.reserve(n);
}

void ibm_lp_parser::read_objective_text(const char* function) {
    u64 n = static_cast<u64>(std::count(statement_text.begin(), statement_text.end(), '\n'));
    // Signs separate terms, so their number approximates the number of columns in the objective:
    // "3 x + 2 y - z" has two signs and three terms. The result is kept between 32 and
    // `c_max_reserve`.
    const u64 signs = static_cast<u64>(std::count_if(statement_text.begin(), statement_text.end(),
                                                     [](char c) { return c == '+' || c == '-'; }));
    n = std::min(std::max<u64>(std::max(n, signs), 32), c_max_reserve);
    col_map.reserve(n);
    storage->objective.reserve(n);
    storage->col_infos.reserve(n);
    storage->reserve_cells_memory(4 * n);

    const name_string name(storage->get_objective_name());
    // The bracketed part is taken out of `statement_text` by this call, so the text is no longer
    // whole afterwards. A failure clears `is_ok`, but the later sections are still read.
    if (!parse_full_expression(statement_text, name, true)) {
        READER_LOG_AS(function, error, "Error parsing objective function in %s file. \t__ Info: %s", parser_name,
                      get_position_text());
        error_text = "Objective function parsing error";
        is_ok = false;
    }
}

// Closes the old section before `data_section` changes, since both steps below depend on the
// section being left. An unfinished row cannot continue after a title and is dropped with an
// error; the objective, which has no sign to end it, is read now.
bool ibm_lp_parser::set_new_data_section(const std::string& keyword, lp_data_section a_section) {
    if (show_load_info) {
        READER_LOG(info, "   %s file : tag <%s>[code=%d] in line %d", parser_name, to_lower(keyword),
                   static_cast<int>(a_section), as_int(line_number));
    }
    if (data_section == section::constraints) {
        drop_unfinished_row("set_new_data_section", "Row <%s> has no right part before tag <%s>. \t__ Info: %s",
                            keyword);
    }
    if (data_section == section::objective && !statement_text.empty()) read_objective_text("set_new_data_section");
    // Taken after both closing steps: the text of a dropped row is already gone and does not count
    // as pending.
    const bool pending = !statement_text.empty();
    statement_text.clear();
    data_section = a_section;
    // Set once and not taken back by a later title, so `finish_reading` knows that "end" was seen
    // even when more titles follow it.
    if (a_section == section::end) end_reached = true;
    return pending;
}

void ibm_lp_parser::finish_pending_statement() {
    // Only these two sections can leave something pending at the end of the data, as the others
    // read their lines whole.
    if (data_section == section::constraints) {
        drop_unfinished_row("parse_file_data", "Row <%s> has no right part before tag <%s>. \t__ Info: %s",
                            "end of file");
    } else if (data_section == section::objective && !statement_text.empty()) {
        // No title follows: its messages name the objective's last line.
        line_number = last_text_line_number + 1;
        read_objective_text("parse_file_data");
    }
    statement_text.clear();
}

void ibm_lp_parser::drop_unfinished_row(const char* function, const char* format, const std::string& next) {
    // A row is unfinished in three states: text without a sign ("c1: x + y"), a sign without its
    // right part ("c1: x <="), or a label with nothing after it ("c1:"). The name alone is enough,
    // since it is set with the first line of a row and emptied by `complete_row`.
    const bool unfinished = has_non_blank(statement_text) || row_sign != zb::lp::ineq_type::unknown ||
                            !row_name.empty();
    if (unfinished) {
        // `format` must take exactly these three arguments in this order. The message comes before
        // the clearing below, which empties `row_name`.
        READER_LOG_AS(function, error, format, row_name, next, get_position_text());
        is_ok = false;
    }
    row_sign = zb::lp::ineq_type::unknown;
    row_name.clear();
    statement_text.clear();
}

bool ibm_lp_parser::parse_row(const std::string& line, u64 position) {
    // The sign ended an earlier line, as in "c1: x + y <=" followed by "4", so this line is the
    // right part as a whole.
    if (row_sign != zb::lp::ineq_type::unknown) return complete_row(line, position, row_sign);

    const std::size_t sign = find_sign(line, position);
    if (sign == std::string::npos) {
        if (position < line.size()) statement_text.append(line, position);
        return true;
    }
    // Adds only what stands left of the sign. Together with the lines gathered before, this is the
    // complete left part of the row.
    statement_text.append(line, position, sign - position);
    u64 run_end = sign;
    while (run_end < line.size() && is_sign_char(line[run_end])) ++run_end;
    // At most two characters decide: "<" and "<=" are accepted, while "=<" and "==" match no type
    // and are refused. `run_end` lies behind the whole run of sign characters, so the right part
    // begins after all of them.
    const std::string decisive = line.substr(sign, std::min<u64>(run_end - sign, 2));
    const zb::lp::ineq_type type = get_inequality_sign_type(decisive);
    if (type == zb::lp::ineq_type::unknown) {
        line_pos = sign;
        READER_LOG(error, "Relation sign <%s> is not supported in %s file (the signs are <=, >= and =). \t__ Info: %s",
                   decisive, parser_name, get_position_text());
        row_name.clear();
        statement_text.clear();
        return false;
    }
    const u64 rhs = skip_blanks(line, run_end);
    if (rhs < line.size()) return complete_row(line, rhs, type);
    // The sign ends its line. Remembering it here makes the next text line the right part, unless
    // a label or a title comes first and drops the row.
    row_sign = type;
    return true;
}

bool ibm_lp_parser::complete_row(const std::string& line, u64 position, zb::lp::ineq_type type) {
    // The pending state is emptied before the first check, so that on each way out the next line
    // begins a new row. The name is copied first because messages and storage still need it.
    row_sign = zb::lp::ineq_type::unknown;
    const name_string name = row_name;
    row_name.clear();
    if (position >= line.size()) {
        READER_LOG(error, "Line has no right part. \t__ Info: %s", get_position_text());
        statement_text.clear();
        return false;
    }

    // The right part must be one number: a variable, a second relation or
    // trailing text would otherwise be read as its numeric prefix.
    const std::string rhs_text = joined_sign(line.substr(position));
    bool error = false;
    const double rhs = stru::scan_double(rhs_text, error);
    if (error || std::isnan(rhs)) {
        line_pos = position;
        READER_LOG(error, "Right part <%s> of row <%s> is not a number in %s file. \t__ Info: %s",
                   get_clipped_text(rhs_text), name, parser_name, get_position_text());
        statement_text.clear();
        return false;
    }

    const u64 existing = row_map.find(view(name));
    // Tested before anything is stored: a duplicate leaves the storage and the first row of that
    // name as they were.
    if (existing != name_index_table::npos) {
        READER_LOG(error, "Equation (row) name <%s> (index = %zu) is duplicated in %s file! \t__ Info: %s", name,
                   static_cast<std::size_t>(existing), parser_name, get_position_text());
        statement_text.clear();
        return false;
    }

    // The row must exist, with its index in `current_row`, before its terms are read, because the
    // cells belong to that index.
    const u64 row = storage->add_row_info(type, name);
    storage->set_row_rhs(row, rhs);
    if (!row_map.insert(view(name), row)) {
        READER_LOG(warning, "Duplicate row name <%s> (index = %zu)! \t__ Info: %s", name, static_cast<std::size_t>(row),
                   get_position_text());
        statement_text.clear();
        return false;
    }
    current_row = row;
    const bool parsed = parse_full_expression(statement_text, name, false);
    current_row = c_npos;
    // Runs even when the expression was refused, while `row` is still at hand, so that terms
    // gathered before the defect do not wait for the next row. The result of the parse is returned
    // only afterwards.
    flush_row_cells(row);
    statement_text.clear();
    return parsed;
}

bool ibm_lp_parser::parse_bound(const std::string& line, u64 position) {
    u64 pos = skip_blanks(line, position);
    if (pos >= line.size()) return false;
    // Bounds may follow one another on a line ("0 <= x <= 1 0 <= y <= 2");
    // each is read whole, and text that is no bound is refused.
    bool first = true;
    // Relies on `parse_one_bound` moving `pos` forward whenever it returns true. After the first
    // bound, `first` turns false, and text that cannot be read is then reported as text after a
    // bound.
    while (pos < line.size()) {
        if (!parse_one_bound(line, pos, first)) return false;
        pos = skip_blanks(line, pos);
        first = false;
    }
    return true;
}

namespace {

// The end of a bound's operand: the next blank or sign character (blanks
// between a sign and its number are inside).
u64 operand_end(const std::string& line, u64 pos) {
    // Steps over a sign that stands apart, so "- 5" is one operand and does not end at the blank.
    // When `pos` is on a sign character, it is returned unchanged, which callers see as an empty
    // operand.
    pos = number_after_sign(line, pos);
    while (pos < line.size() && !is_blank(line[pos]) && !is_sign_char(line[pos])) ++pos;
    return pos;
}

}  // namespace

ibm_lp_parser::bound_operand ibm_lp_parser::read_bound_operand(const std::string& line, u64 from, u64 to) {
    bound_operand operand;
    operand.text = joined_sign(line.substr(from, to - from));
    operand.at = from;
    const std::string lower = to_lower(operand.text);
    // The infinity words are tested before names, because "inf" begins with a letter and would
    // otherwise be taken for a column.
    if (lower == "inf" || lower == "+inf" || lower == "infinity" || lower == "+infinity") {
        operand.kind = bound_operand::number;
        operand.value = zb::lp::c_infinity;
        return operand;
    }
    if (lower == "-inf" || lower == "-infinity") {
        operand.kind = bound_operand::number;
        operand.value = -zb::lp::c_infinity;
        return operand;
    }
    const char c = operand.text.empty() ? '\0' : operand.text[0];
    // The first character decides between name and number. "x1" is a name, while "1x" must be a
    // number and is marked bad; an empty operand is bad as well.
    if (!(is_digit(c) || c == '.' || c == '+' || c == '-')) {
        operand.kind = operand.text.empty() ? bound_operand::bad : bound_operand::name;
        return operand;
    }
    // What starts as a number is one number as a whole ("1.2.3", "1e5x",
    // "1,5" and "--3" are none).
    bool error = false;
    const bool has_sign = c == '+' || c == '-';
    const char after_sign = has_sign && operand.text.size() > 1 ? operand.text[1] : '\0';
    // A leading "+" is taken off before the scan and a "-" stays. The test of the second character
    // is therefore needed: "+-3" would be scanned as "-3" and pass for a number. Any "x" is
    // refused too, so "0x10" is not accepted as a hexadecimal value.
    operand.value = stru::scan_double(operand.text.substr(c == '+' ? 1 : 0), error);
    const bool number = !error && !std::isnan(operand.value) && after_sign != '+' && after_sign != '-' &&
                        operand.text.find_first_of("xX") == std::string::npos;
    operand.kind = number ? bound_operand::number : bound_operand::bad;
    return operand;
}

// Returns false so that callers can report and fail in one statement. The result passes through
// `parse_bound` to `read_section_line`, which clears `is_ok`.
bool ibm_lp_parser::refuse_bound(u64 at, const char* reason, const std::string& text) {
    line_pos = at;
    READER_LOG_AS("parse_bound", error, "Bound line of %s file: %s <%s>, so the file is refused. \t__ Info: %s",
                  parser_name, reason, text, get_position_text());
    return false;
}

// Reads "name free", one relation ("x <= 4") or two ("0 <= x <= 4"), and looks one sign ahead to
// tell the last two apart. `pos` is moved behind the bound only once it has been read whole; after
// a refusal the rest of the line is not read.
bool ibm_lp_parser::parse_one_bound(const std::string& line, u64& pos, bool first) {
    const u64 start = pos;
    const auto rest = [&] { return line.substr(start); };
    if (is_sign_char(line[pos])) {
        return refuse_bound(
            pos, first ? "a bound begins with a name or a number, not with" : format_words::c_lp_text_after_bound,
            rest());
    }
    const u64 left_end = operand_end(line, pos);
    const bound_operand left = read_bound_operand(line, pos, left_end);
    const u64 sign = skip_blanks(line, left_end);
    if (sign >= line.size() || !is_sign_char(line[sign])) {
        // "name free": the column is free.
        u64 word_end = sign;
        while (word_end < line.size() && !is_blank(line[word_end])) ++word_end;
        // Only a name can be free: "5 free" falls through to the report of a missing relation
        // sign.
        if (left.kind == bound_operand::name && to_lower(line.substr(sign, word_end - sign)) == "free") {
            // "free" ends its line: nothing follows it, not even a blank.
            if (word_end < line.size()) return refuse_bound(word_end, format_words::c_lp_text_after_bound, rest());
            pos = word_end;
            // The kind `unknown` asks `add_bound_info` for a free column, and the value passed
            // with it is not used.
            return add_bound_info(zb::lp::ineq_type::unknown, name_string(left.text), zb::lp::c_infinity);
        }
        return refuse_bound(
            start, first ? "a bound has no relation sign (<=, >= or =) in" : format_words::c_lp_text_after_bound,
            rest());
    }
    // Tested only after a relation sign was found, so a line without one is reported for the
    // missing sign and not for its first operand.
    if (left.kind == bound_operand::bad) return refuse_bound(left.at, "a bound's value is no number:", left.text);

    // One relation: its sign run (the first two characters decide), then
    // its operand.
    const auto read_relation = [&](u64 at, const char* missing_format, zb::lp::ineq_type& relation,
                                   bound_operand& operand, u64& end) {
        u64 run_end = at;
        while (run_end < line.size() && is_sign_char(line[run_end])) ++run_end;
        const u64 operand_start = skip_blanks(line, run_end);
        // Logged as a warning only, yet the false returned here still makes the read fail through
        // `is_ok`.
        if (operand_start >= line.size()) {
            line_pos = at;
            READER_LOG_AS("parse_bound", warning, missing_format, get_position_text());
            return false;
        }
        const std::string decisive = line.substr(at, std::min<u64>(run_end - at, 2));
        relation = get_inequality_sign_type(decisive);
        if (relation == zb::lp::ineq_type::unknown) {
            line_pos = at;
            READER_LOG_AS("parse_bound", error,
                          "Relation sign <%s> is not supported in %s file (the signs are <=, >= and =). \t__ Info: %s",
                          decisive, parser_name, get_position_text());
            return false;
        }
        end = operand_end(line, operand_start);
        // Happens when a second run of signs follows after a blank: in "x < = 3" the run is "<",
        // and the operand would begin at "=".
        if (end == operand_start) return refuse_bound(at, "a relation sign stands before no name or number in", rest());
        operand = read_bound_operand(line, operand_start, end);
        if (operand.kind == bound_operand::bad)
            return refuse_bound(operand.at, "a bound's value is no number:", operand.text);
        return true;
    };

    zb::lp::ineq_type relation = zb::lp::ineq_type::unknown;
    bound_operand middle;
    u64 end = 0;
    if (!read_relation(sign, "Line <bounds> has no right part. \t__ Info: %s", relation, middle, end)) return false;
    const u64 next_sign = skip_blanks(line, end);
    // Without a second sign the bound ends here. In "x <= 1 0 <= y" the character after "1" is
    // "0", so "x <= 1" is complete and "0 <= y" is left to the next round of `parse_bound`.
    if (next_sign >= line.size() || !is_sign_char(line[next_sign])) {
        pos = end;
        return set_bound(relation, left, middle, start, rest());
    }
    zb::lp::ineq_type relation2 = zb::lp::ineq_type::unknown;
    bound_operand right;
    if (!read_relation(next_sign, "Line <bounds> has no second right part. \t__ Info: %s", relation2, right, end)) {
        return false;
    }
    pos = end;
    const std::string text = line.substr(start, end - start);
    // The middle operand takes part in both relations: "0 <= x <= 4" becomes "0 <= x" and "x <=
    // 4", which set the lower and the upper bound. In "1 <= 2 <= x" the first half has two numbers
    // and is refused, and the second half is then not applied.
    return set_bound(relation, left, middle, start, text) && set_bound(relation2, middle, right, start, text);
}

bool ibm_lp_parser::set_bound(zb::lp::ineq_type relation, const bound_operand& left, const bound_operand& right, u64 at,
                              const std::string& text) {
    using zb::lp::ineq_type;
    const bool name_left = left.kind == bound_operand::name;
    const bool name_right = right.kind == bound_operand::name;
    // Exactly one side must be a name. Bad operands were refused by the caller, so a side that is
    // no name is a number here.
    if (name_left == name_right) {
        return refuse_bound(at,
                            name_left ? "a bound relates a name to a number, and two names stand in"
                                      : "a bound relates a name to a number, and two numbers stand in",
                            text);
    }
    if (name_left) {
        if (relation == ineq_type::less_equal || relation == ineq_type::greater_equal ||
            relation == ineq_type::equality) {
            return add_bound_info(relation, name_string(left.text), right.value);
        }
        return false;
    }
    // The number stands on the left, so the relation is turned round for the column: "0 <= x" sets
    // the lower bound 0, and "10 >= x" sets the upper bound 10.
    switch (relation) {
        case ineq_type::less_equal:
            return add_bound_info(ineq_type::greater_equal, name_string(right.text), left.value);
        case ineq_type::greater_equal:
            return add_bound_info(ineq_type::less_equal, name_string(right.text), left.value);
        case ineq_type::equality: return refuse_bound(at, "a fixed bound is written name = number, not", text);
        default: return false;
    }
}

bool ibm_lp_parser::add_bound_info(zb::lp::ineq_type kind, const name_string& name, double value) {
    const u64 column = col_map.find(view(name));
    // Bounds do not create columns: a name that neither the objective nor a row has used has
    // nothing to bound. Returning true keeps the read valid, and the warning is the only trace.
    if (column == name_index_table::npos) {
        READER_LOG(warning,
                   "Variable <%s> of section <%s> is not used in the objective function or in constraints of %s file: "
                   "bound is skipped. \t__ Info: %s",
                   name, c_tag_bounds, parser_name, get_position_text());
        return true;
    }
    // From 1e20 on, a magnitude counts as infinite: "x <= 1e30" leaves x without an upper limit,
    // while 1e19 is kept as it stands. The kind `unknown` ignores the value.
    if (value >= 1e20) value = zb::lp::c_infinity;
    if (value <= -1e20) value = -zb::lp::c_infinity;
    switch (kind) {
        case zb::lp::ineq_type::equality:
            storage->set_var_bound_info(column, value, value);
            return true;
        case zb::lp::ineq_type::less_equal:
            storage->set_upper_var_bound(column, value);
            return true;
        case zb::lp::ineq_type::greater_equal:
            storage->set_lower_var_bound(column, value);
            return true;
        case zb::lp::ineq_type::unknown:
            storage->set_var_as_free(column);
            return true;
        default:
            return false;
    }
}

bool ibm_lp_parser::string_to_value(const std::string& text, double& value) const {
    const std::string lower = to_lower(text);
    if (lower == "inf" || lower == "+inf" || lower == "infinity" || lower == "+infinity") {
        value = zb::lp::c_infinity;
        return true;
    }
    if (lower == "-inf" || lower == "-infinity") {
        value = -zb::lp::c_infinity;
        return true;
    }
    for (const char c : text) {
        // Letters other than the "e" of an exponent rule out a number, so "x1" is refused without
        // a scan while "1e5" goes on to it. `value` is set to 0 on this refusal.
        if (c >= 'A' && c != 'e' && c != 'E') {
            value = 0.0;
            return false;
        }
    }
    bool error = false;
    value = stru::scan_double(text, error);
    return !error;
}

// Reads any number of names from one line. An unknown name is skipped with a warning and does not
// change the result; an empty line or a section that is no type list gives false.
bool ibm_lp_parser::parse_var_type(lp_data_section a_section, const std::string& line, u64 position) {
    u64 pos = skip_blanks(line, position);
    if (pos >= line.size()) return false;
    bool result = true;
    name_string word;
    while (pos < line.size()) {
        if (!get_word(word, line, pos)) break;
        // `get_word` stops in front of a colon without passing it. Without this step the next call
        // would give an empty word at the same place, and the loop would not end.
        if (pos < line.size() && line[pos] == ':') ++pos;
        if (word.empty()) continue;
        const u64 found = col_map.find(view(word));
        if (found == name_index_table::npos) {
            READER_LOG(warning,
                       "Variable <%s> of section <%s> is not used in the objective function or in constraints of %s "
                       "file: type is skipped. \t__ Info: %s",
                       word, get_section_name(a_section), parser_name, get_position_text());
            continue;
        }
        switch (a_section) {
            case section::integers:
            case section::generals:
                storage->set_var_as_integer(found);
                break;
            case section::binaries: {
                // A Binary column takes 0 and 1 only, whatever its bounds
                // say: bounds beyond them are overridden (the storage's
                // check fits them), and the user is told on which line.
                const double lower = storage->get_lower_var_bound(found);
                const double upper = storage->get_upper_var_bound(found);
                // A new column has the bounds 0 and +inf, so an infinite upper bound is no sign
                // that the file set one, and no note is given. An upper bound of 10 or a lower
                // bound of -1 does give one. The test sees the bounds read so far.
                if (lower < 0.0 || (upper > 1.0 && upper < zb::lp::c_infinity)) {
                    const std::string note =
                        ssb("%s file <%s>, line %llu: column <%s> %s", parser_name, storage->get_file_name(),
                            static_cast<unsigned long long>(line_number), word, format_words::c_lp_binary_bounds_note)
                            .c_str();
                    READER_LOG(warning, "%s", note);
                    user_notes.push_back(note);
                }
                storage->set_var_as_binary(found);
                break;
            }
            case section::semi_continuous:
                storage->set_var_as_semi(found);
                break;
            case section::semi_integer:
                storage->set_var_as_semi_int(found);
                break;
            default:
                // `read_section_line` passes only the type sections, so this is reached only by
                // another caller of this public method.
                READER_LOG(warning, "Unknown data section <%d>. \t__ Info: %s", static_cast<int>(a_section),
                           get_position_text());
                result = false;
                break;
        }
    }
    return result;
}

// False means that only blanks were left. True can still come with an empty word, when a colon
// stands at the first position that is not blank, so callers test for that as well.
bool ibm_lp_parser::get_word(name_string& word, const std::string& line, u64& position) const {
    word.clear();
    u64 pos = skip_blanks(line, position);
    if (pos >= line.size()) {
        position = line.size();
        return false;
    }
    const u64 start = pos;
    while (pos < line.size() && !is_blank(line[pos]) && line[pos] != ':') ++pos;
    // Only the stored name is cut: `position` moves behind the whole word, so the tail of a long
    // name is not read as a second one. Names that agree in their first 250 characters become the
    // same name.
    const u64 length = std::min<u64>(pos - start, 250);
    word.setn(line.data() + start, static_cast<unsigned int>(length));
    position = pos;
    return true;
}

// Compares the whole string, so callers pass no more than the first two characters of a sign run.
// `unknown` is the answer for anything else, and they report it.
zb::lp::ineq_type ibm_lp_parser::get_inequality_sign_type(const std::string& sign) const {
    if (sign == "<=" || sign == "<") return zb::lp::ineq_type::less_equal;
    if (sign == ">=" || sign == ">") return zb::lp::ineq_type::greater_equal;
    if (sign == "=") return zb::lp::ineq_type::equality;
    return zb::lp::ineq_type::unknown;
}

// Gives one spelling for each type, so a row read with "<" is named "<=" here. A type without a
// sign gives an empty string, not null.
const char* ibm_lp_parser::get_inequality_str(zb::lp::ineq_type type) const {
    switch (type) {
        case zb::lp::ineq_type::equality:
            return "=";
        case zb::lp::ineq_type::less_equal:
            return "<=";
        case zb::lp::ineq_type::greater_equal:
            return ">=";
        default:
            return "";
    }
}

const char* ibm_lp_parser::get_section_name(lp_data_section a_section) const {
    switch (a_section) {
        case section::unsupported: return "unsupported";
        case section::objective:
            // The name follows the sense held by the storage, and without a storage it is
            // "minimize".
            return storage && storage->get_maximization() ? "maximize" : "minimize";
        case section::constraints:
            return "subject to";
        case section::bounds:
            return "bounds";
        case section::integers:
            return "integers";
        case section::generals:
            return "generals";
        case section::binaries:
            return "binaries";
        case section::semi_continuous:
            return "semi-continuous";
        case section::semi_integer:
            return "semi-integer";
        case section::sos:
            return "sos";
        case section::end:
            return "end";
        default:
            return "";
    }
}

}  // namespace zb::kova

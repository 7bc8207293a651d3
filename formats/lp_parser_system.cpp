/*
 * Maps a file's extension to one of the stored parsers and runs that parser for a single load or
 * save. The parser map has to be filled by init or create_parser first, otherwise every lookup
 * ends in a logged refusal. On a load, data passes from the parser's storage through the emptiness
 * check, the optional variable map and the validation to the caller. On a save, the storage is
 * checked, attached to the parser, written and detached again. The notes of a read are copied out
 * of the parser, which is reused for the next file.
 */
#include "formats/lp_parser_system.h"

#include <new>

#include "core/base/stru.h"
#include "formats/reader_log.h"
#include "formats/lp_text_parser.h"
#include "formats/mps_parser.h"
#include "formats/mpsc_parser.h"
#include "formats/mtx_parser.h"
#include "formats/zblp_parser.h"
#include "model/lp_storage.h"

namespace zb::kova {

namespace {

// Turns running out of memory into an empty pointer, so create_parser can log the failing kind and
// init can go on with the others. Other exceptions of a parser's constructor pass through.
template <typename T>
std::shared_ptr<lp_parser_base> make_parser() {
    try {
        return std::make_shared<T>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// No rows, no columns, no matrix cells or no objective entries.
bool is_storage_empty(const zb::lp::lp_storage& storage) {
    // One zero count is enough: 3 rows, 2 columns and 4 cells with 0 objective entries still count
    // as empty, so such a model is refused on load and on save.
    return storage.get_row_count() == 0 || storage.get_col_count() == 0 || storage.get_cell_count() == 0 ||
           storage.get_objective_count() == 0;
}

// A scoped enum does not convert to int by itself, and the messages print it with %d.
int type_number(parser_type type) { return static_cast<int>(type); }

// A model file whose extension names no format: the extensions taken.
void refuse_extension(const std::string& file_name, const std::string& extension) {
    constexpr const char* taken = ".mps, .qps, .mpsc, .lp, .mtx and .zblp, in any case";
    // Both "model" and "model." arrive here with an empty extension.
    if (extension.empty()) {
        READER_LOG(error, "Model file <%s> has no extension: the formats are known by theirs (%s).", file_name, taken);
    } else {
        READER_LOG(error,
                   "Model file <%s> has the extension <%s>, which names no model format (the extensions are %s).",
                   file_name, extension, taken);
    }
}

}  // namespace

std::shared_ptr<lp_parser_base> create_linear_parser(parser_type type) {
    switch (type) {
        case parser_type::mtx:
            return make_parser<mtx_parser>();
        case parser_type::mps:
            return make_parser<mps_parser>();
        case parser_type::mpsc:
            return make_parser<mpsc_parser>();
        case parser_type::lp:
            return make_parser<ibm_lp_parser>();
        case parser_type::zblp:
            return make_parser<zblp_parser>();
        // Takes none, unknown and any number cast to the enum from outside its range.
        default:
            return nullptr;
    }
}

bool lp_parser_system::init() {
    constexpr int parser_count = 5;
    bool all_created = true;
    // Relies on the five formats having the enum values 0 to 4; a new kind needs a value inside
    // this range and a case in create_linear_parser.
    for (int k = 0; k < parser_count; ++k) {
        // A failure does not end the loop, so the remaining kinds stay usable even though init
        // returns false.
        if (!create_parser(static_cast<parser_type>(k))) all_created = false;
    }
    if (!all_created) {
        READER_LOG(error, "Unable to create %d LP parsers!", parser_count);
        return false;
    }
    return true;
}

bool lp_parser_system::create_parser(parser_type type) {
    std::shared_ptr<lp_parser_base> parser = create_linear_parser(type);
    if (!parser) {
        READER_LOG(error, "Memory allocation error for <%s> parser!", get_parser_type_name(type));
        return false;
    }
    // Reached only with a new parser in hand, so a failed creation leaves the earlier one in
    // place.
    parsers[type] = parser;
    return true;
}

std::shared_ptr<zb::lp::lp_storage> lp_parser_system::load_file_data(const std::string& file_name, bool name_map) {
    // Cleared before the first early return, so a refused name never shows the notes of the
    // previous read.
    notes.clear();
    if (file_name.empty()) {
        READER_LOG(warning, "Input LP file name is empty! (Parser system)");
        return nullptr;
    }
    std::string extension;
    // The result can be ignored: on failure the extension is empty, which gives the unknown kind
    // and is refused below.
    get_path_extension(file_name, extension);
    const parser_type type = get_parser_type(extension);
    if (type == parser_type::unknown) {
        refuse_extension(file_name, extension);
        return nullptr;
    }
    const auto found = parsers.find(type);
    if (found == parsers.end() || !found->second) {
        READER_LOG(error, "This LP parser for extension <%s>(%d) was not found!", extension, type_number(type));
        return nullptr;
    }
    lp_parser_base& parser = *found->second;

    const bool parsed = parser.parse_file_data(file_name);
    // Copied before the outcome is tested, so the caller gets the notes of a failed read too.
    notes = parser.user_notes;
    // This second reference keeps the storage alive when the parser drops its own at the end.
    std::shared_ptr<zb::lp::lp_storage> storage = parser.storage;
    if (!parsed || !storage) {
        if (storage) READER_LOG(notice, "     LP storage : %s", storage->to_string_ex());
        READER_LOG(error, "Failed parse data from <%s>(%d) file: <%s>", extension, type_number(type), file_name);
        return nullptr;
    }
    if (is_storage_empty(*storage)) {
        READER_LOG(error, "Failed load data from file <%s>. LP storage is empty", file_name);
        return nullptr;
    }
    if (name_map && !storage->build_var_map()) {
        READER_LOG(error, "Failed build variable map of LP storage from file: <%s>", file_name);
        return nullptr;
    }
    storage->validate_data();
    READER_LOG(notice, "     LP storage : %s", storage->to_string_ex());
    if (get_bool_param(c_param_saving_statistics, false)) {
        const bool saved = storage->save_input_statistics();
        READER_LOG(info, "statistics data : of LP storage has been %s filled in.",
                   saved ? "successfully" : "unsuccessfully");
    }
    parser.clear_lp_storage();
    return storage;
}

bool lp_parser_system::save_to_file(const std::shared_ptr<zb::lp::lp_storage>& storage,
                                    const std::string& file_name, parser_type type) {
    if (!storage || is_storage_empty(*storage)) {
        READER_LOG(error, "LP storage for saving file <%s> is empty!", file_name);
        return false;
    }
    std::string extension;
    std::string path;
    if (!file_name.empty()) {
        get_path_extension(file_name, extension);
        // The extension overrides the caller's kind: "a.mps" passed with the kind lp is written as
        // MPS.
        type = get_parser_type(extension);
        if (type == parser_type::unknown) {
            refuse_extension(file_name, extension);
            return false;
        }
        path = file_name;
    } else {
        if (type == parser_type::none || type == parser_type::unknown) {
            READER_LOG(error, "File name to save is empty and parser type is unknown!");
            return false;
        }
        // The kind's name doubles as the extension: a cropped path "m" and the kind lp give
        // "m.lp".
        extension = get_parser_type_name(type);
        path = storage->get_file_name();
        if (path.empty()) {
            READER_LOG(error, "File name from LP storage is empty!");
            return false;
        }
        stru::crop_file_extension(path);
        path += ".";
        path += extension;
    }
    const auto found = parsers.find(type);
    if (found == parsers.end() || !found->second) {
        READER_LOG(error, "Such LP parser for extension <%s>(%d) was not found!", extension, type_number(type));
        return false;
    }
    lp_parser_base& parser = *found->second;

    storage->validate_data();
    READER_LOG(info, "     LP storage : was saved - %s", storage->to_string_ex());
    parser.set_storage(storage);
    const bool saved = parser.save_data_to_file(path);
    // Detached whether or not the write succeeded, so the long-lived parser does not hold on to
    // the caller's model.
    parser.clear_lp_storage();
    return saved;
}

}  // namespace zb::kova

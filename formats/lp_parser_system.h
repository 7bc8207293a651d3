#pragma once
// zb::kova::lp_parser_system: the entry to the LP model file formats. It owns
// one parser per file kind and picks one by the file's extension (exact,
// letter case kept: "mtx", "mps" and "qps", "mpsc", "lp", "zblp").
//
//   lp_parser_system readers;
//   readers.init();                                   // the five parsers
//   auto model = readers.load_file_data("m.lp");      // empty on failure
//   readers.save_to_file(model, "m.mps", zb::kova::parser_type::unknown);
//
// load_file_data hands a filled, checked storage to the caller and keeps no
// reference to it; save_to_file lends a storage to a parser for one write.
// Failures are logged (module kova) and reported by the result. Each LP
// solver component owns its own system; one thread uses it at a time.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "formats/lp_parser_base.h"

namespace zb::lp {
class lp_storage;
}

namespace zb::kova {

// A new parser of the class that reads and writes that kind, or an empty
// pointer for any value other than 0 to 4 (or when memory runs out).
std::shared_ptr<lp_parser_base> create_linear_parser(parser_type type);

class lp_parser_system {
public:
    lp_parser_system() = default;
    virtual ~lp_parser_system() = default;
    lp_parser_system(const lp_parser_system&) = delete;
    lp_parser_system& operator=(const lp_parser_system&) = delete;

    // Creates (or replaces) the parsers of the kinds 0 to 4; false when any
    // of them could not be made.
    bool init();
    // Creates one parser and enters it under its kind, replacing an earlier one.
    bool create_parser(parser_type type);

    // Reads a model file with the parser of its extension; the storage, its
    // variable map built (unless `name_map` is false, for a caller that
    // looks no column up by name or builds the map itself when it needs
    // one) and validated, or an empty pointer.
    std::shared_ptr<zb::lp::lp_storage> load_file_data(const std::string& file_name, bool name_map = true);
    // Writes a storage in the format of the file name's extension, or, for an
    // empty name, of `type` next to the storage's own file name.
    bool save_to_file(const std::shared_ptr<zb::lp::lp_storage>& storage, const std::string& file_name,
                      parser_type type);

    std::map<parser_type, std::shared_ptr<lp_parser_base>> parsers;
    // The user notes of the last read (see lp_parser_base::user_notes); the
    // solver components pass them on to the user.
    std::vector<std::string> notes;
};

}  // namespace zb::kova

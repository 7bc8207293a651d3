// libFuzzer target of the LP text reader and writer. Each input is read as
// an LP file; a model that reads is written back, and a written file must
// read again into the same model.
//
//   fuzz_lp_text -max_total_time=300 corpus/ formats/tests/data/lp/

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/services/global_root.h"
#include "formats/lp_text_parser.h"
#include "formats/tests/model_view.h"
#include "fuzz/scratch_files.h"
#include "model/lp_storage.h"

namespace {

using zb::fuzzing::files;
using zb::fuzzing::scratch_name;

// A root with the file system only: messages are dropped and parameters
// take their defaults.
class fuzz_root : public zb::global_root {
public:
    explicit fuzz_root(const zb::service_table& table) : zb::global_root(table) {}
};

void make_root() {
    static fuzz_root* root = [] {
        zb::service_table table;
        table.file_system = &files();
        return new fuzz_root(table);
    }();
    (void)root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    make_root();
    static const std::string input = scratch_name("lp", "_in", "lp");
    static const std::string output = scratch_name("lp", "_out", "lp");
    if (!files().write_str_to_file(input, std::string(reinterpret_cast<const char*>(data), size))) return 0;

    zb::kova::ibm_lp_parser reader;
    if (!reader.parse_file_data(input)) return 0;

    zb::kova::ibm_lp_parser writer;
    writer.storage = reader.storage;
    if (!writer.save_data_to_file(output)) return 0;

    zb::kova::ibm_lp_parser again;
    if (!again.parse_file_data(output)) {
        std::fprintf(stderr, "a written file does not read back\n");
        std::abort();
    }
    if (!(zb::testing::model_view(*reader.storage) == zb::testing::model_view(*again.storage))) {
        std::fprintf(stderr, "a written file reads back into another model\n");
        std::abort();
    }
    return 0;
}

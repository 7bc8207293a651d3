// libFuzzer target of the zblp reader, and of the writer on what was read:
// a model that reads back must write and read again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/zblp_parser.h"
#include "fuzz/other_env.h"
#include "model/lp_storage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static zb::fuzzing::fuzz_env env;
    const std::string path = env.write(data, size, "zblp");
    zb::kova::zblp_parser parser;
    if (parser.parse_file_data(path) && parser.save_data_to_file(path)) {
        zb::kova::zblp_parser again;
        // A file the writer made must read back.
        if (!again.parse_file_data(path)) std::abort();
    }
    return 0;
}

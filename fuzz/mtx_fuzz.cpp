// libFuzzer target of the Matrix Market reader.

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/mtx_parser.h"
#include "fuzz/other_env.h"
#include "model/lp_storage.h"

// Writes the input to the scratch file, since the reader takes a path, and prints the storage only
// after a parse that succeeded and left one.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static zb::fuzzing::fuzz_env env;
    const std::string path = env.write(data, size, "mtx");
    zb::kova::mtx_parser parser;
    if (parser.parse_file_data(path) && parser.storage) parser.storage->to_string();
    return 0;
}

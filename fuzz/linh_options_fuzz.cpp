// libFuzzer target of LINH's options file reader.
//
//   fuzz_linh_options -max_total_time=300 corpus/ fuzz/seeds/linh_options/

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/linh_env.h"
#include "solvers/linh/util/HgOptionsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static linh::fuzzing::linh_env env;
    const std::string path = env.write(data, size, "set");
    linh::HgOptions options;
    options.setLogOptions();
    linh::loadOptionsFromFile(env.options.log_options, options, path);
    return 0;
}

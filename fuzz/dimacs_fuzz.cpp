// libFuzzer target of the DIMACS CNF/WCNF reader. The input is the file
// text; its length picks the file name's extension (a headerless WCNF text
// is read only from a *.wcnf file).

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/cnf_parser.h"
#include "fuzz/other_env.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static zb::fuzzing::fuzz_env env;
    if (size == 0) return 0;
    zb::sat::cnf_parser parser;
    parser.cnf_file = (size & 1) != 0 ? "input.wcnf" : "input.cnf";
    parser.cnf_data.assign(reinterpret_cast<const char*>(data), size);
    if (parser.parse_cnf_data()) parser.final_check();
    parser.check_input_data_format(zb::sat::input_sat_format::wcnf, "fuzz");
    if (parser.storage) parser.storage->to_string();
    return 0;
}

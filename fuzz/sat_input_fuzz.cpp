// libFuzzer target of the PCS and solution readers of the SAT input files.
// The input is read both as a PCS text and as a solution text; its length
// picks the variable count handed to the solution reader.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/store/param_desc.h"
#include "core/store/param_manager.h"
#include "formats/input_data.h"
#include "fuzz/other_env.h"

namespace {

// A parameter store with one integer and one bool parameter under "f.".
zb::store::param_manager& params() {
    static zb::store::param_manager manager;
    static const bool ready = [] {
        manager.init();
        manager.merge_map({{9001, zb::store::param_desc("f.n", "1", "0", "100", zb::store::value_type::int_type, "")},
                           {9002, zb::store::param_desc("f.b", "false", "", "", zb::store::value_type::bool_type, "")}});
        return true;
    }();
    (void)ready;
    return manager;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static zb::fuzzing::fuzz_env env(&params());
    zb::input_data input;
    const std::string text(reinterpret_cast<const char*>(data), size);
    input.pcs_data = text;
    input.parse_pcs_data("f.");
    input.solution_data = text;
    zb::zb_vector<std::int8_t> signs;
    input.parse_solution_data(size % 61, signs);
    zb::get_result_status_by_name(text);
    return 0;
}

// libFuzzer target of the MaxSAT solver's own WCNF reader and of the
// formula built from what it read. The input is the file text.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "formats/cnf_parser.h"
#include "fuzz/other_env.h"
#include "solvers/ziru/formula/wcnf_fill.h"
#include "solvers/ziru/formula/wcnf_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static zb::fuzzing::fuzz_env env;
    if (size == 0) return 0;
    auto parser = std::make_shared<zb::sat::cnf_parser>();
    parser->cnf_file = "input.wcnf";
    parser->cnf_data.assign(reinterpret_cast<const char*>(data), size);
    if (omsat::parseMaxSAT_old(parser) && parser->storage) {
        auto formula = omsat::MaxSATFormula::create_new_formula(omsat::maxsat_formula_type::plain);
        if (omsat::fill_maxsat_formula(*parser, *formula, "fuzz")) formula->info_to_string();
    }
    return 0;
}

// libFuzzer target of the MaxSAT solver's OPB reader. The input is the text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/other_env.h"
#include "solvers/ziru/formula/opb_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static zb::fuzzing::fuzz_env env;
    const std::string path = env.write(data, size, "opb");
    auto formula = omsat::MaxSATFormula::create_new_formula(omsat::maxsat_formula_type::plain);
    omsat::ParserPB reader;
    if (reader.parsePBFormula(path, formula)) formula->convertPBtoMaxSAT();
    return 0;
}

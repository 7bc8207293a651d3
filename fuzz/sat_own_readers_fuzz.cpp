// libFuzzer target of the SAT solvers' own DIMACS CNF readers: GLCS's,
// CDST's (at the strictness the input's length picks) and KSAT's. The input
// is the file text.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/store/core_params.h"
#include "core/store/param_manager.h"
#include "core/store/param_table.h"
#include "formats/cnf_parser.h"
#include "fuzz/other_env.h"
#include "solvers/cdst/facade/cd_solver.h"
#include "solvers/cdst/facade/parse.h"
#include "solvers/cdst/param/cdst_param.h"
#include "solvers/glcs/glcs_param.h"
#include "solvers/glcs/gs_solver.h"
#include "solvers/ksat/component/ksat_algorithm_impl.h"
#include "solvers/ksat/param/ksat_param.h"

namespace {

// A parameter store with the core table and the solvers' tables.
zb::store::param_manager& params() {
    static zb::store::param_manager manager;
    // The static initialiser fills the store once per process, on the first call; later calls
    // return the same manager without registering the rows again.
    static const bool ready = [] {
        manager.init();
        zb::core_param::init_map(manager);
        zb::store::register_rows(manager, cdst::cdst_param::rows());
        zb::store::register_rows(manager, glcs::glcs_param::rows());
        zb::store::register_rows(manager, kis::ksat_param::rows());
        return true;
    }();
    (void)ready;
    return manager;
}

// Each call copies the bytes into a new reader, so one solver's parse cannot disturb the text the
// next one gets. The explicit length keeps zero bytes inside the text.
std::shared_ptr<zb::sat::cnf_parser> reader_of(const std::uint8_t* data, std::size_t size) {
    auto reader = std::make_shared<zb::sat::cnf_parser>();
    reader->cnf_file = "input.cnf";
    reader->cnf_data.assign(reinterpret_cast<const char*>(data), size);
    return reader;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static zb::fuzzing::fuzz_env env(&params());
    if (size == 0) return 0;
    {
        // Each solver lives in its own block and is destroyed before the next is built.
        glcs::gs_solver solver("fuzz");
        solver.set_cnf_reader(reader_of(data, size));
        solver.parse_dimacs();
    }
    {
        cdst::cd_solver solver;
        solver.init();
        solver.input = reader_of(data, size);
        // The remainder gives 0 to 3, so 10 bytes pick 2, and the same input repeats the same
        // strictness. It is set before the parser is constructed on this reader.
        solver.input->strictness = static_cast<std::uint8_t>(size % 4);
        cdst::Parser parser(solver, solver.input);
        parser.parse_dimacs();
    }
    {
        kis::ksat_algorithm_impl ksat;
        // Here the text goes into the reader the solver itself hands out, fetched only once
        // init_memory has succeeded; otherwise this parse is skipped.
        if (ksat.init_memory()) {
            const auto& reader = ksat.get_cnf_reader();
            reader->cnf_file = "input.cnf";
            reader->cnf_data.assign(reinterpret_cast<const char*>(data), size);
            ksat.parse_dimacs();
        }
    }
    return 0;
}

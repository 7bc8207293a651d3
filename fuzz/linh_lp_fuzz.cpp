// libFuzzer target of LINH's LP file reader, and of the LP writer on what
// was read: after the names are repaired for an LP file, the written file
// must read back with every column.
//
//   fuzz_linh_lp -max_total_time=300 corpus/ fuzz/seeds/linh_lp/ formats/tests/data/lp/

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/linh_env.h"
#include "solvers/linh/io/FilereaderLp.h"
#include "solvers/linh/io/HgModelUtils.h"
#include "solvers/linh/lp/HgHessian.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static linh::fuzzing::linh_env env;
    const std::string path = env.write(data, size, "lp");
    linh::HgModel model;
    linh::FilereaderLp reader;
    const linh::FilereaderRetcode code = reader.readModelFromFile(env.options, path, model);
    if (code != linh::FilereaderRetcode::kOk && code != linh::FilereaderRetcode::kWarning) return 0;
    linh::normaliseNames(env.options.log_options, model.lp_, linh::HgFileType::kLp);
    linh::FilereaderLp writer;
    if (writer.writeModelToFile(env.options, path, model) != linh::HgStatus::kOk) {
        std::fprintf(stderr, "a model that was read does not write\n");
        std::abort();
    }
    linh::HgModel again;
    linh::FilereaderLp second;
    const linh::FilereaderRetcode back = second.readModelFromFile(env.options, path, again);
    if (back != linh::FilereaderRetcode::kOk && back != linh::FilereaderRetcode::kWarning) {
        std::fprintf(stderr, "a written file does not read back\n");
        std::abort();
    }
    if (again.lp_.num_col_ != model.lp_.num_col_ || again.lp_.num_row_ < model.lp_.num_row_) {
        std::fprintf(stderr, "a written file reads back with other dimensions\n");
        std::abort();
    }
    return 0;
}

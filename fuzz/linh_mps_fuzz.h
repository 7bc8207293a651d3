#pragma once
// The body of the fuzz targets of LINH's MPS readers: an input read with the
// free reader (which may hand over to the fixed one) or with the fixed
// reader; a model that reads is written in the layout the reader reads and
// must read back with the same columns and with every row but the free ones
// (written as N rows, which the readers drop).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/linh_env.h"
#include "solvers/linh/io/FilereaderMps.h"
#include "solvers/linh/io/HgModelUtils.h"
#include "solvers/linh/lp/HgHessian.h"

namespace linh::fuzzing {

inline int readMpsInput(const std::uint8_t* data, std::size_t size, bool free) {
    static linh_env env;
    env.options.mps_parser_type_free = free;
    const std::string path = env.write(data, size, "mps");
    HgModel model;
    FilereaderMps reader;
    const FilereaderRetcode code = reader.readModelFromFile(env.options, path, model);
    if (code != FilereaderRetcode::kOk && code != FilereaderRetcode::kWarning) return 0;
    normaliseNames(env.options.log_options, model.lp_, HgFileType::kMps);
    FilereaderMps writer;
    const HgStatus written = writer.writeModelToFile(env.options, path, model);
    if (written == HgStatus::kError) {
        std::fprintf(stderr, "a model that was read does not write\n");
        std::abort();
    }
    // Names longer than 8 characters are written in the free layout, which
    // only the free reader reads.
    env.options.mps_parser_type_free = free || written == HgStatus::kWarning;
    HgModel again;
    FilereaderMps second;
    const FilereaderRetcode back = second.readModelFromFile(env.options, path, again);
    if (back != FilereaderRetcode::kOk && back != FilereaderRetcode::kWarning) {
        std::fprintf(stderr, "a written file does not read back\n");
        std::abort();
    }
    int free_rows = 0;
    for (int i = 0; i < model.lp_.num_row_; i++)
        free_rows += model.lp_.row_lower_[static_cast<size_t>(i)] == -kHgInf &&
                     model.lp_.row_upper_[static_cast<size_t>(i)] == kHgInf;
    if (again.lp_.num_col_ != model.lp_.num_col_ || again.lp_.num_row_ != model.lp_.num_row_ - free_rows) {
        std::fprintf(stderr, "a written file reads back with other dimensions\n");
        std::abort();
    }
    return 0;
}

}  // namespace linh::fuzzing

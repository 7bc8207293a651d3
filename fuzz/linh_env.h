#pragma once
// Environment of the fuzz targets of LINH's file readers: the process-wide
// root of the other readers' targets (every message formatted, none kept)
// and LINH options whose messages all reach that log, so that the message
// code runs too.

#include <cstdint>
#include <string>

#include "fuzz/other_env.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgOptions.h"

namespace linh::fuzzing {

class linh_env {
public:
    linh_env() {
        options.output_flag = true;
        options.log_to_console = true;
        options.log_dev_level = 3;
        hgLogStartRun();
    }

    // Writes the input to the scratch file with the given extension.
    std::string write(const std::uint8_t* data, std::size_t size, const std::string& extension) {
        return m_env.write(data, size, extension);
    }

    HgOptions options;

private:
    zb::fuzzing::fuzz_env m_env;
};

}  // namespace linh::fuzzing

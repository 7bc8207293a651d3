#pragma once

// DuZERO's report writer: messages at four verbosity levels, the banner, the
// parameter block, the iteration table (paced by the run clock) and the final
// summary. Every line goes to LINH's user log as an info line.

#include <climits>
#include <cstdint>
#include <limits>
#include <string>

#include "solvers/linh/pdlp/restart.h"
#include "solvers/linh/util/HgIO.h"
#include "solvers/linh/util/HgTimer.h"

namespace linh::duzero {

enum LogLevel : std::int32_t { kNone = 0, kInfo = 1, kDetailed = 2, kVerbose = 3, kDebug = 4 };

const char* restartStrategyName(RestartStrategy strategy);
const char* stepSizeStrategyName(StepSizeStrategy strategy);
const char* terminationStatusName(TerminationStatus status);
// Right-aligned integer of at least the given width.
std::string integer(std::int64_t value, int width);
// Right-aligned number of the given width and precision, fixed or scientific.
std::string format(double value, int width, int precision, bool fixed);

class Logger {
public:
    // Level 0 to 3 gives 1 to 4, anything else 1.
    void initialise(std::int32_t level, HgLogOptions log_options, HgTimer* timer);
    void log(LogLevel level, const std::string& message) const;
    void info(const std::string& message) const { log(kInfo, message); }
    void detailed(const std::string& message) const { log(kDetailed, message); }
    void verbose(const std::string& message) const { log(kVerbose, message); }
    void debug(const std::string& message) const { log(kDebug, message); }
    void printHeader() const;
    void printParams(const PrimalDualParams& params) const;
    void printIterationHeader();
    void printIterationStats(std::int32_t iteration, const SolverResults& results, double primal_weight, bool force);
    void printSummary(const SolverResults& results, std::int32_t iterations, double seconds) const;
    LogLevel level() const { return log_level_; }

    LogLevel log_level_ = kInfo;
    HgLogOptions log_options_;
    HgTimer* timer_ = nullptr;
    std::int32_t rows_since_header_ = INT32_MAX;
    double last_print_time_ = -std::numeric_limits<double>::infinity();
    std::int32_t header_interval_ = 50;
    double print_interval_ = 5.0;

private:
    void write(const std::string& text) const;
};

}  // namespace linh::duzero

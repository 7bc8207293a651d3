#pragma once
// LS-MIP's tuning record and its improvement-speed statistics.
//
// common_settings is filled with defaults by its constructor; the MIP driver
// overwrites a few fields from LINH's options, the launcher copies it and the
// search reads it through a const pointer. statistics keeps a sliding window
// of (objective, time) measurements of improving solutions; the search stops
// once the average improvement speed over the window falls to its bound.

#include <cstddef>
#include <deque>
#include <vector>

#include "core/base/ssb.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

// The dumps' list form: the header line, then one info line per element,
// formatted with its index and value.
template <typename T>
void printIndexed(const char* header, const char* lineFormat, const std::vector<T>& values) {
    inner_log_i(header);
    for (std::size_t i = 0; i < values.size(); ++i) inner_log_i(zb::ssb(lineFormat, i, values[i]).c_str());
}

struct common_settings {
    common_settings();

    // One info line per field, after the header "LsMIP settings:".
    void print() const;

    double feasibility_tol;  // a row is violated from RHS + feasibility_tol on
    double optimal_tol;      // a new best solution must improve by this much
    double verify_tol;       // objective drift accepted by the final check
    double relative_cutoff;  // seconds allowed without a new best solution
    double absolute_cutoff;  // seconds allowed in total
    double speed_lb;         // lowest average improvement speed, percent per second
    std::size_t break_step;
    std::size_t smooth_probability;  // weights smoothed when draw % 10000 <= this
    std::size_t tabu_base;
    std::size_t tabu_variation;  // at least 1
    std::size_t sample_unsat;
    std::size_t bms_unsat_infeas;
    std::size_t bms_unsat_feas;
    std::size_t sample_sat;
    std::size_t bms_sat;
    std::size_t bms_flip;
    std::size_t bms_random;
};

class statistics {
public:
    struct stat_data {
        double obj;  // objective in the sense of the problem handed to the MIP
        double t;    // seconds since the search started
    };

    statistics(double speed_lb, std::size_t window_size);

    void add_measurement(double obj, double t);
    // Drops the first measurement once, then keeps at most window_size
    // measurements and the running mean of their consecutive pair speeds.
    void calc_stats();
    // Percent of the larger objective per second between two measurements.
    static double calc_speed(const stat_data& newer, const stat_data& older);
    // True while the window is not full, else whether the mean speed is above
    // the bound.
    bool check_stats();
    std::size_t get_stat_size() const { return data.size(); }
    // Empties the window; the sums and drop_first keep their values.
    void clear() { data.clear(); }
    // The window to the debug log.
    void print() const;

    std::size_t window_size;
    double speed_lb;
    double speed_sum = 0.0;
    double avg_speed = 0.0;
    std::deque<stat_data> data;
    bool drop_first = true;
};

}  // namespace linh

/*
 * Gives the local search its default parameters and measures how fast its objective improves.
 * calc_stats has to run once after each added measurement, because it puts a single new pair speed
 * into speed_sum and takes at most one old pair out. check_stats compares the mean left by the
 * last calc_stats call with the bound, so it must come after it.
 */
#include "solvers/linh/mip/ls_mip/Common.h"

#include <algorithm>
#include <cmath>

#include "core/base/ssb.h"
#include "solvers/linh/util/HgIO.h"

namespace linh {

common_settings::common_settings()
    : feasibility_tol(1e-6),
      optimal_tol(1e-4),
      verify_tol(1e-3),
      relative_cutoff(1.0),
      absolute_cutoff(60.0),
      speed_lb(0.05),
      break_step(0),
      smooth_probability(3),
      tabu_base(3),
      tabu_variation(10),
      sample_unsat(12),
      bms_unsat_infeas(2000),
      bms_unsat_feas(3000),
      sample_sat(20),
      bms_sat(190),
      bms_flip(20),
      bms_random(150) {}

void common_settings::print() const {
    inner_log_i("LsMIP settings:");
    inner_log_i(zb::ssb("feasibility_tol = %f", feasibility_tol).c_str());
    inner_log_i(zb::ssb("optimal_tol = %f", optimal_tol).c_str());
    inner_log_i(zb::ssb("verify_tol = %f", verify_tol).c_str());
    inner_log_i(zb::ssb("relative_cutoff = %f", relative_cutoff).c_str());
    inner_log_i(zb::ssb("absolute_cutoff = %f", absolute_cutoff).c_str());
    inner_log_i(zb::ssb("speed_lb = %f", speed_lb).c_str());
    inner_log_i(zb::ssb("break_step = %zu", break_step).c_str());
    inner_log_i(zb::ssb("smooth_probability = %zu", smooth_probability).c_str());
    inner_log_i(zb::ssb("tabu_base = %zu", tabu_base).c_str());
    inner_log_i(zb::ssb("tabu_variation = %zu", tabu_variation).c_str());
    inner_log_i(zb::ssb("sample_unsat = %zu", sample_unsat).c_str());
    inner_log_i(zb::ssb("bms_unsat_infeas = %zu", bms_unsat_infeas).c_str());
    inner_log_i(zb::ssb("bms_unsat_feas = %zu", bms_unsat_feas).c_str());
    inner_log_i(zb::ssb("sample_sat = %zu", sample_sat).c_str());
    inner_log_i(zb::ssb("bms_sat = %zu", bms_sat).c_str());
    inner_log_i(zb::ssb("bms_flip = %zu", bms_flip).c_str());
    inner_log_i(zb::ssb("bms_random = %zu", bms_random).c_str());
}

statistics::statistics(double speed_lb_, std::size_t window_size_) : window_size(window_size_), speed_lb(speed_lb_) {}

void statistics::add_measurement(double obj, double t) {
    // A repeated time would make the divisor in calc_speed zero, so it is skipped once two
    // measurements are held.
    if (data.size() >= 2 && data.back().t == t) return;
    data.push_back({obj, t});
}

double statistics::calc_speed(const stat_data& newer, const stat_data& older) {
    // Going from 200 to 190 in 2 s is 100 * 10 / 200 = 5 percent, hence a speed of 2.5.
    const double percent = 100.0 * std::fabs(newer.obj - older.obj) / std::fabs(std::max(newer.obj, older.obj));
    return percent / (newer.t - older.t);
}

void statistics::calc_stats() {
    // The first measurement goes as soon as a second one exists. No pair is left then, so the sum
    // stays untouched until the third arrives.
    if (data.size() >= 2 && drop_first) {
        data.pop_front();
        drop_first = false;
        return;
    }
    if (data.size() > window_size) {
        // The oldest pair must leave the sum before its first element is popped, or its speed
        // could no longer be computed.
        speed_sum -= calc_speed(data[1], data[0]);
        data.pop_front();
    }
    if (data.size() < 2) return;
    speed_sum += calc_speed(data[data.size() - 1], data[data.size() - 2]);
    // n measurements form n - 1 pairs.
    avg_speed = speed_sum / static_cast<double>(data.size() - 1);
}

bool statistics::check_stats() {
    if (data.size() < window_size) return true;
    return avg_speed > speed_lb;
}

void statistics::print() const {
    // The first line below reads data[0], which needs a non-empty window.
    if (data.empty()) return;
    inner_log_d(zb::ssb("LM: #%d: obj = %-20f, t = %f, speed sum = %f, avg speed = %f", 0, data[0].obj, data[0].t,
                        speed_sum, avg_speed)
                    .c_str());
    for (std::size_t i = 1; i < data.size(); ++i) {
        const double percent =
            100.0 * std::fabs(data[i].obj - data[i - 1].obj) / std::fabs(std::max(data[i].obj, data[i - 1].obj));
        const double d_t = data[i].t - data[i - 1].t;
        inner_log_d(zb::ssb("LM: #%zu: obj = %-20f, t = %f, p = %f%%, d_t = %f, p/d_t = %f", i, data[i].obj, data[i].t,
                            percent, d_t, percent / d_t)
                        .c_str());
    }
}

}  // namespace linh

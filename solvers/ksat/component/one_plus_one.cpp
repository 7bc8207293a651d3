/*
 * Produces alternative parameter sets by randomly changing some defaults of a region. init stores
 * the region and has to succeed before generate, which reseeds the engine, picks units by chance,
 * has calc_new_param_value draw a replacement for each, and keeps a set only if it differs from
 * those already collected. Picking units and drawing values share one random engine, so the order
 * of the draws decides the result.
 */
#include "solvers/ksat/component/one_plus_one.h"

#include <cmath>
#include <cstdlib>

#include "core/base/zb_vector.h"
#include "core/services/log.h"

namespace zb::opo {

bool one_plus_one_generator::init(const std::shared_ptr<zb::region_data>& region) {
    if (!region || region->units.empty()) {
        ZB_LOG_AS(core, error, "init", "{1+1} Vector of input parameters(region data) is empty.");
        return false;
    }
    m_region = region;
    return true;
}

bool one_plus_one_generator::is_random_event_happens(double p) {
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // rejected too.
    if (!(p >= 0.0 && p <= 1.0)) {
        ZB_LOG_AS(core, warning, "is_random_event_happens",
                  "{1+1} Invalid probability (%.3f) for random generator: valid range = [0, 1]", p);
        return false;
    }
    return m_random.generate_double() < p;
}

bool one_plus_one_generator::calc_weights(std::vector<double>& weights, std::uint64_t index, std::uint64_t size) const {
    if (index >= size) {
        ZB_LOG_AS(core, warning, "calc_weights", "{1+1} index (%zd) >= array_size (%zd)",
                  static_cast<std::size_t>(index), static_cast<std::size_t>(size));
        return false;
    }
    weights.assign(size, 0.0);
    // The exponent is the largest distance minus the value's own, so the farthest value weighs 1.
    // For index 1 of 4 values, far is 2 and the weights are 2, 0, 2, 1.
    const std::uint64_t far = std::max(index, size - 1 - index);
    for (std::uint64_t j = 0; j < size; ++j) {
        if (j == index) continue;
        const std::uint64_t distance = j > index ? j - index : index - j;
        weights[j] = std::ldexp(1.0, static_cast<int>(far - distance));
    }
    return true;
}

std::int64_t one_plus_one_generator::calc_new_param_value(const zb::region_unit& unit) {
    const auto& values = unit.values;
    std::size_t c = values.size();
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] == unit.default_value) {
            c = i;
            break;
        }
    }
    if (c == values.size()) return 0;
    std::vector<double> weights;
    if (!calc_weights(weights, c, values.size())) return 0;
    // Weights relative to the largest keep long lists finite in double.
    zb::zb_vector<double> scaled;
    double top = 0.0;
    for (double w : weights) top = std::max(top, w);
    for (double w : weights) scaled.push_back(top > 0.0 ? w / top : 0.0);
    const int j = m_random.discrete_int(scaled);
    if (j < 0 || static_cast<std::size_t>(j) == c) {
        ZB_LOG_AS(core, warning, "calc_new_param_value", "{1+1} New index (%zd) is invalid.", static_cast<std::size_t>(j));
        return 0;
    }
    // A list may hold the default twice: with 5, 7, 5 and default 5, c is 0, and index 2 passes
    // the test above without changing anything.
    if (values[static_cast<std::size_t>(j)] == unit.default_value) {
        ZB_LOG_AS(core, warning, "calc_new_param_value", "{1+1} New value (%zd) is not unique.",
                  static_cast<std::size_t>(values[static_cast<std::size_t>(j)]));
        return 0;
    }
    return values[static_cast<std::size_t>(j)];
}

bool one_plus_one_generator::is_unique_result_params(const std::vector<result_set>& sets, const result_set& set) {
    for (const result_set& other : sets) {
        if (other.size() != set.size()) continue;
        bool same = true;
        // Comparing position by position is enough because generate fills each set in the order of
        // the region's units.
        for (std::size_t i = 0; i < set.size() && same; ++i) {
            same = other[i].id == set[i].id && other[i].value == set[i].value;
        }
        if (same) return false;
    }
    return true;
}

bool one_plus_one_generator::generate(std::vector<result_set>& sets, std::uint64_t count) {
    if (!m_region || m_region->units.empty()) {
        ZB_LOG_AS(core, error, "generate", "{1+1} generate: Vector of input parameters (region data) is empty.");
        return false;
    }
    if (count == 0) {
        ZB_LOG_AS(core, error, "generate", "{1+1} generate: Agent count is zero.");
        return false;
    }
    sets.clear();
    m_random.set_seed(m_seed);
    const auto& units = m_region->units;
    // With four units each one changes with probability 0.25, which makes one change per round on
    // average.
    const double p = 1.0 / static_cast<double>(units.size());
    // Rounds without a change and rounds yielding a duplicate count as well, so the loop ends even
    // for a region with few combinations. Asking for 3 sets allows 3000 rounds.
    const std::uint64_t bound = count * c_rounds_per_set;
    std::vector<std::size_t> chosen;
    for (std::uint64_t round = 0; sets.size() < count; ++round) {
        if (round == bound) {
            ZB_LOG_AS(core, warning, "generate", "{1+1} generate: only %zu distinct sets after %zu rounds (asked %zu).",
                      sets.size(), static_cast<std::size_t>(bound), static_cast<std::size_t>(count));
            break;
        }
        result_set s;
        for (const auto& unit : units) s.push_back({unit.param_id, unit.default_value});
        chosen.clear();
        // The units are picked before any value is drawn. Interleaving the two would use the
        // random numbers in another order and give different sets for the same seed.
        for (std::size_t i = 0; i < units.size(); ++i) {
            if (is_random_event_happens(p)) chosen.push_back(i);
        }
        if (chosen.empty()) continue;
        for (std::size_t i : chosen) s[i].value = calc_new_param_value(units[i]);
        if (is_unique_result_params(sets, s)) sets.push_back(std::move(s));
    }
    return !sets.empty();
}

}  // namespace zb::opo

#pragma once
// zb::opo::one_plus_one_generator: distinct parameter sets for the "user"
// instances of the KSAT portfolio. Each set is the region's default set
// with a few parameters mutated, as in one (1+1) evolutionary step: every
// parameter is mutated with probability 1/n and moves to another allowed
// value, nearer values being exponentially more likely. The generator seeds
// its own random engine, so every call yields the same sets.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/random.h"
#include "formats/input_data.h"
#include "solvers/ksat/core/ksat_solver.h"

namespace zb::opo {

using result_set = std::vector<kis::user_param>;

class one_plus_one_generator {
public:
    // Keeps the region when it has a unit; false with an error otherwise.
    bool init(const std::shared_ptr<zb::region_data>& region);
    // `count` distinct sets into `sets`; true when at least one was made.
    // Generation stops after a bounded number of rounds when the region
    // cannot yield that many distinct sets.
    bool generate(std::vector<result_set>& sets, std::uint64_t count);
    // A new value for one unit; 0 when none could be drawn.
    std::int64_t calc_new_param_value(const zb::region_unit& unit);
    // Weights 2^(M - |j - c|) for j != c, 0 for c, as doubles (exact for long lists too).
    bool calc_weights(std::vector<double>& weights, std::uint64_t index, std::uint64_t size) const;
    bool is_random_event_happens(double p);
    static bool is_unique_result_params(const std::vector<result_set>& sets, const result_set& set);

    // Rounds allowed per requested set before generation gives up.
    static constexpr std::uint64_t c_rounds_per_set = 1000;

private:
    std::uint32_t m_seed = 1;
    std::shared_ptr<zb::region_data> m_region;
    zb::random_generator m_random;
};

}  // namespace zb::opo

#pragma once
// omsat::GTE: sum w_i x_i <= k with a generalized totalizer: a balanced tree
// over the weighted literals (sorted by weight) in which every node has one
// output per distinct reachable sum, sums at or above the node's cap merged
// into the cap. predict counts the clauses an encoding would add without
// touching a solver, giving up past 2999999.

#include <cstdint>
#include <map>

#include "solvers/ziru/encodings/encodings.h"

namespace omsat {

struct wlitt {
    glcs::Lit lit;
    std::uint64_t weight;
};

struct less_than_wlitt {
    bool operator()(const wlitt& a, const wlitt& b) const { return a.weight < b.weight; }
};

class GTE : public Encodings {
public:
    using weights = zb::zb_vector<std::uint64_t>;
    using output_map = std::map<std::uint64_t, glcs::Lit>;

    void reset() override;

    bool encode(zb::zb_vector<glcs::Lit>& lits, weights& coeffs, std::uint64_t k);
    bool update(std::uint64_t k);
    bool updateAssumps(zb::zb_vector<glcs::Lit>& assumptions, std::uint64_t k);
    int predict(zb::zb_vector<glcs::Lit>& lits, weights& coeffs, std::uint64_t k);

    const output_map& outputs() const { return m_outputs; }

private:
    bool encodeLeq(std::uint64_t k, const wlitt* inputs, std::size_t count, output_map& outputs);
    bool predictEncodeLeq(std::uint64_t k, const wlitt* inputs, std::size_t count, output_map& outputs);
    glcs::Lit get_var(output_map& outputs, std::uint64_t key);
    glcs::Lit get_var_predict(output_map& outputs, std::uint64_t key);
    bool count_clause();

    output_map m_outputs;
    std::uint64_t m_bound = 0;
    std::int32_t m_predicted_clauses = 0;
    std::uint32_t m_predicted_vars = 0;
};

}  // namespace omsat

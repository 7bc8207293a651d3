/*
 * Enforces sum w_i x_i <= k through maps from reachable sums to literals that the inputs force
 * true. encode filters and sorts the terms, has encodeLeq build the tree into m_outputs and
 * forbids the root sum above k; update and updateAssumps later tighten the bound on that same map.
 * Clauses run one way, from inputs to sums, which is enough for an upper bound. predict follows
 * the same path with counters instead of a unit. State carries over between calls, so reset comes
 * before a fresh constraint.
 */
#include "solvers/ziru/encodings/gte.h"

#include <algorithm>
#include <cinttypes>

#include "core/services/log.h"

namespace omsat {

namespace {

constexpr std::uint64_t c_bound_limit = 18446744073709551605ULL;  // 2^64 - 11
constexpr std::int32_t c_prediction_cap = 3000000;

// Compares a with the room left under cap before adding, so the sum cannot wrap. With a = 7, b =
// 5, cap = 10 the room is 5, so the result is 10; with a = 4 it is 9.
std::uint64_t capped_sum(std::uint64_t a, std::uint64_t b, std::uint64_t cap) {
    return a > cap - std::min(b, cap) ? cap : std::min(a + b, cap);
}

bool refuse(std::uint64_t k) {
    ZB_LOG_AS(msat, error, "encode", "Overflow in the Encoding (%" PRIu64 ")", k);
    ZB_LOG_AS(msat, error, "encode", "s UNKNOWN");
    return false;
}

bool stopped() {
    ZB_LOG_AS(msat, warning, "encode", "Encoding finished due to timeout or error.");
    return false;
}

}  // namespace

void GTE::reset() {
    Encodings::reset();
    m_outputs.clear();
    m_bound = 0;
    m_predicted_clauses = 0;
    m_predicted_vars = 0;
}

glcs::Lit GTE::get_var(output_map& outputs, std::uint64_t key) {
    auto it = outputs.find(key);
    if (it != outputs.end()) return it->second;
    const glcs::Lit l = newAuxLit();
    outputs.emplace(key, l);
    return l;
}

glcs::Lit GTE::get_var_predict(output_map& outputs, std::uint64_t key) {
    auto it = outputs.find(key);
    if (it != outputs.end()) return it->second;
    const glcs::Lit l = glcs::mkLit(static_cast<int>(m_predicted_vars), false);
    ++m_predicted_vars;
    outputs.emplace(key, l);
    return l;
}

// Here k is the node's cap, not the bound. Weights 2, 3, 4 under cap 6 split into {2} and {3, 4};
// the right node yields 3, 4 and 6 (7 capped), and the root ends with 2, 3, 4, 5 and 6. A false
// result unwinds the whole recursion.
bool GTE::encodeLeq(std::uint64_t k, const wlitt* inputs, std::size_t count, output_map& outputs) {
    if (k == 0 || count == 0) return false;
    // A leaf reuses its input literal as output, costing no variable and no clause.
    if (count == 1) {
        outputs.emplace(inputs[0].weight, inputs[0].lit);
        return true;
    }
    const std::size_t half = count / 2;
    std::uint64_t left_sum = 0;
    std::uint64_t right_sum = 0;
    for (std::size_t i = 0; i < half; ++i) left_sum = capped_sum(left_sum, inputs[i].weight, k);
    for (std::size_t i = half; i < count; ++i) right_sum = capped_sum(right_sum, inputs[i].weight, k);
    output_map left, right;
    if (!encodeLeq(left_sum, inputs, half, left)) return false;
    if (!encodeLeq(right_sum, inputs + half, count - half, right)) return false;
    // The other child may contribute nothing, so a child's sum must also count on its own; the
    // pair clauses below need both sides.
    for (const auto& [w, l] : left) addBinaryClause(~l, get_var(outputs, std::min(w, k)));
    for (const auto& [w, r] : right) addBinaryClause(~r, get_var(outputs, std::min(w, k)));
    for (const auto& [a, l] : left) {
        for (const auto& [b, r] : right) {
            const glcs::Lit o = get_var(outputs, capped_sum(a, b, k));
            if (!addTernaryClause(~l, ~r, o)) {
                ZB_LOG_AS(msat, warning, "encodeLeq", "Encoding <GTE.encodeLeq> finished due to timeout or error.");
                return false;
            }
        }
    }
    return true;
}

bool GTE::encode(zb::zb_vector<glcs::Lit>& lits, weights& coeffs, std::uint64_t k) {
    if (k >= c_bound_limit) return refuse(k);
    m_built = false;
    zb::zb_vector<glcs::Lit> in_lits;
    weights in_coeffs;
    in_lits.swap(lits);
    in_coeffs.swap(coeffs);
    for (std::size_t p = 0; p < in_lits.size(); ++p) {
        const std::uint64_t w = in_coeffs[p];
        if (w == 0) continue;
        if (w == ~std::uint64_t{0}) return refuse(k);
        if (w > k) {
            if (!addUnitClause(~in_lits[p])) return stopped();
        } else {
            lits.push_back(in_lits[p]);
            coeffs.push_back(w);
        }
    }
    // A single remaining term weighs at most k and cannot break the bound, so no tree is built and
    // m_built stays false.
    if (lits.size() < 2) return true;
    std::vector<wlitt> list(lits.size());
    for (std::size_t p = 0; p < lits.size(); ++p) list[p] = {lits[p], coeffs[p]};
    // Equal weights become neighbours, so more sums coincide: 2 and 2 give just 2 and 4. predict
    // has to sort the same way to count the same tree.
    std::sort(list.begin(), list.end(), less_than_wlitt());
    // The cap k + 1 folds the sums beyond the bound into one key, while sums up to k stay exact
    // for a later update.
    if (!encodeLeq(k + 1, list.data(), list.size(), m_outputs)) return stopped();
    for (auto it = m_outputs.rbegin(); it != m_outputs.rend() && it->first > k; ++it) {
        if (!addUnitClause(~it->second)) return stopped();
    }
    m_bound = k;
    m_built = true;
    return true;
}

// Going from bound 5 to 3 adds units against keys 5 and 4 where they exist. Larger keys are
// already excluded, and the map's order lets the walk stop at the first key that fits. Units are
// permanent, so a bound cannot be loosened this way.
bool GTE::update(std::uint64_t k) {
    for (auto it = m_outputs.rbegin(); it != m_outputs.rend(); ++it) {
        if (it->first > m_bound) continue;
        if (it->first <= k) break;
        addUnitClause(~it->second);
    }
    m_bound = k;
    return true;
}

bool GTE::updateAssumps(zb::zb_vector<glcs::Lit>& assumptions, std::uint64_t k) {
    for (auto it = m_outputs.rbegin(); it != m_outputs.rend(); ++it) {
        if (it->first > m_bound) continue;
        if (it->first <= k) break;
        assumptions.push_back(~it->second);
    }
    m_bound = k;
    return true;
}

// Returns true up to a total of 2999999; the clause that makes it 3000000 is still counted, then
// ends the prediction.
bool GTE::count_clause() {
    const std::int32_t before = m_predicted_clauses;
    ++m_predicted_clauses;
    return before <= c_prediction_cap - 2;
}

// Mirrors the splits, caps and clause loops of encodeLeq, so a change to one belongs in both.
bool GTE::predictEncodeLeq(std::uint64_t k, const wlitt* inputs, std::size_t count, output_map& outputs) {
    if (m_predicted_clauses > c_prediction_cap - 1) return false;
    if (k == 0 || count == 0) return false;
    if (count == 1) {
        outputs.emplace(inputs[0].weight, inputs[0].lit);
        return true;
    }
    const std::size_t half = count / 2;
    std::uint64_t left_sum = 0;
    std::uint64_t right_sum = 0;
    for (std::size_t i = 0; i < half; ++i) left_sum = capped_sum(left_sum, inputs[i].weight, k);
    for (std::size_t i = half; i < count; ++i) right_sum = capped_sum(right_sum, inputs[i].weight, k);
    output_map left, right;
    if (!predictEncodeLeq(left_sum, inputs, half, left)) return false;
    if (!predictEncodeLeq(right_sum, inputs + half, count - half, right)) return false;
    for (const auto& entry : left) {
        get_var_predict(outputs, std::min(entry.first, k));
        if (!count_clause()) return false;
    }
    for (const auto& entry : right) {
        get_var_predict(outputs, std::min(entry.first, k));
        if (!count_clause()) return false;
    }
    for (const auto& l : left) {
        for (const auto& r : right) {
            get_var_predict(outputs, capped_sum(l.first, r.first, k));
            if (!count_clause()) return false;
        }
    }
    return true;
}

// Adds to m_predicted_clauses without zeroing it, so a separate estimate needs reset first. Like
// encode, it rewrites lits and coeffs to the terms that fit.
int GTE::predict(zb::zb_vector<glcs::Lit>& lits, weights& coeffs, std::uint64_t k) {
    zb::zb_vector<glcs::Lit> in_lits;
    weights in_coeffs;
    in_lits.swap(lits);
    in_coeffs.swap(coeffs);
    m_predicted_vars = static_cast<std::uint32_t>(unit_vars());
    for (std::size_t p = 0; p < in_lits.size(); ++p) {
        const std::uint64_t w = in_coeffs[p];
        if (w == 0) continue;
        if (w > 9223372036854775806ULL) return c_prediction_cap;
        if (w > k) {
            ++m_predicted_clauses;
        } else {
            lits.push_back(in_lits[p]);
            coeffs.push_back(w);
        }
    }
    if (lits.size() >= 2) {
        std::vector<wlitt> list(lits.size());
        for (std::size_t p = 0; p < lits.size(); ++p) list[p] = {lits[p], coeffs[p]};
        std::sort(list.begin(), list.end(), less_than_wlitt());
        output_map sink;
        // The result can be dropped: a prediction cut short leaves the counter at the cap or
        // above.
        predictEncodeLeq(k + 1, list.data(), list.size(), sink);
    }
    return m_predicted_clauses;
}

}  // namespace omsat

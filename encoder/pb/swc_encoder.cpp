/*
 * Encodes an upper bound, and for BOTH also a lower bound, by running sums over a grid of
 * variables, one row per literal. The clauses defining the grid come first and without the
 * constraint's conditionals; the clauses enforcing the bounds follow under them. An incremental
 * call additionally stores the last row in the constraint, where later bounds are set with single
 * clauses instead of a new grid.
 */
#include "encoder/pb/swc_encoder.h"

#include <algorithm>

void SWC_Encoder::encode(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux) {
    if (config->print_used_encodings) PBL::log_i("c encode with SWC");
    encode_intern(c, db, aux, false);
}

void SWC_Encoder::encode(std::shared_ptr<IncSimplePBConstraint> const& c, ClauseDatabase& db, AuxVarManager& aux) {
    if (config->print_used_encodings) PBL::log_i("c encode incremental with SWC");
    // The flag makes encode_intern save its last row in outputs. It is cleared on the throwing
    // path too, so that a later plain encode does not run in incremental mode.
    incrementalMode = true;
    try {
        encode_intern(*c, db, aux, true);
    } catch (...) {
        incrementalMode = false;
        throw;
    }
    incrementalMode = false;
    c->setIncrementalData(std::make_shared<SWCIncData>(outputs));
    outputs.clear();
}

std::int64_t SWC_Encoder::encodingValue(SimplePBConstraint const& c) {
    std::int64_t const nk = PBL::saturating_mul(c.getN(), c.getLeq());
    std::int64_t const clauses = PBL::saturating_mul(c.getComparator() == PBL::BOTH ? 4 : 2, nk);
    return valueFunction(clauses, nk);
}

std::int64_t SWC_Encoder::encodingValue(std::shared_ptr<IncSimplePBConstraint> const& c) {
    std::int64_t const nk = PBL::saturating_mul(c->getN(), c->getLeq());
    return valueFunction(PBL::saturating_mul(4, nk), nk);
}

void SWC_Encoder::encode_intern(SimplePBConstraint const& c, ClauseDatabase& db, AuxVarManager& aux, bool twoWay) {
    outputs.clear();
    twoWay = twoWay || c.getComparator() == PBL::BOTH || incrementalMode;
    auto const& lits = c.getWeightedLiterals();
    std::int64_t const n64 = static_cast<std::int64_t>(lits.size());
    std::int64_t const k64 = c.getLeq() < 0 ? 0 : c.getLeq();
    // Tested before the grid is allocated; the saturating product stays above the limit even when
    // the true one would overflow.
    if (PBL::saturating_mul(n64 + 1, k64 + 1) > max_counter_cells)
        throw PBL::encoding_error("c [PBL] error: the sequential weight counter needs too many counter variables, can not encode constraint");
    std::size_t const n = lits.size();
    std::size_t const k = static_cast<std::size_t>(k64);
    std::size_t const W = k + 1;
    // Row 0 and column 0 keep the value 0, which is no literal; the loops below start so that no
    // clause uses them.
    std::vector<int> grid((n + 1) * W, 0);
    auto s = [&](std::size_t i, std::int64_t j) -> int& { return grid[i * W + static_cast<std::size_t>(j)]; };
    auto x = [&](std::size_t i) { return lits[i - 1].lit; };
    // Weights above k are clamped: such a literal alone breaks the bound.
    auto w = [&](std::size_t i) { return std::min<std::int64_t>(lits[i - 1].weight, k64 + 1); };
    std::int64_t const K = k64;
    if (K > 0)
        for (std::size_t i = 1; i <= n; ++i)
            for (std::int64_t j = 1; j <= K; ++j) s(i, j) = aux.getVariable();
    if (n >= 2 && K > 0)
        for (std::size_t i = 2; i <= n; ++i)
            for (std::int64_t j = 1; j <= K; ++j) db.addClause(-s(i - 1, j), s(i, j));
    for (std::size_t i = 1; i <= n; ++i)
        for (std::int64_t j = 1; j <= std::min(w(i), K); ++j) db.addClause(-x(i), s(i, j));
    // Adding literal i shifts the sum: with weight 2, s(i-1, 1) and the literal together force
    // s(i, 3).
    if (n >= 2)
        for (std::size_t i = 2; i <= n; ++i)
            if (w(i) < K)
                for (std::int64_t j = 1; j <= K - w(i); ++j) db.addClause(-s(i - 1, j), -x(i), s(i, j + w(i)));
    // The clauses so far only force counters to true. A lower bound asserts counters, so the
    // reverse direction is needed too, or they could be true without the sum behind them.
    if (twoWay) {
        if (n >= 2 && K > 0)
            for (std::size_t i = 2; i <= n; ++i)
                for (std::int64_t j = 1; j <= K; ++j) db.addClause(-s(i, j), x(i), s(i - 1, j));
        if (n >= 2)
            for (std::size_t i = 2; i <= n; ++i)
                for (std::int64_t j = w(i) + 1; j <= K; ++j) db.addClause(-s(i, j), s(i - 1, j), s(i - 1, j - w(i)));
        if (n >= 1)
            for (std::int64_t j = 1; j <= std::min(w(1), K); ++j) db.addClause(-s(1, j), x(1));
    }
    if (n >= 1)
        for (std::int64_t j = w(1) + 1; j <= K; ++j) db.addClause(-s(1, j));
    if (incrementalMode && n >= 1)
        for (std::int64_t j = 1; j <= K; ++j) outputs.push_back(s(n, j));
    db.addConditionals(c.getConditionals());
    if (n >= 1 && w(1) > K) db.addClause(-x(1));
    if (n >= 2)
        for (std::size_t i = 2; i <= n; ++i) {
            // Smallest earlier sum that leaves no room for literal i. With K = 5 and weight 2 this
            // is 4, since 4 + 2 exceeds 5. A clamped weight of K + 1 gives 0 and the literal is
            // forbidden outright.
            std::int64_t const col = K + 1 - w(i);
            if (col >= 1 && col <= K)
                db.addClause(-s(i - 1, col), -x(i));
            else if (col < 1)
                db.addClause(-x(i));
        }
    if (c.getComparator() == PBL::BOTH) {
        // No counter exists beyond K or without literals, so a positive lower bound is
        // unsatisfiable there.
        if (c.getGeq() > K || n == 0) {
            if (c.getGeq() > 0) db.addUnsat();
        } else {
            for (std::int64_t j = 1; j <= c.getGeq(); ++j) db.addClause(s(n, j));
        }
    }
    db.popConditionals(c.getConditionals().size());
}

// Output k - 1 means the sum is at least k. A bound past the stored row cannot be met, and one of
// zero or less needs no clause.
void SWC_Encoder::SWCIncData::encodeNewGeq(std::int64_t k, ClauseDatabase& db, AuxVarManager&, std::vector<int> conditionals) {
    db.addConditionals(conditionals);
    if (k > static_cast<std::int64_t>(outputs.size()))
        db.addUnsat();
    else if (k > 0)
        db.addClause(outputs[static_cast<std::size_t>(k - 1)]);
    db.popConditionals(conditionals.size());
}

void SWC_Encoder::SWCIncData::encodeNewLeq(std::int64_t k, ClauseDatabase& db, AuxVarManager&, std::vector<int> conditionals) {
    db.addConditionals(conditionals);
    // Output k means the sum is at least k + 1, so negating it caps the sum at k. A bound at or
    // beyond the row's size adds no clause.
    if (k >= 0 && k < static_cast<std::int64_t>(outputs.size())) db.addClause(-outputs[static_cast<std::size_t>(k)]);
    db.popConditionals(conditionals.size());
}

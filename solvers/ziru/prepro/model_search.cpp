// The model search (assumptions on the heaviest labels, shrunk by cores,
// level by level towards the lighter ones; then local search from that model
// and from random values) and hardening by its cost.
#include <algorithm>
#include <cmath>

#include "core/base/time.h"
#include "solvers/ziru/prepro/preprocessor.h"
#include "solvers/ziru/prepro/wls.h"

namespace mxpr {

namespace {

// Means that no model is known. With an unsigned weight_t it is the largest value, so any real
// cost beats it.
constexpr weight_t c_no_cost = ~weight_t{0};

double seconds_since(std::uint64_t t) { return static_cast<double>(zb::get_system_time() - t) / 1e6; }

}  // namespace

// Returns (weight, literal) pairs, lightest first, with equal weights ordered by literal. A
// literal is twice its variable plus a sign bit, and it is the side that avoids the cost: the
// weight is paid when the literal is false. Both the part splitting and the scan in tryHARD rely
// on the ascending order.
Preprocessor::label_list Preprocessor::labelList(bool objectiveZeroOnly) const {
    label_list labels;
    for (int l = 0; l < 2 * instance.vars; ++l) {
        if (instance.isVarRemoved(l >> 1)) continue;
        if (objectiveZeroOnly ? !instance.isLitLabel(l, 0) : !instance.isLitLabel(l)) continue;
        labels.emplace_back(instance.labelWeight(l >> 1, 0), l);
    }
    std::sort(labels.begin(), labels.end());
    return labels;
}

// Accepts only a strictly cheaper candidate. The swap leaves the former best in candidate, so the
// caller must treat it as scratch afterwards.
bool Preprocessor::updateBestModel(vec<bool>& best, weight_t& cost, vec<bool>& candidate) {
    const weight_t c = modelCostCheck(candidate);
    if (c >= cost) return false;
    cost = c;
    std::swap(best, candidate);
    return true;
}

// Returns the cost of the best model found and leaves that model in the argument, or returns
// c_no_cost if every stage fails. The stages run in turn, each replacing the model only when
// strictly cheaper. An iterLimit of 0 skips the assumption search and also the improvement, which
// needs its model as a start.
weight_t Preprocessor::findGoodModel(vec<bool>& model, int iterLimit, double improveTime, int tries,
                                     double triesTime) {
    prepareSatSolver();
    const label_list labels = labelList(true);
    const std::uint64_t t0 = zb::get_system_time();
    weight_t best = c_no_cost;
    const Log::Technique tech = log.currentTechnique;
    enum class source { none, asearch, improve, wls };
    source from = source::none;
    if (iterLimit != 0) {
        const double left = log.allocatedTimeLeft(tech);
        stats["asearch_sat_solver_calls"] += 0;
        stats["sat<log"] += 0;
        stats["sat>log"] += 0;
        // The assumption search gets at most half of the remaining time, so that the later stages
        // have some left. With 10 s left and improveTime 8 it gets 5 s.
        best = findGoodModelA(labels, model, iterLimit, std::min(improveTime, 0.5 * left));
        stats["best_model_asearch_time"] += seconds_since(t0);
        // Improvement: local search started from the assumption search's model.
        if (!model.empty()) {
            const std::uint64_t t1 = zb::get_system_time();
            const bool admitted = log.requestTime(tech);
            from = source::asearch;
            if (improveTime > 0 && admitted) {
                vec<bool> candidate;
                if (sat_like::do_search(instance, model, candidate, std::min(improveTime, log.allocatedTimeLeft(tech)),
                                        0)) {
                    const weight_t c = modelCostCheck(candidate);
                    if (c < best) {
                        std::swap(model, candidate);
                        best = c;
                        from = source::improve;
                    }
                }
                stats["best_model_improve_time"] += seconds_since(t1);
            }
        }
    }
    // Independent tries from random values, costed on the labels alone.
    const std::uint64_t t2 = zb::get_system_time();
    vec<bool> candidate;
    for (int i = 0; i < tries; ++i) {
        if (!log.requestTime(tech)) break;
        // A failed try moves on to the next one, while a refused time request ends the loop.
        if (!sat_like::do_search(instance, {}, candidate, std::min(triesTime, log.allocatedTimeLeft(tech)), 0)) {
            continue;
        }
        weight_t c = 0;
        for (const auto& [w, l] : labels) {
            // True when the label literal is false. Literal 7 is the negation of variable 3, so
            // its weight is added when variable 3 is true.
            if (candidate[static_cast<std::size_t>(l >> 1)] == ((l & 1) != 0)) c += w;
        }
        if (c < best) {
            std::swap(model, candidate);
            best = c;
            from = source::wls;
        }
    }
    stats["best_model_wls_time"] += seconds_since(t2);
    for (const char* key : {"best_model_from_asearch", "best_model_from_improve", "best_model_from_wls", "no_best_model"}) {
        stats[key] += 0;
    }
    switch (from) {
        case source::asearch: stats["best_model_from_asearch"] += 1; break;
        case source::improve: stats["best_model_from_improve"] += 1; break;
        case source::wls: stats["best_model_from_wls"] += 1; break;
        case source::none: stats["no_best_model"] += 1; break;
    }
    return best;
}

// Cuts the ascending labels into parts, stored as start indices beginning with 0, and hands them
// to findGoodModelSub. A cut comes where a label outweighs the sum gathered so far, or where the
// weight changes after at least k labels. For nine labels weighing 1, 1, 1 and then 10 six times,
// k is 9 and the sum before the first 10 is 3, so the parts start at 0 and 3.
weight_t Preprocessor::findGoodModelA(const label_list& labels, vec<bool>& model, int iterLimit, double timeBudget) {
    const std::size_t n = labels.size();
    std::size_t k = static_cast<std::size_t>(3 * std::sqrt(static_cast<double>(n)));
    if (k == 0) k = 1;
    vec<int> parts{0};
    weight_t sum = 0;
    std::size_t run = 0;
    for (std::size_t e = 0; e < n;) {
        bool boundary = false;
        if (e >= 2 && labels[e].first > sum) {
            boundary = true;
        } else {
            ++run;
            boundary = run >= k && labels[e].first != labels[e - 1].first;
        }
        if (boundary) {
            parts.push_back(static_cast<int>(e));
            run = 0;
            // Jumping ahead by k keeps each part after the first at least k labels long, except
            // possibly the last.
            e += k;
            if (e >= n) break;
        }
        sum += labels[e].first;
        ++e;
    }
    if (iterLimit == 0) return c_no_cost;
    weight_t best = c_no_cost;
    findGoodModelSub(labels, n, parts, {}, best, model, iterLimit, timeBudget, opt.modelSearchAsearchType != 0);
    return best;
}

// Handles one level over the first n labels. It looks for the part lo at which assuming all labels
// from there to the heaviest stops being satisfiable, drops assumptions by cores until a model
// appears, then recurses on the lighter parts with the surviving assumptions as prefix. The range
// shrinks at each level, so the recursion ends even with a negative iterLimit, which never reaches
// 1.
void Preprocessor::findGoodModelSub(const label_list& labels, std::size_t n, vec<int> parts, const vec<int>& prefix,
                                    weight_t& best, vec<bool>& model, int iterLimit, double T, bool bisect) {
    if (n == 0) return;
    const Log::Technique tech = log.currentTechnique;
    const int P = static_cast<int>(parts.size());
    vec<int> assumptions = prefix;
    double t = 0;
    // Sets t, the limit for the next solver call, and says whether to go on. With 3 s left and T =
    // 5, the plain form gives 8 and the minus form -2. A negative t stops the search only once
    // some model is known.
    auto timeCheck = [&](bool minus) {
        if (!log.requestTime(tech)) return false;
        t = minus ? log.allocatedTimeLeft(tech) - T : log.allocatedTimeLeft(tech) + T;
        return !(t < 0 && best != c_no_cost);
    };
    auto partEnd = [&](int i) { return i + 1 < P ? static_cast<std::size_t>(parts[i + 1]) : n; };
    auto assumeFrom = [&](int i) {
        for (std::size_t p = static_cast<std::size_t>(parts[i]); p < n; ++p) assumptions.push_back(labels[p].second);
    };
    vec<bool> candidate;
    auto takeModel = [&] {
        satSolver->getModel(candidate);
        const weight_t c = modelCostCheck(candidate);
        if (c < best) {
            best = c;
            std::swap(model, candidate);
        }
    };
    int lo = 0;
    if (bisect) {
        int hi = P - 1;
        if (hi > 0) {
            while (lo < hi) {
                if (!timeCheck(false)) return;
                // Rounding up is needed for progress: with lo 0 and hi 1, rounding down would test
                // part 0 again and lo = mid would never advance.
                const int mid = (lo + hi + 1) / 2;
                assumeFrom(mid);
                stats["asearch_sat_solver_calls"] += 1;
                const zb::result_status r = satSolver->solve_limited(assumptions, t);
                assumptions.resize(prefix.size());
                // A solver that refused or ran out of its own time answers
                // the same again: end the search instead of repeating.
                if (r == zb::result_status::error || r == zb::result_status::timeout) return;
                if (r == zb::result_status::sat) {
                    takeModel();
                    hi = mid - 1;
                    // All parts but the lightest hold together here, and the search settles for
                    // that model.
                    if (hi == 0) return;
                } else {
                    lo = mid;
                }
            }
        }
        // The parts above lo were just found satisfiable together with the prefix. They become
        // unit clauses in the solver, so later cores can only drop labels of part lo or of the
        // prefix. Without this option they stay assumptions and may be dropped as well.
        if (opt.hardenInModelSearch && lo < P - 1) {
            for (std::size_t p = static_cast<std::size_t>(parts[lo]); p < n; ++p) {
                if (p >= static_cast<std::size_t>(parts[lo + 1])) {
                    satSolver->addClause1(labels[p].second);
                } else {
                    assumptions.push_back(labels[p].second);
                }
            }
        } else {
            assumeFrom(lo);
        }
    } else {
        bool allSat = true;
        // Adds one part at a time from the heaviest down, keeping the earlier ones assumed. Any
        // answer other than sat, a timeout included, fixes lo.
        for (int idx = P - 1; idx >= 0; --idx) {
            if (!timeCheck(false)) return;
            for (std::size_t p = static_cast<std::size_t>(parts[idx]); p < partEnd(idx); ++p) {
                assumptions.push_back(labels[p].second);
            }
            stats["asearch_sat_solver_calls"] += 1;
            const zb::result_status r = satSolver->solve_limited(assumptions, t);
            if (r == zb::result_status::sat) {
                takeModel();
                if (opt.hardenInModelSearch) {
                    for (std::size_t p = static_cast<std::size_t>(parts[idx]); p < partEnd(idx); ++p) {
                        satSolver->addClause1(labels[p].second);
                    }
                }
                continue;
            }
            lo = idx;
            allSat = false;
            break;
        }
        if (allSat) return;
    }
    const int c = P - lo;
    bool nextBisect;
    // Compares the c parts from lo upwards with log2 of P, roughly the solver calls a bisection
    // needs. With type -1 the next level bisects if c is larger and goes linearly otherwise: for P
    // = 16, c = 5 gives 32 > 16 and bisects, while c = 3 gives 8 and does not. Other types keep
    // the current mode. The test for 21 keeps the shift from overflowing.
    if (c >= 21 || (1 << c) > P) {
        stats["sat>log"] += 1;
        nextBisect = opt.modelSearchAsearchType == -1 || bisect;
    } else {
        stats["sat<log"] += 1;
        nextBisect = opt.modelSearchAsearchType != -1 && bisect;
    }
    if (!timeCheck(true)) return;
    stats["asearch_sat_solver_calls"] += 1;
    vec<int> core;
    for (;;) {
        const zb::result_status r = satSolver->solve_limited(assumptions, t);
        if (r == zb::result_status::unsat) {
            satSolver->getCore(core);
            std::sort(core.begin(), core.end());
            const std::size_t before = assumptions.size();
            for (std::size_t i = 0; i < assumptions.size();) {
                // The core holds negated assumptions, hence the flipped sign bit. With assumptions
                // 4, 6, 9 and core 5, 8, only 6 remains. The last element fills the gap, so i must
                // not advance before that one is tested too.
                if (std::binary_search(core.begin(), core.end(), assumptions[i] ^ 1)) {
                    assumptions[i] = assumptions.back();
                    assumptions.pop_back();
                } else {
                    ++i;
                }
            }
            // A core without assumptions: the hard clauses alone are
            // unsatisfiable and no model exists.
            if (assumptions.size() == before) return;
            if (!timeCheck(true)) return;
            stats["asearch_sat_solver_calls"] += 1;
            continue;
        }
        if (r != zb::result_status::sat) return;
        satSolver->getModel(candidate);
        updateBestModel(model, best, candidate);
        if (iterLimit == 1) return;
        // Must be read before the resize, which cuts off this entry. If lo is 0, the next level
        // has no labels and returns at once.
        const auto n2 = static_cast<std::size_t>(parts[lo]);
        parts.resize(static_cast<std::size_t>(lo));
        findGoodModelSub(labels, n2, parts, assumptions, best, model, iterLimit - 1, T, nextBisect);
        return;
    }
}

// The start makes hard the current technique, which findGoodModel uses for its time requests and
// removeLabel for its count, so both must happen before the stop.
int Preprocessor::doHARD() {
    log.startTechnique(Log::hard);
    int result = 0;
    if (log.requestTime(Log::hard)) {
        stats["doHARD"] += 1;
        if (log.requestTime(Log::hard)) result = tryHARD();
    }
    log.stopTechnique(Log::hard);
    return result;
}

// Fixes labels that no optimal solution can violate. The model found costs U, so breaking a label
// heavier than U would already cost more than that model. With weights 2, 5, 9 and U = 5 only the
// 9 is fixed; the 5 stays open, since breaking it may still match U.
int Preprocessor::tryHARD() {
    const label_list labels = labelList(false);
    vec<bool> model;
    const weight_t U = findGoodModel(model, opt.HARD_asearchIterLimit, opt.HARD_improveTimeLimit, opt.HARD_wlsTries,
                                     opt.HARD_wlsTimeLimit);
    int sum = 0;
    int count = 0;
    for (std::size_t i = labels.size(); i-- > 0;) {
        // The scan runs from the heaviest label, so the first one not above U ends it. Without a
        // model U is c_no_cost and nothing is fixed.
        if (labels[i].first <= U) break;
        const int l = labels[i].second;
        sum += setVariable(l >> 1, (l & 1) == 0);
        ++count;
    }
    log.removeLabel(count);
    return sum;
}

}  // namespace mxpr

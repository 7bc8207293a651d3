#pragma once
// Helpers of the preprocessor tests: instances in DIMACS form, their live
// clauses read back, and brute-force optima.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "solvers/ziru/prepro/preprocessor_interface.h"

namespace mxpr::testing {

struct wcnf {
    std::vector<std::vector<int>> clauses;
    std::vector<weight_t> weights;  // >= top: hard
    weight_t top = 0;
    int vars = 0;

    vec<vec<int>> zclauses() const {
        vec<vec<int>> out;
        for (const auto& c : clauses) out.emplace_back(c.begin(), c.end());
        return out;
    }
    vec<weight_t> zweights() const { return vec<weight_t>(weights.begin(), weights.end()); }
};

inline bool clause_true(const std::vector<int>& c, const std::vector<int>& model) {
    for (int d : c) {
        const auto v = static_cast<std::size_t>(std::abs(d) - 1);
        if (v < model.size() && ((d > 0) == (model[v] > 0))) return true;
    }
    return false;
}

// Cost of a model (one signed literal per variable), or top when a hard
// clause is falsified.
inline weight_t cost_of(const wcnf& f, const std::vector<int>& model) {
    weight_t c = 0;
    for (std::size_t i = 0; i < f.clauses.size(); ++i) {
        if (clause_true(f.clauses[i], model)) continue;
        if (f.weights[i] >= f.top) return f.top;
        c += f.weights[i];
    }
    return c;
}

// Brute-force optimum and one optimal model; top when unsatisfiable.
inline weight_t brute_force(const wcnf& f, std::vector<int>* best_model = nullptr) {
    weight_t best = f.top;
    std::vector<int> model(static_cast<std::size_t>(f.vars));
    for (std::uint64_t m = 0; m < (std::uint64_t{1} << f.vars); ++m) {
        for (int v = 0; v < f.vars; ++v) model[static_cast<std::size_t>(v)] = ((m >> v) & 1U) != 0 ? v + 1 : -(v + 1);
        const weight_t c = cost_of(f, model);
        if (c < best) {
            best = c;
            if (best_model != nullptr) *best_model = model;
        }
    }
    return best;
}

// The live clauses of an instance as sorted DIMACS clauses with their first
// weight (0 for hard ones marked by `hard`), sorted, for exact comparisons.
struct live_clause {
    std::vector<int> lits;
    bool hard = false;
    weight_t weight = 0;
    bool operator==(const live_clause& o) const { return lits == o.lits && hard == o.hard && weight == o.weight; }
    bool operator<(const live_clause& o) const {
        if (lits != o.lits) return lits < o.lits;
        if (hard != o.hard) return hard < o.hard;
        return weight < o.weight;
    }
};

inline std::vector<live_clause> live(const ProblemInstance& in) {
    std::vector<live_clause> out;
    for (std::size_t c = 0; c < in.clauses.size(); ++c) {
        if (in.clauseRemoved[c] != 0) continue;
        live_clause lc;
        for (int l : in.clauses[c].lits) lc.lits.push_back(internal_to_dimacs(l));
        std::sort(lc.lits.begin(), lc.lits.end());
        lc.hard = in.clauses[c].isHard();
        lc.weight = lc.hard ? 0 : in.clauses[c].weight(0);
        out.push_back(lc);
    }
    std::sort(out.begin(), out.end());
    return out;
}

inline std::ostream& operator<<(std::ostream& os, const live_clause& c) {
    os << (c.hard ? "h" : std::to_string(c.weight).c_str()) << ":";
    for (int l : c.lits) os << " " << l;
    return os;
}

inline live_clause H(std::vector<int> lits) {
    std::sort(lits.begin(), lits.end());
    return {lits, true, 0};
}
inline live_clause S(std::vector<int> lits, weight_t w) {
    std::sort(lits.begin(), lits.end());
    return {lits, false, w};
}
inline std::vector<live_clause> sorted(std::vector<live_clause> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Loads `f` (hard clauses weigh f.top or more) and labels its soft unit
// clauses as the first run would, with time for every technique.
inline void load_labelled(Preprocessor& p, const wcnf& f) {
    p.init1(f.zclauses(), f.zweights(), f.top);
    p.identifyLabels();
    p.createLabels();
    p.instance.touchedList.init(p.instance.vars);
    p.log.timePlan(1e9, "");
}

// Loads clauses `cls` of weights `w` as load_labelled does; hard clauses weigh 100 or more.
inline void load(Preprocessor& p, const std::vector<std::vector<int>>& cls, const std::vector<weight_t>& w) {
    load_labelled(p, wcnf{cls, w, 100, 0});
}

// Replays the trace onto `model` (values of the instance's variables) and
// checks every hard clause (weight `top` or more) of the input.
inline void expect_replay_satisfies(const Preprocessor& p, const std::vector<std::vector<int>>& cls,
                                    const std::vector<weight_t>& w, const std::vector<int>& model,
                                    weight_t top = 100) {
    vec<int> out;
    weight_t cost = 0;
    p.trace.getSolution(vec<int>(model.begin(), model.end()), 0, p.instance.vars, p.instance.vars, cost, out);
    const std::vector<int> full(out.begin(), out.end());
    for (std::size_t i = 0; i < cls.size(); ++i) {
        if (w[i] >= top) {
            EXPECT_TRUE(clause_true(cls[i], full)) << "hard clause " << i;
        }
    }
}

}  // namespace mxpr::testing

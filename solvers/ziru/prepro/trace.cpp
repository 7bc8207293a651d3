/*
 * Keeps two parallel arrays, stepKinds and stepData, whose entries at the same index describe one
 * reduction, and undoes them from newest to oldest on a model of the reduced instance. A literal
 * is 2 * v for variable v true and 2 * v + 1 for false, so l ^ 1 negates it, and -1 ends a clause
 * inside a step's data. BVE, BCE, BCR and LS leave out the literals they will later decide, so the
 * replay can test whether the rest of a clause already holds. Steps must be recorded in the order
 * the reductions are applied, or the replay would read values not yet restored.
 */
#include "solvers/ziru/prepro/trace.h"

#include <cstdint>

namespace mxpr {

void Trace::setVar(int v, bool value) {
    stepKinds.push_back(set_var);
    stepData.push_back({v, value ? 1 : 0});
}

// The replay makes v false as soon as one stored clause fails without it, so the clauses passed in
// must be those holding the negated literal of v. With v = 3 and the clause {4, 7} the data is {3,
// 4, -1}. A clause with nothing left still gets its -1 and counts as falsified.
void Trace::BVE(int v, const vec<vec<int>>& clauses) {
    vec<int> d{v};
    for (const auto& c : clauses) {
        for (int l : c) {
            if ((l >> 1) != v) d.push_back(l);
        }
        d.push_back(-1);
    }
    stepKinds.push_back(bve);
    stepData.push_back(std::move(d));
}

void Trace::BCE(int l, const vec<int>& clause) {
    vec<int> d{l};
    for (int x : clause) {
        if (x != l) d.push_back(x);
    }
    stepKinds.push_back(bce);
    stepData.push_back(std::move(d));
}

void Trace::BCR(int a, int b, const vec<vec<int>>& clauses) {
    vec<int> d{a, b};
    for (const auto& c : clauses) {
        for (int l : c) {
            if (l != a && l != (a ^ 1)) d.push_back(l);
        }
        d.push_back(-1);
    }
    stepKinds.push_back(bcr);
    stepData.push_back(std::move(d));
}

void Trace::setEqual(int a, int b) {
    stepKinds.push_back(set_equal);
    stepData.push_back({a, b});
}

void Trace::LS(int a, int b, const vec<int>& clause) {
    vec<int> d{a, b};
    for (int x : clause) {
        if (x != b) d.push_back(x);
    }
    stepKinds.push_back(ls);
    stepData.push_back(std::move(d));
}

void Trace::labelEliminate(int a, int b, int c) {
    stepKinds.push_back(label_eliminate);
    stepData.push_back({a, b, c});
}

void Trace::RED(const vec<int>& clause, const vec<int>& witness) {
    vec<int> d = clause;
    // The -1 marks where the clause stops and the witness starts; the replay scans for it without
    // a bound check.
    d.push_back(-1);
    for (int l : witness) d.push_back(l);
    stepKinds.push_back(red);
    stepData.push_back(std::move(d));
}

void Trace::removeWeight(weight_t w, unsigned objective) {
    // The vector grows with zeros on demand, so it stays empty until some weight is removed, which
    // the export tests for.
    if (removedWeight.size() < objective + 1U) removedWeight.resize(objective + 1U, 0);
    removedWeight[objective] += w;
}

void Trace::removeWeight(const vec<weight_t>& w) {
    if (removedWeight.size() < w.size()) removedWeight.resize(w.size(), 0);
    for (std::size_t k = 0; k < w.size(); ++k) removedWeight[k] += w[k];
}

// Lists the variables fixed by setVar, newest first, as signed 1-based numbers: variable 4 set to
// false gives -5. Returns false when there are none.
bool Trace::getFixed(vec<int>& out) const {
    out.clear();
    out.reserve(stepKinds.size() / 2);
    for (std::size_t i = stepKinds.size(); i-- > 0;) {
        if (stepKinds[i] != set_var) continue;
        const int v = stepData[i][0];
        out.push_back(stepData[i][1] == 1 ? v + 1 : -(v + 1));
    }
    return !out.empty();
}

namespace {

// One byte per variable: 0 unset, 1 true, 2 false.
struct assignment {
    vec<std::uint8_t> value;
    bool isTrue(int l) const {
        const auto v = static_cast<std::size_t>(l >> 1);
        // An unknown variable makes both of its literals false, so it satisfies no clause.
        if (v >= value.size()) return false;
        return (l & 1) != 0 ? value[v] == 2 : value[v] == 1;
    }
    void makeTrue(int l) {
        const auto v = static_cast<std::size_t>(l >> 1);
        if (v >= value.size()) value.resize(v + 1, 1);
        value[v] = (l & 1) != 0 ? 2 : 1;
    }
    void makeFalse(int l) { makeTrue(l ^ 1); }
};

}  // namespace

// Reads signed 1-based numbers from model, skipping 0 and numbers above varCount, and sets
// variables the model leaves out to true before the replay. Returns false only when outCount is
// not positive.
bool Trace::getSolution(const vec<int>& model, weight_t weight, int varCount, int outCount,
                        weight_t& cost, vec<int>& out) const {
    assignment a;
    a.value.assign(static_cast<std::size_t>(varCount > 0 ? varCount : 0), 0);
    for (int d : model) {
        const int v = d < 0 ? -d : d;
        if (d == 0 || v > varCount) continue;
        a.value[static_cast<std::size_t>(v - 1)] = d > 0 ? 1 : 2;
    }
    for (auto& x : a.value) {
        if (x == 0) x = 1;
    }
    for (std::size_t i = stepKinds.size(); i-- > 0;) {
        const vec<int>& d = stepData[i];
        switch (stepKinds[i]) {
            case set_var:
                a.makeTrue(2 * d[0] + (d[1] == 1 ? 0 : 1));
                break;
            case bve: {
                bool all_sat = true;
                bool sat = false;
                for (std::size_t j = 1; j < d.size(); ++j) {
                    if (d[j] == -1) {
                        if (!sat) {
                            all_sat = false;
                            break;
                        }
                        sat = false;
                    } else if (a.isTrue(d[j])) {
                        sat = true;
                    }
                }
                // With every stored clause satisfied by other literals v can be true; otherwise v
                // false satisfies those that fail.
                a.makeTrue(2 * d[0] + (all_sat ? 0 : 1));
                break;
            }
            case bce: {
                bool sat = false;
                for (std::size_t j = 1; j < d.size() && !sat; ++j) sat = a.isTrue(d[j]);
                if (!sat) a.makeTrue(d[0]);
                break;
            }
            case bcr: {
                bool some_falsified = false;
                bool sat = false;
                for (std::size_t j = 2; j < d.size(); ++j) {
                    if (d[j] == -1) {
                        if (!sat) {
                            some_falsified = true;
                            break;
                        }
                        sat = false;
                    } else if (a.isTrue(d[j])) {
                        sat = true;
                    }
                }
                // A stored clause that fails needs d[0] true, and d[1] then keeps its value. If
                // none fails, d[0] goes false and d[1] true.
                if (some_falsified) {
                    a.makeTrue(d[0]);
                } else {
                    a.makeFalse(d[0]);
                    a.makeTrue(d[1]);
                }
                break;
            }
            case set_equal:
                if (a.isTrue(d[0])) {
                    a.makeTrue(d[1]);
                } else {
                    a.makeFalse(d[1]);
                }
                break;
            case ls: {
                // The clause needs repair by d[1] only when d[0] is true and no other literal
                // satisfies it.
                if (!a.isTrue(d[0])) break;
                bool sat = false;
                for (std::size_t j = 2; j < d.size() && !sat; ++j) sat = a.isTrue(d[j]);
                if (!sat) a.makeTrue(d[1]);
                break;
            }
            case label_eliminate:
                // A true d[0] leaves both labels as they are. Otherwise exactly one of the two
                // ends up true, and d[2] tells which.
                if (a.isTrue(d[0])) break;
                if (a.isTrue(d[2])) {
                    a.makeTrue(d[1]);
                } else {
                    a.makeFalse(d[1]);
                    a.makeTrue(d[0]);
                }
                break;
            case red: {
                std::size_t j = 0;
                bool sat = false;
                for (; d[j] != -1; ++j) sat = sat || a.isTrue(d[j]);
                if (sat) break;
                for (++j; j < d.size(); ++j) a.makeTrue(d[j]);
                break;
            }
            default:
                break;
        }
    }
    out.clear();
    out.reserve(static_cast<std::size_t>(outCount > 0 ? outCount : 0));
    for (int i = 0; i < outCount; ++i) {
        const bool f = static_cast<std::size_t>(i) < a.value.size() && a.value[static_cast<std::size_t>(i)] == 2;
        out.push_back(f ? -(i + 1) : i + 1);
    }
    // The weight is passed through as given; removedWeight is not added here.
    cost = weight;
    return !out.empty();
}

void Trace::printSolution(std::string& text, const vec<int>& model, weight_t weight, int varCount,
                          int outCount, int format) const {
    weight_t cost = 0;
    vec<int> solution;
    getSolution(model, weight, varCount, outCount, cost, solution);
    text = "v ";
    for (int x : solution) {
        if (format == 4) {
            text += x > 0 ? "1 " : "0 ";
        } else {
            text += std::to_string(x);
            text += ' ';
        }
    }
    text += "\ns OPTIMUM FOUND\n";
    text += "o " + std::to_string(cost) + "\n";
}

}  // namespace mxpr

#pragma once
// mxpr::Trace: the steps of preprocessing that a model of the simplified
// instance does not show, replayed backwards to rebuild an assignment of the
// input variables, and the weight every solution pays.

#include <string>

#include "solvers/ziru/prepro/instance.h"

namespace mxpr {

class Trace {
public:
    enum step : int { set_var = 1, bve = 2, bce = 3, bcr = 4, set_equal = 5, ls = 6, label_eliminate = 7, red = 8 };

    void setVar(int v, bool value);
    void BVE(int v, const vec<vec<int>>& clauses);
    void BCE(int l, const vec<int>& clause);
    void BCR(int a, int b, const vec<vec<int>>& clauses);
    void setEqual(int a, int b);
    void LS(int a, int b, const vec<int>& clause);
    void labelEliminate(int a, int b, int c);
    // A removed redundant clause and the literals that satisfy it when a
    // model falsifies it.
    void RED(const vec<int>& clause, const vec<int>& witness);
    void removeWeight(weight_t w, unsigned objective);
    void removeWeight(const vec<weight_t>& w);

    bool getFixed(vec<int>& out) const;
    bool getSolution(const vec<int>& model, weight_t weight, int varCount, int outCount, weight_t& cost,
                     vec<int>& out) const;
    void printSolution(std::string& text, const vec<int>& model, weight_t weight, int varCount,
                       int outCount, int format) const;

    vec<weight_t> removedWeight;
    vec<int> stepKinds;
    vec<vec<int>> stepData;
};

}  // namespace mxpr

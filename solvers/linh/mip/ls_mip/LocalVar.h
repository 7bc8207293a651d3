#pragma once
// LS-MIP's per-variable search state: current and best value and the tabu
// marks (local_var), and local_var_util, which holds them with the scratch
// lists of one search step and the lift ranges of the objective terms.

#include <cstddef>
#include <unordered_set>
#include <vector>

namespace linh {

struct local_var {
    void print() const;

    double nowValue = 0.0;
    double bestValue = 0.0;
    std::size_t allowIncStep = 0;  // first step at which an increase is allowed
    std::size_t allowDecStep = 0;  // first step at which a decrease is allowed
    std::size_t lastIncStep = 0;
    std::size_t lastDecStep = 0;
};

class local_var_util {
public:
    local_var_util() = default;

    // n variables, m objective terms; existing records are kept.
    void Allocate(std::size_t n, std::size_t m);
    local_var& GetVar(std::size_t i) { return varSet[i]; }
    const local_var& GetVar(std::size_t i) const { return varSet.at(i); }
    void clear();
    void print() const;

    std::vector<local_var> varSet;
    std::vector<double> lowerDeltaInLiftMove;  // per objective term: most negative feasible change
    std::vector<double> upperDeltaInLifiMove;  // per objective term: most positive feasible change
    std::vector<double> tempDeltas;            // candidate moves of the current step
    std::vector<std::size_t> tempVarIdxs;      // parallel to tempDeltas
    std::vector<bool> scoreTable;              // binaries already scored in this step
    std::vector<std::size_t> binaryIdx;        // binary variables, ascending
    std::unordered_set<std::size_t> affectedVar;
};

}  // namespace linh

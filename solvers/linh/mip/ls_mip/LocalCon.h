#pragma once
// LS-MIP's per-constraint search state: activity, weight and right-hand side
// (local_con; for the objective, the bound an improving point must reach),
// and local_con_util, which holds them with the list of violated constraints
// (constant-time insertion and removal through the stored positions).

#include <cstddef>
#include <unordered_set>
#include <vector>

namespace linh {

struct local_con {
    bool SAT() const { return RHS + tolerance > LHS; }
    bool UNSAT() const { return LHS >= RHS + tolerance; }
    void print() const;

    std::size_t weight = 1;
    std::size_t posInUnsatConIdxs = 0;  // meaningful while listed in unsatConIdxs
    double RHS = 0.0;
    double LHS = 0.0;  // current activity
    double tolerance = 0.0;
};

class local_con_util {
public:
    local_con_util() = default;

    // n constraints, the objective included; existing records are kept.
    void Allocate(std::size_t n);
    local_con& GetCon(std::size_t i) { return conSet[i]; }
    void insertUnsat(std::size_t i);
    // Constraint i must be listed.
    void RemoveUnsat(std::size_t i);
    void clear();
    void print() const;

    std::vector<local_con> conSet;  // 0 is the objective
    std::vector<std::size_t> unsatConIdxs;
    std::vector<std::size_t> tempUnsatConIdxs;
    std::vector<std::size_t> tempSatConIdxs;
    std::unordered_set<std::size_t> sampleSet;
};

}  // namespace linh
